// Date arithmetic on std::chrono's civil calendar; format codes as the run-time library reads them.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace rtl {

namespace {

using namespace std::chrono;

// Converts between calendar fields and a date-time number, whose whole part counts days from
// 1899-12-30 and whose fraction is the time of day, and writes such numbers as text. Encoding
// checks the ranges in the Try functions, which the throwing forms wrap. Decoding goes through
// Split, so date, time and weekday agree on rounding and on values outside the calendar.
// FormatDateTime hands the value to a DateFormatter, which decodes it once and then walks the
// format string code by code, calling itself for formats held in the settings.
constexpr double kMSecsPerDay = 86400000.0;
const sys_days kEpoch = sys_days(year(1899) / December / 30);
// Whole days of 0001-01-01 and 9999-12-31 relative to the epoch.
constexpr long kMinDay = -693593;
constexpr long kMaxDay = 2958465;

// Whole days and milliseconds of the day, the time taken from the absolute fraction (so
// -1.25 is 1899-12-29 06:00, as the date-time numbering has it).
void Split(TDateTime dt, long& days, long& msec) {
    // NaN, infinities and far-off values must not reach the cast to long. They get a day just
    // below the calendar, which DecodeDate turns into zeros.
    if (!std::isfinite(dt) || dt < kMinDay - 1 || dt > kMaxDay + 1) {
        days = kMinDay - 1, msec = 0;
        return;
    }
    double whole = std::trunc(dt);
    days = static_cast<long>(whole);
    msec = std::lround(std::abs(dt - whole) * kMSecsPerDay);
    // Rounding can fill the day: 0.999999999 gives 86400000 ms, which becomes day 1 at 00:00
    // instead of hour 24.
    if (msec >= static_cast<long>(kMSecsPerDay)) {
        ++days;
        msec = 0;
    }
}

} // namespace

bool IsLeapYear(int y) {
    return year(y).is_leap();
}

int DaysInAMonth(int y, int m) {
    if (m < 1 || m > 12) return 0;
    return static_cast<int>(static_cast<unsigned>((year(y) / month(m) / last).day()));
}

bool TryEncodeDate(int y, int m, int d, TDateTime& date) {
    // On failure the output is left as it was; Now and the text readers preset theirs to 0.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInAMonth(y, m)) return false;
    date = static_cast<double>((sys_days(year(y) / month(m) / day(d)) - kEpoch).count());
    return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& time) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    // For example, 06:00 is 21600000 / 86400000 = 0.25.
    time = (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / kMSecsPerDay;
    return true;
}

