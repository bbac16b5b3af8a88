// The package reader's worksheets: the part with its streamed columns, rows, cells, merged
// areas and hyperlinks, each stored into the data worksheet as the parser hands it over.
#include "spreadsheet/io/XLSReadXLSX5.h"

#include "spreadsheet/io/XLSExtensionsXLSX.h"
#include "spreadsheet/io/XLSPivotParts5.h"
#include "spreadsheet/io/XLSSheetViewsXLSX.h"
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/SmlModel.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace xls {

namespace {

// A read bit tells whether the item was present in the part at all. It separates a missing value
// from an empty one, and a missing position from a position of 0.
constexpr int kCellR = 0, kCellS = 1, kCellV = 6; // read bits of TCT_Cell
constexpr int kRowR = 0;                          // read bit of TCT_Row
// In the model's twentieths of a point this is 8190, well below the 0xFFFF that OnRow stores for a
// row without a height.
constexpr double kMaxRowHeight = 409.5;           // points
constexpr int kMaxOutlineLevel = 7;

// The result is a view into the caller's text, so it lives no longer than that text does.
std::string_view Trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The invariant form ('.' decimals, exponent allowed); false when the text is no number.
bool ToFloat(std::string_view s, double& v) {
    // Blanks and one plus sign are removed because from_chars refuses both: " +1.5E3 " gives 1500.
    // A text of just "+" is empty afterwards and fails.
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double r = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), r);
    // The number must fill the whole text and be finite, so "12abc", "1e999" and "nan" all fail. v
    // is then 0, which StoreValue stores as the cell's number after its warning.
    bool ok = !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(r);
    v = ok ? r : 0;
    return ok;
}

// Whatever is not one of the three true texts counts as false, without a notice to the caller.
bool ToBool(std::string_view s) {
    std::string l(s);
    for (char& c : l)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return l == "true" || l == "1" || l == "t";
}

// v is meaningful only when the result is true: for "abc" it keeps the caller's value, while "12x"
// leaves 12 in it and still returns false. Negative numbers pass, so callers check the range
// themselves.
bool ToIndex(std::string_view s, int64_t& v) {
    s = Trim(s);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Rounds half to even, as the row heights of the model.
int32_t RoundEven(double v) {
    // nearbyint follows the current rounding mode, which by default takes halves to the even
    // neighbour: 302.5 becomes 302 and 303.5 becomes 304. std::round would give 303 for the first.
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

// ---- The part ------------------------------------------------------------------------------

namespace {

// The metadata indexes read take the type of the cell they sit on; those of a cell the store
// did not keep go.
void TypeCellMeta(TXc12DataWorksheet& ASheet) {
    TXLSCellMMU& cells = ASheet.Cells();
    for (auto it = ASheet.CellMeta.begin(); it != ASheet.CellMeta.end();) {
        TXLSCellItem item;
        if (!cells.FindCell(it->first.second, it->first.first, item)) {
            // erase hands back the next entry. Advancing the erased iterator would be undefined,
            // so the increment stands only on the path that keeps the entry.
            it = ASheet.CellMeta.erase(it);
            continue;
        }
        it->second.Type = cells.CellType(item);
        ++it;
    }
}

void CarryProtection(const sml::TCT_SheetProtection& e, TXc12SheetProtection& m) {
    sml::Carry(e, m);
    // Set after Carry, so this value, narrowed to 16 bits, is the one that stands.
    m.Password = static_cast<uint16_t>(e.FPassword);
}

void CarryValidations(const sml::TCT_DataValidations& e, TXc12DataValidations& m) {
    m.DisablePrompts = e.FDisablePrompts;
    m.XWindow = static_cast<int32_t>(e.FXWindow);
    m.YWindow = static_cast<int32_t>(e.FYWindow);
    const auto& list = e.FDataValidationVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_DataValidation& v = *list[i];
        TXc12DataValidation* dv = m.AddDV();
        sml::Carry(v, *dv);
        // One validation can cover several areas; the text lists them and is split into the
        // model's list here.
        dv->Sqref.SetDelimitedText(v.FSqref);
    }
}

void CarryIgnoredErrors(const sml::TCT_IgnoredErrors& e, TXc12IgnoredErrors& m) {
    const auto& list = e.FIgnoredErrorVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_IgnoredError& v = *list[i];
        TXc12IgnoredError* ie = m.Add();
        ie->Sqref.SetDelimitedText(v.FSqref);
        sml::Carry(v, *ie);
    }
}

// Protected ranges, scenarios, consolidation, custom properties, watched cells, OLE objects,
// form controls and web publish items, as the part holds them.
void CarryObjects(const sml::TCT_Worksheet& e, TXc12DataWorksheet& m) {
    // Kept with the sheet in the form the parser gathered them, with no conversion here.
    m.KeptAlternates = e.KeptAlternates();
    const auto& ranges = e.FProtectedRanges.FProtectedRangeVrkList;
    for (int i = 0; i < ranges.Count(); ++i) {
        TXc12ProtectedRange* r = m.ProtectedRanges().Add();
        r->Password = static_cast<uint32_t>(ranges[i]->FPassword);
        r->Sqref.SetDelimitedText(ranges[i]->FSqref);
        sml::Carry(*ranges[i], *r);
    }
    const sml::TCT_Scenarios& sc = e.FScenarios;
    // Without a scenario, the element's current and shown indexes and its areas are not taken over
    // either, as they would refer to nothing.
    if (sc.FScenarioVrkList.Count() > 0) {
        m.Scenarios().Current = static_cast<int32_t>(sc.FCurrent);
        m.Scenarios().Show = static_cast<int32_t>(sc.FShow);
        m.Scenarios().Sqref.SetDelimitedText(sc.FSqref);
        for (int i = 0; i < sc.FScenarioVrkList.Count(); ++i) {
            const sml::TCT_Scenario& x = *sc.FScenarioVrkList[i];
            TXc12Scenario* s = m.Scenarios().Add();
            sml::Carry(x, *s);
            for (int j = 0; j < x.FInputCellsVrkList.Count(); ++j) {
                const sml::TCT_InputCells& c = *x.FInputCellsVrkList[j];
                // The input cell is created from its reference, and Carry then adds the remaining
                // fields.
                sml::Carry(c, *s->InputCells.Add(c.FR));
            }
        }
    }
    const sml::TCT_DataConsolidate& dc = e.FDataConsolidate;
    if (dc.FWasRead) {
        TXc12DataConsolidate& d = m.DataConsolidate();
        sml::Carry(dc, d);
        for (int i = 0; i < dc.FDataRefs.FDataRefVrkList.Count(); ++i) {
            // The braces fill the model's fields by position, as they do for the custom
            // properties, OLE objects and controls below. Reordering fields in those model types
            // would mix up values of the same type, such as the name and the sheet, without a
            // compile error.
            const sml::TCT_DataRef& r = *dc.FDataRefs.FDataRefVrkList[i];
            *d.DataRefs.Add() = {AreaStrToCellArea(r.FRef), r.FName, r.FSheet, r.FR_Id};
        }
    }
    const auto& props = e.FCustomProperties.FCustomPrVrkList;
    for (int i = 0; i < props.Count(); ++i)
        *m.CustomProperties().Add() = {props[i]->FName, props[i]->FR_Id};
    const auto& watches = e.FCellWatches.FCellWatchVrkList;
    for (int i = 0; i < watches.Count(); ++i)
        m.CellWatches().Add(watches[i]->FR);
    const auto& oles = e.FOleObjects.FOleObjectVrkList;
    for (int i = 0; i < oles.Count(); ++i) {
        // The enumerations are cast by position, so the schema's and the model's must list their
        // values in the same order.
        const sml::TCT_OleObject& o = *oles[i];
        *m.OleObjects().Add() = {o.FProgId,   static_cast<TXc12DvAspect>(o.FDvAspect),
                                 o.FLink,     static_cast<TXc12OleUpdate>(o.FOleUpdate),
                                 o.FAutoLoad, static_cast<int32_t>(o.FShapeId),
                                 o.FR_Id};
    }
    const auto& controls = e.FControls.FControlVrkList;
    for (int i = 0; i < controls.Count(); ++i)
        *m.Controls().Add() = {static_cast<int32_t>(controls[i]->FShapeId), controls[i]->FR_Id,
                               controls[i]->FName};
    ReadWebPublishItems(e.FWebPublishItems, m.WebPublishItems());
}

} // namespace

