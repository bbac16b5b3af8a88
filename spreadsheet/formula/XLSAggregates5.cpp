// The aggregates and descriptive statistics: the routines that collect the numbers of
// arguments, SUM ... VARA, AVEDEV ... SKEW, COUNT, COUNTA, COUNTBLANK, PRODUCT, SUMPRODUCT and
// the SUMXMY2 family. Arguments are visited last first; the first error met is the result where
// a function's reading stops at errors.
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSColumnSums5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

// How a reading takes the values of one argument.
enum class TReading {
    Number,     // numbers only
    A,          // numbers, booleans 1 or 0, any text 0
    Collected,  // numbers; booleans and texts that read as numbers only when given directly
    CollectedA, // numbers, booleans, texts as their number or 0
};

// Hands one value of an argument to AVisit by AReading; false after pushing its error.
template <class F>
bool ReadValue(TValueStack& S, TXLSFormulaValueType AType, double ANum, bool ABool,
               TXc12CellError AErr, const std::string* AStr, bool AFromCells, TReading AReading,
               F& AVisit) {
    switch (AType) {
    case xfvtFloat:
        AVisit(ANum);
        break;
    case xfvtError:
        S.Push(AErr);
        return false;
    case xfvtBoolean:
        if (AReading == TReading::A || AReading == TReading::CollectedA ||
            (AReading == TReading::Collected && !AFromCells))
            AVisit(ABool ? 1.0 : 0.0);
        break;
    case xfvtString: {
        if (AReading == TReading::Number || (AReading == TReading::Collected && AFromCells)) break;
        double d = 0;
        const bool num = AReading != TReading::A && S.TextToFloat(*AStr, d);
        if (num || AReading != TReading::Collected) AVisit(num ? d : 0.0);
        break;
    }
    default:
        break;
    }
    return true;
}

// An array's values in reading order read where they lie: its held rows, then its tail once
// for each element it stands for (an empty tail stands for nothing). Errors are passed over
// where the iterator is told to ignore them (AGGREGATE).
template <class F>
bool ReadArray(TValueStack& S, const TXLSArrayItem& A, TReading AReading, F& AVisit) {
    const int32_t w = A.Width(), rows = A.StoredRows();
    const bool skipErrors = S.Iterator().IgnoreError;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const TXLSFormulaValueType k = A.KindAt(c, r);
            const double d = A.Nums()[std::size_t(c) * std::size_t(rows) + std::size_t(r)];
            if (k == xfvtFloat) {
                AVisit(d);
                continue;
            }
            if (k == xfvtError && skipErrors) continue;
            const std::string* text = k == xfvtString ? &A.TextAt(d) : nullptr;
            const auto err =
                k == xfvtError ? static_cast<TXc12CellError>(static_cast<int>(d)) : errUnknown;
            if (!ReadValue(S, k, d, d != 0, err, text, true, AReading, AVisit)) return false;
        }
    const TXLSVarValue& t = A.Tail();
    if (!A.HasTail() || t.ValType == xfvtUnknown || (t.ValType == xfvtError && skipErrors))
        return true;
    // The tail read once: its error, or the number it gives each time (if any).
    bool gives = false;
    double x = 0;
    auto once = [&](double AValue) { gives = true, x = AValue; };
    if (!ReadValue(S, t.ValType, t.vFloat, t.vBool, t.vErr, &t.vStr, true, AReading, once))
        return false;
    const int64_t n = gives ? int64_t(A.Height() - rows) * w : 0;
    for (int64_t i = 0; i < n; ++i)
        AVisit(x);
    return true;
}

// Visits the values of argument AArg by AReading, handing each number to AVisit; false after
// pushing the first error met. AHalt: the iterator stops at the error (the order the
// functions with the number and A readings report).
template <class F>
bool ReadArg(TValueStack& S, const TXLSFormulaValue& AArg, TReading AReading, F AVisit) {
    if (AArg.RefType == xfrtArray) return ReadArray(S, *AArg.Array(), AReading, AVisit);
    TValStackIterator& it = S.Iterator();
    const bool fromCells = AArg.RefType != xfrtNone; // a cell, an area or an array
    it.BeginIterate(AArg, AReading == TReading::Number || AReading == TReading::A);
    while (it.Next()) {
        const TXLSFormulaValue& v = it.Result();
        if (!ReadValue(S, v.ValType, v.vFloat, v.vBool, v.vErr, &v.vStr, fromCells, AReading,
                       AVisit))
            return false;
    }
    return true;
}

