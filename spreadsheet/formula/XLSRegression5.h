// The least-squares line of the regression worksheet functions (LINEST, LOGEST, TREND, GROWTH):
// a straight line y = B1 x + B0, or on the logarithms of y the curve y = B0 B1^x.
#pragma once

#include <cstdint>
#include <vector>

namespace xls {

// A fitted line and its statistics. A statistic without degrees of freedom is not a number.
struct TLinEstData {
    double B0 = 0;    // intercept (0 for a fit through the origin)
    double B1 = 0;    // slope
    double seB0 = 0;  // standard error of the intercept (not a number without an intercept)
    double seB1 = 0;  // standard error of the slope
    double R2 = 0;    // coefficient of determination
    double sigma = 0; // standard error of the y estimate
    double SSr = 0;   // regression sum of squares
    double SSe = 0;   // residual sum of squares
    double F0 = 0;    // F statistic
    int32_t df = 0;   // degrees of freedom of the residuals
};

// The fit of AKnownY on AKnownX (equal lengths); AConst false fits through the origin. False
// with ALF all zero when the x values or the y values do not vary (about the origin without an
// intercept).
bool LinEst(const std::vector<double>& AKnownY, const std::vector<double>& AKnownX,
            TLinEstData& ALF, bool AErrorStats, bool AConst = true);
// The same fit on the natural logarithms of the y values, B0 and B1 turned back by exp; AConst
// false fixes B0 at 1. False also for a y value that is not above 0.
bool LogEst(const std::vector<double>& AKnownY, const std::vector<double>& AKnownX,
            TLinEstData& ALF, bool AErrorStats, bool AConst = true);

} // namespace xls
