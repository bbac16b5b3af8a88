// Recalculation of a workbook through the component: the order of formulas, loops, references
// made from text, what a formula cell stores, progress, verification and array formulas.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSColumnCache5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSTSort.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace xls;

namespace {

struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSWorksheet& S(int32_t AIndex = 0) { return *C.Items(AIndex); }
    TXLSCellMMU& Cells(int32_t AIndex = 0) { return C.Manager()->Worksheets()[AIndex].Cells(); }
    TXLSFormulaHandler& H() { return *C.Formulas(); }
    // Every message with this number, in order.
    std::vector<std::string> Messages(int32_t ANumber) {
        std::vector<std::string> r;
        for (const auto& e : C.Errors().ErrorList())
            if (e.Number == ANumber) r.push_back(e.Text);
        return r;
    }
    // The chain as "A1 B1 ..." (sheet 0) for short checks.
    std::string Chain() {
        std::string s;
        const TXLSCalcChain& c = H().CalcChain();
        for (int32_t i = 0; i < c.Count(); ++i)
            s += (s.empty() ? "" : " ") + ColRowToRefStr(c.GetItems(i)->Col, c.GetItems(i)->Row);
        return s;
    }
    // An array formula over the area, its members stored as the reader stores them.
    void ArrayFormula(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                      const std::string& AText) {
        TXLSCellMMU& cells = Cells();
        TXLSFormulaHelper& h = cells.FormulaHelper();
        for (int32_t r = ARow1; r <= ARow2; ++r)
            for (int32_t c = ACol1; c <= ACol2; ++c) {
                h.Clear();
                h.SetCol(c);
                h.SetRow(r);
                h.SetStyle(0);
                h.SetAsFloat(0);
                if (c == ACol1 && r == ARow1) {
                    h.SetFormula(AText);
                    h.SetFormulaType(xcftArray);
                    h.SetTargetRef(ACol1, ARow1, ACol2, ARow2);
                    h.SetHasApply(true);
                } else {
                    h.SetParent(ACol1, ARow1);
                    h.SetFormulaType(xcftArrayChild);
                }
                cells.StoreFormula();
            }
        C.CompileFormulas();
    }
    // A data table over the area, stored as the reader stores one (AMembers false: the anchor
    // alone, as a damaged file may hold it).
    void DataTable(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                   std::uint8_t AOptions, const char* AR1, const char* AR2 = nullptr,
                   bool AMembers = true) {
        TXLSCellMMU& cells = Cells();
        TXLSFormulaHelper& h = cells.FormulaHelper();
        for (int32_t r = ARow1; r <= (AMembers ? ARow2 : ARow1); ++r)
            for (int32_t c = ACol1; c <= (AMembers ? ACol2 : ACol1); ++c) {
                h.Clear();
                h.SetCol(c);
                h.SetRow(r);
                h.SetStyle(0);
                h.SetAsFloat(0);
                if (c == ACol1 && r == ARow1) {
                    h.SetFormulaType(xcftDataTable);
                    h.SetTargetRef(ACol1, ARow1, ACol2, ARow2);
                    h.SetHasApply(true);
                    h.SetIsTABLE(true);
                    h.SetTableOptions(AOptions);
                    h.SetStrR1(AR1);
                    if (AR2) h.SetStrR2(AR2);
                } else {
                    h.SetParent(ACol1, ARow1);
                    h.SetFormulaType(xcftDataTableChild);
                }
                cells.StoreFormula();
            }
    }
    TTabulon5 C;
};

bool Implemented(int32_t AFuncId) {
    return XLSFunctionImpl(AFuncId) != nullptr;
}

// The formula cell holds what its formula gives when evaluated alone (outside a pass, with no
// sums or copies kept): the same error, or the same number bit for bit.
void ExpectAsAlone(Book& AB, int32_t ACol, int32_t ARow) {
    TXLSCellMMU& cells = AB.Cells();
    TXLSCellItem item;
    const std::string at = ColRowToRefStr(ACol, ARow);
    ASSERT_TRUE(cells.FindCell(ACol, ARow, item)) << at;
    const std::uint8_t* ptgs = nullptr;
    const int32_t size = cells.GetFormulaPtgs(item, ptgs);
    const TXLSFormulaValue alone = AB.H().EvaluateFormula(0, ACol, ARow, ptgs, size);
    if (alone.ValType == xfvtError) {
        EXPECT_EQ(cells.CellType(item), xctErrorFormula) << at;
        EXPECT_EQ(cells.GetFormulaValError(item), alone.vErr) << at;
    } else {
        ASSERT_EQ(alone.ValType, xfvtFloat) << at;
        const double got = cells.GetFormulaValFloat(item);
        EXPECT_EQ(std::memcmp(&got, &alone.vFloat, sizeof got), 0)
            << at << ": " << got << " against " << alone.vFloat;
    }
}

} // namespace

// Each formula comes once, after what it reads; the dependency list names the formula cells.
TEST(Recalc, FormulasFollowWhatTheyRead) {
    Book b;
    b.S().SetAsFormula(0, 0, "B1+1");  // A1
    b.S().SetAsFormula(1, 0, "2*C1");  // B1
    b.S().SetAsFloat(2, 0, 3);         // C1
    b.S().SetAsFormula(0, 1, "A1*B1"); // A2 reads both
    b.C.Calculate();
    EXPECT_EQ(b.Chain(), "B1 A1 A2");
    EXPECT_EQ(b.S().GetAsFloat(1, 0), 6);
    EXPECT_EQ(b.S().GetAsFloat(0, 0), 7);
    EXPECT_EQ(b.S().GetAsFloat(0, 1), 42);
    EXPECT_EQ(b.H().CCBuilder().DepListAsText(), "0!A1->0!B1\r\n0!A2->0!A1->0!B1\r\n");
    b.S().SetAsFloat(2, 0, 10);
    b.C.Calculate();
    EXPECT_EQ(b.S().GetAsFloat(0, 1), 21 * 20);
    EXPECT_TRUE(b.Messages(3002).empty());
}

