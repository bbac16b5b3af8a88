// Printing the document view through QPrinter into a PDF file: one page, drawn at the scale of
// the freight documents' pages (resolution / 96 x 0.95). poppler's pdftoppm rasterises the page.
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/rtl/Streams.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The bounding box of the dark pixels.
QRect DarkBox(const QImage& AImage) {
    // A null rectangle united with a pixel gives just that pixel, so no special first step is
    // needed. An image without dark pixels gives an empty box, which the test asserts against.
    QRect box;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qGray(AImage.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(SvgPrintTest, PrintingGivesOnePageAtTheDocumentPageScale) {
    QvGDIRegisterServices();
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    // Without these tools the page cannot be examined, so the test is skipped and not failed.
    if (pdftoppm.isEmpty() || pdfinfo.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    TQvSVGImage view;
    // 794 x 1123 is A4 at 96 units to the inch. The first rectangle sets the left and top of the
    // dark box, the second its right and bottom.
    rtl::TMemoryStream svg("<svg xmlns='http://www.w3.org/2000/svg' width='794' height='1123'>"
                           "<rect x='96' y='96' width='192' height='96' fill='black'/>"
                           "<rect x='400' y='600' width='100' height='300' fill='black'/></svg>");
    ASSERT_TRUE(view.LoadFromStream(svg));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Full page puts the origin at the paper's corner. Printer margins would otherwise shift the
    // drawing away from the reference.
    printer.setFullPage(true);
    view.Print(&printer);

    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:           1"));

    QProcess raster;
    // At 96 dpi one drawing unit becomes 0.95 pixel, the same as in the reference. The -singlefile
    // option leaves out the page number, so the output is named page.png.
    raster.start(pdftoppm, {"-r", "96", "-png", "-singlefile", pdf, dir.filePath("page")});
    ASSERT_TRUE(raster.waitForFinished(30000));
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());

    // The reference: the drawing painted at 0.95 (96 dpi raster of a page printed at that scale).
    QImage reference(page.size(), QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::white);
    {
        QPainter canvas(&reference);
        view.SetSvgScale(0.95);
        view.PaintSvg(canvas, reference.width(), reference.height());
    }
    const QRect printed = DarkBox(page), expected = DarkBox(reference);
    ASSERT_FALSE(expected.isEmpty());
    // One pixel of difference is allowed because the two rasterisers may round and smooth edges
    // differently.
    EXPECT_LE(std::abs(printed.left() - expected.left()), 1);
    EXPECT_LE(std::abs(printed.top() - expected.top()), 1);
    EXPECT_LE(std::abs(printed.right() - expected.right()), 1);
    EXPECT_LE(std::abs(printed.bottom() - expected.bottom()), 1);
    // The reference is tied to a fixed number, 96 x 0.95 = 91.2, so the two pictures cannot agree
    // on a wrong scale.
    EXPECT_NEAR(expected.left(), 96 * 0.95, 1);
}

} // namespace
