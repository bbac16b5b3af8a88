// The kept attributes of a part's top element.
#include "spreadsheet/foundation/vrkKeptRoot.h"

// Copies the top element's attributes from the reader into a list, and later joins that list into
// the attribute text for writing. VrkRootAttributes asks VrkDeclares which needed declarations the
// list lacks, so a name already kept is not added again, even when its URI differs.
void VrkKeepRootAttributes(TVRKReader& AReader, TStringVrkList& AList, bool APrefixedOnly,
                           bool AWrittenUnprefixed) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    for (int i = 0; i < attrs.Count(); ++i) {
        const std::string& name = attrs.GetAttributes(i);
        // An empty default namespace would take the unprefixed top element out of its namespace.
        if (AWrittenUnprefixed && name == "xmlns" &&
            (attrs.GetValues(i).empty() || attrs.GetValues(i) != AReader.NsUri()))
            continue;
        // "xmlns" has no colon, so it is tested by itself.
        if (!APrefixedOnly || name.find(':') != std::string::npos || name == "xmlns")
            AList.AddNameValue(name, attrs.GetValues(i));
    }
}

// Items are kept as name="value" (TStringVrkList::AddNameValue).
bool VrkDeclares(const TStringVrkList& AList, std::string_view AName) {
    // Requiring =" right after the name keeps "xmlns" from matching an item that starts with
    // xmlns:r. The first comparison also ensures the item is long enough for the second.
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.Items(i).compare(0, AName.size(), AName) == 0 &&
            AList.Items(i).compare(AName.size(), 2, "=\"") == 0)
            return true;
    return false;
}

std::string VrkRootAttributes(const TStringVrkList& AKept,
                              std::span<const TVrkDeclaration> ADecls) {
    TStringVrkList decl;
    for (const auto& [name, uri] : ADecls)
        if (!VrkDeclares(AKept, name)) decl.AddNameValue(name, uri);
    std::string attrs;
    for (int i = 0; i < decl.Count(); ++i)
        attrs += decl.Items(i);
    for (int i = 0; i < AKept.Count(); ++i)
        attrs += AKept.Items(i);
    return attrs;
}
