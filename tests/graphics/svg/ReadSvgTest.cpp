// The drawing reader: documents in, objects, values, references and messages out.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"
#include "tools/svgdump/SvgDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

// A drawing loaded from text, with the messages of its error event.
struct TLoaded {
    TQvGDIManager Manager;
    std::vector<std::string> Errors;
    bool Ok = false;

    // 0xFF is a mark for "leave the reader's own options" and is not passed on. Zero is a real set
    // with every option off, as the test of empty texts uses it.
    explicit TLoaded(const std::string& ABody, TQvGDIReadSVGOptions AOptions = 0xFF) {
        // Set before the load so that no message is missed. The handler holds this, so a TLoaded
        // has to stay where it was built; the tests keep it as a local and do not copy it.
        Manager.ErrorSink()->SetOnError([this](const std::string& t) { Errors.push_back(t); });
        TQvGDIReadSVG reader(&Manager);
        if (AOptions != 0xFF) reader.SetOptions(AOptions);
        Ok = reader.LoadFromBytes(ABody);
    }
    template <class T = TQvGDIObject> T* Find(const std::string& AId) {
        // Null means either an unknown id or an object of another class, so a null check on the
        // result also checks the kind of object the reader made.
        return dynamic_cast<T*>(Manager.Find(AId));
    }
};

// Binds the prefix qv so that bodies can hold extension elements. Tests that need attributes on
// the root write the whole document themselves.
std::string Svg(const std::string& ABody) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:qv=\"q\">" + ABody + "</svg>";
}

// Without the variable the fixtures are looked for from the current folder, so the test must then
// be started in the source root.
std::string SourceDir() {
    const char* dir = std::getenv("ZV_SOURCE_DIR");
    return dir ? dir : ".";
}

const char* kPng7x5 = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAcAAAAFCAIAAAAG+GGPAAAAEklEQV"
                      "R4nGP4z8CAibAIUUUUAKEvIt57lX2fAAAAAElFTkSuQmCC";

} // namespace

// ---- Against a renderer ----------------------------------------------------------------------

// Colours and centres of the fixture as the dump gives them; each pair was checked against the
// pixel that rsvg-convert renders at that centre.
TEST(ReadSvgOracle, ColoursAndCentresMatchRenderedPixels) {
    TQvGDIManager manager;
    TQvGDIReadSVG reader(&manager);
    // Asserted, since after a failed load each row of the table below would fail as well and hide
    // the cause.
    ASSERT_TRUE(reader.LoadFromFile(SourceDir() + "/tests/fixtures/svg/colours.svg"));
    std::string dump = QvGDIDumpDrawing(manager);
    struct TCase {
        const char* Id;
        const char* Fill;
        const char* Centre;
    } cases[] = {
        {"kw", "#DC143C", "40.0,30.0"},       {"hex3", "#AA33CC", "120.0,30.0"},
        {"hex6", "#1E90FF", "200.0,30.0"},    {"rgb", "#0AC878", "290.0,30.0"},
        {"cls", "#2E8B57", "360.0,30.0"},     {"sun", "#FFC800", "60.0,100.0"},
        {"moved", "#808000", "155.0,100.0"},  {"scaled", "#8000FF", "240.0,110.0"},
        {"turned", "#FA8072", "360.0,100.0"}, {"mm", "#DAA520", "56.7,170.1"},
        {"inch", "#FF00FF", "120.0,156.0"},   {"pt", "#008B8B", "320.0,200.0"},
        {"tri", "#FF6347", "360.0,225.0"},    {"p", "#4682B4", "430.0,215.0"},
    };
    for (const auto& c : cases) {
        // The dot does not match a line break, so id, fill and centre have to stand on one line of
        // the dump. The blanks around the id keep "p" from being found in "pt".
        std::regex line(std::string(" ") + c.Id + " .*fill=" + c.Fill + " .*centre=" + c.Centre);
        EXPECT_TRUE(std::regex_search(dump, line)) << c.Id << "\n" << dump;
    }
    EXPECT_NE(dump.find("cls size=60.0x40.0 fill=#2E8B57 stroke=#000080"), std::string::npos);
}

// ---- Loading and reader state ----------------------------------------------------------------

TEST(ReadSvgLoad, RootSizeInMillimetresBecomesPixelsAt96Dpi) {
    // One inch is 25.4 mm, so 210 mm is 210 / 25.4 x 96 = 793.70 pixels and 297 mm is 1122.52.
    TLoaded d("<svg width=\"210mm\" height=\"297mm\"/>");
    ASSERT_TRUE(d.Ok);
    EXPECT_NEAR(d.Manager.RootSVG()->OrigWidth, 793.7, 0.05);
    EXPECT_NEAR(d.Manager.RootSVG()->OrigHeight, 1122.5, 0.05);

    // With this option the width in the document is passed over and stays 100, while other
    // attributes of the root, here the version, are still read.
    TLoaded ignored("<svg width=\"210mm\" height=\"297mm\" version=\"1.1\"/>",
                    QvGDIReadSVGOpt(qgrsoIgnoreSvgSize));
    EXPECT_EQ(ignored.Manager.RootSVG()->OrigWidth, 100);
    EXPECT_EQ(ignored.Manager.RootSVG()->Version, "1.1");
}

TEST(ReadSvgLoad, ErrorInsideLoadClosesTheBracketAndIsReported) {
    // The element in the middle stops the load with an error: a stands before it and is kept, b
    // after it and is never reached.
    TLoaded d(Svg("<rect id=\"a\"/><qv:roundedRect/><rect id=\"b\"/>"));
    EXPECT_FALSE(d.Ok);
    // A count of zero shows that the update the reader opened was ended on the way out of the
    // error too.
    EXPECT_EQ(d.Manager.UpdateCount(), 0);
    ASSERT_EQ(d.Errors.size(), 1u);
    EXPECT_EQ(d.Errors[0], "__TODO__");
    EXPECT_NE(d.Find("a"), nullptr); // what was read stays
    EXPECT_EQ(d.Find("b"), nullptr);

    // Text that is not well-formed XML ends in the same way: false, one message and no update left
    // open.
    TLoaded bad("<svg><rect");
    EXPECT_FALSE(bad.Ok);
    EXPECT_EQ(bad.Manager.UpdateCount(), 0);
    EXPECT_EQ(bad.Errors.size(), 1u);
}

// The load has to come back with false and at least one message from 3,000 open groups; how many
// messages there are is left open.
TEST(ReadSvgLoad, DeepNestingIsReportedNotFollowed) {
    std::string deep;
    for (int i = 0; i < 3000; ++i)
        deep += "<g>";
    TLoaded d(Svg(deep));
    EXPECT_FALSE(d.Ok);
    EXPECT_EQ(d.Manager.UpdateCount(), 0);
    ASSERT_FALSE(d.Errors.empty());
}

