// Tables: defaults and the look-ups of tables and columns.
#include "spreadsheet/model/Xc12DataTable5.h"

#include "platform/rtl/Utf8.h"

namespace xls {

// Resets table and column records, and resolves names and cells to positions in their lists. A
// column name from a structured reference goes through UnescapeTableColName, which removes the
// apostrophe escapes and folds case, and TXc12Table::FindCol compares the result with each header
// folded the same way. The TXc12Tables look-ups walk the tables in list order, so the first match
// wins, and a miss gives -1.
void TXc12TableColumn::Clear() {
    CalculatedColumnFormula.Clear();
    TotalsRowFormula.Clear();
    XmlColumnPr.Clear();
    Id = 0;
    QueryTableFieldId = 0;
    TotalsRowFunction = x12trfNone;
    UniqueName.clear();
    Name.clear();
    TotalsRowLabel.clear();
    HeaderRowDxfId.clear();
    DataDxfId.clear();
    TotalsRowDxfId.clear();
    HeaderRowCellStyle.clear();
    DataCellStyle.clear();
    TotalsRowCellStyle.clear();
}

TXc12Table::TXc12Table(TXLSClassFactory* AClassFactory) : FAutoFilter(AClassFactory) {}

void TXc12Table::Clear() {
    HeaderRowCount = 1;
    InsertRow = InsertRowShift = false;
    TotalsRowCount = 0;
    TotalsRowShown = true;
    Published_ = false;
    TableType = x12ttWorksheet;
    FAutoFilter.Clear();
    FSortState.Clear();
    FTableColumns.Clear();
    FTableStyleInfo.Clear();
    // The DOM exists only once QueryTable() has been called; an existing one is emptied but kept
    // allocated.
    if (FQueryTable) FQueryTable->Clear();
    Extensions.clear();
}

TVrkSimpleDOM& TXc12Table::QueryTable() {
    if (!FQueryTable) FQueryTable = std::make_unique<TVrkSimpleDOM>();
    return *FQueryTable;
}

std::string UnescapeTableColName(std::string_view AName) {
    std::string s;
    s.reserve(AName.size());
    for (std::size_t i = 0; i < AName.size(); ++i) {
        if (AName[i] == '\'' && i + 1 < AName.size())
            ++i; // "''" gives one, "'x" gives x
        else if (AName[i] == '\'')
            continue; // a final lone apostrophe
        s += AName[i];
    }
    // Folding comes after unescaping, so whoever compares the result must upper-case the other
    // side too: Qty'#1 comes out as QTY#1.
    return rtl::UpperCase(s);
}

// Only the sought name is unescaped; the stored header is compared as plain text, so an apostrophe
// in it needs no escape there.
int32_t TXc12Table::FindCol(std::string_view AName) const {
    const std::string name = UnescapeTableColName(AName);
    for (int32_t i = 0; i < FTableColumns.Count(); ++i)
        if (rtl::UpperCase(FTableColumns[i].Name) == name) return i;
    return -1;
}

int32_t TXc12Tables::Find(std::string_view AName) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::SameText(FItems[std::size_t(i)]->Name, AName)) return i;
    return -1;
}

int32_t TXc12Tables::Find(int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)]->Hit(ACol, ARow)) return i;
    return -1;
}

int32_t TXc12Tables::FindCol(std::string_view AName) const {
    for (const auto& t : FItems)
        if (int32_t c = t->FindCol(AName); c >= 0) return c;
    return -1;
}

} // namespace xls
