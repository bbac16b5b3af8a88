// Gauges, grids, the chart, in-drawing controls and the selection set.
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIText.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Holds a fresh drawing and its root for each test, into which the tests put charts, gauges, grids
// and controls. The axis tests call the calculation directly with plain numbers; the chart tests
// then run Calculate with a fixed text measure and read the resulting layout. Gauge, grid and
// control tests mostly check the parts an object creates by itself, their defaults and how they
// are found by id. The selection test follows one rectangle through notification, moving and
// copying.
class GaugesTest : public ::testing::Test {
protected:
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
};

// ---- Axes ------------------------------------------------------------------------------------

TEST(ChartAxis, NiceSteps) {
    // From start, n - 1 steps must reach max: 0 to 87 with 5 ticks gives 4 * 25 = 100. For -3 to 7
    // with 3 ticks, a step of 5 from -5 would end at 5, so the step is 7 and the ticks are -7, 0
    // and 7. An empty range is centred: 5 with 5 ticks runs from 3 to 7.
    const struct {
        double min, max;
        int n;
        double step, start;
    } cases[] = {
        {0, 87, 5, 25, 0},
        {-3, 7, 3, 7, -7},
        {5, 5, 5, 1, 3},
        {12, 48, 4, 20, 0},
        {0, 100, 4, 35, 0},
        // Fewer than three ticks count as three: the range is covered and the calculation ends.
        {0, 100, 1, 50, 0},
        {0, 100, 0, 50, 0},
        {0, 100, -3, 50, 0},
        {-3, 42, 2, 45, -45},
        // A range too small for a power of ten (subnormal numbers) takes the empty range's step.
        {0, 1e-323, 3, 1, -1},
        // A range wider than the largest double is measured in parts.
        {-1e308, 1e308, 3, 1e308, -1e308},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a result left from the case before cannot pass.
        double step = 0, start = 0;
        QvGDICalculateAxis(c.min, c.max, c.n, step, start);
        EXPECT_DOUBLE_EQ(step, c.step) << c.min << ".." << c.max << " n=" << c.n;
        EXPECT_DOUBLE_EQ(start, c.start) << c.min << ".." << c.max << " n=" << c.n;
    }
    // The result is the power of ten at or below the number; zero has none and takes 1.
    EXPECT_EQ(QvGDIGetMan10(0.034), 0.01);
    EXPECT_EQ(QvGDIGetMan10(250), 100);
    EXPECT_EQ(QvGDIGetMan10(0), 1);
}

TEST(ChartAxis, LabelFormatsAcceptOneNumberConversionOnly) {
    // The expected text uses the user's decimal separator, so the test also holds where that is a
    // comma.
    const std::string sep(1, rtl::TFormatSettings::User().DecimalSeparator);
    EXPECT_EQ(QvGDIFormatAxisLabel("%.0f", 12.6), "13");
    EXPECT_EQ(QvGDIFormatAxisLabel("%.2f kg", 1.5), "1" + sep + "50 kg");
    EXPECT_EQ(QvGDIFormatAxisLabel("%d%%", 42.4), "42%");
    // The label has one number to offer. Formats that ask for text, a second number or a star
    // width, or that are cut short, are not used, and the number is written plainly.
    for (const char* bad : {"%s%s%n", "%n", "%.0f %.0f", "%x", "%*d", "%1000.0f", "%.f", "x%"})
        EXPECT_EQ(QvGDIFormatAxisLabel(bad, 7), "7") << bad;
}

