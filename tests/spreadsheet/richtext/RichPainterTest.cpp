// The cell painter's layout on a canvas of fixed metrics: every character 10 wide (20 in a
// font of 20 points or more), ascent 8 and descent 2.
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/richtext/XLSRichPainter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xls;

namespace {

// Lays out text with the rich painter on a fake canvas and compares the rows, positions and drawn
// pieces with values worked out by hand. The painter sets a font, asks the canvas for widths and
// metrics, breaks the text into rows and then draws. The canvas answers from the last font set and
// records each piece drawn as "x,y text". As its numbers do not depend on installed fonts, the
// results are the same on every machine.
class TFixedCanvas : public TXLSRichCanvas {
public:
    // Without a font the narrow metrics apply.
    void SetFont(const TXc12Font* AFont) override { FWide = AFont && AFont->Size >= 20; }
    int32_t TextWidth(std::string_view AText) override {
        int32_t n = 0;
        for (unsigned char c : AText)
            n += (c & 0xC0) != 0x80;
        return n * (FWide ? 20 : 10);
    }
    void FontMetrics(int32_t& AAscent, int32_t& ADescent) override {
        AAscent = FWide ? 16 : 8;
        ADescent = 2;
    }
    void TextOut(int32_t AX, int32_t AY, std::string_view AText) override {
        Out.push_back(std::to_string(AX) + "," + std::to_string(AY) + " " + std::string(AText));
    }
    std::vector<std::string> Out;

private:
    bool FWide = false;
};

std::vector<std::string> Rows(TXLSRichPainter& P) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < P.RowCount(); ++i)
        v.push_back(P.RowText(i));
    return v;
}

} // namespace

TEST(RichPainter, RowBreaking) {
    struct TCase {
        std::string Text;
        int32_t Width; // CalcHeight's paint width
        std::vector<std::string> Rows;
    };
    // A width of 9, 19 or 49 holds one, two or five characters of 10, so a row may reach one unit
    // past the number given. A blank at the end of a row stays with it but takes no room: "ab cd "
    // fits where five characters do.
    const std::vector<TCase> cases = {
        {"abc def", -1, {"a", "b", "c ", "d", "e", "f"}}, // no width: a character a row
        {"ab cd", 9, {"a", "b ", "c", "d"}},              // one character
        {"abcdefgh ij", 49, {"abcde", "fgh ", "ij"}},     // a word wider than the row
        {"ab cd ef", 49, {"ab cd ", "ef"}},
        {"ab\r\ncd\ref\ngh", 200, {"ab", "cd", "ef", "gh"}}, // hard breaks
        {"a\n\nb", 200, {"a", "", "b"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 19, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"", 100, {}},
    };
    for (const TCase& c : cases) {
        TFixedCanvas canvas;
        TXLSRichPainter p(&canvas);
        p.AssignText(c.Text, nullptr, nullptr, 0);
        // Each row is 8 + 2 = 10 high, and empty text has no rows at all.
        EXPECT_EQ(p.CalcHeight(c.Width), int32_t(c.Rows.size()) * 10) << c.Text;
        EXPECT_EQ(Rows(p), c.Rows) << c.Text;
    }

    // Past 64 rows.
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "x\n";
    TFixedCanvas canvas;
    TXLSRichPainter p(&canvas);
    p.AssignText(many, nullptr, nullptr, 0);
    // The last line break ends row 100 and does not open an empty row after it.
    EXPECT_EQ(p.CalcHeight(500), 1000);
    EXPECT_EQ(p.RowCount(), 100);
}

TEST(RichPainter, FontsAlignmentAndDrawing) {
    TXc12Font small, big;
    small.Size = 10;
    big.Size = 24;
    TXc12XF xf;
    xf.SetFont(&small);
    xf.AlignmentW().HorizAlignment = chaCenter;
    xf.AlignmentW().VertAlignment = cvaBottom;
    // Each run gives the zero-based character where its font starts: the big one covers "BI" at 3
    // and 4, and the small one returns at "G". Text before the first run takes the font of the
    // cell format.
    const TXc12FontRun runs[] = {{3, &big}, {5, &small}};
    TFixedCanvas canvas;
    TXLSRichPainter p(&canvas);
    p.AssignText("ab BIG cd\r\nef", &xf, runs, 2);
    EXPECT_EQ(p.HorizAlign(), chaCenter);
    // "ab " (30) + "BI" (40) + "G cd" (40), then "ef".
    EXPECT_EQ(p.CalcWidth(), 110);
    p.DrawText(10, 20, 210, 120);
    ASSERT_EQ(p.RowCount(), 2);
    EXPECT_EQ(p.Rows(0).Width, 110);
    // A row takes the ascent of its tallest font, so all its pieces share one baseline.
    EXPECT_EQ(p.Rows(0).Ascent, 16);
    EXPECT_EQ(p.TotHeight(), 18 + 10);
    // Bottom: the text ends at 120; centred rows: 10 + 100 - 55 = 55, 10 + 100 - 10 = 100.
    EXPECT_EQ(canvas.Out,
              (std::vector<std::string>{"55,108 ab ", "85,108 BI", "125,108 G cd", "100,118 ef"}));

    // The Part's placements for a row of width 40 and a text 30 high.
    TXLSRichRow row;
    row.Width = 40;
    // Between 10 and 110 a row of 40 is centred at 60 - 20 = 40 and right-aligned at 110 - 40 =
    // 70. The other alignments start at the left edge.
    const std::vector<std::pair<TXc12HorizAlignment, int32_t>> xs = {
        {chaGeneral, 10}, {chaLeft, 10}, {chaCenter, 40}, {chaRight, 70}, {chaFill, 10}};
    for (const auto& [a, x] : xs) {
        p.SetHorizAlign(a);
        EXPECT_EQ(p.CalcX(10, 110, row), x) << int(a);
    }
    TXLSRichPainter q(&canvas);
    q.AssignText("a\nb\nc", nullptr, nullptr, 0);
    EXPECT_EQ(q.CalcHeight(100), 30);
    // Between 20 and 120 a text of 30 is centred at 70 - 15 = 55 and bottom-aligned at 120 - 30 =
    // 90. Justified text starts at the top.
    const std::vector<std::pair<TXc12VertAlignment, int32_t>> ys = {
        {cvaTop, 20}, {cvaCenter, 55}, {cvaBottom, 90}, {cvaJustify, 20}};
    for (const auto& [a, y] : ys) {
        q.SetVertAlign(a);
        EXPECT_EQ(q.CalcY(20, 120), y) << int(a);
    }

    // A second text replaces the first.
    q.AssignText("z", nullptr, nullptr, 0);
    ASSERT_EQ(q.CharRuns().Count(), 1);
    EXPECT_EQ(q.CharRuns().GetItems(0)->FText, "z");
    EXPECT_EQ(q.HorizAlign(), chaGeneral);
    // The loop above left cvaJustify set; assigning text without a format puts the alignment back
    // to the top.
    EXPECT_EQ(q.VertAlign(), cvaTop);
    TXLSRichPainter empty(&canvas);
    EXPECT_EQ(empty.CalcWidth(), 0);
}
