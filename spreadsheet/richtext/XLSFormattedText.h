// One cell's rich text as pieces of text, each with its style-sheet font and whether a line
// break followed it; exported as HTML spans here and as RTF by the cell RTF writer.
#pragma once

#include "spreadsheet/model/Xc12StyleItems5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// An RGB value 0x00RRGGBB as an opaque RGB cell colour, as spreadsheet files write it
// ("FFRRGGBB"), so fonts made here equal fonts read from files.
TXc12Color CellColorOfRGB(uint32_t ARGB);
// Points to the RTF half-point count: nearest integer, halves to the even neighbour.
int32_t RtfHalfPoints(double APoints);

class TXLSFormattedTextItem {
public:
    TXLSFormattedTextItem(std::string_view AText, TXc12Font* AFont) : FText(AText), FFont(AFont) {}

    // `<span class="FontN">text</span>`, the text HTML-escaped.
    std::string AsHTML() const;
    // The item's character keywords: size, bold, italic, underline, each always written.
    std::string FontAsRTF() const;
    void AddSpecialCR(char AChar) { FText += AChar; }

    std::string FText;     // UTF-8
    TXc12Font* FFont;      // the style sheet's; not owned; may be null
    bool FNewLine = false; // a line break followed this piece in the source text
};

class TXLSFormattedText {
public:
    TXLSFormattedText() = default;
    TXLSFormattedText(const TXLSFormattedText&) = delete;
    TXLSFormattedText& operator=(const TXLSFormattedText&) = delete;

    // A plain text in one font; cut at line breaks (CR LF, CR, LF) when FSplitAtCR is set.
    void Add(std::string_view AText, TXc12Font* AFont);
    // A cell's text with its own font and its font runs (Index in UTF-16 units). Text before
    // the first run takes the cell font when given, else the first run's font. Runs out of
    // order or past the text are clamped to it, so no text is lost or repeated.
    void Add(std::string_view AText, TXc12Font* AFont, const TXc12FontRun* ARuns, int32_t ACount);
    void Add(std::string_view AText, TXc12Font* AFont, const TXc12DynFontRunArray& ARuns) {
        Add(AText, AFont, ARuns.data(), static_cast<int32_t>(ARuns.size()));
    }
    // Copies texts and fonts; line-break flags start cleared.
    void Assign(const TXLSFormattedText& ASource);
    // The pieces as HTML: the first bare unless AIncludeFirstFont or its font is not the cell's,
    // every other one as a span. Text is escaped, so cell text never becomes markup.
    std::string AsHTML(bool AIncludeFirstFont) const;

    void Clear() { FItems.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TXLSFormattedTextItem* GetItems(int32_t AIndex) const;

    TXc12Font* FFirstFont = nullptr; // the cell's own font; not owned
    bool FSplitAtCR = false;

private:
    void AddPiece(std::string_view AText, TXc12Font* AFont, bool AKeepEmpty);

    std::vector<std::unique_ptr<TXLSFormattedTextItem>> FItems;
};

// Text escaped for HTML element content and attribute values.
std::string HTMLEscape(std::string_view AText);

} // namespace xls
