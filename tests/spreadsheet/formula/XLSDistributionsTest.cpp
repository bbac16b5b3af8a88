// The statistical distributions: values against scipy.stats and mpmath (to 1e-12 relative), the
// argument tests and their errors, and the mended rules (BETA.DIST's flag and bounds, BINOM.INV's
// smallest k, CONFIDENCE.T on Student's t, ERF.PRECISE, GAMMALN.PRECISE above 171.6, a zero
// standard deviation, T.DIST's lower tail, counts of POISSON.DIST and NEGBINOM.DIST truncated).
#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/formula/XLSStatPolicy5.h"
#include "tools/xlscalc/CalcCases.h"

#include <boost/math/distributions/hypergeometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace xls::test {

namespace {

// The formula's single value as "KIND VALUE".
xlscalc::TCalcResult Eval(const std::string& AFormula) {
    // The formula goes in without a leading "=", which the tests add only in their failure
    // messages. The invariant settings are passed explicitly so that "." as decimal mark and ","
    // between arguments do not depend on the locale of the machine running the tests.
    const auto results =
        xlscalc::RunCase({"c", "", AFormula, "", 0}, rtl::TFormatSettings::Invariant());
    // The size is tested before the element is read, so an empty list never gets indexed. Any
    // count other than one yields a value-initialised result, which the caller then compares like
    // a real one.
    return results.size() == 1 ? results[0] : xlscalc::TCalcResult{};
}

} // namespace

