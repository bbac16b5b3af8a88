// The package writer's worksheets: the part with its columns, rows and cells streamed from
// the cell store through the row and cell write events, merged areas and hyperlinks.
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "spreadsheet/io/XLSExtensionsXLSX.h"
#include "spreadsheet/io/XLSPivotParts5.h"
#include "spreadsheet/io/XLSSheetDrawing5.h"

#include "spreadsheet/io/XLSSheetViewsXLSX.h"

#include "platform/rtl/Streams.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/cells/XLSFormulaHelper.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/SmlModel.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

// The text of a formula cell: decoded tokens, or the text it was stored with.
std::string FormulaText(TXLSCellMMU& ACells, const TXLSCellItem& AItem, TXLSFormulaHandler* AF,
                        int32_t ASheet) {
    if (ACells.IsFormulaCompiled(AItem)) {
        if (!AF) return {};
        const std::uint8_t* ptgs = nullptr;
        int32_t n = ACells.GetFormulaPtgs(AItem, ptgs);
        return AF->DecodeFormula(&ACells, ASheet, ptgs, n, true);
    }
    return ACells.GetFormula(AItem);
}

// A data table's input cells and flags, an array's always-calculate flag, the formula's
// flags, from the store's formula record; ca marks every formula while the workbook's are
// not calculated.
void PutFormulaFlags(TXLSCellMMU& C, const TXLSCellItem& AItem, TXLSCellFormulaType AType,
                     bool AUncalced, sml::TCT_CellFormula& F) {
    C.RetriveFormula(AItem);
    const TXLSFormulaHelper& h = C.FormulaHelper();
    if (AType == xcftDataTable && h.IsTABLE()) {
        F.FContent.clear(); // a data table has no formula text
        F.FR1 = h.StrR1();
        F.FR2 = h.StrR2(); // empty (left out) for a table of one input
        std::uint8_t o = h.TableOptions();
        F.FDel1 = o & 1;
        F.FDel2 = o & 2;
        F.FDt2D = o & 4;
        F.FDtr = o & 8;
    }
    if (AType == xcftArray) F.FAca = h.Options() & 1;
    F.FBx = h.Options() & 2;
    F.FCa = AUncalced;
}

// One cell of the store into the reused cell element.
void PutCell(TXLSCellMMU& C, int32_t ACol, int32_t ARow, const TXLSCellItem& AItem,
             TXLSFormulaHandler* AF, int32_t ASheet, uint32_t AXfId, sml::TCT_Cell& E) {
    E.FR = ColRowToRefStr(ACol, ARow);
    E.FS = AXfId;
    TXLSCellType t = C.CellType(AItem);
    if (t >= xctFloatFormula) {
        TXLSCellFormulaType ft = C.FormulaType(AItem);
        bool child = ft == xcftArrayChild || ft == xcftDataTableChild || ft == xcftArrayChild97;
        if (!child) {
            E.FF.FContent = FormulaText(C, AItem, AF, ASheet);
            E.FF.FWasRead = true;
            TXLSFormulaArea a;
            if ((ft == xcftArray || ft == xcftDataTable) && C.GetFormulaTargetArea(AItem, a)) {
                E.FF.FT = ft == xcftArray ? sml::stcftArray : sml::stcftDataTable;
                E.FF.FRef = AreaToRefStr(a.Col1, a.Row1, a.Col2, a.Row2);
            }
            PutFormulaFlags(C, AItem, ft, AF && AF->FormulasUncalced, E.FF);
        }
    }
    switch (t) {
    case xctBoolean:
        E.FT = sml::stctB;
        E.FV = C.GetBoolean(AItem) ? "1" : "0";
        break;
    case xctError:
        E.FT = sml::stctE;
        E.FV = CellErrorToErrorText(C.GetError(AItem));
        break;
    case xctString:
        E.FT = sml::stctS;
        E.FV = std::to_string(C.GetStringSST(AItem));
        break;
    case xctFloat:
        E.FV = XLSNumberText(C.GetFloat(AItem));
        break;
    case xctFloatFormula:
        E.FV = XLSNumberText(C.GetFormulaValFloat(AItem));
        break;
    case xctBooleanFormula:
        E.FT = sml::stctB;
        E.FV = C.GetFormulaValBoolean(AItem) ? "1" : "0";
        break;
    case xctErrorFormula:
        E.FT = sml::stctE;
        E.FV = CellErrorToErrorText(C.GetFormulaValError(AItem));
        break;
    case xctStringFormula:
        E.FT = sml::stctStr;
        E.FV = C.GetFormulaValString(AItem);
        break;
    default: // a blank keeps its style only
        break;
    }
    if (!E.FV.empty() || t == xctStringFormula) E.FRd.set(6);
}

