// RenderSvgToBitmap and the ".qvsvg" image codec read through Qt's image reader.
#include "graphics/controls/QvGDISvgCodec.h"
#include "graphics/services/QvGDIServices.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// The left half is red and the right half is unpainted, so one drawing lets the tests check both
// colour and transparency. It is twice as wide as high, which makes a swapped or wrongly filled-in
// side show up in the size.
const std::string KWide = "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='60'>"
                          "<rect x='0' y='0' width='60' height='60' fill='#ff0000'/></svg>";

class SvgCodecTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the services are registered before a test
    // renders or reads a file.
    static void SetUpTestSuite() { QvGDIRegisterServices(); }
    std::string Write(const std::string& AName, const std::string& AText) {
        const std::string path = Dir.filePath(QString::fromStdString(AName)).toStdString();
        // The unnamed stream dies at the end of the statement, which flushes and closes the file
        // before the path is handed out.
        std::ofstream(path, std::ios::binary) << AText;
        return path;
    }
    QTemporaryDir Dir;
};

// Each side is filled in by itself: 100 x 0 becomes 100 x 60, not the 100 x 50 that keeping the
// proportions would give.
TEST_F(SvgCodecTest, RenderSvgToBitmapTakesTheDrawingsOwnSizeForMissingSides) {
    struct Case {
        int W, H;
        QSize Expected;
    };
    for (const Case& c :
         {Case{0, -5, {120, 60}}, Case{100, 0, {100, 60}}, Case{30, 40, {30, 40}}}) {
        const QImage image = RenderSvgToBitmap(KWide, c.W, c.H);
        EXPECT_EQ(image.size(), c.Expected) << c.W << "x" << c.H;
    }
    const QImage own = RenderSvgToBitmap(KWide, 0, 0);
    EXPECT_EQ(own.pixelColor(30, 30), QColor(Qt::red));
    EXPECT_EQ(own.pixelColor(90, 30).alpha(), 0); // no background
    EXPECT_TRUE(RenderSvgToBitmap("no drawing", 10, 10).isNull());
}

TEST_F(SvgCodecTest, QvsvgFilesLoadAtTheirOwnSizeAndThumbnailsAtExactlyTheSizeAsked) {
    const QString file = QString::fromStdString(Write("wide.qvsvg", KWide));
    QImage own(file);
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(own.size(), QSize(120, 60));
    EXPECT_EQ(own.pixelColor(30, 30), QColor(Qt::red));

    QImageReader thumb(file);
    // A square is asked of a 2:1 drawing, so a reader that fitted it to 64 x 32 would fail here.
    thumb.setScaledSize(QSize(64, 64));
    const QImage small = thumb.read();
    EXPECT_EQ(small.size(), QSize(64, 64));
}

TEST_F(SvgCodecTest, HugeSizesFromAFileAreCappedAndTheCodecCannotWrite) {
    const QString file = QString::fromStdString(
        Write("huge.qvsvg", "<svg xmlns='http://www.w3.org/2000/svg' width='1e8' height='50'/>"));
    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    // The width is widened before the multiplication, so the product cannot overflow int. The
    // limit is 2^24 pixels, which is also 4096 x 4096.
    EXPECT_LE(qint64(image.width()) * image.height(), qint64(1) << 24);
    EXPECT_LE(image.width(), 16384);
    EXPECT_EQ(QvSVGCapBitmapSize(QSize(100000, 100000)), QSize(4096, 4096));
    EXPECT_EQ(QvSVGCapBitmapSize(QSize(20, 10)), QSize(20, 10));

    QImageWriter writer(Dir.filePath("out.qvsvg"), "qvsvg");
    EXPECT_FALSE(writer.write(QImage(4, 4, QImage::Format_ARGB32)));
}

} // namespace
