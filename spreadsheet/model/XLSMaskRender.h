// Rendering of one parsed number-format section: numbers, scientific, fractions, dates.
#pragma once

#include "spreadsheet/model/XLSMask5.h"

#include <string>

namespace xls {

// The text of X by section F (present and parsed). Numbers are rounded on their decimal form at
// 15 significant digits, halves away from zero (2.675 with two decimals is 2.68).
std::string RenderSection(const TFormatData& F, double X, const rtl::TFormatSettings& fs);

// The decimal form of a non-negative value to `decimals` places: integer digits without leading
// zeros ("" for zero) and exactly `decimals` fraction digits.
void DecimalFixed(double AValue, int decimals, std::string& AInt, std::string& AFrac);

// Sets F.Simple, and with it the texts and the token range the quick layout of a plain
// section uses; called once a section is parsed.
void MarkSimple(TFormatData& F);

} // namespace xls