// The sheet's elements beside its data, with its views and print settings, into the data
// worksheet once the part is parsed. The drawing is read after them (ReadDrawing).
void TXLSReadXLSX::ReadSheetElements(sml::TCT_Worksheet& AWs) {
    TXc12DataWorksheet& m = *FCurrSheet;
    TXc12DataWorksheet::TKeptLinks& links = m.KeptLinks;
    // Emptied first, so that the list of table parts, which is appended to below, starts from
    // nothing.
    links = {};
    if (AWs.FLegacyDrawing.FWasRead) links.LegacyDrawing = AWs.FLegacyDrawing.FR_Id;
    if (AWs.FLegacyDrawingHF.FWasRead) links.LegacyDrawingHF = AWs.FLegacyDrawingHF.FR_Id;
    if (AWs.FPicture.FWasRead) links.Picture = AWs.FPicture.FR_Id;
    for (int i = 0; i < AWs.FTableParts.FTablePartVrkList.Count(); ++i)
        links.TableParts.push_back(AWs.FTableParts.FTablePartVrkList[i]->FR_Id);
    if (AWs.FSheetPr.FWasRead) {
        sml::Carry(AWs.FSheetPr, m.SheetPr());
        // The tab colour needs GetColor to become a model colour, so it is set separately after
        // Carry.
        if (AWs.FSheetPr.FTabColor.FWasRead)
            m.SheetPr().TabColor = GetColor(AWs.FSheetPr.FTabColor);
    }
    if (AWs.FSheetFormatPr.FWasRead) {
        const sml::TCT_SheetFormatPr& f = AWs.FSheetFormatPr;
        TXc12SheetFormatPr& p = m.SheetFormatPr();
        p.BaseColWidth = static_cast<int32_t>(f.FBaseColWidth);
        p.DefaultColWidth = f.FDefaultColWidth;
        // The default width is kept twice, in the format settings and in the column list; a change
        // to one has to reach the other.
        m.Columns().DefColWidth = f.FDefaultColWidth;
        // Points become twentieths of a point, the unit OnRow uses too: 15 points become 300.
        p.DefaultRowHeight = f.FDefaultRowHeight * 20;
        p.CustomHeight = f.FCustomHeight;
        p.ZeroHeight = f.FZeroHeight;
        p.ThickTop = f.FThickTop;
        p.ThickBottom = f.FThickBottom;
        p.OutlineLevelRow = static_cast<int32_t>(f.FOutlineLevelRow);
        p.OutlineLevelCol = static_cast<int32_t>(f.FOutlineLevelCol);
    }
    // Taken without asking whether the element was read. When it is missing, the value comes from
    // the parser's untouched object; the protection, ignored errors, page breaks and smart tags
    // are handled the same way.
    m.SheetCalcPr().FullCalcOnLoad = AWs.FSheetCalcPr.FFullCalcOnLoad;
    CarryProtection(AWs.FSheetProtection, m.SheetProtection());
    if (AWs.FPhoneticPr.FWasRead) {
        m.PhoneticPr().FontId = AWs.FPhoneticPr.FFontId;
        m.PhoneticPr().Type = static_cast<TXc12PhoneticType>(AWs.FPhoneticPr.FType);
        m.PhoneticPr().Alignment = static_cast<TXc12PhoneticAlignment>(AWs.FPhoneticPr.FAlignment);
    }
    if (AWs.FDataValidations.FWasRead) CarryValidations(AWs.FDataValidations, m.DataValidations());
    CarryIgnoredErrors(AWs.FIgnoredErrors, m.IgnoredErrors());
    CarryObjects(AWs, m);

    if (AWs.FSheetViews.FWasRead) ReadSheetView(AWs.FSheetViews, m.SheetViews());
    if (AWs.FCustomSheetViews.FCustomSheetViewVrkList.Count() > 0) {
        ReadSheetCustomSheetViews(AWs.FCustomSheetViews, m.CustomSheetViews());
        // Each view's own printer settings, as the sheet's.
        const auto& views = AWs.FCustomSheetViews.FCustomSheetViewVrkList;
        // View i of the part belongs to view i of the model, which ReadSheetCustomSheetViews has
        // just filled; the second bound covers a model with fewer views.
        for (int i = 0; i < views.Count() && i < m.CustomSheetViews().Count(); ++i)
            if (views[i]->FPageSetup.FWasRead)
                ReadPrinterSettings(views[i]->FPageSetup.FR_Id, m.CustomSheetViews()[i].PageSetup);
    }
    if (AWs.FPrintOptions.FWasRead) ReadSheetPrintOptions(AWs.FPrintOptions, m.PrintOptions());
    if (AWs.FPageMargins.FWasRead) ReadSheetPageMargins(AWs.FPageMargins, m.PageMargins());
    if (AWs.FPageSetup.FWasRead) {
        // The page setup is filled first, and the bytes of its printer-settings part are added to
        // the same object afterwards.
        ReadSheetPageSetup(AWs.FPageSetup, m.PageSetup());
        ReadPrinterSettings(AWs.FPageSetup.FR_Id, m.PageSetup());
    }
    if (AWs.FHeaderFooter.FWasRead) ReadSheetHeaderFooter(AWs.FHeaderFooter, m.HeaderFooter());
    ReadSheetPageBreak(AWs.FRowBreaks, m.RowBreaks());
    ReadSheetPageBreak(AWs.FColBreaks, m.ColBreaks());
    ReadSheetSmartTags(AWs.FSmartTags, m.SmartTags());
    // Has to stay below the reading of the custom views, since it writes autofilters into the
    // views created there.
    ReadSheetFilters(AWs);
    ReadExtensionList(AWs.FExtLst, m.Extensions);
}

