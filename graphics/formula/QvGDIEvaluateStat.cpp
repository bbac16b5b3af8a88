// Statistical and aggregate functions of the graphic formula evaluator. Every argument is one
// value; arguments are read last first, so of several error arguments the last one wins.
#include "graphics/formula/QvGDIEvaluate.h"

#include "platform/rtl/NumRoutines.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Returns 1 when the value counts (AResult set), 0 when it is skipped and -1 on an error (AError
// set); the output that does not apply is left unassigned, so callers must test the result first.
// The rules differ on truth values and text: crN skips both, while the others count TRUE as 1 and
// FALSE as 0.
int TValueStack::CountValue(const TXLSFormulaValue& AValue, TCountRule ARule, double& AResult,
                            TXc12CellError& AError) const {
    switch (AValue.ValType) {
    case xfvtFloat:
        AResult = AValue.vFloat;
        return 1;
    case xfvtBoolean:
        if (ARule == crN) return 0;
        AResult = AValue.vBool ? 1 : 0;
        return 1;
    case xfvtString: {
        if (ARule == crN) return 0;
        double d;
        bool num = TextToFloat(AValue.vStr, d);
        // Under crA any text counts as 0, even "5"; under crCA "5" counts as 5 and only text that
        // is no number counts as 0.
        if (ARule == crA || (ARule == crCA && !num)) {
            AResult = 0;
            return 1;
        }
        if (num) {
            AResult = d;
            return 1;
        }
        // Text that is no number is an error under crP, while crC reaches the return below and
        // skips it.
        if (ARule == crP) {
            AError = errValue;
            return -1;
        }
        return 0;
    }
    case xfvtError:
        // The flag is set by DoAggregate for the options that leave errors out; the error then
        // counts as no value at all instead of ending the function.
        if (FIgnoreError) return 0;
        AError = AValue.vErr;
        return -1;
    default:
        return 0;
    }
}

// Pops the arguments from the top, so AResult holds them in reverse order. The first error met is
// pushed as the result and ends the walk, with deeper arguments still on the stack; a caller that
// gets false must return without pushing anything more.
bool TValueStack::CollectArgs(int ACount, TCountRule ARule, TDynDoubleArray& AResult) {
    for (int i = 0; i < ACount; ++i) {
        double x;
        TXc12CellError err;
        int r = CountValue(PopRes(), ARule, x, err);
        if (r < 0) {
            Push(err);
            return false;
        }
        if (r > 0) AResult.push_back(x);
    }
    return true;
}

bool TValueStack::DoCollectValues(TDynDoubleArray& AResult) {
    return CollectArgs(1, crC, AResult);
}

bool TValueStack::DoCollectValuesA(TDynDoubleArray& AResult) {
    return CollectArgs(1, crCA, AResult);
}

// False has two meanings here: with no arguments nothing has been pushed, while after a failed
// collection the error is already on the stack.
bool TValueStack::DoCollectAllValues(int AArgCount, TDynDoubleArray& AResult) {
    return AArgCount > 0 && CollectArgs(AArgCount, crC, AResult);
}

bool TValueStack::DoCollectAllValuesA(int AArgCount, TDynDoubleArray& AResult) {
    return AArgCount > 0 && CollectArgs(AArgCount, crCA, AResult);
}

// The ascending order is what the order statistics index into: the smallest value is at 0, the
// largest at the end.
bool TValueStack::CollectAndSort(int ACount, TDynDoubleArray& AValues) {
    if (!CollectArgs(ACount, crC, AValues)) return false;
    std::sort(AValues.begin(), AValues.end());
    return true;
}

using rtl::Mean;
using rtl::SumSqDev;

// ---- Sums, means, extremes -------------------------------------------------------------------

namespace {

// Running sum, count and extremes of the values a rule counts.
struct TAggregate {
    // Summed in long double so that less is lost to rounding before the result is narrowed to
    // double.
    long double Sum = 0;
    int Count = 0;
    // The extremes start at the opposite ends of the range so that added values replace them. With
    // Count 0 they mean nothing, so the callers check Count before using them.
    double Min = DBL_MAX, Max = -DBL_MAX;

    void Add(double x) {
        Sum += x;
        ++Count;
        if (x < Min) Min = x;
        if (x > Max) Max = x;
    }
};

} // namespace

