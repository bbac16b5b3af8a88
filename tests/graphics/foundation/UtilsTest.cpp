// Error manager, colour arithmetic, number and date-time text, Base64.
#include "graphics/foundation/QvGDIUtils.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

// Only numbers above 0 get the "Error n: " prefix; with 0 or a negative number the text is passed
// on unchanged. The first call comes before a handler is set, so its message is lost and not kept
// for later.
TEST(ErrorManager, FormatsNumberedMessages) {
    TQvGDIErrorManager em;
    em.Error("dropped", 3); // no handler: nothing happens
    std::vector<std::string> got;
    em.SetOnError([&](const std::string& s) { got.push_back(s); });
    em.Error("bare", 0);
    em.Error("neg", -2);
    em.Error("M", 1);
    em.Error("M", 3);
    EXPECT_EQ(got, (std::vector<std::string>{"bare", "neg", "Error 1: M", "Error 3: M"}));
}

TEST(ErrorManager, ExceptionIsRtlException) {
    try {
        // Catching the base class must work, because callers may handle rtl::Exception alone and
        // still need the message.
        throw QvGDIException("Empty stack");
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Empty stack");
    }
}

TEST(Colour, ComposeAndSplit) {
    EXPECT_EQ(MakeRGB(0x12, 0x34, 0x56), 0x123456u);
    // Alpha comes first, and each fraction is scaled by 255: 0.5 gives 127.5, which rounds to the
    // even 128, or 0x80.
    EXPECT_EQ(MakeARGB(0.5, 1, 128 / 255.0, 0), 0x80FF8000u);
    EXPECT_EQ(MakeARGB(2.5 / 255, 0, 0, 0), 0x02000000u); // 2.5 rounds to the even 2
    double r, g, b;
    SplitRGB(0xFF8000, r, g, b);
    EXPECT_DOUBLE_EQ(r, 1);
    EXPECT_DOUBLE_EQ(g, 128 / 255.0);
    uint16_t R, G, B;
    // The argument types choose this overload, which gives whole bytes instead of fractions. The
    // top byte 0xFF is not part of the red value.
    SplitRGB(0xFF123456, R, G, B);
    EXPECT_EQ(R, 0x12);
    EXPECT_EQ(B, 0x56);
}