// The order of a graph by itself: each cell after what it reads, a cell reading itself no loop,
// a loop's cells left out and listed, a helper node (above the cells) not output.
TEST(Recalc, TopoSortOrdersAndNamesItsCells) {
    // 0 reads 1, 1 reads helper 6, 6 reads 2, 3 reads 0 and itself, 4 and 5 read each other.
    TDepGraph g;
    g.Start = {0, 1, 2, 2, 4, 5, 6, 7};
    g.Edges = {1, 6, 0, 3, 5, 4, 2};
    TTopoSort sort;
    EXPECT_FALSE(sort.Sort(g, 6));
    const char* names[] = {"A1", "B1", "C1", "D1", "E1", "F1"};
    EXPECT_EQ(sort.AsText([&](int32_t n) { return std::string(names[n]); }), "C1->B1->A1->D1");
    ASSERT_EQ(sort.Circular().size(), 1u);
    EXPECT_EQ(sort.Circular()[0], (std::vector<int32_t>{4, 5}));
}

// A loop's cells come out around the ring, through a helper node, each reading the next; a cell
// outside it that one of them reads is ordered as any other.
TEST(Recalc, TopoSortListsALoopAroundItsRing) {
    // 0 reads 2, 1 reads 0 and 3, 2 reads helper 4, 4 reads 1; 3 reads nothing.
    TDepGraph g;
    g.Start = {0, 1, 3, 4, 4, 5};
    g.Edges = {2, 0, 3, 4, 1};
    TTopoSort sort;
    EXPECT_FALSE(sort.Sort(g, 4));
    ASSERT_EQ(sort.Circular().size(), 1u);
    EXPECT_EQ(sort.Circular()[0], (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(sort.Output(), std::vector<int32_t>{3});
}

// Areas, other sheets, 3-D references and names that are expressions are dependencies.
TEST(Recalc, AreasSheetsAndNamesAreDependencies) {
    Book b;
    b.C.Add();
    b.C.Add();
    b.C.Manager()->Workbook().DefinedNames().Add("Twice", -1)->SetContent("Sheet1!$C$1*2");
    b.C.GetNameAsFloat("Twice");                        // compiles the name
    b.S(0).SetAsFormula(0, 0, "H1:H3+0");               // A1: row 1 of the column
    b.S(0).SetAsFormula(0, 1, "H1:H3+0");               // A2
    b.S(0).SetAsFormula(7, 1, "C1*2");                  // H2
    b.S(0).SetAsFormula(7, 0, "Sheet2!A1+1");           // H1 reads the next sheet
    b.S(1).SetAsFormula(0, 0, "Sheet3!B5");             // Sheet2!A1
    b.S(2).SetAsFormula(1, 4, "D1*3");                  // Sheet3!B5
    b.S(0).SetAsFormula(0, 2, "SUM(Sheet2:Sheet3!B5)"); // A3, when SUM is built
    b.S(0).SetAsFormula(1, 0, "Twice+1");               // B1 through the name, before C1
    b.S(0).SetAsFormula(2, 0, "E1*1");                  // C1
    b.S(2).SetAsFloat(3, 0, 2);
    b.S(0).SetAsFloat(4, 0, 5);
    b.C.Calculate();
    EXPECT_EQ(b.S(0).GetAsFloat(0, 1), 10);
    EXPECT_EQ(b.S(0).GetAsFloat(0, 0), 7);
    EXPECT_EQ(b.S(1).GetAsFloat(0, 0), 6);
    EXPECT_EQ(b.S(0).GetAsFloat(1, 0), 11);
    b.S(2).SetAsFloat(3, 0, 4);
    b.S(0).SetAsFloat(4, 0, 1);
    b.C.Calculate();
    EXPECT_EQ(b.S(0).GetAsFloat(0, 0), 13);
    EXPECT_EQ(b.S(0).GetAsFloat(1, 0), 3);
    EXPECT_TRUE(Implemented(xfn5SUM));
    EXPECT_EQ(b.S(0).GetAsFloat(0, 2), 12);
    EXPECT_TRUE(b.Messages(3002).empty());
}

// A loop stops only its own cells, reported once; everything else is calculated, the loop's
// readers from its cached values. A formula that reads only itself is no loop.
TEST(Recalc, LoopsStopOnlyTheirOwnCells) {
    Book b;
    b.S().SetAsFormula(0, 0, "B1");   // A1
    b.S().SetAsFormula(1, 0, "A1");   // B1
    b.S().SetAsFormula(2, 0, "1+1");  // C1
    b.S().SetAsFormula(3, 0, "C1*2"); // D1
    b.S().SetAsFormula(4, 0, "A1+1"); // E1 reads the loop
    b.S().SetAsFormula(5, 0, "F1+1"); // F1 reads itself
    b.S().SetAsNumFormulaValue(0, 0, 5);
    b.S().SetAsNumFormulaValue(1, 0, 8);
    b.C.Calculate();
    EXPECT_EQ(b.Messages(3002),
              std::vector<std::string>{"W3002: Circular formula \"Sheet1!A1->Sheet1!B1\""});
    EXPECT_EQ(b.S().GetAsFloat(0, 0), 5);
    EXPECT_EQ(b.S().GetAsFloat(1, 0), 8);
    EXPECT_EQ(b.S().GetAsFloat(2, 0), 2);
    EXPECT_EQ(b.S().GetAsFloat(3, 0), 4);
    EXPECT_EQ(b.S().GetAsFloat(4, 0), 6);
    EXPECT_EQ(b.S().GetAsFloat(5, 0), 1);
    EXPECT_EQ(b.Chain(), "C1 D1 E1 F1");
}

// A long loop's warning names the sheet as formulas do and keeps the first and last ten cells
// with the count of the others between: its length does not grow with the loop.
TEST(Recalc, ALongLoopIsNamedShortly) {
    Book b;
    b.S().SetName("Two words");
    constexpr int32_t n = 5000;
    for (int32_t r = 0; r < n; ++r)
        b.S().SetAsFormula(0, r, "A" + std::to_string((r + 1) % n + 1) + "+1");
    b.C.Calculate();
    const std::vector<std::string> m = b.Messages(3002);
    ASSERT_EQ(m.size(), 1u);
    std::string want = "W3002: Circular formula \"";
    for (int32_t r = 1; r <= 10; ++r)
        want += "'Two words'!A" + std::to_string(r) + "->";
    want += "... 4980 cells ...";
    for (int32_t r = n - 9; r <= n; ++r)
        want += "->'Two words'!A" + std::to_string(r);
    EXPECT_EQ(m[0], want + "\"");
}

// A loop's warning lists its cells in the order they read each other (each the next), from its
// first cell by position, whether the order finds it or the recalculation meets it through cells
// read by text; a long one keeps its first and last ten so.
TEST(Recalc, ALoopIsListedInTheOrderItsCellsReadEachOther) {
    {
        Book b;
        b.S().SetAsFormula(1, 1, "C2+1"); // B2 reads C2
        b.S().SetAsFormula(2, 1, "A2+1"); // C2 reads A2
        b.S().SetAsFormula(0, 1, "B2+1"); // A2 reads B2
        b.C.Calculate();
        EXPECT_EQ(b.Messages(3002),
                  std::vector<std::string>{
                      "W3002: Circular formula \"Sheet1!A2->Sheet1!B2->Sheet1!C2\""});
    }
    {
        Book b;
        b.S().SetAsFormula(0, 0, "INDIRECT(\"C1\")+1");
        b.S().SetAsFormula(2, 0, "INDIRECT(\"B1\")+1");
        b.S().SetAsFormula(1, 0, "INDIRECT(\"A1\")+1");
        b.C.Calculate();
        EXPECT_EQ(b.Messages(3002),
                  std::vector<std::string>{
                      "W3002: Circular formula \"Sheet1!A1->Sheet1!C1->Sheet1!B1\""});
    }
    Book b;
    constexpr int32_t n = 5000; // A1 reads A5000, every other cell the one above
    for (int32_t r = 0; r < n; ++r)
        b.S().SetAsFormula(0, r, "A" + std::to_string(r == 0 ? n : r) + "+1");
    b.C.Calculate();
    const std::vector<std::string> m = b.Messages(3002);
    ASSERT_EQ(m.size(), 1u);
    std::string want = "W3002: Circular formula \"Sheet1!A1";
    for (int32_t r = n; r > n - 9; --r)
        want += "->Sheet1!A" + std::to_string(r);
    want += "->... 4980 cells ...";
    for (int32_t r = 11; r >= 2; --r)
        want += "->Sheet1!A" + std::to_string(r);
    EXPECT_EQ(m[0], want + "\"");
}

// A formula that reads its own cell by text is a loop like any other: reported, and the cell
// keeps its cached value.
TEST(Recalc, IndirectToItsOwnCellIsCircular) {
    Book b;
    b.S().SetAsFormula(0, 4, "INDIRECT(\"A5\")+1");       // A5
    b.S().SetAsFormula(1, 4, "SUM(INDIRECT(\"B1:B9\"))"); // B5, its own cell in the area
    b.S().SetAsNumFormulaValue(0, 4, 7);
    b.S().SetAsNumFormulaValue(1, 4, 3);
    b.C.Calculate();
    EXPECT_EQ(b.Messages(3002),
              (std::vector<std::string>{"W3002: Circular formula \"Sheet1!A5\"",
                                        "W3002: Circular formula \"Sheet1!B5\""}));
    EXPECT_EQ(b.S().GetAsFloat(0, 4), 7);
    EXPECT_EQ(b.S().GetAsFloat(1, 4), 3);
}

// An array formula over more cells than the array bound (lowered here to 50) fills that many
// and says so.
TEST(Recalc, AnArrayFormulaBeyondTheBoundSaysSo) {
    Book b;
    b.ArrayFormula(0, 0, 9, 9, "2+3");
    const int64_t limit = TXLSArrayBudget::Limit();
    TXLSArrayBudget::SetLimit(50);
    b.C.Calculate();
    TXLSArrayBudget::SetLimit(limit);
    EXPECT_EQ(b.Messages(0), std::vector<std::string>{
                                 "W0: The array formula in Sheet1!A1 covers 100 cells, more than "
                                 "50: only rows 1 to 5 are filled"});
    EXPECT_EQ(b.S().GetAsFloat(9, 4), 5);
    EXPECT_EQ(b.S().GetAsFloat(9, 5), 0);
}

// Array texts past the byte bound (lowered here to 600) in a recalculation: an array formula
// of ten texts of 101 bytes or more is #NUM! over its area, and so is the anchor of a data table
// whose ten results are such texts, each with a warning naming its cell; under the bound
// (2,000) both hold their texts.
TEST(Recalc, ArrayTextPastTheByteBoundIsNum) {
    Book b;
    TXLSWorksheet& s = b.S();
    b.ArrayFormula(0, 0, 0, 9, "REPT(\"x\",100)&ROW(A1:A10)"); // A1:A10
    s.SetAsFormula(3, 0, "REPT(\"y\",100)&B1");                // D1, input B1
    for (int32_t r = 1; r <= 10; ++r)
        s.SetAsFloat(2, r, r);         // C2:C11 = 1 ... 10
    b.DataTable(3, 1, 3, 10, 0, "B1"); // D2:D11
    b.C.CompileFormulas();
    const int64_t limit = TXLSArrayBudget::ByteLimit();
    TXLSArrayBudget::SetByteLimit(600);
    b.C.Calculate();
    TXLSArrayBudget::SetByteLimit(limit);
    EXPECT_EQ(b.Messages(0),
              (std::vector<std::string>{
                  "W0: The formula in Sheet1!A1 needs more than 600 bytes of array text at once: "
                  "#NUM!",
                  "W0: The formula in Sheet1!D2 needs more than 600 bytes of array text at once: "
                  "#NUM!"}));
    EXPECT_EQ(s.GetAsString(0, 0), "#NUM!");
    EXPECT_EQ(s.GetAsString(0, 9), "#NUM!");
    EXPECT_EQ(s.GetAsString(3, 1), "#NUM!");

    b.C.Errors().Clear();
    TXLSArrayBudget::SetByteLimit(2000);
    b.C.Calculate();
    TXLSArrayBudget::SetByteLimit(limit);
    EXPECT_TRUE(b.Messages(0).empty());
    EXPECT_EQ(s.GetAsString(0, 9), std::string(100, 'x') + "10");
    EXPECT_EQ(s.GetAsString(3, 1), std::string(100, 'y') + "1");
    EXPECT_EQ(s.GetAsString(3, 10), std::string(100, 'y') + "10");
}

// References made from text: the cell read is computed first, and a loop through them is
// reported once and ends.
TEST(Recalc, IndirectReadsAreComputedFirst) {
    Book b;
    b.S().SetAsFormula(0, 0, "INDIRECT(\"B\"&1)+0"); // A1, before B1 in key order
    b.S().SetAsFormula(1, 0, "C1*2");                // B1
    b.S().SetAsFloat(2, 0, 4);
    b.S().SetAsFormula(0, 2, "INDIRECT(\"A4\")+1"); // A3 and A4 read each other by text
    b.S().SetAsFormula(0, 3, "INDIRECT(\"A3\")+1");
    b.C.Calculate();
    EXPECT_EQ(b.S().GetAsFloat(0, 0), 8);
    EXPECT_EQ(b.Messages(3002).size(), 1u);
    b.S().SetAsFloat(2, 0, 5);
    b.C.Calculate();
    EXPECT_EQ(b.S().GetAsFloat(0, 0), 10);
}

// A lookup into formula cells waits for them.
TEST(Recalc, LookupTablesAreDependencies) {
    ASSERT_TRUE(Implemented(xfn5VLOOKUP));
    Book b;
    b.S().SetAsFormula(4, 0, "VLOOKUP(1,G1:H3,2,FALSE)"); // E1
    b.S().SetAsFloat(6, 0, 1);
    b.S().SetAsFormula(7, 0, "F1*2"); // H1
    b.S().SetAsFloat(5, 0, 3);
    b.C.Calculate();
    EXPECT_EQ(b.S().GetAsFloat(4, 0), 6);
    b.S().SetAsFloat(5, 0, 10);
    b.C.Calculate();
    EXPECT_EQ(b.S().GetAsFloat(4, 0), 20);
}

// An area is one dependency: a column of running references costs n log n edges, not n²/2.
TEST(Recalc, RunningAreasStayNearLinear) {
    Book b;
    constexpr int32_t n = 4000;
    b.S().SetAsFloat(0, 0, 1);
    for (int32_t r = 1; r < n; ++r)
        b.S().SetAsFormula(0, r, "ISREF($A$1:A" + std::to_string(r) + ")+A" + std::to_string(r));
    b.C.Calculate();
    EXPECT_EQ(b.H().CalcChain().Count(), n - 1);
    EXPECT_LT(b.H().CCBuilder().EdgeCount(), int64_t(n) * 2 * 13);
    EXPECT_EQ(b.S().GetAsFloat(0, n - 1), n);
}

// Running totals down a column reuse the sums of the rows above and equal, bit for bit, each
// range summed alone: values whose sum depends on the order of additions, a text and a boolean
// (skipped), an error from its row on, formula cells computed in the same pass, two tops in one
// column, a total that reads itself, AGGREGATE skipping the error beside SUM over the same
// cells, and a second pass after an input changed.
TEST(Recalc, RunningTotalsEqualEachRangeSummedAlone) {
    Book b;
    TXLSWorksheet& s = b.S();
    constexpr int32_t n = 60;
    const double values[] = {0.1, 1e16, 0.2, -1e16, 0.3, 1.0 / 3, 7e-17, 2.5, -0.7};
    for (int32_t r = 0; r < n; ++r) {
        const std::string row = std::to_string(r + 1);
        if (r == 10)
            s.SetAsString(0, r, "text");
        else if (r == 15)
            s.SetAsBoolean(0, r, true);
        else
            s.SetAsFloat(0, r, values[r % 9] * (r + 1));
        s.SetAsFormula(1, r, "A" + row + "*3");         // B: formulas in the pass
        s.SetAsFormula(2, r, "SUM($A$1:A" + row + ")"); // C
        s.SetAsFormula(3, r, "SUM($B$1:B" + row + ")"); // D over formula cells
        s.SetAsFormula(4, r, "SUM($A$5:A" + row + ")"); // E: a second top in A
        s.SetAsFormula(5, r, "SUM($H$1:H" + row + ")"); // F: an error from row 41 on
        s.SetAsFloat(7, r, r + 0.25);
        s.SetAsFormula(9, r, "AGGREGATE(9,6,$H$1:H" + row + ")"); // J: skips the error
    }
    s.SetAsError(7, 40, errNA);
    s.SetAsFloat(6, 0, 1);
    s.SetAsFormula(6, 1, "SUM($G$1:G2)"); // G2 and G3 read themselves
    s.SetAsFormula(6, 2, "SUM($G$1:G3)");
    s.SetAsNumFormulaValue(6, 1, 5);
    s.SetAsNumFormulaValue(6, 2, 7);
    auto check = [&] {
        for (int32_t r = 0; r < n; ++r)
            for (const int32_t c : {2, 3, 4, 5, 9})
                ExpectAsAlone(b, c, r);
    };
    b.C.Calculate();
    check();
    EXPECT_EQ(s.GetAsFloat(6, 1), 6);
    EXPECT_EQ(s.GetAsFloat(6, 2), 14); // 1 + G2's new 6 + its own 7
    EXPECT_EQ(s.CellType(5, 40), xctErrorFormula);
    s.SetAsFloat(0, 0, 1e16);
    s.SetAsError(7, 40, errDiv0);
    b.C.Calculate();
    check();
}

// Running totals beside moving windows over the same column: each total reads only its new row
// and each window its own rows, whatever mix of tops the column sees (two fixed tops, a short
// window and a longer one that keeps a sum of its own on every row), so the pass reads about 62
// cells a row, not the n²/2 of running totals read again; every sum equals its range summed
// alone.
TEST(Recalc, RunningTotalsBesideMovingWindowsReadEachCellFewTimes) {
    Book b;
    TXLSWorksheet& s = b.S();
    constexpr int32_t n = 2000;
    const double values[] = {0.1, 1e16, 0.2, -1e16, 0.3, 1.0 / 3, 7e-17, 2.5, -0.7};
    for (int32_t r = 0; r < n; ++r) {
        const std::string row = std::to_string(r + 1);
        s.SetAsFloat(0, r, values[r % 9] * (r + 1));
        s.SetAsFormula(1, r, "SUM($A$1:A" + row + ")");
        s.SetAsFormula(2, r, "SUM(A" + std::to_string(std::max(1, r - 8)) + ":A" + row + ")");
        if (r >= 99) s.SetAsFormula(3, r, "SUM($A$100:A" + row + ")");
        s.SetAsFormula(4, r, "SUM(A" + std::to_string(std::max(1, r - 48)) + ":A" + row + ")");
    }
    b.C.CompileFormulas();
    const int64_t before = b.H().Evaluator().Stack().CellReads;
    b.C.Calculate();
    const int64_t reads = b.H().Evaluator().Stack().CellReads - before;
    EXPECT_GT(reads, int64_t(n) * 55); // the windows' own rows are read
    EXPECT_LT(reads, int64_t(n) * 64 + 4000);
    for (int32_t r = 0; r < n; ++r)
        for (const int32_t c : {1, 2, 3, 4})
            if (c != 3 || r >= 99) ExpectAsAlone(b, c, r);
}

// Areas stepped down a column are read where the cells lie, not searched for cell by cell:
// beside a running total, moving windows over numbers and over formula results computed in the
// same pass (SUM, MAX-MIN, a SUM of the windows) make a few cell-store searches a row in a pass
// that finds the results of the last one in place, where a search per cell read would make
// some fifty more. Every value equals the one worked out here from
// the inputs, in the same order of additions, also after inputs changed their kind (texts,
// whole numbers and fractions, which moves cells inside their rows) between two passes.
TEST(Recalc, ColumnsSteppedDownAreReadWithoutASearchPerCell) {
    Book b;
    TXLSWorksheet& s = b.S();
    constexpr int32_t n = 3000;
    std::vector<double> a(n);
    std::vector<bool> text(n);
    auto input = [&](int32_t r, int32_t AKind) {
        text[r] = AKind == 2;
        a[r] = AKind == 0 ? r % 50 : r * 0.37 + 0.01;
        if (text[r])
            s.SetAsString(0, r, "n/a");
        else
            s.SetAsFloat(0, r, a[r]);
    };
    for (int32_t r = 0; r < n; ++r) {
        const std::string row = std::to_string(r + 1);
        auto from = [&](int32_t k) { return std::to_string(std::max(1, r + 1 - k)); };
        input(r, r % 7 == 3 ? 2 : r % 2);
        s.SetAsFormula(1, r, "A" + row + "*2");
        s.SetAsFormula(2, r, "SUM($A$1:A" + row + ")");
        s.SetAsFormula(3, r, "SUM(A" + from(9) + ":A" + row + ")");
        s.SetAsFormula(4, r,
                       "MAX(B" + from(9) + ":B" + row + ")-MIN(B" + from(9) + ":B" + row + ")");
        s.SetAsFormula(5, r, "SUM(D" + from(19) + ":D" + row + ")");
    }
    auto check = [&] {
        std::vector<double> window(n);
        double running = 0;
        for (int32_t r = 0; r < n; ++r) {
            double w = 0, hi = 0, lo = 0, f = 0;
            bool any = false;
            for (int32_t k = std::max(0, r - 9); k <= r; ++k) {
                if (text[k]) continue; // SUM passes over the text; B holds #VALUE! there
                w += a[k];
                const double x = a[k] * 2;
                hi = any ? std::max(hi, x) : x, lo = any ? std::min(lo, x) : x, any = true;
            }
            window[r] = w;
            for (int32_t k = std::max(0, r - 19); k <= r; ++k)
                f += window[k];
            if (!text[r]) running += a[r];
            EXPECT_EQ(s.GetAsFloat(2, r), running) << r;
            EXPECT_EQ(s.GetAsFloat(3, r), w) << r;
            EXPECT_EQ(s.GetAsFloat(5, r), f) << r;
            bool err = false;
            for (int32_t k = std::max(0, r - 9); k <= r; ++k)
                err = err || text[k];
            if (err)
                EXPECT_EQ(s.CellType(4, r), xctErrorFormula) << r;
            else
                EXPECT_EQ(s.GetAsFloat(4, r), hi - lo) << r;
        }
    };
    b.C.Calculate(); // the results take their kinds: cells grow inside their rows
    check();
    const auto before = int64_t(b.Cells().Lookups());
    b.C.Calculate();
    // Three look-ups a formula (chained, evaluated, stored) and a few column searches a row,
    // while some 50 cells a row are read in the windows.
    const int64_t searches = int64_t(b.Cells().Lookups()) - before;
    EXPECT_LT(searches, int64_t(n) * 20);
    check();
    for (int32_t r = 5; r < n; r += 97)
        input(r, (r / 97) % 3);
    b.C.Calculate();
    check();
}

// Criteria functions and exact lookups reading one column area again and again in a pass read
// a copy of it: every result equals the formula evaluated alone, over numbers with repeats and
// a negative zero, texts, booleans, an error, blanks, number and text formula cells computed
// in the same pass, an area read through INDIRECT, and a second pass after inputs changed.
TEST(Recalc, ColumnAreasReadAgainGiveWhatTheCellsHold) {
    Book b;
    TXLSWorksheet& s = b.S();
    constexpr int32_t n = 40, formulas = 12;
    for (int32_t r = 1; r <= n; ++r) {
        const int32_t i = r - 1;
        const std::string row = std::to_string(r);
        if (r == 2)
            s.SetAsFloat(0, i, -0.0);
        else if (r == 12)
            s.SetAsError(0, i, errNA);
        else if (r == 22)
            s.SetAsFormula(0, i, "\"x\"&B22");
        else if (r % 10 == 0)
            s.SetAsString(0, i, "k" + std::to_string(r % 3));
        else if (r % 10 == 3)
            s.SetAsFormula(0, i, "B" + row + "*2");
        else if (r % 10 == 5)
            s.SetAsBoolean(0, i, true);
        else if (r % 10 != 7)
            s.SetAsFloat(0, i, r * 7 % 11);
        s.SetAsFloat(1, i, r + 0.5);
        s.SetAsString(2, i, "x" + std::to_string(r % 4));
    }
    const char* keys[] = {"0",      "3",    "5", "9",   "10",  "100",
                          "\"k1\"", "TRUE", "7", "2.5", "6.5", "1"};
    const char* crits[] = {"\">3\"",   "\"<>k1\"", "\"\"",  "\"k*\"", "\">=0\"", "\"TRUE\"",
                           "\"#N/A\"", "\"<5\"",   "\"=\"", "\"<>\"", "\"x*\"",  "4"};
    for (int32_t i = 0; i < formulas; ++i) {
        const std::string k = keys[i], c = crits[i];
        s.SetAsFormula(4, i, "VLOOKUP(" + k + ",$A$1:$B$40,2,0)");
        s.SetAsFormula(5, i, "MATCH(" + k + ",$A$1:$A$40,0)");
        s.SetAsFormula(6, i, "COUNTIF($A$1:$A$40," + c + ")");
        s.SetAsFormula(7, i, "SUMIF($A$1:$A$40," + c + ",$B$1:$B$40)");
        s.SetAsFormula(8, i, "SUMIFS($B$1:$B$40,$A$1:$A$40," + c + ",$C$1:$C$40,\"x1\")");
        s.SetAsFormula(9, i, "COUNTIF(INDIRECT(\"A1:A40\")," + c + ")");
    }
    auto check = [&] {
        for (int32_t r = 0; r < formulas; ++r)
            for (int32_t c = 4; c <= 9; ++c)
                ExpectAsAlone(b, c, r);
    };
    b.C.Calculate();
    check();
    EXPECT_EQ(s.GetAsFloat(4, 0), 2.5); // 0 finds -0 in A2 first
    EXPECT_EQ(s.GetAsFloat(5, 4), 14);  // 10
    EXPECT_EQ(s.GetAsFloat(5, 8), 1);   // 7 in A1 before the formula cell A3
    s.SetAsFloat(0, 0, 100);
    s.SetAsFloat(1, 2, 5.5); // A3 becomes 11
    s.SetAsString(0, 6, "k1");
    b.C.Calculate();
    check();
    EXPECT_EQ(s.GetAsFloat(4, 5), 1.5); // 100 in A1 now
    EXPECT_EQ(s.GetAsFloat(5, 8), 34);  // 7: A1 and A3 hold other numbers now
    EXPECT_EQ(s.GetAsFloat(4, 6), 7.5); // "k1" now in A7 first
}

// A column area is copied at its second reading; a write inside it drops the copy (one outside
// keeps it), short areas are read in place, and the first row of a number is the first.
TEST(Recalc, ColumnCopiesFollowWrites) {
    Book b;
    TXLSCellMMU& cells = b.Cells();
    for (int32_t r = 0; r < 30; ++r)
        b.S().SetAsFloat(0, r, r % 10);
    TXLSColumnCache cache;
    EXPECT_EQ(cache.Find(&cells, 0, 0, 29, 30), nullptr);
    TXLSColumnCache::TColumn* c = cache.Find(&cells, 0, 0, 29, 30);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Values.size(), 30u);
    EXPECT_EQ(TXLSColumnCache::FirstRowOf(*c, 7), 7);
    EXPECT_EQ(TXLSColumnCache::FirstRowOf(*c, 10), -1);
    cache.Written(&cells, 0, 30);
    cache.Written(&cells, 1, 5);
    EXPECT_EQ(cache.Find(&cells, 0, 0, 29, 30), c);
    b.S().SetAsFloat(0, 3, 7);
    cache.Written(&cells, 0, 3);
    EXPECT_EQ(cache.Find(&cells, 0, 0, 29, 30), nullptr);
    c = cache.Find(&cells, 0, 0, 29, 30);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(TXLSColumnCache::FirstRowOf(*c, 7), 3);
    EXPECT_EQ(cache.Find(&cells, 0, 0, 9, 10), nullptr);
    EXPECT_EQ(cache.Find(&cells, 0, 0, 9, 10), nullptr);
}

// What a formula cell stores: an empty value as 0, an area its intersection or #VALUE!,
// texts and errors as such, a formula kept as text #NAME?.
TEST(Recalc, StoredResults) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFormula(0, 0, "B1");
    s.SetAsNumFormulaValue(0, 0, 5); // stale cached value
    s.SetAsFloat(2, 0, 1);
    s.SetAsFloat(2, 1, 2);
    s.SetAsFloat(2, 2, 3);
    s.SetAsFormula(3, 1, "C1:C3");                                    // D2: row 2 of the column
    s.SetAsFormula(3, 5, "C1:C3");                                    // D6: no intersection
    s.SetAsFormula(4, 0, "\"a\"&1");                                  // E1
    s.SetAsFormula(5, 0, "1/0");                                      // F1
    b.Cells().AddFormula(6, 0, 0, std::string_view("NOSUCH(("), 0.0); // G1 does not compile
    b.C.Calculate();
    EXPECT_EQ(s.CellType(0, 0), xctFloatFormula);
    EXPECT_EQ(s.GetAsFloat(0, 0), 0);
    EXPECT_EQ(s.GetAsFloat(3, 1), 2);
    EXPECT_EQ(s.GetAsString(3, 5), "#VALUE!");
    EXPECT_EQ(s.GetAsString(4, 0), "a1");
    EXPECT_EQ(s.CellType(4, 0), xctStringFormula);
    EXPECT_EQ(s.GetAsString(5, 0), "#DIV/0!");
    EXPECT_EQ(s.GetAsString(6, 0), "#NAME?");
}

