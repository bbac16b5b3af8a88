// The document view: live fill-in controls from a template, loading that keeps the shown drawing
// on failure, painting options, hit tests and object mouse events.
#include "graphics/controls/QvGDIControlFactory.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIPaintHitTest.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/rtl/Streams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Six placeholders name a kind of control that gets a widget, and the TLabel one names a kind that
// gets none. Tests that count widgets rely on these numbers, so adding a placeholder here means
// changing the expected 6 in them too.
constexpr const char* KTemplate = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" width="600" height="400">
  <rect id="back" x="0" y="0" width="600" height="400" fill="#ffffff"/>
  <qv:control id="edName" x="10" y="20" width="200" height="20" value="TEdit" font-size="10" values="Text = 'Åsa &amp; co'"/>
  <qv:control id="edWeight" x="10" y="50" width="80" height="18" value="TNumberBox" font-size="12"/>
  <qv:control id="memNote" x="10" y="80" width="200" height="60" value="TMemo" font-size="10"/>
  <qv:control id="cbType" x="220" y="20" width="120" height="20" value="TComboEdit" font-size="10" values="Items.Strings = ('EUR' 'SEK')"/>
  <qv:control id="chkCod" x="220" y="50" width="18" height="18" value="TCheckBox" font-size="10" values="IsChecked = True"/>
  <qv:control id="btnSave" x="220" y="80" width="80" height="24" value="TButton" font-size="10" values="Text = 'Spara'"/>
  <qv:control id="lblNone" x="220" y="120" width="80" height="24" value="TLabel" font-size="10"/>
</svg>)svg";

class SvgImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QvGDIRegisterServices(); }
    // The view gets the template's own size, 600 x 400, so a placeholder's coordinates can be
    // compared directly with widget pixels. Error texts collect over a whole test, since nothing
    // clears the list between two loads.
    void SetUp() override {
        View.resize(600, 400);
        View.SetOnError([this](const std::string& AText) { Errors.push_back(AText); });
    }
    bool LoadText(const std::string& AText) {
        rtl::TMemoryStream bytes(AText);
        return View.LoadFromStream(bytes);
    }
    // Qt looks children up by object name, so this works because each live widget is named after
    // its placeholder's id.
    template <class T> T* Child(const char* AName) { return View.findChild<T*>(AName); }
    int LiveControls() {
        // Direct children are counted because a spin box or an editable combo box owns inner
        // widgets of its own, which a recursive search would add to the number.
        return int(View.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
    }

    TQvSVGImage View;
    std::vector<std::string> Errors;
};

TEST_F(SvgImageTest, InsertControlsCreatesOneNamedWidgetPerPlaceholder) {
    ASSERT_TRUE(LoadText(KTemplate));
    std::vector<QWidget*> added;
    // The handler is set before InsertControls because it is called during that call, once for
    // each widget made.
    View.OnAddControl = [&](void* ASender) { added.push_back(static_cast<QWidget*>(ASender)); };
    View.InsertControls();
    ASSERT_EQ(added.size(), 6u); // the TLabel placeholder gets none
    EXPECT_EQ(Child<QWidget>("lblNone"), nullptr);
    auto* edit = Child<QLineEdit>("edName");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), QRect(10, 20, 200, 22)); // height + 2
    EXPECT_EQ(edit->font().pixelSize(), 9);              // 0.9 x the placeholder's size
    EXPECT_TRUE(edit->font().bold());
    // The XML reader turns the entity into a plain ampersand first, and the property text is read
    // after that, so the widget shows "&".
    EXPECT_EQ(edit->text(), QString::fromUtf8("Åsa & co"));
    auto* number = Child<QDoubleSpinBox>("edWeight");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->decimals(), 1);
    EXPECT_TRUE(number->alignment() & Qt::AlignRight);
    // 0.9 x 12 is 10.8 and the font gets 11 pixels, so the size is rounded and not cut off.
    EXPECT_EQ(number->font().pixelSize(), 11);
    EXPECT_NE(Child<QPlainTextEdit>("memNote"), nullptr);
    auto* combo = Child<QComboBox>("cbType");
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    ASSERT_NE(Child<QCheckBox>("chkCod"), nullptr);
    EXPECT_TRUE(Child<QCheckBox>("chkCod")->isChecked());
    auto* button = Child<QPushButton>("btnSave");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Spara");
    EXPECT_FALSE(button->font().bold()); // a button keeps its default font
    // Painting of placeholders is switched off once the widgets are live, even though the label
    // has no widget. When the cap leaves placeholders without widgets, it stays on instead.
    EXPECT_FALSE(View.SVG()->PaintControls());
    auto* placeholder = static_cast<TQvGDIControlObject*>(View.SVG()->Find("edName"));
    // The placeholder keeps a plain pointer to its widget, so whatever removes the widget must
    // also clear this pointer, as RemoveControls does.
    EXPECT_EQ(placeholder->Resource, edit);
    EXPECT_TRUE(Errors.empty());
}