TEST(ReadSvgLoad, FillInFieldKeepsItsTexts) {
    TLoaded d(Svg("<qv:control id=\"f1\" value=\"TEdit\" x=\"10\" y=\"20\" width=\"100\" "
                  "height=\"18\" values=\"MaxLength=30;Text='a;b'\"/>"));
    auto* c = d.Find<TQvGDIControlObject>("f1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Type(), qgotControl);
    // The attribute "value" names the kind of field and goes to Control(), while "values" goes to
    // CtrlValue() as one text: it is not split at its semicolons, and the quotes around 'a;b'
    // stay.
    EXPECT_EQ(c->Control()->Value(), "TEdit");
    EXPECT_EQ(c->CtrlValue()->Value(), "MaxLength=30;Text='a;b'");
    EXPECT_EQ(c->X(0), 10);
    EXPECT_EQ(c->Y(0), 20);
    EXPECT_EQ(c->Width()->GetAsFloat(), 100);
    EXPECT_EQ(c->Height()->GetAsFloat(), 18);
}

TEST(ReadSvgLoad, UseReferencesResolveAfterTheWalk) {
    TLoaded d(Svg("<use id=\"u1\" href=\"#later\"/><use id=\"u2\" xlink:href=\"#nosuch\"/>"
                  "<use id=\"u3\" href=\"nosuch\"/><rect id=\"later\"/>"));
    // u1 names a rect that comes after it, so references can be linked only when the whole tree is
    // there.
    EXPECT_EQ(d.Find<TQvGDIUseObject>("u1")->RefObj(), d.Find("later"));
    // Only u2 is reported. u3 gives a name without "#", which is not looked up and raises no
    // message, although an object of that name is missing too.
    EXPECT_EQ(d.Errors, std::vector<std::string>{"Can not find object: #nosuch"});
}

// A use shows content that takes "currentColor" from outside itself in the use's colour (a
// copy of it); content that gives the colour itself keeps it.
TEST(ReadSvgLoad, UsesLendTheirColourToCurrentColor) {
    TLoaded d(Svg("<defs><rect id=\"r\" width=\"9\" height=\"9\" fill=\"currentColor\"/>"
                  "<g id=\"g\" color=\"red\"><rect fill=\"currentColor\"/></g></defs>"
                  "<use id=\"u1\" href=\"#r\" color=\"green\"/><use id=\"u2\" href=\"#g\" "
                  "color=\"green\"/><g color=\"blue\"><use id=\"u3\" href=\"#r\"/></g>"
                  "<use id=\"u4\" href=\"#r\"/>"));
    // Gives the fill of the rectangle that a use shows in place of the original, or -1 when there
    // is no use, no copy, or a copy that is not a rectangle. The 64-bit type keeps -1 apart from
    // every colour value.
    auto fill = [&](const char* AUse) -> int64_t {
        auto* use = d.Find<TQvGDIUseObject>(AUse);
        auto* inst = use ? dynamic_cast<TQvGDIRectObject*>(use->InstObj()) : nullptr;
        return inst ? int64_t(inst->Fill()->Color()->Value()) : -1;
    };
    EXPECT_EQ(fill("u1"), 0x008000);
    // g sets its own colour, red, so the green of the use has nothing to change.
    EXPECT_EQ(fill("u2"), -1);
    // The use has no colour of its own here; the blue comes from the group around it.
    EXPECT_EQ(fill("u3"), 0x0000FF);
    // No colour is given anywhere around u4, so it would paint r black, as r is already, and no
    // copy is made.
    EXPECT_EQ(fill("u4"), -1) << "the colour it has already";
    // The original must keep its black: the colours lent above went into copies, and u4 still
    // shows the original.
    EXPECT_EQ(d.Find<TQvGDIRectObject>("r")->Fill()->Color()->Value(), 0u);
}

// A use of a use (as plotting programs write point symbols) lends its colour through both: the
// inner use's copy shows its own copy of the content, the originals keep theirs. Uses of uses
// that multiply the walk end within its bound.
TEST(ReadSvgLoad, AUseOfAUseLendsItsColourThroughBoth) {
    TLoaded d(Svg("<defs><circle id=\"c\" r=\"1\" stroke=\"currentColor\"/>"
                  "<use id=\"inner\" href=\"#c\" fill=\"currentColor\"/></defs>"
                  "<use id=\"outer\" href=\"#inner\" color=\"green\"/>"));
    auto* outer = d.Find<TQvGDIUseObject>("outer");
    // The outer use shows a copy of the inner use, and that copy in turn has its own copy of the
    // circle. Both levels are followed through InstObj().
    auto* inner = outer ? dynamic_cast<TQvGDIUseObject*>(outer->InstObj()) : nullptr;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Fill()->Color()->Value(), 0x008000u);
    auto* circle = dynamic_cast<TQvGDICircleObject*>(inner->InstObj());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Stroke()->Color()->Value(), 0x008000u);
    EXPECT_EQ(d.Find<TQvGDICircleObject>("c")->Stroke()->Color()->Value(), 0u);
    // The original inner use has no colour from outside at its own place in the definitions, so it
    // stays without a copy.
    EXPECT_EQ(d.Find<TQvGDIUseObject>("inner")->InstObj(), nullptr);

    // Each of the 40 groups uses the one before it twice, so following every path from the last
    // would visit l0 2^40 times, over a million million.
    std::string body = "<defs><rect id=\"l0\" fill=\"currentColor\"/>";
    for (int i = 1; i <= 40; ++i)
        body += "<g id=\"l" + std::to_string(i) + "\"><use href=\"#l" + std::to_string(i - 1) +
                "\"/><use href=\"#l" + std::to_string(i - 1) + "\"/></g>";
    TLoaded bomb(Svg(body + "</defs><use href=\"#l40\" color=\"green\"/>"));
    // What counts is that the load comes back with the groups read. No colour is checked here, as
    // the walk may have stopped at its bound.
    EXPECT_NE(bomb.Find<TQvGDIGroupObject>("l40"), nullptr);
}

TEST(ReadSvgLoad, UseCyclesAreReportedNotLinked) {
    // Three cycles: a use inside the group it shows, a use of itself, and two uses that show each
    // other.
    TLoaded d(Svg("<g id=\"g1\"><use id=\"u1\" href=\"#g1\"/></g><use id=\"self\" href=\"#self\"/>"
                  "<use id=\"a\" href=\"#b\"/><use id=\"b\" href=\"#a\"/>"));
    EXPECT_EQ(d.Find<TQvGDIUseObject>("u1")->RefObj(), nullptr);
    EXPECT_EQ(d.Find<TQvGDIUseObject>("self")->RefObj(), nullptr);
    // At least one of the two links must be missing; which one is cut is left open.
    EXPECT_EQ(d.Find<TQvGDIUseObject>("a")->RefObj() && d.Find<TQvGDIUseObject>("b")->RefObj(),
              false);
    // One message for each cycle and not for each use: a and b together give one.
    EXPECT_EQ(d.Errors.size(), 3u);
    EXPECT_EQ(d.Errors[0], "Circular reference: #g1");
}

TEST(ReadSvgLoad, TextsEndWithSpanPositionsAndEmptyTextsGo) {
    // The spans test three ways to a y position: s1 has none and takes 50 from the text, s3 inside
    // it takes the same through s1, and s2 keeps its own 70.
    TLoaded d(Svg("<text id=\"t\" y=\"50\">A<tspan id=\"s1\">b<tspan id=\"s3\">c</tspan></tspan>"
                  "<tspan id=\"s2\" y=\"70\">d</tspan></text><text id=\"e\">   </text>"));
    auto* t = d.Find<TQvGDITextObject>("t");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Count(), 2);
    EXPECT_EQ(t->Items(0)->Y(0), 50);
    EXPECT_EQ(t->Items(0)->Items(0)->Y(0), 50);
    EXPECT_EQ(t->Items(1)->Y(0), 70);
    EXPECT_EQ(t->GetPlainText(), "Abcd");
    // A text of blanks only is removed under the reader's own options.
    EXPECT_EQ(d.Find("e"), nullptr);

    // With all options off, the same blank text stays in the drawing.
    TLoaded kept(Svg("<text id=\"e\">   </text>"), 0);
    EXPECT_NE(kept.Find("e"), nullptr);
}

TEST(ReadSvgLoad, InkscapeDrawingFoldsASingleSpan) {
    // The body is the same in both loads, so only the inkscape:version attribute on the root can
    // make the difference. Count() is 0 when the single span was merged into its text and 1 when
    // it stays a child.
    std::string body = "<text id=\"t\" y=\"5\"><tspan>x</tspan></text>";
    TLoaded ink("<svg inkscape:version=\"1.2\">" + body + "</svg>");
    EXPECT_EQ(ink.Find<TQvGDITextObject>("t")->Count(), 0);
    TLoaded plain(Svg(body));
    EXPECT_EQ(plain.Find<TQvGDITextObject>("t")->Count(), 1);
}

// ---- Standard elements -----------------------------------------------------------------------

