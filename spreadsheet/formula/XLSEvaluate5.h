// The values of formula evaluation: one record for every value the evaluator pushes, pops or
// hands to a worksheet function (a plain value, a cell or area reference, an area list or an
// array), the array value with its elements, and a numeric view over a cell block or an array.
// Texts are UTF-8; lengths and positions count UTF-16 code units where functions report them.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXLSCellMMU;
class TCellAreas;
class TXLSArrayItem;

enum TXLSFormulaValueType : std::uint8_t {
    xfvtUnknown, // no value: an empty cell, a missing argument, an area or array record
    xfvtFloat,
    xfvtBoolean,
    xfvtError,
    xfvtString,
    xfvtAreaList,
    xfvtTableSpecial // a structured-reference item: vSpec and Col1..Row2
};

enum TXLSFormulaRefType : std::uint8_t {
    xfrtNone,     // a plain value
    xfrtRef,      // one cell: Cells, Col1 = Col2, Row1 = Row2, and the cell's value carried
    xfrtArea,     // a block of one sheet: Cells, Col1..Col2, Row1..Row2
    xfrtXArea,    // an area of another workbook (never produced by this engine)
    xfrtAreaList, // vSource is a TCellAreas; each area's Obj is its sheet's cell store
    xfrtArray,    // vSource is a TXLSArrayItem
    xfrtArrayArg  // vSource is a TXLSArrayItem made from an argument of an array function
};

// One value. Copies share vSource: arrays and area lists belong to the value stack's garbage
// list and live until its next Clear, so a value never outlives its evaluation.
struct TXLSFormulaValue {
    bool Empty = false; // refers to a cell that does not exist in its cell store
    TXLSFormulaRefType RefType = xfrtNone;
    TXLSCellMMU* Cells = nullptr; // not owned
    int32_t Col1 = 0, Col2 = 0, Row1 = 0, Row2 = 0;
    std::string vStr;
    TXLSFormulaValueType ValType = xfvtUnknown;
    double vFloat = 0;
    bool vBool = false;
    TXc12CellError vErr = errUnknown;
    int32_t vSpec = 0;
    void* vSource = nullptr; // not owned: TCellAreas or TXLSArrayItem, by RefType

    TXLSArrayItem* Array() const { return static_cast<TXLSArrayItem*>(vSource); }
    TCellAreas* Areas() const { return static_cast<TCellAreas*>(vSource); }
    bool IsError() const { return ValType == xfvtError; }
    // As a function's argument: one left out (nothing between its commas).
    bool IsMissing() const { return RefType == xfrtNone && ValType == xfvtUnknown; }
};

// The element of an array: only the kinds unknown, float, boolean, error and string occur.
struct TXLSVarValue {
    bool Empty = false;
    std::string vStr;
    TXLSFormulaValueType ValType = xfvtUnknown;
    double vFloat = 0;
    bool vBool = false;
    TXc12CellError vErr = errUnknown;
};

// The bound of array work in one cell's evaluation: the elements of all arrays alive at once,
// and the bytes of the texts those elements hold. A scope (the evaluation of one cell) counts
// every array made while it stands, each array giving its elements and text bytes back when it
// goes; an array that would take either count beyond its limit throws EXLSArrayBudget. Scopes
// do not nest: an inner one leaves the outer one counting.
class EXLSArrayBudget : public std::overflow_error {
public:
    explicit EXLSArrayBudget(bool ABytes = false)
        : std::overflow_error("Array work beyond its bound"), FBytes(ABytes) {}
    // The text bytes ran past their limit (else the elements did).
    bool Bytes() const { return FBytes; }

private:
    bool FBytes;
};

class TXLSArrayBudget {
public:
    static constexpr int64_t kDefaultLimit = 10000000;
    static constexpr int64_t kDefaultByteLimit = int64_t(256) << 20;
    TXLSArrayBudget();
    ~TXLSArrayBudget();
    TXLSArrayBudget(const TXLSArrayBudget&) = delete;
    TXLSArrayBudget& operator=(const TXLSArrayBudget&) = delete;
    static int64_t Limit();
    static void SetLimit(int64_t ALimit); // for tests; kDefaultLimit otherwise
    static int64_t ByteLimit();
    static void SetByteLimit(int64_t ALimit); // for tests; kDefaultByteLimit otherwise

private:
    bool FOwner = false;
};

