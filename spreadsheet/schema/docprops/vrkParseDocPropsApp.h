// The extended document properties part (docProps/app.xml): the document and its root. The
// element classes are generated from tables/ (see tools/schemagen/README.md).
#pragma once

#include "spreadsheet/foundation/vrkKeptRoot.h"
#include "spreadsheet/foundation/vrkRootDoc.h"
#include "spreadsheet/schema/docprops/DocPropsProperties.h"

namespace docprops {

// The node above Properties: its namespace declarations and other attributes, kept and
// written back.
class T__ROOT__ : public TVrkKeptRoot<TCT_Properties> {
public:
    explicit T__ROOT__(TVRKDocBase* AOwner) : TVrkKeptRoot(AOwner, kNsEp, "Properties") {}
    void Write(TVrkWriteXML& AWriter) const override;
};

class TVRKDocDocPropsApp : public TVRKRootDoc<T__ROOT__> {
public:
    TVRKDocDocPropsApp() : TVRKRootDoc(&kDocPropsNamespaces) {}
    TCT_Properties& Properties() { return FRoot.FTop; }
};

} // namespace docprops
