// The worksheet source over a live range: ref and sheet come from the range when it is held.
#include "spreadsheet/schema/pivot/PvtSource.h"

namespace pivot {

int TCT_WorksheetSource::CheckAssigned() {
    int n = CheckAssignedGenerated();
    if (FRCells) {
        FAssigneds |= xaAttributes;
        ++n;
    }
    return n;
}

void TCT_WorksheetSource::WriteAttributes(TVrkWriteXML& AWriter) const {
    if (!FRCells) {
        WriteAttributesGenerated(AWriter);
        return;
    }
    AWriter.AddAttribute("ref", FRCells->GetShortRef());
    AWriter.AddAttribute("sheet", FRCells->SheetName());
    if (!FName.empty()) AWriter.AddAttribute("name", FName);
    if (!FR_Id.empty()) AWriter.AddAttribute("r:id", FR_Id);
}

void TCT_WorksheetSource::Clear() {
    ClearGenerated();
    FRCells.reset();
}

} // namespace pivot
