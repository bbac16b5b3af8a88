// Our own reference drawings (tests/fixtures/render, expected PNGs made once with rsvg-convert):
// anchored text, nested clips, markers, gradients, a drop shadow and a blur, judged by the
// conformance rule; and the centred text run measured on the page.
#include "ImageJudge.h"
#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// ZV_SOURCE_DIR takes precedence over the source folder compiled in as ZV_TEST_SOURCE_DIR.
fs::path Fixture(const std::string& AName) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    return fs::path(src ? src : ZV_TEST_SOURCE_DIR) / "tests/fixtures/render" / AName;
}

// AName comes without its extension. The size is fixed at 200 by 200, and the expected PNGs must
// match it, because CountDiffering walks both images by the size of the expected one.
QImage RenderFixture(const std::string& AName) {
    QvGDIRegisterServices();
    TSvgRenderDoc doc;
    EXPECT_TRUE(doc.Load(Fixture(AName + ".svg").string())) << AName;
    return OnWhite(doc.Render(200, 200));
}

// Columns of rows AY1..AY2 holding dark ink.
QRect InkColumns(const QImage& AImage, int AY1, int AY2) {
    QRect box;
    // AY2 itself is left out. The box starts empty and grows by each dark pixel, so it stays empty
    // when the rows hold no ink.
    for (int y = AY1; y < AY2; ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qGray(AImage.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class ReferenceRender : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceRender, MatchesTheReference) {
    std::string name = GetParam();
    QImage expected = OnWhite(QImage(QString::fromStdString(Fixture(name + ".png").string())));
    // An unreadable PNG stays null through OnWhite, and stopping here keeps an empty image from
    // passing with 0 differing pixels.
    ASSERT_FALSE(expected.isNull());
    QImage actual = RenderFixture(name);
    QImage diff;
    int differing = CountDiffering(expected, actual, diff);
    // Images are written only on failure, under ZV_BINARY_DIR or else the current folder.
    if (!Passes(differing, expected)) {
        const char* bin = std::getenv("ZV_BINARY_DIR");
        fs::path out = fs::path(bin ? bin : ".") / "reference-render";
        fs::create_directories(out);
        diff.save(QString::fromStdString((out / (name + ".diff.png")).string()));
        actual.save(QString::fromStdString((out / (name + ".actual.png")).string()));
    }
    // On 200 by 200 pixels the 1 % limit allows 400 differing pixels; 401 fail.
    EXPECT_TRUE(Passes(differing, expected)) << name << ": " << differing << " pixels differ";
}

// Each name needs both an .svg and a .png in the fixture folder.
INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceRender,
                         ::testing::Values("text-anchor", "clip-nested", "markers", "gradients",
                                           "shadow", "blur"));

TEST(ReferenceRenderText, MiddleAnchoredRunIsCentredOnItsX) {
    QImage image = RenderFixture("text-anchor");
    QRect start = InkColumns(image, 20, 55), middle = InkColumns(image, 80, 115),
          end = InkColumns(image, 140, 175);
    ASSERT_FALSE(middle.isEmpty());
    // QRect::right() is the last inked column, so 1 is added to get the edge: ink in columns 80 to
    // 119 has its centre at (80 + 119 + 1) / 2 = 100.
    EXPECT_NEAR((middle.left() + middle.right() + 1) / 2.0, 100, 1);
    // The wider tolerance leaves room for the blank space between a glyph's origin and its ink.
    EXPECT_NEAR(start.left(), 100, 4) << "start: the run begins at x";
    EXPECT_NEAR(end.right() + 1, 100, 4) << "end: the run ends at x";
}
