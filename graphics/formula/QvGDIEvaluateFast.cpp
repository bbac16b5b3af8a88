// Fast path of the evaluator for formulas of numbers and truth values: the common formulas of a
// drawing (arithmetic on bound values, comparisons, IF and the plain maths functions) run on a
// small stack of doubles. Anything else, and any step that would give an error value, gives up
// and lets the general interpreter evaluate the formula from the start, so both paths always
// agree.
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormulaTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct TSlot {
    double V;
    bool IsBool;
};

constexpr int kMaxDepth = 64;

// A call of a table function the fast path knows, on its arguments AArgs[0..n-1] in formula
// order; false to give up.
bool FastCall(int32_t AId, const TSlot* AArgs, int n, TSlot& AResult) {
    double r;
    switch (AId) {
    case 1: // IF: the arguments are already evaluated
        if (n < 2 || n > 3) return false;
        AResult = AArgs[0].V != 0 ? AArgs[1] : (n == 3 ? AArgs[2] : TSlot{0, true});
        return true;
    case 4: // SUM, AVERAGE, MIN, MAX of numbers (truth values are counted differently)
    case 5:
    case 6:
    case 7: {
        if (n < 1 || n > 254) return false;
        long double sum = 0;
        double lo = AArgs[0].V, hi = lo;
        for (int i = 0; i < n; ++i) {
            if (AArgs[i].IsBool) return false;
            sum += AArgs[i].V;
            lo = std::min(lo, AArgs[i].V);
            hi = std::max(hi, AArgs[i].V);
        }
        r = AId == 4 ? double(sum) : AId == 5 ? double(sum / n) : AId == 6 ? lo : hi;
        break;
    }
    case 19:
        if (n != 0) return false;
        r = std::numbers::pi;
        break;
    case 39: // MOD, FMOD, ATAN2, POWER
    case 9000:
    case 97:
    case 337: {
        if (n != 2) return false;
        double x = AArgs[0].V, y = AArgs[1].V;
        if (AId == 337) {
            if (XLSPower(x, y, r) != errUnknown) return false;
        } else if (AId == 97) {
            if (x == 0 && y == 0) return false;
            r = std::atan2(y, x);
        } else {
            if (y == 0) return false;
            r = AId == 39 ? x - y * std::floor(x / y) : x - std::trunc(x / y) * y;
        }
        break;
    }
    default:
        if (n != 1 || !XLSUnaryMath(AId, AArgs[0].V, r)) return false;
    }
    if (!std::isfinite(r)) return false;
    AResult = {r, false};
    return true;
}

bool Compare(uint8_t AOp, double a, double b) {
    switch (AOp) {
    case xptgLT:
        return a < b;
    case xptgLE:
        return a <= b;
    case xptgEQ:
        return a == b;
    case xptgGE:
        return a >= b;
    case xptgGT:
        return a > b;
    default:
        return a != b;
    }
}

} // namespace

bool TXLSFormulaEvaluator::TryFastEvaluate(const uint8_t* APtgs, std::size_t ASize,
                                           TXLSFormulaValue& AResult) {
    // st[0..top] are the live values; top stays in a register (its address is never taken).
    TSlot st[kMaxDepth];
    int top = -1;
    std::size_t pos = 0;
    while (pos < ASize) {
        const uint8_t* p = APtgs + pos;
        uint8_t code = *p;
        int32_t step = code == xptgObject ? 9 : G_XLSPtgsSize[code];
        if (step <= 0 || pos + step > ASize || top >= kMaxDepth - 1) return false;
        switch (code) {
        case xptgInt:
            st[++top] = {double(XLSReadPtg<int32_t>(p + 1)), false};
            break;
        case xptgNum:
            st[++top] = {XLSReadPtg<double>(p + 1), false};
            break;
        case xptgBool:
            st[++top] = {p[1] == 1 ? 1.0 : 0.0, true};
            break;
        case xptgObject: {
            if (!FEvGDIValue) return false;
            double d = 0;
            try {
                FEvGDIValue(reinterpret_cast<TQvGDIValue*>(
                                static_cast<uintptr_t>(XLSReadPtg<uint64_t>(p + 1))),
                            d);
            } catch (const QvGDIException&) {
                return false; // the general path reports or turns it into an error value
            }
            if (!std::isfinite(d)) return false;
            st[++top] = {d, false};
            break;
        }
        case xptgAdd:
        case xptgSub:
        case xptgMul:
        case xptgDiv:
        case xptgPower: {
            if (top < 1) return false;
            double a = st[top - 1].V, b = st[top].V, r;
            switch (code) {
            case xptgAdd:
                r = a + b;
                break;
            case xptgSub:
                r = a - b;
                break;
            case xptgMul:
                r = a * b;
                break;
            case xptgDiv:
                if (b == 0) return false;
                r = a / b;
                break;
            default:
                if (XLSPower(a, b, r) != errUnknown) return false;
            }
            if (!std::isfinite(r)) return false;
            st[--top] = {r, false};
            break;
        }
        case xptgLT:
        case xptgLE:
        case xptgEQ:
        case xptgGE:
        case xptgGT:
        case xptgNE:
            if (top < 1 || st[top - 1].IsBool != st[top].IsBool) return false;
            st[top - 1] = {Compare(code, st[top - 1].V, st[top].V) ? 1.0 : 0.0, true};
            --top;
            break;
        case xptgUMinus:
        case xptgPercent:
            if (top < 0) return false;
            st[top] = {code == xptgUMinus ? -st[top].V : st[top].V * 0.01, false};
            break;
        case xptgUPlus:
        case xptgParen:
        case xptgWS:
        case xptgISect:
        case xptgUnion:
        case xptgRange:
            break;
        case xptgFunc:
        case xptgFuncVar: {
            bool var = code == xptgFuncVar;
            int32_t id = XLSReadPtg<uint16_t>(p + (var ? 2 : 1));
            const TXc12FuncData* f = G_XLSExcelFuncNames().GetItems(id);
            int n = var ? p[1] : (f ? f->Max : 0);
            TSlot r;
            if (!f || n < f->Min || n > f->Max || top + 1 < n ||
                !FastCall(id, st + top + 1 - n, n, r))
                return false;
            top -= n;
            st[++top] = r;
            break;
        }
        default:
            return false;
        }
        pos += step;
    }
    if (top < 0) return false;
    AResult.ValType = st[top].IsBool ? xfvtBoolean : xfvtFloat;
    AResult.vFloat = st[top].IsBool ? 0 : st[top].V;
    AResult.vBool = st[top].IsBool && st[top].V != 0;
    return true;
}
