// The mathematical and trigonometric functions the dispatch computes itself. Arguments outside
// a function's domain give #NUM! (a logarithm's base of 1 #DIV/0!); no result is infinite or
// not a number.
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSMathRoutines5.h"

#include <cmath>
#include <numbers>
#include <random>

namespace xls {

namespace {

// One number in, one out: AFunc answers false for an argument outside its domain.
template <class F> void Unary(TXLSFormulaEvaluator& E, F AFunc) {
    // Every function made by the macro below runs through here; when the argument cannot be read,
    // AFunc is not called.
    TValueStack& S = E.Stack();
    double x;
    if (!S.PopResFloat(x)) return;
    double r = 0;
    // r counts only when AFunc answers true. An argument inside the domain can still overflow, as
    // in EXP(1000), so the result goes through PushNum and not through plain Push.
    if (AFunc(x, r))
        S.PushNum(r);
    else
        S.Push(errNum);
}

// Expr must yield a bool and set r on the way. The comma form assigns and then yields true; a
// domain test before && skips the calculation, so SQRT(-4) leaves r alone and gives #NUM!.
#define XLS5_UNARY(Impl, Expr)                                                                     \
    void fn::Impl(TXLSFormulaEvaluator& E, int32_t) {                                              \
        Unary(E, [](double x, double& r) { return Expr; });                                        \
    }

} // namespace

// Angles are in radians. Int rounds down, so -2.5 gives -3, while Even rounds away from zero: 3
// gives 4, and -3 gives 2 * floor(-1.5) = -4.
XLS5_UNARY(Sin, (r = std::sin(x), true))
XLS5_UNARY(Cos, (r = std::cos(x), true))
XLS5_UNARY(Tan, (r = std::tan(x), true))
XLS5_UNARY(Atan, (r = std::atan(x), true))
XLS5_UNARY(Sqrt, x >= 0 && (r = std::sqrt(x), true))
XLS5_UNARY(Exp, (r = std::exp(x), true))
XLS5_UNARY(Ln, x > 0 && (r = std::log(x), true))
XLS5_UNARY(Log10, x > 0 && (r = std::log10(x), true))
XLS5_UNARY(Abs, (r = std::fabs(x), true))
XLS5_UNARY(Int, (r = std::floor(x), true))
XLS5_UNARY(Sign, (r = x > 0 ? 1 : x < 0 ? -1 : 0, true))
XLS5_UNARY(Asin, x >= -1 && x <= 1 && (r = std::asin(x), true))
XLS5_UNARY(Acos, x >= -1 && x <= 1 && (r = std::acos(x), true))
XLS5_UNARY(Sinh, (r = std::sinh(x), true))
XLS5_UNARY(Cosh, (r = std::cosh(x), true))
XLS5_UNARY(Tanh, (r = std::tanh(x), true))
XLS5_UNARY(Asinh, (r = std::asinh(x), true))
XLS5_UNARY(Acosh, x >= 1 && (r = std::acosh(x), true))
XLS5_UNARY(Atanh, x > -1 && x < 1 && (r = std::atanh(x), true))
XLS5_UNARY(Gammaln, x > 0 && (r = std::lgamma(x), true))
XLS5_UNARY(Even, (r = x < 0 ? 2 * std::floor(x / 2) : 2 * std::ceil(x / 2), true))
#undef XLS5_UNARY

void fn::Pi(TXLSFormulaEvaluator& E, int32_t) {
    E.Stack().Push(std::numbers::pi);
}

void fn::Round(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double digits, x;
    if (!S.PopResFloat(digits)) return;
    // Checked before the number is popped, so a digit count out of range gives #VALUE! even when
    // the number is an error.
    if (digits < -20 || digits > 20) {
        S.Push(errValue);
        return;
    }
    if (!S.PopResFloat(x)) return;
    // A fraction in the digit count is cut off, not rounded: 2.9 means 2 places and -1.5 means -1.
    S.PushNum(XLSRoundDecimal(x, static_cast<int>(std::trunc(digits))));
}

void fn::Mod(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double d, n;
    if (!S.PopResFloat(d) || !S.PopResFloat(n)) return;
    // Must come before fmod, which has no numeric result for a zero divisor.
    if (d == 0) {
        S.Push(errDiv0);
        return;
    }
    // The remainder takes the divisor's sign: MOD(-5, 3) is 1.
    double r = std::fmod(n, d);
    // fmod keeps the sign of n, so MOD(5, -3) starts as 2 and becomes -1. A zero remainder is left
    // alone, or MOD(6, -3) would give -3.
    if (r != 0 && (r < 0) != (d < 0)) r += d;
    S.PushNum(r);
}

void fn::Rand(TXLSFormulaEvaluator& E, int32_t) {
    // Seeded once per process.
    static std::mt19937_64 generator{std::random_device{}()};
    // A new number is due at each calculation although no cell has changed. The range includes 0
    // but not 1.
    E.SetVolatile();
    E.Stack().Push(std::uniform_real_distribution<double>(0.0, 1.0)(generator));
}

void fn::Atan2(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double y, x;
    // The sheet function takes x first and std::atan2 takes y first. ATAN2(0, 1) pops y = 1, then
    // x = 0, and gives half of pi.
    if (!S.PopResFloat(y) || !S.PopResFloat(x)) return;
    S.PushNum(std::atan2(y, x));
}

void fn::Log(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double base = 10, x;
    if (AArgCount == 2 && !S.PopResFloat(base)) return;
    if (!S.PopResFloat(x)) return;
    // The domain test comes first, so LOG(-1, 1) is #NUM! and not #DIV/0!. Base 10 has its own
    // routine because the quotient of two logarithms can miss a whole result by a rounding error,
    // as for 1000.
    if (x <= 0 || base <= 0)
        S.Push(errNum);
    else if (base == 1)
        S.Push(errDiv0);
    else
        S.PushNum(base == 10 ? std::log10(x) : std::log(x) / std::log(base));
}

} // namespace xls
