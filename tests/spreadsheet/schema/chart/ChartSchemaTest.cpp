// The chart part: what is read is written back (order of groups and axes, every series,
// extensions, values at their defaults), references with their live ranges, the series
// accessors and builders, axis ids and bounds, the chart's defaults.
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"
#include "tests/spreadsheet/schema/chart/ChartTestText.h"
#include "tests/spreadsheet/schema/chart/FakeCells.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace chart;
using chart::test::Count;
using chart::test::Flat;
using chart::test::TFakeCells;

namespace {

// The root element is left open on purpose: whoever uses this text has to append the content and
// the closing chartSpace tag. The c, a and r prefixes are declared here, so fragments in the tests
// can use them without declaring them again.
const char* kHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";

// APlotArea lands inside the plot area and AAfter behind it, still inside the chart element, which
// is where a legend belongs. Part("<c:barChart/>") therefore gives a complete part whose plot area
// holds one empty bar group.
std::string Part(const std::string& APlotArea, const std::string& AAfter = "") {
    return std::string(kHead) + "<c:chart><c:plotArea>" + APlotArea + "</c:plotArea>" + AAfter +
           "</c:chart></c:chartSpace>";
}

// Text comparisons in these tests run on the Flat form of the output. An expected text that may
// differ from that form has to go through Flat as well, as the cache point test does with its
// input.
std::string Save(TVRKDocXLSXChart& ADoc) {
    return Flat(ADoc.SaveToString());
}

// The part written back after reading AXml; the reports in AReports.
std::string RoundTrip(const std::string& AXml, std::vector<std::string>* AReports = nullptr,
                      xls::TXc12GraphicManager* AManager = nullptr) {
    // A null manager is the default. The reference test hands one in, and it must outlive this
    // call because the document is given only the pointer.
    TVRKDocXLSXChart doc(AManager);
    // The handler goes in before the load, so AReports collects what reading reports as well as
    // what saving reports. Set after LoadFromString, it would miss the first half.
    if (AReports)
        doc.Errors().SetErrorEvent(
            [AReports](TVrkPErrors* AErrors) { AReports->push_back(AErrors->LastErrorText()); });
    doc.LoadFromString(AXml);
    return Save(doc);
}

// Reads the part and walks FItems, the one list that holds chart groups and axes together, so the
// result shows how they are interleaved and not just how many of each kind there are.
std::vector<std::string> KindsOf(const std::string& AXml) {
    TVRKDocXLSXChart doc;
    doc.LoadFromString(AXml);
    std::vector<std::string> out;
    for (const auto& item : doc.GetChartSpace()->FChart->FPlotArea->FItems)
        out.push_back(ChartItemName(item.Kind));
    return out;
}

// Columns and rows count from zero and both ends are included: Range(1, 0, 1, 9) is B1 to B10 on
// Sheet1.
std::unique_ptr<TFakeCells> Range(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    return std::make_unique<TFakeCells>("Sheet1", 0, ACol1, ARow1, ACol2, ARow2);
}

// A new chart part with a bar group of three series named by their header rows (B, C, D,
// rows 1 to 10) on a category and a value axis.
std::string BuildBarChart() {
    TVRKDocXLSXChart doc;
    // Each CreateDefault returns the object one level down: the root makes the chart space, that
    // makes the chart, and that makes the plot area. Many tests below start with the same chain.
    TCT_PlotArea* plot = doc.Root().CreateDefault()->CreateDefault()->CreateDefault();
    TCT_BarChart* bar = plot->Create_BarChart();
    bar->FEG_BarChartShared.Create_BarDir()->FVal = stbdCol;
    // Columns 1 to 3 are B to D. With true as second argument the first row of the range becomes
    // the name and the rest the values, so column 1 gives the name $B$1 and the values $B$2:$B$10.
    for (int col = 1; col <= 3; ++col)
        bar->FEG_BarChartShared.AddSerie(Range(col, 0, col, 9), true);
    TCT_CatAx* cat = plot->NewCatAx();
    TCT_ValAx* val = plot->NewValAx();
    // Axes refer to each other by id, so both must exist before either can be linked. In a new
    // chart the category axis gets 1001 and the value axis 1002; each then names the other as its
    // cross axis. A cross axis left unset would be dropped from the output and reported.
    cat->FEG_AxShared.FCrossAx->FVal = *val->FEG_AxShared.FAxId->FVal;
    val->FEG_AxShared.FCrossAx->FVal = *cat->FEG_AxShared.FAxId->FVal;
    // The group lists the ids of the axes it is drawn on, category axis first and value axis
    // second, here 1001 and then 1002.
    bar->FAxIdVrkList.Add()->FVal = *cat->FEG_AxShared.FAxId->FVal;
    bar->FAxIdVrkList.Add()->FVal = *val->FEG_AxShared.FAxId->FVal;
    return Save(doc);
}

} // namespace

