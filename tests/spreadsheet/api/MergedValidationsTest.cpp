// A worksheet's merged areas and data validations as lists of their own, and the formulas of
// validations and conditional formats carried to another sheet.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace xls;

namespace {

TXLSCellArea Area(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    TXLSCellArea a;
    a.Col1 = ACol1, a.Row1 = ARow1, a.Col2 = ACol2, a.Row2 = ARow2;
    return a;
}

} // namespace

TEST(MergedCells, ListOperations) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(1);
    TXLSWorksheet& s = *c.Items(0);
    TXLSMergedCells& m = s.MergedCells();
    m.ClearPainted(); // an empty list: nothing happens
    TXLSMergedCell* a = m.Add(Area(1, 1, 2, 2));
    TXLSMergedCell* b = m.Add(Area(2, 2, 3, 3)); // overlaps: appended as it is
    ASSERT_EQ(m.Count(), 2);
    EXPECT_EQ(m.DelimitedText(), "B2:C3 C3:D4");
    EXPECT_FALSE(a->Painted()) << "a new area is not painted";
    a->SetPainted(true), b->SetPainted(true);
    m.ClearPainted();
    EXPECT_FALSE(m.Items(0).Painted());
    EXPECT_FALSE(m.Items(1).Painted());
    TXLSMergedCell* e = m.Add();
    EXPECT_EQ(m.Count(), 3);
    EXPECT_EQ(&m.Items(2), e);

    // Areas the list makes itself (merging, a copy) and areas read from a file are of the
    // interface's kind.
    m.Clear();
    s.MergeCells(0, 0, 1, 1);
    s.MergeCells(1, 1, 2, 2); // absorbs the first
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.DelimitedText(), "A1:C3");
    EXPECT_NE(dynamic_cast<TXLSMergedCell*>(&m.TXc12MergedCells::Items(0)), nullptr);
    s.CopyCells(0, 0, 2, 2, 5, 5, XLS_COPY_DEFAULT);
    ASSERT_EQ(m.Count(), 2);
    EXPECT_NE(dynamic_cast<TXLSMergedCell*>(&m.TXc12MergedCells::Items(1)), nullptr);
    EXPECT_THROW(m.Delete(1, 1, 1, 1), EXLSError) << "cutting a merged area is refused";
    EXPECT_EQ(m.DelimitedText(), "A1:C3 F6:H8");

    namespace fs = std::filesystem;
    fs::path f = fs::temp_directory_path() / ("zv_merged_" + std::to_string(::getpid()) + ".xlsx");
    c.SaveToFile(f.string());
    TTabulon5 r(rtl::TFormatSettings::Invariant());
    r.LoadFromFile(f.string());
    fs::remove(f);
    TXLSMergedCells& back = r.Items(0)->MergedCells();
    ASSERT_EQ(back.Count(), 2);
    EXPECT_NE(dynamic_cast<TXLSMergedCell*>(&back.TXc12MergedCells::Items(1)), nullptr);
}

TEST(DataValidations, AreaOperations) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(1);
    TXLSDataValidations& list = c.Items(0)->Validations();
    TXLSDataValidation* v = list.Add();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(&list.Items(0), v);
    EXPECT_EQ(v->Type_, x12dvtNone);
    EXPECT_FALSE(v->AllowBlank);
    EXPECT_EQ(v->Areas().Count(), 0);

    struct TCase {
        const char* What;
        const char* Before;
        void (*Edit)(TXLSDataValidation&);
        const char* After;
    } cases[] = {
        {"a hole in the middle", "B2:F6", [](TXLSDataValidation& d) { d.Delete(2, 2, 4, 4); },
         "B2:F2 B6:F6 B3:B5 F3:F5"},
        {"include leaves the areas", "B2:F6 H1",
         [](TXLSDataValidation& d) { d.Include(0, 0, 2, 2); }, "B2:F6 H1"},
        {"moved off the sheet", "B2:C3", [](TXLSDataValidation& d) { d.Move(0, -10); }, ""},
        {"a rectangle moved", "A1:A4", [](TXLSDataValidation& d) { d.Move(0, 2, 0, 3, 3, 0); },
         "A1:A2 D3:D4"},
        {"a copy added", "A1:A2", [](TXLSDataValidation& d) { d.Copy(0, 0, 0, 1, 2, 0); },
         "A1:A2 C1:C2"},
    };
    for (const TCase& k : cases) {
        TXLSDataValidation& d = *list.Add();
        d.Areas().SetDelimitedText(k.Before);
        k.Edit(d);
        EXPECT_EQ(d.Areas().DelimitedText(), k.After) << k.What;
        EXPECT_EQ(d.Intersect(0, 0, XLS_MAXCOL, XLS_MAXROW), d.Areas().Count() > 0) << k.What;
    }
    EXPECT_EQ(list.Count(), 6) << "a validation without areas stays in the list";
}

