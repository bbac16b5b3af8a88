// Shapes, strokes and paths of the canvas back-end, judged by pixel probes.
#include "CanvasFixture.h"
#include "graphics/render/qt/QvGDIFmxPathData.h"

#include <cmath>
#include <numbers>

// Draws shapes, strokes and paths through GDI and probes single pixels, pairing points that must
// be painted with near ones that must stay white. A canvas test sets its fill or stroke, makes the
// draw call and then probes. Tests that need a second clean picture call Reset and set up the fill
// or stroke again before drawing. The path data test paints nothing and asks the path's resource
// directly.
TEST_F(CanvasTest, RectangleLandsOnWholePixels) {
    RedFill();
    GDI->FillRectangle(10, 10, 50, 50);
    EXPECT_EQ(At(10, 10), QColor(Qt::red));
    EXPECT_EQ(At(49, 49), QColor(Qt::red));
    // The far edges are exclusive: 10 to 50 fills pixels 10 to 49, and an offset or blurred edge
    // would tint one of these neighbours.
    EXPECT_TRUE(IsWhite(9, 9));
    EXPECT_TRUE(IsWhite(50, 50));
}

TEST_F(CanvasTest, OneUnitStrokeIsNotShiftedByHalfAPixel) {
    BlackStroke(2);
    GDI->Line(0, 100, 200, 100);
    // Two units centred on y = 100 cover 99 to 101, exactly rows 99 and 100. Half a pixel of shift
    // would bleed into row 98 or 101.
    EXPECT_TRUE(IsDark(50, 99));
    EXPECT_TRUE(IsDark(50, 100));
    EXPECT_TRUE(IsWhite(50, 98));
    EXPECT_TRUE(IsWhite(50, 101));
}

TEST_F(CanvasTest, ZeroWidthStrokeDrawsNothing) {
    // A Qt pen of width 0 still draws a one-pixel cosmetic line, so width 0 has to mean no stroke
    // at all.
    BlackStroke(0);
    GDI->Line(0, 100, 200, 100);
    GDI->DrawRectangle(10, 10, 50, 50);
    EXPECT_TRUE(IsWhite(50, 100));
    EXPECT_TRUE(IsWhite(10, 30));
}

TEST_F(CanvasTest, CapsAreSquareRoundOrFlat) {
    struct Case {
        TQvGDILineCapType Cap;
        bool PastEnd;
    };
    for (Case c : {Case{qglctFlat, false}, Case{qglctSquare, true}, Case{qglctRound, true}}) {
        Reset(200, 200);
        BlackStroke(20);
        GDI->Stroke()->SetStartCap(c.Cap);
        GDI->Stroke()->SetEndCap(c.Cap);
        GDI->Line(50, 100, 150, 100);
        // A cap on a 20-wide stroke reaches 10 units past the end, to 160 and 40, so 155 and 45
        // lie inside it.
        EXPECT_EQ(IsDark(155, 100), c.PastEnd) << int(c.Cap);
        EXPECT_EQ(IsDark(45, 100), c.PastEnd) << int(c.Cap);
        // This point is 8 right and 8 down from the end, over 11 units away: outside a round cap
        // of radius 10, inside a square one.
        EXPECT_EQ(IsDark(158, 108), c.Cap == qglctSquare) << "square corner " << int(c.Cap);
    }
}

TEST_F(CanvasTest, DashesHaveTheirLengthsAndOffsetInDrawingUnits) {
    BlackStroke(2);
    // Qt counts dash lengths in pen widths. Passed on unchanged with this width of 2, a 10 would
    // give 20 units and darken x = 15.
    GDI->Stroke()->AddDashes({10, 10});
    GDI->Line(0, 50, 200, 50);
    // Offset 5 starts inside the first dash: ink to 5, gap to 15, ink to 25, hence the probes at
    // 2, 7 and 17.
    GDI->Stroke()->SetDashOffset(5);
    GDI->Line(0, 150, 200, 150);
    EXPECT_TRUE(IsDark(5, 50));
    EXPECT_TRUE(IsWhite(15, 50));
    EXPECT_TRUE(IsDark(25, 50));
    EXPECT_TRUE(IsDark(2, 150));
    EXPECT_TRUE(IsWhite(7, 150));
    EXPECT_TRUE(IsDark(17, 150));
}

TEST_F(CanvasTest, PolylineIsOnePathWithJoinsAndContinuousDashes) {
    BlackStroke(10);
    GDI->Stroke()->SetJoin(qgljtMiter);
    GDI->DrawPolyline({{20, 20}, {100, 20}, {100, 100}});
    // A bevel would run from (100, 15) to (105, 20) and leave this pixel white.
    EXPECT_TRUE(IsDark(103, 17)) << "the miter fills the outer corner";
    // Dash 50, gap 20: the second dash runs from 70 to 120, 40 units past the corner at 80.
    Reset(200, 200);
    BlackStroke(2);
    GDI->Stroke()->AddDashes({50, 20});
    GDI->DrawPolyline({{20, 20}, {100, 20}, {100, 140}});
    // Measured along the path, this point is at 80 + 30 = 110, inside the dash from 70 to 120. The
    // next probe is at 125, in the gap.
    EXPECT_TRUE(IsDark(100, 50)) << "the dash goes on round the corner";
    EXPECT_TRUE(IsWhite(100, 65)) << "separate lines would restart the pattern here";
}

