// Make of a pivot table: the definition's fields, items and data fields rebuilt from the
// engine's lists, the row and column item trees built and every source row aggregated into the
// cells of its items in one pass, then captions, headers, values, subtotals and grand totals
// written into the destination cells with their formatting.
//
// Report layout (offsets in the destination; H header rows, 2 without column items, else one
// per column field plus one for data-field captions when there are several):
//   (0,0) the data caption ("Sum of Amount") with column items and one data field;
//   (1,0) "Column Labels" with column items, else "Values"; (0,1) "Row Labels";
//   rows 1.. of columns 1..: column items, each top item followed by its " Total" columns when
//   subtotals are shown, then "Grand Total" (colGrandTotals); without column items the data
//   captions in row 1; column 0 from row H: row items, a group directly above its items
//   (bold, its subtotal); the last row "Grand Total" with the column totals (rowGrandTotals).
#include "spreadsheet/io/XLSPivotTables5.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSCmdFormatValues5.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

#include <unordered_map>

namespace xls {

namespace {

// The data field's function as the definition's dataField subtotal names it.
const char* SubtotalName(TXLSPivotFunc AFunc) {
    static const char* const names[XLS_PIVOT_FUNC_COUNT] = {
        "sum",    "count",   "average", "max",  "min", "product", "countNums",
        "stdDev", "stdDevp", "var",     "varp", "sum", ""};
    return names[AFunc];
}

struct TPairHash {
    std::size_t operator()(const std::pair<const void*, int32_t>& AKey) const {
        return std::hash<const void*>()(AKey.first) * 1000003u ^
               static_cast<std::size_t>(AKey.second);
    }
};

} // namespace

class TXLSPivotMaker {
public:
    explicit TXLSPivotMaker(TXLSPivotTable& ATable) : T(ATable), Def(*ATable.FTableDef) {}
    bool Run();

private:
    // Per used field: the canonical position of each value (the first value with the same key,
    // letter case ignored), its position among the field's items, and whether the filter lets
    // it through.
    struct TFieldMaps {
        std::vector<int32_t> Canon, ItemX;
        std::vector<char> Allowed;
    };

    const TXLSSharedItemsValues* ValuesOf(const TXLSPivotField& AField) const;
    void MarkUsed();
    void DoFields();
    void DoFieldElements();
    // The leaves of one axis by the combination of the record's item positions along the
    // axis's fields, so that a combination met before takes its leaf without walking the tree.
    struct TLeafMemo {
        std::vector<int32_t> Fields;     // the axis's field indexes
        std::vector<std::uint64_t> Size; // each field's number of values
        bool Flat = false;               // a table over every combination, else a map
        std::vector<int32_t> Table;      // leaf id + 2 (1: no leaf, 0: not yet met)
        std::unordered_map<std::uint64_t, int32_t> Map;
        std::unordered_map<const TXLSPivotRCItem*, int32_t> Ids; // leaf ids by leaf
    };

    void BuildMaps();
    bool RecordPasses(int32_t ARecord) const;
    TXLSPivotRCItem* Path(int32_t ARecord, TXLSPivotFieldsDest& AList, TXLSPivotRCItem& ARoot);
    // The memo over the fields given (an axis's, or both axes' for the combined key).
    void InitMemo(TLeafMemo& AMemo, const std::vector<int32_t>& AFields) const;
    // The combination's key in the memo; false when a value of the record is not an item
    // position the memo numbers.
    static bool MemoKey(const pivot::TCT_Record& ARec, const TLeafMemo& AMemo, std::uint64_t& AKey);
    // The record's leaf id on the axis (-1: the record counts nowhere).
    int32_t LeafId(int32_t ARecord, const pivot::TCT_Record& ARec, TLeafMemo& AMemo,
                   TXLSPivotFieldsDest& AList, TXLSPivotRCItem& ARoot,
                   std::vector<TXLSPivotRCItem*>& ALeaves);
    void BuildTrees();
    void Layout();
    void LayoutRows(TXLSPivotRCItem& ANode, int32_t& ARow);
    void LayoutCols(TXLSPivotRCItem& ANode, int32_t& ACol);
    void Gather();
    void RollUp();
    // A data field's source column and, for a field that keeps its values, each value as a
    // number (0 and not numeric for other kinds).
    struct TDataColumn {
        int32_t Field = 0;
        std::vector<double> Number;
        std::vector<char> Numeric, Blank;
    };
    std::vector<TDataColumn> DataColumns() const;
    // The slot of the record's row and column leaf (-1: the record counts nowhere), made
    // with the leaves as needed.
    int32_t SlotOf(int32_t ARecord, const pivot::TCT_Record& ARec, TLeafMemo& ARowMemo,
                   TLeafMemo& AColMemo);
    // Counts the record's data values into the slot's cells.
    void Count(const pivot::TCT_Record& ARec, int32_t ASlot,
               const std::vector<TDataColumn>& AColumns);
    // False when the record holds no value in the column (a blank cell).
    bool DataValue(const pivot::TCT_Record& ARecord, int32_t ACount, const TDataColumn& AColumn,
                   double& AValue, bool& ANumeric) const;
    void WriteItems();
    void WriteRowItems(const TXLSPivotRCItem& ANode, uint32_t ADepth, pivot::TCT_RowColItems& A);
    void WriteColItems(const TXLSPivotRCItem& ANode, uint32_t ADepth, pivot::TCT_RowColItems& A);
    void WriteHeaders();
    void WriteColHeaders(const TXLSPivotRCItem& ANode, int32_t ARow);
    void WriteRowHeaders(const TXLSPivotRCItem& ANode, int32_t ALevel);
    void Format(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t AFill,
                bool ABold);
    std::string Caption(int32_t AData) const;
    void Epilogue();

