// Financial and date functions of the graphic formula evaluator. Dates are serials: days since
// 1899-12-30 with the time of day as the fraction (1 is 1899-12-31, 2958465 is 9999-12-31).
#include "graphics/formula/QvGDIEvaluate.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumRoutines.h"

#include <algorithm>
#include <cmath>

using rtl::AnnuityFV;
using rtl::AnnuityIPMT;
using rtl::AnnuityNPER;
using rtl::AnnuityPMT;
using rtl::AnnuityPV;
using rtl::AnnuityRATE;

namespace {

// VDB runs period by period; more periods than this is #NUM!.
constexpr double kMaxVDBPeriods = 1e6;

double RoundHalfEven(double x) {
    return std::nearbyint(x);
}

// DB's rate to three decimals, halves away from zero.
double RoundRateDB(double x) {
    return static_cast<double>(RoundToDecimal(x, 3));
}

bool IsWeekend(double d) {
    int dow = rtl::DayOfWeek(d);
    return dow == 1 || dow == 7;
}

} // namespace

// ---- NPV and the annuity functions -----------------------------------------------------------

void TValueStack::DoNPV(int AArgCount) {
    TDynDoubleArray values; // last argument first
    if (!DoCollectAllValues(AArgCount - 1, values)) return;
    double rate;
    if (!PopResFloat(rate)) return;
    if (rate == -1) {
        Push(errDiv0);
        return;
    }
    double v = 1 / (1 + rate), acc = 0;
    for (double x : values)
        acc = v * acc + x;
    Push(v * acc);
}

// PV, FV, NPER, PMT and RATE read three to five arguments: a1, a2, a3, [a4 = 0], [type = 0].
void TValueStack::DoAnnuity(int AFuncId, int AArgCount) {
    if (AArgCount < 3 || AArgCount > 5) {
        Push(errValue);
        return;
    }
    int32_t type = 0;
    double a1, a2, a3, a4 = 0;
    if (AArgCount == 5 && !PopResInt(type)) return;
    if (AArgCount >= 4 && !PopResFloat(a4)) return;
    if (!PopResFloat(a3)) return;
    bool wholePeriods = AFuncId == 56 || AFuncId == 57 || AFuncId == 59;
    if (wholePeriods) {
        int32_t n;
        if (!PopResInt(n)) return;
        a2 = n;
    } else if (!PopResFloat(a2)) {
        return;
    }
    if (!PopResFloat(a1)) return;
    if (a2 == 0) {
        Push(errDiv0);
        return;
    }
    int t = type != 0 ? 1 : 0;
    switch (AFuncId) {
    case 56:
        Push(AnnuityPV(a1, a2, a3, a4, t));
        break;
    case 57:
        Push(AnnuityFV(a1, a2, a3, a4, t));
        break;
    case 58:
        Push(AnnuityNPER(a1, a2, a3, a4, t));
        break;
    case 59:
        Push(AnnuityPMT(a1, a2, a3, a4, t));
        break;
    default:
        Push(AnnuityRATE(RoundHalfEven(a1), a2, a3, a4, t));
    }
}

// IPMT and PPMT: rate, period, periods, present value, [future value], [type].
void TValueStack::DoIPMT(int AArgCount) {
    int32_t type = 0, per, n;
    double rate, pv, fv = 0;
    if ((AArgCount == 6 && !PopResPosInt(type, 0)) || (AArgCount >= 5 && !PopResFloat(fv)) ||
        !PopResFloat(pv) || !PopResInt(n) || !PopResInt(per) || !PopResFloat(rate))
        return;
    if (per < 1 || per > n)
        Push(errNum);
    else
        Push(AnnuityIPMT(rate, per, n, pv, fv, type != 0));
}

void TValueStack::DoPPMT(int AArgCount) {
    if (AArgCount < 4 || AArgCount > 6) {
        Push(errValue);
        return;
    }
    int32_t type = 0, per, n;
    double rate, pv, fv = 0;
    if ((AArgCount == 6 && !PopResPosInt(type, 0)) || (AArgCount >= 5 && !PopResFloat(fv)) ||
        !PopResFloat(pv) || !PopResInt(n) || !PopResInt(per) || !PopResFloat(rate))
        return;
    if (n < 1 || per < 1 || per > n)
        Push(errNum);
    else
        Push(AnnuityPMT(rate, n, pv, fv, type != 0) - AnnuityIPMT(rate, per, n, pv, fv, type != 0));
}

