// The cell store of one worksheet: cells as packed items in the row vectors of XLSMMU5.h.
// Item code (XLate): bits 0-4 the kind, bit 6 (0x40) a 16-bit style word (the cell format's
// position) comes first, bit 7 extended (formulas). Kinds: 1 blank, 2/3/4 integer of 8/16/32
// bits, 5 int32 x 100, 6 int32 x 10,000, 7 single (read only), 8 double, 9/10 shared-string
// index of 16/32 bits, 11 boolean byte, 12 error byte.
// Row header (bytes 10..19 of a vector): Options u8, Style u16, OutlineLevel u8, Height u16
// (twentieths of a point), SpanC1 u16, SpanC2 u16; default: 0, 0, 0, 300, 0xFFFF, 0xFFFF.
// Every cell holds one use of its cell format (format 0 without a style word) and a string
// cell one use of its shared string; every row vector one use of its header's format.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/cells/XLSFormulaHelper.h"
#include "spreadsheet/cells/XLSMMU5.h"
#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/Xc12StyleItems5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXc12DataSST;
class TXc12DataStyleSheet;

enum TXLSRowOption : std::uint8_t {
    xroHidden,
    xroCustomHeight,
    xroCollapsed,
    xroThickTop,
    xroThickBottom,
    xroPhonetic
};

struct TXLSMMURowHeader {
    std::uint8_t Options = 0;
    uint16_t Style = 0;
    std::uint8_t OutlineLevel = 0;
    uint16_t Height = 300;
    uint16_t SpanC1 = 0xFFFF;
    uint16_t SpanC2 = 0xFFFF;

    static TXLSMMURowHeader Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
    bool operator==(const TXLSMMURowHeader&) const = default;
};

// A found cell: its code and the address of its item (valid until the next change).
struct TXLSCellItem {
    std::uint8_t XLate = 0;
    std::uint8_t* Data = nullptr;
};

constexpr std::uint8_t XLS_STYLE_FLAG = 0x40;

// A detached copy of a cell (CopyCell): its code and its item's bytes. A copy of a string cell
// holds one use of its string until FreeCell.
struct TXLSCellCopy {
    std::uint8_t XLate = 0; // 0: no cell was there
    std::vector<std::uint8_t> Bytes;
};

// The position of a walk over the cells (BeginIterate ... IterateNext).
struct TXLSCellMMUIterate {
    int32_t Col = -1;     // -1 before the first cell of a row
    int32_t Row = -1;     // -1 when the walk is over
    int32_t LastRow = -1; // the last row to visit
    bool Ended = true;    // the walk is over (Row is then -1)
    std::uint8_t* RowHeader = nullptr;
    TXLSCellItem Cell;
};

TXLSCellType XLateToCellType(std::uint8_t AXLate);

// The bytes of a cell item: its code's kind, the value's place and its bytes read unaligned.
namespace cellitem {

enum : std::uint8_t {
    kBlank = 1,
    kInt8 = 2,
    kInt16 = 3,
    kInt32 = 4,
    kCent = 5,
    kTenThousandth = 6,
    kSingle = 7,
    kDouble = 8,
    kSST16 = 9,
    kSST32 = 10,
    kBoolean = 11,
    kError = 12
};

template <class T> T Get(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint8_t Kind(std::uint8_t AXLate) {
    return AXLate & 0x1F;
}

// The address of the value: after an extended item's length and kind, and after a style word.
inline const std::uint8_t* ValueOf(const TXLSCellItem& C) {
    const std::uint8_t* p = C.Data;
    if (C.XLate & 0x80) p += 3;
    if (C.XLate & XLS_STYLE_FLAG) p += 2;
    return p;
}

} // namespace cellitem

// The kind (2..8) and value bits a number is stored with: a compact form only when it reads
// back as the same double (bit for bit), else the double. NaN and infinities raise EXLSError.
std::uint8_t EncodeNumber(double AValue, int64_t& ABits);
// The value of a number item of kind AKind (2..8, as listed above); AData is the value's
// address. Inline: row walks decode every number they meet.
inline double DecodeNumber(std::uint8_t AKind, const std::uint8_t* AData) {
    using namespace cellitem;
    switch (AKind) {
    case kInt8:
        return static_cast<int8_t>(AData[0]);
    case kInt16:
        return Get<int16_t>(AData);
    case kInt32:
        return Get<int32_t>(AData);
    // One correctly rounded division; the encoder keeps a scaled form only when this gives
    // back the very same double.
    case kCent:
        return Get<int32_t>(AData) / 100.0;
    case kTenThousandth:
        return Get<int32_t>(AData) / 10000.0;
    case kSingle:
        return Get<float>(AData);
    case kDouble:
        return Get<double>(AData);
    default:
        return 0;
    }
}

// A worksheet's cell store; the class factory of the workbook interface hands each worksheet one.
class TXLSCellMMU final : public TXc12CellStore {
public:
    TXLSCellMMU(int32_t ASheetIndex, TXc12DataSST* ASST, TXc12DataStyleSheet* AStyles);
    ~TXLSCellMMU() override;
    TXLSCellMMU(const TXLSCellMMU&) = delete;
    TXLSCellMMU& operator=(const TXLSCellMMU&) = delete;

