#pragma once
// The SVG rendering conformance set as the screen and PDF conformance tests read it: where the
// set lies (tests/common/SharedSets.h), the per-folder floors and the by-design list kept
// beside the tests.
#include "tests/common/SharedSets.h"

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
    return zvsets::SourceRoot();
}

// The folder of the shared set ASet; empty when there is none.
inline std::filesystem::path SharedSet(const std::string& ASet) {
    return zvsets::SharedPath("conformance/" + ASet);
}

// Under CI (CI set) a missing set is a failure; elsewhere the test is skipped with a message and
// the executable exits 77.
#define ZV_REQUIRE_SHARED_SET(APath, ASet)                                                         \
    ZV_REQUIRE_SHARED(APath, "conformance/" + std::string(ASet))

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
