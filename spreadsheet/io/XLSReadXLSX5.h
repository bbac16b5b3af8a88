// The package reader: one XLSX package into the workbook model. It reads the styles, the
// shared strings, the connections, the workbook part and then every sheet with its cells,
// rows, columns, merged areas and hyperlinks; the parts it does not read stay with the model's
// package keeper, which writes them back. A reader serves one read.
#pragma once

#include "spreadsheet/io/XLSSharedFormula5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class TStream;
}
class TVrkPErrors;
class TVRKBase;
namespace sml {
class TVRKDocXLSX;
class TCT_Cell;
class TCT_Row;
class TCT_Rst;
class TCT_RPrElt;
class TCT_Color;
class TCT_Font;
class TCT_Fill;
class TCT_Border;
class TCT_BorderPr;
class TCT_CellAlignment;
class TCT_CellProtection;
class TCT_Xf;
class TCT_Stylesheet;
class TCT_Worksheet;
class TCT_AutoFilter;
class TCT_SortState;
class TCT_Cfvo;
class TCT_ConditionalFormatting;
} // namespace sml

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;
class TXLSFormulaHandler;
class TXLSFormulaHelper;
class TXc12Font;
struct TXc12PhoneticText;
class TXc12Fill;
class TXc12Border;
struct TXc12BorderPr;
struct TXc12Color;
struct TXc12CellAlignment;
class TXc12XFs;
class TXc12PageSetup;
struct TXc12FontRun;
class TXc12AutoFilter;
class TXc12SortState;
class TXc12Cfvo;
class TXc12ConditionalFormatting;
class TXc12DXF;
using TXc12DynFontRunArray = std::vector<TXc12FontRun>;

// The warning number of every problem inside a part being read; the read goes on.
constexpr int32_t XLS_READ_WARNING = 2001;

// The area of an array formula or a data table of the sheet being read, with its master.
struct TXLSArrayFormulaArea {
    TXLSCellArea Area;
    TXLSCellRef Master;
    bool IsArray = true; // false: a data table
};

class TXLSReadXLSX {
public:
    // AManager is filled (not owned); AFormulas compiles shared formulas (not owned, may be
    // nullptr for the sheet-name pass: shared children then keep their cached values only).
    TXLSReadXLSX(TXc12Manager& AManager, TXLSFormulaHandler* AFormulas);
    ~TXLSReadXLSX();
    TXLSReadXLSX(const TXLSReadXLSX&) = delete;
    TXLSReadXLSX& operator=(const TXLSReadXLSX&) = delete;

    // Reads the whole package into the model, which the caller has cleared. Without
    // AReadSheets the workbook's sheet entries stay and no sheet is made. A stream that is no
    // zip package raises "XLSX File read error."; a compound document (an encrypted package or
    // a binary workbook) "Can not read encrypted file". Any exception ends the read with what
    // was stored so far left in the model.
    void LoadFromStream(rtl::TStream& AStream, bool AReadSheets = true);
    // Appends the names of the workbook part's sheets to AList in order (chart sheets too).
    void LoadSheetNamesFromStream(rtl::TStream& AStream, std::vector<std::string>& AList);
    // The error event of every parser document: warning 2001 with the parser's text.
    void HandleParseError(TVrkPErrors* ASender);
    // Adds the strings of a shared-strings part to the model's string table, as reading the
    // package does.
    void ReadSharedStrings(rtl::TStream& AData);

    int32_t TotCells() const { return FTotCells; }
    int32_t TotRows() const { return FTotRows; }

private:
    // ---- Driver
    void OpenPackage(rtl::TStream& AStream);
    void ReadStyles();
    void ReadSST();
    void ReadConnections();
    void ReadWorkbook();
    void ReadSheets();
    void ReadSheet(const std::string& ARId);
    void ReadSheetElements(sml::TCT_Worksheet& AWs);
    void ReadPrinterSettings(const std::string& ARId, TXc12PageSetup& ASetup);
    void Warn(const std::string& AText);
    // What the read leaves out or keeps without reading it: warning XLS_LEFT_OUT_WARNING.
    void LeftOut(const std::string& AText);
    std::unique_ptr<sml::TVRKDocXLSX> NewDoc();
    void OnDefinedName(TVRKBase* ASender);
    void OnSSTItem(TVRKBase* ASender);

    // ---- Styles (XLSReadXLSXStyles.cpp)
    void ReadStyleNumFmts(sml::TCT_Stylesheet& ASheet);
    void ReadStyleFonts(sml::TCT_Stylesheet& ASheet);
    void ReadStyleFills(sml::TCT_Stylesheet& ASheet);
    void ReadStyleBorders(sml::TCT_Stylesheet& ASheet);
    void ReadStyleXFs(const std::vector<sml::TCT_Xf*>& AList, TXc12XFs& ATarget);
    void ReadStyleCellStyles(sml::TCT_Stylesheet& ASheet);
    void ReadStyleDxfs(sml::TCT_Stylesheet& ASheet);
    void ReadStyleTableStyles(sml::TCT_Stylesheet& ASheet);
    void ReadStyleColors(sml::TCT_Stylesheet& ASheet);
    TXc12Color GetColor(const sml::TCT_Color& AColor) const;
    void GetFont(const sml::TCT_Font& AFont, TXc12Font& ATarget) const;
    // The one body of GetFont and GetPrFont: a cell font and a run's properties have the same
    // elements but for the name (name and rFont).
    template <class TFontElt, class TNameElt>
    void FontFrom(const TFontElt& AFont, const TNameElt& AName, TXc12Font& ATarget) const;
    void GetFill(const sml::TCT_Fill& AFill, TXc12Fill& ATarget) const;
    void GetBorders(const sml::TCT_Border& ABorder, TXc12Border& ATarget, bool ADxf) const;
    void GetBorder(const sml::TCT_BorderPr& ABorder, TXc12BorderPr& ATarget) const;
    void GetAlignment(const sml::TCT_CellAlignment& AAlign, TXc12CellAlignment& ATarget) const;
    static std::uint8_t GetProtections(const sml::TCT_CellProtection& AProt);
    // An index into a list of ACount items; 0 with a warning when outside.
    int32_t CheckIndex(int64_t AIndex, int32_t ACount, const char* AWhat);

