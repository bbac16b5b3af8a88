// The plot area's default builders and the assembly of a whole chart from a range: groups and
// their settings, series per kind, axes tied by id, replaced groups taking their axes along.
#include "spreadsheet/schema/chart/ChartBuild.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "tests/spreadsheet/schema/chart/ChartTestText.h"
#include "tests/spreadsheet/schema/chart/FakeCells.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace chart;
using chart::test::Count;
using chart::test::Flat;
using chart::test::TFakeCells;

namespace {

// Sheet1!$B$1:$D$10.
TFakeCells Data() {
    // The numbers count from zero, column before row: 1, 0 is B1 and 3, 9 is D10. That gives three
    // columns and ten rows, from which the series counts expected below follow.
    return TFakeCells("Sheet1", 0, 1, 0, 3, 9);
}

// The whole chart goes through BuildChart and is saved. Flat is applied because the searches below
// expect neighbouring tags with nothing between them.
std::string Build(TChartBuildKind AKind, bool AFirstIsName = true) {
    TVRKDocXLSXChart doc;
    BuildChart(doc, AKind, Data(), AFirstIsName);
    return Flat(doc.SaveToString());
}

// The text between the first AFrom and the next ATo after it.
std::string Between(const std::string& AText, const std::string& AFrom, const std::string& ATo) {
    // The search for ATo begins where AFrom begins, so ATo must not occur inside AFrom. Both marks
    // are part of the result. Without AFrom the result is empty, and without ATo it runs to the
    // end of the text.
    auto i = AText.find(AFrom);
    if (i == std::string::npos) return {};
    auto j = AText.find(ATo, i);
    return AText.substr(i, j == std::string::npos ? std::string::npos : j + ATo.size() - i);
}

} // namespace

TEST(ChartBuild, BarChartInAFreshDocument) {
    std::string xml = Build(cbkBar);
    EXPECT_NE(xml.find("<c:barDir val=\"col\"/>"), std::string::npos);
    // The closing tag is part of the pattern, so the two ids must be the last children of the
    // group, the category axis before the value axis.
    EXPECT_NE(xml.find("<c:axId val=\"1001\"/><c:axId val=\"1002\"/></c:barChart>"),
              std::string::npos);
    std::string cat = Between(xml, "<c:catAx>", "</c:catAx>");
    EXPECT_NE(cat.find("<c:axId val=\"1001\"/>"), std::string::npos);
    // Each axis names the other: 1001 crosses 1002 here, and the value axis below crosses 1001.
    EXPECT_NE(cat.find("<c:crossAx val=\"1002\"/>"), std::string::npos);
    EXPECT_NE(cat.find("<c:axPos val=\"b\"/>"), std::string::npos);
    std::string val = Between(xml, "<c:valAx>", "</c:valAx>");
    EXPECT_NE(val.find("<c:axId val=\"1002\"/>"), std::string::npos);
    EXPECT_NE(val.find("<c:crossAx val=\"1001\"/><c:crosses val=\"autoZero\"/>"
                       "<c:crossBetween val=\"between\"/>"),
              std::string::npos);
    EXPECT_NE(val.find("<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>"), std::string::npos);
    EXPECT_LT(xml.find("<c:catAx>"), xml.find("<c:valAx>"));
    // Named by the header row, values below it; references only.
    EXPECT_NE(xml.find("<c:tx><c:strRef><c:f>'Sheet1'!$B$1</c:f></c:strRef></c:tx>"),
              std::string::npos);
    // With row 1 taken as names, the values of the third series start at row 2 of column D.
    EXPECT_NE(xml.find("<c:f>'Sheet1'!$D$2:$D$10</c:f>"), std::string::npos);
    EXPECT_EQ(Count(xml, "Cache"), 0);
}

