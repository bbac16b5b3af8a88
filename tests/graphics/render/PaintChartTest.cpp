// The chart painter on the recording surface: series kinds and their order, gaps in a line,
// markers, legend, title and the axes' labels, ticks and grid lines.
#include "PaintFixture.h"

#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace zvtest;

namespace {

// A 300 x 200 chart at (10, 20) with the given series and settings.
std::string ChartSvg(const std::string& ABody, const std::string& AAttrs = "") {
    // The chart must stay the first child of the root, because ChartOf picks it by that position.
    // AAttrs and ABody go in as raw markup, so callers write their own quotes.
    return Svg("xmlns:qv=\"q\" width=\"400\" height=\"300\"",
               "<qv:chart x=\"10\" y=\"20\" width=\"300\" height=\"200\" " + AAttrs + ">" + ABody +
                   "</qv:chart>");
}

// Builds one series with a child element for each value. std::to_string writes six decimals, so 5
// reaches the reader as 5.000000, and an empty list gives a series without points.
std::string Serie(const std::string& AAttrs, std::initializer_list<double> AValues) {
    std::string s = "<qv:chartSerie " + AAttrs + ">";
    for (double v : AValues)
        s += "<qv:chartSerieValue value=\"" + std::to_string(v) + "\"/>";
    return s + "</qv:chartSerie>";
}

// The cast is unchecked and holds only for drawings whose first item is a chart, as ChartSvg
// builds them. The chart belongs to the manager inside APainted, so the pointer must not outlive
// it.
TQvGDIChartObject* ChartOf(TPainted& APainted) {
    return static_cast<TQvGDIChartObject*>(APainted.Manager.RootSVG()->GetItems(0));
}

// Texts written with TextOut, in order.
std::vector<TCall> Texts(const TPainted& APainted, const std::string& AText) {
    std::vector<TCall> out;
    for (const TCall& c : APainted.Named("TextOut"))
        if (c.Text == AText) out.push_back(c);
    return out;
}

} // namespace

TEST(PaintChart, ALineBridgesAPointWithoutValueAndMarksOnlyTheOthers) {
    TPainted p(ChartSvg(
        Serie("qv:serieKind=\"line\" qv:serieMarker=\"circle\" stroke=\"blue\"", {1, 2, 3, 4})));
    TQvGDIChartObject* chart = ChartOf(p);
    // NaN stands for a missing value. It is set on the loaded model before Paint, so the second
    // point still has its slot on the X axis but nothing to draw there.
    chart->Series()[0]->Items(1)->FY->SetAsFloat(std::nan(""));
    p.Paint(400, 300);
    EXPECT_TRUE(p.Errors.empty());
    // The ticks are read after Paint and include the point without a value. The line's x
    // coordinates at P[0], P[2] and P[4] therefore match ticks 0, 2 and 3, with tick 1 skipped.
    const auto& ticks = chart->XAxis().Ticks();
    ASSERT_EQ(ticks.size(), 4u);
    const TCall line = p.One("DrawPolyline");
    ASSERT_EQ(line.P.size(), 6u); // three points: the gap is bridged
    EXPECT_DOUBLE_EQ(line.P[0], ticks[0].FPx);
    EXPECT_DOUBLE_EQ(line.P[2], ticks[2].FPx);
    EXPECT_DOUBLE_EQ(line.P[4], ticks[3].FPx);
    EXPECT_EQ(line.StrokeColor, 0x0000FFu);
    auto markers = p.Named("FillCircle");
    ASSERT_EQ(markers.size(), 3u);
    for (const TCall& m : markers) {
        EXPECT_NE(m.P[0], ticks[1].FPx);
        EXPECT_DOUBLE_EQ(m.P[2], chart->MarkerSize());
    }
}

