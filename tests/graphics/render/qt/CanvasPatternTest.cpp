// Pattern fills painted on the canvas: pixel probes of tiles placed by their corner, units and
// transform, content in bounding-box units or fitted by a view box, content that inherits
// nothing from the filled object, what a pattern takes through its href, and patterns that
// fill something inside themselves.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TPatternCanvas {
    TQvGDIManager Manager;
    TQvGDIBitmap Bitmap;
    std::vector<std::string> Errors;

    // The drawing painted on white at AScale.
    TPatternCanvas(const std::string& ABody, double AScale = 1) {
        Manager.ErrorSink()->SetOnError([this](const std::string& AText) {
            Errors.push_back(AText);
        });
        TQvGDIReadSVG reader(&Manager);
        EXPECT_TRUE(reader.LoadFromBytes(
            "<svg xmlns='http://www.w3.org/2000/svg' width='500' height='300'>" + ABody +
            "</svg>"));
        const int w = int(500 * AScale), h = int(300 * AScale);
        Bitmap.Bitmap() = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        Bitmap.Bitmap().fill(Qt::white);
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&Bitmap);
        TQvGDIPaintObjects painter(gdi.get());
        painter.SetScale(AScale);
        painter.Paint(0, 0, w, h, &Manager);
    }
    QRgb At(double AX, double AY, double AScale = 1) const {
        return Bitmap.Bitmap().pixel(int(AX * AScale), int(AY * AScale)) & 0xFFFFFF;
    }
};

constexpr QRgb KWhite = 0xFFFFFF, KGreen = 0x008000, KGrey = 0x808080, KRed = 0xFF0000,
               KBlue = 0x0000FF, KBlack = 0x000000;

const char* const KDrawing =
    // user units, tiles of 20 from (5, 10): grey square top left, green bottom right
    "<pattern id='u' patternUnits='userSpaceOnUse' x='5' y='10' width='20' height='20'>"
    "<rect width='10' height='10' fill='grey'/>"
    "<rect x='10' y='10' width='10' height='10' fill='green'/></pattern>"
    "<rect x='20' y='20' width='140' height='140' fill='url(#u)'/>"
    // box units: tiles of a quarter of the filled box, red in their top left
    "<pattern id='b' width='0.25' height='25%'><rect width='10' height='10' fill='red'/>"
    "</pattern><rect x='200' y='0' width='80' height='80' fill='url(#b)'/>"
    // the tile moved 3 to the right by its transform
    "<pattern id='t' patternUnits='userSpaceOnUse' width='10' height='10' "
    "patternTransform='translate(3 0)'><rect width='5' height='10' fill='blue'/></pattern>"
    "<rect x='300' y='0' width='100' height='100' fill='url(#t)'/>"
    // content in box units: a quarter of the box in each tile's corner
    "<pattern id='c' width='0.5' height='0.5' patternContentUnits='objectBoundingBox'>"
    "<rect width='0.25' height='0.25' fill='green'/></pattern>"
    "<rect x='400' y='100' width='100' height='100' fill='url(#c)'/>"
    // content inherits from the pattern's place, not from the filled object's group
    "<pattern id='i' patternUnits='userSpaceOnUse' width='10' height='10'>"
    "<rect width='10' height='10'/></pattern>"
    "<g fill='red'><rect x='200' y='200' width='50' height='50' fill='url(#i)'/></g>"
    // a pattern that fills something inside itself: the inner fill paints nothing
    "<pattern id='s' patternUnits='userSpaceOnUse' width='40' height='40'>"
    "<rect width='20' height='20' fill='url(#s)' stroke='blue' stroke-width='4'/></pattern>"
    "<rect x='300' y='200' width='80' height='80' fill='url(#s)'/>"
    // what a pattern leaves out comes through its href: the tile and content of u from 0, 0
    "<pattern id='h' href='#u' x='0' y='0'/>"
    "<rect x='20' y='200' width='100' height='80' fill='url(#h)'/>"
    // a view box fitted to the left of the tile
    "<pattern id='a' patternUnits='userSpaceOnUse' width='20' height='20' viewBox='0 0 10 20' "
    "preserveAspectRatio='xMinYMid meet'><rect width='10' height='20' fill='blue'/></pattern>"
    "<rect x='130' y='200' width='60' height='80' fill='url(#a)'/>";

