// Text, logical, information, rounding and arithmetic functions of the graphic formula
// evaluator. Positions and lengths of texts count UTF-16 code units from 1.
#include "graphics/formula/QvGDIEvaluate.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cmath>

namespace {

std::u16string U16(const std::string& s) {
    return rtl::Utf8ToUtf16(s);
}
std::string U8(std::u16string_view s) {
    return rtl::Utf16ToUtf8(s);
}

// Letters folded for case-insensitive search, unit by unit (surrogates stay as they are).
std::u16string Folded(std::u16string s) {
    // Folding replaces each unit by exactly one unit, so a position found in the folded text is
    // also the position in the original.
    for (char16_t& c : s)
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(rtl::LowerCaseChar(c));
    return s;
}

// Scaled values are first taken to 15 significant digits, so that 2.95 / 0.05 is 59.
double Floor15(double x) {
    // With a quotient such as 0.29 * 100 = 28.999999999999996, rounding down directly would give
    // 28; cleaned first, it gives 29.
    return std::floor(XLSClean15(x));
}
double Ceil15(double x) {
    return std::ceil(XLSClean15(x));
}
double Trunc15(double x) {
    return std::trunc(XLSClean15(x));
}

} // namespace

// ---- Text ------------------------------------------------------------------------------------

void TValueStack::DoValue() {
    std::string text;
    if (!PopResStr(text, true)) {
        // A text that can't be popped sets errValue here, where the other text functions simply
        // return.
        SetError(errValue);
        return;
    }
    double v;
    // The readings are tried in order, plain number, then date or time, then currency, and the
    // first that succeeds fills v.
    if (TextToFloat(text, v) || XLSTryStrToDateTime(text, *FFormat, v) ||
        TryCurrencyStrToFloat(text, v, *FFormat))
        Push(v);
    else
        Push(errValue);
}

// Arguments are popped last first, here as in the other popping methods: start, then the text
// searched, then the text to find. The optional argument must be popped only when AArgCount says
// it is there, or the ones below it would be read in its place.
void TValueStack::DoSearch(int AArgCount, bool ACaseSensitive) {
    int32_t start = 1;
    std::string within, find;
    if ((AArgCount == 3 && !PopResInt(start)) || !PopResStr(within, true) || !PopResStr(find, true))
        return;
    std::u16string w = U16(within), f = U16(find);
    if (!ACaseSensitive) {
        w = Folded(std::move(w));
        f = Folded(std::move(f));
    }
    // Checked before the search because start - 1 becomes an unsigned offset. An empty text on
    // either side is errValue, not a match at start.
    if (start < 1 || f.empty() || w.empty() || static_cast<std::size_t>(start) > w.size()) {
        Push(errValue);
        return;
    }
    // The result counts from the beginning of the text, not from start: "a" in "banana" from 3 is
    // looked up from offset 2, hits offset 3 and gives 4.
    std::size_t pos = w.find(f, start - 1);
    if (pos == std::u16string::npos)
        Push(errValue);
    else
        Push(static_cast<double>(pos + 1));
}

void TValueStack::DoReplace() {
    std::string newText, old;
    int32_t count, start;
    if (!PopResStr(newText, true) || !PopResPosInt(count, 0) || !PopResPosInt(start, 1) ||
        !PopResStr(old, true))
        return;
    std::u16string o = U16(old);
    // Both ends are clamped to the text, so a start past the end appends. For "abcdef", start 3
    // and count 2, s is 2 and e is 4, which keeps "ab" and "ef" around the new text.
    std::size_t s = std::min<std::size_t>(start - 1, o.size());
    // Widened to size_t before the addition, since start plus a large count could overflow
    // int32_t.
    std::size_t e = std::min<std::size_t>(std::size_t(start) - 1 + count, o.size());
    Push(U8(o.substr(0, s)) + newText + U8(std::u16string_view(o).substr(e)));
}

// Searches the UTF-8 bytes directly, as no position is reported to the caller. Without an
// instance, matches are taken one after another and don't overlap: "aa" to "b" turns "aaa" into
// "ba". With instance 2 the second match is at offset 1 and the result is "ab".
void TValueStack::DoSubstitute(int AArgCount) {
    int32_t instance = 0;
    std::string newText, oldText, text;
    if ((AArgCount == 4 && !PopResPosInt(instance, 1)) || !PopResStr(newText, true) ||
        !PopResStr(oldText, true) || !PopResStr(text, true))
        return;
    // An empty search text would match at pos again and again without moving it forward in the
    // replace-all branch.
    if (oldText.empty()) {
        Push(text);
        return;
    }
    std::string result;
    std::size_t pos = 0;
    int found = 0;
    while (true) {
        std::size_t hit = text.find(oldText, pos);
        if (hit == std::string::npos) break;
        if (AArgCount == 4) {
            // Every match counts, overlapping ones too; only the chosen one is replaced.
            if (++found == instance) {
                Push(text.substr(0, hit) + newText + text.substr(hit + oldText.size()));
                return;
            }
            pos = hit + 1;
            continue;
        }
        result += text.substr(pos, hit - pos) + newText;
        // The size is in bytes and a UTF-8 character takes at most four, so a result beyond this
        // limit surely has more than XLSMaxTextLength characters. Testing inside the loop stops
        // the growth early.
        if (result.size() > 4 * XLSMaxTextLength) {
            Push(errValue);
            return;
        }
        pos = hit + oldText.size();
    }
    // With an instance number, getting here means there were fewer matches than asked for, and the
    // text stays unchanged.
    Push(AArgCount == 4 ? text : result + text.substr(pos));
}