TEST_F(GaugesTest, ChartsOfAnyHeightEndWithOrderedAxes) {
    // Zero and negative heights leave no room for ticks, yet the axis must still have at least
    // two.
    for (double height : {0.0, 1.0, 60.0, 75.0, 76.0, 10000.0, -50.0}) {
        TQvGDIChartObject* chart = root->AddChart(0, 0, 300, height);
        TQvGDIChartSerie* s = chart->Series().Add(qgskLine);
        s->AddXY(0, -3, "");
        s->AddXY(1, 42, "");
        // Every text measures 10 x 10, which keeps the layout independent of installed fonts.
        chart->Calculate(
            [](const std::string&, const TQvGDIFont&, double& w, double& h) { w = 10, h = 10; });
        ASSERT_GE(chart->YAxis().Count(), 2) << height;
        for (int i = 1; i < chart->YAxis().Count(); ++i)
            EXPECT_LT(chart->YAxis().GetValues(i - 1).FValue, chart->YAxis().GetValues(i).FValue)
                << height;
        // The first and last ticks must enclose the data, -3 to 42.
        EXPECT_LE(chart->YAxis().First().FValue, -3) << height;
        EXPECT_GE(chart->YAxis().Last().FValue, 42) << height;
    }
}

TEST_F(GaugesTest, ANewTickAfterAHugeFrequencyTakesTheLargestInteger) {
    TQvGDITicks& ticks = root->AddArcScale()->Ticks();
    // A tick added without arguments derives its frequency from the last one. Here that would pass
    // 2147483647, so it stops at the limit; the negative case below stops at the other end.
    ticks.Add("huge", 2000000000);
    EXPECT_EQ(ticks.Add()->Frequency->Value(), INT32_MAX);
    ticks.Add("low", -2000000000);
    EXPECT_EQ(ticks.Add()->Frequency->Value(), INT32_MIN);
}

TEST_F(GaugesTest, TallChartsHaveABoundedYAxis) {
    // The tick count follows the height, and 3e9 is already beyond a 32-bit integer. The upper
    // bound keeps such a chart from making ticks without end.
    for (double height : {1e8, 3e9, 1e12}) {
        TQvGDIChartObject* chart = root->AddChart(0, 0, 300, height);
        TQvGDIChartSerie* s = chart->Series().Add(qgskLine);
        s->AddXY(0, -3, "");
        s->AddXY(1, 42, "");
        chart->Calculate(
            [](const std::string&, const TQvGDIFont&, double& w, double& h) { w = 10, h = 10; });
        EXPECT_GE(chart->YAxis().Count(), 3) << height;
        EXPECT_LE(chart->YAxis().Count(), 1000) << height;
    }
}

TEST_F(GaugesTest, ChartLayoutAndSeries) {
    TQvGDIChartObject* chart = root->AddChart();
    // The sixth colour equals the first: the palette has five entries and starts over.
    const uint32_t colours[] = {0xEE4035, 0xF37736, 0xFDF498, 0x7BC043, 0x0392CF, 0xEE4035};
    for (uint32_t c : colours)
        EXPECT_EQ(chart->Series().Add(qgskLine)->Fill()->Color()->Value(), c);
    chart->ClearChart();
    // AddObj gives a sample series of ten bars with x from 0 to 9, unlike Add, which the code
    // below fills itself.
    TQvGDIChartSerie* sample = chart->Series().AddObj();
    EXPECT_EQ(sample->Kind(), qgskBar);
    ASSERT_EQ(sample->Count(), 10);
    EXPECT_EQ(sample->Items(9)->FX, 9);
    chart->ClearChart();

    // Hidden axis values and zero text sizes leave the plot area free of label space, so its size
    // can be given exactly.
    chart->XAxis().ShowValues->SetAsBoolean(false);
    chart->YAxis().ShowValues->SetAsBoolean(false);
    chart->YAxis().AutoScale->SetAsBoolean(false);
    TQvGDIChartSerie* line = chart->Series().Add(qgskLine);
    for (int x = 0; x < 4; ++x)
        line->AddXY(x, x * 10, "");
    chart->Calculate(
        [](const std::string&, const TQvGDIFont&, double& w, double& h) { w = h = 0; });
    EXPECT_EQ(chart->RcChart().Width, 280);
    EXPECT_EQ(chart->RcChart().Height, 180);
    EXPECT_EQ(chart->MarkerSize(), 2);
    ASSERT_EQ(chart->YAxis().Count(), 4);
    // Without auto scale the data's 0 to 30 does not set the range. Four ticks with a step of 35
    // end at 3 * 35 = 105, as in the 0 to 100 case of NiceSteps.
    EXPECT_EQ(chart->YAxis().Last().FValue, 105);
    EXPECT_DOUBLE_EQ(chart->YTranslate().Scale, 180.0 / 105);
    ASSERT_EQ(chart->XAxis().Count(), 4);
    // Four points leave three gaps over 280, about 93.3 each; the tolerance of 1 allows for whole
    // pixels.
    EXPECT_NEAR(chart->XAxis().GetValues(1).FPx - chart->XAxis().GetValues(0).FPx, 280.0 / 3, 1);
    // DBL_MAX marks a position without a label of its own and gives "~".
    EXPECT_EQ(chart->GetXLabel(DBL_MAX), "~");
    EXPECT_TRUE(chart->Calculated());
    line->Update(0, 5); // a value change of the chart makes the layout stale
    EXPECT_FALSE(chart->Calculated());
}