    // Drops every cell and row, releasing their uses.
    void Clear() override;
    TXLSCellMMU& Cells() override { return *this; }

    // ---- Storing into empty positions. Positions outside the sheet and format positions
    // that are no cell format raise EXLSError; nothing is changed then.
    void StoreBlank(int32_t ACol, int32_t ARow, int32_t AStyle);
    void StoreBoolean(int32_t ACol, int32_t ARow, int32_t AStyle, bool AValue);
    void StoreError(int32_t ACol, int32_t ARow, int32_t AStyle, TXc12CellError AValue);
    void StoreFloat(int32_t ACol, int32_t ARow, int32_t AStyle, double AValue);
    void StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t ASSTIndex);
    void StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AValue);

    // ---- Finding and reading
    bool FindCell(int32_t ACol, int32_t ARow, TXLSCellItem& ACell) const;
    bool EmptyCell(int32_t ACol, int32_t ARow) const;
    TXLSCellType CellType(const TXLSCellItem& ACell) const { return XLateToCellType(ACell.XLate); }
    int32_t GetStyle(const TXLSCellItem& ACell) const {
        if (!(ACell.XLate & XLS_STYLE_FLAG)) return 0;
        // after an extended item's length and kind
        return cellitem::Get<uint16_t>(ACell.Data + (ACell.XLate & 0x80 ? 3 : 0));
    }
    int32_t GetStyle(int32_t ACol, int32_t ARow) const;
    bool GetBlank(int32_t ACol, int32_t ARow) const;
    bool GetEmpty(int32_t ACol, int32_t ARow) const;
    bool GetBoolean(const TXLSCellItem& ACell) const;
    bool GetBoolean(int32_t ACol, int32_t ARow, bool& AValue) const;
    TXc12CellError GetError(const TXLSCellItem& ACell) const;
    bool GetError(int32_t ACol, int32_t ARow, TXc12CellError& AValue) const;
    double GetFloat(const TXLSCellItem& ACell) const {
        if (ACell.XLate & 0x80) return GetFormulaValFloat(ACell);
        const std::uint8_t k = cellitem::Kind(ACell.XLate);
        return k >= cellitem::kInt8 && k <= cellitem::kDouble
                   ? DecodeNumber(k, cellitem::ValueOf(ACell))
                   : 0;
    }
    double GetFloat(int32_t ACol, int32_t ARow) const;
    int32_t GetStringSST(const TXLSCellItem& ACell) const {
        switch (cellitem::Kind(ACell.XLate)) {
        case cellitem::kSST16:
            return cellitem::Get<uint16_t>(cellitem::ValueOf(ACell));
        case cellitem::kSST32:
            return cellitem::Get<int32_t>(cellitem::ValueOf(ACell));
        default:
            return -1;
        }
    }
    std::string GetString(const TXLSCellItem& ACell) const;
    bool GetString(int32_t ACol, int32_t ARow, std::string& AValue) const;
    // The text of a string cell and its rich-text runs (none when the text has none or the
    // cell is no string).
    std::string GetString(const TXLSCellItem& ACell, TXc12DynFontRunArray& AFontRuns) const;
    // False (empty text) for an absent or blank cell; numbers in the general form of fs.
    bool AsString(int32_t ACol, int32_t ARow, std::string& AResult,
                  const rtl::TFormatSettings& fs = rtl::TFormatSettings::Invariant()) const;
    TXc12CellError AsFloat(int32_t ACol, int32_t ARow, double& AResult, bool& AEmptyCell) const;

    // ---- Changing cells: a cell keeps its format when it had one, else takes AStyle; a
    // boolean, error or string written over one of its kind changes in place
    void UpdateBoolean(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle);
    void UpdateFloat(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle);
    void UpdateError(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle);
    void UpdateString(int32_t ACol, int32_t ARow, std::string_view AValue, int32_t AStyle);
    // The OF family replaces whatever is there, formulas included.
    void UpdateBlankOF(int32_t ACol, int32_t ARow, int32_t AStyle);
    void UpdateBooleanOF(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle);
    void UpdateFloatOF(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle);
    void UpdateErrorOF(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle);
    void UpdateStringOF(int32_t ACol, int32_t ARow, std::string_view AValue, int32_t AStyle);
    // An absent cell becomes a blank with the format; nothing happens for format 0.
    void SetStyle(int32_t ACol, int32_t ARow, int32_t AStyle);
    // The same for a cell found at the position (a handle without data: as above).
    void SetStyle(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell, int32_t AStyle);
    // A cell with a format becomes a blank with it; one without is deleted.
    void ClearCell(int32_t ACol, int32_t ARow);
    // Removes the cell. A row left without cells loses its vector only when its header is the
    // default one (a row with its own height, options or format keeps them); deleting where
    // no cell is changes nothing.
    void DeleteCell(int32_t ACol, int32_t ARow);

    // ---- Formula cells (XLSCellMMU5Formulas.cpp). The work record is shared by every formula
    // operation; a caller keeps nothing in it across store operations.
    TXLSFormulaHelper& FormulaHelper() { return *FFormulaHelper; }
    // Stores the work record at its Col/Row, replacing what is there. A record that does not
    // encode (no formula result type, an item over 65,535 bytes) raises and changes nothing.
    void StoreFormula();
    // Loads a formula item into the work record (position -1, -1).
    void RetriveFormula(const TXLSCellItem& ACell);
    void AddFormula(int32_t ACol, int32_t ARow, std::string_view AFormula, double AValue);
    void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula,
                    bool AValue);
    void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula,
                    double AValue);
    void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula,
                    std::string_view AValue);
    void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula,
                    TXc12CellError AValue);
    void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                    int32_t APtgsSize, bool AValue);
    void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                    int32_t APtgsSize, double AValue);
    void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                    int32_t APtgsSize, std::string_view AValue);
    void AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                    int32_t APtgsSize, TXc12CellError AValue);
    void AddFormula97(int32_t ACol, int32_t ARow, const std::uint8_t* APtgs, int32_t APtgsSz,
                      int32_t AStyle);
    // A new cached result: in place when the result type is unchanged (not for text).
    void AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, bool AValue);
    void AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, double AValue);
    void AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow,
                       TXc12CellError AValue);
    void AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow,
                       std::string_view AValue);
    template <class T> void AddFormulaVal(int32_t ACol, int32_t ARow, T AValue) {
        TXLSCellItem c;
        if (FindCell(ACol, ARow, c)) AddFormulaVal(c, ACol, ARow, AValue);
    }
    bool IsFormula(const TXLSCellItem& ACell) const;
    bool IsFormula(int32_t ACol, int32_t ARow) const;
    TXLSCellFormulaType FormulaType(const TXLSCellItem& ACell) const;
    bool IsFormulaCompiled(const TXLSCellItem& ACell) const;
    bool IsFormulaCompiled(int32_t ACol, int32_t ARow) const;
    // The token array inside the item (valid until the next change) and its size.
    int32_t GetFormulaPtgs(const TXLSCellItem& ACell, const std::uint8_t*& APtgs) const;
    void SetFormulaPtgs(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell,
                        const std::uint8_t* APtgs, int32_t APtgsSize);
    // False when the formula has no target area.
    bool GetFormulaTargetArea(const TXLSCellItem& ACell, TXLSFormulaArea& AArea) const;
    std::string GetFormula(const TXLSCellItem& ACell) const;
    std::string GetFormula(int32_t ACol, int32_t ARow) const;
    double GetFormulaValFloat(const TXLSCellItem& ACell) const;
    std::string GetFormulaValString(const TXLSCellItem& ACell) const;
    bool GetFormulaValBoolean(const TXLSCellItem& ACell) const;
    TXc12CellError GetFormulaValError(const TXLSCellItem& ACell) const;
    bool GetFormulaValFloat(int32_t ACol, int32_t ARow, double& AValue) const;
    bool GetFormulaValString(int32_t ACol, int32_t ARow, std::string& AValue) const;
    bool GetFormulaValBoolean(int32_t ACol, int32_t ARow, bool& AValue) const;
    bool GetFormulaValError(int32_t ACol, int32_t ARow, TXc12CellError& AValue) const;
    // A formula cell becomes a plain cell holding its cached result, with its format.
    void ClearFormulaKeepValue(int32_t ACol, int32_t ARow);

    // ---- Rows
    void SetRowStyle(int32_t ARow, int32_t AStyle);
    void AddRow(int32_t ARow, int32_t AStyle) { SetRowStyle(ARow, AStyle); }
    int32_t GetRowStyle(int32_t ARow) const;
    // The row header's address, nullptr when the row has no vector.
    std::uint8_t* FindRow(int32_t ARow) const;
    bool GetRowHeader(int32_t ARow, TXLSMMURowHeader& AHeader) const;
    // The first row at or after ARow that has a vector (cells or a header of its own), -1 when
    // none. Empty blocks are passed over whole: a walk of the rows that exist costs them and
    // the blocks, not every row position.
    int32_t NextRow(int32_t ARow) const;
    // Writes a row header, creating the row's vector (a format change moves the uses).
    void SetRowHeader(int32_t ARow, const TXLSMMURowHeader& AHeader);
    int32_t GetLastRow() const;
    // A walk of the row's cells from column ACol on (valid until the next change).
    TXLSMMURowWalk RowWalk(int32_t ARow, int32_t ACol) const;
    // The text of a shared-string index a string cell holds (empty for a free slot).
    std::string SharedText(int32_t ASST) const;
    int32_t BlockCount() const { return static_cast<int32_t>(FBlocks.size()); }
    // Block ABlock (rows ABlock * 256 on), nullptr past the last; for readers that keep places.
    const TXLSMMUBlock* BlockAt(int32_t ABlock) const {
        return ABlock >= 0 && ABlock < BlockCount() ? FBlocks[std::size_t(ABlock)].get() : nullptr;
    }
    // A search a column reader had to make in a row, counted with the look-ups (Lookups).
    void CountLookup() const { ++FLookups; }

    // ---- Row and column edits (XLSCellMMU5Edits.cpp). Deleted cells and rows release their
    // uses, moved ones carry them. Ranges outside the sheet, or a first line after the last,
    // do nothing; an insert that would push cells past the sheet's edge raises EXLSError and
    // changes nothing.
    void InsertRows(int32_t ARow, int32_t ACount);
    // Cells and row headers of the rows go; later rows stay where they are.
    void DeleteRows(int32_t ARow1, int32_t ARow2);
    void DeleteAndShiftRows(int32_t ARow1, int32_t ARow2);
    void InsertColumns(int32_t ACol, int32_t ACount);
    // The cells of the columns go (a row keeps its own header); later cells stay.
    void DeleteColumns(int32_t ACol1, int32_t ACol2);
    void DeleteAndShiftColumns(int32_t ACol1, int32_t ACol2);
    // Rows without cells lose their vector; others get the default header.
    void ClearRowHeaders(int32_t ARow1, int32_t ARow2);
    // Row ARow1 + k of the source gives its header to row ADestRow + k; cells untouched. Both
    // stores share one style sheet.
    void CopyRowHeaders(int32_t ARow1, int32_t ARow2, int32_t ADestRow);
    void CopyRowHeaders(const TXLSCellMMU& ASrcMMU, int32_t ARow1, int32_t ARow2, int32_t ADestRow);

    // ---- Single cells
    // A detached copy (XLate 0 when no cell is there); a string copy holds a use of its string.
    TXLSCellCopy CopyCell(int32_t ACol, int32_t ARow);
    void FreeCell(TXLSCellCopy& ACell);
    // Stores a copy in place of what is there (an empty copy deletes); a formula keeps its
    // tokens as bytes.
    void InsertCell(int32_t ACol, int32_t ARow, const TXLSCellCopy& ACell);
    void MoveCell(int32_t ASrcCol, int32_t ASrcRow, int32_t ADestCol, int32_t ADestRow);
    void ExchangeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

    // ---- Walking the cells. One walk at a time; any other operation on the store between two
    // steps ends it.
    bool BeginIterate(int32_t ARow);
    bool IterateNext();
    void BeginIterateRow(int32_t ARow);
    bool IterateNextRow();
    void BeginIterateCol() { FIterate.Col = -1; }
    bool IterateNextCol();
    int32_t IterCellCol() const { return FIterate.Col; }
    int32_t IterCellRow() const { return FIterate.Row; }
    std::string IterRefStr() const { return ColRowToRefStr(FIterate.Col, FIterate.Row); }
    std::uint8_t* IterRow() const { return FIterate.RowHeader; }
    const TXLSCellItem& IterCell() const { return FIterate.Cell; }
    TXLSCellType IterCellType() const { return CellType(FIterate.Cell); }
    std::uint8_t IterFormulaType() const;
    int32_t IterGetStyleIndex() const { return GetStyle(FIterate.Cell); }
    bool IterGetBoolean() const { return GetBoolean(FIterate.Cell); }
    double IterGetFloat() const;
    TXc12CellError IterGetError() const { return GetError(FIterate.Cell); }
    int32_t IterGetStringIndex() const;
    void IterGetFormula() { RetriveFormula(FIterate.Cell); }
    int32_t IterGetFormulaPtgs(const std::uint8_t*& APtgs) const {
        return GetFormulaPtgs(FIterate.Cell, APtgs);
    }

    // ---- Dimensions. CalcDimensions is true (all four 0) when no row holds a cell; rows
    // holding only a header count toward the rows.
    bool CalcDimensions();
    const TXLSCellArea& Dimension() const override { return FDimension; }
    // Sets the used area as a reader found it (a sheet's stated dimension); the next
    // CalcDimensions replaces it.
    void SetDimension(const TXLSCellArea& AArea) override { FDimension = AArea; }
    void CalcRowDimensions(int32_t ARow, int32_t& ACol1, int32_t& ACol2) const;

    // ---- Iteration and checks
    // Calls AVisit(col, row, item) for every cell in row order, then column order. The visit
    // may look cells up but must not change the store.
    template <class F> void ForEachCell(F AVisit) const;
    // The same for the cells of an area: only rows that have a vector are read, each from
    // ACol1 on.
    template <class F>
    void ForEachCellIn(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, F AVisit) const;
    // The same for the formula cells alone; the runs of other cells are passed over whole.
    template <class F> void ForEachFormula(F AVisit) const;
    // Calls AEdit(tokens, size) with the token array of every compiled formula cell, in place:
    // the edit may rewrite the tokens' bytes but not their number, so no item changes size and
    // nothing moves.
    template <class F> void EditFormulaTokens(F AEdit);
    // Recomputes every use count the store should hold against the style sheet and string
    // table it was given alone: the counts each format and string would have with this store
    // as their only user.
    void CountUses(std::vector<int32_t>& AStyleUses, std::vector<int32_t>& AStringUses) const;
    // Structural checks of every vector; empty text when all is well, else the first fault.
    std::string CheckIntegrity() const;
    // The same, listing every vector and its groups into AList; false on a fault.
    bool CheckIntegrity(std::vector<std::string>& AList) const;
    std::size_t MemoryBytes() const;
    // Bytes moved inside the blocks to make or give back room for cells (see
    // TXLSMMUBlockManager::MovedBytes).
    std::size_t MovedBytes() const { return FBM.MovedBytes(); }
    // Positions looked up one by one (FindCell, FindRow, a column reader's search of a row)
    // over the store's life: what a walk costs beyond the cells and rows it reads in order,
    // counted rather than timed.
    std::size_t Lookups() const { return FLookups; }

