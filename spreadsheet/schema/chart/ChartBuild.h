// Building a whole chart from a cell range: the chart space, the chart, the chart group of one
// of fifteen kinds with its default settings, one series per column (or the scatter and bubble
// forms), and the axes tied to the group and to each other by id. The series hold references
// only (no caches).
#pragma once

#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <cstdint>
#include <string_view>

namespace xls {
class TXLSRelCells;
}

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
