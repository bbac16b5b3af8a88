// The package writer: the workbook model into one XLSX package. It writes the core
// properties, the workbook part, the styles, every worksheet with its cells, columns, merged
// areas and hyperlinks, the shared strings, and the parts the package keeper holds. Numbers
// are written in the shortest text that reads back to the same double, with the invariant
// settings whatever the process's locale. A writer serves one write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {
class TStream;
}
namespace sml {
class TCT_Color;
class TCT_Font;
class TCT_RPrElt;
class TCT_Rst;
class TCT_Fill;
class TCT_Border;
class TCT_CellAlignment;
class TCT_Stylesheet;
class TCT_Worksheet;
class TCT_AutoFilter;
class TCT_SortState;
class TCT_Cfvo;
class TCT_ConditionalFormatting;
} // namespace sml
class TOPCItem;

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;
class TXLSCellMMU;
struct TXLSCellItem;
class TXLSFormulaHandler;
class TXc12Font;
class TXc12Fill;
class TXc12Border;
struct TXc12Color;
struct TXc12PhoneticText;
struct TXc12CellAlignment;
struct TXc12FontRun;
class TXc12AutoFilter;
class TXc12SortState;
class TXc12Cfvo;
class TXc12ConditionalFormatting;
class TXc12Table;
class TXc12FileData;

// The first number from AFrom for which "<AFolder><AStem><n><AExt>" names no part of the
// package being written and no kept part of a sheet (AFolder relative to the workbook's
// folder, ending in "/", or empty).
int32_t FreePartNumber(TXc12FileData& AFiles, const char* AFolder, const char* AStem,
                       const char* AExt, int32_t AFrom);

// The shortest invariant text that reads back as the same double ("0.30000000000000004",
// "1e-300"). NaN and infinities, which no cell may hold, are written as 0.
std::string XLSNumberText(double AValue);

// The value of a cell that holds no formula as a kept formula remembers it: a type letter
// ("n", "s", "b", "e", empty for a blank) and the value's text.
std::string KeptFormulaValue(const TXLSCellMMU& ACells, const TXLSCellItem& ACell);

class TXLSWriteXLSX {
public:
    // AFormulas decodes compiled formulas (not owned; nullptr writes formula texts only).
    TXLSWriteXLSX(TXc12Manager& AManager, TXLSFormulaHandler* AFormulas);
    ~TXLSWriteXLSX();
    TXLSWriteXLSX(const TXLSWriteXLSX&) = delete;
    TXLSWriteXLSX& operator=(const TXLSWriteXLSX&) = delete;

    // Writes the whole package to AStream at its position. The model's before-write step
    // (style compaction and renumbering) runs first. A part past what the package reader takes
    // (its zip bounds) fails the write with EXLSError naming the sheet or the part.
    void SaveToStream(rtl::TStream& AStream);
    // Writes the model's string table as a shared-strings part to AStream, as saving the
    // package does (nothing when the table is empty).
    void WriteSharedStrings(rtl::TStream& AStream);

private:
    void WriteWorkbook();
    void WriteDocPropsApp();
    void WriteStyles();
    void WriteSheet(int32_t AIndex, int32_t AFileIndex);
    void WriteSheetNamed(int32_t AIndex, int32_t AFileIndex);
    void SetDirectWrite(sml::TCT_Worksheet& AWs);
    void WriteSheetElements(TXc12DataWorksheet& AModel, sml::TCT_Worksheet& AWs) const;
    void WriteSST();
    void WriteConnections();
    void FillStyles(sml::TCT_Stylesheet& AStyles);
    void PutColor(const TXc12Color& AColor, sml::TCT_Color& ATarget) const;
    template <class TElement> void PutFontProps(const TXc12Font& AFont, TElement& ATarget) const;
    void PutFont(const TXc12Font& AFont, sml::TCT_Font& ATarget) const;
    void PutRunFont(const TXc12Font& AFont, sml::TCT_RPrElt& ATarget) const;
    // A shared string's phonetic runs and properties into its element, as they were read.
    static void PutPhonetic(const TXc12PhoneticText& APhonetic, sml::TCT_Rst& ATarget);
    // A rich text into the string element: one r per run, text before the first run in an r
    // without properties; plain text (no runs) as t.
    void PutRst(const std::string& AText, const TXc12FontRun* ARuns, int32_t ACount,
                sml::TCT_Rst& ATarget) const;
    // ADxf: a differential format's fill, whose pattern type may be left out.
    void PutFill(const TXc12Fill& AFill, sml::TCT_Fill& ATarget, bool ADxf = false) const;
    void PutBorder(const TXc12Border& ABorder, sml::TCT_Border& ATarget, bool ADxf) const;
    static void PutAlignment(const TXc12CellAlignment& AAlign, sml::TCT_CellAlignment& ATarget);

