// Fast path of the evaluator for formulas of numbers and truth values: the common formulas of a
// drawing (arithmetic on bound values, comparisons, IF and the plain maths functions) are decoded
// once into a register program and run on a frame of doubles. Anything else, and any step that
// would give an error value, gives up and lets the general interpreter evaluate the formula from
// the start, so both paths always agree.
#include "graphics/formula/QvGDIEvaluateFast.h"

#include "graphics/formula/QvGDIFormulaTypes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace {

// The steps of a program, listed once for the codes and Run's table of handlers. Decoding relies
// on the order of the comparisons (as the operators' byte codes) and of SUM ... MAX (as their
// function ids).
#define ZV_FAST_CODES(X)                                                                           \
    X(Add)                                                                                         \
    X(Sub)                                                                                         \
    X(Mul)                                                                                         \
    X(Div)                                                                                         \
    X(Power) /* the ^ operator and POWER */                                                        \
    X(LT)                                                                                          \
    X(LE)                                                                                          \
    X(EQ)                                                                                          \
    X(GE)                                                                                          \
    X(GT)                                                                                          \
    X(NE)                                                                                          \
    X(Neg)                                                                                         \
    X(Percent)                                                                                     \
    X(If)                                                                                          \
    X(Sum)                                                                                         \
    X(Average)                                                                                     \
    X(Min)                                                                                         \
    X(Max)                                                                                         \
    X(Mod)                                                                                         \
    X(FMod)                                                                                        \
    X(Atan2)                                                                                       \
    X(Unary)                                                                                       \
    X(Sqrt)                                                                                        \
    X(Square) /* x*x of one operand */                                                             \
    X(IfLT)   /* IF of a comparison of values or constants: C when true, else D */                 \
    X(IfLE)                                                                                        \
    X(IfEQ)                                                                                        \
    X(IfGE)                                                                                        \
    X(IfGT)                                                                                        \
    X(IfNE)                                                                                        \
    X(End) /* the last step: A is the result */

enum TXLSFastCode : uint8_t {
#define ZV_FAST_CODE(name) fc##name,
    ZV_FAST_CODES(ZV_FAST_CODE)
#undef ZV_FAST_CODE
};

bool IsCompare(uint8_t ACode) {
    return ACode >= fcLT && ACode <= fcNE;
}

// Static type of a stack entry: IF may give a number or a truth value.
enum TXLSFastType : uint8_t { ftNum, ftBool, ftMixed };

TXLSFastType Join(TXLSFastType a, TXLSFastType b) {
    return a == b ? a : ftMixed;
}

bool Finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

struct TXLSFastProgram::TEntry {
    uint16_t Ref; // frame index
    TXLSFastType Type;
};

bool TXLSFastProgram::Matches(const uint8_t* APtgs, std::size_t ASize) const {
    return FSource == APtgs && FPtgs.size() == ASize &&
           std::memcmp(FPtgs.data(), APtgs, ASize) == 0;
}

bool TXLSFastProgram::Decode(const uint8_t* APtgs, std::size_t ASize) {
    FSource = APtgs;
    FPtgs.assign(APtgs, APtgs + ASize);
    FValues.clear();
    FConsts.clear();
    FOps.clear();
    FArgs.clear();
    FTemps = 0;
    FState = DecodeTokens(APtgs, ASize) ? psReady : psUnusable;
    if (Usable()) Layout();
    return Usable();
}

// Turns the references of decoding (a temporary's depth, or a tag with the index of a bound value
// or constant) into frame indexes, and fills the frame's constants.
void TXLSFastProgram::Layout() {
    auto valueBase = uint16_t(FTemps), constBase = uint16_t(FTemps + FValues.size());
    auto resolve = [&](uint16_t& ARef) {
        if (ARef & kValueTag)
            ARef = valueBase + (ARef & ~kValueTag);
        else if (ARef & kConstTag)
            ARef = constBase + (ARef & ~kConstTag);
    };
    for (TXLSFastOp& o : FOps) {
        resolve(o.A);
        resolve(o.B);
        if (o.Code == fcIf || o.Code >= fcIfLT) resolve(o.C);
        if (o.Code >= fcIfLT) resolve(o.D);
    }
    for (uint16_t& a : FArgs)
        resolve(a);
    resolve(FResult);
    FOps.push_back({fcEnd, 0, FResult, FResult, 0, 0, 0, 0, nullptr});
    // An operand that the step before has just written is taken from a register, not the frame.
    for (std::size_t i = 1; i < FOps.size(); ++i) {
        TXLSFastOp& o = FOps[i];
        uint16_t prev = FOps[i - 1].Dst;
        o.Prev = (o.A == prev ? TXLSFastOp::kPrevA : 0) | (o.B == prev ? TXLSFastOp::kPrevB : 0);
    }
    FFrame.assign(constBase, 0.0);
    FFrame.insert(FFrame.end(), FConsts.begin(), FConsts.end());
}