TEST(ChartBuild, DoughnutHasItsHoleAndNoAxes) {
    std::string xml = Build(cbkDoughnut);
    EXPECT_NE(xml.find("<c:holeSize val=\"50\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<c:varyColors val=\"1\"/>"), std::string::npos);
    // "Ax>" ends the tags of category, value and series axes alike, so one search rules out all
    // three.
    EXPECT_EQ(xml.find("Ax>"), std::string::npos);
    EXPECT_EQ(xml.find("<c:firstSliceAng"), std::string::npos); // 0 is the default
}

TEST(ChartBuild, ScatterXAxisAtTheBottomWithoutGridlines) {
    std::string xml = Build(cbkScatter);
    std::string x = Between(xml, "<c:valAx>", "</c:valAx>");
    // Both scatter axes are c:valAx, so the second is looked for from the closing tag of the
    // first. If there were no such tag, substr would throw and the test would fail there.
    std::string y = Between(xml.substr(xml.find("</c:valAx>")), "<c:valAx>", "</c:valAx>");
    EXPECT_NE(x.find("<c:axPos val=\"b\"/>"), std::string::npos);
    // An empty x would pass this check too; the position check before it is what shows that the
    // axis was found.
    EXPECT_EQ(x.find("majorGridlines"), std::string::npos);
    EXPECT_NE(y.find("<c:axPos val=\"l\"/>"), std::string::npos);
    EXPECT_NE(y.find("<c:majorGridlines/>"), std::string::npos);
    EXPECT_NE(x.find("<c:crossAx val=\"1002\"/>"), std::string::npos);
    EXPECT_NE(y.find("<c:crossAx val=\"1001\"/>"), std::string::npos);
    // Two series over the x values of the first column; the required style is written.
    EXPECT_EQ(Count(xml, "<c:xVal><c:numRef><c:f>'Sheet1'!$B$2:$B$10</c:f>"), 2);
    EXPECT_NE(xml.find("<c:scatterStyle val=\"marker\"/>"), std::string::npos);
}

TEST(ChartBuild, SurfaceChartsHaveBandsAndThreeAxes) {
    for (TChartBuildKind kind : {cbkSurface, cbkSurface3D}) {
        std::string xml = Build(kind);
        SCOPED_TRACE(ChartBuildKindName(kind));
        // The end mark stops before "Chart" or "3DChart", so it fits the closing tag of either
        // kind.
        std::string group = Between(
            xml, kind == cbkSurface ? "<c:surfaceChart>" : "<c:surface3DChart>", "</c:surface");
        EXPECT_EQ(Count(group, "<c:axId "), 3);
        EXPECT_EQ(Count(group, "<c:ser>"), 3);
        // Counted over the whole document: the three ids named by the group must be matched by
        // exactly three axis elements.
        EXPECT_EQ(Count(xml, "<c:catAx>") + Count(xml, "<c:valAx>") + Count(xml, "<c:serAx>"), 3);
        std::string ser = Between(xml, "<c:serAx>", "</c:serAx>");
        EXPECT_NE(ser.find("<c:crossAx val=\"1002\"/>"), std::string::npos); // the value axis
        // Comparing two truth values checks both directions: the view must be there for the 3-D
        // kind and absent for the flat one.
        EXPECT_EQ(xml.find("<c:view3D>") != std::string::npos, kind == cbkSurface3D);
    }
}