private:
    template <class F> void ForEachRun(F AVisit) const;
    const std::uint8_t* FormulaResult(const TXLSCellItem& ACell) const;
    const std::uint8_t* FormulaField(const TXLSCellItem& ACell) const;
    void AddFormulaText(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula);
    void AddFormulaPtgs(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                        int32_t APtgsSize);
    void StoreAgain(int32_t ACol, int32_t ARow);
    TMMUPtr Alloc(int32_t ACol, int32_t ARow, int32_t AStyle, std::uint8_t AKind);
    void CheckPosition(int32_t ACol, int32_t ARow) const;
    void CheckStyle(int32_t AStyle) const;
    bool InPlace(const TXLSCellItem& ACell, int32_t AStyle) const;
    TXLSMMUBlock* Block(int32_t ARow) const;
    TXLSMMUBlock* ExtendBlocks(int32_t ARow);
    void ReleaseUses(const TXLSCellItem& ACell);
    // Moves every row vector to the row AMap gives (-1: dropped; its uses must be released).
    // The blocks before AFirstBlock keep their rows and are not copied.
    void RebuildRows(const std::function<int32_t(int32_t)>& AMap, std::size_t AFirstBlock);
    // Applies AEdit to the items of every row (referring to the row's bytes); rows left without
    // items and with the default header go.
    void EditColumns(const std::function<void(std::vector<TXLSMMUBlockManager::TSlotRef>&)>& AEdit);
    template <class F> void Replace(int32_t ACol, int32_t ARow, int32_t AStyle, F AStore);
    TMMUPtr Overwrite(int32_t ACol, int32_t ARow, int32_t AStyle, std::uint8_t AKind,
                      const TXLSCellItem& AOld);
    // Releases the uses of every cell and the header of a row of the current block.
    void ReleaseRow(int32_t AVector);
    void TrimEndBlocks();

    int32_t FSheetIndex;
    TXc12DataSST* FSST;
    TXc12DataStyleSheet* FStyles;
    std::vector<std::unique_ptr<TXLSMMUBlock>> FBlocks;
    mutable TXLSMMUBlockManager FBM;
    std::uint8_t FDefaultHeader[MMU_ITEMS_HEADER];
    std::unique_ptr<TXLSFormulaHelper> FFormulaHelper;
    TXLSCellMMUIterate FIterate;
    TXLSCellArea FDimension;
    mutable std::size_t FLookups = 0;
};

