// Inline images of a drawing decoded into bitmaps through the registered decoder.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/qt/QvGDIImageDecoderQt.h"

#include <gtest/gtest.h>

// Loads one drawing with an inline PNG and an inline BMP and checks the size of both bitmaps, a
// pixel of the PNG and the size the BMP's image object takes on.
TEST(ReadSvgImageQt, InlinePngAndBmpBecomeBitmaps) {
    QvGDIRegisterImageDecoder();
    // 7 x 5 red PNG; 2 x 1 24-bit BMP.
    const std::string png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAcAAAAFCAIAAAAG+GG"
                            "PAAAAEklEQVR4nGP4z8CAibAIUUUUAKEvIt57lX2fAAAAAElFTkSuQmCC";
    const std::string bmp = "data:image/bmp;base64,Qk0+AAAAAAAAADYAAAAoAAAAAgAAAAEAAAABABgAAAAAAA"
                            "gAAAATCwAAEwsAAAAAAAAAAAAAAAD/AP8AAAA=";
    TQvGDIManager manager;
    std::vector<std::string> errors;
    // Set before the load, so that errors reported while the images are decoded are collected too.
    manager.ErrorSink()->SetOnError([&](const std::string& t) { errors.push_back(t); });
    TQvGDIReadSVG reader(&manager);
    ASSERT_TRUE(reader.LoadFromBytes("<svg><image id=\"p\" href=\"" + png +
                                     "\"/><image id=\"b\" href=\"" + bmp + "\"/></svg>"));
    EXPECT_TRUE(errors.empty());
    auto* p = dynamic_cast<TQvGDIImageObject*>(manager.Find("p"));
    // Fatal checks, because the lines below go through the pointers.
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->BMP(), nullptr);
    EXPECT_EQ(p->BMP()->Width(), 7);
    EXPECT_EQ(p->BMP()->Height(), 5);
    EXPECT_EQ(p->BMP()->Bitmap().pixelColor(3, 2).red(), 255);
    auto* b = dynamic_cast<TQvGDIImageObject*>(manager.Find("b"));
    ASSERT_NE(b->BMP(), nullptr);
    EXPECT_EQ(b->BMP()->Width(), 2);
    // The image element gives neither width nor height, so the 2 and the 1 must come from the
    // decoded bitmap.
    EXPECT_EQ(b->Width()->GetAsFloat(), 2);
    EXPECT_EQ(b->Height()->GetAsFloat(), 1);
}
