// Plane-geometry routines of the graphics library.
#include "graphics/foundation/QvGDIGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The tolerance is absolute and inclusive, and it does not scale with the operands; both helpers
// below share it.
constexpr double CEps = 1e-5;

bool IsZero(double a) {
    return std::fabs(a) <= CEps;
}
bool SameValue(double a, double b) {
    return std::fabs(a - b) <= CEps;
}

// Arc tangent of i / 90 in whole degrees, i = 0..90, as the frame-buffer back-end has always
// drawn with it (not recomputed).
constexpr int8_t CArcTanLUT[91] = {
    0,  1,  1,  2,  3,  3,  4,  5,  5,  6,  6,  7,  8,  8,  9,  9,  10, 11, 12, 12, 13, 13, 14,
    14, 15, 16, 16, 17, 17, 18, 18, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 27,
    27, 28, 28, 29, 29, 30, 30, 31, 31, 31, 32, 33, 33, 34, 34, 34, 35, 35, 35, 36, 36, 37, 37,
    38, 38, 38, 39, 39, 39, 40, 40, 41, 41, 41, 42, 42, 43, 43, 43, 44, 44, 44, 45, 45, 45};
} // namespace

void TQvGDIRectF::KeepAspect(double AWidth, double AHeight) {
    Width = Height = std::min(AWidth, AHeight);
}

void TQvGDIRectF::Assign(double AX1, double AY1, double AX2, double AY2) {
    X = AX1;
    Y = AY1;
    // The corners are not sorted: with AX2 below AX1 the width is negative, and Hit then answers
    // false for every point.
    Width = AX2 - AX1;
    Height = AY2 - AY1;
}

void TQvGDIRectF::Infalte(double ADx, double ADy) {
    X -= ADx;
    Y -= ADy;
    // Twice the margin, because the origin has already moved by one: X 10, Width 20 and ADx 3 give
    // X 7, Width 26 and a right edge of 33.
    Width += 2 * ADx;
    Height += 2 * ADy;
}

bool TQvGDIRectF::Hit(double AX, double AY) const {
    return X <= AX && AX <= X + Width && Y <= AY && AY <= Y + Height;
}

TQvGDIMatrix TQvGDIMatrix::Translation(float ADx, float ADy) {
    TQvGDIMatrix m;
    m.m31 = ADx;
    m.m32 = ADy;
    return m;
}

TQvGDIMatrix TQvGDIMatrix::Scaling(float ASx, float ASy) {
    TQvGDIMatrix m;
    m.m11 = ASx;
    m.m22 = ASy;
    return m;
}

TQvGDIMatrix TQvGDIMatrix::Rotation(float AAngle) {
    TQvGDIMatrix m;
    // With row vectors the positive sine belongs in m12: a quarter turn takes (1, 0) to (0, 1),
    // which is downward on screen.
    const float c = std::cos(AAngle), s = std::sin(AAngle);
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    return m;
}

TQvGDIMatrix TQvGDIMatrix::operator*(const TQvGDIMatrix& B) const {
    // The product is built in a separate matrix, so m = m * B reads only the old entries.
    // Scaling(2, 2) * Translation(10, 0) takes x = 1 to 12; the reverse order takes it to 22.
    TQvGDIMatrix r;
    r.m11 = m11 * B.m11 + m12 * B.m21 + m13 * B.m31;
    r.m12 = m11 * B.m12 + m12 * B.m22 + m13 * B.m32;
    r.m13 = m11 * B.m13 + m12 * B.m23 + m13 * B.m33;
    r.m21 = m21 * B.m11 + m22 * B.m21 + m23 * B.m31;
    r.m22 = m21 * B.m12 + m22 * B.m22 + m23 * B.m32;
    r.m23 = m21 * B.m13 + m22 * B.m23 + m23 * B.m33;
    r.m31 = m31 * B.m11 + m32 * B.m21 + m33 * B.m31;
    r.m32 = m31 * B.m12 + m32 * B.m22 + m33 * B.m32;
    r.m33 = m31 * B.m13 + m32 * B.m23 + m33 * B.m33;
    return r;
}

double DegtoRad(double x) {
    return x * std::numbers::pi / 180;
}
double RadtoDeg(double x) {
    return x * 180 / std::numbers::pi;
}

TQvGDIPointList PointsToList(const std::vector<double>& AValues) {
    TQvGDIPointList list;
    list.reserve(AValues.size() / 2);
    // Adding 1 to i, rather than subtracting 1 from the unsigned size, keeps an empty vector from
    // wrapping around.
    for (size_t i = 0; i + 1 < AValues.size(); i += 2)
        list.emplace_back(AValues[i], AValues[i + 1]);
    return list;
}

void Midpoint(double x1, double y1, double x2, double y2, double& mx, double& my) {
    mx = x1 + (x2 - x1) * 0.5;
    my = y1 + (y2 - y1) * 0.5;
}