// Cells of one code side by side in a row: Count of them from column Col, each ItemSize bytes
// after the one before.
struct TXLSCellRun {
    int32_t Col = 0;
    int32_t Count = 0;
    int32_t ItemSize = 0;
    TXLSCellItem First;
    TXLSCellItem Item(int32_t AIndex) const {
        return {First.XLate, First.Data + static_cast<std::ptrdiff_t>(AIndex) * ItemSize};
    }
};

// Reads rows one after another, each row's cells in column order from a first column: one
// walk of the packed row instead of a look-up per cell. Reading only; the store must not change
// while a row is being read.
class TXLSCellRowCursor {
public:
    explicit TXLSCellRowCursor(const TXLSCellMMU& ACells) : FCells(ACells) {}
    // Starts on the row at column ACol (a row without cells gives none).
    void SetRow(int32_t ARow, int32_t ACol = 0) { FWalk = FCells.RowWalk(ARow, ACol); }
    // The next cell of the row; false at the row's end.
    bool Next(int32_t& ACol, TXLSCellItem& ACell) {
        return FWalk.Next(ACol, ACell.XLate, ACell.Data);
    }
    // The next run of cells of one code; false at the row's end.
    bool NextRun(TXLSCellRun& ARun) {
        return FWalk.NextRun(ARun.Col, ARun.Count, ARun.First.XLate, ARun.First.Data,
                             ARun.ItemSize);
    }
    const TXLSCellMMU& Cells() const { return FCells; }

private:
    const TXLSCellMMU& FCells;
    TXLSMMURowWalk FWalk;
};

