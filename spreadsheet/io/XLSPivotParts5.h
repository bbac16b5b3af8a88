// The package steps of pivot tables: the workbook's pivot caches (definition and records parts)
// and each sheet's pivot-table parts read into the model's pivot collections and written back
// from them. Used by the package reader and writer only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TOPCItem;

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;

// A warning of the read (warning 2001 through the error manager).
using TPivotWarn = std::function<void(const std::string&)>;

// True when the model's sheets hold pivot collections of the pivot layer (the workbook
// interface's class factory makes them); otherwise the pivot parts stay with the package
// keeper and are written back unread. The workbook gets its cache collection here.
bool PivotModelReady(TXc12Manager& AManager);

// Reads the cache definitions the workbook part names (cacheId, relationship id), each with
// its records, into the workbook's cache list. A part that is missing or of another kind is
// skipped with a warning.
void ReadPivotCaches(TXc12Manager& AManager,
                     const std::vector<std::pair<std::int32_t, std::string>>& ACaches,
                     const TPivotWarn& AWarn);

// Reads the pivot-table parts of the package's current sheet into the sheet's collection and
// links each to its cache by cacheId (a table whose cache is unknown is dropped with a
// warning: it could never be written correctly).
void ReadSheetPivotTables(TXc12Manager& AManager, TXc12DataWorksheet& ASheet,
                          const TPivotWarn& AWarn);

// Gives every cache its position as its id; called before the sheets are written.
void NumberPivotCaches(TXc12Manager& AManager);

// Writes the sheet's pivot tables as parts of the sheet part being written.
void WriteSheetPivotTables(TXc12Manager& AManager, TXc12DataWorksheet& ASheet,
                           TOPCItem* ASheetPart);

// Writes every cache that some pivot table uses (definition and records), related from the
// workbook part and from each table that shows it; answers (cacheId, relationship id) of the
// written caches in order. A cache no table uses is not written.
std::vector<std::pair<std::int32_t, std::string>> WritePivotCaches(TXc12Manager& AManager);

} // namespace xls
