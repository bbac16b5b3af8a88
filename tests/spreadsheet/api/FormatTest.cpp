// Formatting cells, rows, columns and areas through the object model: the formatted objects
// and their edit cycle, rows over the row headers, columns over the column records, the
// formatting command with its parts, applying it, the number-format builder and ranges.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSRange5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

using namespace xls;

namespace {

// Drives formatting on a fresh one-sheet workbook per test and checks the result at two levels:
// the values the API reads back, and the shared format records and column records beneath. Book
// bundles the workbook with shortcuts to its first sheet, its style sheet and the format record
// behind a cell. Comparing those record pointers and their use counts shows whether cells share a
// format and whether an edit gives back what it took. Row and column tests go through Items, then
// look at headers, record ranges and outline state after each step.
struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSWorksheet& S() { return *C.Items(0); }
    TXc12DataStyleSheet& Styles() { return C.Manager()->StyleSheet(); }
    TXc12XF* XF(int32_t ACol, int32_t ARow) { return S().CellFormat(ACol, ARow).XF(); }
    TTabulon5 C;
};

// Returns the text of a thrown standard exception, or a fixed marker when nothing is thrown, so
// one EXPECT_EQ checks both that a call fails and with which words.
std::string Message(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

constexpr TXc12FontStyles kBold = FontStyleBit(xfsBold);

} // namespace

// ---- Formatted objects ----------------------------------------------------------------------

TEST(FormattedObj, CellsChangeOnlyTheirOwnFormat) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 1);
    s.SetAsFloat(1, 0, 2);
    s.SetAsFloat(2, 0, 3);
    s.Cell(0, 0)->SetFontName("Arial");
    s.Cell(1, 0)->SetFontName("Arial");
    // Compares pointers, not contents: two cells given the same font separately must arrive at the
    // very same record.
    EXPECT_EQ(b.XF(0, 0), b.XF(1, 0)) << "alike cells share one format";
    // The record is shared at this point, so the edit has to move this cell to another one;
    // changing it in place would also resize the font of cell (0, 0).
    s.Cell(1, 0)->SetFontSize(14);
    EXPECT_EQ(b.XF(0, 0)->Font()->Size, 11) << "the other cell keeps its format";
    EXPECT_EQ(b.XF(1, 0)->Font()->Name, "Arial");
    // Format 0 is the workbook's default; the third cell was never formatted and must still use
    // it.
    EXPECT_EQ(b.XF(2, 0)->Index(), 0);
    // The same value again leaves the format as it is.
    int32_t before = b.XF(0, 0)->Index();
    // The use count is compared as well as the index, because a repeated edit could end on the
    // right format and still count the cell twice.
    int32_t uses = b.XF(0, 0)->RefCount();
    s.Cell(0, 0)->SetFontName("Arial");
    EXPECT_EQ(b.XF(0, 0)->Index(), before);
    EXPECT_EQ(b.XF(0, 0)->RefCount(), uses);
}

