// The pivot-table engine's model: fields, destination lists, item trees and the table lists.
#include "spreadsheet/io/XLSPivotTables5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

#include <algorithm>
#include <numeric>

namespace xls {

namespace {

// Connects the stored pivot definitions with the objects a report is edited through. A field pairs
// a cache field, which supplies the name and shared values, with a pivot field, which holds the
// user's name and function flags; destination lists refer to those fields and may override
// function and caption. CreateTable builds a definition and its cache from a source range, while
// EditTable fills the lists from an existing definition. Changes to fields and table settings go
// straight into the definition, whereas the item trees and result matrix are working data that
// Clear empties.
const std::string kEmpty;

// The eleven function flags of a pivot field with their functions, in reading order.
struct TFuncFlag {
    // A pointer to member lets Func and SetFunc run over one table instead of naming each flag
    // twice.
    bool pivot::TCT_PivotField::*Flag;
    TXLSPivotFunc Func;
};
// Order matters when several flags are set, since Func returns the first match. FCountASubtotal
// stands for xpfCount, which counts texts too, and FCountSubtotal for xpfCountNumbers.
constexpr TFuncFlag kFuncFlags[] = {
    {&pivot::TCT_PivotField::FSumSubtotal, xpfSum},
    {&pivot::TCT_PivotField::FCountASubtotal, xpfCount},
    {&pivot::TCT_PivotField::FAvgSubtotal, xpfAverage},
    {&pivot::TCT_PivotField::FMaxSubtotal, xpfMax},
    {&pivot::TCT_PivotField::FMinSubtotal, xpfMin},
    {&pivot::TCT_PivotField::FProductSubtotal, xpfProduct},
    {&pivot::TCT_PivotField::FCountSubtotal, xpfCountNumbers},
    {&pivot::TCT_PivotField::FStdDevSubtotal, xpfStdDev},
    {&pivot::TCT_PivotField::FStdDevPSubtotal, xpfStdDevp},
    {&pivot::TCT_PivotField::FVarSubtotal, xpfVar},
    {&pivot::TCT_PivotField::FVarPSubtotal, xpfVarp},
};

// The function a data field's subtotal attribute names ("sum" when unknown).
TXLSPivotFunc FuncOfSubtotal(const std::string& AName) {
    // The comparison is exact, including case. Here "count" means values of any kind and
    // "countNums" only numbers.
    static const std::pair<const char*, TXLSPivotFunc> names[] = {
        {"average", xpfAverage}, {"count", xpfCount},     {"countNums", xpfCountNumbers},
        {"max", xpfMax},         {"min", xpfMin},         {"product", xpfProduct},
        {"stdDev", xpfStdDev},   {"stdDevp", xpfStdDevp}, {"var", xpfVar},
        {"varp", xpfVarp}};
    for (const auto& [name, func] : names)
        if (AName == name) return func;
    return xpfSum;
}

pivot::TCT_pivotTableDefinitions* TablesOf(TXc12DataWorksheet& ASheet) {
    // The cast gives null when the sheet's pivot tables are held in another type, so callers have
    // to test the result.
    return dynamic_cast<pivot::TCT_pivotTableDefinitions*>(&ASheet.PivotTables());
}

} // namespace

// ---- Fields ---------------------------------------------------------------------------------

TXLSPivotField::TXLSPivotField(int32_t AIndex, pivot::TCT_CacheField* ACacheField,
                               pivot::TCT_PivotField* APivFld)
    : FIndex(AIndex), FCacheField(ACacheField), FPivFld(APivFld) {}

const std::string& TXLSPivotField::Name() const {
    // The result is a reference, so the fallback must be a string that outlives the call; a
    // temporary would dangle.
    return FCacheField ? FCacheField->FName : kEmpty;
}

const std::string& TXLSPivotField::UserName() const {
    return FPivFld ? FPivFld->FName : kEmpty;
}

void TXLSPivotField::SetUserName(std::string AValue) {
    // Without a pivot field there is nowhere to store the name, and the value is dropped silently.
    if (FPivFld) FPivFld->FName = std::move(AValue);
}

const std::string& TXLSPivotField::DisplayName() const {
    // This is the name that the searches by name compare with, so renaming a field changes what
    // finds it.
    return UserName().empty() ? Name() : UserName();
}

TXLSPivotFunc TXLSPivotField::Func() const {
    if (!FPivFld) return xpfNone;
    // A field with both the sum and the maximum flag set reports only xpfSum.
    for (const TFuncFlag& f : kFuncFlags)
        if (FPivFld->*f.Flag) return f.Func;
    return FPivFld->FDefaultSubtotal ? xpfDefault : xpfNone;
}

void TXLSPivotField::SetFunc(TXLSPivotFunc AValue) {
    if (!FPivFld) return;
    // Every flag is written, so a field that had several subtotals is left with one at most;
    // xpfNone clears them all, the default flag included.
    for (const TFuncFlag& f : kFuncFlags)
        FPivFld->*f.Flag = f.Func == AValue;
    FPivFld->FDefaultSubtotal = AValue == xpfDefault;
}

TXLSPivotFunc TXLSPivotField::EffectiveFunc(TXLSPivotFunc AFunc) const {
    if (AFunc != xpfDefault) return AFunc;
    // Missing cache data counts as not numeric, so such a field falls back to counting.
    const bool numeric =
        FCacheField && FCacheField->FSharedItems && FCacheField->FSharedItems->FValues.IsNumeric();
    return numeric ? xpfSum : xpfCount;
}

std::string TXLSPivotField::FuncName(TXLSPivotFunc AFunc) const {
    // The index is the resolved function, so xpfDefault shows as "Sum" or "Count" and never as
    // "Default".
    return XLSPivotFuncStr[EffectiveFunc(AFunc)];
}

void TXLSPivotField::Sort() {
    // FOrder becomes a list of indexes into the shared values, which themselves stay in place so
    // that indexes stored elsewhere remain valid. Values ranked C, A, B give 1, 2, 0. Without
    // shared items it stays empty.
    FOrder.clear();
    if (!FCacheField || !FCacheField->FSharedItems) return;
    const auto& values = FCacheField->FSharedItems->FValues;
    FOrder.resize(static_cast<std::size_t>(values.FValueList.Count()));
    std::iota(FOrder.begin(), FOrder.end(), 0);
    // Values that cannot be sorted keep the identity order filled in above.
    if (!values.CanSort()) return;
    std::stable_sort(FOrder.begin(), FOrder.end(), [&](int32_t A, int32_t B) {
        return CompareSharedItems(*values.FValueList[A], *values.FValueList[B]) < 0;
    });
}

TXLSPivotField* TXLSPivotFields::Add(pivot::TCT_CacheField* ACacheField,
                                     pivot::TCT_PivotField* APivFld) {
    // Count() is read before the field is added, so the index equals its position. The field is
    // allocated on its own, and the returned pointer stays good when the list grows.
    FItems.push_back(std::make_unique<TXLSPivotField>(Count(), ACacheField, APivFld));
    return FItems.back().get();
}

TXLSPivotField* TXLSPivotFields::Find(std::string_view AName) const {
    // The match is exact, and of several fields with the same display name the first is returned.
    for (const auto& f : FItems)
        if (f->DisplayName() == AName) return f.get();
    return nullptr;
}

int32_t TXLSPivotFields::Find(const TXLSPivotField* AField) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[i].get() == AField) return i;
    return -1;
}

