// Value stack of the graphic formula evaluator: primitives, conversions and operators.
#include "graphics/formula/QvGDIEvaluate.h"

#include "graphics/formula/QvGDIFormulaTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// ---- Helpers ---------------------------------------------------------------------------------

TXc12CellError XLSPower(double ABase, double AExponent, double& AResult) {
    // Tested before the power is taken, because std::pow would give an infinity here and the last
    // line would report errNum instead of a division by zero.
    if (ABase == 0 && AExponent < 0) return errDiv0;
    // A negative base with a fractional exponent has no real result, so -8 to the power 0.5 gives
    // errNum.
    if (ABase < 0 && AExponent != std::trunc(AExponent)) return errNum;
    AResult = AExponent == 0 ? 1 : std::pow(ABase, AExponent);
    // errUnknown stands for "no error" throughout these functions. An overflow such as 10 to the
    // power 400 ends as errNum, with the infinity already stored in AResult.
    return std::isfinite(AResult) ? errUnknown : errNum;
}

// Rounds to 15 significant digits by a round trip through text, so 0.30000000000000004 becomes
// 0.3. snprintf and strtod follow the same C locale, so they agree on the decimal separator.
double XLSClean15(double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    return std::strtod(buf, nullptr);
}

namespace {

// Setting bit 0x20 folds the case of ASCII letters but also merges pairs such as "@" and "`". The
// isalpha test on b rules those out, so b has to consist of letters only or nothing matches it.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20) || !std::isalpha(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

bool XLSTryStrToDateTime(std::string_view AText, const rtl::TFormatSettings& AFormat,
                         double& AResult) {
    return rtl::TryStrToDateTime(AText, AFormat, AResult);
}

// ---- Stack primitives ------------------------------------------------------------------------

TValueStack::TValueStack(const TQvGDIErrorManager* AErrors)
    : FErrors(AErrors), FFormat(&rtl::TFormatSettings::User()) {}

// FStackPtr is the index of the top value and is negative when the stack is empty. Growing the
// vector can move its storage, so a reference to a slot must not be used after a push.
void TValueStack::IncStackPtr() {
    ++FStackPtr;
    if (FStackPtr >= static_cast<int>(FStack.size())) FStack.resize(FStack.size() + 127);
}

void TValueStack::DecStackPtr() {
    if (FStackPtr < 0) throw QvGDIException("Missing operand in expression.");
    --FStackPtr;
}

// The next stack slot, made a non-empty value of kind AType with no text.
TXLSFormulaValue& TValueStack::PushSlot(TXLSFormulaValueType AType) {
    // Slots are reused and only the flag, the kind and the text are reset here. The number,
    // boolean and error fields keep what an earlier value left, so the caller sets the one that
    // belongs to AType.
    IncStackPtr();
    TXLSFormulaValue& v = FStack[FStackPtr];
    v.Empty = false;
    v.ValType = AType;
    v.vStr.clear();
    return v;
}

// Pushes a value without content, which the conversions below read as 0, FALSE or empty text.
void TValueStack::Push() {
    PushSlot(xfvtUnknown);
}

void TValueStack::Push(double AValue) {
    PushSlot(xfvtFloat).vFloat = AValue;
}

void TValueStack::Push(bool AValue) {
    PushSlot(xfvtBoolean).vBool = AValue;
}

void TValueStack::Push(TXc12CellError AValue) {
    PushSlot(xfvtError).vErr = AValue;
}

void TValueStack::Push(std::string AValue) {
    // UTF-16 length never exceeds the byte length, so short texts skip the count.
    if (AValue.size() > XLSMaxTextLength && rtl::Utf16Length(AValue) > XLSMaxTextLength) {
        // An overlong text becomes an error value; it is not cut to the limit.
        Push(errValue);
        return;
    }
    IncStackPtr();
    TXLSFormulaValue& v = FStack[FStackPtr];
    v.Empty = false;
    v.ValType = xfvtString;
    v.vStr = std::move(AValue);
}

void TValueStack::Push(const TXLSFormulaValue& AValue) {
    // The byte length is only a cheap first test. The string overload counts UTF-16 units and
    // decides, so a long text of multibyte characters can still be accepted.
    if (AValue.ValType == xfvtString && AValue.vStr.size() > XLSMaxTextLength) {
        Push(std::string(AValue.vStr)); // capped there
        return;
    }
    TXLSFormulaValue copy = AValue; // AValue may live in the slot being overwritten
    IncStackPtr();
    FStack[FStackPtr] = std::move(copy);
    FStack[FStackPtr].Empty = false;
}

// An error already held by the operand wins over AValue, so the first cause is what reaches the
// result.
void TValueStack::Push(TXc12CellError AValue, const TXLSFormulaValue& AFVValue) {
    Push(AFVValue.ValType == xfvtError ? AFVValue.vErr : AValue);
}

TXLSFormulaValue TValueStack::Pop() {
    if (FStackPtr < 0) throw QvGDIException("Empty stack");
    return FStack[FStackPtr--];
}

// An expression that ends in a value without content yields the number 0. An error value is handed
// out unchanged, so the caller has to look at the kind and not at the return value.
bool TValueStack::PopResult(TXLSFormulaValue& AValue) {
    AValue = Pop();
    if (AValue.ValType == xfvtUnknown) {
        AValue.ValType = xfvtFloat;
        AValue.vFloat = 0;
    }
    return true;
}

const TXLSFormulaValue& TValueStack::Peek(int ALevel) const {
    if (ALevel < 0 || FStackPtr - ALevel < 0) throw QvGDIException("Empty stack");
    return FStack[FStackPtr - ALevel];
}

bool TValueStack::PeekFloat(int ALevel, double& AValue) {
    TXc12CellError err;
    // Copied, because the pushes below may move the stack storage. A failure adds the error above
    // the operands and removes nothing, and a value without content is a failure here, unlike in
    // PopResFloat.
    const TXLSFormulaValue v = Peek(ALevel);
    if (!GetAsFloat(v, AValue, err)) {
        Push(errValue);
        return false;
    }
    if (err != errUnknown) {
        Push(err);
        return false;
    }
    return true;
}

// Replaces the top value in place, leaving the depth unchanged. On an empty stack at() throws
// std::out_of_range.
void TValueStack::SetError(TXc12CellError AValue) {
    TXLSFormulaValue& v = FStack.at(FStackPtr);
    v.ValType = xfvtError;
    v.vErr = AValue;
}

// ---- Arguments -------------------------------------------------------------------------------

void TValueStack::SetResult(int ACount) {
    // Opens the argument frame of a call. With FStackPtr 4 and three arguments, FResultPtr becomes
    // 4, FStackPtr 1 and FArgBase 2. The arguments stay in their slots above the stack top, so the
    // first push overwrites the first argument; read what is needed before pushing a result.
    if (ACount < 0 || FStackPtr - ACount < -1) throw QvGDIException("Empty stack");
    FResultPtr = FStackPtr;
    FStackPtr -= ACount;
    FArgBase = FStackPtr + 1;
}

// Hands out the arguments last first. The reference points into the stack, so it is good only
// until the next push.
const TXLSFormulaValue& TValueStack::PopRes() {
    static const TXLSFormulaValue kMissing;
    if (FResultPtr < 0) throw QvGDIException("Empty stack");
    if (FResultPtr < FArgBase) return kMissing;
    return FStack[FResultPtr--];
}

const TXLSFormulaValue& TValueStack::PeekRes(int ALevel) const {
    // Level 0 is the last argument not yet taken. The bound is FArgBase and not 0, so a call
    // cannot read operands that belong to the expression around it.
    if (ALevel < 0 || FResultPtr - ALevel < FArgBase) throw QvGDIException("Empty stack");
    return FStack[FResultPtr - ALevel];
}

bool TValueStack::PopResFloat(double& AValue) {
    TXc12CellError err;
    // GetAsFloat returns false only for a value without content, which counts as 0 here. When an
    // error is found, it is pushed as the result of the call and false tells the caller to stop.
    if (!GetAsFloat(PopRes(), AValue, err)) AValue = 0;
    if (err != errUnknown) {
        Push(err);
        return false;
    }
    return true;
}

bool TValueStack::PopResInt(int32_t& AValue) {
    TXc12CellError err;
    double v = 0;
    // Uses the conversion without dates, so a text that reads only as a date gives errValue here
    // although PopResFloat accepts it.
    if (!GetAsFloatNum(PopRes(), v, err)) v = 0;
    if (err != errUnknown) {
        Push(err);
        return false;
    }
    v = std::trunc(v);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too;
    // casting such a value to int32_t would be undefined. Truncation comes first, so 2.9 gives 2
    // and -2.9 gives -2.
    if (!(v >= INT32_MIN && v <= INT32_MAX)) {
        Push(errNum);
        return false;
    }
    AValue = static_cast<int32_t>(v);
    return true;
}

// AOkNum is the smallest value accepted. A smaller one gives errValue, while one outside the
// 32-bit range has already given errNum.
bool TValueStack::PopResPosInt(int32_t& AValue, int32_t AOkNum) {
    if (!PopResInt(AValue)) return false;
    if (AValue < AOkNum) {
        Push(errValue);
        return false;
    }
    return true;
}

bool TValueStack::PopResBoolean(bool& AValue) {
    TXc12CellError err = GetAsBoolean(PopRes(), AValue);
    if (err != errUnknown) {
        Push(err);
        return false;
    }
    return true;
}

bool TValueStack::PopResStr(std::string& AValue, bool AEmptyOk) {
    AValue.clear();
    TXc12CellError err = GetAsString(PopRes(), AValue);
    if (err != errUnknown) {
        Push(err);
        return false;
    }
    // A missing argument converts to empty text as well, so it is refused unless AEmptyOk is set.
    if (AValue.empty() && !AEmptyOk) {
        Push(errValue);
        return false;
    }
    return true;
}

bool TValueStack::PopResDateTime(double& AValue) {
    if (!PopResFloat(AValue)) return false;
    // Both bounds are themselves accepted. Date text works as input because the value comes
    // through PopResFloat.
    if (AValue < 1 || AValue > 2958465) {
        Push(errValue);
        return false;
    }
    return true;
}

// ---- Conversions -----------------------------------------------------------------------------

bool TValueStack::TextToFloat(std::string_view AText, double& AResult) const {
    return rtl::TryStrToFloat(AText, AResult, *FFormat);
}

TXc12CellError TValueStack::GetAsString(const TXLSFormulaValue& AValue,
                                        std::string& AResult) const {
    switch (AValue.ValType) {
    case xfvtFloat:
        AResult = rtl::FloatToStr(AValue.vFloat, *FFormat);
        break;
    case xfvtBoolean:
        AResult = AValue.vBool ? "TRUE" : "FALSE";
        break;
    case xfvtError:
        // The caller gets both the name as text and the error code. The table is indexed by the
        // code, so its order must follow the enumeration.
        AResult = Xc12CellErrorNames[AValue.vErr];
        return AValue.vErr;
    case xfvtString:
        AResult = AValue.vStr;
        break;
    default:
        AResult.clear();
    }
    return errUnknown;
}

TXc12CellError TValueStack::GetAsBoolean(const TXLSFormulaValue& AValue, bool& AResult) const {
    switch (AValue.ValType) {
    case xfvtFloat:
        AResult = AValue.vFloat != 0;
        break;
    case xfvtBoolean:
        AResult = AValue.vBool;
        break;
    case xfvtError:
        return AValue.vErr;
    case xfvtString: {
        double v;
        // Numbers are tried before the words, so "0" is false and "2" is true; TRUE and FALSE
        // match in either case. Other text returns errValue and leaves AResult unset.
        if (TextToFloat(AValue.vStr, v))
            AResult = v != 0;
        else if (SameAscii(AValue.vStr, "TRUE"))
            AResult = true;
        else if (SameAscii(AValue.vStr, "FALSE"))
            AResult = false;
        else
            return errValue;
        break;
    }
    default:
        AResult = false;
    }
    return errUnknown;
}

bool TValueStack::GetAsFloat(const TXLSFormulaValue& AValue, double& AResult,
                             TXc12CellError& AError) const {
    // There are two separate answers: the return value says whether there was content, AError
    // whether it was usable. An error value returns true and leaves AResult untouched, so callers
    // must test AError even after true.
    AError = errUnknown;
    switch (AValue.ValType) {
    case xfvtFloat:
        AResult = AValue.vFloat;
        break;
    case xfvtBoolean:
        AResult = AValue.vBool ? 1 : 0;
        break;
    case xfvtError:
        AError = AValue.vErr;
        break;
    case xfvtString:
        if (!TextToFloat(AValue.vStr, AResult) &&
            !XLSTryStrToDateTime(AValue.vStr, *FFormat, AResult))
            AError = errValue;
        break;
    default:
        AResult = 0;
        return false;
    }
    return true;
}

bool TValueStack::GetAsFloatNum(const TXLSFormulaValue& AValue, double& AResult,
                                TXc12CellError& AError) const {
    AError = errUnknown;
    switch (AValue.ValType) {
    case xfvtFloat:
        AResult = AValue.vFloat;
        break;
    case xfvtBoolean:
        AResult = AValue.vBool ? 1 : 0;
        break;
    case xfvtError:
        AError = AValue.vErr;
        break;
    case xfvtString:
        if (!TextToFloat(AValue.vStr, AResult)) AError = errValue;
        break;
    default:
        // Unlike GetAsFloat, this leaves AResult untouched for a value without content, so the
        // caller supplies the default.
        return false;
    }
    return true;
}

TXc12CellError TValueStack::GetAsError(const TXLSFormulaValue& AValue) {
    return AValue.ValType == xfvtError ? AValue.vErr : errUnknown;
}

// ---- Operators -------------------------------------------------------------------------------

void TValueStack::BinaryOperands() {
    // Afterwards the left operand is at FStackPtr and the right one just above it, still readable
    // until the next push. With a single operand the pointer falls to -1 and the check below
    // throws.
    DecStackPtr();
    if (FStackPtr < 0) throw QvGDIException("Empty stack");
}

void TValueStack::OpFloat(uint8_t AOperator) {
    BinaryOperands();
    double l = 0, r = 0;
    TXc12CellError el, er;
    GetAsFloat(FStack[FStackPtr], l, el);
    GetAsFloat(FStack[FStackPtr + 1], r, er);
    // When both operands are errors, the left one is reported.
    TXc12CellError err = el != errUnknown ? el : er;
    double v = 0;
    if (err == errUnknown) {
        switch (AOperator) {
        case xptgAdd:
            v = l + r;
            break;
        case xptgSub:
            v = l - r;
            break;
        case xptgMul:
            v = l * r;
            break;
        case xptgDiv:
            // Checked explicitly, since the floating-point quotient would be infinite or NaN and
            // be reported as errNum below.
            if (r == 0)
                err = errDiv0;
            else
                v = l / r;
            break;
        default:
            err = XLSPower(l, r, v);
        }
        // Catches overflow in the basic operations, so 1e308 * 10 gives errNum and no infinity
        // gets onto the stack.
        if (err == errUnknown && !std::isfinite(v)) err = errNum;
    }
    --FStackPtr; // the result replaces the left operand
    if (err != errUnknown)
        Push(err);
    else
        Push(v);
}

namespace {

// Case-insensitive comparison of texts by UTF-16 code units, letters taken in upper case.
int CompareFolded(const std::string& a, const std::string& b) {
    std::u16string x = rtl::Utf8ToUtf16(a), y = rtl::Utf8ToUtf16(b);
    std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cx = rtl::UpperCaseChar(x[i]), cy = rtl::UpperCaseChar(y[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    // With equal beginnings the shorter text sorts first, so "ab" comes before "ABC".
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

bool Compare(uint8_t AOperator, double l, double r) {
    switch (AOperator) {
    case xptgLess:
        return l < r;
    case xptgLessEqual:
        return l <= r;
    case xptgEqual:
        return l == r;
    case xptgGreaterEqual:
        return l >= r;
    case xptgGreater:
        return l > r;
    default:
        // Not-equal is the default case. The NaN tests make it false for NaN, as the other
        // comparisons already are, where a plain != would be true.
        return l != r && !std::isnan(l) && !std::isnan(r);
    }
}

// Places values of different kinds on one scale: numbers keep their value, no content counts as 0,
// and the rest go to the top. So 5 < "a" is true whatever the text says.
double Rank(const TXLSFormulaValue& v) {
    switch (v.ValType) {
    case xfvtFloat:
        return v.vFloat;
    case xfvtUnknown:
        return 0;
    default:
        return DBL_MAX;
    }
}

} // namespace

void TValueStack::OpBoolean(uint8_t AOperator) {
    BinaryOperands();
    const TXLSFormulaValue& l = FStack[FStackPtr];
    const TXLSFormulaValue& r = FStack[FStackPtr + 1];
    TXc12CellError err = errUnknown;
    bool result = false;
    if (l.ValType == xfvtError)
        err = l.vErr;
    else if (r.ValType == xfvtError)
        err = r.vErr;
    else if (l.ValType == r.ValType) {
        switch (l.ValType) {
        case xfvtFloat:
            result = Compare(AOperator, l.vFloat, r.vFloat);
            break;
        case xfvtBoolean:
            result = Compare(AOperator, l.vBool, r.vBool);
            break;
        case xfvtString:
            // The three-way result is compared with 0, so one Compare serves all operators: "a" <
            // "B" becomes -1 < 0, which is true.
            result = Compare(AOperator, CompareFolded(l.vStr, r.vStr), 0);
            break;
        default:
            result = false;
        }
    } else if (AOperator == xptgEqual &&
               ((l.ValType == xfvtUnknown && r.ValType == xfvtString && r.vStr.empty()) ||
                (r.ValType == xfvtUnknown && l.ValType == xfvtString && l.vStr.empty()))) {
        // Without this case no content would rank as 0 and the text as DBL_MAX, and the two could
        // not be equal.
        result = true;
    } else {
        result = Compare(AOperator, Rank(l), Rank(r));
    }
    --FStackPtr;
    if (err != errUnknown)
        Push(err);
    else
        Push(result);
}

void TValueStack::OpConcat() {
    BinaryOperands();
    std::string l, r;
    TXc12CellError el = GetAsString(FStack[FStackPtr], l);
    TXc12CellError er = GetAsString(FStack[FStackPtr + 1], r);
    // Both texts are copies by now, so the push may reuse the left slot. Push also applies the
    // length limit to the joined text, so two texts that each fit can together give errValue.
    --FStackPtr;
    if (el != errUnknown)
        Push(el);
    else if (er != errUnknown)
        Push(er);
    else
        Push(l + r);
}

void TValueStack::OpUnary(uint8_t AOperator) {
    if (FStackPtr < 0) throw QvGDIException("Empty stack");
    double v = 0;
    TXc12CellError err;
    GetAsFloat(FStack[FStackPtr], v, err);
    --FStackPtr;
    // Every operator other than xptgUMinus is taken as percent, so 50 becomes 0.5; no further
    // unary operator can be routed here without a case of its own.
    if (err != errUnknown)
        Push(err);
    else
        Push(AOperator == xptgUMinus ? -v : v * 0.01);
}
