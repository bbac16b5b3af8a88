// The sheets of a workbook: the ordered list and each worksheet (or chart sheet) with what it
// owns: cell store, columns, notes, tables, drawing, views, properties, print settings and the
// area-bound lists. Members are made with the sheet, in a fixed order, and cleared with it.
#pragma once

#include "spreadsheet/foundation/vrkPSimpleDOM.h"
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12DataComments5.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12SheetExtensions5.h"
#include "spreadsheet/model/Xc12SheetView5.h"

#include "platform/rtl/StringList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace xls {

class TXc12DataSST;
class TXc12DataStyleSheet;
class TXc12XF;

// ---- Columns --------------------------------------------------------------------------------

enum TXc12ColumnOption : std::uint8_t {
    xcoHidden,
    xcoBestFit,
    xcoCustomWidth,
    xcoPhonetic,
    xcoCollapsed
};
// A set of TXc12ColumnOption: bit (1 << option).
using TXc12ColumnOptions = std::uint8_t;

// How a column range lies against a record's range Min..Max.
enum TXc12ColumnHit : std::uint8_t {
    xchLess,         // before the record
    xchCol2,         // covers the record's first part
    xchCol1Match,    // same start, ends inside
    xchMatch,        // the same range
    xchTargetInside, // the record lies inside the range
    xchCol2Match,    // starts inside, same end
    xchInside,       // inside the record
    xchCol1,         // starts inside, ends after
    xchGreater       // after the record
};

class TXc12Column : public TXc12Data {
public:
    int32_t Min = 0, Max = 0; // zero-based first and last column
    double Width = 0;
    TXc12XF* Style = nullptr; // the columns' cell format, not owned; no use taken here
    int32_t OutlineLevel = 0;
    TXc12ColumnOptions Options = 0;

    void Clear();
    void Assign(const TXc12Column& AColumn);
    // All six fields, widths compared exactly.
    bool Equal(const TXc12Column& AColumn) const;
    // The same without Min and Max.
    bool EqualProps(const TXc12Column& AColumn) const;
    TXc12ColumnHit Hit(int32_t ACol) const;
    // Raises "Column hit error" for an inverted range no class covers.
    TXc12ColumnHit Hit(int32_t ACol1, int32_t ACol2) const;
};

// Column records; NilAndDelete leaves empty slots (nullptr) until the caller packs the list.
class TXc12Columns {
public:
    double DefColWidth = 0;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // The record at the index (nullptr for an emptied slot); outside the list raises.
    TXc12Column* GetItems(int32_t AIndex) const;
    TXc12Column* Add();
    TXc12Column* Add(TXc12XF* AStyle);
    // Takes the column over with the style set; its index.
    int32_t Add(std::unique_ptr<TXc12Column> AColumn, TXc12XF* AStyle);
    void NilAndDelete(int32_t AIndex);
    // Removes the emptied slots.
    void Pack();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TXc12Column>> FItems;
};

// ---- Sheet, format and calculation properties -----------------------------------------------

struct TXc12OutlinePr {
    bool ApplyStyles = false, SummaryBelow = true, SummaryRight = true, ShowOutlineSymbols = true;
    void Clear() { *this = TXc12OutlinePr(); }
};

struct TXc12PageSetupPr {
    bool AutoPageBreaks = true, FitToPage = false;
    void Clear() { *this = TXc12PageSetupPr(); }
};

struct TXc12SheetPr {
    TXc12SheetPr() { TabColor.ColorType = exctUnassigned; }
    bool SyncHorizontal = false, SyncVertical = false;
    TXLSCellArea SyncRef;
    bool TransitionEvaluation = false, TransitionEntry = false, Published_ = true;
    std::string CodeName;
    bool FilterMode = false, EnableFormatConditionsCalculation = true;
    TXc12Color TabColor;
    TXc12OutlinePr OutlinePr;
    TXc12PageSetupPr PageSetupPr;
    void Clear() { *this = TXc12SheetPr(); }
};

struct TXc12SheetFormatPr {
    int32_t BaseColWidth = 8;
    double DefaultColWidth = 0, DefaultRowHeight = 0;
    bool CustomHeight = false, ZeroHeight = false, ThickTop = false, ThickBottom = false;
    int32_t OutlineLevelRow = 0, OutlineLevelCol = 0;
    void Clear() { *this = TXc12SheetFormatPr(); }
    void Assign(const TXc12SheetFormatPr& A) { *this = A; }
};

struct TXc12SheetCalcPr {
    bool FullCalcOnLoad = false;
    void Clear() { *this = TXc12SheetCalcPr(); }
};

// ---- The worksheet --------------------------------------------------------------------------

class TXc12DataWorksheet : public TIndexObject, public TXc12Data {
public:
    TXc12DataWorksheet(TXLSClassFactory* AClassFactory, int32_t AIndex, TXc12DataSST* ASST,
                       TXc12DataStyleSheet* AStyles);
    ~TXc12DataWorksheet() override;

    TXLSClassFactory* ClassFactory() const { return FClassFactory; }
    TXc12DataSST* SST() const { return FSST; }
    TXc12DataStyleSheet* Styles() const { return FStyles; }

