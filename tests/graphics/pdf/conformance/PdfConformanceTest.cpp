// Screen equals paper: every drawing of the SVG rendering conformance set
// (../shared/conformance/svg-render) is written to PDF as svg2pdf writes it, rasterised by
// pdftoppm at 4 times the drawing's size and reduced to it, as a reader zoomed in or a printer
// sees the page, and judged by the set's rule (both on white, a pixel differs when a channel
// differs by more than 32, a drawing passes with at most 1 % of its pixels differing). At 96 dpi
// poppler snaps every thin stroke to whole pixels, which judges the rasteriser, not the file.
// The screen renderer is judged on the same drawings beside it; the screen's by-design list is
// excluded. Writes a report and a diff image per failure into the build folder and fails when a
// folder passes fewer drawings than its recorded floor.
#include "tests/graphics/render/conformance/ConformanceSet.h"
#include "tests/graphics/render/conformance/ImageJudge.h"

#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"
#include "tests/graphics/pdf/PdfTestUtil.h"
#include "tools/svg2pdf/Svg2Pdf.h"
#include "tools/svgrender/SvgRender.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace zvconformance;

namespace {

// The drawing through the PDF back-end into AWork/page.pdf; false when it cannot be read.
bool WritePdf(const fs::path& ASvg, int AWidth, int AHeight, const fs::path& AWork) {
    std::string pdf;
    std::vector<std::string> messages;
    TSvg2PdfOptions options;
    options.Width = AWidth;
    options.Height = AHeight;
    if (!SvgToPdf({ASvg.string()}, pdf, messages, options)) return false;
    std::ofstream(AWork / "page.pdf", std::ios::binary) << pdf;
    return true;
}

// AWork/page.pdf rasterised by pdftoppm at 4 x 96 dpi and averaged down to AWidth x AHeight;
// a null image when pdftoppm fails.
QImage Rasterise(int AWidth, int AHeight, const fs::path& AWork) {
    fs::remove(AWork / "page.png");
    zvpdftest::RunTool("pdftoppm -r 384 -png -singlefile -x 0 -y 0 -W " +
                       std::to_string(AWidth * 4) + " -H " + std::to_string(AHeight * 4) + " '" +
                       (AWork / "page.pdf").string() + "' '" + (AWork / "page").string() + "'");
    QImage page(QString::fromStdString((AWork / "page.png").string()));
    if (page.isNull()) return page;
    return page.scaled(AWidth, AHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Differing pixels of the page against the expected image (all of them when there is no page).
int Judge(const QImage& AExpected, const QImage& APaper, QImage& ADiff) {
    if (APaper.isNull() || APaper.size() != AExpected.size())
        return AExpected.width() * AExpected.height();
    return CountDiffering(AExpected, OnWhite(APaper), ADiff);
}

struct TFolderResult {
    int Pass = 0, Fail = 0, ScreenPass = 0, ByDesign = 0;
};

} // namespace

TEST(PdfConformance, PaperEqualsScreenAboveTheFloors) {
    ZV_REQUIRE_SHARED_SET(set, "svg-render");
    if (!zvpdftest::HaveTool("pdftoppm")) {
        if (std::getenv("CI")) FAIL() << "CI: pdftoppm (poppler-utils) is not installed";
        GTEST_SKIP() << "pdftoppm not installed";
    }
    fs::path here = SourceDir() / "tests" / "graphics" / "pdf" / "conformance";
    std::map<std::string, int> floors = ReadFloors(here / "floors.txt");
    std::map<std::string, std::string> byDesign = ReadByDesign(
        SourceDir() / "tests" / "graphics" / "render" / "conformance" / "by-design.txt");
    const char* bin = std::getenv("ZV_BINARY_DIR");
    fs::path out = fs::path(bin ? bin : ".") / "conformance" / "pdf";
    fs::remove_all(out);
    fs::create_directories(out / "diff");
    zvpdftest::TTempFile work("page.pdf");

    QvGDIRegisterServices();
    std::set<fs::path> drawings;
    for (const auto& entry : fs::recursive_directory_iterator(set))
        if (entry.path().extension() == ".svg") drawings.insert(entry.path());
    std::map<std::string, TFolderResult> folders;
    std::ostringstream report;
    for (const fs::path& svg : drawings) {
        std::string id = fs::relative(svg, set).replace_extension().generic_string();
        std::string folder = fs::relative(svg.parent_path(), set).generic_string();
        QImage expected = OnWhite(
            QImage(QString::fromStdString(fs::path(svg).replace_extension(".png").string())));
        TFolderResult& r = folders[folder];
        if (byDesign.count(id)) {
            ++r.ByDesign;
            continue;
        }
        const int w = expected.width(), h = expected.height();
        QImage paper, diff;
        if (WritePdf(svg, w, h, work.Dir)) paper = Rasterise(w, h, work.Dir);
        int differing = Judge(expected, paper, diff);
        bool pass = Passes(differing, expected);
        TSvgRenderDoc doc;
        doc.Load(svg.string());
        QImage screenDiff;
        bool screen =
            Passes(CountDiffering(expected, OnWhite(doc.Render(w, h)), screenDiff), expected);
        (pass ? r.Pass : r.Fail)++;
        r.ScreenPass += screen;
        report << (pass ? "pass " : "FAIL ") << id << "  " << differing << " px"
               << (screen ? "" : "  (screen fails too)") << "\n";
        if (!pass && !diff.isNull()) {
            fs::path d = out / "diff" / (id + ".png");
            fs::create_directories(d.parent_path());
            diff.save(QString::fromStdString(d.string()));
            paper.save(QString::fromStdString(fs::path(d).replace_extension(".pdf.png").string()));
        }
    }
    std::ostringstream summary;
    int pass = 0, judged = 0, screen = 0;
    for (const auto& [folder, r] : folders) {
        summary << folder << ": " << r.Pass << " of " << r.Pass + r.Fail << " pass (screen "
                << r.ScreenPass << ", " << r.ByDesign << " by design; floor " << floors[folder]
                << ")\n";
        pass += r.Pass;
        judged += r.Pass + r.Fail;
        screen += r.ScreenPass;
        EXPECT_GE(r.Pass, floors[folder]) << folder << " fell below its floor";
    }
    auto rate = [&](int n) { return judged ? 100.0 * n / judged : 0.0; };
    summary << "total of " << judged << " judged drawings: PDF at 4x reduced " << pass << " ("
            << rate(pass) << " %), screen " << screen << " (" << rate(screen) << " %)\n";
    std::ofstream(out / "report.txt") << summary.str() << "\n" << report.str();
    std::cout << summary.str() << "report: " << (out / "report.txt").string() << "\n";
}

// A filter, a pattern, a group layer over overlapping children and a gradient whose stop
// opacity runs out reach the page (images with soft masks, a tiling pattern, a luminosity soft
// mask) without a report, on a page of the drawing's own size, and look as on screen.
TEST(PdfConformance, FiltersPatternsLayersAndStopOpacityReachThePage) {
    zvpdftest::TTempFile work("drawing.svg");
    std::ofstream(work.Path)
        << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">
  <filter id="blur"><feGaussianBlur stdDeviation="4"/></filter>
  <pattern id="p" width="20" height="20" patternUnits="userSpaceOnUse">
    <rect width="10" height="10" fill="green"/></pattern>
  <linearGradient id="g"><stop offset="0" stop-color="blue"/>
    <stop offset="1" stop-color="blue" stop-opacity="0"/></linearGradient>
  <rect x="20" y="20" width="60" height="60" fill="green" filter="url(#blur)"/>
  <rect x="110" y="10" width="80" height="80" fill="url(#p)"/>
  <g opacity="0.5"><rect x="10" y="110" width="60" height="60" fill="green"/>
    <rect x="40" y="130" width="60" height="60" fill="green"/></g>
  <rect x="110" y="110" width="80" height="80" fill="url(#g)"/>
</svg>)svg";
    QvGDIRegisterServices();
    std::string pdf;
    std::vector<std::string> messages;
    ASSERT_TRUE(SvgToPdf({work.Path.string()}, pdf, messages));
    for (const std::string& m : messages)
        ADD_FAILURE() << m;
    for (const char* part : {"/Subtype /Image", "/SMask", "/PatternType 1", "/S /Luminosity"})
        EXPECT_NE(pdf.find(part), std::string::npos) << part;
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    if (!zvpdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    std::ofstream(work.Dir / "page.pdf", std::ios::binary) << pdf;
    const std::string info =
        zvpdftest::RunTool("pdfinfo '" + (work.Dir / "page.pdf").string() + "'").Out;
    EXPECT_NE(info.find("150 x 150 pts"), std::string::npos) << info;
    TSvgRenderDoc doc;
    ASSERT_TRUE(doc.Load(work.Path.string()));
    const QImage screen = OnWhite(doc.Render(200, 200));
    const QImage paper = Rasterise(200, 200, work.Dir);
    QImage diff;
    const int differing = Judge(screen, paper, diff);
    EXPECT_TRUE(Passes(differing, screen)) << differing << " pixels differ from the screen";
}

namespace {

// A picture as a data URL of PNG bytes.
std::string PngUrl(const QImage& AImage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, "PNG");
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

// A photograph-like picture: smooth colours with a little grain; AAlpha gives each pixel's alpha.
QImage Photo(const std::function<int(int, int)>& AAlpha) {
    QImage image(96, 64, QImage::Format_ARGB32);
    uint32_t noise = 12345;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            noise = noise * 1103515245 + 12345;
            const int grain = int(noise >> 28) - 8;
            image.setPixel(x, y,
                           qRgba(std::clamp(60 + 2 * x + grain, 0, 255),
                                 std::clamp(200 - 2 * y + grain, 0, 255),
                                 std::clamp(90 + x + y + grain, 0, 255), AAlpha(x, y)));
        }
    return image;
}

// The rows of `pdfimages -list`: type (image, smask), bits a component, encoding (image, jpeg).
std::vector<std::array<std::string, 3>> ImageRows(const fs::path& APdf) {
    std::istringstream lines(zvpdftest::RunTool("pdfimages -list '" + APdf.string() + "'").Out);
    std::vector<std::array<std::string, 3>> rows;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string page, num, type, width, height, color, comp, bpc, enc;
        if (words >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc &&
            std::isdigit(static_cast<unsigned char>(page[0])))
            rows.push_back({type, bpc, enc});
    }
    return rows;
}

} // namespace

