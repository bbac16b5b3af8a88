// Destinations of the RTF reader: colour and font tables, stylesheet, hyperlink targets,
// pictures.
#include "spreadsheet/richtext/RtfDestination.h"
#include "tests/spreadsheet/richtext/RtfTestUtil.h"

#include <gtest/gtest.h>

using namespace xls;

// Checks how the reader's destinations turn the content of special groups into colours, fonts,
// styles, link targets and picture data. Some tests create a destination on a reader and feed it
// keywords and characters by hand, in the order the parser would. Others load a small document and
// look at the tables the reader keeps or at the finished runs. A destination collects values piece
// by piece and stores them when a semicolon or the end of its group arrives.
TEST(RtfDestinations, ColourTableEntriesStartAtBlackAfterEachSemicolon) {
    TQVRLogDocEditor doc;
    TQVRReadRTF reader(&doc);
    TRtfDestColorTable table(&reader);
    // Stands for the semicolon that opens the table and stores the default entry, black.
    table.EndComposedValue();
    table.ApplyKeyword(ipropRed, 255);
    table.EndComposedValue();
    table.ApplyKeyword(ipropBlue, 255);
    table.EndComposedValue();
    // Only the low eight bits of a component count: 0x180 becomes 0x80.
    table.ApplyKeyword(ipropGreen, 0x180);
    table.EndComposedValue();
    EXPECT_EQ(table.FColors, (std::vector<uint32_t>{0, 0xFF0000, 0x0000FF, 0x008000}));
    // The valid indexes are 0 to 3; any other returns the fallback passed in.
    EXPECT_EQ(table.Color(4, 7), 7u);
    EXPECT_EQ(table.Color(-1, 7), 7u);
}

TEST(RtfDestinations, ColourTableWithMissingComponentsInADocument) {
    TQVRLogDocEditor doc;
    ASSERT_EQ(rtftest::Load(doc, "{\\rtf1{\\colortbl;\\red255;\\blue255;\\green128\\blue64;}"
                                 "{\\cf2 a}{\\cf3 b}}"),
              0);
    auto runs = rtftest::Runs(doc);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->FCHPX->GetColor(), 0x0000FFu);
    // Entry 3 names green 128 and blue 64 only. Its red is 0, because nothing carries over from
    // the entries before.
    EXPECT_EQ(runs[1]->FCHPX->GetColor(), 0x008040u);
}

TEST(RtfDestinations, FontTableNamesAndCodePages) {
    TQVRLogDocEditor doc2;
    rtl::TMemoryStream s(std::string("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset204 "
                                     "Times New Roman{\\*\\falt Times};}\\f2 Helv;}}"));
    // The reader is created here because the font table belongs to it and not to the document.
    TQVRReadRTF r2(&doc2);
    r2.LoadFromStream(s);
    const TRtfDestFontTable& fonts = *r2.FFontTable;
    EXPECT_EQ(fonts.GetFont(0).FName, "Arial");
    // The alternative name in the \falt group does not become part of the font's name.
    EXPECT_EQ(fonts.GetFont(1).FName, "Times New Roman");
    // Charset 204 selects code page 1251, which the reader uses to decode bytes in this font.
    EXPECT_EQ(fonts.GetFont(1).FCodePage, 1251);
    EXPECT_EQ(fonts.GetFont(2).FName, "Helv") << "a name directly in the table";
    // A number missing from the table still gives a usable font.
    EXPECT_EQ(fonts.GetFont(5).FName, "Arial");
    EXPECT_EQ(RtfCharsetCodePage(0), 1252);
    // Charset 1 names no particular code page, so the result is 0.
    EXPECT_EQ(RtfCharsetCodePage(1), 0);
    EXPECT_EQ(RtfCharsetCodePage(128), 932);
}

