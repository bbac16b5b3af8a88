// The values of formula evaluation: arrays, their walks and the numeric cell view.
#include "spreadsheet/formula/XLSEvaluate5.h"

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <algorithm>
#include <utility>

namespace xls {

// ---- TXLSArrayItem -----------------------------------------------------------------------------

namespace {
// Arrays are bounded so that a formula over whole columns cannot exhaust memory.
constexpr int64_t kMaxArrayElements = int64_t(1) << 22;

// Blocks of doubles given back by arrays, taken again by the next arrays of their size: the
// arrays of one evaluation after another reuse pages instead of faulting fresh ones in.
struct TBlockPool {
    // The most blocks the pool keeps between arrays; Give decides which ones stay.
    static constexpr std::size_t kBlocks = 16;
    static bool Closed();
    std::vector<std::pair<double*, std::size_t>> Free; // block, capacity
    ~TBlockPool();
    // Picks the smallest free block that is large enough: with 100, 500 and 200 free, a request
    // for 150 gets the 200. ACapacity returns the real size and must go back to Give with the
    // block. The contents are left over from earlier use, so the caller has to fill them.
    double* Take(std::size_t ASize, std::size_t& ACapacity) {
        if (Closed()) {
            ACapacity = ASize;
            return new double[ASize];
        }
        std::size_t best = Free.size();
        for (std::size_t i = 0; i < Free.size(); ++i)
            if (Free[i].second >= ASize &&
                (best == Free.size() || Free[i].second < Free[best].second))
                best = i;
        if (best < Free.size()) {
            double* p = Free[best].first;
            ACapacity = Free[best].second;
            Free.erase(Free.begin() + static_cast<std::ptrdiff_t>(best));
            return p;
        }
        ACapacity = ASize;
        return new double[ASize];
    }
    // Takes over the block, so the caller must not touch it afterwards. A null pointer, as from an
    // array without elements, is ignored.
    void Give(double* APtr, std::size_t ACapacity) {
        if (!APtr) return;
        if (Closed()) {
            delete[] APtr;
            return;
        }
        if (Free.size() >= kBlocks) { // the smallest goes
            auto it = std::min_element(Free.begin(), Free.end(), [](const auto& x, const auto& y) {
                return x.second < y.second;
            });
            // In a full pool the new block stays only if it is larger than the smallest one held,
            // so the pool drifts towards large blocks, which can serve more requests.
            if (it->second >= ACapacity) {
                delete[] APtr;
                return;
            }
            delete[] it->first;
            Free.erase(it);
        }
        Free.emplace_back(APtr, ACapacity);
    }
};
// Set when this thread's pool is gone (its end): arrays freed after it free their blocks.
thread_local bool GPoolClosed = false;
thread_local TBlockPool GPool;

// The flag is a plain bool without a destructor, so it can still be read after GPool has been
// destroyed on the same thread. The list of free blocks could not.
bool TBlockPool::Closed() {
    return GPoolClosed;
}

TBlockPool::~TBlockPool() {
    // Set first, so that from here on Take and Give go straight to new and delete.
    GPoolClosed = true;
    for (auto& [p, n] : Free)
        delete[] p;
    Free.clear();
}
// A running total for the thread. Freeing an array does not lower it, unlike the live count of the
// budget.
thread_local int64_t GElementsMade = 0;

// The budget of one thread. Each charge remembers the scope number it was made under, which keeps
// arrays of an earlier scope from changing the counts of the present one.
struct TBudgetState {
    bool Active = false;
    uint64_t Scope = 0;    // the standing scope's number
    int64_t Live = 0;      // elements
    int64_t LiveBytes = 0; // bytes of the texts held by elements
    int64_t Limit = TXLSArrayBudget::kDefaultLimit;
    int64_t ByteLimit = TXLSArrayBudget::kDefaultByteLimit;
};
thread_local TBudgetState GBudget;
} // namespace

// ---- The array budget --------------------------------------------------------------------------

TXLSArrayBudget::TXLSArrayBudget() {
    // A nested budget does nothing and is not the owner, so its end leaves the outer one running.
    // Only the outermost object opens a scope and starts the counts at zero.
    if (GBudget.Active) return;
    FOwner = true;
    GBudget.Active = true;
    // A new number makes every charge still held from earlier scopes stale; Charge and Release
    // compare against it.
    ++GBudget.Scope;
    GBudget.Live = 0;
    GBudget.LiveBytes = 0;
}

TXLSArrayBudget::~TXLSArrayBudget() {
    if (FOwner) GBudget.Active = false;
}

int64_t TXLSArrayBudget::Limit() {
    return GBudget.Limit;
}

void TXLSArrayBudget::SetLimit(int64_t ALimit) {
    // Stays in force for later scopes on this thread, as opening a scope resets the counts but not
    // the limits.
    GBudget.Limit = ALimit;
}

int64_t TXLSArrayBudget::ByteLimit() {
    return GBudget.ByteLimit;
}

void TXLSArrayBudget::SetByteLimit(int64_t ALimit) {
    GBudget.ByteLimit = ALimit;
}

TXLSArrayCharge& TXLSArrayCharge::operator=(const TXLSArrayCharge& A) {
    // Without this test Release would clear the counts that Charge is about to read. If Charge
    // throws, this object is left with nothing charged.
    if (this != &A) {
        Release();
        Charge(A.FCount, A.FBytes);
    }
    return *this;
}

// Adds to what this object already holds, so an array can be charged in steps. Negative amounts
// count as 0, and outside a scope nothing is recorded.
void TXLSArrayCharge::Charge(int64_t AElements, int64_t ABytes) {
    AElements = std::max<int64_t>(AElements, 0);
    ABytes = std::max<int64_t>(ABytes, 0);
    if (!GBudget.Active || (AElements == 0 && ABytes == 0)) return;
    if (FScope != GBudget.Scope) FCount = FBytes = 0; // made outside this scope: not counted
    // Both limits are tested before any counter changes, so a throw leaves the budget as it was.
    // Reaching the limit exactly is allowed: with 90 live and a limit of 100, 10 more pass and 11
    // throw.
    if (GBudget.Live + AElements > GBudget.Limit) throw EXLSArrayBudget(false);
    if (GBudget.LiveBytes + ABytes > GBudget.ByteLimit) throw EXLSArrayBudget(true);
    GBudget.Live += AElements;
    GBudget.LiveBytes += ABytes;
    FCount += AElements;
    FBytes += ABytes;
    FScope = GBudget.Scope;
}

void TXLSArrayCharge::GiveBytes(int64_t ABytes) {
    if (!GBudget.Active || FScope != GBudget.Scope) return;
    // An object can give back no more than it has charged itself, which keeps the shared count
    // from falling below what the others hold.
    ABytes = std::clamp<int64_t>(ABytes, 0, FBytes);
    GBudget.LiveBytes -= ABytes;
    FBytes -= ABytes;
}

void TXLSArrayCharge::Release() {
    // An array that outlives its scope must not subtract from a later one, whose counts never
    // included it. Its own counts are cleared either way.
    if (GBudget.Active && FScope == GBudget.Scope) {
        GBudget.Live -= FCount;
        GBudget.LiveBytes -= FBytes;
    }
    FCount = FBytes = 0;
}

int32_t ArrayLastRow(const TXLSFormulaValue& AArea) {
    if (!AArea.Cells) return AArea.Row2;
    // Cuts the area at the last row that holds cells, but not below Row1 - 1, so the number of
    // held rows cannot be negative. For rows 10 to 1000, a last row of 40 gives 40 (31 rows), and
    // a last row of 4 gives 9 (0 rows).
    return std::max(AArea.Row1 - 1, std::min(AArea.Row2, AArea.Cells->GetLastRow()));
}

// ---- TXLSArrayItem -----------------------------------------------------------------------------

void TXLSArrayItem::Allocate(int32_t AWidth, int32_t AHeight, int32_t AStoredRows) {
    // Only the first FRows rows get elements; the rows below them all read as FTail. A negative
    // AStoredRows holds every row, and a width of 0 forces the height to 0.
    FWidth = std::max(AWidth, 0);
    FHeight = FWidth > 0 ? std::max(AHeight, 0) : 0;
    FRows = AStoredRows < 0 ? FHeight : std::min(AStoredRows, FHeight);
    // The size is tested and charged before anything is allocated (a damaged size must not
    // allocate first and fail after).
    const int64_t n = int64_t(FWidth) * FRows;
    if (n > kMaxArrayElements) throw EXLSError("Array too large");
    // The tail costs one element however many rows it covers: 2 columns by 1000 rows with 10 rows
    // held is charged 20 + 1 = 21.
    FCharge.Charge(n + (FRows < FHeight ? 1 : 0));
    GElementsMade += n;
    if (n > 0) {
        FNums = GPool.Take(static_cast<std::size_t>(n), FCapacity);
        // A pooled block still has the numbers of its last user.
        std::fill_n(FNums, n, 0.0);
    }
}

TXLSArrayItem::TXLSArrayItem(int32_t AWidth, int32_t AHeight, int32_t AStoredRows) {
    Allocate(AWidth, AHeight, AStoredRows);
}

TXLSArrayItem::TXLSArrayItem(TXLSFormulaValueType AKind, int32_t AWidth, int32_t AHeight,
                             int32_t AStoredRows) {
    Allocate(AWidth, AHeight, AStoredRows);
    // While FKinds is empty, this one kind holds for all stored elements, which saves an array of
    // kinds.
    FUniform = AKind;
}

int64_t TXLSArrayItem::ElementsMade() {
    return GElementsMade;
}

TXLSArrayItem::~TXLSArrayItem() {
    // The capacity goes back rather than the element count, because a reused block may be larger
    // than the array needed.
    GPool.Give(FNums, FCapacity);
}

namespace {
// Width, height and held rows of an array made from a value.
struct TArraySize {
    // The defaults describe a single value, 1 by 1, with -1 asking Allocate to hold every row.
    int32_t W = 1, H = 1, Rows = -1;
};
// Only an area in this workbook is cut at its last used row. An external area keeps Rows at -1 and
// is held whole, and an array passes on its own number of held rows.
TArraySize SizeOf(const TXLSFormulaValue& AValue) {
    switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef:
        return {};
    case xfrtArea:
        return {AValue.Col2 - AValue.Col1 + 1, AValue.Row2 - AValue.Row1 + 1,
                ArrayLastRow(AValue) - AValue.Row1 + 1};
    case xfrtXArea:
        return {AValue.Col2 - AValue.Col1 + 1, AValue.Row2 - AValue.Row1 + 1};
    case xfrtArray:
        return {AValue.Array()->Width(), AValue.Array()->Height(), AValue.Array()->StoredRows()};
    default:
        throw EXLSError("Invalid value");
    }
}
} // namespace

