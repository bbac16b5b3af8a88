// Path conversion, SVG arcs, flattening and point-in-polygon tests of the QPainter canvas.
#include "graphics/render/qt/QvGDIFmxPathData.h"

#include "graphics/foundation/QvGDIGeometry.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One cubic per piece of at most 90 degrees of the unit circle, mapped through AToPath.
void AddUnitArc(QPainterPath& APath, double AStart, double ASweep, const QTransform& AToPath) {
    // Each callback gives two control points and an end point, never the start. APath must
    // therefore already stand on the mapped start of the arc, or the first cubic bends away from
    // the wrong place.
    QvGDIUnitArcCubics(AStart, ASweep, [&](const double(&p)[6]) {
        APath.cubicTo(AToPath.map(QPointF(p[0], p[1])), AToPath.map(QPointF(p[2], p[3])),
                      AToPath.map(QPointF(p[4], p[5])));
    });
}

} // namespace

void QvGDIAddArcSvg(QPainterPath& APath, double ARx, double ARy, double ARotation, bool ALargeArc,
                    bool ASweep, const QPointF& AEnd) {
    QPointF p0 = APath.currentPosition();
    // SVG leaves out an arc whose ends coincide. Returning here also keeps the centre calculation
    // from meeting a zero-length chord.
    if (p0 == AEnd) return;
    TQvGDIArcCentre arc;
    if (!QvGDIArcToCentre(p0.x(), p0.y(), AEnd.x(), AEnd.y(), ARx, ARy, ARotation, ALargeArc,
                          ASweep, arc)) {
        APath.lineTo(AEnd);
        return;
    }
    // Scales the unit circle by the radii, turns it, then moves it to the centre. With Cos 0, Sin
    // 1 and radii 20 and 10, the unit point (1, 0) lands on (Cx, Cy + 20).
    AddUnitArc(APath, arc.Start, arc.Sweep,
               QTransform(arc.Rx * arc.Cos, arc.Rx * arc.Sin, -arc.Ry * arc.Sin, arc.Ry * arc.Cos,
                          arc.Cx, arc.Cy));
}

QPainterPath QvGDIEllipsePath(const QRectF& ARect) {
    QRectF r = ARect.normalized();
    QPainterPath path;
    QPointF c = r.center();
    double rx = r.width() / 2, ry = r.height() / 2;
    // Angle 0 of the unit circle maps to this point, so the move must match it. For a 40 by 20
    // rectangle at the origin the outline starts at (40, 10).
    path.moveTo(c.x() + rx, c.y());
    AddUnitArc(path, 0, 2 * std::numbers::pi, QTransform(rx, 0, 0, ry, c.x(), c.y()));
    path.closeSubpath();
    return path;
}

QPainterPath QvGDIRoundRectPath(const QRectF& ARect, double ARx, double ARy) {
    QRectF r = ARect.normalized();
    // Each radius is limited on its own to half its side, and a negative one counts by its
    // magnitude. A width of 100 with ARx 80 gives 50, which leaves no straight part on top.
    double rx = std::min(std::abs(ARx), r.width() / 2),
           ry = std::min(std::abs(ARy), r.height() / 2);
    // Also taken for a rectangle without width or height, since the limit above then brings a
    // radius to 0.
    if (rx <= 0 || ry <= 0) {
        QPainterPath path;
        path.addRect(r);
        return path;
    }
    double x = r.left(), y = r.top(), x2 = r.right(), y2 = r.bottom();
    QPainterPath path;
    path.moveTo(x + rx, y);
    path.lineTo(x2 - rx, y);
    // Every corner is a quarter ellipse from the end of the preceding edge. The small-arc and
    // sweep flags choose the centre inside the rectangle; the opposite sweep would cut the corner
    // inwards.
    QvGDIAddArcSvg(path, rx, ry, 0, false, true, QPointF(x2, y + ry));
    path.lineTo(x2, y2 - ry);
    QvGDIAddArcSvg(path, rx, ry, 0, false, true, QPointF(x2 - rx, y2));
    path.lineTo(x + rx, y2);
    QvGDIAddArcSvg(path, rx, ry, 0, false, true, QPointF(x, y2 - ry));
    path.lineTo(x, y + ry);
    QvGDIAddArcSvg(path, rx, ry, 0, false, true, QPointF(x + rx, y));
    path.closeSubpath();
    return path;
}