// Values from scipy.stats; the Student t and F quantiles from mpmath at 40 digits, where scipy's
// own are off by up to 5e-9 relative (CONFIDENCE.T(0.05,1,10) is 0.71535690597066490).
TEST(XLSDistributions, ValuesAgreeWithScipy) {
    // Several rows pin argument handling as well as accuracy. BINOMDIST(2.9,5,0.5,FALSE) cuts 2.9
    // to 2 and gives 10/32, and FDIST cuts 3.9 degrees of freedom to 3, while CHISQ.DIST keeps 1.5
    // as it is. With bounds 0 and 2, BETA.DIST rescales 0.5 to 0.25, where the density is
    // 12*0.25*0.75^2 = 1.6875, and divides by the width 2 to get 0.84375. FISHERINV(400) must give
    // 1 although e^800 overflows a double, and ERFC.PRECISE(6) is so small that 1-erf(6) would
    // round to 0.
    const struct {
        const char* Formula;
        double Expected;
    } cases[] = {
        {"NORM.DIST(1.5,1,2,TRUE)", 0.5987063256829237},
        {"NORMDIST(1.5,1,2,FALSE)", 0.19333405840142465},
        {"NORM.S.DIST(-8,TRUE)", 6.22096057427174e-16},
        {"NORM.S.DIST(0,FALSE)", 0.3989422804014327},
        {"NORMSDIST(1)", 0.8413447460685429},
        {"NORM.INV(0.975,0,1)", 1.959963984540054},
        {"NORMSINV(1E-10)", -6.361340902404056},
        {"LOGNORM.DIST(2,0.5,1.2,TRUE)", 0.5639359658118673},
        {"LOGNORM.DIST(2,0.5,1.2,FALSE)", 0.16408664214188606},
        {"LOGNORMDIST(2,0.5,1.2)", 0.5639359658118673},
        {"LOGINV(0.3,0.5,1.2)", 0.8787273466509362},
        {"BINOM.DIST(3,10,0.3,TRUE)", 0.6496107184000002},
        {"BINOMDIST(2.9,5,0.5,FALSE)", 0.31249999999999983},
        {"POISSON.DIST(3,2.5,TRUE)", 0.7575761331330662},
        {"POISSON(3,2.5,FALSE)", 0.21376301724973648},
        {"EXPON.DIST(0.5,3,TRUE)", 0.7768698398515702},
        {"EXPONDIST(0.5,3,FALSE)", 0.6693904804452895},
        {"CHISQ.DIST.RT(50,3)", 7.989179244951495e-11},
        {"CHISQ.DIST(2.5,1.5,FALSE)", 0.1105581093454143},
        {"CHISQ.DIST(2.5,4,TRUE)", 0.35536420706457217},
        {"CHISQ.INV(0.95,4)", 9.487729036781154},
        {"CHIINV(1E-12,4)", 62.1997463915383},
        {"T.DIST(-1,5,TRUE)", 0.18160873382456127},
        {"T.DIST(-1,5,FALSE)", 0.21967979735098062},
        {"T.DIST.2T(2.5,7)", 0.040992218585752874},
        {"T.DIST.RT(2.5,7)", 0.020496109292876437},
        {"TDIST(30,3,1)", 4.067640213581984e-05},
        {"T.INV(0.025,10)", -2.2281388519862747},
        {"TINV(0.05,10)", 2.2281388519862747},
        {"F.DIST(1.7,3,12,TRUE)", 0.7800982767278528},
        {"F.DIST(1.7,3,12,FALSE)", 0.20133979266811464},
        {"FDIST(1.7,3.9,12)", 0.2199017232721469},
        {"F.INV(0.9,3,12)", 2.605524920830678},
        {"FINV(1E-9,3,12)", 147.04446357665472},
        {"GAMMA.DIST(4,2.5,1.5,TRUE)", 0.6234323552910233},
        {"GAMMADIST(4,2.5,1.5,FALSE)", 0.15174242533170468},
        {"GAMMA.DIST(0,1,2,FALSE)", 0.5},
        {"GAMMA.INV(0.4,2.5,1.5)", 2.7416247173561907},
        {"BETA.DIST(0.3,2,5,FALSE)", 2.1608999999999994},
        {"BETA.DIST(0.5,2,3,FALSE,0,2)", 0.84375},
        {"BETADIST(2,2,3,1,5)", 0.26171875},
        {"BETA.INV(0.26171875,2,3,0,2)", 0.5},
        {"BETAINV(0.4,2,5,1,3)", 1.4451670672308479},
        {"HYPGEOM.DIST(1,4,8,20,FALSE)", 0.36326109391124867},
        {"HYPGEOM.DIST(2,4,8,20,TRUE)", 0.8468524251805986},
        {"HYPGEOMDIST(1,4,8,20)", 0.36326109391124867},
        {"NEGBINOM.DIST(4,3,0.4,TRUE)", 0.5800960000000001},
        {"NEGBINOMDIST(4,3,0.4)", 0.1244160000000001},
        {"WEIBULL.DIST(1.5,2,3,TRUE)", 0.22119921692859515},
        {"WEIBULL(1.5,2,3,FALSE)", 0.2596002610238016},
        {"FISHER(0.75)", 0.9729550745276566},
        {"FISHERINV(400)", 1.0},
        {"GAMMALN.PRECISE(200)", 857.9336698258575},
        {"ERF.PRECISE(0.5)", 0.5204998778130465},
        {"ERFC(0.5)", 0.4795001221869535},
        {"ERFC.PRECISE(6)", 2.1519736712498916e-17},
        {"STANDARDIZE(42,40,1.5)", 1.3333333333333333},
        {"CONFIDENCE(0.05,2.5,50)", 0.6929519121748391},
        {"CONFIDENCE.T(0.05,1,10)", 0.7153569059706649},
        {"CONFIDENCE.NORM(0.05,1,10)", 0.6197950323045617},
    };
    for (const auto& c : cases) {
        const auto r = Eval(c.Formula);
        // This has to be an ASSERT: for an error result the value is text such as "#NUM!", and
        // std::stod would throw on it. The price is that the first row without a number ends the
        // test, so later rows are not reported.
        ASSERT_EQ(r.Kind, 'n') << "=" << c.Formula << " gives " << r.Value;
        const double v = std::stod(r.Value);
        // The tolerance scales with the expected value, so a tail of 8e-11 is held to about 8e-23
        // instead of passing against any tiny number. The fabs matters for rows such as
        // T.INV(0.025,10), whose negative expectation would otherwise make the tolerance negative
        // and fail every result.
        EXPECT_NEAR(v, c.Expected, 1e-12 * std::fabs(c.Expected)) << "=" << c.Formula;
    }
}

