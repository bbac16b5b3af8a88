// Screen equals paper: every drawing of the SVG rendering conformance set
// (../shared/conformance/svg-render) is written to PDF as svg2pdf writes it, rasterised by
// pdftoppm at 4 times the drawing's size and reduced to it, as a reader zoomed in or a printer
// sees the page, and judged by the set's rule (both on white, a pixel differs when a channel
// differs by more than 32, a drawing passes with at most 1 % of its pixels differing). At 96 dpi
// poppler snaps every thin stroke to whole pixels, which judges the rasteriser, not the file.
// The screen renderer is judged on the same drawings beside it; the screen's by-design list is
// excluded. Writes a report and a diff image per failure into the build folder and fails when a
// folder passes fewer drawings than its recorded floor.
#include "tests/graphics/render/conformance/ConformanceSet.h"
#include "tests/graphics/render/conformance/ImageJudge.h"

#include "graphics/services/QvGDIServices.h"
#include "tests/graphics/pdf/PdfTestUtil.h"
#include "tools/svg2pdf/Svg2Pdf.h"
#include "tools/svgrender/SvgRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace zvconformance;

namespace {

// The drawing through the PDF back-end into AWork/page.pdf; false when it cannot be read.
bool WritePdf(const fs::path& ASvg, int AWidth, int AHeight, const fs::path& AWork) {
    std::string pdf;
    std::vector<std::string> messages;
    TSvg2PdfOptions options;
    options.Width = AWidth;
    options.Height = AHeight;
    if (!SvgToPdf({ASvg.string()}, pdf, messages, options)) return false;
    std::ofstream(AWork / "page.pdf", std::ios::binary) << pdf;
    return true;
}

// AWork/page.pdf rasterised by pdftoppm at 4 x 96 dpi and averaged down to AWidth x AHeight;
// a null image when pdftoppm fails.
QImage Rasterise(int AWidth, int AHeight, const fs::path& AWork) {
    fs::remove(AWork / "page.png");
    zvpdftest::RunTool("pdftoppm -r 384 -png -singlefile -x 0 -y 0 -W " +
                       std::to_string(AWidth * 4) + " -H " + std::to_string(AHeight * 4) + " '" +
                       (AWork / "page.pdf").string() + "' '" + (AWork / "page").string() + "'");
    QImage page(QString::fromStdString((AWork / "page.png").string()));
    if (page.isNull()) return page;
    return page.scaled(AWidth, AHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Differing pixels of the page against the expected image (all of them when there is no page).
int Judge(const QImage& AExpected, const QImage& APaper, QImage& ADiff) {
    if (APaper.isNull() || APaper.size() != AExpected.size())
        return AExpected.width() * AExpected.height();
    return CountDiffering(AExpected, OnWhite(APaper), ADiff);
}

struct TFolderResult {
    int Pass = 0, Fail = 0, ScreenPass = 0, ByDesign = 0;
};

} // namespace

TEST(PdfConformance, PaperEqualsScreenAboveTheFloors) {
    ZV_REQUIRE_SHARED_SET(set, "svg-render");
    if (!zvpdftest::HaveTool("pdftoppm")) {
        if (std::getenv("CI")) FAIL() << "CI: pdftoppm (poppler-utils) is not installed";
        GTEST_SKIP() << "pdftoppm not installed";
    }
    fs::path here = SourceDir() / "tests" / "graphics" / "pdf" / "conformance";
    std::map<std::string, int> floors = ReadFloors(here / "floors.txt");
    std::map<std::string, std::string> byDesign = ReadByDesign(
        SourceDir() / "tests" / "graphics" / "render" / "conformance" / "by-design.txt");
    const char* bin = std::getenv("ZV_BINARY_DIR");
    fs::path out = fs::path(bin ? bin : ".") / "conformance" / "pdf";
    fs::remove_all(out);
    fs::create_directories(out / "diff");
    zvpdftest::TTempFile work("page.pdf");

    QvGDIRegisterServices();
    std::set<fs::path> drawings;
    for (const auto& entry : fs::recursive_directory_iterator(set))
        if (entry.path().extension() == ".svg") drawings.insert(entry.path());
    std::map<std::string, TFolderResult> folders;
    std::ostringstream report;
    for (const fs::path& svg : drawings) {
        std::string id = fs::relative(svg, set).replace_extension().generic_string();
        std::string folder = fs::relative(svg.parent_path(), set).generic_string();
        QImage expected = OnWhite(
            QImage(QString::fromStdString(fs::path(svg).replace_extension(".png").string())));
        TFolderResult& r = folders[folder];
        if (byDesign.count(id)) {
            ++r.ByDesign;
            continue;
        }
        const int w = expected.width(), h = expected.height();
        QImage paper, diff;
        if (WritePdf(svg, w, h, work.Dir)) paper = Rasterise(w, h, work.Dir);
        int differing = Judge(expected, paper, diff);
        bool pass = Passes(differing, expected);
        TSvgRenderDoc doc;
        doc.Load(svg.string());
        QImage screenDiff;
        bool screen =
            Passes(CountDiffering(expected, OnWhite(doc.Render(w, h)), screenDiff), expected);
        (pass ? r.Pass : r.Fail)++;
        r.ScreenPass += screen;
        report << (pass ? "pass " : "FAIL ") << id << "  " << differing << " px"
               << (screen ? "" : "  (screen fails too)") << "\n";
        if (!pass && !diff.isNull()) {
            fs::path d = out / "diff" / (id + ".png");
            fs::create_directories(d.parent_path());
            diff.save(QString::fromStdString(d.string()));
            paper.save(QString::fromStdString(fs::path(d).replace_extension(".pdf.png").string()));
        }
    }
    std::ostringstream summary;
    int pass = 0, judged = 0, screen = 0;
    for (const auto& [folder, r] : folders) {
        summary << folder << ": " << r.Pass << " of " << r.Pass + r.Fail << " pass (screen "
                << r.ScreenPass << ", " << r.ByDesign << " by design; floor " << floors[folder]
                << ")\n";
        pass += r.Pass;
        judged += r.Pass + r.Fail;
        screen += r.ScreenPass;
        EXPECT_GE(r.Pass, floors[folder]) << folder << " fell below its floor";
    }
    auto rate = [&](int n) { return judged ? 100.0 * n / judged : 0.0; };
    summary << "total of " << judged << " judged drawings: PDF at 4x reduced " << pass << " ("
            << rate(pass) << " %), screen " << screen << " (" << rate(screen) << " %)\n";
    std::ofstream(out / "report.txt") << summary.str() << "\n" << report.str();
    std::cout << summary.str() << "report: " << (out / "report.txt").string() << "\n";
}

// A filter, a pattern, a group layer over overlapping children and a gradient whose stop
// opacity runs out reach the page (images with soft masks, a tiling pattern, a luminosity soft
// mask) without a report, on a page of the drawing's own size, and look as on screen.
TEST(PdfConformance, FiltersPatternsLayersAndStopOpacityReachThePage) {
    zvpdftest::TTempFile work("drawing.svg");
    std::ofstream(work.Path)
        << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">
  <filter id="blur"><feGaussianBlur stdDeviation="4"/></filter>
  <pattern id="p" width="20" height="20" patternUnits="userSpaceOnUse">
    <rect width="10" height="10" fill="green"/></pattern>
  <linearGradient id="g"><stop offset="0" stop-color="blue"/>
    <stop offset="1" stop-color="blue" stop-opacity="0"/></linearGradient>
  <rect x="20" y="20" width="60" height="60" fill="green" filter="url(#blur)"/>
  <rect x="110" y="10" width="80" height="80" fill="url(#p)"/>
  <g opacity="0.5"><rect x="10" y="110" width="60" height="60" fill="green"/>
    <rect x="40" y="130" width="60" height="60" fill="green"/></g>
  <rect x="110" y="110" width="80" height="80" fill="url(#g)"/>
</svg>)svg";
    QvGDIRegisterServices();
    std::string pdf;
    std::vector<std::string> messages;
    ASSERT_TRUE(SvgToPdf({work.Path.string()}, pdf, messages));
    for (const std::string& m : messages)
        ADD_FAILURE() << m;
    for (const char* part : {"/Subtype /Image", "/SMask", "/PatternType 1", "/S /Luminosity"})
        EXPECT_NE(pdf.find(part), std::string::npos) << part;
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    if (!zvpdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    std::ofstream(work.Dir / "page.pdf", std::ios::binary) << pdf;
    const std::string info =
        zvpdftest::RunTool("pdfinfo '" + (work.Dir / "page.pdf").string() + "'").Out;
    EXPECT_NE(info.find("150 x 150 pts"), std::string::npos) << info;
    TSvgRenderDoc doc;
    ASSERT_TRUE(doc.Load(work.Path.string()));
    const QImage screen = OnWhite(doc.Render(200, 200));
    const QImage paper = Rasterise(200, 200, work.Dir);
    QImage diff;
    const int differing = Judge(screen, paper, diff);
    EXPECT_TRUE(Passes(differing, screen)) << differing << " pixels differ from the screen";
}