TEST(ReadSvgElements, ShapesTakeTheirGeometry) {
    TLoaded d(Svg("<rect id=\"r\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" rx=\"5\"/>"
                  "<rect id=\"tiny\" rx=\"0.00001\"/>"
                  "<ellipse id=\"e\" cx=\"10\" cy=\"20\" rx=\"5\" ry=\"2\"/>"
                  "<line id=\"l\" x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>"
                  "<polygon id=\"pg\" points=\"0,0 10,0 5,8\" fill-rule=\"evenodd\"/>"
                  "<path id=\"p\" d=\"M 10 20 L 30 40\"/>"));
    auto* r = d.Find<TQvGDIRoundRectObject>("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->RX()->GetAsFloat(), 5);
    // Only rx is given; ry takes its value.
    EXPECT_EQ(r->RY()->GetAsFloat(), 5);
    // A radius as small as 0.00001 counts as none, so the reader makes a plain rectangle and not a
    // rounded one.
    EXPECT_EQ(d.Find("tiny")->Type(), qgotRect);
    auto* e = d.Find<TQvGDIEllipseObject>("e");
    // An ellipse is held as two corners of its box: 10 - 5 = 5 and 20 - 2 = 18, then 10 + 5 = 15
    // and 20 + 2 = 22.
    EXPECT_EQ(e->X(0), 5);
    EXPECT_EQ(e->Y(0), 18);
    EXPECT_EQ(e->X(1), 15);
    EXPECT_EQ(e->Y(1), 22);
    EXPECT_EQ(d.Find<TQvGDILineObject>("l")->X(1), 3);
    auto* pg = d.Find<TQvGDIPolygonObject>("pg");
    // The qualified call picks the count of the coordinate class, which is the number of points.
    EXPECT_EQ(pg->TQvGDICoordObject::Count(), 3);
    EXPECT_TRUE(pg->AlternateFill()->GetAsBoolean());
    auto* p = d.Find<TQvGDIPathObject>("p");
    // One move and one line make two entries; X(0) and Y(0) give the point where the path starts.
    EXPECT_EQ(p->GetPath()->Count(), 2);
    EXPECT_EQ(p->X(0), 10);
    EXPECT_EQ(p->Y(0), 20);
}

TEST(ReadSvgElements, InlinePngBecomesAnImageOfItsSize) {
    TLoaded d(Svg(std::string("<image id=\"i\" x=\"4\" href=\"") + kPng7x5 +
                  "\"/>"
                  "<image id=\"j\" width=\"30\" href=\"data:image/gif;base64,R0lG\"/>"));
    auto* i = d.Find<TQvGDIImageObject>("i");
    ASSERT_NE(i, nullptr);
    // The image has no width or height in the document, so it takes the 7 by 5 of the picture.
    EXPECT_EQ(i->Width()->GetAsFloat(), 7);
    EXPECT_EQ(i->Height()->GetAsFloat(), 5);
    EXPECT_EQ(i->X(0), 4);
    auto* j = d.Find<TQvGDIImageObject>("j");
    // A width in the document stays as given.
    EXPECT_EQ(j->Width()->GetAsFloat(), 30);
}

TEST(ReadSvgElements, ImageFilesLoadOnlyFromTheDrawingsFolder) {
    namespace fs = std::filesystem;
    // The process id in the name keeps runs at the same time apart.
    fs::path dir = fs::temp_directory_path() / ("zv_readsvg_images_" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    // Just the signature and the start of the header chunk, with width 9 and height 3: enough to
    // learn the size. The length 16 is given because the text holds NUL bytes.
    std::string png = "\x89PNG\r\n\x1A\n" + std::string("\0\0\0\rIHDR\0\0\0\x09\0\0\0\x03", 16);
    std::ofstream(dir / "sub" / "in.png", std::ios::binary) << png;
    // The same bytes as in.png, so the two files differ only in where they lie and a size of 0
    // cannot come from a bad picture.
    std::ofstream(dir / "out.png", std::ios::binary) << png;
    // The stream is a temporary and is closed at the end of the statement, so the drawing is
    // complete on disk before it is loaded.
    std::ofstream(dir / "sub" / "d.svg")
        << Svg("<image id=\"in\" href=\"in.png\"/><image id=\"up\" href=\"../out.png\"/>"
               "<image id=\"abs\" href=\"" +
               (dir / "out.png").string() + "\"/>");
    TQvGDIManager m;
    TQvGDIReadSVG reader(&m);
    ASSERT_TRUE(reader.LoadFromFile((dir / "sub" / "d.svg").string()));
    // Does not check for null, so it may be asked only for ids that the drawing has. An image that
    // was not read still exists as an object.
    auto size = [&](const char* id) {
        return static_cast<TQvGDIImageObject*>(m.Find(id))->Width()->GetAsFloat();
    };
    EXPECT_EQ(size("in"), 9);
    EXPECT_EQ(size("up"), 0); // not read: no size of its own
    EXPECT_EQ(size("abs"), 0);
    fs::remove_all(dir);
}

// An SVG file or inline SVG (Base64, percent-encoded or gzip-compressed) is a drawing of the
// image's own: the image takes its size and aspect from it and keeps the reference it was
// given. A drawing that shows itself is read once: inside it, the image stays empty.
TEST(ReadSvgElements, SvgImagesAreDrawingsReadOnce) {
    namespace fs = std::filesystem;
    // The same small drawing in three encodings. Its view box is 40 by 20, which gives the aspect
    // of 2 expected below.
    const std::string forms[] = {
        "data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHZpZXdCb3g9"
        "IjAgMCA0MCAyMCI+PHJlY3Qgd2lkdGg9IjQwIiBoZWlnaHQ9IjIwIi8+PC9zdmc+",
        "data:image/svg+xml;charset=utf-8,%3Csvg xmlns='http://www.w3.org/2000/svg' "
        "viewBox='0 0 40 20'%3E%3Crect width='40' height='20'/%3E%3C/svg%3E",
        "data:image/svg+xml;base64,H4sIAAAAAAACAxXLwQ2AIAxA0VWaDmAb5GSAg6soARIVA411fPH833f9SfCex9U9"
        "ZpF7IVLVSeeptkSGmWkIhKdEXevrkYHBMhjG4FrcBLTskj1aRsixpCweR6Tg/jF8TqvjkmAAAAA="};
    for (const std::string& href : forms) {
        // Only the height is given, so the width has to be worked out: 10 x 2 = 20.
        TLoaded d(Svg("<image id=\"i\" height=\"10\" href=\"" + href + "\"/>"));
        auto* i = d.Find<TQvGDIImageObject>("i");
        ASSERT_NE(i, nullptr);
        ASSERT_NE(i->Drawing, nullptr) << href;
        EXPECT_EQ(i->Drawing->RootSVG()->Count(), 1) << href;
        EXPECT_DOUBLE_EQ(i->Aspect(), 2) << href;
        EXPECT_DOUBLE_EQ(i->Width()->GetAsFloat(), 20) << href; // from its height and aspect
        // The reference is kept letter for letter and not replaced by what was decoded from it.
        EXPECT_EQ(i->HRef, href);
        EXPECT_TRUE(d.Errors.empty()) << href << ": " << d.Errors[0];
    }
    // Not a drawing: an image that paints nothing, its reference kept.
    for (const char* href : {"data:image/svg+xml;base64,AAAA", "data:image/svg+xml,no%20xml",
                             "data:image/svg+xml;base64,H4sIAAAA"}) {
        TLoaded d(Svg(std::string("<image id=\"i\" href=\"") + href + "\"/>"));
        auto* i = d.Find<TQvGDIImageObject>("i");
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->Drawing, nullptr) << href;
        EXPECT_EQ(i->HRef, href);
    }

    const fs::path dir = fs::temp_directory_path() / ("zv_svgimage_" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "self.svg")
        << Svg("<rect id=\"r\" width=\"8\" height=\"8\"/>"
               "<image id=\"i\" width=\"50\" height=\"50\" href=\"self.svg\"/>");
    std::ofstream(dir / "d.svg") << Svg("<image id=\"i\" href=\"sub/self.svg\"/>");
    TQvGDIManager m;
    TQvGDIReadSVG reader(&m);
    // self.svg is loaded as the drawing itself, and its image names the same file. The image is
    // given a drawing once; in that inner drawing the image i is found again, but without one.
    ASSERT_TRUE(reader.LoadFromFile((dir / "sub" / "self.svg").string()));
    auto* outer = static_cast<TQvGDIImageObject*>(m.Find("i"));
    ASSERT_NE(outer->Drawing, nullptr);
    auto* nested = static_cast<TQvGDIImageObject*>(outer->Drawing->Find("i"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Drawing, nullptr);
    // The image that was cut still keeps its reference.
    EXPECT_EQ(nested->HRef, "self.svg");
    // A drawing in a sub-folder reads its own files from there.
    TQvGDIManager m2;
    TQvGDIReadSVG reader2(&m2);
    // d.svg lies one folder higher. Its reference resolves from there, whereas the name self.svg
    // inside the drawing it shows belongs to the folder sub.
    ASSERT_TRUE(reader2.LoadFromFile((dir / "d.svg").string()));
    auto* viaSub = static_cast<TQvGDIImageObject*>(m2.Find("i"));
    ASSERT_NE(viaSub->Drawing, nullptr);
    EXPECT_NE(viaSub->Drawing->Find("r"), nullptr);
    // Written back as it was given.
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&m2).SaveToStream(out);
    // The path is written as the document gave it, relative to the drawing, and not as the full
    // path under which the file was found.
    EXPECT_NE(out.DataString().find("href=\"sub/self.svg\""), std::string::npos);
    fs::remove_all(dir);
}

TEST(ReadSvgElements, GradientsInheritThroughHref) {
    // b stands before the gradient it refers to and c after it, so both orders of definition are
    // tested with the same a.
    TLoaded d(Svg("<defs><linearGradient id=\"b\" href=\"#a\" x1=\"0.3\"><stop offset=\"1\" "
                  "stop-color=\"blue\"/></linearGradient>"
                  "<linearGradient id=\"a\" x1=\"0.1\" x2=\"0.9\"><stop offset=\"0\" "
                  "stop-color=\"red\"/></linearGradient>"
                  "<linearGradient id=\"c\" href=\"#a\" x2=\"0.5\"><stop offset=\"1\"/>"
                  "</linearGradient></defs>"
                  "<rect id=\"rb\" fill=\"url(#b)\"/><rect id=\"rc\" fill=\"url(#c)\"/>"));
    auto* gb =
        dynamic_cast<TQvGDILinearGradient*>(d.Find<TQvGDIRectObject>("rb")->Fill()->Gradient());
    ASSERT_NE(gb, nullptr);
    // Forward: b takes from a what it does not give itself.
    EXPECT_EQ(gb->Stops().Count(), 1);
    // b has a stop of its own, so the red one of a is not added to it: stops are taken over as a
    // whole list or not at all.
    EXPECT_EQ(gb->Stops()[0]->Color()->Value(), 0x0000FFu);
    EXPECT_DOUBLE_EQ(gb->X1()->GetAsFloat(), 0.3);
    // x1 = 0.3 is b's own and x2 = 0.9 comes from a.
    EXPECT_DOUBLE_EQ(gb->X2()->GetAsFloat(), 0.9);
    // Backward: the same; c's own stop replaces a's.
    auto* gc =
        dynamic_cast<TQvGDILinearGradient*>(d.Find<TQvGDIRectObject>("rc")->Fill()->Gradient());
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->Stops().Count(), 1);
    // x1 = 0.1 comes from a and x2 = 0.5 is c's own, the mirror image of b.
    EXPECT_DOUBLE_EQ(gc->X1()->GetAsFloat(), 0.1);
    EXPECT_DOUBLE_EQ(gc->X2()->GetAsFloat(), 0.5);
}

