// Value conversions, name hashes, string helpers, Base64 and the error sink.
#include "spreadsheet/foundation/vrkPUtils.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Fixed inputs and expected results pin down the free conversion and string functions, and a
// seeded random run widens the check of float texts. The conversions differ in how they answer bad
// input: XmlStrToFloat gives 0, XmlStrToBool throws, the Def form returns the given default, and
// the Try forms for numbers and booleans return false. The tests share no data, but the locale
// test changes a setting of the whole process and has to put it back.
TEST(VrkUtils, IntAndHexText) {
    EXPECT_EQ(XmlIntToStr(-42), "-42");
    // The width is a minimum, six digits unless given: 255 is padded to 0000FF, while -1 is
    // written as its 32-bit pattern and takes eight.
    EXPECT_EQ(XmlIntToHexStr(255), "0000FF");
    EXPECT_EQ(XmlIntToHexStr(-1), "FFFFFFFF");
    EXPECT_EQ(XmlIntToHexStr(255, 2), "FF");
}

// The cases surround the two limits of the plain form: 0.0001 and 999999999999999 are written out,
// while 0.000001 and 1e15 take an exponent. Negative zero loses its sign.
TEST(VrkUtils, FloatTextIsShortestRoundTrip) {
    struct {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.5"},
                 {1.0, "1"},
                 {1e20, "1E20"},
                 {0.000001, "1E-6"},
                 {-2.5, "-2.5"},
                 {0.1 + 0.2, "0.30000000000000004"},
                 {1e15, "1E15"},
                 {123456.0, "123456"},
                 {0.0001, "0.0001"},
                 {1.5e-7, "1.5E-7"},
                 {0.0, "0"},
                 {100, "100"},
                 {-42, "-42"},
                 {1e14, "100000000000000"},
                 {999999999999999.0, "999999999999999"},
                 {-999999999999999.0, "-999999999999999"},
                 {-0.0, "0"},
                 // the longest texts
                 {-1.7976931348623157e308, "-1.7976931348623157E308"},
                 {-0.00012345678901234567, "-0.00012345678901234567"},
                 {123456789012345.67, "123456789012345.67"},
                 {5e-324, "5E-324"}};
    for (auto& c : cases)
        EXPECT_EQ(XmlFloatToStr(c.value), c.text) << c.value;
    // Every double reads back unchanged.
    for (double v : {0.1, 1.0 / 3, 2.0 / 3e300, 5e-324, 1.7976931348623157e308, 123456789.123})
        EXPECT_EQ(XmlStrToFloat(XmlFloatToStr(v)), v);
}

// Values with few decimals take a shorter way to their text: it must read back and hold as
// few digits as the shortest-digits search gives, in the same form.
TEST(VrkUtils, FloatTextOfFewDecimalsIsTheShortest) {
    // Counts significant digits whatever the form: exponent, sign, point, leading and trailing
    // zeros do not count. "-0.0120" gives 2, and "1E14" and "100000000000000" both give 1.
    auto digits = [](std::string_view AText) {
        AText = AText.substr(0, AText.find_first_of("eE"));
        std::string d;
        for (char c : AText)
            if (c >= '0' && c <= '9' && !(d.empty() && c == '0')) d += c;
        while (!d.empty() && d.back() == '0')
            d.pop_back();
        return d.size();
    };
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random(7);
    std::vector<double> values = {0.25, -1234.5678, 12.3, 99999999999999.9, 0.0001, 1e-4 * 3};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(random() % 7);
        // Gives whole numbers from -5000000000000000 to 4999999999999999. The shift by 0 to 49
        // bits below spreads them over sizes down to a few units, and the division sets 0 to 6
        // decimals.
        const auto whole =
            static_cast<std::int64_t>(random() % 10000000000000000ull) - 5000000000000000;
        values.push_back(static_cast<double>(whole >> (random() % 50)) / std::pow(10, decimals));
        // Adds values ending in half a hundredth, such as 0.015 for i = 1, which mostly have no
        // exact binary form.
        values.push_back(static_cast<double>(i) * 0.01 + 0.005);
    }
    for (double v : values) {
        const std::string text = XmlFloatToStr(v);
        ASSERT_EQ(XmlStrToFloat(text), v) << text;
        char sci[64];
        // to_chars without a precision yields the fewest digits that read back to the same double,
        // so it serves as the yardstick for the digit count.
        auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
        ASSERT_EQ(digits(text), digits({sci, static_cast<std::size_t>(r.ptr - sci)})) << text;
        const double a = std::fabs(v);
        // An E may appear exactly when the value is not zero and its size lies outside 1e-4
        // (included) to 1e15 (excluded).
        ASSERT_EQ(text.find('E') == std::string::npos, a == 0 || (a >= 1e-4 && a < 1e15)) << text;
    }
    EXPECT_EQ(XmlFloatToStr(-1234.5678), "-1234.5678");
    EXPECT_EQ(XmlFloatToStr(99999999999999.9), "99999999999999.9");
    EXPECT_EQ(XmlFloatToStr(0.0003), "0.0003");
}

