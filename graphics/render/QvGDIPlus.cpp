// The composite primitives of the drawing surface, built from the interface's operations only.
#include "graphics/render/QvGDIPlus.h"

#include <cmath>

// Turns each simple drawing call into one TQvGDIShape plus a fill flag for the back-end's
// PaintShape, and builds arrows, dimension lines, labels and symbols out of those calls. The
// composites share the surface's stroke, brush, font and text alignment and mostly leave them
// changed, so each sets what it needs before it draws. The labelled dimensions run in a fixed
// order: font reset, black stroke, line or arc, and the boxed label last so that its fill covers
// the line beneath. Two function-local statics, built on first call, hold the raster services and
// control colours that the whole program shares.
TQvGDIRasterServices& QvGDIRasterServices() {
    static TQvGDIRasterServices services;
    return services;
}

// Returns a reference to one shared object, so a colour assigned through it is seen by every later
// caller.
TQvGDIControlColors& G_QvGDIControlColors() {
    static TQvGDIControlColors colors;
    return colors;
}

// ---- Shapes ----

namespace {

// A shape given by the corners of its box, and one given by its centre.
TQvGDIShape Boxed(TQvGDIShape::TKind AKind, double AX1, double AY1, double AX2, double AY2,
                  double ARx = 0, double ARy = 0) {
    // Fields not named here keep their defaults, so Points stays null and the angles stay 0.
    return {.Kind = AKind, .X1 = AX1, .Y1 = AY1, .X2 = AX2, .Y2 = AY2, .Rx = ARx, .Ry = ARy};
}
TQvGDIShape Centred(TQvGDIShape::TKind AKind, double AX, double AY, double ARx, double ARy,
                    double AStart = 0, double ASweep = 0) {
    // The centre travels in X1, Y1; X2 and Y2 stay 0 and carry no meaning for these kinds.
    return {
        .Kind = AKind, .X1 = AX, .Y1 = AY, .Rx = ARx, .Ry = ARy, .Start = AStart, .Sweep = ASweep};
}

} // namespace

void TQVGDIPlus::Line(double AX1, double AY1, double AX2, double AY2) {
    // The shape only points at this local list, so a back-end must use the points before
    // PaintShape returns and must not keep the pointer.
    const TQvGDIPointList points{{AX1, AY1}, {AX2, AY2}};
    PaintShape({.Kind = TQvGDIShape::Polyline, .Points = &points}, false);
}

void TQVGDIPlus::DrawPolyline(const TQvGDIPointList& APoints) {
    // The length check keeps the promise of TQvGDIShape::Polyline that a back-end gets at least
    // two points.
    if (APoints.size() >= 2) PaintShape({.Kind = TQvGDIShape::Polyline, .Points = &APoints}, false);
}

// Unlike DrawPolyline this has no length check, so PaintShape must cope with a polygon of few
// points or none.
void TQVGDIPlus::DrawPolygon(const TQvGDIPointList& APoints) {
    PaintShape({.Kind = TQvGDIShape::Polygon, .Points = &APoints}, true);
}

void TQVGDIPlus::FillRectangle(double AX1, double AY1, double AX2, double AY2) {
    PaintShape(Boxed(TQvGDIShape::Rect, AX1, AY1, AX2, AY2), true);
}

void TQVGDIPlus::DrawRectangle(double AX1, double AY1, double AX2, double AY2) {
    PaintShape(Boxed(TQvGDIShape::Rect, AX1, AY1, AX2, AY2), false);
}

void TQVGDIPlus::FillRoundRectangle(double AX1, double AY1, double AX2, double AY2, double ARx,
                                    double ARy) {
    PaintShape(Boxed(TQvGDIShape::RoundRect, AX1, AY1, AX2, AY2, ARx, ARy), true);
}

void TQVGDIPlus::DrawRoundRectangle(double AX1, double AY1, double AX2, double AY2, double ARx,
                                    double ARy) {
    PaintShape(Boxed(TQvGDIShape::RoundRect, AX1, AY1, AX2, AY2, ARx, ARy), false);
}

void TQVGDIPlus::FillEllipse(double AX1, double AY1, double AX2, double AY2) {
    PaintShape(Boxed(TQvGDIShape::Ellipse, AX1, AY1, AX2, AY2), true);
}

void TQVGDIPlus::DrawEllipse(double AX1, double AY1, double AX2, double AY2) {
    PaintShape(Boxed(TQvGDIShape::Ellipse, AX1, AY1, AX2, AY2), false);
}

void TQVGDIPlus::FillCircle(double AX, double AY, double ARadius) {
    PaintShape(Centred(TQvGDIShape::Circle, AX, AY, ARadius, ARadius), true);
}

void TQVGDIPlus::DrawCircle(double AX, double AY, double ARadius) {
    PaintShape(Centred(TQvGDIShape::Circle, AX, AY, ARadius, ARadius), false);
}

