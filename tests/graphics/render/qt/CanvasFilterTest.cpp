// The filter chain run on the canvas: pixel operations and whole chains.
#include "CanvasFixture.h"

#include "graphics/render/qt/QvGDIFilterOps.h"

#include <gtest/gtest.h>

using namespace QvGDIFilterOps;

namespace {

QImage Square(int ASize, const QRect& AInk, QColor AColor = Qt::black) {
    QImage image = Blank(QSize(ASize, ASize));
    Flood(image, AInk, AColor.rgba());
    return image;
}

QRect InkOf(const QImage& AImage) {
    QRect ink;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(AImage.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(FilterOps, MorphologyGrowsAndShrinksByTheRadius) {
    const QImage square = Square(40, QRect(15, 15, 10, 10));
    struct {
        int Rx, Ry;
        bool Dilate;
        QRect Ink;
    } cases[] = {{2, 2, true, QRect(13, 13, 14, 14)},
                 {2, 2, false, QRect(17, 17, 6, 6)},
                 {3, 0, true, QRect(12, 15, 16, 10)},
                 {0, 0, false, QRect(15, 15, 10, 10)},
                 {20, 20, false, QRect()}};
    for (const auto& c : cases) {
        QImage image = square;
        Morphology(image, c.Rx, c.Ry, c.Dilate);
        EXPECT_EQ(InkOf(image), c.Ink) << c.Rx << " " << c.Ry << " " << c.Dilate;
    }
}

TEST(FilterOps, ArithmeticAndPorterDuff) {
    const QImage blue = Square(4, QRect(0, 0, 4, 4), Qt::blue);
    const QImage red = Square(4, QRect(0, 0, 2, 4), Qt::red);
    QImage mix = Arithmetic(blue, red, {0, 0.5, 0.5, 0});
    EXPECT_EQ(QColor::fromRgba(mix.pixel(0, 0)), QColor(128, 0, 128));
    EXPECT_EQ(QColor::fromRgba(mix.pixel(3, 0)).alpha(), 128);
    // blue 'in' red: blue where red is.
    QImage in = Composite(blue, red, 3);
    EXPECT_EQ(QColor::fromRgba(in.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(in.pixel(3, 0)), 0);
    QImage out = Composite(blue, red, 5);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(QColor::fromRgba(out.pixel(3, 0)), QColor(Qt::blue));
}

TEST(FilterOps, TileRepeatsTheSubregionFromItsCorner) {
    QImage source = Blank(QSize(20, 20));
    Flood(source, QRect(4, 4, 2, 2), qRgb(0, 128, 0)); // a 4 x 4 tile at (2, 2) inked at (4, 4)
    QImage tiled = Tile(source, QRect(2, 2, 4, 4), QRect(0, 0, 20, 20));
    EXPECT_GT(qAlpha(tiled.pixel(8, 8)), 0);
    EXPECT_GT(qAlpha(tiled.pixel(12, 16)), 0);
    EXPECT_EQ(qAlpha(tiled.pixel(6, 6)), 0);
    EXPECT_EQ(qAlpha(tiled.pixel(0, 0)), 255) << "left of the tile continues the pattern";
}

TEST(FilterOps, LightingOfAFlatSurface) {
    const QImage flat = Square(8, QRect(0, 0, 8, 8));
    TLighting diffuse;
    diffuse.Light.Elevation = 90; // straight above: N.L = 1
    diffuse.Constant = 0.5;
    diffuse.Color = qRgb(200, 100, 0);
    QImage lit = Lighting(flat, diffuse);
    EXPECT_EQ(QColor::fromRgba(lit.pixel(4, 4)), QColor(100, 50, 0));
    TLighting specular = diffuse;
    specular.Specular = true;
    specular.Constant = 1;
    lit = Lighting(flat, specular);
    EXPECT_EQ(qAlpha(lit.pixel(4, 4)), 200) << "as opaque as the brightest channel";
}

TEST_F(CanvasTest, FloodInTheDrawingKeepsItsShape) {
    TQvGDIEffects* chain = GDI->Effects();
    TQvGDIEffect* flood = chain->AddFlood();
    flood->AddPropColor(qgeptColor, 0x2E8B57u, 1.0);
    chain->AddComposite(flood, nullptr, false)->AddProp(qgeptCompositeMode, int32_t(3));
    GDI->BeginEffects();
    RedFill();
    GDI->FillCircle(100, 100, 50);
    GDI->EndEffects();
    EXPECT_EQ(At(100, 100), QColor(0x2E, 0x8B, 0x57));
    EXPECT_TRUE(IsWhite(55, 55)) << "outside the circle, inside its box";
}

TEST_F(CanvasTest, AFloodFillsTheFilterRegionRoundTheDrawing) {
    GDI->Effects()->AddFlood()->AddPropColor(qgeptColor, 0x0000FFu, 1.0);
    GDI->BeginEffects();
    RedFill();
    GDI->FillRectangle(50, 50, 150, 150); // region: 40 .. 160
    GDI->EndEffects();
    EXPECT_EQ(At(42, 100), QColor(Qt::blue));
    EXPECT_TRUE(IsWhite(37, 100));
}
