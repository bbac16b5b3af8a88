// The fast reader of the writer's drawings: it gives the same object tree as the full reader
// for shapes, gradient fills and texts, and keeps its own rules on layout and gradients.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIReadSVGMini.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/XmlDoc.h"
#include "tools/svgdump/SvgDump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string Fixture(const std::string& AName) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    return rtl::ReadFileBytes(std::string(src ? src : ".") + "/tests/fixtures/svgwrite/" + AName);
}

void ReadMini(TQvGDIManager& AManager, const std::string& ABytes) {
    rtl::TMemoryStream in(ABytes);
    TQvGDIReadSVGMini(&AManager).LoadFromStream(in);
}

std::string Dump(TQvGDIManager& AManager) {
    return QvGDIDumpDrawing(AManager);
}

TEST(ReadSvgMini, SameTreeAsTheFullReaderOnWriterOutput) {
    TQvGDIManager source;
    TQvGDIReadSVG(&source).LoadFromBytes(Fixture("mini.svg"));
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&source).SaveToStream(out);
    const std::string& written = out.DataString();

    TQvGDIManager full, mini;
    TQvGDIReadSVG(&full).LoadFromBytes(written);
    ReadMini(mini, written);
    EXPECT_EQ(Dump(mini), Dump(full)) << written;
    EXPECT_NE(Dump(mini).find("text=\"\xC3\x85sa & \xC3\x96"
                              "berg 'AB' <\xE2\x82\xAC>\""),
              std::string::npos)
        << Dump(mini);
    EXPECT_NE(Dump(mini).find("Rect last"), std::string::npos) << "an empty text does not stop";
    EXPECT_EQ(Dump(mini).find("hidden-def"), std::string::npos) << "definitions are not drawn";
}

TEST(ReadSvgMini, ElementRules) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<svg>\r";
    struct TCase {
        const char* Body;
        const char* Expect; // a line of the dump, or "" for "no object besides the root"
    } cases[] = {
        {"<rect rx=\"0\" x=\"1\" width=\"2\" height=\"3\"/>", "RoundRect"},
        {"<rect x=\"1\" width=\"2\" height=\"3\"/>", "Rect"},
        {"<ellipse cx=\"50\" cy=\"40\" rx=\"20\" ry=\"10\"/>", "bounds=30.0,30.0,70.0,50.0"},
        {"<text x=\"1\" y=\"2\">  Hello </text>", "text=\"Hello \""},
        {"<qv:control x=\"1\" width=\"5\" height=\"5\" value=\"TEdit\"/>", "control=\"TEdit\""},
        {"<feGaussianBlur stdDeviation=\"2\"/>", ""},
        {"<g id=\"a\">\r<rect width=\"1\"/>\r</g>\r<circle r=\"3\"/>", "  Circle"},
        {"<!-- a <comment> -->\r<line x2=\"4\"/>", "Line"},
        {"<rect width=\"2\" height=\"2\" transform=\"translate(10 20) scale(2 2) \"/>",
         "bounds=10.0,20.0,14.0,24.0"},
        {"<rect width=\"1\" visibility=\"hidden\"/>", " hidden"},
    };
    for (const auto& c : cases) {
        TQvGDIManager m;
        ReadMini(m, head + c.Body + "\r</svg>\r");
        std::string d = Dump(m);
        if (*c.Expect)
            EXPECT_NE(d.find(c.Expect), std::string::npos) << c.Body << "\n" << d;
        else
            EXPECT_EQ(m.RootSVG()->Count(), 0) << c.Body << "\n" << d;
    }
}

TEST(ReadSvgMini, GradientMustComeFirstAndGroupsNest) {
    TQvGDIManager m;
    ReadMini(m, "<?xml?>\r<svg>\r<rect id=\"r\" fill=\"url(#g1)\" width=\"1\"/>\r"
                "<radialGradient id=\"g1\">\r<stop offset=\"0\" stop-color=\"red\"/>\r"
                "</radialGradient>\r<g>\r<rect id=\"s\" fill=\"url(#g1)\" width=\"1\"/>\r</g>\r"
                "<rect id=\"t\"/>\r</svg>\r");
    auto* r = static_cast<TQvGDIRectObject*>(m.Find("r"));
    auto* s = static_cast<TQvGDIRectObject*>(m.Find("s"));
    ASSERT_TRUE(r && s);
    EXPECT_EQ(r->Fill()->Gradient(), nullptr);
    ASSERT_NE(s->Fill()->Gradient(), nullptr);
    EXPECT_EQ(s->Fill()->Gradient()->Stops().Count(), 1);
    EXPECT_EQ(s->Group()->Group(), m.RootSVG());
    EXPECT_EQ(m.Find("t")->Group(), m.RootSVG());
}

TEST(ReadSvgMini, ReferencesAreDecodedAsTheXmlModelDecodesThem) {
    // Attribute values and texts: entities and character references as the XML model reads
    // them; what is no reference there stays as it stands.
    const char* cases[] = {"a &amp; b &lt;&gt;&quot;&apos;", "&#229;&#xe5;&#x20AC;",
                           "&foo; & &#; &#xD800; &#X41; &#12a;"};
    for (const char* c : cases) {
        TQvGDIManager m;
        ReadMini(m, std::string("<?xml?>\r<svg>\r<rect id=\"") + c + "\"/>\r<text>" + c +
                        "</text>\r</svg>\r");
        const std::string plain = TXmlDoc::Unescape(c);
        EXPECT_NE(m.Find(plain), nullptr) << c;
        EXPECT_NE(Dump(m).find("text=\"" + plain + "\""), std::string::npos) << c << "\n"
                                                                             << Dump(m);
    }
}

