// The schema-parser runtime: push parsing and writing of single children.
#include "spreadsheet/foundation/vrkRuntime.h"

void TVRKBase::Unknown(TVrkErrorMsg AMsg, std::string_view AName) {
    if (FOwner) FOwner->Errors().Error(AMsg, AName, 0);
}

void WriteVrkChild(TVrkWriteXML& AWriter, const TVRKBase& AChild, std::string_view AName) {
    if (!AChild.Assigned()) return;
    if (AChild.FAssigneds & xaAttributes) AChild.WriteAttributes(AWriter);
    if (AChild.FAssigneds & xaContent) AWriter.Text = AChild.FContent;
    if (AChild.FAssigneds & xaElements) {
        AWriter.BeginTag(AName);
        AChild.Write(AWriter);
        AWriter.EndTag();
    } else {
        AWriter.SimpleTag(AName);
    }
}

void TVRKReader::BeginTag() {
    FStack.push_back(FCurrent);
    FCurrent = FCurrent->HandleElement(*this);
    FCurrent->AssignAttributes(Attributes());
}

void TVRKReader::EndTag() {
    if (FStack.empty()) return;
    FCurrent = FStack.back();
    FStack.pop_back();
    FCurrent->AfterTag();
}
