// The date and time functions (NOW, TODAY, DATEVALUE and TIMEVALUE: XLSInlineLogical5). Dates
// are serials, days since 30 December 1899 with the time of day as the fraction; below day 61
// (1 March 1900) the calendar has no 29 February 1900, so those serials are one day below the
// file format's.
// Texts read as dates under the stack's format settings (the workbook's).
#include "platform/rtl/DateTime.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace xls {

namespace {

constexpr double kFirstSerial = -693593; // 1 January of the year 1
constexpr double kLastSerial = 2958465;  // 31 December 9999

// The serial of the first day of month AMonths (counted from January of the year 0), false
// outside the years 1 to 9999.
bool MonthStart(int64_t AMonths, int& AYear, int& AMonth, double& ASerial) {
    const int64_t year = AMonths >= 0 ? AMonths / 12 : (AMonths - 11) / 12;
    if (year < 1 || year > 9999) return false;
    AYear = static_cast<int>(year);
    AMonth = static_cast<int>(AMonths - year * 12) + 1;
    return rtl::TryEncodeDate(AYear, AMonth, 1, ASerial);
}

// A serial's parts, taken after rounding it to the nearest second (0.7 is 16:48:00, not
// 16:47:59.99). False for a serial outside the years 1 to 9999.
struct TDateParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    double Date = 0; // the whole day
};

bool SplitSerial(double ASerial, TDateParts& AParts) {
    if (!(ASerial >= kFirstSerial && ASerial < kLastSerial + 1)) return false;
    const double seconds = std::round(ASerial * 86400.0);
    AParts.Date = std::floor(seconds / 86400.0);
    if (AParts.Date > kLastSerial) return false;
    auto s = static_cast<int32_t>(seconds - AParts.Date * 86400.0);
    AParts.Hour = s / 3600;
    AParts.Minute = s / 60 % 60;
    AParts.Second = s % 60;
    rtl::DecodeDate(AParts.Date, AParts.Year, AParts.Month, AParts.Day);
    return true;
}

// Monday 1 ... Sunday 7.
int IsoWeekday(double ADate) {
    return (rtl::DayOfWeek(ADate) + 5) % 7 + 1;
}

bool IsLastOfMonth(const TDateParts& P) {
    return P.Day == rtl::DaysInAMonth(P.Year, P.Month);
}

// ---- Working days

// The working days of a week, Monday first, and the holidays that fall on one, sorted.
struct TWorkWeek {
    std::array<bool, 7> Work{true, true, true, true, true, false, false};
    int PerWeek = 5;
    std::vector<double> Holidays;

    bool IsWork(double ADate) const {
        return Work[static_cast<std::size_t>(IsoWeekday(ADate) - 1)];
    }
    void SetHolidays(std::vector<double> AValues) {
        Holidays.clear();
        for (double h : AValues)
            if (IsWork(std::floor(h))) Holidays.push_back(std::floor(h));
        std::sort(Holidays.begin(), Holidays.end());
        Holidays.erase(std::unique(Holidays.begin(), Holidays.end()), Holidays.end());
    }
    // Working days from A to B, both included (0 when B < A).
    double Count(double A, double B) const {
        if (B < A) return 0;
        const double weeks = std::floor((B - A + 1) / 7);
        double n = weeks * PerWeek;
        for (double d = A + weeks * 7; d <= B; ++d)
            n += IsWork(d);
        const auto lo = std::lower_bound(Holidays.begin(), Holidays.end(), A);
        const auto hi = std::upper_bound(Holidays.begin(), Holidays.end(), B);
        return n - static_cast<double>(hi - lo);
    }
    // The working day ADays working days after (before, for negative ADays) AStart; false when
    // it lies outside the calendar.
    bool Move(double AStart, int32_t ADays, double& AResult) const {
        if (ADays == 0) {
            AResult = AStart;
            return true;
        }
        const double want = std::fabs(static_cast<double>(ADays));
        // Every 7 days hold PerWeek working days, less at most one per holiday.
        const double reach = (std::floor(want / PerWeek) + 1) * 7 +
                             7 * std::ceil(static_cast<double>(Holidays.size()) / PerWeek) + 7;
        double lo = 1, hi = reach; // the answer lies AStart ± [lo, hi]
        while (lo < hi) {
            const double mid = std::floor((lo + hi) / 2);
            const double n =
                ADays > 0 ? Count(AStart + 1, AStart + mid) : Count(AStart - mid, AStart - 1);
            if (n >= want)
                hi = mid;
            else
                lo = mid + 1;
        }
        AResult = ADays > 0 ? AStart + lo : AStart - lo;
        return AResult >= 1 && AResult <= kLastSerial;
    }
};

