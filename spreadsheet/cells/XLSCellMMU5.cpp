// The cell store: storing, reading and changing cells and row headers, keeping the use counts
// of cell formats and shared strings exact.
#include "spreadsheet/cells/XLSCellMMU5.h"

#include "platform/rtl/NumText.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace xls {

namespace {

using namespace cellitem;

// Keeps a sheet's cells and row headers as packed items in blocks of rows, where a row number
// splits into a block number and a row within the block. The store points its one block manager,
// FBM, at a block and then has it find, make, resize or free items; even const reads move it. New
// items go through Alloc and changes through Overwrite or Replace, which pair the item with its
// format and string uses. Found items point into block memory, so a later change to the store can
// make them stale. The column readers go round FBM and remember where their column lies until a
// block's layout changes.
template <class T> void Put(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Writes a number's value bits as EncodeNumber gave them for AKind.
void PutNumber(TMMUPtr p, std::uint8_t AKind, int64_t ABits) {
    // The width written must match what the kind's code promises: one byte, two, eight, and four
    // for the whole and scaled kinds that reach the default.
    switch (AKind) {
    case kInt8:
        *p = static_cast<std::uint8_t>(ABits);
        break;
    case kInt16:
        Put(p, static_cast<int16_t>(ABits));
        break;
    case kDouble:
        // The bits are already those of the double, so they are copied and not converted.
        Put(p, ABits);
        break;
    default:
        Put(p, static_cast<int32_t>(ABits));
    }
}

} // namespace

// ---- Row header -----------------------------------------------------------------------------

TXLSMMURowHeader TXLSMMURowHeader::Read(const std::uint8_t* p) {
    // The header takes ten bytes. The format lies at offset 1, where GetRowStyle, SetRowHeader and
    // CountUses read it directly, so a change of layout must reach them and Write too.
    return {p[0],
            Get<uint16_t>(p + 1),
            p[3],
            Get<uint16_t>(p + 4),
            Get<uint16_t>(p + 6),
            Get<uint16_t>(p + 8)};
}

void TXLSMMURowHeader::Write(std::uint8_t* p) const {
    p[0] = Options;
    Put(p + 1, Style);
    p[3] = OutlineLevel;
    Put(p + 4, Height);
    Put(p + 6, SpanC1);
    Put(p + 8, SpanC2);
}

// ---- Numbers --------------------------------------------------------------------------------

TXLSCellType XLateToCellType(std::uint8_t AXLate) {
    // The number packings all come out as xctFloat, so callers need not know which form
    // EncodeNumber chose. Kind takes the flags off first, so formatted and unformatted items give
    // the same type.
    switch (Kind(AXLate)) {
    case kBlank:
        return xctBlank;
    case kInt8:
    case kInt16:
    case kInt32:
    case kCent:
    case kTenThousandth:
    case kSingle:
    case kDouble:
        return xctFloat;
    case kSST16:
    case kSST32:
        return xctString;
    case kBoolean:
        return xctBoolean;
    case kError:
        return xctError;
    case 20:
        return xctFloatFormula;
    case 21:
        return xctStringFormula;
    case 22:
        return xctBooleanFormula;
    case 23:
        return xctErrorFormula;
    default:
        throw EXLSError("Invalid XLate code");
    }
}

namespace {
// Compares bits and not values, so 0.0 and -0.0 count as different.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

std::uint8_t EncodeNumber(double V, int64_t& ABits) {
    if (!std::isfinite(V)) throw EXLSError("3005: Invalid cell value");
    auto asDouble = [&] {
        std::memcpy(&ABits, &V, 8);
        return kDouble;
    };
    double ip = std::trunc(V), frac = V - ip;
    // Negative zero would lose its sign as an integer. The range (-1, 0) gets here because its
    // fraction is negative: -0.5 stays a double, while 0.5 goes on and becomes 50 hundredths.
    if (ip == 0 && frac < 1e-8) return asDouble(); // zero, tiny and (-1, 0): the double
    if (frac == 0) {
        // Only whole numbers in the 32-bit range become integers; a larger one stays a double
        // (converting it to an integer first would be undefined beyond the 64-bit range).
        if (V < -2147483646.0 || V > 2147483647.0) return asDouble();
        ABits = static_cast<int64_t>(V);
        // The narrowest range is tried first, so 127 takes one byte and 128 takes two.
        if (V >= -128 && V <= 127) return kInt8;
        if (V >= -32768 && V <= 32767) return kInt16;
        return kInt32;
    }
    // Keeps the scaled value below about 2.2e13, so the cast to a 64-bit integer further down is
    // well defined.
    if (V > 2147483647.0 || V < -2147483646.0) return asDouble();
    // The scaled forms only where they read back as the very same double; the candidate is
    // found in double arithmetic (a miss only costs compactness), the check is exact.
    std::uint8_t buf[4];
    double scaled = V * 10000.0, h = std::nearbyint(scaled);
    // A cheap first filter. The distance to the nearest whole number is at most 0.5, so once the
    // scaled value passes 500000 (a V of 50) it lets everything through and the bit comparison
    // decides.
    if (std::fabs(scaled - h) > 1e-6 * std::fabs(scaled) + 1e-9) return asDouble();
    int64_t H = static_cast<int64_t>(h);
    // Two decimals or fewer. Hundredths reach up to 21474836.47, ten-thousandths just to
    // 214748.3647, so this form is tried first.
    if (H % 100 == 0 && H / 100 >= INT32_MIN && H / 100 <= INT32_MAX) {
        Put(buf, static_cast<int32_t>(H / 100));
        if (SameBits(DecodeNumber(kCent, buf), V)) return ABits = H / 100, kCent;
    }
    if (H >= -2147483647 && H <= 2147483647) {
        Put(buf, static_cast<int32_t>(H));
        if (SameBits(DecodeNumber(kTenThousandth, buf), V)) return ABits = H, kTenThousandth;
    }
    return asDouble();
}

// ---- Store ----------------------------------------------------------------------------------

TXLSCellMMU::TXLSCellMMU(int32_t ASheetIndex, TXc12DataSST* ASST, TXc12DataStyleSheet* AStyles)
    : FSheetIndex(ASheetIndex), FSST(ASST), FStyles(AStyles),
      FFormulaHelper(std::make_unique<TXLSFormulaHelper>()) {
    // These bytes start each new row, and DeleteCell compares against them to see whether a row is
    // still plain. They must be filled before a row can be made.
    TXLSMMURowHeader{}.Write(FDefaultHeader);
    Clear();
}

TXLSCellMMU::~TXLSCellMMU() = default;

void TXLSCellMMU::Clear() {
    // Must run while the blocks still exist, since the uses to give back are read from their
    // items.
    DeleteRows(0, XLS_MAXROW); // releases the uses of every cell and row
    // Detaches the manager before its block is destroyed, or it would hold a dangling pointer. One
    // empty block is left afterwards.
    FBM.SetBlock(nullptr);
    FBlocks.clear();
    FBlocks.push_back(std::make_unique<TXLSMMUBlock>());
}

void TXLSCellMMU::CheckPosition(int32_t ACol, int32_t ARow) const {
    if (!InsideExtent(ACol, ARow))
        throw EXLSError("3004: Invalid cell reference \"" + std::to_string(ACol) + "," +
                        std::to_string(ARow) + "\"");
}

// A format position beyond 16 bits or without a format would count uses of another format.
void TXLSCellMMU::CheckStyle(int32_t AStyle) const {
    TXc12XFs& xfs = FStyles->XFs();
    // The range tests come first, so the list is not indexed out of bounds.
    if (AStyle < 0 || AStyle > 0xFFFF || AStyle >= xfs.Count() || !xfs[AStyle])
        throw EXLSError("Invalid cell format index " + std::to_string(AStyle));
}

// Besides finding the block it points FBM at it, which FindCell, FindRow and DeleteCell count on.
// For a row past the last block FBM stays where it was.
TXLSMMUBlock* TXLSCellMMU::Block(int32_t ARow) const {
    std::size_t b = static_cast<std::size_t>(ARow / MMU_ROWS_PER_BLOCK);
    // The sign needs its own test, because division truncates towards zero and row -1 would land
    // in block 0.
    if (ARow < 0 || b >= FBlocks.size()) return nullptr;
    FBM.SetBlock(FBlocks[b].get());
    return FBlocks[b].get();
}

// Leaves FBM alone, so a walk can run while other look-ups move the manager. A row without a block
// gives an empty walk.
TXLSMMURowWalk TXLSCellMMU::RowWalk(int32_t ARow, int32_t ACol) const {
    const std::size_t b = static_cast<std::size_t>(ARow / MMU_ROWS_PER_BLOCK);
    if (ARow < 0 || b >= FBlocks.size() || !FBlocks[b]) return {};
    return TXLSMMURowWalk(*FBlocks[b], ARow % MMU_ROWS_PER_BLOCK, ACol);
}

std::string TXLSCellMMU::SharedText(int32_t ASST) const {
    return FSST->GetItemTextDef(ASST);
}

// The block a store goes to; the block it leaves gives back its spare capacity.
TXLSMMUBlock* TXLSCellMMU::ExtendBlocks(int32_t ARow) {
    std::size_t b = static_cast<std::size_t>(ARow / MMU_ROWS_PER_BLOCK);
    // Gaps are filled with empty blocks, because a block's index in the list is its number. A
    // first store far down the sheet makes the ones above it too.
    while (FBlocks.size() <= b)
        FBlocks.push_back(std::make_unique<TXLSMMUBlock>());
    if (FBM.Block() && FBM.Block() != FBlocks[b].get()) FBM.Block()->Trim();
    FBM.SetBlock(FBlocks[b].get());
    return FBlocks[b].get();
}

// Makes the item, counts its format use and returns the address of the value, past any format
// word. It does not release a cell already there: callers that replace one do so first, as Replace
// and SetStyle do. Nor does it count a string use, which is left to the caller.
TMMUPtr TXLSCellMMU::Alloc(int32_t ACol, int32_t ARow, int32_t AStyle, std::uint8_t AKind) {
    // Both checks come before ExtendBlocks, so a refused store adds no blocks.
    CheckPosition(ACol, ARow);
    CheckStyle(AStyle);
    ExtendBlocks(ARow);
    int32_t v = ARow % MMU_ROWS_PER_BLOCK;
    // Asked before AllocMem, which makes the row when it is missing.
    bool newRow = FBM.GetVector(v) == nullptr;
    // A blank carries a format word even for format 0; other kinds leave it out then and read back
    // as 0.
    bool styled = AStyle != 0 || AKind == kBlank;
    auto code = static_cast<std::uint8_t>(AKind | (styled ? XLS_STYLE_FLAG : 0));
    TMMUPtr p = FBM.AllocMem(v, ACol, code, FDefaultHeader);
    // A new row's header names the default format, which is a use of its own beside the cell's.
    // DeleteCell gives it back when the row goes.
    if (newRow) FStyles->XFEditor().UseDefault();
    if (styled) Put(p, static_cast<uint16_t>(AStyle)), p += 2;
    FStyles->XFEditor().UseStyle(AStyle);
    return p;
}

void TXLSCellMMU::StoreBlank(int32_t ACol, int32_t ARow, int32_t AStyle) {
    Alloc(ACol, ARow, AStyle, kBlank);
}

void TXLSCellMMU::StoreBoolean(int32_t ACol, int32_t ARow, int32_t AStyle, bool AValue) {
    *Alloc(ACol, ARow, AStyle, kBoolean) = AValue ? 1 : 0;
}

void TXLSCellMMU::StoreError(int32_t ACol, int32_t ARow, int32_t AStyle, TXc12CellError AValue) {
    *Alloc(ACol, ARow, AStyle, kError) = AValue;
}

void TXLSCellMMU::StoreFloat(int32_t ACol, int32_t ARow, int32_t AStyle, double AValue) {
    int64_t bits;
    // Encoding comes before Alloc, so NaN or an infinity throws with the store unchanged.
    std::uint8_t kind = EncodeNumber(AValue, bits);
    PutNumber(Alloc(ACol, ARow, AStyle, kind), kind, bits);
}

void TXLSCellMMU::StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t ASSTIndex) {
    if (!FSST->GetItems(ASSTIndex)) throw EXLSError("SST String is Nil");
    // Index 65535 still fits the two-byte form; 65536 takes the four-byte one.
    bool wide = ASSTIndex > 0xFFFF;
    TMMUPtr p = Alloc(ACol, ARow, AStyle, wide ? kSST32 : kSST16);
    if (wide)
        Put(p, ASSTIndex);
    else
        Put(p, static_cast<uint16_t>(ASSTIndex));
    // Counted last, so a store refused by Alloc leaves the string's count untouched.
    FSST->UsesString(ASSTIndex);
}

void TXLSCellMMU::StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, std::string_view AValue) {
    // Checked here as well as in Alloc, so a bad position or format does not leave an unused
    // string in the table.
    CheckPosition(ACol, ARow);
    CheckStyle(AStyle);
    StoreString(ACol, ARow, AStyle, FSST->AddString(AValue));
}