void TXLSFastProgram::Emit(uint8_t ACode, uint16_t AA, uint16_t AB, uint16_t ADst) {
    // x*x reads its one operand once.
    if (ACode == fcMul && AA == AB) ACode = fcSquare;
    FOps.push_back({ACode, 0, AA, AB, 0, ADst, 0, 0, nullptr});
    FTemps = std::max(FTemps, ADst + 1);
}

bool TXLSFastProgram::AddConst(double AValue, uint16_t& ARef) {
    if (FConsts.size() >= kMaxConsts) return false;
    ARef = uint16_t(kConstTag | FConsts.size());
    FConsts.push_back(AValue);
    return true;
}

bool TXLSFastProgram::PushConst(double AValue, bool ABool, TEntry* AStack, int& ATop) {
    uint16_t ref;
    if (!AddConst(AValue, ref)) return false;
    AStack[++ATop] = {ref, ABool ? ftBool : ftNum};
    return true;
}

// Simulates the stack of the byte code, entries holding frame indexes: constants and bound values
// cost no step, every operator or call writes the temporary of its result's depth.
bool TXLSFastProgram::DecodeTokens(const uint8_t* APtgs, std::size_t ASize) {
    TEntry st[kMaxDepth];
    int top = -1;
    for (std::size_t pos = 0; pos < ASize;) {
        const uint8_t* p = APtgs + pos;
        uint8_t code = *p;
        int32_t step = code == xptgObject ? 9 : G_XLSPtgsSize[code];
        if (step <= 0 || pos + step > ASize || top >= kMaxDepth - 1) return false;
        pos += step;
        switch (code) {
        case xptgInt:
            if (!PushConst(double(ReadPtg<int32_t>(p + 1)), false, st, top)) return false;
            break;
        case xptgNum:
            if (!PushConst(ReadPtg<double>(p + 1), false, st, top)) return false;
            break;
        case xptgBool:
            if (!PushConst(p[1] == 1 ? 1.0 : 0.0, true, st, top)) return false;
            break;
        case xptgObject: {
            auto* v =
                reinterpret_cast<TQvGDIValue*>(static_cast<uintptr_t>(ReadPtg<uint64_t>(p + 1)));
            auto it = std::find(FValues.begin(), FValues.end(), v);
            if (it == FValues.end()) {
                if (FValues.size() >= kMaxValues) return false;
                it = FValues.insert(it, v);
            }
            st[++top] = {uint16_t(kValueTag | (it - FValues.begin())), ftNum};
            break;
        }
        case xptgAdd:
        case xptgSub:
        case xptgMul:
        case xptgDiv:
        case xptgPower:
        case xptgLess:
        case xptgLessEqual:
        case xptgEqual:
        case xptgGreaterEqual:
        case xptgGreater:
        case xptgNotEqual: {
            if (top < 1) return false;
            bool compare = code >= xptgLess;
            // Numbers compare with numbers and truth values with truth values only.
            if (compare && (st[top - 1].Type != st[top].Type || st[top].Type == ftMixed))
                return false;
            uint8_t op = compare ? fcLT + (code - xptgLess) : fcAdd + (code - xptgAdd);
            --top;
            Emit(op, st[top].Ref, st[top + 1].Ref, uint16_t(top));
            st[top] = {uint16_t(top), compare ? ftBool : ftNum};
            break;
        }
        case xptgUMinus:
        case xptgPercent:
            if (top < 0) return false;
            Emit(code == xptgUMinus ? fcNeg : fcPercent, st[top].Ref, st[top].Ref, uint16_t(top));
            st[top] = {uint16_t(top), ftNum};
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
            int32_t id = ReadPtg<uint16_t>(p + (var ? 2 : 1));
            const TXc12FuncData* f = G_XLSExcelFuncNames().GetItems(id);
            int n = var ? p[1] : (f ? f->Max : 0);
            if (!f || n < f->Min || n > f->Max || top + 1 < n || !DecodeCall(id, n, st, top))
                return false;
            break;
        }
        default:
            return false;
        }
    }
    if (top < 0 || st[top].Type == ftMixed) return false;
    FResult = st[top].Ref;
    FResultBool = st[top].Type == ftBool;
    return true;
}

