// Lines, rectangles, ellipses, circles, polylines, polygons and arcs.
#include "graphics/model/QvGDIShapes.h"

#include "graphics/foundation/QvGDIUtils.h"

#include <algorithm>
#include <cmath>

// ---- Line ------------------------------------------------------------------------------------

TQvGDILineObject::TQvGDILineObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIMarkerObject(AManager, AGroup, qgotLine) {
    // Point 0 is the start and point 1 the end; the property names below map onto them in that
    // order.
    SetCoordSize(2);
}

const TQvGDIProperty<TQvGDILineObject> TQvGDILineObject::PropertyTable[] = {
    {"x1", QvGDICoordX<0>, qpuBoth, qpkLengthX},
    {"y1", QvGDICoordY<0>, qpuBoth, qpkLengthY},
    {"x2", QvGDICoordX<1>, qpuBoth, qpkLengthX},
    {"y2", QvGDICoordY<1>, qpuBoth, qpkLengthY},
};

QVGDI_PROPERTY_LOOKUPS_FIND(TQvGDILineObject, TQvGDIMarkerObject)
QVGDI_SPELLED_PROPERTIES(TQvGDILineObject, TQvGDIMarkerObject)

bool TQvGDILineObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    // The box grows by the full stroke width on each side, so a level or upright line still has an
    // area to hit. From (10,20) to (4,30) with width 2 it is (2,18) to (12,32).
    const double w = FStroke.Width()->GetAsFloat();
    AX1 = std::min(X(0), X(1)) - w;
    AY1 = std::min(Y(0), Y(1)) - w;
    AX2 = std::max(X(0), X(1)) + w;
    AY2 = std::max(Y(0), Y(1)) + w;
    return true;
}

// ---- Rectangles ------------------------------------------------------------------------------

TQvGDIRectObject::TQvGDIRectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                   TQvGDIObjectType AKind)
    : TQvGDIFillObject(AManager, AGroup, AKind) {
    // A single point holds the corner, and the size lives in two values of its own, so moving the
    // point leaves the size alone.
    SetCoordSize(1);
    FWidth = AddValueFloat(this, 0);
    FHeight = AddValueFloat(this, 0);
}

const TQvGDIProperty<TQvGDIRectObject> TQvGDIRectObject::PropertyTable[] = {
    QVGDI_BOX_PROPERTIES(TQvGDIRectObject, qpkLengthX, qpkLengthY, 0),
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIRectObject, TQvGDIFillObject)
QVGDI_SPELLED_PROPERTIES(TQvGDIRectObject, TQvGDIFillObject)

void TQvGDIRectObject::Scale(double AScaleX, double AScaleY) {
    // The corner stays where it is, so the rectangle grows away from it rather than around its
    // centre.
    FWidth->SetAsFloat(FWidth->GetAsFloat() * AScaleX);
    FHeight->SetAsFloat(FHeight->GetAsFloat() * AScaleY);
}

void TQvGDIRectObject::Matrix(const TQvGDIMatrix& M) {
    TQvGDIStrokeObject::Matrix(M);
    // The size goes through the matrix as a vector, with no translation, and both old values are
    // read before either is written, since each result needs both. With m11 = 2, m22 = 3 and the
    // rest 0, 10 by 4 becomes 20 by 12. A quarter turn with m12 = 1 and m21 = -1 gives -4 by 10,
    // so sizes may be negative.
    const double w = FWidth->GetAsFloat(), h = FHeight->GetAsFloat();
    FWidth->SetAsFloat(M.m11 * w + M.m21 * h);
    FHeight->SetAsFloat(M.m12 * w + M.m22 * h);
}

bool TQvGDIRectObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    AX1 = X(0);
    AY1 = Y(0);
    AX2 = AX1 + FWidth->GetAsFloat();
    AY2 = AY1 + FHeight->GetAsFloat();
    // A negative size puts the corner on the far side: a corner at x = 10 with width -4 gives 6 to
    // 10. No stroke width is added.
    if (AX1 > AX2) std::swap(AX1, AX2);
    if (AY1 > AY2) std::swap(AY1, AY2);
    return true;
}

void TQvGDIRectObject::CentreOffset(double& AX, double& AY) {
    // Half the signed size, so adding it to the stored corner gives the centre even when a size is
    // negative. PolarArray subtracts it to place objects by their middle.
    AX = FWidth->GetAsFloat() / 2;
    AY = FHeight->GetAsFloat() / 2;
}

