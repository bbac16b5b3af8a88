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

#include <cmath>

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

} // namespace

double TValueStack::FDist(double x, double ADf1, double ADf2) {
    if (x == 0) return 1;
    return bm::ibeta(ADf2 / 2, ADf1 / 2, ADf2 / (ADf2 + ADf1 * x), kPolicy);
}

void TValueStack::DoBetaDist(int32_t AArgCount, bool AVer2010) {
    // BETA.DIST(x, alpha, beta, cumulative, [A], [B]); BETADIST(x, alpha, beta, [A], [B]).
    const int32_t boundsAt = AVer2010 ? 5 : 4;
    double a = 0, b = 1, alpha, beta, x;
    bool cumulative = true;
    if (AArgCount >= boundsAt + 1 && !PopResFloat(b)) return;
    if (AArgCount >= boundsAt && !PopResFloat(a)) return;
    if (AVer2010 && !PopResBoolean(cumulative)) return;
    if (!PopResFloat(beta) || !PopResFloat(alpha) || !PopResFloat(x)) return;
    if (a > x || x > b || a == b || alpha <= 0 || beta <= 0) return Push(errNum);
    const double scale = b - a;
    const double t = (x - a) / scale;
    PushNum(cumulative ? bm::ibeta(alpha, beta, t, kPolicy)
                       : bm::ibeta_derivative(alpha, beta, t, kPolicy) / scale);
}

void TValueStack::DoBeta_Inv(int32_t AArgCount) {
    double a = 0, b = 1, alpha, beta, p;
    if (AArgCount >= 5 && !PopResFloat(b)) return;
    if (AArgCount >= 4 && !PopResFloat(a)) return;
    if (!PopResFloat(beta) || !PopResFloat(alpha) || !PopResFloat(p)) return;
    if (p <= 0 || p >= 1 || a >= b || alpha <= 0 || beta <= 0) return Push(errNum);
    PushNum(a + (b - a) * bm::ibeta_inv(alpha, beta, p, kPolicy));
}

void TValueStack::DoBinom_Dist() {
    bool cumulative;
    double p;
    int32_t trials, successes;
    if (!PopResBoolean(cumulative) || !PopResFloat(p) || !PopResInt(trials) ||
        !PopResInt(successes))
        return;
    if (successes < 0 || trials < successes || p < 0 || p > 1) return Push(errNum);
    const TBinomial d(trials, p);
    PushNum(cumulative ? bm::cdf(d, successes) : bm::pdf(d, successes));
}

void TValueStack::DoBinom_Inv() {
    double alpha, p;
    int32_t trials;
    if (!PopResFloat(alpha) || !PopResFloat(p) || !PopResInt(trials)) return;
    if (trials < 0 || p < 0 || p > 1 || alpha < 0 || alpha > 1) return Push(errNum);
    PushNum(BinomialInverse(trials, p, alpha));
}

void TValueStack::DoChisq_Dist(bool ARightTail) {
    bool cumulative = true;
    double df, x;
    if ((!ARightTail && !PopResBoolean(cumulative)) || !PopResFloat(df) || !PopResFloat(x)) return;
    if (x < 0 || df < 1 || df > 1E11) return Push(errNum);
    const TChiSquared d(df);
    if (ARightTail)
        PushNum(bm::cdf(bm::complement(d, x)));
    else
        PushNum(cumulative ? bm::cdf(d, x) : bm::pdf(d, x));
}

void TValueStack::DoChiSq_Inv(bool ARightTail) {
    double df, p;
    if (!PopResFloat(df) || !PopResFloat(p)) return;
    if (p < 0 || p >= 1 || df < 1 || df > 1E11) return Push(errNum);
    const TChiSquared d(df);
    PushNum(ARightTail ? bm::quantile(bm::complement(d, p)) : bm::quantile(d, p));
}

