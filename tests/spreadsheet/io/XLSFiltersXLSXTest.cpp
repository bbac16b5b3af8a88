// Autofilters, sort states, conditional formats, tables and external links through a read and
// a write of small packages: what was read is written and reads back the same, with the
// sound forms where the file or the model holds something odd (format ids outside the list,
// an empty custom filter, a data bar without thresholds, links and tables whose parts are
// missing). filters_judge.py lets openpyxl and LibreOffice judge the corpus files.
#include "spreadsheet/io/XLSWriteXLSX5.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "tests/spreadsheet/io/ReadTestBook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <map>

using namespace xls;
using namespace xls::test;

namespace {

// Only format ids 0 and 1 name an entry here. The tests use 5, 7 and 9 as ids that lie outside the
// list, so adding formats would turn those cases into valid ones.
const std::string kStyles =
    "<dxfs count=\"2\"><dxf><font><b/></font></dxf>"
    "<dxf><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf></dxfs>";

// A package of one worksheet "S1" with the body given, the two formats above, and the extra
// parts with their relationships (sheet's and workbook's).
struct TPkg {
    // Both texts are put in unchanged: Body is the whole content of the worksheet element,
    // BookTail follows the sheets element of the workbook. Each must be well formed and may use
    // the r: prefix, which both roots declare.
    std::string Body, BookTail;
    // Each entry is id, kind and target, as ReadTestRels takes them. Zip gives rId1 and rId2 of
    // the workbook to the sheet and the styles, so BookRels needs other ids.
    std::vector<std::array<std::string, 3>> SheetRels, BookRels;
    // Names are full paths from the package root without a leading slash. A relationship may name
    // a part that is not listed here; the tests use that for missing parts.
    std::vector<std::pair<std::string, std::string>> Parts;
    std::map<std::string, std::string> PartRels; // part rels name -> xml

