// The drawing part document and its root.
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkKeptRoot.h"
#include "spreadsheet/model/XLSUtils5.h"

namespace xdr {

namespace {

constexpr const char* kNsXdr =
    "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kNsRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNsChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr const char* kNsCdr = "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";

// True when the kept attributes bind AName to a namespace other than AUri.
bool BindsOtherwise(const TStringVrkList& AList, std::string_view AName, std::string_view AUri) {
    for (int i = 0; i < AList.Count(); ++i) {
        const std::string& a = AList.Items(i);
        if (a.compare(0, AName.size(), AName) != 0 || a.compare(AName.size(), 2, "=\"") != 0)
            continue;
        const std::size_t from = AName.size() + 2, to = a.find('"', from); // name="value"
        return to == std::string::npos || a.compare(from, to - from, AUri) != 0;
    }
    return false;
}

} // namespace

int T__ROOT__::CheckAssigned() {
    int n = FWsDr.CheckAssigned();
    FAssigneds = n > 0 ? xaElements : 0;
    return n;
}

TVRKBase* T__ROOT__::HandleElement(TVRKReader& AReader) {
    bool sheet = AReader.Ns() == kNsSd && AReader.Local() == "wsDr";
    bool user = AReader.Ns() == kNsC && AReader.Local() == "userShapes";
    if (!sheet && !user) return nullptr; // reported and skipped
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    for (int i = 0; i < attrs.Count(); ++i)
        FRootAttributes.AddNameValue(attrs.GetAttributes(i), attrs.GetValues(i));
    FUserShapesRead = user;
    FWsDr.SetRead();
    return &FWsDr;
}

// Every prefix the part is written with is declared: the declarations read are kept, the
// ones of xdr, a and r added when missing (pictures, hyperlinks and kept content use r).
void T__ROOT__::Write(TVrkWriteXML& AWriter) const {
    MarkRelNs();
    AWriter.SetAttributes(VrkRootAttributes(
        FRootAttributes, {{"xmlns:xdr", kNsXdr}, {"xmlns:a", kNsA}, {"xmlns:r", kNsRel}}));
    if (FWsDr.FAssigneds & xaElements) {
        AWriter.BeginTag("xdr:wsDr");
        FWsDr.Write(AWriter);
        AWriter.EndTag();
    } else {
        AWriter.SimpleTag("xdr:wsDr");
    }
}

void T__ROOT__::WriteUserShapes(TVrkWriteXML& AWriter) const {
    MarkRelNs();
    AWriter.SetAttributes(VrkRootAttributes(
        FRootAttributes,
        {{"xmlns:c", kNsChart}, {"xmlns:a", kNsA}, {"xmlns:r", kNsRel}, {"xmlns:cdr", kNsCdr}}));
    AWriter.BeginTag("c:userShapes");
    FWsDr.Write(AWriter);
    AWriter.EndTag();
}

// A top element read with "r" bound to another namespace keeps that binding: the elements
// below that use r then declare it on themselves.
void T__ROOT__::MarkRelNs() const {
    if (auto* doc = dynamic_cast<dml::TVRKDocDrawing*>(FOwner))
        doc->FRelNsLocal = BindsOtherwise(FRootAttributes, "xmlns:r", kNsRel);
}

void T__ROOT__::Clear() {
    FRootAttributes.Clear();
    FAssigneds = 0;
    FUserShapesRead = false;
    FWsDr.Clear();
}

TVRKDocXLSXDrawing::TVRKDocXLSXDrawing(xls::TXc12GraphicManager* AGrManager)
    : dml::TVRKDocDrawing(AGrManager), FRoot(this), FReader(&FErrors, &FRoot, &kDrwNamespaces) {}

// A load replaces the content: reading into a tree that holds a part would give every anchor
// twice and the top element's declarations twice (which is not XML).
void TVRKDocXLSXDrawing::_LoadFromStream(rtl::TStream& AStream, bool AUserShapes) {
    FNS = AUserShapes ? "cdr" : "xdr";
    FRoot.Clear();
    FWarnings.clear();
    FLoadedCharts.clear();
    FReader.Reset(&FRoot);
    FReadBytes = FReader.LoadFromStream(&AStream, false);
}

void TVRKDocXLSXDrawing::SaveToStream(rtl::TStream& AStream, bool AUserShapes) {
    TVrkWriteXML writer;
    writer.SaveToStream(&AStream);
    WriteRoot(writer, AUserShapes);
    writer.Flush();
}

void TVRKDocXLSXDrawing::WriteRoot(TVrkWriteXML& AWriter, bool AUserShapes) {
    FNS = AUserShapes ? "cdr" : "xdr";
    FWrittenCharts.clear();
    FRoot.CheckAssigned();
    if (AUserShapes)
        FRoot.WriteUserShapes(AWriter);
    else
        FRoot.Write(AWriter);
}

// The text is read in place, not copied.
void TVRKDocXLSXDrawing::LoadFromString(std::string_view AXml) {
    xls::TPointerMemoryStream stream;
    stream.SetStreamData(AXml.data(), AXml.size());
    _LoadFromStream(stream, false);
    if (FRoot.FUserShapesRead) FNS = "cdr";
}

void TVRKDocXLSXDrawing::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    _LoadFromStream(stream, false);
    if (FRoot.FUserShapesRead) FNS = "cdr";
}

