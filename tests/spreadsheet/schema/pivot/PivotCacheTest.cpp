// The pivot cache parts: records in document order, shared items kept in place, what was read
// written back, names by namespace, and a cache built from cells.
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/pivot/vrkParserPivot.h"
#include "tests/spreadsheet/model/StoreCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

using namespace pivot;

namespace {

// Tests the pivot cache documents by sending XML text in and comparing the text or objects that
// come out. TDoc ties one document to one definition: the load methods fill the definition and its
// records, the save methods write them back, and reports of bad values collect beside them. The
// first tests read records, some with direct reading both on and off, the next deal with
// definitions, and TBuilt makes a cache from sheet cells instead of XML. In that path AddFields
// comes first, then the FUsed flags, then CacheValues. The last tests use the collector of shared
// values without a document.
constexpr const char* kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Def is given a pointer to Doc, so Doc is declared first: it is built before Def and destroyed
// after it. The error event captures this, so an object must stay where it was made; a copied
// event would go on reporting into the first one.
struct TDoc {
    TVRKDocPivot Doc;
    TCT_pivotCacheDefinition Def{&Doc};
    std::vector<std::string> Reports;
    TDoc() {
        Doc.Errors().SetErrorEvent(
            [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
    }
    static rtl::TMemoryStream Stream(const std::string& AText) {
        rtl::TMemoryStream s;
        s.WriteBuffer(AText.data(), AText.size());
        // Writing leaves the position at the end; without the rewind the loader would start there
        // and find nothing.
        s.SetPosition(0);
        return s;
    }
    // The part without the line ends the writer puts after each tag.
    static std::string Text(const rtl::TMemoryStream& AStream) {
        std::string s(AStream.Memory(), static_cast<std::size_t>(AStream.Size()));
        std::erase(s, '\r');
        return s;
    }
    // Def is not cleared first, so a second load works on objects that the first one filled; a
    // test that wants them empty calls Def.Clear itself.
    void LoadDef(const std::string& AXml) {
        auto s = Stream(AXml);
        Doc.LoadDefinition(s, Def);
    }
    void LoadRec(const std::string& AXml) {
        auto s = Stream(AXml);
        Doc.LoadRecords(s, Def.FRecords);
    }
    std::string SaveDef() {
        rtl::TMemoryStream s;
        Doc.SaveDefinition(s, Def);
        return Text(s);
    }
    std::string SaveRec() {
        rtl::TMemoryStream s;
        Doc.SaveRecords(s, Def.FRecords);
        return Text(s);
    }
};

// The body of the part after its top element's start tag.
std::string Body(const std::string& AXml, const char* ATop) {
    // Cuts between the end of the start tag and the last end tag, which is that of the top
    // element: <r/> from <pivotCacheRecords count="1"><r/></pivotCacheRecords>. The start tag must
    // have no > inside an attribute value, and the top element must have an end tag.
    std::size_t p = AXml.find('>', AXml.find(ATop));
    std::size_t q = AXml.rfind("</");
    return AXml.substr(p + 1, q - p - 1);
}

} // namespace

TEST(PivotRecords, ValuesKeepDocumentOrderAndWhatWasRead) {
    TDoc d;
    // The count attribute says 2 but three records follow; the list goes by the records, as the
    // check for 3 shows.
    d.LoadRec(std::string("<pivotCacheRecords ") + kNs +
              " count=\"2\">"
              "<r><x v=\"1\"/><n v=\"2.5\"/><x v=\"0\"/><s v=\"a&amp;b\"/><m/><x/><n/>"
              "<b v=\"yes\"/><d v=\"2016-01-04T00:00:00\"/><e v=\"#N/A\"/></r>"
              "<r/><r><n v=\"1\" c=\"one\"/><s v=\"t\"><x v=\"3\"/></s></r></pivotCacheRecords>");
    const TCT_PivotCacheRecords& rec = d.Def.FRecords;
    ASSERT_EQ(rec.Count(), 3);
    TCT_Record r0 = rec[0];
    ASSERT_EQ(r0.Count(), 10);
    // The kind comes from the element name: <x/> and <n/> without v are still an index and a
    // number, and HasValue tells them from those with a value.
    const TRecordValueKind kinds[] = {rvkIndex, rvkNumber, rvkIndex,   rvkString, rvkMissing,
                                      rvkIndex, rvkNumber, rvkBoolean, rvkDate,   rvkError};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r0.Kind(i), kinds[i]) << i;
    EXPECT_EQ(r0.AsIndex(0), 1);
    EXPECT_EQ(r0.AsNumber(1), 2.5);
    EXPECT_EQ(r0.AsText(3), "a&b");
    EXPECT_FALSE(r0.HasValue(5));
    // A Boolean that cannot be read becomes false and is written as v="0" below, so this value
    // does not return in the form it had.
    EXPECT_FALSE(r0.AsBoolean(7));
    ASSERT_EQ(d.Reports.size(), 1u); // the bad Boolean, reading went on
    EXPECT_NE(d.Reports[0].find("yes"), std::string::npos);
    EXPECT_EQ(rec[1].Count(), 0);
    ASSERT_NE(rec[2].Element(0), nullptr); // formatting kept whole
    EXPECT_EQ(rec[2].AsText(1), "t");
    // The writer puts a blank before the slash when a tag has attributes and none otherwise, so
    // the expected text has <x v="1" /> but <m/>.
    EXPECT_EQ(Body(d.SaveRec(), "pivotCacheRecords"),
              "<r><x v=\"1\" /><n v=\"2.5\" /><x v=\"0\" /><s v=\"a&amp;b\" /><m/><x/><n/>"
              "<b v=\"0\" /><d v=\"2016-01-04T00:00:00\" /><e v=\"#N/A\" /></r><r/>"
              "<r><n v=\"1\" c=\"one\" /><s v=\"t\" ><x v=\"3\" /></s></r>");
}

// Dates before the year 1000 keep four-digit years in both directions, in records and in the
// shared items of a field.
TEST(PivotRecords, DatesBeforeTheYear1000RoundTrip) {
    for (const char* date : {"0016-01-04T00:00:00", "0999-12-31T00:00:00", "0001-01-01T00:00:00"}) {
        // The element is spelt as the writer spells it, with a blank before the slash, so the
        // input can serve as the expected output too.
        const std::string body = std::string("<r><d v=\"") + date + "\" /></r>";
        TDoc d;
        d.LoadRec(std::string("<pivotCacheRecords ") + kNs + ">" + body + "</pivotCacheRecords>");
        ASSERT_EQ(d.Def.FRecords.Count(), 1);
        EXPECT_NE(d.Def.FRecords[0].AsNumber(0), 0) << date; // not read as 1899-12-30
        EXPECT_EQ(Body(d.SaveRec(), "pivotCacheRecords"), body);
        char buf[kVrkNumberChars];
        // XmlDateTimeToChars fills buf and returns the length, which becomes the second argument;
        // both are done before the string is constructed from buf.
        EXPECT_EQ(std::string(buf, XmlDateTimeToChars(buf, d.Def.FRecords[0].AsNumber(0), false)),
                  date);
        EXPECT_TRUE(d.Reports.empty());
    }
}

// Fractions of a second stay as read, in records and in a field's shared items and bounds:
// the milliseconds in the digits they need, none for a whole second.
TEST(PivotRecords, DatesKeepTheirFractionsOfASecond) {
    const char* dates[] = {"2024-03-01T12:30:00.5", "2024-03-01T12:30:00.25",
                           "2024-03-01T23:59:59.999", "2024-03-01T12:30:01"};
    std::string records, items;
    for (const char* date : dates) {
        records += std::string("<r><d v=\"") + date + "\" /></r>";
        items += std::string("<d v=\"") + date + "\" />";
    }
    TDoc d;
    d.LoadRec(std::string("<pivotCacheRecords ") + kNs + ">" + records + "</pivotCacheRecords>");
    EXPECT_EQ(Body(d.SaveRec(), "pivotCacheRecords"), records);
    // The bounds fit the four dates: 12:30:00.25 comes before 12:30:00.5 and 12:30:01, and
    // 23:59:59.999 is the last. Rounding to whole seconds would move both.
    const std::string field =
        "<cacheField name=\"When\" numFmtId=\"22\" ><sharedItems containsSemiMixedTypes=\"0\" "
        "containsNonDate=\"0\" containsDate=\"1\" containsString=\"0\" "
        "minDate=\"2024-03-01T12:30:00.25\" maxDate=\"2024-03-01T23:59:59.999\" count=\"4\" >" +
        items + "</sharedItems></cacheField>";
    d.LoadDef(std::string("<pivotCacheDefinition ") + kNs +
              "><cacheSource type=\"worksheet\"/><cacheFields count=\"1\">" + field +
              "</cacheFields></pivotCacheDefinition>");
    const std::string out = d.SaveDef();
    EXPECT_NE(out.find(items), std::string::npos) << out;
    EXPECT_NE(out.find("minDate=\"2024-03-01T12:30:00.25\" maxDate=\"2024-03-01T23:59:59.999\""),
              std::string::npos)
        << out;
    EXPECT_TRUE(d.Reports.empty());
}

TEST(PivotRecords, NewRecordsPartDeclaresNamespacesAndCount) {
    TDoc d;
    const std::string out = d.SaveRec();
    EXPECT_NE(out.find(kNs), std::string::npos);
    EXPECT_NE(out.find("count=\"0\""), std::string::npos);
    TDoc read; // read without count: written back without it
    read.LoadRec(std::string("<x:pivotCacheRecords xmlns:x=\"http://schemas.openxmlformats.org/"
                             "spreadsheetml/2006/main\"><x:r><x:x v=\"2\"/></x:r>"
                             "</x:pivotCacheRecords>"));
    EXPECT_EQ(read.Def.FRecords.Count(), 1);
    EXPECT_EQ(read.SaveRec().find("count="), std::string::npos);
}

// A prefixed top element beside a default namespace of another URI: the part is written
// unprefixed, so the unit's namespace is written as the default and the part reads back alike.
TEST(PivotRecords, ForeignDefaultNamespaceUnderAPrefixedTopIsNotWrittenBack) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // The second round leaves the x prefix undeclared; its record has to be read all the same.
    // std::string() is needed rather than an empty literal, as the elements of a braced list in a
    // range loop must have one type.
    for (const std::string& decl : {" xmlns:x=\"" + main + "\"", std::string()}) {
        TDoc d;
        d.LoadRec("<x:pivotCacheRecords xmlns=\"urn:other\"" + decl +
                  "><x:r><x:n v=\"1\"/></x:r></x:pivotCacheRecords>");
        const std::string out = d.SaveRec();
        EXPECT_NE(out.find("<pivotCacheRecords xmlns=\"" + main + "\""), std::string::npos) << out;
        EXPECT_EQ(out.find("urn:other"), std::string::npos) << out;
        TDoc again;
        again.LoadRec(out);
        EXPECT_EQ(again.Def.FRecords.Count(), 1) << out;
        EXPECT_EQ(again.SaveRec(), out);
    }
}

