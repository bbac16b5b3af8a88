// Screen equals paper: every drawing of the SVG rendering conformance set outside filters/
// (../shared/conformance/svg-render) is written to PDF through the PDF back-end, rasterised by
// pdftoppm at 96 dpi, cropped to the expected PNG's size and judged by the set's rule (both on
// white, a pixel differs when a channel differs by more than 32, a drawing passes with at most
// 1 % of its pixels differing). The screen renderer is judged on the same drawings beside it.
//
// Poppler snaps thin strokes to whole pixels (stroke adjustment, which it applies whatever the
// file asks), so a 1.5-pixel frame line differs at 96 dpi from an exact rasterisation. The page
// is therefore judged twice: as pdftoppm draws it at 96 dpi, and drawn at 384 dpi and averaged
// down to 96 dpi, which shows the file's own geometry.
// Writes a report and a diff image per failure into the build folder and fails when a folder
// passes fewer drawings than its recorded floor.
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
#include <tuple>

namespace fs = std::filesystem;

namespace {

fs::path SourceDir() {
    const char* dir = std::getenv("ZV_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(ZV_TEST_SOURCE_DIR);
}

// "folder count" lines; '#' starts a comment.
std::map<std::string, int> ReadFloors(const fs::path& AFile) {
    std::map<std::string, int> floors;
    std::ifstream in(AFile);
    std::string line, folder;
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        if (ls >> folder >> count && folder[0] != '#') floors[folder] = count;
    }
    return floors;
}

// "drawing  reason" lines of the screen renderer's by-design list.
std::set<std::string> ReadByDesign(const fs::path& AFile) {
    std::set<std::string> list;
    std::ifstream in(AFile);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') list.insert(line.substr(0, line.find_first_of(" \t")));
    return list;
}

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

// AWork/page.pdf rasterised by pdftoppm at 96 dpi and at 384 dpi averaged down to 96 dpi (both
// runs at once); null images when pdftoppm fails.
std::pair<QImage, QImage> Rasterise(int AWidth, int AHeight, const fs::path& AWork) {
    auto command = [&](int AScale, const std::string& AName) {
        return "pdftoppm -r " + std::to_string(96 * AScale) + " -png -singlefile -x 0 -y 0 -W " +
               std::to_string(AWidth * AScale) + " -H " + std::to_string(AHeight * AScale) + " '" +
               (AWork / "page.pdf").string() + "' '" + (AWork / AName).string() + "'";
    };
    fs::remove(AWork / "page96.png");
    fs::remove(AWork / "page384.png");
    zvpdftest::RunTool(command(1, "page96") + " & " + command(4, "page384") + " & wait");
    QImage exact(QString::fromStdString((AWork / "page384.png").string()));
    if (!exact.isNull())
        exact = exact.scaled(AWidth, AHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {QImage(QString::fromStdString((AWork / "page96.png").string())), exact};
}

// Differing pixels of the page against the expected image (all of them when there is no page).
int Judge(const QImage& AExpected, const QImage& APaper, QImage& ADiff) {
    if (APaper.isNull() || APaper.size() != AExpected.size())
        return AExpected.width() * AExpected.height();
    return CountDiffering(AExpected, OnWhite(APaper), ADiff);
}

struct TFolderResult {
    int Pass = 0, Fail = 0, ExactPass = 0, ScreenPass = 0, ByDesign = 0;
};

} // namespace

TEST(PdfConformance, ScreenEqualsPaperAboveTheFloors) {
    fs::path set = SourceDir() / ".." / "shared" / "conformance" / "svg-render";
    if (!fs::is_directory(set))
        set = SourceDir() / ".." / ".." / "shared" / "conformance" / "svg-render";
    if (!fs::is_directory(set)) GTEST_SKIP() << "no conformance set at " << set;
    if (!zvpdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    fs::path here = SourceDir() / "tests" / "graphics" / "pdf" / "conformance";
    std::map<std::string, int> floors = ReadFloors(here / "floors.txt");
    std::set<std::string> byDesign = ReadByDesign(SourceDir() / "tests" / "graphics" / "render" /
                                                  "conformance" / "by-design.txt");
    const char* bin = std::getenv("ZV_BINARY_DIR");
    fs::path out = fs::path(bin ? bin : ".") / "conformance" / "pdf";
    fs::remove_all(out);
    fs::create_directories(out / "diff");
    zvpdftest::TTempFile work("page.pdf");

    QvGDIRegisterServices();
    std::set<fs::path> drawings;
    for (const auto& entry : fs::recursive_directory_iterator(set))
        if (entry.path().extension() == ".svg" &&
            fs::relative(entry.path(), set).generic_string().rfind("filters/", 0) != 0)
            drawings.insert(entry.path());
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
        QImage paper, exact, diff, exactDiff;
        if (WritePdf(svg, w, h, work.Dir)) std::tie(paper, exact) = Rasterise(w, h, work.Dir);
        int differing = Judge(expected, paper, diff);
        int exactDiffering = Judge(expected, exact, exactDiff);
        bool pass = Passes(differing, expected), exactPass = Passes(exactDiffering, expected);
        r.ExactPass += exactPass;
        TSvgRenderDoc doc;
        doc.Load(svg.string());
        QImage screenDiff;
        bool screen = Passes(
            CountDiffering(expected, OnWhite(doc.Render(expected.width(), expected.height())),
                           screenDiff),
            expected);
        (pass ? r.Pass : r.Fail)++;
        r.ScreenPass += screen;
        report << (pass ? "pass " : "FAIL ") << (exactPass ? "pass " : "FAIL ") << id << "  "
               << differing << " / " << exactDiffering << " px"
               << (screen ? "" : "  (screen fails too)") << "\n";
        if (!exactPass && !exactDiff.isNull()) {
            fs::path d = out / "diff" / (id + ".png");
            fs::create_directories(d.parent_path());
            exactDiff.save(QString::fromStdString(d.string()));
            exact.save(QString::fromStdString(fs::path(d).replace_extension(".pdf.png").string()));
        }
    }
    std::ostringstream summary;
    int pass = 0, exactPass = 0, judged = 0, screen = 0;
    for (const auto& [folder, r] : folders) {
        summary << folder << ": " << r.Pass << " / " << r.ExactPass << " of " << r.Pass + r.Fail
                << " pass (screen " << r.ScreenPass << ", " << r.ByDesign << " by design; floor "
                << floors[folder] << " / " << floors["exact:" + folder] << ")\n";
        pass += r.Pass;
        exactPass += r.ExactPass;
        judged += r.Pass + r.Fail;
        screen += r.ScreenPass;
        EXPECT_GE(r.Pass, floors[folder]) << folder << " fell below its floor";
        EXPECT_GE(r.ExactPass, floors["exact:" + folder]) << folder << " fell below its floor";
    }
    auto rate = [&](int n) { return judged ? 100.0 * n / judged : 0.0; };
    summary << "total of " << judged << " judged drawings: PDF at 96 dpi " << pass << " ("
            << rate(pass) << " %), PDF at 384 dpi averaged " << exactPass << " (" << rate(exactPass)
            << " %), screen " << screen << " (" << rate(screen) << " %)\n";
    std::ofstream(out / "report.txt") << summary.str() << "\n" << report.str();
    std::cout << summary.str() << "report: " << (out / "report.txt").string() << "\n";
}