TEST(ChartPart, GroupsAndAxesKeepTheirDocumentOrder) {
    std::string pie =
        "<c:pieChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/></c:ser></c:pieChart>";
    std::string ring = "<c:ser><c:idx val=\"%d\"/><c:order val=\"%d\"/></c:ser>";
    std::string doughnut =
        "<c:doughnutChart><c:ser><c:idx val=\"1\"/><c:order val=\"1\"/></c:ser>"
        "<c:ser><c:idx val=\"2\"/><c:order val=\"2\"/></c:ser></c:doughnutChart>";
    std::string bar =
        "<c:barChart><c:barDir val=\"col\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    std::string line = "<c:lineChart><c:axId val=\"1\"/><c:axId val=\"3\"/></c:lineChart>";
    // One date axis stands on each side of the value axis. Code that kept a separate list for each
    // kind of axis would write the two date axes next to each other and lose this order.
    std::string dates =
        "<c:dateAx><c:axId val=\"1\"/></c:dateAx><c:valAx><c:axId val=\"2\"/></c:valAx>"
        "<c:dateAx><c:axId val=\"3\"/></c:dateAx>";
    // The doughnut is put before the pie, and the groups before the axes, so the expected list
    // below is exactly the order of this concatenation.
    std::string xml = Part(doughnut + pie + bar + line + dates);
    EXPECT_EQ((std::vector<std::string>{"c:doughnutChart", "c:pieChart", "c:barChart",
                                        "c:lineChart", "c:dateAx", "c:valAx", "c:dateAx"}),
              KindsOf(xml));
    std::string out = RoundTrip(xml);
    // The output is read again and its kinds compared, so the order has to survive both the
    // writing and a second reading.
    EXPECT_EQ(KindsOf(xml), KindsOf(out));
    // One series in the pie and two in the doughnut make three. A reader that kept only the last
    // series of a group would give two.
    EXPECT_EQ(3, Count(out, "<c:ser>")); // both rings of the doughnut and the pie's series
    EXPECT_LT(out.find("c:doughnutChart"), out.find("c:pieChart"));
    EXPECT_EQ(2, Count(out, "<c:dateAx>"));
}

TEST(ChartPart, WhatWasReadIsWrittenBackAndNothingIsAdded) {
    // Each row is a plot area fragment aimed at one rule. An orientation without a value must not
    // come back as an explicit minMax, a cache that declares five points but holds only index 3
    // keeps that index, and the text 1.50 must not be shortened to 1.5.
    struct Case {
        const char* In;
        const char* Out; // expected in the output (nullptr: the input itself)
        const char* Absent;
    } cases[] = {
        {"<c:barChart><c:barDir val=\"bar\"/><c:gapWidth val=\"150\"/></c:barChart>", nullptr,
         nullptr},
        {"<c:valAx><c:axId val=\"7\"/><c:majorGridlines/></c:valAx>", nullptr, "c:tickLblPos"},
        {"<c:dateAx><c:axId val=\"7\"/></c:dateAx>", nullptr, "c:lblOffset"},
        {"<c:valAx><c:axId val=\"7\"/><c:dispUnits><c:custUnit val=\"1000\"/></c:dispUnits>"
         "</c:valAx>",
         nullptr, "c:builtInUnit"},
        {"<c:valAx><c:axId val=\"7\"/><c:scaling><c:orientation/></c:scaling></c:valAx>", nullptr,
         "minMax"},
        {"<c:areaChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:extLst><c:ext "
         "uri=\"{C3380CC4-5D6E-409C-BE32-E72D297353CC}\" "
         "xmlns:c16=\"http://schemas.microsoft.com/office/drawing/2014/chart\"><c16:uniqueId "
         "val=\"{00000000-0001-0000-0000-000000000000}\"/></c:ext></c:extLst></c:ser>"
         "</c:areaChart>",
         "val=\"{00000000-0001-0000-0000-000000000000}\"></c16:uniqueId></c:ext>", nullptr},
        {"<c:scatterChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:yVal><c:numRef>"
         "<c:f>Sheet1!$B$1:$B$3</c:f><c:numCache><c:ptCount val=\"5\"/><c:pt idx=\"3\">"
         "<c:v>1.50</c:v></c:pt></c:numCache></c:numRef></c:yVal></c:ser></c:scatterChart>",
         "<c:pt idx=\"3\"><c:v>1.50</c:v></c:pt>", nullptr},
    };
    for (const Case& c : cases) {
        std::string out = RoundTrip(Part(c.In));
        // Without an Out text the whole input fragment must be found in the output. The rows that
        // give one check only the decisive part; for the uniqueId extension that is because its
        // empty element comes back with a separate end tag.
        std::string want = c.Out ? c.Out : c.In;
        EXPECT_NE(std::string::npos, out.find(want)) << c.In << "\n" << out;
        // Absent names something the input never had, such as a tick label position or a label
        // offset. Finding it would mean that a default was turned into explicit content.
        if (c.Absent) {
            EXPECT_EQ(std::string::npos, out.find(c.Absent)) << out;
        }
    }
}

