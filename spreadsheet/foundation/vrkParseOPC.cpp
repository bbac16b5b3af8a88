// Relationship parts: reading by element and attribute name, writing in the fixed order
// TargetMode, Target, Type, Id.
#include "spreadsheet/foundation/vrkParseOPC.h"

#include "platform/rtl/Utf8.h"

// Reads relationship parts into a tree and writes them back. HandleElement picks the node for each
// element and stores its text, then AssignAttributes fills in the attributes; unknown names are
// reported and reading carries on. Before writing, CheckAssigned recounts what each node holds,
// since the flags it sets decide which attributes, text and children go out. This table is indexed
// by the stored target mode, so its order must match the TST_TargetMode values.
const char* const StrTST_TargetMode[2] = {"External", "Internal"};

namespace {

int CountSet(std::initializer_list<const std::string*> AValues) {
    int n = 0;
    for (const std::string* v : AValues)
        n += !v->empty();
    return n;
}

// Sets the flags from the counts and the text content (when the element has some); returns
// their sum.
int Flags(TVRKBase& AElement, int AAttributes, int AChildren) {
    AElement.FAssigneds = 0;
    if (AAttributes > 0) AElement.FAssigneds |= xaAttributes;
    int total = AAttributes + AChildren;
    const std::string* content = AElement.ContentText();
    // ContentText may be null, for an element that has no text. Three attributes and some text
    // give 3 + 1 = 4 with xaAttributes and xaContent set.
    if (content && !content->empty()) {
        AElement.FAssigneds |= xaContent;
        ++total;
    }
    if (AChildren > 0) AElement.FAssigneds |= xaElements;
    return total;
}

} // namespace

int TCT_Relationship::CheckAssigned() {
    // The mode is compared with the unset mark and not with zero, because sttmExternal is 0 and
    // must count as set.
    int n = CountSet({&FType, &FTarget, &FId}) + (FTargetMode != kVrkEnumUnset);
    return Flags(*this, n, 0);
}

// A TargetMode that is present but is not "Internal", in whatever case, is stored as sttmExternal;
// an absent one stays unset.
void TCT_Relationship::AssignAttributes(TVrkXMLAttributeList& AAttributes) {
    for (int i = 0; i < AAttributes.Count(); ++i) {
        const std::string& name = AAttributes.GetAttributes(i);
        const std::string& value = AAttributes.GetValues(i);
        if (name == "Id")
            FId = value;
        else if (name == "Type")
            FType = value;
        else if (name == "Target")
            FTarget = value;
        else if (name == "TargetMode")
            FTargetMode = rtl::SameText(value, "Internal") ? sttmInternal : sttmExternal;
        else
            Unknown(xemUnknownAttribute, name);
    }
}

void TCT_Relationship::WriteAttributes(TVrkWriteXML& AWriter) const {
    // The unset mark, 255, lies outside the two-entry table, so this test also guards the index.
    if (FTargetMode != kVrkEnumUnset)
        AWriter.AddAttribute("TargetMode", StrTST_TargetMode[FTargetMode]);
    AWriter.AddAttribute("Target", FTarget);
    AWriter.AddAttribute("Type", FType);
    AWriter.AddAttribute("Id", FId);
}

void TCT_Relationship::Clear() {
    FAssigneds = 0;
    FId.clear();
    FType.clear();
    FTarget.clear();
    FContent.clear();
    // Zero would mean External, so the mode goes back to the unset mark.
    FTargetMode = kVrkEnumUnset;
}

int TCT_Relationships::CheckAssigned() {
    return Flags(*this, 0, FRelationshipVrkList.CheckAssigned());
}

TVRKBase* TCT_Relationships::HandleElement(TVRKReader& AReader) {
    if (AReader.QName() != "Relationship") {
        Unknown(xemUnknownElement, AReader.QName());
        return this;
    }
    TCT_Relationship* item = FRelationshipVrkList.Add();
    // The text belongs to the tag the reader stands on now, so it is taken before reading moves
    // on.
    item->FContent = AReader.Text();
    item->FAssigneds = xaRead;
    return item;
}

void TCT_Relationships::Write(TVrkWriteXML& AWriter) const {
    FRelationshipVrkList.Write(AWriter, "Relationship");
}

int TOPCRelsRoot::CheckAssigned() {
    FAssigneds = 0;
    int n = FRelationships.CheckAssigned() + FRelationship.CheckAssigned();
    if (n > 0) FAssigneds = xaElements;
    return n;
}

TVRKBase* TOPCRelsRoot::HandleElement(TVRKReader& AReader) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    for (int i = 0; i < attrs.Count(); ++i)
        FRootAttributes.AddNameValue(attrs.GetAttributes(i), attrs.GetValues(i));
    std::string name = AReader.QName();
    TVRKBase* result = this;
    if (name == "Relationships") {
        result = &FRelationships;
    } else if (name == "Relationship") {
        FRelationship.FContent = AReader.Text();
        result = &FRelationship;
    } else {
        Unknown(xemUnknownElement, name);
    }
    if (result != this) result->FAssigneds = xaRead;
    return result;
}

void TOPCRelsRoot::Write(TVrkWriteXML& AWriter) const {
    AWriter.SetAttributes(FRootAttributes.Text());
    WriteVrkChild(AWriter, FRelationships, "Relationships");
    if (FRelationship.Assigned()) {
        TVrkAssigneds keep = FRelationship.FAssigneds;
        // With xaElements masked out, WriteVrkChild takes its SimpleTag path. The node itself is
        // altered during the call and put back afterwards, so the tree must not be used elsewhere
        // while it is written.
        const_cast<TCT_Relationship&>(FRelationship).FAssigneds = keep & ~xaElements;
        WriteVrkChild(AWriter, FRelationship, "Relationship");
        const_cast<TCT_Relationship&>(FRelationship).FAssigneds = keep;
    }
}

void TVRKDocOPC::SaveToStream(rtl::TStream& AStream) {
    TVrkWriteXML writer;
    writer.SaveToStream(&AStream);
    FRoot.CheckAssigned();
    FRoot.Write(writer);
    writer.Flush();
}
