// Evaluator of the graphic formula language: the interpreter loop and the function dispatch
// with the functions computed in the dispatch itself.
#include "graphics/formula/QvGDIEvaluateFmla.h"

#include "graphics/formula/QvGDIEvaluateFast.h"
#include "graphics/formula/QvGDIFormulaTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>

namespace {

// The token byte is printed as two upper-case hex digits, so 0x7F gives "Invalid ptgs: 7F".
[[noreturn]] void InvalidPtgs(uint8_t ACode) {
    char msg[32];
    std::snprintf(msg, sizeof msg, "Invalid ptgs: %.2X", ACode);
    throw QvGDIException(msg);
}

// Half away from zero at ADigits decimals (negative: tens, hundreds, ...).
double RoundAway(double x, int ADigits) {
    if (ADigits >= 0) {
        // Scaling moves the wanted digit to the units place, where std::round takes halves away
        // from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
        double p = std::pow(10.0, ADigits);
        double y = std::round(XLSClean15(x * p)) / p;
        // The product can leave the range of a double, as 1e300 with 20 digits does; a y that is
        // not finite is dropped and x comes back unrounded.
        return std::isfinite(y) ? y : x;
    }
    double p = std::pow(10.0, -ADigits);
    if (!std::isfinite(p)) return 0; // rounded to more places than a double has
    // With ADigits of -2, p is 100: 1250 scales to 12.5, rounds to 13 and gives 1300.
    return std::round(XLSClean15(x / p)) * p;
}

bool IsLetter(char32_t c) {
    // A character counts as a letter when its two case forms differ, so digits, punctuation and
    // scripts without case do not, and in Proper they end a word.
    return rtl::UpperCaseChar(c) != rtl::LowerCaseChar(c) || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

// Each word begins with a capital, the rest of it in small letters.
std::string Proper(std::string_view s) {
    std::string out;
    bool inWord = false;
    for (std::size_t pos = 0; pos < s.size();) {
        // NextCodePoint advances pos; the loop has no step of its own.
        char32_t c = rtl::NextCodePoint(s, pos);
        bool letter = IsLetter(c);
        rtl::AppendUtf8(out, letter ? (inWord ? rtl::LowerCaseChar(c) : rtl::UpperCaseChar(c)) : c);
        // The character after a non-letter starts a new word, so "it's 2nd" becomes "It'S 2Nd".
        inWord = letter;
    }
    return out;
}

// The digits of ax >= 0 (finite) with ADecimals (0-127) decimals: a double holds 15 significant
// decimal digits, so every place past the 15th significant digit is written as 0, never as the
// binary value's expansion (2^70 gives 1180591620717410000000, 0.1 with 20 decimals
// 0.10000000000000000000).
std::string FixedDigits(double ax, int ADecimals, std::string& AFrac) {
    char buf[32];
    // Fifteen significant digits in a fixed layout: 1234.5 prints as 1.23450000000000e+03. The
    // first digit is at buf[0] and the other fourteen start at buf + 2, past the decimal point.
    // This holds only without a sign, hence the need for ax >= 0.
    std::snprintf(buf, sizeof buf, "%.14e", ax);
    const std::string mant = std::string(1, buf[0]) + std::string(buf + 2, 14);
    const int exp = ax == 0 ? 0 : std::atoi(std::strchr(buf, 'e') + 1);
    // Digit i of mant stands for 10^(exp - i).
    auto digit = [&](int i) { return i >= 0 && i < 15 ? mant[i] : '0'; };
    std::string whole;
    // For 1234.5 exp is 3, so digits 0 to 3 give "1234". Below 1 exp is negative, the loop does
    // not run and the whole part becomes "0".
    for (int i = 0; i <= exp; ++i)
        whole += digit(i);
    if (whole.empty()) whole = "0";
    AFrac.clear();
    // Decimal k stands for 10^-k and is therefore digit exp + k. For 0.05 exp is -2: k = 1 asks
    // for digit -1, written as 0, and k = 2 for digit 0, the 5.
    for (int k = 1; k <= ADecimals; ++k)
        AFrac += digit(exp + k);
    return whole;
}

// Fixed decimals (-127 to 127: callers check the bounds), the locale's separators, thousands
// grouped when asked.
std::string FormatFixed(double x, int ADecimals, bool AThousands, const rtl::TFormatSettings& fs) {
    // FixedDigits cuts at ADecimals and does not round there, so rounding has to come first: 1.996
    // with two decimals must become 2.00, where cutting alone would give 1.99.
    x = RoundAway(x, ADecimals);
    std::string frac;
    // Negative decimals have done their work in the rounding; the text then has no fraction.
    const std::string digits = FixedDigits(std::fabs(x), std::max(ADecimals, 0), frac);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in front of a digit when a multiple of three digits is left: 1234567
        // gets one before the 2 and one before the 5.
        if (AThousands && i > 0 && (digits.size() - i) % 3 == 0) grouped += fs.ThousandSeparator;
        grouped += digits[i];
    }
    if (!frac.empty()) grouped += fs.DecimalSeparator + frac;
    // The sign comes from the rounded x, so -0.001 with two decimals shows as 0.00 without a
    // minus.
    return (x < 0 ? "-" : "") + grouped;
}

// One generator per thread, seeded at its first use there and shared by the evaluators running on
// that thread, so drawing a number needs no lock.
std::mt19937& Random() {
    thread_local std::mt19937 rng{std::random_device{}()};
    return rng;
}

} // namespace

