// The painter's texts, markers, clip paths and filter effects through a recording surface
// (text is measured there as 6 units per character at the default size 12).
#include "PaintFixture.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace zvtest;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

namespace {
// The page is as large as the area passed to Paint(400, 400), so nothing is scaled and the
// expected numbers can be read straight from the SVG coordinates.
const std::string KPage = "width=\"400\" height=\"400\"";

// Each TextOut as "text@x".
std::vector<std::string> Runs(const TPainted& APainted) {
    std::vector<std::string> out;
    // P[0] is the mapped x. Rounding it to a whole number keeps floating point noise out of the
    // compared strings.
    for (const TCall& c : APainted.Named("TextOut"))
        out.push_back(c.Text + "@" + std::to_string(int(std::lround(c.P[0]))));
    return out;
}
} // namespace

// ---- Text ------------------------------------------------------------------------------------

TEST(PaintText, AnchoredRunsAreMovedByTheirWidthOnce) {
    // Four characters measure 4 x 6 = 24 units, so the middle anchor starts the run at 100 - 12 =
    // 88 and the end anchor at 100 - 24 = 76.
    TPainted p(Svg(KPage, "<text x=\"100\" y=\"50\">HHHH</text>"
                          "<text x=\"100\" y=\"60\" text-anchor=\"middle\">HHHH</text>"
                          "<text x=\"100\" y=\"70\" text-anchor=\"end\">HHHH</text>"));
    p.Paint(400, 400);
    EXPECT_THAT(Runs(p), ElementsAre("HHHH@100", "HHHH@88", "HHHH@76"));
    // P[2] is the alignment in force at the call. The x already contains the shift, so an
    // alignment other than leading would move the run a second time.
    for (const TCall& c : p.Named("TextOut"))
        EXPECT_EQ(c.P[2], qgaLeading);
}

TEST(PaintText, SpansContinueTheRunAndEndAtAnEndAnchor) {
    // The anchor applies to the spans together. AB is 12 wide, so CD follows at 112; with the end
    // anchor both are 24 wide, so AB starts at 76 and CD at 88.
    TPainted p(Svg(KPage, "<text x=\"100\" y=\"50\">AB<tspan>CD</tspan></text>"
                          "<text x=\"100\" y=\"60\" text-anchor=\"end\"><tspan>AB</tspan>"
                          "<tspan>CD</tspan></text>"));
    p.Paint(400, 400);
    EXPECT_THAT(Runs(p), ElementsAre("AB@100", "CD@112", "AB@76", "CD@88"));
}

TEST(PaintText, GetTextReplacesTheTextBeforeItIsMeasured) {
    TPainted p(Svg(KPage, "<text id=\"edA\" x=\"100\" y=\"50\" text-anchor=\"middle\">X</text>"));
    // The callback overwrites the text in place. The new text has 8 characters, 48 units, so the
    // middle anchor gives 100 - 24 = 76; measuring the old X would give 97.
    p.GetText = [](void*, const std::string& AId, std::string& AText) {
        if (AId == "edA") AText = "Göteborg";
    };
    p.Paint(400, 400);
    EXPECT_THAT(Runs(p), ElementsAre("Göteborg@76"));
    auto* text = dynamic_cast<TQvGDITextObject*>(p.Manager.Find("edA"));
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->PWidth(), 48); // the size drawn is recorded for hit tests
}

TEST(PaintText, TextTakesTheFillAndFontOfItsGroup) {
    // The span changes the fill alone, so B keeps the group's size 20, and C must get the red fill
    // back once the span has ended.
    TPainted p(Svg(KPage, "<g fill=\"red\" font-size=\"20\" font-family=\"Courier\">"
                          "<text x=\"1\" y=\"2\">A<tspan fill=\"blue\">B</tspan>C</text></g>"
                          "<text x=\"1\" y=\"2\">D</text>"));
    p.Paint(400, 400);
    auto t = p.Named("TextOut");
    ASSERT_EQ(t.size(), 4u); // "C" after the span is drawn too
    EXPECT_EQ(t[0].BrushColor, 0xFF0000u);
    EXPECT_EQ(t[0].FontSize, 20);
    EXPECT_EQ(t[0].FontName, "Courier");
    EXPECT_EQ(t[1].BrushColor, 0x0000FFu);
    EXPECT_EQ(t[1].FontSize, 20);
    EXPECT_EQ(t[2].BrushColor, 0xFF0000u);
    EXPECT_EQ(t[2].FontSize, 20);
    EXPECT_EQ(t[3].BrushColor, 0u); // outside the group: default black, default font
    EXPECT_EQ(t[3].FontSize, 12);
}