TEST(Colour, HsvRoundTripsEveryByteColour) {
    double h, s, v;
    RGBToHSV(0x808080, h, s, v);
    // A grey has no hue, which is marked by -1; HSVToRGB has to accept that mark and give the same
    // grey back.
    EXPECT_EQ(h, -1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(HSVToRGB(h, s, v), 0x808080u);
    RGBToHSV(0xFF0000, h, s, v);
    EXPECT_EQ(h, 0);
    // The step changes all three channels at once, so 254 colours spread over the range are tried
    // instead of 16 million.
    for (uint32_t c = 0; c < 0x1000000; c += 0x010307) {
        RGBToHSV(c, h, s, v);
        ASSERT_EQ(HSVToRGB(h, s, v), c) << std::hex << c;
    }
}

// Hue is a circle from 0 to 1, so red counts as 0 and as 1. From 1 to blue at 2/3 is the shorter
// way, and its middle, 5/6, is magenta. Greys have no hue to blend, so black to white changes the
// value only: 127.5 becomes 0x80.
TEST(Colour, InterpolateTakesShorterHue) {
    EXPECT_EQ(InterpolateColor(0xFF0000, 0x0000FF, 0), 0xFF0000u);
    EXPECT_EQ(InterpolateColor(0xFF0000, 0x0000FF, 1), 0x0000FFu);
    // Red (h 0) to blue (h 2/3) goes through magenta, not green.
    EXPECT_EQ(InterpolateColor(0xFF0000, 0x0000FF, 0.5), 0xFF00FFu);
    EXPECT_EQ(InterpolateColor(0x000000, 0xFFFFFF, 0.5), 0x808080u);
}

TEST(Colour, HlsKnownValuesAndRoundTrip) {
    uint16_t h, l, s;
    QvBColorRGBToHLS(0xFF0000, h, l, s);
    // All three parts use a scale that ends at 240, so pure red has half luminance, 120, and full
    // saturation, 240. White has no hue of its own and reports 160.
    EXPECT_EQ((std::array<int, 3>{h, l, s}), (std::array<int, 3>{0, 120, 240}));
    QvBColorRGBToHLS(0xFFFFFF, h, l, s);
    EXPECT_EQ((std::array<int, 3>{h, l, s}), (std::array<int, 3>{160, 240, 0}));
    EXPECT_EQ(QvBColorHLSToRGB(0, 120, 240), 0xFF0000u);
    // Hue 80 is a third of 240, which is green.
    EXPECT_EQ(QvBColorHLSToRGB(80, 120, 240), 0x00FF00u);
    EXPECT_EQ(QvBColorHLSToRGB(160, 300, 0), 0xFFFFFFu); // luminance above 240 saturates
    EXPECT_EQ(QvBColorHLSToRGB(0, 300, 240), 0xFFFFFFu);
    // The 0..240 scale loses a little: a round trip stays within a few steps per channel.
    for (uint32_t c = 0; c < 0x1000000; c += 0x010507) {
        QvBColorRGBToHLS(c, h, l, s);
        const uint32_t back = QvBColorHLSToRGB(h, l, s);
        for (int shift : {0, 8, 16})
            ASSERT_LE(std::abs(int((c >> shift) & 0xFF) - int((back >> shift) & 0xFF)), 4)
                << std::hex << c << " -> " << back;
    }
}

TEST(Colour, HighlightDarkensOnlySaturatedColoursThatCan) {
    uint16_t h, l, s;
    // Saturated red: darkened.
    const uint32_t red = GetHighLightColor(0xFF0000, 20);
    QvBColorRGBToHLS(red, h, l, s);
    // Pure red has luminance 120, and taking away 20 leaves 100.
    EXPECT_EQ(l, 100);
    // Saturated but luminance below n: lightened instead.
    const uint32_t dark = 0x0A0000;
    QvBColorRGBToHLS(dark, h, l, s);
    // These two checks make sure that the sample really is saturated and too dark to lose 40;
    // otherwise the lightening below would prove nothing.
    ASSERT_GT(s, 220);
    ASSERT_LT(l, 40);
    uint16_t h2, l2, s2;
    QvBColorRGBToHLS(GetHighLightColor(dark, 40), h2, l2, s2);
    EXPECT_GT(l2, l);
    // Grey: lightened.
    EXPECT_EQ(ColorAdjustLuma(0x808080, 20, false), GetHighLightColor(0x808080, 20));
}

struct FloatText {
    double value;
    const char* text;
};

class XmlFloat : public ::testing::TestWithParam<FloatText> {};

TEST_P(XmlFloat, WritesGeneralFormWithPoint) {
    const auto& p = GetParam();
    // Plain digits are used from 0.0001 up to values below 1e15; outside that the text has an
    // exponent, with a capital E and no plus sign. At most 15 significant digits are written, so
    // 1/3 ends after fifteen threes.
    EXPECT_EQ(XmlFloatToStr(p.value), p.text);
    // The same whatever the process locale.
    if (std::setlocale(LC_ALL, "sv_SE.UTF-8")) {
        EXPECT_EQ(XmlFloatToStr(p.value), p.text);
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        // The check above is an EXPECT, which lets this line run even after a mismatch.
        std::setlocale(LC_ALL, "C");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, XmlFloat,
    ::testing::Values(FloatText{0, "0"}, FloatText{1e-4, "0.0001"}, FloatText{1e-5, "1E-5"},
                      FloatText{-1.5e-7, "-1.5E-7"}, FloatText{0.1, "0.1"},
                      FloatText{123.25, "123.25"}, FloatText{100, "100"},
                      FloatText{123456789012345, "123456789012345"}, FloatText{1e15, "1E15"},
                      FloatText{1e16, "1E16"}, FloatText{1.5e20, "1.5E20"}, FloatText{-2.5, "-2.5"},
                      FloatText{1.0 / 3, "0.333333333333333"},
                      FloatText{std::numeric_limits<double>::quiet_NaN(), "NAN"},
                      FloatText{-std::numeric_limits<double>::infinity(), "-INF"}));

TEST(NumberText, ReadsPointNumbersOnly) {
    // Spaces around the number are accepted, a tab is not. Digits may be missing on one side of
    // the point but not on both. Too large a number, 1e999, is an error, while one too small,
    // 1e-999, reads as 0.
    struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{" 12.5 ", true, 12.5}, {"12,5", false, 0},
                 {"1e", false, 0},       {".5", true, 0.5},
                 {"5.", true, 5},        {"+3", true, 3},
                 {"-1E-3", true, -1e-3}, {"1e+2", true, 100},
                 {"", false, 0},         {" ", false, 0},
                 {".", false, 0},        {"\t1", false, 0},
                 {"1 2", false, 0},      {"1,000", false, 0},
                 {"1e999", false, 0},    {"1e-999", true, 0},
                 {"0x10", false, 0},     {"nan", false, 0},
                 {"1.2.3", false, 0},    {"+-1", false, 0},
                 {"- 1", false, 0},      {"  -0012.50  ", true, -12.5},
                 {"1 e2", false, 0},     {"12.5x", false, 0}};
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(XmlTryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        // No number in the table equals -7, so getting -7 back can only mean that the default was
        // used.
        EXPECT_EQ(XmlStrToFloatDef(c.text, -7.0), c.ok ? c.value : -7.0) << c.text;
        EXPECT_EQ(XmlStrToFloatDef(c.text, -7.0L) == -7.0L, !c.ok) << c.text;
    }
}

// Short numbers, read the quick way, give the very double a full conversion gives (signs of
// zero, the last bit of long fractions, 15 and 16 digits, leading zeros and signs).
TEST(NumberText, ShortNumbersRoundLikeAFullConversion) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+0.0",
                                      "-0.000",
                                      "0.1",
                                      "0.3",
                                      "-.7",
                                      "5.",
                                      "007.50",
                                      "1.005",
                                      "2.675",
                                      "9007199254740993",
                                      "123456789012345",
                                      "999999999999999",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "3.14159265358979",
                                      "0.1e1"};
    // The standard fixes the sequence of this generator for a given seed, so a failing text turns
    // up again on the next run.
    std::mt19937_64 random(25);
    for (int i = 0; i < 20000; ++i) {
        std::string t = random() % 3 == 0 ? "-" : "";
        const int whole = int(random() % 8), fraction = int(random() % 12);
        for (int d = 0; d < whole; ++d)
            t += char('0' + random() % 10);
        // With no whole digits the point is always added, so t is not empty when the loop below
        // looks at its last character.
        if (fraction || !whole) t += '.';
        // The checks on the last character force a digit after the point even when fraction is 0,
        // so "." alone never enters the list. Up to 7 whole and 11 fraction digits give texts on
        // both sides of the 15 to 16 digits a double can hold.
        for (int d = 0; d < fraction || t.back() == '.' || t.back() == '-'; ++d)
            t += char('0' + random() % 10);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double expected = 0, got = 1;
        // std::from_chars does not accept a leading plus sign, so it is stepped over.
        const char* first = t.data() + (t[0] == '+');
        ASSERT_EQ(std::from_chars(first, t.data() + t.size(), expected).ec, std::errc()) << t;
        ASSERT_TRUE(XmlTryStrToFloat(t, got)) << t;
        // Comparing the bytes tells -0 from 0, which == treats as equal, and allows no difference
        // in the last bit.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t << ": " << got;
    }
}