TEST(PaintChart, MarkerShapesFollowTheirKind) {
    struct {
        const char* Kind;
        std::string Call;
        size_t Coords;
    } cases[] = {{"rectangle", "FillRectangle", 4},
                 {"triangle", "DrawPolygon", 6},
                 {"triangle2", "DrawPolygon", 6},
                 {"diamond", "DrawPolygon", 8}};
    for (const auto& c : cases) {
        TPainted p(ChartSvg(
            Serie(std::string("qv:serieKind=\"line\" qv:serieMarker=\"") + c.Kind + "\"", {5})));
        p.Paint(400, 300);
        const TQvGDIChartSerieValue& pt = *ChartOf(p)->Series()[0]->Items(0);
        // The marker size is the reach from the point to each side, not the full width: a
        // rectangle runs from FPx - s to FPx + s and is 2s wide.
        const double s = ChartOf(p)->MarkerSize();
        // The last call is the marker. The chart and plot backgrounds are also filled rectangles
        // and are painted earlier, so the first match would be wrong for the rectangle case.
        const TCall m = p.Named(c.Call).back();
        ASSERT_EQ(m.P.size(), c.Coords) << c.Kind;
        if (std::string(c.Kind) == "triangle") { // apex up
            // The y coordinate grows downwards, so FPy - s is the tip and both corners at FPy + s
            // form the base.
            EXPECT_THAT(m.P, testing::ElementsAre(pt.FPx, pt.FPy - s, pt.FPx + s, pt.FPy + s,
                                                  pt.FPx - s, pt.FPy + s));
        } else if (std::string(c.Kind) == "triangle2") { // apex down
            // P[5] is the y of the third corner, the tip below the point.
            EXPECT_DOUBLE_EQ(m.P[5], pt.FPy + s);
        } else if (std::string(c.Kind) == "rectangle") {
            EXPECT_THAT(m.P, testing::ElementsAre(pt.FPx - s, pt.FPy - s, pt.FPx + s, pt.FPy + s));
        }
    }
}

TEST(PaintChart, BarsAreDrawnBeforeLinesWhateverTheListOrder) {
    TPainted p(ChartSvg(Serie("qv:serieKind=\"line\" stroke=\"blue\"", {1, 2, 3}) +
                        Serie("qv:serieKind=\"bar\" fill=\"orange\"", {3, 2, 1}) +
                        Serie("qv:serieKind=\"area\" fill=\"lime\"", {1, 1, 1})));
    p.Paint(400, 300);
    std::vector<std::string> order;
    for (const TCall& c : p.Surface->Calls) {
        // The fill colour separates the bars from the chart and plot backgrounds, which go through
        // the same call.
        if (c.Name == "FillRectangle" && c.BrushColor == 0xFFA500 && c.StrokeStyle == qgssClear)
            order.push_back("bar");
        if (c.Name == "DrawPolyline") order.push_back("line");
        if (c.Name == "DrawPolygon" && c.BrushColor == 0x00FF00) order.push_back("area");
    }
    // Three bar values give three rectangles, while the line and the area take one call each. Only
    // the bars move ahead; the line still comes before the area, as in the list.
    EXPECT_THAT(order, testing::ElementsAre("bar", "bar", "bar", "line", "area"));
    // The area runs from the plot's bottom left through the points to its bottom right.
    const TQvGDIRectF& rc = ChartOf(p)->RcChart();
    const TCall area = p.Named("DrawPolygon").back();
    // Six points make twelve coordinates: the bottom left corner, the three values, the bottom
    // right corner and the bottom left again to close the shape.
    ASSERT_EQ(area.P.size(), 12u);
    EXPECT_THAT(std::vector<double>(area.P.begin(), area.P.begin() + 2),
                testing::ElementsAre(rc.X, rc.Y2()));
    EXPECT_THAT(std::vector<double>(area.P.end() - 4, area.P.end()),
                testing::ElementsAre(rc.X2(), rc.Y2(), rc.X, rc.Y2()));
}

// With the value axis starting at 0 the bars' heights are in the ratio of their values, and
// the bars of two series stand side by side in each slot (a line series between them moves
// neither).
TEST(PaintChart, BarHeightsFollowTheValuesOnAnAxisFromZero) {
    TPainted p(ChartSvg(Serie("qv:serieKind=\"bar\" fill=\"red\"", {3, 5, 2}) +
                        Serie("qv:serieKind=\"line\"", {1, 1, 1}) +
                        Serie("qv:serieKind=\"bar\" fill=\"blue\"", {1, 1, 1})));
    // Must be set before Paint, which lays out the axis. If the axis began at another value, that
    // start would be cut from each bar and 3, 5, 2 would no longer show as 3:5:2.
    ChartOf(p)->FZeroYAxis = true;
    p.Paint(400, 300);
    std::vector<TCall> red, blue;
    for (const TCall& c : p.Named("FillRectangle")) {
        if (c.StrokeStyle != qgssClear) continue;
        if (c.BrushColor == 0xFF0000) red.push_back(c);
        if (c.BrushColor == 0x0000FF) blue.push_back(c);
    }
    ASSERT_EQ(red.size(), 3u);
    ASSERT_EQ(blue.size(), 3u);
    // The first red bar stands for 3, so a third of its height is one unit of value. The others
    // are then expected at 5 and 2 units and the first blue bar at 1, each within one unit of
    // length.
    const double unit = (red[0].P[3] - red[0].P[1]) / 3;
    EXPECT_NEAR(red[1].P[3] - red[1].P[1], 5 * unit, 1);
    EXPECT_NEAR(red[2].P[3] - red[2].P[1], 2 * unit, 1);
    EXPECT_NEAR(blue[0].P[3] - blue[0].P[1], unit, 1);
    for (int i = 0; i < 3; ++i) {
        // The right edge of the red bar is exactly the left edge of the blue one, so there is
        // neither gap nor overlap, nor a slot kept for the line series listed between them.
        EXPECT_DOUBLE_EQ(red[i].P[2], blue[i].P[0]) << i; // side by side
        // The middle of the pair, from red's left edge to blue's right edge, has to fall on the
        // slot's tick.
        const double centre = (red[i].P[0] + blue[i].P[2]) / 2;
        EXPECT_NEAR(centre, ChartOf(p)->XAxis().Ticks()[i].FPx, 0.5) << i;
    }
}

