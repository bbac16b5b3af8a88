// Fast path of the evaluator for formulas of numbers and truth values: the common formulas of a
// drawing (arithmetic on bound values, comparisons, IF and the plain maths functions) run on a
// small stack of doubles. Anything else, and any step that would give an error value, gives up
// and lets the general interpreter evaluate the formula from the start, so both paths always
// agree.
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormulaTypes.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

struct TSlot {
    double V;
    bool IsBool;
};

constexpr int kMaxDepth = 64;

bool Finite(double v) {
    return std::isfinite(v);
}

class TFastStack {
public:
    bool Push(double v, bool b = false) {
        if (FTop + 1 >= kMaxDepth) return false;
        FSlots[++FTop] = {v, b};
        return true;
    }
    int Size() const { return FTop + 1; }
    TSlot& At(int i) { return FSlots[FTop - i]; }
    void Drop(int n) { FTop -= n; }

private:
    std::array<TSlot, kMaxDepth> FSlots;
    int FTop = -1;
};

// Calls of the table functions the fast path knows; false to give up.
bool FastCall(TFastStack& s, int32_t AId, int n) {
    if (s.Size() < n) return false;
    double r;
    switch (AId) {
    case 1: { // IF: the arguments are already evaluated
        if (n < 2 || n > 3) return false;
        TSlot cond = s.At(n - 1);
        TSlot pick = cond.V != 0 ? s.At(n - 2) : (n == 3 ? s.At(0) : TSlot{0, true});
        s.Drop(n);
        return s.Push(pick.V, pick.IsBool);
    }
    case 4: // SUM, AVERAGE, MIN, MAX of numbers (truth values are counted differently)
    case 5:
    case 6:
    case 7: {
        if (n < 1 || n > 254) return false;
        long double sum = 0;
        double lo = s.At(0).V, hi = lo;
        for (int i = 0; i < n; ++i) {
            if (s.At(i).IsBool) return false;
            double v = s.At(i).V;
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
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
        double x = s.At(1).V, y = s.At(0).V;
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
        if (n != 1 || !XLSUnaryMath(AId, s.At(0).V, r)) return false;
    }
    if (!Finite(r)) return false;
    s.Drop(n);
    return s.Push(r);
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
    TFastStack s;
    std::size_t pos = 0;
    while (pos < ASize) {
        const uint8_t* p = APtgs + pos;
        uint8_t code = *p;
        int32_t step = code == xptgObject ? 9 : G_XLSPtgsSize[code];
        if (step <= 0 || pos + step > ASize) return false;
        switch (code) {
        case xptgInt:
            if (!s.Push(XLSReadPtg<int32_t>(p + 1))) return false;
            break;
        case xptgNum:
            if (!s.Push(XLSReadPtg<double>(p + 1))) return false;
            break;
        case xptgBool:
            if (!s.Push(p[1] == 1, true)) return false;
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
            if (!Finite(d) || !s.Push(d)) return false;
            break;
        }
        case xptgAdd:
        case xptgSub:
        case xptgMul:
        case xptgDiv:
        case xptgPower: {
            if (s.Size() < 2) return false;
            double a = s.At(1).V, b = s.At(0).V, r;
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
            if (!Finite(r)) return false;
            s.Drop(2);
            s.Push(r);
            break;
        }
        case xptgLT:
        case xptgLE:
        case xptgEQ:
        case xptgGE:
        case xptgGT:
        case xptgNE: {
            if (s.Size() < 2 || s.At(1).IsBool != s.At(0).IsBool) return false;
            bool r = Compare(code, s.At(1).V, s.At(0).V);
            s.Drop(2);
            s.Push(r, true);
            break;
        }
        case xptgUMinus:
        case xptgPercent:
            if (s.Size() < 1) return false;
            s.At(0) = {code == xptgUMinus ? -s.At(0).V : s.At(0).V * 0.01, false};
            break;
        case xptgUPlus:
        case xptgParen:
        case xptgWS:
        case xptgISect:
        case xptgUnion:
        case xptgRange:
            break;
        case xptgFunc: {
            int32_t id = XLSReadPtg<uint16_t>(p + 1);
            const TXc12FuncData* f = G_XLSExcelFuncNames().GetItems(id);
            if (!f || !FastCall(s, id, f->Max)) return false;
            break;
        }
        case xptgFuncVar: {
            int32_t id = XLSReadPtg<uint16_t>(p + 2);
            const TXc12FuncData* f = G_XLSExcelFuncNames().GetItems(id);
            if (!f || p[1] < f->Min || p[1] > f->Max || !FastCall(s, id, p[1])) return false;
            break;
        }
        default:
            return false;
        }
        pos += step;
    }
    if (s.Size() < 1) return false;
    TSlot top = s.At(0);
    AResult.ValType = top.IsBool ? xfvtBoolean : xfvtFloat;
    AResult.vFloat = top.IsBool ? 0 : top.V;
    AResult.vBool = top.IsBool && top.V != 0;
    return true;
}