TEST(RtfDestinations, StylesheetEntriesBecomeDocumentStyles) {
    TQVRLogDocEditor doc;
    rtl::TMemoryStream s(std::string("{\\rtf1{\\stylesheet{\\s0\\fs24 Normal;}{\\*\\cs10 Default "
                                     "Paragraph Font;}{\\*\\cs11 default paragraph font;}"
                                     "{\\ts12 Table;}{\\*\\cs13 ;}}}"));
    TQVRReadRTF reader(&doc);
    reader.LoadFromStream(s);
    // Five entries leave two styles: the table style and the one without a name add none, and 10
    // and 11 share one.
    ASSERT_EQ(doc.FStyles->Count(), 2);
    EXPECT_EQ(doc.FStyles->GetItems(0)->Type_(), qstPara);
    EXPECT_EQ(doc.FStyles->GetItems(0)->FName, "Normal");
    TQVRStyle* chars = doc.FStyles->GetItems(1);
    EXPECT_EQ(chars->Type_(), qstCharRun);
    EXPECT_EQ(static_cast<TQVRCharStyle*>(chars)->FCHPX.Count(), 0);
    // The reader maps stylesheet numbers to document styles, so \cs10 and \cs11 in the text lead
    // to the same object.
    EXPECT_EQ(reader.FStyles.at(10), chars);
    EXPECT_EQ(reader.FStyles.at(11), chars) << "the same name in any case reuses the style";
}

TEST(RtfDestinations, HyperlinkTargets) {
    struct Case {
        const char* Arguments;
        const char* Target;
    };
    // A quoted or bare address is the target, and so is the argument of \l. The arguments of \o
    // and \t are skipped, even when they come first. A lone quotation mark gives an empty target.
    for (const Case& c : std::vector<Case>{{"\"https://a.b/c d\"", "https://a.b/c d"},
                                           {"https://a.b/", "https://a.b/"},
                                           {"\\l \"place\"", "place"},
                                           {"\"u\" \\o \"tip\"", "u"},
                                           {"\\o \"tip\" \"u\"", "u"},
                                           {"\\t _blank \"u\"", "u"},
                                           {"", ""},
                                           {"\"", ""}})
        EXPECT_EQ(RtfHyperlinkTarget(c.Arguments), c.Target) << c.Arguments;

    TQVRLogDocEditor doc;
    ASSERT_EQ(rtftest::Load(doc, "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"h\"}{\\fldrslt a;b}}c}"),
              0);
    auto runs = rtftest::Runs(doc);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->FText, "a;b") << "a semicolon of the field's result is text";
    EXPECT_EQ(runs[1]->Type_(), qcrtText);
}

TEST(RtfDestinations, PicturesReadTheirValuesAndDecodeHexadecimalData) {
    TQVRLogDocEditor doc;
    TQVRReadRTF reader(&doc);
    TRtfDestPict pict(&reader);
    pict.ApplyKeyword(ipropPicture, qptPNG);
    pict.ApplyKeyword(ipropPicWGoal, 1440);
    pict.ApplyKeyword(ipropPicScaleX, 50);
    // Two digits make a byte. "89" gives 0x89, while "PN" and "gz" are not hexadecimal and give 0
    // each, so the length stays right.
    for (char c : std::string("89PNgz"))
        pict.ParseChar(risNorm, uint8_t(c));
    // A character passed in binary state is not taken as a hexadecimal digit, and the stream below
    // still has three bytes.
    pict.ParseChar(risBin, 'A');
    EXPECT_EQ(pict.FPictType, qptPNG);
    // 1440 twips / 20 = 72 points, and a scale of 50 percent is kept as 0.5.
    EXPECT_EQ(pict.FGoalWidth, 72);
    EXPECT_EQ(pict.FScaleX, 0.5);
    // The length 3 is given because the text contains null bytes and would otherwise end after the
    // first byte.
    EXPECT_EQ(pict.FStream.DataString(), std::string("\x89\x00\x00", 3));
    pict.EndDest();
    // Ending the destination empties the stream, so the data must be used before that.
    EXPECT_EQ(pict.FStream.Size(), 0);
}
