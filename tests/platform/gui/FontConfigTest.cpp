// Fontconfig and Qt's font database set up on a thread while a program starts.
#include "platform/gui/FontConfig.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <gtest/gtest.h>

// Started more than once and waited for more than once, it sets fontconfig and the database up
// once, and text is measured afterwards as always, with the fonts the database lists.
TEST(FontConfigTest, StartsOnceAndTextIsLaidOutAfterTheWait) {
    QFont font;
    font.setPixelSize(20);
    const QFont bold(QStringLiteral("DejaVu Sans"), 13, QFont::Bold);
    gui::WaitForFontConfig(); // nothing started: returns at once
    gui::StartFontConfig();
    gui::StartFontDatabase(QGuiApplication::font());
    gui::StartFontConfig();
    gui::StartFontDatabase(bold);
    // The database may be asked while the thread fills it.
    const qreal during = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("Fraktsedel"));
    gui::WaitForFontConfig();
    gui::WaitForFontConfig();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_GT(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Fraktsedel")), 20);
    EXPECT_EQ(QFontMetricsF(QFont(bold)).horizontalAdvance(QStringLiteral("Fraktsedel")), during);
}
