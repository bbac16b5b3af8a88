// Rendering of number-format sections. Integer digits go through the integer placeholders, one
// each from the right (the leftmost one takes every digit left over, so none is dropped);
// decimals left to right; the minus sign goes in front of the whole text. Texts are written
// straight into the result, the digits made by std::to_chars.
#include "spreadsheet/model/XLSMaskRender.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace xls {

namespace {

bool IsPlaceholder(TMaskEntity e) {
    return e == meZero || e == mePlace || e == meSpace;
}

// value = 0.Digits x 10^Exp with 15 significant digits; Count 0 for zero.
struct TDecimal {
    char Digits[15];
    int Count = 0;
    int Exp = 0;
};

// The correctly rounded 15-digit form of a finite v >= 0 (as "%.14e" prints it).
TDecimal ToDecimal(double v) {
    TDecimal d;
    if (v == 0) return d;
    char buf[32]; // d.dddddddddddddde+XX[X]
    const char* end =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14).ptr;
    d.Digits[0] = buf[0];
    std::memcpy(d.Digits + 1, buf + 2, 14);
    int e = 0;
    for (const char* p = buf + 18; p < end; ++p)
        e = e * 10 + (*p - '0');
    d.Exp = (buf[17] == '-' ? -e : e) + 1;
    d.Count = 15;
    return d;
}

// Rounds d half away from zero to `decimals` places: integer and fraction digits.
void Fixed(const TDecimal& d, int decimals, std::string& I, std::string& F) {
    decimals = std::max(decimals, 0);
    I.clear();
    F.assign(static_cast<std::size_t>(decimals), '0');
    const int keep = d.Exp + decimals; // digits kept from the first one
    if (d.Count == 0 || keep < 0) return;
    char s[16]; // the kept digits; those past n are zeros
    int n = std::min(keep, d.Count), exp = d.Exp;
    std::memcpy(s, d.Digits, static_cast<std::size_t>(n));
    if (keep < d.Count && d.Digits[keep] >= '5') {
        int k = n - 1;
        for (; k >= 0 && s[k] == '9'; --k)
            s[k] = '0';
        if (k >= 0) {
            ++s[k];
        } else { // every kept digit was a nine (or none was kept): one more digit in front
            std::memmove(s + 1, s, static_cast<std::size_t>(n));
            s[0] = '1';
            ++n, ++exp;
        }
    }
    auto digit = [&](int i) { return i >= 0 && i < n ? s[i] : '0'; };
    if (exp > 0) {
        I.resize(static_cast<std::size_t>(exp));
        for (int i = 0; i < exp; ++i)
            I[static_cast<std::size_t>(i)] = digit(i);
    }
    for (int j = 0; j < decimals; ++j)
        F[static_cast<std::size_t>(j)] = digit(exp + j);
    std::size_t nz = 0;
    while (nz < I.size() && I[nz] == '0')
        ++nz;
    I.erase(0, nz);
}

// The decimal form of a value >= 0 at a fixed number of places, made without allocating:
// Digits[0, IntLen) the integer digits without leading zeros (none below 1), then exactly
// FracLen fraction digits.
struct TFixedDigits {
    static constexpr int kMaxDecimals = 32;
    char Digits[16 + kMaxDecimals];
    int IntLen = 0, FracLen = 0;
    bool Zero = true; // every digit is 0
    std::string_view Int() const { return {Digits, static_cast<std::size_t>(IntLen)}; }
    std::string_view Frac() const { return {Digits + IntLen, static_cast<std::size_t>(FracLen)}; }
};

using TUInt128 = unsigned __int128;

constexpr std::array<TUInt128, 23> kPow10 = [] {
    std::array<TUInt128, 23> p{};
    p[0] = 1;
    for (std::size_t k = 1; k < p.size(); ++k)
        p[k] = p[k - 1] * 10;
    return p;
}();

