// Number routines of the worksheet functions that more than one family uses.
#pragma once

namespace xls {

// AValue rounded to ADigits decimal places (negative: to tens, hundreds...), a half away from
// zero, on the decimal value of its 15 significant digits: 0.125 to 2 places is 0.13 and 25 to
// -1 places is 30, although neither half is exact in binary.
double XLSRoundDecimal(double AValue, int ADigits);

// AValue rounded to 15 significant digits, the digits a cell shows: a product such as
// 4.35 * 100 = 434.99999999999994 becomes 435 before it is cut to a whole number.
double XLSRound15(double AValue);

} // namespace xls
