// A worksheet's autofilter as the programmer sees it: the filtered area with its hidden
// filter-database name, the filter columns with their conditions, and the tests that decide
// whether a cell value passes a column. Custom filter values are kept in the invariant form
// ("1.5") whatever the locale; texts compare with Unicode case folding and "*", "?", "~" as
// wildcards.
#pragma once

#include "spreadsheet/api/XLSStructEdit5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXc12DataWorksheet;
class TXc12DefinedNames;

// How a column judges one cell: passes, fails, or cannot tell (a filter this library does not
// evaluate: dynamic filters other than the averages, colour and icon filters).
enum TXLSFilterAnswer : std::uint8_t { xfaPass, xfaFail, xfaUnknown };

class TXLSAutofilterColumn : public TXc12FilterColumn {
public:
    // Custom filter 1 (and 2) with the operators; numbers written in the invariant form. The
    // value list, the and-flag and the assigned mark stay as they are.
    void Add(double AValue, TXc12FilterOperator AOperator);
    void Add(double AValue1, double AValue2, TXc12FilterOperator AOperator1,
             TXc12FilterOperator AOperator2);
    void Add(std::string_view AValue, TXc12FilterOperator AOperator);
    void Add(std::string_view AValue1, std::string_view AValue2, TXc12FilterOperator AOperator1,
             TXc12FilterOperator AOperator2);

    // Whether the value passes the value list or the custom filters. A column with neither
    // passes everything.
    bool Apply(double AValue) const;
    bool Apply(std::string_view AValue) const;
    bool Apply(bool AValue) const;
    // A blank or missing cell: by the value list's blank flag, or as an empty text against
    // the custom filters.
    bool ApplyBlank() const;
    // True when the column filters by values or custom filters.
    bool HasConditions() const;
};

class TXLSAutofilter : public TXc12AutoFilter {
public:
    // ASheet the owning data worksheet, ANames the workbook's defined names (not owned).
    TXLSAutofilter(TXLSClassFactory* AClassFactory, TXc12DataWorksheet* ASheet,
                   TXc12DefinedNames* ANames);

    int32_t Col1() const { return Ref.Col1; }
    int32_t Row1() const { return Ref.Row1; }
    int32_t Col2() const { return Ref.Col2; }
    int32_t Row2() const { return Ref.Row2; }

    // Makes the area the sheet's autofilter: a previous area, its columns and its name go; the
    // hidden built-in filter-database name of the sheet is defined as 'Sheet'!$A$1:$D$20 (an
    // apostrophe in the sheet name doubled).
    void Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // Columns, sort state and area cleared, the filter-database name deleted.
    void Clear();
    bool Assigned() const;
    bool IsFiltered() const { return Active(); }
    // A new filter column for the column offset AColId within the area.
    TXLSAutofilterColumn* AddColumn(int32_t AColId);
    TXLSAutofilterColumn* Column(int32_t AIndex) const;
    // The area follows rows or columns inserted (positive deltas) or deleted (negative) at
    // ACol1/ARow1 within the span ACol1..ACol2 / ARow1..ARow2; deleting the whole area clears
    // it.
    void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow);
    // The area follows rows and columns inserted into or deleted from its sheet (a Move of
    // everything from the edit on); other edits leave it where it is.
    void FollowEdit(const TXLSSheetEdit& AEdit);

    // The rows of the area below the header each with its decision: hidden or shown, or left
    // as it was (-1) when a filter this library cannot evaluate lets it pass the others.
    // AValue gives a cell: its kind (0 blank/missing, 1 number, 2 text, 3 Boolean, 4 error)
    // with the number, text or Boolean.
    struct TCellValue {
        int Kind = 0;
        double Number = 0;
        std::string Text;
        bool Boolean = false;
    };
    using TCellReader = TCellValue (*)(void* AContext, int32_t ACol, int32_t ARow);
    std::vector<int> Decide(TCellReader AReader, void* AContext) const;

    TXc12DataWorksheet* Xc12Sheet() const { return FXc12Sheet; }

private:
    // The hidden filter-database name of the sheet over the area.
    void DefineName();

    TXc12DefinedNames* FNames;
    TXc12DataWorksheet* FXc12Sheet;
};

class TXLSCellMMU;

// Hides the rows of the area below its header that a filter rejects and shows the others; a
// row an unevaluated filter lets through keeps its hidden mark. Nothing without columns.
void ApplyAutofilterToCells(const TXLSAutofilter& AFilter, TXLSCellMMU& ACells);

} // namespace xls
