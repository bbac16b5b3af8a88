// The value stack: storage, pushes, the argument frame and its readers, the final result.
#include "spreadsheet/formula/XLSValueStack5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSColumnCache5.h"
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {
// Holds the operands, arguments and results while the formula of one cell is evaluated. Clear sets
// the cell and empties the stack, and the pushes then fill reused slots from the bottom up. For a
// function call, SetResult lowers the top below the arguments, the PopRes readers take them from
// the last to the first, and the result is pushed over the first argument's slot. Values on the
// stack only point to their arrays, area lists and cell sources, which the stack owns until the
// next Clear. PopResult takes the final value, and MakeArray with its helpers turns operands into
// arrays.
[[noreturn]] void EmptyStack() {
    throw EXLSError("Empty stack");
}
// Slots added at a time when the stack is full. Growth can move the storage, so a reference to a
// slot must not be kept across a push.
constexpr int32_t kStackGrowth = 127;
} // namespace

TValueStack::TValueStack(TXc12Manager* AManager)
    : FManager(AManager), FFormat(&rtl::TFormatSettings::User()), FIterator(this),
      FColumns(std::make_unique<TXLSCellColumnReaders>()) {}

TValueStack::~TValueStack() = default;

void TValueStack::Clear(bool AIsArrayRes, int32_t ASheetIndex, int32_t ACol, int32_t ARow) {
    FIsArrayRes = AIsArrayRes;
    FSheetIndex = ASheetIndex;
    // Looked up once here; the pushes without a sheet index use it, and they give #REF! when it is
    // null.
    FCells = SheetCells(ASheetIndex);
    FCol = ACol;
    FRow = ARow;
    // The slots keep their storage for the next formula; only the two indexes go back to empty.
    FStackPtr = -1;
    FResultPtr = -1;
    FIterator.ClearLinked();
    // From here on, pointers to arrays, area lists and sources handed out during the previous
    // evaluation are dead.
    FGarbageArrays.clear();
    FGarbageAreas.clear();
    FGarbageSources.clear();
}

TXLSCellMMU* TValueStack::SheetCells(int32_t ASheetIndex) const {
    // Null stands for no such sheet, and the pushes turn it into #REF!.
    if (!FManager || ASheetIndex < 0 || ASheetIndex >= FManager->Worksheets().Count())
        return nullptr;
    return &FManager->Worksheets()[ASheetIndex].Cells();
}

TXLSArrayItem* TValueStack::AddGarbage(std::unique_ptr<TXLSArrayItem> AArray) {
    // The list owns the array through its pointer, so the address returned stays good when the
    // list itself grows.
    FGarbageArrays.push_back(std::move(AArray));
    return FGarbageArrays.back().get();
}

TCellAreas* TValueStack::AddGarbage(std::unique_ptr<TCellAreas> AAreas) {
    FGarbageAreas.push_back(std::move(AAreas));
    return FGarbageAreas.back().get();
}

TXLSCellsSource* TValueStack::AddGarbage(std::unique_ptr<TXLSCellsSource> ASource) {
    FGarbageSources.push_back(std::move(ASource));
    return FGarbageSources.back().get();
}

// ---- Pushes ------------------------------------------------------------------------------------

TXLSFormulaValue& TValueStack::PushSlot(TXLSFormulaValueType AType) {
    ++FStackPtr;
    if (FStackPtr >= static_cast<int32_t>(FStack.size()))
        FStack.resize(FStack.size() + kStackGrowth);
    TXLSFormulaValue& v = FStack[FStackPtr];
    // The slot may still hold an earlier value, so the fields that decide how it is read are
    // reset. The bounds and the number are not, and the pushes that need them set them.
    v.Empty = false;
    v.RefType = xfrtNone;
    v.Cells = nullptr;
    v.ValType = AType;
    v.vStr.clear();
    v.vSource = nullptr;
    return v;
}

TXLSFormulaValue& TValueStack::PushRefSlot(TXLSFormulaRefType ARefType, TXLSCellMMU* ACells) {
    TXLSFormulaValue& v = PushSlot(xfvtUnknown);
    v.RefType = ARefType;
    v.Cells = ACells;
    return v;
}

