// Fontconfig set up on a thread while a program starts.
#include "platform/gui/FontConfig.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

// Started more than once and waited for more than once, it sets fontconfig up once, and text
// is measured with it afterwards as always.
TEST(FontConfigTest, StartsOnceAndTextIsLaidOutAfterTheWait) {
    gui::WaitForFontConfig(); // nothing started: returns at once
    gui::StartFontConfig();
    gui::StartFontConfig();
    gui::WaitForFontConfig();
    gui::WaitForFontConfig();
    QFont font;
    font.setPixelSize(20);
    EXPECT_GT(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Fraktsedel")), 20);
}
