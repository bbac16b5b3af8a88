// The RTF writer: its text, escaping, fields and tables, and reading back what it wrote.
#include "tests/spreadsheet/richtext/RtfTestUtil.h"

#include <gtest/gtest.h>

using namespace xls;
using rtftest::Load;
using rtftest::Save;

namespace {

// Builds documents in memory, saves them as RTF and checks the result in two ways. Some tests
// search the written text for exact pieces, using the two helpers below; others load it into a
// second document and compare plain text, runs and tables with the first. The first way fixes the
// notation, the second shows that the reader understands it. Where a test does both, the text is
// checked before it is read back.
TQVRCharRun* AddRun(TQVRLogPara* APara, const std::string& AText) {
    TQVRCharRun* run = APara->FRuns.Add();
    run->FText = AText;
    return run;
}

bool Contains(const std::string& AText, const std::string& APart) {
    return AText.find(APart) != std::string::npos;
}

} // namespace

TEST(WriteRTF, AnEmptyDocument) {
    TQVRLogDocEditor doc;
    // The whole output is compared, so any change to the header, its order or its line ends fails
    // here. The default font is listed even without text, while a colour table is left out when no
    // colour is used.
    EXPECT_EQ(Save(doc),
              "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\uc1\\deff0\\fet2\r\n"
              "{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}"
              "{\\fonttbl\r\n{\\f0\\fnil\\fcharset0 Arial;}\r\n}\r\n"
              "{\\*\\generator Tabulon_6.01.13}}");
}

TEST(WriteRTF, RunsNameTheirColourFontAndSizeInHalfPoints) {
    TQVRLogDocEditor doc;
    TQVRLogPara* p = doc.FParas->AppendPara();
    AddRun(p, "black")->AddCHPX()->SetColor(0);
    TQVRCHP* red = AddRun(p, "red")->AddCHPX();
    red->SetColor(0xFF0000);
    red->SetSize(10.5);
    red->SetSubSuperscript(qvcssSuperscript);
    red->SetFontName("Courier");
    AddRun(p, "plain");
    const std::string rtf = Save(doc);
    // Black needs no entry and is written as \cf0. Red is the first entry after the leading
    // semicolon and becomes \cf1.
    EXPECT_TRUE(Contains(rtf, "{\\colortbl;\\red255\\green0\\blue0;\r\n}")) << rtf;
    EXPECT_TRUE(Contains(rtf, "{\\f1\\fnil\\fcharset0 Courier;}"));
    EXPECT_TRUE(Contains(rtf, "{\\plain\\cf0\\ulc0\\fs20\\f0 black}"));
    // \fs takes half points, so 10.5 is written as 21 and the default 10 as 20.
    EXPECT_TRUE(Contains(rtf, "{\\plain\\cf1\\ulc0\\super\\fs21\\f1 red}"));
    // A run without properties of its own still names font and size, because \plain resets both.
    EXPECT_TRUE(Contains(rtf, "{\\plain\\f0\\fs20 plain}"));
    // No run may refer to a font that was not entered in the font table.
    EXPECT_FALSE(Contains(rtf, "\\f-1"));
}

TEST(WriteRTF, TextIsEscapedAndLineEndsBecomeParagraphs) {
    TQVRLogDocEditor doc;
    AddRun(doc.FParas->AppendPara(), "a{b}\\c\té\r\nx\ry\nz€😀\x01");
    const std::string rtf = Save(doc);
    EXPECT_TRUE(Contains(rtf, " a\\{b\\}\\\\c\\tab \\u233?\\par x\\par y\\par z\\u8364?"
                              "\\u-10179?\\u-8704?\\u1?}"))
        << rtf;
    // The bytes are read as unsigned, since with a signed char those from 128 up would be negative
    // and pass the check.
    for (unsigned char c : rtf)
        EXPECT_LT(c, 128) << "the output is ASCII";
}

