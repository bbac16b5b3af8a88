#pragma once
// The drawing surface the painter draws on and every concrete back-end derives from: the
// drawing-surface interface plus composite primitives (arrows, dimension lines, boxed, clipped
// and tabbed text, symbols) built only from the interface's own operations, and the colours of
// controls drawn inside drawings.
//
// The composites leave the stroke, fill, font and text alignment as they set them (stated per
// operation); the drawing matrix is always restored.
#include "graphics/foundation/QvGDIAbstract.h"
#include "graphics/foundation/QvGDIAffine.h"
#include "graphics/foundation/QvGDIGeometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQvGDIBitmap;
class TQVGDIPlus;

// The raster back-end as other back-ends reach it, registered at start by the layer that owns
// it (the screen canvas): a new transparent bitmap of the size (nullptr above the back-end's
// limit) and a surface drawing into one. A vector back-end draws through them what it cannot
// draw itself (filters, group layers, pattern tiles); unset, those are reported instead.
struct TQvGDIRasterServices {
    std::function<std::shared_ptr<TQvGDIBitmap>(int AWidth, int AHeight)> CreateBitmap;
    std::function<std::unique_ptr<TQVGDIPlus>(TQvGDIBitmap* ABitmap)> MakeSurface;
};
TQvGDIRasterServices& QvGDIRasterServices();

// The most pixels the off-screen image of one filtered object or group layer may have: 16.8
// million, 64 MB at four bytes a pixel (a filter holds a few such images at once). An object
// that covers more of the output is filtered at a lower resolution and stretched back onto it,
// so a huge drawing costs memory by this bound, not by its size in user units.
constexpr double KQvGDIMaxLayerPixels = 4096.0 * 4096.0;

// The pixels a filter's least blur needs as its standard deviation where the filter's result
// is smooth (blurs, offsets and colour steps only): a result sampled closer shows nothing more,
// so its image takes no more pixels than that and is stretched onto the output smoothly. A
// blurred object then costs by its size over its blur, not by the output's resolution.
constexpr double KQvGDISoftPixels = 2;

// Where a surface that cannot draw filters and group layers itself takes them as images: the
// area of the surface to rasterise (surface units, before the drawing matrix), the pixels per
// unit of its pattern tiles and of its filtered objects, group layers and drawings shown as
// images, and the drawing matrix now in force (user units to surface units).
struct TQvGDIRasterPlacement {
    TQvGDIRectF Area;
    double PixelsPerUnit = 1;
    double EffectPixelsPerUnit = 1;
    TQvGDIAffine Matrix;
};

// One shape of the surface's drawing calls, in user units, as PaintShape hands it to a back-end.
struct TQvGDIShape {
    enum TKind : uint8_t {
        Polyline,  // Points, open, at least two (Line, DrawPolyline)
        Polygon,   // Points, closed (DrawPolygon)
        Rect,      // corners X1, Y1, X2, Y2
        RoundRect, // corners X1, Y1, X2, Y2, corner radii Rx, Ry
        Ellipse,   // the corners X1, Y1, X2, Y2 of its box
        Circle,    // centre X1, Y1, radius Rx
        Pie,       // centre X1, Y1, radius Rx, from Start over Sweep, closed at the centre
        Ring,      // centre X1, Y1, out along radius Rx from Start over Sweep, back along Ry
        Arc,       // centre X1, Y1, radii Rx, Ry, from Start over Sweep (degrees), open
    };
    TKind Kind = Rect;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    double Rx = 0, Ry = 0;
    double Start = 0, Sweep = 0;
    const TQvGDIPointList* Points = nullptr; // not owned
};

// The symbols of DrawShape.
enum TQvGDIPlusShape : uint8_t { qvshapeStop, qvshapePlay, qvshapePause, qvshapeOk };

// Colours (0x00RRGGBB) of controls drawn inside drawings; set once at start.
struct TQvGDIControlColors {
    uint32_t Border = 0x303030;
    uint32_t Background = 0x404040;
    uint32_t Text = 0xFFFFFF;
    uint32_t Focused = 0xAA0000;
    uint32_t Focused2 = 0x882200;
    uint32_t FocusedText = 0xFFFFFF;
    uint32_t Selected = 0x0000FF;
    uint32_t SelectedText = 0xFFFFFF;
    uint32_t KbBackground = 0x808080;
    uint32_t KbText = 0x000000;
    uint32_t KbBkgFocus = 0xFF0000;
    uint32_t KbFocusText = 0x000000;
    uint32_t CaretColor = 0x000000;
    double CaretWidth = 2.0;
};
TQvGDIControlColors& G_QvGDIControlColors();