    // Builds the package anew from the fields at each call and changes none of them, so a test
    // fills the fields first and calls this last.
    std::string Zip() const {
        TZipWriter w;
        // The content type list names no part at all, so a read of this package has only the
        // relationships to find its parts by.
        w.Add("[Content_Types].xml",
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
        w.Add("_rels/.rels", ReadTestRels({{"rId1", "officeDocument", "xl/workbook.xml"}}));
        w.Add("xl/workbook.xml", "<workbook xmlns=\"" + kReadTestMain + "\" xmlns:r=\"" +
                                     kReadTestR +
                                     "\"><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                     "</sheets>" +
                                     BookTail + "</workbook>");
        // The ids must match the workbook text: its sheet element points at rId1.
        std::vector<std::array<std::string, 3>> rels = {
            {"rId1", "worksheet", "worksheets/sheet1.xml"}, {"rId2", "styles", "styles.xml"}};
        rels.insert(rels.end(), BookRels.begin(), BookRels.end());
        w.Add("xl/_rels/workbook.xml.rels", ReadTestRels(rels));
        w.Add("xl/styles.xml",
              "<styleSheet xmlns=\"" + kReadTestMain + "\">" + kStyles + "</styleSheet>");
        // A sheet without relationships gets no relationship part, so those tests also read a
        // sheet where that part is absent.
        if (!SheetRels.empty())
            w.Add("xl/worksheets/_rels/sheet1.xml.rels", ReadTestRels(SheetRels));
        for (const auto& [name, bytes] : Parts)
            w.Add(name, bytes);
        for (const auto& [name, bytes] : PartRels)
            w.Add(name, bytes);
        w.Add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + kReadTestMain + "\" xmlns:r=\"" +
                                              kReadTestR + "\">" + Body + "</worksheet>");
        return w.Finish();
    }
};

// Writes the model as the book holds it now, not the bytes it was read from, so whatever the
// reader dropped or replaced is missing or replaced here too. The formulas object must be the
// book's own, as it belongs to the same manager.
std::string Written(TReadBook& ABook) {
    rtl::TMemoryStream out;
    TXLSWriteXLSX writer(ABook.Manager, &ABook.Formulas);
    writer.SaveToStream(out);
    return out.DataString();
}

// A part's text without the writer's line ends and the blank before a tag's end.
std::string Part(const std::string& APackage, const std::string& AName) {
    // The archive is opened on a copy of the bytes, so APackage stays as it is and can be searched
    // for several parts.
    TZipReader zip;
    zip.Open(std::string(APackage));
    for (int i = 0; i < zip.Count(); ++i) {
        if (zip.Name(i) != AName) continue;
        std::string s = zip.Read(i), out;
        // A blank is left out only directly before ">" or "/>", so <cell r="E1" /> becomes <cell
        // r="E1"/> while blanks between attributes stay. At the last character k + 1 equals the
        // size, which compare still accepts as a position. Line ends go everywhere, also inside
        // texts, so the result is for searching and not for comparing contents.
        for (std::size_t k = 0; k < s.size(); ++k)
            if (s[k] != '\r' && s[k] != '\n' &&
                !(s[k] == ' ' && (s.compare(k + 1, 1, ">") == 0 || s.compare(k + 1, 2, "/>") == 0)))
                out += s[k];
        return out;
    }
    // A package without the part gives an empty text, the same as an empty part would. The tables
    // test uses this to show that no part was written.
    return {};
}

// A plain search in the text: the order of attributes and the quotes in AWhat must be just those
// the writer puts out.
bool Has(const std::string& AText, const std::string& AWhat) {
    return AText.find(AWhat) != std::string::npos;
}

// Each test package has one worksheet, so index 0 is the sheet S1. The reference points into the
// book and is good only while the book lives.
TXc12DataWorksheet& Sheet(TReadBook& B) {
    return B.Manager.Worksheets().GetItems(0);
}

// Reads the package, writes it, reads the copy into a second book.
void RoundTrip(const std::string& APackage, TReadBook& AFirst, TReadBook& ASecond,
               std::string* AWritten = nullptr) {
    // AFirst holds what the original package gave, with its warnings; ASecond holds what the
    // written copy gave. A check that fails for both books points at the reader, one that fails
    // only for the second at the writer. The two books must be separate and new, so that nothing
    // of the first read can hide a loss in the copy.
    AFirst.Read(APackage);
    std::string copy = Written(AFirst);
    ASecond.Read(copy);
    if (AWritten) *AWritten = copy;
}

// One column for each filter kind. The area A1:D20 has four columns, yet colId runs to 6, and all
// seven filter columns are expected to be kept. The inner sort condition uses format 0, the outer
// one format 7, which is outside the list of two.
const char kFilterSheet[] =
    "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
    "<autoFilter ref=\"A1:D20\">"
    "<filterColumn colId=\"0\"><filters blank=\"1\"><filter val=\"North\"/><filter val=\"South\"/>"
    "<dateGroupItem year=\"2024\" month=\"3\" dateTimeGrouping=\"month\"/></filters></filterColumn>"
    "<filterColumn colId=\"1\"><customFilters and=\"1\"><customFilter operator=\"greaterThan\" "
    "val=\"10\"/><customFilter operator=\"lessThan\" val=\"20\"/><customFilter val=\"99\"/>"
    "</customFilters></filterColumn>"
    "<filterColumn colId=\"2\"><top10 percent=\"1\" val=\"5\"/></filterColumn>"
    "<filterColumn colId=\"3\"><dynamicFilter type=\"aboveAverage\" val=\"7.5\"/></filterColumn>"
    "<filterColumn colId=\"4\"><colorFilter dxfId=\"1\"/></filterColumn>"
    "<filterColumn colId=\"5\"><iconFilter iconSet=\"3Flags\" iconId=\"2\"/></filterColumn>"
    "<filterColumn colId=\"6\"/>"
    "<sortState ref=\"A2:D20\"><sortCondition descending=\"1\" ref=\"B2:B20\" dxfId=\"0\"/>"
    "</sortState></autoFilter>"
    "<sortState ref=\"F1:F9\"><sortCondition ref=\"F1:F9\" sortBy=\"cellColor\" dxfId=\"7\"/>"
    "</sortState>";

} // namespace

