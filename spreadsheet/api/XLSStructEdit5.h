// The option sets of the worksheet's and workbook's structure edits (copying, moving and
// deleting cells, rows and columns) and the edit event through which the per-sheet lists that
// live outside the worksheet (autofilter, drawing anchors and the like) follow those edits.
#pragma once

#include "spreadsheet/model/XLSCellAreas5.h"

#include <cstdint>
#include <functional>

namespace xls {

enum TCopyCellsOption : std::uint8_t {
    ccoAdjustCells,       // moved formulas are adjusted by the move's offsets
    ccoLockStartRow,      // adjustment keeps the first row of areas in place
    ccoForceAdjust,       // not consulted
    ccoCopyValues,        // the cells themselves are copied or moved
    ccoCopyClearFormulas, // copied formulas become their cached values
    ccoCopyShapes,        // the edit event is raised for the drawing
    ccoCopyNotes,         // notes follow (within one sheet)
    ccoCopyCondFmt,       // conditional formats follow
    ccoCopyValidations,   // data validations follow
    ccoCopyMerged         // merged areas follow
};
// A set of TCopyCellsOption: bit (1 << option).
using TCopyCellsOptions = std::uint16_t;
constexpr TCopyCellsOptions CopyOpt(TCopyCellsOption A) {
    return static_cast<TCopyCellsOptions>(1u << A);
}
// Values, shapes, notes, conditional formats, validations and merged areas, no adjusting:
// what whole rows and columns are copied and moved with.
constexpr TCopyCellsOptions XLS_COPY_ROWCOL = 1000;
// The workbook's default set: the above with ccoAdjustCells.
constexpr TCopyCellsOptions XLS_COPY_DEFAULT = 0x3E9;

enum TXLSDeleteOption : std::uint8_t {
    xdoCellValues,
    xdoFormats,
    xdoComments,
    xdoDataValidations,
    xdoConditionalFormats,
    xdoAutofilters,
    xdoDrawing
};
// A set of TXLSDeleteOption: bit (1 << option).
using TXLSDeleteOptions = std::uint8_t;
constexpr TXLSDeleteOptions DelOpt(TXLSDeleteOption A) {
    return static_cast<TXLSDeleteOptions>(1u << A);
}
constexpr TXLSDeleteOptions XLS_DELETE_ALL = 0x7F;

// One structure edit of a sheet, as told to the lists that follow it.
enum TXLSSheetEditKind : std::uint8_t {
    xsekInsertRows,    // Row1..Row2 are the new rows; what stood there on moved down
    xsekDeleteRows,    // Row1..Row2 are gone; what stood below moved up
    xsekInsertColumns, // Col1..Col2 are the new columns; what stood there on moved right
    xsekDeleteColumns, // Col1..Col2 are gone; what stood right of them moved left
    xsekMove,          // the rectangle's contents moved by DeltaCol, DeltaRow
    xsekCopy,          // the rectangle's contents copied by DeltaCol, DeltaRow
    xsekDelete         // the rectangle's contents deleted with Options
};

struct TXLSSheetEdit {
    TXLSSheetEditKind Kind = xsekMove;
    int32_t Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0; // zero-based, inclusive
    int32_t DeltaCol = 0, DeltaRow = 0;
    TXLSDeleteOptions Options = 0; // xsekDelete only
};

// Called after the sheet's cells, formulas, merged areas, hyperlinks, validations and
// conditional formats have followed the edit.
using TXLSSheetEditEvent = std::function<void(const TXLSSheetEdit&)>;

// Every area of the list follows ACount lines (rows with ARows, else columns) inserted before
// line AAt: an area from AAt on moves, one that spans AAt grows; areas are cut at the sheet's
// edge and dropped when pushed past it. The areas keep their objects.
void InsertLinesInAreas(TBaseCellAreas& AAreas, bool ARows, int32_t AAt, int32_t ACount);
// Lines AFirst..ALast deleted: cut out of every area, later areas move back, areas wholly
// inside dropped.
void DeleteLinesInAreas(TBaseCellAreas& AAreas, bool ARows, int32_t AFirst, int32_t ALast);

class TXLSMoveCopyList;
class TXLSMoveCopyItem;
// A carried item's formulas rewritten for its new place: relative references move by the
// offset from the source item's first area to the copy's.
using TCarryFormulas = std::function<void(const TXLSMoveCopyItem& ASource, TXLSMoveCopyItem& ACopy,
                                          int32_t ADeltaCol, int32_t ADeltaRow)>;
// The validations or conditional formats of the source rectangle of another sheet's list,
// cut to it and moved so that its corner lands on ADestCol/ADestRow; the landing rectangle
// is first cut out of this list's own items. Nothing when the source holds none.
void CarryAreaItems(const TXLSMoveCopyList& AFrom, TXLSMoveCopyList& ATo, int32_t ACol1,
                    int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow,
                    const TCarryFormulas& AFormulas = {});

} // namespace xls