TEST(WriteRTF, NamesAndAddressesCannotInjectControlWords) {
    TQVRLogDocEditor doc;
    doc.GetMasterCHP()->SetFontName("Evil;}{\\field x");
    TQVRLogPara* p = doc.FParas->AppendPara();
    TQVRHyperlink* link =
        doc.FHyperlinks->Add("http://a/\"}{\\field{\\*\\fldinst INCLUDEPICTURE x}");
    p->FRuns.AddHyperlink(nullptr, link)->FText = "go";
    doc.FStyles->AddChar("S}{\\b");
    const std::string rtf = Save(doc);
    // A semicolon ends an entry of the font table, so inside a name it is written as \'3b. Braces
    // and backslashes get a backslash in front.
    EXPECT_TRUE(Contains(rtf, "{\\f0\\fnil\\fcharset0 Evil\\'3b\\}\\{\\\\field x;}")) << rtf;
    // A quotation mark would end the HYPERLINK argument, so it is written as %22.
    EXPECT_TRUE(Contains(rtf, "HYPERLINK \"http://a/%22\\}\\{\\\\field\\{\\\\*\\\\fldinst "
                              "INCLUDEPICTURE x\\}\"}"))
        << rtf;
    EXPECT_TRUE(Contains(rtf, "S\\}\\{\\\\b;}"));
    TQVRLogDocEditor back;
    ASSERT_EQ(Load(back, rtf), 0);
    ASSERT_EQ(back.FHyperlinks->Count(), 1);
    // Reading undoes the RTF escapes, but %22 is part of the address and stays.
    EXPECT_EQ(back.FHyperlinks->GetItems(0)->FURL,
              "http://a/%22}{\\field{\\*\\fldinst INCLUDEPICTURE x}");
    EXPECT_EQ(back.GetPLainText(), "go");
}

TEST(WriteRTF, HyperlinkRunsShareAFieldOnlyForOneAddress) {
    TQVRLogDocEditor doc;
    TQVRLogPara* p = doc.FParas->AppendPara();
    TQVRHyperlink* a = doc.FHyperlinks->Add("http://a/");
    TQVRHyperlink* b = doc.FHyperlinks->Add("http://b/");
    p->FRuns.AddHyperlink(nullptr, a)->FText = "a1";
    p->FRuns.AddHyperlink(nullptr, a)->FText = "a2";
    p->FRuns.AddHyperlink(nullptr, b)->FText = "b";
    AddRun(p, "text");
    p->FRuns.AddHyperlink(nullptr, a)->FText = "a3";
    const std::string rtf = Save(doc);
    std::size_t fields = 0;
    // Each search begins one character after the last hit, so every field group is counted once.
    for (std::size_t at = rtf.find("{\\field"); at != std::string::npos;
         at = rtf.find("{\\field", at + 1))
        ++fields;
    // a1 and a2 are neighbours with the same address and share a field. b has another address, and
    // a3 is cut off from a2 by other runs, so each opens its own.
    EXPECT_EQ(fields, 3u);
    TQVRLogDocEditor back;
    ASSERT_EQ(Load(back, rtf), 0);
    // Runs of one field come back as a single run, hence [a1a2].
    EXPECT_EQ(rtftest::DescribeRuns(back),
              "5 b0 i0 u0 s0 ss0 10.000000 0 Arial -> http://a/ [a1a2]\n"
              "5 b0 i0 u0 s0 ss0 10.000000 0 Arial -> http://b/ [b]\n"
              "0 b0 i0 u0 s0 ss0 10.000000 0 Arial [text]\n"
              "5 b0 i0 u0 s0 ss0 10.000000 0 Arial -> http://a/ [a3]\n");
}