// CLEAN removes the control characters (codes below 32); blanks stay.
void TValueStack::DoClean() {
    std::string text;
    if (!PopResStr(text, true)) return;
    std::string result;
    // The cast matters where char is signed: bytes of non-ASCII characters would be negative there
    // and be dropped as control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32) result += c;
    Push(result);
}

void TValueStack::DoConcatenate(int AArgCount) {
    std::string result;
    // Arg(i) reads the arguments in their written order; popping would deliver them reversed.
    for (int i = 0; i < AArgCount; ++i) {
        std::string s;
        if (GetAsString(Arg(i), s) == errUnknown) result += s;
        if (result.size() > 4 * XLSMaxTextLength) {
            Push(errValue);
            return;
        }
    }
    Push(result);
}

void TValueStack::DoHyperlink(int AArgCount) {
    std::string name, link;
    if ((AArgCount == 2 && !PopResStr(name, true)) || !PopResStr(link, true)) return;
    Push(AArgCount == 2 ? name : link);
}

void TValueStack::DoPhonetic() {
    std::string text;
    if (PopResStr(text, true)) Push(text);
}

void TValueStack::DoRoman(int AArgCount) {
    static const int kValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char* const kTexts[] = {"M",  "CM", "D",  "CD", "C",  "XC", "L",
                                         "XL", "X",  "IX", "V",  "IV", "I"};
    int32_t form = 0, number;
    if ((AArgCount == 2 && !PopResInt(form)) || !PopResPosInt(number, 0)) return;
    if (form < 0 || form > 4 || number > 3999) {
        Push(errValue);
        return;
    }
    std::string result;
    // Takes the largest value that still fits, as often as it fits. The pairs such as CM and IV
    // stand in the table so that no sign repeats four times: 1994 gives M, CM, XC, IV. Zero gives
    // an empty text.
    for (int i = 0; i < 13; ++i)
        for (; number >= kValues[i]; number -= kValues[i])
            result += kTexts[i];
    Push(result);
}

// ---- Logical and information -----------------------------------------------------------------

void TValueStack::DoAND(int AArgCount) {
    bool result = true;
    for (int i = 0; i < AArgCount; ++i) {
        bool b;
        TXc12CellError err = GetAsBoolean(PopRes(), b);
        // errUnknown serves as "no error" throughout these functions.
        if (err != errUnknown) {
            Push(err);
            return;
        }
        // A false doesn't end the loop, because an error in an argument still to be popped takes
        // precedence over it.
        result = result && b;
    }
    Push(result);
}

void TValueStack::DoOR(int AArgCount) {
    for (int i = 0; i < AArgCount; ++i) {
        bool b;
        TXc12CellError err = GetAsBoolean(PopRes(), b);
        if (err != errUnknown) {
            Push(err);
            return;
        }
        // The first true popped decides, so errors in arguments not yet popped have no effect,
        // unlike in DoAND.
        if (b) {
            Push(true);
            return;
        }
    }
    Push(false);
}

void TValueStack::DoType() {
    switch (PopRes().ValType) {
    case xfvtFloat:
        Push(1.0);
        break;
    case xfvtString:
        Push(2.0);
        break;
    case xfvtBoolean:
        Push(4.0);
        break;
    // Error values end up here too.
    default:
        Push(16.0);
    }
}

void TValueStack::DoError_Type() {
    TXLSFormulaValue v = PopRes();
    // The number pushed is the enumerator's own value, so renumbering TXc12CellError would change
    // results. A value that is no error gives errNA.
    if (v.ValType == xfvtError && v.vErr != errUnknown)
        Push(static_cast<double>(v.vErr));
    else
        Push(errNA);
}

void TValueStack::DoChoose(int AArgCount) {
    double index;
    TXc12CellError err;
    if (!GetAsFloat(Arg(0), index, err)) {
        Push(errValue);
        return;
    }
    if (err != errUnknown) {
        Push(err);
        return;
    }
    double k = std::trunc(index);
    // Arg(0) is the index, so choices run from 1 to AArgCount - 1; an index of 2.9 picks Arg(2).
    // Comparing as double first keeps a huge index from reaching the cast to int.
    if (k >= 1 && k <= AArgCount - 1)
        Push(Arg(static_cast<int>(k)));
    else
        Push(errValue);
}