void TValueStack::DoISPMT() {
    int32_t n, per;
    double rate, pv;
    if (!PopResFloat(pv) || !PopResPosInt(n, 1) || !PopResPosInt(per, 0) || !PopResFloat(rate))
        return;
    Push(-(pv - pv / n * per) * rate);
}

void TValueStack::DoMIRR() {
    double reinvest, finance;
    if (!PopResFloat(reinvest) || !PopResFloat(finance)) return;
    TDynDoubleArray values;
    if (!DoCollectValues(values)) return;
    std::size_t n = values.size();
    if (n < 2) {
        Push(errValue);
        return;
    }
    double p = 0, neg = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double x = values[i];
        if (x > 0)
            p += x / std::pow(1 + reinvest, static_cast<double>(i + 1));
        else
            neg += x / std::pow(1 + finance, static_cast<double>(i + 1));
    }
    if (p == 0 || neg == 0) {
        Push(errDiv0);
        return;
    }
    double base = -p * std::pow(1 + reinvest, static_cast<double>(n)) / ((1 + finance) * neg);
    Push(std::pow(base, 1.0 / (n - 1)) - 1);
}

// ---- Depreciation ----------------------------------------------------------------------------

void TValueStack::DoSLN() {
    double cost, salvage, life;
    if (!PopResFloat(life) || !PopResFloat(salvage) || !PopResFloat(cost)) return;
    if (life == 0)
        Push(errDiv0);
    else
        Push((cost - salvage) / life);
}