// Walks ACount arguments, last first, into AAgg; on an error pushes it and gives false.
static bool Aggregate(TValueStack& AStack, int ACount, TValueStack::TCountRule ARule,
                      TAggregate& AAgg) {
    for (int i = 0; i < ACount; ++i) {
        double x;
        TXc12CellError err;
        int r = AStack.CountValue(AStack.PopRes(), ARule, x, err);
        if (r < 0) {
            AStack.Push(err);
            return false;
        }
        if (r > 0) AAgg.Add(x);
    }
    return true;
}

// Under crN only numbers add up, so SUM(TRUE,"3",4) is 4, and a call without any number gives 0.
void TValueStack::DoSum(int AArgCount) {
    TAggregate a;
    if (Aggregate(*this, AArgCount, crN, a)) Push(static_cast<double>(a.Sum));
}

void TValueStack::DoAverage(int AArgCount) {
    TAggregate a;
    if (!Aggregate(*this, AArgCount, crN, a)) return;
    if (a.Count == 0)
        Push(errDiv0);
    else
        Push(static_cast<double>(a.Sum / a.Count));
}

// Truth values and text enter both the sum and the count: AVERAGEA(TRUE,"x",5) is (1+0+5)/3 = 2,
// where AVERAGE of the same arguments is 5.
void TValueStack::DoAveragea(int AArgCount) {
    TAggregate a;
    if (!Aggregate(*this, AArgCount, crA, a)) return;
    if (a.Count == 0)
        Push(errDiv0);
    else
        Push(static_cast<double>(a.Sum / a.Count));
}

// Without a counted value the result is 0, not the DBL_MAX that Min starts from.
void TValueStack::DoMin(int AArgCount) {
    TAggregate a;
    if (Aggregate(*this, AArgCount, crN, a)) Push(a.Count ? a.Min : 0.0);
}

void TValueStack::DoMax(int AArgCount) {
    TAggregate a;
    if (Aggregate(*this, AArgCount, crN, a)) Push(a.Count ? a.Max : 0.0);
}

// Text counts as 0 even when it reads as a number, so MINA(3,"7") is 0.
void TValueStack::DoMina(int AArgCount) {
    TAggregate a;
    if (Aggregate(*this, AArgCount, crA, a)) Push(a.Count ? a.Min : 0.0);
}

void TValueStack::DoMaxa(int AArgCount) {
    TAggregate a;
    if (Aggregate(*this, AArgCount, crA, a)) Push(a.Count ? a.Max : 0.0);
}

// COUNT: an argument typed in the formula counts when it is a number, a truth value or a text
// that reads as a number, as in a spreadsheet (COUNT(1,TRUE,"2","a") is 3).
void TValueStack::DoCount(int AArgCount) {
    int n = 0;
    for (int i = 0; i < AArgCount; ++i) {
        const TXLSFormulaValue v = PopRes();
        double x;
        // errUnknown stands for "no error": a text counts only when the conversion succeeds and
        // err still holds it. An error argument is popped but neither counted nor passed on, so
        // COUNT(1,#N/A) is 1.
        TXc12CellError err = errUnknown;
        if (v.ValType == xfvtFloat || v.ValType == xfvtBoolean)
            ++n;
        else if (v.ValType == xfvtString && GetAsFloatNum(v, x, err) && err == errUnknown)
            ++n;
    }
    Push(static_cast<double>(n));
}

// COUNTA: every argument, a missing one included (COUNTA(1,) is 2).
void TValueStack::DoCountA(int AArgCount) {
    // The values are popped without a look at their kind, so error values count too.
    for (int i = 0; i < AArgCount; ++i)
        PopRes();
    Push(static_cast<double>(AArgCount));
}

void TValueStack::DoProduct(int AArgCount) {
    TDynDoubleArray v;
    if (!CollectArgs(AArgCount, crP, v)) return;
    long double p = 1;
    for (double x : v)
        p *= x;
    // The product starts from 1, so the empty case needs its own result, 0. Text that is no number
    // has already ended the call with #VALUE! through crP.
    Push(v.empty() ? 0.0 : static_cast<double>(p));
}

// ---- Deviations and variances ----------------------------------------------------------------

