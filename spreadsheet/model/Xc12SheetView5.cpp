// Defaults and the two look-ups of the plain worksheet parts; the printer-settings copy.
#include "spreadsheet/model/Xc12SheetView5.h"

#include "spreadsheet/model/XLSErrorManager.h"

#include <algorithm>
#include <vector>

namespace xls {

// Resets worksheet records to their defaults, copies them and answers two look-ups on page breaks.
// Defaults stand in two places, the member initialisers in the header and the Clear bodies here,
// so a changed default needs both, except where Clear assigns a freshly built object. Clear on an
// outer record goes on to the records inside it, as a sheet view does with its pane and selection
// lists. Page setup also owns a memory stream, which it fills from a caller's stream and
// duplicates on Assign.
void TXc12Selection::Clear() {
    Pane = x12pTopLeft;
    ActiveCell = TXLSCellArea{0, 0, 0, 0};
    ActiveCellId = 0;
    // The constructor runs Clear as well, which gives a new selection its single area. Emptying
    // the list first keeps it at one area however often Clear runs.
    SQRef.Clear();
    SQRef.Add(0, 0);
}

void TXc12Selection::Assign(const TXc12Selection& A) {
    Pane = A.Pane;
    ActiveCell = A.ActiveCell;
    ActiveCellId = A.ActiveCellId;
    SQRef.Assign(A.SQRef);
}

// Takes the member initialisers of a new object, so a field added to the class is reset without a
// change here.
void TXc12PivotAreaReference::Clear() {
    *this = TXc12PivotAreaReference();
}

void TXc12PivotArea::Clear() {
    Field = 0;
    Type_ = x12patNormal;
    DataOnly = true;
    LabelOnly = GrandRow = GrandCol = CacheIndex = false;
    Outline = true;
    Offset = TXLSCellArea();
    CollapsedLevelsAreSubtotals = false;
    Axis = x12aUnknown;
    FieldPosition = 0;
    References.Clear();
}

void TXc12PivotSelection::Clear() {
    Pane = x12pTopLeft;
    ShowHeader = Label_ = Data = Extendable = false;
    Axis = x12aUnknown;
    Dimension = Start = Min = Max = ActiveRow = ActiveCol = PreviousRow = PreviousCol = Click = 0;
    RId.clear();
    PivotArea.Clear();
}

void TXc12SheetView::Clear() {
    WindowProtection = ShowFormulas = RightToLeft = TabSelected = false;
    ShowGridLines = ShowRowColHeaders = ShowZeros = ShowRuler = ShowOutlineSymbols =
        DefaultGridColor = ShowWhiteSpace = true;
    View = x12svtNormal;
    TopLeftCell = TXLSCellArea();
    ColorId = 64;
    ZoomScale = 100;
    ZoomScaleNormal = ZoomScaleSheetLayoutView = ZoomScalePageLayoutView = WorkbookViewId = 0;
    Pane.Clear();
    Selection.Clear();
    PivotSelection.Clear();
}

// ---- Page setup -------------------------------------------------------------------------------

void TXc12PageSetup::SetPrinterSettings(std::unique_ptr<rtl::TStream> AStream) {
    // A null stream is the way to remove the settings.
    if (!AStream) {
        FPrinterSettings.reset();
        return;
    }
    // Counts from the current position: size 1000 at position 200 leaves 800. A position past the
    // end gives 0 instead of a negative number.
    const std::int64_t left = std::max<std::int64_t>(0, AStream->Size() - AStream->Position());
    if (left > XC12_MAX_PRINTER_SETTINGS)
        throw EXLSError("Printer settings too large: " + std::to_string(left) + " bytes");
    auto ms = std::make_unique<rtl::TMemoryStream>();
    // In blocks of up to 1 MiB until the stream ends, whatever size it reports.
    std::vector<char> buf(std::size_t(std::clamp<std::int64_t>(left, 4096, 1 << 20)));
    for (;;) {
        const std::size_t n = AStream->Read(buf.data(), buf.size());
        if (n == 0) break;
        // The limit is tested again on the bytes really read, because the stream may deliver more
        // than its reported size. Testing before the write keeps the copy within the limit.
        if (ms->Size() + std::int64_t(n) > XC12_MAX_PRINTER_SETTINGS)
            throw EXLSError("Printer settings too large");
        ms->WriteBuffer(buf.data(), n);
    }
    // Rewound so that a reader of PrinterSettings() starts at the first byte.
    ms->SetPosition(0);
    // The member changes only after the whole copy has succeeded, so an exception above leaves the
    // earlier settings in place.
    FPrinterSettings = std::move(ms);
}

void TXc12PageSetup::Clear() {
    *this = TXc12PageSetup();
}

// The unique_ptr member rules out the implicit copy, so the fields are listed by hand; a new field
// must be added here too.
void TXc12PageSetup::Assign(const TXc12PageSetup& A) {
    PaperSize = A.PaperSize;
    Scale = A.Scale;
    FirstPageNumber = A.FirstPageNumber;
    FitToWidth = A.FitToWidth;
    FitToHeight = A.FitToHeight;
    PageOrder = A.PageOrder;
    Orientation = A.Orientation;
    UsePrinterDefaults = A.UsePrinterDefaults;
    BlackAndWhite = A.BlackAndWhite;
    Draft = A.Draft;
    CellComments = A.CellComments;
    UseFirstPageNumber = A.UseFirstPageNumber;
    Errors = A.Errors;
    HorizontalDpi = A.HorizontalDpi;
    VerticalDpi = A.VerticalDpi;
    Copies = A.Copies;
    FPrinterSettings.reset();
    // Each page setup gets a stream of its own, so clearing one does not touch the other's bytes.
    if (A.FPrinterSettings)
        FPrinterSettings = std::make_unique<rtl::TMemoryStream>(A.FPrinterSettings->DataString());
}

int32_t TXc12PageBreaks::Find(int32_t AId) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[i]->Id == AId) return i;
    return -1;
}