// A template of more controls than the cap: the first ones are live, the rest stay painted
// placeholders, one message says so, and the view still paints.
TEST_F(SvgImageTest, LiveControlsAreCapped) {
    // With the cap of 10000 this makes 10025 placeholders, numbered e0 to e10024.
    const std::size_t extra = 25, total = TQvSVGImage::kMaxLiveControls + extra;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:qv=\"http://www.quenvo.se/svg/qv\" width=\"600\" height=\"400\">";
    // Positions run 500 to a row so that no two placeholders share a corner: number 1234 lands at
    // x 234, y 2.
    for (std::size_t i = 0; i < total; ++i)
        svg += "<qv:control id=\"e" + std::to_string(i) + "\" x=\"" + std::to_string(i % 500) +
               "\" y=\"" + std::to_string(i / 500) +
               "\" width=\"20\" height=\"10\" value=\"TEdit\" font-size=\"8\"/>";
    ASSERT_TRUE(LoadText(svg + "</svg>"));
    View.InsertControls();
    EXPECT_EQ(std::size_t(LiveControls()), TQvSVGImage::kMaxLiveControls);
    // Comparing the whole list proves that one message covers all 25 refused controls, not one
    // message each.
    EXPECT_EQ(Errors, std::vector<std::string>{"Only the first 10000 fill-in controls are live; 25 "
                                               "more are drawn as placeholders"});
    EXPECT_TRUE(View.SVG()->PaintControls());
    // The last placeholder is beyond the cap, so no widget carries its name. The temporary string
    // lives until the whole statement ends, so c_str() stays valid during the lookup.
    EXPECT_EQ(Child<QLineEdit>(("e" + std::to_string(total - 1)).c_str()), nullptr);
    EXPECT_FALSE(View.grab().isNull());
}

// InsertControls may be called again on the same drawing without doubling its widgets, and
// RemoveControls takes the view back to none.
TEST_F(SvgImageTest, InsertControlsTwiceLeavesOneWidgetPerPlaceholder) {
    ASSERT_TRUE(LoadText(KTemplate));
    View.InsertControls();
    View.InsertControls();
    EXPECT_EQ(LiveControls(), 6);
    EXPECT_EQ(View.findChildren<QLineEdit*>("edName").size(), 1);
    View.RemoveControls();
    // No events are processed in between, so the widgets must have left the view when
    // RemoveControls returns. Children merely queued for deletion would still be counted.
    EXPECT_EQ(LiveControls(), 0);
    // The pointer is cleared along with the widget, otherwise the placeholder would point at freed
    // memory.
    EXPECT_EQ(static_cast<TQvGDIControlObject*>(View.SVG()->Find("edName"))->Resource, nullptr);
    // A reload removes the widgets of the drawing it replaces.
    View.InsertControls();
    ASSERT_TRUE(LoadText(KTemplate));
    EXPECT_EQ(LiveControls(), 0);
}

// One text mixes valid and invalid settings, separated by semicolons and line ends. The valid ones
// take effect, and the others are reported in text order without stopping the rest.
TEST_F(SvgImageTest, PropertiesOutsideTheAllowedListAreReportedAndIgnored) {
    auto edit = QvCreateFillInControl("TEdit");
    const auto errors = QvApplyControlProps(
        edit.get(),
        "Text = 'a'#39'b' + 'c''d'#229;MaxLength=9\r\nStyleLookup = 'x'\r\nReadOnly = maybe\r\n"
        "deleteLater = True\r\nIsChecked = True\r\nnonsense");
    auto* line = static_cast<QLineEdit*>(edit.get());
    // The pieces are joined like this: 'a'#39'b' gives a'b, 'c''d' gives c'd because a doubled
    // quote stands for one, and #229 adds the letter with that character code.
    EXPECT_EQ(line->text(), QString::fromUtf8("a'bc'då"));
    EXPECT_EQ(line->maxLength(), 9);
    // A value that cannot be read leaves the property as it was, here at its default of false.
    EXPECT_FALSE(static_cast<QLineEdit*>(edit.get())->isReadOnly());
    // The five are StyleLookup, ReadOnly, deleteLater, IsChecked and the last line, which has no
    // equals sign.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_NE(errors[0].find("StyleLookup is not allowed"), std::string::npos);
    EXPECT_NE(errors[1].find("ReadOnly: invalid value"), std::string::npos);
    // deleteLater is a real slot of every QObject, so its refusal shows that names are checked
    // against a list and not simply looked up on the widget.
    EXPECT_NE(errors[2].find("deleteLater is not allowed"), std::string::npos);
    // IsChecked is a permitted name, but a line edit has no such state, so its message differs
    // from that of a forbidden name.
    EXPECT_NE(errors[3].find("does not apply"), std::string::npos);
    // An unsupported kind gives a null pointer, so a caller must test the result before using it.
    EXPECT_EQ(QvCreateFillInControl("TLabel"), nullptr);
    EXPECT_EQ(QvCreateFillInControl("tedit"), nullptr); // exact texts only
}

