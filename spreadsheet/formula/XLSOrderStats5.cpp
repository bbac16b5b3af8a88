// The order statistics (MEDIAN, MODE and its forms, LARGE, SMALL, the PERCENTILE, QUARTILE and
// PERCENTRANK families, TRIMMEAN, RANK), FREQUENCY, PROB, and SUBTOTAL and AGGREGATE, which
// apply another aggregate with the argument walk told to skip hidden rows, errors and nested
// totals.
#include "spreadsheet/formula/XLSFuncDispatch5.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

// Gathers the numbers of one popped argument, sorted; false after pushing the error, or with
// #NUM! when ANoneIsError and there is none.
bool SortedArg(TValueStack& S, std::vector<double>& V, bool ANoneIsError) {
    if (!S.DoCollectValues(V)) return false;
    if (V.empty() && ANoneIsError) {
        S.Push(errNum);
        return false;
    }
    std::sort(V.begin(), V.end());
    return true;
}

// The exclusive percentile of sorted V: rank k(n + 1), interpolated; false outside 1..n.
bool PercentileExc(const std::vector<double>& V, double AK, double& AResult) {
    const double n = static_cast<double>(V.size());
    const double rank = AK * (n + 1);
    if (!(AK > 0 && AK < 1) || rank < 1 || rank > n) return false;
    const std::size_t i = static_cast<std::size_t>(std::floor(rank)) - 1;
    const double f = rank - std::floor(rank);
    AResult = f == 0 || i + 1 >= V.size() ? V[i] : V[i] + (V[i + 1] - V[i]) * f;
    return true;
}

double PercentileInc(const std::vector<double>& V, double AK) {
    const double p = AK * static_cast<double>(V.size() - 1);
    const std::size_t i = static_cast<std::size_t>(std::floor(p));
    const double f = p - std::floor(p);
    return f == 0 || i + 1 >= V.size() ? V[i] : V[i] + (V[i + 1] - V[i]) * f;
}

} // namespace

bool TValueStack::Percentile(double AK, double& AResult) {
    std::vector<double> v;
    if (!DoCollectValues(v) || v.empty()) return false;
    std::sort(v.begin(), v.end());
    AResult = PercentileInc(v, AK);
    return true;
}

void TValueStack::DoMedian(int32_t AArgCount) {
    std::vector<double> v;
    if (!DoCollectAllValues(v, AArgCount)) return;
    if (v.empty()) {
        Push(errNum);
        return;
    }
    const std::size_t h = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h), v.end());
    if (v.size() % 2 == 1) {
        PushNum(v[h]);
        return;
    }
    const double upper = v[h];
    const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h));
    PushNum((lower + upper) / 2);
}

namespace {
// The runs of equal values of sorted V: the longest length and, in ascending order, the values
// that reach it.
std::size_t Modes(const std::vector<double>& V, std::vector<double>& AModes) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < V.size();) {
        std::size_t j = i;
        while (j < V.size() && V[j] == V[i])
            ++j;
        const std::size_t len = j - i;
        if (len > best) {
            best = len;
            AModes.clear();
        }
        if (len == best) AModes.push_back(V[i]);
        i = j;
    }
    return best;
}
} // namespace

// The most frequent value; among equally frequent ones the smallest.
void TValueStack::DoMode(int32_t AArgCount) {
    std::vector<double> v, modes;
    if (!DoCollectAllValues(v, AArgCount)) return;
    if (v.empty()) {
        Push(errNum);
        return;
    }
    std::sort(v.begin(), v.end());
    if (Modes(v, modes) < 2)
        Push(errNA);
    else
        PushNum(modes.front());
}

// The most frequent value; among equally frequent ones the one met first, the arguments taken
// in order and each area in its visiting order, as stored workbooks expect.
void TValueStack::DoMode_Sngl(int32_t AArgCount) {
    if (AArgCount <= 0) return;
    // The arguments come last first: each is gathered apart, then joined in order.
    std::vector<std::vector<double>> args(static_cast<std::size_t>(AArgCount));
    for (int32_t i = AArgCount - 1; i >= 0; --i)
        if (!DoCollectValues(args[static_cast<std::size_t>(i)])) return;
    std::vector<double> v;
    for (const std::vector<double>& a : args)
        v.insert(v.end(), a.begin(), a.end());
    if (v.empty()) {
        Push(errNum);
        return;
    }
    // Positions ordered by value, the first met first within a run of equal values.
    std::vector<std::size_t> order(v.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
    std::size_t best = 0, first = 0;
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j < order.size() && v[order[j]] == v[order[i]])
            ++j;
        if (j - i > best || (j - i == best && order[i] < first)) {
            best = j - i;
            first = order[i];
        }
        i = j;
    }
    if (best < 2)
        Push(errNA);
    else
        PushNum(v[first]);
}

