// The statistical distributions: distribution, density and quantile functions on Boost.Math,
// and FISHER, STANDARDIZE, CONFIDENCE and the error functions. Each reads its arguments last
// first, tests them (#NUM! for the first that fails) and pushes one number; Boost reports a
// domain error, pole or overflow as a non-finite value, which PushNum turns into #NUM!. Upper
// tails come from Boost's complement forms, so small tail probabilities keep their precision.
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSStatPolicy5.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/distributions/weibull.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace xls {

namespace bm = boost::math;

namespace {

using TNormal = bm::normal_distribution<double, TXLSStatPolicy>;
using TStudent = bm::students_t_distribution<double, TXLSStatPolicy>;
using TChiSquared = bm::chi_squared_distribution<double, TXLSStatPolicy>;
using TFisher = bm::fisher_f_distribution<double, TXLSStatPolicy>;
using TBinomial = bm::binomial_distribution<double, TXLSStatPolicy>;
using THypergeometric = bm::hypergeometric_distribution<double, TXLSStatPolicy>;
using TWeibull = bm::weibull_distribution<double, TXLSStatPolicy>;

const TXLSStatPolicy kPolicy;

// The standard normal quantile of p (0 < p < 1).
double NormalQuantile(double p) {
    return bm::quantile(TNormal(0, 1), p);
}

// The smallest k of 0..trials whose binomial cumulative probability reaches alpha, found by
// bisection: at most 32 steps whatever the count of trials (the cdf at trials is 1).
double BinomialInverse(double ATrials, double p, double AAlpha) {
    const TBinomial d(ATrials, p);
    double lo = 0, hi = ATrials;
    while (lo < hi) {
        const double mid = std::floor((lo + hi) / 2);
        if (bm::cdf(d, mid) >= AAlpha)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Populations up to this size go to Boost's hypergeometric functions. Above it their time
// grows with the population (the form for large populations reduces its exponents by repeated
// subtraction: 1.5 s near 2^31), so there the saddle-point form below is used.
constexpr unsigned kBoostHypergeometricMax = 100000;

// log(n!) - log(sqrt(2 pi n) (n/e)^n), the error of Stirling's formula (n >= 1).
double StirlingError(double n) {
    constexpr double kLnSqrt2Pi = 0.91893853320467274178;
    if (n <= 15) return std::lgamma(n + 1) - (n + 0.5) * std::log(n) + n - kLnSqrt2Pi;
    const double nn = n * n;
    return (1.0 / 12 - (1.0 / 360 - (1.0 / 1260 - (1.0 / 1680 - 1.0 / 1188 / nn) / nn) / nn) / nn) /
           n;
}

// x log(x / m) + m - x (the deviance of a count x from its mean m), through its series where x
// lies near m and the direct form would cancel.
double Deviance(double x, double m) {
    if (std::fabs(x - m) >= 0.1 * (x + m)) return x * std::log(x / m) + m - x;
    const double v = (x - m) / (x + m), v2 = v * v;
    double sum = (x - m) * v, term = 2 * x * v;
    for (int j = 1; j < 100; ++j) { // |v| < 0.1: twenty terms reach full precision
        term *= v2;
        const double next = sum + term / (2 * j + 1);
        if (next == sum) break;
        sum = next;
    }
    return sum;
}

// The logarithm of the binomial probability of x successes in n trials of probability p
// (q = 1 - p, given apart so that it keeps its precision), in a time that does not grow with n.
double LogBinomialPdf(double x, double n, double p, double q) {
    if (x == 0) return n == 0 ? 0 : p < 0.1 ? -Deviance(n, n * q) - n * p : n * std::log(q);
    if (x == n) return q < 0.1 ? -Deviance(n, n * p) - n * q : n * std::log(p);
    constexpr double kLn2Pi = 1.83787706640934548356;
    return StirlingError(n) - StirlingError(x) - StirlingError(n - x) - Deviance(x, n * p) -
           Deviance(n - x, n * q) - 0.5 * (kLn2Pi + std::log(x) + std::log1p(-x / n));
}

// The probability of x successes in a sample of n from a population of N holding r successes
// (the arguments already tested: x <= r, n - x <= N - r, n <= N). Above Boost's range, as the
// ratio of three binomial probabilities of the sampled fraction n / N.
double HypergeometricPdf(unsigned x, unsigned r, unsigned n, unsigned N) {
    if (N <= kBoostHypergeometricMax) return bm::pdf(THypergeometric(r, n, N), x);
    const double p = double(n) / N, q = double(N - n) / N;
    return std::exp(LogBinomialPdf(x, r, p, q) + LogBinomialPdf(n - x, N - r, p, q) -
                    LogBinomialPdf(n, N, p, q));
}

// The probability of at most x successes. Above Boost's range the tail on x's side of the mode
// is summed from x outwards through the ratio of neighbouring terms until they no longer count
// (as Boost does), which takes steps of the order of the standard deviation, not of N.
double HypergeometricCdf(unsigned x, unsigned r, unsigned n, unsigned N) {
    if (N <= kBoostHypergeometricMax) return bm::cdf(THypergeometric(r, n, N), x);
    constexpr double kEps = std::numeric_limits<double>::epsilon();
    const double mode = std::floor((r + 1.0) * (n + 1.0) / (N + 2.0));
    double sum = 0;
    if (x < mode) {
        const unsigned low = n + r > N ? n + r - N : 0;
        double term = HypergeometricPdf(x, r, n, N);
        sum = term;
        for (unsigned k = x; k > low && term > sum * kEps; --k) {
            term *= double(k) * (double(N) + k - n - r) / ((1.0 + n - k) * (1.0 + r - k));
            sum += term;
        }
        return std::min(sum, 1.0);
    }
    const unsigned high = std::min(r, n);
    if (x < high) { // 1 minus the probability of more than x
        double term = HypergeometricPdf(x + 1, r, n, N);
        sum = term;
        for (unsigned k = x + 1; k < high && term > kEps; ++k) {
            term *= double(n - k) * (r - k) / ((k + 1.0) * (double(N) + k + 1 - n - r));
            sum += term;
        }
    }
    return std::clamp(1 - sum, 0.0, 1.0);
}

} // namespace

double TValueStack::FDist(double x, double ADf1, double ADf2) {
    if (x == 0) return 1;
    return bm::ibeta(ADf2 / 2, ADf1 / 2, ADf2 / (ADf2 + ADf1 * x), kPolicy);
}

static void DoBetaDist(TValueStack& S, int32_t AArgCount, bool AVer2010) {
    // BETA.DIST(x, alpha, beta, cumulative, [A], [B]); BETADIST(x, alpha, beta, [A], [B]).
    const int32_t boundsAt = AVer2010 ? 5 : 4;
    double a = 0, b = 1, alpha, beta, x;
    bool cumulative = true;
    if (AArgCount >= boundsAt + 1 && !S.PopResFloat(b)) return;
    if (AArgCount >= boundsAt && !S.PopResFloat(a)) return;
    if (AVer2010 && !S.PopResBoolean(cumulative)) return;
    if (!S.PopResFloat(beta) || !S.PopResFloat(alpha) || !S.PopResFloat(x)) return;
    if (a > x || x > b || a == b || alpha <= 0 || beta <= 0) return S.Push(errNum);
    const double scale = b - a;
    const double t = (x - a) / scale;
    S.PushNum(cumulative ? bm::ibeta(alpha, beta, t, kPolicy)
                         : bm::ibeta_derivative(alpha, beta, t, kPolicy) / scale);
}

void fn::Betainv(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double a = 0, b = 1, alpha, beta, p;
    if (AArgCount >= 5 && !S.PopResFloat(b)) return;
    if (AArgCount >= 4 && !S.PopResFloat(a)) return;
    if (!S.PopResFloat(beta) || !S.PopResFloat(alpha) || !S.PopResFloat(p)) return;
    if (p <= 0 || p >= 1 || a >= b || alpha <= 0 || beta <= 0) return S.Push(errNum);
    S.PushNum(a + (b - a) * bm::ibeta_inv(alpha, beta, p, kPolicy));
}

void fn::Binomdist(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    bool cumulative;
    double p;
    int32_t trials, successes;
    if (!S.PopResBoolean(cumulative) || !S.PopResFloat(p) || !S.PopResInt(trials) ||
        !S.PopResInt(successes))
        return;
    if (successes < 0 || trials < successes || p < 0 || p > 1) return S.Push(errNum);
    const TBinomial d(trials, p);
    S.PushNum(cumulative ? bm::cdf(d, successes) : bm::pdf(d, successes));
}

void fn::Critbinom(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double alpha, p;
    int32_t trials;
    if (!S.PopResFloat(alpha) || !S.PopResFloat(p) || !S.PopResInt(trials)) return;
    if (trials < 0 || p < 0 || p > 1 || alpha < 0 || alpha > 1) return S.Push(errNum);
    S.PushNum(BinomialInverse(trials, p, alpha));
}

static void DoChisq_Dist(TValueStack& S, bool ARightTail) {
    bool cumulative = true;
    double df, x;
    if ((!ARightTail && !S.PopResBoolean(cumulative)) || !S.PopResFloat(df) || !S.PopResFloat(x))
        return;
    if (x < 0 || df < 1 || df > 1E11) return S.Push(errNum);
    const TChiSquared d(df);
    if (ARightTail)
        S.PushNum(bm::cdf(bm::complement(d, x)));
    else
        S.PushNum(cumulative ? bm::cdf(d, x) : bm::pdf(d, x));
}

static void DoChiSq_Inv(TValueStack& S, bool ARightTail) {
    double df, p;
    if (!S.PopResFloat(df) || !S.PopResFloat(p)) return;
    if (p < 0 || p >= 1 || df < 1 || df > 1E11) return S.Push(errNum);
    const TChiSquared d(df);
    S.PushNum(ARightTail ? bm::quantile(bm::complement(d, p)) : bm::quantile(d, p));
}

static void DoConfidence(TValueStack& S, bool AStudent) {
    // The half width of the confidence interval of a mean: the two-sided critical value of the
    // normal distribution, or of Student's t with size - 1 degrees of freedom, times the
    // standard error.
    double size, sd, alpha;
    if (!S.PopResFloat(size) || !S.PopResFloat(sd) || !S.PopResFloat(alpha)) return;
    if (alpha <= 0 || alpha >= 1 || sd <= 0 || size < 1) return S.Push(errNum);
    if (AStudent && size == 1) return S.Push(errDiv0);
    const double critical = AStudent ? bm::quantile(bm::complement(TStudent(size - 1), alpha / 2))
                                     : bm::quantile(bm::complement(TNormal(0, 1), alpha / 2));
    S.PushNum(critical * sd / std::sqrt(size));
}

void fn::Expondist(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    bool cumulative;
    double lambda, x;
    if (!S.PopResBoolean(cumulative) || !S.PopResFloat(lambda) || !S.PopResFloat(x)) return;
    if (x < 0 || lambda <= 0) return S.Push(errNum);
    S.PushNum(cumulative ? -std::expm1(-lambda * x) : lambda * std::exp(-lambda * x));
}

static void DoF_Dist(TValueStack& S, bool ARightTail) {
    bool cumulative = true;
    int32_t df2, df1;
    double x;
    if ((!ARightTail && !S.PopResBoolean(cumulative)) || !S.PopResPosInt(df2, 1) ||
        !S.PopResPosInt(df1, 1) || !S.PopResFloat(x))
        return;
    if (x < 0) return S.Push(errNum);
    if (ARightTail) return S.PushNum(S.FDist(x, df1, df2));
    const TFisher d(df1, df2);
    S.PushNum(cumulative ? bm::cdf(d, x) : bm::pdf(d, x));
}

static void DoF_Inv(TValueStack& S, bool ARightTail) {
    int32_t df2, df1;
    double p;
    if (!S.PopResPosInt(df2, 1) || !S.PopResPosInt(df1, 1) || !S.PopResFloat(p)) return;
    if (p < 0 || p >= 1) return S.Push(errNum);
    if (!ARightTail) return S.PushNum(bm::quantile(TFisher(df1, df2), p));
    // The point u = df1 x / (df2 + df1 x) whose upper beta tail is p, and 1 - u beside it.
    double rest = 0;
    const double u = bm::ibetac_inv(df1 / 2.0, df2 / 2.0, p, &rest, kPolicy);
    S.PushNum(df2 * u / (df1 * rest));
}

static void DoFisher(TValueStack& S, bool AInverse) {
    double x;
    if (!S.PopResFloat(x)) return;
    if (AInverse) return S.PushNum(std::tanh(x)); // (e^2y - 1) / (e^2y + 1), without overflow
    if (x <= -1 || x >= 1) return S.Push(errNum);
    S.PushNum(std::atanh(x));
}

void fn::Gammadist(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    bool cumulative;
    double beta, alpha, x;
    if (!S.PopResBoolean(cumulative) || !S.PopResFloat(beta) || !S.PopResFloat(alpha) ||
        !S.PopResFloat(x))
        return;
    if (x < 0 || alpha < 0 || beta < 0) return S.Push(errNum);
    if (cumulative && x == 0) return S.Push(0.0);
    if (alpha == 0 || beta == 0) return S.Push(errNum);
    // The density at 0 is 0 above shape 1, 1 / beta at 1 and a pole below.
    S.PushNum(cumulative ? bm::gamma_p(alpha, x / beta, kPolicy)
                         : bm::gamma_p_derivative(alpha, x / beta, kPolicy) / beta);
}

void fn::Gammainv(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double beta, alpha, p;
    if (!S.PopResFloat(beta) || !S.PopResFloat(alpha) || !S.PopResFloat(p)) return;
    if (p < 0 || p >= 1 || alpha <= 0 || beta <= 0) return S.Push(errNum);
    S.PushNum(bm::gamma_p_inv(alpha, p, kPolicy) * beta);
}

void fn::GammalnPrecise(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double x;
    if (!S.PopResFloat(x)) return;
    if (x <= 0) return S.Push(errNum);
    S.PushNum(bm::lgamma(x, kPolicy));
}

static void DoHypgeom_Dist(TValueStack& S, bool AHasCumulative) {
    bool cumulative = false;
    int32_t popSize, popSuccesses, sampleSize, successes;
    if ((AHasCumulative && !S.PopResBoolean(cumulative)) || !S.PopResInt(popSize) ||
        !S.PopResInt(popSuccesses) || !S.PopResInt(sampleSize) || !S.PopResInt(successes))
        return;
    if (successes < 0 || sampleSize < successes || sampleSize <= 0 || popSize < sampleSize ||
        popSuccesses <= 0 || popSize < popSuccesses || popSize <= 0)
        return S.Push(errNum);
    // More successes than the population holds, or more failures than it holds.
    if (successes > popSuccesses || sampleSize - successes > popSize - popSuccesses)
        return S.Push(errNum);
    const auto k = static_cast<unsigned>(successes), r = static_cast<unsigned>(popSuccesses),
               n = static_cast<unsigned>(sampleSize), N = static_cast<unsigned>(popSize);
    S.PushNum(cumulative ? HypergeometricCdf(k, r, n, N) : HypergeometricPdf(k, r, n, N));
}

static void DoLognorm_dist(TValueStack& S, bool AHasCumulative) {
    bool cumulative = true;
    double s, m, x;
    if ((AHasCumulative && !S.PopResBoolean(cumulative)) || !S.PopResFloat(s) ||
        !S.PopResFloat(m) || !S.PopResFloat(x))
        return;
    if (s <= 0 || x <= 0) return S.Push(errNum);
    const long double z = (std::log(static_cast<long double>(x)) - m) / s;
    if (cumulative)
        S.PushNum(static_cast<double>(0.5L * std::erfc(z * -0.70710678118654752440L)));
    else
        S.PushNum(static_cast<double>(std::exp(-z * z / 2) * 0.39894228040143267794L / s / x));
}

void fn::Loginv(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double s, m, p;
    if (!S.PopResFloat(s) || !S.PopResFloat(m) || !S.PopResFloat(p)) return;
    if (p <= 0 || p >= 1 || s <= 0) return S.Push(errNum);
    S.PushNum(std::exp(m + s * NormalQuantile(p)));
}

static void DoNegbinom_Dist(TValueStack& S, bool AHasCumulative) {
    bool cumulative = false;
    double p, r, k;
    if ((AHasCumulative && !S.PopResBoolean(cumulative)) || !S.PopResFloat(p) ||
        !S.PopResFloat(r) || !S.PopResFloat(k))
        return;
    if (r < 1 || k < 0 || p < 0 || p > 1) return S.Push(errNum);
    // Both count trials: fractional counts are truncated, as for POISSON.DIST.
    r = std::trunc(r);
    k = std::trunc(k);
    S.PushNum(cumulative ? bm::ibeta(r, k + 1, p, kPolicy)
                         : p / (r + k) * bm::ibeta_derivative(r, k + 1, p, kPolicy));
}

void fn::Normdist(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    bool cumulative;
    double s, m, x;
    if (!S.PopResBoolean(cumulative) || !S.PopResFloat(s) || !S.PopResFloat(m) || !S.PopResFloat(x))
        return;
    if (s <= 0) return S.Push(errNum);
    const TNormal d(m, s);
    S.PushNum(cumulative ? bm::cdf(d, x) : bm::pdf(d, x));
}

static void DoNorm_S_Dist(TValueStack& S, bool AHasCumulative) {
    bool cumulative = true;
    double z;
    if ((AHasCumulative && !S.PopResBoolean(cumulative)) || !S.PopResFloat(z)) return;
    const TNormal d(0, 1);
    S.PushNum(cumulative ? bm::cdf(d, z) : bm::pdf(d, z));
}

void fn::Norminv(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double s, m, p;
    if (!S.PopResFloat(s) || !S.PopResFloat(m) || !S.PopResFloat(p)) return;
    if (p <= 0 || p >= 1 || s <= 0) return S.Push(errNum);
    S.PushNum(bm::quantile(TNormal(m, s), p));
}

void fn::Normsinv(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double p;
    if (!S.PopResFloat(p)) return;
    if (p <= 0 || p >= 1) return S.Push(errNum);
    S.PushNum(NormalQuantile(p));
}

void fn::Poisson(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    // x counts events: a fractional x is truncated, as stored workbooks expect.
    bool cumulative;
    double mean, x;
    if (!S.PopResBoolean(cumulative) || !S.PopResFloat(mean) || !S.PopResFloat(x)) return;
    if (x < 0 || mean < 0) return S.Push(errNum);
    x = std::trunc(x);
    if (mean == 0) return S.Push(cumulative || x == 0 ? 1.0 : 0.0);
    S.PushNum(cumulative ? bm::gamma_q(x + 1, mean, kPolicy)
                         : bm::gamma_p_derivative(x + 1, mean, kPolicy));
}

void fn::Standardize(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double s, m, x;
    if (!S.PopResFloat(s) || !S.PopResFloat(m) || !S.PopResFloat(x)) return;
    if (s <= 0) return S.Push(errNum);
    S.PushNum((x - m) / s);
}

void fn::Tdist(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t tails, df;
    double x;
    if (!S.PopResInt(tails)) return;
    if (tails < 1 || tails > 2) return S.Push(errNum);
    if (!S.PopResInt(df) || !S.PopResFloat(x)) return;
    if (df < 1 || x < 0) return S.Push(errNum); // TDIST takes x of 0 or more only
    const double upper = bm::cdf(bm::complement(TStudent(df), x));
    S.PushNum(tails == 2 ? 2 * upper : upper);
}

static void DoT_Dist(TValueStack& S, int ATails) {
    bool cumulative = true;
    int32_t df;
    double x;
    if ((ATails == 0 && !S.PopResBoolean(cumulative)) || !S.PopResInt(df) || !S.PopResFloat(x))
        return;
    if (ATails == 0 && !cumulative) {
        if (df < 1) return S.Push(errDiv0);
        return S.PushNum(bm::pdf(TStudent(df), x));
    }
    if (df < 1 || (ATails == 2 && x < 0)) return S.Push(errNum);
    const TStudent d(df);
    if (ATails == 0) return S.PushNum(bm::cdf(d, x));
    const double upper = bm::cdf(bm::complement(d, x));
    S.PushNum(ATails == 2 ? 2 * upper : upper);
}

static void DoT_Inv(TValueStack& S, bool ATwoTailed) {
    int32_t df;
    double p;
    if (!S.PopResPosInt(df, 1) || !S.PopResFloat(p)) return;
    if (p < 0 || p > 1) return S.Push(errNum);
    const TStudent d(df);
    S.PushNum(ATwoTailed ? bm::quantile(bm::complement(d, p / 2)) : bm::quantile(d, p));
}

void fn::Weibull(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    bool cumulative;
    double beta, alpha, x;
    if (!S.PopResBoolean(cumulative) || !S.PopResFloat(beta) || !S.PopResFloat(alpha) ||
        !S.PopResFloat(x))
        return;
    if (x < 0 || alpha <= 0 || beta <= 0) return S.Push(errNum);
    if (cumulative) return S.PushNum(-std::expm1(-std::pow(x / beta, alpha)));
    S.PushNum(bm::pdf(TWeibull(alpha, beta), x));
}

static void DoErf(TValueStack& S, int AKind) {
    double x;
    if (!S.PopResFloat(x)) return;
    S.PushNum(AKind == 0 ? bm::erfc(x, kPolicy) : bm::erf(x, kPolicy));
}

void fn::Betadist(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoBetaDist(E.Stack(), AArgCount, false);
}
void fn::BetaDist(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoBetaDist(E.Stack(), AArgCount, true);
}
void fn::Chidist(TXLSFormulaEvaluator& E, int32_t) {
    DoChisq_Dist(E.Stack(), true);
}
void fn::ChisqDist(TXLSFormulaEvaluator& E, int32_t) {
    DoChisq_Dist(E.Stack(), false);
}
void fn::ChisqInv(TXLSFormulaEvaluator& E, int32_t) {
    DoChiSq_Inv(E.Stack(), false);
}
void fn::Chiinv(TXLSFormulaEvaluator& E, int32_t) {
    DoChiSq_Inv(E.Stack(), true);
}
void fn::Confidence(TXLSFormulaEvaluator& E, int32_t) {
    DoConfidence(E.Stack(), false);
}
void fn::ConfidenceT(TXLSFormulaEvaluator& E, int32_t) {
    DoConfidence(E.Stack(), true);
}
void fn::FDist(TXLSFormulaEvaluator& E, int32_t) {
    DoF_Dist(E.Stack(), false);
}
void fn::Fdist(TXLSFormulaEvaluator& E, int32_t) {
    DoF_Dist(E.Stack(), true);
}
void fn::FInv(TXLSFormulaEvaluator& E, int32_t) {
    DoF_Inv(E.Stack(), false);
}
void fn::Finv(TXLSFormulaEvaluator& E, int32_t) {
    DoF_Inv(E.Stack(), true);
}
void fn::Fisher(TXLSFormulaEvaluator& E, int32_t) {
    DoFisher(E.Stack(), false);
}
void fn::Fisherinv(TXLSFormulaEvaluator& E, int32_t) {
    DoFisher(E.Stack(), true);
}
void fn::Hypgeomdist(TXLSFormulaEvaluator& E, int32_t) {
    DoHypgeom_Dist(E.Stack(), false);
}
void fn::HypgeomDist(TXLSFormulaEvaluator& E, int32_t) {
    DoHypgeom_Dist(E.Stack(), true);
}
void fn::LognormDist(TXLSFormulaEvaluator& E, int32_t) {
    DoLognorm_dist(E.Stack(), true);
}
void fn::Lognormdist(TXLSFormulaEvaluator& E, int32_t) {
    DoLognorm_dist(E.Stack(), false);
}
void fn::Negbinomdist(TXLSFormulaEvaluator& E, int32_t) {
    DoNegbinom_Dist(E.Stack(), false);
}
void fn::NegbinomDist(TXLSFormulaEvaluator& E, int32_t) {
    DoNegbinom_Dist(E.Stack(), true);
}
void fn::Normsdist(TXLSFormulaEvaluator& E, int32_t) {
    DoNorm_S_Dist(E.Stack(), false);
}
void fn::NormSDist(TXLSFormulaEvaluator& E, int32_t) {
    DoNorm_S_Dist(E.Stack(), true);
}
void fn::TDist(TXLSFormulaEvaluator& E, int32_t) {
    DoT_Dist(E.Stack(), 0);
}
void fn::TDist2t(TXLSFormulaEvaluator& E, int32_t) {
    DoT_Dist(E.Stack(), 2);
}
void fn::TDistRt(TXLSFormulaEvaluator& E, int32_t) {
    DoT_Dist(E.Stack(), 1);
}
void fn::TInv(TXLSFormulaEvaluator& E, int32_t) {
    DoT_Inv(E.Stack(), false);
}
void fn::Tinv(TXLSFormulaEvaluator& E, int32_t) {
    DoT_Inv(E.Stack(), true);
}
void fn::Erfc(TXLSFormulaEvaluator& E, int32_t) {
    DoErf(E.Stack(), 0);
}
void fn::ErfPrecise(TXLSFormulaEvaluator& E, int32_t) {
    DoErf(E.Stack(), 1);
}

} // namespace xls
