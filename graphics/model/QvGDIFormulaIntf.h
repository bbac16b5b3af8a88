#pragma once
// The seam between the value model and the formula language. A value keeps its expression in a
// TQvGDIFormula; compiling and evaluating go through TQvGDIFormulaEngine, which the formula
// library supplies (QvGDIRegisterFormulaEngine in graphics/formula), so the model does not
// depend on it. Until an engine is registered, formulas stay stored and uncompiled.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TQvGDIErrorManager;
class TQvGDIValue;

// Resolves a name of an expression (an object id, a point and a value name, already
// lower-cased) to the value it denotes, or nullptr; it reports names it cannot bind itself.
using TQvGDIObjectNameProc = std::function<TQvGDIValue*(const std::string& AName)>;

// Puts the number of a bound value into AResult; may throw when the value cannot be read.
using TQvGDIFormulaValueEvent = std::function<void(TQvGDIValue* AValue, double& AResult)>;

// The same callback as a plain function and its context (not owned), cheaper to call once per
// bound value and evaluation than a std::function. Empty while Read is null.
struct TQvGDIFormulaValueReader {
    void (*Read)(void* AContext, TQvGDIValue* AValue, double& AResult) = nullptr;
    void* Context = nullptr;

    explicit operator bool() const { return Read != nullptr; }
    void operator()(TQvGDIValue* AValue, double& AResult) const { Read(Context, AValue, AResult); }
};

// What an engine decodes a formula's byte code into, kept in the formula for its next
// evaluations (see TQvGDIFormula::FProgram). Only the engine kind that made it reads it, and
// evaluating changes its working state, so one formula is evaluated by one thread at a time.
class TQvGDIFormulaProgram {
public:
    virtual ~TQvGDIFormulaProgram() = default;
};

// Holds the program decoded from a formula's byte code. A copy starts empty and a copy-assignment
// empties it, so a copied formula decodes its own and never runs another's; a move takes the
// program along with the byte code it was decoded from.
class TQvGDIFormulaProgramSlot {
public:
    TQvGDIFormulaProgramSlot() = default;
    TQvGDIFormulaProgramSlot(const TQvGDIFormulaProgramSlot&) noexcept {}
    TQvGDIFormulaProgramSlot(TQvGDIFormulaProgramSlot&&) noexcept = default;
    TQvGDIFormulaProgramSlot& operator=(const TQvGDIFormulaProgramSlot&) noexcept {
        FProgram.reset();
        return *this;
    }
    TQvGDIFormulaProgramSlot& operator=(TQvGDIFormulaProgramSlot&&) noexcept = default;

    TQvGDIFormulaProgram* Get() const { return FProgram.get(); }
    void Set(std::unique_ptr<TQvGDIFormulaProgram> AProgram) { FProgram = std::move(AProgram); }
    void Reset() { FProgram.reset(); }

private:
    std::unique_ptr<TQvGDIFormulaProgram> FProgram;
};

// One expression of a value with its compiled byte code.
struct TQvGDIFormula {
    std::string FExpr;          // expression text, without the leading "="
    std::vector<uint8_t> FPtgs; // byte code; empty when there is none
    int32_t FPtgsSz = 0;        // size of the byte code in bytes; > 0 means compiled
    // The engine's program decoded from FPtgs on the first evaluation; empty until then. It
    // belongs to this byte code: replace or clear the byte code with SetPtgs or ClearPtgs, which
    // drop it (after writing FPtgs directly, call FProgram.Reset()).
    mutable TQvGDIFormulaProgramSlot FProgram;
    // The values the byte code binds (not owned), as the drawing's compile noted them; emptied
    // with the byte code, which alone keeps them alive.
    std::vector<TQvGDIValue*> FRefs;

    bool Compiled() const { return FPtgsSz > 0; }
    void SetPtgs(std::vector<uint8_t> APtgs) {
        FPtgs = std::move(APtgs);
        FPtgsSz = static_cast<int32_t>(FPtgs.size());
        FProgram.Reset();
    }
    void ClearPtgs() {
        FPtgs.clear();
        FPtgsSz = 0;
        FProgram.Reset();
        FRefs.clear();
    }
};

// What a drawing needs of the formula language: compile against a name resolver, evaluate.
class TQvGDIFormulaEngine {
public:
    virtual ~TQvGDIFormulaEngine() = default;

    // Parses AFormula.FExpr and, when it parses, replaces its byte code, binding every name
    // through AResolver. True exactly when byte code of size 1 or more was produced; a text
    // that does not parse leaves the formula unchanged. Problems go to AErrors.
    virtual bool Compile(TQvGDIErrorManager* AErrors, TQvGDIFormula& AFormula,
                         const TQvGDIObjectNameProc& AResolver) = 0;

    // Evaluates compiled byte code: the number when the result is a number, nothing otherwise.
    // May keep what it decodes in AFormula.FProgram for the next evaluation.
    // May throw (for instance when a bound value cannot be read); callers catch and ignore.
    virtual std::optional<double> Evaluate(const TQvGDIFormula& AFormula) = 0;

    // The callback through which evaluation reads bound values (set by the drawing's manager).
    virtual void SetValueEvent(TQvGDIFormulaValueEvent AEvent) = 0;
    // The same through a plain function; AReader.Context must outlive the engine's evaluations.
    virtual void SetValueReader(TQvGDIFormulaValueReader AReader) {
        SetValueEvent(AReader ? TQvGDIFormulaValueEvent(AReader) : nullptr);
    }
};

using TQvGDIFormulaEngineFactory =
    std::function<std::unique_ptr<TQvGDIFormulaEngine>(TQvGDIErrorManager* AErrors)>;

// The factory a drawing creates its engine with; empty until the formula library registers.
inline TQvGDIFormulaEngineFactory& QvGDIFormulaEngineFactory() {
    static TQvGDIFormulaEngineFactory factory;
    return factory;
}

// A new engine for a drawing, or nullptr when no formula library is registered.
inline std::unique_ptr<TQvGDIFormulaEngine> QvGDICreateFormulaEngine(TQvGDIErrorManager* AErrors) {
    auto& factory = QvGDIFormulaEngineFactory();
    return factory ? factory(AErrors) : nullptr;
}
