// The plain parts of a worksheet that mirror elements of the sheet part one to one: views with
// panes and selections, pivot selections, custom views, page setup with its printer settings,
// print options, margins, header and footer, page breaks, protection, protected ranges,
// scenarios, consolidation, smart tags, web publish items, controls, OLE objects, ignored
// errors, custom and phonetic properties. Each record's defaults are the schema defaults of the
// attributes of the same names; Clear restores them.
#pragma once

#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include "platform/rtl/Streams.h"

#include <cstdint>
#include <memory>
#include <string>

namespace xls {

// ---- Views ----------------------------------------------------------------------------------

enum TXc12SheetViewType : std::uint8_t { x12svtNormal, x12svtPageBreakPreview, x12svtPageLayout };
enum TXc12PaneEnum : std::uint8_t { x12pBottomRight, x12pTopRight, x12pBottomLeft, x12pTopLeft };
enum TXc12PaneState : std::uint8_t { x12psSplit, x12psFrozen, x12psFrozenSplit };
enum TXc12Axis : std::uint8_t {
    x12aAxisRow,
    x12aAxisCol,
    x12aAxisPage,
    x12aAxisValues,
    x12aUnknown
};
enum TXc12PivotAreaType : std::uint8_t {
    x12patNone,
    x12patNormal,
    x12patData,
    x12patAll,
    x12patOrigin,
    x12patButton,
    x12patTopRight
};
enum TXc12SheetState : std::uint8_t { x12ssVisible, x12ssHidden, x12ssVeryHidden };

struct TXc12Pane {
    double XSplit = 0, YSplit = 0;
    TXLSCellArea TopLeftCell;
    TXc12PaneEnum ActivePane = x12pTopLeft;
    TXc12PaneState State = x12psSplit;
    bool Excel97 = false;
    void Clear() { *this = TXc12Pane(); }
    void Assign(const TXc12Pane& A) { *this = A; }
};

class TXc12Selection {
public:
    TXc12Selection() { Clear(); }
    TXc12PaneEnum Pane = x12pTopLeft;
    TXLSCellArea ActiveCell{0, 0, 0, 0};
    int32_t ActiveCellId = 0;
    TCellAreas SQRef; // exactly A1 by default
    void Clear();
    void Assign(const TXc12Selection& A);
};
using TXc12Selections = TXc12List<TXc12Selection>;

class TXc12PivotAreaReference {
public:
    int32_t Field = 0;
    bool Selected = true, ByPosition = false, Relative = false, DefaultSubtotal = false,
         SumSubtotal = false, CountASubtotal = false, AvgSubtotal = false, MaxSubtotal = false,
         MinSubtotal = false, ProductSubtotal = false, CountSubtotal = false,
         StdDevSubtotal = false, StdDevPSubtotal = false, VarSubtotal = false, VarPSubtotal = false;
    TIntegerList Values;
    void Clear();
};
using TXc12PivotAreaReferences = TXc12List<TXc12PivotAreaReference>;

class TXc12PivotArea {
public:
    int32_t Field = 0;
    TXc12PivotAreaType Type_ = x12patNormal;
    bool DataOnly = true, LabelOnly = false, GrandRow = false, GrandCol = false, CacheIndex = false,
         Outline = true;
    TXLSCellArea Offset;
    bool CollapsedLevelsAreSubtotals = false;
    TXc12Axis Axis = x12aUnknown;
    int32_t FieldPosition = 0;
    TXc12PivotAreaReferences References;
    void Clear();
};

class TXc12PivotSelection {
public:
    TXc12PaneEnum Pane = x12pTopLeft;
    bool ShowHeader = false, Label_ = false, Data = false, Extendable = false;
    int32_t Count = 0; // kept by Clear
    TXc12Axis Axis = x12aUnknown;
    int32_t Dimension = 0, Start = 0, Min = 0, Max = 0, ActiveRow = 0, ActiveCol = 0,
            PreviousRow = 0, PreviousCol = 0, Click = 0;
    std::string RId;
    TXc12PivotArea PivotArea;
    void Clear();
};
using TXc12PivotSelections = TXc12List<TXc12PivotSelection>;

class TXc12SheetView {
public:
    bool WindowProtection = false, ShowFormulas = false, ShowGridLines = true,
         ShowRowColHeaders = true, ShowZeros = true, RightToLeft = false, TabSelected = false,
         ShowRuler = true, ShowOutlineSymbols = true, DefaultGridColor = true,
         ShowWhiteSpace = true;
    TXc12SheetViewType View = x12svtNormal;
    TXLSCellArea TopLeftCell;
    int32_t ColorId = 64, ZoomScale = 100, ZoomScaleNormal = 0, ZoomScaleSheetLayoutView = 0,
            ZoomScalePageLayoutView = 0, WorkbookViewId = 0;
    TXc12Pane Pane;
    TXc12Selections Selection;
    TXc12PivotSelections PivotSelection;
    bool ZoomToFit = false; // kept by Clear
    void Clear();
};
using TXc12SheetViews = TXc12List<TXc12SheetView>;

// ---- Printing -------------------------------------------------------------------------------

enum TXc12PageOrder : std::uint8_t { x12poDownThenOver, x12poOverThenDown };
enum TXc12Orientation : std::uint8_t { x12oDefault, x12oPortrait, x12oLandscape };
enum TXc12CellComments : std::uint8_t { x12ccNone, x12ccAsDisplayed, x12ccAtEnd };
enum TXc12PrintError : std::uint8_t { x12peDisplayed, x12peBlank, x12peDash, x12peNA };

// The largest printer-settings part taken over: the package layer's bound on one entry.
constexpr std::int64_t XC12_MAX_PRINTER_SETTINGS = std::int64_t(512) << 20;

class TXc12PageSetup {
public:
    int32_t PaperSize = 0, Scale = 100, FirstPageNumber = 1, FitToWidth = 1, FitToHeight = 1;
    TXc12PageOrder PageOrder = x12poDownThenOver;
    TXc12Orientation Orientation = x12oPortrait;
    bool UsePrinterDefaults = true, BlackAndWhite = false, Draft = false;
    TXc12CellComments CellComments = x12ccNone;
    bool UseFirstPageNumber = false;
    TXc12PrintError Errors = x12peDisplayed;
    int32_t HorizontalDpi = 600, VerticalDpi = 600, Copies = 1;