void TValueStack::Push() {
    PushSlot(xfvtUnknown);
}

void TValueStack::Push(const TXLSFormulaValue& AValue) {
    // AValue may be a slot of this very stack, for example one returned by Peek or PopRes.
    const bool inside =
        !FStack.empty() && &AValue >= FStack.data() && &AValue < FStack.data() + FStack.size();
    // With 127 slots and the top at index 126, the next push resizes the storage and AValue would
    // dangle, so a copy is pushed instead.
    if (inside && FStackPtr + 1 >= static_cast<int32_t>(FStack.size())) {
        TXLSFormulaValue copy = AValue; // the storage is about to move
        Push(copy);
        return;
    }
    ++FStackPtr;
    if (FStackPtr >= static_cast<int32_t>(FStack.size()))
        FStack.resize(FStack.size() + kStackGrowth);
    // After SetResult, the argument just read may lie in the slot that is now pushed to; then the
    // value is already in place.
    if (&FStack[FStackPtr] != &AValue) FStack[FStackPtr] = AValue;
}

void TValueStack::Push(double AValue) {
    PushSlot(xfvtFloat).vFloat = AValue;
}

void TValueStack::PushNum(double AValue) {
    // An overflow to infinity or a NaN becomes #NUM!, so neither gets onto the stack as a number
    // by this way.
    if (std::isfinite(AValue))
        Push(AValue);
    else
        Push(errNum);
}

void TValueStack::Push(bool AValue) {
    PushSlot(xfvtBoolean).vBool = AValue;
}

void TValueStack::Push(TXc12CellError AValue) {
    PushSlot(xfvtError).vErr = AValue;
}

void TValueStack::Push(TXc12CellError AError, const TXLSFormulaValue& AFVValue) {
    // A plain error value wins over AError. An error carried by a cell reference does not, since
    // its RefType is not xfrtNone.
    const bool own = AFVValue.RefType == xfrtNone && AFVValue.ValType == xfvtError;
    Push(own ? AFVValue.vErr : AError);
}

void TValueStack::Push(std::string_view AValue) {
    PushSlot(xfvtString).vStr.assign(AValue);
}

void TValueStack::PushText(std::string_view AValue) {
    // A text never has more UTF-16 units than UTF-8 bytes, so the cheap byte count settles most
    // texts and the units are counted only for long ones.
    if (AValue.size() > XLS_MAX_TEXT_LENGTH && rtl::Utf16Length(AValue) > XLS_MAX_TEXT_LENGTH)
        Push(errValue);
    else
        Push(AValue);
}

void TValueStack::Push(int32_t ACol, int32_t ARow) {
    Push(FCells, ACol, ARow);
}

void TValueStack::Push(int32_t ASheetIndex, int32_t ACol, int32_t ARow) {
    TXLSCellMMU* cells = SheetCells(ASheetIndex);
    if (!cells)
        Push(errRef);
    else
        Push(cells, ACol, ARow);
}

void TValueStack::Push(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) {
    if (!ACells) {
        Push(errRef);
        return;
    }
    TXLSFormulaValue& v = PushRefSlot(xfrtRef, ACells);
    v.Col1 = v.Col2 = ACol;
    v.Row1 = v.Row2 = ARow;
    GetCellValue(ACells, ACol, ARow, v);
    // Reading a cell that exists resets RefType to xfrtNone, so the reference kind is restored
    // after the read.
    v.RefType = xfrtRef;
}

void TValueStack::Push(int32_t ASheetIndex, TXc12CellError AError) {
    (void)ASheetIndex;
    // An error reference keeps the kind xfrtRef but has no sheet. Code that goes to the cells has
    // to test Cells first, as PopResCellsSource does.
    TXLSFormulaValue& v = PushRefSlot(xfrtRef, nullptr);
    v.ValType = xfvtError;
    v.vErr = AError;
}

void TValueStack::Push(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    Push(FCells, ACol1, ARow1, ACol2, ARow2);
}

