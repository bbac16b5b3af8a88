// The parser of relationship parts (".rels"): Relationships with their Relationship items.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/foundation/vrkRuntime.h"

#include <cstdint>
#include <string>

// Describes a relationship part as a tree owned by one document object. The root can take either a
// Relationships element with its list of items or a single Relationship on its own, and the
// document gives access to both. Reading goes through the document's reader into the root, and
// saving goes from the root to a writer.
enum TST_TargetMode : std::uint16_t { sttmExternal = 0, sttmInternal = 1 };
// No enumerator has this value, which is why the mode is kept as a plain 16-bit number and not as
// TST_TargetMode.
inline constexpr std::uint16_t kVrkEnumUnset = 255;
extern const char* const StrTST_TargetMode[2];

class TCT_Relationship : public TVRKBase {
public:
    explicit TCT_Relationship(TVRKDocBase* AOwner) : TVRKBase(AOwner, 0, 4) {}
    int CheckAssigned() override;
    void AssignAttributes(TVrkXMLAttributeList& AAttributes) override;
    void WriteAttributes(TVrkWriteXML& AWriter) const override;
    // Never null here, so an item without text is known by the string being empty.
    const std::string* ContentText() const override { return &FContent; }
    void Clear();

    std::string FContent; // text content
    std::string FId, FType, FTarget;
    std::uint16_t FTargetMode = kVrkEnumUnset;
};

using TCT_RelationshipVrkList = TVRKBaseObjectList<TCT_Relationship>;

class TCT_Relationships : public TVRKBase {
public:
    explicit TCT_Relationships(TVRKDocBase* AOwner)
        : TVRKBase(AOwner, 1, 0), FRelationshipVrkList(AOwner) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    void Write(TVrkWriteXML& AWriter) const override;

    TCT_RelationshipVrkList FRelationshipVrkList;
};

class TOPCRelsRoot : public TVRKBase {
public:
    explicit TOPCRelsRoot(TVRKDocBase* AOwner)
        : TVRKBase(AOwner, 2, 0), FRelationships(AOwner), FRelationship(AOwner) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    void Write(TVrkWriteXML& AWriter) const override;

    TCT_Relationships FRelationships;
    TCT_Relationship FRelationship;
    TStringVrkList FRootAttributes;
};

class TVRKDocOPC : public TVRKDocBase {
public:
    // FRoot must be declared before FReader, as the reader is given a pointer to it at
    // construction.
    TVRKDocOPC() : FRoot(this), FReader(&FErrors, &FRoot) {}
    void LoadFromStream(rtl::TStream& AStream) { FReader.LoadFromStream(&AStream, false); }
    void SaveToStream(rtl::TStream& AStream);
    TOPCRelsRoot& Root() { return FRoot; }
    TCT_Relationships& GetRelationships() { return FRoot.FRelationships; }
    TCT_Relationship& GetRelationship() { return FRoot.FRelationship; }

private:
    TOPCRelsRoot FRoot;
    TVRKReader FReader;
};
