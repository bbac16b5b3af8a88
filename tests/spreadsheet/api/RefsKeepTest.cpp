// References that keep naming what a user wrote through structure edits and renames: whole
// rows and columns, structured references to tables and their columns, sheet names in the
// formula texts of validations, conditional formats and hyperlinks; and the forms such
// references are written in.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSPrintSettings5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xls;

namespace {

std::string Part(rtl::TMemoryStream& APackage, const std::string& AName) {
    std::string bytes = APackage.DataString();
    TZipReader zip;
    zip.Open(bytes);
    for (int i = 0; i < zip.Count(); ++i)
        if (zip.Name(i) == AName) return zip.Read(i);
    return {};
}

// The package text of a cell's formula (the form a save writes).
std::string FileText(TTabulon5& ABook, TXLSWorksheet& ASheet, int32_t ACol, int32_t ARow) {
    TXLSCellMMU& cells = ASheet.Xc12Sheet()->Cells();
    TXLSCellItem c;
    if (!cells.FindCell(ACol, ARow, c) || !cells.IsFormulaCompiled(c)) return "?";
    const std::uint8_t* p = nullptr;
    const int32_t n = cells.GetFormulaPtgs(c, p);
    std::vector<std::uint8_t> copy(p, p + n);
    return ABook.Formulas()->DecodeFormula(&cells, ASheet.Index(), copy.data(), n, true);
}

TXc12ConditionalFormatting& AddRule(TXLSWorksheet& ASheet, const char* AArea,
                                    const char* AFormula) {
    auto* f = static_cast<TXc12ConditionalFormatting*>(ASheet.ConditionalFormats().Add());
    f->SQRef.Add(AArea);
    TXc12CfRule* r = f->CfRules.Add();
    r->Type_ = x12ctExpression;
    r->SetFormulas(0, AFormula);
    return *f;
}

TXc12DataValidation& AddList(TXLSWorksheet& ASheet, const char* AArea, const char* AFormula) {
    TXc12DataValidation* v = ASheet.Validations().AddDV();
    v->Type_ = x12dvtList;
    v->Formula1 = AFormula;
    v->Sqref.Add(AArea);
    return *v;
}

// Frakt holds 100, 200, 300 in C1:C3 and 1, 2, 4 in B3:D3 (C3 is 300); F1 =SUM(C:C),
// G1 =SUM(3:3), H1 =SUM($B:$C); Other!A1 =SUM(Frakt!C:C); names Kol and Kols over whole
// columns, print titles 1:2, a validation on C:C, a rule on 3:3 reading $C:$C.
struct TWholeBook {
    TTabulon5 C{rtl::TFormatSettings::Invariant()};
    TXLSWorksheet* F = nullptr;
    TXLSWorksheet* O = nullptr;
    TWholeBook() {
        C.Clear(2);
        F = C.Items(0);
        O = C.Items(1);
        F->SetName("Frakt");
        O->SetName("Other");
        F->SetAsFloat(2, 0, 100);
        F->SetAsFloat(2, 1, 200);
        F->SetAsFloat(1, 2, 1);
        F->SetAsFloat(2, 2, 300);
        F->SetAsFloat(3, 2, 4);
        F->SetAsFormula(5, 0, "SUM(C:C)");
        F->SetAsFormula(6, 0, "SUM(3:3)");
        F->SetAsFormula(7, 0, "SUM($B:$C)");
        O->SetAsFormula(0, 0, "SUM(Frakt!C:C)");
        C.NamesInt()->Add("Kol", "Frakt!$C:$C", -1);
        C.NamesInt()->Add("Kols", "Frakt!$B:$C", -1);
        F->PrintSettings().PrintTitles(-1, -1, 0, 1);
        AddList(*F, "C:C", "$K$1:$K$3");
        AddRule(*F, "3:3", "SUM($C:$C)>0");
    }
    std::string Name(int32_t AIndex) { return C.NamesInt()->Items(AIndex)->GetContent(); }
    std::string ListArea() { return F->Validations().GetItems(0).Sqref.DelimitedText(); }
    TXc12ConditionalFormatting& Rule() {
        return static_cast<TXc12ConditionalFormatting&>(F->ConditionalFormats().Items(0));
    }
};

} // namespace

