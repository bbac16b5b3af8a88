// The RTF reader: text and formatting, Unicode and code pages, tables, errors and bounds.
#include "tests/spreadsheet/richtext/RtfTestUtil.h"

#include <functional>

#include <gtest/gtest.h>

using namespace xls;
using rtftest::Load;
using rtftest::Runs;

namespace {

// Feeds short RTF texts to the reader and checks the document it builds: paragraphs, runs, styles,
// tables and hyperlinks. Load returns an error code, 0 for success, and the tests then look into
// the same document through its paragraphs or through Runs. Tests that care only about characters
// use the helper below, which loads into a fresh document and returns its plain text. The last
// test expects failures, and also runs the reader directly to see its exception and what remains
// in the document.
std::string Text(const std::string& ARtf) {
    TQVRLogDocEditor doc;
    EXPECT_EQ(Load(doc, ARtf), 0) << ARtf;
    return doc.GetPLainText();
}

} // namespace

TEST(ReadRTF, TextRunsAndParagraphs) {
    TQVRLogDocEditor doc;
    // Empty input is no error; it gives a document without paragraphs.
    EXPECT_EQ(Load(doc, ""), 0);
    EXPECT_EQ(doc.FParas->Count(), 0);

    ASSERT_EQ(Load(doc, "{\\rtf1 Hello}"), 0);
    ASSERT_EQ(doc.FParas->Count(), 1);
    ASSERT_EQ(Runs(doc).size(), 1u);
    EXPECT_EQ(Runs(doc)[0]->FText, "Hello");
    // A run without formatting of its own has a null property bag, so code must test FCHPX before
    // using it.
    EXPECT_EQ(Runs(doc)[0]->FCHPX, nullptr);

    // RTF paragraphs go on in one document paragraph, each ended by a carriage return.
    ASSERT_EQ(Load(doc, "{\\rtf1 Hello\\par World\\par}"), 0);
    // The same document is loaded over and over. One paragraph with only the new text shows that
    // nothing of the previous load is left.
    EXPECT_EQ(doc.FParas->Count(), 1);
    EXPECT_EQ(doc.GetPLainText(), "Hello\rWorld\r");

    ASSERT_EQ(Load(doc, "{\\rtf1 {\\b bold} normal}"), 0);
    auto runs = Runs(doc);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0]->FCHPX && runs[0]->FCHPX->GetBold());
    EXPECT_EQ(runs[1]->FCHPX, nullptr);
    EXPECT_EQ(runs[1]->FText, " normal");

    // Tabs and line breaks keep their characters; a semicolon in the body is text.
    EXPECT_EQ(Text("{\\rtf1 a\\tab b\\line c; d}"), "a\tb\nc; d");
    // An unknown destination marked with \* is dropped with its content. Without the mark only the
    // keyword is dropped, and its text "c" stays.
    EXPECT_EQ(Text("{\\rtf1 a {\\*\\unknown hidden} b {\\unknown c}}"), "a  b c");
    // One space after a keyword is its delimiter and disappears. Of the two spaces after
    // \rdblquote the second is therefore text.
    EXPECT_EQ(Text("{\\rtf1 \\ldblquote x\\rdblquote  \\{\\}\\\\}"), "\"x\" {}\\");
}

