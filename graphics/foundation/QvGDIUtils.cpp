// Error reporting, colour arithmetic, number and date-time text and Base64 decoding of the
// graphics library.
#include "graphics/foundation/QvGDIUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace {
// Nearest integer, halves to the even neighbour (the default rounding mode).
double Round(double x) {
    return std::nearbyint(x);
}

// Only the space counts: a tab or line break around a number makes the text invalid.
bool IsBlank(char c) {
    return c == ' ';
}
} // namespace

void TQvGDIErrorManager::Error(const std::string& AText, int32_t ANumber) const {
    if (!FEvError) return;
    if (ANumber < 1)
        FEvError(AText);
    else
        FEvError("Error " + std::to_string(ANumber) + ": " + AText);
}

std::vector<std::string>& G_DEBUG_List() {
    static std::vector<std::string> list;
    return list;
}

// ---- Colours ---------------------------------------------------------------------------------

uint32_t MakeRGB(uint8_t r, uint8_t g, uint8_t b) {
    return r * 65536u + g * 256u + b;
}

// Channels run from 0 to 1 and nothing limits them here: a value above 1 would carry into the next
// byte. For a, r, g, b of 0, 1, 0.5, 0 the result is 0x00FF8000, as 127.5 rounds to the even 128.
uint32_t MakeARGB(double a, double r, double g, double b) {
    const int64_t sum = static_cast<int64_t>(Round(a * 255)) * (1LL << 24) +
                        static_cast<int64_t>(Round(r * 255)) * (1LL << 16) +
                        static_cast<int64_t>(Round(g * 255)) * (1LL << 8) +
                        static_cast<int64_t>(Round(b * 255));
    return static_cast<uint32_t>(sum);
}

void SplitRGB(uint32_t AColor, double& r, double& g, double& b) {
    r = ((AColor >> 16) & 0xFF) / 255.0;
    g = ((AColor >> 8) & 0xFF) / 255.0;
    b = (AColor & 0xFF) / 255.0;
}

void SplitRGB(uint32_t AColor, uint16_t& r, uint16_t& g, uint16_t& b) {
    r = (AColor >> 16) & 0xFF;
    g = (AColor >> 8) & 0xFF;
    b = AColor & 0xFF;
}

// Hue, saturation and value come out in 0 to 1, except that a grey has hue -1, the mark HSVToRGB
// tests for.
void RGBToHSV(uint32_t AColor, double& h, double& s, double& v) {
    double r, g, b;
    SplitRGB(AColor, r, g, b);
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double d = mx - mn;
    if (d == 0) {
        h = -1;
        s = 0;
        v = r;
        return;
    }
    // Hue is counted in sixths of the circle, with red at 0, green at 2 and blue at 4. Magenta
    // gives (0 - 1) / 1 = -1, which the division turns into -1/6 and the added 1 wraps to 5/6.
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    s = d / mx;
    v = mx;
    h /= 6;
    if (h < 0) h += 1;
}

// i picks the sixth of the circle and f the place within it; p is the lowest channel, while q
// falls and t rises with f. An h of 0.25 with s and v at 1 gives i 1, f 0.5 and q 0.5, hence (0.5,
// 1, 0). The alpha byte is 0 in every case.
uint32_t HSVToRGB(double h, double s, double v) {
    if (h < 0) return MakeARGB(0, v, v, v);
    const double h6 = h * 6;
    const double i = std::floor(h6);
    const double f = h6 - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (static_cast<int>(i)) {
    case 0:
        return MakeARGB(0, v, t, p);
    case 1:
        return MakeARGB(0, q, v, p);
    case 2:
        return MakeARGB(0, p, v, t);
    case 3:
        return MakeARGB(0, p, q, v);
    case 4:
        return MakeARGB(0, t, p, v);
    default:
        return MakeARGB(0, v, p, q);
    }
}

