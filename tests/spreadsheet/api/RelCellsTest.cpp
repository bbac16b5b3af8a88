// Relative cells over a worksheet: values both ways through absolute and relative positions,
// shared-item values by kind, clearing, the formatting command, and a cursor without a
// worksheet that answers empty values and changes nothing.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSComments5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace xls;

namespace {

struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSWorksheet& S() { return *C.Items(0); }
    TTabulon5 C;
};

} // namespace

TEST(RelCells, ValuesThroughTheSheet) {
    Book b;
    TXLSWorksheet& s = b.S();
    auto r = s.CreateRelativeCells("B2:D5");
    EXPECT_EQ(r->Col1(), 1);
    EXPECT_EQ(r->Row2(), 4);
    EXPECT_EQ(r->SheetName(), s.Name());
    EXPECT_EQ(r->SheetIndex(), 0);
    r->SetAsFloatRel(0, 0, 2.5); // B2
    r->SetAsStringRel(1, 0, "x");
    r->SetAsBoolean(3, 1, true); // D2
    r->SetAsError(1, 2, errNA);
    EXPECT_EQ(s.GetAsFloat(1, 1), 2.5);
    EXPECT_EQ(r->GetAsStringRel(1, 0), "x");
    EXPECT_EQ(r->GetCellType(3, 1), xctBoolean);
    EXPECT_EQ(r->GetCellType(9, 9), xctNone);

    struct Case {
        int col, row;
        TXLSSharedItemsValueType type;
    } cases[] = {
        {1, 1, xsivtNumeric}, {2, 1, xsivtString}, {3, 1, xsivtBoolean}, {1, 2, xsivtError}};
    for (const Case& c : cases) {
        auto v = r->GetAsSharedItem(c.col, c.row);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Type_(), c.type) << c.col << "," << c.row;
    }
    EXPECT_EQ(r->GetAsSharedItem(8, 8), nullptr);
    s.SetAsDateTime(5, 5, 45000);
    EXPECT_EQ(r->GetAsSharedItem(5, 5)->Type_(), xsivtDate);
    r->SetAsSharedItem(6, 6, TXLSSharedItemsValueDate(45000));
    EXPECT_TRUE(s.GetIsDateTime(6, 6));
    r->SetAsSharedItem(6, 7, TXLSSharedItemsValueBlank());
    EXPECT_FALSE(s.FindCell(6, 7));

    s.Comments().Add(2, 2, "n");
    r->ClearAll();
    EXPECT_FALSE(s.FindCell(1, 1));
    EXPECT_EQ(s.Comments().Count(), 0);
    EXPECT_TRUE(s.FindCell(5, 5));
    auto one = s.CreateRelativeCells(3, 4);
    EXPECT_FALSE(one->IsArea());
    EXPECT_NE(one->Clone(), nullptr);
}

TEST(RelCells, FormattingCommand) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 1);
    s.SetAsFloat(1, 0, 2);
    auto r = s.CreateRelativeCells(0, 0, 1, 0);
    r->BeginCommand();
    b.C.CmdFormat().Font().SetStyle(FontStyleBit(xfsBold));
    r->ApplyCommand();
    EXPECT_TRUE(s.CellFormat(1, 0).FontStyle() & FontStyleBit(xfsBold));
}

// Typed getters answer the empty value for a cell of another kind instead of raising, and a
// column is fitted to the longest text of the cursor's rows only.
TEST(RelCells, TypedGettersAndFittedWidths) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsString(0, 0, "abc");
    s.SetAsFloat(0, 1, 7);
    s.SetAsBoolean(0, 2, true);
    s.SetAsError(0, 3, errDiv0);
    auto r = s.CreateRelativeCells("A1:B4");
    struct Case {
        int row;
        bool boolean;
        TXc12CellError error;
    } cases[] = {{0, false, errUnknown},
                 {1, false, errUnknown},
                 {2, true, errUnknown},
                 {3, false, errDiv0},
                 {9, false, errUnknown}};
    for (const Case& c : cases) {
        EXPECT_NO_THROW(EXPECT_EQ(r->GetAsBoolean(0, c.row), c.boolean) << c.row);
        EXPECT_NO_THROW(EXPECT_EQ(r->GetAsError(0, c.row), c.error) << c.row);
    }

    s.SetAsString(1, 1, std::string(20, 'x'));
    s.SetAsString(1, 9, std::string(60, 'y')); // below the cursor: not measured
    r->AutoWidthCols();
    EXPECT_DOUBLE_EQ(s.Columns()[1].CharWidth(), 22);
    EXPECT_LT(s.Columns()[0].CharWidth(), 10); // short texts keep about the default width
}

