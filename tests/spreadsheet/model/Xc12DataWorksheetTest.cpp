// The sheet list, a sheet's members and defaults, columns and the quoted name.
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include "TestClassFactory.h"

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>

using namespace xls;
using xls::test::TTestClassFactory;

namespace {

using Book = xls::test::TTestBook;

} // namespace

TEST(Worksheets, AddAndInsertNumberSheets) {
    Book b;
    b.Sheets.Add()->Name = "One";
    b.Sheets.Add()->Name = "Two";
    EXPECT_EQ(3, b.Sheets.Add(-1)->SheetId);
    EXPECT_EQ(7, b.Sheets.Add(7)->SheetId);
    EXPECT_EQ(3, b.Sheets[3].Index());

    Book c;
    c.Sheets.Add()->Name = "One";
    c.Sheets.Add()->Name = "Two";
    TXc12DataWorksheet* s = c.Sheets.Insert(0);
    EXPECT_EQ(0, s->Index());
    EXPECT_EQ(3, s->SheetId);
    EXPECT_EQ(1, c.Sheets[1].Index());
    EXPECT_EQ("One", c.Sheets[1].Name);
    EXPECT_EQ(2, c.Sheets[2].Index());
}

TEST(Worksheets, FindFoldsLettersAndFindsByCellStore) {
    Book b;
    b.Sheets.Add()->Name = "Data";
    b.Sheets.Add()->Name = "Åsa";
    EXPECT_EQ(0, b.Sheets.Find("DATA"));
    EXPECT_EQ(1, b.Sheets.Find("åSA"));
    EXPECT_EQ(-1, b.Sheets.Find("Dat"));
    EXPECT_EQ(&b.Sheets[1], b.Sheets.FindSheetFromCells(&b.Sheets[1].Cells()));
    TXLSCellMMU other(0, &b.SST, &b.Styles);
    EXPECT_EQ(nullptr, b.Sheets.FindSheetFromCells(&other));
    EXPECT_THROW(b.Sheets.GetItems(2), rtl::Exception);
}

TEST(Worksheets, ClearAlsoClearsStringsAndStyles) {
    Book b;
    b.Sheets.Add();
    b.SST.AddString("kept?");
    b.Styles.Fonts().Add()->Name = "Extra";
    const int32_t fonts = b.Styles.Fonts().Count();
    b.Sheets.Clear();
    EXPECT_EQ(0, b.Sheets.Count());
    EXPECT_EQ(0, b.SST.Count());
    EXPECT_EQ(fonts - 1, b.Styles.Fonts().Count());
}

TEST(Worksheet, NewSheetHasTheSchemaDefaults) {
    Book b;
    TXc12DataWorksheet& s = *b.Sheets.Add();
    ASSERT_EQ(1, s.SheetViews().Count());
    const TXc12SheetView& v = s.SheetViews()[0];
    EXPECT_TRUE(v.ShowGridLines);
    EXPECT_EQ(100, v.ZoomScale);
    EXPECT_EQ(64, v.ColorId);
    EXPECT_EQ(0, v.Selection.Count());
    EXPECT_EQ(x12pTopLeft, v.Pane.ActivePane);
    EXPECT_EQ(x12psSplit, v.Pane.State);
    EXPECT_FALSE(CellAreaAssigned(v.Pane.TopLeftCell));

    EXPECT_DOUBLE_EQ(0.7, s.PageMargins().Left);
    EXPECT_DOUBLE_EQ(0.7, s.PageMargins().Right);
    EXPECT_DOUBLE_EQ(0.75, s.PageMargins().Top);
    EXPECT_DOUBLE_EQ(0.75, s.PageMargins().Bottom);
    EXPECT_DOUBLE_EQ(0.3, s.PageMargins().Header);
    EXPECT_DOUBLE_EQ(0.3, s.PageMargins().Footer);

    const TXc12SheetProtection& p = s.SheetProtection();
    EXPECT_FALSE(p.Sheet);
    for (bool locked :
         {p.FormatCells, p.FormatColumns, p.FormatRows, p.InsertColumns, p.InsertRows,
          p.InsertHyperlinks, p.DeleteColumns, p.DeleteRows, p.Sort, p.AutoFilter, p.PivotTables})
        EXPECT_TRUE(locked);
    EXPECT_FALSE(p.SelectLockedCells);
    EXPECT_FALSE(p.SelectUnlockedCells);

    EXPECT_TRUE(s.SheetPr().Published_);
    EXPECT_TRUE(s.SheetPr().EnableFormatConditionsCalculation);
    EXPECT_EQ(exctUnassigned, s.SheetPr().TabColor.ColorType);
    EXPECT_TRUE(s.SheetPr().OutlinePr.SummaryBelow);
    EXPECT_TRUE(s.SheetPr().PageSetupPr.AutoPageBreaks);
    EXPECT_EQ(8, s.SheetFormatPr().BaseColWidth);
    EXPECT_EQ(100, s.PageSetup().Scale);
    EXPECT_EQ(x12oPortrait, s.PageSetup().Orientation);
    EXPECT_EQ(600, s.PageSetup().HorizontalDpi);
    EXPECT_EQ(x12smNone, s.SortState().SortMethod);
    EXPECT_FALSE(s.Autofilter().Active());
    EXPECT_EQ(x12dcfSum, s.DataConsolidate().Function);
    EXPECT_EQ(x12ptFullwidthKatakana, s.PhoneticPr().Type);
    EXPECT_EQ(&s, s.ConditionalFormatting().Xc12Sheet());
    // The factory made the sheet's lists, the sheet's autofilter with the sheet as owner.
    for (auto k : {xcftMergedCells, xcftHyperlinks, xcftDataValidations, xcftConditionalFormats,
                   xcftAutofilter, xcftDrawing})
        EXPECT_EQ(1, b.Factory.Made[k]) << ClassFactoryTypeName(k);
}

