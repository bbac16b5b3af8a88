// A fixture page written with svg2pdf and judged by qpdf and poppler: valid file, page size,
// standard fonts, text and where the text stands.
#include "PdfTestUtil.h"

#include "tools/svg2pdf/Svg2Pdf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

std::string Fixture(const std::string& AName) {
    const char* dir = std::getenv("ZV_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/fixtures/pdf/" + AName;
}

// The left edge of a word in pdftotext's bounding-box output.
double WordLeft(const std::string& ABBox, const std::string& AWord) {
    std::smatch m;
    std::regex re("<word xMin=\"([0-9.]+)\"[^>]*>" + AWord + "</word>");
    return std::regex_search(ABBox, m, re) ? std::stod(m[1]) : -1;
}

TEST(Svg2Pdf, TheFixturePageSatisfiesThePdfTools) {
    for (const char* tool : {"qpdf", "pdfinfo", "pdffonts", "pdftotext"})
        if (!zvpdftest::HaveTool(tool)) GTEST_SKIP() << tool << " not installed";
    std::string pdf;
    std::vector<std::string> messages;
    ASSERT_TRUE(SvgToPdf({Fixture("waybill.svg")}, pdf, messages));
    zvpdftest::TTempFile file("waybill.pdf");
    file.Write(pdf);
    const std::string path = "'" + file.Path.string() + "'";
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));

    std::string info = zvpdftest::RunTool("pdfinfo " + path).Out;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       596 x 842 pts"), std::string::npos) << info;

    std::string fonts = zvpdftest::RunTool("pdffonts " + path).Out;
    for (const char* face : {"Helvetica ", "Helvetica-Bold ", "Times-Italic ", "Courier "})
        EXPECT_TRUE(std::regex_search(
            fonts, std::regex(std::string(face) + " *Type 1 +WinAnsi +no +no +no")))
            << face << "\n"
            << fonts;

    std::string text = zvpdftest::RunTool("pdftotext -enc UTF-8 " + path + " -").Out;
    EXPECT_NE(text.find("Göteborg ÅÄÖ €"), std::string::npos) << text;

    std::string bbox = zvpdftest::RunTool("pdftotext -bbox " + path + " -").Out;
    EXPECT_NEAR(WordLeft(bbox, "Göteborg"), 75, 0.1); // x = 100 units
    // "Hej" at 16 units centred on x = 100: Helvetica widths 722 + 556 + 222.
    EXPECT_NEAR(WordLeft(bbox, "Hej"), (100 - 1500 * 16 / 1000.0 / 2) * 0.75, 0.1);
}

// A page is the drawing's own size (0.75 points a unit, from its width and height or its view
// box) unless A4 is asked for; a text with a stroke is stroked (text render mode 2 fills and
// strokes, 1 strokes only).
TEST(Svg2Pdf, ThePageIsTheDrawingsOwnSize) {
    zvpdftest::TTempFile file("drawing.svg");
    std::ofstream(file.Path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">"
                                "<text x=\"10\" y=\"50\" stroke=\"green\" fill=\"none\">A</text>"
                                "<text x=\"10\" y=\"90\" stroke=\"green\">B</text></svg>";
    std::string pdf;
    std::vector<std::string> messages;
    ASSERT_TRUE(SvgToPdf({file.Path.string()}, pdf, messages));
    EXPECT_NE(pdf.find("/MediaBox [0 767 150 842 ]"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    if (zvpdftest::HaveTool("qpdf")) { // the content stream, inflated
        zvpdftest::TTempFile packed("packed.pdf");
        packed.Write(pdf);
        const std::string plain = (packed.Dir / "plain.pdf").string();
        zvpdftest::RunTool("qpdf --stream-data=uncompress '" + packed.Path.string() + "' '" +
                           plain + "'");
        std::ifstream in(plain, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("1 Tr"), std::string::npos);
        EXPECT_NE(text.find("2 Tr"), std::string::npos);
    }
    TSvg2PdfOptions a4;
    a4.PageA4 = true;
    ASSERT_TRUE(SvgToPdf({file.Path.string()}, pdf, messages, a4));
    EXPECT_NE(pdf.find("/MediaBox [0 0 596 842 ]"), std::string::npos);
}

TEST(Svg2Pdf, EveryDrawingIsOnePage) {
    std::string pdf;
    std::vector<std::string> messages;
    ASSERT_TRUE(SvgToPdf({Fixture("waybill.svg"), Fixture("waybill.svg")}, pdf, messages));
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    EXPECT_FALSE(SvgToPdf({Fixture("missing.svg")}, pdf, messages));
    EXPECT_TRUE(pdf.empty());
}

} // namespace
