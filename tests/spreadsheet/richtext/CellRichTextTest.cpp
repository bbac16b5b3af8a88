// Rich text of cells: simple tags, the formatted text with its HTML and RTF, and the converter's
// roads between documents and cells.
#include "RtfTestUtil.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSDocToWorksheet5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/XLSFontRunBuilder.h"
#include "spreadsheet/richtext/XLSFormattedText.h"
#include "spreadsheet/richtext/XLSRTFWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xls;

namespace {

// A workbook with one empty sheet, which Book[0] relies on. The invariant settings keep number and
// date texts independent of the machine's locale.
struct TBook {
    TTabulon5 Book{rtl::TFormatSettings::Invariant()};
    TBook() { Book.Clear(1); }
    TXc12Manager* Manager() const { return Book.Manager(); }
    TXc12Fonts& Fonts() const { return Manager()->StyleSheet().Fonts(); }
    TXc12DataWorksheet* Sheet() const { return Book[0]->Xc12Sheet(); }
    TXLSCellMMU& Cells() const { return Sheet()->Cells(); }
};

// A run as a short text: index, b/i/u flags, colour (or "auto"), size and name.
std::string Describe(const TXc12FontRun& ARun) {
    // The font is dereferenced without a test, so each run described must have one.
    const TXc12Font& f = *ARun.Font;
    std::string s = std::to_string(ARun.Index) + ":";
    s += f.Has(xfsBold) ? "b" : "";
    s += f.Has(xfsItalic) ? "i" : "";
    s += f.Underline != xulNone ? "u" : "";
    char rgb[16];
    std::snprintf(rgb, sizeof(rgb), "%06X", Xc12ColorToRGB(f.Color, 0));
    // The colour brings its own leading space, so a run without flags reads "0: auto Calibri 11"
    // and a bold red one "0:b #FF0000 Arial 10". A colour of another type than RGB shows as
    // "auto", whatever value was put in rgb.
    s += f.Color.ColorType == exctRgb ? std::string(" #") + rgb : std::string(" auto");
    s += " " + f.Name + " " + rtl::FloatToStr(f.Size);
    return s;
}

std::vector<std::string> Describe(const TXc12DynFontRunArray& ARuns) {
    std::vector<std::string> v;
    for (const TXc12FontRun& r : ARuns)
        v.push_back(Describe(r));
    return v;
}

} // namespace

// ---- Simple tags ----------------------------------------------------------------------------

