// The information and logical functions that work on raw arguments: AND, OR, TYPE, CELL,
// INFO, ERROR.TYPE and IFERROR.
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

namespace xls {

namespace {

// AND and OR: the arguments' values in argument order. Texts and empty cells that come from
// references, areas or arrays are skipped; the first error ends the walk and is the result, so
// an error anywhere wins over the logical answer. The answer is the error, or #VALUE! when no
// value counted, else errUnknown.
template <class F> TXc12CellError WalkLogical(TValueStack& S, int32_t AArgCount, F AVisit) {
    bool counted = false;
    // One iterator belongs to the stack and is restarted for each argument, so it must not be used
    // for anything else during the walk.
    TValStackIterator& it = S.Iterator();
    for (int32_t i = 0; i < AArgCount; ++i) {
        it.BeginIterate(S.Arg(i), false);
        while (it.Next()) {
            const TXLSFormulaValue& v = it.Result();
            // Text written directly as an argument is not skipped but goes to GetAsBoolean, whose
            // error would end the walk. The same text in a referenced cell is passed over.
            const bool constant = S.Arg(i).RefType == xfrtNone;
            if (!constant && (v.ValType == xfvtString || v.ValType == xfvtUnknown)) continue;
            bool b = false;
            const TXc12CellError err = S.GetAsBoolean(v, b);
            // errUnknown serves as "no error" here, in the return value of the walk and in the
            // callers' tests.
            if (err != errUnknown) return err;
            counted = true;
            AVisit(b);
        }
    }
    return counted ? errUnknown : errValue;
}

} // namespace

void fn::And(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    bool result = true;
    // The visitor only combines values and cannot stop the walk. AND(FALSE, #N/A) therefore goes
    // on past FALSE and gives #N/A.
    const TXc12CellError err = WalkLogical(S, AArgCount, [&](bool b) { result = result && b; });
    if (err != errUnknown)
        S.Push(err);
    else
        S.Push(result);
}

void fn::Or(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    // Starts at false, the value that leaves an OR unchanged, as And starts at true.
    bool result = false;
    const TXc12CellError err = WalkLogical(S, AArgCount, [&](bool b) { result = result || b; });
    if (err != errUnknown)
        S.Push(err);
    else
        S.Push(result);
}

// TYPE: 1 number (an empty cell too), 2 text, 4 boolean, 16 error, 64 array.
void fn::Type(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    TXLSFormulaValue v = S.PopRes();
    if (v.RefType == xfrtArray) {
        S.Push(64.0);
        return;
    }
    // An area that MakeIntersect can reduce goes on to the tests below; one it cannot reduce
    // counts as an error, 16.
    if (v.RefType == xfrtArea && !S.MakeIntersect(v)) {
        S.Push(16.0);
        return;
    }
    if (v.RefType != xfrtNone && v.RefType != xfrtRef) {
        S.Push(16.0);
        return;
    }
    switch (v.ValType) {
    case xfvtString:
        S.Push(2.0);
        break;
    case xfvtBoolean:
        S.Push(4.0);
        break;
    case xfvtError:
        S.Push(16.0);
        break;
    default:
        S.Push(1.0);
        break;
    }
}

void fn::Cell(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    // Without a second argument the position stays at column 0, row 0 of the stack's own cells, so
    // CELL("row") gives 1.
    TXLSCellMMU* cells = S.Cells();
    int32_t col = 0, row = 0;
    bool hasRef = false;
    // The optional reference is the last argument and so on top of the stack; it has to be popped
    // before the info text.
    if (AArgCount == 2) {
        const TXLSFormulaValue& ref = S.PopRes();
        if ((ref.RefType != xfrtRef && ref.RefType != xfrtArea && ref.RefType != xfrtXArea) ||
            (ref.RefType == xfrtRef && !ref.Cells)) {
            // An argument that is itself an error passes that error on; anything else that is no
            // usable reference gives #VALUE!.
            S.Push(ref.ValType == xfvtError ? ref.vErr : errValue);
            return;
        }
        cells = ref.Cells;
        // An area is represented by its first corner.
        col = ref.Col1;
        row = ref.Row1;
        hasRef = true;
    }
    std::string info;
    // On failure PopResStr has already pushed the error; pushing again would leave two results for
    // one call.
    if (!S.PopResStr(info, false)) return;
    info = rtl::LowerCase(info);
    if (info == "address") {
        S.PushText(ColRowToRefStr(col, row, true, true));
    } else if (info == "col") {
        // Positions are 0-based inside and 1-based in the answer: column D is held as 3 and gives
        // 4.
        S.Push(static_cast<double>(col + 1));
    } else if (info == "row") {
        S.Push(static_cast<double>(row + 1));
    } else if (info == "color" || info == "parentheses" || info == "protect" || info == "width") {
        S.Push(0.0);
    } else if (info == "format" || info == "prefix") {
        S.Push(std::string_view());
    } else if (info == "type") {
        S.Push(std::string_view(S.GetCellBlank(cells, col, row) ? "b" : "v"));
    } else if (info == "filename") {
        std::string name = S.Manager() ? S.Manager()->GetFilenameAsXLS() : std::string();
        if (!name.empty() && S.Manager()) {
            const TXc12DataWorksheet* sheet =
                S.Manager()->Worksheets().FindSheetFromCells(hasRef ? cells : S.Cells());
            name += sheet ? sheet->Name : std::string("[???]");
        }
        S.PushText(name);
    } else {
        S.Push(errValue);
    }
}

void fn::Info(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string info;
    if (!S.PopResStr(info, false)) return;
    // The comparison ignores case; any other text gives #N/A.
    if (rtl::LowerCase(info) == "pig")
        S.Push(std::string_view("Oink!"));
    else
        S.Push(errNA);
}

void fn::ErrorType(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue& v = S.PopRes();
    const bool single = v.RefType == xfrtNone || v.RefType == xfrtRef;
    // The answer is the error's ordinal, so #NULL! gives 1. errUnknown is excluded because it
    // marks the absence of an error, and an area or array gives #N/A whatever it contains.
    if (single && v.ValType == xfvtError && v.vErr != errUnknown)
        S.Push(static_cast<double>(v.vErr));
    else
        S.Push(errNA);
}

void fn::Iferror(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    // The replacement is the second argument, so it is popped before the value under test.
    const TXLSFormulaValue& ifError = S.PopRes();
    const TXLSFormulaValue& value = S.PopRes();
    const bool single = value.RefType == xfrtNone || value.RefType == xfrtRef;
    // Only a plain value or single reference is tested. An area or array is passed on whole, even
    // if some of its elements are errors.
    S.Push(single && value.ValType == xfvtError ? ifError : value);
}

} // namespace xls
