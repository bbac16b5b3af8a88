// The cell store's formula cells: storing and loading through the work record, reading parts
// straight from the item, and new cached results.
#include "spreadsheet/cells/XLSCellMMU5.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cstring>

namespace xls {

namespace {

// Fields in an item are packed without padding, so a number can start at an odd address. Copying
// the bytes out avoids a misaligned read.
template <class T> T Get(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The low five bits of a formula cell's XLate code, one value per type of cached result.
// XLSFormulaHelper.cpp has the same four numbers for encoding and decoding, so both sets have to
// change together. IsFormula also relies on them being consecutive.
constexpr std::uint8_t kFloatResult = 20, kStringResult = 21, kBooleanResult = 22,
                       kErrorResult = 23;

// Drops the style and formula flags: 0xD4, a styled float formula, gives 0x14, which is 20.
std::uint8_t Kind(std::uint8_t AXLate) {
    return AXLate & 0x1F;
}

} // namespace

// ---- Storing and loading --------------------------------------------------------------------

void TXLSCellMMU::StoreFormula() {
    // The work record must already hold the position, style, formula and result. Checking and
    // encoding come first, so a formula that is refused leaves the old cell and its uses as they
    // were.
    TXLSFormulaHelper& R = *FFormulaHelper;
    int32_t col = R.Col(), row = R.Row();
    CheckPosition(col, row);
    CheckStyle(R.Style());
    const std::vector<std::uint8_t>& item = R.Encode(); // refuses what does not encode
    std::uint8_t code = R.XLate();
    TXLSCellItem old;
    // The old item's uses are released while its memory is still in place, since the allocation
    // below takes over the position.
    if (FindCell(col, row, old)) ReleaseUses(old);
    ExtendBlocks(row);
    int32_t v = row % MMU_ROWS_PER_BLOCK;
    // This has to be read before AllocMemEx, because afterwards the row has a vector for the new
    // cell. The first cell of a row adds one use of the default style.
    bool newRow = FBM.GetVector(v) == nullptr;
    // The size passed leaves out the two byte length prefix, while the copy below writes the
    // prefix too: a 23 byte item is requested as 21.
    TMMUPtr p = FBM.AllocMemEx(v, col, static_cast<std::uint8_t>(code & 0x7F),
                               static_cast<int32_t>(item.size()) - 2, FDefaultHeader);
    std::memcpy(p, item.data(), item.size());
    if (newRow) FStyles->XFEditor().UseDefault();
    FStyles->XFEditor().UseStyle(R.Style());
}

// An item does not hold its own position, and Decode leaves the record's column and row at -1.
// They have to be set before StoreFormula, which is what StoreAgain does.
void TXLSCellMMU::RetriveFormula(const TXLSCellItem& ACell) {
    if (!IsFormula(ACell)) throw EXLSError("Invalid XLate code");
    FFormulaHelper->Decode(ACell.Data, ACell.XLate);
}

// Loaded into the work record and stored at the position again (the caller changed it).
void TXLSCellMMU::StoreAgain(int32_t ACol, int32_t ARow) {
    FFormulaHelper->SetCol(ACol);
    FFormulaHelper->SetRow(ARow);
    StoreFormula();
}

// Prepares the record but stores nothing. An existing cell at the position keeps its own style, so
// AStyle counts only where no cell is found. After Clear the record has no result type, and the
// caller must set a result before StoreFormula.
void TXLSCellMMU::AddFormulaText(int32_t ACol, int32_t ARow, int32_t AStyle,
                                 std::string_view AFormula) {
    TXLSCellItem c;
    if (FindCell(ACol, ARow, c)) AStyle = GetStyle(c);
    TXLSFormulaHelper& R = *FFormulaHelper;
    R.Clear();
    R.SetCol(ACol);
    R.SetRow(ARow);
    R.SetStyle(AStyle);
    R.SetFormula(AFormula);
}

// The tokens are set last because AddFormulaText clears the record and would drop them.
void TXLSCellMMU::AddFormulaPtgs(int32_t ACol, int32_t ARow, int32_t AStyle,
                                 const std::uint8_t* APtgs, int32_t APtgsSize) {
    AddFormulaText(ACol, ARow, AStyle, {});
    FFormulaHelper->SetPtgs(APtgs);
    FFormulaHelper->SetPtgsSize(APtgsSize);
}

// Style 0 applies only to an empty position; an existing cell's style is kept by AddFormulaText.
void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, std::string_view AFormula, double AValue) {
    AddFormula(ACol, ARow, 0, AFormula, AValue);
}

// This overload and those below take the same steps: fill the record, set the result, store. The
// result has to follow the filling, which resets the result type, and the SetAs method chosen
// decides the XLate code of the stored cell.
void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula,
                             bool AValue) {
    AddFormulaText(ACol, ARow, AStyle, AFormula);
    FFormulaHelper->SetAsBoolean(AValue);
    StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula,
                             double AValue) {
    AddFormulaText(ACol, ARow, AStyle, AFormula);
    FFormulaHelper->SetAsFloat(AValue);
    StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula,
                             std::string_view AValue) {
    AddFormulaText(ACol, ARow, AStyle, AFormula);
    FFormulaHelper->SetAsString(AValue);
    StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AFormula,
                             TXc12CellError AValue) {
    AddFormulaText(ACol, ARow, AStyle, AFormula);
    FFormulaHelper->SetAsError(AValue);
    StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                             int32_t APtgsSize, bool AValue) {
    AddFormulaPtgs(ACol, ARow, AStyle, APtgs, APtgsSize);
    FFormulaHelper->SetAsBoolean(AValue);
    StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                             int32_t APtgsSize, double AValue) {
    AddFormulaPtgs(ACol, ARow, AStyle, APtgs, APtgsSize);
    FFormulaHelper->SetAsFloat(AValue);
    StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                             int32_t APtgsSize, std::string_view AValue) {
    AddFormulaPtgs(ACol, ARow, AStyle, APtgs, APtgsSize);
    FFormulaHelper->SetAsString(AValue);
    StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::uint8_t* APtgs,
                             int32_t APtgsSize, TXc12CellError AValue) {
    AddFormulaPtgs(ACol, ARow, AStyle, APtgs, APtgsSize);
    FFormulaHelper->SetAsError(AValue);
    StoreFormula();
}