// Progress: a begin call, work calls every n div 25 formulas (at least every one), an end call.
TEST(Recalc, ProgressCalls) {
    for (const auto& [formulas, works] : std::vector<std::pair<int32_t, int32_t>>{
             {0, 0}, {24, 24}, {50, 25}, {1000, 25}, {1001, 26}}) {
        SCOPED_TRACE(formulas);
        Book b;
        for (int32_t r = 0; r < formulas; ++r)
            b.S().SetAsFormula(0, r, "1+" + std::to_string(r));
        int32_t begin = 0, work = 0, end = 0;
        b.C.SetOnProgress([&](TXLSProgressType t, TXLSProgressState s, double) {
            if (t != xptCalculateFormulas) return;
            (s == xpsBegin ? begin : s == xpsWork ? work : end)++;
        });
        b.H().Calculate();
        EXPECT_EQ(begin, 1);
        EXPECT_EQ(work, works);
        EXPECT_EQ(end, 1);
    }
}

// Verification reports a changed value (numbers from 1e-7) unless the formula is volatile, and
// closes with the count.
TEST(Recalc, VerifyReportsDifferences) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFormula(0, 0, "1+1");
    s.SetAsNumFormulaValue(0, 0, 2 + 5e-8);
    s.SetAsFormula(0, 1, "1+1");
    s.SetAsNumFormulaValue(0, 1, 2 + 2e-7);
    s.SetAsFormula(0, 2, "\"x\"");
    s.SetAsNumFormulaValue(0, 2, 1);
    s.SetAsFormula(0, 3, "NOW()*0+1");
    b.H().CalculateAndVerify();
    EXPECT_EQ(b.Messages(7001),
              (std::vector<std::string>{
                  "H7001: Formula result in cell \"Sheet1!A2, #1 1+1\" do not match.",
                  "H7001: Formula result in cell \"Sheet1!A3, #2 \"x\"\" do not match."}));
    EXPECT_EQ(s.GetAsString(0, 2), "x");
    EXPECT_EQ(b.C.Errors().ErrorList().back().Text, "Calculated 4 formulas");
}