// Pictures are stored in the smaller of their lossless and JPEG forms where a JPEG may stand
// (an opaque photograph only), with alpha as a soft mask of one bit where it is only on or off,
// and look on paper as on screen.
TEST(PdfConformance, PicturesTakeTheirSmallerFormAndKeepTheirLooks) {
    if (!zvpdftest::HaveTool("pdfimages") || !zvpdftest::HaveTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils not installed";
    QImage chartImage(96, 64, QImage::Format_ARGB32);
    chartImage.fill(qRgb(255, 255, 255));
    for (int x = 0; x < 96; ++x)
        for (int y = 64 - (x / 24 + 1) * 12; y < 64; ++y)
            chartImage.setPixel(x, y, x % 24 < 20 ? qRgb(31, 95, 168) : qRgb(255, 255, 255));
    const QImage& chart = chartImage;
    const QImage photo = Photo([](int, int) { return 255; });
    const QImage faded = Photo([](int AX, int) { return 255 - AX * 2; });
    const QImage cut = Photo([](int AX, int AY) {
        return (AX - 48) * (AX - 48) + (AY - 32) * (AY - 32) < 900 ? 255 : 0;
    });
    std::string body;
    int at = 0;
    for (const QImage* image : {&photo, &chart, &faded, &cut}) {
        body += "<image x=\"" + std::to_string(at % 200) + "\" y=\"" +
                std::to_string(at / 200 * 100) + "\" width=\"96\" height=\"64\" href=\"" +
                PngUrl(*image) + "\"/>";
        at += 100;
    }
    zvpdftest::TTempFile work("drawing.svg");
    std::ofstream(work.Path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" "
                                "height=\"200\">"
                             << body << "</svg>";
    QvGDIRegisterServices();
    std::string pdf;
    std::vector<std::string> messages;
    ASSERT_TRUE(SvgToPdf({work.Path.string()}, pdf, messages));
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    std::ofstream(work.Dir / "page.pdf", std::ios::binary) << pdf;
    using TRow = std::array<std::string, 3>;
    const std::vector<TRow> expected = {{"image", "8", "jpeg"},  {"image", "8", "image"},
                                        {"image", "8", "image"}, {"smask", "8", "image"},
                                        {"image", "8", "image"}, {"smask", "1", "image"}};
    EXPECT_EQ(ImageRows(work.Dir / "page.pdf"), expected);
    EXPECT_NE(pdf.find("/Predictor 15"), std::string::npos);
    // The pictures as poppler decodes them: the lossless ones pixel for pixel where they show,
    // the JPEG within the set's tolerance, the masks exactly.
    zvpdftest::RunTool("pdfimages -png '" + (work.Dir / "page.pdf").string() + "' '" +
                       (work.Dir / "im").string() + "'");
    auto extracted = [&](int AIndex) {
        char name[16];
        std::snprintf(name, sizeof name, "im-%03d.png", AIndex);
        return QImage(QString::fromStdString((work.Dir / name).string()));
    };
    auto differing = [](const QImage& AExpected, const QImage& AActual, bool AAlpha) {
        if (AActual.size() != AExpected.size()) return AExpected.width() * AExpected.height();
        int count = 0;
        for (int y = 0; y < AExpected.height(); ++y)
            for (int x = 0; x < AExpected.width(); ++x) {
                const QRgb e = AExpected.pixel(x, y), a = AActual.pixel(x, y);
                if (AAlpha)
                    count += qAlpha(e) != qGray(a);
                else if (qAlpha(e) > 0)
                    count += std::max({std::abs(qRed(e) - qRed(a)), std::abs(qGreen(e) - qGreen(a)),
                                       std::abs(qBlue(e) - qBlue(a))}) > 32;
            }
        return count;
    };
    const QImage photoOut = extracted(0);
    EXPECT_TRUE(Passes(differing(photo, photoOut, false), photo));
    EXPECT_EQ(differing(chart, extracted(1), false), 0);
    EXPECT_EQ(differing(faded, extracted(2), false), 0);
    EXPECT_EQ(differing(faded, extracted(3), true), 0);
    // The fully transparent rows and columns around the disc are left out of the file.
    QRect shown;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            if (qAlpha(cut.pixel(x, y)) > 0) shown |= QRect(x, y, 1, 1);
    const QImage disc = cut.copy(shown);
    EXPECT_EQ(differing(disc, extracted(4), false), 0);
    EXPECT_EQ(differing(disc, extracted(5), true), 0);
}

// Filtered objects are drawn as images at the resolution of the device the file is meant for
// (192 pixels an inch unless the caller names its own, at most 300, at least 72), kept to the
// part of the page the object covers. (A shadow keeps its object's sharp edges; a result that is
// smooth throughout takes fewer pixels, see below.)
TEST(PdfConformance, EffectsTakeTheTargetsResolution) {
    if (!zvpdftest::HaveTool("pdfimages")) GTEST_SKIP() << "poppler-utils not installed";
    zvpdftest::TTempFile work("drawing.svg");
    std::ofstream(work.Path)
        << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">
  <filter id="blur"><feDropShadow dx="0" dy="0" stdDeviation="2"/></filter>
  <rect x="100" y="100" width="96" height="96" fill="green" filter="url(#blur)"/>
</svg>)svg";
    QvGDIRegisterServices();
    for (const auto& [asked, expected] : {std::pair{0.0, 192}, std::pair{300.0, 300},
                                          std::pair{2400.0, 300}, std::pair{10.0, 72}}) {
        TQvGDIManager manager;
        TQvGDIReadSVG reader(&manager, 96, 96);
        ASSERT_TRUE(reader.LoadFromFile(work.Path.string()));
        auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
        if (asked > 0) gdi->RasterDpi = asked;
        TQvGDIPaintObjects(gdi.get()).Paint(0, 0, 400, 400, &manager, false, true);
        std::ofstream(work.Dir / "page.pdf", std::ios::binary) << gdi->SaveToString();
        const std::string list =
            zvpdftest::RunTool("pdfimages -list '" + (work.Dir / "page.pdf").string() + "'").Out;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            list, m,
            std::regex(R"(\n\s*1\s+0\s+image\s+(\d+)\s+(\d+)(\s+\S+){7}\s+(\d+)\s+(\d+))")))
            << list;
        // The square and its shadow's soft edge (about 3 standard deviations a side).
        const double side = std::stod(m[1]);
        EXPECT_NEAR(std::stod(m[4]), expected, 2) << asked << "\n" << list;
        EXPECT_NEAR(side, (96 + 12) * expected / 96.0, 8 * expected / 96.0) << asked;
    }
}