TEST(SimpleTags, TextRunsAndErrors) {
    struct TCase {
        std::string In, Text;
        std::vector<std::string> Runs;
        std::vector<std::string> Errors; // the texts reported with 6005
    };
    // Begins with a space because it follows the colon or the flags directly, as in the output of
    // Describe. It also fixes the font a new book is expected to start with.
    const std::string def = " auto Calibri 11";
    // An empty tag stands for one "<" in the text. A tag with an unknown name vanishes without an
    // error, yet the text after it starts a new run even if the font stays the same. A known tag
    // with a bad value vanishes too, but is reported. Tags with no text after them make no run.
    // Tag names are case sensitive: the capital B gives no bold.
    const std::vector<TCase> cases = {
        {"a<>b", "a<b", {"0:" + def}, {}},
        {"<b>Bold</b> text", "Bold text", {"0:b" + def, "4:" + def}, {}},
        {"<b>x</b>y", "xy", {"0:b" + def, "1:" + def}, {}},
        {"<c:FF0000>red", "red", {"0: #FF0000 Calibri 11"}, {}},
        {"<c:FF0000>r<c:AUTO>a", "ra", {"0: #FF0000 Calibri 11", "1:" + def}, {}},
        {"<b>Bold</b> <c:FF0000>red<>x",
         "Bold red<x",
         {"0:b" + def, "4:" + def, "5: #FF0000 Calibri 11"},
         {}},
        {"<i><u>iu</i>u</u>", "iuu", {"0:iu" + def, "2:u" + def}, {}},
        {"<f:Arial><s:14>big", "big", {"0: auto Arial 14"}, {}},
        {"<B>x< y>z<xx>w", "xzw", {"0:" + def, "1:" + def, "2:" + def}, {}},
        {"</bold>a</x>b", "ab", {"0:" + def, "1:" + def}, {"</>", "</x>"}},
        {"<s:abc>a<c:zz>b<f: >c<c>d",
         "abcd",
         {"0:" + def, "1:" + def, "2:" + def, "3:" + def},
         {"<s:abc>", "<c:zz>", "<f: >", "<c>"}},
        // A ">" before the first tag does not hide the tags after it.
        {"1 > 0 <b>yes", "1 > 0 yes", {"0:" + def, "6:b" + def}, {}},
        // A "<" without a ">" after it is text.
        {"a <b>c< d", "a c< d", {"0:" + def, "2:b" + def}, {}},
        // A character of code 1 stays as it is.
        {"x\x01y", "x\x01y", {"0:" + def}, {}},
        {"", "", {}, {}},
        {"<b>", "", {}, {}},
        // Positions count UTF-16 units.
        {"\xF0\x9F\x98\x80<b>\xC3\xA9", "\xF0\x9F\x98\x80\xC3\xA9", {"0:" + def, "2:b" + def}, {}},
    };
    for (const TCase& c : cases) {
        TBook b;
        TXLSErrorList errors;
        // With a list set, errors are gathered and parsing goes on to the end of the text, which
        // lets one input give several of them.
        b.Book.Errors().SetErrorList(&errors);
        TXLSFontRunBuilder builder(b.Manager());
        builder.FromSimpleTags(c.In);
        EXPECT_EQ(builder.FText, c.Text) << c.In;
        EXPECT_EQ(Describe(builder.FRuns), c.Runs) << c.In;
        // Must stop the test on a mismatch, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(errors.size(), c.Errors.size()) << c.In;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].Number, XLSERR_INVALID_SIMPLE_TAG);
            // The tag is looked for with its quotes, so the rest of the message may change without
            // breaking the test.
            EXPECT_NE(errors[i].Text.find("\"" + c.Errors[i] + "\""), std::string::npos)
                << errors[i].Text;
        }
        // The list is destroyed before the book, being declared after it, so the book must let go
        // of it first.
        b.Book.Errors().SetErrorList(nullptr);
    }
}

TEST(SimpleTags, FontsAreSharedAndCountedAndAnErrorRaisesWithoutListener) {
    TBook b;
    const int32_t before = b.Fonts().Count();
    TXLSFontRunBuilder builder(b.Manager());
    builder.FromSimpleTags("<b>a</b>b<b>c");
    ASSERT_EQ(builder.FRuns.size(), 3u);
    // Both bold runs lead to one font object, so fonts may be compared by address here.
    EXPECT_EQ(builder.FRuns[0].Font, builder.FRuns[2].Font);
    EXPECT_EQ(builder.FRuns[1].Font, b.Fonts().DefaultFont()); // no tag: the default font
    // Three runs add just one font: the two bold ones share it and the middle one uses the default
    // font that was there before.
    EXPECT_EQ(b.Fonts().Count(), before + 1);
    // One use for each of the two runs that hold the font.
    EXPECT_EQ(builder.FRuns[0].Font->RefCount(), 2);

    // This book has no error list, so the same kind of bad tag now raises instead of being
    // collected.
    TXLSFontRunBuilder raising(b.Manager());
    try {
        raising.FromSimpleTags("a<s:x>b");
        FAIL() << "no error";
    } catch (const EXLSError& e) {
        EXPECT_EQ(e.Number(), XLSERR_INVALID_SIMPLE_TAG);
    }
}

// ---- Formatted text -------------------------------------------------------------------------

