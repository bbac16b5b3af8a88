// Text, shapes, geometry, transforms, 3-D scenes and theme elements of the DrawingML family:
// read and written back as written (document order of runs, path commands, handles and style
// lists; 64-bit coordinates; panose as its text; hyperlinks with their attributes), filled
// from plain text and measured, and built by code.
#include "spreadsheet/model/Xc12StyleItems5.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"
#include "tests/spreadsheet/schema/dml/DmlFragmentTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dml;
using namespace dmltest;

// Each fragment comes back exactly as read, without a report.
TEST(DmlTextShapeRoundTrip, WhatWasReadIsWrittenBack) {
    const std::vector<std::string> cases = {
        // a text box: hyperlink attributes, a 64-bit offset, a paragraph's runs, break and
        // field in document order, panose of ten bytes, white space kept
        "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"TextBox 1\">"
        "<a:hlinkClick r:id=\"rId1\" tooltip=\"tip\" history=\"0\"/></xdr:cNvPr>"
        "<xdr:cNvSpPr txBox=\"1\"><a:spLocks noGrp=\"1\" noChangeAspect=\"1\"/></xdr:cNvSpPr>"
        "</xdr:nvSpPr><xdr:spPr><a:xfrm rot=\"60000\" flipH=\"1\"><a:off x=\"199752966000\" "
        "y=\"5\"/><a:ext cx=\"1\" cy=\"2\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
        "</a:prstGeom><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill></xdr:spPr>"
        "<xdr:style><a:lnRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef>"
        "<a:fillRef idx=\"0\"/><a:effectRef idx=\"0\"/><a:fontRef idx=\"minor\">"
        "<a:schemeClr val=\"dk1\"/></a:fontRef></xdr:style><xdr:txBody><a:bodyPr "
        "vertOverflow=\"clip\" rtlCol=\"0\" anchor=\"t\"><a:spAutoFit/></a:bodyPr><a:lstStyle/>"
        "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"1100\" b=\"1\"><a:latin typeface=\"Calibri\" "
        "panose=\"020F0502020204030204\"/></a:rPr><a:t>Sales</a:t></a:r><a:br><a:rPr "
        "lang=\"en-US\"/></a:br><a:fld id=\"{1}\" type=\"slidenum\"><a:t>3</a:t></a:fld>"
        "<a:r><a:t xml:space=\"preserve\"> 2023 </a:t></a:r><a:endParaRPr lang=\"en-US\"/>"
        "</a:p><a:p/></xdr:txBody></xdr:sp>",
        // paragraph properties in schema order, bullets, tab stops in document order
        "<a:p><a:pPr marL=\"0\" algn=\"ctr\" rtl=\"0\"><a:lnSpc><a:spcPct val=\"90000\"/>"
        "</a:lnSpc><a:spcBef><a:spcPts val=\"0\"/></a:spcBef><a:buClrTx/><a:buSzPct "
        "val=\"100000\"/><a:buFont typeface=\"Arial\"/><a:buAutoNum type=\"arabicPeriod\" "
        "startAt=\"1\"/><a:tabLst><a:tab pos=\"914400\" algn=\"l\"/><a:tab/><a:tab pos=\"1\"/>"
        "</a:tabLst><a:defRPr sz=\"1800\" b=\"0\" i=\"0\" u=\"none\" strike=\"noStrike\" "
        "kern=\"1200\" baseline=\"0\"><a:ln><a:noFill/></a:ln><a:solidFill><a:srgbClr "
        "val=\"595959\"/></a:solidFill><a:effectLst/><a:uLnTx/><a:uFillTx/><a:latin "
        "typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/>"
        "</a:defRPr></a:pPr><a:r><a:t>x</a:t></a:r></a:p>",
        // a chart title: body properties, list style levels
        "<c:rich><a:bodyPr rot=\"-5400000\" spcFirstLastPara=\"1\" vertOverflow=\"ellipsis\" "
        "vert=\"horz\" wrap=\"square\" anchor=\"ctr\" anchorCtr=\"1\"/><a:lstStyle><a:defPPr/>"
        "<a:lvl2pPr indent=\"5\"/></a:lstStyle><a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:rPr "
        "lang=\"sv-SE\"/><a:t>Försäljning</a:t></a:r></a:p></c:rich>",
        // a path's commands in document order; handles of both kinds in document order
        "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 50000\"/></a:avLst><a:gdLst/>"
        "<a:ahLst><a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"50000\"><a:pos x=\"adj\" y=\"0\"/>"
        "</a:ahXY><a:ahPolar gdRefR=\"r\" minR=\"0\" maxR=\"1\"><a:pos x=\"0\" y=\"0\"/>"
        "</a:ahPolar><a:ahXY gdRefY=\"b\"><a:pos x=\"1\" y=\"2\"/></a:ahXY></a:ahLst><a:cxnLst>"
        "<a:cxn ang=\"3cd4\"><a:pos x=\"hc\" y=\"t\"/></a:cxn></a:cxnLst><a:rect l=\"l\" "
        "t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"10\" h=\"10\" fill=\"none\" "
        "stroke=\"0\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"10\" "
        "y=\"0\"/></a:lnTo><a:arcTo wR=\"5\" hR=\"5\" stAng=\"0\" swAng=\"cd2\"/><a:lnTo><a:pt "
        "x=\"0\" y=\"10\"/></a:lnTo><a:cubicBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/>"
        "<a:pt x=\"3\" y=\"3\"/></a:cubicBezTo><a:close/></a:path></a:pathLst></a:custGeom>",
        // a group transform with child offset and extent beyond 32 bits
        "<a:xfrm><a:off x=\"0\" y=\"4294967296\"/><a:ext cx=\"3\" cy=\"4\"/><a:chOff x=\"5\" "
        "y=\"6\"/><a:chExt cx=\"7\" cy=\"8\"/></a:xfrm>",
        // a scene with its backdrop, a 3-D shape with bevels and colours
        "<a:scene3d><a:camera prst=\"orthographicFront\" fov=\"0\"><a:rot lat=\"0\" lon=\"0\" "
        "rev=\"0\"/></a:camera><a:lightRig rig=\"threePt\" dir=\"t\"/><a:backdrop><a:anchor "
        "x=\"0\" y=\"0\" z=\"0\"/><a:norm dx=\"0\" dy=\"0\" dz=\"1\"/><a:up dx=\"0\" dy=\"1\" "
        "dz=\"0\"/></a:backdrop></a:scene3d>",
        "<a:sp3d z=\"-10\" prstMaterial=\"warmMatte\"><a:bevelT w=\"76200\" prst=\"circle\"/>"
        "<a:bevelB h=\"50800\"/><a:extrusionClr><a:srgbClr val=\"FF0000\"/></a:extrusionClr>"
        "</a:sp3d>",
        // theme elements: every fill, line and effect style in order, panose kept
        "<a:themeElements><a:clrScheme name=\"Office\"><a:dk1><a:sysClr val=\"windowText\" "
        "lastClr=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1><a:dk2/><a:lt2/>"
        "<a:accent1/><a:accent2/><a:accent3/><a:accent4/><a:accent5/><a:accent6/><a:hlink/>"
        "<a:folHlink/></a:clrScheme><a:fontScheme name=\"Office\"><a:majorFont><a:latin "
        "typeface=\"Calibri Light\" panose=\"020F0302020204030204\"/><a:ea typeface=\"\"/><a:cs "
        "typeface=\"\"/><a:font script=\"Jpan\" typeface=\"游ゴシック Light\"/><a:font "
        "script=\"Hang\" typeface=\"\"/></a:majorFont><a:minorFont><a:latin "
        "typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
        "</a:fontScheme><a:fmtScheme name=\"Office\"><a:fillStyleLst><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\">"
        "<a:schemeClr val=\"phClr\"/></a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/>"
        "</a:gradFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"100000\"><a:schemeClr "
        "val=\"phClr\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"1\"/></a:gradFill>"
        "</a:fillStyleLst><a:lnStyleLst><a:ln w=\"6350\"/><a:ln w=\"12700\"/><a:ln "
        "w=\"19050\"/></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/>"
        "</a:effectStyle><a:effectStyle><a:effectLst/><a:scene3d><a:camera "
        "prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/></a:scene3d>"
        "<a:sp3d><a:bevelT/></a:sp3d></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>"
        "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
        "val=\"phClr\"><a:tint val=\"95000\"/></a:schemeClr></a:solidFill></a:bgFillStyleLst>"
        "</a:fmtScheme></a:themeElements>",
        // chart shape properties hold only what was read (no transform is added)
        "<c:spPr><a:noFill/><a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"tx1\"/>"
        "</a:solidFill></a:ln></c:spPr>",
        "<c:spPr/>",
    };
    for (const std::string& c : cases) {
        TFragment f;
        EXPECT_EQ(RoundTrip(f, c), c);
        EXPECT_TRUE(f.Reports.empty()) << c << ": " << f.Reports.front();
    }
}

