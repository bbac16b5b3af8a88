// Notes through the package reader and writer: the comments part and the legacy VML drawing
// read, joined by cell, and written back so that every note keeps its shape and text.
// notes_judge.py lets openpyxl, LibreOffice and xmllint judge written files.
#include "spreadsheet/io/XLSWriteXLSX5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tests/spreadsheet/io/ReadTestBook.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace xls;
using namespace xls::test;

namespace {

const std::string kVmlHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\">"
    "<o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>";

std::string Shape(const std::string& AId, int ACol, int ARow, const std::string& AFill,
                  const std::string& AAnchor) {
    std::string s = "<v:shape id=\"" + AId + "\" type=\"#_x0000_t202\"";
    if (!AFill.empty()) s += " fillcolor=\"" + AFill + "\"";
    s += "><x:ClientData ObjectType=\"Note\">";
    if (!AAnchor.empty()) s += "<x:Anchor>" + AAnchor + "</x:Anchor>";
    return s + "<x:Row>" + std::to_string(ARow) + "</x:Row><x:Column>" + std::to_string(ACol) +
           "</x:Column></x:ClientData></v:shape>";
}

// Sheets "S1".. each with its sheet data, and, where given, a comments part, a notes VML part
// (legacyDrawing) and a header/footer VML part (legacyDrawingHF).
struct TNoteSheet {
    std::string Comments, Vml, VmlHF;
};

std::string NotePackage(const std::vector<TNoteSheet>& ASheets) {
    TZipWriter w;
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    w.Add("_rels/.rels", ReadTestRels({{"rId1", "officeDocument", "xl/workbook.xml"}}));
    std::string sheets;
    std::vector<std::array<std::string, 3>> bookRels;
    for (std::size_t i = 0; i < ASheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        sheets += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        bookRels.push_back({"rId" + n, "worksheet", "worksheets/sheet" + n + ".xml"});
        const TNoteSheet& s = ASheets[i];
        std::vector<std::array<std::string, 3>> rels;
        std::string tail;
        if (!s.Comments.empty()) {
            rels.push_back({"rId7", "comments", "../comments" + n + ".xml"});
            w.Add("xl/comments" + n + ".xml",
                  "<comments xmlns=\"" + kReadTestMain + "\">" + s.Comments + "</comments>");
        }
        if (!s.Vml.empty()) {
            rels.push_back({"rId8", "vmlDrawing", "../drawings/vmlDrawing" + n + ".vml"});
            w.Add("xl/drawings/vmlDrawing" + n + ".vml", s.Vml);
            tail += "<legacyDrawing r:id=\"rId8\"/>";
        }
        if (!s.VmlHF.empty()) {
            // Named as a notes drawing of the sheet's position would be, when there is none.
            const std::string name = (s.Vml.empty() ? "vmlDrawing" : "vmlDrawingHF") + n;
            rels.push_back({"rId9", "vmlDrawing", "../drawings/" + name + ".vml"});
            w.Add("xl/drawings/" + name + ".vml", s.VmlHF);
            tail += "<legacyDrawingHF r:id=\"rId9\"/>";
        }
        if (!rels.empty()) w.Add("xl/worksheets/_rels/sheet" + n + ".xml.rels", ReadTestRels(rels));
        w.Add("xl/worksheets/sheet" + n + ".xml", "<worksheet xmlns=\"" + kReadTestMain +
                                                      "\" xmlns:r=\"" + kReadTestR +
                                                      "\"><sheetData/>" + tail + "</worksheet>");
    }
    w.Add("xl/_rels/workbook.xml.rels", ReadTestRels(bookRels));
    w.Add("xl/workbook.xml", "<workbook xmlns=\"" + kReadTestMain + "\" xmlns:r=\"" + kReadTestR +
                                 "\"><sheets>" + sheets + "</sheets></workbook>");
    return w.Finish();
}

std::string Written(TReadBook& ABook) {
    rtl::TMemoryStream out;
    TXLSWriteXLSX writer(ABook.Manager, &ABook.Formulas);
    writer.SaveToStream(out);
    return out.DataString();
}

// A part's text without line ends and the blank the writer puts before a tag's end.
std::string Entry(const std::string& APackage, const std::string& AName) {
    TZipReader zip;
    zip.Open(std::string(APackage));
    for (int i = 0; i < zip.Count(); ++i) {
        if (zip.Name(i) != AName) continue;
        std::string s = zip.Read(i), out;
        for (std::size_t k = 0; k < s.size(); ++k)
            if (s[k] != '\r' && s[k] != '\n' &&
                (s[k] != ' ' || (s.compare(k + 1, 1, ">") != 0 && s.compare(k + 1, 2, "/>") != 0)))
                out += s[k];
        return out;
    }
    return {};
}

// Every part's name and text: two writes compare equal part by part, while the entries' times
// follow the clock.
std::vector<std::pair<std::string, std::string>> Parts(const std::string& APackage) {
    TZipReader zip;
    zip.Open(std::string(APackage));
    std::vector<std::pair<std::string, std::string>> parts;
    for (int i = 0; i < zip.Count(); ++i) parts.emplace_back(zip.Name(i), zip.Read(i));
    return parts;
}

bool Has(const std::string& AText, const std::string& AWhat) {
    return AText.find(AWhat) != std::string::npos;
}

TXc12Comments& Notes(TReadBook& ABook, int32_t ASheet = 0) {
    return ABook.Manager.Worksheets().GetItems(ASheet).Comments();
}

// Three notes: A1 by "B" in two runs, C1 by "A", E2 whose author index is outside the list; a
// fourth whose ref is no cell. Shapes for A1 and C1 follow each other, one at G9 has no note.
const std::string kComments =
    "<authors><author>B</author><author>A</author></authors><commentList>"
    "<comment ref=\"A1\" authorId=\"0\" guid=\"{G1}\"><text><r><rPr><b/><sz val=\"9\"/></rPr>"
    "<t>B:</t></r><r><rPr><sz val=\"9\"/></rPr><t xml:space=\"preserve\"> one</t></r></text>"
    "</comment>"
    "<comment ref=\"C1\" authorId=\"1\"><text><t>two</t></text></comment>"
    "<comment ref=\"E2\" authorId=\"5\"><text><t>three</t></text></comment>"
    "<comment ref=\"not a cell\" authorId=\"0\"><text><t>four</t></text></comment>"
    "</commentList>";

std::string kVml() {
    return kVmlHead + Shape("s1", 0, 0, "#ff0000", "1, 15, 0, 2, 3, 15, 4, 16") +
           Shape("s2", 2, 0, "infoBackground [80]", "") + Shape("s9", 6, 8, "", "") + "</xml>";
}

} // namespace

