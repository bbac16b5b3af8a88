// The document painter through a recording surface: coordinates and view boxes, the walk and
// its dispatch, strokes, fills, opacities and gradients, and what it reports instead of
// painting.
#include "PaintFixture.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/render/QvGDIPaintObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zvtest;
using ::testing::ElementsAre;

// ---- Coordinates and view boxes --------------------------------------------------------------

TEST(PaintCoords, FitToWidthScalesTheRootAndKeepsItsSize) {
    // The third argument of Paint asks for the fit. The 200 wide root goes into 400, so the scale
    // is 2: left 10 becomes 20, right 10 + 50 = 60 becomes 120, bottom 10 + 20 = 30 becomes 60.
    // The recorded rectangle holds left, top, right and bottom, not a width and height.
    TPainted p(Svg("width=\"200\" height=\"100\"", "<rect x=\"10\" y=\"10\" width=\"50\" "
                                                   "height=\"20\"/>"));
    p.Paint(400, 400, true);
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(20, 20, 120, 60));
    // The fit is a matter of this one paint: the model keeps 200, so a later paint into another
    // target starts from the same size.
    EXPECT_DOUBLE_EQ(p.Manager.RootSVG()->Coords()->Width()->GetAsFloat(), 200);
    EXPECT_EQ(p.Surface->PaintDepth, 0);
    EXPECT_TRUE(p.Surface->Drawing.Stack.empty());
}

TEST(PaintCoords, FitOfARootWithoutSizeGivesItTheTargetSize) {
    TPainted p(""); // a drawing made in code has no size until it is painted fitted
    p.Manager.RootSVG()->AddRect(10, 10, 5, 5);
    // Asserted before the paint, since the last two checks only show something if the root really
    // had no size at first.
    ASSERT_EQ(p.Manager.RootSVG()->Coords(), nullptr);
    p.Paint(300, 150, true);
    // With the size taken from the target itself there is nothing to scale, so the rectangle comes
    // out at its own coordinates.
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(10, 10, 15, 15));
    EXPECT_DOUBLE_EQ(p.Manager.RootSVG()->Coords()->Width()->GetAsFloat(), 300);
    EXPECT_DOUBLE_EQ(p.Manager.RootSVG()->Coords()->Height()->GetAsFloat(), 150);
}

// A paint of a const drawing only reads it: a root without a size keeps none, a text has no box
// and a keyboard keeps its scroll until a layout step stores them. A paint of a changeable
// drawing lays it out first; a const paint after that draws the same calls again.
TEST(PaintCoords, AConstPaintOnlyReadsTheDrawing) {
    TPainted p("");
    TQvGDISvgObject* root = p.Manager.RootSVG();
    TQvGDITextObject* text = root->AddText(10, 20, "Hello");
    auto* kb = root->AddCtrlSpinKeyboard();
    kb->SetValues(qvcharUppercase);
    // The scroll starts at 20 while character 12 is selected, so the selection lies before the
    // first one shown. A layout step has to bring the scroll back to 12, which makes it visible
    // whether one has run.
    kb->SetLeftChar(20);
    kb->SetSelected(12);
    const TQvGDIManager& drawing = p.Manager;
    auto constPaint = [&] {
        // The surface appends to one call list, so each paint is cut out by the index where it
        // began. An index also stays valid when the list grows, which an iterator taken here would
        // not.
        const size_t from = p.Surface->Calls.size();
        // The drawing is passed as a const reference, which selects the reading paint; the tests
        // further down that hand over &p.Manager use the changeable one.
        TQvGDIPaintObjects(p.Surface.get()).Paint(0, 0, 300, 150, drawing, false, true);
        return std::vector<TCall>(p.Surface->Calls.begin() + long(from), p.Surface->Calls.end());
    };
    constPaint();
    // Nothing may have been stored by the const paint: no root size, no text width, and the scroll
    // still at 20.
    EXPECT_EQ(root->Coords(), nullptr);
    EXPECT_EQ(text->PWidth(), 0);
    EXPECT_EQ(kb->LeftChar(), 20);

    const size_t from = p.Surface->Calls.size();
    // The changeable paint stores what the const one left alone: the root gets the target's 300,
    // the text a width and the keyboard its scroll of 12.
    p.Paint(300, 150, true);
    const std::vector<TCall> laidOut(p.Surface->Calls.begin() + long(from), p.Surface->Calls.end());
    ASSERT_NE(root->Coords(), nullptr);
    EXPECT_DOUBLE_EQ(root->Coords()->Width()->GetAsFloat(), 300);
    EXPECT_GT(text->PWidth(), 0);
    EXPECT_EQ(kb->LeftChar(), 12);

    // The drawing is laid out by now, so the const paint finds the stored values and must give the
    // same calls in the same order. Names, coordinates and texts are compared; the sizes are
    // asserted first because the loop indexes both lists together.
    const std::vector<TCall> again = constPaint();
    ASSERT_EQ(again.size(), laidOut.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].Name, laidOut[i].Name) << i;
        EXPECT_EQ(again[i].P, laidOut[i].P) << again[i].Name;
        EXPECT_EQ(again[i].Text, laidOut[i].Text) << again[i].Name;
    }
}