// The lambdas capture nothing and so convert to plain function pointers, which a step of a fast
// program can hold as well. Arguments outside a function's domain are not caught here: they give
// NaN or an infinity, and the caller has to test the result, as Call does.
TXLSUnaryFn XLSUnaryMathFn(int32_t AId) {
    switch (AId) {
    case xfnSIN:
        return [](double x) { return std::sin(x); };
    case xfnCOS:
        return [](double x) { return std::cos(x); };
    case xfnTAN:
        return [](double x) { return std::tan(x); };
    case xfnATAN:
        return [](double x) { return std::atan(x); };
    case xfnSQRT:
        return [](double x) { return std::sqrt(x); };
    case xfnEXP:
        return [](double x) { return std::exp(x); };
    case xfnLN:
        return [](double x) { return std::log(x); };
    case xfnLOG10:
        return [](double x) { return std::log10(x); };
    case xfnABS:
        return [](double x) { return std::fabs(x); };
    case xfnINT:
        // Rounds down, not towards zero: INT(-2.5) is -3.
        return [](double x) { return std::floor(x); };
    case xfnSIGN:
        return [](double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); };
    case xfnASIN:
        return [](double x) { return std::asin(x); };
    case xfnACOS:
        return [](double x) { return std::acos(x); };
    case xfnSINH:
        return [](double x) { return std::sinh(x); };
    case xfnCOSH:
        return [](double x) { return std::cosh(x); };
    case xfnTANH:
        return [](double x) { return std::tanh(x); };
    case xfnASINH:
        return [](double x) { return std::asinh(x); };
    case xfnACOSH:
        return [](double x) { return std::acosh(x); };
    case xfnATANH:
        return [](double x) { return std::atanh(x); };
    case xfnEVEN: // EVEN: away from zero to an even whole number
        // EVEN(3) is 2 * ceil(1.5) = 4 and EVEN(-1) is 2 * floor(-0.5) = -2; even numbers stay as
        // they are.
        return [](double x) { return x >= 0 ? 2 * std::ceil(x / 2) : 2 * std::floor(x / 2); };
    default:
        return nullptr;
    }
}

// Leaves r untouched when AId is not a one-argument maths function.
bool XLSUnaryMath(int32_t AId, double x, double& r) {
    TXLSUnaryFn fn = XLSUnaryMathFn(AId);
    if (fn) r = fn(x);
    return fn != nullptr;
}

// ---- TXLSUserFuncData ------------------------------------------------------------------------

const TXLSFormulaValue& TXLSUserFuncData::Item(int AIndex) const {
    // The getters below read their argument through this check, so a wrong index throws instead of
    // reading outside FArgs.
    if (AIndex < 0 || AIndex >= ArgCount()) throw QvGDIException("Index out of range");
    return FArgs[AIndex];
}

TXLSFormulaValueType TXLSUserFuncData::GetArgType(int AIndex) const {
    return Item(AIndex).ValType;
}

// The typed getters do not convert: an argument of another type gives a neutral value, here false
// even for the number 1. GetArgType tells the cases apart.
bool TXLSUserFuncData::GetAsBoolean(int AIndex) const {
    const TXLSFormulaValue& v = Item(AIndex);
    return v.ValType == xfvtBoolean && v.vBool;
}

double TXLSUserFuncData::GetAsFloat(int AIndex) const {
    const TXLSFormulaValue& v = Item(AIndex);
    return v.ValType == xfvtFloat ? v.vFloat : 0;
}

std::string TXLSUserFuncData::GetAsString(int AIndex) const {
    const TXLSFormulaValue& v = Item(AIndex);
    return v.ValType == xfvtString ? v.vStr : std::string();
}

