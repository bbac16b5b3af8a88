// Number-format masks against LibreOffice Calc (data/masks_libreoffice.csv, made by
// data/make_mask_table.py), with the pairs where this library keeps its own rule listed, and
// the mask's own cases.
#include "spreadsheet/model/XLSMask5.h"

#include "TestData.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSMaskRender.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace xls;

namespace {

// Splits one CSV line with double-quoted fields.
std::vector<std::string> CsvFields(const std::string& line) {
    // Starts with one empty field, so a line always gives one field more than it has separating
    // commas, and a trailing comma gives an empty last field.
    std::vector<std::string> out(1);
    bool q = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside quotes a doubled quote stands for one quote character. Both are consumed here,
        // otherwise the second would end the quoted part: "a""b" gives a"b.
        if (q && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            out.back() += '"', ++i;
        else if (c == '"')
            q = !q;
        else if (c == ',' && !q)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Formats with a fresh mask on each call, so no code or colour carries over from one check to the
// next.
std::string Fmt(std::string_view code, double v,
                const rtl::TFormatSettings& fs = rtl::TFormatSettings::Invariant()) {
    TExcelMask m(fs);
    m.SetMask(code);
    return m.FormatNumber(v);
}

struct TKept {
    const char* Text;   // what this library shows
    const char* Reason; // why it differs from LibreOffice
};

// Pairs where this library deliberately differs from LibreOffice's CSV text.
const std::map<std::pair<std::string, std::string>, TKept> kKept = {
    {{"#.##", "0.0"}, {".", "the decimal point always shows"}},
    {{"#.##", "5.0"}, {"5.", "the decimal point always shows (the rule of the format codes)"}},
    {{"0.###", "2.0"}, {"2.", "the decimal point always shows"}},
    {{"h:mm A/P", "0.25"}, {"6:00 A", "A/P keeps the code's letter case"}},
    {{"h:mm A/P", "0.75"}, {"6:00 P", "A/P keeps the code's letter case"}},
    {{"hh:mm:ss AM/PM", "1.1574e-05"},
     {"12:00:01 AM", "time is rounded to the shown second (0.99999 s); LibreOffice cuts it here"}},
    {{"0.00*x", "5.0"}, {"5.00x", "a fill character shows once in fixed-width text"}},
    {{"* #,##0", "5.0"}, {" 5", "a fill character shows once in fixed-width text"}},
};

} // namespace

TEST(XLSMask, AgreesWithLibreOffice) {
    std::ifstream f(SsModelDataDir() + "masks_libreoffice.csv");
    ASSERT_TRUE(f) << "masks_libreoffice.csv missing";
    std::string line;
    std::getline(f, line); // header
    int pairs = 0, agree = 0;
    while (std::getline(f, line)) {
        auto fld = CsvFields(line);
        ASSERT_EQ(fld.size(), 3u) << line;
        double v = std::stod(fld[1]);
        std::string got = Fmt(fld[0], v);
        ++pairs;
        auto kept = kKept.find({fld[0], fld[1]});
        // The exception applies only while the text differs from the CSV. A listed pair that
        // agrees falls through and is counted as equal.
        if (kept != kKept.end() && got != fld[2]) {
            EXPECT_EQ(got, kept->second.Text) << fld[0] << " @ " << fld[1];
            continue;
        }
        EXPECT_EQ(got, fld[2]) << "code " << fld[0] << " value " << fld[1];
        agree += got == fld[2];
    }
    // A lower bound on the rows read, so that a table cut short cannot pass by checking next to
    // nothing.
    EXPECT_GE(pairs, 190);
    std::printf("mask pairs: %d, equal to LibreOffice: %d, kept with a reason: %d\n", pairs, agree,
                pairs - agree);
}

TEST(XLSMask, SectionsColoursAndConditions) {
    TExcelMask m(rtl::TFormatSettings::Invariant());
    m.SetMask("[Red]0.00;[Blue]-0.00");
    EXPECT_EQ(m.FormatNumber(2), "2.00");
    // The colour belongs to the section that the latest FormatNumber call chose, so it must be
    // read after formatting.
    EXPECT_EQ(m.Color(), 0xFF0000u); // section 0 keeps its colour
    EXPECT_EQ(m.FormatNumber(-2), "-2.00");
    EXPECT_EQ(m.Color(), 0x0000FFu);
    // An empty second section still counts as present: -5 shows nothing instead of falling back to
    // the first section. The fourth section is for text, and a fifth does not make the code fail.
    m.SetMask("0.00;;\"z\";@;ignored");
    EXPECT_EQ(m.FormatNumber(-5), "");
    EXPECT_TRUE(m.Formats()[3].Present);
    // A semicolon inside quotes is text and does not start a new section.
    m.SetMask("\"a;b\"0");
    EXPECT_EQ(m.FormatNumber(1), "a;b1");
    EXPECT_FALSE(m.Formats()[1].Present);
    // Conditions are matched in place of the sign rule: -3 meets the first one, while 0.5 meets
    // neither and takes the third section.
    EXPECT_EQ(Fmt("[<=-1]\"neg\";[>=1]\"pos\";\"small\"", -3), "neg");
    EXPECT_EQ(Fmt("[<=-1]\"neg\";[>=1]\"pos\";\"small\"", 0.5), "small");
    // For a number, @ stands for the value in its general form.
    EXPECT_EQ(Fmt("x@", 3), "x3");
    EXPECT_EQ(Fmt("", 1.5), "1.5");
}

TEST(XLSMask, LengthLimitAndDateFlag) {
    TExcelMask m(rtl::TFormatSettings::Invariant());
    // 255 characters are the longest code accepted; one more raises and must leave the mask as it
    // was.
    EXPECT_NO_THROW(m.SetMask(std::string(255, '0')));
    m.SetMask("0.00");
    try {
        m.SetMask(std::string(256, '0'));
        FAIL();
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "Format string more than 255 characters");
    }
    EXPECT_EQ(m.Mask(), "0.00"); // the previous code stays
    for (const char* code : {"dd/mm/yyyy", "mm:ss.0", "[h]:mm", "h:mm AM/PM"}) {
        m.SetMask(code);
        EXPECT_TRUE(m.IsDateTime()) << code;
    }
    // Quoted letters are text, and a digit place before a bare d keeps the code numeric, so none
    // of these count as dates.
    for (const char* code : {"0.00", "0 \"days\"", "# ?/?", "0 d"}) {
        m.SetMask(code);
        EXPECT_FALSE(m.IsDateTime()) << code;
    }
}

TEST(XLSMask, MendedCasesOfTheClassicRules) {
    EXPECT_EQ(Fmt("h:mm AM/PM", 0.5), "12:00 PM");
    // Bracketed hours do not wrap at 24: 1.75 days are 42 hours.
    EXPECT_EQ(Fmt("[h]:mm", 1.75), "42:00");
    EXPECT_EQ(Fmt("[h]:mm:ss", 1.25), "30:00:00");
    EXPECT_EQ(Fmt("0.00 [$kr-41D]", 5), "5.00 kr");
    // A comma after the last digit place divides by 1000: 1234567 becomes 1234.567 and shows as
    // 1234.6.
    EXPECT_EQ(Fmt("0.0,", 1234567), "1234.6");
    EXPECT_EQ(Fmt("#", 0), "");
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The rounding works on the decimal form instead.
    EXPECT_EQ(Fmt("0.00", 2.675), "2.68");
    // The literal is split because two question marks and a slash form a trigraph, which some
    // language modes read as a backslash. In the result the numerator is padded on the left and
    // the denominator on the right, so fractions line up.
    EXPECT_EQ(Fmt("# ??"
                  "/??",
                  1.5),
              "1  1/2 ");
    EXPECT_EQ(Fmt("mmm d, yyyy", 45000), "Mar 15, 2023");
    // Three integer places make the exponent a multiple of three: 12345 is 12.345 times 10 to the
    // 3.
    EXPECT_EQ(Fmt("##0.0E+0", 12345), "12.3E+3");
    EXPECT_EQ(Fmt(";;;", 5), "");
    EXPECT_EQ(Fmt("h:mm Am/Pm", 0.75), "6:00 PM");
    EXPECT_EQ(Fmt("0", 1e20), "100000000000000000000"); // no integer digit dropped
    EXPECT_EQ(Fmt("#,##0", 1e20), "100,000,000,000,000,000,000");
    EXPECT_EQ(Fmt("0.00", 0.1 + 0.2), "0.30");
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(Fmt("0.00", -0.001), "0.00");
}

TEST(XLSMask, ClassicCasesKept) {
    // A negative section shows the value without a minus of its own, so the parentheses are the
    // only mark.
    EXPECT_EQ(Fmt("0.00;(0.00)", -1.5), "(1.50)");
    EXPECT_EQ(Fmt("0.00;-0.00;-", 0), "-");
    EXPECT_EQ(Fmt("#,##0,", 1234567), "1,235");
    EXPECT_EQ(Fmt("yyyy-mm-dd", 45356.5883015), "2024-03-05");
    EXPECT_EQ(Fmt("dddd d mmmm", 45356.5883015), "Tuesday 5 March");
    // Next to seconds, mm means minutes. The day fraction 0.5883015 is 50829.25 seconds, that is
    // 14 hours, 7 minutes and 9.25 seconds.
    EXPECT_EQ(Fmt("mm:ss.00", 45356.5883015), "07:09.25");
    // A bracket with only a locale prints nothing, while one with text before the hyphen prints
    // that text.
    EXPECT_EQ(Fmt("[$-409]0.00 [$kr-41D]", 5), "5.00 kr");
    EXPECT_EQ(Fmt("General", 1.5), "1.5");
    EXPECT_EQ(Fmt("0.00E+00", 1234.5), "1.23E+03");
}

TEST(XLSMask, FollowsTheFormatSettingsGiven) {
    rtl::TFormatSettings sv;
    sv.DecimalSeparator = ',';
    sv.ThousandSeparator = ' ';
    sv.DateSeparator = '-';
    sv.TimeSeparator = '.';
    // The name arrays count from 0: index 2 is March here, and Tuesday below, with Sunday at 0.
    sv.LongMonthNames[2] = "mars";
    sv.ShortDayNames[2] = "tis";
    EXPECT_EQ(Fmt("#,##0.00", 1234567.891, sv), "1 234 567,89");
    // The slash and colon of a code are placeholders for the separators in the settings, so they
    // show as a hyphen and a dot.
    EXPECT_EQ(Fmt("d/m/yyyy h:mm", 45356.5883015, sv), "5-3-2024 14.07");
    EXPECT_EQ(Fmt("ddd d mmmm", 45356.5883015, sv), "tis 5 mars");
    EXPECT_EQ(Fmt("0.0E+0", 1234.5, sv), "1,2E+3");
    EXPECT_EQ(Fmt("General", 1.5, sv), "1,5");
    EXPECT_EQ(Fmt("#,##0.00", 1234.5), "1,234.50"); // the invariant settings are untouched
}

TEST(XLSMask, DecimalDigitsRoundOnTheDecimalForm) {
    std::string i, f;
    // The nearest double to 1.005 is slightly below it; rounding its decimal digits still gives
    // 1.01.
    DecimalFixed(1.005, 2, i, f);
    EXPECT_EQ(i + "." + f, "1.01");
    DecimalFixed(9.999, 2, i, f);
    EXPECT_EQ(i + "." + f, "10.00");
    // The integer part is empty, not "0", when the value is below one. Callers that want a leading
    // zero must add it.
    DecimalFixed(0.0004, 3, i, f);
    EXPECT_EQ(i + "." + f, ".000");
    DecimalFixed(0.0005, 3, i, f);
    EXPECT_EQ(i + "." + f, ".001");
    // Only 15 significant digits are kept: the sixteenth digit, 6, rounds the fifteenth up, and
    // zeros fill the remaining places.
    DecimalFixed(123456789012345678.0, 0, i, f);
    EXPECT_EQ(i, "123456789012346000");
}

// The decimal form made in place agrees with the plain one from printf's 15 digits, rounded
// half away from zero, over values of every magnitude, halves and runs of nines included.
TEST(XLSMask, DecimalDigitsAgreeWithPrintfDigits) {
    // A slow but simple reference for DecimalFixed. It expects a value that is not negative, since
    // a minus sign would shift the fixed positions it reads from the buffer.
    auto plain = [](double v, int decimals) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.14e", v);
        std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
        // The exponent digits start at position 17, after one digit, the point, 14 digits and the
        // e. exp counts the digits before the decimal point and keep those that survive rounding:
        // 9.999 to 2 places has exp 1 and keep 3.
        int exp = std::atoi(buf + 17) + 1, keep = exp + decimals;
        // The first digit lies beyond even the rounding place, so the result is zero. With keep at
        // 0 that digit still decides: 0.0005 to 3 places becomes .001.
        if (keep < 0) return "." + std::string(std::size_t(decimals), '0');
        if (keep < 15) {
            bool up = digits[std::size_t(keep)] >= '5';
            digits.resize(std::size_t(keep));
            // Carries the round-up leftwards through nines. If it passes the first digit, a 1 is
            // put in front and the integer part grows: 9.999 goes from 999 to 000 to 1000, giving
            // 10.00.
            for (int k = keep - 1; up && k >= 0; --k)
                digits[std::size_t(k)] == '9' ? digits[std::size_t(k)] = '0'
                                              : (++digits[std::size_t(k)], up = false);
            if (up) digits.insert(0, "1"), ++exp;
        }
        // Zeros fill the places beyond the 15 digits that printf gave.
        digits.resize(std::size_t(exp + decimals), '0');
        std::string i = exp > 0 ? digits.substr(0, std::size_t(exp)) : "";
        std::string f = exp > 0 ? digits.substr(std::size_t(exp))
                                : std::string(std::size_t(-exp), '0') + digits;
        f.resize(std::size_t(decimals), '0');
        // For zero no other digit is found and the search returns npos, so min limits the erase to
        // the whole string and leaves it empty, as DecimalFixed does.
        i.erase(0, std::min(i.find_first_not_of('0'), i.size()));
        return i + "." + f;
    };
    // A fixed seed repeats the same values on every run, so a failure can be reproduced.
    uint64_t s = 77;
    std::string i, f;
    for (int n = 0; n < 200000; ++n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fill the mantissa of a double exactly, giving a value from 0 up to but
        // not including 1. The decimals below run from 0 to 6 and the exponents from -22 to 21.
        const double u = double(s >> 11) / double(1ull << 53);
        const int decimals = int(s % 7), e = int((s >> 8) % 44) - 22;
        double v = u * std::pow(10.0, e);
        if (n % 4 == 1) v = std::round(v * 1000) / 1000 + 0.0005;       // a half at the third place
        if (n % 4 == 2) v = std::pow(10.0, e) - std::pow(10.0, e - 15); // a run of nines
        if (n % 4 == 3) v = std::nextafter(std::round(v), 1e300);       // just past a whole number
        DecimalFixed(v, decimals, i, f);
        ASSERT_EQ(i + "." + f, plain(v, decimals)) << v << " to " << decimals;
    }
}

