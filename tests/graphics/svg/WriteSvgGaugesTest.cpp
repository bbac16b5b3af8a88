// The drawing writer's extension objects: scales with ticks and pointers, charts, grids and the
// drawn controls.
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

namespace {

// Builds small drawings in code, saves them through the SVG writer into memory and searches the
// resulting text for exact fragments. Each test has its own manager, hangs its objects under the
// root drawing, changes some values and then saves once, so a value set after the save would not
// be seen. The fragments fix spelling, attribute order and indentation as well as values, so a
// change to any of these in the writer shows up here.
std::string Save(TQvGDIManager& AManager) {
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&AManager).SaveToStream(out);
    return out.DataString();
}

// Plain substring match, so two attributes side by side in APart also prove that nothing was
// written between them.
bool Has(const std::string& AText, const std::string& APart) {
    return AText.find(APart) != std::string::npos;
}

TEST(WriteSvgGauges, TicksAndPointers) {
    TQvGDIManager m;
    TQvGDIArcScaleObject* s = m.RootSVG()->AddArcScale();
    s->StartAngle()->SetAsFloat(0); // differs from a new scale's 45
    s->Ticks().Add("", 100);
    TQvGDITick* labelled = s->Ticks().Add("", 50);
    // The third label contains the list separator, so it must be quoted to stay one item.
    labelled->List()->SetItems({"0", "50", "1;5", "100"});
    TQvGDIPointer* plain = s->Pointers().Add("p1");
    TQvGDIPointer* hide = s->Pointers().Add("p2");
    hide->OutOfScale->SetValue(qgosHide);
    hide->StartWidth->SetAsFloat(0);
    hide->Line->SetAsBoolean(true);
    (void)plain;
    std::string t = Save(m);
    // The id is made by the drawing, so it is taken from the object rather than spelled out.
    EXPECT_TRUE(Has(t, "<qv:arcScale id=\"" + s->Id() + "\" startAngle=\"0\"")) << t;
    // Frequency, length and text end always (a new tick's follow the tick before it).
    EXPECT_TRUE(Has(t, "\r      <qv:tick frequency=\"100\" length=\"20\" align=\"leading\" "
                       "text-align=\"trailing\" textEnd=\"100\""))
        << t;
    EXPECT_TRUE(Has(t, "<qv:tick frequency=\"50\" length=\"10\" align=\"leading\" "
                       "text-align=\"trailing\" textEnd=\"0\""))
        << t;
    // Only the item holding a semicolon is quoted; in element text its apostrophes become
    // entities.
    EXPECT_TRUE(Has(t, ">0;50;&apos;1;5&apos;;100</qv:tick>"))
        << "labels split as the reader splits: " << t;
    EXPECT_TRUE(Has(t, "<qv:pointer id=\"p1\" length=\"0.8\"/>")) << t;
    EXPECT_TRUE(Has(t, "<qv:pointer id=\"p2\" length=\"0.6\" qv:startWidth=\"0\" "
                       "qv:outOfScale=\"Hide\" qv:arc=\"true\" qv:pointerType=\"1\"/>"))
        << t;
    EXPECT_TRUE(Has(t, "\r      <circle r=")) << "the centre circle inside the scale";
    EXPECT_TRUE(Has(t, "\r    </qv:arcScale>\r")) << t;
}

