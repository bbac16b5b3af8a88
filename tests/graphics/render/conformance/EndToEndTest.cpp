// Small drawings through reader, painter and canvas: fitting, fill rules, dashes and text fill.
#include "ImageJudge.h"
#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Loads from a path, so the drawing first goes through a temporary folder that is removed on
// return. A failed load is reported but does not stop the caller. The result is laid on white, so
// unpainted pixels read as white.
QImage RenderText(const std::string& ASvg, int AWidth, int AHeight) {
    QvGDIRegisterServices();
    QTemporaryDir dir;
    std::string file = dir.filePath("d.svg").toStdString();
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // Load reads it.
    std::ofstream(file) << ASvg;
    TSvgRenderDoc doc;
    EXPECT_TRUE(doc.Load(file));
    return OnWhite(doc.Render(AWidth, AHeight));
}

bool Dark(const QImage& AImage, int AX, int AY) {
    return qGray(AImage.pixel(AX, AY)) < 100;
}

} // namespace

// Twice the size moves the square from 10..30 to 20..60, so pixels 20 to 59 are black and 19 and
// 60 stay white.
TEST(EndToEnd, RootFittedToTwiceItsWidthScalesEverything) {
    QImage img = RenderText("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                            "<rect x='10' y='10' width='20' height='20' fill='black'/></svg>",
                            400, 200);
    EXPECT_TRUE(Dark(img, 20, 20));
    EXPECT_TRUE(Dark(img, 59, 59));
    EXPECT_FALSE(Dark(img, 19, 19));
    EXPECT_FALSE(Dark(img, 60, 60));
}

TEST(EndToEnd, EvenOddStarHasAHoleAndDashesRunRoundCorners) {
    QImage img = RenderText("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                            "<path fill-rule='evenodd' fill='black' d='M 100 10 L 153 173 L 14 72 "
                            "L 186 72 L 47 173 Z'/>"
                            "</svg>",
                            200, 200);
    // The star's outline winds twice round its middle, an even number, so the middle stays empty
    // while the top point is filled.
    EXPECT_FALSE(Dark(img, 100, 105));
    EXPECT_TRUE(Dark(img, 100, 40));
    img = RenderText("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                     "<polyline points='20,20 100,20 100,140' fill='none' stroke='black' "
                     "stroke-width='2' stroke-dasharray='50 20'/></svg>",
                     200, 200);
    // The first side is 80 long. The second dash covers 70 to 120 along the line: 10 up to the
    // corner, then 40 down to y = 60. So y = 50 is inked and y = 65 lies in the gap.
    EXPECT_TRUE(Dark(img, 100, 50)) << "the second dash turns the corner";
    EXPECT_FALSE(Dark(img, 100, 65));
}

TEST(EndToEnd, TextTakesItsGroupsFill) {
    QImage img = RenderText("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                            "<g fill='red'><text x='10' y='60' font-family='Arial' "
                            "font-size='40'>HHH</text></g></svg>",
                            200, 100);
    int red = 0, other = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb p = img.pixel(x, y);
            // Red must be tested first: qGray of pure red is 87, so it would also count as dark.
            // Edge pixels blended with white fall in neither group.
            if (qRed(p) > 200 && qGreen(p) < 60)
                ++red;
            else if (qGray(p) < 100)
                ++other;
        }
    // Enough red proves that text was drawn at all; no other dark pixel proves that SVG's default
    // black was not used.
    EXPECT_GT(red, 200);
    EXPECT_EQ(other, 0);
}