void TValueStack::DoConfidence(bool AStudent) {
    // The half width of the confidence interval of a mean: the two-sided critical value of the
    // normal distribution, or of Student's t with size - 1 degrees of freedom, times the
    // standard error.
    double size, sd, alpha;
    if (!PopResFloat(size) || !PopResFloat(sd) || !PopResFloat(alpha)) return;
    if (alpha <= 0 || alpha >= 1 || sd <= 0 || size < 1) return Push(errNum);
    if (AStudent && size == 1) return Push(errDiv0);
    const double critical = AStudent ? bm::quantile(bm::complement(TStudent(size - 1), alpha / 2))
                                     : bm::quantile(bm::complement(TNormal(0, 1), alpha / 2));
    PushNum(critical * sd / std::sqrt(size));
}

void TValueStack::DoExpon_Dist() {
    bool cumulative;
    double lambda, x;
    if (!PopResBoolean(cumulative) || !PopResFloat(lambda) || !PopResFloat(x)) return;
    if (x < 0 || lambda <= 0) return Push(errNum);
    PushNum(cumulative ? -std::expm1(-lambda * x) : lambda * std::exp(-lambda * x));
}

void TValueStack::DoF_Dist(bool ARightTail) {
    bool cumulative = true;
    int32_t df2, df1;
    double x;
    if ((!ARightTail && !PopResBoolean(cumulative)) || !PopResPosInt(df2, 1) ||
        !PopResPosInt(df1, 1) || !PopResFloat(x))
        return;
    if (x < 0) return Push(errNum);
    if (ARightTail) return PushNum(FDist(x, df1, df2));
    const TFisher d(df1, df2);
    PushNum(cumulative ? bm::cdf(d, x) : bm::pdf(d, x));
}

void TValueStack::DoF_Inv(bool ARightTail) {
    int32_t df2, df1;
    double p;
    if (!PopResPosInt(df2, 1) || !PopResPosInt(df1, 1) || !PopResFloat(p)) return;
    if (p < 0 || p >= 1) return Push(errNum);
    if (!ARightTail) return PushNum(bm::quantile(TFisher(df1, df2), p));
    // The point u = df1 x / (df2 + df1 x) whose upper beta tail is p, and 1 - u beside it.
    double rest = 0;
    const double u = bm::ibetac_inv(df1 / 2.0, df2 / 2.0, p, &rest, kPolicy);
    PushNum(df2 * u / (df1 * rest));
}

void TValueStack::DoFisher(bool AInverse) {
    double x;
    if (!PopResFloat(x)) return;
    if (AInverse) return PushNum(std::tanh(x)); // (e^2y - 1) / (e^2y + 1), without overflow
    if (x <= -1 || x >= 1) return Push(errNum);
    PushNum(std::atanh(x));
}

void TValueStack::DoGamma_Dist() {
    bool cumulative;
    double beta, alpha, x;
    if (!PopResBoolean(cumulative) || !PopResFloat(beta) || !PopResFloat(alpha) || !PopResFloat(x))
        return;
    if (x < 0 || alpha < 0 || beta < 0) return Push(errNum);
    if (cumulative && x == 0) return Push(0.0);
    if (alpha == 0 || beta == 0) return Push(errNum);
    // The density at 0 is 0 above shape 1, 1 / beta at 1 and a pole below.
    PushNum(cumulative ? bm::gamma_p(alpha, x / beta, kPolicy)
                       : bm::gamma_p_derivative(alpha, x / beta, kPolicy) / beta);
}

void TValueStack::DoGamma_Inv() {
    double beta, alpha, p;
    if (!PopResFloat(beta) || !PopResFloat(alpha) || !PopResFloat(p)) return;
    if (p < 0 || p >= 1 || alpha <= 0 || beta <= 0) return Push(errNum);
    PushNum(bm::gamma_p_inv(alpha, p, kPolicy) * beta);
}

void TValueStack::DoGammaln_Precise() {
    double x;
    if (!PopResFloat(x)) return;
    if (x <= 0) return Push(errNum);
    PushNum(bm::lgamma(x, kPolicy));
}

