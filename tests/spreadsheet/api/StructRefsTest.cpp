// What points at cells outside the cell formulas follows inserted and deleted rows and
// columns: tables, validation and conditional-format formulas of every sheet, pivot sources and
// locations, chart series; judged against LibreOffice's own edit of the same workbook.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace xls;

namespace {

// Sheet1 holds the table Sales over A1:C4 (columns Region, Units, Price), a list validation on
// E2:E4 over $H$1:$H$3 and a conditional format on B2:B4 with an expression and a cell-is
// rule; Sheet2 a validation over Sheet1!$H$1:$H$3.
struct TBook {
    TTabulon5 C{rtl::TFormatSettings::Invariant()};
    TXLSWorksheet& S1;
    TXc12Table* Sales = nullptr;
    TBook() : S1(Init(C)) {
        Sales = S1.Xc12Sheet()->Tables().Add();
        Sales->Id = 1;
        Sales->Name = Sales->DisplayName = "Sales";
        Sales->Ref = {0, 3, 0, 2}; // rows 0..3, columns 0..2
        Sales->AutoFilter().Ref = Sales->Ref;
        const char* names[] = {"Region", "Units", "Price"};
        for (int32_t i = 0; i < 3; ++i) {
            TXc12TableColumn* col = Sales->TableColumns().Add();
            col->Id = i + 1;
            col->Name = names[i];
            S1.SetAsString(i, 0, names[i]);
        }
        AddList(S1, "E2:E4", "$H$1:$H$3");
        AddList(*C.Items(1), "A1", "Sheet1!$H$1:$H$3");
        auto* f = static_cast<TXc12ConditionalFormatting*>(S1.ConditionalFormats().Add());
        f->SQRef.Add("B2:B4");
        TXc12CfRule* expr = f->CfRules.Add();
        expr->Type_ = x12ctExpression;
        expr->SetFormulas(0, "B2>$J$1");
        TXc12CfRule* cell = f->CfRules.Add();
        cell->Type_ = x12ctCellIs;
        cell->SetFormulas(0, "$J$2");
        C.Names().Add("Units", -1)->SetContent("Sheet1!$B$2:$B$4");
    }
    static TXLSWorksheet& Init(TTabulon5& AC) {
        AC.Clear(2);
        return *AC.Items(0);
    }
    static void AddList(TXLSWorksheet& ASheet, const char* AArea, const char* AFormula) {
        TXc12DataValidation* v = ASheet.Validations().AddDV();
        v->Type_ = x12dvtList;
        v->Formula1 = AFormula;
        v->Sqref.Add(AArea);
    }
    std::string List(int32_t ASheet) const {
        return C.Items(ASheet)->Validations().GetItems(0).Formula1;
    }
    std::string Rule(int32_t AIndex) const {
        return static_cast<TXc12ConditionalFormatting&>(S1.ConditionalFormats().Items(0))
            .CfRules[AIndex]
            .GetFormulas(0);
    }
    std::string Name() { return C.NamesInt()->Items(0)->GetContent(); }
    std::string ListArea() const { return S1.Validations().GetItems(0).Sqref.DelimitedText(); }
    std::string RuleArea() const {
        return static_cast<TXc12ConditionalFormatting&>(S1.ConditionalFormats().Items(0))
            .SQRef.DelimitedText();
    }
    std::string Columns() const {
        std::string s;
        for (const auto& c : Sales->TableColumns())
            s += (s.empty() ? "" : ",") + c->Name + "#" + std::to_string(c->Id);
        return s;
    }
};

std::string Area(const TXLSCellArea& A) {
    return AreaToRefStr(A.Col1, A.Row1, A.Col2, A.Row2);
}

} // namespace

