// The drawing writer's walk: root and definitions, levels, shapes, texts, references, and the
// parts of a drawing (clip paths, markers, filters, layouts, descriptions, visibility) written
// back in the forms the reader reads. Whole files are judged by xmllint and rsvg-convert.
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Uses a new writer and a new stream on each call, so two saves share nothing but the drawing
// itself.
std::string Save(TQvGDIManager& AManager) {
    TQvGDIWriteSVG w(&AManager);
    rtl::TMemoryStream out;
    w.SaveToStream(out);
    return out.DataString();
}

// Plain substring search that matches anywhere in the document. To pin a place, an expectation has
// to carry the surrounding text itself, such as the leading \r and the indentation.
bool Has(const std::string& AText, const std::string& APart) {
    return AText.find(APart) != std::string::npos;
}

TEST(WriteSvgWalk, EmptyDrawing) {
    TQvGDIManager m;
    // The whole document is compared, so this also fixes what the other tests take for granted:
    // lines end in a bare \r, and the defs element is written even with nothing in it.
    EXPECT_EQ(Save(m), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                       "xmlns:qv=\"http://www.quenvo.se/svg/qv\" "
                       "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">\r"
                       "  <defs>\r"
                       "  </defs>\r"
                       "</svg>\r");
}

TEST(WriteSvgWalk, RootSizeAndViewBox) {
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
    root->AddViewBox();
    root->ViewBox()->Width()->SetAsFloat(595.5);
    root->ViewBox()->Height()->SetAsFloat(842);
    // Only the width is assigned. The height of 100 expected below is not set by this test but
    // comes from the coordinates' own default, while the view box keeps its own 595.5 by 842.
    root->AddCoords()->Width()->SetAsFloat(210);
    std::string s = Save(m);
    EXPECT_TRUE(Has(s, "width=\"210\" height=\"100\" viewBox=\"0 0 595.5 842\">")) << s;
    // The leading space matters, since viewBox=" itself ends in x=" and would otherwise match.
    EXPECT_FALSE(Has(s, " x=\"")) << "unassigned coordinates are not written";
}

TEST(WriteSvgWalk, ShapesAndLevels) {
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
    // The position and height are zero, and the expected tag shows that zeros are left out:
    // width="10" is the only size attribute on this rectangle.
    root->AddRect(0, 0, 10, 0);
    TQvGDIGroupObject* g = root->AddGroup();
    g->SetIsLayer(true);
    // The four numbers are the left, top, right and bottom edges. The centre is (10+30)/2 = 20 and
    // (20+60)/2 = 40, and the radii are (30-10)/2 = 10 and (60-20)/2 = 20, as expected below.
    g->AddEllipse()->SetCoords({10, 20, 30, 60});
    g->AddPolygon(std::vector<double>{0, 0, 10, 5.5});
    // Both radii are zero. Unlike the zeros of the plain rectangle, rx is still written, and ry is
    // dropped.
    g->AddRoundedRect(1, 2, 3, 4, 0, 0);
    TQvGDIPathObject* p = g->AddPath();
    p->PathValue()->SetAsString("M 10 20 L 30 40");
    p->AlternateFill()->SetAsBoolean(true);
    std::string s = Save(m);
    std::string rectId = root->GetItems(0)->Id();
    // A shape directly under the root is indented by four spaces and a group there by two, so the
    // indentation depends on the kind of object as well as on its depth. The polygon inside the
    // group gets six.
    EXPECT_TRUE(Has(s, "\r    <rect id=\"" + rectId + "\" width=\"10\" stroke=\"black\"/>\r")) << s;
    EXPECT_TRUE(Has(s, "\r  <g id=\"" + g->Id() + "\" inkscape:groupmode=\"layer\">\r")) << s;
    EXPECT_TRUE(Has(s, "cx=\"20\" cy=\"40\" rx=\"10\" ry=\"20\"/>")) << s;
    EXPECT_TRUE(Has(s, "\r      <polygon id=")) << "a shape is one level deeper than a group";
    // Each point is followed by a blank, the last one included, so the space before the closing
    // quote is part of the form.
    EXPECT_TRUE(Has(s, "points=\"0,0 10,5.5 \"")) << s;
    EXPECT_TRUE(Has(s, "x=\"1\" y=\"2\" rx=\"0\" width=\"3\" height=\"4\"/>"))
        << "a rounded rectangle keeps rx: " << s;
    EXPECT_TRUE(Has(s, "d=\"M 10 20 L 30 40\" fill-rule=\"evenodd\"")) << s;
}

