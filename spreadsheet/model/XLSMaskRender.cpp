// Rendering of number-format sections. Integer digits are placed right to left through the
// integer placeholders (the leftmost one takes every digit left over, so none is dropped);
// decimals left to right; the minus sign goes in front of the whole text.
#include "spreadsheet/model/XLSMaskRender.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace xls {

namespace {

bool IsPlaceholder(TMaskEntity e) {
    return e == meZero || e == mePlace || e == meSpace;
}

// value = 0.Digits x 10^Exp with 15 significant digits; Digits empty for zero.
struct TDecimal {
    std::string Digits;
    int Exp = 0;
};

TDecimal ToDecimal(double v) {
    TDecimal d;
    if (v == 0) return d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", v); // d.dddddddddddddde+XX
    d.Digits.push_back(buf[0]);
    d.Digits.append(buf + 2, 14);
    d.Exp = std::atoi(buf + 17) + 1;
    return d;
}

// Rounds d half away from zero to `decimals` places: integer and fraction digits.
void Fixed(TDecimal d, int decimals, std::string& I, std::string& F) {
    int keep = d.Exp + decimals;
    I.clear();
    if (d.Digits.empty() || keep < 0) {
        F.assign(static_cast<std::size_t>(std::max(decimals, 0)), '0');
        return;
    }
    std::string s = d.Digits;
    if (keep < static_cast<int>(s.size())) {
        bool up = s[static_cast<std::size_t>(keep)] >= '5';
        s.resize(static_cast<std::size_t>(keep));
        int k = keep - 1;
        for (; up && k >= 0; --k) {
            if (s[k] == '9') {
                s[k] = '0';
            } else {
                ++s[k];
                up = false;
            }
        }
        if (up) s.insert(s.begin(), '1'), ++d.Exp;
    } else {
        s.append(static_cast<std::size_t>(keep) - s.size(), '0');
    }
    if (d.Exp > 0) {
        I = s.substr(0, static_cast<std::size_t>(d.Exp));
        F = s.substr(static_cast<std::size_t>(d.Exp));
    } else {
        F = std::string(static_cast<std::size_t>(-d.Exp), '0') + s;
    }
    F.resize(static_cast<std::size_t>(std::max(decimals, 0)), '0');
    std::size_t nz = I.find_first_not_of('0');
    I = nz == std::string::npos ? std::string() : I.substr(nz);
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

// Tokens [begin, end) right to left, placing the digits of I; grouped by three when asked.
std::string IntegerPart(const TFormatData& F, int begin, int end, const std::string& I, bool group,
                        char sep) {
    int first = -1;
    for (int t = begin; t < end && first < 0; ++t)
        if (IsPlaceholder(F.Data[t].Entity)) first = t;
    std::string out; // built reversed
    std::size_t left = I.size();
    int placed = 0;
    auto digit = [&](char ch) {
        if (group && placed > 0 && placed % 3 == 0) out += sep;
        out += ch;
        ++placed;
    };
    for (int t = end - 1; t >= begin; --t) {
        const TMaskData& tok = F.Data[t];
        if (!IsPlaceholder(tok.Entity)) {
            std::string s;
            AppendToken(s, tok);
            out.append(s.rbegin(), s.rend());
            continue;
        }
        bool any = left > 0;
        do {
            if (left > 0) digit(I[--left]);
        } while (t == first && left > 0);
        if (!any && tok.Entity == meZero)
            digit('0');
        else if (!any && tok.Entity == meSpace)
            out += ' ';
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Tokens (decimal point, end) left to right, placing the fraction digits Fr. A "#" or "?" shows
// a trailing zero only where a "0" after it needs the place.
std::string DecimalPart(const TFormatData& F, int dec, int end, const std::string& Fr, char sepch) {
    std::string out(1, sepch);
    int lastZero = -1, p = 0;
    for (int t = dec + 1; t < end; ++t)
        if (IsPlaceholder(F.Data[t].Entity) && F.Data[t].Entity == meZero)
            lastZero = p++;
        else if (IsPlaceholder(F.Data[t].Entity))
            ++p;
    int lastDigit = static_cast<int>(Fr.find_last_not_of('0'));
    int shown = std::max(lastZero, lastDigit) + 1;
    p = 0;
    for (int t = dec + 1; t < end; ++t) {
        const TMaskData& tok = F.Data[t];
        if (!IsPlaceholder(tok.Entity)) {
            AppendToken(out, tok);
        } else {
            if (p < shown && p < static_cast<int>(Fr.size()))
                out += Fr[p];
            else if (tok.Entity == meSpace)
                out += ' ';
            ++p;
        }
    }
    return out;
}

std::string Signed(bool negative, std::string text) {
    return negative ? "-" + text : text;
}

std::string RenderPlain(const TFormatData& F, double X, const rtl::TFormatSettings& fs) {
    double v = std::fabs(X) / std::pow(1000.0, F.Div1000Cnt);
    if (F.Flags.Has(mfPercent)) v *= 100;
    int end = static_cast<int>(F.Data.size());
    int dec = F.DataDecimalPos;
    std::string I, Fr;
    DecimalFixed(v, dec >= 0 ? F.DecimalCount : 0, I, Fr);
    std::string out =
        IntegerPart(F, 0, dec >= 0 ? dec : end, I, F.Flags.Has(mfThousand), fs.ThousandSeparator);
    if (dec >= 0) out += DecimalPart(F, dec, end, Fr, fs.DecimalSeparator);
    bool zero = I.empty() && Fr.find_first_not_of('0') == std::string::npos;
    return Signed(X < 0 && !zero, out);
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
    if (!d.Digits.empty()) {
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
    if (I.empty() && Fr.find_first_not_of('0') == std::string::npos) e = 0;
    std::string out = IntegerPart(F, 0, intEnd, I, false, fs.ThousandSeparator);
    if (dec >= 0) out += DecimalPart(F, dec, expTok, Fr, fs.DecimalSeparator);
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
    return Signed(X < 0, out);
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
    std::string out =
        intEnd >= 0 ? IntegerPart(F, 0, intEnd, I, F.Flags.Has(mfThousand), fs.ThousandSeparator)
                    : std::string();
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
    return Signed(X < 0 && (ip > 0 || num > 0), out + tail);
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
    if (v < 10) AOut += '0';
    AppendInt(AOut, v);
}

// The parts of a date-time serial after rounding to the smallest unit the section shows
// (whole seconds, or 1 to 3 decimals of them).
struct TDateParts {
    int Year = 0, Month = 0, Day = 0, Dow = 0;
    int64_t Hour = 0, Minute = 0, Second = 0, TotalSeconds = 0;
    std::string Fraction; // decimals of the second
};

TDateParts SplitDate(double X, int decimals) {
    int64_t ups = decimals == 0 ? 1 : decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    int64_t total = std::llround(X * 86400.0 * ups);
    TDateParts p;
    int64_t day = total / (86400 * ups), rem = total % (86400 * ups);
    p.TotalSeconds = total / ups;
    int64_t sec = rem / ups;
    p.Hour = sec / 3600, p.Minute = sec / 60 % 60, p.Second = sec % 60;
    std::string f = std::to_string(rem % ups + ups).substr(1);
    p.Fraction = f;
    rtl::DecodeDate(static_cast<double>(day), p.Year, p.Month, p.Day);
    p.Dow = rtl::DayOfWeek(static_cast<double>(day));
    return p;
}

// Appends one token's text.
void AppendDateToken(std::string& out, const TMaskData& t, const TDateParts& p,
                     const rtl::TFormatSettings& fs) {
    int64_t h12 = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
    std::size_t mi = static_cast<std::size_t>(std::clamp(p.Month, 1, 12) - 1);
    std::size_t di = static_cast<std::size_t>(std::clamp(p.Dow, 1, 7) - 1);
    bool am = p.Hour < 12;
    switch (t.Entity) {
    case meLitteral:
        if (t.Str == "/")
            out += fs.DateSeparator;
        else if (t.Str == ":")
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
            out.append(p.Fraction, 0, t.Str.size());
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
    for (const TMaskData& t : F.Data)
        if (t.Entity == meDecimalPos) decimals = std::max(decimals, static_cast<int>(t.Str.size()));
    TDateParts p = SplitDate(X, decimals);
    std::string out;
    for (const TMaskData& t : F.Data)
        AppendDateToken(out, t, p, fs);
    return out;
}

} // namespace

void DecimalFixed(double AValue, int decimals, std::string& AInt, std::string& AFrac) {
    Fixed(ToDecimal(std::fabs(AValue)), decimals, AInt, AFrac);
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
