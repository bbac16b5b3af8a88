// Evaluator of the graphic formula language: the interpreter loop and the function dispatch
// with the functions computed in the dispatch itself.
#include "graphics/formula/QvGDIEvaluateFmla.h"

#include "graphics/formula/QvGDIEvaluateFast.h"
#include "graphics/formula/QvGDIFormulaTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace {

[[noreturn]] void InvalidPtgs(uint8_t ACode) {
    char msg[32];
    std::snprintf(msg, sizeof msg, "Invalid ptgs: %.2X", ACode);
    throw QvGDIException(msg);
}

// Half away from zero at ADigits decimals (negative: tens, hundreds, ...).
double RoundAway(double x, int ADigits) {
    if (ADigits >= 0) {
        double p = std::pow(10.0, ADigits);
        double y = std::round(XLSClean15(x * p)) / p;
        return std::isfinite(y) ? y : x;
    }
    double p = std::pow(10.0, -ADigits);
    return std::round(XLSClean15(x / p)) * p;
}

bool IsLetter(char32_t c) {
    return rtl::UpperCaseChar(c) != rtl::LowerCaseChar(c) || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

// Each word begins with a capital, the rest of it in small letters.
std::string Proper(std::string_view s) {
    std::string out;
    bool inWord = false;
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t c = rtl::NextCodePoint(s, pos);
        bool letter = IsLetter(c);
        rtl::AppendUtf8(out, letter ? (inWord ? rtl::LowerCaseChar(c) : rtl::UpperCaseChar(c)) : c);
        inWord = letter;
    }
    return out;
}

// Fixed decimals, the locale's separators, thousands grouped when asked.
std::string FormatFixed(double x, int ADecimals, bool AThousands, const rtl::TFormatSettings& fs) {
    ADecimals = std::min(ADecimals, 100);
    x = RoundAway(x, ADecimals);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", std::max(ADecimals, 0), std::fabs(x));
    std::string digits = buf, frac;
    std::size_t dot = digits.find('.');
    if (dot != std::string::npos) {
        frac = fs.DecimalSeparator + digits.substr(dot + 1);
        digits.resize(dot);
    }
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (AThousands && i > 0 && (digits.size() - i) % 3 == 0) grouped += fs.ThousandSeparator;
        grouped += digits[i];
    }
    return (x < 0 ? "-" : "") + grouped + frac;
}

std::mt19937& Random() {
    thread_local std::mt19937 rng{std::random_device{}()};
    return rng;
}

} // namespace

TXLSUnaryFn XLSUnaryMathFn(int32_t AId) {
    switch (AId) {
    case 15:
        return [](double x) { return std::sin(x); };
    case 16:
        return [](double x) { return std::cos(x); };
    case 17:
        return [](double x) { return std::tan(x); };
    case 18:
        return [](double x) { return std::atan(x); };
    case 20:
        return [](double x) { return std::sqrt(x); };
    case 21:
        return [](double x) { return std::exp(x); };
    case 22:
        return [](double x) { return std::log(x); };
    case 23:
        return [](double x) { return std::log10(x); };
    case 24:
        return [](double x) { return std::fabs(x); };
    case 25:
        return [](double x) { return std::floor(x); };
    case 26:
        return [](double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); };
    case 98:
        return [](double x) { return std::asin(x); };
    case 99:
        return [](double x) { return std::acos(x); };
    case 229:
        return [](double x) { return std::sinh(x); };
    case 230:
        return [](double x) { return std::cosh(x); };
    case 231:
        return [](double x) { return std::tanh(x); };
    case 232:
        return [](double x) { return std::asinh(x); };
    case 233:
        return [](double x) { return std::acosh(x); };
    case 234:
        return [](double x) { return std::atanh(x); };
    case 279: // EVEN: away from zero to an even whole number
        return [](double x) { return x >= 0 ? 2 * std::ceil(x / 2) : 2 * std::floor(x / 2); };
    default:
        return nullptr;
    }
}

