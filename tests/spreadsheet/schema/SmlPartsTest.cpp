// The SpreadsheetML and extended-properties parts read through the generated classes: names
// by namespace, unknown elements skipped whole, extension content kept, values written back.
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/docprops/vrkParseDocPropsApp.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"
#include "tools/xlsxschema/SchemaParts.h"

#include "tests/common/SharedSets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keeps one document together with what its handlers gather during a read. Load puts lambdas into
// Doc that refer to this object, so a TLoaded must stay where it was created: a copy's handlers
// would still write into the first object's vectors.
struct TLoaded {
    sml::TVRKDocXLSX Doc;
    std::vector<std::string> Reports;
    // One entry per defined name in the order read, an empty string where the element has no text.
    std::vector<std::string> NameFormulas;
};

void Load(TLoaded& AOut, const std::string& AXml) {
    // Both handlers go in before the read because they are called while LoadFromStream runs; set
    // afterwards, they would miss the whole part.
    AOut.Doc.Errors().SetErrorEvent(
        [&AOut](TVrkPErrors* AErrors) { AOut.Reports.push_back(AErrors->LastErrorText()); });
    AOut.Doc.Workbook().FDefinedNames.FOnReadDefinedName = [&AOut](TVRKBase* ASender) {
        // The event hands over the base type and the cast is unchecked, so it is right only while
        // this event sends a TCT_DefinedName. The text is copied at once, so the test does not
        // depend on how long the sender keeps it.
        AOut.NameFormulas.push_back(static_cast<sml::TCT_DefinedName*>(ASender)->FContent);
    };
    rtl::TMemoryStream s;
    s.WriteString(AXml);
    // Back to the first byte, since the read starts at the stream's current position.
    s.SetPosition(0);
    AOut.Doc.LoadFromStream(s);
}

// Loads the text and saves it again from the same part. EXPECT is used because gtest's ASSERT
// macros return without a value and cannot stand in a function that returns a string; after a
// failed load the save still runs and the test is marked as failed.
std::string RoundTrip(const std::string& AXml) {
    TSchemaPart part;
    EXPECT_TRUE(part.Load(AXml));
    return part.Save();
}

// Joins name and relationship id so that one comparison covers both attributes and the order of
// the sheets: a sheet named Data with the id rId7 gives "Data/rId7".
std::vector<std::string> SheetNames(sml::TVRKDocXLSX& ADoc) {
    std::vector<std::string> out;
    for (const auto& s : ADoc.Workbook().FSheets.FSheetVrkList)
        out.push_back(s->FName + "/" + s->FR_Id);
    return out;
}

const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Builds the same two-sheet workbook under the prefixes asked for. An empty APrefix declares the
// main namespace as the default ("xmlns", bare tags), while "x" gives "xmlns:x" and "x:" before
// the element names. ARelPrefix must not be empty: an unprefixed attribute is in no namespace, so
// the id could not be told as a relationship id.
std::string Workbook(const std::string& APrefix, const std::string& ARelPrefix) {
    std::string p = APrefix.empty() ? "" : APrefix + ":";
    std::string decl = APrefix.empty() ? "xmlns" : "xmlns:" + APrefix;
    return "<?xml version=\"1.0\"?><" + p + "workbook " + decl + "=\"" + kMain +
           "\" xmlns:" + ARelPrefix + "=\"" + kRel + "\"><" + p + "sheets><" + p +
           "sheet name=\"Data\" sheetId=\"3\" " + ARelPrefix + ":id=\"rId7\"/><" + p +
           "sheet name=\"B\" sheetId=\"4\" " + ARelPrefix + ":id=\"rId8\"/></" + p + "sheets></" +
           p + "workbook>";
}

} // namespace

