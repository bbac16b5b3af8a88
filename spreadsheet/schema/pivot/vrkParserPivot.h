// The pivot part document: reads a pivot cache definition part into a definition and a cache
// records part into its records, and writes either back. The element classes are generated
// from tables/ (see tools/schemagen/README.md); the records store, the shared-items collector,
// the live worksheet source and the cache building are written by hand beside them.
#pragma once

#include "spreadsheet/schema/pivot/PvtDefinition.h"

#include <string>

namespace rtl {
class TStream;
}

namespace pivot {

// The document node above a part's top element: takes the top element's namespace declarations
// and prefixed attributes into the part it reads (written back in front of the part's own).
class TPivotPartRoot : public TVRKBase {
public:
    explicit TPivotPartRoot(TVRKDocBase* AOwner) : TVRKBase(AOwner, 2, 0) {}
    TVRKBase* HandleElement(TVRKReader& AReader) override;

    TCT_pivotCacheDefinition* FDefinition = nullptr; // the part being read into
    TCT_PivotCacheRecords* FRecords = nullptr;
    std::string FMainUri; // the namespace the top element was read under
};

class TVRKDocPivot : public TVRKDocBase {
public:
    TVRKDocPivot();
    // Reads a cache definition part (its top element pivotCacheDefinition) into ADefinition.
    void LoadDefinition(rtl::TStream& AStream, TCT_pivotCacheDefinition& ADefinition);
    // Reads a cache records part into ARecords (appending to what it holds).
    void LoadRecords(rtl::TStream& AStream, TCT_PivotCacheRecords& ARecords);
    void SaveDefinition(rtl::TStream& AStream, TCT_pivotCacheDefinition& ADefinition);
    void SaveRecords(rtl::TStream& AStream, TCT_PivotCacheRecords& ARecords);

private:
    void Load(rtl::TStream& AStream);
    void Save(rtl::TStream& AStream, TVRKBase& APart, const char* AName,
              const std::string& ARootAttributes, bool AUsesRelationships);

    TPivotPartRoot FRoot;
    TVRKReader FReader;
};

} // namespace pivot
