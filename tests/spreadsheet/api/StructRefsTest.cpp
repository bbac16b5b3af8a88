// What points at cells outside the cell formulas follows inserted and deleted rows and
// columns: tables, validation and conditional-format formulas of every sheet, pivot sources and
// locations, chart series; judged against LibreOffice's own edit of the same workbook.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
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
// the rules' formulas as cell formulas move; references into deleted cells become #REF!.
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
        {"row 1 deleted", [](TXLSWorksheet& s) { s.DeleteRows(0, 0); }, "A1:C3",
         "Region#1,Units#2,Price#3", "$H$1:$H$2", "Sheet1!$H$1:$H$2", "B1>#REF!", "$J$1"},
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