// A part read again into the same objects, cleared or not, declares each namespace once.
TEST(PivotRecords, APartReadAgainDeclaresItsNamespacesOnce) {
    const std::string mc =
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    const std::string rec = std::string("<pivotCacheRecords ") + kNs + " " + mc +
                            "><r><n v=\"1\"/></r></pivotCacheRecords>";
    const std::string def = std::string("<pivotCacheDefinition ") + kNs + " " + mc +
                            "><cacheSource type=\"worksheet\"/><cacheFields count=\"0\"/>"
                            "</pivotCacheDefinition>";
    for (bool clear : {false, true}) {
        TDoc d;
        d.LoadRec(rec);
        d.LoadDef(def);
        // Without Clear the second load meets the declarations kept from the first, the case where
        // they could pile up.
        if (clear) d.Def.Clear();
        d.LoadRec(rec);
        d.LoadDef(def);
        for (const std::string& out : {d.SaveRec(), d.SaveDef()}) {
            const std::string top = out.substr(0, out.find('>', out.find("<pivotCache")));
            // The first and last positions differ as soon as the declaration occurs twice in the
            // top element's start tag.
            EXPECT_EQ(top.find(kNs), top.rfind(kNs)) << top;
            EXPECT_EQ(top.find(mc), top.rfind(mc)) << top;
        }
    }
}

