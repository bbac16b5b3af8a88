// Structure edits of a worksheet: inserting and deleting rows and columns with every formula,
// name, merged area, validation, conditional format and hyperlink following; copying and
// moving cells; deleting with options; merging and grouping; the edit events.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSAutofilter5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSComments5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEvaluate5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataComments5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"
#include "spreadsheet/schema/pivot/PvtTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace xls;

namespace {

// Two sheets; Sheet1 holds A10 = 10, a formula =A10 in B1, a merged B6:C7, a validation on
// A5:A20, a conditional format on C5:C8 and a hyperlink on D10; Sheet2!B1 = Sheet1!A10 and the
// name Total = Sheet1!$A$1:$A$10.
struct TBook {
    TTabulon5 C{rtl::TFormatSettings::Invariant()};
    TXLSWorksheet& S1;
    TXLSWorksheet& S2;
    TBook() : S1(Init(C)), S2(*C.Items(1)) {
        S1.SetAsFloat(0, 9, 10);
        S1.SetAsFormula(1, 0, "A10");
        S1.SetAsFormula(2, 0, "SUM(A5:A12)");
        S2.SetAsFormula(1, 0, "Sheet1!A10");
        C.Names().Add("Total", -1)->SetContent("Sheet1!$A$1:$A$10");
        S1.MergedCells().Add(TXLSCellArea{5, 6, 1, 2}); // B6:C7
        S1.Validations().AddDV()->Sqref.Add("A5:A20");
        auto* cf = static_cast<TXc12ConditionalFormatting*>(S1.ConditionalFormats().Add());
        cf->SQRef.Add("C5:C8");
        TXc12Hyperlink* h = S1.Hyperlinks().Add();
        h->SetSize(3, 9);
        h->SetAddress("https://example.com/");
    }
    static TXLSWorksheet& Init(TTabulon5& AC) {
        AC.Clear(2);
        return *AC.Items(0);
    }
    std::string Name(int32_t AIndex) { return C.NamesInt()->Items(AIndex)->GetContent(); }
    std::string Merged() const { return S1.MergedCells().DelimitedText(); }
    std::string Validation() const { return S1.Validations().GetItems(0).Sqref.DelimitedText(); }
    std::string CondFormat() const {
        return static_cast<TXc12ConditionalFormatting&>(S1.ConditionalFormats().Items(0))
            .SQRef.DelimitedText();
    }
    std::string Link() const { return S1.Hyperlinks().DelimitedText(); }
};

} // namespace

// Every list and formula follows an insertion or deletion of rows or columns.
TEST(StructEdit, LinesInsertedAndDeletedMoveEverything) {
    struct TCase {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        const char *B1, *C1, *Other, *Name, *Merged, *Valid, *Cond, *Link;
    } cases[] = {
        // An area starting at the first new line moves, one across it grows.
        {"insert 2 rows before row 5", [](TXLSWorksheet& s) { s.InsertRows(4, 2); }, "A12",
         "SUM(A7:A14)", "Sheet1!A12", "Sheet1!$A$1:$A$12", "B8:C9", "A7:A22", "C7:C10", "D12"},
        {"insert 1 row inside the merged area", [](TXLSWorksheet& s) { s.InsertRows(6, 1); }, "A11",
         "SUM(A5:A13)", "Sheet1!A11", "Sheet1!$A$1:$A$11", "B6:C8", "A5:A21", "C5:C9", "D11"},
        {"delete rows 3 and 4", [](TXLSWorksheet& s) { s.DeleteRows(2, 3); }, "A8", "SUM(A3:A10)",
         "Sheet1!A8", "Sheet1!$A$1:$A$8", "B4:C5", "A3:A18", "C3:C6", "D8"},
        {"delete rows 6 to 10", [](TXLSWorksheet& s) { s.DeleteRows(5, 9); }, "#REF!", "SUM(A5:A7)",
         "#REF!", "Sheet1!$A$1:$A$5", "", "A5:A15", "C5", ""},
        {"insert 3 columns before A", [](TXLSWorksheet& s) { s.InsertColumns(0, 3); }, "D10",
         "SUM(D5:D12)", "Sheet1!D10", "Sheet1!$D$1:$D$10", "E6:F7", "D5:D20", "F5:F8", "G10"},
        {"delete columns B:C", [](TXLSWorksheet& s) { s.DeleteColumns(1, 2); }, "", "",
         "Sheet1!A10", "Sheet1!$A$1:$A$10", "", "A5:A20", "", "B10"},
        {"delete column A", [](TXLSWorksheet& s) { s.DeleteColumns(0, 0); }, "#REF!", "SUM(#REF!)",
         "#REF!", "#REF!", "A6:B7", "", "B5:B8", "C10"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TBook b;
        k.Edit(b.S1);
        // Deleting B:C takes the formulas of B1 and C1 away; the others moved with their cells.
        int32_t b1 = 1, c1 = 2;
        if (std::string(k.What) == "insert 3 columns before A") b1 = 4, c1 = 5;
        if (std::string(k.What) == "delete column A") b1 = 0, c1 = 1;
        if (*k.B1) {
            EXPECT_EQ(b.S1.GetAsFormula(b1, 0), k.B1);
        }
        if (*k.C1) {
            EXPECT_EQ(b.S1.GetAsFormula(c1, 0), k.C1);
        }
        EXPECT_EQ(b.S2.GetAsFormula(1, 0), k.Other);
        EXPECT_EQ(b.Name(0), k.Name);
        EXPECT_EQ(b.Merged(), k.Merged);
        EXPECT_EQ(b.Validation(), k.Valid);
        EXPECT_EQ(b.CondFormat(), k.Cond);
        EXPECT_EQ(b.Link(), k.Link);
        EXPECT_EQ(b.S1.Hyperlinks().Count() ? b.S1.Hyperlinks().GetItems(0).Address() : "",
                  *k.Link ? "https://example.com/" : "")
            << "a moved link keeps its address";
    }
}

// New rows and columns take the formats of the line before them; values are not copied.
TEST(StructEdit, InsertedLinesTakeTheFormatsBeforeThem) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    TXLSWorksheet& s = *c.Items(0);
    s.SetAsFloat(1, 3, 1);
    s.Cell(1, 3)->SetFontName("Arial");
    s.SetAsBlank(3, 3, true);
    s.Cell(3, 3)->SetFontName("Arial");
    int32_t style = s.MMUCells().GetStyle(1, 3);
    ASSERT_NE(style, 0);
    s.InsertRows(4, 2);
    for (int32_t col : {1, 3})
        for (int32_t row : {4, 5}) {
            EXPECT_EQ(s.CellType(col, row), xctBlank) << col << "," << row;
            EXPECT_EQ(s.MMUCells().GetStyle(col, row), style);
        }
    EXPECT_TRUE(s.MMUCells().EmptyCell(0, 4));
    s.InsertColumns(2, 1);
    EXPECT_EQ(s.CellType(2, 3), xctBlank);
    EXPECT_EQ(s.MMUCells().GetStyle(2, 3), style);
    EXPECT_EQ(s.GetAsFloat(1, 3), 1);
}

