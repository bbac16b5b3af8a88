// Insides of in-drawing controls (list box, spin select, keyboard, key symbols) and the
// painter's control objects, barcode field included, through a recording surface.
#include "RecordingSurface.h"

#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Runs the drawing code of the controls against a surface that records each call, and checks the
// order, coordinates and colours of the calls instead of pixels. The ControlComposites tests call
// the surface's own Draw functions directly; the ControlPaint tests build a drawing in code or
// from SVG and send it through TQvGDIPaintObjects by way of TDrawing::Paint. Expected positions
// rest on the recording surface's simple text metrics, so font sizes are set before drawing.
std::vector<std::string> Items(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back("Item " + std::to_string(i + 1));
    return v;
}

// Keeps the order of the calls, so a comparison with the result also checks what was drawn first.
std::vector<std::string> Texts(const TRecordingSurface& s) {
    std::vector<std::string> out;
    for (const TCall& c : s.Named("TextOut"))
        out.push_back(c.Text);
    return out;
}

// A drawing made in code, painted on a recording surface.
struct TDrawing {
    TQvGDIManager Manager;
    std::unique_ptr<TRecordingSurface> Surface = MakeSurface();
    // Done for every drawing, so no test depends on another one having registered the engine
    // before it.
    TDrawing() { QvGDIRegisterFormulaEngine(); }
    TQvGDIGroupObject* Root() { return Manager.RootSVG(); }
    // Starts from an empty call list, so the result holds one painting only. The reference is to
    // the drawing's own surface: the next Paint() wipes its calls, but vectors already taken from
    // Named() keep theirs.
    TRecordingSurface& Paint() {
        Surface->Calls.clear();
        TQvGDIPaintObjects painter(Surface.get());
        painter.Paint(0, 0, 800, 600, &Manager);
        return *Surface;
    }
};

} // namespace

// ---- Composites --------------------------------------------------------------------------------

TEST(ControlComposites, ListBoxScrollsTheFocusedRowIntoView) {
    struct Case {
        // Values outside the list are brought to its nearest end: -3 focuses the first of the ten
        // items and 99 the last.
        int32_t focused;
        std::vector<std::string> rows; // whole rows, then the partly shown one
        std::string highlighted;
    } cases[] = {
        {5, {"Item 4", "Item 5", "Item 6", "Item 7"}, "Item 6"},
        {-3, {"Item 1", "Item 2", "Item 3", "Item 4"}, "Item 1"},
        {99, {"Item 8", "Item 9", "Item 10"}, "Item 10"},
    };
    for (const Case& c : cases) {
        auto s = MakeSurface();
        s->Font()->SetSize(10); // rows of 14: three whole rows in 50
        // Three rows of 14 fill 42 of the 50 units and a fourth is cut off. Focus 5 has to be the
        // third whole row, so drawing starts at index 5 - 2 = 3, "Item 4". For the last item
        // nothing follows, which leaves three rows.
        s->DrawListBox(0, 0, 100, 50, Items(10), c.focused);
        EXPECT_EQ(Texts(*s), c.rows) << c.focused;
        std::vector<TCall> fills = s->Named("FillRectangle");
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].BrushColor, G_QvGDIControlColors().Focused);
        for (const TCall& t : s->Named("TextOut"))
            if (t.Text == c.highlighted) {
                EXPECT_EQ(t.BrushColor, G_QvGDIControlColors().SelectedText);
                EXPECT_DOUBLE_EQ(t.P[1] - 1, fills[0].P[1]); // text 1 below the row top
            }
        // Every clip that was opened has been closed again; one left open would cut off whatever
        // is drawn next.
        EXPECT_EQ(s->ClipRectDepth, 0);
        EXPECT_EQ(s->Stroke()->Style(), qgssClear);
    }
}

TEST(ControlComposites, SpinSelectRepeatsItsItemsAsAWheel) {
    auto s = MakeSurface();
    s->Font()->SetSize(10);
    s->DrawSpinSelect(0, 0, 100, 100, {"One", "Two", "Three"}, 1, 1);
    std::vector<std::string> t = Texts(*s);
    // Has to stop the test when there are too few texts, because the iterators below reach up to
    // begin() + 5.
    ASSERT_GE(t.size(), 7u);
    EXPECT_EQ(t[0], "Two"); // focused, then below, then above
    // Below the focused index 1 the list runs on past its end: 2, then 0, 1 and 2 again.
    EXPECT_EQ(std::vector<std::string>(t.begin() + 1, t.begin() + 5),
              (std::vector<std::string>{"Three", "One", "Two", "Three"}));
    EXPECT_EQ(s->Named("TextOut")[0].BrushColor, G_QvGDIControlColors().FocusedText);
    EXPECT_EQ(s->ClipRectDepth, 0);
}