// A reference over every row is neither moved nor cut by row edits (only its columns follow
// column edits), one over every column likewise: in cells, names, print titles, validations
// and conditional formats; the sums stay right.
TEST(RefsKeep, WholeRowsAndColumnsSurviveLineEdits) {
    struct TCase {
        const char* What;
        void (*Edit)(TXLSWorksheet&);
        int32_t Col; // where F1 went (G1 and H1 follow it)
        const char *SumC, *Sum3, *SumBC, *Other, *Kol, *Kols, *Titles, *List, *RuleArea, *Rule;
        double Total;
    } cases[] = {
        {"3 rows at row 2", [](TXLSWorksheet& s) { s.InsertRows(1, 3); }, 5, "SUM(C:C)", "SUM(6:6)",
         "SUM($B:$C)", "SUM(Frakt!C:C)", "Frakt!$C:$C", "Frakt!$B:$C", "Frakt!$1:$5", "C1:C1048576",
         "A6:XFD6", "SUM($C:$C)>0", 600},
        {"a column at B", [](TXLSWorksheet& s) { s.InsertColumns(1, 1); }, 6, "SUM(D:D)",
         "SUM(3:3)", "SUM($C:$D)", "SUM(Frakt!D:D)", "Frakt!$D:$D", "Frakt!$C:$D", "Frakt!$1:$2",
         "D1:D1048576", "A3:XFD3", "SUM($D:$D)>0", 600},
        {"row 2 deleted", [](TXLSWorksheet& s) { s.DeleteRows(1, 1); }, 5, "SUM(C:C)", "SUM(2:2)",
         "SUM($B:$C)", "SUM(Frakt!C:C)", "Frakt!$C:$C", "Frakt!$B:$C", "Frakt!$1:$1", "C1:C1048576",
         "A2:XFD2", "SUM($C:$C)>0", 400},
        {"column A deleted", [](TXLSWorksheet& s) { s.DeleteColumns(0, 0); }, 4, "SUM(B:B)",
         "SUM(3:3)", "SUM($A:$B)", "SUM(Frakt!B:B)", "Frakt!$B:$B", "Frakt!$A:$B", "Frakt!$1:$2",
         "B1:B1048576", "A3:XFD3", "SUM($B:$B)>0", 600},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TWholeBook b;
        k.Edit(*b.F);
        EXPECT_EQ(b.F->GetAsFormula(k.Col, 0), k.SumC);
        EXPECT_EQ(b.F->GetAsFormula(k.Col + 1, 0), k.Sum3);
        EXPECT_EQ(b.F->GetAsFormula(k.Col + 2, 0), k.SumBC);
        EXPECT_EQ(b.O->GetAsFormula(0, 0), k.Other);
        EXPECT_EQ(b.Name(0), k.Kol);
        EXPECT_EQ(b.Name(1), k.Kols);
        EXPECT_EQ(b.Name(2), k.Titles);
        EXPECT_EQ(b.ListArea(), k.List);
        EXPECT_EQ(b.Rule().SQRef.DelimitedText(), k.RuleArea);
        EXPECT_EQ(b.Rule().CfRules[0].GetFormulas(0), k.Rule);
        b.C.Calculate();
        EXPECT_EQ(b.F->GetAsFloat(k.Col, 0), k.Total);
        EXPECT_EQ(b.O->GetAsFloat(0, 0), k.Total);
    }
    // A whole column copied down stays whole (a shared formula spreads so).
    TWholeBook b;
    b.F->CopyCells(5, 0, 7, 0, 5, 4, XLS_COPY_DEFAULT);
    EXPECT_EQ(b.F->GetAsFormula(5, 4), "SUM(C:C)");
    EXPECT_EQ(b.F->GetAsFormula(6, 4), "SUM(7:7)");
    EXPECT_EQ(b.F->GetAsFormula(7, 4), "SUM($B:$C)");
}

