// The pivot part root and part document.
#include "spreadsheet/schema/pivot/vrkParserPivot.h"

#include "platform/rtl/Streams.h"

namespace pivot {

namespace {

constexpr std::string_view kMainUri = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelUri =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Whether the kept attribute text declares APrefix (empty: the default namespace).
bool Declares(const std::string& AAttributes, std::string_view APrefix) {
    const std::string want = APrefix.empty() ? "xmlns=" : "xmlns:" + std::string(APrefix) + "=";
    for (std::size_t p = AAttributes.find(want); p != std::string::npos;
         p = AAttributes.find(want, p + 1))
        if (p == 0 || AAttributes[p - 1] == ' ') return true;
    return false;
}

} // namespace

TVRKBase* TPivotPartRoot::HandleElement(TVRKReader& AReader) {
    std::string* kept = nullptr;
    TVRKBase* part = nullptr;
    if (AReader.Ns() == kNsMain) {
        if (FDefinition && AReader.Local() == "pivotCacheDefinition") {
            kept = &FDefinition->FRootAttributes;
            part = FDefinition;
        } else if (FRecords && AReader.Local() == "pivotCacheRecords") {
            kept = &FRecords->FRootAttributes;
            part = FRecords;
        } else if (FTable && AReader.Local() == "pivotTableDefinition") {
            kept = &FTable->FRootAttributes;
            part = FTable;
        }
    }
    if (!part) return nullptr;
    kept->clear(); // a part read again keeps what this read declares, not both reads'
    FMainUri = AReader.NsUri();
    // Kept here: what the part does not read itself (declarations, markup compatibility,
    // attributes of ignorable namespaces). Elements are written unprefixed, so a default
    // namespace other than the one the top element is read under (its prefix bound elsewhere or
    // not at all) is not kept: the unit's is written.
    const std::string_view topUri = FMainUri.empty() ? kMainUri : std::string_view(FMainUri);
    const std::span<const TVrkAttr> read = AReader.Attrs();
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    for (int i = 0; i < attrs.Count(); ++i) {
        const std::string& name = attrs.GetAttributes(i);
        if (name == "xmlns" ? attrs.GetValues(i) != topUri : name.find(':') == std::string::npos)
            continue;
        bool theirs = false;
        for (const TVrkAttr& a : read)
            theirs = theirs || a.Name == name;
        if (theirs) continue;
        *kept += name;
        *kept += "=\"";
        XmlEscape(*kept, attrs.GetValues(i), true);
        *kept += "\" ";
    }
    part->SetRead();
    return part;
}

TVRKDocPivot::TVRKDocPivot() : FRoot(this), FReader(&FErrors, &FRoot, &kPvtNamespaces) {}

void TVRKDocPivot::Load(rtl::TStream& AStream) {
    // The part is forgotten on every way out, a read that throws included.
    struct TForget {
        TPivotPartRoot& Root;
        ~TForget() {
            Root.FDefinition = nullptr;
            Root.FRecords = nullptr;
            Root.FTable = nullptr;
        }
    } forget{FRoot};
    FReader.Reset(&FRoot);
    FReader.LoadFromStream(&AStream, false);
}

void TVRKDocPivot::LoadDefinition(rtl::TStream& AStream, TCT_pivotCacheDefinition& ADefinition) {
    FRoot.FDefinition = &ADefinition;
    Load(AStream);
}

void TVRKDocPivot::LoadRecords(rtl::TStream& AStream, TCT_PivotCacheRecords& ARecords) {
    FRoot.FRecords = &ARecords;
    Load(AStream);
}

void TVRKDocPivot::LoadTable(rtl::TStream& AStream, TCT_pivotTableDefinition& ATable) {
    FRoot.FTable = &ATable;
    Load(AStream);
}

void TVRKDocPivot::Save(rtl::TStream& AStream, TVRKBase& APart, const char* AName,
                        const std::string& ARootAttributes, bool AUsesRelationships) {
    TVrkWriteXML writer;
    writer.SaveToStream(&AStream);
    APart.CheckAssigned();
    // Elements are written without a prefix: the default namespace must be the unit's.
    std::string attrs;
    if (!Declares(ARootAttributes, "")) {
        std::string uri(FRoot.FMainUri.empty() ? kMainUri : std::string_view(FRoot.FMainUri));
        attrs += "xmlns=\"" + uri + "\" ";
    }
    if (AUsesRelationships && !Declares(ARootAttributes, "r"))
        attrs += "xmlns:r=\"" + std::string(kRelUri) + "\" ";
    attrs += ARootAttributes;
    writer.SetAttributes(attrs);
    APart.WriteAttributes(writer);
    if (APart.FAssigneds & xaElements) {
        writer.BeginTag(AName);
        APart.Write(writer);
        writer.EndTag();
    } else {
        writer.SimpleTag(AName);
    }
    writer.Flush();
}

void TVRKDocPivot::SaveDefinition(rtl::TStream& AStream, TCT_pivotCacheDefinition& ADefinition) {
    Save(AStream, ADefinition, "pivotCacheDefinition", ADefinition.FRootAttributes, true);
}

void TVRKDocPivot::SaveRecords(rtl::TStream& AStream, TCT_PivotCacheRecords& ARecords) {
    Save(AStream, ARecords, "pivotCacheRecords", ARecords.FRootAttributes, false);
}

void TVRKDocPivot::SaveTable(rtl::TStream& AStream, TCT_pivotTableDefinition& ATable) {
    Save(AStream, ATable, "pivotTableDefinition", ATable.FRootAttributes, false);
}

} // namespace pivot