int32_t TXLSPivotFieldsDest::Find(const TXLSPivotField* AField) const {
    // A field can be listed more than once, as with two data fields over one source; this finds
    // the first entry, and Remove takes out only that one.
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[i].Field == AField) return i;
    return -1;
}

int32_t TXLSPivotFieldsDest::Find(std::string_view AName) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[i].Field->DisplayName() == AName) return i;
    return -1;
}

bool TXLSPivotFieldsDest::Remove(const TXLSPivotField* AField) {
    const int32_t i = Find(AField);
    if (i < 0) return false;
    FItems.erase(FItems.begin() + i);
    return true;
}

bool TXLSPivotFieldsDest::Remove(std::string_view AName) {
    const int32_t i = Find(AName);
    if (i < 0) return false;
    FItems.erase(FItems.begin() + i);
    return true;
}

TXLSPivotFunc TXLSPivotFieldsDest::Func(int32_t AIndex) const {
    const TEntry& e = FItems.at(AIndex);
    // An entry without its own function follows its field, so a later SetFunc on the field changes
    // it too.
    return e.Func ? *e.Func : e.Field->Func();
}

void TXLSPivotFieldsDest::SetFunc(int32_t AIndex, TXLSPivotFunc AFunc) {
    TEntry& e = FItems.at(AIndex);
    e.Func = AFunc;
    // A caption set earlier may name the old function, so it is dropped and Caption builds a new
    // one. A custom caption must therefore be set after the function.
    e.Caption.clear();
}

