// The annuity equation, depreciation, accrued interest and statistics of double arrays (see
// NumRoutines.h).
#include "platform/rtl/NumRoutines.h"

#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <cmath>

namespace rtl {

// Amounts keep the signs of the annuity equation, so money in and money out have opposite signs:
// pv = 1000 at r = 0.1 for one period with pmt = 0 gives -1100. A rate of exactly 0 takes the
// linear form because the general one divides by r.
double AnnuityFV(double r, double n, double pmt, double pv, int t) {
    if (r == 0) return -(pv + pmt * n);
    double f = std::pow(1 + r, n);
    return -(pv * f + pmt * (1 + r * t) * (f - 1) / r);
}

double AnnuityPV(double r, double n, double pmt, double fv, int t) {
    if (r == 0) return -(fv + pmt * n);
    double f = std::pow(1 + r, n);
    return -(fv + pmt * (1 + r * t) * (f - 1) / r) / f;
}

double AnnuityPMT(double r, double n, double pv, double fv, int t) {
    if (r == 0) return -(pv + fv) / n;
    double f = std::pow(1 + r, n);
    return -r * (pv * f + fv) / ((1 + r * t) * (f - 1));
}

double AnnuityNPER(double r, double pmt, double pv, double fv, int t) {
    if (r == 0) return -(pv + fv) / pmt;
    // With a = pmt * (1 + r * t) the equation becomes (1 + r)^n = (a - fv * r) / (a + pv * r), and
    // logarithms give n. For r = 0.1, pv = 1000, pmt = -1100, fv = 0, t = 0 the quotient is -1100
    // / -1000 = 1.1, so n = 1.
    double a = pmt * (1 + r * t);
    return std::log((a - fv * r) / (a + pv * r)) / std::log(1 + r);
}

double AnnuityRATE(double n, double pmt, double pv, double fv, int t) {
    double r = 0.1;
    for (int i = 0; i < 100; ++i) {
        double f, df;
        // Near zero, (g - 1) / r loses its digits to cancellation, so f and its derivative by r
        // take their limits at r = 0.
        if (std::fabs(r) < 1e-10) {
            f = pv + pmt * n + fv;
            df = pv * n + pmt * (n * (n - 1) / 2 + t * n);
        } else {
            double g = std::pow(1 + r, n), dg = n * std::pow(1 + r, n - 1);
            f = pv * g + pmt * (1 + r * t) * (g - 1) / r + fv;
            df = pv * dg + pmt * t * (g - 1) / r + pmt * (1 + r * t) * (dg * r - (g - 1)) / (r * r);
        }
        // A flat or overflowed derivative gives no usable step; the loop ends and the result is
        // NaN.
        if (df == 0 || !std::isfinite(df)) break;
        double next = r - f / df;
        // At -1 or below, 1 + r is no longer positive and the powers of the next step would break
        // down.
        if (!std::isfinite(next) || next <= -1) break;
        if (std::fabs(next - r) < 1e-12) return next;
        r = next;
    }
    return NAN;
}

// Interest is r times the balance just before the period, taken from AnnuityFV after the earlier
// payments. With t = 1 the first payment bears no interest, and later ones subtract pmt because
// that period's payment is already made when interest starts to run.
double AnnuityIPMT(double r, int per, int n, double pv, double fv, int t) {
    double pmt = AnnuityPMT(r, n, pv, fv, t);
    double interest;
    if (per == 1)
        interest = t ? 0 : -pv;
    else
        interest = t ? AnnuityFV(r, per - 2, pmt, pv, 1) - pmt : AnnuityFV(r, per - 1, pmt, pv, 0);
    return interest * r;
}

namespace {

// Declining balance depreciation of whole period APeriod (1-based) at AFactor / ALife, never
// below the salvage value.
double DecliningPeriod(double ACost, double ASalvage, double ALife, double APeriod,
                       double AFactor) {
    double rate = AFactor / ALife, before, after;
    if (rate >= 1) {
        rate = 1;
        before = APeriod == 1 ? ACost : 0;
    } else {
        before = ACost * std::pow(1 - rate, APeriod - 1);
    }
    after = ACost * std::pow(1 - rate, APeriod);
    // The period that would cross the salvage value gives only what is left above it, and later
    // ones are clamped to 0. Cost 1000, salvage 100, life 5, factor 2: period 5 would go from
    // 129.6 to 77.76, so it gives 29.6.
    const double dep = after < ASalvage ? before - ASalvage : before - after;
    return dep < 0 ? 0 : dep;
}
} // namespace

double DepreciationVDB(double ACost, double ASalvage, double ALife, double AStart, double AEnd,
                       double AFactor, bool ANoSwitch) {
    double total = 0, book = ACost, straight = 0;
    bool switched = false;
    // Periods before AStart are walked too, since the book value and the switch depend on them.
    for (double i = 1, last = std::ceil(AEnd); i <= last; ++i) {
        double d = switched ? straight : DecliningPeriod(ACost, ASalvage, ALife, i, AFactor);
        if (!switched && !ANoSwitch) {
            const double line = (book - ASalvage) / (ALife - (i - 1));
            // The switch is final and fixes the amount. Cost 1000, salvage 0, life 5, factor 2:
            // period 4 compares 216 / 2 = 108 with 86.4 and switches, so period 5 gives 108 as
            // well.
            if (line > d) {
                switched = true;
                straight = d = line;
            }
        }
        book -= d;
        // The share of period i, which spans i - 1 to i, inside the range: 0.5 to 2.25 takes 0.5,
        // 1 and 0.25 of the first three periods.
        const double part = std::min(AEnd, i) - std::max(AStart, i - 1);
        if (part > 0) total += d * part;
    }
    return total;
}

int CoupDaysBetween(double AStart, double AEnd, int ABasis) {
    int y1, m1, d1, y2, m2, d2;
    switch (ABasis) {
    case 0:
    case 4: {
        DecodeDate(AStart, y1, m1, d1);
        DecodeDate(AEnd, y2, m2, d2);
        int days = (d2 - d1) + 30 * ((m2 - m1) + 12 * (y2 - y1));
        if (ABasis == 0 && m1 == 2 && m2 != 2 && y1 == y2) days -= IsLeapYear(y1) ? 1 : 2;
        return days;
    }
    case 1:
    case 2:
    case 3:
        // Dates count in days, so the difference is the actual day count, rounded to a whole
        // number when times of day are present.
        return static_cast<int>(std::nearbyint(AEnd - AStart));
    default:
        return 0;
    }
}

int CoupDaysYear(double ADate, int ABasis) {
    int y, m, d;
    switch (ABasis) {
    case 1:
        DecodeDate(ADate, y, m, d);
        return IsLeapYear(y) ? 366 : 365;
    case 3:
        return 365;
    case 0:
    case 2:
    case 4:
        return 360;
    default:
        return 0;
    }
}

bool DepreciationDB(double ACost, double ASalvage, int ALife, int APeriod, int AMonths,
                    int AMinLife, double (*ARoundRate)(double), double& AResult) {
    if (ACost <= 0 || ASalvage > ACost || ALife < AMinLife || APeriod > ALife + 1 || AMonths > 12)
        return false;
    // A zero salvage would make the rate 1 and write everything off at once.
    if (ASalvage == 0) ASalvage = 0.001;
    const double rate = ARoundRate(1 - std::pow(ASalvage / ACost, 1.0 / ALife));
    // The first period depreciates rate * cost for its months; every later one rate times what
    // is left, which shrinks by (1 - rate) a period; the period after the life takes the rest of
    // the last year's months.
    const double first = rate * ACost * AMonths / 12;
    // Cost 1000, salvage 100, life 3, 6 months, rate 0.536: the periods give 268, 392.35, 182.05
    // and, for the remaining 6 months, 42.24.
    const double left = ACost - first;
    if (APeriod == 1)
        AResult = first;
    else if (APeriod <= ALife)
        AResult = rate * left * std::pow(1 - rate, APeriod - 2);
    else
        AResult = rate * left * std::pow(1 - rate, ALife - 1) * (12 - AMonths) / 12;
    return true;
}

bool AccruedInterest(double AIssue, double ASettlement, double ARate, double APar, int AFrequency,
                     int ABasis, double& AResult) {
    // AFrequency is only validated and does not enter the result. The check on ABasis also keeps
    // the divisor from CoupDaysYear from being 0.
    if (ARate <= 0 || APar <= 0 || (AFrequency != 1 && AFrequency != 2 && AFrequency != 4) ||
        ABasis < 0 || ABasis > 4 || AIssue >= ASettlement)
        return false;
    // The product is a double before the int day counts join in, so the division keeps its
    // fraction: 0.06 * 1000 * 90 / 360 = 15.
    AResult = ARate * APar * CoupDaysBetween(AIssue, ASettlement, ABasis) /
              CoupDaysYear(ASettlement, ABasis);
    return true;
}

long double Mean(std::span<const double> v) {
    long double s = 0;
    for (double x : v)
        s += x;
    return s / v.size();
}

// Two passes, because the deviations need the finished mean; an empty array gives 0, as the NaN
// mean is never used.
long double SumSqDev(std::span<const double> v) {
    long double m = Mean(v), s = 0;
    for (double x : v)
        s += (x - m) * (x - m);
    return s;
}

} // namespace rtl