// Without a worksheet: empty answers, and setters, clearing and the command change nothing
// and report nothing.
TEST(RelCells, WithoutAWorksheet) {
    TXLSRelCellsImpl r(nullptr);
    EXPECT_FALSE(r.GetAsBoolean(0, 0));
    EXPECT_EQ(r.GetAsFloat(0, 0), 0);
    EXPECT_EQ(r.GetAsString(0, 0), "");
    EXPECT_EQ(r.GetAsError(0, 0), errUnknown);
    EXPECT_EQ(r.GetCellType(0, 0), xctNone);
    EXPECT_EQ(r.GetAsSharedItem(0, 0), nullptr);
    EXPECT_EQ(r.SheetName(), "???");
    EXPECT_NO_THROW({
        r.SetAsFloat(0, 0, 1);
        r.SetAsString(0, 0, "x");
        r.SetAsSharedItem(0, 0, TXLSSharedItemsValueNumeric(1));
        r.ClearAll();
        r.BeginCommand();
        r.ApplyCommand();
        r.ApplyCommand(0, 0);
    });
}

// A cursor a caller made over a worksheet outlives the worksheet's deletion: it is unbound
// (run under AddressSanitizer this catches a cursor left pointing at the freed sheet), keeps its
// area and answers as a cursor without a worksheet. Cursors of other sheets stay bound, and a
// cursor freed first, or living past the whole workbook, leaves nothing behind.
TEST(RelCells, DeletedSheetUnbindsTheCursorsMadeOverIt) {
    auto b = std::make_unique<Book>();
    b->C.Add();
    TXLSWorksheet& gone = *b->C.Items(1);
    gone.SetAsFloat(1, 1, 4);
    auto byText = gone.CreateRelativeCells("B2:C3");
    auto byCell = gone.CreateRelativeCells(1, 1);
    auto clone = byText->Clone();
    auto freedFirst = gone.CreateRelativeCells(0, 0, 2, 2);
    auto rebound = gone.CreateRelativeCells(0, 0);
    rebound->SetSheet(&b->S());
    auto kept = b->S().CreateRelativeCells("A1");
    EXPECT_EQ(byText->GetAsFloatRel(0, 0), 4);
    freedFirst.reset();
    b->C.Delete(1, 1);
    for (const TXLSRelCells* r : {static_cast<TXLSRelCells*>(byText.get()),
                                  static_cast<TXLSRelCells*>(byCell.get()), clone.get()}) {
        EXPECT_EQ(r->SheetIndex(), -1);
        EXPECT_EQ(r->SheetName(), "???");
        EXPECT_EQ(r->GetAsFloatRel(0, 0), 0);
        EXPECT_EQ(r->Command(), nullptr);
    }
    EXPECT_EQ(byText->Col2(), 2);
    EXPECT_EQ(byCell->Row1(), 1);
    EXPECT_NO_THROW(byText->SetAsFloatRel(0, 0, 1));
    EXPECT_EQ(rebound->SheetIndex(), 0);
    EXPECT_EQ(kept->SheetIndex(), 0);
    b.reset(); // the whole workbook goes before its cursors
    EXPECT_EQ(kept->SheetIndex(), -1);
    EXPECT_EQ(rebound->GetAsString(0, 0), "");
}