TEST(ControlComposites, KeyboardHighlightsTheFocusedCellAndDrawsSymbols) {
    auto s = MakeSurface();
    s->Font()->SetSize(10); // "W" is 5 wide on the recording surface
    std::vector<int32_t> keys{65, 66, 67, 68, 69, 70, qvcharDelete, qvcharUppercase};
    // The last two arguments are the focused key, 4, and the first key shown, 2. The focused cell
    // therefore starts (4 - 2) * 5 = 10 from the left edge, and the keys 65 and 66 are scrolled
    // out.
    s->DrawSpinKeyboard(0, 100, 200, 20, 30, keys, 4, 2);
    std::vector<TCall> fills = s->Named("FillRectangle");
    ASSERT_EQ(fills.size(), 2u);         // background, focused cell
    EXPECT_DOUBLE_EQ(fills[1].P[0], 10); // third cell from the left: 2 * 5
    EXPECT_DOUBLE_EQ(fills[1].P[2], 15);
    EXPECT_EQ(fills[1].BrushColor, G_QvGDIControlColors().KbBkgFocus);
    EXPECT_EQ(s->Named("Line").size(), 2u);              // the delete cross
    EXPECT_EQ(Texts(*s), std::vector<std::string>{"A"}); // the upper-case key
    TCall notch = s->Named("DrawPolygon").at(0);
    // Points are stored as x, y pairs, so P[6] and P[7] are the fourth corner, the tip of the
    // pointer.
    EXPECT_DOUBLE_EQ(notch.P[7], 90); // the pointer 10 above the strip at x 30
    EXPECT_DOUBLE_EQ(notch.P[6], 30);
}

TEST(ControlComposites, OkSymbolIsCentredByTheAlignment) {
    auto s = MakeSurface();
    s->Font()->SetSize(100);
    s->SetTextHAlign(qgaCenter);
    s->SetTextVAlign(qgvaCenter);
    s->DrawSpecialChar(200, 200, qvcharOk);
    // Gets the same point and alignment as the symbol before but is not shifted by them: its box
    // runs from 200 to 300, with the shaft at half height, 250.
    s->DrawSpecialChar(200, 200, qvcharMoveRight);
    TCall ok = s->Named("DrawPolygon").at(0);
    // Centring moves the box of 100 by half its size to 150; the first point of the tick lies 85
    // across and 30 down in it, at 235, 180.
    EXPECT_DOUBLE_EQ(ok.P[0], 200 - 50 + 85);
    EXPECT_DOUBLE_EQ(ok.P[1], 200 - 50 + 30);
    TCall shaft = s->Named("Line").at(0);
    EXPECT_EQ(shaft.P, (std::vector<double>{200, 250, 300, 250})); // box corner on the point
}

// A font of size 0 (from a file) or an empty list draws nothing and returns.
TEST(ControlComposites, ZeroFontAndEmptyListsDrawNothing) {
    auto s = MakeSurface();
    s->Font()->SetSize(0);
    s->DrawSpinSelect(0, 0, 100, 100, {"a", "b"}, 0, 1);
    s->DrawListBox(0, 0, 100, 100, Items(3), 0);
    s->DrawSpinKeyboard(0, 0, 100, 20, 5, {65, 66}, 0, 0);
    s->Font()->SetSize(1e-9); // a wheel that would need 10^11 rows
    s->DrawSpinSelect(0, 0, 100, 100, {"a"}, 0, 1);
    // The list has not been cleared since the surface was made, so the limit covers the calls for
    // font size 0 as well as the tiny font, whose number of rows must be capped.
    EXPECT_LE(s->Calls.size(), 2010u);
    s->Calls.clear();
    // A usable size again, so that the empty lists alone are the reason for drawing nothing.
    s->Font()->SetSize(10);
    s->DrawSpinSelect(0, 0, 100, 100, {}, 0, 1);
    s->DrawListBox(0, 0, 100, 100, {}, 3);
    EXPECT_TRUE(s->Calls.empty());
}

// ---- Painter's control objects -----------------------------------------------------------------

TEST(ControlPaint, BarcodeFieldFromSvgDrawsSolidBarsAndNoText) {
    TDrawing d;
    TQvGDIReadSVG reader(&d.Manager);
    ASSERT_TRUE(reader.LoadFromBytes(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:qv=\"q\" width=\"400\" height=\"200\">"
        "<qv:ctrlBarCode x=\"10\" y=\"10\" width=\"265\" height=\"50\" value=\"123456\" "
        "type=\"4\" fill=\"#00ff00\" stroke=\"#ff0000\" qv:fontColor=\"#0000ff\"/>"
        "<qv:ctrlBarCode x=\"10\" y=\"100\" width=\"265\" height=\"50\" value=\"abc\" "
        "type=\"4\"/></svg>"));
    TRecordingSurface& s = d.Paint();
    std::vector<TCall> bars = s.Named("FillRectangle");
    // Guards the loop, which would pass without checking anything if no bars were drawn.
    ASSERT_GT(bars.size(), 20u);
    for (const TCall& b : bars) {
        // The field asks for a green fill, a red stroke and a blue font, and none of them may
        // reach the bars.
        EXPECT_EQ(b.BrushColor, 0x000000u);
        EXPECT_EQ(b.BrushStyle, qgbsSolid);
        EXPECT_EQ(b.StrokeStyle, qgssClear);
        EXPECT_GT(b.P[0], 10);
        // The field ends at 10 + 265 = 275, and the quiet zones keep the bars strictly inside it.
        EXPECT_LT(b.P[2], 275);
    }
    EXPECT_EQ(Texts(s), std::vector<std::string>{"INVALID"}); // only the refused one
    EXPECT_EQ(s.Named("DrawRectangle").size(), 1u);
}