// A chain reaches its far end in any order of definition; a cycle is cut, never followed.
TEST(ReadSvgElements, GradientChainsResolveInAnyOrder) {
    // The chain runs g4, g1, g3, g2, with links both forward and backward in the document. g4
    // itself gives nothing but its reference.
    TLoaded d(Svg("<linearGradient id=\"g1\" href=\"#g3\" x1=\"0.2\"/>"
                  "<linearGradient id=\"g2\" x2=\"0.7\"><stop offset=\"0\"/><stop "
                  "offset=\"1\" stop-color=\"red\"/></linearGradient>"
                  "<linearGradient id=\"g3\" href=\"#g2\"/>"
                  "<linearGradient id=\"g4\" href=\"#g1\"/>"
                  "<linearGradient id=\"c1\" href=\"#c2\"/><linearGradient id=\"c2\" "
                  "href=\"#c1\"/><linearGradient id=\"gs\" href=\"#gs\"/>"
                  "<rect id=\"r\" fill=\"url(#g4)\"/><rect id=\"c\" fill=\"url(#c1)\"/>"
                  "<rect id=\"rs\" fill=\"url(#gs)\"/>"));
    auto* g =
        dynamic_cast<TQvGDILinearGradient*>(d.Find<TQvGDIRectObject>("r")->Fill()->Gradient());
    ASSERT_NE(g, nullptr);
    // The two stops and x2 = 0.7 come from g2 at the far end, while x1 = 0.2 is picked up from g1
    // on the way.
    EXPECT_EQ(g->Stops().Count(), 2);
    EXPECT_DOUBLE_EQ(g->X1()->GetAsFloat(), 0.2);
    EXPECT_DOUBLE_EQ(g->X2()->GetAsFloat(), 0.7);
    ASSERT_NE(d.Find<TQvGDIRectObject>("c"), nullptr);
    // Each gradient of the cycle is still made and can be used as a fill; it just ends up with no
    // stops. For gs, which refers to itself, it is enough that the load ends.
    EXPECT_EQ(d.Find<TQvGDIRectObject>("c")->Fill()->Gradient()->Stops().Count(), 0);
}

// Markers are inherited ("none" stops them); the style sheets' "marker" sets all three.
TEST(ReadSvgElements, MarkersInheritAndTheShorthandSetsAllThree) {
    TLoaded d(Svg("<style>#p2 { marker: url(#m) }</style><marker id=\"m\"/><marker id=\"n\"/>"
                  "<g marker-start=\"url(#m)\"><g marker-end=\"url(#n)\"><path id=\"p1\" "
                  "d=\"M0 0 L9 9\"/><path id=\"p3\" marker-start=\"none\" d=\"M0 0 L9 "
                  "9\"/></g></g><path id=\"p2\" d=\"M0 0 L9 9\"/>"));
    auto* p1 = d.Find<TQvGDIPathObject>("p1");
    auto* p2 = d.Find<TQvGDIPathObject>("p2");
    auto* p3 = d.Find<TQvGDIPathObject>("p3");
    ASSERT_TRUE(p1 && p2 && p3);
    TQvGDIObject *m = d.Manager.Find("m"), *n = d.Manager.Find("n");
    // p1 takes the start marker from the outer group and the end marker from the inner one: each
    // of the three is inherited on its own.
    EXPECT_EQ(p1->FMarkerStart, m);
    // No group sets a middle marker, and none may be derived from the other two.
    EXPECT_EQ(p1->FMarkerMid, nullptr);
    EXPECT_EQ(p1->FMarkerEnd, n);
    // "none" on p3 stops only the start marker; the end marker still comes from the group.
    EXPECT_EQ(p3->FMarkerStart, nullptr);
    EXPECT_EQ(p3->FMarkerEnd, n);
    EXPECT_EQ(p2->FMarkerStart, m);
    EXPECT_EQ(p2->FMarkerMid, m);
    EXPECT_EQ(p2->FMarkerEnd, m);
}

// A rect, circle or ellipse under markers becomes the path SVG 2 gives it (vertices at its
// corners or quadrant points, from its top left corner or its right end); an angle of "orient"
// in any angle unit is read in degrees.
TEST(ReadSvgElements, MarkedBasicShapesAreTheirPathsAndOrientTakesAngleUnits) {
    TLoaded d(
        Svg("<marker id=\"m\" orient=\"0.25turn\"/><marker id=\"r\" orient=\"3.14159265rad\"/>"
            "<marker id=\"g\" orient=\"50grad\"/><marker id=\"d\" orient=\"30deg\"/>"
            "<g marker-mid=\"url(#m)\"><rect id=\"r1\" x=\"1\" y=\"2\" width=\"10\" "
            "height=\"20\"/><circle id=\"c1\" cx=\"5\" cy=\"5\" r=\"4\"/>"
            "<ellipse id=\"e1\" cx=\"5\" cy=\"5\" rx=\"4\"/><rect id=\"r2\" "
            "width=\"50%\" height=\"5\"/></g><rect id=\"r3\" width=\"5\" height=\"5\"/>"));
    // Each shape is found under its own id as a path, so nothing that refers to it by id is lost
    // by the change of class.
    for (const char* id : {"r1", "c1", "e1"}) {
        auto* path = d.Find<TQvGDIPathObject>(id);
        ASSERT_NE(path, nullptr) << id;
        EXPECT_EQ(path->FMarkerMid, d.Manager.Find("m")) << id;
    }
    TQvGDIPointList corners;
    d.Find<TQvGDIPathObject>("r1")->GetPath()->GetPoints(corners);
    // A rectangle gives four vertices. The third is the corner opposite the start: 1 + 10 = 11 and
    // 2 + 20 = 22.
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_DOUBLE_EQ(corners[2].X, 11);
    EXPECT_DOUBLE_EQ(corners[2].Y, 22);
    // A percentage keeps the rectangle (no marks); no markers, no path.
    EXPECT_NE(d.Find<TQvGDIRectObject>("r2"), nullptr);
    EXPECT_NE(d.Find<TQvGDIRectObject>("r3"), nullptr);
    // In degrees: 0.25 x 360 = 90, pi radians are 180, and 50 grad at 0.9 degrees each are 45. The
    // radian value is written with eight decimals, so the comparison needs a tolerance.
    const std::pair<const char*, double> angles[] = {{"m", 90}, {"r", 180}, {"g", 45}, {"d", 30}};
    for (const auto& [id, angle] : angles)
        EXPECT_NEAR(d.Find<TQvGDIMarkerDefObject>(id)->Angle()->GetAsFloat(), angle, 1e-6) << id;
}

