// The small RTF reader: text and font runs, errors, destinations, escapes, code pages.
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/richtext/QVRReadRTF.h"
#include "spreadsheet/richtext/RTFReader.h"
#include "tests/spreadsheet/richtext/RtfTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xls::smallrtf;

namespace {

struct TResult {
    int32_t Code = 0;
    std::string Text;
    std::vector<std::string> Runs; // "index:family size" and b, i, u flags
};

TResult Read(TRTFReader& AReader, const std::string& ARtf) {
    TResult r;
    rtl::TMemoryStream stream(ARtf);
    try {
        AReader.LoadFromStream(stream);
    } catch (const xls::ERtfReadError& e) {
        r.Code = e.FCode;
    }
    r.Text = AReader.Text();
    for (int32_t i = 0; i < AReader.FontRuns().Count(); ++i) {
        const TIndexFont& f = *AReader.FontRuns().GetItems(i);
        std::string s = std::to_string(f.Index) + ":" + f.Family + " " + rtl::FloatToStr(f.Size);
        if (f.Bold) s += " b";
        if (f.Italic) s += " i";
        if (f.Underline) s += " u";
        r.Runs.push_back(s);
    }
    return r;
}

TResult Read(const std::string& ARtf) {
    TRTFReader reader;
    return Read(reader, ARtf);
}

} // namespace

TEST(SmallRtfReader, TextRunsAndCodes) {
    struct TCase {
        std::string Rtf;
        int32_t Code;
        std::string Text;
        std::vector<std::string> Runs;
    };
    const std::vector<TCase> cases = {
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 Hello \\b World\\b0\\par}",
         0,
         "Hello World\n",
         {"0:Arial 10", "6:Arial 10 b", "11:Arial 10"}},
        // Text in a group is output like the text around it, and the group's formatting ends.
        {"{\\pard\\fs20 A{\\b B}C\\par}", 0, "ABC\n", {"0: 10", "1: 10 b", "2: 10"}},
        {"{\\pard\\fs20{\\b bold} text\\par}", 0, "bold text\n", {"0: 10 b", "4: 10"}},
        {"{\\pard\\fs21 \\B x\\b2 y\\ul z\\par}",
         0,
         "xyz\n",
         {"0: 10.5 b", "1: 10.5", "2: 10.5 u"}},
        // Colours: an index outside the table is automatic.
        {"{{\\colortbl;\\red255\\green0\\blue0;}\\pard\\cf1 a\\cf5 b\\cf0 c}", 0, "abc", {"0: 12"}},
        {"{\\pard\\cf0 x}", 0, "x", {"0: 12"}},
        {"{\\pard x", 3, "x", {}},
        {"{\\pard x}}", 1, "x", {"0: 12"}},
        {"{\\pard \\'4z}", 4, "", {}},
        {"{\\pard x\\", 7, "x", {}},
        // Escapes in Windows-1252 by default; "u" with its fallback characters skipped.
        {"{\\pard \\'e9\\'80}", 0, "\xC3\xA9\xE2\x82\xAC", {"0: 12"}},
        {"{\\pard \\u20013_x}", 0, "\xE4\xB8\xADx", {"0: 12"}},
        {"{\\pard \\uc2\\u20013\\'a1\\'a2x}", 0, "\xE4\xB8\xADx", {"0: 12"}},
        {"{\\pard \\u-10179?\\u-8704?}", 0, "\xF0\x9F\x98\x80", {"0: 12"}},
        {"{\\pard a\\bin3 {\\}b}", 0, "a{\\}b", {"0: 12"}},
        // Nothing inside a skipped destination is output.
        {"{\\pard a{\\*\\unknown text}{\\header h\\par}{\\info{\\title t}}b}", 0, "ab", {"0: 12"}},
        {"\\pard X\\par", 0, "X\n", {"0: 12"}},
        {"{\\pard\\tab\\ldblquote q\\rdblquote\\{\\}\\\\\\\n}", 0, "\t\"q\"{}\\\n", {"0: 12"}},
        // Text before the first "pard" or font is text too.
        {"{\\rtf1 plain text}", 0, "plain text", {"0: 12"}},
        {"{\\b bold} text\\par next", 0, "bold text\nnext", {"0: 12 b", "4: 12"}},
        // Typographic symbols are their characters; the double quotes stay straight.
        {"{\\rtf1 Kim\\rquote s \\lquote x\\rquote  3\\endash 4\\emdash\\bullet\\~\\_\\ldblquote}",
         0,
         "Kim\xE2\x80\x99s \xE2\x80\x98x\xE2\x80\x99 3\xE2\x80\x93"
         "4\xE2\x80\x94\xE2\x80\xA2\xC2\xA0\xE2\x80\x91\"",
         {"0: 12"}},
        // Automatic footnote marks are numbered; the footnotes themselves are skipped.
        {"{\\rtf1 a{\\chftn{\\footnote\\chftn x}} b{\\chftn{\\footnote y}}}",
         0,
         "a1 b2",
         {"0: 12"}},
    };
    for (const TCase& c : cases) {
        const TResult r = Read(c.Rtf);
        EXPECT_EQ(r.Code, c.Code) << c.Rtf;
        EXPECT_EQ(r.Text, c.Text) << c.Rtf;
        EXPECT_EQ(r.Runs, c.Runs) << c.Rtf;
    }
    // Without IncludeAllText output waits for "pard" or a character keyword.
    TRTFReader strict;
    strict.SetIncludeAllText(false);
    EXPECT_EQ(Read(strict, "{\\rtf1 lost\\par kept}").Text, "\nkept");
}