// Written straight into the text, sized by the part last read.
std::string TVRKDocXLSXDrawing::SaveToString() {
    TVrkWriteXML writer;
    writer.SaveToText(static_cast<std::size_t>(FReadBytes));
    WriteRoot(writer, FRoot.FUserShapesRead);
    return writer.TakeText();
}

void TVRKDocXLSXDrawing::SaveToFile(const std::string& AFilename) {
    rtl::WriteFileAtomic(AFilename, SaveToString());
}

// ---- Walking the objects ------------------------------------------------------------------

namespace {

// The kinds of a group's member list, in the order of its table.
constexpr int kMemberSp = 0, kMemberGrpSp = 1, kMemberFrame = 2, kMemberCxnSp = 3, kMemberPic = 4;

void ForEachMember(const TCT_GroupShape& AGroup, const TObjectVisit& AVisit) {
    AVisit(NvPropsOf(&AGroup), nullptr);
    for (const auto& m : AGroup.FMembers) {
        TVRKBase* o = m.Object.get();
        switch (m.Kind) {
        case kMemberSp:
            AVisit(NvPropsOf(static_cast<dml::TCT_Shape*>(o)), nullptr);
            break;
        case kMemberGrpSp:
            ForEachMember(*static_cast<TCT_GroupShape*>(o), AVisit);
            break;
        case kMemberFrame: {
            auto* frame = static_cast<TCT_GraphicalObjectFrame*>(o);
            AVisit(NvPropsOf(frame), frame);
            break;
        }
        case kMemberCxnSp:
            AVisit(NvPropsOf(static_cast<TCT_Connector*>(o)), nullptr);
            break;
        case kMemberPic:
            AVisit(NvPropsOf(static_cast<TCT_Picture*>(o)), nullptr);
            break;
        default:
            break;
        }
    }
}

} // namespace

void ForEachObject(const TEG_ObjectChoices& AObject, const TObjectVisit& AVisit) {
    if (AObject.Get_Sp()) AVisit(NvPropsOf(AObject.Get_Sp()), nullptr);
    if (AObject.Get_Pic()) AVisit(NvPropsOf(AObject.Get_Pic()), nullptr);
    if (AObject.Get_CxnSp()) AVisit(NvPropsOf(AObject.Get_CxnSp()), nullptr);
    if (AObject.Get_GraphicFrame())
        AVisit(NvPropsOf(AObject.Get_GraphicFrame()), AObject.Get_GraphicFrame());
    if (AObject.Get_GrpSp()) ForEachMember(*AObject.Get_GrpSp(), AVisit);
}

void ForEachObject(const TCT_Drawing& ADrawing, const TObjectVisit& AVisit) {
    for (const auto& item : ADrawing.FAnchors) {
        const TVRKBase* o = item.Object.get();
        if (item.Kind == 0)
            ForEachObject(static_cast<const TCT_TwoCellAnchor*>(o)->FEG_ObjectChoices, AVisit);
        else if (item.Kind == 1)
            ForEachObject(static_cast<const TCT_OneCellAnchor*>(o)->FEG_ObjectChoices, AVisit);
        else if (item.Kind == 2)
            ForEachObject(static_cast<const TCT_AbsoluteAnchor*>(o)->FEG_ObjectChoices, AVisit);
    }
}

} // namespace xdr