// ---- Gauges ----------------------------------------------------------------------------------

TEST_F(GaugesTest, TicksAndPointers) {
    TQvGDIArcScaleObject* scale = root->AddArcScale();
    scale->ObjectId()->SetAsString("gauge1");
    double x1, y1, x2, y2;
    scale->GetBounds(x1, y1, x2, y2);
    EXPECT_EQ(x1, -100);
    EXPECT_EQ(y2, 100);
    EXPECT_EQ(scale->Fill()->Color()->Value(), 0xFDF9DAu);

    TQvGDITicks& ticks = scale->Ticks();
    ticks.Add();
    ticks.Add();
    ticks.Add();
    EXPECT_EQ(ticks.Items(2)->Frequency->Value(), 250);
    EXPECT_EQ(ticks.Items(2)->Length->GetAsFloat(), 5);
    // Only the first default tick carries text; a TextEnd of 0 goes with GetHasText being false.
    EXPECT_EQ(ticks.Items(0)->TextEnd->GetAsFloat(), 100);
    EXPECT_EQ(ticks.Items(1)->TextEnd->GetAsFloat(), 0);
    EXPECT_FALSE(ticks.Items(1)->GetHasText());
    EXPECT_EQ(ticks.Add("major", 40)->Frequency->Value(), 40);
    // Applied after the ticks exist, since it changes their lengths and strokes in place.
    scale->SetDefault();
    EXPECT_EQ(ticks.Items(0)->Length->GetAsFloat(), 15);
    EXPECT_EQ(ticks.Items(0)->Stroke()->Width()->GetAsFloat(), 2.5);

    TQvGDIPointers& pointers = scale->Pointers();
    // Pointer2 is left out on purpose: the next made id must fill the gap, as counting on from two
    // pointers would give the taken Pointer3.
    pointers.Add("Pointer1");
    pointers.Add("Pointer3");
    TQvGDIPointer* second = pointers.AddObj();
    EXPECT_EQ(second->Id(), "Pointer2");
    // Later pointers are shorter by default: the second has 0.6, the third 0.45.
    EXPECT_DOUBLE_EQ(pointers.Items(1)->Length->GetAsFloat(), 0.6);
    EXPECT_DOUBLE_EQ(second->Length->GetAsFloat(), 0.45);

    // Dotted paths through the scale, with or without its id.
    EXPECT_EQ(scale->FindValue("Pointer1.value"), pointers.Items(0)->Value);
    EXPECT_EQ(scale->FindValue("gauge1.Pointer1.value"), pointers.Items(0)->Value);
    EXPECT_EQ(m.FindValue("GAUGE1", "Pointer2.value"), second->Value);
    // Ticks are found by name too; "major" is the fourth, after the three unnamed ones.
    EXPECT_EQ(scale->FindValue("major.frequency"), ticks.Items(3)->Frequency);
    EXPECT_EQ(scale->FindValue("nobody.value"), nullptr);
    // "cx" is a second name for the same value, and the look-up from value to name gives "x".
    EXPECT_EQ(scale->FindValue("cx"), scale->FindValue("x"));
    EXPECT_EQ(scale->FindValueName(scale->FindValue("cx")), "x");
    EXPECT_EQ(m.FindSubObject("gauge1.Pointer1"), pointers.Items(0));

    TQvGDIRectObject* needle = root->AddRect();
    TQvGDIPointer* shaped = pointers.Add(needle);
    EXPECT_EQ(shaped->Object()->Value(), needle);
    EXPECT_FALSE(needle->Visible()->GetAsBoolean());
    EXPECT_EQ(root->Find(needle), -1); // taken out of the tree, kept by the pointer
}