// Both ends count and ranges may overlap: with breaks 0 to 10 and 5 to 20, the value 10 gives 2
// and 15 gives 1.
int32_t TXc12PageBreaks::Hits(int32_t AValue) const {
    return static_cast<int32_t>(std::count_if(FItems.begin(), FItems.end(), [&](const auto& b) {
        return b->Min <= AValue && AValue <= b->Max;
    }));
}

// Reset field by field because the class has no default constructor: AutoFilter needs the class
// factory.
void TXc12CustomSheetView::Clear() {
    GUID.clear();
    Scale = 100;
    ColorId = 64;
    ShowPageBreaks = ShowFormulas = false;
    ShowGridLines = ShowRowCol = OutlineSymbols = ZeroValues = true;
    FitToPage = PrintArea = Filter = ShowAutoFilter = HiddenRows = HiddenColumns = false;
    State = x12ssVisible;
    FilterUnique = false;
    View = x12svtNormal;
    ShowRuler = true;
    TopLeftCell = TXLSCellArea();
    Pane.Clear();
    Selection.Clear();
    RowBreaks.Clear();
    ColBreaks.Clear();
    PageMargins.Clear();
    PrintOptions.Clear();
    PageSetup.Clear();
    HeaderFooter.Clear();
    AutoFilter.Clear();
}

// ---- Protection and scenarios -----------------------------------------------------------------

void TXc12ProtectedRange::Clear() {
    Password = 0;
    AlgorithmName.clear(), HashValue.clear(), SaltValue.clear();
    SpinCount = 0;
    Sqref.Clear();
    Name.clear();
    SecurityDescriptor.clear();
}

TXc12InputCell* Tx12InputCells::Add(std::string_view ARef) {
    TXc12InputCell* c = Add();
    // Parsed into locals, so a reference that fails halfway cannot leave a partial position in the
    // cell.
    int32_t col = 0, row = 0;
    if (RefStrToColRow(ARef, col, row)) {
        c->Col = col;
        c->Row = row;
    }
    return c;
}

void TXc12Scenario::Clear() {
    Name.clear();
    Locked = Hidden = false;
    User.clear();
    Comment.clear();
    InputCells.Clear();
}

void TXc12Scenarios::Clear() {
    // The base class must be named: a plain Clear() would call this override again without end.
    TXc12List::Clear();
    Current = Show = 0;
    Sqref.Clear();
}

// ---- Other parts ------------------------------------------------------------------------------

void TXc12DataConsolidate::Clear() {
    Function = x12dcfSum;
    LeftLabels = TopLabels = Link = false;
    DataRefs.Clear();
}

void TXc12CellSmartTag::Clear() {
    TXc12List::Clear();
    Type_ = 0;
    Deleted = XmlBased = false;
}

void TXc12CellSmartTags::Clear() {
    TXc12List::Clear();
    Ref.Clear();
}

void TXc12IgnoredError::Clear() {
    Sqref.Clear();
    EvalError = TwoDigitTextYear = NumberStoredAsText = Formula = FormulaRange = UnlockedFormula =
        EmptyCellReference = ListDataValidation = CalculatedColumn = false;
}

} // namespace xls
