// The package writer on small packages: what the reader took in (views, print settings, rich
// shared strings, the sheet's other elements) is written back and reads back the same.
// xlsx_write_judge.py lets openpyxl, LibreOffice and xmllint judge written files.
#include "spreadsheet/io/XLSWriteXLSX5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tests/spreadsheet/io/ReadTestBook.h"

#include <gtest/gtest.h>

using namespace xls;
using namespace xls::test;

namespace {

// A package of one worksheet "S1" whose part holds Body (sheetData included); the other
// members add shared strings, workbook elements before and after the sheet list, the sheet's
// relationships with their parts, and a connections part.
struct TPackage {
    // SST holds only the si elements and Zip wraps them in their sst root, whereas Connections is
    // the complete part with its own root element. Body goes inside the worksheet element, so its
    // elements must already stand in the order the schema wants.
    std::string Body, SST, BookHead, BookTail, Connections;
    // An entry here needs its r:id answered in BookRels, as Zip only supplies the relationship for
    // S1.
    std::string MoreSheets;                                 // sheet entries after S1
    std::vector<std::array<std::string, 3>> SheetRels;      // id, type, target under xl/worksheets
    std::vector<std::array<std::string, 3>> BookRels;       // id, type, target under xl
    // Names are full paths in the package, such as xl/media/image1.png, while the relationship
    // targets above are relative to the folder of the part that owns them.
    std::vector<std::pair<std::string, std::string>> Parts; // name, bytes

    // Builds the package in memory and returns its bytes. In the workbook's relationships rId1,
    // rId3 and rId4 belong to the sheet, the shared strings and the connections, so entries in
    // BookRels must use other ids. The content types part declares nothing, which leaves the
    // relationships as the way to tell what each part is.
    std::string Zip() const {
        TZipWriter w;
        w.Add("[Content_Types].xml",
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
        w.Add("_rels/.rels", ReadTestRels({{"rId1", "officeDocument", "xl/workbook.xml"}}));
        w.Add("xl/workbook.xml", "<workbook xmlns=\"" + kReadTestMain + "\" xmlns:r=\"" +
                                     kReadTestR + "\">" + BookHead +
                                     "<sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"rId1\"/>" +
                                     MoreSheets + "</sheets>" + BookTail + "</workbook>");
        // The id must stay the one that the S1 entry cites in the workbook part above.
        std::vector<std::array<std::string, 3>> rels = {
            {"rId1", "worksheet", "worksheets/sheet1.xml"}};
        // An empty member leaves out both the part and its relationship, so the package does not
        // point to a part it lacks.
        if (!SST.empty()) {
            rels.push_back({"rId3", "sharedStrings", "sharedStrings.xml"});
            w.Add("xl/sharedStrings.xml", "<sst xmlns=\"" + kReadTestMain + "\">" + SST + "</sst>");
        }
        if (!Connections.empty()) {
            rels.push_back({"rId4", "connections", "connections.xml"});
            w.Add("xl/connections.xml", Connections);
        }
        // The test's own relationships go in before the relationships part is built, since that
        // part is written once from the complete list.
        rels.insert(rels.end(), BookRels.begin(), BookRels.end());
        w.Add("xl/_rels/workbook.xml.rels", ReadTestRels(rels));
        if (!SheetRels.empty())
            w.Add("xl/worksheets/_rels/sheet1.xml.rels", ReadTestRels(SheetRels));
        // Parts go in byte for byte, with no check that a relationship leads to them.
        for (const auto& [name, bytes] : Parts)
            w.Add(name, bytes);
        w.Add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + kReadTestMain + "\" xmlns:r=\"" +
                                              kReadTestR + "\">" + Body + "</worksheet>");
        return w.Finish();
    }
};

// Covers the tests that need just one sheet, with or without shared strings and printer settings.
// When settings are given they are tied to rId9, so the pageSetup in ABody has to cite that id.
// The target climbs out of xl/worksheets, which makes it resolve to the part name
// xl/printerSettings/printerSettings1.bin.
std::string SheetPackage(const std::string& ABody, const std::string& ASST = {},
                         const std::string& APrinterSettings = {}) {
    TPackage p;
    p.Body = ABody;
    p.SST = ASST;
    if (!APrinterSettings.empty()) {
        p.SheetRels.push_back(
            {"rId9", "printerSettings", "../printerSettings/printerSettings1.bin"});
        p.Parts.push_back({"xl/printerSettings/printerSettings1.bin", APrinterSettings});
    }
    return p.Zip();
}

// Saves the whole book to memory and returns the package as a byte string, which can be inspected
// with Part or handed to another TReadBook. The writer gets the book's formulas together with its
// manager.
std::string Written(TReadBook& ABook) {
    rtl::TMemoryStream out;
    TXLSWriteXLSX writer(ABook.Manager, &ABook.Formulas);
    writer.SaveToStream(out);
    return out.DataString();
}

// A part's text without the writer's line ends and the blank before a tag's end.
std::string Part(const std::string& APackage, const std::string& AName) {
    // Looks the part up by its exact name and gives an empty string if there is none, so a missing
    // part and an empty one look alike to the caller.
    TZipReader zip;
    // The reader gets a copy of its own, so the caller can go on using the same package for
    // further parts.
    zip.Open(std::string(APackage));
    for (int i = 0; i < zip.Count(); ++i) {
        if (zip.Name(i) != AName) continue;
        std::string s = zip.Read(i), out;
        for (std::size_t k = 0; k < s.size(); ++k) {
            // This also applies to binary parts. A test that compares bytes through this function
            // must choose bytes without CR, LF or a blank followed by a closing bracket, or the
            // comparison fails although the part is right.
            if (s[k] == '\r' || s[k] == '\n') continue;
            // A tag written with a blank before its closing slash comes out without it, so
            // expected texts need only one spelling. At the last character k + 1 equals the size,
            // which compare allows: it compares an empty piece and finds no match.
            if (s[k] == ' ' && (s.compare(k + 1, 1, ">") == 0 || s.compare(k + 1, 2, "/>") == 0))
                continue;
            out += s[k];
        }
        return out;
    }
    return {};
}

// A plain substring search, so a wanted text with several attributes must list them in the order
// the writer uses. Where that order should not matter, the tests look for the attributes one at a
// time.
bool Has(const std::string& AText, const std::string& AWhat) {
    return AText.find(AWhat) != std::string::npos;
}

// The values are chosen to differ from one another so that mix-ups show: the view starts at C5 but
// its pane at B3, and the custom view has a row break and page setup apart from the sheet's. The
// sheet's rowBreaks claims a count of 7 for three breaks, one of them not manual, so copied counts
// can be told from counted ones. The pageSetup cites rId9, the id SheetPackage gives to the
// printer settings.
const char kViewsAndPrint[] =
    "<sheetViews><sheetView tabSelected=\"1\" zoomScale=\"85\" topLeftCell=\"C5\" "
    "workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" "
    "activePane=\"bottomRight\" state=\"frozen\"/><selection pane=\"bottomRight\" "
    "activeCell=\"D4\" sqref=\"A1:B2 D4\"/></sheetView></sheetViews>"
    "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
    "<customSheetViews><customSheetView guid=\"{0B1C}\" scale=\"90\" showGridLines=\"0\">"
    "<selection activeCell=\"B2\" sqref=\"B2\"/><rowBreaks count=\"1\" manualBreakCount=\"1\">"
    "<brk id=\"4\" max=\"16383\" man=\"1\"/></rowBreaks><pageSetup orientation=\"landscape\"/>"
    "</customSheetView></customSheetViews>"
    "<printOptions gridLines=\"1\"/>"
    "<pageMargins left=\"1\" right=\"0.5\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/>"
    "<pageSetup paperSize=\"8\" orientation=\"landscape\" fitToHeight=\"0\" r:id=\"rId9\"/>"
    "<headerFooter differentFirst=\"1\"><oddHeader>&amp;CPage &amp;P</oddHeader>"
    "<firstFooter>&amp;R&amp;D</firstFooter></headerFooter>"
    "<rowBreaks count=\"7\" manualBreakCount=\"7\"><brk id=\"19\" max=\"16383\" man=\"1\"/>"
    "<brk id=\"40\" max=\"16383\"/><brk id=\"60\" max=\"16383\" man=\"1\"/></rowBreaks>"
    "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"1048575\" man=\"1\"/>"
    "</colBreaks>"
    "<smartTags><cellSmartTags r=\"A1\"><cellSmartTag type=\"0\"><cellSmartTagPr key=\"k\" "
    "val=\"v\"/></cellSmartTag></cellSmartTags></smartTags>";

} // namespace

