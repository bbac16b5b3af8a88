// Number routines of the worksheet functions that more than one family uses.
#include "spreadsheet/formula/XLSMathRoutines5.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace xls {

double XLSRoundDecimal(double AValue, int ADigits) {
    if (AValue == 0 || !std::isfinite(AValue)) return AValue;
    // The 15 significant digits d0.d1...d14 and the exponent of d0.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(AValue));
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);
    // Digits whose place value is at least 10^-ADigits are kept.
    const int keep = exponent + ADigits + 1;
    if (keep >= 15) return AValue;
    if (keep < 0) return 0;
    long long n = keep == 0 ? 0 : std::stoll(digits.substr(0, static_cast<std::size_t>(keep)));
    if (digits[static_cast<std::size_t>(keep)] >= '5') ++n;
    std::snprintf(buf, sizeof buf, "%llde%d", n, -ADigits);
    const double r = std::strtod(buf, nullptr);
    return AValue < 0 ? -r : r;
}

double XLSRound15(double AValue) {
    if (AValue == 0 || !std::isfinite(AValue)) return AValue;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", AValue);
    return std::strtod(buf, nullptr);
}

} // namespace xls
