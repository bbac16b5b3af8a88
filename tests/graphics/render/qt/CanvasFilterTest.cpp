// The filter chain run on the canvas: pixel operations and whole chains.
#include "CanvasFixture.h"

#include "graphics/model/QvGDIManager.h"
#include "graphics/model/qt/QvGDIBitmapServicesQt.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFilterOps.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/qt/QvGDIImageDecoderQt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace QvGDIFilterOps;

namespace {

// Tests filter operations at three levels, from single calls to whole drawings. The FilterOps
// tests call an operation on a small image and compare ink or pixels. The CanvasTest ones append
// effects to the canvas chain, draw between BeginEffects and EndEffects and probe the canvas. The
// others build a TFilterDrawing, which writes an SVG and its pictures to a temporary folder, reads
// it back and paints it on white; reader and painter messages gather in Errors.
QImage Square(int ASize, const QRect& AInk, QColor AColor = Qt::black) {
    QImage image = Blank(QSize(ASize, ASize));
    Flood(image, AInk, AColor.rgba());
    return image;
}

// A 2 x 1 PNG, red then blue.
QByteArray RedBluePng() {
    // PNG is lossless, so the tests can compare the painted ends with pure red and blue.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A drawing of 200 x 200 read from its file in a folder of its own (beside the picture
// "pic.png" and under a folder holding "outside.png") and painted on white.
struct TFilterDrawing {
    TQvGDIManager Manager;
    TQvGDIBitmap Bitmap;
    std::vector<std::string> Errors;

    explicit TFilterDrawing(const std::string& ABody) {
        QvGDIRegisterImageDecoder();
        QvGDIRegisterBitmapServices();
        // The callback holds this object's address, so a drawing must stay where it was built.
        Manager.ErrorSink()->SetOnError([this](const std::string& t) { Errors.push_back(t); });
        // The process id keeps test processes running side by side out of each other's folder;
        // what an earlier drawing of this process left there is cleared first.
        const QString root = QDir::temp().filePath(QString("zv_feimage_%1").arg(::getpid()));
        QDir(root).removeRecursively();
        QDir().mkpath(root + "/drawing");
        // Both pictures are valid files, so a refusal of "../outside.png" comes from where it lies
        // and not from a missing file.
        for (const QString& name : {root + "/drawing/pic.png", root + "/outside.png"}) {
            QFile f(name);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(RedBluePng());
        }
        // The drawing goes through a file, not bytes in memory, because relative references such
        // as "pic.png" need a folder to start from.
        const QString file = root + "/drawing/d.svg";
        QFile svg(file);
        EXPECT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>" + ABody +
                   "</svg>")
                      .c_str());
        // Closing flushes the text to disk before the reader opens the same file.
        svg.close();
        TQvGDIReadSVG reader(&Manager);
        EXPECT_TRUE(reader.LoadFromFile(file.toStdString()));
        // The folder is gone before the first Paint, so a file picture shows only if its data was
        // taken while loading.
        QDir(root).removeRecursively();
    }
    // The reference returned is to the member bitmap, which the next Paint replaces; probe the
    // image before painting again.
    const QImage& Paint() {
        Bitmap.Bitmap() = QImage(200, 200, QImage::Format_ARGB32_Premultiplied);
        Bitmap.Bitmap().fill(Qt::white);
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&Bitmap);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, 200, 200, &Manager);
        return Bitmap.Bitmap();
    }
};

std::string DataUrl() {
    return "data:image/png;base64," + RedBluePng().toBase64().toStdString();
}

