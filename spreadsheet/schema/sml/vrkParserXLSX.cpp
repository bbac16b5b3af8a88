// The SpreadsheetML part root and part document.
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include "platform/rtl/Streams.h"

namespace sml {

namespace {

// Stands in twice: for the URI of a top element when the reader reports none, and for the default
// namespace written when FMainUri is empty.
constexpr std::string_view kMainUri = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelUri =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Whether the kept attributes declare APrefix (empty: the default namespace).
bool Declares(const TStringVrkList& AList, std::string_view APrefix) {
    // The trailing '=' makes the match exact: "xmlns:r=" does not match a declaration of
    // "xmlns:rel", nor "xmlns=" one of "xmlns:r".
    std::string want = APrefix.empty() ? "xmlns=" : "xmlns:" + std::string(APrefix) + "=";
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.Items(i).compare(0, want.size(), want) == 0) return true;
    return false;
}

} // namespace

T__ROOT__::T__ROOT__(TVRKDocBase* AOwner)
    : TVRKBase(AOwner, 8, 0), FStyleSheet(AOwner), FSst(AOwner), FWorkbook(AOwner),
      FWorksheet(AOwner), FChartsheet(AOwner), FDialogsheet(AOwner), FComments(AOwner),
      FTable(AOwner) {
    // The table points at this object's own members, so a copied root would still lead to the
    // parts of the one it was copied from.
    FParts = {{"styleSheet", &FStyleSheet, false}, {"sst", &FSst, false},
              {"workbook", &FWorkbook, true},      {"worksheet", &FWorksheet, true},
              {"chartsheet", &FChartsheet, true},  {"dialogsheet", &FDialogsheet, true},
              {"comments", &FComments, false},     {"table", &FTable, false}};
}

const T__ROOT__::TPart* T__ROOT__::Find(const TVRKBase* APart) const {
    for (const TPart& p : FParts)
        if (p.Root == APart) return &p;
    return nullptr;
}

// Counts just the part chosen in FCurrWriteClass; with none chosen, or a pointer that is not a
// part root, the answer is 0.
int T__ROOT__::CheckAssigned() {
    const TPart* p = Find(FCurrWriteClass);
    int n = p ? p->Root->CheckAssigned() : 0;
    FAssigneds = n > 0 ? xaElements : 0;
    return n;
}

TVRKBase* T__ROOT__::HandleElement(TVRKReader& AReader) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    // Elements are written unprefixed, so a default namespace other than the one the root is
    // read under (its prefix bound elsewhere or not at all) is not kept: the unit's is written.
    const bool main = AReader.Ns() == kNsMain;
    const std::string_view rootUri = AReader.NsUri().empty() ? kMainUri : AReader.NsUri();
    for (int i = 0; i < attrs.Count(); ++i) {
        const std::string& name = attrs.GetAttributes(i);
        // With x:worksheet as the top element and xmlns bound to another URI, xmlns is dropped and
        // xmlns:x is kept. A plain name such as "ref" has no colon and is passed over here.
        if (name == "xmlns" ? !main || attrs.GetValues(i) == rootUri
                            : name.find(':') != std::string::npos)
            FRootAttributes.AddNameValue(name, attrs.GetValues(i));
    }
    if (main) {
        for (const TPart& p : FParts)
            if (AReader.Local() == p.Name) {
                // Kept as read, so that WritePart declares the same URI again instead of falling
                // back to kMainUri.
                FMainUri = AReader.NsUri();
                p.Root->SetRead();
                return p.Root;
            }
    }
    return nullptr;
}

void T__ROOT__::WritePart(TVrkWriteXML& AWriter, const TVRKBase* APart) {
    FCurrWriteClass = APart;
    const TPart* p = Find(APart);
    if (!p || !p->Root->Assigned()) return;
    // Elements are written without a prefix: the default namespace must be the unit's.
    std::string attrs;
    if (!Declares(FRootAttributes, "")) {
        std::string uri(FMainUri.empty() ? kMainUri : std::string_view(FMainUri));
        attrs += "xmlns=\"" + uri + "\" ";
    }
    // An sst gets no xmlns:r of its own, while a worksheet gets one unless the kept attributes
    // already bind exactly r. Testing first matters because an attribute given twice makes the XML
    // ill-formed.
    if (p->UsesRelationships && !Declares(FRootAttributes, "r"))
        attrs += "xmlns:r=\"" + std::string(kRelUri) + "\" ";
    for (int i = 0; i < FRootAttributes.Count(); ++i)
        attrs += FRootAttributes.Items(i); // each ends in a blank
    AWriter.SetAttributes(attrs);
    VrkWriteChild(AWriter, *p->Root, p->Name);
}

void T__ROOT__::Clear() {
    // HandleElement only adds to this list, so without this the declarations of one part would be
    // written with the next.
    FRootAttributes.Clear();
    FAssigneds = 0;
    FMainUri.clear();
    FStyleSheet.Clear();
    FSst.Clear();
    FWorkbook.Clear();
    FWorksheet.Clear();
    FChartsheet.Clear();
    FDialogsheet.Clear();
    FComments.Clear();
    FTable.Clear();
}

TVRKDocXLSX::TVRKDocXLSX() : FRoot(this), FReader(&FErrors, &FRoot, &kSmlNamespaces) {}

void TVRKDocXLSX::LoadFromStream(rtl::TStream& AStream, bool ARestore) {
    // A resumed read has to keep the reader's place in the part, which a reset to the root would
    // lose.
    if (!ARestore) FReader.Reset(&FRoot);
    FReader.LoadFromStream(&AStream, ARestore);
}

void TVRKDocXLSX::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    // The stream ends with this call, so a read that may stop at a streamed element and be resumed
    // needs LoadFromStream with a stream the caller keeps open.
    LoadFromStream(stream, false);
}

void TVRKDocXLSX::SaveToStream(rtl::TStream& AStream, const TVRKBase* APart) {
    FWriter.SaveToStream(&AStream);
    // Set before CheckAssigned, which looks up the part through this field and would otherwise
    // count the one written last.
    FRoot.FCurrWriteClass = APart;
    FRoot.CheckAssigned();
    FRoot.WritePart(FWriter, APart);
    FWriter.Flush();
}

} // namespace sml