// A formula the cell store could not hold goes out again with the cell, when the cell still
// holds the value read with it; a text value is then written as a formula's text result.
void PutKeptFormula(const TXc12DataWorksheet& ASheet, TXLSCellMMU& C, int32_t ACol, int32_t ARow,
                    const TXLSCellItem& AItem, sml::TCT_Cell& E) {
    const auto it = ASheet.KeptFormulas.find({ARow, ACol});
    if (it == ASheet.KeptFormulas.end() || C.CellType(AItem) >= xctFloatFormula ||
        KeptFormulaValue(C, AItem) != it->second.Value)
        return;
    E.FF.FContent = it->second.Text;
    E.FF.FWasRead = true;
    if (C.CellType(AItem) == xctString) {
        E.FT = sml::stctStr;
        E.FV = C.GetString(AItem);
        E.FRd.set(6);
    }
}

// A cell's metadata indexes go out with it while it is of the type it was read with: a formula
// still a formula (its result may have changed kind), any other cell of the same type.
void PutCellMeta(const TXc12DataWorksheet& ASheet, TXLSCellMMU& C, int32_t ACol, int32_t ARow,
                 const TXLSCellItem& AItem, sml::TCT_Cell& E) {
    const auto it = ASheet.CellMeta.find({ARow, ACol});
    if (it == ASheet.CellMeta.end()) return;
    const TXLSCellType type = C.CellType(AItem);
    const bool formula = type >= xctFloatFormula;
    if (formula != (it->second.Type >= xctFloatFormula) || (!formula && type != it->second.Type))
        return;
    E.FCm = it->second.Cm;
    E.FVm = it->second.Vm;
}

void WriteProtection(const TXc12SheetProtection& m, sml::TCT_SheetProtection& e) {
    sml::Put(m, e);
    e.FPassword = m.Password;
}

// A validation that lost all its cells to edits stays in the list but is not written: a
// file's validation names at least one cell.
void WriteValidations(const TXc12DataValidations& m, sml::TCT_DataValidations& e) {
    int32_t count = 0;
    for (int32_t i = 0; i < m.Count(); ++i)
        if (m.GetItems(i).Sqref.Count() > 0) ++count;
    if (count == 0) return;
    e.FDisablePrompts = m.DisablePrompts;
    e.FXWindow = static_cast<uint32_t>(std::max(m.XWindow, 0));
    e.FYWindow = static_cast<uint32_t>(std::max(m.YWindow, 0));
    e.FCount = static_cast<uint32_t>(count);
    for (int32_t i = 0; i < m.Count(); ++i) {
        const TXc12DataValidation& dv = m.GetItems(i);
        if (dv.Sqref.Count() == 0) continue;
        sml::TCT_DataValidation* v = e.FDataValidationVrkList.Add();
        sml::Put(dv, *v);
        v->FSqref = dv.Sqref.DelimitedText();
    }
}

void WriteIgnoredErrors(const TXc12IgnoredErrors& m, sml::TCT_IgnoredErrors& e) {
    for (const auto& ie : m) {
        sml::TCT_IgnoredError* v = e.FIgnoredErrorVrkList.Add();
        v->FSqref = ie->Sqref.DelimitedText();
        sml::Put(*ie, *v);
    }
}

