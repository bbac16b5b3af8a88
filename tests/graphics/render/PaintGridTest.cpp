// Grid (table) objects on the recording surface: cell rectangles, the separating lines, cell
// content clipped and placed in its cell, the cell text's alignment, and that painting asks
// for no repaint.
#include "PaintFixture.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIText.h"

#include <gmock/gmock.h>

using namespace zvtest;
using testing::ElementsAre;

namespace {

std::string GridSvg(const std::string& ARows, const std::string& AAttrs = "") {
    return Svg("xmlns:qv=\"q\" width=\"400\" height=\"300\"",
               "<qv:grid x=\"10\" y=\"20\" width=\"100\" height=\"60\" stroke=\"black\" " + AAttrs +
                   ">" + ARows + "</qv:grid>");
}

// ARows rows of ACols cells, each holding one text.
std::string Rows(int ARows, int ACols, const std::string& ACellAttrs = "") {
    std::string s;
    for (int r = 0; r < ARows; ++r) {
        s += "<qv:row>";
        for (int c = 0; c < ACols; ++c)
            s += "<qv:cell " + ACellAttrs + "><text x=\"3\" y=\"12\">R" + std::to_string(r) + "C" +
                 std::to_string(c) + "</text></qv:cell>";
        s += "</qv:row>";
    }
    return s;
}

TQvGDIGridObject* GridOf(TPainted& APainted) {
    return static_cast<TQvGDIGridObject*>(APainted.Manager.RootSVG()->GetItems(0));
}

std::vector<std::vector<double>> Points(const std::vector<TCall>& ACalls) {
    std::vector<std::vector<double>> out;
    for (const TCall& c : ACalls)
        out.push_back(c.P);
    return out;
}

} // namespace

TEST(PaintGrid, AutoSizedCellsShareTheBoxAndLinesSeparateThem) {
    TPainted p(GridSvg(Rows(3, 2)));
    p.Paint(400, 300);
    EXPECT_TRUE(p.Errors.empty());
    EXPECT_THAT(p.Named("FillRectangle").at(0).P, ElementsAre(10, 20, 110, 80));
    // Per row: each cell's left edge, then the row's top edge; none right or below.
    EXPECT_THAT(Points(p.Named("Line")),
                ElementsAre(ElementsAre(10, 20, 10, 40), ElementsAre(60, 20, 60, 40),
                            ElementsAre(10, 20, 110, 20), ElementsAre(10, 40, 10, 60),
                            ElementsAre(60, 40, 60, 60), ElementsAre(10, 40, 110, 40),
                            ElementsAre(10, 60, 10, 80), ElementsAre(60, 60, 60, 80),
                            ElementsAre(10, 60, 110, 60)));
    const auto clips = p.Named("BeginClipRect");
    ASSERT_EQ(clips.size(), 6u);
    EXPECT_THAT(clips[3].P, ElementsAre(60, 40, 110, 60));
    EXPECT_EQ(p.Surface->ClipRectDepth, 0);
    EXPECT_TRUE(p.Surface->Drawing.Stack.empty());
    // The texts are drawn in cell coordinates: a leading text at the cell's left edge.
    const auto texts = p.Named("TextOut");
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[3].Text, "R1C1");
    EXPECT_DOUBLE_EQ(texts[3].P[0], 60);
    EXPECT_DOUBLE_EQ(texts[3].P[1], 40 + 12);
}

TEST(PaintGrid, FixedSizesFromRowsAndCellsRunPastTheBox) {
    TPainted p(GridSvg("<qv:row><qv:cell width=\"80\"/><qv:cell/></qv:row><qv:row "
                       "height=\"10\"/>"));
    TQvGDIGridObject* grid = GridOf(p);
    grid->AutoSize()->SetAsBoolean(false);
    // Percentages: of the box's height and width.
    grid->GetRows(0)->Height()->SetAsFloat(0.5);
    grid->GetRows(0)->Height()->SetValPercent(true);
    grid->GetCells(1, 0)->Width()->SetAsFloat(0.4);
    grid->GetCells(1, 0)->Width()->SetValPercent(true);
    p.Paint(400, 300);
    EXPECT_THAT(Points(p.Named("BeginClipRect")),
                ElementsAre(ElementsAre(10, 20, 90, 50), ElementsAre(90, 20, 130, 50)));
    // A row without cells draws only its top edge.
    EXPECT_THAT(Points(p.Named("Line")).back(), ElementsAre(10, 50, 110, 50));
}

TEST(PaintGrid, CellTextFollowsTheCellAlignment) {
    const struct {
        const char* Anchor;
        double X;
        TQvGDIAlign Align;
    } cases[] = {{"start", 0, qgaLeading}, {"middle", 25, qgaCenter}, {"end", 50, qgaTrailing}};
    for (const auto& c : cases) {
        TPainted p(GridSvg(Rows(1, 2, std::string("text-anchor=\"") + c.Anchor + "\"")));
        p.Paint(400, 300);
        TQvGDITextObject* text = GridOf(p)->GetCells(1, 0)->Text();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->HAlign()->ValueEnum(), c.Align) << c.Anchor;
        EXPECT_DOUBLE_EQ(text->X(0), c.X) << c.Anchor;
        // The text "R0C1" is 24 units wide on this surface; the painter places it itself.
        const double left = 60 + c.X -
                            (c.Align == qgaCenter     ? 12
                             : c.Align == qgaTrailing ? 24
                                                      : 0);
        EXPECT_DOUBLE_EQ(p.Named("TextOut").at(1).P[0], left) << c.Anchor;
    }
}

TEST(PaintGrid, ACellWithoutTextIsPaintedAsAGroup) {
    TPainted p(GridSvg("<qv:row><qv:cell><rect x=\"2\" y=\"3\" width=\"4\" height=\"5\" "
                       "fill=\"red\"/></qv:cell></qv:row>"));
    p.Paint(400, 300);
    const auto rects = p.Named("FillRectangle");
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_THAT(rects[1].P, ElementsAre(12, 23, 16, 28));
    EXPECT_EQ(rects[1].BrushColor, 0xFF0000u);
}

// Storing the cell texts' alignment while painting neither repaints nor marks the drawing
// changed.
TEST(PaintGrid, PaintingAsksForNoRepaint) {
    TPainted p(GridSvg(Rows(2, 2, "text-anchor=\"end\"")));
    int repaints = 0;
    p.Manager.OnRepaint = [&](void*) { ++repaints; };
    p.Manager.SetAutoRepaint(true);
    p.Manager.SetDirty(false);
    repaints = 0;
    p.Paint(400, 300);
    EXPECT_EQ(repaints, 0);
    EXPECT_FALSE(p.Manager.Dirty());
    EXPECT_DOUBLE_EQ(GridOf(p)->GetCells(0, 0)->Text()->X(0), 50);
}

TEST(PaintGrid, AGridWithoutRowsDrawsItsBoxOnly) {
    TPainted p(GridSvg(""));
    p.Paint(400, 300);
    EXPECT_EQ(p.Named("FillRectangle").size(), 1u);
    EXPECT_TRUE(p.Named("Line").empty());
    EXPECT_EQ(p.One("FillRectangle").BrushStyle, qgbsClear); // no fill given: see-through
}
