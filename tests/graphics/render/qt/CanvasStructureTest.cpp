// Nested viewports painted on the canvas: an svg's overflow, and the size a use gives the svg
// it shows through another use.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TStructureCanvas {
    TQvGDIManager Manager;
    TQvGDIBitmap Bitmap;
    std::vector<std::string> Errors;

    explicit TStructureCanvas(const std::string& ABody) {
        Manager.ErrorSink()->SetOnError(
            [this](const std::string& AText) { Errors.push_back(AText); });
        TQvGDIReadSVG reader(&Manager);
        EXPECT_TRUE(reader.LoadFromBytes(
            "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>" + ABody +
            "</svg>"));
        Bitmap.Bitmap() = QImage(300, 200, QImage::Format_ARGB32_Premultiplied);
        Bitmap.Bitmap().fill(Qt::white);
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&Bitmap);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, 300, 200, &Manager);
    }
    QRgb At(int AX, int AY) const { return Bitmap.Bitmap().pixel(AX, AY) & 0xFFFFFF; }
};

constexpr QRgb KWhite = 0xFFFFFF, KGreen = 0x008000, KBlue = 0x0000FF;

} // namespace

TEST(CanvasStructure, NestedViewportsClipUnlessOverflowIsVisible) {
    TStructureCanvas d(
        // a bar twice as wide as its svg: drawn whole with overflow visible, cut without
        "<svg x='10' y='10' width='40' height='40' overflow='visible'>"
        "<rect width='80' height='20' fill='green'/></svg>"
        "<svg x='10' y='100' width='40' height='40'><rect width='80' height='20' fill='green'/>"
        "</svg>"
        // the inner use's height replaces the svg's; the outer use's width does not reach it
        "<defs><svg id='s2' x='200' y='10' width='40' height='40'>"
        "<rect width='100' height='100' fill='blue'/></svg>"
        "<use id='u2' href='#s2' height='80'/></defs><use href='#u2' width='90'/>");
    EXPECT_TRUE(d.Errors.empty()) << d.Errors.front();
    struct Probe {
        int X, Y;
        QRgb Color;
    } probes[] = {{30, 15, KGreen}, {70, 15, KGreen}, {30, 105, KGreen}, {70, 105, KWhite},
                  {220, 30, KBlue}, {220, 80, KBlue}, {220, 95, KWhite}, {260, 30, KWhite}};
    for (const Probe& p : probes)
        EXPECT_EQ(d.At(p.X, p.Y), p.Color) << p.X << "," << p.Y;
}