TXc12CellError TXLSUserFuncData::GetAsError(int AIndex) const {
    const TXLSFormulaValue& v = Item(AIndex);
    // An argument that is no error also reads as #N/A, so the type has to be checked before this
    // value means anything.
    return v.ValType == xfvtError ? v.vErr : errNA;
}

void TXLSUserFuncData::SetResultAsBoolean(bool AValue) {
    // Each setter starts from a fresh value, so nothing of an earlier result, such as its text,
    // stays behind when a handler sets the result twice.
    FResult = TXLSFormulaValue();
    FResult.ValType = xfvtBoolean;
    FResult.vBool = AValue;
}

void TXLSUserFuncData::SetResultAsFloat(double AValue) {
    FResult = TXLSFormulaValue();
    FResult.ValType = xfvtFloat;
    FResult.vFloat = AValue;
}

void TXLSUserFuncData::SetResultAsString(const std::string& AValue) {
    FResult = TXLSFormulaValue();
    FResult.ValType = xfvtString;
    FResult.vStr = AValue;
}

void TXLSUserFuncData::SetResultAsError(TXc12CellError AValue) {
    FResult = TXLSFormulaValue();
    FResult.ValType = xfvtError;
    FResult.vErr = AValue;
}

// ---- Interpreter -----------------------------------------------------------------------------

TXLSFormulaEvaluator::TXLSFormulaEvaluator(const TQvGDIErrorManager* AErrors)
    : FErrors(AErrors), FStack(AErrors) {}

TXLSFormulaEvaluator::~TXLSFormulaEvaluator() = default;

std::string TXLSFormulaEvaluator::EvaluateStr(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                              const uint8_t* APtgs, int32_t APtgsSize) {
    std::string s;
    FStack.GetAsString(Evaluate(ASheetIndex, ACol, ARow, APtgs, APtgsSize), s);
    return s;
}

// Wraps the event in a reader made of a plain function and a context pointer. The context is the
// address of the member FEvGDIValue, so the reader is good only as long as this evaluator stays
// where it is.
void TXLSFormulaEvaluator::SetOnGDIValue(TQvGDIFormulaValueEvent AEvent) {
    FEvGDIValue = std::move(AEvent);
    // Without an event the reader stays empty, and PushObjectValue then answers with #REF!.
    FReadValue = {};
    if (FEvGDIValue)
        FReadValue = {[](void* AEvent, TQvGDIValue* AValue, double& AResult) {
                          (*static_cast<TQvGDIFormulaValueEvent*>(AEvent))(AValue, AResult);
                      },
                      &FEvGDIValue};
}

// The event is released because the reader replaces it; FReadValue no longer points at FEvGDIValue
// afterwards.
void TXLSFormulaEvaluator::SetOnGDIValue(TQvGDIFormulaValueReader AReader) {
    FEvGDIValue = nullptr;
    FReadValue = AReader;
}

// Pushes one entry for a bound value, or lets an exception through. The token carries the object's
// address itself as 64 bits, so such byte code has a meaning only in this process and while the
// object lives.
void TXLSFormulaEvaluator::PushObjectValue(const uint8_t* APtgs) {
    if (!FReadValue) {
        FStack.Push(errRef);
        return;
    }
    auto* value = reinterpret_cast<TQvGDIValue*>(static_cast<uintptr_t>(ReadPtg<uint64_t>(APtgs)));
    double d = 0;
    try {
        FReadValue(value, d);
    } catch (const QvGDIException& e) {
        // A value that has no number (a Boolean, a path, ...) is an error value of this formula,
        // not a failure of the document.
        if (std::string_view(e.what()) != "__TODO__") throw;
        // Reached only for that exact message; every other QvGDIException leaves the evaluation.
        FStack.Push(errValue);
        return;
    }
    // An infinity or NaN from the callback becomes #NUM! here, before any operator can calculate
    // with it.
    if (std::isfinite(d))
        FStack.Push(d);
    else
        FStack.Push(errNum);
}

