// Simple tags: a cell text with formatting tags in angle brackets ("<b>Bold</b> <c:FF0000>red")
// parsed into the plain text and font runs whose fonts are found in, or added to, the workbook's
// style sheet.
//
// A tag runs from a "<" to the first ">" after it; "<>" stands for a literal "<". The tag's
// first character decides (lower case only): b, i, u switch bold, italic, underline on; /b, /i,
// /u switch them off; "c", a separator and a hexadecimal RGB value or "auto" set the colour;
// "f", a separator and a name set the font; "s", a separator and whole points set the size.
// Other tags are ignored. A bad tag is error 6005 of the workbook's error manager: with an
// event or a list taking it, parsing goes on and the tag has no effect; otherwise it raises.
#pragma once

#include "spreadsheet/model/Xc12StyleItems5.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

class TXc12Manager;
class TXc12DataStyleSheet;

inline constexpr uint32_t XLS_SIMPLETAG_AUTOCOLOR = 0xF0000000u;
inline constexpr int32_t XLSERR_INVALID_SIMPLE_TAG = 6005;

class TXLSFontRunBuilder {
public:
    explicit TXLSFontRunBuilder(TXc12Manager* AManager);

    // Formatting back to the defaults and no runs; the text stays.
    void Clear();
    // Parses; the results are FText and FRuns (each run takes one use of its font).
    void FromSimpleTags(std::string_view AText);

    // Applies one tag (the text between the brackets).
    void DoSimpleTag(std::string_view ATag);
    // The font in force: the default font with the builder's formatting, an equal font of the
    // style sheet when there is one, else a new one; one use more.
    TXc12Font* MakeFont();

    std::string FText;
    TXc12DynFontRunArray FRuns;
    bool FBold = false, FItalic = false, FUnderline = false;
    int32_t FSize = 0;                         // whole points; 0: the default font's
    std::string FFontName;                     // empty: the default font's
    uint32_t FColor = XLS_SIMPLETAG_AUTOCOLOR; // 0x00RRGGBB

private:
    void TagError(const std::string& AText);
    void AppendRun(int32_t AIndex);

    TXc12Manager* FManager;
    TXc12DataStyleSheet* FStyles;
};

// The simple tags that give the text's runs (Index in UTF-16 units) back when parsed: before
// each run the tags of what differs from the run before it (the first run from ADefault, the
// style sheet's default font, as the builder starts): b, /b, i, /i, u, /u, "c:RRGGBB" or
// "c:auto", "f:name", "s:points" (rounded to whole points); each "<" of the text as "<>".
std::string FontRunsToSimpleTags(std::string_view AText, const TXc12DynFontRunArray& ARuns,
                                 const TXc12Font& ADefault);

} // namespace xls