// A blurred object's image takes the pixels its blur needs (KQvGDISoftPixels a standard
// deviation: 24 an inch for a blur of 8 units), whatever the page's resolution; equal blurred
// objects (three squares 100 units apart) share one image and its mask. The page looks as the
// screen does.
TEST(PdfConformance, BlurredObjectsTakeThePixelsTheirBlurNeedsAndShareEqualImages) {
    if (!zvpdftest::HaveTool("pdfimages")) GTEST_SKIP() << "poppler-utils not installed";
    zvpdftest::TTempFile work("drawing.svg");
    std::ofstream(work.Path)
        << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
  <filter id="blur"><feGaussianBlur stdDeviation="8"/></filter>
  <rect x="20" y="50" width="80" height="80" fill="green" filter="url(#blur)"/>
  <rect x="120" y="50" width="80" height="80" fill="green" filter="url(#blur)"/>
  <rect x="220" y="50" width="80" height="80" fill="green" filter="url(#blur)"/>
</svg>)svg";
    QvGDIRegisterServices();
    ASSERT_TRUE(WritePdf(work.Path, 400, 200, work.Dir));
    const fs::path page = work.Dir / "page.pdf";
    const std::string list = zvpdftest::RunTool("pdfimages -list '" + page.string() + "'").Out;
    // Three uses of one image and one mask: the listing names each object once per use.
    const std::regex row(
        R"(\n\s*\d+\s+\d+\s+(image|smask)\s+(\d+)\s+(\d+)(\s+\S+){5}\s+(\d+)\s+\d+\s+(\d+)\s+(\d+))");
    std::set<std::string> objects;
    int uses = 0;
    for (std::sregex_iterator it(list.begin(), list.end(), row), end; it != end; ++it, ++uses) {
        objects.insert((*it)[5].str());
        EXPECT_NEAR(std::stod((*it)[6].str()), 24, 1) << list;
        // The square and its blur's reach (about three deviations a side), a quarter pixel a
        // unit.
        EXPECT_LE(std::stod((*it)[2].str()), (80 + 2 * 3 * 8 + 16) / 4.0) << list;
    }
    EXPECT_EQ(uses, 6) << list;
    EXPECT_EQ(objects.size(), 2u) << list;
    if (!zvpdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    TSvgRenderDoc doc;
    ASSERT_TRUE(doc.Load(work.Path.string()));
    const QImage screen = OnWhite(doc.Render(400, 200));
    QImage diff;
    const int differing = Judge(screen, Rasterise(400, 200, work.Dir), diff);
    EXPECT_TRUE(Passes(differing, screen)) << differing << " pixels differ from the screen";
}