// The weekend argument of the .INTL forms: a number 1-7 (two days, 1 Saturday and Sunday),
// 11-17 (one day, 11 Sunday) or seven 0/1 characters from Monday (1 a weekend day). A missing
// one is 1. False after pushing the error.
bool ReadWeekend(TValueStack& S, TWorkWeek& AWeek) {
    const TXLSFormulaValue& v = S.PopRes();
    TXLSFormulaValueType type = xfvtUnknown;
    TXc12CellError err = S.GetAsValueType(v, type);
    std::array<bool, 7> weekend{};
    if (err == errUnknown && type == xfvtString) {
        std::string mask;
        err = S.GetAsString(v, mask);
        if (err == errUnknown && (mask.size() != 7 || mask == "1111111")) err = errValue;
        for (std::size_t i = 0; err == errUnknown && i < 7; ++i) {
            if (mask[i] != '0' && mask[i] != '1') err = errValue;
            weekend[i] = mask[i] == '1';
        }
    } else if (err == errUnknown) {
        double x = 1;
        if (type != xfvtUnknown) S.GetAsFloat(v, x, err);
        const int n = std::fabs(x) < 100 ? static_cast<int>(std::trunc(x)) : 0;
        if (err != errUnknown) {
        } else if (n >= 1 && n <= 7 && x == n) { // Saturday and Sunday, Sunday and Monday ...
            weekend[static_cast<std::size_t>((n + 4) % 7)] = true;
            weekend[static_cast<std::size_t>((n + 5) % 7)] = true;
        } else if (n >= 11 && n <= 17 && x == n) { // Sunday, Monday ...
            weekend[static_cast<std::size_t>((n - 11 + 6) % 7)] = true;
        } else {
            err = errNum;
        }
    }
    if (err != errUnknown) {
        S.Push(err);
        return false;
    }
    AWeek.PerWeek = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        AWeek.Work[i] = !weekend[i];
        AWeek.PerWeek += AWeek.Work[i];
    }
    return true;
}

// WORKDAY and WORKDAY.INTL: start, days, [weekend (INTL)], [holidays].
void AddWorkdays(TValueStack& S, int32_t AArgCount, bool AIntl) {
    TWorkWeek week;
    std::vector<double> holidays;
    const int32_t holidayArg = AIntl ? 3 : 2;
    if (AArgCount > holidayArg && !S.CollectValues(holidays)) return;
    if (AIntl && AArgCount > 2 && !ReadWeekend(S, week)) return;
    int32_t days;
    double start;
    if (!S.PopResInt(days) || !S.PopResDateTime(start)) return;
    week.SetHolidays(std::move(holidays));
    double result;
    if (week.Move(std::floor(start), days, result))
        S.Push(result);
    else
        S.Push(errNum);
}

// NETWORKDAYS and NETWORKDAYS.INTL: start, end, [weekend (INTL)], [holidays]; both ends count,
// negative when the end lies before the start.
void CountWorkdays(TValueStack& S, int32_t AArgCount, bool AIntl) {
    TWorkWeek week;
    std::vector<double> holidays;
    const int32_t holidayArg = AIntl ? 3 : 2;
    if (AArgCount > holidayArg && !S.CollectValues(holidays)) return;
    if (AIntl && AArgCount > 2 && !ReadWeekend(S, week)) return;
    double start, end;
    if (!S.PopResDateTime(end) || !S.PopResDateTime(start)) return;
    week.SetHolidays(std::move(holidays));
    start = std::floor(start);
    end = std::floor(end);
    S.Push(start <= end ? week.Count(start, end) : -week.Count(end, start));
}

} // namespace