TEST(PaintCoords, ViewBoxIsFittedSmallerRatioAndCentred) {
    // 100 x 100 view box into 400 x 200: scale 2 (the smaller ratio), centred horizontally.
    TPainted p(Svg("width=\"400\" height=\"200\" viewBox=\"0 0 100 100\"",
                   "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\"/>"));
    p.Paint(400, 200);
    // The fitted box is 2 * 100 = 200 wide in a viewport of 400. Half of the 200 left over goes to
    // each side, so x runs from 100 to 300, while the height is used up.
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(100, 0, 300, 200));
}

// The box and the viewport have the same size, so the scale is 1 and only the origin counts: 50 -
// 50 = 0 and 60 - 50 = 10. Subtracting it a second time would move the rectangle to -50, -40.
TEST(PaintCoords, ViewBoxOriginIsSubtractedOnce) {
    TPainted p(Svg("width=\"100\" height=\"100\" viewBox=\"50 50 100 100\"",
                   "<rect x=\"50\" y=\"60\" width=\"10\" height=\"10\"/>"));
    p.Paint(100, 100);
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(0, 10, 10, 20));
}

TEST(PaintCoords, NestedSvgUsesItsOwnRectangle) {
    TPainted p(Svg("width=\"200\" height=\"200\"",
                   "<svg x=\"20\" y=\"30\" width=\"100\" "
                   "height=\"50\" viewBox=\"0 0 10 10\">"
                   "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></svg>"));
    p.Paint(200, 200);
    // 10 x 10 into 100 x 50: scale 5, centred: x from 20 + 25.
    // Also as the root's first child, a nested document keeps its own rectangle.
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(45, 30, 95, 80));
    // The clip is the nested document's whole viewport, 100 wide, not the 50 wide area its view
    // box was fitted into.
    EXPECT_THAT(p.One("BeginClipRect").P, ElementsAre(20, 30, 120, 80));
}

// A width of 0 leaves no area to draw in, and a view box of width 0 would mean dividing by zero
// when its scale is worked out. Both cases skip the nested document's content, and the walk goes
// on with the sibling behind it.
TEST(PaintCoords, ZeroSizeViewportOrViewBoxDrawsNothing) {
    for (const char* attrs : {"width=\"0\" height=\"100\"", "width=\"100\" height=\"100\" "
                                                            "viewBox=\"0 0 0 10\""}) {
        TPainted p(Svg("width=\"100\" height=\"100\"", std::string("<g/><svg ") + attrs +
                                                           "><rect width=\"5\" height=\"5\"/></svg>"
                                                           "<rect width=\"7\" height=\"7\"/>"));
        p.Paint(100, 100);
        ASSERT_EQ(p.Named("FillRectangle").size(), 1u) << attrs;
        // The right edge tells which rectangle was drawn: 7 is the sibling after the nested
        // document, 5 would be the one inside it.
        EXPECT_EQ(p.Named("FillRectangle")[0].P[2], 7);
        EXPECT_TRUE(p.Surface->Drawing.Stack.empty());
    }
}

TEST(PaintCoords, PercentagesResolveAgainstTheCurrentRectangle) {
    TPainted p(Svg("width=\"300\" height=\"100\"", ""));
    // Percent values are held as fractions, so 0.5 stands for 50 % once the flag below is set.
    // Without the flag it would be half a unit.
    TQvGDIRectObject* r = p.Manager.RootSVG()->AddRect(0.5, 0.5, 0.1, 0.1);
    for (TQvGDIValue* v : {r->GetCoordX(0), r->GetCoordY(0), r->Width(), r->Height()})
        v->SetValPercent(true);
    p.Paint(300, 100);
    // Horizontal values resolve against the width and vertical ones against the height: x is 0.5 *
    // 300 = 150 and the width 0.1 * 300 = 30, y is 0.5 * 100 = 50 and the height 0.1 * 100 = 10.
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(150, 50, 180, 60));
}