void TQVGDIPlus::FillArc(double AX, double AY, double ARadius, double AStartAngle,
                         double ASweepAngle) {
    PaintShape(Centred(TQvGDIShape::Pie, AX, AY, ARadius, ARadius, AStartAngle, ASweepAngle), true);
}

void TQVGDIPlus::FillArc(double AX, double AY, double ARadius, double ARadius2, double AStartAngle,
                         double ASweepAngle) {
    // The two radii go into Rx and Ry, which for a Ring are two concentric arcs and not the
    // half-axes of an ellipse.
    PaintShape(Centred(TQvGDIShape::Ring, AX, AY, ARadius, ARadius2, AStartAngle, ASweepAngle),
               true);
}

void TQVGDIPlus::DrawArc(double AX, double AY, double ARadius, double AStartAngle,
                         double ASweepAngle) {
    DrawArc(AX, AY, ARadius, ARadius, AStartAngle, ASweepAngle);
}

void TQVGDIPlus::DrawArc(double AX, double AY, double ARadius, double ARadius2, double AStartAngle,
                         double ASweepAngle) {
    PaintShape(Centred(TQvGDIShape::Arc, AX, AY, ARadius, ARadius2, AStartAngle, ASweepAngle),
               false);
}

void TQVGDIPlus::DrawFocusRect(double AX1, double AY1, double AX2, double AY2) {
    // The dash pattern is copied first because the next call replaces it; the caller's pattern is
    // put back after the outline.
    std::vector<double> dashes = FStroke->Dashes();
    FStroke->SetDashes({1, 1});
    DrawRectangle(AX1, AY1, AX2, AY2);
    FStroke->SetDashes(std::move(dashes));
}

// ---- Composites ----

void TQVGDIPlus::DrawArrow(double AX, double AY, double AAngle) {
    const double s = FArrowSize;
    // The head is laid out along +x from its tip and turned afterwards. With a size of 15 the base
    // lies 15 units from the tip and reaches 3 units to either side.
    TQvGDIPointList points{{AX, AY}, {AX + s, AY - 0.2 * s}, {AX + s, AY + 0.2 * s}, {AX, AY}};
    TQvGDIMatrixAbs* m = MatrixDrawing();
    if (m) {
        m->Push();
        // Turning about the tip keeps (AX, AY) fixed while the body swings towards AAngle.
        m->Rotate(AAngle, AX, AY);
    }
    try {
        DrawPolygon(points);
    } catch (...) {
        // The pushed matrix is popped on an exception too, otherwise everything drawn later would
        // stay rotated.
        if (m) m->Pop();
        throw;
    }
    if (m) m->Pop();
}

void TQVGDIPlus::DrawArrowLine(double AX1, double AY1, double AX2, double AY2) {
    // The angle, in degrees, points from the second end back to the first. For a line from (0, 0)
    // to (100, 0) it is 180, so the head at 100 has its body back to 85, and the head at 0, turned
    // by 360, reaches to 15.
    const double a = QvArcTan2(AX1 - AX2, AY1 - AY2);
    DrawArrow(AX1, AY1, a + 180);
    Line(AX1, AY1, AX2, AY2);
    DrawArrow(AX2, AY2, a);
}

void TQVGDIPlus::DrawBoxedText(double AX, double AY, const std::string& AText) {
    FTextHAlign = qgaCenter;
    FTextVAlign = qgvaCenter;
    double w = 0, h = 0;
    TextSize(AText, w, h);
    // The measured size becomes half-extents, so the box is 1.2 times the text each way: a text of
    // 50 by 10 gives w = 30, h = 6 and a box of 60 by 12.
    w *= 0.6;
    h *= 0.6;
    SetStroke(0x008033, 1);
    SetBrush(0xD5FFE6, 1);
    FillRoundRectangle(AX - w, AY - h, AX + w, AY + h, 0.25 * h, 0.25 * h);
    // The fill changes from the box's green to black before the text, since glyphs are filled with
    // the brush.
    SetBrush(0x000000, 1);
    TextRect(AX - w, AY - h, AX + w, AY + h, AText, TQvGDITextFormats());
    FTextHAlign = qgaLeading;
    FTextVAlign = qgvaBaseline;
}

// Callers that offset by the font size must call this first, so that they read the default size
// and not the one left by earlier text.
void TQVGDIPlus::ResetDimensionFont() {
    FFont->SetDefault();
    SetFont();
}

