// Float and integer text, Format, and format settings of the user's locale.
#include "platform/rtl/NumText.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string_view>
#include <vector>

using namespace rtl;

namespace {

// Run under the environment's locale (test_rtl_sv sets LC_ALL=sv_SE.UTF-8), so a conversion that
// leaned on the process locale would show here.
const bool kProcessLocale = std::setlocale(LC_ALL, "") != nullptr;

// Checks conversion between numbers and text, the Format function and locale-based settings,
// mostly through tables of input and expected result. Conversions take their separator from the
// settings passed in, or use a dot, and must not follow the process locale, which is set from the
// environment before the tests run. The fast character writer is compared both with the general
// conversion over generated doubles and with a stored table of texts. This helper tells whether
// LC_ALL asks for Swedish, since the checks on the user's own settings hold only then.
bool SwedishEnvironment() {
    const char* all = std::getenv("LC_ALL");
    return all && std::string(all).starts_with("sv_SE");
}

TEST(FloatToStr, GeneralFormatAndBack) {
    (void)kProcessLocale;
    // The text has at most 15 significant digits, in plain notation from 1E-4 up to but not
    // including 1E15 and with an exponent outside that range. The choice is made after rounding:
    // 999999999999999.9 rounds up to 1E15 and so gets an exponent. Negative zero loses its sign,
    // and exponents carry neither a plus nor leading zeros.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {1e-5, "1E-5"},
        {1e-4, "0.0001"},
        {1e15, "1E15"},
        {1e14, "100000000000000"},
        {1e16, "1E16"},
        {1e20, "1E20"},
        {1.5e20, "1.5E20"},
        {-2.5, "-2.5"},
        {12.5, "12.5"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.1 + 0.2, "0.3"},
        {0.0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {123.25, "123.25"},
        {-1.25e-7, "-1.25E-7"},
        {999999999999999.9, "1E15"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStr(c.value), c.text);
        // NAN and INF are written but refused when parsed, so there is no way back to check.
        if (!std::isfinite(c.value)) continue;
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(c.text, back));
        // Back within the 15 digits written.
        EXPECT_NEAR(back, c.value, std::abs(c.value) * 1e-14);
    }
}

// The writers' conversion without allocation must give the general form's text for every
// kind of double: integers, hundredths, short decimals, values of 16 and 17 shortest digits,
// subnormals, the ends of the fixed range, and any bit pattern at all.
TEST(FloatToStr, CharsGiveTheGeneralFormForEveryDouble) {
    // Hand-picked edges come first: both zeros, both sides of the switch between plain and
    // exponent notation, the smallest subnormal, the smallest normal and the largest double, and
    // the values that are not finite.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e-4,
                                  9.99999999999999e-5,
                                  1e15,
                                  999999999999999.0,
                                  999999999999999.9,
                                  1e-5,
                                  123456789012345.6,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  1.7976931348623157e308,
                                  0.1,
                                  1e14,
                                  1e16,
                                  -2.5e-7,
                                  1e12,
                                  999999999999.99,
                                  -0.05,
                                  0.30000000000000004,
                                  INFINITY,
                                  -INFINITY,
                                  NAN};
    // A xorshift generator with a fixed seed, so a failing value turns up again on the next run.
    // The state must not be zero, because shifts and xors of zero give zero for ever.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 100000; ++i) {
        const uint64_t r = next();
        double v;
        // Copying the bytes keeps the bit pattern, where a cast would convert the integer's value.
        // The patterns can include NaNs, infinities and subnormals.
        std::memcpy(&v, &r, sizeof v); // any bit pattern
        values.push_back(v);
        // The top four bits pick a divisor from 1 to 32768, always a power of two, so the quotient
        // is exact.
        values.push_back(double(int64_t(r % 2000001) - 1000000) /
                         double(1 << (r >> 60))); // binary fractions
        // The top three bits pick a divisor from 1 to 10 million, giving up to seven decimals.
        values.push_back(double(int64_t(r % 200000001) - 100000000) /
                         std::pow(10, double(r >> 61))); // decimals
        // The top byte, 0 to 255, becomes an exponent from -32 to 31.75 in quarter steps; 255
        // gives (255 - 128) / 4 = 31.75.
        values.push_back(double(r % 1000) *
                         std::pow(10, double(int(r >> 56) - 128) / 4));  // all scales
        // Stepping one double towards zero lands just below a number with two decimals, where a
        // shortcut for hundredths must not be fooled into treating it as exact.
        values.push_back(std::nextafter(double(r % 100000) / 100, 0.0)); // beside hundredths
        // Sums as absolute path data gets them from relative steps (16 and 17 digits).
        values.push_back(double(int64_t(r % 100000000) - 50000000) / 1e5 + double(r >> 40) / 1e6);
        // Halfway at the 16th digit and beside it: the rounding to 15 digits is close to call.
        char text[40];
        std::snprintf(text, sizeof text, "%d.%014llu5e%d", int(r % 9) + 1,
                      (unsigned long long)(r >> 17) % 100000000000000ull, int(r % 41) - 20);
        const double half = std::strtod(text, nullptr);
        // The last value has fifteen nines before a final 5, so rounding it up to 15 digits
        // carries through every digit into the next power of ten.
        values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300),
                                     9.999999999999995 * std::pow(10, double(r % 30) - 15)});
    }
    // One buffer serves all the values. FloatToChars returns the end of what it wrote, so the
    // length comes from subtracting pointers and no terminating zero is relied on.
    char buf[kFloatChars];
    for (double v : values) {
        // The general conversion at 15 digits is the reference that both writers must match.
        const std::string expected = FloatToStrGeneral(v, 15);
        // An assert stops at the first mismatch instead of reporting up to a million of them, and
        // hexfloat prints the double exactly, which decimal text at the stream's default precision
        // would not.
        ASSERT_EQ(std::string_view(buf, size_t(FloatToChars(buf, v) - buf)), expected)
            << std::hexfloat << v;
        ASSERT_EQ(XmlFloatToStr(v), expected);
    }
}

