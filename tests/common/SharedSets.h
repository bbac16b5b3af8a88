#pragma once
// Where the conformance sets and reference files lie: ZV_SHARED_DIR of the environment (ctest
// sets it on every entry), else the folder the build was configured with (-DZV_SHARED_DIR=...,
// else ../shared beside the source tree, else ../../shared: CMakeLists.txt). Script entries are
// given the same folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zvsets {

// ZV_SOURCE_DIR (set on every test entry), else the folder the executable was built for.
inline std::filesystem::path SourceRoot() {
    if (const char* dir = std::getenv("ZV_SOURCE_DIR")) return dir;
#ifdef ZV_TEST_SOURCE_DIR
    return ZV_TEST_SOURCE_DIR;
#else
    return ".";
#endif
}

// The folder of the build's configuration (tests/common/TestMain.cpp: every test program links
// it).
extern const char* const KBuiltSharedDir;

// The shared folder, empty when there is none.
inline std::filesystem::path SharedDir() {
    for (const char* given :
         {static_cast<const char*>(std::getenv("ZV_SHARED_DIR")), KBuiltSharedDir}) {
        if (!given || !*given) continue;
        const std::filesystem::path p(given);
        return std::filesystem::is_directory(p) ? p.lexically_normal() : std::filesystem::path();
    }
    return {};
}

// ARelative below the shared folder ("conformance/xlsx-read/files/x.xlsx"), empty when it is
// not there.
inline std::filesystem::path SharedPath(const std::string& ARelative) {
    const std::filesystem::path dir = SharedDir();
    if (dir.empty()) return {};
    const std::filesystem::path p = dir / ARelative;
    return std::filesystem::exists(p) ? p : std::filesystem::path();
}

} // namespace zvsets

// Declares APath as SharedPath(ARelative); when it is missing the case skips (and the run ends
// with 77), under CI it fails.
#define ZV_REQUIRE_SHARED(APath, ARelative)                                                        \
    const std::filesystem::path APath = zvsets::SharedPath(ARelative);                             \
    if (APath.empty()) {                                                                           \
        if (std::getenv("CI"))                                                                     \
            FAIL() << "CI: " << (ARelative) << " is missing from the shared sets";                 \
        GTEST_SKIP() << "no " << (ARelative) << " in the shared sets (ZV_SHARED_DIR)";             \
    }