TEST(SmallRtfReader, FontAndColourTablesAndReuse) {
    TRTFReader reader;
    const TResult r =
        Read(reader, "{\\rtf1{\\fonttbl{\\f1\\fcharset0 Courier New;}{\\f0 Ar\\'e9al;}}"
                     "{\\colortbl;\\red255\\green0\\blue0;\\red1\\green2\\blue3;}"
                     "\\pard\\f1\\fs24 a\\plain b\\f0 c}");
    ASSERT_EQ(r.Code, 0);
    ASSERT_EQ(reader.Fonts().Count(), 2);
    TRtfFonts& fonts = const_cast<TRtfFonts&>(reader.Fonts());
    ASSERT_TRUE(fonts.GetItems(1) && fonts.GetItems(0));
    EXPECT_EQ(fonts.GetItems(1)->FName, "Courier New");
    EXPECT_EQ(fonts.GetItems(1)->FCharSet, 0);
    EXPECT_EQ(fonts.GetItems(0)->FName, "Ar\xC3\xA9"
                                        "al");
    EXPECT_EQ(reader.ColorTable(), (std::vector<uint32_t>{0, 255, 0x030201}));
    EXPECT_EQ(r.Runs, (std::vector<std::string>{"0:Courier New 12", "1: 12",
                                                "2:Ar\xC3\xA9"
                                                "al 12"}));
    // A second load starts from empty text, runs and tables.
    const TResult again = Read(reader, "{\\pard y}");
    EXPECT_EQ(again.Text, "y");
    EXPECT_EQ(reader.Fonts().Count(), 0);
    EXPECT_TRUE(reader.ColorTable().empty());
    EXPECT_EQ(again.Runs.size(), 1u);

    EXPECT_EQ(CPos('b', "abc"), 2);
    EXPECT_EQ(CPos('x', ""), -1);
    std::string s = "a;b;c";
    EXPECT_EQ(GetFirstWord(';', s), "a");
    EXPECT_EQ(s, "b;c");
    TIndexFont f;
    f.Size = 10.25;
    f.Bold = true;
    EXPECT_EQ(f.AsRTF(), "\\fs20\\b1\\i0\\ul0");
}

// Escaped and raw bytes in the document's code page ("ansicpg") or the current font's
// character set ("fcharset"), double-byte characters across two escapes, font names in their
// font's code page: the same text as the main reader gives.
TEST(SmallRtfReader, CodePagesAsTheMainReaderReadsThem) {
    const struct {
        const char* Rtf;
        const char* Text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1251\\pard \\'c6\\'e8}", "Жи"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset204 Arial Cyr;}}\\pard\\f1 \\'c6}", "Ж"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\pard\\f1 \\'d6\\'d0x}", "中x"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset128 MS Gothic;}}\\pard\\f1 \\'82\\'a0\\'83N}", "あク"},
        {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f1\\fcharset0 Arial;}}\\pard\\f1 \\'c6\\plain \\'c6}",
         "ÆЖ"},
        {"{\\rtf1\\ansicpg1253\\pard caf\xe9{\\b \\'e1}\\'e2}", "cafιαβ"},
        {"{\\rtf1\\ansicpg1251\\pard \\uc1\\u1046\\'3f\\'c6}", "ЖЖ"},
        {"{\\rtf1\\ansicpg99999\\pard \\'e9}", "é"}, // a code page iconv does not know
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset128 J;}}\\pard\\f1 \\'82}", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const TResult r = Read(c.Rtf);
        EXPECT_EQ(r.Code, 0) << c.Rtf;
        EXPECT_EQ(r.Text, c.Text) << c.Rtf;
        xls::TQVRLogDocEditor doc;
        EXPECT_EQ(rtftest::Load(doc, c.Rtf), 0) << c.Rtf;
        EXPECT_EQ(doc.GetPLainText(), c.Text) << c.Rtf;
    }
    TRTFReader reader;
    ASSERT_EQ(Read(reader, "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0 \\'cc\\'ee\\'e9;}"
                           "{\\f1\\fcharset161 \\'c1;}}\\pard\\f1 \\'e1}")
                  .Text,
              "α");
    TRtfFonts& fonts = const_cast<TRtfFonts&>(reader.Fonts());
    EXPECT_EQ(fonts.GetItems(0)->FName, "Мой");
    EXPECT_EQ(fonts.GetItems(1)->FName, "Α");
}
