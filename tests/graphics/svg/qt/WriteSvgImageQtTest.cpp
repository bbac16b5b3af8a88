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