// A call of a table function the fast path knows, on the top n entries; false for any other.
bool TXLSFastProgram::DecodeCall(int32_t AId, int n, TEntry* AStack, int& ATop) {
    int base = ATop + 1 - n;
    const TEntry* args = AStack + base;
    auto dst = uint16_t(base);
    switch (AId) {
    case xfnIF: { // IF: all arguments are evaluated; without a third, false gives FALSE
        if (n < 2 || n > 3) return false;
        TEntry no = {0, ftBool};
        if (n == 3)
            no = args[2];
        else if (!AddConst(0, no.Ref))
            return false;
        if (!FuseIf(args[0].Ref, args[1].Ref, no.Ref, dst)) {
            Emit(fcIf, args[0].Ref, args[1].Ref, dst);
            FOps.back().C = no.Ref;
        }
        ATop = base;
        AStack[ATop] = {dst, Join(args[1].Type, no.Type)};
        return true;
    }
    case xfnSUM: // SUM, AVERAGE, MIN, MAX of numbers (truth values are counted differently)
    case xfnAVERAGE:
    case xfnMIN:
    case xfnMAX:
        if (n < 1 || FArgs.size() + n > UINT16_MAX) return false; // C indexes the list
        for (int i = 0; i < n; ++i)
            if (args[i].Type != ftNum) return false;
        Emit(fcSum + (AId - 4), args[0].Ref, args[0].Ref, dst);
        FOps.back().N = uint8_t(n);
        FOps.back().C = uint16_t(FArgs.size());
        for (int i = 0; i < n; ++i)
            FArgs.push_back(args[i].Ref);
        break;
    case xfnPI: // PI
        if (n != 0) return false;
        return PushConst(std::numbers::pi, false, AStack, ATop);
    case xfnMOD: // MOD, FMOD, ATAN2, POWER
    case xfnFMOD:
    case xfnATAN2:
    case xfnPOWER:
        if (n != 2) return false;
        Emit(AId == xfnMOD     ? fcMod
             : AId == xfnFMOD  ? fcFMod
             : AId == xfnATAN2 ? fcAtan2
                               : fcPower,
             args[0].Ref, args[1].Ref, dst);
        break;
    default: {
        TXLSUnaryFn fn = n == 1 ? XLSUnaryMathFn(AId) : nullptr;
        if (!fn) return false;
        Emit(AId == xfnSQRT ? fcSqrt : fcUnary, args[0].Ref, args[0].Ref, dst);
        FOps.back().Fn = fn;
        break;
    }
    }
    ATop = base;
    AStack[ATop] = {dst, ftNum};
    return true;
}

// IF whose condition is a comparison of two bound values or constants becomes one step that
// compares and picks, without the truth value in between. The comparison's step is the last one
// writing the condition's temporary (later steps write deeper ones); its operands are no
// temporaries, so the steps between cannot change them.
bool TXLSFastProgram::FuseIf(uint16_t ACond, uint16_t AYes, uint16_t ANo, uint16_t ADst) {
    if (ACond & (kValueTag | kConstTag)) return false;
    auto it = std::find_if(FOps.rbegin(), FOps.rend(),
                           [&](const TXLSFastOp& o) { return o.Dst == ACond; });
    if (it == FOps.rend() || !IsCompare(it->Code)) return false;
    TXLSFastOp cmp = *it;
    auto tagged = [](uint16_t ARef) { return (ARef & (kValueTag | kConstTag)) != 0; };
    if (!tagged(cmp.A) || !tagged(cmp.B)) return false;
    FOps.erase(std::next(it).base());
    Emit(uint8_t(fcIfLT + (cmp.Code - fcLT)), cmp.A, cmp.B, ADst);
    FOps.back().C = AYes;
    FOps.back().D = ANo;
    return true;
}