TDateTime EncodeDate(int y, int m, int d) {
    TDateTime r;
    if (!TryEncodeDate(y, m, d, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    TDateTime r;
    if (!TryEncodeTime(h, n, s, ms, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime dt, int& y, int& m, int& d) {
    long days, msec;
    Split(dt, days, msec);
    // Split lets through up to a day beyond either end, so the exact limits are checked here.
    if (days < kMinDay || days > kMaxDay) {
        y = m = d = 0; // not a date of the calendar
        return;
    }
    year_month_day ymd(kEpoch + std::chrono::days(days));
    y = static_cast<int>(ymd.year());
    m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    d = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms) {
    long days, msec;
    Split(dt, days, msec);
    // For example, 52245678 ms gives 14, 30, 45 and 678.
    h = static_cast<int>(msec / 3600000);
    n = static_cast<int>(msec / 60000 % 60);
    s = static_cast<int>(msec / 1000 % 60);
    ms = static_cast<int>(msec % 1000);
}

std::string XmlDateTimeToStr(TDateTime dt) {
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    char buf[64];
    // Milliseconds are cut off, not rounded into the seconds.
    std::snprintf(buf, sizeof buf, "%d-%.2d-%.2dT%.2d:%.2d:%.2dZ", y, m, d, h, n, s);
    return buf;
}

// Returns 1 for Sunday to 7 for Saturday. Day 0 gives 6 + 1 = 7; the added 7 keeps the remainder
// positive for days before the epoch, so day -1 gives 6, Friday.
int DayOfWeek(TDateTime dt) {
    long days, msec;
    Split(dt, days, msec);
    // The epoch, 1899-12-30, was a Saturday.
    long w = (days % 7 + 7 + 6) % 7;
    return static_cast<int>(w) + 1;
}

TDateTime Now() {
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // Taken from the same clock reading as t, so the milliseconds belong to that second.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    if (ms < 0) ms += 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    TDateTime date = 0, time = 0;
    TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date);
    // A leap second can show as 60, which TryEncodeTime refuses; without the cap the time would
    // stay 0, midnight.
    TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ms),
                  time);
    return date + time;
}

TDateTime Date() {
    return std::trunc(Now());
}

namespace {

class DateFormatter {
public:
    DateFormatter(TDateTime dt, const TFormatSettings& fs) : dt_(dt), fs_(fs) {
        DecodeDate(dt, year_, month_, day_);
        DecodeTime(dt, hour_, min_, sec_, msec_);
    }

    // Each case writes its output and leaves in count the number of format characters used, by
    // which the loop moves on. It must be at least 1, or the loop would not end.
    void Append(std::string_view f, int depth = 0) {
        if (depth > 2) return; // a settings format that names itself
        // This holds for nested formats too: an empty ShortDateFormat leads back to "c" until the
        // depth limit stops it.
        if (f.empty()) f = "c";
        char last = 0; // the previous letter code, for 'm' after 'h'
        for (std::size_t i = 0; i < f.size();) {
            char c = f[i];
            char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            std::size_t count = Count(f, i);
            if (u >= 'A' && u <= 'Z') {
                // After an hour code 'm' means minutes, even across a separator: "hh:mm" is hours
                // and minutes, "mm/dd" month and day. Since last then becomes 'N', a further 'm'
                // is a month again.
                if (u == 'M' && last == 'H') u = 'N';
                last = u;
            }
            switch (u) {
            case 'Y':
                // One or two letters give the year within its century, 2024 as 24; three or more
                // give the full year.
                Number(count <= 2 ? year_ % 100 : year_, count <= 2 ? 2 : 4);
                break;
            case 'M':
                Month(count);
                break;
            case 'D':
                Day(count, depth);
                break;
            case 'H':
                Number(Hour(f, i + count), count > 1 ? 2 : 1);
                break;
            case 'N':
                Number(min_, count > 1 ? 2 : 1);
                break;
            case 'S':
                Number(sec_, count > 1 ? 2 : 1);
                break;
            case 'Z':
                Number(msec_, count > 1 ? 3 : 1);
                break;
            case 'T':
                Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, depth + 1);
                break;
            case 'C':
                Append(fs_.ShortDateFormat, depth + 1);
                // At exactly midnight the time is left out and only the date is written.
                if (hour_ || min_ || sec_ || msec_) {
                    out_ += ' ';
                    Append(fs_.LongTimeFormat, depth + 1);
                }
                break;
            case 'A':
                count = AmPm(f, i);
                break;
            case '/':
                out_.append(count, fs_.DateSeparator);
                break;
            case ':':
                out_.append(count, fs_.TimeSeparator);
                break;
            case '"':
            case '\'':
                count = Quoted(f, i);
                break;
            default:
                out_.append(f.substr(i, count));
                break;
            }
            i += count;
        }
    }

    // Moves the text out, so take it once, after the last Append.
    std::string Result() { return std::move(out_); }

private:
    // How many times the character at i repeats (letters compared in either case).
    static std::size_t Count(std::string_view f, std::size_t i) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
        // 'A' and 'C' are not counted as runs: AmPm measures its own code, and "cc" is two codes.
        if (!(u >= 'A' && u <= 'Z') || u == 'A' || u == 'C') return 1;
        std::size_t n = 1;
        while (i + n < f.size() && std::toupper(static_cast<unsigned char>(f[i + n])) == u)
            ++n;
        return n;
    }

    void Number(int value, int digits) { out_ += Format("%.*d", digits, value); }

    void Month(std::size_t count) {
        if (count <= 2) return Number(month_, static_cast<int>(count));
        // The month is 0 for a value outside the calendar and would index before the first name.
        if (month_ < 1) return;
        out_ += count == 3 ? fs_.ShortMonthNames[month_ - 1] : fs_.LongMonthNames[month_ - 1];
    }

    void Day(std::size_t count, int depth) {
        if (count <= 2) return Number(day_, static_cast<int>(count));
        // Split gives even out-of-range values a day number, so this index stays within 0 to 6,
        // Sunday first.
        int w = DayOfWeek(dt_) - 1;
        if (count == 3)
            out_ += fs_.ShortDayNames[w];
        else if (count == 4)
            out_ += fs_.LongDayNames[w];
        else
            Append(count == 5 ? fs_.ShortDateFormat : fs_.LongDateFormat, depth + 1);
    }

    // The hour, on the 12-hour clock when the next 'a' code after it (before another hour
    // code, outside quotes) starts am/pm, a/p or ampm.
    int Hour(std::string_view f, std::size_t from) {
        bool quoted = false;
        bool twelve = false;
        for (std::size_t j = from; j < f.size(); ++j) {
            char c = f[j];
            if (c == '"' || c == '\'') quoted = !quoted;
            // Letters in quotes are plain text, so the 'a' in "h 'at'" does not end the search.
            if (quoted) continue;
            if (c == 'h' || c == 'H') break;
            if (c == 'a' || c == 'A') {
                twelve = AmPmLength(f, j) > 0;
                break;
            }
        }
        if (!twelve) return hour_;
        // Hour 0 shows as 12, 12 stays, and 15 becomes 3.
        return hour_ == 0 ? 12 : (hour_ > 12 ? hour_ - 12 : hour_);
    }

    static bool StartsIgnoreCase(std::string_view f, std::size_t i, std::string_view what) {
        // The index must lie within f, or the unsigned subtraction wraps; what must be in
        // capitals, as only f is folded.
        if (f.size() - i < what.size()) return false;
        for (std::size_t k = 0; k < what.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(f[i + k])) != what[k]) return false;
        return true;
    }

    static std::size_t AmPmLength(std::string_view f, std::size_t i) {
        if (StartsIgnoreCase(f, i, "AM/PM")) return 5;
        if (StartsIgnoreCase(f, i, "AMPM")) return 4;
        if (StartsIgnoreCase(f, i, "A/P")) return 3;
        return 0;
    }

    // The case of the first letter picks the case of am/pm and a/p, while ampm takes the settings'
    // texts. An 'a' that starts no marker is copied, and 1 is returned to step past it.
    std::size_t AmPm(std::string_view f, std::size_t i) {
        std::size_t len = AmPmLength(f, i);
        bool pm = hour_ >= 12;
        bool lower = f[i] == 'a';
        if (len == 5)
            out_ += lower ? (pm ? "pm" : "am") : (pm ? "PM" : "AM");
        else if (len == 3)
            out_ += lower ? (pm ? "p" : "a") : (pm ? "P" : "A");
        else if (len == 4)
            out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
        else
            out_ += f[i];
        return len ? len : 1;
    }

    std::size_t Quoted(std::string_view f, std::size_t i) {
        // Only the same quote character closes the text, so the other kind can stand inside it.
        // Unclosed text runs to the end of the format.
        auto end = f.find(f[i], i + 1);
        if (end == std::string_view::npos) end = f.size();
        out_.append(f.substr(i + 1, end - i - 1));
        // Counts both quotes when closed: 'at' uses 4 characters, and 3 without the closing one.
        return end < f.size() ? end - i + 1 : end - i;
    }

    TDateTime dt_;
    // Held by reference, so the settings must outlive the formatter.
    const TFormatSettings& fs_;
    int year_, month_, day_, hour_, min_, sec_, msec_;
    std::string out_;
};

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime dt, const TFormatSettings& fs) {
    DateFormatter f(dt, fs);
    f.Append(format);
    return f.Result();
}

} // namespace rtl
