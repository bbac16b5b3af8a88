// The statistical tests: the probabilities of the t-test (T.TEST, TTEST), the z-test (Z.TEST,
// ZTEST), the F-test (F.TEST, FTEST) and the chi-squared test (CHISQ.TEST, CHITEST). The t and z
// tests work on collected numbers, the F-test on the numbers of each range, the chi-squared
// test on the positions where both ranges hold numbers.
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSStatPolicy5.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace xls {

namespace bm = boost::math;

namespace {

using TNormal = bm::normal_distribution<double, TXLSStatPolicy>;
using TStudent = bm::students_t_distribution<double, TXLSStatPolicy>;

// Marks a test whose data has no spread; Ttest and Ztest turn it into #DIV/0!.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The mean and the sample variance (divisor n - 1) of at least two values, in two passes.
void MeanVar(const std::vector<double>& V, double& AMean, double& AVar) {
    // Callers check the size first, since one value would give 0 / 0. For 2, 4 and 9 the mean is 5
    // and the variance (9 + 1 + 16) / 2 = 13.
    double s = 0;
    for (double x : V)
        s += x;
    AMean = s / static_cast<double>(V.size());
    double q = 0;
    for (double x : V)
        q += (x - AMean) * (x - AMean);
    AVar = q / static_cast<double>(V.size() - 1);
}

// A plain value fails here, while a single cell passes and is left to the later count checks.
bool Shaped(const TXLSFormulaValue& AValue) {
    return AValue.RefType == xfrtRef || AValue.RefType == xfrtArea || AValue.RefType == xfrtXArea ||
           AValue.RefType == xfrtArray;
}

} // namespace

// Relies on Ttest for its preconditions: two or more values in each list, and equal lengths for
// type 1, where AArr2 is indexed by the size of AArr1.
double TValueStack::TTest(const std::vector<double>& AArr1, const std::vector<double>& AArr2,
                          int32_t ATails, int32_t AType) {
    const auto n1 = static_cast<double>(AArr1.size()), n2 = static_cast<double>(AArr2.size());
    double t = 0, df = 0;
    if (AType == 1) { // paired: the differences against 0
        std::vector<double> d(AArr1.size());
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = AArr1[i] - AArr2[i];
        double m, v;
        MeanVar(d, m, v);
        // Equal differences leave nothing to divide by. Differences 1, 2 and 3 give m = 2, v = 1,
        // t = 2 / sqrt(1 / 3) = 3.46 and df = 2.
        if (v == 0) return kNaN;
        t = m / std::sqrt(v / n1);
        df = n1 - 1;
    } else {
        double m1, v1, m2, v2;
        MeanVar(AArr1, m1, v1);
        MeanVar(AArr2, m2, v2);
        double se2;
        if (AType == 2) { // pooled variance
            df = n1 + n2 - 2;
            // With sizes 3 and 5 and variances 1 and 4, df is 6, the pooled variance (2 + 16) / 6
            // = 3, and se2 = 3 * (1/3 + 1/5) = 1.6.
            se2 = ((n1 - 1) * v1 + (n2 - 1) * v2) / df * (1 / n1 + 1 / n2);
        } else { // unequal variances, Welch-Satterthwaite degrees of freedom
            const double a = v1 / n1, b = v2 / n2;
            se2 = a + b;
            // Usually a fraction, and kept as one: a = 1 and b = 3 from four values each give 16 /
            // (1/3 + 9/3) = 4.8. Two zero variances make this 0 / 0, which the se2 test below
            // catches before df is used.
            df = se2 * se2 / (a * a / (n1 - 1) + b * b / (n2 - 1));
        }
        if (se2 == 0) return kNaN;
        t = (m1 - m2) / std::sqrt(se2);
    }
    // The sign of t is dropped, so the order of the samples does not matter and a one-tailed
    // result stays at or below 0.5.
    return ATails * bm::cdf(bm::complement(TStudent(df), std::fabs(t)));
}

double TValueStack::ZTest(const std::vector<double>& AArr, double x, double ASigma,
                          bool AHasSigma) {
    const auto n = static_cast<double>(AArr.size());
    double m, v;
    MeanVar(AArr, m, v);
    // A given sigma replaces the sample deviation. Four values with mean 12, x = 10 and sigma 2
    // give se = 1 and z = 2, so p is about 0.023. The sign is kept: a mean below x gives p above
    // 0.5.
    const double se = AHasSigma ? ASigma / std::sqrt(n) : std::sqrt(v / n);
    if (se == 0) return kNaN;
    return bm::cdf(bm::complement(TNormal(0, 1), (m - x) / se));
}

void fn::Ttest(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t type, tails;
    // Arguments come off the stack last first: type, tails, then the second and the first sample.
    if (!S.PopResInt(type) || !S.PopResInt(tails)) return;
    if (type < 1 || type > 3 || tails < 1 || tails > 2) return S.Push(errNum);
    std::vector<double> a2, a1;
    if (!S.CollectValues(a2) || !S.CollectValues(a1)) return;
    if (a1.size() < 2 || a2.size() < 2 || (type == 1 && a1.size() != a2.size()))
        return S.Push(errNA);
    const double p = S.TTest(a1, a2, tails, type);
    // Must come before PushNum, which would show not-a-number as #NUM!.
    if (std::isnan(p)) return S.Push(errDiv0);
    S.PushNum(p);
}

void fn::Ztest(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double sigma = 0, x;
    bool hasSigma = false;
    if (AArgCount >= 3) {
        // An argument left empty still occupies the stack and has to be popped before x can be
        // reached.
        if (S.PeekRes(0).IsMissing()) {
            S.PopRes();
        } else {
            if (!S.PopResFloat(sigma)) return;
            hasSigma = true;
        }
    }
    if (!S.PopResFloat(x)) return;
    std::vector<double> v;
    if (!S.CollectValues(v)) return;
    // The order decides which error wins: a single value with a negative sigma gives #NUM!, not
    // #DIV/0!.
    if (v.empty()) return S.Push(errNA);
    if (hasSigma && sigma == 0) return S.Push(errDiv0);
    if (hasSigma && sigma < 0) return S.Push(errNum);
    if (v.size() == 1) return S.Push(errDiv0);
    const double p = S.ZTest(v, x, sigma, hasSigma);
    if (std::isnan(p)) return S.Push(errDiv0);
    S.PushNum(p);
}

void fn::Ftest(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue v2 = S.PopRes();
    const TXLSFormulaValue v1 = S.PopRes();
    if (!Shaped(v1) || !Shaped(v2)) return S.Push(errNA);
    // Only the first range is counted here; a second one that is too small ends in #NUM! below.
    if (S.AreaCellCount(v1) <= 1) return S.Push(errDiv0);
    // Two independent samples: the numbers of each range, whatever stands beside them.
    auto numbers = [&S](const TXLSFormulaValue& AValue) {
        std::vector<double> v;
        // The stack's one iterator is shared, so each range is copied out before the next walk
        // begins.
        S.Iterator().BeginIterate(AValue, false);
        while (S.Iterator().Next())
            if (S.Iterator().Result().ValType == xfvtFloat)
                v.push_back(S.Iterator().Result().vFloat);
        return v;
    };
    const std::vector<double> a = numbers(v1), b = numbers(v2);
    if (a.size() < 2 || b.size() < 2) return S.Push(errNum);
    double ma, va, mb, vb;
    MeanVar(a, ma, va);
    MeanVar(b, mb, vb);
    if (va == 0 || vb == 0) return S.Push(errNA);
    const double upper =
        S.FDist(va / vb, static_cast<double>(a.size() - 1), static_cast<double>(b.size() - 1));
    // Doubling the smaller tail makes the test two-sided: upper = 0.97 gives 2 * 0.03 = 0.06.
    S.PushNum(2 * std::min(upper, 1 - upper));
}

void fn::Chitest(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue expected = S.PopRes();
    const TXLSFormulaValue actual = S.PopRes();
    if (!S.AreasEqualSize(expected, actual) || S.AreaCellCount(expected) <= 1) return S.Push(errNA);
    double x = 0;
    S.Iterator().BeginIterate(expected, actual, false);
    while (S.Iterator().Next()) {
        const TXLSFormulaValue &e = S.Iterator().Result(), &a = S.Iterator().Linked()->Result();
        if (e.ValType != xfvtFloat || a.ValType != xfvtFloat) continue;
        // The first unusable expected value ends the walk, and the linked iterator is cleared on
        // this exit too.
        if (e.vFloat == 0 || e.vFloat < 0) {
            S.Iterator().ClearLinked();
            return S.Push(e.vFloat == 0 ? errDiv0 : errNum);
        }
        x += (a.vFloat - e.vFloat) * (a.vFloat - e.vFloat) / e.vFloat;
    }
    S.Iterator().ClearLinked();
    int32_t cols = 1, rows = 1;
    if (expected.RefType == xfrtArray) {
        cols = expected.Array()->Width();
        rows = expected.Array()->Height();
    } else {
        cols = expected.Col2 - expected.Col1 + 1;
        rows = expected.Row2 - expected.Row1 + 1;
    }
    // Taken from the shape of the range, not from the pairs used: 3 rows by 4 columns give 6, a
    // single row or column of 5 gives 4. The count check above keeps it at 1 or more.
    const double df = rows >= 2 && cols >= 2 ? double(rows - 1) * (cols - 1)
                      : rows >= 2            ? rows - 1
                                             : cols - 1;
    // The regularized upper gamma function is the chi-squared upper tail: df = 2 and x = 4 give
    // exp(-2), about 0.135.
    S.PushNum(bm::gamma_q(df / 2, x / 2, TXLSStatPolicy()));
}

} // namespace xls
