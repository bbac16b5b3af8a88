// Charts on a worksheet: the ten builders that place a new chart of a kind over a cell range,
// the chart-font conversions between a chart text's run properties and a style-sheet font, and
// the editor of the first bar series' references. The chart groups, series and axes are made
// by the chart schema's builders.
#include "spreadsheet/api/drawing/XLSDrawingChart5.h"

#include "spreadsheet/api/drawing/XLSDrwProps5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12StyleItems5.h"
#include "spreadsheet/schema/chart/ChartBuild.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace xls {

namespace {

// A new chart spans 8 columns and 15 rows from its top left cell.
constexpr int32_t kChartCols = 7;
// Both constants are added to the first column or row, so each is one below the span it gives: a
// chart at row 5 gets its To marker at row 5 + 14 = 19, and rows 5 to 19 counted inclusively are
// 15.
constexpr int32_t kChartRows = 14;

// Steps from the anchor through its graphic frame to the chart document. The answer is nullptr
// without an anchor, when the anchored object is no graphic frame, or when the frame holds
// something other than a chart. The document stays owned by the tree.
chart::TVRKDocXLSXChart* ChartDocOf(xdr::TCT_TwoCellAnchor* AAnchor) {
    if (!AAnchor) return nullptr;
    xdr::TCT_GraphicalObjectFrame* frame = AAnchor->FEG_ObjectChoices.Get_GraphicFrame();
    if (!frame || !frame->IsChart()) return nullptr;
    // FA_Graphic and FA_GraphicData are followed without null tests, so the IsChart check above
    // has to come first.
    return frame->FA_Graphic->FA_GraphicData->FChart.get();
}

} // namespace

// The chart space is looked up from the anchor at each call and not cached, so a changed anchor or
// tree shows at once.
chart::TCT_ChartSpace* TXLSDrawingChart::ChartSpace() const {
    chart::TVRKDocXLSXChart* doc = ChartDocOf(FAnchor);
    return doc ? doc->GetChartSpace() : nullptr;
}

// Searches in list order, so where charts overlap the one with the lowest index is returned,
// whichever is drawn on top.
TXLSDrawingChart* TXLSDrawingCharts::Find(int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i).Hit(ACol, ARow)) return &Items(i);
    return nullptr;
}

