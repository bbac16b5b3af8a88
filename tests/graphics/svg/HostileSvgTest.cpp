// Hostile drawings, built at run time at sizes where the old reader was clearly quadratic or
// unbounded: each loads (or is refused) with the outcome below and ends; run it also under the
// sanitizer build (-DZV_SANITIZE=ON). No timing is asserted: a hang shows as the test timeout.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// What is left of one load once the drawing is gone: the reader's answer, and copies of the error
// texts that can still be checked after the manager is freed.
struct TResult {
    bool Ok = false;
    std::vector<std::string> Errors;
};

// An empty AFile loads the bytes from memory. Otherwise they are written to that path and loaded
// as a file, which the case with self.css needs: its import is a relative name and the sheet lies
// beside the drawing.
TResult Load(const std::string& ABytes, const std::string& AFile = {}) {
    auto m = std::make_unique<TQvGDIManager>();
    TResult r;
    // The handler writes into r by reference, so a message raised while the drawing is freed below
    // would still reach the result before it is returned.
    m->ErrorSink()->SetOnError([&](const std::string& AText) { r.Errors.push_back(AText); });
    TQvGDIReadSVG reader(m.get());
    if (AFile.empty()) {
        r.Ok = reader.LoadFromBytes(ABytes);
    } else {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the reader opens the same path.
        std::ofstream(AFile, std::ios::binary) << ABytes;
        r.Ok = reader.LoadFromFile(AFile);
    }
    m.reset(); // freeing the drawing is part of the case
    return r;
}

// Binds xlink because the gradient case refers with xlink:href. The body goes in unescaped, so it
// has to be markup already.
std::string Svg(const std::string& ABody) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
           ABody + "</svg>";
}

// Reserving first keeps the building itself linear: 400,000 uses of 16 characters need room for
// 6,400,000 bytes, taken once. The product is formed in size_t, not in int.
std::string Repeat(const std::string& AText, int ACount) {
    std::string r;
    r.reserve(AText.size() * size_t(ACount));
    for (int i = 0; i < ACount; ++i)
        r += AText;
    return r;
}

