// The workbook's pivot caches and a worksheet's pivot tables as the model holds them: each
// collection owns its items and the owner document they share, reads one part at a time into
// a new item and writes any item as a complete part.
#pragma once

#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/schema/pivot/vrkParserPivot.h"

#include <memory>
#include <vector>

namespace pivot {

// What a read reports (unknown names, a part of another kind): called for each report of
// that one read only.
using TPivotReadReports = TVrkPErrors::TErrorEvent;

class TCT_PivotCacheDefinitions : public xls::TXc12PivotCaches {
public:
    TCT_PivotCacheDefinitions() = default;

    // Reads one cache definition part into a new cache; nullptr (nothing added, the top
    // element reported) for a part whose top element is not pivotCacheDefinition.
    TCT_pivotCacheDefinition* LoadFromStream(rtl::TStream& AStream,
                                             const TPivotReadReports& AReports = {});
    // Reads a cache records part into the records of the cache at AIndex.
    void RecordsLoadFromStream(rtl::TStream& AStream, int AIndex,
                               const TPivotReadReports& AReports = {});
    // Writes the cache at AIndex as a complete cache definition part / its records as a
    // complete records part.
    void SaveToStream(rtl::TStream& AStream, int AIndex);
    void RecordsSaveToStream(rtl::TStream& AStream, int AIndex);

    TCT_pivotCacheDefinition* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    // std::out_of_range outside the list.
    TCT_pivotCacheDefinition* GetItems(int AIndex) const {
        return FItems.at(static_cast<std::size_t>(AIndex)).get();
    }
    TCT_pivotCacheDefinition* operator[](int AIndex) const { return GetItems(AIndex); }
    void Clear() override { FItems.clear(); }
    // The first cache whose id is ACacheId, nullptr when none.
    TCT_pivotCacheDefinition* Find(int ACacheId) const;
    // Gives every cache its position as its id.
    void Enumerate();

    TVRKDocPivot FOwner; // the owner document of every cache

private:
    std::vector<std::unique_ptr<TCT_pivotCacheDefinition>> FItems;
};

class TCT_pivotTableDefinitions : public xls::TXc12PivotTables {
public:
    TCT_pivotTableDefinitions() = default;

    // Reads one pivot table part into a new table, its cacheId as read; nullptr (nothing
    // added, the top element reported) for a part whose top element is not
    // pivotTableDefinition.
    TCT_pivotTableDefinition* LoadFromStream(rtl::TStream& AStream,
                                             const TPivotReadReports& AReports = {});
    // Writes the table at AIndex as a complete pivot table part, its cacheId that of its
    // cache; AOPC (the part being written) is kept in the table's F_OPC. A table without a
    // cache that was not read from a part is refused (EXLSError): no cache id would be right.
    void SaveToStream(rtl::TStream& AStream, int AIndex, TOPCItem* AOPC);

    TCT_pivotTableDefinition* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TCT_pivotTableDefinition* GetItems(int AIndex) const {
        return FItems.at(static_cast<std::size_t>(AIndex)).get();
    }
    TCT_pivotTableDefinition* operator[](int AIndex) const { return GetItems(AIndex); }
    void Clear() override { FItems.clear(); }
    // Frees the table at AIndex (std::out_of_range outside the list).
    void Delete(int AIndex) { FItems.erase(FItems.begin() + (FItems.at(AIndex), AIndex)); }
    // The first table that shows ACache, nullptr when none.
    TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition* ACache) const;
    void* FindByCache(const void* ACacheDefinition) const override;

    TVRKDocPivot FOwner; // the owner document of every table

private:
    std::vector<std::unique_ptr<TCT_pivotTableDefinition>> FItems;
};

} // namespace pivot