// DATE adds 1900 to the years 0 to 1899; months and days outside their ranges move across
// months and years.
void fn::Date(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t y, m, d;
    if (!S.PopResInt(d) || !S.PopResInt(m) || !S.PopResInt(y)) return;
    if (y >= 0 && y < 1900) y += 1900;
    int year, month;
    double first;
    if (y < 0 || y > 9999 || !MonthStart(int64_t(y) * 12 + (int64_t(m) - 1), year, month, first)) {
        S.Push(errNum);
        return;
    }
    const double date = first + (double(d) - 1);
    if (date < kFirstSerial || date > kLastSerial)
        S.Push(errNum);
    else
        S.Push(date);
}

// TIME gives the fraction of a day; a sum of a day or more keeps its time of day.
void fn::Time(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t h, m, s;
    if (!S.PopResInt(s) || !S.PopResInt(m) || !S.PopResInt(h)) return;
    const double total = double(h % 24) * 3600 + double(m) * 60 + double(s);
    if (h < 0 || total < 0)
        S.Push(errNum);
    else
        S.Push(std::fmod(total, 86400.0) / 86400.0);
}

static void DoExtractDateTime(TValueStack& S, int32_t AFuncId, int32_t AArgCount) {
    int32_t type = 1;
    double x;
    if ((AArgCount == 2 && !S.PopResInt(type)) || !S.PopResFloat(x)) return;
    TDateParts p;
    if (!SplitSerial(x, p)) {
        S.Push(errNum);
        return;
    }
    switch (AFuncId) {
    case xfn5DAY:
        S.Push(double(p.Day));
        break;
    case xfn5MONTH:
        S.Push(double(p.Month));
        break;
    case xfn5YEAR:
        S.Push(double(p.Year));
        break;
    case xfn5HOUR:
        S.Push(double(p.Hour));
        break;
    case xfn5MINUTE:
        S.Push(double(p.Minute));
        break;
    case xfn5SECOND:
        S.Push(double(p.Second));
        break;
    default: { // WEEKDAY: 1 Sunday first, 2 Monday 1, 3 Monday 0, 11-17 day 1 Monday..Sunday
        const int d = IsoWeekday(p.Date);
        if (type == 1)
            S.Push(double(d % 7 + 1));
        else if (type == 2)
            S.Push(double(d));
        else if (type == 3)
            S.Push(double(d - 1));
        else if (type >= 11 && type <= 17)
            S.Push(double((d - (type - 10) + 7) % 7 + 1));
        else
            S.Push(errNum);
    }
    }
}

// DAYS360 by the US rule (a start on the 31st or the last day of February counts as the 30th; an
// end on the 31st as the 30th only when the start counts as the 30th) or the European one (the
// 31st counts as the 30th at both ends).
void fn::Days360(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    bool european = false;
    double end, start;
    if ((AArgCount == 3 && !S.PopResBoolean(european)) || !S.PopResFloat(end) ||
        !S.PopResFloat(start))
        return;
    TDateParts a, b;
    if (start < 0 || end < 0 || !SplitSerial(std::floor(start), a) ||
        !SplitSerial(std::floor(end), b)) {
        S.Push(errValue);
        return;
    }
    if (a.Day == 31 || (!european && a.Month == 2 && IsLastOfMonth(a))) a.Day = 30;
    if (b.Day == 31 && (european || a.Day == 30)) b.Day = 30;
    S.Push(double((b.Year - a.Year) * 360 + (b.Month - a.Month) * 30 + (b.Day - a.Day)));
}

namespace {
// EDATE and EOMONTH: the start moved by months; the day kept (or the month's last day).
void MoveMonths(TValueStack& S, bool AEndOfMonth) {
    int32_t months;
    double start;
    if (!S.PopResInt(months) || !S.PopResDateTime(start)) return;
    TDateParts p;
    int year, month;
    double first;
    if (!SplitSerial(std::floor(start), p) ||
        !MonthStart(int64_t(p.Year) * 12 + (p.Month - 1) + months, year, month, first)) {
        S.Push(errNum);
        return;
    }
    const int last = rtl::DaysInAMonth(year, month);
    S.Push(first + (AEndOfMonth ? last : std::min(p.Day, last)) - 1);
}
} // namespace

void fn::Edate(TXLSFormulaEvaluator& E, int32_t) {
    MoveMonths(E.Stack(), false);
}