TEST_F(CanvasTest, EvenOddStarHasAHole) {
    TQvGDIPointList star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees join every second corner, so the outline crosses itself and winds
        // twice round the centre: even-odd leaves a hole there, non-zero fills it.
        double a = (-90 + i * 144) * std::numbers::pi / 180;
        star.push_back({100 + 90 * std::cos(a), 100 + 90 * std::sin(a)});
    }
    RedFill();
    GDI->SetAlternateFill(true);
    GDI->DrawPolygon(star);
    EXPECT_TRUE(IsWhite(100, 105));
    EXPECT_EQ(At(100, 30), QColor(Qt::red));
    Reset(200, 200);
    RedFill();
    GDI->DrawPolygon(star);
    EXPECT_EQ(At(100, 105), QColor(Qt::red)) << "non-zero fills the centre";
}

TEST_F(CanvasTest, ArcsTurnClockwiseAndRingSectorIsBetweenTheRadii) {
    RedFill();
    GDI->FillArc(100, 100, 40, 80, 0, 90);
    auto at = [&](double r, double deg) {
        double a = deg * std::numbers::pi / 180;
        // With y pointing down, positive degrees turn clockwise: radius 60 at 45 degrees gives
        // (142, 142), at -45 degrees (142, 57).
        return QPoint(int(100 + r * std::cos(a)), int(100 + r * std::sin(a)));
    };
    QPoint in = at(60, 45), inner = at(30, 45), outside = at(60, 135), up = at(60, -45);
    EXPECT_EQ(At(in.x(), in.y()), QColor(Qt::red));
    EXPECT_TRUE(IsWhite(inner.x(), inner.y()));
    EXPECT_TRUE(IsWhite(outside.x(), outside.y()));
    EXPECT_TRUE(IsWhite(up.x(), up.y()));
}

TEST_F(CanvasTest, PieSliceFillsTheLowerRightQuarter) {
    RedFill();
    GDI->FillArc(50, 50, 40, 0, 90);
    EXPECT_EQ(At(70, 70), QColor(Qt::red));
    EXPECT_TRUE(IsWhite(30, 70));
    EXPECT_TRUE(IsWhite(70, 30));
}

TEST_F(CanvasTest, PathWithSvgArcAndCacheFollowsTheCurve) {
    TQvGDIPath path;
    // The ends are 180 apart, a full diameter, so both half circles fit and only the sweep flag
    // picks the upper one.
    path.SetAsString("M 10 100 A 90 90 0 0 1 190 100");
    BlackStroke(4);
    GDI->Path(&path);
    EXPECT_NE(path.Resource(), nullptr) << "the canvas form stays with the path";
    EXPECT_TRUE(IsDark(100, 10)) << "sweep flag 1 runs over the top";
    EXPECT_TRUE(IsWhite(100, 190));
    EXPECT_TRUE(IsWhite(100, 100));
}

TEST_F(CanvasTest, ClearStrokeAndFillDrawNothing) {
    GDI->ClearBrush();
    GDI->ClearStroke();
    GDI->FillEllipse(0, 0, 200, 200);
    GDI->DrawEllipse(0, 0, 200, 200);
    EXPECT_TRUE(IsWhite(100, 100));
    EXPECT_TRUE(IsWhite(0, 100));
}

TEST_F(CanvasTest, OpacityOfFillAndStrokeAppliesSeparately) {
    GDI->SetBrush(0x0000FF, 1);
    GDI->SetStroke(0xFF0000, 0.5, 10);
    GDI->FillRectangle(50, 50, 150, 150);
    // The stroke spans 45 to 55, and pixel 50 is on its inner half, over the blue fill: half red
    // on blue gives about 128 and 127.
    QColor edge = At(50, 100), inside = At(100, 100);
    EXPECT_EQ(inside, QColor(Qt::blue));
    EXPECT_NEAR(edge.red(), 128, 2);
    EXPECT_NEAR(edge.blue(), 127, 2);
}

TEST(CanvasPathData, PointAtLengthWalksThePath) {
    TQvGDIPath path;
    path.SetAsString("M 0 0 L 10 0");
    TQvGDIPathResourceFmx res(&path);
    double x = -1, y = -1, nx = 0, ny = 0;
    ASSERT_TRUE(res.PointAtLength(4, x, y, nx, ny));
    EXPECT_NEAR(x, 4, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    // On a line running right nx is 1, so it belongs to the direction along the path, not across
    // it.
    EXPECT_NEAR(nx, 1, 1e-6);
    EXPECT_FALSE(res.PointAtLength(12, x, y, nx, ny));
    EXPECT_NEAR(res.Length(), 10, 1e-9);
}

TEST_F(CanvasTest, ZeroLengthDashesAndPathsKeepTheirCaps) {
    BlackStroke(20);
    GDI->Stroke()->SetStartCap(qglctSquare);
    GDI->Stroke()->SetEndCap(qglctSquare);
    // Each zero-length dash is visible only through its caps, as a 20-unit square every 40 units:
    // 30 to 50, then 70 to 90, with 60 in the gap.
    GDI->Stroke()->AddDashes({0, 40});
    GDI->DrawRectangle(40, 40, 160, 160);
    EXPECT_TRUE(IsDark(40, 40)) << "a square cap at the start";
    EXPECT_TRUE(IsDark(80, 40));
    EXPECT_TRUE(IsWhite(60, 40));
    Reset(200, 200);
    BlackStroke(20);
    GDI->Stroke()->SetStartCap(qglctRound);
    TQvGDIPath dot;
    // A line to its own start has no direction, yet must leave a disc of radius 10.
    dot.SetAsString("M 100 70 L 100 70");
    GDI->Path(&dot);
    EXPECT_TRUE(IsDark(100, 70));
    EXPECT_TRUE(IsDark(100, 78));
    EXPECT_TRUE(IsWhite(108, 78)) << "round, not square";
}