// Protected ranges, scenarios, consolidation, custom properties, watched cells, OLE objects,
// form controls and web publish items. An item that names a relationship is written only when
// the sheet part has it (its kept part was written back), so no reference dangles.
void WriteObjects(TXc12DataWorksheet& m, sml::TCT_Worksheet& e, const TOPCItem& APart) {
    auto related = [&](const std::string& ARId) { return ARId.empty() || APart.Find(ARId); };
    for (const auto& r : m.ProtectedRanges()) {
        sml::TCT_ProtectedRange* x = e.FProtectedRanges.FProtectedRangeVrkList.Add();
        x->FPassword = static_cast<int32_t>(r->Password);
        x->FSqref = r->Sqref.DelimitedText();
        sml::Put(*r, *x);
    }
    TXc12Scenarios& sc = m.Scenarios();
    if (sc.Count() > 0) {
        e.FScenarios.FCurrent = static_cast<uint32_t>(std::max(sc.Current, 0));
        e.FScenarios.FShow = static_cast<uint32_t>(std::max(sc.Show, 0));
        e.FScenarios.FSqref = sc.Sqref.DelimitedText();
        for (const auto& s : sc) {
            sml::TCT_Scenario* x = e.FScenarios.FScenarioVrkList.Add();
            sml::Put(*s, *x);
            x->FCount = static_cast<uint32_t>(s->InputCells.Count());
            for (const auto& c : s->InputCells) {
                sml::TCT_InputCells* ic = x->FInputCellsVrkList.Add();
                ic->FR = ColRowToRefStr(c->Col, c->Row);
                sml::Put(*c, *ic);
            }
        }
    }
    const TXc12DataConsolidate& dc = m.DataConsolidate();
    if (dc.DataRefs.Count() > 0) {
        sml::Put(dc, e.FDataConsolidate);
        for (const auto& r : dc.DataRefs) {
            if (!related(r->RId)) continue;
            sml::TCT_DataRef* x = e.FDataConsolidate.FDataRefs.FDataRefVrkList.Add();
            x->FRef = CellAreaToAreaStr(r->Ref);
            x->FName = r->Name;
            x->FSheet = r->Sheet;
            x->FR_Id = r->RId;
        }
    }
    for (const auto& p : m.CustomProperties()) {
        if (p->RId.empty() || !related(p->RId)) continue;
        sml::TCT_CustomProperty* x = e.FCustomProperties.FCustomPrVrkList.Add();
        x->FName = p->Name;
        x->FR_Id = p->RId;
    }
    TCellRefs& watches = m.CellWatches();
    for (int32_t i = 0; i < watches.Count(); ++i)
        e.FCellWatches.FCellWatchVrkList.Add()->FR = watches.Items(i).AsString();
    for (const auto& o : m.OleObjects()) {
        if (!related(o->RId)) continue;
        sml::TCT_OleObject* x = e.FOleObjects.FOleObjectVrkList.Add();
        x->FProgId = o->ProgId;
        x->FDvAspect = static_cast<sml::TST_DvAspect>(o->DvAspect);
        x->FLink = o->Link;
        x->FOleUpdate = static_cast<sml::TST_OleUpdate>(o->OleUpdate);
        x->FAutoLoad = o->AutoLoad;
        x->FShapeId = static_cast<uint32_t>(std::max(o->ShapeId, 0));
        x->FR_Id = o->RId;
    }
    for (const auto& c : m.Controls()) {
        if (c->RId.empty() || !related(c->RId)) continue;
        sml::TCT_Control* x = e.FControls.FControlVrkList.Add();
        x->FShapeId = static_cast<uint32_t>(std::max(c->ShapeId, 0));
        x->FR_Id = c->RId;
        x->FName = c->Name;
    }
    WriteWebPublishItems(m.WebPublishItems(), e.FWebPublishItems);
    for (const auto& [pos, xml] : m.KeptAlternates) {
        const std::vector<std::string> ids = ExtensionRelIds(xml);
        if (std::all_of(ids.begin(), ids.end(), related)) e.KeepAlternate(pos, xml);
    }

    // The drawing, VML drawings, background picture and tables the package keeper wrote back.
    const TXc12DataWorksheet::TKeptLinks& links = m.KeptLinks;
    auto cite = [&](const std::string& ARId, std::string& AField) {
        if (!ARId.empty() && related(ARId)) AField = ARId;
    };
    cite(links.Drawing, e.FDrawing.FR_Id);
    cite(links.LegacyDrawing, e.FLegacyDrawing.FR_Id);
    cite(links.LegacyDrawingHF, e.FLegacyDrawingHF.FR_Id);
    cite(links.Picture, e.FPicture.FR_Id);
    for (const std::string& id : links.TableParts)
        if (!id.empty() && related(id)) e.FTableParts.FTablePartVrkList.Add()->FR_Id = id;
    e.FTableParts.FCount = static_cast<uint32_t>(e.FTableParts.FTablePartVrkList.Count());
}