// Arithmetic and comparison of two numbers in place, the common case; false for anything else.
bool TXLSFormulaEvaluator::FastOperator(uint8_t ACode) {
    // The test relies on the operator codes from xptgAdd to xptgNotEqual lying side by side. The
    // inner default further down takes whatever the cases leave, so a new code in this range needs
    // a case or an exclusion here.
    if (ACode < xptgAdd || ACode > xptgNotEqual || ACode == xptgPower || ACode == xptgConcat)
        return false;
    TXLSFormulaValue *l, *r;
    if (!FStack.TopTwoFloats(l, r)) return false;
    double a = l->vFloat, b = r->vFloat;
    switch (ACode) {
    case xptgAdd:
        a += b;
        break;
    case xptgSub:
        a -= b;
        break;
    case xptgMul:
        a *= b;
        break;
    case xptgDiv:
        // Nothing has been written yet, so the general division finds both operands in place.
        if (b == 0) return false;
        a /= b;
        break;
    default: {
        bool c;
        switch (ACode) {
        case xptgLess:
            c = a < b;
            break;
        case xptgLessEqual:
            c = a <= b;
            break;
        case xptgEqual:
            c = a == b;
            break;
        case xptgGreaterEqual:
            c = a >= b;
            break;
        case xptgGreater:
            c = a > b;
            break;
        default:
            c = a != b;
            break;
        }
        // The left entry is turned into the result and the right one dropped, which leaves one
        // entry for two without a pop and a push.
        l->ValType = xfvtBoolean;
        l->vBool = c;
        FStack.DropTop();
        return true;
    }
    }
    // An overflow such as 1e308 * 10 has changed only the local copy a; the operands are still
    // intact for OpFloat.
    if (!std::isfinite(a)) return false;
    l->vFloat = a;
    FStack.DropTop();
    return true;
}

// Runs the tokens in postfix order: operands are pushed, operators and functions replace their
// operands by one result. 2+3*4 arrives as 2, 3, 4, multiply, add; the stack goes from 2 3 4 to 2
// 12 to 14, and PopResult takes the last value.
void TXLSFormulaEvaluator::DoEvaluate(const uint8_t* APtgs, int32_t APtgsSize,
                                      TXLSFormulaValue& AResult) {
    // A negative size counts as empty; converted directly it would become a huge unsigned number.
    std::size_t size = APtgsSize > 0 ? static_cast<std::size_t>(APtgsSize) : 0;
    std::size_t pos = 0;
    while (pos < size) {
        const uint8_t* p = APtgs + pos;
        uint8_t code = *p;
        if (code == 0) throw QvGDIException("Illegal ptgs");
        int32_t step = G_XLSPtgsSize[code];
        // Used when the table has no positive size for the code, or when that size would run past
        // the end. The cases below read their operand bytes without checks of their own and depend
        // on step covering them.
        if (step <= 0 || pos + step > size) step = XLSPtgsTokenSize(p, size - pos);
        if (step <= 0) InvalidPtgs(code);
        // Tried for each token; a code that is no operator fails its first test, so the cost is
        // small.
        if (FastOperator(code)) {
            pos += step;
            continue;
        }
        switch (code) {
        case xptgAdd:
        case xptgSub:
        case xptgMul:
        case xptgDiv:
        case xptgPower:
            FStack.OpFloat(code);
            break;
        case xptgConcat:
            FStack.OpConcat();
            break;
        case xptgLess:
        case xptgLessEqual:
        case xptgEqual:
        case xptgGreaterEqual:
        case xptgGreater:
        case xptgNotEqual:
            FStack.OpBoolean(code);
            break;
        // These tokens leave the stack alone. Unary plus and parentheses need no work because the
        // order of the tokens already fixes the order of evaluation.
        case xptgISect:
        case xptgUnion:
        case xptgRange:
        case xptgUPlus:
        case xptgParen:
        case xptgName:
        case xptgRef:
        case xptgArea:
        case xptgWS:
            break;
        case xptgUMinus:
        case xptgPercent:
            FStack.OpUnary(code);
            break;
        case xptgErr:
            // Codes 1 to 8 are taken over as error values; any other byte becomes #VALUE! rather
            // than an enum value outside that range.
            FStack.Push(p[1] >= 1 && p[1] <= 8 ? static_cast<TXc12CellError>(p[1]) : errValue);
            break;
        case xptgBool:
            FStack.Push(p[1] == 1);
            break;
        case xptgNum:
            FStack.Push(ReadPtg<double>(p + 1));
            break;
        case xptgFunc:
            // This token holds only the function's id, so the argument count comes from the
            // function table. xptgFuncVar has the count in p[1] and the id after it.
            DoFunction(ReadPtg<uint16_t>(p + 1));
            break;
        case xptgFuncVar:
            DoFunction(ReadPtg<uint16_t>(p + 2), p[1]);
            break;
        case xptgRefErr:
        case xptgAreaErr:
            FStack.Push(errRef);
            break;
        case xptgInt:
            FStack.Push(static_cast<double>(ReadPtg<int32_t>(p + 1)));
            break;
        case xptgStr: {
            // The length counts UTF-16 units and the text starts at p + 3. The units are read one
            // at a time with ReadPtg because byte code gives no alignment.
            std::u16string s(ReadPtg<uint16_t>(p + 1), u'\0');
            for (std::size_t i = 0; i < s.size(); ++i)
                s[i] = ReadPtg<uint16_t>(p + 3 + 2 * i);
            FStack.Push(rtl::Utf16ToUtf8(s));
            break;
        }
        case xptgMissArg:
            // An omitted argument still takes up an entry, so that the argument count in the
            // function token matches the stack.
            FStack.Push();
            break;
        case xptgUserFunc: {
            // The argument count is in p[1], the length of the name in UTF-16 units at p + 2, and
            // the name itself from p + 4.
            std::u16string name(ReadPtg<uint16_t>(p + 2), u'\0');
            for (std::size_t i = 0; i < name.size(); ++i)
                name[i] = ReadPtg<uint16_t>(p + 4 + 2 * i);
            DoFunction(rtl::Utf16ToUtf8(name), p[1]);
            break;
        }
        case xptgObject:
            PushObjectValue(p + 1);
            break;
        default:
            InvalidPtgs(code);
        }
        pos += step;
    }
    FStack.PopResult(AResult);
}