// New lines take the formats of the line before cell by cell, within the cells an edit may make
// (the array budget, lowered here to 100): at the bound they are made and counted; past it the
// insert is refused with a message before anything changes; a row header's format counts.
TEST(StructEdit, InsertBelowAFormattedLineIsBounded) {
    struct TLimit {
        TLimit() { TXLSArrayBudget::SetLimit(100); }
        ~TLimit() { TXLSArrayBudget::SetLimit(TXLSArrayBudget::kDefaultLimit); }
    } limit;
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    TXLSWorksheet& s = *c.Items(0);
    for (int32_t col = 0; col < 4; ++col) { // A1:D1 formatted, empty
        s.SetAsBlank(col, 0, true);
        s.Cell(col, 0)->SetFontName("Arial");
    }
    const int32_t style = s.MMUCells().GetStyle(0, 0);
    ASSERT_NE(style, 0);
    s.SetAsFloat(5, 2, 7); // F3 moves with its row
    auto cells = [&] {
        int32_t n = 0, styled = 0;
        TXLSCellMMU& m = s.MMUCells();
        for (bool more = m.BeginIterate(0) && m.IterateNext(); more; more = m.IterateNext()) {
            ++n;
            styled += m.GetStyle(m.IterCellCol(), m.IterCellRow()) == style;
        }
        return std::pair(n, styled);
    };
    struct TCase {
        const char* What;
        std::function<void()> Edit;
        const char* Refused;               // nullptr: made
        std::pair<int32_t, int32_t> Cells; // cells and formatted cells after it
        int32_t F;                         // the row F's value stands in
    } cases[] = {
        {"25 rows at the bound", [&] { s.InsertRows(1, 25); }, nullptr, {105, 104}, 27},
        {"26 rows past it",
         [&] { s.InsertRows(1, 26); },
         "Inserting 26 rows would make 104 formatted cells, more than an edit may make (100)",
         {105, 104},
         27},
        {"all rows, a count past the edge",
         [&] { s.InsertRows(1, 2000000); },
         "Inserting 1048575 rows would make 4194300 formatted cells",
         {105, 104},
         27},
        {"4 columns after column A's 26 cells",
         [&] { s.InsertColumns(1, 4); },
         "Inserting 4 columns would make 104 formatted cells",
         {105, 104},
         27},
        {"3 columns", [&] { s.InsertColumns(1, 3); }, nullptr, {183, 182}, 27},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        try {
            k.Edit();
            EXPECT_EQ(k.Refused, nullptr);
        } catch (const EXLSError& e) {
            ASSERT_NE(k.Refused, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(k.Refused), std::string::npos) << e.what();
        }
        EXPECT_EQ(cells(), k.Cells);
        const int32_t col = std::string(k.What) == "3 columns" ? 8 : 5;
        EXPECT_EQ(s.GetAsFloat(col, k.F), 7);
    }
    // A row header's format is one more per new row: 2 a row below row 41.
    TXLSMMURowHeader h;
    h.Style = static_cast<uint16_t>(style);
    s.MMUCells().SetRowHeader(40, h);
    s.SetAsBlank(0, 40, true);
    s.Cell(0, 40)->SetFontName("Arial");
    EXPECT_THROW(s.InsertRows(41, 51), EXLSError);
    s.InsertRows(41, 50);
    EXPECT_EQ(s.MMUCells().GetStyle(0, 90), style);
    EXPECT_EQ(s.MMUCells().GetRowStyle(90), style);
}

// An insertion that would push cells past the sheet's edge changes nothing.
TEST(StructEdit, InsertPastTheEdgeIsRefusedWhole) {
    TBook b;
    b.S1.SetAsFloat(0, XLS_MAXROW, 1);
    EXPECT_THROW(b.S1.InsertRows(4, 2), EXLSError);
    EXPECT_EQ(b.S1.GetAsFormula(1, 0), "A10");
    EXPECT_EQ(b.Merged(), "B6:C7");
    EXPECT_EQ(b.Name(0), "Sheet1!$A$1:$A$10");
}

TEST(StructEdit, CopyAndMoveCells) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    TXLSWorksheet& s = *c.Items(0);
    // A1:B2 onto B2 overlaps down and right: the block arrives intact.
    s.SetAsFloat(0, 0, 1), s.SetAsFloat(1, 0, 2), s.SetAsFloat(0, 1, 3), s.SetAsFloat(1, 1, 4);
    s.CopyCells(0, 0, 1, 1, 1, 1, XLS_COPY_DEFAULT);
    EXPECT_EQ(s.GetAsFloat(1, 1), 1);
    EXPECT_EQ(s.GetAsFloat(2, 1), 2);
    EXPECT_EQ(s.GetAsFloat(1, 2), 3);
    EXPECT_EQ(s.GetAsFloat(2, 2), 4);
    EXPECT_EQ(s.GetAsFloat(0, 0), 1) << "a copy leaves the source";
    // The same backwards (up and left) through a move.
    s.MoveCells(1, 1, 2, 2, 0, 0, XLS_COPY_DEFAULT);
    EXPECT_EQ(s.GetAsFloat(0, 0), 1);
    EXPECT_EQ(s.GetAsFloat(1, 1), 4);
    EXPECT_TRUE(s.MMUCells().EmptyCell(2, 2));

    s.SetAsFloat(5, 0, 7);
    s.SetAsFormula(6, 0, "F1+$F$1");
    s.SetAsNumFormulaValue(6, 0, 14);
    s.CopyCell(6, 0, 6, 2);
    EXPECT_EQ(s.GetAsFormula(6, 2), "F3+$F$1");
    s.CopyCell(6, 0, 6, 3, false, true);
    EXPECT_EQ(s.CellType(6, 3), xctFloat);
    EXPECT_EQ(s.GetAsFloat(6, 3), 14);
    s.CopyCells(6, 0, 6, 0, 6, 4, XLS_COPY_DEFAULT | CopyOpt(ccoCopyClearFormulas));
    EXPECT_EQ(s.CellType(6, 4), xctFloat);
    // A move keeps references unless asked to adjust them.
    s.MoveCells(6, 0, 6, 0, 7, 0, XLS_COPY_ROWCOL);
    EXPECT_EQ(s.GetAsFormula(7, 0), "F1+$F$1");
    s.MoveCells(7, 0, 7, 0, 8, 1, XLS_COPY_DEFAULT);
    EXPECT_EQ(s.GetAsFormula(8, 1), "G2+$F$1");
    // A destination past the sheet's edge is skipped.
    s.CopyCell(0, 0, XLS_MAXCOL + 1, 0);
    s.CopyCells(0, 0, 1, 0, XLS_MAXCOL, 0, XLS_COPY_DEFAULT);
    EXPECT_EQ(s.GetAsFloat(XLS_MAXCOL, 0), 1);
}

// Merged areas, validations and links go along with copied and moved cells; a copy onto an
// existing merged area is refused with warning 3009.
TEST(StructEdit, CopiesCarryTheirAreas) {
    TBook b;
    b.S1.CopyCells(1, 5, 3, 9, 11, 5, XLS_COPY_DEFAULT); // B6:D10 to L6
    EXPECT_EQ(b.Merged(), "B6:C7 L6:M7");
    EXPECT_EQ(b.Validation(), "A5:A20");
    EXPECT_EQ(b.Link(), "D10 N10");
    EXPECT_EQ(b.S1.Hyperlinks().GetItems(1).Address(), "https://example.com/");
    b.S1.MoveCells(11, 5, 13, 9, 21, 5, XLS_COPY_DEFAULT);
    EXPECT_EQ(b.Merged(), "B6:C7 V6:W7");
    EXPECT_EQ(b.Link(), "D10 X10");
    EXPECT_EQ(b.S1.Hyperlinks().GetItems(1).Address(), "https://example.com/");

    b.C.Errors().SaveToList = true;
    b.S1.CopyCells(1, 5, 2, 6, 2, 6, XLS_COPY_DEFAULT); // onto its own merged area
    ASSERT_EQ(b.C.Errors().ErrorList().size(), 1u);
    EXPECT_EQ(b.C.Errors().ErrorList()[0].Number, 3009);
    EXPECT_EQ(b.Merged(), "B6:C7 V6:W7");
}

