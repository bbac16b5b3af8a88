// The corpus's chart parts are written the same under a Swedish locale (decimal comma) while
// another thread formats numbers: no conversion looks at or changes a process-wide setting.
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include "tests/common/SharedSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> CorpusChartParts(const std::filesystem::path& ADir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(ADir))
        if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
    // The order of a directory iteration is unspecified; sorting keeps the part number in a
    // failure message the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> parts;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        try {
            TZipReader zip;
            zip.Open(bytes.str());
            // rfind with position 0 tests whether the name starts with the prefix, so entries in
            // folders below xl/charts are passed over.
            for (int i = 0; i < zip.Count(); ++i)
                if (zip.Name(i).rfind("xl/charts/chart", 0) == 0) parts.push_back(zip.Read(i));
        } catch (const std::exception&) {
            continue; // not a package the zip reader takes
        }
    }
    return parts;
}

// Each call uses a new document, so nothing carries over between parts.
std::string Written(const std::string& APart) {
    chart::TVRKDocXLSXChart doc;
    doc.LoadFromString(APart);
    return doc.SaveToString();
}

} // namespace

TEST(ChartLocale, CorpusPartsAreWrittenTheSameUnderSwedishLocaleWithAnotherThreadFormatting) {
    ZV_REQUIRE_SHARED(corpus, "conformance/xlsx-read/files");
    std::vector<std::string> parts = CorpusChartParts(corpus);
    // Guards against a nearly empty corpus, with which the comparison below would pass without
    // showing much.
    ASSERT_GE(parts.size(), 200u);
    std::vector<std::string> plain;
    for (const std::string& p : parts)
        plain.push_back(Written(p));

    // Skipping has to happen before the thread starts, since destroying a joinable std::thread
    // ends the program.
    if (!std::setlocale(LC_ALL, "sv_SE.UTF-8")) GTEST_SKIP() << "no sv_SE.UTF-8 locale";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%g", 1.5);
    // Proves that the C library really writes a decimal comma now; otherwise equal output would
    // show nothing.
    EXPECT_STREQ("1,5", probe);
    std::atomic<bool> stop{false};
    std::thread other([&stop] {
        char buf[64];
        for (double d = 0.25; !stop; d += 0.5)
            std::snprintf(buf, sizeof buf, "%g", d);
    });
    // EXPECT rather than ASSERT, so that a difference does not return past the join.
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_EQ(plain[i], Written(parts[i])) << "part " << i;
    stop = true;
    other.join();
    // Restored for later tests in this process, and only after the join, because snprintf in the
    // other thread reads the locale.
    std::setlocale(LC_ALL, "C");
}