// The elements and text bytes an array has taken from the budget of the scope it was made in.
class TXLSArrayCharge {
public:
    TXLSArrayCharge() = default;
    TXLSArrayCharge(const TXLSArrayCharge& A) { Charge(A.FCount, A.FBytes); }
    TXLSArrayCharge& operator=(const TXLSArrayCharge& A);
    ~TXLSArrayCharge() { Release(); }
    // Takes elements and text bytes; throws EXLSArrayBudget, taking neither, past a limit.
    void Charge(int64_t AElements, int64_t ABytes = 0);
    // Gives back text bytes taken before (a text element overwritten).
    void GiveBytes(int64_t ABytes);

private:
    void Release();
    int64_t FCount = 0;
    int64_t FBytes = 0;
    uint64_t FScope = 0;
};

// A rectangular array value. Its elements are held column by column in one block of doubles
// (a number, a Boolean as 1 or 0, an error's ordinal, a text's index into the array's texts)
// with one kind byte per element, or without kinds while every held element is of one kind (a
// block of numbers, of Booleans or of texts). An array may hold only its first StoredRows rows:
// the rows below (an area's rows past its sheet's used range, down to the end of a whole column)
// all hold one value, the tail, kept once with their count. In vector mode a vector (one row or
// one column) answers an index past its end with its first element in that direction, which is
// how a single value or a vector broadcasts over a larger array.
// The budget is charged one element for each held element and one for the tail, and the bytes
// of each text.
class TXLSArrayItem {
public:
    // AWidth x AHeight empty elements, of which the first AStoredRows rows (all when negative)
    // are held; the tail is empty.
    TXLSArrayItem(int32_t AWidth, int32_t AHeight, int32_t AStoredRows = -1);
    // As above with every held element of kind AKind (xfvtFloat, xfvtBoolean) and 0, written
    // through Nums(); no kind per element until another kind is stored.
    TXLSArrayItem(TXLSFormulaValueType AKind, int32_t AWidth, int32_t AHeight, int32_t AStoredRows);
    // Sized for a value without filling it: 1 x 1 for a plain value or cell, the area's size
    // (its rows past the sheet's used range as the tail), the array's size (and held rows); an
    // area list or array argument raises "Invalid value".
    explicit TXLSArrayItem(const TXLSFormulaValue& AValue);
    ~TXLSArrayItem();
    TXLSArrayItem(const TXLSArrayItem&) = delete;
    TXLSArrayItem& operator=(const TXLSArrayItem&) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // Rows held per column; rows from here to Height() hold the tail.
    int32_t StoredRows() const { return FRows; }
    bool HasTail() const { return FRows < FHeight; }
    bool IsVector() const { return Width() == 1 || Height() == 1; }
    bool VectorMode() const { return FVectorMode; }
    void SetVectorMode(bool A) { FVectorMode = A; }
    int32_t Tag = 0;

    // The kind of every held element when they share one (no kind per element), else
    // xfvtUnknown with Kinds() set. An array of no held element answers its block kind.
    bool Uniform() const { return FKinds.empty(); }
    TXLSFormulaValueType UniformKind() const { return FUniform; }
    // The held elements' values, column after column, StoredRows() each.
    const double* Nums() const { return FNums; }
    double* Nums() { return FNums; }
    // Kind per held element (empty while Uniform()).
    const std::vector<std::uint8_t>& Kinds() const { return FKinds; }
    const std::string& TextAt(double ANum) const { return FTexts[static_cast<std::size_t>(ANum)]; }
    const TXLSVarValue& Tail() const { return FTail; }
    // Takes AKind (xfvtFloat, xfvtBoolean) as the kind of every held element of a block of
    // numbers whose values were rewritten in place (an operator writing into its operand).
    void Retype(TXLSFormulaValueType AKind) { FUniform = AKind; }
    // Sets the value of every row past StoredRows().
    void SetTail(const TXLSVarValue& AValue);
    // Elements held by the arrays made on this thread so far (each array's held elements when
    // made, and again when its tail is written out): the work of array evaluation, for tests
    // that bound it.
    static int64_t ElementsMade();

