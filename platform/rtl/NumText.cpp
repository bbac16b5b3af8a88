// Number text conversions on std::to_chars/from_chars; nothing here reads the process locale.
#include "platform/rtl/NumText.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace rtl {

namespace {

// A finite non-zero value rounded to `precision` significant digits: digits without trailing
// zeros and the decimal exponent of the first digit (value = d.ddd × 10^exponent).
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal ToDecimal(double value, int precision) {
    char buf[64];
    auto r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    std::string_view text(buf, r.ptr - buf);
    Decimal d;
    if (text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    std::string_view exp = text.substr(e + 1);
    if (exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string FixedFromDecimal(const Decimal& d, char decimal) {
    std::string out = d.negative ? "-" : "";
    int e = d.exponent;
    int n = static_cast<int>(d.digits.size());
    if (e < 0) {
        out += '0';
        out += decimal;
        out.append(-e - 1, '0');
        out += d.digits;
    } else if (e + 1 >= n) {
        out += d.digits;
        out.append(e + 1 - n, '0');
    } else {
        out += d.digits.substr(0, e + 1);
        out += decimal;
        out += d.digits.substr(e + 1);
    }
    return out;
}

[[noreturn]] void FormatError(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) +
                        "' invalid or incompatible with argument");
}

// The text without the spaces (only U+0020) around it.
std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::string FloatToStrGeneral(double value, int precision, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) return "0";
    precision = precision < 1 ? 1 : (precision > 17 ? 17 : precision);
    Decimal d = ToDecimal(value, precision);
    if (d.exponent >= -4 && d.exponent < precision) return FixedFromDecimal(d, fs.DecimalSeparator);
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += fs.DecimalSeparator;
        out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.exponent); // '-' only, no leading zeros
    return out;
}

std::string FloatToStr(double value, const TFormatSettings& fs) {
    return FloatToStrGeneral(value, 15, fs);
}

namespace {

char* Put(char* out, const char* from, std::size_t count) {
    std::memcpy(out, from, count);
    return out + count;
}

// The paths below give the value rounded to 15 significant digits without the exact
// conversion where they can tell it safely: scaling for the fixed range, else the shortest
// digits (which are the 15-digit text when there are at most 15 of them: such a decimal lies
// within half an ulp of the value, the 15-digit grid around it more than four ulps apart) or
// those digits rounded; values too close to a half take the exact conversion.

// Whole numbers below 1E15 have at most 15 digits: all of them are written.
char* WholeToChars(char* out, double value) {
    return std::to_chars(out, out + kFloatChars, static_cast<std::int64_t>(value)).ptr;
}

// Digits d1 d2 ... dn (no trailing zeros) of value d1.d2...dn × 10^exponent in the general
// form: fixed for exponents -4 to 14, else "d1.d2...E<exponent>".
char* GeneralToChars(char* out, bool negative, const char* digits, int n, int exponent) {
    if (negative) *out++ = '-';
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out = Put(out, "0.000", static_cast<std::size_t>(1 - exponent));
            return Put(out, digits, static_cast<std::size_t>(n));
        }
        if (exponent + 1 >= n) {
            out = Put(out, digits, static_cast<std::size_t>(n));
            return Put(out, "00000000000000", static_cast<std::size_t>(exponent + 1 - n));
        }
        out = Put(out, digits, static_cast<std::size_t>(exponent + 1));
        *out++ = '.';
        return Put(out, digits + exponent + 1, static_cast<std::size_t>(n - exponent - 1));
    }
    *out++ = digits[0];
    if (n > 1) {
        *out++ = '.';
        out = Put(out, digits + 1, static_cast<std::size_t>(n - 1));
    }
    *out++ = 'E';
    return std::to_chars(out, out + 8, exponent).ptr;
}

// The digits and the exponent of to_chars' scientific text "-d.ddde+xx" (sign left out).
struct TScientific {
    char Digits[24];
    int Count = 0, Exponent = 0;
};

TScientific ReadScientific(const char* AFrom, const char* AEnd) {
    TScientific r;
    const char* p = AFrom;
    for (; p < AEnd && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && r.Count < 24) r.Digits[r.Count++] = *p;
    const bool negative = p + 1 < AEnd && p[1] == '-';
    for (p += 2; p < AEnd; ++p)
        r.Exponent = r.Exponent * 10 + (*p - '0');
    if (negative) r.Exponent = -r.Exponent;
    return r;
}