// Validation and rule formulas are written for the first area's top-left cell: copied or
// moved to another sheet, their relative references follow the cells as they do when the
// cells are copied within one sheet; absolute ones stay.
TEST(DataValidations, FormulasFollowCellsToAnotherSheet) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    TXLSWorksheet& s = *c.Items(0);
    TXLSWorksheet& t = *c.Items(1);
    TXLSDataValidation* v = s.Validations().Add();
    v->Type_ = x12dvtCustom;
    v->Areas().Add("A1:A10");
    v->Formula1 = "AND(A1>B1,A1<$C$1)";
    TXLSConditionalFormat& f = *s.ConditionalFormats().AddCF();
    f.SQRef.Add("A1:A10");
    f.AddRule(x12ctExpression);
    f.CfRules[0].SetFormulas(0, "A1>B$1");

    c.CopyCells(0, 0, 4, 0, 9, 1, 2, 20); // A5:A10 to Sheet2!C21
    ASSERT_EQ(t.Validations().Count(), 1);
    const TXLSDataValidation& tv = t.Validations().Items(0);
    EXPECT_EQ(tv.Sqref.DelimitedText(), "C21:C26") << "cut to the copied cells";
    EXPECT_EQ(tv.Formula1, "AND(C21>D21,C21<$C$1)");
    ASSERT_EQ(t.ConditionalFormats().Count(), 1);
    auto& tf = static_cast<TXLSConditionalFormat&>(t.ConditionalFormats().Items(0));
    EXPECT_EQ(tf.SQRef.DelimitedText(), "C21:C26");
    EXPECT_EQ(tf.CfRules[0].GetFormulas(0), "C21>D$1");
    EXPECT_EQ(v->Formula1, "AND(A1>B1,A1<$C$1)") << "the source keeps its own";

    // The rule tests each copied cell against the cell on its right in the first row.
    t.SetAsFloat(3, 0, 5); // D1
    for (int32_t r = 20; r < 26; ++r)
        t.SetAsFloat(2, r, r - 17); // 3, 4, ..., 8
    tf.BeginExecute(0);
    std::string marks;
    for (int32_t r = 20; r < 26; ++r)
        marks += tf.Execute(2, r) == xcfrtDXF ? '1' : '0';
    EXPECT_EQ(marks, "000111");

    // A move takes the items off the source and adjusts the same way; a formula that does not
    // compile stays as it is.
    v->Formula2 = "NOSUCHNAME+A1";
    c.MoveCells(0, 0, 0, 0, 0, 1, 7, 0, XLS_COPY_DEFAULT); // A1 to Sheet2!H1
    ASSERT_EQ(t.Validations().Count(), 2);
    const TXLSDataValidation& mv = t.Validations().Items(1);
    EXPECT_EQ(mv.Sqref.DelimitedText(), "H1");
    EXPECT_EQ(mv.Formula1, "AND(H1>I1,H1<$C$1)");
    EXPECT_EQ(mv.Formula2, "NOSUCHNAME+A1");
    EXPECT_EQ(v->Sqref.DelimitedText(), "A2:A10");
}