std::string TXLSPivotFieldsDest::Caption(int32_t AIndex) const {
    const TEntry& e = FItems.at(AIndex);
    if (!e.Caption.empty()) return e.Caption;
    // A field Sales with xpfMax gives "Max of Sales". Setting an empty caption brings this form
    // back.
    return e.Field->FuncName(Func(AIndex)) + " of " + e.Field->DisplayName();
}

void TXLSPivotFieldsDest::SetCaption(int32_t AIndex, std::string AValue) {
    FItems.at(AIndex).Caption = std::move(AValue);
}

// ---- Item trees -----------------------------------------------------------------------------

TXLSPivotRCItem::TXLSPivotRCItem(TXLSPivotRCItem* AParent, const TXLSSharedItemsValue* AValue,
                                 int32_t ACacheX)
    : FParent(AParent), FValue(AValue), FCacheX(ACacheX) {}

TXLSPivotRCItem* TXLSPivotRCItem::Add(const TXLSSharedItemsValue* AValue, int32_t ACacheX) {
    // The child gets this item as its parent and is allocated on its own, so pointers to it
    // survive further additions.
    FChilds.push_back(std::make_unique<TXLSPivotRCItem>(this, AValue, ACacheX));
    return FChilds.back().get();
}

std::string TXLSPivotRCItem::Key() const {
    return FValue ? FValue->GetAsIdString() : std::string();
}

TXLSPivotRCItem* TXLSPivotRCItem::Find(const TXLSSharedItemsValue& AValue) const {
    // Values are matched by their id string and not by address, and only among direct children.
    // The keys are rebuilt on each call, so the cost grows with the number of children.
    const std::string key = AValue.GetAsIdString();
    for (const auto& c : FChilds)
        if (rtl::SameText(c->Key(), key)) return c.get();
    return nullptr;
}

int32_t TXLSPivotRCItem::TotalCount() const {
    // Counts the items at all depths below this one, without itself: two children, one of them
    // with 3 leaves, give 2 + 3 = 5.
    int32_t n = Count();
    for (const auto& c : FChilds)
        n += c->TotalCount();
    return n;
}

int32_t TXLSPivotRCItem::MaxLevelCount() const {
    // Despite the name this counts the leaves below the item: two children, one of them with 3
    // leaves, give 3 + 1 = 4. A childless item returns 0 for itself, which is why its parent
    // counts it as 1.
    int32_t n = 0;
    for (const auto& c : FChilds)
        n += c->Count() > 0 ? c->MaxLevelCount() : 1;
    return n;
}

int32_t TXLSPivotRCItem::MaxLevel() const {
    // The number of levels below this item: 0 for a leaf, 1 when it has only leaves under it.
    int32_t deepest = 0;
    for (const auto& c : FChilds)
        deepest = std::max(deepest, c->MaxLevel());
    return FChilds.empty() ? 0 : deepest + 1;
}