    // ---- Drawings and chart sheets (XLSWriteXLSXDrawing.cpp)
    // The sheet's drawing part below APart; its relationship id.
    std::string WriteDrawing(TXc12DataWorksheet& ASheet, int32_t AFileIndex, TOPCItem* APart);
    void WriteChartSheet(int32_t AIndex, int32_t AFileIndex);

    // ---- Notes (XLSWriteXLSXComments.cpp)
    void WriteNotes(TXc12DataWorksheet& ASheet, int32_t AFileIndex, TOPCItem* APart,
                    sml::TCT_Worksheet& AWs);
    // The sheet's VML part below APart; returns its relationship id.
    std::string WriteVmlDrawing(TXc12DataWorksheet& ASheet, int32_t AFileIndex, TOPCItem* APart);
    void WriteComments(TXc12DataWorksheet& ASheet, int32_t AFileIndex, TOPCItem* APart);
    void OnWriteComment(void* ASender, bool& AMore);

    // ---- Filters, rules, tables, links (XLSWriteXLSXFilters.cpp)
    // The autofilter, sort state, custom views' autofilters, conditional formats and table
    // parts of a sheet into its element; APart is the sheet's part.
    void WriteSheetFilters(TXc12DataWorksheet& AModel, sml::TCT_Worksheet& AWs,
                           TOPCItem* APart) const;
    void WriteSheetAutoFilter(const TXc12AutoFilter& AFilter, sml::TCT_AutoFilter& AElement) const;
    void WriteSheetSortState(const TXc12SortState& AState, sml::TCT_SortState& AElement) const;
    void WriteSheetCondFmt(const TXc12ConditionalFormatting& AFormat,
                           sml::TCT_ConditionalFormatting& AElement) const;
    static void WriteSheetCfvo(const TXc12Cfvo& ACfvo, sml::TCT_Cfvo& AElement);
    // One table part (and its query-table part) below the sheet part; its relationship id.
    std::string WriteSheetTable(TXc12Table& ATable, TOPCItem* ASheetPart) const;
    // External link AIndex (from 1) as externalLinkN; its relationship id.
    std::string WriteXLink(int32_t AIndex) const;

    // The written position of the cell format at a model position: emptied slots of the
    // model's list are not written, so later formats move up (0 for an emptied slot).
    uint32_t CellXfId(int32_t AIndex) const {
        return AIndex >= 0 && static_cast<std::size_t>(AIndex) < FCellXfIds.size()
                   ? FCellXfIds[static_cast<std::size_t>(AIndex)]
                   : 0;
    }

    TXc12Manager& FManager;
    TXLSFormulaHandler* FFormulas;
    std::vector<uint32_t> FCellXfIds; // filled as the styles part is written
    // The author names of the comments parts written so far, in order.
    std::vector<std::string> FCommentAuthors;
    TXc12DataWorksheet* FCommentSheet = nullptr; // the sheet whose notes are being written
    int32_t FCurrIndex = 0;                      // the next note to write
};

} // namespace xls