// The printer-settings part the page setup names, kept as bytes; none when it is missing.
void TXLSReadXLSX::ReadPrinterSettings(const std::string& ARId, TXc12PageSetup& ASetup) {
    // An empty id means that the page setup names no part, which is no error.
    if (ARId.empty()) return;
    std::unique_ptr<rtl::TStream> data;
    try {
        data = FManager.FileData().OPC().ReadPrinterSettings(ARId);
    } catch (const std::exception& e) {
        Warn(std::string("Printer settings not read: ") + e.what());
        return;
    }
    if (!data) return;
    try {
        // The stream is moved into the setup, so data must not be used after this. Settings the
        // setup refuses with an EXLSError cost a warning, not the sheet; other exceptions pass on.
        ASetup.SetPrinterSettings(std::move(data));
    } catch (const EXLSError& e) {
        Warn(e.what());
    }
}

// Reads one sheet in two stages. While the stream is parsed, the callbacks take columns, rows,
// cells, merged areas and hyperlinks one at a time. What the parser has kept in the document is
// carried over afterwards. FCurrSheet must be set by the caller. Unlike a table, a sheet part that
// cannot be opened ends the read with its exception.
void TXLSReadXLSX::ReadSheet(const std::string& ARId) {
    // Shared groups, array areas and positions belong to one sheet; left over from the sheet
    // before, they would give its formulas to cells of this one.
    FSharedFormulas.Clear();
    FArrayFormulas.clear();
    // -1 as the previous row makes a first row without a number row 0. In FRowIndex, -1 means that
    // the index of the current row is not yet known.
    FPrevRow = -1;
    FRowIndex = -1;
    FPrevCol = -1;
    TOPC_XLSX& opc = FManager.FileData().OPC();
    std::unique_ptr<rtl::TStream> data = opc.OpenAndReadSheet(ARId);
    // Closes the sheet in the package on each way out, a failed parse included. As doc is declared
    // later, it is destroyed before the sheet is closed.
    struct TCloseSheet {
        TOPC_XLSX& Package;
        ~TCloseSheet() { Package.CloseSheet(); }
    } closeSheet{opc};

    std::unique_ptr<sml::TVRKDocXLSX> doc = NewDoc();
    // CurrentRow reads the number of the row being parsed through this pointer, so it must be set
    // before the parser runs.
    FCurrDoc = doc.get();
    sml::TCT_Worksheet& ws = doc->Worksheet();
    // In a direct read, cells go to the event of the manager and no column or row handler is set.
    // Otherwise the three handlers store into the data worksheet. Merged areas and hyperlinks are
    // collected in both modes.
    if (FManager.DirectRead) {
        FManager.EventCell().SheetName = FCurrSheet->Name;
        ws.FSheetData.FRow.FOnReadC = [this](TVRKBase* s) { OnCellDirect(s); };
    } else {
        doc->FOnReadWorksheetColsCol = [this](TVRKBase* s) { OnCol(s); };
        ws.FSheetData.FOnReadRow = [this](TVRKBase* s) { OnRow(s); };
        ws.FSheetData.FRow.FOnReadC = [this](TVRKBase* s) { OnCell(s); };
    }
    ws.FMergeCells.FOnReadMergeCell = [this](TVRKBase* s) { OnMergeCell(s); };
    ws.FHyperlinks.FOnReadHyperlink = [this](TVRKBase* s) { OnHyperlink(s); };
    try {
        doc->LoadFromStream(*data);
    } catch (...) {
        // The document dies as the exception leaves this method; without this line the member
        // would go on pointing at it.
        FCurrDoc = nullptr;
        throw;
    }
    FCurrDoc = nullptr;

    // The used area comes from the cells read; a part's dimension may be missing or wrong.
    FCurrSheet->Cells().CalcDimensions();
    // Follows the parse and precedes the sheet's elements: by now each cell that will be stored
    // has been, so a missing one can be told for certain.
    TypeCellMeta(*FCurrSheet);
    ReadSheetElements(ws);
    // The drawing is read only when its element was present and names a part. Drawing and comments
    // come after the sheet's elements have been carried over.
    if (ws.FDrawing.FWasRead && !ws.FDrawing.FR_Id.empty()) ReadDrawing(ws.FDrawing.FR_Id);
    if (!ws.FLegacyDrawing.FR_Id.empty()) ReadVmlDrawing(ws.FLegacyDrawing.FR_Id);
    ReadComments(ARId);
    ReadSheetPivotTables(FManager, *FCurrSheet, [this](const std::string& AText) { Warn(AText); });
}

// ---- Positions -----------------------------------------------------------------------------