// ---- Dispatch --------------------------------------------------------------------------------

void TXLSFormulaEvaluator::DoFunction(int32_t AId) {
    int32_t lo, hi;
    G_XLSExcelFuncNames().ArgCount(AId, lo, hi);
    // The upper bound serves as the count, as the token says nothing about it.
    Call(AId, hi);
}

void TXLSFormulaEvaluator::DoFunction(int32_t AId, int32_t AArgCount) {
    int32_t lo, hi;
    G_XLSExcelFuncNames().ArgCount(AId, lo, hi);
    // A wrong count is reported if there is an error manager, naming the bound that was broken,
    // with 4020 for too few and 4021 for too many. The formula itself goes on with #VALUE! in
    // place of the arguments.
    if (AArgCount < lo || AArgCount > hi) {
        if (FErrors) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "%s(%d)", G_XLSExcelFuncNames().FindName(AId).c_str(),
                          AArgCount < lo ? lo : hi);
            FErrors->Error(msg, AArgCount < lo ? 4020 : 4021);
        }
        FStack.SetResult(AArgCount);
        FStack.Push(errValue);
        return;
    }
    Call(AId, AArgCount);
}

void TXLSFormulaEvaluator::DoFunction(const std::string& AName, int32_t AArgCount) {
    if (!FUserFuncEvent) {
        FStack.SetResult(AArgCount);
        FStack.Push(errNA);
        return;
    }
    TXLSUserFuncData data;
    // The top of the stack comes off first, so the handler sees the arguments in reverse: for f(1,
    // 2, 3) item 0 is 3.
    for (int i = 0; i < AArgCount; ++i)
        data.FArgs.push_back(FStack.Pop());
    // Set before the event, so a handler that does not know the name and sets nothing yields
    // #NAME?.
    data.SetResultAsError(errName);
    FUserFuncEvent(AName, data);
    FStack.Push(data.FResult);
}

// Replaces the AArgCount arguments on the stack by exactly one value: the function's result,
// #N/A for a function without a computation, #NUM! for a number out of range.
void TXLSFormulaEvaluator::Call(int32_t AId, int32_t AArgCount) {
    FStack.SetResult(AArgCount);
    // Taken before the call, since the function pops its arguments while it runs.
    int base = FStack.ArgBase();
    // The routine table is searched only when no inline function has the id; #N/A is pushed when
    // neither has it.
    if (!CallInline(AId, AArgCount) && !CallRoutine(AId, AArgCount)) FStack.Push(errNA);
    if (FStack.StackSize() < base) FStack.Push(errNA);
    const TXLSFormulaValue& top = FStack.Peek(0);
    // One check for the functions dispatched by id, which may therefore push what the maths
    // library returns: SQRT(-1) gives NaN and EXP(1000) an infinity, and both end as #NUM!.
    if (top.ValType == xfvtFloat && !std::isfinite(top.vFloat)) FStack.SetError(errNum);
}

// True means that the id was handled, even with an error as the result. A group must not touch the
// stack before it returns false, because the next one reads the same arguments.
bool TXLSFormulaEvaluator::CallInline(int32_t AId, int32_t AArgCount) {
    return CallMath(AId) || CallText(AId, AArgCount) || CallInfo(AId, AArgCount);
}