// The extension list as read (with its ranges as edits left them). An extension citing a
// relationship the sheet part no longer has (a slicer whose part is gone) is left out, so no
// reference dangles.
void WriteExtensions(const TXc12DataWorksheet& m, sml::TCT_Worksheet& e, const TOPCItem& APart) {
    WriteExtensionList(m.Extensions, e.FExtLst, &APart);
}

// The event cell into the reused cell element: a formula as the user gave it, strings inline.
void PutEventCell(const TXLSEventCell& ev, uint32_t AXfId, sml::TCT_Cell& E) {
    E.FR = ColRowToRefStr(ev.Col(), ev.Row());
    if (ev.XF) E.FS = AXfId;
    if (ev.IsFormula()) {
        E.FF.FContent = ev.Formula();
        E.FF.FWasRead = true;
    }
    switch (ev.CellType()) {
    case xctBoolean:
    case xctBooleanFormula:
        E.FT = sml::stctB;
        E.FV = ev.ValBoolean() ? "1" : "0";
        break;
    case xctError:
    case xctErrorFormula:
        E.FT = sml::stctE;
        E.FV = CellErrorToErrorText(ev.ValError());
        break;
    case xctString:
    case xctStringFormula:
        E.FT = sml::stctStr;
        E.FV = ev.ValString();
        E.FRd.set(6);
        break;
    case xctFloat:
    case xctFloatFormula:
        E.FV = XLSNumberText(ev.ValFloat());
        break;
    default:
        break;
    }
    if (!E.FV.empty()) E.FRd.set(6);
}

} // namespace

std::string KeptFormulaValue(const TXLSCellMMU& ACells, const TXLSCellItem& ACell) {
    switch (ACells.CellType(ACell)) {
    case xctBoolean:
        return ACells.GetBoolean(ACell) ? "b1" : "b0";
    case xctError:
        return "e" + CellErrorToErrorText(ACells.GetError(ACell));
    case xctString:
        return "s" + ACells.GetString(ACell);
    case xctFloat:
        return "n" + XLSNumberText(ACells.GetFloat(ACell));
    default:
        return {};
    }
}

// Rows and cells of the sheet from the user's write-cell event, which walks the direct-write
// area. A position that does not move past the one written before is reported (error 1005) and
// produces no element.
void TXLSWriteXLSX::SetDirectWrite(sml::TCT_Worksheet& AWs) {
    TXLSEventCell& ev = FManager.EventCell();
    ev.Clear();
    auto moved = [this] {
        if (FManager.CheckDirectWrite()) return true;
        if (TXLSErrorManager* errors = FManager.Errors())
            errors->Error("", 1005);
        else
            throw EXLSError(TXLSErrorManager::GetErrorText("", 1005), 1005);
        return false;
    };
    AWs.FSheetData.FOnWriteRow = [this, &ev, moved](void* ASender, bool& AWrite) {
        FManager.FireWriteCellEvent(true);
        if (!ev.GetActive() || !moved()) return;
        auto* r = static_cast<sml::TCT_Row*>(ASender);
        r->Clear();
        r->FR = static_cast<uint32_t>(ev.Row() + 1);
        AWrite = true;
    };
    AWs.FSheetData.FRow.FOnWriteC = [this, &ev, moved](void* ASender, bool& AWrite) {
        // Each event moves the column on; a user who keeps one position stops the row.
        const TXLSCellArea& area = ev.TargetArea();
        for (int32_t tries = area.Col2 - area.Col1 + 2; tries > 0; --tries) {
            FManager.FireWriteCellEvent(false);
            if (!ev.GetActive()) return;
            if (!moved()) {
                ev.ClearValues();
                continue;
            }
            auto* c = static_cast<sml::TCT_Cell*>(ASender);
            c->Clear();
            PutEventCell(ev, ev.XF ? CellXfId(ev.XF->Index()) : 0, *c);
            ev.ClearValues();
            AWrite = true;
            return;
        }
    };
}