// Strict documents give autofit percentages with a percent sign: thousandths of a percent.
TEST(DmlTextShapeRoundTrip, StrictPercentagesOfAutofit) {
    TFragment f;
    EXPECT_EQ(RoundTrip(f, "<a:bodyPr><a:normAutofit fontScale=\"62.5%\" lnSpcReduction=\"20%\"/>"
                           "</a:bodyPr>"),
              "<a:bodyPr><a:normAutofit fontScale=\"62500\" lnSpcReduction=\"20000\"/></a:bodyPr>");
    EXPECT_EQ(*f.Doc.Root().FA_BodyPr->FA_EG_TextAutofit.Get_NormAutofit()->FFontScale, 62500);
}

// A shape of a chart's user shapes keeps the "cdr" names; one built by code takes the prefix
// of the document that writes it.
TEST(DmlTextShapeRoundTrip, ShapeNamesFollowTheDocument) {
    TFragment f;
    f.Doc.LoadFromString("<cdr:sp " + kCdr + " " + kA +
                         " macro=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"3\" name=\"s\"/><cdr:cNvSpPr/>"
                         "</cdr:nvSpPr><cdr:spPr/><cdr:txBody><a:bodyPr/><a:p/></cdr:txBody>"
                         "</cdr:sp>");
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<cdr:sp macro=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"3\" name=\"s\"/><cdr:cNvSpPr/>"
              "</cdr:nvSpPr><cdr:spPr/><cdr:txBody><a:bodyPr/><a:p/></cdr:txBody></cdr:sp>");
    EXPECT_TRUE(f.Reports.empty());

    // Made by code: the required parts are written, text with its body and list style.
    for (const char* prefix : {"xdr", "cdr"}) {
        TFragment g;
        g.Doc.FNS = prefix;
        TCT_Shape* sp = g.Doc.Root().Create_Xdr_Sp();
        TCT_NonVisualDrawingProps* props = sp->Create_NvSpPr()->Create_CNvPr();
        props->FId = 2;
        props->FName = "TextBox 1";
        sp->Create_NvSpPr()->Create_CNvSpPr()->FTxBox = true;
        sp->Create_SpPr()->FA_EG_Geometry.Create_PrstGeom()->FPrst = ststRect;
        sp->Create_TxBody()->SetPlainText("Hej");
        const std::string p = prefix;
        EXPECT_EQ(Plain(g.Doc.SaveToString()),
                  "<" + p + ":sp><" + p + ":nvSpPr><" + p +
                      ":cNvPr id=\"2\" name=\"TextBox 1\"/><" + p + ":cNvSpPr txBox=\"1\"/></" + p +
                      ":nvSpPr><" + p + ":spPr><a:prstGeom prst=\"rect\"/></" + p + ":spPr><" + p +
                      ":txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Hej</a:t></a:r></a:p></" + p +
                      ":txBody></" + p + ":sp>");
    }
}