void TQVGDIPlus::DrawHorizTextArrowLine(double AX1, double AX2, double AY, const std::string& AText,
                                        int AAlign) {
    ResetDimensionFont();
    const double f = FFont->Size();
    double y = AY;
    // With the default size of 12 the line moves by 15 units, to larger y for -1 and to smaller y
    // for 1; the label moves with it.
    if (AAlign == -1) y = AY + 1.25 * f;
    if (AAlign == 1) y = AY - 1.25 * f;
    SetStroke(0x000000, 1);
    DrawArrowLine(AX1, y, AX2, y);
    DrawBoxedText(AX1 + (AX2 - AX1) * 0.5, y, AText);
}

void TQVGDIPlus::DrawVertTextArrowLine(double AX, double AY1, double AY2, const std::string& AText,
                                       int AAlign) {
    ResetDimensionFont();
    const double f = FFont->Size();
    double x = AX;
    // The vertical line moves by two font sizes, 24 units at size 12, to smaller x for -1 and to
    // larger x for 1.
    if (AAlign == -1) x = AX - 2 * f;
    if (AAlign == 1) x = AX + 2 * f;
    SetStroke(0x000000, 1);
    DrawArrowLine(x, AY1, x, AY2);
    DrawBoxedText(x, AY1 + (AY2 - AY1) * 0.5, AText);
}

void TQVGDIPlus::DrawTextArrowLine(double AX1, double AY1, double AX2, double AY2,
                                   const std::string& AText, int AAlign) {
    ResetDimensionFont();
    SetStroke(0x000000, 1);
    DrawArrowLine(AX1, AY1, AX2, AY2);
    const double a = DegtoRad(QvArcTan2(AX2 - AX1, AY2 - AY1));
    const double len = std::hypot(AX2 - AX1, AY2 - AY1);
    // Distance of the label from the first end, measured along the line. For a length of 100 and
    // an arrow size of 15 it is -22.5, 50 or 122.5 for AAlign -1, 0 or 1; another value leaves 0,
    // which puts the label on the first end.
    double d = 0;
    switch (AAlign) {
    case -1:
        d = -1.5 * FArrowSize;
        break;
    case 0:
        d = 0.5 * len;
        break;
    case 1:
        d = 1.5 * FArrowSize + len;
        break;
    default:
        break;
    }
    DrawBoxedText(AX1 + d * std::cos(a), AY1 + d * std::sin(a), AText);
}

void TQVGDIPlus::DrawTextArrowAngle(double AX1, double AY1, double ARadius, double AStartAngle,
                                    double ASweepAngle, const std::string& AText) {
    ResetDimensionFont();
    SetStroke(0x000000, 1);
    // A quarter turn in the direction of the sweep, which makes each head's body lie along the
    // arc. With start 0 and sweep 90 the head at 0 degrees points its body to 90, and the one at
    // 90 degrees points its body to 0; a negative sweep swaps the signs.
    const double o = ASweepAngle < 0 ? -90 : 90;
    auto px = [&](double t) { return AX1 + ARadius * std::cos(DegtoRad(t)); };
    auto py = [&](double t) { return AY1 + ARadius * std::sin(DegtoRad(t)); };
    const double end = AStartAngle + ASweepAngle;
    DrawArrow(px(AStartAngle), py(AStartAngle), AStartAngle + o);
    DrawArrow(px(end), py(end), end - o);
    DrawArc(AX1, AY1, ARadius, AStartAngle, ASweepAngle);
    const double mid = AStartAngle + ASweepAngle / 2;
    DrawBoxedText(px(mid), py(mid), AText);
}

void TQVGDIPlus::DrawTextArrowAngle(double AX1, double AY1, double AX2, double AY2,
                                    double AStartAngle, double ASweepAngle,
                                    const std::string& AText) {
    ResetDimensionFont();
    // The second point only supplies the radius; the direction of the arc comes from AStartAngle
    // alone.
    const double r = std::hypot(AX2 - AX1, AY2 - AY1);
    SetStroke(0x000000, 1);
    // The sweep is negated here and halved with the same sign for the label: start 90 and sweep 60
    // draw from 90 to 30 with the label at 60.
    DrawArc(AX1, AY1, r, AStartAngle, -ASweepAngle);
    const double t = DegtoRad(AStartAngle - ASweepAngle / 2);
    DrawBoxedText(AX1 + r * std::cos(t), AY1 + r * std::sin(t), AText);
}

void TQVGDIPlus::DrawMarker(double AX, double AY) {
    SetStroke(0x404040, 1);
    // The diagonals end about 8.5 units from the centre, so they reach past the circle of radius
    // 6.
    Line(AX - 6, AY - 6, AX + 6, AY + 6);
    Line(AX + 6, AY - 6, AX - 6, AY + 6);
    DrawCircle(AX, AY, 6);
}

// Gives the anchor that suits the alignment. For a width of 100 and font size 20 it is AX + 2
// leading, AX + 50 centred and AX + 98 trailing; any other alignment is treated as leading.
double TQVGDIPlus::ClipTextX(double AX, double AWidth, TQvGDIAlign AAlign) {
    const double m = 0.1 * FFont->Size(); // (1.4 F - F) / 4
    if (AAlign == qgaCenter) return AX + AWidth / 2;
    if (AAlign == qgaTrailing) return AX + AWidth - m;
    return AX + m;
}

