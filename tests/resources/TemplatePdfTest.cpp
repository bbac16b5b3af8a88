// The templates painted into a PDF as the program saves a page: qpdf accepts each file, the page
// is A4, and the form's own captions (Swedish letters included) come back from pdftotext.
#include "tests/graphics/pdf/PdfTestUtil.h"
#include "tests/resources/TemplateTestEnv.h"
#include "tools/svg2pdf/Svg2Pdf.h"

#include "graphics/services/QvGDIServices.h"

namespace {

using zvpdftest::RunTool;

TEST(TemplatePdf, EachDocumentTemplateGivesAValidA4PdfWithItsCaptions) {
    if (!zvpdftest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
    QvGDIRegisterServices();
    const struct {
        const char* File;
        std::vector<std::string> Texts;
    } cases[] = {
        {"QvWaybill.svg", {"FRAKTSEDEL", "Avsändare", "Godsmärkning", "Bruttovikt", "Summa"}},
        {"QvCMR.svg", {"INTERNATIONELL FRAKTSEDEL", "Fraktförare", "Consignee", "Särskilda"}},
        {"QvDeliveryNote.svg", {"FÖLJESEDEL", "Leveransadress", "Märkning", "Antal"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> messages;
        std::string pdf;
        ASSERT_TRUE(SvgToPdf({TemplateFolder() + c.File}, pdf, messages)) << c.File;
        EXPECT_TRUE(messages.empty()) << c.File << ": " << messages.front();
        EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf)) << c.File;
        zvpdftest::TTempFile file("template.pdf");
        file.Write(pdf);
        const std::string info = RunTool("pdfinfo '" + file.Path.string() + "'").Out;
        EXPECT_NE(info.find("596 x 842 pts"), std::string::npos) << c.File << info;
        const std::string text = RunTool("pdftotext -layout '" + file.Path.string() + "' -").Out;
        for (const std::string& t : c.Texts)
            EXPECT_NE(text.find(t), std::string::npos) << c.File << ": " << t;
    }
}

} // namespace
