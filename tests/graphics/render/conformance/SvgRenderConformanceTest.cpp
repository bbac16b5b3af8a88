// The SVG rendering conformance set (../shared/conformance/svg-render): every drawing is
// rendered at its expected PNG's size and judged as the set's README says (both on white, a
// pixel differs when a channel differs by more than 32, a drawing passes with at most 1 % of
// its pixels differing). Writes a report and a diff image per failure into the build folder and
// fails when a folder passes fewer drawings than its recorded floor.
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

namespace {

fs::path SourceDir() {
    const char* dir = std::getenv("ZV_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(ZV_TEST_SOURCE_DIR);
}

// "folder count" lines; '#' starts a comment.
std::map<std::string, int> ReadFloors(const fs::path& AFile) {
    std::map<std::string, int> floors;
    std::ifstream in(AFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string folder;
        int count = 0;
        if (ls >> folder >> count && folder[0] != '#') floors[folder] = count;
    }
    return floors;
}

// "drawing  reason" lines (drawing relative to the set, without ".svg").
std::map<std::string, std::string> ReadByDesign(const fs::path& AFile) {
    std::map<std::string, std::string> list;
    std::ifstream in(AFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find_first_of(" \t");
        if (space == std::string::npos) continue;
        list[line.substr(0, space)] = line.substr(line.find_first_not_of(" \t", space));
    }
    return list;
}

struct TFolderResult {
    int Pass = 0, Fail = 0, ByDesign = 0, ByDesignPass = 0;
};

} // namespace

TEST(SvgRenderConformance, FoldersKeepTheirFloors) {
    // ../shared beside the source tree (a worktree sits one level deeper).
    fs::path set = SourceDir() / ".." / "shared" / "conformance" / "svg-render";
    if (!fs::is_directory(set))
        set = SourceDir() / ".." / ".." / "shared" / "conformance" / "svg-render";
    if (!fs::is_directory(set)) GTEST_SKIP() << "no conformance set at " << set;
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
    int pass = 0, judged = 0, all = 0, allPass = 0;
    for (const auto& [folder, r] : folders) {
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
            << " of " << all << " drawings pass; by-design list " << byDesign.size() << "\n";
    std::ofstream(out / "report.txt") << summary.str() << "\n" << report.str();
    std::cout << summary.str() << "report: " << (out / "report.txt").string() << "\n";
}
