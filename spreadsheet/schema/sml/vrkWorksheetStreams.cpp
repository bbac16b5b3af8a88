// The hand-written members of the worksheet's streamed collections: the sheet data's table
// mode, a row's plain cells read straight from the part's bytes, and the columns, whose events
// belong to the part document so that every cols element of a part reports to one pair.
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include "spreadsheet/foundation/vrkDirectScan.h"

#include <cstring>

namespace sml {

namespace {

// A plain cell: the c start tag, at most one f and one v (attributes of v are not read, as the
// rules read none), nothing else but character data between them.
struct TDirectCell {
    TVrkDirectTag C, F, V;
    std::string_view FText, VText;
    bool HasF, HasV;
};

// The whole cell at p ('<'), or nullptr when it is not a plain one or the data ends first.
// AScratch[0] and [1] take the texts of v and f that need decoding.
const char* ScanCell(const char* p, const char* end, std::string_view APrefix, TDirectCell& ACell,
                     std::string* AScratch) {
    if (!VrkIsDirectName(p + 1, end, APrefix, "c")) return nullptr;
    p = VrkScanDirectTag(p + 2 + APrefix.size(), end, ACell.C);
    if (!p) return nullptr;
    ACell.HasF = ACell.HasV = false;
    ACell.FText = ACell.VText = {};
    if (ACell.C.Empty) return p;
    for (;;) {
        const auto* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
        if (!lt || lt + 1 >= end) return nullptr;
        if (lt[1] == '/') return VrkScanDirectEnd(lt, end, APrefix, "c");
        const bool f = VrkIsDirectName(lt + 1, end, APrefix, "f");
        if (f ? ACell.HasF : (ACell.HasV || !VrkIsDirectName(lt + 1, end, APrefix, "v")))
            return nullptr;
        TVrkDirectTag& tag = f ? ACell.F : ACell.V;
        std::string_view& text = f ? ACell.FText : ACell.VText;
        p = VrkScanDirectTag(lt + 2 + APrefix.size(), end, tag);
        if (!p) return nullptr;
        if (!tag.Empty) {
            p = VrkScanDirectText(p, end, APrefix, f ? "f" : "v", text, AScratch[f ? 1 : 0]);
            if (!p) return nullptr;
        }
        (f ? ACell.HasF : ACell.HasV) = true;
    }
}

} // namespace

// Plain cells are read here as the rules would read them: the cell cleared and marked read,
// its attributes and its formula's through their own ReadAttributes (which report what they
// do not know), the formula text and the value set as the cell's HandleElement sets them, and
// OnReadC through AfterTag. Anything else, and a cell the buffer cuts off, is left to the rules.
const char* TCT_Row::ReadDirect(TVRKReader& AReader, const char* p, const char* end) {
    // The cell and its children open two more elements below the row.
    if (AReader.OpenDepth() + 1 >= TVrkReadXML::kMaxDepth) return p;
    // The row's prefix: cells under it, declaring nothing, are in the row's namespace.
    std::string_view prefix = AReader.OpenName();
    prefix.remove_suffix(3); // "row"
    TDirectCell cell;
    while (p < end && !AReader.Aborted() && !AReader.StopRequested()) {
        if (*p != '<') { // character data between cells
            p = static_cast<const char*>(std::memchr(p, '<', end - p));
            if (!p) return end;
        }
        const char* next = ScanCell(p, end, prefix, cell, FDirectText);
        if (!next) return p;
        FC.Clear();
        FC.SetRead();
        if (cell.C.Count > 0) {
            VrkGiveDirectAttributes(AReader, cell.C);
            FC.ReadAttributes(AReader);
        }
        if (cell.HasF) {
            FC.FF.SetRead();
            FC.FF.FContent = cell.FText;
            if (cell.F.Count > 0) {
                VrkGiveDirectAttributes(AReader, cell.F);
                FC.FF.ReadAttributes(AReader);
            }
        }
        if (cell.HasV) {
            FC.FV = cell.VText;
            FC.FRd.set(6);
        }
        AfterTag(AReader);
        p = next;
    }
    return p;
}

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
