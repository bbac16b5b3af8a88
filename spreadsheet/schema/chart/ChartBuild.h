// Building a whole chart from a cell range: the chart space, the chart, the chart group of one
// of fifteen kinds with its default settings, one series per column (or the scatter and bubble
// forms), and the axes tied to the group and to each other by id. The series hold references
// only (no caches).
#pragma once

#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace chart {

enum TChartBuildKind : std::uint8_t {
    cbkBar,
    cbkBar3D,
    cbkArea,
    cbkArea3D,
    cbkLine,
    cbkLine3D,
    cbkRadar,
    cbkScatter,
    cbkPie,
    cbkPie3D,
    cbkDoughnut,
    cbkOfPie,
    cbkSurface,
    cbkSurface3D,
    cbkBubble,
};
inline constexpr int kChartBuildKinds = cbkBubble + 1;

// The kind's name as the tools take it ("bar", "bar3D", ... "bubble"); "" for another value.
std::string_view ChartBuildKindName(TChartBuildKind AKind);
// The kind of a name (ASCII case ignored); false when no kind has it.
bool ChartBuildKindFromName(std::string_view AName, TChartBuildKind& AKind);

// A range on a named sheet that stands for references only: it has no cells (empty texts,
// zeros), and writing changes nothing. ASheet -1: bound to no worksheet (named "???").
class TSheetRange : public xls::TXLSRelCells {
public:
    TSheetRange(std::string AName, int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                int32_t ARow2);
    std::unique_ptr<xls::TXLSRelCells> Clone() const override;
    bool GetAsBoolean(int32_t, int32_t) const override { return false; }
    double GetAsFloat(int32_t, int32_t) const override { return 0; }
    std::string GetAsString(int32_t, int32_t) const override { return {}; }
    xls::TXc12CellError GetAsError(int32_t, int32_t) const override;
    bool GetAsBlank(int32_t, int32_t) const override { return false; }
    bool GetAsEmpty(int32_t, int32_t) const override { return true; }
    std::string GetAsFmtString(int32_t, int32_t) const override { return {}; }
    std::unique_ptr<xls::TXLSSharedItemsValue> GetAsSharedItem(int32_t, int32_t) const override;
    xls::TXLSCellType GetCellType(int32_t, int32_t) const override;
    bool GetIsDateTime(int32_t, int32_t) const override { return false; }
    void SetAsBoolean(int32_t, int32_t, bool) override {}
    void SetAsFloat(int32_t, int32_t, double) override {}
    void SetAsString(int32_t, int32_t, std::string_view) override {}
    void SetAsError(int32_t, int32_t, xls::TXc12CellError) override {}
    void SetAsBlank(int32_t, int32_t, bool) override {}
    void SetAsSharedItem(int32_t, int32_t, const xls::TXLSSharedItemsValue&) override {}
    void ClearAll(int32_t, int32_t, int32_t, int32_t) override {}
    void AutoWidthCol(int32_t) override {}
    std::string SheetName() const override;
    int32_t SheetIndex() const override { return FSheet; }
    void BeginCommand() override {}
    void ApplyCommand() override {}
    void ApplyCommand(int32_t, int32_t) override {}
    void ApplyCommand(int32_t, int32_t, int32_t, int32_t) override {}

protected:
    std::string FName;
    int32_t FSheet;
};

// Splits a reference text "Sheet!A1:B2" at its last '!' outside quotes into the sheet's name
// (enclosing quotes removed, doubled inner quotes made single) and the area text. False for a
// text without a sheet ("A1", a defined name, a list in parentheses), an empty sheet name, or
// a sheet of another workbook ("[1]Sheet1!A1").
bool SplitSheetRef(std::string_view AText, std::string& ASheet, std::string& AArea);

// A range of a named sheet for references only ("Sheet1!B1:D10", "'My sheet'!$B$1:$D$10", quotes
// doubled inside), holding no cells; null when the text is no cell or area of a named sheet.
std::unique_ptr<xls::TXLSRelCells> ParseSheetRange(std::string_view AText);

// Builds a chart of AKind over ARange into ADoc, replacing what the document held, and returns
// its plot area. Series: one per column of the range (bar, area, line, radar, pie, doughnut,
// of-pie, surface); scatter takes the first column as x values for every further column (the
// column with itself when it is the only one); bubble takes the first row as x values for each
// following pair of rows (y values, sizes). AFirstIsName: the first row names the series (bar
// kinds), or is left out (the other kinds). Every reference gets a range of its own, cloned
// from ARange. A range too small for the kind raises xls::EXLSError and leaves ADoc empty.
TCT_PlotArea* BuildChart(TVRKDocXLSXChart& ADoc, TChartBuildKind AKind,
                         const xls::TXLSRelCells& ARange, bool AFirstIsName);
// The same on a chart that exists (its chart space made by the caller): the 3-D view for the
// 3-D kinds, the group (replacing one of its kind), its series and its axes. A range too small
// for the kind raises xls::EXLSError before anything is added.
TCT_PlotArea* AddChart(TCT_Chart& AChart, TChartBuildKind AKind, const xls::TXLSRelCells& ARange,
                       bool AFirstIsName);

} // namespace chart
