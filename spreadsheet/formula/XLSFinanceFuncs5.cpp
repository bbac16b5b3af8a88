// The financial functions: annuities (PV, FV, PMT, NPER, RATE, IPMT, PPMT,
// ISPMT) on the run-time routines both formula engines share, cash flows (NPV, IRR, MIRR, XNPV,
// XIRR), depreciation (SLN, SYD, DDB, VDB, DB) and ACCRINT. A computation outside its domain,
// or one that does not converge, is #NUM! in its cell; periods and payments are taken as given,
// fractions included.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumRoutines.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSMathRoutines5.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace xls {

namespace {

// VDB runs period by period; more periods than this is #NUM!.
constexpr double kMaxVDBPeriods = 1e6;

// The rate in (-1, inf) where AF is 0: Newton's method from AGuess, and when that fails a
// bisection over a bracket found by widening from the guess. NaN when there is none.
double SolveRate(const std::function<double(double)>& AF, const std::function<double(double)>& ADF,
                 double AGuess) {
    double r = AGuess;
    for (int i = 0; i < 100 && r > -1 && std::isfinite(r); ++i) {
        const double f = AF(r), df = ADF(r);
        if (!std::isfinite(f) || !std::isfinite(df) || df == 0) break;
        const double next = r - f / df;
        if (std::fabs(next - r) <= 1e-12 * std::max(1.0, std::fabs(r))) {
            if (next > -1 && std::fabs(AF(next)) < 1e-6) return next;
            break;
        }
        r = next;
    }
    // A bracket: from just above -1 upward through doubling steps.
    double lo = -1 + 1e-9, flo = AF(lo);
    for (double hi = std::max(AGuess, 0.0) + 0.5; hi < 1e9; hi = hi * 2 + 1) {
        const double fhi = AF(hi);
        if (!std::isfinite(flo) || !std::isfinite(fhi)) {
            lo = hi, flo = fhi;
            continue;
        }
        if ((flo < 0) != (fhi < 0)) {
            for (int i = 0; i < 200; ++i) {
                const double mid = (lo + hi) / 2, fm = AF(mid);
                if (fm == 0 || hi - lo <= 1e-15 * std::max(1.0, std::fabs(mid))) return mid;
                if ((fm < 0) == (flo < 0))
                    lo = mid, flo = fm;
                else
                    hi = mid;
            }
            return (lo + hi) / 2;
        }
        lo = hi, flo = fhi;
    }
    return NAN;
}

// DB's rate is rounded to three decimals as ROUND rounds.
double RoundRateDB(double x) {
    return XLSRoundDecimal(x, 3);
}

bool HasBothSigns(const std::vector<double>& AValues) {
    bool pos = false, neg = false;
    for (double x : AValues)
        pos |= x > 0, neg |= x < 0;
    return pos && neg;
}

// The dates, then the cash flows, of XNPV and XIRR: as many dates as values, at least two, none
// before the first. False after pushing the error.
bool ReadDatedFlows(TValueStack& S, std::vector<double>& AValues, std::vector<double>& ADates) {
    if (!S.CollectValues(ADates) || !S.CollectValues(AValues)) return false;
    bool ok = AValues.size() >= 2 && ADates.size() == AValues.size();
    for (double& d : ADates) {
        d = std::floor(d);
        ok = ok && d >= ADates[0];
    }
    if (!ok) S.Push(errNum);
    return ok;
}

double XNPVOf(double ARate, const std::vector<double>& AValues, const std::vector<double>& ADates) {
    double s = 0;
    for (std::size_t i = 0; i < AValues.size(); ++i)
        s += AValues[i] / std::pow(1 + ARate, (ADates[i] - ADates[0]) / 365);
    return s;
}

} // namespace

void fn::Npv(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    // The arguments come last first; each keeps its own values in order.
    std::vector<std::vector<double>> args(static_cast<std::size_t>(std::max(AArgCount - 1, 0)));
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        if (!S.CollectAllValues(*it, 1)) return;
    std::vector<double> values;
    for (const auto& a : args)
        values.insert(values.end(), a.begin(), a.end());
    double rate;
    if (!S.PopResFloat(rate)) return;
    if (rate == -1) {
        S.Push(errDiv0);
        return;
    }
    const double a = 1 / (1 + rate);
    double s = 0;
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        s = a * s + *it;
    S.PushNum(a * s);
}