TEST(WriteRTF, TablesAndNestedTablesReadBack) {
    TQVRLogDocEditor doc;
    // The text ends in a carriage return because a paragraph before a table is closed with \par.
    // Without it the plain text read back would differ from the original. "B2" below ends in one
    // for the same reason.
    AddRun(doc.FParas->AppendPara(), "before\r");
    TQVRTable* t = doc.FParas->AddTable();
    for (int r = 0; r < 2; ++r) {
        TQVRTableRow* row = t->Add();
        for (int c = 0; c < 2; ++c) {
            TQVRTableCell* cell = row->Add();
            cell->FWidth = 50.4;
            // The text names column and row: A1 and B1, then A2 and B2.
            AddRun(cell->FParas->AppendPara(), std::string(1, char('A' + c)) + char('1' + r));
        }
    }
    TQVRTableCell* cell = t->GetItems(1)->GetCells(1);
    cell->FParas->GetPara(0)->FRuns.GetItems(0)->FText = "B2\r";
    TQVRTable* inner = cell->FParas->AddTable();
    TQVRTableRow* innerRow = inner->Add();
    for (const char* text : {"N1", "N2"})
        AddRun(innerRow->Add()->FParas->AppendPara(), text);
    AddRun(doc.FParas->AppendPara(), "after");
    const std::string rtf = Save(doc);
    // Widths are written in twips and edges add up along the row: 50.4 * 20 = 1008, and the second
    // cell ends at 2016.
    EXPECT_TRUE(Contains(rtf, "\\clwWidth1008\\cellx1008")) << rtf;
    EXPECT_TRUE(Contains(rtf, "\\clwWidth1008\\cellx2016"));
    EXPECT_TRUE(Contains(rtf, "\\itap2"));
    EXPECT_TRUE(Contains(rtf, "\\nestrow"));

    TQVRLogDocEditor back;
    ASSERT_EQ(Load(back, rtf), 0);
    EXPECT_EQ(back.GetPLainText(), doc.GetPLainText());
    ASSERT_EQ(back.FParas->Count(), 3);
    TQVRTable* bt = back.FParas->GetTable(1);
    ASSERT_EQ(bt->Count(), 2);
    // The width is recovered from the edges: (2016 - 1008) / 20 = 50.4. It survives because it is
    // a whole number of twips.
    EXPECT_DOUBLE_EQ(bt->GetItems(0)->GetCells(1)->FWidth, 50.4);
    TQVRTableCell* bcell = bt->GetItems(1)->GetCells(1);
    ASSERT_EQ(bcell->FParas->Count(), 2) << "a paragraph and the nested table";
    EXPECT_EQ(bcell->FParas->GetTable(1)->GetItems(0)->Count(), 2);
    EXPECT_EQ(rtftest::DescribeRuns(back), rtftest::DescribeRuns(doc));
}

TEST(WriteRTF, ReadWriteReadKeepsParagraphsRunsAndText) {
    // The first source covers character and paragraph formatting, tabs and line breaks. The second
    // covers Unicode with fallbacks, a hyperlink and a table cell with two paragraphs.
    const char* sources[] = {
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard\\qc{\\b\\i\\ul\\cf1\\fs21 a}\\tab{\\strike b}\\line{\\super c}\\par"
        "\\pard\\li720{\\f1\\sub d}\\par last}",
        "{\\rtf1 x\\u8364\\'80\\u55357?\\u56832?{\\field{\\*\\fldinst HYPERLINK \"h\"}"
        "{\\fldrslt {\\ul link}}}\\par\\pard\\intbl A\\cell B\\par C\\cell\\row\\pard tail}",
    };
    for (const char* source : sources) {
        TQVRLogDocEditor first, second, third;
        ASSERT_EQ(Load(first, source), 0) << source;
        const std::string written = Save(first);
        ASSERT_EQ(Load(second, written), 0) << written;
        EXPECT_EQ(second.GetPLainText(), first.GetPLainText()) << written;
        EXPECT_EQ(rtftest::DescribeRuns(second), rtftest::DescribeRuns(first)) << written;
        EXPECT_EQ(second.FParas->Count(), first.FParas->Count());
        // The first reading keeps what the source left unset; from then on writing is stable.
        const std::string again = Save(second);
        ASSERT_EQ(Load(third, again), 0);
        // Compares the second and third writing byte for byte, which also covers the tables and
        // header that the run descriptions may not show.
        EXPECT_EQ(Save(third), again);
        // The character form of find is needed here: a string literal "\0" would be an empty
        // search text and match at once.
        EXPECT_EQ(second.GetPLainText().find('\0'), std::string::npos);
    }
}