// A blur over a drawing 20,000 units a side (fitted to the largest page, 14,400 points) is an
// image of no more than the bound of layer pixels, and a small filtered object on that page an
// image of the part it covers, not of the page. The page looks as the screen does: the blurred
// square with its soft edge, the small square and a shadowed text drawn whole.
TEST(PdfConformance, AHugeFilteredObjectTakesABoundedImage) {
    zvpdftest::TTempFile work("drawing.svg");
    std::ofstream(work.Path)
        << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000">
  <filter id="blur"><feGaussianBlur stdDeviation="300"/></filter>
  <filter id="small"><feGaussianBlur stdDeviation="10"/></filter>
  <filter id="shadow"><feDropShadow dx="12" dy="12" stdDeviation="6"/></filter>
  <rect x="3000" y="3000" width="14000" height="12000" fill="green" filter="url(#blur)"/>
  <rect x="500" y="500" width="200" height="200" fill="blue" filter="url(#small)"/>
  <text x="3000" y="18000" font-size="400" fill="navy" filter="url(#shadow)">Waybill</text>
</svg>)svg";
    QvGDIRegisterServices();
    TQvGDIRasterServices& raster = QvGDIRasterServices();
    const auto create = raster.CreateBitmap;
    std::vector<double> pixels; // of each raster image, in the order made
    raster.CreateBitmap = [&](int AWidth, int AHeight) {
        pixels.push_back(double(AWidth) * AHeight);
        return create(AWidth, AHeight);
    };
    std::string pdf;
    std::vector<std::string> messages;
    bool leftOut = true;
    TSvg2PdfOptions largest;
    largest.Width = largest.Height = KSvg2PdfMaxSide;
    const bool written = SvgToPdf({work.Path.string()}, pdf, messages, largest, &leftOut);
    raster.CreateBitmap = create;
    ASSERT_TRUE(written);
    EXPECT_FALSE(leftOut);
    for (const std::string& m : messages)
        ADD_FAILURE() << m;
    ASSERT_GE(pixels.size(), 3u);
    EXPECT_LE(*std::max_element(pixels.begin(), pixels.end()), KQvGDIMaxLayerPixels);
    // The small square and its blur at 2 pixels a unit at most, with the filter region's margin.
    EXPECT_LT(pixels[1], std::pow((200 + 2 * 30 + 10) * 2.0, 2));
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    if (!zvpdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    std::ofstream(work.Dir / "page.pdf", std::ios::binary) << pdf;
    zvpdftest::RunTool("pdftoppm -png -singlefile -scale-to 400 '" +
                       (work.Dir / "page.pdf").string() + "' '" + (work.Dir / "page").string() +
                       "'");
    const QImage paper(QString::fromStdString((work.Dir / "page.png").string()));
    ASSERT_EQ(paper.size(), QSize(400, 400));
    TSvgRenderDoc doc;
    ASSERT_TRUE(doc.Load(work.Path.string()));
    const QImage screen = OnWhite(doc.Render(400, 400));
    QImage diff;
    const int differing = Judge(screen, paper, diff);
    EXPECT_TRUE(Passes(differing, screen)) << differing << " pixels differ from the screen";
    // The blur's edge: from the square's green at 12 units of blur inside to white outside.
    const QColor inside = paper.pixelColor(200, 200), edge = paper.pixelColor(60, 200);
    EXPECT_LT(inside.red(), 40);
    EXPECT_GT(edge.red(), 70);
    EXPECT_LT(edge.red(), 200);
}

// A filtered text whose span is placed past the text's measured bounds is drawn whole on paper:
// its image, first kept to those bounds, is made again over the page.
TEST(PdfConformance, AFilteredDrawingPastItsBoundsIsDrawnWhole) {
    zvpdftest::TTempFile work("drawing.svg");
    std::ofstream(work.Path)
        << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
  <filter id="blur"><feGaussianBlur stdDeviation="1"/></filter>
  <text x="20" y="80" font-size="80" fill="navy" filter="url(#blur)">A<tspan dx="220"
    dy="80">B</tspan></text>
</svg>)svg";
    QvGDIRegisterServices();
    ASSERT_TRUE(WritePdf(work.Path, 400, 200, work.Dir));
    if (!zvpdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    const QImage paper = Rasterise(400, 200, work.Dir);
    TSvgRenderDoc doc;
    ASSERT_TRUE(doc.Load(work.Path.string()));
    const QImage screen = OnWhite(doc.Render(400, 200));
    const auto dark = [](const QImage& AImage) { // in the right half, where the B stands
        int count = 0;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = AImage.width() / 2; x < AImage.width(); ++x)
                count += qGray(AImage.pixel(x, y)) < 128;
        return count;
    };
    ASSERT_GT(dark(screen), 500);
    EXPECT_GT(dark(paper), dark(screen) / 2);
}

namespace {
// Pixels that are neither near white nor near the full colour: the soft edges of shapes.
int SoftPixels(const QImage& AImage) {
    int soft = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            soft += qRed(AImage.pixel(x, y)) > 40 && qRed(AImage.pixel(x, y)) < 215;
    return soft;
}
} // namespace

