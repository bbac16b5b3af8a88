// The drawing text model: bodies, paragraphs, runs and fonts over DrawingML text, and chart
// texts switching between rich text and cell references; judged on the element text written.
#include "spreadsheet/api/drawing/XLSDrwText5.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/schema/chart/ChartData.h"
#include "spreadsheet/schema/dml/DmlText.h"
#include "tests/spreadsheet/schema/dml/DmlFragmentTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace xls;
using namespace dmltest;

// A chart text body (c:rich) read from AXml and written back.
struct TRich {
    explicit TRich(const std::string& AXml) {
        Frag.Doc.LoadFromString(Declared(AXml.substr(0, 7) + " " + kC + AXml.substr(7)));
    }
    dml::TCT_TextBody* Body() { return Frag.Doc.Root().FC_Rich.get(); }
    std::string Xml() { return Plain(Frag.Doc.SaveToString()); }
    TFragment Frag;
};

TEST(DrwText, PlainTextJoinsParagraphsWithCarriageReturns) {
    TRich r("<c:rich><a:bodyPr/><a:p><a:r><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r></a:p><a:p/>"
            "<a:p><a:pPr algn=\"ctr\"/><a:r><a:t>c</a:t></a:r></a:p></c:rich>");
    TXLSDrwTextBody body(r.Body());
    EXPECT_EQ(body.PlainText(), "ab\r\rc");
    EXPECT_EQ(body.Paras().Items(2)->Align(), xdtaCentre);
    EXPECT_EQ(body.Paras().Items(0)->Align(), xdtaLeft); // no paragraph properties
    body.Paras().Items(0)->SetAlign(xdtaRight);
    EXPECT_NE(r.Xml().find("<a:p><a:pPr algn=\"r\"/><a:r><a:t>a</a:t>"), std::string::npos)
        << r.Xml();
    body.Paras().Clear();
    EXPECT_EQ(body.PlainText(), "");
    EXPECT_EQ(r.Xml(), "<c:rich><a:bodyPr/></c:rich>");
}

TEST(DrwText, WrittenTextStaysInOneRun) {
    TRich r("<c:rich><a:bodyPr/><a:p><a:r><a:t>old</a:t></a:r></a:p><a:p/></c:rich>");
    TXLSDrwTextBody body(r.Body());
    body.SetPlainText("one\rtwo");
    ASSERT_EQ(body.Paras().Count(), 1);
    ASSERT_EQ(body.Paras().Items(0)->Runs().Count(), 1);
    EXPECT_EQ(body.PlainText(), "one\rtwo");
    // Read back from the written text, the carriage return is kept.
    TRich again(Plain(r.Frag.Doc.SaveToString()));
    EXPECT_EQ(TXLSDrwTextBody(again.Body()).PlainText(), "one\rtwo");
}

TEST(DrwText, RunsTurnIntoBreaksAndBack) {
    TRich r("<c:rich><a:bodyPr/><a:p><a:r><a:rPr b=\"1\"/><a:t>x</a:t></a:r><a:fld id=\"{1}\" "
            "type=\"slidenum\"><a:t>3</a:t></a:fld></a:p></c:rich>");
    TXLSDrwTextBody body(r.Body());
    TXLSDrwTextRuns& runs = body.Paras().Items(0)->Runs();
    EXPECT_EQ(runs.Items(1)->Text(), ""); // a field
    EXPECT_EQ(runs.Items(1)->Font(), nullptr);
    runs.Items(0)->SetText("\rx");
    EXPECT_EQ(runs.Items(0)->Text(), "\r");
    EXPECT_TRUE(runs.Items(0)->Font()->Bold()); // the properties went with it
    runs.Delete(1);
    runs.AddLineBreak(runs.Items(0));
    runs.Items(0)->SetText("y");
    EXPECT_EQ(r.Xml(), "<c:rich><a:bodyPr/><a:p><a:r><a:rPr b=\"1\"/><a:t>y</a:t></a:r><a:br>"
                       "<a:rPr b=\"1\"/></a:br></a:p></c:rich>");
    EXPECT_EQ(body.PlainText(), "y\r");
}

// New runs copy the last font; a default font counts only once it was changed.
TEST(DrwText, AddTextTakesTheLastFont) {
    {
        TRich r("<c:rich><a:bodyPr/><a:p/></c:rich>");
        TXLSDrwTextBody body(r.Body());
        body.DefaultFont().SetSize(14);
        body.DefaultFont().SetBold(true);
        TXLSDrwTextRun* run = body.Paras().Items(0)->AddText("big");
        EXPECT_EQ(run->Font(), nullptr);
        EXPECT_EQ(r.Xml(), "<c:rich><a:bodyPr/><a:p><a:r><a:rPr sz=\"1400\" b=\"1\"/><a:t>big"
                           "</a:t></a:r></a:p></c:rich>");
        run->AddFont();
        run->Font()->SetName("Arial");
        run->Font()->SetItalic(true);
        body.Paras().Add()->AddText("next");
        EXPECT_NE(r.Xml().find("<a:p><a:r><a:rPr sz=\"1400\" b=\"1\" i=\"1\"><a:latin "
                               "typeface=\"Arial\"/></a:rPr><a:t>next</a:t>"),
                  std::string::npos)
            << r.Xml();
    }
    TRich r("<c:rich><a:bodyPr/><a:p/></c:rich>");
    TXLSDrwTextBody body(r.Body());
    body.Paras().Items(0)->AddText("plain");
    EXPECT_EQ(r.Xml(), "<c:rich><a:bodyPr/><a:p><a:r><a:t>plain</a:t></a:r></a:p></c:rich>");
    TXLSDrwTextFont unset;
    EXPECT_DOUBLE_EQ(unset.Size(), 21474836.32);
    EXPECT_EQ(unset.Name(), "");
    EXPECT_FALSE(unset.Assigned());
}

TEST(DrwText, ChartTextSwitchesBetweenReferenceAndRichText) {
    TFragment frag;
    chart::TCT_Tx tx(&frag.Doc);
    tx.Create_StrRef()->FF = "Sheet1!$A$1";
    TXLSDrwText text(&tx);
    EXPECT_EQ(text.Ref(), nullptr); // a reference without a live range
    EXPECT_EQ(text.PlainText(), "");
    text.SetPlainText("Title");
    EXPECT_EQ(tx.FStrRef, nullptr);
    ASSERT_NE(tx.FRich, nullptr);
    EXPECT_EQ(text.PlainText(), "Title");
    ASSERT_NE(text.Body(), nullptr);
    text.SetRef(nullptr);
    EXPECT_EQ(text.Body(), nullptr);
    EXPECT_NE(tx.FStrRef, nullptr);
    EXPECT_NE(tx.FRich, nullptr); // the rich text stays in the tree
}

} // namespace
