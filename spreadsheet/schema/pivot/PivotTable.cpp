// The pivot table definition's own members: data fields met straight under the root, the row
// and column item look-ups, the location's live range, and the packed lists of pivot items and
// of row and column items (reading, plain ones straight from the part's bytes, writing,
// swapping).
#include "spreadsheet/schema/pivot/PvtTable.h"

#include "spreadsheet/schema/pivot/PvtDefinition.h"

namespace pivot {

int TCT_Location::CheckAssigned() {
    if (FRCells) FRef = FRCells->GetShortRef();
    return CheckAssignedGenerated();
}

void TCT_Items::Exchange(int AIndex1, int AIndex2) {
    FItems.Exchange(AIndex1, AIndex2);
}

// Each item counts as written, also one at its defaults (its position matters).
int TCT_Items::CheckAssigned() {
    return SetAssigned(FRd.test(0) || !FWasRead ? 1 : 0, FItems.Count());
}

TVRKBase* TCT_Items::HandleElement(TVRKReader& AReader) {
    if (AReader.Ns() != kNsMain || AReader.Local() != "item") return nullptr;
    if (!FReader) FReader = std::make_unique<TPivotItemReader>(FOwner);
    FItems.Add();
    FReader->Start(FItems, FItems.Count() - 1);
    return FReader.get();
}

const char* TCT_Items::ReadDirect(TVRKReader& AReader, const char* p, const char* end) {
    if (!FReader) FReader = std::make_unique<TPivotItemReader>(FOwner);
    // Items under the list's prefix, declaring nothing, are in its namespace.
    std::string_view prefix = AReader.OpenName();
    prefix.remove_suffix(5); // "items"
    return FReader->ReadPlain(AReader, FItems, prefix, p, end);
}

void TCT_Items::Write(TVrkWriteXML& AWriter) const {
    WritePivotItems(AWriter, FItems);
}

int TCT_RowColItems::CheckAssigned() {
    return SetAssigned(FRd.test(0) || (!FWasRead && FItems.Count() > 0) ? 1 : 0, FItems.Count());
}

TVRKBase* TCT_RowColItems::HandleElement(TVRKReader& AReader) {
    if (AReader.Ns() != kNsMain || AReader.Local() != "i") return nullptr;
    if (!FReader) FReader = std::make_unique<TRowColItemReader>(FOwner);
    FReader->Start(*FItems.Add());
    return FReader.get();
}

const char* TCT_RowColItems::ReadDirect(TVRKReader& AReader, const char* p, const char* end) {
    if (!FReader) FReader = std::make_unique<TRowColItemReader>(FOwner);
    std::string_view prefix = AReader.OpenName();
    prefix.remove_suffix(8); // "rowItems", "colItems"
    return FReader->ReadPlain(AReader, FItems, prefix, p, end);
}

void TCT_RowColItems::Write(TVrkWriteXML& AWriter) const {
    WriteRowColItems(AWriter, FItems);
}

// dataField is also taken straight under the root, into the same list as those in dataFields.
TVRKBase* TCT_pivotTableDefinition::HandleElement(TVRKReader& AReader) {
    if (AReader.Ns() == kNsMain && AReader.Local() == "dataField") {
        TCT_DataField* field = Create_DataFields()->Add();
        field->SetRead();
        return field;
    }
    return HandleElementGenerated(AReader);
}

namespace {

// The value an item of AItems shows through AFields (see GetRowItemValue).
xls::TXLSSharedItemsValue* ItemValue(const TCT_pivotTableDefinition& ADef,
                                     const TCT_RowColItems* AItems, const TCT_RowColFields* AFields,
                                     int AIndex) {
    if (!AItems || !AFields || AIndex < 0 || AIndex >= AItems->Count()) return nullptr;
    const TCT_I& item = *AItems->GetItems(AIndex);
    // The grand total and blank lines show no value of a field (their x is a placeholder).
    if (item.FT == stitGrand || item.FT == stitBlank) return nullptr;
    // r: the leading positions the item shares with the one before; its first index is at
    // position r of the axis.
    const std::int64_t pos = item.FR;
    if (pos >= AFields->Count() || !AFields->GetItems(static_cast<int>(pos))->FX) return nullptr;
    const std::int32_t field = *AFields->GetItems(static_cast<int>(pos))->FX;
    // -2, the data pseudo-field, and any other negative index show no cache value.
    if (field < 0 || !ADef.FPivotFields || field >= ADef.FPivotFields->Count()) return nullptr;
    const TCT_PivotField& pf = *ADef.FPivotFields->GetItems(field);
    if (item.FXVrkList.Count() == 0 || !pf.FItems) return nullptr;
    const std::int32_t v = item.FXVrkList[0]->FV;
    if (v < 0 || v >= pf.FItems->Count()) return nullptr;
    const TCT_Item& pi = *pf.FItems->GetItems(v);
    if (!pi.FX || !ADef.FCache) return nullptr;
    const std::uint32_t x = *pi.FX;
    const TCT_CacheFields& fields = ADef.FCache->FCacheFields;
    if (field >= fields.Count()) return nullptr;
    const TCT_CacheField& cf = *fields.GetItems(field);
    if (!cf.FSharedItems) return nullptr;
    const xls::TXLSSharedItemsValues& values = cf.FSharedItems->FValues.FValueList;
    if (x >= static_cast<std::uint32_t>(values.Count())) return nullptr;
    return values[static_cast<std::int32_t>(x)];
}

} // namespace

xls::TXLSSharedItemsValue* TCT_pivotTableDefinition::GetRowItemValue(int AIndex) const {
    return ItemValue(*this, FRowItems.get(), FRowFields.get(), AIndex);
}

xls::TXLSSharedItemsValue* TCT_pivotTableDefinition::GetColItemValue(int AIndex) const {
    return ItemValue(*this, FColItems.get(), FColFields.get(), AIndex);
}

} // namespace pivot