uint32_t InterpolateColor(uint32_t c1, uint32_t c2, double t) {
    double hA, sA, vA, hB, sB, vB;
    RGBToHSV(c1, hA, sA, vA);
    RGBToHSV(c2, hB, sB, vB);
    const double s = (1 - t) * sA + t * sB;
    const double v = (1 - t) * vA + t * vB;
    const double lo = std::min(hA, hB), hi = std::max(hA, hB);
    // Hues blend the shorter way round the circle, measured from the lower one, so t is reversed
    // when c1 has the higher hue. From 0.9 to 0.1 at t = 0.25, f is 0.75 and h is 1.1 - 0.2 * 0.75
    // = 0.95. Against a coloured partner, a grey's -1 acts as hue 0.
    const double f = hA <= hB ? t : 1 - t;
    double h;
    if (hi - lo > 0.5)
        h = std::fmod(lo + 1 + (hi - lo - 1) * f, 1.0); // keeps the sign of the dividend
    else
        h = lo + (hi - lo) * f;
    return HSVToRGB(h, s, v);
}

// The results use a scale of 0 to 240, and the divisions round by adding half the divisor before
// truncating. Pure red gives l = 61455 / 510, cut to 120, with s 240 and h 0.
void QvBColorRGBToHLS(uint32_t AColor, uint16_t& h, uint16_t& l, uint16_t& s) {
    uint16_t R, G, B;
    SplitRGB(AColor, R, G, B);
    const double mx = std::max({R, G, B}), mn = std::min({R, G, B});
    const double L = std::trunc(((mx + mn) * 240 + 255) / 510);
    l = static_cast<uint16_t>(L);
    // A grey has no hue and would divide by zero below, so it leaves early with a fixed h of 160.
    if (mx == mn) {
        s = 0;
        h = 160;
        return;
    }
    double S;
    if (L <= 120)
        S = std::trunc(((mx - mn) * 240 + (mx + mn) / 2) / (mx + mn));
    else
        S = std::trunc(((mx - mn) * 240 + (510 - mx - mn) / 2) / (510 - mx - mn));
    s = static_cast<uint16_t>(S);
    // Each value is a channel's distance from the maximum in fortieths of the spread. The hue is
    // the difference of two of them, offset by 0, 80 or 160 according to the largest channel;
    // magenta gives 0 - 40 = -40, which wraps to 200.
    const double Rd = std::trunc(((mx - R) * 40 + (mx - mn) / 2) / (mx - mn));
    const double Gd = std::trunc(((mx - G) * 40 + (mx - mn) / 2) / (mx - mn));
    const double Bd = std::trunc(((mx - B) * 40 + (mx - mn) / 2) / (mx - mn));
    double H;
    if (R == mx)
        H = Bd - Gd;
    else if (G == mx)
        H = 80 + Rd - Bd;
    else
        H = 160 + Gd - Rd;
    if (H < 0) H += 240;
    h = static_cast<uint16_t>(Round(H > 240 ? H - 240 : H));
}

namespace {
// Gives one channel's level around the 240-step circle: climbing from lo to hi up to 40, flat
// until 120, falling until 160, then lo. A single wrap is enough because QvBColorHLSToRGB shifts
// the hue by no more than 80.
double HueToRGB(double lo, double hi, double hue) {
    if (hue < 0) hue += 240;
    if (hue > 240) hue -= 240;
    if (hue < 40) return Round(lo + ((hi - lo) * hue + 20) / 40);
    if (hue < 120) return Round(hi);
    if (hue < 160) return Round(lo + ((hi - lo) * (160 - hue) + 20) / 40);
    return Round(lo);
}

// The cap comes before the rounding because a full channel arrives as (240 * 255 + 120) / 240 =
// 255.5, which would round to 256 and not fit a byte.
uint8_t ClampChannel(double c) {
    return c > 255 ? 255 : static_cast<uint8_t>(Round(c));
}
} // namespace

