// "Spara som PDF" and the PDF pages of a document, judged by qpdf and poppler: the page size,
// the texts of the fields, memos and marks, where each field's text lies, and that a failed run
// leaves the document and the file as they were.
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "tests/app/print/PrintTestEnv.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using zvpdftest::RunTool;
using zvpdftest::TTempFile;

namespace {

// Takes a filled waybill through the ways of making a PDF, as a file, as one stream per copy and
// as a chosen set of pages, and reads the results back with outside tools. Every test shows the
// waybill before filling it, and exports only then, because the checks search for the words
// FillWaybill typed. Streams are written to a temporary file first, since the tools are given a
// path. Tests that read pages back are skipped where pdftotext or pdfinfo is lacking; the failure
// test needs neither.
bool HavePoppler() {
    return zvpdftest::HaveTool("pdftotext") && zvpdftest::HaveTool("pdfinfo");
}

} // namespace

TEST_F(PrintTest, SaveAsPdfWritesTheFirstCopyWithFieldsMemoAndMarks) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    FillWaybill();
    TTempFile file("waybill.pdf");
    FDoc->SaveToFilePDF(file.Path.string());

    const std::string pdf = FileText(file.Path.string());
    KeepForViewing(pdf, "saveaspdf.pdf");
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    const std::string info = RunTool("pdfinfo '" + file.Path.string() + "'").Out;
    // The search includes pdfinfo's column padding, so the spaces are part of what must match.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // A4 is about 595.3 by 841.9 points; the page is expected in whole points, with the width just
    // above that.
    EXPECT_NE(info.find("Page size:       596 x 842 pts"), std::string::npos) << info;
    const std::string text = RunTool("pdftotext -layout '" + file.Path.string() + "' -").Out;
    // The -layout option keeps the words of one line together, so phrases such as "UN 1203 Bensin"
    // can be found whole. "Transport-" and "instruktion" are sought apart because the word is
    // hyphenated.
    for (const char* expected : {"Åkeri Göteborg", "Oslo, Norge", "Pall", "340", "UN 1203 Bensin",
                                 "Klass 3", "Transport-", "instruktion"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The form is editable again afterwards, on its first copy.
    EXPECT_FALSE(FDoc->ReadOnly());
    EXPECT_FALSE(qobject_cast<QLineEdit*>(Control("edAvsAdr1"))->isReadOnly());
    EXPECT_EQ(PageText(), "1");
}

TEST_F(PrintTest, EveryCopyIsItsOwnPdfDocument) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    FillWaybill();
    const std::vector<QByteArray> streams = FDoc->SaveToStreamPDF();
    ASSERT_EQ(streams.size(), 4u);
    // Indexed by copy: text i must occur in stream i, so streams returned in another order fail
    // here.
    const char* marks[4] = {"underlag)", "kvitto", "Mottagarens", "Avsändarens"};
    for (int i = 0; i < 4; ++i) {
        const std::string pdf = streams[i].toStdString();
        EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf)) << i;
        TTempFile file("copy.pdf");
        file.Write(pdf);
        const std::string text = RunTool("pdftotext '" + file.Path.string() + "' -").Out;
        EXPECT_NE(text.find(marks[i]), std::string::npos) << i << "\n" << text;
        EXPECT_NE(text.find("Åkeri Göteborg"), std::string::npos) << i;
    }
    // Making the streams goes through all four copies, so the drawing has to be put back on the
    // first.
    EXPECT_EQ(PageText(), "1");
}