namespace {

// Sheet1 holds the tables Sales over A1:C4 (Region, Units, Price: units 1, 2, 3, prices 10, 20,
// 30) and Stock over A10:B12 (Item, Count: 5, 7); Sheet2 sums their columns and has a rule
// reading Sales[Price]; the name Prices is Sales[Price].
struct TTableBook {
    TTabulon5 C{rtl::TFormatSettings::Invariant()};
    TXLSWorksheet* S1 = nullptr;
    TXLSWorksheet* S2 = nullptr;
    TTableBook() {
        C.Clear(2);
        S1 = C.Items(0);
        S2 = C.Items(1);
        Table("Sales", {0, 3, 0, 2}, {"Region", "Units", "Price"});
        for (int32_t r = 1; r <= 3; ++r) {
            S1->SetAsString(0, r, "R" + std::to_string(r));
            S1->SetAsFloat(1, r, r);
            S1->SetAsFloat(2, r, 10 * r);
        }
        Table("Stock", {9, 11, 0, 1}, {"Item", "Count"});
        S1->SetAsFloat(1, 10, 5);
        S1->SetAsFloat(1, 11, 7);
        S2->SetAsFormula(0, 0, "SUM(Sales[Price])");
        S2->SetAsFormula(0, 1, "SUM(Sales[Units])");
        S2->SetAsFormula(0, 2, "SUM(Stock[Count])");
        S2->SetAsFormula(0, 3, "SUM(Sales[[Units]:[Price]])");
        AddRule(*S2, "B1", "SUM(Sales[Price])>0");
        C.NamesInt()->Add("Prices", "Sales[Price]", -1);
    }
    void Table(const char* AName, TXLSCellArea ARef, std::vector<const char*> ACols) {
        TXc12Table* t = S1->Xc12Sheet()->Tables().Add();
        t->Id = S1->Xc12Sheet()->Tables().Count();
        t->Name = t->DisplayName = AName;
        t->Ref = ARef;
        t->AutoFilter().Ref = ARef;
        for (std::size_t i = 0; i < ACols.size(); ++i) {
            TXc12TableColumn* col = t->TableColumns().Add();
            col->Id = static_cast<int32_t>(i + 1);
            col->Name = ACols[i];
            S1->SetAsString(ARef.Col1 + static_cast<int32_t>(i), ARef.Row1, ACols[i]);
        }
    }
    std::string Columns(int32_t ATable) {
        std::string s;
        for (const auto& c : S1->Xc12Sheet()->Tables()[ATable].TableColumns())
            s += (s.empty() ? "" : ",") + c->Name;
        return s;
    }
    std::string Rule() {
        return static_cast<TXc12ConditionalFormatting&>(S2->ConditionalFormats().Items(0))
            .CfRules[0]
            .GetFormulas(0);
    }
};

} // namespace