// Pattern tiles are drawn at the resolution the page takes images at (300 dpi), not at the
// screen's: cells of 3.84 units are 12 tile pixels, 0.24 points each, and a reader at 300 dpi
// shows their dots with edges about as soft as the screen painting at that size. A tile of
// screen pixels (4 for the cell), blown up, blurs every dot.
TEST(PdfConformance, SmallPatternTilesAreSharpAtThePagesResolution) {
    zvpdftest::TTempFile work("drawing.svg");
    std::ofstream(work.Path)
        << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96">
  <pattern id="dots" width="3.84" height="3.84" patternUnits="userSpaceOnUse">
    <circle cx="1.92" cy="1.92" r="1.2" fill="navy"/></pattern>
  <rect width="96" height="96" fill="url(#dots)"/>
</svg>)svg";
    QvGDIRegisterServices();
    std::string pdf;
    std::vector<std::string> messages;
    ASSERT_TRUE(SvgToPdf({work.Path.string()}, pdf, messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(pdf.find("/BBox [0 0 12 12 ]"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("/Matrix [0.24 0 0 -0.24 "), std::string::npos) << pdf;
    if (!zvpdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    std::ofstream(work.Dir / "page.pdf", std::ios::binary) << pdf;
    zvpdftest::RunTool("pdftoppm -r 300 -png -singlefile -x 0 -y 0 -W 300 -H 300 '" +
                       (work.Dir / "page.pdf").string() + "' '" + (work.Dir / "page").string() +
                       "'");
    const QImage paper(QString::fromStdString((work.Dir / "page.png").string()));
    ASSERT_EQ(paper.size(), QSize(300, 300));
    TSvgRenderDoc doc;
    ASSERT_TRUE(doc.Load(work.Path.string()));
    const int screen = SoftPixels(OnWhite(doc.Render(300, 300)));
    EXPECT_LT(SoftPixels(paper), screen * 8 / 5) << "the screen has " << screen;
}

namespace {

// A drawing with a feature and one that shows the same without it, painted on screen, in the
// frame buffer where that surface draws the feature, on the PDF page (4x, reduced) and on screen
// again after the drawing was written and read back; each judged by the set's rule against the
// screen painting of the reference.
struct TDrawnAlike {
    const char* Name;
    const char* Feature;
    const char* Reference;
    bool FrameBuf;     // the frame buffer draws the feature (it applies no clip paths)
    bool Paper = true; // judged on paper as well
};

std::string Svg(const char* ABody, const char* ARootAttrs = "") {
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
                       "height=\"200\" ") +
           ARootAttrs + ">" + ABody + "</svg>";
}

QImage Screen(const fs::path& ASvg) {
    TSvgRenderDoc doc;
    EXPECT_TRUE(doc.Load(ASvg.string())) << ASvg;
    return OnWhite(doc.Render(200, 200));
}

// The drawing written by the drawing writer and read again, into AOut.
void Rewrite(const fs::path& ASvg, const fs::path& AOut) {
    TSvgRenderDoc doc;
    ASSERT_TRUE(doc.Load(ASvg.string()));
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(doc.Manager()).SaveToStream(out);
    std::ofstream(AOut, std::ios::binary) << out.DataString();
}

void ExpectDrawnAlike(const TDrawnAlike& ACase, const fs::path& AWork) {
    QvGDIRegisterServices();
    const fs::path feature = AWork / "feature.svg", reference = AWork / "reference.svg",
                   written = AWork / "written.svg";
    std::ofstream(feature) << ACase.Feature;
    std::ofstream(reference) << ACase.Reference;
    const QImage expected = Screen(reference);
    std::vector<std::pair<std::string, QImage>> paintings = {{"screen", Screen(feature)}};
    Rewrite(feature, written);
    paintings.emplace_back("written and read", Screen(written));
    if (ACase.FrameBuf) {
        TSvgRenderDoc doc;
        doc.Load(feature.string());
        paintings.emplace_back("frame buffer", OnWhite(doc.RenderFrameBuf(200, 200)));
    }
    if (ACase.Paper && zvpdftest::HaveTool("pdftoppm")) {
        QImage paper;
        if (WritePdf(feature, 200, 200, AWork)) {
            paper = Rasterise(200, 200, AWork);
            std::ifstream in(AWork / "page.pdf", std::ios::binary);
            EXPECT_TRUE(zvpdftest::QpdfAccepts(
                {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}))
                << ACase.Name;
        }
        paintings.emplace_back("PDF", paper);
    }
    for (const auto& [where, image] : paintings) {
        QImage diff;
        const int differing = Judge(expected, image, diff);
        EXPECT_TRUE(Passes(differing, expected))
            << ACase.Name << " (" << where << "): " << differing << " pixels differ";
    }
}

} // namespace

TEST(DrawnAlike, ClipPaths) {
    const std::string clip =
        "<clipPath id=\"c\"><circle cx=\"100\" cy=\"100\" r=\"60\"/></clipPath>";
    const std::string half =
        "<clipPath id=\"half\"><rect width=\"100\" height=\"200\"/></clipPath>";
    const std::string green = "<rect width=\"200\" height=\"200\" fill=\"green\"/>";
    const std::string halfDisc = "<path d=\"M100,40 A60,60 0 0 0 100,160 Z\" fill=\"green\"/>";
    const std::string box = "<rect x=\"120\" y=\"20\" width=\"60\" height=\"40\"";
    const std::string cases[][3] = {
        {"clip path on the root svg",
         Svg(("<defs>" + clip + "</defs>" + green).c_str(), "clip-path=\"url(#c)\""),
         Svg((clip + "<g clip-path=\"url(#c)\">" + green + "</g>").c_str())},
        {"a clip path's shape with a clip path of its own",
         Svg((half +
              "<clipPath id=\"n\"><circle cx=\"100\" cy=\"100\" r=\"60\" "
              "clip-path=\"url(#half)\"/>" +
              box +
              "/></clipPath><rect width=\"200\" height=\"200\" fill=\"green\" "
              "clip-path=\"url(#n)\"/>")
                 .c_str()),
         Svg((halfDisc + box + " fill=\"green\"/>").c_str())},
        {"a clip path clipped by a clip path",
         Svg((half + "<clipPath id=\"n\" clip-path=\"url(#half)\"><circle cx=\"100\" "
                     "cy=\"100\" r=\"60\"/></clipPath><rect width=\"200\" height=\"200\" "
                     "fill=\"green\" clip-path=\"url(#n)\"/>")
                 .c_str()),
         Svg(halfDisc.c_str())},
    };
    zvpdftest::TTempFile work("page.pdf");
    for (const auto& c : cases)
        ExpectDrawnAlike({c[0].c_str(), c[1].c_str(), c[2].c_str(), false}, work.Dir);
}

// A shape takes the stroke width of the group around it, also under a stroke colour of its own
// and through a group that gives only a colour; its own width still wins.
TEST(DrawnAlike, StrokeWidthFromAGroup) {
    const char* path = "<path d=\"M40 40h40v120h-40z\" fill=\"none\"";
    auto svg = [](const std::string& ABody) { return Svg(ABody.c_str()); };
    const std::string wide = svg(std::string(path) + " stroke=\"#008\" stroke-width=\"12\"/>");
    const std::string cases[][3] = {
        {"a group's width",
         svg("<g stroke=\"#008\" stroke-width=\"12\">" + std::string(path) + "/></g>"), wide},
        {"under the shape's own colour",
         svg("<g stroke-width=\"12\">" + std::string(path) + " stroke=\"#008\"/></g>"), wide},
        {"through a group giving a colour",
         svg("<g stroke-width=\"12\"><g stroke=\"#008\">" + std::string(path) + "/></g></g>"),
         wide},
        {"the shape's own width wins",
         svg("<g stroke=\"#008\" stroke-width=\"30\">" + std::string(path) +
             " stroke-width=\"12\"/></g>"),
         wide},
    };
    zvpdftest::TTempFile work("page.pdf");
    for (const auto& c : cases)
        ExpectDrawnAlike({c[0].c_str(), c[1].c_str(), c[2].c_str(), false}, work.Dir);
}

// A drawing shown as an image is rendered for its place, fitted as the image's
// preserveAspectRatio says, as the same shapes drawn in place.
TEST(DrawnAlike, SvgImages) {
    const std::string inner =
        "data:image/svg+xml;base64," +
        rtl::EncodeBase64("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\">"
                          "<rect width=\"10\" height=\"10\" fill=\"#00f\"/><rect x=\"10\" "
                          "width=\"10\" height=\"10\" fill=\"#0a0\"/></svg>");
    auto image = [&](const char* AAttrs) {
        return Svg(("<image " + std::string(AAttrs) + " href=\"" + inner + "\"/>").c_str());
    };
    auto halves = [](int AX, int AY, int AW, int AH) {
        const std::string at = " y=\"" + std::to_string(AY) + "\" width=\"" +
                               std::to_string(AW / 2) + "\" height=\"" + std::to_string(AH) + "\"";
        return Svg(("<rect x=\"" + std::to_string(AX) + "\"" + at + " fill=\"#00f\"/><rect x=\"" +
                    std::to_string(AX + AW / 2) + "\"" + at + " fill=\"#0a0\"/>")
                       .c_str());
    };
    const std::string cases[][3] = {
        {"meet", image("x=\"20\" y=\"20\" width=\"160\" height=\"160\""), halves(20, 60, 160, 80)},
        // (poppler widens an image by a pixel of its own: 3 edges of 120 stay within 1 %)
        {"none",
         image("x=\"40\" y=\"40\" width=\"120\" height=\"120\" "
               "preserveAspectRatio=\"none\""),
         halves(40, 40, 120, 120)},
        {"slice",
         image("x=\"50\" y=\"50\" width=\"100\" height=\"100\" "
               "preserveAspectRatio=\"xMinYMin slice\""),
         Svg("<rect x=\"50\" y=\"50\" width=\"100\" height=\"100\" fill=\"#00f\"/>")},
        {"own size", image("x=\"30\" y=\"40\""), halves(30, 40, 20, 10)},
    };
    zvpdftest::TTempFile work("page.pdf");
    for (const auto& c : cases) // (the frame buffer draws no bitmaps)
        ExpectDrawnAlike({c[0].c_str(), c[1].c_str(), c[2].c_str(), false}, work.Dir);
}

// A pattern whose tiles start between pixels is drawn as its cells drawn from the pixel corner
// before the tile's corner: the tile lies on the pixel grid, not resampled half a pixel off.
TEST(DrawnAlike, PatternTilesOnThePixelGrid) {
    std::string cells;
    for (int i = -2; i < 16; ++i)
        for (int j = -2; j < 16; ++j) {
            if ((i + j) % 2 != 0) continue;
            const double x = 5 + 10 * i, y = 10 + 10 * j;
            const double x1 = std::max(x, 20.0), x2 = std::min(x + 10, 160.0);
            const double y1 = std::max(y, 20.0), y2 = std::min(y + 10, 160.0);
            if (x2 <= x1 || y2 <= y1) continue;
            cells += "<rect x=\"" + std::to_string(x1) + "\" y=\"" + std::to_string(y1) +
                     "\" width=\"" + std::to_string(x2 - x1) + "\" height=\"" +
                     std::to_string(y2 - y1) + "\" fill=\"" + (i % 2 == 0 ? "grey" : "green") +
                     "\"/>";
        }
    const std::string feature =
        Svg("<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" x=\"5.5\" y=\"10.5\" "
            "width=\"20\" height=\"20\"><rect width=\"10\" height=\"10\" fill=\"grey\"/>"
            "<rect x=\"10\" y=\"10\" width=\"10\" height=\"10\" fill=\"green\"/></pattern>"
            "<rect x=\"20\" y=\"20\" width=\"140\" height=\"140\" fill=\"url(#p)\"/>");
    zvpdftest::TTempFile work("page.pdf");
    // Screen only: paper has no pixel grid of its own (the frame buffer draws no bitmaps).
    ExpectDrawnAlike(
        {"pattern on the pixel grid", feature.c_str(), Svg(cells.c_str()).c_str(), false, false},
        work.Dir);
}

namespace {

// The page of a drawing through svg2pdf, rasterised (a null image when it cannot be written);
// the writer's messages into AMessages.
QImage Paper(const fs::path& ASvg, const fs::path& AWork, std::vector<std::string>& AMessages) {
    std::string pdf;
    TSvg2PdfOptions options;
    options.Width = options.Height = 200;
    if (!SvgToPdf({ASvg.string()}, pdf, AMessages, options)) return {};
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    std::ofstream(AWork / "page.pdf", std::ios::binary) << pdf;
    return Rasterise(200, 200, AWork);
}

} // namespace

// A text in a clip path clips by its glyphs, in its own font, spans and transform, united with
// the clip path's other shapes: the clipped green square shows what the same text filled green
// shows, on screen, after writing and reading, and on paper against the paper's own text (its
// fonts are the reader's). The frame buffer applies no clip paths and says so.
TEST(DrawnAlike, TextInClipPaths) {
    QvGDIRegisterServices();
    const char* square = "<rect width=\"200\" height=\"200\" fill=\"green\" "
                         "clip-path=\"url(#c)\"/>";
    const struct {
        const char* Name;
        std::string Clip, Reference; // shapes in the clip path; the same filled green
    } cases[] = {
        {"a text", "<text x=\"10\" y=\"120\" font-size=\"70\">Text</text>",
         "<text x=\"10\" y=\"120\" font-size=\"70\" fill=\"green\">Text</text>"},
        {"spans, anchor and a transform",
         "<text x=\"100\" y=\"80\" font-size=\"40\" text-anchor=\"middle\" "
         "transform=\"rotate(10 100 100)\">Ab<tspan font-size=\"60\" dy=\"40\">Cd</tspan>"
         "</text>",
         "<text x=\"100\" y=\"80\" font-size=\"40\" text-anchor=\"middle\" fill=\"green\" "
         "transform=\"rotate(10 100 100)\">Ab<tspan font-size=\"60\" dy=\"40\">Cd</tspan>"
         "</text>"},
        {"a text beside a shape",
         "<rect x=\"10\" y=\"150\" width=\"180\" height=\"30\"/><text x=\"10\" y=\"100\" "
         "font-size=\"60\" font-weight=\"bold\">Ok</text>",
         "<rect x=\"10\" y=\"150\" width=\"180\" height=\"30\" fill=\"green\"/><text "
         "x=\"10\" y=\"100\" font-size=\"60\" font-weight=\"bold\" fill=\"green\">Ok</text>"},
    };
    zvpdftest::TTempFile work("page.pdf");
    const fs::path feature = work.Dir / "feature.svg", reference = work.Dir / "reference.svg",
                   written = work.Dir / "written.svg";
    const bool paper = zvpdftest::HaveTool("pdftoppm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(feature) << Svg(
            ("<clipPath id=\"c\">" + c.Clip + "</clipPath>" + square).c_str());
        std::ofstream(reference) << Svg(c.Reference.c_str());
        const QImage expected = Screen(reference);
        QImage white(expected.size(), QImage::Format_RGB32), diff;
        white.fill(Qt::white);
        ASSERT_FALSE(Passes(CountDiffering(expected, white, diff), expected)); // text shows
        Rewrite(feature, written);
        for (const auto& [where, image] :
             {std::pair{"screen", Screen(feature)}, std::pair{"written and read", Screen(written)}})
            EXPECT_TRUE(Passes(CountDiffering(expected, image, diff), expected))
                << where << ": " << CountDiffering(expected, image, diff) << " pixels differ";
        TSvgRenderDoc doc;
        ASSERT_TRUE(doc.Load(feature.string()));
        doc.RenderFrameBuf(200, 200);
        EXPECT_TRUE(std::any_of(doc.Notes().begin(), doc.Notes().end(), [](const std::string& N) {
            return N.find("clip paths are not applied") != std::string::npos;
        })) << (doc.Notes().empty() ? std::string("no notes") : doc.Notes().front());
        if (!paper) continue;
        std::vector<std::string> messages, referenceMessages;
        const QImage onPaper = Paper(feature, work.Dir, messages);
        const QImage paperExpected = OnWhite(Paper(reference, work.Dir, referenceMessages));
        ASSERT_FALSE(paperExpected.isNull());
        EXPECT_TRUE(Passes(Judge(paperExpected, onPaper, diff), paperExpected))
            << "PDF: " << Judge(paperExpected, onPaper, diff) << " pixels differ";
        EXPECT_EQ(messages, referenceMessages); // nothing reported as left out
    }
}

namespace {

// A radial gradient from red to blue as the two-circle rule paints it: a point takes the colour
// at the largest t whose circle about F + t (C - F), of radius FR + t (R - FR), passes through
// it; t is padded to 0..1. A focal point outside the circle is moved onto it.
QImage RadialReference(double ACX, double ACY, double AR, double AFX, double AFY, double AFR) {
    const double len = std::hypot(AFX - ACX, AFY - ACY);
    if (len > AR) {
        AFX = ACX + (AFX - ACX) * AR / len;
        AFY = ACY + (AFY - ACY) * AR / len;
    }
    QImage image(200, 200, QImage::Format_RGB32);
    const double dx = ACX - AFX, dy = ACY - AFY, dr = AR - AFR;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const double qx = x + 0.5 - AFX, qy = y + 0.5 - AFY;
            const double a = dx * dx + dy * dy - dr * dr, b = qx * dx + qy * dy + AFR * dr,
                         c = qx * qx + qy * qy - AFR * AFR;
            double t = 1;
            if (std::fabs(a) < 1e-9) {
                t = c / (2 * b);
            } else {
                const double root = std::sqrt(std::max(0.0, b * b - a * c));
                t = std::max((b + root) / a, (b - root) / a);
                if (AFR + t * dr < 0) t = std::min((b + root) / a, (b - root) / a);
            }
            t = std::clamp(t, 0.0, 1.0);
            image.setPixel(x, y,
                           qRgb(int(std::lround(255 * (1 - t))), 0, int(std::lround(255 * t))));
        }
    return image;
}

} // namespace

