// What the generated pivot table classes add: the table's cache and the package object it is
// written to, and the location's live destination range (PivotCacheSource.h).
#pragma once

#include "spreadsheet/foundation/vrkRuntime.h"
#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/schema/pivot/PivotCacheSource.h"

#include <memory>
#include <string>

class TOPCItem;

namespace pivot {

class TCT_pivotCacheDefinition;

class TPivotTableDefinitionBase : public TVRKBase {
public:
    using TVRKBase::TVRKBase;

    // The cache whose data the table shows (not owned): set by the package reader after
    // loading and by whoever builds the table. Its id is the table's cacheId when written.
    TCT_pivotCacheDefinition* FCache = nullptr;
    // The package part being written (not owned), handed over by the table collection.
    TOPCItem* F_OPC = nullptr;
    std::string FRootAttributes; // namespace declarations and prefixed attributes of the root
};

// The location: bound to the table's destination range, its ref is written from the range.
using TLocationBase = TLiveRangeBase;

} // namespace pivot