// Plain text in and out: one paragraph per line, line feeds between paragraphs and for line
// breaks.
TEST(DmlText, PlainTextInAndOut) {
    struct TCase {
        const char* Text;
        int Paragraphs;
        const char* Back;
    };
    const TCase cases[] = {
        {"Sales\r\n2023", 2, "Sales\n2023"},
        {"a\rb\nc", 3, "a\nb\nc"},
        {"one", 1, "one"},
        {"", 1, ""},
        {"end\n", 2, "end\n"},
        {"\r\n\r\n", 3, "\n\n"},
    };
    for (const TCase& c : cases) {
        TFragment f;
        TCT_TextBody* body = f.Doc.Root().Create_C_Rich();
        body->SetPlainText("old\nlines\nhere");
        body->SetPlainText(c.Text);
        EXPECT_EQ(body->FA_PVrkList.Count(), c.Paragraphs) << c.Text;
        EXPECT_EQ(body->GetPLainText(), c.Back);
    }
    TFragment f;
    f.Doc.Root().Create_C_Rich()->SetPlainText("Sales\r\n2023");
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Sales</a:t></a:r></a:p><a:p><a:r>"
              "<a:t>2023</a:t></a:r></a:p></c:rich>");

    // Read text: runs joined, a line break and a new paragraph each a line feed, fields left
    // out.
    TFragment g;
    RoundTrip(g, "<c:rich><a:bodyPr/><a:p><a:r><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r><a:br/>"
                 "<a:r><a:t>c</a:t></a:r></a:p><a:p><a:fld id=\"x\"><a:t>7</a:t></a:fld><a:r>"
                 "<a:t>d</a:t></a:r></a:p></c:rich>");
    EXPECT_EQ(g.Doc.Root().FC_Rich->GetPLainText(), "ab\nc\nd");
}