void TValueStack::Push(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                       int32_t ARow2) {
    TXLSCellMMU* cells = SheetCells(ASheetIndex);
    if (!cells)
        Push(errRef);
    else
        Push(cells, ACol1, ARow1, ACol2, ARow2);
}

void TValueStack::Push(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                       int32_t ARow2) {
    if (!ACells) {
        Push(errRef);
        return;
    }
    TXLSFormulaValue& v = PushRefSlot(xfrtArea, ACells);
    // The corners may come in either order; the other methods rely on Col1 <= Col2 and Row1 <=
    // Row2.
    v.Col1 = std::min(ACol1, ACol2);
    v.Col2 = std::max(ACol1, ACol2);
    v.Row1 = std::min(ARow1, ARow2);
    v.Row2 = std::max(ARow1, ARow2);
}

void TValueStack::Push(int32_t ASheetIndex1, int32_t ASheetIndex2, int32_t ACol1, int32_t ARow1,
                       int32_t ACol2, int32_t ARow2) {
    const int32_t s1 = std::min(ASheetIndex1, ASheetIndex2);
    const int32_t s2 = std::max(ASheetIndex1, ASheetIndex2);
    // Testing the two ends is enough, because the indexes between two valid ones are valid as
    // well.
    if (!SheetCells(s1) || !SheetCells(s2)) {
        Push(errRef);
        return;
    }
    auto areas = std::make_unique<TCellAreas>();
    // One area per sheet, each carrying its sheet's cells as its object, which the iterator reads
    // back in StepAreaList.
    for (int32_t s = s1; s <= s2; ++s)
        areas->Add(ACol1, ARow1, ACol2, ARow2)->SetObj(SheetCells(s));
    TXLSFormulaValue& v = PushRefSlot(xfrtAreaList, nullptr);
    v.vSource = AddGarbage(std::move(areas));
}

void TValueStack::Push(std::unique_ptr<TXLSArrayItem> AArray) {
    // Ownership passes to the stack before the slot is taken; the slot holds a bare pointer.
    TXLSArrayItem* a = AddGarbage(std::move(AArray));
    PushRefSlot(xfrtArray, nullptr).vSource = a;
}

void TValueStack::Push(TXLSTableSpecialSpecifier ASpecial, int32_t ACol1, int32_t ARow1,
                       int32_t ACol2, int32_t ARow2) {
    TXLSFormulaValue& v = PushSlot(xfvtTableSpecial);
    v.vSpec = ASpecial;
    v.Col1 = ACol1;
    v.Row1 = ARow1;
    v.Col2 = ACol2;
    v.Row2 = ARow2;
}

// ---- The top -----------------------------------------------------------------------------------

TXLSFormulaValue TValueStack::Pop() {
    if (FStackPtr < 0) EmptyStack();
    // Returned by copy, because the next push reuses the slot.
    return FStack[FStackPtr--];
}

const TXLSFormulaValue& TValueStack::Peek(int32_t ALevel) const {
    // Level 0 is the top. With the top at index 2, level 2 is the lowest value and level 3 throws.
    if (ALevel < 0 || FStackPtr - ALevel < 0) EmptyStack();
    return FStack[FStackPtr - ALevel];
}

// Reads an operand as a number without removing it. On failure the error goes on top of the
// operands, and the caller still has them below it.
bool TValueStack::PeekFloat(int32_t ALevel, double& AValue) {
    TXc12CellError err;
    // Unlike PopResFloat, an operand that holds nothing is #VALUE! here and not 0.
    if (!GetAsFloat(Peek(ALevel), AValue, err)) {
        Push(errValue);
        return false;
    }
    if (err != errUnknown) {
        Push(err);
        return false;
    }
    return true;
}

void TValueStack::SetError(TXc12CellError AError) {
    if (FStackPtr < 0) EmptyStack();
    // The error takes the place of the top value, so the depth of the stack does not change.
    --FStackPtr;
    Push(AError);
}