// Results are compared as text, so this table takes values that print exactly, error codes, and
// formulas that compare two calls themselves and yield "b TRUE". Values that need a tolerance
// belong in the table of the test above.
TEST(XLSDistributions, ExactValuesAndErrors) {
    // Worked rows: BINOM.INV(10,0.5,0.3) is 4 because the cumulative probability is 176/1024 =
    // 0.172 at 3 and 386/1024 = 0.377 at 4. BETADIST(0.5,2,3) is 6*0.25-8*0.125+3*0.0625 = 0.6875.
    // HYPGEOM.DIST(0,18,15,20,TRUE) is #NUM! because a sample of 18 from 20 with only 5 failures
    // holds at least 13 successes. The error code depends on the function and even the flag: zero
    // degrees of freedom give #VALUE! in F.DIST, but #DIV/0! or #NUM! in T.DIST.
    const struct {
        const char* Formula;
        // The kind is one letter, as the rows show: n for a number, b for a boolean and e for an
        // error. Exactly one blank separates it from the value.
        const char* Expected; // "KIND VALUE"
    } cases[] = {
        // Mended: the flag is BETA.DIST's fourth argument and A, B rescale x.
        {"BETA.DIST(0.5,2,3,TRUE,0,2)", "n 0.26171875"},
        {"BETADIST(0.5,2,3)", "n 0.6875"},
        {"BETA.DIST(0.5,2,3,TRUE)", "n 0.6875"},
        {"BETA.DIST(0.5,2,3,FALSE)", "n 1.5"},
        {"BETA.DIST(1.5,2,3,TRUE)", "e #NUM!"},
        {"BETA.DIST(0.5,2,3,TRUE,1,1)", "e #NUM!"},
        {"BETA.DIST(0.5,0,3,TRUE)", "e #NUM!"},
        {"BETAINV(0,2,3)", "e #NUM!"},
        {"BETAINV(1,2,3)", "e #NUM!"},
        {"BETA.INV(0.5,2,3,2,1)", "e #NUM!"},
        // Mended: the smallest k whose cumulative probability reaches alpha.
        {"BINOM.INV(10,0.5,0.3)", "n 4"},
        {"CRITBINOM(10,0.5,0.3)", "n 4"},
        {"BINOM.INV(10,0.5,0.5)", "n 5"},
        {"BINOM.INV(10,0.5,0)", "n 0"},
        {"BINOM.INV(10,0.5,1)", "n 10"},
        {"BINOM.INV(10,0.5,1.1)", "e #NUM!"},
        {"BINOM.INV(10,0,0.5)", "n 0"},
        {"BINOM.INV(10,1,0.5)", "n 10"},
        {"BINOM.INV(2000000000,0.5,0.5)", "n 1000000000"},
        {"BINOM.DIST(3,2,0.5,TRUE)", "e #NUM!"},
        {"BINOM.DIST(2,5,1.5,TRUE)", "e #NUM!"},
        {"BINOM.DIST(\"a\",5,0.5,TRUE)", "e #VALUE!"},
        {"BINOM.DIST(2,5,#N/A,TRUE)", "e #N/A"},
        {"CHISQ.DIST.RT(0,3)", "n 1"},
        {"CHISQ.DIST(0,3,TRUE)", "n 0"},
        {"CHISQ.DIST(1,1E+11,TRUE)", "n 0"},
        {"CHISQ.DIST(1,1.1E+11,TRUE)", "e #NUM!"},
        {"CHISQ.DIST(-1,3,TRUE)", "e #NUM!"},
        {"CHISQ.INV(1,2)", "e #NUM!"},
        {"CHISQ.INV.RT(1,2)", "e #NUM!"},
        {"CHISQ.INV(0,2)", "n 0"},
        {"CONFIDENCE.NORM(0.05,1,0.5)", "e #NUM!"},
        {"CONFIDENCE(0,1,10)", "e #NUM!"},
        {"CONFIDENCE.T(0.05,1,1)", "e #DIV/0!"},
        {"EXPON.DIST(-1,3,TRUE)", "e #NUM!"},
        {"EXPON.DIST(1,0,TRUE)", "e #NUM!"},
        {"F.DIST.RT(0,2,3)", "n 1"},
        {"F.DIST(1,0,3,TRUE)", "e #VALUE!"},
        {"F.DIST(1,2.7,3,TRUE)=F.DIST(1,2,3,TRUE)", "b TRUE"},
        {"F.DIST(-1,2,3,TRUE)", "e #NUM!"},
        {"F.INV(1,2,3)", "e #NUM!"},
        {"FINV(0,2,3)", "e #NUM!"},
        {"FISHER(1)", "e #NUM!"},
        {"FISHER(-1)", "e #NUM!"},
        {"FISHER(0)", "n 0"},
        {"FISHERINV(0)", "n 0"},
        {"FISHERINV(-800)", "n -1"},
        {"GAMMA.DIST(0,2,3,TRUE)", "n 0"},
        {"GAMMA.DIST(0,2,3,FALSE)", "n 0"},
        {"GAMMA.DIST(0,0.5,3,FALSE)", "e #NUM!"},
        {"GAMMA.DIST(1,0,3,TRUE)", "e #NUM!"},
        {"GAMMA.DIST(-1,2,3,TRUE)", "e #NUM!"},
        {"GAMMA.INV(1,2,3)", "e #NUM!"},
        // Mended: the log-gamma function, not the logarithm of an overflowing gamma.
        {"GAMMALN.PRECISE(1)", "n 0"},
        {"GAMMALN.PRECISE(0)", "e #NUM!"},
        {"HYPGEOM.DIST(1,21,8,20,FALSE)", "e #NUM!"},
        {"HYPGEOM.DIST(5,6,4,20,FALSE)", "e #NUM!"},
        {"HYPGEOM.DIST(0,18,15,20,TRUE)", "e #NUM!"},
        {"LOGNORM.DIST(0,0,1,TRUE)", "e #NUM!"},
        {"LOGNORM.DIST(1,0,1,TRUE)", "n 0.5"},
        {"LOGNORM.INV(0,0,1)", "e #NUM!"},
        {"NEGBINOM.DIST(2,0.5,0.5,TRUE)", "e #NUM!"},
        {"NEGBINOM.DIST(2.5,3.7,0.5,TRUE)=NEGBINOM.DIST(2,3,0.5,TRUE)", "b TRUE"},
        {"NORM.S.DIST(0,TRUE)", "n 0.5"},
        {"NORMSDIST(0)", "n 0.5"},
        {"NORM.S.INV(0)", "e #NUM!"},
        {"NORM.S.INV(1)", "e #NUM!"},
        {"NORM.INV(0.5,3,2)", "n 3"},
        {"NORM.INV(0,3,2)", "e #NUM!"},
        {"NORM.DIST(1,0,0,TRUE)", "e #NUM!"},
        {"NORM.DIST(1,0,-1,TRUE)", "e #NUM!"},
        {"POISSON.DIST(-1,2,TRUE)", "e #NUM!"},
        {"POISSON.DIST(2.5,2,TRUE)=POISSON.DIST(2,2,TRUE)", "b TRUE"},
        {"POISSON.DIST(0,0,FALSE)", "n 1"},
        {"POISSON.DIST(3,0,TRUE)", "n 1"},
        // Mended: a standard deviation of 0 is #NUM!, not an infinity.
        {"STANDARDIZE(1,0,0)", "e #NUM!"},
        {"STANDARDIZE(1,0,-1)", "e #NUM!"},
        {"TDIST(1,2,3)", "e #NUM!"},
        {"TDIST(-1,2,1)", "e #NUM!"},
        {"TDIST(1,2,2)=T.DIST.2T(1,2)", "b TRUE"},
        {"TDIST(1,2,2)=2*T.DIST.RT(1,2)", "b TRUE"},
        {"T.DIST(1,0,FALSE)", "e #DIV/0!"},
        {"T.DIST(1,0,TRUE)", "e #NUM!"},
        {"T.DIST.2T(-1,2)", "e #NUM!"},
        {"T.INV(0.5,3)", "n 0"},
        {"T.INV(0.5,0)", "e #VALUE!"},
        {"T.INV(0,3)", "e #NUM!"},
        {"T.INV.2T(0.05,10)=-T.INV(0.025,10)", "b TRUE"},
        {"WEIBULL.DIST(0,2,1,FALSE)", "n 0"},
        {"WEIBULL.DIST(0,1,2,FALSE)", "n 0.5"},
        {"WEIBULL.DIST(1,0,1,TRUE)", "e #NUM!"},
        {"ERFC(\"x\")", "e #VALUE!"},
    };
    for (const auto& c : cases) {
        const auto r = Eval(c.Formula);
        // The kind is a single character, so it is made a string first; adding it straight to " "
        // would be pointer arithmetic. Nothing is parsed here, so a plain EXPECT is enough and one
        // bad row does not hide the rest.
        EXPECT_EQ(std::string(1, r.Kind) + " " + r.Value, c.Expected) << "=" << c.Formula;
    }
}