// The reader's joins and mended failures: authors by index (an index outside the list leaves
// the note without author, with a warning), a ref that is no cell skipped with a warning,
// colours and anchors from the shapes, consecutive shapes both taken, a shape of no note kept.
TEST(ReadNotes, JoinsNotesToShapes) {
    TReadBook book;
    book.Read(NotePackage({{kComments, kVml(), {}}}));
    TXc12Comments& notes = Notes(book);
    ASSERT_EQ(notes.Count(), 3);
    const TXc12Comment& a1 = notes.GetItems(0);
    EXPECT_EQ(a1.Text, "B: one");
    ASSERT_EQ(a1.Count(), 2);
    EXPECT_TRUE(a1.GetItems(0).Font->Has(xfsBold));
    EXPECT_EQ(a1.GetItems(1).Index, 2);
    EXPECT_EQ(a1.Author()->Name, "B");
    EXPECT_EQ(a1.GUID, "{G1}");
    EXPECT_EQ(a1.Color, 0xFF0000u);
    EXPECT_EQ(a1.Row1Offs, 2);
    EXPECT_EQ(a1.Row2Offs, 16);
    ASSERT_NE(a1.VML(), nullptr);

    const TXc12Comment& c1 = notes.GetItems(1);
    EXPECT_EQ(c1.Author()->Name, "A");
    ASSERT_EQ(c1.Count(), 1); // a plain text gets one run in the default font
    EXPECT_EQ(c1.GetItems(0).Index, 0);
    EXPECT_EQ(c1.Color, 0xFFFFE1u);
    ASSERT_NE(c1.VML(), nullptr);
    const int32_t anchor[8] = {c1.Col1, c1.Col1Offs, c1.Row1, c1.Row1Offs,
                               c1.Col2, c1.Col2Offs, c1.Row2, c1.Row2Offs};
    const int32_t want[8] = {3, 15, 0, 10, 5, 31, 3, 9};
    EXPECT_TRUE(std::equal(anchor, anchor + 8, want));

    const TXc12Comment& e2 = notes.GetItems(2);
    EXPECT_EQ(e2.Text, "three");
    EXPECT_EQ(e2.Author(), nullptr);
    EXPECT_EQ(e2.VML(), nullptr);

    int warnings = 0;
    for (const std::string& w : book.Warnings)
        warnings += Has(w, "author 5") || Has(w, "not a cell");
    EXPECT_EQ(warnings, 2);
    // Only the shape of no note stays in the sheet's drawing.
    TVrkSimpleDOM& dom = book.Manager.Worksheets().GetItems(0).VmlDrawing();
    const TVrkDOMNode* top = dom.Root()->Items(0);
    ASSERT_EQ(top->Count(), 2);
    EXPECT_EQ(top->Items(1)->Attributes().FindValue("id"), "s9");
}

