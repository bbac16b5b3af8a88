// The extended document properties part (docProps/app.xml): the document and its root. The
// element classes are generated from tables/ (see tools/schemagen/README.md).
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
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

class TVRKDocDocPropsApp : public TVRKDocBase {
public:
    TVRKDocDocPropsApp() : FRoot(this), FReader(&FErrors, &FRoot, &kDocPropsNamespaces) {}
    void LoadFromStream(rtl::TStream& AStream);
    void LoadFromFile(const std::string& AFilename);
    void SaveToStream(rtl::TStream& AStream);
    void SaveToFile(const std::string& AFilename);

    T__ROOT__& Root() { return FRoot; }
    TCT_Properties& Properties() { return FRoot.FProperties; }

private:
    T__ROOT__ FRoot;
    TVRKReader FReader;
};

} // namespace docprops