// The prologue of every builder: a new anchor of 8 x 15 cells holding a chart frame with an
// unused id, and a chart document with its chart space, chart and plot area; then the chart
// model builds the kind over the range. A range the chart model refuses leaves the drawing as
// it was and raises its error.
chart::TCT_Chart* TXLSDrawingCharts::NewChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                              int32_t ARow, chart::TChartBuildKind AKind,
                                              bool AFirstIsName) {
    xdr::TCT_Drawing& drw = *FOwner->Xc12Drw();
    // The id is taken before the new anchor joins the tree, so it is worked out from the objects
    // already there.
    std::uint32_t id = FOwner->NextShapeId();
    // A corner outside the sheet is pulled to the nearest edge rather than refused: column -3
    // becomes 0.
    int32_t col = std::clamp(ACol, 0, XLS_MAXCOL), row = std::clamp(ARow, 0, XLS_MAXROW);
    // At the right or bottom edge the chart shrinks instead of shifting. With its corner two
    // columns before XLS_MAXCOL it covers three columns, not eight.
    xdr::TCT_TwoCellAnchor* anchor = drw.AddTwoCell(
        col, row, std::min(col + kChartCols, XLS_MAXCOL), std::min(row + kChartRows, XLS_MAXROW));
    // MakeChart has to run before the frame is fetched, because the next statement uses the result
    // of Get_GraphicFrame without a null test.
    chart::TVRKDocXLSXChart* doc = anchor->MakeChart();
    // The wrapper is not in the list yet, hence the + 1: the first chart of a drawing is named
    // "Chart 1".
    anchor->FEG_ObjectChoices.Get_GraphicFrame()->CreateDefault(
        id, "Chart " + std::to_string(Count() + 1));
    chart::TCT_Chart* ch = doc->Root().CreateDefault()->CreateDefault();
    ch->CreateDefault();
    try {
        chart::AddChart(*ch, AKind, ASrcArea, AFirstIsName);
    } catch (...) {
        // The last anchor is the one added above, since nothing else has been appended in between.
        // No wrapper exists yet, so removing the anchor is the whole rollback.
        drw.FAnchors.Delete(drw.FAnchors.Count() - 1);
        throw;
    }
    // The wrapper is made only once the build has succeeded, so a refused range never leaves a
    // wrapper pointing at a deleted anchor. It goes to the end of the list, where the builders
    // pick it up.
    FOwner->DoAddChart(anchor);
    return ch;
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeBarChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                                       int32_t ARow, bool AHasSeriesNames,
                                                       bool A3D) {
    NewChart(ASrcArea, ACol, ARow, A3D ? chart::cbkBar3D : chart::cbkBar, AHasSeriesNames);
    // NewChart has just appended the wrapper, so the last item is the new chart. If NewChart
    // throws, this line is not reached.
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeAreaChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                                        int32_t ARow, bool A3D) {
    // The final false means that no series name is taken from the range; only MakeBarChart lets
    // its caller choose this.
    NewChart(ASrcArea, ACol, ARow, A3D ? chart::cbkArea3D : chart::cbkArea, false);
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeLineChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                                        int32_t ARow, bool A3D,
                                                        chart::TST_MarkerStyle AMarker) {
    chart::TCT_Chart* ch =
        NewChart(ASrcArea, ACol, ARow, A3D ? chart::cbkLine3D : chart::cbkLine, false);
    chart::TCT_PlotArea& plot = *ch->FPlotArea;
    // The group must be picked by the same A3D that chose the kind above, because only the group
    // of that kind was just built.
    chart::TEG_LineChartShared& group =
        A3D ? plot.GetLine3DChart()->FEG_LineChartShared : plot.GetLineChart()->FEG_LineChartShared;
    for (auto& ser : group.FSerVrkList)
        ser->Create_Marker()->Create_Symbol()->FVal = AMarker;
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeRadarChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                                         int32_t ARow) {
    NewChart(ASrcArea, ACol, ARow, chart::cbkRadar, false);
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeScatterChart(const TXLSRelCells& ASrcArea,
                                                           int32_t ACol, int32_t ARow) {
    chart::TCT_Chart* ch = NewChart(ASrcArea, ACol, ARow, chart::cbkScatter, false);
    // A single column is y values only.
    if (ASrcArea.GetCols() == 1)
        for (auto& ser : ch->FPlotArea->GetScatterChart()->FSerVrkList)
            ser->FXVal.reset();
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeDoughnutChart(const TXLSRelCells& ASrcArea,
                                                            int32_t ACol, int32_t ARow) {
    NewChart(ASrcArea, ACol, ARow, chart::cbkDoughnut, false);
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakePieChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                                       int32_t ARow, bool A3D) {
    NewChart(ASrcArea, ACol, ARow, A3D ? chart::cbkPie3D : chart::cbkPie, false);
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeOfPieChart(const TXLSRelCells& ASrcArea, int32_t ACol,
                                                         int32_t ARow) {
    NewChart(ASrcArea, ACol, ARow, chart::cbkOfPie, false);
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeSurfaceChart(const TXLSRelCells& ASrcArea,
                                                           int32_t ACol, int32_t ARow) {
    // The surface is built as the 3D kind in every case; there is no flat variant to choose here.
    chart::TCT_Chart* ch = NewChart(ASrcArea, ACol, ARow, chart::cbkSurface3D, false);
    // A surface is seen in perspective, without right-angle axes.
    if (ch->FView3D) ch->FView3D->Free_RAngAx();
    return Items(Count() - 1).ChartSpace();
}

chart::TCT_ChartSpace* TXLSDrawingCharts::MakeBubbleChart(const TXLSRelCells& ASrcArea,
                                                          int32_t ACol, int32_t ARow, bool A3D) {
    // Unlike in the other builders with A3D, the flag does not select a chart kind. It is written
    // to each series below, also when false.
    chart::TCT_Chart* ch = NewChart(ASrcArea, ACol, ARow, chart::cbkBubble, false);
    for (auto& ser : ch->FPlotArea->GetBubbleChart()->FSerVrkList)
        ser->Create_Bubble3D()->FVal = A3D;
    return Items(Count() - 1).ChartSpace();
}

// --- chart fonts ---

void TXLSDrawingCharts::GetChartFont(const dml::TCT_TextCharacterProperties* ARPr,
                                     TXc12Font& AFont) {
    // The font is overlaid, not reset: whatever the properties do not state keeps the value the
    // caller put in AFont.
    if (!ARPr) return;
    // FSz counts hundredths of a point, so 1050 gives 10.5. A value of 100000 or more is ignored
    // and the font keeps its size.
    if (ARPr->FSz && *ARPr->FSz < 100000) AFont.Size = *ARPr->FSz / 100.0;
    if (ARPr->FB) AFont.Style |= FontStyleBit(xfsBold);
    if (ARPr->FI) AFont.Style |= FontStyleBit(xfsItalic);
    if (ARPr->FA_Latin && !ARPr->FA_Latin->FTypeface.empty())
        AFont.Name = ARPr->FA_Latin->FTypeface;
    // The cast is needed to call Get_SolidFill and to wrap the colour; nothing is assigned through
    // it here.
    auto& fill = const_cast<dml::TEG_FillProperties&>(ARPr->FA_EG_FillProperties);
    if (dml::TCT_SolidColorFillProperties* solid = fill.Get_SolidFill()) {
        // Both sides hold 0xRRGGBB: the value passes unchanged.
        AFont.Color = RGBColorToXc12(TXLSDrwColor(&solid->FA_EG_ColorChoice).AsRGB());
    }
}

void TXLSDrawingCharts::GetChartFont(const dml::TCT_TextBody* ATxt, TXc12Font& AFont) {
    if (!ATxt || ATxt->FA_PVrkList.Count() == 0) return;
    const dml::TCT_TextParagraph* p = ATxt->FA_PVrkList[0];
    // A paragraph without default run properties passes nullptr on, which the other overload
    // answers by leaving AFont alone.
    if (p->FA_PPr) GetChartFont(p->FA_PPr->FA_DefRPr.get(), AFont);
}

void TXLSDrawingCharts::SetChartFont(dml::TCT_TextCharacterProperties* ARPr,
                                     const TXc12Font& AFont) {
    if (!ARPr) return;
    // Rounding matters because 8.2 * 100 falls just below 820 in floating point, and the cast
    // alone would store 819.
    double sz = std::nearbyint(AFont.Size * 100);
    // Sizes from 1 to 4000 points are written; outside that range the old FSz stays. The test also
    // keeps the cast within the range of int32.
    if (sz >= 100 && sz <= 400000) ARPr->FSz = static_cast<std::int32_t>(sz);
    // Bold and italic are written in both states, so a plain font turns them off explicitly.
    ARPr->FB = AFont.Has(xfsBold);
    ARPr->FI = AFont.Has(xfsItalic);
    ARPr->Create_Latin()->FTypeface = AFont.Name;
    std::uint32_t c = Xc12ColorToRGB(AFont.Color, 0);
    if (c != 0)
        TXLSDrwColor(&ARPr->FA_EG_FillProperties.Create_SolidFill()->FA_EG_ColorChoice).SetAsRGB(c);
}

void TXLSDrawingCharts::SetChartFont(dml::TCT_TextBody* ATxt, const TXc12Font& AFont) {
    if (!ATxt) return;
    // The first paragraph carries the default run properties, made when missing.
    if (ATxt->FA_PVrkList.Count() == 0) ATxt->Create_Paras()->Add();
    // Index 0 is valid here because an empty body was given a paragraph above.
    dml::TCT_TextParagraph* p = ATxt->FA_PVrkList[0];
    SetChartFont(p->Create_PPr()->Create_DefRPr(), AFont);
}

// --- the drawing's chart editor ---

std::unique_ptr<TXLSDrawingEditorChart> TXLSDrawing::EditChart(TXLSDrawingChart& AChart) {
    // An object without a chart still gets an editor, one holding nullptr: its readers then answer
    // an empty string and its setters do nothing.
    chart::TCT_ChartSpace* space = AChart.ChartSpace();
    // The editor gets a bare pointer into the tree, so it must not be used once the chart's anchor
    // has been deleted.
    return std::make_unique<TXLSDrawingEditorChart>(space ? space->FChart.get() : nullptr);
}

// The gate for all four accessors below: nullptr without a chart, a plot area, a bar chart group
// or a series in it.
chart::TCT_BarSer* TXLSDrawingEditorChart::FirstSeries() const {
    if (!FChart || !FChart->FPlotArea) return nullptr;
    chart::TCT_BarChart* bar = FChart->FPlotArea->GetBarChart();
    if (!bar || bar->FEG_BarChartShared.FSerVrkList.Count() == 0) return nullptr;
    return bar->FEG_BarChartShared.FSerVrkList[0];
}

// Each link is tested before it is followed, so reading never creates elements in the tree.
std::string TXLSDrawingEditorChart::Values() const {
    chart::TCT_BarSer* ser = FirstSeries();
    return ser && ser->FVal && ser->FVal->FNumRef ? ser->FVal->FNumRef->GetF() : std::string();
}

void TXLSDrawingEditorChart::SetValues(std::string_view AValue) {
    // Create_Val and Create_NumRef supply the elements the reference needs, so a series without
    // values can be given some.
    if (chart::TCT_BarSer* ser = FirstSeries()) ser->Create_Val()->Create_NumRef()->SetF(AValue);
}

// Only a number reference is read; categories held in another form give an empty string.
std::string TXLSDrawingEditorChart::Categories() const {
    chart::TCT_BarSer* ser = FirstSeries();
    return ser && ser->FCat && ser->FCat->FNumRef ? ser->FCat->FNumRef->GetF() : std::string();
}

void TXLSDrawingEditorChart::SetCategories(std::string_view AValue) {
    // Writes the reference under FNumRef, the same place Categories reads it from.
    if (chart::TCT_BarSer* ser = FirstSeries()) ser->Create_Cat()->Create_NumRef()->SetF(AValue);
}

} // namespace xls
