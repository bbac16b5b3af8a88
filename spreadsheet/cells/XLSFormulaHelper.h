// The work record through which formula cells are written into and read out of the cell store,
// and the byte layout of a formula item.
//
// Formula item (the extended item's data; little-endian; offsets from the length field):
//   0: AllocSize uint16, the bytes that follow
//   2: FmlaType uint8: bits 0-4 the formula kind, 0x40 a target area follows, 0x80 table data
//   3: style uint16, only when the item's code has 0x40
//   .: result: code 20 double; 21 uint16 n + n UTF-16 units; 22/23 one byte
//   .: formula length L uint16, marker uint8: 0xFF L token bytes, 1 L Latin-1 characters,
//      0 L UTF-16 units
//   .: target area (Col1 u16, Row1 u64, Col2 u16, Row2 u64), only with 0x40
//   .: table data (options u8, input 1 Col u16 Row u64, input 2 the same), only with 0x80
// Members of array formulas and data tables store a token of their own in place of the
// formula: id 0xB8/0xB9/0xBB + parent Col u16 + Row u64 (L = 11), or, for a data table, id
// 0xBA + options + both inputs (L = 22).
#pragma once

#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

struct TXLSFormulaArea {
    int32_t Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
    bool operator==(const TXLSFormulaArea&) const = default;
};

// A data-table input; Col 0xFFFF means unset.
struct TXLSFormulaRef {
    int32_t Col = 0xFFFF, Row = 0;
    bool operator==(const TXLSFormulaRef&) const = default;
};

constexpr std::uint8_t XLS_FMLA_HAS_AREA = 0x40;
constexpr std::uint8_t XLS_FMLA_HAS_TABLE = 0x80;
constexpr std::uint8_t XLS_FMLA_MARKER_PTGS = 0xFF;
constexpr std::uint8_t XLS_FMLA_MARKER_8BIT = 1;
constexpr std::uint8_t XLS_FMLA_MARKER_UTF16 = 0;

class TXLSFormulaHelper {
public:
    // Resets everything but the parent cell, the target area's values and the table options.
    void Clear();

    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    void SetCol(int32_t A) { FCol = A; }
    void SetRow(int32_t A) { FRow = A; }
    int32_t ParentCol() const { return FParentCol; }
    int32_t ParentRow() const { return FParentRow; }
    void SetParent(int32_t ACol, int32_t ARow) { FParentCol = ACol, FParentRow = ARow; }
    int32_t Style() const { return FStyle; }
    void SetStyle(int32_t A) { FStyle = A; }
    const std::string& Formula() const { return FFormula; }
    void SetFormula(std::string_view A) { FFormula = A; }
    bool FmlaIs8Bit() const { return FFmlaIs8Bit; }

    // ---- Token arrays: borrowed (SetPtgs, the caller's until the next change) or owned.
    const std::uint8_t* Ptgs() const { return FPtgs; }
    int32_t PtgsSize() const { return FPtgsSize; }
    void SetPtgs(const std::uint8_t* APtgs) { FOwned.clear(), FPtgs = APtgs; }
    void SetPtgsSize(int32_t A) { FPtgsSize = A; }
    void AllocPtgs(const std::uint8_t* APtgs, int32_t APtgsSize);
    // 0xFF, then tokens in the older binary form.
    void AllocPtgs97(const std::uint8_t* APtgs, int32_t APtgsSize);
    // 0xFE, uint16 AArrayConstsSize, then the tokens followed by their array constants.
    void AllocPtgsArrayConsts97(const std::uint8_t* APtgs, int32_t APtgsSize,
                                int32_t AArrayConstsSize);
    bool IsCompiled() const { return FPtgsSize > 0; }

    TXLSCellType CellType() const { return FCellType; }
    TXLSCellFormulaType FormulaType() const { return FFormulaType; }
    void SetFormulaType(TXLSCellFormulaType A) { FFormulaType = A; }

