// The text functions the dispatch computes itself. Lengths and positions count UTF-16 code
// units (the B forms alike); a text longer than 32,767 units is #VALUE!.
#include "platform/rtl/Utf8.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSMathRoutines5.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace xls {

namespace {

// The number with ADecimals places (negative: rounded to the left of the point, no places),
// the settings' decimal separator, and their thousands separator when AThousands.
std::string FixedText(double AValue, int ADecimals, bool AThousands,
                      const rtl::TFormatSettings& fs) {
    const double v = XLSRoundDecimal(AValue, ADecimals);
    const int places = ADecimals > 0 ? ADecimals : 0;
    std::string s(400, '\0'); // the largest double has 309 digits before the point
    s.resize(static_cast<std::size_t>(
        std::snprintf(s.data(), s.size(), "%.*f", std::min(places, 80), std::fabs(v))));
    const std::size_t point = places > 0 ? s.find('.') : s.size();
    if (places > 0) s[point] = fs.DecimalSeparator;
    if (AThousands)
        for (std::size_t i = point; i > 3; i -= 3)
            s.insert(i - 3, 1, fs.ThousandSeparator);
    return v < 0 ? "-" + s : s;
}

// The number argument of DOLLAR and FIXED: its error, or 0 for an empty value.
bool NumberArg(TValueStack& S, double& AValue) {
    TXc12CellError err;
    if (!S.GetAsFloat(S.PopRes(), AValue, err)) AValue = 0;
    if (err == errUnknown) return true;
    S.Push(err);
    return false;
}

bool DecimalsArg(TValueStack& S, int& ADecimals) {
    double d;
    if (!S.PopResFloat(d)) return false;
    if (d < -127 || d > 127) {
        S.Push(errValue);
        return false;
    }
    ADecimals = static_cast<int>(std::trunc(d));
    return true;
}

// Reads the one text argument and pushes AFunc(text).
template <class F> void TextToText(TXLSFormulaEvaluator& E, F AFunc) {
    TValueStack& S = E.Stack();
    std::string s;
    if (S.PopResStr(s, true)) S.PushText(AFunc(s));
}

bool IsLetter(char32_t c) {
    return rtl::UpperCaseChar(c) != c || rtl::LowerCaseChar(c) != c;
}

// LEFT and RIGHT: the first or last count units (count 1 when left out).
void LeftRight(TXLSFormulaEvaluator& E, int32_t AArgCount, bool ALeft) {
    TValueStack& S = E.Stack();
    int32_t count = 1;
    std::string s;
    if (AArgCount == 2 && !S.PopResInt(count)) return;
    if (!S.PopResStr(s, true)) return;
    const auto len = static_cast<int64_t>(rtl::Utf16Length(s));
    const int64_t n = std::min<int64_t>(std::max(count, 0), len);
    S.Push(std::string_view(rtl::Utf16Copy(s, ALeft ? 0 : static_cast<std::size_t>(len - n),
                                           static_cast<std::size_t>(n))));
}

} // namespace

void fn::Dollar(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    const rtl::TFormatSettings& fs = S.FormatSettings();
    int decimals = fs.CurrencyDecimals;
    double x;
    if (AArgCount == 2 && !DecimalsArg(S, decimals)) return;
    if (!NumberArg(S, x)) return;
    std::string amount = FixedText(std::fabs(x), decimals, true, fs);
    const std::string& cur = fs.CurrencyString;
    switch (fs.CurrencyFormat) {
    case 1:
        amount += cur;
        break;
    case 2:
        amount = cur + " " + amount;
        break;
    case 3:
        amount += " " + cur;
        break;
    default:
        amount = cur + amount;
        break;
    }
    S.PushText(XLSRoundDecimal(x, decimals) < 0 ? "-" + amount : amount);
}

void fn::Fixed(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    bool noCommas = false;
    int decimals = 2;
    double x;
    if (AArgCount == 3 && !S.PopResBoolean(noCommas)) return;
    if (AArgCount >= 2 && !DecimalsArg(S, decimals)) return;
    if (!NumberArg(S, x)) return;
    S.PushText(FixedText(x, decimals, !noCommas, S.FormatSettings()));
}