// ---- Reading --------------------------------------------------------------------------------

bool TXLSCellMMU::FindCell(int32_t ACol, int32_t ARow, TXLSCellItem& ACell) const {
    // Cleared first, so after false Data is null. The Update methods ignore the result and rely on
    // that.
    ACell = {};
    ++FLookups;
    if (!Block(ARow)) return false;
    ACell.Data = FBM.GetMem(ARow % MMU_ROWS_PER_BLOCK, ACol, ACell.XLate);
    return ACell.Data != nullptr;
}

bool TXLSCellMMU::EmptyCell(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return !FindCell(ACol, ARow, c);
}

int32_t TXLSCellMMU::GetStyle(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    // 0 can mean a missing cell as well as one with the default format.
    return FindCell(ACol, ARow, c) ? GetStyle(c) : 0;
}

bool TXLSCellMMU::GetBlank(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return FindCell(ACol, ARow, c) && Kind(c.XLate) == kBlank;
}

// Covers both a position without an item and a blank. A cell holding just a format is empty here,
// while EmptyCell says false and GetBlank true.
bool TXLSCellMMU::GetEmpty(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return !FindCell(ACol, ARow, c) || Kind(c.XLate) == kBlank;
}

bool TXLSCellMMU::GetBoolean(const TXLSCellItem& C) const {
    // A cell of another type also gives false; the overload with AValue tells the two apart.
    return Kind(C.XLate) == kBoolean && *ValueOf(C) == 1;
}

