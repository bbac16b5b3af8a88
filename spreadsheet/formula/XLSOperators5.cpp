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

// An operand of an array operator read in place: an array on the stack, or an array made from
// an area or a value for the operator alone (Owned, which the result may take over). AFloat
// reads each element as a number (FillArrayItemFloat: a Boolean 1 or 0, empty 0, a text that
// reads as no number #VALUE!).
struct TOperand {
    const TXLSArrayItem* A = nullptr;
    std::unique_ptr<TXLSArrayItem> Owned;
    bool Float = false;
    // The element's position for a result position: a dimension of size 1 broadcasts; false past
    // the end of a longer one.
    bool Map(int32_t ACol, int32_t ARow, int32_t& ACol2, int32_t& ARow2) const {
        ACol2 = A->Width() == 1 ? 0 : ACol;
        ARow2 = A->Height() == 1 ? 0 : ARow;
        return ACol2 < A->Width() && ARow2 < A->Height();
    }
    // Read straight from its block: every held element a number (a Boolean too when read as
    // numbers) and the array of the result's shape.
    bool Block(int32_t AW, int32_t AH, int32_t ARows) const {
        return A->Uniform() && A->Width() == AW && A->Height() == AH && A->StoredRows() == ARows &&
               (A->UniformKind() == xfvtFloat || (Float && A->UniformKind() == xfvtBoolean));
    }
    bool Scalar() const { return A->Width() == 1 && A->Height() == 1; }
};