// Part of Run; inlined, as a call of its own costs more than it saves.
[[gnu::always_inline]] inline bool TXLSFastProgram::ReadValues(TQvGDIFormulaValueReader AEvent) {
    if (!AEvent) return false;
    struct TRunning {
        TState& State;
        explicit TRunning(TState& AState) : State(AState) { State = psRunning; }
        ~TRunning() { State = psReady; }
    } running(FState);
    double* v = FFrame.data() + FTemps;
    for (TQvGDIValue* value : FValues) {
        *v = 0;
        try {
            AEvent(value, *v++);
        } catch (const QvGDIException&) {
            return false; // the general path reports or turns it into an error value
        }
    }
    return true;
}

template <class TOut> auto TXLSFastProgram::Run(TQvGDIFormulaValueReader AEvent, TOut AOut) {
    if (!FValues.empty() && !ReadValues(AEvent)) return AOut.GiveUp();
    double* f = FFrame.data();
    // Each step jumps to the next one's handler through this table (threaded code: no loop test,
    // and one indirect jump per handler, which the processor predicts better than a shared one;
    // the build keeps GCC from merging them).
    static const void* const kSteps[] = {
#define ZV_FAST_STEP(name) &&step##name,
        ZV_FAST_CODES(ZV_FAST_STEP)
#undef ZV_FAST_STEP
    };
    // A number that is not finite (a bound value, or a step's overflow) stays so through + - * %
    // and sums, so those steps need no check; every other step could make it finite again and
    // gives up on such an operand, and so does a result that is not finite.
    const TXLSFastOp* o = FOps.data();
    // The previous step's result, also kept here: taking it from the frame would wait for the
    // store to reach the load, on the chain of dependent steps.
    double prev = 0;
    // The operands of the current step.
    auto a = [&] { return o->Prev & TXLSFastOp::kPrevA ? prev : f[o->A]; };
    auto b = [&] { return o->Prev & TXLSFastOp::kPrevB ? prev : f[o->B]; };
    // Stores a step's result and jumps to the next step's handler.
#define ZV_FAST_DONE(result)                                                                       \
    do {                                                                                           \
        prev = (result);                                                                           \
        f[o->Dst] = prev;                                                                          \
        ++o;                                                                                       \
        goto* kSteps[o->Code];                                                                     \
    } while (0)
    goto* kSteps[o->Code];
stepAdd:
    ZV_FAST_DONE(a() + b());
stepSub:
    ZV_FAST_DONE(a() - b());
stepMul:
    ZV_FAST_DONE(a() * b());
stepNeg:
    ZV_FAST_DONE(-a());
stepPercent:
    ZV_FAST_DONE(a() * 0.01);
stepSum:
stepAverage : {
    long double sum = 0;
    for (int i = 0; i < o->N; ++i)
        sum += f[FArgs[o->C + i]];
    ZV_FAST_DONE(o->Code == fcSum ? double(sum) : double(sum / o->N));
}
stepDiv:
    if (!Finite(a(), b()) || b() == 0) return AOut.GiveUp();
    ZV_FAST_DONE(a() / b());
stepPower : {
    double p;
    if (!Finite(a(), b()) || XLSPower(a(), b(), p) != errUnknown) return AOut.GiveUp();
    ZV_FAST_DONE(p);
}
stepLT:
    if (!Finite(a(), b())) return AOut.GiveUp();
    ZV_FAST_DONE(a() < b());
stepLE:
    if (!Finite(a(), b())) return AOut.GiveUp();
    ZV_FAST_DONE(a() <= b());
stepEQ:
    if (!Finite(a(), b())) return AOut.GiveUp();
    ZV_FAST_DONE(a() == b());
stepGE:
    if (!Finite(a(), b())) return AOut.GiveUp();
    ZV_FAST_DONE(a() >= b());
stepGT:
    if (!Finite(a(), b())) return AOut.GiveUp();
    ZV_FAST_DONE(a() > b());
stepNE:
    if (!Finite(a(), b())) return AOut.GiveUp();
    ZV_FAST_DONE(a() != b());
stepIf: // a branch not taken may hold anything, as its error would be dropped
    if (!std::isfinite(a())) return AOut.GiveUp();
    ZV_FAST_DONE(a() != 0 ? b() : f[o->C]);
stepMin:
stepMax : {
    double m = a();
    for (int i = 0; i < o->N; ++i) {
        double x = f[FArgs[o->C + i]];
        if (!std::isfinite(x)) return AOut.GiveUp();
        m = o->Code == fcMin ? std::min(m, x) : std::max(m, x);
    }
    ZV_FAST_DONE(m);
}
stepMod: // the remainder has the sign of the divisor
    if (!Finite(a(), b()) || b() == 0) return AOut.GiveUp();
    ZV_FAST_DONE(XLSFloorMod(a(), b()));
stepFMod: // the remainder has the sign of the number
    if (!Finite(a(), b()) || b() == 0) return AOut.GiveUp();
    ZV_FAST_DONE(std::fmod(a(), b()));
stepAtan2: // ATAN2(x, y)
    if (!Finite(a(), b()) || (a() == 0 && b() == 0)) return AOut.GiveUp();
    ZV_FAST_DONE(std::atan2(b(), a()));
stepUnary:
    if (!std::isfinite(a())) return AOut.GiveUp();
    ZV_FAST_DONE(o->Fn(a()));
stepSqrt: // SQRT, common in drawings, without the call of a one-argument function
    if (!std::isfinite(a())) return AOut.GiveUp();
    ZV_FAST_DONE(std::sqrt(a()));
stepSquare:
    ZV_FAST_DONE(a() * a());
    // A comparison gives up on an operand that is not finite, as its own step does; the branch
    // not taken may hold anything.
#define ZV_FAST_IF(op)                                                                             \
    if (!Finite(a(), b())) return AOut.GiveUp();                                                   \
    ZV_FAST_DONE(a() op b() ? f[o->C] : f[o->D]);
stepIfLT:
    ZV_FAST_IF(<)
stepIfLE:
    ZV_FAST_IF(<=)
stepIfEQ:
    ZV_FAST_IF(==)
stepIfGE:
    ZV_FAST_IF(>=)
stepIfGT:
    ZV_FAST_IF(>)
stepIfNE:
    ZV_FAST_IF(!=)
#undef ZV_FAST_IF
stepEnd:
    return std::isfinite(a()) ? AOut.Done(a(), FResultBool) : AOut.GiveUp();
#undef ZV_FAST_DONE
}

