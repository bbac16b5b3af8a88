// The hand-written members of the worksheet's streamed collections: the sheet data's table
// mode, a row's plain cells read straight from the part's bytes, and the columns, whose events
// belong to the part document so that every cols element of a part reports to one pair.
#include "spreadsheet/schema/sml/vrkDirectScan.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <cstring>

namespace sml {

namespace {

using direct::EndsName;
using direct::IsBlank;

// A start tag read directly: its attributes as they stand in the buffer.
struct TDirectTag {
    static constexpr int kMost = 12; // more make the tag one for the rules
    struct TAttr {
        const char *Name, *NameEnd, *Value, *ValueEnd;
    };
    TAttr Attrs[kMost];
    int Count;
    bool Empty; // ended by "/>"
};

// The attributes of a start tag, from just after its name: blank-separated, unprefixed names
// (no namespace declaration), '=' right after the name, quoted values that need no decoding.
// Returns the position after the tag's '>', or nullptr for any other tag or when the data ends
// first.
const char* ScanTag(const char* p, const char* end, TDirectTag& ATag) {
    ATag.Count = 0;
    for (;;) {
        const char* q = p;
        while (q < end && IsBlank(*q))
            ++q;
        if (q >= end) return nullptr;
        if (*q == '>') {
            ATag.Empty = false;
            return q + 1;
        }
        if (*q == '/') {
            if (q + 1 >= end || q[1] != '>') return nullptr;
            ATag.Empty = true;
            return q + 2;
        }
        if (q == p || ATag.Count == TDirectTag::kMost) return nullptr;
        const char* name = q;
        while (q < end && !EndsName(*q)) {
            if (*q == ':') return nullptr;
            ++q;
        }
        if (q >= end || q == name || *q != '=') return nullptr;
        if (q - name == 5 && std::memcmp(name, "xmlns", 5) == 0) return nullptr;
        const char* nameEnd = q++;
        if (q >= end || (*q != '"' && *q != '\'')) return nullptr;
        const char* value = q + 1;
        const auto* close = static_cast<const char*>(std::memchr(value, *q, end - value));
        if (!close || close + 1 >= end) return nullptr;
        if (XmlNeedsDecoding(std::string_view(value, close - value), true)) return nullptr;
        ATag.Attrs[ATag.Count++] = {name, nameEnd, value, close};
        p = close + 1;
    }
}

// Whether p begins with APrefix and the one-letter local name ALocal ending there.
bool IsName(const char* p, const char* end, std::string_view APrefix, char ALocal) {
    return direct::IsName(p, end, APrefix, std::string_view(&ALocal, 1));
}

// The end tag of APrefix ALocal at p; the position after it, or nullptr.
const char* ScanEnd(const char* p, const char* end, std::string_view APrefix, char ALocal) {
    return direct::ScanEnd(p, end, APrefix, std::string_view(&ALocal, 1));
}

// A plain cell: the c start tag, at most one f and one v (attributes of v are not read, as the
// rules read none), nothing else but character data between them.
struct TDirectCell {
    TDirectTag C, F, V;
    std::string_view FText, VText;
    bool HasF, HasV;
};

// The text of a child from p up to its end tag; decoded into AScratch when it needs it.
// Returns the position after the end tag, or nullptr.
const char* ScanText(const char* p, const char* end, std::string_view APrefix, char ALocal,
                     std::string_view& AText, std::string& AScratch) {
    const auto* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
    if (!lt) return nullptr;
    const char* after = ScanEnd(lt, end, APrefix, ALocal);
    if (!after) return nullptr;
    AText = std::string_view(p, lt - p);
    if (XmlNeedsDecoding(AText, false)) {
        try {
            XmlDecodeValue(AText, AScratch, false);
        } catch (const EVrkXmlError&) {
            return nullptr; // the rules report it with its place
        }
        AText = AScratch;
    }
    return after;
}

// The whole cell at p ('<'), or nullptr when it is not a plain one or the data ends first.
// AScratch[0] and [1] take the texts of v and f that need decoding.
const char* ScanCell(const char* p, const char* end, std::string_view APrefix, TDirectCell& ACell,
                     std::string* AScratch) {
    if (!IsName(p + 1, end, APrefix, 'c')) return nullptr;
    p = ScanTag(p + 2 + APrefix.size(), end, ACell.C);
    if (!p) return nullptr;
    ACell.HasF = ACell.HasV = false;
    ACell.FText = ACell.VText = {};
    if (ACell.C.Empty) return p;
    for (;;) {
        const auto* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
        if (!lt || lt + 1 >= end) return nullptr;
        if (lt[1] == '/') return ScanEnd(lt, end, APrefix, 'c');
        const bool f = IsName(lt + 1, end, APrefix, 'f');
        if (f ? ACell.HasF : (ACell.HasV || !IsName(lt + 1, end, APrefix, 'v'))) return nullptr;
        TDirectTag& tag = f ? ACell.F : ACell.V;
        std::string_view& text = f ? ACell.FText : ACell.VText;
        p = ScanTag(lt + 2 + APrefix.size(), end, tag);
        if (!p) return nullptr;
        if (!tag.Empty) {
            p = ScanText(p, end, APrefix, f ? 'f' : 'v', text, AScratch[f ? 1 : 0]);
            if (!p) return nullptr;
        }
        (f ? ACell.HasF : ACell.HasV) = true;
    }
}

// Hands a tag's attributes to the reader, for the element's ReadAttributes.
void GiveAttributes(TVRKReader& AReader, const TDirectTag& ATag) {
    TVrkAttr* out = AReader.DirectAttrs(static_cast<std::size_t>(ATag.Count));
    for (int i = 0; i < ATag.Count; ++i) {
        const TDirectTag::TAttr& a = ATag.Attrs[i];
        const std::string_view name(a.Name, static_cast<std::size_t>(a.NameEnd - a.Name));
        out[i] = {name, name, kVrkNsNone,
                  std::string_view(a.Value, static_cast<std::size_t>(a.ValueEnd - a.Value))};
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
            GiveAttributes(AReader, cell.C);
            FC.ReadAttributes(AReader);
        }
        if (cell.HasF) {
            FC.FF.SetRead();
            FC.FF.FContent = cell.FText;
            if (cell.F.Count > 0) {
                GiveAttributes(AReader, cell.F);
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