// The sheet's elements beside its data, each only when it holds something (the elements leave
// out what equals its default).
void TXLSWriteXLSX::WriteSheetElements(TXc12DataWorksheet& m, sml::TCT_Worksheet& AWs) const {
    const TXc12SheetPr& p = m.SheetPr();
    sml::TCT_SheetPr& sp = AWs.FSheetPr;
    sml::Put(p, sp);
    if (p.TabColor.ColorType != exctUnassigned) PutColor(p.TabColor, sp.FTabColor);

    if (m.SheetViews().Count() > 0) WriteSheetViews(m.SheetViews(), AWs.FSheetViews);

    const TXc12SheetFormatPr& f = m.SheetFormatPr();
    sml::TCT_SheetFormatPr& sf = AWs.FSheetFormatPr;
    sf.FBaseColWidth = static_cast<uint32_t>(std::max(f.BaseColWidth, 0));
    sf.FDefaultColWidth = m.Columns().DefColWidth > 0 ? m.Columns().DefColWidth : f.DefaultColWidth;
    // The model counts twentieths of a point; the attribute is required.
    sf.FDefaultRowHeight = f.DefaultRowHeight > 0 ? f.DefaultRowHeight / 20 : 15;
    sf.FCustomHeight = f.CustomHeight;
    sf.FZeroHeight = f.ZeroHeight;
    sf.FThickTop = f.ThickTop;
    sf.FThickBottom = f.ThickBottom;
    sf.FOutlineLevelRow = static_cast<uint32_t>(std::max(f.OutlineLevelRow, 0));
    sf.FOutlineLevelCol = static_cast<uint32_t>(std::max(f.OutlineLevelCol, 0));

    AWs.FSheetCalcPr.FFullCalcOnLoad = m.SheetCalcPr().FullCalcOnLoad;
    WriteProtection(m.SheetProtection(), AWs.FSheetProtection);

    if (m.CustomSheetViews().Count() > 0)
        WriteSheetCustomSheetViews(m.CustomSheetViews(), AWs.FCustomSheetViews);

    const TXc12PhoneticPr& ph = m.PhoneticPr();
    if (ph.FontId != 0) {
        AWs.FPhoneticPr.FFontId = ph.FontId;
        AWs.FPhoneticPr.FType = static_cast<sml::TST_PhoneticType>(ph.Type);
        AWs.FPhoneticPr.FAlignment = static_cast<sml::TST_PhoneticAlignment>(ph.Alignment);
    }
    WriteValidations(m.DataValidations(), AWs.FDataValidations);

    WriteSheetPrintOptions(m.PrintOptions(), AWs.FPrintOptions);
    WriteSheetPageMargins(m.PageMargins(), AWs.FPageMargins);
    WriteSheetPageSetup(m.PageSetup(), AWs.FPageSetup);
    WriteSheetHeaderFooter(m.HeaderFooter(), AWs.FHeaderFooter);
    if (m.RowBreaks().Count() > 0) WriteSheetPageBreak(m.RowBreaks(), AWs.FRowBreaks);
    if (m.ColBreaks().Count() > 0) WriteSheetPageBreak(m.ColBreaks(), AWs.FColBreaks);
    WriteIgnoredErrors(m.IgnoredErrors(), AWs.FIgnoredErrors);
    if (m.SmartTags().Count() > 0) WriteSheetSmartTags(m.SmartTags(), AWs.FSmartTags);
}

