// The document writer: object numbering, file layout, fonts by name, XObjects and saving.
#include "PdfTestUtil.h"

#include "graphics/pdf/QvGDIPdfCanvas.h"
#include "graphics/pdf/QvGDIPdfDoc.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Builds the smallest document that can be saved: without a page, SaveToString throws. The
// document stays open, so callers can save it again.
std::string OnePage(TPdfDoc& ADoc) {
    ADoc.NewDoc();
    ADoc.AddPage();
    return ADoc.SaveToString();
}

// Object 1 is the catalog, 2 the info, 3 the page tree, 4 the page and 6 its font, which leaves 5
// for the content stream. Other tests build on these numbers: the next object created gets number
// 7.
TEST(PdfDoc, ANewPageGivesSixObjectsInTheirOrder) {
    TPdfDoc doc;
    std::string pdf = OnePage(doc);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(pdf.rfind("%PDF-1.2 \r\n1 0 obj\r\n", 0), 0u);
    EXPECT_NE(pdf.find("1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n>>"), std::string::npos);
    EXPECT_NE(pdf.find("/Producer (QvPdf version 0.9)\r\n/CreationDate (D:"), std::string::npos);
    EXPECT_NE(pdf.find("3 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids [4 0 R ]\r\n/Count 1\r\n>>"),
              std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [0 0 596 842 ]\r\n/Resources <<\r\n/Font <<\r\n/F0 6 0 R"),
              std::string::npos);
    EXPECT_NE(pdf.find("/ProcSet [/PDF /Text /ImageC ]"), std::string::npos);
    EXPECT_NE(pdf.find("stream\r\n/F0 7.5 Tf\n\nendstream"), std::string::npos);
    EXPECT_NE(pdf.find("6 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Encoding "
                       "/WinAnsiEncoding\r\n/FirstChar 32\r\n/LastChar 255\r\n/BaseFont "
                       "/Helvetica\r\n/Name /F0\r\n>>"),
              std::string::npos);
    // Size is 7 for six objects because the cross-reference table also counts the free entry 0.
    EXPECT_NE(pdf.find("trailer\r\n<<\r\n/Size 7\r\n/Root 1 0 R\r\n/Info 2 0 R\r\n>>"),
              std::string::npos);
    EXPECT_EQ(pdf.find("/Widths"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

TEST(PdfDoc, CrossReferenceRowsPointAtTheirObjects) {
    TPdfDoc doc;
    std::string pdf = OnePage(doc);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\r\n(\\d+)\r\n%%EOF\r\n$")));
    size_t xref = std::stoul(m[1]);
    // The header is 11 bytes long, "xref" and "0 7" each with its CR LF, so the first row starts
    // 11 bytes on.
    ASSERT_EQ(pdf.compare(xref, 11, "xref\r\n0 7\r\n"), 0);
    size_t row = xref + 11;
    EXPECT_EQ(pdf.substr(row, 20), "0000000000 65535 f\r\n");
    for (int n = 1; n < 7; ++n) {
        // Each row is exactly 20 bytes, a ten-digit offset and ten more characters, so row n is
        // found by multiplication.
        std::string entry = pdf.substr(row + 20 * n, 20);
        ASSERT_EQ(entry.size(), 20u);
        EXPECT_EQ(entry.substr(10), " 00000 n\r\n");
        size_t offset = std::stoul(entry.substr(0, 10));
        // Eight characters cover "1 0 obj" and its CR only while the object number has one digit;
        // the count has to grow with a tenth object.
        EXPECT_EQ(pdf.compare(offset, 8, std::to_string(n) + " 0 obj\r"), 0) << n;
    }
}

// Only ModDate is cut out before comparing. The creation date, the object numbers and the offsets
// must therefore come out the same in both saves.
TEST(PdfDoc, SavingTwiceDiffersOnlyInTheModificationDate) {
    TPdfDoc doc;
    std::string first = OnePage(doc);
    std::string second = doc.SaveToString();
    std::regex date("ModDate \\(D:\\d{14}\\)");
    EXPECT_EQ(std::regex_replace(first, date, ""), std::regex_replace(second, date, ""));
}

// A page's content of more than a few hundred bytes is written deflated; the page object
// keeps its plain content, the file stays valid and its text readable.
TEST(PdfDoc, LongContentStreamsAreWrittenDeflated) {
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    for (int i = 0; i < 40; ++i)
        doc.Canvas()->TextOut(50, 50 + 15 * i, "Rad " + std::to_string(i) + " Fraktsedel");
    // Copied before saving, so that the later comparison shows whether the save changed the page's
    // own content.
    const std::string plain = doc.Canvas()->Contents()->Stream();
    ASSERT_GT(plain.size(), 1000u);
    std::string pdf = doc.SaveToString();
    EXPECT_EQ(doc.Canvas()->Contents()->Stream(), plain);
    EXPECT_NE(pdf.find("/Filter [/FlateDecode ]"), std::string::npos);
    EXPECT_EQ(pdf.find("Fraktsedel"), std::string::npos);
    // The entire file, with its other objects and table, is smaller than the plain content alone.
    EXPECT_LT(pdf.size(), plain.size());
    std::regex date("ModDate \\(D:\\d{14}\\)"); // a second save writes the same bytes
    EXPECT_EQ(std::regex_replace(doc.SaveToString(), date, ""), std::regex_replace(pdf, date, ""));
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    // The skip comes last so that the checks above also run on machines without the tool.
    if (!zvpdftest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
    zvpdftest::TTempFile file("deflated.pdf");
    file.Write(pdf);
    zvpdftest::TToolResult text = zvpdftest::RunTool("pdftotext '" + file.Path.string() + "' -");
    EXPECT_NE(text.Out.find("Rad 39 Fraktsedel"), std::string::npos) << text.Out;
}

TEST(PdfDoc, SavingIntoALongerStreamLeavesNoTail) {
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    // The stream starts out longer than the document, so a save that only overwrote its beginning
    // would leave tildes after the end marker.
    rtl::TMemoryStream stream(std::string(100000, '~'));
    doc.SaveToStream(stream);
    EXPECT_EQ(stream.DataString().substr(stream.DataString().size() - 7), "%%EOF\r\n");
    EXPECT_EQ(stream.DataString().find('~'), std::string::npos);
}

// Asking for a font creates it in the document, but a page lists it among its resources only after
// SetFont has selected it. An unknown name throws.
TEST(PdfDoc, FontsAreCreatedByNameOnFirstUse) {
    TPdfDoc doc;
    EXPECT_THROW(doc.GetFont("Arial"), EPdfInvalidOperation);
    doc.NewDoc();
    doc.AddPage();
    try {
        doc.GetFont("Verdana");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CreateFont --InvalidFontName:Verdana");
    }
    TPdfFont* bold = doc.GetFont("Arial-Bold");
    // F0 already belongs to the font that AddPage selected.
    EXPECT_EQ(bold->ResourceName(), "F1");
    EXPECT_EQ(doc.GetFont("Arial-Bold"), bold);
    EXPECT_NE(doc.GetFont("arial-bold"), bold); // exact names in the list, any case in the registry
    std::string pdf = doc.SaveToString();
    // Bold would be object 7, the first number after the six of a one-page document.
    EXPECT_EQ(pdf.find("/F1 7 0 R"), std::string::npos); // not selected on the page
    doc.Canvas()->SetFont("Arial-Bold", 12);
    EXPECT_NE(doc.SaveToString().find("/F1 7 0 R"), std::string::npos);
}

// The first page and what it brings take numbers 4 to 6, so the second page becomes object 7.
TEST(PdfDoc, PagesFollowRegistrationOrder) {
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    doc.AddPage();
    std::string pdf = doc.SaveToString();
    EXPECT_NE(pdf.find("/Kids [4 0 R 7 0 R ]\r\n/Count 2"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

TEST(PdfDoc, StateErrorsNameTheOperation) {
    TPdfDoc doc;
    // Returns the text of the exception, or an empty string when nothing is thrown, so a missing
    // error fails the comparison instead of passing unnoticed.
    auto message = [](auto AAction) {
        try {
            AAction();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { doc.SaveToString(); }), "SaveToStream --there is no document to save.");
    EXPECT_EQ(message([&] { doc.Canvas(); }), "GetCanvas --Document is null");
    EXPECT_EQ(message([&] { doc.Info(); }), "GetInfo --this method can not use this state..");
    EXPECT_EQ(message([&] { doc.AddPage(); }), "AddPage --current pages null.");
    // The calls above need a document that does not exist yet. From here on there is one, but
    // without a page, and saving fails for that reason instead.
    doc.NewDoc();
    EXPECT_EQ(message([&] { doc.SaveToString(); }), "GetPage --the Page is nil");
    EXPECT_EQ(message([&] { doc.OutlineRoot(); }), "GetOutlineRoot --not use outline mode..");
}

// Virtual mode offers a canvas without NewDoc or AddPage. The path operators are accepted but
// leave the stream as it was.
TEST(PdfDoc, VirtualModeWritesOnlyTheFirstFontSelection) {
    TPdfDoc doc;
    doc.SetVirtualMode();
    doc.Canvas()->MoveTo(0, 0);
    doc.Canvas()->LineTo(10, 10);
    doc.Canvas()->Stroke();
    EXPECT_EQ(doc.Canvas()->Contents()->Stream(), "/F0 7.5 Tf\n");
}

TEST(PdfDoc, XObjectsAreRegisteredUnderUniqueNames) {
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    // Each call makes a new object with the Type and Subtype entries that AddXObject accepts;
    // ownership passes to the document.
    auto image = [&] {
        auto x = std::make_unique<TPdfImage>(doc.Xref());
        x->Attributes().AddNameItem("Type", "XObject");
        x->Attributes().AddNameItem("Subtype", "Image");
        return x;
    };
    doc.AddXObject("Im0", image());
    // Counted after the first image is in, so the refused duplicate must leave the number
    // unchanged.
    size_t objects = doc.Xref()->ItemCount();
    EXPECT_THROW(doc.AddXObject("Im0", image()), std::runtime_error);
    EXPECT_EQ(doc.Xref()->ItemCount(), objects); // a refused XObject is not written
    // The name Im1 is free, so the refusal comes from the object itself, which lacks the Type and
    // Subtype entries set by the helper above.
    auto form = std::make_unique<TPdfImage>(doc.Xref());
    EXPECT_THROW(doc.AddXObject("Im1", std::move(form)), std::runtime_error);
    ASSERT_NE(doc.GetXObject("Im0"), nullptr);
    // Names are looked up with exact case.
    EXPECT_EQ(doc.GetXObject("im0"), nullptr);
}

TEST(PdfDoc, InfoTextsAndDates) {
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    // Texts go in and come back as UTF-8, while the file holds one byte for each such letter: Å is
    // written as C5, and parentheses are escaped with a backslash.
    doc.Info()->SetTitle("Fraktsedel Göteborg");
    doc.Info()->SetAuthor("Åsa (test)");
    EXPECT_EQ(doc.Info()->Title(), "Fraktsedel Göteborg");
    EXPECT_GT(doc.Info()->CreationDate(), 40000);
    std::string pdf = doc.SaveToString();
    EXPECT_NE(pdf.find("/Author (\xC5sa \\(test\\))"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

TEST(PdfDoc, SaveToFileReplacesTheFileWhole) {
    zvpdftest::TTempFile file("out.pdf");
    // The old content is longer than the new document, so any part of it left behind would show up
    // as tildes.
    file.Write(std::string(50000, '~'));
    TPdfDoc doc;
    doc.NewDoc();
    doc.AddPage();
    doc.SaveToFile(file.Path.string());
    // Binary mode keeps the CR LF pairs as they are, which the seven-byte check of the ending
    // relies on.
    std::ifstream in(file.Path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.rfind("%PDF-1.2", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "%%EOF\r\n");
    EXPECT_EQ(bytes.find('~'), std::string::npos);
}

} // namespace