class TQVGDIPlus : public TQvGDIAbstract {
public:
    // A surface of the same back-end drawing into ABitmap, owned by the caller; nullptr where
    // the back-end cannot draw into bitmaps (the base, PDF).
    virtual std::unique_ptr<TQVGDIPlus> MakeBitmapGDI(TQvGDIBitmap* ABitmap) {
        (void)ABitmap;
        return nullptr;
    }
    // Texts drawn from now on are stroked too with the stroke in force (a drawing's text with a
    // stroke); off, texts are filled only, whatever stroke lines left set.
    void SetStrokeText(bool AValue) { FStrokeText = AValue; }
    bool StrokeText() const { return FStrokeText; }
    // The bitmap is about to be freed: a surface that keeps something by the bitmap's address
    // (a PDF image) forgets it, so that a new bitmap at the same address is not taken for it.
    virtual void ReleaseBitmap(const TQvGDIBitmap* ABitmap) { (void)ABitmap; }
    // True (with the placement) on a surface that takes filtered objects and group layers as
    // images painted on the raster back-end; false where the surface draws them itself.
    virtual bool RasterPlacement(TQvGDIRasterPlacement& APlacement) {
        (void)APlacement;
        return false;
    }
    // The sides of the surface (1 left, 2 top, 4 right, 8 bottom) past which the drawing of an
    // effect layer reached since the surface was made (what was cut off there); 0 where the
    // surface does not keep track.
    virtual int DrawnBeyond() const { return 0; }

    // ---- Shapes: each call is one TQvGDIShape for the back-end's PaintShape ----
    // Line and DrawPolyline are stroked only, DrawPolygon and the Fill calls filled and stroked,
    // the other Draw calls stroked only. A polyline of fewer than two points draws nothing.
    void Line(double AX1, double AY1, double AX2, double AY2) override;
    void DrawPolyline(const TQvGDIPointList& APoints) override;
    void DrawPolygon(const TQvGDIPointList& APoints) override;
    using TQvGDIAbstract::DrawPolygon;
    using TQvGDIAbstract::DrawPolyline;
    void FillRectangle(double AX1, double AY1, double AX2, double AY2) override;
    void DrawRectangle(double AX1, double AY1, double AX2, double AY2) override;
    void FillRoundRectangle(double AX1, double AY1, double AX2, double AY2, double ARx,
                            double ARy) override;
    void DrawRoundRectangle(double AX1, double AY1, double AX2, double AY2, double ARx,
                            double ARy) override;
    void FillEllipse(double AX1, double AY1, double AX2, double AY2) override;
    void DrawEllipse(double AX1, double AY1, double AX2, double AY2) override;
    void FillCircle(double AX, double AY, double ARadius) override;
    void DrawCircle(double AX, double AY, double ARadius) override;
    void FillArc(double AX, double AY, double ARadius, double AStartAngle,
                 double ASweepAngle) override;
    void FillArc(double AX, double AY, double ARadius, double ARadius2, double AStartAngle,
                 double ASweepAngle) override;
    // A circular arc (the elliptical one with both radii ARadius).
    void DrawArc(double AX, double AY, double ARadius, double AStartAngle,
                 double ASweepAngle) override;
    void DrawArc(double AX, double AY, double ARadius, double ARadius2, double AStartAngle,
                 double ASweepAngle) override;
    // The rectangle outlined in dashes of one unit.
    void DrawFocusRect(double AX1, double AY1, double AX2, double AY2) override;

    // Length of an arrow head along its line; its half-width is a fifth of it.
    double ArrowWidth() const { return FArrowSize; }
    void SetArrowWidth(double AValue) { FArrowSize = AValue; }
    double ArrowHeight() const { return FArrowSize * 0.2; }

    // A filled arrow head with its tip at (AX, AY), its body towards direction AAngle.
    void DrawArrow(double AX, double AY, double AAngle);
    // A line with an outward head at both ends.
    void DrawArrowLine(double AX1, double AY1, double AX2, double AY2);
    // The text centred on (AX, AY) in a green rounded box; leaves stroke 0x008033, fill black,
    // alignment leading / baseline.
    void DrawBoxedText(double AX, double AY, const std::string& AText);
    // Dimension lines: reset the font to "Arial" 12, black stroke of width 1. AAlign -1, 0, 1
    // moves the line or label (see each); any other value counts as 0 or no move.
    void DrawHorizTextArrowLine(double AX1, double AX2, double AY, const std::string& AText,
                                int AAlign);
    void DrawVertTextArrowLine(double AX, double AY1, double AY2, const std::string& AText,
                               int AAlign);
    void DrawTextArrowLine(double AX1, double AY1, double AX2, double AY2, const std::string& AText,
                           int AAlign);
    // An angle dimension about (AX1, AY1) with heads tangent to the arc.
    void DrawTextArrowAngle(double AX1, double AY1, double ARadius, double AStartAngle,
                            double ASweepAngle, const std::string& AText);
    // The arc the other way round, without heads.
    void DrawTextArrowAngle(double AX1, double AY1, double AX2, double AY2, double AStartAngle,
                            double ASweepAngle, const std::string& AText);
    // A cross in a circle of radius 6.
    void DrawMarker(double AX, double AY);
    // The text centred vertically in the box, placed by AHorizAlign, clipped to the box.
    void DrawClipText(double AX, double AY, double AWidth, double AHeight, const std::string& AText,
                      TQvGDIAlign AHorizAlign);
    void DrawClipText(double AX, double AY, double AWidth, double AHeight,
                      const TQvGDIAnsiBuffer& AText, TQvGDIAlign AHorizAlign);
    // Each text at its tab stop (fraction of AWidth from AX); under a trailing tab the part
    // from a degree sign on is raised and half size after the stop.
    void DrawTabbedText(double AWidth, double AX, double AY, const std::vector<TQvGDITab>& ATabs,
                        const std::vector<std::string>& AText);
    void DrawShape(double AX, double AY, double AWidth, double AHeight, TQvGDIPlusShape AShape);