void TValueStack::PushVariance(int AArgCount, TCountRule ARule, bool ASample, bool ASqrt) {
    TDynDoubleArray v;
    if (!CollectArgs(AArgCount, ARule, v)) return;
    std::size_t n = v.size();
    // This test must come before the division: with one value the sample divisor n - 1 is 0, and
    // with none n - 1 would wrap around, since n is unsigned.
    if (n < 2) {
        // A population variance of one value is 0; the others divide by zero.
        if (!ASample && !ASqrt && n == 1)
            Push(0.0);
        else
            Push(errDiv0);
        return;
    }
    // The sample forms divide by n - 1, the population forms by n: for 2, 4 and 6 the squared
    // deviations add up to 8, giving 4 for the sample variance and 8/3 for the population.
    double var = static_cast<double>(SumSqDev(v) / (ASample ? n - 1 : n));
    Push(ASqrt ? std::sqrt(var) : var);
}

void TValueStack::DoStDev(int AArgCount) {
    PushVariance(AArgCount, crC, true, true);
}
void TValueStack::DoStdevp(int AArgCount) {
    PushVariance(AArgCount, crC, false, true);
}
void TValueStack::DoVarp(int AArgCount) {
    PushVariance(AArgCount, crC, false, false);
}
// With crCA text that is no number counts as 0, while STDEV skips it.
void TValueStack::DoStdeva(int AArgCount) {
    PushVariance(AArgCount, crCA, true, true);
}
void TValueStack::DoStdevpa(int AArgCount) {
    PushVariance(AArgCount, crCA, false, true);
}
void TValueStack::DoVarpa(int AArgCount) {
    PushVariance(AArgCount, crCA, false, false);
}

// VAR and VARA: the count ignores error values; an error among the arguments is the result
// only when there are at least two counted values.
void TValueStack::PushVarTwoPass(int AArgCount, TCountRule ARule) {
    TDynDoubleArray v;
    TXc12CellError firstErr = errUnknown;
    for (int level = 0; level < AArgCount; ++level) {
        // Peeking instead of popping leaves the arguments on the stack, beneath the result pushed
        // at the end. Level 0 is the last argument, so firstErr ends up as the error nearest the
        // end of the list.
        const TXLSFormulaValue& a = PeekRes(level);
        double x;
        TXc12CellError err;
        int r = CountValue(a, ARule, x, err);
        if (r > 0)
            v.push_back(x);
        else if (r < 0 && firstErr == errUnknown)
            firstErr = err;
    }
    // The count is tested before the error: VAR(1,#N/A) is #DIV/0!, while VAR(1,3,#N/A) is #N/A.
    if (v.size() < 2)
        Push(errDiv0);
    else if (firstErr != errUnknown)
        Push(firstErr);
    else
        Push(static_cast<double>(SumSqDev(v) / (v.size() - 1)));
}

// Under crN truth values and text are skipped, whereas STDEV, with crC, counts TRUE and "3".
void TValueStack::DoVar(int AArgCount) {
    PushVarTwoPass(AArgCount, crN);
}
void TValueStack::DoVara(int AArgCount) {
    PushVarTwoPass(AArgCount, crA);
}

// ---- Order statistics ------------------------------------------------------------------------

void TValueStack::DoMedian(int AArgCount) {
    TDynDoubleArray v;
    if (!CollectAndSort(AArgCount, v)) return;
    std::size_t n = v.size();
    // An odd count has a middle value; an even one takes the mean of the two around the middle, so
    // 1, 3, 5, 9 gives (3+5)/2 = 4.
    if (n == 0)
        Push(errNum);
    else if (n % 2)
        Push(v[n / 2]);
    else
        Push((v[n / 2 - 1] + v[n / 2]) / 2);
}

void TValueStack::DoMode(int AArgCount) {
    TDynDoubleArray v;
    if (!CollectAndSort(AArgCount, v)) return;
    if (v.empty()) {
        Push(errNum);
        return;
    }
    std::size_t best = 1, run = 1;
    double value = v[0];
    // Sorting has put equal values side by side, so the mode is the longest run. The loop goes one
    // step past the end to close the last run; the bound is tested first, so v[i] is not read
    // there.
    for (std::size_t i = 1; i <= v.size(); ++i) {
        if (i < v.size() && v[i] == v[i - 1]) {
            ++run;
            continue;
        }
        // The strict comparison keeps the earlier run on a tie, and so the smaller value: 1, 2, 2,
        // 3, 3 gives 2.
        if (run > best) {
            best = run;
            value = v[i - 1];
        }
        run = 1;
    }
    // A longest run of 1 means that no value repeats, which gives #N/A.
    if (best > 1)
        Push(value);
    else
        Push(errNA);
}

