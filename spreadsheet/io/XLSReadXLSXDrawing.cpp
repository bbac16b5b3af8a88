// The package reader's drawings: a sheet's drawing part into the sheet's drawing document, the
// drawing's images into the workbook's picture list before it, and chart sheets with their
// settings, drawing and VML part.
#include "spreadsheet/io/XLSReadXLSX5.h"

#include "spreadsheet/io/XLSSheetDrawing5.h"
#include "spreadsheet/io/XLSSheetViewsXLSX.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

namespace xls {

namespace {

std::string ExtensionOf(std::string_view AName) {
    const std::size_t dot = AName.rfind('.');
    const std::size_t slash = AName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(AName.substr(dot + 1));
}

void ReadCsPageSetup(const sml::TCT_CsPageSetup& E, TXc12PageSetup& P) {
    P.PaperSize = static_cast<int32_t>(E.FPaperSize);
    P.FirstPageNumber = static_cast<int32_t>(E.FFirstPageNumber);
    P.Orientation = static_cast<TXc12Orientation>(E.FOrientation);
    P.UsePrinterDefaults = E.FUsePrinterDefaults;
    P.BlackAndWhite = E.FBlackAndWhite;
    P.Draft = E.FDraft;
    P.UseFirstPageNumber = E.FUseFirstPageNumber;
    P.HorizontalDpi = static_cast<int32_t>(E.FHorizontalDpi);
    P.VerticalDpi = static_cast<int32_t>(E.FVerticalDpi);
    P.Copies = static_cast<int32_t>(E.FCopies);
}

// A diagram's parts: data, layout, quick style, colours and the laid-out drawing.
bool IsDiagramType(std::string_view AType) {
    const std::size_t slash = AType.rfind('/');
    return slash != std::string_view::npos && AType.substr(slash + 1).starts_with("diagram");
}

// A picture below a kept part takes a name the writer never gives the workbook's own pictures
// (media/imageN), which it could otherwise collide with: "image3.png" becomes
// "diagram-image3.png".
std::string KeptTarget(const TOPCItem& AItem, int ADepth) {
    std::string target = AItem.GetTarget();
    if (ADepth == 0 || !AItem.Name().starts_with("image")) return target;
    return target.insert(target.size() - AItem.Name().size(), "diagram-");
}

// AItem (a relationship of the drawing part or of a part kept below it) with its bytes and the
// parts below it into AList under its id, checked out so the package keeper leaves it to the
// drawing. A hyperlink or an outside target is kept as a link with its target mode; a part that
// cannot be read is a warning; the depth is bounded.
void KeepPart(TOPC_XLSX& AOpc, TOPCItem& AItem, TXLSSavedFileDataList& AList, int ADepth,
              std::vector<std::string>& AWarnings) {
    AItem.Checkout();
    if (AItem.IsLink()) {
        AList.AddLink(AItem);
        return;
    }
    if (ADepth > 8) return;
    auto bytes = std::make_shared<rtl::TMemoryStream>();
    try {
        std::unique_ptr<rtl::TStream> data = AOpc.ReadAny(&AItem);
        if (!data) throw EOPCError("no data");
        bytes->CopyFrom(*data, 0);
    } catch (const std::exception& e) {
        AWarnings.push_back("Part " + AItem.AbsoluteTarget() + " not kept: " + e.what());
        return;
    }
    TXLSSavedFileData* kept =
        AList.Add(AItem.Type_(), KeptTarget(AItem, ADepth),
                  AOpc.ContentTypes().TypeOf("/" + AItem.AbsoluteTarget()), bytes, AItem.GetId());
    for (int i = 0; i < AItem.Count(); ++i)
        KeepPart(AOpc, *AItem.GetItems(i), kept->AddChilds(), ADepth + 1, AWarnings);
}

} // namespace

// The images the current drawing part relates to, in order, into the picture list under the
// sheet's relationship id; an external image is skipped, one that cannot be read is a warning.
void TXLSReadXLSX::ReadMedia(const std::string& ASheetRId) {
    TOPC_XLSX& opc = FManager.FileData().OPC();
    std::vector<std::string> ids;
    if (!opc.GetDrawingImages(ids)) return;
    TXc12GraphicImages& images = FManager.GrManager().Images();
    for (const std::string& id : ids) {
        std::string target;
        std::unique_ptr<rtl::TStream> data;
        try {
            data = opc.ReadDrawingMedia(id, target);
        } catch (const std::exception& e) {
            Warn("Image " + id + " not read: " + e.what());
            continue;
        }
        if (data) images.Xc12_Add(*data, ExtensionOf(target), target, ASheetRId, id);
    }
}

// The current sheet's drawing part into its drawing document. A drawing model without a
// document leaves the part with the package keeper; a missing part is skipped; a part that is
// not XML leaves the drawing empty, with a warning.
void TXLSReadXLSX::ReadDrawing(const std::string& ARId) {
    TXLSSheetDrawingDoc* doc = SheetDrawingDoc(FCurrSheet->Drawing());
    if (!doc) {
        FCurrSheet->KeptLinks.Drawing = ARId;
        return;
    }
    TOPC_XLSX& opc = FManager.FileData().OPC();
    struct TCloseDrawing {
        TOPC_XLSX& Package;
        ~TCloseDrawing() { Package.CloseDrawing(); }
    } close{opc};
    std::unique_ptr<rtl::TStream> data;
    try {
        data = opc.OpenAndReadDrawing(ARId);
    } catch (const std::exception& e) {
        Warn(std::string("Drawing not read: ") + e.what());
        return;
    }
    if (!data) return;
    FManager.GrManager().SetXLSOPC(&opc);
    ReadMedia(FCurrSheet->RId);
    const std::size_t warned = doc->Warnings().size();
    doc->FPart = nullptr;
    doc->FPictureOwnerId.clear(); // pictures are found under the current sheet's id
    try {
        doc->_LoadFromStream(*data, false);
    } catch (const std::exception& e) {
        doc->GetWsDr().Clear();
        Warn(std::string("Drawing not read: ") + e.what());
    }
    for (std::size_t i = warned; i < doc->Warnings().size(); ++i)
        Warn(doc->Warnings()[i]);
    doc->FLinks.clear();
    doc->FDiagrams.Clear();
    std::vector<std::string> warnings;
    if (TOPCItem* part = opc.CurrDrawing())
        for (int i = 0; i < part->Count(); ++i) {
            TOPCItem* rel = part->GetItems(i);
            if (rel->Type_() == opc::RType("hyperlink"))
                doc->FLinks[rel->GetId()] = {rel->GetTarget(), rel->TargetMode() == otmExternal};
            else if (IsDiagramType(rel->Type_()))
                KeepPart(opc, *rel, doc->FDiagrams, 0, warnings);
        }
    for (const std::string& w : warnings)
        Warn(w);
}

// One chart sheet into the current model sheet: its settings onto the fields a worksheet
// uses, its page setup and custom views, its drawing and its VML part. The header/footer
// drawing and background picture stay with the package keeper and are cited again on writing.
void TXLSReadXLSX::ReadChartSheet(const std::string& ARId) {
    TOPC_XLSX& opc = FManager.FileData().OPC();
    std::unique_ptr<rtl::TStream> data = opc.OpenAndReadChartSheet(ARId);
    struct TCloseSheet {
        TOPC_XLSX& Package;
        ~TCloseSheet() { Package.CloseSheet(); }
    } closeSheet{opc};
    std::unique_ptr<sml::TVRKDocXLSX> doc = NewDoc();
    doc->LoadFromStream(*data);
    const sml::TCT_Chartsheet& cs = doc->Chartsheet();
    TXc12DataWorksheet& m = *FCurrSheet;
    m.KeptLinks = {};
    if (cs.FSheetPr.FWasRead) {
        TXc12SheetPr& p = m.SheetPr();
        p.CodeName = cs.FSheetPr.FCodeName;
        if (cs.FSheetPr.FTabColor.FWasRead) p.TabColor = GetColor(cs.FSheetPr.FTabColor);
        p.Published_ = cs.FSheetPr.FPublished;
    }
    if (cs.FSheetViews.FWasRead) {
        m.SheetViews().Clear();
        const auto& views = cs.FSheetViews.FSheetViewVrkList;
        for (int i = 0; i < views.Count(); ++i) {
            TXc12SheetView* v = m.SheetViews().Add();
            v->TabSelected = views[i]->FTabSelected;
            v->ZoomScale = static_cast<int32_t>(views[i]->FZoomScale);
            v->WorkbookViewId = static_cast<int32_t>(views[i]->FWorkbookViewId);
            v->ZoomToFit = views[i]->FZoomToFit;
        }
    }
    TXc12SheetProtection& prot = m.SheetProtection();
    prot.Password = static_cast<uint16_t>(cs.FSheetProtection.FPassword & 0xFFFF);
    prot.Objects = cs.FSheetProtection.FObjects;
    prot.Sheet = cs.FSheetProtection.FContent;
    const auto& custom = cs.FCustomSheetViews.FCustomSheetViewVrkList;
    for (int i = 0; i < custom.Count(); ++i) {
        const sml::TCT_CustomChartsheetView& e = *custom[i];
        TXc12CustomSheetView* v = m.CustomSheetViews().Add();
        v->GUID = e.FGuid;
        v->Scale = static_cast<int32_t>(e.FScale);
        v->State = static_cast<TXc12SheetState>(e.FState);
        v->FitToPage = e.FZoomToFit; // a chart sheet view's zoom to fit
        if (e.FPageMargins.FWasRead) ReadSheetPageMargins(e.FPageMargins, v->PageMargins);
        if (e.FPageSetup.FWasRead) ReadCsPageSetup(e.FPageSetup, v->PageSetup);
        if (e.FHeaderFooter.FWasRead) ReadSheetHeaderFooter(e.FHeaderFooter, v->HeaderFooter);
    }
    if (cs.FPageMargins.FWasRead) ReadSheetPageMargins(cs.FPageMargins, m.PageMargins());
    if (cs.FPageSetup.FWasRead) {
        ReadCsPageSetup(cs.FPageSetup, m.PageSetup());
        ReadPrinterSettings(cs.FPageSetup.FR_Id, m.PageSetup());
    }
    if (cs.FHeaderFooter.FWasRead) ReadSheetHeaderFooter(cs.FHeaderFooter, m.HeaderFooter());
    ReadWebPublishItems(cs.FWebPublishItems, m.WebPublishItems());
    if (cs.FLegacyDrawingHF.FWasRead) m.KeptLinks.LegacyDrawingHF = cs.FLegacyDrawingHF.FR_Id;
    if (cs.FPicture.FWasRead) m.KeptLinks.Picture = cs.FPicture.FR_Id;
    if (cs.FDrawing.FWasRead && !cs.FDrawing.FR_Id.empty()) ReadDrawing(cs.FDrawing.FR_Id);
    if (cs.FLegacyDrawing.FWasRead && !cs.FLegacyDrawing.FR_Id.empty())
        ReadVmlDrawing(cs.FLegacyDrawing.FR_Id);
}

} // namespace xls
