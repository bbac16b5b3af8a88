// Autofilter and sort state: defaults, copies and the look-ups of the filter columns.
#include "spreadsheet/model/Xc12DataAutofilter5.h"

#include "spreadsheet/model/Xc12CellFormats5.h"

#include <array>

namespace xls {

// Tests identity before equality: a null source, a null target or a format already in the target
// returns ASource itself. Otherwise an equal entry is reused, and only then is a copy added.
// Copying two filters that share one foreign format therefore adds one entry, which the second
// call finds. The caller never owns the result.
TXc12DXF* CopyDXFInto(TXc12DXF* ASource, TXc12DXFs* ATarget) {
    if (!ASource || !ATarget || ATarget->Contains(ASource)) return ASource;
    if (TXc12DXF* equal = ATarget->Find(*ASource)) return equal;
    TXc12DXF* dxf = ATarget->Add();
    dxf->Assign(*ASource);
    return dxf;
}

void TXc12ColorFilter::Assign(const TXc12ColorFilter& A, TXc12DXFs* ATarget) {
    DXF = CopyDXFInto(A.DXF, ATarget);
    CellColor = A.CellColor;
}

namespace {
// Indexed by TXc12FilterOperator, so the order must follow that enum: "<>" at 3 is x12foNotEqual
// and ">=" at 4 is x12foGreaterThanOrEqual.
constexpr std::array<const char*, 6> OperatorTexts = {"=", "<", "<=", "<>", ">=", ">"};
}

std::string TXc12CustomFilter::OperatorAsString() const {
    return OperatorTexts[Operator_];
}

// The position of the matching text becomes the operator, so "<=" at 2 gives x12foLessThanOrEqual.
void TXc12CustomFilter::SetOperatorAsString(std::string_view A) {
    for (std::size_t i = 0; i < OperatorTexts.size(); ++i)
        if (A == OperatorTexts[i]) Operator_ = static_cast<TXc12FilterOperator>(i);
}

void TXc12Filters::Clear() {
    Blank = false;
    CalendarType = x12ctNone;
    Filter.Clear();
    DateGroupItems.Clear();
}

void TXc12Filters::Assign(const TXc12Filters& A) {
    Blank = A.Blank;
    CalendarType = A.CalendarType;
    Filter = A.Filter;
    DateGroupItems.Assign(A.DateGroupItems);
}

void TXc12FilterColumn::Clear() {
    ColId = 0;
    HiddenButton = false;
    ShowButton = true;
    Filters.Clear();
    Top10.Clear();
    CustomFilters.Clear();
    DynamicFilter.Clear();
    ColorFilter.Clear();
    IconFilter.Clear();
}

void TXc12FilterColumn::Assign(const TXc12FilterColumn& A, TXc12DXFs* ATarget) {
    ColId = A.ColId;
    HiddenButton = A.HiddenButton;
    ShowButton = A.ShowButton;
    Filters.Assign(A.Filters);
    Top10.Assign(A.Top10);
    CustomFilters.Assign(A.CustomFilters);
    DynamicFilter.Assign(A.DynamicFilter);
    // Of the column's filters only this one points to a differential format, so it alone needs the
    // target.
    ColorFilter.Assign(A.ColorFilter, ATarget);
    IconFilter.Assign(A.IconFilter);
}

TXc12FilterColumn* TXc12FilterColumns::Add() {
    return Append(CreateAClassAs<TXc12FilterColumn>(*FClassFactory, xcftAutofilterColumn));
}

// Searches by ColId, not by position in the list, and returns the first match or nullptr. The list
// owns the column, so the pointer is invalid after Remove or Clear.
TXc12FilterColumn* TXc12FilterColumns::Find(int32_t ACol) const {
    for (const auto& c : FItems)
        if (c->ColId == ACol) return c.get();
    return nullptr;
}

bool TXc12FilterColumns::Remove(int32_t ACol) {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->ColId == ACol) {
            // Frees the column and shifts the later ones down one position; their ColId stays.
            // Returning at once keeps the loop from going on over the changed list.
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

// A must be another list, because this one is emptied before the copying.
void TXc12FilterColumns::Assign(const TXc12FilterColumns& A, TXc12DXFs* ATarget) {
    Clear();
    for (const auto& c : A.FItems)
        Add()->Assign(*c, ATarget);
}

void TXc12SortState::Clear() {
    ColumnSort = false;
    CaseSensitive = false;
    SortMethod = x12smNone;
    Ref = TXLSCellArea();
    SortConditions.Clear();
}

void TXc12SortState::Assign(const TXc12SortState& A) {
    ColumnSort = A.ColumnSort;
    CaseSensitive = A.CaseSensitive;
    SortMethod = A.SortMethod;
    Ref = A.Ref;
    SortConditions.Assign(A.SortConditions);
}

// Only the columns need the factory, which has to outlive the autofilter.
TXc12AutoFilter::TXc12AutoFilter(TXLSClassFactory* AClassFactory) : FFilterColumns(AClassFactory) {}

void TXc12AutoFilter::Clear() {
    FFilterColumns.Clear();
    FSortState.Clear();
    Ref = TXLSCellArea();
}

void TXc12AutoFilter::Assign(const TXc12AutoFilter& A, TXc12DXFs* ATarget) {
    Clear();
    FFilterColumns.Assign(A.FFilterColumns, ATarget);
    FSortState.Assign(A.FSortState);
    Ref = A.Ref;
}

} // namespace xls