// Reads the cells of one column down its rows. The place of the column in each row of a block
// (the offset and first column of the group holding it, or that the row has nothing there) is
// searched once and kept while the block's layout stays the same, so a column read again (a
// moving window, a running total beside it, a lookup table read by every formula, a second
// pass) takes each cell where it lies. The places of the kBlocks blocks read last are kept; a
// block whose layout changed is searched afresh, and a long row is looked up in its piece each
// time. The store may change between reads.
class TXLSCellColumnReader {
public:
    // Reads column ACol of ACells; places kept for the same store and column stay.
    void Reset(const TXLSCellMMU* ACells, int32_t ACol);
    const TXLSCellMMU* Cells() const { return FCells; }
    int32_t Col() const { return FCol; }
    // The cell at row ARow of the column; false when there is none.
    bool Find(int32_t ARow, TXLSCellItem& ACell);

private:
    static constexpr std::size_t kBlocks = 16;
    struct TPlaces {
        const TXLSMMUBlock* Block = nullptr; // compared only, never read through
        uint64_t Layout = 0;
        uint64_t Used = 0;
        int32_t No = -1; // the block's number
        // Per row: the group's offset in the vector (0: nothing at the column, -1: not searched)
        // and the group's first column.
        std::array<int32_t, MMU_ROWS_PER_BLOCK> Off;
        std::array<uint16_t, MMU_ROWS_PER_BLOCK> First;
    };
    TPlaces& PlacesOf(int32_t ABlockNo, const TXLSMMUBlock& ABlock);
    const TXLSCellMMU* FCells = nullptr;
    int32_t FCol = -1;
    std::vector<std::unique_ptr<TPlaces>> FPlaces; // grows up to kBlocks
    TPlaces* FLast = nullptr;                      // the places used last
    uint64_t FClock = 0;
};

