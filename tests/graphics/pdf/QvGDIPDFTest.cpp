// The PDF drawing back-end: what each drawing call writes, and whole pages judged by the PDF tools.
#include "PdfTestUtil.h"

#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/pdf/QvGDIPdfTrueType.h"
#include "platform/rtl/Utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>

namespace {

// Draws through the PDF back-end and checks the operators each call appends to the page's content
// stream, then has whole documents checked by qpdf. A helper runs an action and returns just the
// text it added. Positions are given from the top left and written from the bottom left: x times
// 0.75, and 842 minus y times 0.75. The back-end remembers the graphics state it has written, so a
// test's output depends on the calls before it. Reports from the back-end are collected for the
// tests to inspect.
struct PdfSurface : ::testing::Test {
    std::unique_ptr<TQvGDIPDF> GDI = TQvGDIAbstract::Create<TQvGDIPDF>();
    std::vector<std::string> Reports;
    void SetUp() override {
        GDI->OnReport = [this](const std::string& AText) { Reports.push_back(AText); };
    }
    std::string& Stream() { return GDI->PDF()->Canvas()->Contents()->Stream(); }
    std::string Written(const std::function<void()>& AAction) {
        // The length is taken first and the stream is assumed only to grow. The action must not
        // start a new page, as Stream() would then return another stream and the offset would not
        // fit it.
        size_t before = Stream().size();
        AAction();
        return Stream().substr(before);
    }
};

TEST_F(PdfSurface, ALineIsStrokedInItsColourAndWidth) {
    // The colour is red, green, blue from the high byte down, and the width scales like a
    // position: 2 becomes 1.5.
    GDI->SetStroke(0xFF0000, 2);
    EXPECT_EQ(Written([&] { GDI->Line(0, 0, 100, 0); }),
              "1 0 0 RG\n1.5 w\n0 J\n0 j\n4 M\n[] 0 d\n0 842 m\n75 842 l\nS\n");
    // The unchanged state is not written again.
    EXPECT_EQ(Written([&] { GDI->Line(0, 10, 100, 10); }), "0 834.5 m\n75 834.5 l\nS\n");
}

TEST_F(PdfSurface, FillAndOutlineFollowBrushAndStroke) {
    GDI->SetBrush(0x00FF00, 1);
    GDI->ClearStroke();
    // With no stroke the path ends in f, fill only. Adding a stroke turns that into B, and a
    // stroke without a brush gives S.
    EXPECT_EQ(Written([&] { GDI->FillRectangle(0, 0, 10, 10); }),
              "0 1 0 rg\n0 842 m\n7.5 842 l\n7.5 834.5 l\n0 834.5 l\nh\nf\n");
    GDI->SetStroke(0x000000, 1);
    EXPECT_NE(Written([&] { GDI->FillRectangle(0, 0, 10, 10); }).find("h\nB\n"), std::string::npos);
    GDI->ClearBrush();
    EXPECT_NE(Written([&] { GDI->FillRectangle(0, 0, 10, 10); }).find("h\nS\n"), std::string::npos);
    // The even-odd rule adds a star to the painting operator, so B becomes B*.
    GDI->SetAlternateFill(true);
    GDI->SetBrush(0x00FF00, 1);
    GDI->Brush()->SetStyle(qgbsSolid);
    EXPECT_NE(Written([&] {
                  GDI->DrawPolygon({{0, 0}, {10, 0}, {5, 5}});
              }).find("h\nB*\n"),
              std::string::npos);
    // A single point makes no outline, so not even a state change is written.
    EXPECT_EQ(Written([&] { GDI->DrawPolygon(TQvGDIPointList{{0, 0}}); }), "");
}

TEST_F(PdfSurface, StrokeStateIsExplicit) {
    GDI->ClearStroke();
    GDI->SetStroke(0x0000FF, 1);
    EXPECT_NE(Written([&] { GDI->Line(0, 0, 10, 0); }), ""); // the two-argument form strokes
    GDI->SetStroke(0xFF000000, 1, 1);                        // colour "none"
    EXPECT_EQ(Written([&] { GDI->Line(0, 0, 10, 0); }), "");
    // The middle argument is opacity and the last is width. Opacity needs a named graphics state,
    // /GS0, and raises the file to version 1.4, where PDF gained transparency; the width is 3 *
    // 0.75 = 2.25.
    GDI->SetStroke(0x0000FF, 0.5, 3);
    std::string text = Written([&] { GDI->Line(0, 0, 10, 0); });
    EXPECT_NE(text.find("/GS0 gs\n"), std::string::npos);
    EXPECT_NE(text.find("2.25 w\n"), std::string::npos);
    EXPECT_EQ(GDI->PDF()->VersionMinor(), 4);
}

TEST_F(PdfSurface, DashesCapsJoinsAndMiterAreWritten) {
    GDI->SetStroke(0, 2);
    // Dashes are lengths, not multiples of the line width: 6 and 3 become 4.5 and 2.25 although
    // the line is 2 wide. The offset scales too, but the miter limit is a ratio and stays 8.
    GDI->Stroke()->SetDashes({6, 3});
    GDI->Stroke()->SetDashOffset(1);
    // PDF has one cap setting for both ends of a line; the start cap alone is enough to set it.
    GDI->Stroke()->SetStartCap(qglctRound);
    GDI->Stroke()->SetJoin(qgljtBevel);
    GDI->Stroke()->SetMiterLimit(8);
    std::string text = Written([&] { GDI->Line(0, 0, 100, 0); });
    EXPECT_NE(text.find("1 J\n2 j\n8 M\n[4.5 2.25 ] 0.75 d\n"), std::string::npos) << text;
}

TEST_F(PdfSurface, TheDrawingMatrixMovesScalesAndRotates) {
    GDI->SetStroke(0, 1);
    GDI->MatrixDrawing()->Translate(100, 0);
    // The later call acts on points first: x = 10 is doubled to 20, then moved to 120, and written
    // as 90. The line width is scaled as well, 1 * 2 * 0.75 = 1.5.
    GDI->MatrixDrawing()->Scale(2, 2);
    std::string text = Written([&] { GDI->Line(0, 0, 10, 0); });
    EXPECT_NE(text.find("1.5 w\n"), std::string::npos);
    EXPECT_NE(text.find("75 842 m\n90 842 l\n"), std::string::npos) << text;
    GDI->MatrixDrawing()->Identity();
    // The y axis points down, so a positive angle turns clockwise: (10, 0) goes to (0, 10),
    // written as 0 834.5.
    GDI->MatrixDrawing()->Rotate(90, 0, 0);
    EXPECT_NE(Written([&] { GDI->Line(0, 0, 10, 0); }).find("0 842 m\n0 834.5 l\n"),
              std::string::npos);
}

TEST_F(PdfSurface, SkewedStrokesAreDrawnUnderTheMatrix) {
    GDI->SetStroke(0, 2);
    // A skew makes a pen's width depend on direction, which a single width number cannot express.
    // In page units the skew is x + 842 - y, hence -1 and 842 in the matrix; the top edge, y =
    // 842, stays in place.
    GDI->MatrixDrawing()->SkewX(45);
    std::string text = Written([&] { GDI->Line(0, 0, 10, 10); });
    // The stroke is transformed with the path: the matrix in force, the path untransformed.
    EXPECT_NE(text.find("q\n1 0 -1 1 842 0 cm\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1.5 w\n"), std::string::npos);
    // The closing Q takes the matrix away again, so later drawing is not skewed.
    EXPECT_NE(text.find("0 842 m\n7.5 834.5 l\nS\nQ\n"), std::string::npos) << text;
    EXPECT_TRUE(zvpdftest::QpdfAccepts(GDI->SaveToString()));
}

TEST_F(PdfSurface, GradientStrokesUseAShadingPattern) {
    TQvGDIRadialGradientAbs* g = GDI->AddRadialGradient();
    // The centre and focus are fractions of the box given to SetGradient, so 0.5 is its middle.
    g->CX = g->CY = g->FX = g->FY = 0.5;
    g->SetR(0.5);
    g->AddStop(0xFF0000, 1, 0);
    g->AddStop(0x0000FF, 1, 1);
    GDI->SetStroke(0, 4);
    GDI->SetGradient(0, 0, 100, 100, false, true);
    std::string text = Written([&] { GDI->DrawEllipse(0, 0, 100, 100); });
    // A stroke takes the gradient as its colour, through a pattern, whereas a gradient fill is
    // painted with sh inside a clip.
    EXPECT_NE(text.find("/Pattern CS /P0 SCN\n"), std::string::npos) << text;
    std::string pdf = GDI->SaveToString();
    EXPECT_NE(pdf.find("/PatternType 2"), std::string::npos);
    EXPECT_NE(pdf.find("/ShadingType 3"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

TEST_F(PdfSurface, ClipPathsNestInSavedStates) {
    TQvGDIClipPathAbs* clip = GDI->ClipPath();
    ASSERT_NE(clip, nullptr);
    std::string text = Written([&] {
        clip->BeginClip();
        clip->AddRect(0, 0, 10, 10);
        clip->EndClipBitmap(true);
        GDI->SetBrush(0, 1);
        GDI->FillRectangle(0, 0, 20, 20);
        clip->EndClipGeometry();
    });
    // Searching backwards from position 0 can match only at the start, so this means "starts
    // with".
    EXPECT_EQ(text.rfind("q\n0 842 m\n", 0), 0u) << text;
    // W* cuts the clip by the even-odd rule and n ends the path without painting it. The Q at the
    // end restores the state from before the clip.
    EXPECT_NE(text.find("h\nW*\nn\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "Q\n");
    GDI->BeginClipRect(0, 0, 5, 5);
    GDI->EndClipRect();
    // The one open clip is already closed, so an extra end throws instead of writing an unmatched
    // Q.
    EXPECT_THROW(GDI->EndClipRect(), std::runtime_error);
}

TEST_F(PdfSurface, TextIsPlacedWithTheStandardWidths) {
    GDI->Font()->SetValues("Arial", 10, false, false);
    GDI->SetBrush(0, 1);
    GDI->SetTextHAlign(qgaCenter);
    GDI->SetTextVAlign(qgvaBaseline);
    double w, h;
    GDI->TextSize("Hej", w, h);
    EXPECT_DOUBLE_EQ(w, 15);
    EXPECT_NEAR(h, 11.17, 1e-9);
    std::string text = Written([&] { GDI->TextOut_(100, 100, std::string("Hej")); });
    // The run starts half its width to the left, 100 - 7.5 = 92.5, written as 69.375. With
    // baseline alignment y is used as it is: 842 - 75 = 767.
    EXPECT_NE(text.find("BT\n69.375 767 Td\n(Hej) Tj\nET\n"), std::string::npos) << text;
    EXPECT_DOUBLE_EQ(GDI->LastTextWidth(), 15);
    // The top of a leading-aligned run lies on the point.
    GDI->SetTextHAlign(qgaLeading);
    // The baseline now lies 9.05 below the point, 0.905 of the size: 842 - 9.05 * 0.75 = 835.2125.
    GDI->SetTextVAlign(qgvaLeading);
    EXPECT_NE(Written([&] { GDI->TextOut_(0, 0, std::string("A")); }).find("0 835.2125 Td"),
              std::string::npos);
}

TEST_F(PdfSurface, TextUsesTheFamilyAskedAndClampsItsSize) {
    GDI->SetBrush(0, 1);
    GDI->Font()->SetValues("Times New Roman", 12, true, true);
    EXPECT_EQ(GDI->PdfFontName(), "Times-BoldItalic");
    GDI->Font()->SetValues("Courier New", 12, false, true);
    EXPECT_EQ(GDI->PdfFontName(), "FixedWidth-Italic");
    // A family without a standard counterpart falls back to Arial. The size is clamped when text
    // is written: 400 would give 300, but 225 comes out, which is a size of 300.
    GDI->Font()->SetValues("Verdana", 400, false, false);
    EXPECT_EQ(GDI->PdfFontName(), "Arial");
    EXPECT_NO_THROW(GDI->TextOut_(10, 500, std::string("Stor")));
    EXPECT_NE(Stream().find("/F0 225 Tf"), std::string::npos);
}

// The bytes of a run in the standard font, worked out character by character.
bool WinAnsiByCharacter(const std::string& AText, std::string& ABytes) {
    for (size_t pos = 0; pos < AText.size();)
        if (!PdfWinAnsiChar(rtl::NextCodePoint(AText, pos))) return false;
    // Reached once every character has passed, so the conversion has nothing to replace.
    ABytes = rtl::Utf8ToCp1252(AText);
    return true;
}

TEST_F(PdfSurface, WinAnsiRunsAreWrittenAsTheirCodePageBytesEscaped) {
    struct TCase {
        const char* Text;
        const char* Shown; // the literal in the content stream; nullptr: not in WinAnsi
    } cases[] = {
        {"Plain", "(Plain)"},
        {"(a) \\ b\tc\r\n\b\f", "(\\(a\\) \\\\ b\\tc\\r\\n\\b\\f)"},
        {"Göteborg ÅÄÖ", "(G\xF6teborg \xC5\xC4\xD6)"},
        {"€ „x“ – — ™ Ÿ", "(\x80 \x84x\x93 \x96 \x97 \x99 \x9F)"},
        {"\u0081\u00A0\u00FF", "(\x81\xA0\xFF)"}, // an undefined byte keeps its C1 value
        {"\u0080", nullptr},
        {"\u0100", nullptr},
        {"a\xC3(", nullptr},       // a malformed sequence
        {"\xEF\xBF\xBD", nullptr}, // U+FFFD
        {"\xF0\x9F\x98\x80", nullptr},
    };
    GDI->SetBrush(0, 1);
    GDI->Font()->SetValues("Arial", 10, false, false);
    for (const TCase& c : cases) {
        std::string bytes, expected;
        const bool ansi = PdfWinAnsiBytes(c.Text, bytes);
        // The fast conversion must agree with the slow one on whether the text fits, as well as on
        // the bytes.
        EXPECT_EQ(ansi, WinAnsiByCharacter(c.Text, expected)) << c.Text;
        EXPECT_EQ(ansi, c.Shown != nullptr) << c.Text;
        if (!c.Shown) continue;
        EXPECT_EQ(bytes, expected) << c.Text;
        const std::string run = Written([&] { GDI->TextOut_(0, 10, std::string(c.Text)); });
        EXPECT_NE(run.find(std::string(c.Shown) + " Tj\n"), std::string::npos) << run;
    }
    // Random texts from those pieces: the same bytes as character by character.
    const char* pieces[] = {"a", " ", "(", "\\", "ö", "€", "\u0081", "\u0080", "α", "\xC3", "\xBF"};
    // The fixed seed repeats the same texts on each run. The pieces include lone UTF-8 bytes: C3
    // followed by BF joins into a valid letter, while either one elsewhere makes the text
    // malformed.
    std::mt19937 random(110);
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        // Zero to seven pieces, so the empty text is tried as well.
        for (int n = random() % 8; n > 0; --n)
            text += pieces[random() % std::size(pieces)];
        std::string bytes, expected;
        const bool ansi = PdfWinAnsiBytes(text, bytes);
        ASSERT_EQ(ansi, WinAnsiByCharacter(text, expected)) << text;
        // The bytes are compared just for accepted texts; after a refusal they carry no promise.
        if (ansi) {
            ASSERT_EQ(bytes, expected) << text;
        }
    }
}

TEST_F(PdfSurface, CharactersOutsideWinAnsiTakeAnEmbeddedFont) {
    GDI->SetBrush(0, 1);
    TQvGDIAnsiBuffer buffer{};
    const char bytes[] = "\x80 5";
    // Three bytes are copied without the terminator; the zeroed buffer supplies it. They are
    // already code page bytes, so 80 goes out unchanged as the euro sign.
    std::copy(bytes, bytes + 3, buffer.begin());
    EXPECT_NE(Written([&] { GDI->TextOut_(0, 10, buffer); }).find("(\x80 5) Tj"),
              std::string::npos);
    // Greek letters: the run is glyph ids of the sans face's TrueType font, two bytes each.
    if (!PdfFontFace(pffSans, false, false).Primary()) GTEST_SKIP() << "no TrueType sans font";
    // Three characters at two bytes each give 12 hex digits. The dash exists in WinAnsi, yet it
    // stays in the same run and takes the embedded font with its neighbours.
    const std::string greek = Written([&] { GDI->TextOut_(0, 10, std::string("α–β")); });
    EXPECT_TRUE(std::regex_search(greek, std::regex("/F1 9 Tf\n<[0-9A-F]{12}> Tj\n"))) << greek;
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(GDI->ReplacedCharacters(), "");
    // A character no font has is a "?" of that font, reported once.
    GDI->TextOut_(0, 10, std::string("\u0378 \u0378"));
    // Two uses of the same character give a single report.
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NE(Reports[0].find("\u0378"), std::string::npos);
    EXPECT_EQ(GDI->ReplacedCharacters(), "\u0378");
}

TEST_F(PdfSurface, GradientsBecomeShadings) {
    TQvGDILinearGradientAbs* g = GDI->AddLinearGradient();
    g->X2 = 1;
    g->AddStop(0xFF0000, 1, 0);
    g->AddStop(0x0000FF, 1, 1);
    GDI->ClearStroke();
    GDI->SetGradient(0, 0, 100, 50, true, true);
    std::string text = Written([&] { GDI->FillRectangle(0, 0, 100, 50); });
    // The shape becomes a clip, and the shading is then painted through it.
    EXPECT_NE(text.find("W\nn\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/Sh0 sh\n"), std::string::npos);
    std::string pdf = GDI->SaveToString();
    EXPECT_NE(pdf.find("/ShadingType 2"), std::string::npos);
    // Shadings came with version 1.3. Both stops are opaque, so nothing pushes the file on to 1.4.
    EXPECT_EQ(pdf.rfind("%PDF-1.3", 0), 0u);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

TEST_F(PdfSurface, PathsArcsAndEllipsesMakeAValidPage) {
    GDI->SetStroke(0x204060, 2);
    GDI->SetBrush(0xE0E8F0, 0.5);
    GDI->FillRoundRectangle(10, 10, 200, 100, 8, 8);
    GDI->FillEllipse(10, 120, 200, 200);
    GDI->DrawArc(300, 300, 50, 30, 200);
    GDI->FillArc(300, 500, 60, 30, 0, 270);
    // The calls up to EndPath build one path out of a curve and an arc, painted as a whole with
    // the half-transparent brush and the stroke.
    GDI->BeginPath();
    GDI->PathMoveTo(400, 400);
    GDI->PathQBezierTo(450, 350, 500, 400);
    GDI->PathArcTo(450, 450, 50, 50, 0, 180);
    GDI->PathClose();
    GDI->EndPath();
    std::string pdf = GDI->SaveToString();
    EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u); // the translucent fill
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

TEST_F(PdfSurface, APageWithoutTransparencyStaysAtVersionOneTwo) {
    GDI->SetStroke(0, 1);
    GDI->Line(0, 0, 10, 10);
    std::string pdf = GDI->SaveToString();
    // The version starts at 1.2 and rises when a feature needs it.
    EXPECT_EQ(pdf.rfind("%PDF-1.2 ", 0), 0u);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

// A page selects the fonts its texts use and no other: a page of shapes names no font, and a
// text's first selection is its own font at its own size.
TEST_F(PdfSurface, APageNamesOnlyTheFontsItsTextsUse) {
    GDI->SetStroke(0, 1);
    GDI->Line(0, 0, 10, 10);
    EXPECT_EQ(Stream().find(" Tf"), std::string::npos) << Stream();
    std::string pdf = GDI->SaveToString();
    EXPECT_EQ(pdf.find("/Type /Font"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));

    // Saving does not end the document: pages can still be added, and the next save holds them
    // all.
    GDI->NewPage();
    GDI->Font()->SetName("Times New Roman");
    GDI->Font()->SetSize(12);
    GDI->TextOut_(10, 20, "Hej");
    GDI->NewPage();
    GDI->Line(0, 0, 10, 10);
    pdf = GDI->SaveToString();
    // Stream() now belongs to the third page, which has shapes only, so the font of the page
    // before must not carry over.
    EXPECT_EQ(Stream().find(" Tf"), std::string::npos) << Stream();
    std::smatch fonts;
    const std::regex font("/BaseFont /([A-Za-z-]+)");
    std::string names;
    // Each search resumes after the previous match, so every font in the file is gathered; a
    // single name proves that no unused font was written.
    for (auto at = pdf.cbegin(); std::regex_search(at, pdf.cend(), fonts, font);
         at = fonts[0].second)
        names += fonts[1].str() + " ";
    EXPECT_EQ(names, "Times-Roman ");
    // The size is 12 * 0.75 = 9. BT follows the selection directly, so no other font was chosen in
    // between.
    EXPECT_NE(pdf.find("/F0 9 Tf\nBT"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

} // namespace
