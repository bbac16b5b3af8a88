// Correlation and regression: the pair functions (CORREL, PEARSON, RSQ, COVAR, COVARIANCE.P/.S,
// SLOPE, INTERCEPT, FORECAST, STEYX), which walk two ranges side by side and count a position
// only when both values there are numbers, and the least-squares functions (LINEST, LOGEST, TREND,
// GROWTH) on collected lists. Sums are taken about the means, in two passes.
#include "spreadsheet/formula/XLSRegression5.h"

#include "spreadsheet/formula/XLSFuncDispatch5.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace xls {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The moments of the numbers paired by a walk of two ranges.
struct TPairMoments {
    int64_t N = 0;
    double M1 = 0, M2 = 0;            // the means
    double S11 = 0, S22 = 0, S12 = 0; // sums of squared and multiplied deviations
};

// The moments of the ranges AV1 and AV2, the values of AV1 as "1" (of AV2, ASwap); false after
// pushing the error.
bool PairMoments(TValueStack& S, const TXLSFormulaValue& AV1, const TXLSFormulaValue& AV2,
                 bool ASwap, TPairMoments& AM) {
    if (!S.AreasEqualSize(AV1, AV2)) {
        S.Push(errNA);
        return false;
    }
    const TXLSFormulaValue& a = ASwap ? AV2 : AV1;
    const TXLSFormulaValue& b = ASwap ? AV1 : AV2;
    double sum1 = 0, sum2 = 0;
    AM.N = S.Sum2Arrays(a, b, sum1, sum2);
    if (AM.N == 0) {
        S.Push(errDiv0);
        return false;
    }
    AM.M1 = sum1 / static_cast<double>(AM.N);
    AM.M2 = sum2 / static_cast<double>(AM.N);
    TValStackIterator& it = S.Iterator();
    it.BeginIterate(a, b, false);
    while (it.Next()) {
        const TXLSFormulaValue &x = it.Result(), &y = it.Linked()->Result();
        if (x.ValType != xfvtFloat || y.ValType != xfvtFloat) continue;
        const double d1 = x.vFloat - AM.M1, d2 = y.vFloat - AM.M2;
        AM.S11 += d1 * d1;
        AM.S22 += d2 * d2;
        AM.S12 += d1 * d2;
    }
    it.ClearLinked();
    return true;
}

// Pops the function's two range arguments (the last first) and takes their moments.
bool PopPairMoments(TValueStack& S, bool ASwap, TPairMoments& AM) {
    const TXLSFormulaValue v2 = S.PopRes();
    const TXLSFormulaValue v1 = S.PopRes();
    return PairMoments(S, v1, v2, ASwap, AM);
}

// A const or stats flag: a missing argument keeps ADefault; false after pushing the error.
bool PopFlag(TValueStack& S, bool& AValue, bool ADefault) {
    if (S.PeekRes(0).IsMissing()) {
        S.PopRes();
        AValue = ADefault;
        return true;
    }
    return S.PopResBoolean(AValue);
}

// Collects the next argument into AValues, or pops a missing one leaving AValues empty and
// APresent false; false after pushing an error met.
bool CollectOptional(TValueStack& S, std::vector<double>& AValues, bool& APresent) {
    APresent = !S.PeekRes(0).IsMissing();
    if (APresent) return S.CollectValues(AValues);
    S.PopRes();
    return true;
}

// The width and height of an argument: an area's or array's, 1 x 1 for anything else.
void ArgShape(const TXLSFormulaValue& AValue, int32_t& AW, int32_t& AH) {
    AW = AH = 1;
    if (AValue.RefType == xfrtArea || AValue.RefType == xfrtXArea) {
        AW = AValue.Col2 - AValue.Col1 + 1;
        AH = AValue.Row2 - AValue.Row1 + 1;
    } else if (AValue.RefType == xfrtArray) {
        AW = AValue.Array()->Width();
        AH = AValue.Array()->Height();
    }
}