TEST(PaintCoords, TransformsComposeAndAreRestored) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<g transform=\"translate(10,20)\"><rect transform=\"scale(2)\" x=\"1\" "
                   "y=\"1\" width=\"1\" height=\"1\"/></g><rect x=\"1\" y=\"1\" width=\"1\" "
                   "height=\"1\"/>"));
    p.Paint(100, 100);
    auto rects = p.Named("FillRectangle");
    ASSERT_EQ(rects.size(), 2u);
    // The inner scale applies first and the group's translation after it: x is 10 + 2 * 1 = 12 and
    // y is 20 + 2 * 1 = 22, with sides of 2. In the other order x would be 2 * (10 + 1) = 22.
    EXPECT_THAT(rects[0].P, ElementsAre(12, 22, 14, 24));
    // This rectangle has the same attributes but stands outside the group, so plain coordinates
    // show that both transforms were taken back.
    EXPECT_THAT(rects[1].P, ElementsAre(1, 1, 2, 2));
}

// Values outside 0 to 10000 are moved to the nearer limit rather than rejected. The painter holds
// its scale without a paint, so a bare surface is enough here.
TEST(PaintCoords, ScaleIsClamped) {
    TRecordingSurface s;
    TQvGDIPaintObjects painter(&s);
    painter.SetScale(-1);
    EXPECT_EQ(painter.Scale(), 0);
    painter.SetScale(20000);
    EXPECT_EQ(painter.Scale(), 10000);
}

TEST(PaintCoords, UseOfASymbolFitsItsViewBoxIntoTheUseSize) {
    TPainted p(Svg("width=\"200\" height=\"200\"",
                   "<symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/>"
                   "</symbol><use href=\"#s\" x=\"5\" y=\"5\" width=\"40\" height=\"20\"/>"));
    p.Paint(200, 200);
    // The 10 x 10 view box goes into 40 x 20 at scale 2, the smaller of 4 and 2. It becomes 20
    // wide, and half of the 20 left over is put before it: x starts at 5 + 10 = 15, y at 5.
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(15, 5, 35, 25));
    EXPECT_THAT(p.One("BeginClipRect").P, ElementsAre(5, 5, 45, 25)); // clipped to the use
    EXPECT_TRUE(p.Surface->Drawing.Stack.empty());
}

// ---- Dispatch --------------------------------------------------------------------------------

TEST(PaintDispatch, PolylineIsOnePathFilledClosedStrokedOpen) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<polyline points=\"0,0 10,0 10,10\" fill=\"red\" stroke=\"blue\"/>"
                   "<polyline points=\"0,0 10,0 10,10\" fill=\"none\" stroke=\"blue\" "
                   "stroke-dasharray=\"5 3\"/>"));
    p.Paint(100, 100);
    // A polyline with both fill and stroke goes out as a single path, since filling closes the
    // shape by itself while the outline must not gain a closing edge. Without a fill it goes out
    // as a plain polyline, as the second one below does.
    TCall filled = p.One("Path");
    EXPECT_EQ(filled.Text, "M 0 0 L 10 0 L 10 10"); // not closed: the outline stays open
    EXPECT_EQ(filled.BrushColor, 0xFF0000u);
    TCall dashed = p.One("DrawPolyline");
    EXPECT_THAT(dashed.P, ElementsAre(0, 0, 10, 0, 10, 10));
    EXPECT_THAT(dashed.Dashes, ElementsAre(5, 3));
}

// The rule has to reach the surface for polygons and paths alike. The last path names no rule and
// gets the SVG default, nonzero, so its flag is false; it also shows that evenodd does not carry
// over from the path before.
TEST(PaintDispatch, FillRuleIsPassed) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<polygon points=\"0,0 10,0 5,10\" fill-rule=\"evenodd\"/>"
                   "<path d=\"M0 0 L10 0 L5 10 Z\" fill-rule=\"evenodd\"/>"
                   "<path d=\"M0 0 L10 0 L5 10 Z\"/>"));
    p.Paint(100, 100);
    EXPECT_TRUE(p.One("DrawPolygon").AlternateFill);
    auto paths = p.Named("Path");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0].AlternateFill);
    EXPECT_FALSE(paths[1].AlternateFill);
}