TEST(SmlNames, AnyPrefixBoundToTheNamespaceReadsAlike) {
    std::vector<std::string> want{"Data/rId7", "B/rId8"};
    for (const auto& [prefix, rel] : std::vector<std::pair<std::string, std::string>>{
             {"", "r"}, {"x", "r"}, {"s", "rel"}, {"x", "ns9"}}) {
        // A fresh document for each pair, so that sheets and reports of one round cannot hide a
        // failure in the next.
        TLoaded l;
        Load(l, Workbook(prefix, rel));
        EXPECT_EQ(SheetNames(l.Doc), want) << prefix << " " << rel;
        EXPECT_TRUE(l.Reports.empty()) << prefix;
    }
    // Written back under the unprefixed form with the namespaces declared.
    std::string out = RoundTrip(Workbook("x", "rel"));
    // The input used x: and rel:, so finding the bare workbook tag and r:id shows that the
    // prefixes come from the writer and not from the part that was read.
    EXPECT_NE(out.find("<workbook xmlns=\"" + std::string(kMain) + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("r:id=\"rId7\""), std::string::npos) << out;
    EXPECT_NE(out.find("xmlns:r=\"" + std::string(kRel) + "\""), std::string::npos) << out;
}

TEST(SmlNames, PrefixesResolveWhereTheyStandAndValuesAreDecoded) {
    // A prefix bound to another namespace for one element (and back after it), and attribute
    // values with references, line ends and non-ASCII text.
    TLoaded l;
    Load(l, std::string("<x:workbook xmlns:x=\"") + kMain + "\" xmlns:r=\"" + kRel +
                "\"><x:sheets><x:sheet name=\"A &amp; B&#x21;\" sheetId=\"1\" r:id=\"rId1\"/>"
                "<x:sheet xmlns:x=\"urn:other\" name=\"Other\" sheetId=\"9\"/>"
                "<x:sheet name=\"\xC3\x85sa\tNy\" sheetId=\"2\" r:id=\"rId2\"/></x:sheets>"
                "</x:workbook>");
    // &amp;amp; and &amp;#x21; become the ampersand and the exclamation mark. The tab inside the
    // third name becomes a blank, as XML normalizes white space in attribute values, and the UTF-8
    // bytes C3 85 pass through unchanged.
    EXPECT_EQ(SheetNames(l.Doc), (std::vector<std::string>{"A & B!/rId1", "\xC3\x85sa Ny/rId2"}));
    // The report quotes the tag as it was written, prefix included. It is the only one, so the
    // third sheet, under the same prefix, was again found in the main namespace.
    EXPECT_EQ(l.Reports, (std::vector<std::string>{"Row 0: Unknown Element x:sheet"}));
}

TEST(SmlNames, MatchByNameNotByByteSum) {
    // zs has the byte sum of sz; count written after another attribute is still read.
    TLoaded l;
    Load(l, std::string("<styleSheet xmlns=\"") + kMain +
                "\"><fonts foo=\"1\" count=\"1\"><font><zs val=\"9\"/><sz val=\"11\"/></font>"
                "</fonts></styleSheet>");
    const auto& fonts = l.Doc.StyleSheet().FFonts;
    EXPECT_EQ(fonts.FCount, 1);
    // The value alone would not show a mix-up, because sz stands after zs and could still leave 11
    // as the last value set. It is the report for zs in the next check that proves it was not
    // taken for sz.
    EXPECT_DOUBLE_EQ(fonts.FFontVrkList[0]->FSz.FVal, 11);
    EXPECT_EQ(l.Reports, (std::vector<std::string>{"Row 0: Unknown Attribute foo",
                                                   "Row 0: Unknown Element zs"}));
}

TEST(SmlNames, UnknownElementIsSkippedWithItsSubtree) {
    TLoaded l;
    Load(l, std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                "\"><sheets><sheet name=\"Keep\" sheetId=\"1\" r:id=\"rId1\"><stray name=\"X\">"
                "<deeper name=\"Y\"/></stray></sheet></sheets></workbook>");
    EXPECT_EQ(SheetNames(l.Doc), (std::vector<std::string>{"Keep/rId1"}));
    // Both skipped elements carry a name attribute, yet only the outer one is reported. The skip
    // therefore runs to the end tag of stray, and deeper is neither matched nor reported on its
    // own.
    EXPECT_EQ(l.Reports, (std::vector<std::string>{"Row 0: Unknown Element stray"}));
}

TEST(SmlNames, MarkupCompatibility) {
    // The first understood Choice is taken (never with its Fallback); an ignorable namespace's
    // elements and attributes are skipped without a report.
    TLoaded l;
    // Both alternatives end in their Fallback, for different reasons: x15 is declared, but its
    // namespace is not one the reader understands, while zz has no declaration at all. The two
    // fileSharing elements differ in userName, so the value read tells which branch was taken.
    Load(l, std::string("<workbook xmlns=\"") + kMain +
                "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                "xmlns:x15=\"urn:x15\" xmlns:xr=\"urn:xr\" mc:Ignorable=\"xr\">"
                "<mc:AlternateContent><mc:Choice Requires=\"x15\"><x15:absPath url=\"a\"/>"
                "</mc:Choice><mc:Fallback><fileVersion appName=\"fb\"/></mc:Fallback>"
                "</mc:AlternateContent><xr:revisionPtr documentId=\"1\"/>"
                "<bookViews><workbookView xr:uid=\"{1}\" activeTab=\"2\"/></bookViews>"
                "<mc:AlternateContent><mc:Choice Requires=\"zz\"><fileSharing userName=\"c\"/>"
                "</mc:Choice><mc:Fallback><fileSharing userName=\"f\"/></mc:Fallback>"
                "</mc:AlternateContent></workbook>");
    EXPECT_EQ(l.Doc.Workbook().FFileVersion.FAppName, "fb");
    EXPECT_EQ(l.Doc.Workbook().FFileSharing.FUserName, "f"); // zz is bound to nothing
    EXPECT_EQ(l.Doc.Workbook().FBookViews.FWorkbookViewVrkList[0]->FActiveTab, 2);
    // The message after the check is built only on failure, when there is at least one report, so
    // Reports[0] is not read from an empty vector.
    EXPECT_TRUE(l.Reports.empty()) << l.Reports[0];
}

TEST(SmlValues, TextKeepsItsBlanksAndDefinedNamesTheirOwnFormula) {
    std::string sst = std::string("<sst xmlns=\"") + kMain +
                      "\" count=\"2\"><si><t> a </t></si><si><t>\tb</t></si></sst>";
    std::vector<std::string> texts;
    TLoaded l;
    // The strings are collected in the event, where the sender holds the string just read, and
    // copied into a vector of the test's own.
    l.Doc.Sst().FOnReadSi = [&texts](TVRKBase* ASender) {
        texts.push_back(static_cast<sml::TCT_Rst*>(ASender)->FT);
    };
    Load(l, sst);
    // A tab in element text stays a tab, unlike the tab in an attribute value, which becomes a
    // blank.
    EXPECT_EQ(texts, (std::vector<std::string>{" a ", "\tb"}));
    std::string out = RoundTrip(sst);
    // The input had no xml:space; the writer adds it for text that begins or ends with white
    // space, which other readers might otherwise drop.
    EXPECT_NE(out.find("<t xml:space=\"preserve\" > a </t>"), std::string::npos) << out;
    // A tab in text is written as it is: readers that decode no escapes keep it too.
    EXPECT_NE(out.find("<t xml:space=\"preserve\" >\tb</t>"), std::string::npos) << out;

    TLoaded n;
    Load(n, std::string("<workbook xmlns=\"") + kMain +
                "\"><definedNames><definedName name=\"a\">Sheet1!$A$1</definedName>"
                "<definedName name=\"b\"/><definedName name=\"c\">1&amp;2</definedName>"
                "</definedNames></workbook>");
    // The empty name b stands between two names with text, so an entry that repeated a formula of
    // its neighbour would show here.
    EXPECT_EQ(n.NameFormulas, (std::vector<std::string>{"Sheet1!$A$1", "", "1&2"}));
}

TEST(SmlValues, ReadValuesAreWrittenBackEvenAtTheirDefaults) {
    std::string xml = std::string("<workbook xmlns=\"") + kMain +
                      "\"><workbookPr date1904=\"0\"/><calcPr calcId=\"0\" iterateDelta=\"0.001\"/>"
                      "<fileRecoveryPr/><fileRecoveryPr repairLoad=\"1\"/></workbook>";
    std::string out = RoundTrip(xml);
    // The expected pieces are exact text and follow the writer's layout: a blank before the
    // closing slash after attributes, none in an element without attributes. A change to that
    // layout breaks these checks even when the content is right.
    EXPECT_NE(out.find("<workbookPr date1904=\"0\" />"), std::string::npos) << out;
    EXPECT_NE(out.find("<calcPr calcId=\"0\" iterateDelta=\"0.001\" />"), std::string::npos) << out;
    EXPECT_NE(out.find("<fileRecoveryPr/>"), std::string::npos) << out;
    EXPECT_NE(out.find("<fileRecoveryPr repairLoad=\"1\" />"), std::string::npos) << out;
}

TEST(SmlValues, HexColorsAreWrittenAsReadAndStayTheSameOnTheNextSave) {
    // {read, written}: blanks around the digits are not digits; leading zeros beyond eight
    // digits keep the value and the width.
    const std::pair<std::string, std::string> cases[] = {
        {"FF00FF00 ", "FF00FF00"},  {" 00ff ", "00FF"}, {"0FF00FF00", "0FF00FF00"},
        {"123456789", "000000000"}, {"ZZ", "00"},
    };
    // The pairs show three rules. Digits come out in upper case at the width they were read, so
    // "00ff" gives four digits. A nine-digit text whose first digit is 0 still fits 32 bits and is
    // kept, while 123456789 does not fit and gives nine zeros. Text without hex digits gives zeros
    // at its own width, so "ZZ" becomes "00".
    for (const auto& [in, want] : cases) {
        std::string xml = std::string("<worksheet xmlns=\"") + kMain +
                          "\"><sheetPr><tabColor rgb=\"" + in + "\"/></sheetPr></worksheet>";
        std::string out = RoundTrip(xml);
        EXPECT_NE(out.find("<tabColor rgb=\"" + want + "\" />"), std::string::npos) << in << "\n"
                                                                                    << out;
        // The whole text is compared here, not one piece: what the first save normalized has to
        // come through a second load and save unchanged.
        EXPECT_EQ(RoundTrip(out), out) << in;
    }
}

TEST(SmlValues, WriterSetValuesFollowTheWriteConditions) {
    sml::TVRKDocXLSX doc;
    auto& wb = doc.Workbook();
    auto* s = wb.FSheets.FSheetVrkList.Add();
    s->FName = "Blad1";
    s->FSheetId = 1;
    s->FR_Id = "rId1";
    auto* hidden = wb.FSheets.FSheetVrkList.Add();
    hidden->FName = "H";
    hidden->FSheetId = 2;
    hidden->FState = sml::stssVeryHidden;
    hidden->FR_Id = "rId2";
    // Added without setting a field, to show what the writer gives for an untouched item.
    wb.FBookViews.FWorkbookViewVrkList.Add();
    rtl::TMemoryStream out;
    // The second argument names the root element to save; the document holds others as well, such
    // as the style sheet and the worksheet.
    doc.SaveToStream(out, &wb);
    const std::string& x = out.DataString();
    EXPECT_NE(x.find("<sheet name=\"Blad1\" sheetId=\"1\" r:id=\"rId1\" />"), std::string::npos)
        << x;
    // The state is written for this sheet only. Blad1, whose state was left alone, has no state
    // attribute in the check above.
    EXPECT_NE(x.find("<sheet name=\"H\" sheetId=\"2\" state=\"veryHidden\" r:id=\"rId2\" />"),
              std::string::npos)
        << x;
    // An untouched view still gets activeTab and a separate end tag. The writer breaks lines with
    // a lone carriage return, which is why \r appears in the expected texts.
    EXPECT_NE(x.find("<workbookView activeTab=\"0\" >\r</workbookView>"), std::string::npos) << x;
    // The test sets nothing on calcPr, so both the element and its calcId come from the document's
    // initial values.
    EXPECT_NE(x.find("<calcPr calcId=\"125725\" />"), std::string::npos) << x;
}

TEST(SmlValues, EnumerationsLookUpTheirOwnType) {
    // Every value of every type reads back as itself; a value of another type sharing the
    // prefix gives the first value.
    for (int t = 0; t < sml::kSmlEnumTypeCount; ++t) {
        const TVrkEnumType& type = *sml::kSmlEnumTypes[t];
        // The lookup returns the position in the type's list. The generated enumerators have to
        // follow the same order, as the comparison with stuvSingleAccounting below relies on.
        for (int i = 0; i < type.Count; ++i)
            EXPECT_EQ(VrkEnumLookup(type, type.Values[i]), i) << type.Name << " " << type.Values[i];
    }
    // An unknown word gives 0, the same result as the first value, so a caller cannot tell the two
    // apart from the result alone.
    EXPECT_EQ(VrkEnumLookup(sml::EnumTST_CellType, "max"), 0);
    // The lookup ignores case.
    EXPECT_EQ(VrkEnumLookup(sml::EnumTST_UnderlineValues, "SINGLEACCOUNTING"),
              sml::stuvSingleAccounting);
}

TEST(SmlValues, EnumerationListsEqualTheReference) {
    ZV_REQUIRE_SHARED(path, "reference/sml-enumerations.md");
    std::ifstream in(path);
    std::string line;
    int types = 0;
    while (std::getline(in, line)) {
        // Only lines that begin with TST_ count; searching backwards from position 0 can match
        // nowhere but at the start of the line.
        if (line.rfind("TST_", 0) != 0) continue;
        std::string name = line.substr(0, line.find(' '));
        std::vector<std::string> values;
        // A line must have the form "TST_Name (...): a b c": the name ends at the first blank, and
        // the values follow the first "): " with one blank between them.
        std::size_t p = line.find("): ") + 3;
        while (p < line.size()) {
            std::size_t e = line.find(' ', p);
            values.push_back(line.substr(p, e - p));
            // After the last value no blank is found, so the value runs to the end of the line and
            // p is set to the length, which ends the loop.
            p = e == std::string::npos ? line.size() : e + 1;
        }
        // Checked before indexing and fatal, so a reference with more types than the table cannot
        // lead to a read past its end.
        ASSERT_LT(types, sml::kSmlEnumTypeCount);
        const TVrkEnumType& type = *sml::kSmlEnumTypes[types++];
        // Types are paired by position, so the table has to keep the order of the reference.
        EXPECT_EQ(type.Name, name);
        EXPECT_EQ(std::vector<std::string>(type.Values, type.Values + type.Count), values) << name;
    }
    // Catches a list that ends early, and a file that could not be read, for which the loop would
    // compare nothing.
    EXPECT_EQ(types, 53);
}

TEST(SmlValues, ProtectionHashesAndExtensionContentSurvive) {
    std::string xml =
        std::string("<workbook xmlns=\"") + kMain +
        "\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<workbookProtection workbookAlgorithmName=\"SHA-512\" workbookHashValue=\"q1w2==\" "
        "workbookSaltValue=\"s4lt==\" workbookSpinCount=\"100000\" lockStructure=\"1\"/>"
        "<extLst><ext uri=\"{79F54976}\"><x14:workbookPr defaultImageDpi=\"220\">"
        "<x14:t>a &lt; b</x14:t></x14:workbookPr></ext></extLst></workbook>";
    std::string out = RoundTrip(xml);
    // Canonical XML of the written part (attributes sorted, namespaces declared where used).
    std::string path = testing::TempDir() + "/protection.xml";
    // The stream is a temporary destroyed at the end of this statement, so the file is flushed and
    // closed before xmllint opens it.
    std::ofstream(path, std::ios::binary) << out;
    std::string c14n;
    if (FILE* p = popen(("xmllint --c14n " + path + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            c14n.append(buf, n);
        pclose(p);
    }
    // Where xmllint is missing, the canonical checks are passed over on a developer's machine but
    // fail on CI. FAIL returns from the test at once; otherwise the checks on the raw text below
    // run in either case.
    if (c14n.empty()) {
        if (std::getenv("CI")) FAIL() << "xmllint --c14n gave nothing";
    } else {
        for (const char* want :
             {"workbookHashValue=\"q1w2==\"", "workbookSaltValue=\"s4lt==\"",
              "<ext uri=\"{79F54976}\">", // the x14 declaration is the root's in this form
              "<x14:workbookPr defaultImageDpi=\"220\"><x14:t>a &lt; b</x14:t></x14:workbookPr>"
              "</ext>"})
            EXPECT_NE(c14n.find(want), std::string::npos) << want << "\n" << c14n;
    }
    // In the raw text the kept element declares x14 itself, although the input declared it on the
    // root, so the extension stays readable wherever its text is placed.
    for (const char* want :
         {"workbookAlgorithmName=\"SHA-512\"", "workbookHashValue=\"q1w2==\"",
          "workbookSaltValue=\"s4lt==\"", "workbookSpinCount=\"100000\"",
          "<ext uri=\"{79F54976}\" >\r<x14:workbookPr xmlns:x14=\"http://schemas.microsoft.com/"
          "office/spreadsheetml/2009/9/main\" defaultImageDpi=\"220\"><x14:t>a &lt; b</x14:t>"
          "</x14:workbookPr></ext>"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

// An unprefixed element of an extension in a part without a default namespace is in no
// namespace; the written part declares one, so the element must say it has none, and the text
// written again must stay the same.
TEST(SmlValues, ExtensionElementsInNoNamespaceStayInNone) {
    std::string xml = std::string("<x:workbook xmlns:x=\"") + kMain +
                      "\"><x:extLst><x:ext uri=\"u\"><p a=\"1\"><q/></p></x:ext></x:extLst>"
                      "</x:workbook>";
    std::string out = RoundTrip(xml);
    // Kept content is written with separate start and end tags, so the empty q comes out as a
    // pair. Only p needs the empty declaration; q inherits it.
    EXPECT_NE(out.find("<p xmlns=\"\" a=\"1\"><q></q></p>"), std::string::npos) << out;
    EXPECT_EQ(RoundTrip(out), out);
}

// The root's prefix bound to the unit's namespace (or left unbound) under a default namespace of
// another URI: the part is written unprefixed, so the unit's namespace is written as the default
// and the written part reads back alike.
TEST(SmlNames, ForeignDefaultNamespaceUnderAPrefixedRootIsNotWrittenBack) {
    // The second round leaves x without a declaration; the root is then still expected to be read
    // as a workbook.
    for (const std::string& decl : {std::string(" xmlns:x=\"") + kMain + "\"", std::string()}) {
        std::string xml = "<x:workbook xmlns=\"urn:other\"" + decl + " xmlns:r=\"" + kRel +
                          "\"><x:sheets><x:sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
                          "</x:sheets></x:workbook>";
        std::string out = RoundTrip(xml);
        EXPECT_NE(out.find("<workbook xmlns=\"" + std::string(kMain) + "\""), std::string::npos)
            << out;
        EXPECT_EQ(out.find("urn:other"), std::string::npos) << out;
        TLoaded l;
        Load(l, out);
        EXPECT_EQ(SheetNames(l.Doc), std::vector<std::string>{"A/rId1"}) << out;
        EXPECT_EQ(RoundTrip(out), out);
    }
}

TEST(DocPropsApp, ReadsReportsBadValuesAndWritesBack) {
    std::string xml =
        "<ep:Properties xmlns:ep=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "extended-properties\" xmlns:v=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "docPropsVTypes\"><ep:Application>Calc</ep:Application><ep:DocSecurity>0</ep:DocSecurity>"
        "<ep:HeadingPairs><v:vector size=\"3\" baseType=\"variant\"><v:variant><v:lpstr>Sheets"
        "</v:lpstr></v:variant><v:variant><v:i4>x</v:i4></v:variant><v:variant><v:empty/>"
        "</v:variant></v:vector></ep:HeadingPairs><ep:TitlesOfParts><v:vector size=\"2\" "
        "baseType=\"lpstr\"><v:lpstr>A</v:lpstr><v:lpstr> B</v:lpstr></v:vector>"
        "</ep:TitlesOfParts></ep:Properties>";
    TSchemaPart part;
    ASSERT_TRUE(part.Load(xml));
    // The input wrote v:i4, but the report says vt:i4: reports on values use the unit's fixed
    // prefix, not the one in the part.
    EXPECT_EQ(part.Reports, (std::vector<std::string>{"Row 0: Invalid value vt:i4 \"x\""}));
    std::string out = part.Save();
    // After the bad value the element is kept and written as 0. The attributes of the vector come
    // out in the writer's order, baseType before size, whatever order was read.
    for (const char* want : {"<Application>Calc</Application>", "<DocSecurity>0</DocSecurity>",
                             "<vt:vector baseType=\"variant\" size=\"3\" >", "<vt:empty/>",
                             "<vt:lpstr> B</vt:lpstr>", "<vt:i4>0</vt:i4>"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}