TEST(NumberText, NiceSmallAndRounding) {
    EXPECT_EQ(FloatToNiceStr(12.34), "12.3");
    EXPECT_EQ(FloatToNiceStr(0), "0.0");
    EXPECT_EQ(FloatToNiceStr(-0.5), "-0.5");
    EXPECT_EQ(FloatToNiceStr(50), "50.0");
    EXPECT_EQ(FloatToNiceStr(2e15), "2E15");
    EXPECT_TRUE(IsSmallNumber("0.00005"));
    EXPECT_TRUE(IsSmallNumber("-1e-5"));
    EXPECT_FALSE(IsSmallNumber("0"));
    // The limit itself is not small: only non-zero numbers closer to 0 than 0.0001 count, and text
    // that is no number gives false.
    EXPECT_FALSE(IsSmallNumber("0.0001"));
    EXPECT_FALSE(IsSmallNumber("abc"));
    EXPECT_NEAR(double(RoundToDecimal(1.125L, 2)), 1.13, 1e-12);
    // Halves move away from zero here, unlike in MakeARGB, where 2.5 becomes 2.
    EXPECT_EQ(RoundToDecimal(-2.5L, 0), -3);
    EXPECT_EQ(RoundToDecimal(2.4L, 0), 2);
    EXPECT_EQ(Fork(5, 1, 3), 3);
    EXPECT_EQ(Fork(-5, 1, 3), 1);
    // A value just outside the range, here by 0.000005, is returned unchanged, while 0.5 is
    // clearly outside and is raised to the lower bound 1.
    EXPECT_EQ(ForkF(0.999995, 1, 2), 0.999995);
    EXPECT_EQ(ForkF(0.5, 1, 2), 1);
    EXPECT_EQ(ForkF(2.5, 1, 2), 2);
    double a = 1, b = 2;
    SwapF(a, b);
    EXPECT_EQ(a, 2);
}

