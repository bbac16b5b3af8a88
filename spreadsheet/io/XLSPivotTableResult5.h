// The result matrix of a pivot report: one cell per report value with its kind (a plain value,
// a row of column subtotals, a column of row subtotals, the grand-total row), the running state
// of every aggregation function, and the copy into destination cells with the subtotal
// formatting.
#pragma once

#include <cstdint>
#include <vector>

namespace xls {

class TXLSRelCells;

// The aggregation functions, in order; XLSPivotFuncStr holds their display names.
enum TXLSPivotFunc : std::uint8_t {
    xpfSum,
    xpfCount,
    xpfAverage,
    xpfMax,
    xpfMin,
    xpfProduct,
    xpfCountNumbers,
    xpfStdDev,
    xpfStdDevp,
    xpfVar,
    xpfVarp,
    xpfDefault,
    xpfNone
};
constexpr int XLS_PIVOT_FUNC_COUNT = xpfNone + 1;
extern const char* const XLSPivotFuncStr[XLS_PIVOT_FUNC_COUNT];

enum TXLSPivotResultCellType : std::uint8_t { xprctValue, xprctSumCol, xprctSumRow, xprctTotal };

// One report value. The running state serves every function: values met (blank cells are no
// values and are not fed), numbers among them, their
// sum, the running mean and sum of squared deviations (Welford, for the variances), product,
// minimum and maximum. Value is the function's result once Finish has run; HasValue is false
// for a cell no row reached and for a function without a result (the maximum of no numbers,
// the variance of one).
struct TXLSPivotResultCell {
    double Value = 0;
    TXLSPivotResultCellType CellType = xprctValue;
    int32_t Level = -1; // the item level of a column subtotal, -1 otherwise
    bool HasValue = false;
    std::int64_t Rows = 0, Numbers = 0;
    double Sum = 0, Mean = 0, M2 = 0, Product = 1, Min = 0, Max = 0;
};

class TXLSPivotTableResult {
public:
    TXLSPivotTableResult() = default;

    // No cells, both counts 0.
    void Clear();
    // Every cell back to a plain value without rows.
    void ClearValues();
    // The new size (negative counts as 0), then ClearValues.
    void Resize(int32_t AColCount, int32_t ARowCount);
    int32_t ColCount() const { return FColCount; }
    int32_t RowCount() const { return FRowCount; }

    // The cell := AValue, a plain value with a value, level -1. Outside the matrix raises
    // EXLSError "Pivot cell out of range" (Val, GetCells, SetCells, Cell).
    void Val(int32_t ACol, int32_t ARow, double AValue);
    double GetCells(int32_t ACol, int32_t ARow) const;
    void SetCells(int32_t ACol, int32_t ARow, double AValue);
    const TXLSPivotResultCell& Cell(int32_t ACol, int32_t ARow) const;
    bool HasValue(int32_t ACol, int32_t ARow) const { return Cell(ACol, ARow).HasValue; }

    // Counts one source value (not a blank cell) into the cell and feeds it (ANumeric: the cell
    // held a number) to the cell's running state; the cell's value follows for AFunc at once.
    // Outside the matrix raises "Pivot cell out of range".
    void Calc(TXLSPivotFunc AFunc, int32_t ACol, int32_t ARow, double AValue, bool ANumeric = true);
    // The same count for a pass over many values, into only what AFunc's value is made from
    // (the product and the running mean and squares only for the functions that take them);
    // the values follow at Settle.
    void Feed(TXLSPivotFunc AFunc, int32_t ACol, int32_t ARow, double AValue, bool ANumeric) {
        CountValue(At(ACol, ARow), AValue, ANumeric, AFunc == xpfProduct, TakesMoments(AFunc));
    }
    // A cell's counting state kept apart from the matrix, for a pass that meets values before
    // the matrix is laid out: FeedState counts a value into it as Feed does; Put then gives the
    // cell (ACol, ARow) that state (its kind and level stay), as if the values had been fed there.
    static void FeedState(TXLSPivotResultCell& AState, TXLSPivotFunc AFunc, double AValue,
                          bool ANumeric) {
        CountValue(AState, AValue, ANumeric, AFunc == xpfProduct, TakesMoments(AFunc));
    }
    void Put(int32_t ACol, int32_t ARow, const TXLSPivotResultCell& AState);
    // Counts into the cell (ACol, ARow) what the cell (AFromCol, AFromRow) was fed, as if its
    // values had been fed there too (for AFunc, as Feed); the values follow at Settle. Sums
    // and products are then made in another order, so their last bits may differ.
    void Merge(TXLSPivotFunc AFunc, int32_t ACol, int32_t ARow, int32_t AFromCol, int32_t AFromRow);
    // The value of every cell of column ACol that was counted into, for AFunc, as Calc gives it.
    void Settle(TXLSPivotFunc AFunc, int32_t ACol);

    // Marks row ARow (the last for -1) of every column a grand total.
    void ColTotal(int32_t ARow);
    // Marks every row of column ACol (the last for -1) a row subtotal.
    void RowSum(int32_t ACol);
    // Marks the cell a column subtotal of the item level.
    void SumCol(int32_t ACol, int32_t ARow, int32_t ALevel);

    // Writes every cell with a value as a number into ARef at (ACol + c, ARow + r), a result
    // of 0 included; a row holding column subtotals is made bold across ARef's columns, with
    // a bottom border of AColor (RGB) at level 0.
    void CopyTo(int32_t ACol, int32_t ARow, std::uint32_t AColor, TXLSRelCells& ARef) const;

private:
    static bool TakesMoments(TXLSPivotFunc AFunc) {
        return AFunc == xpfStdDev || AFunc == xpfStdDevp || AFunc == xpfVar || AFunc == xpfVarp;
    }
    // Counts one value into the cell: its rows, and for a number the count, least, greatest
    // and sum, with the product and the running mean and squares when asked.
    static void CountValue(TXLSPivotResultCell& C, double AValue, bool ANumeric, bool AProduct,
                           bool AMoments) {
        ++C.Rows;
        if (!ANumeric) return;
        if (++C.Numbers == 1) {
            C.Min = C.Max = AValue;
        } else {
            C.Min = AValue < C.Min ? AValue : C.Min;
            C.Max = C.Max < AValue ? AValue : C.Max;
        }
        C.Sum += AValue;
        if (AProduct) C.Product *= AValue;
        if (AMoments) {
            const double delta = AValue - C.Mean;
            C.Mean += delta / static_cast<double>(C.Numbers);
            C.M2 += delta * (AValue - C.Mean);
        }
    }
    // The cell, raising "Pivot cell out of range" outside the matrix.
    TXLSPivotResultCell& At(int32_t ACol, int32_t ARow) {
        if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount) OutOfRange();
        return FCells[static_cast<std::size_t>(ACol) * static_cast<std::size_t>(FRowCount) +
                      static_cast<std::size_t>(ARow)];
    }
    const TXLSPivotResultCell& At(int32_t ACol, int32_t ARow) const;
    [[noreturn]] static void OutOfRange();

    std::vector<TXLSPivotResultCell> FCells; // column by column: [col * FRowCount + row]
    int32_t FColCount = 0, FRowCount = 0;
};

} // namespace xls