// Every file the system writes holds numbers in this form: a table of awkward doubles (powers of
// ten, 0.1 steps, the largest and smallest doubles, trailing zeros in every position) keeps the
// texts they had when the table was made.
TEST(FloatToStr, CharsKeepTheirTextsForAwkwardNumbers) {
    // Without ZV_SOURCE_DIR the path is relative, so the test must then be started from the folder
    // that holds tests/.
    const char* src = std::getenv("ZV_SOURCE_DIR");
    const std::string path = std::string(src ? src : ".") + "/tests/fixtures/rtl/floatchars.txt";
    std::FILE* in = std::fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr) << path;
    char line[128];
    int count = 0;
    while (std::fgets(line, sizeof line, in)) {
        if (line[0] == '#') continue;
        // A data line is the double in hexadecimal, a tab and the expected text. Replacing the tab
        // with a zero byte ends the first part in place.
        char* tab = std::strchr(line, '\t');
        ASSERT_NE(tab, nullptr) << line;
        *tab = '\0';
        // fgets keeps the line end, so the text is cut at the first CR or LF.
        const std::string_view expected(tab + 1, std::strcspn(tab + 1, "\r\n"));
        // The value in hexadecimal floating point, read without the process locale.
        std::string_view hex(line);
        const bool negative = hex.starts_with('-');
        // from_chars takes no "0x" prefix, and the minus sign stands before it, so both are
        // removed and the sign is put back after parsing. "-0x1p+0" is parsed as "1p+0" and then
        // negated; this also keeps negative zero.
        hex.remove_prefix(negative ? 3 : 2); // "-0x" or "0x"
        double v = 0;
        ASSERT_EQ(
            std::from_chars(hex.data(), hex.data() + hex.size(), v, std::chars_format::hex).ec,
            std::errc())
            << line;
        if (negative) v = -v;
        char buf[kFloatChars];
        ASSERT_EQ(std::string_view(buf, size_t(FloatToChars(buf, v) - buf)), expected) << line;
        ++count;
    }
    std::fclose(in);
    // Guards against a table that is empty or cut short, which would otherwise pass without
    // comparing much.
    EXPECT_GT(count, 1300);
}

TEST(FloatToStr, DecimalSeparatorComesFromSettings) {
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(-2.5, fs), "-2,5");
    EXPECT_EQ(FloatToStr(1.5e20, fs), "1,5E20");
    EXPECT_EQ(StrToFloat("1,5", fs), 1.5);
    double v;
    // The separator replaces the dot rather than being added to it, so "1.5" is refused under
    // these settings.
    EXPECT_FALSE(TryStrToFloat("1.5", v, fs));
}

