// A rich-text document written into a worksheet's cells: a cell per paragraph going down, a
// block of cells per table with the columns widened to the table's cells, and values (numbers,
// dates, times, Booleans) recognised in paragraphs of one font.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/model/Xc12StyleItems5.h"
#include "spreadsheet/richtext/XLSDocConverter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xls {

class TXc12DataWorksheet;
class TXLSWorksheet;
class TXLSColumns;
class TXLSCmdFormat;
class TQVRTable;

class TXLSDocToWorksheet {
public:
    // Nothing is owned. Cells are formatted through a command of its own that raises rows to
    // the fonts it applies.
    TXLSDocToWorksheet(TXc12Manager* AManager, TXLSWorksheet* ASheet, TQVRLogDocEditor* ADoc);
    ~TXLSDocToWorksheet();
    TXLSDocToWorksheet(const TXLSDocToWorksheet&) = delete;
    TXLSDocToWorksheet& operator=(const TXLSDocToWorksheet&) = delete;

    // Writes the document from (ACol, ARow) down; ARow ends below the last row written.
    void ToWorksheet(int32_t& ACol, int32_t& ARow);

    // Recognition of one-font paragraphs; defaults to the invariant form.
    rtl::TFormatSettings FFormatSettings = rtl::TFormatSettings::Invariant();

private:
    void ParasToWorksheet(const TQVRLogParas& AParas, int32_t& ACol, int32_t& ARow, bool AInTable);
    void ParaToWorksheet(const TQVRLogPara& APara, int32_t& ACol, int32_t& ARow);
    void TableToWorksheet(const TQVRTable& ATable, int32_t& ACol, int32_t& ARow);
    void TableCellToWorksheet(const TQVRLogParas& AParas, int32_t ACol, int32_t ARow);
    void WriteBlock(int32_t ACol, int32_t ARow, const std::string& AText,
                    const std::vector<std::pair<int32_t, const TQVRCHP*>>& ARuns, bool AWrap);
    void StoreValue(int32_t ACol, int32_t ARow, const std::string& AText);
    int32_t RichText(const std::string& AText, const TXc12DynFontRunArray& ARuns);
    bool SameRichText(int32_t AIndex, const std::string& AText,
                      const TXc12DynFontRunArray& ARuns) const;
    void WidenColumn(int32_t ACol, double APoints);

    TXc12Manager* FManager;
    TXLSWorksheet* FSheetObj;
    TXc12DataWorksheet* FSheet; // FSheetObj's data
    TXLSColumns* FCols;
    TQVRLogDocEditor* FDoc;
    TXLSDocConverter FConverter;
    std::unique_ptr<TXLSCmdFormat> FCmdFormat;
    // Rich texts added by this import: the hash of text and runs to the table's index.
    std::unordered_map<std::size_t, int32_t> FRichTexts;
};

void QVRDocToWorksheet(TXc12Manager* AManager, TQVRLogDocEditor* ADoc, TXLSWorksheet* ASheet,
                       int32_t ACol, int32_t& ARow,
                       const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::Invariant());

} // namespace xls