// Array formulas fill exactly their area: a column repeated, #N/A past the array's end, a
// single value everywhere.
TEST(Recalc, ArrayFormulasFillTheirArea) {
    Book b;
    TXLSWorksheet& s = b.S();
    for (int32_t r = 0; r < 3; ++r)
        s.SetAsFloat(0, r, r + 1);
    s.SetAsFloat(2, 5, 99);                // C6, just outside
    b.ArrayFormula(2, 0, 3, 3, "A1:A3*2"); // C1:D4
    b.ArrayFormula(5, 0, 5, 2, "5");       // F1:F3
    s.SetAsFormula(7, 0, "D3+F2");         // H1 reads members
    b.C.Calculate();
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 2; c <= 3; ++c)
            EXPECT_EQ(s.GetAsFloat(c, r), 2 * (r + 1)) << c << "," << r;
    EXPECT_EQ(s.GetAsString(2, 3), "#N/A");
    EXPECT_EQ(s.GetAsString(3, 3), "#N/A");
    EXPECT_EQ(s.GetAsFloat(2, 5), 99);
    EXPECT_EQ(s.CellType(2, 4), xctNone);
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_EQ(s.GetAsFloat(5, r), 5);
    EXPECT_EQ(s.GetAsFloat(7, 0), 11);
}