QPainterPath QvGDIMakePathGeometry(const TQvGDIPath& APath) {
    QPainterPath data;
    if (APath.Count() <= 1) return data;
    static constexpr size_t kValues[] = {2, 2, 6, 4, 7, 0}; // per TQvGDIPathCommandType
    for (const auto& cmd : APath.Commands()) {
        const std::vector<double>& v = cmd->Values();
        // The range test must come first because the command indexes kValues. A command with too
        // few values is skipped and the rest still convert; surplus values are ignored.
        if (cmd->Command() > qgpctClose || v.size() < kValues[cmd->Command()]) continue;
        switch (cmd->Command()) {
        case qgpctMoveTo:
            data.moveTo(v[0], v[1]);
            break;
        case qgpctLineTo:
            // Qt drops a line to the current point, but its caps must still show.
            data.lineTo(data.currentPosition() == QPointF(v[0], v[1]) ? v[0] + 1e-3 : v[0], v[1]);
            break;
        case qgpctBezierTo:
            data.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case qgpctQBezierTo:
            data.quadTo(v[0], v[1], v[2], v[3]);
            break;
        case qgpctArcTo:
            // The arc flags are stored as doubles, so any magnitude above 1e-5 counts as set, -1
            // included.
            QvGDIAddArcSvg(data, v[0], v[1], v[2], std::abs(v[3]) > 1e-5, std::abs(v[4]) > 1e-5,
                           QPointF(v[5], v[6]));
            break;
        case qgpctClose:
            data.closeSubpath();
            break;
        }
    }
    return data;
}

// APath must not be null. The outline is converted once here, so later edits to the path do not
// reach FData.
TQvGDIPathResourceFmx::TQvGDIPathResourceFmx(TQvGDIPath* APath)
    : TQvGDIPathResource(APath), FData(QvGDIMakePathGeometry(*APath)) {}

void TQvGDIPathResourceFmx::CalcLength() {
    FLength = FData.length();
}

bool TQvGDIPathResourceFmx::PointAtLength(double ALength, double& AX, double& AY, double& ANormX,
                                          double& ANormY) {
    double length = Length();
    // Rejects a path without length before a position on it is sought. On false the four outputs
    // keep their former values.
    if (FData.elementCount() < 2 || length <= 0 || ALength < 0 || ALength > length) return false;
    double t = FData.percentAtLength(ALength);
    QPointF p = FData.pointAtPercent(t);
    // Negating turns Qt's angle into one for y pointing down. A path running straight down has 270
    // degrees in Qt, and the tangent comes out as (0, 1).
    double a = -FData.angleAtPercent(t) * std::numbers::pi / 180; // Qt counts anticlockwise
    AX = p.x();
    AY = p.y();
    ANormX = std::cos(a);
    ANormY = std::sin(a);
    return true;
}

void TQvGDIPathResourceFmx::MakePoly() {
    // A flag, not the emptiness of FPoly, marks the work as done, so a path that yields no polygon
    // is not flattened again.
    if (FHasPoly) return;
    for (const QPolygonF& poly : QvGDIFlattenToPolygons(FData, QTransform()))
        FPoly += poly;
    FHasPoly = true;
}

std::vector<QPolygonF> QvGDIFlattenToPolygons(const QPainterPath& APath,
                                              const QTransform& ATransform) {
    QList<QPolygonF> polys = APath.toSubpathPolygons(ATransform);
    return {polys.begin(), polys.end()};
}

int QvGDIPointInPolygonCrossing(const QPolygonF& APoints, const QPointF& AProbe) {
    int count = 0;
    qsizetype n = APoints.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = APoints[i];
        // The modulo closes the ring. If the last point repeats the first, the extra edge has no
        // height and is not counted.
        const QPointF& b = APoints[(i + 1) % n];
        // One end is inclusive and the other exclusive, so a ray through a vertex shared by two
        // rising edges counts once. Horizontal edges fail both tests, which keeps the division
        // below from dividing by zero.
        if ((a.y() <= AProbe.y() && b.y() > AProbe.y()) ||
            (a.y() > AProbe.y() && b.y() <= AProbe.y())) {
            // The edge's x at the probe's height: from (10, 0) to (20, 10) with the probe at (5,
            // 4) it is 14, so the edge is counted.
            double x = a.x() + (AProbe.y() - a.y()) / (b.y() - a.y()) * (b.x() - a.x());
            if (AProbe.x() < x) ++count;
        }
    }
    return count;
}

int QvGDIPointInPolygonWinding(const QPolygonF& APoints, const QPointF& AProbe) {
    int wn = 0;
    qsizetype n = APoints.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = APoints[i];
        const QPointF& b = APoints[(i + 1) % n];
        // Twice the signed area of a, b and the probe. Together with the edge's direction its sign
        // tells whether the edge passes on the +x side, without a division.
        double isLeft =
            (b.x() - a.x()) * (AProbe.y() - a.y()) - (AProbe.x() - a.x()) * (b.y() - a.y());
        if (a.y() <= AProbe.y()) {
            // Edges with growing y add one and the others subtract one. A ring that runs twice
            // round the probe gives 2 or -2, inside by the non-zero rule, though its even crossing
            // count means outside by even-odd.
            if (b.y() > AProbe.y() && isLeft > 0) ++wn;
        } else if (b.y() <= AProbe.y() && isLeft < 0) {
            --wn;
        }
    }
    return wn;
}
