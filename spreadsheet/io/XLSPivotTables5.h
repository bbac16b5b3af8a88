// The pivot-table engine's model: the per-worksheet list of pivot tables, each pairing a parsed
// pivot-table definition with the engine's working state; its fields (one per source column,
// holding the aggregation function as the pivot field's subtotal flags, a value filter and the
// order of its items); the four lists that place fields on filters, columns, rows and values;
// and the trees of row and column items. Make (XLSPivotTableMake5.cpp) lays the report out into
// the destination cells through the result matrix.
#pragma once

#include "spreadsheet/io/XLSPivotTableResult5.h"
#include "spreadsheet/model/XLSSharedItems5.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pivot {
class TCT_CacheField;
class TCT_PivotField;
class TCT_pivotTableDefinition;
class TCT_pivotCacheDefinition;
} // namespace pivot

namespace xls {

class TXc12Manager;
class TXLSRelCells;

// One entry of a path of row and column items: the item's value (not owned) and the source
// column it must match.
struct TXLSPivotCompare {
    const TXLSSharedItemsValue* Value = nullptr;
    int32_t CacheX = -1;
};

class TXLSPivotField {
public:
    // AIndex: the field's source column; the cache field and pivot field are not owned.
    TXLSPivotField(int32_t AIndex, pivot::TCT_CacheField* ACacheField,
                   pivot::TCT_PivotField* APivFld);

    int32_t Index() const { return FIndex; }
    // The cache field's name; the pivot field's own name; the own name when set, else the name.
    const std::string& Name() const;
    const std::string& UserName() const;
    void SetUserName(std::string AValue);
    const std::string& DisplayName() const;

    // The function kept as the pivot field's subtotal flags: the first set of sum, count-A
    // (count), average, max, min, product, count (count numbers), standard deviation,
    // population standard deviation, variance, population variance; else the default flag
    // gives xpfDefault and no flag at all xpfNone. Setting clears every flag and sets the
    // function's own (xpfNone sets none).
    TXLSPivotFunc Func() const;
    void SetFunc(TXLSPivotFunc AValue);
    // The function a data field computes: xpfDefault counts unless the cache field's values
    // are mostly numbers (numbers at least as many as each other kind), when it sums. The
    // overloads resolve a given function instead of the field's own.
    TXLSPivotFunc EffectiveFunc() const { return EffectiveFunc(Func()); }
    TXLSPivotFunc EffectiveFunc(TXLSPivotFunc AFunc) const;
    // The display name of the function; for xpfDefault "Sum" or "Count" as EffectiveFunc.
    std::string FuncName() const { return FuncName(Func()); }
    std::string FuncName(TXLSPivotFunc AFunc) const;

    pivot::TCT_CacheField* CacheField() const { return FCacheField; }
    pivot::TCT_PivotField* PivFld() const { return FPivFld; }
    // When not empty, only source values in it are shown.
    TXLSUniqueSharedItemsValues& Filter() { return FFilter; }
    const TXLSUniqueSharedItemsValues& Filter() const { return FFilter; }