TEST(FormattedText, PiecesFromRunsAndLines) {
    TBook b;
    TXc12Font* f = b.Fonts().DefaultFont();
    TXc12Font* g = b.Fonts().Add();
    g->Name = "G";
    TXLSFormattedText t;
    // The run begins at 6, the length of "Hello ". The text before it takes the font given to Add,
    // which makes two pieces out of one run.
    const TXc12DynFontRunArray runs = {{6, g}};
    t.Add("Hello World", f, runs);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.GetItems(0)->FText, "Hello ");
    EXPECT_EQ(t.GetItems(0)->FFont, f);
    EXPECT_EQ(t.GetItems(1)->FText, "World");
    EXPECT_EQ(t.GetItems(1)->FFont, g);
    // The class number is the font's index plus one. With false, text in the default font gets no
    // span; with true it gets one as well, named Font1.
    EXPECT_EQ(t.AsHTML(false),
              "Hello <span class=\"Font" + std::to_string(g->Index() + 1) + "\">World</span>");
    // The first 25 characters are exactly the opening span and "Hello", so the rest of the output
    // is left open here.
    EXPECT_EQ(t.AsHTML(true).substr(0, 25), "<span class=\"Font1\">Hello");

    // Cut at line breaks: CR LF, CR and LF each end a line; plain text too.
    TXLSFormattedText lines;
    // Must be set before Add, because the cutting is done while text is added.
    lines.FSplitAtCR = true;
    lines.Add("a\r\nb\rc", f, nullptr, 0);
    lines.Add("\nd", g);
    std::vector<std::pair<std::string, bool>> got;
    for (int32_t i = 0; i < lines.Count(); ++i)
        got.emplace_back(lines.GetItems(i)->FText, lines.GetItems(i)->FNewLine);
    // The flag tells that a line break ended the piece. The first text gives a, b and c, the last
    // without a break. The second text starts with LF, which yields an empty piece that ends a
    // line, and then d; the earlier c is not changed by it.
    const std::vector<std::pair<std::string, bool>> want = {
        {"a", true}, {"b", true}, {"c", false}, {"", true}, {"d", false}};
    EXPECT_EQ(got, want);

    TXLSFormattedText copy;
    copy.Assign(lines);
    EXPECT_EQ(copy.Count(), 5);
    EXPECT_TRUE(copy.FSplitAtCR);
    // Assign takes over the pieces and the split setting, but not the line flags: piece 0 has the
    // flag in the source and lacks it in the copy.
    EXPECT_FALSE(copy.GetItems(0)->FNewLine);

    // Runs past the text or out of order lose no text.
    TXLSFormattedText odd;
    // Index 1 comes after 3, and 99 lies far past the six characters. The base font is null as
    // well, so pieces may have no font. Only the joined text is checked, not where the cuts fall.
    const TXc12DynFontRunArray bad = {{3, g}, {1, f}, {99, g}};
    odd.Add("abcdef", nullptr, bad);
    std::string all;
    for (int32_t i = 0; i < odd.Count(); ++i)
        all += odd.GetItems(i)->FText;
    EXPECT_EQ(all, "abcdef");
}

TEST(FormattedText, HtmlEscapesCellText) {
    TBook b;
    TXLSFormattedText t;
    // Cell text is data, so markup in it must come out as visible characters. The span written
    // with true is the only real tag in the result.
    t.Add("<script>alert(\"x\")</script> & b", b.Fonts().DefaultFont(), nullptr, 0);
    EXPECT_EQ(t.AsHTML(false), "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; b");
    EXPECT_EQ(t.AsHTML(true), "<span class=\"Font1\">&lt;script&gt;alert(&quot;x&quot;)&lt;/"
                              "script&gt; &amp; b</span>");
}

// ---- Cell RTF writer ------------------------------------------------------------------------

