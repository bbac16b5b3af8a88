#pragma once
// Values and the value stack of the graphic formula evaluator: conversions between value kinds,
// the operators, argument access for functions, and the function library routines (statistical,
// financial and date, text, maths and information functions).
#include "graphics/foundation/QvGDIUtils.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
struct TFormatSettings;
}

enum TXLSFormulaValueType : uint8_t {
    xfvtUnknown, // no value: an empty argument
    xfvtFloat,
    xfvtBoolean,
    xfvtError,
    xfvtString,
    xfvtAreaList,     // spreadsheet engine only; never made here
    xfvtTableSpecial, // spreadsheet engine only; never made here
};

// One typed value. Only the field of its kind is meaningful: vFloat (number), vBool (truth
// value), vErr (error value), vStr (UTF-8 text).
struct TXLSFormulaValue {
    bool Empty = false;
    std::string vStr;
    TXLSFormulaValueType ValType = xfvtUnknown;
    double vFloat = 0;
    bool vBool = false;
    TXc12CellError vErr = errUnknown;
    int32_t vSpec = 0;
};

// Texts a formula makes are at most this many UTF-16 code units long; a longer one is #VALUE!.
inline constexpr std::size_t XLSMaxTextLength = 32767;

// Reads a date, a time, or a date and a time written in the formats of AFormat (its short date
// order and separators, its time separator, an optional AM/PM) as a date-time serial.
bool XLSTryStrToDateTime(std::string_view AText, const rtl::TFormatSettings& AFormat,
                         double& AResult);

// The value stack. Between two tokens the entries 0..FStackPtr are the live operands. A function
// call marks its N arguments with SetResult(N): they stay readable (Arg, PopRes and its typed
// forms) while the stack pointer is below them, and the function's one result is pushed into the
// slot of the first argument.
class TValueStack {
public:
    explicit TValueStack(const TQvGDIErrorManager* AErrors);

    // Number and date text of conversions; the user's settings unless set otherwise.
    void SetFormatSettings(const rtl::TFormatSettings& AFormat) { FFormat = &AFormat; }
    const rtl::TFormatSettings& FormatSettings() const { return *FFormat; }

    // ---- Stack primitives ----
    void Clear() { FStackPtr = -1; }
    void IncStackPtr();
    // Throws QvGDIException "Missing operand in expression." when the stack is already empty.
    void DecStackPtr();
    TXLSFormulaValue& PushSlot(TXLSFormulaValueType AType);
    void Push();
    void Push(double AValue);
    void Push(bool AValue);
    void Push(TXc12CellError AValue);
    // A text longer than XLSMaxTextLength pushes #VALUE! instead.
    void Push(std::string AValue);
    void Push(const char* AValue) { Push(std::string(AValue)); }
    void Push(const TXLSFormulaValue& AValue);
    // The error of AFVValue when it is an error value, else AValue.
    void Push(TXc12CellError AValue, const TXLSFormulaValue& AFVValue);
    // Throw QvGDIException "Empty stack" when there is no such value.
    TXLSFormulaValue Pop();
    bool PopResult(TXLSFormulaValue& AValue);
    const TXLSFormulaValue& Peek(int ALevel) const;
    bool PeekFloat(int ALevel, double& AValue);
    void SetError(TXc12CellError AValue);
    int StackSize() const { return FStackPtr; }
    int Capacity() const { return static_cast<int>(FStack.size()); }

    // ---- Arguments of a function ----
    // Marks the top ACount values as the arguments of a call. Throws "Empty stack" when there are
    // fewer values.
    void SetResult(int ACount);
    // Argument AIndex (0 = first in formula order) of the current call; valid until the push.
    const TXLSFormulaValue& Arg(int AIndex) const { return FStack[FArgBase + AIndex]; }
    int ArgBase() const { return FArgBase; }
    // The next argument, last first. Past the first argument it gives an empty value: a
    // function never reads below its own arguments.
    const TXLSFormulaValue& PopRes();
    const TXLSFormulaValue& PeekRes(int ALevel) const;
    // Typed reads; on an error value or a bad conversion they push the error and give false.
    bool PopResFloat(double& AValue);
    bool PopResInt(int32_t& AValue);
    bool PopResPosInt(int32_t& AValue, int32_t AOkNum);
    bool PopResBoolean(bool& AValue);
    bool PopResStr(std::string& AValue, bool AEmptyOk);
    bool PopResDateTime(double& AValue);

