// The programmer's worksheet: typed cell values by column and row or by A1 reference over one
// data worksheet of the model and its cell store, the used area, cell iteration, the date test,
// array text, bulk writers and the text search. It keeps no cell data of its own.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/api/XLSStructEdit5.h"
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace xdr {
class TCT_TwoCellAnchor;
} // namespace xdr
namespace rtl {
class TStream;
}

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;
class TXLSPivotTables;
class TXc12SheetView;
class TXLSMergedCells;
class TXLSDataValidations;
class TXc12Hyperlinks;
class TXc12AutoFilter;
class TXc12XF;
class TXLSClassFactory;
class TXLSWorkbook;
class TXLSRows;
class TXLSColumns;
class TXLSCell;
class TXLSFormattedCell;
class TXLSRange;
class TXLSComments;
class TXLSDrawing;
class TXc12SheetDrawing;
class TXLSPane;
class TXLSSheetProtection;
class TXLSPrintSettings;
class TXLSRelCellsImpl;
class TXLSFormattedText;
class TXLSConditionalFormats;
class TXLSSelectedAreas;
class TXLSCellMMU;
struct TXLSCellItem;
struct TXc12FontRun;
using TXc12DynFontRunArray = std::vector<TXc12FontRun>;

// A shape's two anchor cells with the offsets inside them as fractions (0..1) of the cell's
// width or height.
struct TXLSShapeAnchor {
    int32_t Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
    double Col1Offs = 0, Row1Offs = 0, Col2Offs = 0, Row2Offs = 0;
};

// What the sheet view shows (a set of bits 1 << option).
enum TXLSSheetOption : std::uint8_t { soGridlines, soRowColHeadings, soShowFormulas, soShowZeros };
using TXLSSheetOptions = std::uint32_t;
// Outline and page-setup marks of the sheet properties (a set of bits 1 << option).
enum TWorkspaceOption : std::uint8_t {
    woShowAutoBreaks,
    woApplyStyles,
    woRowSumsBelow,
    woColSumsRight,
    woFitToPage,
    woOutlineSymbols
};
using TWorkspaceOptions = std::uint32_t;

// A date-time value of a variant: the serial number (days since 1899-12-30, time as fraction).
struct TXLSDateValue {
    double Value = 0;
    bool operator==(const TXLSDateValue&) const = default;
};
// A cell value as a variant: empty, Boolean, integer, number, date or text. Reading gives the
// integer 0 for no cell or a blank one and an error's name as text.
using TXLSVariant = std::variant<std::monostate, bool, int64_t, double, TXLSDateValue, std::string>;
using TXLSVariantArray = std::vector<TXLSVariant>;
using TXLSVariantArray2D = std::vector<TXLSVariantArray>; // [column][row]

using TCellInvalidateEvent = std::function<void(int32_t ACol, int32_t ARow)>;

class TXLSWorksheet : public TIndexObject {
public:
    // Made by the workbook over an existing data worksheet; the data worksheet stays the
    // model's. AClassFactory may be nullptr (the workbook hands none).
    TXLSWorksheet(TXLSClassFactory* AClassFactory, TXLSWorkbook* AOwner, TXc12Manager* AManager,
                  TXc12DataWorksheet* AXc12Sheet);
    ~TXLSWorksheet() override;
    TXLSWorksheet(const TXLSWorksheet&) = delete;
    TXLSWorksheet& operator=(const TXLSWorksheet&) = delete;

    // By exact class: TXc12DataWorksheet gives the data worksheet, TCellAreas the selected
    // areas, TXLSColumns the columns, TXLSRows the rows; any other class nullptr.
    void* RequestObject(const std::type_info& AClass) override;
    using TIndexObject::RequestObject;
    TXc12DataWorksheet* Xc12Sheet() const { return FXc12Sheet; }
    TXLSCellMMU& MMUCells() const { return *FCells; }
    TXc12SheetView& SheetView() const { return *FXc12SheetView; }
    TXLSMergedCells& MergedCells() const { return *FMergedCells; }
    TXLSDataValidations& Validations() const { return *FValidations; }
    TXc12Hyperlinks& Hyperlinks() const { return *FHyperlinks; }
    TXLSConditionalFormats& ConditionalFormats() const { return *FCondFormats; }
    TXc12AutoFilter& Autofilter() const { return *FAutofilter; }
    // Hides the rows under the autofilter that its filters reject and shows the others; the
    // header row stays.
    void ApplyAutofilter();
    TCellAreas& VisibleAreas() { return FVisibleAreas; }
    const std::string& Name() const;
    TCellInvalidateEvent CellInvalidateEvent; // kept for the caller; never called here

