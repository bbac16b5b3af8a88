// One pivot cache part (definition or records, told by its top element) read through the
// pivot unit and written back; shared by pivotcache, its fuzz loop and the benchmark.
#pragma once

#include "spreadsheet/schema/pivot/vrkParserPivot.h"

#include <string>
#include <vector>

struct TPivotPart {
    pivot::TVRKDocPivot Doc;
    pivot::TCT_pivotCacheDefinition Definition{&Doc};
    pivot::TCT_PivotCacheRecords& Records = Definition.FRecords;
    bool IsRecords = false;
    bool DirectReading = true; // off: plain records too are read through the element rules
    std::vector<std::string> Reports;

    TPivotPart();
    void Load(const std::string& ABytes);
    std::string Save();
};