TEST(VrkUtils, FloatTextIgnoresTheProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string the pointer refers
    // to.
    std::string saved = old ? old : "C";
    // Swedish uses a decimal comma, which would show up in the text if the locale were consulted.
    // Where that locale is not installed the call returns null and the checks are passed over.
    if (std::setlocale(LC_ALL, "sv_SE.UTF-8")) {
        EXPECT_EQ(XmlFloatToStr(0.5), "0.5");
        EXPECT_EQ(XmlStrToFloat("2.5E3"), 2500);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(VrkUtils, ReadFloat) {
    // A comma is no decimal point here: the whole text is refused and 0 returned, not 1.
    EXPECT_EQ(XmlStrToFloat("1,5"), 0);
    EXPECT_EQ(XmlStrToFloat("2.5E3"), 2500);
    EXPECT_EQ(XmlStrToFloat("-1e-2"), -0.01);
    double v = 7;
    EXPECT_FALSE(XmlTryStrToFloat("inf", v));
    EXPECT_FALSE(XmlTryStrToFloat("", v));
    EXPECT_FALSE(XmlTryStrToFloat("1.5x", v));
    // Blanks around the number are accepted, but "1.5x" above fails as a whole instead of giving
    // 1.5.
    EXPECT_TRUE(XmlTryStrToFloat(" 12 ", v));
    EXPECT_EQ(v, 12);
}

TEST(VrkUtils, BooleansReadAllSixWords) {
    for (const char* t : {"true", "TRUE", "1", "t", "T"}) {
        // Starts as the opposite of the expected result, so the check passes only if the call
        // really writes it.
        bool v = false;
        EXPECT_TRUE(XmlTryStrToBool(t, v)) << t;
        EXPECT_TRUE(v) << t;
        EXPECT_TRUE(XmlStrToBool(t));
    }
    for (const char* t : {"false", "False", "0", "f", "F"}) {
        bool v = true;
        EXPECT_TRUE(XmlTryStrToBool(t, v)) << t;
        EXPECT_FALSE(v) << t;
        EXPECT_FALSE(XmlStrToBool(t));
    }
    bool v = true;
    EXPECT_FALSE(XmlTryStrToBool("yes", v));
    // A refused word leaves the caller's variable as it was.
    EXPECT_TRUE(v);
    try {
        XmlStrToBool("Yes");
        FAIL();
    } catch (const EVrkXmlError& e) {
        EXPECT_STREQ(e.what(), "Invalid boolean value \"Yes\"");
    }
}

TEST(VrkUtils, Integers) {
    std::int32_t i = 0;
    EXPECT_TRUE(XmlTryStrToInt("-2147483648", i));
    EXPECT_EQ(i, std::numeric_limits<std::int32_t>::min());
    EXPECT_FALSE(XmlTryStrToInt("2147483648", i));
    EXPECT_FALSE(XmlTryStrToInt("1.0", i));
    std::uint64_t u = 0;
    // The unsigned form accepts a minus sign and wraps round: -1 becomes 2^64 - 1. One above that
    // maximum is refused.
    EXPECT_TRUE(XmlTryStrToInt("-1", u));
    EXPECT_EQ(u, ~std::uint64_t(0));
    EXPECT_TRUE(XmlTryStrToInt("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(XmlTryStrToInt("18446744073709551615", u));
    EXPECT_EQ(u, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(XmlTryStrToInt("18446744073709551616", u));
    // The # decides the base: #FF0000 is 255 * 65536 = 16711680, while "12" without it is decimal
    // 12, not 18. A # with bad digits or none gives the default.
    EXPECT_EQ(XmlStrHexToIntDef("#FF0000", 0), 16711680);
    EXPECT_EQ(XmlStrHexToIntDef("12", 0), 12);
    EXPECT_EQ(XmlStrHexToIntDef("#GG", 7), 7);
    EXPECT_EQ(XmlStrHexToIntDef("#", 7), 7);
}

TEST(VrkUtils, DateTimes) {
    rtl::TDateTime dt = rtl::EncodeDate(2021, 3, 4) + rtl::EncodeTime(5, 6, 7, 890);
    // The 890 milliseconds are cut off, not rounded up to second 8.
    EXPECT_EQ(XmlDateTimeToStr(dt), "2021-03-04T05:06:07Z");
    EXPECT_DOUBLE_EQ(XmlStrToDateTime("2021-03-04T05:06:07Z"),
                     rtl::EncodeDate(2021, 3, 4) + rtl::EncodeTime(5, 6, 7, 0));
    EXPECT_EQ(XmlStrToDateTime("2021-03-04"), rtl::EncodeDate(2021, 3, 4));
    // A date in another layout gives 0 instead of an exception.
    EXPECT_EQ(XmlStrToDateTime("4.3.2021"), 0);
    rtl::TDateTime out = 0;
    EXPECT_THROW(XmlTryStrToDateTime("2021-03-04", out), EVrkXmlError);
}

TEST(VrkUtils, Hashes) {
    // The hash is a plain sum: 114 + 111 + 119 = 344. The order of the letters does not count, so
    // equal hashes do not prove equal names.
    EXPECT_EQ(CalcHash_A("row"), 344u);
    EXPECT_EQ(CalcHash_A(""), 0u);
    EXPECT_EQ(CalcHash_A("\xC3\xA9"), 0xE9u); // U+00E9: low byte E9, high byte 0
    EXPECT_EQ(CalcHash_B("ab"), 255565721521u);
    EXPECT_EQ(CalcHash_A("Relationships"), 1381u);
    EXPECT_EQ(CalcHash_A("TargetMode"), 1004u);
    EXPECT_EQ(CalcHash_A("ContentType"), 1149u);
}

TEST(VrkUtils, StringHelpers) {
    // Positions count from 1, and -1 means not found: the colons of "a:b:c" are at 2 and 4.
    EXPECT_EQ(CPos(':', "abc"), -1);
    EXPECT_EQ(CPos(':', "a:b:c"), 2);
    EXPECT_EQ(RCPos(':', "a:b:c"), 4);
    std::string s = "x:y";
    // The part before the separator is returned and s keeps the rest. Without a separator the
    // whole text is returned and s ends up empty.
    EXPECT_EQ(SplitAtChar(':', s), "x");
    EXPECT_EQ(s, "y");
    s = "xy";
    EXPECT_EQ(SplitAtChar(':', s), "xy");
    EXPECT_EQ(s, "");
    EXPECT_EQ(NameOfQName("r:id"), "id");
    EXPECT_EQ(NameOfQName("val"), "val");
    // Line breaks at both ends and the tab vanish, while the CR LF between B and C becomes one
    // space.
    std::string h = "\r\nA\tB\r\nC\n";
    HtmlCheckText(h);
    EXPECT_EQ(h, "AB C");
}

TEST(VrkUtils, Base64) {
    EXPECT_EQ(VRKDecodeBase64("TWFu"), "Man");
    EXPECT_EQ(VRKDecodeBase64("TWE="), "Ma");
    EXPECT_EQ(VRKDecodeBase64("TQ=="), "M");
    // Line breaks and blanks between the characters are skipped, so this decodes like "TWFu".
    EXPECT_EQ(VRKDecodeBase64("TW\r\nF u"), "Man");
    // One character carries 6 bits, too few for a byte, so nothing comes out.
    EXPECT_EQ(VRKDecodeBase64("T"), "");
}

TEST(VrkUtils, ErrorSink) {
    TVrkPErrors sink;
    int calls = 0;
    // The handler runs inside Error() and gets the sink itself; it captures by reference, so calls
    // and sink must outlive its use.
    sink.SetErrorEvent([&](TVrkPErrors* s) {
        EXPECT_EQ(s, &sink);
        ++calls;
    });
    sink.Error(xemUnknownElement, "foo", 0);
    EXPECT_EQ(sink.LastErrorText(), "Row 0: Unknown Element foo");
    sink.Error(xemUnknownAttribute, "x", 12);
    EXPECT_EQ(sink.LastErrorText(), "Row 12: Unknown Attribute x");
    EXPECT_EQ(calls, 2);
    // Two errors were reported and Count() is still 0: Error() tells of them through the event and
    // LastErrorText().
    EXPECT_EQ(sink.Count(), 0);
}
