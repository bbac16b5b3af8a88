// A 600-dpi render of an A4 drawing with twenty clipped objects and no effects stays under
// 300 MB peak memory: clips are painter clip paths, not page-size masks. Measured on the
// svgrender tool with /usr/bin/time -v.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define ZV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ASAN 1
#endif
#endif

// AddressSanitizer's shadow memory and quarantine make the peak meaningless: the case is not
// built under it.
#ifndef ZV_ASAN
TEST(PeakMemory, A4At600DpiWithTwentyClipsStaysUnder300MB) {
    const char* bin = std::getenv("ZV_BINARY_DIR");
    const char* src = std::getenv("ZV_SOURCE_DIR");
    fs::path tool = fs::path(bin ? bin : ".") / "tools/svgrender/svgrender";
    if (!fs::exists(tool) || !fs::exists("/usr/bin/time"))
        GTEST_SKIP() << "needs " << tool << " and /usr/bin/time";
    fs::path svg =
        fs::path(src ? src : ZV_TEST_SOURCE_DIR) / "tests/fixtures/render/a4-clipped.svg";
    QTemporaryDir dir;
    std::string log = dir.filePath("time.txt").toStdString();
    std::string cmd = "QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o '" + log + "' '" +
                      tool.string() + "' '" + svg.string() + "' '" +
                      dir.filePath("a4.png").toStdString() + "' --width 4961 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    std::string line;
    long kb = -1;
    while (std::getline(in, line))
        if (line.find("Maximum resident set size") != std::string::npos)
            kb = std::stol(line.substr(line.rfind(':') + 1));
    ASSERT_GT(kb, 0);
    EXPECT_LT(kb, 300 * 1024) << "peak " << kb / 1024 << " MB";
}
#endif