void AddNumber(TXLSArrayItem& AArr, int32_t ACol, int32_t ARow, double AValue,
               TXc12CellError AError = errNum) {
    if (std::isfinite(AValue))
        AArr.Add(ACol, ARow, AValue);
    else
        AArr.Add(ACol, ARow, AError);
}

std::vector<double> OneToN(std::size_t N) {
    std::vector<double> v(N);
    for (std::size_t i = 0; i < N; ++i)
        v[i] = static_cast<double>(i + 1);
    return v;
}

} // namespace

// ---- The line fit ------------------------------------------------------------------------------

bool LinEst(const std::vector<double>& AKnownY, const std::vector<double>& AKnownX,
            TLinEstData& ALF, bool AErrorStats, bool AConst) {
    ALF = TLinEstData{};
    const std::size_t n = AKnownY.size();
    if (n == 0 || AKnownX.size() != n) return false;
    long double mx = 0, my = 0;
    if (AConst) {
        for (std::size_t i = 0; i < n; ++i) {
            mx += AKnownX[i];
            my += AKnownY[i];
        }
        mx /= static_cast<long double>(n);
        my /= static_cast<long double>(n);
    }
    long double sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long double dx = AKnownX[i] - mx, dy = AKnownY[i] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    if (!(sxx > 0 && syy > 0)) return false;
    const long double b1 = sxy / sxx, b0 = my - mx * b1;
    ALF.B1 = static_cast<double>(b1);
    ALF.B0 = static_cast<double>(b0);
    if (!AErrorStats) return true;
    long double sse = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long double r = AKnownY[i] - (b0 + b1 * AKnownX[i]);
        sse += r * r;
    }
    const long double ssr = b1 * sxy;
    ALF.SSr = static_cast<double>(ssr);
    ALF.SSe = static_cast<double>(sse);
    ALF.R2 = static_cast<double>(ssr / syy);
    ALF.df = static_cast<int32_t>(n) - (AConst ? 2 : 1);
    if (ALF.df <= 0) { // no degrees of freedom: the spread statistics do not exist
        ALF.sigma = ALF.seB0 = ALF.seB1 = ALF.F0 = kNaN;
        return true;
    }
    const long double sigma = std::sqrt(sse / ALF.df);
    ALF.sigma = static_cast<double>(sigma);
    ALF.F0 = sse != 0 ? static_cast<double>(ssr * ALF.df / sse) : 1.7E308;
    ALF.seB1 = static_cast<double>(sigma / std::sqrt(sxx));
    ALF.seB0 = AConst ? static_cast<double>(sigma * std::sqrt(1.0L / n + mx * mx / sxx)) : kNaN;
    return true;
}

bool LogEst(const std::vector<double>& AKnownY, const std::vector<double>& AKnownX,
            TLinEstData& ALF, bool AErrorStats, bool AConst) {
    ALF = TLinEstData{};
    std::vector<double> ly(AKnownY.size());
    for (std::size_t i = 0; i < AKnownY.size(); ++i) {
        if (!(AKnownY[i] > 0)) return false;
        ly[i] = std::log(AKnownY[i]);
    }
    if (!LinEst(ly, AKnownX, ALF, AErrorStats, AConst)) return false;
    ALF.B0 = std::exp(ALF.B0);
    ALF.B1 = std::exp(ALF.B1);
    return true;
}

// ---- The pair functions ------------------------------------------------------------------------

int64_t TValueStack::Sum2Arrays(const TXLSFormulaValue& AFV1, const TXLSFormulaValue& AFV2,
                                double& ASum1, double& ASum2) {
    ASum1 = ASum2 = 0;
    int64_t n = 0;
    FIterator.BeginIterate(AFV1, AFV2, false);
    while (FIterator.Next()) {
        const TXLSFormulaValue &a = FIterator.Result(), &b = FIterator.Linked()->Result();
        if (a.ValType != xfvtFloat || b.ValType != xfvtFloat) continue;
        ASum1 += a.vFloat;
        ASum2 += b.vFloat;
        ++n;
    }
    FIterator.ClearLinked();
    return n;
}

