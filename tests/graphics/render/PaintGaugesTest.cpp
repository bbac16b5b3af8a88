// Gauges painted through a recording surface: tick geometry, labels, needles and the guards
// against values that would hang or divide by zero.
#include "PaintFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zvtest;
using ::testing::ElementsAre;

namespace {

const std::string KPage = "width=\"400\" height=\"400\"";

std::string ArcScale(const std::string& AInside, const std::string& AAttrs = "") {
    return Svg(KPage, "<qv:arcScale id=\"g\" cx=\"150\" cy=\"150\" r=\"100\" stroke=\"black\" " +
                          AAttrs + ">" + AInside + "</qv:arcScale>");
}

const std::string KTick = "<qv:tick frequency=\"10\" length=\"20\" textStart=\"0\" "
                          "textEnd=\"100\" stroke=\"black\"/>";

// The direction of a needle polygon: from its base (first point) to the middle of its tip.
double NeedleAngle(const TCall& APolygon) {
    const auto& p = APolygon.P;
    const double tx = (p[2] + p[4]) / 2, ty = (p[3] + p[5]) / 2;
    const double bx = (p[0] + p[6]) / 2, by = (p[1] + p[7]) / 2;
    double a = std::atan2(ty - by, tx - bx) * 180 / std::numbers::pi;
    return a < 0 ? a + 360 : a;
}

} // namespace

TEST(PaintGauges, DefaultArcScaleTicksAtTheirAnglesAndRadii) {
    TPainted p(ArcScale(KTick));
    p.Paint(400, 400);
    auto lines = p.Named("Line");
    ASSERT_EQ(lines.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
        const double a = (45 + 27 * i) * std::numbers::pi / 180;
        const auto& l = lines[static_cast<size_t>(i)].P;
        EXPECT_NEAR(l[0], 150 + 100 * std::cos(a), 1e-6) << i;
        EXPECT_NEAR(l[1], 150 + 100 * std::sin(a), 1e-6) << i;
        EXPECT_NEAR(l[2], 150 + 80 * std::cos(a), 1e-6) << i;
        EXPECT_NEAR(l[3], 150 + 80 * std::sin(a), 1e-6) << i;
    }
    auto labels = p.Named("TextOut");
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(labels[0].Text, "0");
    EXPECT_EQ(labels[5].Text, "50");
    EXPECT_EQ(labels[10].Text, "100");
}

TEST(PaintGauges, AFinerLevelLeavesOutTheCoarserTicks) {
    TPainted p(ArcScale(KTick + "<qv:tick frequency=\"50\" length=\"10\" stroke=\"black\"/>"));
    p.Paint(400, 400);
    EXPECT_EQ(p.Named("Line").size(), 11u + 40u);
}

TEST(PaintGauges, NeedlesByOutOfScale) {
    auto needles = [](const std::string& APointers) {
        TPainted p(ArcScale(KTick + APointers));
        p.Paint(400, 400);
        std::vector<double> angles;
        for (const TCall& c : p.Named("DrawPolygon"))
            angles.push_back(std::round(NeedleAngle(c)));
        return angles;
    };
    EXPECT_THAT(needles("<qv:pointer value=\"50\"/>"), ElementsAre(180));
    EXPECT_THAT(needles("<qv:pointer value=\"120\" qv:outOfScale=\"Clamp\"/>"), ElementsAre(315));
    EXPECT_THAT(needles("<qv:pointer value=\"120\"/>"), ElementsAre(9));
    // A hidden needle hides only itself.
    EXPECT_THAT(needles("<qv:pointer value=\"120\" qv:outOfScale=\"Hide\"/><qv:pointer "
                        "value=\"0\"/>"),
                ElementsAre(45));
}

