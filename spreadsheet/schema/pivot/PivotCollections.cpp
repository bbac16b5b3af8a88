// The pivot part collections.
#include "spreadsheet/schema/pivot/PivotCollections.h"

#include "spreadsheet/model/XLSErrorManager.h"

namespace pivot {

namespace {

// The reports of one read go to AReports; the document's sink has no listener after it, on
// every way out.
class TReadSink {
public:
    TReadSink(TVRKDocBase& ADoc, const TPivotReadReports& AReports) : FDoc(ADoc) {
        // This replaces the listener the document had, and the destructor sets none rather than
        // restoring it, so two sinks on one document must not overlap.
        FDoc.Errors().SetErrorEvent(AReports);
    }
    ~TReadSink() { FDoc.Errors().SetErrorEvent(nullptr); }
    // A copy's destructor would remove the listener while the read it serves is still running.
    TReadSink(const TReadSink&) = delete;
    TReadSink& operator=(const TReadSink&) = delete;

private:
    TVRKDocBase& FDoc;
};

// Reads one part through ALoad into a new item of AItems; nullptr (nothing added) when the part
// was not of the item's kind.
template <class T, class TLoad>
T* LoadItem(std::vector<std::unique_ptr<T>>& AItems, TVRKDocPivot& AOwner,
            const TPivotReadReports& AReports, TLoad ALoad) {
    // The item stays outside the list until its part has been read, so an exception from ALoad
    // frees it and leaves AItems unchanged.
    auto item = std::make_unique<T>(&AOwner);
    {
        TReadSink sink(AOwner, AReports);
        ALoad(*item);
    }
    if (!item->FWasRead) return nullptr;
    AItems.push_back(std::move(item));
    // The list holds pointers, so this address stays valid as the list grows, until the item
    // itself is removed.
    return AItems.back().get();
}

} // namespace

// --- caches ---

TCT_pivotCacheDefinition*
TCT_PivotCacheDefinitions::LoadFromStream(rtl::TStream& AStream,
                                          const TPivotReadReports& AReports) {
    return LoadItem(FItems, FOwner, AReports, [&](TCT_pivotCacheDefinition& AItem) {
        FOwner.LoadDefinition(AStream, AItem);
    });
}

void TCT_PivotCacheDefinitions::RecordsLoadFromStream(rtl::TStream& AStream, int AIndex,
                                                      const TPivotReadReports& AReports) {
    // A bad index throws here, before the listener is set or the stream is touched; a negative one
    // turns into a huge size_t and fails the same check.
    TCT_pivotCacheDefinition* cache = GetItems(AIndex);
    TReadSink sink(FOwner, AReports);
    FOwner.LoadRecords(AStream, cache->FRecords);
}

void TCT_PivotCacheDefinitions::SaveToStream(rtl::TStream& AStream, int AIndex) {
    FOwner.SaveDefinition(AStream, *GetItems(AIndex));
}

void TCT_PivotCacheDefinitions::RecordsSaveToStream(rtl::TStream& AStream, int AIndex) {
    FOwner.SaveRecords(AStream, GetItems(AIndex)->FRecords);
}

TCT_pivotCacheDefinition* TCT_PivotCacheDefinitions::Add() {
    FItems.push_back(std::make_unique<TCT_pivotCacheDefinition>(&FOwner));
    return FItems.back().get();
}

TCT_pivotCacheDefinition* TCT_PivotCacheDefinitions::Find(int ACacheId) const {
    for (const auto& item : FItems)
        if (item->FCacheId == ACacheId) return item.get();
    return nullptr;
}

// Three caches get 0, 1 and 2, whatever ids they had. Tables linked through FCache take up the new
// id when they are saved.
void TCT_PivotCacheDefinitions::Enumerate() {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->FCacheId = static_cast<int>(i);
}

// --- tables ---

TCT_pivotTableDefinition*
TCT_pivotTableDefinitions::LoadFromStream(rtl::TStream& AStream,
                                          const TPivotReadReports& AReports) {
    return LoadItem(FItems, FOwner, AReports,
                    [&](TCT_pivotTableDefinition& AItem) { FOwner.LoadTable(AStream, AItem); });
}

void TCT_pivotTableDefinitions::SaveToStream(rtl::TStream& AStream, int AIndex, TOPCItem* AOPC) {
    TCT_pivotTableDefinition& table = *GetItems(AIndex);
    // The id is fetched at save time: if the linked cache went from id 7 to 2, the table is
    // written with 2. A table that was read but has no linked cache keeps its own FCacheId. The
    // refusal comes before F_OPC or the stream changes.
    if (table.FCache)
        table.FCacheId = static_cast<std::uint32_t>(table.FCache->FCacheId);
    else if (!table.FWasRead)
        throw xls::EXLSError("Pivot table \"" + table.FName +
                             "\" has no pivot cache and cannot be written");
    table.F_OPC = AOPC;
    FOwner.SaveTable(AStream, table);
}

TCT_pivotTableDefinition* TCT_pivotTableDefinitions::Add() {
    FItems.push_back(std::make_unique<TCT_pivotTableDefinition>(&FOwner));
    return FItems.back().get();
}

TCT_pivotTableDefinition*
TCT_pivotTableDefinitions::FindByCache(const TCT_pivotCacheDefinition* ACache) const {
    // Without this test a null ACache would match the first table that has no cache.
    if (!ACache) return nullptr;
    // Caches are compared by address, so a different cache with an equal id does not match.
    for (const auto& item : FItems)
        if (item->FCache == ACache) return item.get();
    return nullptr;
}

// The cast is unchecked, so the pointer must really be a TCT_pivotCacheDefinition. It also selects
// the typed overload; passing the void pointer on would call this method again without end.
void* TCT_pivotTableDefinitions::FindByCache(const void* ACacheDefinition) const {
    return FindByCache(static_cast<const TCT_pivotCacheDefinition*>(ACacheDefinition));
}

} // namespace pivot
