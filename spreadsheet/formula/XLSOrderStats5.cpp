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
    if (!S.CollectValues(V)) return false;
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
    if (!CollectValues(v) || v.empty()) return false;
    std::sort(v.begin(), v.end());
    AResult = PercentileInc(v, AK);
    return true;
}

void fn::Median(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v;
    if (!S.CollectAllValues(v, AArgCount)) return;
    if (v.empty()) {
        S.Push(errNum);
        return;
    }
    const std::size_t h = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h), v.end());
    if (v.size() % 2 == 1) {
        S.PushNum(v[h]);
        return;
    }
    const double upper = v[h];
    const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h));
    S.PushNum((lower + upper) / 2);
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
void fn::Mode(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v, modes;
    if (!S.CollectAllValues(v, AArgCount)) return;
    if (v.empty()) {
        S.Push(errNum);
        return;
    }
    std::sort(v.begin(), v.end());
    if (Modes(v, modes) < 2)
        S.Push(errNA);
    else
        S.PushNum(modes.front());
}

// The most frequent value; among equally frequent ones the one met first, the arguments taken
// in order and each area in its visiting order, as stored workbooks expect.
void fn::ModeSngl(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    if (AArgCount <= 0) return;
    // The arguments come last first: each is gathered apart, then joined in order.
    std::vector<std::vector<double>> args(static_cast<std::size_t>(AArgCount));
    for (int32_t i = AArgCount - 1; i >= 0; --i)
        if (!S.CollectValues(args[static_cast<std::size_t>(i)])) return;
    std::vector<double> v;
    for (const std::vector<double>& a : args)
        v.insert(v.end(), a.begin(), a.end());
    if (v.empty()) {
        S.Push(errNum);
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
        S.Push(errNA);
    else
        S.PushNum(v[first]);
}

// A column of the most frequent values, ascending.
void fn::ModeMult(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::vector<double> v, modes;
    if (!S.CollectAllValues(v, AArgCount)) return;
    std::sort(v.begin(), v.end());
    if (Modes(v, modes) < 2) {
        S.Push(errNA);
        return;
    }
    auto arr = std::make_unique<TXLSArrayItem>(1, static_cast<int32_t>(modes.size()));
    for (std::size_t i = 0; i < modes.size(); ++i)
        arr->Add(0, static_cast<int32_t>(i), modes[i]);
    S.Push(std::move(arr));
}

static void DoLarge(TValueStack& S, bool ALarge) {
    int32_t k;
    if (!S.PopResPosInt(k, 1)) return;
    std::vector<double> v;
    if (!SortedArg(S, v, false)) return;
    if (v.size() < static_cast<std::size_t>(k))
        S.Push(errNum);
    else
        S.PushNum(ALarge ? v[v.size() - static_cast<std::size_t>(k)]
                         : v[static_cast<std::size_t>(k) - 1]);
}

static void DoPercentile(TValueStack& S, bool AExclusive) {
    double k;
    if (!S.PopResFloat(k)) return;
    std::vector<double> v;
    if (!AExclusive && (k < 0 || k > 1)) {
        S.PopRes();
        S.Push(errNum);
        return;
    }
    if (!SortedArg(S, v, true)) return;
    double r;
    if (!AExclusive)
        S.PushNum(PercentileInc(v, k));
    else if (PercentileExc(v, k, r))
        S.PushNum(r);
    else
        S.Push(errNum);
}

static void DoQuartile(TValueStack& S, bool AExclusive) {
    int32_t q;
    if (!S.PopResInt(q)) return;
    std::vector<double> v;
    if (!SortedArg(S, v, true)) return;
    double r;
    if (!AExclusive && q >= 0 && q <= 4)
        S.PushNum(PercentileInc(v, q / 4.0));
    else if (AExclusive && q >= 1 && q <= 3 && PercentileExc(v, q / 4.0, r))
        S.PushNum(r);
    else
        S.Push(errNum);
}

void fn::Trimmean(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double pct;
    if (!S.PopResFloat(pct)) return;
    if (pct < 0 || pct >= 1) {
        S.PopRes();
        S.Push(errNum);
        return;
    }
    std::vector<double> v;
    if (!SortedArg(S, v, true)) return;
    std::size_t c = static_cast<std::size_t>(std::floor(pct * static_cast<double>(v.size())));
    if (c % 2 == 1) --c;
    double s = 0;
    for (std::size_t i = c / 2; i < v.size() - c / 2; ++i)
        s += v[i];
    S.PushNum(s / static_cast<double>(v.size() - c));
}

// The rank of x among the values, interpolated between neighbours and truncated to the
// significance's digits (3 unless given): inclusive (i / (n − 1)) or exclusive ((i + 1) / (n + 1)).
static void DoPercentRank(TValueStack& S, int32_t AArgCount, bool AExclusive) {
    int32_t digits = 3;
    if (AArgCount >= 3 && !S.PopResInt(digits)) return;
    double x;
    if (!S.PopResFloat(x)) return;
    std::vector<double> v;
    if (!SortedArg(S, v, true)) return;
    if (digits < 1) {
        S.Push(errNum);
        return;
    }
    const std::size_t n = v.size();
    if (x < v.front() || x > v.back()) {
        S.Push(errNA);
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
    S.PushNum(std::floor(r * scale + 1e-9) / scale);
}

// Tied values share the best rank: 1 + the number of values above (below, ascending). A text
// that reads as a number counts as that number; other texts, booleans and empty cells in the
// reference are skipped; an error there is the result.
void fn::Rank(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t order = 0;
    if (AArgCount >= 3 && !S.PopResInt(order)) return;
    const TXLSFormulaValue ref = S.PopRes();
    double x;
    if (!S.PopResFloat(x)) return;
    int64_t before = 0;
    bool found = false;
    S.Iterator().BeginIterate(ref, false);
    while (S.Iterator().Next()) {
        const TXLSFormulaValue& v = S.Iterator().Result();
        if (v.ValType == xfvtError) {
            S.Push(v.vErr);
            return;
        }
        double d = v.vFloat;
        if (v.ValType == xfvtString) {
            TXc12CellError err;
            if (!S.GetAsFloat(v, d, err) || err != errUnknown) continue;
        } else if (v.ValType != xfvtFloat) {
            continue;
        }
        if (d == x) found = true;
        if (order == 0 ? d > x : d < x) ++before;
    }
    if (!found)
        S.Push(errNA);
    else
        S.Push(static_cast<double>(before + 1));
}

void fn::Frequency(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    TXLSCellsSource *bins, *data;
    if (!S.PopResCellsSource(bins) || !S.PopResCellsSource(data)) return;
    const int64_t nb = int64_t(bins->Width()) * bins->Height();
    if (nb + 1 > 4 * 1024 * 1024) {
        S.Push(errNum);
        return;
    }
    std::vector<double> counts(static_cast<std::size_t>(nb + 1), 0.0);
    data->BeginIterate();
    while (data->IterateNext()) {
        const double d = data->IterAsFloat();
        if (data->LastError() != errUnknown) {
            S.Push(data->LastError());
            return;
        }
        if (data->LastWasEmpty()) continue;
        std::size_t row = static_cast<std::size_t>(nb), i = 0;
        bins->BeginIterate();
        while (bins->IterateNext()) {
            const double b = bins->IterAsFloat();
            if (bins->LastError() != errUnknown) {
                S.Push(errNA);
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
    S.Push(std::move(arr));
}

// The values compared with the limits come from the first range, their probabilities from the
// second.
void fn::Prob(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double lower, upper;
    if (!S.PopResFloat(upper)) return;
    if (AArgCount >= 4) {
        if (!S.PopResFloat(lower)) return;
    } else {
        lower = upper;
    }
    const TXLSFormulaValue probs = S.PopRes();
    const TXLSFormulaValue values = S.PopRes();
    double s = 0;
    S.Iterator().BeginIterate(probs, values, false);
    while (S.Iterator().Next()) {
        const TXLSFormulaValue &p = S.Iterator().Result(), &x = S.Iterator().Linked()->Result();
        if (p.ValType != xfvtFloat || x.ValType != xfvtFloat) continue;
        if (p.vFloat < 0 || p.vFloat > 1) {
            S.Iterator().ClearLinked();
            S.Push(errNum);
            return;
        }
        if (x.vFloat >= lower && x.vFloat <= upper) s += p.vFloat;
    }
    S.Iterator().ClearLinked();
    S.PushNum(s);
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
void CommonAggregate(TXLSFormulaEvaluator& E, int32_t AFunc, int32_t ACount) {
    TValueStack& S = E.Stack();
    switch (AFunc) {
    case 1:
        fn::Average(E, ACount);
        break;
    case 2:
        S.Push(static_cast<double>(S.CountNumbers(ACount)));
        break;
    case 3:
        fn::Counta(E, ACount);
        break;
    case 4:
        fn::Max(E, ACount);
        break;
    case 5:
        fn::Min(E, ACount);
        break;
    case 6:
        fn::Product(E, ACount);
        break;
    case 7:
        fn::Stdev(E, ACount);
        break;
    case 8:
        fn::Stdevp(E, ACount);
        break;
    case 9:
        fn::Sum(E, ACount);
        break;
    case 10:
        fn::Var(E, ACount);
        break;
    default:
        fn::Varp(E, ACount);
        break;
    }
}

} // namespace

// Function numbers 1 to 11 (101 to 111 leave out hidden rows) over the references after the
// first argument; nested totals are left out.
void fn::Subtotal(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t func;
    TXc12CellError err;
    if (!ReadCode(S, S.Arg(0), func, err)) {
        S.Push(err);
        return;
    }
    const bool hidden = func > 100;
    if (hidden) func -= 100;
    if (func < 1 || func > 11) {
        S.Push(errValue);
        return;
    }
    // The function number leaves the frame: the inner aggregate sees only the references.
    S.SkipArgs(1);
    const int32_t n = AArgCount - 1;
    TIterOptions opts(S.Iterator(), hidden, false, true);
    CommonAggregate(E, func, n);
}

// Options: 0-3 leave out nested totals, 1, 3, 5 and 7 hidden rows, 2, 3, 6 and 7 error
// values. Functions 14-19 take their k as the last argument and the one before it
// as the data.
void fn::Aggregate(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t func, opt;
    TXc12CellError err;
    if (!ReadCode(S, S.Arg(1), opt, err) || !ReadCode(S, S.Arg(0), func, err)) {
        S.Push(err);
        return;
    }
    if (opt < 0 || opt > 7 || func < 1 || func > 19 || (func >= 14 && AArgCount < 4)) {
        S.Push(errValue);
        return;
    }
    S.SkipArgs(2);
    const int32_t n = AArgCount - 2;
    TIterOptions opts(S.Iterator(), opt % 2 == 1, opt == 2 || opt == 3 || opt >= 6, opt <= 3);
    if (func <= 11) {
        CommonAggregate(E, func, n);
        return;
    }
    switch (func) {
    case 12:
        fn::Median(E, n);
        break;
    case 13:
        fn::ModeSngl(E, n);
        break;
    case 14:
        DoLarge(S, true);
        break;
    case 15:
        DoLarge(S, false);
        break;
    case 16:
        DoPercentile(S, false);
        break;
    case 17:
        DoQuartile(S, false);
        break;
    case 18:
        DoPercentile(S, true);
        break;
    default:
        DoQuartile(S, true);
        break;
    }
}

// ---- Functions that share a routine -------------------------------------------------------------

void fn::Large(TXLSFormulaEvaluator& E, int32_t) {
    DoLarge(E.Stack(), true);
}
void fn::Small(TXLSFormulaEvaluator& E, int32_t) {
    DoLarge(E.Stack(), false);
}
void fn::Percentile(TXLSFormulaEvaluator& E, int32_t) {
    DoPercentile(E.Stack(), false);
}
void fn::PercentileExc(TXLSFormulaEvaluator& E, int32_t) {
    DoPercentile(E.Stack(), true);
}
void fn::Quartile(TXLSFormulaEvaluator& E, int32_t) {
    DoQuartile(E.Stack(), false);
}
void fn::QuartileExc(TXLSFormulaEvaluator& E, int32_t) {
    DoQuartile(E.Stack(), true);
}
void fn::Percentrank(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoPercentRank(E.Stack(), AArgCount, false);
}
void fn::PercentrankExc(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoPercentRank(E.Stack(), AArgCount, true);
}

} // namespace xls