// Column readers of the columns read last, a few at a time: the one for a column, taken over
// from the column read longest ago when it has none.
class TXLSCellColumnReaders {
public:
    TXLSCellColumnReader& Get(const TXLSCellMMU* ACells, int32_t ACol);

private:
    static constexpr std::size_t kReaders = 8;
    std::array<std::unique_ptr<TXLSCellColumnReader>, kReaders> FReaders;
    std::array<uint64_t, kReaders> FUsed{};
    uint64_t FClock = 0;
};

// Each row is read group by group (TXLSMMURowWalk), which keeps no look-up state: the visit
// may look cells up between two steps. AVisit(row, run) gets each run of items of one code.
template <class F> void TXLSCellMMU::ForEachRun(F AVisit) const {
    for (std::size_t b = 0; b < FBlocks.size(); ++b) {
        const TXLSMMUBlock& blk = *FBlocks[b];
        if (blk.Empty()) continue;
        const int32_t base = static_cast<int32_t>(b) * MMU_ROWS_PER_BLOCK;
        for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v) {
            if (blk.VectorsOffs[v] == -1) continue;
            TXLSMMURowWalk walk(blk, v);
            TXLSCellRun run;
            while (walk.NextRun(run.Col, run.Count, run.First.XLate, run.First.Data, run.ItemSize))
                AVisit(base + v, run);
        }
    }
}