    // The sheet's printer-settings part, nullptr when none.
    rtl::TMemoryStream* PrinterSettings() const { return FPrinterSettings.get(); }
    // Takes the stream over: its bytes from the position to the end replace earlier settings.
    // More than XC12_MAX_PRINTER_SETTINGS bytes raise EXLSError and change nothing.
    void SetPrinterSettings(std::unique_ptr<rtl::TStream> AStream);
    void Clear();
    void Assign(const TXc12PageSetup& A);

private:
    std::unique_ptr<rtl::TMemoryStream> FPrinterSettings;
};

struct TXc12PrintOptions {
    bool HorizontalCentered = false, VerticalCentered = false, Headings = false, GridLines = false,
         GridLinesSet = true;
    void Clear() { *this = TXc12PrintOptions(); }
    void Assign(const TXc12PrintOptions& A) { *this = A; }
};

// Inches.
struct TXc12PageMargins {
    double Left = 0.7, Right = 0.7, Top = 0.75, Bottom = 0.75, Header = 0.3, Footer = 0.3;
    void Clear() { *this = TXc12PageMargins(); }
    void Assign(const TXc12PageMargins& A) { *this = A; }
};

struct TXc12HeaderFooter {
    bool DifferentOddEven = false, DifferentFirst = false, ScaleWithDoc = true,
         AlignWithMargins = true;
    std::string OddHeader, OddFooter, EvenHeader, EvenFooter, FirstHeader, FirstFooter;
    void Clear() { *this = TXc12HeaderFooter(); }
    void Assign(const TXc12HeaderFooter& A) { *this = A; }
};

struct TXc12Break {
    int32_t Id = 0, Min = 0, Max = 0;
    bool Man = false, Pt = false;
    void Clear() { *this = TXc12Break(); }
    void Assign(const TXc12Break& A) { *this = A; }
};

class TXc12PageBreaks : public TXc12List<TXc12Break> {
public:
    // The index of the first break of that id, -1 when none.
    int32_t Find(int32_t AId) const;
    // How many breaks have Min <= AValue <= Max.
    int32_t Hits(int32_t AValue) const;
    void Assign(const TXc12PageBreaks& A) { AssignItems(A); }
};

class TXc12CustomSheetView {
public:
    explicit TXc12CustomSheetView(TXLSClassFactory* AClassFactory) : AutoFilter(AClassFactory) {}
    std::string GUID;
    int32_t Scale = 100, ColorId = 64;
    bool ShowPageBreaks = false, ShowFormulas = false, ShowGridLines = true, ShowRowCol = true,
         OutlineSymbols = true, ZeroValues = true, FitToPage = false, PrintArea = false,
         Filter = false, ShowAutoFilter = false, HiddenRows = false, HiddenColumns = false;
    TXc12SheetState State = x12ssVisible;
    bool FilterUnique = false;
    TXc12SheetViewType View = x12svtNormal;
    bool ShowRuler = true;
    TXLSCellArea TopLeftCell;
    TXc12Pane Pane;
    TXc12Selection Selection;
    TXc12PageBreaks RowBreaks, ColBreaks;
    TXc12PageMargins PageMargins;
    TXc12PrintOptions PrintOptions;
    TXc12PageSetup PageSetup;
    TXc12HeaderFooter HeaderFooter;
    TXc12AutoFilter AutoFilter;
    void Clear();
};

class TXc12CustomSheetViews : public TXc12List<TXc12CustomSheetView> {
public:
    explicit TXc12CustomSheetViews(TXLSClassFactory* AClassFactory)
        : FClassFactory(AClassFactory) {}
    TXc12CustomSheetView* Add() {
        return Append(std::make_unique<TXc12CustomSheetView>(FClassFactory));
    }

private:
    TXLSClassFactory* FClassFactory;
};

// ---- Protection and scenarios ---------------------------------------------------------------

// Sheet true: the sheet is protected; each other flag true: that action is locked while it is.
struct TXc12SheetProtection {
    uint16_t Password = 0; // the legacy 16-bit verifier, 0: no password
    // The hashed password of later file editions, kept exactly as the file states it (never
    // computed or checked here): the algorithm's name, hash and salt in Base64, the rounds.
    std::string AlgorithmName, HashValue, SaltValue;
    uint32_t SpinCount = 0;
    bool Sheet = false, Objects = false, Scenarios = false, FormatCells = true,
         FormatColumns = true, FormatRows = true, InsertColumns = true, InsertRows = true,
         InsertHyperlinks = true, DeleteColumns = true, DeleteRows = true,
         SelectLockedCells = false, Sort = true, AutoFilter = true, PivotTables = true,
         SelectUnlockedCells = false;
    // The verifier of the text in Windows-1252 (characters outside it count as '?'); a hashed
    // password read before gives way to it.
    void SetPasswordAsString(std::string_view AText) {
        Password = MakePasswordHash(AText);
        AlgorithmName.clear(), HashValue.clear(), SaltValue.clear();
        SpinCount = 0;
    }
    bool HasPassword() const { return Password != 0 || !HashValue.empty(); }
    void Clear() { *this = TXc12SheetProtection(); }
    void Assign(const TXc12SheetProtection& A) { *this = A; }
};

class TXc12ProtectedRange {
public:
    uint32_t Password = 0;
    std::string AlgorithmName, HashValue, SaltValue; // the hashed password, as read
    uint32_t SpinCount = 0;
    TCellAreas Sqref;
    std::string Name, SecurityDescriptor;
    void Clear();
};
using TXc12ProtectedRanges = TXc12List<TXc12ProtectedRange>;

struct TXc12InputCell {
    int32_t Row = 0, Col = 0;
    bool Deleted = false, Undone = false;
    std::string Val;
    int32_t NumFmtId = 0;
    void Clear() { *this = TXc12InputCell(); }
};

class Tx12InputCells : public TXc12List<TXc12InputCell> {
public:
    using TXc12List::Add;
    // A new input cell at the A1 reference (column and row 0 when it does not parse).
    TXc12InputCell* Add(std::string_view ARef);
};

class TXc12Scenario {
public:
    std::string Name;
    bool Locked = false, Hidden = false;
    int32_t Count = 0; // kept by Clear
    std::string User, Comment;
    Tx12InputCells InputCells;
    void Clear();
};

class TXc12Scenarios : public TXc12List<TXc12Scenario> {
public:
    int32_t Current = 0, Show = 0;
    TCellAreas Sqref;
    // Removes the scenarios and empties the areas.
    void Clear() override;
};

// ---- Other parts ----------------------------------------------------------------------------

enum TXc12DataConsolidateFunction : std::uint8_t {
    x12dcfAverage,
    x12dcfCount,
    x12dcfCountNums,
    x12dcfMax,
    x12dcfMin,
    x12dcfProduct,
    x12dcfStdDev,
    x12dcfStdDevp,
    x12dcfSum,
    x12dcfVar,
    x12dcfVarp
};

struct TXc12DataRef {
    TXLSCellArea Ref;
    std::string Name, Sheet, RId;
    void Clear() { *this = TXc12DataRef(); }
};
using TXc12DataRefs = TXc12List<TXc12DataRef>;

class TXc12DataConsolidate {
public:
    TXc12DataConsolidateFunction Function = x12dcfSum;
    bool LeftLabels = false, TopLabels = false, Link = false;
    TXc12DataRefs DataRefs;
    void Clear();
};

struct TXc12CellSmartTagPr {
    std::string Key, Val;
};

class TXc12CellSmartTag : public TXc12List<TXc12CellSmartTagPr> {
public:
    int32_t Type_ = 0;
    bool Deleted = false, XmlBased = false;
    void Clear() override;
};

class TXc12CellSmartTags : public TXc12List<TXc12CellSmartTag> {
public:
    TCellRef Ref;
    void Clear() override;
};
using TXc12SmartTags = TXc12List<TXc12CellSmartTags>;

enum TXc12WebSourceType : std::uint8_t {
    x12wstSheet,
    x12wstPrintArea,
    x12wstAutoFilter,
    x12wstRange,
    x12wstChart,
    x12wstPivotTable,
    x12wstQuery,
    x12wstLabel
};

struct TXc12WebPublishItem {
    int32_t Id = 0;
    std::string DivId;
    TXc12WebSourceType SourceType = x12wstSheet;
    TCellRef SourceRef;
    std::string SourceObject, DestinationFile, Title;
    bool AutoRepublish = false;
    void Clear() { *this = TXc12WebPublishItem(); }
};
using TXc12WebPublishItems = TXc12List<TXc12WebPublishItem>;

struct TXc12Control {
    int32_t ShapeId = 0;
    std::string RId, Name;
    void Clear() { *this = TXc12Control(); }
};
using TXc12Controls = TXc12List<TXc12Control>;

enum TXc12DvAspect : std::uint8_t { x12daDVASPECT_CONTENT, x12daDVASPECT_ICON };
enum TXc12OleUpdate : std::uint8_t { x12ouOLEUPDATE_ALWAYS, x12ouOLEUPDATE_ONCALL };

struct TXc12OleObject {
    std::string ProgId;
    TXc12DvAspect DvAspect = x12daDVASPECT_CONTENT;
    std::string Link;
    TXc12OleUpdate OleUpdate = x12ouOLEUPDATE_ALWAYS;
    bool AutoLoad = false;
    int32_t ShapeId = 0;
    std::string RId;
    void Clear() { *this = TXc12OleObject(); }
};
using TXc12OleObjects = TXc12List<TXc12OleObject>;

class TXc12IgnoredError {
public:
    TCellAreas Sqref;
    bool EvalError = false, TwoDigitTextYear = false, NumberStoredAsText = false, Formula = false,
         FormulaRange = false, UnlockedFormula = false, EmptyCellReference = false,
         ListDataValidation = false, CalculatedColumn = false;
    void Clear();
};
using TXc12IgnoredErrors = TXc12List<TXc12IgnoredError>;

struct TXc12CustomProperty {
    std::string Name, RId;
    void Clear() { *this = TXc12CustomProperty(); }
};
using TXc12CustomProperties = TXc12List<TXc12CustomProperty>;

enum TXc12PhoneticType : std::uint8_t {
    x12ptHalfwidthKatakana,
    x12ptFullwidthKatakana,
    x12ptHiragana,
    x12ptNoConversion
};
enum TXc12PhoneticAlignment : std::uint8_t {
    x12paNoControl,
    x12paLeft,
    x12paCenter,
    x12paDistributed
};

struct TXc12PhoneticPr {
    int32_t FontId = 0;
    TXc12PhoneticType Type = x12ptFullwidthKatakana;
    TXc12PhoneticAlignment Alignment = x12paLeft;
    void Clear() { *this = TXc12PhoneticPr(); }
};

} // namespace xls
