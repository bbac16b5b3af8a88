// The relative cell cursor: a handle on a rectangular area of one worksheet through which
// charts, pivot caches and pivot tables read and write cells. The area arithmetic, relative and
// current-cell addressing and the reference texts live here; every operation that touches a
// cell, the sheet's name or formatting is a slot that the workbook interface implements over
// its worksheet.
#pragma once

#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXLSSharedItemsValue;
class TXLSCmdFormatValues;
class TXLSRelCellsList;

// One cell as a row read gives it (TXLSRowReader). A stored text comes as its shared-string
// index (SST >= 0; the reader's SharedText gives the text), any other text in Text.
struct TXLSRowCell {
    TXLSCellType Type = xctNone;
    bool IsDate = false; // a number shown as a date or time
    bool Boolean = false;
    TXc12CellError Error = errUnknown;
    double Number = 0;
    int32_t SST = -1;
    std::string Text;
};

// Reads a cursor's area row by row, the values the cursor's getters answer. The worksheet must
// not change while a reader is in use.
class TXLSRowReader {
public:
    virtual ~TXLSRowReader() = default;
    // The cells of columns Col1..Col2 of the row, one per column (xctNone where none is).
    virtual void Read(int32_t ARow, std::vector<TXLSRowCell>& ACells) = 0;
    // The text of a shared-string index a read gave.
    virtual std::string SharedText(int32_t ASST) const = 0;
};