    // ---- Cell values by zero-based column and row. Reads outside the sheet give the empty
    // value (as for no cell); writes outside raise "Range is outside sheet limits" and change
    // nothing. The typed reads of Boolean, error and formula raise "Cell is missing/is of
    // wrong type" for another kind; the cached-result writers "Cell is not formula".
    bool GetAsBlank(int32_t ACol, int32_t ARow) const;
    void SetAsBlank(int32_t ACol, int32_t ARow, bool AValue);
    bool GetAsEmpty(int32_t ACol, int32_t ARow) const;
    // The number rounded to the nearest integer, halves to even.
    int32_t GetAsInteger(int32_t ACol, int32_t ARow) const;
    void SetAsInteger(int32_t ACol, int32_t ARow, int32_t AValue);
    double GetAsFloat(int32_t ACol, int32_t ARow) const;
    void SetAsFloat(int32_t ACol, int32_t ARow, double AValue);
    double GetAsDateTime(int32_t ACol, int32_t ARow) const { return GetAsFloat(ACol, ARow); }
    // Stores the serial number with a built-in date, time or date-time number format.
    void SetAsDateTime(int32_t ACol, int32_t ARow, double AValue);
    // The value as text with the workbook's format settings; no number format is applied.
    std::string GetAsString(int32_t ACol, int32_t ARow) const;
    void SetAsString(int32_t ACol, int32_t ARow, std::string_view AValue);
    bool GetAsBoolean(int32_t ACol, int32_t ARow) const;
    void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue);
    TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const;
    void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue);
    TXLSVariant GetAsVariant(int32_t ACol, int32_t ARow) const;
    void SetAsVariant(int32_t ACol, int32_t ARow, const TXLSVariant& AValue);
    // Element k down the column from the cell.
    void SetAsVariant(int32_t ACol, int32_t ARow, const TXLSVariantArray& AValues);
    // Element [j][k] to column ACol + j, row ARow + k.
    void SetAsVariant(int32_t ACol, int32_t ARow, const TXLSVariantArray2D& AValues);
    // The formula's text in the display form (the user's separators).
    std::string GetAsFormula(int32_t ACol, int32_t ARow) const;
    // Compiles the text (without "=") and stores the formula with a cached 0; a text that does
    // not compile leaves the cell as it was (the handler reports why).
    void SetAsFormula(int32_t ACol, int32_t ARow, std::string_view AValue);
    double GetAsNumFormulaValue(int32_t ACol, int32_t ARow) const { return GetAsFloat(ACol, ARow); }
    void SetAsNumFormulaValue(int32_t ACol, int32_t ARow, double AValue);
    std::string GetAsStrFormulaValue(int32_t ACol, int32_t ARow) const {
        return GetAsString(ACol, ARow);
    }
    void SetAsStrFormulaValue(int32_t ACol, int32_t ARow, std::string_view AValue);
    bool GetAsBoolFormulaValue(int32_t ACol, int32_t ARow) const {
        return GetAsBoolean(ACol, ARow);
    }
    void SetAsBoolFormulaValue(int32_t ACol, int32_t ARow, bool AValue);
    // Whether the cell's number format is a date or time format (the value is not looked at).
    bool GetIsDateTime(int32_t ACol, int32_t ARow) const;
    // The same for a cell format's position.
    bool IsDateTimeStyle(int32_t AStyle) const;
    // The block as an array constant: {"a","b";"c","d"} with the manager's separators, quotes
    // inside texts doubled; a row stops once the text is longer than AMaxLength.
    std::string GetAsArray(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                           int32_t AMaxLength) const;

    // ---- The same by A1 reference ("B3", "$B$3"). A reader given a reference that does not
    // parse gives the empty value; a writer changes nothing and reports warning 3004.
    bool GetAsBlankRef(std::string_view ARef) const;
    void SetAsBlankRef(std::string_view ARef, bool AValue);
    int32_t GetAsIntegerRef(std::string_view ARef) const;
    void SetAsIntegerRef(std::string_view ARef, int32_t AValue);
    double GetAsFloatRef(std::string_view ARef) const;
    void SetAsFloatRef(std::string_view ARef, double AValue);
    double GetAsDateTimeRef(std::string_view ARef) const { return GetAsFloatRef(ARef); }
    void SetAsDateTimeRef(std::string_view ARef, double AValue);
    std::string GetAsStringRef(std::string_view ARef) const;
    void SetAsStringRef(std::string_view ARef, std::string_view AValue);
    bool GetAsBooleanRef(std::string_view ARef) const;
    void SetAsBooleanRef(std::string_view ARef, bool AValue);
    TXc12CellError GetAsErrorRef(std::string_view ARef) const;
    void SetAsErrorRef(std::string_view ARef, TXc12CellError AValue);
    TXLSVariant GetAsVariantRef(std::string_view ARef) const;
    void SetAsVariantRef(std::string_view ARef, const TXLSVariant& AValue);
    std::string GetAsFormulaRef(std::string_view ARef) const;
    void SetAsFormulaRef(std::string_view ARef, std::string_view AValue);
    double GetAsNumFormulaValueRef(std::string_view ARef) const { return GetAsFloatRef(ARef); }
    void SetAsNumFormulaValueRef(std::string_view ARef, double AValue);
    std::string GetAsStrFormulaValueRef(std::string_view ARef) const {
        return GetAsStringRef(ARef);
    }
    void SetAsStrFormulaValueRef(std::string_view ARef, std::string_view AValue);
    bool GetAsBoolFormulaValueRef(std::string_view ARef) const { return GetAsBooleanRef(ARef); }
    void SetAsBoolFormulaValueRef(std::string_view ARef, bool AValue);

    // ---- Kind and format
    TXLSCellType CellType(int32_t ACol, int32_t ARow) const;
    // xcftNormal where no cell is; a cell that is no formula raises "Cell is not formula".
    TXLSCellFormulaType FormulaType(int32_t ACol, int32_t ARow) const;
    // The view of the cell's format; format 0 for a missing cell. One view, re-pointed.
    TXLSFormattedCell& CellFormat(int32_t ACol, int32_t ARow) const;
    // The cell object re-pointed at a stored cell; nullptr where no cell is stored.
    TXLSCell* Cell(int32_t ACol, int32_t ARow) const;
    TXLSRows& Rows() const { return *FRows; }
    TXLSColumns& Columns() const { return *FColumns; }
    // The range object re-pointed at an area (see TXLSRange::Items and ItemsRef).
    TXLSRange& Range(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
    TXLSRange& RangeRef(std::string_view ARef) const;
    // The cell selection of this object (A1 at first); neither read from nor written to files.
    TXLSSelectedAreas& SelectedAreas();
    bool FindCell(int32_t ACol, int32_t ARow) const;

    // ---- Used area: the stored dimension as it stands
    int32_t FirstRow() const;
    int32_t LastRow() const;
    int32_t FirstCol() const;
    int32_t LastCol() const;
    // From every stored cell, blank ones included (all four 0 for none).
    void CalcDimensions();
    // Without blank cells; an empty sheet gives 2147483647 / -2147483646.
    void CalcDimensionsEx();
    // Recomputes as CalcDimensions; true when no cell is stored.
    bool IsEmpty();

    // ---- Walking every stored cell row by row; a change to the cells ends the walk.
    void BeginIterate();
    bool IterateNext();
    void IteratePos(int32_t& ACol, int32_t& ARow) const;

    // ---- Bulk writers over cells in place (nothing is shifted)
    void InsertFloatRowValues(int32_t ACol, int32_t ARow, const std::vector<double>& AValues);
    void InsertStringRowValues(int32_t ACol, int32_t ARow, const std::vector<std::string>& AValues);
    void InsertRowValues(int32_t ACol, int32_t ARow, const TXLSVariantArray& AValues);
    void InsertFloatColValues(int32_t ACol, int32_t ARow, const std::vector<double>& AValues);
    void InsertStringColValues(int32_t ACol, int32_t ARow, const std::vector<std::string>& AValues);
    void InsertColValues(int32_t ACol, int32_t ARow, const TXLSVariantArray& AValues);

    // ---- Formulas kept as source text compiled to tokens (texts that do not compile stay)
    void CompileFormulas();
    // After a package read: the drawing sorts its anchors into its lists.
    void AfterRead();

    // ---- Pivot tables (XLSWorksheetPivot5.cpp)
    // The sheet's pivot tables, made on first use.
    TXLSPivotTables& PivotTables();
    // The pivot tables rebuilt from the sheet's definitions: each one whose source sheet exists
    // is bound to its location on this sheet and its source cells.
    void EditPivotTables();
    // A pivot cache built from the block (its first row the field names) added to the
    // workbook; false when the block is not usable.
    bool MakePivotTable(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

    // ---- Text search from A1 row by row; hits inside one cell one after another. Positions
    // are 1-based UTF-16 positions in the cell's text.
    void BeginFindText();
    bool FindText(std::string_view AText, bool ACaseInsensitive);
    // Raises "There is no text found" without a current hit.
    void GetFindData(int32_t& ACol, int32_t& ARow, int32_t& ATextPos, std::string& AText) const;

    int32_t DefDecimals() const { return FDefDecimals; }
    void SetDefDecimals(int32_t AValue) { FDefDecimals = AValue; }

    // ---- Display text (XLSWorksheetText5.cpp): the value as its number format shows it.
    // Formats 14, 20 and 22 take the settings' short date, long time and date-and-time
    // forms; other codes go through the mask; no code: the general form, or with DefDecimals
    // 0 or more that many decimals with thousands grouped. Empty where no cell is; with
    // ShowFormulas a formula's text. AColor (may be nullptr) gets 0xFF000000 (no colour).
    std::string AsFmtString(int32_t ACol, int32_t ARow) const;
    std::string AsFmtStringRef(std::string_view ARef) const;
    std::string GetFormatString(const TXLSCellItem& ACell, uint32_t* AColor) const;

    // ---- Rich text (XLSWorksheetText5.cpp, XLSWorksheetRich5.cpp)
    // The cell's text in pieces with their fonts: a rich string's runs, else the display text
    // in the cell's font. The caller owns the result.
    std::unique_ptr<TXLSFormattedText> MakeFormattedText(const TXLSCellItem& ACell) const;
    // False, AFormattedText untouched, where no cell is stored.
    bool MakeFormattedText(int32_t ACol, int32_t ARow,
                           std::unique_ptr<TXLSFormattedText>& AFormattedText) const;
    // The cell as a small RTF document / as HTML spans; empty where no cell is.
    std::string AsRichText(int32_t ACol, int32_t ARow) const;
    std::string AsHTML(int32_t ACol, int32_t ARow) const;
    // Loads RTF into the cell as RichTextLoadFromStream does.
    void SetAsRichText(int32_t ACol, int32_t ARow, std::string_view ARTF);
    // Reading gives the cell's text with the simple tags of its runs (FontRunsToSimpleTags;
    // empty where no cell is); writing parses simple tags into a rich string (a bad tag is
    // error 6005 of the error manager).
    std::string AsSimpleTags(int32_t ACol, int32_t ARow) const;
    void SetAsSimpleTags(int32_t ACol, int32_t ARow, std::string_view AText);
    // The same by A1 reference: a bad reference reads empty; a writer reports warning 3004
    // and changes nothing.
    std::string AsRichTextRef(std::string_view ARef) const;
    void SetAsRichTextRef(std::string_view ARef, std::string_view ARTF);
    std::string AsSimpleTagsRef(std::string_view ARef) const;
    void SetAsSimpleTagsRef(std::string_view ARef, std::string_view AText);
    std::string AsHTMLRef(std::string_view ARef) const;
    // A new rich string of the text and runs (Index in UTF-16 units) in the format a new cell
    // takes there; each run's font takes one use. Runs stay the caller's.
    void RichTextCell(int32_t ACol, int32_t ARow, std::string_view AText,
                      const TXc12DynFontRunArray& AFontRuns);
    // RTF into one cell as a rich string. Text longer than 32,766 UTF-16 units raises "Rich
    // text string to long."; that and malformed RTF leave the cell as it was. AAllText has no
    // effect. Streams are read from their position.
    void RichTextLoadFromStream(int32_t ACol, int32_t ARow, rtl::TStream& AStream,
                                bool AAllText = false);
    void RichTextLoadFromFile(int32_t ACol, int32_t ARow, const std::string& AFilename,
                              bool AAllText = false);
    // The cell as an RTF document at the stream's position; nothing where no cell is. The file
    // form replaces the file whole (an empty file where no cell is).
    void RichTextSaveToStream(int32_t ACol, int32_t ARow, rtl::TStream& AStream) const;
    void RichTextSaveToFile(int32_t ACol, int32_t ARow, const std::string& AFilename) const;
    // An RTF document over cells from the position down, one paragraph per cell, tables as
    // blocks; texts that read as numbers, dates or Booleans (the user's settings) become
    // values. Malformed RTF changes nothing.
    void ImportRichText(int32_t ACol, int32_t ARow, rtl::TStream& AStream);
    void ImportRichText(int32_t ACol, int32_t ARow, const std::string& AFilename);

    // ---- Hyperlinks on cells (XLSWorksheetText5.cpp)
    // The address of the first hyperlink holding the cell; empty when none.
    std::string AsHyperlink(int32_t ACol, int32_t ARow) const;
    // The first hyperlink holding the cell (a new one when none) gets the address ("www..."
    // with "http://" in front) and the one cell as its area; the cell's value stays.
    void SetAsHyperlink(int32_t ACol, int32_t ARow, std::string_view AAddress);
    // The hyperlink, the text as the cell's value, the font blue and underlined.
    void MakeHyperlink(int32_t ACol, int32_t ARow, std::string_view AAddress,
                       std::string_view AText);
    void MakeHyperlink(int32_t ACol, int32_t ARow, std::string_view AAddress,
                       std::string_view AText, std::string_view ATooltip);

    // ---- Companion objects of the sheet
    TXLSComments& Comments() const { return *FComments; }
    // The sheet's drawing objects (pictures, shapes, text boxes, word art, charts).
    TXLSDrawing& Drawing() const { return *FDrawing; }
    TXLSPane& Pane();
    TXLSSheetProtection& Protection();
    TXLSPrintSettings& PrintSettings();
    TXLSWorkbook* Workbook() const { return FOwner; }
    // The columns' width-change handler: passes the change on to the notes.
    void ColWidthChanged(int32_t ACol, int32_t AWidth);
    // The drawing's handler for an inserted picture: the workbook's AddImage97 with this
    // sheet's index.
    void DrawingAddImage97(xdr::TCT_TwoCellAnchor* AAnchor);

    // ---- Relative cells on this sheet, owned by the caller: A1, a reference text, one cell
    // or an area.
    std::unique_ptr<TXLSRelCellsImpl> CreateRelativeCells();
    std::unique_ptr<TXLSRelCellsImpl> CreateRelativeCells(std::string_view ARefStr);
    std::unique_ptr<TXLSRelCellsImpl> CreateRelativeCells(int32_t ACol, int32_t ARow);
    std::unique_ptr<TXLSRelCellsImpl> CreateRelativeCells(int32_t ACol1, int32_t ARow1,
                                                          int32_t ACol2, int32_t ARow2);
    std::unique_ptr<TXLSRelCellsImpl> CreateRelativeCells(const TXLSCellArea& AArea);

    // ---- Calculation (XLSWorksheetSort5.cpp)
    // The formula's value at the cell, evaluated now (the workbook's formulas compiled first
    // when they are not), as text; empty for a cell that is no compiled formula. The cached
    // result stays as it is.
    std::string CalculateAsString(int32_t ACol, int32_t ARow);
    TXLSVariant Calculate(int32_t ACol, int32_t ARow) { return CalculateAsString(ACol, ARow); }
    // As Calculate; the options have no effect.
    TXLSVariant CalculateEx(int32_t ACol, int32_t ARow, int32_t ACalculateOptions) {
        (void)ACalculateOptions;
        return Calculate(ACol, ARow);
    }
    // Calculates the whole workbook (TXLSWorkbook::Calculate).
    void CalculateSheet();
    // Has no effect: results are kept by the formula cells themselves.
    void Calculated(bool AIsCalculated) { (void)AIsCalculated; }

    // ---- Sizing to content. Nothing here measures text, so these change nothing: a width of
    // 0 and false, and the ranges visit each column or row in turn.
    int32_t AutoWidthCol(int32_t ACol, int32_t AMinWidth = 0, int32_t AMaxWidth = 0) {
        (void)ACol, (void)AMinWidth, (void)AMaxWidth;
        return 0;
    }
    void AutoWidthCols(int32_t ACol1, int32_t ACol2, int32_t AMinWidth = 0, int32_t AMaxWidth = 0) {
        for (int32_t c = ACol1; c <= ACol2; ++c)
            AutoWidthCol(c, AMinWidth, AMaxWidth);
    }
    bool AutoHeightRow(int32_t ARow, int32_t AMinHeight = 0, int32_t AMaxHeight = 0) {
        (void)ARow, (void)AMinHeight, (void)AMaxHeight;
        return false;
    }
    bool AutoHeightRows(int32_t ARow1, int32_t ARow2, int32_t AMinHeight = 0,
                        int32_t AMaxHeight = 0) {
        for (int32_t r = ARow1; r <= ARow2; ++r)
            AutoHeightRow(r, AMinHeight, AMaxHeight);
        return false;
    }
    void AutoSizeCell(int32_t ACol, int32_t ARow, bool ASizeCol, bool ASizeRow) {
        (void)ACol, (void)ARow, (void)ASizeCol, (void)ASizeRow;
    }

    // ---- Sorting (XLSWorksheetSort5.cpp)
    // The rows of the block from the first to the last row with a cell in column ACol1,
    // ordered by that column, ties broken by the block's following columns: numbers, texts,
    // Booleans, errors, blanks, then no cell (descending reverses all). Texts without case
    // compare after Unicode lower-casing. Cells move as they are; a block of more than 10,000
    // cells reports progress.
    void Sort(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, bool AAscending,
              bool ACaseSensitive);
    // The one selected area; another number of areas reports warning 6004 and sorts nothing.
    void Sort(bool AAscending, bool ACaseSensitive);
    // Negative, 0 or positive; kinds by their order above, values only within one kind.
    // An item without data is no cell.
    int32_t CompareCells(const TXLSCellItem& A, const TXLSCellItem& B, bool ACaseSensitive) const;
    int32_t CompareRowCells(const TXLSCellItem& A, const TXLSCellItem& B, int32_t ARowA,
                            int32_t ARowB, int32_t ACol1, int32_t ACol2, bool AAscending,
                            bool ACaseSensitive) const;

    // ---- Panes and sheet properties (XLSWorksheetProps5.cpp)
    // Frozen: AColumns columns and ARows rows stay; the top-left cell of the lower right pane
    // is (AColumns, ARows). Split: the split lies APointsWidth / APointsHeight points in.
    void FreezePanes(int32_t AColumns, int32_t ARows);
    void UnfreezePanes();
    void SplitPanes(double APointsWidth, double APointsHeight);
    void UnsplitPanes() { UnfreezePanes(); }
    // Whether the cell's format (a missing cell: the column's, else the row's) is locked on a
    // sheet whose protection has its Sheet flag, with or without a password.
    bool IsCellLocked(int32_t ACol, int32_t ARow) const;
    // A name over 31 UTF-16 units keeps its first 31. A name other programs refuse (empty,
    // with : \ / ? * [ ], or an apostrophe at either end) reports warning 4011, one a sheet
    // has already 3003; neither changes the name.
    void SetName(std::string_view AValue);
    // The tab colour as 0xRRGGBB.
    uint32_t TabColor() const;
    void SetTabColor(uint32_t AValue);
    int32_t LeftCol() const;
    void SetLeftCol(int32_t AValue);
    int32_t TopRow() const;
    void SetTopRow(int32_t AValue);
    int32_t Zoom() const;
    void SetZoom(int32_t AValue);
    int32_t ZoomPreview() const { return 100; }
    void SetZoomPreview(int32_t AValue);
    TXLSSheetOptions Options() const;
    void SetOptions(TXLSSheetOptions AValue);
    TWorkspaceOptions WorkspaceOptions() const;
    void SetWorkspaceOptions(TWorkspaceOptions AValue);
    TXc12Visibility Visibility() const;
    void SetVisibility(TXc12Visibility AValue);
    bool TabSelected() const;
    // Marks the tab selected whatever the value.
    void SetTabSelected(bool AValue);
    // One ignored-error entry over the whole sheet: numbers stored as text.
    void SetIgnoreErrorNumbersAsText(bool AValue);
    // The sheet format's default column width in characters, rounded halves to even.
    int32_t DefaultColWidth() const;
    void SetDefaultColWidth(int32_t AValue);
    // The sheet format's default row height in 1/20 point, rounded; 300 when not set.
    int32_t DefaultRowHeight() const;
    void SetDefaultRowHeight(int32_t AValue);
    // Whether the sheet is calculated fully when a file is opened.
    bool RecalcFormulas() const;
    void SetRecalcFormulas(bool AValue);
    // The shape's size in pixels through the columns' widths and the rows' heights; anchors in
    // one column (row) give the distance between them, anchors in reverse order 0.
    void GetShapePixelSize(const TXLSShapeAnchor& AShape, int32_t& AWidth, int32_t& AHeight);
    // Random whole numbers 0..AValue-1 into the area's cells; an area text that does not parse
    // changes nothing and reports warning 3004.
    void FillRandom(std::string_view AArea, int32_t AValue);

    // ---- Structure edits (XLSStructEdit5.cpp). Areas are column 1, row 1, column 2, row 2,
    // zero-based and inclusive; destinations outside the sheet are skipped.
    // A copy of the cell replaces the destination (no source cell: nothing happens); a copied
    // formula is adjusted by the offsets, or with AClearFmla becomes its cached value.
    void CopyCell(int32_t ACol, int32_t ARow, int32_t ADestCol, int32_t ADestRow,
                  bool ALockStartRow = false, bool AClearFmla = false);
    // The cell store moves the cell; with AAdjustCell or ALockStartRow its formula follows.
    void MoveCell(int32_t ACol, int32_t ARow, int32_t ADestCol, int32_t ADestRow, bool AAdjustCell,
                  bool ALockStartRow);
    // Positions are visited in the order that keeps an overlapping destination intact; merged
    // areas, validations, conditional formats and hyperlinks follow as the options say. A copy
    // of merged areas onto existing ones is refused with warning 3009.
    void CopyCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                   int32_t ADestRow, TCopyCellsOptions AOptions);
    void MoveCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                   int32_t ADestRow, TCopyCellsOptions AOptions);
    // Removing a part of a merged area that would split it raises "Can not change part of a
    // merged cell".
    void DeleteCell(int32_t ACol, int32_t ARow, TXLSDeleteOptions AOptions);
    void DeleteCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                     TXLSDeleteOptions AOptions);
    void ClearCell(int32_t ACol, int32_t ARow) { DeleteCell(ACol, ARow, DelOpt(xdoCellValues)); }
    void ClearCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
        DeleteCells(ACol1, ARow1, ACol2, ARow2, DelOpt(xdoCellValues));
    }
    // Inserting and deleting whole lines: cells, merged areas, hyperlinks, validations,
    // conditional formats, the formulas of every sheet and the defined names follow.
    void InsertRows(int32_t ARow, int32_t ARowCount);
    void DeleteRows(int32_t ARow1, int32_t ARow2);
    void ClearRows(int32_t ARow1, int32_t ARow2);
    void CopyRows(int32_t ARow1, int32_t ARow2, int32_t ADestRow);
    void MoveRows(int32_t ARow1, int32_t ARow2, int32_t ADestRow);
    void InsertColumns(int32_t ACol, int32_t AColCount);
    void DeleteColumns(int32_t ACol1, int32_t ACol2);
    void ClearColumns(int32_t ACol1, int32_t ACol2);
    void CopyColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol);
    void MoveColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol);
    // Merges the area with every merged area it meets; the first cell (row by row) moves to
    // the top-left corner, the others become blanks. False for an area outside the sheet.
    bool MergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // Every selected area of more than one cell.
    void MergeCells();
    void UnMergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    void UnMergeCells();
    // Each area becomes a merged area unless it meets one already there (warning 3009).
    void AddMergedAreas(const TBaseCellAreas& AAreas);
    // One outline level more for every row (column); the whole range is checked first: past
    // level 7 raises "Row grouping level more than 7." ("Column ...") and changes nothing.
    void GroupRows(int32_t ARow1, int32_t ARow2, bool ACollapsed);
    void GroupColumns(int32_t ACol1, int32_t ACol2, bool ACollapsed);
    // One level less when every line has the same level of 1 or more; else false.
    bool UngroupRows(int32_t ARow1, int32_t ARow2);
    bool UngroupColumns(int32_t ACol1, int32_t ACol2);
    // Empties the sheet / its cells and cell-bound lists (settings kept).
    void Clear();
    void ClearWorksheet() { Clear(); }
    void ClearData();
    // Makes this sheet a copy of another sheet of this or another workbook: cells with their
    // formats (texts with their runs), column and row records, merged areas, hyperlinks,
    // notes, validations, conditional formats and the autofilter. From another workbook,
    // formulas are compiled here from their text and the names they use that this workbook
    // lacks are added; this workbook's own names stay. Drawings, pivot tables, print
    // settings, panes, protection, selections and the name are not copied.
    void Assign(TXLSWorksheet& ASource);

    // ---- Formula adjustment
    // The formula now at the destination is rewritten as copied from the source position.
    void AdjustCell(int32_t ACol, int32_t ARow, int32_t ADestCol, int32_t ADestRow,
                    bool ALockStartRow);
    // Compiles a formula cell holding its source text; false when it stays text.
    bool CompileFormula(int32_t ACol, int32_t ARow);
    // Compiles the formula text of the cell (ACol, ARow): a structured reference without its
    // table's name ([@Price], [Price]) names the table of this sheet that holds the cell. The
    // size, 0 when the text does not compile (the encoder's errors pass through).
    int32_t EncodeCellFormula(std::string_view AText, std::vector<std::uint8_t>& APtgs,
                              int32_t ACol, int32_t ARow, bool AStrict = true);
    // References follow ACount rows (columns) inserted before ARow (ACol), or -ACount deleted
    // from there on: this sheet's formulas, the other sheets' references to it, the names.
    void AdjustRowsFormulas(int32_t ARow, int32_t ACount);
    void AdjustColumnsFormulas(int32_t ACol, int32_t ACount);
    // Rewrites every compiled formula's token array in place (texts compiled first).
    void EditFormulas(const std::function<void(std::uint8_t*, int32_t)>& AEdit);
    // The object lists' parts of deleting and moving a rectangle of cells.
    void DeleteCellObjects(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                           TXLSDeleteOptions AOptions = XLS_DELETE_ALL);
    void MoveCellObjects(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                         int32_t ADeltaCol, int32_t ADeltaRow);

    // ---- Lists kept outside the worksheet follow its edits through these events. The id
    // AddEditHook returns removes the event again.
    int32_t AddEditHook(TXLSSheetEditEvent AEvent);
    void RemoveEditHook(int32_t AId);

