// The composite surface's primitives and the painter's grid, origin and offset entry points,
// through the recording surface.
#include "PaintFixture.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace zvtest;
using ::testing::ElementsAre;

namespace {
// The tip of a drawn arrow head (its first point) and the direction of its body (degrees).
std::pair<TQvGDIPointF, double> Arrow(const TCall& APolygon) {
    // Adds the vectors from the tip to the other two points, which gives the axis of the head. For
    // a tip at (10, 10) with both points to its right, dy cancels to 0 and the angle is 0.
    const double dx = APolygon.P[2] + APolygon.P[4] - 2 * APolygon.P[0];
    const double dy = APolygon.P[3] + APolygon.P[5] - 2 * APolygon.P[1];
    const double a = std::round(std::atan2(dy, dx) * 180 / M_PI);
    // Negative angles are turned into the range 0 to 360, so -180 and 180, which atan2 can both
    // return for the same direction, compare as equal.
    return {{APolygon.P[0], APolygon.P[1]}, a < 0 ? a + 360 : a};
}
} // namespace

TEST(GDIPlus, ArrowLineHasOutwardHeadsAlsoForEqualPoints) {
    auto s = MakeSurface();
    s->DrawArrowLine(10, 10, 110, 10);
    // Equal points give no direction to follow. The two bodies must still lie on opposite sides,
    // here 180 first and then 0.
    s->DrawArrowLine(5, 5, 5, 5);
    auto heads = s->Named("DrawPolygon");
    ASSERT_EQ(heads.size(), 4u);
    EXPECT_EQ(Arrow(heads[0]).second, 0);   // at (10, 10) the body points to the line
    EXPECT_EQ(Arrow(heads[1]).second, 180); // at (110, 10) back along it
    EXPECT_EQ(Arrow(heads[2]).second, 180);
    EXPECT_EQ(Arrow(heads[3]).second, 0);
    EXPECT_TRUE(s->Drawing.Stack.empty());
}

TEST(GDIPlus, DimensionLinesMoveByTheirAlignmentAndResetTheFont) {
    // Pairs of alignment and expected line y. An alignment of 5 acts like 0 and leaves the line at
    // 50, while -1 and 1 move it by 15 down or up.
    for (auto [align, y] : {std::pair{0, 50.0}, {5, 50.0}, {-1, 65.0}, {1, 35.0}}) {
        auto s = MakeSurface();
        // A size other than the default is set first, so that the check for 12 below proves a
        // reset.
        s->Font()->SetSize(30);
        s->DrawHorizTextArrowLine(10, 110, 50, "12", align);
        EXPECT_EQ(s->Named("Line").at(0).P[1], y) << align;
        EXPECT_EQ(s->Font()->Size(), 12);
        EXPECT_EQ(s->Font()->Name(), "Arial");
        EXPECT_EQ(s->TextHAlign(), qgaLeading);
        EXPECT_EQ(s->TextVAlign(), qgvaBaseline);
    }
}

TEST(GDIPlus, TabbedTextRaisesTheDegreePartAfterATrailingTab) {
    auto s = MakeSurface();
    // The literals are split after \xB0 because a hex escape takes in all hex digits that follow,
    // and C and F are such digits. The third tab has no text and yields no TextOut.
    s->DrawTabbedText(100, 0, 50, {{qgtaTrailing, 0.5}, {qgtaLeading, 0.8}, {qgtaLeading, 0.9}},
                      {"20\xC2\xB0"
                       "C",
                       "\xC2\xB0"
                       "F"});
    auto t = s->Named("TextOut");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Text, "20");
    EXPECT_EQ(t[0].P[2], qgaTrailing);
    EXPECT_EQ(t[1].Text, "\xC2\xB0"
                         "C");
    EXPECT_EQ(t[1].FontSize, 6);
    // The degree part is written at half the font size, 6, and raised by 0.72 x 6 = 4.32 to y =
    // 45.68, since y grows downwards.
    EXPECT_DOUBLE_EQ(t[1].P[1], 50 - 0.72 * 6);
    EXPECT_EQ(t[2].Text, "\xC2\xB0"
                         "F"); // a leading tab writes it whole
    EXPECT_EQ(s->Font()->Size(), 12);
}

