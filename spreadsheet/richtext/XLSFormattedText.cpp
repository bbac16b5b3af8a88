// One cell's rich text as pieces with fonts; its HTML spans.
#include "spreadsheet/richtext/XLSFormattedText.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <algorithm>
#include <cmath>

namespace xls {

// Holds one cell's text as a list of owned pieces, each with a borrowed font, and turns them into
// HTML spans or RTF character keywords. Both forms of Add pass their text to AddPiece, which
// appends items and cuts them at line breaks when FSplitAtCR is set, so that flag has to be set
// before the text is added. Adding never clears, so a reused object needs Clear first. FFirstFont,
// kept by the form of Add that takes runs, is what AsHTML later compares the first piece with.
TXc12Color CellColorOfRGB(uint32_t ARGB) {
    return RGBColorToXc12(0xFF000000u | (ARGB & 0xFFFFFFu));
}

int32_t RtfHalfPoints(double APoints) {
    // 10.25 points double to 20.5 and give 20, while 10.75 points double to 21.5 and give 22.
    const double v = std::nearbyint(APoints * 2); // the default rounding mode: halves to even
    // The clamp comes before the cast because converting a double outside the integer's range is
    // undefined; NaN and infinity give 0.
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -32768.0, 32767.0)) : 0;
}

// Works byte by byte on UTF-8: the bytes of a multi-byte character are all 0x80 or above, so none
// can match a case here.
std::string HTMLEscape(std::string_view AText) {
    std::string s;
    s.reserve(AText.size());
    for (char c : AText) {
        switch (c) {
        case '<':
            s += "&lt;";
            break;
        case '>':
            s += "&gt;";
            break;
        case '&':
            s += "&amp;";
            break;
        case '"':
            s += "&quot;";
            break;
        default:
            s += c;
        }
    }
    return s;
}

std::string TXLSFormattedTextItem::AsHTML() const {
    const std::string cls = FFont ? FFont->CSSSelector() : std::string("Font1");
    return "<span class=\"" + cls + "\">" + HTMLEscape(FText) + "</span>";
}

std::string TXLSFormattedTextItem::FontAsRTF() const {
    const double size = FFont ? FFont->Size : 11;
    const bool bold = FFont && FFont->Has(xfsBold);
    const bool italic = FFont && FFont->Has(xfsItalic);
    const bool underline = FFont && FFont->Underline != xulNone;
    return "\\fs" + std::to_string(RtfHalfPoints(size)) + (bold ? "\\b1" : "\\b0") +
           (italic ? "\\i1" : "\\i0") + (underline ? "\\ul1" : "\\ul0");
}

TXLSFormattedTextItem* TXLSFormattedText::GetItems(int32_t AIndex) const {
    // The item returned stays owned by the list, so Clear and Assign end its life.
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)].get();
}

// One piece: whole, or one item per line when cutting at line breaks (an empty piece then
// gives none). A line break is CR LF, a lone CR or a lone LF.
void TXLSFormattedText::AddPiece(std::string_view AText, TXc12Font* AFont, bool AKeepEmpty) {
    if (!FSplitAtCR) {
        if (!AText.empty() || AKeepEmpty)
            FItems.push_back(std::make_unique<TXLSFormattedTextItem>(AText, AFont));
        return;
    }
    while (!AText.empty()) {
        const std::size_t br = AText.find_first_of("\r\n");
        const bool newLine = br != std::string_view::npos;
        // Without a further break br is npos, and substr then takes the whole rest.
        auto item = std::make_unique<TXLSFormattedTextItem>(AText.substr(0, br), AFont);
        item->FNewLine = newLine;
        FItems.push_back(std::move(item));
        if (!newLine) break;
        // "a\r\n\nb" gives "a" and an empty piece, both flagged, then "b" unflagged. A break at
        // the very end adds no empty piece after it.
        std::size_t next = br + 1;
        if (AText[br] == '\r' && next < AText.size() && AText[next] == '\n') ++next;
        AText.remove_prefix(next);
    }
}

void TXLSFormattedText::Add(std::string_view AText, TXc12Font* AFont) {
    AddPiece(AText, AFont, false);
}

void TXLSFormattedText::Add(std::string_view AText, TXc12Font* AFont, const TXc12FontRun* ARuns,
                            int32_t ACount) {
    // Set before the empty-text return, so that no font of an earlier cell remains.
    FFirstFont = AFont;
    if (AText.empty()) return;
    if (ACount <= 0 || !ARuns) {
        AddPiece(AText, AFont, false);
        return;
    }
    // Run indexes count UTF-16 units while the text is cut in bytes, so each index is limited to
    // this length and then converted.
    const std::size_t len16 = rtl::Utf16Length(AText);
    int32_t k = 0;
    TXc12Font* font = AFont;
    // The first run is used up here when it starts the text or when there is no cell font. With
    // runs at 0 and 3 on "abcdef", the loop starts at the second run and cuts "abc", and the tail
    // is "def".
    if (ARuns[0].Index <= 0 || !AFont) font = ARuns[k++].Font;
    std::size_t pos = 0; // bytes
    for (; k < ACount; ++k) {
        const auto idx = static_cast<std::size_t>(std::max<int32_t>(ARuns[k].Index, 0));
        // An index lower than the one before gives end equal to pos, hence an empty piece instead
        // of repeated text.
        const std::size_t end = std::max(pos, rtl::Utf16PosToByte(AText, std::min(idx, len16)));
        AddPiece(AText.substr(pos, end - pos), font ? font : AFont, true);
        font = ARuns[k].Font;
        pos = end;
    }
    AddPiece(AText.substr(pos), font ? font : AFont, true);
}

void TXLSFormattedText::Assign(const TXLSFormattedText& ASource) {
    // Clearing the list first would destroy the very items to be copied.
    if (&ASource == this) return;
    FItems.clear();
    FFirstFont = ASource.FFirstFont;
    FSplitAtCR = ASource.FSplitAtCR;
    for (const auto& item : ASource.FItems)
        FItems.push_back(std::make_unique<TXLSFormattedTextItem>(item->FText, item->FFont));
}

std::string TXLSFormattedText::AsHTML(bool AIncludeFirstFont) const {
    std::string s;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const TXLSFormattedTextItem& item = *FItems[i];
        // Fonts are compared by style-sheet index, not by pointer. If either one is null the piece
        // counts as having the cell's font.
        const bool otherFont =
            FFirstFont && item.FFont && item.FFont->Index() != FFirstFont->Index();
        if (i == 0 && !AIncludeFirstFont && !otherFont)
            s += HTMLEscape(item.FText);
        else
            s += item.AsHTML();
    }
    return s;
}

} // namespace xls