int32_t TXLSReadXLSX::CurrentRow() {
    // The first cell of a row fixes the index, and later cells reuse it. OnRow, which the parser
    // calls after the row's cells, sets it back to -1; for a row without cells, OnRow itself is
    // the first to ask.
    if (FRowIndex >= 0) return FRowIndex;
    const sml::TCT_Row& row = FCurrDoc->Worksheet().FSheetData.FRow;
    if (row.FRd.test(kRowR)) {
        // Row numbers count from 1, so "5" gives index 4 and the last allowed number is XLS_MAXROW
        // + 1. The range is tested on the unsigned value, before the cast and the subtraction.
        if (row.FR >= 1 && row.FR <= static_cast<uint32_t>(XLS_MAXROW) + 1) {
            FRowIndex = static_cast<int32_t>(row.FR) - 1;
        } else {
            Warn("Row " + std::to_string(row.FR) + " outside the sheet");
            FRowIndex = FPrevRow + 1;
        }
    } else {
        // A row without a number follows the one before it: after index 4 comes index 5.
        FRowIndex = FPrevRow + 1;
    }
    // Reached once for each new row, so that its first cell without a reference falls into column
    // 0.
    FPrevCol = -1;
    return FRowIndex;
}

// Gives the place of a cell, or false when it has none on the sheet and must be dropped. The
// cell's own reference wins over the row it stands in. Without one, the cell takes the column
// after the previous cell: after C5 comes D5.
bool TXLSReadXLSX::CellPosition(const sml::TCT_Cell& ACell, int32_t& ACol, int32_t& ARow) {
    // Called even when the cell has a reference, because it also resets FPrevCol at the start of a
    // row. It must therefore come before FPrevCol is used.
    int32_t row = CurrentRow();
    if (ACell.FRd.test(kCellR)) {
        if (!RefStrToColRow(ACell.FR, ACol, ARow)) {
            Warn("Cell reference \"" + ACell.FR + "\" outside the sheet");
            return false;
        }
    } else {
        ACol = FPrevCol + 1;
        ARow = row;
    }
    // Also catches the counted case: a cell without a reference behind the last column would get
    // XLS_MAXCOL + 1.
    if (ACol > XLS_MAXCOL || ARow > XLS_MAXROW) {
        Warn("Cell outside the sheet");
        return false;
    }
    // Moved on for accepted cells only; a refused reference does not shift the cells that follow
    // it.
    FPrevCol = ACol;
    return true;
}

int32_t TXLSReadXLSX::CellStyle(const sml::TCT_Cell& ACell) {
    // A cell without a style attribute takes format 0, with no check of the list.
    if (!ACell.FRd.test(kCellS)) return 0;
    return CheckIndex(ACell.FS, FManager.StyleSheet().XFs().Count(), "Style");
}

// Gives the first recorded area holding the cell, or null. The pointer refers into FArrayFormulas
// and is valid until the next push_back there, so callers use it at once. Only areas whose master
// has already been read can be found.
const TXLSArrayFormulaArea* TXLSReadXLSX::FindArrayArea(int32_t ACol, int32_t ARow) const {
    for (const TXLSArrayFormulaArea& a : FArrayFormulas)
        if (ACol >= a.Area.Col1 && ACol <= a.Area.Col2 && ARow >= a.Area.Row1 &&
            ARow <= a.Area.Row2)
            return &a;
    return nullptr;
}

// Turns an ISO date, a time, or both into a serial number, the day as the whole part and the time
// as the fraction. "1900-03-01T06:00:00Z" gives 61.25 in the 1900 system, and "06:00" alone gives
// 0.25. On false, AValue is left untouched.
bool TXLSReadXLSX::DateValue(std::string_view AText, double& AValue) const {
    std::string_view s = Trim(AText);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    auto num = [&](std::size_t pos, std::size_t len, int& v) {
        // This bound makes the fixed positions below possible: a text cut short, such as "12:3",
        // fails here and is not read past its end.
        if (pos + len > s.size()) return false;
        auto [end, ec] = std::from_chars(s.data() + pos, s.data() + pos + len, v);
        return ec == std::errc() && end == s.data() + pos + len;
    };
    std::size_t t = 0;
    // Only the length and the two hyphens decide that a date is there; whether its parts are
    // numbers is checked just below.
    bool hasDate = s.size() >= 10 && s[4] == '-' && s[7] == '-';
    if (hasDate) {
        if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d)) return false;
        t = 10;
        if (t < s.size() && s[t] == 'T') ++t;
    }
    // A date that ends here or goes straight on to "Z" has no time, and the time fields stay 0.
    if (t < s.size() && s[t] != 'Z') {
        if (!num(t, 2, h) || t + 2 >= s.size() || s[t + 2] != ':' || !num(t + 3, 2, mi))
            return false;
        std::size_t p = t + 5;
        // Seconds are optional and may carry a fraction. The digits and points are gathered first
        // and must then parse as one number, so "30.5" passes and "30.5.1" does not.
        if (p < s.size() && s[p] == ':') {
            std::size_t e = p + 1;
            while (e < s.size() && (std::isdigit(static_cast<unsigned char>(s[e])) || s[e] == '.'))
                ++e;
            auto [end, ec] = std::from_chars(s.data() + p + 1, s.data() + e, sec);
            if (ec != std::errc() || end != s.data() + e) return false;
            p = e;
        }
        // Behind the time only "Z" is accepted; a text with an offset such as "+01:00" is no date
        // here.
        if (p < s.size() && s[p] != 'Z') return false;
    } else if (!hasDate) {
        return false;
    }
    // Hour 24 is let through, so "24:00" counts as one full day. Seconds may go up to just below
    // 61, which leaves room for a leap second.
    if (h > 24 || mi > 59 || sec >= 61) return false;
    double date = 0;
    if (hasDate) {
        rtl::TDateTime dt;
        if (!rtl::TryEncodeDate(y, mo, d, dt)) return false;
        date = dt;
        // The 1904 system starts 1462 days later, so day 1462 becomes serial 0. The correction
        // below belongs to the 1900 system alone: 28 February 1900 goes from 60 to 59, while 1
        // March stays at 61 and serial 60 is left for the day that did not exist.
        if (FManager.Workbook().WorkbookPr.Date1904) date -= 1462;
        // Serial numbers before 1 March 1900 count the nonexistent 29 February 1900.
        else if (date < 61 && date >= 1)
            date -= 1;
    }
    // The time is a fraction of 86400 seconds: 12:30 is 45000 seconds, about 0.5208.
    AValue = date + (h * 3600 + mi * 60 + sec) / 86400.0;
    return true;
}

// ---- Cells ---------------------------------------------------------------------------------