void TValueStack::DecStackPtr() {
    if (FStackPtr - 1 < -1)
        throw EXLSError("Missing operand in expression in cell " + ColRowToRefStr(FCol, FRow));
    --FStackPtr;
}

// ---- The argument frame ------------------------------------------------------------------------

void TValueStack::SetResult(int32_t ACount) {
    // With the top at index 4, SetResult(3) sets FResultPtr to 4, FStackPtr to 1 and FFrameBase to
    // 2. The arguments stay in slots 2 to 4, and the function's result goes to slot 2.
    if (FStackPtr - ACount < -1) EmptyStack();
    FResultPtr = FStackPtr;
    FStackPtr -= ACount;
    FFrameBase = FStackPtr + 1;
}

// Returns the arguments last first. The reference points into the stack, and a push may overwrite
// it, so a value must be read before something is pushed.
const TXLSFormulaValue& TValueStack::PopRes() {
    if (FResultPtr < 0 || FResultPtr < FFrameBase) EmptyStack();
    return FStack[FResultPtr--];
}

const TXLSFormulaValue& TValueStack::PeekRes(int32_t ALevel) const {
    // Level 0 is the argument the next PopRes would return. The frame base keeps a function from
    // reading operands that belong to the expression around it.
    if (FResultPtr - ALevel < FFrameBase || ALevel < 0) EmptyStack();
    return FStack[FResultPtr - ALevel];
}

// An argument that holds nothing reads as 0 and succeeds. On an error the method pushes it as the
// function's result and returns false, so the caller has only to return; the other PopRes readers
// follow the same rule.
bool TValueStack::PopResFloat(double& AValue) {
    TXc12CellError err;
    AValue = 0;
    if (!GetAsFloat(PopRes(), AValue, err)) AValue = 0;
    if (err == errUnknown) return true;
    Push(err);
    return false;
}

namespace {
// The truncated number as a 32-bit integer; #NUM! beyond +-2147483647. The least integer is
// left out so that the functions may negate a count or step below it without overflow.
TXc12CellError TruncInt(double AValue, int32_t& AResult) {
    const double t = std::trunc(AValue);
    // Written as a negated test so that NaN, for which both comparisons are false, also gives
    // #NUM!. The range is settled before the cast, which is undefined for a number that does not
    // fit. 2.7 gives 2 and -2.7 gives -2.
    if (!(t >= -2147483647.0 && t <= 2147483647.0)) return errNum;
    AResult = static_cast<int32_t>(t);
    return errUnknown;
}
} // namespace

bool TValueStack::PopResInt(int32_t& AValue) {
    TXc12CellError err;
    double v = 0;
    AValue = 0;
    // GetAsFloatNum is used here, so an array is #VALUE! and a Boolean in a referenced cell counts
    // as 0.
    if (!GetAsFloatNum(PopRes(), v, err)) v = 0;
    if (err == errUnknown) err = TruncInt(v, AValue);
    if (err == errUnknown) return true;
    Push(err);
    return false;
}

bool TValueStack::PopResPosInt(int32_t& AValue, int32_t AOkNum) {
    TXc12CellError err;
    double v = 0;
    AValue = 0;
    if (!GetAsFloatNum(PopRes(), v, err)) v = 0;
    // The bound is tested on the number before it is truncated. With AOkNum 1, 0.9 is #VALUE! and
    // 1.9 gives 1; with AOkNum 0, -0.5 is refused although it would truncate to 0.
    if (err == errUnknown && v < AOkNum) err = errValue;
    if (err == errUnknown) err = TruncInt(v, AValue);
    if (err == errUnknown) return true;
    Push(err);
    return false;
}

bool TValueStack::PopResBoolean(bool& AValue) {
    const TXc12CellError err = GetAsBoolean(PopRes(), AValue);
    if (err == errUnknown) return true;
    Push(err);
    return false;
}

bool TValueStack::PopResStr(std::string& AValue, bool AEmptyOk) {
    TXc12CellError err = GetAsString(PopRes(), AValue);
    // An error found by the conversion is kept; the test for an empty text applies only when there
    // was none.
    if (err == errUnknown && !AEmptyOk && AValue.empty()) err = errValue;
    if (err == errUnknown) return true;
    Push(err);
    return false;
}