// Rounds shortest digits of 16 or 17 to 15. The shortest text lies within half an ulp of the
// value, that is within 1.12 × (d1 + 1) units of the 17th digit; when the digits cut off are
// further than that from a half, the value rounds the same way. False when too close to call.
bool RoundTo15(TScientific& ADecimal) {
    const int tail =
        (ADecimal.Digits[15] - '0') * 10 + (ADecimal.Count > 16 ? ADecimal.Digits[16] - '0' : 0);
    const int first = ADecimal.Digits[0] - '0' + 1;
    const int margin = first + first / 8 + 1;
    if (tail > 50 - margin && tail < 50 + margin) return false;
    ADecimal.Count = 15;
    if (tail > 50) {
        int i = 14;
        for (; i >= 0 && ADecimal.Digits[i] == '9'; --i)
            ADecimal.Digits[i] = '0';
        if (i >= 0) {
            ++ADecimal.Digits[i];
        } else { // 9.99...9 became 10.0...0
            ADecimal.Digits[0] = '1';
            ++ADecimal.Exponent;
        }
    }
    return true;
}

// 10^0 to 10^19: each exactly a double, and below 2^64.
constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                            1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// Whether m / 2^s × 10^k, exactly, has a fraction of one half or more (AHalfOrMore) and exactly
// one half (returned): the product m × 10^k is below 2^117.
bool ExactHalf(std::uint64_t m, int s, int k, bool& AHalfOrMore) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(m) * static_cast<std::uint64_t>(kTens[k]);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
    const unsigned __int128 rest = product & ((half << 1) - 1);
    AHalfOrMore = rest >= half;
    return rest == half;
}

// The 15 digits of a normal magnitude from 1E-4 to below 1E15 that is not a whole number,
// by scaling it to 15 digits before the point: the product (below 2^50) is within 1/16 of the
// exact one, which settles the rounding unless the fraction lies that close to a half; then
// the exact product of the significand and the power of ten does. ADigits is the value rounded
// to 15 digits (1E14 to below 1E15), AExponent the decimal exponent of the first. False for an
// exact half, which the exact conversion rounds.
bool ScaledTo15(double AMagnitude, std::uint64_t& ADigits, int& AExponent) {
    std::uint64_t bits;
    std::memcpy(&bits, &AMagnitude, sizeof bits);
    const int biased = int(bits >> 52);
    int exponent = ((biased - 1023) * 78913) >> 18; // floor(log10(2^binary)): E or E - 1
    double scaled = AMagnitude * kTens[14 - exponent];
    if (scaled >= 1e15) scaled = AMagnitude * kTens[14 - ++exponent];
    std::uint64_t digits = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
    const double fraction = scaled - static_cast<double>(digits); // exact
    bool up = fraction > 0.5;
    if (std::fabs(fraction - 0.5) <= 0.0625) {
        const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        if (ExactHalf(m, 1075 - biased, 14 - exponent, up)) return false;
    }
    if (up && ++digits == 1000000000000000u) { // 9.99...9|7 became 10.0...0
        digits /= 10;
        ++exponent;
    }
    ADigits = digits;
    AExponent = exponent;
    return true;
}

// The 8 decimal digits of AValue (below 1E8) as byte values 0 to 9 in one word, the first digit
// in the lowest byte: the two halves of 4 digits in 32-bit lanes, each split into 2-digit 16-bit
// lanes, each of those into its digits, by multiplications that stay within their lanes
// (n * 10486 >> 20 is n / 100 below 10,000; n * 103 >> 10 is n / 10 below 100).
inline std::uint64_t EightDigits(std::uint32_t AValue) {
    std::uint64_t v = (AValue / 10000) | (std::uint64_t{AValue % 10000} << 32);
    const std::uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007Fu;
    v = hundreds | ((v - hundreds * 100) << 16);
    const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000Fu;
    return tens | ((v - tens * 10) << 8);
}

inline void Store8(char* AOut, std::uint64_t AWord) {
    std::memcpy(AOut, &AWord, 8);
}