TEST(PaintText, TextRectanglePlacesItsTextInside) {
    TPainted p(Svg(KPage, ""));
    TQvGDITextRectObject* r = p.Manager.RootSVG()->AddTextRect();
    // The box starts at (10, 20) and is 100 x 40. Centring gives x = 10 + (100 - 30) / 2 = 45 and
    // y = 20 + (40 - 12) / 2 = 34.
    r->SetCoords(0, 10, 20);
    r->Width()->SetAsFloat(100);
    r->Height()->SetAsFloat(40);
    r->Text()->SetValue("ABCDE"); // 30 x 12
    r->HAlign()->SetValueEnum(qgaCenter);
    r->VAlign()->SetValueEnum(qgvaCenter);
    p.Paint(400, 400);
    EXPECT_THAT(p.One("TextOut").P, ElementsAre(45, 34, qgaLeading));
}

// ---- Markers ---------------------------------------------------------------------------------

namespace {
// A marker drawing a 2 x 1 rectangle from its origin, so its corners show place and angle.
std::string Marker(const std::string& AId, const std::string& AAttrs) {
    return "<marker id=\"" + AId + "\" markerWidth=\"10\" markerHeight=\"10\" " + AAttrs +
           "><rect width=\"2\" height=\"1\"/></marker>";
}

// The mapped (x1, y1, x2, y2) of each marker rectangle, rounded to 0.01.
std::vector<std::vector<double>> MarkerRects(const TPainted& APainted) {
    std::vector<std::vector<double>> out;
    // The call is taken by value because its numbers are rounded in place. Two opposite corners
    // are mapped, so for a turned marker they form no bounding box and x2 may be less than x1.
    for (TCall c : APainted.Named("FillRectangle")) {
        for (double& v : c.P)
            v = std::round(v * 100) / 100;
        out.push_back(c.P);
    }
    return out;
}
} // namespace

TEST(PaintMarkers, PolylineGetsStartMidAndEndMarkersAtItsVertices) {
    // Four vertices give one start, two mid and one end marker.
    TPainted p(Svg(KPage, "<defs>" + Marker("m", "") +
                              "</defs><polyline points=\"10,10 20,10 20,20 30,20\" fill=\"none\" "
                              "stroke=\"black\" marker-start=\"url(#m)\" marker-mid=\"url(#m)\" "
                              "marker-end=\"url(#m)\"/>"));
    p.Paint(400, 400);
    auto r = MarkerRects(p);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_THAT(r[0], ElementsAre(10, 10, 12, 11)); // a fixed angle of 0
    EXPECT_THAT(r[3], ElementsAre(30, 20, 32, 21));
}

TEST(PaintMarkers, AutoOrientFollowsTheTangentAndTheBisector) {
    TPainted p(Svg(KPage, "<defs>" + Marker("m", "orient=\"auto\"") +
                              "</defs><polyline points=\"10,10 20,10 20,20\" fill=\"none\" "
                              "stroke=\"black\" marker-start=\"url(#m)\" marker-mid=\"url(#m)\" "
                              "marker-end=\"url(#m)\"/>"));
    p.Paint(400, 400);
    auto r = MarkerRects(p);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_THAT(r[0], ElementsAre(10, 10, 12, 11));       // along +x
    // At 45 degrees the corner (2, 1) becomes ((2 - 1) x 0.7071, (2 + 1) x 0.7071) = (0.71, 2.12),
    // which is added to the vertex (20, 10).
    EXPECT_THAT(r[1], ElementsAre(20, 10, 20.71, 12.12)); // the bisector, 45 degrees
    EXPECT_THAT(r[2], ElementsAre(20, 20, 19, 22));       // along +y
}

TEST(PaintMarkers, AMarkerThatUsesItselfIsDrawnOnce) {
    // The line's start marker holds a polyline that asks for the same marker. The painter must not
    // follow that inner reference, or the recursion would not end.
    TPainted p(Svg(KPage,
                   "<defs><marker id=\"m\" markerWidth=\"10\" markerHeight=\"10\">"
                   "<polyline points=\"0,0 1,1\" stroke=\"black\" marker-start=\"url(#m)\"/>"
                   "</marker></defs><line x1=\"5\" y1=\"5\" x2=\"50\" y2=\"5\" stroke=\"red\" "
                   "marker-start=\"url(#m)\"/>"));
    p.Paint(400, 400);
    EXPECT_EQ(p.Named("DrawPolyline").size(), 1u);
    // Breaking the cycle must still leave clip rectangles and pushed matrices balanced.
    EXPECT_EQ(p.Surface->ClipRectDepth, 0);
    EXPECT_TRUE(p.Surface->Drawing.Stack.empty());
}

// ---- Clip paths ------------------------------------------------------------------------------