// Writes the digits of u (none for 0) ending at AEnd; returns where they start.
char* WriteDigits(char* AEnd, uint64_t u) {
    while (u) {
        *--AEnd = static_cast<char>('0' + u % 10);
        u /= 10;
    }
    return AEnd;
}

// The same digits as Fixed(ToDecimal(v), decimals) for 1e-7 <= v < 1e15 (or 0) and up to
// kMaxDecimals places, by integer arithmetic on v's binary form: v = m / 2^q exactly, and with
// 10^14 <= m * 10^k / 2^q < 10^15 the 15 significant digits are that quotient rounded half to
// even on its exact remainder (as to_chars rounds), then rounded half away from zero to
// `decimals` places. Returns false, touching nothing, for a value outside that range.
bool FastFixed(double v, int decimals, TFixedDigits& d) {
    decimals = std::max(decimals, 0);
    if (decimals > TFixedDigits::kMaxDecimals || !(v == 0 || (v >= 1e-7 && v < 1e15))) return false;
    uint64_t units = 0; // the value is units / 10^scale
    int scale = 0;
    if (v != 0) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const int biased = static_cast<int>(bits >> 52);
        const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
        const int q = 1075 - biased; // 3..76 in this range
        // floor(log10(v)) is floor(e2 * log10(2)) or one more, so k starts right or one high.
        int k = 14 - ((biased - 1023) * 78913 >> 18);
        TUInt128 p = TUInt128(m) * kPow10[static_cast<std::size_t>(k)];
        uint64_t f = static_cast<uint64_t>(p >> q);
        if (f >= 1000000000000000u) {
            --k;
            p = TUInt128(m) * kPow10[static_cast<std::size_t>(k)];
            f = static_cast<uint64_t>(p >> q);
        }
        const TUInt128 rest = p & ((TUInt128(1) << q) - 1), half = TUInt128(1) << (q - 1);
        f += rest > half || (rest == half && (f & 1));
        if (f == 1000000000000000u) f /= 10, --k; // 9.99..95 became 10.00..0
        // f * 10^-k with 15 digits; keep the digits down to the last decimal place.
        const int drop = k - decimals;
        if (drop > 15) { // every kept digit would be 0
            units = 0, scale = decimals;
        } else if (drop > 0) {
            const uint64_t div = static_cast<uint64_t>(kPow10[static_cast<std::size_t>(drop)]);
            units = f / div + (f % div >= div / 2);
            scale = decimals;
        } else {
            units = f, scale = k;
        }
    }
    char buf[16];
    char* first = WriteDigits(buf + sizeof buf, units);
    const int n = static_cast<int>(buf + sizeof buf - first);
    char* o = d.Digits;
    if (n > scale) {
        o = std::copy(first, buf + sizeof buf, o);
        d.IntLen = n - scale;
    } else {
        o = std::fill_n(o, scale - n, '0');
        o = std::copy(first, buf + sizeof buf, o);
        d.IntLen = 0;
    }
    std::fill_n(o, decimals - scale, '0');
    d.FracLen = decimals;
    d.Zero = units == 0;
    return true;
}

// The digits of a value >= 0 at `decimals` places, the fast way where it applies.
void FixedDigits(double v, int decimals, std::string& I, std::string& F) {
    TFixedDigits d;
    if (!FastFixed(v, decimals, d)) return Fixed(ToDecimal(v), decimals, I, F);
    I.assign(d.Int());
    F.assign(d.Frac());
}

// Text a non-digit token writes wherever it stands.
void AppendToken(std::string& out, const TMaskData& t) {
    if (t.Entity == meLitteral || t.Entity == meString)
        out += t.Str;
    else if (t.Entity == mePercentPos)
        out += '%';
    else if (t.Entity == meRightIndent)
        out += "   ";
}