TEST(DrawnAlike, RadialGradientFocalPointAndRadius) {
    QvGDIRegisterServices();
    const struct {
        double CX, CY, R, FX, FY, FR;
    } cases[] = {
        {100, 100, 150, 60, 80, 0},    // focal point inside
        {100, 100, 150, 100, 100, 40}, // focal radius about the centre
        {100, 100, 150, 60, 70, 30},   // both
        {100, 100, 150, 400, 100, 0},  // focal point outside: moved onto the circle
        {100, 100, 60, 100, 100, 150}, // focal circle around the end circle: runs inwards
    };
    zvpdftest::TTempFile work("page.pdf");
    const fs::path svg = work.Dir / "gradient.svg";
    for (const auto& c : cases) {
        char body[512];
        std::snprintf(body, sizeof body,
                      "<radialGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" cx=\"%g\" "
                      "cy=\"%g\" r=\"%g\" fx=\"%g\" fy=\"%g\" fr=\"%g\"><stop offset=\"0\" "
                      "stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/>"
                      "</radialGradient><rect width=\"200\" height=\"200\" fill=\"url(#g)\"/>",
                      c.CX, c.CY, c.R, c.FX, c.FY, c.FR);
        std::ofstream(svg) << Svg(body);
        const QImage expected = RadialReference(c.CX, c.CY, c.R, c.FX, c.FY, c.FR);
        TSvgRenderDoc doc;
        ASSERT_TRUE(doc.Load(svg.string()));
        std::vector<std::pair<std::string, QImage>> paintings = {
            {"screen", OnWhite(doc.Render(200, 200))},
            {"frame buffer", OnWhite(doc.RenderFrameBuf(200, 200))}};
        if (zvpdftest::HaveTool("pdftoppm") && WritePdf(svg, 200, 200, work.Dir))
            paintings.emplace_back("PDF", Rasterise(200, 200, work.Dir));
        for (const auto& [where, image] : paintings) {
            QImage diff;
            const int differing = Judge(expected, image, diff);
            EXPECT_TRUE(Passes(differing, expected))
                << body << " (" << where << "): " << differing << " pixels differ";
        }
    }
}