// Looks for a part of a message, so a case needs to give only the words that tell its reason from
// the others.
bool HasError(const TResult& AResult, const std::string& AText) {
    for (const std::string& e : AResult.Errors)
        if (e.find(AText) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(HostileSvg, MalformedXmlIsRefused) {
    const struct {
        const char* Name;
        // A std::string built with a length, since a plain C string would end at the NUL byte of
        // the second case.
        std::string Bytes;
        const char* Error;
    } cases[] = {
        {"two root elements", "<svg/><svg/>", "Second document element"},
        {"NUL as element name", std::string("<svg><\0/></svg>", 14), "Element name expected"},
        {"duplicate attributes", "<svg><rect x=\"1\" x=\"2\"/></svg>", "given twice"},
        {"ends before the root element", "<?xml version=\"1.0\"?><!-- x -->",
         "No document element"},
        {"empty file", "", "No document element"},
        {"an HTML page", "<html><body><svg><rect width=\"5\" height=\"5\"/></svg></body></html>",
         "Not an SVG drawing: the document element is <html>, not <svg>"},
        {"a foreign svg", "<svg xmlns=\"urn:other\"/>", "the document element is <svg>, not"},
        {"a bare group", "<g><rect width=\"5\" height=\"5\"/></g>", "is <g>, not <svg>"},
    };
    for (const auto& c : cases) {
        // Both checks matter: a load that fails for some other reason would pass the first and be
        // caught by the second.
        TResult r = Load(c.Bytes);
        EXPECT_FALSE(r.Ok) << c.Name;
        EXPECT_TRUE(HasError(r, c.Error)) << c.Name;
    }
}

// The namespace bound to the prefix makes this root an SVG one. The case "a foreign svg" above is
// the reverse: the right name in another namespace is refused.
TEST(HostileSvg, AnSvgRootUnderAPrefixIsRead) {
    TQvGDIManager m;
    TQvGDIReadSVG reader(&m);
    EXPECT_TRUE(reader.LoadFromBytes("<s:svg xmlns:s=\"http://www.w3.org/2000/svg\">"
                                     "<s:rect id=\"r\" width=\"5\" height=\"5\"/></s:svg>"));
    EXPECT_NE(m.Find("r"), nullptr);
}

TEST(HostileSvg, SelfReferencingClipPathIsCut) {
    TQvGDIManager m;
    TQvGDIReadSVG reader(&m);
    ASSERT_TRUE(reader.LoadFromBytes(
        Svg("<clipPath id=\"c\"><path id=\"p\" d=\"M0 0L1 1\" clip-path=\"url(#c)\"/></clipPath>"
            "<rect id=\"r\" width=\"5\" height=\"5\" clip-path=\"url(#c)\"/>")));
    // p lies inside c, so clipping it by c would make the clip path need itself. Only that link is
    // dropped; r refers to c from outside and keeps it.
    EXPECT_EQ(m.Find("p")->ClipPath(), nullptr);
    EXPECT_NE(m.Find("r")->ClipPath(), nullptr);
}

TEST(HostileSvg, LargeInputsEndAndStayBounded) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("zv_hostile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Copying 10,000 stops into each of 3,000 gradients would make 30,000,000 stops, hence the
    // limit whose message the first case expects.
    std::string stops = Repeat("<stop offset=\"0.5\" stop-color=\"red\"/>", 10000);
    std::string refs;
    for (int i = 0; i < 3000; ++i)
        refs += "<linearGradient id=\"h" + std::to_string(i) + "\" xlink:href=\"#g\"/>";
    // Following every import would multiply the work by 20 at each level without end, so the sheet
    // must not be read again while it is being read.
    std::ofstream(dir / "self.css") << Repeat("@import url(self.css);\n", 20) << "rect{fill:red}";

    const struct {
        const char* Name;
        std::string Bytes;
        const char* Error; // reported, or null for a clean load
        // True only for the importing sheet, which is found through the folder of the drawing; the
        // other cases load from memory.
        bool File;
    } cases[] = {
        {"10,000 stops inherited by 3,000 gradients",
         Svg("<linearGradient id=\"g\">" + stops + "</linearGradient>" + refs),
         "Too many gradient stops", false},
        {"a transform with a million blanks",
         Svg("<g transform=\"translate(1" + std::string(1000000, ' ') + "2)\"/>"), nullptr, false},
        {"300,000 transform functions",
         Svg("<g transform=\"" + Repeat("translate(1 2) ", 300000) + "\"/>"), nullptr, false},
        {"400,000 uses", Svg("<rect id=\"r\"/>" + Repeat("<use href=\"#r\"/>", 400000)), nullptr,
         false},
        {"1 MB of closing braces", Svg("<style>" + std::string(1 << 20, '}') + "</style>"), nullptr,
         false},
        {"a style sheet importing itself 20 times",
         Svg("<style>@import url(self.css);</style><rect width=\"1\" height=\"1\"/>"), nullptr,
         true},
    };
    for (const auto& c : cases) {
        TResult r = Load(c.Bytes, c.File ? (dir / "drawing.svg").string() : std::string());
        // Reaching the gradient limit is reported but does not refuse the drawing, so the first
        // case too expects true.
        EXPECT_TRUE(r.Ok) << c.Name;
        // The message after an expectation is built only when it fails, so front() is not called
        // on an empty list.
        if (c.Error)
            EXPECT_TRUE(HasError(r, c.Error)) << c.Name;
        else
            EXPECT_TRUE(r.Errors.empty()) << c.Name << ": " << r.Errors.front();
    }
    // The loop uses EXPECT and not ASSERT, so a failed case still reaches this clean-up.
    fs::remove_all(dir);
}