TEST(StructEdit, DeleteOptions) {
    TBook b;
    TXLSWorksheet& s = b.S1;
    s.SetAsFloat(4, 4, 5);
    s.Cell(4, 4)->SetFontName("Arial");
    s.DeleteCell(4, 4, DelOpt(xdoFormats));
    EXPECT_EQ(s.GetAsFloat(4, 4), 5) << "formats alone change nothing";
    s.DeleteCell(4, 4, DelOpt(xdoCellValues));
    EXPECT_EQ(s.CellType(4, 4), xctBlank) << "the value goes, the format stays";
    s.DeleteCell(4, 4, DelOpt(xdoCellValues) | DelOpt(xdoFormats));
    EXPECT_TRUE(s.MMUCells().EmptyCell(4, 4));
    // Cutting a validation's area leaves the pieces around the hole.
    s.DeleteCells(0, 9, 0, 9, DelOpt(xdoDataValidations));
    EXPECT_EQ(b.Validation(), "A5:A9 A11:A20");
    EXPECT_EQ(s.GetAsFloat(0, 9), 10) << "the value was not asked for";
    // Splitting a merged area is refused before any cell changes.
    s.SetAsFloat(1, 6, 3);
    EXPECT_THROW(s.DeleteCells(1, 5, 1, 5, XLS_DELETE_ALL), EXLSError);
    EXPECT_EQ(s.GetAsFloat(1, 6), 3);
    // A whole-width delete without values leaves the rows' cells.
    s.DeleteCells(0, 9, XLS_MAXCOL, 9, DelOpt(xdoComments));
    EXPECT_EQ(s.GetAsFloat(0, 9), 10);
    s.DeleteCells(0, 9, XLS_MAXCOL, 9, XLS_DELETE_ALL);
    EXPECT_TRUE(s.MMUCells().EmptyCell(0, 9));
    EXPECT_EQ(b.Link(), "");
}

TEST(StructEdit, MergeAndUnmerge) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    TXLSWorksheet& s = *c.Items(0);
    s.SetAsFloat(1, 2, 1);                 // B3
    s.SetAsFloat(2, 2, 2);                 // C3
    EXPECT_TRUE(s.MergeCells(2, 2, 1, 1)); // corners in any order
    EXPECT_EQ(s.MergedCells().DelimitedText(), "B2:C3");
    EXPECT_EQ(s.GetAsFloat(1, 1), 1) << "B3's value moved to B2";
    EXPECT_TRUE(s.MMUCells().EmptyCell(1, 2));
    EXPECT_EQ(s.CellType(2, 1), xctBlank);
    EXPECT_EQ(s.CellType(2, 2), xctBlank);
    // A merge meeting existing areas absorbs them.
    EXPECT_TRUE(s.MergeCells(3, 1, 4, 4));
    EXPECT_TRUE(s.MergeCells(2, 3, 3, 3));
    EXPECT_EQ(s.MergedCells().DelimitedText(), "B2:E5");
    EXPECT_FALSE(s.MergeCells(XLS_MAXCOL + 1, 0, XLS_MAXCOL + 5, 0));

    s.MergeCells(0, 10, 0, 12);
    EXPECT_THROW(s.UnMergeCells(0, 11, 0, 11), EXLSError);
    s.UnMergeCells(0, 0, 10, 20);
    EXPECT_EQ(s.MergedCells().Count(), 0);
}

TEST(StructEdit, GroupingChecksTheWholeRangeFirst) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    TXLSWorksheet& s = *c.Items(0);
    s.Rows().Items(5).SetOutlineLevel(7);
    EXPECT_THROW(s.GroupRows(2, 6, false), EXLSError);
    for (int32_t r = 2; r <= 4; ++r)
        EXPECT_EQ(s.Rows().Items(r).OutlineLevel(), 0) << "nothing changed before the fault";
    s.GroupRows(2, 4, true);
    EXPECT_EQ(s.Rows().Items(3).OutlineLevel(), 1);
    EXPECT_TRUE(s.Rows().Items(3).Hidden());
    s.GroupRows(3, 3, false);
    EXPECT_FALSE(s.UngroupRows(2, 4)) << "levels 1 and 2 together";
    EXPECT_TRUE(s.UngroupRows(3, 3));
    EXPECT_TRUE(s.UngroupRows(2, 4));
    EXPECT_FALSE(s.UngroupRows(2, 4)) << "level 0";

    s.Columns().Items(1).SetOutlineLevel(7);
    EXPECT_THROW(s.GroupColumns(0, 1, false), EXLSError);
    EXPECT_EQ(s.Columns().Items(0).OutlineLevel(), 0);
    s.GroupColumns(2, 3, false);
    EXPECT_EQ(s.Columns().Items(3).OutlineLevel(), 1);
    EXPECT_TRUE(s.UngroupColumns(2, 3));
}

TEST(StructEdit, RowsAndColumnsCopyAndMoveWithHeaders) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    TXLSWorksheet& s = *c.Items(0);
    for (int32_t r = 5; r <= 10; ++r) {
        s.SetAsFloat(0, r, r);
        s.Rows().Items(r).SetHeight(400 + r);
    }
    s.MoveRows(5, 10, 7);
    for (int32_t r = 7; r <= 12; ++r) {
        EXPECT_EQ(s.GetAsFloat(0, r), r - 2);
        EXPECT_EQ(s.Rows().Items(r).Height(), 400 + r - 2);
    }
    EXPECT_EQ(s.Rows().Items(5).Height(), 300);
    EXPECT_TRUE(s.MMUCells().EmptyCell(0, 5));
    s.CopyRows(7, 7, 20);
    EXPECT_EQ(s.GetAsFloat(0, 20), 5);
    EXPECT_EQ(s.Rows().Items(20).Height(), 405);
    s.Columns().Items(0).SetWidth(5000);
    s.CopyColumns(0, 0, 3);
    EXPECT_EQ(s.GetAsFloat(3, 20), 5);
    EXPECT_EQ(s.Columns().Items(3).Width(), 5000);
    s.ClearColumns(3, 3);
    EXPECT_TRUE(s.MMUCells().EmptyCell(3, 20));
    s.ClearRows(7, 12);
    EXPECT_TRUE(s.MMUCells().EmptyCell(0, 8));
    EXPECT_EQ(s.Rows().Items(8).Height(), 300);
}

// The lists kept outside the worksheet hear of each edit after the sheet's own lists moved.
TEST(StructEdit, EditEventsTellEachEdit) {
    TBook b;
    std::vector<TXLSSheetEdit> seen;
    int32_t id = b.S1.AddEditHook([&](const TXLSSheetEdit& E) {
        if (E.Kind == xsekInsertRows) {
            EXPECT_EQ(b.Merged(), "B8:C9");
        }
        seen.push_back(E);
    });
    b.S1.InsertRows(4, 2);
    b.S1.DeleteColumns(1, 2);
    b.S1.DeleteCells(0, 0, 0, 0, DelOpt(xdoComments));
    b.S1.MoveCells(0, 0, 0, 0, 5, 5, XLS_COPY_DEFAULT);
    b.S1.RemoveEditHook(id);
    b.S1.InsertRows(0, 1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Kind, xsekInsertRows);
    EXPECT_EQ(seen[0].Row1, 4);
    EXPECT_EQ(seen[0].Row2, 5);
    EXPECT_EQ(seen[1].Kind, xsekDeleteColumns);
    EXPECT_EQ(seen[1].Col1, 1);
    EXPECT_EQ(seen[1].DeltaCol, -2);
    EXPECT_EQ(seen[2].Kind, xsekDelete);
    EXPECT_EQ(seen[2].Options, DelOpt(xdoComments));
    EXPECT_EQ(seen[3].Kind, xsekMove);
    EXPECT_EQ(seen[3].DeltaRow, 5);
}

namespace {

// The cells of the sheet's notes, "A3 D10", in list order.
std::string Notes(TXLSWorksheet& AS) {
    std::string r;
    TXLSComments& n = AS.Comments();
    for (int32_t i = 0; i < n.Count(); ++i)
        r += (r.empty() ? "" : " ") + ColRowToRefStr(n.Items(i).Col(), n.Items(i).Row());
    return r;
}

} // namespace

