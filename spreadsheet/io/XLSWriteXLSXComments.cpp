// The package writer's notes: the sheet's legacy VML drawing (the shapes of no note first, then
// one shape per note) and the comments part with the author list and each note's rich text.
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>

namespace xls {

namespace {

// The drawing a sheet with notes but no VML part starts from: the layout and the text-box
// shape type the note shapes refer to.
constexpr std::string_view kNoteVml =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
    "\t<o:shapelayout v:ext=\"edit\">\t\t<o:idmap v:ext=\"edit\" data=\"1\"/>\t</o:shapelayout>"
    "\t<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
    "path=\"m,l,21600r21600,l21600,xe\">\t\t<v:stroke joinstyle=\"miter\"/>"
    "\t\t<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>\t</v:shapetype></xml>";

// Whether a part of that name (relative to the worksheets folder) is in the package being
// written or is a kept part of some sheet still to be written.
bool NameTaken(const TOPCItem& AItem, const std::string& AName) {
    for (int i = 0; i < AItem.Count(); ++i) {
        const TOPCItem* c = AItem.GetItems(i);
        if (c->TargetMode() != otmInternal) continue;
        if (rtl::SameText(c->AbsoluteTarget(), AName) || NameTaken(*c, AName)) return true;
    }
    return false;
}

bool KeptTarget(const TXc12FileData& AFiles, const std::string& ATarget) {
    for (int32_t s = 0; s < AFiles.SavedSheetCount(); ++s) {
        const TXLSSavedFileDataSheet* kept = AFiles.SavedSheet(s);
        if (!kept) continue;
        for (int32_t i = 0; i < kept->SheetData.Count(); ++i)
            if (rtl::SameText(kept->SheetData.GetItems(i)->Target, ATarget)) return true;
    }
    return false;
}

} // namespace

// The first number from AFrom whose part name no other part has: a kept drawing of another
// sheet may already bear the name the sheet's position gives.
int32_t FreePartNumber(TXc12FileData& AFiles, const char* AFolder, const char* AStem,
                       const char* AExt, int32_t AFrom) {
    for (int32_t n = AFrom;; ++n) {
        const std::string name = std::string(AStem) + std::to_string(n) + AExt;
        const std::string target = std::string("../") + AFolder + name;
        if (!NameTaken(*AFiles.OPC().Root(), "xl/" + std::string(AFolder) + name) &&
            !KeptTarget(AFiles, target))
            return n;
    }
}

std::string TXLSWriteXLSX::WriteVmlDrawing(TXc12DataWorksheet& ASheet, int32_t AFileIndex,
                                           TOPCItem* APart) {
    TXc12FileData& files = FManager.FileData();
    TOPC_XLSX& opc = files.OPC();
    TOPCItem* item = opc.CreateVmlDrawing(
        APart, FreePartNumber(files, "drawings/", "vmlDrawing", ".vml", AFileIndex));
    TVrkSimpleDOM& dom = ASheet.VmlDrawing();
    if (dom.Empty()) dom.LoadFromString(kNoteVml);

    TVrkSimpleDOM out;
    const TVrkDOMNode* top = dom.Empty() ? nullptr : dom.Root()->Items(0);
    if (top && top->QName() == "xml") {
        TVrkDOMNode* copy = out.Root()->Insert(top->Clone());
        TXc12Comments& notes = ASheet.Comments();
        for (int32_t i = 0; i < notes.Count(); ++i) {
            TXc12Comment& note = notes.GetItems(i);
            if (!note.VML()) note.SetDefault();
            note.UpdateVML();
            copy->Insert(note.VML()->Clone());
        }
    }
    std::unique_ptr<rtl::TStream> stream = opc.ItemCreateStream(item);
    out.SaveToStream(stream.get());
    opc.ItemCloseStream(item, std::move(stream));

    rtl::TStringList& rels = ASheet.VmlDrawingRels();
    for (int i = 0; i < rels.Count(); ++i) {
        const std::string& line = rels[i];
        const std::size_t amp = line.find('&');
        if (amp != std::string::npos) item->AddNew(line.substr(0, amp), line.substr(amp + 1));
    }
    opc.ItemClose(item);
    return item->GetId();
}

// The note at FCurrIndex into the reused comment element; false after the last note.
void TXLSWriteXLSX::OnWriteComment(void* ASender, bool& AMore) {
    TXc12Comments& notes = FCommentSheet->Comments();
    AMore = FCurrIndex < notes.Count();
    if (AMore) {
        const TXc12Comment& note = notes.GetItems(FCurrIndex);
        auto& e = *static_cast<sml::TCT_Comment*>(ASender);
        e.FRef = ColRowToRefStr(note.Col(), note.Row());
        e.FAuthorId = static_cast<uint32_t>(std::max(note.AuthorId, 0));
        e.FRd.set(1);
        e.FGuid = note.GUID;
        const auto& runs = note.FontRuns();
        PutRst(note.Text, runs.data(), static_cast<int32_t>(runs.size()), e.FText);
    }
    ++FCurrIndex;
}

// The comments part: the author names (matched exactly, so that "anna" and "Anna" stay two
// authors) followed by the notes. The author list carries over from the sheets written before.
void TXLSWriteXLSX::WriteComments(TXc12DataWorksheet& ASheet, int32_t AFileIndex, TOPCItem* APart) {
    TXc12FileData& files = FManager.FileData();
    TOPC_XLSX& opc = files.OPC();
    TOPCItem* item =
        opc.CreateComment(APart, FreePartNumber(files, "", "comments", ".xml", AFileIndex));
    TXc12Comments& notes = ASheet.Comments();
    for (int32_t i = 0; i < notes.Count(); ++i) {
        TXc12Comment& note = notes.GetItems(i);
        const std::string name = note.Author() ? note.Author()->Name : std::string();
        auto at = std::find(FCommentAuthors.begin(), FCommentAuthors.end(), name);
        if (at == FCommentAuthors.end()) at = FCommentAuthors.insert(at, name);
        note.AuthorId = static_cast<int32_t>(at - FCommentAuthors.begin());
    }

    sml::TVRKDocXLSX doc;
    sml::TCT_Comments& c = doc.Comments();
    c.FAuthors.FAuthorVrkList = FCommentAuthors;
    FCommentSheet = &ASheet;
    FCurrIndex = 0;
    c.FCommentList.FOnWriteComment = [this](void* s, bool& more) { OnWriteComment(s, more); };
    std::unique_ptr<rtl::TStream> stream = opc.ItemCreateStream(item);
    doc.SaveToStream(*stream, &c);
    opc.ItemCloseStream(item, std::move(stream));
    opc.ItemClose(item);
    FCommentSheet = nullptr;
}

// The sheet's notes: the VML part when the sheet has notes or kept VML shapes, the comments
// part when it has notes. (The header/footer VML part is a kept part, cited with the others.)
void TXLSWriteXLSX::WriteNotes(TXc12DataWorksheet& ASheet, int32_t AFileIndex, TOPCItem* APart,
                               sml::TCT_Worksheet& AWs) {
    const bool hasNotes = ASheet.Comments().Count() > 0;
    if (hasNotes || !ASheet.VmlDrawing().Empty())
        AWs.FLegacyDrawing.FR_Id = WriteVmlDrawing(ASheet, AFileIndex, APart);
    if (hasNotes) WriteComments(ASheet, AFileIndex, APart);
}

} // namespace xls
