// The walk over one argument's values, with the options to skip hidden rows and errors or to
// stop at the first error, and the linked walk over a second argument in step.
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/formula/XLSValueStack5.h"
#include "spreadsheet/model/XLSCellAreas5.h"

#include <algorithm>

namespace xls {

// Walks a formula argument and leaves one plain value at a time in FResult, whether the argument
// is a single value, a cell, an area, a list of areas or an array. BeginIterate copies the
// argument and sets the position one column before the first element, because the step methods
// advance before they read. Next moves one element on, and the NextNotEmpty, NextFloat and
// NextFloatA loops call it until the value passes their test. With a linked iterator both walks
// advance together, and those tests look at the pair. The skip options reach the linked iterator
// when it is created, so they must be set before that.
void TValStackIterator::BeginIterate(const TXLSFormulaValue& AValue, bool AHaltOnError) {
    FFV = AValue;
    FHaltOnError = AHaltOnError;
    FDone = false;
    FLinked.reset();
    FResult = TXLSFormulaValue{};
    switch (AValue.RefType) {
    case xfrtArea:
        // Rows past the last row that holds cells hold nothing to visit.
        FColFirst = AValue.Col1;
        FColLast = AValue.Col2;
        // A missing sheet gives -1 as its last row, so the first step finds no row to visit.
        FRowLast = std::min(AValue.Row2, AValue.Cells ? AValue.Cells->GetLastRow() : -1);
        FCol = FColFirst - 1;
        FRow = AValue.Row1;
        break;
    case xfrtAreaList:
        FIndex = 0;
        // An empty list has no first area to stand on; StepAreaList compares the index with the
        // count before it uses the position.
        if (AValue.Areas()->Count() > 0) {
            FCol = AValue.Areas()->Items(0).Col1() - 1;
            FRow = AValue.Areas()->Items(0).Row1();
        }
        break;
    case xfrtArray:
        FCol = -1;
        FRow = 0;
        break;
    default:
        FCol = AValue.Col1;
        FRow = AValue.Row1;
        break;
    }
}

void TValStackIterator::BeginIterate(const TXLSFormulaValue& AValue1,
                                     const TXLSFormulaValue& AValue2, bool AHaltOnError) {
    // This call must come first: it drops the old link, so AddLinked then builds a new one with
    // the current options.
    BeginIterate(AValue1, AHaltOnError);
    AddLinked()->BeginIterate(AValue2, AHaltOnError);
}

TValStackIterator* TValStackIterator::AddLinked() {
    if (!FLinked) {
        FLinked = std::make_unique<TValStackIterator>(FOwner);
        FLinked->IgnoreHidden = IgnoreHidden;
        FLinked->IgnoreError = IgnoreError;
        FLinked->IgnoreSubtotals = IgnoreSubtotals;
    }
    return FLinked.get();
}

bool TValStackIterator::Next() {
    if (!FLinked) return Step();
    // The second walk is not advanced once the first has ended, and the pair ends as soon as
    // either side does.
    return Step() && FLinked->Next();
}

// Answers false at once unless hidden rows are to be left out. In that mode a row without a header
// counts as hidden too.
bool TValStackIterator::RowHidden(TXLSCellMMU* ACells, int32_t ARow) const {
    if (!IgnoreHidden || !ACells) return false;
    TXLSMMURowHeader h;
    if (!ACells->GetRowHeader(ARow, h)) return true; // a row without cells
    return (h.Options & (1u << xroHidden)) != 0;
}

// Tells whether the cell's own formula calls SUBTOTAL or AGGREGATE, so that a total over a range
// does not count the subtotals inside it a second time.
bool TValStackIterator::SubtotalCell(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const {
    TXLSCellItem item;
    if (!ACells || !ACells->FindCell(ACol, ARow, item) || !ACells->IsFormula(item)) return false;
    const std::uint8_t* ptgs = nullptr;
    const int32_t size = ACells->GetFormulaPtgs(item, ptgs);
    if (size <= 0 || !ptgs) { // a formula kept as text
        const std::string text = rtl::UpperCase(ACells->GetFormula(item));
        return text.find("SUBTOTAL(") != std::string::npos ||
               text.find("AGGREGATE(") != std::string::npos;
    }
    try {
        TXLSIteratePtgs it(ptgs, size);
        while (it.Next()) {
            const std::uint8_t* p = it.CurrPtgs();
            if (p[0] != xptgFuncVar) continue;
            // The function number is stored low byte first: bytes 3 and 1 give 3 + 256 = 259.
            const int32_t id = p[2] | (p[3] << 8);
            if (id == xfn5SUBTOTAL || id == xfn5AGGREGATE) return true;
        }
    } catch (const std::exception&) {
        // A damaged token array: the cell's cached value counts like any other.
    }
    return false;
}

bool TValStackIterator::StepArea() {
    for (;;) {
        if (++FCol > FColLast) {
            FCol = FColFirst;
            ++FRow;
        }
        if (FRow > FRowLast) {
            FDone = true;
            return false;
        }
        // One test at the first column settles the whole row. Setting FCol to the last column
        // makes the next increment wrap to the row below.
        if (FCol == FColFirst && RowHidden(FFV.Cells, FRow)) {
            FCol = FColLast; // skip the whole row
            continue;
        }
        if (IgnoreSubtotals && SubtotalCell(FFV.Cells, FCol, FRow)) continue;
        // The difference is the width less one, so an area of exactly kColumnReaders columns still
        // uses the readers.
        if (FFV.Cells && FColLast - FColFirst < kColumnReaders) {
            // down a narrow area column by column: each cell where its column reader keeps it
            TXLSCellItem item;
            FOwner->Columns().Get(FFV.Cells, FCol).Find(FRow, item);
            FOwner->ItemValue(FFV.Cells, item, FResult);
        } else {
            FOwner->GetCellValue(FFV.Cells, FCol, FRow, FResult);
        }
        // The read of an absent cell leaves RefType untouched, so it is set here for both paths.
        FResult.RefType = xfrtNone;
        return true;
    }
}

bool TValStackIterator::StepAreaList() {
    const TCellAreas& list = *FFV.Areas();
    for (;;) {
        if (FIndex >= list.Count()) {
            FDone = true;
            return false;
        }
        const TCellArea& a = list.Items(FIndex);
        auto* cells = static_cast<TXLSCellMMU*>(a.Obj());
        if (++FCol > a.Col2()) {
            FCol = a.Col1();
            ++FRow;
        }
        // As in one area, rows past the last row that holds cells hold nothing to visit.
        if (FRow > std::min(a.Row2(), cells ? cells->GetLastRow() : -1)) {
            // The next area again starts one column early for the increment above. After the last
            // area the index equals the count, and the next pass ends the walk.
            if (++FIndex < list.Count()) {
                FCol = list.Items(FIndex).Col1() - 1;
                FRow = list.Items(FIndex).Row1();
            }
            continue;
        }
        if (RowHidden(cells, FRow)) {
            FCol = a.Col2(); // skip the rest of the row
            continue;
        }
        if (IgnoreSubtotals && SubtotalCell(cells, FCol, FRow)) continue;
        FOwner->GetCellValue(cells, FCol, FRow, FResult);
        FResult.RefType = xfrtNone;
        return true;
    }
}

bool TValStackIterator::Step() {
    for (;;) {
        // Without either error option an ended walk shows an unknown value. With halting on, the
        // error that stopped the walk stays readable through ResIsError after Next has returned
        // false.
        if (!IgnoreError && !FHaltOnError) FResult.ValType = xfvtUnknown;
        FResult.RefType = xfrtNone;
        if (FDone) return false;
        bool got;
        FFromCell = true;
        switch (FFV.RefType) {
        case xfrtNone:
        case xfrtRef:
            FResult = FFV;
            FDone = true;
            FFromCell = FFV.RefType == xfrtRef;
            if (FFromCell && RowHidden(FFV.Cells, FFV.Row1)) return false;
            return true;
        case xfrtArea:
            got = StepArea();
            break;
        case xfrtAreaList:
            got = StepAreaList();
            break;
        case xfrtArray: {
            const TXLSArrayItem& a = *FFV.Array();
            if (++FCol >= a.Width()) {
                FCol = 0;
                ++FRow;
            }
            // An empty tail (a whole column's rows past the used range) holds nothing to
            // visit, as an area's rows there.
            FDone = FRow >= a.Height() || a.Width() == 0 ||
                    (FRow >= a.StoredRows() && a.Tail().ValType == xfvtUnknown);
            if (FDone) return false;
            FResult = a.GetAsFormulaValue(FCol, FRow);
            FFromCell = false;
            got = true;
            break;
        }
        default:
            FDone = true;
            return false;
        }
        if (!got) return false;
        if (FResult.ValType == xfvtError) {
            // Skipping is tested before halting, so with both options set the walk passes over the
            // error and goes on.
            if (IgnoreError) continue;
            // The error itself is still returned as a value; it is the following call that returns
            // false.
            if (FHaltOnError) FDone = true;
        }
        return true;
    }
}

bool TValStackIterator::NextNotEmpty() {
    while (Next())
        if (ResIsNotEmpty()) return true;
    return false;
}

bool TValStackIterator::NextFloat() {
    while (Next())
        if (ResIsFloat()) return true;
    return false;
}

bool TValStackIterator::NextFloatA() {
    while (Next())
        if (ResIsFloatA()) return true;
    return false;
}

bool TValStackIterator::ResIsFloat() const {
    // With a link both sides must be numbers, so a pair of 5 and a text is passed over as a whole.
    return FResult.ValType == xfvtFloat && (!FLinked || FLinked->ResIsFloat());
}

bool TValStackIterator::ResIsFloatA() const {
    const TXLSFormulaValueType t = FResult.ValType;
    return (t == xfvtFloat || t == xfvtBoolean || t == xfvtString) &&
           (!FLinked || FLinked->ResIsFloatA());
}

bool TValStackIterator::ResIsNotEmpty() const {
    // The linked side must hold a number here, not merely something other than empty.
    return FResult.ValType != xfvtUnknown && (!FLinked || FLinked->FResult.ValType == xfvtFloat);
}

bool TValStackIterator::ResIsError(TXc12CellError& AError) const {
    // When both sides hold errors, the one from the first argument is reported.
    if (FResult.ValType == xfvtError) {
        AError = FResult.vErr;
        return true;
    }
    return FLinked ? FLinked->ResIsError(AError) : false;
}

double TValStackIterator::AsFloatA() const {
    if (FResult.ValType == xfvtFloat) return FResult.vFloat;
    if (FResult.ValType == xfvtBoolean) return FResult.vBool ? 1 : 0;
    // Text counts as 0 without being read as a number, so the text "12" gives 0 here, while TRUE
    // gives 1.
    return 0;
}

} // namespace xls