static void DoCorrel(TValueStack& S, bool ARsq) {
    TPairMoments m;
    if (!PopPairMoments(S, false, m)) return;
    if (m.S11 == 0 || m.S22 == 0) return S.Push(errDiv0);
    const double r = m.S12 / std::sqrt(m.S11 * m.S22);
    S.PushNum(ARsq ? r * r : r);
}

static void DoCovariance(TValueStack& S, bool ASample) {
    TPairMoments m;
    if (!PopPairMoments(S, false, m)) return;
    if (ASample && m.N < 2) return S.Push(errDiv0);
    S.PushNum(m.S12 / static_cast<double>(ASample ? m.N - 1 : m.N));
}

static void DoSlope(TValueStack& S, bool AIntercept) {
    TPairMoments m; // 1: the x values, 2: the y values
    if (!PopPairMoments(S, true, m)) return;
    if (m.S11 == 0) return S.Push(errDiv0);
    const double b = m.S12 / m.S11;
    S.PushNum(AIntercept ? m.M2 - m.M1 * b : b);
}

void fn::Forecast(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    // FORECAST(x, y values, x values): the ranges are popped first, x read before they are
    // looked at.
    const TXLSFormulaValue xs = S.PopRes();
    const TXLSFormulaValue ys = S.PopRes();
    double x;
    if (!S.PopResFloat(x)) return;
    TPairMoments m;
    if (!PairMoments(S, ys, xs, true, m)) return;
    if (m.S11 <= 0) return S.Push(errDiv0);
    const double b = m.S12 / m.S11;
    S.PushNum(x * b + (m.M2 - m.M1 * b));
}

void fn::Steyx(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    TPairMoments m; // 1: the y values, 2: the x values
    if (!PopPairMoments(S, false, m)) return;
    if (m.N < 3 || m.S22 == 0) return S.Push(errDiv0);
    // A line through every point leaves no residual; rounding must not make it negative.
    const double rss = std::max(0.0, m.S11 - m.S12 * m.S12 / m.S22);
    S.PushNum(std::sqrt(rss / static_cast<double>(m.N - 2)));
}

// ---- The least-squares functions ---------------------------------------------------------------

static void DoLinest(TValueStack& S, int32_t AArgCount, bool ALog) {
    bool stats = false, cnst = true;
    if (AArgCount >= 4 && !PopFlag(S, stats, false)) return;
    if (AArgCount >= 3 && !PopFlag(S, cnst, true)) return;
    std::vector<double> xs, ys;
    bool haveX = false;
    if (AArgCount >= 2 && !CollectOptional(S, xs, haveX)) return;
    if (!S.CollectValues(ys)) return;
    if (!haveX) xs = OneToN(ys.size());
    if (xs.size() != ys.size()) return S.Push(errRef);
    if (ys.size() <= 1) return S.Push(errNum);
    TLinEstData lf;
    if (!(ALog ? LogEst(ys, xs, lf, stats, cnst) : LinEst(ys, xs, lf, stats, cnst)))
        return S.Push(errNum);
    auto arr = std::make_unique<TXLSArrayItem>(2, stats ? 5 : 1);
    AddNumber(*arr, 0, 0, lf.B1);
    AddNumber(*arr, 1, 0, lf.B0);
    if (stats) {
        AddNumber(*arr, 0, 1, lf.seB1);
        AddNumber(*arr, 1, 1, lf.seB0, cnst ? errNum : errNA);
        AddNumber(*arr, 0, 2, lf.R2);
        AddNumber(*arr, 1, 2, lf.sigma);
        AddNumber(*arr, 0, 3, lf.F0);
        AddNumber(*arr, 1, 3, lf.df);
        AddNumber(*arr, 0, 4, lf.SSr);
        AddNumber(*arr, 1, 4, lf.SSe);
    }
    S.Push(std::move(arr));
}