TEST(PaintChart, LegendListsEverySeriesOneAndAHalfLinesApart) {
    const std::string legend = "<qv:chartValue qv:name=\"showLegend\" value=\"true\"/>"
                               "<qv:chartLegend font-size=\"16\" qv:fontColor=\"green\"/>";
    // The second series names no kind and is treated as a bar, so its legend box takes the fill
    // colour and not the stroke.
    TPainted p(ChartSvg(legend +
                        Serie("qv:caption=\"Ett\" qv:serieKind=\"line\" stroke=\"red\"", {1, 2}) +
                        Serie("qv:caption=\"Två\" fill=\"blue\"", {2, 1})));
    p.Paint(400, 300);
    const TQvGDIRectF& rc = ChartOf(p)->RcLegend();
    const TCall one = Texts(p, "Ett").at(0), two = Texts(p, "Två").at(0);
    // The text starts 10 to the right of the colour box, which spans 10 to 30 from the legend's
    // left edge. The first line sits one font size (16) below the top and the next 24 further
    // down.
    EXPECT_DOUBLE_EQ(one.P[0], rc.X + 40);
    EXPECT_DOUBLE_EQ(one.P[1], rc.Y + 16);
    EXPECT_DOUBLE_EQ(two.P[1] - one.P[1], 1.5 * 16);
    EXPECT_EQ(one.BrushColor, 0x008000u);
    // The colour boxes: the line's stroke colour, the bar's fill colour, outlined black.
    std::vector<TCall> boxes;
    // The exact left edge picks the legend boxes out of the backgrounds and bars, which are filled
    // rectangles too.
    for (const TCall& c : p.Named("FillRectangle"))
        if (c.P[0] == rc.X + 10) boxes.push_back(c);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_THAT(boxes[0].P, testing::ElementsAre(rc.X + 10, rc.Y + 6, rc.X + 30, rc.Y + 26));
    EXPECT_EQ(boxes[0].BrushColor, 0xFF0000u);
    EXPECT_EQ(boxes[1].BrushColor, 0x0000FFu);
    EXPECT_EQ(boxes[1].StrokeColor, 0u);

    // With the legend switched on but no series to list, neither a legend rectangle nor any text
    // may appear.
    TPainted empty(ChartSvg(legend));
    empty.Paint(400, 300);
    EXPECT_EQ(empty.Named("FillRectangle").size(), 2u); // the chart and the plot only
    EXPECT_TRUE(empty.Named("TextOut").empty());
}

TEST(PaintChart, TitleIsCentredInItsRectangle) {
    TPainted p(ChartSvg("<qv:chartValue qv:name=\"showTitle\" value=\"true\"/>" + Serie("", {1, 2}),
                        "qv:caption=\"Vikt\" qv:fontColor=\"navy\""));
    p.Paint(400, 300);
    const TCall title = p.One("TextRect");
    EXPECT_EQ(title.Text, "Vikt");
    EXPECT_EQ(title.BrushColor, 0x000080u);
    EXPECT_DOUBLE_EQ(title.P[0], ChartOf(p)->RcTitle().X);

    // A caption alone draws nothing; the title also needs showTitle.
    TPainted hidden(ChartSvg(Serie("", {1, 2}), "qv:caption=\"Vikt\""));
    hidden.Paint(400, 300);
    EXPECT_TRUE(hidden.Named("TextRect").empty());
}