bool XLSUnaryMath(int32_t AId, double x, double& r) {
    TXLSUnaryFn fn = XLSUnaryMathFn(AId);
    if (fn) r = fn(x);
    return fn != nullptr;
}

// ---- TXLSUserFuncData ------------------------------------------------------------------------

const TXLSFormulaValue& TXLSUserFuncData::Item(int AIndex) const {
    if (AIndex < 0 || AIndex >= ArgCount()) throw QvGDIException("Index out of range");
    return FArgs[AIndex];
}

TXLSFormulaValueType TXLSUserFuncData::GetArgType(int AIndex) const {
    return Item(AIndex).ValType;
}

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
    return v.ValType == xfvtError ? v.vErr : errNA;
}

void TXLSUserFuncData::SetResultAsBoolean(bool AValue) {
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

void TXLSFormulaEvaluator::SetOnGDIValue(TQvGDIFormulaValueEvent AEvent) {
    FEvGDIValue = std::move(AEvent);
    FReadValue = {};
    if (FEvGDIValue)
        FReadValue = {[](void* AEvent, TQvGDIValue* AValue, double& AResult) {
                          (*static_cast<TQvGDIFormulaValueEvent*>(AEvent))(AValue, AResult);
                      },
                      &FEvGDIValue};
}

void TXLSFormulaEvaluator::SetOnGDIValue(TQvGDIFormulaValueReader AReader) {
    FEvGDIValue = nullptr;
    FReadValue = AReader;
}

void TXLSFormulaEvaluator::PushObjectValue(const uint8_t* APtgs) {
    if (!FReadValue) {
        FStack.Push(errRef);
        return;
    }
    auto* value =
        reinterpret_cast<TQvGDIValue*>(static_cast<uintptr_t>(XLSReadPtg<uint64_t>(APtgs)));
    double d = 0;
    try {
        FReadValue(value, d);
    } catch (const QvGDIException& e) {
        // A value that has no number (a Boolean, a path, ...) is an error value of this formula,
        // not a failure of the document.
        if (std::string_view(e.what()) != "__TODO__") throw;
        FStack.Push(errValue);
        return;
    }
    if (std::isfinite(d))
        FStack.Push(d);
    else
        FStack.Push(errNum);
}

// Arithmetic and comparison of two numbers in place, the common case; false for anything else.
bool TXLSFormulaEvaluator::FastOperator(uint8_t ACode) {
    if (ACode < xptgAdd || ACode > xptgNE || ACode == xptgPower || ACode == xptgConcat)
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
        if (b == 0) return false;
        a /= b;
        break;
    default: {
        bool c;
        switch (ACode) {
        case xptgLT:
            c = a < b;
            break;
        case xptgLE:
            c = a <= b;
            break;
        case xptgEQ:
            c = a == b;
            break;
        case xptgGE:
            c = a >= b;
            break;
        case xptgGT:
            c = a > b;
            break;
        default:
            c = a != b;
            break;
        }
        l->ValType = xfvtBoolean;
        l->vBool = c;
        FStack.DropTop();
        return true;
    }
    }
    if (!std::isfinite(a)) return false;
    l->vFloat = a;
    FStack.DropTop();
    return true;
}