bool TXLSFormulaEvaluator::CallMath(int32_t AId) {
    TValueStack& s = FStack;
    double x, y;
    if (TXLSUnaryFn fn = XLSUnaryMathFn(AId)) {
        // When a PopRes call fails, the function stops without pushing anything of its own; the
        // other functions here follow the same pattern.
        if (s.PopResFloat(x)) s.Push(fn(x));
        return true;
    }
    switch (AId) {
    case xfnPI:
        s.Push(std::numbers::pi);
        break;
    case xfnROUND:
        DoRound();
        break;
    case xfnMOD:  // MOD: the remainder has the sign of the divisor
    case xfnFMOD: // FMOD: the remainder has the sign of the number
        // Arguments come off in reverse, the divisor first. For -7 and 3, MOD gives 2 and FMOD
        // gives -1.
        if (!s.PopResFloat(y) || !s.PopResFloat(x)) break;
        if (y == 0)
            s.Push(errDiv0);
        else
            s.Push(AId == xfnMOD ? XLSFloorMod(x, y) : std::fmod(x, y));
        break;
    case xfnRAND:
        // Set for functions whose result can differ between two evaluations of the same byte code;
        // rows marked Volatile in the routine table set it too.
        FVolatile = true;
        // The largest integer drawn equals the divisor, so both 0 and 1 can come out.
        s.Push(std::uniform_int_distribution<int32_t>(0, 2147483646)(Random()) / 2147483646.0);
        break;
    case xfnNOW:
        FVolatile = true;
        s.Push(rtl::Now());
        break;
    case xfnTODAY:
        FVolatile = true;
        s.Push(rtl::Date());
        break;
    case xfnATAN2: // ATAN2(x, y)
        if (!s.PopResFloat(y) || !s.PopResFloat(x)) break;
        // The formula names x first but std::atan2 wants y first, so ATAN2(0, 1) is a quarter
        // turn, pi / 2. The origin has no angle and gives #DIV/0!.
        if (x == 0 && y == 0)
            s.Push(errDiv0);
        else
            s.Push(std::atan2(y, x));
        break;
    default:
        return false;
    }
    return true;
}

// ROUND(number, digits): halves away from zero.
void TXLSFormulaEvaluator::DoRound() {
    double x, d;
    if (!FStack.PopResFloat(d)) return;
    // The range is tested before the fraction is cut off: 20.5 is refused, while 2.9 counts as 2
    // digits.
    if (d < -20 || d > 20) {
        // The number is still on the stack and has to go before the error takes the place of both
        // arguments.
        FStack.PopRes();
        FStack.Push(errValue);
        return;
    }
    if (FStack.PopResFloat(x)) FStack.Push(RoundAway(x, static_cast<int>(std::trunc(d))));
}

bool TXLSFormulaEvaluator::CallText(int32_t AId, int32_t AArgCount) {
    TValueStack& s = FStack;
    std::string text;
    // The preset 1 is the count LEFT and RIGHT use when their second argument is left out.
    int32_t n = 1, start;
    switch (AId) {
    case xfnREPT: // REPT
        if (!s.PopResInt(n) || !s.PopResStr(text, true)) break;
        // The length is checked before any text is built. The test n > 0 comes first because a
        // negative n would turn into a huge unsigned factor; zero or less passes and gives an
        // empty text.
        if (n > 0 && rtl::Utf16Length(text) * static_cast<std::size_t>(n) > XLSMaxTextLength) {
            s.Push(errValue);
            break;
        }
        s.Push([&] {
            std::string r;
            for (int32_t i = 0; i < n; ++i)
                r += text;
            return r;
        }());
        break;
    case xfnMID: // MID, MIDB
    case xfnMIDB:
        if (!s.PopResInt(n) || !s.PopResInt(start) || !s.PopResStr(text, true)) break;
        // Positions start at 1 in the formula and at 0 in Utf16Copy; a start below 1 counts as 1.
        s.Push(n <= 0 ? std::string() : rtl::Utf16Copy(text, std::max(start, 1) - 1, n));
        break;
    case xfnLEN: // LEN, LENB
    case xfnLENB:
        // Counts UTF-16 units, so a character outside the basic plane, such as most emoji, counts
        // as 2.
        if (s.PopResStr(text, true)) s.Push(static_cast<double>(rtl::Utf16Length(text)));
        break;
    case xfnLOWER:
        if (s.PopResStr(text, true)) s.Push(rtl::LowerCase(text));
        break;
    case xfnUPPER:
        if (s.PopResStr(text, true)) s.Push(rtl::UpperCase(text));
        break;
    case xfnPROPER:
        if (s.PopResStr(text, true)) s.Push(Proper(text));
        break;
    case xfnLEFT: // LEFT, LEFTB, RIGHT, RIGHTB
    case xfnLEFTB:
    case xfnRIGHT:
    case xfnRIGHTB: {
        if ((AArgCount == 2 && !s.PopResInt(n)) || !s.PopResStr(text, true)) break;
        std::size_t len = rtl::Utf16Length(text);
        // Capping the count at the length keeps len - count from wrapping below zero.
        // RIGHT("abcd", 2) copies 2 units from offset 2, and a count of 9 copies all four.
        std::size_t count = n <= 0 ? 0 : std::min<std::size_t>(n, len);
        bool left = AId == xfnLEFT || AId == xfnLEFTB;
        s.Push(rtl::Utf16Copy(text, left ? 0 : len - count, count));
        break;
    }
    case xfnEXACT: { // EXACT
        std::string other;
        if (s.PopResStr(other, true) && s.PopResStr(text, true)) s.Push(text == other);
        break;
    }
    case xfnTRIM: // TRIM: leading and trailing characters up to the blank go
        if (!s.PopResStr(text, true)) break;
        s.Push(std::string(rtl::TrimView(text)));
        break;
    case xfnCHAR: // CHAR: one UTF-16 code unit, 1 to 65535; any other number is no character
        if (!s.PopResInt(n)) break;
        if (n < 1 || n > 0xFFFF)
            s.Push(errValue);
        else
            s.Push(rtl::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(n))));
        break;
    case xfnCODE: { // CODE
        if (!s.PopResStr(text, true)) break;
        // The result is the first UTF-16 unit, which for a character outside the basic plane is
        // its high surrogate and not the full code point.
        std::u16string u = rtl::Utf8ToUtf16(text);
        if (u.empty())
            s.Push(errValue);
        else
            s.Push(static_cast<double>(u[0]));
        break;
    }
    case xfnDOLLAR:
        DoFormatNumber(AArgCount, true);
        break;
    case xfnFIXED:
        DoFormatNumber(AArgCount, false);
        break;
    case xfnTEXT: // TEXT: number formats are not provided
        s.Push(errValue);
        break;
    case xfnDATEVALUE: // DATEVALUE, TIMEVALUE
    case xfnTIMEVALUE: {
        double v;
        if (!s.PopResStr(text, true)) break;
        // One parse serves both functions: the whole part is the date and the rest the time.
        // Subtracting the floor keeps the time from 0 up to 1 for negative serials too: -1.25
        // splits into -2 and 0.75.
        if (!XLSTryStrToDateTime(text, s.FormatSettings(), v))
            s.Push(errValue);
        else
            s.Push(AId == xfnDATEVALUE ? std::floor(v) : v - std::floor(v));
        break;
    }
    default:
        return false;
    }
    return true;
}