TEST_F(SvgImageTest, ADamagedLoadKeepsTheShownDrawingAndReportsTheError) {
    ASSERT_TRUE(LoadText(KTemplate));
    TQvGDIManager* shown = View.SVG();
    EXPECT_FALSE(LoadText("<svg xmlns='http://www.w3.org/2000/svg'><rect id='x' width='1"));
    // The same pointer alone would not prove enough, as the drawing could have been changed in
    // place. The next two checks show that its old objects remain and that nothing from the
    // damaged text was added.
    EXPECT_EQ(View.SVG(), shown);
    EXPECT_NE(View.SVG()->Find("edName"), nullptr);
    EXPECT_EQ(View.SVG()->Find("x"), nullptr);
    EXPECT_FALSE(Errors.empty());
}

// Loading a file ends in one of three ways: true and the name is stored, false for damaged text
// with the old name kept, or an exception when the file is missing. Callers have to handle both
// kinds of failure.
TEST_F(SvgImageTest, LoadFromFileResolvesTheDrawingsFolderAndKeepsTheNameOnlyOnSuccess) {
    QTemporaryDir dir;
    const std::string good = dir.filePath("good.svg").toStdString();
    std::ofstream(good) << KTemplate;
    ASSERT_TRUE(View.LoadFromFile(good));
    EXPECT_EQ(View.SvgFilename(), good);
    const std::string bad = dir.filePath("bad.svg").toStdString();
    std::ofstream(bad) << "<svg";
    EXPECT_FALSE(View.LoadFromFile(bad));
    EXPECT_EQ(View.SvgFilename(), good);
    EXPECT_THROW(View.LoadFromFile(dir.filePath("missing.svg").toStdString()), std::exception);
    // Save and read back.
    const std::string copy = dir.filePath("copy.svg").toStdString();
    View.SaveToFile(copy);
    // A second, empty view is used so that the object found below must come from the saved copy.
    TQvSVGImage other;
    ASSERT_TRUE(other.LoadFromFile(copy));
    EXPECT_NE(other.SVG()->Find("cbType"), nullptr);
}

