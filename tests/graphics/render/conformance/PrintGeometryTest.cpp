// A drawing printed through QPrinter into a PDF file (full page, painter scaled by resolution /
// 96) and rasterised by pdftoppm at 96 dpi has the geometry of the same drawing rendered into
// a PNG: every coloured shape's edges, and the text's, lie within 1 px of each other.
#include "ImageJudge.h"
#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Pixels within a distance of 100 (sum of channel differences) of AColor, on white.
QRect InkBox(const QImage& AImage, QColor AColor) {
    QRect box;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            QColor c = AImage.pixelColor(x, y);
            int d = std::abs(c.red() - AColor.red()) + std::abs(c.green() - AColor.green()) +
                    std::abs(c.blue() - AColor.blue());
            if (d < 100) box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

TEST(PrintGeometry, PdfThroughQPrinterMatchesThePng) {
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    const char* src = std::getenv("ZV_SOURCE_DIR");
    fs::path svg =
        fs::path(src ? src : ZV_TEST_SOURCE_DIR) / "tests/fixtures/render/print-geometry.svg";
    QvGDIRegisterServices();
    TSvgRenderDoc doc;
    ASSERT_TRUE(doc.Load(svg.string()));
    const int w = 400, h = 300;
    QImage png = OnWhite(doc.Render(w, h));

    QTemporaryDir dir;
    QString pdf = dir.filePath("page.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(600);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QSizeF(w * 0.75, h * 0.75), QPageSize::Point));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        double scale = printer.resolution() / 96.0;
        painter.scale(scale, scale);
        doc.RenderTo(&painter, w, h);
    }
    std::string cmd = "pdftoppm -r 96 -png -singlefile '" + pdf.toStdString() + "' '" +
                      dir.filePath("page").toStdString() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    QImage printed = OnWhite(QImage(dir.filePath("page.png")));
    ASSERT_EQ(printed.size(), png.size());
    for (QColor c : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green), QColor(Qt::magenta),
                     QColor(Qt::black)}) {
        QRect a = InkBox(png, c), b = InkBox(printed, c);
        ASSERT_FALSE(a.isEmpty()) << c.name().toStdString();
        EXPECT_NEAR(a.left(), b.left(), 1) << c.name().toStdString();
        EXPECT_NEAR(a.right(), b.right(), 1) << c.name().toStdString();
        EXPECT_NEAR(a.top(), b.top(), 1) << c.name().toStdString();
        EXPECT_NEAR(a.bottom(), b.bottom(), 1) << c.name().toStdString();
    }
}
