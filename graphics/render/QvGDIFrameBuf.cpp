/*
 * Turns drawing calls given in drawing units into pixel-space items that are queued on a
 * TQvGDITFTManager. Coordinates pass through the current matrix M(), while brush and stroke state
 * become packed colours in which 0 means nothing to paint. Upright boxes, ellipses and circular
 * arcs have items of their own; other shapes are flattened to points and go through Shape as
 * polygons and lines. Text is reduced to Windows-1252 bytes, given a bitmap font by SetupFont, and
 * then measured or queued. Calls with no drawing support only go to Report.
 */
#include "graphics/render/QvGDIFrameBuf.h"

#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDITFTManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Points along an elliptical arc (degrees, clockwise with y down), enough for a smooth edge
// at the given scale.
void ArcPoints(TQvGDIPointList& AOut, double ACx, double ACy, double ARx, double ARy, double AStart,
               double ASweep, double AScale) {
    // The segment count follows the on-screen radius: a full circle of radius 100 at scale 1 gets
    // 150 segments, a quarter of it 38. Small arcs keep at least 2 segments and huge ones stop at
    // 2000.
    double r = std::max(std::fabs(ARx), std::fabs(ARy)) * AScale;
    int n = std::clamp(int(std::ceil(std::fabs(ASweep) / 360 * std::max(8.0, r * 1.5))), 2, 2000);
    // Both ends are included, so n segments give n + 1 points, and a full turn repeats its first
    // point at the end.
    for (int i = 0; i <= n; ++i) {
        double a = DegtoRad(AStart + ASweep * i / n);
        AOut.push_back({ACx + ARx * std::cos(a), ACy + ARy * std::sin(a)});
    }
}

} // namespace

// ---- The surface ----

TQvGDIFrameBuf::TQvGDIFrameBuf(TQvGDITFTManager* ATFT, const TQvGDIFontMapper* AFonts)
    : FTFT(ATFT), FFonts(AFonts), FClipPathFB([this] { Report("clip paths are not applied"); }) {
    // The matrix and clip path pointers lead to members of this object, so they are valid exactly
    // as long as the surface is.
    FMatrixDrawing = &FMatrixDrawingFB;
    FMatrixGradient = &FMatrixGradientFB;
    FClipPath = &FClipPathFB;
}

// The manager is still used here when clips are open, so it must outlive the surface.
TQvGDIFrameBuf::~TQvGDIFrameBuf() {
    // An unbalanced paint must not leave the display list's clip stack open.
    for (; FClipDepth > 0; --FClipDepth)
        FTFT->EndClipRect();
}

// Each distinct text is passed on at most once per surface, so a call repeated in every paint does
// not flood the handler. The text is remembered even when OnReport is empty.
void TQvGDIFrameBuf::Report(const std::string& AText) {
    if (FReported.insert(AText).second && OnReport) OnReport("frame buffer: " + AText);
}

double TQvGDIFrameBuf::RectX() {
    return FTFT->Width();
}

double TQvGDIFrameBuf::RectY() {
    return FTFT->Height();
}

void TQvGDIFrameBuf::SetBrush(uint32_t AColor, double AOpacity) {
    FBrush->SetColor(AColor);
    FBrush->SetOpacity(AOpacity);
    FBrush->SetStyle(qgbsSolid);
}

void TQvGDIFrameBuf::SetStroke(uint32_t AColor, double AWidth) {
    FStroke->SetColor(AColor);
    FStroke->SetWidth(AWidth);
    FStroke->SetStyle(qgssSolid);
}

// The overload without an opacity leaves the stroke's opacity as it was; this one sets it after
// the shared part.
void TQvGDIFrameBuf::SetStroke(uint32_t AColor, double AOpacity, double AWidth) {
    SetStroke(AColor, AWidth);
    FStroke->SetOpacity(AOpacity);
}