// PV, FV, NPER, PMT and RATE: (a1, a2, a3, [a4 = 0], [type = 0]).
static void DoAnnuity(TValueStack& S, int32_t AFuncId, int32_t AArgCount) {
    double type = 0, a1, a2, a3 = 0, a4 = 0;
    if ((AArgCount >= 5 && !S.PopResFloat(type)) || (AArgCount >= 4 && !S.PopResFloat(a4)) ||
        (AArgCount >= 3 && !S.PopResFloat(a3)) || !S.PopResFloat(a2) || !S.PopResFloat(a1))
        return;
    const int t = type != 0 ? 1 : 0;
    if (AFuncId == xfn5RATE) {
        if (a2 == 0 && a3 == 0) { // nothing paid and nothing lent: no rate
            S.Push(errDiv0);
            return;
        }
        S.PushNum(a1 <= 0 ? NAN : rtl::AnnuityRATE(a1, a2, a3, a4, t));
        return;
    }
    if (a1 <= -1) { // (1 + rate)^n has no value
        S.Push(errNum);
        return;
    }
    switch (AFuncId) {
    case xfn5PV:
        S.PushNum(rtl::AnnuityPV(a1, a2, a3, a4, t));
        break;
    case xfn5FV:
        S.PushNum(rtl::AnnuityFV(a1, a2, a3, a4, t));
        break;
    case xfn5NPER:
        S.PushNum(rtl::AnnuityNPER(a1, a2, a3, a4, t));
        break;
    default:
        S.PushNum(rtl::AnnuityPMT(a1, a2, a3, a4, t));
    }
}

namespace {
// IPMT and PPMT: rate, per, nper, pv, [fv], [type]; false after pushing the error.
bool ReadPeriodPayment(TValueStack& S, int32_t AArgCount, double& ARate, int32_t& APer,
                       int32_t& ANper, double& APv, double& AFv, int& AType) {
    int32_t type = 0;
    AFv = 0;
    if ((AArgCount == 6 && !S.PopResPosInt(type, 0)) || (AArgCount >= 5 && !S.PopResFloat(AFv)) ||
        !S.PopResFloat(APv) || !S.PopResInt(ANper) || !S.PopResInt(APer) || !S.PopResFloat(ARate))
        return false;
    AType = type != 0 ? 1 : 0;
    if (APer >= 1 && APer <= ANper && ARate > -1) return true;
    S.Push(errNum);
    return false;
}
} // namespace

void fn::Ipmt(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double rate, pv, fv;
    int32_t per, nper;
    int t;
    if (ReadPeriodPayment(S, AArgCount, rate, per, nper, pv, fv, t))
        S.PushNum(rtl::AnnuityIPMT(rate, per, nper, pv, fv, t));
}

void fn::Ppmt(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double rate, pv, fv;
    int32_t per, nper;
    int t;
    if (ReadPeriodPayment(S, AArgCount, rate, per, nper, pv, fv, t))
        S.PushNum(rtl::AnnuityPMT(rate, nper, pv, fv, t) -
                  rtl::AnnuityIPMT(rate, per, nper, pv, fv, t));
}

void fn::Ispmt(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    int32_t n, per;
    double rate, pv;
    if (!S.PopResFloat(pv) || !S.PopResPosInt(n, 1) || !S.PopResPosInt(per, 0) ||
        !S.PopResFloat(rate))
        return;
    S.PushNum(-(pv - pv / n * per) * rate);
}

// MIRR: the positive flows compounded at the reinvestment rate against the negative ones
// discounted at the finance rate; without both kinds #DIV/0!.
void fn::Mirr(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double reinvest, finance;
    if (!S.PopResFloat(reinvest) || !S.PopResFloat(finance)) return;
    std::vector<double> values;
    if (!S.CollectValues(values)) return;
    const std::size_t n = values.size();
    if (n < 2) {
        S.Push(errValue);
        return;
    }
    double p = 0, neg = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = values[i];
        if (x > 0)
            p += x / std::pow(1 + reinvest, static_cast<double>(i + 1));
        else
            neg += x / std::pow(1 + finance, static_cast<double>(i + 1));
    }
    if (p == 0 || neg == 0) {
        S.Push(errDiv0);
        return;
    }
    const double base = -p * std::pow(1 + reinvest, static_cast<double>(n)) / ((1 + finance) * neg);
    S.PushNum(std::pow(base, 1.0 / static_cast<double>(n - 1)) - 1);
}

// IRR: the rate at which the flows' present value is 0, the first flow undiscounted; flows
// without a positive and a negative one have none (#NUM!).
void fn::Irr(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double guess = 0.1;
    if (AArgCount == 2 && !S.PopResFloat(guess)) return;
    std::vector<double> values;
    if (!S.CollectValues(values)) return;
    if (values.size() < 2 || !HasBothSigns(values) || guess <= -1) {
        S.Push(errNum);
        return;
    }
    auto f = [&](double r) {
        double s = 0;
        for (std::size_t i = values.size(); i-- > 0;)
            s = s / (1 + r) + values[i];
        return s;
    };
    auto df = [&](double r) {
        double s = 0;
        for (std::size_t i = 1; i < values.size(); ++i)
            s -= static_cast<double>(i) * values[i] / std::pow(1 + r, static_cast<double>(i + 1));
        return s;
    };
    S.PushNum(SolveRate(f, df, guess));
}

void fn::Xnpv(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::vector<double> values, dates;
    if (!ReadDatedFlows(S, values, dates)) return;
    double rate;
    if (!S.PopResFloat(rate)) return;
    if (rate <= -1)
        S.Push(errNum);
    else
        S.PushNum(XNPVOf(rate, values, dates));
}

