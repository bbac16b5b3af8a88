// Rich text in cells (RTF in and out, simple tags, HTML, RTF spread over cells), hyperlinks set
// on cells, the selection's hit test and the shape size in pixels; openpyxl judges the saved
// hyperlink cells.
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSHyperlinks5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSSelectedAreas5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/XLSFormattedText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSWorksheet& S() { return *C.Items(0); }
    TTabulon5 C;
};

// Whether each UTF-16 unit of a string cell is bold: its run's font, the cell's own font before
// the first run.
std::string BoldMask(Book& AB, int32_t ACol, int32_t ARow) {
    TXLSWorksheet& AS = AB.S();
    TXLSCellItem c;
    if (!AS.MMUCells().FindCell(ACol, ARow, c)) return "none";
    TXc12DynFontRunArray runs;
    const std::string text = AS.MMUCells().GetString(c, runs);
    const TXc12XF* xf = AB.C.Manager()->StyleSheet().XFs().Items(AS.MMUCells().GetStyle(c));
    std::string mask;
    std::size_t k = 0;
    bool bold = xf->Font()->Has(xfsBold);
    for (int32_t i = 0; i < static_cast<int32_t>(text.size()); ++i) { // ASCII texts only
        while (k < runs.size() && runs[k].Index <= i)
            bold = runs[k++].Font->Has(xfsBold);
        mask += bold ? 'B' : '.';
    }
    return mask;
}

std::string Rtf(const std::string& ABody) {
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + ABody + "}";
}

int RunPython(const fs::path& ADir, const std::string& ACode, const std::string& AFile) {
    const std::string script = (ADir / "check.py").string();
    std::ofstream(script) << ACode;
    return std::system(("/usr/bin/python3 '" + script + "' '" + AFile + "'").c_str());
}

} // namespace

// A bold run written out as RTF and loaded into another cell keeps its text and its runs, by
// the cell's string form and by its document form.
TEST(RichCell, RtfRoundTripKeepsTextAndRuns) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsSimpleTags(0, 0, "plain <b>bold</b> tail");
    EXPECT_EQ(s.AsSimpleTags(0, 0), "plain <b>bold</b> tail");
    EXPECT_EQ(s.GetAsString(0, 0), "plain bold tail");
    EXPECT_EQ(BoldMask(b, 0, 0), "......BBBB.....");

    s.SetAsRichText(1, 0, s.AsRichText(0, 0));
    EXPECT_EQ(s.GetAsString(1, 0), "plain bold tail");
    EXPECT_EQ(BoldMask(b, 1, 0), "......BBBB.....");

    rtl::TMemoryStream doc;
    s.RichTextSaveToStream(0, 0, doc);
    doc.SetPosition(0);
    s.RichTextLoadFromStream(2, 0, doc);
    EXPECT_EQ(s.GetAsString(2, 0), "plain bold tail");
    EXPECT_EQ(BoldMask(b, 2, 0), "......BBBB.....");

    // A number cell goes out as its text.
    s.SetAsFloat(3, 0, 2.5);
    rtl::TMemoryStream num;
    s.RichTextSaveToStream(3, 0, num);
    num.SetPosition(0);
    s.RichTextLoadFromStream(4, 0, num);
    EXPECT_EQ(s.GetAsString(4, 0), "2.5");

    rtl::TMemoryStream empty;
    s.RichTextSaveToStream(9, 9, empty);
    EXPECT_EQ(empty.DataString(), "");
    EXPECT_EQ(s.AsRichText(9, 9), "");
    EXPECT_EQ(s.AsHTML(9, 9), "");
}

