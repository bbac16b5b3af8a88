// The QPainter back-end: set-up, paint cycle, strokes, fills, shapes, paths and bitmap targets.
#include "graphics/render/qt/QvGDIFmx.h"

#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/render/qt/QvGDIClipPathFmx.h"
#include "graphics/render/qt/QvGDIFmxPathData.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// 96 / 0.0254 is 3779.53, which rounds to this value.
constexpr int kDpm96 = 3780; // 96 dots per inch in dots per metre

// Raised when a closing call (EndPaint, EndClipRect, SetBitmapTarget with null) has no opener
// left. It never returns, so callers go straight on to use the top of their stack.
[[noreturn]] void UnbalancedStack() {
    throw std::runtime_error("Unbalanced stack or queue operation");
}

// Qt has no triangular cap, so that one is drawn round; values without a case of their own become
// flat.
Qt::PenCapStyle CapStyle(TQvGDILineCapType ACap) {
    switch (ACap) {
    case qglctSquare:
        return Qt::SquareCap;
    case qglctRound:
    case qglctTriangle:
        return Qt::RoundCap;
    default:
        return Qt::FlatCap;
    }
}

// SVG repeats an odd list to make it even; a list with a negative entry or a zero sum is solid.
// A zero-length dash still gets its caps, which Qt draws only for dashes with some length: it
// gets a hair of length, taken from the gap after it so the pattern keeps its period.
QList<qreal> DashPattern(const std::vector<double>& ADashes, double AWidth) {
    constexpr double kHair = 0.01; // in pen widths
    double sum = 0;
    for (double d : ADashes) {
        // An empty list tells StrokePen to leave the pen solid.
        if (d < 0) return {};
        sum += d;
    }
    if (sum <= 0) return {};
    QList<qreal> pattern;
    // {5, 3, 2} becomes 5 3 2 5 3 2, so dashes and gaps keep alternating when the pattern wraps
    // round. Qt counts pattern entries in pen widths, hence the division by AWidth, which must not
    // be zero; StrokePen has already returned for such a stroke.
    int repeat = ADashes.size() % 2 ? 2 : 1;
    for (int r = 0; r < repeat; ++r)
        for (double d : ADashes)
            pattern.append(d / AWidth);
    // Even entries are dashes, odd ones gaps. Dashes {0, 8} at width 4 give {0, 2} and then {0.01,
    // 1.99}: the period stays 2. A gap no longer than the hair is left alone, so it cannot shrink
    // to zero or below.
    for (qsizetype i = 0; i + 1 < pattern.size(); i += 2)
        if (pattern[i] == 0 && pattern[i + 1] > kHair) {
            pattern[i] = kHair;
            pattern[i + 1] -= kHair;
        }
    return pattern;
}

// Corners given in reverse order yield a negative width or height; callers that need a proper
// rectangle normalise it.
QRectF Corners(double AX1, double AY1, double AX2, double AY2) {
    return QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2));
}

} // namespace

// Generic family names are matched without regard to case and replaced by a concrete font; other
// names keep their spelling.
void TQvGDIFmxFont::SetName(const std::string& AName) {
    QString lower = QString::fromStdString(AName).toLower();
    if (lower == QLatin1String("serif"))
        FName = "Times New Roman";
    else if (lower == QLatin1String("sans-serif"))
        FName = "Arial";
    else
        FName = AName;
}

TQvGDIFmx::TQvGDIFmx(QPainter* ACanvas) {
    Init(ACanvas);
}