// Every kind: its group, its number of series and axes, a 3-D view for the 3-D kinds.
TEST(ChartBuild, EveryKind) {
    struct Case {
        TChartBuildKind Kind;
        const char* Group;
        int Series, Axes;
    };
    // The series counts come from B1:D10 with its first row as header. Most kinds make one series
    // per column, so 3. Scatter spends column B on x values, which leaves 2. Bubble takes row 2 as
    // x values and rows 3 to 10 as four pairs, so 4.
    const Case cases[] = {
        {cbkBar, "c:barChart", 3, 2},           {cbkBar3D, "c:bar3DChart", 3, 2},
        {cbkArea, "c:areaChart", 3, 2},         {cbkArea3D, "c:area3DChart", 3, 2},
        {cbkLine, "c:lineChart", 3, 2},         {cbkLine3D, "c:line3DChart", 3, 2},
        {cbkRadar, "c:radarChart", 3, 2},       {cbkScatter, "c:scatterChart", 2, 2},
        {cbkPie, "c:pieChart", 3, 0},           {cbkPie3D, "c:pie3DChart", 3, 0},
        {cbkDoughnut, "c:doughnutChart", 3, 0}, {cbkOfPie, "c:ofPieChart", 3, 0},
        {cbkSurface, "c:surfaceChart", 3, 3},   {cbkSurface3D, "c:surface3DChart", 3, 3},
        {cbkBubble, "c:bubbleChart", 4, 2},
    };
    for (const Case& c : cases) {
        TChartBuildKind parsed{};
        // The name must survive a round trip through both functions. The result is preset to the
        // zero value, so a parser that returned true without setting it would be noticed for kinds
        // with another value.
        ASSERT_TRUE(ChartBuildKindFromName(ChartBuildKindName(c.Kind), parsed));
        EXPECT_EQ(parsed, c.Kind);
        std::string xml = Build(c.Kind);
        SCOPED_TRACE(c.Group);
        EXPECT_EQ(Count(xml, std::string("<") + c.Group + ">"), 1);
        EXPECT_EQ(Count(xml, "<c:ser>"), c.Series);
        // An axis element contributes "Ax>" twice, by its opening and its closing tag, hence the
        // halving: three axes give 6 / 2 = 3. References such as c:crossAx carry an attribute
        // after the name and are not counted.
        EXPECT_EQ(Count(xml, "Ax>") / 2, c.Axes);
        bool threeD = std::string(c.Group).find("3D") != std::string::npos;
        EXPECT_EQ(xml.find("<c:rAngAx val=\"1\"/>") != std::string::npos, threeD);
        // Only the bar kinds name their series by the header row; the others leave it out.
        bool bar = c.Kind == cbkBar || c.Kind == cbkBar3D;
        EXPECT_EQ(xml.find("<c:tx>") != std::string::npos, bar);
        if (c.Kind != cbkBubble) {
            // "$1<" is the end of a reference to row 1, as in $B$1</c:f>; $B$10 does not match it.
            // Bar kinds must have such a reference for their names, the others must not touch the
            // header row.
            EXPECT_EQ(xml.find("$1<") == std::string::npos, !bar);
        }
    }
    EXPECT_NE(Build(cbkOfPie).find("<c:gapWidth val=\"100\"/><c:serLines/>"), std::string::npos);
    // Bubble series by rows: x values of row 2, y values and sizes of the following pairs.
    std::string bubble = Build(cbkBubble);
    // All four series share the same x row, so the reference appears once for each.
    EXPECT_EQ(Count(bubble, "<c:xVal><c:numRef><c:f>'Sheet1'!$B$2:$D$2</c:f>"), 4);
    EXPECT_NE(bubble.find("<c:bubbleSize><c:numRef><c:f>'Sheet1'!$B$10:$D$10</c:f>"),
              std::string::npos);
    TChartBuildKind k{};
    EXPECT_FALSE(ChartBuildKindFromName("stock", k));
    // Mixed case shows that names are matched without regard to case.
    EXPECT_TRUE(ChartBuildKindFromName("BAR3d", k));
    EXPECT_EQ(k, cbkBar3D);
}