// Simple tags read back as the tags that give a cell's runs (a "<" of the text as "<>"), and the
// rich-text members by A1 reference reach the same cells; a bad reference reads empty and a
// writer warns (3004) and changes nothing.
TEST(RichCell, SimpleTagsAndRichTextByReference) {
    Book b;
    TXLSWorksheet& s = b.S();
    const char* const tagged[] = {
        "a<b>b</b>c", "<i>it</i> <u>u</u> <>x <c:FF0000>red<c:auto> <f:Courier New><s:14>big",
        "<b><i>both</i></b>",
        "\xc3\xa5\xf0\x9f\x98\x80<b>\xc3\xa4</b>", // runs counted in UTF-16 units
    };
    for (const char* text : tagged) {
        s.SetAsSimpleTags(0, 1, text);
        const std::string back = s.AsSimpleTags(0, 1);
        s.SetAsSimpleTags(1, 1, back);
        EXPECT_EQ(s.AsSimpleTags(1, 1), back) << text;
        EXPECT_EQ(s.AsHTML(1, 1), s.AsHTML(0, 1)) << text;
    }
    s.SetAsSimpleTags(0, 1, "a<b>b</b>c");
    EXPECT_EQ(s.AsSimpleTags(0, 1), "a<b>b</b>c");
    s.SetAsFloat(2, 1, 2.5);
    EXPECT_EQ(s.AsSimpleTags(2, 1), "2.5");
    EXPECT_EQ(s.AsSimpleTags(9, 9), "");

    s.SetAsSimpleTagsRef("D2", "x<b>y</b>");
    EXPECT_EQ(s.AsSimpleTagsRef("D2"), "x<b>y"); // no tag after the last run
    EXPECT_EQ(s.AsSimpleTags(3, 1), "x<b>y");
    EXPECT_EQ(s.AsHTMLRef("D2"), s.AsHTML(3, 1));
    EXPECT_EQ(s.AsRichTextRef("$D$2"), s.AsRichText(3, 1));
    s.SetAsRichTextRef("E2", s.AsRichTextRef("D2"));
    EXPECT_EQ(BoldMask(b, 4, 1), ".B");
    const int32_t before = b.C.Errors().WarningCount();
    s.SetAsRichTextRef("2E", s.AsRichText(3, 1));
    s.SetAsSimpleTagsRef("E", "z");
    EXPECT_EQ(b.C.Errors().WarningCount(), before + 2);
    EXPECT_EQ(s.AsSimpleTagsRef("nope"), "");
    EXPECT_EQ(s.AsHTMLRef("A0"), "");
    EXPECT_EQ(s.AsRichTextRef(""), "");
}

// 32,766 UTF-16 units load; one more, or malformed RTF, raise and leave the cell as it was.
TEST(RichCell, LoadLimitsAndBadInputChangeNothing) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsString(0, 0, "kept");
    // "\u229?" is one UTF-16 unit; the limit counts units, not bytes.
    std::string body;
    for (int i = 0; i < 32765; ++i)
        body += 'a';
    s.SetAsRichText(1, 0, Rtf(body + "\\u229?"));
    EXPECT_EQ(s.GetAsString(1, 0).size(), 32765u + 2u);
    try {
        s.SetAsRichText(0, 0, Rtf(body + "ab"));
        ADD_FAILURE() << "no error for 32,767 units";
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "Rich text string to long.");
    }
    EXPECT_EQ(s.GetAsString(0, 0), "kept");
    EXPECT_ANY_THROW(s.SetAsRichText(0, 0, "{\\rtf1 {{{ unclosed"));
    EXPECT_EQ(s.GetAsString(0, 0), "kept");
    rtl::TMemoryStream unclosed(std::string("{\\rtf1 {"));
    EXPECT_ANY_THROW(s.ImportRichText(0, 0, unclosed));
    EXPECT_EQ(s.GetAsString(0, 0), "kept");
    EXPECT_THROW(s.SetAsRichText(-1, 0, Rtf("x")), EXLSError);
}

// The document over cells: a paragraph per row, values recognised, the start cell cleared.
TEST(RichCell, ImportSpreadsParagraphsOverCells) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(1, 1, 99);
    rtl::TMemoryStream in(Rtf("first\\par 12.5\\par TRUE\\par last {\\b bold} end\\par"));
    s.ImportRichText(1, 1, in);
    EXPECT_EQ(s.GetAsString(1, 1), "first");
    EXPECT_EQ(s.CellType(1, 2), xctFloat);
    EXPECT_EQ(s.GetAsFloat(1, 2), 12.5);
    EXPECT_EQ(s.CellType(1, 3), xctBoolean);
    EXPECT_EQ(s.GetAsString(1, 4), "last bold end");
    EXPECT_EQ(BoldMask(b, 1, 4), ".....BBBB....");
    EXPECT_FALSE(s.FindCell(1, 5));
}