    TXLSPivotTable& T;
    pivot::TCT_pivotTableDefinition& Def;
    pivot::TCT_pivotCacheDefinition* Cache = nullptr;
    TXLSRelCells* Src = nullptr;
    TXLSRelCells* Dest = nullptr;
    int32_t NData = 0, N = 1, H = 2;
    bool S = false, RowGrand = false;
    int32_t MatrixCols = 0, MatrixRows = 0, GrandCol = -1, GrandRow = -1;
    std::vector<TXLSPivotFunc> Funcs;
    std::vector<TFieldMaps> Maps;  // by field index
    std::vector<int32_t> Filtered; // the fields with a filter
    // What the records fed into the cells of each combination of row and column leaf met
    // (a slot), before the matrix is laid out: N cells a slot; each slot's (row leaf, column
    // leaf) and the slot of each pair met.
    std::vector<TXLSPivotResultCell> Counted;
    std::vector<std::pair<int32_t, int32_t>> SlotLeaves;
    std::unordered_map<std::uint64_t, int32_t> Slots;
    std::vector<TXLSPivotRCItem*> RowLeaves, ColLeaves; // by leaf id
    std::unordered_map<std::pair<const void*, int32_t>, TXLSPivotRCItem*, TPairHash> Children;
    std::vector<std::vector<int32_t>> RowsOf, BasesOf; // by leaf id
    std::vector<int32_t> SubBase; // by top column item: its first subtotal column
};

bool TXLSPivotTable::Make() {
    return TXLSPivotMaker(*this).Run();
}

const TXLSSharedItemsValues* TXLSPivotMaker::ValuesOf(const TXLSPivotField& AField) const {
    const pivot::TCT_CacheField* cf = AField.CacheField();
    return cf && cf->FSharedItems ? &cf->FSharedItems->FValues.FValueList : nullptr;
}

bool TXLSPivotMaker::Run() {
    Cache = Def.FCache;
    Dest = T.FDestRef.get();
    pivot::TCT_WorksheetSource* source =
        Cache ? Cache->FCacheSource.FWorksheetSource.get() : nullptr;
    Src = source ? source->RCells() : nullptr;
    if (!Cache || !Dest || !Src) return false;
    T.Clear();
    T.FSrcRef = Src;
    Cache->FRefreshOnLoad = true;
    Dest->ClearAll();
    Dest->SetAutoExtend(true);
    Dest->SetCols(1);
    Dest->SetRows(1);

    MarkUsed();
    if (T.FFixupEdit) {
        T.DoFixupEdit();
        T.FFixupEdit = false;
    }
    Cache->CacheValues();
    DoFields();
    DoFieldElements();
    if (T.FRowLabels.Count() == 0 && T.FColumnLabels.Count() == 0) {
        Dest->SetAsStringRel(0, 0, "Pivot table");
        Dest->IncCols(1);
        Dest->IncRows(1);
        Format(-1, -1, -2, -2, static_cast<int32_t>(T.FColorCols), false);
        Epilogue();
        return true;
    }
    BuildMaps();
    BuildTrees();
    Layout();
    Gather();
    WriteItems();
    WriteHeaders();
    Epilogue();
    return true;
}

// A field counts as used on an axis or as a report filter; only used fields keep their values.
void TXLSPivotMaker::MarkUsed() {
    for (int32_t i = 0; i < T.FFields.Count(); ++i) {
        TXLSPivotField& f = *T.FFields.Items(i);
        pivot::TCT_CacheField* cf = f.CacheField();
        if (!cf) continue;
        if (!cf->FSharedItems)
            cf->FSharedItems = std::make_unique<pivot::TCT_SharedItems>(Cache->Owner());
        cf->FSharedItems->FValues.FUsed = T.FRowLabels.Find(&f) >= 0 ||
                                          T.FColumnLabels.Find(&f) >= 0 ||
                                          T.FReportFilter.Find(&f) >= 0;
    }
}

// Pivot-field elements: a used field lists one item per value in display order (hidden when
// its filter leaves the value out) and a default item, on its axis; a data field is flagged.
void TXLSPivotMaker::DoFields() {
    for (int32_t i = 0; i < T.FFields.Count(); ++i) {
        TXLSPivotField& f = *T.FFields.Items(i);
        pivot::TCT_PivotField* pf = f.PivFld();
        if (!pf) continue;
        pf->FDataField = T.FDataValues.Find(&f) >= 0;
        // Only items with data are shown, as the report itself does.
        pf->FShowAll = false;
        const TXLSSharedItemsValues* values = ValuesOf(f);
        const bool used = f.CacheField() && f.CacheField()->FSharedItems &&
                          f.CacheField()->FSharedItems->FValues.FUsed;
        if (!used || !values) {
            pf->Free_Items();
            pf->FAxis = static_cast<pivot::TST_Axis>(255);
            continue;
        }
        if (T.FRowLabels.Find(&f) >= 0)
            pf->FAxis = pivot::staAxisRow;
        else if (T.FColumnLabels.Find(&f) >= 0)
            pf->FAxis = pivot::staAxisCol;
        else
            pf->FAxis = pivot::staAxisPage;
        f.Sort();
        pivot::TCT_Items& items = *pf->Create_Items();
        items.FItems.Clear();
        const bool filtered = f.Filter().Count() > 0;
        for (int32_t x : f.Order()) {
            pivot::TCT_Item* item = items.Add();
            item->FX = static_cast<std::uint32_t>(x);
            item->FH = filtered && !f.Filter().Find(*(*values)[x]);
        }
        items.Add()->FT = pivot::stitDefault;
    }
}

// Row, column and data fields of the definition from the engine's lists.
void TXLSPivotMaker::DoFieldElements() {
    NData = T.FDataValues.Count();
    N = std::max(NData, 1);
    Funcs.clear();
    for (int32_t j = 0; j < NData; ++j)
        Funcs.push_back(T.FDataValues.Items(j)->EffectiveFunc(T.FDataValues.Func(j)));
    auto fill = [](pivot::TCT_RowColFields& AElement, const TXLSPivotFieldsDest& AList) {
        AElement.FItems.Clear();
        for (int32_t i = 0; i < AList.Count(); ++i)
            AElement.Add()->FX = AList.Items(i)->Index();
    };
    if (T.FRowLabels.Count() > 0)
        fill(*Def.Create_RowFields(), T.FRowLabels);
    else
        Def.Free_RowFields();
    if (T.FColumnLabels.Count() > 0 || NData > 1) {
        fill(*Def.Create_ColFields(), T.FColumnLabels);
        if (NData > 1) Def.FColFields->Add()->FX = -2; // the values pseudo-field
    } else {
        Def.Free_ColFields();
    }
    if (NData == 0) {
        Def.Free_DataFields();
        return;
    }
    pivot::TCT_DataFields& data = *Def.Create_DataFields();
    data.FItems.Clear();
    for (int32_t j = 0; j < NData; ++j) {
        pivot::TCT_DataField* d = data.Add();
        d->FFld = static_cast<std::uint32_t>(T.FDataValues.Items(j)->Index());
        d->FName = Caption(j);
        if (Funcs[j] != xpfNone) d->FSubtotal = SubtotalName(Funcs[j]);
    }
}

std::string TXLSPivotMaker::Caption(int32_t AData) const {
    return T.FDataValues.Caption(AData);
}

void TXLSPivotMaker::BuildMaps() {
    Maps.assign(static_cast<std::size_t>(T.FFields.Count()), {});
    for (int32_t i = 0; i < T.FFields.Count(); ++i) {
        const TXLSPivotField& f = *T.FFields.Items(i);
        const TXLSSharedItemsValues* values = ValuesOf(f);
        if (!values || values->Count() == 0) continue;
        TFieldMaps& m = Maps[static_cast<std::size_t>(i)];
        const auto n = static_cast<std::size_t>(values->Count());
        m.Canon.resize(n);
        m.ItemX.assign(n, 0);
        m.Allowed.assign(n, 1);
        std::unordered_map<std::string, int32_t> first;
        for (std::size_t x = 0; x < n; ++x) {
            const TXLSSharedItemsValue& v = *(*values)[static_cast<int32_t>(x)];
            m.Canon[x] = first.emplace(rtl::LowerCase(v.GetAsIdString()), x).first->second;
            if (f.Filter().Count() > 0) m.Allowed[x] = f.Filter().Find(v) ? 1 : 0;
        }
        for (std::size_t k = 0; k < f.Order().size(); ++k)
            m.ItemX[static_cast<std::size_t>(f.Order()[k])] = static_cast<int32_t>(k);
    }
    Filtered.clear();
    for (int32_t i = 0; i < T.FFields.Count(); ++i)
        if (T.FFields.Items(i)->Filter().Count() > 0) Filtered.push_back(i);
}

// Every field with a filter must let the record's value through.
bool TXLSPivotMaker::RecordPasses(int32_t ARecord) const {
    const pivot::TCT_Record rec = Cache->FRecords[ARecord];
    for (int32_t i : Filtered) {
        const TXLSPivotField& f = *T.FFields.Items(i);
        if (i < rec.Count() && rec.Kind(i) == pivot::rvkIndex) {
            const int32_t x = rec.AsIndex(i);
            const TFieldMaps& m = Maps[static_cast<std::size_t>(i)];
            if (x < 0 || x >= static_cast<int32_t>(m.Allowed.size()) || !m.Allowed[x]) return false;
            continue;
        }
        // A field that keeps no values: the source cell itself.
        std::unique_ptr<TXLSSharedItemsValue> v =
            Src->GetAsSharedItem(Src->Col1() + i, Src->Row1() + 1 + ARecord);
        if (!v) v = std::make_unique<TXLSSharedItemsValueBlank>();
        if (!f.Filter().Find(*v)) return false;
    }
    return true;
}

// The leaf of the record's path along the list, made as needed; nullptr when a value of the
// path is blank or unknown (the record then counts nowhere).
TXLSPivotRCItem* TXLSPivotMaker::Path(int32_t ARecord, TXLSPivotFieldsDest& AList,
                                      TXLSPivotRCItem& ARoot) {
    const pivot::TCT_Record rec = Cache->FRecords[ARecord];
    TXLSPivotRCItem* node = &ARoot;
    for (int32_t level = 0; level < AList.Count(); ++level) {
        const TXLSPivotField& f = *AList.Items(level);
        const int32_t c = f.Index();
        if (c >= rec.Count() || rec.Kind(c) != pivot::rvkIndex) return nullptr;
        const int32_t x = rec.AsIndex(c);
        const TFieldMaps& m = Maps[static_cast<std::size_t>(c)];
        if (x < 0 || x >= static_cast<int32_t>(m.Canon.size())) return nullptr;
        const TXLSSharedItemsValue* value = (*ValuesOf(f))[x];
        if (value->Type_() == xsivtBlank) return nullptr;
        auto [at, added] = Children.try_emplace({node, m.Canon[x]}, nullptr);
        if (added) {
            at->second = node->Add(value, c);
            at->second->FItemX = m.ItemX[x];
        }
        node = at->second;
    }
    return node;
}

void TXLSPivotMaker::InitMemo(TLeafMemo& AMemo, const std::vector<int32_t>& AFields) const {
    const auto records = static_cast<std::uint64_t>(Cache->FRecords.Count());
    std::uint64_t combinations = 1;
    bool fits = true;
    for (const int32_t c : AFields) {
        const std::uint64_t n = Maps[static_cast<std::size_t>(c)].Canon.size() + 1;
        AMemo.Fields.push_back(c);
        AMemo.Size.push_back(n);
        fits = fits && combinations <= (std::uint64_t{1} << 40) / n;
        combinations *= fits ? n : 1;
    }
    if (!fits) {
        AMemo.Fields.clear(); // too many combinations to number: every record walks the tree
        return;
    }
    AMemo.Flat = combinations <= std::max<std::uint64_t>(records, 1 << 16);
    if (AMemo.Flat) AMemo.Table.assign(static_cast<std::size_t>(combinations), 0);
}

bool TXLSPivotMaker::MemoKey(const pivot::TCT_Record& ARec, const TLeafMemo& AMemo,
                             std::uint64_t& AKey) {
    AKey = 0;
    const int32_t count = ARec.Count();
    for (std::size_t level = 0; level < AMemo.Fields.size(); ++level) {
        const int32_t c = AMemo.Fields[level];
        if (c >= count || ARec.Kind(c) != pivot::rvkIndex) return false;
        const int32_t x = ARec.AsIndex(c);
        if (x < 0 || static_cast<std::uint64_t>(x) + 1 >= AMemo.Size[level]) return false;
        AKey = AKey * AMemo.Size[level] + static_cast<std::uint64_t>(x + 1);
    }
    return true;
}

int32_t TXLSPivotMaker::LeafId(int32_t ARecord, const pivot::TCT_Record& ARec, TLeafMemo& AMemo,
                               TXLSPivotFieldsDest& AList, TXLSPivotRCItem& ARoot,
                               std::vector<TXLSPivotRCItem*>& ALeaves) {
    auto id = [&](TXLSPivotRCItem* ALeaf) {
        if (!ALeaf) return -1;
        auto [at, added] = AMemo.Ids.try_emplace(ALeaf, static_cast<int32_t>(ALeaves.size()));
        if (added) ALeaves.push_back(ALeaf);
        return at->second;
    };
    std::uint64_t key = 0;
    const bool numbered =
        (!AMemo.Fields.empty() || AList.Count() == 0) && MemoKey(ARec, AMemo, key);
    if (!numbered) return id(Path(ARecord, AList, ARoot));
    int32_t& at = AMemo.Flat ? AMemo.Table[static_cast<std::size_t>(key)] : AMemo.Map[key];
    if (at == 0) at = id(Path(ARecord, AList, ARoot)) + 2;
    return at - 2;
}

// One pass over the records: the item trees grow by the records' values, and each counted
// record's data values go into the cells of its own row and column leaf, which are laid out
// into the matrix when the trees are whole (Gather).
void TXLSPivotMaker::BuildTrees() {
    const int32_t records = Cache->FRecords.Count();
    const std::vector<TDataColumn> columns = DataColumns();
    auto fields = [](const TXLSPivotFieldsDest& AList) {
        std::vector<int32_t> f;
        for (int32_t level = 0; level < AList.Count(); ++level)
            f.push_back(AList.Items(level)->Index());
        return f;
    };
    const std::vector<int32_t> rowFields = fields(T.FRowLabels),
                               colFields = fields(T.FColumnLabels);
    std::vector<int32_t> allFields = rowFields;
    allFields.insert(allFields.end(), colFields.begin(), colFields.end());
    // A record whose combination of values on both axes was met before takes its slot from the
    // memo over both axes; a new one finds its leaves (made as needed) through each axis's.
    TLeafMemo rowMemo, colMemo, memo;
    InitMemo(rowMemo, rowFields);
    InitMemo(colMemo, colFields);
    InitMemo(memo, allFields);
    const bool numbering = !memo.Fields.empty() || allFields.empty();
    for (int32_t k = 0; k < records; ++k) {
        if (!Filtered.empty() && !RecordPasses(k)) continue;
        const pivot::TCT_Record rec = Cache->FRecords[k];
        std::uint64_t key = 0;
        int32_t slot = -1;
        if (numbering && MemoKey(rec, memo, key)) {
            int32_t& at = memo.Flat ? memo.Table[static_cast<std::size_t>(key)] : memo.Map[key];
            if (at == 0) at = SlotOf(k, rec, rowMemo, colMemo) + 2;
            slot = at - 2;
        } else {
            slot = SlotOf(k, rec, rowMemo, colMemo);
        }
        if (slot >= 0 && NData > 0) Count(rec, slot, columns);
    }
    T.FMaxRowLevel = T.FRowLabels.Count();
    T.FMaxColLevel = T.FCols.Count() > 0 ? T.FColumnLabels.Count() : 0;
    // As files of other programs have them: the row flag gives the grand-total row below the
    // report (the row items' grand item), the column flag the grand-total column at its right
    // (the column items' grand item).
    T.FCalcRowGrand = T.FCols.Count() > 0 && Def.FColGrandTotals;
    RowGrand = Def.FRowGrandTotals;
    S = T.FMaxColLevel >= 2 && T.FColumnLabels.Items(0)->Func() != xpfNone;
    T.FRows.Sort();
    T.FCols.Sort();
}

void TXLSPivotMaker::LayoutRows(TXLSPivotRCItem& ANode, int32_t& ARow) {
    for (int32_t i = 0; i < ANode.Count(); ++i) {
        TXLSPivotRCItem& child = *ANode.Items(i);
        child.FPos = ARow++;
        LayoutRows(child, ARow);
    }
}

void TXLSPivotMaker::LayoutCols(TXLSPivotRCItem& ANode, int32_t& ACol) {
    for (int32_t i = 0; i < ANode.Count(); ++i) {
        TXLSPivotRCItem& child = *ANode.Items(i);
        child.FPos = ACol;
        if (child.Count() == 0)
            ACol += N;
        else
            LayoutCols(child, ACol);
        if (&ANode == &T.FCols && S) {
            SubBase.push_back(ACol);
            ACol += N;
        }
    }
}

// Matrix rows: every row item in tree order, then the grand-total row; matrix columns: N per
// column leaf, N subtotal columns after each top column item, N grand-total columns.
void TXLSPivotMaker::Layout() {
    H = T.FMaxColLevel < 1 ? 2 : T.FMaxColLevel + 1 + (NData > 1 ? 1 : 0);
    int32_t rows = 0;
    LayoutRows(T.FRows, rows);
    GrandRow = RowGrand ? rows++ : -1;
    MatrixRows = rows;
    int32_t cols = 0;
    if (T.FCols.Count() > 0)
        LayoutCols(T.FCols, cols);
    else
        cols = N;
    GrandCol = T.FCalcRowGrand ? cols : -1;
    if (T.FCalcRowGrand) cols += N;
    MatrixCols = cols;
    T.FPivResult.Resize(MatrixCols, MatrixRows);

    // The matrix rows of each row leaf (itself, its groups, the grand total) and the matrix
    // columns of each column leaf (its own, its top item's subtotal, the grand total).
    RowsOf.assign(RowLeaves.size(), {});
    for (std::size_t i = 0; i < RowLeaves.size(); ++i) {
        const TXLSPivotRCItem* leaf = RowLeaves[i];
        std::vector<int32_t>& at = RowsOf[i];
        for (const TXLSPivotRCItem* n = leaf; n && n->Parent(); n = n->Parent())
            at.push_back(n->FPos);
        if (GrandRow >= 0) at.push_back(GrandRow);
    }
    BasesOf.assign(ColLeaves.size(), {});
    for (std::size_t i = 0; i < ColLeaves.size(); ++i) {
        const TXLSPivotRCItem* leaf = ColLeaves[i];
        std::vector<int32_t>& at = BasesOf[i];
        at.push_back(leaf->Parent() ? leaf->FPos : 0);
        if (S) {
            const TXLSPivotRCItem* top = leaf;
            while (top->Parent() && top->Parent()->Parent())
                top = top->Parent();
            for (int32_t i = 0; i < T.FCols.Count(); ++i)
                if (T.FCols.Items(i) == top) at.push_back(SubBase[static_cast<std::size_t>(i)]);
        }
        if (GrandCol >= 0) at.push_back(GrandCol);
    }
    // Kinds: group rows are column subtotals of their level, subtotal columns row subtotals.
    std::vector<std::pair<const TXLSPivotRCItem*, int32_t>> stack{{&T.FRows, -1}};
    while (!stack.empty()) {
        auto [node, level] = stack.back();
        stack.pop_back();
        if (node->Parent() && node->Count() > 0)
            for (int32_t c = 0; c < MatrixCols; ++c)
                T.FPivResult.SumCol(c, node->FPos, level);
        for (int32_t i = 0; i < node->Count(); ++i)
            stack.emplace_back(node->Items(i), level + 1);
    }
    for (int32_t base : SubBase)
        for (int32_t j = 0; j < N; ++j) {
            T.FPivResult.RowSum(base + j);
            T.FSubCols.push_back(1 + base + j);
        }
    if (GrandRow >= 0) T.FPivResult.ColTotal(GrandRow);
}

// A data field's value in a record: a number or date as it stands, an item position through
// the field's values (numbers and dates count as numbers, texts, Booleans and errors as values
// without a number); a blank cell is no value at all.
bool TXLSPivotMaker::DataValue(const pivot::TCT_Record& ARecord, int32_t ACount,
                               const TDataColumn& AColumn, double& AValue, bool& ANumeric) const {
    AValue = 0;
    ANumeric = false;
    const int32_t c = AColumn.Field;
    if (c >= ACount) return false;
    switch (ARecord.Kind(c)) {
    case pivot::rvkNumber:
    case pivot::rvkDate:
        AValue = ARecord.AsNumber(c);
        ANumeric = true;
        return true;
    case pivot::rvkIndex: {
        const int32_t x = ARecord.AsIndex(c);
        if (x < 0 || x >= static_cast<int32_t>(AColumn.Numeric.size())) return false;
        AValue = AColumn.Number[static_cast<std::size_t>(x)];
        ANumeric = AColumn.Numeric[static_cast<std::size_t>(x)] != 0;
        return AColumn.Blank[static_cast<std::size_t>(x)] == 0;
    }
    case pivot::rvkMissing:
        return false;
    default:
        return true;
    }
}

std::vector<TXLSPivotMaker::TDataColumn> TXLSPivotMaker::DataColumns() const {
    std::vector<TDataColumn> columns(static_cast<std::size_t>(NData));
    for (int32_t j = 0; j < NData; ++j) {
        TDataColumn& d = columns[static_cast<std::size_t>(j)];
        d.Field = T.FDataValues.Items(j)->Index();
        const TXLSSharedItemsValues* values = ValuesOf(*T.FFields.Items(d.Field));
        for (int32_t x = 0; values && x < values->Count(); ++x) {
            const TXLSSharedItemsValue& v = *(*values)[x];
            const bool number = v.Type_() == xsivtNumeric, date = v.Type_() == xsivtDate;
            d.Number.push_back(number ? v.GetAsNumeric() : date ? v.GetAsDate() : 0);
            d.Numeric.push_back(number || date ? 1 : 0);
            d.Blank.push_back(v.Type_() == xsivtBlank ? 1 : 0);
        }
    }
    return columns;
}

int32_t TXLSPivotMaker::SlotOf(int32_t ARecord, const pivot::TCT_Record& ARec, TLeafMemo& ARowMemo,
                               TLeafMemo& AColMemo) {
    const int32_t col = LeafId(ARecord, ARec, AColMemo, T.FColumnLabels, T.FCols, ColLeaves);
    if (col < 0) return -1;
    const int32_t row = LeafId(ARecord, ARec, ARowMemo, T.FRowLabels, T.FRows, RowLeaves);
    if (row < 0) return -1;
    const std::uint64_t pair =
        static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint32_t>(col);
    auto [at, added] = Slots.try_emplace(pair, static_cast<int32_t>(SlotLeaves.size()));
    if (added) {
        SlotLeaves.emplace_back(row, col);
        Counted.resize(Counted.size() + static_cast<std::size_t>(N));
    }
    return at->second;
}

void TXLSPivotMaker::Count(const pivot::TCT_Record& ARec, int32_t ASlot,
                           const std::vector<TDataColumn>& AColumns) {
    TXLSPivotResultCell* cells =
        &Counted[static_cast<std::size_t>(ASlot) * static_cast<std::size_t>(N)];
    const int32_t count = ARec.Count();
    for (int32_t j = 0; j < NData; ++j) {
        if (Funcs[j] == xpfNone) continue;
        double v = 0;
        bool numeric = false;
        // A blank cell is no value: it is not counted and gives no number.
        if (!DataValue(ARec, count, AColumns[static_cast<std::size_t>(j)], v, numeric)) continue;
        TXLSPivotTableResult::FeedState(cells[j], Funcs[j], v, numeric);
    }
}

// The leaf cells the records were counted into go to their places in the matrix; the group
// rows, subtotal columns and grand totals take them from there.
void TXLSPivotMaker::Gather() {
    if (NData == 0 || MatrixRows == 0) return;
    for (std::size_t slot = 0; slot < SlotLeaves.size(); ++slot) {
        const auto [row, col] = SlotLeaves[slot];
        const std::vector<int32_t>& rows = RowsOf[static_cast<std::size_t>(row)];
        if (rows.empty()) continue;
        const int32_t base = BasesOf[static_cast<std::size_t>(col)][0];
        for (int32_t j = 0; j < NData; ++j)
            if (Funcs[static_cast<std::size_t>(j)] != xpfNone)
                T.FPivResult.Put(base + j, rows[0],
                                 Counted[slot * static_cast<std::size_t>(N) + j]);
    }
    RollUp();
    // Every matrix column belongs to the data field of its offset in its group of N.
    for (int32_t c = 0; c < MatrixCols; ++c)
        if (Funcs[static_cast<std::size_t>(c % N)] != xpfNone)
            T.FPivResult.Settle(Funcs[static_cast<std::size_t>(c % N)], c);
}

// The leaves' cells into the rest: every row leaf's cells into its group rows and the
// grand-total row, column by column; then every column leaf's columns, group and grand-total
// rows included, into its top item's subtotal columns and the grand-total columns.
void TXLSPivotMaker::RollUp() {
    for (const std::vector<int32_t>& rows : RowsOf)
        for (std::size_t i = 1; i < rows.size(); ++i)
            for (int32_t c = 0; c < MatrixCols; ++c)
                if (Funcs[static_cast<std::size_t>(c % N)] != xpfNone)
                    T.FPivResult.Merge(Funcs[static_cast<std::size_t>(c % N)], c, rows[i], c,
                                       rows[0]);
    for (const std::vector<int32_t>& bases : BasesOf)
        for (std::size_t i = 1; i < bases.size(); ++i)
            for (int32_t j = 0; j < NData; ++j)
                if (Funcs[static_cast<std::size_t>(j)] != xpfNone)
                    for (int32_t r = 0; r < MatrixRows; ++r)
                        T.FPivResult.Merge(Funcs[static_cast<std::size_t>(j)], bases[i] + j, r,
                                           bases[0] + j, r);
}

void TXLSPivotMaker::WriteRowItems(const TXLSPivotRCItem& ANode, uint32_t ADepth,
                                   pivot::TCT_RowColItems& AItems) {
    for (int32_t i = 0; i < ANode.Count(); ++i) {
        const TXLSPivotRCItem& child = *ANode.Items(i);
        pivot::TCT_I* item = AItems.Add();
        item->FR = ADepth;
        item->FXVrkList.Add()->FV = child.FItemX;
        WriteRowItems(child, ADepth + 1, AItems);
    }
}

void TXLSPivotMaker::WriteColItems(const TXLSPivotRCItem& ANode, uint32_t ADepth,
                                   pivot::TCT_RowColItems& AItems) {
    for (int32_t i = 0; i < ANode.Count(); ++i) {
        const TXLSPivotRCItem& child = *ANode.Items(i);
        pivot::TCT_I* item = AItems.Add();
        item->FR = ADepth;
        item->FXVrkList.Add()->FV = child.FItemX;
        if (child.Count() > 0) {
            WriteColItems(child, ADepth + 1, AItems);
        } else if (NData > 1) {
            // The data fields below a leaf: the first on the leaf's own line.
            item->FXVrkList.Add()->FV = 0;
            for (int32_t j = 1; j < NData; ++j) {
                pivot::TCT_I* more = AItems.Add();
                more->FR = ADepth + 1;
                more->FI = static_cast<uint32_t>(j);
                more->FXVrkList.Add()->FV = j;
            }
        }
        if (&ANode == &T.FCols && S)
            for (int32_t j = 0; j < N; ++j) {
                pivot::TCT_I* sub = AItems.Add();
                sub->FT = pivot::stitDefault;
                sub->FI = static_cast<uint32_t>(j);
                sub->FXVrkList.Add()->FV = child.FItemX;
            }
    }
}

void TXLSPivotMaker::WriteItems() {
    pivot::TCT_RowColItems& rows = *Def.Create_RowItems();
    rows.FItems.Clear();
    WriteRowItems(T.FRows, 0, rows);
    if (RowGrand) {
        pivot::TCT_I* grand = rows.Add();
        grand->FT = pivot::stitGrand;
        grand->FXVrkList.Add();
    }
    pivot::TCT_RowColItems& cols = *Def.Create_ColItems();
    cols.FItems.Clear();
    WriteColItems(T.FCols, 0, cols);
    if (T.FCols.Count() == 0) {
        // Without column items: one line per data field.
        for (int32_t j = 0; j < N; ++j) {
            pivot::TCT_I* item = cols.Add();
            item->FI = static_cast<uint32_t>(j);
            if (NData > 1) item->FXVrkList.Add()->FV = j;
        }
    } else if (T.FCalcRowGrand) {
        for (int32_t j = 0; j < N; ++j) {
            pivot::TCT_I* grand = cols.Add();
            grand->FT = pivot::stitGrand;
            grand->FI = static_cast<uint32_t>(j);
            grand->FXVrkList.Add()->FV = j;
        }
    }
}

void TXLSPivotMaker::WriteColHeaders(const TXLSPivotRCItem& ANode, int32_t ARow) {
    for (int32_t i = 0; i < ANode.Count(); ++i) {
        const TXLSPivotRCItem& child = *ANode.Items(i);
        Dest->SetAsSharedItemRel(1 + child.FPos, ARow, *child.Value());
        if (child.Count() > 0)
            WriteColHeaders(child, ARow + 1);
        else if (NData > 1)
            for (int32_t j = 0; j < NData; ++j)
                Dest->SetAsStringRel(1 + child.FPos + j, H - 1, Caption(j));
        if (&ANode != &T.FCols || !S) continue;
        const int32_t base = SubBase[static_cast<std::size_t>(i)];
        Dest->SetAsStringRel(
            1 + base, 1, child.Value()->GetAsText(rtl::TFormatSettings::Invariant()) + " Total");
        if (NData > 1)
            for (int32_t j = 0; j < NData; ++j)
                Dest->SetAsStringRel(1 + base + j, H - 1, Caption(j));
    }
}

void TXLSPivotMaker::WriteRowHeaders(const TXLSPivotRCItem& ANode, int32_t ALevel) {
    for (int32_t i = 0; i < ANode.Count(); ++i) {
        const TXLSPivotRCItem& child = *ANode.Items(i);
        const int32_t row = H + child.FPos;
        Dest->SetAsSharedItemRel(0, row, *child.Value());
        if (ALevel > 0 && child.Value()->Type_() == xsivtString) {
            Dest->BeginCommand();
            if (TXLSCmdFormatValues* cmd = Dest->Command()) cmd->Add(xcfcIndent, 3 * ALevel);
            Dest->ApplyCommandRel(0, row);
        }
        WriteRowHeaders(child, ALevel + 1);
    }
}

void TXLSPivotMaker::Format(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                            int32_t AFill, bool ABold) {
    Dest->BeginCommand();
    if (TXLSCmdFormatValues* cmd = Dest->Command()) {
        cmd->Add(xcfcCellColor, AFill);
        if (ABold) cmd->Add(xcfcFontBold, true);
    }
    Dest->ApplyCommandRel(ACol1, ARow1, ACol2, ARow2);
}

void TXLSPivotMaker::WriteHeaders() {
    // The destination spans the whole report before anything is formatted across it.
    Dest->SetCols(1 + MatrixCols);
    Dest->SetRows(H + MatrixRows);
    const bool colItems = T.FCols.Count() > 0;
    WriteColHeaders(T.FCols, 1);
    WriteRowHeaders(T.FRows, 0);
    if (colItems && NData == 1) Dest->SetAsStringRel(0, 0, Caption(0));
    if (!colItems)
        for (int32_t j = 0; j < NData; ++j)
            Dest->SetAsStringRel(j + 1, 1, Caption(j));
    Dest->SetAsStringRel(0, 1, "Row Labels");
    if (colItems)
        Dest->SetAsStringRel(1, 0, "Column Labels");
    else if (NData > 0)
        Dest->SetAsStringRel(1, 0, "Values");
    if (GrandCol >= 0) {
        Dest->SetAsStringRel(1 + GrandCol, 1, "Grand Total");
        if (NData > 1)
            for (int32_t j = 0; j < NData; ++j)
                Dest->SetAsStringRel(1 + GrandCol + j, H - 1, Caption(j));
    }
    T.FPivResult.CopyTo(1, H, T.FColorCols, *Dest);
    const auto colors = static_cast<int32_t>(T.FColorCols);
    Format(-1, 0, -2, H - 1, colors, true);
    if (GrandRow >= 0) {
        Dest->SetAsStringRel(0, H + GrandRow, "Grand Total");
        Format(-1, H + GrandRow, -2, H + GrandRow, colors, true);
    }
    const int32_t lastSubRow = H + MatrixRows - 1 - (GrandRow >= 0 ? 1 : 0);
    for (int32_t c : T.FSubCols)
        Format(c, 0, c, lastSubRow, static_cast<int32_t>(T.FColorSubs), false);
    Dest->AutoWidthCols();
}

void TXLSPivotMaker::Epilogue() {
    pivot::TCT_Location& location = *Def.Create_Location();
    location.FRef = Dest->GetShortRef();
    // The first value row's offset within the reference (the report's header rows).
    if (T.FRowLabels.Count() > 0 || T.FColumnLabels.Count() > 0)
        location.FFirstDataRow = static_cast<std::uint32_t>(H);
    pivot::TCT_PivotTableStyle& style = *Def.Create_PivotTableStyleInfo();
    style.FName = "PivotStyleLight16";
    style.FShowRowHeaders = true;
    style.FShowColHeaders = true;
    style.FShowRowStripes = false;
    style.FShowColStripes = false;
    style.FShowLastColumn = true;
    T.FDirty = false;
}

} // namespace xls
