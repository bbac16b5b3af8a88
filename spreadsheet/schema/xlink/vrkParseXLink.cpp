// The external link document.
#include "spreadsheet/schema/xlink/vrkParseXLink.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"

#include <string_view>

namespace xlink {

namespace {

constexpr std::string_view kMainUri = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelUri =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

bool Declares(const TStringVrkList& AList, std::string_view AWant) {
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.Items(i).compare(0, AWant.size(), AWant) == 0) return true;
    return false;
}

} // namespace

int T__ROOT__::CheckAssigned() {
    int n = FExternalLink.CheckAssigned();
    FAssigneds = n > 0 ? xaElements : 0;
    return n;
}

// Any prefix bound to the SpreadsheetML namespace reads alike (x:externalLink).
TVRKBase* T__ROOT__::HandleElement(TVRKReader& AReader) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    for (int i = 0; i < attrs.Count(); ++i)
        FRootAttributes.AddNameValue(attrs.GetAttributes(i), attrs.GetValues(i));
    if (AReader.Ns() == kNsMain && AReader.Local() == "externalLink") {
        FExternalLink.SetRead();
        return &FExternalLink;
    }
    return nullptr;
}

// externalLink is written without a prefix and r:id with r: both are declared unless the part
// read declared them.
void T__ROOT__::Write(TVrkWriteXML& AWriter) const {
    if (!FExternalLink.Assigned()) return;
    std::string attrs;
    if (!Declares(FRootAttributes, "xmlns=")) attrs += "xmlns=\"" + std::string(kMainUri) + "\" ";
    bool usesR = FExternalLink.FExternalBook.Assigned() || FExternalLink.FOleLink.Assigned();
    if (usesR && !Declares(FRootAttributes, "xmlns:r="))
        attrs += "xmlns:r=\"" + std::string(kRelUri) + "\" ";
    for (int i = 0; i < FRootAttributes.Count(); ++i)
        attrs += FRootAttributes.Items(i);
    AWriter.SetAttributes(attrs);
    VrkWriteChild(AWriter, FExternalLink, "externalLink");
}

void T__ROOT__::Clear() {
    FRootAttributes.Clear();
    FAssigneds = 0;
    FExternalLink.Clear();
}

void TVRKDocXLink::LoadFromStream(rtl::TStream& AStream) {
    FReader.Reset(&FRoot);
    FReader.LoadFromStream(&AStream, false);
}

void TVRKDocXLink::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    LoadFromStream(stream);
}

void TVRKDocXLink::SaveToStream(rtl::TStream& AStream) {
    TVrkWriteXML writer;
    writer.SaveToStream(&AStream);
    FRoot.CheckAssigned();
    FRoot.Write(writer);
    writer.Flush();
}

void TVRKDocXLink::SaveToFile(const std::string& AFilename) {
    rtl::TMemoryStream out;
    SaveToStream(out);
    rtl::WriteFileAtomic(AFilename, out.DataString());
}

} // namespace xlink
