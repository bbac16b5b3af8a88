// The content-stream canvas: operator texts, text state and text layout.
#include "graphics/pdf/QvGDIPdfCanvas.h"
#include "graphics/pdf/QvGDIPdfDoc.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives each test a new document with one page. NewDoc and AddPage come before Canvas(), which
// throws while there is no document; the pointer is borrowed from Doc and must not outlive it.
struct CanvasFixture : ::testing::Test {
    TPdfDoc Doc;
    TPdfCanvas* Canvas = nullptr;
    void SetUp() override {
        Doc.NewDoc();
        Doc.AddPage();
        Canvas = Doc.Canvas();
    }
    // What the action appends to the content stream.
    std::string Written(const std::function<void()>& AAction) {
        // A new page's stream already holds its opening font selection, so only what lies past the
        // old length belongs to the action.
        size_t before = Canvas->Contents()->Stream().size();
        AAction();
        return Canvas->Contents()->Stream().substr(before);
    }
};

// Lengths are multiplied by 0.75 and y is turned over against the page height of 842: LineTo(100,
// 100) gives x 75 and y 842 - 75 = 767. Dash patterns and the text matrix are written unscaled.
TEST_F(CanvasFixture, OperatorsConvertDrawingUnitsToPoints) {
    struct TCase {
        std::function<void(TPdfCanvas&)> Action;
        const char* Text;
    } cases[] = {
        {[](TPdfCanvas& c) { c.SetLineWidth(1); }, "0.75 w\n"},
        {[](TPdfCanvas& c) { c.MoveTo(0, 0); }, "0 842 m\n"},
        {[](TPdfCanvas& c) { c.LineTo(100, 100); }, "75 767 l\n"},
        {[](TPdfCanvas& c) { c.Rectangle(10, 20, 30, -40); }, "7.5 827 22.5 -29.9925 re\n"},
        {[](TPdfCanvas& c) { c.CurveToC(0, 0, 100, 0, 100, 100); }, "0 842 75 842 75 767 c\n"},
        {[](TPdfCanvas& c) { c.SetDash({}, 0); }, "[] 0 d\n"},
        {[](TPdfCanvas& c) {
             c.SetDash({3, 2}, 1);
         },
         "[3 2 ] 1 d\n"},
        {[](TPdfCanvas& c) {
             // A pattern with a zero length comes out as an empty array, yet its phase is still
             // written.
             c.SetDash({0, 2}, 1);
         },
         "[] 1 d\n"},
        {[](TPdfCanvas& c) { c.SetRGBFillColor(0xFF0000); }, "1 0 0 rg\n"},
        {[](TPdfCanvas& c) { c.SetRGBFillColor(0xC0C0C0); },
         "0.752941176470588 0.752941176470588 0.752941176470588 rg\n"},
        {[](TPdfCanvas& c) { c.SetRGBStrokeColor(-5); }, "0 0 0 RG\n"},
        {[](TPdfCanvas& c) { c.SetLineCap(lcRound_End); }, "1 J\n"},
        {[](TPdfCanvas& c) { c.SetLineJoin(ljBevelJoin); }, "2 j\n"},
        {[](TPdfCanvas& c) { c.ClosepathEofillStroke(); }, "b*\n"},
        {[](TPdfCanvas& c) { c.ShowText("a(b)"); }, "(a\\(b\\)) Tj\n"},
        {[](TPdfCanvas& c) { c.TextOut(100, 200, "Göteborg"); },
         "BT\n75 692 Td\n(G\xF6teborg) Tj\nET\n"},
        {[](TPdfCanvas& c) { c.SetTextMatrix(1, 0, 0, 1, 10, 20); }, "1 0 0 1 10 20 Tm\n"},
    };
    // The cases run in order on one canvas, so state set by one is still there for the next.
    for (const TCase& c : cases)
        EXPECT_EQ(Written([&] { c.Action(*Canvas); }), c.Text) << c.Text;
}

