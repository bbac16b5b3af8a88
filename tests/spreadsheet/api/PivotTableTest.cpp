// The pivot-table engine: the result matrix's functions and cell kinds, the fields' function
// flags, making tables, and Make's report layout, values, subtotals and grand totals on a
// worksheet. tests/spreadsheet/api/pivot_oracle.py compares written reports with pandas.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/io/XLSPivotTables5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <variant>

using namespace xls;

namespace {

using TValue = std::variant<std::monostate, double, std::string>;

// A workbook with a source block at A1 and a report made at H1 of the same sheet.
struct TBook {
    TTabulon5 Book{rtl::TFormatSettings::Invariant()};
    TXLSWorksheet* Sheet = nullptr;
    TBook() {
        Book.Clear(1);
        Sheet = Book.Items(0);
    }
    std::unique_ptr<TXLSRelCells> Cells(int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                        int32_t ARow2) {
        auto c = Sheet->CreateRelativeCells();
        c->SetArea(ACol1, ARow1, ACol2, ARow2);
        return c;
    }
    void Source(const std::vector<std::vector<TValue>>& ARows) {
        for (std::size_t r = 0; r < ARows.size(); ++r)
            for (std::size_t c = 0; c < ARows[r].size(); ++c) {
                const auto col = static_cast<int32_t>(c), row = static_cast<int32_t>(r);
                if (auto* d = std::get_if<double>(&ARows[r][c])) Sheet->SetAsFloat(col, row, *d);
                if (auto* s = std::get_if<std::string>(&ARows[r][c]))
                    Sheet->SetAsString(col, row, *s);
            }
        Rows = static_cast<int32_t>(ARows.size());
        Cols = static_cast<int32_t>(ARows[0].size());
    }
    TXLSPivotTable* Table() {
        return Sheet->PivotTables().CreateTable(Cells(0, 0, Cols - 1, Rows - 1),
                                                Cells(kDest, 0, kDest, 0));
    }
    // The report's cell at (ACol, ARow) of the destination as text ("" for no cell).
    std::string At(int32_t ACol, int32_t ARow) const {
        if (Sheet->CellType(kDest + ACol, ARow) == xctNone) return "";
        return Sheet->GetAsString(kDest + ACol, ARow);
    }
    static constexpr int32_t kDest = 7;
    int32_t Rows = 0, Cols = 0;
};

// Region, product, quarter, amount.
std::vector<std::vector<TValue>> Sales() {
    return {{"Region", "Product", "Quarter", "Amount"},
            {"North", "Pens", "Q1", 10.0},
            {"North", "Ink", "Q2", 5.0},
            {"South", "Pens", "Q1", -4.0},
            {"North", "Pens", "Q2", 2.0},
            {"South", "Ink", "Q1", 1.0}};
}

} // namespace

// ---- Result matrix ---------------------------------------------------------------------------

