// Charts and grids painted on the canvas: pixel probes of bars, of a line with a gap and of a
// table's lines.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A drawing read from SVG and painted on white.
struct TCanvasDrawing {
    TQvGDIManager Manager;
    TQvGDIBitmap Bitmap;

    explicit TCanvasDrawing(const std::string& ABody) {
        TQvGDIReadSVG reader(&Manager);
        EXPECT_TRUE(reader.LoadFromBytes(
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:qv='q' width='600' height='400'>" +
            ABody + "</svg>"));
    }
    TQvGDIChartObject* Chart() {
        return static_cast<TQvGDIChartObject*>(Manager.RootSVG()->GetItems(0));
    }
    const QImage& Paint() {
        Bitmap.Bitmap() = QImage(600, 400, QImage::Format_ARGB32_Premultiplied);
        Bitmap.Bitmap().fill(Qt::white);
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&Bitmap);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, 600, 400, &Manager);
        return Bitmap.Bitmap();
    }
};

// Rows of the column whose pixel is the colour.
int CountInColumn(const QImage& AImage, int AX, QRgb AColor) {
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        n += (AImage.pixel(AX, y) & 0xFFFFFF) == (AColor & 0xFFFFFF);
    return n;
}

} // namespace

TEST(CanvasChart, BarHeightsAreInTheRatioOfTheValuesOnAnAxisFromZero) {
    TCanvasDrawing d("<qv:chart x='20' y='20' width='560' height='360' fill='white'>"
                     "<qv:chartSerie qv:serieKind='bar' fill='red'><qv:chartSerieValue "
                     "value='3'/><qv:chartSerieValue value='5'/><qv:chartSerieValue "
                     "value='2'/></qv:chartSerie></qv:chart>");
    d.Chart()->FZeroYAxis = true;
    const QImage& image = d.Paint();
    const auto& ticks = d.Chart()->XAxis().Ticks();
    ASSERT_EQ(ticks.size(), 3u);
    int h[3];
    for (int i = 0; i < 3; ++i)
        h[i] = CountInColumn(image, int(std::lround(ticks[i].FPx)), qRgb(255, 0, 0));
    ASSERT_GT(h[0], 60);
    EXPECT_NEAR(h[1], h[0] * 5.0 / 3, 1);
    EXPECT_NEAR(h[2], h[0] * 2.0 / 3, 1);
    // The bars stand on the zero line: their bottoms are level.
    const int y0 = int(std::lround(d.Chart()->YZero())) - 3;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(image.pixel(int(std::lround(ticks[i].FPx)), y0) & 0xFFFFFF, 0xFF0000u) << i;
}

TEST(CanvasChart, ALineBridgesAGapWithoutAMarkerThere) {
    TCanvasDrawing d("<qv:chart x='20' y='20' width='560' height='360' fill='white'>"
                     "<qv:chartSerie qv:serieKind='line' qv:serieMarker='rectangle' "
                     "stroke='blue'><qv:chartSerieValue value='10'/><qv:chartSerieValue "
                     "value='0'/><qv:chartSerieValue value='30'/></qv:chartSerie></qv:chart>");
    d.Chart()->Series()[0]->Items(1)->FY->SetAsFloat(std::nan(""));
    const QImage& image = d.Paint();
    const auto& ticks = d.Chart()->XAxis().Ticks();
    const auto& p0 = *d.Chart()->Series()[0]->Items(0);
    const auto& p2 = *d.Chart()->Series()[0]->Items(2);
    // Half way the line passes at the mean height; only the line is there, no marker.
    const int mx = int(std::lround(ticks[1].FPx)), my = int(std::lround((p0.FPy + p2.FPy) / 2));
    int ink = 0, inkAtMarker = 0;
    for (int dy = -12; dy <= 12; ++dy) {
        ink += image.pixelColor(mx, my + dy).lightness() < 200;
        inkAtMarker += image.pixelColor(int(std::lround(p0.FPx)) + 2, int(std::lround(p0.FPy)) + dy)
                           .lightness() < 200;
    }
    EXPECT_GE(ink, 1);
    EXPECT_LE(ink, 4);
    EXPECT_GE(inkAtMarker, 2 * int(d.Chart()->MarkerSize()));
    const QColor line = image.pixelColor(mx, my);
    EXPECT_GT(line.blue(), 200);
    EXPECT_LT(line.red(), 100);
}

// A 1-wide line at x (or y) inks one of the two pixels beside it; the middles stay white.
TEST(CanvasGrid, AutoSizedTableOfThreeRowsOfTwoCellsHasItsLinesWhereTheCellsMeet) {
    TCanvasDrawing d("<qv:grid x='20' y='30' width='100' height='60' stroke='black'>"
                     "<qv:row><qv:cell/><qv:cell/></qv:row><qv:row><qv:cell/><qv:cell/></qv:row>"
                     "<qv:row><qv:cell/><qv:cell/></qv:row></qv:grid>");
    const QImage& image = d.Paint();
    auto inkX = [&](int AX, int AY) {
        return image.pixelColor(AX - 1, AY).lightness() < 200 ||
               image.pixelColor(AX, AY).lightness() < 200;
    };
    auto inkY = [&](int AX, int AY) {
        return image.pixelColor(AX, AY - 1).lightness() < 200 ||
               image.pixelColor(AX, AY).lightness() < 200;
    };
    for (int y : {40, 60, 80}) { // the middle of each row
        EXPECT_TRUE(inkX(20, y)) << y;
        EXPECT_TRUE(inkX(70, y)) << y; // x + 50
        EXPECT_TRUE(inkX(120, y)) << y;
        EXPECT_FALSE(inkX(45, y)) << y;
        EXPECT_FALSE(inkX(95, y)) << y;
    }
    for (int y : {30, 50, 70, 90}) // y, y + 20, y + 40 and the bottom edge
        EXPECT_TRUE(inkY(45, y)) << y;
    for (int y : {40, 60, 80})
        EXPECT_FALSE(inkY(45, y)) << y;
}

// A table read with its own sizes: a row of 25 % of the 60 high box, cells of 30 and 70 %.
TEST(CanvasGrid, ATableThatKeepsItsSizesUsesThemAsRead) {
    TCanvasDrawing d("<qv:grid x='20' y='30' width='100' height='60' stroke='black' "
                     "qv:autoSize='false'><qv:row height='25%'><qv:cell width='30'/><qv:cell "
                     "width='70%'/></qv:row><qv:row height='45'><qv:cell width='100'/></qv:row>"
                     "</qv:grid>");
    const QImage& image = d.Paint();
    auto ink = [&](int AX, int AY) { return image.pixelColor(AX, AY).lightness() < 200; };
    auto inkX = [&](int AX, int AY) { return ink(AX - 1, AY) || ink(AX, AY); };
    auto inkY = [&](int AX, int AY) { return ink(AX, AY - 1) || ink(AX, AY); };
    EXPECT_TRUE(inkY(80, 45)) << "second row's top at y + 15";
    EXPECT_FALSE(inkY(80, 60)) << "not at the auto-sized y + 30";
    EXPECT_TRUE(inkX(50, 37)) << "first cell 30 wide";
    EXPECT_FALSE(inkX(70, 37)) << "not at the auto-sized x + 50";
}