// Path data and points go straight into the tag: the same text as each number's general form
// joined as before, also when the value outgrows the tag's own room.
TEST(WriteSvgWalk, PathDataAndPointsWrittenInPlace) {
    TQvGDIManager m;
    TQvGDIGroupObject* g = m.RootSVG()->AddGroup();
    TQvGDIPath* path = g->AddPath()->GetPath();
    std::vector<double> points;
    std::string d, pointsText;
    for (int i = 0; i < 300; ++i) {
        // The three series cover different kinds of number: x runs from -20 up past zero, y stays
        // a small fraction below 0.02, and z falls from 1e17 to about 3e14. A formatting
        // difference at either end of the scale shows up in the comparison.
        const double x = i * 0.37 - 20, y = std::sqrt(double(i)) * 1e-3, z = 1e17 / (i + 1);
        // The first command is a move with two numbers and the other 299 are curves with six,
        // which makes the path data long.
        path->AddCommand(i == 0 ? qgpctMoveTo : qgpctBezierTo,
                         i == 0 ? std::vector<double>{x, y}
                                : std::vector<double>{x, y, z, -x, y * 7, 0.5});
        // Builds the expected text alongside the path. The first pass gives "M -20 0", and each
        // later one adds " C" and six numbers, so the command letter is repeated for every curve.
        d += std::string(d.empty() ? "M" : " C") + " " + rtl::FloatToStr(x) + " " +
             rtl::FloatToStr(y);
        if (i > 0)
            d += " " + rtl::FloatToStr(z) + " " + rtl::FloatToStr(-x) + " " +
                 rtl::FloatToStr(y * 7) + " 0.5";
        // Pairs x with z rather than y, so the polyline's points carry the very large numbers too.
        points.insert(points.end(), {x, z});
        pointsText += rtl::FloatToStr(x) + "," + rtl::FloatToStr(z) + " ";
    }
    path->Close();
    g->AddPolyline(points);
    const std::string s = Save(m);
    // Closing the path adds " Z" at the end. A failure prints just the first 400 characters
    // because the document is very long.
    EXPECT_TRUE(Has(s, " d=\"" + d + " Z\"")) << s.substr(0, 400);
    EXPECT_TRUE(Has(s, " points=\"" + pointsText + "\"")) << s.substr(0, 400);
}

TEST(WriteSvgWalk, GradientsAreNumberedAndReferred) {
    TQvGDIManager m;
    TQvGDIRectObject* a = m.RootSVG()->AddRect(0, 0, 5, 5);
    TQvGDICircleObject* b = m.RootSVG()->AddCircle(1, 1, 1);
    // The two gradients differ in kind and in where they are used, one in a fill and one in a
    // stroke, yet they share one number sequence: Gradient1 and then Gradient2.
    a->Fill()->AddLinearGradient()->AddStops(0xFF0000);
    b->Stroke()->AddRadialGradient()->AddStops(0x0000FF);
    std::string s = Save(m);
    EXPECT_TRUE(Has(s, "\r    <linearGradient id=\"Gradient1\"")) << s;
    EXPECT_TRUE(Has(s, "\r    <radialGradient id=\"Gradient2\"")) << s;
    EXPECT_TRUE(Has(s, "fill=\"url(#Gradient1)\"")) << s;
    EXPECT_TRUE(Has(s, "stroke=\"url(#Gradient2)\"")) << s;
    EXPECT_LT(s.find("Gradient2"), s.find("<rect")) << "definitions come first";
}

