// The tables of a worksheet (the sheet's table parts): area, header and totals rows, columns
// with totals functions and calculated formulas, the table's own autofilter and sort state,
// style information and the query-table part kept as XML; and the look-ups through which
// structured references find a table and a column.
#pragma once

#include "spreadsheet/foundation/vrkPSimpleDOM.h"
#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12SheetExtensions5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <string>

namespace xls {

struct TXc12TableFormula {
    bool Array_ = false; // an array formula
    std::string Content;
    void Clear() { *this = TXc12TableFormula(); }
};

enum TXc12XmlDataType : std::uint8_t {
    x12xdtString,
    x12xdtNormalizedString,
    x12xdtToken,
    x12xdtByte,
    x12xdtUnsignedByte,
    x12xdtBase64Binary,
    x12xdtHexBinary,
    x12xdtInteger,
    x12xdtPositiveInteger,
    x12xdtNegativeInteger,
    x12xdtNonPositiveInteger,
    x12xdtNonNegativeInteger,
    x12xdtInt,
    x12xdtUnsignedInt,
    x12xdtLong,
    x12xdtUnsignedLong,
    x12xdtShort,
    x12xdtUnsignedShort,
    x12xdtDecimal,
    x12xdtFloat,
    x12xdtDouble,
    x12xdtBoolean,
    x12xdtTime,
    x12xdtDateTime,
    x12xdtDuration,
    x12xdtDate,
    x12xdtGMonth,
    x12xdtGYear,
    x12xdtGYearMonth,
    x12xdtGDay,
    x12xdtGMonthDay,
    x12xdtName,
    x12xdtQName,
    x12xdtNCName,
    x12xdtAnyURI,
    x12xdtLanguage,
    x12xdtID,
    x12xdtIDREF,
    x12xdtIDREFS,
    x12xdtENTITY,
    x12xdtENTITIES,
    x12xdtNOTATION,
    x12xdtNMTOKEN,
    x12xdtNMTOKENS,
    x12xdtAnyType
};

// The column's XML mapping.
struct TXc12XmlColumnPr {
    int32_t MapId = 0;
    std::string Xpath;
    bool Denormalized = false;
    TXc12XmlDataType XmlDataType = x12xdtString;
    void Clear() { *this = TXc12XmlColumnPr(); }
};

enum TXc12TotalsRowFunction : std::uint8_t {
    x12trfNone,
    x12trfSum,
    x12trfMin,
    x12trfMax,
    x12trfAverage,
    x12trfCount,
    x12trfCountNums,
    x12trfStdDev,
    x12trfVar,
    x12trfCustom
};

class TXc12TableColumn : public TXc12Data {
public:
    int32_t Id = 0; // the column's id in the table part
    std::string UniqueName;
    std::string Name; // the header text structured references find the column by
    TXc12TotalsRowFunction TotalsRowFunction = x12trfNone;
    std::string TotalsRowLabel;
    int32_t QueryTableFieldId = 0;
    std::string HeaderRowDxfId, DataDxfId, TotalsRowDxfId; // as the file's texts
    std::string HeaderRowCellStyle, DataCellStyle, TotalsRowCellStyle;
    TXc12TableFormula CalculatedColumnFormula, TotalsRowFormula;
    TXc12XmlColumnPr XmlColumnPr;
    void Clear();
};
using TXc12TableColumns = TXc12List<TXc12TableColumn>;

struct TXc12TableStyleInfo {
    std::string Name;
    bool ShowFirstColumn = false, ShowLastColumn = false, ShowRowStripes = false,
         ShowColumnStripes = false;
    void Clear() { *this = TXc12TableStyleInfo(); }
};

enum TXc12TableType : std::uint8_t { x12ttWorksheet, x12ttXml, x12ttQueryTable };

class TXc12Table : public TXc12Data {
public:
    explicit TXc12Table(TXLSClassFactory* AClassFactory);

    int32_t Id = 0;
    std::string Name, DisplayName, Comment;
    TXLSCellArea Ref{0, 0, 0, 0}; // header and totals rows included
    TXc12TableType TableType = x12ttWorksheet;
    int32_t HeaderRowCount = 1;
    bool InsertRow = false, InsertRowShift = false;
    int32_t TotalsRowCount = 0;
    bool TotalsRowShown = true;
    bool Published_ = false;
    std::string HeaderRowDxfId, DataDxfId, TotalsRowDxfId, HeaderRowBorderDxfId, TableBorderDxfId,
        TotalsRowBorderDxfId;
    std::string HeaderRowCellStyle, DataCellStyle, TotalsRowCellStyle;
    int32_t ConnectionId = 0;
    // The table's extension list as read (its alternative text and summary).
    TXc12SheetExtensions Extensions;

    TXc12AutoFilter& AutoFilter() { return FAutoFilter; }
    TXc12SortState& SortState() { return FSortState; }
    TXc12TableColumns& TableColumns() { return FTableColumns; }
    const TXc12TableColumns& TableColumns() const { return FTableColumns; }
    TXc12TableStyleInfo& TableStyleInfo() { return FTableStyleInfo; }
    // The query-table part (empty unless the table has one).
    TVrkSimpleDOM& QueryTable();

    // The flags, the owned parts and the extension list back to their defaults; id, names,
    // comment, area, format ids, cell styles and connection id stay.
    void Clear();
    bool Hit(int32_t ACol, int32_t ARow) const {
        return Ref.Col1 <= ACol && ACol <= Ref.Col2 && Ref.Row1 <= ARow && ARow <= Ref.Row2;
    }
    // The position of this table's column of that name as a structured reference writes it
    // (apostrophe escapes; letters folded), -1 when none. Its sheet column is Ref.Col1 plus the
    // position.
    int32_t FindCol(std::string_view AName) const;

private:
    TXc12AutoFilter FAutoFilter;
    TXc12SortState FSortState;
    TXc12TableColumns FTableColumns;
    TXc12TableStyleInfo FTableStyleInfo;
    std::unique_ptr<TVrkSimpleDOM> FQueryTable; // made when first asked for
};

// A column name as written inside a structured reference, un-escaped ("''" is "'", "'" takes
// the next character as it stands) and upper-cased with every letter folded.
std::string UnescapeTableColName(std::string_view AName);

class TXc12Tables : public TXc12List<TXc12Table> {
public:
    explicit TXc12Tables(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}
    TXc12Table* Add() { return Append(std::make_unique<TXc12Table>(FClassFactory)); }
    TXc12Table& GetItems(int32_t AIndex) const { return Items(AIndex); }
    // The first table whose Name (not DisplayName) equals AName, letters folded; -1 when none.
    int32_t Find(std::string_view AName) const;
    // The first table whose area holds the cell, -1 when none.
    int32_t Find(int32_t ACol, int32_t ARow) const;
    // Sheet-wide: the position of the first matching column within its own table, searching
    // the tables in order; -1 when none. It does not say which table matched: prefer
    // TXc12Table::FindCol on the table chosen.
    int32_t FindCol(std::string_view AName) const;

private:
    TXLSClassFactory* FClassFactory;
};

} // namespace xls