static void DoTrend(TValueStack& S, int32_t AArgCount, bool AGrowth) {
    // The result takes the shape of the new x values, else of the x values, else of the y
    // values.
    int32_t w = 1, h = 1;
    int32_t shapeArg = 0;
    for (int32_t i = std::min(AArgCount, 3) - 1; i > 0 && shapeArg == 0; --i)
        if (!S.Arg(i).IsMissing()) shapeArg = i;
    ArgShape(S.Arg(shapeArg), w, h);
    bool cnst = true;
    if (AArgCount >= 4 && !PopFlag(S, cnst, true)) return;
    std::vector<double> newXs, xs, ys;
    bool haveNew = false, haveX = false;
    if (AArgCount >= 3 && !CollectOptional(S, newXs, haveNew)) return;
    if (AArgCount >= 2 && !CollectOptional(S, xs, haveX)) return;
    if (!S.CollectValues(ys)) return;
    if (!haveX) xs = OneToN(ys.size());
    if (!haveNew) newXs = xs;
    if (xs.size() != ys.size()) return S.Push(errRef);
    if (ys.size() <= 1) return S.Push(errNum);
    if (newXs.empty()) return S.Push(errValue);
    const std::size_t n = ys.size();
    double a = 0, b = 0;
    if (AGrowth) {
        TLinEstData lf;
        if (!LogEst(ys, xs, lf, false, cnst)) return S.Push(errNum);
        a = lf.B0, b = lf.B1;
    } else {
        double mx = 0, my = 0;
        if (cnst) {
            for (std::size_t i = 0; i < n; ++i)
                mx += xs[i], my += ys[i];
            mx /= static_cast<double>(n);
            my /= static_cast<double>(n);
        }
        double sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sxx += (xs[i] - mx) * (xs[i] - mx);
            sxy += (xs[i] - mx) * (ys[i] - my);
        }
        if (sxx <= 0) return S.Push(errDiv0);
        b = sxy / sxx;
        a = my - mx * b;
    }
    // New x values that fill their shape keep it; otherwise they form one column.
    if (int64_t(w) * h != static_cast<int64_t>(newXs.size()))
        w = 1, h = static_cast<int32_t>(newXs.size());
    auto arr = std::make_unique<TXLSArrayItem>(w, h);
    for (std::size_t i = 0; i < newXs.size(); ++i) {
        const double x = newXs[i];
        AddNumber(*arr, static_cast<int32_t>(i % w), static_cast<int32_t>(i / w),
                  AGrowth ? a * std::pow(b, x) : x * b + a);
    }
    S.Push(std::move(arr));
}

void fn::Correl(TXLSFormulaEvaluator& E, int32_t) {
    DoCorrel(E.Stack(), false);
}
void fn::Rsq(TXLSFormulaEvaluator& E, int32_t) {
    DoCorrel(E.Stack(), true);
}
void fn::Covar(TXLSFormulaEvaluator& E, int32_t) {
    DoCovariance(E.Stack(), false);
}
void fn::CovarianceS(TXLSFormulaEvaluator& E, int32_t) {
    DoCovariance(E.Stack(), true);
}
void fn::Slope(TXLSFormulaEvaluator& E, int32_t) {
    DoSlope(E.Stack(), false);
}
void fn::Intercept(TXLSFormulaEvaluator& E, int32_t) {
    DoSlope(E.Stack(), true);
}
void fn::Linest(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoLinest(E.Stack(), AArgCount, false);
}
void fn::Logest(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoLinest(E.Stack(), AArgCount, true);
}
void fn::Trend(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoTrend(E.Stack(), AArgCount, false);
}
void fn::Growth(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoTrend(E.Stack(), AArgCount, true);
}

} // namespace xls
