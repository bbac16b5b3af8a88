// Building a pivot cache from a range of cells: the layout from the header row (AddFields) and
// the distinct values and records from the data rows (CacheValues).
#include "spreadsheet/schema/pivot/PvtDefinition.h"

#include "platform/rtl/StrUtils.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>
#include <vector>

namespace pivot {

TCT_CacheField* TCT_CacheFields::Find(std::string_view AName) const {
    for (const auto& f : FItems)
        if (f->FName == AName) return f.get();
    return nullptr;
}

bool TCT_CacheFields::Valid() const {
    for (const auto& f : FItems)
        if (rtl::Trim(f->FName).empty()) return false;
    return true;
}

void TCT_pivotCacheDefinition::Clear() {
    FRootAttributes.clear();
    ClearGenerated();
    FRecords.Clear();
}

bool TCT_pivotCacheDefinition::AddFields(std::unique_ptr<xls::TXLSRelCells> ARef) {
    xls::TXLSRelCells* ref = ARef.get();
    FCacheSource.FType = ststWorksheet;
    if (!FCacheSource.FWorksheetSource)
        FCacheSource.FWorksheetSource = std::make_unique<TCT_WorksheetSource>(FOwner);
    FCacheSource.FWorksheetSource->SetRCells(std::move(ARef));
    for (int32_t c = ref->Col1(); c <= ref->Col2(); ++c) {
        TCT_CacheField* field = FCacheFields.Add();
        const std::string header = ref->GetAsString(c, ref->Row1());
        std::string name = header;
        // Equal headers are numbered: Sales, Sales2, Sales3 (an empty one is "2").
        for (int n = 2; FCacheFields.Find(name); ++n)
            name = header + std::to_string(n);
        field->FName = name;
        field->FSharedItems = std::make_unique<TCT_SharedItems>(FOwner);
    }
    if (!FCacheFields.Valid()) {
        Clear();
        return false;
    }
    FCreatedVersion = FRefreshedVersion = 3;
    FRecordCount = static_cast<std::uint32_t>(ref->GetRows() - 1);
    FRecordCountSet = true;
    return true;
}

namespace {

// Feeds one column's cells to its shared items (when ACount, or when the field keeps its
// distinct values) and appends each to the record being built (when ARecords): the item's
// position for a field that keeps them, else the value itself. A stored text of a field that
// keeps its values is looked up once per shared-string index.
class TColumnFeed {
public:
    TColumnFeed(TCT_SharedItems& AItems, bool ACount) : FItems(AItems), FCount(ACount) {}

    void Feed(const xls::TXLSRowCell& ACell, const xls::TXLSRowReader& AReader,
              TCT_PivotCacheRecords* ARecords) {
        const bool feed = FCount || FItems.FValues.FUsed;
        int32_t p = -1;
        switch (ACell.Type) {
        case xls::xctNone:
        case xls::xctBlank:
            if (feed) p = FItems.UpdateBlank();
            if (ARecords && p < 0) ARecords->AddMissing();
            break;
        case xls::xctBoolean:
        case xls::xctBooleanFormula:
            if (feed) p = FItems.UpdateBoolean(ACell.Boolean);
            if (ARecords && p < 0) ARecords->AddBoolean(ACell.Boolean);
            break;
        case xls::xctString:
        case xls::xctStringFormula:
            p = FeedText(ACell, AReader, feed, ARecords);
            break;
        case xls::xctFloat:
        case xls::xctFloatFormula:
            if (ACell.IsDate) {
                if (feed) p = FItems.UpdateDate(ACell.Number);
                if (ARecords && p < 0) ARecords->AddDate(ACell.Number);
            } else {
                if (feed) p = FItems.UpdateNum(ACell.Number);
                if (ARecords && p < 0) ARecords->AddNumber(ACell.Number);
            }
            break;
        case xls::xctError:
        case xls::xctErrorFormula:
            if (feed) p = FItems.UpdateError(ACell.Error);
            if (ARecords && p < 0) ARecords->AddError(xls::Xc12CellErrorNames[ACell.Error]);
            break;
        }
        if (ARecords && p >= 0) ARecords->AddIndex(p);
    }

private:
    int32_t FeedText(const xls::TXLSRowCell& ACell, const xls::TXLSRowReader& AReader, bool AFeed,
                     TCT_PivotCacheRecords* ARecords) {
        // Only a field that keeps its values answers the same position for the same text.
        const bool memo = ACell.SST >= 0 && FItems.FValues.FUsed;
        const auto sst = static_cast<std::size_t>(std::max(ACell.SST, 0));
        if (memo && sst < FPositions.size() && FPositions[sst] > 0) return FPositions[sst] - 1;
        const std::string text = ACell.SST >= 0 ? AReader.SharedText(ACell.SST) : ACell.Text;
        int32_t p = -1;
        if (AFeed) p = FItems.UpdateString(text);
        if (ARecords && p < 0) ARecords->AddString(text);
        if (memo && p >= 0) {
            if (sst >= FPositions.size())
                FPositions.resize(std::max(sst + 1, FPositions.size() * 2));
            FPositions[sst] = p + 1;
        }
        return p;
    }

