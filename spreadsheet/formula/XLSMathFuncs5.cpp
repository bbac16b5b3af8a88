// The mathematical functions beyond the elementary ones (XLSInlineMath5): FACT, TRUNC and
// ROUNDDOWN, ROUNDUP, QUOTIENT, COMBIN, PERMUT, FLOOR, CEILING and their precise forms, ODD,
// POWER, RADIANS and DEGREES. Cutting and rounding work on the scaled value rounded to 15
// significant digits, so a decimal such as 4.35 is cut as the 4.35 a cell shows; no value is
// converted to an integer type (beyond 2^53 every double is whole already).
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSMathRoutines5.h"

#include <boost/math/special_functions/factorials.hpp>

#include <array>
#include <cmath>

namespace xls {

namespace {

// The powers of ten the cutting functions scale by for 0 to 15 digits.
constexpr std::array<double, 16> Array10 = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

constexpr double kWhole = 9007199254740992.0; // 2^53: every double from here on is whole

long double PowerOfTen(int32_t ADigits) {
    const int64_t d = ADigits < 0 ? -int64_t(ADigits) : ADigits;
    return d < 16 ? Array10[static_cast<std::size_t>(d)]
                  : std::pow(10.0L, static_cast<int>(std::min<int64_t>(d, 400)));
}

// AValue cut to ADigits decimal places (negative: to tens, hundreds ...) toward zero, or away
// from zero when AAway.
double CutDecimal(double AValue, int32_t ADigits, bool AAway) {
    if (ADigits >= 0 && std::fabs(AValue) >= kWhole) return AValue;
    const long double p = PowerOfTen(ADigits);
    const long double scaled = ADigits >= 0 ? AValue * p : AValue / p;
    const double a = XLSRound15(std::fabs(static_cast<double>(scaled)));
    const double whole = AAway ? std::ceil(a) : std::floor(a);
    const long double r = ADigits >= 0 ? whole / p : whole * p;
    return static_cast<double>(AValue < 0 ? -r : r);
}

// The quotient of a floor or ceiling, its floating noise rounded off (0.3 / 0.1 is 3); the
// multiple is rounded the same way (3 * 0.1 is 0.3).
double Quotient15(double ANumber, double ASignificance) {
    return XLSRound15(ANumber / ASignificance);
}

double FactorialOf(double n) {
    return boost::math::unchecked_factorial<double>(static_cast<unsigned>(n));
}

// The function's number argument as FACT reads it: strictly, an error of the argument its
// result.
bool StrictNumber(TValueStack& S, double& AValue) {
    TXc12CellError err = errUnknown;
    if (!S.GetAsFloatNum(S.PopRes(), AValue, err)) err = errValue;
    if (err == errUnknown) return true;
    S.Push(err);
    return false;
}

} // namespace

void fn::Fact(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double x;
    if (!StrictNumber(S, x)) return;
    if (x < 0 || x >= 171)
        S.Push(errNum);
    else
        S.Push(FactorialOf(std::trunc(x)));
}

static void DoTrunc(TValueStack& S, int32_t AArgCount) {
    int32_t digits = 0;
    double x;
    if ((AArgCount == 2 && !S.PopResInt(digits)) || !S.PopResFloat(x)) return;
    S.PushNum(digits > 15 ? x : CutDecimal(x, digits, false));
}

void fn::Roundup(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t digits;
    double x;
    if (!S.PopResInt(digits) || !S.PopResFloat(x)) return;
    S.PushNum(CutDecimal(x, digits, true));
}

void fn::Quotient(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double d, n;
    if (!S.PopResFloat(d) || !S.PopResFloat(n)) return;
    if (d == 0)
        S.Push(errDiv0);
    else
        S.PushNum(std::trunc(XLSRound15(n / d)));
}

// COMBIN and PERMUT take whole counts; a negative one, or more chosen than there are, is #NUM!.
// Both multiply term by term, so counts beyond 170 are computed while the result is finite.
void fn::Combin(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t k, n;
    if (!S.PopResInt(k) || !S.PopResInt(n)) return;
    if (n < 0 || k < 0 || n < k) {
        S.Push(errNum);
        return;
    }
    const int32_t m = std::min(k, n - k);
    double r = 1;
    // Each partial product is itself a binomial coefficient, so it stays whole up to 2^53.
    for (int32_t i = 1; i <= m && std::isfinite(r); ++i)
        r = r * (n - m + i) / i;
    S.PushNum(r < kWhole ? std::round(r) : r);
}

void fn::Permut(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t k, n;
    if (!S.PopResInt(k) || !S.PopResInt(n)) return;
    if (n < 0 || k < 0 || n < k) {
        S.Push(errNum);
        return;
    }
    double r = 1;
    for (int32_t i = 0; i < k && std::isfinite(r); ++i)
        r *= n - i;
    S.PushNum(r);
}

// FLOOR and CEILING give the multiple of the significance at or below (above) the number, for a
// negative significance toward (away from) zero.
void fn::Floor(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double s, n;
    if (!S.PopResFloat(s) || !S.PopResFloat(n)) return;
    if (n > 0 && s < 0)
        S.Push(errNum);
    else if (s == 0 && n == 0)
        S.Push(0.0);
    else if (s == 0)
        S.Push(errDiv0);
    else
        S.PushNum(XLSRound15(std::floor(Quotient15(n, s)) * s));
}

void fn::Ceiling(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double s, n;
    if (!S.PopResFloat(s) || !S.PopResFloat(n)) return;
    if (n > 0 && s < 0)
        S.Push(errNum);
    else if (s == 0)
        S.Push(0.0);
    else
        S.PushNum(XLSRound15(std::ceil(Quotient15(n, s)) * s));
}

namespace {
// CEILING.PRECISE, ISO.CEILING and FLOOR.PRECISE: the sign of the significance is ignored.
void PreciseMultiple(TValueStack& S, int32_t AArgCount, bool AUp) {
    double s = 1, n;
    if ((AArgCount == 2 && !S.PopResFloat(s)) || !S.PopResFloat(n)) return;
    s = std::fabs(s);
    if (s == 0) {
        S.Push(0.0);
        return;
    }
    const double q = Quotient15(n, s);
    S.PushNum(XLSRound15((AUp ? std::ceil(q) : std::floor(q)) * s));
}
} // namespace

void fn::CeilingPrecise(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    PreciseMultiple(E.Stack(), AArgCount, true);
}

void fn::FloorPrecise(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    PreciseMultiple(E.Stack(), AArgCount, false);
}

void fn::IsoCeiling(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    PreciseMultiple(E.Stack(), AArgCount, true);
}

void fn::Odd(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double x;
    if (!S.PopResFloat(x)) return;
    // Away from zero to a whole number, then to the next odd one.
    const double w = x >= 0 ? std::ceil(x) : std::floor(x);
    if (std::fabs(w) >= kWhole)
        S.PushNum(w);
    else if (std::fmod(w, 2) != 0)
        S.PushNum(w);
    else
        S.PushNum(x >= 0 ? w + 1 : w - 1);
}

void fn::Power(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double p, b;
    if (!S.PopResFloat(p) || !S.PopResFloat(b)) return;
    if (p == 0)
        S.Push(1.0);
    else if (b == 0 && p < 0)
        S.Push(errDiv0);
    else if (b < 0 && p != std::trunc(p))
        S.Push(errNum);
    else
        S.PushNum(std::pow(b, p));
}

void fn::Radians(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double x;
    if (S.PopResFloat(x)) S.PushNum(static_cast<double>(x * 0.017453292519943295769236907684886L));
}

void fn::Degrees(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double x;
    if (S.PopResFloat(x)) S.PushNum(static_cast<double>(x * 57.295779513082320876798154814105L));
}

// ---- Functions that share a routine -------------------------------------------------------------

void fn::Trunc(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoTrunc(E.Stack(), AArgCount);
}
void fn::Rounddown(TXLSFormulaEvaluator& E, int32_t) {
    DoTrunc(E.Stack(), 2);
}

} // namespace xls
