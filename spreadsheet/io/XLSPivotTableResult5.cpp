// The pivot result matrix.
#include "spreadsheet/io/XLSPivotTableResult5.h"

#include "spreadsheet/model/XLSCmdFormatValues5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>
#include <cmath>

namespace xls {

// Gathers the numbers of a pivot report: a cell holds a running state of the values counted into
// it, and ResultOf turns that state into the result of one function. Calc does both at once, while
// Feed, Put and Merge change only the state, so Settle must run on a column before its values are
// read or copied. Feed, Merge and Settle need the same function for a cell, because product and
// moments are gathered only for functions that take them. CopyTo uses the kinds and levels set by
// the marking methods to choose the rows it formats.
const char* const XLSPivotFuncStr[XLS_PIVOT_FUNC_COUNT] = {
    "Sum",    "Count",   "Average", "Max",  "Min",     "Product", "Count numbers",
    "StdDev", "StdDevp", "Var",     "Varp", "Default", "None"};

namespace {

const char kOutOfRange[] = "Pivot cell out of range";

// The function's result from the cell's running state; false when it has none.
bool ResultOf(TXLSPivotFunc AFunc, const TXLSPivotResultCell& C, double& AValue) {
    const auto n = static_cast<double>(C.Numbers);
    switch (AFunc) {
    // xpfDefault is computed as a plain sum here; the choice between sum and count is made by
    // TXLSPivotField::EffectiveFunc.
    case xpfSum:
    case xpfDefault:
        AValue = C.Sum;
        return C.Numbers > 0; // a group of texts only has no sum
    // Rows includes texts, Numbers does not: for 3, 5 and a text this gives 3, and xpfCountNumbers
    // gives 2.
    case xpfCount:
        AValue = static_cast<double>(C.Rows);
        return C.Rows > 0;
    case xpfCountNumbers:
        AValue = n;
        return C.Numbers > 0;
    case xpfAverage:
        AValue = C.Numbers > 0 ? C.Sum / n : 0;
        return C.Numbers > 0;
    case xpfMax:
        AValue = C.Max;
        return C.Numbers > 0;
    case xpfMin:
        AValue = C.Min;
        return C.Numbers > 0;
    case xpfProduct:
        AValue = C.Product;
        return C.Numbers > 0;
    // M2 is the sum of squared deviations from the mean. For 2, 4 and 6 it is 8, so Var is 8 / 2 =
    // 4 and StdDev is 2, while Varp is 8 / 3. The sample forms need two numbers, since n - 1 would
    // otherwise be 0.
    case xpfStdDev:
        AValue = C.Numbers > 1 ? std::sqrt(C.M2 / (n - 1)) : 0;
        return C.Numbers > 1;
    case xpfStdDevp:
        AValue = C.Numbers > 0 ? std::sqrt(C.M2 / n) : 0;
        return C.Numbers > 0;
    case xpfVar:
        AValue = C.Numbers > 1 ? C.M2 / (n - 1) : 0;
        return C.Numbers > 1;
    case xpfVarp:
        AValue = C.Numbers > 0 ? C.M2 / n : 0;
        return C.Numbers > 0;
    case xpfNone:
        break;
    }
    return false;
}

} // namespace

void TXLSPivotTableResult::Clear() {
    FCells.clear();
    FColCount = FRowCount = 0;
}

void TXLSPivotTableResult::ClearValues() {
    std::fill(FCells.begin(), FCells.end(), TXLSPivotResultCell{});
}

void TXLSPivotTableResult::Resize(int32_t AColCount, int32_t ARowCount) {
    FColCount = std::max(AColCount, 0);
    FRowCount = std::max(ARowCount, 0);
    // Assigning replaces the old cells as well, which matters because a cell's position depends on
    // the row count.
    FCells.assign(static_cast<std::size_t>(FColCount) * static_cast<std::size_t>(FRowCount),
                  TXLSPivotResultCell{});
}

const TXLSPivotResultCell& TXLSPivotTableResult::At(int32_t ACol, int32_t ARow) const {
    // The non-const At only checks the range and returns a reference, so both forms can share one
    // check.
    return const_cast<TXLSPivotTableResult*>(this)->At(ACol, ARow);
}

void TXLSPivotTableResult::Val(int32_t ACol, int32_t ARow, double AValue) {
    TXLSPivotResultCell& c = At(ACol, ARow);
    // The reset also drops kind, level and running state, which SetCells keeps.
    c = TXLSPivotResultCell{};
    c.Value = AValue;
    c.HasValue = true;
}

double TXLSPivotTableResult::GetCells(int32_t ACol, int32_t ARow) const {
    return At(ACol, ARow).Value;
}

void TXLSPivotTableResult::SetCells(int32_t ACol, int32_t ARow, double AValue) {
    TXLSPivotResultCell& c = At(ACol, ARow);
    c.Value = AValue;
    c.HasValue = true;
}

const TXLSPivotResultCell& TXLSPivotTableResult::Cell(int32_t ACol, int32_t ARow) const {
    return At(ACol, ARow);
}

void TXLSPivotTableResult::Calc(TXLSPivotFunc AFunc, int32_t ACol, int32_t ARow, double AValue,
                                bool ANumeric) {
    TXLSPivotResultCell& c = At(ACol, ARow);
    // Product and moments are both gathered, so a later Calc on this cell may ask for another
    // function.
    CountValue(c, AValue, ANumeric, true, true);
    c.HasValue = ResultOf(AFunc, c, c.Value);
}

void TXLSPivotTableResult::OutOfRange() {
    throw EXLSError(kOutOfRange);
}

void TXLSPivotTableResult::Merge(TXLSPivotFunc AFunc, int32_t ACol, int32_t ARow, int32_t AFromCol,
                                 int32_t AFromRow) {
    const TXLSPivotResultCell& b = At(AFromCol, AFromRow);
    TXLSPivotResultCell& a = At(ACol, ARow);
    a.Rows += b.Rows;
    // The rows are already added, so merged texts still count for xpfCount.
    if (b.Numbers == 0) return;
    const bool moments = TakesMoments(AFunc);
    // A target without numbers takes the extremes over, as its own Min and Max are still the
    // initial 0.
    if (a.Numbers == 0) {
        a.Min = b.Min;
        a.Max = b.Max;
        a.Mean = b.Mean;
        a.M2 = b.M2;
    } else {
        a.Min = std::min(a.Min, b.Min);
        a.Max = std::max(a.Max, b.Max);
        if (moments) {
            // The two groups' means and squared deviations joined (Chan et al.).
            const auto na = static_cast<double>(a.Numbers), nb = static_cast<double>(b.Numbers);
            // Joining {2, 4} (mean 3, M2 2) with {9} gives delta 6, mean 3 + 6 * 1 / 3 = 5 and M2
            // 2 + 0 + 36 * 2 * 1 / 3 = 26.
            const double n = na + nb, delta = b.Mean - a.Mean;
            a.Mean += delta * nb / n;
            a.M2 += b.M2 + delta * delta * na * nb / n;
        }
    }
    a.Sum += b.Sum;
    if (AFunc == xpfProduct) a.Product *= b.Product;
    // Added last, because the steps above need the count from before the merge.
    a.Numbers += b.Numbers;
}

void TXLSPivotTableResult::Put(int32_t ACol, int32_t ARow, const TXLSPivotResultCell& AState) {
    TXLSPivotResultCell& c = At(ACol, ARow);
    // The state is replaced, not added to, and Value and HasValue stay as they were until Settle.
    c.Rows = AState.Rows;
    c.Numbers = AState.Numbers;
    c.Sum = AState.Sum;
    c.Mean = AState.Mean;
    c.M2 = AState.M2;
    c.Product = AState.Product;
    c.Min = AState.Min;
    c.Max = AState.Max;
}

void TXLSPivotTableResult::Settle(TXLSPivotFunc AFunc, int32_t ACol) {
    for (int32_t row = 0; row < FRowCount; ++row) {
        TXLSPivotResultCell& c = At(ACol, row);
        // Cells without counted rows are passed over, so a value written by Val survives.
        if (c.Rows > 0) c.HasValue = ResultOf(AFunc, c, c.Value);
    }
}

void TXLSPivotTableResult::ColTotal(int32_t ARow) {
    const int32_t row = ARow < 0 ? FRowCount - 1 : ARow;
    for (int32_t col = 0; col < FColCount; ++col)
        At(col, row).CellType = xprctTotal;
}

void TXLSPivotTableResult::RowSum(int32_t ACol) {
    const int32_t col = ACol < 0 ? FColCount - 1 : ACol;
    for (int32_t row = 0; row < FRowCount; ++row)
        At(col, row).CellType = xprctSumRow;
}

void TXLSPivotTableResult::SumCol(int32_t ACol, int32_t ARow, int32_t ALevel) {
    TXLSPivotResultCell& c = At(ACol, ARow);
    c.CellType = xprctSumCol;
    c.Level = ALevel;
}

void TXLSPivotTableResult::CopyTo(int32_t ACol, int32_t ARow, std::uint32_t AColor,
                                  TXLSRelCells& ARef) const {
    for (int32_t r = 0; r < FRowCount; ++r) {
        int32_t level = -1;
        bool sumCol = false;
        for (int32_t c = 0; c < FColCount; ++c) {
            const TXLSPivotResultCell& cell = Cell(c, r);
            if (cell.HasValue) ARef.SetAsFloatRel(ACol + c, ARow + r, cell.Value);
            if (cell.CellType == xprctSumCol) {
                sumCol = true;
                level = cell.Level;
            }
        }
        // Only rows with a column subtotal are formatted, using the level of the last such cell in
        // the row.
        if (!sumCol) continue;
        ARef.BeginCommand();
        if (TXLSCmdFormatValues* cmd = ARef.Command()) {
            cmd->Add(xcfcFontBold, true);
            if (level == 0) cmd->Add(xcfcBorderBottomColor, static_cast<int32_t>(AColor));
        }
        ARef.ApplyCommandRel(-1, ARow + r, -2, ARow + r);
    }
}

} // namespace xls