void TValueStack::DoSYD() {
    double cost, salvage, life, per;
    if (!PopResFloat(per) || !PopResFloat(life) || !PopResFloat(salvage) || !PopResFloat(cost))
        return;
    if (salvage < 0 || life <= 0 || per <= 0 || per > life)
        Push(errNum);
    else
        Push((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

void TValueStack::DoDDB(int AArgCount) {
    double cost, salvage, life, per, factor = 2;
    if ((AArgCount == 5 && !PopResFloat(factor)) || !PopResFloat(per) || !PopResFloat(life) ||
        !PopResFloat(salvage) || !PopResFloat(cost))
        return;
    if (salvage < 0 || cost < 0 || per <= 0 || life <= 0 || factor <= 0 || per > life) {
        Push(errNum);
        return;
    }
    if (life <= 2) {
        Push(per == 1 ? cost - salvage : 0.0);
        return;
    }
    double rate = factor / life;
    double book = cost * std::pow(1 - rate, per - 1);
    double dep = std::min(book * rate, book - salvage);
    Push(dep < 0 ? 0.0 : dep);
}

void TValueStack::DoVDB(int AArgCount) {
    double cost, salvage, life, start, end, factor = 2;
    bool noSwitch = false;
    if ((AArgCount == 7 && !PopResBoolean(noSwitch)) || (AArgCount >= 6 && !PopResFloat(factor)) ||
        !PopResFloat(end) || !PopResFloat(start) || !PopResFloat(life) || !PopResFloat(salvage) ||
        !PopResFloat(cost))
        return;
    if (salvage < 0 || cost < 0 || start < 0 || end < 0 || life <= 0 || factor <= 0 ||
        start > life || end > life || start > end) {
        Push(errNum);
        return;
    }
    // Period by period below: a bound keeps a hostile life from looping for minutes.
    if (std::ceil(end) > kMaxVDBPeriods) {
        Push(errNum);
        return;
    }
    Push(rtl::DepreciationVDB(cost, salvage, life, start, end, factor, noSwitch));
}

void TValueStack::DoDB(int AArgCount) {
    if (AArgCount < 4 || AArgCount > 5) {
        Push(errValue);
        return;
    }
    int32_t life, per, month = 12;
    double cost, salvage;
    if ((AArgCount == 5 && !PopResPosInt(month, 1)) || !PopResPosInt(per, 1) ||
        !PopResPosInt(life, 1) || !PopResFloat(salvage) || !PopResFloat(cost))
        return;
    // A life shorter than two years is #VALUE! here.
    double dep;
    if (!rtl::DepreciationDB(cost, salvage, life, per, month, 2, RoundRateDB, dep))
        Push(errValue);
    else
        Push(dep);
}

// ---- Accrued interest ------------------------------------------------------------------------

void TValueStack::DoAccrInt(int AArgCount) {
    int32_t basis = 0, freq = 1;
    double par = 1000, rate, settlement, first, issue;
    if ((AArgCount >= 7 && !PopResPosInt(basis, 0)) || (AArgCount >= 6 && !PopResPosInt(freq, 0)) ||
        (AArgCount >= 5 && !PopResFloat(par)) || !PopResFloat(rate) ||
        !PopResDateTime(settlement) || !PopResDateTime(first) || !PopResDateTime(issue))
        return;
    double interest;
    if (!rtl::AccruedInterest(issue, settlement, rate, par, freq, basis, interest))
        Push(errNum);
    else
        Push(interest);
}

// ---- Dates and times -------------------------------------------------------------------------

void TValueStack::DoDate() {
    int32_t y, m, d;
    if (!PopResInt(d) || !PopResInt(m) || !PopResInt(y)) return;
    // Months and days outside their ranges roll over into neighbouring months and years.
    int64_t months = int64_t(y) * 12 + (int64_t(m) - 1);
    int64_t year = months >= 0 ? months / 12 : (months - 11) / 12;
    int month = static_cast<int>(months - year * 12) + 1;
    double first;
    if (y < 0 || year < 1 || year > 9999 ||
        !rtl::TryEncodeDate(static_cast<int>(year), month, 1, first)) {
        Push(errNum);
        return;
    }
    double date = first + (double(d) - 1);
    if (date < -693593 || date > 2958465)
        Push(errNum);
    else
        Push(date);
}

// TIME gives the fraction of a day; hours of 24 and more wrap around as on a clock.
void TValueStack::DoTime() {
    int32_t h, m, s;
    if (!PopResInt(s) || !PopResInt(m) || !PopResInt(h)) return;
    double total = double(h) * 3600 + double(m) * 60 + double(s);
    if (h < 0 || total < 0) {
        Push(errNum);
        return;
    }
    Push(std::fmod(total, 86400.0) / 86400.0);
}

// WORKDAY(start, days, [holiday]): the date that many working days (Monday to Friday, not the
// holiday) after the start, or before it for negative days.
void TValueStack::DoWorkday(int AArgCount) {
    TDynDoubleArray holidays;
    if (AArgCount == 3 && !DoCollectValues(holidays)) return;
    int32_t days;
    double start;
    if (!PopResInt(days) || !PopResDateTime(start)) return;
    double d = std::floor(start);
    int step = days < 0 ? -1 : 1;
    for (int64_t left = std::llabs(days); left > 0;) {
        d += step;
        if (d < 1 || d > 2958465) {
            Push(errNum);
            return;
        }
        bool holiday = false;
        for (double h : holidays)
            holiday |= std::floor(h) == d;
        if (!IsWeekend(d) && !holiday) --left;
    }
    Push(d);
}

// NETWORKDAYS(start, end, [holiday]): the working days from start to end, both included;
// negative when the end lies before the start.
void TValueStack::DoNetWorkdays(int AArgCount) {
    TDynDoubleArray holidays;
    if (AArgCount == 3 && !DoCollectValues(holidays)) return;
    double start, end;
    if (!PopResDateTime(end) || !PopResDateTime(start)) return;
    double a = std::floor(std::min(start, end)), b = std::floor(std::max(start, end));
    // Whole weeks hold five working days each; the rest is counted day by day.
    double weeks = std::floor((b - a + 1) / 7);
    double count = weeks * 5;
    for (double d = a + weeks * 7; d <= b; ++d)
        count += !IsWeekend(d);
    for (std::size_t i = 0; i < holidays.size(); ++i) {
        double h = std::floor(holidays[i]);
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j)
            seen |= std::floor(holidays[j]) == h;
        if (!seen && h >= a && h <= b && !IsWeekend(h)) --count;
    }
    Push(start <= end ? count : -count);
}