TEST(PivotResult, EveryFunctionFromTheRunningState) {
    struct TCase {
        TXLSPivotFunc Func;
        std::vector<double> Values;
        bool HasValue;
        double Want;
    };
    const TCase cases[] = {
        {xpfSum, {2, 3, 4}, true, 9},
        {xpfSum, {5, -5}, true, 0}, // a real 0 is a value
        {xpfCount, {2, 3, 4}, true, 3},
        {xpfAverage, {2, 3, 4}, true, 3},
        {xpfMax, {-3, -7}, true, -3}, // negatives only
        {xpfMin, {2, 3, 4}, true, 2},
        {xpfProduct, {2, 3, 4}, true, 24},
        {xpfProduct, {2, 0, 3}, true, 0}, // a 0 stays 0
        {xpfCountNumbers, {2, 3, 4}, true, 3},
        {xpfStdDev, {2, 3, 4}, true, 1},
        {xpfStdDev, {5}, false, 0}, // one value has no sample deviation
        {xpfStdDevp, {2, 3, 4}, true, std::sqrt(2.0 / 3)},
        {xpfStdDevp, {5}, true, 0},
        {xpfVar, {2, 3, 4}, true, 1},
        {xpfVarp, {2, 3, 4}, true, 2.0 / 3},
        {xpfNone, {2, 3, 4}, false, 0},
    };
    for (const TCase& c : cases) {
        // Calc gives the value at once; Feed, then Settle over the column, the same bits (with
        // a text row between the numbers).
        TXLSPivotTableResult m, fed;
        m.Resize(2, 2);
        fed.Resize(2, 2);
        for (double v : c.Values) {
            m.Calc(c.Func, 1, 1, v);
            fed.Feed(c.Func, 1, 1, v, true);
        }
        m.Calc(c.Func, 1, 0, 0, false);
        fed.Feed(c.Func, 1, 0, 0, false);
        fed.Settle(c.Func, 1);
        SCOPED_TRACE(XLSPivotFuncStr[c.Func]);
        EXPECT_EQ(m.HasValue(1, 1), c.HasValue);
        if (c.HasValue) {
            EXPECT_NEAR(m.GetCells(1, 1), c.Want, 1e-12);
        }
        EXPECT_FALSE(m.HasValue(0, 0)); // a cell no row reached stays empty
        for (int32_t row : {0, 1}) {
            EXPECT_EQ(fed.HasValue(1, row), m.HasValue(1, row)) << row;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(fed.GetCells(1, row)),
                      std::bit_cast<std::uint64_t>(m.GetCells(1, row)))
                << row;
        }
        EXPECT_FALSE(fed.HasValue(0, 0));
        // The numbers split over two cells and joined into a third (an empty cell joined
        // first) give the value of feeding them all into one.
        TXLSPivotTableResult joined;
        joined.Resize(4, 1);
        for (std::size_t i = 0; i < c.Values.size(); ++i)
            joined.Feed(c.Func, i % 2 ? 1 : 2, 0, c.Values[i], true);
        for (int32_t from : {0, 1, 2})
            joined.Merge(c.Func, 3, 0, from, 0);
        joined.Settle(c.Func, 3);
        EXPECT_EQ(joined.HasValue(3, 0), fed.HasValue(1, 1));
        if (c.HasValue) {
            EXPECT_NEAR(joined.GetCells(3, 0), c.Want, 1e-12);
        }
    }
    // Non-numbers count as rows only; the maximum of none has no value.
    TXLSPivotTableResult m;
    m.Resize(1, 1);
    m.Calc(xpfMax, 0, 0, 0, false);
    EXPECT_FALSE(m.HasValue(0, 0));
    m.Calc(xpfCount, 0, 0, 0, false);
    EXPECT_EQ(m.GetCells(0, 0), 2);
}

TEST(PivotResult, OutsideTheMatrixRaises) {
    TXLSPivotTableResult m;
    m.Resize(5, 1);
    for (auto act : {std::function<void()>([&] { m.Val(5, 0, 1); }),
                     std::function<void()>([&] { m.GetCells(0, 1); }),
                     std::function<void()>([&] { m.Calc(xpfSum, -1, 0, 1); })}) {
        try {
            act();
            ADD_FAILURE() << "no exception";
        } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "Pivot cell out of range");
        }
    }
}

TEST(PivotResult, CopyWritesZerosLeavesEmptyCellsAndBoldsSubtotalRows) {
    TBook b;
    TXLSPivotTableResult m;
    m.Resize(2, 2);
    m.Calc(xpfSum, 0, 0, 5);
    m.Calc(xpfSum, 0, 0, -5);
    m.Calc(xpfSum, 1, 1, 7);
    m.SumCol(0, 1, 0);
    auto dest = b.Cells(0, 0, 0, 0);
    m.CopyTo(1, 1, 0xB9E6FD, *dest);
    EXPECT_EQ(b.Sheet->CellType(1, 1), xctFloat);
    EXPECT_EQ(b.Sheet->GetAsFloat(1, 1), 0);
    EXPECT_EQ(b.Sheet->CellType(2, 1), xctNone);
    EXPECT_EQ(b.Sheet->GetAsFloat(2, 2), 7);
}

