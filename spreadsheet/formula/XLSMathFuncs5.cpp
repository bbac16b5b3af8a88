// The mathematical functions with a method of their own on the value stack: FACT, TRUNC and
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
    const int32_t d = ADigits < 0 ? -ADigits : ADigits;
    return d < 16 ? Array10[static_cast<std::size_t>(d)] : std::pow(10.0L, std::min(d, 400));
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

void TValueStack::DoFact() {
    double x;
    if (!StrictNumber(*this, x)) return;
    if (x < 0 || x >= 171)
        Push(errNum);
    else
        Push(FactorialOf(std::trunc(x)));
}

void TValueStack::DoTrunc(int32_t AArgCount) {
    int32_t digits = 0;
    double x;
    if ((AArgCount == 2 && !PopResInt(digits)) || !PopResFloat(x)) return;
    PushNum(digits > 15 ? x : CutDecimal(x, digits, false));
}

void TValueStack::DoRoundUp() {
    int32_t digits;
    double x;
    if (!PopResInt(digits) || !PopResFloat(x)) return;
    PushNum(CutDecimal(x, digits, true));
}

void TValueStack::DoQuotient() {
    double d, n;
    if (!PopResFloat(d) || !PopResFloat(n)) return;
    if (d == 0)
        Push(errDiv0);
    else
        PushNum(std::trunc(XLSRound15(n / d)));
}

// COMBIN and PERMUT take whole counts; a negative one, or more chosen than there are, is #NUM!.
// Both multiply term by term, so counts beyond 170 are computed while the result is finite.
void TValueStack::DoCombin() {
    int32_t k, n;
    if (!PopResInt(k) || !PopResInt(n)) return;
    if (n < 0 || k < 0 || n < k) {
        Push(errNum);
        return;
    }
    const int32_t m = std::min(k, n - k);
    double r = 1;
    // Each partial product is itself a binomial coefficient, so it stays whole up to 2^53.
    for (int32_t i = 1; i <= m && std::isfinite(r); ++i)
        r = r * (n - m + i) / i;
    PushNum(r < kWhole ? std::round(r) : r);
}

void TValueStack::DoPermut() {
    int32_t k, n;
    if (!PopResInt(k) || !PopResInt(n)) return;
    if (n < 0 || k < 0 || n < k) {
        Push(errNum);
        return;
    }
    double r = 1;
    for (int32_t i = 0; i < k && std::isfinite(r); ++i)
        r *= n - i;
    PushNum(r);
}

// FLOOR and CEILING give the multiple of the significance at or below (above) the number, for a
// negative significance toward (away from) zero.
void TValueStack::DoFloor() {
    double s, n;
    if (!PopResFloat(s) || !PopResFloat(n)) return;
    if (n > 0 && s < 0)
        Push(errNum);
    else if (s == 0 && n == 0)
        Push(0.0);
    else if (s == 0)
        Push(errDiv0);
    else
        PushNum(XLSRound15(std::floor(Quotient15(n, s)) * s));
}

void TValueStack::DoCeiling() {
    double s, n;
    if (!PopResFloat(s) || !PopResFloat(n)) return;
    if (n > 0 && s < 0)
        Push(errNum);
    else if (s == 0)
        Push(0.0);
    else
        PushNum(XLSRound15(std::ceil(Quotient15(n, s)) * s));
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

void TValueStack::DoCeiling_Precise(int32_t AArgCount) {
    PreciseMultiple(*this, AArgCount, true);
}

void TValueStack::DoFloor_Precise(int32_t AArgCount) {
    PreciseMultiple(*this, AArgCount, false);
}

void TValueStack::DoIso_Ceiling(int32_t AArgCount) {
    PreciseMultiple(*this, AArgCount, true);
}

void TValueStack::DoOdd() {
    double x;
    if (!PopResFloat(x)) return;
    // Away from zero to a whole number, then to the next odd one.
    const double w = x >= 0 ? std::ceil(x) : std::floor(x);
    if (std::fabs(w) >= kWhole)
        PushNum(w);
    else if (std::fmod(w, 2) != 0)
        PushNum(w);
    else
        PushNum(x >= 0 ? w + 1 : w - 1);
}

void TValueStack::DoPower() {
    double p, b;
    if (!PopResFloat(p) || !PopResFloat(b)) return;
    if (p == 0)
        Push(1.0);
    else if (b == 0 && p < 0)
        Push(errDiv0);
    else if (b < 0 && p != std::trunc(p))
        Push(errNum);
    else
        PushNum(std::pow(b, p));
}

void TValueStack::DoRadians() {
    double x;
    if (PopResFloat(x)) PushNum(static_cast<double>(x * 0.017453292519943295769236907684886L));
}

void TValueStack::DoDegrees() {
    double x;
    if (PopResFloat(x)) PushNum(static_cast<double>(x * 57.295779513082320876798154814105L));
}

// ---- The dispatch's entries --------------------------------------------------------------------

#define XLS5_MATH_ENTRY(Ident, Call)                                                               \
    void TXLSFuncImpl<xfn5##Ident>::Fn(TXLSFormulaEvaluator& E, [[maybe_unused]] int32_t n) {      \
        E.Stack().Call;                                                                            \
    }
XLS5_MATH_ENTRY(FACT, DoFact())
XLS5_MATH_ENTRY(TRUNC, DoTrunc(n))
XLS5_MATH_ENTRY(ROUNDDOWN, DoTrunc(2))
XLS5_MATH_ENTRY(ROUNDUP, DoRoundUp())
XLS5_MATH_ENTRY(QUOTIENT, DoQuotient())
XLS5_MATH_ENTRY(COMBIN, DoCombin())
XLS5_MATH_ENTRY(PERMUT, DoPermut())
XLS5_MATH_ENTRY(FLOOR, DoFloor())
XLS5_MATH_ENTRY(CEILING, DoCeiling())
XLS5_MATH_ENTRY(CEILING_PRECISE, DoCeiling_Precise(n))
XLS5_MATH_ENTRY(FLOOR_PRECISE, DoFloor_Precise(n))
XLS5_MATH_ENTRY(ISO_CEILING, DoIso_Ceiling(n))
XLS5_MATH_ENTRY(ODD, DoOdd())
XLS5_MATH_ENTRY(POWER, DoPower())
XLS5_MATH_ENTRY(RADIANS, DoRadians())
XLS5_MATH_ENTRY(DEGREES, DoDegrees())
#undef XLS5_MATH_ENTRY

} // namespace xls