TEST(FormattedObj, PropertiesReadBackAndKeepEachOther) {
    Book b;
    TXLSWorksheet& s = b.S();
    // A blank cell has to be stored first, since Cell returns null where the sheet holds nothing.
    s.SetAsBlank(0, 0, true);
    EXPECT_EQ(s.Cell(5, 5), nullptr) << "no cell object where nothing is stored";
    TXLSCell& c = *s.Cell(0, 0);
    EXPECT_FALSE(c.IsFormatted());
    // The size is held in twentieths of a point: 220 is 11 points, and 230 reads back as 11.5.
    EXPECT_EQ(c.FontSize20(), 220);
    c.SetFontSize20(230);
    EXPECT_EQ(s.Cell(0, 0)->FontSize(), 11.5);
    s.Cell(0, 0)->SetShrinkToFit(true);
    s.Cell(0, 0)->SetWrapText(true);
    EXPECT_TRUE(s.Cell(0, 0)->ShrinkToFit());
    EXPECT_TRUE(s.Cell(0, 0)->WrapText());
    s.Cell(0, 0)->SetFillPatternForeColorRGB(0x123456);
    // An RGB colour has no palette entry, so the indexed getter answers xc0 while the RGB getter
    // gives the value. Setting the colour also turns the pattern solid, without which the fill
    // would not show.
    EXPECT_EQ(s.Cell(0, 0)->FillPatternForeColor(), xc0);
    EXPECT_EQ(s.Cell(0, 0)->FillPatternForeColorRGB(), 0x123456u);
    EXPECT_EQ(s.Cell(0, 0)->FillPatternPattern(), efpSolid);
    s.Cell(0, 0)->SetBorderBottomStyle(cbsThick);
    s.Cell(0, 0)->SetBorderBottomColor(xcRed);
    EXPECT_EQ(s.Cell(0, 0)->BorderBottomColor(), xcRed);
    EXPECT_EQ(s.Cell(0, 0)->BorderBottomStyle(), cbsThick);
    s.Cell(0, 0)->SetNumberFormat("   ");
    EXPECT_EQ(s.Cell(0, 0)->Style()->NumFmt(), b.Styles().NumFmts().DefaultNumFmt())
        << "a blank code changes nothing";
    EXPECT_TRUE(s.Cell(0, 0)->IsFormatted());
    // Back to format 0: the old format loses the cell's use.
    TXc12XF* old = b.XF(0, 0);
    // The old record and its count are taken before the reset, because afterwards the cell no
    // longer leads to it.
    int32_t uses = old->RefCount();
    s.Cell(0, 0)->SetDefaultFormat();
    EXPECT_EQ(b.XF(0, 0)->Index(), 0);
    EXPECT_EQ(old->RefCount(), uses - 1);
    // Resetting the format must not remove the cell; it is still stored as a blank.
    EXPECT_EQ(s.CellType(0, 0), xctBlank);
}

// Writing the colour record goes through the editor: a cell sharing the font keeps its colour.
TEST(FormattedObj, FontColorXc12ChangesOnlyThatCell) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 1);
    s.SetAsFloat(0, 1, 2);
    s.Cell(0, 0)->SetFontName("Arial");
    s.Cell(0, 1)->SetFontName("Arial");
    // Without a shared font the test would pass trivially, so sharing is asserted before the
    // colour changes.
    ASSERT_EQ(b.XF(0, 0)->Font(), b.XF(0, 1)->Font());
    s.Cell(0, 0)->SetFontColorXc12(RGBColorToXc12(0xFF0000));
    EXPECT_EQ(s.Cell(0, 0)->FontColor(), 0xFF0000u);
    EXPECT_EQ(s.Cell(0, 1)->FontColor(), 0u);
    // The colour type is compared with that of the default font, as a changed type could still
    // read back as 0.
    EXPECT_EQ(s.CellFormat(0, 1).FontColor().ColorType, b.Styles().Fonts()[0]->Color.ColorType);
}

// ---- Rows -----------------------------------------------------------------------------------

TEST(Rows, DefaultsAndHeights) {
    Book b;
    TXLSRows& rows = b.S().Rows();
    TXLSRow& r = rows.Items(5);
    EXPECT_FALSE(r.Assigned());
    // Heights are in twentieths of a point: 300 is 15 points, or 20 pixels at 96 dots per inch.
    EXPECT_EQ(r.Height(), 300);
    EXPECT_EQ(r.HeightPt(), 15);
    EXPECT_EQ(r.PixelHeight(), 20);
    EXPECT_EQ(rows.DefaultPixelHeight(), 20);
    r.SetHeight(300);
    EXPECT_FALSE(rows.Items(5).Assigned()) << "the default height makes no header";
    rows.Items(5).SetHeightPt(20);
    EXPECT_EQ(rows.Items(5).Height(), 400);
    EXPECT_TRUE(rows.Items(5).CustomHeight());
    rows.Items(5).SetHeight(300);
    // Once a header exists, writing the default height clears the custom flag and the header need
    // not go.
    EXPECT_FALSE(rows.Items(5).CustomHeight());
    // Kept within the file format's limits.
    rows.Items(6).SetHeight(70000);
    // 8190 is 409.5 points, the largest height kept; larger values are cut to it. Outline levels
    // are likewise cut to 7.
    EXPECT_EQ(rows.Items(6).Height(), 8190);
    rows.Items(6).SetOutlineLevel(9);
    EXPECT_EQ(rows.Items(6).OutlineLevel(), 7);
    // A negative level is ignored and makes no header, while level 0 does make one, although both
    // leave the row ungrouped.
    rows.Items(7).SetOutlineLevel(-1);
    EXPECT_FALSE(rows.Items(7).Assigned());
    rows.Items(7).SetOutlineLevel(0);
    EXPECT_TRUE(rows.Items(7).Assigned());
    rows.Items(8).SetPixelHeight(40);
    // 40 pixels are 30 points, hence 600.
    EXPECT_EQ(rows.Items(8).Height(), 600);
    // Items hands out one shared object and points it at the row asked for last. A reference kept
    // from an earlier call therefore speaks for another row after the next call, which is why the
    // tests keep asking Items again.
    EXPECT_EQ(&rows.Items(1), &rows.Items(2));
    EXPECT_EQ(rows.Items(2).Index(), 2);
}