void TXLSPivotRCItem::Sort() {
    std::stable_sort(FChilds.begin(), FChilds.end(), [](const auto& A, const auto& B) {
        // Items without a value go first. Two of them compare as equal, which the sort needs for a
        // consistent order, and neither is dereferenced.
        if (!A->FValue || !B->FValue) return static_cast<bool>(B->FValue);
        return CompareSharedItems(*A->FValue, *B->FValue) < 0;
    });
    for (const auto& c : FChilds)
        c->Sort();
}

// ---- Pivot table ----------------------------------------------------------------------------

TXLSPivotTable::TXLSPivotTable(pivot::TCT_pivotTableDefinition* ATblDef) : FTableDef(ATblDef) {}

// Defined here because destroying the owned TXLSRelCells needs its complete type.
TXLSPivotTable::~TXLSPivotTable() = default;

const std::string& TXLSPivotTable::Name() const {
    // The definition is used without a null test throughout the class, so a table must be
    // constructed with a real one.
    return FTableDef->FName;
}

void TXLSPivotTable::SetName(std::string AValue) {
    FTableDef->FName = std::move(AValue);
}

void TXLSPivotTable::SetDestRef(std::unique_ptr<TXLSRelCells> ARef) {
    FDestRef = std::move(ARef);
}

bool TXLSPivotTable::RowsGrandTotals() const {
    return FTableDef->FRowGrandTotals;
}

void TXLSPivotTable::SetRowsGrandTotals(bool AValue) {
    FTableDef->FRowGrandTotals = AValue;
    // The definition changes at once, but nothing is laid out again here; the table is only marked
    // dirty.
    FDirty = true;
}

bool TXLSPivotTable::ColsGrandTotals() const {
    return FTableDef->FColGrandTotals;
}

void TXLSPivotTable::SetColsGrandTotals(bool AValue) {
    FTableDef->FColGrandTotals = AValue;
    FDirty = true;
}

void TXLSPivotTable::Clear() {
    // Drops the laid-out trees and results but keeps the fields and the destination lists, the
    // reverse of ClearReport.
    FRows.Clear();
    FCols.Clear();
    FSubCols.clear();
    FPivResult.Clear();
    FMaxRowLevel = FMaxColLevel = 0;
}

void TXLSPivotTable::ClearReport() {
    // Takes every field out of the report while the fields themselves remain in FFields, ready to
    // be placed again.
    FReportFilter.Clear();
    FColumnLabels.Clear();
    FRowLabels.Clear();
    FDataValues.Clear();
    FPivResult.Resize(0, 0);
}

// Every item not marked hidden whose value exists becomes part of its field's filter.
void TXLSPivotTable::DoFixupEdit() {
    // For shared values A, B, C and items pointing at 0, 1 (hidden) and 2, the filter receives A
    // and C. Fields lacking items or shared values are passed over.
    for (int32_t i = 0; i < FFields.Count(); ++i) {
        TXLSPivotField& f = *FFields.Items(i);
        if (!f.PivFld() || !f.PivFld()->FItems || !f.CacheField() || !f.CacheField()->FSharedItems)
            continue;
        const TXLSSharedItemsValues& values = f.CacheField()->FSharedItems->FValues.FValueList;
        const pivot::TCT_Items& items = *f.PivFld()->FItems;
        for (int32_t k = 0; k < items.Count(); ++k) {
            const pivot::TCT_Item& item = *items[k];
            // An item may have no index at all or one past the shared values; neither has a value
            // to add.
            if (item.FH || !item.FX || *item.FX >= static_cast<std::uint32_t>(values.Count()))
                continue;
            // The filter gets its own copy, so the cache's list is not shared with it.
            f.Filter().Add(values[static_cast<int32_t>(*item.FX)]->Clone());
        }
    }
}

// ---- Table list -----------------------------------------------------------------------------

