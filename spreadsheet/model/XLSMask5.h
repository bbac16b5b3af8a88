// Number-format masks: a format code of up to four sections (positive; negative; zero; text)
// parsed into tokens and used to turn a number into the text a spreadsheet shows.
// Covers digit placeholders (0 # ?), decimals, thousands and scaling commas, percent,
// scientific and engineering exponents, fractions, literals and quoted strings, colours,
// conditions ([>100]), currency tags ([$kr-41D]), dates, times, elapsed times and AM/PM.
// Output follows the TFormatSettings given to the mask; nothing process-wide is read or changed.
#pragma once

#include "platform/rtl/FormatSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

enum TMaskEntity : std::uint8_t {
    meNone,
    meLitteral,
    meString,
    mePlace,
    meSpace,
    meZero,
    meYear2,
    meYear4,
    meMonthDig1,
    meMonthDig2,
    meMonthShort,
    meMonthName,
    meMonthChar,
    meDayDig1,
    meDayDig2,
    meDayShort,
    meDayName,
    meHourDig1,
    meHourDig2,
    meHourDig1AmPm,
    meHourDig2AmPm,
    meHourElapsed,
    meMinuteDig1,
    meMinuteDig2,
    meMinuteElapsed,
    meSecondDig1,
    meSecondDig2,
    meSecondElapsed,
    meStrAmPmUpp,
    meStrAmPmLow,
    meStrap,
    meDecimalPos,
    mePercentPos,
    meFirstDigitPlace,
    meRightIndent,
    // Beyond the classic set: the exponent mark (its sign in Str) and a fraction's slash.
    meExponent,
    meFractionSlash
};

enum TMaskFlag : std::uint8_t {
    mfGeneral,
    mfThousand,
    mfDecimals,
    mfPercent,
    mfScientific,
    mfIsDateTime,
    mfZero,
    mfFraction
};

struct TMaskFlags {
    std::uint16_t Bits = 0;
    bool Has(TMaskFlag f) const { return (Bits >> f) & 1; }
    void Set(TMaskFlag f) { Bits |= static_cast<std::uint16_t>(1u << f); }
    void Clear(TMaskFlag f) { Bits &= static_cast<std::uint16_t>(~(1u << f)); }
};

// One token. Str holds a literal's character (UTF-8) or a string's text; for meStrap the
// letter case of the code's "a/p".
struct TMaskData {
    TMaskEntity Entity = meNone;
    std::string Str;
};

// A section's condition ("[>100]"); Op 0 when it has none.
struct TMaskCondition {
    char Op = 0; // '<' '>' '=' 'l' (<=) 'g' (>=) 'n' (<>)
    double Value = 0;
    bool Matches(double v) const;
};

struct TFormatData {
    bool Present = false; // an empty but present section shows nothing
    std::vector<TMaskData> Data;
    uint32_t Color = 0; // 0xRRGGBB, 0 unless a colour tag set it
    TMaskFlags Flags;
    int32_t DataDecimalPos = -1; // token index of the decimal point, -1 when none
    int32_t DecimalCount = 0;    // placeholders after the decimal point (mantissa only)
    int32_t Div1000Cnt = 0;      // scaling commas after the last placeholder, at most 4
    TMaskCondition Condition;
    int32_t Denominator = 0; // a fraction's fixed denominator ("?/8"), 0 when it has places
    // A plain section whose tokens are texts, a run of "0"/"#" integer places, optionally a
    // decimal point and only "0" places after it, then texts: rendered without walking its
    // tokens. Prefix and Suffix hold the texts around the digits, IntBegin/IntEnd the token
    // range of the integer places.
    bool Simple = false;
    int32_t IntBegin = 0, IntEnd = 0;
    std::string Prefix, Suffix;
};

// A parsed code: the code as kept after the replacements of SetMask, and its sections. Made
// once per code and shared by the masks set to it; never changed after it is made.
struct TParsedMask {
    std::string Mask;
    std::array<TFormatData, 4> Formats;
};

class TExcelMask {
public:
    explicit TExcelMask(const rtl::TFormatSettings& AFormatSettings);

    const std::string& Mask() const { return Parsed().Mask; }
    // Parses a code. Throws EXLSError "Format string more than 255 characters" for a longer
    // code (the previous sections stay). Each thread keeps up to 64 codes it parsed, so setting
    // a code parsed before costs a look-up.
    void SetMask(std::string_view AValue);
    std::string FormatNumber(double AValue);
    // Section 0 exists and is a date or time section.
    bool IsDateTime() const;
    // The colour of the section the last FormatNumber used.
    uint32_t Color() const { return FColor; }
    // Drops every section (the code stays).
    void ClearData();
    // Sections 0 to 3; absent before a code is set.
    const std::array<TFormatData, 4>& Formats() const { return Parsed().Formats; }

    int32_t Index = 0; // kept for the caller

private:
    static void AddMask(TFormatData& F, int AIndex, std::string_view S);
    static std::shared_ptr<const TParsedMask> Parse(std::string_view ACode);
    const TParsedMask& Parsed() const;
    int ChooseSection(double AValue, bool& AAbsolute) const;

    const rtl::TFormatSettings* FFs;
    std::shared_ptr<const TParsedMask> FParsed; // nullptr: no code set
    uint32_t FColor = 0;
};

} // namespace xls