// Paint properties resolved where they are used: "currentColor" takes the colour of the element
// that paints, "stroke-opacity" is inherited, a negative corner radius is no radius, and a span
// hidden by "visibility" keeps its place in the run (painted with nothing).
TEST(ReadSvgStyle, PaintsResolvedWhereTheyAreUsed) {
    TLoaded d(Svg("<g fill=\"currentColor\" color=\"red\" stroke-opacity=\"0.25\">"
                  "<rect id=\"a\" color=\"#00ff00\" stroke=\"blue\"/><rect id=\"b\"/>"
                  "<rect id=\"c\" rx=\"-5\" width=\"9\" height=\"9\"/></g>"
                  "<text id=\"t\">a<tspan id=\"h\" visibility=\"hidden\">b</tspan>"
                  "<tspan id=\"n\" display=\"none\">c</tspan></text>"));
    // The group says currentColor and has the colour red, but a has a colour of its own: the word
    // is inherited and resolved on the element that paints, which gives green.
    EXPECT_EQ(d.Find<TQvGDIRectObject>("a")->Fill()->Color()->Value(), 0x00FF00u);
    // The opacity stands on the group, while the stroke it applies to is set on a itself.
    EXPECT_DOUBLE_EQ(d.Find<TQvGDIRectObject>("a")->Stroke()->Opacity()->GetAsFloat(), 0.25);
    EXPECT_FALSE(d.Find<TQvGDIRectObject>("b")->Fill()->Color()->GetAssigned()); // the group's
    // Find() is null here because c was read as another class: with the radius of -5 ignored, no
    // rounded rectangle is made.
    EXPECT_EQ(d.Find<TQvGDIRoundRectObject>("c"), nullptr);
    auto* hidden = d.Find<TQvGDITextBaseObject>("h");
    ASSERT_NE(hidden, nullptr);
    // The hidden span stays visible as an object so that it still takes its room in the line; only
    // its fill is set to none.
    EXPECT_TRUE(hidden->Visible()->GetAsBoolean());
    EXPECT_EQ(hidden->Fill()->Color()->Value(), QvGDIColorNone);
    // "display: none" takes the span out altogether, so here the object itself is made invisible.
    EXPECT_FALSE(d.Find<TQvGDITextBaseObject>("n")->Visible()->GetAsBoolean());
}

// Percentages of a marker's size and reference point are of the viewport it is defined in.
TEST(ReadSvgElements, MarkerPercentagesAreOfTheViewport) {
    TLoaded d("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\"><marker "
              "id=\"m\" refX=\"5%\" refY=\"10%\" markerWidth=\"10%\" markerHeight=\"20%\"/>"
              "</svg>");
    auto* m = d.Find<TQvGDIMarkerDefObject>("m");
    ASSERT_NE(m, nullptr);
    // Horizontal values refer to the width of 200 and vertical ones to the height of 100: 5% of
    // 200 is 10 and 10% of 100 is 10; for the size, 10% of 200 and 20% of 100 are both 20.
    EXPECT_DOUBLE_EQ(m->RefX()->GetAsFloat(), 10);
    EXPECT_DOUBLE_EQ(m->RefY()->GetAsFloat(), 10);
    EXPECT_DOUBLE_EQ(m->AddCoords()->Width()->GetAsFloat(), 20);
    EXPECT_DOUBLE_EQ(m->AddCoords()->Height()->GetAsFloat(), 20);
}

// "stop-color: inherit" takes the gradient's own colour, never an ancestor's beyond it; the
// alpha of a colour fades its stop; blanks inside "url( ... )" are no part of the id.
TEST(ReadSvgElements, StopColoursInheritAndFade) {
    TLoaded d(Svg("<g stop-color=\"green\"><linearGradient id=\"a\"><stop "
                  "stop-color=\"inherit\"/></linearGradient><linearGradient id=\"b\" "
                  "stop-color=\"blue\"><stop stop-color=\"inherit\"/></linearGradient></g>"
                  "<linearGradient id=\"c\"><stop stop-color=\"hsla(120, 100%, 25%, 0.5)\" "
                  "stop-opacity=\"0.5\"/></linearGradient>"
                  "<rect id=\"ra\" fill=\"url(#a)\"/><rect id=\"rb\" fill=\"url(#b)\"/>"
                  "<rect id=\"rc\" fill=\" url(  #c ) \"/>"));
    // Takes the first stop of the gradient that fills the given rectangle; each gradient here has
    // exactly one.
    auto stop = [&](const char* AId) {
        return d.Find<TQvGDIRectObject>(AId)->Fill()->Gradient()->Stops()[0];
    };
    // The gradient a sets no stop colour, so its stop gets the initial black and not the green of
    // the group around it.
    EXPECT_EQ(stop("ra")->Color()->Value(), 0u);
    EXPECT_EQ(stop("rb")->Color()->Value(), 0x0000FFu);
    // A lightness of 25% at full saturation is half of full green, 0x80.
    EXPECT_EQ(stop("rc")->Color()->Value(), 0x008000u);
    // The alpha of the colour and the stop's opacity multiply: 0.5 x 0.5 = 0.25.
    EXPECT_DOUBLE_EQ(stop("rc")->Opacity()->GetAsFloat(), 0.25);
}

TEST(ReadSvgElements, FiltersMarkersAndClipPaths) {
    TLoaded d(Svg("<defs><filter id=\"f\"><feGaussianBlur stdDeviation=\"2\" result=\"b\" "
                  "width=\"10\" height=\"5\"/><feBlend in=\"SourceGraphic\" in2=\"b\" "
                  "mode=\"screen\"/></filter><marker id=\"m\" orient=\"auto\"/></defs>"
                  "<clipPath id=\"cp\"><rect/></clipPath>"
                  "<line id=\"l\" marker-end=\"url(#m)\" marker-start=\"url(#none)\"/>"
                  "<rect id=\"r\" filter=\"url(#f)\" clip-path=\"url(#cp)\"/>"
                  "<rect id=\"x\" filter=\"url(#nof)\"/>"));
    auto* r = d.Find("r");
    ASSERT_NE(r->Effect(), nullptr);
    ASSERT_EQ(r->Effect()->Count(), 2);
    auto* blend = dynamic_cast<TQvGDIObjEffectBlend*>(r->Effect()->Items(1));
    ASSERT_NE(blend, nullptr);
    // "SourceGraphic" is no earlier effect, so it is held as null, while the name "b" becomes a
    // pointer to the blur that gave its result that name.
    EXPECT_EQ(blend->Input1, nullptr);
    EXPECT_EQ(blend->Input2, r->Effect()->Items(0));
    EXPECT_EQ(blend->Mode->Value(), 2);
    // The blur has coordinates because it states a width and a height.
    EXPECT_NE(r->Effect()->Items(0)->Coords(), nullptr);
    EXPECT_EQ(r->ClipPath(), d.Manager.Find("cp"));
    auto* l = d.Find<TQvGDILineObject>("l");
    EXPECT_EQ(l->FMarkerEnd, d.Manager.Find("m"));
    // An unknown marker is left out without a message. An unknown filter is reported, and the
    // check below expects that as the only text.
    EXPECT_EQ(l->FMarkerStart, nullptr);
    EXPECT_EQ(d.Errors, std::vector<std::string>{"Unknown filter url: nof"});
}

// ---- Styles, paints and text -----------------------------------------------------------------

