// The standard fonts: registry, dictionaries and widths.
#include "graphics/pdf/QvGDIPdfCanvas.h"
#include "graphics/pdf/QvGDIPdfFonts.h"

#include <gtest/gtest.h>

namespace {

// Looks fonts up by name, compares the width tables with known metrics, and measures text on a
// canvas. The tables hold one width for each code page byte from 32 up, so a code is read at index
// code minus 32, in thousandths of the font size. Canvas measuring sums such widths and scales
// them by the current size: "Hej" in the font a new page starts with is 722 + 556 + 222 = 1500,
// which gives 15 at size 10. The script face stands apart from the name lookup and is built
// directly on a document's object table.
TEST(PdfFonts, TheTwelveNamesAreFoundInAnyCase) {
    for (const char* name :
         {"FixedWidth", "FixedWidth-Bold", "FixedWidth-Italic", "FixedWidth-BoldItalic", "Arial",
          "Arial-Bold", "Arial-Italic", "Arial-BoldItalic", "Times-Roman", "Times-Bold",
          "Times-Italic", "Times-BoldItalic", "ARIAL-bold"})
        EXPECT_NE(FindPdfFontClass(name), nullptr) << name;
    // A bare family name is not a key: Times needs its style suffix, as in Times-Roman.
    EXPECT_EQ(FindPdfFontClass("Times"), nullptr);
    EXPECT_EQ(FindPdfFontClass("Script"), nullptr);
}

TEST(PdfFonts, WidthsMatchTheStandardMetrics) {
    struct TRow {
        int Code;
        int32_t Helv, HelvBold, Times, TimesBold, TimesItalic;
    } rows[] = {{32, 278, 278, 250, 250, 250},  {39, 191, 238, 180, 278, 214},
                {64, 1015, 975, 921, 930, 920}, {65, 667, 722, 722, 722, 611},
                {97, 556, 556, 444, 500, 500},  {105, 222, 278, 278, 278, 278},
                {197, 667, 722, 722, 722, 611}, {214, 778, 778, 722, 778, 722},
                {229, 556, 556, 444, 500, 500}, {246, 556, 611, 500, 500, 500},
                {128, 556, 556, 500, 500, 500}, {160, 278, 278, 250, 250, 250},
                {173, 333, 333, 333, 333, 333}};
    // Code 65 is read at index 33. The rows mix ASCII with accented letters, the euro sign (128),
    // the no-break space (160) and the soft hyphen (173).
    for (const TRow& r : rows) {
        EXPECT_EQ(ARIAL_W_ARRAY[r.Code - 32], r.Helv) << r.Code;
        EXPECT_EQ(ARIAL_BOLD_W_ARRAY[r.Code - 32], r.HelvBold) << r.Code;
        EXPECT_EQ(TIMES_ROMAN_W_ARRAY[r.Code - 32], r.Times) << r.Code;
        EXPECT_EQ(TIMES_BOLD_W_ARRAY[r.Code - 32], r.TimesBold) << r.Code;
        EXPECT_EQ(TIMES_ITALIC_W_ARRAY[r.Code - 32], r.TimesItalic) << r.Code;
    }
    // The slanted face has the upright widths, so the rows need no column for it.
    EXPECT_EQ(ARIAL_ITALIC_W_ARRAY, ARIAL_W_ARRAY);
    // Codes without a printable character keep an entry of 0, so the index rule holds for the
    // codes after them.
    for (int code : {127, 129, 141, 143, 144, 157})
        EXPECT_EQ(ARIAL_W_ARRAY[code - 32], 0) << code;
    for (int code = 32; code < 256; ++code) {
        bool unused =
            code == 127 || code == 129 || code == 141 || code == 143 || code == 144 || code == 157;
        EXPECT_EQ(FIXED_WIDTH_BOLD_W_ARRAY[code - 32], unused ? 0 : 600) << code;
    }
}

TEST(PdfFonts, TextMeasuresWithTheCurrentFont) {
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    TPdfCanvas& canvas = *doc.Canvas();
    EXPECT_FLOAT_EQ(canvas.TextWidth("Hej"), 15);
    EXPECT_FLOAT_EQ(canvas.TextWidth(" "), 2.78f);
    EXPECT_FLOAT_EQ(canvas.TextWidth(""), 0);
    // The euro sign, dashes and curly quotes measure their WinAnsi widths.
    EXPECT_FLOAT_EQ(canvas.TextWidth("€–”"), 5.56f + 5.56f + 3.33f);
    // This width is not scaled by a font size: 556 here, where the canvas at size 10 gives 5.56.
    EXPECT_EQ(doc.GetFont("Arial")->GetCharWidth("a€", 2), 556);
    canvas.SetFont("FixedWidth", 10);
    EXPECT_FLOAT_EQ(canvas.TextWidth("ab c"), 24);
    // Each character is 6 wide at size 10, so three take 18 of the 18.5 and a fourth would need
    // 24.
    EXPECT_EQ(canvas.MeasureText("abcdef", 18.5f), 3);
}

TEST(PdfFonts, TheScriptFaceWritesWidthsAndADescriptor) {
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    TPdfScript script(doc.Xref(), "Script");
    EXPECT_EQ(script.CharWidth(32), 323);
    EXPECT_EQ(script.CharWidth(145), 222);
    EXPECT_NE(script.Data()->PdfArrayByName("Widths"), nullptr);
    auto* desc = script.Data()->PdfDictionaryByName("FontDescriptor");
    // ASSERT ends the test on null, before the next line reads through the pointer.
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->PdfNumberByName("MissingWidth")->Value(), 202);
}

} // namespace
