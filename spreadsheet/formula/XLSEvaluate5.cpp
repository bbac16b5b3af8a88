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

// The columns of a new AWidth x AHeight array, its size tested and charged before anything is
// allocated (a damaged size must not allocate first and fail after).
std::vector<std::vector<TXLSVarValue>> CheckedColumns(int32_t AWidth, int32_t AHeight,
                                                      TXLSArrayCharge& ACharge) {
    const int64_t n = int64_t(std::max(AWidth, 0)) * std::max(AHeight, 0);
    if (n > kMaxArrayElements) throw EXLSError("Array too large");
    ACharge.Charge(n);
    const auto w = static_cast<std::size_t>(std::max(AWidth, 0));
    const auto h = w > 0 ? static_cast<std::size_t>(std::max(AHeight, 0)) : 0;
    return std::vector<std::vector<TXLSVarValue>>(w, std::vector<TXLSVarValue>(h));
}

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
    if (GBudget.Active) return;
    FOwner = true;
    GBudget.Active = true;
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
    GBudget.Limit = ALimit;
}

int64_t TXLSArrayBudget::ByteLimit() {
    return GBudget.ByteLimit;
}

void TXLSArrayBudget::SetByteLimit(int64_t ALimit) {
    GBudget.ByteLimit = ALimit;
}

TXLSArrayCharge& TXLSArrayCharge::operator=(const TXLSArrayCharge& A) {
    if (this != &A) {
        Release();
        Charge(A.FCount, A.FBytes);
    }
    return *this;
}

void TXLSArrayCharge::Charge(int64_t AElements, int64_t ABytes) {
    AElements = std::max<int64_t>(AElements, 0);
    ABytes = std::max<int64_t>(ABytes, 0);
    if (!GBudget.Active || (AElements == 0 && ABytes == 0)) return;
    if (FScope != GBudget.Scope) FCount = FBytes = 0; // made outside this scope: not counted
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
    ABytes = std::clamp<int64_t>(ABytes, 0, FBytes);
    GBudget.LiveBytes -= ABytes;
    FBytes -= ABytes;
}

void TXLSArrayCharge::Release() {
    if (GBudget.Active && FScope == GBudget.Scope) {
        GBudget.Live -= FCount;
        GBudget.LiveBytes -= FBytes;
    }
    FCount = FBytes = 0;
}

int32_t ArrayLastRow(const TXLSFormulaValue& AArea) {
    if (AArea.Row2 < XLS_MAXROW || !AArea.Cells) return AArea.Row2;
    return std::max(AArea.Row1, std::min(AArea.Row2, AArea.Cells->GetLastRow()));
}

// ---- TXLSArrayItem -----------------------------------------------------------------------------

TXLSArrayItem::TXLSArrayItem(int32_t AWidth, int32_t AHeight)
    : FValues(CheckedColumns(AWidth, AHeight, FCharge)) {}

namespace {
std::pair<int32_t, int32_t> SizeOf(const TXLSFormulaValue& AValue) {
    switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef:
        return {1, 1};
    case xfrtArea:
        return {AValue.Col2 - AValue.Col1 + 1, ArrayLastRow(AValue) - AValue.Row1 + 1};
    case xfrtXArea:
        return {AValue.Col2 - AValue.Col1 + 1, AValue.Row2 - AValue.Row1 + 1};
    case xfrtArray:
        return {AValue.Array()->Width(), AValue.Array()->Height()};
    default:
        throw EXLSError("Invalid value");
    }
}
} // namespace

TXLSArrayItem::TXLSArrayItem(const TXLSFormulaValue& AValue)
    : TXLSArrayItem(SizeOf(AValue).first, SizeOf(AValue).second) {}

void TXLSArrayItem::Clear() {
    for (auto& col : FValues)
        for (auto& v : col)
            v.Empty = true;
}

void TXLSArrayItem::Assign(const TXLSArrayItem& AValue) {
    const int32_t w = std::min(Width(), AValue.Width()), h = std::min(Height(), AValue.Height());
    for (int32_t c = 0; c < w; ++c)
        for (int32_t r = 0; r < h; ++r) {
            const TXLSVarValue& from = AValue.FValues[c][r];
            FCharge.Charge(0, static_cast<int64_t>(from.vStr.size()));
            Reset(c, r) = from;
        }
}

void TXLSArrayItem::MakeEqualSize(TXLSArrayItem& AValue) {
    const std::size_t w = std::max(FValues.size(), AValue.FValues.size());
    const std::size_t h = static_cast<std::size_t>(std::max(Height(), AValue.Height()));
    for (TXLSArrayItem* a : {this, &AValue}) {
        const int64_t grown = int64_t(w) * int64_t(h) - int64_t(a->Width()) * a->Height();
        if (int64_t(w) * int64_t(h) > kMaxArrayElements) throw EXLSError("Array too large");
        a->FCharge.Charge(grown);
        a->FValues.resize(w);
        for (auto& col : a->FValues)
            col.resize(h);
    }
}

void TXLSArrayItem::FillError(TXc12CellError AError) {
    for (int32_t c = 0; c < Width(); ++c)
        for (int32_t r = 0; r < Height(); ++r)
            Add(c, r, AError);
}

TXLSVarValue& TXLSArrayItem::Reset(int32_t ACol, int32_t ARow) {
    TXLSVarValue& v = Raw(ACol, ARow);
    FCharge.GiveBytes(static_cast<int64_t>(v.vStr.size()));
    v = TXLSVarValue{};
    return v;
}

bool TXLSArrayItem::Add(int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue) {
    TXLSVarValue& v = Raw(ACol, ARow);
    v.Empty = false;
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
    TXLSVarValue& v = Reset(ACol, ARow);
    v.ValType = xfvtFloat;
    v.vFloat = AValue;
}