// The rank is the last argument and so is popped first. The one argument left yields at most one
// value: rank 1 returns it, a higher rank or a skipped argument gives #NUM!.
void TValueStack::DoLarge() {
    int32_t k;
    if (!PopResPosInt(k, 1)) return;
    TDynDoubleArray v;
    if (!CollectAndSort(1, v)) return;
    if (v.size() < static_cast<std::size_t>(k))
        Push(errNum);
    else
        Push(v[v.size() - k]);
}

void TValueStack::DoSmall() {
    int32_t k;
    if (!PopResPosInt(k, 1)) return;
    TDynDoubleArray v;
    if (!CollectAndSort(1, v)) return;
    if (v.size() < static_cast<std::size_t>(k))
        Push(errNum);
    else
        Push(v[k - 1]);
}

// Expects v sorted ascending and APercent from 0 to 1, which the callers check; a value outside
// would index beyond the array. The empty test also keeps v.size() - 1 from wrapping around.
void TValueStack::PushPercentile(double APercent, bool AHaveValues, const TDynDoubleArray& v) {
    if (!AHaveValues || v.empty()) {
        Push(errNum);
        return;
    }
    // The position runs from 0 to n - 1 and its fraction interpolates between neighbours: for 10,
    // 20, 30, 40 at 0.25, h is 0.75, so the result is 10 + 0.75 * 10 = 17.5. At the last element
    // there is no neighbour to read, hence the bound test.
    double h = APercent * (v.size() - 1);
    std::size_t i = static_cast<std::size_t>(std::floor(h));
    double f = h - i;
    Push(f == 0 || i + 1 >= v.size() ? v[i] : v[i] + f * (v[i + 1] - v[i]));
}

void TValueStack::DoPercentile() {
    double p;
    if (!PopResFloat(p)) return;
    if (p < 0 || p > 1) {
        // Drops the values argument, so that the error takes the place of both arguments.
        PopRes();
        Push(errNum);
        return;
    }
    TDynDoubleArray v;
    if (CollectAndSort(1, v)) PushPercentile(p, true, v);
}

void TValueStack::DoQuartile() {
    int32_t q;
    if (!PopResInt(q)) return;
    if (q < 0 || q > 4) {
        PopRes();
        Push(errNum);
        return;
    }
    TDynDoubleArray v;
    // Quarters map onto percentiles: 0 is the minimum, 2 the median, 4 the maximum.
    if (CollectAndSort(1, v)) PushPercentile(q * 0.25, true, v);
}

void TValueStack::DoPercentile_Exc() {
    Push(errNA);
}
void TValueStack::DoQuartile_Exc() {
    Push(errNA);
}

void TValueStack::DoTrimMean() {
    double percent;
    if (!PopResFloat(percent)) {
        SetError(errValue);
        return;
    }
    if (percent < 0 || percent >= 1) {
        Push(errNum);
        return;
    }
    TDynDoubleArray v;
    if (!CollectAndSort(1, v)) return;
    if (v.empty()) {
        Push(errNum);
        return;
    }
    std::size_t n = v.size();
    std::size_t t = static_cast<std::size_t>(std::floor(percent * n));
    // The number to trim is rounded down to an even one so that both ends lose equally many: ten
    // values at 0.35 give t = 3, then 2, so one value goes from each end.
    std::size_t k = (t - t % 2) / 2;
    long double s = 0;
    for (std::size_t i = k; i < n - k; ++i)
        s += v[i];
    Push(static_cast<double>(s / (n - 2 * k)));
}

// ---- Moments and means -----------------------------------------------------------------------

void TValueStack::DoAveDev(int AArgCount) {
    TDynDoubleArray v;
    if (!CollectArgs(AArgCount, crC, v)) return;
    // The error for having no counted values differs between these functions: #VALUE! here,
    // #DIV/0! for DEVSQ, #NUM! for GEOMEAN, #N/A for HARMEAN and SUMSQ.
    if (v.empty()) {
        Push(errValue);
        return;
    }
    // The mean is needed before the second walk: 1, 2 and 6 have mean 3 and distances 2, 1 and 3,
    // so the result is 6/3 = 2.
    long double m = Mean(v), s = 0;
    for (double x : v)
        s += std::fabs(x - m);
    Push(static_cast<double>(s / v.size()));
}