// Populations beyond 100,000 take the saddle-point form, whose time does not grow with the
// population: it agrees with Boost's own to 1e-12 relative (pdf and cdf, both tails, small and
// large samples), and with exact values from mpmath at 40 digits where Boost is slow (a
// population near 2^31 took Boost 1.5 s).
TEST(XLSDistributions, HypergeometricOfLargePopulationsAgreesWithBoost) {
    using THypergeometric = boost::math::hypergeometric_distribution<double, TXLSStatPolicy>;
    // The rows cover both sides of the switch, with populations of 100001 just beyond it and one
    // of exactly 100000. They also cover the ends of the range of x: 0 of 5, and 5 of 5 in 300000,
    // whose probability is about 5e-26 and shows why the tolerance must be relative.
    const struct {
        unsigned x, r, n, N; // successes, successes in the population, sample, population
    } cases[] = {
        {1, 4, 8, 200001},
        {3, 50, 1000, 100001},
        {10, 1000, 1000, 1000000},
        {500, 1000, 500000, 1000000},
        {0, 5, 5, 300000},
        {5, 5, 5, 300000},
        {2, 7, 1000, 2000000},
        {49, 100, 50000, 100003},
        {1000, 2000, 500000, 1000000},
        {30, 4000, 1000, 120000},
        {12, 120000, 12, 500000},
        {0, 1, 1, 100001},
        {100, 20000, 20000, 4000000},
        {40, 200, 20000, 100000},
    };
    for (const auto& c : cases) {
        // Boost's constructor takes the successes in the population, then the sample, then the
        // population, which is the order of the row's last three fields.
        const THypergeometric d(c.r, c.n, c.N);
        // The worksheet function wants the sample before the successes in the population, so n and
        // r change places here. The first row becomes "1,8,4,200001".
        const std::string args = std::to_string(c.x) + "," + std::to_string(c.n) + "," +
                                 std::to_string(c.r) + "," + std::to_string(c.N);
        // Each row runs twice, once for the probability of exactly x and once for the sum up to x,
        // since either can go wrong alone.
        for (const bool cumulative : {false, true}) {
            const std::string f = "HYPGEOM.DIST(" + args + (cumulative ? ",TRUE)" : ",FALSE)");
            const auto r = Eval(f);
            ASSERT_EQ(r.Kind, 'n') << "=" << f << " gives " << r.Value;
            // The unqualified cdf and pdf are found through the namespace of their argument d, so
            // no using declaration is needed.
            const double expected = cumulative ? cdf(d, c.x) : pdf(d, c.x);
            EXPECT_NEAR(std::stod(r.Value), expected, 1e-12 * expected) << "=" << f;
        }
    }
    // The first row is close to 8*4/1107296276 = 2.89e-8. In the last, x is a valid count, as at
    // least 900000000 successes must be drawn, but it lies over 7000 standard deviations below the
    // mean of about 1.07e9, so the sum underflows to 0.
    const struct {
        const char* Formula;
        double Expected;
    } exact[] = {
        {"HYPGEOM.DIST(1,8,4,1107296276,FALSE)", 2.8899220639225158748e-8},
        {"HYPGEOMDIST(100,20000,20000,4000000)", 0.040061301648145958376},
        {"HYPGEOM.DIST(1000000000,1500000000,1500000000,2100000000,TRUE)", 0},
    };
    for (const auto& c : exact) {
        const auto r = Eval(c.Formula);
        ASSERT_EQ(r.Kind, 'n') << "=" << c.Formula << " gives " << r.Value;
        // The limit is ten times tighter than against Boost, because these references carry more
        // digits than a double holds. For the row expecting 0 the tolerance is 0 too, so the
        // result must be exactly zero and not merely tiny.
        EXPECT_NEAR(std::stod(r.Value), c.Expected, 1e-13 * c.Expected) << "=" << c.Formula;
    }
}

} // namespace xls::test
