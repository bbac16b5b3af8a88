// Point and rectangle records and the plane-geometry routines.
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDITypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Checks rectangle arithmetic, line and circle routines, matrix products and arc conversion
// against small hand-worked figures. The routines are plain functions that write through reference
// parameters and mostly report success as a bool or a count, so result variables are reused from
// one call to the next. Coordinates have y growing downwards, which decides the sense of the
// angles. Exact comparison is used where the arithmetic comes out even, and a tolerance where
// roots or trigonometry are involved.
TEST(Geometry, RectMethods) {
    TQvGDIRectF r(1, 2, 30, 20);
    r.KeepAspect(30, 20);
    EXPECT_EQ(r, TQvGDIRectF(1, 2, 20, 20));
    // Assign takes two corners while the constructor takes a corner and a size: 11 - 1 gives width
    // 10, 7 - 2 gives height 5.
    r.Assign(1, 2, 11, 7);
    EXPECT_EQ(r, TQvGDIRectF(1, 2, 10, 5));
    EXPECT_TRUE(r.Hit(11, 7)); // corner included
    EXPECT_FALSE(r.Hit(11.01, 7));
    EXPECT_DOUBLE_EQ(r.X2(), 11);
    EXPECT_DOUBLE_EQ(r.Y2(), 7);
    EXPECT_DOUBLE_EQ(r.MidX(), 6);
    // Each side moves out by the amount, so the size grows by twice as much: x 1 - 1 = 0, width 10
    // + 2 = 12, height 5 + 4 = 9.
    r.Infalte(1, 2);
    EXPECT_EQ(r, TQvGDIRectF(0, 0, 12, 9));
    r.Offset(3, 4);
    EXPECT_EQ(r, TQvGDIRectF(3, 4, 12, 9));
    r.Zero();
    EXPECT_EQ(r, TQvGDIRectF());
}

TEST(Geometry, BothPointRecordsCoexist) {
    QvGDIGeometry::TQvGDIPoint pi(3, -4);
    QvGDITypes::TQvGDIPoint pd(3.5, -4.25);
    EXPECT_EQ(pi.X, 3);
    EXPECT_DOUBLE_EQ(pd.Y, -4.25);
}

TEST(Geometry, PointsToListIgnoresOddValue) {
    auto list = PointsToList({1, 2, 3, 4, 5});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], TQvGDIPointF(3, 4));
}

// Whole degrees, counter-clockwise as seen on screen, so a negative y is 90. The positive x axis
// yields 360, which keeps it apart from the zero vector's 0. INT32_MIN is in the table because its
// absolute value does not fit in an int.
TEST(Geometry, QvArcTan2I) {
    struct {
        int x, y, angle;
    } cases[] = {{10, 0, 360},    {0, 0, 0},     {-10, 0, 180}, {0, -5, 90},
                 {0, 5, 270},     {10, -10, 45}, {10, 10, 315}, {-10, 10, 225},
                 {-10, -10, 135}, {90, -1, 1},   {1, -90, 89},  {INT32_MIN, INT32_MIN, 135}};
    for (auto c : cases)
        EXPECT_EQ(QvArcTan2I(c.x, c.y), c.angle) << c.x << "," << c.y;
}

// Turns the opposite way to the integer routine: here a positive y is 90.
TEST(Geometry, QvArcTan2) {
    EXPECT_DOUBLE_EQ(QvArcTan2(1, 0), 0);
    EXPECT_DOUBLE_EQ(QvArcTan2(0, -1), 270);
    EXPECT_DOUBLE_EQ(QvArcTan2(0, 1), 90);
    // The four-argument form takes the origin first: from (5, 5) to (4, 5) points left, hence 180.
    EXPECT_DOUBLE_EQ(QvArcTan2(5, 5, 4, 5), 180);
    EXPECT_NEAR(RadtoDeg(DegtoRad(33)), 33, 1e-12);
}

TEST(Geometry, IntersectingLines) {
    // The value -7 is a marker: coincident lines return true without a single crossing point, so
    // the outputs must stay as they were. A true result alone does not mean x and y were set.
    double x = -7, y = -7;
    EXPECT_FALSE(IntersectingLines(0, 0, 10, 0, 0, 5, 10, 5, x, y)); // parallel
    EXPECT_TRUE(IntersectingLines(0, 0, 10, 10, 1, 1, 5, 5, x, y));  // same line
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    ASSERT_TRUE(IntersectingLines(0, 0, 10, 10, 0, 10, 10, 0, x, y));
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 5, 1e-9);
    ASSERT_TRUE(IntersectingLines(3, -5, 3, 5, 0, 1, 10, 1, x, y)); // vertical line
    EXPECT_NEAR(x, 3, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
}

TEST(Geometry, LineCircleIntersection) {
    double a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(LineCircleIntersection(0, 0, 5, -10, 5, 10, 5, a, b, c, d), 1); // tangent
    EXPECT_DOUBLE_EQ(a, 0);
    EXPECT_DOUBLE_EQ(b, 5);
    EXPECT_EQ(LineCircleIntersection(0, 0, 5, 1, 1, 1, 1, a, b, c, d), 0); // zero length
    EXPECT_EQ(LineCircleIntersection(0, 0, 5, -10, 6, 10, 6, a, b, c, d), 0);
    // The parameter runs from 0 at x = -10 to 1 at x = 10, so x = 5 lies at 0.75 and x = -5 at
    // 0.25.
    ASSERT_EQ(LineCircleIntersection(0, 0, 5, -10, 0, 10, 0, a, b, c, d), 2);
    EXPECT_DOUBLE_EQ(a, 5); // larger parameter first
    EXPECT_DOUBLE_EQ(c, -5);
}