TQvGDIFmx::TQvGDIFmx(TQvGDIBitmap* ABitmap) {
    // A reference, so the conversion below replaces the bitmap's own image. Formats below RGB32
    // are the 1-bit and 8-bit palette ones. The painter then works directly on this image, which
    // must outlive it.
    QImage& image = ABitmap->Bitmap();
    if (!image.isNull() && image.format() < QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FOwnCanvas = OpenPainter(image);
    Init(FOwnCanvas.get());
}

TQvGDIFmx::~TQvGDIFmx() {
    // Closes targets still open, so that each painter is ended and each pushed matrix popped while
    // the matrix object still exists.
    while (!FCanvasStack.empty())
        SetBitmapTarget(nullptr);
}

void TQvGDIFmx::Init(QPainter* ACanvas) {
    FCanvas = ACanvas;
    FMatrixDrawingFmx = std::make_unique<TQvGDIMatrixDrawingFmx>(ACanvas);
    FMatrixGradientFmx = std::make_unique<TQvGDIMatrixFmx>();
    FClipPathFmx = std::make_unique<TQvGDIClipPathFmx>(this);
    // Plain pointers to the objects owned just above; they must be set again if an owner is ever
    // replaced.
    FMatrixDrawing = FMatrixDrawingFmx.get();
    FMatrixGradient = FMatrixGradientFmx.get();
    FClipPath = FClipPathFmx.get();
}

// The result is never null, but the painter is inactive when the image is null or begin fails,
// which is why BeginPaint tests isActive. The density is set before begin because Qt sizes
// point-based fonts by the device's resolution. 192 dpi gives 192 / 0.0254 = 7559 dots per metre.
std::unique_ptr<QPainter> TQvGDIFmx::OpenPainter(QImage& AImage, int ADpiX, int ADpiY) {
    AImage.setDotsPerMeterX(ADpiX == 96 ? kDpm96 : qRound(ADpiX / 0.0254));
    AImage.setDotsPerMeterY(ADpiY == 96 ? kDpm96 : qRound(ADpiY / 0.0254));
    auto painter = std::make_unique<QPainter>();
    if (!AImage.isNull() && painter->begin(&AImage))
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                QPainter::SmoothPixmapTransform);
    return painter;
}

std::unique_ptr<TQVGDIPlus> TQvGDIFmx::MakeBitmapGDI(TQvGDIBitmap* ABitmap) {
    return TQvGDIAbstract::Create<TQvGDIFmx>(ABitmap);
}

std::unique_ptr<TQvGDIStrokeAbs> TQvGDIFmx::MakeStroke() {
    return std::make_unique<TQvGDIFmxStroke>();
}

std::unique_ptr<TQvGDIBrushAbs> TQvGDIFmx::MakeBrush() {
    return std::make_unique<TQvGDIFmxBrush>();
}

std::unique_ptr<TQvGDIFontAbs> TQvGDIFmx::MakeFont() {
    return std::make_unique<TQvGDIFmxFont>();
}

// The matrix object has to follow the canvas; otherwise matrix changes would go on reaching the
// previous painter.
void TQvGDIFmx::SetCanvas(QPainter* ACanvas) {
    FCanvas = ACanvas;
    FMatrixDrawingFmx->SetCanvas(ACanvas);
}

// ---- Paint cycle ----

void TQvGDIFmx::BeginPaint(double AX1, double AY1, double AX2, double AY2, bool AIsPrinting) {
    FRect = QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2));
    FIsPrinting = AIsPrinting;
    bool paint = AX2 > AX1 && AY2 > AY1 && FCanvas && FCanvas->isActive();
    // Recorded even when nothing will be painted, so that each EndPaint finds its own entry and
    // restores only a state that was really saved.
    FPaintSaved.push_back(paint);
    if (!paint) return;
    FCanvas->save();
    FCanvas->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
}

void TQvGDIFmx::EndPaint() {
    if (FPaintSaved.empty()) UnbalancedStack();
    bool saved = FPaintSaved.back();
    FPaintSaved.pop_back();
    // The restore goes to the current canvas, so a bitmap target opened since BeginPaint must be
    // closed before this call.
    if (saved) FCanvas->restore();
}

// ---- Strokes, fills, fonts ----