bool IntersectingLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, double& x, double& y) {
    // A vertical line gets a huge slope rather than a special case.
    const double m1 = SameValue(x1, x2) ? 1e100 : (y2 - y1) / (x2 - x1);
    const double b1 = y1 - x1 * m1;
    const double m2 = SameValue(x3, x4) ? 1e100 : (y4 - y3) / (x4 - x3);
    const double b2 = y3 - x3 * m2;
    if (SameValue(m1, m2)) return SameValue(b1, b2);
    x = (b2 - b1) / (m1 - m2);
    // The shallower line gives y, since x * 1e100 swamps the intercept. For the vertical x = 5 and
    // the line y = 2, x comes out as 5 and the second line gives y = 2.
    y = std::fabs(m1) < std::fabs(m2) ? x * m1 + b1 : x * m2 + b2;
    return true;
}

void GeomMirror(double x1, double y1, double x2, double y2, double x, double y, double& rx,
                double& ry) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double t = dx * dx + dy * dy;
    if (t == 0) {
        rx = x;
        ry = y;
        return;
    }
    // u and v are the cosine and sine of twice the line's angle. For the line (0, 0)-(1, 1) they
    // are 0 and 1, so (3, 1) goes to (1, 3).
    const double u = (dx * dx - dy * dy) / t;
    const double v = 2 * dx * dy / t;
    rx = x1 + (x - x1) * u + (y - y1) * v;
    ry = y1 + (x - x1) * v - (y - y1) * u;
}

void Circle3Points(double x1, double y1, double x2, double y2, double x3, double y3, double& cx,
                   double& cy, double& r) {
    const double x12 = x1 - x2, x13 = x1 - x3, y12 = y1 - y2, y13 = y1 - y3;
    const double y31 = y3 - y1, y21 = y2 - y1, x31 = x3 - x1, x21 = x2 - x1;
    const double sx13 = x1 * x1 - x3 * x3, sy13 = y1 * y1 - y3 * y3;
    const double sx21 = x2 * x2 - x1 * x1, sy21 = y2 * y2 - y1 * y1;
    // f and g are coefficients of x^2 + y^2 + 2gx + 2fy + c = 0; subtracting the equations of two
    // points removes c.
    const double f =
        (sx13 * x12 + sy13 * x12 + sx21 * x13 + sy21 * x13) / (2 * (y31 * x12 - y21 * x13));
    const double g =
        (sx13 * y12 + sy13 * y12 + sx21 * y13 + sy21 * y13) / (2 * (x31 * y12 - x21 * y13));
    // Putting point 1 into the circle equation yields c, which the radius needs.
    const double c = -x1 * x1 - y1 * y1 - 2 * g * x1 - 2 * f * y1;
    cx = -g;
    cy = -f;
    r = std::sqrt(cx * cx + cy * cy - c);
}

void CalcWidthHeighKeepAspect(double w, double h, double ratio, double& w2, double& h2) {
    if (IsZero(ratio)) {
        w2 = w;
        h2 = h;
    } else if (w / h > ratio) {
        // The side that is kept is chosen so that the other one grows: 300 x 100 at ratio 2
        // becomes 300 x 150, and 100 x 100 becomes 200 x 100.
        w2 = w;
        h2 = std::nearbyint(w / ratio); // halves to the even neighbour
    } else {
        w2 = std::nearbyint(h * ratio);
        h2 = h;
    }
}

int LineCircleIntersection(double cx, double cy, double r, double x1, double y1, double x2,
                           double y2, double& ix1, double& iy1, double& ix2, double& iy2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double A = dx * dx + dy * dy;
    // A is the squared length and the divisor below, so points closer than about 0.0003 count as
    // no line.
    if (A <= 1e-7) return 0;
    const double B = 2 * (dx * (x1 - cx) + dy * (y1 - cy));
    const double C = (x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy) - r * r;
    const double D = B * B - 4 * A * C;
    if (D < 0) return 0;
    // A tangent fills only the first point; ix2 and iy2 keep what the caller had in them.
    if (D == 0) {
        const double t = -B / (2 * A);
        ix1 = x1 + t * dx;
        iy1 = y1 + t * dy;
        return 1;
    }
    // t is not limited to 0..1. As A is positive, the first point is the one farther along the
    // direction from 1 to 2.
    const double t1 = (-B + std::sqrt(D)) / (2 * A);
    const double t2 = (-B - std::sqrt(D)) / (2 * A);
    ix1 = x1 + t1 * dx;
    iy1 = y1 + t1 * dy;
    ix2 = x1 + t2 * dx;
    iy2 = y1 + t2 * dy;
    return 2;
}

void RotatePoint(double& x, double& y, double cx, double cy, double sn, double cs) {
    // Both offsets are taken first, because x is overwritten before y is computed.
    const double dx = x - cx, dy = y - cy;
    x = cx + dx * cs - dy * sn;
    y = cy + dx * sn + dy * cs;
}