// Written back: the sheet names its VML part in legacyDrawing; the shape of no note comes
// before the notes' shapes; the note without a shape gets a default one; writing twice gives
// the same parts; the notes read back the same.
TEST(WriteNotes, RoundTripKeepsShapesAndText) {
    TReadBook book;
    book.Read(NotePackage({{kComments, kVml(), {}}}));
    const std::string first = Written(book);
    EXPECT_EQ(Parts(Written(book)), Parts(first));
    const std::string sheet = Entry(first, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Has(sheet, "<legacyDrawing r:id=\"")) << sheet;
    const std::string vml = Entry(first, "xl/drawings/vmlDrawing1.vml");
    const std::size_t s9 = vml.find("id=\"s9\""), s1 = vml.find("id=\"s1\"");
    ASSERT_NE(s9, std::string::npos);
    ASSERT_NE(s1, std::string::npos);
    EXPECT_LT(s9, s1);
    EXPECT_TRUE(Has(vml, "<x:Row>1</x:Row>")) << vml; // E2's default shape
    const std::string comments = Entry(first, "xl/comments1.xml");
    EXPECT_TRUE(Has(comments, "<author>B</author><author>A</author><author></author>")) << comments;

    TReadBook again;
    again.Read(first);
    TXc12Comments& notes = Notes(again);
    ASSERT_EQ(notes.Count(), 3);
    EXPECT_EQ(notes.GetItems(0).Text, "B: one");
    EXPECT_TRUE(notes.GetItems(0).GetItems(0).Font->Has(xfsBold));
    EXPECT_EQ(notes.GetItems(1).Author()->Name, "A");
    EXPECT_EQ(notes.GetItems(0).Color, 0xFF0000u);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(notes.GetItems(i).VML(), nullptr) << i;
}

// Author lists: "B", "A", "B" give "B", "A" and indexes 0, 1, 0; "anna" and "Anna" stay two
// authors; the list carries over to the next sheet's part, so its note by "B" has index 1.
TEST(WriteNotes, AuthorListsAndIndexes) {
    TReadBook book;
    book.Read(NotePackage({{}, {}}));
    struct TAdd {
        int32_t Sheet, Col, Row;
        const char* Author;
    };
    const TAdd adds[] = {{0, 0, 0, "B"},    {0, 1, 0, "A"},    {0, 2, 0, "B"},
                         {0, 3, 0, "anna"}, {0, 4, 0, "Anna"}, {1, 0, 0, "B"}};
    for (const TAdd& a : adds) {
        TXc12Comment* n = Notes(book, a.Sheet).Add();
        n->SetCol(a.Col);
        n->SetRow(a.Row);
        n->Text = a.Author;
        n->SetAuthor(Notes(book, a.Sheet).Authors().Add(a.Author));
    }
    const std::string out = Written(book);
    const std::string c1 = Entry(out, "xl/comments1.xml");
    EXPECT_TRUE(Has(c1, "<authors><author>B</author><author>A</author><author>anna</author>"
                        "<author>Anna</author></authors>"))
        << c1;
    for (const char* s :
         {"ref=\"A1\" authorId=\"0\"", "ref=\"B1\" authorId=\"1\"", "ref=\"C1\" authorId=\"0\"",
          "ref=\"D1\" authorId=\"2\"", "ref=\"E1\" authorId=\"3\""})
        EXPECT_TRUE(Has(c1, s)) << s;
    const std::string c2 = Entry(out, "xl/comments2.xml");
    EXPECT_TRUE(Has(c2, "ref=\"A1\" authorId=\"0\"")) << c2;
    // A sheet with notes but no VML part gets the fixed drawing and legacyDrawing.
    const std::string vml = Entry(out, "xl/drawings/vmlDrawing2.vml");
    EXPECT_TRUE(Has(vml, "<v:shapetype id=\"_x0000_t202\"")) << vml;
    EXPECT_TRUE(Has(Entry(out, "xl/worksheets/sheet2.xml"), "<legacyDrawing r:id=\""));

    TReadBook again;
    again.Read(out);
    EXPECT_EQ(Notes(again).GetItems(3).Author()->Name, "anna");
    EXPECT_EQ(Notes(again).GetItems(4).Author()->Name, "Anna");
    EXPECT_EQ(Notes(again, 1).GetItems(0).Author()->Name, "B");
}

// A header/footer VML part is no notes part: it is kept with its name and still linked, and a
// notes drawing added beside it takes a name of its own (the kept part bears the first).
TEST(WriteNotes, HeaderFooterDrawingKeptAndLinked) {
    const std::string hf = kVmlHead +
                           "<v:shape id=\"CH\" type=\"#_x0000_t75\"><v:imagedata o:title=\"logo\"/>"
                           "</v:shape></xml>";
    TReadBook book;
    TNoteSheet s;
    s.VmlHF = hf;
    book.Read(NotePackage({s}));
    TXc12Comment* n = Notes(book).Add();
    n->SetCol(1);
    n->SetRow(1);
    n->Text = "x";
    const std::string out = Written(book);
    EXPECT_EQ(Entry(out, "xl/drawings/vmlDrawing1.vml"), hf);
    const std::string sheet = Entry(out, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Has(sheet, "<legacyDrawingHF r:id=\"rId9\"/>")) << sheet;
    EXPECT_TRUE(Has(sheet, "<legacyDrawing r:id=\"")) << sheet;
    EXPECT_TRUE(Has(Entry(out, "xl/drawings/vmlDrawing2.vml"), "<x:Column>1</x:Column>"));
}