namespace {

// A records part read with the direct reading of plain records on or off: each value's kind,
// whether it holds v and whether it is kept as its element object, the part written back, the
// reports, an XML error; and the bytes read directly.
struct TRecordsReading {
    // Order of entries: one per record, the written part or the error, then the reports. Comparing
    // two logs thus compares order as well as content.
    std::vector<std::string> Log;
    // Kept out of Log because this is what has to differ between the two ways of reading.
    std::int64_t DirectBytes = 0;
};

TRecordsReading ReadRecords(const std::string& AXml, bool ADirect) {
    TRecordsReading t;
    TDoc d;
    d.Doc.Reader().SetDirectReading(ADirect);
    try {
        d.LoadRec(AXml);
        const TCT_PivotCacheRecords& rec = d.Def.FRecords;
        for (int i = 0; i < rec.Count(); ++i) {
            std::string values;
            // Per value: the kind as a number, "-" when there is no v, "e" when the element object
            // was kept. By the tag order in the test WrittenAsTheWriterWritesEachTag, <x/> gives
            // "6- " and <n v="1" c="one"/> gives "1e ".
            for (int v = 0; v < rec[i].Count(); ++v)
                values += std::to_string(rec[i].Kind(v)) + (rec[i].HasValue(v) ? "" : "-") +
                          (rec[i].Element(v) ? "e " : " ");
            t.Log.push_back(values);
        }
        t.Log.push_back(d.SaveRec());
    } catch (const EVrkXmlError& e) {
        // A load that fails leaves no record entries, since they are made after it; the log then
        // holds the error and the reports.
        t.Log.push_back(std::string("error ") + e.what());
    }
    for (const std::string& r : d.Reports)
        t.Log.push_back("report " + r);
    t.DirectBytes = d.Doc.Reader().DirectBytes();
    return t;
}

} // namespace