    // ---- Conversions (push nothing) ----
    TXc12CellError GetAsString(const TXLSFormulaValue& AValue, std::string& AResult) const;
    TXc12CellError GetAsBoolean(const TXLSFormulaValue& AValue, bool& AResult) const;
    bool GetAsFloat(const TXLSFormulaValue& AValue, double& AResult, TXc12CellError& AError) const;
    bool GetAsFloatNum(const TXLSFormulaValue& AValue, double& AResult,
                       TXc12CellError& AError) const;
    static TXc12CellError GetAsError(const TXLSFormulaValue& AValue);
    // The text as a number in the user's notation, or false.
    bool TextToFloat(std::string_view AText, double& AResult) const;

    // ---- Operators (on the top one or two values) ----
    // True when the two top values are numbers; AL and AR then point at them.
    bool TopTwoFloats(TXLSFormulaValue*& AL, TXLSFormulaValue*& AR) {
        if (FStackPtr < 1) return false;
        AL = &FStack[FStackPtr - 1];
        AR = &FStack[FStackPtr];
        return AL->ValType == xfvtFloat && AR->ValType == xfvtFloat;
    }
    // Drops the right operand after a fast-path operator wrote its result into the left one.
    void DropTop() { --FStackPtr; }
    void OpFloat(uint8_t AOperator);
    void OpBoolean(uint8_t AOperator);
    void OpConcat();
    void OpUnary(uint8_t AOperator);

    // ---- Statistical and aggregate functions ----
    enum TCountRule { crN, crA, crC, crCA, crP };
    // 1 when the value counts (AResult set), 0 when it is ignored, -1 when it stops the function
    // (AError set).
    int CountValue(const TXLSFormulaValue& AValue, TCountRule ARule, double& AResult,
                   TXc12CellError& AError) const;
    // Pops ACount arguments and appends their counted values (last argument first); on an error
    // pushes it and gives false.
    bool CollectArgs(int ACount, TCountRule ARule, TDynDoubleArray& AResult);
    bool DoCollectValues(TDynDoubleArray& AResult);
    bool DoCollectValuesA(TDynDoubleArray& AResult);
    bool DoCollectAllValues(int AArgCount, TDynDoubleArray& AResult);
    bool DoCollectAllValuesA(int AArgCount, TDynDoubleArray& AResult);

    void DoSum(int AArgCount);
    void DoAverage(int AArgCount);
    void DoMin(int AArgCount);
    void DoMax(int AArgCount);
    void DoCount(int AArgCount);
    void DoCountA(int AArgCount);
    void DoAveragea(int AArgCount);
    void DoMaxa(int AArgCount);
    void DoMina(int AArgCount);
    void DoProduct(int AArgCount);
    void DoStDev(int AArgCount);
    void DoStdevp(int AArgCount);
    void DoVarp(int AArgCount);
    void DoStdeva(int AArgCount);
    void DoStdevpa(int AArgCount);
    void DoVarpa(int AArgCount);
    void DoVar(int AArgCount);
    void DoVara(int AArgCount);
    void DoMedian(int AArgCount);
    void DoMode(int AArgCount);
    void DoAveDev(int AArgCount);
    void DoDevSq(int AArgCount);
    void DoGeomean(int AArgCount);
    void DoHarmean(int AArgCount);
    void DoSumsq(int AArgCount);
    void DoKurt(int AArgCount);
    void DoSkew(int AArgCount);
    void DoLarge();
    void DoSmall();
    void DoPercentile();
    void DoQuartile();
    void DoPercentile_Exc();
    void DoQuartile_Exc();
    void DoTrimMean();
    void DoProb(int AArgCount);
    void DoFisher();
    void DoFisherInv();
    void DoStandardize();
    void DoSubtotal(int AArgCount);
    void DoAggregate(int AArgCount);
    void DoListFunction(int AFunction, int n);
    bool StandardMomentSum(const TDynDoubleArray& v, int APower, int AMinCount, long double& ASum);