// Prepares the gradient for per-pixel evaluation by storing the inverse map from pixels to
// gradient space. The matrix in force at this call is baked in, so it has to be set up beforehand.
// Strokes and gradients with fewer than two stops leave all state unchanged.
void TQvGDIFrameBuf::SetGradient(double AX1, double AY1, double AX2, double AY2, bool AIsBrush,
                                 bool AIsBoundingBox) {
    if (!AIsBrush || !FGradient || FGradient->StopCount() < 2) return;
    FBrush->SetStyle(qgbsGradient);
    // Cleared first, so that each early return below leaves the gradient brush on the mean colour
    // of FillColor instead of on the geometry of an earlier gradient.
    FGradientSet = false;
    // Gradient space -> gradient transform -> (bounding box) -> drawing matrix -> pixels.
    TQvGDIAffine place = FMatrixGradientFB.FMatrix;
    // With a bounding box the gradient lives in a unit square, which is stretched to the box after
    // the gradient's own transform.
    if (AIsBoundingBox) {
        double w = AX2 - AX1, h = AY2 - AY1;
        if (w <= 0 || h <= 0) return; // no gradient space: the mean colour
        place = TQvGDIAffine{w, 0, 0, h, AX1, AY1}.After(place);
    }
    TQvGDIAffine full = M().After(place);
    double det = full.Determinant();
    // A matrix that collapses the plane to a line or point has no inverse, and dividing by its
    // determinant would give unusable numbers.
    if (std::fabs(det) < 1e-12) return;
    // Inverse of the 2x2 part, followed by the offset carried back through it. With a scale of 2
    // and an X offset of 10, inv[0] is 0.5 and inv[4] is -5, so pixel 30 maps back to 0.5 * 30 - 5
    // = 10.
    double inv[6] = {full.D / det, -full.B / det, -full.C / det, full.A / det, 0, 0};
    inv[4] = -(inv[0] * full.E + inv[2] * full.F);
    inv[5] = -(inv[1] * full.E + inv[3] * full.F);
    TQvGDITFTGradient g;
    for (int i = 0; i < 6; ++i)
        g.Inv[i] = float(inv[i]);
    g.Spread = FGradient->Spread();
    // The concrete gradient class decides which fields are filled; a class that is neither linear
    // nor radial leaves FGradientSet false.
    if (auto* lin = dynamic_cast<const TQvGDILinearGradientAbs*>(FGradient.get())) {
        g.X1 = float(lin->X1), g.Y1 = float(lin->Y1), g.X2 = float(lin->X2), g.Y2 = float(lin->Y2);
    } else if (auto* rad = dynamic_cast<const TQvGDIRadialGradientAbs*>(FGradient.get())) {
        // The focal point is kept inside the circle (at most 0.999 of the radius out), as on
        // the other surfaces.
        double dx = rad->FX - rad->CX, dy = rad->FY - rad->CY, len = std::hypot(dx, dy),
               k = len > rad->R() * 0.999 && len > 0 ? rad->R() * 0.999 / len : 1;
        g.Radial = 1, g.X1 = float(rad->CX), g.Y1 = float(rad->CY), g.R = float(rad->R());
        g.X2 = float(rad->CX + dx * k), g.Y2 = float(rad->CY + dy * k);
        g.FR = float(std::max(0.0, rad->FR));
    } else {
        return;
    }
    FGradient2 = g;
    FGradientStops.clear();
    // Stops are packed with the opacity in the top byte above the 24-bit colour: opacity 0.5
    // becomes 128. The brush's opacity is left out here because Shape multiplies it in when
    // drawing.
    for (const auto& stop : FGradient->FStops)
        FGradientStops.push_back(
            {float(std::clamp(stop->FOffset, 0.0, 1.0)),
             (stop->FColor & 0xFFFFFF) |
                 uint32_t(std::lround(std::clamp(stop->FOpacity, 0.0, 1.0) * 255)) << 24});
    FGradientSet = true;
}

// Both tests are needed: SetBrush switches the style back to solid without clearing FGradientSet.
bool TQvGDIFrameBuf::GradientFill() const {
    return FGradientSet && FBrush->Style() == qgbsGradient;
}

// The square root of the area scale, one factor for lengths that have no direction, such as stroke
// width and font size. Rotation leaves it unchanged, and a scale of 2 by 8 gives 4.
double TQvGDIFrameBuf::MatrixScale() const {
    return std::sqrt(std::fabs(M().A * M().D - M().B * M().C));
}

namespace {
uint32_t Alpha(double AOpacity) {
    return uint32_t(std::lround(std::clamp(AOpacity, 0.0, 1.0) * 255));
}
} // namespace