bool TXLSCellMMU::GetBoolean(int32_t ACol, int32_t ARow, bool& AValue) const {
    TXLSCellItem c;
    AValue = false;
    if (!FindCell(ACol, ARow, c) || Kind(c.XLate) != kBoolean) return false;
    AValue = GetBoolean(c);
    return true;
}

// A byte beyond the known errors (a newer error value) reads as an unknown error.
TXc12CellError TXLSCellMMU::GetError(const TXLSCellItem& C) const {
    if (Kind(C.XLate) != kError) return errUnknown;
    std::uint8_t e = *ValueOf(C);
    return e <= XLS_LAST_CELL_ERROR ? static_cast<TXc12CellError>(e) : errUnknown;
}

bool TXLSCellMMU::GetError(int32_t ACol, int32_t ARow, TXc12CellError& AValue) const {
    TXLSCellItem c;
    AValue = errUnknown;
    if (!FindCell(ACol, ARow, c) || Kind(c.XLate) != kError) return false;
    AValue = GetError(c);
    return true;
}

double TXLSCellMMU::GetFloat(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return FindCell(ACol, ARow, c) ? GetFloat(c) : 0;
}

std::string TXLSCellMMU::GetString(const TXLSCellItem& C) const {
    // A negative index means the cell holds no shared string.
    int32_t i = GetStringSST(C);
    return i < 0 ? std::string() : FSST->GetItemTextDef(i);
}

