// A rich-text document written into a worksheet's cells.
#include "spreadsheet/api/XLSDocToWorksheet5.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/QVRLogDocEditor.h"

#include <cmath>

namespace xls {

namespace {

// A paragraph of the document: its text and where each run's character properties begin
// (UTF-16 positions), equal neighbours not yet merged.
struct TDocBlock {
    std::string Text;
    std::vector<std::pair<int32_t, const TQVRCHP*>> Runs;
    int32_t Length = 0; // UTF-16 units

    void Append(std::string_view AText, const TQVRCHP* ACHP) {
        if (AText.empty()) return;
        Runs.emplace_back(Length, ACHP);
        Text += AText;
        Length += static_cast<int32_t>(rtl::Utf16Length(AText));
    }
    void Join(const TDocBlock& ABlock) {
        if (!Runs.empty() || !Text.empty()) {
            Text += "\r\n";
            Length += 2;
        }
        for (const auto& [pos, chp] : ABlock.Runs)
            Runs.emplace_back(Length + pos, chp);
        Text += ABlock.Text;
        Length += ABlock.Length;
    }
};

// The RTF paragraphs of one document paragraph, cut at its paragraph marks (CR); text after the
// last mark is a paragraph too.
std::vector<TDocBlock> SplitParagraphs(const TQVRLogPara& APara, const TQVRLogDocEditor& ADoc) {
    std::vector<TDocBlock> blocks(1);
    for (int32_t k = 0; k < APara.FRuns.Count(); ++k) {
        const TQVRCharRun& run = *APara.FRuns.GetItems(k);
        const TQVRCHP* chp = &TXLSDocConverter::RunCHP(run, ADoc);
        std::string_view text = run.FText.View();
        for (std::size_t cr; (cr = text.find('\r')) != std::string_view::npos;) {
            blocks.back().Append(text.substr(0, cr), chp);
            blocks.emplace_back();
            text.remove_prefix(cr + 1);
        }
        blocks.back().Append(text, chp);
    }
    if (blocks.back().Text.empty()) blocks.pop_back();
    return blocks;
}

} // namespace

TXLSDocToWorksheet::TXLSDocToWorksheet(TXc12Manager* AManager, TXLSWorksheet* ASheet,
                                       TQVRLogDocEditor* ADoc)
    : FManager(AManager), FSheetObj(ASheet), FSheet(ASheet->Xc12Sheet()), FCols(&ASheet->Columns()),
      FDoc(ADoc), FConverter(AManager, ADoc),
      FCmdFormat(std::make_unique<TXLSCmdFormat>(AManager)) {
    FCmdFormat->SetSetRowHeight(true);
}

TXLSDocToWorksheet::~TXLSDocToWorksheet() = default;

void TXLSDocToWorksheet::ToWorksheet(int32_t& ACol, int32_t& ARow) {
    ParasToWorksheet(*FDoc->FParas, ACol, ARow, false);
}

// The column at least as wide as a table cell.
void TXLSDocToWorksheet::WidenColumn(int32_t ACol, double APoints) {
    if (!(APoints > 0) || ACol < 0 || ACol > TXLSColumns::MaxCol) return;
    TXLSColumn& column = FCols->Items(ACol);
    if (APoints > column.WidthPt()) column.SetWidthPt(APoints);
}

void TXLSDocToWorksheet::ParasToWorksheet(const TQVRLogParas& AParas, int32_t& ACol, int32_t& ARow,
                                          bool AInTable) {
    for (int32_t i = 0; i < AParas.Count(); ++i) {
        const TQVRLogParaItem* item = AParas.GetItems(i);
        if (item->Type_() == qlptPara)
            ParaToWorksheet(*static_cast<const TQVRLogPara*>(item), ACol, ARow);
        else if (!AInTable)
            TableToWorksheet(*static_cast<const TQVRTable*>(item), ACol, ARow);
    }
}

// Each RTF paragraph to its own cell, one row down each (an empty one stores nothing).
void TXLSDocToWorksheet::ParaToWorksheet(const TQVRLogPara& APara, int32_t& ACol, int32_t& ARow) {
    for (TDocBlock& block : SplitParagraphs(APara, *FDoc)) {
        WriteBlock(ACol, ARow, block.Text, block.Runs, false);
        ++ARow;
    }
}

void TXLSDocToWorksheet::TableToWorksheet(const TQVRTable& ATable, int32_t& ACol, int32_t& ARow) {
    for (int32_t r = 0; r < ATable.Count(); ++r) {
        const TQVRTableRow& row = *ATable.GetItems(r);
        for (int32_t j = 0; j < row.Count(); ++j) {
            const TQVRTableCell& cell = *row.GetCells(j);
            WidenColumn(ACol + j, cell.FWidth);
            TableCellToWorksheet(*cell.FParas, ACol + j, ARow);
        }
        ++ARow;
    }
}

// The paragraphs of one table cell joined with CR LF, then written once; nested tables are
// left out.
void TXLSDocToWorksheet::TableCellToWorksheet(const TQVRLogParas& AParas, int32_t ACol,
                                              int32_t ARow) {
    TDocBlock joined;
    int32_t count = 0;
    for (int32_t i = 0; i < AParas.Count(); ++i) {
        const TQVRLogParaItem* item = AParas.GetItems(i);
        if (item->Type_() != qlptPara) continue;
        for (const TDocBlock& block :
             SplitParagraphs(*static_cast<const TQVRLogPara*>(item), *FDoc)) {
            joined.Join(block);
            ++count;
        }
    }
    WriteBlock(ACol, ARow, joined.Text, joined.Runs, count > 1);
}

void TXLSDocToWorksheet::WriteBlock(int32_t ACol, int32_t ARow, const std::string& AText,
                                    const std::vector<std::pair<int32_t, const TQVRCHP*>>& ARuns,
                                    bool AWrap) {
    // Fonts of the runs, equal neighbours merged.
    std::vector<std::pair<int32_t, std::unique_ptr<TXc12Font>>> fonts;
    for (const auto& [pos, chp] : ARuns) {
        auto f = std::make_unique<TXc12Font>();
        TXLSDocConverter::CHPXToFont(*chp, *f);
        if (fonts.empty() || !fonts.back().second->Equal(*f)) fonts.emplace_back(pos, std::move(f));
    }
    if (fonts.empty()) return;
    TXLSCellMMU& cells = FSheet->Cells();
    cells.DeleteCell(ACol, ARow);
    if (fonts.size() == 1) {
        StoreValue(ACol, ARow, AText);
        FCmdFormat->BeginEdit(FSheetObj);
        FCmdFormat->Font().Assign(*fonts[0].second);
        FCmdFormat->Apply(ACol, ARow);
    } else {
        TXc12DynFontRunArray runs;
        for (const auto& [pos, f] : fonts)
            runs.push_back({pos, FConverter.UseFont(*f)});
        cells.StoreString(ACol, ARow, 0, RichText(AText, runs));
    }
    if (AWrap) {
        FCmdFormat->BeginEdit(FSheetObj);
        FCmdFormat->Alignment().SetWrapText(true);
        FCmdFormat->Apply(ACol, ARow);
    }
}

// The index of a rich text with these runs (their fonts' uses taken): a record this import
// added for an equal text and runs, found by their hash and compared in full, so that equal rich
// texts share one record as equal plain texts do; else a new record, which keeps the uses.
int32_t TXLSDocToWorksheet::RichText(const std::string& AText, const TXc12DynFontRunArray& ARuns) {
    TXc12DataSST& sst = FManager->SST();
    std::size_t hash = std::hash<std::string_view>()(AText);
    for (const TXc12FontRun& r : ARuns)
        hash = (hash ^ std::hash<const void*>()(r.Font)) * 1099511628211u + std::size_t(r.Index);
    const auto it = FRichTexts.find(hash);
    if (it != FRichTexts.end() && SameRichText(it->second, AText, ARuns)) {
        FManager->StyleSheet().XFEditor().FreeFonts(ARuns); // the record holds its own uses
        return it->second;
    }
    const int32_t index = sst.AddFormattedString(AText, ARuns);
    FRichTexts[hash] = index;
    return index;
}

// Whether the table's record at AIndex is still the rich text AText with ARuns (a record this
// import added may have been released and its index given to another text since).
bool TXLSDocToWorksheet::SameRichText(int32_t AIndex, const std::string& AText,
                                      const TXc12DynFontRunArray& ARuns) const {
    const TXc12DataSST& sst = FManager->SST();
    if (AIndex < 0 || AIndex >= sst.Count()) return false;
    const std::uint8_t* rec = sst.GetItems(AIndex);
    // a rich record without far-east data (options 8 or 9), with as many runs
    if (!rec || (TXc12DataSST::Options(rec) & ~1) != 8 ||
        TXc12DataSST::GetFontRunsCount(rec) != static_cast<int32_t>(ARuns.size()))
        return false;
    for (std::size_t i = 0; i < ARuns.size(); ++i) {
        const TXc12FontRun r = sst.GetFontRun(rec, static_cast<int32_t>(i));
        if (r.Index != ARuns[i].Index || r.Font != ARuns[i].Font) return false;
    }
    return TXc12DataSST::GetText(rec) == AText;
}

// A number, a date or time (formats 14, 20, 22), a Boolean, or else the text.
void TXLSDocToWorksheet::StoreValue(int32_t ACol, int32_t ARow, const std::string& AText) {
    TXLSCellMMU& cells = FSheet->Cells();
    const std::string upper = rtl::UpperCase(AText);
    double value = 0;
    rtl::TDateTime dt = 0, probe = 0;
    if (rtl::TryStrToFloat(upper, value, FFormatSettings) && std::isfinite(value)) {
        cells.StoreFloat(ACol, ARow, 0, value);
    } else if (rtl::TryStrToDateTime(upper, FFormatSettings, dt) && std::isfinite(dt)) {
        cells.StoreFloat(ACol, ARow, 0, dt);
        const int32_t id = rtl::TryStrToTime(upper, FFormatSettings, probe)   ? 20
                           : rtl::TryStrToDate(upper, FFormatSettings, probe) ? 14
                                                                              : 22;
        FCmdFormat->BeginEdit(FSheetObj);
        FCmdFormat->Number().SetFormat(FManager->StyleSheet().NumFmts().Items(id)->Value);
        FCmdFormat->Apply(ACol, ARow);
    } else if (upper == "TRUE" || upper == "FALSE") {
        cells.StoreBoolean(ACol, ARow, 0, upper == "TRUE");
    } else {
        cells.StoreString(ACol, ARow, 0, AText);
    }
}

void QVRDocToWorksheet(TXc12Manager* AManager, TQVRLogDocEditor* ADoc, TXLSWorksheet* ASheet,
                       int32_t ACol, int32_t& ARow, const rtl::TFormatSettings& AFormat) {
    TXLSDocToWorksheet conv(AManager, ASheet, ADoc);
    conv.FFormatSettings = AFormat;
    conv.ToWorksheet(ACol, ARow);
    AManager->SST().ShrinkToFit(); // the import may have added many texts at once
}

} // namespace xls