// Cache and literal points are held packed and written back as read: sparse indexes, a point
// without a value, a point's own format code, blanks kept in a text; a second load replaces them.
TEST(ChartPart, CachePointsAreWrittenBackAsRead) {
    // The text cache declares three points but has only indexes 0 and 2, and the number cache has
    // a point 2 without a value. These gaps are what the checks below depend on.
    const std::string ser =
        "<c:lineChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:cat><c:strRef>"
        "<c:f>Sheet1!$A$2:$A$4</c:f><c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a"
        "</c:v></c:pt><c:pt idx=\"2\"><c:v xml:space=\"preserve\"> b </c:v></c:pt></c:strCache>"
        "</c:strRef></c:cat><c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f><c:numCache>"
        "<c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1.50"
        "</c:v></c:pt><c:pt idx=\"1\" formatCode=\"0.0%\"><c:v>0.25</c:v></c:pt>"
        "<c:pt idx=\"2\"/></c:numCache></c:numRef></c:val></c:ser><c:ser><c:idx val=\"1\"/>"
        "<c:order val=\"1\"/><c:val><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7"
        "</c:v></c:pt></c:numLit></c:val></c:ser></c:lineChart>";
    const std::string out = RoundTrip(Part(ser));
    EXPECT_NE(out.find(Flat(ser)), std::string::npos) << out;

    TVRKDocXLSXChart doc;
    doc.LoadFromString(Part(ser));
    // The same part is loaded a second time on purpose. If points were appended instead of
    // replaced, the counts below would be 6 and 4 instead of 3 and 2.
    doc.LoadFromString(Part(ser));
    const auto& line = *doc.GetChartSpace()->FChart->FPlotArea->GetLineChart();
    const auto& first = *line.FEG_LineChartShared.FSerVrkList[0];
    const TChartPoints& values = first.FVal->FNumRef->FNumCache->FPoints;
    // This is an ASSERT because the lines after it read by position and need three points to be
    // there.
    ASSERT_EQ(values.Count(), 3);
    EXPECT_EQ(values.Idx(1), 1u);
    EXPECT_EQ(values.V(1), "0.25");
    EXPECT_EQ(values.FormatCode(1), "0.0%");
    // An empty text means the point has no format code of its own. The General given for the whole
    // cache is not handed down to its points.
    EXPECT_EQ(values.FormatCode(0), "");
    // A point without a value still counts as a point, and its value reads as an empty text.
    EXPECT_EQ(values.V(2), "");
    const TChartPoints& cats = first.FCat->FStrRef->FStrCache->FPoints;
    ASSERT_EQ(cats.Count(), 2);
    // Position and index differ in a sparse cache: the second stored point, at position 1, carries
    // index 2 because index 1 is missing from the input.
    EXPECT_EQ(cats.Idx(1), 2u);
    EXPECT_EQ(cats.V(1), " b ");
    // A copy of the series holds its own points.
    TCT_LineSer copy(&doc);
    copy.Assign(first);
    EXPECT_EQ(copy.FVal->FNumRef->FNumCache->FPoints.V(0), "1.50");
}

TEST(ChartPart, ValuesNeverSetAreLeftOutAndReported) {
    TVRKDocXLSXChart doc;
    std::vector<std::string> reports;
    doc.Errors().SetErrorEvent(
        [&reports](TVrkPErrors* AErrors) { reports.push_back(AErrors->LastErrorText()); });
    TCT_PlotArea* plot = doc.Root().CreateDefault()->CreateDefault()->CreateDefault();
    plot->NewValAx();                                         // its cross axis never linked
    plot->Create_Layout()->Create_ManualLayout()->Create_X(); // an x never set
    std::string out = Save(doc);
    EXPECT_EQ(std::string::npos, out.find("2147483632"));
    EXPECT_EQ(std::string::npos, out.find("nan"));
    // Exactly one report for each unset value: the cross axis of the new value axis and the x of
    // the manual layout. Both elements exist, but neither was given a value.
    EXPECT_EQ(2u, reports.size()) << out;
}

TEST(ChartPart, AForeignEnumerationTextIsKeptAndReportedNotTakenAsAValue) {
    std::vector<std::string> reports;
    // "stacked" is a grouping value, not a bar direction.
    std::string out =
        RoundTrip(Part("<c:barChart><c:barDir val=\"stacked\"/></c:barChart>"), &reports);
    EXPECT_NE(std::string::npos, out.find("<c:barDir val=\"stacked\""));
    // The handler is active during the load and the save, so a count of one also means that
    // writing the kept text back does not report it a second time.
    EXPECT_EQ(1u, reports.size());
}

TEST(ChartPart, ALoadReplacesTheContent) {
    TVRKDocXLSXChart doc;
    doc.LoadFromString(Part("<c:barChart/>"));
    doc.LoadFromString(Part("<c:lineChart/>"));
    std::string out = Save(doc);
    // The root's namespace declarations must not pile up over two loads; a second xmlns:c on the
    // same element would make the part malformed XML.
    EXPECT_EQ(1, Count(out, "xmlns:c="));
    EXPECT_EQ(std::string::npos, out.find("c:barChart"));
}