// Formatted text: a rich string by its runs, any other cell as its display text in its font;
// HTML escapes the text.
TEST(RichCell, FormattedTextAndHtml) {
    Book b;
    TXLSWorksheet& s = b.S();
    std::unique_ptr<TXLSFormattedText> t;
    EXPECT_FALSE(s.MakeFormattedText(0, 0, t));
    EXPECT_EQ(t, nullptr);

    s.SetAsFloat(0, 0, 1234.5);
    s.SetDefDecimals(2);
    ASSERT_TRUE(s.MakeFormattedText(0, 0, t));
    ASSERT_EQ(t->Count(), 1);
    EXPECT_EQ(t->GetItems(0)->FText, "1,234.50");

    s.SetAsString(1, 0, "a<b & \"c\"");
    EXPECT_EQ(s.AsHTML(1, 0), "a&lt;b &amp; &quot;c&quot;");

    s.SetAsSimpleTags(2, 0, "x<b>y</b>");
    ASSERT_TRUE(s.MakeFormattedText(2, 0, t));
    ASSERT_EQ(t->Count(), 2);
    const std::string html = s.AsHTML(2, 0);
    EXPECT_EQ(html.rfind("x<span class=\"", 0), 0u) << html;
    EXPECT_NE(html.find("\">y</span>"), std::string::npos) << html;

    // A cell's own runs, fonts carried over by RichTextCell with one use each.
    TXc12DynFontRunArray runs{{1, t->GetItems(1)->FFont}};
    s.RichTextCell(3, 0, "ab", runs);
    EXPECT_EQ(BoldMask(b, 3, 0), ".B");
    TXc12DynFontRunArray bad{{0, nullptr}};
    EXPECT_THROW(s.RichTextCell(4, 0, "ab", bad), EXLSError);
    EXPECT_FALSE(s.FindCell(4, 0));
}

TEST(CellHyperlinks, AddressesAndTheCellsValue) {
    struct Case {
        const char* Given;
        const char* Stored;
    };
    const Case cases[] = {
        {"WWW.example.se", "http://WWW.example.se"},
        {"www.example.se/a b", "http://www.example.se/a%20b"},
        {"https://example.se/", "https://example.se/"},
        {"mailto:kim@example.se", "mailto:kim@example.se"},
    };
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 7);
    for (const Case& c : cases) {
        s.SetAsHyperlink(0, 0, c.Given);
        EXPECT_EQ(s.AsHyperlink(0, 0), c.Stored) << c.Given;
    }
    EXPECT_EQ(s.Hyperlinks().Count(), 1) << "the cell's link is reused";
    EXPECT_EQ(s.GetAsFloat(0, 0), 7);
    EXPECT_EQ(s.AsHyperlink(1, 0), "");
    EXPECT_THROW(s.SetAsHyperlink(0, 1 << 20, "www.x.se"), EXLSError);
}

