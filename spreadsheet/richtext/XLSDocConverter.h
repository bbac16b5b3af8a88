// Rich text between the rich-text document and one cell: a document's text and font runs for a
// cell, and a cell's text and runs as a document. A whole document into an area of a worksheet
// is the workbook interface's (spreadsheet/api/XLSDocToWorksheet5.h).
#pragma once

#include "spreadsheet/model/Xc12StyleItems5.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

class TXc12Manager;
class TQVRLogDocEditor;
class TQVRLogPara;
class TQVRLogParas;
class TQVRCharRun;
class TQVRCHP;

class TXLSDocConverter {
public:
    // Nothing is owned.
    TXLSDocConverter(TXc12Manager* AManager, TQVRLogDocEditor* ADoc);
    TXLSDocConverter(const TXLSDocConverter&) = delete;
    TXLSDocConverter& operator=(const TXLSDocConverter&) = delete;

    // Font runs over the document's cell text (QVRDocToCellText), in document order, table
    // cells included; text without character properties runs in the document's default font.
    // Each run takes one use of its font.
    void ToDynFontRuns(TXc12DynFontRunArray& ARuns);
    // Appends one paragraph holding the cell's text; text before the first run (all of it
    // without runs) is a run without character properties, so it has the document's font.
    void ToDoc(std::string_view AText, const TXc12FontRun* ARuns, int32_t ACount);
    // A cell font from character properties (own, else the master's).
    static void CHPXToFont(const TQVRCHP& ACHP, TXc12Font& AFont);
    // A run's own character properties, else the document's master ones.
    static const TQVRCHP& RunCHP(const TQVRCharRun& ARun, const TQVRLogDocEditor& ADoc);
    // The style sheet's font equal to AFont, added when there is none; one use more.
    TXc12Font* UseFont(const TXc12Font& AFont);

private:
    void ParasToRuns(const TQVRLogParas& AParas, TXc12DynFontRunArray& ARuns, int32_t& APos,
                     int32_t AEnd);
    void ParaToDynFontRuns(const TQVRLogPara& APara, TXc12DynFontRunArray& ARuns, int32_t& APos,
                           int32_t AEnd);

    TXc12Manager* FManager;
    TQVRLogDocEditor* FDoc;
};

// The document's text as one cell holds it: paragraph and line ends as LF, the last paragraph's
// end left out.
std::string QVRDocToCellText(const TQVRLogDocEditor& ADoc);
void QVRDocToDynFontRuns(TXc12Manager* AManager, TQVRLogDocEditor* ADoc,
                         TXc12DynFontRunArray& ARuns);
void FontRunsToQVRDoc(TXc12Manager* AManager, std::string_view AText, const TXc12FontRun* ARuns,
                      int32_t ACount, TQVRLogDocEditor* ADoc);

} // namespace xls
