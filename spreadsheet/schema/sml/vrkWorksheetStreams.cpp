// The hand-written members of the worksheet's streamed collections: the sheet data's table
// mode and the columns, whose events belong to the part document so that every cols element of
// a part reports to one pair.
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

namespace sml {

void TCT_SheetData::AfterTag(TVRKReader& AReader) {
    if (FRow.FAssigneds != 0 && FOnReadRow) FOnReadRow(&FRow);
    FRow.FAssigneds = 0;
    // The read returns after this end tag; LoadFromStream(..., true) goes on with the next row.
    if (FTableMode) AReader.RequestStop();
}

namespace {

TVRKDocXLSX* DocOf(TVRKDocBase* AOwner) {
    return dynamic_cast<TVRKDocXLSX*>(AOwner);
}

} // namespace

int TCT_Cols::CheckAssigned() {
    TVRKDocXLSX* doc = DocOf(FOwner);
    FAssigneds = doc && doc->FOnWriteWorksheetColsCol ? xaElements : 0;
    return FAssigneds ? 1 : 0;
}

void TCT_Cols::AfterTag(TVRKReader&) {
    TVRKDocXLSX* doc = DocOf(FOwner);
    if (FCol.FAssigneds != 0 && doc && doc->FOnReadWorksheetColsCol)
        doc->FOnReadWorksheetColsCol(&FCol);
    FCol.FAssigneds = 0;
}

void TCT_Cols::Write(TVrkWriteXML& AWriter) const {
    TVRKDocXLSX* doc = DocOf(FOwner);
    if (!doc || !doc->FOnWriteWorksheetColsCol) return;
    auto& col = const_cast<TCT_Col&>(FCol);
    for (;;) {
        bool more = false;
        doc->FOnWriteWorksheetColsCol(&col, more);
        if (!more) break;
        col.CheckAssigned();
        col.WriteAttributes(AWriter);
        AWriter.SimpleTag("col");
        col.Clear();
    }
}

} // namespace sml
