// Copying cells and sheets from another workbook: formats, strings and formulas are carried
// over by content, so that they mean in this workbook what they meant in the source.
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <cstring>

namespace xls {

// Carries cells, merged areas, columns and row records from one workbook into another, where style
// indexes, fonts, strings and names have different owners. Formats and fonts are matched by
// content and added only when no equal one exists, so repeated copies reuse them. Formulas travel
// as text: compiled and decoded in the source, the global names they use added here, then compiled
// again in the destination. Copying a whole sheet goes through the area copy first and then
// rebuilds the column and row records with translated styles. Format 0 stands in for a style index
// that is out of range or empty.
int32_t TXLSWorkbook::ExternStyle(TXLSWorkbook& ASrcXLS, int32_t AStyle) {
    TXc12XFs& from = ASrcXLS.Manager()->StyleSheet().XFs();
    if (AStyle <= 0 || AStyle >= from.Count() || !from.Items(AStyle)) return 0;
    const TXc12XF& xf = *from.Items(AStyle);
    TXc12XFs& to = FManager->StyleSheet().XFs();
    TXc12XF* found = to.Find(xf);
    return (found ? found : to.AddExtern(xf))->Index();
}

// Walks the name ids found in the tokens. Deleted, sheet-local and unnamed entries are passed
// over, and a global name already present here keeps its own definition, so the copied formula
// then takes this workbook's meaning of it.
void TXLSWorkbook::AddMissingNames(TXLSWorkbook& ASrcXLS, const std::uint8_t* APtgs,
                                   int32_t ASize) {
    TIntegerList used;
    if (!ASrcXLS.Formulas()->CollectNames(used, APtgs, ASize)) return;
    for (int32_t i = 0; i < used.Count(); ++i) {
        int32_t id = used.Items(i);
        if (id < 0 || id >= ASrcXLS.Names().Count()) continue;
        const TXc12DefinedName& n = *ASrcXLS.Names()[id];
        if (n.Deleted || n.LocalSheetId != -1 || n.Name().empty()) continue;
        if (FNames->FindId(n.Name(), -1) >= 0) continue;
        TXc12DefinedName* added = FNames->Add(n.Name(), -1);
        added->SetContent(n.GetContent());
        // Compiled only after its content is set, so the definition resolves against this
        // workbook's sheets and names.
        CompileName(*added);
    }
}

void TXLSWorkbook::CopyCells(TXLSWorkbook& ASrcXLS, int32_t ASrcSheet, int32_t ACol1, int32_t ARow1,
                             int32_t ACol2, int32_t ARow2, int32_t ADestSheet, int32_t ADestCol,
                             int32_t ADestRow, bool ANoFormat) {
    TXLSWorksheet& src = *ASrcXLS.Items(ASrcSheet);
    TXLSWorksheet& dest = *Items(ADestSheet);
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    // Taken after the corners are put in order: columns 5 to 2 copied to column 10 become 2 to 5
    // with dc = 8, so column 5 lands on 13.
    const int32_t dc = ADestCol - ACol1, dr = ADestRow - ARow1;
    TXLSCellMMU& from = src.MMUCells();
    TXLSCellMMU& to = dest.MMUCells();
    // Positions are gathered before any work, because the loop below compiles source formulas and
    // writes cells while it runs. Empty source positions are not listed, so the destination cells
    // they would land on stay as they are.
    std::vector<std::pair<int32_t, int32_t>> cells; // (row, col), row by row
    from.ForEachCellIn(
        ACol1, ARow1, ACol2, ARow2,
        [&](int32_t ACol, int32_t ARow, const TXLSCellItem&) { cells.emplace_back(ARow, ACol); });
    TXc12DataSST& sst = FManager->SST();
    TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
    for (auto [row, col] : cells) {
        int32_t c = col + dc, r = row + dr;
        TXLSCellItem item;
        if (!InsideExtent(c, r) || !from.FindCell(col, row, item)) continue;
        int32_t style = ANoFormat ? 0 : ExternStyle(ASrcXLS, from.GetStyle(item));
        TXLSCellType kind = from.CellType(item);
        // Relies on the formula kinds standing next to each other in the enumeration, from float
        // to error.
        if (kind >= xctFloatFormula && kind <= xctErrorFormula) {
            // The text in the package form resolves sheets and names by their names here.
            const std::uint8_t* ptgs = nullptr;
            src.CompileFormula(col, row);
            // Looked up again because compiling may have changed the stored cell; the tokens must
            // come from its present state.
            from.FindCell(col, row, item);
            int32_t size = from.GetFormulaPtgs(item, ptgs);
            std::string text =
                size > 0 ? ASrcXLS.Formulas()->DecodeFormula(&from, ASrcSheet, ptgs, size, true)
                         : from.GetFormula(item);
            // Must come before the destination compiles the text, which looks these names up here.
            if (size > 0) AddMissingNames(ASrcXLS, ptgs, size);
            from.FindCell(col, row, item);
            switch (kind) {
            case xctFloatFormula:
                to.AddFormula(c, r, style, text, from.GetFormulaValFloat(item));
                break;
            case xctStringFormula:
                to.AddFormula(c, r, style, text, std::string_view(from.GetFormulaValString(item)));
                break;
            case xctBooleanFormula:
                to.AddFormula(c, r, style, text, from.GetFormulaValBoolean(item));
                break;
            default:
                to.AddFormula(c, r, style, text, from.GetFormulaValError(item));
                break;
            }
            // The text still holds the references of the source position, so relative ones are
            // moved by the same offset as the cell: =A1 in B2 copied to D5 (dc = 2, dr = 3)
            // becomes =C4. A formula that does not compile, or that lands on its own position, is
            // not adjusted.
            if (dest.CompileFormula(c, r) && (dc != 0 || dr != 0))
                dest.AdjustCell(col, row, c, r, false);
            continue;
        }
        to.DeleteCell(c, r);
        switch (kind) {
        case xctBlank:
            to.StoreBlank(c, r, style);
            break;
        case xctBoolean:
            to.StoreBoolean(c, r, style, from.GetBoolean(item));
            break;
        case xctError:
            to.StoreError(c, r, style, from.GetError(item));
            break;
        case xctString: {
            TXc12DynFontRunArray mapped;
            // The runs come back pointing at fonts of the source's style sheet, so they can't be
            // stored here until each pointer is replaced.
            std::string text = from.GetString(item, mapped);
            if (mapped.empty()) {
                to.StoreString(c, r, style, text);
                break;
            }
            // Each run's font found or added in this style sheet.
            for (std::size_t k = 0; k < mapped.size(); ++k) {
                TXc12Font* f = mapped[k].Font;
                if (!f) continue;
                TXc12Font* here = fonts.Find(*f);
                if (!here) {
                    auto copy = std::make_unique<TXc12Font>();
                    copy->Assign(*f);
                    here = fonts.Add(std::move(copy));
                }
                mapped[k].Font = here;
            }
            // Added to this string table only once the runs name fonts of this workbook; the cell
            // then refers to the resulting entry.
            to.StoreString(c, r, style, sst.AddFormattedString(text, mapped));
            break;
        }
        default:
            to.StoreFloat(c, r, style, from.GetFloat(item));
            break;
        }
    }
    // Merged areas of the area are added beside the destination's own.
    TCellAreas parts;
    src.MergedCells().FillAndClipHitList(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, parts);
    dest.AddMergedAreas(parts);
}

void TXLSWorkbook::CopySheet(TXLSWorkbook& ASrcXLS, int32_t ASrcSheet, int32_t ADestSheet) {
    TXLSWorksheet& src = *ASrcXLS.Items(ASrcSheet);
    TXLSWorksheet& dest = *Items(ADestSheet);
    dest.Xc12Sheet()->SheetFormatPr().Assign(src.Xc12Sheet()->SheetFormatPr());
    // The used area is recalculated before its last column and row are read, since they bound both
    // the cell copy and the row loop.
    src.CalcDimensions();
    int32_t lastCol = src.LastCol(), lastRow = src.LastRow();
    // Source and destination both start at 0, 0, so both offsets are zero and formulas keep their
    // references.
    CopyCells(ASrcXLS, ASrcSheet, 0, 0, lastCol, lastRow, ADestSheet, 0, 0);
    dest.Columns().Clear();
    TXc12Columns& cols = src.Xc12Sheet()->Columns();
    for (int32_t i = 0; i < cols.Count(); ++i) {
        const TXc12Column& col = *cols.GetItems(i);
        // A one-element list holding a copy of the record, so changing its style leaves the source
        // column untouched.
        TXLSColumnPieces one{col};
        int32_t style = ExternStyle(ASrcXLS, col.Style ? col.Style->Index() : 0);
        one.front().Style = FManager->StyleSheet().XFs().Items(style);
        FManager->StyleSheet().XFEditor().UseStyle(one.front().Style);
        dest.Columns().InsertList(one);
    }
    // Row records: height, options and level as they are, the format found here.
    TXLSCellMMU& from = src.MMUCells();
    TXLSCellMMU& to = dest.MMUCells();
    // Jumps from one stored row to the next instead of counting through gaps: with rows 2 and 7
    // stored, r goes 2, 7, then negative, which ends the loop.
    for (int32_t r = from.NextRow(0); r >= 0 && r <= lastRow; r = from.NextRow(r + 1)) {
        TXLSMMURowHeader h;
        if (!from.GetRowHeader(r, h)) continue;
        // The index in the copied header counts in the source's style sheet, so it is translated
        // before the header is written here.
        h.Style = static_cast<uint16_t>(ExternStyle(ASrcXLS, h.Style));
        to.SetRowHeader(r, h);
    }
}

} // namespace xls