// The 15 digits of ADigits (1E14 to below 1E15) in fixed form, exponent -4 to 14, without
// trailing zeros. The digits are made, counted and split around the point in registers and
// stored in words that may overlap (all within kFloatChars); nothing stored is read again. The
// first 8 digits and the last 7 are made apart: the last 7 are mostly zeros, and then not made.
char* FixedToChars(char* out, bool negative, std::uint64_t ADigits, int exponent) {
    static_assert(std::endian::native == std::endian::little);
    const auto highValue = static_cast<std::uint32_t>(ADigits / 10000000);
    const auto lowValue = static_cast<std::uint32_t>(ADigits % 10000000);
    // Digits 1 to 8, and 9 to 15 with a zero byte on top.
    const std::uint64_t high = EightDigits(highValue);
    const std::uint64_t low = lowValue == 0 ? 0 : EightDigits(lowValue) >> 8;
    // Trailing zeros are the zero bytes at the top; the first digit is never zero.
    const int n = low != 0 ? 16 - std::countl_zero(low) / 8 : 8 - std::countl_zero(high) / 8;
    const std::uint64_t first = high + 0x3030303030303030u;
    const std::uint64_t second = low + 0x0030303030303030u;
    *out = '-';
    out += negative;
    if (exponent < 0) {
        std::memcpy(out, "0.000000", 8);
        Store8(out + 1 - exponent, first);
        Store8(out + 9 - exponent, second);
        return out + 1 - exponent + n;
    }
    const int point = exponent + 1;
    Store8(out, first);
    Store8(out + 8, second);
    if (n <= point) return out + point;
    // The digits after the point, moved one place on.
    out[point] = '.';
    if (point < 8) {
        Store8(out + point + 1, (first >> (8 * point)) | (second << (64 - 8 * point)));
        Store8(out + point + 9, second >> (8 * point));
    } else {
        Store8(out + point + 1, second >> (8 * (point - 8)));
    }
    return out + n + 1;
}

} // namespace

namespace {

// Values of other magnitudes, subnormals, not-a-number and infinities, and the 15-digit
// roundings too close to a half to tell without the exact conversion.
[[gnu::noinline]] char* OtherToChars(char* out, double value) {
    if (!std::isnormal(value)) {
        const std::string text = FloatToStrGeneral(value, 15, TFormatSettings::Invariant());
        return Put(out, text.data(), std::min(text.size(), kFloatChars));
    }
    char buf[48];
    const char* from = buf + (value < 0);
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    TScientific d = ReadScientific(from, r.ptr);
    if (d.Count > 15 && !RoundTo15(d)) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        d = ReadScientific(from, r.ptr);
    }
    while (d.Count > 1 && d.Digits[d.Count - 1] == '0')
        --d.Count;
    return GeneralToChars(out, value < 0, d.Digits, d.Count, d.Exponent);
}

} // namespace

// Path data and number lists are mostly such values: the fixed range is kept apart from the
// rest, which takes a call of its own.
char* FloatToChars(char* out, double value) {
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15) {
        if (static_cast<double>(static_cast<std::int64_t>(value)) == value)
            return WholeToChars(out, value); // zero of either sign too
        std::uint64_t digits = 0;
        int exponent = 0;
        if (magnitude >= 1e-4 && ScaledTo15(magnitude, digits, exponent) && exponent < 15)
            return FixedToChars(out, value < 0, digits, exponent);
    }
    return OtherToChars(out, value);
}

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
    text = TrimSpaces(text);
    std::size_t i = 0;
    const std::size_t n = text.size();
    std::string plain; // the number in from_chars syntax
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    int digits = 0;
    auto readDigits = [&] {
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            plain += text[i++];
            ++digits;
        }
    };
    readDigits();
    if (i < n && text[i] == fs.DecimalSeparator) {
        plain += '.';
        ++i;
        readDigits();
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        digits = 0;
        readDigits();
        if (digits == 0) return false;
    }
    if (i != n) return false;
    double v = 0;
    auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) return false;
    value = v;
    return true;
}

double StrToFloat(std::string_view text, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(text, v, fs))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view text, double def, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(text, v, fs) ? v : def;
}

