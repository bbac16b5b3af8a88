// The external link part (xl/externalLinks/externalLinkN.xml): its document and root. The
// element classes are generated from tables/ (see tools/schemagen/README.md). A document serves
// one part: it is read whole into the tree (nothing is streamed) or filled and written.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/foundation/vrkRootDoc.h"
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

class TVRKDocXLink : public TVRKRootDoc<T__ROOT__> {
public:
    TVRKDocXLink() : TVRKRootDoc(&kXLinkNamespaces) {}
    TCT_ExternalLink& ExternalLink() { return FRoot.FExternalLink; }
};

} // namespace xlink
