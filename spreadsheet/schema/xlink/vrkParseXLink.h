// The external link part (xl/externalLinks/externalLinkN.xml): its document and root. The
// element classes are generated from tables/ (see tools/schemagen/README.md). A document serves
// one part: it is read whole into the tree (nothing is streamed) or filled and written.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/schema/xlink/XLinkExternalLink.h"

#include <string>

namespace xlink {

// The node above externalLink: the top element's namespace declarations and other attributes,
// kept and written back.
class T__ROOT__ : public TVRKBase {
public:
    explicit T__ROOT__(TVRKDocBase* AOwner) : TVRKBase(AOwner, 1, 0), FExternalLink(AOwner) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    // Writes externalLink when it holds anything, with the declarations its elements use.
    void Write(TVrkWriteXML& AWriter) const override;
    void Clear();

    TStringVrkList FRootAttributes;
    TCT_ExternalLink FExternalLink;
};

class TVRKDocXLink : public TVRKDocBase {
public:
    TVRKDocXLink() : FRoot(this), FReader(&FErrors, &FRoot, &kXLinkNamespaces) {}
    // Reads a whole part into the tree. Malformed XML throws; unknown names are reported to
    // Errors() and skipped.
    void LoadFromStream(rtl::TStream& AStream);
    void LoadFromFile(const std::string& AFilename);
    // Writes the tree as a whole part (the XML declaration alone when nothing is assigned).
    void SaveToStream(rtl::TStream& AStream);
    // Writes atomically: a failure leaves an existing file whole.
    void SaveToFile(const std::string& AFilename);

    T__ROOT__& Root() { return FRoot; }
    TCT_ExternalLink& ExternalLink() { return FRoot.FExternalLink; }

private:
    T__ROOT__ FRoot;
    TVRKReader FReader;
};

} // namespace xlink