// A column of the most frequent values, ascending.
void TValueStack::DoMode_Mult(int32_t AArgCount) {
    std::vector<double> v, modes;
    if (!DoCollectAllValues(v, AArgCount)) return;
    std::sort(v.begin(), v.end());
    if (Modes(v, modes) < 2) {
        Push(errNA);
        return;
    }
    auto arr = std::make_unique<TXLSArrayItem>(1, static_cast<int32_t>(modes.size()));
    for (std::size_t i = 0; i < modes.size(); ++i)
        arr->Add(0, static_cast<int32_t>(i), modes[i]);
    Push(std::move(arr));
}

void TValueStack::DoLarge(bool ALarge) {
    int32_t k;
    if (!PopResPosInt(k, 1)) return;
    std::vector<double> v;
    if (!SortedArg(*this, v, false)) return;
    if (v.size() < static_cast<std::size_t>(k))
        Push(errNum);
    else
        PushNum(ALarge ? v[v.size() - static_cast<std::size_t>(k)]
                       : v[static_cast<std::size_t>(k) - 1]);
}

void TValueStack::DoPercentile(bool AExclusive) {
    double k;
    if (!PopResFloat(k)) return;
    std::vector<double> v;
    if (!AExclusive && (k < 0 || k > 1)) {
        PopRes();
        Push(errNum);
        return;
    }
    if (!SortedArg(*this, v, true)) return;
    double r;
    if (!AExclusive)
        PushNum(PercentileInc(v, k));
    else if (PercentileExc(v, k, r))
        PushNum(r);
    else
        Push(errNum);
}

void TValueStack::DoQuartile(bool AExclusive) {
    int32_t q;
    if (!PopResInt(q)) return;
    std::vector<double> v;
    if (!SortedArg(*this, v, true)) return;
    double r;
    if (!AExclusive && q >= 0 && q <= 4)
        PushNum(PercentileInc(v, q / 4.0));
    else if (AExclusive && q >= 1 && q <= 3 && PercentileExc(v, q / 4.0, r))
        PushNum(r);
    else
        Push(errNum);
}

void TValueStack::DoTrimMean() {
    double pct;
    if (!PopResFloat(pct)) return;
    if (pct < 0 || pct >= 1) {
        PopRes();
        Push(errNum);
        return;
    }
    std::vector<double> v;
    if (!SortedArg(*this, v, true)) return;
    std::size_t c = static_cast<std::size_t>(std::floor(pct * static_cast<double>(v.size())));
    if (c % 2 == 1) --c;
    double s = 0;
    for (std::size_t i = c / 2; i < v.size() - c / 2; ++i)
        s += v[i];
    PushNum(s / static_cast<double>(v.size() - c));
}

// The rank of x among the values, interpolated between neighbours and truncated to the
// significance's digits (3 unless given): inclusive (i / (n − 1)) or exclusive ((i + 1) / (n + 1)).
void TValueStack::DoPercentRank(int32_t AArgCount, bool AExclusive) {
    int32_t digits = 3;
    if (AArgCount >= 3 && !PopResInt(digits)) return;
    double x;
    if (!PopResFloat(x)) return;
    std::vector<double> v;
    if (!SortedArg(*this, v, true)) return;
    if (digits < 1) {
        Push(errNum);
        return;
    }
    const std::size_t n = v.size();
    if (x < v.front() || x > v.back()) {
        Push(errNA);
        return;
    }
    // Position of x: the number of values below it plus the fraction to the next value.
    const std::size_t below =
        static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), x) - v.begin());
    double pos = static_cast<double>(below);
    if (below < n && v[below] != x) // between v[below − 1] and v[below]
        pos = static_cast<double>(below - 1) + (x - v[below - 1]) / (v[below] - v[below - 1]);
    double r;
    if (AExclusive)
        r = (pos + 1) / static_cast<double>(n + 1);
    else
        r = n == 1 ? 1 : pos / static_cast<double>(n - 1);
    const double scale = std::pow(10.0, std::min(digits, 15));
    PushNum(std::floor(r * scale + 1e-9) / scale);
}