void TXLSWriteXLSX::WriteSheet(int32_t AIndex, int32_t AFileIndex) {
    TXc12DataWorksheet& sheet = FManager.Worksheets().GetItems(AIndex);
    TXc12FileData& files = FManager.FileData();
    TOPC_XLSX& opc = files.OPC();
    TOPCItem* part = opc.CreateSheet(AFileIndex);
    sheet.RId = part->GetId();
    files.WriteUnusedDataSheet(AIndex, part);

    sml::TVRKDocXLSX doc;
    sml::TCT_Worksheet& ws = doc.Worksheet();
    TXLSCellMMU& cells = sheet.Cells();
    cells.CalcDimensions();
    const TXLSCellArea& d = cells.Dimension();
    ws.FDimension.FRef = d.Col1 == d.Col2 && d.Row1 == d.Row2
                             ? ColRowToRefStr(d.Col1, d.Row1)
                             : AreaToRefStr(d.Col1, d.Row1, d.Col2, d.Row2);

    // Columns, in the order they stand: one cols element, filled by the event below, when the
    // sheet has a column record (a sheet made in code would otherwise lose its widths).
    TXc12Columns& columns = sheet.Columns();
    int32_t nextCol = 0;
    for (int32_t i = 0; i < columns.Count() && ws.FColsVrkList.Count() == 0; ++i)
        if (columns.GetItems(i)) ws.FColsVrkList.Add();
    doc.FOnWriteWorksheetColsCol = [&](void* ASender, bool& AWrite) {
        while (nextCol < columns.Count() && !columns.GetItems(nextCol))
            ++nextCol;
        if (nextCol >= columns.Count()) return;
        const TXc12Column& c = *columns.GetItems(nextCol++);
        auto* e = static_cast<sml::TCT_Col*>(ASender);
        e->FMin = static_cast<uint32_t>(c.Min + 1);
        e->FMax = static_cast<uint32_t>(c.Max + 1);
        e->FWidth = c.Width;
        e->FRd.set(2);
        e->FStyle = c.Style ? CellXfId(c.Style->Index()) : 0;
        e->FHidden = c.Options & (1u << xcoHidden);
        e->FBestFit = c.Options & (1u << xcoBestFit);
        e->FCustomWidth = c.Options & (1u << xcoCustomWidth);
        e->FPhonetic = c.Options & (1u << xcoPhonetic);
        e->FCollapsed = c.Options & (1u << xcoCollapsed);
        e->FOutlineLevel = static_cast<uint32_t>(c.OutlineLevel);
        AWrite = true;
    };

    // Rows and cells straight from the store.
    bool started = false;
    ws.FSheetData.FOnWriteRow = [&](void* ASender, bool& AWrite) {
        bool more = started ? cells.IterateNextRow() : cells.BeginIterate(0);
        started = true;
        if (!more) return;
        auto* r = static_cast<sml::TCT_Row*>(ASender);
        r->Clear();
        TXLSMMURowHeader h = TXLSMMURowHeader::Read(cells.IterRow());
        r->FR = static_cast<uint32_t>(cells.IterCellRow() + 1);
        r->FS = CellXfId(h.Style);
        r->FCustomFormat = h.Style != 0;
        // A row's height is written whenever it has one, custom or not: a file's ht without
        // customHeight is the height the row is shown at.
        if (h.Height != 0xFFFF) r->FHt = h.Height / 20.0;
        r->FHidden = h.Options & (1u << xroHidden);
        r->FCustomHeight = h.Options & (1u << xroCustomHeight);
        r->FCollapsed = h.Options & (1u << xroCollapsed);
        r->FThickTop = h.Options & (1u << xroThickTop);
        r->FThickBot = h.Options & (1u << xroThickBottom);
        r->FPh = h.Options & (1u << xroPhonetic);
        r->FOutlineLevel = h.OutlineLevel;
        if (h.SpanC1 != 0xFFFF && h.SpanC2 != 0xFFFF)
            r->FSpans = std::to_string(h.SpanC1) + ":" + std::to_string(h.SpanC2);
        AWrite = true;
    };
    ws.FSheetData.FRow.FOnWriteC = [&](void* ASender, bool& AWrite) {
        if (!cells.IterateNextCol()) return;
        auto* c = static_cast<sml::TCT_Cell*>(ASender);
        c->Clear();
        PutCell(cells, cells.IterCellCol(), cells.IterCellRow(), cells.IterCell(), FFormulas,
                AIndex, CellXfId(cells.GetStyle(cells.IterCell())), *c);
        if (!sheet.KeptFormulas.empty())
            PutKeptFormula(sheet, cells, cells.IterCellCol(), cells.IterCellRow(), cells.IterCell(),
                           *c);
        if (!sheet.CellMeta.empty())
            PutCellMeta(sheet, cells, cells.IterCellCol(), cells.IterCellRow(), cells.IterCell(),
                        *c);
        AWrite = true;
    };

    if (FManager.DirectWrite && FManager.CellWriteEvent &&
        FManager.EventCell().SheetIndex() == AIndex)
        SetDirectWrite(ws);

    TXc12MergedCells& merged = sheet.MergedCells();
    int32_t nextMerge = 0;
    // A list element is written only when it holds an item (an empty one is invalid).
    ws.FMergeCells.FOnAnyMergeCell = [&] { return merged.Count() > 0; };
    ws.FMergeCells.FOnWriteMergeCell = [&](void* ASender, bool& AWrite) {
        if (nextMerge >= merged.Count()) return;
        const TXc12MergedCell& a = merged.GetItems(nextMerge++);
        static_cast<sml::TCT_MergeCell*>(ASender)->FRef =
            AreaToRefStr(a.Col1(), a.Row1(), a.Col2(), a.Row2());
        AWrite = true;
    };

    // Links within the workbook are written as a location, others as a relationship of the
    // sheet part: with the target mode it was read with, else external unless the target is a
    // place inside the package ("#Sheet2!A1").
    TXc12Hyperlinks& links = sheet.Hyperlinks();
    int32_t nextLink = 0;
    ws.FHyperlinks.FOnAnyHyperlink = [&] { return links.Count() > 0; };
    ws.FHyperlinks.FOnWriteHyperlink = [&](void* ASender, bool& AWrite) {
        if (nextLink >= links.Count()) return;
        const TXc12Hyperlink& l = links.GetItems(nextLink++);
        auto* e = static_cast<sml::TCT_Hyperlink*>(ASender);
        // One cell as one reference ("A1"), as every producer writes it.
        e->FRef = l.Col1() == l.Col2() && l.Row1() == l.Row2()
                      ? ColRowToRefStr(l.Col1(), l.Row1())
                      : AreaToRefStr(l.Col1(), l.Row1(), l.Col2(), l.Row2());
        e->FLocation = l.Location;
        e->FDisplay = l.Display;
        e->FTooltip = l.Tooltip;
        if (!l.Address().empty() && l.Address() != l.Location)
            e->FR_Id = opc.CreateHyperlink(part, l.Address(),
                                           l.ReadExternal.value_or(l.Address().front() != '#'))
                           ->GetId();
        AWrite = true;
    };

    WriteSheetElements(sheet, ws);
    WriteObjects(sheet, ws, *part);
    if (TXLSSheetDrawingDoc* drawing = SheetDrawingDoc(sheet.Drawing());
        drawing && drawing->HasData())
        ws.FDrawing.FR_Id = WriteDrawing(sheet, AIndex + 1, part);
    WriteSheetFilters(sheet, ws, part);
    if (rtl::TMemoryStream* settings = sheet.PageSetup().PrinterSettings()) {
        settings->SetPosition(0);
        ws.FPageSetup.FR_Id = opc.WritePrinterSettings(part, *settings);
    }
    auto& views = ws.FCustomSheetViews.FCustomSheetViewVrkList;
    for (int32_t i = 0; i < views.Count() && i < sheet.CustomSheetViews().Count(); ++i)
        if (rtl::TMemoryStream* settings =
                sheet.CustomSheetViews()[i].PageSetup.PrinterSettings()) {
            settings->SetPosition(0);
            views[i]->FPageSetup.FR_Id = opc.WritePrinterSettings(part, *settings);
        }
    WriteNotes(sheet, AFileIndex, part, ws);
    WriteSheetPivotTables(FManager, sheet, part);
    WriteExtensions(sheet, ws, *part);

    std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(part);
    doc.SaveToStream(*out, &ws);
    opc.ItemCloseStream(part, std::move(out));
    opc.ItemClose(part);
    opc.CloseSheet();
}

} // namespace xls
