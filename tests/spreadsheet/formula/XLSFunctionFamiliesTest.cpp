// The text, date and time, mathematical and financial functions: the values the engine must give
// exactly (the mended rules among them), and the locale's part in reading and writing them.
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumRoutines.h"
#include "tools/xlscalc/CalcCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xls::test {

namespace {

// The pointers are borrowed, not owned, so the text behind them must outlive the ExpectCases call
// that reads them. String literals do, and so does a temporary built inside the call's own
// argument list.
struct TCase {
    const char* Formula;
    // Cell assignments separated by semicolons, such as "A1=1;A2=TRUE", with text in double
    // quotes. Empty when the formula reads no cells.
    const char* Inputs;
    // Compared as text, character for character. Kinds used here are n for numbers, s for text, b
    // for booleans and e for errors.
    const char* Expected; // "KIND VALUE"
};

// Flattens the results of one case into a single string: a result of kind n with value 48 becomes
// "n 48", and two results are joined as "n 1 | n 2". No results give an empty string, which
// matches no Expected below, so such a case fails.
std::string Run(const TCase& ACase, const rtl::TFormatSettings& AFormat) {
    // Inputs go before the formula here, the reverse of their order in TCase. Both are plain
    // character pointers, so the compiler would not notice a swap.
    const auto results = xlscalc::RunCase({"c", ACase.Inputs, ACase.Formula, "", 0}, AFormat);
    std::string s;
    // The kind is wrapped in a std::string because adding a char straight to a literal would move
    // the pointer instead of joining text.
    for (const auto& r : results)
        s += (s.empty() ? "" : " | ") + std::string(1, r.Kind) + " " + r.Value;
    return s;
}

// Uses EXPECT rather than ASSERT, so one wrong value does not hide the cases after it. Without a
// second argument the formulas are read and written with the invariant settings.
void ExpectCases(const std::vector<TCase>& ACases,
                 const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::Invariant()) {
    for (const TCase& c : ACases)
        EXPECT_EQ(Run(c, AFormat), c.Expected) << "=" << c.Formula << " with " << c.Inputs;
}

} // namespace

// Several inputs have no exact binary form. 4.35*100 is 434.99999999999994 in a double, so scaling
// and cutting would give 4.34, and 16:48 is 0.7 of a day, where a value a hair low could read as
// minute 47.
TEST(XLSFunctionFamilies, ExactValues) {
    ExpectCases({
        {"TIME(13,30,0)", "", "n 0.5625"},
        {"ISNUMBER(TIME(13,30,0))", "", "b TRUE"},
        {"DATE(99,1,1)", "", "n 36161"},
        {"MINUTE(TIME(16,48,0))", "", "n 48"},
        {"FLOOR(2.9375,1)", "", "n 2"},
        {"CEILING(2.0625,1)", "", "n 3"},
        {"TRUNC(4.35,2)", "", "n 4.35"},
        {"ROUNDUP(1.1,1)", "", "n 1.1"},
        {"CLEAN(\"a b\")", "", "s a b"},
        {"SEARCH(\"?\",\"abc\")", "", "n 1"},
        {"DAYS360(DATE(2021,1,31),DATE(2021,2,28))", "", "n 28"},
        {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))", "", "n 23"},
        {"WORKDAY.INTL(DATE(2024,1,5),1,\"0000011\")", "", "n 45299"},
    });
}