// A gradient fill is painted in the mean colour of its stops.
uint32_t TQvGDIFrameBuf::FillColor() {
    // The result doubles as the test for whether there is anything to fill, so it is also asked
    // for when the gradient itself will be drawn; only a gradient without prepared geometry is
    // reported.
    switch (FBrush->Style()) {
    case qgbsSolid:
        return TFTColor(Color24to16(FBrush->Color()), Alpha(FBrush->Opacity()));
    case qgbsGradient: {
        if (!FGradient || FGradient->StopCount() == 0) return 0;
        if (!FGradientSet) Report("gradients without extent are painted in their mean colour");
        // Channels are averaged separately with integer division, ignoring stop offsets and
        // opacities: pure red and pure blue give 127, 0, 127.
        uint32_t r = 0, g = 0, b = 0, n = uint32_t(FGradient->StopCount());
        for (const auto& stop : FGradient->FStops)
            r += (stop->FColor >> 16) & 0xFF, g += (stop->FColor >> 8) & 0xFF,
                b += stop->FColor & 0xFF;
        return TFTColor(Color24to16(((r / n) << 16) | ((g / n) << 8) | (b / n)),
                        Alpha(FBrush->Opacity()));
    }
    default:
        return 0;
    }
}

uint32_t TQvGDIFrameBuf::StrokeColor() const {
    // A clear style or a width of zero or less means no outline, which callers see as colour 0.
    if (FStroke->Style() == qgssClear || FStroke->Width() <= 0) return 0;
    return TFTColor(Color24to16(FStroke->Color()), Alpha(FStroke->Opacity()));
}

float TQvGDIFrameBuf::StrokeWidth() const {
    return float(FStroke->Width() * MatrixScale());
}

void TQvGDIFrameBuf::Add(const TQvGDITFTItem& AItem) {
    FTFT->AddItem(AItem);
}

// Common path for everything without an item of its own: maps the points to pixels, queues the
// fill, then the outline, so that the outline lies on top. AClosed affects only the outline.
void TQvGDIFrameBuf::Shape(const TQvGDIPointList& APoints, bool AFill, bool AStroke, bool AClosed) {
    if (APoints.empty()) return;
    std::vector<float> pts;
    pts.reserve(APoints.size() * 2);
    for (const TQvGDIPointF& p : APoints) {
        TQvGDIPointF q = M().Map(p.X, p.Y);
        pts.push_back(float(q.X));
        pts.push_back(float(q.Y));
    }
    uint32_t fill = AFill ? FillColor() : 0;
    // Six floats are three points, the least that encloses an area; shorter lists can still be
    // stroked.
    if (fill && pts.size() >= 6 && GradientFill()) {
        std::vector<TQvGDITFTStop> stops = FGradientStops;
        // Works on a copy, since FGradientStops serves later shapes too and would otherwise fade
        // further with each one. A stop alpha of 128 under a brush opacity of 0.5 becomes 64.
        for (TQvGDITFTStop& stop : stops) // the brush's opacity, once
            stop.Color = (stop.Color & 0xFFFFFF) |
                         Alpha((stop.Color >> 24) / 255.0 * FBrush->Opacity()) << 24;
        std::vector<uint8_t> extra;
        TQvGDITFTItem item = TFTGradientPolygon(pts, FAlternateFill, FGradient2, stops, extra);
        FTFT->AddItem(item, extra.data(), extra.size());
    } else if (fill && pts.size() >= 6) {
        FTFT->AddItem(TFTPolygon(pts, fill, FAlternateFill), pts.data(),
                      pts.size() * sizeof(float));
    }
    uint32_t stroke = AStroke ? StrokeColor() : 0;
    if (!stroke) return;
    // A closed outline has as many segments as points, the last running back to point 0 through
    // the modulo below. An open one has one fewer, so a single point gives no line.
    size_t n = pts.size() / 2, segs = AClosed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        size_t j = (i + 1) % n;
        Add(TFTLine(pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1], stroke, StrokeWidth()));
    }
}