    // Stores the carried value of AValue; false (element kept, Empty cleared) when it carries
    // none. A row of the tail makes every row held first.
    bool Add(int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue);
    void Add(int32_t ACol, int32_t ARow, double AValue);
    void Add(int32_t ACol, int32_t ARow, bool AValue);
    void Add(int32_t ACol, int32_t ARow, TXc12CellError AValue);
    void Add(int32_t ACol, int32_t ARow, std::string AValue);
    void SetAsFloat(int32_t ACol, int32_t ARow, double A) { Add(ACol, ARow, A); }
    void SetAsBoolean(int32_t ACol, int32_t ARow, bool A) { Add(ACol, ARow, A); }
    void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError A) { Add(ACol, ARow, A); }
    void SetAsString(int32_t ACol, int32_t ARow, const std::string& A) { Add(ACol, ARow, A); }
    void SetEmpty(int32_t ACol, int32_t ARow) { Prepare(ACol, ARow, xfvtUnknown); }
    // A text held once for any number of elements (a shared text of many cells): AddText keeps
    // it and answers its number, SetText makes an element that text. Texts stay held (and
    // charged) while the array lives, also when their elements are overwritten.
    int32_t AddText(std::string AValue);
    void SetText(int32_t ACol, int32_t ARow, int32_t AText);
    int32_t TextCount() const { return static_cast<int32_t>(FTexts.size()); }

    // Readers map their indices through CheckVectorMode. Item raises "Index out of range" for a
    // position outside the array; the others expect positions inside (test GetHit first).
    TXLSVarValue Item(int32_t ACol, int32_t ARow) const;
    // The kind at a position inside the array (no vector mapping): held or the tail's.
    TXLSFormulaValueType KindAt(int32_t ACol, int32_t ARow) const {
        if (ARow >= FRows) return FTail.ValType;
        return FKinds.empty() ? FUniform
                              : static_cast<TXLSFormulaValueType>(FKinds[Index(ACol, ARow)]);
    }
    double GetAsFloat(int32_t ACol, int32_t ARow) const;
    bool GetAsBoolean(int32_t ACol, int32_t ARow) const;
    std::string GetAsString(int32_t ACol, int32_t ARow) const;
    TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const;
    // An empty element gives an empty value with Empty set (a blank cell's value).
    TXLSFormulaValue GetAsFormulaValue(int32_t ACol, int32_t ARow) const;
    bool GetHit(int32_t ACol, int32_t ARow) const;
    void CheckVectorMode(int32_t& ACol, int32_t& ARow) const;

private:
    std::size_t Index(int32_t ACol, int32_t ARow) const {
        return static_cast<std::size_t>(ACol) * static_cast<std::size_t>(FRows) +
               static_cast<std::size_t>(ARow);
    }
    // The element at a held position made ready for a value of kind AKind: kinds per element
    // made when the kinds differ.
    std::size_t Prepare(int32_t ACol, int32_t ARow, TXLSFormulaValueType AKind);
    // Every row held (a write into the tail).
    void HoldAll();
    void Allocate(int32_t AWidth, int32_t AHeight, int32_t AStoredRows);

    TXLSArrayCharge FCharge;
    int32_t FWidth = 0, FHeight = 0, FRows = 0;
    double* FNums = nullptr; // FWidth * FRows values from a pool block
    std::size_t FCapacity = 0;
    TXLSFormulaValueType FUniform = xfvtUnknown;
    std::vector<std::uint8_t> FKinds;
    std::vector<std::string> FTexts;
    TXLSVarValue FTail;
    bool FVectorMode = false;
};

// The last row an array made from an area holds: an area ends at its cell store's last used row,
// as the rows below hold nothing (they make the array's tail).
int32_t ArrayLastRow(const TXLSFormulaValue& AArea);