// DOLLAR and FIXED: number, [decimals], [FIXED: thousands separators, true].
void TXLSFormulaEvaluator::DoFormatNumber(int32_t AArgCount, bool ACurrency) {
    TValueStack& s = FStack;
    const rtl::TFormatSettings& fs = s.FormatSettings();
    // A third argument of true leaves the thousands separators out; they are written by default.
    // The locale's currency decimals are the default count for FIXED as well as for DOLLAR.
    bool noCommas = false;
    int32_t decimals = fs.CurrencyDecimals;
    double x;
    if ((AArgCount == 3 && !s.PopResBoolean(noCommas)) ||
        (AArgCount >= 2 && !s.PopResInt(decimals)) || !s.PopResFloat(x))
        return;
    // Bounds before any arithmetic (a count of -2^31 must not be negated): beyond 127 decimals
    // either way is no text a cell could show.
    if (decimals > 127 || decimals < -127) {
        s.Push(errValue);
        return;
    }
    if (!ACurrency) {
        s.Push(FormatFixed(x, decimals, !noCommas, fs));
        return;
    }
    // Formatted without its sign, so that the minus can go in front of the currency symbol at the
    // end: -$5.00, not $-5.00.
    std::string amount = FormatFixed(std::fabs(x), decimals, true, fs);
    const std::string& sym = fs.CurrencyString;
    // With 5.00 and the symbol $, format 1 gives "5.00$", 2 gives "$ 5.00", 3 gives "5.00 $" and
    // any other "$5.00".
    switch (fs.CurrencyFormat) {
    case 1:
        amount += sym;
        break;
    case 2:
        amount = sym + " " + amount;
        break;
    case 3:
        amount += " " + sym;
        break;
    default:
        amount = sym + amount;
    }
    // The rounded number decides on the minus, so an amount that shows as zero carries none.
    s.Push((x < 0 && RoundAway(x, decimals) != 0 ? "-" : "") + amount);
}