// AllocPtgs97 puts a marker byte before the tokens, so the stored token length is APtgsSz + 1. No
// result is passed in, so a float 0 is cached, as encoding needs some result type.
void TXLSCellMMU::AddFormula97(int32_t ACol, int32_t ARow, const std::uint8_t* APtgs,
                               int32_t APtgsSz, int32_t AStyle) {
    AddFormulaText(ACol, ARow, AStyle, {});
    FFormulaHelper->AllocPtgs97(APtgs, APtgsSz);
    FFormulaHelper->SetAsFloat(0);
    StoreFormula();
}

// ---- New cached results ---------------------------------------------------------------------

namespace {
// Tests only the data pointer and the 0x80 flag. The result kind is checked later, by
// FormulaResult or RetriveFormula, which throw for a kind outside 20 to 23.
void CheckFormulaCell(const TXLSCellItem& ACell) {
    if (!ACell.Data || !(ACell.XLate & 0x80)) throw EXLSError("Cell is not formula");
}
} // namespace

void TXLSCellMMU::AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow,
                                bool AValue) {
    CheckFormulaCell(ACell);
    // A result of the same kind has the same size, so one byte is overwritten in the item and the
    // position arguments are not used. Another kind needs a new XLate code and often another size,
    // so the item is decoded, changed and stored again.
    if (Kind(ACell.XLate) == kBooleanResult) {
        *const_cast<std::uint8_t*>(FormulaResult(ACell)) = AValue ? 1 : 0;
        return;
    }
    RetriveFormula(ACell);
    FFormulaHelper->SetAsBoolean(AValue);
    StoreAgain(ACol, ARow);
}