TQvGDIRoundRectObject::TQvGDIRoundRectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIRectObject(AManager, AGroup, qgotRoundRect), FRX(AddValueFloat(this, 0)),
      FRY(AddValueFloat(this, 0)) {}

// The files give the radii between the corner and the size: "y" respells the corner's y in
// its place, so that they follow it.
const TQvGDIProperty<TQvGDIRoundRectObject> TQvGDIRoundRectObject::PropertyTable[] = {
    {"y", QvGDICoordY<0>, qpuBoth, qpkLengthY},
    {"rx", QvGDIGet<&TQvGDIRoundRectObject::FRX>, qpuBoth, qpkRadiusX},
    {"ry", QvGDIGet<&TQvGDIRoundRectObject::FRY>, qpuBoth, qpkRadiusY},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIRoundRectObject, TQvGDIRectObject)
QVGDI_SPELLED_PROPERTIES(TQvGDIRoundRectObject, TQvGDIRectObject)

// ---- Ellipse and circle ----------------------------------------------------------------------

TQvGDIEllipseObject::TQvGDIEllipseObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                         TQvGDIObjectType AKind)
    : TQvGDIFillObject(AManager, AGroup, AKind) {
    // The two points are opposite corners of the ellipse's box, not a centre and radii.
    SetCoordSize(2);
}

void TQvGDIEllipseObject::Scale(double AScaleX, double AScaleY) {
    // Centre and half sizes are all taken before the first corner is written, so both corners come
    // from the old shape and the centre holds still. Corners (0,0) and (10,4) scaled by 2 and 1
    // become (-5,0) and (15,4).
    const double cx = CX(), cy = CY();
    const double hx = Width() * 0.5 * AScaleX, hy = Height() * 0.5 * AScaleY;
    SetPoint(0, cx - hx, cy - hy);
    SetPoint(1, cx + hx, cy + hy);
}

bool TQvGDIEllipseObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    // The stored corners are the box as they stand, with no allowance for the stroke.
    AX1 = X(0);
    AY1 = Y(0);
    AX2 = X(1);
    AY2 = Y(1);
    return true;
}

TQvGDICircleObject::TQvGDICircleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIFillObject(AManager, AGroup, qgotCircle) {
    // Point 0 is the centre, and the radius is a separate value that starts at 0.
    SetCoordSize(1);
    FR = AddValueFloat(this, 0);
}

const TQvGDIProperty<TQvGDICircleObject> TQvGDICircleObject::PropertyTable[] = {
    {"cx", QvGDICoordX<0>, qpuBoth, qpkLengthX},
    {"cy", QvGDICoordY<0>, qpuBoth, qpkLengthY},
    {"r", QvGDIGet<&TQvGDICircleObject::FR>, qpuBoth, qpkLength},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDICircleObject, TQvGDIFillObject)
QVGDI_PROPERTY_SPAN(TQvGDICircleObject)

void TQvGDICircleObject::SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const {
    // Lists this class's own table alone; the base class is not asked for its names here.
    QvGDISpelledProperties(Properties(), *this, AOut);
}

void TQvGDICircleObject::Scale(double AScaleX, double) {
    // There is one radius for both directions, so the vertical factor is ignored and the shape
    // remains a circle.
    FR->SetAsFloat(FR->GetAsFloat() * AScaleX);
}

void TQvGDICircleObject::Matrix(const TQvGDIMatrix& M) {
    TQvGDIStrokeObject::Matrix(M);
    FR->SetAsFloat((M.m11 + M.m21) * FR->GetAsFloat());
    MarkDirty();
}

bool TQvGDICircleObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    // Measured from the radius alone, without the stroke: centre (10,10) and radius 3 give (7,7)
    // to (13,13).
    const double r = FR->GetAsFloat();
    AX1 = X(0) - r;
    AY1 = Y(0) - r;
    AX2 = X(0) + r;
    AY2 = Y(0) + r;
    return true;
}

// ---- Polyline and polygon --------------------------------------------------------------------

TQvGDIPolylineObject::TQvGDIPolylineObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                           int ACount, TQvGDIObjectType AKind)
    : TQvGDIMarkerObject(AManager, AGroup, AKind) {
    // A negative count is taken as 0, giving an empty polyline to be filled later.
    SetCoordSize(std::max(ACount, 0));
}

