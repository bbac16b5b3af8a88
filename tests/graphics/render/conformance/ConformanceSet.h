#pragma once
// The SVG rendering conformance set as the screen and PDF conformance tests read it: where the
// set lies (../shared beside the source tree), the per-folder floors and the by-design list kept
// beside the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace zvconformance {

inline std::filesystem::path SourceDir() {
    const char* dir = std::getenv("ZV_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(ZV_TEST_SOURCE_DIR);
}

// The folder of the shared set ASet (../shared beside the source tree; a worktree sits one level
// deeper); empty when there is none.
inline std::filesystem::path SharedSet(const std::string& ASet) {
    for (const char* up : {"..", "../.."}) {
        std::filesystem::path p = SourceDir() / up / "shared" / "conformance" / ASet;
        if (std::filesystem::is_directory(p)) return p;
    }
    return {};
}

// Ends the run with status 77 (SKIP_RETURN_CODE of the ctest entry) when a test was skipped for
// want of its set and nothing failed, so that ctest shows the entry as skipped, not passed.
class TMissingSetListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramEnd(const ::testing::UnitTest& AUnitTest) override {
        if (!AUnitTest.Passed()) return;
        std::printf("a conformance set is missing: the run counts as skipped\n");
        std::fflush(stdout);
        std::exit(77);
    }
};

inline void NoteMissingSet() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new TMissingSetListener);
}

// Under CI (CI set) a missing set is a failure; elsewhere the test is skipped with a message and
// the executable exits 77.
#define ZV_REQUIRE_SHARED_SET(APath, ASet)                                                         \
    const std::filesystem::path APath = zvconformance::SharedSet(ASet);                            \
    if (APath.empty()) {                                                                           \
        if (std::getenv("CI")) FAIL() << "CI: the conformance set " << ASet << " is missing";      \
        zvconformance::NoteMissingSet();                                                           \
        GTEST_SKIP() << "no conformance set " << ASet << " under ../shared";                       \
    }

// "folder count" lines; '#' starts a comment.
inline std::map<std::string, int> ReadFloors(const std::filesystem::path& AFile) {
    std::map<std::string, int> floors;
    std::ifstream in(AFile);
    std::string line, folder;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        int count = 0;
        if (ls >> folder >> count && folder[0] != '#') floors[folder] = count;
    }
    return floors;
}

// "drawing  reason" lines (drawing relative to the set, without ".svg"); '#' starts a comment.
inline std::map<std::string, std::string> ReadByDesign(const std::filesystem::path& AFile) {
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

} // namespace zvconformance