// Notes and the autofilter follow inserted and deleted lines; a delete with notes takes the
// area's notes; notes travel with moved and copied cells, giving way at their destination.
TEST(StructEdit, NotesAndAutofilterFollowEdits) {
    struct TCase {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        const char *Notes, *Filter;
    } cases[] = {
        {"insert 2 rows before row 5", [](TXLSWorksheet& s) { s.InsertRows(4, 2); }, "A3 D12 C10",
         "H3:J27"},
        {"insert 2 columns before A", [](TXLSWorksheet& s) { s.InsertColumns(0, 2); },
         "C3 F10 E8 C1048576", "J3:L25"},
        {"delete rows 8 to 10", [](TXLSWorksheet& s) { s.DeleteRows(7, 9); }, "A3 A1048573",
         "H3:J22"},
        {"delete columns B:C", [](TXLSWorksheet& s) { s.DeleteColumns(1, 2); }, "A3 B10 A1048576",
         "F3:H25"},
        {"delete the filter's rows", [](TXLSWorksheet& s) { s.DeleteRows(2, 30); }, "A1048547", ""},
        {"delete cells with notes",
         [](TXLSWorksheet& s) { s.DeleteCells(0, 0, 3, 8, DelOpt(xdoComments)); }, "D10 A1048576",
         "H3:J25"},
        {"delete cells without notes",
         [](TXLSWorksheet& s) { s.DeleteCells(0, 0, 3, 8, DelOpt(xdoCellValues)); },
         "A3 D10 C8 A1048576", "H3:J25"},
        {"move A3:D10 by one row",
         [](TXLSWorksheet& s) { s.MoveCells(0, 2, 3, 9, 0, 3, XLS_COPY_DEFAULT); },
         "A4 D11 C9 A1048576", "H3:J25"},
        {"copy C8 onto D10",
         [](TXLSWorksheet& s) { s.CopyCells(2, 7, 2, 7, 3, 9, XLS_COPY_DEFAULT); },
         "A3 C8 A1048576 D10", "H3:J25"},
        {"move rows 1 to 3 down 5", [](TXLSWorksheet& s) { s.MoveRows(0, 2, 5); },
         "A8 D10 C8 A1048576", "H3:J25"},
        {"clear the sheet", [](TXLSWorksheet& s) { s.Clear(); }, "", ""},
        {"clear its data", [](TXLSWorksheet& s) { s.ClearData(); }, "", ""},
    };
    for (const TCase& c : cases) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(1);
        TXLSWorksheet& s = *book.Items(0);
        s.Comments().Add(0, 2, "top");
        s.Comments().Add(3, 9, "link");
        s.Comments().Add(2, 7, "middle");
        s.Comments().Add(0, XLS_MAXROW, "last");
        auto& filter = dynamic_cast<TXLSAutofilter&>(s.Autofilter());
        filter.Add(7, 2, 9, 24); // H3:J25
        c.Edit(s);
        EXPECT_EQ(Notes(s), c.Notes) << c.What;
        EXPECT_EQ(filter.IsFiltered() ? CellAreaToAreaStr(filter.Ref) : "", c.Filter) << c.What;
        EXPECT_EQ(s.Comments().Count(), s.Comments().Xc12Comments().Count()) << c.What;
        EXPECT_EQ(book.Names().FindBuiltIn(bnFilterDatabase, 0) != nullptr, filter.IsFiltered())
            << c.What << ": the filter's hidden name goes with it";
    }
}

namespace {

// An array formula as a read file gives it: the master with the area, a member in every other
// cell of the area naming the master.
void PutArray(TXLSWorksheet& AS, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
              const char* AFormula) {
    TXLSCellMMU& cells = AS.MMUCells();
    TXLSFormulaHelper& h = cells.FormulaHelper();
    for (int32_t r = ARow1; r <= ARow2; ++r)
        for (int32_t c = ACol1; c <= ACol2; ++c) {
            h.Clear();
            h.SetCol(c);
            h.SetRow(r);
            h.SetAsFloat(r);
            if (c == ACol1 && r == ARow1) {
                h.SetFormula(AFormula);
                h.SetFormulaType(xcftArray);
                h.SetTargetRef(ACol1, ARow1, ACol2, ARow2);
                h.SetHasApply(true);
            } else {
                h.SetFormulaType(xcftArrayChild);
                h.SetParent(ACol1, ARow1);
            }
            cells.StoreFormula();
        }
}

// "B4:B6 =A4:A6*2", or "" without an array: the master's area and formula; "bad member"
// when a cell of the area is not a member naming the master.
std::string ArrayAt(TXLSWorksheet& AS) {
    TXLSCellMMU& cells = AS.MMUCells();
    std::string r;
    cells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
        TXLSFormulaArea a;
        if (cells.IsFormula(ACell) && cells.FormulaType(ACell) == xcftArray &&
            cells.GetFormulaTargetArea(ACell, a))
            r = AreaToRefStr(a.Col1, a.Row1, a.Col2, a.Row2) + " =" + AS.GetAsFormula(ACol, ARow);
    });
    if (r.empty()) return r;
    TXLSCellArea area = AreaStrToCellArea(r.substr(0, r.find(' ')));
    for (int32_t row = area.Row1; row <= area.Row2; ++row)
        for (int32_t col = area.Col1; col <= area.Col2; ++col) {
            if (col == area.Col1 && row == area.Row1) continue;
            TXLSCellItem c;
            if (!cells.FindCell(col, row, c) || !cells.IsFormula(c) ||
                cells.FormulaType(c) != xcftArrayChild)
                return "bad member " + ColRowToRefStr(col, row);
            cells.RetriveFormula(c);
            TXLSFormulaHelper& h = cells.FormulaHelper();
            if (h.ParentCol() != area.Col1 || h.ParentRow() != area.Row1)
                return "bad member " + ColRowToRefStr(col, row);
        }
    return r;
}

} // namespace