TEST(WriteSvgWalk, TextsSpansFormulasAndUtf8) {
    TQvGDIManager m;
    // The escapes are the two UTF-8 bytes of one letter, which must come out unchanged while & and
    // ' become entities. A hex escape takes in all hex digits after it, so the text following \x85
    // must not begin with a digit or a letter from a to f.
    TQvGDITextObject* t = m.RootSVG()->AddText(10, 20, "\xC3\x85sa & 'co'");
    TQvGDITextObject* f = m.RootSVG()->AddText(0, 5, "");
    // A text driven by an expression is written as "=" and the expression, in the place where a
    // plain value would stand.
    f->Text()->SetExpression("a.width*2");
    TQvGDITextObject* sp = m.RootSVG()->AddText(0, 40, "Head");
    sp->Add()->Text()->SetValue("one");
    sp->Add()->Text()->SetValue("two");
    std::string s = Save(m);
    EXPECT_TRUE(Has(s, ">\xC3\x85sa &amp; &apos;co&apos;</text>\r")) << s;
    EXPECT_TRUE(Has(s, ">=a.width*2</text>")) << s;
    EXPECT_TRUE(Has(s, "vertical-align=\"baseline\"")) << "always written on a text";
    // Spans stand inline: white space between them would read back as blanks.
    EXPECT_TRUE(Has(s, ">Head<tspan")) << s;
    EXPECT_TRUE(Has(s, ">one</tspan><tspan")) << s;
    EXPECT_TRUE(Has(s, ">two</tspan></text>\r")) << s;
    (void)t;
}

TEST(WriteSvgWalk, PartsTheReaderTakesBack) {
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
    TQvGDIClipPathObject* clip = m.ClipPaths()->AddClipPath();
    // The clip path and the marker are referred to by the ids given here.
    clip->SetId("clip1");
    clip->AddRect(0, 0, 50, 50);
    TQvGDIMarkerDefObject* arrow = m.Markers()->AddMarker("arrow");
    arrow->SetOrient(qgoAuto);
    arrow->AddPath()->PathValue()->SetAsString("M 0 0 L 10 5 L 0 10 Z");
    // The name "blur" does not reach the file as an id. The filter is written as Filter1, numbered
    // like the gradients, and the line refers to it by that id.
    TQvGDIObjEffect* blur = m.Effects()->Add("blur");
    blur->AddGaussianBlur(nullptr)->StdDeviation->SetAsFloat(2);

    TQvGDILineObject* line = root->AddLine(0, 0, 10, 10);
    // The marker is linked by plain pointer, and the writer turns it into url(#arrow).
    line->FMarkerEnd = arrow;
    line->SetClipPath(clip);
    line->Visible()->SetAsBoolean(false);
    // The description is written as a desc child, so the line element gets a separate closing tag
    // instead of ending in "/>".
    line->SetDescription("_stroke-width: =2*3");
    line->AddEffect(blur);
    // Zero coordinates are left out elsewhere, but a pivot is written with both numbers.
    line->SetPivotPoint(0, 5);
    TQvGDILayoutObject* lay = root->AddLayout(1, 2, 30, 40);
    lay->AddRect(0, 0, 3, 3);
    TQvGDITextRectObject* tr = root->AddTextRect();
    tr->Width()->SetAsFloat(80);
    tr->Text()->SetValue("boxed");
    std::string s = Save(m);
    EXPECT_TRUE(Has(s, "\r    <clipPath id=\"clip1\">\r        <rect")) << s;
    EXPECT_TRUE(Has(s, "<marker id=\"arrow\" orient=\"auto\" markerUnits=\"strokeWidth\">")) << s;
    EXPECT_TRUE(Has(s, "<filter id=\"Filter1\">\r      <feGaussianBlur stdDeviation=\"2\"/>")) << s;
    EXPECT_TRUE(Has(s, "qv:pivotX=\"0\" qv:pivotY=\"5\"")) << "a pivot at x 0 is kept";
    EXPECT_TRUE(Has(s, "visibility=\"hidden\" clip-path=\"url(#clip1)\" filter=\"url(#Filter1)\""))
        << s;
    EXPECT_TRUE(Has(s, "marker-end=\"url(#arrow)\">\r      <desc>_stroke-width: =2*3</desc>\r"
                       "    </line>\r"))
        << s;
    EXPECT_TRUE(Has(s, "<qv:layout id=\"" + lay->Id() +
                           "\" x=\"1\" y=\"2\" width=\"30\" "
                           "height=\"40\">\r      <rect"))
        << s;
    EXPECT_TRUE(Has(s, "<qv:textRect id=\"" + tr->Id() + "\" width=\"80\"")) << s;
    EXPECT_TRUE(Has(s, ">boxed</qv:textRect>")) << s;
}