TEST(DmlText, MaxFontHeightAndAppendText) {
    struct TCase {
        std::vector<int> Sizes; // 0: a run without size
        double Points;
    };
    const TCase cases[] = {
        {{1100, 2400, 100000}, 24.0},
        {{100000, 1800}, 18.0},
        {{0, 0}, 0.0},
        {{}, 0.0},
        {{99999}, 999.99},
    };
    for (const TCase& c : cases) {
        TFragment f;
        TCT_TextParagraph* para = f.Doc.Root().Create_C_Rich()->Create_Paras()->Add();
        for (int sz : c.Sizes) {
            TCT_RegularTextRun* run = para->AppendText("t");
            if (sz) run->Create_RPr()->FSz = sz;
        }
        para->FA_EG_TextRuns.Add()->Create_Br()->Create_RPr()->FSz = 9000; // breaks don't count
        EXPECT_DOUBLE_EQ(f.Doc.Root().FC_Rich->MaxFontHeight(), c.Points);
    }

    // Sizes in hundredths, halves to even; bold, italic and underline as asked.
    const std::pair<double, int> sizes[] = {{10.5, 1050}, {0.125, 12}, {0.375, 38}, {11, 1100}};
    for (const auto& [points, hundredths] : sizes) {
        TFragment f;
        TCT_TextParagraph para(&f.Doc);
        EXPECT_EQ(para.AppendText("x", points, true, false, true)->FA_RPr->FSz, hundredths);
    }
    TFragment f;
    f.Doc.Root().Create_P()->AppendText("x", 10.5, true, false, true);
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<a:p><a:r><a:rPr sz=\"1050\" b=\"1\" u=\"sng\"/><a:t>x</a:t></a:r></a:p>");
}

// A run choice switches between text run and line break keeping its run properties.
TEST(DmlText, ConvertRunAndBreak) {
    TFragment f;
    RoundTrip(f, "<a:p><a:r><a:rPr sz=\"1400\" b=\"1\"/><a:t>x</a:t></a:r><a:fld id=\"f\">"
                 "<a:rPr sz=\"900\"/><a:t>1</a:t></a:fld></a:p>");
    TCT_TextParagraph* p = f.Doc.Root().FA_P.get();
    p->FA_EG_TextRuns[0]->ConvertToBreak();
    p->FA_EG_TextRuns[1]->ConvertToBreak(); // a field goes whole
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<a:p><a:br><a:rPr sz=\"1400\" b=\"1\"/></a:br><a:br/></a:p>");
    p->FA_EG_TextRuns[0]->ConvertToRun();
    p->FA_EG_TextRuns[0]->ConvertToRun(); // already a run: nothing changes
    p->FA_EG_TextRuns[0]->Get_R()->FA_T = "y";
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<a:p><a:r><a:rPr sz=\"1400\" b=\"1\"/><a:t>y</a:t></a:r><a:br/></a:p>");
}