// Appends tokens [begin, end) with the digits of I placed through the placeholders: the
// rightmost ones take a digit each, the first every digit left over (none is dropped); one
// without a digit shows "0" for 0, a blank for ?, nothing for #. With `group` a separator
// follows every digit that has a multiple of three digits after it (a "0" shown counts).
void AppendInteger(std::string& out, const TFormatData& F, int begin, int end, std::string_view I,
                   bool group, char sep) {
    const int L = static_cast<int>(I.size());
    int P = 0, D = L; // placeholders; digits shown
    for (int t = begin; t < end; ++t)
        P += IsPlaceholder(F.Data[t].Entity);
    if (group) // the first P - L placeholders have no digit: their zeros show
        for (int t = begin, j = 0; t < end && j < P - L; ++t)
            if (IsPlaceholder(F.Data[t].Entity)) D += F.Data[t].Entity == meZero, ++j;
    int j = 0, next = 0, shown = 0;
    auto put = [&](char ch) {
        out += ch;
        const int after = D - 1 - shown++;
        if (group && after > 0 && after % 3 == 0) out += sep;
    };
    for (int t = begin; t < end; ++t) {
        const TMaskData& tok = F.Data[t];
        if (!IsPlaceholder(tok.Entity)) {
            AppendToken(out, tok);
            continue;
        }
        const int take = j == 0 ? std::max(L - P + 1, 0) : j >= P - L ? 1 : 0;
        ++j;
        for (int k = 0; k < take; ++k)
            put(I[static_cast<std::size_t>(next++)]);
        if (take == 0 && tok.Entity == meZero)
            put('0');
        else if (take == 0 && tok.Entity == meSpace)
            out += ' ';
    }
}

// Appends the decimal point and tokens (dec, end) left to right, placing the fraction digits
// Fr. A "#" or "?" shows a trailing zero only where a "0" after it needs the place.
void AppendDecimals(std::string& out, const TFormatData& F, int dec, int end, std::string_view Fr,
                    char sepch) {
    out += sepch;
    int lastZero = -1, p = 0;
    for (int t = dec + 1; t < end; ++t)
        if (F.Data[t].Entity == meZero)
            lastZero = p++;
        else if (IsPlaceholder(F.Data[t].Entity))
            ++p;
    const int lastDigit = static_cast<int>(Fr.find_last_not_of('0'));
    const int shown = std::max(lastZero, lastDigit) + 1;
    p = 0;
    for (int t = dec + 1; t < end; ++t) {
        const TMaskData& tok = F.Data[t];
        if (!IsPlaceholder(tok.Entity)) {
            AppendToken(out, tok);
        } else {
            if (p < shown && p < static_cast<int>(Fr.size()))
                out += Fr[static_cast<std::size_t>(p)];
            else if (tok.Entity == meSpace)
                out += ' ';
            ++p;
        }
    }
}

bool AllZeros(std::string_view s) {
    return s.find_first_not_of('0') == std::string_view::npos;
}

// A simple section (see TFormatData::Simple) laid out in one pass into a string of the final
// length: as AppendInteger and AppendDecimals would write it.
std::string RenderSimple(const TFormatData& F, bool ANegative, const TFixedDigits& d,
                         const rtl::TFormatSettings& fs) {
    const int L = d.IntLen, P = F.IntEnd - F.IntBegin;
    int lead = 0; // zeros shown by the places left of the digits
    for (int t = F.IntBegin; t < F.IntBegin + P - L; ++t)
        lead += F.Data[static_cast<std::size_t>(t)].Entity == meZero;
    const int D = L + lead;
    const bool group = F.Flags.Has(mfThousand), minus = ANegative && !d.Zero;
    const bool point = F.DataDecimalPos >= 0;
    const std::size_t length = minus + F.Prefix.size() + static_cast<std::size_t>(D) +
                               (group && D > 0 ? static_cast<std::size_t>(D - 1) / 3 : 0) +
                               (point ? 1 + static_cast<std::size_t>(d.FracLen) : 0) +
                               F.Suffix.size();
    std::string out(length, '\0');
    char* o = out.data();
    if (minus) *o++ = '-';
    o = std::copy(F.Prefix.begin(), F.Prefix.end(), o);
    const char* digit = d.Digits;
    for (int i = 0; i < D; ++i) {
        *o++ = i < lead ? '0' : *digit++;
        const int after = D - 1 - i;
        if (group && after > 0 && after % 3 == 0) *o++ = fs.ThousandSeparator;
    }
    if (point) {
        *o++ = fs.DecimalSeparator;
        o = std::copy_n(d.Digits + L, d.FracLen, o);
    }
    std::copy(F.Suffix.begin(), F.Suffix.end(), o);
    return out;
}