void TValueStack::DoHypgeom_Dist(bool AHasCumulative) {
    bool cumulative = false;
    int32_t popSize, popSuccesses, sampleSize, successes;
    if ((AHasCumulative && !PopResBoolean(cumulative)) || !PopResInt(popSize) ||
        !PopResInt(popSuccesses) || !PopResInt(sampleSize) || !PopResInt(successes))
        return;
    if (successes < 0 || sampleSize < successes || sampleSize <= 0 || popSize < sampleSize ||
        popSuccesses <= 0 || popSize < popSuccesses || popSize <= 0)
        return Push(errNum);
    // More successes than the population holds, or more failures than it holds.
    if (successes > popSuccesses || sampleSize - successes > popSize - popSuccesses)
        return Push(errNum);
    const THypergeometric d(static_cast<unsigned>(popSuccesses), static_cast<unsigned>(sampleSize),
                            static_cast<unsigned>(popSize));
    const auto k = static_cast<unsigned>(successes);
    PushNum(cumulative ? bm::cdf(d, k) : bm::pdf(d, k));
}

void TValueStack::DoLognorm_dist(bool AHasCumulative) {
    bool cumulative = true;
    double s, m, x;
    if ((AHasCumulative && !PopResBoolean(cumulative)) || !PopResFloat(s) || !PopResFloat(m) ||
        !PopResFloat(x))
        return;
    if (s <= 0 || x <= 0) return Push(errNum);
    const long double z = (std::log(static_cast<long double>(x)) - m) / s;
    if (cumulative)
        PushNum(static_cast<double>(0.5L * std::erfc(z * -0.70710678118654752440L)));
    else
        PushNum(static_cast<double>(std::exp(-z * z / 2) * 0.39894228040143267794L / s / x));
}

void TValueStack::DoLognorm_Inv() {
    double s, m, p;
    if (!PopResFloat(s) || !PopResFloat(m) || !PopResFloat(p)) return;
    if (p <= 0 || p >= 1 || s <= 0) return Push(errNum);
    PushNum(std::exp(m + s * NormalQuantile(p)));
}

void TValueStack::DoNegbinom_Dist(bool AHasCumulative) {
    bool cumulative = false;
    double p, r, k;
    if ((AHasCumulative && !PopResBoolean(cumulative)) || !PopResFloat(p) || !PopResFloat(r) ||
        !PopResFloat(k))
        return;
    if (r < 1 || k < 0 || p < 0 || p > 1) return Push(errNum);
    // Both count trials: fractional counts are truncated, as for POISSON.DIST.
    r = std::trunc(r);
    k = std::trunc(k);
    PushNum(cumulative ? bm::ibeta(r, k + 1, p, kPolicy)
                       : p / (r + k) * bm::ibeta_derivative(r, k + 1, p, kPolicy));
}

void TValueStack::DoNorm_Dist() {
    bool cumulative;
    double s, m, x;
    if (!PopResBoolean(cumulative) || !PopResFloat(s) || !PopResFloat(m) || !PopResFloat(x)) return;
    if (s <= 0) return Push(errNum);
    const TNormal d(m, s);
    PushNum(cumulative ? bm::cdf(d, x) : bm::pdf(d, x));
}

void TValueStack::DoNorm_S_Dist(bool AHasCumulative) {
    bool cumulative = true;
    double z;
    if ((AHasCumulative && !PopResBoolean(cumulative)) || !PopResFloat(z)) return;
    const TNormal d(0, 1);
    PushNum(cumulative ? bm::cdf(d, z) : bm::pdf(d, z));
}

void TValueStack::DoNorm_Inv() {
    double s, m, p;
    if (!PopResFloat(s) || !PopResFloat(m) || !PopResFloat(p)) return;
    if (p <= 0 || p >= 1 || s <= 0) return Push(errNum);
    PushNum(bm::quantile(TNormal(m, s), p));
}

void TValueStack::DoNorm_S_Inv() {
    double p;
    if (!PopResFloat(p)) return;
    if (p <= 0 || p >= 1) return Push(errNum);
    PushNum(NormalQuantile(p));
}

