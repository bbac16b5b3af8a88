// "[Content_Types].xml": reading by name; Default writes Extension then ContentType, Override
// writes ContentType then PartName.
#include "spreadsheet/foundation/vrkParseContentType.h"

namespace {

// Reads a package's content-type list into a small tree of nodes and writes that tree back. While
// reading, HandleElement returns the node that takes the element just met, and AssignAttributes
// then fills it by attribute name; a name with no match goes to Unknown and reading carries on.
// While writing, CheckAssigned must run before Write, because it recomputes the FAssigneds flags
// from the strings held and WriteVrkChild leaves out a child that is not Assigned().
int Flags(TVRKBase& AElement, int AAttributes, int AChildren) {
    // The flags are rebuilt from zero, which also drops xaRead, so an element that was read but
    // holds no text counts as 0.
    AElement.FAssigneds = 0;
    if (AAttributes > 0) AElement.FAssigneds |= xaAttributes;
    if (AChildren > 0) AElement.FAssigneds |= xaElements;
    return AAttributes + AChildren;
}

} // namespace

int TCT_Default::CheckAssigned() {
    // An Extension of "xml" with an empty ContentType gives 1 + 0 = 1 and sets xaAttributes.
    return Flags(*this, !FExtension.empty() + !FContentType.empty(), 0);
}

void TCT_Default::AssignAttributes(TVrkXMLAttributeList& AAttributes) {
    for (int i = 0; i < AAttributes.Count(); ++i) {
        const std::string& name = AAttributes.GetAttributes(i);
        if (name == "Extension")
            FExtension = AAttributes.GetValues(i);
        else if (name == "ContentType")
            FContentType = AAttributes.GetValues(i);
        else
            Unknown(xemUnknownAttribute, name);
    }
}

void TCT_Default::WriteAttributes(TVrkWriteXML& AWriter) const {
    AWriter.AddAttribute("Extension", FExtension);
    AWriter.AddAttribute("ContentType", FContentType);
}

int TCT_Override::CheckAssigned() {
    return Flags(*this, !FPartName.empty() + !FContentType.empty(), 0);
}

void TCT_Override::AssignAttributes(TVrkXMLAttributeList& AAttributes) {
    for (int i = 0; i < AAttributes.Count(); ++i) {
        const std::string& name = AAttributes.GetAttributes(i);
        if (name == "PartName")
            FPartName = AAttributes.GetValues(i);
        else if (name == "ContentType")
            FContentType = AAttributes.GetValues(i);
        else
            Unknown(xemUnknownAttribute, name);
    }
}

void TCT_Override::WriteAttributes(TVrkWriteXML& AWriter) const {
    AWriter.AddAttribute("ContentType", FContentType);
    AWriter.AddAttribute("PartName", FPartName);
}

int TCT_Types::CheckAssigned() {
    return Flags(*this, 0, FDefaultVrkList.CheckAssigned() + FOverrideVrkList.CheckAssigned());
}

TVRKBase* TCT_Types::HandleElement(TVRKReader& AReader) {
    std::string name = AReader.QName();
    // With an unknown name the result stays this node, so elements nested in the unknown one are
    // looked up here too.
    TVRKBase* result = this;
    if (name == "Default")
        result = FDefaultVrkList.Add();
    else if (name == "Override")
        result = FOverrideVrkList.Add();
    else
        Unknown(xemUnknownElement, name);
    if (result != this) result->FAssigneds = xaRead;
    return result;
}

void TCT_Types::Write(TVrkWriteXML& AWriter) const {
    FDefaultVrkList.Write(AWriter, "Default");
    FOverrideVrkList.Write(AWriter, "Override");
}

int TContentTypeRoot::CheckAssigned() {
    int n = FTypes.CheckAssigned() + FDefault.CheckAssigned() + FOverride.CheckAssigned();
    FAssigneds = n > 0 ? xaElements : 0;
    return n;
}

TVRKBase* TContentTypeRoot::HandleElement(TVRKReader& AReader) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    // Copied before the name is looked at, so the declarations of the top element are kept
    // whatever it is called.
    for (int i = 0; i < attrs.Count(); ++i)
        FRootAttributes.AddNameValue(attrs.GetAttributes(i), attrs.GetValues(i));
    std::string name = AReader.QName();
    TVRKBase* result = this;
    if (name == "Types")
        result = &FTypes;
    else if (name == "Default")
        result = &FDefault;
    else if (name == "Override")
        result = &FOverride;
    else
        Unknown(xemUnknownElement, name);
    if (result != this) result->FAssigneds = xaRead;
    return result;
}

void TContentTypeRoot::Write(TVrkWriteXML& AWriter) const {
    // The writer takes attributes ahead of the tag they belong to, so the kept ones go in before
    // the first child is written.
    AWriter.SetAttributes(FRootAttributes.Text());
    WriteVrkChild(AWriter, FDefault, "Default");
    WriteVrkChild(AWriter, FOverride, "Override");
    WriteVrkChild(AWriter, FTypes, "Types");
}

void TVRKDocContentType::SaveToStream(rtl::TStream& AStream) {
    TVrkWriteXML writer;
    writer.SaveToStream(&AStream);
    // Strings set since the last count would not show in the flags that Write relies on.
    FRoot.CheckAssigned();
    FRoot.Write(writer);
    writer.Flush();
}