TEST(NumberText, CurrencyWithSymbolAfterAmount) {
    rtl::TFormatSettings fs;
    fs.CurrencyString = "kr";
    fs.CurrencyFormat = 3; // "1 kr"
    fs.DecimalSeparator = ',';
    double x = 0;
    EXPECT_TRUE(TryCurrencyStrToFloat(" 12,50 kr ", x, fs));
    EXPECT_DOUBLE_EQ(x, 12.5);
    // The space between amount and symbol may be missing, but the symbol itself must be there and
    // on the side that CurrencyFormat sets.
    EXPECT_TRUE(TryCurrencyStrToFloat("12kr", x, fs));
    EXPECT_FALSE(TryCurrencyStrToFloat("kr 12,50", x, fs));
    EXPECT_FALSE(TryCurrencyStrToFloat("12,50", x, fs));
    EXPECT_FALSE(TryCurrencyStrToFloat("kr", x, fs));
    fs.CurrencyString = "$";
    // Format 0 puts the symbol before the amount, so now the trailing symbol is the one refused.
    fs.CurrencyFormat = 0;
    fs.DecimalSeparator = '.';
    EXPECT_TRUE(TryCurrencyStrToFloat("$3.25", x, fs));
    EXPECT_DOUBLE_EQ(x, 3.25);
    EXPECT_FALSE(TryCurrencyStrToFloat("3.25$", x, fs));
}

TEST(Base64, DecodesWholeGroups) {
    struct {
        const char* text;
        // Only complete groups of four characters give bytes: "TWFuTQ" yields "Man" and drops the
        // last two. Line breaks are skipped without counting, and characters outside the alphabet
        // count as 0, so "!!!!" gives three zero bytes.
        std::string bytes;
    } cases[] = {{"TWFu", "Man"}, {"TWE=", "Ma"},      {"TQ==", "M"},
                 {"TW", ""},      {"TW\r\nFu", "Man"}, {"TWFuTWFu", "ManMan"},
                 {"", ""},        {"TWFuTQ", "Man"},   {"!!!!", std::string(3, '\0')}};
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;
}

TEST(DateTimeText, WritesAndReadsBack) {
    const double dt = rtl::EncodeDate(2023, 4, 5) + rtl::EncodeTime(7, 8, 9, 750);
    // The 750 milliseconds are cut off, not rounded up to second 10, so the value read back below
    // is compared with a time without them.
    EXPECT_EQ(XmlDateTimeToStr(dt), "2023-04-05T07:08:09Z");
    EXPECT_NEAR(XmlStrToDateTime("2023-04-05T07:08:09Z"),
                rtl::EncodeDate(2023, 4, 5) + rtl::EncodeTime(7, 8, 9, 0), 1e-9);
    // Text that can't be read gives 0 instead of an exception. The date must be complete and exist
    // in the calendar, so "2023-04" fails, while a date without a time is accepted below.
    for (const char* bad : {"2023-02-31T00:00:00Z", "2023-04-05T24:00:00Z", "2023-13-01T00:00:00Z",
                            "0-01-01T00:00:00Z", "2023-04-05T10:60:00Z", "", "garbage", "2023-04"})
        EXPECT_EQ(XmlStrToDateTime(bad), 0) << bad;
    EXPECT_NEAR(XmlStrToDateTime("2023-04-05"), rtl::EncodeDate(2023, 4, 5), 1e-9)
        << "missing time parts read as 0";
}

TEST(Base64, DecodesIntoStreamAtPosition) {
    rtl::TMemoryStream ms;
    // Leaves the position after the "x", so the three decoded bytes follow it and the size is 1 +
    // 3 = 4; writing from the start would give 3.
    ms.WriteString("x");
    DecodeBase64ToStream("TWFu", ms);
    EXPECT_EQ(ms.Size(), 4);
}