TEST(Worksheet, ClearEmptiesEverythingButTheIdentity) {
    Book b;
    TXc12DataWorksheet& s = *b.Sheets.Add(4);
    s.Name = "Kept";
    s.RId = "rId4";
    s.State = x12vHidden;
    s.Cells().UpdateFloat(1, 1, 2.5, 0);
    s.Columns().Add()->Max = 3;
    s.Comments().Add()->SetCol(1);
    s.Comments().Authors().Add("A");
    s.Tables().Add();
    s.MergedCells().Add(TXLSCellArea{0, 1, 0, 1});
    s.Hyperlinks().Add();
    s.ConditionalFormatting().AddCF()->SQRef.Add(0, 0);
    s.DataValidations().AddDV();
    s.DataValidations().DisablePrompts = true;
    s.SheetViews().Add()->Selection.Add();
    s.PageMargins().Left = 2;
    s.RowBreaks().Add();
    s.Scenarios().Add();
    s.Scenarios().Sqref.Add(1, 1);
    s.CellWatches().Add("B2");
    s.VmlDrawingRels().Add("rel");
    s.VmlDrawing().LoadFromString("<xml><v:shape/></xml>");
    s.Autofilter().Ref = SetCellArea(0, 0, 2, 5);

    s.Clear();
    EXPECT_EQ(1, s.SheetViews().Count());
    EXPECT_EQ(0, s.SheetViews()[0].Selection.Count());
    EXPECT_TRUE(s.Cells().GetEmpty(1, 1));
    EXPECT_EQ(0, s.Columns().Count());
    EXPECT_EQ(0, s.Comments().Count());
    EXPECT_EQ(0, s.Comments().Authors().Count());
    EXPECT_EQ(0, s.Tables().Count());
    EXPECT_EQ(0, s.MergedCells().Count());
    EXPECT_EQ(0, s.Hyperlinks().Count());
    EXPECT_EQ(0, s.ConditionalFormatting().Count());
    EXPECT_EQ(0, s.DataValidations().Count());
    EXPECT_FALSE(s.DataValidations().DisablePrompts);
    EXPECT_DOUBLE_EQ(0.7, s.PageMargins().Left);
    EXPECT_EQ(0, s.RowBreaks().Count());
    EXPECT_EQ(0, s.Scenarios().Count());
    EXPECT_EQ(0, s.Scenarios().Sqref.Count());
    EXPECT_EQ(0, s.CellWatches().Count());
    EXPECT_EQ(0, s.VmlDrawingRels().Count());
    EXPECT_TRUE(s.VmlDrawing().Empty());
    EXPECT_FALSE(s.Autofilter().Active());
    EXPECT_EQ("Kept", s.Name);
    EXPECT_EQ(4, s.SheetId);
    EXPECT_EQ("rId4", s.RId);
    EXPECT_EQ(x12vHidden, s.State);
}