bool TValueStack::PopResDateTime(double& AValue) {
    // On false the error has already been pushed, so nothing more may be pushed here.
    if (!PopResFloat(AValue)) return false;
    // Both bounds are included, and the fraction counts: 2958465 passes, 2958465.5 is #VALUE!.
    if (AValue >= 1 && AValue <= 2958465) return true;
    Push(errValue);
    return false;
}

// Gives the cells of a reference or an area, or the elements of an array, behind one common
// source. The stack owns that source until the next Clear, so the caller must not delete it.
bool TValueStack::PopResCellsSource(TXLSCellsSource*& AValue) {
    const TXLSFormulaValue& v = PopRes();
    switch (v.RefType) {
    case xfrtRef:
    case xfrtArea:
        if (!v.Cells) { // an error reference
            // The error is picked from v before Push runs, so it does not matter that the push may
            // overwrite v's slot.
            Push(v.ValType == xfvtError ? v.vErr : errRef);
            return false;
        }
        AValue =
            AddGarbage(std::make_unique<TXLSCellsSource>(v.Cells, v.Col1, v.Row1, v.Col2, v.Row2));
        return true;
    case xfrtArray:
        AValue = AddGarbage(std::make_unique<TXLSCellsSource>(v.Array()));
        return true;
    case xfrtXArea:
        throw EXLSError("TODO XArea");
    default:
        // A plain error passes through as itself; other plain values and area lists have no cells
        // to offer and give #VALUE!.
        Push(v.RefType == xfrtNone && v.ValType == xfvtError ? v.vErr : errValue);
        return false;
    }
}

// ---- The final result --------------------------------------------------------------------------

bool TValueStack::PopResult(TXLSFormulaValue& AValue) {
    AValue = Pop();
    // For an array result the area is left whole. Otherwise the chosen cell is pushed back on the
    // stack, while AValue goes on holding the area.
    if (!FIsArrayRes && AValue.RefType == xfrtArea) {
        const bool colIn = FCol >= AValue.Col1 && FCol <= AValue.Col2;
        const bool rowIn = FRow >= AValue.Row1 && FRow <= AValue.Row2;
        // Implicit intersection: a one-cell area gives its cell, a single row the cell in the
        // formula's column, a single column the one in its row; no such cell (or the formula's
        // own) is #VALUE!.
        if (AValue.Col1 == AValue.Col2 && AValue.Row1 == AValue.Row2)
            Push(AValue.Cells, AValue.Col1, AValue.Row1);
        else if (colIn && !rowIn && AValue.Row1 == AValue.Row2)
            Push(AValue.Cells, FCol, AValue.Row1);
        else if (rowIn && !colIn && AValue.Col1 == AValue.Col2)
            Push(AValue.Cells, AValue.Col1, FRow);
        else
            Push(errValue);
    }
    // False means that AValue is a reference or an array and not a finished plain value. After an
    // intersection the answer is therefore on the stack and not in AValue.
    if (AValue.RefType != xfrtNone) return false;
    // A formula whose result is empty gives the number 0.
    if (AValue.ValType == xfvtUnknown) {
        AValue.ValType = xfvtFloat;
        AValue.vFloat = 0;
    }
    return true;
}

// ---- Arrays from values ------------------------------------------------------------------------

std::unique_ptr<TXLSArrayItem> TValueStack::PopArray(bool AFloat) {
    if (FStackPtr < 0) EmptyStack();
    // The array is built before the top is lowered. An area list makes MakeArray throw, and the
    // operand is then still on the stack.
    std::unique_ptr<TXLSArrayItem> a = MakeArray(FStack[FStackPtr], AFloat);
    a->SetVectorMode(true);
    --FStackPtr;
    return a;
}

void TValueStack::PopArrays(std::unique_ptr<TXLSArrayItem>& AArr1,
                            std::unique_ptr<TXLSArrayItem>& AArr2, bool AFloat) {
    if (FStackPtr < 1) EmptyStack();
    // The second operand lies on top, so it is popped first.
    AArr2 = PopArray(AFloat);
    AArr1 = PopArray(AFloat);
}

