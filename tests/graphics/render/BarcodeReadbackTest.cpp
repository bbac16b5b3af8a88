// Barcode fields of drawings rendered by svgrender at 300 dpi and read back by zbarimg.
#include "RenderTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Renders barcode SVG fixtures to PNG with the svgrender tool and lets zbarimg decode the
// pictures, so the drawn bars are judged by an independent reader. Both tests look for svgrender
// below the directory named by ZV_BINARY_DIR, or the current one when it is unset, and skip if
// either tool is missing. Each works in a fresh directory removed at its end; a failed ASSERT
// returns earlier and leaves the pictures there.
std::string BinaryDir() {
    const char* s = std::getenv("ZV_BINARY_DIR");
    return s ? s : ".";
}

} // namespace

TEST(BarcodeReadback, RenderedFixturesReadBackWithZbarimg) {
    const std::string svgrender = BinaryDir() + "/tools/svgrender/svgrender";
    if (!std::filesystem::exists(svgrender) || !zvtest::HasTool("zbarimg"))
        GTEST_SKIP() << "svgrender or zbarimg missing";
    struct Case {
        const char* fixture;
        const char* read; // what zbarimg --raw prints
        const char* options;
        int width; // of the drawing, in units of 1/96 inch
    } cases[] = {
        {"code39", "123456L", "", 272}, // with its modulo 43 check character
        {"ean13", "4006381333931", "", 226},
        {"ean8", "96385074", "", 162},
        {"upca", "036000291452", "-Supca.enable", 226},
        {"code93", "ABC-93", "", 222},
        {"code128", "Zorvand-42", "", 330},
        {"itf", "12345670", "", 168},
        {"codabar", "A40156B", "", 182},
    };
    std::filesystem::path dir = zvtest::FreshDir("readback");
    for (const Case& c : cases) {
        const std::string svg =
            zvtest::SourceDir() + "/tests/fixtures/barcode/" + c.fixture + ".svg";
        const std::string png = (dir / (std::string(c.fixture) + ".png")).string();
        bool ok = false;
        // A drawing 272 units wide becomes 850 pixels; 330 units give 1031.25, rounded to 1031.
        const std::string width = std::to_string(std::lround(c.width * 300.0 / 96)); // 300 dpi
        std::string log = zvtest::RunCommand(
            svgrender + " " + svg + " " + png + " --width " + width + " 2>&1", &ok);
        ASSERT_TRUE(ok) << c.fixture << ": " << log;
        // The error stream is dropped here, unlike for svgrender, because the output is compared
        // as a whole and a warning would break the match.
        std::string read = zvtest::RunCommand(
            std::string("zbarimg --raw -q ") + c.options + " " + png + " 2>/dev/null", &ok);
        EXPECT_TRUE(ok) << c.fixture;
        EXPECT_EQ(read, std::string(c.read) + "\n") << c.fixture;
    }
    // Data Code 39 cannot encode give the INVALID box: nothing to read.
    const std::string png = (dir / "invalid.png").string();
    bool ok = false;
    zvtest::RunCommand(svgrender + " " + zvtest::SourceDir() +
                           "/tests/fixtures/barcode/invalid.svg " + png + " 2>&1",
                       &ok);
    // Must hold before the empty read below means anything: a picture that was never written would
    // give no text either.
    ASSERT_TRUE(ok);
    // The exit status is not checked, as zbarimg reports failure when it finds no symbol, which is
    // the wanted result.
    EXPECT_EQ(zvtest::RunCommand("zbarimg --raw -q " + png + " 2>/dev/null", &ok), "");
    std::filesystem::remove_all(dir);
}

// The frame-buffer surface draws the same bars: its renderings read back too.
TEST(BarcodeReadback, FrameBufRenderingsReadBack) {
    const std::string svgrender = BinaryDir() + "/tools/svgrender/svgrender";
    if (!std::filesystem::exists(svgrender) || !zvtest::HasTool("zbarimg"))
        GTEST_SKIP() << "svgrender or zbarimg missing";
    const std::pair<const char*, const char*> cases[] = {
        {"code39", "123456L"}, {"ean13", "4006381333931"}, {"code128", "Zorvand-42"}};
    std::filesystem::path dir = zvtest::FreshDir("readback_fb");
    for (auto [fixture, want] : cases) {
        const std::string svg = zvtest::SourceDir() + "/tests/fixtures/barcode/" + fixture + ".svg";
        const std::string png = (dir / (std::string(fixture) + ".png")).string();
        bool ok = false;
        // All three get the same width of 1000 pixels whatever the size of the drawing, so modules
        // need not be a whole number of pixels wide.
        std::string log = zvtest::RunCommand(
            svgrender + " " + svg + " " + png + " --width 1000 --framebuf 2>&1", &ok);
        ASSERT_TRUE(ok) << fixture << ": " << log;
        EXPECT_EQ(zvtest::RunCommand("zbarimg --raw -q " + png + " 2>/dev/null", &ok),
                  std::string(want) + "\n")
            << fixture;
    }
    std::filesystem::remove_all(dir);
}