TEST(PaintGauges, DegenerateScalesDrawWhatTheyCan) {
    // Equal start and end values, a later level after one of no frequency, a frequency far
    // too large: every paint ends and draws the disc.
    const std::string cases[] = {
        "<qv:tick frequency=\"10\" textStart=\"5\" textEnd=\"5\"/><qv:pointer value=\"7\"/>",
        "<qv:tick frequency=\"0\"/><qv:tick frequency=\"50\"/><qv:pointer value=\"1\"/>",
        "<qv:tick frequency=\"2000000000\" length=\"1\"/>",
        "<qv:pointer value=\"1\"/>"}; // pointers without a tick level
    for (const std::string& inside : cases) {
        TPainted p(ArcScale(inside));
        p.Paint(400, 400);
        EXPECT_EQ(p.Named("FillCircle").size(), 2u) << inside; // disc and cap
        EXPECT_LE(p.Named("Line").size(), 10001u) << inside;
    }
}

TEST(PaintGauges, LineScaleBandAndNeedle) {
    TPainted p(Svg(KPage, "<qv:linScale x=\"10\" y=\"0\" width=\"40\" height=\"200\" "
                          "margin=\"0.05\"><qv:tick frequency=\"10\" length=\"15\" "
                          "textStart=\"0\" textEnd=\"100\"/><qv:pointer value=\"100\" "
                          "qv:pointerType=\"1\"/></qv:linScale>"));
    p.Paint(400, 400);
    auto lines = p.Named("Line");
    ASSERT_EQ(lines.size(), 12u); // the bar, then 11 ticks
    EXPECT_THAT(lines[0].P, ElementsAre(10.5, 190, 10.5, 10)) << "a full bar spans the band";
    EXPECT_THAT(lines[1].P, ElementsAre(10, 10, 25, 10));
    EXPECT_THAT(lines[11].P, ElementsAre(10, 190, 25, 190));
    auto labels = p.Named("TextOut");
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(labels[0].Text, "100") << "the end value at the top";
}

TEST(PaintGauges, PointersThatWouldDrawTheirScaleAgainAreReported) {
    TPainted p(Svg(KPage, "<g id=\"outer\" qv:pivotX=\"0\" qv:pivotY=\"0\"><qv:linScale "
                          "id=\"l\" x=\"0\" y=\"0\" width=\"40\" height=\"200\" "
                          "qv:pivotX=\"0\" qv:pivotY=\"0\"><qv:tick frequency=\"2\"/>"
                          "<qv:pointer value=\"1\" href=\"#l\"/><qv:pointer value=\"1\" "
                          "href=\"#outer\"/></qv:linScale></g>"));
    p.Paint(400, 400);
    EXPECT_EQ(p.Errors.size(), 1u);
    EXPECT_EQ(p.Named("FillRectangle").size(), 1u);
}

// Scales whose pointers show each other (each hidden as the other's pointer, shown through a
// third): each paint ends, reported once.
TEST(PaintGauges, ScalesShowingEachOtherAreReported) {
    auto scale = [](const char* AId, const char* APointer, int AX) {
        return "<qv:linScale id=\"" + std::string(AId) + "\" x=\"" + std::to_string(AX) +
               "\" y=\"0\" width=\"40\" height=\"200\" qv:pivotX=\"0\" qv:pivotY=\"0\">"
               "<qv:tick frequency=\"2\"/><qv:pointer value=\"1\" href=\"#" +
               APointer + "\"/></qv:linScale>";
    };
    TPainted p(Svg(KPage, scale("c", "a", 0) + scale("a", "b", 50) + scale("b", "a", 100)));
    for (int i = 0; i < 2; ++i) {
        p.Errors.clear();
        p.Paint(400, 400);
        EXPECT_EQ(p.Errors.size(), 1u);
    }
    EXPECT_EQ(p.Named("FillRectangle").size(), 6u) << "c, a and b, twice";
}

