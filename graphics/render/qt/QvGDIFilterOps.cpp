// Pixel operations of the filter effects.
#include "graphics/render/qt/QvGDIFilterOps.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace QvGDIFilterOps {

namespace {

// Computes the pixel results of single filter steps: moving, enlarging, filling, colour matrices,
// morphology, compositing, tiling and lighting. Some functions change the image they are given,
// others return a new one, and no state is kept between calls. Line reads a row as 32-bit words,
// so the image must hold 32-bit pixels; Arithmetic, Tile and Lighting convert other formats
// through Premultiplied, while the in-place operations, Shifted and Enlarged take the words as
// they are.
uint32_t* Line(QImage& AImage, int AY) { return reinterpret_cast<uint32_t*>(AImage.scanLine(AY)); }
const uint32_t* Line(const QImage& AImage, int AY) {
    return reinterpret_cast<const uint32_t*>(AImage.constScanLine(AY));
}

int Clamp255(double AValue) {
    return static_cast<int>(std::lround(std::clamp(AValue, 0.0, 255.0)));
}

// An image already in the format is returned as a shared QImage without copying pixels, so a
// caller that draws on the result takes copy() first.
QImage Premultiplied(const QImage& AImage) {
    return AImage.format() == QImage::Format_ARGB32_Premultiplied
               ? AImage
               : AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage Blank(const QSize& ASize) {
    QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void ClipTo(QImage& AImage, const QRect& ARect) {
    const QRect keep = ARect.intersected(AImage.rect());
    for (int y = 0; y < AImage.height(); ++y) {
        uint32_t* line = Line(AImage, y);
        if (y < keep.top() || y > keep.bottom() || keep.isEmpty()) {
            std::fill(line, line + AImage.width(), 0u);
            continue;
        }
        std::fill(line, line + keep.left(), 0u);
        // QRect::right() is the last column inside: with left 2 and width 3 it is 4, and clearing
        // starts at 5.
        std::fill(line + keep.right() + 1, line + AImage.width(), 0u);
    }
}

QImage Shifted(const QImage& AImage, int ADX, int ADY) {
    QImage out = Blank(AImage.size());
    const int w = AImage.width(), h = AImage.height();
    for (int y = std::max(0, ADY); y < std::min(h, h + ADY); ++y) {
        const uint32_t* src = Line(AImage, y - ADY);
        uint32_t* dst = Line(out, y);
        // The bounds keep x and x - ADX both inside the row: with width 10, a shift of 3 writes
        // 3..9 from 0..6, and -3 writes 0..6 from 3..9.
        for (int x = std::max(0, ADX); x < std::min(w, w + ADX); ++x)
            dst[x] = src[x - ADX];
    }
    return out;
}

namespace {
// A + (B - A) AWeight / 256 for each channel, rounded: red and blue, then alpha and green, in
// 16-bit lanes of one word (a lane holds at most 255 x 256 + 128).
uint32_t Lerp(uint32_t A, uint32_t B, uint32_t AWeight) {
    const uint32_t rb =
        (((A & 0xFF00FF) * (256 - AWeight) + (B & 0xFF00FF) * AWeight + 0x800080) >> 8) & 0xFF00FF;
    // Alpha and green are moved down before the product, which leaves their results in the upper
    // byte of each lane, already in place, so no shift back is needed. Blending 0 with 255 at
    // weight 128 gives (32640 + 128) / 256 = 128.
    const uint32_t ag =
        (((A >> 8) & 0xFF00FF) * (256 - AWeight) + ((B >> 8) & 0xFF00FF) * AWeight + 0x800080) &
        0xFF00FF00;
    return rb | ag;
}
} // namespace

QImage Enlarged(const QImage& AImage, int AFactor) {
    const int w = AImage.width(), h = AImage.height(), f = AFactor;
    QImage out(w * f, h * f, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull() || w == 0 || h == 0) return out;
    // Offset r within a pixel lies (r + 0.5) / f - 0.5 from its centre: between the pixel
    // before (Step -1) or this one (Step 0) and the next, at Weight 256ths of the way.
    std::vector<int> step(f), weight(f);
    for (int r = 0; r < f; ++r) {
        // With f = 2, r = 0 gives p = -0.25, so Step -1 and weight 192, and r = 1 gives p = 0.25,
        // so Step 0 and weight 64.
        const double p = (r + 0.5) / f - 0.5;
        step[r] = p < 0 ? -1 : 0;
        weight[r] = static_cast<int>(std::lround((p < 0 ? p + 1 : p) * 256));
    }
    // Clamping makes both neighbours the same pixel at the borders, so the outer colour is held.
    const auto at = [](int AIndex, int ACount) { return std::clamp(AIndex, 0, ACount - 1); };
    std::vector<int> x0(size_t(w) * f), x1(x0.size()), wx(x0.size());
    for (int x = 0; x < w * f; ++x) {
        const int sx = x / f + step[x % f];
        x0[x] = at(sx, w), x1[x] = at(sx + 1, w), wx[x] = weight[x % f];
    }
    std::vector<uint32_t> row(w); // the source rows blended for this line
    for (int y = 0; y < h * f; ++y) {
        const int sy = y / f + step[y % f];
        const uint32_t* top = Line(AImage, at(sy, h));
        const uint32_t* bottom = Line(AImage, at(sy + 1, h));
        for (int i = 0; i < w; ++i)
            row[i] = Lerp(top[i], bottom[i], weight[y % f]);
        uint32_t* dst = Line(out, y);
        for (int x = 0; x < w * f; ++x)
            dst[x] = Lerp(row[x0[x]], row[x1[x]], wx[x]);
    }
    return out;
}

void Flood(QImage& AImage, const QRect& ARect, QRgb AColor) {
    const QRgb premul = qPremultiply(AColor);
    const QRect area = ARect.intersected(AImage.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill(Line(AImage, y) + area.left(), Line(AImage, y) + area.right() + 1, premul);
}

void ScaleAlpha(QImage& AImage, double AFactor) {
    // The factor becomes a whole number of 255ths: 0.5 gives 128, which turns a channel of 200
    // into (25600 + 127) / 255 = 100. Scaling the four channels alike keeps colour at or below
    // alpha.
    const int f = Clamp255(AFactor * 255);
    if (f == 255) return;
    for (int y = 0; y < AImage.height(); ++y) {
        uint32_t* line = Line(AImage, y);
        for (int x = 0; x < AImage.width(); ++x) {
            uint32_t p = line[x], out = 0;
            for (int c = 0; c < 32; c += 8)
                out |= ((((p >> c) & 0xFF) * f + 127) / 255) << c;
            line[x] = out;
        }
    }
}

// ---- Colour matrices -------------------------------------------------------------------------

void ApplyColorMatrix(QImage& AImage, const TColorMatrix& M) {
    for (int y = 0; y < AImage.height(); ++y) {
        uint32_t* line = Line(AImage, y);
        for (int x = 0; x < AImage.width(); ++x) {
            // The matrix works on straight colour, so the pixel is unpremultiplied first. A fully
            // transparent pixel reads as black with alpha 0, and an offset in the alpha row can
            // still make it visible.
            const QRgb s = qUnpremultiply(line[x]);
            const double c[4] = {qRed(s) / 255.0, qGreen(s) / 255.0, qBlue(s) / 255.0,
                                 qAlpha(s) / 255.0};
            double o[4];
            for (int r = 0; r < 4; ++r)
                o[r] = M[r * 5] * c[0] + M[r * 5 + 1] * c[1] + M[r * 5 + 2] * c[2] +
                       M[r * 5 + 3] * c[3] + M[r * 5 + 4];
            line[x] = qPremultiply(qRgba(Clamp255(o[0] * 255), Clamp255(o[1] * 255),
                                         Clamp255(o[2] * 255), Clamp255(o[3] * 255)));
        }
    }
}

// s = 1 gives the identity matrix; s = 0 gives three equal rows, a weighted grey. Each colour row
// sums to 1 for any s, so greys stay as they are.
TColorMatrix SaturateMatrix(double s) {
    return {0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s, 0, 0,
            0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s, 0, 0,
            0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s, 0, 0,
            0,                 0,                 0,                 1, 0};
}

// An angle of 0 gives the identity matrix. The cosine terms of a colour row add up to 0, and so do
// the sine terms, so the row sums to 1 and greys keep their value at any angle.
TColorMatrix HueRotateMatrix(double ADegrees) {
    const double a = ADegrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    return {0.213 + c * 0.787 - s * 0.213,
            0.715 - c * 0.715 - s * 0.715,
            0.072 - c * 0.072 + s * 0.928,
            0,
            0,
            0.213 - c * 0.213 + s * 0.143,
            0.715 + c * 0.285 + s * 0.140,
            0.072 - c * 0.072 - s * 0.283,
            0,
            0,
            0.213 - c * 0.213 - s * 0.787,
            0.715 - c * 0.715 + s * 0.715,
            0.072 + c * 0.928 + s * 0.072,
            0,
            0,
            0,
            0,
            0,
            1,
            0};
}

// The colour rows are zero, so the result is black with the luminance as alpha; the input's alpha
// has no weight. White gives 0.2125 + 0.7154 + 0.0721 = 1, opaque.
TColorMatrix LuminanceToAlphaMatrix() {
    return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2125, 0.7154, 0.0721, 0, 0};
}

// ---- Morphology ------------------------------------------------------------------------------

namespace {

// The minimum or maximum over [i - r, i + r] of each of ACount values AStride apart, values
// outside the line 0 (transparent): van Herk / Gil-Werman with blocks of 2r + 1.
void MorphLine(uint8_t* AData, int ACount, int AStride, int ARadius, bool AMax,
               std::vector<uint8_t>& APre, std::vector<uint8_t>& ASuf) {
    // The line gets ARadius zeros at both ends and is rounded up to whole blocks: 5 values with
    // radius 1 give k = 3, n = 7 and padded = 9. The zeros make erosion eat in from the image
    // border.
    const int k = 2 * ARadius + 1;
    const int n = ACount + 2 * ARadius;
    const int padded = (n + k - 1) / k * k;
    APre.assign(static_cast<size_t>(padded), 0);
    ASuf.assign(static_cast<size_t>(padded), 0);
    auto at = [&](int i) -> uint8_t {
        const int s = i - ARadius;
        return s >= 0 && s < ACount ? AData[static_cast<ptrdiff_t>(s) * AStride] : 0;
    };
    auto pick = [AMax](uint8_t a, uint8_t b) { return AMax ? std::max(a, b) : std::min(a, b); };
    for (int b = 0; b < padded; b += k) {
        APre[b] = at(b);
        for (int i = b + 1; i < b + k; ++i)
            APre[i] = pick(APre[i - 1], at(i));
        ASuf[b + k - 1] = at(b + k - 1);
        for (int i = b + k - 2; i >= b; --i)
            ASuf[i] = pick(ASuf[i + 1], at(i));
    }
    // A window is as long as a block, so it touches two blocks at most: with k = 3, the window
    // 4..6 is ASuf[4] over 4..5 and APre[6] over 6. AData is written only now because both arrays
    // are built from its old values.
    for (int i = 0; i < ACount; ++i) // window [i, i + 2r] in padded indices
        AData[static_cast<ptrdiff_t>(i) * AStride] = pick(ASuf[i], APre[i + k - 1]);
}

} // namespace

void Morphology(QImage& AImage, int ARadiusX, int ARadiusY, bool ADilate) {
    const int w = AImage.width(), h = AImage.height();
    const int stride = static_cast<int>(AImage.bytesPerLine());
    uint8_t* bits = AImage.bits();
    std::vector<uint8_t> pre, suf;
    // The extreme over a box is the extreme of its row extremes, so a row pass and then a column
    // pass suffice. Treating the channels alike keeps colour at or below alpha.
    for (int c = 0; c < 4; ++c) {
        if (ARadiusX > 0)
            for (int y = 0; y < h; ++y)
                MorphLine(bits + static_cast<ptrdiff_t>(y) * stride + c, w, 4, ARadiusX, ADilate,
                          pre, suf);
        if (ARadiusY > 0)
            for (int x = 0; x < w; ++x)
                MorphLine(bits + static_cast<ptrdiff_t>(x) * 4 + c, h, stride, ARadiusY, ADilate,
                          pre, suf);
    }
}

// ---- Composition -----------------------------------------------------------------------------

QImage Composite(const QImage& ADest, const QImage& ASource, int AMode) {
    static const QPainter::CompositionMode modes[] = {
        QPainter::CompositionMode_SourceOver,      QPainter::CompositionMode_DestinationOver,
        QPainter::CompositionMode_SourceIn,        QPainter::CompositionMode_DestinationIn,
        QPainter::CompositionMode_SourceOut,       QPainter::CompositionMode_DestinationOut,
        QPainter::CompositionMode_SourceAtop,      QPainter::CompositionMode_DestinationAtop,
        QPainter::CompositionMode_Xor,             QPainter::CompositionMode_Plus,
        QPainter::CompositionMode_Source};
    QImage out = Premultiplied(ADest).copy();
    QPainter p(&out);
    p.setCompositionMode(AMode >= 0 && AMode <= 10 ? modes[AMode] : modes[0]);
    // Only pixels under ASource are composed, so modes such as source in need it as large as the
    // destination to clear the rest.
    p.drawImage(0, 0, ASource);
    return out;
}

QImage Arithmetic(const QImage& AIn1, const QImage& AIn2, const std::array<double, 4>& K) {
    const QImage a = Premultiplied(AIn1), b = Premultiplied(AIn2);
    QImage out = Blank(a.size());
    for (int y = 0; y < out.height(); ++y) {
        const uint32_t *l1 = Line(a, y), *l2 = Line(b, y);
        uint32_t* dst = Line(out, y);
        for (int x = 0; x < out.width(); ++x) {
            double v[4];
            // Byte 0 of the word is blue and byte 3 alpha, so v[2] is red.
            for (int c = 0; c < 4; ++c) {
                const double i1 = ((l1[x] >> (8 * c)) & 0xFF) / 255.0;
                const double i2 = ((l2[x] >> (8 * c)) & 0xFF) / 255.0;
                v[c] = std::clamp(K[0] * i1 * i2 + K[1] * i1 + K[2] * i2 + K[3], 0.0, 1.0);
            }
            const int alpha = Clamp255(v[3] * 255);
            // Colour is limited to alpha because the formula can break the premultiplied form: K =
            // {-1, 1, 0, 0} on opaque white and opaque black gives alpha 0 but colour 1.
            dst[x] = qRgba(std::min(alpha, Clamp255(v[2] * 255)),
                           std::min(alpha, Clamp255(v[1] * 255)),
                           std::min(alpha, Clamp255(v[0] * 255)), alpha);
        }
    }
    return out;
}

QImage Blend(const QImage& AIn1, const QImage& AIn2, int AMode) {
    static const QPainter::CompositionMode modes[] = {
        QPainter::CompositionMode_Multiply, QPainter::CompositionMode_Screen,
        QPainter::CompositionMode_Darken, QPainter::CompositionMode_Lighten};
    QImage out = Premultiplied(AIn2).copy();
    QPainter p(&out);
    p.setCompositionMode(AMode >= 0 && AMode <= 3 ? modes[AMode]
                                                  : QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, AIn1);
    return out;
}

QImage Tile(const QImage& ASource, const QRect& ATile, const QRect& ATarget) {
    QImage out = Blank(ASource.size());
    if (ATile.isEmpty()) return out;
    const QImage src = Premultiplied(ASource);
    const QRect area = ATarget.intersected(out.rect());
    // The second modulus brings negative remainders into range: v = 3 with origin 5 and size 4
    // gives -2, then 2, so 7.
    auto wrap = [](int v, int origin, int size) { return origin + ((v - origin) % size + size) % size; };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int sy = wrap(y, ATile.top(), ATile.height());
        if (sy < 0 || sy >= src.height()) continue;
        const uint32_t* s = Line(src, sy);
        uint32_t* d = Line(out, y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const int sx = wrap(x, ATile.left(), ATile.width());
            d[x] = sx >= 0 && sx < src.width() ? s[sx] : 0u;
        }
    }
    return out;
}

// ---- Lighting --------------------------------------------------------------------------------

namespace {

struct TVec {
    double X, Y, Z;
};
TVec Normalized(TVec V) {
    const double len = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
    // A zero vector, as when a light sits exactly on a surface point, becomes the direction to the
    // viewer instead of dividing by zero.
    return len > 0 ? TVec{V.X / len, V.Y / len, V.Z / len} : TVec{0, 0, 1};
}
double Dot(const TVec& A, const TVec& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }

// The alpha of the input in 0..1, edges repeated.
struct THeights {
    const QImage& Image;
    double At(int AX, int AY) const {
        AX = std::clamp(AX, 0, Image.width() - 1);
        AY = std::clamp(AY, 0, Image.height() - 1);
        return qAlpha(Line(Image, AY)[AX]) / 255.0;
    }
};

// Differences of the neighbouring columns and rows, weighted 1, 2, 1, tilt the normal away from
// rising alpha. With 0 on the left, 1 on the right and AScale 1, nx is 4 and the vector is (-1, 0,
// 1) before it is normalised.
TVec Normal(const THeights& H, int x, int y, double AScale) {
    const double nx = (H.At(x + 1, y - 1) + 2 * H.At(x + 1, y) + H.At(x + 1, y + 1)) -
                      (H.At(x - 1, y - 1) + 2 * H.At(x - 1, y) + H.At(x - 1, y + 1));
    const double ny = (H.At(x - 1, y + 1) + 2 * H.At(x, y + 1) + H.At(x + 1, y + 1)) -
                      (H.At(x - 1, y - 1) + 2 * H.At(x, y - 1) + H.At(x + 1, y - 1));
    return Normalized({-AScale * nx / 4, -AScale * ny / 4, 1});
}

} // namespace

QImage Lighting(const QImage& AInput, const TLighting& L) {
    const QImage input = Premultiplied(AInput);
    QImage out = Blank(input.size());
    const THeights heights{input};
    const double toRad = std::numbers::pi / 180;
    const TLight& light = L.Light;
    const TVec distant{std::cos(light.Azimuth * toRad) * std::cos(light.Elevation * toRad),
                       std::sin(light.Azimuth * toRad) * std::cos(light.Elevation * toRad),
                       std::sin(light.Elevation * toRad)};
    const TVec spotDir = Normalized({light.PX - light.X, light.PY - light.Y, light.PZ - light.Z});
    // A cosine is never below -1, so -2 lets any direction pass when there is no cone.
    const double coneCos =
        light.ConeAngle >= 0 ? std::cos(std::min(light.ConeAngle, 90.0) * toRad) : -2.0;
    const double exponent = std::clamp(L.Exponent, 1.0, 128.0);
    const double cr = qRed(L.Color), cg = qGreen(L.Color), cb = qBlue(L.Color);
    for (int y = 0; y < out.height(); ++y) {
        uint32_t* dst = Line(out, y);
        for (int x = 0; x < out.width(); ++x) {
            const double z = L.SurfaceScale * heights.At(x, y);
            const TVec n = Normal(heights, x, y, L.SurfaceScale);
            TVec l = distant;
            double fall = 1;
            if (light.Kind != TLight::Distant) {
                l = Normalized({light.X - x, light.Y - y, light.Z - z});
                if (light.Kind == TLight::Spot) {
                    // The cosine of the angle between the spot's axis and the ray from light to
                    // pixel. With a cone of 30 degrees the limit is 0.866: a ray 40 degrees off
                    // (0.766) is dark, one 20 degrees off (0.940) with Focus 2 gets 0.883.
                    const double minusLS = -Dot(l, spotDir);
                    fall = minusLS <= 0 || minusLS < coneCos ? 0 : std::pow(minusLS, light.Focus);
                }
            }
            double factor;
            if (L.Specular) {
                // The viewer looks straight down the Z axis, so the half vector is the light
                // direction plus (0, 0, 1).
                const TVec hv = Normalized({l.X, l.Y, l.Z + 1});
                factor = L.Constant * std::pow(std::max(0.0, Dot(n, hv)), exponent);
            } else {
                factor = L.Constant * std::max(0.0, Dot(n, l));
            }
            const int r = Clamp255(factor * fall * cr), g = Clamp255(factor * fall * cg),
                      b = Clamp255(factor * fall * cb);
            // Diffuse light is opaque; specular light is as opaque as its brightest channel and
            // its components are premultiplied already.
            dst[x] = L.Specular ? qRgba(r, g, b, std::max({r, g, b})) : qRgba(r, g, b, 255);
        }
    }
    return out;
}

} // namespace QvGDIFilterOps
