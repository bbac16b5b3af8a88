// The chart part document and its root.
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"

#include <string_view>

namespace chart {

namespace {

constexpr const char* kDeclarations[][2] = {
    {"xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
};

bool Declares(const TStringVrkList& AList, std::string_view AName) {
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.Items(i).compare(0, AName.size(), AName) == 0 &&
            AList.Items(i).compare(AName.size(), 2, "=\"") == 0)
            return true;
    return false;
}

} // namespace

int T__ROOT__::CheckAssigned() {
    int n = 0;
    if (FChart) n += FChart->CheckAssigned();
    if (FChartSpace) n += FChartSpace->CheckAssigned();
    FAssigneds = n > 0 ? xaElements : 0;
    return n;
}

// The top element: its attributes are kept as texts (the chart space has none of its own).
TVRKBase* T__ROOT__::HandleElement(TVRKReader& AReader) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    for (int i = 0; i < attrs.Count(); ++i)
        FRootAttributes.AddNameValue(attrs.GetAttributes(i), attrs.GetValues(i));
    if (AReader.Ns() == kNsC && AReader.Local() == "chartSpace") {
        Create_ChartSpace()->SetRead();
        return FChartSpace.get();
    }
    if (AReader.Ns() == kNsC && AReader.Local() == "chart") {
        Create_Chart()->SetRead();
        return FChart.get();
    }
    return nullptr;
}

// The elements are written under the prefixes c, a and r: each is declared unless the part read
// declared it (a part may have read its chart elements in the default namespace).
void T__ROOT__::Write(TVrkWriteXML& AWriter) const {
    TStringVrkList decl;
    for (const auto& d : kDeclarations)
        if (!Declares(FRootAttributes, d[0])) decl.AddNameValue(d[0], d[1]);
    std::string attrs;
    for (int i = 0; i < decl.Count(); ++i)
        attrs += decl.Items(i);
    for (int i = 0; i < FRootAttributes.Count(); ++i)
        attrs += FRootAttributes.Items(i);
    if (FChart && FChart->Assigned()) {
        AWriter.SetAttributes(attrs);
        VrkWriteChild(AWriter, *FChart, "c:chart");
    } else if (FChartSpace && FChartSpace->Assigned()) {
        AWriter.SetAttributes(attrs);
        VrkWriteChild(AWriter, *FChartSpace, "c:chartSpace");
    }
}

void T__ROOT__::Clear() {
    FRootAttributes.Clear();
    FAssigneds = 0;
    FChart.reset();
    FChartSpace.reset();
}

TCT_ChartSpace* T__ROOT__::CreateDefault() {
    for (const auto& d : kDeclarations)
        FRootAttributes.AddNameValue(d[0], d[1]);
    return Create_ChartSpace();
}

TCT_RelId* T__ROOT__::Create_Chart() {
    if (!FChart) FChart = std::make_unique<TCT_RelId>(FOwner);
    return FChart.get();
}

TCT_ChartSpace* T__ROOT__::Create_ChartSpace() {
    if (!FChartSpace) FChartSpace = std::make_unique<TCT_ChartSpace>(FOwner);
    return FChartSpace.get();
}

TVRKDocXLSXChart::TVRKDocXLSXChart(xls::TXc12GraphicManager* AGrManager)
    : dml::TVRKDocDrawing(AGrManager), FRoot(this), FReader(&FErrors, &FRoot, &kChartNamespaces) {
    FNS = "cdr";
}

// A load replaces the content: reading into a tree that holds a part would merge two parts
// (the top element's declarations twice, which is not XML).
void TVRKDocXLSXChart::LoadFromStream(rtl::TStream& AStream) {
    FRoot.Clear();
    FReader.Reset(&FRoot);
    FReader.LoadFromStream(&AStream, false);
}

void TVRKDocXLSXChart::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    LoadFromStream(stream);
}

void TVRKDocXLSXChart::LoadFromString(std::string_view AXml) {
    rtl::TMemoryStream stream;
    stream.Write(AXml.data(), AXml.size());
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TVRKDocXLSXChart::SaveToStream(rtl::TStream& AStream) {
    TVrkWriteXML writer;
    writer.SaveToStream(&AStream);
    FRoot.CheckAssigned();
    FRoot.Write(writer);
    writer.Flush();
}

void TVRKDocXLSXChart::SaveToFile(const std::string& AFilename) {
    rtl::TMemoryStream out;
    SaveToStream(out);
    rtl::WriteFileAtomic(AFilename, out.DataString());
}

std::string TVRKDocXLSXChart::SaveToString() {
    rtl::TMemoryStream out;
    SaveToStream(out);
    return out.DataString();
}

TVrkSimpleDOM* TVRKDocXLSXChart::AddStyle() {
    FStyle = std::make_unique<TVrkSimpleDOM>();
    return FStyle.get();
}

TVrkSimpleDOM* TVRKDocXLSXChart::AddColors() {
    FColors = std::make_unique<TVrkSimpleDOM>();
    return FColors.get();
}

} // namespace chart
