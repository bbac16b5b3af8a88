// The cell formatting of the area import: a cell's font, number format and wrap text merged into
// its format, rows raised to their largest font, columns widened to their table cells.
#pragma once

#include "spreadsheet/model/Xc12StyleItems5.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace xls {

// Fonts of a rich cell by the UTF-16 position where each begins.
using TXLSDocFontRuns = std::vector<std::pair<int32_t, std::unique_ptr<TXc12Font>>>;

class TXc12Manager;
class TXc12DataWorksheet;

class TXLSDocAreaFormatter {
public:
    TXLSDocAreaFormatter(TXc12Manager* AManager, TXc12DataWorksheet* ASheet)
        : FManager(AManager), FSheet(ASheet) {}

    // The cell's font; the row is raised to the font's size plus 4 points when lower and
    // without a height of its own.
    void SetFont(int32_t ACol, int32_t ARow, const TXc12Font& AFont);
    // A built-in number format by id.
    void SetNumFmt(int32_t ACol, int32_t ARow, int32_t AId);
    void SetWrapText(int32_t ACol, int32_t ARow);
    // The row raised for the largest of the fonts of a rich cell.
    void RaiseRow(int32_t ARow, const TXLSDocFontRuns& AFonts);
    void RaiseRow(int32_t ARow, double APoints);
    // The column at least APoints wide.
    void WidenColumn(int32_t ACol, double APoints);

private:
    template <class F> void Edit(int32_t ACol, int32_t ARow, F AChange);

    TXc12Manager* FManager;
    TXc12DataWorksheet* FSheet;
};

} // namespace xls