TXLSPivotTables::TXLSPivotTables(TXc12Manager* AManager, std::unique_ptr<TXLSRelCells> AOwnerRef)
    : FManager(AManager), FOwnerRef(std::move(AOwnerRef)) {}

TXLSPivotTables::~TXLSPivotTables() = default;

TXLSPivotTable* TXLSPivotTables::Add(pivot::TCT_pivotTableDefinition* ATblDef) {
    FItems.push_back(std::make_unique<TXLSPivotTable>(ATblDef));
    return FItems.back().get();
}

TXLSPivotTable* TXLSPivotTables::Hit(int32_t ACol, int32_t ARow) const {
    // Tables without a destination are skipped. EditTable sets none, so a table from there is
    // found only after SetDestRef. If areas overlap, the table added first wins.
    for (const auto& t : FItems)
        if (t->DestRef() && t->DestRef()->Hit(ACol, ARow)) return t.get();
    return nullptr;
}

std::string TXLSPivotTables::UniqueName() const {
    // Names are collected from the definitions of all sheets and not from FItems, so tables that
    // were never opened for editing count as well.
    std::vector<std::string> taken;
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    for (int32_t s = 0; s < sheets.Count(); ++s)
        if (pivot::TCT_pivotTableDefinitions* tables = TablesOf(sheets.GetItems(s)))
            for (int t = 0; t < tables->Count(); ++t)
                taken.push_back(tables->GetItems(t)->FName);
    // The lowest free number is taken: with PivotTable1 and PivotTable3 in use the result is
    // PivotTable2. The list is finite, so the loop ends.
    for (int n = 1;; ++n) {
        std::string name = "PivotTable" + std::to_string(n);
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const std::string& A) { return rtl::SameText(A, name); }))
            return name;
    }
}

TXLSPivotTable* TXLSPivotTables::CreateTable(std::unique_ptr<TXLSRelCells> ASourceRef,
                                             std::unique_ptr<TXLSRelCells> ADestRef) {
    // These tests come before anything is added to the workbook, so a refusal here leaves it
    // unchanged.
    if (!FOwnerRef || !ASourceRef || !ADestRef) return nullptr;
    const int32_t index = FOwnerRef->SheetIndex();
    if (index < 0 || index >= FManager->Worksheets().Count()) return nullptr;
    pivot::TCT_pivotTableDefinitions* tables = TablesOf(FManager->Worksheets().GetItems(index));
    auto* caches =
        dynamic_cast<pivot::TCT_PivotCacheDefinitions*>(&FManager->Workbook().PivotCaches());
    if (!tables || !caches) return nullptr;
    // A source needs a header row and a data row inside the sheet.
    if (!ASourceRef->Valid() || ASourceRef->GetRows() < 2) return nullptr;
    pivot::TCT_pivotCacheDefinition* cache = caches->Add();
    // The source reference is handed over in this call and must not be used afterwards.
    if (!cache->AddFields(std::move(ASourceRef))) return nullptr;

    const std::string name = UniqueName();
    pivot::TCT_pivotTableDefinition* def = tables->Add();
    TXLSPivotTable* table = Add(def);
    // The destination has to be in place before the location below reads its reference text.
    table->FDestRef = std::move(ADestRef);
    def->FCache = cache;
    cache->Use();
    def->FName = name;
    def->FDataCaption = "Values";
    pivot::TCT_Location* location = def->Create_Location();
    location->FFirstHeaderRow = 1;
    location->FFirstDataRow = 1;
    location->FFirstDataCol = 1;
    location->FRef = table->FDestRef->GetShortRef();
    pivot::TCT_PivotFields* fields = def->Create_PivotFields();
    // Cache fields and pivot fields are created in step, so one index identifies both; EditTable
    // relies on the same pairing.
    for (int i = 0; i < cache->FCacheFields.Count(); ++i)
        table->FFields.Add(cache->FCacheFields[i], fields->Add());
    return table;
}