bool TXLSCellMMU::GetString(int32_t ACol, int32_t ARow, std::string& AValue) const {
    TXLSCellItem c;
    AValue.clear();
    // True tells that a cell exists, not that it holds text: a number cell gives true with an
    // empty AValue.
    if (!FindCell(ACol, ARow, c)) return false;
    AValue = GetString(c);
    return true;
}

std::string TXLSCellMMU::GetString(const TXLSCellItem& C, TXc12DynFontRunArray& AFontRuns) const {
    AFontRuns.clear();
    int32_t i = GetStringSST(C);
    if (i < 0) return {};
    if (const std::uint8_t* rec = FSST->GetItems(i)) AFontRuns = FSST->GetFontRuns(rec);
    return FSST->GetItemTextDef(i);
}

bool TXLSCellMMU::AsString(int32_t ACol, int32_t ARow, std::string& AResult,
                           const rtl::TFormatSettings& fs) const {
    TXLSCellItem c;
    AResult.clear();
    if (!FindCell(ACol, ARow, c)) return false;
    switch (CellType(c)) {
    case xctBlank:
        // A blank reports false with an empty result, just like a missing cell.
        return false;
    case xctBoolean:
        AResult = GetBoolean(c) ? G_StrTRUE : G_StrFALSE;
        break;
    case xctError:
        AResult = Xc12CellErrorNames[GetError(c)];
        break;
    case xctString:
        AResult = GetString(c);
        break;
    case xctBooleanFormula:
        AResult = GetFormulaValBoolean(c) ? G_StrTRUE : G_StrFALSE;
        break;
    case xctErrorFormula:
        AResult = Xc12CellErrorNames[GetFormulaValError(c)];
        break;
    case xctStringFormula:
        AResult = GetFormulaValString(c);
        break;
    default:
        // Plain numbers and number formulas end up here, written with the separators of fs.
        AResult = rtl::FloatToStr(GetFloat(c), fs);
    }
    return true;
}

// errUnknown is also the answer when there is no error, so callers must look at AEmptyCell too.
// The number 5 gives errUnknown, 5 and false; text, a boolean, a blank or a missing cell gives
// errUnknown, 0 and true; an error cell gives its error and false.
TXc12CellError TXLSCellMMU::AsFloat(int32_t ACol, int32_t ARow, double& AResult,
                                    bool& AEmptyCell) const {
    TXLSCellItem c;
    AResult = 0;
    AEmptyCell = true;
    if (!FindCell(ACol, ARow, c)) return errUnknown;
    TXLSCellType t = CellType(c);
    if (t == xctFloat || t == xctFloatFormula) {
        AResult = GetFloat(c);
        AEmptyCell = false;
    } else if (t == xctError || t == xctErrorFormula) {
        AEmptyCell = false;
        return t == xctError ? GetError(c) : GetFormulaValError(c);
    }
    return errUnknown;
}

// ---- Changing -------------------------------------------------------------------------------

void TXLSCellMMU::ReleaseUses(const TXLSCellItem& C) {
    // Gives back the counts but leaves the item in place, so the caller must remove or replace it
    // next, or a second release would count it twice.
    int32_t s = GetStringSST(C);
    FStyles->XFEditor().FreeStyle(GetStyle(C));
    if (s >= 0) FSST->ReleaseString(s);
}

// Releases the old cell's uses and stores the new one with the old format, or AStyle when it
// had none. The new value is checked first, so a refused value changes nothing.
template <class F> void TXLSCellMMU::Replace(int32_t ACol, int32_t ARow, int32_t AStyle, F AStore) {
    TXLSCellItem c;
    if (!FindCell(ACol, ARow, c)) return AStore(AStyle);
    int32_t f = GetStyle(c);
    // Alloc makes the same check, but by then the old uses would already be released.
    CheckStyle(f ? f : AStyle);
    ReleaseUses(c);
    AStore(f ? f : AStyle);
}

// The address for the value of a plain item of AKind at the position, in place of AOld (the
// cell found there; Data nullptr when there is none). The cell keeps its format, or takes AStyle
// when it had none; an item of the same code is written in place. The item is made before any
// use changes, so a failure leaves the old cell and its uses as they were; the old cell's
// string use is then released, and its format use carries over.
TMMUPtr TXLSCellMMU::Overwrite(int32_t ACol, int32_t ARow, int32_t AStyle, std::uint8_t AKind,
                               const TXLSCellItem& AOld) {
    if (!AOld.Data) return Alloc(ACol, ARow, AStyle, AKind);
    const int32_t old = GetStyle(AOld), style = old ? old : AStyle;
    CheckStyle(style);
    const bool styled = style != 0 || AKind == kBlank;
    const auto code = static_cast<std::uint8_t>(AKind | (styled ? XLS_STYLE_FLAG : 0));
    const int32_t sst = GetStringSST(AOld);
    // ChangeMem works on the manager's current block, so that must be this row's block.
    Block(ARow);
    TMMUPtr p =
        code == AOld.XLate ? AOld.Data : FBM.ChangeMem(ARow % MMU_ROWS_PER_BLOCK, ACol, code);
    if (sst >= 0) FSST->ReleaseString(sst);
    // For an unformatted cell given format 5, format 0 loses a use and 5 gains one. An unchanged
    // format needs no counting.
    if (style != old) {
        FStyles->XFEditor().FreeStyle(old);
        FStyles->XFEditor().UseStyle(style);
    }
    if (styled) Put(p, static_cast<uint16_t>(style)), p += 2;
    return p;
}