// Takes only the size from the value; its contents are not copied.
TXLSArrayItem::TXLSArrayItem(const TXLSFormulaValue& AValue) {
    const TArraySize z = SizeOf(AValue);
    Allocate(z.W, z.H, z.Rows);
}

void TXLSArrayItem::SetTail(const TXLSVarValue& AValue) {
    // The new text is charged before the old one is given back, so a throw leaves the old tail and
    // its charge intact. For a moment both texts count.
    if (AValue.ValType == xfvtString) FCharge.Charge(0, static_cast<int64_t>(AValue.vStr.size()));
    if (FTail.ValType == xfvtString) FCharge.GiveBytes(static_cast<int64_t>(FTail.vStr.size()));
    FTail = AValue;
}

// Gives every row real elements, filled from the tail, so that a row below the held ones can be
// written. Does nothing when all rows are held already.
void TXLSArrayItem::HoldAll() {
    if (FRows >= FHeight) return;
    const int32_t rows = FRows;
    const int64_t n = int64_t(FWidth) * FHeight;
    if (n > kMaxArrayElements) throw EXLSError("Array too large");
    // The held elements and the one for the tail are paid for. With 2 columns, 1000 rows and 10
    // held, 2000 - 20 - 1 = 1979 are added, which makes 2000 in all.
    FCharge.Charge(n - int64_t(FWidth) * rows - 1);
    GElementsMade += n;
    std::size_t cap = 0;
    double* nums = GPool.Take(static_cast<std::size_t>(n), cap);
    std::vector<std::uint8_t> kinds;
    // Kinds per element are needed if they exist already, if the tail is a text, or if the tail's
    // kind differs from that of the held rows. With no rows held, the array can simply take over
    // the tail's kind.
    const bool mixed =
        !FKinds.empty() || FTail.ValType == xfvtString || (FTail.ValType != FUniform && rows > 0);
    // Prefilled with the tail's kind, so the loop below has to set the kinds of the held rows
    // only.
    if (mixed) kinds.assign(static_cast<std::size_t>(n), static_cast<std::uint8_t>(FTail.ValType));
    double tail = 0;
    switch (FTail.ValType) {
    case xfvtFloat:
        tail = FTail.vFloat;
        break;
    case xfvtBoolean:
        tail = FTail.vBool;
        break;
    case xfvtError:
        tail = FTail.vErr;
        break;
    default:
        break;
    }
    if (FTail.ValType == xfvtString) { // the tail's rows share one text (its bytes move there)
        // A text element stores the index of its text in FTexts. The bytes were charged by SetTail
        // and are not charged again.
        tail = static_cast<double>(FTexts.size());
        FTexts.push_back(FTail.vStr);
    }
    for (int32_t c = 0; c < FWidth; ++c) {
        // Elements lie column by column, so a greater height moves every column but the first:
        // with 10 rows held out of 1000, column 1 moves from offset 10 to offset 1000.
        double* to = nums + std::size_t(c) * std::size_t(FHeight);
        std::copy_n(FNums + std::size_t(c) * std::size_t(rows), rows, to);
        std::fill(to + rows, to + FHeight, tail);
        if (!mixed) continue;
        const std::size_t at = std::size_t(c) * std::size_t(FHeight);
        if (FKinds.empty())
            std::fill_n(kinds.begin() + static_cast<std::ptrdiff_t>(at), rows,
                        static_cast<std::uint8_t>(FUniform));
        else
            std::copy_n(FKinds.begin() + static_cast<std::ptrdiff_t>(std::size_t(c) * rows), rows,
                        kinds.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (!mixed) FUniform = FTail.ValType;
    GPool.Give(FNums, FCapacity);
    FNums = nums;
    FCapacity = cap;
    FKinds = std::move(kinds);
    FRows = FHeight;
    FTail = TXLSVarValue{};
}

// Readies an element for writing and returns its position in FNums. It records the kind, so the
// caller has to store a number that fits it. Vector mode does not apply here: an index outside the
// array throws.
std::size_t TXLSArrayItem::Prepare(int32_t ACol, int32_t ARow, TXLSFormulaValueType AKind) {
    if (ACol < 0 || ACol >= FWidth || ARow < 0 || ARow >= FHeight)
        throw EXLSError("Index out of range");
    if (ARow >= FRows) HoldAll();
    const std::size_t i = Index(ACol, ARow);
    if (FKinds.empty()) {
        // A write of the common kind needs no array of kinds. Text is excepted and always gets
        // one.
        if (AKind == FUniform && AKind != xfvtString) return i;
        // The first write of another kind ends the uniform state, and the elements already there
        // keep the kind they had.
        FKinds.assign(static_cast<std::size_t>(FWidth) * FRows,
                      static_cast<std::uint8_t>(FUniform));
    }
    FKinds[i] = static_cast<std::uint8_t>(AKind);
    return i;
}

// Returns false and leaves the element alone for a value of any other kind, such as an empty one.
bool TXLSArrayItem::Add(int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue) {
    switch (AValue.ValType) {
    case xfvtFloat:
        Add(ACol, ARow, AValue.vFloat);
        return true;
    case xfvtBoolean:
        Add(ACol, ARow, AValue.vBool);
        return true;
    case xfvtError:
        Add(ACol, ARow, AValue.vErr);
        return true;
    case xfvtString:
        Add(ACol, ARow, AValue.vStr);
        return true;
    default:
        return false;
    }
}

void TXLSArrayItem::Add(int32_t ACol, int32_t ARow, double AValue) {
    FNums[Prepare(ACol, ARow, xfvtFloat)] = AValue;
}

void TXLSArrayItem::Add(int32_t ACol, int32_t ARow, bool AValue) {
    FNums[Prepare(ACol, ARow, xfvtBoolean)] = AValue ? 1 : 0;
}

void TXLSArrayItem::Add(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
    FNums[Prepare(ACol, ARow, xfvtError)] = static_cast<double>(AValue);
}

void TXLSArrayItem::Add(int32_t ACol, int32_t ARow, std::string AValue) {
    FCharge.Charge(0, static_cast<int64_t>(AValue.size())); // before the text is stored
    const std::size_t i = Prepare(ACol, ARow, xfvtString);
    // The size before the push is the index the new text will have.
    FNums[i] = static_cast<double>(FTexts.size());
    FTexts.push_back(std::move(AValue));
}

// Stores a text once and returns its index for SetText, so that many elements can share it while
// its bytes are charged a single time.
int32_t TXLSArrayItem::AddText(std::string AValue) {
    FCharge.Charge(0, static_cast<int64_t>(AValue.size()));
    FTexts.push_back(std::move(AValue));
    return static_cast<int32_t>(FTexts.size() - 1);
}

void TXLSArrayItem::SetText(int32_t ACol, int32_t ARow, int32_t AText) {
    FNums[Prepare(ACol, ARow, xfvtString)] = AText;
}

// Lets a vector stand in for a larger array when reading: in an array of one column, column 3
// reads column 0. Negative indices pass through unchanged.
void TXLSArrayItem::CheckVectorMode(int32_t& ACol, int32_t& ARow) const {
    if (!FVectorMode || !IsVector()) return;
    if (ACol >= Width()) ACol = 0;
    if (ARow >= Height()) ARow = 0;
}

TXLSVarValue TXLSArrayItem::Item(int32_t ACol, int32_t ARow) const {
    CheckVectorMode(ACol, ARow);
    if (ACol < 0 || ACol >= Width() || ARow < 0 || ARow >= Height())
        throw EXLSError("Index out of range");
    // Must come before the element is looked up, because rows from FRows on have no place in
    // FNums.
    if (ARow >= FRows) return FTail;
    TXLSVarValue v;
    v.ValType = KindAt(ACol, ARow);
    const double d = FNums[Index(ACol, ARow)];
    switch (v.ValType) {
    case xfvtFloat:
        v.vFloat = d;
        break;
    case xfvtBoolean:
        v.vBool = d != 0;
        break;
    case xfvtError:
        v.vErr = static_cast<TXc12CellError>(static_cast<int>(d));
        break;
    case xfvtString:
        v.vStr = TextAt(d);
        break;
    default:
        break;
    }
    return v;
}

// Gives 0 for any other kind instead of converting it. Unlike Item, it does not test the range, so
// the indices must be inside the array once vector mode has been applied.
double TXLSArrayItem::GetAsFloat(int32_t ACol, int32_t ARow) const {
    CheckVectorMode(ACol, ARow);
    if (ARow >= FRows) return FTail.ValType == xfvtFloat ? FTail.vFloat : 0;
    return KindAt(ACol, ARow) == xfvtFloat ? FNums[Index(ACol, ARow)] : 0;
}

bool TXLSArrayItem::GetAsBoolean(int32_t ACol, int32_t ARow) const {
    CheckVectorMode(ACol, ARow);
    if (ARow >= FRows) return FTail.ValType == xfvtBoolean && FTail.vBool;
    return KindAt(ACol, ARow) == xfvtBoolean && FNums[Index(ACol, ARow)] != 0;
}

std::string TXLSArrayItem::GetAsString(int32_t ACol, int32_t ARow) const {
    CheckVectorMode(ACol, ARow);
    if (ARow >= FRows) return FTail.ValType == xfvtString ? FTail.vStr : std::string();
    return KindAt(ACol, ARow) == xfvtString ? TextAt(FNums[Index(ACol, ARow)]) : std::string();
}

TXc12CellError TXLSArrayItem::GetAsError(int32_t ACol, int32_t ARow) const {
    CheckVectorMode(ACol, ARow);
    if (ARow >= FRows) return FTail.ValType == xfvtError ? FTail.vErr : errUnknown;
    // An element that is no error gives errUnknown, the value that TXLSCellsSource also uses for
    // no error.
    return KindAt(ACol, ARow) == xfvtError
               ? static_cast<TXc12CellError>(static_cast<int>(FNums[Index(ACol, ARow)]))
               : errUnknown;
}

// Goes through Item, so vector mode applies and an index outside the array throws. Only a value of
// unknown kind is marked empty.
TXLSFormulaValue TXLSArrayItem::GetAsFormulaValue(int32_t ACol, int32_t ARow) const {
    TXLSVarValue v = Item(ACol, ARow);
    TXLSFormulaValue f;
    f.Empty = v.ValType == xfvtUnknown;
    f.ValType = v.ValType;
    f.vFloat = v.vFloat;
    f.vBool = v.vBool;
    f.vErr = v.vErr;
    f.vStr = std::move(v.vStr);
    return f;
}

// Tells whether Item would accept the indices, including rows that only the tail covers.
bool TXLSArrayItem::GetHit(int32_t ACol, int32_t ARow) const {
    CheckVectorMode(ACol, ARow);
    return ACol >= 0 && ARow >= 0 && ACol < Width() && ARow < Height();
}

// ---- TXLSCellsSource ---------------------------------------------------------------------------

TXLSCellsSource::TXLSCellsSource(int32_t AWidth, int32_t AHeight)
    : FCol2(AWidth - 1), FRow2(AHeight - 1),
      FOwnedArray(std::make_unique<TXLSArrayItem>(AWidth, AHeight)) {
    FArray = FOwnedArray.get();
}

// The array is borrowed and has to outlive this object; the constructor above owns the one it
// makes.
TXLSCellsSource::TXLSCellsSource(TXLSArrayItem* AArray)
    : FCol2(AArray->Width() - 1), FRow2(AArray->Height() - 1), FArray(AArray) {}

TXLSCellsSource::TXLSCellsSource(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                 int32_t ARow2)
    : FCol1(ACol1), FCol2(ACol2), FRow1(ARow1), FRow2(ARow2), FCells(ACells) {}

double TXLSCellsSource::GetAsFloat(int32_t ACol, int32_t ARow) {
    // Cleared on each call, so FError and FEmpty describe the last value read and must be looked
    // at before the next read.
    FError = errUnknown;
    if (FCells) {
        double v = 0;
        FError = FCells->AsFloat(ACol, ARow, v, FEmpty);
        return FError == errUnknown ? v : 0;
    }
    const TXLSVarValue e = FArray->Item(ACol, ARow);
    switch (e.ValType) {
    case xfvtFloat:
        FEmpty = e.Empty;
        return e.vFloat;
    case xfvtError:
        FEmpty = e.Empty;
        FError = e.vErr;
        return 0;
    // Booleans and texts in an array do not count as numbers: they are reported as empty, not as
    // an error.
    case xfvtBoolean:
    case xfvtString:
        FEmpty = true;
        return 0;
    default:
        FEmpty = e.Empty;
        return 0;
    }
}

void TXLSCellsSource::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
    if (FCells)
        FCells->UpdateFloat(ACol, ARow, AValue, 0);
    else
        FArray->Add(ACol, ARow, AValue);
}

void TXLSCellsSource::BeginIterate() {
    // One column before the first, because IterateNext advances before it returns. This has to run
    // before each walk.
    FIterCol = FCol1 - 1;
    FIterRow = FRow1;
    // Rows past the last row that holds cells hold nothing: the walk ends there.
    FIterRowLast = FCells ? std::min(FRow2, FCells->GetLastRow()) : FRow2;
}

bool TXLSCellsSource::IterateNext() {
    // Covers an area without used rows and keeps further calls after the end at false. The walk
    // goes row by row: columns 2 to 3 and rows 5 to 6 give (2,5), (3,5), (2,6), (3,6).
    if (FIterRow > FIterRowLast) return false;
    if (++FIterCol <= FCol2) return true;
    FIterCol = FCol1;
    return ++FIterRow <= FIterRowLast;
}

} // namespace xls