namespace {

// Parses into a value of `bits` bits: decimal within the signed range, hexadecimal within the
// unsigned one (reinterpreted as signed).
bool ParseInt(std::string_view text, int bits, std::int64_t& value) {
    text = TrimSpaces(text);
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16, i += 2;
    } else if (i < n && (text[i] == 'x' || text[i] == 'X')) {
        base = 16, ++i;
    }
    if (i == n || text[i] == '+' || text[i] == '-') return false;
    std::uint64_t u = 0;
    auto r = std::from_chars(text.data() + i, text.data() + n, u, base);
    if (r.ec != std::errc() || r.ptr != text.data() + n) return false;
    std::uint64_t limit =
        bits == 64 ? std::numeric_limits<std::uint64_t>::max() : (1ull << bits) - 1;
    if (base == 16) {
        if (u > limit) return false;
        if (bits < 64 && (u >> (bits - 1)) != 0) u |= ~limit; // sign-extend
        value = static_cast<std::int64_t>(u);
        if (negative) value = -value;
        return true;
    }
    std::uint64_t maxPositive = limit >> 1;
    if (u > maxPositive + (negative ? 1 : 0)) return false;
    value = negative ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
    return true;
}

} // namespace

bool TryStrToInt(std::string_view text, int& value) {
    std::int64_t v;
    if (!ParseInt(text, 32, v)) return false;
    value = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    return ParseInt(text, 64, value);
}