namespace {

struct TWord {
    std::string Text;
    double Left, Top, Right;
};

// The words of pdftotext's bounding-box output in reading order.
std::vector<TWord> Words(const std::string& ABBox) {
    std::vector<TWord> words;
    const std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\""
                        "[^>]*>([^<]*)</word>");
    for (std::sregex_iterator i(ABBox.begin(), ABBox.end(), re), end; i != end; ++i)
        words.push_back({(*i)[4], std::stod((*i)[1]), std::stod((*i)[2]), std::stod((*i)[3])});
    return words;
}

} // namespace

// A text with bold codes in mid-line: the bold part and the text after it continue the line
// after the text before them, on the screen, through the frame buffer, written and read again,
// and on paper, as the same line written with spans does; a new line starts at the text's x.
TEST(DrawnAlike, TextCodesContinueTheLine) {
    QvGDIRegisterServices();
    zvpdftest::TTempFile work("page.pdf");
    const char* head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"80\">"
                       "<text id=\"t\" x=\"20\" y=\"30\" font-size=\"20\" "
                       "xml:space=\"preserve\">";
    const fs::path feature = work.Dir / "feature.svg", reference = work.Dir / "reference.svg",
                   written = work.Dir / "written.svg";
    std::ofstream(feature) << head << "x</text></svg>";
    std::ofstream(reference) << head
                             << "Plain <tspan font-weight=\"bold\">Bold</tspan> tail<tspan "
                                "x=\"20\" y=\"50\">Next </tspan><tspan font-weight=\"bold\">"
                                "Bold</tspan></text></svg>";
    TSvgRenderDoc doc, ref;
    ASSERT_TRUE(doc.Load(feature.string()));
    ASSERT_TRUE(ref.Load(reference.string()));
    auto* text = dynamic_cast<TQvGDITextObject*>(doc.Manager()->Find("t"));
    ASSERT_NE(text, nullptr);
    text->SetExtText("Plain \\BBold\\b tail\\nNext \\BBold\\b");
    ASSERT_EQ(text->Count(), 5); // the last, after the closing code, is empty

    rtl::TMemoryStream out;
    TQvGDIWriteSVG(doc.Manager()).SaveToStream(out);
    std::ofstream(written, std::ios::binary) << out.DataString();
    TSvgRenderDoc reread;
    ASSERT_TRUE(reread.Load(written.string()));
    const std::pair<std::string, QImage> paintings[] = {
        {"screen", OnWhite(doc.Render(300, 80))},
        {"written and read", OnWhite(reread.Render(300, 80))},
        {"frame buffer", OnWhite(doc.RenderFrameBuf(300, 80))}};
    const QImage expected[] = {OnWhite(ref.Render(300, 80)), OnWhite(ref.Render(300, 80)),
                               OnWhite(ref.RenderFrameBuf(300, 80))};
    for (size_t i = 0; i < std::size(paintings); ++i) {
        QImage diff;
        // A bold word drawn over the line's start differs in hundreds of pixels.
        EXPECT_LE(CountDiffering(expected[i], paintings[i].second, diff), 20) << paintings[i].first;
    }

    if (!zvpdftest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
    auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
    gdi->SetPageSize(225, 60);
    TQvGDIPaintObjects(gdi.get()).Paint(0, 0, 300, 80, doc.Manager(), false, true);
    work.Write(gdi->SaveToString());
    const std::vector<TWord> words =
        Words(zvpdftest::RunTool("pdftotext -bbox '" + work.Path.string() + "' -").Out);
    std::vector<std::string> texts;
    for (const TWord& w : words)
        texts.push_back(w.Text);
    ASSERT_EQ(texts, (std::vector<std::string>{"Plain", "Bold", "tail", "Next", "Bold"}));
    EXPECT_NEAR(words[0].Left, 15, 0.5); // x = 20 units at 0.75 points a unit
    EXPECT_NEAR(words[3].Left, 15, 0.5);
    for (size_t i : {1u, 2u, 4u}) {
        EXPECT_GT(words[i].Left, words[i - 1].Right + 2) << words[i].Text; // a blank between
        EXPECT_NEAR(words[i].Top, words[i - 1].Top, 1) << words[i].Text;   // the same line
    }
    EXPECT_NEAR(words[3].Top - words[0].Top, 15, 1); // one font size lower
}