TEST(StrToFloat, AcceptsOnlyTheNumberSyntax) {
    // Blanks around the number are allowed, a tab is not. Digits may be missing on one side of the
    // point but not on both, and an exponent needs digits. Grouping, hexadecimal, the words INF
    // and NAN, and values too large for a double are refused.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {" 12.5 ", true, 12.5}, {".5", true, 0.5},    {"5.", true, 5},     {"+3", true, 3},
        {"-1e3", true, -1000},  {"1E-2", true, 0.01}, {"12,5", false, 0},  {"1e", false, 0},
        {"", false, 0},         {" ", false, 0},      {".", false, 0},     {"1 000", false, 0},
        {"\t1", false, 0},      {"0x10", false, 0},   {"1e400", false, 0}, {"--1", false, 0},
        {"INF", false, 0},      {"NAN", false, 0},    {"1.5x", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -99;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
        EXPECT_DOUBLE_EQ(StrToFloatDef(c.text, -7), c.ok ? c.value : -7);
    }
    try {
        StrToFloat("abc");
        // Reached only if nothing was thrown; without it a silent success would pass.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
}

TEST(StrToInt, DecimalAndHexWithRanges) {
    // Hexadecimal is marked by '$' or "0x" and may fill all 32 bits, so $FFFFFFFF is -1, while the
    // decimal 2147483648 is out of range. The lowest int is spelled as a subtraction because
    // 2147483648 does not fit an int literal.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},
        {" -17 ", true, -17},
        {"+5", true, 5},
        {"$FF", true, 255},
        {"0x1a", true, 26},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"1.0", false, 0},
        {"Normal", false, 0},
        {"$", false, 0},
        {"- 1", false, 0},
        {"$1FFFFFFFF", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int v = -99;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(StrToIntDef(c.text, 25), c.ok ? c.value : 25);
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    // One more than the largest 64-bit value overflows, so the default is returned instead of a
    // wrapped number.
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
    EXPECT_THROW(StrToInt("x1z"), EConvertError);
}

TEST(IntToHex, PadsAndWrapsNegative) {
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(-1), "FFFFFFFF");
    // The width of a negative number follows its type: 8 digits for an int, 16 for a 64-bit
    // integer.
    EXPECT_EQ(IntToHex(std::int64_t{-1}), "FFFFFFFFFFFFFFFF");
    // The digit count is a minimum, so a longer number is not cut.
    EXPECT_EQ(IntToHex(0x1234u, 2), "1234");
    EXPECT_EQ(IntToStr(-12), "-12");
}

TEST(Round, HalvesGoToEven) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(2.51), 3);
    // Trunc drops the fraction towards zero, so -2.7 gives -2 and not -3.
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
}

TEST(Format, Conversions) {
    EXPECT_EQ(Format("%d", 42), "42");
    EXPECT_EQ(Format("%.3d", 7), "007");
    // Precision counts digits only; the sign comes on top of the three.
    EXPECT_EQ(Format("%.3d", -7), "-007");
    EXPECT_EQ(Format("%.2f", 3.14159), "3.14");
    EXPECT_EQ(Format("%.2f", 2.675), "2.67"); // the double below 2.675
    // A negative number that rounds to zero loses its sign.
    EXPECT_EQ(Format("%.2f", -0.001), "0.00");
    EXPECT_EQ(Format("%f", 1.0), "1.00");
    EXPECT_EQ(Format("%.8X", 0xBEEFu), "0000BEEF");
    EXPECT_EQ(Format("%.2X", 10), "0A");
    EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
    EXPECT_EQ(Format("%u", -1), "4294967295");
    EXPECT_EQ(Format("%s", "Åsa"), "Åsa");
    EXPECT_EQ(Format("%s", std::string("text")), "text");
    EXPECT_EQ(Format("Error %d: %s", 3, "M"), "Error 3: M");
    EXPECT_EQ(Format("%d-%.2d-%.2dT%.2d:%.2d:%.2dZ", 2024, 3, 5, 14, 7, 9), "2024-03-05T14:07:09Z");
    EXPECT_EQ(Format("%5d|%-5d|", 42, 42), "   42|42   |");
    // Width counts characters, not bytes: "ö" takes two bytes in UTF-8 but still gets three blanks
    // of padding.
    EXPECT_EQ(Format("%4s|%-4s|", "ö", "ö"), "   ö|ö   |");
    // Cutting counts characters as well, so no letter is split in the middle.
    EXPECT_EQ(Format("%.2s", "Åäö"), "Åä");
    EXPECT_EQ(Format("%*d", 4, 7), "   7");
    // The number before the colon picks the argument, counted from 0.
    EXPECT_EQ(Format("%1:s %0:s", "a", "b"), "b a");
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("%e", 1.5), "1.50000000000000E+000");
    // For %e the precision is the number of significant digits, so 3 gives 1.23, and the exponent
    // has at least three digits.
    EXPECT_EQ(Format("%.3e", -12345.0), "-1.23E+004");
    EXPECT_EQ(Format("%g", 1e20), "1E20");
    EXPECT_EQ(Format("%g", 0.5), "0.5");
    EXPECT_EQ(Format("%d", std::int64_t{1} << 40), "1099511627776");
}