// Structured references name the same column after any insert or delete; a reference to a
// column or table that went becomes #REF!; the values follow and every save succeeds.
TEST(RefsKeep, TableColumnsFollow) {
    struct TCase {
        const char* What;
        void (*Edit)(TTableBook&);
        const char *Price, *Units, *Count, *Span, *Rule, *Name, *Columns;
        double PriceSum, CountSum;
    } cases[] = {
        {"a column inside Sales", [](TTableBook& b) { b.S1->InsertColumns(1, 1); },
         "SUM(Sales[Price])", "SUM(Sales[Units])", "SUM(Stock[Count])",
         "SUM(Sales[[Units]:[Price]])", "SUM(Sales[Price])>0", "Sales[Price]",
         "Region,Column1,Units,Price", 60, 12},
        // A run of columns shrinks to the columns left when an end column goes, as an area does.
        {"column Price deleted", [](TTableBook& b) { b.S1->DeleteColumns(2, 2); }, "SUM(#REF!)",
         "SUM(Sales[Units])", "SUM(Stock[Count])", "SUM(Sales[[Units]:[Units]])", "SUM(#REF!)>0",
         "#REF!", "Region,Units", -1, 12},
        {"column Units deleted", [](TTableBook& b) { b.S1->DeleteColumns(1, 1); },
         "SUM(Sales[Price])", "SUM(#REF!)", "SUM(#REF!)", "SUM(Sales[[Price]:[Price]])",
         "SUM(Sales[Price])>0", "Sales[Price]", "Region,Price", 60, -1},
        {"columns Units and Price deleted", [](TTableBook& b) { b.S1->DeleteColumns(1, 2); },
         "SUM(#REF!)", "SUM(#REF!)", "SUM(#REF!)", "SUM(#REF!)", "SUM(#REF!)>0", "#REF!", "Region",
         -1, -1},
        {"the rows of Sales deleted", [](TTableBook& b) { b.S1->DeleteRows(0, 3); }, "SUM(#REF!)",
         "SUM(#REF!)", "SUM(Stock[Count])", "SUM(#REF!)", "SUM(#REF!)>0", "#REF!", "Item,Count", -1,
         12},
        {"the sheet of the tables deleted", [](TTableBook& b) { b.C.Delete(0, 1); }, "SUM(#REF!)",
         "SUM(#REF!)", "SUM(#REF!)", "SUM(#REF!)", nullptr, "#REF!", nullptr, -1, -1},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TTableBook b;
        k.Edit(b);
        TXLSWorksheet& s2 = *b.C.SheetByName("Sheet2");
        EXPECT_EQ(s2.GetAsFormula(0, 0), k.Price);
        EXPECT_EQ(s2.GetAsFormula(0, 1), k.Units);
        EXPECT_EQ(s2.GetAsFormula(0, 2), k.Count);
        EXPECT_EQ(s2.GetAsFormula(0, 3), k.Span);
        EXPECT_EQ(FileText(b.C, s2, 0, 0), k.Price);
        if (k.Rule) {
            EXPECT_EQ(b.Rule(), k.Rule);
        }
        EXPECT_EQ(b.C.NamesInt()->Items(0)->GetContent(), k.Name);
        if (k.Columns) {
            EXPECT_EQ(b.Columns(0), k.Columns);
        }
        b.C.Calculate();
        if (k.PriceSum >= 0) {
            EXPECT_EQ(s2.GetAsFloat(0, 0), k.PriceSum);
        } else {
            EXPECT_EQ(s2.GetAsString(0, 0), "#REF!");
        }
        if (k.CountSum >= 0) {
            EXPECT_EQ(s2.GetAsFloat(0, 2), k.CountSum);
        } else {
            EXPECT_EQ(s2.GetAsString(0, 2), "#REF!");
        }
        rtl::TMemoryStream out;
        EXPECT_NO_THROW(b.C.SaveToStream(out));
        EXPECT_NE(Part(out, "xl/worksheets/sheet" + std::to_string(s2.Index() + 1) + ".xml")
                      .find("<f>" + std::string(k.Price) + "</f>"),
                  std::string::npos);
    }
    {
        // The shrunk run sums the column left, and the file holds it as written.
        TTableBook b;
        b.S1->DeleteColumns(2, 2);
        b.C.Calculate();
        TXLSWorksheet& s2 = *b.C.SheetByName("Sheet2");
        EXPECT_EQ(s2.GetAsFloat(0, 3), 6);
        EXPECT_EQ(FileText(b.C, s2, 0, 3), "SUM(Sales[[Units]:[Units]])");
    }
    // A filter on a table column keeps its column; a new column's header names it.
    TTableBook b;
    TXc12Table& sales = b.S1->Xc12Sheet()->Tables()[0];
    sales.AutoFilter().FilterColumns().Add()->ColId = 2;
    b.S1->InsertColumns(1, 2);
    EXPECT_EQ(sales.AutoFilter().FilterColumns()[0].ColId, 4);
    EXPECT_EQ(b.S1->GetAsString(1, 0), "Column1");
    b.S1->DeleteColumns(4, 4);
    EXPECT_EQ(sales.AutoFilter().FilterColumns().Count(), 0);
}

// An item typed without its table's name in a table's own cell names that table: it
// compiles and calculates; a #This Row item is written with the table's name, the form other
// programs read, a column alone as they write it themselves (a totals row's SUBTOTAL([Price])).
TEST(RefsKeep, StructuredReferenceTypedInsideItsTable) {
    TTableBook b;
    b.S1->Xc12Sheet()->Tables()[0].Ref.Col2 = 3; // Sales gains column D
    TXc12TableColumn* col = b.S1->Xc12Sheet()->Tables()[0].TableColumns().Add();
    col->Id = 4;
    col->Name = "Total";
    const struct {
        int32_t Row;
        const char *Typed, *File;
        double Value;
    } cases[] = {
        {1, "[@Price]*2", "Sales[[#This Row],[Price]]*2", 20},
        {2, "SUM([Price])", "SUM([Price])", 60},
        {3, "[Units]", "[Units]", 3}, // the implicit intersection with row 4
    };
    for (const auto& c : cases) {
        b.S1->SetAsFormula(3, c.Row, c.Typed);
        EXPECT_EQ(FileText(b.C, *b.S1, 3, c.Row), c.File) << c.Typed;
    }
    b.C.Calculate();
    for (const auto& c : cases)
        EXPECT_EQ(b.S1->GetAsFloat(3, c.Row), c.Value) << c.Typed;
    EXPECT_EQ(b.S1->GetAsFormula(3, 1), "[[#This Row],[Price]]*2") << "shown as typed";
    // Outside every table the short form names nothing.
    try {
        b.S1->SetAsFormula(6, 6, "[@Price]");
    } catch (const EXLSError&) {
    }
    EXPECT_FALSE(b.S1->Xc12Sheet()->Cells().IsFormula(6, 6));
}