TEST(CanvasPattern, TilesFollowTheirCornerUnitsAndTransform) {
    for (double scale : {1.0, 2.0}) {
        TPatternCanvas d(KDrawing, scale);
        EXPECT_TRUE(d.Errors.empty()) << d.Errors.front();
        struct Probe {
            double X, Y;
            QRgb Color;
            const char* What;
        } probes[] = {
            {27, 32, KGrey, "user units: a tile's corner at (5, 10) + (20, 20)"},
            {37, 42, KGreen, "user units: the green square of that tile"},
            {37, 32, KWhite, "user units: between the squares"},
            {22, 22, KGreen, "user units: the tile before, cut by the filled rectangle"},
            {10, 10, KWhite, "outside the filled rectangle"},
            {205, 5, KRed, "box units: the first tile's corner at the box's"},
            {215, 5, KWhite, "box units: the first tile's rest"},
            {225, 25, KRed, "box units: the second tile, 20 further"},
            {304, 50, KBlue, "transform: the tile starts at 303"},
            {302, 50, KWhite, "transform: the tile before ends at 303"},
            {410, 110, KGreen, "content in box units: a quarter of the box"},
            {440, 110, KWhite, "content in box units: the tile's rest"},
            {460, 160, KGreen, "content in box units: the next tile"},
            {225, 225, KBlack, "content paints black, not the filled object's group red"},
            {310, 210, KWhite, "a pattern inside itself paints nothing there"},
            {301, 210, KBlue, "but its stroke is drawn"},
            {25, 205, KGrey, "href: the tile's corner at 0, 0"},
            {35, 215, KGreen, "href: the content of the pattern named"},
            {35, 205, KWhite, "href: between the squares"},
            {142, 210, KBlue, "view box: fitted to the tile's left"},
            {152, 210, KWhite, "view box: the tile's right stays empty"},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(d.At(p.X, p.Y, scale), p.Color)
                << p.What << " at (" << p.X << ", " << p.Y << "), scale " << scale;
    }
}

TEST(CanvasPattern, FillOpacityApplies) {
    TPatternCanvas d("<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10'>"
                     "<rect width='10' height='10' fill='blue'/></pattern>"
                     "<rect width='50' height='50' fill='url(#p)' fill-opacity='0.5'/>");
    const QColor half = QColor::fromRgb(d.At(25, 25));
    EXPECT_NEAR(half.blue(), 255, 2);
    EXPECT_NEAR(half.red(), 128, 3) << "half the blue over white";
    EXPECT_TRUE(d.Errors.empty()) << "the canvas paints patterns: nothing is reported";
}

// What a tile's content cannot paint is reported once for the drawing, not once per tile.
TEST(CanvasPattern, TileContentIsReportedOnce) {
    TPatternCanvas d("<filter id='f'><feMerge><feMergeNode/></feMerge></filter>"
                     "<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10'>"
                     "<rect width='5' height='5' fill='green' filter='url(#f)'/></pattern>"
                     "<rect width='50' height='50' fill='url(#p)'/>"
                     "<rect x='100' width='50' height='50' fill='url(#p)'/>"
                     "<rect x='200' width='50' height='50' filter='url(#f)'/>");
    EXPECT_EQ(d.Errors.size(), 1u);
    EXPECT_EQ(d.At(2, 2), KGreen) << "the content paints without its filter";
}

// Eight patterns, each filling ten squares with the next: drawn in full that would be 10^8
// tiles. The fill ends, and what it draws is the outer tiles.
TEST(CanvasPattern, PatternsFillingWithPatternsEnd) {
    std::string body;
    for (int level = 0; level < 8; ++level) {
        body += "<pattern id='p" + std::to_string(level) +
                "' patternUnits='userSpaceOnUse' width='10' height='10'>";
        for (int i = 0; i < 10; ++i)
            body += "<rect width='10' height='10' stroke='blue' fill='" +
                    (level < 7 ? "url(#p" + std::to_string(level + 1) + ")" : "green") + "'/>";
        body += "</pattern>";
    }
    TPatternCanvas d(body + "<rect width='100' height='100' fill='url(#p0)'/>");
    EXPECT_EQ(d.At(0, 5), KBlue) << "the outer tiles are drawn";
}

// A text, its spans and a text in box units take their patterns: the glyphs show the tile's
// colours, on the first paint too (the text's box is measured before its fill is set up), also
// when all its letters are in spans.
TEST(CanvasPattern, TextsAndSpansTakePatterns) {
    TPatternCanvas d("<pattern id='v' patternUnits='userSpaceOnUse' width='10' height='10'>"
                     "<rect width='5' height='10' fill='red'/>"
                     "<rect x='5' width='5' height='10' fill='blue'/></pattern>"
                     "<pattern id='b' width='1' height='1'>"
                     "<rect width='1000' height='1000' fill='green'/></pattern>"
                     "<text x='10' y='100' font-size='90' font-weight='bold' fill='url(#v)'>"
                     "HH<tspan fill='url(#b)'>HH</tspan></text>"
                     "<text x='10' y='250' font-size='90' font-weight='bold' fill='url(#b)'>"
                     "HH</text>"
                     "<text x='300' y='250' font-size='90' font-weight='bold' fill='url(#b)'>"
                     "<tspan>HH</tspan></text>");
    // Pixels of one colour (within a small distance) in a band of rows from x to x + width.
    auto count = [&](int AX, int AWidth, int ATop, int ABottom, QRgb AColor) {
        int n = 0;
        for (int y = ATop; y < ABottom; ++y)
            for (int x = AX; x < AX + AWidth; ++x) {
                const QColor c = QColor::fromRgb(d.At(x, y)), e = QColor::fromRgb(AColor);
                n += std::abs(c.red() - e.red()) + std::abs(c.green() - e.green()) +
                         std::abs(c.blue() - e.blue()) <
                     40;
            }
        return n;
    };
    const int half = 100; // "HH" at 90 bold is wider than 100 units
    EXPECT_GT(count(10, half, 20, 100, KRed), 200) << "the text's red stripes";
    EXPECT_GT(count(10, half, 20, 100, KBlue), 200) << "the text's blue stripes";
    EXPECT_EQ(count(10, half, 20, 100, KBlack), 0) << "no glyph in the default black";
    EXPECT_GT(count(10 + 2 * half - 20, half, 20, 100, KGreen), 200) << "the span's own pattern";
    EXPECT_GT(count(10, half, 170, 250, KGreen), 200) << "box units on the first paint";
    EXPECT_GT(count(300, half, 170, 250, KGreen), 200) << "box units over the text's spans";
    EXPECT_TRUE(d.Errors.empty()) << d.Errors.front();
}

} // namespace