// Four reasons to draw nothing: a group that is not displayed, a pattern that is only a
// definition, a rectangle of width 0 and a circle of radius 0. None of them is a feature left out,
// so no error is reported either.
TEST(PaintDispatch, InvisibleSubtreesAndDefinitionsDrawNothing) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<g display=\"none\"><rect width=\"5\" height=\"5\"/></g>"
                   "<pattern id=\"p\" width=\"4\" height=\"4\"><rect width=\"2\" height=\"2\"/>"
                   "</pattern><rect width=\"0\" height=\"5\"/><circle r=\"0\"/>"));
    p.Paint(100, 100);
    EXPECT_TRUE(p.Named("FillRectangle").empty());
    EXPECT_TRUE(p.Named("FillCircle").empty());
    EXPECT_TRUE(p.Errors.empty());
}

TEST(PaintDispatch, FeaturesNotPaintedAreReportedOnceAndSkipped) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<pattern id=\"p\" width=\"4\" height=\"4\"><rect width=\"2\" "
                   "height=\"2\"/></pattern><rect width=\"5\" height=\"5\" fill=\"url(#p)\"/>"
                   "<rect width=\"6\" height=\"6\" fill=\"url(#p)\"/><rect width=\"5\" "
                   "height=\"5\"/>"));
    p.Paint(100, 100);
    // Two rectangles use the pattern, but the report comes once.
    EXPECT_EQ(p.Errors.size(), 1u);
    // The count covers the three rectangles of the root: those with the pattern fill still reach
    // the surface, and the pattern's own child is not drawn.
    EXPECT_EQ(p.Named("FillRectangle").size(), 3u);
    EXPECT_EQ(p.Surface->PaintDepth, 0);
    EXPECT_TRUE(p.Surface->Drawing.Stack.empty());
}

// Each kind of thing left out has a report of its own: one never silences another.
TEST(PaintDispatch, EachFeatureNotPaintedHasItsOwnReport) {
    TPainted p(Svg("xmlns:qv=\"q\" width=\"100\" height=\"100\"",
                   "<pattern id=\"p\" width=\"4\" height=\"4\"><rect width=\"2\" "
                   "height=\"2\"/></pattern><rect width=\"5\" height=\"5\" fill=\"url(#p)\"/>"
                   "<clipPath id=\"c\"><text x=\"1\" y=\"10\">A</text></clipPath>"
                   "<rect width=\"9\" height=\"9\" clip-path=\"url(#c)\"/>"
                   "<qv:bmpGroup width=\"10\" height=\"10\"><rect width=\"2\" "
                   "height=\"2\"/></qv:bmpGroup>"));
    p.Paint(100, 100);
    // Sorted because the test is about which reports come, not about the order in which the walk
    // meets their causes.
    std::sort(p.Errors.begin(), p.Errors.end());
    EXPECT_THAT(p.Errors,
                ElementsAre("Not painted: bitmap groups on this surface",
                            "Not painted: pattern fills", "Not painted: text in clip paths"));
}

// A picture the reader could not load is named, once a name and paint; the drawing counts as
// left out.
TEST(PaintDispatch, PicturesThatCouldNotBeLoadedAreNamed) {
    TPainted p(Svg("xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"100\"",
                   "<image xlink:href=\"x.png\" width=\"10\" height=\"10\"/>"
                   "<image xlink:href=\"x.png\" x=\"20\" width=\"10\" height=\"10\"/>"
                   "<image xlink:href=\"sub/y.jpg\" width=\"10\" height=\"10\"/>"
                   "<image xlink:href=\"data:image/png;base64,AAAA\" width=\"10\" "
                   "height=\"10\"/><rect width=\"5\" height=\"5\"/>"));
    // One painter serves both passes, so the second pass shows that what was already reported is
    // forgotten when a new paint begins. It is made here because the test also asks it for
    // LeftOut.
    TQvGDIPaintObjects painter(p.Surface.get());
    for (int pass = 0; pass < 2; ++pass) {
        p.Errors.clear();
        painter.Paint(0, 0, 100, 100, &p.Manager, false, false);
        // The first two images share a name and give one report. The embedded picture is called
        // 'data URL', which keeps its encoded content out of the message.
        EXPECT_THAT(p.Errors,
                    ElementsAre("picture 'x.png' not found", "picture 'sub/y.jpg' not found",
                                "picture 'data URL' cannot be read"))
            << pass;
        EXPECT_TRUE(painter.LeftOut());
    }
    // The calls of both passes are still in the list: one rectangle for each pass.
    EXPECT_EQ(p.Named("FillRectangle").size(), 2u) << "the rest is painted";
}