void TQvGDIFmx::SetBrush() {
    if (FBrush->Style() != qgbsBitmap) return;
    // Cleared first, so a missing or null tile paints nothing instead of the previous tile.
    FFillPattern = Qt::NoBrush;
    TQvGDIBitmap* tile = FBrush->Bitmap();
    if (!tile || tile->Bitmap().isNull()) return;
    FFillPattern = QBrush(tile->Bitmap());
    // The brush takes a copy of the matrix; a later change to the gradient matrix shows only after
    // this method has run again.
    FFillPattern.setTransform(FMatrixGradientFmx->FMatrix);
}

void TQvGDIFmx::SetBrush(uint32_t AColor, double AOpacity) {
    FBrush->SetColor(AColor);
    FBrush->SetOpacity(AOpacity);
}

void TQvGDIFmx::SetStroke(uint32_t AColor, double AWidth) {
    FStroke->SetColor(AColor);
    FStroke->SetWidth(AWidth);
    // Replaces a clear or gradient style, so the colour just given is the one StrokePen uses.
    FStroke->SetStyle(qgssSolid);
}

// With three arguments the middle one is the opacity; with two, the second is the width.
void TQvGDIFmx::SetStroke(uint32_t AColor, double AOpacity, double AWidth) {
    SetStroke(AColor, AWidth);
    FStroke->SetOpacity(AOpacity);
}

// Includes the canvas test, so a caller that has checked this may use FCanvas directly, as
// DrawFocusRect does.
bool TQvGDIFmx::StrokeVisible() const {
    return FStroke->Style() != qgssClear && FStroke->Width() > 0 && FCanvas;
}

QBrush TQvGDIFmx::FillBrush() const {
    switch (FBrush->Style()) {
    case qgbsSolid:
        // QColor built from a QRgb ignores the alpha byte; transparency comes from the painter
        // opacity that FillAndStroke sets.
        return QBrush(QColor(QRgb(FBrush->Color())));
    case qgbsGradient:
        return FFillGradient;
    case qgbsBitmap:
        return FFillPattern;
    default:
        return Qt::NoBrush;
    }
}

QPen TQvGDIFmx::StrokePen() const {
    if (!StrokeVisible()) return Qt::NoPen;
    double width = FStroke->Width();
    QBrush brush =
        FStroke->Style() == qgssGradient ? FStrokeGradient : QBrush(QColor(QRgb(FStroke->Color())));
    // A QPen has one cap style for both ends: the start cap wins unless it is flat. A flat start
    // with a round end therefore draws both ends round.
    TQvGDILineCapType cap =
        FStroke->StartCap() == qglctFlat ? FStroke->EndCap() : FStroke->StartCap();
    QPen pen(brush, width, Qt::SolidLine, CapStyle(cap), Qt::SvgMiterJoin);
    switch (FStroke->Join()) {
    case qgljtBevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case qgljtRound:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    default:
        break;
    }
    // Qt measures the miter from the centre line, SVG across the whole stroke.
    double limit = FStroke->MiterLimit() >= 1 ? FStroke->MiterLimit() : 4;
    // A limit below 1 is replaced by 4, which gives Qt a limit of 2.
    pen.setMiterLimit(limit / 2);
    QList<qreal> dashes = DashPattern(FStroke->Dashes(), width);
    if (!dashes.isEmpty()) {
        pen.setDashPattern(dashes);
        // Like the pattern, the offset is in pen widths: 6 at width 3 becomes 2.
        pen.setDashOffset(FStroke->DashOffset() / width);
    }
    return pen;
}

// ---- Drawing helpers ----

