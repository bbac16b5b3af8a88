// The chart part document and its root.
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkKeptRoot.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <string_view>

namespace chart {

namespace {

constexpr TVrkDeclaration kDeclarations[] = {
    {"xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
};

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
    VrkKeepRootAttributes(AReader, FRootAttributes);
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
    std::string attrs = VrkRootAttributes(FRootAttributes, kDeclarations);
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
    for (const auto& [name, uri] : kDeclarations)
        FRootAttributes.AddNameValue(name, uri);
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
    FReadBytes = FReader.LoadFromStream(&AStream, false);
}

void TVRKDocXLSXChart::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    LoadFromStream(stream);
}

// The text is read in place, not copied.
void TVRKDocXLSXChart::LoadFromString(std::string_view AXml) {
    xls::TPointerMemoryStream stream;
    stream.SetStreamData(AXml.data(), AXml.size());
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

// Written straight into the text, sized by the part last read.
std::string TVRKDocXLSXChart::SaveToString() {
    TVrkWriteXML writer;
    writer.SaveToText(static_cast<std::size_t>(FReadBytes));
    FRoot.CheckAssigned();
    FRoot.Write(writer);
    return writer.TakeText();
}

TVrkSimpleDOM* TVRKDocXLSXChart::AddStyle() {
    FStyle = std::make_unique<TVrkSimpleDOM>();
    return FStyle.get();
}

TVrkSimpleDOM* TVRKDocXLSXChart::AddColors() {
    FColors = std::make_unique<TVrkSimpleDOM>();
    return FColors.get();
}

// ---- theme parts --------------------------------------------------------------------------------

namespace {

constexpr TVrkDeclaration kThemeDeclarations[] = {
    {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
};

} // namespace

int TThemeRoot::CheckAssigned() {
    int n = FTheme ? FTheme->CheckAssigned() : 0;
    FAssigneds = n > 0 ? xaElements : 0;
    return n;
}

TVRKBase* TThemeRoot::HandleElement(TVRKReader& AReader) {
    VrkKeepRootAttributes(AReader, FRootAttributes, true);
    if (AReader.Ns() == kNsMain && AReader.Local() == "theme") {
        Create_Theme()->SetRead();
        return FTheme.get();
    }
    return nullptr;
}

void TThemeRoot::Write(TVrkWriteXML& AWriter) const {
    if (!FTheme || !FTheme->Assigned()) return;
    AWriter.SetAttributes(VrkRootAttributes(FRootAttributes, kThemeDeclarations));
    VrkWriteChild(AWriter, *FTheme, "a:theme");
}

void TThemeRoot::Clear() {
    FRootAttributes.Clear();
    FAssigneds = 0;
    FTheme.reset();
}

TCT_OfficeStyleSheet* TThemeRoot::Create_Theme() {
    if (!FTheme) FTheme = std::make_unique<TCT_OfficeStyleSheet>(FOwner);
    return FTheme.get();
}

TVRKDocTheme::TVRKDocTheme()
    : dml::TVRKDocDrawing(nullptr), FRoot(this), FReader(&FErrors, &FRoot, &kChartNamespaces) {}

void TVRKDocTheme::LoadFromStream(rtl::TStream& AStream) {
    FRoot.Clear();
    FReader.Reset(&FRoot);
    FReader.LoadFromStream(&AStream, false);
}

void TVRKDocTheme::SaveToStream(rtl::TStream& AStream) {
    TVrkWriteXML writer;
    writer.SaveToStream(&AStream);
    FRoot.CheckAssigned();
    FRoot.Write(writer);
    writer.Flush();
}

} // namespace chart