std::string RenderPlain(const TFormatData& F, double X, const rtl::TFormatSettings& fs) {
    static constexpr double kThousands[] = {1, 1e3, 1e6, 1e9, 1e12}; // scaling commas, at most 4
    double v = std::fabs(X) / kThousands[std::clamp(F.Div1000Cnt, 0, 4)];
    if (F.Flags.Has(mfPercent)) v *= 100;
    const int end = static_cast<int>(F.Data.size()), dec = F.DataDecimalPos;
    const int decimals = dec >= 0 ? F.DecimalCount : 0;
    if (F.Simple) {
        TFixedDigits d;
        if (FastFixed(v, decimals, d)) return RenderSimple(F, X < 0, d, fs);
    }
    std::string I, Fr, out;
    FixedDigits(v, decimals, I, Fr);
    if (X < 0 && !(I.empty() && AllZeros(Fr))) out += '-';
    AppendInteger(out, F, 0, dec >= 0 ? dec : end, I, F.Flags.Has(mfThousand),
                  fs.ThousandSeparator);
    if (dec >= 0) AppendDecimals(out, F, dec, end, Fr, fs.DecimalSeparator);
    return out;
}

int FindEntity(const TFormatData& F, TMaskEntity e) {
    for (std::size_t t = 0; t < F.Data.size(); ++t)
        if (F.Data[t].Entity == e) return static_cast<int>(t);
    return -1;
}

// Mantissa and exponent. With "#" among two or more integer places the exponent is a multiple
// of their count (engineering form, "##0.0E+0"); else the mantissa fills the integer places.
std::string RenderScientific(const TFormatData& F, double X, const rtl::TFormatSettings& fs) {
    int expTok = FindEntity(F, meExponent);
    int dec = F.DataDecimalPos >= 0 && F.DataDecimalPos < expTok ? F.DataDecimalPos : -1;
    int intEnd = dec >= 0 ? dec : expTok;
    int places = 0;
    bool hash = false;
    for (int t = 0; t < intEnd; ++t)
        if (IsPlaceholder(F.Data[t].Entity)) ++places, hash |= F.Data[t].Entity == mePlace;
    int step = places > 1 && hash ? places : 1;
    int width = std::max(step > 1 ? step : places, 1);
    TDecimal d = ToDecimal(std::fabs(X));
    int e = 0;
    std::string I, Fr;
    if (d.Count > 0) {
        int e0 = d.Exp - 1;
        e = step > 1 ? static_cast<int>(std::floor(e0 / double(step))) * step : e0 - (width - 1);
    }
    for (int pass = 0; pass < 2; ++pass) {
        TDecimal m = d;
        m.Exp -= e;
        Fixed(m, dec >= 0 ? F.DecimalCount : 0, I, Fr);
        if (static_cast<int>(I.size()) <= width) break;
        e += step;
    }
    if (I.empty() && AllZeros(Fr)) e = 0;
    std::string out;
    if (X < 0) out += '-';
    AppendInteger(out, F, 0, intEnd, I, false, fs.ThousandSeparator);
    if (dec >= 0) AppendDecimals(out, F, dec, expTok, Fr, fs.DecimalSeparator);
    out += 'E';
    if (e < 0)
        out += '-';
    else if (F.Data[expTok].Str == "+")
        out += '+';
    std::string digits = std::to_string(std::abs(e));
    int zeros = 0;
    for (std::size_t t = expTok + 1; t < F.Data.size(); ++t)
        zeros += F.Data[t].Entity == meZero;
    if (static_cast<int>(digits.size()) < zeros) digits.insert(0, zeros - digits.size(), '0');
    bool written = false;
    for (std::size_t t = expTok + 1; t < F.Data.size(); ++t) {
        if (IsPlaceholder(F.Data[t].Entity)) {
            if (!written) out += digits, written = true;
        } else {
            AppendToken(out, F.Data[t]);
        }
    }
    if (!written) out += digits;
    return out;
}