namespace {

// Run's outcome as a number, kFailed when it gives up.
struct TNumberOut {
    double Done(double x, bool) const { return x; }
    double GiveUp() const { return TXLSFastProgram::kFailed; }
};

// Kept out of the evaluator's entry, which then needs no room for a program of its own.
[[gnu::noinline]] bool RunAside(const uint8_t* APtgs, std::size_t ASize,
                                TQvGDIFormulaValueReader AEvent, double& AResult, bool& ABool) {
    TXLSFastProgram aside;
    if (!aside.Decode(APtgs, ASize)) return false;
    AResult = aside.Run(AEvent, TNumberOut());
    if (std::isnan(AResult)) return false;
    ABool = aside.ResultBool();
    return true;
}

} // namespace

TXLSFastProgram& TXLSFastCache::Entry(const uint8_t* APtgs) {
    uint64_t h = (reinterpret_cast<uintptr_t>(APtgs) >> 3) * 0x9E3779B97F4A7C15ull;
    return FEntries[h >> (64 - kBits)];
}

// ---- Evaluator -------------------------------------------------------------------------------

[[gnu::always_inline]] inline bool
TXLSFormulaEvaluator::TryFastEvaluate(const uint8_t* APtgs, std::size_t ASize,
                                      TXLSFormulaValue& AResult) {
    if (!FFastCache) FFastCache = std::make_unique<TXLSFastCache>();
    TXLSFastProgram& prog = FFastCache->Entry(APtgs);
    double r;
    bool isBool;
    // Reading a bound value may evaluate another formula while this entry's program runs; that
    // one is decoded aside so the running program and its frame stay intact.
    if (prog.Running()) {
        if (!RunAside(APtgs, ASize, FReadValue, r, isBool)) return false;
    } else {
        if (!prog.Matches(APtgs, ASize)) prog.Decode(APtgs, ASize);
        if (!prog.Usable()) return false;
        r = prog.Run(FReadValue, TNumberOut());
        if (std::isnan(r)) return false;
        isBool = prog.ResultBool();
    }
    if (isBool) {
        AResult.ValType = xfvtBoolean;
        AResult.vBool = r != 0;
    } else {
        AResult.ValType = xfvtFloat;
        AResult.vFloat = r;
    }
    return true;
}

