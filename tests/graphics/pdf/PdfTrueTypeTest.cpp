// Letters beyond WinAnsiEncoding: runs that hold them are set in embedded subsets of the screen's
// TrueType fonts, judged by poppler (pdftotext, pdffonts) and qpdf; the font reader and subsetter
// on the installed fonts and on damaged bytes.
#include "PdfTestUtil.h"

#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/pdf/QvGDIPdfTrueType.h"
#include "platform/rtl/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <sstream>

namespace {

using zvpdftest::RunTool;
using zvpdftest::TTempFile;

struct TPage {
    std::string Pdf, Text, Fonts, Replaced;
    std::vector<std::string> Reports;
};

// A page with "Hej" in Helvetica and AText in the family and style asked, read back by poppler.
TPage Page(const std::string& AText, const char* AFamily = "Arial", bool ABold = false,
           bool AItalic = false) {
    auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
    TPage page;
    gdi->OnReport = [&](const std::string& AReport) { page.Reports.push_back(AReport); };
    gdi->SetBrush(0, 1);
    gdi->Font()->SetValues("Arial", 16, false, false);
    gdi->TextOut_(50, 50, std::string("Hej"));
    gdi->Font()->SetValues(AFamily, 16, ABold, AItalic);
    gdi->TextOut_(50, 100, AText);
    page.Pdf = gdi->SaveToString();
    page.Replaced = gdi->ReplacedCharacters();
    TTempFile file("page.pdf");
    file.Write(page.Pdf);
    page.Text = RunTool("pdftotext -enc UTF-8 '" + file.Path.string() + "' -").Out;
    page.Fonts = RunTool("pdffonts '" + file.Path.string() + "'").Out;
    return page;
}

// The lines of pdffonts that list an embedded subset of a TrueType font with a Unicode map.
std::vector<std::string> Subsets(const std::string& AFonts) {
    std::vector<std::string> lines;
    static const std::regex subset(
        R"(^[A-Z]{6}\+\S+\s+CID TrueType\s+Identity-H\s+yes\s+yes\s+yes)");
    std::istringstream in(AFonts);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, subset)) lines.push_back(line);
    return lines;
}

bool HavePoppler() {
    return zvpdftest::HaveTool("pdftotext") && zvpdftest::HaveTool("pdffonts");
}

std::shared_ptr<const TPdfTrueTypeFile> Sans() {
    return PdfFontFace(pffSans, false, false).Primary();
}

} // namespace

TEST(PdfTrueType, LettersBeyondWinAnsiComeBackFromTheFile) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    ASSERT_NE(Sans(), nullptr) << "no TrueType font for the sans face (fonts-liberation2)";
    struct TCase {
        const char* Text;
        const char* Family;
        bool Bold, Italic;
        const char* Subset; // the embedded font's name after the tag; "" for none
    };
    const TCase cases[] = {
        {"Łódź", "Arial", false, false, "LiberationSans"},
        {"Čačak", "Arial", false, false, "LiberationSans"},
        {"Őrség", "Arial", true, false, "LiberationSans-Bold"},
        {"Şişli", "Times New Roman", false, false, "LiberationSerif"},
        {"€ – “Åre”", "Arial", false, false, ""}, // WinAnsi: the standard font alone
        {"ẞ", "Arial", false, false, "LiberationSans"},
        {"Łódź – Ústí nad Labem – Čačak", "Arial", false, false, "LiberationSans"},
        {"Łódź – Ústí nad Labem – Čačak", "Courier New", false, true, "LiberationMono-Italic"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TPage page = Page(c.Text, c.Family, c.Bold, c.Italic);
        EXPECT_TRUE(zvpdftest::QpdfAccepts(page.Pdf));
        EXPECT_NE(page.Text.find(c.Text), std::string::npos) << page.Text;
        EXPECT_NE(page.Text.find("Hej"), std::string::npos) << page.Text;
        EXPECT_NE(page.Fonts.find("Helvetica "), std::string::npos) << page.Fonts;
        const auto subsets = Subsets(page.Fonts);
        if (*c.Subset) {
            ASSERT_EQ(subsets.size(), 1u) << page.Fonts;
            EXPECT_NE(subsets[0].find(std::string("+") + c.Subset + " "), std::string::npos)
                << page.Fonts;
        } else {
            EXPECT_TRUE(subsets.empty()) << page.Fonts;
        }
        EXPECT_EQ(page.Replaced, "");
        EXPECT_TRUE(page.Reports.empty());
    }
}

// A letter the face's own font lacks comes from the next font that has it; one that no font
// has becomes "?" and is reported once.
TEST(PdfTrueType, FallbackFontsAndReplacedCharacters) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    ASSERT_NE(Sans(), nullptr);
    std::shared_ptr<const TPdfTrueTypeFile> georgian;
    uint16_t glyph = 0;
    if (!PdfFontFace(pffSans, false, false).Find(U'ა', georgian, glyph))
        GTEST_SKIP() << "no font with Georgian letters (fonts-dejavu-core)";
    ASSERT_EQ(Sans()->GlyphId(U'ა'), 0) << "the sans face has Georgian itself";
    const TPage page = Page("Łódź ანა \u0378\u0378");
    EXPECT_TRUE(zvpdftest::QpdfAccepts(page.Pdf));
    EXPECT_NE(page.Text.find("Łódź ანა ??"), std::string::npos) << page.Text;
    EXPECT_EQ(Subsets(page.Fonts).size(), 2u) << page.Fonts;
    EXPECT_EQ(page.Replaced, "\u0378");
    ASSERT_EQ(page.Reports.size(), 1u);
    EXPECT_NE(page.Reports[0].find("\u0378"), std::string::npos);
}

