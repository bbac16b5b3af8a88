// The package writer's drawings: a sheet's drawing document as its drawing part (pictures and
// charts make their parts while it is written), and chart sheets with their settings, drawing
// and VML part.
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "platform/rtl/Streams.h"
#include "spreadsheet/io/XLSSheetDrawing5.h"
#include "spreadsheet/io/XLSSheetViewsXLSX.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>

namespace xls {

namespace {

uint32_t NonNegative(int32_t AValue) {
    return static_cast<uint32_t>(std::max(AValue, 0));
}

void WriteCsPageSetup(const TXc12PageSetup& P, sml::TCT_CsPageSetup& E) {
    if (P.PaperSize > 0) E.FPaperSize = NonNegative(P.PaperSize);
    E.FFirstPageNumber = NonNegative(P.FirstPageNumber);
    E.FOrientation = static_cast<sml::TST_Orientation>(P.Orientation);
    E.FUsePrinterDefaults = P.UsePrinterDefaults;
    E.FBlackAndWhite = P.BlackAndWhite;
    E.FDraft = P.Draft;
    E.FUseFirstPageNumber = P.UseFirstPageNumber;
    E.FHorizontalDpi = NonNegative(P.HorizontalDpi);
    E.FVerticalDpi = NonNegative(P.VerticalDpi);
    E.FCopies = NonNegative(P.Copies);
}

// ATarget (relative to AOwner's folder) when no part written so far has that name, else the
// name with "_2", "_3", ... before its extension.
std::string FreeTarget(TOPC_XLSX& AOpc, const TOPCItem& AOwner, const std::string& ATarget) {
    std::size_t dot = ATarget.rfind('.');
    const std::size_t slash = ATarget.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = ATarget.size();
    for (int n = 1;; ++n) {
        std::string target =
            n == 1 ? ATarget
                   : ATarget.substr(0, dot) + "_" + std::to_string(n) + ATarget.substr(dot);
        if (AOpc.ContentTypes().FindOverride(
                "/" + XMLExpandPath(AOwner.AbsolutePath() + "/" + target)) < 0)
            return target;
    }
}

// Kept parts (and the parts kept below them) as relationships of APart under the ids they were
// read with; each is noted as an override, so no later part takes its name.
void WriteKeptParts(TOPC_XLSX& AOpc, TOPCItem* APart, TXLSSavedFileDataList& AList) {
    for (int32_t i = 0; i < AList.Count(); ++i) {
        TXLSSavedFileData& kept = AList.Items(i);
        if (kept.Link) {
            APart->AddNewWithId(kept.Id, kept.Type, kept.Target, kept.External);
            continue;
        }
        TOPCItem* part =
            APart->AddNewWithId(kept.Id, kept.Type, FreeTarget(AOpc, *APart, kept.Target), false);
        if (!part || !kept.Data) continue;
        if (!kept.Content.empty())
            AOpc.ContentTypes().AddOverride("/" + part->AbsoluteTarget(), kept.Content);
        kept.Data->SetPosition(0);
        AOpc.ItemWrite(part, *kept.Data);
        AOpc.ItemClose(part);
        if (kept.Childs) WriteKeptParts(AOpc, part, *kept.Childs);
    }
}

// The relationships the drawing was read with whose ids its tree cites and which no object
// makes anew, under those ids: the hyperlinks (of objects, of text runs, inside kept content)
// and the diagram parts. Written first, so pictures and charts take other ids.
void WriteReadRelationships(TXLSSheetDrawingDoc& ADoc, TOPC_XLSX& AOpc, TOPCItem* APart) {
    for (const auto& [id, link] : ADoc.FLinks)
        APart->AddNewWithId(id, opc::RType("hyperlink"), link.Target, link.External);
    WriteKeptParts(AOpc, APart, ADoc.FDiagrams);
}

} // namespace

// The drawing part is named by the sheet's position (drawingN.xml), the first free number from
// there; the document's root keeps the declarations it was read with, as the kept content may
// use them.
std::string TXLSWriteXLSX::WriteDrawing(TXc12DataWorksheet& ASheet, int32_t AFileIndex,
                                        TOPCItem* APart) {
    TXLSSheetDrawingDoc* doc = SheetDrawingDoc(ASheet.Drawing());
    if (!doc) return {};
    TXc12FileData& files = FManager.FileData();
    TOPC_XLSX& opc = files.OPC();
    TOPCItem* item =
        opc.CreateDrawing(APart, FreePartNumber(files, "drawings/", "drawing", ".xml", AFileIndex));
    struct TCloseDrawing {
        TOPC_XLSX& Package;
        ~TCloseDrawing() { Package.CloseDrawing(); }
    } close{opc};
    FManager.GrManager().SetXLSOPC(&opc);
    doc->FPart = nullptr; // pictures and charts relate from the package's current drawing
    WriteReadRelationships(*doc, opc, item);
    rtl::TMemoryStream out;
    doc->SaveToStream(out, false);
    out.SetPosition(0);
    opc.ItemWrite(item, out);
    return item->GetId();
}

void TXLSWriteXLSX::WriteChartSheet(int32_t AIndex, int32_t AFileIndex) {
    TXc12DataWorksheet& sheet = FManager.Worksheets().GetItems(AIndex);
    TXc12FileData& files = FManager.FileData();
    TOPC_XLSX& opc = files.OPC();
    TOPCItem* part = opc.CreateChartSheet(AFileIndex);
    sheet.RId = part->GetId();
    files.WriteUnusedDataSheet(AIndex, part);

    sml::TVRKDocXLSX doc;
    sml::TCT_Chartsheet& cs = doc.Chartsheet();
    TXLSSheetDrawingDoc* drawing = SheetDrawingDoc(sheet.Drawing());
    if (drawing && drawing->HasData()) cs.FDrawing.FR_Id = WriteDrawing(sheet, AIndex + 1, part);
    if (sheet.Comments().Count() > 0 || !sheet.VmlDrawing().Empty())
        cs.FLegacyDrawing.FR_Id = WriteVmlDrawing(sheet, AIndex + 1, part);
    if (rtl::TMemoryStream* settings = sheet.PageSetup().PrinterSettings()) {
        settings->SetPosition(0);
        cs.FPageSetup.FR_Id = opc.WritePrinterSettings(part, *settings);
    }

    const TXc12SheetPr& p = sheet.SheetPr();
    cs.FSheetPr.FPublished = p.Published_;
    cs.FSheetPr.FCodeName = p.CodeName;
    if (p.TabColor.ColorType != exctUnassigned) PutColor(p.TabColor, cs.FSheetPr.FTabColor);
    for (int32_t i = 0; i < sheet.SheetViews().Count(); ++i) {
        const TXc12SheetView& v = sheet.SheetViews().Items(i);
        sml::TCT_ChartsheetView* e = cs.FSheetViews.FSheetViewVrkList.Add();
        e->FTabSelected = v.TabSelected;
        e->FZoomScale = NonNegative(v.ZoomScale);
        e->FWorkbookViewId = NonNegative(v.WorkbookViewId);
        e->FZoomToFit = v.ZoomToFit;
    }
    const TXc12SheetProtection& prot = sheet.SheetProtection();
    cs.FSheetProtection.FPassword = prot.Password;
    cs.FSheetProtection.FObjects = prot.Objects;
    cs.FSheetProtection.FContent = prot.Sheet;
    for (int32_t i = 0; i < sheet.CustomSheetViews().Count(); ++i) {
        const TXc12CustomSheetView& v = sheet.CustomSheetViews().Items(i);
        sml::TCT_CustomChartsheetView* e = cs.FCustomSheetViews.FCustomSheetViewVrkList.Add();
        e->FGuid = v.GUID;
        e->FScale = NonNegative(v.Scale);
        e->FState = static_cast<sml::TST_SheetState>(v.State);
        e->FZoomToFit = v.FitToPage;
        WriteSheetPageMargins(v.PageMargins, e->FPageMargins);
        WriteCsPageSetup(v.PageSetup, e->FPageSetup);
        WriteSheetHeaderFooter(v.HeaderFooter, e->FHeaderFooter);
    }
    WriteSheetPageMargins(sheet.PageMargins(), cs.FPageMargins);
    WriteCsPageSetup(sheet.PageSetup(), cs.FPageSetup);
    WriteSheetHeaderFooter(sheet.HeaderFooter(), cs.FHeaderFooter);
    WriteWebPublishItems(sheet.WebPublishItems(), cs.FWebPublishItems);
    // The header/footer drawing and background picture the package keeper wrote back.
    const TXc12DataWorksheet::TKeptLinks& links = sheet.KeptLinks;
    if (!links.LegacyDrawingHF.empty() && part->Find(links.LegacyDrawingHF))
        cs.FLegacyDrawingHF.FR_Id = links.LegacyDrawingHF;
    if (!links.Picture.empty() && part->Find(links.Picture)) cs.FPicture.FR_Id = links.Picture;

    std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(part);
    doc.SaveToStream(*out, &cs);
    opc.ItemCloseStream(part, std::move(out));
    opc.ItemClose(part);
    opc.CloseSheet();
}

} // namespace xls