TXLSPivotTable* TXLSPivotTables::EditTable(pivot::TCT_pivotTableDefinition* ATableDef) {
    if (!ATableDef || !ATableDef->FCache) return nullptr;
    TXLSPivotTable* table = Add(ATableDef);
    pivot::TCT_pivotCacheDefinition& cache = *ATableDef->FCache;
    if (ATableDef->FPivotFields) {
        const pivot::TCT_PivotFields& fields = *ATableDef->FPivotFields;
        for (int i = 0; i < fields.Count(); ++i) {
            // Pivot fields beyond the cache's fields are still added, without a cache field, so
            // that later indexes keep their meaning.
            pivot::TCT_CacheField* cf =
                i < cache.FCacheFields.Count() ? cache.FCacheFields[i] : nullptr;
            table->FFields.Add(cf, fields[i]);
            if (!fields[i]->FItems) continue;
            const pivot::TCT_Items& items = *fields[i]->FItems;
            // One hidden item is enough to set the flag. The filters are not filled here;
            // DoFixupEdit does that.
            for (int k = 0; k < items.Count() && !table->FFixupEdit; ++k)
                if (items[k]->FH) table->FFixupEdit = true;
        }
    }
    // Turns a stored index into a field, or null when it is missing, negative or too large. It
    // needs FFields filled, so the loop above has to run first.
    auto field = [&](const std::optional<std::int32_t>& AX) -> TXLSPivotField* {
        if (!AX || *AX < 0 || *AX >= table->FFields.Count()) return nullptr;
        return table->FFields.Items(*AX);
    };
    if (ATableDef->FRowFields)
        for (int i = 0; i < ATableDef->FRowFields->Count(); ++i)
            if (TXLSPivotField* f = field(ATableDef->FRowFields->GetItems(i)->FX))
                table->FRowLabels.Add(f);
    // The values pseudo-field (negative) is no field: Make places the data fields itself. The
    // definition keeps it, and its column items, until a Make lays the table out again.
    if (ATableDef->FColFields)
        for (int i = 0; i < ATableDef->FColFields->Count(); ++i)
            if (TXLSPivotField* f = field(ATableDef->FColFields->GetItems(i)->FX))
                table->FColumnLabels.Add(f);
    if (ATableDef->FDataFields)
        for (int i = 0; i < ATableDef->FDataFields->Count(); ++i) {
            const pivot::TCT_DataField& d = *ATableDef->FDataFields->GetItems(i);
            TXLSPivotField* f = d.FFld ? field(static_cast<std::int32_t>(*d.FFld)) : nullptr;
            if (!f) continue;
            // Each data field computes what its own subtotal names (sum when not given). A
            // field only on the values axis takes the function of its first data field; a data
            // field whose function differs from its field's (the field used twice, or also on
            // an axis) keeps its own. A caption other than the one made from the function is
            // kept.
            const TXLSPivotFunc func = FuncOfSubtotal(d.FSubtotal);
            // The row and column labels must already be loaded for this test. With Sales used
            // first as "max" and then as "min", the first use sets the field to xpfMax, and the
            // second leaves it alone and is added with its own xpfMin.
            if (!d.FSubtotal.empty() && table->FRowLabels.Find(f) < 0 &&
                table->FColumnLabels.Find(f) < 0 && table->FDataValues.Find(f) < 0)
                f->SetFunc(func);
            TXLSPivotFieldsDest& data = table->FDataValues;
            // An entry added without a function keeps following its field, also when the subtotal
            // is missing and the field is at xpfDefault.
            if (f->Func() == func || (d.FSubtotal.empty() && f->Func() == xpfDefault))
                data.Add(f);
            else
                data.Add(f, func);
            // The entry just added is the last one. A stored name equal to the generated caption
            // is not kept, so the caption can still change with the function.
            if (!d.FName.empty() && d.FName != data.Caption(data.Count() - 1))
                data.SetCaption(data.Count() - 1, d.FName);
        }
    return table;
}

} // namespace xls
