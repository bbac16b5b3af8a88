// The package steps of pivot tables.
#include "spreadsheet/io/XLSPivotParts5.h"

#include "platform/rtl/Streams.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

namespace xls {

namespace {

// Moves pivot tables and their caches between the package's parts and the model's pivot
// collections. On reading, PivotModelReady sets up the cache collection, ReadPivotCaches fills it,
// and ReadSheetPivotTables then links each table to a cache already there, so caches must come
// before sheets. On writing the order turns round: NumberPivotCaches, then the sheets' tables,
// then WritePivotCaches, which needs the tables' parts to relate them to their caches. The
// collections are reached by a dynamic cast that gives null for another class, and the steps then
// do nothing.
pivot::TCT_PivotCacheDefinitions* CachesOf(TXc12Manager& AManager) {
    return dynamic_cast<pivot::TCT_PivotCacheDefinitions*>(&AManager.Workbook().PivotCaches());
}

pivot::TCT_pivotTableDefinitions* TablesOf(TXc12DataWorksheet& ASheet) {
    return dynamic_cast<pivot::TCT_pivotTableDefinitions*>(&ASheet.PivotTables());
}

// Marks a part read and every part below it taken, so the package keeper keeps none of them
// (a table's relationship to its cache, a cache's records are written from the model).
void TakeWhole(TOPCItem* AItem) {
    if (AItem) AItem->CheckoutAll();
}

// Replaces the first "%d" only. The pattern must hold one, since replace throws when find gives
// npos.
std::string Numbered(const char* APattern, int ANumber) {
    std::string text = APattern;
    text.replace(text.find("%d"), 2, std::to_string(ANumber));
    return text;
}

} // namespace

bool PivotModelReady(TXc12Manager& AManager) {
    TXc12DataWorkbook& book = AManager.Workbook();
    if (!book.ClassFactory()) return false;
    // The probe collection is made only to learn which class the factory produces, and is
    // discarded on return.
    std::unique_ptr<TXc12PivotTables> probe = book.ClassFactory()->CreatePivotTables();
    if (!dynamic_cast<pivot::TCT_pivotTableDefinitions*>(probe.get())) return false;
    // A cache collection of the right class already in place is kept with its contents.
    if (!CachesOf(AManager))
        book.SetPivotCaches(std::make_unique<pivot::TCT_PivotCacheDefinitions>());
    return true;
}

void ReadPivotCaches(TXc12Manager& AManager,
                     const std::vector<std::pair<std::int32_t, std::string>>& ACaches,
                     const TPivotWarn& AWarn) {
    pivot::TCT_PivotCacheDefinitions* caches = CachesOf(AManager);
    if (!caches) return;
    TOPC_XLSX& opc = AManager.FileData().OPC();
    for (const auto& [cacheId, rid] : ACaches) {
        TOPCItem* item = opc.Workbook() ? opc.Workbook()->Find(rid) : nullptr;
        if (!item) {
            AWarn("Pivot cache " + std::to_string(cacheId) + ": no part \"" + rid + "\"");
            continue;
        }
        std::unique_ptr<rtl::TStream> data = opc.ReadPivotCacheDefinition(rid);
        pivot::TCT_pivotCacheDefinition* cache = data ? caches->LoadFromStream(*data) : nullptr;
        if (!cache) {
            AWarn("Pivot cache " + std::to_string(cacheId) + ": part \"" + rid +
                  "\" is not a cache definition");
            continue;
        }
        // The id comes from the workbook's list, not from the definition part; the tables' cache
        // ids are matched against it later.
        cache->FCacheId = cacheId;
        // Records are optional: a definition without a records id, or whose id has no relationship
        // in its part, stays in the list without them. Count() - 1 is the position of the
        // definition just loaded.
        if (!cache->FR_Id.empty() && item->Find(cache->FR_Id)) {
            std::unique_ptr<rtl::TStream> records = opc.ReadPivotCacheRecords(rid, cache->FR_Id);
            if (records) caches->RecordsLoadFromStream(*records, caches->Count() - 1);
        }
        // Reached only by a loaded cache; one skipped with a warning above does not have its part
        // taken here.
        TakeWhole(item);
    }
}

void ReadSheetPivotTables(TXc12Manager& AManager, TXc12DataWorksheet& ASheet,
                          const TPivotWarn& AWarn) {
    pivot::TCT_pivotTableDefinitions* tables = TablesOf(ASheet);
    pivot::TCT_PivotCacheDefinitions* caches = CachesOf(AManager);
    if (!tables || !caches) return;
    TOPC_XLSX& opc = AManager.FileData().OPC();
    std::vector<std::string> ids;
    if (!opc.GetSheetPivotTables(ids)) return;
    for (const std::string& id : ids) {
        std::unique_ptr<rtl::TStream> data = opc.ReadPivotTable(id);
        // Taken before the outcome of the load is known, so the part of a table that fails to load
        // or is dropped below is not kept by the package keeper either.
        TakeWhole(opc.CurrSheet()->Find(id));
        pivot::TCT_pivotTableDefinition* table = data ? tables->LoadFromStream(*data) : nullptr;
        if (!table) {
            AWarn("Pivot table part \"" + id + "\" of sheet \"" + ASheet.Name + "\" not read");
            continue;
        }
        table->FCache = caches->Find(static_cast<int>(table->FCacheId));
        if (table->FCache) {
            table->FCache->Use();
            continue;
        }
        // The warning reads the table's name and cache id, so it must come before the deletion of
        // that table, the last one loaded.
        AWarn("Pivot table \"" + table->FName + "\" names no pivot cache of the workbook (" +
              std::to_string(table->FCacheId) + ") and is dropped");
        tables->Delete(tables->Count() - 1);
    }
}

void NumberPivotCaches(TXc12Manager& AManager) {
    if (pivot::TCT_PivotCacheDefinitions* caches = CachesOf(AManager)) caches->Enumerate();
}

void WriteSheetPivotTables(TXc12Manager& AManager, TXc12DataWorksheet& ASheet,
                           TOPCItem* ASheetPart) {
    (void)ASheetPart; // the package's current sheet is the part being written
    pivot::TCT_pivotTableDefinitions* tables = TablesOf(ASheet);
    if (!tables) return;
    TOPC_XLSX& opc = AManager.FileData().OPC();
    for (int i = 0; i < tables->Count(); ++i) {
        TOPCItem* part = opc.CreatePivotTable();
        std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(part);
        // The save also gets the part, because WritePivotCaches later finds each table's part
        // through its F_OPC.
        tables->SaveToStream(*out, i, part);
        opc.ItemCloseStream(part, std::move(out));
        opc.ItemClose(part);
    }
}

std::vector<std::pair<std::int32_t, std::string>> WritePivotCaches(TXc12Manager& AManager) {
    std::vector<std::pair<std::int32_t, std::string>> written;
    pivot::TCT_PivotCacheDefinitions* caches = CachesOf(AManager);
    if (!caches) return written;
    TOPC_XLSX& opc = AManager.FileData().OPC();
    TXc12DataWorksheets& sheets = AManager.Worksheets();
    for (int r = 0; r < caches->Count(); ++r) {
        pivot::TCT_pivotCacheDefinition* cache = caches->GetItems(r);
        // Every written table that shows the cache relates to its definition part.
        std::vector<TOPCItem*> users;
        for (int32_t s = 0; s < sheets.Count(); ++s) {
            pivot::TCT_pivotTableDefinitions* tables = TablesOf(sheets.GetItems(s));
            for (int t = 0; tables && t < tables->Count(); ++t) {
                const pivot::TCT_pivotTableDefinition* table = tables->GetItems(t);
                // A table without a part was not written and does not keep its cache in the file.
                if (table->FCache == cache && table->F_OPC) users.push_back(table->F_OPC);
            }
        }
        if (users.empty()) continue;
        TOPCItem* part = opc.CreatePivotCacheDefinition(nullptr, r + 1);
        // The number follows the cache's position, not the count written: with three caches and
        // the second unused, the targets end in 1.xml and 3.xml. It must match the number given to
        // the part just created.
        const std::string target = Numbered("../pivotCache/pivotCacheDefinition%d.xml", r + 1);
        for (TOPCItem* user : users)
            opc.ItemCreate(user, opc::RType("pivotCacheDefinition"), target, {});
        // Records: written when the cache holds some or was read with a records part.
        if (cache->FRecords.Count() > 0 || !cache->FR_Id.empty()) {
            TOPCItem* records = opc.CreatePivotCacheRecords(part, r + 1);
            std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(records);
            caches->RecordsSaveToStream(*out, r);
            opc.ItemCloseStream(records, std::move(out));
            opc.ItemClose(records);
            // Set before the definition is saved below, so that the definition cites the new
            // records part and not the id it was read with.
            cache->FR_Id = records->GetId();
        }
        std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(part);
        caches->SaveToStream(*out, r);
        opc.ItemCloseStream(part, std::move(out));
        opc.ItemClose(part);
        written.emplace_back(cache->FCacheId, part->GetId());
    }
    return written;
}

} // namespace xls
