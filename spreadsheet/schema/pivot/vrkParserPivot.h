// The pivot part document: reads a pivot cache definition part into a definition, a cache
// records part into its records and a pivot table part into a table definition, and writes
// each back. The element classes are generated
// from tables/ (see tools/schemagen/README.md); the records store, the shared-items collector,
// the live worksheet source and the cache building are written by hand beside them.
#pragma once

#include "spreadsheet/schema/pivot/PvtDefinition.h"
#include "spreadsheet/schema/pivot/PvtTable.h"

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
    TCT_pivotTableDefinition* FTable = nullptr;
    std::string FMainUri; // the namespace the top element was read under
};

class TVRKDocPivot : public TVRKDocBase {
public:
    TVRKDocPivot();
    // Reads a cache definition part (its top element pivotCacheDefinition) into ADefinition.
    void LoadDefinition(rtl::TStream& AStream, TCT_pivotCacheDefinition& ADefinition);
    // Reads a cache records part into ARecords (appending to what it holds).
    void LoadRecords(rtl::TStream& AStream, TCT_PivotCacheRecords& ARecords);
    // Reads a pivot table part (its top element pivotTableDefinition) into ATable.
    // For each: a top element other than the one asked for is reported as unknown and
    // skipped, nothing is read (the part's FWasRead stays false).
    void LoadTable(rtl::TStream& AStream, TCT_pivotTableDefinition& ATable);
    void SaveDefinition(rtl::TStream& AStream, TCT_pivotCacheDefinition& ADefinition);
    void SaveRecords(rtl::TStream& AStream, TCT_PivotCacheRecords& ARecords);
    void SaveTable(rtl::TStream& AStream, TCT_pivotTableDefinition& ATable);
    TVRKReader& Reader() { return FReader; }

private:
    void Load(rtl::TStream& AStream);
    void Save(rtl::TStream& AStream, TVRKBase& APart, const char* AName,
              const std::string& ARootAttributes, bool AUsesRelationships);

    TPivotPartRoot FRoot;
    TVRKReader FReader;
};

} // namespace pivot