void fn::Xirr(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double guess = 0.1;
    std::vector<double> values, dates;
    if ((AArgCount == 3 && !S.PopResFloat(guess)) || !ReadDatedFlows(S, values, dates)) return;
    if (!HasBothSigns(values) || guess <= -1) {
        S.Push(errNum);
        return;
    }
    auto f = [&](double r) { return XNPVOf(r, values, dates); };
    auto df = [&](double r) {
        double s = 0;
        for (std::size_t i = 1; i < values.size(); ++i) {
            const double e = (dates[i] - dates[0]) / 365;
            s -= e * values[i] / std::pow(1 + r, e + 1);
        }
        return s;
    };
    S.PushNum(SolveRate(f, df, guess));
}

// ---- Depreciation ------------------------------------------------------------------------------

void fn::Sln(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double cost, salvage, life;
    if (!S.PopResFloat(life) || !S.PopResFloat(salvage) || !S.PopResFloat(cost)) return;
    if (life == 0)
        S.Push(errDiv0);
    else
        S.PushNum((cost - salvage) / life);
}

void fn::Syd(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    double cost, salvage, life, per;
    if (!S.PopResFloat(per) || !S.PopResFloat(life) || !S.PopResFloat(salvage) ||
        !S.PopResFloat(cost))
        return;
    if (salvage < 0 || life <= 0 || per <= 0 || per > life)
        S.Push(errNum);
    else
        S.PushNum((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

// DDB: the declining balance at factor / life of the value at the period's start, never below
// salvage; a rate of 1 or more writes everything off in the first period.
void fn::Ddb(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double cost, salvage, life, per, factor = 2;
    if ((AArgCount == 5 && !S.PopResFloat(factor)) || !S.PopResFloat(per) || !S.PopResFloat(life) ||
        !S.PopResFloat(salvage) || !S.PopResFloat(cost))
        return;
    if (salvage < 0 || cost < 0 || per <= 0 || life <= 0 || factor <= 0 || per > life) {
        S.Push(errNum);
        return;
    }
    const double rate = factor / life;
    double dep;
    if (rate >= 1) {
        dep = per == 1 ? cost - salvage : 0;
    } else {
        const double v = cost * std::pow(1 - rate, per - 1);
        dep = std::min(rate * v, v - salvage);
    }
    S.PushNum(dep < 0 ? 0.0 : dep);
}

void fn::Vdb(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double cost, salvage, life, start, end, factor = 2;
    bool noSwitch = false;
    if ((AArgCount == 7 && !S.PopResBoolean(noSwitch)) ||
        (AArgCount >= 6 && !S.PopResFloat(factor)) || !S.PopResFloat(end) ||
        !S.PopResFloat(start) || !S.PopResFloat(life) || !S.PopResFloat(salvage) ||
        !S.PopResFloat(cost))
        return;
    if (salvage < 0 || cost < 0 || start < 0 || end < 0 || life <= 0 || factor <= 0 ||
        start > life || end > life || start > end || std::ceil(end) > kMaxVDBPeriods) {
        S.Push(errNum);
        return;
    }
    S.PushNum(rtl::DepreciationVDB(cost, salvage, life, start, end, factor, noSwitch));
}

// DB: fixed declining balance at a rate rounded to three places; the first period counts its
// months, the period after the life the rest of the last year.
void fn::Db(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t life, per, month = 12;
    double cost, salvage;
    if ((AArgCount == 5 && !S.PopResPosInt(month, 1)) || !S.PopResPosInt(per, 1) ||
        !S.PopResPosInt(life, 1) || !S.PopResFloat(salvage) || !S.PopResFloat(cost))
        return;
    double dep;
    if (!rtl::DepreciationDB(cost, salvage, life, per, month, 1, RoundRateDB, dep))
        S.Push(errValue);
    else
        S.PushNum(dep);
}

// ---- Accrued interest --------------------------------------------------------------------------

void fn::Accrint(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t basis = 0, freq = 1;
    double par = 1000, rate, settlement, first, issue;
    if ((AArgCount >= 7 && !S.PopResPosInt(basis, 0)) ||
        (AArgCount >= 6 && !S.PopResPosInt(freq, 0)) || (AArgCount >= 5 && !S.PopResFloat(par)) ||
        !S.PopResFloat(rate) || !S.PopResDateTime(settlement) || !S.PopResDateTime(first) ||
        !S.PopResDateTime(issue))
        return;
    double interest;
    if (!rtl::AccruedInterest(issue, settlement, rate, par, freq, basis, interest))
        S.Push(errNum);
    else
        S.PushNum(interest);
}

// ---- Functions that share a routine -------------------------------------------------------------

void fn::Pv(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoAnnuity(E.Stack(), xfn5PV, AArgCount);
}
void fn::Fv(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoAnnuity(E.Stack(), xfn5FV, AArgCount);
}
void fn::Nper(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoAnnuity(E.Stack(), xfn5NPER, AArgCount);
}
void fn::Pmt(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoAnnuity(E.Stack(), xfn5PMT, AArgCount);
}
void fn::Rate(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoAnnuity(E.Stack(), xfn5RATE, AArgCount);
}

} // namespace xls