// A value changes in place when the cell keeps its format: it has one, or none is given.
bool TXLSCellMMU::InPlace(const TXLSCellItem& ACell, int32_t AStyle) const {
    return GetStyle(ACell) != 0 || AStyle == 0;
}

void TXLSCellMMU::UpdateBoolean(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle) {
    TXLSCellItem c;
    FindCell(ACol, ARow, c);
    // A formula cell passes the value to AddFormulaVal as its result. UpdateBooleanOF and the
    // other OF methods leave out this test and replace the formula.
    if (c.Data && IsFormula(c)) return AddFormulaVal(c, ACol, ARow, AValue);
    if (c.Data && Kind(c.XLate) == kBoolean && InPlace(c, AStyle)) {
        *const_cast<std::uint8_t*>(ValueOf(c)) = AValue ? 1 : 0; // same size: nothing moves
        return;
    }
    *Overwrite(ACol, ARow, AStyle, kBoolean, c) = AValue ? 1 : 0;
}

void TXLSCellMMU::UpdateError(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle) {
    TXLSCellItem c;
    FindCell(ACol, ARow, c);
    if (c.Data && IsFormula(c)) return AddFormulaVal(c, ACol, ARow, AValue);
    if (c.Data && Kind(c.XLate) == kError && InPlace(c, AStyle)) {
        *const_cast<std::uint8_t*>(ValueOf(c)) = AValue;
        return;
    }
    *Overwrite(ACol, ARow, AStyle, kError, c) = AValue;
}

void TXLSCellMMU::UpdateFloat(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle) {
    int64_t bits;
    const std::uint8_t kind = EncodeNumber(AValue, bits); // refuses NaN and infinities first
    TXLSCellItem c;
    FindCell(ACol, ARow, c);
    if (c.Data && IsFormula(c)) return AddFormulaVal(c, ACol, ARow, AValue);
    // No separate in-place branch is needed, since Overwrite reuses the item when the packing
    // stays the same.
    PutNumber(Overwrite(ACol, ARow, AStyle, kind, c), kind, bits);
}

void TXLSCellMMU::UpdateString(int32_t ACol, int32_t ARow, std::string_view AValue,
                               int32_t AStyle) {
    CheckStyle(AStyle);
    TXLSCellItem c;
    if (FindCell(ACol, ARow, c) && IsFormula(c)) return AddFormulaVal(c, ACol, ARow, AValue);
    if (FindCell(ACol, ARow, c) && GetStringSST(c) >= 0 && InPlace(c, AStyle)) {
        int32_t old = GetStringSST(c), f = GetStyle(c);
        FSST->ReleaseString(old);
        int32_t n = FSST->AddString(AValue);
        // The item can be kept when both indexes have the same width: 70000 changing to 70001
        // fits, 60000 changing to 70000 does not.
        if ((n > 0xFFFF) == (Kind(c.XLate) == kSST32)) {
            FindCell(ACol, ARow, c);
            auto* p = const_cast<std::uint8_t*>(ValueOf(c));
            if (n > 0xFFFF)
                Put(p, n);
            else
                Put(p, static_cast<uint16_t>(n));
            FSST->UsesString(n);
            return;
        }
        // StoreString counts the format again, so the old use is given back here. The old string's
        // use is gone already, which rules out ReleaseUses.
        FStyles->XFEditor().FreeStyle(f);
        return StoreString(ACol, ARow, f ? f : AStyle, n);
    }
    // Reached by missing cells, cells without a shared string, and unformatted text that takes on
    // a format.
    Replace(ACol, ARow, AStyle, [&](int32_t s) { StoreString(ACol, ARow, s, AValue); });
}

void TXLSCellMMU::UpdateBlankOF(int32_t ACol, int32_t ARow, int32_t AStyle) {
    TXLSCellItem c;
    FindCell(ACol, ARow, c);
    // Drops the value and keeps the format. Where no cell exists, a blank is made, even with
    // format 0.
    Overwrite(ACol, ARow, AStyle, kBlank, c);
}

void TXLSCellMMU::UpdateBooleanOF(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle) {
    TXLSCellItem c;
    FindCell(ACol, ARow, c);
    *Overwrite(ACol, ARow, AStyle, kBoolean, c) = AValue ? 1 : 0;
}

void TXLSCellMMU::UpdateFloatOF(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle) {
    int64_t bits;
    const std::uint8_t kind = EncodeNumber(AValue, bits); // refuses NaN and infinities first
    TXLSCellItem c;
    FindCell(ACol, ARow, c);
    PutNumber(Overwrite(ACol, ARow, AStyle, kind, c), kind, bits);
}

void TXLSCellMMU::UpdateErrorOF(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle) {
    TXLSCellItem c;
    FindCell(ACol, ARow, c);
    *Overwrite(ACol, ARow, AStyle, kError, c) = AValue;
}

void TXLSCellMMU::UpdateStringOF(int32_t ACol, int32_t ARow, std::string_view AValue,
                                 int32_t AStyle) {
    std::string text(AValue); // AValue may lie in the item being replaced
    Replace(ACol, ARow, AStyle, [&](int32_t s) { StoreString(ACol, ARow, s, text); });
}