TEST(CellRtfWriter, DocumentAndTextEncoding) {
    TBook b;
    TXc12Font* black = b.Fonts().Add();
    black->Name = "Calibri";
    black->Size = 11;
    // Set explicitly, so that the font has an RGB black of its own for the colour table below.
    black->Color = CellColorOfRGB(0);
    TXc12Font* red = b.Fonts().Add();
    red->Name = "Ar{i}al";
    red->Size = 10;
    red->Style = FontStyleBit(xfsBold);
    red->Color = CellColorOfRGB(0xFF0000);
    TXLSFormattedText t;
    t.Add("Hello", black);
    t.Add("World", red);
    // Sizes are written in half points, so 11 becomes fs22 and 10 becomes fs20. The colour table
    // starts with a fixed black entry, followed by the colours of the two fonts, which makes red
    // number 2. Black text gets no colour command. Braces in a font name are escaped, or they
    // would open and close groups.
    EXPECT_EQ(TXLSRTFWriter(&t).GetRTF(),
              "{\\rtf1\\ansi \\ansicpg1252{\\fonttbl{\\f0\\fnil Calibri;}{\\f1\\fnil Ar\\{i\\}al;}}"
              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
              "{\\info}\\plain \\f0\\fs22\\b0\\i0\\ul0 Hello\\f1\\fs20\\b1\\i0\\ul0\\cf2 World}");

    // CR LF counts as one paragraph end. Codes above 32767 are written as signed 16-bit numbers:
    // U+FF21 is 65313, and 65313 minus 65536 gives -223. The underscore is the substitute for
    // readers without Unicode. U+0080 may not be written as a hex byte, since byte 80 means the
    // euro sign in code page 1252; the euro itself goes out by its number, 8364.
    const std::vector<std::pair<std::string, std::string>> enc = {
        {"a\tb\nc", "a\\tab b\\par c"}, {"x\r\ny\rz", "x\\par y\\par z"},
        {"{\\}", "\\{\\\\\\}"},         {"\xC3\xA9", "\\'e9"},
        {"\xE4\xB8\xAD", "\\u20013_"},  {"\xEF\xBC\xA1", "\\u-223_"},
        {"\xE2\x82\xAC", "\\u8364_"},   {"\xC2\x80", "\\u128_"},
    };
    for (const auto& [in, out] : enc)
        EXPECT_EQ(TXLSRTFWriter::EncodeText(in), out) << in;

    // Without any piece the output is still a complete document: the font table is empty and the
    // colour table keeps its first entry.
    TXLSFormattedText empty;
    EXPECT_EQ(TXLSRTFWriter(&empty).GetRTF(),
              "{\\rtf1\\ansi \\ansicpg1252{\\fonttbl}{\\colortbl\\red0\\green0\\blue0;}{\\info}"
              "\\plain }");
}

// ---- Converter: document to one cell and back -----------------------------------------------

namespace {

// The cell text and runs of an RTF text, by the first road.
std::pair<std::string, std::vector<std::string>> RtfToCell(TBook& B, const std::string& ARtf) {
    // The document lives only in this function. The runs are turned into text before returning,
    // and their fonts are made through the book's manager, not the document.
    TQVRLogDocEditor doc;
    EXPECT_EQ(rtftest::Load(doc, ARtf), 0) << ARtf;
    TXc12DynFontRunArray runs;
    QVRDocToDynFontRuns(B.Manager(), &doc, runs);
    return {QVRDocToCellText(doc), Describe(runs)};
}

} // namespace

TEST(DocConverter, DocumentToCellRunsCoverTheText) {
    TBook b;
    // Shared start of the documents: Arial in 10 points, as fs20 counts half points, and red as
    // colour 1 after the empty automatic entry.
    const std::string hdr = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255"
                            "\\green0\\blue0;}\\pard\\plain\\f0\\fs20 ";
    // Formatting ends with its group: "plain" is not bold.
    auto [t1, r1] = RtfToCell(b, hdr + "{\\b Bold} plain\\par}");
    // The closing paragraph end adds no LF to the cell text.
    EXPECT_EQ(t1, "Bold plain");
    // "Bold" has four characters, so the plain run starts at 4. Text without a colour of its own
    // arrives as RGB black rather than as automatic.
    EXPECT_EQ(r1, (std::vector<std::string>{"0:b #000000 Arial 10", "4: #000000 Arial 10"}));
    // A bold second paragraph stays bold; paragraph ends become LF.
    auto [t2, r2] = RtfToCell(b, hdr + "one\\par {\\b\\cf1 two}\\par}");
    EXPECT_EQ(t2, "one\ntwo");
    // The LF counts as a character: "one" and its LF fill positions 0 to 3, so the bold run starts
    // at 4.
    EXPECT_EQ(r2, (std::vector<std::string>{"0: #000000 Arial 10", "4:b #FF0000 Arial 10"}));
    // A document that begins with a table gives the runs of its cells.
    auto [t3, r3] = RtfToCell(b, hdr + "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell{\\i b}\\cell"
                                       "\\row\\pard after\\par}");
    // Only the first two characters are compared, which leaves open how the cells are separated
    // from the text that follows.
    EXPECT_EQ(t3.substr(0, 2), "ab");
    ASSERT_GE(r3.size(), 3u);
    EXPECT_EQ(r3[0], "0: #000000 Arial 10");
    EXPECT_EQ(r3[1], "1:i #000000 Arial 10");
    EXPECT_EQ(r3[2], "2: #000000 Arial 10");
}