void TQvGDIFmx::AddBounds(const QRectF& AUserBox, bool AStroked) {
    if (!FCalcBounds) return;
    QRectF box = AUserBox.normalized();
    if (AStroked && StrokeVisible()) {
        // Room for joins and caps: a miter reaches limit / 2 stroke widths from the outline.
        double limit = FStroke->MiterLimit() >= 1 ? FStroke->MiterLimit() : 4;
        // Width 10 with limit 4 grows the box by 20 on each side; with limit 1 it still grows by
        // 10.
        double grow = FStroke->Width() * std::max(1.0, limit / 2);
        box.adjust(-grow, -grow, grow, grow);
    }
    // Mapped after growing, so the stroke margin is scaled and turned along with the shape.
    box = FMatrixDrawingFmx->Apply(box);
    // Qt treats a box with neither width nor height as null: it does not widen existing bounds,
    // and as the first box it is simply replaced by the next.
    FBounds = FBounds.isNull() ? box : FBounds.united(box);
}

void TQvGDIFmx::FillAndStroke(const QPainterPath& APath, const QRectF& ABox, bool AFill) {
    if (!FCanvas) return;
    bool fill = AFill && FBrush->Style() != qgbsClear;
    bool stroke = StrokeVisible();
    if (fill) {
        // The fill rule is part of the path, so it is set on a copy and the caller's path stays as
        // it was. The fill comes first and the stroke lies over its inner half, each with its own
        // opacity.
        QPainterPath path = APath;
        path.setFillRule(FAlternateFill ? Qt::OddEvenFill : Qt::WindingFill);
        FCanvas->setOpacity(FBrush->Opacity());
        FCanvas->fillPath(path, FillBrush());
    }
    if (stroke) {
        FCanvas->setOpacity(FStroke->Opacity());
        StrokeCanvasPath(APath);
    }
    if (fill || stroke) AddBounds(ABox, stroke);
}

// Qt's stroker skips a path of zero length; SVG still draws its round or square caps.
void TQvGDIFmx::StrokeCanvasPath(const QPainterPath& APath) {
    QPen pen = StrokePen();
    QRectF box = APath.controlPointRect();
    // The box has no size when all points coincide. The element count leaves out a lone move,
    // which has no segment to cap.
    if (box.width() == 0 && box.height() == 0 && APath.elementCount() > 1 &&
        pen.capStyle() != Qt::FlatCap) {
        // A square cap of width 4 at (10, 10) covers 8 to 12 on both axes. The shape is filled
        // with the pen's brush, so dashes play no part, and the opacity is the one the caller has
        // set.
        double r = pen.widthF() / 2;
        QPainterPath cap;
        QRectF square(box.center() - QPointF(r, r), QSizeF(2 * r, 2 * r));
        if (pen.capStyle() == Qt::RoundCap)
            cap.addEllipse(square);
        else
            cap.addRect(square);
        FCanvas->fillPath(cap, pen.brush());
        return;
    }
    FCanvas->strokePath(APath, pen);
}

QPainterPath TQvGDIFmx::PolyPath(const TQvGDIPointList& APoints, bool AClose) const {
    QPainterPath path;
    if (APoints.empty()) return path;
    path.moveTo(APoints[0].X, APoints[0].Y);
    for (size_t i = 1; i < APoints.size(); ++i)
        path.lineTo(APoints[i].X, APoints[i].Y);
    // Closing gives the first corner a join; a line back to the start would leave two caps there.
    if (AClose) path.closeSubpath();
    return path;
}

QPainterPath TQvGDIFmx::ArcPath(double AX, double AY, double ARx, double ARy, double AStart,
                                double ASweep) const {
    // Qt counts angles anticlockwise on the page; the surface counts them clockwise.
    QRectF r(AX - ARx, AY - ARy, 2 * ARx, 2 * ARy);
    QPainterPath path;
    // Moves to the arc's start first, since arcTo would otherwise draw a line from the path's
    // current position. Start 0 with sweep 90 is passed as 0 and -90 and runs from the right to
    // the bottom.
    path.arcMoveTo(r, -AStart);
    path.arcTo(r, -AStart, -std::clamp(ASweep, -360.0, 360.0));
    return path;
}