TEST(WriteSvgWalk, ControlWritesClassAndSettings) {
    TQvGDIManager m;
    TQvGDIControlObject* c = m.RootSVG()->AddControl(10, 20, 100, 18);
    // The class name goes into the value attribute and the settings into values. The stroke and
    // font expected below are defaults that this test does not set.
    c->Control()->SetValue("TEdit");
    c->CtrlValue()->SetValue("MaxLength=20");
    std::string s = Save(m);
    EXPECT_TRUE(Has(s, "<qv:control id=\"" + c->Id() +
                           "\" x=\"10\" y=\"20\" width=\"100\" height=\"18\" stroke=\"black\" "
                           "font-family=\"Arial\" "
                           "font-size=\"12\" value=\"TEdit\" values=\"MaxLength=20\"/>"))
        << s;
}

TEST(WriteSvgWalk, ZeroTextAndHiddenGroupFont) {
    TQvGDIManager m;
    TQvGDIZeroTextObject* z = m.RootSVG()->AddZeroText();
    z->Text()->SetValue("\xC3\x85sa");
    TQvGDIGroupObject* g = m.RootSVG()->AddGroup();
    // Setting the size alone is enough for the family to be written as well, here the default
    // Arial.
    g->Font()->Size()->SetAsFloat(9);
    std::string s = Save(m);
    EXPECT_TRUE(Has(s, ">\xC3\x85sa</text>")) << s;
    EXPECT_TRUE(Has(s, "<g id=\"" + g->Id() + "\" font-family=\"Arial\" font-size=\"9\">")) << s;
}