TEST(DocConverter, CellToDocumentKeepsAllTextAndRoundTrips) {
    TBook b;
    TXc12Font* bold = b.Fonts().Add();
    bold->Name = "Arial";
    // A half size, to show that fractions survive: RTF can carry it as 21 half points.
    bold->Size = 10.5;
    bold->Style = FontStyleBit(xfsBold);
    bold->Color = CellColorOfRGB(0xFF0000);
    // The accounting form of the double underline has no counterpart in the checks below; the
    // document is expected to hold the plain double one.
    bold->Underline = xulDoubleAccount;

    // Text before the first run, and text without runs, stay.
    TQVRLogDocEditor plain;
    // A null run pointer is allowed together with a count of 0.
    FontRunsToQVRDoc(b.Manager(), "just text", nullptr, 0, &plain);
    EXPECT_EQ(plain.GetPLainText(), "just text");
    TQVRLogDocEditor doc;
    // The special characters take two and three bytes in UTF-8, so a mix-up of bytes and
    // characters would show in the text that comes back.
    const std::string text = "Hello \xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD";
    const TXc12DynFontRunArray runs = {{6, bold}};
    FontRunsToQVRDoc(b.Manager(), text, runs.data(), 1, &doc);
    ASSERT_EQ(rtftest::Runs(doc).size(), 2u);
    EXPECT_EQ(std::string(rtftest::Runs(doc)[0]->FText), "Hello ");
    // Text before the first run gets no character properties at all, rather than a set with
    // default values.
    EXPECT_EQ(rtftest::Runs(doc)[0]->FCHPX, nullptr);
    const TQVRCHP& chp = rtftest::Chp(doc, *rtftest::Runs(doc)[1]);
    EXPECT_TRUE(chp.GetBold());
    EXPECT_EQ(chp.GetUnderline(), qvcuDouble);
    EXPECT_EQ(chp.GetColor(), 0xFF0000u);

    // Written and read back: the same text, the bold part the same font.
    TQVRLogDocEditor back;
    ASSERT_EQ(rtftest::Load(back, rtftest::Save(doc)), 0);
    TXc12DynFontRunArray again;
    QVRDocToDynFontRuns(b.Manager(), &back, again);
    EXPECT_EQ(QVRDocToCellText(back), text);
    // One run went in and two come back, because the way from document to cell also describes the
    // text before index 6 with a run of its own.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].Index, 6);
    EXPECT_TRUE(again[1].Font->Has(xfsBold));
    EXPECT_EQ(again[1].Font->Size, 10.5);
    EXPECT_EQ(Xc12ColorToRGB(again[1].Font->Color, 0), 0xFF0000u);
}

// ---- Converter: document into an area -------------------------------------------------------

namespace {

// A cell as text: its kind and value, its number format id when not 0, "wrap" when wrapped,
// "bold" when its font is, and "rich" with the run count for rich text.
std::string CellAt(TBook& B, int32_t ACol, int32_t ARow) {
    TXLSCellMMU& cells = B.Cells();
    TXLSCellItem c;
    // A cell that was never stored is told apart from one with an empty text, which would give "s
    // ".
    if (!cells.FindCell(ACol, ARow, c)) return "-";
    std::string s;
    switch (cells.CellType(c)) {
    case xctFloat:
        s = "n " + rtl::FloatToStr(cells.GetFloat(c));
        break;
    case xctBoolean:
        s = cells.GetBoolean(c) ? "b TRUE" : "b FALSE";
        break;
    case xctString: {
        TXc12DynFontRunArray runs;
        s = "s " + cells.GetString(c, runs);
        if (!runs.empty()) s += " rich" + std::to_string(runs.size());
        break;
    }
    default:
        s = "?";
    }
    // The lookup may give no format record, hence the null tests on each of the next lines.
    const TXc12XF* xf = B.Manager()->StyleSheet().XFs().Items(cells.GetStyle(c));
    if (xf && xf->NumFmt() && xf->NumFmt()->Index() != 0)
        s += " fmt" + std::to_string(xf->NumFmt()->Index());
    // foWrapText is a bit number, not a mask, so it has to be shifted first.
    if (xf && (xf->Alignment().Options & (1u << foWrapText))) s += " wrap";
    // Looks at the cell's own font. Bold that belongs to just some runs of a rich text shows in
    // the run count instead.
    if (xf && xf->Font() && xf->Font()->Has(xfsBold)) s += " bold";
    return s;
}

} // namespace