// Renaming a sheet renames it in every formula text that names it: a validation's list, a
// rule's formula and a link's place, on its own and on other sheets; texts that do not name it
// keep their own form.
TEST(RefsKeep, RenamedSheetFollowsInFormulaTexts) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    TXLSWorksheet& data = *c.Items(0);
    TXLSWorksheet& other = *c.Items(1);
    data.SetName("Data");
    other.SetName("Other");
    TXc12DataValidation& list = AddList(other, "A1", "Data!$A$1:$A$3");
    TXc12DataValidation& own = AddList(data, "C1", "$A$1:$A$3");
    TXc12ConditionalFormatting& rule = AddRule(other, "B1", "Data!$B$1>5");
    TXc12ConditionalFormatting& plain = AddRule(other, "B2", "b2 >  5");
    TXc12Hyperlink* link = other.Xc12Sheet()->Hyperlinks().Add();
    link->Ref = {5, 5, 0, 0}; // A6
    link->Location = "Data!A1";
    data.SetName("Q1 Q2");
    EXPECT_EQ(list.Formula1, "'Q1 Q2'!$A$1:$A$3");
    EXPECT_EQ(own.Formula1, "$A$1:$A$3");
    EXPECT_EQ(rule.CfRules[0].GetFormulas(0), "'Q1 Q2'!$B$1>5");
    EXPECT_EQ(plain.CfRules[0].GetFormulas(0), "b2 >  5");
    EXPECT_EQ(link->Location, "'Q1 Q2'!A1");

    // A name other programs refuse, mended when the package is read.
    data.Xc12Sheet()->Name = "Q1/Q2";
    list.Formula1 = "'Q1/Q2'!$A$1:$A$3";
    link->Location = "'Q1/Q2'!A1";
    rtl::TMemoryStream out;
    c.SaveToStream(out);
    out.SetPosition(0);
    TTabulon5 read(rtl::TFormatSettings::Invariant());
    read.LoadFromStream(out, true);
    EXPECT_EQ(read.Items(0)->Name(), "Q1_Q2");
    EXPECT_EQ(read.Items(1)->Validations().GetItems(0).Formula1, "Q1_Q2!$A$1:$A$3");
    EXPECT_EQ(read.Items(1)->Xc12Sheet()->Hyperlinks().GetItems(0).Location, "Q1_Q2!A1");
}

// A column whose header holds a line break is named by that text: other programs write the
// name "Purchase_x000a_price" and the formula with the break itself.
TEST(RefsKeep, TableColumnWithALineBreak) {
    TTableBook b;
    TXc12Table& sales = b.S1->Xc12Sheet()->Tables()[0];
    sales.TableColumns()[2].Name = "Purchase\nprice";
    b.S1->SetAsString(2, 0, "Purchase\nprice");
    b.S2->SetAsFormula(1, 0, "SUM(Sales[Purchase\nprice])");
    ASSERT_TRUE(b.S2->Xc12Sheet()->Cells().IsFormula(1, 0));
    rtl::TMemoryStream out;
    b.C.SaveToStream(out);
    const std::string table = Part(out, "xl/tables/table1.xml");
    EXPECT_NE(table.find("name=\"Purchase_x000a_price\""), std::string::npos) << table;
    out.SetPosition(0);
    TTabulon5 read(rtl::TFormatSettings::Invariant());
    read.LoadFromStream(out, true);
    EXPECT_EQ(read.Items(0)->Xc12Sheet()->Tables()[0].TableColumns()[2].Name, "Purchase\nprice");
    read.Calculate();
    EXPECT_EQ(read.Items(1)->GetAsFloat(1, 0), 60);
}
