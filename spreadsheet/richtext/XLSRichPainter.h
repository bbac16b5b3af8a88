// The rich text of one cell placed in a rectangle of a canvas: cut at line breaks, laid out in
// rows (broken at blanks, an over-wide word by characters), placed by the cell's alignment.
// The canvas is abstract; a QPainter adapter lives in the qt folder.
#pragma once

#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/richtext/XLSFormattedText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// What the painter needs of a canvas, in its pixels.
class TXLSRichCanvas {
public:
    virtual ~TXLSRichCanvas() = default;
    // The font of the following calls: family, size, bold, italic, underline and colour of a
    // cell font; null for the canvas's default.
    virtual void SetFont(const TXc12Font* AFont) = 0;
    virtual int32_t TextWidth(std::string_view AText) = 0;
    // Extent of the current font above and below the baseline.
    virtual void FontMetrics(int32_t& AAscent, int32_t& ADescent) = 0;
    // Text with its baseline at AY.
    virtual void TextOut(int32_t AX, int32_t AY, std::string_view AText) = 0;
};

// One laid-out row: from byte CP1 (1-based) of item CR1 to byte CP2 (inclusive) of item CR2.
struct TXLSRichRow {
    int32_t CR1 = 0, CR2 = 0;
    int32_t CP1 = 1, CP2 = 0;
    int32_t Width = 0, Height = 0, LineGap = 0, Ascent = 0, Descent = 0;
};

class TXLSRichPainter {
public:
    explicit TXLSRichPainter(TXLSRichCanvas* ACanvas);

    // The cell's text, its format (alignment and cell font; may be null) and its font runs;
    // replaces the text given before.
    void AssignText(std::string_view S, const TXc12XF* XF, const TXc12FontRun* FR,
                    int32_t FontRunCount);
    // The height of the text laid out for a width.
    int32_t CalcHeight(int32_t APaintWidth);
    // The width of the widest line.
    int32_t CalcWidth();
    // Lays the text out for the rectangle's width and draws it there.
    void DrawText(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2);

    TXc12HorizAlignment HorizAlign() const { return FHorizAlign; }
    void SetHorizAlign(TXc12HorizAlignment A) { FHorizAlign = A; }
    TXc12VertAlignment VertAlign() const { return FVertAlign; }
    void SetVertAlign(TXc12VertAlignment A) { FVertAlign = A; }
    int32_t RowCount() const { return FRowCount; }
    const TXLSRichRow& Rows(int32_t AIndex) const {
        return FRows[static_cast<std::size_t>(AIndex)];
    }
    // A row's text, its pieces joined.
    std::string RowText(int32_t AIndex) const;
    const TXLSFormattedText& CharRuns() const { return FCharRuns; }
    int32_t TotHeight() const { return FTotHeight; }
    int32_t CalcX(int32_t AX1, int32_t AX2, const TXLSRichRow& ARow) const;
    int32_t CalcY(int32_t AY1, int32_t AY2) const;

private:
    void Paginate();
    void SetItemFont(const TXLSFormattedTextItem& AItem);
    void DrawCharRun(const TXLSFormattedTextItem& AItem, int32_t AStart, int32_t ACount,
                     int32_t& AX, int32_t AY);

    TXLSRichCanvas* FCanvas; // not owned
    const TXc12XF* FXF = nullptr;
    TXc12HorizAlignment FHorizAlign = chaGeneral;
    TXc12VertAlignment FVertAlign = cvaTop;
    int32_t FTotHeight = 0;
    int32_t FPaintWidth = 0;
    TXLSFormattedText FCharRuns;
    std::vector<TXLSRichRow> FRows;
    int32_t FRowCount = 0;
};

} // namespace xls