void fn::Eomonth(TXLSFormulaEvaluator& E, int32_t) {
    MoveMonths(E.Stack(), true);
}

void fn::Yearfrac(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t basis = 0;
    double end, start;
    if ((AArgCount == 3 && !S.PopResInt(basis)) || !S.PopResDateTime(end) ||
        !S.PopResDateTime(start))
        return;
    if (basis < 0 || basis > 4) {
        S.Push(errNum);
        return;
    }
    start = std::floor(start);
    end = std::floor(end);
    if (start > end) std::swap(start, end);
    TDateParts a, b;
    SplitSerial(start, a);
    SplitSerial(end, b);
    const double days = end - start;
    auto days360 = [&] {
        return double((b.Year - a.Year) * 360 + (b.Month - a.Month) * 30 + (b.Day - a.Day)) / 360;
    };
    switch (basis) {
    case 0: {
        const bool aFeb = a.Month == 2 && IsLastOfMonth(a);
        const bool bFeb = b.Month == 2 && IsLastOfMonth(b);
        if (a.Day == 31 && b.Day == 31) {
            a.Day = b.Day = 30;
        } else if (a.Day == 31) {
            a.Day = 30;
        } else if (a.Day == 30 && b.Day == 31) {
            b.Day = 30;
        } else if (aFeb && bFeb) {
            a.Day = b.Day = 30;
        } else if (aFeb) {
            a.Day = 30;
        }
        S.Push(days360());
        break;
    }
    case 1: {
        const bool withinYear =
            a.Year == b.Year ||
            (b.Year == a.Year + 1 && (a.Month > b.Month || (a.Month == b.Month && a.Day >= b.Day)));
        if (withinYear) {
            bool leap = a.Year == b.Year && rtl::IsLeapYear(a.Year);
            for (int y = a.Year; !leap && y <= b.Year; ++y) {
                double feb29;
                if (rtl::IsLeapYear(y) && rtl::TryEncodeDate(y, 2, 29, feb29))
                    leap = feb29 >= start && feb29 <= end;
            }
            S.Push(days / (leap ? 366.0 : 365.0));
        } else {
            const double from = rtl::EncodeDate(a.Year, 1, 1);
            const double to = b.Year < 9999 ? rtl::EncodeDate(b.Year + 1, 1, 1) : kLastSerial + 1;
            S.Push(days / ((to - from) / (b.Year - a.Year + 1)));
        }
        break;
    }
    case 2:
        S.Push(days / 360);
        break;
    case 3:
        S.Push(days / 365);
        break;
    default:
        if (a.Day == 31) a.Day = 30;
        if (b.Day == 31) b.Day = 30;
        S.Push(days360());
    }
}

void fn::Workday(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    AddWorkdays(E.Stack(), AArgCount, false);
}

void fn::Networkdays(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    CountWorkdays(E.Stack(), AArgCount, false);
}

void fn::WorkdayIntl(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    AddWorkdays(E.Stack(), AArgCount, true);
}

void fn::NetworkdaysIntl(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    CountWorkdays(E.Stack(), AArgCount, true);
}

// ---- Functions that share a routine -------------------------------------------------------------

void fn::Day(TXLSFormulaEvaluator& E, int32_t) {
    DoExtractDateTime(E.Stack(), xfn5DAY, 1);
}
void fn::Month(TXLSFormulaEvaluator& E, int32_t) {
    DoExtractDateTime(E.Stack(), xfn5MONTH, 1);
}
void fn::Year(TXLSFormulaEvaluator& E, int32_t) {
    DoExtractDateTime(E.Stack(), xfn5YEAR, 1);
}
void fn::Hour(TXLSFormulaEvaluator& E, int32_t) {
    DoExtractDateTime(E.Stack(), xfn5HOUR, 1);
}
void fn::Minute(TXLSFormulaEvaluator& E, int32_t) {
    DoExtractDateTime(E.Stack(), xfn5MINUTE, 1);
}
void fn::Second(TXLSFormulaEvaluator& E, int32_t) {
    DoExtractDateTime(E.Stack(), xfn5SECOND, 1);
}
void fn::Weekday(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoExtractDateTime(E.Stack(), xfn5WEEKDAY, AArgCount);
}

} // namespace xls