TEST(PivotRecords, RecordsReadDirectlyGiveWhatTheRulesGive) {
    // Each record follows a plain one; it is read directly or handed to the rules (which then
    // read it as before), and either way the values, reports and errors are the rules' own.
    struct TCase {
        const char* Name;
        std::string Record;
        // True when the whole text is expected to be read directly. Nothing is counted in part:
        // one odd value sends the record with its plain values to the rules.
        bool Direct;
        bool Ends = false; // an XML error ends the read
    };
    // The first nine are read directly, the others go to the rules. Direct reading covers blanks,
    // either quote, entities, text inside a value and numbers such as 2147483648, one above the
    // signed 32-bit limit. A second attribute, a child, a comment or a rebound namespace sends the
    // record to the rules.
    const std::vector<TCase> cases = {
        {"every kind",
         "<r><x v=\"1\"/><n v=\"2.5\"/><s v=\"t\"/><b v=\"1\"/><d v=\"2016-01-04T00:00:00\"/>"
         "<e v=\"#N/A\"/><m/></r>",
         true},
        {"values without v", "<r><x/><n/><s/><b/><d/><e/></r>", true},
        {"empty records", "<r/><r></r>", true},
        {"blanks and quotes", "<r >\n <x v='1' />\r\n<n\tv=\"2\"></n ></r\n>", true},
        {"number forms", "<r><n v=\"1E308\"/><n v=\"-0\"/><n v=\"NaN\"/><x v=\"2147483648\"/></r>",
         true},
        {"entities and non-ASCII", "<r><s v=\"a&amp;b &#229; \xc3\xa5 &lt;\"/></r>", true},
        {"line ends in a value", "<r><s v=\"a\nb\tc\r\nd\"/><e v=\"\"/></r>", true},
        {"text inside a value", "<r><x v=\"1\">z</x></r>", true},
        {"long text", "<r><s v=\"" + std::string(300, 'q') + "\"/></r>", true},
        {"bad Boolean", "<r><b v=\"yes\"/></r>", false},
        {"bad reference", "<r><s v=\"&#0;\"/></r>", false, true},
        {"attribute of a record", "<r a=\"1\"><x v=\"1\"/></r>", false},
        {"formatting", "<r><n v=\"1\" c=\"one\"/></r>", false},
        {"other attribute", "<r><x w=\"1\"/></r>", false},
        {"v twice", "<r><x v=\"1\" v=\"2\"/></r>", false},
        {"child of a value", "<r><s v=\"t\"><x v=\"3\"/></s></r>", false},
        {"unknown value", "<r><q v=\"1\"/><x v=\"2\"/></r>", false},
        {"missing with v", "<r><m v=\"1\"/></r>", false},
        {"prefixed attribute", "<r><x v=\"1\" y:q=\"1\" xmlns:y=\"urn:y\"/></r>", false},
        {"namespace rebound", "<r xmlns=\"urn:other\"><x v=\"1\"/></r>", false},
        {"blank around equals", "<r><x v = \"1\"/></r>", false},
        {"comment", "<r><!-- c --><x v=\"1\"/></r>", false},
        {"CDATA in a value", "<r><x v=\"1\"><![CDATA[a]]></x></r>", false},
        {"end tag of another element", "<r><x v=\"1\"></n></r>", false, true},
        {"extension list", "<extLst><ext uri=\"{A}\"/></extLst>", false},
        {"markup compatibility",
         "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
         "2006\"><mc:Choice Requires=\"q\"><r><x v=\"1\"/></r></mc:Choice><mc:Fallback><r><x "
         "v=\"2\"/></r></mc:Fallback></mc:AlternateContent>",
         false},
    };
    const std::string first = "<r><x v=\"0\"/><s v=\"one\"/></r>";
    for (const TCase& k : cases) {
        const std::string xml = std::string("<pivotCacheRecords ") + kNs + " count=\"3\">" + first +
                                k.Record + first + "</pivotCacheRecords>";
        TRecordsReading rules = ReadRecords(xml, false), direct = ReadRecords(xml, true);
        // Equal logs alone would also result if direct reading handed everything over, so the byte
        // counts below show which path was taken.
        EXPECT_EQ(direct.Log, rules.Log) << k.Name;
        EXPECT_EQ(rules.DirectBytes, 0) << k.Name;
        // The last record is read directly too, unless an error ended the read.
        const std::size_t taken =
            (k.Ends ? 1 : 2) * first.size() + (k.Direct ? k.Record.size() : 0);
        // first has 29 characters. The two empty records add 11, which gives 2 * 29 + 11 = 69; the
        // bad Boolean gives 58; the bad reference ends the read after the first record and gives
        // 29.
        EXPECT_EQ(direct.DirectBytes, static_cast<std::int64_t>(taken)) << k.Name;
    }
}

TEST(PivotRecords, PrefixedAndLargePartsAreReadDirectly) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    std::string large = std::string("<pivotCacheRecords ") + kNs + ">";
    for (int i = 0; i < 20000; ++i) // many buffers: records cut by a refill go to the rules
        large += "<r><x v=\"" + std::to_string(i % 7) + "\"/><s v=\"t" + std::to_string(i % 1000) +
                 "\"/><n v=\"" + std::to_string(i) + ".25\"/></r>\n";
    large += "</pivotCacheRecords>";
    struct TCase {
        std::string Xml;
        bool Direct;
    };
    const std::vector<TCase> parts = {
        {"<x:pivotCacheRecords xmlns:x=\"" + main +
             "\"><x:r><x:n v=\"1\"/><x:s v=\"a\"/></x:r></x:pivotCacheRecords>",
         true},
        // Unprefixed records under a prefixed top element are in another namespace: unknown.
        {"<x:pivotCacheRecords xmlns:x=\"" + main +
             "\" xmlns=\"urn:other\"><r><n v=\"1\"/></r></x:pivotCacheRecords>",
         false},
        {large, true},
    };
    for (const TCase& k : parts) {
        TRecordsReading rules = ReadRecords(k.Xml, false), direct = ReadRecords(k.Xml, true);
        EXPECT_EQ(direct.Log, rules.Log) << k.Xml.substr(0, 200);
        // Where a buffer ends decides how many records of the large part go to the rules, so the
        // test asks whether bytes were read directly, not how many.
        EXPECT_EQ(direct.DirectBytes > 0, k.Direct) << k.Xml.substr(0, 200);
    }
}

