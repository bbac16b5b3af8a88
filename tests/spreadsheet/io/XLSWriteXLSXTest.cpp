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

// A package of one worksheet whose part holds ABody (sheetData included), with shared strings
// when not empty and a printer-settings part under the sheet's relationship rId9.
std::string SheetPackage(const std::string& ABody, const std::string& ASST = {},
                         const std::string& APrinterSettings = {}) {
    TZipWriter w;
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    w.Add("_rels/.rels", ReadTestRels({{"rId1", "officeDocument", "xl/workbook.xml"}}));
    w.Add("xl/workbook.xml", "<workbook xmlns=\"" + kReadTestMain + "\" xmlns:r=\"" + kReadTestR +
                                 "\"><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                 "</sheets></workbook>");
    std::vector<std::array<std::string, 3>> rels = {{"rId1", "worksheet", "worksheets/sheet1.xml"}};
    if (!ASST.empty()) {
        rels.push_back({"rId3", "sharedStrings", "sharedStrings.xml"});
        w.Add("xl/sharedStrings.xml", "<sst xmlns=\"" + kReadTestMain + "\">" + ASST + "</sst>");
    }
    w.Add("xl/_rels/workbook.xml.rels", ReadTestRels(rels));
    if (!APrinterSettings.empty()) {
        w.Add(
            "xl/worksheets/_rels/sheet1.xml.rels",
            ReadTestRels({{"rId9", "printerSettings", "../printerSettings/printerSettings1.bin"}}));
        w.Add("xl/printerSettings/printerSettings1.bin", APrinterSettings);
    }
    w.Add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + kReadTestMain + "\" xmlns:r=\"" +
                                          kReadTestR + "\">" + ABody + "</worksheet>");
    return w.Finish();
}

std::string Written(TReadBook& ABook) {
    rtl::TMemoryStream out;
    TXLSWriteXLSX writer(ABook.Manager, &ABook.Formulas);
    writer.SaveToStream(out);
    return out.DataString();
}

// A part's text without the writer's line ends and the blank before a tag's end.
std::string Part(const std::string& APackage, const std::string& AName) {
    TZipReader zip;
    zip.Open(std::string(APackage));
    for (int i = 0; i < zip.Count(); ++i) {
        if (zip.Name(i) != AName) continue;
        std::string s = zip.Read(i), out;
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (s[k] == '\r' || s[k] == '\n') continue;
            if (s[k] == ' ' && (s.compare(k + 1, 1, ">") == 0 || s.compare(k + 1, 2, "/>") == 0))
                continue;
            out += s[k];
        }
        return out;
    }
    return {};
}

