// The DrawingML fragment document.
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

#include "platform/rtl/Streams.h"

namespace dml {

namespace {

constexpr const char* kMainUri = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kRelUri =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

} // namespace

TVRKDocDrawingFragment::TVRKDocDrawingFragment(xls::TXc12GraphicManager* AGrManager)
    : TVRKDocDrawing(AGrManager), FRoot(this), FReader(&FErrors, &FRoot, &kDmlNamespaces) {}

void TVRKDocDrawingFragment::LoadFromStream(rtl::TStream& AStream) {
    FRoot.Clear();
    FReader.Reset(&FRoot);
    FReader.LoadFromStream(&AStream, false);
}

void TVRKDocDrawingFragment::LoadFromString(std::string_view AXml) {
    rtl::TMemoryStream stream{std::string(AXml)};
    LoadFromStream(stream);
}

std::string TVRKDocDrawingFragment::SaveToString() {
    if (FRoot.CheckAssigned() == 0) return {};
    rtl::TMemoryStream stream;
    TVrkWriteXML writer;
    writer.SaveToStream(&stream);
    // The declarations go on the fragment's element (the first one the root writes).
    writer.AddAttribute("xmlns:a", kMainUri);
    writer.AddAttribute("xmlns:r", kRelUri);
    FRoot.Write(writer);
    writer.Flush();
    return stream.DataString();
}

} // namespace dml
