// The external link document.
#include "spreadsheet/schema/xlink/vrkParseXLink.h"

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

// Any prefix bound to the SpreadsheetML namespace reads alike (x:externalLink). Elements are
// written unprefixed, so a default namespace other than the one externalLink is read under (its
// prefix bound elsewhere) is not kept: the unit's is written.
TVRKBase* T__ROOT__::HandleElement(TVRKReader& AReader) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    const std::string_view rootUri = AReader.NsUri().empty() ? kMainUri : AReader.NsUri();
    for (int i = 0; i < attrs.Count(); ++i)
        if (attrs.GetAttributes(i) != "xmlns" || attrs.GetValues(i) == rootUri)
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

} // namespace xlink