bool SameVar(const TXLSVarValue& A, const TXLSVarValue& B) {
    if (A.ValType != B.ValType) return false;
    switch (A.ValType) {
    case xfvtFloat:
        return A.vFloat == B.vFloat || (A.vFloat != A.vFloat && B.vFloat != B.vFloat);
    case xfvtBoolean:
        return A.vBool == B.vBool;
    case xfvtError:
        return A.vErr == B.vErr;
    case xfvtString:
        return A.vStr == B.vStr;
    default:
        return true;
    }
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

// The operand on top of the stack, popped: an array is read where it lies.
static TOperand PopOperand(TValueStack& S, bool AFloat, const TXLSFormulaValue& AValue) {
    TOperand o;
    o.Float = AFloat;
    if (AValue.RefType == xfrtArray) {
        o.A = AValue.Array();
    } else {
        o.Owned = S.MakeArray(AValue, AFloat);
        o.A = o.Owned.get();
        o.Float = false; // already numbers
    }
    return o;
}

// An element as arithmetic reads it: a number or an error; a Boolean 1 or 0, empty 0, a text
// its number (or date), else #VALUE!.
namespace {
// The number AValue, or the error AError when there is one.
TXLSVarValue NumberOrError(double AValue, TXc12CellError AError) {
    TXLSVarValue n;
    if (AError != errUnknown) {
        n.ValType = xfvtError;
        n.vErr = AError;
    } else {
        n.ValType = xfvtFloat;
        n.vFloat = AValue;
    }
    return n;
}
} // namespace

TXLSVarValue TValueStack::AsNumber(const TXLSVarValue& AValue) const {
    if (AValue.ValType == xfvtFloat || AValue.ValType == xfvtError) return AValue;
    double d = 0;
    TXc12CellError err;
    if (!GetAsFloat(AsValue(AValue), d, err)) d = 0;
    return NumberOrError(d, err);
}

// L op R for two elements: an error operand is the result (the left first); arithmetic on two
// numbers, a comparison, or the texts joined.
TXLSVarValue TValueStack::ElementOp(std::uint8_t AOperator, int AKind, const TXLSVarValue& L,
                                    const TXLSVarValue& R) const {
    TXLSVarValue res;
    if (L.ValType == xfvtError || R.ValType == xfvtError) {
        res.ValType = xfvtError;
        res.vErr = L.ValType == xfvtError ? L.vErr : R.vErr;
        return res;
    }
    if (AKind == kArith) {
        double d = 0;
        TXc12CellError e = errValue;
        if (L.ValType == xfvtFloat && R.ValType == xfvtFloat)
            e = Arith(AOperator, L.vFloat, R.vFloat, d);
        return NumberOrError(d, e);
    }
    if (AKind == kCompare) {
        const TXLSFormulaValue c = CompareValues(AsValue(L), AsValue(R), AOperator);
        res.ValType = c.ValType;
        res.vBool = c.vBool;
        res.vErr = c.vErr;
        return res;
    }
    // A text element is taken as it stands, without a detour through a value.
    std::string ls, rs;
    if (L.ValType == xfvtString)
        ls = L.vStr;
    else
        GetAsString(AsValue(L), ls);
    if (R.ValType == xfvtString)
        rs = R.vStr;
    else
        GetAsString(AsValue(R), rs);
    ls += rs;
    // A text's UTF-16 length is at most its byte length: only long ones are counted.
    if (ls.size() > XLS_MAX_TEXT_LENGTH && rtl::Utf16Length(ls) > XLS_MAX_TEXT_LENGTH) {
        res.ValType = xfvtError;
        res.vErr = errValue;
    } else {
        res.ValType = xfvtString;
        res.vStr = std::move(ls);
    }
    return res;
}

namespace {

void Store(TXLSArrayItem& ARes, int32_t ACol, int32_t ARow, TXLSVarValue&& AValue) {
    switch (AValue.ValType) {
    case xfvtFloat:
        ARes.Add(ACol, ARow, AValue.vFloat);
        break;
    case xfvtBoolean:
        ARes.Add(ACol, ARow, AValue.vBool);
        break;
    case xfvtError:
        ARes.Add(ACol, ARow, AValue.vErr);
        break;
    case xfvtString:
        ARes.Add(ACol, ARow, std::move(AValue.vStr));
        break;
    default:
        ARes.SetEmpty(ACol, ARow);
    }
}

// The comparison's outcome for an order sign.
inline bool Compared(std::uint8_t AOperator, int ASign) {
    return CompareResult(AOperator, ASign);
}

} // namespace

void TValueStack::ArrayBinary(std::uint8_t AOperator, int AKind) {
    if (FStackPtr < 1) throw EXLSError("Empty stack");
    const bool asFloat = AKind == kArith;
    TOperand r = PopOperand(*this, asFloat, FStack[FStackPtr]);
    TOperand l = PopOperand(*this, asFloat, FStack[FStackPtr - 1]);
    FStackPtr -= 2;
    const int32_t w = std::max(l.A->Width(), r.A->Width()),
                  h = std::max(l.A->Height(), r.A->Height());
    // Held rows of the result: those an operand of the full height holds, and all rows of a
    // shorter one (past which there is no element); the rest is one tail when every column's
    // tail is the same.
    int32_t rows = 0;
    for (const TOperand* o : {&l, &r}) {
        if (o->A->Height() == h)
            rows = std::max(rows, o->A->StoredRows());
        else if (o->A->Height() > 1)
            rows = std::max(rows, o->A->Height());
    }
    auto element = [&](const TOperand& O, int32_t c, int32_t row) {
        int32_t x, y;
        if (O.Map(c, row, x, y)) return O.Float ? AsNumber(O.A->Item(x, y)) : O.A->Item(x, y);
        TXLSVarValue na;
        na.ValType = xfvtError;
        na.vErr = errNA;
        return na;
    };
    TXLSVarValue tail;
    if (rows < h && w > 0) {
        tail = ElementOp(AOperator, AKind, element(l, 0, h - 1), element(r, 0, h - 1));
        for (int32_t c = 1; c < w && rows < h; ++c)
            if (!SameVar(tail,
                         ElementOp(AOperator, AKind, element(l, c, h - 1), element(r, c, h - 1))))
                rows = h; // the columns' tails differ: every row held
    }
    const TXLSFormulaValueType kind = AKind == kArith     ? xfvtFloat
                                      : AKind == kCompare ? xfvtBoolean
                                                          : xfvtUnknown;
    // A single number on one side (a Boolean too when read as numbers), a single text.
    auto number = [](const TOperand& O) {
        if (!O.Scalar() || O.A->StoredRows() != 1) return false;
        const TXLSFormulaValueType k = O.A->KindAt(0, 0);
        return k == xfvtFloat || (O.Float && k == xfvtBoolean);
    };
    auto text = [](const TOperand& O) {
        return O.Scalar() && O.A->StoredRows() == 1 && O.A->KindAt(0, 0) == xfvtString;
    };
    const bool lb = l.Block(w, h, rows), rb = r.Block(w, h, rows);
    const bool ls = number(l), rs = number(r);
    // Numbers on both sides, one of them a block of the result's shape.
    const bool numbers =
        (lb || ls) && (rb || rs) && (lb || rb) &&
        (AKind == kArith ||
         (AKind == kCompare && l.A->UniformKind() == xfvtFloat && r.A->UniformKind() == xfvtFloat));
    // The result is written into an operand made for this operator when it has the result's
    // shape and holds numbers (read through the pointers taken below); otherwise into a new
    // block.
    std::unique_ptr<TXLSArrayItem> res;
    if (numbers)
        for (TOperand* o : {&l, &r})
            if (!res && o->Owned && o->Block(w, h, rows)) {
                res = std::move(o->Owned);
                res->Retype(kind);
            }
    if (!res)
        res = kind == xfvtUnknown ? std::make_unique<TXLSArrayItem>(w, h, rows)
                                  : std::make_unique<TXLSArrayItem>(kind, w, h, rows);
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(rows);
    const double* ln = l.A->Nums();
    const double* rn = r.A->Nums();
    double* out = res->Nums();
    if (numbers && AKind == kArith) {
        // One pass over the blocks.
        const double lk = ls ? ln[0] : 0, rk = rs ? rn[0] : 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = lb ? ln[i] : lk, b = rb ? rn[i] : rk;
            double d;
            if (AOperator == xptgMul) {
                d = a * b;
                if (std::isfinite(d)) {
                    out[i] = d;
                    continue;
                }
            }
            const TXc12CellError e = Arith(AOperator, a, b, d);
            const auto c = static_cast<int32_t>(i / static_cast<std::size_t>(rows)),
                       row = static_cast<int32_t>(i % static_cast<std::size_t>(rows));
            if (e != errUnknown)
                res->Add(c, row, e);
            else if (res->Uniform())
                res->Nums()[i] = d;
            else
                res->Add(c, row, d);
        }
    } else if (numbers) {
        // Numbers compared with numbers.
        const double lk = ls ? ln[0] : 0, rk = rs ? rn[0] : 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = lb ? ln[i] : lk, b = rb ? rn[i] : rk;
            out[i] = Compared(AOperator, a < b ? -1 : a > b ? 1 : 0) ? 1 : 0;
        }
    } else if (AKind == kCompare && (text(l) || text(r)) && (text(l) ? r : l).A->Width() == w &&
               (text(l) ? r : l).A->Height() == h && (text(l) ? r : l).A->StoredRows() == rows) {
        // Texts of an array compared with one text: each of the array's texts once (many
        // cells share one).
        const bool lt = text(l);
        const TOperand& arr = lt ? r : l;
        const TXLSVarValue key = (lt ? l : r).A->Item(0, 0);
        const std::string& txt = key.vStr;
        std::vector<std::int8_t> signs(static_cast<std::size_t>(arr.A->TextCount()), 2);
        const int empty = lt ? rtl::CompareText(txt, {}) : rtl::CompareText({}, txt);
        const double* an = arr.A->Nums();
        for (int32_t c = 0; c < w; ++c)
            for (int32_t row = 0; row < rows; ++row) {
                const std::size_t i = static_cast<std::size_t>(c) * rows + row;
                const TXLSFormulaValueType k = arr.A->KindAt(c, row);
                int sign;
                if (k == xfvtString) {
                    std::int8_t& known = signs[static_cast<std::size_t>(an[i])];
                    if (known == 2) {
                        const std::string& t = arr.A->TextAt(an[i]);
                        const int d = lt ? rtl::CompareText(txt, t) : rtl::CompareText(t, txt);
                        known = static_cast<std::int8_t>((d > 0) - (d < 0));
                    }
                    sign = known;
                } else if (k == xfvtUnknown) {
                    sign = empty;
                } else {
                    TXLSVarValue e = arr.A->Item(c, row);
                    Store(*res, c, row,
                          lt ? ElementOp(AOperator, AKind, key, e)
                             : ElementOp(AOperator, AKind, e, key));
                    continue;
                }
                if (res->Uniform())
                    out[i] = Compared(AOperator, sign) ? 1 : 0;
                else
                    res->Add(c, row, Compared(AOperator, sign));
            }
    } else {
        for (int32_t c = 0; c < w; ++c)
            for (int32_t row = 0; row < rows; ++row)
                Store(*res, c, row,
                      ElementOp(AOperator, AKind, element(l, c, row), element(r, c, row)));
    }
    if (rows < h) res->SetTail(tail);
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
    const bool minus = AOperator == xptgUMinus;
    if (a->Uniform() && a->UniformKind() == xfvtFloat) {
        double* d = a->Nums();
        const std::size_t n =
            static_cast<std::size_t>(a->Width()) * static_cast<std::size_t>(a->StoredRows());
        for (std::size_t i = 0; i < n; ++i)
            d[i] = minus ? -d[i] : d[i] * 0.01;
    } else {
        for (int32_t c = 0; c < a->Width(); ++c)
            for (int32_t r = 0; r < a->StoredRows(); ++r) {
                const TXLSFormulaValueType k = a->KindAt(c, r);
                const double v = a->GetAsFloat(c, r);
                if (k == xfvtFloat)
                    a->Add(c, r, minus ? -v : v * 0.01);
                else if (k != xfvtError)
                    a->Add(c, r, errValue);
            }
    }
    if (a->HasTail()) {
        TXLSVarValue t = a->Tail();
        if (t.ValType == xfvtFloat)
            t.vFloat = minus ? -t.vFloat : t.vFloat * 0.01;
        else if (t.ValType != xfvtError)
            t.ValType = xfvtError, t.vErr = errValue;
        a->SetTail(t);
    }
    Push(std::move(a));
}

} // namespace xls