namespace {

// A value as an array element as FillArrayItemFloat takes it: a number, an error, or (empty)
// 0; a text that reads as no number #VALUE!.
void AddAsFloat(const TValueStack& S, TXLSArrayItem& AArr, int32_t ACol, int32_t ARow,
                const TXLSFormulaValue& AValue) {
    double d = 0;
    TXc12CellError err;
    // A value that holds nothing leaves err at errUnknown and is stored as 0.
    if (!S.GetAsFloat(AValue, d, err)) d = 0;
    if (err != errUnknown)
        AArr.Add(ACol, ARow, err);
    else
        AArr.Add(ACol, ARow, d);
}

// Areas of at most this many columns are read down their columns through the column readers.
constexpr int32_t kColumnReaderAreas = 4;

// The text of each shared-string index met while one area is read into one array, held once in
// the array: slot per index, valid while its stamp is the read's.
struct TSharedTexts {
    std::vector<std::pair<uint32_t, int32_t>> Slots; // stamp, the array's text
    uint32_t Stamp = 0;
    // A new stamp puts all slots out of date at once, so the table need not be cleared for each
    // area.
    void Begin() {
        if (++Stamp == 0) { // wrapped: no slot may look current
            std::fill(Slots.begin(), Slots.end(), std::pair<uint32_t, int32_t>{0, 0});
            Stamp = 1;
        }
    }
    // The array's text for shared string AIndex of ACells, added at its first use.
    int32_t Slot(TXLSArrayItem& AArr, const TXLSCellMMU& ACells, int32_t AIndex) {
        const auto i = static_cast<std::size_t>(AIndex);
        if (i >= Slots.size()) Slots.resize(i + 1, {0, 0});
        // When index 7 is first met under stamp 3, its text is added to the array and slot 7
        // becomes stamp 3 with the text's number. Later cells with index 7 reuse that number.
        if (Slots[i].first != Stamp) Slots[i] = {Stamp, AArr.AddText(ACells.SharedText(AIndex))};
        return Slots[i].second;
    }
};
// Kept between reads so that the table need not grow anew, and held per thread so that parallel
// evaluations do not share stamps. A read has to call Begin first, because the stored numbers
// belong to one array.
thread_local TSharedTexts GSharedTexts;

} // namespace

