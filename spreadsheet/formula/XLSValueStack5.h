// The value stack of the formula evaluator: the operand storage, the argument frame of a
// worksheet function, the conversions of every kind of value into a number, boolean, text or
// error, implicit intersection, the operators, and the information functions that work on raw
// arguments. TValStackIterator walks one argument (or two side by side) value by value.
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
    void FillArrayItem(TXLSArrayItem& AArr, const TXLSFormulaValue& AValue);
    void FillArrayItemFloat(TXLSArrayItem& AArr, const TXLSFormulaValue& AValue);

    // ---- Cells and conversions
    // The cell store of a sheet, nullptr for an index outside the workbook.
    TXLSCellMMU* SheetCells(int32_t ASheetIndex) const;
    void GetCellValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow,
                      TXLSFormulaValue& AValue) const;
    TXc12CellError GetCellValueFloat(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow,
                                     double& AValue, bool& AEmpty) const;
    TXLSFormulaValueType GetCellType(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const;
    bool GetCellBlank(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const;
    // True when a value was present; an error goes to AError.
    bool GetAsFloat(const TXLSFormulaValue& AValue, double& AResult, TXc12CellError& AError) const;
    // As GetAsFloat without dates; an array is #VALUE!.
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

    // ---- Information and logical functions (XLSInfoFuncs5.cpp)
    void DoAND(int32_t AArgCount);
    void DoOR(int32_t AArgCount);
    void DoType();
    void DoCell(int32_t AArgCount);
    void DoInfo();
    void DoError_Type();
    void DoIferror();

    // ---- Aggregates (XLSAggregates5.cpp). Each collecting routine pops one argument (or
    // ACount) and appends its numbers; false after pushing the first error met.
    bool DoCollectValues(std::vector<double>& AValues);
    bool DoCollectValuesA(std::vector<double>& AValues);
    bool DoCollectAllValues(std::vector<double>& AValues, int32_t ACount);
    bool DoCollectAllValuesA(std::vector<double>& AValues, int32_t ACount);
    void DoSum(int32_t AArgCount);
    void DoAverage(int32_t AArgCount);
    void DoMin(int32_t AArgCount);
    void DoMax(int32_t AArgCount);
    void DoAveragea(int32_t AArgCount);
    void DoMina(int32_t AArgCount);
    void DoMaxa(int32_t AArgCount);
    int32_t DoCount(int32_t AArgCount);
    void DoCounta(int32_t AArgCount);
    void DoCountblank();
    void DoProduct(int32_t AArgCount);
    void DoStDev(int32_t AArgCount);
    void DoStdevp(int32_t AArgCount);
    void DoVar(int32_t AArgCount);
    void DoVarp(int32_t AArgCount);
    void DoStdeva(int32_t AArgCount);
    void DoStdevpa(int32_t AArgCount);
    void DoVara(int32_t AArgCount);
    void DoVarpa(int32_t AArgCount);
    void DoAveDev(int32_t AArgCount);
    void DoDevSq(int32_t AArgCount);
    void DoGeomean(int32_t AArgCount);
    void DoHarmean(int32_t AArgCount);
    void DoSumsq(int32_t AArgCount);
    void DoKurt(int32_t AArgCount);
    void DoSkew(int32_t AArgCount);
    void DoSumProduct(int32_t AArgCount);
    // AKind: 0 SUMXMY2, 1 SUMX2MY2, 2 SUMX2PY2.
    void DoSumXY(int AKind);

    // ---- Order statistics, SUBTOTAL and AGGREGATE (XLSOrderStats5.cpp)
    bool Percentile(double AK, double& AResult);
    void DoMedian(int32_t AArgCount);
    void DoMode(int32_t AArgCount);
    void DoMode_Sngl(int32_t AArgCount);
    void DoMode_Mult(int32_t AArgCount);
    void DoLarge(bool ALarge);
    void DoPercentile(bool AExclusive);
    void DoQuartile(bool AExclusive);
    void DoTrimMean();
    void DoPercentRank(int32_t AArgCount, bool AExclusive);
    void DoRank(int32_t AArgCount);
    void DoFrequency();
    void DoProb(int32_t AArgCount);
    void DoSubtotal(int32_t AArgCount);
    void DoAggregate(int32_t AArgCount);

    // ---- Criteria (XLSCriteria5.cpp)
    void DoCountif();
    void DoSumif(int32_t AArgCount, bool AAverage);
    // AKind: 0 COUNTIFS, 1 SUMIFS, 2 AVERAGEIFS.
    void DoIfs(int32_t AArgCount, int AKind);

    // ---- Lookup and references (XLSLookup5.cpp)
    void DoLookup(int32_t AArgCount);
    void DoVHLookup(int32_t AArgCount, bool AVertical);
    void DoMatch(int32_t AArgCount);
    void DoIndex(int32_t AArgCount);
    void DoOffset(int32_t AArgCount);
    void DoAreas();
    void DoRowsColumns(bool ARows);
    void DoTranspose();
    void DoChoose(int32_t AArgCount);
    void DoAddress(int32_t AArgCount);
    void DoHyperlink(int32_t AArgCount);

    // ---- Database functions (XLSDatabase5.cpp)
    void DoDatabase(int32_t AFuncId);

    // ---- Text functions (XLSTextFuncs5.cpp)
    void DoValue();
    void DoText();
    void DoSearch(int32_t AArgCount, bool ACaseSensitive);
    void DoReplace();
    void DoSubstitute(int32_t AArgCount);
    void DoClean();
    void DoPhonetic();
    void DoRoman(int32_t AArgCount);
    void DoConcatenate(int32_t AArgCount);

    // ---- Date and time functions (XLSDateFuncs5.cpp)
    void DoDate();
    void DoTime();
    void DoExtractDateTime(int32_t AFuncId, int32_t AArgCount);
    void DoDays360(int32_t AArgCount);
    void DoEDate();
    void DoEOMonth();
    void DoYearfrac(int32_t AArgCount);
    void DoWorkday(int32_t AArgCount);
    void DoNetWorkdays(int32_t AArgCount);
    void DoWorkday_Int(int32_t AArgCount);
    void DoNetWorkdays_Intl(int32_t AArgCount);

    // ---- Mathematical functions (XLSMathFuncs5.cpp)
    void DoFact();
    void DoTrunc(int32_t AArgCount);
    void DoQuotient();
    void DoRoundUp();
    void DoCombin();
    void DoPermut();
    void DoFloor();
    void DoCeiling();
    void DoCeiling_Precise(int32_t AArgCount);
    void DoFloor_Precise(int32_t AArgCount);
    void DoIso_Ceiling(int32_t AArgCount);
    void DoOdd();
    void DoPower();
    void DoRadians();
    void DoDegrees();

    // ---- Financial functions (XLSFinanceFuncs5.cpp)
    void DoNPV(int32_t AArgCount);
    void DoAnnuity(int32_t AFuncId, int32_t AArgCount);
    void DoMIRR();
    void DoIRR(int32_t AArgCount);
    void DoSLN();
    void DoSYD();
    void DoDDB(int32_t AArgCount);
    void DoIPMT(int32_t AArgCount);
    void DoPPMT(int32_t AArgCount);
    void DoVDB(int32_t AArgCount);
    void DoDB(int32_t AArgCount);
    void DoISPMT();
    void DoAccrInt(int32_t AArgCount);
    void DoXIRR(int32_t AArgCount);
    void DoXNVP();

    // ---- Statistical distributions (XLSDistributions5.cpp). AHasCumulative false: the legacy
    // form without the flag (density for the discrete ones, distribution for the others).
    void DoBetaDist(int32_t AArgCount, bool AVer2010);
    void DoBeta_Inv(int32_t AArgCount);
    void DoBinom_Dist();
    void DoBinom_Inv();
    void DoChisq_Dist(bool ARightTail);
    void DoChiSq_Inv(bool ARightTail);
    void DoConfidence(bool AStudent);
    void DoExpon_Dist();
    void DoF_Dist(bool ARightTail);
    void DoF_Inv(bool ARightTail);
    void DoFisher(bool AInverse);
    void DoGamma_Dist();
    void DoGamma_Inv();
    void DoGammaln_Precise();
    void DoHypgeom_Dist(bool AHasCumulative);
    void DoLognorm_dist(bool AHasCumulative);
    void DoLognorm_Inv();
    void DoNegbinom_Dist(bool AHasCumulative);
    void DoNorm_Dist();
    void DoNorm_S_Dist(bool AHasCumulative);
    void DoNorm_Inv();
    void DoNorm_S_Inv();
    void DoPoisson_Dist();
    void DoStandardize();
    void DoTDist();
    // ATails 1: right tail, 2: both tails, 0: T.DIST with its cumulative flag.
    void DoT_Dist(int ATails);
    void DoT_Inv(bool ATwoTailed);
    void DoWeibull_Dist();
    // AKind 0: ERFC, 1: ERF.
    void DoErf(int AKind);
    // The upper tail of the F distribution at x.
    static double FDist(double x, double ADf1, double ADf2);

    // ---- Matrices (XLSMatrix5.cpp). PopulateMatrix fills a matrix sized as the reference or
    // array AValue; false after pushing #VALUE! for an error cell.
    bool PopulateMatrix(TXLSMatrix& AMatrix, const TXLSFormulaValue& AValue);
    // The matrix as an array value; a non-finite element is #NUM!.
    void PushMatrix(const TXLSMatrix& AMatrix);
    void DoMDeterm();
    void DoMInverse();
    void DoMMult();

    // ---- Correlation and regression (XLSRegression5.cpp). Sum2Arrays walks two ranges side by
    // side: the count of positions where both hold numbers, with the sums of those numbers.
    int64_t Sum2Arrays(const TXLSFormulaValue& AFV1, const TXLSFormulaValue& AFV2, double& ASum1,
                       double& ASum2);
    void DoCorrel(bool ARsq);
    void DoCovariance(bool ASample);
    void DoSlope(bool AIntercept);
    void DoForecast();
    void DoSteyx();
    void DoLinest(int32_t AArgCount, bool ALog);
    void DoTrend(int32_t AArgCount, bool AGrowth);

    // ---- Statistical tests (XLSStatTests5.cpp). TTest: the probability of the t-test of ATails
    // tails and AType (1 paired, 2 equal variances, 3 unequal variances) on at least two values
    // each (paired: as many); ZTest: the upper tail of the z statistic of AArr (at least two
    // values) against x, with the sample's own deviation unless AHasSigma. Both are not a number
    // when the statistic has no spread.
    static double TTest(const std::vector<double>& AArr1, const std::vector<double>& AArr2,
                        int32_t ATails, int32_t AType);
    static double ZTest(const std::vector<double>& AArr, double x, double ASigma, bool AHasSigma);
    void DoT_Test();
    void DoZ_Test(int32_t AArgCount);
    void DoF_Test();
    void DoChisq_Test();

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
};

} // namespace xls
