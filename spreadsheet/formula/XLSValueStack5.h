// The value stack of the formula evaluator: the operand storage, the argument frame of a
// worksheet function, the conversions of every kind of value into a number, boolean, text or
// error, implicit intersection, the operators, and the routines the worksheet functions share.
// TValStackIterator walks one argument (or two side by side) value by value.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/formula/XLSEvaluate5.h"
#include "spreadsheet/formula/XLSFormulaTypes5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXc12Manager;
class TValueStack;
class TXLSColumnSums;
class TXLSColumnCache;
class TXLSMatrix;
class TXLSCellColumnReaders;
struct TXLSCellItem;

// Texts a formula makes are at most this many UTF-16 code units long; a longer one is #VALUE!.
inline constexpr std::size_t XLS_MAX_TEXT_LENGTH = 32767;

// The walk over one argument's values: the value of a constant, the cells of a reference or
// area (clipped to the sheet's used range), of every area of a list, the elements of an array.
class TValStackIterator {
public:
    explicit TValStackIterator(TValueStack* AOwner) : FOwner(AOwner) {}

    void BeginIterate(const TXLSFormulaValue& AValue, bool AHaltOnError);
    // Walks AValue2 in step with AValue1 (the linked iterator); ends with the shorter one.
    void BeginIterate(const TXLSFormulaValue& AValue1, const TXLSFormulaValue& AValue2,
                      bool AHaltOnError);
    bool Next();
    bool NextNotEmpty();
    bool NextFloat();
    bool NextFloatA();
    bool ResIsFloat() const;
    bool ResIsFloatA() const;
    bool ResIsNotEmpty() const;
    bool ResIsError(TXc12CellError& AError) const;
    double AsFloatA() const;
    TValStackIterator* AddLinked();
    void ClearLinked() { FLinked.reset(); }

    const TXLSFormulaValue& Result() const { return FResult; }
    TValStackIterator* Linked() const { return FLinked.get(); }
    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    // True when the current value came from a cell of a reference, area or area list.
    bool FromCell() const { return FFromCell; }
    bool IgnoreHidden = false;
    bool IgnoreError = false;
    // Skips cells of areas whose formulas call SUBTOTAL or AGGREGATE (their totals would count
    // twice).
    bool IgnoreSubtotals = false;

private:
    bool Step();
    bool SubtotalCell(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const;
    bool StepArea();
    bool StepAreaList();
    bool RowHidden(TXLSCellMMU* ACells, int32_t ARow) const;

    // Areas of at most this many columns are read through the stack's column readers.
    static constexpr int32_t kColumnReaders = 4;
    TValueStack* FOwner; // not owned
    TXLSFormulaValue FFV;
    int32_t FCol = 0, FRow = 0, FIndex = 0;
    int32_t FColFirst = 0, FColLast = 0, FRowLast = 0; // the walked block of an area
    TXLSFormulaValue FResult;
    bool FDone = true, FHaltOnError = false, FFromCell = false;
    std::unique_ptr<TValStackIterator> FLinked;
};

class TValueStack {
public:
    explicit TValueStack(TXc12Manager* AManager);
    ~TValueStack();
    TValueStack(const TValueStack&) = delete;
    TValueStack& operator=(const TValueStack&) = delete;

    // Number and date text of conversions; the user's settings unless set otherwise. The
    // record must outlive the stack.
    void SetFormatSettings(const rtl::TFormatSettings& AFormat) { FFormat = &AFormat; }
    const rtl::TFormatSettings& FormatSettings() const { return *FFormat; }

    // Starts an evaluation in cell (ACol, ARow) of sheet ASheetIndex: the stack is emptied and
    // every object of the previous evaluation freed; the storage is kept.
    void Clear(bool AIsArrayRes, int32_t ASheetIndex, int32_t ACol, int32_t ARow);
    int32_t StackSize() const { return FStackPtr; }
    int32_t Capacity() const { return static_cast<int32_t>(FStack.size()); }