namespace {
QRectF PointsBox(const TQvGDIPointList& APoints) {
    if (APoints.empty()) return {};
    double x1 = APoints[0].X, y1 = APoints[0].Y, x2 = x1, y2 = y1;
    for (const TQvGDIPointF& p : APoints) {
        x1 = std::min(x1, p.X);
        y1 = std::min(y1, p.Y);
        x2 = std::max(x2, p.X);
        y2 = std::max(y2, p.Y);
    }
    return Corners(x1, y1, x2, y2);
}
} // namespace

// ---- Shapes ----

void TQvGDIFmx::Pixel(double AX, double AY) {
    if (!FCanvas) return;
    QPen pen = StrokePen();
    // Without a visible stroke the point is still drawn, one unit wide in the stroke colour.
    if (pen.style() == Qt::NoPen) pen = QPen(QColor(QRgb(FStroke->Color())), 1);
    pen.setCapStyle(Qt::SquareCap);
    FCanvas->setOpacity(FStroke->Opacity());
    FCanvas->setPen(pen);
    FCanvas->drawPoint(QPointF(AX, AY));
}

// Each shape as a canvas path and the box its bounds are collected from.
void TQvGDIFmx::PaintShape(const TQvGDIShape& S, bool AFill) {
    QPainterPath path;
    QRectF box;
    switch (S.Kind) {
    case TQvGDIShape::Polyline:
    case TQvGDIShape::Polygon: {
        if (S.Points->empty()) return;
        const bool closed = S.Kind == TQvGDIShape::Polygon;
        box = PointsBox(*S.Points);
        FillAndStroke(PolyPath(*S.Points, closed), box, AFill);
        // A polygon counts towards the bounds even with neither fill nor stroke; a polyline counts
        // only when something is painted.
        if (closed) AddBounds(box);
        return;
    }
    case TQvGDIShape::Rect:
        box = Corners(S.X1, S.Y1, S.X2, S.Y2);
        path.addRect(box.normalized());
        break;
    case TQvGDIShape::RoundRect:
        box = Corners(S.X1, S.Y1, S.X2, S.Y2);
        path = QvGDIRoundRectPath(box, S.Rx, S.Ry);
        break;
    case TQvGDIShape::Ellipse:
    case TQvGDIShape::Circle:
        box = S.Kind == TQvGDIShape::Ellipse
                  ? Corners(S.X1, S.Y1, S.X2, S.Y2)
                  : Corners(S.X1 - S.Rx, S.Y1 - S.Rx, S.X1 + S.Rx, S.Y1 + S.Rx);
        path = QvGDIEllipsePath(box);
        break;
    case TQvGDIShape::Pie:
        box = QRectF(S.X1 - S.Rx, S.Y1 - S.Rx, 2 * S.Rx, 2 * S.Rx);
        path.moveTo(S.X1, S.Y1);
        // The current point is the centre, so arcTo adds the first straight edge and closeSubpath
        // the second.
        path.arcTo(box, -S.Start, -std::clamp(S.Sweep, -360.0, 360.0));
        path.closeSubpath();
        break;
    case TQvGDIShape::Ring: { // out along the first radius's arc, back along the second's
        const double sweep = std::clamp(S.Sweep, -360.0, 360.0), r = std::max(S.Rx, S.Ry);
        const QRectF r1(S.X1 - S.Rx, S.Y1 - S.Rx, 2 * S.Rx, 2 * S.Rx);
        const QRectF r2(S.X1 - S.Ry, S.Y1 - S.Ry, 2 * S.Ry, 2 * S.Ry);
        path.arcMoveTo(r1, -S.Start);
        path.arcTo(r1, -S.Start, -sweep);
        // Starts at the angle where the first arc ended and sweeps back; arcTo adds the joining
        // edge. Start 0, sweep 90: the first arc goes from 0 to -90 in Qt's angles, this one from
        // -90 to 0. The box uses the larger radius, so the two may come in either order.
        path.arcTo(r2, -(S.Start + sweep), sweep);
        path.closeSubpath();
        box = QRectF(S.X1 - r, S.Y1 - r, 2 * r, 2 * r);
        break;
    }
    case TQvGDIShape::Arc: {
        const double r = std::max(S.Rx, S.Ry);
        path = ArcPath(S.X1, S.Y1, S.Rx, S.Ry, S.Start, S.Sweep);
        // The box surrounds the full circle of the larger radius, so the bounds can exceed the
        // part of the arc drawn.
        box = QRectF(S.X1 - r, S.Y1 - r, 2 * r, 2 * r);
        break;
    }
    }
    FillAndStroke(path, box, AFill);
}

