// Hit tests of the QPainter back-end. Shapes are mapped into device units through the drawing
// matrix and the probe is compared there; a box test rejects before any per-segment work.
#include "graphics/render/qt/QvGDIFmx.h"

#include "graphics/render/qt/QvGDIFmxPathData.h"

#include <algorithm>
#include <cmath>

namespace {

// Left and top inclusive, right and bottom exclusive.
bool Contains(const QRectF& R, const QPointF& P) {
    // The half-open edges mean a box without width or height contains no probe, so a flat shape
    // must be grown before it is tested. A box from 0 to 10 takes 0 and rejects 10.
    return R.left() <= P.x() && P.x() < R.right() && R.top() <= P.y() && P.y() < R.bottom();
}

// Moves each side out by d, so the width and the height both gain 2 * d.
QRectF Grown(const QRectF& R, double d) {
    return R.adjusted(-d, -d, d, d);
}

} // namespace

// Replaces the box that HitTestBounds hands out. ABox is already in device units, while the
// stroke's half width is in drawing units and is mapped here before it is added.
void TQvGDIFmx::SetHitBounds(QRectF ABox, bool AGrow) {
    double h = AGrow ? FMatrixDrawingFmx->ApplyX(FStroke->Width() / 2) : 0;
    FHitTestBounds = Grown(ABox, h);
}

// Within ATolerance of the segment AB, by the nearly-vertical, nearly-horizontal and general
// cases (a probe near the line through AB inside the tolerance box counts).
bool TQvGDIFmx::SegmentHit(const QPointF& P, QPointF A, QPointF B, double t) const {
    // Rejects a probe outside the segment's box grown by t. The cases below rely on it: they
    // measure against the endless line through A and B, which would otherwise also match far
    // beyond the ends.
    if (P.x() - std::max(A.x(), B.x()) > t || std::min(A.x(), B.x()) - P.x() > t ||
        P.y() - std::max(A.y(), B.y()) > t || std::min(A.y(), B.y()) - P.y() > t)
        return false;
    // The y range is already checked, so the distance in x decides alone. Returning here also
    // keeps the nearly zero x difference out of the division for yAtX; the next case does the same
    // for xAtY.
    if (std::abs(B.x() - A.x()) < t)
        return std::abs(P.x() - A.x()) < t || std::abs(P.x() - B.x()) < t;
    if (std::abs(B.y() - A.y()) < t)
        return std::abs(P.y() - A.y()) < t || std::abs(P.y() - B.y()) < t;
    // Compares along each axis, and one match is enough. For A (0,0), B (100,50), t 6 and a probe
    // at (50,30), xAtY is 60, which is 10 away, but yAtX is 25, only 5 away, so it hits.
    double xAtY = A.x() + (P.y() - A.y()) * (B.x() - A.x()) / (B.y() - A.y());
    double yAtX = A.y() + (P.x() - A.x()) * (B.y() - A.y()) / (B.x() - A.x());
    return std::abs(P.x() - xAtY) < t || std::abs(P.y() - yAtX) < t;
}

bool TQvGDIFmx::HitTestLine(double APtX, double APtY, double AX1, double AY1, double AX2,
                            double AY2) {
    QPointF probe(APtX, APtY);
    QRectF box = QRectF(QPointF(std::min(AX1, AX2), std::min(AY1, AY2)),
                        QPointF(std::max(AX1, AX2), std::max(AY1, AY2)));
    // The margin gives a horizontal or vertical line a box with area: a line at y 10 spans 5 to 15
    // before mapping.
    QRectF r = FMatrixDrawingFmx->Apply(Grown(box, 5));
    if (!Contains(r, probe)) return false;
    SetHitBounds(r, true);
    return SegmentHit(probe, FMatrixDrawingFmx->Apply(AX1, AY1), FMatrixDrawingFmx->Apply(AX2, AY2),
                      FStroke->Width() + 5);
}

bool TQvGDIFmx::HitTestRect(double APtX, double APtY, double AX1, double AY1, double AX2,
                            double AY2) {
    // Normalizing lets the caller pass the corners in either order.
    QRectF r = FMatrixDrawingFmx->Apply(QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2)).normalized());
    if (!Contains(r, QPointF(APtX, APtY))) return false;
    SetHitBounds(r, true);
    return true;
}

bool TQvGDIFmx::HitTestCircle(double APtX, double APtY, double AX, double AY, double AR) {
    QRectF r = FMatrixDrawingFmx->Apply(QRectF(AX - AR, AY - AR, 2 * AR, 2 * AR).normalized());
    if (!Contains(r, QPointF(APtX, APtY))) return false;
    double rd = FMatrixDrawingFmx->ApplyX(AR);
    QPointF c = r.center();
    // A zero radius leaves before the division. The edge itself counts: with rd 10, a probe 6
    // across and 8 down from the centre gives 100 / 100 = 1 and hits.
    if (rd == 0 || (std::pow(APtX - c.x(), 2) + std::pow(APtY - c.y(), 2)) / (rd * rd) > 1)
        return false;
    SetHitBounds(r, true);
    return true;
}

