// Charts on a worksheet: the editor of a chart's first bar series' references. The chart
// objects, their list with the ten builders and the chart-font conversions are declared with
// the drawing (XLSDrawing5.h) and defined in XLSDrawingChart5.cpp.
#pragma once

#include "spreadsheet/api/drawing/XLSDrawing5.h"

#include <string>
#include <string_view>

namespace chart {
class TCT_Chart;
class TCT_BarSer;
} // namespace chart

namespace xls {

// The values and categories of the first series of the chart's first bar chart group. A chart
// without such a series reads "" and ignores writes.
class TXLSDrawingEditorChart : public TXLSDrawingEditor {
public:
    explicit TXLSDrawingEditorChart(chart::TCT_Chart* AChart) : FChart(AChart) {}
    // The absolute reference of the series' live range, else its stored reference text.
    // Writing stores the text; while the series has a live range, that range is written.
    std::string Values() const;
    void SetValues(std::string_view AValue);
    std::string Categories() const;
    void SetCategories(std::string_view AValue);

private:
    chart::TCT_BarSer* FirstSeries() const;
    chart::TCT_Chart* FChart;
};

} // namespace xls