TEST(Worksheet, QuotedNameReadsBackAsTheName) {
    struct Case {
        const char* Name;
        const char* Quoted;
    };
    const Case cases[] = {
        {"Sheet1", "Sheet1"},
        {"", ""},
        {"Sales2024", "Sales2024"},
        {"Total", "Total"},
        {"My Sheet", "'My Sheet'"},
        {"Blad Å", "'Blad Å'"},
        {"Lön", "'Lön'"},
        {"O'Neil", "'O''Neil'"},
        {"2024", "'2024'"},
        {"1Q", "'1Q'"},
        {"A1", "'A1'"},
        {"xfd1048576", "'xfd1048576'"},
        {"ABC12", "'ABC12'"},
        {"R1C1", "'R1C1'"},
        {"R", "'R'"},
        {"rc", "'rc'"},
        {"C3", "'C3'"},
        {"R2", "'R2'"},
        {"RCX", "RCX"},
        {"Report", "Report"},
    };
    Book b;
    TXc12DataWorksheet& s = *b.Sheets.Add();
    for (const Case& c : cases) {
        s.Name = c.Name;
        EXPECT_EQ(c.Quoted, s.GetQuotedName()) << c.Name;
    }
}

TEST(Columns, HitClassifiesRangesAgainstTheRecord) {
    TXc12Column c;
    c.Min = 3;
    c.Max = 5;
    struct Case {
        int32_t A, B;
        TXc12ColumnHit Hit;
    };
    const Case cases[] = {
        {0, 1, xchLess},         {2, 4, xchCol2},      {3, 5, xchMatch},  {3, 4, xchCol1Match},
        {2, 6, xchTargetInside}, {4, 5, xchCol2Match}, {4, 4, xchInside}, {4, 7, xchCol1},
        {6, 9, xchGreater},      {5, 3, xchInside},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.Hit, c.Hit(k.A, k.B)) << k.A << ".." << k.B;
    try {
        c.Hit(6, 4);
        FAIL();
    } catch (const EXLSError& e) {
        EXPECT_STREQ("Column hit error", e.what());
    }
    EXPECT_EQ(xchLess, c.Hit(2));
    EXPECT_EQ(xchInside, c.Hit(5));
    EXPECT_EQ(xchGreater, c.Hit(6));
}

TEST(Columns, RecordsCompareAndEmptySlotsPack) {
    TXc12Columns cols;
    TXc12Column* a = cols.Add();
    a->Min = 1;
    a->Max = 2;
    a->Width = 10.5;
    auto b = std::make_unique<TXc12Column>();
    b->Assign(*a);
    b->Min = 4;
    b->Max = 4;
    EXPECT_EQ(1, cols.Add(std::move(b), nullptr));
    EXPECT_TRUE(cols.GetItems(0)->EqualProps(*cols.GetItems(1)));
    EXPECT_FALSE(cols.GetItems(0)->Equal(*cols.GetItems(1)));
    cols.NilAndDelete(0);
    EXPECT_EQ(2, cols.Count());
    EXPECT_EQ(nullptr, cols.GetItems(0));
    cols.Pack();
    ASSERT_EQ(1, cols.Count());
    EXPECT_EQ(4, cols.GetItems(0)->Min);
}

// Members are made eagerly, so a bloated default shows here: 1,000 empty sheets stay within
// 32 KiB each; the aim is 8 KiB (about 4 KiB today). Counted as heap bytes in use, which a test
// process that has already peaked still shows exactly.
// (Under AddressSanitizer the allocator keeps its own counts and this shows no growth.)
TEST(Worksheets, EmptySheetsAreSmall) {
    Book b;
    const std::size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    for (int i = 0; i < 1000; ++i)
        b.Sheets.Add();
    const std::size_t grown = mallinfo2().uordblks + mallinfo2().hblkhd - before;
    EXPECT_LE(grown, 1000u * 8 * 1024) << grown << " bytes for 1,000 sheets";
    std::printf("1,000 empty sheets: %zu bytes each\n", grown / 1000);
}

// A reader states the used area it found; the cells recompute it when asked.
TEST(Worksheet, DimensionIsSetAndRecomputedFromTheCells) {
    Book b;
    TXc12DataWorksheet& s = *b.Sheets.Add(1);
    s.SetDimension(TXLSCellArea{2, 9, 1, 4});
    EXPECT_EQ(2, s.GetDimension().Row1);
    EXPECT_EQ(9, s.GetDimension().Row2);
    EXPECT_EQ(1, s.GetDimension().Col1);
    EXPECT_EQ(4, s.GetDimension().Col2);
    s.Cells().UpdateFloat(2, 299, 1.0, 0);
    EXPECT_FALSE(s.Cells().CalcDimensions());
    EXPECT_EQ(299, s.GetDimension().Row1);
    EXPECT_EQ(299, s.GetDimension().Row2);
    EXPECT_EQ(2, s.GetDimension().Col1);
    EXPECT_EQ(2, s.GetDimension().Col2);
}
