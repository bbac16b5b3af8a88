#pragma once
// Point and rectangle records of the graphics library and small plane-geometry routines
// (angles, intersections, reflections, circles, aspect fitting). Coordinates are doubles in
// pixels with y growing downward; angles are in degrees unless a routine says radians.
#include <cstdint>
#include <functional>
#include <vector>

struct TQvGDIPointF {
    double X = 0;
    double Y = 0;

    TQvGDIPointF() = default;
    TQvGDIPointF(double AX, double AY) : X(AX), Y(AY) {}
    bool operator==(const TQvGDIPointF&) const = default;
};

// Left, top, width and height.
struct TQvGDIRectF {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;

    TQvGDIRectF() = default;
    TQvGDIRectF(double AX, double AY, double AWidth, double AHeight)
        : X(AX), Y(AY), Width(AWidth), Height(AHeight) {}
    bool operator==(const TQvGDIRectF&) const = default;

    // Width and height both become the smaller argument (a square at the same origin).
    void KeepAspect(double AWidth, double AHeight);
    // From two corners: X, Y = corner 1, Width, Height = corner 2 - corner 1.
    void Assign(double AX1, double AY1, double AX2, double AY2);
    void Zero() { X = Y = Width = Height = 0; }
    void Offset(double ADx, double ADy) {
        X += ADx;
        Y += ADy;
    }
    // Grows the rectangle by ADx, ADy on every side (the name is the library's own).
    void Infalte(double ADx, double ADy);
    // True when the point lies inside or on an edge.
    bool Hit(double AX, double AY) const;
    double X2() const { return X + Width; }
    double Y2() const { return Y + Height; }
    double MidX() const { return X + Width / 2; }
};

namespace QvGDIGeometry {
// The integer point of the geometry module; the types module has a double one of this name.
struct TQvGDIPoint {
    int32_t X = 0;
    int32_t Y = 0;

    TQvGDIPoint() = default;
    TQvGDIPoint(int32_t AX, int32_t AY) : X(AX), Y(AY) {}
    bool operator==(const TQvGDIPoint&) const = default;
};
} // namespace QvGDIGeometry

// A polyline or polygon; whoever asks for one owns it.
using TQvGDIPointList = std::vector<TQvGDIPointF>;

// A 3 x 3 affine matrix of single-precision entries applied to row vectors:
// x' = m11*x + m21*y + m31, y' = m12*x + m22*y + m32. A * B applies A first, then B.
struct TQvGDIMatrix {
    float m11 = 1, m12 = 0, m13 = 0;
    float m21 = 0, m22 = 1, m23 = 0;
    float m31 = 0, m32 = 0, m33 = 1;

    static TQvGDIMatrix Identity() { return {}; }
    static TQvGDIMatrix Translation(float ADx, float ADy);
    static TQvGDIMatrix Scaling(float ASx, float ASy);
    // Turns by AAngle radians (clockwise on screen, y down).
    static TQvGDIMatrix Rotation(float AAngle);
    TQvGDIMatrix operator*(const TQvGDIMatrix& B) const;
    bool operator==(const TQvGDIMatrix&) const = default;
};

double DegtoRad(double x);
double RadtoDeg(double x);

// n values x0, y0, x1, y1, ... give n div 2 points; a trailing odd value is ignored.
TQvGDIPointList PointsToList(const std::vector<double>& AValues);
void Midpoint(double x1, double y1, double x2, double y2, double& mx, double& my);
// Intersection of the infinite lines 1-2 and 3-4. Parallel lines answer whether they coincide
// and leave x, y untouched.
bool IntersectingLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, double& x, double& y);
// Reflection of (x, y) across the line through (x1, y1) and (x2, y2); a degenerate line gives
// the point itself.
void GeomMirror(double x1, double y1, double x2, double y2, double x, double y, double& rx,
                double& ry);
// Centre and radius of the circle through three points; collinear points give non-finite
// results (callers do not pass them).
void Circle3Points(double x1, double y1, double x2, double y2, double x3, double y3, double& cx,
                   double& cy, double& r);
// Fits a width and height to the aspect ratio (width / height); ratio 0 keeps them.
void CalcWidthHeighKeepAspect(double w, double h, double ratio, double& w2, double& h2);
// Number of intersections (0, 1, 2) of the infinite line 1-2 with the circle.
int LineCircleIntersection(double cx, double cy, double r, double x1, double y1, double x2,
                           double y2, double& ix1, double& iy1, double& ix2, double& iy2);
// Turns (x, y) about (cx, cy) given the sine and cosine of the angle.
void RotatePoint(double& x, double& y, double cx, double cy, double sn, double cs);
// The point 25 units from (x2, y2) along the segment's normal; false for a zero-length segment.
bool VectorNormal(double x1, double y1, double x2, double y2, double& nx, double& ny);
// Direction angle in degrees in [0, 360), clockwise on screen.
double QvArcTan2(double dx, double dy);
double QvArcTan2(double x1, double y1, double x2, double y2);
// Whole-degree direction of an integer vector with a negative y meaning up (counter-clockwise
// on screen), integer arithmetic only; the positive x axis gives 360.
int32_t QvArcTan2I(int32_t x, int32_t y);

// An SVG elliptical arc in centre form (SVG 1.1 implementation notes F.6.5): radii enlarged when
// the end points lie too far apart for them, cosine and sine of the x-axis rotation, the centre,
// and the start angle and signed sweep (radians) on the unit circle that the placement
// (Rx Cos, Rx Sin, -Ry Sin, Ry Cos, Cx, Cy) maps onto the arc.
struct TQvGDIArcCentre {
    double Rx = 0, Ry = 0, Cos = 1, Sin = 0, Cx = 0, Cy = 0, Start = 0, Sweep = 0;
};
// From (AX0, AY0) to (AX1, AY1); false when a radius is 0 (the arc is a straight line).
bool QvGDIArcToCentre(double AX0, double AY0, double AX1, double AY1, double ARx, double ARy,
                      double ARotation, bool ALargeArc, bool ASweep, TQvGDIArcCentre& AArc);
// The unit-circle arc from AStart by ASweep (radians) as cubic pieces of at most 90 degrees:
// ACubic gets each piece's two control points and end point (x, y pairs).
void QvGDIUnitArcCubics(double AStart, double ASweep,
                        const std::function<void(const double (&AP)[6])>& ACubic);
