// Hit tests of the canvas back-end: probes in device units against shapes in user units.
#include "CanvasFixture.h"

#include <cmath>
#include <numbers>

// Asks the canvas whether a device point touches a shape given in user units. The answer depends
// on canvas state set beforehand: the drawing matrix, the stroke, the fill rule and, for a path,
// the form built by GDI->Path. Nothing is painted; the results and the kept bounds are compared
// directly.
TEST_F(CanvasTest, LineHitTests) {
    GDI->SetStroke(0, 1, 1);
    struct Case {
        double X1, Y1, X2, Y2, Px, Py;
        bool Hit;
    };
    // The last two cases run right to left with a probe near each end, so the order of the end
    // points must not matter.
    for (Case c : {Case{0, 100, 100, 0, 50, 50, true}, Case{0, 100, 100, 0, 10, 10, false},
                   Case{0, 0, 100, 100, 0, 0, true}, Case{100, 0, 0, 0, 98, 0, true},
                   Case{100, 0, 0, 0, 2, 0, true}})
        EXPECT_EQ(GDI->HitTestLine(c.Px, c.Py, c.X1, c.Y1, c.X2, c.Y2), c.Hit)
            << c.X1 << "," << c.Y1 << " " << c.Px << "," << c.Py;
}

TEST_F(CanvasTest, ShapeHitTestsUseTheDrawingMatrix) {
    GDI->DrawingMatrix()->Scale(2, 2);
    // Scaled by 2, the box is 0 to 200 and its ellipse has radius 100 about (100, 100): (150, 100)
    // is 50 away, (10, 10) about 127.
    EXPECT_TRUE(GDI->HitTestEllipse(150, 100, 0, 0, 100, 100)) << "radii scale with the box";
    EXPECT_FALSE(GDI->HitTestEllipse(10, 10, 0, 0, 100, 100));
    EXPECT_TRUE(GDI->HitTestRect(199, 199, 0, 0, 100, 100));
    EXPECT_FALSE(GDI->HitTestRect(200, 100, 0, 0, 100, 100)) << "right edge excluded";
    EXPECT_TRUE(GDI->HitTestCircle(100, 100, 50, 50, 10));
    // The probe is left of the centre, outside the 0 to 90 degree sweep, but within the scaled
    // radii of 20 and 10.
    EXPECT_TRUE(GDI->HitTestArc(90, 100, 50, 50, 10, 5, 0, 90)) << "the whole disc counts";
    double x1, y1, x2, y2;
    GDI->HitTestBounds(x1, y1, x2, y2);
    EXPECT_FALSE(GDI->HitTestCircle(0, 0, 50, 50, 10));
    double a1, b1, a2, b2;
    GDI->HitTestBounds(a1, b1, a2, b2);
    EXPECT_EQ(a1, x1) << "a miss keeps the bounds of the last hit";
    EXPECT_EQ(GDI->HitTest(1, 1), nullptr);
}

TEST_F(CanvasTest, PolygonAndPathHitTestsHonourTheFillRule) {
    TQvGDIPointList square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    GDI->SetAlternateFill(true);
    EXPECT_TRUE(GDI->HitTestPolygon(5, 5, square));
    EXPECT_FALSE(GDI->HitTestPolygon(15, 5, square));
    EXPECT_FALSE(GDI->HitTestPolygon(5, 5, {}));
    TQvGDIPointList star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees join every second corner into a star whose middle is wound twice:
        // even, so outside under the alternate rule, and non-zero, so inside under the other.
        double a = (-90 + i * 144) * std::numbers::pi / 180;
        star.push_back({100 + 90 * std::cos(a), 100 + 90 * std::sin(a)});
    }
    EXPECT_FALSE(GDI->HitTestPolygon(100, 105, star));
    GDI->SetAlternateFill(false);
    EXPECT_TRUE(GDI->HitTestPolygon(100, 105, star));

    TQvGDIPath path;
    path.SetAsString("M 10 10 L 110 10 L 110 110 L 10 110 Z");
    EXPECT_FALSE(GDI->HitTestPath(50, 50, &path)) << "a path without a canvas form misses";
    GDI->Path(&path);
    EXPECT_TRUE(GDI->HitTestPath(50, 50, &path));
    EXPECT_FALSE(GDI->HitTestPath(150, 50, &path));
    TQvGDIPath open;
    open.SetAsString("M 10 10 L 110 10");
    GDI->Path(&open);
    // An open line has no inside; 2 below it hits and 30 below misses.
    EXPECT_TRUE(GDI->HitTestPath(60, 12, &open));
    EXPECT_FALSE(GDI->HitTestPath(60, 40, &open));
}

TEST_F(CanvasTest, PolylineHitTestNeedsAStroke) {
    GDI->SetStroke(0, 1, 1);
    TQvGDIPointList pts{{0, 0}, {100, 0}, {100, 100}};
    EXPECT_TRUE(GDI->HitTestPolyline(100, 50, pts));
    // (50, 50) lies on the line that would close the shape, so a miss shows that a polyline stays
    // open.
    EXPECT_FALSE(GDI->HitTestPolyline(50, 50, pts));
    GDI->ClearStroke();
    EXPECT_FALSE(GDI->HitTestPolyline(100, 50, pts));
}