TEST(Format, DecimalFromSettings) {
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    EXPECT_EQ(Format(fs, "%.2f kg", 12.5), "12,50 kg");
    EXPECT_EQ(Format(fs, "%g", 0.25), "0,25");
}

TEST(Format, WrongArgumentsThrow) {
    // Arguments are not converted to suit the specifier: %d refuses a double or a string, and %f
    // refuses an integer, so callers must pass the matching type.
    EXPECT_THROW(Format("%d", 1.5), EConvertError);
    EXPECT_THROW(Format("%d", "12"), EConvertError);
    EXPECT_THROW(Format("%s", 12), EConvertError);
    EXPECT_THROW(Format("%f", 12), EConvertError);
    EXPECT_THROW(Format("%x", 'a'), EConvertError);
    EXPECT_THROW(Format("%d"), EConvertError);
    // Too few arguments throw instead of printing something arbitrary.
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("%q", 1), EConvertError);
    EXPECT_THROW(Format("%", 1), EConvertError);
    EXPECT_THROW(Format("%5", 1), EConvertError);
    EXPECT_THROW(Format("%*d", "x", 1), EConvertError);
    EXPECT_THROW(Format("%*d", 2000000000, 1), EConvertError); // no giant padding
    EXPECT_THROW(Format("%999999999d", 1), EConvertError);
    try {
        Format("%d", "x");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Format '%d' invalid or incompatible with argument");
    }
}

TEST(FormatSettings, InvariantAndSwedish) {
    const auto& inv = TFormatSettings::Invariant();
    EXPECT_EQ(inv.DecimalSeparator, '.');
    EXPECT_EQ(inv.LongMonthNames[0], "January");

    TFormatSettings sv = TFormatSettings::FromLocale("sv_SE.UTF-8");
    EXPECT_EQ(sv.DecimalSeparator, ',');
    EXPECT_EQ(sv.ThousandSeparator, ' ');
    EXPECT_EQ(sv.DateSeparator, '-');
    EXPECT_EQ(sv.ShortDateFormat, "yyyy-mm-dd");
    // Minutes are written nn, since mm already means the month in the date format.
    EXPECT_EQ(sv.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(sv.ShortTimeFormat, "hh:nn");
    EXPECT_EQ(sv.LongMonthNames[2], "mars");
    // Day names start with Sunday at index 0, so Monday is 1; months start with January at 0.
    EXPECT_EQ(sv.LongDayNames[1], "måndag");
    EXPECT_EQ(sv.CurrencyString, "kr");
    EXPECT_EQ(sv.CurrencyFormat, 3);

    if (SwedishEnvironment()) {
        EXPECT_EQ(TFormatSettings::User().DecimalSeparator, ',');
        EXPECT_EQ(TFormatSettings::User().ThousandSeparator, ' ');
    }
    // An unknown locale name gives a dot as separator and does not throw.
    EXPECT_EQ(TFormatSettings::FromLocale("xx_NOPE").DecimalSeparator, '.');
}

} // namespace

TEST(StrUtils, BlankWordsSplitAtEveryKindOfBlank) {
    using W = std::vector<std::string_view>;
    // A run of blanks counts as one break, and blanks at either end add no empty words.
    EXPECT_EQ(rtl::BlankWords(" underline\tline-through\r\n overline "),
              (W{"underline", "line-through", "overline"}));
    EXPECT_EQ(rtl::BlankWords("a"), W{"a"});
    EXPECT_TRUE(rtl::BlankWords("").empty());
    EXPECT_TRUE(rtl::BlankWords(" \t\r\n").empty());
}