void TXLSFormulaEvaluator::DoEvaluate(const uint8_t* APtgs, int32_t APtgsSize,
                                      TXLSFormulaValue& AResult) {
    std::size_t size = APtgsSize > 0 ? static_cast<std::size_t>(APtgsSize) : 0;
    std::size_t pos = 0;
    while (pos < size) {
        const uint8_t* p = APtgs + pos;
        uint8_t code = *p;
        if (code == 0) throw QvGDIException("Illegal ptgs");
        int32_t step = G_XLSPtgsSize[code];
        if (step <= 0 || pos + step > size) step = XLSPtgsTokenSize(p, size - pos);
        if (step <= 0) InvalidPtgs(code);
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
        case xptgLT:
        case xptgLE:
        case xptgEQ:
        case xptgGE:
        case xptgGT:
        case xptgNE:
            FStack.OpBoolean(code);
            break;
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
            FStack.Push(p[1] >= 1 && p[1] <= 8 ? static_cast<TXc12CellError>(p[1]) : errValue);
            break;
        case xptgBool:
            FStack.Push(p[1] == 1);
            break;
        case xptgNum:
            FStack.Push(XLSReadPtg<double>(p + 1));
            break;
        case xptgFunc:
            DoFunction(XLSReadPtg<uint16_t>(p + 1));
            break;
        case xptgFuncVar:
            DoFunction(XLSReadPtg<uint16_t>(p + 2), p[1]);
            break;
        case xptgRefErr:
        case xptgAreaErr:
            FStack.Push(errRef);
            break;
        case xptgInt:
            FStack.Push(static_cast<double>(XLSReadPtg<int32_t>(p + 1)));
            break;
        case xptgStr: {
            std::u16string s(XLSReadPtg<uint16_t>(p + 1), u'\0');
            for (std::size_t i = 0; i < s.size(); ++i)
                s[i] = XLSReadPtg<uint16_t>(p + 3 + 2 * i);
            FStack.Push(rtl::Utf16ToUtf8(s));
            break;
        }
        case xptgMissArg:
            FStack.Push();
            break;
        case xptgUserFunc: {
            std::u16string name(XLSReadPtg<uint16_t>(p + 2), u'\0');
            for (std::size_t i = 0; i < name.size(); ++i)
                name[i] = XLSReadPtg<uint16_t>(p + 4 + 2 * i);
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
    Call(AId, hi);
}

void TXLSFormulaEvaluator::DoFunction(int32_t AId, int32_t AArgCount) {
    int32_t lo, hi;
    G_XLSExcelFuncNames().ArgCount(AId, lo, hi);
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
    for (int i = 0; i < AArgCount; ++i)
        data.FArgs.push_back(FStack.Pop());
    data.SetResultAsError(errName);
    FUserFuncEvent(AName, data);
    FStack.Push(data.FResult);
}

// Replaces the AArgCount arguments on the stack by exactly one value: the function's result,
// #N/A for a function without a computation, #NUM! for a number out of range.
void TXLSFormulaEvaluator::Call(int32_t AId, int32_t AArgCount) {
    FStack.SetResult(AArgCount);
    int base = FStack.ArgBase();
    if (!CallInline(AId, AArgCount) && !CallRoutine(AId, AArgCount)) FStack.Push(errNA);
    if (FStack.StackSize() < base) FStack.Push(errNA);
    const TXLSFormulaValue& top = FStack.Peek(0);
    if (top.ValType == xfvtFloat && !std::isfinite(top.vFloat)) FStack.SetError(errNum);
}

bool TXLSFormulaEvaluator::CallInline(int32_t AId, int32_t AArgCount) {
    return CallMath(AId) || CallText(AId, AArgCount) || CallInfo(AId, AArgCount);
}

bool TXLSFormulaEvaluator::CallMath(int32_t AId) {
    TValueStack& s = FStack;
    double x, y;
    if (TXLSUnaryFn fn = XLSUnaryMathFn(AId)) {
        if (s.PopResFloat(x)) s.Push(fn(x));
        return true;
    }
    switch (AId) {
    case 19:
        s.Push(std::numbers::pi);
        break;
    case 27:
        DoRound();
        break;
    case 39:   // MOD: the remainder has the sign of the divisor
    case 9000: // FMOD: the remainder has the sign of the number
        if (!s.PopResFloat(y) || !s.PopResFloat(x)) break;
        if (y == 0)
            s.Push(errDiv0);
        else
            s.Push(AId == 39 ? x - y * std::floor(x / y) : x - std::trunc(x / y) * y);
        break;
    case 63:
        FVolatile = true;
        s.Push(std::uniform_int_distribution<int32_t>(0, 2147483646)(Random()) / 2147483646.0);
        break;
    case 74:
        FVolatile = true;
        s.Push(rtl::Now());
        break;
    case 221:
        FVolatile = true;
        s.Push(rtl::Date());
        break;
    case 97: // ATAN2(x, y)
        if (!s.PopResFloat(y) || !s.PopResFloat(x)) break;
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
    if (d < -20 || d > 20) {
        FStack.PopRes();
        FStack.Push(errValue);
        return;
    }
    if (FStack.PopResFloat(x)) FStack.Push(RoundAway(x, static_cast<int>(std::trunc(d))));
}

bool TXLSFormulaEvaluator::CallText(int32_t AId, int32_t AArgCount) {
    TValueStack& s = FStack;
    std::string text;
    int32_t n = 1, start;
    switch (AId) {
    case 30: // REPT
        if (!s.PopResInt(n) || !s.PopResStr(text, true)) break;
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
    case 31: // MID, MIDB
    case 210:
        if (!s.PopResInt(n) || !s.PopResInt(start) || !s.PopResStr(text, true)) break;
        s.Push(n <= 0 ? std::string() : rtl::Utf16Copy(text, std::max(start, 1) - 1, n));
        break;
    case 32: // LEN, LENB
    case 211:
        if (s.PopResStr(text, true)) s.Push(static_cast<double>(rtl::Utf16Length(text)));
        break;
    case 112:
        if (s.PopResStr(text, true)) s.Push(rtl::LowerCase(text));
        break;
    case 113:
        if (s.PopResStr(text, true)) s.Push(rtl::UpperCase(text));
        break;
    case 114:
        if (s.PopResStr(text, true)) s.Push(Proper(text));
        break;
    case 115: // LEFT, LEFTB, RIGHT, RIGHTB
    case 208:
    case 116:
    case 209: {
        if ((AArgCount == 2 && !s.PopResInt(n)) || !s.PopResStr(text, true)) break;
        std::size_t len = rtl::Utf16Length(text);
        std::size_t count = n <= 0 ? 0 : std::min<std::size_t>(n, len);
        bool left = AId == 115 || AId == 208;
        s.Push(rtl::Utf16Copy(text, left ? 0 : len - count, count));
        break;
    }
    case 117: { // EXACT
        std::string other;
        if (s.PopResStr(other, true) && s.PopResStr(text, true)) s.Push(text == other);
        break;
    }
    case 118: // TRIM: leading and trailing characters up to the blank go
        if (!s.PopResStr(text, true)) break;
        s.Push(std::string(rtl::TrimView(text)));
        break;
    case 111: // CHAR
        if (s.PopResInt(n))
            s.Push(rtl::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(n & 0xFFFF))));
        break;
    case 121: { // CODE
        if (!s.PopResStr(text, true)) break;
        std::u16string u = rtl::Utf8ToUtf16(text);
        if (u.empty())
            s.Push(errValue);
        else
            s.Push(static_cast<double>(u[0]));
        break;
    }
    case 13:
        DoFormatNumber(AArgCount, true);
        break;
    case 14:
        DoFormatNumber(AArgCount, false);
        break;
    case 48: // TEXT: number formats are not provided
        s.Push(errValue);
        break;
    case 140: // DATEVALUE, TIMEVALUE
    case 141: {
        double v;
        if (!s.PopResStr(text, true)) break;
        if (!XLSTryStrToDateTime(text, s.FormatSettings(), v))
            s.Push(errValue);
        else
            s.Push(AId == 140 ? std::floor(v) : v - std::floor(v));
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
    bool noCommas = false;
    int32_t decimals = fs.CurrencyDecimals;
    double x;
    if ((AArgCount == 3 && !s.PopResBoolean(noCommas)) ||
        (AArgCount >= 2 && !s.PopResInt(decimals)) || !s.PopResFloat(x))
        return;
    if (!ACurrency) {
        s.Push(FormatFixed(x, decimals, !noCommas, fs));
        return;
    }
    std::string amount = FormatFixed(std::fabs(x), decimals, true, fs);
    const std::string& sym = fs.CurrencyString;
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
    s.Push((x < 0 && RoundAway(x, decimals) != 0 ? "-" : "") + amount);
}

bool TXLSFormulaEvaluator::CallInfo(int32_t AId, int32_t AArgCount) {
    TValueStack& s = FStack;
    switch (AId) {
    case 1: { // IF
        bool cond;
        TXc12CellError err = s.GetAsBoolean(s.Arg(0), cond);
        if (err != errUnknown)
            s.Push(err);
        else if (cond || AArgCount == 3) {
            const TXLSFormulaValue& v = s.Arg(cond ? 1 : 2);
            if (v.ValType == xfvtFloat)
                s.Push(v.vFloat);
            else
                s.Push(v);
        } else
            s.Push(false);
        break;
    }
    case 109: { // LOG(x, [base 10])
        double x, base = 10;
        if ((AArgCount == 2 && !s.PopResFloat(base)) || !s.PopResFloat(x)) break;
        if (base == 1)
            s.Push(errDiv0);
        else
            s.Push(base == 10 ? std::log10(x) : std::log(x) / std::log(base));
        break;
    }
    case 38: { // NOT
        bool b;
        if (s.PopResBoolean(b)) s.Push(!b);
        break;
    }
    case 34:
        s.Push(true);
        break;
    case 35:
        s.Push(false);
        break;
    case 10:
        s.Push(errNA);
        break;
    case 2:
        s.Push(s.Arg(0).ValType == xfvtError && s.Arg(0).vErr == errNA);
        break;
    case 3:
        s.Push(s.Arg(0).ValType == xfvtError);
        break;
    // ISERR: an error other than #N/A.
    case 126:
        s.Push(s.Arg(0).ValType == xfvtError && s.Arg(0).vErr != errNA);
        break;
    case 127:
        s.Push(s.Arg(0).ValType == xfvtString);
        break;
    case 128:
        s.Push(s.Arg(0).ValType == xfvtFloat);
        break;
    case 129:
        s.Push(false);
        break;
    case 190:
        s.Push(s.Arg(0).ValType != xfvtString);
        break;
    case 198:
        s.Push(s.Arg(0).ValType == xfvtBoolean);
        break;
    case 130:
        s.Push(s.Arg(0).ValType == xfvtString ? s.Arg(0).vStr : std::string());
        break;
    case 131:
        s.Push(s.Arg(0).ValType == xfvtFloat ? s.Arg(0).vFloat : 0.0);
        break;
    default:
        return false;
    }
    return true;
}

bool TXLSFormulaEvaluator::CallRoutine(int32_t AId, int32_t n) {
    TValueStack& s = FStack;
    switch (AId) {
    case 0:
        s.DoCount(n);
        break;
    case 169:
        s.DoCountA(n);
        break;
    case 4:
        s.DoSum(n);
        break;
    case 5:
        s.DoAverage(n);
        break;
    case 6:
        s.DoMin(n);
        break;
    case 7:
        s.DoMax(n);
        break;
    case 11:
        s.DoNPV(n);
        break;
    case 12:
    case 819:
        s.DoStDev(n);
        break;
    case 33:
        s.DoValue();
        break;
    case 36:
        s.DoAND(n);
        break;
    case 37:
        s.DoOR(n);
        break;
    case 46:
    case 821:
        s.DoVar(n);
        break;
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
        s.DoAnnuity(AId, n);
        break;
    case 61:
        s.DoMIRR();
        break;
    case 65:
        FVolatile = true;
        s.DoDate();
        break;
    case 66:
        FVolatile = true;
        s.DoTime();
        break;
    case 82:
    case 206:
        s.DoSearch(n, false);
        break;
    case 124:
    case 205:
        s.DoSearch(n, true);
        break;
    case 86:
        s.DoType();
        break;
    case 100:
        s.DoChoose(n);
        break;
    case 119:
    case 207:
        s.DoReplace();
        break;
    case 120:
        s.DoSubstitute(n);
        break;
    case 142:
        s.DoSLN();
        break;
    case 143:
        s.DoSYD();
        break;
    case 144:
        s.DoDDB(n);
        break;
    case 162:
        s.DoClean();
        break;
    case 167:
        s.DoIPMT(n);
        break;
    case 168:
        s.DoPPMT(n);
        break;
    case 183:
        s.DoProduct(n);
        break;
    case 193:
    case 820:
        s.DoStdevp(n);
        break;
    case 194:
    case 822:
        s.DoVarp(n);
        break;
    case 197:
        s.DoTrunc(n);
        break;
    case 212:
        s.DoRoundUp();
        break;
    case 213:
        s.DoTrunc(2);
        break;
    case 222:
        s.DoVDB(n);
        break;
    case 227:
        s.DoMedian(n);
        break;
    case 247:
        s.DoDB(n);
        break;
    case 261:
        s.DoError_Type();
        break;
    case 269:
        s.DoAveDev(n);
        break;
    case 283:
        s.DoFisher();
        break;
    case 284:
        s.DoFisherInv();
        break;
    case 285:
        s.DoFloor();
        break;
    case 288:
        s.DoCeiling();
        break;
    case 297:
        s.DoStandardize();
        break;
    case 298:
        s.DoOdd();
        break;
    case 317:
        s.DoProb(n);
        break;
    case 318:
        s.DoDevSq(n);
        break;
    case 319:
        s.DoGeomean(n);
        break;
    case 320:
        s.DoHarmean(n);
        break;
    case 321:
        s.DoSumsq(n);
        break;
    case 322:
        s.DoKurt(n);
        break;
    case 323:
        s.DoSkew(n);
        break;
    case 325:
        s.DoLarge();
        break;
    case 326:
        s.DoSmall();
        break;
    case 327:
        s.DoQuartile();
        break;
    case 328:
        s.DoPercentile();
        break;
    case 330:
    case 823:
        s.DoMode(n);
        break;
    case 331:
        s.DoTrimMean();
        break;
    case 336:
        s.DoConcatenate(n);
        break;
    case 337:
        s.DoPower();
        break;
    case 342:
        s.DoRadians();
        break;
    case 343:
        s.DoDegrees();
        break;
    case 344:
        s.DoSubtotal(n);
        break;
    case 350:
        s.DoISPMT();
        break;
    case 354:
        s.DoRoman(n);
        break;
    case 359:
        s.DoHyperlink(n);
        break;
    case 360:
        s.DoPhonetic();
        break;
    case 361:
        s.DoAveragea(n);
        break;
    case 362:
        s.DoMaxa(n);
        break;
    case 363:
        s.DoMina(n);
        break;
    case 364:
        s.DoStdevpa(n);
        break;
    case 365:
        s.DoVarpa(n);
        break;
    case 366:
        s.DoStdeva(n);
        break;
    case 367:
        s.DoVara(n);
        break;
    case 381:
        s.DoQuotient();
        break;
    case 818:
        s.DoAggregate(n);
        break;
    case 826:
        s.DoPercentile_Exc();
        break;
    case 830:
    case 840:
        s.DoCeiling_Precise(n);
        break;
    case 837:
        s.DoFloor_Precise(n);
        break;
    case 839:
        s.DoIferror();
        break;
    case 866:
        s.DoWorkday(n);
        break;
    case 867:
        s.DoNetWorkdays(n);
        break;
    case 868:
        s.DoAccrInt(n);
        break;
    default:
        return false;
    }
    return true;
}