// Functions inside array formulas run once per element of their value arguments; range
// arguments are passed whole; a missing element is #N/A; more arguments than the classes
// describe is #VALUE!.
TEST(Recalc, FunctionsInArrayFormulasRunPerElement) {
    Book b;
    TXLSWorksheet& s = b.S();
    for (int32_t r = 0; r < 3; ++r) {
        s.SetAsFloat(0, r, -(r + 1)); // A1:A3 = -1, -2, -3
        s.SetAsFloat(1, r, r + 1);    // B1:B3 = 1, 2, 3
    }
    b.ArrayFormula(3, 0, 4, 2, "ABS(A1:A3)");         // D1:E3: the column repeated
    b.ArrayFormula(3, 4, 6, 4, "ABS(A1:B1)");         // D5:G5: #N/A past the argument
    b.ArrayFormula(3, 6, 3, 8, "IF(B1:B3>1,B1:B3)");  // D7:D9: IF of two arguments
    b.ArrayFormula(3, 10, 3, 10, "SUM(ABS(A1:A3))");  // D11: the inner array whole
    b.ArrayFormula(3, 11, 3, 11, "STDEV.S(B1:B3)*1"); // D12: a range reader without classes
    b.C.Calculate();
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(s.GetAsFloat(3, r), r + 1);
        EXPECT_EQ(s.GetAsFloat(4, r), r + 1);
    }
    EXPECT_EQ(s.GetAsFloat(3, 4), 1);
    EXPECT_EQ(s.GetAsFloat(4, 4), 1);
    EXPECT_EQ(s.GetAsString(5, 4), "#N/A");
    EXPECT_EQ(s.GetAsString(6, 4), "#N/A");
    EXPECT_EQ(s.GetAsString(3, 6), "FALSE");
    EXPECT_EQ(s.GetAsFloat(3, 7), 2);
    EXPECT_EQ(s.GetAsFloat(3, 8), 3);
    EXPECT_EQ(s.GetAsFloat(3, 10), 6);
    EXPECT_TRUE(Implemented(xfn5STDEV_S));
    EXPECT_EQ(s.GetAsFloat(3, 11), 1);
}