void TQvGDIFrameBuf::Box(double AX1, double AY1, double AX2, double AY2, double ARx, double ARy,
                         bool AFill) {
    uint32_t fill = AFill ? FillColor() : 0, stroke = StrokeColor();
    if (!fill && !stroke) return;
    // The box items take two corners and one colour, so a rotated or skewed box, or one with a
    // gradient fill, has to become a polygon instead.
    if (M().AxisAligned() && !(fill && GradientFill())) {
        TQvGDIPointF a = M().Map(AX1, AY1), b = M().Map(AX2, AY2);
        // A mirroring matrix has negative factors, but radii must stay positive. Each radius
        // follows the scale of its own axis.
        float rx = float(std::fabs(ARx * M().A)), ry = float(std::fabs(ARy * M().D));
        if (!stroke && rx <= 0 && ry <= 0)
            Add(TFTRect(float(a.X), float(a.Y), float(b.X), float(b.Y), fill));
        else
            Add(TFTRoundBox(float(a.X), float(a.Y), float(b.X), float(b.Y), rx, ry, fill, stroke,
                            StrokeWidth()));
        return;
    }
    double x1 = std::min(AX1, AX2), y1 = std::min(AY1, AY2), x2 = std::max(AX1, AX2),
           y2 = std::max(AY1, AY2);
    // Radii stop at half the side, otherwise opposite corner arcs would overlap: a 100 x 20 box
    // with radii of 15 keeps rx = 15 but gets ry = 10.
    double rx = std::min(std::fabs(ARx), (x2 - x1) / 2),
           ry = std::min(std::fabs(ARy), (y2 - y1) / 2);
    TQvGDIPointList pts;
    if (rx <= 0 || ry <= 0) {
        pts = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    } else {
        double s = MatrixScale();
        // Corners run clockwise from the top right, each arc starting where the straight edge from
        // the previous one ends, so the list forms a single outline.
        ArcPoints(pts, x2 - rx, y1 + ry, rx, ry, -90, 90, s);
        ArcPoints(pts, x2 - rx, y2 - ry, rx, ry, 0, 90, s);
        ArcPoints(pts, x1 + rx, y2 - ry, rx, ry, 90, 90, s);
        ArcPoints(pts, x1 + rx, y1 + ry, rx, ry, 180, 90, s);
    }
    Shape(pts, AFill, true, true);
}

void TQvGDIFrameBuf::Ellipse(double ACx, double ACy, double ARx, double ARy, bool AFill) {
    uint32_t fill = AFill ? FillColor() : 0, stroke = StrokeColor();
    if (!fill && !stroke) return;
    // As in Box, the ellipse item serves only upright ellipses in one colour; the rest are
    // flattened.
    if (M().AxisAligned() && !(fill && GradientFill())) {
        TQvGDIPointF c = M().Map(ACx, ACy);
        Add(TFTEllipse(float(c.X), float(c.Y), float(std::fabs(ARx * M().A)),
                       float(std::fabs(ARy * M().D)), fill, stroke, StrokeWidth()));
        return;
    }
    TQvGDIPointList pts;
    ArcPoints(pts, ACx, ACy, ARx, ARy, 0, 360, MatrixScale());
    // The point at 360 degrees repeats the one at 0. Shape closes the outline itself, so keeping
    // it would add a segment of no length.
    pts.pop_back();
    Shape(pts, AFill, true, true);
}

void TQvGDIFrameBuf::Pixel(double AX, double AY) {
    // A pixel is drawn even when the stroke is clear or has no width, then in the stroke's colour
    // at full opacity.
    uint32_t c = StrokeColor() ? StrokeColor() : TFTColor(Color24to16(FStroke->Color()), 255);
    // Only the position is mapped. The square around it stays one pixel wide at every zoom.
    TQvGDIPointF p = M().Map(AX, AY);
    Add(TFTRect(float(p.X - 0.5), float(p.Y - 0.5), float(p.X + 0.5), float(p.Y + 0.5), c));
}