// Positions count characters from the start of the whole text: "b" in "abcb" searched from 3 is at
// 4, not 2, and "ö" in "åäö" is at 3 although each letter takes two bytes in UTF-8. The large
// SUBSTITUTE would otherwise build 30000*30000, or 900 million, characters.
TEST(XLSFunctionFamilies, TextMends) {
    ExpectCases({
        // CLEAN keeps blanks and removes control codes.
        {"CLEAN(CHAR(9)&\"a b\"&CHAR(10))", "", "s a b"},
        // SEARCH: wildcards, ~ as escape, case folded beyond ASCII.
        {"SEARCH(\"b*d\",\"abcd\")", "", "n 2"},
        {"SEARCH(\"~?\",\"a?b\")", "", "n 2"},
        {"SEARCH(\"~*\",\"abc\")", "", "e #VALUE!"},
        {"SEARCH(\"Ö\",\"åäö\")", "", "n 3"},
        {"SEARCH(\"b\",\"abcb\",3)", "", "n 4"},
        {"FIND(\"\",\"abc\")", "", "e #VALUE!"},
        {"FIND(\"B\",\"abc\")", "", "e #VALUE!"},
        {"FIND(\"b\",\"abcb\",3)", "", "n 4"},
        // CONCATENATE gives the first error among its arguments.
        {"CONCATENATE(\"a\",A1,#DIV/0!)", "A1=#N/A", "e #N/A"},
        {"CONCATENATE(A1:A2,\"x\")", "A1=1;A2=TRUE", "s 1TRUEx"},
        // PHONETIC gives its cell's text.
        {"PHONETIC(A1)", "A1=\"とうきょう\"", "s とうきょう"},
        // ROMAN's forms.
        {"ROMAN(499,0)&\" \"&ROMAN(499,1)&\" \"&ROMAN(499,2)&\" \"&ROMAN(499,3)&\" \"&ROMAN(499,4)",
         "", "s CDXCIX LDVLIV XDIX VDIV ID"},
        {"ROMAN(1999,4)", "", "s MIM"},
        {"ROMAN(4000)", "", "e #VALUE!"},
        {"REPLACE(\"abcdef\",2,3,\"X\")", "", "s aXef"},
        {"SUBSTITUTE(\"aaa\",\"a\",\"b\",2)", "", "s aba"},
        // A text that would grow past the limit stops early rather than filling memory.
        {"SUBSTITUTE(REPT(\"a\",30000),\"a\",REPT(\"b\",30000))", "", "e #VALUE!"},
        {"VALUE(\"abc\")", "", "e #VALUE!"},
        {"TEXT(\"abc\",\"0\")", "", "e #VALUE!"},
    });
}

// Serial 45292 is Monday 1 January 2024, from which the other results can be checked. EDATE from
// 31 January gives 45351, 29 February, because the day is cut to the month's length. The holiday
// list takes 2 from January's 23 working days: the 1st and the 15th count once each, and Sunday
// the 7th was already off.
TEST(XLSFunctionFamilies, DateMends) {
    // A seven-character weekend text starts at Monday and 1 marks a day off, so "1111100" leaves
    // Saturday and Sunday. For 28 February to 31 March 2023, DAYS360 gives 30 but YEARFRAC gives
    // 31/360, so the two must not be made to share one day rule.
    ExpectCases({
        {"DATE(0,1,1)", "", "n 2"}, // the year 1900
        {"DATE(10000,1,1)", "", "e #NUM!"},
        {"DATE(9999,13,1)", "", "e #NUM!"},
        {"EDATE(DATE(9999,12,1),1)", "", "e #NUM!"},
        {"EDATE(DATE(2000,1,1),-24000)", "", "e #NUM!"},
        {"EDATE(DATE(2024,1,31),1)", "", "n 45351"},
        {"EOMONTH(DATE(2024,1,15),1)", "", "n 45351"},
        {"TIME(25,0,0)", "", "n 0.041666666666666664"},
        {"TIME(0,-1,0)", "", "e #NUM!"},
        {"SECOND(TIME(10,0,59)+0.9/86400)", "", "n 0"}, // the nearest second is 10:01:00
        {"HOUR(0.7)", "", "n 16"},
        // WEEKDAY of Sunday 7 January 2024 by return type.
        {"WEEKDAY(DATE(2024,1,7))", "", "n 1"},
        {"WEEKDAY(DATE(2024,1,7),2)", "", "n 7"},
        {"WEEKDAY(DATE(2024,1,7),3)", "", "n 6"},
        {"WEEKDAY(DATE(2024,1,7),11)", "", "n 7"},
        {"WEEKDAY(DATE(2024,1,7),17)", "", "n 1"},
        {"WEEKDAY(DATE(2024,1,7),4)", "", "e #NUM!"},
        // DAYS360, US and European.
        {"DAYS360(DATE(2021,2,28),DATE(2021,3,31))", "", "n 30"},
        {"DAYS360(DATE(2021,1,30),DATE(2021,3,31))", "", "n 60"},
        {"DAYS360(DATE(2021,1,29),DATE(2021,3,31))", "", "n 62"},
        {"DAYS360(DATE(2021,2,28),DATE(2021,3,31),TRUE)", "", "n 32"},
        {"DAYS360(DATE(2021,3,1),DATE(2021,2,1))", "", "n -30"},
        // Working days: holidays (unsorted, repeated, on a weekend), backwards, weekends.
        {"NETWORKDAYS(DATE(2024,1,31),DATE(2024,1,1))", "", "n -23"},
        {"NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31),A1:A4)", "A1=45306;A2=45292;A3=45306;A4=45298",
         "n 21"},
        {"WORKDAY(DATE(2024,1,5),1)", "", "n 45299"},
        {"WORKDAY(DATE(2024,1,8),-1)", "", "n 45296"},
        {"WORKDAY(DATE(2024,1,5),1,A1:A2)", "A1=45300;A2=45299", "n 45301"},
        {"WORKDAY(DATE(2024,1,1),0)", "", "n 45292"},
        {"WORKDAY(DATE(2024,1,1),260)", "", "n 45656"},
        {"WORKDAY(1,-5)", "", "e #NUM!"},
        {"WORKDAY.INTL(DATE(2024,1,5),1,7)", "", "n 45298"},
        {"WORKDAY.INTL(DATE(2024,1,5),1,11)", "", "n 45297"},
        {"NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),\"1111100\")", "", "n 2"},
        {"NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),\"1111111\")", "", "e #VALUE!"},
        {"NETWORKDAYS.INTL(DATE(2024,1,1),DATE(2024,1,7),8)", "", "e #NUM!"},
        {"YEARFRAC(DATE(2024,1,1),DATE(2025,1,1),1)", "", "n 1"},
        {"YEARFRAC(DATE(2023,2,28),DATE(2023,3,31))", "", "n 0.08611111111111111"},
        {"YEARFRAC(DATE(2024,1,31),DATE(2024,7,15))", "", "n 0.4583333333333333"},
        {"YEARFRAC(DATE(2024,1,1),DATE(2025,1,1),5)", "", "e #NUM!"},
    });
}