TQvGDIPolygonObject::TQvGDIPolygonObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                         int ACount)
    : TQvGDIMarkerObject(AManager, AGroup, qgotPolygon),
      FAlternateFill(AddValueBoolean(this, false)) {
    // Negative counts become 0 here too; the fill rule starts as false, the non-alternate choice.
    SetCoordSize(std::max(ACount, 0));
}

// Written as "clip-rule" inside a clip path, where it is not inherited.
const TQvGDIProperty<TQvGDIPolygonObject> TQvGDIPolygonObject::PropertyTable[] = {
    {"fill-rule", QvGDIGet<&TQvGDIPolygonObject::FAlternateFill>, qpuFile, qpkEnum, 0, true,
     QvGDIFillRuleNames},
};

QVGDI_SPELLED_PROPERTIES(TQvGDIPolygonObject, TQvGDIMarkerObject)

// ---- Arcs ------------------------------------------------------------------------------------

TQvGDIArcObject::TQvGDIArcObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                 TQvGDIObjectType AKind)
    : TQvGDIFillObject(AManager, AGroup, AKind) {
    // Point 0 is the centre. The angles are in degrees, and the end is stored as a sweep from the
    // start, so changing the start angle turns the whole arc without changing its extent.
    SetCoordSize(1);
    FR = AddValueFloat(this, 0);
    FStartAngle = AddValueFloat(this, 0);
    FSweepAngle = AddValueFloat(this, 0);
}

// Formulas find the angles by their lower-case names, the files spell them in camel case.
const TQvGDIProperty<TQvGDIArcObject> TQvGDIArcObject::PropertyTable[] = {
    {"cx", QvGDICoordX<0>, qpuBoth, qpkNumber},
    {"x", QvGDICoordX<0>, qpuFind},
    {"cy", QvGDICoordY<0>, qpuBoth, qpkNumber},
    {"y", QvGDICoordY<0>, qpuFind},
    {"r", QvGDIGet<&TQvGDIArcObject::FR>, qpuBoth, qpkNumber},
    {"startangle", QvGDIGet<&TQvGDIArcObject::FStartAngle>, qpuFind},
    {"startAngle", QvGDIGet<&TQvGDIArcObject::FStartAngle>, qpuName, qpkNumber},
    {"sweepangle", QvGDIGet<&TQvGDIArcObject::FSweepAngle>, qpuFind},
    {"sweepAngle", QvGDIGet<&TQvGDIArcObject::FSweepAngle>, qpuName, qpkNumber},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIArcObject, TQvGDIFillObject)
QVGDI_PROPERTY_SPAN(TQvGDIArcObject)

void TQvGDIArcObject::SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const {
    // As with the circle, the names come from this class's table alone.
    QvGDISpelledProperties(Properties(), *this, AOut);
}

void TQvGDIArcObject::GetStartAngleCoords(double& AX, double& AY) const {
    PointAt(FR->GetAsFloat(), FStartAngle->GetAsFloat(), AX, AY);
}

void TQvGDIArcObject::GetSweepAngleCoords(double& AX, double& AY) const {
    // The end lies at start plus sweep, with no wrapping needed for a point on a circle: start 300
    // and sweep 120 give 420, the same place as 60.
    PointAt(FR->GetAsFloat(), FStartAngle->GetAsFloat() + FSweepAngle->GetAsFloat(), AX, AY);
}

void TQvGDIArcObject::GetRadiusCoords(double& AX, double& AY) const {
    // The radius is shown at the middle of the arc: start 30 and sweep 60 put it at 60 degrees.
    PointAt(FR->GetAsFloat(), FStartAngle->GetAsFloat() + FSweepAngle->GetAsFloat() / 2, AX, AY);
}

namespace {
// Expects an angle from 0 to 360. Each limit belongs to the quadrant after it, so 90 gives 2,
// except that 360 stays in 4.
int Quadrant(double AAngle) {
    if (AAngle < 90) return 1;
    if (AAngle < 180) return 2;
    if (AAngle < 270) return 3;
    return 4;
}

bool In(int q, std::initializer_list<int> AList) {
    return std::find(AList.begin(), AList.end(), q) != AList.end();
}
} // namespace