    // ---- Barcodes and the insides of controls drawn in drawings (QvGDIPlusControls.cpp) ----
    // The barcode of the type (a TQvGDIBarcodeType code) for AValue in the box; see
    // QvGDIDrawBarCode.
    void DrawBarCode(double AX, double AY, double AWidth, double AHeight, int32_t ABarCodeType,
                     const std::string& AValue, bool AShowText);
    // The rows of a list box, the focused one highlighted and scrolled into view; leaves the
    // stroke style clear. Nothing is drawn for a font size of 0 or less.
    void DrawListBox(double AX, double AY, double AWidth, double AHeight,
                     const std::vector<std::string>& AValues, int32_t AFocused);
    // A wheel of the items around the focused one in a band; AStep is not used. Nothing is
    // drawn for an empty list or a font size of 0 or less.
    void DrawSpinSelect(double AX, double AY, double AWidth, double AHeight,
                        const std::vector<std::string>& AValues, int32_t AFocused, int32_t AStep);
    // A one-row keyboard strip with a pointer notch at AFocusX; key values below 10 are
    // TQVGDISpecialCharacter symbols, others character codes. Nothing for a font size of 0.
    void DrawSpinKeyboard(double AX, double AY, double AWidth, double AHeight, double AFocusX,
                          const std::vector<int32_t>& AValues, int32_t AFocused, int32_t ALeft);
    // A key symbol in a box of the font size; the Ok check mark is placed by the alignment.
    void DrawSpecialChar(double AX, double AY, TQVGDISpecialCharacter AChar);

    // ---- Graduations of gauges (QvGDIPlusScales.cpp) ----
    // AFrequency intervals give AFrequency + 1 positions i = 0 .. AFrequency (nothing for 0 or
    // less; at most KMaxScalePositions); with ASkipFrequency k != 0 the positions with
    // i mod k = 0 are left out. Labels are the value rounded half to even. Angles in degrees,
    // 0 along +x, growing towards +y. The label composites set the text alignment and leave
    // it leading / leading.
    static constexpr int32_t KMaxScalePositions = 10000;
    void DrawArcTicks(double AX, double AY, double ARadius1, double ARadius2, double AStartAngle,
                      double ASweepAngle, int32_t AFrequency, int32_t ASkipFrequency);
    void DrawArcText(double AX, double AY, double ARadius, double AStartAngle, double ASweepAngle,
                     int32_t AFrequency, int32_t ASkipFrequency, double AStartValue,
                     double AEndValue, double AMargin, TQvGDIAlign AAlign, bool A360ShowLast);
    // Labels i = 1 .. AFrequency round the whole circle at AStartAngle + i x 360 / AFrequency
    // with AEndValue - i x step (or item i - 1 of AList), rotated as ARotateText says.
    void DrawCircleText(double AX, double AY, double ARadius, double AStartAngle,
                        int32_t AFrequency, int32_t ASkipFrequency, double AStartValue,
                        double AEndValue, const std::vector<std::string>& AList, double AMargin,
                        TQvGDIAlign AAlign, TQvGDIRotateText ARotateText);
    // Along the longer side of the box (a square box is vertical).
    void DrawLineTicks(double AX, double AY, double AWidth, double AHeight, int32_t AFrequency,
                       int32_t ASkipFrequency);
    void DrawLineText(double AX, double AY, double AWidth, double AHeight, int32_t AFrequency,
                      int32_t ASkipFrequency, double AStartValue, double AEndValue,
                      TQvGDIAlign AAlign);
    // A rolling column of numbers clipped to the box with AValue on the middle line; nothing
    // for an increment or a line spacing of zero.
    void DrawScrollScale(double AX, double AY, double AWidth, double AHeight, double AValue,
                         double AValueInc, int32_t ADecimals, bool ASkipNegative);

protected:
    TQVGDIPlus() = default;
    // The back-end's one shape primitive: AShape filled with the brush (when AFill is set and the
    // brush is not clear), then outlined with the stroke (unless it is clear).
    virtual void PaintShape(const TQvGDIShape& AShape, bool AFill) = 0;

    double FArrowSize = 15;
    bool FStrokeText = false;

private:
    void ResetDimensionFont();
    double ClipTextX(double AX, double AWidth, TQvGDIAlign AAlign);
};