// An array formula's area moves with lines inserted or deleted before it, grows with lines
// inserted inside it and goes with its lines; deleting part of it is refused whole. Written,
// the area is what openpyxl reads.
TEST(StructEdit, ArrayAreasFollowLines) {
    struct TCase {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        const char* Array; // nullptr: refused with the area unchanged
    } cases[] = {
        {"insert 2 rows above", [](TXLSWorksheet& s) { s.InsertRows(0, 2); }, "B4:C6 =A4:A6*2"},
        {"insert a row inside", [](TXLSWorksheet& s) { s.InsertRows(2, 1); }, "B2:C5 =A2:A5*2"},
        {"insert a row below", [](TXLSWorksheet& s) { s.InsertRows(4, 1); }, "B2:C4 =A2:A4*2"},
        {"insert a column before", [](TXLSWorksheet& s) { s.InsertColumns(1, 1); },
         "C2:D4 =A2:A4*2"},
        {"insert a column inside", [](TXLSWorksheet& s) { s.InsertColumns(2, 1); },
         "B2:D4 =A2:A4*2"},
        {"delete the row above", [](TXLSWorksheet& s) { s.DeleteRows(0, 0); }, "B1:C3 =A1:A3*2"},
        {"delete its rows", [](TXLSWorksheet& s) { s.DeleteRows(0, 5); }, ""},
        {"delete a row inside", [](TXLSWorksheet& s) { s.DeleteRows(2, 2); }, nullptr},
        {"delete its first column", [](TXLSWorksheet& s) { s.DeleteColumns(1, 1); }, nullptr},
        {"delete column A", [](TXLSWorksheet& s) { s.DeleteColumns(0, 0); }, "A2:B4 =#REF!*2"},
    };
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zv_array_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string expected;
    int n = 0;
    for (const TCase& c : cases) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(1);
        TXLSWorksheet& s = *book.Items(0);
        for (int32_t r = 0; r < 6; ++r)
            s.SetAsFloat(0, r, r + 1);
        PutArray(s, 1, 1, 2, 3, "A2:A4*2");
        if (!c.Array) {
            EXPECT_THROW(c.Edit(s), EXLSError) << c.What;
            EXPECT_EQ(ArrayAt(s), "B2:C4 =A2:A4*2") << c.What;
            EXPECT_EQ(s.GetAsFloat(0, 5), 6) << c.What << ": nothing changed";
            continue;
        }
        c.Edit(s);
        EXPECT_EQ(ArrayAt(s), c.Array) << c.What;
        std::string file = (dir / ("case" + std::to_string(++n) + ".xlsx")).string();
        book.SaveToFile(file);
        std::string area = std::string(c.Array).substr(0, std::string(c.Array).find(' '));
        expected += file + " " + (area.empty() ? "-" : area) + "\n";
    }
    {
        // An area as a file may give it, down to the sheet's last row with few members: only
        // its stored cells and the new line are visited, and it ends at the sheet's edge.
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(1);
        TXLSWorksheet& s = *book.Items(0);
        PutArray(s, 1, 1, 1, 3, "A2:A4*2");
        TXLSCellMMU& cells = s.MMUCells();
        TXLSCellItem master;
        ASSERT_TRUE(cells.FindCell(1, 1, master));
        cells.RetriveFormula(master);
        cells.FormulaHelper().SetTargetRef(1, 1, 1, XLS_MAXROW);
        cells.FormulaHelper().SetCol(1);
        cells.FormulaHelper().SetRow(1);
        cells.StoreFormula();
        s.InsertRows(2, 1);
        TXLSFormulaArea a;
        ASSERT_TRUE(cells.FindCell(1, 1, master));
        ASSERT_TRUE(cells.GetFormulaTargetArea(master, a));
        EXPECT_EQ(AreaToRefStr(a.Col1, a.Row1, a.Col2, a.Row2), "B2:B1048576");
        auto member = [&](int32_t ARow) {
            TXLSCellItem c;
            return cells.FindCell(1, ARow, c) && cells.IsFormula(c) &&
                   cells.FormulaType(c) == xcftArrayChild;
        };
        EXPECT_TRUE(member(2)) << "the new line's member";
        EXPECT_TRUE(member(4)) << "a moved member";
        EXPECT_TRUE(cells.EmptyCell(1, 10)) << "no members made beyond the new line";
    }
    std::string list = (dir / "cases.txt").string();
    FILE* f = std::fopen(list.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(expected.c_str(), f);
    std::fclose(f);
    std::string script = "import sys\n"
                         "try:\n"
                         "    import openpyxl\n"
                         "except ImportError:\n"
                         "    sys.exit(77)\n"
                         "bad=0\n"
                         "for line in open(sys.argv[1]):\n"
                         "    path,want=line.split()\n"
                         "    ws=openpyxl.load_workbook(path).active\n"
                         "    got=[a['ref'] for a in ws.formula_attributes.values()"
                         " if a.get('t')=='array'] or ['-']\n"
                         "    if got!=[want]: print(path,got,want); bad=1\n"
                         "sys.exit(bad)\n";
    std::string py = (dir / "judge.py").string();
    f = std::fopen(py.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(script.c_str(), f);
    std::fclose(f);
    int rc = std::system(("/usr/bin/python3 '" + py + "' '" + list + "'").c_str());
    if (!std::getenv("ZV_KEEP")) fs::remove_all(dir);
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77 && !std::getenv("CI"))
        GTEST_SKIP() << "openpyxl is missing";
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "openpyxl reads other areas";
}

namespace {

// A data table over E3:E5 with its input B1 = 4 (column input, values 1, 2, 3 in D3:D5, the
// formula $B$1*10 in E2).
void PutDataTable(TXLSWorksheet& AS) {
    AS.SetAsFloat(1, 0, 4);
    AS.SetAsFormula(4, 1, "$B$1*10");
    for (int32_t r = 2; r <= 4; ++r)
        AS.SetAsFloat(3, r, r - 1);
    TXLSFormulaHelper& h = AS.MMUCells().FormulaHelper();
    for (int32_t r = 2; r <= 4; ++r) {
        h.Clear();
        h.SetCol(4);
        h.SetRow(r);
        h.SetAsFloat(0);
        if (r == 2) {
            h.SetFormulaType(xcftDataTable);
            h.SetTargetRef(4, 2, 4, 4);
            h.SetHasApply(true);
            h.SetIsTABLE(true);
            h.SetStrR1("B1");
        } else {
            h.SetParent(4, 2);
            h.SetFormulaType(xcftDataTableChild);
        }
        AS.MMUCells().StoreFormula();
    }
}

// The data table of PutDataTable: "E3:E5 B1 10 20 30" (area, input or #REF!, calculated
// values), "" without a table.
std::string DataTableAt(TTabulon5& ABook) {
    TXLSWorksheet& AS = *ABook.Items(0);
    TXLSCellMMU& cells = AS.MMUCells();
    std::string r;
    cells.ForEachCell([&](int32_t, int32_t, const TXLSCellItem& ACell) {
        TXLSFormulaArea a;
        if (!cells.IsFormula(ACell) || cells.FormulaType(ACell) != xcftDataTable ||
            !cells.GetFormulaTargetArea(ACell, a))
            return;
        cells.RetriveFormula(ACell);
        const TXLSFormulaHelper& h = cells.FormulaHelper();
        r = AreaToRefStr(a.Col1, a.Row1, a.Col2, a.Row2) + " " +
            ((h.TableOptions() & 1) ? std::string("#REF!") : h.StrR1());
    });
    if (r.empty()) return r;
    ABook.Calculate();
    TXLSCellArea area = AreaStrToCellArea(r.substr(0, r.find(' ')));
    for (int32_t row = area.Row1; row <= area.Row2; ++row)
        r += " " + AS.GetAsString(area.Col1, row);
    return r;
}

} // namespace

TEST(StructEdit, DataTableInputsFollowLines) {
    struct TCase {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        const char* Table;
    } cases[] = {
        {"as made", [](TXLSWorksheet&) {}, "E3:E5 B1 10 20 30"},
        {"insert 2 rows above all", [](TXLSWorksheet& s) { s.InsertRows(0, 2); },
         "E5:E7 B3 10 20 30"},
        {"insert a row between input and table", [](TXLSWorksheet& s) { s.InsertRows(1, 1); },
         "E4:E6 B1 10 20 30"},
        {"insert a column before the input", [](TXLSWorksheet& s) { s.InsertColumns(0, 1); },
         "F3:F5 C1 10 20 30"},
        {"delete column A", [](TXLSWorksheet& s) { s.DeleteColumns(0, 0); }, "D3:D5 A1 10 20 30"},
        {"delete a row below", [](TXLSWorksheet& s) { s.DeleteRows(7, 7); }, "E3:E5 B1 10 20 30"},
        {"delete the input's row", [](TXLSWorksheet& s) { s.DeleteRows(0, 0); },
         "E2:E4 #REF! #REF! #REF! #REF!"},
        {"delete the input's column", [](TXLSWorksheet& s) { s.DeleteColumns(1, 1); },
         "D3:D5 #REF! #REF! #REF! #REF!"},
    };
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zv_table_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int n = 0;
    for (const TCase& c : cases) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(1);
        TXLSWorksheet& s = *book.Items(0);
        PutDataTable(s);
        c.Edit(s);
        const std::string got = DataTableAt(book);
        EXPECT_EQ(got, c.Table) << c.What;
        // Written and read back with the same input (or its deleted mark).
        std::string file = (dir / ("t" + std::to_string(++n) + ".xlsx")).string();
        book.SaveToFile(file);
        TTabulon5 back(rtl::TFormatSettings::Invariant());
        back.LoadFromFile(file);
        EXPECT_EQ(DataTableAt(back), got) << c.What;
    }
    fs::remove_all(dir);
}