// One numeric view over a block of cells or over an array. Reading sets LastWasEmpty and
// LastError: a number gives itself; an error 0 and LastError; every other kind 0 and empty.
class TXLSCellsSource {
public:
    // A new AWidth x AHeight grid that the source owns.
    TXLSCellsSource(int32_t AWidth, int32_t AHeight);
    // A view over an array (not owned).
    explicit TXLSCellsSource(TXLSArrayItem* AArray);
    // A view over a block of one sheet's cells.
    TXLSCellsSource(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                    int32_t ARow2);
    TXLSCellsSource(const TXLSCellsSource&) = delete;
    TXLSCellsSource& operator=(const TXLSCellsSource&) = delete;

    double GetAsFloat(int32_t ACol, int32_t ARow);
    void SetAsFloat(int32_t ACol, int32_t ARow, double AValue);
    // The walk over the block by rows; over cells it ends after the last row that holds any.
    void BeginIterate();
    bool IterateNext();
    double IterAsFloat() { return GetAsFloat(FIterCol, FIterRow); }

    bool LastWasEmpty() const { return FEmpty; }
    TXc12CellError LastError() const { return FError; }
    int32_t Col1() const { return FCol1; }
    int32_t Row1() const { return FRow1; }
    int32_t Col2() const { return FCol2; }
    int32_t Row2() const { return FRow2; }
    int32_t Width() const { return FCol2 - FCol1 + 1; }
    int32_t Height() const { return FRow2 - FRow1 + 1; }
    int32_t IterCol() const { return FIterCol; }
    int32_t IterRow() const { return FIterRow; }

private:
    int32_t FCol1 = 0, FCol2 = 0, FRow1 = 0, FRow2 = 0;
    int32_t FIterCol = 0, FIterRow = 0, FIterRowLast = -1;
    TXLSCellMMU* FCells = nullptr; // not owned
    TXLSArrayItem* FArray = nullptr;
    bool FEmpty = false;
    TXc12CellError FError = errUnknown;
    std::unique_ptr<TXLSArrayItem> FOwnedArray; // the grid of the first constructor
};

// ---- Criteria: a criterion text (">=10", "ab*", a plain value) parsed into an operator and a
// value, and the comparison of a value with it.

enum TXLSDbCondOperator : std::uint8_t {
    xdcoNone,
    xdcoLT,
    xdcoLE,
    xdcoEQ,
    xdcoGE,
    xdcoGT,
    xdcoNE,
    xdcoError
};

// An evaluated plain value or single cell of a known kind as a var value (true); anything else
// (an empty value, an area, an array) becomes #VALUE! with Empty set for an empty value (false).
bool FVToVarValue(const TXLSFormulaValue& AValue, TXLSVarValue& AVarValue);
// A criterion text as a value: a number, a date or time as its serial, TRUE or FALSE by the
// workbook's names, an error by its name (an unknown "#..." leaves AValue as it was), else the
// text.
void StrToVarValue(std::string_view AText, TXLSVarValue& AValue,
                   const rtl::TFormatSettings& AFormat);
// A leading <=, <>, >=, <, > or = (on a text of two characters or more, or "=" alone, which
// stands for the empty text) and the value behind it; without one the operator is xdcoEQ and
// the whole text the value.
bool ConditionStrToVarValue(std::string_view AText, TXLSDbCondOperator& AOp, TXLSVarValue& AValue,
                            const rtl::TFormatSettings& AFormat);
// A Op B (the value tested on the left, the criterion on the right). Values of one kind only
// compare; = on texts matches A against the pattern B ("*" any run, "?" one character, "~"
// escapes the next), letters folded; <> is the negation of =; an empty A equals the empty text.
bool CompareVarValue(const TXLSVarValue& A, const TXLSVarValue& B, TXLSDbCondOperator AOp);
bool CompareFVValue(const TXLSFormulaValue& A, const TXLSFormulaValue& B, TXLSDbCondOperator AOp);

// True when AText matches APattern: "*" any run (also none), "?" one character, "~" takes the
// next character literally; letters compared folded.
bool MatchesMask(std::string_view AText, std::string_view APattern);