// Tied values share the best rank: 1 + the number of values above (below, ascending). Texts,
// booleans and empty cells in the reference are skipped; an error there is the result.
void TValueStack::DoRank(int32_t AArgCount) {
    int32_t order = 0;
    if (AArgCount >= 3 && !PopResInt(order)) return;
    const TXLSFormulaValue ref = PopRes();
    double x;
    if (!PopResFloat(x)) return;
    int64_t before = 0;
    bool found = false;
    FIterator.BeginIterate(ref, false);
    while (FIterator.Next()) {
        const TXLSFormulaValue& v = FIterator.Result();
        if (v.ValType == xfvtError) {
            Push(v.vErr);
            return;
        }
        if (v.ValType != xfvtFloat) continue;
        if (v.vFloat == x) found = true;
        if (order == 0 ? v.vFloat > x : v.vFloat < x) ++before;
    }
    if (!found)
        Push(errNA);
    else
        Push(static_cast<double>(before + 1));
}

void TValueStack::DoFrequency() {
    TXLSCellsSource *bins, *data;
    if (!PopResCellsSource(bins) || !PopResCellsSource(data)) return;
    const int64_t nb = int64_t(bins->Width()) * bins->Height();
    if (nb + 1 > 4 * 1024 * 1024) {
        Push(errNum);
        return;
    }
    std::vector<double> counts(static_cast<std::size_t>(nb + 1), 0.0);
    data->BeginIterate();
    while (data->IterateNext()) {
        const double d = data->IterAsFloat();
        if (data->LastError() != errUnknown) {
            Push(data->LastError());
            return;
        }
        if (data->LastWasEmpty()) continue;
        std::size_t row = static_cast<std::size_t>(nb), i = 0;
        bins->BeginIterate();
        while (bins->IterateNext()) {
            const double b = bins->IterAsFloat();
            if (bins->LastError() != errUnknown) {
                Push(errNA);
                return;
            }
            if (!bins->LastWasEmpty() && b >= d) {
                row = i;
                break;
            }
            ++i;
        }
        counts[row] += 1;
    }
    auto arr = std::make_unique<TXLSArrayItem>(1, static_cast<int32_t>(nb + 1));
    for (std::size_t i = 0; i < counts.size(); ++i)
        arr->Add(0, static_cast<int32_t>(i), counts[i]);
    Push(std::move(arr));
}

// The values compared with the limits come from the first range, their probabilities from the
// second.
void TValueStack::DoProb(int32_t AArgCount) {
    double lower, upper;
    if (!PopResFloat(upper)) return;
    if (AArgCount >= 4) {
        if (!PopResFloat(lower)) return;
    } else {
        lower = upper;
    }
    const TXLSFormulaValue probs = PopRes();
    const TXLSFormulaValue values = PopRes();
    double s = 0;
    FIterator.BeginIterate(probs, values, false);
    while (FIterator.Next()) {
        const TXLSFormulaValue &p = FIterator.Result(), &x = FIterator.Linked()->Result();
        if (p.ValType != xfvtFloat || x.ValType != xfvtFloat) continue;
        if (p.vFloat < 0 || p.vFloat > 1) {
            FIterator.ClearLinked();
            Push(errNum);
            return;
        }
        if (x.vFloat >= lower && x.vFloat <= upper) s += p.vFloat;
    }
    FIterator.ClearLinked();
    PushNum(s);
}

// ---- SUBTOTAL and AGGREGATE --------------------------------------------------------------------

namespace {

// The function number or option of SUBTOTAL and AGGREGATE, truncated; false with the error. An
// empty cell or omitted argument reads as 0, as every number argument does.
bool ReadCode(const TValueStack& S, const TXLSFormulaValue& A, int32_t& ACode,
              TXc12CellError& AError) {
    double d = 0;
    AError = errUnknown;
    if (!S.GetAsFloat(A, d, AError)) d = 0;
    if (AError != errUnknown) return false;
    if (!(d > -1e9 && d < 1e9)) {
        AError = errValue;
        return false;
    }
    ACode = static_cast<int32_t>(std::trunc(d));
    return true;
}

// Restores the iterator's options when the inner function is done.
struct TIterOptions {
    TValStackIterator& It;
    TIterOptions(TValStackIterator& AIt, bool AHidden, bool AErrors, bool ASubtotals) : It(AIt) {
        It.IgnoreHidden = AHidden;
        It.IgnoreError = AErrors;
        It.IgnoreSubtotals = ASubtotals;
    }
    ~TIterOptions() {
        It.IgnoreHidden = false;
        It.IgnoreError = false;
        It.IgnoreSubtotals = false;
    }
    TIterOptions(const TIterOptions&) = delete;
    TIterOptions& operator=(const TIterOptions&) = delete;
};

// The aggregates SUBTOTAL and AGGREGATE share, by their function numbers 1 to 11.
void CommonAggregate(TValueStack& S, int32_t AFunc, int32_t ACount) {
    switch (AFunc) {
    case 1:
        S.DoAverage(ACount);
        break;
    case 2:
        S.Push(static_cast<double>(S.DoCount(ACount)));
        break;
    case 3:
        S.DoCounta(ACount);
        break;
    case 4:
        S.DoMax(ACount);
        break;
    case 5:
        S.DoMin(ACount);
        break;
    case 6:
        S.DoProduct(ACount);
        break;
    case 7:
        S.DoStDev(ACount);
        break;
    case 8:
        S.DoStdevp(ACount);
        break;
    case 9:
        S.DoSum(ACount);
        break;
    case 10:
        S.DoVar(ACount);
        break;
    default:
        S.DoVarp(ACount);
        break;
    }
}

} // namespace