TEST(DocConverter, DocumentIntoAnArea) {
    TBook b;
    TQVRLogDocEditor doc;
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs20 "
        "10:30\\par TRUE\\par false\\par 1e3\\par 2.5\\par 12/31/2024\\par 12/31/2024 10:30\\par "
        "yes\\par inf\\par nan\\par \\par {\\b 42}\\par a{\\i b}\\par "
        "\\trowd\\cellx2000\\cellx6000\\cellx7000\\intbl 1\\cell x\\par 2\\cell {\\b y}\\cell\\row"
        "\\trowd\\cellx2000\\cellx6000\\cellx7000\\intbl c\\cell d\\cell e\\cell\\row"
        "\\pard after\\par}";
    ASSERT_EQ(rtftest::Load(doc, rtf), 0);
    int32_t row = 4;
    // The row goes in as the first row to fill and comes back as the one after the last row used.
    QVRDocToWorksheet(b.Manager(), &doc, b.Book[0], 1, row);
    // 10:30 is 10.5 / 24 = 0.4375 of a day. Times, dates and both together get the built-in
    // formats 20, 14 and 22. "yes", "inf" and "nan" stay text, though a lenient parser might
    // accept them. The empty paragraph stores no cell but still takes up a row. A paragraph in a
    // single bold font becomes a bold cell, while "ab" with two fonts becomes rich text.
    const std::vector<std::string> want = {
        "n 0.4375 fmt20",     "b TRUE", "b FALSE", "n 1000", "n 2.5", "n 45657 fmt14",
        "n 45657.4375 fmt22", "s yes",  "s inf",   "s nan",  "-",     "n 42 bold",
        "s ab rich2",
    };
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(CellAt(b, 1, 4 + int32_t(i)), want[i]) << "row " << 4 + i;
    // The table from the next row: a cell of two paragraphs joined and recognised once.
    const int32_t t = 4 + int32_t(want.size());
    EXPECT_EQ(CellAt(b, 1, t), "n 1");
    // The two paragraphs are joined by CR LF and the cell is wrapped to show both. Taken alone,
    // the "2" would have become a number.
    EXPECT_EQ(CellAt(b, 2, t), "s x\r\n2 wrap");
    EXPECT_EQ(CellAt(b, 3, t), "s y bold");
    EXPECT_EQ(CellAt(b, 1, t + 1), "s c");
    EXPECT_EQ(CellAt(b, 3, t + 1), "s e");
    EXPECT_EQ(CellAt(b, 1, t + 2), "s after");
    // Two table rows and the closing paragraph follow row t, so the next free row is t + 3, which
    // is 20 here.
    EXPECT_EQ(row, t + 3);
    // Columns at least as wide as their table cells: 200 pt for the second.
    const TXc12Columns& cols = b.Sheet()->Columns();
    double width = 0;
    // A column record covers a span from Min to Max, so the one that includes column 2 is
    // searched. If none is found, width stays 0 and the check below fails.
    for (int32_t i = 0; i < cols.Count(); ++i)
        if (cols.GetItems(i) && cols.GetItems(i)->Min <= 2 && cols.GetItems(i)->Max >= 2)
            width = cols.GetItems(i)->Width;
    // The second cell reaches from 2000 to 6000 twips, that is 4000 / 20 = 200 points. The width
    // counts characters, taken as 7 pixels of 0.75 point each, so about 38.1 are needed. One point
    // is allowed for rounding.
    EXPECT_GT(width * 7 * 0.75, 200.0 - 1);
}