// X labels that would overlap the one before are left out; every label keeps its tick.
TEST(PaintChart, XAxisLeavesOutOverlappingLabelsButKeepsEveryTick) {
    // The added letters widen the labels until neighbours collide, and set them apart from the Y
    // axis texts when Texts searches by content.
    TPainted p(ChartSvg(
        "<qv:chartXAxis><qv:chartValue qv:name=\"valueFmt\" value=\"x%.0fxx\"/></qv:chartXAxis>" +
        Serie("qv:serieKind=\"line\"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})));
    p.Paint(400, 300);
    const auto& ticks = ChartOf(p)->XAxis().Ticks();
    const TQvGDIRectF& rc = ChartOf(p)->RcChart();
    size_t drawn = 0;
    // Starts at the plot's left edge, so the first label must clear that edge too.
    double lastRight = rc.X;
    for (const TQvGDIChartAxisValue& t : ticks) {
        auto texts = Texts(p, t.FText);
        // Each character counts 5.5 wide, so a label of four characters takes 22, half of it on
        // either side of its tick.
        const double tw = 1.1 * 0.5 * 10 * double(t.FText.size());
        const bool fits = t.FPx - tw / 2 > lastRight;
        EXPECT_EQ(texts.size(), fits ? 1u : 0u) << t.FText;
        if (fits) {
            EXPECT_DOUBLE_EQ(texts[0].P[1], rc.Y2() + 4);
            // Moves on only for a drawn label. A label left out takes no room, so the next one is
            // measured against the last label really drawn.
            lastRight = t.FPx + tw / 2;
            ++drawn;
        }
    }
    // Both outcomes must occur, or the loop would have tested only one side of the rule.
    EXPECT_GT(drawn, 2u);
    EXPECT_LT(drawn, ticks.size());
    size_t tickLines = 0;
    // A tick mark is known by its height of exactly 2. There must be one for each tick, also where
    // the label was dropped.
    for (const TCall& c : p.Named("Line"))
        if (c.P[3] - c.P[1] == 2) ++tickLines;
    EXPECT_EQ(tickLines, ticks.size());
}

TEST(PaintChart, YAxisLabelsInsideLeaveOutTheFirstAndLast) {
    TPainted p(ChartSvg("<qv:chartYAxis><qv:chartValue qv:name=\"showGrid\" value=\"true\"/>"
                        "</qv:chartYAxis>" +
                        Serie("", {0, 40})));
    ChartOf(p)->FAxYLabelInside = true;
    // The suffix is added when the label is written and is not part of FText, so the searches
    // below append it themselves.
    ChartOf(p)->FYAxisSuffix = " kg";
    p.Paint(400, 300);
    const auto& ticks = ChartOf(p)->YAxis().Ticks();
    // Three ticks guarantee an inner one for the loop below and keep the unsigned size() - 2 from
    // wrapping.
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_TRUE(Texts(p, ticks.front().FText + " kg").empty());
    EXPECT_TRUE(Texts(p, ticks.back().FText + " kg").empty());
    for (size_t i = 1; i + 1 < ticks.size(); ++i) {
        const TCall t = Texts(p, ticks[i].FText + " kg").at(0);
        EXPECT_DOUBLE_EQ(t.P[0], ticks[i].FPx + 4);
        EXPECT_EQ(t.P[2], qgaLeading);
    }
    // Grid lines across the plot at the inner ticks only.
    const TQvGDIRectF& rc = ChartOf(p)->RcChart();
    size_t grid = 0;
    // A grid line is level and spans the full plot width. The strict limits on y leave out lines
    // on the plot's top and bottom edges.
    for (const TCall& c : p.Named("Line"))
        if (c.P[0] == rc.X && c.P[2] == rc.X2() && c.P[1] == c.P[3] && c.P[1] > rc.Y &&
            c.P[1] < rc.Y2())
            ++grid;
    EXPECT_EQ(grid, ticks.size() - 2);

    ChartOf(p)->FAxYLabelInside = false;
    // Without clearing, at(0) could find an inside label from the first Paint. Outside the plot,
    // the first and last labels are written as well, ending 4 to the left of their ticks.
    p.Surface->Calls.clear();
    p.Paint(400, 300);
    for (const TQvGDIChartAxisValue& t : ticks) {
        const TCall label = Texts(p, t.FText + " kg").at(0);
        EXPECT_DOUBLE_EQ(label.P[0], t.FPx - 4);
        EXPECT_EQ(label.P[2], qgaTrailing);
    }
}