TEST_F(PrintTest, FieldTextsLieInTheirEditsBoxes) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    FillWaybill();
    TTempFile file("boxes.pdf");
    FDoc->SaveToFilePDF(file.Path.string());
    const std::string html = RunTool("pdftotext -bbox '" + file.Path.string() + "' -").Out;
    // Each filled field's words, in points, against its placeholder's box (drawing units at 96
    // per inch; a point is 0.75 of one).
    struct TField {
        const char* Name;
        // Must be a single word, because -bbox writes one element per word: "Åkeri" stands for
        // "Åkeri Göteborg".
        const char* Word;
    };
    for (const TField& f :
         {TField{"edAvsAdr1", "Åkeri"}, TField{"edAvsAdr2", "Hamngatan"}, TField{"edC1R1", "Pall"},
          TField{"edC2R1", "12"}, TField{"edC6R1", "340"}, TField{"edC4R2", "Skruv"}}) {
        auto* placeholder = dynamic_cast<TQvGDIControlObject*>(FView->SVG()->Find(f.Name));
        ASSERT_NE(placeholder, nullptr) << f.Name;
        // Both sides measure y downwards from the top of the page, so scaling is enough. An edit
        // at x 100 with width 200 has to hold its word between 75 and 225 points.
        const double x1 = placeholder->X(0) * 0.75, y1 = placeholder->Y(0) * 0.75;
        const double x2 = x1 + placeholder->Width()->GetAsFloat() * 0.75;
        const double y2 = y1 + placeholder->Height()->GetAsFloat() * 0.75;
        // The brackets on both sides force a whole-word match, so "12" does not hit the "1203" of
        // the memo.
        const std::string tag = std::string(">") + f.Word + "</word>";
        const size_t at = html.find(tag);
        ASSERT_NE(at, std::string::npos) << f.Word;
        // The coordinates stand in the opening tag ahead of the word, hence the search backwards
        // from the match.
        const size_t start = html.rfind("<word", at);
        double wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
        // Fewer than four values read would leave some corners at 0 and make the comparisons below
        // meaningless.
        ASSERT_EQ(std::sscanf(html.c_str() + start,
                              "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &wx1,
                              &wy1, &wx2, &wy2),
                  4)
            << html.substr(start, 100);
        // Each side gets one point of slack, so small differences in rounding and glyph boxes do
        // not fail the test.
        EXPECT_GE(wx1, x1 - 1) << f.Name;
        EXPECT_GE(wy1, y1 - 1) << f.Name;
        EXPECT_LE(wx2, x2 + 1) << f.Name;
        EXPECT_LE(wy2, y2 + 1) << f.Name;
    }
}

TEST_F(PrintTest, AFailedPdfRunLeavesDocumentAndFileAsTheyWere) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    FillWaybill();
    TTempFile file("kept.pdf");
    file.Write("the old file");
    // Page numbers count from 0, and 2 is the second page asked for below. Page 0 therefore comes
    // first and the run breaks off halfway, which is the case where a half-written file could
    // replace the old one.
    FDoc->FFailOnPage = 2;
    EXPECT_THROW(FDoc->SavePagesToFilePDF(file.Path.string(), {0, 2}), std::exception);
    EXPECT_EQ(FileText(file.Path.string()), "the old file");
    EXPECT_FALSE(FDoc->ReadOnly());
    EXPECT_EQ(PageText(), "1");
    // Pages the document lacks are refused before anything is painted.
    EXPECT_THROW(FDoc->PdfOfPages({4}), std::exception);
    // An empty list is refused as well. The 4 above is one past the last copy, as the four copies
    // are numbered 0 to 3.
    EXPECT_THROW(FDoc->PdfOfPages({}), std::exception);
}

TEST_F(PrintTest, ChosenPagesAndCopiesMakeOneDocument) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    FillWaybill();
    // Set before the export, so that the last check can tell a restored state from one that is
    // simply made editable after each run.
    FDoc->SetReadOnly(true);
    TTempFile file("pages.pdf");
    FDoc->SavePagesToFilePDF(file.Path.string(), {1, 2}, 2);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(FileText(file.Path.string())));
    const std::string info = RunTool("pdfinfo '" + file.Path.string() + "'").Out;
    EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
    // Two pages printed twice come out in the order 1, 2, 1, 2, so the third page is copy 1 again,
    // whose mark is "kvitto". Grouped as 1, 1, 2, 2 it would be copy 2.
    const std::string third = RunTool("pdftotext -f 3 -l 3 '" + file.Path.string() + "' -").Out;
    EXPECT_NE(third.find("kvitto"), std::string::npos) << third;
    EXPECT_TRUE(FDoc->ReadOnly()); // a read-only document stays read-only
}