TEST(ReadSvgMini, NothingWithoutAFirstTag) {
    TQvGDIManager m;
    m.RootSVG()->AddRect();
    ReadMini(m, "no tag at all");
    EXPECT_EQ(m.RootSVG()->Count(), 1) << "the drawing is left as it was";
}

TEST(ReadSvgMini, ADocumentElementOtherThanSvgIsRefusedAsTheFullReaderRefusesIt) {
    const struct {
        const char* Bytes;
        const char* Error; // "" where the drawing is read
    } cases[] = {
        {"<?xml version=\"1.0\"?>\r<html>\r<svg>\r<rect width=\"5\"/>\r</svg>\r</html>\r",
         "Not an SVG drawing: the document element is <html>, not <svg>"},
        {"<!-- a > b -->\r<!DOCTYPE x>\r<g/>\r", "the document element is <g>, not <svg>"},
        {"<svgx width=\"4\">\r</svgx>\r", "the document element is <svgx>, not"},
        {"<?xml?>\r<!-- c -->\r<svg>\r<rect id=\"r\" width=\"5\"/>\r</svg>\r", ""},
        {"<svg width=\"40\" height=\"30\">\r<rect id=\"r\" width=\"5\"/>\r</svg>\r", ""},
    };
    for (const auto& c : cases) {
        TQvGDIManager mini, full;
        mini.RootSVG()->AddCircle();
        std::string error, fullError;
        try {
            ReadMini(mini, c.Bytes);
        } catch (const rtl::Exception& e) {
            error = e.what();
        }
        full.ErrorSink()->SetOnError([&](const std::string& AText) { fullError += AText; });
        const bool read = TQvGDIReadSVG(&full).LoadFromBytes(c.Bytes);
        if (!*c.Error) {
            EXPECT_EQ(error, "") << c.Bytes;
            ASSERT_TRUE(read) << fullError; // a root without a declaration keeps its attributes
            EXPECT_EQ(Dump(mini), Dump(full)) << c.Bytes;
            continue;
        }
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Bytes << "\n" << error;
        EXPECT_FALSE(read) << c.Bytes;
        EXPECT_NE(fullError.find(error), std::string::npos) << fullError;
        EXPECT_EQ(mini.RootSVG()->Count(), 1) << "the drawing is left as it was: " << c.Bytes;
    }
}

} // namespace

namespace {

std::string Written(TQvGDIManager& AManager) {
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&AManager).SaveToStream(out);
    return out.DataString();
}

// The writer's own output, read by the minimal reader and written again, gives the bytes the
// full reader gives: what the writer wrote is kept (fill-in fields, strokes and dashes, the
// root's size, gauges with their ticks, pointers and formulas, charts with their settings,
// drawn controls and their states, gradients with spread, units, transform and stop opacity).
// Fixtures with clip paths, markers, filters, references, layouts and text spans are left out:
// the minimal reader does not read those by design.
TEST(ReadSvgMini, RewritesTheWritersFilesAsTheFullReaderDoes) {
    for (const char* name :
         {"minireader.svg", "controls.svg", "gradients.svg", "gauges.svg", "charts.svg"}) {
        TQvGDIManager source;
        TQvGDIReadSVG(&source).LoadFromBytes(Fixture(name));
        const std::string written = Written(source);
        TQvGDIManager full, mini;
        TQvGDIReadSVG(&full).LoadFromBytes(written);
        ReadMini(mini, written);
        EXPECT_EQ(Written(mini), Written(full)) << name;
    }
    TQvGDIManager source, mini;
    TQvGDIReadSVG(&source).LoadFromBytes(Fixture("minireader.svg"));
    ReadMini(mini, Written(source));
    EXPECT_EQ(Written(mini).find("stroke=\"none\""), std::string::npos);
    EXPECT_NE(Written(mini).find("<qv:control id=\"edWeight\""), std::string::npos);
}

// The fill rule is read by the shapes' property tables: what the writer wrote comes back.
TEST(ReadSvgMini, ShapesKeepTheirFillRule) {
    TQvGDIManager source;
    TQvGDIReadSVG(&source).LoadFromBytes(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
        "<polygon points=\"0,0 9,0 9,9\" fill-rule=\"evenodd\"/>"
        "<g fill-rule=\"evenodd\"><path d=\"M0 0H9V9z\"/></g>"
        "<path d=\"M0 0H5V5z\" fill-rule=\"nonzero\"/></svg>");
    const std::string written = Written(source);
    TQvGDIManager mini;
    ReadMini(mini, written);
    EXPECT_EQ(Written(mini), written);
    size_t count = 0;
    for (size_t at = written.find("fill-rule=\"evenodd\""); at != std::string::npos;
         at = written.find("fill-rule=\"evenodd\"", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << written;
}

} // namespace