// Grows a rectangle pixel by pixel over whatever is not fully transparent. An image without ink
// gives the null QRect, which the last morphology case relies on.
QRect InkOf(const QImage& AImage) {
    QRect ink;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(AImage.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// A radius moves both opposite sides. Growing 10 pixels at 15 by 2 gives 14 at 13, shrinking gives
// 6 at 17. Radius 3 by 0 widens to 16 and leaves the height at 10, 0 by 0 changes nothing, and
// shrinking by 20 would need more than 40 pixels, so no ink is left.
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
    // Red covers columns 0 and 1 only, so column 0 probes the overlap and column 3 blue alone.
    const QImage red = Square(4, QRect(0, 0, 2, 4), Qt::red);
    // Half of each input: the overlap gets 127.5 in red and in blue, rounded to 128, and where red
    // is transparent half of blue's alpha 255 remains, again 128.
    QImage mix = Arithmetic(blue, red, {0, 0.5, 0.5, 0});
    EXPECT_EQ(QColor::fromRgba(mix.pixel(0, 0)), QColor(128, 0, 128));
    EXPECT_EQ(QColor::fromRgba(mix.pixel(3, 0)).alpha(), 128);
    // blue 'in' red: blue where red is.
    QImage in = Composite(blue, red, 3);
    EXPECT_EQ(QColor::fromRgba(in.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(in.pixel(3, 0)), 0);
    // Operator 5 is the reverse of the one above: blue is kept only where red is not.
    QImage out = Composite(blue, red, 5);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(QColor::fromRgba(out.pixel(3, 0)), QColor(Qt::blue));
}

TEST(FilterOps, TileRepeatsTheSubregionFromItsCorner) {
    QImage source = Blank(QSize(20, 20));
    Flood(source, QRect(4, 4, 2, 2), qRgb(0, 128, 0)); // a 4 x 4 tile at (2, 2) inked at (4, 4)
    QImage tiled = Tile(source, QRect(2, 2, 4, 4), QRect(0, 0, 20, 20));
    // The ink sits 2 to 3 pixels into the tile. For x = 8, (8 - 2) mod 4 = 2 hits it; for 6 the
    // remainder is 0 and misses; for 0, -2 wraps to 2 and hits, which a remainder left negative
    // would not.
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
    // Constant 0.5 times N.L = 1 halves the light colour, 200, 100, 0 to 100, 50, 0.
    EXPECT_EQ(QColor::fromRgba(lit.pixel(4, 4)), QColor(100, 50, 0));
    TLighting specular = diffuse;
    specular.Specular = true;
    specular.Constant = 1;
    lit = Lighting(flat, specular);
    // With light and eye straight above a flat surface the highlight term is 1 whatever its
    // exponent, so the brightest channel is 1 x 200 and the alpha follows it.
    EXPECT_EQ(qAlpha(lit.pixel(4, 4)), 200) << "as opaque as the brightest channel";
}

TEST_F(CanvasTest, FloodInTheDrawingKeepsItsShape) {
    TQvGDIEffects* chain = GDI->Effects();
    TQvGDIEffect* flood = chain->AddFlood();
    flood->AddPropColor(qgeptColor, 0x2E8B57u, 1.0);
    // The flood is the first input; the expected pixels need the null second input to stand for
    // the drawing itself. Mode 3 then keeps the flood only where the circle has ink.
    chain->AddComposite(flood, nullptr, false)->AddProp(qgeptCompositeMode, int32_t(3));
    GDI->BeginEffects();
    RedFill();
    GDI->FillCircle(100, 100, 50);
    GDI->EndEffects();
    EXPECT_EQ(At(100, 100), QColor(0x2E, 0x8B, 0x57));
    // The point is about 64 from the centre, beyond the radius of 50, yet within the circle's 50
    // to 150 box.
    EXPECT_TRUE(IsWhite(55, 55)) << "outside the circle, inside its box";
}

TEST_F(CanvasTest, AFloodFillsTheFilterRegionRoundTheDrawing) {
    GDI->Effects()->AddFlood()->AddPropColor(qgeptColor, 0x0000FFu, 1.0);
    GDI->BeginEffects();
    RedFill();
    // The region is the box widened by a tenth of its size: 100 wide gives 10 a side. The probes
    // at 42 and 37 stand on either side of its left edge at 40.
    GDI->FillRectangle(50, 50, 150, 150); // region: 40 .. 160
    GDI->EndEffects();
    EXPECT_EQ(At(42, 100), QColor(Qt::blue));
    EXPECT_TRUE(IsWhite(37, 100));
}

// The picture replaces the drawing; it fills its region (stretched, or fitted by its aspect
// ratio) and nothing outside the region.
TEST(CanvasFilterImage, APictureIsDrawnInItsRegion) {
    TFilterDrawing d("<filter id='s'><feImage href='" + DataUrl() +
                     "' x='10' y='10' width='80' height='80' preserveAspectRatio='none'/></filter>"
                     "<filter id='m'><feImage href='pic.png' x='100' y='100' width='80' "
                     "height='80'/></filter>"
                     "<rect width='100' height='100' filter='url(#s)'/>"
                     "<rect x='100' y='100' width='100' height='100' filter='url(#m)'/>");
    // The first picture fills 10 to 90, its colours meeting at x = 50. The second keeps its 2 to 1
    // shape in the 80 square, so it is 80 x 40 and centred at y 120 to 160. The colour probes stay
    // near the ends, away from the blend between the two source pixels.
    const QImage& image = d.Paint();
    auto at = [&](int AX, int AY) { return image.pixelColor(AX, AY); };
    EXPECT_EQ(at(15, 50), QColor(Qt::red)) << "data URL, stretched";
    EXPECT_EQ(at(85, 50), QColor(Qt::blue));
    EXPECT_EQ(at(5, 50), QColor(Qt::white)) << "outside its region the drawing is gone";
    EXPECT_EQ(at(50, 95), QColor(Qt::white));
    EXPECT_EQ(at(105, 140), QColor(Qt::red)) << "file beside the drawing, meet: 80 x 40";
    EXPECT_EQ(at(175, 140), QColor(Qt::blue));
    EXPECT_EQ(at(140, 115), QColor(Qt::white)) << "above the fitted picture";
    EXPECT_EQ(at(140, 165), QColor(Qt::white)) << "below it";
    EXPECT_TRUE(d.Errors.empty());
}

// "#id": the object painted in the filtered object's user space (its transform included), in
// place of the drawing.
TEST(CanvasFilterImage, AnObjectReferenceIsPaintedInTheObjectsUserSpace) {
    TFilterDrawing d("<defs><rect id='g' x='120' y='120' width='40' height='40' "
                     "fill='#2e8b57'/></defs><filter id='e'><feImage href='#g'/></filter>"
                     "<g transform='translate(-50 -50)' filter='url(#e)'>"
                     "<rect x='50' y='50' width='150' height='150'/></g>");
    // The object's 120 to 160 lands at 70 to 110 after the translation by -50, so (90, 90) is its
    // middle. The black rectangle would have covered 0 to 150, which includes both white probes.
    const QImage& image = d.Paint();
    EXPECT_EQ(image.pixelColor(90, 90), QColor(0x2e, 0x8b, 0x57));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white)) << "the black rectangle is replaced";
    EXPECT_EQ(image.pixelColor(125, 90), QColor(Qt::white));
    EXPECT_TRUE(d.Errors.empty());
}