// Data tables of one and two inputs, the input written with and without $ and read through
// another cell: each result is the formula's value with the input set by hand; the inputs and
// the formulas keep their own values after.
TEST(Recalc, DataTablesSubstituteTheirInputs) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(1, 0, 4);        // B1, the first input
    s.SetAsFloat(1, 1, 3);        // B2, the second input
    s.SetAsFormula(2, 0, "B1+1"); // C1 reads the input
    // One input, values down the left column, formulas across the top row (E2, F2).
    s.SetAsFormula(4, 1, "$B$1*10");
    s.SetAsFormula(5, 1, "C1*100");
    for (int32_t r = 2; r <= 4; ++r)
        s.SetAsFloat(3, r, r - 1);    // D3:D5 = 1, 2, 3
    b.DataTable(4, 2, 5, 4, 0, "B1"); // E3:F5
    // Two inputs: the corner formula, the row input B1 across the top row, the column input
    // B2 down the left column.
    s.SetAsFormula(3, 7, "B1*B2+C1");            // D8
    s.SetAsFloat(3, 8, 1);                       // D9
    s.SetAsFloat(3, 9, 2);                       // D10
    s.SetAsFloat(4, 7, 10);                      // E8
    s.SetAsFloat(5, 7, 20);                      // F8
    b.DataTable(4, 8, 5, 9, 0x04, "$B$1", "B2"); // E9:F10
    // One row input: formulas down the left column, values across the top row.
    s.SetAsFormula(3, 13, "C1*2");         // D14
    s.SetAsFloat(4, 12, 7);                // E13
    s.SetAsFloat(5, 12, 8);                // F13
    b.DataTable(4, 13, 5, 13, 0x08, "B1"); // E14:F14
    b.C.CompileFormulas();
    b.C.Calculate();

    // Expected values: the formulas recalculated with the input set by hand.
    Book h;
    TXLSWorksheet& x = h.S();
    x.SetAsFormula(2, 0, "B1+1");
    x.SetAsFormula(0, 0, "$B$1*10");
    x.SetAsFormula(0, 1, "C1*100");
    x.SetAsFormula(0, 2, "B1*B2+C1");
    x.SetAsFormula(0, 3, "C1*2");
    auto byHand = [&](double AB1, double AB2, int32_t ARow) {
        x.SetAsFloat(1, 0, AB1);
        x.SetAsFloat(1, 1, AB2);
        h.C.Calculate();
        return x.GetAsFloat(0, ARow);
    };
    for (int32_t r = 2; r <= 4; ++r) {
        EXPECT_EQ(s.GetAsFloat(4, r), byHand(r - 1, 3, 0)) << r;
        EXPECT_EQ(s.GetAsFloat(5, r), byHand(r - 1, 3, 1)) << r;
    }
    EXPECT_EQ(s.GetAsFloat(4, 3), 20);
    EXPECT_EQ(s.GetAsFloat(5, 3), 300);
    for (int32_t r = 8; r <= 9; ++r)
        for (int32_t c = 4; c <= 5; ++c)
            EXPECT_EQ(s.GetAsFloat(c, r), byHand(c == 4 ? 10 : 20, r - 7, 2)) << c << "," << r;
    EXPECT_EQ(s.GetAsFloat(4, 13), byHand(7, 3, 3));
    EXPECT_EQ(s.GetAsFloat(5, 13), 18);
    // The inputs and the formulas as they were.
    EXPECT_EQ(s.GetAsFloat(1, 0), 4);
    EXPECT_EQ(s.GetAsFloat(1, 1), 3);
    EXPECT_EQ(s.GetAsFloat(2, 0), 5);
    EXPECT_EQ(s.GetAsFloat(4, 1), 40);
    EXPECT_EQ(s.GetAsFloat(5, 1), 500);
    EXPECT_EQ(s.GetAsFloat(3, 7), 17);
}