TEST(Rows, FormatKeepsHeightAndRestylesStoredCellsOnly) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(1, 3, 1);
    s.SetAsFloat(4, 3, 2);
    s.Rows().Items(3).SetHeight(500);
    s.Rows().Items(3).SetOutlineLevel(2);
    s.Rows().Items(3).SetHidden(true);
    // The format is set last, on a header that already has height, level and hidden flag, so the
    // checks below would show any of them being lost.
    s.Rows().Items(3).SetFontStyle(kBold);
    TXLSRow& r = s.Rows().Items(3);
    EXPECT_EQ(r.Height(), 500);
    EXPECT_EQ(r.OutlineLevel(), 2);
    EXPECT_TRUE(r.Hidden());
    EXPECT_TRUE(r.FontStyle() & kBold);
    EXPECT_TRUE(b.XF(1, 3)->Font()->Has(xfsBold));
    EXPECT_TRUE(b.XF(4, 3)->Font()->Has(xfsBold));
    // Column 2 lies between the two stored cells, where filling the whole row would have added
    // one.
    EXPECT_FALSE(s.FindCell(2, 3)) << "no cell added";
}

TEST(Rows, OutlineGroupsCollapseAndExpand) {
    Book b;
    TXLSRows& rows = b.S().Rows();
    // Row 0 has no row above it that could form a group, so the toggle does nothing and makes no
    // header.
    rows.ToggleGrouped(0);
    EXPECT_FALSE(rows.Items(0).Assigned());
    for (int r = 3; r <= 5; ++r)
        rows.Items(r).SetOutlineLevel(1);
    rows.Items(6).SetOutlineLevel(0);
    // The button row is the one below its group: row 6 at level 0 controls rows 3 to 5 at level 1,
    // and it carries the collapsed mark.
    rows.ToggleGrouped(6);
    for (int r = 3; r <= 5; ++r)
        EXPECT_TRUE(rows.Items(r).Hidden()) << r;
    EXPECT_TRUE(rows.Items(6).CollapsedOutline());
    rows.ToggleGrouped(6);
    for (int r = 3; r <= 5; ++r)
        EXPECT_FALSE(rows.Items(r).Hidden()) << r;
    EXPECT_FALSE(rows.Items(6).CollapsedOutline());

    // A collapsed nested group (rows 10-11 at level 2, button row 12) stays hidden.
    for (int r = 9; r <= 13; ++r)
        rows.Items(r).SetOutlineLevel(1);
    // Row 12 keeps level 1, so it is the button of rows 10 and 11 and at the same time a member of
    // the outer group, whose button is row 14.
    rows.Items(10).SetOutlineLevel(2);
    rows.Items(11).SetOutlineLevel(2);
    rows.Items(14).SetOutlineLevel(0);
    rows.ToggleGrouped(12);
    ASSERT_TRUE(rows.Items(10).Hidden());
    rows.ToggleGrouped(14); // collapse the outer group
    rows.ToggleGrouped(14); // and expand it again
    // Expanding row 14 shows the level 1 rows again, but rows 10 and 11 belong to the collapse
    // made at row 12 and wait for that button.
    EXPECT_FALSE(rows.Items(13).Hidden());
    EXPECT_FALSE(rows.Items(9).Hidden());
    EXPECT_TRUE(rows.Items(10).Hidden());
    EXPECT_TRUE(rows.Items(11).Hidden());
}