uint32_t QvBColorHLSToRGB(uint16_t h, uint16_t l, uint16_t s) {
    const double H = h, L = l, S = s;
    double R, G, B;
    if (s == 0) {
        R = G = B = L * 255 / 240;
    } else {
        // M2 is the highest and M1 the lowest channel level, symmetrical about L; red, green and
        // blue read the same curve a third of the circle apart. Pure red (0, 120, 240) gives M2
        // 240.5 and M1 -0.5 and ends as 0xFF0000.
        const double M2 = L <= 120 ? (L * (240 + S) + 120) / 240 : L + S - (L * S + 120) / 240;
        const double M1 = 2 * L - M2;
        R = (HueToRGB(M1, M2, H + 80) * 255 + 120) / 240;
        G = (HueToRGB(M1, M2, H) * 255 + 120) / 240;
        B = (HueToRGB(M1, M2, H - 80) * 255 + 120) / 240;
    }
    return MakeRGB(ClampChannel(R), ClampChannel(G), ClampChannel(B));
}

// Shifts only the luminance, by n steps of the 240 scale, keeping hue and saturation. The sum is
// not limited, so n has to keep it within 0 to 240.
uint32_t ColorAdjustLuma(uint32_t AColor, int32_t n, bool /*AScale*/) {
    uint16_t h, l, s;
    QvBColorRGBToHLS(AColor, h, l, s);
    return QvBColorHLSToRGB(h, static_cast<uint16_t>(l + n), s);
}

uint32_t GetHighLightColor(uint32_t AColor, int32_t n) {
    uint16_t h, l, s;
    QvBColorRGBToHLS(AColor, h, l, s);
    // With a positive n, a strongly saturated colour is darkened and any other lightened. The
    // range test keeps a negative difference from wrapping in the cast; such a colour is lightened
    // instead.
    const int32_t darker = l - n;
    if (s > 220 && darker >= 0 && darker <= 65535)
        return QvBColorHLSToRGB(h, static_cast<uint16_t>(darker), s);
    return ColorAdjustLuma(AColor, n, false);
}

// ---- Numbers as text -------------------------------------------------------------------------

namespace {
// Checks the number syntax of the library's texts and hands the bare number to from_chars.
// Returns the trimmed number text, or an empty view when the text is not a number.
std::string_view CheckNumber(std::string_view s, char ADecimal) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Digits on both sides of the separator are counted together, so ".5" and "5." pass while "."
    // alone fails.
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == ADecimal) {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0) return {};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0) return {};
    }
    // Trailing text such as a unit makes this no number; words like "inf", which from_chars
    // accepts, have already failed for want of digits.
    return i == s.size() ? s : std::string_view{};
}

// The double of a checked number without exponent and with at most 15 digits, the way most
// numbers of a drawing are written; false for any other. Its digits as an integer and the power
// of ten it is divided by are both exact doubles, so the one division rounds the same as a full
// conversion does.
bool ShortDecimal(std::string_view t, char ADecimal, double& x) {
    static constexpr double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = t[0] == '-';
    if (t[0] == '-' || t[0] == '+') ++i;
    int64_t digits = 0;
    // fraction stays -1 until the separator is met, then counts the digits behind it: "12.50"
    // gives 1250 and 2, hence 1250 / 100 = 12.5.
    int count = 0, fraction = -1;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == ADecimal) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++count > 15) return false; // an exponent, or too long
        digits = digits * 10 + (c - '0');
        if (fraction >= 0) ++fraction;
    }
    const double v = static_cast<double>(digits) / pow10[fraction > 0 ? fraction : 0];
    // The sign is applied to the double because an integer could not hold the minus of "-0".
    x = negative ? -v : v;
    return true;
}

// The common case in one pass: blanks, a sign, at most 15 digits with one decimal separator,
// blanks. Reads the same double as CheckNumber and ShortDecimal; false for any other text,
// which the full path then reads.
bool PlainDecimal(std::string_view s, char ADecimal, double& x) {
    static constexpr double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int64_t digits = 0;
    int count = 0, fraction = -1;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + (c - '0');
            if (fraction >= 0) ++fraction;
        } else if (c == ADecimal && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (count == 0) return false;
    while (p < end && IsBlank(*p))
        ++p;
    // An exponent, a unit or a second separator stops the loop early and leaves text here; x is
    // still untouched.
    if (p != end) return false;
    const double v = static_cast<double>(digits) / pow10[fraction > 0 ? fraction : 0];
    x = negative ? -v : v;
    return true;
}

