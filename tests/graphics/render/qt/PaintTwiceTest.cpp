// One drawing painted by several surfaces in turn: the paint leaves no results of one surface
// in the drawing, so the canvas paints a drawing the same before and after the PDF back-end
// painted it, and a pattern's tiles, a grid's cell texts and a text's box come out alike. After
// the first paint has laid the drawing out, the others paint it as a const drawing and leave it
// as the writer sees it.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

constexpr int KWidth = 240, KHeight = 160;

// The drawing as PNG bytes, painted on the canvas on white; laid out first with ALayout, else
// painted as a const drawing.
QByteArray CanvasPng(TQvGDIManager& AManager, bool ALayout) {
    TQvGDIBitmap bitmap;
    bitmap.Bitmap() = QImage(KWidth, KHeight, QImage::Format_ARGB32_Premultiplied);
    bitmap.Bitmap().fill(Qt::white);
    {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&bitmap);
        TQvGDIPaintObjects painter(gdi.get());
        if (ALayout)
            painter.Paint(0, 0, KWidth, KHeight, &AManager);
        else
            painter.Paint(0, 0, KWidth, KHeight, std::as_const(AManager));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(bitmap.Bitmap().save(&buffer, "PNG"));
    return png;
}

std::string PdfOf(const TQvGDIManager& AManager) {
    auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
    {
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, KWidth, KHeight, AManager);
    }
    return gdi->SaveToString();
}

std::string SvgOf(TQvGDIManager& AManager) {
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&AManager).SaveToStream(out);
    return out.DataString();
}

} // namespace

TEST(PaintTwice, TheCanvasPaintsTheSameBeforeAndAfterThePdfBackEnd) {
    const struct {
        const char* Name;
        const char* Body;
    } cases[] = {
        {"pattern",
         "<pattern id='p' width='0.25' height='0.25'><rect width='6' height='6' fill='red'/>"
         "<circle cx='12' cy='12' r='5' fill='blue'/></pattern>"
         "<rect x='10' y='10' width='100' height='80' fill='url(#p)' stroke='black'/>"
         "<ellipse cx='170' cy='60' rx='50' ry='40' fill='url(#p)'/>"},
        {"grid", "<qv:grid x='10' y='10' width='200' height='90' stroke='black'>"
                 "<qv:row><qv:cell text-anchor='end'><text x='3' y='14'>Right</text></qv:cell>"
                 "<qv:cell text-anchor='middle'><text x='3' y='14'>Mid</text></qv:cell></qv:row>"
                 "<qv:row><qv:cell><text x='3' y='14' text-anchor='end'>Left</text></qv:cell>"
                 "</qv:row></qv:grid>"},
        {"text box",
         "<linearGradient id='g'><stop offset='0' stop-color='red'/>"
         "<stop offset='1' stop-color='blue'/></linearGradient>"
         "<text x='120' y='50' font-size='30' text-anchor='middle' fill='url(#g)'>Wide text"
         "<tspan fill='url(#g)'> and more</tspan></text>"
         "<g fill='url(#g)'><text x='10' y='120' font-size='24'>Grouped</text>"
         "<rect x='150' y='100' width='40' height='30'/></g>"},
        // The PDF back-end draws no bitmap groups; the canvas keeps its rendering.
        {"bitmap group", "<qv:bmpGroup x='20' y='20' width='120' height='80'>"
                         "<circle cx='60' cy='40' r='30' fill='green'/></qv:bmpGroup>"},
    };
    for (const auto& c : cases) {
        TQvGDIManager manager;
        TQvGDIReadSVG reader(&manager);
        ASSERT_TRUE(reader.LoadFromBytes(
            std::string("<svg xmlns='http://www.w3.org/2000/svg' xmlns:qv='q' width='240' "
                        "height='160'>") +
            c.Body + "</svg>"))
            << c.Name;
        const QByteArray first = CanvasPng(manager, true);
        const std::string written = SvgOf(manager);
        const std::string pdf = PdfOf(manager);
        EXPECT_NE(pdf.find("%%EOF"), std::string::npos) << c.Name;
        const QByteArray second = CanvasPng(manager, false);
        EXPECT_TRUE(first == second) << c.Name;
        EXPECT_EQ(SvgOf(manager), written) << c.Name;
        // Something was painted besides the white page.
        QImage image;
        ASSERT_TRUE(image.loadFromData(first, "PNG")) << c.Name;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(painted, 200) << c.Name;
    }
}
