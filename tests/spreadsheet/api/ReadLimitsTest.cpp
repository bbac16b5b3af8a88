// What a read keeps where the model or a bound cannot take a thing whole: a formula too large
// for a cell, a reference to a sheet past the tokens' reach, hyperlinks past the relationship
// bound. Each keeps its value (or is left out whole) and is said as warning 2002.
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "tests/common/PackageEntries.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace xls;

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string Rels(const std::string& ABody) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\">" +
           ABody + "</Relationships>";
}

std::string Rel(const std::string& AId, const std::string& AType, const std::string& ATarget,
                bool AExternal = false) {
    return "<Relationship Id=\"" + AId + "\" Type=\"" + kRel + "/" + AType + "\" Target=\"" +
           ATarget + "\"" + (AExternal ? " TargetMode=\"External\"" : "") + "/>";
}

// A package of one sheet "S1" with the sheet data and the sheet part's extra XML (after the
// data) and relationships given.
std::string Package(const std::string& ASheetData, const std::string& AAfterData = {},
                    const std::string& ASheetRels = {}) {
    TZipWriter w;
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    w.Add("_rels/.rels", Rels(Rel("rId1", "officeDocument", "xl/workbook.xml")));
    w.Add("xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                                 "\"><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                 "</sheets></workbook>");
    w.Add("xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml")));
    w.Add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                                          "\"><sheetData>" + ASheetData + "</sheetData>" +
                                          AAfterData + "</worksheet>");
    if (!ASheetRels.empty()) w.Add("xl/worksheets/_rels/sheet1.xml.rels", Rels(ASheetRels));
    return w.Finish();
}

// The parts of a package, without the line ends the writer puts after each tag.
std::map<std::string, std::string> Entries(const std::string& AZip) {
    std::map<std::string, std::string> out = zvtest::PackageEntries(AZip);
    for (auto& [name, body] : out)
        std::erase(body, '\r');
    return out;
}

struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    void Read(const std::string& ABytes) {
        rtl::TMemoryStream in(ABytes);
        C.LoadFromStream(in);
    }
    std::string Save() {
        rtl::TMemoryStream out;
        C.SaveToStream(out);
        return out.DataString();
    }
    std::vector<std::string> LeftOut() {
        std::vector<std::string> r;
        for (const auto& e : C.Errors().ErrorList())
            if (e.Number == XLS_LEFT_OUT_WARNING) r.push_back(e.Text);
        return r;
    }
    std::size_t Count(const std::string& AText, const std::string& AWhat) {
        std::size_t n = 0;
        for (std::size_t at = AText.find(AWhat); at != std::string::npos;
             at = AText.find(AWhat, at + 1))
            ++n;
        return n;
    }
    TTabulon5 C;
};

} // namespace

// A formula over 65,535 bytes, or one whose cached text is too long for a cell, keeps its
// cached value through the read, a recalculation and the save, which writes the formula text
// back unchanged; the read says so. A cell given another value loses the kept formula.
TEST(ReadLimits, AFormulaTooLargeForACellKeepsItsValueAndText) {
    const std::string big = "1+" + std::string(70000, '0') + "1";
    const std::string longText(40000, 'x');
    Book b;
    b.Read(Package("<row r=\"1\"><c r=\"A1\"><f>" + big +
                   "</f><v>2</v></c>"
                   "<c r=\"B1\" t=\"str\"><f>REPT(\"x\",40000)</f><v>" +
                   longText + "</v></c><c r=\"C1\"><f>" + big + "</f><v>3</v></c></row>"));
    TXLSWorksheet& s = *b.C.Items(0);
    EXPECT_EQ(s.GetAsFloat(0, 0), 2);
    EXPECT_EQ(s.GetAsString(1, 0), longText);
    ASSERT_EQ(b.LeftOut().size(), 3u);
    EXPECT_EQ(b.LeftOut()[0], "W2002: Sheet \"S1\", cell A1: a formula of 70003 bytes is too large "
                              "to be calculated; its text is kept as read with its cached value");
    s.SetAsFloat(2, 0, 4); // C1 changed: its formula is gone
    b.C.Calculate();
    EXPECT_EQ(s.GetAsFloat(0, 0), 2);
    EXPECT_EQ(s.GetAsString(1, 0), longText);

    const std::string sheet = Entries(b.Save())["xl/worksheets/sheet1.xml"];
    EXPECT_NE(sheet.find("<c r=\"A1\" ><f>" + big + "</f><v>2</v></c>"), std::string::npos);
    EXPECT_NE(sheet.find("t=\"str\" ><f>REPT(&quot;x&quot;,40000)</f><v>" + longText + "</v>"),
              std::string::npos);
    EXPECT_EQ(b.Count(sheet, "<f>"), 2u) << sheet.substr(0, 300);
}