// Parses a number of the checked syntax; ADecimal is replaced by '.' first. T is double or
// long double.
template <typename T> bool ParseNumber(std::string_view AText, char ADecimal, T& x) {
    // Only for double: the shortcut divides in double precision, which would cost a long double
    // its extra digits.
    if constexpr (std::is_same_v<T, double>)
        if (PlainDecimal(AText, ADecimal, x)) return true;
    std::string_view t = CheckNumber(AText, ADecimal);
    if (t.empty()) return false;
    if constexpr (std::is_same_v<T, double>)
        if (ShortDecimal(t, ADecimal, x)) return true;
    std::string copy; // only another decimal separator needs a copy
    if (ADecimal != '.') {
        copy.assign(t);
        std::replace(copy.begin(), copy.end(), ADecimal, '.');
        t = copy;
    }
    const size_t start = t[0] == '+' ? 1 : 0; // from_chars takes no '+'
    T v;
    auto [ptr, ec] = std::from_chars(t.data() + start, t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too small reads as zero; too large is not a number (it could not be written back).
        const size_t ePos = t.find_first_of("eE");
        // CheckNumber has made sure that something follows the e, so the index is valid. "1e-400"
        // reads as 0, while "1e400" fails.
        if (ePos == std::string_view::npos || t[ePos + 1] != '-') return false;
        v = t[0] == '-' ? -T(0) : T(0);
    } else if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(v)) {
        return false;
    }
    x = v;
    return true;
}
} // namespace

bool qvgdi::XmlTryStrToFloat(std::string_view AText, double& x) {
    return ParseNumber(AText, '.', x);
}

double qvgdi::XmlStrToFloatDef(std::string_view AText, double ADefault) {
    double v;
    return ParseNumber(AText, '.', v) ? v : ADefault;
}

// Accepts the same texts as the double form: beyond the double's range is not a number.
long double qvgdi::XmlStrToFloatDef(std::string_view AText, long double ADefault) {
    long double v;
    if (!ParseNumber(AText, '.', v) || std::fabs(v) > DBL_MAX) return ADefault;
    return v;
}

std::string FloatToNiceStr(double x) {
    if (!std::isfinite(x) || std::fabs(x) >= 1e15) return XmlFloatToStr(x);
    char buf[40];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buf, ptr) : XmlFloatToStr(x);
}

bool IsSmallNumber(std::string_view AText) {
    // The default of 1 makes text that is no number answer false; the lower limit excludes 0.
    const double v = std::fabs(XmlStrToFloatDef(AText, 1.0));
    return v > 1e-12 && v < 1e-4;
}

long double RoundToDecimal(long double x, int n) {
    const long double p = std::pow(10.0L, n);
    const long double y = x * p;
    const long double i = std::trunc(y);
    const long double f = y - i;
    // 2 * f truncates to 1 or -1 once the fraction reaches a half, so halves go away from zero:
    // 1.25 with n = 1 gives 12 + 1 = 13 and then 1.3, and -1.25 gives -1.3.
    return (i + std::trunc(2 * f)) / p;
}

