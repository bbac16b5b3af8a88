// Images written inline (BMP, or PNG when they hold transparency) through the registered encoder
// read back with their pixels.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "graphics/svg/qt/QvGDIImageDecoderQt.h"
#include "graphics/svg/qt/QvGDIImageEncoderQt.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

TEST(WriteSvgImageQt, InlineImageIsWrittenAsBmpAndReadsBack) {
    QvGDIRegisterImageDecoder();
    QvGDIRegisterImageEncoder();
    // 7 x 5 red PNG.
    const std::string png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAcAAAAFCAIAAAAG+GG"
                            "PAAAAEklEQVR4nGP4z8CAibAIUUUUAKEvIt57lX2fAAAAAElFTkSuQmCC";
    TQvGDIManager first;
    ASSERT_TRUE(TQvGDIReadSVG(&first).LoadFromBytes("<svg><image id=\"p\" x=\"3\" href=\"" + png +
                                                    "\"/></svg>"));
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&first).SaveToStream(out);
    const std::string& written = out.DataString();
    size_t href = written.find("href=\"data:image/bmp;base64,");
    ASSERT_NE(href, std::string::npos) << written;
    EXPECT_NE(written.find("&#13;&#10;", href), std::string::npos)
        << "Base64 lines of 120 characters";

    TQvGDIManager second;
    ASSERT_TRUE(TQvGDIReadSVG(&second).LoadFromBytes(written));
    auto* p = dynamic_cast<TQvGDIImageObject*>(second.Find("p"));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->BMP(), nullptr);
    EXPECT_EQ(p->BMP()->Width(), 7);
    EXPECT_EQ(p->BMP()->Height(), 5);
    EXPECT_EQ(p->X(0), 3);
    // The BMP read back is encoded again to the same bytes.
    rtl::TMemoryStream again;
    TQvGDIWriteSVG(&second).SaveToStream(again);
    EXPECT_EQ(again.DataString(), written);
}

// An image with clear pixels (here given without a mime type, as some exporters write it) is
// written as PNG: as BMP its clear pixels came back black.
TEST(WriteSvgImageQt, TransparentImageKeepsItsTransparency) {
    QvGDIRegisterImageDecoder();
    QvGDIRegisterImageEncoder();
    // 2 x 1 PNG: opaque red, then fully clear.
    const std::string png = "data:;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlE"
                            "QVR4nGP4z8Dwn4HhPwMADvoC/uLqlUwAAAAASUVORK5CYII=";
    TQvGDIManager first;
    ASSERT_TRUE(
        TQvGDIReadSVG(&first).LoadFromBytes("<svg><image id=\"p\" href=\"" + png + "\"/></svg>"));
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&first).SaveToStream(out);
    const std::string& written = out.DataString();
    ASSERT_NE(written.find("href=\"data:image/png;base64,"), std::string::npos) << written;

    TQvGDIManager second;
    ASSERT_TRUE(TQvGDIReadSVG(&second).LoadFromBytes(written));
    auto* p = dynamic_cast<TQvGDIImageObject*>(second.Find("p"));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->BMP(), nullptr);
    const QImage& image = p->BMP()->Bitmap();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    EXPECT_EQ(qRed(image.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
    rtl::TMemoryStream again;
    TQvGDIWriteSVG(&second).SaveToStream(again);
    EXPECT_EQ(again.DataString(), written);
}

// Images of one bit or one byte per pixel leave bits after each row's pixels unset; the
// encoder clears them, so the same pixels give the same bytes whatever memory held before.
TEST(WriteSvgImageQt, RowEndsAreClearedSoTheSamePixelsGiveTheSameBytes) {
    QvGDIRegisterImageEncoder();
    for (QImage::Format format :
         {QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Indexed8}) {
        const int colours = format == QImage::Format_Indexed8 ? 4 : 2;
        auto make = [&](uchar AJunk) {
            QImage image(13, 3, format);
            image.setColorCount(colours);
            for (int c = 0; c < colours; ++c)
                image.setColor(c, qRgb(60 * c, 255 - 60 * c, 30 * c));
            const int used = format == QImage::Format_Indexed8 ? 13 : 1; // whole bytes
            for (int y = 0; y < image.height(); ++y) {
                uchar* line = image.scanLine(y);
                std::memset(line + used, AJunk, size_t(image.bytesPerLine() - used));
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, uint((x + y) % colours));
            }
            TQvGDIBitmap bitmap;
            bitmap.Bitmap() = image;
            return std::pair{image, QvGDIWriteSVGImageEncoder()(bitmap)};
        };
        const auto [image, first] = make(0xA5);
        const auto [other, second] = make(0x5A);
        ASSERT_FALSE(first.empty()) << format;
        EXPECT_EQ(first, second) << format;
        const QImage back = QImage::fromData(
            reinterpret_cast<const uchar*>(first.data()), int(first.size()), "BMP");
        ASSERT_EQ(back.size(), image.size()) << format;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << format << " " << x << "," << y;
    }
}
