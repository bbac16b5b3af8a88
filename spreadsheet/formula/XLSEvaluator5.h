// The formula evaluator: runs a compiled token array against the workbook model on the value
// stack, resolves names, references into other sheets and workbooks, structured references and
// INDIRECT, and dispatches function tokens to the worksheet functions. Every failure inside an
// evaluation becomes the formula's error value: Evaluate never raises.
#pragma once

#include "spreadsheet/formula/XLSValueStack5.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xls {

class TFmlaDebugItems;
class TXLSCellMMU;
struct TXLSFormulaArea;

class TXLSDynamicRefs {
public:
    virtual ~TXLSDynamicRefs() = default;
    // AValue is a reference, an area or an area list about to be read.
    virtual void Reading(const TXLSFormulaValue& AValue) = 0;
};

// The arguments and the result of one call of a function the built-in table does not know.
// Args()[0] is the call's LAST argument.
class TXLSUserFuncData {
public:
    explicit TXLSUserFuncData(int32_t AArgCount) : FArgs(static_cast<std::size_t>(AArgCount)) {
        FResult.ValType = xfvtError;
        FResult.vErr = errName;
    }
    int32_t ArgCount() const { return static_cast<int32_t>(FArgs.size()); }
    std::vector<TXLSFormulaValue>& Args() { return FArgs; }
    const TXLSFormulaValue& Result() const { return FResult; }

    // Every getter raises "Index out of range" for an index outside the arguments.
    TXLSFormulaRefType GetRefType(int32_t AIndex) const { return Arg(AIndex).RefType; }
    TXLSFormulaValueType GetArgType(int32_t AIndex) const { return Arg(AIndex).ValType; }
    int32_t GetCols(int32_t AIndex) const;
    int32_t GetRows(int32_t AIndex) const;
    // Sheet coordinates of an area; 0, 0, width, height of an array; zeros for a single value.
    void Dimensions(int32_t AIndex, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                    int32_t& ARow2) const;
    // One value: a constant of that kind, a cell's content; other kinds raise "Argument is not
    // a single cell".
    bool GetAsBoolean(int32_t AIndex) const;
    double GetAsFloat(int32_t AIndex) const;
    std::string GetAsString(int32_t AIndex) const;
    TXc12CellError GetAsError(int32_t AIndex) const;
    // One cell of an area (sheet coordinates) or element of an array.
    bool GetAreaAsBoolean(int32_t AIndex, int32_t ACol, int32_t ARow) const;
    double GetAreaAsFloat(int32_t AIndex, int32_t ACol, int32_t ARow) const;
    std::string GetAreaAsString(int32_t AIndex, int32_t ACol, int32_t ARow) const;
    TXc12CellError GetAreaAsError(int32_t AIndex, int32_t ACol, int32_t ARow) const;

    void SetResultAsBoolean(bool AValue);
    void SetResultAsFloat(double AValue);
    void SetResultAsString(std::string_view AValue);
    void SetResultAsError(TXc12CellError AValue);

private:
    const TXLSFormulaValue& Arg(int32_t AIndex) const;
    // The plain value of a constant, a cell, or a cell/element of an area or array.
    TXLSFormulaValue CellOf(int32_t AIndex, int32_t ACol, int32_t ARow, bool AArea) const;

    std::vector<TXLSFormulaValue> FArgs;
    TXLSFormulaValue FResult;
};

using TUserFunctionEvent = std::function<void(const std::string& AName, TXLSUserFuncData& AData)>;
// The value of an object of a drawing (the graphic formula language's object tokens).
using TQvGDIFormulaValueEvent = std::function<void(void* AValue, double& AResult)>;

class TXLSFormulaEvaluator {
public:
    explicit TXLSFormulaEvaluator(TXc12Manager* AManager);