TEST(PaintClip, BoundingBoxClipIsAFractionOfTheObjectBox) {
    // The fractions refer to the box of the clipped rectangle: 0.5 x 200 = 100 wide and 1 x 100 =
    // 100 high, starting at (100, 100).
    TPainted p(Svg(KPage, "<clipPath id=\"c\" clipPathUnits=\"objectBoundingBox\">"
                          "<rect width=\"0.5\" height=\"1\"/></clipPath>"
                          "<rect x=\"100\" y=\"100\" width=\"200\" height=\"100\" "
                          "clip-path=\"url(#c)\"/>"));
    p.Paint(400, 400);
    EXPECT_THAT(p.Surface->Names(),
                ElementsAre("BeginPaint", "BeginClip", "ClipRect", "EndClipBitmap", "FillRectangle",
                            "EndClipGeometry", "EndPaint"));
    EXPECT_THAT(p.One("ClipRect").P, ElementsAre(100, 100, 200, 200));
}

TEST(PaintClip, NestedClipsAreBegunAndEndedInOrderWithTheirRule) {
    TPainted p(Svg(KPage, "<clipPath id=\"outer\"><rect width=\"50\" height=\"50\"/></clipPath>"
                          "<clipPath id=\"inner\" clip-rule=\"evenodd\"><circle cx=\"20\" "
                          "cy=\"20\" r=\"20\"/></clipPath><g clip-path=\"url(#outer)\">"
                          "<rect width=\"40\" height=\"40\" clip-path=\"url(#inner)\"/></g>"));
    p.Paint(400, 400);
    // The inner clip begins while the outer one is open, and both must last until the rectangle
    // has been filled.
    EXPECT_THAT(p.Surface->Names(),
                ElementsAre("BeginPaint", "BeginClip", "ClipRect", "EndClipBitmap", "BeginClip",
                            "ClipCircle", "EndClipBitmap", "FillRectangle", "EndClipGeometry",
                            "EndClipGeometry", "EndPaint"));
    auto ends = p.Named("EndClipBitmap");
    // P[0] is the fill rule flag, 1 for the evenodd rule of the inner clip.
    EXPECT_EQ(ends[0].P[0], 0);
    EXPECT_EQ(ends[1].P[0], 1);
    EXPECT_EQ(p.Surface->Clip.Depth, 0);
}

TEST(PaintClip, TextInAClipPathIsReportedNotFatal) {
    TPainted p(Svg(KPage, "<clipPath id=\"c\"><text x=\"1\" y=\"10\">A</text><rect "
                          "width=\"5\" height=\"5\"/></clipPath><rect width=\"9\" height=\"9\" "
                          "clip-path=\"url(#c)\"/><rect width=\"8\" height=\"8\" "
                          "clip-path=\"url(#c)\"/>"));
    p.Paint(400, 400);
    // Two rectangles use the clip path, yet its text is reported once. The shape beside the text
    // still clips both times.
    EXPECT_EQ(p.Errors.size(), 1u);
    EXPECT_EQ(p.Named("ClipRect").size(), 2u);
    EXPECT_EQ(p.Named("FillRectangle").size(), 2u);
    EXPECT_EQ(p.Surface->Clip.Depth, 0);
}

// ---- Filter effects --------------------------------------------------------------------------

TEST(PaintEffects, BlurAndShadowBecomeTheSurfaceChain) {
    TPainted p(Svg(KPage, "<filter id=\"b\"><feGaussianBlur stdDeviation=\"5\"/></filter>"
                          "<filter id=\"s\"><feDropShadow stdDeviation=\"2\" dx=\"3\" "
                          "dy=\"4\"/></filter><rect width=\"9\" height=\"9\" "
                          "filter=\"url(#b)\"/><rect width=\"9\" height=\"9\" "
                          "filter=\"url(#s)\"/>"));
    p.Paint(400, 400);
    auto begins = p.Named("BeginEffects");
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_THAT(begins[0].P, ElementsAre(qgetGaussianBlur, 5));
    // The number after the kind is the node's first float property, here the deviation. A list of
    // just two entries also shows that the blur of the first rectangle was gone before this chain
    // began.
    EXPECT_THAT(begins[1].P, ElementsAre(qgetShadow, 2));
    EXPECT_EQ(p.Named("EndEffects").size(), 2u);
    EXPECT_EQ(p.Named("FillRectangle").size(), 2u);
}

TEST(PaintEffects, ABlurWithoutDeviationIsABlurOfZero) {
    // A missing stdDeviation must not drop the filter or the object: the blur node still reaches
    // the surface, with the value 0.
    TPainted p(Svg(KPage, "<filter id=\"b\"><feGaussianBlur/></filter><rect width=\"9\" "
                          "height=\"9\" filter=\"url(#b)\"/>"));
    p.Paint(400, 400);
    EXPECT_THAT(p.One("BeginEffects").P, ElementsAre(qgetGaussianBlur, 0));
    EXPECT_EQ(p.Named("FillRectangle").size(), 1u);
}