// Every filter kind, the autofilter's sort state and the sheet's own survive a write and a
// read; the third custom filter is dropped, a column without filters stays.
TEST(FiltersXLSX, AutofilterRoundTrip) {
    TPkg p;
    p.Body = kFilterSheet;
    TReadBook a, b;
    std::string copy;
    RoundTrip(p.Zip(), a, b, &copy);
    // Pointers are used so that the loop works on the two books themselves and runs the same
    // checks on both.
    for (TReadBook* book : {&a, &b}) {
        TXc12AutoFilter& f = Sheet(*book).Autofilter();
        EXPECT_EQ(CellAreaToAreaStr(f.Ref), "A1:D20");
        // An ASSERT, since the lines below index columns up to 6 and must not run on a shorter
        // list.
        ASSERT_EQ(f.FilterColumns().Count(), 7);
        const TXc12FilterColumn& c0 = f.FilterColumns()[0];
        EXPECT_TRUE(c0.Filters.Blank);
        ASSERT_EQ(c0.Filters.Filter.Count(), 2);
        EXPECT_EQ(c0.Filters.Filter[1], "South");
        ASSERT_EQ(c0.Filters.DateGroupItems.Count(), 1);
        EXPECT_EQ(c0.Filters.DateGroupItems[0].Month, 3);
        EXPECT_EQ(c0.Filters.DateGroupItems[0].DateTimeGrouping, x12dtgMonth);
        // The and="1" of the file sets And_. Only two filters have a place in the model, so of 10,
        // 20 and 99 the first two arrive as Filter1 and Filter2.
        const TXc12CustomFilters& cf = f.FilterColumns()[1].CustomFilters;
        EXPECT_TRUE(cf.Assigned && cf.And_);
        EXPECT_EQ(cf.Filter1.Operator_, x12foGreaterThan);
        // Custom filter values are kept as text, unlike the numbers of the top ten and dynamic
        // filters below.
        EXPECT_EQ(cf.Filter2.Val, "20");
        EXPECT_TRUE(f.FilterColumns()[2].Top10.Assigned);
        EXPECT_TRUE(f.FilterColumns()[2].Top10.Percent);
        EXPECT_EQ(f.FilterColumns()[2].Top10.Val, 5);
        EXPECT_EQ(f.FilterColumns()[3].DynamicFilter.Type_, x12dftAboveAverage);
        EXPECT_EQ(f.FilterColumns()[3].DynamicFilter.Val, 7.5);
        // The reader turns dxfId 1 into a pointer to the format itself, and the writer has to turn
        // it back into an id. The pointer is checked first because the next line follows it.
        ASSERT_NE(f.FilterColumns()[4].ColorFilter.DXF, nullptr);
        EXPECT_EQ(f.FilterColumns()[4].ColorFilter.DXF->Index(), 1);
        EXPECT_EQ(f.FilterColumns()[5].IconFilter.IconSet, x12ist3Flags);
        EXPECT_EQ(f.FilterColumns()[5].IconFilter.IconId, 2);
        // The last column has nothing but its id; if the writer left out columns without filters,
        // the second book would have six columns and fail the count above.
        EXPECT_EQ(f.FilterColumns()[6].ColId, 6);
        ASSERT_EQ(f.SortState().SortConditions.Count(), 1);
        EXPECT_TRUE(f.SortState().SortConditions[0].Descending);
        // Format id 0 is a real format, the first in the list, and must stay apart from -1, which
        // stands for none.
        EXPECT_EQ(f.SortState().SortConditions[0].DxfId, 0);
        // The sheet's own sort state; its format id 7 names no format.
        ASSERT_EQ(Sheet(*book).SortState().SortConditions.Count(), 1);
        EXPECT_EQ(Sheet(*book).SortState().SortConditions[0].SortBy, x12sbCellColor);
        EXPECT_EQ(Sheet(*book).SortState().SortConditions[0].DxfId, -1);
    }
    // The dropped filter is looked for in the written text, where a third customFilter element
    // would show even if a later read ignored it.
    EXPECT_FALSE(Has(Part(copy, "xl/worksheets/sheet1.xml"), "val=\"99\""));
    // Only the first book's warnings are searched, as only the original names format 7. The result
    // is gathered with |= because other warnings may stand before or after the one wanted.
    bool warned = false;
    for (const std::string& w : a.Warnings)
        warned |= Has(w, "Sort condition differential format 7");
    EXPECT_TRUE(warned);
}

// An assigned custom filter with an empty value ("not equal to empty", the non-blanks
// filter) is written; numbers written by the model go out as the model holds them.
TEST(FiltersXLSX, EmptyCustomFilterIsWritten) {
    TPkg p;
    p.Body = "<sheetData/><autoFilter ref=\"A1:A9\"><filterColumn colId=\"0\"><customFilters>"
             "<customFilter operator=\"notEqual\" val=\"\"/></customFilters></filterColumn>"
             "</autoFilter>";
    TReadBook a, b;
    std::string copy;
    RoundTrip(p.Zip(), a, b, &copy);
    // Only the copy is checked: had the writer taken an empty value as a sign of no filter, the
    // element would be gone and Assigned false here. What counts is that the filter is assigned,
    // not what its value is.
    const TXc12CustomFilters& cf = Sheet(b).Autofilter().FilterColumns()[0].CustomFilters;
    EXPECT_TRUE(cf.Assigned);
    EXPECT_EQ(cf.Filter1.Operator_, x12foNotEqual);
    EXPECT_EQ(cf.Filter1.Val, "");
    // The written text is checked as well, so that the operator is known to come from the file and
    // not from a default of the second read.
    EXPECT_TRUE(Has(Part(copy, "xl/worksheets/sheet1.xml"), "operator=\"notEqual\""));
}