TEST(ReadRTF, CharacterAndParagraphProperties) {
    struct Case {
        const char* Rtf;
        std::function<bool(const TQVRCHP&)> Check;
    };
    // Only a missing number or 1 switches bold on, so \b2 is off. \fs counts half points: 21 gives
    // 10.5, and without a number the size is 12. A colour or font number outside its table falls
    // back to black or Arial.
    const std::vector<Case> cases = {
        {"\\b0 x", [](const TQVRCHP& c) { return !c.GetBold(); }},
        {"\\b2 x", [](const TQVRCHP& c) { return !c.GetBold(); }},
        {"\\strike0 x", [](const TQVRCHP& c) { return !c.GetStrikeTrough(); }},
        {"\\ul0 x", [](const TQVRCHP& c) { return c.GetUnderline() == qvcuNone; }},
        {"\\uldb x", [](const TQVRCHP& c) { return c.GetUnderline() == qvcuDouble; }},
        {"\\ulwave x", [](const TQVRCHP& c) { return c.GetUnderline() == qvcuWave; }},
        {"\\fs21 x", [](const TQVRCHP& c) { return c.GetSize() == 10.5; }},
        {"\\fs x", [](const TQVRCHP& c) { return c.GetSize() == 12; }},
        {"\\super x", [](const TQVRCHP& c) { return c.GetSubSuperscript() == qvcssSuperscript; }},
        {"\\dn4 x", [](const TQVRCHP& c) { return c.GetSubSuperscript() == qvcssSubscript; }},
        {"\\cf1 x", [](const TQVRCHP& c) { return c.GetColor() == 0xFF0000; }},
        {"\\cf5 x", [](const TQVRCHP& c) { return c.GetColor() == 0; }},
        {"\\f7 x", [](const TQVRCHP& c) { return c.GetFontName() == "Arial"; }},
        {"\\f1 x", [](const TQVRCHP& c) { return c.GetFontName() == "Times New Roman"; }},
        {"\\plain x",
         [](const TQVRCHP& c) { return c.GetSize() == 12 && c.GetFontName() == "Arial"; }},
    };
    for (const Case& c : cases) {
        TQVRLogDocEditor doc;
        // Each case is put behind the same font and colour tables. The colour table begins with an
        // empty entry, so \cf1 is the red one.
        const std::string rtf = std::string("{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New "
                                            "Roman;}}{\\colortbl;\\red255;}") +
                                c.Rtf + "}";
        ASSERT_EQ(Load(doc, rtf), 0) << c.Rtf;
        ASSERT_EQ(Runs(doc).size(), 1u) << c.Rtf;
        EXPECT_TRUE(c.Check(rtftest::Chp(doc, *Runs(doc)[0]))) << c.Rtf;
    }

    TQVRLogDocEditor doc;
    ASSERT_EQ(Load(doc, "{\\rtf1\\pard\\qc\\li720\\fi-360\\sb240\\sl360\\brdrt\\brdrdb\\brdrw15 "
                        "x\\par}"),
              0);
    const TQVRPAP* pap = doc.FParas->GetPara(0)->FPAPX.get();
    ASSERT_NE(pap, nullptr);
    EXPECT_EQ(pap->GetAlignment(), qvptaCenter);
    // Measures are in twips, twenty to a point: 720 / 20 = 36, and \sb240 gives 12.
    EXPECT_EQ(pap->GetIndentLeft(), 36);
    // A negative first-line indent is reported as a positive hanging one: -360 / 20 = -18 becomes
    // 18.
    EXPECT_EQ(pap->GetIndentHanging(), 18);
    EXPECT_EQ(pap->GetSpaceBefore(), 12);
    // Line spacing is in units of 240 for a single line: 360 / 240 = 1.5.
    EXPECT_EQ(pap->GetLineSpacing(), 1.5);
    ASSERT_NE(pap->GetBorderTop(), nullptr);
    // \brdrdb comes after \brdrt, so it applies to the top border. The width of 15 twips is 0.75
    // points.
    EXPECT_EQ(pap->GetBorderTop()->FStyle, stbDouble);
    EXPECT_EQ(pap->GetBorderTop()->FWidth, 0.75);
}

TEST(ReadRTF, StylesAndBordersAreCopiedIntoRuns) {
    TQVRLogDocEditor doc;
    ASSERT_EQ(Load(doc, "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\*\\cs10 Link;}}"
                        "{\\cs10\\chbrdr\\brdrs\\brdrw10 linked}\\pard\\brdrb\\brdrs x\\par y}"),
              0);
    auto runs = Runs(doc);
    // "x", the paragraph end and "y" have no character formatting and share the second run.
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_NE(runs[0]->FCHPX, nullptr);
    TQVRStyle* style = runs[0]->FCHPX->GetStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->FName, "Link");
    EXPECT_EQ(style->Type_(), qstCharRun);
    TQVRObject* border = nullptr;
    ASSERT_TRUE(runs[0]->FCHPX->FindObject(qvciBorder, border));
    EXPECT_EQ(static_cast<TQVRDocPropBorder*>(border)->FWidth, 0.5);
    // Style names are found regardless of case: the stylesheet says "Normal".
    EXPECT_NE(doc.FStyles->FindByName("normal", qstPara), nullptr);
}

