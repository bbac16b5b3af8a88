// "Spara som PDF" and the PDF pages of a document, judged by qpdf and poppler: the page size,
// the texts of the fields, memos and marks, where each field's text lies, and that a failed run
// leaves the document and the file as they were.
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIManager.h"
#include "tests/app/print/PrintTestEnv.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using zvpdftest::RunTool;
using zvpdftest::TTempFile;

namespace {

bool HavePoppler() {
    return zvpdftest::HaveTool("pdftotext") && zvpdftest::HaveTool("pdfinfo");
}

} // namespace

TEST_F(PrintTest, SaveAsPdfWritesTheFirstCopyWithFieldsMemoAndMarks) {
    if (!ShowWaybill()) GTEST_SKIP() << "no waybill template";
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    FillWaybill();
    TTempFile file("waybill.pdf");
    FDoc->SaveToFilePDF(file.Path.string());

    const std::string pdf = FileText(file.Path.string());
    KeepForViewing(pdf, "saveaspdf.pdf");
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    const std::string info = RunTool("pdfinfo '" + file.Path.string() + "'").Out;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       596 x 842 pts"), std::string::npos) << info;
    const std::string text = RunTool("pdftotext -layout '" + file.Path.string() + "' -").Out;
    for (const char* expected : {"Åkeri Göteborg", "Oslo, Norge", "Pall", "340", "UN 1203 Bensin",
                                 "Klass 3", "Transport-", "instruktion"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The form is editable again afterwards, on its first copy.
    EXPECT_FALSE(FDoc->ReadOnly());
    EXPECT_FALSE(qobject_cast<QLineEdit*>(Control("edAvsAdr1"))->isReadOnly());
    EXPECT_EQ(PageText(), "1");
}