// Best fraction n/d with d <= maxDen; ties keep the smaller denominator.
void BestFraction(double frac, int maxDen, int64_t& num, int64_t& den) {
    double best = 2;
    num = 0, den = 1;
    for (int d = 1; d <= maxDen; ++d) {
        int64_t n = std::llround(frac * d);
        double err = std::fabs(frac - double(n) / d);
        if (err < best - 1e-12) best = err, num = n, den = d;
    }
}

std::string RenderFraction(const TFormatData& F, double X, const rtl::TFormatSettings& fs) {
    int slash = FindEntity(F, meFractionSlash);
    int numBegin = slash;
    while (numBegin > 0 && IsPlaceholder(F.Data[numBegin - 1].Entity))
        --numBegin;
    int intEnd = -1; // one past the last integer placeholder before the numerator
    for (int t = 0; t < numBegin; ++t)
        if (IsPlaceholder(F.Data[t].Entity)) intEnd = t + 1;
    int denPlaces = 0;
    std::size_t denEnd = slash + 1;
    while (denEnd < F.Data.size() && IsPlaceholder(F.Data[denEnd].Entity))
        ++denPlaces, ++denEnd;
    double v = std::fabs(X);
    double ip = intEnd >= 0 ? std::floor(v) : 0;
    int64_t num, den;
    if (F.Denominator > 0) {
        den = F.Denominator;
        num = std::llround((v - ip) * den);
    } else {
        BestFraction(v - ip, static_cast<int>(std::pow(10, std::min(denPlaces, 4))) - 1, num, den);
    }
    if (intEnd >= 0 && num == den) ip += 1, num = 0;
    std::string I, unused;
    DecimalFixed(ip, 0, I, unused);
    if (I.empty() && num == 0) I = "0";
    std::string out;
    if (X < 0 && (ip > 0 || num > 0)) out += '-';
    if (intEnd >= 0)
        AppendInteger(out, F, 0, intEnd, I, F.Flags.Has(mfThousand), fs.ThousandSeparator);
    std::string tail;
    for (int t = std::max(intEnd, 0); t < static_cast<int>(F.Data.size()); ++t) {
        const TMaskData& tok = F.Data[t];
        if (t == numBegin) {
            std::string n = std::to_string(num);
            int w = slash - numBegin;
            if (static_cast<int>(n.size()) < w) n.insert(0, w - n.size(), ' ');
            tail += n;
            t = slash;
            tail += '/';
            std::string d = std::to_string(den);
            if (F.Denominator == 0 && static_cast<int>(d.size()) < denPlaces)
                d.append(denPlaces - d.size(), ' ');
            tail += d;
            t = static_cast<int>(denEnd) - 1;
        } else {
            AppendToken(tail, tok);
        }
    }
    // A whole number keeps the fraction's width in blanks.
    if (intEnd >= 0 && num == 0) tail.assign(rtl::Utf16Length(tail), ' ');
    return out + tail;
}

std::string RenderGeneral(const TFormatData& F, double X, const rtl::TFormatSettings& fs) {
    std::string out;
    for (const TMaskData& t : F.Data)
        if (t.Entity == meLitteral) out += t.Str;
    return out + rtl::FloatToStr(X, fs);
}

// Appends an integer's decimal text, with zeros before it up to AWidth characters.
void AppendInt(std::string& AOut, int64_t v, std::size_t AWidth = 0) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    const auto n = static_cast<std::size_t>(end - buf);
    if (n < AWidth) AOut.append(AWidth - n, '0');
    AOut.append(buf, n);
}

