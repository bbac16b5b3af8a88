// The value stack's conversions: reading cells, implicit intersection, and every kind of value
// as a number, boolean, text, kind or error. References and areas are first reduced to one
// plain value (the carried value of a cell, the intersected cell of an area, the top-left
// element of an array); the plain value is then converted by its kind.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSValueStack5.h"
#include "spreadsheet/model/XLSCellAreas5.h"

#include <algorithm>
#include <cmath>

namespace xls {

// ---- Cells -------------------------------------------------------------------------------------

void TValueStack::GetCellValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow,
                               TXLSFormulaValue& AValue) const {
    // Without a sheet the item stays as constructed, and ItemValue, which tests the sheet as well,
    // gives the empty value.
    TXLSCellItem item;
    if (ACells) ACells->FindCell(ACol, ARow, item);
    ItemValue(ACells, item, AValue);
}

void TValueStack::ItemValue(const TXLSCellMMU* ACells, const TXLSCellItem& AItem,
                            TXLSFormulaValue& AValue) const {
    // Callers reuse one value for many reads, so the text of the previous cell must go before the
    // kind is known.
    AValue.vStr.clear();
    ++CellReads;
    // This early return leaves RefType as the caller had it, while a cell that exists resets it to
    // xfrtNone below. Callers that need a certain RefType therefore set it again after the read.
    if (!ACells || !AItem.Data) {
        AValue.Empty = true;
        AValue.ValType = xfvtUnknown;
        return;
    }
    AValue.Empty = false;
    AValue.RefType = xfrtNone;
    switch (ACells->CellType(AItem)) {
    case xctFloat:
        AValue.ValType = xfvtFloat;
        AValue.vFloat = ACells->GetFloat(AItem);
        break;
    case xctFloatFormula:
        AValue.ValType = xfvtFloat;
        AValue.vFloat = ACells->GetFormulaValFloat(AItem);
        break;
    case xctString:
        AValue.ValType = xfvtString;
        AValue.vStr = ACells->GetString(AItem);
        break;
    case xctStringFormula:
        AValue.ValType = xfvtString;
        AValue.vStr = ACells->GetFormulaValString(AItem);
        break;
    case xctBoolean:
        AValue.ValType = xfvtBoolean;
        AValue.vBool = ACells->GetBoolean(AItem);
        break;
    case xctBooleanFormula:
        AValue.ValType = xfvtBoolean;
        AValue.vBool = ACells->GetFormulaValBoolean(AItem);
        break;
    case xctError:
        AValue.ValType = xfvtError;
        AValue.vErr = ACells->GetError(AItem);
        break;
    case xctErrorFormula:
        AValue.ValType = xfvtError;
        AValue.vErr = ACells->GetFormulaValError(AItem);
        break;
    default:
        // A cell that exists but carries no value, such as a blank one, has the same kind as an
        // absent cell; the Empty flag, false here, tells them apart.
        AValue.ValType = xfvtUnknown;
        break;
    }
}

// The returned error is set for an error cell alone. Text that reads as no number is reported
// through AEmpty instead: "12" gives 12, while "abc" gives AEmpty with errUnknown, which stands
// for no error throughout these methods.
TXc12CellError TValueStack::GetCellValueFloat(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow,
                                              double& AValue, bool& AEmpty) const {
    TXLSFormulaValue v;
    GetCellValue(ACells, ACol, ARow, v);
    AValue = 0;
    AEmpty = v.Empty;
    switch (v.ValType) {
    case xfvtFloat:
        AValue = v.vFloat;
        break;
    case xfvtBoolean:
        AValue = v.vBool ? 1 : 0;
        break;
    case xfvtError:
        return v.vErr;
    case xfvtString:
        if (!TextToFloat(v.vStr, AValue)) AEmpty = true;
        break;
    default:
        AEmpty = true;
        break;
    }
    return errUnknown;
}

TXLSFormulaValueType TValueStack::GetCellType(TXLSCellMMU* ACells, int32_t ACol,
                                              int32_t ARow) const {
    TXLSFormulaValue v;
    GetCellValue(ACells, ACol, ARow, v);
    return v.ValType;
}