TEST(Geometry, MirrorRotateNormalCircle) {
    double rx, ry;
    GeomMirror(0, 0, 0, 10, 3, 4, rx, ry); // across the y axis
    EXPECT_NEAR(rx, -3, 1e-12);
    EXPECT_NEAR(ry, 4, 1e-12);
    GeomMirror(0, 0, 10, 10, 3, 1, rx, ry);
    EXPECT_NEAR(rx, 1, 1e-12);
    EXPECT_NEAR(ry, 3, 1e-12);
    GeomMirror(1, 1, 1, 1, 3, 1, rx, ry); // degenerate line: no crash, point kept
    EXPECT_EQ(rx, 3);

    double x = 10, y = 0;
    // The last two arguments are the sine and the cosine, in that order, not an angle.
    RotatePoint(x, y, 0, 0, 1, 0); // 90 degrees: clockwise on screen
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 10, 1e-12);

    double nx = 0, ny = 0;
    EXPECT_FALSE(VectorNormal(1, 1, 1, 1, nx, ny));
    ASSERT_TRUE(VectorNormal(0, 0, 10, 0, nx, ny));
    // The result is not of unit length: (10, -25) lies 25 straight off the second point, (10, 0).
    EXPECT_DOUBLE_EQ(nx, 10);
    EXPECT_DOUBLE_EQ(ny, -25);

    double cx, cy, r;
    Circle3Points(0, 5, 5, 0, -5, 0, cx, cy, r);
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(r, 5, 1e-12);
    double mx, my;
    Midpoint(0, 0, 4, -6, mx, my);
    EXPECT_EQ(mx, 2);
    EXPECT_EQ(my, -3);
}

// The ratio is width over height, and the side that is too short grows: 50 * 4 = 200 wide, or 100
// / 1 = 100 high. Ratio 0 leaves the size alone.
TEST(Geometry, CalcWidthHeighKeepAspect) {
    double w, h;
    CalcWidthHeighKeepAspect(100, 50, 0, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    CalcWidthHeighKeepAspect(100, 50, 4, w, h); // too tall for the ratio
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 50);
    CalcWidthHeighKeepAspect(100, 50, 1, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    CalcWidthHeighKeepAspect(5, 50, 0.5, w, h); // 25 exactly
    EXPECT_EQ(w, 25);
    CalcWidthHeighKeepAspect(25, 1, 10, w, h); // 2.5 rounds to the even 2
    EXPECT_EQ(h, 2);
    CalcWidthHeighKeepAspect(25, 0, 10, w, h); // zero height: no crash
}

TEST(Geometry, MatrixRowVectorsApplyLeftFirst) {
    // Translate then rotate by 90 degrees: (1, 0) -> (2, 0) -> (0, 2).
    TQvGDIMatrix m = TQvGDIMatrix::Translation(1, 0) * TQvGDIMatrix::Rotation(1.5707963f);
    const float x = 1, y = 0;
    // With the factors applied the other way round, (1, 0) would turn to (0, 1) and then shift to
    // (1, 1).
    EXPECT_NEAR(m.m11 * x + m.m21 * y + m.m31, 0, 1e-6);
    EXPECT_NEAR(m.m12 * x + m.m22 * y + m.m32, 2, 1e-6);
}

// SVG arcs in centre form: the quarter circle, radii grown to reach, a zero radius is a line;
// the cubic pieces end on the unit circle where the sweep says.
TEST(Geometry, ArcToCentre) {
    TQvGDIArcCentre arc;
    ASSERT_TRUE(QvGDIArcToCentre(1, 0, 0, 1, 1, 1, 0, false, true, arc));
    EXPECT_NEAR(arc.Cx, 0, 1e-12);
    EXPECT_NEAR(arc.Cy, 0, 1e-12);
    EXPECT_NEAR(arc.Start, 0, 1e-12);
    EXPECT_NEAR(arc.Sweep, std::numbers::pi / 2, 1e-12);
    // The chord is 10 long, so the radii grow to 5 and the centre falls on its midpoint, leaving
    // exactly half a turn.
    ASSERT_TRUE(QvGDIArcToCentre(0, 0, 10, 0, 1, 1, 0, false, false, arc)); // radius 1 too small
    EXPECT_NEAR(arc.Rx, 5, 1e-9);
    EXPECT_NEAR(arc.Cx, 5, 1e-9);
    EXPECT_NEAR(std::abs(arc.Sweep), std::numbers::pi, 1e-9);
    EXPECT_FALSE(QvGDIArcToCentre(0, 0, 10, 0, 0, 5, 0, false, false, arc));

    int pieces = 0;
    double end[2] = {0, 0};
    // The callback runs once per cubic, and its last two numbers are the end point. Three quarter
    // turns make three pieces, the last one ending at 270 degrees, which is (0, -1).
    QvGDIUnitArcCubics(0, 3 * std::numbers::pi / 2, [&](const double (&p)[6]) {
        ++pieces;
        end[0] = p[4];
        end[1] = p[5];
    });
    EXPECT_EQ(pieces, 3);
    EXPECT_NEAR(end[0], 0, 1e-12);
    EXPECT_NEAR(end[1], -1, 1e-12);
}
