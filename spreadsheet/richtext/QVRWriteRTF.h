// The RTF writer: a collecting pass fills the font and colour tables and the style list, then
// the document is written as RTF text (tables, paragraphs, runs, hyperlinks as fields).
// Text that is not ASCII is written as "\u" keywords, so the output is plain ASCII.
#pragma once

#include "spreadsheet/richtext/QVRLogDocEditor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtl {
class TStream;
}

namespace xls {

inline constexpr const char* RTF_GENERATOR = "Tabulon_6.01.13";

class TQVRWriteRTF {
public:
    explicit TQVRWriteRTF(TQVRLogDocEditor* ADoc) : FDoc(ADoc) {}

    // Writes the whole document; stream errors pass to the caller. One call per writer.
    void SaveToStream(rtl::TStream& AStream);
    // Writes the file whole or leaves an existing one unchanged.
    void SaveToFile(const std::string& AFilename);

private:
    // Collecting pass.
    void CollectParasData(const TQVRLogParas& AParas);
    void CollectPAPXData(const TQVRPAP& APAP);
    void CollectCHPXData(const TQVRCHP& ACHP);
    void CollectTableData(const TQVRTable& ATable);
    void CollectBorderData(const TQVRDocPropBorder* ABorder);
    void CollectStylesData();
    void AddFont(const std::string& AName);
    void AddColor(uint32_t AColor);
    int32_t FontNumber(const std::string& AName) const;
    int32_t ColorNumber(uint32_t AColor) const;

    // Writing pass.
    void DoMainDocument();
    void DoHeader();
    void DoFontTable();
    void DoColorTable();
    void DoStyles();
    void DoParas(const TQVRLogParas& AParas, int32_t ADepth);
    void DoPara(const TQVRLogPara& APara, int32_t ADepth);
    void DoPAPX(const TQVRLogPara& APara);
    void DoCharRun(const TQVRLogPara* APara, const TQVRCharRun& ARun);
    void DoCHPX(const TQVRLogPara* APara, const TQVRCHP* ACHP);
    void DoTable(const TQVRTable& ATable, int32_t ADepth);
    void DoRowDefs(const TQVRTable& ATable, int32_t ARow);
    void DoCellBorder(const char* AName, const TQVRDocPropBorder* ABorder);
    void DoBorder(const char* AName, const TQVRDocPropBorder& ABorder);
    void DoCellEnd(const TQVRTableCell& ACell, int32_t ADepth);

    // Output.
    void WStr(std::string_view AText);
    void WCR() { WStr("\r\n"); }
    void WProp(std::string_view AName);
    void WProp(std::string_view AName, int64_t AValue);
    void WPropTwips(std::string_view AName, double APoints);
    // Text escaped for RTF: "\", "{", "}" with a backslash, line ends as "\par", a tab as
    // "\tab", anything beyond ASCII as "\uN?". In a table entry ";" is escaped too.
    void WStrUC(std::string_view AText, bool AInTableEntry = false);
    void WBeginField(const TQVRHyperlink* ALink);
    void Flush();

    TQVRLogDocEditor* FDoc; // not owned
    rtl::TStream* FStream = nullptr;
    std::string FOut; // written to the stream in blocks
    std::vector<std::string> FFontTable;
    std::unordered_map<std::string, int32_t> FFontIndex; // folded name -> position
    std::vector<uint32_t> FColorTable;
    TQVRStyleEntries FStyles;
};

} // namespace xls
