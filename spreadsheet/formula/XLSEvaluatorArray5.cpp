// The array side of the evaluator: functions run element by element inside array formulas, and
// array formulas writing their target areas.
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEvaluator5.h"
#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <algorithm>

namespace xls {

namespace {

// Argument classes of the functions the table gives none: range readers take their ranges
// whole ('A'), the rest read values ('V'); a trailing '*' repeats the last class.
const char* DerivedClasses(int32_t AFuncId) {
    switch (AFuncId) {
    case xfn5STDEV_S:
    case xfn5STDEV_P:
    case xfn5VAR_S:
    case xfn5VAR_P:
    case xfn5MODE_SNGL:
    case xfn5MODE_MULT:
        return "A*";
    case xfn5AGGREGATE:
        return "VVA*";
    case xfn5F_TEST:
    case xfn5COVARIANCE_S:
    case xfn5COVARIANCE_P:
    case xfn5CHISQ_TEST:
        return "AA";
    case xfn5PERCENTILE_INC:
    case xfn5QUARTILE_INC:
    case xfn5PERCENTILE_EXC:
    case xfn5QUARTILE_EXC:
        return "AV";
    case xfn5PERCENTRANK_EXC:
    case xfn5PERCENTRANK_INC:
    case xfn5Z_TEST:
        return "AVV";
    case xfn5RANK_EQ:
        return "VAV";
    case xfn5T_TEST:
        return "AAVV";
    case xfn5NETWORKDAYS_INTL:
    case xfn5WORKDAY_INTL:
        return "VVVA";
    case xfn5XIRR:
        return "AAV";
    case xfn5XNPV:
        return "VAA";
    default:
        return "V*";
    }
}

// Whether the argument at APos is read element by element (a value or reference class). An
// area or array given to a reference class is read whole (ROW(A1:A3) reads the area, ROWS an
// array), except by IF's branches and T and N, which read its values. AListedOnly: false for a
// function without argument classes of its own.
bool ElementWise(const TXc12FuncData* ARow, int32_t APos, bool AListedOnly, bool& ATooMany) {
    ATooMany = false;
    if (!ARow) return !AListedOnly; // a user function: reference class
    if (const TXLSExcelFuncArgs* a = ARow->Args) {
        if (a->ArgCount == 255) return false;
        if (APos >= a->ArgCount) {
            ATooMany = true;
            return false;
        }
        const TXLSExcelFuncArgType k = a->Args[static_cast<std::size_t>(APos)];
        if (k == xefatRef) return ARow->Id == xfn5IF || ARow->Id == xfn5T || ARow->Id == xfn5N;
        return k == xefatValue;
    }
    if (AListedOnly) return false;
    const char* c = DerivedClasses(ARow->Id);
    const auto n = static_cast<int32_t>(std::char_traits<char>::length(c));
    const bool repeat = n > 0 && c[n - 1] == '*';
    const int32_t classes = repeat ? n - 1 : n;
    const char k = APos < classes ? c[APos] : repeat ? c[classes - 1] : 'V';
    return k == 'V';
}

// Stores a plain value into a cell: a formula cell (an anchor or a member) keeps its formula and
// takes the value as its cached result; any other cell becomes a value cell.
void StoreCell(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue) {
    TXLSCellItem item;
    const bool formula = ACells.FindCell(ACol, ARow, item) && ACells.IsFormula(item);
    switch (AValue.ValType) {
    case xfvtBoolean:
        formula ? ACells.AddFormulaVal(item, ACol, ARow, AValue.vBool)
                : ACells.UpdateBoolean(ACol, ARow, AValue.vBool, 0);
        break;
    case xfvtError:
        formula ? ACells.AddFormulaVal(item, ACol, ARow, AValue.vErr)
                : ACells.UpdateError(ACol, ARow, AValue.vErr, 0);
        break;
    case xfvtString:
        formula ? ACells.AddFormulaVal(item, ACol, ARow, AValue.vStr)
                : ACells.UpdateString(ACol, ARow, AValue.vStr, 0);
        break;
    case xfvtFloat:
        formula ? ACells.AddFormulaVal(item, ACol, ARow, AValue.vFloat)
                : ACells.UpdateFloat(ACol, ARow, AValue.vFloat, 0);
        break;
    default:
        formula ? ACells.AddFormulaVal(item, ACol, ARow, 0.0)
                : ACells.UpdateFloat(ACol, ARow, 0, 0);
    }
}

} // namespace

bool TXLSFormulaEvaluator::ArrayOnStack(int32_t AArgCount) const {
    for (int32_t i = 0; i < AArgCount && i <= FStack.StackSize(); ++i)
        if (FStack.Peek(i).RefType == xfrtArray) return true;
    return false;
}

void TXLSFormulaEvaluator::DoArrayFunction(int32_t AFuncId, int32_t AArgCount,
                                           const std::string* AUserName, bool AArraysOnly) {
    const TXc12FuncData* row = AUserName ? nullptr : G_XLSExcelFuncNames().GetItems(AFuncId);
    const TXLSFuncRecord& rec = XLSFunctionRecord(AUserName ? -1 : AFuncId);
    auto call = [&] {
        if (AUserName)
            DoFunction(*AUserName, AArgCount);
        else
            DoFunction(AFuncId, AArgCount);
    };
    // Functions that take arrays whole and return one.
    if (row && (row->Type_ == xeftArray || AFuncId == xfn5TRANSPOSE || AArgCount <= 0 ||
                AArgCount > FStack.StackSize() + 1)) {
        call();
        return;
    }
    std::vector<TXLSFormulaValue> args(static_cast<std::size_t>(AArgCount));
    for (int32_t p = AArgCount - 1; p >= 0; --p)
        args[static_cast<std::size_t>(p)] = FStack.Pop();
    std::vector<const TXLSArrayItem*> arrays(args.size(), nullptr);
    int32_t w = 0, h = 0;
    for (int32_t p = 0; p < AArgCount; ++p) {
        bool tooMany = false;
        const TXLSFormulaValue& a = args[static_cast<std::size_t>(p)];
        const bool area = a.RefType == xfrtArea || a.RefType == xfrtXArea;
        // The IS functions and IFERROR take each element in an array formula and inside an
        // argument taken as an array (the list's E), whatever their argument classes say.
        const bool each =
            ElementWise(row, p, AArraysOnly, tooMany) || (!AArraysOnly && rec.ArrayArg(p) == 'E');
        if (tooMany && !AArraysOnly) { // more arguments than the classes describe
            FStack.Push(errValue);
            return;
        }
        if (!each || !(a.RefType == xfrtArray || (area && !AArraysOnly))) continue;
        const TXLSArrayItem* item =
            a.RefType == xfrtArray ? a.Array() : FStack.AddGarbage(FStack.MakeArray(a, false));
        w = std::max(w, item->Width());
        h = std::max(h, item->Height());
        arrays[static_cast<std::size_t>(p)] = item;
    }
    if (w == 0) { // no argument to walk: one ordinary call
        for (const TXLSFormulaValue& a : args)
            FStack.Push(a);
        call();
        return;
    }
    TXLSFormulaValue na;
    na.ValType = xfvtError;
    na.vErr = errNA;
    // The function's value for the elements at (j, i): an array's element where it has one
    // there (a single row or column repeats), else #N/A.
    auto at = [&](int32_t j, int32_t i) {
        for (std::size_t p = 0; p < args.size(); ++p) {
            const TXLSArrayItem* a = arrays[p];
            if (!a) {
                FStack.Push(args[p]);
                continue;
            }
            const int32_t x = a->Width() == 1 ? 0 : j, y = a->Height() == 1 ? 0 : i;
            FStack.Push(x < a->Width() && y < a->Height() ? a->GetAsFormulaValue(x, y) : na);
        }
        call();
        TXLSFormulaValue v = FStack.Pop();
        if (v.RefType == xfrtArea && !FStack.MakeIntersect(v)) v = na, v.vErr = errValue;
        if (v.RefType == xfrtArray)
            v = v.Array()->Width() > 0 && v.Array()->Height() > 0
                    ? v.Array()->GetAsFormulaValue(0, 0)
                    : na;
        v.RefType = xfrtNone;
        return v;
    };
    // Rows every walked argument holds are walked; below them (a whole column's tail) the
    // function runs once, when every column gives the same value there.
    int32_t rows = 0;
    for (const TXLSArrayItem* a : arrays) {
        if (!a) continue;
        if (a->Height() == h)
            rows = std::max(rows, a->StoredRows());
        else if (a->Height() > 1)
            rows = std::max(rows, a->Height());
    }
    // Every column sees the same elements below the held rows unless a walked argument is a
    // row broadcast down or narrower than the result: only then is each column's tail asked.
    bool sameTails = true;
    for (const TXLSArrayItem* a : arrays)
        if (a && (a->Height() != h || (a->Width() != w && a->Width() != 1))) sameTails = false;
    TXLSVarValue tail;
    if (rows < h) {
        const TXLSFormulaValue t = at(0, h - 1);
        tail.ValType = t.ValType;
        tail.vFloat = t.vFloat;
        tail.vBool = t.vBool;
        tail.vErr = t.vErr;
        tail.vStr = t.vStr;
        for (int32_t j = 1; j < w && rows < h && !sameTails; ++j) {
            const TXLSFormulaValue u = at(j, h - 1);
            if (u.ValType != t.ValType || u.vFloat != t.vFloat || u.vBool != t.vBool ||
                u.vErr != t.vErr || u.vStr != t.vStr)
                rows = h;
        }
    }
    auto result = std::make_unique<TXLSArrayItem>(w, h, rows);
    for (int32_t j = 0; j < w; ++j)
        for (int32_t i = 0; i < rows; ++i)
            result->Add(j, i, at(j, i));
    if (rows < h) result->SetTail(tail);
    FStack.Push(std::move(result));
}

void TXLSFormulaEvaluator::FillTargetArea(const TXLSFormulaValue& AValue, TXLSCellMMU& ACells,
                                          const TXLSFormulaArea& AArea) {
    const TXLSArrayItem* a = AValue.RefType == xfrtArray ? AValue.Array() : nullptr;
    const int32_t w = a ? a->Width() : 1, h = a ? a->Height() : 1;
    TXLSFormulaValue na;
    na.ValType = xfvtError;
    na.vErr = errNA;
    // An area of more cells than the array budget (a damaged file) is filled up to that many
    // cells, and the rest is reported: writing billions of cells would never end.
    const int64_t kMaxCells = TXLSArrayBudget::Limit();
    const int64_t width = int64_t(AArea.Col2) - AArea.Col1 + 1;
    if (width <= 0 || AArea.Row2 < AArea.Row1) return;
    const int32_t lastRow = static_cast<int32_t>(
        std::min<int64_t>(AArea.Row2, AArea.Row1 + std::max<int64_t>(kMaxCells / width, 1) - 1));
    if (lastRow < AArea.Row2)
        Warn("The array formula in " + CellName(FSheetIndex, AArea.Col1, AArea.Row1) + " covers " +
             std::to_string(width * (int64_t(AArea.Row2) - AArea.Row1 + 1)) + " cells, more than " +
             std::to_string(kMaxCells) + ": only rows " + std::to_string(AArea.Row1 + 1) + " to " +
             std::to_string(lastRow + 1) + " are filled");
    for (int32_t r = AArea.Row1; r <= lastRow; ++r)
        for (int32_t c = AArea.Col1; c <= AArea.Col2; ++c) {
            int32_t x = c - AArea.Col1, y = r - AArea.Row1;
            if (w == 1) x = 0; // a single column (or value) repeats across
            if (h == 1) y = 0; // a single row repeats down
            if (!a) {
                TXLSFormulaValue v = AValue;
                if (v.RefType == xfrtRef || v.RefType == xfrtArea) v.RefType = xfrtNone;
                StoreCell(ACells, c, r, v);
            } else if (x >= w || y >= h || w == 0 || h == 0) {
                StoreCell(ACells, c, r, na);
            } else {
                StoreCell(ACells, c, r, a->GetAsFormulaValue(x, y));
            }
        }
}

} // namespace xls