    // The value of the token array as if it stood in (ACol, ARow) of sheet ASheetIndex. With a
    // target area the operators work on arrays. An array result yields its top-left element;
    // every failure yields an error value (#NUM! for a mathematical domain or overflow, for
    // array work past its budget and for memory run out, these two with a warning; else
    // #VALUE!).
    TXLSFormulaValue Evaluate(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                              const std::uint8_t* APtgs, int32_t APtgsSize,
                              const TXLSFormulaArea* ATargetArea = nullptr);
    // As Evaluate, but an array result is returned whole (for a caller that fills an area).
    TXLSFormulaValue EvaluateArray(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                   const std::uint8_t* APtgs, int32_t APtgsSize,
                                   const TXLSFormulaArea& ATargetArea);
    // Writes an array formula's value over its target area in ACells, the anchor included: each
    // cell the array's element at its place (a single row, column or value repeated), #N/A where
    // the array has none, an empty element 0. Nothing outside the area is written.
    void FillTargetArea(const TXLSFormulaValue& AValue, TXLSCellMMU& ACells,
                        const TXLSFormulaArea& AArea);
    // The value of a formula in (ASheetIndex, ACol, ARow) whose computing ran past the array
    // budget (AError an EXLSArrayBudget) or out of memory (a std::bad_alloc): the evaluation's
    // arrays are freed, a warning names the cell and what ran out, and the value is #NUM!.
    TXLSFormulaValue BeyondBound(const std::exception& AError, int32_t ASheetIndex, int32_t ACol,
                                 int32_t ARow);
    // True for the failures BeyondBound reports.
    static bool IsBeyondBound(const std::exception& AError);
    // The value as text; an error as its name.
    std::string EvaluateStr(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                            const std::uint8_t* APtgs, int32_t APtgsSize,
                            const TXLSFormulaArea* ATargetArea = nullptr);
    // Runs at most ADebugData.Steps tokens (at least one), recording each function's value
    // when ADebugData.CollectFormulas is set.
    void DebugEvaluate(TFmlaDebugItems& ADebugData, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                       const std::uint8_t* APtgs, int32_t APtgsSize,
                       const TXLSFormulaArea* ATargetArea = nullptr);

    // Number and date text of conversions (the record must outlive the evaluator).
    void SetFormatSettings(const rtl::TFormatSettings& AFormat) {
        FStack.SetFormatSettings(AFormat);
    }

    TValueStack& Stack() { return FStack; }
    TXc12Manager* Manager() const { return FManager; }
    bool Volatile() const { return FVolatile; }
    void SetVolatile() { FVolatile = true; }
    int32_t SheetIndex() const { return FSheetIndex; }
    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    // Marking passes run over this evaluator's life: one per compiled formula that calls a
    // function taking arrays, however often it is evaluated.
    int64_t MarkingPasses() const { return FMarkingPasses; }

    TUserFunctionEvent OnUserFunction;
    TQvGDIFormulaValueEvent OnGDIValue;

    // ---- Called by the token loop and the dispatch
    // The built-in function of an xptgFunc token (its table's argument count).
    void DoFunction(int32_t AFuncId);
    // The built-in function of an xptgFuncVar token with AArgCount arguments.
    void DoFunction(int32_t AFuncId, int32_t AArgCount);
    // A function the table does not know: the user-function event, #N/A without one.
    void DoFunction(const std::string& AName, int32_t AArgCount);
    void DoName(const std::string& AName, int32_t ASheetIndex);
    void DoIndirect(int32_t AArgCount);
    // A function inside an array formula or an argument taken as an array: run once per element of
    // its array arguments (those of a value or reference class; area and range arguments, and the
    // areas given to ROW, COLUMN and the other reference readers, are passed whole), pushing the
    // array of results. AUserName is set for a function the table does not know. AArraysOnly:
    // an ordinary formula, where only arrays (not areas) are walked, and only for functions
    // whose argument classes are listed.
    void DoArrayFunction(int32_t AFuncId, int32_t AArgCount, const std::string* AUserName,
                         bool AArraysOnly = false);
    // True when one of the top AArgCount values is an array.
    bool ArrayOnStack(int32_t AArgCount) const;

    // A relative coordinate of a name: an offset from A1 applied to the evaluating cell, wrapping
    // at the sheet's edge; an absolute one as stored.
    static int32_t NameCoord(std::uint64_t AValue, std::uint64_t AAbsFlag, std::uint64_t AMask,
                             int32_t ABase, int32_t AMax);
    // An area of a name placed for the evaluating cell (ACol, ARow): relative corners moved,
    // whole columns and rows kept whole, the corners in reading order.
    static TXLSFormulaArea NameArea(std::uint64_t ACol1, std::uint64_t ARow1, std::uint64_t ACol2,
                                    std::uint64_t ARow2, int32_t ACol, int32_t ARow);

