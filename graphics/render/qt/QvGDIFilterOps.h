#pragma once
// The pixel operations of filter effects on premultiplied ARGB32 images: every function takes
// and returns images of the same size (the filter's working region), transparent black
// outside what was drawn. Colour operations work in sRGB on unpremultiplied components.
#include <QImage>
#include <QRect>

#include <array>

namespace QvGDIFilterOps {

// A transparent image of the size, premultiplied ARGB32.
QImage Blank(const QSize& ASize);
// Everything outside ARect made transparent.
void ClipTo(QImage& AImage, const QRect& ARect);
// The image moved by whole pixels (what moves out is lost, what comes in is transparent).
QImage Shifted(const QImage& AImage, int ADX, int ADY);
// The image AFactor times larger: each pixel's colour at its centre, linear between centres and
// held past the outer ones (premultiplied channels, weights in 256ths). A pixel of the result
// depends on the pixels beside it alone, so the same pixels within a larger image give the same
// result away from its edges.
QImage Enlarged(const QImage& AImage, int AFactor);
// ARect filled with the colour (straight ARGB, premultiplied here).
void Flood(QImage& AImage, const QRect& ARect, QRgb AColor);
// The alpha (and so the premultiplied colour) scaled by AFactor (0..1).
void ScaleAlpha(QImage& AImage, double AFactor);

// A 4 x 5 colour matrix, row by row (R, G, B, A rows; the fifth column the offset in 0..1).
using TColorMatrix = std::array<double, 20>;
void ApplyColorMatrix(QImage& AImage, const TColorMatrix& AMatrix);
TColorMatrix SaturateMatrix(double AValue);
TColorMatrix HueRotateMatrix(double ADegrees);
TColorMatrix LuminanceToAlphaMatrix();

// Erosion (minimum) or dilation (maximum) per channel over a (2 ARadiusX + 1) x
// (2 ARadiusY + 1) box; the cost per pixel does not grow with the radii.
void Morphology(QImage& AImage, int ARadiusX, int ARadiusY, bool ADilate);

// Porter-Duff composition of ASource onto ADest by a composite mode of the effect chain
// (0 source over, 1 destination over, 2 source in, 3 destination in, 4 source out,
// 5 destination out, 6 source atop, 7 destination atop, 8 xor, 9 plus, 10 source copy).
QImage Composite(const QImage& ADest, const QImage& ASource, int AMode);
// k1 i1 i2 + k2 i1 + k3 i2 + k4 per premultiplied component, clamped (colour to alpha).
QImage Arithmetic(const QImage& AIn1, const QImage& AIn2, const std::array<double, 4>& AK);
// A blend mode of the effect chain (0 multiply, 1 screen, 2 darken, 3 lighten); others draw
// AIn1 over AIn2.
QImage Blend(const QImage& AIn1, const QImage& AIn2, int AMode);
// ASource's ATile repeated over ATarget (the tile's top-left corner stays where it is).
QImage Tile(const QImage& ASource, const QRect& ATile, const QRect& ATarget);

// A light of the lighting effects, in the image's pixel coordinates.
struct TLight {
    enum TKind { Distant, Point, Spot } Kind = Distant;
    double Azimuth = 0, Elevation = 0;   // distant, degrees
    double X = 0, Y = 0, Z = 0;          // point and spot
    double PX = 0, PY = 0, PZ = 0;       // spot: the point aimed at
    double ConeAngle = -1;               // spot: degrees; below 0 no cone
    double Focus = 1;                    // spot: exponent of the fall-off
};
struct TLighting {
    TLight Light;
    bool Specular = false;
    double SurfaceScale = 1, Constant = 1, Exponent = 1;
    QRgb Color = 0xFFFFFFFF;
};
// The input's alpha as a height map lit by the light (surface normals from Sobel kernels).
QImage Lighting(const QImage& AInput, const TLighting& ALighting);

} // namespace QvGDIFilterOps