bool TQvGDIFmx::HitTestEllipse(double APtX, double APtY, double AX1, double AY1, double AX2,
                               double AY2) {
    QRectF r = FMatrixDrawingFmx->Apply(QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2)).normalized());
    if (!Contains(r, QPointF(APtX, APtY))) return false;
    double rx = r.width() / 2, ry = r.height() / 2;
    QPointF c = r.center();
    // Rejects the box corners outside the curve: with rx 20 and ry 10, an offset of (16,8) gives
    // 0.64 + 0.64 = 1.28 and misses.
    if (rx == 0 || ry == 0 ||
        std::pow(APtX - c.x(), 2) / (rx * rx) + std::pow(APtY - c.y(), 2) / (ry * ry) > 1)
        return false;
    SetHitBounds(r, true);
    return true;
}

// The whole disc of the first radius counts, so every point of the drawn arc hits.
bool TQvGDIFmx::HitTestArc(double APtX, double APtY, double AX, double AY, double AR1, double,
                           double, double) {
    return HitTestCircle(APtX, APtY, AX, AY, AR1);
}

bool TQvGDIFmx::HitTestPolyline(double APtX, double APtY, const TQvGDIPointList& APoints) {
    if (FStroke->Style() == qgssClear || APoints.empty()) return false;
    QPolygonF poly;
    for (const TQvGDIPointF& p : APoints)
        poly << FMatrixDrawingFmx->Apply(p.X, p.Y);
    QPointF probe(APtX, APtY);
    QRectF r = Grown(poly.boundingRect(), FStroke->Width());
    if (!Contains(r, probe)) return false;
    double t = FStroke->Width() + 5;
    // The first segment near enough decides. A single point forms no segment and so never hits.
    for (qsizetype i = 1; i < poly.size(); ++i)
        if (SegmentHit(probe, poly[i - 1], poly[i], t)) {
            SetHitBounds(r, true);
            return true;
        }
    return false;
}

bool TQvGDIFmx::HitTestPolygon(double APtX, double APtY, const TQvGDIPointList& APoints) {
    if (APoints.empty()) return false;
    QPolygonF poly;
    for (const TQvGDIPointF& p : APoints)
        poly << FMatrixDrawingFmx->Apply(p.X, p.Y);
    QPointF probe(APtX, APtY);
    QRectF r = poly.boundingRect();
    if (!Contains(r, probe)) return false;
    // The fill rule decides overlaps: inside two nested outlines of the same direction, two
    // crossings are even and miss, while a winding of 2 hits.
    bool hit = FAlternateFill ? QvGDIPointInPolygonCrossing(poly, probe) % 2 == 1
                              : QvGDIPointInPolygonWinding(poly, probe) != 0;
    if (hit) SetHitBounds(r, true);
    return hit;
}

bool TQvGDIFmx::HitTestPath(double APtX, double APtY, TQvGDIPath* APath) {
    // Cleared before any early return, so a rejected path does not leave the polygons of the
    // previous one behind.
    FHitTestPolys.clear();
    auto* res = APath ? dynamic_cast<TQvGDIPathResourceFmx*>(APath->Resource()) : nullptr;
    if (!res) return false;
    double x1, y1, x2, y2;
    APath->GetBounds(x1, y1, x2, y2);
    QRectF r =
        Grown(FMatrixDrawingFmx->Apply(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized()),
              FStroke->Width() + 5);
    QPointF probe(APtX, APtY);
    if (!Contains(r, probe)) return false;
    // Flattening waits until the box test has passed, and yields device units to match the probe.
    FHitTestPolys = QvGDIFlattenToPolygons(res->FData, FMatrixDrawingFmx->Get());
    bool hit = false;
    if (APath->Closed()) {
        // Summed over all the polygons before deciding, so holes work: an outer winding of 1 and
        // an inner one of -1 give 0, a miss.
        int total = 0;
        for (const QPolygonF& poly : FHitTestPolys)
            total += FAlternateFill ? QvGDIPointInPolygonCrossing(poly, probe)
                                    : QvGDIPointInPolygonWinding(poly, probe);
        hit = FAlternateFill ? total % 2 == 1 : total != 0;
    } else if (!FHitTestPolys.empty()) {
        const QPolygonF& poly = FHitTestPolys.front();
        for (qsizetype i = 1; i < poly.size() && !hit; ++i)
            hit = SegmentHit(probe, poly[i - 1], poly[i], FStroke->Width() + 5);
    }
    if (hit) SetHitBounds(r, true);
    return hit;
}

// Computes nothing itself, so read it straight after a successful test, before another one
// replaces the box.
void TQvGDIFmx::HitTestBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    AX1 = FHitTestBounds.left();
    AY1 = FHitTestBounds.top();
    AX2 = FHitTestBounds.right();
    AY2 = FHitTestBounds.bottom();
}
