// The cell formatting of the area import, through the style sheet's format editor.
#include "spreadsheet/richtext/XLSDocAreaFormatter.h"

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace xls {

// The cell's format copied, changed and put back as an equal existing format or a new one.
template <class F> void TXLSDocAreaFormatter::Edit(int32_t ACol, int32_t ARow, F AChange) {
    TXLSCellMMU& cells = FSheet->Cells();
    TXc12DataStyleSheet& styles = FManager->StyleSheet();
    TXLSCellItem c;
    const bool found = cells.FindCell(ACol, ARow, c);
    const int32_t style = found ? cells.GetStyle(c) : 0;
    TXc12XFEditor& editor = styles.XFEditor();
    editor.BeginEdit(styles.XFs().Items(style));
    AChange(editor);
    const int32_t result = editor.EndEdit()->Index();
    if (result == style) return;
    if (found)
        cells.SetStyle(ACol, ARow, c, result);
    else
        cells.SetStyle(ACol, ARow, result);
}

void TXLSDocAreaFormatter::SetFont(int32_t ACol, int32_t ARow, const TXc12Font& AFont) {
    Edit(ACol, ARow, [&](TXc12XFEditor& E) {
        E.SetFontName(AFont.Name);
        E.SetFontSize(AFont.Size);
        E.SetFontStyle(AFont.Style);
        E.SetFontUnderline(AFont.Underline);
        E.SetFontColorRGB(Xc12ColorToRGB(AFont.Color, 0));
    });
    RaiseRow(ARow, AFont.Size);
}

void TXLSDocAreaFormatter::SetNumFmt(int32_t ACol, int32_t ARow, int32_t AId) {
    const std::string mask = FManager->StyleSheet().NumFmts().Items(AId)->Value;
    Edit(ACol, ARow, [&](TXc12XFEditor& E) { E.SetNumberFormat(mask); });
}

void TXLSDocAreaFormatter::SetWrapText(int32_t ACol, int32_t ARow) {
    TXLSCellMMU& cells = FSheet->Cells();
    const TXc12XF* xf = FManager->StyleSheet().XFs().Items(cells.GetStyle(ACol, ARow));
    const TXc12AlignmentOptions options = xf ? xf->Alignment().Options : 0;
    Edit(ACol, ARow, [&](TXc12XFEditor& E) {
        E.SetAlignOptions(static_cast<TXc12AlignmentOptions>(options | (1u << foWrapText)));
    });
}

void TXLSDocAreaFormatter::RaiseRow(int32_t ARow, const TXLSDocFontRuns& AFonts) {
    double size = 0;
    for (const auto& [pos, font] : AFonts)
        size = std::max(size, font->Size);
    RaiseRow(ARow, size);
}

void TXLSDocAreaFormatter::RaiseRow(int32_t ARow, double APoints) {
    TXLSCellMMU& cells = FSheet->Cells();
    TXLSMMURowHeader h;
    if (!cells.GetRowHeader(ARow, h) || (h.Options & (1u << xroCustomHeight))) return;
    const double twips = std::clamp((APoints + 4) * 20, 0.0, 8190.0);
    if (h.Height >= twips) return;
    h.Height = static_cast<uint16_t>(std::lround(twips));
    cells.SetRowHeader(ARow, h);
}

} // namespace xls

namespace xls {

// Column records stay sorted and apart: a record covering the column is cut around it (each
// piece holding a use of the format), a column without a record gets one with the default
// format. Widths are in standard-font characters, from points at the sheet's resolution.
void TXLSDocAreaFormatter::WidenColumn(int32_t ACol, double APoints) {
    if (!(APoints > 0)) return;
    TXc12DataStyleSheet& styles = FManager->StyleSheet();
    int32_t ppiX = 96, ppiY = 96;
    styles.PixelsPerInchXY(ppiX, ppiY);
    const int32_t digit = styles.StdFontWidth() > 0 ? styles.StdFontWidth() : 7;
    const double pixels = std::min(APoints, 4000.0) / 72 * ppiX;
    const double width = std::ceil((pixels + 5) / digit * 256) / 256;

    TXc12Columns& columns = FSheet->Columns();
    std::vector<std::unique_ptr<TXc12Column>> list;
    bool covered = false;
    for (int32_t i = 0; i < columns.Count(); ++i) {
        const TXc12Column* c = columns.GetItems(i);
        if (!c) continue;
        auto copy = [&](int32_t AMin, int32_t AMax) {
            auto p = std::make_unique<TXc12Column>();
            p->Assign(*c);
            p->Min = AMin;
            p->Max = AMax;
            list.push_back(std::move(p));
        };
        if (c->Min > ACol || c->Max < ACol || c->Width >= width) {
            covered = covered || (c->Min <= ACol && c->Max >= ACol);
            copy(c->Min, c->Max);
            continue;
        }
        covered = true;
        if (c->Min < ACol) copy(c->Min, ACol - 1);
        copy(ACol, ACol);
        list.back()->Width = width;
        list.back()->Options |= 1u << xcoCustomWidth;
        if (c->Max > ACol) copy(ACol + 1, c->Max);
    }
    if (!covered) {
        // The default width: the sheet's, else 8.43 characters and the padding.
        const double defWidth = columns.DefColWidth > 0 ? columns.DefColWidth : 9.140625;
        if (defWidth >= width) return;
        auto p = std::make_unique<TXc12Column>();
        p->Min = p->Max = ACol;
        p->Width = width;
        p->Options = 1u << xcoCustomWidth;
        p->Style = styles.XFs().Items(0);
        list.push_back(std::move(p));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& A, const auto& B) { return A->Min < B->Min; });
    // Every record in the new list holds a use of its format; the old ones give theirs back.
    for (const auto& p : list)
        if (p->Style) styles.XFEditor().UseStyle(p->Style);
    for (int32_t i = 0; i < columns.Count(); ++i)
        if (const TXc12Column* c = columns.GetItems(i); c && c->Style)
            styles.XFEditor().FreeStyle(c->Style);
    columns.Clear();
    for (auto& p : list) {
        TXc12XF* xf = p->Style;
        columns.Add(std::move(p), xf);
    }
}

} // namespace xls
