// Clip paths of the QPainter canvas as painter clip paths.
#include "graphics/render/qt/QvGDIClipPathFmx.h"

#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/render/qt/QvGDIFmxPathData.h"

#include <QPainter>

#include <stdexcept>

// Builds a clip region for a QPainter out of vector shapes and applies it around the drawing of
// one object. FStack holds one entry per open clip; the Add calls map their shape through the
// current drawing matrix and put it into the newest group of the top entry. The calls run
// BeginClip, shapes, EndClipBitmap, the object's own drawing, then EndClipGeometry, and clips may
// nest. In between, two BeginShapes groups closed by IntersectShapes become a single shape of the
// group below them.
void TQvGDIClipPathFmx::SetMatrix(double ATransX, double ATransY, double AScaleX, double AScaleY) {
    FGDI->DrawingMatrix()->Translate(ATransX, ATransY);
    FGDI->DrawingMatrix()->Scale(AScaleX, AScaleY);
}

void TQvGDIClipPathFmx::BeginClip() {
    if (QPainter* canvas = FGDI->Canvas(); canvas && canvas->isActive()) canvas->save();
    // One group is pushed even without an active painter, so Groups.back() in Add and
    // Groups.front() in EndClipBitmap exist for any open clip.
    FStack.push_back({FGDI->DrawingMatrix()->Get(), {TShapes()}, false});
    FShapeEvenOdd = false;
}

void TQvGDIClipPathFmx::Add(const QPainterPath& AShape) {
    if (FStack.empty()) return;
    // Mapping here fixes the shape in device units, so later changes of the drawing matrix leave
    // it where it is.
    QPainterPath shape = FGDI->DrawingMatrix()->Get().map(AShape);
    shape.setFillRule(FShapeEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    FStack.back().Groups.back().push_back(std::move(shape));
}

bool TQvGDIClipPathFmx::BeginShapes() {
    if (FStack.empty()) return false;
    FStack.back().Groups.emplace_back();
    return true;
}

void TQvGDIClipPathFmx::IntersectShapes(bool AAlternateFill) {
    // Needs the clip's own group and two opened by BeginShapes: first the shape, then what cuts
    // it.
    if (FStack.empty() || FStack.back().Groups.size() < 3)
        throw std::runtime_error("Unbalanced stack or queue operation");
    std::vector<TShapes>& groups = FStack.back().Groups;
    QPainterPath clip = Unite(groups.back(), AAlternateFill);
    groups.pop_back();
    QPainterPath shape = Unite(groups.back(), false);
    groups.pop_back();
    groups.back().push_back(shape.intersected(clip));
}

QPainterPath TQvGDIClipPathFmx::Unite(TShapes& AShapes, bool AAlternateFill) {
    QPainterPath region;
    for (QPainterPath& shape : AShapes) {
        if (AAlternateFill) shape.setFillRule(Qt::OddEvenFill);
        // The first shape is copied, so a single shape keeps its own outline and fill rule; an
        // empty list gives an empty path.
        region = &shape == &AShapes.front() ? shape : region.united(shape);
    }
    return region;
}

void TQvGDIClipPathFmx::AddRect(double AX1, double AY1, double AX2, double AY2) {
    QPainterPath path;
    // The corners may come in either order.
    path.addRect(QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2)).normalized());
    Add(path);
}

void TQvGDIClipPathFmx::AddRoundRect(double AX1, double AY1, double AX2, double AY2, double ARx,
                                     double ARy) {
    Add(QvGDIRoundRectPath(QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2)), ARx, ARy));
}

void TQvGDIClipPathFmx::AddEllipse(double AX1, double AY1, double AX2, double AY2) {
    Add(QvGDIEllipsePath(QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2))));
}

void TQvGDIClipPathFmx::AddCircle(double AX, double AY, double ARadius) {
    AddEllipse(AX - ARadius, AY - ARadius, AX + ARadius, AY + ARadius);
}

bool TQvGDIClipPathFmx::AddText(double AX, double AY, const std::string& AText) {
    Add(FGDI->TextOutlines(AX, AY, AText));
    return true;
}

void TQvGDIClipPathFmx::AddPolygon(const TQvGDIPointList& APoints) {
    if (APoints.empty()) return;
    QPainterPath path;
    path.moveTo(APoints[0].X, APoints[0].Y);
    for (size_t i = 1; i < APoints.size(); ++i)
        path.lineTo(APoints[i].X, APoints[i].Y);
    path.closeSubpath();
    Add(path);
}

void TQvGDIClipPathFmx::AddPath(TQvGDIPath* APath) {
    if (APath && APath->Count() >= 2) Add(QvGDIMakePathGeometry(*APath));
}

void TQvGDIClipPathFmx::EndClipBitmap(bool AAlternateFill) {
    if (FStack.empty()) throw std::runtime_error("Unbalanced stack or queue operation");
    TClip& clip = FStack.back();
    FGDI->DrawingMatrix()->Set(clip.Matrix);
    clip.Clipped = true;
    QPainter* canvas = FGDI->Canvas();
    if (!canvas || !canvas->isActive()) return;
    // Only the first group counts; groups still open from BeginShapes are left out.
    QPainterPath region = Unite(clip.Groups.front(), AAlternateFill);
    // The shapes are in device units: clip under the identity, then put the matrix back.
    canvas->setWorldTransform(QTransform());
    canvas->setClipPath(region, Qt::IntersectClip);
    canvas->setWorldTransform(clip.Matrix);
}

void TQvGDIClipPathFmx::EndClipGeometry() {
    if (FStack.empty()) throw std::runtime_error("Unbalanced stack or queue operation");
    // Copied, because pop_back destroys the entry that holds it.
    QTransform matrix = FStack.back().Matrix;
    FStack.pop_back();
    if (QPainter* canvas = FGDI->Canvas(); canvas && canvas->isActive()) canvas->restore();
    FGDI->DrawingMatrix()->Set(matrix);
}