// An arc scale whose first pointer is the scale itself turns its dial by the value: no needle,
// nothing reported, the ticks turned by the value's angle (50 of 100 on a 270 degree sweep).
TEST(PaintGauges, AnArcScaleShowingItselfTurnsItsDial) {
    auto firstTick = [](const std::string& APointer, size_t& AErrors, size_t& ANeedles) {
        TPainted p(ArcScale(KTick + APointer));
        p.Paint(400, 400);
        AErrors = p.Errors.size();
        ANeedles = p.Named("DrawPolygon").size();
        const std::vector<double> l = p.Named("Line").at(0).P;
        return std::atan2(l[1] - 150, l[0] - 150) * 180 / std::numbers::pi;
    };
    size_t errors = 0, needles = 0;
    const double plain = firstTick("", errors, needles);
    const double turned = firstTick("<qv:pointer value=\"50\" href=\"#g\"/>", errors, needles);
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(needles, 0u);
    EXPECT_NEAR(std::remainder(turned - plain, 360.0), 135, 1e-6);
}

TEST(PaintGauges, ScrollScaleRollsTheValueOntoTheMiddle) {
    TPainted p(Svg(KPage, "<qv:scrollScale x=\"0\" y=\"0\" width=\"100\" height=\"100\" "
                          "value=\"12.5\" valueInc=\"1\" font-size=\"20\"/>"));
    p.Paint(400, 400);
    auto labels = p.Named("TextOut");
    ASSERT_GE(labels.size(), 2u);
    const double line = 0.75 * p.Surface->TextW("888");
    EXPECT_EQ(labels[0].Text, "12");
    EXPECT_NEAR(labels[0].P[1], 50 - line / 2, 1e-9);
    auto thirteen =
        std::find_if(labels.begin(), labels.end(), [](const TCall& c) { return c.Text == "13"; });
    ASSERT_NE(thirteen, labels.end());
    EXPECT_NEAR(thirteen->P[1], 50 + line / 2, 1e-9);
}

TEST(PaintGauges, ScrollScaleWithoutLineSpacingOrIncrementDrawsNoNumbers) {
    TPainted p(Svg(KPage, "<qv:scrollScale x=\"0\" y=\"0\" width=\"100\" height=\"100\" "
                          "valueInc=\"0\"/>"));
    p.Paint(400, 400);
    EXPECT_TRUE(p.Named("TextOut").empty());
    auto surface = MakeSurface(); // a font of no size gives no line spacing
    surface->Font()->SetSize(0);
    surface->DrawScrollScale(0, 0, 100, 100, 12.5, 1, 0, false);
    EXPECT_TRUE(surface->Named("TextOut").empty());
    EXPECT_EQ(surface->Clip.Depth, 0);
}

// A needle bound by a formula to another object's value follows it; a batch of changes asks
// for one repaint.
TEST(PaintGauges, ANeedleBoundToAnotherValueMovesWithIt) {
    TPainted p(Svg(KPage, "<rect id=\"src\" x=\"50\" width=\"1\" height=\"1\"/><qv:arcScale "
                          "cx=\"150\" cy=\"150\" r=\"100\" stroke=\"black\">" +
                              KTick + "<qv:pointer value=\"=src.x\"/></qv:arcScale>"));
    p.Manager.Evaluate();
    auto needle = [&] {
        p.Surface->Calls.clear();
        p.Paint(400, 400);
        return std::round(NeedleAngle(p.One("DrawPolygon")));
    };
    EXPECT_EQ(needle(), 180);
    int repaints = 0;
    p.Manager.OnRepaint = [&](void*) { ++repaints; };
    p.Manager.SetAutoRepaint(true);
    p.Manager.BeginUpdate();
    p.Manager.ObjSetValue("src", "x", 90.0);
    p.Manager.ObjSetValue("src", "x", 100.0);
    p.Manager.ObjSetValue("src", "width", 3.0);
    EXPECT_EQ(repaints, 0);
    p.Manager.EndUpdate();
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(needle(), 315);
    EXPECT_EQ(repaints, 1); // painting itself asks for none
}