// The entry of both paths lives beside the fast one, so a formula it takes costs one call.
TXLSFormulaValue TXLSFormulaEvaluator::Evaluate(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                                const uint8_t* APtgs, int32_t APtgsSize) {
    FVolatile = false;
    FSheetIndex = ASheetIndex;
    FCol = ACol;
    FRow = ARow;
    FStack.Clear();
    TXLSFormulaValue result;
    if (FFastPath && APtgsSize > 0 && TryFastEvaluate(APtgs, std::size_t(APtgsSize), result))
        return result;
    DoEvaluate(APtgs, APtgsSize, result);
    return result;
}

namespace {

// AValue when AHas, else nothing, put together without a byte store: GCC returns a
// std::optional<double> it builds as usual through memory, its flag stored as a byte and read back
// as a whole word, which stalls store-to-load forwarding on every evaluation. Relies on the
// library's layout, the number and then the flag (tests of numbers and of nothing coming back
// catch another).
std::optional<double> NumberOrNothing(double AValue, bool AHas) {
    using T = std::optional<double>;
    static_assert(sizeof(T) == 2 * sizeof(double) && std::is_trivially_copyable_v<T>);
    T r;
    uint64_t has = AHas;
    std::memcpy(static_cast<void*>(&r), &AValue, sizeof AValue);
    std::memcpy(reinterpret_cast<char*>(static_cast<void*>(&r)) + sizeof AValue, &has, sizeof has);
    return r;
}

} // namespace

// Run's outcome for a drawing's formula: its number, nothing for a truth value, and the general
// interpreter's when the program gives up. Run returns what these return, so it can end in a jump.
struct TXLSFormulaEvaluator::TFormulaOut {
    TXLSFormulaEvaluator* Evaluator;
    const TQvGDIFormula* Formula;

    std::optional<double> Done(double x, bool ABool) const {
        Evaluator->FVolatile = false;
        return NumberOrNothing(x, !ABool);
    }
    std::optional<double> GiveUp() const { return Evaluator->EvaluateNumberSlow(*Formula); }
};

// A drawing's path: the program lives in the formula, so finding it takes no search and no
// comparison of byte code, and a number comes back without a general value.
std::optional<double> TXLSFormulaEvaluator::EvaluateNumber(const TQvGDIFormula& AFormula) {
    auto* prog = static_cast<TXLSFastProgram*>(AFormula.FProgram.Get());
    // A formula evaluated again while reading its own values goes the general way.
    if (!prog || !prog->Ready() || !FFastPath) return EvaluateNumberSlow(AFormula);
    assert(prog->Matches(AFormula.FPtgs.data(), std::size_t(AFormula.FPtgsSz)));
    return prog->Run(FReadValue, TFormulaOut{this, &AFormula});
}

// Decodes a formula's program on its first evaluation; otherwise the general interpreter.
std::optional<double> TXLSFormulaEvaluator::EvaluateNumberSlow(const TQvGDIFormula& AFormula) {
    if (AFormula.FPtgsSz <= 0) return std::nullopt;
    if (FFastPath && !AFormula.FProgram.Get()) {
        auto prog = std::make_unique<TXLSFastProgram>();
        prog->Decode(AFormula.FPtgs.data(), std::size_t(AFormula.FPtgsSz));
        AFormula.FProgram.Set(std::move(prog));
        return EvaluateNumber(AFormula); // now with its program, so at most once
    }
    FVolatile = false;
    FSheetIndex = FCol = FRow = 0;
    FStack.Clear();
    TXLSFormulaValue result;
    DoEvaluate(AFormula.FPtgs.data(), AFormula.FPtgsSz, result);
    if (result.ValType != xfvtFloat) return std::nullopt;
    return result.vFloat;
}