bool TryCurrencyStrToFloat(std::string_view AText, double& x, const rtl::TFormatSettings& AFormat) {
    size_t b = 0, e = AText.size();
    // The cast matters for symbols outside ASCII: where char is signed, their bytes would be
    // negative and be trimmed as blanks.
    while (b < e && static_cast<unsigned char>(AText[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(AText[e - 1]) <= ' ')
        --e;
    std::string_view s = AText.substr(b, e - b);
    const std::string& sym = AFormat.CurrencyString;
    if (sym.empty() || s.size() < sym.size()) return false;
    // Currency formats 0 and 2 put the symbol first ("kr1" / "kr 1"), 1 and 3 after it.
    const bool before = AFormat.CurrencyFormat == 0 || AFormat.CurrencyFormat == 2;
    std::string_view rest;
    if (before) {
        if (s.substr(0, sym.size()) != sym) return false;
        rest = s.substr(sym.size());
    } else {
        if (s.substr(s.size() - sym.size()) != sym) return false;
        rest = s.substr(0, s.size() - sym.size());
    }
    // ParseNumber trims the blanks left between symbol and number, so "kr 12,5" with a decimal
    // comma gives 12.5.
    return ParseNumber(rest, AFormat.DecimalSeparator, x);
}

bool TryCurrencyStrToFloat(std::string_view AText, double& x) {
    return TryCurrencyStrToFloat(AText, x, rtl::TFormatSettings::User());
}

int32_t Fork(int32_t AValue, int32_t AMin, int32_t AMax) {
    return AValue < AMin ? AMin : std::min(AValue, AMax);
}

double ForkF(double AValue, double AMin, double AMax) {
    // Values less than 1e-5 outside a limit come back unchanged, so the result can lie slightly
    // beyond the range: 1.000005 with a maximum of 1 stays as it is.
    if (AValue < AMin - 1e-5) return AMin;
    if (AValue > AMax + 1e-5) return AMax;
    return AValue;
}

void SwapF(double& a, double& b) {
    std::swap(a, b);
}

// ---- Date-times as text ----------------------------------------------------------------------

namespace {
// The part before the first ASep; without it the whole rest, leaving nothing.
std::string_view TakePart(std::string_view& AText, char ASep) {
    const size_t p = AText.find(ASep);
    std::string_view part = AText.substr(0, p);
    AText = p == std::string_view::npos ? std::string_view{} : AText.substr(p + 1);
    return part;
}

int PartToInt(std::string_view s) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Empty text, stray characters and overflow all count as 0.
    return ec == std::errc() && ptr == s.data() + s.size() ? v : 0;
}
} // namespace

double qvgdi::XmlStrToDateTime(std::string_view AText) {
    // Each call consumes its part of AText, so the order of these lines is the format.
    // "2024-03-05" leaves nothing for the time and gives midnight, while a missing month or day
    // becomes 0, fails the range check and answers 0.
    const int y = PartToInt(TakePart(AText, '-'));
    const int m = PartToInt(TakePart(AText, '-'));
    const int d = PartToInt(TakePart(AText, 'T'));
    const int h = PartToInt(TakePart(AText, ':'));
    const int n = PartToInt(TakePart(AText, ':'));
    const int s = PartToInt(TakePart(AText, 'Z'));
    if (y < 0 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 || h < 0 || h > 24 || n < 0 ||
        n > 60 || s < 0 || s > 60)
        return 0;
    rtl::TDateTime date, time;
    if (!rtl::TryEncodeDate(y, m, d, date) || !rtl::TryEncodeTime(h, n, s, 0, time)) return 0;
    return date + time;
}

// ---- Base64 ----------------------------------------------------------------------------------

namespace {
uint8_t Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}
} // namespace

std::string DecodeBase64(std::string_view AText) {
    std::string chars;
    chars.reserve(AText.size());
    // Line breaks must go first, or the groups of four would be cut in the wrong places.
    for (char c : AText)
        if (c != '\r' && c != '\n') chars += c;
    std::string out;
    out.reserve(chars.size() / 4 * 3);
    // Four digits of six bits give three bytes, and an incomplete last group is dropped. "TWE="
    // has the digits 19, 22 and 4, which give the bytes 77 and 97, "Ma", before the padding ends
    // the loop.
    for (size_t i = 0; i + 4 <= chars.size(); i += 4) {
        const uint8_t d0 = Base64Digit(chars[i]), d1 = Base64Digit(chars[i + 1]);
        const uint8_t d2 = Base64Digit(chars[i + 2]), d3 = Base64Digit(chars[i + 3]);
        out += static_cast<char>((d0 << 2) | (d1 >> 4));
        if (chars[i + 2] == '=') break;
        out += static_cast<char>(((d1 << 4) | (d2 >> 2)) & 0xFF);
        if (chars[i + 3] == '=') break;
        out += static_cast<char>(((d2 << 6) | d3) & 0xFF);
    }
    return out;
}

void DecodeBase64ToStream(std::string_view AText, rtl::TStream& AStream) {
    const std::string bytes = DecodeBase64(AText);
    if (!bytes.empty()) AStream.WriteBuffer(bytes.data(), bytes.size());
}