// Two groups of rules. The first holds priority 2 before priority 1, so file order and priority
// order differ, and its second rule names format 9, which is outside the list. The second group
// has one rule for each special kind, the data bar with neither thresholds nor colour.
const char kRules[] =
    "<sheetData/>"
    "<conditionalFormatting sqref=\"A1:A10 C1\">"
    "<cfRule type=\"cellIs\" dxfId=\"1\" priority=\"2\" operator=\"between\" stopIfTrue=\"1\">"
    "<formula>10</formula><formula>20</formula></cfRule>"
    "<cfRule type=\"expression\" dxfId=\"9\" priority=\"1\"><formula>MOD(A1,2)=0</formula>"
    "</cfRule></conditionalFormatting>"
    "<conditionalFormatting sqref=\"B1:B10\">"
    "<cfRule type=\"colorScale\" priority=\"3\"><colorScale><cfvo type=\"min\"/>"
    "<cfvo type=\"percentile\" val=\"50\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/>"
    "<color rgb=\"FFFFEB84\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule>"
    "<cfRule type=\"dataBar\" priority=\"4\"><dataBar showValue=\"0\"/></cfRule>"
    "<cfRule type=\"iconSet\" priority=\"5\"><iconSet iconSet=\"3Arrows\" reverse=\"1\">"
    "<cfvo type=\"percent\" val=\"0\"/><cfvo type=\"percent\" val=\"33\"/>"
    "<cfvo type=\"num\" val=\"67\" gte=\"0\"/></iconSet></cfRule>"
    "<cfRule type=\"top10\" dxfId=\"0\" priority=\"6\" rank=\"3\" bottom=\"1\" percent=\"1\"/>"
    "<cfRule type=\"aboveAverage\" dxfId=\"0\" priority=\"7\" aboveAverage=\"0\" "
    "equalAverage=\"1\"/></conditionalFormatting>";

// Rules with their formats, formulas, scales, bars and icon sets survive a write and a read;
// a format id outside the list gives no format and a warning, and the read goes on.
TEST(FiltersXLSX, ConditionalFormatsRoundTrip) {
    TPkg p;
    p.Body = kRules;
    TReadBook a, b;
    std::string copy;
    RoundTrip(p.Zip(), a, b, &copy);
    bool warned = false;
    // The warning comes from reading format 9. That the checks below find all later rules shows
    // that the read did not stop there.
    for (const std::string& w : a.Warnings)
        warned |= Has(w, "Conditional format differential format 9");
    EXPECT_TRUE(warned);
    for (TReadBook* book : {&a, &b}) {
        TXc12ConditionalFormattings& list = Sheet(*book).ConditionalFormatting();
        ASSERT_EQ(list.Count(), 2);
        const TXc12ConditionalFormatting& f0 = list.GetItems(0);
        // Both areas of the sqref come back in one text, parted by a blank as in the file.
        EXPECT_EQ(f0.SQRef.DelimitedText(), "A1:A10 C1");
        ASSERT_EQ(f0.CfRules.Count(), 2);
        // Rules keep the order of the file: index 0 is the rule with priority 2, although the one
        // after it has priority 1.
        const TXc12CfRule& between = f0.CfRules[0];
        EXPECT_EQ(between.Type_, x12ctCellIs);
        EXPECT_EQ(between.Operator, x12cfoBetween);
        EXPECT_TRUE(between.StopIfTrue);
        EXPECT_EQ(between.Priority, 2);
        // Formulas count from 0, so 1 is the upper bound of the "between" rule, whose bounds are
        // 10 and 20.
        EXPECT_EQ(between.GetFormulas(1), "20");
        ASSERT_NE(between.DXF, nullptr);
        EXPECT_EQ(between.DXF->Index(), 1);
        // Format 9 leaves a null pointer, in the copy as well, so any code that uses a rule's
        // format must test for null. The rule and its formula are kept.
        EXPECT_EQ(f0.CfRules[1].DXF, nullptr);
        EXPECT_EQ(f0.CfRules[1].GetFormulas(0), "MOD(A1,2)=0");
        const TXc12ConditionalFormatting& f1 = list.GetItems(1);
        ASSERT_EQ(f1.CfRules.Count(), 5);
        const TXc12ColorScale& cs = f1.CfRules[0].ColorScale;
        ASSERT_EQ(cs.Cfvos.Count(), 3);
        EXPECT_EQ(cs.Cfvos[1].Type, x12ctPercentile);
        EXPECT_EQ(cs.Cfvos[1].Val, "50");
        ASSERT_EQ(cs.Colors.Count(), 3);
        // The mask drops the alpha byte, so only the colour counts: FF63BE7B becomes 63BE7B. Index
        // 2 is the colour of the upper end.
        EXPECT_EQ(cs.Colors.GetItems(2).ARGB & 0xFFFFFF, 0x63BE7Bu);
        EXPECT_FALSE(f1.CfRules[1].DataBar.ShowValue);
        const TXc12IconSet& is = f1.CfRules[2].IconSet;
        EXPECT_EQ(is.IconSet, x12ist3Arrows);
        EXPECT_TRUE(is.Reverse);
        ASSERT_EQ(is.Cfvos.Count(), 3);
        // The third threshold has gte="0", which the writer must put out; a lost attribute would
        // bring back the default of true.
        EXPECT_FALSE(is.Cfvos[2].Gte);
        EXPECT_EQ(f1.CfRules[3].Rank, 3);
        EXPECT_TRUE(f1.CfRules[3].Bottom && f1.CfRules[3].Percent);
        EXPECT_FALSE(f1.CfRules[4].AboveAverage);
        EXPECT_TRUE(f1.CfRules[4].EqualAverage);
    }
    // The data bar read without thresholds or colour is written with both and a colour, as
    // the schema requires.
    std::string sheet = Part(copy, "xl/worksheets/sheet1.xml");
    // The rules hold one data bar, so the first match is the right one. The check that follows
    // keeps npos out of substr.
    std::size_t bar = sheet.find("<dataBar");
    ASSERT_NE(bar, std::string::npos);
    // The piece runs from the opening tag up to, but not including, the closing tag. It thus holds
    // four "<": the dataBar itself, two cfvo and one color. One is taken off for the dataBar,
    // which leaves 3. This counts right as long as the children are written as empty elements
    // without closing tags of their own.
    std::string barXml = sheet.substr(bar, sheet.find("</dataBar>", bar) - bar);
    EXPECT_EQ(std::count(barXml.begin(), barXml.end(), '<') - 1, 3) << barXml; // cfvo cfvo color
    EXPECT_TRUE(Has(barXml, "<color"));
}

