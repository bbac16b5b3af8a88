// The worksheet's panes, cell-lock test and sheet properties, read and written on the data
// worksheet's view, sheet and protection records.
#include "spreadsheet/api/XLSWorksheet5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSPane5.h"
#include "spreadsheet/api/XLSPrintSettings5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>

namespace xls {

namespace {

// Reports a warning through the manager's errors, or raises it without them.
void Report(TXc12Manager* AManager, const std::string& AText, int32_t ANumber) {
    // With an error manager the warning is recorded and control comes back, so a caller must still
    // return by itself; without one the exception ends the call. SetName and FillRandom both
    // return right after reporting, so neither path changes the sheet.
    if (TXLSErrorManager* errors = AManager->Errors())
        errors->Warning(AText, ANumber);
    else
        throw EXLSError(TXLSErrorManager::GetErrorText(AText, ANumber), ANumber);
}

// A name other programs accept: 1 to 31 UTF-16 units, none of : \ / ? * [ ], no apostrophe
// at either end.
bool ValidSheetName(std::string_view AName) {
    // The empty test has to stay first, because front and back below are undefined on an empty
    // view. Length counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // uses two of the 31.
    if (AName.empty() || rtl::Utf16Length(AName) > 31) return false;
    if (AName.find_first_of(":\\/?*[]") != std::string_view::npos) return false;
    return AName.front() != '\'' && AName.back() != '\'';
}

} // namespace

// Built once, with the address of the pane record inside the current view. Pointing FXc12SheetView
// at another view later would not rebuild the wrapper.
TXLSPane& TXLSWorksheet::Pane() {
    if (!FPane) FPane = std::make_unique<TXLSPane>(&FXc12SheetView->Pane);
    return *FPane;
}

TXLSSheetProtection& TXLSWorksheet::Protection() {
    if (!FProtection)
        FProtection = std::make_unique<TXLSSheetProtection>(&FXc12Sheet->SheetProtection());
    return *FProtection;
}

// Made on first use; the print names are local to the sheet's position at each call.
TXLSPrintSettings& TXLSWorksheet::PrintSettings() {
    if (!FPrintSettings)
        FPrintSettings = std::make_unique<TXLSPrintSettings>(
            FXc12Sheet, &FManager->Workbook().DefinedNames(), Index());
    FPrintSettings->SetSheetIndex(Index());
    return *FPrintSettings;
}

// The counts double as the zero-based position of the first scrolling cell. FreezePanes(1, 2)
// holds column 0 and rows 0 and 1 in place, and the scrolling part starts at column 1, row 2.
void TXLSWorksheet::FreezePanes(int32_t AColumns, int32_t ARows) {
    TXLSPane& p = Pane();
    // Cleared before any setter runs, so that nothing of an earlier split or freeze mixes with the
    // new values. UnfreezePanes relies on this same call alone.
    p.Clear();
    p.SetSplitColX(AColumns);
    p.SetSplitRowY(ARows);
    p.SetLeftCol(AColumns);
    p.SetTopRow(ARows);
    p.SetActivePane(apBottomLeft);
    p.SetPaneType(ptFrozen);
}

void TXLSWorksheet::UnfreezePanes() {
    Pane().Clear();
}

void TXLSWorksheet::SplitPanes(double APointsWidth, double APointsHeight) {
    TXLSPane& p = Pane();
    p.Clear();
    // Set directly on the record, and only after Clear so that the reset cannot undo it: the pane
    // starts at the sheet's first cell, where FreezePanes starts it behind the frozen part.
    FXc12SheetView->Pane.TopLeftCell = {0, 0, 0, 0};
    // Split positions are kept in twentieths of a point, so a width of 72 points is stored as
    // 1440. For a frozen pane the same field holds a number of columns instead.
    p.SetSplitColX(APointsWidth * 20);
    p.SetSplitRowY(APointsHeight * 20);
    p.SetActivePane(apTopLeft);
    p.SetPaneType(ptSplit);
}

// A sheet counts as protected by its Sheet flag, with or without a password.
bool TXLSWorksheet::IsCellLocked(int32_t ACol, int32_t ARow) const {
    // Lock bits in the formats have no effect until the sheet is protected, so the cell is not
    // even looked up before that.
    if (!FXc12Sheet->SheetProtection().Sheet) return false;
    TXLSCellItem c;
    // A position without a cell can still be locked: it is judged by the default style for that
    // column and row.
    const int32_t style = FindItem(ACol, ARow, c) ? FCells->GetStyle(c) : DefaultStyle(ACol, ARow);
    // A negative style index is read as format 0, which keeps the lookup in range. If no format
    // comes back, the cell counts as unlocked.
    const TXc12XF* xf = FManager->StyleSheet().XFs().Items(std::max(style, 0));
    return xf && (xf->Protection() & CellProtectionBit(cpLocked));
}

// Refused with warning 4011 when other programs would refuse the name, with 3003 when a sheet
// (this one included) bears it already, letters folded; either leaves the name unchanged.
void TXLSWorksheet::SetName(std::string_view AValue) {
    // A longer name keeps its first 31 characters, the most a sheet name may have.
    const std::string name = rtl::Utf16Copy(AValue, 0, 31);
    // The check sees the shortened name, so a 40-character name whose 31st character is an
    // apostrophe is refused even though its full text ends differently.
    if (!ValidSheetName(name)) {
        Report(FManager, name, 4011);
        return;
    }
    if (FOwner->SheetByName(name)) {
        Report(FManager, name, 3003);
        return;
    }
    // Formulas still held as text mention sheets by name, so they are compiled while the old name
    // can still be found. Renaming first would leave them pointing at a name no sheet has.
    if (!FOwner->Compiled()) FOwner->CompileFormulas();
    // The assignment is handed over as a callback, which lets RenameInFormulaTexts work on both
    // sides of the moment the name changes. Setting Name outside it would bypass the update of
    // formula texts.
    FOwner->RenameInFormulaTexts([&] { FXc12Sheet->Name = name; });
}

uint32_t TXLSWorksheet::TabColor() const {
    // The mask drops the alpha byte, so a stored 0xFFFF0000 is returned as 0xFF0000.
    return FXc12Sheet->SheetPr().TabColor.ARGB & 0xFFFFFF;
}

void TXLSWorksheet::SetTabColor(uint32_t AValue) {
    RGBColorToXc12(FXc12Sheet->SheetPr().TabColor, AValue);
}

int32_t TXLSWorksheet::LeftCol() const {
    const TXc12SheetViews& views = FXc12Sheet->SheetViews();
    // Column 0 stands in both for a sheet without views and for a view whose top left cell is
    // unset, which is held as a negative column.
    return views.Count() == 0 ? 0 : std::max(views.Items(0).TopLeftCell.Col1, 0);
}

void TXLSWorksheet::SetLeftCol(int32_t AValue) {
    TXLSCellArea& c = FXc12SheetView->TopLeftCell;
    c.Col1 = c.Col2 = AValue;
    // Setting one coordinate must not leave the other negative, or the area would name no cell.
    // From an unset area, SetLeftCol(5) gives column 5, row 0; a row already set is kept.
    // SetTopRow mirrors this.
    if (c.Row1 < 0) c.Row1 = c.Row2 = 0;
}

int32_t TXLSWorksheet::TopRow() const {
    return std::max(FXc12SheetView->TopLeftCell.Row1, 0);
}

void TXLSWorksheet::SetTopRow(int32_t AValue) {
    TXLSCellArea& c = FXc12SheetView->TopLeftCell;
    c.Row1 = c.Row2 = AValue;
    if (c.Col1 < 0) c.Col1 = c.Col2 = 0;
}

int32_t TXLSWorksheet::Zoom() const {
    const TXc12SheetViews& views = FXc12Sheet->SheetViews();
    return views.Count() == 0 ? 100 : views.Items(0).ZoomScale;
}

void TXLSWorksheet::SetZoom(int32_t AValue) {
    FXc12SheetView->ZoomScale = AValue;
}

void TXLSWorksheet::SetZoomPreview(int32_t AValue) {
    // Kept apart from the normal zoom: Zoom does not read this field and SetZoom does not change
    // it.
    FXc12SheetView->ZoomScalePageLayoutView = AValue;
}

TXLSSheetOptions TXLSWorksheet::Options() const {
    const TXc12SheetView& v = *FXc12SheetView;
    TXLSSheetOptions o = 0;
    // The so constants are bit positions, not masks, so each must be shifted before it is tested
    // or combined.
    if (v.ShowGridLines) o |= 1u << soGridlines;
    if (v.ShowRowColHeaders) o |= 1u << soRowColHeadings;
    if (v.ShowFormulas) o |= 1u << soShowFormulas;
    if (v.ShowZeros) o |= 1u << soShowZeros;
    return o;
}

void TXLSWorksheet::SetOptions(TXLSSheetOptions AValue) {
    TXc12SheetView& v = *FXc12SheetView;
    // All four flags are overwritten, so an option missing from AValue is switched off. To change
    // one, start from Options() and alter its bit.
    v.ShowGridLines = AValue & (1u << soGridlines);
    v.ShowRowColHeaders = AValue & (1u << soRowColHeadings);
    v.ShowFormulas = AValue & (1u << soShowFormulas);
    v.ShowZeros = AValue & (1u << soShowZeros);
}

TWorkspaceOptions TXLSWorksheet::WorkspaceOptions() const {
    const TXc12SheetPr& p = FXc12Sheet->SheetPr();
    TWorkspaceOptions o = 0;
    // These bits come from two records, page setup and outline. SetWorkspaceOptions must use the
    // same pairing of bit and field, or a value read and written back would alter the sheet.
    if (p.PageSetupPr.AutoPageBreaks) o |= 1u << woShowAutoBreaks;
    if (p.OutlinePr.ApplyStyles) o |= 1u << woApplyStyles;
    if (p.OutlinePr.SummaryBelow) o |= 1u << woRowSumsBelow;
    if (p.OutlinePr.SummaryRight) o |= 1u << woColSumsRight;
    if (p.PageSetupPr.FitToPage) o |= 1u << woFitToPage;
    if (p.OutlinePr.ShowOutlineSymbols) o |= 1u << woOutlineSymbols;
    return o;
}

void TXLSWorksheet::SetWorkspaceOptions(TWorkspaceOptions AValue) {
    TXc12SheetPr& p = FXc12Sheet->SheetPr();
    p.PageSetupPr.AutoPageBreaks = AValue & (1u << woShowAutoBreaks);
    p.OutlinePr.ApplyStyles = AValue & (1u << woApplyStyles);
    p.OutlinePr.SummaryBelow = AValue & (1u << woRowSumsBelow);
    p.OutlinePr.SummaryRight = AValue & (1u << woColSumsRight);
    p.PageSetupPr.FitToPage = AValue & (1u << woFitToPage);
    p.OutlinePr.ShowOutlineSymbols = AValue & (1u << woOutlineSymbols);
}

TXc12Visibility TXLSWorksheet::Visibility() const {
    return FXc12Sheet->State;
}

void TXLSWorksheet::SetVisibility(TXc12Visibility AValue) {
    FXc12Sheet->State = AValue;
}

bool TXLSWorksheet::TabSelected() const {
    return FXc12SheetView->TabSelected;
}

void TXLSWorksheet::SetTabSelected(bool) {
    FXc12SheetView->TabSelected = true;
}

void TXLSWorksheet::SetIgnoreErrorNumbersAsText(bool) {
    TXc12IgnoredErrors& list = FXc12Sheet->IgnoredErrors();
    // Earlier entries are dropped, whatever they covered, and replaced by a single one whose range
    // spans the whole sheet.
    list.Clear();
    TXc12IgnoredError* e = list.Add();
    e->Sqref.Add(0, 0, XLS_MAXCOL, XLS_MAXROW);
    e->NumberStoredAsText = true;
}

int32_t TXLSWorksheet::DefaultColWidth() const {
    // The stored width may have a fraction, which is lost here: 9.14 reads as 9, and passing that
    // to SetDefaultColWidth stores 9.
    return static_cast<int32_t>(rtl::Round(FXc12Sheet->SheetFormatPr().DefaultColWidth));
}

void TXLSWorksheet::SetDefaultColWidth(int32_t AValue) {
    FXc12Sheet->SheetFormatPr().DefaultColWidth = AValue;
}

int32_t TXLSWorksheet::DefaultRowHeight() const {
    const double h = FXc12Sheet->SheetFormatPr().DefaultRowHeight;
    // A height of zero or less counts as not set and yields 300; the record itself is left as it
    // is.
    return h > 0 ? static_cast<int32_t>(rtl::Round(h)) : 300;
}

void TXLSWorksheet::SetDefaultRowHeight(int32_t AValue) {
    FXc12Sheet->SheetFormatPr().DefaultRowHeight = AValue;
}

bool TXLSWorksheet::RecalcFormulas() const {
    return FXc12Sheet->SheetCalcPr().FullCalcOnLoad;
}

void TXLSWorksheet::SetRecalcFormulas(bool AValue) {
    FXc12Sheet->SheetCalcPr().FullCalcOnLoad = AValue;
}

void TXLSWorksheet::GetShapePixelSize(const TXLSShapeAnchor& AShape, int32_t& AWidth,
                                      int32_t& AHeight) {
    FDrawing->ShapePixelSize(AShape, AWidth, AHeight);
}

// An area that does not parse changes nothing and reports warning 3004.
void TXLSWorksheet::FillRandom(std::string_view AArea, int32_t AValue) {
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!AreaStrToColRow(AArea, c1, r1, c2, r2)) {
        Report(FManager, std::string(AArea), 3004);
        return;
    }
    // Seeded once per thread, so later calls continue the sequence instead of restarting it, and
    // threads share no generator state.
    static thread_local std::mt19937 random{std::random_device{}()};
    // Both bounds are inclusive, hence the minus one: 10 draws from 0 to 9. The distribution
    // requires its upper bound not to fall below the lower, so zero or a negative AValue is raised
    // to an upper bound of 0 and fills the area with zeros.
    std::uniform_int_distribution<int32_t> pick(0, std::max(AValue - 1, 0));
    for (int32_t r = r1; r <= r2; ++r)
        for (int32_t c = c1; c <= c2; ++c)
            SetAsFloat(c, r, pick(random));
}

} // namespace xls