bool Has(const std::string& AText, const std::string& AWhat) {
    return AText.find(AWhat) != std::string::npos;
}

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
    const std::string settings("\x01\x00\x02printer\xff", 11);
    TReadBook book;
    book.Read(SheetPackage(kViewsAndPrint, {}, settings));
    ASSERT_TRUE(book.Warnings.empty()) << book.Warnings.front();
    std::string pkg = Written(book);
    std::string sheet = Part(pkg, "xl/worksheets/sheet1.xml");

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
    EXPECT_LT(sheet.find("<printOptions"), sheet.rfind("<pageMargins"));
    EXPECT_LT(sheet.find("<pageSetup"), sheet.find("<headerFooter"));

    // The page setup names the printer settings, which are the bytes read.
    std::string rels = Part(pkg, "xl/worksheets/_rels/sheet1.xml.rels");
    std::size_t at = rels.find("printerSettings");
    ASSERT_NE(at, std::string::npos) << rels;
    std::size_t id = rels.find("Id=\"", rels.rfind("<Relationship ", at));
    std::string rid = rels.substr(id + 4, rels.find('"', id + 4) - id - 4);
    EXPECT_TRUE(Has(sheet, "r:id=\"" + rid + "\"")) << sheet;
    EXPECT_EQ(Part(pkg, "xl/printerSettings/printerSettings1.bin"), settings);

    TReadBook back;
    back.Read(pkg);
    ASSERT_TRUE(back.Warnings.empty()) << back.Warnings.front();
    TXc12DataWorksheet& s = back.Manager.Worksheets()[0];
    ASSERT_EQ(s.SheetViews().Count(), 1);
    const TXc12SheetView& v = s.SheetViews()[0];
    EXPECT_EQ(v.Pane.State, x12psFrozen);
    EXPECT_EQ(v.Pane.TopLeftCell.Col1, 1);
    EXPECT_EQ(v.Pane.TopLeftCell.Row1, 2);
    EXPECT_EQ(v.Selection[0].SQRef.DelimitedText(), "A1:B2 D4");
    ASSERT_EQ(s.CustomSheetViews().Count(), 1);
    EXPECT_EQ(s.CustomSheetViews()[0].RowBreaks.Count(), 1);
    EXPECT_EQ(s.CustomSheetViews()[0].PageSetup.Orientation, x12oLandscape);
    EXPECT_EQ(s.PageMargins().Left, 1.0);
    EXPECT_EQ(s.PageSetup().PaperSize, 8);
    EXPECT_EQ(s.PageSetup().FitToHeight, 0);
    ASSERT_NE(s.PageSetup().PrinterSettings(), nullptr);
    EXPECT_EQ(s.PageSetup().PrinterSettings()->DataString(), settings);
    EXPECT_EQ(s.HeaderFooter().OddHeader, "&CPage &P");
    EXPECT_TRUE(s.HeaderFooter().DifferentFirst);
    ASSERT_EQ(s.RowBreaks().Count(), 3);
    EXPECT_EQ(s.RowBreaks()[0].Id, 19);
    EXPECT_FALSE(s.RowBreaks()[1].Man);
    ASSERT_EQ(s.SmartTags().Count(), 1);
    EXPECT_EQ(s.SmartTags()[0][0][0].Val, "v");
}

// A sheet made in memory gets the default margins and a paper a reader knows: A4, never 0.
TEST(WriteSheetViewsAndPrint, NewSheetDefaults) {
    TReadBook book;
    book.Manager.Worksheets().Add()->Name = "New";
    std::string sheet = Part(Written(book), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Has(sheet, "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                           "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"))
        << sheet;
    EXPECT_TRUE(Has(sheet, "<pageSetup paperSize=\"9\" orientation=\"portrait\"/>")) << sheet;
    EXPECT_FALSE(Has(sheet, "paperSize=\"0\""));
}

// Rich shared strings keep their runs: text before the first run in an r without properties,
// run positions in UTF-16 units (a character outside the BMP counts two).
TEST(WriteSharedStrings, RichRunsRoundTrip) {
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
    EXPECT_TRUE(Has(part, "<si><t/><r><t>Å😀</t></r><r><rPr>")) << part;
    EXPECT_TRUE(Has(part, "<t>red</t></r><r><rPr><i/></rPr><t xml:space=\"preserve\"> it</t>"))
        << part;

    TReadBook back;
    back.Read(pkg);
    TXc12DataSST& s = back.Manager.SST();
    ASSERT_EQ(s.Count(), 2);
    const std::uint8_t* rec = s.GetItems(1);
    ASSERT_TRUE(SSTStringIsRichStr(rec));
    EXPECT_EQ(TXc12DataSST::GetText(rec), "Å😀red it");
    ASSERT_EQ(TXc12DataSST::GetFontRunsCount(rec), 2);
    TXc12FontRun red = TXc12DataSST::GetFontRun(rec, 0);
    EXPECT_EQ(red.Index, 3);
    ASSERT_NE(red.Font, nullptr);
    EXPECT_TRUE(red.Font->Style & FontStyleBit(xfsBold));
    EXPECT_EQ(red.Font->Name, "Arial");
    EXPECT_EQ(red.Font->Size, 12);
    EXPECT_EQ(TXc12DataSST::GetFontRun(rec, 1).Index, 6);
}