// The font part of run properties is copied; the rest stays.
TEST(DmlText, AssignFont) {
    TFragment f;
    RoundTrip(f, "<a:p><a:r><a:rPr lang=\"sv-SE\" sz=\"1200\" i=\"1\"><a:latin typeface=\"Arial\" "
                 "pitchFamily=\"34\"/></a:rPr><a:t>a</a:t></a:r><a:r><a:rPr lang=\"en-US\" "
                 "b=\"1\"><a:latin typeface=\"Times\"/><a:ea typeface=\"MS\"/></a:rPr><a:t>b</a:t>"
                 "</a:r></a:p>");
    TCT_TextParagraph* p = f.Doc.Root().FA_P.get();
    p->FA_EG_TextRuns[1]->Get_R()->FA_RPr->AssignFont(*p->FA_EG_TextRuns[0]->Get_R()->FA_RPr);
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<a:p><a:r><a:rPr lang=\"sv-SE\" sz=\"1200\" i=\"1\"><a:latin typeface=\"Arial\" "
              "pitchFamily=\"34\"/></a:rPr><a:t>a</a:t></a:r><a:r><a:rPr lang=\"en-US\" "
              "sz=\"1200\" b=\"0\" i=\"1\"><a:latin typeface=\"Arial\"/><a:ea typeface=\"MS\"/>"
              "</a:rPr><a:t>b</a:t></a:r></a:p>");
}

// A cell font takes a run's size, bold, italic, single or double underline and latin typeface;
// what the run does not give (or gives as 100 points and more) stays.
TEST(DmlText, CellFontFromRunProperties) {
    struct TCase {
        const char* RPr;
        double Size;
        bool Bold, Italic;
        xls::TXc12Underline Underline;
        const char* Name;
    };
    const TCase cases[] = {
        {"<a:rPr sz=\"1450\" b=\"1\" u=\"sng\"><a:latin typeface=\"Arial\"/></a:rPr>", 14.5, true,
         false, xls::xulSingle, "Arial"},
        {"<a:rPr i=\"1\" u=\"dbl\"><a:latin typeface=\"\"/></a:rPr>", 11, false, true,
         xls::xulDouble, "Calibri"},
        {"<a:rPr sz=\"100000\" u=\"wavy\"/>", 11, false, false, xls::xulNone, "Calibri"},
    };
    for (const TCase& c : cases) {
        TFragment f;
        RoundTrip(f, std::string("<a:p><a:r>") + c.RPr + "<a:t>a</a:t></a:r></a:p>");
        const TCT_TextCharacterProperties* rpr =
            f.Doc.Root().FA_P->FA_EG_TextRuns[0]->Get_R()->FA_RPr.get();
        ASSERT_NE(rpr, nullptr) << c.RPr;
        xls::TXc12Font font;
        font.Name = "Calibri";
        font.Size = 11;
        font.Assign(rpr);
        EXPECT_EQ(font.Size, c.Size) << c.RPr;
        EXPECT_EQ(font.Has(xls::xfsBold), c.Bold) << c.RPr;
        EXPECT_EQ(font.Has(xls::xfsItalic), c.Italic) << c.RPr;
        EXPECT_EQ(font.Underline, c.Underline) << c.RPr;
        EXPECT_EQ(font.Name, c.Name) << c.RPr;
    }
    xls::TXc12Font font;
    font.Assign(static_cast<const TCT_TextCharacterProperties*>(nullptr));
    EXPECT_EQ(font.Size, 0);
}