void TValueStack::DoPoisson_Dist() {
    // x counts events: a fractional x is truncated, as stored workbooks expect.
    bool cumulative;
    double mean, x;
    if (!PopResBoolean(cumulative) || !PopResFloat(mean) || !PopResFloat(x)) return;
    if (x < 0 || mean < 0) return Push(errNum);
    x = std::trunc(x);
    if (mean == 0) return Push(cumulative || x == 0 ? 1.0 : 0.0);
    PushNum(cumulative ? bm::gamma_q(x + 1, mean, kPolicy)
                       : bm::gamma_p_derivative(x + 1, mean, kPolicy));
}

void TValueStack::DoStandardize() {
    double s, m, x;
    if (!PopResFloat(s) || !PopResFloat(m) || !PopResFloat(x)) return;
    if (s <= 0) return Push(errNum);
    PushNum((x - m) / s);
}

void TValueStack::DoTDist() {
    int32_t tails, df;
    double x;
    if (!PopResInt(tails)) return;
    if (tails < 1 || tails > 2) return Push(errNum);
    if (!PopResInt(df) || !PopResFloat(x)) return;
    if (df < 1 || x < 0) return Push(errNum); // TDIST takes x of 0 or more only
    const double upper = bm::cdf(bm::complement(TStudent(df), x));
    PushNum(tails == 2 ? 2 * upper : upper);
}

void TValueStack::DoT_Dist(int ATails) {
    bool cumulative = true;
    int32_t df;
    double x;
    if ((ATails == 0 && !PopResBoolean(cumulative)) || !PopResInt(df) || !PopResFloat(x)) return;
    if (ATails == 0 && !cumulative) {
        if (df < 1) return Push(errDiv0);
        return PushNum(bm::pdf(TStudent(df), x));
    }
    if (df < 1 || (ATails == 2 && x < 0)) return Push(errNum);
    const TStudent d(df);
    if (ATails == 0) return PushNum(bm::cdf(d, x));
    const double upper = bm::cdf(bm::complement(d, x));
    PushNum(ATails == 2 ? 2 * upper : upper);
}

void TValueStack::DoT_Inv(bool ATwoTailed) {
    int32_t df;
    double p;
    if (!PopResPosInt(df, 1) || !PopResFloat(p)) return;
    if (p < 0 || p > 1) return Push(errNum);
    const TStudent d(df);
    PushNum(ATwoTailed ? bm::quantile(bm::complement(d, p / 2)) : bm::quantile(d, p));
}

void TValueStack::DoWeibull_Dist() {
    bool cumulative;
    double beta, alpha, x;
    if (!PopResBoolean(cumulative) || !PopResFloat(beta) || !PopResFloat(alpha) || !PopResFloat(x))
        return;
    if (x < 0 || alpha <= 0 || beta <= 0) return Push(errNum);
    if (cumulative) return PushNum(-std::expm1(-std::pow(x / beta, alpha)));
    PushNum(bm::pdf(TWeibull(alpha, beta), x));
}

void TValueStack::DoErf(int AKind) {
    double x;
    if (!PopResFloat(x)) return;
    PushNum(AKind == 0 ? bm::erfc(x, kPolicy) : bm::erf(x, kPolicy));
}