// In doubles 0.3/0.1 is 2.9999999999999996, so a bare floor would give 0.2 instead of 0.3.
// COMBIN(171,1) must work although FACT(171) overflows, which rules out computing it from whole
// factorials. QUOTIENT cuts -3.5 towards zero to -3, while ROUNDUP moves away from zero.
TEST(XLSFunctionFamilies, MathMends) {
    ExpectCases({
        {"FLOOR(0.3,0.1)", "", "n 0.3"},
        {"FLOOR(-2.5,-1)", "", "n -2"},
        {"FLOOR(2.5,-1)", "", "e #NUM!"},
        {"FLOOR(2.5,0)", "", "e #DIV/0!"},
        {"CEILING(2.5,-1)", "", "e #NUM!"},
        {"CEILING(-2.5,-1)", "", "n -3"},
        {"CEILING(-2.5,1)", "", "n -2"},
        {"CEILING.PRECISE(4.3,-2)", "", "n 6"},
        {"FLOOR.PRECISE(-3.2,-1)", "", "n -4"},
        {"ISO.CEILING(4.3,0)", "", "n 0"},
        {"TRUNC(1234.5,-2)", "", "n 1200"},
        {"ROUNDDOWN(-3.14159,1)", "", "n -3.1"},
        {"ROUNDUP(-3.2,0)", "", "n -4"},
        {"ROUNDUP(3000000000.5,0)", "", "n 3000000001"},
        // Beyond 2^53 every value is whole: nothing goes through a 64-bit integer.
        {"TRUNC(1E+300)", "", "n 1e+300"},
        {"ROUNDUP(-1E+300,2)", "", "n -1e+300"},
        {"QUOTIENT(1E+300,3)", "", "n 3.33333333333333e+299"},
        {"ODD(1E+300)", "", "n 1e+300"},
        {"FLOOR(1E+300,1)", "", "n 1e+300"},
        {"QUOTIENT(-7,2)", "", "n -3"},
        {"COMBIN(171,1)", "", "n 171"},
        {"ROUND(COMBIN(1000,500)/1E+299,12)", "", "n 2.702882409454"},
        {"COMBIN(2000,1000)", "", "e #NUM!"},
        {"PERMUT(171,1)", "", "n 171"},
        {"PERMUT(3,5)", "", "e #NUM!"},
        {"FACT(#N/A)", "", "e #N/A"},
        {"FACT(170)", "", "n 7.257415615307999e+306"},
        {"FACT(171)", "", "e #NUM!"},
        {"ODD(-2)", "", "n -3"},
        {"ODD(0)", "", "n 1"},
        {"POWER(-2,3)", "", "n -8"},
        {"RADIANS(180)", "", "n 3.141592653589793"},
    });
}