TEST_F(SvgImageTest, PaintOptionsBlockPaintScaleAndBackground) {
    ASSERT_TRUE(LoadText("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                         "<rect x='0' y='0' width='10' height='10' fill='#0000ff'/></svg>"));
    // The scale is held between 0.001 and 10000, so a zero cannot collapse the drawing to nothing.
    View.SetSvgScale(0);
    EXPECT_DOUBLE_EQ(View.SvgScale(), 0.001);
    View.SetSvgScale(20000);
    EXPECT_DOUBLE_EQ(View.SvgScale(), 10000);
    View.SetSvgScale(2);
    View.resize(100, 100);
    QImage scaled = View.grab().toImage();
    // At scale 2 the 10 x 10 rectangle covers 20 x 20 pixels, so (15, 15) is inside it. At scale 1
    // the same point is outside, which the next picture uses.
    EXPECT_EQ(scaled.pixelColor(15, 15), QColor(Qt::blue)); // the rectangle at twice its size
    View.SetBkgColor(0xFF000000);                           // no background: scale 1
    QImage plain = View.grab().toImage();
    EXPECT_NE(plain.pixelColor(15, 15), QColor(Qt::blue));
    // This pixel proves that the rectangle was painted at its own size. The check before it would
    // also pass on an empty picture.
    EXPECT_EQ(plain.pixelColor(5, 5), QColor(Qt::blue));
    int blocked = 0;
    View.OnBlockPaint = [&](void* ASender) { blocked += ASender != nullptr; };
    View.grab();
    EXPECT_EQ(blocked, 1);
    int calls = 0;
    // The handler is set long after the load and still runs at once, so code that subscribes late
    // is told about the drawing already shown.
    View.SetOnAfterLoad([&](void* ASender) { calls += ASender == &View; });
    EXPECT_EQ(calls, 1);
}

TEST_F(SvgImageTest, HitTestAndMouseActionsRunOnlyAllowedNames) {
    ASSERT_TRUE(LoadText("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                         "<rect id='a' x='10' y='10' width='50' height='50' fill='#808080'/>"
                         "<rect id='b' x='100' y='10' width='50' height='50' fill='#204060'/>"
                         "</svg>"));
    TQvGDIObject* a = View.SVG()->Find("a");
    TQvGDIObject* b = View.SVG()->Find("b");
    TQvGDIObject* hit = nullptr;
    View.OnHitTest = [&](void* ASender) { hit = static_cast<TQvGDIObject*>(ASender); };
    // The result is 1 on a hit and 0 on a miss, and the object itself arrives through OnHitTest.
    // The point (35, 35) is the middle of rectangle a, while (190, 190) touches neither rectangle.
    EXPECT_EQ(View.DoHitTest(35, 35, false, false, true), 1);
    EXPECT_EQ(hit, a);
    EXPECT_EQ(View.DoHitTest(190, 190, false, false, true), 0);

    std::vector<TQvGDIObject*> ran;
    View.RegisterMouseAction("OpenSeek", [&](TQvGDIObject* AObject) { ran.push_back(AObject); });
    View.DoEvent(a, "OpenSeek");
    View.DoEvent(a, "close");    // not registered: nothing
    View.DoEvent(a, "opensEEK"); // names are exact
    // The list holds a exactly once, so neither the unknown name nor the one in other letter case
    // ran the action.
    EXPECT_EQ(ran, std::vector<TQvGDIObject*>{a});

    // Interleaved highlights restore each object's own colour.
    auto colour = [](TQvGDIObject* AObject) {
        return static_cast<TQvGDIFillObject*>(AObject)->Fill()->Color()->Value();
    };
    const uint64_t ca = colour(a), cb = colour(b);
    // The order a, b, a, b matters. With one saved colour for the whole view, lightening b would
    // overwrite the colour kept for a, and a would get the wrong one back.
    View.DoEvent(a, "lumLighten");
    View.DoEvent(b, "lumLighten");
    EXPECT_NE(colour(a), ca);
    View.DoEvent(a, "lumNormal");
    View.DoEvent(b, "lumNormal");
    EXPECT_EQ(colour(a), ca);
    EXPECT_EQ(colour(b), cb);
}

TEST_F(SvgImageTest, MouseEventsRunDownTextsAndForgetFreedObjects) {
    ASSERT_TRUE(
        LoadText("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                 "<rect id='a' x='10' y='10' width='50' height='50' fill='#808080'/></svg>"));
    TQvGDIObject* a = View.SVG()->Find("a");
    // AddMouseEvents comes first, and the next line reaches the same events through MouseEvents.
    // The text is the name of an action, looked up among those registered on the view.
    a->AddMouseEvents()->Down()->SetValue("Pick");
    a->MouseEvents()->Leave()->SetValue("Leave");
    int picks = 0, leaves = 0;
    View.RegisterMouseAction("Pick", [&](TQvGDIObject*) { ++picks; });
    View.RegisterMouseAction("Leave", [&](TQvGDIObject*) { ++leaves; });
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                     Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&View, &down);
    EXPECT_EQ(picks, 1);
    // An action receives the object but no modifier keys, so the view keeps those of the last
    // event for it to read.
    EXPECT_EQ(View.LastMouseShift(), Qt::ShiftModifier);

    // Moves and enter/leave are requested here so that the view follows the object under the
    // mouse. The press above worked without this call.
    View.SetMouseEvents(QvSVGMouseEvent(qsmeMove) | QvSVGMouseEvent(qsmeEnterLeave));
    QMouseEvent over(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&View, &over);
    // The view has just seen the mouse over this object and must drop its pointer when the object
    // is freed. The following move would otherwise run the leave action on freed memory.
    View.SVG()->RootSVG()->Delete(a); // freed while under the mouse
    QMouseEvent away(QEvent::MouseMove, QPointF(150, 150), QPointF(150, 150), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&View, &away);
    EXPECT_EQ(leaves, 0);
}

} // namespace

namespace {

TEST_F(SvgImageTest, ValueChangesRepaintAndBlockedPaintsLeaveRenderTime) {
    ASSERT_TRUE(LoadText("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                         "<rect id='r' x='0' y='0' width='10' height='10' fill='#0000ff'/></svg>"));
    // Qt paints a widget on the screen only while it is visible, so the view is shown and its
    // first paints are let through before the count is taken.
    View.show();
    QCoreApplication::processEvents();
    const int before = View.PaintCount();
    View.SVG()->ObjSetValue("r", "width", 50.0);
    // Repaint requests are merged and delivered by the event loop, which is why events are
    // processed here and the count is only expected to grow.
    QCoreApplication::processEvents();
    EXPECT_GT(View.PaintCount(), before);
    QImage image;
    View.PaintToBitmap(image);
    // The image starts out empty and gets the drawing's 100 x 100, not the view's 600 x 400. The
    // pixel at x 40 is blue because the width went from 10 to 50.
    EXPECT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.pixelColor(40, 5), QColor(Qt::blue));
    const uint32_t time = View.RenderTime();
    View.OnBlockPaint = [](void*) {};
    // repaint() paints before it returns, so the blocked paint is over when the time is compared.
    View.repaint();
    EXPECT_EQ(View.RenderTime(), time);
}

// The frame-buffer path: shapes in 16-bit colour, text in the carried bitmap fonts, every
// pixel opaque (0xFFFF white becomes 0xFFFFFFFF).
TEST_F(SvgImageTest, UseFrameBufPaintsThroughTheFrameBuffer) {
    // The two escaped bytes are the UTF-8 form of one letter outside ASCII, so the text also tests
    // characters beyond the basic set.
    ASSERT_TRUE(
        LoadText("<svg xmlns='http://www.w3.org/2000/svg' width='120' height='60'>"
                 "<rect x='0' y='0' width='10' height='10' fill='#0000ff'/>"
                 "<text x='20' y='40' font-family='Arial' font-size='16'>Malm\xC3\xB6</text>"
                 "</svg>"));
    EXPECT_FALSE(View.UseFrameBuf());
    EXPECT_EQ(View.Fonts().FindFont2("Arial", 16, false, false)->TM.Size, 16);
    View.SetUseFrameBuf(true);
    QImage image;
    View.PaintToBitmap(image);
    EXPECT_EQ(image.pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(100, 5), 0xFFFFFFFFu);
    // The window surrounds the text, which starts at x 20 on the baseline y 40. Counting dark
    // pixels shows that glyphs were drawn without tying the test to their exact shapes.
    int inked = 0;
    for (int y = 25; y < 45; ++y)
        for (int x = 18; x < 90; ++x)
            inked += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(inked, 60);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SvgImageTest, AFailureInInsertControlsClosesTheUpdateBracket) {
    ASSERT_TRUE(LoadText(KTemplate));
    // The handler throws on the first widget, when that widget already exists and screen updates
    // are held back.
    View.OnAddControl = [](void*) { throw std::runtime_error("refused"); };
    EXPECT_THROW(View.InsertControls(), std::runtime_error);
    // Updates must be on again after the exception, or the view would stay frozen on the screen.
    EXPECT_TRUE(View.updatesEnabled());
    View.OnAddControl = nullptr;
    View.InsertControls(); // the widget made before the failure is replaced, not doubled
    EXPECT_EQ(LiveControls(), 6);
}

TEST_F(SvgImageTest, SvgbFilesAndInsertSvgAddToTheDrawingMiniLoadReplacesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(LoadText(KTemplate));
    const std::string saved = dir.filePath("saved.svg").toStdString();
    View.SaveToFile(saved);
    // The extension is in capitals, so it must be recognised whatever its letter case.
    const std::string extra = dir.filePath("EXTRA.SVGB").toStdString();
    std::ofstream(extra) << "<svg xmlns='http://www.w3.org/2000/svg'><rect id='added' "
                            "width='5' height='5'/></svg>";
    ASSERT_TRUE(View.LoadFromFile(extra));
    EXPECT_NE(View.SVG()->Find("added"), nullptr);
    EXPECT_NE(View.SVG()->Find("edName"), nullptr); // not cleared
    // The template came from a stream without a file name, so it was SaveToFile that stored this
    // path.
    EXPECT_EQ(View.SvgFilename(), saved); // a .svgb file does not become the drawing's file

    rtl::TMemoryStream more("<svg xmlns='http://www.w3.org/2000/svg' width='5' height='5'>"
                            "<circle id='more' r='2'/></svg>");
    ASSERT_TRUE(View.InsertSvg(more));
    EXPECT_NE(View.SVG()->Find("more"), nullptr);

    View.LoadFromFileMini(saved);
    // The saved copy was written before "added" was inserted, so its absence shows that the
    // drawing was replaced and not added to.
    EXPECT_EQ(View.SVG()->Find("added"), nullptr);
    EXPECT_NE(View.SVG()->Find("cbType"), nullptr);
    EXPECT_EQ(View.SvgFilename(), saved);
}

} // namespace