// AFill reaches only rectangles, ellipses and circles. Polygons, pies and rings always ask for a
// fill, which the brush may still turn down, while polylines and arcs are just stroked.
void TQvGDIFrameBuf::PaintShape(const TQvGDIShape& S, bool AFill) {
    switch (S.Kind) {
    case TQvGDIShape::Polyline:
        Shape(*S.Points, false, true, false);
        break;
    case TQvGDIShape::Polygon:
        Shape(*S.Points, true, true, true);
        break;
    case TQvGDIShape::Rect:
        Box(S.X1, S.Y1, S.X2, S.Y2, 0, 0, AFill);
        break;
    case TQvGDIShape::RoundRect:
        Box(S.X1, S.Y1, S.X2, S.Y2, S.Rx, S.Ry, AFill);
        break;
    case TQvGDIShape::Ellipse:
        // Corners become centre and half sizes: (10, 20) to (50, 40) gives centre (30, 30) with
        // radii 20 and 10.
        Ellipse((S.X1 + S.X2) / 2, (S.Y1 + S.Y2) / 2, (S.X2 - S.X1) / 2, (S.Y2 - S.Y1) / 2, AFill);
        break;
    case TQvGDIShape::Circle:
        Ellipse(S.X1, S.Y1, S.Rx, S.Rx, AFill);
        break;
    case TQvGDIShape::Pie: {
        // The centre comes first, so the first segment and the closing one are the two straight
        // sides of the pie.
        TQvGDIPointList pts{{S.X1, S.Y1}};
        ArcPoints(pts, S.X1, S.Y1, S.Rx, S.Rx, S.Start, std::clamp(S.Sweep, -360.0, 360.0),
                  MatrixScale());
        Shape(pts, true, true, true);
        break;
    }
    case TQvGDIShape::Ring: {
        const double sweep = std::clamp(S.Sweep, -360.0, 360.0);
        TQvGDIPointList pts;
        ArcPoints(pts, S.X1, S.Y1, S.Rx, S.Rx, S.Start, sweep, MatrixScale());
        // The second arc runs backwards from the end angle, keeping the outline in one loop: start
        // 30 and sweep 90 go from 30 to 120 on radius Rx, then from 120 to 30 on radius Ry. Run
        // forwards, the outline would cross itself.
        ArcPoints(pts, S.X1, S.Y1, S.Ry, S.Ry, S.Start + sweep, -sweep, MatrixScale());
        Shape(pts, true, true, true);
        break;
    }
    case TQvGDIShape::Arc:
        Arc(S.X1, S.Y1, S.Rx, S.Ry, S.Start, S.Sweep);
        break;
    }
}

void TQvGDIFrameBuf::Arc(double AX, double AY, double ARadius, double ARadius2, double AStartAngle,
                         double ASweepAngle) {
    uint32_t stroke = StrokeColor();
    if (!stroke) return;
    // A circular arc under a uniform, unmirrored scale keeps its angles: one arc item.
    if (M().AxisAligned() && M().A == M().D && M().A > 0 && ARadius == ARadius2) {
        TQvGDIPointF c = M().Map(AX, AY);
        Add(TFTArc(float(c.X), float(c.Y), float(std::fabs(ARadius) * M().A), float(AStartAngle),
                   float(ASweepAngle), stroke, StrokeWidth()));
        return;
    }
    // Other arcs are flattened before mapping, so the matrix distorts them correctly. The sweep is
    // held to one full turn to keep the arc from running over itself.
    TQvGDIPointList pts;
    ArcPoints(pts, AX, AY, ARadius, ARadius2, AStartAngle, std::clamp(ASweepAngle, -360.0, 360.0),
              MatrixScale());
    Shape(pts, false, true, false);
}

void TQvGDIFrameBuf::DrawBitmap(TQvGDIBitmap*, double, double, double, double, double) {
    Report("bitmaps are not drawn");
}

// ---- Text in bitmap fonts ----

