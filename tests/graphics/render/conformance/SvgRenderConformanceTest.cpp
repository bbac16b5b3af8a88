// The SVG rendering conformance set (../shared/conformance/svg-render): every drawing is
// rendered at its expected PNG's size and judged as the set's README says (both on white, a
// pixel differs when a channel differs by more than 32, a drawing passes with at most 1 % of
// its pixels differing). Writes a report and a diff image per failure into the build folder and
// fails when a folder passes fewer drawings than its recorded floor.
#include "ConformanceSet.h"
#include "ImageJudge.h"
#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace zvconformance;

namespace {

double Percent(int AOf, int AAll) {
    return AAll ? 100.0 * AOf / AAll : 0.0;
}

struct TFolderResult {
    int Pass = 0, Fail = 0, ByDesign = 0, ByDesignPass = 0;
};

} // namespace

TEST(SvgRenderConformance, FoldersKeepTheirFloors) {
    ZV_REQUIRE_SHARED_SET(set, "svg-render");
    fs::path here = SourceDir() / "tests" / "graphics" / "render" / "conformance";
    std::map<std::string, int> floors = ReadFloors(here / "floors.txt");
    std::map<std::string, std::string> byDesign = ReadByDesign(here / "by-design.txt");
    const char* bin = std::getenv("ZV_BINARY_DIR");
    fs::path out = fs::path(bin ? bin : ".") / "conformance" / "svg-render";
    fs::remove_all(out);
    fs::create_directories(out / "diff");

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
        TSvgRenderDoc doc;
        doc.Load(svg.string());
        QImage actual = OnWhite(doc.Render(expected.width(), expected.height()));
        QImage diff;
        int differing = CountDiffering(expected, actual, diff);
        bool pass = Passes(differing, expected);
        bool designed = byDesign.count(id) > 0;
        TFolderResult& r = folders[folder];
        (designed ? r.ByDesign : pass ? r.Pass : r.Fail)++;
        r.ByDesignPass += designed && pass;
        // A drawing on the list that passes shows the list is stale: the feature is drawn.
        EXPECT_FALSE(designed && pass) << id << " passes but is listed by design: drop it from "
                                       << "by-design.txt";
        report << (pass ? "pass " : "FAIL ") << id << "  " << differing << " px"
               << (designed ? "  [by design: " + byDesign[id] + "]" : "") << "\n";
        if (!pass) {
            fs::path d = out / "diff" / (id + ".png");
            fs::create_directories(d.parent_path());
            diff.save(QString::fromStdString(d.string()));
            actual.save(
                QString::fromStdString(fs::path(d).replace_extension(".actual.png").string()));
        }
    }
    std::ostringstream summary;
    int pass = 0, judged = 0, all = 0, allPass = 0, filterPass = 0, filterJudged = 0;
    for (const auto& [folder, r] : folders) {
        if (folder.rfind("filters/", 0) == 0) {
            filterPass += r.Pass;
            filterJudged += r.Pass + r.Fail;
        }
        summary << folder << ": " << r.Pass << " of " << r.Pass + r.Fail << " pass (" << r.ByDesign
                << " by design, " << r.ByDesignPass << " of them pass; floor "
                << (floors.count(folder) ? floors[folder] : 0) << ")\n";
        pass += r.Pass;
        judged += r.Pass + r.Fail;
        allPass += r.Pass + r.ByDesignPass;
        all += r.Pass + r.Fail + r.ByDesign;
        EXPECT_GE(r.Pass, floors[folder]) << folder << " fell below its floor";
    }
    summary << "total: " << pass << " of " << judged << " judged drawings pass; " << allPass
            << " of " << all << " drawings pass; by-design list " << byDesign.size() << "\n"
            << "outside filters/: " << pass - filterPass << " of " << judged - filterJudged
            << " judged (" << Percent(pass - filterPass, judged - filterJudged)
            << " %); filters/: " << filterPass << " of " << filterJudged << " ("
            << Percent(filterPass, filterJudged) << " %)\n";
    std::ofstream(out / "report.txt") << summary.str() << "\n" << report.str();
    std::cout << summary.str() << "report: " << (out / "report.txt").string() << "\n";
}