void TXLSReadXLSX::StoreInlineString(const sml::TCT_Cell& ACell, int32_t ACol, int32_t ARow,
                                     int32_t AStyle) {
    TXLSCellMMU& cells = FCurrSheet->Cells();
    // Without an inline element, the text of the value element is used instead.
    if (!ACell.FIs.FWasRead) {
        cells.StoreString(ACol, ARow, AStyle, ACell.FV);
        return;
    }
    std::string text;
    TXc12DynFontRunArray runs;
    GetRst(ACell.FIs, text, runs);
    // Only a text with runs needs the string table, which can hold the formatting. A plain one is
    // handed over as text.
    if (runs.empty()) {
        cells.StoreString(ACol, ARow, AStyle, text);
        return;
    }
    int32_t index = FManager.SST().AddFormattedString(text, runs);
    // This call passes a number and so selects the StoreString that takes a table index; the two
    // above pass the text.
    cells.StoreString(ACol, ARow, AStyle, index);
}

void TXLSReadXLSX::StoreValue(const sml::TCT_Cell& ACell, int32_t ACol, int32_t ARow,
                              int32_t AStyle) {
    TXLSCellMMU& cells = FCurrSheet->Cells();
    const std::string& v = ACell.FV;
    // Tested before the value bit, because an inline string has its text in an element of its own;
    // the next test would make such a cell blank.
    if (ACell.FT == sml::stctInlineStr) {
        StoreInlineString(ACell, ACol, ARow, AStyle);
        return;
    }
    // A cell without a value is still stored, as a blank, so that its format is kept.
    if (!ACell.FRd.test(kCellV)) {
        cells.StoreBlank(ACol, ARow, AStyle);
        return;
    }
    switch (ACell.FT) {
    case sml::stctB:
        cells.StoreBoolean(ACol, ARow, AStyle, ToBool(v));
        break;
    case sml::stctE: {
        TXc12CellError e = ErrorTextToCellError(Trim(v));
        // An unknown error text is warned about and still stored as errUnknown, so the cell does
        // not turn blank.
        if (e == errUnknown) Warn("Unknown error value \"" + v + "\"");
        cells.StoreError(ACol, ARow, AStyle, e);
        break;
    }
    case sml::stctS: {
        int64_t index = -1;
        // The order of the tests counts: the index is compared only after it was parsed, and as a
        // 64-bit number, before the cast. With 10 strings, "10" is refused and the cell becomes
        // blank.
        if (!ToIndex(v, index) || index < 0 || index >= FManager.SST().Count()) {
            Warn("Shared string " + v + " outside the table");
            cells.StoreBlank(ACol, ARow, AStyle);
            break;
        }
        cells.StoreString(ACol, ARow, AStyle, static_cast<int32_t>(index));
        break;
    }
    case sml::stctStr:
        cells.StoreString(ACol, ARow, AStyle, v);
        break;
    case sml::stctD: {
        double d = 0;
        if (DateValue(v, d))
            cells.StoreFloat(ACol, ARow, AStyle, d);
        else {
            Warn("Invalid date \"" + v + "\"");
            cells.StoreBlank(ACol, ARow, AStyle);
        }
        break;
    }
    default: {
        double d = 0;
        // A text that is no number has left 0 in d, and that 0 is stored after the warning.
        if (!ToFloat(v, d)) Warn("Invalid number \"" + v + "\"");
        cells.StoreFloat(ACol, ARow, AStyle, d);
    }
    }
}

// A formula without a cached value caches an empty text: it shows nothing until calculated.
void TXLSReadXLSX::SetFormulaResult(const sml::TCT_Cell& ACell, TXLSFormulaHelper& AHelper) {
    // The counterpart of StoreValue for formula cells. It puts the cached result into the helper
    // instead of the store, so shared strings are resolved to their text here, where StoreValue
    // keeps the index. Where a result cannot be understood, most types fall back to the raw text.
    const std::string& v = ACell.FV;
    // An empty value element counts as no value here, whereas StoreValue goes by the read bit
    // alone.
    bool hasV = ACell.FRd.test(kCellV) && !v.empty();
    if (ACell.FT == sml::stctInlineStr && ACell.FIs.FWasRead) {
        std::string text;
        TXc12DynFontRunArray runs;
        GetRst(ACell.FIs, text, runs);
        // A cached result is plain text, so the runs are not kept and the fonts GetRst made for
        // them are given back.
        FManager.StyleSheet().XFEditor().FreeFonts(runs);
        AHelper.SetAsString(text);
        return;
    }
    if (!hasV) {
        AHelper.SetAsString({});
        return;
    }
    switch (ACell.FT) {
    case sml::stctB:
        AHelper.SetAsBoolean(ToBool(v));
        break;
    case sml::stctE: {
        TXc12CellError e = ErrorTextToCellError(Trim(v));
        if (e == errUnknown) {
            Warn("Unknown error value \"" + v + "\"");
            AHelper.SetAsString(v);
        } else {
            AHelper.SetAsError(e);
        }
        break;
    }
    case sml::stctS: {
        int64_t index = -1;
        // A text that names no shared string is kept as the result itself, without a warning.
        if (ToIndex(v, index) && index >= 0 && index < FManager.SST().Count())
            AHelper.SetAsString(FManager.SST().GetItemTextDef(static_cast<int32_t>(index)));
        else
            AHelper.SetAsString(v);
        break;
    }
    case sml::stctStr:
    case sml::stctInlineStr:
        AHelper.SetAsString(v);
        break;
    case sml::stctD: {
        double d = 0;
        if (DateValue(v, d))
            AHelper.SetAsFloat(d);
        else
            AHelper.SetAsString(v);
        break;
    }
    default: {
        double d = 0;
        if (!ToFloat(v, d)) Warn("Invalid number \"" + v + "\"");
        // Numbers are the exception to the raw-text fallback: an unreadable one is cached as 0.
        AHelper.SetAsFloat(d);
    }
    }
}