void TXLSCellMMU::AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow,
                                double AValue) {
    CheckFormulaCell(ACell);
    // A float result takes eight bytes in either case, so it can be replaced in place without
    // touching the formula that follows it.
    if (Kind(ACell.XLate) == kFloatResult) {
        std::memcpy(const_cast<std::uint8_t*>(FormulaResult(ACell)), &AValue, sizeof AValue);
        return;
    }
    RetriveFormula(ACell);
    FFormulaHelper->SetAsFloat(AValue);
    StoreAgain(ACol, ARow);
}

void TXLSCellMMU::AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow,
                                TXc12CellError AValue) {
    CheckFormulaCell(ACell);
    // Checked here because the in place write below bypasses SetAsError, which makes the same test
    // for the other path.
    if (AValue == errUnknown || AValue > XLS_LAST_CELL_ERROR)
        throw EXLSError("Invalid error value");
    if (Kind(ACell.XLate) == kErrorResult) {
        *const_cast<std::uint8_t*>(FormulaResult(ACell)) = AValue;
        return;
    }
    RetriveFormula(ACell);
    FFormulaHelper->SetAsError(AValue);
    StoreAgain(ACol, ARow);
}

void TXLSCellMMU::AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow,
                                std::string_view AValue) {
    CheckFormulaCell(ACell);
    if (GetFormulaValString(ACell) == AValue) return;
    // A string result has a variable length and the formula field lies right behind it, so a new
    // text means building the whole item again.
    RetriveFormula(ACell);
    FFormulaHelper->SetAsString(AValue);
    StoreAgain(ACol, ARow);
}

// ---- Reading --------------------------------------------------------------------------------

bool TXLSCellMMU::IsFormula(const TXLSCellItem& ACell) const {
    std::uint8_t k = Kind(ACell.XLate);
    return ACell.Data && (ACell.XLate & 0x80) && k >= kFloatResult && k <= kErrorResult;
}

bool TXLSCellMMU::IsFormula(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return FindCell(ACol, ARow, c) && IsFormula(c);
}

// The low five bits of the kind byte hold the formula type; the bits above carry the flags for a
// target area and a table block.
TXLSCellFormulaType TXLSCellMMU::FormulaType(const TXLSCellItem& ACell) const {
    if (!ACell.Data || !(ACell.XLate & 0x80)) throw EXLSError("Cell is not formula");
    return static_cast<TXLSCellFormulaType>(ACell.Data[2] & 0x1F);
}

// The result: past the length, the kind byte and the style word.
const std::uint8_t* TXLSCellMMU::FormulaResult(const TXLSCellItem& ACell) const {
    if (!IsFormula(ACell)) throw EXLSError("Invalid XLate code");
    // Two bytes of length and one kind byte come first, then the style word if there is one. The
    // result starts at offset 3 without a style and at 5 with one.
    return ACell.Data + 3 + ((ACell.XLate & XLS_STYLE_FLAG) ? 2 : 0);
}

// The formula field (its length, then the marker): past the result.
const std::uint8_t* TXLSCellMMU::FormulaField(const TXLSCellItem& ACell) const {
    const std::uint8_t* p = FormulaResult(ACell);
    switch (Kind(ACell.XLate)) {
    case kFloatResult:
        return p + 8;
    case kStringResult:
        // The count is in UTF-16 units. For an unstyled cell with a three unit result, the result
        // starts at 3 and the formula field at 3 + 2 + 6 = 11.
        return p + 2 + 2 * Get<uint16_t>(p);
    default:
        return p + 1;
    }
}

// Data tables and child formulas are also written with the token marker, so they count as compiled
// here.
bool TXLSCellMMU::IsFormulaCompiled(const TXLSCellItem& ACell) const {
    return IsFormula(ACell) && FormulaField(ACell)[2] == XLS_FMLA_MARKER_PTGS;
}