// A hyperlink cell shows its text blue and underlined; openpyxl reads link, tooltip and font.
TEST(CellHyperlinks, MakeHyperlinkReadByOpenpyxl) {
    const fs::path dir = fs::temp_directory_path() / ("zv_links_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "links.xlsx").string();
    {
        Book b;
        TXLSWorksheet& s = b.S();
        s.MakeHyperlink(1, 2, "www.example.se", "Example", "Go there");
        s.MakeHyperlink(1, 3, "mailto:kim@example.se", "Kim");
        EXPECT_EQ(s.GetAsString(1, 2), "Example");
        EXPECT_EQ(s.Cell(1, 2)->FontColor(), 0x0000FFu);
        EXPECT_EQ(s.Cell(1, 3)->FontUnderline(), xulSingle);
        b.C.SaveToFile(file);
    }
    const int rc = RunPython(
        dir,
        "import openpyxl,sys\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "a,k=ws['B3'],ws['B4']\n"
        "print(a.value,a.hyperlink.target,a.hyperlink.tooltip,a.font.color.rgb,a.font.u)\n"
        "ok=(a.value=='Example' and a.hyperlink.target=='http://www.example.se' and\n"
        "    a.hyperlink.tooltip=='Go there' and a.font.color.rgb.endswith('0000FF') and\n"
        "    a.font.u=='single' and k.hyperlink.target=='mailto:kim@example.se' and\n"
        "    k.font.u=='single')\n"
        "sys.exit(0 if ok else 1)\n",
        file);
    fs::remove_all(dir);
    EXPECT_EQ(rc, 0);
}

TEST(SelectedAreas, StartsAtA1AndHitsCells) {
    Book b;
    TXLSSelectedAreas& sel = b.S().SelectedAreas();
    ASSERT_EQ(sel.Count(), 1);
    EXPECT_TRUE(sel.First().Equal(0, 0, 0, 0));
    EXPECT_TRUE(sel.CursorVisible());
    sel.CursorCell(3, 4);
    ASSERT_EQ(sel.Count(), 1);
    EXPECT_TRUE(sel.First().Equal(3, 4, 3, 4));
    EXPECT_EQ(sel.ActiveCol(), 3);
    EXPECT_EQ(sel.ActiveRow(), 4);

    sel.Add(1, 1, 3, 3); // B2:D4, B2 active
    EXPECT_FALSE(sel.CursorVisible());
    struct Case {
        int32_t Col, Row;
        TSelectedAreaHit Area;
        TSelectedEdgeHits Edges;
        int32_t Result;
    };
    const Case cases[] = {
        {2, 2, sahInside, 0, 1},
        {1, 2, sahEdge, 1u << sehLeft, 1},
        {3, 3, sahEdge, (1u << sehRight) | (1u << sehBottom), 1},
        {1, 1, sahActiveCell, (1u << sehLeft) | (1u << sehTop), 1},
        {3, 4, sahEdge, SEH_ALL, 1}, // D5, the cursor cell's own area
        {9, 9, sahNo, SEH_ALL, 1},
    };
    for (const Case& c : cases) {
        TSelectedEdgeHits edges = 0xFF;
        TSelectedAreaHit hit = sahNo;
        EXPECT_EQ(sel.CellInAreas(c.Col, c.Row, edges, hit), c.Result) << c.Col << "," << c.Row;
        EXPECT_EQ(hit, c.Area) << c.Col << "," << c.Row;
        EXPECT_EQ(edges, c.Edges) << c.Col << "," << c.Row;
    }
    sel.Clear();
    TSelectedEdgeHits edges = 0;
    TSelectedAreaHit hit = sahNo;
    EXPECT_EQ(sel.CellInAreas(0, 0, edges, hit), 0);
    EXPECT_EQ(edges, SEH_ALL);

    TXLSSelectedArea a;
    a.SetArea(2, 2, 4, 4);
    a.Intersect(0, 0, 1, 1);
    EXPECT_TRUE(a.Equal(0, 0, 4, 4));
    a.SetArea(3, 0, 3, XLS_MAXROW);
    EXPECT_TRUE(a.IsColumns());
}

// Columns of 64 pixels and rows of 20: the rest of the first line, the lines between, the start
// of the last; anchors within one line give the distance between them.
TEST(SheetProperties, ShapePixelSizeAndDefaultSizes) {
    Book b;
    TXLSWorksheet& s = b.S();
    ASSERT_EQ(s.Columns().Items(1).PixelWidth(), 64);
    ASSERT_EQ(s.Rows().Items(1).PixelHeight(), 20);
    struct Case {
        TXLSShapeAnchor Anchor;
        int32_t Width, Height;
    };
    const Case cases[] = {
        {{1, 1, 3, 1, 0.5, 0.5, 0.5, 0.5}, 128, 0},
        {{1, 1, 1, 4, 0.25, 0, 0.75, 0.5}, 32, 70},
        {{0, 0, 2, 0, 0, 0.5, 0, 0.75}, 128, 5},
        {{3, 3, 1, 1, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t w = -1, h = -1;
        s.GetShapePixelSize(c.Anchor, w, h);
        EXPECT_EQ(w, c.Width) << c.Anchor.Col1 << ".." << c.Anchor.Col2;
        EXPECT_EQ(h, c.Height) << c.Anchor.Row1 << ".." << c.Anchor.Row2;
    }
    s.Columns().Items(2).SetPixelWidth(100);
    int32_t w = 0, h = 0;
    s.GetShapePixelSize({1, 0, 3, 0, 0.5, 0, 0.5, 0}, w, h);
    EXPECT_EQ(w, 32 + s.Columns().Items(2).PixelWidth() + 32);

    EXPECT_EQ(s.DefaultRowHeight(), 300);
    s.SetDefaultRowHeight(400);
    EXPECT_EQ(s.DefaultRowHeight(), 400);
    s.Xc12Sheet()->SheetFormatPr().DefaultColWidth = 8.5;
    EXPECT_EQ(s.DefaultColWidth(), 8);
    s.SetDefaultColWidth(12);
    EXPECT_EQ(s.DefaultColWidth(), 12);
    EXPECT_FALSE(s.RecalcFormulas());
    s.SetRecalcFormulas(true);
    EXPECT_TRUE(s.Xc12Sheet()->SheetCalcPr().FullCalcOnLoad);
}