// Gives the tokens of a shared formula for one cell. A cell that carries the formula text first
// defines its group; after that, that cell and the others alike take a copy of the master's
// tokens, moved to their own place. The master must therefore come earlier in the part than the
// cells that use it. On false the caller must not use APtgs.
bool TXLSReadXLSX::SharedTokens(const sml::TCT_Cell& ACell, int32_t ACol, int32_t ARow,
                                std::vector<std::uint8_t>& APtgs) {
    const sml::TCT_CellFormula& f = ACell.FF;
    if (!f.FHasSi) return false;
    if (!Trim(f.FContent).empty() && FFormulas) {
        TXLSPtgBytes ptgs;
        try {
            FFormulas->EncodeFormula(f.FContent, ptgs, FCurrSheetIndex, ACol, ARow, true);
        } catch (const EXLSError& e) {
            Warn(std::string("Shared formula \"") + f.FContent + "\": " + e.what());
            // The group is still recorded, with no tokens. Its later cells then find an empty
            // master and get false, and the encoding error is warned about once, not for each
            // cell.
            ptgs.clear();
        }
        TXLSCellArea area = AreaStrToCellArea(f.FRef);
        // A master whose area cannot be read covers just its own cell.
        if (area.Col1 < 0) area = {ARow, ARow, ACol, ACol};
        FSharedFormulas.Insert(f.FSi, TXLSCellRef{ARow, ACol}, area, std::move(ptgs));
    }
    const TXLSSharedFormula* master = FSharedFormulas.GetItems(f.FSi);
    // A cell that names the group but lies outside the master's area gets no tokens from it.
    if (!master || master->FPtgs.empty() || !master->Contains(ACol, ARow) || !FFormulas)
        return false;
    // A copy, because AdjustCell changes the tokens in place and the master's must stay as they
    // are for the next cell.
    APtgs = master->FPtgs;
    try {
        // The move is the distance from the master: for a master in B2 and a cell in B5 it is 0
        // columns and 3 rows.
        FFormulas->AdjustCell(APtgs.data(), master->FPtgsSize(), ACol - master->FRef.Col,
                              ARow - master->FRef.Row, false);
    } catch (const EXLSError& e) {
        Warn(std::string("Shared formula: ") + e.what());
        return false;
    }
    return true;
}

bool TXLSReadXLSX::ItemFits(TXLSFormulaHelper& AHelper) {
    try {
        // Called for its check: the helper throws when the finished item would not fit. The helper
        // must be completely filled by now, cached result included, since both formula and result
        // count.
        AHelper.AllocSize();
        return true;
    } catch (const EXLSError&) {
        return false;
    }
}

// A formula cell whose item would pass what the store holds (65,535 bytes: a formula text or a
// cached text of about 32,000 characters): the cell keeps its cached value, and a plain
// formula's text is kept to be written back unchanged. Either is said.
void TXLSReadXLSX::KeepTooLarge(const sml::TCT_Cell& ACell, int32_t ACol, int32_t ARow,
                                int32_t AStyle) {
    const sml::TCT_CellFormula& f = ACell.FF;
    // Comes first, as the text kept further down is taken from the cell this call has stored.
    StoreValue(ACell, ACol, ARow, AStyle);
    const std::string where =
        "Sheet \"" + FCurrSheet->Name + "\", cell " + ColRowToRefStr(ACol, ARow);
    if (f.FT == sml::stcftArray || f.FT == sml::stcftDataTable || f.FT == sml::stcftShared) {
        LeftOut(where + ": the formula is too large for a cell; only its cached value is kept");
        return;
    }
    TXLSCellItem item;
    TXLSCellMMU& cells = FCurrSheet->Cells();
    // The value is read back from the store and not from the part, so it has the form the store
    // gives it.
    const std::string value =
        cells.FindCell(ACol, ARow, item) ? KeptFormulaValue(cells, item) : std::string();
    FCurrSheet->KeptFormulas[{ARow, ACol}] = {f.FContent, value};
    LeftOut(where + ": a formula of " + std::to_string(f.FContent.size()) +
            " bytes is too large to be calculated; its text is kept as read with its cached value");
}

// Takes each cell of a normal read down one of three ways: a formula of its own, a place inside an
// array or data-table area read earlier, or a plain value. The formula helper belongs to the store
// and is used again for the next cell, which is why both formula paths start with Clear and end
// with StoreFormula, which takes everything from the helper.
void TXLSReadXLSX::OnCell(TVRKBase* ASender) {
    const auto& c = static_cast<const sml::TCT_Cell&>(*ASender);
    ++FTotCells;
    int32_t col = 0, row = 0;
    if (!CellPosition(c, col, row)) return;
    // The type is not known before the cell is stored; TypeCellMeta fills it in after the parse.
    if (c.FCm != 0 || c.FVm != 0) FCurrSheet->CellMeta[{row, col}] = {c.FCm, c.FVm, xctNone};
    int32_t style = CellStyle(c);
    TXLSCellMMU& cells = FCurrSheet->Cells();
    TXLSFormulaHelper& h = cells.FormulaHelper();
    try {
        if (c.FF.FWasRead) {
            const sml::TCT_CellFormula& f = c.FF;
            h.Clear();
            h.SetCol(col);
            h.SetRow(row);
            h.SetStyle(style);
            h.SetFormulaType(xcftNormal);
            std::vector<std::uint8_t> ptgs;
            switch (f.FT) {
            case sml::stcftArray:
            case sml::stcftDataTable: {
                TXLSCellArea area = AreaStrToCellArea(f.FRef);
                // An unreadable area falls back to the cell itself, so the formula still has a
                // target.
                if (area.Col1 < 0) area = {row, row, col, col};
                bool isArray = f.FT == sml::stcftArray;
                // Recorded for the cells still to come: those inside the area carry just a value,
                // and FindArrayArea makes them children of this cell.
                FArrayFormulas.push_back({area, TXLSCellRef{row, col}, isArray});
                h.SetTargetRef(area.Col1, area.Row1, area.Col2, area.Row2);
                h.SetHasApply(true);
                h.SetFormula(f.FContent);
                h.SetFormulaType(isArray ? xcftArray : xcftDataTable);
                if (isArray && f.FAca) h.SetOptions(1);
                if (!isArray) {
                    h.SetIsTABLE(true);
                    // One bit for each flag: a two-dimensional table (4) with the row flag FDtr
                    // (8) gives 12.
                    std::uint8_t o = (f.FDel1 ? 1 : 0) | (f.FDel2 ? 2 : 0) | (f.FDt2D ? 4 : 0) |
                                     (f.FDtr ? 8 : 0);
                    h.SetTableOptions(o);
                    if (!f.FR1.empty()) {
                        h.SetStrR1(f.FR1);
                        if (!f.FR2.empty()) h.SetStrR2(f.FR2);
                    }
                }
                break;
            }
            case sml::stcftShared:
                // Three steps down: the moved tokens of the group if there are any, else the
                // cell's own formula text, else only its value.
                if (SharedTokens(c, col, row, ptgs))
                    h.AllocPtgs(ptgs.data(), static_cast<int32_t>(ptgs.size()));
                else if (!Trim(f.FContent).empty())
                    h.SetFormula(f.FContent);
                else {
                    // A cell of a group without a master keeps its value only.
                    StoreValue(c, col, row, style);
                    return;
                }
                break;
            default:
                h.SetFormula(f.FContent);
            }
            SetFormulaResult(c, h);
            // The flags are added to what the helper holds, so bit 1, set above for an array,
            // survives: with FCa it becomes 5. Plain assignment would lose it.
            h.SetOptions(
                static_cast<std::uint8_t>(h.Options() | (f.FCa ? 4 : 0) | (f.FBx ? 2 : 0)));
            // Checked before StoreFormula, whose exception would end in the catch below and drop
            // the cell along with its value.
            if (!ItemFits(h)) {
                KeepTooLarge(c, col, row, style);
                return;
            }
            cells.StoreFormula();
            return;
        }
        // Asked only for cells without a formula of their own, so the master itself does not come
        // here. The child points to its master by position and keeps its own cached result.
        if (const TXLSArrayFormulaArea* a = FindArrayArea(col, row)) {
            h.Clear();
            h.SetCol(col);
            h.SetRow(row);
            h.SetStyle(style);
            h.SetParent(a->Master.Col, a->Master.Row);
            h.SetFormulaType(a->IsArray ? xcftArrayChild : xcftDataTableChild);
            SetFormulaResult(c, h);
            cells.StoreFormula();
            return;
        }
        StoreValue(c, col, row, style);
    } catch (const EXLSError& e) {
        // One cell the store refuses (a formula item too long, a bad input reference) is
        // dropped; the sheet reads on.
        Warn(ColRowToRefStr(col, row) + ": " + e.what());
    }
}