    // Told of each reference made from text or by offset (INDIRECT, OFFSET, names looked up by
    // text and what they read) before it is read: the one kind of reference a static order of
    // the workbook cannot see. A recalculation uses it to compute those cells first.
    TXLSDynamicRefs* DynamicRefs = nullptr;

private:
    TXLSFormulaValue Run(int32_t ASheetIndex, int32_t ACol, int32_t ARow, const std::uint8_t* APtgs,
                         int32_t APtgsSize, const TXLSFormulaArea* ATargetArea, bool AKeepArray);
    TXLSFormulaValue DoEvaluate(const std::uint8_t* APtgs, int32_t APtgsSize, bool ANested);
    // One token at P (with AEnd the end of the array); the size it took.
    int32_t DoToken(const std::uint8_t* P, const std::uint8_t* AEnd, bool ANested);
    void DoRef(const std::uint8_t* P, bool ANested, int32_t ASheet);
    void DoArea(const std::uint8_t* P, bool ANested, int32_t ASheet);
    void DoExternal(const std::uint8_t* P);
    void DoNameToken(int32_t ANameId, bool ANested);
    void DoArrayConst(const std::uint8_t* P, const std::uint8_t* AEnd, int32_t& ASize);
    void DoTable(const std::uint8_t* P);
    void DoTableSpecial(const std::uint8_t* P);
    // A nested evaluation of a defined name's tokens; #NAME? past the nesting bound.
    void EvaluateName(const std::vector<std::uint8_t>& APtgs);

    // The token ranges (offsets from the array's start, end excluded) of the arguments evaluated
    // as arrays: those the function list's ArrayArgs column marks A (every argument of
    // SUMPRODUCT, LOOKUP's second and third, INDEX's first, MATCH's second). Their operators and
    // functions work on arrays also in a plain formula, while a reference given there stays a
    // reference.
    using TArrayArgRanges = std::vector<std::pair<int32_t, int32_t>>;
    TArrayArgRanges MarkArrayArguments(const std::uint8_t* APtgs, int32_t APtgsSize);
    // Sets FArrayArgs for the token array about to run, marking it when it was not marked yet.
    void FindArrayArguments(const std::uint8_t* APtgs, int32_t APtgsSize);
    // Marks the array arguments of one call of AFuncId: ACount arguments whose first tokens are
    // AStarts[0..ACount), the function token at AFunc, the array beginning at ABase.
    static void MarkArgs(int32_t AFuncId, const std::uint8_t* const* AStarts, std::size_t ACount,
                         const std::uint8_t* AFunc, const std::uint8_t* ABase,
                         TArrayArgRanges& ARanges);
    void Warn(const std::string& AText) const; // a warning of the workbook's error manager
    std::string CellName(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const;
    bool InArrayArgument(const std::uint8_t* P) const;

    TXc12Manager* FManager; // not owned
    int32_t FSheetIndex = 0, FCol = 0, FRow = 0;
    // The marks of the token arrays run so far that call a function taking arrays, by the
    // array's address, each with the size and hash of the tokens it was made for; at most
    // kMaxMarkedFormulas (then they are made again).
    struct TMarkedFormula {
        std::size_t Size = 0;
        std::uint64_t Hash = 0;
        TArrayArgRanges Ranges;
    };
    static constexpr std::size_t kMaxMarkedFormulas = std::size_t(1) << 18;
    std::unordered_map<const std::uint8_t*, TMarkedFormula> FMarks;
    const TArrayArgRanges* FArrayArgs = nullptr; // the marks of the array running
    const std::uint8_t* FArrayBase = nullptr;    // its first token
    int64_t FMarkingPasses = 0;
    const TXLSFormulaArea* FTargetArea = nullptr;
    TFmlaDebugItems* FDebugData = nullptr;
    int32_t FDebugSteps = 0;
    int32_t FNameDepth = 0;
    int32_t FByText = 0; // names looked up by text being evaluated
    bool FVolatile = false;
    TValueStack FStack;
};

} // namespace xls