// The held rows of an area are read down each column straight into the array (a number or a
// Boolean written in place, a text copied once); a one-column area read again in a
// recalculation pass comes from the pass's copy of its values. The rows past the sheet's used
// range are the tail, empty (0 as numbers).
void TValueStack::FillFromArea(TXLSArrayItem& AArr, const TXLSFormulaValue& AArea,
                               bool AFloat) const {
    TXLSCellMMU* cells = AArea.Cells;
    // Only the stored rows are read, and no more columns than both the array and the area have.
    const int32_t rows = AArr.StoredRows(),
                  width = std::min(AArr.Width(), AArea.Col2 - AArea.Col1 + 1);
    const TXLSColumnCache::TColumn* copy =
        width == 1 && ColumnCache && cells
            ? ColumnCache->Find(cells, AArea.Col1, AArea.Row1, AArea.Row2, rows)
            : nullptr;
    GSharedTexts.Begin();
    // A number goes straight into the block while the array holds numbers only.
    double* nums = AArr.Uniform() && AArr.UniformKind() == xfvtFloat ? AArr.Nums() : nullptr;
    auto number = [&](int32_t c, int32_t r, double d) {
        // Uniform is asked again for every number, because storing a text or an error in between
        // may end the plain block; from then on nums is no longer written. The block runs column
        // by column: with 10 rows, column 2, row 3 is element 23.
        if (nums && AArr.Uniform())
            nums[std::size_t(c) * std::size_t(rows) + std::size_t(r)] = d;
        else
            AArr.Add(c, r, d);
    };
    TXLSFormulaValue v;
    for (int32_t c = 0; c < width; ++c) {
        TXLSCellColumnReader* reader =
            cells && width <= kColumnReaderAreas ? &Columns().Get(cells, AArea.Col1 + c) : nullptr;
        for (int32_t r = 0; r < rows; ++r) {
            // Kinds not handled in this branch fall through to the cell read below. A text wanted
            // as a number does so, because it still has to be converted.
            if (copy) {
                using TKind = TXLSColumnCache::TKind;
                // Rows beyond the end of the copy take a default value instead of reading past the
                // vector.
                const TXLSColumnCache::TValue x = static_cast<std::size_t>(r) < copy->Values.size()
                                                      ? copy->Values[static_cast<std::size_t>(r)]
                                                      : TXLSColumnCache::TValue{};
                // Counted like a real read, so CellReads does not depend on whether the copy was
                // used.
                ++CellReads;
                if (x.Kind == TKind::Number) {
                    number(c, r, x.Number);
                    continue;
                }
                if (x.Kind == TKind::Text && !AFloat) {
                    AArr.SetText(c, r, GSharedTexts.Slot(AArr, *cells, x.Code));
                    continue;
                }
                if (x.Kind == TKind::Boolean) {
                    AFloat ? AArr.Add(c, r, x.Code ? 1.0 : 0.0) : AArr.Add(c, r, x.Code != 0);
                    continue;
                }
                if (x.Kind == TKind::Error) {
                    AArr.Add(c, r, static_cast<TXc12CellError>(x.Code));
                    continue;
                }
                if (x.Kind == TKind::Absent) {
                    AFloat ? AArr.Add(c, r, 0.0) : AArr.SetEmpty(c, r);
                    continue;
                }
            }
            TXLSCellItem item;
            if (reader)
                reader->Find(AArea.Row1 + r, item);
            else if (cells)
                cells->FindCell(AArea.Col1 + c, AArea.Row1 + r, item);
            if (item.Data) {
                const TXLSCellType t = cells->CellType(item);
                if (t == xctFloat || t == xctFloatFormula) { // the common case, without a copy
                    ++CellReads;
                    number(c, r,
                           t == xctFloat ? cells->GetFloat(item) : cells->GetFormulaValFloat(item));
                    continue;
                }
                // When numbers are wanted, -1 sends a text on to ItemValue and AddAsFloat, which
                // read it as a number or store #VALUE!.
                const int32_t sst = t == xctString && !AFloat ? cells->GetStringSST(item) : -1;
                if (sst >= 0) { // a shared text, held once in the array
                    ++CellReads;
                    AArr.SetText(c, r, GSharedTexts.Slot(AArr, *cells, sst));
                    continue;
                }
            }
            // The value is reused from cell to cell. Its text may have been moved into the array
            // by the previous one, which does no harm because ItemValue clears it first.
            ItemValue(cells, item, v);
            if (AFloat)
                AddAsFloat(*this, AArr, c, r, v);
            else if (v.ValType == xfvtString)
                AArr.Add(c, r, std::move(v.vStr));
            else if (!AArr.Add(c, r, v))
                AArr.SetEmpty(c, r);
        }
    }
    if (AArr.HasTail()) {
        TXLSVarValue tail;
        if (AFloat) tail.ValType = xfvtFloat;
        AArr.SetTail(tail);
    }
}

