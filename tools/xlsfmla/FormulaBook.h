// A workbook model for the formula engine's tools and tests: sheets, defined names, tables and
// external books, as far as formulas refer to them, with no cells or styles of their own.
// The context text has one item per line, fields separated by tabs (see LoadContext).
#pragma once

#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSClassFactoryImpl5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xlsfmla {

struct TFormulaEntry {
    std::string Origin; // cell, shared, name, cf, dv
    int32_t Sheet = -1; // sheet index, -1 for a workbook-level name
    int32_t Col = -1, Row = -1;
    std::string Text;
    int32_t MasterCol = -1, MasterRow = -1; // a shared formula's master cell
    std::string Expected; // a shared dependent: its master's text translated by a reference tool
};

class TFormulaBook {
public:
    explicit TFormulaBook(const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::Invariant());
    xls::TXc12Manager& Manager() { return *FManager; }
    xls::TXLSErrorManager& Errors() { return FErrors; }

    void AddSheet(std::string_view AName);
    void AddName(std::string_view AName, int32_t AScope, std::string_view AText);
    // A table of a sheet over the 0-based area, with its column names in order.
    void AddTable(int32_t ASheet, std::string_view AName, int32_t ACol1, int32_t ARow1,
                  int32_t ACol2, int32_t ARow2, int32_t AHeaderRows, int32_t ATotalsRows,
                  const std::vector<std::string>& AColumns);
    void AddBook(std::string_view AFilename, const std::vector<std::string>& ASheets);

    // Lines (fields separated by tabs; "\t", "\n", "\r" and "\\" escaped in texts):
    //   sheet NAME | name SCOPE NAME TEXT | table SHEET NAME C1 R1 C2 R2 HEADER TOTALS COL...
    //   book FILE SHEET... | formula ORIGIN SHEET COL ROW TEXT [MCOL MROW EXPECTED]
    // Formulas are collected in Formulas. False with a message in AError for a bad line.
    bool LoadContext(std::string_view AText, std::string& AError);
    std::vector<TFormulaEntry> Formulas;

private:
    xls::TXLSClassFactoryImpl FFactory; // the component's own kinds, with no component
    xls::TXLSErrorManager FErrors;
    std::unique_ptr<xls::TXc12Manager> FManager;
};

std::string UnescapeField(std::string_view AText);
// The tab-separated fields of a line, each unescaped.
std::vector<std::string> SplitFields(std::string_view ALine);

} // namespace xlsfmla
