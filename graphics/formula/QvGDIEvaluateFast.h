#pragma once
// Fast path of the evaluator: byte code of numbers and truth values decoded once into a register
// program over a frame of doubles, and a cache of such programs keyed by the byte code.
#include "graphics/formula/QvGDIEvaluateFmla.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// One step of a program. Operands and the result are indexes into the frame.
struct TXLSFastOp {
    static constexpr uint8_t kPrevA = 1, kPrevB = 2;
    uint8_t Code;   // TXLSFastCode (QvGDIEvaluateFast.cpp)
    uint8_t N;      // argument count of SUM, AVERAGE, MIN and MAX
    uint16_t A, B;  // operands (both set; a one-operand step repeats A)
    uint16_t C;     // IF: the value when false; SUM ... MAX: first of N entries of the list;
                    // IF of a comparison of A and B: the value when true
    uint16_t Dst;   // result
    uint8_t Prev;   // kPrevA, kPrevB: that operand is the previous step's result
    uint16_t D;     // IF of a comparison: the value when false
    TXLSUnaryFn Fn; // the function of a one-argument maths call
};

// A formula decoded for the fast path, kept in an evaluator's cache or in the formula itself. Its
// frame holds one temporary per stack depth, then each distinct bound value once (read through the
// callback once per evaluation), then the constants. The types of all stack entries are known when
// decoding, so running checks only what values can do: a division by zero, a power without a real
// result or a result that is not finite gives up, and the general interpreter then evaluates the
// formula and gives the error value.
class TXLSFastProgram : public TQvGDIFormulaProgram {
public:
    static constexpr int kMaxDepth = 64; // deeper formulas go to the general interpreter
    static constexpr std::size_t kMaxValues = 1024, kMaxConsts = 8192;

    // Decodes ASize bytes of byte code, keeping a copy of them. False, and not Usable, for byte
    // code the fast path does not take: texts, error constants, other functions, mixed types
    // where they matter, a malformed token, or more than the limits above.
    bool Decode(const uint8_t* APtgs, std::size_t ASize);
    // True when this program was decoded from the same ASize bytes at APtgs.
    bool Matches(const uint8_t* APtgs, std::size_t ASize) const;
    bool Usable() const { return FState != psUnusable; }
    // True while Run reads bound values; the program must then be neither run nor decoded again
    // (reading a value may evaluate other formulas).
    bool Running() const { return FState == psRunning; }
    // Usable and not Running.
    bool Ready() const { return FState == psReady; }
    // Evaluates a Usable program with the bound values read through AEvent and returns what AOut
    // makes of the outcome: AOut.Done(x, ResultBool()) with a finite number or a truth value as 0
    // or 1, or AOut.GiveUp() when the general interpreter would meet an error value (a step's or a
    // bound value that is not finite) or a bound value cannot be read (QvGDIException); other
    // exceptions from AEvent pass through. Defined for the evaluator's entries only.
    template <class TOut> auto Run(TQvGDIFormulaValueReader AEvent, TOut AOut);
    static constexpr double kFailed = std::numeric_limits<double>::quiet_NaN();
    bool ResultBool() const { return FResultBool; }

private:
    struct TEntry;
    bool ReadValues(TQvGDIFormulaValueReader AEvent);
    bool DecodeTokens(const uint8_t* APtgs, std::size_t ASize);
    bool DecodeCall(int32_t AId, int n, TEntry* AStack, int& ATop);
    bool FuseIf(uint16_t ACond, uint16_t AYes, uint16_t ANo, uint16_t ADst);
    bool AddConst(double AValue, uint16_t& ARef);
    bool PushConst(double AValue, bool ABool, TEntry* AStack, int& ATop);
    void Emit(uint8_t ACode, uint16_t AA, uint16_t AB, uint16_t ADst);
    void Layout();

    // While decoding, references are a temporary's depth or a tag and an index.
    static constexpr uint16_t kValueTag = 0x4000, kConstTag = 0x8000;

    std::vector<uint8_t> FPtgs;       // the byte code decoded
    const uint8_t* FSource = nullptr; // where it was read; a cache key, never dereferenced
    enum TState : uint8_t { psUnusable, psReady, psRunning };
    TState FState = psUnusable;
    std::vector<TQvGDIValue*> FValues; // bound values, not owned
    std::vector<double> FConsts;
    std::vector<TXLSFastOp> FOps; // ending with an fcEnd step
    std::vector<uint16_t> FArgs;  // argument lists of SUM ... MAX
    uint16_t FResult = 0;         // frame index of the result
    bool FResultBool = false;
    int FTemps = 0;             // temporaries at the start of the frame
    std::vector<double> FFrame; // temporaries, bound values, constants
};

// Programs by the address of their byte code, direct-mapped; an entry is used only when its bytes
// still equal the byte code evaluated, so byte code changed in place or a new formula at a freed
// address is decoded afresh.
class TXLSFastCache {
public:
    // The entry for byte code at APtgs, which may hold another formula.
    TXLSFastProgram& Entry(const uint8_t* APtgs);

private:
    static constexpr int kBits = 7;
    std::array<TXLSFastProgram, 1 << kBits> FEntries;
};