// A two-input table as other programs write one: r1 (B2) is the row input, taking C4 and D4;
// r2 (B1) the column input, taking B5 and B6; their cached values read A2 A3 / B2 B3.
TEST(Recalc, TwoInputTableTakesTheRowInputFromTheTopRow) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFormula(1, 3, "B1&B2"); // B4, the corner
    s.SetAsFloat(2, 3, 2);         // C4
    s.SetAsFloat(3, 3, 3);         // D4
    s.SetAsString(1, 4, "A");      // B5
    s.SetAsString(1, 5, "B");      // B6
    b.DataTable(2, 4, 3, 5, 0x04, "B2", "B1");
    b.C.CompileFormulas();
    b.C.Calculate();
    EXPECT_EQ(s.GetAsString(2, 4), "A2");
    EXPECT_EQ(s.GetAsString(3, 4), "A3");
    EXPECT_EQ(s.GetAsString(2, 5), "B2");
    EXPECT_EQ(s.GetAsString(3, 5), "B3");
}

// A data table over a whole sheet (a damaged file) fails in its own cell; the rest is calculated
// and the progress ends.
TEST(Recalc, AFailingCellLeavesTheRestCalculated) {
    Book b;
    b.S().SetAsFormula(0, 0, "1+1");
    b.S().SetAsFormula(1, 0, "A1*3");
    b.DataTable(2, 1, XLS_MAXCOL, XLS_MAXROW, 0, "A1", nullptr, false);
    int32_t end = 0;
    b.C.SetOnProgress([&](TXLSProgressType t, TXLSProgressState s, double) {
        if (t == xptCalculateFormulas && s == xpsEnd) ++end;
    });
    b.C.Calculate();
    EXPECT_EQ(b.S().GetAsString(2, 1), "#VALUE!");
    EXPECT_EQ(b.S().GetAsFloat(1, 0), 6);
    EXPECT_EQ(end, 1);
}