// WinAnsi text measures with the standard widths (the euro sign, dashes and typographic quotes
// too); a run with another letter with the TrueType widths the page's W array holds.
TEST(PdfTrueType, RunsMeasureWithTheWidthsTheyAreDrawnWith) {
    ASSERT_NE(Sans(), nullptr);
    auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
    gdi->Font()->SetValues("Arial", 10, false, false);
    EXPECT_DOUBLE_EQ(gdi->TextWidth(std::string("€")), 5.56);
    EXPECT_DOUBLE_EQ(gdi->TextWidth(std::string("–")), 5.56);
    EXPECT_DOUBLE_EQ(gdi->TextWidth(std::string("“”")), 6.66);
    const auto& sans = *Sans();
    double expected = 0;
    for (char32_t c : std::u32string(U"Łódź"))
        expected += sans.Width1000(sans.GlyphId(c)) * 10 / 1000.0;
    EXPECT_NEAR(gdi->TextWidth(std::string("Łódź")), expected, 1e-9);
    EXPECT_NEAR(expected, 21.68, 1e-9); // Ł ó d ź: 556 556 556 500 in Liberation Sans
    // Centred: the run starts half its width left of the point.
    gdi->SetBrush(0, 1);
    gdi->SetTextHAlign(qgaCenter);
    gdi->SetTextVAlign(qgvaBaseline);
    gdi->TextOut_(100, 100, std::string("Łódź"));
    const std::string& stream = gdi->PDF()->Canvas()->Contents()->Stream();
    char start[64];
    std::snprintf(start, sizeof start, "BT\n%g 767 Td\n",
                  std::round((100 - expected / 2) * 100) / 100 * 0.75);
    EXPECT_NE(stream.find(start), std::string::npos) << stream;
    const std::string pdf = gdi->SaveToString();
    std::smatch w;
    ASSERT_TRUE(std::regex_search(pdf, w, std::regex(R"(/W \[([^\r]*)\])"))) << pdf;
    EXPECT_NE(w[1].str().find(std::to_string(sans.Width1000(sans.GlyphId(U'Ł')))),
              std::string::npos);
}

// The subset keeps the glyph ids, the used outlines (a composite's parts too) and their widths,
// and drops the rest: far smaller than the font.
TEST(PdfTrueType, TheSubsetKeepsOnlyTheGlyphsUsed) {
    ASSERT_NE(Sans(), nullptr);
    const auto& sans = *Sans();
    std::set<uint16_t> used;
    for (char32_t c : std::u32string(U"Łódź"))
        used.insert(sans.GlyphId(c));
    const std::string bytes = sans.Subset(used);
    auto subset = TPdfTrueTypeFile::FromBytes(bytes);
    ASSERT_NE(subset, nullptr);
    EXPECT_EQ(subset->NumGlyphs(), sans.NumGlyphs());
    EXPECT_EQ(subset->UnitsPerEm(), sans.UnitsPerEm());
    for (uint16_t g : used) {
        EXPECT_EQ(subset->Advance(g), sans.Advance(g)) << g;
        EXPECT_EQ(subset->OutlineSize(g), sans.OutlineSize(g)) << g;
        EXPECT_GT(subset->OutlineSize(g), 0u) << g;
    }
    // ź is made of z and the acute: both outlines are kept.
    for (uint16_t part : sans.Components(sans.GlyphId(U'ź')))
        EXPECT_GT(subset->OutlineSize(part), 0u) << part;
    EXPECT_EQ(subset->OutlineSize(sans.GlyphId(U'Q')), 0u);
    EXPECT_LT(bytes.size(), 60000u);
}

// Font files come from outside: cut or scrambled bytes are refused or read within bounds.
TEST(PdfTrueType, DamagedFontBytesAreReadWithinBounds) {
    ASSERT_NE(Sans(), nullptr);
    std::string bytes = Sans()->Subset({Sans()->GlyphId(U'Ł')});
    std::mt19937 random(7);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string damaged = bytes;
        if (round % 2) {
            damaged.resize(random() % bytes.size());
        } else {
            for (int k = 0; k < 20; ++k)
                damaged[random() % damaged.size()] = static_cast<char>(random());
        }
        auto font = TPdfTrueTypeFile::FromBytes(damaged);
        if (!font) {
            ++refused;
            continue;
        }
        for (char32_t c : {U'A', U'Ł', U'\u0378'})
            font->Advance(font->GlyphId(c));
        std::set<uint16_t> all;
        for (uint16_t g = 0; g < std::min<uint16_t>(font->NumGlyphs(), 50); ++g)
            all.insert(g);
        EXPECT_NO_THROW(font->Subset(all));
    }
    EXPECT_GT(refused, 100);
    EXPECT_EQ(TPdfTrueTypeFile::FromBytes(""), nullptr);
    EXPECT_EQ(TPdfTrueTypeFile::FromBytes(std::string(12, '\0')), nullptr);
}