TEST(PaintDispatch, ControlPlaceholdersFollowThePaintControlsFlag) {
    TPainted p(Svg("xmlns:qv=\"q\" width=\"100\" height=\"100\"",
                   "<qv:control x=\"1\" y=\"2\" width=\"3\" height=\"4\" control=\"TEdit\"/>"));
    p.Paint(100, 100);
    // The placeholder fills the control's own box: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_THAT(p.One("FillRectangle").P, ElementsAre(1, 2, 4, 6));
    p.Manager.SetPaintControls(false);
    // The recorded calls outlast a paint, so the first placeholder must be cleared away before its
    // absence can be checked.
    p.Surface->Calls.clear();
    p.Paint(100, 100);
    EXPECT_TRUE(p.Named("FillRectangle").empty());
}

// ---- Strokes, fills, opacity -----------------------------------------------------------------

TEST(PaintStyle, StrokesAndFillsInheritFromTheNearestGroup) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<rect width=\"1\" height=\"1\"/>"
                   "<g fill=\"red\" stroke=\"blue\"><rect width=\"2\" height=\"2\"/>"
                   "<rect width=\"3\" height=\"3\" fill=\"lime\" stroke-width=\"2\" "
                   "stroke=\"#000080\"/><rect width=\"4\" height=\"4\" stroke-width=\"5\"/></g>"));
    p.Paint(100, 100);
    auto r = p.Named("FillRectangle");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].BrushColor, 0u); // SVG's default black fill
    EXPECT_EQ(r[0].StrokeStyle, qgssClear);
    // The first rectangle in the group sets nothing itself and takes both colours from the group;
    // its stroke width of 1 is SVG's default.
    EXPECT_EQ(r[1].BrushColor, 0xFF0000u);
    EXPECT_EQ(r[1].StrokeColor, 0x0000FFu);
    EXPECT_EQ(r[1].StrokeWidth, 1);
    // Own attributes win over the group's, here for fill, stroke colour and width.
    EXPECT_EQ(r[2].BrushColor, 0x00FF00u);
    EXPECT_EQ(r[2].StrokeWidth, 2);
    EXPECT_EQ(r[3].StrokeColor, 0x0000FFu); // the group's colour at its own width
    EXPECT_EQ(r[3].StrokeWidth, 5);
}

// A group's fill-opacity is inherited (not multiplied); its opacity is the group's as a whole:
// one layer composited with it, its children painted at their own opacities.
TEST(PaintStyle, GroupFillOpacityIsInheritedAndOpacityIsOneLayer) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<g fill-opacity=\"0.5\"><rect width=\"1\" height=\"1\" fill-opacity=\"0.5\"/>"
                   "<rect width=\"2\" height=\"2\"/></g><rect width=\"3\" height=\"3\"/>"
                   "<g opacity=\"0.4\"><rect width=\"4\" height=\"4\" stroke=\"red\"/>"
                   "<rect width=\"5\" height=\"5\"/></g><g opacity=\"0\"><rect/></g>"));
    p.Paint(100, 100);
    auto r = p.Named("FillRectangle");
    ASSERT_EQ(r.size(), 5u);
    // Both the group and this rectangle say 0.5. Multiplying them would give 0.25; the rectangle's
    // own value replaces the inherited one instead.
    EXPECT_DOUBLE_EQ(r[0].BrushOpacity, 0.5);
    EXPECT_DOUBLE_EQ(r[1].BrushOpacity, 0.5);
    EXPECT_DOUBLE_EQ(r[2].BrushOpacity, 1.0);
    EXPECT_DOUBLE_EQ(r[3].BrushOpacity, 1.0);
    EXPECT_DOUBLE_EQ(r[3].StrokeOpacity, 1.0);
    auto begins = p.Named("BeginEffects");
    // One layer for three groups: fill-opacity needs none, and the group of opacity 0 is left out
    // without opening one.
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_THAT(begins[0].P, ElementsAre(qgetGammaTransfer, 0.4));
    EXPECT_EQ(p.Named("EndEffects").size(), 1u);
}