    // The result record of the line fit.
    struct TLinEstData {
        double B0 = 0, B1 = 0, seB0 = 0, seB1 = 0, R2 = 0, sigma = 0, SSr = 0, SSe = 0, F0 = 0;
        int32_t df = 0;
    };
    // Least-squares line through (KnownX, KnownY); false (LF zero) when x or y do not vary.
    static bool LinEst(const TDynDoubleArray& KnownY, const TDynDoubleArray& KnownX,
                       TLinEstData& LF, bool ErrorStats);
    // The fit of ln y; B0 and B1 are then e raised to the fitted values.
    static bool LogEst(const TDynDoubleArray& KnownY, const TDynDoubleArray& KnownX,
                       TLinEstData& LF, bool ErrorStats);
    static double ForecastExponential(double X, const TDynDoubleArray& KnownY,
                                      const TDynDoubleArray& KnownX);
    // Sums of the pairs of which both values are numbers; the count of such pairs.
    static int Sum2Arrays(const TXLSFormulaValue& AFV1, const TXLSFormulaValue& AFV2, double& ASum1,
                          double& ASum2);

    // ---- Financial and date functions ----
    void DoNPV(int AArgCount);
    void DoAnnuity(int AFuncId, int AArgCount);
    void DoMIRR();
    void DoDate();
    void DoTime();
    void DoSLN();
    void DoSYD();
    void DoDDB(int AArgCount);
    void DoIPMT(int AArgCount);
    void DoPPMT(int AArgCount);
    void DoVDB(int AArgCount);
    void DoDB(int AArgCount);
    void DoISPMT();
    void DoWorkday(int AArgCount);
    void DoNetWorkdays(int AArgCount);
    void DoAccrInt(int AArgCount);

    // ---- Text, maths and information functions ----
    void DoValue();
    void DoAND(int AArgCount);
    void DoOR(int AArgCount);
    void DoSearch(int AArgCount, bool ACaseSensitive);
    void DoType();
    void DoChoose(int AArgCount);
    void DoReplace();
    void DoSubstitute(int AArgCount);
    void DoClean();
    void DoTrunc(int AArgCount);
    void DoRoundUp();
    void DoError_Type();
    void DoFloor();
    void DoCeiling();
    void DoCeiling_Precise(int AArgCount);
    void DoFloor_Precise(int AArgCount);
    void DoOdd();
    void DoPower();
    void DoRadians();
    void DoDegrees();
    void DoConcatenate(int AArgCount);
    void DoRoman(int AArgCount);
    void DoHyperlink(int AArgCount);
    void DoPhonetic();
    void DoQuotient();
    void DoIferror();

private:
    // Reads two operands for a binary operator: DecStackPtr, then "Empty stack" with only one.
    void BinaryOperands();
    // Statistical helpers over collected values.
    void PushVariance(int AArgCount, TCountRule ARule, bool ASample, bool ASqrt);
    void PushVarTwoPass(int AArgCount, TCountRule ARule);
    bool CollectAndSort(int ACount, TDynDoubleArray& AValues);
    void PushPercentile(double APercent, bool AHaveValues, const TDynDoubleArray& AValues);

    const TQvGDIErrorManager* FErrors;
    const rtl::TFormatSettings* FFormat;
    std::vector<TXLSFormulaValue> FStack;
    int FStackPtr = -1;
    int FResultPtr = -1;
    int FArgBase = 0;
    bool FIgnoreError = false; // AGGREGATE options that skip error values
};

// Power as spreadsheets answer it: a negative base needs a whole exponent (else #NUM!), zero to a
// negative power is #DIV/0!, and a result too large is #NUM!. errUnknown when AResult is set.
TXc12CellError XLSPower(double ABase, double AExponent, double& AResult);
// x rounded to 15 significant digits, so that decimal fractions scale as written (1.005 * 100
// gives 100.5, not 100.49999999999999).
double XLSClean15(double x);
// MOD: the remainder with the sign of the divisor, exact for any size (fmod is exact; x - y *
// floor(x / y) loses the remainder once x / y passes 2^53). y is not 0.
inline double XLSFloorMod(double x, double y) {
    double r = std::fmod(x, y);
    if (r != 0 && (r < 0) != (y < 0)) r += y;
    return r;
}