namespace {

// Objects standing in fixed places on one sheet: the data table of PutDataTable
// over E3:E5 (its formula in E2, its inputs in D3:D5, its input cell B1), a pivot report "P"
// at G8:H11 and the table "T" over A14:B16.
struct TObjectsBook {
    TTabulon5 Book{rtl::TFormatSettings::Invariant()};
    TXLSWorksheet* S = nullptr;
    TObjectsBook() {
        Book.Clear(1);
        S = Book.Items(0);
        PutDataTable(*S);
        pivot::TCT_pivotTableDefinition* p =
            dynamic_cast<pivot::TCT_pivotTableDefinitions&>(S->Xc12Sheet()->PivotTables()).Add();
        p->FName = "P";
        p->Create_Location()->FRef = "G8:H11";
        TXc12Table* t = S->Xc12Sheet()->Tables().Add();
        t->Id = 1;
        t->Name = t->DisplayName = "T";
        t->Ref = {13, 15, 0, 1};
        t->AutoFilter().Ref = t->Ref;
        for (const char* name : {"Item", "Count"})
            t->TableColumns().Add()->Name = name;
        S->SetAsString(0, 13, "Item");
        S->SetAsString(1, 13, "Count");
    }
    // "data table, pivot report, table", each where it stands.
    std::string Places() {
        auto& pivots =
            dynamic_cast<pivot::TCT_pivotTableDefinitions&>(S->Xc12Sheet()->PivotTables());
        const TXc12Tables& tables = S->Xc12Sheet()->Tables();
        return DataTableAt(Book) + ", " + pivots[0]->FLocation->FRef + ", " +
               (tables.Count() ? CellAreaToAreaStr(tables[0].Ref) : std::string("-"));
    }
};

} // namespace

// An edit that would cut through a data table (its results, formula row or input column), a
// pivot report or a table's header row is refused with the object and its place named, and
// nothing changes; an edit wholly above, below or beside them moves them whole.
TEST(StructEdit, EditsThroughObjectsAreRefused) {
    const std::string table = "Can not change part of the data table at Sheet1!D2:E5";
    const std::string report = "Can not change part of the pivot table \"P\" at Sheet1!G8:H11";
    const std::string header = "Can not delete the header row of the table \"T\" at Sheet1!A14:B16";
    const struct {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        std::string Refused; // empty: made
        const char* Places;
    } cases[] = {
        {"a row inside the results", [](TXLSWorksheet& s) { s.InsertRows(3, 1); }, table, ""},
        {"a column inside the table", [](TXLSWorksheet& s) { s.InsertColumns(4, 1); }, table, ""},
        {"the formula row deleted", [](TXLSWorksheet& s) { s.DeleteRows(1, 1); }, table, ""},
        {"the input column deleted", [](TXLSWorksheet& s) { s.DeleteColumns(3, 3); }, table, ""},
        {"rows inside the report", [](TXLSWorksheet& s) { s.InsertRows(9, 2); }, report, ""},
        {"a column of the report deleted", [](TXLSWorksheet& s) { s.DeleteColumns(7, 7); }, report,
         ""},
        {"the header row deleted", [](TXLSWorksheet& s) { s.DeleteRows(13, 13); }, header, ""},
        {"the header and a data row deleted", [](TXLSWorksheet& s) { s.DeleteRows(12, 14); },
         header, ""},
        {"a row above the data table", [](TXLSWorksheet& s) { s.InsertRows(1, 1); }, "",
         "E4:E6 B1 10 20 30, G9:H12, A15:B17"},
        {"a column between data table and report", [](TXLSWorksheet& s) { s.InsertColumns(5, 1); },
         "", "E3:E5 B1 10 20 30, H8:I11, A14:B16"},
        {"the table's rows deleted", [](TXLSWorksheet& s) { s.DeleteRows(13, 15); }, "",
         "E3:E5 B1 10 20 30, G8:H11, -"},
    };
    for (const auto& c : cases) {
        TObjectsBook b;
        const std::string before = b.Places();
        ASSERT_EQ(before, "E3:E5 B1 10 20 30, G8:H11, A14:B16");
        if (c.Refused.empty()) {
            c.Edit(*b.S);
            EXPECT_EQ(b.Places(), c.Places) << c.What;
            continue;
        }
        try {
            c.Edit(*b.S);
            ADD_FAILURE() << c.What << ": made";
        } catch (const EXLSError& e) {
            EXPECT_EQ(std::string(e.what()), c.Refused) << c.What;
        }
        EXPECT_EQ(b.Places(), before) << c.What << ": nothing changed";
        EXPECT_EQ(b.S->GetAsFloat(3, 4), 3) << c.What;
    }
}

// A note's box moves with its note once, however often the workbook is written.
TEST(StructEdit, MovedNoteBoxShiftsOnce) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSWorksheet& s = *book.Items(0);
    TXc12Comment& note = *s.Comments().Add(1, 1, "boxed")->Xc12Comment();
    note.VML()->Find("x:ClientData")->AddChild("x:Anchor", "2, 15, 0, 2, 4, 15, 4, 16");
    s.InsertRows(0, 3);
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("zv_note_" + std::to_string(::getpid()) + ".xlsx");
    for (int k = 0; k < 2; ++k) {
        book.SaveToFile(file.string());
        EXPECT_EQ(note.VML()->Find("x:ClientData")->Find("x:Anchor")->Content(),
                  "2,15,3,2,4,15,7,16")
            << "write " << k + 1;
    }
    fs::remove(file);
}

TEST(StructEdit, ClearEmptiesTheSheet) {
    TBook b;
    b.S1.Columns().Items(0).SetWidth(5000);
    b.S1.ClearData();
    EXPECT_TRUE(b.S1.IsEmpty());
    EXPECT_EQ(b.Merged(), "");
    EXPECT_EQ(b.S1.Validations().Count(), 0);
    EXPECT_EQ(b.S1.Columns().Records().Count(), 0);
    TBook d;
    d.S1.Clear();
    EXPECT_TRUE(d.S1.IsEmpty());
    EXPECT_EQ(d.S1.Hyperlinks().Count(), 0);
    d.S1.SetAsFloat(0, 0, 1);
    EXPECT_EQ(d.S1.GetAsFloat(0, 0), 1);
}

namespace {

bool InCI() {
    return std::getenv("CI") != nullptr;
}

// The workbook both programs edit: formulas on and into Sheet1, a name, a merged area, a
// validation, a link, notes and an autofilter.
void MakeJudgeBase(const std::string& APath) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    TXLSWorksheet& s = *c.Items(0);
    for (int32_t r = 0; r < 20; ++r)
        s.SetAsFloat(0, r, r + 1);
    s.SetAsFormula(1, 0, "A10");
    s.SetAsFormula(4, 1, "D2*2");
    s.SetAsFormula(5, 2, "SUM(A1:A20)");
    s.SetAsFormula(6, 3, "$A$3+B$4");
    s.SetAsString(3, 9, "link");
    TXLSWorksheet& s2 = *c.Items(1);
    s2.SetAsFormula(1, 0, "Sheet1!A10");
    s2.SetAsFormula(2, 0, "SUM(Sheet1!D1:D5)");
    c.NamesInt()->Add("Total", "Sheet1!$A$1:$A$10", -1);
    c.NamesInt()->Add("Corner", "Sheet1!$E$2", -1);
    s.MergeCells(1, 5, 2, 6);
    TXc12DataValidation* v = s.Validations().AddDV();
    v->Type_ = x12dvtWhole;
    v->Operator_ = x12dvoBetween;
    v->Formula1 = "0";
    v->Formula2 = "100";
    v->Sqref.Add("A5:A20");
    TXc12Hyperlink* h = s.Hyperlinks().Add();
    h->SetSize(3, 9);
    h->SetAddress("https://example.com/");
    s.Comments().Add(0, 2, "top");
    s.Comments().Add(2, 7, "in the deleted columns");
    s.Comments().Add(3, 9, "on the link");
    for (int32_t r = 2; r < 25; ++r)
        for (int32_t col = 7; col < 10; ++col)
            s.SetAsFloat(col, r, r * 10 + col);
    dynamic_cast<TXLSAutofilter&>(s.Autofilter()).Add(7, 2, 9, 24);
    c.SaveToFile(APath);
}

} // namespace