template <class F> void TXLSCellMMU::ForEachCell(F AVisit) const {
    ForEachRun([&](int32_t ARow, const TXLSCellRun& ARun) {
        for (int32_t k = 0; k < ARun.Count; ++k)
            AVisit(ARun.Col + k, ARow, ARun.Item(k));
    });
}

template <class F>
void TXLSCellMMU::ForEachCellIn(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                F AVisit) const {
    ACol1 = std::max(ACol1, 0);
    if (ACol2 < ACol1) return;
    for (int32_t r = NextRow(ARow1); r >= 0 && r <= ARow2; r = NextRow(r + 1)) {
        TXLSMMURowWalk walk = RowWalk(r, ACol1);
        int32_t col;
        TXLSCellItem cell;
        while (walk.Next(col, cell.XLate, cell.Data) && col <= ACol2)
            AVisit(col, r, static_cast<const TXLSCellItem&>(cell));
    }
}

template <class F> void TXLSCellMMU::ForEachFormula(F AVisit) const {
    ForEachRun([&](int32_t ARow, const TXLSCellRun& ARun) {
        // an extended item is a run of one
        if ((ARun.First.XLate & 0x80) && IsFormula(ARun.First)) AVisit(ARun.Col, ARow, ARun.First);
    });
}

template <class F> void TXLSCellMMU::EditFormulaTokens(F AEdit) {
    ForEachFormula([&](int32_t, int32_t, const TXLSCellItem& ACell) {
        if (!IsFormulaCompiled(ACell)) return;
        const std::uint8_t* ptgs = nullptr;
        const int32_t size = GetFormulaPtgs(ACell, ptgs);
        if (size > 0) AEdit(const_cast<std::uint8_t*>(ptgs), size);
    });
}

} // namespace xls