// Comes after the cells of the row. It closes the row for the position counters and then stores
// its format, height, options and spans as one header.
void TXLSReadXLSX::OnRow(TVRKBase* ASender) {
    auto& r = static_cast<sml::TCT_Row&>(*ASender);
    ++FTotRows;
    int32_t row = CurrentRow();
    // The index becomes the base for the next row without a number, and the two resets make
    // CurrentRow start afresh. This happens before the early return, so a refused row still
    // counts.
    FPrevRow = row;
    FRowIndex = -1;
    FPrevCol = -1;
    // A row with an invalid number gets no header: the index CurrentRow gave it is a substitute,
    // and CurrentRow has already warned.
    if (r.FRd.test(kRowR) && (r.FR < 1 || r.FR > static_cast<uint32_t>(XLS_MAXROW) + 1)) return;
    TXLSMMURowHeader header;
    // The usual case is decided by the comparison alone; CheckIndex is called only for an index
    // outside the list.
    header.Style = static_cast<uint16_t>(
        r.FS < static_cast<uint32_t>(FManager.StyleSheet().XFs().Count())
            ? r.FS
            : CheckIndex(r.FS, FManager.StyleSheet().XFs().Count(), "Row style"));
    if (r.FHt > 0) {
        // Capped before the conversion, so the product stays within 16 bits: 15 points give 300,
        // and 1000 points give 8190.
        double ht = std::min(r.FHt, kMaxRowHeight);
        header.Height = static_cast<uint16_t>(RoundEven(ht * 20));
    } else {
        // Marks a row without a height of its own. A height of 0 or less in the part ends here
        // too.
        header.Height = 0xFFFF;
    }
    // The constants are bit positions, not masks, hence the shifts.
    std::uint8_t o = 0;
    if (r.FHidden) o |= 1u << xroHidden;
    if (r.FCustomHeight) o |= 1u << xroCustomHeight;
    if (r.FCollapsed) o |= 1u << xroCollapsed;
    if (r.FThickTop) o |= 1u << xroThickTop;
    if (r.FThickBot) o |= 1u << xroThickBottom;
    if (r.FPh) o |= 1u << xroPhonetic;
    header.Options = o;
    header.OutlineLevel =
        static_cast<std::uint8_t>(std::min<uint32_t>(r.FOutlineLevel, kMaxOutlineLevel));
    if (!r.FSpans.empty()) {
        std::string_view spans = Trim(r.FSpans);
        // The attribute can list several spans; the first one is kept. "1:5 8:10" gives 1 and 5,
        // still counted from 1 as in the part.
        spans = spans.substr(0, spans.find(' '));
        std::size_t colon = spans.find(':');
        auto part = [](std::string_view s) -> uint16_t {
            int64_t v = 0;
            // 0xFFFF stands for "no span", so a number must be below it to be taken; an unreadable
            // or negative one gives the same mark.
            return ToIndex(s, v) && v >= 0 && v < 0xFFFF ? static_cast<uint16_t>(v) : 0xFFFF;
        };
        header.SpanC1 = part(spans.substr(0, colon));
        header.SpanC2 = colon == std::string_view::npos ? 0xFFFF : part(spans.substr(colon + 1));
    }
    FCurrSheet->Cells().SetRowHeader(row, header);
}

void TXLSReadXLSX::OnCol(TVRKBase* ASender) {
    const auto& c = static_cast<const sml::TCT_Col&>(*ASender);
    // A range that starts behind the last column or runs backwards is left out with a warning. One
    // that merely ends too far right is kept and cut below.
    if (c.FMin < 1 || c.FMax < c.FMin || c.FMin > XLS_MAXCOL + 1) {
        Warn("Column " + std::to_string(c.FMin) + ":" + std::to_string(c.FMax) +
             " outside the sheet");
        return;
    }
    TXc12DataStyleSheet& styles = FManager.StyleSheet();
    // The index is checked before it is used, as Items is asked for the format directly
    // afterwards.
    int32_t style = CheckIndex(c.FStyle, styles.XFs().Count(), "Column style");
    TXc12XF* xf = styles.XFs().Items(style);
    TXc12Column* col = FCurrSheet->Columns().Add(xf);
    styles.XFEditor().UseStyle(xf);
    // Columns count from 1 in the part and from 0 in the model, both ends included: 3:5 becomes 2
    // to 4.
    col->Min = static_cast<int32_t>(c.FMin) - 1;
    col->Max = static_cast<int32_t>(std::min<uint32_t>(c.FMax, XLS_MAXCOL + 1)) - 1;
    col->Width = c.FWidth;
    col->OutlineLevel = static_cast<int32_t>(std::min<uint32_t>(c.FOutlineLevel, kMaxOutlineLevel));
    TXc12ColumnOptions o = 0;
    if (c.FHidden) o |= 1u << xcoHidden;
    if (c.FBestFit) o |= 1u << xcoBestFit;
    if (c.FCustomWidth) o |= 1u << xcoCustomWidth;
    if (c.FPhonetic) o |= 1u << xcoPhonetic;
    if (c.FCollapsed) o |= 1u << xcoCollapsed;
    col->Options = o;
}