// Our edits of a read workbook, written again, give what LibreOffice's same edits give:
// formulas, names, merged areas, validations, links, notes and the autofilter
// (struct_judge.py).
TEST(StructEdit, EditsAgreeWithLibreOffice) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zv_struct_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string base = (dir / "base.xlsx").string();
    MakeJudgeBase(base);
    struct TEdit {
        const char* Name;
        void (*Edit)(TXLSWorksheet&);
    } edits[] = {{"rows", [](TXLSWorksheet& s) { s.InsertRows(4, 2); }},
                 {"cols", [](TXLSWorksheet& s) { s.DeleteColumns(1, 2); }}};
    for (const TEdit& e : edits) {
        TTabulon5 c(rtl::TFormatSettings::Invariant());
        c.LoadFromFile(base);
        e.Edit(*c.Items(0));
        c.SaveToFile((dir / (std::string("ours_") + e.Name + ".xlsx")).string());
    }
    const char* src = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "run through ctest";
    std::string script = std::string(src) + "/tests/spreadsheet/api/struct_judge.py";
    int rc = std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str());
    if (!std::getenv("ZV_KEEP")) fs::remove_all(dir);
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77 && !InCI())
        GTEST_SKIP() << "openpyxl or LibreOffice is missing";
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "struct_judge.py found differences";
}

// Copies and moves between two sheets of the workbook.
TEST(StructEdit, BetweenSheets) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    TXLSWorksheet& s = *c.Items(0);
    TXLSWorksheet& t = *c.Items(1);
    c.Errors().SaveToList = true;
    s.SetAsFloat(1, 0, 4);
    s.SetAsFormula(2, 0, "B1*2");
    s.SetAsNumFormulaValue(2, 0, 8);
    t.SetAsFloat(5, 0, 99); // under the empty D1 of the source
    c.CopyCells(0, 2, 0, 3, 0, 1, 4, 0);
    EXPECT_EQ(t.GetAsFormula(4, 0), "D1*2") << "the reference on its left follows";
    EXPECT_TRUE(t.MMUCells().EmptyCell(5, 0)) << "an empty source cell deletes";
    c.CopyCells(0, 2, 0, 2, 0, 1, 6, 0, XLS_COPY_DEFAULT | CopyOpt(ccoCopyClearFormulas));
    EXPECT_EQ(t.CellType(6, 0), xctFloat);
    EXPECT_EQ(t.GetAsFloat(6, 0), 8);

    TCellAreas areas;
    areas.Add("A1"), areas.Add("B1"), areas.Add("C1");
    EXPECT_FALSE(c.CopyCells(0, areas, 1, 0, 10));
    ASSERT_EQ(c.Errors().ErrorList().size(), 1u);
    EXPECT_EQ(c.Errors().ErrorList()[0].Number, 6004);
    EXPECT_TRUE(t.MMUCells().EmptyCell(1, 10));

    // Merged areas are added beside the destination's own; an overlap is refused (3009).
    s.MergeCells(1, 4, 2, 5);
    t.MergeCells(0, 20, 1, 21);
    c.CopyCells(0, 1, 4, 2, 5, 1, 0, 20);
    EXPECT_EQ(t.MergedCells().DelimitedText(), "A21:B22");
    EXPECT_EQ(c.Errors().ErrorList().back().Number, 3009);
    c.CopyCells(0, 1, 4, 2, 5, 1, 3, 20);
    EXPECT_EQ(t.MergedCells().DelimitedText(), "A21:B22 D21:E22");

    // A move takes the cells, their formats, merged areas and validations; the source keeps
    // its links.
    s.Validations().AddDV()->Sqref.Add("B5:C6");
    TXc12Hyperlink* h = s.Hyperlinks().Add();
    h->SetSize(1, 4);
    h->SetAddress("https://example.com/");
    s.SetAsFloat(1, 4, 5);
    c.MoveCells(0, 1, 4, 2, 5, 1, 10, 30);
    EXPECT_EQ(t.GetAsFloat(10, 30), 5);
    EXPECT_TRUE(s.MMUCells().EmptyCell(1, 4));
    EXPECT_EQ(s.MergedCells().Count(), 0);
    EXPECT_EQ(t.MergedCells().DelimitedText(), "A21:B22 D21:E22 K31:L32");
    EXPECT_EQ(s.Validations().GetItems(0).Sqref.Count(), 0) << "kept without cells";
    EXPECT_EQ(t.Validations().GetItems(0).Sqref.DelimitedText(), "K31:L32");
    EXPECT_EQ(s.Hyperlinks().Count(), 1);

    // Validations and conditional formats copied to another sheet take the landing cells
    // from the destination's own.
    s.Validations().AddDV()->Sqref.Add("N1:N2");
    static_cast<TXc12ConditionalFormatting*>(s.ConditionalFormats().Add())->SQRef.Add("N1:N3");
    t.Validations().AddDV()->Sqref.Add("P1:P5");
    c.CopyCells(0, 13, 0, 13, 1, 1, 15, 0);
    ASSERT_EQ(t.Validations().Count(), 3);
    EXPECT_EQ(t.Validations().GetItems(1).Sqref.DelimitedText(), "P3:P5");
    EXPECT_EQ(t.Validations().GetItems(2).Sqref.DelimitedText(), "P1:P2");
    ASSERT_EQ(t.ConditionalFormats().Count(), 1);
    EXPECT_EQ(static_cast<TXc12ConditionalFormatting&>(t.ConditionalFormats().Items(0))
                  .SQRef.DelimitedText(),
              "P1:P2");
    EXPECT_EQ(s.Validations().GetItems(1).Sqref.DelimitedText(), "N1:N2") << "a copy keeps";
    // The validation left without cells is not written.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zv_dv_" + std::to_string(::getpid()) + ".xlsx");
    c.SaveToFile(file.string());
    TTabulon5 back(rtl::TFormatSettings::Invariant());
    back.LoadFromFile(file.string());
    std::filesystem::remove(file);
    ASSERT_EQ(back.Items(0)->Validations().Count(), 1);
    EXPECT_EQ(back.Items(0)->Validations().GetItems(0).Sqref.DelimitedText(), "N1:N2");

    // Columns moved to another sheet keep their rows and leave nothing behind.
    for (int32_t r = 5; r < 9; ++r)
        s.SetAsFloat(2, r, r), s.SetAsFloat(3, r, -r);
    s.Columns().Items(3).SetWidth(4000);
    c.MoveColumns(0, 2, 3, 1, 7);
    for (int32_t r = 5; r < 9; ++r) {
        EXPECT_EQ(t.GetAsFloat(7, r), r);
        EXPECT_EQ(t.GetAsFloat(8, r), -r);
        EXPECT_TRUE(s.MMUCells().EmptyCell(2, r));
    }
    EXPECT_EQ(t.Columns().Items(8).Width(), 4000);
    EXPECT_EQ(s.Columns().FindRecord(3), nullptr);

    // Rows copied to another sheet take their headers.
    s.Rows().Items(40).SetHeight(600);
    s.SetAsFloat(0, 40, 1);
    c.CopyRows(0, 40, 40, 1, 50);
    EXPECT_EQ(t.GetAsFloat(0, 50), 1);
    EXPECT_EQ(t.Rows().Items(50).Height(), 600);
}

