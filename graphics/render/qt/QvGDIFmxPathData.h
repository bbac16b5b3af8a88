#pragma once
// Paths on the QPainter canvas: a TQvGDIPath converted to a QPainterPath (SVG endpoint arcs
// included), the path's cached form for this back-end, flattening into polygons and the
// point-in-polygon tests of the hit tests.
#include "graphics/foundation/QvGDIPath.h"

#include <QPainterPath>
#include <QPolygonF>

#include <vector>

// Appends the SVG elliptical arc from the path's current point to AEnd (the endpoint form of
// SVG 1.1: radii, x-axis rotation in degrees, large-arc and sweep flags), as cubic curves of at
// most 90 degrees each. Radii too small to reach AEnd are scaled up as SVG says; a zero radius
// draws a straight line; coinciding end points add nothing.
void QvGDIAddArcSvg(QPainterPath& APath, double ARx, double ARy, double ARotation, bool ALargeArc,
                    bool ASweep, const QPointF& AEnd);

// The outlines of the shapes as SVG draws them: clockwise on the page from the point SVG starts
// at (the ellipse at its rightmost point, the rounded rectangle after its top-left corner), so
// dash patterns begin where SVG begins them. Corners may come in either order.
QPainterPath QvGDIEllipsePath(const QRectF& ARect);
QPainterPath QvGDIRoundRectPath(const QRectF& ARect, double ARx, double ARy);

// The path's commands as a QPainterPath (winding fill rule); empty for fewer than 2 commands.
QPainterPath QvGDIMakePathGeometry(const TQvGDIPath& APath);

// The canvas form of one path, kept with the path until it changes.
class TQvGDIPathResourceFmx : public TQvGDIPathResource {
public:
    explicit TQvGDIPathResourceFmx(TQvGDIPath* APath);

    void CalcLength() override;
    // The point ALength along the path (curves measured exactly, not on the flattened polygon);
    // false outside 0..length or for an empty path. ANormX, ANormY become the unit tangent.
    bool PointAtLength(double ALength, double& AX, double& AY, double& ANormX,
                       double& ANormY) override;
    // Flattens FData into FPoly (all figures joined) once.
    void MakePoly();

    QPainterPath FData;
    QPolygonF FPoly;
};

// The figures of APath as polygons, mapped through ATransform; closed figures end on their start.
std::vector<QPolygonF> QvGDIFlattenToPolygons(const QPainterPath& APath,
                                              const QTransform& ATransform);
// Number of edges of the closed ring APoints crossed by a ray from the probe towards +x.
int QvGDIPointInPolygonCrossing(const QPolygonF& APoints, const QPointF& AProbe);
// Winding number of the closed ring APoints about the probe.
int QvGDIPointInPolygonWinding(const QPolygonF& APoints, const QPointF& AProbe);