// References made while reading (chart series) are bound to their sheet and area after the
// read; what names no sheet of this workbook stays unbound.
TEST(RelCells, BoundToTheirSheetsAfterARead) {
    Book b;
    b.C.Add();
    b.C.Items(1)->SetName("Its' data!");
    struct Case {
        const char* Ref;
        int32_t Sheet, Col1, Row1, Col2, Row2; // Sheet -1: left unbound
    } cases[] = {
        {"Sheet1!$B$2:$C$5", 0, 1, 1, 2, 4},
        {"sheet1!D7", 0, 3, 6, 3, 6},
        {"'Its'' data!'!$A$1:$A$3", 1, 0, 0, 0, 2},
        {"\"Sheet1\"!A1:B2", 0, 0, 0, 1, 1},
        {"[1]Sheet1!A1", -1, 0, 0, 0, 0},
        {"Missing!A1:B2", -1, 0, 0, 0, 0},
        {"A1:B2", -1, 0, 0, 0, 0},
        {"Sheet1!", -1, 0, 0, 0, 0},
    };
    std::vector<std::unique_ptr<TXLSRelCells>> made;
    for (const Case& c : cases)
        made.push_back(b.C.Manager()->GrManager().CreateRelativeCells(c.Ref));
    b.C.FixupRelativelCells();
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Case& c = cases[i];
        const TXLSRelCells& r = *made[i];
        EXPECT_EQ(r.SheetIndex(), c.Sheet) << c.Ref;
        EXPECT_EQ(r.Col1(), c.Col1) << c.Ref;
        EXPECT_EQ(r.Row1(), c.Row1) << c.Ref;
        EXPECT_EQ(r.Col2(), c.Col2) << c.Ref;
        EXPECT_EQ(r.Row2(), c.Row2) << c.Ref;
    }
    b.S().SetAsFloat(1, 1, 7.5);
    EXPECT_EQ(made[0]->GetAsFloatRel(0, 0), 7.5);
    EXPECT_NE(made[0]->Command(), nullptr);
}

// A row reader gives what the getters answer for every cell of the area: the worksheet's walk
// of its packed rows and the getters' reader alike, formulas and date formats included.
TEST(RelCells, RowReadersAgreeWithTheGetters) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(1, 1, 2.5);
    s.SetAsString(2, 1, "text");
    s.SetAsBoolean(3, 1, true);
    s.SetAsError(5, 1, errDiv0);
    s.SetAsDateTime(1, 2, 45000.5);
    s.SetAsFormula(2, 2, "1+2");
    s.SetAsFormula(3, 2, "\"a\"&\"b\"");
    s.SetAsFormula(4, 2, "1/0");
    s.SetAsFormula(5, 2, "1=1");
    s.SetAsString(0, 3, "left of the area");
    s.SetAsString(200, 3, "right of the area");
    s.SetAsFloat(6, 3, -7);
    s.SetAsString(1, 3, "text");
    b.C.Calculate();
    auto r = s.CreateRelativeCells("B1:G5");
    std::vector<TXLSRowCell> cells;
    std::unique_ptr<TXLSRowReader> readers[] = {r->RowReader(), r->TXLSRelCells::RowReader()};
    for (auto& reader : readers) {
        for (int32_t row = 0; row <= 4; ++row) {
            reader->Read(row, cells);
            ASSERT_EQ(cells.size(), 6u);
            for (int32_t k = 0; k < 6; ++k) {
                const int32_t col = 1 + k;
                const TXLSRowCell& c = cells[static_cast<std::size_t>(k)];
                SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
                ASSERT_EQ(c.Type, r->GetCellType(col, row));
                switch (c.Type) {
                case xctString:
                case xctStringFormula:
                    EXPECT_EQ(c.SST >= 0 ? reader->SharedText(c.SST) : c.Text,
                              r->GetAsString(col, row));
                    break;
                case xctFloat:
                case xctFloatFormula:
                    EXPECT_EQ(c.Number, r->GetAsFloat(col, row));
                    EXPECT_EQ(c.IsDate, r->GetIsDateTime(col, row));
                    break;
                case xctBoolean:
                case xctBooleanFormula:
                    EXPECT_EQ(c.Boolean, r->GetAsBoolean(col, row));
                    break;
                case xctError:
                case xctErrorFormula:
                    EXPECT_EQ(c.Error, r->GetAsError(col, row));
                    break;
                default:
                    break;
                }
            }
        }
    }
}