void TXLSCellMMU::SetStyle(int32_t ACol, int32_t ARow, int32_t AStyle) {
    CheckStyle(AStyle);
    TXLSCellItem c;
    if (!FindCell(ACol, ARow, c)) {
        // Format 0 on a missing cell stores nothing, because a missing cell already reads as 0.
        if (AStyle != 0) StoreBlank(ACol, ARow, AStyle);
        return;
    }
    SetStyle(ACol, ARow, c, AStyle);
}

void TXLSCellMMU::SetStyle(int32_t ACol, int32_t ARow, const TXLSCellItem& c, int32_t AStyle) {
    CheckStyle(AStyle);
    if (!c.Data) return SetStyle(ACol, ARow, AStyle);
    int32_t f = GetStyle(c);
    if (f == AStyle) return;
    // With a format before and after, the item already has its format word and keeps its size.
    // Going to or from 0 adds or removes that word, which the rest of the method handles.
    if (f != 0 && AStyle != 0) { // the style word in place
        // Items with the high bit set in their code carry the format word three bytes in, others
        // at the start.
        Put(c.Data + ((c.XLate & 0x80) ? 3 : 0), static_cast<uint16_t>(AStyle));
        FStyles->XFEditor().UseStyle(AStyle);
        FStyles->XFEditor().FreeStyle(f);
        return;
    }
    if (IsFormula(c)) { // the item changes size: stored again with the new format
        RetriveFormula(c);
        FFormulaHelper->SetStyle(AStyle);
        FFormulaHelper->SetCol(ACol);
        FFormulaHelper->SetRow(ARow);
        return StoreFormula();
    }
    std::uint8_t kind = Kind(c.XLate);
    // Copied out, because Alloc may rewrite or move the memory that c points into.
    std::vector<std::uint8_t> value(ValueOf(c), ValueOf(c) + L_SizeXLate[kind]);
    int32_t sst = GetStringSST(c);
    if (sst >= 0) FSST->UsesString(sst); // kept across the release below
    ReleaseUses(c);
    TMMUPtr p = Alloc(ACol, ARow, AStyle, kind);
    if (!value.empty()) std::memcpy(p, value.data(), value.size());
}

void TXLSCellMMU::ClearCell(int32_t ACol, int32_t ARow) {
    TXLSCellItem c;
    if (!FindCell(ACol, ARow, c) || Kind(c.XLate) == kBlank) return;
    int32_t f = GetStyle(c);
    // Without a format nothing is worth keeping, so the item goes; a formatted cell turns into a
    // blank that keeps its look.
    if (f == 0) return DeleteCell(ACol, ARow);
    UpdateBlankOF(ACol, ARow, f);
}

void TXLSCellMMU::DeleteCell(int32_t ACol, int32_t ARow) {
    TXLSCellItem c;
    if (!FindCell(ACol, ARow, c)) return;
    // Must come before FreeMem, as the format and string index are read from the item.
    ReleaseUses(c);
    int32_t v = ARow % MMU_ROWS_PER_BLOCK;
    Block(ARow);
    FBM.FreeMem(v, ACol);
    TMMUPtr vec = FBM.GetVector(v);
    // The row goes with its last cell if its header is still the default. A row with its own
    // height or format stays, or those settings would be lost.
    if (TXLSMMUBlockManager::ItemCount(vec) == 0 &&
        std::memcmp(vec + MMU_VECTOR_PREFIX, FDefaultHeader, MMU_ITEMS_HEADER) == 0) {
        FBM.FreeVector(v);
        // The counterpart of UseDefault in Alloc.
        FStyles->XFEditor().FreeStyle(0);
    }
}

// ---- Rows -----------------------------------------------------------------------------------

std::uint8_t* TXLSCellMMU::FindRow(int32_t ARow) const {
    ++FLookups;
    // The pointer leads into the block, so it serves for direct use and not for keeping over a
    // change to the store.
    return Block(ARow) ? FBM.GetItemsHeader(ARow % MMU_ROWS_PER_BLOCK) : nullptr;
}

bool TXLSCellMMU::GetRowHeader(int32_t ARow, TXLSMMURowHeader& AHeader) const {
    std::uint8_t* h = FindRow(ARow);
    // A missing row reads as the default header; the result tells the difference.
    AHeader = h ? TXLSMMURowHeader::Read(h) : TXLSMMURowHeader{};
    return h != nullptr;
}

int32_t TXLSCellMMU::GetRowStyle(int32_t ARow) const {
    std::uint8_t* h = FindRow(ARow);
    return h ? Get<uint16_t>(h + 1) : 0;
}

void TXLSCellMMU::SetRowHeader(int32_t ARow, const TXLSMMURowHeader& AHeader) {
    CheckPosition(0, ARow);
    CheckStyle(AHeader.Style);
    ExtendBlocks(ARow);
    int32_t v = ARow % MMU_ROWS_PER_BLOCK;
    std::uint8_t* h = FBM.GetItemsHeader(v);
    // -1 marks a row that did not exist, which has no earlier format use to give back.
    int32_t old = h ? Get<uint16_t>(h + 1) : -1;
    if (!h) h = FBM.NewVector(v, FDefaultHeader);
    AHeader.Write(h);
    // The new use is counted before the old one is dropped, so setting the same format again does
    // not take its count through zero.
    FStyles->XFEditor().UseStyle(AHeader.Style);
    if (old >= 0) FStyles->XFEditor().FreeStyle(old);
}