TEST(Rows, ToggleGroupedAllAndLastVisibleRow) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 1, 1);
    for (int r = 2; r <= 3; ++r)
        s.Rows().Items(r).SetOutlineLevel(1);
    s.SetAsFloat(0, 5, 1);
    s.Rows().ToggleGroupedAll(1);
    EXPECT_TRUE(s.Rows().Items(2).Hidden());
    EXPECT_TRUE(s.Rows().Items(3).Hidden());
    // Row 4 has neither a cell nor settings of its own, yet it follows the group and must receive
    // the collapsed mark.
    EXPECT_TRUE(s.Rows().Items(4).CollapsedOutline());
    EXPECT_FALSE(s.Rows().Items(1).Hidden());

    // Only computed: later rows still show their own settings.
    for (int r = 65530; r <= 65535; ++r)
        s.Rows().Items(r).SetHidden(true);
    s.Rows().Items(70000).SetHeight(600);
    // The search covers rows up to 65535: with 65530 to 65535 hidden it answers 65529, even though
    // row 70000 has a height of its own.
    EXPECT_EQ(s.Rows().CalcLastVisibleRow(), 65529);
    EXPECT_EQ(s.Rows().Items(70000).Height(), 600);
}

// ---- Columns --------------------------------------------------------------------------------

TEST(Columns, WidthsInEveryUnit) {
    Book b;
    TXLSColumns& cols = b.S().Columns();
    // Widths are in 256ths of a character. At 7 pixels per character, 64 pixels are 64 * 256 / 7 =
    // 2340.57, cut to 2340.
    EXPECT_EQ(cols.DefaultWidth(), 2340);
    EXPECT_EQ(cols.StdFontWidth(), 7);
    TXc12Columns other;
    other.DefColWidth = 8.43;
    // 8.43 characters times 256 is 2158.08, cut to 2158. The columns object is built over separate
    // records, so the sheet's own default stays as it was.
    EXPECT_EQ(TXLSColumns(&other, &b.Styles()).DefaultWidth(), 2158);
    TXLSColumn& c = cols.Items(5);
    EXPECT_EQ(c.Width(), 2340);
    EXPECT_EQ(c.PixelWidth(), 64);
    // PixelWidth2 comes out 5 pixels above PixelWidth for this column, and the default pixel width
    // below agrees with the larger figure.
    EXPECT_EQ(c.PixelWidth2(), 69);
    EXPECT_EQ(c.WidthPt(), 48);
    EXPECT_FALSE(c.Hidden());
    EXPECT_EQ(c.OutlineLevel(), 0);
    EXPECT_EQ(cols.DefaultPixelWidth(), 69);
    // A written pixel width reads back as written.
    for (int px = 1; px <= 400; ++px) {
        // Conversion loses a fraction on the way in: 64 pixels are stored as 2340, which is 63.98
        // pixels again. Reading must make up for that, so every width from 1 to 400 is tried.
        cols.Items(3).SetPixelWidth(px);
        ASSERT_EQ(cols.Items(3).PixelWidth(), px) << px;
    }
    cols.Items(3).SetWidthPt(48);
    EXPECT_EQ(cols.Items(3).PixelWidth(), 64);
}

TEST(Columns, RecordsSplitMergeAndStaySorted) {
    Book b;
    TXLSColumns& cols = b.S().Columns();
    TXc12Columns& recs = cols.Records();
    cols.SetColWidth(0, 9, 3000);
    // Changing one column inside the record 0-9 cuts it into 0-2, 3 and 4-9, and the outer two
    // keep width 3000.
    cols.Items(3).SetWidth(4000);
    ASSERT_EQ(recs.Count(), 3);
    EXPECT_EQ(recs.GetItems(0)->Max, 2);
    EXPECT_EQ(recs.GetItems(1)->Min, 3);
    EXPECT_EQ(recs.GetItems(2)->Min, 4);
    cols.Items(3).SetWidth(3000);
    EXPECT_EQ(recs.Count(), 3) << "alike records stay apart until a later edit compacts";

    cols.Clear();
    cols.Items(1).SetHidden(true);
    cols.Items(2).SetHidden(true);
    // Column 2 becomes equal to its neighbour during its own edit, so both end in the single
    // record 1-2.
    ASSERT_EQ(recs.Count(), 1);
    EXPECT_EQ(recs.GetItems(0)->Min, 1);
    EXPECT_EQ(recs.GetItems(0)->Max, 2);
    cols.Items(2).SetCollapsedOutline(true);
    EXPECT_TRUE(cols.Items(2).CollapsedOutline());
}