// A TXc12Data so that the class factory can make the workbook interface's cursors.
class TXLSRelCells : public TXc12Data {
public:
    // The single cell A1, Expand on, AutoExtend off, no command list.
    TXLSRelCells() = default;
    TXLSRelCells(int32_t ACol, int32_t ARow) : TXLSRelCells(ACol, ARow, ACol, ARow) {}
    // The corners as given (neither ordered nor checked; Valid tells).
    TXLSRelCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2)
        : FCol1(ACol1), FRow1(ARow1), FCol2(ACol2), FRow2(ARow2) {}
    TXLSRelCells(const TXLSRelCells&) = delete;
    TXLSRelCells& operator=(const TXLSRelCells&) = delete;
    // Leaves the list that tracks it.
    ~TXLSRelCells() override;

    // ---- Slots. Positions are absolute and zero-based. Without a worksheet the getters
    // answer false, 0, the empty text, nullptr or xctNone. A setter grows the area to the cell
    // first (DoAutoExtend) when AutoExtend is on.

    // A new cursor over the same worksheet with default fields (the area is not copied).
    virtual std::unique_ptr<TXLSRelCells> Clone() const = 0;
    virtual bool GetAsBoolean(int32_t ACol, int32_t ARow) const = 0;
    virtual double GetAsFloat(int32_t ACol, int32_t ARow) const = 0;
    // The value as text, unformatted.
    virtual std::string GetAsString(int32_t ACol, int32_t ARow) const = 0;
    virtual TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const = 0;
    // A stored cell with a format and no value.
    virtual bool GetAsBlank(int32_t ACol, int32_t ARow) const = 0;
    // No cell at all at the position (a blank cell is not empty).
    virtual bool GetAsEmpty(int32_t ACol, int32_t ARow) const = 0;
    // The value as its number format shows it.
    virtual std::string GetAsFmtString(int32_t ACol, int32_t ARow) const = 0;
    // A new shared item of the cell's kind (a date for a date-formatted number), owned by
    // the caller; nullptr for a missing cell.
    virtual std::unique_ptr<TXLSSharedItemsValue> GetAsSharedItem(int32_t ACol,
                                                                  int32_t ARow) const = 0;
    virtual TXLSCellType GetCellType(int32_t ACol, int32_t ARow) const = 0;
    virtual bool GetIsDateTime(int32_t ACol, int32_t ARow) const = 0;
    // A reader of the area's rows; this one asks the getters cell by cell, a worksheet's
    // cursor walks its packed rows.
    virtual std::unique_ptr<TXLSRowReader> RowReader() const;
    virtual void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) = 0;
    virtual void SetAsFloat(int32_t ACol, int32_t ARow, double AValue) = 0;
    virtual void SetAsString(int32_t ACol, int32_t ARow, std::string_view AValue) = 0;
    virtual void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) = 0;
    // Makes the cell a blank cell (AValue is not used).
    virtual void SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) = 0;
    // Stores the value by its kind; the value stays the caller's; a blank changes nothing.
    virtual void SetAsSharedItem(int32_t ACol, int32_t ARow,
                                 const TXLSSharedItemsValue& AValue) = 0;
    // Values, formats, comments, validations, conditional formats, autofilters and drawings.
    virtual void ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;
    virtual void AutoWidthCol(int32_t ACol) = 0;
    // "???" without a worksheet.
    virtual std::string SheetName() const = 0;
    virtual int32_t SheetIndex() const = 0;
    // A formatting edit on the cursor's worksheet with an empty pending format.
    virtual void BeginCommand() = 0;
    // Applies the recorded commands (and empties the list) over the area, a cell or an area.
    virtual void ApplyCommand() = 0;
    virtual void ApplyCommand(int32_t ACol, int32_t ARow) = 0;
    virtual void ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;

    // ---- Area
    int32_t Col1() const { return FCol1; }
    int32_t Row1() const { return FRow1; }
    int32_t Col2() const { return FCol2; }
    int32_t Row2() const { return FRow2; }
    void SetCol1(int32_t A) { FCol1 = A; }
    void SetRow1(int32_t A) { FRow1 = A; }
    void SetCol2(int32_t A) { FCol2 = A; }
    void SetRow2(int32_t A) { FRow2 = A; }
    void SetArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // 0 <= Col1 <= Col2 <= 16,383 and 0 <= Row1 <= Row2 <= 1,048,575.
    bool Valid() const;
    bool IsArea() const { return FCol1 != FCol2 || FRow1 != FRow2; }
    bool Hit(int32_t ACol, int32_t ARow) const;
    // The reference text is a list of areas: "(...)".
    bool IsList() const;
    int32_t GetCols() const { return FCol2 - FCol1 + 1; }
    int32_t GetRows() const { return FRow2 - FRow1 + 1; }
    int32_t GetColCount() const { return GetCols(); }
    int32_t GetRowCount() const { return GetRows(); }
    void SetCols(int32_t ACount) { FCol2 = FCol1 + ACount - 1; }
    void SetRows(int32_t ACount) { FRow2 = FRow1 + ACount - 1; }
    void SetColCount(int32_t ACount) { SetCols(ACount); }
    void SetRowCount(int32_t ACount) { SetRows(ACount); }
    void IncCols(int32_t ABy) { FCol2 += ABy; }
    void IncRows(int32_t ABy) { FRow2 += ABy; }
    // Grows the area to include the cell.
    void DoAutoExtend(int32_t ACol, int32_t ARow);
    // Clones over one absolute row (columns Col1..Col2) or one column (rows Row1..Row2).
    std::unique_ptr<TXLSRelCells> CloneRow(int32_t ARow) const;
    std::unique_ptr<TXLSRelCells> CloneCol(int32_t ACol) const;

    bool AutoExtend() const { return FAutoExtend; }
    void SetAutoExtend(bool A) { FAutoExtend = A; }
    bool Expand() const { return FExpand; }
    void SetExpand(bool A) { FExpand = A; }
    // The workbook's recorded formatting commands (not owned), set by the implementation.
    TXLSCmdFormatValues* Command() const { return FCommand; }
    void SetCommand(TXLSCmdFormatValues* A) { FCommand = A; }

    // ---- Current cell (absolute)
    int32_t CurrCol() const { return FCurrCol; }
    int32_t CurrRow() const { return FCurrRow; }
    void SetCurrCol(int32_t A) { FCurrCol = A; }
    void SetCurrRow(int32_t A) { FCurrRow = A; }
    // Offsets from the top-left corner; a negative offset means the first column or row.
    void SettCurrent(int32_t ACol, int32_t ARow);
    // One step right / down; with Expand the right / bottom edge moves along. Step counts
    // other than one are not used by anything.
    void IncCol(int32_t ABy = 1);
    void IncRow(int32_t ABy = 1);
    bool GetAsBooleanCurr() const { return GetAsBoolean(FCurrCol, FCurrRow); }
    double GetAsFloatCurr() const { return GetAsFloat(FCurrCol, FCurrRow); }
    std::string GetAsStringCurr() const { return GetAsString(FCurrCol, FCurrRow); }
    TXc12CellError GetAsErrorCurr() const { return GetAsError(FCurrCol, FCurrRow); }
    void SetAsBooleanCurr(bool A) { SetAsBoolean(FCurrCol, FCurrRow, A); }
    void SetAsFloatCurr(double A) { SetAsFloat(FCurrCol, FCurrRow, A); }
    void SetAsStringCurr(std::string_view A) { SetAsString(FCurrCol, FCurrRow, A); }
    void SetAsErrorCurr(TXc12CellError A) { SetAsError(FCurrCol, FCurrRow, A); }

    // ---- Relative positions: offsets from (Col1, Row1), added as they are
    bool GetAsBooleanRel(int32_t ACol, int32_t ARow) const;
    double GetAsFloatRel(int32_t ACol, int32_t ARow) const;
    std::string GetAsStringRel(int32_t ACol, int32_t ARow) const;
    TXc12CellError GetAsErrorRel(int32_t ACol, int32_t ARow) const;
    std::unique_ptr<TXLSSharedItemsValue> GetAsSharedItemRel(int32_t ACol, int32_t ARow) const;
    TXLSCellType GetCellTypeRel(int32_t ACol, int32_t ARow) const;
    void SetAsBooleanRel(int32_t ACol, int32_t ARow, bool AValue);
    void SetAsFloatRel(int32_t ACol, int32_t ARow, double AValue);
    void SetAsErrorRel(int32_t ACol, int32_t ARow, TXc12CellError AValue);
    void SetAsSharedItemRel(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue);
    // These three read a column offset of -1 as the first column and -2 as the last, and a
    // row offset of -1 / -2 as the first / last row.
    void SetAsStringRel(int32_t ACol, int32_t ARow, std::string_view AValue);
    void ApplyCommandRel(int32_t ACol, int32_t ARow);
    void ApplyCommandRel(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    bool EqualRel(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) const;

    // ---- Whole area
    void ClearAll() { ClearAll(FCol1, FRow1, FCol2, FRow2); }
    void AutoWidthCols();
    // The first row (or, when the area is not wider than high, the first column), at most
    // AMaxSize values: numbers as single precision, texts as formatted. Answers the count.
    int32_t GetFloatArray(std::vector<float>& AArray, int32_t AMaxSize) const;
    int32_t GetStrArray(std::vector<std::string>& AArray, int32_t AMaxSize) const;
    // Every cell's formatted text row by row, each followed by a blank, trimmed of blanks and
    // control characters at both ends.
    std::string AsText() const;
    // The stored cell against a shared item: blank with blank, Boolean, error code, text (case
    // matters) or number (a date value matches the same serial), exactly; anything else false.
    bool Equal(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) const;

    // ---- Reference texts
    // 'Sheet'!A1:B2, or 'Sheet'!A1 for one cell.
    std::string GetRef() const;
    // 'Sheet'!$A$1:$B$2; a list text is answered as it was given.
    std::string GetRefAbs() const;
    // 'Sheet'!$A$1:$C$1: the area's first row, absolute.
    std::string RefTopRow() const;
    // A1:B2 without the sheet.
    std::string GetShortRef() const;
    // Parses an area, cell, whole columns or whole rows (a sheet prefix is dropped); sets the
    // corners only when the text parses.
    void SetRef(std::string_view AText);
    // The text the model root made the cursor from (set through Set_FRef).
    const std::string& GetFRef() const { return FRefText; }
    void Set_FRef(std::string AText) { FRefText = std::move(AText); }
    // 'Name' with inner quotes doubled; a name given in quotes is unquoted first.
    static std::string QuotedSheetname(std::string_view AName);

private:
    friend class TXLSRelCellsList;
    int32_t RelCol(int32_t ACol) const;
    int32_t RelRow(int32_t ARow) const;

    std::string FRefText;
    int32_t FCol1 = 0, FRow1 = 0, FCol2 = 0, FRow2 = 0;
    int32_t FCurrCol = 0, FCurrRow = 0;
    bool FAutoExtend = false;
    bool FExpand = true;
    TXLSCmdFormatValues* FCommand = nullptr;
    TXLSRelCellsList* FList = nullptr; // the list that tracks the cursor, not owned
};

// Cursors tracked but not owned (those the model root made for chart and drawing references):
// a cursor leaves the list when it is freed; the list lets its cursors go when it is cleared
// or freed, and they live on with their owners.
class TXLSRelCellsList {
public:
    TXLSRelCellsList() = default;
    TXLSRelCellsList(const TXLSRelCellsList&) = delete;
    TXLSRelCellsList& operator=(const TXLSRelCellsList&) = delete;
    ~TXLSRelCellsList() { Clear(); }

    // A cursor tracked by another list moves to this one.
    void Add(TXLSRelCells* ACells);
    void Remove(TXLSRelCells* ACells);
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TXLSRelCells* Items(int32_t AIndex) const;

private:
    std::vector<TXLSRelCells*> FItems;
};

} // namespace xls
