// The cell painter's canvas on a QPainter: the cell font's family, size, bold, italic,
// underline and colour reach the painter's font and pen.
#pragma once

#include "spreadsheet/richtext/XLSRichPainter.h"

#include <QFont>

#include <string>
#include <string_view>

class QPainter;

namespace xls {

class TXLSRichCanvasQt : public TXLSRichCanvas {
public:
    // The painter stays the caller's; ADefault is used for pieces without a font.
    TXLSRichCanvasQt(QPainter* APainter, const QFont& ADefault)
        : FPainter(APainter), FDefault(ADefault) {}

    void SetFont(const TXc12Font* AFont) override;
    int32_t TextWidth(std::string_view AText) override;
    void FontMetrics(int32_t& AAscent, int32_t& ADescent) override;
    void TextOut(int32_t AX, int32_t AY, std::string_view AText) override;

private:
    QPainter* FPainter;
    QFont FDefault;
};

// A cell (text, cell font, runs) painted in black on white into a W x H PNG, inside a
// 4-pixel margin, wrapped to the width; false when the file was not written.
bool PaintCellPng(const std::string& AFilename, int AWidth, int AHeight, std::string_view AText,
                  TXc12Font* ACellFont, const TXc12DynFontRunArray& ARuns,
                  TXc12HorizAlignment AHoriz = chaLeft, TXc12VertAlignment AVert = cvaTop);

} // namespace xls