    // The cell store the class factory handed the sheet (spreadsheet/cells/XLSCellMMU5.h).
    TXLSCellMMU& Cells() { return *FCells; }
    TXc12Columns& Columns() { return FColumns; }
    TXc12Comments& Comments() { return FComments; }
    TXc12Tables& Tables() { return FTables; }
    TXc12SheetDrawing& Drawing() { return *FDrawing; }
    // The sheet's VML drawing; made when first asked for (an XML reader is large).
    TVrkSimpleDOM& VmlDrawing();
    rtl::TStringList& VmlDrawingRels() { return FVmlDrawingRels; }
    TXc12Hyperlinks& Hyperlinks() { return *FHyperlinks; }
    TXc12MergedCells& MergedCells() { return *FMergedCells; }
    TXc12AutoFilter& Autofilter() { return *FAutofilter; }
    TXc12CustomSheetViews& CustomSheetViews() { return FCustomSheetViews; }
    TXc12SheetViews& SheetViews() { return FSheetViews; }
    TXc12PivotTables& PivotTables() { return *FPivotTables; }
    const TXc12PivotTables& PivotTables() const { return *FPivotTables; }
    TXc12SheetPr& SheetPr() { return FSheetPr; }
    TXc12SheetFormatPr& SheetFormatPr() { return FSheetFormatPr; }
    TXc12SheetCalcPr& SheetCalcPr() { return FSheetCalcPr; }
    TXc12SheetProtection& SheetProtection() { return FSheetProtection; }
    TXc12ProtectedRanges& ProtectedRanges() { return FProtectedRanges; }
    TXc12Scenarios& Scenarios() { return FScenarios; }
    TXc12SortState& SortState() { return FSortState; }
    TXc12DataConsolidate& DataConsolidate() { return FDataConsolidate; }
    TXc12PhoneticPr& PhoneticPr() { return FPhoneticPr; }
    TXc12ConditionalFormattings& ConditionalFormatting() { return *FConditionalFormatting; }
    TXc12DataValidations& DataValidations() { return *FDataValidations; }
    TXc12PrintOptions& PrintOptions() { return FPrintOptions; }
    TXc12PageMargins& PageMargins() { return FPageMargins; }
    TXc12PageSetup& PageSetup() { return FPageSetup; }
    TXc12HeaderFooter& HeaderFooter() { return FHeaderFooter; }
    TXc12PageBreaks& RowBreaks() { return FRowBreaks; }
    TXc12PageBreaks& ColBreaks() { return FColBreaks; }
    TXc12CustomProperties& CustomProperties() { return FCustomProperties; }
    TCellRefs& CellWatches() { return FCellWatches; }
    TXc12IgnoredErrors& IgnoredErrors() { return FIgnoredErrors; }
    TXc12SmartTags& SmartTags() { return FSmartTags; }
    TXc12OleObjects& OleObjects() { return FOleObjects; }
    TXc12Controls& Controls() { return FControls; }
    TXc12WebPublishItems& WebPublishItems() { return FWebPublishItems; }

    // Relationship ids the sheet part cited for parts the package keeper holds as read: the
    // drawing, the notes' and the header/footer's VML drawings, the background picture and the
    // table parts. The writer cites each again when its part was written back under the sheet.
    struct TKeptLinks {
        std::string Drawing, LegacyDrawing, LegacyDrawingHF, Picture;
        std::vector<std::string> TableParts;
    };
    TKeptLinks KeptLinks;
    // The worksheet's extension list as read; structure edits move the ranges inside.
    TXc12SheetExtensions Extensions;
    // mc:AlternateContent the worksheet part holds among its elements (form controls and OLE
    // objects in the forms of later editions), each kept whole as read with its place among
    // the part's elements; written back there while every relationship it cites is.
    std::vector<std::pair<int, std::string>> KeptAlternates;

    // Formulas read that the cell store cannot hold (the item would pass 65,535 bytes), by row
    // and column: the cell holds the cached value, and the formula text is written back with it,
    // unchanged, as long as the cell keeps that value (Value: the cell's value as the writer
    // puts it, with its type letter in front).
    struct TKeptFormula {
        std::string Text;
        std::string Value;
    };
    std::map<std::pair<int32_t, int32_t>, TKeptFormula> KeptFormulas;
    // Formula cells, by row and column, whose text names a sheet past index 255 or is longer
    // than a file's formula may be: they stay text, and a recalculation keeps their cached value.
    enum class TFormulaLimit : std::uint8_t { Sheet, Length };
    std::map<std::pair<int32_t, int32_t>, TFormulaLimit> FormulasPastLimit;
    // A cell's metadata indexes as read (c@cm: cell metadata, such as a dynamic array formula;
    // c@vm: value metadata, such as a picture placed in the cell), by row and column. They
    // follow the cell through structure edits and go with it; the writer puts them back while
    // the cell is of the type it was read with (a value typed over it drops them).
    struct TCellMeta {
        uint32_t Cm = 0, Vm = 0;
        TXLSCellType Type = xctNone;
    };
    std::map<std::pair<int32_t, int32_t>, TCellMeta> CellMeta;