// The primitive's region clips the object, which stays where it is in user space.
TEST(CanvasFilterImage, AnObjectReferenceIsClippedToThePrimitivesRegion) {
    TFilterDrawing d("<defs><rect id='g' x='80' y='40' width='80' height='80' "
                     "fill='#2e8b57'/></defs><filter id='e'><feImage href='#g' x='100' y='50' "
                     "width='30'/></filter><rect width='200' height='150' filter='url(#e)'/>");
    // The object spans x 80 to 160 and y 40 to 120, so the three white probes all lie on it; only
    // the region, x 100 to 130 from y 50 down, can blank them.
    const QImage& image = d.Paint();
    EXPECT_EQ(image.pixelColor(110, 70), QColor(0x2e, 0x8b, 0x57));
    EXPECT_EQ(image.pixelColor(90, 70), QColor(Qt::white)) << "left of the region";
    EXPECT_EQ(image.pixelColor(135, 70), QColor(Qt::white)) << "right of the 30 wide region";
    EXPECT_EQ(image.pixelColor(110, 45), QColor(Qt::white)) << "above it";
}

// A picture that cannot be shown (missing, outside the drawing's folder, an id that names
// nothing, an object showing itself) is transparent, reported once; the rest is painted.
TEST(CanvasFilterImage, APictureThatCannotBeShownIsTransparent) {
    TFilterDrawing d("<filter id='a'><feImage href='missing.png'/></filter>"
                     "<filter id='b'><feImage href='../outside.png'/></filter>"
                     "<filter id='c'><feImage href='#nothing'/></filter>"
                     "<filter id='s'><feImage href='#self'/></filter>"
                     "<rect width='50' height='50' filter='url(#a)'/>"
                     "<rect x='60' width='50' height='50' filter='url(#b)'/>"
                     "<rect x='120' width='50' height='50' filter='url(#c)'/>"
                     "<rect id='self' y='60' width='50' height='50' filter='url(#s)'/>"
                     "<circle cx='150' cy='150' r='20' fill='red'/>");
    const QImage& image = d.Paint();
    // One probe inside each filtered rectangle. They have the default black fill, so white shows
    // that the failed picture replaced the drawing instead of letting it through.
    for (QPoint p : {QPoint(25, 25), QPoint(85, 25), QPoint(145, 25), QPoint(25, 85)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(150, 150), QColor(Qt::red));
    // Four pictures fail in this paint, yet a single message is expected.
    EXPECT_EQ(d.Errors.size(), 1u);
    d.Paint();
    EXPECT_EQ(d.Errors.size(), 2u) << "once per paint";
}

// An offset as the first primitive moves the drawing itself, within the filter region.
TEST(CanvasFilterDrawing, AnOffsetFirstMovesTheDrawing) {
    TFilterDrawing d("<filter id='o'><feOffset dx='30'/></filter>"
                     "<rect x='20' y='20' width='40' height='40' filter='url(#o)'/>");
    // The square moves from 20..60 to 50..90, but the filter region is its old box plus a tenth,
    // 16..64. Only 50 to 64 stays visible, which is why 70 is white although the moved square
    // reaches it.
    const QImage& image = d.Paint();
    EXPECT_EQ(image.pixelColor(25, 40), QColor(Qt::white)) << "moved away";
    EXPECT_EQ(image.pixelColor(55, 40), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(70, 40), QColor(Qt::white)) << "outside the filter region";
}
