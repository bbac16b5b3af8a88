// Path conversion, SVG arcs, flattening and point-in-polygon tests of the QPainter canvas.
#include "graphics/render/qt/QvGDIFmxPathData.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double VectorAngle(double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// One cubic per piece of at most 90 degrees of the unit circle, mapped through AToPath.
void AddUnitArc(QPainterPath& APath, double AStart, double ASweep, const QTransform& AToPath) {
    int n =
        std::max(1, static_cast<int>(std::ceil(std::abs(ASweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = ASweep / n;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = AStart;
    for (int i = 0; i < n; ++i) {
        double b = a + step;
        QPointF p1(std::cos(a) - k * std::sin(a), std::sin(a) + k * std::cos(a));
        QPointF p2(std::cos(b) + k * std::sin(b), std::sin(b) - k * std::cos(b));
        QPointF p3(std::cos(b), std::sin(b));
        APath.cubicTo(AToPath.map(p1), AToPath.map(p2), AToPath.map(p3));
        a = b;
    }
}

} // namespace

void QvGDIAddArcSvg(QPainterPath& APath, double ARx, double ARy, double ARotation, bool ALargeArc,
                    bool ASweep, const QPointF& AEnd) {
    QPointF p0 = APath.currentPosition();
    if (p0 == AEnd) return;
    double rx = std::abs(ARx), ry = std::abs(ARy);
    if (rx == 0 || ry == 0) {
        APath.lineTo(AEnd);
        return;
    }
    double phi = ARotation * std::numbers::pi / 180;
    double c = std::cos(phi), s = std::sin(phi);
    // SVG 1.1 implementation notes F.6.5: the centre from the end points.
    double dx = (p0.x() - AEnd.x()) / 2, dy = (p0.y() - AEnd.y()) / 2;
    double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double f = std::sqrt(std::max(0.0, num / den)) * (ALargeArc == ASweep ? -1 : 1);
    double cx1 = f * rx * y1 / ry, cy1 = -f * ry * x1 / rx;
    double cx = c * cx1 - s * cy1 + (p0.x() + AEnd.x()) / 2;
    double cy = s * cx1 + c * cy1 + (p0.y() + AEnd.y()) / 2;
    double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
    double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
    double start = std::atan2(uy, ux);
    double sweep = VectorAngle(ux, uy, vx, vy);
    if (!ASweep && sweep > 0) sweep -= 2 * std::numbers::pi;
    if (ASweep && sweep < 0) sweep += 2 * std::numbers::pi;
    QTransform toPath(rx * c, rx * s, -ry * s, ry * c, cx, cy);
    AddUnitArc(APath, start, sweep, toPath);
}

QPainterPath QvGDIEllipsePath(const QRectF& ARect) {
    QRectF r = ARect.normalized();
    QPainterPath path;
    QPointF c = r.center();
    double rx = r.width() / 2, ry = r.height() / 2;
    path.moveTo(c.x() + rx, c.y());
    AddUnitArc(path, 0, 2 * std::numbers::pi, QTransform(rx, 0, 0, ry, c.x(), c.y()));
    path.closeSubpath();
    return path;
}

QPainterPath QvGDIRoundRectPath(const QRectF& ARect, double ARx, double ARy) {
    QRectF r = ARect.normalized();
    double rx = std::min(std::abs(ARx), r.width() / 2),
           ry = std::min(std::abs(ARy), r.height() / 2);
    if (rx <= 0 || ry <= 0) {
        QPainterPath path;
        path.addRect(r);
        return path;
    }
    double x = r.left(), y = r.top(), x2 = r.right(), y2 = r.bottom();
    QPainterPath path;
    path.moveTo(x + rx, y);
    path.lineTo(x2 - rx, y);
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

TQvGDIPathResourceFmx::TQvGDIPathResourceFmx(TQvGDIPath* APath)
    : TQvGDIPathResource(APath), FData(QvGDIMakePathGeometry(*APath)) {}

void TQvGDIPathResourceFmx::CalcLength() {
    FLength = FData.length();
}

bool TQvGDIPathResourceFmx::PointAtLength(double ALength, double& AX, double& AY, double& ANormX,
                                          double& ANormY) {
    double length = Length();
    if (FData.elementCount() < 2 || length <= 0 || ALength < 0 || ALength > length) return false;
    double t = FData.percentAtLength(ALength);
    QPointF p = FData.pointAtPercent(t);
    double a = -FData.angleAtPercent(t) * std::numbers::pi / 180; // Qt counts anticlockwise
    AX = p.x();
    AY = p.y();
    ANormX = std::cos(a);
    ANormY = std::sin(a);
    return true;
}

void TQvGDIPathResourceFmx::MakePoly() {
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
        const QPointF& b = APoints[(i + 1) % n];
        if ((a.y() <= AProbe.y() && b.y() > AProbe.y()) ||
            (a.y() > AProbe.y() && b.y() <= AProbe.y())) {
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
        double isLeft =
            (b.x() - a.x()) * (AProbe.y() - a.y()) - (AProbe.x() - a.x()) * (b.y() - a.y());
        if (a.y() <= AProbe.y()) {
            if (b.y() > AProbe.y() && isLeft > 0) ++wn;
        } else if (b.y() <= AProbe.y() && isLeft < 0) {
            --wn;
        }
    }
    return wn;
}