TEST(WriteSvgWalk, SavingTwiceAndAFailedFileSave) {
    TQvGDIManager m;
    m.RootSVG()->AddRect(0, 0, 5, 5)->Fill()->AddLinearGradient();
    // One writer serves both saves on purpose: if gradient numbers ran on from the first save, the
    // second would say Gradient2 and the bytes would differ.
    TQvGDIWriteSVG w(&m);
    rtl::TMemoryStream one, two;
    w.SaveToStream(one);
    w.SaveToStream(two);
    EXPECT_EQ(one.DataString(), two.DataString());
    // The directory must not exist, so that the save has nowhere to put the file. The error must
    // reach the caller and no file may appear.
    std::string missing = (std::filesystem::temp_directory_path() / "zv_no_such_dir" / "x.svg");
    EXPECT_THROW(w.SaveToFile(missing), rtl::Exception);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// An empty memory stream takes the document whole, other streams get it in pieces: a drawing
// of many pieces comes out the same in each, at the stream's position, which ends after it.
TEST(WriteSvgWalk, SameBytesIntoEveryKindOfStream) {
    TQvGDIManager m;
    for (int i = 0; i < 3000; ++i)
        m.RootSVG()
            ->AddRect(i, i / 2.0, 5.25, 5, 0x336699, 0x000080, 1)
            ->Fill()
            ->AddLinearGradient();
    TQvGDIWriteSVG w(&m);
    rtl::TMemoryStream whole;
    w.SaveToStream(whole);
    const std::string doc = whole.DataString();
    // Asserted, not just expected, because the comparisons below say little about writing in
    // pieces unless the document is large. The bound is 262144 bytes, about 88 per rectangle.
    ASSERT_GT(doc.size(), 4u * 64 * 1024);
    EXPECT_EQ(whole.Position(), std::int64_t(doc.size()));
    // Writing on from here shows that the position and the length both end exactly at the
    // document's last byte, with no spare room left in between.
    whole.WriteString("<!---->");
    EXPECT_EQ(whole.DataString(), doc + "<!---->");

    // Already holds six bytes, so the document has to be appended at the position after them.
    rtl::TMemoryStream behind;
    behind.WriteString("prefix");
    w.SaveToStream(behind);
    EXPECT_EQ(behind.DataString(), "prefix" + doc);

    rtl::TMemoryStream over; // positioned at its start over longer content: overwritten in place
    // Three bytes longer than the document, so exactly "xxx" must survive behind it. A save that
    // cut the stream short or wrote too much would change that tail.
    over.WriteString(std::string(doc.size() + 3, 'x'));
    over.SetPosition(0);
    w.SaveToStream(over);
    EXPECT_EQ(over.DataString(), doc + "xxx");

    const std::string file = (std::filesystem::temp_directory_path() /
                              ("zv_write_streams_" + std::to_string(getpid()) + ".svg"));
    {
        // The inner scope closes the file before it is read back below.
        rtl::TFileStream f(file, rtl::TFileStream::fmCreate);
        w.SaveToStream(f);
    }
    EXPECT_EQ(rtl::ReadFileBytes(file), doc);
    std::filesystem::remove(file);
}

// Writing reads the drawing only: a save leaves no new parts on the objects behind (it once
// made an alignment value on every object), so the heap in use is as before.
TEST(WriteSvgWalk, SavingAllocatesNothingThatStays) {
    TQvGDIManager m;
    for (int i = 0; i < 2000; ++i)
        m.RootSVG()->AddRect(i, 0, 5, 5);
    // The warm-up uses a separate drawing. Saving m here would already create any parts left on
    // its objects, and the measurement would miss them.
    TQvGDIManager small;
    small.RootSVG()->AddRect(0, 0, 5, 5);
    Save(small); // first-use statics
    const size_t before = mallinfo2().uordblks;
    const std::string s = Save(m);
    const size_t after = mallinfo2().uordblks;
    // The returned string is still alive, so its capacity is allowed for. The remaining 16 KiB is
    // about 8 bytes for each of the 2000 rectangles, so even one small allocation left on every
    // object goes over the limit.
    EXPECT_LT(after, before + s.capacity() + 16 * 1024) << after - before;
}

TEST(WriteSvgWalk, UseAndFunction) {
    TQvGDIManager m;
    TQvGDIRectObject* r = m.RootSVG()->AddRect(0, 0, 4, 4);
    m.RootSVG()->AddUse()->SetRefObj(r);
    m.RootSVG()->AddUse(); // no reference: no line
    TQvGDIFunctionObject* f = m.RootSVG()->AddFunction();
    // The expression is written bare as x="t", without the "=" that marks one in a text's content.
    f->XFunction()->SetExpression("t");
    std::string s = Save(m);
    EXPECT_TRUE(Has(s, "href=\"#" + r->Id() + "\"/>")) << s;
    size_t first = s.find("<use"), last = s.rfind("<use");
    // The first and the last match being at the same place means that the second use left no
    // element behind.
    EXPECT_EQ(first, last) << s;
    EXPECT_TRUE(Has(s, "<qv:function id=\"" + f->Id() + "\" x=\"t\"")) << s;
}

TEST(WriteSvgWalk, SelectionWritesTheSelectedObjectsOnly) {
    TQvGDIManager m;
    TQvGDIRectObject* a = m.RootSVG()->AddRect(0, 0, 5, 5);
    TQvGDIRectObject* b = m.RootSVG()->AddRect(1, 1, 5, 5);
    b->Fill()->AddLinearGradient();
    a->Fill()->AddRadialGradient();
    TQvGDIGroupObject* g = m.RootSVG()->AddGroup();
    TQvGDICircleObject* c = g->AddCircle(1, 1, 1);
    TQvGDISelections sel;
    // The group is added before b although it stands after b in the drawing, so the order check
    // below tells selection order from drawing order. The circle is not selected itself and is
    // written as part of its group.
    sel.Add(g);
    sel.Add(b);
    TQvGDIWriteSVG w(&m);
    w.SetSelections(&sel);
    rtl::TMemoryStream out;
    w.SaveToStream(out);
    const std::string& s = out.DataString();
    EXPECT_FALSE(Has(s, "id=\"" + a->Id() + "\"")) << s;
    EXPECT_FALSE(Has(s, "radialGradient")) << "only the definitions the selection uses";
    // Numbering counts just the definitions that are written, so b's gradient gets number 1
    // although the drawing holds two.
    EXPECT_TRUE(Has(s, "fill=\"url(#Gradient1)\"")) << s;
    EXPECT_LT(s.find("id=\"" + c->Id() + "\""), s.find("id=\"" + b->Id() + "\""))
        << "selection order";
}

// A rectangle with one value animation, as the animation engine gives them.
class TAnimatedRect : public TQvGDIRectObject {
public:
    // Anim is built after the base class, so Width() can already be called to give the animation
    // its target.
    TAnimatedRect(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
        : TQvGDIRectObject(AManager, AGroup), Anim(this, Width()) {}
    bool HasAnimations() const override { return true; }
    // Hands out the address of a member. The list must not delete it, and the pointer is good only
    // as long as the rectangle lives.
    void CollectAnimations(TQvGDIAnimateList& AList) override { AList.push_back(&Anim); }
    TQvGDIAnimate Anim;
};

TEST(WriteSvgWalk, AnimationChildren) {
    TQvGDIManager m;
    auto* r = m.RootSVG()->AddNew(std::make_unique<TAnimatedRect>(&m, m.RootSVG()));
    TQvGDIAnimate& a = r->Anim;
    a.SetAttrName("width");
    a.Duration()->SetAsFloat(2.5);
    a.Restart()->SetAsBoolean(false);
    // The largest 32-bit integer stands for endless repetition and is written as "indefinite". In
    // the same way, a false restart becomes "never".
    a.Repeat_()->SetValue(INT32_MAX);
    for (const char* v : {"0", "10", "20"})
        a.AniValues().Add(v);
    // Gives key times 0, 0.5 and 1, one for each of the three values.
    for (int i = 0; i < 3; ++i)
        a.AniValues().Items(i)->SetKeyTime(i * 0.5);
    // Splines describe the steps between values, so three values need two sets. Each set holds the
    // four numbers 0, 0.25, 0.5 and 0.75.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            a.AniValues().Items(i)->SetSplines(k, k * 0.25);
    std::string s = Save(m);
    EXPECT_TRUE(Has(s, "\r    <rect id=\"" + r->Id() +
                           "\">\r    <animate attributeName=\"width\" "
                           "dur=\"2.5s\" restart=\"never\" repeatCount=\"indefinite\" "
                           "to=\"100\" values=\"0; 10; 20\" keyTimes=\"0; 0.5; 1\" "
                           "keySplines=\"0 0.25 0.5 0.75; 0 0.25 0.5 0.75\"/>\r    </rect>\r"))
        << s;
}

// A drawing with most kinds, saved to a file atomically, judged by real tools.
TEST(WriteSvgWalk, WholeFilePassesXmllintAndRenders) {
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
    root->AddCoords()->Width()->SetAsFloat(200);
    root->Coords()->Height()->SetAsFloat(100);
    root->AddRect(0, 0, 50, 20, 0xFF0000, 0x000000, 1)
        ->Fill()
        ->AddLinearGradient()
        ->AddStops(0x00FF00);
    root->AddText(5, 50, "\xC3\x85sa \"quoted\" <b> & \xE2\x82\xAC");
    root->AddGroup()->AddCircle(40, 40, 10);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zv_writesvg_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string file = (dir / "whole.svg").string();
    TQvGDIWriteSVG(&m).SaveToFile(file);
    std::string bytes = rtl::ReadFileBytes(file);
    EXPECT_TRUE(Has(bytes, "\xC3\x85sa")) << "stored as UTF-8";
    // Both tools must be installed and on the path, since a command that cannot be started also
    // gives a nonzero result and fails the test.
    EXPECT_EQ(std::system(("xmllint --noout " + file).c_str()), 0);
    std::string png = (dir / "whole.png").string();
    EXPECT_EQ(std::system(("rsvg-convert -o " + png + " " + file).c_str()), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