// A sheet applies to the whole drawing, also to elements before it.
TEST(ReadSvgStyle, ClassStylesApplyBeforeTheElementsOwnAttributes) {
    TLoaded d(
        Svg("<rect id=\"before\" class=\"big\"/>"
            "<style>.big { font-size: 150%; fill: #00ff00 } .big { stroke: red }</style>"
            "<text id=\"t\" class=\"Big\" fill=\"blue\">x</text><rect id=\"r\" class=\"big\"/>"));
    auto* t = d.Find<TQvGDITextObject>("t");
    // 150% of the initial size of 16 is 24, so the rule does reach the text although the class is
    // written with another case.
    EXPECT_DOUBLE_EQ(t->Font()->Size()->GetAsFloat(), 24);
    // The fill that the text gives itself holds against the green of the rule.
    EXPECT_EQ(t->Fill()->Color()->Value(), 0x0000FFu);
    auto* r = d.Find<TQvGDIRectObject>("r");
    EXPECT_EQ(r->Fill()->Color()->Value(), 0x00FF00u);
    EXPECT_EQ(r->Stroke()->Color()->Value(), 0xFF0000u);
    EXPECT_EQ(d.Find<TQvGDIRectObject>("before")->Fill()->Color()->Value(), 0x00FF00u);
}

// Attribute selectors match by presence, value, prefix, suffix, part, word and dash prefix, and
// count as a class; comments in a style attribute are blanks.
TEST(ReadSvgStyle, AttributeSelectorsAndCommentsInStyle) {
    // Each rule is meant for one element: a by presence, b by value, cc by prefix, dxd by suffix,
    // eee by part, f by one word of its class, g by "en" before a dash. The last rule names an id
    // that no element has.
    TLoaded d(
        Svg("<style>rect[fill] { fill: #00ff00 } [id=\"b\"] { fill: #00ff00 }"
            " rect[id^=c] { fill: #00ff00 } rect[id$='xd'] { fill: #00ff00 }"
            " rect[id*=ee] { fill: #00ff00 } rect[class~=w] { fill: #00ff00 }"
            " rect[lang|=en] { fill: #00ff00 } rect[id=\"z\"] { fill: red }</style>"
            "<rect id=\"a\" fill=\"red\"/><rect id=\"b\"/><rect id=\"cc\"/>"
            "<rect id=\"dxd\"/><rect id=\"eee\"/><rect id=\"f\" class=\"v w\"/>"
            "<rect id=\"g\" lang=\"en-GB\"/><rect id=\"h\" lang=\"eng\"/>"
            "<rect id=\"i\" style=\"/* x: y; */ fill: #00ff00; /* c */ stroke: blue /* d */\"/>"));
    // For a this also shows that the rule replaces the element's own red. For i, the "x: y" inside
    // the comment must not be taken for a declaration.
    for (const char* id : {"a", "b", "cc", "dxd", "eee", "f", "g", "i"})
        EXPECT_EQ(d.Find<TQvGDIRectObject>(id)->Fill()->Color()->Value(), 0x00FF00u) << id;
    // "eng" starts with "en" but has no dash after it, so the language rule must not match.
    EXPECT_NE(d.Find<TQvGDIRectObject>("h")->Fill()->Color()->Value(), 0x00FF00u);
    EXPECT_EQ(d.Find<TQvGDIRectObject>("i")->Stroke()->Color()->Value(), 0x0000FFu);
}

TEST(ReadSvgStyle, PaintsOpacitiesAndLineStyles) {
    TLoaded d(
        Svg("<rect id=\"a\" opacity=\"0.5\" fill-opacity=\"0.2\"/>"
            "<rect id=\"b\" fill=\"rgba(255,0,0,0.5)\" fill-opacity=\"0.8\"/>"
            "<rect id=\"c\" stroke-width=\"3\"/><rect id=\"d\" stroke=\"none\" stroke-width=\"3\"/>"
            "<rect id=\"e\" stroke=\"red\" stroke-width=\"4\" stroke-dasharray=\"5,3,2\"/>"
            "<rect id=\"f\" stroke=\"red\" stroke-linecap=\"round\"/>"
            "<rect id=\"g\" visibility=\"visible\" display=\"none\"/>"
            "<rect id=\"h\" stroke=\"red\" stroke-width=\"4\" stroke-dasharray=\"50%\"/>"
            "<rect id=\"i\" qv:alignLayout=\"fitleft\"/><rect id=\"j\" "
            "qv:alignLayout=\"contents\"/><text id=\"k\" text-anchor=\"centre\">x</text>"));
    auto rect = [&](const char* id) { return d.Find<TQvGDIRectObject>(id); };
    EXPECT_DOUBLE_EQ(rect("a")->Fill()->Opacity()->GetAsFloat(), 0.1); // 0.5 x 0.2
    // The alpha of the colour and the fill opacity multiply: 0.5 x 0.8 = 0.4.
    EXPECT_DOUBLE_EQ(rect("b")->Fill()->Opacity()->GetAsFloat(), 0.4);
    EXPECT_EQ(rect("c")->Stroke()->Width()->GetAsFloat(), 3); // for an inherited stroke
    // "none" takes away the colour only; the width is still read.
    EXPECT_EQ(rect("d")->Stroke()->Width()->GetAsFloat(), 3);
    EXPECT_EQ(rect("d")->Stroke()->Color()->Value(), QvGDIColorNone);
    ASSERT_NE(rect("e")->Stroke()->Line(), nullptr);
    // A list with an odd number of dashes is repeated once, so that dashes and gaps pair up: three
    // values become six.
    EXPECT_EQ(rect("e")->Stroke()->Line()->Dashes()->Values(),
              (std::vector<double>{5, 3, 2, 5, 3, 2}));
    // Caps are read without a dash array too.
    ASSERT_NE(rect("f")->Stroke()->Line(), nullptr);
    EXPECT_EQ(rect("f")->Stroke()->Line()->StartCap()->Value(), 2);
    EXPECT_EQ(rect("f")->Stroke()->Line()->EndCap()->Value(), 2);
    // "visible" does not bring back an element that "display" has taken out.
    EXPECT_FALSE(rect("g")->Visible()->GetAsBoolean());
    // 50% gives 2, half of the stroke width of 4, and the single value is doubled into a dash and
    // a gap.
    EXPECT_EQ(rect("h")->Stroke()->Line()->Dashes()->Values(), (std::vector<double>{2, 2}));
    EXPECT_EQ(rect("i")->Align()->Value(), 1);
    EXPECT_EQ(rect("j")->Align()->Value(), 6);
    auto* k = d.Find<TQvGDITextObject>("k");
    // "centre" is not a known anchor: the alignment gets its first value, 0, but it counts as
    // assigned, as if it had been given.
    EXPECT_EQ(k->HAlign()->Value(), 0);
    EXPECT_TRUE(k->HAlign()->GetAssigned());
}

// "visibility" is inherited and a child may say "visible" again: such a hidden group stays
// shown and its other content is hidden; a hidden group without it is hidden as a whole.
TEST(ReadSvgStyle, VisibilityInheritsAndAChildMayBeVisibleAgain) {
    TLoaded d(Svg("<g id=\"g1\" visibility=\"hidden\"><rect id=\"r1\"/>"
                  "<g id=\"g2\"><rect id=\"r2\" style=\"visibility: visible\"/><rect id=\"r3\"/>"
                  "</g><g id=\"g3\"><rect id=\"r4\"/></g></g>"
                  "<g id=\"g4\" visibility=\"hidden\"><rect id=\"r5\"/></g>"
                  "<rect id=\"r6\" visibility=\"collapse\"/>"));
    // g1 and g2 stay shown for the sake of r2, so r1 and r3 have to be hidden one by one. g3 and
    // g4 hold nothing visible and are hidden as a whole, which is why r4 and r5 keep true.
    // "collapse" hides like "hidden".
    struct Case {
        const char* id;
        bool visible;
    } cases[] = {{"g1", true},  {"r1", false}, {"g2", true},  {"r2", true}, {"r3", false},
                 {"g3", false}, {"r4", true},  {"g4", false}, {"r5", true}, {"r6", false}};
    for (const Case& c : cases)
        EXPECT_EQ(d.Find(c.id)->Visible()->GetAsBoolean(), c.visible) << c.id;
}

TEST(ReadSvgStyle, DescriptionParametersAndScriptsAreData) {
    // In a description, a line of the form "_name: value" sets a parameter of the element it
    // belongs to; the plain first line is just text.
    TLoaded d(Svg("<rect id=\"r\" onmousedown=\"alert('x')\" onclick=\"run()\">"
                  "<desc>plain line\n_fill: #ff0000\n_width: =frame.width - 10\n_nosuch: 1\n"
                  "_a:b:c</desc></rect>"));
    auto* r = d.Find<TQvGDIRectObject>("r");
    EXPECT_EQ(r->Fill()->Color()->Value(), 0xFF0000u);
    // A value that starts with "=" becomes a formula, kept without the sign.
    EXPECT_EQ(r->Width()->GetExpression(), "frame.width - 10");
    ASSERT_NE(r->MouseEvents(), nullptr);
    // The script is stored as text, quotes included.
    EXPECT_EQ(r->MouseEvents()->Down()->Value(), "alert('x')");
    // (a registered formula engine also reports the unknown name "frame")
    EXPECT_THAT(d.Errors, ::testing::Contains("Unknown parameter \"nosuch\" in object r"));
}