// The root is treated like a group: its 0.5 goes to one layer around the drawing. The rectangle's
// brush must stay at 1, or the opacity would count twice.
TEST(PaintStyle, OpacityOfTheRootAppliesToTheDrawing) {
    TPainted p(
        Svg("width=\"100\" height=\"100\" opacity=\"0.5\"", "<rect width=\"1\" height=\"1\"/>"));
    p.Paint(100, 100);
    EXPECT_DOUBLE_EQ(p.One("FillRectangle").BrushOpacity, 1.0);
    auto begins = p.Named("BeginEffects");
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_THAT(begins[0].P, ElementsAre(qgetGammaTransfer, 0.5));
}

TEST(PaintStyle, LineStyleIsPassedAndResetForTheNextObject) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<line x2=\"10\" stroke=\"red\" stroke-dasharray=\"4 2 1\" "
                   "stroke-linecap=\"square\" stroke-miterlimit=\"7\"/>"
                   "<line x2=\"10\" stroke=\"red\"/>"));
    p.Paint(100, 100);
    auto lines = p.Named("Line");
    ASSERT_EQ(lines.size(), 2u);
    // A dash list of odd length is repeated once, as SVG asks, so that dashes and gaps pair up: 4
    // 2 1 becomes 4 2 1 4 2 1.
    EXPECT_THAT(lines[0].Dashes, ElementsAre(4, 2, 1, 4, 2, 1));
    EXPECT_EQ(lines[0].Cap, qglctSquare);
    EXPECT_EQ(lines[0].MiterLimit, 7);
    // The second line sets no style of its own, so it must show the defaults (no dashes, flat
    // caps, miter limit 4) and nothing left on the surface by the first.
    EXPECT_TRUE(lines[1].Dashes.empty());
    EXPECT_EQ(lines[1].Cap, qglctFlat);
    EXPECT_EQ(lines[1].MiterLimit, 4);
}

// A stroke colour with width 0 and a width with no colour both count as no outline. A line call
// may still arrive, but its stroke has to be clear.
TEST(PaintStyle, ZeroWidthOrNoneStrokeDrawsNoOutline) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<line x2=\"10\" stroke=\"red\" stroke-width=\"0\"/>"
                   "<line x2=\"10\" stroke=\"none\" stroke-width=\"3\"/>"));
    p.Paint(100, 100);
    for (const TCall& c : p.Named("Line"))
        EXPECT_EQ(c.StrokeStyle, qgssClear);
}

TEST(PaintStyle, GradientKeepsItsStopsAndUsesTheObjectBox) {
    TPainted p(Svg("width=\"200\" height=\"200\"",
                   "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
                   "<stop offset=\"0.3\" stop-color=\"lime\"/><stop offset=\"0.2\" "
                   "stop-color=\"blue\"/></linearGradient></defs>"
                   "<rect x=\"10\" y=\"10\" width=\"100\" height=\"50\" fill=\"url(#g)\"/>"));
    p.Paint(200, 200);
    TCall g = p.One("FillGradient");
    // The first four numbers are the rectangle's box, 10 + 100 = 110 and 10 + 50 = 60. The last
    // one is 1 for a gradient measured in the object's box and 0 for user space.
    EXPECT_THAT(g.P, ElementsAre(10, 10, 110, 60, 1));
    // Offsets may not go backwards: the third stop asks for 0.2 after one at 0.3, so it is raised
    // to 0.3. Both stops are kept, which gives a hard change from lime to blue there.
    EXPECT_THAT(p.Surface->Stops, ElementsAre("0:FF0000:1", "0.3:00FF00:1", "0.3:0000FF:1"));
}

// A gradient needs two stops to be one. With none the brush is clear, with a single stop it is
// solid in that stop's colour wherever its offset lies, and neither case reaches the surface as a
// gradient.
TEST(PaintStyle, GradientWithoutStopsPaintsNothingAndOneStopPaintsSolid) {
    TPainted p(Svg("width=\"200\" height=\"200\"",
                   "<defs><linearGradient id=\"none\"/><linearGradient id=\"one\">"
                   "<stop offset=\"0.5\" stop-color=\"#00FF00\"/></linearGradient></defs>"
                   "<rect width=\"10\" height=\"10\" fill=\"url(#none)\"/>"
                   "<rect width=\"20\" height=\"20\" fill=\"url(#one)\"/>"));
    p.Paint(200, 200);
    auto r = p.Named("FillRectangle");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].BrushStyle, qgbsClear);
    EXPECT_EQ(r[1].BrushStyle, qgbsSolid);
    EXPECT_EQ(r[1].BrushColor, 0x00FF00u);
    EXPECT_TRUE(p.Named("FillGradient").empty());
}