TEST(ReadRTF, UnicodeFallbacksAndCodePages) {
    struct Case {
        const char* Rtf;
        const char* Text;
    };
    const std::vector<Case> cases = {
        {"{\\rtf1 \\u233\\'e9}", "é"},
        {"{\\rtf1 \\u233\\'3f!}", "é!"},
        {"{\\rtf1 \\u8364\\'80 \\u322\\'3f}", "€ ł"},
        {"{\\rtf1 \\uc0\\u233\\'e9}", "éé"},
        {"{\\rtf1 \\uc2\\u233 ab c}", "é c"},
        {"{\\rtf1 \\uc2\\u233\\'3f\\'3fc}", "éc"},
        {"{\\rtf1 {\\uc0 \\u233}\\u233?}", "éé"},
        {"{\\rtf1 \\u-3913?}", "\xEF\x82\xB7"},
        {"{\\rtf1 \\u55357?\\u56832?}", "😀"},
        {"{\\rtf1 \\uc0\\u-10179\\u-8704}", "😀"},
        {"{\\rtf1 \\'80\\'e9}", "€é"},
        {"{\\rtf1 caf\xe9}", "café"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c6\\'e8}", "Жи"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset204 Arial Cyr;}}\\f1 \\'c6}", "Ж"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\f1 \\'d6\\'d0}", "中"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset204 Cyr;}}\\deff1 \\'c6\\plain\\f0 \\'c6}", "ЖÆ"},
        {"{\\rtf1 a\\u0?b}", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.Rtf), c.Text) << c.Rtf;
}

TEST(ReadRTF, TablesNestAndTakeTheirRowDefinitions) {
    TQVRLogDocEditor doc;
    // The first row's definitions stand before its cells, the second row's after them.
    ASSERT_EQ(Load(doc, "{\\rtf1 \\trowd\\trrh400\\cellx1000\\clcbpat1\\cellx3000"
                        "\\pard\\intbl A\\cell B\\cell\\row"
                        "\\pard\\intbl C\\cell D\\cell\\trowd\\cellx2000\\cellx2500\\row"
                        "\\pard after}"),
              0);
    // The table is one item in the paragraph list and the text after it is the next.
    ASSERT_EQ(doc.FParas->Count(), 2);
    TQVRTable* t = doc.FParas->GetTable(0);
    ASSERT_EQ(t->Count(), 2);
    // \cellx gives right edges, so a width is the difference of neighbours: 1000 / 20 = 50, then
    // (3000 - 1000) / 20 = 100.
    EXPECT_EQ(t->GetItems(0)->GetCells(0)->FWidth, 50);
    EXPECT_EQ(t->GetItems(0)->GetCells(1)->FWidth, 100);
    EXPECT_EQ(t->GetItems(0)->FAHeight, 20);
    // (2500 - 2000) / 20 = 25. The definitions came after the cells had been read, so the reader
    // has to apply them at \row.
    EXPECT_EQ(t->GetItems(1)->GetCells(1)->FWidth, 25);
    EXPECT_EQ(doc.GetPLainText(), "ABCDafter");

    // "itap2" nests a table in the outer table's current cell.
    ASSERT_EQ(Load(doc,
                   "{\\rtf1 \\pard\\intbl A\\cell \\pard\\intbl\\itap2 N1\\nestcell N2\\nestcell"
                   "{\\*\\nesttableprops\\trowd\\cellx500\\cellx900\\nestrow}"
                   "{\\nonesttables\\par}\\pard\\intbl\\itap1 \\cell"
                   "\\trowd\\cellx1000\\cellx2000\\row}"),
              0);
    t = doc.FParas->GetTable(0);
    ASSERT_EQ(t->Count(), 1);
    ASSERT_EQ(t->GetItems(0)->Count(), 2);
    TQVRTableCell* outer = t->GetItems(0)->GetCells(1);
    // The cell has no text of its own, so the nested table is its only content, with no empty
    // paragraph beside it.
    ASSERT_EQ(outer->FParas->Count(), 1);
    TQVRTable* inner = outer->FParas->GetTable(0);
    ASSERT_EQ(inner->GetItems(0)->Count(), 2);
    // The widths come from the \nesttableprops group after the cells: (900 - 500) / 20 = 20.
    EXPECT_EQ(inner->GetItems(0)->GetCells(1)->FWidth, 20);
    // There is no carriage return, so the \par in \nonesttables was skipped. That group is meant
    // for readers that cannot nest tables.
    EXPECT_EQ(doc.GetPLainText(), "AN1N2");
}