// One criterion prepared for many comparisons: the pattern folded once.
class TXLSCriterion {
public:
    TXLSCriterion() = default;
    TXLSCriterion(TXLSDbCondOperator AOp, const TXLSVarValue& AValue);
    // A criterion read from a text: a value that the text gave as a number, a Boolean or an
    // error also equals the cells holding that text itself (ATextPart: the text after the
    // operator).
    TXLSCriterion(TXLSDbCondOperator AOp, const TXLSVarValue& AValue, std::string_view ATextPart);
    // The criterion "=" alone (AOp xdcoEQ): blank cells only; "<>" alone (xdcoNE): every cell
    // that is not blank. A cell holding the empty text is not blank.
    static TXLSCriterion Blank(TXLSDbCondOperator AOp);
    bool Matches(const TXLSVarValue& A) const;
    // A value as the iterator or the cell store gives it (an empty or blank cell: kind unknown).
    bool Matches(const TXLSFormulaValue& A) const;
    // True when an empty cell meets the criterion.
    bool MatchesBlank() const { return FMatchesBlank; }
    TXLSDbCondOperator Op() const { return FOp; }
    const TXLSVarValue& Value() const { return FValue; }

private:
    // The order of a value of the criterion's kind against the criterion's value.
    int Order(TXLSFormulaValueType AType, double ANum, bool ABool, TXc12CellError AErr,
              std::string_view AStr) const;
    TXLSDbCondOperator FOp = xdcoEQ;
    TXLSVarValue FValue;
    std::u32string FPattern; // folded text of a text criterion
    bool FWild = false;      // the pattern holds *, ? or ~
    bool FAlsoText = false;  // FText also equals a text cell (a criterion text read as a value)
    std::string FText;
    bool FBlankOnly = false; // compares only whether the cell is blank (Blank)
    bool FMatchesBlank = false;
};

// The criterion a criterion text gives (ConditionStrToVarValue), matching text cells that hold
// the text behind the operator where it was read as a number, a Boolean or an error.
TXLSCriterion TextCriterion(std::string_view AText, const rtl::TFormatSettings& AFormat);

struct TCriteriaData {
    TXLSVarValue CritVal;
    TXLSDbCondOperator Op = xdcoEQ;
};

// ---- The database functions' model: the fields of a database area (its header row) and the
// conditions of a criteria area, one group per criteria row (a record must meet every condition
// of at least one group).

class TValueStack;

struct TXLSDbField {
    std::string FName;  // the header text, or empty
    int32_t FIndex = 0; // the column's offset within the database
    bool FUsed = false; // a condition refers to it
};

class TXLSDbCondition {
public:
    TXLSDbCondition(const TXLSDbField* AField, const TXLSCriterion& ACriterion)
        : FField(AField), FCriterion(ACriterion) {}
    bool DoCondition(const TXLSFormulaValue& AValue) const { return FCriterion.Matches(AValue); }
    const TXLSDbField* Field() const { return FField; }
    const TXLSVarValue* GetValue() const { return &FCriterion.Value(); }

private:
    const TXLSDbField* FField; // not owned
    TXLSCriterion FCriterion;
};

// The conditions of one criteria row.
using TXLSDbConditionAnd = std::vector<TXLSDbCondition>;
// The groups of the criteria rows.
using TXLSDbConditionOr = std::vector<TXLSDbConditionAnd>;

class TXLSFmlaDatabase {
public:
    // Both areas are plain area references.
    TXLSFmlaDatabase(TValueStack& AStack, const TXLSFormulaValue& ADb,
                     const TXLSFormulaValue& ACriteria);
    // Reads the fields and the conditions.
    void BuildDb();
    // The value of database function AFuncId over field AField (a header name or a column
    // number from 1).
    void SearchDb(int32_t AFuncId, const std::string& AField, TXLSFormulaValue& AResult);
    // The first field whose name equals AName (letters folded), nullptr for none.
    const TXLSDbField* Find(std::string_view AName) const;
    int32_t Count() const { return static_cast<int32_t>(FFields.size()); }
    const TXLSDbField& GetItems(int32_t AIndex) const { return FFields[AIndex]; }

private:
    // True when the record in sheet row ARow meets one group of conditions.
    bool ApplyCondition(int32_t ARow) const;

    TValueStack& FStack;
    TXLSFormulaValue FFvDb, FFvCriteria;
    std::vector<TXLSDbField> FFields;
    TXLSDbConditionOr FConditions;
};

} // namespace xls