std::unique_ptr<TXLSArrayItem> TValueStack::MakeArray(const TXLSFormulaValue& AValue,
                                                      bool AFloat) const {
    switch (AValue.RefType) {
    case xfrtArea: {
        // Held as a block of numbers until another kind is met.
        auto a = std::make_unique<TXLSArrayItem>(xfvtFloat, AValue.Col2 - AValue.Col1 + 1,
                                                 AValue.Row2 - AValue.Row1 + 1,
                                                 ArrayLastRow(AValue) - AValue.Row1 + 1);
        FillFromArea(*a, AValue, AFloat);
        return a;
    }
    case xfrtArray: {
        const TXLSArrayItem& s = *AValue.Array();
        const TXLSFormulaValueType k = s.UniformKind();
        // An array of mixed kinds, or of texts or errors, goes to the element-by-element fill at
        // the end.
        if (!s.Uniform() || (k != xfvtFloat && k != xfvtBoolean)) break;
        // A block of numbers or Booleans copied whole.
        auto a = std::make_unique<TXLSArrayItem>(AFloat ? xfvtFloat : k, s.Width(), s.Height(),
                                                 s.StoredRows());
        // Booleans lie in the same block of doubles as 0 and 1, so the one copy also serves when
        // they are wanted as numbers.
        std::copy_n(s.Nums(), std::size_t(s.Width()) * std::size_t(s.StoredRows()), a->Nums());
        // The copy covers the stored rows only, so the value that stands for the rows after them
        // is carried over by itself.
        if (a->HasTail()) a->SetTail(AFloat ? AsNumber(s.Tail()) : s.Tail());
        return a;
    }
    case xfrtNone:
    case xfrtRef:
        if (AValue.ValType == xfvtFloat || AValue.ValType == xfvtBoolean) {
            const bool number = AFloat || AValue.ValType == xfvtFloat;
            auto a = std::make_unique<TXLSArrayItem>(number ? xfvtFloat : xfvtBoolean, 1, 1, 1);
            a->Nums()[0] = AValue.ValType == xfvtFloat ? AValue.vFloat : AValue.vBool ? 1 : 0;
            return a;
        }
        // A text, an error or an empty value takes the general way below, which converts it as
        // AFloat asks.
        break;
    default:
        break;
    }
    auto a = std::make_unique<TXLSArrayItem>(AValue);
    if (AFloat)
        FillArrayItemFloat(*a, AValue);
    else
        FillArrayItem(*a, AValue);
    return a;
}

namespace {

// Calls AVisit(col, row, value) for every held value an array is filled from: the carried value
// of a plain value or cell, every element of an array; each as a plain value. Areas are read by
// FillFromArea.
template <class F> void VisitValues(const TXLSFormulaValue& AValue, F AVisit) {
    TXLSFormulaValue v;
    switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef:
        v = AValue;
        v.RefType = xfrtNone;
        AVisit(0, 0, v);
        break;
    case xfrtArray: {
        const TXLSArrayItem& a = *AValue.Array();
        for (int32_t c = 0; c < a.Width(); ++c)
            for (int32_t r = 0; r < a.StoredRows(); ++r)
                AVisit(c, r, a.GetAsFormulaValue(c, r));
        break;
    }
    case xfrtAreaList:
        // An area list has no single rectangle to fill, so it ends the evaluation with an
        // exception and not with an error value.
        throw EXLSError("Invalid value");
    default:
        break;
    }
}

} // namespace

void TValueStack::FillArrayItem(TXLSArrayItem& AArr, const TXLSFormulaValue& AValue) const {
    if (AValue.RefType == xfrtArea) {
        FillFromArea(AArr, AValue, false);
        return;
    }
    VisitValues(AValue,
                [&](int32_t c, int32_t r, const TXLSFormulaValue& v) { AArr.Add(c, r, v); });
    // The visit covers the stored rows only, so the tail has to be copied as well, or the rows
    // after them would lose their value.
    if (AValue.RefType == xfrtArray && AArr.HasTail()) AArr.SetTail(AValue.Array()->Tail());
}

// Every value as a number: an error or a text that is no number its error, empty 0.
void TValueStack::FillArrayItemFloat(TXLSArrayItem& AArr, const TXLSFormulaValue& AValue) const {
    if (AValue.RefType == xfrtArea) {
        FillFromArea(AArr, AValue, true);
        return;
    }
    VisitValues(AValue, [&](int32_t c, int32_t r, const TXLSFormulaValue& v) {
        AddAsFloat(*this, AArr, c, r, v);
    });
    // As in FillArrayItem, but the tail is turned into a number too, so that the whole array is
    // numeric or holds errors.
    if (AValue.RefType == xfrtArray && AArr.HasTail())
        AArr.SetTail(AsNumber(AValue.Array()->Tail()));
}

} // namespace xls