TEST(ReadRTF, FieldsAnnotationsPicturesAndGeneratorsKeepTheirContentOutOfTheText) {
    TQVRLogDocEditor doc;
    ASSERT_EQ(Load(doc, "{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK \\\\l \"x y\" }{\\fldrslt "
                        "{\\ul link}}} b{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}"
                        "{\\*\\annotation{\\*\\atnref r}note} {\\*\\generator Gen;}"
                        "{\\pict\\pngblip\\picwgoal1440 89504e47}{\\pict\\bin4 }}}}} c}"),
              0);
    // The four braces after \bin4 are picture data and only the fifth closes the group. Were they
    // parsed as braces, the groups would close too early and " c" would be lost.
    EXPECT_EQ(doc.GetPLainText(), "alink b3  c");
    ASSERT_EQ(doc.FHyperlinks->Count(), 1);
    // The address comes from the argument of the \l switch, without its quotation marks. The PAGE
    // field leaves only its result "3" and adds no hyperlink.
    EXPECT_EQ(doc.FHyperlinks->GetItems(0)->FURL, "x y");
    auto runs = Runs(doc);
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[1]->Type_(), qcrtHyperlink);
    EXPECT_EQ(runs[1]->FText, "link");
    EXPECT_EQ(runs[2]->Type_(), qcrtText);
}

TEST(ReadRTF, ErrorsAndBounds) {
    struct Case {
        std::string Rtf;
        int32_t Code;
    };
    // The limits are tested from both sides: 2147483648 is one more than a 32-bit integer holds,
    // while -2147483648 still fits and loads. The huge inputs check that depth, digits and binary
    // lengths are bounded: \bin100 has only five bytes left to read.
    const std::vector<Case> cases = {
        {"}", ecStackUnderflow},
        {"{\\rtf1 a", ecUnmatchedBrace},
        {"{\\rtf1 \\'4g}", ecInvalidHex},
        {"{\\rtf1 \\", ecEndOfFile},
        {"{\\rtf1 \\itap100000000 \\intbl x}", ecTableTooDeep},
        {std::string(100000, '{'), ecStackOverflow},
        {"{\\rtf1 \\fs" + std::string(10 * 1024 * 1024, '7') + "}", ecBadNumber},
        {"{\\rtf1 \\fs2147483648 x}", ecBadNumber},
        {"{\\rtf1 \\fs-2147483648 x}", 0},
        {"{\\rtf1{\\pict\\bin100 abc}}", ecBinaryPastEnd},
        {"\\bin2147483647 x", ecBinaryPastEnd},
    };
    for (const Case& c : cases) {
        TQVRLogDocEditor doc;
        // Only the first 40 characters are shown on failure, as one case is over ten million long.
        EXPECT_EQ(Load(doc, c.Rtf), c.Code) << c.Rtf.substr(0, 40);
    }
    TQVRLogDocEditor doc;
    rtl::TMemoryStream stream(std::string("{\\rtf1 kept\\par}}"));
    TQVRReadRTF reader(&doc);
    try {
        reader.LoadFromStream(stream);
        // Reached only if the extra closing brace raised no error.
        FAIL();
    } catch (const ERtfReadError& e) {
        EXPECT_STREQ(e.what(), "Error while reading RTF document (1)");
    }
    EXPECT_EQ(doc.GetPLainText(), "kept\r") << "what was stored before the error stays";
}