TEST(ReadSvgStyle, FormulasAndUnitsInAttributes) {
    TLoaded d(Svg("<rect id=\"r\" x=\"=other.x + 5\" y=\"10mm\" width=\"1e2\" height=\"abc\"/>"
                  "<text id=\"t\" font-size=\"12pt\" font-weight=\"600\">x</text>"
                  "<rect id=\"bad\" fill=\"#zzz\"/>"));
    auto* r = d.Find<TQvGDIRectObject>("r");
    // The coordinate keeps the formula without its "=", even though no object named "other" exists
    // in this drawing.
    EXPECT_EQ(r->GetCoordX(0)->GetExpression(), "other.x + 5");
    // 10 mm at 96 dots per inch is 10 / 25.4 x 96 = 37.795.
    EXPECT_NEAR(r->Y(0), 37.795, 0.001);
    EXPECT_EQ(r->Width()->GetAsFloat(), 100);
    // A height that is not a number gives 0.
    EXPECT_EQ(r->Height()->GetAsFloat(), 0);
    auto* t = d.Find<TQvGDITextObject>("t");
    // A point is 1/72 inch, so 12pt is 12 x 96 / 72 = 16.
    EXPECT_DOUBLE_EQ(t->Font()->Size()->GetAsFloat(), 16);
    // A weight of 600 is not read as bold.
    EXPECT_FALSE(t->Font()->Bold()->GetAsBoolean());
    EXPECT_THAT(d.Errors, ::testing::Contains("Invalid colour: #zzz"));
    // A bad value is reported but does not stop the load, unlike the element errors tested
    // earlier.
    EXPECT_TRUE(d.Ok);
}

// ---- Extension elements ----------------------------------------------------------------------

TEST(ReadSvgExtension, GridsRowsAndCells) {
    TLoaded d(Svg("<qv:grid id=\"g\" x=\"1\" y=\"2\" width=\"100\" height=\"40\">"
                  "<qv:row height=\"20\"><qv:cell width=\"30\" text-anchor=\"middle\">"
                  "<text id=\"t1\">A</text></qv:cell><qv:cell><text>B</text></qv:cell></qv:row>"
                  "<qv:row height=\"20\"/></qv:grid><qv:cell id=\"stray\"/><qv:row/>"));
    auto* g = d.Find<TQvGDIGridObject>("g");
    ASSERT_NE(g, nullptr);
    // The number of rows comes from the row elements inside the grid; the row without cells counts
    // too.
    EXPECT_EQ(g->RowCount()->Value(), 2);
    ASSERT_EQ(g->Count(), 2);
    ASSERT_EQ(g->GetRows(0)->Count(), 2);
    TQvGDICellObject* cell = g->GetCells(0, 0);
    EXPECT_EQ(cell->Width()->GetAsFloat(), 30);
    // The text-anchor of a cell sets its horizontal alignment: "middle" is 1.
    EXPECT_EQ(cell->HAlign()->Value(), 1);
    // A text inside a cell becomes the cell's own text and can still be found by its id.
    EXPECT_EQ(cell->Text(), d.Find("t1"));
    EXPECT_EQ(g->GetRows(0)->Height()->GetAsFloat(), 20);
    EXPECT_TRUE(d.Ok);
    // The cell and the row outside any grid neither stop the load nor raise a message.
    EXPECT_TRUE(d.Errors.empty());
}