namespace {
// Code points of bytes 0x80..0x9F in Windows-1252 (0 where the byte is unused).
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

// Outside 0x80..0x9F a byte equals its code point. Within it the table decides: 0x80 gives 0x20AC,
// and unused bytes such as 0x81 give 0.
char32_t QvGDICp1252ToUnicode(uint8_t AByte) {
    return AByte >= 0x80 && AByte < 0xA0 ? High[AByte - 0x80] : AByte;
}

// Each character becomes exactly one byte, '?' where Windows-1252 has none. For E2 82 AC the lead
// byte yields 2, the next makes it 0x82 and the last 0x20AC, which is found at High[0] and written
// as 0x80.
std::string QvGDIUtf8ToCp1252(const std::string& AText) {
    std::string out;
    for (size_t i = 0; i < AText.size();) {
        auto c = static_cast<unsigned char>(AText[i]);
        uint32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) extra = -1; // stray continuation byte
        // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes.
        if (extra > 0) cp = c & (0x3F >> extra);
        // The last continuation byte must lie inside the text, so a sequence cut off at the end is
        // refused before it is read.
        bool ok = extra >= 0 && i + size_t(extra) < AText.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            auto n = static_cast<unsigned char>(AText[i + size_t(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (n & 0x3F);
        }
        // After a malformed sequence only one byte is skipped, so decoding picks up again at the
        // next valid lead byte and each skipped byte yields its own '?'.
        i += ok ? size_t(extra) + 1 : 1;
        char byte = '?';
        if (ok && (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))) byte = char(cp);
        for (int k = 0; ok && cp >= 0x100 && k < 32; ++k)
            if (High[k] == cp) byte = char(0x80 + k);
        out.push_back(byte);
    }
    return out;
}

// As on the canvas, the font size is rounded to whole drawing units before the matrix scales
// it (6.5 at zoom 2 is 14 px). A size the fonts lack (zoomed between two, past the largest) is
// drawn in the nearest one below with its advances scaled to the size asked for, so runs keep
// their length.
const TQvGDIFontSize2* TQvGDIFrameBuf::SetupFont() {
    // Sets FFontScale as well as returning the font, so it has to run before each measuring or
    // drawing that uses the scale. If 14 px is asked for and the nearest size is 12, the scale is
    // 14 / 12, about 1.17.
    double px = std::clamp(std::round(FFont->Size()) * MatrixScale(), 0.0, 4096.0);
    const TQvGDIFontSize2* size =
        FFonts ? FFonts->FindFont2(FFont->Name(), int32_t(std::lround(px)),
                                   FFont->Style()[qgfsBold], FFont->Style()[qgfsItalic])
               : nullptr;
    if (!size) Report("text is not drawn without bitmap fonts");
    FFontScale = size && size->TM.Size > 0 && px > 0 ? px / size->TM.Size : 1;
    return size;
}

// Sizes in drawing units: pixels over the matrix scale.
void TQvGDIFrameBuf::Measure(const std::string& ACp1252, double& AWidth, double& AHeight) {
    const TQvGDIFontSize2* font = SetupFont();
    // Without a font the outputs stay untouched, which is why TextWidth starts them at 0.
    if (!font) return;
    double s = MatrixScale() > 0 ? MatrixScale() : 1;
    AWidth = TFTTextWidth64(*font, ACp1252, FFontScale) / 64.0 / s;
    // Only the width includes FFontScale. Glyph images keep the height of the size they are taken
    // from, so the height does too.
    AHeight = font->TM.Height() / s;
    FLastTextWidth = AWidth, FLastTextHeight = AHeight;
}

// The pen starts at a fractional column (glyphs are placed to 1/64 px); rows are whole.
void TQvGDIFrameBuf::WriteText(double AX, double AY, const std::string& ACp1252) {
    const TQvGDIFontSize2* font = SetupFont();
    // Text is coloured by the brush, not the stroke, and any other brush style draws nothing.
    // Under a gradient brush it takes the mean colour from FillColor.
    if (!font || !(FBrush->Style() == qgbsSolid || FBrush->Style() == qgbsGradient)) return;
    TQvGDIPointF p = M().Map(AX, AY);
    double w = TFTTextWidth64(*font, ACp1252, FFontScale) / 64.0;
    int32_t h = font->TM.Height();
    // Alignment is applied after mapping, so these shifts are in pixels and always run along the
    // screen's rows and columns.
    if (FTextHAlign == qgaCenter) p.X -= w / 2;
    if (FTextHAlign == qgaTrailing) p.X -= w;
    // Glyphs hang from the origin row Size rows below the item's top; the text box (Ascent
    // above the origin, Descent below) starts Size - Ascent rows lower.
    p.Y -= font->TM.Size - font->TM.Ascent;
    if (FTextVAlign == qgvaCenter) p.Y -= h / 2.0;
    if (FTextVAlign == qgvaBaseline) p.Y -= font->TM.Ascent;
    if (FTextVAlign == qgvaTrailing) p.Y -= h;
    std::vector<uint8_t> data = TFTTextData(*font, ACp1252);
    // Positions are limited before the conversion, since a far-off coordinate would not fit an
    // int32_t.
    FTFT->AddItem(TFTText(float(std::clamp(p.X, -1e7, 1e7)),
                          int32_t(std::lround(std::clamp(p.Y, -1e7, 1e7))), *font, ACp1252,
                          FillColor(), float(FFontScale)),
                  data.data(), data.size());
    double s = MatrixScale() > 0 ? MatrixScale() : 1;
    FLastTextWidth = w / s, FLastTextHeight = h / s;
}

namespace {
std::string AnsiText(const TQvGDIAnsiBuffer& AText) {
    // The text ends at the first zero byte, or at the end of the buffer if there is none. Its
    // bytes are used as Windows-1252 without conversion.
    auto end = std::find(AText.begin(), AText.end(), uint8_t(0));
    return std::string(AText.begin(), end);
}
} // namespace

void TQvGDIFrameBuf::TextSize(const std::string& AText, double& AWidth, double& AHeight) {
    Measure(QvGDIUtf8ToCp1252(AText), AWidth, AHeight);
}

void TQvGDIFrameBuf::TextSize(const TQvGDIAnsiBuffer& AText, double& AWidth, double& AHeight) {
    Measure(AnsiText(AText), AWidth, AHeight);
}

double TQvGDIFrameBuf::TextWidth(const std::string& AText) {
    double w = 0, h = 0;
    TextSize(AText, w, h);
    return w;
}

double TQvGDIFrameBuf::TextWidth(const TQvGDIAnsiBuffer& AText) {
    double w = 0, h = 0;
    TextSize(AText, w, h);
    return w;
}

void TQvGDIFrameBuf::TextOut_(double AX, double AY, char32_t AChar) {
    // The character is encoded as UTF-8 so that it shares the string path: 0xE9 becomes C3 A9 and
    // is turned back into the single byte E9.
    std::string utf8;
    if (AChar < 0x80)
        utf8 = std::string(1, char(AChar));
    else if (AChar < 0x800)
        utf8 = {char(0xC0 | (AChar >> 6)), char(0x80 | (AChar & 0x3F))};
    else
        utf8 = {char(0xE0 | ((AChar >> 12) & 0x0F)), char(0x80 | ((AChar >> 6) & 0x3F)),
                char(0x80 | (AChar & 0x3F))};
    WriteText(AX, AY, QvGDIUtf8ToCp1252(utf8));
}

void TQvGDIFrameBuf::TextOut_(double AX, double AY, const std::string& AText) {
    WriteText(AX, AY, QvGDIUtf8ToCp1252(AText));
}

void TQvGDIFrameBuf::TextOut_(double AX, double AY, const TQvGDIAnsiBuffer& AText) {
    WriteText(AX, AY, AnsiText(AText));
}

void TQvGDIFrameBuf::TextOutVertical(double, double, const std::string&) {
    Report("vertical text is not drawn");
}

void TQvGDIFrameBuf::TextRect(double, double, double, double, const std::string&,
                              TQvGDITextFormats) {
    Report("boxed text is not drawn");
}

void TQvGDIFrameBuf::TextPath(const std::string&) {
    Report("text paths are not drawn");
}

void TQvGDIFrameBuf::DoPath() {
    Report("paths are not drawn");
}

void TQvGDIFrameBuf::Path(TQvGDIPath*) {
    Report("paths are not drawn");
}

// The clip rectangle is the pixel box around the mapped corners.
void TQvGDIFrameBuf::BeginClipRect(double AX1, double AY1, double AX2, double AY2) {
    // All four corners are mapped because under a rotation any of them can be the outermost; the
    // clip is then the upright box around them.
    TQvGDIPointF a = M().Map(AX1, AY1), b = M().Map(AX2, AY1), c = M().Map(AX1, AY2),
                 d = M().Map(AX2, AY2);
    double x1 = std::min({a.X, b.X, c.X, d.X}), x2 = std::max({a.X, b.X, c.X, d.X});
    double y1 = std::min({a.Y, b.Y, c.Y, d.Y}), y2 = std::max({a.Y, b.Y, c.Y, d.Y});
    auto px = [](double v) { return int32_t(std::lround(std::clamp(v, -1e7, 1e7))); };
    // The manager is given the last column and row inside the clip, hence the - 1: edges at 10 and
    // 20 cover pixels 10 to 19.
    FTFT->BeginClipRect(px(x1), px(y1), px(x2) - 1, px(y2) - 1);
    ++FClipDepth;
}

void TQvGDIFrameBuf::EndClipRect() {
    // An end without a matching start is reported and not passed on, so it cannot close a clip
    // that this surface did not open.
    if (FClipDepth == 0) return Report("clip rectangle ended without a start");
    FTFT->EndClipRect();
    --FClipDepth;
}