// ROUND hides the last digits where a result comes from powers or iteration. 45292 to 45657 is
// exactly 365 days, so -100 then 110 yields 10%. DDB(1000,100,2,1) would write off the full 1000
// but stops at salvage, giving 900 and leaving 0 for period 2.
TEST(XLSFunctionFamilies, FinanceMends) {
    ExpectCases({
        // Periods and payments as given.
        {"ROUND(PV(0.1,2.5,-100),9)", "", "n 212.014389053"},
        {"ROUND(NPER(0.01,-100.7,1000),9)", "", "n 10.511051758"},
        {"ROUND(RATE(2.5,-100,180),9)", "", "n 0.212070648"},
        {"PV(-1,3,-100)", "", "e #NUM!"},
        {"FV(-2,3,-100)", "", "e #NUM!"},
        {"RATE(0.4,-100,180)", "", "e #NUM!"},
        {"MIRR({100,200},0.1,0.1)", "", "e #DIV/0!"},
        {"IRR({100,200})", "", "e #NUM!"},
        {"IRR({0,0})", "", "e #NUM!"},
        {"ROUND(IRR({-100,110}),12)", "", "n 0.1"},
        {"XIRR({0,0},{45292,45658})", "", "e #NUM!"},
        {"ROUND(XIRR({-100,110},{45292,45657}),9)", "", "n 0.1"},
        {"ROUND(XNPV(0.1,{-100,110},{45292,45657}),9)", "", "n 0"},
        {"XNPV(0.1,{-100,110},{45292,45200})", "", "e #NUM!"},
        // VDB period by period, switching to straight line and stopping at salvage.
        {"ROUND(VDB(2400,300,10,0,10),9)", "", "n 2100"},
        {"ROUND(VDB(2400,300,10,0,10,3),9)", "", "n 2100"},
        {"VDB(2400,300,10,0,1)", "", "n 480"},
        {"ROUND(IPMT(0.1,2,3,1000),6)", "", "n -69.78852"},
        {"IPMT(0.1,4,3,1000)", "", "e #NUM!"},
        {"IPMT(0.1,0,3,1000)", "", "e #NUM!"},
        {"SYD(1000,100,5,1)", "", "n 300"},
        {"DDB(1000,100,2,1)", "", "n 900"},
        {"DDB(1000,100,2,2)", "", "n 0"},
        {"DB(1000,100,1,1)", "", "n 900"},
        {"ACCRINT(DATE(2023,2,10),DATE(2023,6,10),DATE(2023,3,10),0.1,1000,1,0)", "",
         "n 7.777777777777778"},
    });
}

// The workbook's settings read and write the numbers and dates of the text functions.
TEST(XLSFunctionFamilies, Locales) {
    const rtl::TFormatSettings sv = rtl::TFormatSettings::FromLocale("sv_SE.UTF-8");
    // The skip returns from the whole test, so the en_US cases below do not run either when the
    // Swedish settings are absent.
    if (sv.DecimalSeparator != ',') GTEST_SKIP() << "no sv_SE locale";
    // Taken from the loaded settings, so the expected text follows whichever grouping character
    // they hold.
    const std::string thousands(1, sv.ThousandSeparator);
    // With a decimal comma, 1234,5 is one number and the arguments are separated by a semicolon.
    // The format text keeps its comma and point; only the output follows the locale.
    ExpectCases({{"TEXT(1234,5;\"#,##0.00\")", "", ("s 1" + thousands + "234,50").c_str()},
                 {"VALUE(\"12,5\")", "", "n 12.5"},
                 {"DAY(\"2024-01-31\")", "", "n 31"}},
                sv);
    // The same value with a decimal point, where the comma separates arguments again. The ISO date
    // reads the same under both settings.
    ExpectCases({{"TEXT(1234.5,\"#,##0.00\")", "", "s 1,234.50"},
                 {"VALUE(\"12.5\")", "", "n 12.5"},
                 {"DAY(\"2024-01-31\")", "", "n 31"}},
                rtl::TFormatSettings::FromLocale("en_US.UTF-8"));
}

} // namespace xls::test