void TQvGDIFmx::DrawFocusRect(double AX1, double AY1, double AX2, double AY2) {
    if (!StrokeVisible()) return;
    QPen pen = StrokePen();
    // Replaces any dash pattern of the stroke with Qt's own.
    pen.setStyle(Qt::DashLine);
    FCanvas->setOpacity(FStroke->Opacity());
    FCanvas->setPen(pen);
    FCanvas->setBrush(Qt::NoBrush);
    FCanvas->drawRect(Corners(AX1, AY1, AX2, AY2));
}

void TQvGDIFmx::DrawHit(double AX1, double AY1, double AX2, double AY2) {
    // The surface's stroke stays changed after the call, even when there is no canvas to draw on.
    SetStroke(0x0000FF, 1, 1);
    if (!FCanvas) return;
    QPen pen(QColor(0, 0, 255), 1);
    pen.setDashPattern({4, 6});
    FCanvas->setOpacity(1);
    FCanvas->setPen(pen);
    FCanvas->setBrush(Qt::NoBrush);
    // The frame lies 2 outside at the left and top and 1 at the right and bottom: 10 to 20 becomes
    // 8 to 21.
    FCanvas->drawRect(Corners(std::round(AX1 - 2), std::round(AY1 - 2), std::round(AX2 + 1),
                              std::round(AY2 + 1)));
}

// ---- Paths ----

void TQvGDIFmx::MakePathResource(TQvGDIPath* APath, bool AMakePoly) {
    // A resource of another type fails the cast and is replaced like a missing one. The raw
    // pointer is taken before ownership passes to the path.
    auto* res = dynamic_cast<TQvGDIPathResourceFmx*>(APath->Resource());
    if (!res) {
        auto made = std::make_unique<TQvGDIPathResourceFmx>(APath);
        res = made.get();
        APath->SetResource(std::move(made));
    }
    if (AMakePoly) res->MakePoly();
}

void TQvGDIFmx::DoPath() {
    if (FPath->Count() < 2) return;
    double x1, y1, x2, y2;
    FPath->GetBounds(x1, y1, x2, y2);
    // The geometry is built anew on each call, unlike in Path, which uses the resource stored with
    // the path.
    FillAndStroke(QvGDIMakePathGeometry(*FPath), Corners(x1, y1, x2, y2));
    // Adds the plain box once more so that a path with neither fill nor stroke still counts.
    AddBounds(Corners(x1, y1, x2, y2));
}

void TQvGDIFmx::Path(TQvGDIPath* APath) {
    if (!APath || APath->Count() < 2) return;
    // Must come first: it guarantees the resource type that the static_cast below relies on.
    MakePathResource(APath, false);
    double x1, y1, x2, y2;
    APath->GetBounds(x1, y1, x2, y2);
    auto* res = static_cast<TQvGDIPathResourceFmx*>(APath->Resource());
    FillAndStroke(res->FData, Corners(x1, y1, x2, y2));
    AddBounds(Corners(x1, y1, x2, y2));
}

// ---- Clip rectangles and bitmap targets ----

void TQvGDIFmx::BeginClipRect(double AX1, double AY1, double AX2, double AY2) {
    // Counted without a canvas too, so that EndClipRect stays paired.
    ++FClipRectDepth;
    if (!FCanvas) return;
    FCanvas->save();
    FCanvas->setClipRect(Corners(AX1, AY1, AX2, AY2).normalized(), Qt::IntersectClip);
}

