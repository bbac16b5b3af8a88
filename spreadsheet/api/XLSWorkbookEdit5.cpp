// The workbook's structure edits by sheet index, and the copies and moves of cells, rows,
// columns and sheets between two sheets of the workbook.
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>

namespace xls {

namespace {

// A validation's or rule's formula text of sheet ASrc as it reads on sheet ADest with its
// relative references moved by the offsets; a text that does not compile stays as it is.
std::string ShiftFormulaText(TXLSFormulaHandler& AFormulas, TXc12Manager& AManager,
                             const std::string& AText, int32_t ASrc, int32_t ADest,
                             int32_t ADeltaCol, int32_t ADeltaRow) {
    if (AText.empty() || (ADeltaCol == 0 && ADeltaRow == 0)) return AText;
    TXLSPtgBytes ptgs;
    int32_t size = 0;
    try {
        size = AFormulas.EncodeFormula(AText, ptgs, ASrc);
    } catch (const EXLSError&) {
        return AText;
    }
    if (size <= 0) return AText;
    AFormulas.AdjustCell(ptgs.data(), size, ADeltaCol, ADeltaRow, false);
    return AFormulas.DecodeFormula(&AManager.Worksheets().GetItems(ADest).Cells(), ADest,
                                   ptgs.data(), size, true);
}

// The cells of an area of ASrc (inside the sheet) copied onto ADest moved by the deltas, row by
// row and column by column: a source cell is copied (its formula adjusted or made a value as
// the options say), an empty one deletes the cell it lands on, and landings outside the sheet
// are skipped. Only the cells of both sheets are read, never every position of the area.
void CopyAreaCells(TXLSWorksheet& ASrc, TXLSWorksheet& ADest, int32_t ACol1, int32_t ARow1,
                   int32_t ACol2, int32_t ARow2, int32_t ADeltaCol, int32_t ADeltaRow,
                   TCopyCellsOptions AOptions) {
    if (ACol2 < ACol1 || ARow2 < ARow1) return;
    if (int64_t{ACol1} + ADeltaCol > XLS_MAXCOL || int64_t{ARow1} + ADeltaRow > XLS_MAXROW ||
        int64_t{ACol2} + ADeltaCol < 0 || int64_t{ARow2} + ADeltaRow < 0)
        return; // nothing lands on the sheet
    TXLSCellMMU& from = ASrc.MMUCells();
    TXLSCellMMU& to = ADest.MMUCells();
    auto has = [&](TCopyCellsOption O) { return (AOptions & CopyOpt(O)) != 0; };
    // One row of the area at a time: the source's cells from ACol1 and the destination's
    // cells where they land, as columns of the source; the rest of the row holds nothing on
    // either side.
    std::vector<std::pair<int32_t, bool>> cols; // (column, the source holds a cell)
    auto copyRow = [&](int32_t ARow) {
        const int32_t row = ARow + ADeltaRow;
        cols.clear();
        from.ForEachCellIn(
            ACol1, ARow, ACol2, ARow,
            [&](int32_t ACol, int32_t, const TXLSCellItem&) { cols.emplace_back(ACol, true); });
        to.ForEachCellIn(ACol1 + ADeltaCol, row, ACol2 + ADeltaCol, row,
                         [&](int32_t ACol, int32_t, const TXLSCellItem&) {
                             cols.emplace_back(ACol - ADeltaCol, false);
                         });
        // By column, a source cell before a destination cell at the same place.
        std::sort(cols.begin(), cols.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const int32_t c = cols[i].first, col = c + ADeltaCol;
            if (i > 0 && cols[i - 1].first == c) continue;
            if (!InsideExtent(col, row)) continue;
            if (!cols[i].second) { // an empty source cell deletes its destination
                to.DeleteCell(col, row);
                continue;
            }
            TXLSCellCopy copy = from.CopyCell(c, ARow);
            to.InsertCell(col, row, copy);
            from.FreeCell(copy);
            if (!to.IsFormula(col, row)) continue;
            if (has(ccoCopyClearFormulas))
                to.ClearFormulaKeepValue(col, row);
            else if (has(ccoAdjustCells) || has(ccoLockStartRow))
                ADest.AdjustCell(c, ARow, col, row, has(ccoLockStartRow));
        }
    };
    // The rows where the source holds a row or the destination one the copy lands on, top to
    // bottom; rows landing above the sheet are passed over.
    for (int32_t r = std::max(ARow1, -ADeltaRow); r <= ARow2 && r + ADeltaRow <= XLS_MAXROW;) {
        int32_t a = from.NextRow(r);
        int32_t b = to.NextRow(r + ADeltaRow);
        if (b >= 0) b -= ADeltaRow;
        const int32_t next = a < 0 ? b : b < 0 ? a : std::min(a, b);
        if (next < 0 || next > ARow2) break;
        copyRow(next);
        r = next + 1;
    }
}

} // namespace

void TXLSWorkbook::InsertRows(int32_t ASheet, int32_t ARow, int32_t ARowCount) {
    Items(ASheet)->InsertRows(ARow, ARowCount);
}
void TXLSWorkbook::DeleteRows(int32_t ASheet, int32_t ARow1, int32_t ARow2) {
    Items(ASheet)->DeleteRows(ARow1, ARow2);
}
void TXLSWorkbook::ClearRows(int32_t ASheet, int32_t ARow1, int32_t ARow2) {
    Items(ASheet)->ClearRows(ARow1, ARow2);
}
void TXLSWorkbook::InsertColumns(int32_t ASheet, int32_t ACol, int32_t AColCount) {
    Items(ASheet)->InsertColumns(ACol, AColCount);
}
void TXLSWorkbook::DeleteColumns(int32_t ASheet, int32_t ACol1, int32_t ACol2) {
    Items(ASheet)->DeleteColumns(ACol1, ACol2);
}
void TXLSWorkbook::ClearColumns(int32_t ASheet, int32_t ACol1, int32_t ACol2) {
    Items(ASheet)->ClearColumns(ACol1, ACol2);
}
void TXLSWorkbook::DeleteCells(int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                               int32_t ARow2, TXLSDeleteOptions AOptions) {
    Items(ASheet)->DeleteCells(ACol1, ARow1, ACol2, ARow2, AOptions);
}
void TXLSWorkbook::DeleteCells(int32_t ASheet, const TBaseCellAreas& AAreas,
                               TXLSDeleteOptions AOptions) {
    for (int32_t i = 0; i < AAreas.Count(); ++i) {
        const TCellArea& a = AAreas.Items(i);
        DeleteCells(ASheet, a.Col1(), a.Row1(), a.Col2(), a.Row2(), AOptions);
    }
}

bool TXLSWorkbook::CopyCells(int32_t ASrcSheet, const TBaseCellAreas& ASrcAreas, int32_t ADestSheet,
                             int32_t ADestCol, int32_t ADestRow, bool) {
    if (ASrcAreas.Count() >= 2) {
        FManager->Errors()->Warning("Copy", 6004);
        return false;
    }
    const TCellArea& a = ASrcAreas.Items(0); // an empty list raises the index error
    CopyCells(ASrcSheet, a.Col1(), a.Row1(), a.Col2(), a.Row2(), ADestSheet, ADestCol, ADestRow);
    return true;
}

void TXLSWorkbook::CopyCells(int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                             int32_t ARow2, int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow,
                             TCopyCellsOptions AOptions, bool) {
    TXLSWorksheet& src = *Items(ASrcSheet);
    TXLSWorksheet& dest = *Items(ADestSheet);
    if (ASrcSheet == ADestSheet) {
        if (ACol1 != ADestCol || ARow1 != ADestRow)
            src.CopyCells(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions);
        return;
    }
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    ACol1 = std::max(ACol1, 0), ARow1 = std::max(ARow1, 0);
    ACol2 = std::min(ACol2, XLS_MAXCOL), ARow2 = std::min(ARow2, XLS_MAXROW);
    const int32_t dc = ADestCol - ACol1, dr = ADestRow - ARow1;
    auto has = [&](TCopyCellsOption O) { return (AOptions & CopyOpt(O)) != 0; };
    if (has(ccoCopyValues)) {
        // Both sheets' used areas are brought up to date first, as callers of a copy read them.
        src.CalcDimensions();
        dest.CalcDimensions();
        CopyAreaCells(src, dest, ACol1, ARow1, ACol2, ARow2, dc, dr, AOptions);
    }
    if (has(ccoCopyMerged)) {
        TCellAreas parts;
        src.MergedCells().FillAndClipHitList(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, parts);
        dest.AddMergedAreas(parts);
    }
    auto shift = [&](const std::string& AText, int32_t ADeltaCol, int32_t ADeltaRow) {
        return ShiftFormulaText(*FFormulas, *FManager, AText, ASrcSheet, ADestSheet, ADeltaCol,
                                ADeltaRow);
    };
    if (has(ccoCopyValidations))
        CarryAreaItems(
            src.Validations(), dest.Validations(), ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow,
            [&](const TXLSMoveCopyItem&, TXLSMoveCopyItem& ACopy, int32_t dc, int32_t dr) {
                auto& v = static_cast<TXc12DataValidation&>(ACopy);
                v.Formula1 = shift(v.Formula1, dc, dr);
                v.Formula2 = shift(v.Formula2, dc, dr);
            });
    if (has(ccoCopyCondFmt))
        CarryAreaItems(
            src.ConditionalFormats(), dest.ConditionalFormats(), ACol1, ARow1, ACol2, ARow2,
            ADestCol, ADestRow,
            [&](const TXLSMoveCopyItem&, TXLSMoveCopyItem& ACopy, int32_t dc, int32_t dr) {
                auto& f = static_cast<TXc12ConditionalFormatting&>(ACopy);
                for (int32_t i = 0; i < f.CfRules.Count(); ++i)
                    for (int32_t k = 0; k < TXc12CfRule::FormulaMaxCount(); ++k)
                        if (const std::string& t = f.CfRules[i].GetFormulas(k); !t.empty())
                            f.CfRules[i].SetFormulas(k, shift(t, dc, dr));
            });
}

void TXLSWorkbook::MoveCells(int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                             int32_t ARow2, int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow,
                             TCopyCellsOptions AOptions) {
    if (ASrcSheet == ADestSheet) {
        Items(ASrcSheet)->MoveCells(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions);
        return;
    }
    TXLSWorksheet& src = *Items(ASrcSheet);
    Items(ADestSheet); // the index is checked before anything changes
    bool merged = (AOptions & CopyOpt(ccoCopyMerged)) != 0;
    if (merged) { // a merged area the move would split refuses it before anything changes
        TSolidCellAreas probe;
        probe.Assign(src.MergedCells());
        probe.Delete(ACol1, ARow1, ACol2, ARow2);
    }
    CopyCells(ASrcSheet, ACol1, ARow1, ACol2, ARow2, ADestSheet, ADestCol, ADestRow, AOptions);
    if (merged) src.MergedCells().Delete(ACol1, ARow1, ACol2, ARow2);
    // The validations and conditional formats carried leave the source.
    int32_t c1 = std::min(ACol1, ACol2), r1 = std::min(ARow1, ARow2);
    int32_t c2 = std::max(ACol1, ACol2), r2 = std::max(ARow1, ARow2);
    if (AOptions & CopyOpt(ccoCopyValidations)) {
        src.Validations().DeleteLocal(c1, r1, c2, r2);
    }
    if (AOptions & CopyOpt(ccoCopyCondFmt)) {
        src.ConditionalFormats().DeleteLocal(c1, r1, c2, r2);
    }
    if ((AOptions & CopyOpt(ccoCopyValues)) == 0) return;
    TXLSCellMMU& cells = src.MMUCells();
    std::vector<std::pair<int32_t, int32_t>> gone;
    cells.ForEachCellIn(c1, r1, c2, r2, [&](int32_t ACol, int32_t ARow, const TXLSCellItem&) {
        gone.emplace_back(ACol, ARow);
    });
    for (auto [c, r] : gone)
        cells.DeleteCell(c, r);
}

void TXLSWorkbook::CopyColumnHeaders(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2,
                                     int32_t ADestSheet, int32_t ADestCol) {
    TXLSColumns& from = Items(ASrcSheet)->Columns();
    TXLSColumns& to = Items(ADestSheet)->Columns();
    TXLSColumnPieces list = from.CopyHitList(ACol1, ACol2);
    from.OffsetList(list, ADestCol - ACol1);
    to.InsertList(list);
}

void TXLSWorkbook::CopyColumns(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet,
                               int32_t ADestCol) {
    if (ASrcSheet == ADestSheet) return Items(ASrcSheet)->CopyColumns(ACol1, ACol2, ADestCol);
    int32_t c1, r1, c2, r2;
    GetSheetExtent(ASrcSheet, c1, r1, c2, r2);
    CopyCells(ASrcSheet, ACol1, 0, ACol2, r2, ADestSheet, ADestCol, 0);
    CopyColumnHeaders(ASrcSheet, ACol1, ACol2, ADestSheet, ADestCol);
}

void TXLSWorkbook::MoveColumns(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet,
                               int32_t ADestCol) {
    if (ASrcSheet == ADestSheet) return Items(ASrcSheet)->MoveColumns(ACol1, ACol2, ADestCol);
    int32_t c1, r1, c2, r2;
    GetSheetExtent(ASrcSheet, c1, r1, c2, r2);
    MoveCells(ASrcSheet, ACol1, r1, ACol2, r2, ADestSheet, ADestCol, r1);
    CopyColumnHeaders(ASrcSheet, ACol1, ACol2, ADestSheet, ADestCol);
    Items(ASrcSheet)->Columns().ClearColumns(ACol1, ACol2);
}

void TXLSWorkbook::CopyRows(int32_t ASrcSheet, int32_t ARow1, int32_t ARow2, int32_t ADestSheet,
                            int32_t ADestRow) {
    if (ASrcSheet == ADestSheet) return Items(ASrcSheet)->CopyRows(ARow1, ARow2, ADestRow);
    int32_t c1, r1, c2, r2;
    GetSheetExtent(ASrcSheet, c1, r1, c2, r2);
    CopyCells(ASrcSheet, 0, ARow1, c2, ARow2, ADestSheet, 0, ADestRow);
    Items(ADestSheet)
        ->MMUCells()
        .CopyRowHeaders(Items(ASrcSheet)->MMUCells(), ARow1, ARow2, ADestRow);
}

void TXLSWorkbook::MoveRows(int32_t ASrcSheet, int32_t ARow1, int32_t ARow2, int32_t ADestSheet,
                            int32_t ADestRow) {
    if (ASrcSheet == ADestSheet) return Items(ASrcSheet)->MoveRows(ARow1, ARow2, ADestRow);
    int32_t c1, r1, c2, r2;
    GetSheetExtent(ASrcSheet, c1, r1, c2, r2);
    MoveCells(ASrcSheet, c1, ARow1, c2, ARow2, ADestSheet, c1, ADestRow);
    TXLSCellMMU& src = Items(ASrcSheet)->MMUCells();
    Items(ADestSheet)->MMUCells().CopyRowHeaders(src, ARow1, ARow2, ADestRow);
    src.ClearRowHeaders(ARow1, ARow2);
}

void TXLSWorkbook::CopySheet(int32_t ASrcSheet, int32_t ADestSheet) {
    TXLSWorksheet& src = *Items(ASrcSheet);
    TXLSWorksheet& dest = *Items(ADestSheet);
    if (ASrcSheet == ADestSheet) return;
    int32_t c1, r1, c2, r2;
    GetSheetExtent(ASrcSheet, c1, r1, c2, r2);
    CopyCells(ASrcSheet, c1, r1, c2, r2, ADestSheet, c1, r1, 0x1E8);
    CopyColumnHeaders(ASrcSheet, c1, c2, ADestSheet, c1);
    dest.MMUCells().CopyRowHeaders(src.MMUCells(), r1, r2, r1);
    dest.MergedCells().Assign(src.MergedCells());
    dest.Validations().Assign(src.Validations());
    dest.ConditionalFormats().Assign(src.ConditionalFormats());
}

} // namespace xls