// Every argument, last first.
template <class F> bool ReadArgs(TValueStack& S, int32_t AArgCount, TReading AReading, F AVisit) {
    for (int32_t i = AArgCount - 1; i >= 0; --i)
        if (!ReadArg(S, S.Arg(i), AReading, AVisit)) return false;
    return true;
}

double Mean(const std::vector<double>& V) {
    double s = 0;
    for (double x : V)
        s += x;
    return s / static_cast<double>(V.size());
}

// Σ(x − mean)².
double SumSqDev(const std::vector<double>& V) {
    const double m = Mean(V);
    double s = 0;
    for (double x : V)
        s += (x - m) * (x - m);
    return s;
}

// The variance family over collected values: sample (n − 1) or population (n); ARoot for the
// standard deviation. Too few values: #DIV/0!, except a population of one, whose spread is 0.
void PushSpread(TValueStack& S, const std::vector<double>& V, bool ASample, bool ARoot) {
    const std::size_t n = V.size();
    if (n == 0 || (ASample && n == 1)) {
        S.Push(errDiv0);
        return;
    }
    const double var = SumSqDev(V) / static_cast<double>(ASample ? n - 1 : n);
    S.PushNum(ARoot ? std::sqrt(var) : var);
}

// Collects every argument by AReading into V; false after pushing the error.
bool Collect(TValueStack& S, int32_t AArgCount, TReading AReading, std::vector<double>& V) {
    if (AArgCount <= 0) return false;
    return ReadArgs(S, AArgCount, AReading, [&](double x) { V.push_back(x); });
}

} // namespace

// ---- Collecting routines -----------------------------------------------------------------------

bool TValueStack::CollectValues(std::vector<double>& AValues) {
    const TXLSFormulaValue arg = PopRes();
    return ReadArg(*this, arg, TReading::Collected, [&](double x) { AValues.push_back(x); });
}

bool TValueStack::CollectValuesA(std::vector<double>& AValues) {
    const TXLSFormulaValue arg = PopRes();
    return ReadArg(*this, arg, TReading::CollectedA, [&](double x) { AValues.push_back(x); });
}

bool TValueStack::CollectAllValues(std::vector<double>& AValues, int32_t ACount) {
    if (ACount <= 0) return false;
    for (int32_t i = 0; i < ACount; ++i)
        if (!CollectValues(AValues)) return false;
    return true;
}

bool TValueStack::CollectAllValuesA(std::vector<double>& AValues, int32_t ACount) {
    if (ACount <= 0) return false;
    for (int32_t i = 0; i < ACount; ++i)
        if (!CollectValuesA(AValues)) return false;
    return true;
}

// ---- Sums, means, extremes ---------------------------------------------------------------------

namespace {
// Adds the numbers of ACells' column that AColumn reads, rows ARow1 .. ARow2, to ASum in row
// order, as SUM's number reading takes them from cells (booleans and texts skipped); false at
// the first error, which AError receives. Each cell is read where the column reader keeps it,
// its text never copied.
bool SumColumn(const TXLSCellMMU& ACells, TXLSCellColumnReader& AColumn, int32_t ARow1,
               int32_t ARow2, double& ASum, TXc12CellError& AError, int64_t& AReads) {
    ARow2 = std::min(ARow2, ACells.GetLastRow()); // no row past the last holds a cell
    TXLSCellItem c;
    for (int32_t r = ARow1; r <= ARow2; ++r) {
        ++AReads;
        if (!AColumn.Find(r, c)) continue;
        switch (ACells.CellType(c)) {
        case xctFloat:
        case xctFloatFormula:
            ASum += ACells.GetFloat(c);
            break;
        case xctError:
            AError = ACells.GetError(c);
            return false;
        case xctErrorFormula:
            AError = ACells.GetFormulaValError(c);
            return false;
        default:
            break;
        }
    }
    return true;
}

// SUM of one column area through the pass's running sums: only the rows below those already
// summed from the same top row are read, added in the same order as a plain sum. False (nothing
// pushed) for another argument, a short area without a sum kept, or an area ending above the
// rows summed.
bool RunningSum(TValueStack& S, TXLSColumnSums& ASums, const TXLSFormulaValue& AArg) {
    if (AArg.RefType != xfrtArea || !AArg.Cells || AArg.Col1 != AArg.Col2) return false;
    // SUBTOTAL and AGGREGATE sum through here skipping hidden rows, errors or nested totals.
    const TValStackIterator& it = S.Iterator();
    if (it.IgnoreHidden || it.IgnoreError || it.IgnoreSubtotals) return false;
    TXLSColumnSums::TEntry* e = ASums.Find(AArg.Cells, AArg.Col1, AArg.Row1, AArg.Row2);
    if (!e || e->Row2 > AArg.Row2) return false;
    if (!e->Failed && e->Row2 < AArg.Row2) {
        double s = e->Sum;
        e->Failed = !SumColumn(*AArg.Cells, S.Columns().Get(AArg.Cells, AArg.Col1), e->Row2 + 1,
                               AArg.Row2, s, e->Error, S.CellReads);
        e->Sum = s;
    }
    e->Row2 = AArg.Row2;
    if (e->Failed)
        S.Push(e->Error);
    else
        S.PushNum(e->Sum);
    return true;
}
} // namespace

