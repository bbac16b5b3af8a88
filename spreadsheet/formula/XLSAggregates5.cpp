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

// Visits the values of argument AArg by AReading, handing each number to AVisit; false after
// pushing the first error met. AHalt: the iterator stops at the error (the order the
// functions with the number and A readings report).
template <class F>
bool ReadArg(TValueStack& S, const TXLSFormulaValue& AArg, TReading AReading, F AVisit) {
    TValStackIterator& it = S.Iterator();
    const bool fromCells = AArg.RefType != xfrtNone; // a cell, an area or an array
    it.BeginIterate(AArg, AReading == TReading::Number || AReading == TReading::A);
    while (it.Next()) {
        const TXLSFormulaValue& v = it.Result();
        switch (v.ValType) {
        case xfvtFloat:
            AVisit(v.vFloat);
            break;
        case xfvtError:
            S.Push(v.vErr);
            return false;
        case xfvtBoolean:
            if (AReading == TReading::A || AReading == TReading::CollectedA ||
                (AReading == TReading::Collected && !fromCells))
                AVisit(v.vBool ? 1.0 : 0.0);
            break;
        case xfvtString: {
            if (AReading == TReading::Number || (AReading == TReading::Collected && fromCells))
                break;
            double d = 0;
            const bool num = AReading != TReading::A && S.TextToFloat(v.vStr, d);
            if (num || AReading != TReading::Collected) AVisit(num ? d : 0.0);
            break;
        }
        default:
            break;
        }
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

bool TValueStack::DoCollectValues(std::vector<double>& AValues) {
    const TXLSFormulaValue arg = PopRes();
    return ReadArg(*this, arg, TReading::Collected, [&](double x) { AValues.push_back(x); });
}

bool TValueStack::DoCollectValuesA(std::vector<double>& AValues) {
    const TXLSFormulaValue arg = PopRes();
    return ReadArg(*this, arg, TReading::CollectedA, [&](double x) { AValues.push_back(x); });
}

bool TValueStack::DoCollectAllValues(std::vector<double>& AValues, int32_t ACount) {
    if (ACount <= 0) return false;
    for (int32_t i = 0; i < ACount; ++i)
        if (!DoCollectValues(AValues)) return false;
    return true;
}

bool TValueStack::DoCollectAllValuesA(std::vector<double>& AValues, int32_t ACount) {
    if (ACount <= 0) return false;
    for (int32_t i = 0; i < ACount; ++i)
        if (!DoCollectValuesA(AValues)) return false;
    return true;
}

// ---- Sums, means, extremes ---------------------------------------------------------------------

namespace {
// SUM of one column area through the pass's running sums: only the rows below those already
// summed from the same top row are read, added in the same order as a plain sum. False (nothing
// pushed) for another argument or an area ending above the rows summed.
bool RunningSum(TValueStack& S, TXLSColumnSums& ASums, TXLSFormulaValue AArg) {
    if (AArg.RefType != xfrtArea || !AArg.Cells || AArg.Col1 != AArg.Col2) return false;
    // SUBTOTAL and AGGREGATE sum through here skipping hidden rows, errors or nested totals.
    const TValStackIterator& it = S.Iterator();
    if (it.IgnoreHidden || it.IgnoreError || it.IgnoreSubtotals) return false;
    TXLSColumnSums::TEntry& e = ASums.Find(AArg.Cells, AArg.Col1, AArg.Row1);
    if (e.Row2 > AArg.Row2) return false;
    if (!e.Failed && e.Row2 < AArg.Row2) {
        TXLSFormulaValue rest = AArg;
        rest.Row1 = e.Row2 + 1;
        double s = e.Sum;
        if (!ReadArg(S, rest, TReading::Number, [&](double x) { s += x; })) {
            e.Failed = true; // ReadArg pushed the first error met
            e.Error = S.Peek(0).vErr;
            e.Row2 = AArg.Row2;
            return true;
        }
        e.Sum = s;
    }
    e.Row2 = AArg.Row2;
    if (e.Failed)
        S.Push(e.Error);
    else
        S.PushNum(e.Sum);
    return true;
}
} // namespace

void TValueStack::DoSum(int32_t AArgCount) {
    if (AArgCount == 1 && ColumnSums && RunningSum(*this, *ColumnSums, Arg(0))) return;
    double s = 0;
    if (ReadArgs(*this, AArgCount, TReading::Number, [&](double x) { s += x; })) PushNum(s);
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

void TValueStack::DoAverage(int32_t AArgCount) {
    Average(*this, AArgCount, TReading::Number);
}
void TValueStack::DoAveragea(int32_t AArgCount) {
    Average(*this, AArgCount, TReading::A);
}
void TValueStack::DoMin(int32_t AArgCount) {
    Extreme(*this, AArgCount, TReading::Number, false);
}
void TValueStack::DoMax(int32_t AArgCount) {
    Extreme(*this, AArgCount, TReading::Number, true);
}
void TValueStack::DoMina(int32_t AArgCount) {
    Extreme(*this, AArgCount, TReading::A, false);
}
void TValueStack::DoMaxa(int32_t AArgCount) {
    Extreme(*this, AArgCount, TReading::A, true);
}

void TValueStack::DoSumsq(int32_t AArgCount) {
    double s = 0;
    if (ReadArgs(*this, AArgCount, TReading::Collected, [&](double x) { s += x * x; })) PushNum(s);
}

// ---- Counts ------------------------------------------------------------------------------------

// By origin: a value given directly counts as a number, a boolean or a text that reads as a
// number; a single cell, a cell of an area and an array element count when they hold a number.
// Areas are read inside their sheet's used range (the iterator's clipping), hidden rows left
// out when the iterator is asked to.
int32_t TValueStack::DoCount(int32_t AArgCount) {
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

void TValueStack::DoCounta(int32_t AArgCount) {
    int64_t n = 0;
    for (int32_t i = AArgCount - 1; i >= 0; --i) {
        FIterator.BeginIterate(Arg(i), false);
        while (FIterator.Next())
            if (FIterator.Result().ValType != xfvtUnknown) ++n;
    }
    Push(static_cast<double>(n));
}

// Every blank position of the area counts, also past the sheet's used range: the positions the
// walk does not reach are blank.
void TValueStack::DoCountblank() {
    const TXLSFormulaValue a = PopRes();
    if (a.RefType == xfrtAreaList || a.RefType == xfrtXArea || a.RefType == xfrtArrayArg) {
        Push(errValue);
        return;
    }
    int64_t filled = 0;
    FIterator.BeginIterate(a, false);
    while (FIterator.Next()) {
        const TXLSFormulaValue& v = FIterator.Result();
        if (v.ValType != xfvtUnknown && !(v.ValType == xfvtString && v.vStr.empty())) ++filled;
    }
    Push(static_cast<double>(AreaCellCount(a) - filled));
}

// ---- Product -----------------------------------------------------------------------------------

void TValueStack::DoProduct(int32_t AArgCount) {
    double p = 1;
    bool any = false;
    for (int32_t i = AArgCount - 1; i >= 0; --i) {
        // Texts and Booleans count only when given directly; those of cells and arrays are
        // passed over (a heading above the numbers).
        const bool fromCells = Arg(i).RefType != xfrtNone;
        FIterator.BeginIterate(Arg(i), false);
        while (FIterator.Next()) {
            const TXLSFormulaValue& v = FIterator.Result();
            double d = 0;
            switch (v.ValType) {
            case xfvtFloat:
                d = v.vFloat;
                break;
            case xfvtError:
                Push(v.vErr);
                return;
            case xfvtBoolean:
                if (fromCells) continue;
                d = v.vBool ? 1 : 0;
                break;
            case xfvtString:
                if (fromCells) continue;
                if (!TextToFloat(v.vStr, d)) {
                    Push(errValue);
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
    PushNum(any ? p : 0);
}

// ---- Spread ------------------------------------------------------------------------------------

void TValueStack::DoStDev(int32_t AArgCount) {
    std::vector<double> v;
    if (Collect(*this, AArgCount, TReading::Collected, v)) PushSpread(*this, v, true, true);
}

void TValueStack::DoStdevp(int32_t AArgCount) {
    std::vector<double> v;
    if (Collect(*this, AArgCount, TReading::Collected, v)) PushSpread(*this, v, false, true);
}

void TValueStack::DoVarp(int32_t AArgCount) {
    std::vector<double> v;
    if (Collect(*this, AArgCount, TReading::Collected, v)) PushSpread(*this, v, false, false);
}

void TValueStack::DoStdeva(int32_t AArgCount) {
    std::vector<double> v;
    if (Collect(*this, AArgCount, TReading::CollectedA, v)) PushSpread(*this, v, true, true);
}

void TValueStack::DoStdevpa(int32_t AArgCount) {
    std::vector<double> v;
    if (Collect(*this, AArgCount, TReading::CollectedA, v)) PushSpread(*this, v, false, true);
}

void TValueStack::DoVarpa(int32_t AArgCount) {
    std::vector<double> v;
    if (Collect(*this, AArgCount, TReading::CollectedA, v)) PushSpread(*this, v, false, false);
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

void TValueStack::DoVar(int32_t AArgCount) {
    SampleVariance(*this, AArgCount, TReading::Number);
}
void TValueStack::DoVara(int32_t AArgCount) {
    SampleVariance(*this, AArgCount, TReading::A);
}

void TValueStack::DoAveDev(int32_t AArgCount) {
    std::vector<double> v;
    if (!Collect(*this, AArgCount, TReading::Collected, v)) return;
    if (v.empty()) {
        Push(errValue);
        return;
    }
    const double m = Mean(v);
    double s = 0;
    for (double x : v)
        s += std::fabs(x - m);
    PushNum(s / static_cast<double>(v.size()));
}

void TValueStack::DoDevSq(int32_t AArgCount) {
    std::vector<double> v;
    if (!Collect(*this, AArgCount, TReading::Collected, v)) return;
    if (v.empty())
        Push(errDiv0);
    else
        PushNum(SumSqDev(v));
}

void TValueStack::DoGeomean(int32_t AArgCount) {
    std::vector<double> v;
    if (!Collect(*this, AArgCount, TReading::Collected, v)) return;
    double s = 0;
    for (double x : v) {
        if (x <= 0) {
            Push(errNum);
            return;
        }
        s += std::log(x);
    }
    if (v.empty())
        Push(errNum);
    else
        PushNum(std::exp(s / static_cast<double>(v.size())));
}

void TValueStack::DoHarmean(int32_t AArgCount) {
    std::vector<double> v;
    if (!Collect(*this, AArgCount, TReading::Collected, v)) return;
    double s = 0;
    for (double x : v) {
        if (x <= 0) {
            Push(errNum);
            return;
        }
        s += 1 / x;
    }
    if (v.empty())
        Push(errNA);
    else
        PushNum(static_cast<double>(v.size()) / s);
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

void TValueStack::DoKurt(int32_t AArgCount) {
    std::vector<double> v;
    double s4;
    if (!Collect(*this, AArgCount, TReading::Collected, v) || !StandardPowers(*this, v, 4, 4, s4))
        return;
    const double n = static_cast<double>(v.size());
    PushNum(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * s4 -
            3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

void TValueStack::DoSkew(int32_t AArgCount) {
    std::vector<double> v;
    double s3;
    if (!Collect(*this, AArgCount, TReading::Collected, v) || !StandardPowers(*this, v, 3, 3, s3))
        return;
    const double n = static_cast<double>(v.size());
    PushNum(s3 * n / (n - 1) / (n - 2));
}

// ---- SUMPRODUCT and the paired sums ------------------------------------------------------------

namespace {
// One argument of SUMPRODUCT as a grid: an area (or one cell) of a sheet, an array or a single
// value.
struct TGrid {
    const TXLSFormulaValue* V;
    int32_t W = 1, H = 1;
};
} // namespace

// Arguments of equal shape multiplied position by position and the products added. Areas, single
// cells, arrays and single values are taken; a position without a number counts 0; an error is
// the result.
void TValueStack::DoSumProduct(int32_t AArgCount) {
    std::vector<TGrid> grids;
    std::vector<TXLSFormulaValue> args(static_cast<std::size_t>(AArgCount));
    bool hasArray = false;
    for (int32_t i = 0; i < AArgCount; ++i) {
        args[static_cast<std::size_t>(i)] = Arg(i);
        const TXLSFormulaValue& a = args[static_cast<std::size_t>(i)];
        TGrid g{&a};
        switch (a.RefType) {
        case xfrtNone:
            if (a.ValType == xfvtError) {
                Push(a.vErr);
                return;
            }
            break;
        case xfrtRef:
        case xfrtArea:
            if (!a.Cells) {
                Push(a.ValType == xfvtError ? a.vErr : errRef);
                return;
            }
            g.W = a.Col2 - a.Col1 + 1;
            g.H = a.Row2 - a.Row1 + 1;
            break;
        case xfrtArray:
            g.W = a.Array()->Width();
            g.H = a.Array()->Height();
            hasArray = true;
            break;
        default:
            Push(errValue);
            return;
        }
        if (!grids.empty() && (g.W != grids[0].W || g.H != grids[0].H)) {
            Push(errValue);
            return;
        }
        grids.push_back(g);
    }
    if (grids.empty()) {
        Push(errValue);
        return;
    }
    // Rows past every area's used range hold no number: their products are 0.
    int32_t rows = grids[0].H;
    if (!hasArray)
        for (const TGrid& g : grids)
            if (g.V->RefType == xfrtArea || g.V->RefType == xfrtRef)
                rows = std::min(rows, std::max(0, g.V->Cells->GetLastRow() - g.V->Row1 + 1));
    TXLSFormulaValue cell;
    double sum = 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < grids[0].W; ++c) {
            double p = 1;
            for (const TGrid& g : grids) {
                const TXLSFormulaValue* v = g.V;
                TXLSFormulaValue elem;
                if (v->RefType == xfrtArea || v->RefType == xfrtRef) {
                    GetCellValue(v->Cells, v->Col1 + c, v->Row1 + r, cell);
                    v = &cell;
                } else if (v->RefType == xfrtArray) {
                    elem = v->Array()->GetAsFormulaValue(c, r);
                    v = &elem;
                }
                if (v->ValType == xfvtError) {
                    Push(v->vErr);
                    return;
                }
                p *= v->ValType == xfvtFloat ? v->vFloat : 0;
            }
            sum += p;
        }
    PushNum(sum);
}

void TValueStack::DoSumXY(int AKind) {
    const TXLSFormulaValue y = PopRes();
    const TXLSFormulaValue x = PopRes();
    auto shaped = [](const TXLSFormulaValue& v) {
        return v.RefType == xfrtRef || v.RefType == xfrtArea || v.RefType == xfrtArray;
    };
    if (!shaped(x) || !shaped(y) || AreaCellCount(x) != AreaCellCount(y)) {
        Push(errNA);
        return;
    }
    if (AreaCellCount(x) < 2) {
        Push(errDiv0);
        return;
    }
    double s = 0;
    FIterator.BeginIterate(x, y, false);
    while (FIterator.Next()) {
        const TXLSFormulaValue &a = FIterator.Result(), &b = FIterator.Linked()->Result();
        if (a.ValType == xfvtError || b.ValType == xfvtError) { // an error in either list
            const TXc12CellError e = a.ValType == xfvtError ? a.vErr : b.vErr;
            FIterator.ClearLinked();
            Push(e);
            return;
        }
        if (a.ValType != xfvtFloat || b.ValType != xfvtFloat) continue;
        const double u = a.vFloat, w = b.vFloat;
        s += AKind == 0 ? (u - w) * (u - w) : AKind == 1 ? u * u - w * w : u * u + w * w;
    }
    FIterator.ClearLinked();
    PushNum(s);
}

// ---- Dispatch ----------------------------------------------------------------------------------

XLS5_STACK_FN(SUM, DoSum(AArgCount))
XLS5_STACK_FN(AVERAGE, DoAverage(AArgCount))
XLS5_STACK_FN(MIN, DoMin(AArgCount))
XLS5_STACK_FN(MAX, DoMax(AArgCount))
XLS5_STACK_FN(AVERAGEA, DoAveragea(AArgCount))
XLS5_STACK_FN(MINA, DoMina(AArgCount))
XLS5_STACK_FN(MAXA, DoMaxa(AArgCount))
XLS5_STACK_FN(COUNTA, DoCounta(AArgCount))
XLS5_STACK_FN(COUNTBLANK, DoCountblank())
XLS5_STACK_FN(PRODUCT, DoProduct(AArgCount))
XLS5_STACK_FN(STDEV, DoStDev(AArgCount))
XLS5_STACK_FN(STDEV_S, DoStDev(AArgCount))
XLS5_STACK_FN(STDEVP, DoStdevp(AArgCount))
XLS5_STACK_FN(STDEV_P, DoStdevp(AArgCount))
XLS5_STACK_FN(VAR, DoVar(AArgCount))
XLS5_STACK_FN(VAR_S, DoVar(AArgCount))
XLS5_STACK_FN(VARP, DoVarp(AArgCount))
XLS5_STACK_FN(VAR_P, DoVarp(AArgCount))
XLS5_STACK_FN(STDEVA, DoStdeva(AArgCount))
XLS5_STACK_FN(STDEVPA, DoStdevpa(AArgCount))
XLS5_STACK_FN(VARA, DoVara(AArgCount))
XLS5_STACK_FN(VARPA, DoVarpa(AArgCount))
XLS5_STACK_FN(AVEDEV, DoAveDev(AArgCount))
XLS5_STACK_FN(DEVSQ, DoDevSq(AArgCount))
XLS5_STACK_FN(GEOMEAN, DoGeomean(AArgCount))
XLS5_STACK_FN(HARMEAN, DoHarmean(AArgCount))
XLS5_STACK_FN(SUMSQ, DoSumsq(AArgCount))
XLS5_STACK_FN(KURT, DoKurt(AArgCount))
XLS5_STACK_FN(SKEW, DoSkew(AArgCount))
XLS5_STACK_FN(SUMPRODUCT, DoSumProduct(AArgCount))
XLS5_STACK_FN(SUMXMY2, DoSumXY(0))
XLS5_STACK_FN(SUMX2MY2, DoSumXY(1))
XLS5_STACK_FN(SUMX2PY2, DoSumXY(2))

void TXLSFuncImpl<xfn5COUNT>::Fn(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    S.Push(static_cast<double>(S.DoCount(AArgCount)));
}

} // namespace xls