    // ---- Rich text (XLSReadXLSXStyles.cpp)
    // The text of a rich string and its runs (empty when it has none).
    void GetRst(const sml::TCT_Rst& ARst, std::string& AText, TXc12DynFontRunArray& ARuns);
    // The phonetic runs and properties of a rich string (empty when it has none).
    static TXc12PhoneticText GetPhonetic(const sml::TCT_Rst& ARst);
    // The style sheet's font equal to the run properties with one use more; a font the list
    // lacks is added.
    TXc12Font* GetPrFont(const sml::TCT_RPrElt& ARPr);

    // ---- Sheet data (XLSReadXLSXSheet.cpp)
    void OnCell(TVRKBase* ASender);
    void OnRow(TVRKBase* ASender);
    void OnCol(TVRKBase* ASender);
    void OnMergeCell(TVRKBase* ASender);
    void OnHyperlink(TVRKBase* ASender);
    void OnCellDirect(TVRKBase* ASender);

    // ---- Drawings and chart sheets (XLSReadXLSXDrawing.cpp)
    void ReadDrawing(const std::string& ARId);
    void ReadMedia(const std::string& ASheetRId);
    void ReadChartSheet(const std::string& ARId);

    // ---- Notes (XLSReadXLSXComments.cpp)
    void ReadVmlDrawing(const std::string& ARId);
    void ReadComments(const std::string& ASheetRId);
    void OnComment(TVRKBase* ASender);
    // The zero-based position of a cell (r, or the column after the previous cell of its
    // row); false, with a warning, when it lies outside the sheet.
    bool CellPosition(const sml::TCT_Cell& ACell, int32_t& ACol, int32_t& ARow);
    // The zero-based index of the row element being read (r, or the row after the previous).
    int32_t CurrentRow();
    int32_t CellStyle(const sml::TCT_Cell& ACell);
    // The cached result of a formula cell into the work record; false when the cell holds
    // none.
    void SetFormulaResult(const sml::TCT_Cell& ACell, TXLSFormulaHelper& AHelper);
    void StoreValue(const sml::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle);
    // Whether the formula in the work record fits one item of the cell store.
    static bool ItemFits(TXLSFormulaHelper& AHelper);
    void KeepTooLarge(const sml::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle);
    void StoreInlineString(const sml::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle);
    // The shifted tokens of a shared formula's cell; false when the cell has none.
    bool SharedTokens(const sml::TCT_Cell& ACell, int32_t ACol, int32_t ARow,
                      std::vector<std::uint8_t>& APtgs);
    const TXLSArrayFormulaArea* FindArrayArea(int32_t ACol, int32_t ARow) const;
    // A date text (ISO 8601) as a serial number; false when it does not parse.
    bool DateValue(std::string_view AText, double& AValue) const;

    // ---- Filters, rules, tables, links (XLSReadXLSXFilters.cpp)
    // The autofilter, sort state, custom views' autofilters, conditional formats and table
    // parts of the sheet being read.
    void ReadSheetFilters(sml::TCT_Worksheet& AWs);
    void ReadSheetAutoFilter(const sml::TCT_AutoFilter& AElement, TXc12AutoFilter& AFilter);
    void ReadSheetSortState(const sml::TCT_SortState& AElement, TXc12SortState& AState);
    void ReadSheetCondFmt(const sml::TCT_ConditionalFormatting& AElement,
                          TXc12ConditionalFormatting& AFormat);
    static void ReadSheetCfvo(const sml::TCT_Cfvo& AElement, TXc12Cfvo& ACfvo);
    // One table part of the current sheet; a missing part is skipped with a warning.
    void ReadTable(const std::string& ARId);
    // One external-link part of the workbook, appended to the links; a missing part keeps
    // its place as an empty link with a warning.
    void ReadXLink(const std::string& ARId);
    // The style sheet's differential format at AId; none for a negative id, none with a
    // warning outside the list.
    TXc12DXF* DxfAt(int64_t AId, const char* AWhat);
    int32_t DxfIdAt(int64_t AId, const char* AWhat);
    std::string DxfIdText(const std::string& AId, const char* AWhat);

    TXc12Manager& FManager;
    TXLSFormulaHandler* FFormulas;
    TXLSSharedFormulaList FSharedFormulas;
    std::vector<TXLSArrayFormulaArea> FArrayFormulas;
    TXc12DataWorksheet* FCurrSheet = nullptr;
    int32_t FCurrSheetIndex = 0;
    sml::TVRKDocXLSX* FCurrDoc = nullptr; // the sheet's parser document while it is read
    int32_t FTotCells = 0, FTotRows = 0;
    int64_t FLinksLeftOut = 0; // hyperlinks of the current sheet whose relationship is not read
    // Position of the sheet data being read: the previous row, the row of the row element
    // being read (-1 before its first cell) and the previous cell's column in it.
    int32_t FPrevRow = -1, FRowIndex = -1, FPrevCol = -1;
    // A rich shared string's text and runs, kept between strings so their room is reused.
    std::string FRstText;
    TXc12DynFontRunArray FRstRuns;
};

} // namespace xls