void TXLSCellMMU::SetRowStyle(int32_t ARow, int32_t AStyle) {
    TXLSMMURowHeader h;
    // Starts from the present header, or the default for a missing row, so height, outline level
    // and spans are kept.
    GetRowHeader(ARow, h);
    // Checked before the cast to 16 bits, which would turn 65541 into 5.
    CheckStyle(AStyle);
    h.Style = static_cast<uint16_t>(AStyle);
    SetRowHeader(ARow, h);
}

// Reads the blocks' row tables alone: every area a formula reads asks for it, so it neither
// switches the block manager's block (which drops its look-up state) nor calls out per row.
int32_t TXLSCellMMU::GetLastRow() const {
    for (int32_t b = static_cast<int32_t>(FBlocks.size()) - 1; b >= 0; --b) {
        const TXLSMMUBlock* block = FBlocks[static_cast<std::size_t>(b)].get();
        if (!block) continue;
        for (int32_t v = MMU_ROWS_PER_BLOCK - 1; v >= 0; --v)
            if (block->VectorsOffs[static_cast<std::size_t>(v)] != -1)
                return b * MMU_ROWS_PER_BLOCK + v;
    }
    return -1;
}

// Reads the blocks' row tables alone, as GetLastRow does.
int32_t TXLSCellMMU::NextRow(int32_t ARow) const {
    // Starts at ARow itself, so a loop over rows must pass the last result plus one. A negative
    // ARow starts at row 0, and -1 means no further row.
    for (int32_t r = std::max(ARow, 0); r / MMU_ROWS_PER_BLOCK < BlockCount();) {
        const TXLSMMUBlock* block = FBlocks[static_cast<std::size_t>(r / MMU_ROWS_PER_BLOCK)].get();
        const int32_t base = r - r % MMU_ROWS_PER_BLOCK;
        if (block && !block->Empty())
            for (int32_t v = r - base; v < MMU_ROWS_PER_BLOCK; ++v)
                if (block->VectorsOffs[static_cast<std::size_t>(v)] != -1) return base + v;
        // Goes to the start of the next block, so just the first block searched can begin in its
        // middle.
        r = base + MMU_ROWS_PER_BLOCK;
    }
    return -1;
}

// ---- Checks ---------------------------------------------------------------------------------

void TXLSCellMMU::CountUses(std::vector<int32_t>& AStyleUses,
                            std::vector<int32_t>& AStringUses) const {
    // Recounts the uses from the stored data, to hold against the running counts. A cell counts
    // once for its format, 0 included, and a row header once more, matching what Alloc and
    // SetRowHeader add.
    AStyleUses.assign(static_cast<std::size_t>(FStyles->XFs().Count()), 0);
    AStringUses.assign(static_cast<std::size_t>(FSST->Count()), 0);
    ForEachCell([&](int32_t, int32_t, const TXLSCellItem& c) {
        ++AStyleUses[static_cast<std::size_t>(GetStyle(c))];
        if (int32_t s = GetStringSST(c); s >= 0) ++AStringUses[static_cast<std::size_t>(s)];
    });
    for (const auto& b : FBlocks) {
        FBM.SetBlock(b.get());
        for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v)
            if (std::uint8_t* h = FBM.GetItemsHeader(v)) ++AStyleUses[Get<uint16_t>(h + 1)];
    }
}

std::string TXLSCellMMU::CheckIntegrity() const {
    std::string fault;
    for (std::size_t b = 0; b < FBlocks.size(); ++b) {
        FBM.SetBlock(FBlocks[b].get());
        // Stops at the first block with a fault and names it; an empty result means none was
        // found.
        if (!FBM.WalkVectors(nullptr, static_cast<int32_t>(b) * MMU_ROWS_PER_BLOCK, fault))
            return "block " + std::to_string(b) + ": " + fault;
    }
    return {};
}

bool TXLSCellMMU::CheckIntegrity(std::vector<std::string>& AList) const {
    std::string fault;
    for (std::size_t b = 0; b < FBlocks.size(); ++b) {
        // Blocks without rows are passed over. The rest report into AList, and the first walk that
        // fails ends the check.
        if (FBlocks[b]->Empty()) continue;
        FBM.SetBlock(FBlocks[b].get());
        if (!FBM.WalkVectors(&AList, static_cast<int32_t>(b) * MMU_ROWS_PER_BLOCK, fault))
            return false;
    }
    return true;
}

std::size_t TXLSCellMMU::MemoryBytes() const {
    // Counts reserved room and not just the bytes in use. Shared strings and formats belong to
    // other objects and are left out.
    std::size_t n = FBlocks.capacity() * sizeof(void*);
    for (const auto& b : FBlocks)
        n += sizeof(TXLSMMUBlock) + static_cast<std::size_t>(b->Capacity) + b->OwnBytes();
    return n;
}

} // namespace xls