// Function numbers 1 to 11 (101 to 111 leave out hidden rows) over the references after the
// first argument; nested totals are left out.
void TValueStack::DoSubtotal(int32_t AArgCount) {
    int32_t fn;
    TXc12CellError err;
    if (!ReadCode(*this, Arg(0), fn, err)) {
        Push(err);
        return;
    }
    const bool hidden = fn > 100;
    if (hidden) fn -= 100;
    if (fn < 1 || fn > 11) {
        Push(errValue);
        return;
    }
    // The function number leaves the frame: the inner aggregate sees only the references.
    ++FFrameBase;
    const int32_t n = AArgCount - 1;
    TIterOptions opts(FIterator, hidden, false, true);
    CommonAggregate(*this, fn, n);
}

// Options: 0-3 leave out nested totals, 1, 3, 5 and 7 hidden rows, 2, 3, 6 and 7 error
// values. Functions 14-19 take their k as the last argument and the one before it
// as the data.
void TValueStack::DoAggregate(int32_t AArgCount) {
    int32_t fn, opt;
    TXc12CellError err;
    if (!ReadCode(*this, Arg(1), opt, err) || !ReadCode(*this, Arg(0), fn, err)) {
        Push(err);
        return;
    }
    if (opt < 0 || opt > 7 || fn < 1 || fn > 19 || (fn >= 14 && AArgCount < 4)) {
        Push(errValue);
        return;
    }
    FFrameBase += 2;
    const int32_t n = AArgCount - 2;
    TIterOptions opts(FIterator, opt % 2 == 1, opt == 2 || opt == 3 || opt >= 6, opt <= 3);
    if (fn <= 11) {
        CommonAggregate(*this, fn, n);
        return;
    }
    switch (fn) {
    case 12:
        DoMedian(n);
        break;
    case 13:
        DoMode_Sngl(n);
        break;
    case 14:
        DoLarge(true);
        break;
    case 15:
        DoLarge(false);
        break;
    case 16:
        DoPercentile(false);
        break;
    case 17:
        DoQuartile(false);
        break;
    case 18:
        DoPercentile(true);
        break;
    default:
        DoQuartile(true);
        break;
    }
}

// ---- Dispatch ----------------------------------------------------------------------------------

XLS5_STACK_FN(MEDIAN, DoMedian(AArgCount))
XLS5_STACK_FN(MODE, DoMode(AArgCount))
XLS5_STACK_FN(MODE_SNGL, DoMode_Sngl(AArgCount))
XLS5_STACK_FN(MODE_MULT, DoMode_Mult(AArgCount))
XLS5_STACK_FN(LARGE, DoLarge(true))
XLS5_STACK_FN(SMALL, DoLarge(false))
XLS5_STACK_FN(PERCENTILE, DoPercentile(false))
XLS5_STACK_FN(PERCENTILE_INC, DoPercentile(false))
XLS5_STACK_FN(PERCENTILE_EXC, DoPercentile(true))
XLS5_STACK_FN(QUARTILE, DoQuartile(false))
XLS5_STACK_FN(QUARTILE_INC, DoQuartile(false))
XLS5_STACK_FN(QUARTILE_EXC, DoQuartile(true))
XLS5_STACK_FN(TRIMMEAN, DoTrimMean())
XLS5_STACK_FN(PERCENTRANK, DoPercentRank(AArgCount, false))
XLS5_STACK_FN(PERCENTRANK_INC, DoPercentRank(AArgCount, false))
XLS5_STACK_FN(PERCENTRANK_EXC, DoPercentRank(AArgCount, true))
XLS5_STACK_FN(RANK, DoRank(AArgCount))
XLS5_STACK_FN(RANK_EQ, DoRank(AArgCount))
XLS5_STACK_FN(FREQUENCY, DoFrequency())
XLS5_STACK_FN(PROB, DoProb(AArgCount))
XLS5_STACK_FN(SUBTOTAL, DoSubtotal(AArgCount))
XLS5_STACK_FN(AGGREGATE, DoAggregate(AArgCount))

} // namespace xls