TEST(PaintStyle, UserSpaceGradientDefaultsAreFractionsOfTheViewport) {
    TPainted p(Svg("width=\"200\" height=\"100\"",
                   "<linearGradient id=\"l\" gradientUnits=\"userSpaceOnUse\"><stop "
                   "stop-color=\"red\"/><stop offset=\"1\"/></linearGradient>"
                   "<radialGradient id=\"r\" cx=\"0.3\"><stop stop-color=\"red\"/><stop "
                   "offset=\"1\"/></radialGradient><rect width=\"9\" height=\"9\" "
                   "fill=\"url(#l)\"/><rect width=\"9\" height=\"9\" fill=\"url(#r)\"/>"));
    p.Paint(200, 100);
    auto g = p.Named("FillGradient");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].P[4], 0); // user space
    // The radial one was set last: its focal point defaults to its centre.
    EXPECT_THAT(p.Surface->GradientGeometry, ElementsAre(0.3, 0.5, 0.5, 0.3, 0.5, 0));
    p.Surface->Calls.clear();
    // The surface keeps just the geometry set last. Taking out the radial gradient, the root's
    // second child, leaves the linear one as the last to be set, so its numbers can be read.
    p.Manager.RootSVG()->Delete(1);
    p.Paint(200, 100);
    // In user space the fractions become lengths of the 200 x 100 viewport: x from 0 to 200, and y
    // at 0.5 * 100 = 50 for both ends.
    EXPECT_THAT(p.Surface->GradientGeometry, ElementsAre(0, 50, 200, 50)); // 0 %, 50 %, 100 %
}

TEST(PaintStyle, FillOpacityOfAGradientFillIsAppliedOnce) {
    TPainted p(Svg("width=\"200\" height=\"200\"",
                   "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\" "
                   "stop-opacity=\"0.5\"/><stop offset=\"1\" stop-color=\"blue\"/>"
                   "</linearGradient></defs><rect width=\"10\" height=\"10\" "
                   "fill=\"url(#g)\" fill-opacity=\"0.5\"/>"));
    p.Paint(200, 200);
    EXPECT_DOUBLE_EQ(p.One("FillGradient").BrushOpacity, 0.5); // the surface applies it
    // The stops keep their own opacities. Had the painter multiplied the fill's 0.5 into them as
    // well, they would read 0.25 and 0.5, and the fill opacity would take effect twice.
    EXPECT_THAT(p.Surface->Stops, ElementsAre("0:FF0000:0.5", "1:0000FF:1"));
}

// The exception is thrown while the group's scale is in force, in the middle of the walk. It must
// reach the caller, yet the paint still has to be ended and the saved states taken back, so that
// the surface can be used again.
TEST(PaintWalk, AFailingWalkEndsThePaintWithBalancedStacks) {
    TPainted p(Svg("width=\"100\" height=\"100\"", "<g transform=\"scale(2)\"><rect "
                                                   "width=\"1\" height=\"1\"/></g>"));
    struct TThrowing : TRecordingSurface {
        void FillRectangle(double, double, double, double) override {
            throw std::runtime_error("x");
        }
    };
    auto s = TQvGDIAbstract::Create<TThrowing>();
    TQvGDIPaintObjects painter(s.get());
    EXPECT_THROW(painter.Paint(0, 0, 100, 100, &p.Manager), std::runtime_error);
    EXPECT_EQ(s->PaintDepth, 0);
    EXPECT_TRUE(s->Drawing.Stack.empty());
}

// SVG's default stroke is none, unlike the default fill, which is black. The polygon is still sent
// as one call, with its outline switched off through the stroke style.
TEST(PaintStyle, ShapesWithoutStrokeAnywhereAreNotOutlined) {
    TPainted p(Svg("width=\"100\" height=\"100\"",
                   "<polygon points=\"10,10 90,10 50,90\" fill=\"#ff00ff\"/>"));
    p.Paint(100, 100);
    EXPECT_EQ(p.One("DrawPolygon").StrokeStyle, qgssClear);
}