void TXLSReadXLSX::OnMergeCell(TVRKBase* ASender) {
    const auto& m = static_cast<const sml::TCT_MergeCell&>(*ASender);
    TXLSCellArea area = AreaStrToCellArea(m.FRef);
    // A negative first column is how AreaStrToCellArea reports a text that is no area; the
    // hyperlinks and formulas test for it in the same way.
    if (area.Col1 < 0) {
        Warn("Merged area \"" + m.FRef + "\" is no area");
        return;
    }
    FCurrSheet->MergedCells().Add(area);
}

void TXLSReadXLSX::OnHyperlink(TVRKBase* ASender) {
    const auto& l = static_cast<const sml::TCT_Hyperlink&>(*ASender);
    TXLSCellArea area = AreaStrToCellArea(l.FRef);
    if (area.Col1 < 0) {
        Warn("Hyperlink area \"" + l.FRef + "\" is no area");
        return;
    }
    // A link without a relationship points to a place given by its location. With a relationship,
    // its target replaces this further down, and the location is still kept in a field of its own.
    std::string address = l.FLocation;
    const TOPCItem* rel = nullptr;
    if (!l.FR_Id.empty()) {
        // A link is kept whole or left out and counted: without its relationship it would go on
        // as a bare area, its target lost.
        TOPC_XLSX& opc = FManager.FileData().OPC();
        // Relationships belong to the sheet's package item, found by the sheet's id among those of
        // the workbook.
        TOPCItem* sheet = opc.Workbook() ? opc.Workbook()->Find(FCurrSheet->RId) : nullptr;
        rel = sheet ? sheet->Find(l.FR_Id) : nullptr;
        // This comes before the model's Add, so a link left out leaves no empty entry behind.
        if (!rel) {
            ++FLinksLeftOut;
            return;
        }
        address = rel->GetTarget();
    }
    TXc12Hyperlink* h = FCurrSheet->Hyperlinks().Add();
    h->Ref = area;
    h->SetRawAddress(address);
    // Only a relationship can say whether its target is external; without one the field keeps its
    // initial value.
    if (rel) h->ReadExternal = rel->TargetMode() == otmExternal;
    h->Location = l.FLocation;
    h->Display = l.FDisplay;
    h->Tooltip = l.FTooltip;
}

// ---- Direct read ---------------------------------------------------------------------------

void TXLSReadXLSX::OnCellDirect(TVRKBase* ASender) {
    const auto& c = static_cast<const sml::TCT_Cell&>(*ASender);
    ++FTotCells;
    int32_t col = 0, row = 0;
    if (!CellPosition(c, col, row)) return;
    TXLSEventCell& ev = FManager.EventCell();
    // The event cell is the same object for all cells, so what the previous one left must go
    // first.
    ev.Clear();
    ev.SetCol(col);
    ev.SetRow(row);
    const std::string& v = c.FV;
    bool hasV = c.FRd.test(kCellV);
    if (c.FF.FWasRead) {
        const sml::TCT_CellFormula& f = c.FF;
        if (f.FT == sml::stcftArray || f.FT == sml::stcftDataTable) {
            TXLSCellArea area = AreaStrToCellArea(f.FRef);
            // The master is passed over, but its area is recorded so that the cells inside it can
            // be recognised and passed over as well.
            if (area.Col1 >= 0)
                FArrayFormulas.push_back({area, TXLSCellRef{row, col}, f.FT == sml::stcftArray});
            return;
        }
        if (f.FT == sml::stcftShared) {
            std::vector<std::uint8_t> ptgs;
            // The event carries formulas as text, so the moved tokens are decoded again for this
            // cell. Without tokens no formula is set, and the cell is still reported with its
            // value.
            if (SharedTokens(c, col, row, ptgs))
                ev.SetFormula(FFormulas->DecodeFormula(&FCurrSheet->Cells(), FCurrSheetIndex,
                                                       ptgs.data(),
                                                       static_cast<int32_t>(ptgs.size()), false));
        } else {
            ev.SetFormula(f.FContent);
        }
    } else if (FindArrayArea(col, row)) {
        return;
    }
    if (c.FT == sml::stctInlineStr) {
        std::string text;
        TXc12DynFontRunArray runs;
        if (c.FIs.FWasRead) {
            GetRst(c.FIs, text, runs);
            // The event takes plain text, so the fonts made for the runs are given back.
            FManager.StyleSheet().XFEditor().FreeFonts(runs);
        } else {
            text = v;
        }
        ev.SetString(text);
    } else if (hasV) {
        switch (c.FT) {
        case sml::stctB:
            ev.SetBoolean(ToBool(v));
            break;
        case sml::stctE:
            ev.SetError(ErrorTextToCellError(Trim(v)));
            break;
        case sml::stctS: {
            int64_t index = -1;
            // An index outside the table warns and sets no value; the event is fired all the same.
            if (ToIndex(v, index) && index >= 0 && index < FManager.SST().Count())
                ev.SetString(FManager.SST().GetItemTextDef(static_cast<int32_t>(index)));
            else
                Warn("Shared string " + v + " outside the table");
            break;
        }
        case sml::stctStr:
            ev.SetString(v);
            break;
        case sml::stctD: {
            double d = 0;
            if (DateValue(v, d)) ev.SetFloat(d);
            break;
        }
        default: {
            double d = 0;
            ToFloat(v, d);
            ev.SetFloat(d);
        }
        }
    } else if (!c.FF.FWasRead) {
        // Only a cell without a formula ends here. A formula without a cached value goes on and is
        // reported with its formula alone.
        return;
    }
    FManager.FireReadCellEvent();
}

} // namespace xls