    TCT_SharedItems& FItems;
    bool FCount;
    std::vector<int32_t> FPositions; // by shared-string index: the item's position + 1, 0 unknown
};

TCT_SharedItems& ItemsOf(TCT_CacheField& AField, TVRKDocBase* AOwner) {
    if (!AField.FSharedItems) AField.FSharedItems = std::make_unique<TCT_SharedItems>(AOwner);
    return *AField.FSharedItems;
}

} // namespace

void TCT_pivotCacheDefinition::CacheValues(int ACol) {
    TCT_WorksheetSource* source = FCacheSource.FWorksheetSource.get();
    xls::TXLSRelCells* ref = source ? source->RCells() : nullptr;
    if (!ref || ACol < 0 || ACol >= FCacheFields.Count()) return;
    TCT_SharedItems& items = ItemsOf(*FCacheFields[ACol], FOwner);
    const int32_t rows = ref->GetRows();
    // The index grows with the distinct values: sized for the rows, it would outgrow the
    // caches for the few values most columns hold.
    items.FValues.Clear();
    std::unique_ptr<xls::TXLSRowReader> reader = ref->RowReader();
    std::vector<xls::TXLSRowCell> cells;
    {
        TColumnFeed feed(items, true);
        for (int32_t k = 1; k < rows; ++k) {
            reader->Read(ref->Row1() + k, cells);
            // A column outside the area (the area shrank since the fields were made) is empty.
            const auto c = static_cast<std::size_t>(ACol);
            feed.Feed(c < cells.size() ? cells[c] : xls::TXLSRowCell{}, *reader, nullptr);
        }
    }
    items.Derive();
    // The records take the column's new positions.
    const int32_t cols = std::min(ref->GetCols(), FCacheFields.Count());
    std::vector<TColumnFeed> feeds;
    for (int32_t c = 0; c < cols; ++c)
        feeds.emplace_back(ItemsOf(*FCacheFields[c], FOwner), false);
    FRecords.Clear();
    for (int32_t k = 1; k < rows; ++k) {
        FRecords.AddRecord();
        reader->Read(ref->Row1() + k, cells);
        for (int32_t c = 0; c < cols; ++c)
            feeds[static_cast<std::size_t>(c)].Feed(cells[static_cast<std::size_t>(c)], *reader,
                                                    &FRecords);
    }
    FRecords.FCount = static_cast<std::uint32_t>(rows - 1);
}

void TCT_pivotCacheDefinition::CacheValues() {
    TCT_WorksheetSource* source = FCacheSource.FWorksheetSource.get();
    xls::TXLSRelCells* ref = source ? source->RCells() : nullptr;
    if (!ref) return;
    const int32_t rows = ref->GetRows();
    const int32_t cols = std::min(ref->GetCols(), FCacheFields.Count());
    std::vector<TColumnFeed> feeds;
    std::vector<TCT_SharedItems*> items;
    for (int32_t c = 0; c < cols; ++c) {
        TCT_SharedItems& i = ItemsOf(*FCacheFields[c], FOwner);
        i.FValues.Clear(); // its index grows with the distinct values, as above
        items.push_back(&i);
        feeds.emplace_back(i, true);
    }
    FRecords.Clear();
    FRecords.Reserve(static_cast<std::size_t>(std::max(rows - 1, 0)),
                     static_cast<std::size_t>(std::max(rows - 1, 0)) *
                         static_cast<std::size_t>(cols));
    std::unique_ptr<xls::TXLSRowReader> reader = ref->RowReader();
    std::vector<xls::TXLSRowCell> cells;
    for (int32_t k = 1; k < rows; ++k) {
        FRecords.AddRecord();
        reader->Read(ref->Row1() + k, cells);
        for (int32_t c = 0; c < cols; ++c)
            feeds[static_cast<std::size_t>(c)].Feed(cells[static_cast<std::size_t>(c)], *reader,
                                                    &FRecords);
    }
    for (TCT_SharedItems* i : items)
        i->Derive();
    FRecords.FCount = static_cast<std::uint32_t>(rows - 1);
    FRecordCount = FRecords.FCount;
    FRecordCountSet = true;
    FSaveData = true;
}

} // namespace pivot