// Views, custom views and every print setting are written back and read back the same; the
// printer-settings bytes are kept as they are; the break counts are the written breaks'.
TEST(WriteSheetViewsAndPrint, RoundTrip) {
    // The length is given because the second byte is zero, and a string built from the literal
    // alone would end there after one byte. It is 3 control bytes, 7 letters and the final 0xFF,
    // 11 in all.
    const std::string settings("\x01\x00\x02printer\xff", 11);
    TReadBook book;
    book.Read(SheetPackage(kViewsAndPrint, {}, settings));
    ASSERT_TRUE(book.Warnings.empty()) << book.Warnings.front();
    std::string pkg = Written(book);
    std::string sheet = Part(pkg, "xl/worksheets/sheet1.xml");

    // Row breaks are expected with count 3 and manualBreakCount 2, since the break at 40 has no
    // man attribute. The input said 7 for both.
    for (const char* want :
         {"<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" activePane=\"bottomRight\" "
          "state=\"frozen\"/>",
          "<selection pane=\"bottomRight\" activeCell=\"D4\" sqref=\"A1:B2 D4\"/>",
          "topLeftCell=\"C5\"", "zoomScale=\"85\"", "workbookViewId=\"0\"",
          "<customSheetView guid=\"{0B1C}\" scale=\"90\" showGridLines=\"0\">",
          "<printOptions gridLines=\"1\"/>",
          "<pageMargins left=\"1\" right=\"0.5\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
          "footer=\"0.3\"/>",
          "paperSize=\"8\"", "orientation=\"landscape\"", "fitToHeight=\"0\"",
          "<oddHeader>&amp;CPage &amp;P</oddHeader>", "<firstFooter>&amp;R&amp;D</firstFooter>",
          "<rowBreaks count=\"3\" manualBreakCount=\"2\">",
          "<colBreaks count=\"1\" manualBreakCount=\"1\">",
          "<cellSmartTags r=\"A1\"><cellSmartTag type=\"0\"><cellSmartTagPr key=\"k\" "
          "val=\"v\"/>"})
        EXPECT_TRUE(Has(sheet, want)) << want << "\n" << sheet;
    // The element order of the schema: views before the data, print settings after it.
    EXPECT_LT(sheet.find("<sheetViews>"), sheet.find("<sheetData>"));
    // The search for pageMargins runs from the end because a custom view can carry margins of its
    // own ahead of the sheet's.
    EXPECT_LT(sheet.find("<printOptions"), sheet.rfind("<pageMargins"));
    EXPECT_LT(sheet.find("<pageSetup"), sheet.find("<headerFooter"));

    // The page setup names the printer settings, which are the bytes read.
    std::string rels = Part(pkg, "xl/worksheets/_rels/sheet1.xml.rels");
    // The id is looked up instead of assumed, so the check holds even if the writer numbers its
    // relationships differently. What matters is that sheet and relationship agree.
    std::size_t at = rels.find("printerSettings");
    ASSERT_NE(at, std::string::npos) << rels;
    // From the match it goes back to the start of the enclosing Relationship element and then
    // forward to its Id. The blank in the sought text keeps the enclosing Relationships root from
    // matching.
    std::size_t id = rels.find("Id=\"", rels.rfind("<Relationship ", at));
    // Id= and the opening quote are 4 characters, so the value starts at id + 4 and runs up to the
    // next quote. For an Id of rId9 this gives the four characters rId9.
    std::string rid = rels.substr(id + 4, rels.find('"', id + 4) - id - 4);
    EXPECT_TRUE(Has(sheet, "r:id=\"" + rid + "\"")) << sheet;
    // Part's clean-up leaves these bytes alone, as they hold no line end and no blank, so this
    // compares the stored bytes themselves.
    EXPECT_EQ(Part(pkg, "xl/printerSettings/printerSettings1.bin"), settings);

    // The second half reads the written package into a fresh book, so nothing from the first book
    // can hide a value that was lost in writing.
    TReadBook back;
    back.Read(pkg);
    ASSERT_TRUE(back.Warnings.empty()) << back.Warnings.front();
    TXc12DataWorksheet& s = back.Manager.Worksheets()[0];
    ASSERT_EQ(s.SheetViews().Count(), 1);
    const TXc12SheetView& v = s.SheetViews()[0];
    EXPECT_EQ(v.Pane.State, x12psFrozen);
    // The model counts columns and rows from 0, so B3 is column 1 and row 2.
    EXPECT_EQ(v.Pane.TopLeftCell.Col1, 1);
    EXPECT_EQ(v.Pane.TopLeftCell.Row1, 2);
    // Both areas of the selection must survive, in the order they were given.
    EXPECT_EQ(v.Selection[0].SQRef.DelimitedText(), "A1:B2 D4");
    ASSERT_EQ(s.CustomSheetViews().Count(), 1);
    // The custom view's single break is kept apart from the three of the sheet itself.
    EXPECT_EQ(s.CustomSheetViews()[0].RowBreaks.Count(), 1);
    EXPECT_EQ(s.CustomSheetViews()[0].PageSetup.Orientation, x12oLandscape);
    EXPECT_EQ(s.PageMargins().Left, 1.0);
    EXPECT_EQ(s.PageSetup().PaperSize, 8);
    // Zero is a value that was set here, not a missing one, so the writer must not drop it as
    // empty.
    EXPECT_EQ(s.PageSetup().FitToHeight, 0);
    // Stops the test here when no settings were read, since the next line follows the pointer.
    ASSERT_NE(s.PageSetup().PrinterSettings(), nullptr);
    EXPECT_EQ(s.PageSetup().PrinterSettings()->DataString(), settings);
    // The model holds the header with its entities resolved, so the codes start with a plain
    // ampersand. The written part has them escaped again.
    EXPECT_EQ(s.HeaderFooter().OddHeader, "&CPage &P");
    EXPECT_TRUE(s.HeaderFooter().DifferentFirst);
    ASSERT_EQ(s.RowBreaks().Count(), 3);
    EXPECT_EQ(s.RowBreaks()[0].Id, 19);
    // The break at 40 came without the man attribute and must not turn manual on the way.
    EXPECT_FALSE(s.RowBreaks()[1].Man);
    ASSERT_EQ(s.SmartTags().Count(), 1);
    // The three indexes go from the cell's tags to one tag and then to one of its properties.
    EXPECT_EQ(s.SmartTags()[0][0][0].Val, "v");
}