// Equal rich texts (same text, same runs) share one record that holds one use of each run's font;
// a different text or different runs get records of their own.
TEST(DocConverter, EqualRichTextsShareOneRecord) {
    TBook b;
    TQVRLogDocEditor doc;
    const std::string row = "\\trowd\\cellx2000\\cellx4000\\intbl ";
    ASSERT_EQ(rtftest::Load(doc, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0 " +
                                     row + "a{\\b b}\\cell a{\\b b}\\cell\\row" + row +
                                     "a{\\i b}\\cell x{\\b b}\\cell\\row\\pard a{\\b b}\\par}"),
              0);
    int32_t end = 0;
    QVRDocToWorksheet(b.Manager(), &doc, b.Book[0], 0, end);
    // Two table rows and one paragraph, starting from row 0.
    ASSERT_EQ(end, 3);
    TXLSCellMMU& cells = b.Cells();
    const TXc12DataSST& sst = b.Manager()->SST();
    // Gives the number of the shared string record behind a cell, so equal numbers mean the same
    // record and not merely equal text.
    const auto index = [&](int32_t ACol, int32_t ARow) {
        TXLSCellItem c;
        EXPECT_TRUE(cells.FindCell(ACol, ARow, c));
        return cells.GetStringSST(c);
    };
    const struct {
        int32_t Col, Row;
        const char* Text;
        int32_t SameAs; // the cell (column, row 0) holding the same record, or -1
    } cases[] = {{0, 0, "s ab rich2", -1},
                 {1, 0, "s ab rich2", 0},
                 {0, 1, "s ab rich2", -1},
                 {1, 1, "s xb rich2", -1},
                 {0, 2, "s ab rich2", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CellAt(b, c.Col, c.Row), c.Text) << c.Col << "," << c.Row;
        if (c.SameAs >= 0) {
            // Cells that should share are compared with their partner in row 0. The others must
            // differ from cell 0,0, which itself is left out as there is nothing to compare it
            // with.
            EXPECT_EQ(index(c.Col, c.Row), index(c.SameAs, 0)) << c.Col << "," << c.Row;
        } else if (c.Row > 0) {
            EXPECT_NE(index(c.Col, c.Row), index(0, 0)) << c.Col << "," << c.Row;
        }
    }
    EXPECT_NE(index(0, 1), index(1, 1));
    // Five cells but three records: "ab" with a bold b, "ab" with an italic b, and "xb" with a
    // bold b.
    EXPECT_EQ(sst.Count(), 3);
    // The record counts its cells: both cells of the first row and the paragraph below the table.
    EXPECT_EQ(TXc12DataSST::RefCount(sst.GetItems(index(0, 0))), 3);
    // The bold font: one use by each of the two records that run in it.
    TXLSCellItem c;
    ASSERT_TRUE(cells.FindCell(0, 0, c));
    TXc12DynFontRunArray runs;
    cells.GetString(c, runs);
    ASSERT_EQ(runs.size(), 2u);
    // Four cells show the bold font, yet it has two uses, because a shared record takes its fonts
    // once however many cells refer to it.
    EXPECT_EQ(runs[1].Font->RefCount(), 2);
}

TEST(DocConverter, AreaRecognitionUsesTheGivenSettings) {
    TBook b;
    rtl::TFormatSettings sv = rtl::TFormatSettings::Invariant();
    // With a comma as decimal separator the two inputs change roles: "2,5" is the number and "2.5"
    // stays text. The settings passed to the call decide this, not the invariant ones the book was
    // made with.
    sv.DecimalSeparator = ',';
    TQVRLogDocEditor doc;
    ASSERT_EQ(rtftest::Load(doc, "{\\rtf1 2,5\\par 2.5\\par}"), 0);
    int32_t row = 0;
    QVRDocToWorksheet(b.Manager(), &doc, b.Book[0], 0, row, sv);
    EXPECT_EQ(CellAt(b, 0, 0), "n 2.5");
    EXPECT_EQ(CellAt(b, 0, 1), "s 2.5");
}
