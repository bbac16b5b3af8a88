#pragma once
// Evaluator of the graphic formula language: a stack machine over compiled byte code with the
// dispatch of function calls.
#include "graphics/formula/QvGDIEvaluate.h"
#include "graphics/model/QvGDIFormulaIntf.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The arguments and result of a call of a function that is not in the function table.
class TXLSUserFuncData {
public:
    // Arguments, the last one at index 0.
    std::vector<TXLSFormulaValue> FArgs;
    TXLSFormulaValue FResult;

    int ArgCount() const { return static_cast<int>(FArgs.size()); }
    // Throw QvGDIException "Index out of range" for a bad index; a value of another kind gives
    // false, 0, the empty text or #N/A.
    TXLSFormulaValueType GetArgType(int AIndex) const;
    bool GetAsBoolean(int AIndex) const;
    double GetAsFloat(int AIndex) const;
    std::string GetAsString(int AIndex) const;
    TXc12CellError GetAsError(int AIndex) const;
    void SetResultAsBoolean(bool AValue);
    void SetResultAsFloat(double AValue);
    void SetResultAsString(const std::string& AValue);
    void SetResultAsError(TXc12CellError AValue);

private:
    const TXLSFormulaValue& Item(int AIndex) const;
};

// The one-argument maths functions by id (SIN, COS, TAN, ATAN, SQRT, EXP, LN, LOG10, ABS, INT,
// SIGN, ASIN, ACOS, the hyperbolic ones, EVEN): nullptr for another id. Both evaluation paths
// compute them through this one table, so they round alike.
using TXLSUnaryFn = double (*)(double);
TXLSUnaryFn XLSUnaryMathFn(int32_t AId);
// The same applied to x: false for another id.
bool XLSUnaryMath(int32_t AId, double x, double& AResult);

class TXLSFastCache;

using TUserFunctionEvent = std::function<void(const std::string& AName, TXLSUserFuncData& AData)>;

class TXLSFormulaEvaluator {
public:
    explicit TXLSFormulaEvaluator(const TQvGDIErrorManager* AErrors);
    ~TXLSFormulaEvaluator();

    // Evaluates APtgsSize bytes of byte code. Malformed byte code or too few operands throw
    // QvGDIException; every problem with values is an error value in the result. ASheetIndex,
    // ACol and ARow are only stored.
    TXLSFormulaValue Evaluate(int32_t ASheetIndex, int32_t ACol, int32_t ARow, const uint8_t* APtgs,
                              int32_t APtgsSize);
    // Evaluates AFormula's byte code as Evaluate does at sheet 0, column 0, row 0: the number
    // when the result is a number, nothing otherwise. The fast path keeps its program in the
    // formula, decoded on the first evaluation. Throws as Evaluate does.
    std::optional<double> EvaluateNumber(const TQvGDIFormula& AFormula);
    // The result as text; an error value gives its text.
    std::string EvaluateStr(int32_t ASheetIndex, int32_t ACol, int32_t ARow, const uint8_t* APtgs,
                            int32_t APtgsSize);

    // Calls of table functions and of functions outside the table. Each replaces its arguments
    // by exactly one value; a wrong argument count reports "%s(%d)" (4020 too few, 4021 too
    // many) and gives #VALUE!.
    void DoFunction(int32_t AId);
    void DoFunction(int32_t AId, int32_t AArgCount);
    void DoFunction(const std::string& AName, int32_t AArgCount);

    // The fast path for formulas of numbers and truth values is on by default; off, every
    // formula runs on the general interpreter (for comparing the two).
    void SetFastPath(bool AValue) { FFastPath = AValue; }

    TValueStack& Stack() { return FStack; }
    bool Volatile() const { return FVolatile; }
    // The callback through which bound values are read, as a std::function or, cheaper to call,
    // as a plain function with its context (which must outlive the evaluations).
    void SetOnGDIValue(TQvGDIFormulaValueEvent AEvent);
    void SetOnGDIValue(TQvGDIFormulaValueReader AReader);
    void SetOnUserFunction(TUserFunctionEvent AEvent) { FUserFuncEvent = std::move(AEvent); }

private:
    void DoEvaluate(const uint8_t* APtgs, int32_t APtgsSize, TXLSFormulaValue& AResult);
    bool TryFastEvaluate(const uint8_t* APtgs, std::size_t ASize, TXLSFormulaValue& AResult);
    struct TFormulaOut;
    [[gnu::noinline]] std::optional<double> EvaluateNumberSlow(const TQvGDIFormula& AFormula);
    bool FastOperator(uint8_t ACode);
    void PushObjectValue(const uint8_t* APtgs);
    void Call(int32_t AId, int32_t AArgCount);
    bool CallInline(int32_t AId, int32_t AArgCount);
    bool CallRoutine(int32_t AId, int32_t AArgCount);
    // Inline functions, grouped.
    bool CallMath(int32_t AId);
    bool CallText(int32_t AId, int32_t AArgCount);
    bool CallInfo(int32_t AId, int32_t AArgCount);
    void DoRound();
    void DoFormatNumber(int32_t AArgCount, bool ACurrency);

    const TQvGDIErrorManager* FErrors;
    int32_t FSheetIndex = 0, FCol = 0, FRow = 0;
    TUserFunctionEvent FUserFuncEvent;
    TValueStack FStack;
    bool FVolatile = false;
    bool FFastPath = true;
    std::unique_ptr<TXLSFastCache> FFastCache; // decoded programs, made on first use
    TQvGDIFormulaValueEvent FEvGDIValue;       // the callback when set as a std::function
    TQvGDIFormulaValueReader FReadValue; // how values are read: FEvGDIValue or a plain function
};
