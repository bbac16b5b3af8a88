// Date-time numbers, their parts and FormatDateTime.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stopwatch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace rtl;

namespace {

// Checks date-times held as one double, whole days from 30 December 1899 plus the fraction of a
// day, by encoding known values, splitting them again and formatting them as text. Fixed dates
// give exact expectations, while the clock and stopwatch tests can only assert bounds and order.
// The format cases share one date-time and differ in format string or settings.
TEST(DateTime, EncodeDecode) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2024, 3, 5), 45356);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    // The 7 is a marker: a failed try must leave its output untouched.
    TDateTime d = 7;
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, d));
    EXPECT_EQ(d, 7);
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, d));

    TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 800);
    int y, m, day, h, n, s, ms;
    DecodeDate(dt, y, m, day);
    DecodeTime(dt, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, day, h, n, s, ms}),
              (std::vector<int>{2024, 3, 5, 14, 7, 9, 800}));
    // Before the epoch the fraction still counts forward from midnight.
    DecodeDate(-1.25, y, m, day);
    // The whole part -1 gives 29 December and the fraction 0.25, taken without its sign, gives
    // 06:00.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, day, h}), (std::vector<int>{1899, 12, 29, 6}));
    // Rounding to the millisecond carries into the next day.
    DecodeDate(1.9999999999, y, m, day);
    // The value is about 9 microseconds short of 2, so date and time must both round up to 1
    // January 1900, 00:00. If only one of them rounded, the result would be a day off.
    DecodeTime(1.9999999999, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{day, h, n, s, ms}), (std::vector<int>{1, 0, 0, 0, 0}));
    DecodeDate(NAN, y, m, day);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3); // a Tuesday
    EXPECT_EQ(DayOfWeek(0), 7);                      // a Saturday
    // 2100 divides by 100 but not by 400, so it is no leap year.
    EXPECT_EQ(DaysInAMonth(2100, 2), 28);
}

TEST(DateTime, NowIsToday) {
    const TDateTime before = Date(); // the two clocks may be read over midnight
    const TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_LE(before, std::trunc(now));
    EXPECT_LE(std::trunc(now), Date());
}

TEST(FormatDateTime, Codes) {
    // One-digit day, month, minute and second, and 45 ms, show whether a code pads; hour 14 tells
    // the 24-hour clock from the 12-hour one.
    TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    TFormatSettings sv = TFormatSettings::FromLocale("sv_SE.UTF-8");
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09"},
        {"YYYY-MM-DD HH:NN:SS", "2024-03-05 14:07:09"},
        {"d/m/yy", "5/3/24"},
        {"h:m", "14:7"}, // m after an hour is the minute
        {"hh:mm:ss.zzz", "14:07:09.045"},
        {"ddd dddd mmm mmmm", "Tue Tuesday Mar March"},
        {"h:nn am/pm", "2:07 pm"},
        {"hh:nn AMPM", "02:07 PM"},
        {"h a/p", "2 p"},
        {"'yyyy' \"mm\" yyyy", "yyyy mm 2024"},
        {"ddddd", "03/05/2024"},
        {"t|tt", "14:07|14:07:09"},
        {"c", "03/05/2024 14:07:09"},
        {"", "03/05/2024 14:07:09"},
        {"x-q", "x-q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, dt), c.text) << c.format;
    // At midnight exactly, "c" leaves the time out.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "03/05/2024");
    EXPECT_EQ(FormatDateTime("ddddd dddd d mmmm", dt, sv), "2024-03-05 tisdag 5 mars");
    EXPECT_EQ(FormatDateTime("hh:nn:ss", EncodeTime(0, 30, 0, 0), sv), "00:30:00");
    EXPECT_EQ(FormatDateTime("h ampm", EncodeTime(0, 30, 0, 0)), "12 AM");
    TFormatSettings odd;
    odd.DateSeparator = '.';
    odd.TimeSeparator = '.';
    // In a format, / and : stand for the separators of the settings, so both come out as dots
    // here.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", dt, odd), "05.03.2024 14.07");
    odd.ShortDateFormat = "c ddddd"; // refers to itself: stops, no endless loop
    EXPECT_FALSE(FormatDateTime("ddddd", dt, odd).empty());
}

TEST(Stopwatch, CountsMilliseconds) {
    auto w = TStopwatch::StartNew();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A sleep may overrun but not fall short, so only the lower bound is checked.
    EXPECT_GE(w.ElapsedMilliseconds(), 20);
    w.Stop();
    auto stopped = w.ElapsedMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(w.ElapsedMilliseconds(), stopped);
    EXPECT_TRUE(ProgramStopwatch().IsRunning());
    // The sleeps above add up to at least 25 ms, so 20 holds even when this test runs alone,
    // provided the program's watch started before them.
    EXPECT_GE(ProgramStopwatch().ElapsedMilliseconds(), 20);
}

} // namespace
