// The operators of the formula language on the value stack: arithmetic, comparison,
// concatenation, the unary operators, the reference operators and their array forms. A binary
// operator leaves its one result where the left operand was.
#include "platform/rtl/Utf8.h"
#include "spreadsheet/formula/XLSValueStack5.h"
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace xls {

namespace {

// L op R for two numbers; an error for a division by zero or a result beyond the doubles.
TXc12CellError Arith(std::uint8_t AOperator, double L, double R, double& AResult) {
    switch (AOperator) {
    case xptgAdd:
        AResult = L + R;
        break;
    case xptgSub:
        AResult = L - R;
        break;
    case xptgMul:
        AResult = L * R;
        break;
    case xptgDiv:
        if (R == 0) return errDiv0;
        AResult = L / R;
        break;
    default: // xptgPower
        if (R == 0) {
            AResult = 1;
            return errUnknown;
        }
        if (L == 0 && R < 0) return errNum;
        // A negative base has a real power only for a whole exponent.
        if (L < 0 && R != std::trunc(R)) return errNum;
        AResult = std::pow(L, R);
        break;
    }
    return std::isfinite(AResult) ? errUnknown : errNum;
}

bool CompareResult(std::uint8_t AOperator, int ASign) {
    switch (AOperator) {
    case xptgLess:
        return ASign < 0;
    case xptgLessEqual:
        return ASign <= 0;
    case xptgEqual:
        return ASign == 0;
    case xptgGreaterEqual:
        return ASign >= 0;
    case xptgGreater:
        return ASign > 0;
    default:
        return ASign != 0;
    }
}

// The rank of a kind in comparisons: numbers below texts below booleans.
int KindRank(TXLSFormulaValueType AType) {
    return AType == xfvtFloat ? 0 : AType == xfvtString ? 1 : 2;
}

} // namespace

// ---- Scalar operators --------------------------------------------------------------------------

void TValueStack::OpFloat(std::uint8_t AOperator) {
    DecStackPtr();
    if (FStackPtr < 0) throw EXLSError("Empty stack");
    const TXLSFormulaValue &L = FStack[FStackPtr], &R = FStack[FStackPtr + 1];
    if (L.RefType == xfrtArray || R.RefType == xfrtArray) {
        ++FStackPtr;
        OpArrayFloat(AOperator);
        return;
    }
    double l = 0, r = 0, res = 0;
    TXc12CellError el, er;
    GetAsFloat(L, l, el);
    GetAsFloat(R, r, er);
    TXc12CellError e = el != errUnknown ? el : er;
    if (e == errUnknown) e = Arith(AOperator, l, r, res);
    --FStackPtr;
    if (e != errUnknown)
        Push(e);
    else
        Push(res);
}

TXLSFormulaValue TValueStack::CompareValues(const TXLSFormulaValue& L, const TXLSFormulaValue& R,
                                            std::uint8_t AOperator) const {
    TXLSFormulaValue res;
    if (L.ValType == xfvtError || R.ValType == xfvtError) {
        res.ValType = xfvtError;
        res.vErr = L.ValType == xfvtError ? L.vErr : R.vErr;
        return res;
    }
    TXLSFormulaValueType lt = L.ValType, rt = R.ValType;
    double ln = L.vFloat, rn = R.vFloat;
    std::string_view ls = L.vStr, rs = R.vStr;
    // An empty value takes the other side's kind: 0, the empty text or FALSE.
    if (lt == xfvtUnknown && rt == xfvtUnknown) {
        lt = rt = xfvtFloat;
        ln = rn = 0;
    } else if (lt == xfvtUnknown) {
        lt = rt;
        ln = 0;
        ls = {};
    } else if (rt == xfvtUnknown) {
        rt = lt;
        rn = 0;
        rs = {};
    }
    if (lt == xfvtBoolean && L.ValType == xfvtBoolean) ln = L.vBool;
    if (rt == xfvtBoolean && R.ValType == xfvtBoolean) rn = R.vBool;
    int sign;
    if (lt != rt)
        sign = KindRank(lt) < KindRank(rt) ? -1 : 1;
    else if (lt == xfvtString)
        sign = rtl::CompareText(ls, rs);
    else
        sign = ln < rn ? -1 : ln > rn ? 1 : 0;
    res.ValType = xfvtBoolean;
    res.vBool = CompareResult(AOperator, sign);
    return res;
}

void TValueStack::OpBoolean(std::uint8_t AOperator) {
    DecStackPtr();
    if (FStackPtr < 0) throw EXLSError("Empty stack");
    const TXLSFormulaValue &L = FStack[FStackPtr], &R = FStack[FStackPtr + 1];
    if (L.RefType == xfrtArray || R.RefType == xfrtArray) {
        ++FStackPtr;
        OpArrayBoolean(AOperator);
        return;
    }
    TXLSFormulaValue lv, rv;
    TXLSFormulaValueType lt, rt;
    TXc12CellError el = GetAsValueType(L, lt), er = GetAsValueType(R, rt);
    if (el == errUnknown && er == errUnknown) {
        lv.ValType = lt;
        rv.ValType = rt;
        if (lt == xfvtString) GetAsString(L, lv.vStr);
        if (rt == xfvtString) GetAsString(R, rv.vStr);
        if (lt == xfvtFloat || lt == xfvtBoolean) GetAsFloat(L, lv.vFloat, el);
        if (rt == xfvtFloat || rt == xfvtBoolean) GetAsFloat(R, rv.vFloat, er);
        if (lt == xfvtBoolean) lv.vBool = lv.vFloat != 0;
        if (rt == xfvtBoolean) rv.vBool = rv.vFloat != 0;
        if (lt == xfvtError) lv.vErr = GetAsError(L);
        if (rt == xfvtError) rv.vErr = GetAsError(R);
    } else {
        lv.ValType = el != errUnknown ? xfvtError : xfvtUnknown;
        lv.vErr = el;
        rv.ValType = er != errUnknown ? xfvtError : xfvtUnknown;
        rv.vErr = er;
    }
    const TXLSFormulaValue res = CompareValues(lv, rv, AOperator);
    --FStackPtr;
    if (res.ValType == xfvtError)
        Push(res.vErr);
    else
        Push(res.vBool);
}

void TValueStack::OpConcat() {
    DecStackPtr();
    if (FStackPtr < 0) throw EXLSError("Empty stack");
    const TXLSFormulaValue &L = FStack[FStackPtr], &R = FStack[FStackPtr + 1];
    if (L.RefType == xfrtArray || R.RefType == xfrtArray) {
        ++FStackPtr;
        OpArrayConcat();
        return;
    }
    std::string l, r;
    const TXc12CellError el = GetAsString(L, l), er = GetAsString(R, r);
    --FStackPtr;
    if (el != errUnknown || er != errUnknown)
        Push(el != errUnknown ? el : er);
    else
        PushText(l + r);
}

void TValueStack::OpUnary(std::uint8_t AOperator) {
    if (FStackPtr < 0) throw EXLSError("Empty stack");
    if (FStack[FStackPtr].RefType == xfrtArray) {
        OpArrayUnary(AOperator);
        return;
    }
    double v = 0;
    TXc12CellError e;
    GetAsFloat(FStack[FStackPtr], v, e);
    --FStackPtr;
    if (e != errUnknown)
        Push(e);
    else
        Push(AOperator == xptgUMinus ? -v : v * 0.01);
}

// ---- Reference operators -----------------------------------------------------------------------

bool TValueStack::IsAreaOperand(const TXLSFormulaValue& AValue) {
    return (AValue.RefType == xfrtRef && AValue.Cells) || AValue.RefType == xfrtArea;
}

void TValueStack::PushBlock(const TXLSFormulaValue& ALeft, int32_t ACol1, int32_t ARow1,
                            int32_t ACol2, int32_t ARow2) {
    TXLSCellMMU* cells = ALeft.Cells;
    --FStackPtr;
    if (ACol1 == ACol2 && ARow1 == ARow2)
        Push(cells, ACol1, ARow1);
    else
        Push(cells, ACol1, ARow1, ACol2, ARow2);
}

void TValueStack::OpArea(std::uint8_t AOperator) {
    DecStackPtr();
    if (FStackPtr < 0) throw EXLSError("Empty stack");
    const TXLSFormulaValue L = FStack[FStackPtr], R = FStack[FStackPtr + 1];
    const bool la = IsAreaOperand(L), ra = IsAreaOperand(R);
    if (AOperator == xptgISect || AOperator == xptgRange) {
        if (!la || !ra) {
            SetError(L.IsError() && L.RefType == xfrtNone ? L.vErr : errValue);
            return;
        }
        if (AOperator == xptgRange) {
            PushBlock(L, std::min(L.Col1, R.Col1), std::min(L.Row1, R.Row1),
                      std::max(L.Col2, R.Col2), std::max(L.Row2, R.Row2));
            return;
        }
        const int32_t c1 = std::max(L.Col1, R.Col1), r1 = std::max(L.Row1, R.Row1);
        const int32_t c2 = std::min(L.Col2, R.Col2), r2 = std::min(L.Row2, R.Row2);
        if (c1 > c2 || r1 > r2)
            SetError(errNull);
        else
            PushBlock(L, c1, r1, c2, r2);
        return;
    }
    // Union: an area list of the operands' areas in order, each on its own sheet.
    const bool ll = L.RefType == xfrtAreaList, rl = R.RefType == xfrtAreaList;
    if ((!la && !ll) || (!ra && !rl)) {
        SetError(ll || rl ? errNull : errValue);
        return;
    }
    auto list = std::make_unique<TCellAreas>();
    for (const TXLSFormulaValue* v : {&L, &R}) {
        if (v->RefType == xfrtAreaList) {
            for (int32_t i = 0; i < v->Areas()->Count(); ++i) {
                const TCellArea& a = v->Areas()->Items(i);
                list->Add(a.Col1(), a.Row1(), a.Col2(), a.Row2())->SetObj(a.Obj());
            }
        } else {
            list->Add(v->Col1, v->Row1, v->Col2, v->Row2)->SetObj(v->Cells);
        }
    }
    --FStackPtr;
    TXLSFormulaValue& res = PushRefSlot(xfrtAreaList, nullptr);
    res.vSource = AddGarbage(std::move(list));
}

// ---- Array operators ---------------------------------------------------------------------------

namespace {

enum { kArith, kCompare, kConcat };

// The element of an operand at a position of the result: a dimension of size 1 broadcasts;
// past the end of a longer one there is none.
const TXLSVarValue* ElementAt(const TXLSArrayItem& A, int32_t ACol, int32_t ARow) {
    const int32_t c = A.Width() == 1 ? 0 : ACol, r = A.Height() == 1 ? 0 : ARow;
    if (c >= A.Width() || r >= A.Height()) return nullptr;
    return &A.Item(c, r);
}

TXLSFormulaValue AsValue(const TXLSVarValue& AItem) {
    TXLSFormulaValue v;
    v.ValType = AItem.ValType;
    v.vFloat = AItem.vFloat;
    v.vBool = AItem.vBool;
    v.vErr = AItem.vErr;
    v.vStr = AItem.vStr;
    return v;
}

} // namespace

void TValueStack::ArrayBinary(std::uint8_t AOperator, int AKind) {
    if (FStackPtr < 1) throw EXLSError("Empty stack");
    // An element as text; a text element is taken as it stands, without a detour through a value.
    auto AsText = [this](const TXLSVarValue& AItem, std::string& AText) {
        if (AItem.ValType == xfvtString)
            AText = AItem.vStr;
        else
            GetAsString(AsValue(AItem), AText);
    };
    std::unique_ptr<TXLSArrayItem> la, ra;
    PopArrays(la, ra, AKind == kArith);
    const int32_t w = std::max(la->Width(), ra->Width()), h = std::max(la->Height(), ra->Height());
    auto res = std::make_unique<TXLSArrayItem>(w, h);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const TXLSVarValue *l = ElementAt(*la, c, r), *rv = ElementAt(*ra, c, r);
            if (!l || !rv) {
                res->Add(c, r, errNA);
            } else if (l->ValType == xfvtError) {
                res->Add(c, r, l->vErr);
            } else if (rv->ValType == xfvtError) {
                res->Add(c, r, rv->vErr);
            } else if (AKind == kArith) {
                double d = 0;
                TXc12CellError e = errValue;
                if (l->ValType == xfvtFloat && rv->ValType == xfvtFloat)
                    e = Arith(AOperator, l->vFloat, rv->vFloat, d);
                if (e != errUnknown)
                    res->Add(c, r, e);
                else
                    res->Add(c, r, d);
            } else if (AKind == kCompare) {
                res->Add(c, r, CompareValues(AsValue(*l), AsValue(*rv), AOperator));
            } else {
                std::string ls, rs;
                AsText(*l, ls);
                AsText(*rv, rs);
                ls += rs;
                // A text's UTF-16 length is at most its byte length: only long ones are counted.
                if (ls.size() > XLS_MAX_TEXT_LENGTH && rtl::Utf16Length(ls) > XLS_MAX_TEXT_LENGTH)
                    res->Add(c, r, errValue);
                else
                    res->Add(c, r, std::move(ls));
            }
        }
    Push(std::move(res));
}

void TValueStack::OpArrayFloat(std::uint8_t AOperator) {
    ArrayBinary(AOperator, kArith);
}

void TValueStack::OpArrayBoolean(std::uint8_t AOperator) {
    ArrayBinary(AOperator, kCompare);
}

void TValueStack::OpArrayConcat() {
    ArrayBinary(xptgConcat, kConcat);
}

void TValueStack::OpArrayUnary(std::uint8_t AOperator) {
    if (FStackPtr < 0) throw EXLSError("Empty stack");
    std::unique_ptr<TXLSArrayItem> a = PopArray(true);
    for (int32_t c = 0; c < a->Width(); ++c)
        for (int32_t r = 0; r < a->Height(); ++r) {
            const TXLSVarValue& v = a->Item(c, r);
            if (v.ValType == xfvtFloat)
                a->Add(c, r, AOperator == xptgUMinus ? -v.vFloat : v.vFloat * 0.01);
            else if (v.ValType != xfvtError)
                a->Add(c, r, errValue);
        }
    Push(std::move(a));
}

} // namespace xls