void TQVGDIPlus::DrawClipText(double AX, double AY, double AWidth, double AHeight,
                              const std::string& AText, TQvGDIAlign AHorizAlign) {
    FTextVAlign = qgvaCenter;
    FTextHAlign = AHorizAlign;
    // The clip takes opposite corners, not a size, and must be closed by EndClipRect or later
    // drawing stays cut to this box.
    BeginClipRect(AX, AY, AX + AWidth, AY + AHeight);
    TextOut_(ClipTextX(AX, AWidth, AHorizAlign), AY + AHeight / 2, AText);
    EndClipRect();
}

void TQVGDIPlus::DrawClipText(double AX, double AY, double AWidth, double AHeight,
                              const TQvGDIAnsiBuffer& AText, TQvGDIAlign AHorizAlign) {
    FTextVAlign = qgvaCenter;
    FTextHAlign = AHorizAlign;
    BeginClipRect(AX, AY, AX + AWidth, AY + AHeight);
    TextOut_(ClipTextX(AX, AWidth, AHorizAlign), AY + AHeight / 2, AText);
    EndClipRect();
}

void TQVGDIPlus::DrawTabbedText(double AWidth, double AX, double AY,
                                const std::vector<TQvGDITab>& ATabs,
                                const std::vector<std::string>& AText) {
    static const std::string degree = "\xC2\xB0"; // U+00B0 in UTF-8
    // Surplus tabs or surplus texts are ignored.
    const size_t n = std::min(ATabs.size(), AText.size());
    for (size_t i = 0; i < n; ++i) {
        const double x = ATabs[i].Position * AWidth + AX;
        // The cast relies on tab and text alignments using the same numeric codes.
        FTextHAlign = static_cast<TQvGDIAlign>(ATabs[i].Align);
        const std::string& text = AText[i];
        const size_t k = text.find(degree);
        // A degree sign at the very start takes the plain path, as there would be nothing to set
        // before the stop.
        if (k != std::string::npos && k > 0 && ATabs[i].Align == qgtaTrailing) {
            // For "21°C" the "21" ends at the stop and "°C" starts there. The cut falls on the
            // first byte of the sign, so neither part holds a broken UTF-8 sequence.
            TextOut_(x, AY, text.substr(0, k));
            FTextHAlign = qgaLeading;
            const double half = FFont->Size() / 2;
            FFont->SetSize(half);
            SetFont();
            // At font size 12 the second part is drawn at size 6 and 4.32 units towards smaller y.
            TextOut_(x, AY - 0.72 * half, text.substr(k));
            // The full size must be back before the next tab, which would otherwise halve it
            // again.
            FFont->SetSize(half * 2);
            SetFont();
        } else {
            TextOut_(x, AY, text);
        }
    }
}

void TQVGDIPlus::DrawShape(double AX, double AY, double AWidth, double AHeight,
                           TQvGDIPlusShape AShape) {
    // Positions are fractions of the box, so symbols stretch with it: in a 200 by 100 box at the
    // origin the stop symbol runs from (20, 10) to (180, 90).
    auto px = [&](double u) { return AX + u * AWidth; };
    auto py = [&](double v) { return AY + v * AHeight; };
    switch (AShape) {
    case qvshapeStop:
        FillRectangle(px(0.1), py(0.1), px(0.9), py(0.9));
        break;
    case qvshapePlay:
        DrawPolygon(TQvGDIPointList{
            {px(0.1), py(0.1)}, {px(0.9), py(0.5)}, {px(0.1), py(0.9)}, {px(0.1), py(0.1)}});
        break;
    case qvshapePause:
        FillRectangle(px(0.1), py(0.1), px(0.4), py(0.9));
        FillRectangle(px(0.6), py(0.1), px(0.9), py(0.9));
        break;
    case qvshapeOk: {
        const double ox = AX + 0.1 * AWidth, oy = AY + 0.1 * AHeight;
        // Closed outline of the check mark, its last point repeating the first. The fractions
        // count from an origin already moved in by a tenth of the box, so the first point lies at
        // 0.31 of the width and 0.89 of the height.
        static const double pts[][2] = {{0.21, 0.79}, {0.24, 0.76}, {0.42, 0.93}, {0.8, 0.55},
                                        {0.83, 0.58}, {0.42, 1.0},  {0.21, 0.79}};
        TQvGDIPointList list;
        for (const auto& p : pts)
            list.emplace_back(ox + p[0] * AWidth, oy + p[1] * AHeight);
        DrawPolygon(list);
        break;
    }
    }
}
