// The information and logical functions that work on raw arguments: AND, OR, TYPE, CELL,
// INFO, ERROR.TYPE and IFERROR.
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSValueStack5.h"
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
    TValStackIterator& it = S.Iterator();
    for (int32_t i = 0; i < AArgCount; ++i) {
        it.BeginIterate(S.Arg(i), false);
        while (it.Next()) {
            const TXLSFormulaValue& v = it.Result();
            const bool constant = S.Arg(i).RefType == xfrtNone;
            if (!constant && (v.ValType == xfvtString || v.ValType == xfvtUnknown)) continue;
            bool b = false;
            const TXc12CellError err = S.GetAsBoolean(v, b);
            if (err != errUnknown) return err;
            counted = true;
            AVisit(b);
        }
    }
    return counted ? errUnknown : errValue;
}

} // namespace

void TValueStack::DoAND(int32_t AArgCount) {
    bool result = true;
    const TXc12CellError err = WalkLogical(*this, AArgCount, [&](bool b) { result = result && b; });
    if (err != errUnknown)
        Push(err);
    else
        Push(result);
}

void TValueStack::DoOR(int32_t AArgCount) {
    bool result = false;
    const TXc12CellError err = WalkLogical(*this, AArgCount, [&](bool b) { result = result || b; });
    if (err != errUnknown)
        Push(err);
    else
        Push(result);
}

// TYPE: 1 number (an empty cell too), 2 text, 4 boolean, 16 error, 64 array.
void TValueStack::DoType() {
    TXLSFormulaValue v = PopRes();
    if (v.RefType == xfrtArray) {
        Push(64.0);
        return;
    }
    if (v.RefType == xfrtArea && !MakeIntersect(v)) {
        Push(16.0);
        return;
    }
    if (v.RefType != xfrtNone && v.RefType != xfrtRef) {
        Push(16.0);
        return;
    }
    switch (v.ValType) {
    case xfvtString:
        Push(2.0);
        break;
    case xfvtBoolean:
        Push(4.0);
        break;
    case xfvtError:
        Push(16.0);
        break;
    default:
        Push(1.0);
        break;
    }
}

void TValueStack::DoCell(int32_t AArgCount) {
    TXLSCellMMU* cells = FCells;
    int32_t col = 0, row = 0;
    bool hasRef = false;
    if (AArgCount == 2) {
        const TXLSFormulaValue& ref = PopRes();
        if ((ref.RefType != xfrtRef && ref.RefType != xfrtArea && ref.RefType != xfrtXArea) ||
            (ref.RefType == xfrtRef && !ref.Cells)) {
            Push(ref.ValType == xfvtError ? ref.vErr : errValue);
            return;
        }
        cells = ref.Cells;
        col = ref.Col1;
        row = ref.Row1;
        hasRef = true;
    }
    std::string info;
    if (!PopResStr(info, false)) return;
    info = rtl::LowerCase(info);
    if (info == "address") {
        PushText(ColRowToRefStr(col, row, true, true));
    } else if (info == "col") {
        Push(static_cast<double>(col + 1));
    } else if (info == "row") {
        Push(static_cast<double>(row + 1));
    } else if (info == "color" || info == "parentheses" || info == "protect" || info == "width") {
        Push(0.0);
    } else if (info == "format" || info == "prefix") {
        Push(std::string_view());
    } else if (info == "type") {
        Push(std::string_view(GetCellBlank(cells, col, row) ? "b" : "v"));
    } else if (info == "filename") {
        std::string name = FManager ? FManager->GetFilenameAsXLS() : std::string();
        if (!name.empty() && FManager) {
            const TXc12DataWorksheet* sheet =
                FManager->Worksheets().FindSheetFromCells(hasRef ? cells : FCells);
            name += sheet ? sheet->Name : std::string("[???]");
        }
        PushText(name);
    } else {
        Push(errValue);
    }
}

void TValueStack::DoInfo() {
    std::string info;
    if (!PopResStr(info, false)) return;
    if (rtl::LowerCase(info) == "pig")
        Push(std::string_view("Oink!"));
    else
        Push(errNA);
}

void TValueStack::DoError_Type() {
    const TXLSFormulaValue& v = PopRes();
    const bool single = v.RefType == xfrtNone || v.RefType == xfrtRef;
    if (single && v.ValType == xfvtError && v.vErr != errUnknown)
        Push(static_cast<double>(v.vErr));
    else
        Push(errNA);
}

void TValueStack::DoIferror() {
    const TXLSFormulaValue& ifError = PopRes();
    const TXLSFormulaValue& value = PopRes();
    const bool single = value.RefType == xfrtNone || value.RefType == xfrtRef;
    Push(single && value.ValType == xfvtError ? ifError : value);
}

} // namespace xls