namespace xls {

// ---- Column readers ---------------------------------------------------------------------------

void TXLSCellColumnReader::Reset(const TXLSCellMMU* ACells, int32_t ACol) {
    // Staying on the same store and column keeps the remembered places, which is what makes
    // repeated look-ups cheap.
    if (ACells == FCells && ACol == FCol) return;
    FCells = ACells;
    FCol = ACol;
    // The place records are kept for reuse, but block number -1 matches no real block, so their
    // offsets cannot be taken for the new column's.
    for (auto& p : FPlaces)
        p->Block = nullptr, p->No = -1;
    FLast = nullptr;
}

TXLSCellColumnReader::TPlaces& TXLSCellColumnReader::PlacesOf(int32_t ABlockNo,
                                                              const TXLSMMUBlock& ABlock) {
    // The quick way for a run of look-ups in one block. Offsets hold just while both the block
    // object and its layout are the same.
    if (FLast && FLast->No == ABlockNo && FLast->Block == &ABlock &&
        FLast->Layout == ABlock.Layout) {
        FLast->Used = ++FClock;
        return *FLast;
    }
    TPlaces* pick = nullptr;
    for (auto& p : FPlaces) {
        if (p->No == ABlockNo) { // the same block, kept or in an older layout
            pick = p.get();
            break;
        }
        // Without a match this ends on the record used longest ago.
        if (!pick || p->Used < pick->Used) pick = p.get();
    }
    // While there is room a new record is added instead of pushing out an old one. Records are
    // held by pointer, so FLast survives the list growing.
    if (!pick || (pick->No != ABlockNo && FPlaces.size() < kBlocks)) {
        pick = FPlaces.emplace_back(std::make_unique<TPlaces>()).get();
    }
    if (pick->No != ABlockNo || pick->Block != &ABlock || pick->Layout != ABlock.Layout) {
        pick->Block = &ABlock;
        pick->Layout = ABlock.Layout;
        pick->No = ABlockNo;
        // -1 means not looked up yet, so Find walks each row again when it is next asked for.
        pick->Off.fill(-1);
    }
    pick->Used = ++FClock;
    FLast = pick;
    return *pick;
}

bool TXLSCellColumnReader::Find(int32_t ARow, TXLSCellItem& ACell) {
    ACell = {};
    if (!FCells || ARow < 0 || FCol < 0) return false;
    const int32_t no = ARow / MMU_ROWS_PER_BLOCK, v = ARow % MMU_ROWS_PER_BLOCK;
    const TXLSMMUBlock* blk = FCells->BlockAt(no);
    if (!blk || blk->VectorsOffs[v] == -1) return false;
    if (const TXLSMMULongRow* r = blk->LongRow(v)) { // looked up in its piece
        FCells->CountLookup();
        // A column at or past the row's count has no cell.
        if (FCol >= r->Count()) return false;
        TXLSMMURowWalk walk(*blk, v, FCol);
        int32_t col;
        TXLSCellItem c;
        // The walk gives the next cell from FCol onwards, so another column number means that FCol
        // itself is empty.
        if (!walk.Next(col, c.XLate, c.Data) || col != FCol) return false;
        ACell = c;
        return true;
    }
    TPlaces& p = PlacesOf(no, *blk);
    std::uint8_t* vec = blk->Vector(v);
    if (p.Off[v] < 0) { // the row's groups walked up to the column, once for this layout
        FCells->CountLookup();
        // 0 records that the row has nothing in this column. It is set before the walk, so a
        // column in an empty group or past the end is remembered too.
        p.Off[v] = 0;
        uint16_t count;
        std::memcpy(&count, vec, 2);
        // Skips whole groups until one covers the column. With a first group of 3 columns and a
        // second of 4, column 5 passes the first, then 5 < 3 + 4 picks the second, with 3 kept as
        // its first column.
        for (int32_t off = MMU_FIRST_GROUP, first = 0; FCol < count;) {
            const mmu::TGroup g = mmu::ReadGroup(vec + off);
            if (FCol < first + g.Cols) {
                if (!g.Empty) p.Off[v] = off, p.First[v] = static_cast<uint16_t>(first);
                break;
            }
            first += g.Cols;
            off += g.Size;
        }
    }
    if (p.Off[v] == 0) return false;
    const std::uint8_t* at = vec + p.Off[v];
    const mmu::TGroup g = mmu::ReadGroup(at);
    // Puts the high bit back into the code, since SetStyle uses it to find the format word.
    ACell.XLate = g.Extended ? static_cast<std::uint8_t>(g.XLate | 0x80) : g.XLate;
    // Items in a group have equal size and follow its two-byte head, so column 5 in a group
    // starting at 3 lies two items in.
    ACell.Data = vec + p.Off[v] + 2 + (FCol - p.First[v]) * g.ItemSize;
    return true;
}

TXLSCellColumnReader& TXLSCellColumnReaders::Get(const TXLSCellMMU* ACells, int32_t ACol) {
    std::size_t pick = 0;
    for (std::size_t i = 0; i < kReaders; ++i) {
        if (FReaders[i] && FReaders[i]->Cells() == ACells && FReaders[i]->Col() == ACol) {
            pick = i;
            break;
        }
        // Keeps the slot used longest ago as the one to take over when no reader matches.
        if (FUsed[i] < FUsed[pick]) pick = i;
    }
    if (!FReaders[pick]) FReaders[pick] = std::make_unique<TXLSCellColumnReader>();
    FUsed[pick] = ++FClock;
    // Does nothing for a matching reader and rebinds a taken-over one. A returned reference may
    // therefore move to another column after later calls, so it should be fetched again and not
    // kept.
    FReaders[pick]->Reset(ACells, ACol);
    return *FReaders[pick];
}

} // namespace xls