TEST(ControlPaint, CheckBoxEditAndSpinEdit) {
    TDrawing d;
    auto* unchecked = d.Root()->AddCtrlCheckBox(0, 0, 20, 20);
    auto* checked = d.Root()->AddCtrlCheckBox(30, 0, 20, 20);
    checked->Checked()->SetAsBoolean(true);
    auto* edit = d.Root()->AddCtrlEdit(0, 50, 100, 20);
    edit->Text()->SetAsString("Hello");
    // Puts the caret in front of the first character; it is the third line expected below.
    edit->EditCharIndex = 0;
    auto* spin = d.Root()->AddCtrlSpinEdit(0, 100, 80, 20);
    spin->Value()->SetAsInteger(-15);
    (void)unchecked;
    TRecordingSurface& s = d.Paint();
    std::vector<TCall> lines = s.Named("Line");
    // The unchecked box adds no line, so the indices below start with the checked one.
    ASSERT_EQ(lines.size(), 3u); // two diagonals of the checked box, the caret
    EXPECT_EQ(lines[0].P, (std::vector<double>{30, 0, 50, 20}));
    EXPECT_EQ(lines[1].P, (std::vector<double>{50, 0, 30, 20}));
    EXPECT_EQ(lines[0].StrokeWidth, 2);
    EXPECT_EQ(lines[2].P, (std::vector<double>{2, 50, 2, 70})); // caret before the first char
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"Hello", "-15"}));
    // The third number of a TextOut call is its horizontal alignment; the spin value is set
    // against the trailing edge.
    EXPECT_EQ(s.Named("TextOut")[1].P[2], qgaTrailing);
}

TEST(ControlPaint, ListBoxesInsetByTheirStrokeAndAskForVirtualRows) {
    TDrawing d;
    TQvGDIReadSVG reader(&d.Manager);
    ASSERT_TRUE(reader.LoadFromBytes(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:qv=\"q\" width=\"400\" height=\"200\">"
        "<qv:ctrlListBox x=\"10\" y=\"10\" width=\"100\" height=\"100\" stroke=\"#000000\" "
        "stroke-width=\"4\"/></svg>"));
    auto* list = static_cast<TQvGDICtrlListBoxObject*>(d.Root()->Items(0));
    list->Values()->SetItems({"a", "b"});
    auto* vlist = d.Root()->AddCtrlVirtualListBox(200, 10, 100, 100);
    // The values of a virtual list are objects, one for each row, and here these are simply the
    // two lists at hand.
    vlist->Values() = {list, vlist};
    TRecordingSurface& s = d.Paint();
    std::vector<TCall> clips = s.Named("BeginClipRect");
    ASSERT_EQ(clips.size(), 1u); // the virtual list is empty without a handler
    // Half of the stroke width 4 lies inside the box, so each side moves in by 2: 10 becomes 12
    // and 110 becomes 108.
    EXPECT_EQ(clips[0].P, (std::vector<double>{12, 12, 108, 108}));
    // A handler that changes nothing is enough to fill the list; its rows then show numbered
    // default texts.
    d.Manager.OnVirtualValue = [](TQvGDIObject*, std::string&) {};
    std::vector<std::string> t = Texts(d.Paint());
    // The ordinary list is painted first with its own "a" and "b", so only the last two texts
    // belong to the virtual one.
    EXPECT_EQ(std::vector<std::string>(t.end() - 2, t.end()),
              (std::vector<std::string>{"Item 1", "Item 2"}));
}

TEST(ControlPaint, KeyboardScrollsToTheSelectedKeyAndNeedsNoEdit) {
    TDrawing d;
    auto* kb = d.Root()->AddCtrlSpinKeyboard();
    kb->SetValues(qvcharUppercase);
    kb->SetLeftChar(20);
    kb->SetSelected(12);
    d.Paint(); // no edit object: drawn in its own box, no crash
    // Painting writes to the object: the selected key 12 lies before the first shown key 20, so
    // the strip scrolls back until 12 is leftmost.
    EXPECT_EQ(kb->LeftChar(), 12);
    auto* edit = d.Root()->AddCtrlEdit(0, 10, 100, 20);
    edit->Font()->Size()->SetAsFloat(0);
    kb->Edit = edit;
    d.Paint(); // a font of size 0 draws no keys
    SUCCEED();
}