void TValueStack::DoDevSq(int AArgCount) {
    TDynDoubleArray v;
    if (!CollectArgs(AArgCount, crC, v)) return;
    if (v.empty())
        Push(errDiv0);
    else
        Push(static_cast<double>(SumSqDev(v)));
}

// Averages logarithms instead of multiplying, so that a long list cannot overflow the product: 2
// and 8 give exp((ln 2 + ln 8)/2) = 4. A value of 0 or less has no usable logarithm and gives
// #NUM!.
void TValueStack::DoGeomean(int AArgCount) {
    TDynDoubleArray v;
    if (!CollectArgs(AArgCount, crC, v)) return;
    long double s = 0;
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
        Push(static_cast<double>(std::exp(s / v.size())));
}

// The count over the sum of reciprocals: 2 and 6 give 2 / (1/2 + 1/6) = 3. Zero would divide by
// zero, and it gives #NUM! as negative values do.
void TValueStack::DoHarmean(int AArgCount) {
    TDynDoubleArray v;
    if (!CollectArgs(AArgCount, crC, v)) return;
    long double s = 0;
    for (double x : v) {
        if (x <= 0) {
            Push(errNum);
            return;
        }
        s += 1.0L / x;
    }
    if (v.empty())
        Push(errNA);
    else
        Push(static_cast<double>(v.size() / s));
}

void TValueStack::DoSumsq(int AArgCount) {
    TDynDoubleArray v;
    if (!CollectArgs(AArgCount, crC, v)) return;
    long double s = 0;
    for (double x : v)
        s += static_cast<long double>(x) * x;
    if (v.empty())
        Push(errNA);
    else
        Push(static_cast<double>(s));
}

// Sum of the APower-th powers of the values in sample standard deviations from their mean, for
// KURT and SKEW; pushes #N/A (no values) or #DIV/0! (fewer than AMinCount, or no spread) and
// gives false instead.
bool TValueStack::StandardMomentSum(const TDynDoubleArray& v, int APower, int AMinCount,
                                    long double& ASum) {
    double n = static_cast<double>(v.size());
    if (v.empty()) {
        Push(errNA);
        return false;
    }
    // The sample deviation, with n - 1; a single value gets 0 here and so falls under the check
    // below.
    long double sd = n > 1 ? std::sqrt(SumSqDev(v) / (n - 1)) : 0;
    // AMinCount also protects the callers' own divisors: n - 3 in KURT needs four values, n - 2 in
    // SKEW three.
    if (n < AMinCount || sd == 0) {
        Push(errDiv0);
        return false;
    }
    long double m = Mean(v);
    ASum = 0;
    for (double x : v)
        ASum += std::pow((x - m) / sd, APower);
    return true;
}

void TValueStack::DoKurt(int AArgCount) {
    TDynDoubleArray v;
    long double s4;
    // The short circuit matters: whichever step fails has pushed its error already, and s4 is set
    // only when both succeed.
    if (!CollectArgs(AArgCount, crC, v) || !StandardMomentSum(v, 4, 4, s4)) return;
    double n = static_cast<double>(v.size());
    // The factors correct for the sample size, and the last term makes the result an excess over
    // the normal distribution: 1, 2, 3, 4 has s4 = 3.69, so 20/6 * 3.69 - 27/2 = -1.2.
    Push(static_cast<double>(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * s4 -
                             3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3))));
}

void TValueStack::DoSkew(int AArgCount) {
    TDynDoubleArray v;
    long double s3;
    if (!CollectArgs(AArgCount, crC, v) || !StandardMomentSum(v, 3, 3, s3)) return;
    double n = static_cast<double>(v.size());
    // For 1, 2 and 6 the sum s3 is about 0.972, and 0.972 * 3 / 2 / 1 gives about 1.458.
    Push(static_cast<double>(s3 * n / (n - 1) / (n - 2)));
}

// ---- PROB, FISHER, STANDARDIZE ---------------------------------------------------------------

void TValueStack::DoProb(int AArgCount) {
    double lower, upper;
    if (AArgCount == 4 && !PopResFloat(upper)) return;
    if (!PopResFloat(lower)) return;
    if (AArgCount != 4) upper = lower;
    TXLSFormulaValue prob = PopRes(), x = PopRes();
    double sum = 0, p, xv;
    // Both must be numbers; otherwise the sum stays 0. PROB(3,0.4,1,5) is 0.4, since 3 lies within
    // 1 to 5, both limits included.
    if (Sum2Arrays(x, prob, xv, p) == 1) {
        if (p < 0 || p > 1) {
            Push(errNum);
            return;
        }
        if (lower <= xv && xv <= upper) sum += p;
    }
    Push(sum);
}