TEST_F(GaugesTest, LineAndScrollScales) {
    TQvGDILineScaleObject* line = root->AddLineScale(0, 0, 10, 200);
    // A box of 10 x 200 is taller than wide, so the scale is vertical.
    EXPECT_FALSE(line->GetHorizontal());
    EXPECT_EQ(line->Pointers().Count(), 1);
    TQvGDIScrollScaleObject* scroll = root->AddScrollScale(5, 5, 80, 20);
    EXPECT_EQ(scroll->FindValue("value")->GetAsFloat(), 50);
    EXPECT_EQ(scroll->FindValue("width")->GetAsFloat(), 80);
}

// ---- Grid ------------------------------------------------------------------------------------

TEST_F(GaugesTest, GridRowsCellsAndSpreadsheetIds) {
    TQvGDIGridObject* grid = root->AddGrid(0, 0, 300, 100);
    EXPECT_EQ(grid->Count(), 4);
    // Set before SetRowsCols, which builds the cells that take these ids.
    grid->FExcelIDs = true;
    grid->SetRowsCols(2, 3);
    ASSERT_EQ(grid->Count(), 2);
    EXPECT_EQ(grid->GetRows(1)->Count(), 3);
    // Column 2 and row 1 count from zero, which gives C and 2. The look-up below ignores case.
    EXPECT_EQ(grid->GetCells(2, 1)->Id(), "C2");
    EXPECT_EQ(m.Find("c2"), grid->GetCells(2, 1));
    EXPECT_EQ(grid->Cols().size(), 3u);
    EXPECT_EQ(grid->RowCount()->Value(), 2);
    // Past Z the ids go on as spreadsheet columns do, so none repeats.
    TQvGDIRowObject* row = grid->GetRows(1);
    while (row->Count() < 28)
        row->AddCell();
    EXPECT_EQ(row->GetCells(25)->Id(), "Z2");
    EXPECT_EQ(row->GetCells(26)->Id(), "AA2");
    EXPECT_EQ(row->GetCells(27)->Id(), "AB2");
    TQvGDITextObject* text = grid->GetCells(0, 0)->Text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TextValue(), "Cell");
    EXPECT_EQ(text->VAlign()->ValueEnum(), qgvaLeading);

    grid->ColCount()->SetValue(4); // rebuilds the table
    // Row 1 had grown to 28 cells and is back at 4. Cells are fetched anew from here on, because
    // row and text were taken before the rebuild.
    EXPECT_EQ(grid->GetRows(1)->Count(), 4);
    EXPECT_EQ(grid->GetCells(3, 1)->Id(), "D2");
    grid->SetTextColor(0xFF0000);
    EXPECT_EQ(grid->GetCells(1, 0)->Text()->Fill()->Color()->Value(), 0xFF0000u);
}

// ---- Controls --------------------------------------------------------------------------------