// A number below 10 gets a leading zero.
void AppendTwoDigits(std::string& AOut, int64_t v) {
    if (v < 0 || v >= 100) return AppendInt(AOut, v);
    const char two[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    AOut.append(two, 2);
}

// The parts of a date-time serial after rounding to the smallest unit the section shows
// (whole seconds, or 1 to 3 decimals of them).
struct TDateParts {
    int Year = 0, Month = 0, Day = 0, Dow = 0;
    int64_t Hour = 0, Minute = 0, Second = 0, TotalSeconds = 0;
    char Fraction[3] = {};                    // decimals of the second, as many as asked for
    int64_t Hour12 = 12;                      // the hour on a 12-hour clock
    std::size_t MonthIndex = 0, DayIndex = 0; // into the settings' month and weekday names
};

// The parts; the calendar date only when ADate asks for it, the weekday when ADow does.
TDateParts SplitDate(double X, int decimals, bool ADate, bool ADow) {
    int64_t ups = decimals == 0 ? 1 : decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    int64_t total = std::llround(X * 86400.0 * ups);
    TDateParts p;
    int64_t day = total / (86400 * ups), rem = total % (86400 * ups);
    p.TotalSeconds = total / ups;
    int64_t sec = rem / ups;
    p.Hour = sec / 3600, p.Minute = sec / 60 % 60, p.Second = sec % 60;
    int64_t f = rem % ups;
    for (int i = decimals - 1; i >= 0; --i, f /= 10)
        p.Fraction[i] = static_cast<char>('0' + f % 10);
    if (ADate) rtl::DecodeDate(static_cast<double>(day), p.Year, p.Month, p.Day);
    if (ADow) p.Dow = rtl::DayOfWeek(static_cast<double>(day));
    p.Hour12 = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
    p.MonthIndex = static_cast<std::size_t>(std::clamp(p.Month, 1, 12) - 1);
    p.DayIndex = static_cast<std::size_t>(std::clamp(p.Dow, 1, 7) - 1);
    return p;
}

// Appends one token's text.
void AppendDateToken(std::string& out, const TMaskData& t, const TDateParts& p,
                     const rtl::TFormatSettings& fs) {
    const std::size_t mi = p.MonthIndex, di = p.DayIndex;
    const int64_t h12 = p.Hour12;
    const bool am = p.Hour < 12;
    switch (t.Entity) {
    case meLitteral:
        if (t.Str.size() == 1 && t.Str[0] == '/')
            out += fs.DateSeparator;
        else if (t.Str.size() == 1 && t.Str[0] == ':')
            out += fs.TimeSeparator;
        else
            out += t.Str;
        return;
    case meString:
        out += t.Str;
        return;
    case meYear2:
        return AppendTwoDigits(out, p.Year % 100);
    case meYear4:
        return AppendInt(out, p.Year, 4);
    case meMonthDig1:
        return AppendInt(out, p.Month);
    case meMonthDig2:
        return AppendTwoDigits(out, p.Month);
    case meMonthShort:
        out += fs.ShortMonthNames[mi];
        return;
    case meMonthName:
        out += fs.LongMonthNames[mi];
        return;
    case meMonthChar:
        out += rtl::Utf16Copy(fs.LongMonthNames[mi], 0, 1);
        return;
    case meDayDig1:
        return AppendInt(out, p.Day);
    case meDayDig2:
        return AppendTwoDigits(out, p.Day);
    case meDayShort:
        out += fs.ShortDayNames[di];
        return;
    case meDayName:
        out += fs.LongDayNames[di];
        return;
    case meHourDig1:
        return AppendInt(out, p.Hour);
    case meHourDig2:
        return AppendTwoDigits(out, p.Hour);
    case meHourDig1AmPm:
        return AppendInt(out, h12);
    case meHourDig2AmPm:
        return AppendTwoDigits(out, h12);
    case meMinuteDig1:
        return AppendInt(out, p.Minute);
    case meMinuteDig2:
        return AppendTwoDigits(out, p.Minute);
    case meSecondDig1:
        return AppendInt(out, p.Second);
    case meSecondDig2:
        return AppendTwoDigits(out, p.Second);
    case meHourElapsed:
        return AppendInt(out, p.TotalSeconds / 3600);
    case meMinuteElapsed:
        return AppendInt(out, p.TotalSeconds / 60);
    case meSecondElapsed:
        return AppendInt(out, p.TotalSeconds);
    case meStrAmPmUpp:
    case meStrAmPmLow:
        out += am ? "AM" : "PM";
        return;
    case meStrap:
        out += t.Str == "a" ? (am ? "a" : "p") : (am ? "A" : "P");
        return;
    case meDecimalPos:
        if (!t.Str.empty()) {
            out += fs.DecimalSeparator;
            out.append(p.Fraction, t.Str.size());
        }
        return;
    default:
        return;
    }
}

// Dates before day 0 and after 31 December 9999 have no text: the general number shows.
std::string RenderDateTime(const TFormatData& F, double X, const rtl::TFormatSettings& fs) {
    if (!(X >= 0) || X >= 2958466.0) return rtl::FloatToStr(X, fs);
    int decimals = 0;
    bool date = false, dow = false;
    for (const TMaskData& t : F.Data) {
        if (t.Entity == meDecimalPos) decimals = std::max(decimals, static_cast<int>(t.Str.size()));
        date |= t.Entity >= meYear2 && t.Entity <= meDayName;
        dow |= t.Entity == meDayShort || t.Entity == meDayName;
    }
    TDateParts p = SplitDate(X, decimals, date, dow);
    std::string out;
    for (const TMaskData& t : F.Data)
        AppendDateToken(out, t, p, fs);
    return out;
}

} // namespace