void TValueStack::DoFisher() {
    double x;
    if (!PopResFloat(x)) return;
    // Both ends are excluded because at 1 the quotient divides by zero and at -1 the logarithm is
    // taken of 0.
    if (x <= -1 || x >= 1)
        Push(errNum);
    else
        Push(0.5 * std::log((1 + x) / (1 - x)));
}

void TValueStack::DoFisherInv() {
    double y;
    if (!PopResFloat(y)) return;
    double e = std::exp(2 * y);
    // For y above about 355 the exponential overflows, and infinity over infinity would be NaN, so
    // the limit 1 is pushed instead. Large negative y needs no such case: e becomes 0 and the
    // result -1.
    Push(std::isinf(e) ? 1.0 : (e - 1) / (e + 1));
}

void TValueStack::DoStandardize() {
    double x, mean, sd;
    if (!PopResFloat(sd) || !PopResFloat(mean) || !PopResFloat(x)) return;
    if (sd <= 0)
        Push(errNum);
    else
        Push((x - mean) / sd);
}

// ---- SUBTOTAL and AGGREGATE ------------------------------------------------------------------

void TValueStack::DoSubtotal(int AArgCount) {
    double f;
    TXc12CellError err;
    // The function number is the first argument and so lies deepest. It is only peeked at and
    // stays below the values, and the list function is told of one argument fewer.
    bool isNum = GetAsFloat(PeekRes(AArgCount - 1), f, err);
    if (err != errUnknown || !isNum) {
        Push(err != errUnknown ? err : errValue);
        return;
    }
    int fn = static_cast<int>(std::trunc(f));
    if (!(fn >= 1 && fn <= 11) && !(fn >= 101 && fn <= 111)) {
        // The error takes the place of the call only; operands around it stay as they are.
        Push(errValue);
        return;
    }
    // Numbers from 101 to 111 run the same functions as 1 to 11: 109 becomes 9, the sum.
    DoListFunction(fn % 100, AArgCount - 1);
}

// The eleven list functions SUBTOTAL and AGGREGATE share, numbered as they number them (1-11).
void TValueStack::DoListFunction(int AFunction, int n) {
    // A number outside 1 to 11 would push nothing, so the callers check the range first.
    switch (AFunction) {
    case 1:
        DoAverage(n);
        break;
    case 2:
        DoCount(n);
        break;
    case 3:
        DoCountA(n);
        break;
    case 4:
        DoMax(n);
        break;
    case 5:
        DoMin(n);
        break;
    case 6:
        DoProduct(n);
        break;
    case 7:
        DoStDev(n);
        break;
    case 8:
        DoStdevp(n);
        break;
    case 9:
        DoSum(n);
        break;
    case 10:
        DoVar(n);
        break;
    case 11:
        DoVarp(n);
        break;
    }
}

void TValueStack::DoAggregate(int AArgCount) {
    double f, o;
    TXc12CellError ef, eo;
    bool nf = GetAsFloat(PeekRes(AArgCount - 1), f, ef);
    bool no = GetAsFloat(PeekRes(AArgCount - 2), o, eo);
    if (ef != errUnknown || eo != errUnknown) {
        Push(ef != errUnknown ? ef : eo);
        return;
    }
    int fn = static_cast<int>(std::trunc(f)), opt = static_cast<int>(std::trunc(o));
    // Functions from 14 up take a rank or fraction after the values, hence at least four
    // arguments.
    if (!nf || !no || opt < 0 || opt > 7 || fn < 1 || fn > 19 || (fn >= 14 && AArgCount < 4)) {
        Push(errValue);
        return;
    }
    // These four options make CountValue skip error values; with the others an error among the
    // values becomes the result.
    FIgnoreError = opt == 2 || opt == 3 || opt == 6 || opt == 7;
    int n = AArgCount - 2;
    switch (fn) {
    case 12:
        DoMedian(n);
        break;
    case 13:
        DoMode(n);
        break;
    case 14:
        DoLarge();
        break;
    case 15:
        DoSmall();
        break;
    case 16:
        DoPercentile();
        break;
    case 17:
        DoQuartile();
        break;
    // 1 to 11 go to the list shared with SUBTOTAL; what remains here is 18 and 19, which give
    // #N/A.
    default:
        if (fn <= 11)
            DoListFunction(fn, n);
        else
            Push(errNA);
    }
    // The flag belongs to the stack, not to this call, so left set it would make later functions
    // drop their errors.
    FIgnoreError = false;
}

