// Building a pivot cache from a range of cells: the layout from the header row (AddFields) and
// the distinct values and records from the data rows (CacheValues).
#include "spreadsheet/schema/pivot/PvtDefinition.h"

#include "platform/rtl/StrUtils.h"
#include "spreadsheet/model/Xc12Utils5.h"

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

// Feeds one cell to the shared items (when ACount, or when the field keeps its distinct values)
// and appends it to the record being built (when ARecords): the item's position for a field
// that keeps them, else the value itself.
void CollectCell(const xls::TXLSRelCells& ARef, int32_t ACol, int32_t ARow, TCT_SharedItems& AItems,
                 bool ACount, TCT_PivotCacheRecords* ARecords) {
    const int32_t c = ARef.Col1() + ACol, r = ARef.Row1() + ARow;
    const bool feed = ACount || AItems.FValues.FUsed;
    int32_t p = -1;
    switch (ARef.GetCellType(c, r)) {
    case xls::xctNone:
    case xls::xctBlank:
        if (feed) p = AItems.UpdateBlank();
        if (ARecords && p < 0) ARecords->AddMissing();
        break;
    case xls::xctBoolean:
    case xls::xctBooleanFormula: {
        const bool v = ARef.GetAsBoolean(c, r);
        if (feed) p = AItems.UpdateBoolean(v);
        if (ARecords && p < 0) ARecords->AddBoolean(v);
        break;
    }
    case xls::xctString:
    case xls::xctStringFormula: {
        const std::string v = ARef.GetAsString(c, r);
        if (feed) p = AItems.UpdateString(v);
        if (ARecords && p < 0) ARecords->AddString(v);
        break;
    }
    case xls::xctFloat:
    case xls::xctFloatFormula: {
        const double v = ARef.GetAsFloat(c, r);
        if (ARef.GetIsDateTime(c, r)) {
            if (feed) p = AItems.UpdateDate(v);
            if (ARecords && p < 0) ARecords->AddDate(v);
        } else {
            if (feed) p = AItems.UpdateNum(v);
            if (ARecords && p < 0) ARecords->AddNumber(v);
        }
        break;
    }
    case xls::xctError:
    case xls::xctErrorFormula: {
        const xls::TXc12CellError v = ARef.GetAsError(c, r);
        if (feed) p = AItems.UpdateError(v);
        if (ARecords && p < 0) ARecords->AddError(xls::Xc12CellErrorNames[v]);
        break;
    }
    }
    if (ARecords && p >= 0) ARecords->AddIndex(p);
}

} // namespace

void TCT_pivotCacheDefinition::CacheValues(int ACol) {
    TCT_WorksheetSource* source = FCacheSource.FWorksheetSource.get();
    xls::TXLSRelCells* ref = source ? source->RCells() : nullptr;
    if (!ref || ACol < 0 || ACol >= FCacheFields.Count()) return;
    TCT_CacheField& field = *FCacheFields[ACol];
    if (!field.FSharedItems) field.FSharedItems = std::make_unique<TCT_SharedItems>(FOwner);
    TCT_SharedItems& items = *field.FSharedItems;
    const int32_t rows = ref->GetRows();
    items.FValues.Clear();
    if (items.FValues.FUsed) items.FValues.Reserve(static_cast<std::size_t>(rows));
    for (int32_t k = 1; k < rows; ++k)
        CollectCell(*ref, ACol, k, items, true, nullptr);
    items.Derive();
    // The records take the column's new positions.
    const int32_t cols = std::min(ref->GetCols(), FCacheFields.Count());
    FRecords.Clear();
    for (int32_t k = 1; k < rows; ++k) {
        FRecords.AddRecord();
        for (int32_t c = 0; c < cols; ++c) {
            TCT_CacheField& f = *FCacheFields[c];
            if (!f.FSharedItems) f.FSharedItems = std::make_unique<TCT_SharedItems>(FOwner);
            CollectCell(*ref, c, k, *f.FSharedItems, false, &FRecords);
        }
    }
    FRecords.FCount = static_cast<std::uint32_t>(rows - 1);
}

void TCT_pivotCacheDefinition::CacheValues() {
    TCT_WorksheetSource* source = FCacheSource.FWorksheetSource.get();
    xls::TXLSRelCells* ref = source ? source->RCells() : nullptr;
    if (!ref) return;
    const int32_t rows = ref->GetRows();
    const int32_t cols = std::min(ref->GetCols(), FCacheFields.Count());
    std::vector<TCT_SharedItems*> items(static_cast<std::size_t>(cols));
    for (int32_t c = 0; c < cols; ++c) {
        TCT_CacheField& f = *FCacheFields[c];
        if (!f.FSharedItems) f.FSharedItems = std::make_unique<TCT_SharedItems>(FOwner);
        items[c] = f.FSharedItems.get();
        items[c]->FValues.Clear();
        if (items[c]->FValues.FUsed) items[c]->FValues.Reserve(static_cast<std::size_t>(rows / 16));
    }
    FRecords.Clear();
    for (int32_t k = 1; k < rows; ++k) {
        FRecords.AddRecord();
        for (int32_t c = 0; c < cols; ++c)
            CollectCell(*ref, c, k, *items[c], true, &FRecords);
    }
    for (TCT_SharedItems* i : items)
        i->Derive();
    FRecords.FCount = static_cast<std::uint32_t>(rows - 1);
    FRecordCount = FRecords.FCount;
    FRecordCountSet = true;
    FSaveData = true;
}

} // namespace pivot