void fn::Sum(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    if (AArgCount == 1 && S.ColumnSums && RunningSum(S, *S.ColumnSums, S.Arg(0))) return;
    double s = 0;
    if (ReadArgs(S, AArgCount, TReading::Number, [&](double x) { s += x; })) S.PushNum(s);
}

namespace {
void Average(TValueStack& S, int32_t AArgCount, TReading AReading) {
    double s = 0;
    int64_t n = 0;
    if (!ReadArgs(S, AArgCount, AReading, [&](double x) { s += x, ++n; })) return;
    if (n == 0)
        S.Push(errDiv0);
    else
        S.PushNum(s / static_cast<double>(n));
}

void Extreme(TValueStack& S, int32_t AArgCount, TReading AReading, bool AMax) {
    double r = 0;
    bool any = false;
    auto take = [&](double x) {
        if (!any || (AMax ? x > r : x < r)) r = x;
        any = true;
    };
    if (ReadArgs(S, AArgCount, AReading, take)) S.PushNum(r);
}
} // namespace

void fn::Average(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    Average(E.Stack(), AArgCount, TReading::Number);
}
void fn::Averagea(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    Average(E.Stack(), AArgCount, TReading::A);
}
void fn::Min(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    Extreme(E.Stack(), AArgCount, TReading::Number, false);
}
void fn::Max(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    Extreme(E.Stack(), AArgCount, TReading::Number, true);
}
void fn::Mina(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    Extreme(E.Stack(), AArgCount, TReading::A, false);
}
void fn::Maxa(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    Extreme(E.Stack(), AArgCount, TReading::A, true);
}

void fn::Sumsq(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double s = 0;
    if (ReadArgs(S, AArgCount, TReading::Collected, [&](double x) { s += x * x; })) S.PushNum(s);
}

// ---- Counts ------------------------------------------------------------------------------------