// A second bar group replaces the first and takes the axes only it named along.
TEST(ChartBuild, BuildingTwiceOnOnePlotAreaLeavesTwoAxes) {
    TVRKDocXLSXChart doc;
    // The chart is made by hand because AddChart works on an existing one, so it can be called
    // twice on the same plot area.
    TCT_Chart* chart = doc.Root().CreateDefault()->CreateDefault();
    AddChart(*chart, cbkBar, Data(), true);
    AddChart(*chart, cbkBar, Data(), true);
    std::string xml = Flat(doc.SaveToString());
    EXPECT_EQ(Count(xml, "<c:barChart>"), 1);
    // If the axes of the first group stayed behind, there would be four here.
    EXPECT_EQ(Count(xml, "<c:catAx>") + Count(xml, "<c:valAx>"), 2);
    EXPECT_EQ(Count(xml, "<c:ser>"), 3);

    // An axis another group still names stays.
    TCT_PlotArea* plot = chart->FPlotArea.get();
    TCT_LineChart* line = plot->CreateDefaultLineChart();
    // The line group names the same ids as the bar group, so both axes now have two users.
    line->FAxIdVrkList.Add()->FVal = 1001;
    line->FAxIdVrkList.Add()->FVal = 1002;
    // This replaces the bar group again, but 1001 and 1002 are still named by the line group and
    // must survive.
    plot->CreateDefaultBarChart();
    xml = Flat(doc.SaveToString());
    EXPECT_EQ(Count(xml, "<c:catAx>") + Count(xml, "<c:valAx>"), 2);
}

TEST(ChartBuild, ARangeTooSmallIsRefusedAndLeavesNothing) {
    TVRKDocXLSXChart doc;
    // Row 1 alone is used up by the names, which leaves no row for values.
    TFakeCells oneRow("Sheet1", 0, 1, 0, 3, 0);
    EXPECT_THROW(BuildChart(doc, cbkBar, oneRow, true), xls::EXLSError);
    EXPECT_EQ(doc.GetChartSpace(), nullptr);
    // Without a header, row 1 holds the x values and only row 2 remains, while a bubble series
    // needs a row of y values and a row of sizes.
    TFakeCells twoRows("Sheet1", 0, 1, 0, 3, 1);
    EXPECT_THROW(BuildChart(doc, cbkBubble, twoRows, false), xls::EXLSError);
    EXPECT_EQ(doc.GetChartSpace(), nullptr);
    // One column: scatter pairs it with itself.
    TFakeCells column("Sheet1", 0, 1, 0, 1, 9);
    // The document that refused two builds is used again here, so a refusal must also leave it fit
    // for a later build.
    BuildChart(doc, cbkScatter, column, false);
    std::string xml = Flat(doc.SaveToString());
    EXPECT_EQ(Count(xml, "<c:ser>"), 1);
    // The one series names the column twice, once for x and once for y. No row is lost to a header
    // because AFirstIsName is false.
    EXPECT_EQ(Count(xml, "'Sheet1'!$B$1:$B$10"), 2);
}

TEST(ChartBuild, SheetRangesForReferences) {
    struct Case {
        const char* Text;
        const char* Ref; // nullptr: refused
    } cases[] = {
        {"Sheet1!B1:D10", "'Sheet1'!$B$1:$D$10"},
        {"'Sheet1'!$B$1:$D$10", "'Sheet1'!$B$1:$D$10"},
        {"'It''s'!C3", "'It''s'!$C$3"},
        {"'Sales 2026'!A1:A2", "'Sales 2026'!$A$1:$A$2"},
        {"B1:D10", nullptr},
        {"!B1", nullptr},
        {"''!B1", nullptr},
        {"'a'b'!B1", nullptr},
        {"Sheet1!B1:ZZZZ10", nullptr},
        {"Sheet1!", nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<xls::TXLSRelCells> r = ParseSheetRange(c.Text);
        // Checks acceptance and refusal in one comparison. Refused texts include a missing or
        // empty sheet name, a single quote inside a quoted name, a column beyond the sheet's limit
        // and a missing cell.
        EXPECT_EQ(r != nullptr, c.Ref != nullptr) << c.Text;
        // EXPECT_EQ does not stop the test, so both pointers are checked before they are used.
        if (r && c.Ref) {
            EXPECT_EQ(r->GetRefAbs(), c.Ref) << c.Text;
        }
    }
}
