// The parser of "[Content_Types].xml": Types with its Default and Override items.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/foundation/vrkRuntime.h"

#include <string>

// Holds the content-type list as a tree that callers may read and change directly. The document
// owns both the root node and the reader; the root holds its possible children by value, and the
// Types node keeps one list for each kind of item. Each node is made with the document as owner,
// which is how an unknown name met in a node reaches the document's errors.
class TCT_Default : public TVRKBase {
public:
    explicit TCT_Default(TVRKDocBase* AOwner) : TVRKBase(AOwner, 0, 2) {}
    int CheckAssigned() override;
    void AssignAttributes(TVrkXMLAttributeList& AAttributes) override;
    void WriteAttributes(TVrkWriteXML& AWriter) const override;

    std::string FExtension, FContentType;
};

class TCT_Override : public TVRKBase {
public:
    explicit TCT_Override(TVRKDocBase* AOwner) : TVRKBase(AOwner, 0, 2) {}
    int CheckAssigned() override;
    void AssignAttributes(TVrkXMLAttributeList& AAttributes) override;
    void WriteAttributes(TVrkWriteXML& AWriter) const override;

    std::string FPartName, FContentType;
};

class TCT_Types : public TVRKBase {
public:
    explicit TCT_Types(TVRKDocBase* AOwner)
        : TVRKBase(AOwner, 2, 0), FDefaultVrkList(AOwner), FOverrideVrkList(AOwner) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    void Write(TVrkWriteXML& AWriter) const override;

    TVRKBaseObjectList<TCT_Default> FDefaultVrkList;
    TVRKBaseObjectList<TCT_Override> FOverrideVrkList;
};

class TContentTypeRoot : public TVRKBase {
public:
    explicit TContentTypeRoot(TVRKDocBase* AOwner)
        : TVRKBase(AOwner, 3, 0), FTypes(AOwner), FDefault(AOwner), FOverride(AOwner) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    void Write(TVrkWriteXML& AWriter) const override;

    TCT_Types FTypes;
    // Takes a Default that stands directly under the root; those inside Types go to the lists of
    // FTypes.
    TCT_Default FDefault;
    TCT_Override FOverride;
    TStringVrkList FRootAttributes;
};

class TVRKDocContentType : public TVRKDocBase {
public:
    // Members are built in the order declared, so FRoot must stay above FReader, which is handed
    // its address.
    TVRKDocContentType() : FRoot(this), FReader(&FErrors, &FRoot) {}
    void LoadFromStream(rtl::TStream& AStream) { FReader.LoadFromStream(&AStream, false); }
    void SaveToStream(rtl::TStream& AStream);
    TContentTypeRoot& Root() { return FRoot; }
    TCT_Types& GetTypes() { return FRoot.FTypes; }

private:
    TContentTypeRoot FRoot;
    TVRKReader FReader;
};
