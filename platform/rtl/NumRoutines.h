// Run-time routines both formula engines share: the annuity equation and its solutions,
// depreciation, accrued interest and its day counts, and statistics of double arrays.
#pragma once

#include <span>

namespace rtl {

// The annuity equation pv*(1+r)^n + pmt*(1+r*t)*((1+r)^n-1)/r + fv = 0 (pv + pmt*n + fv = 0 for
// r = 0), t = 1 for payments at the start of periods; each routine solves it for one term.
double AnnuityFV(double r, double n, double pmt, double pv, int t);
double AnnuityPV(double r, double n, double pmt, double fv, int t);
double AnnuityPMT(double r, double n, double pv, double fv, int t);
double AnnuityNPER(double r, double pmt, double pv, double fv, int t);
// Newton's method from 10 %; NaN when it does not converge.
double AnnuityRATE(double n, double pmt, double pv, double fv, int t);
// The interest part of payment per (1-based) of n.
double AnnuityIPMT(double r, int per, int n, double pv, double fv, int t);

// The depreciation between periods AStart and AEnd of an asset's life ALife. Period by period
// from the start of the life: declining balance at AFactor / ALife, switching (unless ANoSwitch)
// to straight line over the remaining life once that gives more, never below the salvage value;
// a period cut by AStart or AEnd counts with the part of it that lies inside. Runs ceil(AEnd)
// periods: callers bound AEnd.
double DepreciationVDB(double ACost, double ASalvage, double ALife, double AStart, double AEnd,
                       double AFactor, bool ANoSwitch);

// Fixed declining balance depreciation of period APeriod (1-based; APeriod = ALife + 1 is the
// part of a year left after the life) of an asset with a life of ALife years whose first year
// has AMonths months. The rate is 1 - (ASalvage / ACost)^(1 / ALife), a salvage of 0 taken as
// 0.001, rounded to three decimals by ARoundRate (each engine rounds by its own rule). False,
// AResult untouched, when ACost <= 0, ASalvage > ACost, ALife < AMinLife, APeriod > ALife + 1
// or AMonths > 12; callers pass positive ALife, APeriod and AMonths.
bool DepreciationDB(double ACost, double ASalvage, int ALife, int APeriod, int AMonths,
                    int AMinLife, double (*ARoundRate)(double), double& AResult);

// The interest a security accrues from AIssue to ASettlement: ARate * APar times the days
// between them over the days of the settlement's year, both counted by ABasis. False, AResult
// untouched, when ARate or APar is not positive, AFrequency is not 1, 2 or 4, ABasis lies
// outside 0-4 or the issue is not before the settlement.
bool AccruedInterest(double AIssue, double ASettlement, double ARate, double APar, int AFrequency,
                     int ABasis, double& AResult);

// Accrued interest's day counts by basis (0 US 30/360, 1 actual/actual, 2 actual/360,
// 3 actual/365, 4 European 30/360): the days from AStart to AEnd, and the days of the year that
// holds ADate; 0 for any other basis.
int CoupDaysBetween(double AStart, double AEnd, int ABasis);
int CoupDaysYear(double ADate, int ABasis);

// The mean and the sum of squared deviations from it, summed in long double; an empty array
// gives NaN for the mean.
long double Mean(std::span<const double> v);
long double SumSqDev(std::span<const double> v);

} // namespace rtl