bool TQvGDIArcObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    const double cx = X(0), cy = Y(0);
    // Half the stroke lies outside the radius, so the box is measured on the outer edge. It begins
    // as the box of the two end points and is then pushed out to each side of the circle that the
    // arc passes. The centre is not included as such.
    const double m = FR->GetAsFloat() + FStroke.Width()->GetAsFloat() / 2;
    const double start = FStartAngle->GetAsFloat(), sweep = FSweepAngle->GetAsFloat();
    // Only the end points are rounded to whole numbers; the sides set further down keep their
    // fractions.
    auto round = [](double v) { return static_cast<double>(QvGDIRoundEven(v)); };
    const double sx = round(cx + m * std::cos(DegtoRad(start)));
    const double sy = round(cy + m * std::sin(DegtoRad(start)));
    const double ex = round(cx + m * std::cos(DegtoRad(start + sweep)));
    const double ey = round(cy + m * std::sin(DegtoRad(start + sweep)));
    const int qs = Quadrant(start);
    double end = start + sweep;
    // One turn is taken off, which is enough for a start and sweep of up to 360 each. Exactly 360
    // is left alone, so a full circle from 0 ends in quadrant 4 and gets its right side from the
    // end points.
    if (end > 360) end -= 360;
    const int qe = Quadrant(end);
    AX1 = std::min(sx, ex);
    AX2 = std::max(sx, ex);
    AY1 = std::min(sy, ey);
    AY2 = std::max(sy, ey);
    // Within one quadrant a short sweep crosses no axis, so the end points suffice. The same
    // quadrant with a sweep of 90 or more means the arc has gone almost all the way round, and all
    // four sides are then set.
    if (!(qs == qe && sweep < 90)) {
        bool left = false, right = false, top = false, bottom = false;
        // As the angle grows the arc meets bottom at 90, left at 180, top at 270 and right at 360,
        // and each case marks those passed between the start and end quadrants. Start 45 and sweep
        // 180 run from 1 to 3 and pass bottom and left: with centre (0,0) and m = 10 the box is
        // (-10,-7) to (7,10).
        switch (qs) {
        case 1:
            left = In(qe, {1, 3, 4}), right = qe == 1, top = In(qe, {1, 4}), bottom = true;
            break;
        case 2:
            left = true, right = In(qe, {1, 2}), top = In(qe, {1, 2, 4}), bottom = qe == 2;
            break;
        case 3:
            left = qe == 3, right = In(qe, {1, 2, 3}), top = true, bottom = In(qe, {2, 3});
            break;
        default:
            left = In(qe, {3, 4}), right = true, top = qe == 4, bottom = In(qe, {2, 3, 4});
            break;
        }
        if (left) AX1 = cx - m;
        if (right) AX2 = cx + m;
        if (top) AY1 = cy - m;
        if (bottom) AY2 = cy + m;
    }
    // On a very small arc a rounded end point can fall beyond an unrounded side, so the order is
    // restored.
    if (AX1 > AX2) std::swap(AX1, AX2);
    if (AY1 > AY2) std::swap(AY1, AY2);
    return true;
}

// The inherited radius serves as the first one, and the second starts at 0; centre and angles are
// shared by both.
TQvGDIArcR2Object::TQvGDIArcR2Object(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIArcObject(AManager, AGroup, qgotArcR2), FR2(AddValueFloat(this, 0)) {}

// The first radius is the arc's "r" (so named, as the base is asked first), spelled "r1" in the
// files; formulas find both.
const TQvGDIProperty<TQvGDIArcR2Object> TQvGDIArcR2Object::PropertyTable[] = {
    {"r1", QvGDIGet<&TQvGDIArcR2Object::FR>, qpuBoth, qpkNumber},
    {"r2", QvGDIGet<&TQvGDIArcR2Object::FR2>, qpuBoth, qpkNumber},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIArcR2Object, TQvGDIArcObject)
QVGDI_PROPERTY_SPAN(TQvGDIArcR2Object)

void TQvGDIArcR2Object::SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const {
    // The base class adds its entries first and this class's table follows into the same list, so
    // the centre and angles need no repeating here.
    TQvGDIArcObject::SpelledProperties(AOut);
    QvGDISpelledProperties(Properties(), *this, AOut);
}

void TQvGDIArcR2Object::GetRadius2Coords(double& AX, double& AY) const {
    // Uses the same middle angle as GetRadiusCoords, so the points for both radii lie in one
    // direction from the centre.
    PointAt(FR2->GetAsFloat(), FStartAngle->GetAsFloat() + FSweepAngle->GetAsFloat() / 2, AX, AY);
}