// A table with its columns, formulas, XML properties, style, autofilter and sort state, and
// its query-table part; a tablePart whose part is missing is skipped with a warning.
TEST(FiltersXLSX, TablesRoundTrip) {
    // Of the two table parts, rId5 leads to a part in the package and rId6 to a name that no part
    // has.
    TPkg p;
    p.Body = "<sheetData/><tableParts count=\"2\"><tablePart r:id=\"rId5\"/>"
             "<tablePart r:id=\"rId6\"/></tableParts>";
    p.SheetRels = {{"rId5", "table", "../tables/table7.xml"},
                   {"rId6", "table", "../tables/missing.xml"}};
    // The part is called table7 but the table has id 3, so a mix-up of part number and table id
    // would show. Header format 5 is outside the list, data format 1 inside. Each column tries
    // something else: a totals label, an XML mapping, and two formulas.
    p.Parts.push_back(
        {"xl/tables/table7.xml",
         "<table xmlns=\"" + kReadTestMain +
             "\" id=\"3\" name=\"T\" displayName=\"Sales\" ref=\"A1:C5\" totalsRowCount=\"1\" "
             "tableType=\"queryTable\" dataDxfId=\"1\" headerRowDxfId=\"5\">"
             "<autoFilter ref=\"A1:C4\"><filterColumn colId=\"1\"><filters><filter val=\"x\"/>"
             "</filters></filterColumn></autoFilter>"
             "<sortState ref=\"A2:C4\"><sortCondition ref=\"C2:C4\"/></sortState>"
             "<tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Item\" "
             "totalsRowLabel=\"Total\" queryTableFieldId=\"1\"/>"
             "<tableColumn id=\"2\" name=\"Qty\" totalsRowFunction=\"sum\">"
             "<xmlColumnPr mapId=\"1\" xpath=\"/r/q\" xmlDataType=\"integer\"/></tableColumn>"
             "<tableColumn id=\"3\" name=\"Sum\" totalsRowFunction=\"custom\">"
             "<calculatedColumnFormula array=\"1\">Sales[Qty]*2</calculatedColumnFormula>"
             "<totalsRowFormula>SUM(Sales[Sum])</totalsRowFormula></tableColumn></tableColumns>"
             "<tableStyleInfo name=\"TableStyleMedium2\" showRowStripes=\"1\"/></table>"});
    // A part's relationships stand in a _rels folder beside it, under the part's name with .rels
    // added. Without this entry the query table could not be reached from the table.
    p.PartRels["xl/tables/_rels/table7.xml.rels"] =
        ReadTestRels({{"rId1", "queryTable", "../queryTables/queryTable1.xml"}});
    p.Parts.push_back({"xl/queryTables/queryTable1.xml",
                       "<queryTable xmlns=\"" + kReadTestMain +
                           "\" name=\"Q\" connectionId=\"1\" autoFormatId=\"16\"/>"});
    TReadBook a, b;
    std::string copy;
    RoundTrip(p.Zip(), a, b, &copy);
    bool warned = false;
    // The warning is known by the relationship id, which is what the sheet itself names.
    for (const std::string& w : a.Warnings)
        warned |= Has(w, "rId6");
    EXPECT_TRUE(warned);
    for (TReadBook* book : {&a, &b}) {
        // The missing table leaves no empty entry, so the list has one table and not two. External
        // links differ here: there a missing part keeps its place.
        ASSERT_EQ(Sheet(*book).Tables().Count(), 1);
        TXc12Table& t = Sheet(*book).Tables().GetItems(0);
        // The table keeps its id 3 although the writer gives its part a new number, table1.xml.
        EXPECT_EQ(t.Id, 3);
        EXPECT_EQ(t.DisplayName, "Sales");
        EXPECT_EQ(CellAreaToAreaStr(t.Ref), "A1:C5");
        EXPECT_EQ(t.TableType, x12ttQueryTable);
        EXPECT_EQ(t.TotalsRowCount, 1);
        // Table format ids are held as text, and an empty text means no format. So "1" stays as it
        // was read, and a bad id must become empty and not "-1" or "0".
        EXPECT_EQ(t.DataDxfId, "1");
        EXPECT_EQ(t.HeaderRowDxfId, ""); // 5 names no format
        ASSERT_EQ(t.TableColumns().Count(), 3);
        EXPECT_EQ(t.TableColumns()[0].TotalsRowLabel, "Total");
        EXPECT_EQ(t.TableColumns()[1].TotalsRowFunction, x12trfSum);
        EXPECT_EQ(t.TableColumns()[1].XmlColumnPr.Xpath, "/r/q");
        EXPECT_EQ(t.TableColumns()[1].XmlColumnPr.XmlDataType, x12xdtInteger);
        // The array flag belongs to the formula and not to the column; the written text is checked
        // for it once more below.
        EXPECT_TRUE(t.TableColumns()[2].CalculatedColumnFormula.Array_);
        EXPECT_EQ(t.TableColumns()[2].CalculatedColumnFormula.Content, "Sales[Qty]*2");
        EXPECT_EQ(t.TableColumns()[2].TotalsRowFormula.Content, "SUM(Sales[Sum])");
        EXPECT_EQ(t.TableStyleInfo().Name, "TableStyleMedium2");
        EXPECT_TRUE(t.TableStyleInfo().ShowRowStripes);
        EXPECT_EQ(CellAreaToAreaStr(t.AutoFilter().Ref), "A1:C4");
        EXPECT_EQ(t.AutoFilter().FilterColumns()[0].Filters.Filter[0], "x");
        EXPECT_EQ(t.SortState().SortConditions.Count(), 1);
        // The query table hangs on the table's own relationships, so it is found in the copy only
        // if the writer put out both the part and the relationship.
        EXPECT_FALSE(t.QueryTable().Empty());
    }
    // The writer numbers table parts from 1, so what was read from table7.xml is looked for under
    // table1.xml.
    std::string table = Part(copy, "xl/tables/table1.xml");
    EXPECT_TRUE(Has(table, "<calculatedColumnFormula array=\"1\">Sales[Qty]*2"));
    // Columns without formulas are written without formula elements.
    std::size_t formulas = 0;
    // Each search starts one character after the last match, so every opening tag is counted once;
    // closing tags begin with "</" and do not match. Of the three columns only "Sum" has such a
    // formula, so the count is 1.
    for (std::size_t at = table.find("<calculatedColumnFormula"); at != std::string::npos;
         at = table.find("<calculatedColumnFormula", at + 1))
        ++formulas;
    EXPECT_EQ(formulas, 1u);
    EXPECT_TRUE(Has(Part(copy, "xl/queryTables/queryTable1.xml"), "autoFormatId=\"16\""));
    // The count is that of the tables written, 1, not the 2 that the original stated.
    EXPECT_TRUE(Has(Part(copy, "xl/worksheets/sheet1.xml"), "<tableParts count=\"1\">"));
    EXPECT_TRUE(Part(copy, "xl/tables/missing.xml").empty());
}