TEST(StructEdit, CopySheet) {
    TBook b;
    b.C.CopySheet(0, 0);
    EXPECT_EQ(b.Merged(), "B6:C7");
    b.S2.MergeCells(10, 10, 11, 11);
    b.C.CopySheet(0, 1);
    EXPECT_EQ(b.S2.GetAsFloat(0, 9), 10);
    EXPECT_EQ(b.S2.GetAsFormula(1, 0), "A10") << "positions kept, references unchanged";
    EXPECT_EQ(b.S2.MergedCells().DelimitedText(), "B6:C7");
    EXPECT_EQ(b.S2.Validations().GetItems(0).Sqref.DelimitedText(), "A5:A20");
}

// From another workbook whose sheets stand in another order: a formula names this
// workbook's sheet of that name, a rich text keeps its runs, a format is reused.
TEST(StructEdit, FromAnotherWorkbook) {
    TTabulon5 src(rtl::TFormatSettings::Invariant());
    src.Clear(2);
    src.Items(0)->Xc12Sheet()->Name = "Sheet2";
    src.Items(1)->Xc12Sheet()->Name = "Sheet1";
    TXLSWorksheet& s = *src.Items(1);
    src.Items(0)->SetAsFloat(0, 0, 21);
    src.NamesInt()->Add("Rate", "1", -1);
    s.SetAsFormula(1, 1, "Sheet2!A1*2+Rate");
    s.SetAsNumFormulaValue(1, 1, 43);
    TXc12Font* bold = src.Manager()->StyleSheet().Fonts().Add();
    bold->Assign(*src.Manager()->StyleSheet().Fonts().Items(0));
    bold->Style = FontStyleBit(xfsBold);
    TXc12DynFontRunArray runs{{0, src.Manager()->StyleSheet().Fonts().Items(0)}, {3, bold}};
    s.MMUCells().StoreString(2, 1, 0, src.Manager()->SST().AddFormattedString("abcdef", runs));
    s.SetAsFloat(3, 1, 5);
    s.Cell(3, 1)->SetFontName("Arial");
    s.MergeCells(4, 1, 5, 2);

    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    c.Items(1)->SetAsFloat(0, 0, 100); // this workbook's Sheet2!A1
    TXLSWorksheet& d = *c.Items(0);
    d.SetAsFloat(9, 9, 1);
    d.Cell(9, 9)->SetFontName("Arial");
    int32_t arial = d.MMUCells().GetStyle(9, 9);
    c.CopyCells(src, 1, 1, 1, 5, 2, 0, 1, 1); // B2:F3 to the same place
    EXPECT_EQ(d.GetAsFormula(1, 1), "Sheet2!A1*2+Rate");
    EXPECT_EQ(d.GetAsFloat(1, 1), 43) << "the cached result comes along";
    c.Calculate();
    EXPECT_EQ(d.GetAsFloat(1, 1), 201) << "Sheet2 of this workbook and the added name";
    TXLSCellItem item;
    ASSERT_TRUE(d.MMUCells().FindCell(2, 1, item));
    TXc12DynFontRunArray r;
    EXPECT_EQ(d.MMUCells().GetString(item, r), "abcdef");
    ASSERT_EQ(r.size(), 2u);
    const TXc12FontRun second = r[1];
    EXPECT_EQ(second.Index, 3);
    ASSERT_NE(second.Font, nullptr);
    EXPECT_TRUE(second.Font->Has(xfsBold));
    EXPECT_NE(second.Font, bold) << "a font of this workbook";
    EXPECT_EQ(d.MMUCells().GetStyle(3, 1), arial) << "an equal format is reused";
    EXPECT_EQ(d.MergedCells().DelimitedText(), "E2:F3");
    // Elsewhere the relative references move with the copy.
    c.CopyCells(src, 1, 1, 1, 1, 1, 0, 2, 4);
    EXPECT_EQ(d.GetAsFormula(2, 4), "Sheet2!B4*2+Rate");
}

// A sheet made a copy of another sheet, of another workbook (whose sheets stand in another
// order and whose names differ) and of its own workbook: cells, runs, formulas, names, and
// every list of the sheet.
TEST(StructEdit, AssignCopiesASheet) {
    TTabulon5 src(rtl::TFormatSettings::Invariant());
    src.Clear(2);
    src.Items(0)->Xc12Sheet()->Name = "Sheet2";
    src.Items(1)->Xc12Sheet()->Name = "Sheet1";
    src.Items(0)->SetAsFloat(0, 0, 21);
    src.NamesInt()->Add("Rate", "1", -1);
    TXLSWorksheet& s = *src.Items(1);
    s.SetAsFormula(1, 1, "Sheet2!A1*2+Rate");
    TXc12Font* bold = src.Manager()->StyleSheet().Fonts().Add();
    bold->Assign(*src.Manager()->StyleSheet().Fonts().Items(0));
    bold->Style = FontStyleBit(xfsBold);
    TXc12DynFontRunArray runs{{0, src.Manager()->StyleSheet().Fonts().Items(0)}, {3, bold}};
    s.MMUCells().StoreString(2, 1, 0, src.Manager()->SST().AddFormattedString("abcdef", runs));
    s.MergeCells(4, 1, 5, 2);
    s.Validations().AddDV()->Sqref.Add("A5:A9");
    static_cast<TXc12ConditionalFormatting*>(s.ConditionalFormats().Add())->SQRef.Add("B5:B9");
    TXc12Hyperlink* h = s.Hyperlinks().Add();
    h->SetSize(3, 9);
    h->SetAddress("https://example.com/");
    s.Comments().Add(0, 0, "note");
    dynamic_cast<TXLSAutofilter&>(s.Autofilter()).Add(0, 10, 2, 20);
    s.Columns().Items(7).SetWidth(5000);

    auto check = [](TTabulon5& ABook, int32_t ASheet, const char* AWhat) {
        SCOPED_TRACE(AWhat);
        TXLSWorksheet& d = *ABook.Items(ASheet);
        EXPECT_EQ(d.GetAsFormula(1, 1), "Sheet2!A1*2+Rate");
        TXLSCellItem item;
        ASSERT_TRUE(d.MMUCells().FindCell(2, 1, item));
        TXc12DynFontRunArray r;
        EXPECT_EQ(d.MMUCells().GetString(item, r), "abcdef");
        EXPECT_EQ(r.size(), 2u) << "the runs are kept";
        EXPECT_EQ(d.MergedCells().DelimitedText(), "E2:F3");
        EXPECT_EQ(d.Validations().GetItems(0).Sqref.DelimitedText(), "A5:A9");
        EXPECT_EQ(d.ConditionalFormats().Count(), 1);
        EXPECT_EQ(d.Hyperlinks().DelimitedText(), "D10");
        EXPECT_EQ(d.Comments().GetAsPlainText(0, 0), "note");
        EXPECT_EQ(CellAreaToAreaStr(d.Autofilter().Ref), "A11:C21");
        EXPECT_NE(ABook.Names().FindBuiltIn(bnFilterDatabase, ASheet), nullptr);
        EXPECT_EQ(d.Columns().Items(7).Width(), 5000);
    };

    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(3);
    c.NamesInt()->Add("Keep", "Sheet1!$B$2", -1);
    c.Items(1)->SetAsFloat(0, 0, 100); // this workbook's Sheet2!A1
    c.Items(0)->SetAsFloat(5, 5, 1);   // replaced by the copy
    c.Items(0)->Assign(s);
    check(c, 0, "from another workbook");
    EXPECT_TRUE(c.Items(0)->MMUCells().EmptyCell(5, 5));
    ASSERT_NE(c.NamesInt()->Find("Keep"), nullptr) << "this workbook's names stay";
    ASSERT_NE(c.NamesInt()->Find("Rate"), nullptr) << "the name the formulas use is added";
    c.Calculate();
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 1), 201);

    src.Items(0)->Assign(s);
    check(src, 0, "within the workbook");
}