// Most of these functions look at their arguments in place through Arg instead of popping them as
// a type, which lets ISERROR and its kin examine an error value rather than pass it on.
bool TXLSFormulaEvaluator::CallInfo(int32_t AId, int32_t AArgCount) {
    TValueStack& s = FStack;
    switch (AId) {
    case xfnIF: { // IF
        bool cond;
        // errUnknown stands for success here; any other value is the error to return.
        TXc12CellError err = s.GetAsBoolean(s.Arg(0), cond);
        if (err != errUnknown)
            s.Push(err);
        else if (cond || AArgCount == 3) {
            // Both branches were evaluated before this call, but only the chosen one is looked at:
            // IF(TRUE, 1, 1/0) is 1. A false condition without a third argument gives FALSE.
            const TXLSFormulaValue& v = s.Arg(cond ? 1 : 2);
            if (v.ValType == xfvtFloat)
                s.Push(v.vFloat);
            else
                s.Push(v);
        } else
            s.Push(false);
        break;
    }
    case xfnLOG: { // LOG(x, [base 10])
        double x, base = 10;
        if ((AArgCount == 2 && !s.PopResFloat(base)) || !s.PopResFloat(x)) break;
        // Base 1 would divide by log(1) = 0. Base 10 has its own path because log(1000) / log(10)
        // can come out just below 3, where std::log10 gives 3.
        if (x <= 0 || base <= 0)
            s.Push(errNum);
        else if (base == 1)
            s.Push(errDiv0);
        else
            s.Push(base == 10 ? std::log10(x) : std::log(x) / std::log(base));
        break;
    }
    case xfnNOT: { // NOT
        bool b;
        if (s.PopResBoolean(b)) s.Push(!b);
        break;
    }
    case xfnTRUE:
        s.Push(true);
        break;
    case xfnFALSE:
        s.Push(false);
        break;
    case xfnNA:
        s.Push(errNA);
        break;
    case xfnISNA:
        // The type is tested first, as vErr has a meaning only in an error value.
        s.Push(s.Arg(0).ValType == xfvtError && s.Arg(0).vErr == errNA);
        break;
    case xfnISERROR:
        s.Push(s.Arg(0).ValType == xfvtError);
        break;
    // ISERR: an error other than #N/A.
    case xfnISERR:
        s.Push(s.Arg(0).ValType == xfvtError && s.Arg(0).vErr != errNA);
        break;
    case xfnISTEXT:
        s.Push(s.Arg(0).ValType == xfvtString);
        break;
    case xfnISNUMBER:
        s.Push(s.Arg(0).ValType == xfvtFloat);
        break;
    case xfnISBLANK:
        s.Push(false);
        break;
    case xfnISNONTEXT:
        s.Push(s.Arg(0).ValType != xfvtString);
        break;
    case xfnISLOGICAL:
        s.Push(s.Arg(0).ValType == xfvtBoolean);
        break;
    case xfnT:
        s.Push(s.Arg(0).ValType == xfvtString ? s.Arg(0).vStr : std::string());
        break;
    case xfnN:
        s.Push(s.Arg(0).ValType == xfvtFloat ? s.Arg(0).vFloat : 0.0);
        break;
    default:
        return false;
    }
    return true;
}

namespace {
// One row of the routine table: the function's id and the call on the value stack.
struct TRoutine {
    int32_t Id;
    void (*Call)(TValueStack& s, int32_t AId, int32_t n);
    bool Volatile;
};

// Each row becomes a captureless lambda that calls a member of the value stack. The call text in
// XLS_ROUTINES can use AId and n, so these parameter names are part of the table's contract.
constexpr TRoutine KRoutines[] = {
#define XLS_ROUTINE_ROW(AConst, ACall, AVolatile)                                                  \
    {AConst,                                                                                       \
     [](TValueStack& s, [[maybe_unused]] int32_t AId, [[maybe_unused]] int32_t n) { s.ACall; },    \
     AVolatile},
    XLS_ROUTINES(XLS_ROUTINE_ROW)
#undef XLS_ROUTINE_ROW
};

// Runs at compile time; the >= also rejects an id listed twice.
constexpr bool RoutinesAscend() {
    for (size_t i = 1; i < std::size(KRoutines); ++i)
        if (KRoutines[i - 1].Id >= KRoutines[i].Id) return false;
    return true;
}
static_assert(RoutinesAscend(), "XLS_ROUTINES lists the ids in ascending order");
} // namespace

bool TXLSFormulaEvaluator::CallRoutine(int32_t AId, int32_t n) {
    const TRoutine* end = std::end(KRoutines);
    // The binary search needs the ascending ids asserted above. It finds the first row whose id is
    // not below AId, which may be a later function or the end, hence the check that follows.
    const TRoutine* r = std::lower_bound(std::begin(KRoutines), end, AId,
                                         [](const TRoutine& R, int32_t Id) { return R.Id < Id; });
    if (r == end || r->Id != AId) return false;
    if (r->Volatile) FVolatile = true;
    r->Call(FStack, AId, n);
    return true;
}