// A sheet made in the model alone gets the default margins and its paper size as it stands,
// 0 (the workbook interface gives its sheets the workbook's default paper).
TEST(WriteSheetViewsAndPrint, NewSheetDefaults) {
    TReadBook book;
    // Nothing is read from a package here, so whatever the sheet part holds comes from the model's
    // initial values and the writer.
    book.Manager.Worksheets().Add()->Name = "New";
    std::string sheet = Part(Written(book), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Has(sheet, "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                           "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"))
        << sheet;
    // The wanted text includes the end of the element, so a further attribute after the
    // orientation would fail the test.
    EXPECT_TRUE(Has(sheet, "<pageSetup paperSize=\"0\" orientation=\"portrait\"/>")) << sheet;
}

// Rich shared strings keep their runs: text before the first run in an r without properties,
// run positions in UTF-16 units (a character outside the BMP counts two).
TEST(WriteSharedStrings, RichRunsRoundTrip) {
    // The second string has three r elements, but the first has no properties and so only
    // contributes text. The last run starts with a blank, which must not be lost either.
    const std::string sst =
        "<si><t>plain</t></si>"
        "<si><r><t>Å😀</t></r><r><rPr><b/><sz val=\"12\"/><color rgb=\"FFFF0000\"/>"
        "<rFont val=\"Arial\"/></rPr><t>red</t></r><r><rPr><i/></rPr><t> it</t></r></si>";
    TReadBook book;
    book.Read(SheetPackage("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                           "<c r=\"B1\" t=\"s\"><v>1</v></c></row></sheetData>",
                           sst));
    ASSERT_TRUE(book.Warnings.empty()) << book.Warnings.front();
    std::string pkg = Written(book);
    std::string part = Part(pkg, "xl/sharedStrings.xml");
    EXPECT_TRUE(Has(part, "<si><t>plain</t></si>")) << part;
    // The writer puts an empty t before the runs of a rich string. The reader must add nothing to
    // the text for it, which the comparison of the full text further down confirms.
    EXPECT_TRUE(Has(part, "<si><t/><r><t>Å😀</t></r><r><rPr>")) << part;
    // The run begins with a blank, so it needs the attribute that preserves space, while the run
    // before it is written without one.
    EXPECT_TRUE(Has(part, "<t>red</t></r><r><rPr><i/></rPr><t xml:space=\"preserve\"> it</t>"))
        << part;

    TReadBook back;
    back.Read(pkg);
    TXc12DataSST& s = back.Manager.SST();
    ASSERT_EQ(s.Count(), 2);
    // Index 1 is the string cell B1 cites, so the table must come back in its old order for this
    // record to be the rich one.
    const std::uint8_t* rec = s.GetItems(1);
    ASSERT_TRUE(SSTStringIsRichStr(rec));
    EXPECT_EQ(TXc12DataSST::GetText(rec), "Å😀red it");
    // Three pieces of text give two font runs, because the text before the first run has no font
    // of its own.
    ASSERT_EQ(TXc12DataSST::GetFontRunsCount(rec), 2);
    TXc12FontRun red = s.GetFontRun(rec, 0);
    // The first letter takes one UTF-16 unit and the emoji two, so red starts at 3. Counted in
    // characters it would be 2, and in UTF-8 bytes 2 + 4 = 6.
    EXPECT_EQ(red.Index, 3);
    // The font must be there before the checks below look into it.
    ASSERT_NE(red.Font, nullptr);
    EXPECT_TRUE(red.Font->Style & FontStyleBit(xfsBold));
    EXPECT_EQ(red.Font->Name, "Arial");
    EXPECT_EQ(red.Font->Size, 12);
    // The run at 3 covers the three letters of red, so the next one starts at 3 + 3 = 6.
    EXPECT_EQ(s.GetFontRun(rec, 1).Index, 6);
}

// Phonetic runs and properties of shared strings are kept in the table, beside plain and rich
// texts, and written back; a cell storing the same text gets a plain string of its own.
TEST(WriteSharedStrings, PhoneticRunsKept) {
    // The three strings cover the combinations: plain text with a phonetic run and properties,
    // rich text with two phonetic runs and no properties, and plain text with properties but no
    // run.
    const std::string sst =
        "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh>"
        "<phoneticPr fontId=\"1\" type=\"Hiragana\" alignment=\"center\"/></si>"
        "<si><r><t>大</t></r><r><rPr><b/></rPr><t>阪</t></r><rPh sb=\"0\" eb=\"1\"><t>オオ</t>"
        "</rPh><rPh sb=\"1\" eb=\"2\"><t>サカ</t></rPh></si>"
        "<si><t>x</t><phoneticPr fontId=\"2\"/></si>";
    TReadBook book;
    book.Read(SheetPackage("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                           "<c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
                           "</row></sheetData>",
                           sst));
    ASSERT_TRUE(book.Warnings.empty()) << book.Warnings.front();
    // The phonetic values are the runs with start, end and text, then whether a phoneticPr was
    // present, its font id, and its type and alignment. Hiragana and center are both expected as
    // 2. Where the attributes or the whole element are absent, type and alignment are 1, and
    // without the element the font id is -1.
    struct Expected {
        const char* Text;
        int32_t FontRuns;
        TXc12PhoneticText Phonetic;
    } expected[] = {
        {"東京", 0, {{{0, 2, "トウキョウ"}}, true, 1, 2, 2}},
        {"大阪", 1, {{{0, 1, "オオ"}, {1, 2, "サカ"}}, false, -1, 1, 1}},
        {"x", 0, {{}, true, 2, 1, 1}},
    };
    // The same check serves the book as first read and the book read back. The ASSERT inside
    // leaves only this lambda, so after a wrong count the test still goes on with the lines that
    // follow the call.
    auto check = [&](TReadBook& ABook) {
        TXc12DataSST& s = ABook.Manager.SST();
        ASSERT_EQ(s.Count(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            const std::uint8_t* rec = s.GetItems(i);
            EXPECT_EQ(TXc12DataSST::GetText(rec), expected[i].Text);
            EXPECT_EQ(TXc12DataSST::GetFontRunsCount(rec), expected[i].FontRuns);
            // The index is printed on failure because the comparison as a whole only yields true
            // or false.
            EXPECT_TRUE(TXc12DataSST::GetPhonetic(rec) == expected[i].Phonetic) << i;
        }
    };
    // Checking before anything is written separates a fault in reading from one in writing.
    check(book);
    std::string part = Part(Written(book), "xl/sharedStrings.xml");
    EXPECT_TRUE(Has(part, "<rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\" "
                          "type=\"Hiragana\" alignment=\"center\"/>"))
        << part;
    TReadBook back;
    // The same book is written a second time here, so the first write must have left its strings
    // as they were.
    back.Read(Written(book));
    check(back);
    // The table holds indexes 0 to 2, and the text x at index 2 carries phonetic properties. A
    // plain x must not share that entry, so it is added as index 3. This comes last because it
    // changes the table.
    EXPECT_EQ(back.Manager.SST().AddString("x"), 3); // not the phonetic string's index
}

// The sheet's other elements and the workbook's settings are written back as they were read.
TEST(WriteSheetAndWorkbookElements, RoundTrip) {
    TPackage p;
    // The scenario is given without a count, the validation's formula contains quotes, and the
    // protected range has two areas. Each of these is written or stored in a form that the checks
    // below look at.
    p.Body =
        "<sheetPr codeName=\"Blad1\"><tabColor rgb=\"FF00B050\"/><pageSetUpPr fitToPage=\"1\"/>"
        "</sheetPr><sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"16\" "
        "outlineLevelRow=\"1\"/><cols><col min=\"1\" max=\"2\" width=\"20\" customWidth=\"1\"/>"
        "</cols><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
        "</sheetData><sheetProtection sheet=\"1\" password=\"CC3D\" formatCells=\"0\"/>"
        "<protectedRanges><protectedRange sqref=\"A1:B2 D4\" name=\"Open\"/></protectedRanges>"
        "<scenarios current=\"0\" sqref=\"A1\"><scenario name=\"Hi\" user=\"Åsa\">"
        "<inputCells r=\"A1\" val=\"5\"/></scenario></scenarios>"
        "<dataConsolidate function=\"max\" topLabels=\"1\"><dataRefs count=\"1\">"
        "<dataRef ref=\"A1:B4\" sheet=\"S1\"/></dataRefs></dataConsolidate>"
        "<phoneticPr fontId=\"1\" type=\"noConversion\"/>"
        "<dataValidations count=\"1\"><dataValidation type=\"list\" allowBlank=\"1\" "
        "sqref=\"C1:C9\"><formula1>\"a,b\"</formula1></dataValidation></dataValidations>"
        "<cellWatches><cellWatch r=\"B7\"/></cellWatches>"
        "<ignoredErrors><ignoredError sqref=\"A1:A3\" numberStoredAsText=\"1\"/></ignoredErrors>"
        "<webPublishItems count=\"1\"><webPublishItem id=\"7\" divId=\"d\" sourceType=\"range\" "
        "sourceRef=\"A1\" destinationFile=\"out.htm\"/></webPublishItems>";
    // These elements stand before the sheet list and those of BookTail after it, as the workbook's
    // schema orders them.
    p.BookHead = "<fileSharing readOnlyRecommended=\"1\" userName=\"Åsa\"/>"
                 "<workbookPr date1904=\"1\" backupFile=\"1\" codeName=\"Bok\"/>"
                 "<workbookProtection lockStructure=\"1\" workbookPassword=\"CC3D\"/>";
    // fileRecoveryPr appears twice on purpose, as the element may be repeated and both must be
    // kept, in order.
    p.BookTail = "<functionGroups builtInGroupCount=\"17\"><functionGroup name=\"Mine\"/>"
                 "</functionGroups><calcPr calcId=\"191029\" calcMode=\"manual\" iterate=\"1\" "
                 "iterateCount=\"50\"/><customWorkbookViews><customWorkbookView name=\"V\" "
                 "guid=\"{1A}\" windowWidth=\"800\" windowHeight=\"600\" activeSheetId=\"1\"/>"
                 "</customWorkbookViews><smartTagPr embed=\"1\" show=\"none\"/>"
                 "<webPublishing codePage=\"65001\"/><fileRecoveryPr repairLoad=\"1\"/>"
                 "<fileRecoveryPr autoRecover=\"0\"/>";
    TReadBook book;
    book.Read(p.Zip());
    ASSERT_TRUE(book.Warnings.empty()) << book.Warnings.front();
    std::string pkg = Written(book);
    std::string sheet = Part(pkg, "xl/worksheets/sheet1.xml");
    // Two texts differ from the input: the scenario gains a count of its input cells, here 1, and
    // the quotes around the list in formula1 come out as entities.
    for (const char* want :
         {"<sheetPr codeName=\"Blad1\"><tabColor rgb=\"FF00B050\"/><pageSetUpPr fitToPage=\"1\"/>",
          "baseColWidth=\"10\"", "defaultRowHeight=\"16\"", "outlineLevelRow=\"1\"", "sheet=\"1\"",
          "formatCells=\"0\"", "<protectedRange sqref=\"A1:B2 D4\" name=\"Open\"/>",
          "<scenario name=\"Hi\" count=\"1\" user=\"Åsa\"><inputCells r=\"A1\" val=\"5\"/>",
          "<dataConsolidate function=\"max\" topLabels=\"1\">",
          "<dataRef ref=\"A1:B4\" sheet=\"S1\"/>",
          "<phoneticPr fontId=\"1\" type=\"noConversion\"/>",
          "<dataValidation type=\"list\" allowBlank=\"1\" sqref=\"C1:C9\"><formula1>&quot;a,b",
          "<cellWatches><cellWatch r=\"B7\"/></cellWatches>",
          "<ignoredError sqref=\"A1:A3\" numberStoredAsText=\"1\"/>",
          "<webPublishItem id=\"7\" divId=\"d\" sourceType=\"range\" sourceRef=\"A1\" "
          "destinationFile=\"out.htm\"/>"})
        EXPECT_TRUE(Has(sheet, want)) << want << "\n" << sheet;
    // The password is a hexadecimal hash, so either letter case stands for the same value.
    EXPECT_TRUE(Has(sheet, "password=\"CC3D\"") || Has(sheet, "password=\"cc3d\"")) << sheet;
    // One cols element with the one column record.
    EXPECT_TRUE(
        Has(sheet, "<cols><col min=\"1\" max=\"2\" width=\"20\" customWidth=\"1\"/></cols>"))
        << sheet;
    // The first and the last match being the same means that there is just one cols element. The
    // col records do not match, as the sought text includes the s.
    EXPECT_EQ(sheet.find("<cols"), sheet.rfind("<cols")) << sheet;

    std::string wb = Part(pkg, "xl/workbook.xml");
    // calcId is the one setting expected to change: 191029 was read and 0 is written, while the
    // calculation mode and iteration settings stay as they were.
    for (const char* want :
         {"<fileSharing readOnlyRecommended=\"1\" userName=\"Åsa\"/>", "date1904=\"1\"",
          "backupFile=\"1\"", "codeName=\"Bok\"", "lockStructure=\"1\"",
          "<functionGroups builtInGroupCount=\"17\"><functionGroup name=\"Mine\"/>", "calcId=\"0\"",
          "calcMode=\"manual\"", "iterate=\"1\"", "iterateCount=\"50\"",
          "<customWorkbookView name=\"V\" guid=\"{1A}\"", "activeSheetId=\"1\"",
          "<smartTagPr embed=\"1\" show=\"none\"/>", "<webPublishing codePage=\"65001\"/>",
          "<fileRecoveryPr repairLoad=\"1\"/><fileRecoveryPr autoRecover=\"0\"/>"})
        EXPECT_TRUE(Has(wb, want)) << want << "\n" << wb;

    TReadBook back;
    back.Read(pkg);
    ASSERT_TRUE(back.Warnings.empty()) << back.Warnings.front();
    TXc12DataWorksheet& s = back.Manager.Worksheets()[0];
    EXPECT_EQ(s.Scenarios()[0].InputCells[0].Val, "5");
    EXPECT_EQ(s.DataConsolidate().Function, x12dcfMax);
    EXPECT_EQ(s.CellWatches().Items(0).AsString(), "B7");
    // The formula is back to plain quotes in the model, so the escaping exists only in the file.
    EXPECT_EQ(s.DataValidations().GetItems(0).Formula1, "\"a,b\"");
    EXPECT_TRUE(back.Manager.Workbook().WorkbookProtection.LockStructure);
    EXPECT_EQ(back.Manager.Workbook().FileRecoveryPrs.Count(), 2);
}

// A data table keeps its input cells and flags and has no formula text.
TEST(WriteSheetData, DataTableInputsAndFlags) {
    TReadBook book;
    // The table has two input cells, A1 and B1, and its range B2:C3 also covers C2, which has only
    // a value in the file. The definition itself sits on B2.
    book.Read(SheetPackage(
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><v>3</v></c></row>"
        "<row r=\"2\"><c r=\"B2\"><f t=\"dataTable\" ref=\"B2:C3\" dt2D=\"1\" dtr=\"1\" "
        "r1=\"A1\" r2=\"B1\"/><v>6</v></c><c r=\"C2\"><v>7</v></c></row></sheetData>"));
    ASSERT_TRUE(book.Warnings.empty()) << book.Warnings.front();
    std::string sheet = Part(Written(book), "xl/worksheets/sheet1.xml");
    // The f element closes itself directly before the value, so this shows both that no formula
    // text is written and that the stored result 6 is kept.
    EXPECT_TRUE(Has(sheet, "<f t=\"dataTable\" ref=\"B2:C3\" dt2D=\"1\" dtr=\"1\" r1=\"A1\" "
                           "r2=\"B1\"/><v>6</v>"))
        << sheet;
}

// The extended properties list the sheets; kept OLE objects and controls are written with the
// relationships of their kept parts, and one whose part is missing is left out; the
// connections part is written back.
TEST(WritePackage, AppPropertiesObjectsAndConnections) {
    TPackage p;
    // rId8, cited by the object named Gone, has no relationship in SheetRels, so this object has
    // no part to go with it.
    p.Body = "<sheetData/><oleObjects><oleObject progId=\"Package\" shapeId=\"1025\" "
             "r:id=\"rId5\"/><oleObject progId=\"Gone\" shapeId=\"1026\" r:id=\"rId8\"/>"
             "</oleObjects><controls><control shapeId=\"1027\" r:id=\"rId6\" name=\"Box\"/>"
             "</controls>";
    p.SheetRels = {{"rId5", "oleObject", "../embeddings/oleObject1.bin"},
                   {"rId6", "control", "../activeX/activeX1.xml"}};
    // The contents are mere markers, since these parts are to be carried along as bytes and not
    // understood.
    p.Parts = {{"xl/embeddings/oleObject1.bin", "OLE"},
               {"xl/activeX/activeX1.xml", "<ocx xmlns=\"urn:x\"/>"}};
    p.Connections = "<connections xmlns=\"" + kReadTestMain +
                    "\"><connection id=\"1\" name=\"Q\" type=\"5\"/></connections>";
    TReadBook book;
    book.Read(p.Zip());
    // The second sheet is added after reading, so the sheet list in the properties has to come
    // from the model at the time of writing. Its name also has a letter outside ASCII.
    book.Manager.Worksheets().Add()->Name = "Två";
    std::string pkg = Written(book);

    std::string app = Part(pkg, "docProps/app.xml");
    EXPECT_TRUE(Has(app, "<Application>Microsoft Excel</Application><AppVersion>12.000<")) << app;
    EXPECT_TRUE(Has(app, "<vt:lpstr>Worksheets</vt:lpstr>")) << app;
    // This is the number of worksheets, S1 and the added one, and must agree with the size of the
    // vector checked next.
    EXPECT_TRUE(Has(app, "<vt:i4>2</vt:i4>")) << app;
    EXPECT_TRUE(Has(app, "<vt:vector baseType=\"lpstr\" size=\"2\"><vt:lpstr>S1</vt:lpstr>"
                         "<vt:lpstr>Två</vt:lpstr></vt:vector>"))
        << app;

    std::string sheet = Part(pkg, "xl/worksheets/sheet1.xml");
    std::string rels = Part(pkg, "xl/worksheets/_rels/sheet1.xml.rels");
    // The kept parts hold on to the relationship ids they were read with, so the citation must
    // come out as rId5 and not under a new number.
    EXPECT_TRUE(Has(sheet, "<oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"rId5\"/>"))
        << sheet;
    // Looks for the name alone, so no trace of the dropped object may remain in any form.
    EXPECT_FALSE(Has(sheet, "Gone")) << sheet;
    EXPECT_TRUE(Has(sheet, "<control shapeId=\"1027\" r:id=\"rId6\" name=\"Box\"/>")) << sheet;
    EXPECT_TRUE(Has(rels, "Id=\"rId5\"")) << rels;
    EXPECT_EQ(Part(pkg, "xl/embeddings/oleObject1.bin"), "OLE");
    EXPECT_TRUE(Has(Part(pkg, "xl/connections.xml"), "name=\"Q\""))
        << Part(pkg, "xl/connections.xml");
}

// The pivot caches the workbook part names are written back when their kept parts are (one
// naming a missing part is left out); the external link is written from the model; the file's
// normal cell style is not doubled, and a style without builtinId stays the user's own.
TEST(WritePackage, KeptCachesLinksAndCellStyles) {
    TPackage p;
    p.Body = "<sheetData/>";
    // The cache with id 6 cites rId77, which BookRels lacks, so only the cache with id 5 can be
    // kept.
    p.BookTail = "<externalReferences><externalReference r:id=\"rId8\"/></externalReferences>"
                 "<pivotCaches><pivotCache cacheId=\"5\" r:id=\"rId7\"/>"
                 "<pivotCache cacheId=\"6\" r:id=\"rId77\"/></pivotCaches>";
    p.BookRels = {{"rId7", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"},
                  {"rId8", "externalLink", "externalLinks/externalLink1.xml"},
                  {"rId2", "styles", "styles.xml"}};
    // The first style bears a localized name, so it can only be recognised as the normal style by
    // its builtinId of 0. Two cellStyleXfs are given so that each style has a format of its own to
    // point to.
    p.Parts = {
        {"xl/pivotCache/pivotCacheDefinition1.xml",
         "<pivotCacheDefinition xmlns=\"" + kReadTestMain + "\"/>"},
        {"xl/externalLinks/externalLink1.xml", "<externalLink xmlns=\"" + kReadTestMain + "\"/>"},
        {"xl/styles.xml",
         "<styleSheet xmlns=\"" + kReadTestMain +
             "\"><cellStyleXfs count=\"2\"><xf/><xf/></cellStyleXfs><cellXfs><xf/></cellXfs>"
             "<cellStyles><cellStyle name=\"Обычный\" xfId=\"0\" builtinId=\"0\"/>"
             "<cellStyle name=\"Mine\" xfId=\"1\"/></cellStyles></styleSheet>"}};
    TReadBook book;
    book.Read(p.Zip());
    ASSERT_TRUE(book.Warnings.empty()) << book.Warnings.front();
    std::string pkg = Written(book);
    std::string wb = Part(pkg, "xl/workbook.xml");
    std::string rels = Part(pkg, "xl/_rels/workbook.xml.rels");
    // The closing tag right after the first cache shows that the second was dropped, not merely
    // moved.
    EXPECT_TRUE(Has(wb, "<pivotCaches><pivotCache cacheId=\"5\" r:id=\"rId7\"/></pivotCaches>"))
        << wb;
    // The id is left open because the link is written anew from the model and may be numbered
    // differently, unlike the kept cache above, which must remain rId7.
    EXPECT_TRUE(Has(wb, "<externalReferences><externalReference r:id=\"rId")) << wb;
    EXPECT_TRUE(Has(rels, "Id=\"rId7\"") && Has(rels, "externalLinks/externalLink1.xml")) << rels;
    EXPECT_FALSE(Has(rels, "rId77"));
    std::string styles = Part(pkg, "xl/styles.xml");
    // Matching the list from its opening to its closing tag rules out an added third style, and
    // also a builtinId on the user's own.
    EXPECT_TRUE(Has(styles, "<cellStyles><cellStyle name=\"Обычный\" xfId=\"0\" builtinId=\"0\"/>"
                            "<cellStyle name=\"Mine\" xfId=\"1\"/></cellStyles>"))
        << styles;
}

// Built-in names (print area and titles, the filter range) are known by their kind alone and
// are written back under their built-in text.
TEST(WritePackage, BuiltInNamesWrittenBack) {
    TPackage p;
    p.Body = "<sheetData/>";
    // Two of the names are local to the first sheet, and Plain belongs to the whole workbook. The
    // scope has to be kept along with the text, so Plain must come back without a localSheetId.
    p.BookTail = "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">"
                 "S1!$A$1:$D$20</definedName><definedName name=\"_xlnm.Print_Titles\" "
                 "localSheetId=\"0\">S1!$1:$2</definedName><definedName name=\"Plain\">S1!$B$2"
                 "</definedName></definedNames>";
    TReadBook book;
    book.Read(p.Zip());
    const std::string wb = Part(Written(book), "xl/workbook.xml");
    for (const char* want :
         {"<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">S1!$A$1:$D$20</definedName>",
          "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">S1!$1:$2</definedName>",
          "<definedName name=\"Plain\">S1!$B$2</definedName>"})
        EXPECT_TRUE(Has(wb, want)) << want << "\n" << wb;
}

// The drawing, notes' VML, header/footer VML, background picture and table parts the package
// keeper holds are cited again by the written sheet, and a chart sheet stays in the sheet list
// under its id; a citation whose part is missing is left out.
TEST(WritePackage, KeptDrawingsTablesAndChartSheets) {
    TPackage p;
    // The second tablePart cites rId99, which has no relationship, while the other citations lead
    // to parts listed below.
    p.Body = "<sheetData/><drawing r:id=\"rId5\"/><legacyDrawing r:id=\"rId6\"/>"
             "<legacyDrawingHF r:id=\"rId7\"/><picture r:id=\"rId8\"/>"
             "<tableParts count=\"2\"><tablePart r:id=\"rId9\"/><tablePart r:id=\"rId99\"/>"
             "</tableParts>";
    p.SheetRels = {{"rId5", "drawing", "../drawings/drawing1.xml"},
                   {"rId6", "vmlDrawing", "../drawings/vmlDrawing1.vml"},
                   {"rId7", "vmlDrawing", "../drawings/vmlDrawing2.vml"},
                   {"rId8", "image", "../media/image1.png"},
                   {"rId9", "table", "../tables/table1.xml"}};
    p.MoreSheets = "<sheet name=\"Chart1\" sheetId=\"2\" r:id=\"rId9\"/>";
    // localSheetId is a position in the sheet list counted from 0, so 1 means the chart sheet. If
    // the chart sheet were dropped from the list, the name would point past its end.
    p.BookTail = "<definedNames><definedName name=\"After\" localSheetId=\"1\">1</definedName>"
                 "</definedNames>";
    // rId9 also names the table in SheetRels. The two do not clash, since relationship ids count
    // only within the part that owns them, and the writer must keep them apart in the same way.
    p.BookRels = {{"rId9", "chartsheet", "chartsheets/sheet1.xml"}};
    const std::string drawing = "<xdr:wsDr xmlns:xdr=\"urn:d\"/>";
    p.Parts = {{"xl/drawings/drawing1.xml", drawing},
               {"xl/drawings/vmlDrawing1.vml", "<xml/>"},
               {"xl/drawings/vmlDrawing2.vml", "<xml/>"},
               {"xl/media/image1.png", "PNG"},
               {"xl/tables/table1.xml",
                "<table xmlns=\"" + kReadTestMain + "\" id=\"1\" name=\"T\" ref=\"A1:A2\"/>"},
               {"xl/chartsheets/sheet1.xml", "<chartsheet xmlns=\"" + kReadTestMain + "\"/>"}};
    TReadBook book;
    book.Read(p.Zip());
    std::string pkg = Written(book);

    std::string sheet = Part(pkg, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Has(sheet, "<drawing r:id=\"rId5\"/><legacyDrawing r:id=\"rId6\"/>"
                           "<legacyDrawingHF r:id=\"rId7\"/><picture r:id=\"rId8\"/>"))
        << sheet;
    // The table is read into the model and written anew; the missing one is not cited.
    EXPECT_TRUE(Has(sheet, "<tableParts count=\"1\"><tablePart r:id=\"")) << sheet;
    EXPECT_FALSE(Has(sheet, "rId99")) << sheet;
    EXPECT_TRUE(Has(Part(pkg, "xl/worksheets/_rels/sheet1.xml.rels"), "tables/table"));
    // Drawing and picture must come back unchanged, as they are kept parts and not rebuilt from a
    // model.
    EXPECT_EQ(Part(pkg, "xl/drawings/drawing1.xml"), drawing);
    EXPECT_EQ(Part(pkg, "xl/media/image1.png"), "PNG");

    // The chart sheet keeps its place, so a name local to the second sheet still names it.
    std::string wb = Part(pkg, "xl/workbook.xml");
    // The end of the sheet list directly after Chart1 shows that it is still the last entry,
    // behind S1, with its sheetId and relationship id unchanged.
    EXPECT_TRUE(Has(wb, "<sheet name=\"S1\" sheetId=\"1\" r:id=\"") &&
                Has(wb, "<sheet name=\"Chart1\" sheetId=\"2\" r:id=\"rId9\"/></sheets>"))
        << wb;
    EXPECT_TRUE(Has(wb, "name=\"After\" localSheetId=\"1\"")) << wb;
    EXPECT_TRUE(Has(Part(pkg, "xl/_rels/workbook.xml.rels"), "Id=\"rId9\"")) << pkg.size();
    // Part gives an empty string for a part that is not there, so this checks that the chart sheet
    // was written at all.
    EXPECT_FALSE(Part(pkg, "xl/chartsheets/sheet1.xml").empty());
}

// A cell format no cell, row or column uses any more is not written; the formats after it move
// up and cells, rows and columns name them at their new positions.
TEST(WriteStyles, UnusedCellFormatsLeftOut) {
    // Of the four cell formats, number 1 with format code 164 is the one that nothing in the sheet
    // cites. Number 2 uses the built-in number format 10, and number 3 the custom format 165.
    const std::string styles =
        "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.0000\"/></numFmts>"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border/></borders>"
        "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
        "<cellXfs count=\"4\"><xf/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"10\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"165\" applyNumberFormat=\"1\"/></cellXfs>";
    TPackage p;
    // Format 3 is used by a column, a row and a cell, and format 2 by a cell, so all three kinds
    // of reference have to be renumbered. With format 1 gone, 2 becomes 1 and 3 becomes 2, while 0
    // stays in place.
    p.Body = "<cols><col min=\"2\" max=\"2\" width=\"9\" style=\"3\" customWidth=\"1\"/></cols>"
             "<sheetData><row r=\"1\"><c r=\"A1\" s=\"2\"><v>0.5</v></c></row>"
             "<row r=\"2\" s=\"3\" customFormat=\"1\"><c r=\"A2\" s=\"3\"><v>1</v></c></row>"
             "</sheetData>";
    p.BookRels = {{"rId2", "styles", "styles.xml"}};
    p.Parts = {{"xl/styles.xml",
                "<styleSheet xmlns=\"" + kReadTestMain + "\">" + styles + "</styleSheet>"}};
    TReadBook book;
    book.Read(p.Zip());
    std::string pkg = Written(book);
    std::string st = Part(pkg, "xl/styles.xml");
    std::string sheet = Part(pkg, "xl/worksheets/sheet1.xml");
    std::size_t at = st.find("<cellXfs");
    ASSERT_NE(at, std::string::npos) << st;
    // Only the cellXfs section is cut out, because the formats of the cell styles are xf elements
    // as well and would be counted too.
    std::string xfs = st.substr(at, st.find("</cellXfs>") - at);
    int formats = 0;
    // Each search starts one character after the last match, so every xf with attributes in the
    // section is counted once.
    for (std::size_t k = xfs.find("<xf "); k != std::string::npos; k = xfs.find("<xf ", k + 1))
        ++formats;
    // What remains is the default format and the two that are used: 4 - 1 = 3.
    EXPECT_EQ(formats, 3) << xfs;
    // Only the cell formats are searched, so this says nothing about whether the number format 164
    // itself is still defined.
    EXPECT_FALSE(Has(xfs, "numFmtId=\"164\"")) << xfs;
    EXPECT_TRUE(Has(sheet, "<c r=\"A1\" s=\"1\"")) << sheet;
    EXPECT_TRUE(Has(sheet, "<c r=\"A2\" s=\"2\"")) << sheet;
    // This is the row's own reference, told apart from the cells' by the customFormat that follows
    // it.
    EXPECT_TRUE(Has(sheet, "s=\"2\" customFormat=\"1\"")) << sheet;
    EXPECT_TRUE(Has(sheet, "style=\"2\"")) << sheet;

    // Read back, the cells show the formats they had.
    TReadBook back;
    back.Read(pkg);
    TXc12DataWorksheet& ws = back.Manager.Worksheets().GetItems(0);
    TXc12DataStyleSheet& ss = back.Manager.StyleSheet();
    // Follows a cell, given by column and row counted from 0, through its style index and cell
    // format to the number format code. Comparing codes instead of indexes shows that the
    // renumbered references still lead to the same formats.
    auto code = [&](int32_t ACol, int32_t ARow) {
        int32_t i = ws.Cells().GetStyle(ACol, ARow);
        return ss.XFs()[i]->NumFmt()->Value;
    };
    // A1 had format 2 with the built-in number format 10, whose code the file does not spell out,
    // so the text comes from the style sheet's own knowledge of that id.
    EXPECT_EQ(code(0, 0), "0.00%");
    EXPECT_EQ(code(0, 1), "0.0000");
}