bool VectorNormal(double x1, double y1, double x2, double y2, double& nx, double& ny) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (IsZero(len)) return false;
    // Scales the normal to length 25: the segment (0, 0)-(10, 0) has k = 2.5 and gives (10, -25).
    const double k = 25 / len;
    nx = x2 + k * dy;
    ny = y2 - k * dx;
    return true;
}

double QvArcTan2(double dx, double dy) {
    double a = RadtoDeg(std::atan2(dy, dx));
    if (a < 0) a += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which must wrap to 0 to stay in the
    // range.
    return a >= 360 ? 0 : a;
}

double QvArcTan2(double x1, double y1, double x2, double y2) {
    return QvArcTan2(x2 - x1, y2 - y1);
}

int32_t QvArcTan2I(int32_t x, int32_t y) {
    if (y == 0) return x == 0 ? 0 : (x < 0 ? 180 : 360);
    if (x == 0) return y < 0 ? 90 : 270;
    // 64-bit so that negating INT32_MIN and multiplying by 90 cannot overflow.
    int64_t ax = x, ay = y;
    int quadrant;
    if (ax > 0 && ay < 0) {
        quadrant = 1;
        ay = -ay;
    } else if (ax < 0 && ay < 0) {
        quadrant = 2;
        ax = -ax;
        ay = -ay;
    } else if (ax < 0) {
        quadrant = 3;
        ax = -ax;
    } else {
        quadrant = 4;
    }
    // The smaller side is divided by the larger, so the index stays within 0..90; steeper vectors
    // use the complement. Equal sides reach index 90, and (-5, -5) gives 180 - 45 = 135.
    const int32_t a = ay < ax ? CArcTanLUT[ay * 90 / ax] : 90 - CArcTanLUT[ax * 90 / ay];
    switch (quadrant) {
    case 1:
        return a;
    case 2:
        return 180 - a;
    case 3:
        return 180 + a;
    default:
        return 360 - a;
    }
}

bool QvGDIArcToCentre(double AX0, double AY0, double AX1, double AY1, double ARx, double ARy,
                      double ARotation, bool ALargeArc, bool ASweep, TQvGDIArcCentre& AArc) {
    double rx = std::abs(ARx), ry = std::abs(ARy);
    if (rx == 0 || ry == 0) return false;
    const double phi = ARotation * std::numbers::pi / 180, c = std::cos(phi), s = std::sin(phi);
    const double dx = (AX0 - AX1) / 2, dy = (AY0 - AY1) / 2;
    // Half the chord, turned into the ellipse's own axes, so that the centre can be found without
    // the rotation.
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Above 1 the ellipse cannot reach both ends. For a chord of 10 and radii of 3, lambda is 25/9
    // and both radii grow to 5.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can push num just below zero once the radii have been enlarged, hence the clamp.
    // The sign picks one of the two possible centres.
    const double f = std::sqrt(std::max(0.0, num / den)) * (ALargeArc == ASweep ? -1 : 1);
    const double cx1 = f * rx * y1 / ry, cy1 = -f * ry * x1 / rx;
    const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
    const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
    // The cross and dot products of the start and end vectors give the short signed turn; the next
    // two lines add or take a full turn to match ASweep.
    double sweep = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!ASweep && sweep > 0) sweep -= 2 * std::numbers::pi;
    if (ASweep && sweep < 0) sweep += 2 * std::numbers::pi;
    if (!std::isfinite(sweep)) sweep = 0; // end points or radii beyond the doubles' range
    AArc = {rx,
            ry,
            c,
            s,
            c * cx1 - s * cy1 + (AX0 + AX1) / 2,
            s * cx1 + c * cy1 + (AY0 + AY1) / 2,
            std::atan2(uy, ux),
            sweep};
    return true;
}

void QvGDIUnitArcCubics(double AStart, double ASweep,
                        const std::function<void(const double (&AP)[6])>& ACubic) {
    if (!std::isfinite(ASweep)) ASweep = 0;
    // The small subtraction keeps a rounded multiple of a quarter turn from gaining an extra
    // piece; a zero sweep still yields one.
    const int n =
        std::max(1, static_cast<int>(std::ceil(std::abs(ASweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = ASweep / n, k = 4.0 / 3.0 * std::tan(step / 4);
    double a = AStart;
    for (int i = 0; i < n; ++i) {
        const double b = a + step;
        // Each control point lies k along the tangent from its end of the piece. The start point
        // is not passed, so the caller must already be at (cos AStart, sin AStart).
        const double p[6] = {std::cos(a) - k * std::sin(a),
                             std::sin(a) + k * std::cos(a),
                             std::cos(b) + k * std::sin(b),
                             std::sin(b) - k * std::cos(b),
                             std::cos(b),
                             std::sin(b)};
        ACubic(p);
        a = b;
    }
}