TEST_F(CanvasFixture, TextStateChangesAreWrittenOnce) {
    EXPECT_EQ(Written([&] { Canvas->SetCharSpace(0); }), "");
    EXPECT_EQ(Written([&] { Canvas->SetCharSpace(2); }), "1.5 Tc\n");
    EXPECT_THROW(Canvas->SetCharSpace(400), EPdfInvalidValue);
    // 10 units are 7.5 points, which the new page has already selected with /F0, so nothing is
    // written.
    EXPECT_EQ(Written([&] { Canvas->SetFont("Arial", 10); }), "");
    EXPECT_EQ(Written([&] { Canvas->SetFont("Arial", 12); }), "/F0 9 Tf\n");
    EXPECT_EQ(Written([&] { Canvas->SetFont("Arial", 12); }), "");
    EXPECT_EQ(Written([&] { Canvas->SetFont("Times-Bold", 12); }), "/F1 9 Tf\n");
    EXPECT_THROW(Canvas->SetFont("Verdana", 12), std::runtime_error);
    EXPECT_EQ(Canvas->Attribute().HorizontalScaling(), 100);
}

// The x of the text is (100 + 92) * 0.75 = 144 and its baseline 842 - (200 + 8.5) * 0.75 =
// 685.625. The clip path is set between q and Q, so it ends with this text.
TEST_F(CanvasFixture, TextRectPutsTheBaselineBelowTheTop) {
    std::string text = Written([&] {
        Canvas->TextRect({100, 200, 300, 250}, "Hej", paCenter, true);
    });
    // Centred: (200 - 15) / 2 rounds to 92 (halves to even); the baseline 8.5 below the top.
    EXPECT_EQ(text, "q\n75 692 m\n75 654.5 l\n225 654.5 l\n225 692 l\nh\nW\nn\nBT\n144 "
                    "685.625 Td\n(Hej) Tj\nET\nQ\n");
}

TEST_F(CanvasFixture, MultilineTextWrapsAtWords) {
    Canvas->SetLeading(12);
    std::string text = Written([&] {
        Canvas->MultilineTextRect({0, 0, 40, 100}, "Hej hej hej", true);
    });
    // The space at the break stays on the upper line. T* moves down by the leading, which is why
    // it is set first.
    EXPECT_NE(text.find("(Hej hej ) Tj\nT*\n(hej) Tj\n"), std::string::npos) << text;
    // The index counts from 1 and is moved past each returned word and its trailing space; at the
    // end of the text the result is empty.
    int index = 1;
    EXPECT_EQ(TPdfCanvas::GetNextWord("ab cd", index), "ab ");
    EXPECT_EQ(TPdfCanvas::GetNextWord("ab cd", index), "cd");
    EXPECT_EQ(TPdfCanvas::GetNextWord("ab cd", index), "");
}

TEST_F(CanvasFixture, PageSizeAndXObjectErrors) {
    EXPECT_EQ(Canvas->PageWidth(), 596);
    EXPECT_EQ(Canvas->PageHeight(), 842);
    Canvas->SetPageWidth(600);
    EXPECT_EQ(Canvas->PageWidth(), 600);
    try {
        Canvas->DrawXObject(0, 0, 10, 10, "Im9");
        FAIL();
    } catch (const EPdfInvalidValue& e) {
        EXPECT_STREQ(e.what(), "DrawXObject --XObject not found: Im9");
    }
}

// The radii are 75 and 37.5 points and the control points lie 0.55 of a radius from the axis
// points: 804.5 + 37.5 * 0.55 = 825.125. The whole stream is compared here, so the page's font
// selection leads it.
TEST(PdfCanvasEllipse, FourCurvesWithTheQuarterConstant) {
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    doc.Canvas()->Ellipse(0, 0, 200, 100);
    EXPECT_EQ(doc.Canvas()->Contents()->Stream(),
              "/F0 7.5 Tf\n0 804.5 m\n0 825.125 33.75 842 75 842 c\n116.25 842 150 825.125 150 "
              "804.5 c\n150 783.875 116.25 767 75 767 c\n33.75 767 0 783.875 0 804.5 c\n");
}

} // namespace
