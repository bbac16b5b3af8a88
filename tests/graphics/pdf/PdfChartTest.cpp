// Charts and grids through the PDF back-end, their texts read back by pdftotext: every text
// is there, and where it stands relative to the others.
#include "PdfTestUtil.h"

#include "tools/svg2pdf/Svg2Pdf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

std::string Fixture(const std::string& AName) {
    const char* dir = std::getenv("ZV_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/fixtures/render/" + AName;
}

struct TWordBox {
    double X1 = -1, Y1 = -1, X2 = -1, Y2 = -1;
    double Cx() const { return (X1 + X2) / 2; }
    double Cy() const { return (Y1 + Y2) / 2; }
};

// The box of the first word of that text in pdftotext's bounding-box output.
TWordBox Word(const std::string& ABBox, const std::string& AWord) {
    std::smatch m;
    std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                  "yMax=\"([0-9.]+)\">" +
                  AWord + "</word>");
    if (!std::regex_search(ABBox, m, re)) return {};
    return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

// The fixture as PDF, read back as word boxes (empty when the tools are missing).
std::string PdfWords(const std::string& AFixture) {
    if (!zvpdftest::HaveTool("pdftotext")) return {};
    std::string pdf;
    std::vector<std::string> messages;
    EXPECT_TRUE(SvgToPdf({Fixture(AFixture)}, pdf, messages));
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    zvpdftest::TTempFile file("out.pdf");
    file.Write(pdf);
    return zvpdftest::RunTool("pdftotext -bbox '" + file.Path.string() + "' -").Out;
}

} // namespace

TEST(PdfChart, TitleLegendAndAxisTextsStandWhereTheChartPutsThem) {
    const std::string words = PdfWords("chart.svg");
    if (words.empty()) GTEST_SKIP() << "pdftotext not installed";
    const TWordBox title = Word(words, "Frakt"), kolli = Word(words, "Kolli"),
                   pallar = Word(words, "Pallar"), retur = Word(words, "Retur"),
                   vecka = Word(words, "Vecka");
    for (const TWordBox& w : {title, kolli, pallar, retur, vecka})
        ASSERT_GE(w.X1, 0) << words;
    // Legend captions one above the other, 1.5 font sizes (12 units, 0.75 pt each) apart,
    // left-aligned, right of the plot.
    EXPECT_NEAR(pallar.Cy() - kolli.Cy(), 1.5 * 12 * 0.75, 0.5);
    EXPECT_NEAR(retur.Cy() - pallar.Cy(), 1.5 * 12 * 0.75, 0.5);
    EXPECT_NEAR(kolli.X1, pallar.X1, 0.1);
    EXPECT_GT(kolli.X1, vecka.X2);
    // Title at the top, axis title at the bottom, the value labels between.
    const TWordBox zero = Word(words, "0"), sixty = Word(words, "60");
    ASSERT_GE(zero.X1, 0);
    ASSERT_GE(sixty.X1, 0);
    EXPECT_LT(title.Y2, sixty.Y1);
    EXPECT_GT(vecka.Y1, zero.Y2);
    EXPECT_LT(sixty.Cy(), zero.Cy()); // the value axis grows upwards
    EXPECT_LT(sixty.X2, title.X1);    // Y labels left of the plot
}

// Cells of 120 x 40 units from (20, 20): texts at the left edge, the middle and the right edge
// of their cells (0.75 pt per unit), the rows 40 units apart.
TEST(PdfGrid, CellTextsStandAtTheirCellsAlignment) {
    const std::string words = PdfWords("grid.svg");
    if (words.empty()) GTEST_SKIP() << "pdftotext not installed";
    const TWordBox kolli = Word(words, "Kolli"), vikt = Word(words, "Vikt"),
                   volym = Word(words, "Volym"), three = Word(words, "3"),
                   decimal = Word(words, "1,2");
    for (const TWordBox& w : {kolli, vikt, volym, three, decimal})
        ASSERT_GE(w.X1, 0) << words;
    EXPECT_NEAR(kolli.X1, 20 * 0.75, 0.1);
    EXPECT_NEAR(vikt.Cx(), 200 * 0.75, 0.1);
    EXPECT_NEAR(volym.X2, 380 * 0.75, 0.1);
    EXPECT_NEAR(decimal.X2, 380 * 0.75, 0.1);
    EXPECT_NEAR(three.Y1 - kolli.Y1, 40 * 0.75, 0.1);
}
