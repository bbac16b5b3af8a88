// Numbers as text: the general float format (15 significant digits, "1E-5"), integer and float
// parsing with defaults and try-forms, and a type-safe printf-style Format.
#pragma once

#include "platform/rtl/FormatSettings.h"

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace rtl {

// General format with at most 15 significant digits, no trailing zeros, no thousands separator:
// fixed notation when 1E-4 <= |value| < 1E15, else "1.5E20" / "1E-5" (no '+', no leading zeros
// in the exponent). Zero gives "0", not-a-number "NAN", infinities "INF" and "-INF".
std::string FloatToStr(double value, const TFormatSettings& fs = TFormatSettings::Invariant());
// Room FloatToChars needs: 15 digits, sign, point and "0.000", or an exponent.
inline constexpr std::size_t kFloatChars = 32;
// FloatToStr with the invariant settings written at `out` (kFloatChars bytes of room); returns
// the end. No allocation: writers of long number lists (path data, points) format straight
// into their output.
char* FloatToChars(char* out, double value);
// FloatToStr with the invariant settings: the form of numbers in every file the system writes.
inline std::string XmlFloatToStr(double value) {
    char buf[kFloatChars];
    return std::string(buf, FloatToChars(buf, value));
}
// The general format with `precision` significant digits (1 to 17).
std::string FloatToStrGeneral(double value, int precision,
                              const TFormatSettings& fs = TFormatSettings::Invariant());

// Reads: optional blanks (U+0020), optional sign, digits with an optional decimal separator of
// fs (at least one digit), an optional exponent 'E'/'e' with optional sign and digits, optional
// blanks, nothing else. No thousands separators. Out of the double's range is not a number.
bool TryStrToFloat(std::string_view text, double& value,
                   const TFormatSettings& fs = TFormatSettings::Invariant());
// As TryStrToFloat; throws EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text, const TFormatSettings& fs = TFormatSettings::Invariant());
double StrToFloatDef(std::string_view text, double def,
                     const TFormatSettings& fs = TFormatSettings::Invariant());

// Integers: optional blanks, optional sign, decimal digits or hexadecimal after "$", "0x" or
// "x"; optional blanks. Hexadecimal may fill all bits (so "$FFFFFFFF" is -1); a decimal value
// out of range is not a number.
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
// Throw EConvertError "'<text>' is not a valid integer value".
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
int StrToIntDef(std::string_view text, int def);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t def);

// The nearest integer, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
inline std::int64_t Round(double value) {
    return static_cast<std::int64_t>(std::nearbyint(value));
}
// The integer part, cut toward zero.
inline std::int64_t Trunc(double value) {
    return static_cast<std::int64_t>(std::trunc(value));
}

template <std::integral T> std::string IntToStr(T value) {
    return std::to_string(value);
}

// Upper-case hexadecimal of at least `digits` digits; a negative value is written in the
// two's complement of its own width (IntToHex(-1) is "FFFFFFFF" for an int).
std::string IntToHexBits(std::uint64_t value, int digits);
template <std::integral T> std::string IntToHex(T value, int digits = 0) {
    return IntToHexBits(static_cast<std::make_unsigned_t<T>>(value), digits);
}

// One argument of Format, viewed without copying.
struct FormatArg {
    enum class Kind { Int, UInt, Float, String } kind;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double f = 0;
    std::string_view s;
    int bits = 64; // width of the integer type, for %u and %x of negative values
};

namespace detail {
template <class T> FormatArg MakeFormatArg(const T& v) {
    using D = std::decay_t<T>;
    static_assert(!std::is_same_v<D, bool>, "Format takes no Booleans");
    if constexpr (std::is_same_v<D, char>) {
        return {FormatArg::Kind::String, 0, 0, 0, std::string_view(&v, 1)};
    } else if constexpr (std::is_enum_v<D>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<D>>(v));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        return {FormatArg::Kind::Int, v, 0, 0, {}, static_cast<int>(sizeof(D) * 8)};
    } else if constexpr (std::is_integral_v<D>) {
        return {FormatArg::Kind::UInt, 0, v, 0, {}, static_cast<int>(sizeof(D) * 8)};
    } else if constexpr (std::is_floating_point_v<D>) {
        return {FormatArg::Kind::Float, 0, 0, static_cast<double>(v), {}};
    } else if constexpr (std::is_array_v<T>) {
        return {FormatArg::Kind::String, 0, 0, 0, std::string_view(v)};
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        return {FormatArg::Kind::String, 0, 0, 0, v ? std::string_view(v) : std::string_view()};
    } else {
        static_assert(std::is_convertible_v<const T&, std::string_view>,
                      "Format takes integers, floating-point numbers, characters and texts");
        return {FormatArg::Kind::String, 0, 0, 0, std::string_view(v)};
    }
}
} // namespace detail

// printf-style formatting as the run-time library has it: "%" [index ":"] ["-"] [width]
// ["." precision] type, width and precision may be "*" (taken from an integer argument).
// Types (case-insensitive): d (precision = minimum digits), u, x (upper-case hex, precision =
// minimum digits), e ("1.50000000000000E+000", precision = significant digits, default 15),
// f (precision = decimals, default 2), g (general, default 15 digits), s (precision = maximum
// characters), "%%" for '%'. Widths count UTF-16 units and pad with blanks.
// A missing argument, an argument of the wrong kind or a malformed format throws
// EConvertError "Format '<format>' invalid or incompatible with argument".
std::string FormatArgs(const TFormatSettings& fs, std::string_view format,
                       std::span<const FormatArg> args);

template <class... A>
std::string Format(const TFormatSettings& fs, std::string_view format, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list = {detail::MakeFormatArg(args)...};
    return FormatArgs(fs, format, list);
}
// Formats with the invariant settings ('.' decimal).
template <class... A> std::string Format(std::string_view format, const A&... args) {
    return Format(TFormatSettings::Invariant(), format, args...);
}

} // namespace rtl