bool TValueStack::GetCellBlank(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const {
    TXLSCellItem item;
    if (!ACells || !ACells->FindCell(ACol, ARow, item)) return true;
    // A blank cell that is present in the sheet counts as blank too, but a formula that gives an
    // empty text does not, because its cell type is a formula type.
    return ACells->CellType(item) == xctBlank;
}

// ---- Intersection ------------------------------------------------------------------------------

// A one-cell area is its cell wherever the formula stands (A1:A1, or a name for one cell, read in
// another row); a longer column gives the cell in the formula's row, a row the one in its column.
bool TValueStack::Intersect(const TXLSFormulaValue& AValue, int32_t& ACol, int32_t& ARow) const {
    // ACol and ARow come in as the formula's position and leave as the position of the chosen
    // cell; on false both keep what they had. This test must precede the next one, which would
    // refuse a one-cell area for a formula standing in another row.
    if (AValue.Col1 == AValue.Col2 && AValue.Row1 == AValue.Row2) {
        ACol = AValue.Col1;
        ARow = AValue.Row1;
        return true;
    }
    if (AValue.Col1 == AValue.Col2) {
        // For column 0, rows 0 to 9, a formula in row 4 gets the cell in row 4, and a formula in
        // row 12 gets none.
        if (ARow < AValue.Row1 || ARow > AValue.Row2) return false;
        ACol = AValue.Col1;
        return true;
    }
    if (AValue.Row1 == AValue.Row2) {
        if (ACol < AValue.Col1 || ACol > AValue.Col2) return false;
        ARow = AValue.Row1;
        return true;
    }
    // An area with several rows and several columns has no single cell to give.
    return false;
}

// Turns an area into a reference to its intersected cell, in place. When it returns false the
// value is unchanged, so the caller can still treat it as an area.
bool TValueStack::MakeIntersect(TXLSFormulaValue& AValue) const {
    if (AValue.RefType != xfrtArea) return false;
    int32_t c = FCol, r = FRow;
    if (!Intersect(AValue, c, r)) return false;
    AValue.Col1 = AValue.Col2 = c;
    AValue.Row1 = AValue.Row2 = r;
    GetCellValue(AValue.Cells, c, r, AValue);
    // This has to follow the read, which sets RefType to xfrtNone for a cell that exists.
    AValue.RefType = xfrtRef;
    return true;
}

// Reads the intersected cell into ACell and leaves AValue alone, unlike MakeIntersect. It does not
// test the reference kind, so AValue must have valid area bounds. AError is written on failure
// only.
bool TValueStack::IntersectedValue(const TXLSFormulaValue& AValue, TXLSFormulaValue& ACell,
                                   TXc12CellError& AError) const {
    int32_t c = FCol, r = FRow;
    if (!Intersect(AValue, c, r)) {
        AError = errValue;
        return false;
    }
    GetCellValue(AValue.Cells, c, r, ACell);
    return true;
}

namespace {

// The plain value behind a value: itself for a plain value or cell, the intersected cell of an
// area, the top-left element of an array; nullptr with AError set (#VALUE!) when an area does
// not intersect or for an area list; nullptr without an error for a value that carries nothing.
const TXLSFormulaValue* ScalarOf(const TValueStack& S, const TXLSFormulaValue& AValue,
                                 TXLSFormulaValue& ATemp, TXc12CellError& AError) {
    AError = errUnknown;
    switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef:
        // The result points at the caller's own value here and at ATemp in the area and array
        // cases, so it may be used only while both exist.
        return &AValue;
    case xfrtArea: {
        int32_t c = S.Col(), r = S.Row();
        if (!S.Intersect(AValue, c, r)) {
            AError = errValue;
            return nullptr;
        }
        // Set before the read because an absent cell leaves it in place; a cell that exists
        // overwrites it with xfrtNone. Where a value came from must therefore be judged by AValue,
        // not by the scalar.
        ATemp.RefType = xfrtRef;
        S.GetCellValue(AValue.Cells, c, r, ATemp);
        return &ATemp;
    }
    case xfrtArray:
    case xfrtArrayArg:
        // An array without elements carries nothing, which callers see as a null pointer with
        // AError still errUnknown.
        if (AValue.Array()->Width() < 1 || AValue.Array()->Height() < 1) return nullptr;
        ATemp = AValue.Array()->GetAsFormulaValue(0, 0);
        return &ATemp;
    case xfrtAreaList:
        AError = errValue;
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace

// ---- Conversions -------------------------------------------------------------------------------

std::string TValueStack::FloatToText(double AValue) const {
    return rtl::FloatToStr(AValue, *FFormat);
}

bool TValueStack::TextToFloat(std::string_view AText, double& AValue) const {
    return rtl::TryStrToFloat(AText, AValue, *FFormat);
}

// The result has three outcomes. False means there was nothing to convert, with AResult 0; true
// with AError at errUnknown means a number; true with another AError means an error. A caller has
// to look at both.
bool TValueStack::GetAsFloat(const TXLSFormulaValue& AValue, double& AResult,
                             TXc12CellError& AError) const {
    TXLSFormulaValue temp;
    AResult = 0;
    const TXLSFormulaValue* v = ScalarOf(*this, AValue, temp, AError);
    // A failed intersection or an area list counts as an error found, hence true; a value that
    // carries nothing gives false.
    if (!v) return AError != errUnknown;
    switch (v->ValType) {
    case xfvtFloat:
        AResult = v->vFloat;
        return true;
    case xfvtBoolean:
        AResult = v->vBool ? 1 : 0;
        return true;
    case xfvtError:
        AError = v->vErr;
        return true;
    case xfvtString:
        // The text is tried as a number first and as a date or time only if that fails. AResult is
        // cleared after two failures, so no leftover of an attempt gets out.
        if (!TextToFloat(v->vStr, AResult) && !rtl::TryStrToDateTime(v->vStr, *FFormat, AResult)) {
            AResult = 0;
            AError = errValue;
        }
        return true;
    default:
        return false;
    }
}

// A stricter reading than GetAsFloat: arrays and area lists are refused, date texts are not
// accepted, and a Boolean read from a cell is treated like an empty one.
bool TValueStack::GetAsFloatNum(const TXLSFormulaValue& AValue, double& AResult,
                                TXc12CellError& AError) const {
    AResult = 0;
    // Tested before ScalarOf, which would otherwise quietly take the top-left element of an array.
    if (AValue.RefType == xfrtArray || AValue.RefType == xfrtArrayArg ||
        AValue.RefType == xfrtAreaList || AValue.RefType == xfrtXArea) {
        AError = errValue;
        return true;
    }
    TXLSFormulaValue temp;
    const TXLSFormulaValue* v = ScalarOf(*this, AValue, temp, AError);
    if (!v) return AError != errUnknown;
    // Judged by the argument and not by v, whose RefType may have been reset while the cell was
    // read.
    const bool fromCell = AValue.RefType != xfrtNone;
    switch (v->ValType) {
    case xfvtFloat:
        AResult = v->vFloat;
        return true;
    case xfvtError:
        AError = v->vErr;
        return true;
    case xfvtBoolean:
        // TRUE in a referenced cell gives false with 0, while TRUE given directly gives 1.
        if (fromCell) return false;
        AResult = v->vBool ? 1 : 0;
        return true;
    case xfvtString:
        // A number stored as text (common in imported sheets) reads as that number, from a
        // cell as given directly; any other text is #VALUE!, as the operators give it.
        if (!TextToFloat(v->vStr, AResult)) {
            AResult = 0;
            AError = errValue;
        }
        return true;
    default:
        return false;
    }
}

TXc12CellError TValueStack::GetAsBoolean(const TXLSFormulaValue& AValue, bool& AResult) const {
    TXLSFormulaValue temp;
    TXc12CellError err;
    AResult = false;
    const TXLSFormulaValue* v = ScalarOf(*this, AValue, temp, err);
    // An array without elements returns errUnknown here, so it reads as FALSE, as an empty value
    // does.
    if (!v) return err;
    switch (v->ValType) {
    case xfvtFloat:
        AResult = v->vFloat != 0;
        return errUnknown;
    case xfvtBoolean:
        AResult = v->vBool;
        return errUnknown;
    case xfvtError:
        return v->vErr;
    case xfvtString: {
        double d;
        // A text is tried as a number before the two names: "0" is FALSE and "2" is TRUE. The
        // names are compared in upper case, so "true" is accepted as well.
        if (TextToFloat(v->vStr, d)) {
            AResult = d != 0;
            return errUnknown;
        }
        const std::string up = rtl::UpperCase(v->vStr);
        if (up == G_StrTRUE || up == G_StrFALSE) {
            AResult = up == G_StrTRUE;
            return errUnknown;
        }
        return errValue;
    }
    default:
        return errUnknown;
    }
}

TXc12CellError TValueStack::GetAsString(const TXLSFormulaValue& AValue,
                                        std::string& AResult) const {
    TXLSFormulaValue temp;
    TXc12CellError err;
    AResult.clear();
    const TXLSFormulaValue* v = ScalarOf(*this, AValue, temp, err);
    // An area list reads as an empty text without an error, although the numeric conversions give
    // #VALUE! for it.
    if (!v) return AValue.RefType == xfrtAreaList ? errUnknown : err;
    switch (v->ValType) {
    case xfvtFloat:
        AResult = FloatToText(v->vFloat);
        return errUnknown;
    case xfvtBoolean:
        AResult = v->vBool ? G_StrTRUE : G_StrFALSE;
        return errUnknown;
    case xfvtError:
        // The caller gets both the error's name as text and the error as the result, so it can
        // show the one or pass on the other.
        AResult = Xc12CellErrorNames[v->vErr];
        return v->vErr;
    case xfvtString:
        AResult = v->vStr;
        return errUnknown;
    default:
        return errUnknown;
    }
}

TXc12CellError TValueStack::GetAsValueType(const TXLSFormulaValue& AValue,
                                           TXLSFormulaValueType& AType) const {
    TXLSFormulaValue temp;
    TXc12CellError err;
    AType = xfvtUnknown;
    const TXLSFormulaValue* v = ScalarOf(*this, AValue, temp, err);
    if (!v) return AValue.RefType == xfrtAreaList ? errUnknown : err;
    // An error in the intersected cell of an area is returned as an error. From a plain value, a
    // single cell or an array element it is reported as the kind xfvtError, and the result stays
    // errUnknown.
    if (AValue.RefType == xfrtArea && v->ValType == xfvtError) return v->vErr;
    AType = v->ValType == xfvtTableSpecial ? xfvtUnknown : v->ValType;
    return errUnknown;
}

TXc12CellError TValueStack::GetAsError(const TXLSFormulaValue& AValue) const {
    TXLSFormulaValue temp;
    TXc12CellError err;
    const TXLSFormulaValue* v = ScalarOf(*this, AValue, temp, err);
    // Here ScalarOf's own error counts, so an area that does not intersect gives #VALUE! although
    // no cell holds an error.
    if (!v) return err;
    return v->ValType == xfvtError ? v->vErr : errUnknown;
}

// ---- Shapes ------------------------------------------------------------------------------------

int64_t TValueStack::AreaCellCount(const TXLSFormulaValue& AValue) const {
    switch (AValue.RefType) {
    case xfrtArea:
    case xfrtXArea:
        // The width is widened to 64 bits before the multiplication: a sheet of 16384 columns by
        // 1048576 rows has 17179869184 cells, more than 32 bits can hold.
        return int64_t(AValue.Col2 - AValue.Col1 + 1) * (AValue.Row2 - AValue.Row1 + 1);
    case xfrtAreaList:
        return AValue.Areas()->CellCount();
    case xfrtArray:
        return int64_t(AValue.Array()->Width()) * AValue.Array()->Height();
    case xfrtArrayArg:
        return 0;
    default:
        return 1;
    }
}

bool TValueStack::AreasEqualSize(const TXLSFormulaValue& A, const TXLSFormulaValue& B) const {
    auto sized = [](const TXLSFormulaValue& v) {
        return v.RefType == xfrtRef || v.RefType == xfrtArea || v.RefType == xfrtXArea ||
               v.RefType == xfrtArray;
    };
    // Cell counts are compared, not shapes, so 2 by 3 and 3 by 2 are equal here. Plain values,
    // array arguments and area lists never match.
    return sized(A) && sized(B) && AreaCellCount(A) == AreaCellCount(B);
}

bool TValueStack::IsVector(const TXLSFormulaValue& AValue) const {
    if (AValue.RefType == xfrtArea)
        return (AValue.Col1 == AValue.Col2) != (AValue.Row1 == AValue.Row2);
    if (AValue.RefType == xfrtArray)
        return (AValue.Array()->Width() < 2) != (AValue.Array()->Height() < 2);
    return false;
}

// Cuts an area down to one line along its longer side, the first or the last one as AFirst says.
// Columns 0 to 1 by rows 0 to 4 become column 0 or column 1. A square area is cut to a column in
// both cases.
void TValueStack::MakeVector(TXLSFormulaValue& AValue, bool AFirst) const {
    const int32_t w = AValue.Col2 - AValue.Col1 + 1, h = AValue.Row2 - AValue.Row1 + 1;
    if (AFirst) {
        if (h >= w)
            AValue.Col2 = AValue.Col1;
        else
            AValue.Row2 = AValue.Row1;
    } else if (w > h) {
        AValue.Row1 = AValue.Row2;
    } else {
        AValue.Col1 = AValue.Col2;
    }
}

} // namespace xls