bool TXLSCellMMU::IsFormulaCompiled(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return FindCell(ACol, ARow, c) && IsFormulaCompiled(c);
}

// APtgs is set to point into the item itself, so it must not be used once the cell has been stored
// again or removed. The return value is the token length in bytes.
int32_t TXLSCellMMU::GetFormulaPtgs(const TXLSCellItem& ACell, const std::uint8_t*& APtgs) const {
    const std::uint8_t* f = FormulaField(ACell);
    if (f[2] != XLS_FMLA_MARKER_PTGS) throw EXLSError("Formula is not compiled");
    APtgs = f + 3;
    return Get<uint16_t>(f);
}

void TXLSCellMMU::SetFormulaPtgs(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell,
                                 const std::uint8_t* APtgs, int32_t APtgsSize) {
    if (ACell.XLate == 0 || !ACell.Data) throw EXLSError("Invalid formula");
    // Loading the item first keeps its result, style and trailing blocks in the record while the
    // tokens are replaced.
    RetriveFormula(ACell);
    FFormulaHelper->SetPtgs(APtgs); // encoded before the item changes, so APtgs may lie in it
    FFormulaHelper->SetPtgsSize(APtgsSize);
    StoreAgain(ACol, ARow);
}

// FormulaField runs before the flag test, so a cell that is no formula throws instead of giving
// false. When the result is false, AArea is left unchanged.
bool TXLSCellMMU::GetFormulaTargetArea(const TXLSCellItem& ACell, TXLSFormulaArea& AArea) const {
    const std::uint8_t* f = FormulaField(ACell);
    if (!(ACell.Data[2] & XLS_FMLA_HAS_AREA)) return false;
    uint16_t len = Get<uint16_t>(f);
    // The area follows the formula body. The length counts units, so a UTF-16 text of 4 units is
    // skipped as 8 bytes, while 8-bit text and tokens take one byte per unit.
    const std::uint8_t* a = f + 3 + (f[2] == XLS_FMLA_MARKER_UTF16 ? 2 * len : len);
    // Each corner is a 16 bit column and a 64 bit row, which puts the four fields at offsets 0, 2,
    // 10 and 12.
    AArea = {Get<uint16_t>(a), static_cast<int32_t>(Get<uint64_t>(a + 2)), Get<uint16_t>(a + 10),
             static_cast<int32_t>(Get<uint64_t>(a + 12))};
    return true;
}

std::string TXLSCellMMU::GetFormula(const TXLSCellItem& ACell) const {
    const std::uint8_t* f = FormulaField(ACell);
    uint16_t len = Get<uint16_t>(f);
    switch (f[2]) {
    case XLS_FMLA_MARKER_PTGS:
        throw EXLSError("Formula is compiled");
    case XLS_FMLA_MARKER_8BIT: {
        std::string s(reinterpret_cast<const char*>(f + 3), len);
        // Pure ASCII is already valid UTF-8. Otherwise each byte is a code point up to 0xFF and
        // has to be converted: 0xE9 becomes the two bytes 0xC3 0xA9.
        if (std::none_of(s.begin(), s.end(), [](char c) { return c & 0x80; })) return s;
        return rtl::Utf16ToUtf8(std::u16string(f + 3, f + 3 + len));
    }
    case XLS_FMLA_MARKER_UTF16: {
        std::u16string s(len, u'\0');
        std::memcpy(s.data(), f + 3, 2u * len);
        return rtl::Utf16ToUtf8(s);
    }
    default:
        throw EXLSError("Invalid formula");
    }
}

std::string TXLSCellMMU::GetFormula(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    // An empty string means that no cell was found. A cell that is there but holds no formula, or
    // a compiled one, makes GetFormula throw.
    return FindCell(ACol, ARow, c) ? GetFormula(c) : std::string();
}

