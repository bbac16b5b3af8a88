// The cell painter on a QPainter: a three-font cell wrapped into a PNG stays inside its
// rectangle and is drawn in its colours.
#include "spreadsheet/richtext/qt/XLSRichPainterQt.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using namespace xls;

TEST(RichPainterQt, ThreeFontCellStaysInsideItsRectangle) {
    TXc12Font cell, bold, red;
    cell.Name = "Serif";
    cell.Size = 14;
    bold.Name = "Sans Serif";
    bold.Size = 18;
    bold.Style = FontStyleBit(xfsBold);
    red.Name = "Monospace";
    red.Size = 10;
    red.Style = FontStyleBit(xfsItalic);
    red.Underline = xulSingle;
    red.Color = RGBColorToXc12(0xFF0000);
    const std::string text = "Rich text in a narrow cell, bold words wrap and red ones too";
    // A run carries a start position and a font; the text before position 5 has no run and is left
    // to the cell font passed beside it.
    const TXc12DynFontRunArray runs = {{5, &bold}, {27, &red}, {42, &cell}};
    const std::string file =
        (std::filesystem::temp_directory_path() / "zv_richpainter_qt.png").string();
    const int w = 160, h = 260;
    ASSERT_TRUE(PaintCellPng(file, w, h, text, &cell, runs));
    QImage image(QString::fromStdString(file));
    // QImage decodes the whole file in its constructor, so the PNG can be deleted before the
    // pixels are read.
    std::filesystem::remove(file);
    // An image that failed to load has width 0; stopping here keeps pixelColor from being asked
    // for pixels that do not exist.
    ASSERT_EQ(image.width(), w);
    int dark = 0, reddish = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure red has lightness 127, so red text counts as ink too; pale antialiased edges do
            // not.
            const bool ink = c.lightness() < 200;
            // For 160 by 260 this is x 4 to 155 and y 4 to 255; the frame lies one pixel further
            // out.
            const bool inside = x >= 4 && x <= w - 5 && y >= 4 && y <= h - 5;
            const bool frame = (x == 3 || x == w - 4) || (y == 3 || y == h - 4);
            if (ink && !inside && !frame) ++outside;
            if (ink && inside) ++dark;
            if (inside && c.red() > 180 && c.green() < 90 && c.blue() < 90) ++reddish;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(dark, 300);
    EXPECT_GT(reddish, 20);
}
