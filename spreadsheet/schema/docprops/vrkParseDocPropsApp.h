// The extended document properties part (docProps/app.xml): the document and its root. The
// element classes are generated from tables/ (see tools/schemagen/README.md).
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/foundation/vrkRootDoc.h"
#include "spreadsheet/schema/docprops/DocPropsProperties.h"

#include <string>

namespace docprops {

// The node above Properties: its namespace declarations and other attributes, kept and
// written back.
class T__ROOT__ : public TVRKBase {
public:
    explicit T__ROOT__(TVRKDocBase* AOwner) : TVRKBase(AOwner, 1, 0), FProperties(AOwner) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    void Write(TVrkWriteXML& AWriter) const override;
    void Clear();

    TStringVrkList FRootAttributes;
    TCT_Properties FProperties;
};

class TVRKDocDocPropsApp : public TVRKRootDoc<T__ROOT__> {
public:
    TVRKDocDocPropsApp() : TVRKRootDoc(&kDocPropsNamespaces) {}
    TCT_Properties& Properties() { return FRoot.FProperties; }
};

} // namespace docprops