    // The order in which the field's collected values are shown: the positions of the cache
    // field's value list sorted (kinds first, then values) when its collector allows sorting
    // (more than one text, three quarters of the values texts), else as collected. The value
    // list itself keeps its positions, which the cache records refer to.
    void Sort();
    const std::vector<int32_t>& Order() const { return FOrder; }

private:
    int32_t FIndex;
    pivot::TCT_CacheField* FCacheField;
    pivot::TCT_PivotField* FPivFld;
    TXLSUniqueSharedItemsValues FFilter{256};
    std::vector<int32_t> FOrder;
};

class TXLSPivotFields {
public:
    TXLSPivotField* Add(pivot::TCT_CacheField* ACacheField, pivot::TCT_PivotField* APivFld);
    // The first field whose display name equals the text exactly, nullptr when none.
    TXLSPivotField* Find(std::string_view AName) const;
    // The field's position, -1 when it is not in the list.
    int32_t Find(const TXLSPivotField* AField) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TXLSPivotField* Items(int32_t AIndex) const { return FItems.at(AIndex).get(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TXLSPivotField>> FItems;
};

// Fields placed on one axis, in nesting order (first outermost); not owned. On the values axis
// each entry is one data field: a source field may stand there more than once, each entry with
// its own function and caption.
class TXLSPivotFieldsDest {
public:
    // An entry that computes its field's Func (read when the report is made).
    void Add(TXLSPivotField* AField) { FItems.push_back({AField, {}, {}}); }
    // An entry with a function of its own.
    void Add(TXLSPivotField* AField, TXLSPivotFunc AFunc) { FItems.push_back({AField, AFunc, {}}); }
    int32_t Find(const TXLSPivotField* AField) const;
    // The position of the first field whose display name equals the text exactly, -1.
    int32_t Find(std::string_view AName) const;
    // Remove the first entry of the field or name; true when one was removed.
    bool Remove(const TXLSPivotField* AField);
    bool Remove(std::string_view AName);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TXLSPivotField* Items(int32_t AIndex) const { return FItems.at(AIndex).Field; }
    void Clear() { FItems.clear(); }

    // The entry's function: its own, else its field's Func.
    TXLSPivotFunc Func(int32_t AIndex) const;
    // Gives the entry a function of its own; a caption set before is dropped.
    void SetFunc(int32_t AIndex, TXLSPivotFunc AFunc);
    // The entry's caption: its own when set (as read from a file), else the display name of
    // its function, " of " and the field's display name ("Max of Amount").
    std::string Caption(int32_t AIndex) const;
    void SetCaption(int32_t AIndex, std::string AValue);

private:
    struct TEntry {
        TXLSPivotField* Field;
        std::optional<TXLSPivotFunc> Func;
        std::string Caption;
    };
    std::vector<TEntry> FItems;
};

// One node of a row or column item tree. Children are keyed by their value's identifying text
// (invariant: a number by its shortest exact text), compared ignoring letter case.
class TXLSPivotRCItem {
public:
    TXLSPivotRCItem(TXLSPivotRCItem* AParent, const TXLSSharedItemsValue* AValue, int32_t ACacheX);
    TXLSPivotRCItem(const TXLSPivotRCItem&) = delete;
    TXLSPivotRCItem& operator=(const TXLSPivotRCItem&) = delete;

    // A new child showing the value (not owned) of source column ACacheX.
    TXLSPivotRCItem* Add(const TXLSSharedItemsValue* AValue, int32_t ACacheX);
    // The child whose key equals the value's key ignoring case, nullptr when none.
    TXLSPivotRCItem* Find(const TXLSSharedItemsValue& AValue) const;
    int32_t Count() const { return static_cast<int32_t>(FChilds.size()); }
    // All descendants.
    int32_t TotalCount() const;
    // The leaves below the node (the node's children when they have none).
    int32_t MaxLevelCount() const;
    // Levels below the node: its children are level 1; 0 without children.
    int32_t MaxLevel() const;
    // Children in the order of their values (kinds first, then values: numbers and dates
    // ascending, texts alphabetically ignoring case), then each child's own children.
    void Sort();
    void Clear() { FChilds.clear(); }

    TXLSPivotRCItem* Items(int32_t AIndex) const { return FChilds.at(AIndex).get(); }
    TXLSPivotRCItem* Parent() const { return FParent; }
    int32_t CacheX() const { return FCacheX; }
    const TXLSSharedItemsValue* Value() const { return FValue; }
    // The identifying text of the value ("BLANK" for a blank); empty for the root.
    std::string Key() const;

    bool FExpanded = false;
    // Set by the layout: the node's matrix row (rows) or first matrix column (columns).
    int32_t FPos = -1;
    // Set by the layout: the position among the field's items (its x in the definition).
    int32_t FItemX = 0;

private:
    TXLSPivotRCItem* FParent;
    const TXLSSharedItemsValue* FValue;
    int32_t FCacheX;
    std::vector<std::unique_ptr<TXLSPivotRCItem>> FChilds;
};

class TXLSPivotTable {
public:
    // ATblDef belongs to the sheet's definition list (not owned).
    explicit TXLSPivotTable(pivot::TCT_pivotTableDefinition* ATblDef);
    ~TXLSPivotTable();

    pivot::TCT_pivotTableDefinition* TableDef() const { return FTableDef; }
    const std::string& Name() const;
    void SetName(std::string AValue);
    TXLSPivotFields& Fields() { return FFields; }
    TXLSPivotFieldsDest& ReportFilter() { return FReportFilter; }
    TXLSPivotFieldsDest& ColumnLabels() { return FColumnLabels; }
    TXLSPivotFieldsDest& RowLabels() { return FRowLabels; }
    TXLSPivotFieldsDest& DataValues() { return FDataValues; }
    TXLSRelCells* DestRef() const { return FDestRef.get(); }
    void SetDestRef(std::unique_ptr<TXLSRelCells> ARef);
    TXLSPivotTableResult& PivResult() { return FPivResult; }
    const TXLSPivotRCItem& Rows() const { return FRows; }
    const TXLSPivotRCItem& Cols() const { return FCols; }
    std::uint32_t ColorCols() const { return FColorCols; }
    void SetColorCols(std::uint32_t AValue) { FColorCols = AValue; }
    std::uint32_t ColorSubtotals() const { return FColorSubs; }
    void SetColorSubtotals(std::uint32_t AValue) { FColorSubs = AValue; }
    bool Dirty() const { return FDirty; }
    // The definition's rowGrandTotals: Make writes the grand-total row below the report.
    bool RowsGrandTotals() const;
    void SetRowsGrandTotals(bool AValue);
    // The definition's colGrandTotals: Make writes the grand-total column at the report's right
    // (when it has column items).
    bool ColsGrandTotals() const;
    void SetColsGrandTotals(bool AValue);
    void SetFixupEdit() { FFixupEdit = true; }

    // Empties both item trees, the subtotal columns and the result matrix; depths to 0.
    void Clear();
    // Empties the four destination lists and the result matrix.
    void ClearReport();
    // Builds the report into the destination cells (XLSPivotTableMake5.cpp); false, changing
    // nothing, when the table has no cache, no source cells or no destination.
    bool Make();

private:
    friend class TXLSPivotMaker;
    friend class TXLSPivotTables;
    void DoFixupEdit();

    pivot::TCT_pivotTableDefinition* FTableDef;
    TXLSPivotFields FFields;
    TXLSPivotFieldsDest FReportFilter, FColumnLabels, FRowLabels, FDataValues;
    TXLSRelCells* FSrcRef = nullptr; // the cache's source cells, taken at every Make
    std::unique_ptr<TXLSRelCells> FDestRef;
    TXLSPivotRCItem FRows{nullptr, nullptr, -1};
    TXLSPivotRCItem FCols{nullptr, nullptr, -1};
    std::vector<int32_t> FSubCols; // destination columns holding column subtotals
    bool FCalcRowGrand = false;    // the grand-total column, holding each row's total
    int32_t FMaxRowLevel = 0, FMaxColLevel = 0;
    TXLSPivotTableResult FPivResult;
    std::uint32_t FColorCols = 0xB9E6FD;
    std::uint32_t FColorSubs = 0xC0C0C0;
    bool FFixupEdit = false;
    bool FDirty = true;
};

class TXLSPivotTables {
public:
    // AManager: the workbook model (not owned); AOwnerRef: cells of the worksheet that owns the
    // list (owned), which tells the sheet.
    TXLSPivotTables(TXc12Manager* AManager, std::unique_ptr<TXLSRelCells> AOwnerRef);
    ~TXLSPivotTables();

    // A new pivot table over the definition, appended.
    TXLSPivotTable* Add(pivot::TCT_pivotTableDefinition* ATblDef);
    // The first table whose destination holds the cell (absolute position), nullptr.
    TXLSPivotTable* Hit(int32_t ACol, int32_t ARow) const;
    // A new pivot table on the owner's sheet over the source area (its first row the field
    // names), reporting into ADestRef; nullptr (both areas freed, nothing added to the sheet)
    // when the source is not usable. The table is named "PivotTable<n>" with the smallest n
    // that no pivot table of the workbook bears.
    TXLSPivotTable* CreateTable(std::unique_ptr<TXLSRelCells> ASourceRef,
                                std::unique_ptr<TXLSRelCells> ADestRef);
    // A pivot table over a definition read from a package: fields from its pivot fields, the
    // row, column and data lists from its row, column and data fields; a column list holding
    // the values pseudo-field is emptied (the definition loses its column fields and items).
    TXLSPivotTable* EditTable(pivot::TCT_pivotTableDefinition* ATableDef);

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TXLSPivotTable* Items(int32_t AIndex) const { return FItems.at(AIndex).get(); }
    void Clear() { FItems.clear(); }
    TXLSRelCells* OwnerRef() const { return FOwnerRef.get(); }

private:
    std::string UniqueName() const;

    TXc12Manager* FManager;
    std::unique_ptr<TXLSRelCells> FOwnerRef;
    std::vector<std::unique_ptr<TXLSPivotTable>> FItems;
};

} // namespace xls