private:
    friend class TXLSWorkbook;
    friend class TXLSRelCellsImpl; // keeps FBoundRanges
    const rtl::TFormatSettings& FormatSettings() const;
    // "Range is outside sheet limits" unless the cell lies inside the sheet.
    static void CheckWrite(int32_t ACol, int32_t ARow);
    // The format a new cell takes: the column's, else the row's, else 0.
    int32_t DefaultStyle(int32_t ACol, int32_t ARow) const;
    [[noreturn]] static void RaiseWrongType();
    bool FindItem(int32_t ACol, int32_t ARow, TXLSCellItem& ACell) const;
    bool ParseRef(std::string_view ARef, int32_t& ACol, int32_t& ARow) const;
    // Parses a writer's reference; reports warning 3004 when it does not parse.
    bool ParseWriteRef(std::string_view ARef, int32_t& ACol, int32_t& ARow) const;
    std::string FormulaSourceText(std::string AText) const;
    std::string FormatNumber(double AValue, int32_t AStyle) const;
    int32_t DateTimeStyle(int32_t ACol, int32_t ARow, double AValue);
    // Stores the string (its runs' font uses pass to it) in the format a new cell takes.
    void StoreRichString(int32_t ACol, int32_t ARow, std::string_view AText,
                         const TXc12DynFontRunArray& AFontRuns);
    // A string cell's text and its runs (none for a plain string or another kind).
    std::string GetRichString(const TXLSCellItem& ACell, TXc12DynFontRunArray& AFontRuns) const;

    // The cursors bound to this worksheet (not owned), unbound when it goes.
    std::unordered_set<TXLSRelCellsImpl*> FBoundRanges;
    TXc12Manager* FManager;          // not owned
    TXLSClassFactory* FClassFactory; // not owned
    TXLSWorkbook* FOwner;            // not owned
    TXc12DataWorksheet* FXc12Sheet;  // not owned
    TXc12SheetView* FXc12SheetView;  // the sheet's first view, or FOwnSheetView
    std::unique_ptr<TXc12SheetView> FOwnSheetView;
    TXLSCellMMU* FCells;           // the data worksheet's
    TXLSMergedCells* FMergedCells; // the data worksheet's lists, not owned
    TXLSDataValidations* FValidations;
    TXc12Hyperlinks* FHyperlinks;
    TXLSConditionalFormats* FCondFormats; // the data worksheet's
    TXc12AutoFilter* FAutofilter;
    TCellAreas FVisibleAreas;
    int32_t FCurrFindPos = -1, FCurrFindCol = 0, FCurrFindRow = 0;
    int32_t FDefDecimals = -1;
    std::unique_ptr<TXLSRows> FRows;
    std::unique_ptr<TXLSColumns> FColumns;
    std::unique_ptr<TXLSPivotTables> FPivotTables;
    std::unique_ptr<TXLSCell> FCell;
    std::unique_ptr<TXLSFormattedCell> FFormattedCell;
    std::unique_ptr<TXLSRange> FRange;
    std::unique_ptr<TXLSComments> FComments;
    std::unique_ptr<TXc12SheetDrawing> FOwnDrawingDoc; // when the model's drawing has no tree
    std::unique_ptr<TXLSDrawing> FDrawing;
    std::unique_ptr<TXLSPane> FPane;
    std::unique_ptr<TXLSSheetProtection> FProtection;
    std::unique_ptr<TXLSPrintSettings> FPrintSettings;
    std::unique_ptr<TXLSSelectedAreas> FSelectedAreas;
    // Structure edits
    void RaiseEdit(const TXLSSheetEdit& AEdit);
    void InsertLines(bool ARows, int32_t AAt, int32_t ACount);
    void DeleteLines(bool ARows, int32_t AFirst, int32_t ALast);
    // Raises when lines inserted before AFirst (AInsert) or lines AFirst..ALast deleted would cut
    // through a pivot report, a data table or a table's header row; changes nothing.
    void RefuseEditThroughObjects(bool ARows, bool AInsert, int32_t AFirst, int32_t ALast) const;
    void InheritLineStyles(bool ARows, int32_t AAt, int32_t ACount);
    void ClearAutofilter();
    void CopyMoveCells(bool AMove, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                       int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions);
    void GroupLines(bool ARows, int32_t AFirst, int32_t ALast, bool ACollapsed);
    bool UngroupLines(bool ARows, int32_t AFirst, int32_t ALast);
    std::vector<std::pair<int32_t, TXLSSheetEditEvent>> FEditHooks;
    int32_t FNextEditHook = 1;
};

} // namespace xls