// Plain number codes on rounding halves, runs of nines, both sides of 1e15 and 1e-7, huge,
// tiny, negative and negative-zero values: the texts the token walk gave before plain
// sections were laid out in one pass (data/masks_fixed_digits.csv).
TEST(XLSMask, PlainNumbersKeepTheirTexts) {
    std::ifstream f(SsModelDataDir() + "masks_fixed_digits.csv");
    ASSERT_TRUE(f) << "masks_fixed_digits.csv missing";
    std::string line;
    std::getline(f, line); // header
    int pairs = 0;
    while (std::getline(f, line)) {
        auto fld = CsvFields(line);
        ASSERT_EQ(fld.size(), 3u) << line;
        // Unlike std::stod, strtod does not throw on a range error, so an extreme value in the
        // table is still formatted and compared.
        EXPECT_EQ(Fmt(fld[0], std::strtod(fld[1].c_str(), nullptr)), fld[2])
            << fld[0] << " @ " << fld[1];
        ++pairs;
    }
    EXPECT_GE(pairs, 400);
}

// A simple section (texts around the digits) and the same code with an empty string between
// its places, which takes the token walk, give the same text for values of every magnitude,
// halves and runs of nines included, under both settings.
TEST(XLSMask, SimpleLayoutAgreesWithTheTokenWalk) {
    // Each pair differs only in an empty quoted string between digit places. It prints nothing but
    // makes the section too complex for the simple layout.
    const std::pair<const char*, const char*> kCodes[] = {
        {"#,##0.00", "#,#\"\"#0.00"},
        {"00", "0\"\"0"},
        {"#,##0", "#,#\"\"#0"},
        {"#0#.000", "#\"\"0#.000"},
        {"\"SEK \"#,##0.00 \"kr\";(#,##0.00)", "\"SEK \"#,#\"\"#0.00 \"kr\";(#,#\"\"#0.00)"},
        {"00.0%", "0\"\"0.0%"},
        {"#,##0.,", "#,#\"\"#0.,"},
        {"00000.0000000000", "0000\"\"0.0000000000"},
    };
    rtl::TFormatSettings sv;
    sv.DecimalSeparator = ',';
    sv.ThousandSeparator = ' ';
    const rtl::TFormatSettings* const kSettings[] = {&rtl::TFormatSettings::Invariant(), &sv};
    for (const auto* fs : kSettings) {
        for (const auto& [simple, walked] : kCodes) {
            TExcelMask a(*fs), b(*fs);
            a.SetMask(simple);
            b.SetMask(walked);
            // Without these two checks both masks could take the same path, and the comparison
            // below would prove nothing.
            ASSERT_TRUE(a.Formats()[0].Simple) << simple;
            ASSERT_FALSE(b.Formats()[0].Simple) << walked;
            uint64_t s = 99;
            for (int n = 0; n < 20000; ++n) {
                s = s * 6364136223846793005ull + 1442695040888963407ull;
                const double u = double(s >> 11) / double(1ull << 53);
                const int e = int((s >> 8) % 48) - 24;
                // Subtracting 0.3 makes about three values in ten negative, so the sign is covered
                // as well.
                double v = (u - 0.3) * std::pow(10.0, e);
                if (n % 4 == 1) v = std::round(v * 100) / 100 + 0.005;
                if (n % 4 == 2) v = std::pow(10.0, e) - std::pow(10.0, e - 15);
                // Where the value rounds to zero this gives the negative subnormal closest to
                // zero, which must also look the same on both paths.
                if (n % 4 == 3) v = -std::nextafter(std::round(v), 1e300);
                ASSERT_EQ(a.FormatNumber(v), b.FormatNumber(v)) << simple << " @ " << v;
            }
        }
    }
}

