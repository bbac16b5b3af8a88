// The external link part (xl/externalLinks/externalLinkN.xml): its document and root. The
// element classes are generated from tables/ (see tools/schemagen/README.md). A document serves
// one part: it is read whole into the tree (nothing is streamed) or filled and written.
#pragma once

#include "spreadsheet/foundation/vrkKeptRoot.h"
#include "spreadsheet/foundation/vrkRootDoc.h"
#include "spreadsheet/schema/xlink/XLinkExternalLink.h"

namespace xlink {

// The node above externalLink: the top element's namespace declarations and other attributes,
// kept and written back.
class T__ROOT__ : public TVrkKeptRoot<TCT_ExternalLink> {
public:
    explicit T__ROOT__(TVRKDocBase* AOwner) : TVrkKeptRoot(AOwner, kNsMain, "externalLink") {}
    // Writes externalLink when it holds anything, with the declarations its elements use.
    void Write(TVrkWriteXML& AWriter) const override;
};

class TVRKDocXLink : public TVRKRootDoc<T__ROOT__> {
public:
    TVRKDocXLink() : TVRKRootDoc(&kXLinkNamespaces) {}
    TCT_ExternalLink& ExternalLink() { return FRoot.FTop; }
};

} // namespace xlink