TEST(Columns, RangeEdits) {
    Book b;
    TXLSColumns& cols = b.S().Columns();
    TXc12Columns& recs = cols.Records();
    // Lists the records as "Min-Max " in stored order, so one string comparison checks bounds,
    // order and number together.
    auto ranges = [&] {
        std::string r;
        for (int i = 0; i < recs.Count(); ++i)
            r += std::to_string(recs.GetItems(i)->Min) + "-" +
                 std::to_string(recs.GetItems(i)->Max) + " ";
        return r;
    };
    cols.SetColWidth(0, 9, 3000);
    // Clearing leaves a gap and moves nothing: 6-9 stays where it was.
    cols.ClearColumns(2, 5);
    EXPECT_EQ(ranges(), "0-1 6-9 ");
    cols.Clear();
    cols.SetColWidth(0, 9, 3000);
    cols.SetColWidth(12, 12, 3000);
    // Deleting takes the first and last column and closes the gap: 5-9 moves to 3-7 and 12 to 10.
    // The two parts of the old record stay separate.
    cols.DeleteColumns(3, 4);
    EXPECT_EQ(ranges(), "0-2 3-7 10-10 ");
    cols.Clear();
    cols.SetColWidth(10, 12, 1000);
    // The lower range is written second and must still come first in the list.
    cols.SetColWidth(0, 5, 3000);
    EXPECT_EQ(ranges(), "0-5 10-12 ");
    cols.Clear();
    cols.SetColWidth(16370, 16383, 3000);
    cols.SetColWidth(16375, 16383, 1000);
    // Columns pushed past the last one, 16383, are dropped. The record 16375-16383 keeps its part
    // before 16380, and the inserted columns get no record.
    cols.InsertColumns(16380, 10);
    EXPECT_EQ(ranges(), "16370-16374 16375-16379 ");
    cols.CopyColumns(16370, 16371, 0);
    EXPECT_EQ(ranges(), "0-1 16370-16374 16375-16379 ");
    // Moving takes the source away: 0-1 disappears and 100-101 appears, in sorted place.
    cols.MoveColumns(0, 1, 100);
    EXPECT_EQ(ranges(), "100-101 16370-16374 16375-16379 ");
    // A reversed range and one that passes column 16383 are refused alike, with the same message.
    EXPECT_EQ(Message([&] { cols.SetColWidth(3, 2, 512); }), "Invalid columns");
    EXPECT_EQ(Message([&] { cols.ClearColumns(0, 16384); }), "Invalid columns");
    // Clearing gives the record formats' uses back.
    cols.Clear();
    cols.Items(4).SetFontName("Arial");
    TXc12XF* xf = cols.Items(4).Style();
    EXPECT_EQ(xf->RefCount(), 1);
    // The inserted columns take the format of the column before them by widening its record to
    // 4-6. It is still one record, so the format still has one use.
    cols.InsertColumnsKeepFmt(5, 2);
    EXPECT_EQ(ranges(), "4-6 ");
    EXPECT_EQ(xf->RefCount(), 1);
    cols.ClearColumns(0, 100);
    EXPECT_EQ(xf->RefCount(), 0);
}

TEST(Columns, OutlineGroups) {
    Book b;
    TXLSColumns& cols = b.S().Columns();
    for (int c = 2; c <= 4; ++c)
        cols.Items(c).SetOutlineLevel(1);
    cols.ToggleGroupedAll(1);
    for (int c = 2; c <= 4; ++c)
        EXPECT_TRUE(cols.Items(c).Hidden()) << c;
    // The button column is the one to the right of the group, and it gets the mark although
    // nothing was set on it before.
    EXPECT_TRUE(cols.Items(5).CollapsedOutline());
    cols.ToggleGrouped(5);
    for (int c = 2; c <= 4; ++c)
        EXPECT_FALSE(cols.Items(c).Hidden()) << c;
    EXPECT_FALSE(cols.Items(5).CollapsedOutline());
}