    // ---- Target area of an array formula
    const TXLSFormulaArea& TargetRef() const { return FTargetRef; }
    void SetTargetRef(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    bool HasApply() const { return FHasApply; }
    void SetHasApply(bool A) { FHasApply = A; }
    std::string StrTargetRef() const;
    // Empty text clears HasApply; other text sets it. Text that does not parse raises.
    void SetStrTargetRef(std::string_view A);

    // ---- Cached result
    double AsFloat() const;
    bool AsBoolean() const { return (FResult & 0xFF) != 0; }
    // A stored error byte outside the known errors (0, or a value past the list) reads as
    // errUnknown.
    TXc12CellError AsError() const;
    std::uint8_t ErrorByte() const { return static_cast<std::uint8_t>(FResult); }
    const std::string& AsString() const { return FStrResult; }
    void SetAsFloat(double A);
    void SetAsBoolean(bool A);
    void SetAsString(std::string_view A);
    // errUnknown raises "Invalid error value" and changes nothing.
    void SetAsError(TXc12CellError A);
    std::string AsErrorStr() const;
    void SetAsErrorStr(std::string_view A);

    // ---- Data tables
    const TXLSFormulaRef& R1() const { return FR1; }
    const TXLSFormulaRef& R2() const { return FR2; }
    void SetR1(int32_t ACol, int32_t ARow) { FR1 = {ACol, ARow}; }
    void SetR2(int32_t ACol, int32_t ARow) { FR2 = {ACol, ARow}; }
    std::string StrR1() const { return RefText(FR1); }
    std::string StrR2() const { return RefText(FR2); }
    // Parses a reference (raises on bad text); the first also marks table data present.
    void SetStrR1(std::string_view A);
    void SetStrR2(std::string_view A);
    bool IsTABLE() const { return FIsTABLE; }
    void SetIsTABLE(bool A) { FIsTABLE = A; }
    std::uint8_t Options() const { return FOptions; }
    void SetOptions(std::uint8_t A) { FOptions = A; }
    std::uint8_t TableOptions() const { return FTableOptions; }
    void SetTableOptions(std::uint8_t A) { FTableOptions = A; }

    std::string Ref() const { return ColRowToRefStr(FCol, FRow); }
    void SetRef(std::string_view A);

    // ---- The item
    // The data bytes after the length field; sets FmlaIs8Bit for a text formula. An item over
    // 65,535 bytes (the length field's limit) raises EXLSError.
    int32_t AllocSize();
    // The item's code: 20..23 by the result type, 0x40 with a style, 0x80 (extended).
    std::uint8_t XLate() const;
    // The whole item: length field and data; valid until the next Encode.
    const std::vector<std::uint8_t>& Encode();
    // Loads an item (its address is that of its length field); the position is left -1, -1.
    void Decode(const std::uint8_t* AItem, std::uint8_t AXLate);

private:
    static std::string RefText(const TXLSFormulaRef& R);
    int32_t ResultSize() const;
    int32_t FormulaFieldSize() const;
    // Counts a text formula's UTF-16 units (FTextUnits) and sets FmlaIs8Bit; the units are
    // made (FWideText) only for a text that is not ASCII, whose bytes are its units.
    void PrepareText();

    int32_t FCol = -1, FRow = -1;
    int32_t FParentCol = 0, FParentRow = 0;
    int32_t FStyle = 0;
    std::string FFormula; // UTF-8
    bool FFmlaIs8Bit = false;
    bool FTextAscii = false;             // set by PrepareText
    std::size_t FTextUnits = 0;          // set by PrepareText
    std::u16string FWideText;            // set by PrepareText unless FTextAscii
    std::vector<std::uint8_t> FItem;     // the item Encode made
    const std::uint8_t* FPtgs = nullptr; // FOwned.data() when owned
    std::vector<std::uint8_t> FOwned;
    int32_t FPtgsSize = -1;
    TXLSCellType FCellType = xctNone;
    TXLSCellFormulaType FFormulaType = xcftNormal;
    TXLSFormulaArea FTargetRef;
    bool FHasApply = false;
    uint64_t FResult = 0;   // the double's bits, or the boolean or error in the low byte
    std::string FStrResult; // UTF-8
    TXLSFormulaRef FR1, FR2;
    bool FIsTABLE = false;
    std::uint8_t FOptions = 0;
    std::uint8_t FTableOptions = 0;
};

} // namespace xls
