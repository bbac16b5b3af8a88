// The hand-written members of the sheet drawing unit: markers, the chart frame's graphic data,
// the builders of anchors, chart frames and text boxes.
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

namespace xdr {

namespace {

// Gives the drawing elements the members that build, test, copy and write them, with charts as the
// main special case. On reading, graphic data either loads a chart through the owning drawing
// document or keeps the XML as text; on writing, the chart goes back through that document,
// followed by the kept text. CheckAssigned counts what is present, and WriteRoot runs it over the
// tree before writing. The owner is found by dynamic_cast, so the same element also works under
// another kind of document, with less done for it.
constexpr const char* kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";

} // namespace

// --- markers ---

// The four values are written always, as the schema requires them (a value never set as 0).
int TCT_Marker_Pos::CheckAssigned() {
    return SetAssigned(0, 4);
}

void TCT_Marker_Pos::Write(TVrkWriteXML& AWriter) const {
    AWriter.SimpleIntTag("xdr:col", FCol);
    AWriter.SimpleIntTag("xdr:colOff", FColOff);
    AWriter.SimpleIntTag("xdr:row", FRow);
    AWriter.SimpleIntTag("xdr:rowOff", FRowOff);
}

int TCT_XYMarker::CheckAssigned() {
    // No attributes and two elements, counted whatever FX and FY hold, so a marker at 0, 0 is
    // still written.
    return SetAssigned(0, 2);
}

void TCT_XYMarker::Write(TVrkWriteXML& AWriter) const {
    // The prefix follows the owner's FNS, giving cdr:x in a chart's user shapes, where the cell
    // marker above has xdr fixed.
    AWriter.SimpleTextTag(dml::VrkDocName(FOwner, "x"), VrkFloatToStr(FX));
    AWriter.SimpleTextTag(dml::VrkDocName(FOwner, "y"), VrkFloatToStr(FY));
}

// --- the drawing element ---

bool TCT_Drawing::HasData() const {
    // Two-cell, one-cell and absolute anchors, and anchors kept as read inside
    // markup-compatibility content (form controls).
    for (const auto& item : FAnchors)
        if (item.Kind <= 2 || item.Kind == TVrkMixedList::kKept) return true;
    // A drawing whose anchors are all of other kinds gives false, just as an empty one does.
    return false;
}

TCT_TwoCellAnchor* TCT_Drawing::AddTwoCell(std::int64_t ACol1, std::int64_t ARow1,
                                           std::int64_t ACol2, std::int64_t ARow2) {
    TCT_TwoCellAnchor* anchor = Add_TwoCellAnchor();
    anchor->FFrom.FCol = ACol1;
    anchor->FFrom.FRow = ARow1;
    anchor->FTo.FCol = ACol2;
    anchor->FTo.FRow = ARow2;
    return anchor;
}

TCT_RelSizeAnchor* TCT_Drawing::AddRelSize() {
    TCT_RelSizeAnchor* anchor = Add_RelSizeAnchor();
    // Marker values are fractions of the chart's size: 0.2 to 0.8 across and 0.2 to 0.4 down make
    // a box 60% wide and 20% high.
    anchor->FFrom.FX = 0.2;
    anchor->FFrom.FY = 0.2;
    anchor->FTo.FX = 0.8;
    anchor->FTo.FY = 0.4;
    anchor->FEG_ObjectChoices.Create_Sp()->Create_SpPr();
    return anchor;
}

// --- objects ---

bool TEG_ObjectChoices::IsChart() const {
    return Get_GraphicFrame() && Get_GraphicFrame()->IsChart();
}

bool TCT_GraphicalObjectFrame::IsChart() const {
    // A chart reference that could not be loaded sits in FAny as text, so its frame answers false
    // here.
    return FA_Graphic && FA_Graphic->FA_GraphicData && FA_Graphic->FA_GraphicData->FChart;
}

// Sets identity and a zero transform only; the graphic is left to Create_Chart. The caller picks
// an id not used by another object of the drawing.
void TCT_GraphicalObjectFrame::CreateDefault(std::uint32_t AId, std::string_view AName) {
    TCT_GraphicalObjectFrameNonVisual* nv = Create_NvGraphicFramePr();
    nv->Create_CNvGraphicFramePr();
    dml::TCT_NonVisualDrawingProps* id = nv->Create_CNvPr();
    id->FId = AId;
    id->FName = AName;
    dml::TCT_Transform2D* xfrm = Create_Xfrm();
    dml::TCT_Point2D* off = xfrm->Create_Off();
    off->FX = 0;
    off->FY = 0;
    dml::TCT_PositiveSize2D* ext = xfrm->Create_Ext();
    ext->FCx = 0;
    ext->FCy = 0;
}

xls::TXc12GraphicImage* TCT_Picture::GetImage() const {
    // A picture may lack either level, so callers must expect null.
    if (!FBlipFill || !FBlipFill->FA_Blip) return nullptr;
    return FBlipFill->FA_Blip->FImage.Image();
}

chart::TVRKDocXLSXChart* TCT_TwoCellAnchor::MakeChart() {
    FClientData.Clear();
    TCT_GraphicalObjectFrame* frame = FEG_ObjectChoices.Create_GraphicFrame();
    frame->Create_NvGraphicFramePr();
    frame->Create_Xfrm();
    TCT_GraphicalObjectData* data = frame->Create_A_Graphic()->Create_A_GraphicData();
    // The uri tells a reader of the part which kind of content the graphic data holds.
    data->FUri = kChartUri;
    return data->Create_Chart();
}

// --- user shapes ---

dml::TCT_TextParagraph* TCT_RelSizeAnchor::AddTextBox() {
    dml::TCT_Shape* sp = FEG_ObjectChoices.Create_Sp();
    dml::TCT_ShapeNonVisual* nv = sp->Create_NvSpPr();
    // An id and name already present are kept; the defaults go only to a shape without cNvPr.
    if (!nv->FCNvPr) {
        dml::TCT_NonVisualDrawingProps* id = nv->Create_CNvPr();
        id->FId = 1;
        id->FName = "TextBox";
    }
    nv->Create_CNvSpPr()->FTxBox = true;
    sp->Create_SpPr();
    return sp->Create_TxBody()->Create_Paras()->Add();
}

dml::TCT_TextParagraph* TCT_RelSizeAnchor::AddTextBox(std::string_view AText) {
    dml::TCT_TextParagraph* para = AddTextBox();
    // The whole text becomes one run, with no splitting at line breaks.
    para->FA_EG_TextRuns.Add()->Create_R()->FA_T = AText;
    return para;
}

// --- graphic data ---

TCT_GraphicalObjectData::~TCT_GraphicalObjectData() = default;

// A chart reference read through a package loads the chart with its parts; anything else, and
// a reference that names no chart part, is kept as read.
TVRKBase* TCT_GraphicalObjectData::HandleElement(TVRKReader& AReader) {
    // Only the first chart element can become FChart; a second one falls through and is kept as
    // text.
    if (AReader.Ns() == kNsC && AReader.Local() == "chart" && !FChart) {
        std::string id;
        for (const TVrkAttr& a : AReader.Attrs())
            if (a.Ns == kNsR && a.Local == "id") id = a.Value;
        auto* doc = dynamic_cast<TVRKDocXLSXDrawing*>(FOwner);
        if (doc && !id.empty() && doc->LoadChart(*this, id)) {
            // Once loaded, the element is skipped rather than captured, or Write would put out
            // both the chart and its old reference.
            AReader.SkipElement();
            return nullptr;
        }
    }
    AReader.CaptureElement(FAny);
    return nullptr;
}

int TCT_GraphicalObjectData::CheckAssigned() {
    // Bit 0 of FRd counts the uri even when its text is empty.
    int a = (FRd.test(0) || !FUri.empty()) ? 1 : 0;
    // Kept text counts as one however many elements it holds, so a chart with kept text gives 2.
    int e = (FAny.empty() ? 0 : 1) + (FChart ? 1 : 0);
    return SetAssigned(a, e);
}

void TCT_GraphicalObjectData::Write(TVrkWriteXML& AWriter) const {
    if (FChart)
        if (auto* doc = dynamic_cast<TVRKDocXLSXDrawing*>(FOwner))
            doc->WriteChart(const_cast<TCT_GraphicalObjectData&>(*this), AWriter);
    AWriter.WriteRaw(FAny);
}

void TCT_GraphicalObjectData::Clear() {
    FAssigneds = 0;
    FWasRead = false;
    FUri.clear();
    FAny.clear();
    // Drops this frame's hold only; frames that share the chart keep theirs.
    FChart.reset();
    FChartParts.reset();
    FRd.reset();
}

// The chart and its parts are not copied: a copy holds what was kept as read.
void TCT_GraphicalObjectData::Assign(const TCT_GraphicalObjectData& ASource) {
    FAssigneds = ASource.FAssigneds;
    FWasRead = ASource.FWasRead;
    FUri = ASource.FUri;
    FAny = ASource.FAny;
    FRd = ASource.FRd;
}

chart::TVRKDocXLSXChart* TCT_GraphicalObjectData::Create_Chart() {
    // A chart already present is returned unchanged, so repeated calls give the same object, which
    // stays owned here.
    if (!FChart) {
        // The cast is to the common base, so any DrawingML document can supply its picture
        // manager; other owners give a chart without one.
        auto* doc = dynamic_cast<dml::TVRKDocDrawing*>(FOwner);
        FChart = std::make_unique<chart::TVRKDocXLSXChart>(doc ? doc->FGrManager : nullptr);
    }
    return FChart.get();
}

TVRKDocXLSXDrawing* TCT_GraphicalObjectData::UserShapes() const {
    // Null covers no chart, no chart space, and a chart without a user-shapes drawing.
    if (!FChart || !FChart->GetChartSpace()) return nullptr;
    return dynamic_cast<TVRKDocXLSXDrawing*>(FChart->GetChartSpace()->FDrawing.get());
}

} // namespace xdr