TEST(PivotRecords, WrittenAsTheWriterWritesEachTag) {
    // Records written a piece at a time against the same records written tag by tag through
    // the writer's own calls: texts to escape, long ones, every kind, past many pieces.
    TDoc d;
    TCT_PivotCacheRecords& rec = d.Def.FRecords;
    const std::vector<std::string> texts = {"plain",
                                            "a<b & \"c\"\ttab",
                                            std::string(1024, 'q'),
                                            std::string(1025, 'w'),
                                            std::string(3000, 'e'),
                                            ""};
    for (int i = 0; i < 3000; ++i) {
        rec.AddRecord();
        if (i % 7 == 3) continue; // an empty record
        rec.AddIndex(i % 5 == 0 ? -i : i);
        rec.AddNumber(i % 2 ? i * 0.1 : -1e300 / (i + 1));
        rec.AddString(texts[i % texts.size()]);
        rec.AddError(i % 3 ? "#N/A" : "'<e>'");
        rec.AddDate(40000.5 + i);
        rec.AddBoolean(i % 2);
        rec.AddMissing();
    }
    rtl::TMemoryStream s;
    TVrkWriteXML w;
    w.SaveToStream(&s);
    w.SetAttributes(std::string(kNs) + " ");
    // AddRecord leaves the part's count attribute alone: after 3000 calls the expected value is
    // still 0. CacheValues does set it, as the build test with count 10 shows.
    w.AddAttribute("count", "0");
    w.BeginTag("pivotCacheRecords");
    // In the order of TRecordValueKind, as the kind is the index into this list; a change in the
    // order of that enumeration has to be repeated here.
    const char* names[] = {"m", "n", "b", "e", "s", "d", "x"};
    for (int r = 0; r < rec.Count(); ++r) {
        if (rec[r].Count() == 0) {
            w.SimpleTag("r");
            continue;
        }
        w.BeginTag("r");
        for (int v = 0; v < rec[r].Count(); ++v) {
            const TRecordValueKind k = rec[r].Kind(v);
            if (k != rvkMissing) {
                char buf[kVrkNumberChars];
                std::string value =
                    k == rvkNumber ? std::string(buf, XmlFloatToChars(buf, rec[r].AsNumber(v)))
                    : k == rvkDate
                        ? std::string(buf, XmlDateTimeToChars(buf, rec[r].AsNumber(v), false))
                    : k == rvkIndex   ? std::to_string(rec[r].AsIndex(v))
                    : k == rvkBoolean ? std::string(rec[r].AsBoolean(v) ? "1" : "0")
                                      : std::string(rec[r].AsText(v));
                // Attributes are collected first and go out with the tag that follows, so this
                // call must precede SimpleTag.
                w.AddAttribute("v", value);
            }
            w.SimpleTag(names[k]);
        }
        w.EndTag();
    }
    w.EndTag();
    // Text still buffered in the writer would be missing from the stream's memory without this.
    w.Flush();
    std::string want(s.Memory(), static_cast<std::size_t>(s.Size()));
    std::erase(want, '\r');
    EXPECT_EQ(d.SaveRec(), want);
}