void TXLSArrayItem::Add(int32_t ACol, int32_t ARow, bool AValue) {
    TXLSVarValue& v = Reset(ACol, ARow);
    v.ValType = xfvtBoolean;
    v.vBool = AValue;
}

void TXLSArrayItem::Add(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
    TXLSVarValue& v = Reset(ACol, ARow);
    v.ValType = xfvtError;
    v.vErr = AValue;
}

void TXLSArrayItem::Add(int32_t ACol, int32_t ARow, std::string AValue) {
    FCharge.Charge(0, static_cast<int64_t>(AValue.size())); // before the text is stored
    TXLSVarValue& v = Reset(ACol, ARow);
    v.ValType = xfvtString;
    v.vStr = std::move(AValue);
}

void TXLSArrayItem::CheckVectorMode(int32_t& ACol, int32_t& ARow) const {
    if (!FVectorMode || !IsVector()) return;
    if (ACol >= Width()) ACol = 0;
    if (ARow >= Height()) ARow = 0;
}

TXLSVarValue* TXLSArrayItem::GetItems(int32_t ACol, int32_t ARow) {
    CheckVectorMode(ACol, ARow);
    if (ACol < 0 || ACol >= Width() || ARow < 0 || ARow >= Height())
        throw EXLSError("Index out of range");
    return &Raw(ACol, ARow);
}

const TXLSVarValue& TXLSArrayItem::Item(int32_t ACol, int32_t ARow) const {
    return const_cast<TXLSArrayItem*>(this)->GetItems(ACol, ARow)[0];
}

double TXLSArrayItem::GetAsFloat(int32_t ACol, int32_t ARow) const {
    const TXLSVarValue& v = Item(ACol, ARow);
    return v.ValType == xfvtFloat ? v.vFloat : 0;
}

bool TXLSArrayItem::GetAsBoolean(int32_t ACol, int32_t ARow) const {
    const TXLSVarValue& v = Item(ACol, ARow);
    return v.ValType == xfvtBoolean && v.vBool;
}

std::string TXLSArrayItem::GetAsString(int32_t ACol, int32_t ARow) const {
    const TXLSVarValue& v = Item(ACol, ARow);
    return v.ValType == xfvtString ? v.vStr : std::string();
}

TXc12CellError TXLSArrayItem::GetAsError(int32_t ACol, int32_t ARow) const {
    const TXLSVarValue& v = Item(ACol, ARow);
    return v.ValType == xfvtError ? v.vErr : errUnknown;
}

TXLSFormulaValue TXLSArrayItem::GetAsFormulaValue(int32_t ACol, int32_t ARow) const {
    const TXLSVarValue& v = Item(ACol, ARow);
    TXLSFormulaValue f;
    f.ValType = v.ValType;
    f.vFloat = v.vFloat;
    f.vBool = v.vBool;
    f.vErr = v.vErr;
    f.vStr = v.vStr;
    return f;
}

bool TXLSArrayItem::GetHit(int32_t ACol, int32_t ARow) const {
    CheckVectorMode(ACol, ARow);
    return ACol >= 0 && ARow >= 0 && ACol < Width() && ARow < Height();
}

// ---- TXLSArrayItemIterate ----------------------------------------------------------------------

void TXLSArrayItemIterate::BeginIterate(bool ALoopOnVectors) {
    FLoopOnVectors = ALoopOnVectors && IsVector();
    FCol = -1;
    FRow = 0;
}

bool TXLSArrayItemIterate::IterateNext() {
    if (++FCol < Width()) return true;
    FCol = 0;
    if (++FRow < Height()) return true;
    if (!FLoopOnVectors) return false;
    FRow = 0;
    return true;
}

// ---- TXLSCellsSource ---------------------------------------------------------------------------

TXLSCellsSource::TXLSCellsSource(int32_t AWidth, int32_t AHeight)
    : FCol2(AWidth - 1), FRow2(AHeight - 1),
      FOwnedArray(std::make_unique<TXLSArrayItem>(AWidth, AHeight)) {
    FArray = FOwnedArray.get();
}

TXLSCellsSource::TXLSCellsSource(TXLSArrayItem* AArray)
    : FCol2(AArray->Width() - 1), FRow2(AArray->Height() - 1), FArray(AArray) {}

TXLSCellsSource::TXLSCellsSource(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                 int32_t ARow2)
    : FCol1(ACol1), FCol2(ACol2), FRow1(ARow1), FRow2(ARow2), FCells(ACells) {}

double TXLSCellsSource::GetAsFloat(int32_t ACol, int32_t ARow) {
    FError = errUnknown;
    if (FCells) {
        double v = 0;
        FError = FCells->AsFloat(ACol, ARow, v, FEmpty);
        return FError == errUnknown ? v : 0;
    }
    const TXLSVarValue& e = *FArray->GetItems(ACol, ARow);
    switch (e.ValType) {
    case xfvtFloat:
        FEmpty = e.Empty;
        return e.vFloat;
    case xfvtError:
        FEmpty = e.Empty;
        FError = e.vErr;
        return 0;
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
    FIterCol = FCol1 - 1;
    FIterRow = FRow1;
    // Rows past the last row that holds cells hold nothing: the walk ends there.
    FIterRowLast = FCells ? std::min(FRow2, FCells->GetLastRow()) : FRow2;
}

bool TXLSCellsSource::IterateNext() {
    if (FIterRow > FIterRowLast) return false;
    if (++FIterCol <= FCol2) return true;
    FIterCol = FCol1;
    return ++FIterRow <= FIterRowLast;
}

} // namespace xls