TEST_F(GaugesTest, EditAndKeyboard) {
    TQvGDICtrlEditObject* edit = root->AddCtrlEdit();
    // With no character selected (-1) the new one goes to the end of "Edit" and the selection
    // stays empty.
    edit->InsertChar(U'x');
    EXPECT_EQ(edit->Text()->Value(), "Editx");
    EXPECT_EQ(edit->EditCharIndex, -1);
    // AddChar also appends but selects what it added, so the next InsertChar puts '-' in front of
    // the '!'.
    edit->AddChar(U'!');
    EXPECT_EQ(edit->EditCharIndex, 5);
    edit->InsertChar(U'-');
    EXPECT_EQ(edit->Text()->Value(), "Editx-!");
    edit->DelChar(6);
    EXPECT_EQ(edit->Text()->Value(), "Editx-");
    // The text now has six characters, so 5 is the last valid index.
    EXPECT_EQ(edit->EditCharIndex, 5);
    edit->Text()->SetValue("");
    EXPECT_EQ(edit->SelectedChar(), U'\0');

    TQvGDICtrlSpinKeyboardObject* kb = root->AddCtrlSpinKeyboard();
    EXPECT_EQ(kb->ValuesCount(), 37);
    // Valid indexes run from 0 to 36; reading past them throws, while the setters below pull the
    // index into range.
    EXPECT_THROW(kb->GetValues(37), QvGDIException);
    // The argument's case picks the letter set: the same index 11 holds 'A' after a space and 'a'
    // after 'a'.
    kb->SelectKeys(' ');
    EXPECT_EQ(kb->GetValues(11), 'A');
    kb->SelectKeys('a');
    EXPECT_EQ(kb->GetValues(11), 'a');
    kb->SetValues(qvcharSymbol);
    // The euro sign comes right after the dollar sign in the symbol set.
    EXPECT_EQ(kb->GetValues(kb->FindKeyValue('$') + 1), 0x20AC);
    kb->SetSelected(1000);
    EXPECT_EQ(kb->Selected(), 10);
    kb->SetLeftChar(-5);
    EXPECT_EQ(kb->LeftChar(), 0);

    TQvGDICtrlSpinSelectObject* spin = root->AddCtrlSpinSelect();
    EXPECT_EQ(spin->SelectedChar(), U'T');
    spin->Selected()->SetValue(3);
    EXPECT_EQ(spin->SelectedChar(), U' ');
    TQvGDICtrlBarCodeObject* bc = root->AddCtrlBarCode();
    EXPECT_EQ(bc->FindValue("type")->GetAsInteger(), qbct39);
    EXPECT_EQ(bc->FindValue("value")->GetAsString(), "123456");
    EXPECT_EQ(m.FindCtrls().size(), 2u); // edit and spin select; keyboard and barcode are not
}

// ---- Selection -------------------------------------------------------------------------------

TEST_F(GaugesTest, SelectionSet) {
    TQvGDISelections sel;
    std::vector<TQvGDISelectionState> heard;
    sel.AddListener([&](TQvGDISelectionState s) { heard.push_back(s); });
    TQvGDIRectObject* r = root->AddRect(-30, -20, 10, 10);
    EXPECT_EQ(sel.Find(r), -1);
    sel.Add(r);
    sel.Update(r);
    sel.Update(r);
    EXPECT_EQ(heard, (std::vector<TQvGDISelectionState>{qgssAdd, qgssChange, qgssChange}));
    EXPECT_EQ(sel.Count(), 1);
    // The box spans -30 to -20 in x; the selection frame lies 3 outside it on the left and 2 on
    // the right.
    EXPECT_EQ(sel.X2(), -20 + 2); // negative boxes stay negative
    EXPECT_EQ(sel.X1(), -33);
    sel.EndMove(5, 5); // no move under way
    EXPECT_EQ(heard.size(), 3u);
    // The arguments are distances: x goes from -30 to 0 and y from -20 to 0, so (5, 5) now hits.
    sel.BeginEndMove(30, 20);
    EXPECT_EQ(r->X(0), 0);
    EXPECT_TRUE(sel.Hit(5, 5));

    const int before = root->Count();
    sel.RectArray(2, 3, 0, 0, 100, 50);
    // 2 x 3 places make six, and the original fills one of them.
    EXPECT_EQ(root->Count(), before + 5);
    EXPECT_EQ(r->X(0), 0);
    auto* last = static_cast<TQvGDIRectObject*>(root->Last());
    EXPECT_EQ(last->X(0), 100);
    EXPECT_EQ(last->Y(0), 50);
    // One place is already filled by the original, so no copy is added.
    sel.PolarArray(0, 0, 10, 0, 90, 1, false, qgaCenter, qgaCenter);
    EXPECT_EQ(root->Count(), before + 5);
}

} // namespace