TEST(ReadSvgExtension, ScalesTicksAndPointers) {
    TLoaded d(
        Svg("<qv:arcScale id=\"s\" cx=\"50\" cy=\"50\" r=\"40\" startAngle=\"-120\" "
            "sweepAngle=\"240\"><circle r=\"5\" fill=\"red\"/>"
            "<qv:tick frequency=\"10\" length=\"5\" align=\"baseline\" rotateText=\"up\">"
            "0;50;'1;0'</qv:tick><qv:tick length=\"3\"/>"
            "<qv:pointer id=\"p\" value=\"30\" qv:pointerType=\"1\" qv:outOfScale=\"Clamp\" "
            "href=\"#needle\"/></qv:arcScale><qv:linScale id=\"l\"><qv:pointer/></qv:linScale>"
            "<path id=\"needle\" d=\"M0 0 L 1 1\"/>"));
    auto* s = d.Find<TQvGDIArcScaleObject>("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->R()->GetAsFloat(), 40);
    // A circle inside an arc scale is read as the scale's centre piece, with its radius and fill.
    EXPECT_EQ(s->Center()->R()->GetAsFloat(), 5);
    EXPECT_EQ(s->Center()->Fill()->Color()->Value(), 0xFF0000u);
    int ticks = s->Ticks().Count();
    // Only the last tick is looked at, so the test does not depend on how many stand before it. It
    // is the one with frequency 10, although an element with only a length follows in the
    // document.
    ASSERT_GE(ticks, 1);
    TQvGDITick* tick = s->Ticks()[ticks - 1];
    EXPECT_EQ(tick->Frequency->Value(), 10);
    EXPECT_EQ(tick->Align->Value(), 2);
    EXPECT_EQ(tick->RotateText->Value(), 1);
    // The content of a tick is a list split at semicolons; quotes keep '1;0' together as one item
    // and are then removed.
    EXPECT_EQ(tick->List()->Items(), (std::vector<std::string>{"0", "50", "1;0"}));
    TQvGDIPointer* p = s->Pointers()[s->Pointers().Count() - 1];
    // The pointer type 1 is held as a flag for a line, and "Clamp" is read as 1 whatever its
    // capital letter.
    EXPECT_TRUE(p->Line->GetAsBoolean());
    EXPECT_EQ(p->OutOfScale->Value(), 1);
    EXPECT_EQ(p->Value->GetAsFloat(), 30);
    // The needle is defined after the scale, so this reference too is linked only when the whole
    // drawing has been read.
    EXPECT_EQ(p->Object()->Value(), d.Find("needle"));
}

TEST(ReadSvgExtension, ChartsWithAxesAndSeries) {
    TLoaded d(Svg("<qv:chart id=\"c\" width=\"200\" height=\"100\" qv:caption=\"Vikt\">"
                  "<qv:chartSerieValue value=\"9\"/>"
                  "<qv:chartXAxis qv:caption=\"Dag\"><qv:chartValue qv:name=\"showGrid\" "
                  "value=\"true\"/></qv:chartXAxis>"
                  "<qv:chartSerie qv:caption=\"A\" qv:serieKind=\"line\"/>"
                  "<qv:chartSerieValue value=\" 1.5 \"/><qv:chartSerieValue value=\"2\"/>"
                  "<qv:chartValue qv:name=\"showLegend\" value=\"true\"/>"
                  "<qv:chartValue qv:name=\"colour\" value=\"1\"/></qv:chart>"));
    auto* c = d.Find<TQvGDIChartObject>("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Title()->Value(), "Vikt");
    // A caption or a setting belongs to the element it stands in: inside the axis it goes to the
    // axis, directly in the chart it goes to the chart.
    EXPECT_EQ(c->XAxis().Title->Value(), "Dag");
    EXPECT_TRUE(c->XAxis().ShowGrid->GetAsBoolean());
    EXPECT_TRUE(c->ShowLegend()->GetAsBoolean());
    ASSERT_EQ(c->Series().Count(), 1);
    TQvGDIChartSerie* s = c->Series()[0];
    EXPECT_EQ(s->Kind(), qgskLine);
    // Both values join the series before them. The 9 at the top had no series yet, so it is
    // reported and left out.
    ASSERT_EQ(s->Count(), 2);
    // The blanks around the number do not matter.
    EXPECT_DOUBLE_EQ(s->Items(0)->FY->GetAsFloat(), 1.5);
    // This is the only message, so the unknown setting "colour" is passed over in silence.
    EXPECT_EQ(d.Errors, std::vector<std::string>{"Chart value without a series: 9"});
    EXPECT_EQ(d.Manager.UpdateCount(), 0);
}

TEST(ReadSvgExtension, DrawnControls) {
    TLoaded d(Svg("<qv:ctrlButton id=\"b\" x=\"1\" y=\"2\" width=\"50\" height=\"20\" "
                  "qv:text=\"OK\" qv:fontColor=\"red\" font-size=\"10\"/>"
                  "<qv:ctrlListBox id=\"l\" value=\"1\" values=\"a;'b;c'\"/>"
                  "<qv:ctrlBarCode id=\"bc\" value=\"123\" type=\"4\"/>"
                  "<qv:ctrlCheckBox id=\"cb\" qv:checked=\"true\"/>"));
    auto* b = d.Find<TQvGDICtrlButtonObject>("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width()->GetAsFloat(), 50);
    EXPECT_EQ(b->Text()->GetValue(), "OK");
    // The font of a control takes its colour from the extension attribute and its size from the
    // standard one.
    EXPECT_EQ(b->Font()->Color()->Value(), 0xFF0000u);
    EXPECT_EQ(b->Font()->Size()->GetAsFloat(), 10);
    auto* l = d.Find<TQvGDICtrlListBoxObject>("l");
    // The value of a list box is its selected position, while a bar code keeps its text in "value"
    // and its kind in "type".
    EXPECT_EQ(l->Selected()->Value(), 1);
    // Quotes protect the semicolon, so the second entry is b;c and not two entries.
    EXPECT_EQ(l->Values()->Items(), (std::vector<std::string>{"a", "b;c"}));
    EXPECT_EQ(d.Find<TQvGDICtrlBarCodeObject>("bc")->BCType()->Value(), 4);
    EXPECT_TRUE(d.Find<TQvGDICtrlCheckBoxObject>("cb")->Checked()->GetAsBoolean());
}

TEST(ReadSvgFormulas, AttributeFormulasCompileAndEvaluateAfterTheLoad) {
    // The engine is registered for the whole process and stays there for the tests that run after
    // this one, so those must not expect a drawing without formulas.
    QvGDIRegisterFormulaEngine();
    // b refers to a, which comes later, so its formulas can be compiled only after all objects are
    // read.
    TLoaded d(Svg("<rect id=\"b\" x=\"=a.x + 5\" width=\"=a.width * 2\"/>"
                  "<rect id=\"a\" x=\"10\" width=\"7\"/><rect id=\"c\" y=\"=nosuch.y\"/>"));
    EXPECT_TRUE(d.Ok);
    EXPECT_EQ(d.Manager.UpdateCount(), 0);
    d.Manager.Evaluate();
    auto* b = d.Find<TQvGDIRectObject>("b");
    // a.x + 5 is 10 + 5, and a.width * 2 below is 7 x 2.
    EXPECT_EQ(b->X(0), 15);
    EXPECT_EQ(b->Width()->GetAsFloat(), 14);
    EXPECT_FALSE(d.Errors.empty()); // the unknown name is reported by the compile
}

// The writer saves a text's formula as its content "=expr"; reading it back must give the
// formula again, not the text "=expr". Spans starting with "=" (a plot's "= 2") and a text
// that holds spans are text.
TEST(ReadSvgFormulas, TextContentFormulasSurviveAWriteAndRead) {
    QvGDIRegisterFormulaEngine();
    // Four contents: t is a formula, the span sp begins with "=" but is a span, p has its "=" in
    // the middle, and q begins with "=" but holds a span.
    TLoaded d(Svg("<rect id=\"a\" width=\"7\"/><text id=\"t\">=a.width * 2</text>"
                  "<text id=\"s\">x<tspan id=\"sp\">= and normal</tspan></text>"
                  "<text id=\"p\">a = b</text><text id=\"q\">=1<tspan>2</tspan></text>"));
    d.Manager.Evaluate();
    auto* t = d.Find<TQvGDITextObject>("t");
    EXPECT_EQ(t->Text()->GetExpression(), "a.width * 2");
    EXPECT_EQ(t->TextValue(), "14");
    EXPECT_EQ(d.Find<TQvGDITextBaseObject>("sp")->TextValue(), "= and normal");
    EXPECT_EQ(d.Find<TQvGDITextObject>("p")->TextValue(), "a = b");
    // The text of q is "=1" and that of its span "2"; read together they are plain text and
    // nothing is evaluated.
    EXPECT_EQ(d.Find<TQvGDITextObject>("q")->GetPlainText(), "=12");

    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&d.Manager).SaveToStream(out);
    // The written text is a whole document, so it is not wrapped by Svg() again.
    TLoaded back(out.DataString());
    back.Manager.Evaluate();
    EXPECT_EQ(back.Find<TQvGDITextObject>("t")->Text()->GetExpression(), "a.width * 2");
    // Checked after a second Evaluate(), so the 14 is worked out anew from the formula and is not
    // a text the writer saved.
    EXPECT_EQ(back.Find<TQvGDITextObject>("t")->TextValue(), "14");
    EXPECT_EQ(back.Find<TQvGDITextBaseObject>("sp")->TextValue(), "= and normal");
}

TEST(ReadSvgElements, RadialFocusFollowsTheCentreAndRepeatedIdsAreIgnored) {
    TLoaded d(Svg("<radialGradient id=\"a\" cx=\"0.5\" cy=\"0.5\" fx=\"0.5\" fy=\"0.5\"/>"
                  "<radialGradient id=\"b\" cx=\"0.5\" cy=\"0.5\" fx=\"0.3\" fy=\"0.5\"/>"
                  "<radialGradient id=\"b\" cx=\"0.9\"><stop offset=\"0\"/></radialGradient>"
                  "<rect id=\"ra\" fill=\"url(#a)\"/><rect id=\"rb\" fill=\"url(#b)\"/>"));
    auto grad = [&](const char* id) {
        return dynamic_cast<TQvGDIRadialGradient*>(
            d.Find<TQvGDIRectObject>(id)->Fill()->Gradient());
    };
    ASSERT_NE(grad("ra"), nullptr);
    // A focus equal to the centre is left unassigned, so it goes with the centre if that changes
    // later. In b the fx of 0.3 differs from cx and is kept.
    EXPECT_FALSE(grad("ra")->FX()->GetAssigned());
    EXPECT_FALSE(grad("ra")->FY()->GetAssigned());
    EXPECT_TRUE(grad("rb")->FX()->GetAssigned());
    // The second gradient named b would have brought cx = 0.9 and a stop. The first keeps the id
    // with its 0.5 and no stops.
    EXPECT_DOUBLE_EQ(grad("rb")->CX()->GetAsFloat(), 0.5);
    EXPECT_EQ(grad("rb")->Stops().Count(), 0);
}

TEST(ReadSvgStyle, ExternalStyleSheetAppliesBeforeTheDocument) {
    namespace fs = std::filesystem;
    fs::path css =
        fs::temp_directory_path() / ("zv_readsvg_ext_" + std::to_string(getpid()) + ".css");
    std::ofstream(css) << ".x { fill: #123456 }";
    TQvGDIManager m;
    TQvGDIReadSVG reader(&m);
    // The sheet has to be named before the load, as the class of the rect is looked up while the
    // drawing is read.
    reader.SetCSSFile(css.string());
    ASSERT_TRUE(reader.LoadFromBytes(Svg("<rect id=\"r\" class=\"x\"/>")));
    EXPECT_EQ(static_cast<TQvGDIRectObject*>(m.Find("r"))->Fill()->Color()->Value(), 0x123456u);
    TQvGDIManager m2;
    TQvGDIReadSVG missing(&m2);
    missing.SetCSSFile((fs::temp_directory_path() / "zv_no_such.css").string());
    // A sheet that does not exist does not make the load fail.
    EXPECT_TRUE(missing.LoadFromBytes(Svg("<rect/>")));
    fs::remove(css);
}

TEST(ReadSvgExtension, ALoadStoppedInsideAChartEndsTheChartsUpdate) {
    // The error comes while the chart is being filled, so the chart's own update has to be ended
    // as well as the manager's.
    TLoaded d(Svg("<qv:chart id=\"c\"><qv:chartSerie/><qv:roundedRect/></qv:chart>"));
    EXPECT_FALSE(d.Ok);
    auto* c = d.Find<TQvGDIChartObject>("c");
    ASSERT_NE(c, nullptr);
    // BeginUpdate() gives the new depth: 1 means that no other update was open. The call after it
    // ends the one that this check began.
    EXPECT_EQ(c->BeginUpdate(), 1); // no update of the reader left open
    c->EndUpdate();
}