void fn::Rept(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t count;
    std::string s;
    if (!S.PopResInt(count) || !S.PopResStr(s, true)) return;
    if (count <= 0 || s.empty()) {
        S.Push(std::string_view());
        return;
    }
    // Checked before anything is built: the result may not pass the text limit.
    if (static_cast<int64_t>(rtl::Utf16Length(s)) * count > int64_t(XLS_MAX_TEXT_LENGTH)) {
        S.Push(errValue);
        return;
    }
    std::string r;
    r.reserve(s.size() * static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        r += s;
    S.Push(std::string_view(r));
}

void fn::Mid(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t count, start;
    std::string s;
    if (!S.PopResInt(count) || !S.PopResInt(start) || !S.PopResStr(s, true)) return;
    if (start < 1) start = 1;
    if (count <= 0) {
        S.Push(std::string_view());
        return;
    }
    S.Push(std::string_view(
        rtl::Utf16Copy(s, static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count))));
}

void fn::Len(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string s;
    if (S.PopResStr(s, true)) S.Push(static_cast<double>(rtl::Utf16Length(s)));
}

// CHAR: the character of the code unit (its low 16 bits); a lone surrogate is no text.
void fn::Char(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t n;
    if (!S.PopResInt(n)) return;
    const char32_t c = static_cast<char32_t>(n & 0xFFFF);
    if (c >= 0xD800 && c <= 0xDFFF) {
        S.Push(errValue);
        return;
    }
    std::string s;
    rtl::AppendUtf8(s, c);
    S.Push(std::string_view(s));
}

void fn::Lower(TXLSFormulaEvaluator& E, int32_t) {
    TextToText(E, [](const std::string& s) { return rtl::LowerCase(s); });
}

void fn::Upper(TXLSFormulaEvaluator& E, int32_t) {
    TextToText(E, [](const std::string& s) { return rtl::UpperCase(s); });
}

// PROPER: a letter after a non-letter upper case, every other letter lower case.
void fn::Proper(TXLSFormulaEvaluator& E, int32_t) {
    TextToText(E, [](const std::string& s) {
        std::string r;
        bool afterLetter = false;
        for (std::size_t pos = 0; pos < s.size();) {
            const char32_t c = rtl::NextCodePoint(s, pos);
            const bool letter = IsLetter(c);
            rtl::AppendUtf8(r, !letter       ? c
                               : afterLetter ? rtl::LowerCaseChar(c)
                                             : rtl::UpperCaseChar(c));
            afterLetter = letter;
        }
        return r;
    });
}

void fn::Left(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    LeftRight(E, AArgCount, true);
}
void fn::Right(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    LeftRight(E, AArgCount, false);
}

void fn::Exact(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string a, b;
    if (S.PopResStr(b, true) && S.PopResStr(a, true)) S.Push(a == b);
}

// TRIM: blanks (U+0020) off both ends, inner runs of blanks reduced to one.
void fn::Trim(TXLSFormulaEvaluator& E, int32_t) {
    TextToText(E, [](const std::string& s) {
        std::string r;
        for (char c : s) {
            if (c == ' ' && (r.empty() || r.back() == ' ')) continue;
            r += c;
        }
        if (!r.empty() && r.back() == ' ') r.pop_back();
        return r;
    });
}

void fn::Code(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string s;
    if (!S.PopResStr(s, false)) return;
    const std::u16string u = rtl::Utf8ToUtf16(rtl::Utf16Copy(s, 0, 2));
    S.Push(static_cast<double>(u.empty() ? 0 : u[0]));
}

void fn::T(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue& v = S.PopRes();
    const bool single = v.RefType == xfrtNone || v.RefType == xfrtRef;
    // A copy: the result takes the argument's slot.
    const std::string text = single && v.ValType == xfvtString ? v.vStr : std::string();
    S.Push(std::string_view(text));
}

} // namespace xls