void TQvGDIFmx::EndClipRect() {
    if (FClipRectDepth == 0) UnbalancedStack();
    --FClipRectDepth;
    // Restores the whole painter state, so other painter settings changed since BeginClipRect are
    // undone along with the clip.
    if (FCanvas) FCanvas->restore();
}

void TQvGDIFmx::SetBitmapTarget(TQvGDIBitmap* ABitmap) {
    if (ABitmap) {
        // Paired with the Pop at the end of the null call, so the caller's drawing matrix returns
        // with its canvas.
        FMatrixDrawingFmx->Push();
        TTarget target{FCanvas, nullptr, nullptr};
        FCanvasStack.push_back(std::move(target));
        QImage& image = ABitmap->Bitmap();
        if (!image.isNull() && image.format() < QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        auto painter = OpenPainter(image);
        FCanvasStack.back().Own = std::move(painter);
        FCanvasStack.back().Bitmap = ABitmap;
        SetCanvas(FCanvasStack.back().Own.get());
        return;
    }
    if (FCanvasStack.empty()) UnbalancedStack();
    TTarget& top = FCanvasStack.back();
    if (top.Own && top.Own->isActive()) top.Own->end();
    // The order matters: the old canvas is read from the entry before pop_back destroys it
    // together with its painter, and Pop runs last so that the matrix object already works on the
    // restored canvas.
    SetCanvas(top.Canvas);
    FCanvasStack.pop_back();
    FMatrixDrawingFmx->Pop();
}

std::shared_ptr<TQvGDIBitmap> TQvGDIFmx::NewBitmap(int AWidth, int AHeight) {
    constexpr long long kMaxPixels = 16384LL * 16384;
    // The product is formed in 64 bits, as 65536 x 65536 would overflow an int. The limit is
    // 268435456 pixels, or 1 GiB at 4 bytes each.
    if (AWidth <= 0 || AHeight <= 0 || static_cast<long long>(AWidth) * AHeight > kMaxPixels)
        return nullptr;
    auto bitmap = std::make_shared<TQvGDIBitmap>();
    bitmap->Bitmap() = QImage(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    if (bitmap->Bitmap().isNull()) return nullptr; // out of memory
    // A new QImage holds uninitialised pixels.
    bitmap->Bitmap().fill(Qt::transparent);
    bitmap->Bitmap().setDotsPerMeterX(kDpm96);
    bitmap->Bitmap().setDotsPerMeterY(kDpm96);
    return bitmap;
}

std::shared_ptr<TQvGDIBitmap> TQvGDIFmx::CreateBitmap(int AWidth, int AHeight, bool AIsTarget) {
    std::shared_ptr<TQvGDIBitmap> bitmap = NewBitmap(AWidth, AHeight);
    // The target stack keeps a raw pointer, so the caller must hold the returned bitmap until it
    // ends the target with SetBitmapTarget(nullptr). On a null result no target was opened and
    // none may be closed.
    if (bitmap && AIsTarget) SetBitmapTarget(bitmap.get());
    return bitmap;
}

void TQvGDIFmx::DrawBitmap(TQvGDIBitmap* ABitmap, double AX, double AY, double AWidth,
                           double AHeight, double AOpacity) {
    if (!ABitmap || !FCanvas || ABitmap->Bitmap().isNull()) return;
    const QImage& image = ABitmap->Bitmap();
    FCanvas->setOpacity(AOpacity);
    FCanvas->setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole image is stretched to the given rectangle, whatever its proportions.
    FCanvas->drawImage(QRectF(AX, AY, AWidth, AHeight), image,
                       QRectF(0, 0, image.width(), image.height()));
    AddBounds(QRectF(AX, AY, AWidth, AHeight));
}