    // ---- Pushes (each sets every field its kind uses)
    void Push();
    void Push(const TXLSFormulaValue& AValue);
    void Push(double AValue);
    void Push(bool AValue);
    void Push(TXc12CellError AValue);
    // AFVValue's own error when it is a plain error value, otherwise AError.
    void Push(TXc12CellError AError, const TXLSFormulaValue& AFVValue);
    void Push(std::string_view AValue);
    void Push(const char*) = delete; // a literal would otherwise become a boolean
    // A number; an infinite or not-a-number result is #NUM!.
    void PushNum(double AValue);
    // A text; one longer than XLS_MAX_TEXT_LENGTH units is #VALUE!.
    void PushText(std::string_view AValue);
    // Single-cell references carrying the cell's value (a sheet outside the workbook: #REF!).
    void Push(int32_t ACol, int32_t ARow);
    void Push(int32_t ASheetIndex, int32_t ACol, int32_t ARow);
    void Push(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow);
    // An error reference: a cell of no sheet carrying AError.
    void Push(int32_t ASheetIndex, TXc12CellError AError);
    void Push(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    void Push(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    void Push(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // An area list over the sheets from the smaller to the larger index.
    void Push(int32_t ASheetIndex1, int32_t ASheetIndex2, int32_t ACol1, int32_t ARow1,
              int32_t ACol2, int32_t ARow2);
    // An array value; the stack takes it over.
    void Push(std::unique_ptr<TXLSArrayItem> AArray);
    void Push(TXLSTableSpecialSpecifier ASpecial, int32_t ACol1, int32_t ARow1, int32_t ACol2,
              int32_t ARow2);

    // ---- The top
    TXLSFormulaValue Pop();
    const TXLSFormulaValue& Peek(int32_t ALevel) const;
    bool PeekFloat(int32_t ALevel, double& AValue);
    void SetError(TXc12CellError AError);
    void DecStackPtr();

    // ---- The argument frame: SetResult(n) opens it over the top n values; PopRes and the
    // readers take them last argument first; the function's one push replaces the frame.
    void SetResult(int32_t ACount);
    const TXLSFormulaValue& PopRes();
    const TXLSFormulaValue& PeekRes(int32_t ALevel) const;
    // Argument AIndex (0 = the first) of the open frame of ACount arguments.
    const TXLSFormulaValue& Arg(int32_t AIndex) const { return FStack[FFrameBase + AIndex]; }
    // Each reader answers false after pushing the error that is the function's result.
    bool PopResFloat(double& AValue);
    // A whole number of +-2147483647 (truncated); #NUM! beyond.
    bool PopResInt(int32_t& AValue);
    bool PopResPosInt(int32_t& AValue, int32_t AOkNum);
    bool PopResBoolean(bool& AValue);
    bool PopResStr(std::string& AValue, bool AEmptyOk);
    bool PopResDateTime(double& AValue);
    bool PopResCellsSource(TXLSCellsSource*& AValue);

    // The formula's value: true for a plain value (an empty one becomes 0). A non-array area
    // result pushes its cell for the formula cell (or #REF!) and answers false.
    bool PopResult(TXLSFormulaValue& AValue);

    // ---- Arrays from values (the caller owns them)
    std::unique_ptr<TXLSArrayItem> PopArray(bool AFloat);
    void PopArrays(std::unique_ptr<TXLSArrayItem>& AArr1, std::unique_ptr<TXLSArrayItem>& AArr2,
                   bool AFloat);
    void FillArrayItem(TXLSArrayItem& AArr, const TXLSFormulaValue& AValue) const;
    void FillArrayItemFloat(TXLSArrayItem& AArr, const TXLSFormulaValue& AValue) const;
    // A new array of a value's elements (AFloat: each as a number, FillArrayItemFloat); an area
    // is read down its columns into a block of numbers that takes kinds only where another
    // kind is met, its rows past the used range the tail.
    std::unique_ptr<TXLSArrayItem> MakeArray(const TXLSFormulaValue& AValue, bool AFloat) const;

    // ---- Cells and conversions
    // The cell store of a sheet, nullptr for an index outside the workbook.
    TXLSCellMMU* SheetCells(int32_t ASheetIndex) const;
    void GetCellValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow,
                      TXLSFormulaValue& AValue) const;
    // The value of a cell found in ACells (AItem.Data nullptr: no cell), as GetCellValue gives it.
    void ItemValue(const TXLSCellMMU* ACells, const TXLSCellItem& AItem,
                   TXLSFormulaValue& AValue) const;
    // Readers of the columns that areas were stepped down last, kept from one evaluation to the
    // next: a column read again takes each cell where it lies.
    TXLSCellColumnReaders& Columns() const { return *FColumns; }
    TXc12CellError GetCellValueFloat(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow,
                                     double& AValue, bool& AEmpty) const;
    TXLSFormulaValueType GetCellType(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const;
    bool GetCellBlank(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const;
    // True when a value was present; an error goes to AError.
    bool GetAsFloat(const TXLSFormulaValue& AValue, double& AResult, TXc12CellError& AError) const;
    // As GetAsFloat without dates; an array is #VALUE!, a Boolean in a cell no value.
    bool GetAsFloatNum(const TXLSFormulaValue& AValue, double& AResult,
                       TXc12CellError& AError) const;
    TXc12CellError GetAsBoolean(const TXLSFormulaValue& AValue, bool& AResult) const;
    TXc12CellError GetAsString(const TXLSFormulaValue& AValue, std::string& AResult) const;
    TXc12CellError GetAsValueType(const TXLSFormulaValue& AValue,
                                  TXLSFormulaValueType& AType) const;
    TXc12CellError GetAsError(const TXLSFormulaValue& AValue) const;
    // The number as text: 15 significant digits, the format settings' decimal separator.
    std::string FloatToText(double AValue) const;
    // A text as a number (no dates); false when it does not read.
    bool TextToFloat(std::string_view AText, double& AValue) const;

    bool Intersect(const TXLSFormulaValue& AValue, int32_t& ACol, int32_t& ARow) const;
    bool MakeIntersect(TXLSFormulaValue& AValue) const;
    int64_t AreaCellCount(const TXLSFormulaValue& AValue) const;
    bool AreasEqualSize(const TXLSFormulaValue& A, const TXLSFormulaValue& B) const;
    bool IsVector(const TXLSFormulaValue& AValue) const;
    void MakeVector(TXLSFormulaValue& AValue, bool AFirst) const;

    // ---- Operators (XLSOperators5.cpp)
    void OpFloat(std::uint8_t AOperator);
    void OpBoolean(std::uint8_t AOperator);
    void OpConcat();
    void OpUnary(std::uint8_t AOperator);
    void OpArea(std::uint8_t AOperator);
    void OpArrayFloat(std::uint8_t AOperator);
    void OpArrayBoolean(std::uint8_t AOperator);
    void OpArrayConcat();
    void OpArrayUnary(std::uint8_t AOperator);
    // The comparison of two plain values: numbers < texts < booleans, texts folded; an error
    // operand is the result.
    TXLSFormulaValue CompareValues(const TXLSFormulaValue& L, const TXLSFormulaValue& R,
                                   std::uint8_t AOperator) const;

    // ---- Routines the worksheet functions share (the functions themselves are free functions
    // of their family sources, see XLSFuncDispatch5.h).
    // Each collecting routine pops one argument (or ACount) and appends its numbers; false after
    // pushing the first error met (XLSAggregates5.cpp).
    bool CollectValues(std::vector<double>& AValues);
    bool CollectValuesA(std::vector<double>& AValues);
    bool CollectAllValues(std::vector<double>& AValues, int32_t ACount);
    bool CollectAllValuesA(std::vector<double>& AValues, int32_t ACount);
    // The count of numbers in the top AArgCount arguments, popped (XLSAggregates5.cpp).
    int32_t CountNumbers(int32_t AArgCount);
    // The inclusive percentile AK of one popped argument's numbers; false after pushing the
    // error, or without any number (XLSOrderStats5.cpp).
    bool Percentile(double AK, double& AResult);
    // The upper tail of the F distribution at x (XLSDistributions5.cpp).
    static double FDist(double x, double ADf1, double ADf2);
    // PopulateMatrix fills a matrix sized as the reference or array AValue; false after pushing
    // #VALUE! for an error cell. PushMatrix pushes the matrix as an array value; a non-finite
    // element is #NUM! (XLSMatrix5.cpp).
    bool PopulateMatrix(TXLSMatrix& AMatrix, const TXLSFormulaValue& AValue);
    void PushMatrix(const TXLSMatrix& AMatrix);
    // Sum2Arrays walks two ranges side by side: the count of positions where both hold numbers,
    // with the sums of those numbers (XLSRegression5.cpp).
    int64_t Sum2Arrays(const TXLSFormulaValue& AFV1, const TXLSFormulaValue& AFV2, double& ASum1,
                       double& ASum2);
    // TTest: the probability of the t-test of ATails tails and AType (1 paired, 2 equal
    // variances, 3 unequal variances) on at least two values each (paired: as many); ZTest: the
    // upper tail of the z statistic of AArr (at least two values) against x, with the sample's
    // own deviation unless AHasSigma. Both are not a number when the statistic has no spread
    // (XLSStatTests5.cpp).
    static double TTest(const std::vector<double>& AArr1, const std::vector<double>& AArr2,
                        int32_t ATails, int32_t AType);
    static double ZTest(const std::vector<double>& AArr, double x, double ASigma, bool AHasSigma);
    // Leaves the first ACount arguments of the open frame out of Arg(): SUBTOTAL and AGGREGATE
    // hand the rest to the inner aggregate.
    void SkipArgs(int32_t ACount) { FFrameBase += ACount; }

    // ---- Ownership of the evaluation's objects (freed by the next Clear)
    TXLSArrayItem* AddGarbage(std::unique_ptr<TXLSArrayItem> AArray);
    TCellAreas* AddGarbage(std::unique_ptr<TCellAreas> AAreas);
    TXLSCellsSource* AddGarbage(std::unique_ptr<TXLSCellsSource> ASource);

    TValStackIterator& Iterator() { return FIterator; }
    // The running column sums of a recalculation pass, which SUM of one column area reads and
    // extends; nullptr outside a recalculation. Not owned.
    TXLSColumnSums* ColumnSums = nullptr;
    // The pass's copies of column areas read again (criteria ranges, lookup columns); nullptr
    // outside a recalculation. Not owned.
    TXLSColumnCache* ColumnCache = nullptr;
    // Cells read by address through the stack (GetCellValue, the running sums), counted over
    // its life: what a calculation's reading costs, for tests that bound it.
    mutable int64_t CellReads = 0;
    TXc12Manager* Manager() const { return FManager; }
    TXLSCellMMU* Cells() const { return FCells; }
    int32_t SheetIndex() const { return FSheetIndex; }
    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    bool IsArrayRes() const { return FIsArrayRes; }
    // Set by the evaluator for each token: whether it stands in an array formula or in an
    // argument taken as an array (SUMPRODUCT's), where ROW and COLUMN of an area give arrays.
    void SetArrayContext(bool AValue) { FArrayContext = AValue; }
    bool ArrayContext() const { return FIsArrayRes || FArrayContext; }

private:
    TXLSFormulaValue& PushSlot(TXLSFormulaValueType AType);
    TXLSFormulaValue& PushRefSlot(TXLSFormulaRefType ARefType, TXLSCellMMU* ACells);
    // A single-cell area of an operator: true for a cell reference or an area.
    static bool IsAreaOperand(const TXLSFormulaValue& AValue);
    // The value an area gives for the formula cell; false (and #VALUE!) without intersection.
    bool IntersectedValue(const TXLSFormulaValue& AValue, TXLSFormulaValue& ACell,
                          TXc12CellError& AError) const;
    void PushBlock(const TXLSFormulaValue& ALeft, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                   int32_t ARow2);
    void ArrayBinary(std::uint8_t AOperator, int AKind);
    // An element as arithmetic reads it (a number or an error) and L op R of two elements
    // (XLSOperators5.cpp).
    TXLSVarValue AsNumber(const TXLSVarValue& AValue) const;
    TXLSVarValue ElementOp(std::uint8_t AOperator, int AKind, const TXLSVarValue& L,
                           const TXLSVarValue& R) const;
    // Reads the held rows of the area AArea into AArr (sized for it) and sets its tail.
    void FillFromArea(TXLSArrayItem& AArr, const TXLSFormulaValue& AArea, bool AFloat) const;

    TXc12Manager* FManager; // not owned
    const rtl::TFormatSettings* FFormat;
    int32_t FStackPtr = -1;
    int32_t FResultPtr = -1;
    int32_t FFrameBase = 0;
    bool FIsArrayRes = false;
    bool FArrayContext = false;
    int32_t FCol = 0, FRow = 0;
    TXLSCellMMU* FCells = nullptr; // not owned
    int32_t FSheetIndex = 0;
    std::vector<std::unique_ptr<TXLSArrayItem>> FGarbageArrays;
    std::vector<std::unique_ptr<TCellAreas>> FGarbageAreas;
    std::vector<std::unique_ptr<TXLSCellsSource>> FGarbageSources;
    std::vector<TXLSFormulaValue> FStack;
    TValStackIterator FIterator;
    std::unique_ptr<TXLSCellColumnReaders> FColumns;
};

} // namespace xls