void DecimalFixed(double AValue, int decimals, std::string& AInt, std::string& AFrac) {
    FixedDigits(std::fabs(AValue), decimals, AInt, AFrac);
}

void MarkSimple(TFormatData& F) {
    F.Simple = false;
    for (TMaskFlag f : {mfGeneral, mfIsDateTime, mfScientific, mfFraction})
        if (F.Flags.Has(f)) return;
    const auto isText = [](TMaskEntity e) {
        return e == meLitteral || e == meString || e == mePercentPos || e == meRightIndent;
    };
    const std::size_t n = F.Data.size();
    std::size_t t = 0;
    while (t < n && isText(F.Data[t].Entity))
        ++t;
    const std::size_t intBegin = t;
    while (t < n && (F.Data[t].Entity == meZero || F.Data[t].Entity == mePlace))
        ++t;
    const std::size_t intEnd = t;
    if (intEnd == intBegin) return;
    if (t < n && F.Data[t].Entity == meDecimalPos) {
        int zeros = 0;
        for (++t; t < n && F.Data[t].Entity == meZero; ++t)
            ++zeros;
        if (zeros != F.DecimalCount) return;
    }
    const std::size_t suffix = t;
    while (t < n && isText(F.Data[t].Entity))
        ++t;
    if (t != n) return;
    F.Prefix.clear(), F.Suffix.clear();
    for (std::size_t i = 0; i < intBegin; ++i)
        AppendToken(F.Prefix, F.Data[i]);
    for (std::size_t i = suffix; i < n; ++i)
        AppendToken(F.Suffix, F.Data[i]);
    F.IntBegin = static_cast<int32_t>(intBegin);
    F.IntEnd = static_cast<int32_t>(intEnd);
    F.Simple = true;
}

std::string RenderSection(const TFormatData& F, double X, const rtl::TFormatSettings& fs) {
    if (F.Data.empty()) return {};
    if (F.Flags.Has(mfGeneral)) return RenderGeneral(F, X, fs);
    if (F.Flags.Has(mfIsDateTime)) return RenderDateTime(F, X, fs);
    if (F.Flags.Has(mfScientific)) return RenderScientific(F, X, fs);
    if (F.Flags.Has(mfFraction)) return RenderFraction(F, X, fs);
    return RenderPlain(F, X, fs);
}

} // namespace xls