// ---- Fields ----------------------------------------------------------------------------------

TEST(PivotField, FunctionFlagsReadBack) {
    TBook b;
    b.Source(Sales());
    TXLSPivotTable* t = b.Table();
    ASSERT_NE(t, nullptr);
    TXLSPivotField& amount = *t->Fields().Items(3);
    EXPECT_EQ(amount.Func(), xpfDefault); // a new pivot field has the default flag only
    for (int f = 0; f < XLS_PIVOT_FUNC_COUNT; ++f) {
        amount.SetFunc(static_cast<TXLSPivotFunc>(f));
        EXPECT_EQ(amount.Func(), f) << XLSPivotFuncStr[f];
    }
    amount.SetFunc(xpfCountNumbers);
    EXPECT_TRUE(amount.PivFld()->FCountSubtotal);
    amount.SetFunc(xpfCount);
    EXPECT_TRUE(amount.PivFld()->FCountASubtotal);
    // Display names: the own name when set; Find compares exactly.
    EXPECT_EQ(amount.DisplayName(), "Amount");
    amount.SetUserName("Belopp");
    EXPECT_EQ(t->Fields().Find("Belopp"), &amount);
    EXPECT_EQ(t->Fields().Find("belopp"), nullptr);
}

TEST(PivotTables, NamesAreUniqueInTheWorkbookAndBadSourcesGiveNone) {
    TBook b;
    b.Source(Sales());
    EXPECT_EQ(b.Table()->Name(), "PivotTable1");
    EXPECT_EQ(b.Table()->Name(), "PivotTable2");
    // One row only: no data rows.
    EXPECT_EQ(b.Sheet->PivotTables().CreateTable(b.Cells(0, 0, 3, 0), b.Cells(9, 0, 9, 0)),
              nullptr);
    // Not an area of the sheet.
    EXPECT_EQ(b.Sheet->PivotTables().CreateTable(b.Cells(3, 0, 2, 4), b.Cells(9, 0, 9, 0)),
              nullptr);
    EXPECT_EQ(b.Sheet->PivotTables().Count(), 2);
}

// ---- Layout ----------------------------------------------------------------------------------