// One row with a cell for each kind of cached value. E1 is marked as a shared string with index 3,
// and F1 is a Boolean whose text is neither true nor false. Of the names, "Rate" belongs to sheet
// 0 and "All" has no sheet id.
const char kBook[] =
    "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"Data\"/><sheetName val=\"More\"/>"
    "</sheetNames><definedNames><definedName name=\"Rate\" refersTo=\"=Data!$A$1\" sheetId=\"0\"/>"
    "<definedName name=\"All\" refersTo=\"=Data!$A:$A\"/></definedNames>"
    "<sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>1.5</v></cell>"
    "<cell r=\"B1\" t=\"b\"><v>1</v></cell><cell r=\"C1\" t=\"e\"><v>#N/A</v></cell>"
    "<cell r=\"D1\" t=\"str\"><v>text</v></cell><cell r=\"E1\" t=\"s\"><v>3</v></cell>"
    "<cell r=\"F1\" t=\"b\"><v>maybe</v></cell><cell r=\"G1\"><v>0.1</v></cell></row></sheetData>"
    "</sheetDataSet></externalBook></externalLink>";

// The first item has a block of two rows and two columns with four kinds of value, the last one
// nil; the second item has only a name.
const char kDde[] =
    "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<ddeLink ddeService=\"Excel\" ddeTopic=\"Book\"><ddeItems><ddeItem name=\"R1C1\" "
    "advise=\"1\"><values rows=\"2\" cols=\"2\"><value><val>4</val></value><value t=\"str\">"
    "<val>x</val></value><value t=\"b\"><val>0</val></value><value t=\"nil\"><val/></value>"
    "</values></ddeItem><ddeItem name=\"Empty\"/></ddeItems></ddeLink></externalLink>";