// Geometry and shape properties built by code: a preset replaces a custom geometry, a path is
// copied whole, the outline comes and goes, a style made by code has its four references.
TEST(DmlShapeProperties, BuiltByCode) {
    TFragment f;
    RoundTrip(f,
              "<c:spPr><a:custGeom><a:pathLst><a:path w=\"2\" h=\"2\"><a:moveTo><a:pt x=\"0\" "
              "y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"2\" y=\"0\"/></a:lnTo><a:arcTo wR=\"1\" "
              "hR=\"1\" stAng=\"0\" swAng=\"10800000\"/><a:lnTo><a:pt x=\"0\" y=\"2\"/></a:lnTo>"
              "<a:cubicBezTo><a:pt x=\"0\" y=\"1\"/><a:pt x=\"1\" y=\"1\"/><a:pt x=\"a\" y=\"b\"/>"
              "</a:cubicBezTo><a:close/></a:path></a:pathLst></a:custGeom></c:spPr>");
    TCT_ShapeProperties* sp = f.Doc.Root().FC_SpPr.get();

    // A copy of the path list is whole, commands in order.
    TFragment g;
    g.Doc.Root().Create_CustGeom()->Create_PathLst()->Assign(
        *sp->FA_EG_Geometry.Get_CustGeom()->FA_PathLst);
    const std::string path = Plain(f.Doc.SaveToString());
    const std::string copy = Plain(g.Doc.SaveToString());
    EXPECT_EQ(copy, path.substr(path.find("<a:custGeom>"),
                                path.find("</a:custGeom>") + 13 - path.find("<a:custGeom>")));
    EXPECT_EQ(sp->FA_EG_Geometry.Get_CustGeom()->FA_PathLst->FA_PathVrkList[0]->FObjects.Count(),
              6);

    // A copied preset keeps its type and adjust values.
    TCT_PresetGeometry2D* prst = sp->FA_EG_Geometry.Create_PrstGeom();
    prst->FPrst = ststRoundRect;
    prst->Create_AvLst()->FA_GdVrkList.Add()->FName = "adj";
    TCT_PresetGeometry2D twin(&f.Doc);
    twin.Assign(*prst);
    EXPECT_EQ(twin.FPrst, ststRoundRect);
    ASSERT_TRUE(twin.FA_AvLst);
    EXPECT_EQ(twin.FA_AvLst->FA_GdVrkList.Count(), 1);

    sp->Create_Ln()->FW = 12700;
    EXPECT_EQ(sp->Create_Ln(), sp->FA_Ln.get());
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<c:spPr><a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"\"/>"
              "</a:avLst></a:prstGeom><a:ln w=\"12700\"/></c:spPr>");
    sp->Free_Ln();
    EXPECT_FALSE(sp->Create_Ln()->FW.has_value());

    // A style made by code: four references, the missing ones empty.
    TFragment h;
    TCT_ShapeStyle* style = h.Doc.Root().Create_Xdr_Style();
    TCT_StyleMatrixReference* fill = style->Create_FillRef();
    fill->FIdx = 1;
    fill->FA_EG_ColorChoice.Create_SchemeClr()->FVal = stscvAccent1;
    style->Create_FontRef()->FIdx = stfciMinor;
    EXPECT_EQ(Plain(h.Doc.SaveToString()),
              "<xdr:style><a:lnRef/><a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/>"
              "</a:fillRef><a:effectRef/><a:fontRef idx=\"minor\"/></xdr:style>");
}

// Theme elements copy whole: every style kept in order.
TEST(DmlTheme, AssignCopiesWhole) {
    TFragment f;
    const std::string theme =
        "<a:themeElements><a:clrScheme name=\"C\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1>"
        "<a:lt1/><a:dk2/><a:lt2/><a:accent1/><a:accent2/><a:accent3/><a:accent4/><a:accent5/>"
        "<a:accent6/><a:hlink/><a:folHlink/></a:clrScheme><a:fontScheme name=\"F\"><a:majorFont>"
        "<a:latin typeface=\"A\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"B\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
        "</a:minorFont></a:fontScheme><a:fmtScheme><a:fillStyleLst><a:gradFill><a:lin "
        "ang=\"1\"/></a:gradFill><a:noFill/><a:gradFill><a:lin ang=\"2\"/></a:gradFill>"
        "</a:fillStyleLst><a:lnStyleLst/><a:effectStyleLst/><a:bgFillStyleLst/></a:fmtScheme>"
        "</a:themeElements>";
    EXPECT_EQ(RoundTrip(f, theme), theme);
    TFragment g;
    g.Doc.Root().Create_ThemeElements()->Assign(*f.Doc.Root().FA_ThemeElements);
    EXPECT_EQ(Plain(g.Doc.SaveToString()), theme);
}

} // namespace