// Each edit of Sheet1 moves the table, its filter, the validations' lists on both sheets and
// the rules' formulas as cell formulas move; references into deleted cells become #REF!;
// deleting the table's header row alone is refused, changing nothing.
TEST(StructRefs, ObjectsFollowLinesInsertedAndDeleted) {
    struct TCase {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        const char *Table, *Columns, *List1, *List2, *Expr, *CellIs;
    } cases[] = {
        {"2 rows at the top", [](TXLSWorksheet& s) { s.InsertRows(0, 2); }, "A3:C6",
         "Region#1,Units#2,Price#3", "$H$3:$H$5", "Sheet1!$H$3:$H$5", "B4>$J$3", "$J$4"},
        {"1 row inside", [](TXLSWorksheet& s) { s.InsertRows(2, 1); }, "A1:C5",
         "Region#1,Units#2,Price#3", "$H$1:$H$4", "Sheet1!$H$1:$H$4", "B2>$J$1", "$J$2"},
        {"rows 3 and 4 deleted", [](TXLSWorksheet& s) { s.DeleteRows(2, 3); }, "A1:C2",
         "Region#1,Units#2,Price#3", "$H$1:$H$2", "Sheet1!$H$1:$H$2", "B2>$J$1", "$J$2"},
        // The table's header row alone: refused (the first data row would become the header).
        {"row 1 deleted", [](TXLSWorksheet& s) { s.DeleteRows(0, 0); }, nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr},
        {"column H deleted", [](TXLSWorksheet& s) { s.DeleteColumns(7, 7); }, "A1:C4",
         "Region#1,Units#2,Price#3", "#REF!", "#REF!", "B2>$I$1", "$I$2"},
        {"a column before", [](TXLSWorksheet& s) { s.InsertColumns(0, 1); }, "B1:D4",
         "Region#1,Units#2,Price#3", "$I$1:$I$3", "Sheet1!$I$1:$I$3", "C2>$K$1", "$K$2"},
        {"2 columns inside", [](TXLSWorksheet& s) { s.InsertColumns(1, 2); }, "A1:E4",
         "Region#1,Column1#4,Column2#5,Units#2,Price#3", "$J$1:$J$3", "Sheet1!$J$1:$J$3", "D2>$L$1",
         "$L$2"},
        {"column B deleted", [](TXLSWorksheet& s) { s.DeleteColumns(1, 1); }, "A1:B4",
         "Region#1,Price#3", "$G$1:$G$3", "Sheet1!$G$1:$G$3", "#REF!>$I$1", "$I$2"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TBook b;
        if (!k.Table) {
            EXPECT_THROW(k.Edit(b.S1), EXLSError);
            EXPECT_EQ(Area(b.Sales->Ref), "A1:C4");
            EXPECT_EQ(b.List(0), "$H$1:$H$3");
            continue;
        }
        k.Edit(b.S1);
        EXPECT_EQ(Area(b.Sales->Ref), k.Table);
        EXPECT_EQ(Area(b.Sales->AutoFilter().Ref), k.Table);
        EXPECT_EQ(b.Columns(), k.Columns);
        EXPECT_EQ(b.List(0), k.List1);
        EXPECT_EQ(b.List(1), k.List2);
        EXPECT_EQ(b.Rule(0), k.Expr);
        EXPECT_EQ(b.Rule(1), k.CellIs);
    }
    TBook b;
    b.S1.InsertColumns(1, 2);
    EXPECT_EQ(b.S1.GetAsString(1, 0), "Column1") << "a new table column's header cell";
    EXPECT_EQ(b.S1.GetAsString(3, 0), "Units");
    b.S1.DeleteColumns(0, 5);
    EXPECT_EQ(b.S1.Xc12Sheet()->Tables().Count(), 0) << "a table whose cells all went";
    EXPECT_EQ(b.List(0), "$D$1:$D$3");

    // A table inside moved rows moves with them; one reaching outside them stays.
    TBook m;
    m.S1.MoveRows(0, 3, 10);
    EXPECT_EQ(Area(m.Sales->Ref), "A11:C14");
    EXPECT_EQ(Area(m.Sales->AutoFilter().Ref), "A11:C14");
    m.S1.MoveRows(10, 12, 20);
    EXPECT_EQ(Area(m.Sales->Ref), "A11:C14");
}

// Moved cells take along every reference lying wholly inside the moved block, relative or
// absolute: the lists of the validations on both sheets, the rules' formulas, the name, the
// table; references reaching outside the block stay.
TEST(StructRefs, MovesCarryTheFormulaTexts) {
    struct TCase {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        const char *Table, *ListArea, *List1, *List2, *RuleArea, *Expr, *CellIs, *Name;
    } cases[] = {
        {"rows 1 to 10 down to row 11", [](TXLSWorksheet& s) { s.MoveRows(0, 9, 10); }, "A11:C14",
         "E12:E14", "$H$11:$H$13", "Sheet1!$H$11:$H$13", "B12:B14", "B12>$J$11", "$J$12",
         "Sheet1!$B$12:$B$14"},
        {"column H to column U", [](TXLSWorksheet& s) { s.MoveColumns(7, 7, 20); }, "A1:C4",
         "E2:E4", "$U$1:$U$3", "Sheet1!$U$1:$U$3", "B2:B4", "B2>$J$1", "$J$2", "Sheet1!$B$2:$B$4"},
        {"H1:H3 to I6, values only",
         [](TXLSWorksheet& s) { s.MoveCells(7, 0, 7, 2, 8, 5, CopyOpt(ccoCopyValues)); }, "A1:C4",
         "E2:E4", "$I$6:$I$8", "Sheet1!$I$6:$I$8", "B2:B4", "B2>$J$1", "$J$2", "Sheet1!$B$2:$B$4"},
        {"H1:H2 only: the list reaches outside",
         [](TXLSWorksheet& s) { s.MoveCells(7, 0, 7, 1, 8, 5, XLS_COPY_DEFAULT); }, "A1:C4",
         "E2:E4", "$H$1:$H$3", "Sheet1!$H$1:$H$3", "B2:B4", "B2>$J$1", "$J$2", "Sheet1!$B$2:$B$4"},
        {"B2:B4 and J1:J2 right by 10 columns",
         [](TXLSWorksheet& s) {
             s.MoveCells(1, 1, 1, 3, 11, 1, XLS_COPY_DEFAULT);
             s.MoveCells(9, 0, 9, 1, 19, 0, XLS_COPY_DEFAULT);
         },
         "A1:C4", "E2:E4", "$H$1:$H$3", "Sheet1!$H$1:$H$3", "L2:L4", "L2>$T$1", "$T$2",
         "Sheet1!$L$2:$L$4"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TBook b;
        k.Edit(b.S1);
        EXPECT_EQ(Area(b.Sales->Ref), k.Table);
        EXPECT_EQ(b.ListArea(), k.ListArea);
        EXPECT_EQ(b.List(0), k.List1);
        EXPECT_EQ(b.List(1), k.List2);
        EXPECT_EQ(b.RuleArea(), k.RuleArea);
        EXPECT_EQ(b.Rule(0), k.Expr);
        EXPECT_EQ(b.Rule(1), k.CellIs);
        EXPECT_EQ(b.Name(), k.Name);
    }
}

// A rule or validation keeps reading the same cells when its range loses its first cell: its
// relative references are re-based on the cell that is first now; a copy of its cells reads
// as a copied formula does, and takes the landing cells from the validations there.
TEST(StructRefs, RulesFollowTheirFirstCell) {
    struct TCase {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        const char *RuleArea, *Expr;
    } cases[] = {
        {"its first row deleted", [](TXLSWorksheet& s) { s.DeleteRows(1, 1); }, "B2:B3", "B2>$J$1"},
        {"its first two rows deleted", [](TXLSWorksheet& s) { s.DeleteRows(1, 2); }, "B2",
         "B2>$J$1"},
        {"its first cell cleared of rules",
         [](TXLSWorksheet& s) { s.DeleteCells(1, 1, 1, 1, DelOpt(xdoConditionalFormats)); },
         "B3:B4", "B3>$J$1"},
        {"its first cell moved away",
         [](TXLSWorksheet& s) { s.MoveCells(1, 1, 1, 1, 6, 9, XLS_COPY_DEFAULT); }, "B3:B4 G10",
         "B3>$J$1"},
        {"copied one row up",
         [](TXLSWorksheet& s) { s.CopyCells(1, 1, 1, 3, 1, 0, XLS_COPY_DEFAULT); }, "B1:B4",
         "B1>$J$1"},
        {"copied one row down",
         [](TXLSWorksheet& s) { s.CopyCells(1, 1, 1, 3, 1, 2, XLS_COPY_DEFAULT); }, "B2:B5",
         "B2>$J$1"},
        {"copied to D7", [](TXLSWorksheet& s) { s.CopyCells(1, 1, 1, 3, 3, 6, XLS_COPY_DEFAULT); },
         "B2:B4 D7:D9", "B2>$J$1"},
        {"rows copied onto its first row", [](TXLSWorksheet& s) { s.CopyRows(6, 6, 1); }, "B3:B4",
         "B3>$J$1"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TBook b;
        k.Edit(b.S1);
        EXPECT_EQ(b.RuleArea(), k.RuleArea);
        EXPECT_EQ(b.Rule(0), k.Expr);
    }
    // A validation copied onto cells of another one takes them from it.
    TBook b;
    TBook::AddList(b.S1, "G1:G5", "$K$1:$K$2");
    b.S1.CopyCells(4, 1, 4, 2, 6, 0, XLS_COPY_DEFAULT); // E2:E3 to G1
    EXPECT_EQ(b.S1.Validations().GetItems(0).Sqref.DelimitedText(), "E2:E4 G1:G2");
    EXPECT_EQ(b.S1.Validations().GetItems(1).Sqref.DelimitedText(), "G3:G5");
    EXPECT_EQ(b.S1.Validations().GetItems(1).Formula1, "$K$1:$K$2");
}

// Internal link targets, the value objects of colour scales and data bars and the formulas of
// table columns follow the edits too; a link into another file and structured references stay.
TEST(StructRefs, LinksValuesAndColumnFormulasFollow) {
    TBook b;
    auto link = [](TXLSWorksheet& ASheet, int32_t ARow, const char* ALocation,
                   const char* AAddress) {
        TXc12Hyperlink* h = ASheet.Xc12Sheet()->Hyperlinks().Add();
        h->Ref = {0, ARow, 0, ARow};
        h->Location = ALocation;
        h->SetAddress(AAddress);
        return h;
    };
    TXc12Hyperlink* own = link(b.S1, 20, "H2", "H2");
    TXc12Hyperlink* other = link(*b.C.Items(1), 0, "Sheet1!$H$1:$H$3", "");
    TXc12Hyperlink* file = link(b.S1, 21, "Sheet1!H2", "other.xlsx");
    auto* f = static_cast<TXc12ConditionalFormatting*>(b.S1.ConditionalFormats().Add());
    f->SQRef.Add("C2:C4");
    TXc12CfRule* scale = f->CfRules.Add();
    scale->Type_ = x12ctColorScale;
    scale->ColorScale.Cfvos.Add(x12ctNum, "$J$1", true);
    scale->ColorScale.Cfvos.Add(x12ctMax, "", true);
    TXc12CfRule* bar = f->CfRules.Add();
    bar->Type_ = x12ctDataBar;
    bar->DataBar.Cfvo1.Clear(x12ctFormula, "$J$2/2", true);
    TXc12TableColumns& cols = b.Sales->TableColumns();
    cols[1].CalculatedColumnFormula.Content = "$J$1*A2";
    cols[2].CalculatedColumnFormula.Content = "Sales[[#This Row],[Units]]*2";

    b.S1.InsertRows(0, 2);
    EXPECT_EQ(own->Location, "H4");
    EXPECT_EQ(own->Address(), "H4");
    EXPECT_EQ(other->Location, "Sheet1!$H$3:$H$5");
    EXPECT_EQ(file->Location, "Sheet1!H2") << "a place in another file";
    EXPECT_EQ(scale->ColorScale.Cfvos[0].Val, "$J$3");
    EXPECT_EQ(scale->ColorScale.Cfvos[1].Val, "");
    EXPECT_EQ(bar->DataBar.Cfvo1.Val, "$J$4/2");
    EXPECT_EQ(cols[1].CalculatedColumnFormula.Content, "$J$3*A4");
    EXPECT_EQ(cols[2].CalculatedColumnFormula.Content, "Sales[[#This Row],[Units]]*2");

    b.S1.MoveCells(7, 2, 7, 4, 10, 30, XLS_COPY_DEFAULT); // H3:H5 to K31
    EXPECT_EQ(other->Location, "Sheet1!$K$31:$K$33");
    EXPECT_EQ(own->Location, "K32");
    b.S1.DeleteColumns(10, 10);
    EXPECT_EQ(other->Location, "#REF!") << "as a cell formula reads it";
}

namespace {

bool InCI() {
    return std::getenv("CI") != nullptr;
}

int RunScript(const std::string& AArgs) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    std::string script =
        std::string(src ? src : ".") + "/tests/spreadsheet/api/struct_refs_judge.py";
    int rc = std::system(("/usr/bin/python3 '" + script + "' " + AArgs).c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace

// A workbook made by openpyxl and LibreOffice (a table, validations, conditional formats, a
// pivot table, charts on two sheets, names) edited here and saved gives, read by openpyxl, the
// same tables, formulas, pivot source and location, chart series and names as LibreOffice's
// own edit of the same file (struct_refs_judge.py).
TEST(StructRefs, EditsAgreeWithLibreOffice) {
    namespace fs = std::filesystem;
    ASSERT_NE(std::getenv("ZV_SOURCE_DIR"), nullptr) << "run through ctest";
    fs::path dir = fs::temp_directory_path() / ("zv_struct_refs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string base = (dir / "base.xlsx").string();
    int rc = RunScript("make '" + base + "'");
    if (rc == 77 && !InCI()) {
        fs::remove_all(dir);
        GTEST_SKIP() << "openpyxl or LibreOffice is missing";
    }
    ASSERT_EQ(rc, 0) << "struct_refs_judge.py make failed";
    // The same edits as the script's EDITS, on sheet Data.
    struct TEdit {
        const char* Name;
        void (*Edit)(TXLSWorksheet&);
    } edits[] = {
        {"rows_top", [](TXLSWorksheet& s) { s.InsertRows(0, 2); }},
        {"rows_inside", [](TXLSWorksheet& s) { s.InsertRows(3, 1); }},
        {"rows_deleted_inside", [](TXLSWorksheet& s) { s.DeleteRows(2, 3); }},
        {"row_deleted_limit", [](TXLSWorksheet& s) { s.DeleteRows(8, 8); }},
        {"cols_before", [](TXLSWorksheet& s) { s.InsertColumns(0, 1); }},
        {"cols_deleted_after", [](TXLSWorksheet& s) { s.DeleteColumns(3, 4); }},
        {"rows_moved", [](TXLSWorksheet& s) { s.MoveRows(0, 5, 20); }},
        {"cells_moved", [](TXLSWorksheet& s) { s.MoveCells(7, 0, 7, 2, 12, 0, XLS_COPY_DEFAULT); }},
        {"limits_moved",
         [](TXLSWorksheet& s) { s.MoveCells(9, 7, 9, 8, 10, 19, XLS_COPY_DEFAULT); }},
    };
    for (const TEdit& e : edits) {
        TTabulon5 c(rtl::TFormatSettings::Invariant());
        c.LoadFromFile(base);
        TXLSWorksheet* data = c.SheetByName("Data");
        ASSERT_NE(data, nullptr);
        e.Edit(*data);
        c.SaveToFile((dir / (std::string("ours_") + e.Name + ".xlsx")).string());
    }
    rc = RunScript("judge '" + dir.string() + "'");
    if (!std::getenv("ZV_KEEP")) fs::remove_all(dir);
    if (rc == 77 && !InCI()) GTEST_SKIP() << "openpyxl or LibreOffice is missing";
    EXPECT_EQ(rc, 0) << "struct_refs_judge.py found differences";
}