    std::string Name;
    int32_t SheetId = 0;
    TXc12Visibility State = x12vVisible;
    std::string RId; // the relationship id of the sheet part
    bool IsChartSheet = false;
    // A dialog sheet (also a chart sheet to the lists): its part is kept as read and written
    // back by the package keeper under its own relationship, never by the sheet writer.
    bool IsDialogSheet = false;

    // Adds one default sheet view.
    void SetDefaultValues();
    // Empties every member (the order of construction) and adds the default view again; name,
    // sheet id, state, relationship id and the chart- and dialog-sheet flags stay.
    void Clear();
    // The used area the cell store keeps.
    const TXLSCellArea& GetDimension() const { return FCellStore->Dimension(); }
    void SetDimension(const TXLSCellArea& AArea) { FCellStore->SetDimension(AArea); }
    // The name as formula text writes it before "!": unchanged when it is ASCII letters and
    // digits and can be read as nothing else; otherwise between apostrophes, an apostrophe
    // inside doubled.
    std::string GetQuotedName() const;

private:
    TXLSClassFactory* FClassFactory;
    TXc12DataSST* FSST;
    TXc12DataStyleSheet* FStyles;
    // In the order of construction; destroyed in reverse.
    std::unique_ptr<TXc12CellStore> FCellStore;
    TXLSCellMMU* FCells; // FCellStore as the cell layer's store
    TXc12Columns FColumns;
    TXc12Comments FComments;
    TXc12Tables FTables;
    std::unique_ptr<TXc12SheetDrawing> FDrawing;
    std::unique_ptr<TVrkSimpleDOM> FVmlDrawing; // nullptr: empty
    rtl::TStringList FVmlDrawingRels;
    std::unique_ptr<TXc12Hyperlinks> FHyperlinks;
    std::unique_ptr<TXc12MergedCells> FMergedCells;
    std::unique_ptr<TXc12AutoFilter> FAutofilter;
    TXc12CustomSheetViews FCustomSheetViews;
    TXc12SheetViews FSheetViews;
    std::unique_ptr<TXc12PivotTables> FPivotTables;
    TXc12SheetPr FSheetPr;
    TXc12SheetFormatPr FSheetFormatPr;
    TXc12SheetCalcPr FSheetCalcPr;
    TXc12SheetProtection FSheetProtection;
    TXc12ProtectedRanges FProtectedRanges;
    TXc12Scenarios FScenarios;
    TXc12SortState FSortState;
    TXc12DataConsolidate FDataConsolidate;
    TXc12PhoneticPr FPhoneticPr;
    std::unique_ptr<TXc12ConditionalFormattings> FConditionalFormatting;
    std::unique_ptr<TXc12DataValidations> FDataValidations;
    TXc12PrintOptions FPrintOptions;
    TXc12PageMargins FPageMargins;
    TXc12PageSetup FPageSetup;
    TXc12HeaderFooter FHeaderFooter;
    TXc12PageBreaks FRowBreaks, FColBreaks;
    TXc12CustomProperties FCustomProperties;
    TCellRefs FCellWatches;
    TXc12IgnoredErrors FIgnoredErrors;
    TXc12SmartTags FSmartTags;
    TXc12OleObjects FOleObjects;
    TXc12Controls FControls;
    TXc12WebPublishItems FWebPublishItems;
};

class TXc12DataWorksheets : public TIndexObjectList {
public:
    TXc12DataWorksheets(TXLSClassFactory* AClassFactory, TXc12DataSST* ASST,
                        TXc12DataStyleSheet* AStyles)
        : FClassFactory(AClassFactory), FSST(ASST), FStyles(AStyles) {}
    ~TXc12DataWorksheets() override;

    // A new sheet appended; its sheet id is ASheetId, or Count + 1 when ASheetId is negative.
    TXc12DataWorksheet* Add(int32_t ASheetId = -1);
    // A new sheet with sheet id Count + 1 inserted at AIndex; every sheet renumbered.
    TXc12DataWorksheet* Insert(int32_t AIndex);
    // ACount new sheets at AIndex, as that many Insert calls give them, in one move; the first.
    TXc12DataWorksheet* Insert(int32_t AIndex, int32_t ACount);
    // The first sheet of that name (letters folded), -1 when none.
    int32_t Find(std::string_view AName) const;
    TXc12DataWorksheet* FindSheetFromCells(const TXLSCellMMU* ACells) const;
    TXc12DataWorksheet& GetItems(int32_t AIndex) const {
        return static_cast<TXc12DataWorksheet&>(*Items(AIndex));
    }
    TXc12DataWorksheet& operator[](int32_t AIndex) const { return GetItems(AIndex); }
    // Frees every sheet, then clears the shared strings and the style sheet.
    void Clear();

private:
    std::unique_ptr<TXc12DataWorksheet> MakeSheet(int32_t AAhead = 0);
    TXLSClassFactory* FClassFactory;
    TXc12DataSST* FSST;
    TXc12DataStyleSheet* FStyles;
};

} // namespace xls
