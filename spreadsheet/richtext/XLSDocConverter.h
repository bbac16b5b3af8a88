// Rich text between the rich-text document and a worksheet: a document's text and font runs
// for one cell, a cell's text and runs as a document, and a whole document into an area (a cell
// per paragraph, a block of cells per table, values recognised in one-run paragraphs).
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/model/Xc12StyleItems5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;
class TXLSWorksheet;
class TXLSColumns;
class TXLSRows;
class TXLSCmdFormat;
class TQVRLogDocEditor;
class TQVRLogPara;
class TQVRLogParas;
class TQVRTable;
class TQVRCHP;

class TXLSDocConverter {
public:
    // Nothing is owned; ASheet (the worksheet interface object) may be null for the two
    // one-cell roads. The area road formats through a command of its own that raises rows to
    // the fonts it applies.
    TXLSDocConverter(TXc12Manager* AManager, TXLSWorksheet* ASheet, TQVRLogDocEditor* ADoc);
    ~TXLSDocConverter();
    TXLSDocConverter(const TXLSDocConverter&) = delete;
    TXLSDocConverter& operator=(const TXLSDocConverter&) = delete;

    // Font runs over the document's cell text (QVRDocToCellText), in document order, table
    // cells included; text without character properties runs in the document's default font.
    // Each run takes one use of its font.
    void ToDynFontRuns(TXc12DynFontRunArray& ARuns);
    // Appends one paragraph holding the cell's text; text before the first run (all of it
    // without runs) is a run without character properties, so it has the document's font.
    void ToDoc(std::string_view AText, const TXc12FontRun* ARuns, int32_t ACount);
    // Writes the document from (ACol, ARow) down; ARow ends below the last row written.
    void ToWorksheet(int32_t& ACol, int32_t& ARow);

    // A cell font from character properties (own, else the master's).
    static void CHPXToFont(const TQVRCHP& ACHP, TXc12Font& AFont);
    // The style sheet's font equal to AFont, added when there is none; one use more.
    TXc12Font* UseFont(const TXc12Font& AFont);

    // Recognition of one-run paragraphs in the area import; defaults to the invariant form.
    rtl::TFormatSettings FFormatSettings = rtl::TFormatSettings::Invariant();

private:
    void ParasToRuns(const TQVRLogParas& AParas, TXc12DynFontRunArray& ARuns, int32_t& APos,
                     int32_t AEnd);
    void ParaToDynFontRuns(const TQVRLogPara& APara, TXc12DynFontRunArray& ARuns, int32_t& APos,
                           int32_t AEnd);
    void ParasToWorksheet(const TQVRLogParas& AParas, int32_t& ACol, int32_t& ARow, bool AInTable);
    void ParaToWorksheet(const TQVRLogPara& APara, int32_t& ACol, int32_t& ARow);
    void TableToWorksheet(const TQVRTable& ATable, int32_t& ACol, int32_t& ARow);
    void TableCellToWorksheet(const TQVRLogParas& AParas, int32_t ACol, int32_t ARow);
    void WriteBlock(int32_t ACol, int32_t ARow, const std::string& AText,
                    const std::vector<std::pair<int32_t, const TQVRCHP*>>& ARuns, bool AWrap);
    void StoreValue(int32_t ACol, int32_t ARow, const std::string& AText);

    void WidenColumn(int32_t ACol, double APoints);

    TXc12Manager* FManager;
    TXLSWorksheet* FSheetObj;
    TXc12DataWorksheet* FSheet = nullptr; // FSheetObj's data
    TXLSColumns* FCols = nullptr;
    TXLSRows* FRows = nullptr;
    TQVRLogDocEditor* FDoc;
    std::unique_ptr<TXLSCmdFormat> FCmdFormat;
};

// The document's text as one cell holds it: paragraph and line ends as LF, the last paragraph's
// end left out.
std::string QVRDocToCellText(const TQVRLogDocEditor& ADoc);
void QVRDocToDynFontRuns(TXc12Manager* AManager, TQVRLogDocEditor* ADoc,
                         TXc12DynFontRunArray& ARuns);
void FontRunsToQVRDoc(TXc12Manager* AManager, std::string_view AText, const TXc12FontRun* ARuns,
                      int32_t ACount, TQVRLogDocEditor* ADoc);
void QVRDocToWorksheet(TXc12Manager* AManager, TQVRLogDocEditor* ADoc, TXLSWorksheet* ASheet,
                       int32_t ACol, int32_t& ARow,
                       const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::Invariant());

} // namespace xls