// Any other kind of cell gives 0 without an exception, so a caller that must tell this from a real
// 0 has to check the kind first.
double TXLSCellMMU::GetFormulaValFloat(const TXLSCellItem& ACell) const {
    if (!IsFormula(ACell) || Kind(ACell.XLate) != kFloatResult) return 0;
    return Get<double>(FormulaResult(ACell));
}

std::string TXLSCellMMU::GetFormulaValString(const TXLSCellItem& ACell) const {
    if (!IsFormula(ACell) || Kind(ACell.XLate) != kStringResult) return {};
    const std::uint8_t* p = FormulaResult(ACell);
    std::u16string s(Get<uint16_t>(p), u'\0');
    std::memcpy(s.data(), p + 2, 2 * s.size());
    return rtl::Utf16ToUtf8(s);
}

bool TXLSCellMMU::GetFormulaValBoolean(const TXLSCellItem& ACell) const {
    return IsFormula(ACell) && Kind(ACell.XLate) == kBooleanResult && *FormulaResult(ACell) == 1;
}

// A stored 0 or an error newer than the known ones reads as errUnknown, never raises.
TXc12CellError TXLSCellMMU::GetFormulaValError(const TXLSCellItem& ACell) const {
    if (!IsFormula(ACell) || Kind(ACell.XLate) != kErrorResult) return errUnknown;
    std::uint8_t e = *FormulaResult(ACell);
    return e <= XLS_LAST_CELL_ERROR ? static_cast<TXc12CellError>(e) : errUnknown;
}

// The return value of this and the three overloads below says only that a cell exists. A cell
// without a result of the wanted type still returns true, with the type's default in AValue.
bool TXLSCellMMU::GetFormulaValFloat(int32_t ACol, int32_t ARow, double& AValue) const {
    TXLSCellItem c;
    bool found = FindCell(ACol, ARow, c);
    AValue = found ? GetFormulaValFloat(c) : 0;
    return found;
}

bool TXLSCellMMU::GetFormulaValString(int32_t ACol, int32_t ARow, std::string& AValue) const {
    TXLSCellItem c;
    bool found = FindCell(ACol, ARow, c);
    AValue = found ? GetFormulaValString(c) : std::string();
    return found;
}

bool TXLSCellMMU::GetFormulaValBoolean(int32_t ACol, int32_t ARow, bool& AValue) const {
    TXLSCellItem c;
    bool found = FindCell(ACol, ARow, c);
    AValue = found && GetFormulaValBoolean(c);
    return found;
}

bool TXLSCellMMU::GetFormulaValError(int32_t ACol, int32_t ARow, TXc12CellError& AValue) const {
    TXLSCellItem c;
    bool found = FindCell(ACol, ARow, c);
    AValue = found ? GetFormulaValError(c) : errUnknown;
    return found;
}

// The new cell is stored in place of the formula with its format; the formula's uses go.
void TXLSCellMMU::ClearFormulaKeepValue(int32_t ACol, int32_t ARow) {
    TXLSCellItem c;
    if (!FindCell(ACol, ARow, c) || !IsFormula(c)) return;
    // The style is read now, and each branch below copies the value out, because c points at the
    // formula item that is about to be replaced.
    int32_t f = GetStyle(c);
    switch (Kind(c.XLate)) {
    case kFloatResult: {
        double d = GetFormulaValFloat(c);
        return UpdateFloatOF(ACol, ARow, d, f);
    }
    case kStringResult:
        return UpdateStringOF(ACol, ARow, GetFormulaValString(c), f);
    case kBooleanResult:
        return UpdateBooleanOF(ACol, ARow, GetFormulaValBoolean(c), f);
    default: {
        // An unknown stored error has no plain form of its own: it stays an error cell.
        std::uint8_t e = *FormulaResult(c);
        // Alloc does not see the old formula's uses, so they are released here, after the error
        // byte has been saved and before the position gets its new cell.
        ReleaseUses(c);
        TMMUPtr p = Alloc(ACol, ARow, f, 12);
        *p = e;
    }
    }
}

} // namespace xls