// A code set again, after many others, gives the same texts; a mask keeps its code when the
// code is set in so many other masks that it is parsed again.
TEST(XLSMask, CodesSetAgainGiveTheSameTexts) {
    // Three kinds of code in turn, each holding its own number k so that no two are equal: a
    // number with a quoted zero section, a grouped number with a suffix, and a date with a time.
    std::vector<std::string> codes;
    for (int k = 0; k < 300; ++k)
        codes.push_back(k % 3 == 0 ? "0." + std::string(std::size_t(k % 7 + 1), '0') + ";;\"" +
                                         std::to_string(k) + "\""
                        : k % 3 == 1 ? "#,##0 \"" + std::to_string(k) + "\""
                                     : "yyyy-mm-dd \"" + std::to_string(k) + "\" hh:mm");
    // This mask stays alive through all the others, to show that they cannot change its sections.
    TExcelMask kept(rtl::TFormatSettings::Invariant());
    kept.SetMask(codes[2]);
    const std::string first = kept.FormatNumber(45000.25);
    std::vector<std::string> texts;
    // The first pass records the texts and the second compares with them, using a new mask each
    // time so that no state in the object can help.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t k = 0; k < codes.size(); ++k) {
            TExcelMask m(rtl::TFormatSettings::Invariant());
            m.SetMask(codes[k]);
            EXPECT_EQ(m.Mask(), codes[k]);
            EXPECT_EQ(m.IsDateTime(), k % 3 == 2) << codes[k];
            // Zero picks the third section of the first kind, whose text is k itself.
            const std::string text = m.FormatNumber(k % 3 == 0 ? 0.0 : 45000.25 + double(k));
            if (pass == 0)
                texts.push_back(text);
            else
                EXPECT_EQ(text, texts[k]) << codes[k];
        }
    EXPECT_EQ(texts[0], "0");
    EXPECT_EQ(texts[1], "45,001 1");
    EXPECT_EQ(kept.FormatNumber(45000.25), first);
    EXPECT_EQ(first, "2023-03-15 2 06:00");
    kept.ClearData(); // the sections go, the code stays
    EXPECT_EQ(kept.Mask(), codes[2]);
    EXPECT_FALSE(kept.Formats()[0].Present);
    // With no section left the value shows in its general form, as for an empty code.
    EXPECT_EQ(kept.FormatNumber(1.5), "1.5");
}

TEST(XLSMask, OddCodesRenderSomething) {
    // Unfinished quotes, brackets, escapes and exponents. Only the absence of an exception is
    // checked, both when the code is set and when values are formatted; the texts themselves are
    // left open.
    for (const char* code : {"\"open", "[Red", "0.0.0", "\\", "_", "*", "E+", "0E+", "?/", "[>]0",
                             "[h", "yyyy\"", "@@@", "#,,,,,,,", "0/0/0", "a/p", "[$]0"}) {
        TExcelMask m(rtl::TFormatSettings::Invariant());
        EXPECT_NO_THROW(m.SetMask(code)) << code;
        for (double v : {0.0, -1.5, 1e300, 123.456, -1e-300, 3e6})
            EXPECT_NO_THROW(m.FormatNumber(v)) << code << " " << v;
    }
}