// By origin: a value given directly counts as a number, a boolean or a text that reads as a
// number; a single cell, a cell of an area and an array element count when they hold a number.
// Areas are read inside their sheet's used range (the iterator's clipping), hidden rows left
// out when the iterator is asked to.
int32_t TValueStack::CountNumbers(int32_t AArgCount) {
    int64_t n = 0;
    for (int32_t i = AArgCount - 1; i >= 0; --i) {
        const TXLSFormulaValue& a = Arg(i);
        if (a.RefType == xfrtNone) {
            double d;
            if (a.ValType == xfvtFloat || a.ValType == xfvtBoolean ||
                (a.ValType == xfvtString && TextToFloat(a.vStr, d)))
                ++n;
            continue;
        }
        FIterator.BeginIterate(a, false);
        while (FIterator.Next())
            if (FIterator.Result().ValType == xfvtFloat) ++n;
    }
    return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

void fn::Counta(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int64_t n = 0;
    for (int32_t i = AArgCount - 1; i >= 0; --i) {
        S.Iterator().BeginIterate(S.Arg(i), false);
        while (S.Iterator().Next())
            if (S.Iterator().Result().ValType != xfvtUnknown) ++n;
    }
    S.Push(static_cast<double>(n));
}

// Every blank position of the area counts, also past the sheet's used range: the positions the
// walk does not reach are blank.
void fn::Countblank(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue a = S.PopRes();
    if (a.RefType == xfrtAreaList || a.RefType == xfrtXArea || a.RefType == xfrtArrayArg) {
        S.Push(errValue);
        return;
    }
    int64_t filled = 0;
    S.Iterator().BeginIterate(a, false);
    while (S.Iterator().Next()) {
        const TXLSFormulaValue& v = S.Iterator().Result();
        if (v.ValType != xfvtUnknown && !(v.ValType == xfvtString && v.vStr.empty())) ++filled;
    }
    S.Push(static_cast<double>(S.AreaCellCount(a) - filled));
}

// ---- Product -----------------------------------------------------------------------------------

void fn::Product(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double p = 1;
    bool any = false;
    for (int32_t i = AArgCount - 1; i >= 0; --i) {
        // Texts and Booleans count only when given directly; those of cells and arrays are
        // passed over (a heading above the numbers).
        const bool fromCells = S.Arg(i).RefType != xfrtNone;
        S.Iterator().BeginIterate(S.Arg(i), false);
        while (S.Iterator().Next()) {
            const TXLSFormulaValue& v = S.Iterator().Result();
            double d = 0;
            switch (v.ValType) {
            case xfvtFloat:
                d = v.vFloat;
                break;
            case xfvtError:
                S.Push(v.vErr);
                return;
            case xfvtBoolean:
                if (fromCells) continue;
                d = v.vBool ? 1 : 0;
                break;
            case xfvtString:
                if (fromCells) continue;
                if (!S.TextToFloat(v.vStr, d)) {
                    S.Push(errValue);
                    return;
                }
                break;
            default:
                continue;
            }
            p *= d;
            any = true;
        }
    }
    S.PushNum(any ? p : 0);
}

// ---- Spread ------------------------------------------------------------------------------------

void fn::Stdev(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (Collect(S, AArgCount, TReading::Collected, v)) PushSpread(S, v, true, true);
}

void fn::Stdevp(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (Collect(S, AArgCount, TReading::Collected, v)) PushSpread(S, v, false, true);
}

void fn::Varp(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (Collect(S, AArgCount, TReading::Collected, v)) PushSpread(S, v, false, false);
}

void fn::Stdeva(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (Collect(S, AArgCount, TReading::CollectedA, v)) PushSpread(S, v, true, true);
}

void fn::Stdevpa(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (Collect(S, AArgCount, TReading::CollectedA, v)) PushSpread(S, v, false, true);
}

void fn::Varpa(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (Collect(S, AArgCount, TReading::CollectedA, v)) PushSpread(S, v, false, false);
}

namespace {
// VAR and VARA: errors are passed over while the values are taken; with no value the result is
// #DIV/0!, else the first error met (in visiting order) is.
void SampleVariance(TValueStack& S, int32_t AArgCount, TReading AReading) {
    std::vector<double> v;
    TXc12CellError first = errUnknown;
    TValStackIterator& it = S.Iterator();
    for (int32_t i = AArgCount - 1; i >= 0; --i) {
        it.BeginIterate(S.Arg(i), false);
        while (it.Next()) {
            const TXLSFormulaValue& x = it.Result();
            if (x.ValType == xfvtFloat)
                v.push_back(x.vFloat);
            else if (x.ValType == xfvtError && first == errUnknown)
                first = x.vErr;
            else if (AReading == TReading::A && x.ValType == xfvtBoolean)
                v.push_back(x.vBool ? 1 : 0);
            else if (AReading == TReading::A && x.ValType == xfvtString)
                v.push_back(0);
        }
    }
    if (v.empty())
        S.Push(errDiv0);
    else if (first != errUnknown)
        S.Push(first);
    else
        PushSpread(S, v, true, false);
}
} // namespace

void fn::Var(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    SampleVariance(E.Stack(), AArgCount, TReading::Number);
}
void fn::Vara(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    SampleVariance(E.Stack(), AArgCount, TReading::A);
}

void fn::Avedev(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (!Collect(S, AArgCount, TReading::Collected, v)) return;
    if (v.empty()) {
        S.Push(errValue);
        return;
    }
    const double m = Mean(v);
    double s = 0;
    for (double x : v)
        s += std::fabs(x - m);
    S.PushNum(s / static_cast<double>(v.size()));
}

void fn::Devsq(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (!Collect(S, AArgCount, TReading::Collected, v)) return;
    if (v.empty())
        S.Push(errDiv0);
    else
        S.PushNum(SumSqDev(v));
}

void fn::Geomean(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (!Collect(S, AArgCount, TReading::Collected, v)) return;
    double s = 0;
    for (double x : v) {
        if (x <= 0) {
            S.Push(errNum);
            return;
        }
        s += std::log(x);
    }
    if (v.empty())
        S.Push(errNum);
    else
        S.PushNum(std::exp(s / static_cast<double>(v.size())));
}

void fn::Harmean(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (!Collect(S, AArgCount, TReading::Collected, v)) return;
    double s = 0;
    for (double x : v) {
        if (x <= 0) {
            S.Push(errNum);
            return;
        }
        s += 1 / x;
    }
    if (v.empty())
        S.Push(errNA);
    else
        S.PushNum(static_cast<double>(v.size()) / s);
}

namespace {
// KURT and SKEW: the sums of the standardised powers; false (and #DIV/0!) for fewer than
// AMin values or no spread.
bool StandardPowers(TValueStack& S, const std::vector<double>& V, std::size_t AMin, int APower,
                    double& ASum) {
    const std::size_t n = V.size();
    if (n < AMin) {
        S.Push(errDiv0);
        return false;
    }
    const double m = Mean(V);
    const double sd = std::sqrt(SumSqDev(V) / static_cast<double>(n - 1));
    if (sd == 0) {
        S.Push(errDiv0);
        return false;
    }
    ASum = 0;
    for (double x : V)
        ASum += std::pow((x - m) / sd, APower);
    return true;
}
} // namespace

void fn::Kurt(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    double s4;
    if (!Collect(S, AArgCount, TReading::Collected, v) || !StandardPowers(S, v, 4, 4, s4)) return;
    const double n = static_cast<double>(v.size());
    S.PushNum(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * s4 -
              3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

void fn::Skew(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    double s3;
    if (!Collect(S, AArgCount, TReading::Collected, v) || !StandardPowers(S, v, 3, 3, s3)) return;
    const double n = static_cast<double>(v.size());
    S.PushNum(s3 * n / (n - 1) / (n - 2));
}

// ---- SUMPRODUCT and the paired sums ------------------------------------------------------------

namespace {
// One argument of SUMPRODUCT as an array read in place: its held values and kinds, and its
// tail for the rows past them.
struct TGrid {
    const TXLSArrayItem* A = nullptr;
    const double* Nums = nullptr;
    const std::uint8_t* Kinds = nullptr; // nullptr: every held element of kind Uniform
    TXLSFormulaValueType Uniform = xfvtUnknown;
    int32_t Rows = 0;
    explicit TGrid(const TXLSArrayItem* AArray)
        : A(AArray), Nums(AArray->Nums()),
          Kinds(AArray->Uniform() ? nullptr : AArray->Kinds().data()),
          Uniform(AArray->UniformKind()), Rows(AArray->StoredRows()) {}
    // The number at a held position (0 for any other kind), the error in AError.
    double At(int32_t ACol, int32_t ARow, TXc12CellError& AError) const {
        const std::size_t i = std::size_t(ACol) * std::size_t(Rows) + std::size_t(ARow);
        const auto k = Kinds ? static_cast<TXLSFormulaValueType>(Kinds[i]) : Uniform;
        if (k == xfvtFloat) return Nums[i];
        if (k == xfvtError) AError = static_cast<TXc12CellError>(static_cast<int>(Nums[i]));
        return 0;
    }
};
} // namespace

// Arguments of equal shape multiplied position by position and the products added. Areas, single
// cells, arrays and single values are taken; a position without a number counts 0; an error is
// the result (the first in reading order). An area is read down its columns once into a block;
// rows past every argument's held rows (an area's rows past the used range, a whole column's
// empty tail) multiply their tails once and count them.
void fn::Sumproduct(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<TGrid> grids;
    std::vector<std::unique_ptr<TXLSArrayItem>> owned;
    for (int32_t i = 0; i < AArgCount; ++i) {
        const TXLSFormulaValue& a = S.Arg(i);
        const TXLSArrayItem* arr = nullptr;
        switch (a.RefType) {
        case xfrtNone:
            if (a.ValType == xfvtError) {
                S.Push(a.vErr);
                return;
            }
            break;
        case xfrtRef:
        case xfrtArea:
            if (!a.Cells) {
                S.Push(a.ValType == xfvtError ? a.vErr : errRef);
                return;
            }
            break;
        case xfrtArray:
            arr = a.Array();
            break;
        default:
            S.Push(errValue);
            return;
        }
        if (!arr) {
            owned.push_back(S.MakeArray(a, false));
            arr = owned.back().get();
        }
        if (!grids.empty() &&
            (arr->Width() != grids[0].A->Width() || arr->Height() != grids[0].A->Height())) {
            S.Push(errValue);
            return;
        }
        grids.emplace_back(arr);
    }
    if (grids.empty()) {
        S.Push(errValue);
        return;
    }
    const int32_t w = grids[0].A->Width(), h = grids[0].A->Height();
    int32_t rows = 0;
    for (const TGrid& g : grids)
        rows = std::max(rows, g.Rows);
    double sum = 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < w; ++c) {
            double p = 1;
            for (const TGrid& g : grids) {
                TXc12CellError err = errUnknown;
                double d = 0;
                if (r < g.Rows) {
                    d = g.At(c, r, err);
                } else {
                    const TXLSVarValue& t = g.A->Tail();
                    if (t.ValType == xfvtError) err = t.vErr;
                    d = t.ValType == xfvtFloat ? t.vFloat : 0;
                }
                if (err != errUnknown) {
                    S.Push(err);
                    return;
                }
                p *= d;
            }
            sum += p;
        }
    if (rows < h && w > 0) { // every argument's tail
        double p = 1;
        for (const TGrid& g : grids) {
            const TXLSVarValue& t = g.A->Tail();
            if (t.ValType == xfvtError) {
                S.Push(t.vErr);
                return;
            }
            p *= t.ValType == xfvtFloat ? t.vFloat : 0;
        }
        if (p != 0) sum += p * (double(h - rows) * double(w));
    }
    S.PushNum(sum);
}

static void DoSumXY(TValueStack& S, int AKind) {
    const TXLSFormulaValue y = S.PopRes();
    const TXLSFormulaValue x = S.PopRes();
    auto shaped = [](const TXLSFormulaValue& v) {
        return v.RefType == xfrtRef || v.RefType == xfrtArea || v.RefType == xfrtArray;
    };
    if (!shaped(x) || !shaped(y) || S.AreaCellCount(x) != S.AreaCellCount(y)) {
        S.Push(errNA);
        return;
    }
    if (S.AreaCellCount(x) < 2) {
        S.Push(errDiv0);
        return;
    }
    double s = 0;
    S.Iterator().BeginIterate(x, y, false);
    while (S.Iterator().Next()) {
        const TXLSFormulaValue &a = S.Iterator().Result(), &b = S.Iterator().Linked()->Result();
        if (a.ValType == xfvtError || b.ValType == xfvtError) { // an error in either list
            const TXc12CellError e = a.ValType == xfvtError ? a.vErr : b.vErr;
            S.Iterator().ClearLinked();
            S.Push(e);
            return;
        }
        if (a.ValType != xfvtFloat || b.ValType != xfvtFloat) continue;
        const double u = a.vFloat, w = b.vFloat;
        s += AKind == 0 ? (u - w) * (u - w) : AKind == 1 ? u * u - w * w : u * u + w * w;
    }
    S.Iterator().ClearLinked();
    S.PushNum(s);
}

// ---- Functions that share a routine -------------------------------------------------------------

void fn::Sumxmy2(TXLSFormulaEvaluator& E, int32_t) {
    DoSumXY(E.Stack(), 0);
}
void fn::Sumx2my2(TXLSFormulaEvaluator& E, int32_t) {
    DoSumXY(E.Stack(), 1);
}
void fn::Sumx2py2(TXLSFormulaEvaluator& E, int32_t) {
    DoSumXY(E.Stack(), 2);
}

void fn::Count(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    S.Push(static_cast<double>(S.CountNumbers(AArgCount)));
}

} // namespace xls