TEST(PivotDefinition, AnyPrefixSharedItemsInPlaceAndAttributesAsRead) {
    TDoc d;
    // An unknown attribute (foo) and an unknown element (unknownThing) are both in this input: the
    // first must be written back, the second left out with its content.
    d.LoadDef(
        "<x:pivotCacheDefinition xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
        "main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "r:id=\"rId1\" refreshedDate=\"45000.5\" foo=\"kept\"><x:cacheSource type=\"worksheet\">"
        "<x:worksheetSource ref=\"A1:C10\" sheet=\"Data\"/></x:cacheSource>"
        "<x:cacheFields count=\"2\"><x:cacheField name=\"time\" numFmtId=\"0\">"
        "<x:sharedItems containsSemiMixedTypes=\"0\" minValue=\"0\" count=\"3\">"
        "<x:n v=\"1\"/><x:n v=\"1\" u=\"1\"/><x:s v=\"z\"><x:x v=\"4\"/></x:s><x:b v=\"maybe\"/>"
        "</x:sharedItems></x:cacheField><x:cacheField name=\"emit\"/></x:cacheFields>"
        "<x:unknownThing a=\"1\"><x:cacheHierarchies/></x:unknownThing>"
        "<x:extLst><x:ext uri=\"{X}\"><y:z xmlns:y=\"urn:y\" q=\"1\"/></x:ext></x:extLst>"
        "</x:pivotCacheDefinition>");
    ASSERT_EQ(d.Def.FCacheFields.Count(), 2);
    EXPECT_EQ(d.Def.FCacheFields[1]->FName, "emit");
    EXPECT_EQ(d.Def.FCacheSource.FType, ststWorksheet);
    const TCT_SharedItems& si = *d.Def.FCacheFields[0]->FSharedItems;
    ASSERT_EQ(si.FItems.Count(), 4); // the duplicate keeps its place
    // Distinct values are counted here: the number 1, which occurs twice, the text z, and false
    // for the Boolean that cannot be read.
    EXPECT_EQ(si.FValues.FValueList.Count(), 3);
    EXPECT_EQ(d.Def.FTupleCache_Dup, nullptr);
    EXPECT_EQ(d.Def.FCacheHierarchies, nullptr); // inside an unknown element: skipped with it
    const std::string out = d.SaveDef();
    for (const char* want :
         {"r:id=\"rId1\"", "refreshedDate=\"45000.5\"", "foo=\"kept\"", "ref=\"A1:C10\"",
          "sheet=\"Data\"", "containsSemiMixedTypes=\"0\" minValue=\"0\" count=\"3\"",
          "<n v=\"1\" /><n v=\"1\" u=\"1\" /><s v=\"z\" ><x v=\"4\" /></s><b v=\"0\" />",
          "<ext uri=\"{X}\" ><y:z xmlns:y=\"urn:y\" q=\"1\"></y:z></ext>"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
    EXPECT_EQ(out.find("unknownThing"), std::string::npos);
    EXPECT_EQ(out.find("recordCount"), std::string::npos);
    EXPECT_EQ(out.find("2147483632"), std::string::npos);
    EXPECT_EQ(out.find("NaN"), std::string::npos);
}

TEST(PivotDefinition, AttributesMatchByNameNotByByteSum) {
    TDoc d;
    // emit has the letters of time, so their bytes add up alike (431), and trend and value both
    // add up to 541. A match by sum would set FTime from emit and FValue from trend.
    d.LoadDef(std::string("<pivotCacheDefinition ") + kNs +
              "><cacheHierarchies count=\"1\"><cacheHierarchy uniqueName=\"u\" emit=\"1\" "
              "count=\"0\"/></cacheHierarchies><kpis><kpi uniqueName=\"k\" trend=\"t\"/></kpis>"
              "</pivotCacheDefinition>");
    ASSERT_NE(d.Def.FCacheHierarchies, nullptr);
    const TCT_CacheHierarchy& h = *d.Def.FCacheHierarchies->FCacheHierarchyVrkList[0];
    EXPECT_FALSE(h.FTime);
    ASSERT_EQ(d.Reports.size(), 1u);
    EXPECT_NE(d.Reports[0].find("emit"), std::string::npos);
    EXPECT_EQ(d.Def.FKpis->FKpiVrkList[0]->FTrend, "t");
    EXPECT_EQ(d.Def.FKpis->FKpiVrkList[0]->FValue, "");
    const std::string out = d.SaveDef();
    // On cacheHierarchy the unknown attribute is reported and left out; on the definition's own
    // top element, foo in the test above is kept.
    EXPECT_NE(out.find("<cacheHierarchy uniqueName=\"u\" count=\"0\" />"), std::string::npos)
        << out;
    EXPECT_NE(out.find("<kpi uniqueName=\"k\" trend=\"t\" />"), std::string::npos) << out;
}

TEST(PivotDefinition, CacheSourceTypeNeverSetIsLeftOut) {
    TDoc d;
    d.Def.FCacheSource.FWorksheetSource = std::make_unique<TCT_WorksheetSource>(&d.Doc);
    d.Def.FCacheSource.FWorksheetSource->FName = "Range";
    const std::string out = d.SaveDef();
    EXPECT_NE(out.find("<cacheSource><worksheetSource name=\"Range\" /></cacheSource>"),
              std::string::npos)
        << out;
}

namespace {

// A sheet with headers Name, Name, (empty) and ten data rows.
struct TBuilt {
    // Declared before D and so destroyed after it: D takes over a cursor on this sheet's cells.
    xls::test::TSheet Sheet;
    TDoc D;
    void Fill(bool AUsed) {
        // Positions are column, then row, from zero: B2 is (1, 1) and D12 is (3, 11). Row 1 holds
        // the headers; the third one is left empty.
        auto cells = Sheet.Cursor("B2:D12", "Data");
        cells->SetAsString(1, 1, "Name");
        cells->SetAsString(2, 1, "Name");
        for (int r = 2; r <= 11; ++r) {
            cells->SetAsString(1, r, r % 2 ? "odd" : "even");
            // One error, one blank and 2.5 among whole numbers leave 2, 3, 4, 2.5, 8, 9, 10 and
            // 11. This is where minValue 2 and maxValue 11 come from.
            if (r == 5)
                cells->SetAsError(2, r, xls::errNA);
            else if (r != 6)
                cells->SetAsFloat(2, r, r == 7 ? 2.5 : r);
            // Marks the cell as a date. r % 3 leaves three values, 42000 to 42002, which are
            // 2014-12-27 to 2014-12-29.
            cells->Dates.insert({3, r});
            cells->SetAsFloat(3, r, 42000 + r % 3);
        }
        ASSERT_TRUE(D.Def.AddFields(std::move(cells)));
        // The flags have to be set between the two calls: AddFields creates the fields they belong
        // to, and CacheValues goes by them when it gives a record an index or the value itself.
        for (int i = 0; i < 3; ++i)
            D.Def.FCacheFields[i]->FSharedItems->FValues.FUsed = AUsed || i == 0;
        D.Def.CacheValues();
    }
};

} // namespace

TEST(PivotBuild, AddFieldsNamesFieldsAndCacheValuesFillsRecords) {
    TBuilt b;
    b.Fill(false);
    TCT_pivotCacheDefinition& def = b.D.Def;
    ASSERT_EQ(def.FCacheFields.Count(), 3);
    EXPECT_EQ(def.FCacheFields[0]->FName, "Name");
    EXPECT_EQ(def.FCacheFields[1]->FName, "Name2");
    EXPECT_EQ(def.FCacheFields[2]->FName, "2");
    EXPECT_EQ(def.FRecordCount, 10u);
    ASSERT_EQ(def.FRecords.Count(), 10);
    // Used field: an index; unused: the value itself, errors and blanks included.
    TCT_Record r3 = def.FRecords[3]; // sheet row 5
    EXPECT_EQ(r3.Kind(0), rvkIndex);
    // The items are even and odd, in this order, and record 3 comes from r = 5 in Fill, an odd
    // row, so its first value is index 1. The same row holds the #N/A checked next.
    EXPECT_EQ(r3.AsIndex(0), 1);
    EXPECT_EQ(r3.Kind(1), rvkError);
    EXPECT_EQ(r3.AsText(1), "#N/A");
    EXPECT_EQ(def.FRecords[4].Kind(1), rvkMissing);
    EXPECT_EQ(r3.Kind(2), rvkDate);
    const std::string out = b.D.SaveDef();
    EXPECT_NE(out.find("recordCount=\"10\""), std::string::npos);
    EXPECT_NE(out.find("<cacheField name=\"Name\" numFmtId=\"0\" ><sharedItems count=\"2\" ><s "
                       "v=\"even\" /><s v=\"odd\" /></sharedItems>"),
              std::string::npos)
        << out;
    // Unused numbers with an error and a blank: every kind counted, no items.
    EXPECT_NE(out.find("<sharedItems containsString=\"0\" containsBlank=\"1\" "
                       "containsMixedTypes=\"1\" "
                       "containsNumber=\"1\" minValue=\"2\" maxValue=\"11\" />"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ref=\"B2:D12\" sheet=\"Data\""), std::string::npos);
    EXPECT_NE(b.D.SaveRec().find("count=\"10\""), std::string::npos);
}

TEST(PivotBuild, DerivedAttributesOfUsedFields) {
    TBuilt b;
    b.Fill(true);
    const std::string out = b.D.SaveDef();
    // Ten rows share three dates, so there are three items, and the bounds are the first and last
    // of them. In the unused case above the same column stays in the records as dates.
    EXPECT_NE(out.find("<sharedItems containsSemiMixedTypes=\"0\" containsNonDate=\"0\" "
                       "containsDate=\"1\" containsString=\"0\" minDate=\"2014-12-27T00:00:00\" "
                       "maxDate=\"2014-12-29T00:00:00\" count=\"3\" >"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<e v=\"#N/A\" />"), std::string::npos);
}

TEST(PivotBuild, AColumnOfBlanksKeepsItsOneItem) {
    xls::test::TSheet sheet;
    // One header and three rows without cells. The blanks become one shared item <m/>, and the
    // three records refer to it as index 0.
    auto cells = sheet.Cursor("A1:A4");
    cells->SetAsString(0, 0, "Empty");
    TDoc d;
    ASSERT_TRUE(d.Def.AddFields(std::move(cells)));
    d.Def.FCacheFields[0]->FSharedItems->FValues.FUsed = true;
    d.Def.CacheValues();
    EXPECT_NE(d.SaveDef().find("<sharedItems containsString=\"0\" containsBlank=\"1\" "
                               "count=\"1\" ><m/></sharedItems>"),
              std::string::npos);
    EXPECT_EQ(Body(d.SaveRec(), "pivotCacheRecords"), "<r><x v=\"0\" /></r><r><x v=\"0\" /></r>"
                                                      "<r><x v=\"0\" /></r>");
}

TEST(PivotBuild, BlankHeaderClearsTheDefinition) {
    xls::test::TSheet sheet;
    auto cells = sheet.Cursor("A1:B3");
    cells->SetAsString(0, 0, "A");
    cells->SetAsString(1, 0, "  ");
    TDoc d;
    EXPECT_FALSE(d.Def.AddFields(std::move(cells)));
    EXPECT_EQ(d.Def.FCacheFields.Count(), 0);
    EXPECT_EQ(d.Def.FCacheSource.FWorksheetSource->RCells(), nullptr); // the range is freed
}

TEST(PivotCollector, VerdictsAndGrowth) {
    TXLSSharedItemsValuesHash h;
    h.FUsed = true;
    // Number of different strings and numbers added, and the verdict expected: one string fewer
    // beside the same number turns it from true to false.
    struct {
        int Strings, Numbers;
        bool CanSort;
    } cases[] = {{3, 1, true}, {2, 1, false}, {1, 0, false}};
    for (const auto& c : cases) {
        h.Clear();
        for (int i = 0; i < c.Strings; ++i)
            h.AddString("s" + std::to_string(i));
        for (int i = 0; i < c.Numbers; ++i)
            h.AddFloat(i);
        EXPECT_EQ(h.CanSort(), c.CanSort) << c.Strings << "/" << c.Numbers;
    }
    h.Clear();
    // The second half repeats the first, so i = 50003 must return 3, the position where that
    // number was first put; growth in between must not move it.
    for (int i = 0; i < 100000; ++i)
        EXPECT_EQ(h.AddFloat(i % 50000), i % 50000) << i;
    EXPECT_EQ(h.GetCount(), 50000);
    EXPECT_TRUE(h.IsNumeric());
    rtl::TFormatSettings fs;
    // Month names count from zero, so 2 is March. "Mars" matched against "mars" shows that case is
    // ignored.
    fs.LongMonthNames[2] = "mars";
    fs.ShortDayNames[0] = "sön";
    h.Clear();
    h.AddString("Mars");
    EXPECT_TRUE(h.IsMonthText(fs));
    EXPECT_FALSE(h.IsDayText(fs));
    h.AddString(std::string(256, 'x'));
    EXPECT_TRUE(h.FLongText);
}

// Values of different kinds whose keys hold the same bits (a number and a date whose bits are 1,
// TRUE, the error of code 1, the text "1") stay apart, each found again at its position, before
// and after sorting.
TEST(PivotCollector, KindsWithEqualBitsStayApart) {
    TXLSSharedItemsValuesHash h;
    h.FUsed = true;
    // The smallest positive double, whose 64 bits are the integer 1.
    const double tiny = std::bit_cast<double>(std::uint64_t{1});
    auto addAll = [&] {
        // A braced list is evaluated from left to right, unlike function arguments, so positions 0
        // to 7 follow the order written here.
        return std::vector<int32_t>{h.AddFloat(tiny),   h.AddDateTime(tiny),
                                    h.AddBoolean(true), h.AddError(xls::errNull),
                                    h.AddString("1"),   h.Add(),
                                    h.AddFloat(0),      h.AddBoolean(false)};
    };
    EXPECT_EQ(addAll(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(addAll(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Sorting may move the values, so the lookup has to follow: adding them again must return the
    // new positions and make no new entries.
    h.Sort();
    const std::vector<int32_t> sorted = addAll();
    ASSERT_EQ(h.GetCount(), 8);
    const xls::TXLSSharedItemsValueType kinds[] = {
        xls::xsivtNumeric, xls::xsivtDate,  xls::xsivtBoolean, xls::xsivtError,
        xls::xsivtString,  xls::xsivtBlank, xls::xsivtNumeric, xls::xsivtBoolean};
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_GE(sorted[i], 0);
        ASSERT_LT(sorted[i], 8);
        EXPECT_EQ(h.FValueList[sorted[i]]->Type_(), kinds[i]) << i;
        // Together with the range check this makes the positions a permutation of 0 to 7.
        EXPECT_EQ(std::count(sorted.begin(), sorted.end(), sorted[i]), 1) << i;
    }
    // The list holds two numbers and two Booleans, so the kind alone does not tell them apart; the
    // values of the first of each are checked.
    EXPECT_EQ(h.FValueList[sorted[0]]->GetAsNumeric(), tiny);
    EXPECT_TRUE(h.FValueList[sorted[2]]->GetAsBoolean());
}

// 0 and -0 are one number (and one date), as in the unique list: a column holding both gives one
// shared item, before and after sorting.
TEST(PivotCollector, TheTwoZerosAreOneValue) {
    TXLSSharedItemsValuesHash h;
    h.FUsed = true;
    // The two zeros compare equal but differ in the sign bit, so a key made of the raw bits would
    // split them.
    EXPECT_EQ(h.AddFloat(-0.0), 0);
    EXPECT_EQ(h.AddFloat(0.0), 0);
    // A date of zero is a value of its own beside the number zero, hence position 1.
    EXPECT_EQ(h.AddDateTime(0.0), 1);
    EXPECT_EQ(h.AddDateTime(-0.0), 1);
    EXPECT_EQ(h.AddFloat(1), 2);
    h.Sort();
    EXPECT_EQ(h.AddFloat(0.0), h.AddFloat(-0.0));
    EXPECT_EQ(h.AddDateTime(-0.0), h.AddDateTime(0.0));
    EXPECT_EQ(h.GetCount(), 3);
}