// ---- Line fits -------------------------------------------------------------------------------

bool TValueStack::LinEst(const TDynDoubleArray& KnownY, const TDynDoubleArray& KnownX,
                         TLinEstData& LF, bool ErrorStats) {
    LF = TLinEstData();
    std::size_t n = std::min(KnownY.size(), KnownX.size());
    if (n == 0) return false;
    long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        long double x = KnownX[i], y = KnownY[i];
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    long double mx = sx / n, my = sy / n;
    // Sums of squares and products about the means: x = 1, 2, 3 with y = 1, 2, 2 gives Sxx = 2 and
    // Sxy = 1, so B1 = 0.5 and B0 = 5/3 - 1 = 2/3.
    long double Sxx = sxx - n * mx * mx, Syy = syy - n * my * my, Sxy = sxy - n * mx * my;
    // Without spread in x the slope would divide by zero, and without spread in y R2 would; a
    // single point fails for the same reason.
    if (Sxx <= 0 || Syy <= 0) return false;
    LF.B1 = static_cast<double>(Sxy / Sxx);
    LF.B0 = static_cast<double>(my - mx * LF.B1);
    if (ErrorStats) {
        LF.SSr = static_cast<double>(Sxy * LF.B1);
        LF.SSe = static_cast<double>(Syy - LF.SSr);
        LF.R2 = static_cast<double>(LF.SSr / Syy);
        LF.df = static_cast<int32_t>(n) - 2;
        // Two points leave no degrees of freedom, so the standard error is set to 0 instead of
        // dividing by zero.
        LF.sigma = LF.df > 0 ? std::sqrt(LF.SSe / LF.df) : 0;
        // A fit without residual would divide by zero, so a number near the top of the double
        // range stands in for infinity.
        LF.F0 = LF.SSe == 0 ? 1.7e308 : LF.SSr * LF.df / LF.SSe;
        LF.seB1 = static_cast<double>(LF.sigma / std::sqrt(Sxx));
        LF.seB0 = static_cast<double>(LF.sigma * std::sqrt(1.0L / n + mx * mx / Sxx));
    }
    return true;
}

// Fits y = B0 * B1^x as a straight line through ln y, so the known y must be positive. Only B0 and
// B1 are turned back by exp; the error statistics stay those of the logarithmic fit.
bool TValueStack::LogEst(const TDynDoubleArray& KnownY, const TDynDoubleArray& KnownX,
                         TLinEstData& LF, bool ErrorStats) {
    TDynDoubleArray lny(KnownY.size());
    for (std::size_t i = 0; i < KnownY.size(); ++i)
        lny[i] = std::log(KnownY[i]);
    bool ok = LinEst(lny, KnownX, LF, ErrorStats);
    LF.B0 = std::exp(LF.B0);
    LF.B1 = std::exp(LF.B1);
    return ok;
}

double TValueStack::ForecastExponential(double X, const TDynDoubleArray& KnownY,
                                        const TDynDoubleArray& KnownX) {
    TLinEstData lf;
    LogEst(KnownY, KnownX, lf, false);
    // With y = 6, 12, 24 at x = 1, 2, 3 the fit is B0 = 3 and B1 = 2, so X = 4 gives 3 * 2^4 = 48.
    return lf.B0 * std::pow(lf.B1, X);
}

// Returns the number of usable pairs, 1 or 0, as each argument is a single value. Both outputs are
// 0 unless both are numbers; truth values and numeric text are not converted.
int TValueStack::Sum2Arrays(const TXLSFormulaValue& AFV1, const TXLSFormulaValue& AFV2,
                            double& ASum1, double& ASum2) {
    ASum1 = ASum2 = 0;
    if (AFV1.ValType != xfvtFloat || AFV2.ValType != xfvtFloat) return 0;
    ASum1 = AFV1.vFloat;
    ASum2 = AFV2.vFloat;
    return 1;
}