const char kDdeNoItems[] =
    "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<ddeLink ddeService=\"Svc\" ddeTopic=\"Top\"/></externalLink>";

// The link's target is not in this part: r:id leads to the relationship that LinkRels builds.
const char kOle[] =
    "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<oleLink r:id=\"rId1\" progId=\"Word.Document.12\"><oleItems><oleItem name=\"_1\" "
    "advise=\"1\" preferPic=\"1\"/></oleItems></oleLink></externalLink>";

// One relationship, rId1, with an external target, which is a name outside the package and not a
// part in it. ATarget goes into the XML as it is, so it must hold no quotes, "&" or "<".
std::string LinkRels(const std::string& ATarget) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           kReadTestR + "/externalLinkPath\" Target=\"" + ATarget +
           "\" TargetMode=\"External\"/></Relationships>";
}

// Links keep their order (formulas count them by position), also a missing part's place;
// cached values keep their kinds; numbers are written in the shortest exact invariant form,
// Booleans as 1/0, a nil value without v; a DDE link without items is still written.
TEST(FiltersXLSX, ExternalLinksRoundTrip) {
    // Swedish writes 1.5 as 1,5, so a read or write that went by the C locale would fail on the
    // values below. It is set before the round trip so that it covers both directions. On a system
    // without this locale setlocale changes nothing, and the test runs with the locale it had.
    std::setlocale(LC_NUMERIC, "sv_SE.UTF-8"); // numbers must not follow the locale
    TPkg p;
    p.Body = "<sheetData/>";
    p.BookTail = "<externalReferences><externalReference r:id=\"rId11\"/>"
                 "<externalReference r:id=\"rId12\"/><externalReference r:id=\"rId13\"/>"
                 "<externalReference r:id=\"rId14\"/><externalReference r:id=\"rId15\"/>"
                 "</externalReferences>";
    // The third target has no part in the package. Its reference still stands in the middle of the
    // five, so a dropped link would move the OLE link and the last DDE link up by one.
    p.BookRels = {{"rId11", "externalLink", "externalLinks/externalLink1.xml"},
                  {"rId12", "externalLink", "externalLinks/externalLink2.xml"},
                  {"rId13", "externalLink", "externalLinks/gone.xml"},
                  {"rId14", "externalLink", "externalLinks/externalLink4.xml"},
                  {"rId15", "externalLink", "externalLinks/externalLink5.xml"}};
    p.Parts = {{"xl/externalLinks/externalLink1.xml", kBook},
               {"xl/externalLinks/externalLink2.xml", kDde},
               {"xl/externalLinks/externalLink4.xml", kOle},
               {"xl/externalLinks/externalLink5.xml", kDdeNoItems}};
    // Only the workbook link and the OLE link have a target in a relationship; the DDE links carry
    // service and topic in their own part.
    p.PartRels["xl/externalLinks/_rels/externalLink1.xml.rels"] =
        LinkRels("file:///C:/x/Prices.xlsx");
    p.PartRels["xl/externalLinks/_rels/externalLink4.xml.rels"] = LinkRels("Letter.docx");
    TReadBook a, b;
    std::string copy;
    RoundTrip(p.Zip(), a, b, &copy);
    // The locale belongs to the whole process, so it is put back before the checks and the tests
    // that follow.
    std::setlocale(LC_NUMERIC, "C");
    bool missing = false, boolean = false;
    // The two warnings wanted are the one for the missing part and the one for the text "maybe" in
    // the Boolean cell F1.
    for (const std::string& w : a.Warnings) {
        missing |= Has(w, "rId13");
        boolean |= Has(w, "Boolean");
    }
    EXPECT_TRUE(missing);
    EXPECT_TRUE(boolean);
    for (TReadBook* book : {&a, &b}) {
        TXc12DataXLinks& links = book->Manager.XLinks();
        // The copy must have five links too, so the writer also puts something out for the missing
        // third one.
        ASSERT_EQ(links.Count(), 5);
        const TXc12XExternalBook& bk = links.GetItems(0)->ExternalBook;
        // The file name is the target of the relationship, taken as written, and not something the
        // link part holds.
        EXPECT_EQ(bk.Filename, "file:///C:/x/Prices.xlsx");
        ASSERT_EQ(bk.SheetNames.size(), 2u);
        EXPECT_EQ(bk.SheetNames[1], "More");
        ASSERT_EQ(bk.DefinedNames.Count(), 2);
        // Sheet id 0 is the first sheet, while -1 marks a name without a sheet id, so a test for
        // "no sheet" must not compare with 0.
        EXPECT_EQ(bk.DefinedNames[0].SheetId, 0);
        EXPECT_EQ(bk.DefinedNames[1].SheetId, -1);
        const TXc12XRow& row = bk.SheetDataSet[0][0];
        // Rows and columns count from 0 in the model: r="1" gives row 0, and E1 gives column 4.
        EXPECT_EQ(row.Row, 0);
        ASSERT_EQ(row.Count(), 7);
        EXPECT_EQ(row[0].Type_(), x12ctFloat);
        EXPECT_EQ(row[0].Data().valFloat, 1.5);
        EXPECT_EQ(row[1].Type_(), x12ctBoolean);
        EXPECT_TRUE(row[1].Data().valBoolean);
        EXPECT_EQ(row[2].Type_(), x12ctError);
        EXPECT_EQ(row[3].Data().valString, "text");
        // A shared string index is not kept as a value: the cell becomes nil but stays in the row
        // with its column, so the cells after it keep their positions.
        EXPECT_EQ(row[4].Type_(), x12ctNil);
        EXPECT_EQ(row[4].Col, 4);
        // The odd text costs only a warning; the cell stays Boolean and is not turned into a
        // string or an error.
        EXPECT_EQ(row[5].Type_(), x12ctBoolean);
        // Compared exactly, as the shortest text that gives the same double back loses nothing
        // between the two books.
        EXPECT_EQ(row[6].Data().valFloat, 0.1);
        const TXc12DdeLink& dde = links.GetItems(1)->DdeLink;
        EXPECT_EQ(dde.DdeService, "Excel");
        ASSERT_EQ(dde.Count(), 2);
        EXPECT_TRUE(dde[0].Advise);
        // The values are one flat list, row after row: two rows of two make 4, and index 1 is the
        // second value of the first row.
        ASSERT_EQ(dde[0].Values.Count(), 4);
        EXPECT_EQ(dde[0].Values.Rows, 2);
        EXPECT_EQ(dde[0].Values[1].Data().valString, "x");
        EXPECT_EQ(dde[0].Values[2].Type_(), x12ctBoolean);
        EXPECT_EQ(dde[0].Values[3].Type_(), x12ctNil);
        EXPECT_EQ(links.GetItems(2)->ExternalBook.Filename, ""); // the missing part's place
        const TXc12OleLink& ole = links.GetItems(3)->OleLink;
        EXPECT_EQ(ole.Filename, "Letter.docx");
        EXPECT_EQ(ole.ProgId, "Word.Document.12");
        ASSERT_EQ(ole.Count(), 1);
        EXPECT_TRUE(ole[0].PreferPic);
        EXPECT_EQ(links.GetItems(4)->DdeLink.DdeTopic, "Top");
    }
    std::string link1 = Part(copy, "xl/externalLinks/externalLink1.xml");
    EXPECT_TRUE(Has(link1, "<v>1.5</v>"));
    EXPECT_TRUE(Has(link1, "<v>0.1</v>"));
    EXPECT_TRUE(Has(link1, "t=\"b\"><v>1</v>"));
    // A nil cell is written with its reference only. The blank before "/>" that the writer may
    // leave has already been taken out by Part.
    EXPECT_TRUE(Has(link1, "<cell r=\"E1\"/>")) << link1;
    EXPECT_TRUE(Has(Part(copy, "xl/externalLinks/externalLink5.xml"), "ddeTopic=\"Top\""));
    std::string book = Part(copy, "xl/workbook.xml");
    std::size_t refs = 0;
    // The blank at the end of the search text keeps the enclosing <externalReferences> from being
    // counted as a sixth match.
    for (std::size_t at = book.find("<externalReference "); at != std::string::npos;
         at = book.find("<externalReference ", at + 1))
        ++refs;
    EXPECT_EQ(refs, 5u);
}