// A formula naming a sheet past the 256th cannot be compiled: it stays text, a recalculation
// keeps its cached value and says so, and the save writes both back as read.
TEST(ReadLimits, ASheetPastThe256thKeepsTheCachedValue) {
    Book b;
    b.C.Insert(1, 299);
    ASSERT_EQ(b.C.Items(298)->Name(), "Sheet299");
    b.C.Items(298)->SetAsFloat(0, 0, 299);
    b.C.Manager()->Worksheets()[0].Cells().AddFormula(0, 0, 0, std::string_view("Sheet299!A1+0"),
                                                      299.0);
    b.C.Items(0)->SetAsFormula(1, 0, "Sheet2!A1+1");
    b.C.CompileFormulas(); // as after a read
    b.C.Calculate();
    EXPECT_EQ(b.C.Items(0)->GetAsFloat(0, 0), 299);
    EXPECT_EQ(b.C.Items(0)->GetAsFloat(1, 0), 1);
    const std::vector<std::string> said = b.LeftOut();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "W2002: Sheet \"Sheet1\", cell A1: the formula refers to a sheet past the "
                       "256th, which a calculation cannot reach; it is kept as read with its "
                       "cached value");
    const std::string sheet = Entries(b.Save())["xl/worksheets/sheet1.xml"];
    EXPECT_NE(sheet.find("<f>Sheet299!A1+0</f><v>299</v>"), std::string::npos);
}

// A formula text longer than the 8192 characters a file's formula may have (written by a
// program that does not check) stays text: a recalculation keeps its cached value and says so,
// and the save writes both back as read.
TEST(ReadLimits, AFormulaPastTheTextLimitKeepsTheCachedValue) {
    std::string text = "1";
    while (text.size() < 8193)
        text += "+1";
    Book b;
    b.Read(Package("<row r=\"1\"><c r=\"A1\"><f>" + text +
                   "</f><v>4097</v></c><c r=\"B1\"><f>1+1</f><v>5</v></c></row>"));
    b.C.Calculate();
    TXLSWorksheet& s = *b.C.Items(0);
    EXPECT_EQ(s.GetAsFloat(0, 0), 4097);
    EXPECT_EQ(s.GetAsFloat(1, 0), 2);
    const std::vector<std::string> said = b.LeftOut();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "W2002: Sheet \"S1\", cell A1: the formula is longer than the 8192 "
                           "characters a formula may have; it is kept as read with its cached "
                           "value");
    const std::string sheet = Entries(b.Save())["xl/worksheets/sheet1.xml"];
    EXPECT_NE(sheet.find("<f>" + text + "</f><v>4097</v>"), std::string::npos);
}

// A sheet's relationship list past its bound (lowered to 4): the links whose relationships are
// left out are left out whole and counted; every link written back has its target.
TEST(ReadLimits, HyperlinksPastTheBoundAreKeptWholeOrSaid) {
    std::string links, rels;
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        links += "<hyperlink ref=\"A" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += Rel("rId" + n, "hyperlink", "https://zorv.se/" + n, true);
    }
    Book b;
    b.C.Manager()->FileData().OPC().MaxListItems = 4;
    b.Read(Package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                   "<hyperlinks>" + links + "</hyperlinks>", rels));
    EXPECT_EQ(b.LeftOut(), (std::vector<std::string>{
                               "W2002: More than 4 relationships in one list: 2 relationships "
                               "of xl/worksheets/sheet1.xml left out",
                               "W2002: 2 hyperlink(s) of sheet \"S1\" left out: their "
                               "relationships are missing or past a bound"}));
    b.C.Manager()->FileData().OPC().MaxListItems = TOPCContainer::kMaxListItems;
    const std::map<std::string, std::string> e = Entries(b.Save());
    const std::string& sheet = e.at("xl/worksheets/sheet1.xml");
    const std::string& out = e.at("xl/worksheets/_rels/sheet1.xml.rels");
    EXPECT_EQ(b.Count(sheet, "<hyperlink "), 4u);
    EXPECT_EQ(b.Count(sheet, "r:id="), 4u);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(out.find("https://zorv.se/" + std::to_string(i) + "\""), std::string::npos);
}