TEST(WriteSvgGauges, ChartSettingsAxesAndSeries) {
    TQvGDIManager m;
    TQvGDIChartObject* c = m.RootSVG()->AddChart(0, 0, 300, 200);
    c->ShowLegend()->SetAsBoolean(true);
    TQvGDIChartSerie* s = c->Series().Add(qgskLine);
    s->Add(1.23456);
    std::string t = Save(m);
    EXPECT_TRUE(Has(t, "qv:caption=\"Chart Title\"")) << t;
    // Never set by this test: a setting still at its start value is written too.
    EXPECT_TRUE(Has(t, "<qv:chartValue qv:name=\"showTitle\" value=\"false\"/>")) << t;
    EXPECT_TRUE(Has(t, "<qv:chartValue qv:name=\"showLegend\" value=\"true\"/>")) << t;
    EXPECT_TRUE(Has(t, "<qv:chartValue qv:name=\"barMargin\" value=\"0.25\"/>")) << t;
    EXPECT_TRUE(Has(t, "<qv:chartXAxis qv:caption=\"Axis title\"")) << t;
    EXPECT_TRUE(Has(t, "<qv:chartValue qv:name=\"valueFmt\" value=\"%.0f\"/>")) << t;
    EXPECT_TRUE(Has(t, "qv:serieKind=\"line\" qv:serieMarker=\"none\">")) << t;
    EXPECT_TRUE(Has(t, "<qv:chartSerieValue value=\"1.23456\"/>")) << "full precision: " << t;
}

TEST(WriteSvgGauges, GridRowsAndCells) {
    TQvGDIManager m;
    TQvGDIGridObject* g = m.RootSVG()->AddGrid(10, 10, 100, 50);
    g->SetRowsCols(2, 2);
    // The column comes first, then the row: this is the second cell of the first row.
    g->GetCells(1, 0)->HAlign()->SetValue(qgaCenter);
    g->GetRows(1)->Height()->SetAsFloat(40);
    std::string t = Save(m);
    EXPECT_TRUE(Has(t, "<qv:grid id=\"" + g->Id() + "\" x=\"10\" y=\"10\"")) << t;
    // The first row's height and its first cell's alignment were not changed, so both tags are
    // bare.
    EXPECT_TRUE(Has(t, "\r      <qv:row>\r        <qv:cell>\r")) << t;
    EXPECT_TRUE(Has(t, "<qv:cell text-anchor=\"middle\">")) << t;
    EXPECT_TRUE(Has(t, "<qv:row height=\"40\">")) << t;
    size_t rows = 0;
    // A closing tag has a slash after its bracket and does not match, so two rows give a count of
    // 2, not 4.
    for (size_t p = t.find("<qv:row"); p != std::string::npos; p = t.find("<qv:row", p + 1))
        ++rows;
    EXPECT_EQ(rows, 2u);
}

TEST(WriteSvgGauges, DrawnControls) {
    TQvGDIManager m;
    TQvGDIGroupObject* r = m.RootSVG();
    r->AddCtrlCheckBox(1, 2, 10, 10);
    TQvGDICtrlSpinEditObject* se = r->AddCtrlSpinEdit(0, 0, 50, 20);
    se->Value()->SetValue(5);
    se->MaxValue()->SetValue(10);
    TQvGDICtrlListBoxObject* lb = r->AddCtrlListBox(0, 0, 50, 50);
    lb->Values()->SetItems({"a b", "c;d", "e"});
    TQvGDICtrlButtonObject* b = r->AddCtrlButton(0, 0, 40, 20);
    // UTF-8 bytes; the hex escape ends at "k" only because that is no hex digit. A letter from a
    // to f there would be taken into the escape.
    b->Text()->SetValue("\xC3\x85k");
    std::string t = Save(m);
    EXPECT_TRUE(Has(t, "<qv:ctrlCheckBox id=\"" + r->GetItems(0)->Id() +
                           "\" x=\"1\" y=\"2\" width=\"10\" height=\"10\""))
        << t;
    // An unticked box leaves the attribute out instead of writing false.
    EXPECT_FALSE(Has(t, "qv:checked")) << t;
    EXPECT_TRUE(Has(t, "value=\"5\" qv:max=\"10\"")) << t;
    EXPECT_FALSE(Has(t, "qv:min")) << t;
    // A space needs no quoting, a semicolon does; inside this attribute the apostrophes stay bare,
    // unlike in a tick's label text.
    EXPECT_TRUE(Has(t, "values=\"a b;'c;d';e\"")) << t;
    EXPECT_TRUE(Has(t, "qv:text=\"\xC3\x85k\"")) << t;
}

} // namespace