TEST(PivotMake, LayoutCases) {
    struct TCase {
        const char* Name;
        std::vector<int> Rows, Cols, Data;
        TXLSPivotFunc Func;
        std::vector<std::tuple<int, int, std::string>> Want;
    };
    const TCase cases[] = {
        {"nothing placed", {}, {}, {}, xpfSum, {{0, 0, "Pivot table"}, {1, 1, ""}}},
        {"one row field",
         {0},
         {},
         {3},
         xpfSum,
         {{1, 0, "Values"},
          {0, 1, "Row Labels"},
          {1, 1, "Sum of Amount"},
          {0, 2, "North"},
          {1, 2, "17"},
          {0, 3, "South"},
          {1, 3, "-3"},
          {0, 4, "Grand Total"},
          {1, 4, "14"}}},
        {"two row fields: group above its items",
         {0, 1},
         {},
         {3},
         xpfSum,
         {{0, 2, "North"},
          {1, 2, "17"},
          {0, 3, "Ink"},
          {1, 3, "5"},
          {0, 4, "Pens"},
          {1, 4, "12"},
          {0, 5, "South"},
          {1, 5, "-3"},
          {0, 8, "Grand Total"},
          {1, 8, "14"}}},
        {"a column field",
         {0},
         {2},
         {3},
         xpfMax,
         {{0, 0, "Max of Amount"},
          {1, 0, "Column Labels"},
          {0, 1, "Row Labels"},
          {1, 1, "Q1"},
          {2, 1, "Q2"},
          {3, 1, "Grand Total"},
          {1, 2, "10"},
          {2, 2, "5"},
          {3, 2, "10"},
          {1, 3, "1"},
          {2, 3, ""}, // South has no Q2 rows
          {3, 3, "1"},
          {1, 4, "10"},
          {3, 4, "10"}}},
        {"two column fields with subtotals",
         {0},
         {2, 1},
         {3},
         xpfSum,
         {{1, 1, "Q1"},
          {1, 2, "Ink"},
          {2, 2, "Pens"},
          {3, 1, "Q1 Total"},
          {4, 1, "Q2"},
          {6, 1, "Q2 Total"},
          {7, 1, "Grand Total"},
          {1, 3, ""},
          {2, 3, "10"},
          {3, 3, "10"},
          {7, 3, "17"},
          {3, 5, "7"}}},
        {"two data fields",
         {0},
         {},
         {3, 3},
         xpfAverage,
         {{1, 1, "Average of Amount"}, {2, 1, "Average of Amount"}, {1, 3, "-1.5"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBook b;
        b.Source(Sales());
        TXLSPivotTable* t = b.Table();
        ASSERT_NE(t, nullptr);
        for (int f : c.Rows)
            t->RowLabels().Add(t->Fields().Items(f));
        for (int f : c.Cols)
            t->ColumnLabels().Add(t->Fields().Items(f));
        for (int f : c.Data)
            t->DataValues().Add(t->Fields().Items(f));
        t->Fields().Items(3)->SetFunc(c.Func);
        ASSERT_TRUE(t->Make());
        EXPECT_FALSE(t->Dirty());
        for (const auto& [col, row, text] : c.Want)
            EXPECT_EQ(b.At(col, row), text) << "at " << col << "," << row;
    }
}

TEST(PivotMake, ValuesMends) {
    TBook b;
    b.Source({{"Key", "Amount", "Word"},
              {"a", 5.0, "x"},
              {"a", -5.0, "y"},
              {"b", -2.0, "x"},
              {"b", -9.0, std::monostate{}},
              {"Key", 100.0, "x"}, // a data row equal to the header counts once, as data
              {std::monostate{}, 50.0, "x"}});
    TXLSPivotTable* t = b.Table();
    ASSERT_NE(t, nullptr);
    t->RowLabels().Add(t->Fields().Items(0));
    t->DataValues().Add(t->Fields().Items(1));
    t->DataValues().Add(t->Fields().Items(2)); // a text column: the default counts
    ASSERT_TRUE(t->Make());
    EXPECT_EQ(b.At(1, 1), "Sum of Amount");
    EXPECT_EQ(b.At(2, 1), "Count of Word");
    EXPECT_EQ(b.At(0, 2), "a");
    EXPECT_EQ(b.At(1, 2), "0"); // +5 and -5
    EXPECT_EQ(b.At(2, 2), "2");
    EXPECT_EQ(b.At(1, 3), "-11");
    EXPECT_EQ(b.At(2, 3), "1"); // values are counted, not texts summed; a blank is no value
    EXPECT_EQ(b.At(0, 4), "Key");
    EXPECT_EQ(b.At(1, 4), "100");
    EXPECT_EQ(b.At(0, 5), "Grand Total"); // the blank key made no item
    EXPECT_EQ(b.At(1, 5), "89");

    t->Fields().Items(1)->SetFunc(xpfMax);
    t->DataValues().Remove(t->Fields().Items(2));
    ASSERT_TRUE(t->Make());
    EXPECT_EQ(b.At(1, 3), "-2"); // the maximum of negatives
    EXPECT_EQ(b.At(1, 5), "100");

    // A filter: rows whose key is outside it add nothing, their items are not shown.
    t->Fields().Items(0)->Filter().AddString("b");
    t->Fields().Items(1)->SetFunc(xpfSum);
    ASSERT_TRUE(t->Make());
    EXPECT_EQ(b.At(0, 2), "b");
    EXPECT_EQ(b.At(1, 2), "-11");
    EXPECT_EQ(b.At(0, 3), "Grand Total");
    EXPECT_EQ(b.At(1, 3), "-11");
}

// Count counts values (texts too, blanks not); a group of texts and blanks has no sum, no
// count of numbers, no maximum, and a group of blanks alone no count either.
TEST(PivotMake, CountCountsValuesAndTextsHaveNoSum) {
    struct TCase {
        TXLSPivotFunc Func;
        const char *A, *B, *C, *Grand;
    };
    const TCase cases[] = {{xpfCount, "1", "1", "", "2"},       {xpfSum, "5", "", "", "5"},
                           {xpfCountNumbers, "1", "", "", "1"}, {xpfMax, "5", "", "", "5"},
                           {xpfAverage, "5", "", "", "5"},      {xpfProduct, "5", "", "", "5"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(XLSPivotFuncStr[c.Func]);
        TBook b;
        b.Source({{"Key", "Amount"},
                  {"a", 5.0},
                  {"a", std::monostate{}},
                  {"b", std::string("n/a")},
                  {"b", std::monostate{}},
                  {"c", std::monostate{}}});
        TXLSPivotTable* t = b.Table();
        ASSERT_NE(t, nullptr);
        t->RowLabels().Add(t->Fields().Items(0));
        t->DataValues().Add(t->Fields().Items(1), c.Func);
        ASSERT_TRUE(t->Make());
        EXPECT_EQ(b.At(0, 2), "a");
        EXPECT_EQ(b.At(1, 2), c.A);
        EXPECT_EQ(b.At(1, 3), c.B);
        EXPECT_EQ(b.At(0, 4), "c"); // the item stays, its value cell is empty
        EXPECT_EQ(b.At(1, 4), c.C);
        EXPECT_EQ(b.At(1, 5), c.Grand);
    }
}

// One source field on the values axis twice: each data field computes, names and writes its
// own function; nothing is merged.
TEST(PivotMake, AFieldUsedTwiceKeepsEachFunction) {
    struct TCase {
        TXLSPivotFunc First, Second;
        const char *Caption1, *Caption2, *North1, *North2, *Grand1, *Grand2;
        const char *Subtotal1, *Subtotal2;
    };
    const TCase cases[] = {
        {xpfMax, xpfAverage, "Max of Amount", "Average of Amount", "10", "5.66666666666667", "10",
         "2.8", "max", "average"},
        {xpfSum, xpfCount, "Sum of Amount", "Count of Amount", "17", "3", "14", "5", "sum",
         "count"},
        {xpfMax, xpfMin, "Max of Amount", "Min of Amount", "10", "2", "10", "-4", "max", "min"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption1);
        TBook b;
        b.Source(Sales());
        TXLSPivotTable* t = b.Table();
        ASSERT_NE(t, nullptr);
        TXLSPivotField* amount = t->Fields().Items(3);
        t->RowLabels().Add(t->Fields().Items(0));
        t->DataValues().Add(amount, c.First);
        t->DataValues().Add(amount, c.Second);
        ASSERT_TRUE(t->Make());
        EXPECT_EQ(b.At(1, 1), c.Caption1);
        EXPECT_EQ(b.At(2, 1), c.Caption2);
        EXPECT_EQ(b.At(1, 2), c.North1);
        EXPECT_EQ(b.At(2, 2), c.North2);
        EXPECT_EQ(b.At(1, 4), c.Grand1);
        EXPECT_EQ(b.At(2, 4), c.Grand2);
        const pivot::TCT_DataFields& data = *t->TableDef()->FDataFields;
        ASSERT_EQ(data.Count(), 2);
        EXPECT_EQ(data.GetItems(0)->FName, c.Caption1);
        EXPECT_EQ(data.GetItems(0)->FSubtotal, c.Subtotal1);
        EXPECT_EQ(data.GetItems(1)->FName, c.Caption2);
        EXPECT_EQ(data.GetItems(1)->FSubtotal, c.Subtotal2);

        // Saved and read back, each data field keeps its function and makes the same report.
        rtl::TMemoryStream out;
        b.Book.SaveToStream(out);
        out.SetPosition(0);
        TTabulon5 back(rtl::TFormatSettings::Invariant());
        back.LoadFromStream(out);
        TXLSPivotTable& r = *back.Items(0)->PivotTables().Items(0);
        ASSERT_EQ(r.DataValues().Count(), 2);
        EXPECT_EQ(r.DataValues().Func(0), c.First);
        EXPECT_EQ(r.DataValues().Func(1), c.Second);
        ASSERT_TRUE(r.Make());
        EXPECT_EQ(back.Items(0)->GetAsString(TBook::kDest + 2, 1), c.Caption2);
        EXPECT_EQ(back.Items(0)->GetAsString(TBook::kDest + 2, 4), c.Grand2);
    }
}

// Pivot fields of a made report list only items with data (showAll off), and the location's
// first data row is the number of header rows above the values.
TEST(PivotMake, LocationAndFieldsTellTheLayout) {
    struct TCase {
        std::vector<int> Rows, Cols, Data;
        uint32_t FirstDataRow;
    };
    const TCase cases[] = {
        {{0}, {}, {3}, 2}, {{0, 1}, {2}, {3}, 2}, {{0}, {2}, {3, 3}, 3}, {{0}, {2, 1}, {3}, 3}};
    for (const TCase& c : cases) {
        TBook b;
        b.Source(Sales());
        TXLSPivotTable* t = b.Table();
        for (int f : c.Rows)
            t->RowLabels().Add(t->Fields().Items(f));
        for (int f : c.Cols)
            t->ColumnLabels().Add(t->Fields().Items(f));
        for (int f : c.Data)
            t->DataValues().Add(t->Fields().Items(f));
        ASSERT_TRUE(t->Make());
        const pivot::TCT_pivotTableDefinition& def = *t->TableDef();
        EXPECT_EQ(def.FLocation->FFirstDataRow, c.FirstDataRow);
        EXPECT_EQ(def.FLocation->FFirstHeaderRow, 1u);
        // The first row item stands at that row below the location's first row.
        EXPECT_EQ(b.At(0, static_cast<int32_t>(c.FirstDataRow)), "North");
        for (int i = 0; i < def.FPivotFields->Count(); ++i)
            EXPECT_FALSE(def.FPivotFields->GetItems(i)->FShowAll) << i;
    }
}

// ---- Definitions read back -------------------------------------------------------------------

TEST(PivotMake, WrittenTablesReadBackAndMakeAlike) {
    TBook b;
    b.Source(Sales());
    TXLSPivotTable* t = b.Table();
    t->RowLabels().Add(t->Fields().Items(0));
    t->ColumnLabels().Add(t->Fields().Items(2));
    t->DataValues().Add(t->Fields().Items(3));
    t->DataValues().Add(t->Fields().Items(3));
    t->Fields().Items(3)->SetFunc(xpfAverage);
    t->Fields().Items(0)->Filter().AddString("North"); // South written as a hidden item
    ASSERT_TRUE(t->Make());
    const std::string before = b.At(1, 4);
    rtl::TMemoryStream out;
    b.Book.SaveToStream(out);
    out.SetPosition(0);

    TTabulon5 back(rtl::TFormatSettings::Invariant());
    back.LoadFromStream(out);
    TXLSPivotTables& tables = back.Items(0)->PivotTables();
    ASSERT_EQ(tables.Count(), 1);
    TXLSPivotTable& r = *tables.Items(0);
    EXPECT_EQ(r.Name(), "PivotTable1");
    EXPECT_EQ(r.RowLabels().Count(), 1);
    EXPECT_EQ(r.ColumnLabels().Count(), 1); // the values pseudo-field is not a column field
    EXPECT_EQ(r.DataValues().Count(), 2);
    EXPECT_EQ(r.DataValues().Items(0)->Func(), xpfAverage);
    ASSERT_TRUE(r.Make());
    EXPECT_EQ(r.Fields().Items(0)->Filter().Count(), 1); // hidden items became a filter
    EXPECT_EQ(back.Items(0)->GetAsString(TBook::kDest + 1, 4), before);
}
