// The extended document properties document.
#include "spreadsheet/schema/docprops/vrkParseDocPropsApp.h"

namespace docprops {

namespace {

constexpr const char* kEpUri =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
constexpr const char* kVtUri =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

bool Declares(const TStringVrkList& AList, std::string_view AWant) {
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.Items(i).compare(0, AWant.size(), AWant) == 0) return true;
    return false;
}

} // namespace

int T__ROOT__::CheckAssigned() {
    int n = FProperties.CheckAssigned();
    FAssigneds = n > 0 ? xaElements : 0;
    return n;
}

TVRKBase* T__ROOT__::HandleElement(TVRKReader& AReader) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    for (int i = 0; i < attrs.Count(); ++i)
        FRootAttributes.AddNameValue(attrs.GetAttributes(i), attrs.GetValues(i));
    if (AReader.Ns() == kNsEp && AReader.Local() == "Properties") {
        FProperties.SetRead();
        return &FProperties;
    }
    return nullptr;
}

// Properties is written without a prefix and its values with vt: both namespaces are declared
// whatever the part was read under.
void T__ROOT__::Write(TVrkWriteXML& AWriter) const {
    std::string attrs;
    if (!Declares(FRootAttributes, "xmlns=")) attrs += "xmlns=\"" + std::string(kEpUri) + "\" ";
    if (!Declares(FRootAttributes, "xmlns:vt="))
        attrs += "xmlns:vt=\"" + std::string(kVtUri) + "\" ";
    for (int i = 0; i < FRootAttributes.Count(); ++i)
        attrs += FRootAttributes.Items(i);
    AWriter.SetAttributes(attrs);
    VrkWriteChild(AWriter, FProperties, "Properties");
}

void T__ROOT__::Clear() {
    FRootAttributes.Clear();
    FAssigneds = 0;
    FProperties.Clear();
}

} // namespace docprops