XLS5_STACK_FN(BETADIST, DoBetaDist(AArgCount, false))
XLS5_STACK_FN(BETA_DIST, DoBetaDist(AArgCount, true))
XLS5_STACK_FN(BETAINV, DoBeta_Inv(AArgCount))
XLS5_STACK_FN(BETA_INV, DoBeta_Inv(AArgCount))
XLS5_STACK_FN(BINOMDIST, DoBinom_Dist())
XLS5_STACK_FN(BINOM_DIST, DoBinom_Dist())
XLS5_STACK_FN(CRITBINOM, DoBinom_Inv())
XLS5_STACK_FN(BINOM_INV, DoBinom_Inv())
XLS5_STACK_FN(CHIDIST, DoChisq_Dist(true))
XLS5_STACK_FN(CHISQ_DIST_RT, DoChisq_Dist(true))
XLS5_STACK_FN(CHISQ_DIST, DoChisq_Dist(false))
XLS5_STACK_FN(CHISQ_INV, DoChiSq_Inv(false))
XLS5_STACK_FN(CHIINV, DoChiSq_Inv(true))
XLS5_STACK_FN(CHISQ_INV_RT, DoChiSq_Inv(true))
XLS5_STACK_FN(CONFIDENCE, DoConfidence(false))
XLS5_STACK_FN(CONFIDENCE_NORM, DoConfidence(false))
XLS5_STACK_FN(CONFIDENCE_T, DoConfidence(true))
XLS5_STACK_FN(EXPONDIST, DoExpon_Dist())
XLS5_STACK_FN(EXPON_DIST, DoExpon_Dist())
XLS5_STACK_FN(F_DIST, DoF_Dist(false))
XLS5_STACK_FN(FDIST, DoF_Dist(true))
XLS5_STACK_FN(F_DIST_RT, DoF_Dist(true))
XLS5_STACK_FN(F_INV, DoF_Inv(false))
XLS5_STACK_FN(FINV, DoF_Inv(true))
XLS5_STACK_FN(F_INV_RT, DoF_Inv(true))
XLS5_STACK_FN(FISHER, DoFisher(false))
XLS5_STACK_FN(FISHERINV, DoFisher(true))
XLS5_STACK_FN(GAMMADIST, DoGamma_Dist())
XLS5_STACK_FN(GAMMA_DIST, DoGamma_Dist())
XLS5_STACK_FN(GAMMAINV, DoGamma_Inv())
XLS5_STACK_FN(GAMMA_INV, DoGamma_Inv())
XLS5_STACK_FN(GAMMALN_PRECISE, DoGammaln_Precise())
XLS5_STACK_FN(HYPGEOMDIST, DoHypgeom_Dist(false))
XLS5_STACK_FN(HYPGEOM_DIST, DoHypgeom_Dist(true))
XLS5_STACK_FN(LOGNORM_DIST, DoLognorm_dist(true))
XLS5_STACK_FN(LOGNORMDIST, DoLognorm_dist(false))
XLS5_STACK_FN(LOGINV, DoLognorm_Inv())
XLS5_STACK_FN(LOGNORM_INV, DoLognorm_Inv())
XLS5_STACK_FN(NEGBINOMDIST, DoNegbinom_Dist(false))
XLS5_STACK_FN(NEGBINOM_DIST, DoNegbinom_Dist(true))
XLS5_STACK_FN(NORMDIST, DoNorm_Dist())
XLS5_STACK_FN(NORM_DIST, DoNorm_Dist())
XLS5_STACK_FN(NORMSDIST, DoNorm_S_Dist(false))
XLS5_STACK_FN(NORM_S_DIST, DoNorm_S_Dist(true))
XLS5_STACK_FN(NORMINV, DoNorm_Inv())
XLS5_STACK_FN(NORM_INV, DoNorm_Inv())
XLS5_STACK_FN(NORMSINV, DoNorm_S_Inv())
XLS5_STACK_FN(NORM_S_INV, DoNorm_S_Inv())
XLS5_STACK_FN(POISSON, DoPoisson_Dist())
XLS5_STACK_FN(POISSON_DIST, DoPoisson_Dist())
XLS5_STACK_FN(STANDARDIZE, DoStandardize())
XLS5_STACK_FN(TDIST, DoTDist())
XLS5_STACK_FN(T_DIST, DoT_Dist(0))
XLS5_STACK_FN(T_DIST_2T, DoT_Dist(2))
XLS5_STACK_FN(T_DIST_RT, DoT_Dist(1))
XLS5_STACK_FN(T_INV, DoT_Inv(false))
XLS5_STACK_FN(TINV, DoT_Inv(true))
XLS5_STACK_FN(T_INV_2T, DoT_Inv(true))
XLS5_STACK_FN(WEIBULL, DoWeibull_Dist())
XLS5_STACK_FN(WEIBULL_DIST, DoWeibull_Dist())
XLS5_STACK_FN(ERFC, DoErf(0))
XLS5_STACK_FN(ERFC_PRECISE, DoErf(0))
XLS5_STACK_FN(ERF_PRECISE, DoErf(1))

} // namespace xls