TEST(ChartPart, APartInTheDefaultNamespaceIsWrittenWithItsPrefixDeclared) {
    // The input uses no prefix at all. The elements are still recognised by their namespace, and
    // they come back under the c prefix, which then has to be declared on output.
    std::string out = RoundTrip(
        "<chartSpace xmlns=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><chart>"
        "<plotArea><barChart><barDir val=\"col\"/></barChart></plotArea></chart></chartSpace>");
    EXPECT_NE(std::string::npos,
              out.find("xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""));
    EXPECT_NE(std::string::npos, out.find("<c:barChart><c:barDir val=\"col\"/>")) << out;
}

TEST(ChartPart, ReferencesThatNameNoSheetHereAreWrittenAsRead) {
    chart::test::TFakeManager manager;
    // The four texts are a reference into another workbook, a plain name without a sheet, a sheet
    // whose quoted name itself contains an exclamation mark, and a sheet that does not exist.
    // Cutting the third at its first exclamation mark would split the sheet name.
    for (const char* f : {"[1]Sheet1!$A$1", "MyName", "'Sheet!3'!$A$1:$A$5", "Nowhere!$B$2"}) {
        std::string in = std::string("<c:lineChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                                     "<c:val><c:numRef><c:f>") +
                         f + "</c:f></c:numRef></c:val></c:ser></c:lineChart>";
        std::string out = RoundTrip(Part(in), nullptr, &manager);
        EXPECT_NE(std::string::npos, out.find(std::string("<c:f>") + f + "</c:f>")) << out;
    }
}

TEST(ChartPart, SeriesNameReadFromACellGivesTheCachedTextWithoutTheCell) {
    TVRKDocXLSXChart doc;
    doc.LoadFromString(Part(
        "<c:barChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:strRef>"
        "<c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Sales</c:v>"
        "</c:pt></c:strCache></c:strRef></c:tx></c:ser></c:barChart>"));
    TCT_BarChart* bar = doc.GetChartSpace()->FChart->FPlotArea->GetBarChart();
    TCT_SerieShared& shared = bar->FEG_BarChartShared.FSerVrkList[0]->FEG_SerieShared;
    // No manager was given to this document, so the reference has no live cells and the name comes
    // from the string cache in the part.
    EXPECT_EQ("Sales", shared.GetName());
    // With the named cell in the workbook, its text.
    TFakeCells::Table texts{{{1, 0}, "Revenue"}};
    // Column 1, row 0 is the cell $B$1 that the formula names. Once live cells are attached, their
    // text takes precedence over the cached Sales.
    shared.FTx->FStrRef->FRCells = std::make_unique<TFakeCells>("Sheet1", 0, 1, 0, 1, 0, &texts);
    EXPECT_EQ("Revenue", shared.GetName());
    // A literal name replaces the reference and is what is written.
    shared.SetName("Costs");
    std::string out = Save(doc);
    EXPECT_NE(std::string::npos, out.find("<c:tx><c:v>Costs</c:v></c:tx>")) << out;
    // The name is either a reference or a literal. If the reference stayed beside the new text,
    // the part would hold both alternatives.
    EXPECT_EQ(std::string::npos, out.find("c:strRef"));
}

TEST(ChartPart, FillAndLineColoursAreSetApart) {
    TVRKDocXLSXChart doc;
    TCT_SerieShared shared(&doc);
    // A series without any formatting answers with neutral values instead of failing: kNoColor for
    // the fill, 0 for its GetFillTColor form, a line that is not switched off, and 1.0 for the
    // transparency.
    EXPECT_EQ(kNoColor, shared.GetFillColor());
    EXPECT_EQ(0u, shared.GetFillTColor());
    EXPECT_FALSE(shared.GetNoLineFill());
    EXPECT_EQ(1.0, shared.GetTransparency());
    shared.SetLineColor(0x00FF00);
    shared.SetFillColor(0x0000FF);
    // The line colour is read after the fill was set, so this fails if the two setters share one
    // place to store the colour.
    EXPECT_EQ(0x00FF00u, shared.GetLineColor());
    EXPECT_EQ(0x0000FFu, shared.GetFillColor());
    // GetFillTColor returns the same colour with its first and last bytes swapped: 0x0000FF
    // becomes 0xFF0000.
    EXPECT_EQ(0xFF0000u, shared.GetFillTColor());
    shared.SetTransparency(0.4);
    EXPECT_DOUBLE_EQ(0.4, shared.GetTransparency());
    // Values above the range are clamped, not refused: 1.7 is stored as 1.0.
    shared.SetTransparency(1.7);
    EXPECT_DOUBLE_EQ(1.0, shared.GetTransparency());
    shared.SetNoLineFill(true);
    EXPECT_TRUE(shared.GetNoLineFill());
    // Switching the line off also discards its colour, so GetLineColor is back at kNoColor, while
    // the fill keeps the colour it was given.
    EXPECT_EQ(kNoColor, shared.GetLineColor());
    EXPECT_EQ(0x0000FFu, shared.GetFillColor());
}

TEST(ChartPart, ValueAxisBounds) {
    TVRKDocXLSXChart doc;
    TCT_PlotArea* plot = doc.Root().CreateDefault()->CreateDefault()->CreateDefault();
    TCT_ValAx* ax = plot->NewValAx();
    ax->SetMinMax(1.5, 20.0);
    // SetMinMax replaces both bounds on each call. The missing minimum removes the 1.5 set before,
    // and the maximum goes from 20 to 10, written without decimals.
    ax->SetMinMax(std::nullopt, std::optional<double>(10));
    std::string out = Save(doc);
    EXPECT_EQ(std::string::npos, out.find("c:min"));
    EXPECT_NE(std::string::npos, out.find("<c:max val=\"10\""));
    ax->SetMaxAuto();
    // The minimum is already gone here, so this also shows that setting an absent bound to
    // automatic does no harm.
    ax->SetMinAuto();
    EXPECT_EQ(std::string::npos, Save(doc).find("c:max"));
}

TEST(ChartPart, NewAxesTakeIdsAboveEveryIdOfTheirChart) {
    TVRKDocXLSXChart read;
    read.LoadFromString(Part("<c:barChart><c:axId val=\"508331016\"/><c:axId val=\"508331017\"/>"
                             "</c:barChart><c:catAx><c:axId val=\"508331016\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"508331017\"/></c:valAx>"));
    TCT_PlotArea* plot = read.GetChartSpace()->FChart->FPlotArea.get();
    // The highest id in the part is 508331017, so the next axis gets 508331018. That axis then
    // counts as well, which gives the series axis 508331019.
    EXPECT_EQ(508331018u, *plot->NewValAx()->FEG_AxShared.FAxId->FVal);
    EXPECT_EQ(508331019u, *plot->NewSerAx()->FEG_AxShared.FAxId->FVal);
    // A new chart starts at 1001 whatever was read or built before.
    TVRKDocXLSXChart fresh;
    TCT_PlotArea* p2 = fresh.Root().CreateDefault()->CreateDefault()->CreateDefault();
    EXPECT_EQ(1001u, *p2->NewCatAx()->FEG_AxShared.FAxId->FVal);
    EXPECT_EQ(1002u, *p2->NewValAx()->FEG_AxShared.FAxId->FVal);
}

TEST(ChartPart, BarBuilderNamesSeriesByTheirHeaderRow) {
    std::string out = BuildBarChart();
    // Both builds run in the same process, so an id counter or other state kept between documents
    // would show up as a difference here.
    EXPECT_EQ(out, BuildBarChart()); // the same bytes every time
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i);
        // The index and the order of a series both equal its position in the group: 0, 1 and 2.
        EXPECT_NE(std::string::npos, out.find("<c:idx val=\"" + n + "\"/><c:order val=\"" + n))
            << out;
    }
    // References made by code put the sheet name in quotes even where it needs none. References
    // that were read keep their own spelling, so the two forms must not be mixed up in expected
    // texts.
    EXPECT_NE(std::string::npos,
              out.find("<c:tx><c:strRef><c:f>'Sheet1'!$B$1</c:f></c:strRef></c:tx>"));
    EXPECT_NE(std::string::npos,
              out.find("<c:val><c:numRef><c:f>'Sheet1'!$B$2:$B$10</c:f></c:numRef></c:val>"));
    EXPECT_EQ(std::string::npos, out.find("c:numCache"));
    // A header row alone has no values: refused, nothing added.
    TVRKDocXLSXChart doc;
    TCT_BarChart* bar =
        doc.Root().CreateDefault()->CreateDefault()->CreateDefault()->Create_BarChart();
    // The range is B1 to D1, a single row. Taking that row as the name leaves no rows for the
    // values.
    EXPECT_THROW(bar->FEG_BarChartShared.AddSerie(Range(1, 0, 3, 0), true), xls::EXLSError);
    // The refusal must not leave a half-made series behind in the group.
    EXPECT_EQ(0, bar->FEG_BarChartShared.FSerVrkList.Count());
}

// openpyxl reads the built chart with the same series, names and values.
TEST(ChartPart, BarBuilderOutputReadsSoInOpenpyxl) {
    // A non-zero result covers both a missing interpreter and a missing module. Either one skips
    // the test instead of failing it.
    if (std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0)
        GTEST_SKIP() << "needs openpyxl under /usr/bin/python3";
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "chart_openpyxl_built";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before Python opens it. Binary mode keeps the bytes as they were built.
    std::ofstream(dir / "chart.xml", std::ios::binary) << BuildBarChart();
    // The script prints one line per series: group tag, index, order, name reference and value
    // reference. The expected text at the end has the same five fields, so both must change
    // together.
    std::string script =
        "from openpyxl.chart.chartspace import ChartSpace\n"
        "from openpyxl.xml.functions import fromstring\n"
        "import sys\n"
        "cs = ChartSpace.from_tree(fromstring(open(sys.argv[1], 'rb').read()))\n"
        "for c in cs.chart.plotArea._charts:\n"
        "    for s in c.ser:\n"
        "        print(c.tagname, s.idx, s.order, s.tx.strRef.f, s.val.numRef.f)\n";
    std::ofstream(dir / "read.py") << script;
    std::string cmd = "/usr/bin/python3 " + (dir / "read.py").string() + " " +
                      (dir / "chart.xml").string() + " > " + (dir / "out.txt").string();
    // If openpyxl cannot parse the part, Python ends with an error and the test stops here, before
    // the output is compared. The directory is then left in place, since the clean-up comes last.
    ASSERT_EQ(0, std::system(cmd.c_str()));
    std::ifstream in(dir / "out.txt");
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ("barChart 0 0 'Sheet1'!$B$1 'Sheet1'!$B$2:$B$10\n"
              "barChart 1 1 'Sheet1'!$C$1 'Sheet1'!$C$2:$C$10\n"
              "barChart 2 2 'Sheet1'!$D$1 'Sheet1'!$D$2:$D$10\n",
              got.str());
    std::filesystem::remove_all(dir);
}

TEST(ChartPart, BuildersNumberTheirSeries) {
    TVRKDocXLSXChart doc;
    TCT_PlotArea* plot = doc.Root().CreateDefault()->CreateDefault()->CreateDefault();
    TCT_ScatterChart* scatter = plot->Create_ScatterChart();
    // A scatter series can be added without x values. It takes order 0 and gets no x element,
    // which is checked below, and the next series takes order 1.
    scatter->AddSerie(nullptr, Range(1, 1, 1, 5));
    TCT_ScatterSer* s2 = scatter->AddSerie(Range(0, 1, 0, 5), Range(2, 1, 2, 5));
    EXPECT_EQ(1u, *s2->FEG_SerieShared.FOrder->FVal);
    EXPECT_FALSE(scatter->FSerVrkList[0]->FXVal);
    // AddSerie on a scatter group switches the connecting line off by itself; nothing in this test
    // asks for it.
    EXPECT_TRUE(s2->FEG_SerieShared.GetNoLineFill());
    TCT_DoughnutChart* ring = plot->Create_DoughnutChart();
    ring->AddSerie(Range(1, 1, 1, 5));
    ring->AddSerie(Range(2, 1, 2, 5));
    // Each AddSerie adds another ring to the same doughnut and does not replace the one before.
    EXPECT_EQ(2, ring->FEG_PieChartShared.FSerVrkList.Count());
    TCT_LineChart* line = plot->Create_LineChart();
    TCT_LineSer* ls = line->FEG_LineChartShared.AddSerie(Range(1, 1, 1, 5), stmsDiamond);
    EXPECT_EQ(stmsDiamond, ls->FMarker->FSymbol->FVal);
    // Create_ of a kind replaces every group of that kind by one new group.
    TCT_LineChart* again = plot->Create_LineChart();
    // The line group now in the plot area is the new, empty one. The pointers line and ls belong
    // to the replaced group and must not be used from here on.
    EXPECT_EQ(again, plot->GetLineChart());
    EXPECT_EQ(0, again->FEG_LineChartShared.FSerVrkList.Count());
}

TEST(ChartPart, ChartDefaultsAndTitles) {
    TVRKDocXLSXChart doc;
    TCT_Chart* chart = doc.Root().CreateDefault()->CreateDefault();
    chart->CreateDefault();
    chart->CreateDefaultLegend();
    chart->Create_AutoTitleDeleted()->FVal = false; // not the schema's default (true)
    chart->AddTitle("First");
    chart->AddTitle("Second");
    std::string out = Save(doc);
    // Position 0 means that nothing comes before the XML declaration, neither a byte order mark
    // nor white space.
    EXPECT_EQ(0u, out.find("<?xml"));
    EXPECT_NE(std::string::npos,
              out.find("<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/"
                       "chart\" xmlns:a="));
    // AddTitle replaces: the second call leaves nothing of the first title in the part.
    EXPECT_EQ(std::string::npos, out.find("First"));
    EXPECT_NE(std::string::npos, out.find("<c:legendPos val=\"r\""));
    EXPECT_NE(std::string::npos, out.find("<c:plotVisOnly val=\"1\""));
    EXPECT_NE(std::string::npos, out.find("<c:autoTitleDeleted val=\"0\""));
    // A title taken from a cell replaces the literal one in the same way, so Second must be gone
    // from the next save.
    chart->AddTitleRef("'Sheet1'!$A$1");
    out = Save(doc);
    EXPECT_EQ(std::string::npos, out.find("Second"));
    EXPECT_NE(std::string::npos, out.find("<c:f>'Sheet1'!$A$1</c:f>"));
    chart->RemoveTitle();
    chart->RemoveLegend();
    EXPECT_EQ(std::string::npos, Save(doc).find("c:legend"));
}

TEST(ChartPart, LayoutPrepareAndLegendLookUps) {
    TVRKDocXLSXChart doc;
    doc.LoadFromString(Part("<c:layout><c:manualLayout><c:x val=\"0.1\"/><c:y val=\"0.2\"/>"
                            "</c:manualLayout></c:layout>",
                            "<c:legend><c:legendEntry><c:idx val=\"5\"/></c:legendEntry>"
                            "<c:legendEntry/><c:legendEntry><c:idx val=\"2\"/></c:legendEntry>"
                            "<c:legendEntry><c:idx val=\"2\"/></c:legendEntry></c:legend>"));
    TCT_Chart* chart = doc.GetChartSpace()->FChart.get();
    TCT_Layout* layout = chart->FPlotArea->FLayout.get();
    // The arguments stand in for what the manual layout leaves out. The part gives x and y, so 0.1
    // and 0.2 win over 1 and 2, while width and height are missing and become 3 and 4.
    layout->Prepare(1, 2, 3, 4);
    EXPECT_EQ((std::vector<double>{0.1, 0.2, 3, 4}),
              (std::vector<double>{layout->FX, layout->FY, layout->FW, layout->FH}));
    // The entries hold the indexes 5, none, 2 and 2. The search has to pass over the entry without
    // an index, and of the two duplicates it returns the first, at position 2.
    EXPECT_EQ(chart->FLegend->FLegendEntryVrkList[2], chart->FLegend->FindIdx(2));
    EXPECT_EQ(nullptr, chart->FLegend->FindIdx(7));
    TCT_UnsignedIntVrkList ids(&doc);
    // Last on an empty list gives null, so callers can test the result instead of asking for the
    // count first.
    EXPECT_EQ(nullptr, Last(ids));
    ids.Add();
    EXPECT_EQ(ids[0], Last(ids));
}

// Labels, points, markers, trendlines, error bars, up/down bars, 3-D view, walls, data table,
// style, print settings, protection and pivot elements come back as read: extension lists,
// values at their defaults, empty elements and the wrapper around the style number included.
TEST(ChartPart, DecorationsAndPartSettingsAreWrittenBackAsRead) {
    // The extension has a made-up uri and an element without a prefix. It is appended to many
    // different elements to show that each of them carries unknown extension content through
    // unchanged.
    const std::string ext = "<c:extLst><c:ext uri=\"{X}\"><v>1</v></c:ext></c:extLst>";
    const std::string ser = "<c:idx val=\"0\"/><c:order val=\"0\"/>";
    // The three texts go to three levels of the part because the elements under test live at
    // different depths. The rows also hold easily lost details: second pie points listed as 3 and
    // then 1, empty walls, and two extension lists in one pivot source.
    struct Case {
        std::string PlotArea, Chart, Space; // inside the plot area, the chart, the chart space
    } cases[] = {
        {"<c:lineChart><c:grouping val=\"standard\"/><c:ser>" + ser +
             "<c:marker><c:symbol val=\"diamond\"/><c:size val=\"7\"/>" + ext +
             "</c:marker><c:dPt><c:idx val=\"2\"/><c:marker><c:symbol val=\"x\"/></c:marker>" +
             ext + "</c:dPt><c:dLbls><c:dLbl><c:idx val=\"1\"/><c:delete val=\"1\"/>" + ext +
             "</c:dLbl><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:dLblPos val=\"t\"/>"
             "<c:showVal val=\"1\"/><c:separator>, </c:separator><c:showLeaderLines val=\"1\"/>"
             "<c:leaderLines/>" +
             ext +
             "</c:dLbls><c:trendline><c:name>Fit</c:name><c:trendlineType val=\"poly\"/>"
             "<c:order val=\"2\"/><c:forward val=\"1.5\"/><c:dispEq val=\"1\"/>"
             "<c:trendlineLbl><c:numFmt formatCode=\"General\" sourceLinked=\"0\"/>"
             "</c:trendlineLbl>" +
             ext +
             "</c:trendline><c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"both\"/>"
             "<c:errValType val=\"cust\"/><c:plus><c:numRef><c:f>Sheet1!$A$1</c:f>"
             "</c:numRef></c:plus><c:minus><c:numLit><c:ptCount val=\"1\"/></c:numLit>"
             "</c:minus>" +
             ext +
             "</c:errBars></c:ser><c:upDownBars><c:gapWidth val=\"150\"/><c:upBars/>"
             "<c:downBars/>" +
             ext +
             "</c:upDownBars><c:marker val=\"1\"/></c:lineChart><c:dTable>"
             "<c:showKeys val=\"0\"/>" +
             ext + "</c:dTable>",
         "", ""},
        {"<c:surface3DChart><c:ser>" + ser +
             "</c:ser><c:bandFmts><c:bandFmt><c:idx val=\"0\"/></c:bandFmt></c:bandFmts>"
             "</c:surface3DChart><c:ofPieChart><c:ofPieType val=\"bar\"/><c:custSplit>"
             "<c:secondPiePt val=\"3\"/><c:secondPiePt val=\"1\"/></c:custSplit></c:ofPieChart>",
         "<c:pivotFmts><c:pivotFmt><c:idx val=\"0\"/><c:dLbl><c:idx val=\"0\"/>"
         "<c:showVal val=\"1\"/></c:dLbl></c:pivotFmt><c:pivotFmt><c:idx val=\"1\"/>"
         "</c:pivotFmt></c:pivotFmts><c:view3D><c:rotX val=\"15\"/><c:hPercent val=\"100\"/>"
         "<c:rAngAx val=\"1\"/>" +
             ext + "</c:view3D><c:floor><c:thickness val=\"0\"/>" + ext +
             "</c:floor><c:sideWall/><c:backWall><c:pictureOptions>"
             "<c:pictureFormat val=\"stack\"/></c:pictureOptions></c:backWall>",
         ""},
        {"<c:layout/>", "",
         "<c:lang val=\"sv-SE\"/><mc:AlternateContent xmlns:c=\"http://schemas.openxmlformats.org/"
         "drawingml/2006/chart\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-"
         "compatibility/2006\"><mc:Choice Requires=\"c14\" xmlns:c14=\"http://"
         "schemas.microsoft.com/office/drawing/2007/8/2/chart\"><c14:style val=\"102\">"
         "</c14:style></mc:Choice><mc:Fallback><c:style "
         "val=\"2\"></c:style></mc:Fallback></mc:AlternateContent>"
         "<c:clrMapOvr bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
         "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
         "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/><c:pivotSource>"
         "<c:name>[a.xlsx]P!T</c:name><c:fmtId val=\"0\"/>" +
             ext + ext +
             "</c:pivotSource><c:protection><c:chartObject val=\"0\"/>"
             "<c:selection val=\"1\"/></c:protection>"},
    };
    // This follows the chart element in every case. The header text contains an escaped ampersand
    // and escaped quotes, which must come back escaped in the same way.
    const std::string tail =
        "<c:externalData r:id=\"rId3\"><c:autoUpdate val=\"0\"/></c:externalData>"
        "<c:printSettings><c:headerFooter "
        "alignWithMargins=\"0\"><c:oddHeader>&amp;L&amp;&quot;Arial"
        "&quot;x</c:oddHeader></c:headerFooter><c:pageMargins l=\"0.7\" r=\"0.7\" t=\"0.75\" "
        "b=\"0.75\" header=\"0.3\" footer=\"0.3\"/><c:pageSetup paperSize=\"1\" "
        "orientation=\"default\"/><c:legacyDrawingHF r:id=\"rId2\"/></c:printSettings>";
    for (const Case& c : cases) {
        std::string in = std::string(kHead) + c.Space + "<c:chart>" + c.Chart + "<c:plotArea>" +
                         c.PlotArea + "</c:plotArea></c:chart>" + tail + "</c:chartSpace>";
        std::vector<std::string> reports;
        std::string out = RoundTrip(in, &reports);
        // Cuts off the XML declaration, so both texts begin at the root element.
        auto body = [](const std::string& AXml) { return AXml.substr(AXml.find("<c:chartSpace")); };
        std::string want = body(in);
        // The writer declares what the root declared, so compare from the first child on.
        EXPECT_EQ(want.substr(want.find('>') + 1), body(out).substr(body(out).find('>') + 1));
        // The message is evaluated only when the check fails, that is, when there is at least one
        // report, so front() is never called on an empty list.
        EXPECT_TRUE(reports.empty()) << reports.front();
    }
}

// Made by code: a label or point without an index, margins never given: reported, and no
// marker value reaches the part.
TEST(ChartPart, RequiredValuesMissingInCodeAreReportedNotInvented) {
    TVRKDocXLSXChart doc;
    std::vector<std::string> reports;
    doc.Errors().SetErrorEvent(
        [&reports](TVrkPErrors* AErrors) { reports.push_back(AErrors->LastErrorText()); });
    TCT_ChartSpace* space = doc.Root().CreateDefault();
    TCT_PlotArea* plot = space->CreateDefault()->CreateDefault();
    // The series is added straight to the list and not through AddSerie, so no source range is
    // involved.
    TCT_BarSer* ser = plot->Create_BarChart()->FEG_BarChartShared.FSerVrkList.Add();
    // The label gets a delete flag and the point on the next line a bubble flag, but neither gets
    // an index. These are the two missing indexes counted at the end.
    ser->Create_DLbls()->FDLblVrkList.Add()->Create_Delete()->FVal = true;
    ser->FDPtVrkList.Add()->Create_Bubble3D()->FVal = false;
    TCT_PageMargins* margins = space->Create_PrintSettings()->Create_PageMargins();
    // Only the left margin is set. Right, top, bottom, header and footer stay unset, which makes
    // the five missing margins.
    margins->FL = 0.5;
    ser->FTrendlineVrkList.Add();
    ser->FErrBarsVrkList.Add();
    std::string out = Save(doc);
    EXPECT_EQ(std::string::npos, out.find("nan")) << out;
    EXPECT_EQ(std::string::npos, out.find("2147483632")) << out;
    EXPECT_NE(std::string::npos, out.find("<c:pageMargins l=\"0.5\"/>")) << out;
    // A trendline and error bars made by code carry their required types (empty: the defaults).
    EXPECT_NE(std::string::npos, out.find("<c:trendline><c:trendlineType/></c:trendline>")) << out;
    EXPECT_NE(std::string::npos, out.find("<c:errBars><c:errBarType/><c:errValType/></c:errBars>"))
        << out;
    int missing = 0;
    // Only reports with this wording are counted, so other kinds of report do not disturb the
    // total. Changing the message text in the library would bring the count to zero.
    for (const std::string& r : reports)
        missing += r.find("Missing value") != std::string::npos;
    EXPECT_EQ(missing, 2 + 5) << out; // two indexes, five margins
}

// The colour-mapping override holds one of its two alternatives: setting one drops the other.
TEST(ChartPart, ColourMappingOverrideWritesTheOneAlternativeItHolds) {
    TVRKDocXLSXChart doc;
    TCT_ColorMappingOverride over(&doc);
    over.Create_A_OverrideClrMapping()->FBg1 = stcsiLt1;
    // The override mapping was created first and even has a value set. Creating the master mapping
    // must discard it, or the element would be written with two children.
    over.Create_A_MasterClrMapping();
    // The object is written by itself here, without a document to save it, so the test makes the
    // calls for checking, writing and flushing on its own.
    over.CheckAssigned();
    rtl::TMemoryStream stream;
    TVrkWriteXML w;
    w.SaveToStream(&stream);
    VrkWriteChild(w, over, "a:clrMapOvr");
    // The flush has to come before the stream is read, so that no text is still waiting in the
    // writer.
    w.Flush();
    std::string text = Flat(stream.DataString());
    EXPECT_NE(std::string::npos, text.find("<a:clrMapOvr><a:masterClrMapping/></a:clrMapOvr>"))
        << text;
}