void TValueStack::DoIferror() {
    // The order of the two declarators matters: the alternative lies on top of the value.
    TXLSFormulaValue alt = PopRes(), value = PopRes();
    Push(value.ValType == xfvtError ? alt : value);
}

// ---- Rounding and arithmetic -----------------------------------------------------------------

void TValueStack::DoTrunc(int AArgCount) {
    int32_t digits = 0;
    double x;
    if ((AArgCount == 2 && !PopResInt(digits)) || !PopResFloat(x)) return;
    if (digits >= 16)
        Push(x);
    else if (digits <= -16)
        Push(0.0);
    else if (digits >= 0)
        Push(Trunc15(x * std::pow(10.0, digits)) / std::pow(10.0, digits));
    else
        Push(Trunc15(x / std::pow(10.0, -digits)) * std::pow(10.0, -digits));
}

void TValueStack::DoRoundUp() {
    int32_t digits;
    double x;
    if (!PopResInt(digits) || !PopResFloat(x)) return;
    // 1e308 is still a finite double, while 1e309 would be infinite.
    digits = std::clamp(digits, -308, 308);
    // Rounding the magnitude and restoring the sign afterwards moves away from zero: -2.31 with 1
    // digit goes over 23.1 and 24 to -2.4.
    double s = x < 0 ? -1 : 1, a = std::fabs(x);
    if (digits >= 0)
        Push(s * Ceil15(a * std::pow(10.0, digits)) / std::pow(10.0, digits));
    else
        Push(s * Ceil15(a / std::pow(10.0, -digits)) * std::pow(10.0, -digits));
}

void TValueStack::DoQuotient() {
    double n, d;
    if (!PopResFloat(d) || !PopResFloat(n)) return;
    if (d == 0)
        Push(errDiv0);
    else
        Push(std::trunc(n / d));
}

// FLOOR and CEILING round to a multiple of the significance: FLOOR toward minus infinity of the
// quotient, CEILING toward plus infinity, so with a negative significance both turn around.
void TValueStack::DoFloor() {
    // For x = -7, a significance of 2 gives -4 * 2 = -8, and -2 gives 3 * -2 = -6.
    double x, sig;
    if (!PopResFloat(sig) || !PopResFloat(x)) return;
    if (x > 0 && sig < 0)
        Push(errNum);
    else if (sig == 0)
        Push(errDiv0);
    else
        Push(Floor15(x / sig) * sig);
}

void TValueStack::DoCeiling() {
    double x, sig;
    if (!PopResFloat(sig) || !PopResFloat(x)) return;
    if (x > 0 && sig < 0)
        Push(errNum);
    else if (sig == 0)
        Push(0.0);
    else
        Push(Ceil15(x / sig) * sig);
}

void TValueStack::DoCeiling_Precise(int AArgCount) {
    double x, sig = 1;
    if ((AArgCount == 2 && !PopResFloat(sig)) || !PopResFloat(x)) return;
    // Dropping the sign makes the direction always plus infinity: -7 with 2 or -2 gives -6, where
    // DoCeiling gives -8 for -2.
    sig = std::fabs(sig);
    Push(sig == 0 ? 0.0 : Ceil15(x / sig) * sig);
}

void TValueStack::DoFloor_Precise(int AArgCount) {
    double x, sig = 1;
    if ((AArgCount == 2 && !PopResFloat(sig)) || !PopResFloat(x)) return;
    // As in DoCeiling_Precise, but toward minus infinity: -7 with 2 or -2 gives -8.
    sig = std::fabs(sig);
    Push(sig == 0 ? 0.0 : Floor15(x / sig) * sig);
}

// ODD rounds away from zero to the nearest odd whole number.
void TValueStack::DoOdd() {
    double x;
    if (!PopResFloat(x)) return;
    double y = std::ceil(XLSClean15(std::fabs(x)));
    // Zero counts as even, so 0 gives 1; -2.1 goes over 3 to -3.
    if (std::fmod(y, 2) == 0) y += 1;
    Push(x < 0 ? -y : y);
}

void TValueStack::DoPower() {
    double base, exponent, result;
    if (!PopResFloat(exponent) || !PopResFloat(base)) return;
    TXc12CellError err = XLSPower(base, exponent, result);
    if (err != errUnknown)
        Push(err);
    else
        Push(result);
}

void TValueStack::DoRadians() {
    double x;
    // The L suffix makes the product a long double, which is rounded to double only by the cast.
    if (PopResFloat(x)) Push(static_cast<double>(x * 0.017453292519943295769L));
}

void TValueStack::DoDegrees() {
    double x;
    if (PopResFloat(x)) Push(static_cast<double>(x * 57.295779513082320877L));
}