TEST(GDIPlus, ClipTextStaysInItsBox) {
    auto s = MakeSurface();
    s->DrawClipText(10, 20, 100, 30, "abc", qgaTrailing);
    EXPECT_THAT(s->Names(), ElementsAre("BeginClipRect", "TextOut", "EndClipRect"));
    // Trailing text is placed by its right edge: the box ends at 10 + 100 = 110, less an inset of
    // 1.2. The y is the middle of the box, 20 + 30 / 2 = 35.
    EXPECT_DOUBLE_EQ(s->Named("TextOut").at(0).P[0], 110 - 1.2);
    EXPECT_DOUBLE_EQ(s->Named("TextOut").at(0).P[1], 35);
}

// ---- Painter entry points --------------------------------------------------------------------

TEST(PaintEntry, GridStepIsThinnedToTenTargetUnits) {
    TPainted p(Svg("width=\"100\" height=\"100\"", ""));
    TQvGDIPaintObjects painter(p.Surface.get());
    painter.SetScale(0.5);
    painter.SetGridStyle(qggsLine);
    painter.Paint(0, 0, 50, 50, &p.Manager);
    auto lines = p.Named("Line");
    ASSERT_GE(lines.size(), 2u);
    // The recorded lines are in device units, so the distance already contains the scale: 25 x 0.5
    // = 12.5, which is not below the limit of ten.
    EXPECT_DOUBLE_EQ(lines[1].P[1] - lines[0].P[1], 12.5); // step 25 at scale 0.5
}

TEST(PaintEntry, OriginCrossAndOffsetPaint) {
    TPainted p(
        Svg("width=\"100\" height=\"100\"", "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"));
    TQvGDIPaintObjects painter(p.Surface.get());
    painter.SetShowOrigo(true);
    painter.PaintAt(10, 20, 100, 100, &p.Manager);
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(11, 22, 14, 26));
    auto cross = p.Named("Line");
    ASSERT_EQ(cross.size(), 2u);
    // The cross is centred on the paint offset (10, 20) and reaches 50 units to each side, from 10
    // - 50 = -40 to 10 + 50 = 60.
    EXPECT_THAT(cross[0].P, ElementsAre(-40, 20, 60, 20));
    EXPECT_EQ(cross[0].StrokeColor, 255u);
    EXPECT_EQ(p.Surface->PaintDepth, 0);
}

TEST(PaintEntry, AGroupPaintedAtAnOffsetUsesItsOwnSize) {
    TPainted p(Svg("width=\"100\" height=\"50\" viewBox=\"0 0 10 5\"",
                   "<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>"));
    TQvGDIPaintObjects painter(p.Surface.get());
    // No size is passed, so the group's own 100 x 50 applies. Its viewBox of 10 x 5 gives a scale
    // of 10, and x = 1 lands at 5 + 1 x 10 = 15.
    painter.PaintAt(5, 5, p.Manager.RootSVG());
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(15, 15, 25, 25));
}

TEST(PaintEntry, BackgroundIsDrawnBeforeTheScale) {
    TPainted p(Svg("width=\"100\" height=\"100\"", ""));
    TQvGDIPaintObjects painter(p.Surface.get());
    painter.SetBkgColor(0x123456);
    painter.SetScale(3);
    painter.Paint(0, 0, 50, 40, &p.Manager);
    TCall bkg = p.One("FillRectangle");
    // With the scale of 3 in force the corner would be (150, 120), so these numbers show that the
    // background covers the target area itself.
    EXPECT_THAT(bkg.P, ElementsAre(0, 0, 50, 40));
    EXPECT_EQ(bkg.BrushColor, 0x123456u);
    EXPECT_EQ(bkg.StrokeStyle, qgssClear);
}

TEST(PaintEntry, FunctionWithoutStepDrawsItsPreviousPoints) {
    TPainted p(Svg("width=\"100\" height=\"100\"", ""));
    TQvGDIFunctionObject* f = p.Manager.RootSVG()->AddFunction();
    f->AddPoint(1, 2);
    f->AddPoint(3, 4);
    // With an increment of 0 the points added by hand must survive and be drawn as they are.
    f->Increment()->SetAsFloat(0);
    p.Paint(100, 100);
    EXPECT_THAT(p.One("DrawPolyline").P, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(p.Manager.UpdateCount(), 0);
}