int StrToInt(std::string_view text) {
    int v;
    if (!TryStrToInt(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t v;
    if (!TryStrToInt64(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view text, int def) {
    int v;
    return TryStrToInt(text, v) ? v : def;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t def) {
    std::int64_t v;
    return TryStrToInt64(text, v) ? v : def;
}

std::string IntToHexBits(std::uint64_t value, int digits) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
    std::string hex(buf, r.ptr);
    for (char& c : hex)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (static_cast<int>(hex.size()) < digits) hex.insert(0, digits - hex.size(), '0');
    return hex;
}

namespace {

// One conversion of Format after its '%'.
struct Spec {
    bool left = false;
    int width = -1;
    int precision = -1;
    char type = 0;
};

class Formatter {
    // Widths and precisions beyond this are format errors, not huge allocations.
    static constexpr int kMaxWidth = 100000;

public:
    Formatter(const TFormatSettings& fs, std::string_view format, std::span<const FormatArg> args)
        : fs_(fs), format_(format), args_(args) {}

    std::string Run() {
        std::string out;
        for (std::size_t i = 0; i < format_.size();) {
            auto pct = format_.find('%', i);
            out.append(format_.substr(i, pct == std::string_view::npos ? pct : pct - i));
            if (pct == std::string_view::npos) break;
            pos_ = pct + 1;
            if (pos_ < format_.size() && format_[pos_] == '%') {
                out += '%';
                i = pos_ + 1;
                continue;
            }
            Spec spec = ParseSpec();
            std::string text = Convert(spec, NextArg());
            Pad(out, text, spec);
            i = pos_;
        }
        return out;
    }

private:
    [[noreturn]] void Fail() const { FormatError(format_); }

    const FormatArg& NextArg() {
        if (next_ >= args_.size()) Fail();
        return args_[next_++];
    }

    // Digits or '*' (an integer argument); -1 when neither is there.
    int Number() {
        if (pos_ < format_.size() && format_[pos_] == '*') {
            ++pos_;
            const FormatArg& a = NextArg();
            if (a.kind == FormatArg::Kind::Int && a.i <= kMaxWidth && a.i >= -kMaxWidth)
                return static_cast<int>(a.i);
            if (a.kind == FormatArg::Kind::UInt && a.u <= kMaxWidth) return static_cast<int>(a.u);
            Fail();
        }
        int n = -1;
        while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9') {
            n = (n < 0 ? 0 : n) * 10 + (format_[pos_++] - '0');
            if (n > kMaxWidth) Fail();
        }
        return n;
    }

    Spec ParseSpec() {
        Spec spec;
        std::size_t start = pos_;
        int n = Number();
        if (pos_ < format_.size() && format_[pos_] == ':') { // argument index
            if (n < 0 || format_[start] == '*') Fail();
            next_ = static_cast<std::size_t>(n);
            ++pos_;
            n = -1;
            start = pos_;
        }
        if (n < 0 && pos_ < format_.size() && format_[pos_] == '-') {
            spec.left = true;
            ++pos_;
            n = Number();
        }
        spec.width = n;
        if (pos_ < format_.size() && format_[pos_] == '.') {
            ++pos_;
            spec.precision = Number();
            if (spec.precision < 0) spec.precision = 0;
        }
        if (pos_ >= format_.size()) Fail();
        char t = format_[pos_++];
        spec.type = (t >= 'A' && t <= 'Z') ? static_cast<char>(t - 'A' + 'a') : t;
        return spec;
    }

    std::string Convert(const Spec& spec, const FormatArg& a) {
        using K = FormatArg::Kind;
        switch (spec.type) {
        case 'd':
        case 'u':
        case 'x': {
            if (a.kind != K::Int && a.kind != K::UInt) Fail();
            return Integer(spec, a);
        }
        case 'e':
        case 'f':
        case 'g':
            if (a.kind != K::Float) Fail();
            return Float(spec, a.f);
        case 's': {
            if (a.kind != K::String) Fail();
            if (spec.precision >= 0) return Utf16Copy(a.s, 0, spec.precision);
            return std::string(a.s);
        }
        default:
            Fail();
        }
    }

    std::string Integer(const Spec& spec, const FormatArg& a) {
        bool negative = a.kind == FormatArg::Kind::Int && a.i < 0;
        std::uint64_t magnitude = a.kind == FormatArg::Kind::UInt ? a.u
                                  : negative ? 0 - static_cast<std::uint64_t>(a.i)
                                             : static_cast<std::uint64_t>(a.i);
        if (spec.type != 'd' && negative) {
            // %u and %x show a negative value as the unsigned number of the same bits.
            std::uint64_t bitsValue = static_cast<std::uint64_t>(a.i);
            if (a.bits < 64) bitsValue &= (1ull << a.bits) - 1;
            magnitude = bitsValue;
            negative = false;
        }
        std::string digits;
        if (spec.type == 'x') {
            digits = IntToHexBits(magnitude, 0);
        } else {
            digits = std::to_string(magnitude);
        }
        if (spec.precision > static_cast<int>(digits.size()))
            digits.insert(0, spec.precision - digits.size(), '0');
        return negative ? "-" + digits : digits;
    }

    std::string Float(const Spec& spec, double v) {
        if (!std::isfinite(v)) return NonFinite(v);
        if (spec.type == 'g')
            return FloatToStrGeneral(v, spec.precision < 0 ? 15 : spec.precision, fs_);
        if (spec.type == 'f')
            return Fixed(v, spec.precision < 0 ? 2 : std::min(spec.precision, 18));
        return Exponent(v, spec.precision < 0 ? 15 : std::clamp(spec.precision, 1, 18));
    }

    std::string Fixed(double v, int decimals) {
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        std::string s(buf, r.ptr);
        if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
        auto dot = s.find('.');
        if (dot != std::string::npos) s[dot] = fs_.DecimalSeparator;
        return s;
    }

    std::string Exponent(double v, int precision) {
        char buf[64];
        auto r =
            std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
        std::string s(buf, r.ptr);
        auto e = s.find('e');
        std::string mantissa = s.substr(0, e);
        auto dot = mantissa.find('.');
        if (dot != std::string::npos) mantissa[dot] = fs_.DecimalSeparator;
        int exponent = std::stoi(s.substr(e + 1));
        std::string expDigits = std::to_string(exponent < 0 ? -exponent : exponent);
        if (expDigits.size() < 3) expDigits.insert(0, 3 - expDigits.size(), '0');
        return mantissa + "E" + (exponent < 0 ? "-" : "+") + expDigits;
    }

    static void Pad(std::string& out, const std::string& text, const Spec& spec) {
        std::size_t len = Utf16Length(text);
        std::size_t fill =
            spec.width > 0 && static_cast<std::size_t>(spec.width) > len ? spec.width - len : 0;
        if (!spec.left) out.append(fill, ' ');
        out += text;
        if (spec.left) out.append(fill, ' ');
    }

    const TFormatSettings& fs_;
    std::string_view format_;
    std::span<const FormatArg> args_;
    std::size_t pos_ = 0;
    std::size_t next_ = 0;
};

} // namespace

std::string FormatArgs(const TFormatSettings& fs, std::string_view format,
                       std::span<const FormatArg> args) {
    return Formatter(fs, format, args).Run();
}

} // namespace rtl
