// The worksheet part: rows and cells streamed through their events (order, table mode, no
// allocation per row or rich string once warm), the collections with their events, and what a
// part keeps when it is written back.
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"
#include "tests/common/CountingNew.h"
#include "tools/xlsxschema/SchemaParts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Ends inside the open worksheet element. Whoever uses it has to add the end tag, as Sheet does
// and as the test of inline rich strings does for itself.
const std::string kHead =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

std::string Sheet(const std::string& ABody) {
    return kHead + ABody + "</worksheet>";
}

// A document that records the events of a worksheet read: "c:REF" per cell, "row:N" per row.
struct TEvents {
    sml::TVRKDocXLSX Doc;
    std::vector<std::string> Log;
    std::vector<std::string> Reports;
    // The handlers capture this, so a TEvents must not be copied or moved once it is built. Tests
    // may put their own handler in place of one set here and then have to add to Log themselves.
    TEvents() {
        Doc.Errors().SetErrorEvent(
            [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
        auto& data = Doc.Worksheet().FSheetData;
        // Set once on FRow, this handler hears the cells of all rows, because the sheet data reads
        // its rows into that one element. What a test wants to keep has to be copied out during
        // the event.
        data.FRow.FOnReadC = [this](TVRKBase* ASender) {
            Log.push_back("c:" + static_cast<sml::TCT_Cell*>(ASender)->FR);
        };
        data.FOnReadRow = [this](TVRKBase* ASender) {
            Log.push_back("row:" + std::to_string(static_cast<sml::TCT_Row*>(ASender)->FR));
        };
    }
};

// The caller owns the stream because a suspended read goes on from it later; a stream local to
// this function would be gone by then.
void Load(sml::TVRKDocXLSX& ADoc, rtl::TMemoryStream& AStream, const std::string& AXml) {
    AStream.WriteString(AXml);
    AStream.SetPosition(0);
    ADoc.LoadFromStream(AStream);
}

// Also expects a read without reports, so it suits only parts the reader knows in full. Tests with
// unknown elements use TSchemaPart directly.
std::string RoundTrip(const std::string& AXml) {
    TSchemaPart part;
    EXPECT_TRUE(part.Load(AXml));
    EXPECT_TRUE(part.Reports.empty()) << part.Reports[0];
    return part.Save();
}

bool Has(const std::string& AText, const std::string& APiece) {
    return AText.find(APiece) != std::string::npos;
}

// Gives a sheet with two cells in each row, a number and a shared string. Row 3 has A3 with the
// value 3 and B3 with the index 7. The references grow with the row number, so events out of order
// show up in a log.
std::string Rows(int ACount) {
    std::string s;
    for (int r = 1; r <= ACount; ++r) {
        std::string n = std::to_string(r);
        s += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
             "\" t=\"s\"><v>7</v></c></row>";
    }
    return Sheet("<sheetData>" + s + "</sheetData>");
}

} // namespace

TEST(WorksheetRows, CellsOfARowComeBeforeTheRow) {
    TEvents e;
    rtl::TMemoryStream s;
    Load(e.Doc, s, Rows(10000));
    // Two cells and one row event for each of 10,000 rows. The check is fatal because the loop
    // below indexes the log up to 29,999.
    ASSERT_EQ(e.Log.size(), 30000u);
    for (int r = 1; r <= 10000; ++r) {
        std::string n = std::to_string(r);
        // Row r starts at entry 3 * (r - 1): row 2 has its cells at 3 and 4 and its own event at
        // 5.
        ASSERT_EQ(e.Log[3 * (r - 1)], "c:A" + n);
        ASSERT_EQ(e.Log[3 * (r - 1) + 1], "c:B" + n);
        ASSERT_EQ(e.Log[3 * (r - 1) + 2], "row:" + n);
    }
}

TEST(WorksheetRows, TableModeStopsAfterEachRowAndResumes) {
    std::string xml = Rows(50);
    TEvents whole;
    rtl::TMemoryStream a;
    Load(whole.Doc, a, xml);

    TEvents table;
    // Has to be set before the first load, which already stops after row 1.
    table.Doc.Worksheet().FSheetData.FTableMode = true;
    rtl::TMemoryStream b;
    Load(table.Doc, b, xml);
    int loads = 1;
    // loads starts at 1 for the load above, so at the top of the loop it equals the number of rows
    // handed over so far.
    while (table.Doc.Reader().Suspended()) {
        // Each load hands over exactly one more row.
        ASSERT_EQ(table.Log.back(), "row:" + std::to_string(loads));
        // With true the read goes on where it stopped, from the same stream; the stream must not
        // be rewound or replaced in between.
        table.Doc.LoadFromStream(b, true);
        ++loads;
    }
    EXPECT_EQ(loads, 51); // a stop after each of the 50 rows, then the rest of the part
    // Stopping may neither lose, repeat nor reorder an event compared with the read in one go.
    EXPECT_EQ(table.Log, whole.Log);
}

TEST(WorksheetRows, ChildrenAreMatchedByNameAndExtensionsKept) {
    // col inside a row is no cell, vm inside a cell no value; the extLst of a row and of a cell
    // are read and written back.
    std::string xml =
        Sheet("<sheetData><row r=\"1\"><col min=\"1\" max=\"2\"/><c r=\"A1\"><vm>9</vm><v>1</v>"
              "<extLst><ext uri=\"{C}\"><x:y xmlns:x=\"urn:x\"/></ext></extLst></c>"
              "<extLst><ext uri=\"{R}\"/></extLst></row></sheetData>");
    TEvents e;
    rtl::TMemoryStream s;
    std::string value;
    // Takes the place of the handler set by TEvents, which is why it writes the cell's entry to
    // Log itself. The value is copied here as the cell element serves the next cell too.
    e.Doc.Worksheet().FSheetData.FRow.FOnReadC = [&](TVRKBase* ASender) {
        auto* c = static_cast<sml::TCT_Cell*>(ASender);
        e.Log.push_back("c:" + c->FR);
        value = c->FV;
    };
    Load(e.Doc, s, xml);
    EXPECT_EQ(e.Log, (std::vector<std::string>{"c:A1", "row:1"}));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(e.Reports, (std::vector<std::string>{"Row 0: Unknown Element col",
                                                   "Row 0: Unknown Element vm"}));
    // A second read through TSchemaPart, since the document above has handlers for reading only
    // and rows are streamed rather than kept for a later save.
    TSchemaPart part;
    ASSERT_TRUE(part.Load(xml));
    std::string out = part.Save();
    EXPECT_TRUE(Has(out, "<ext uri=\"{C}\" >\r<x:y xmlns:x=\"urn:x\"></x:y></ext>")) << out;
    // The row's own list has to follow its last cell; inside the cell it would belong to the cell.
    EXPECT_TRUE(Has(out, "</c>\r<extLst>\r<ext uri=\"{R}\" />")) << out;
    // Unknown elements are reported and dropped, not carried over as extension content is.
    EXPECT_FALSE(Has(out, "<col")) << out;
}

TEST(WorksheetRows, SharedFormulaIndexIsAnyNumber) {
    // The 65,536th shared-formula group has index 65535; a cell without si has no index.
    std::string xml = Sheet(
        "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"65535\">B1*2</f>"
        "<v>4</v></c><c r=\"A2\"><f t=\"shared\" si=\"65535\"/><v>6</v></c>"
        "<c r=\"A3\"><f>B3</f><v>3</v></c><c r=\"A4\"><f t=\"shared\" si=\"0\"/></c></row>"
        "</sheetData>");
    // Copies of the fields under test, taken in the event because one cell element is used again
    // for the next cell.
    struct TSeen {
        std::string R, Text;
        bool HasSi;
        std::uint32_t Si;
        bool Shared;
    };
    std::vector<TSeen> seen;
    TEvents e;
    e.Doc.Worksheet().FSheetData.FRow.FOnReadC = [&](TVRKBase* ASender) {
        auto* c = static_cast<sml::TCT_Cell*>(ASender);
        seen.push_back(
            {c->FR, c->FF.FContent, c->FF.FHasSi, c->FF.FSi, c->FF.FT == sml::stcftShared});
    };
    rtl::TMemoryStream s;
    Load(e.Doc, s, xml);
    ASSERT_EQ(seen.size(), 4u);
    // 65535 is the largest 16-bit number and would be lost if it also served as the mark for no
    // index. FHasSi keeps the presence of an index apart from its value.
    EXPECT_TRUE(seen[0].HasSi && seen[0].Si == 65535 && seen[0].Shared && seen[0].Text == "B1*2");
    EXPECT_TRUE(seen[1].HasSi && seen[1].Si == 65535 && seen[1].Text.empty());
    // This cell follows two with an index in the same reused element, so the flag has to be
    // cleared from one cell to the next.
    EXPECT_FALSE(seen[2].HasSi);
    // Index 0 is a real index; only FHasSi tells it from the cell without one.
    EXPECT_TRUE(seen[3].HasSi && seen[3].Si == 0);

    std::string out = RoundTrip(xml);
    EXPECT_TRUE(Has(out, "<f t=\"shared\" ref=\"A1:A3\" si=\"65535\" >B1*2</f>")) << out;
    EXPECT_TRUE(Has(out, "<f t=\"shared\" si=\"65535\" />")) << out;
    EXPECT_TRUE(Has(out, "<f>B3</f>")) << out;
    EXPECT_TRUE(Has(out, "<f t=\"shared\" si=\"0\" />")) << out;

    // A writer's formula: an index set is written whatever its value, none without SetSi.
    sml::TVRKDocXLSX doc;
    sml::TCT_CellFormula f(&doc);
    f.FContent = "A1";
    // FAssigneds is brought up to date by this call and not by setting a field, so it has to come
    // before each look at the flags.
    f.CheckAssigned();
    EXPECT_FALSE(f.FAssigneds & xaAttributes);
    // SetSi records that an index is present along with its value, which is what makes the
    // attributes count as assigned.
    f.SetSi(65535);
    f.CheckAssigned();
    EXPECT_TRUE(f.FAssigneds & xaAttributes);
}

TEST(WorksheetRows, NoAllocationPerRowOnceWarm) {
    // Reading 4,000 more rows costs no more allocations than a constant.
    auto count = [](int ARows) {
        // Text, document and handlers are made before the counter starts, so that only the second
        // read is measured.
        std::string xml = Rows(ARows);
        sml::TVRKDocXLSX doc;
        long cells = 0;
        doc.Worksheet().FSheetData.FRow.FOnReadC = [&cells](TVRKBase*) { ++cells; };
        doc.Worksheet().FSheetData.FOnReadRow = [](TVRKBase*) {};
        rtl::TMemoryStream s(xml);
        doc.LoadFromStream(s); // warm: buffers and strings at their sizes
        // The second stream is filled outside the counted block, or its own buffer would be
        // counted with the read.
        rtl::TMemoryStream again(xml);
        long allocations = 0;
        {
            // Counts for as long as it lives. The result is taken inside the block because the
            // counter is gone after it.
            zvtest::TAllocationCount counted;
            doc.LoadFromStream(again);
            allocations = counted.Count();
        }
        // Two cells in a row and two reads, the warm one and the counted one, give four per row.
        // This shows that the counted read really went through all the rows.
        EXPECT_EQ(cells, 4L * ARows);
        return allocations;
    };
    long small = count(1000), large = count(5000);
    // The difference cancels what a load costs whatever its size. A single allocation per row
    // would add 4,000 here, far beyond the 16 allowed for growth that does not follow the rows.
    EXPECT_LE(large - small, 16) << small << " against " << large;
}

TEST(WorksheetRows, NoAllocationPerRichStringOnceWarm) {
    // The runs of rich strings, shared and inline, are reused from one string to the next:
    // reading 4,000 more of them costs no more allocations than a constant.
    auto runs = [](int AIndex) {
        // Each string has a formatted run whose text changes with the index and a plain run with a
        // leading blank, so reuse has to cope with runs that differ in shape.
        return "<r><rPr><b/><sz val=\"11\"/><color rgb=\"FFFF0000\"/></rPr><t>Run " +
               std::to_string(AIndex) + "</t></r><r><t xml:space=\"preserve\"> tail</t></r>";
    };
    // Builds the same strings either as a shared string table or as inline strings in cells of one
    // row. The choice also decides which end tags close the text below.
    auto count = [&](int AStrings, bool AShared) {
        std::string xml = AShared ? "<sst xmlns=\"http://schemas.openxmlformats.org/"
                                    "spreadsheetml/2006/main\">"
                                  : kHead + "<sheetData><row r=\"1\">";
        for (int i = 0; i < AStrings; ++i)
            xml += AShared ? "<si>" + runs(i) + "</si>"
                           : "<c r=\"A" + std::to_string(i + 1) + "\" t=\"inlineStr\"><is>" +
                                 runs(i) + "</is></c>";
        xml += AShared ? "</sst>" : "</row></sheetData></worksheet>";
        sml::TVRKDocXLSX doc;
        long read = 0;
        auto runsOf = [&read](const sml::TCT_Rst& AString) {
            // Adds 1 for a run with one of the two expected texts and 0 for another, so a run that
            // kept the text of a different string position is not counted.
            for (const auto& run : AString.FRVrkList)
                read += run->FT == " tail" || run->FT.rfind("Run ", 0) == 0;
        };
        // Both handlers are set whichever form is built; only the one that fits the part is
        // called.
        doc.Sst().FOnReadSi = [&](TVRKBase* ASender) {
            runsOf(*static_cast<sml::TCT_Rst*>(ASender));
        };
        doc.Worksheet().FSheetData.FRow.FOnReadC = [&](TVRKBase* ASender) {
            runsOf(static_cast<sml::TCT_Cell*>(ASender)->FIs);
        };
        rtl::TMemoryStream s(xml);
        doc.LoadFromStream(s); // warm
        rtl::TMemoryStream again(xml);
        // Set back after the warm read, so the check below expects two runs per string from the
        // counted read alone.
        read = 0;
        long allocations = 0;
        {
            zvtest::TAllocationCount counted;
            doc.LoadFromStream(again);
            allocations = counted.Count();
        }
        EXPECT_EQ(read, 2L * AStrings);
        return allocations;
    };
    // The two forms are read through different elements, the string table and the cell, so each is
    // held to the limit on its own.
    for (bool shared : {true, false}) {
        long small = count(1000, shared), large = count(5000, shared);
        EXPECT_LE(large - small, 16)
            << (shared ? "shared: " : "inline: ") << small << " against " << large;
    }
}

namespace {

// A read of a worksheet with the direct reading of plain cells on or off: every event with the
// flags of its element and the element as written, the reports, an XML error; AStopEachCell
// stops the read at each cell and resumes it.
struct TTrace {
    // Events, reports, stops and an error go into one list, so comparing two traces compares their
    // order among each other as well.
    std::vector<std::string> Log;
    // Number of bytes of the part that the direct reading took; 0 when it is switched off.
    std::int64_t DirectBytes = 0;
};

// Gives an element as one line of text: its name, its flags and its XML. It serves cells and rows
// alike and needs only the members that generated elements share.
template <class T> std::string Dump(const char* AName, T& AItem) {
    // Built before CheckAssigned, which works the flags out anew; the log has to show them as the
    // reader left them.
    std::string head = std::string(AName) + " " + std::to_string(AItem.FAssigneds) +
                       (AItem.FWasRead ? " read " : " ");
    rtl::TMemoryStream m;
    TVrkWriteXML w;
    w.SaveToStream(&m);
    AItem.CheckAssigned();
    VrkWriteChild(w, AItem, AName);
    // Brings the text still held by the writer into the stream before it is looked at.
    w.Flush();
    const std::string& text = m.DataString();
    // The element starts right after the two characters that close the XML declaration, so this
    // relies on the writer putting one out for a new stream.
    return head + text.substr(text.find("?>") + 2); // without the declaration
}

// Reads the part once and logs what a user of the document could notice. Two calls that differ
// only in ADirect must give equal logs; DirectBytes is where they may differ.
TTrace Trace(const std::string& AXml, bool ADirect, bool AStopEachCell) {
    TTrace t;
    sml::TVRKDocXLSX doc;
    doc.Reader().SetDirectReading(ADirect);
    doc.Errors().SetErrorEvent(
        [&t](TVrkPErrors* AErrors) { t.Log.push_back("report " + AErrors->LastErrorText()); });
    auto& data = doc.Worksheet().FSheetData;
    data.FRow.FOnReadC = [&](TVRKBase* ASender) {
        t.Log.push_back(Dump("c", *static_cast<sml::TCT_Cell*>(ASender)));
        // Asked for inside the event, the stop makes LoadFromStream return with the reader
        // suspended, and the loop below resumes it. A stop at a cell, in the middle of a row, must
        // not change what follows.
        if (AStopEachCell) doc.Reader().RequestStop();
    };
    data.FOnReadRow = [&](TVRKBase* ASender) {
        t.Log.push_back(Dump("row", *static_cast<sml::TCT_Row*>(ASender)));
    };
    rtl::TMemoryStream s(AXml);
    // The loop is inside the try as well, because an error may come only in a resumed load. Other
    // exceptions pass through and fail the test.
    try {
        doc.LoadFromStream(s);
        while (doc.Reader().Suspended()) {
            t.Log.push_back("stop");
            doc.LoadFromStream(s, true);
        }
    } catch (const EVrkXmlError& e) {
        t.Log.push_back(std::string("error ") + e.what());
    }
    // Taken after the catch, so a read that ended in an error still gives the bytes taken before
    // it.
    t.DirectBytes = doc.Reader().DirectBytes();
    return t;
}

} // namespace

TEST(WorksheetRows, CellsReadDirectlyGiveWhatTheRulesGive) {
    // Each cell follows a plain one in a row; it is read directly or handed to the rules (which
    // then read it as before), and either way every event, report and error is the rules' own.
    struct TCase {
        const char* Name;
        std::string Cell;
        // Whether the whole text of Cell is expected to be read directly. There is nothing in
        // between: text handed to the rules counts with no byte at all.
        bool Direct;
    };
    // The line between the two ways is fine in places. References in text are read directly but
    // not in an attribute; blanks between attributes are, but not around the equals sign. Unknown
    // attributes are, an unknown child element is not. Some entries hold several cells or none, as
    // only their place in the row matters.
    const std::vector<TCase> cases = {
        {"number", "<c r=\"B1\" s=\"2\"><v>2.5</v></c>", true},
        {"shared string", "<c r=\"B1\" t=\"s\"><v>7</v></c>", true},
        {"shared formula",
         "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"65535\">A1*2</f><v>4</v></c>", true},
        {"member of a shared formula", "<c r=\"B1\"><f t=\"shared\" si=\"0\"/></c>", true},
        {"value before formula", "<c r=\"B1\"><v>4</v><f>A1</f></c>", true},
        {"empty cells",
         "<c r=\"B1\" s=\"4\"/><c r=\"C1\"></c><c r=\"D1\"><v/></c><c r=\"E1\"><f></f></c>", true},
        {"unknown attribute", "<c r=\"B1\" foo=\"1\"><f bar=\"2\">A1</f><v>2</v></c>", true},
        {"type not in the list", "<c r=\"B1\" t=\"max\" cm=\"1\" vm=\"2\" ph=\"1\"><v>1</v></c>",
         true},
        {"attributes of a value", "<c r=\"B1\"><v q=\"1\">2</v></c>", true},
        {"blanks and quotes", "<c\n r=\"B1\"\t s='3' >\n  <v>2</v >\r\n</c\n>", true},
        {"entities",
         "<c r=\"B1\" t=\"str\"><f>IF(A1&gt;0,&quot;a&amp;b&quot;,\"\")</f><v>a&amp;b</v></c>",
         true},
        {"non-ASCII and escapes", "<c r=\"B1\" t=\"str\"><v>\xc3\x96l _x0041_\r\n</v></c>", true},
        {"blank around equals", "<c r = \"B1\"><v>2</v></c>", false},
        {"reference in an attribute", "<c r=\"B&#49;\"><v>2</v></c>", false},
        {"prefixed attribute", "<c r=\"B1\" x14ac:q=\"1\" xmlns:x14ac=\"urn:q\"><v>2</v></c>",
         false},
        {"namespace rebound", "<c xmlns=\"urn:other\" r=\"B1\"><v>2</v></c>", false},
        {"other prefix",
         "<x:c xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "r=\"B1\"><x:v>2</x:v></x:c>",
         false},
        {"markup compatibility",
         "<mc:AlternateContent "
         "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice "
         "Requires=\"q\"><c r=\"B1\"><v>2</v></c></mc:Choice><mc:Fallback><c "
         "r=\"B1\"><v>3</v></c></mc:Fallback></mc:AlternateContent>",
         false},
        {"extension list of a cell",
         "<c r=\"B1\"><v>2</v><extLst><ext uri=\"{C}\"><x:y xmlns:x=\"urn:x\"/></ext></extLst></c>",
         false},
        {"extension list of a row", "<extLst><ext uri=\"{R}\"/></extLst>", false},
        {"inline string with runs",
         "<c r=\"B1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t xml:space=\"preserve\"> a "
         "</t></r></is></c>",
         false},
        {"CDATA", "<c r=\"B1\" t=\"str\"><v><![CDATA[<x>]]></v></c>", false},
        {"comment", "<c r=\"B1\"><!-- c --><v>2</v></c>", false},
        {"unknown child", "<c r=\"B1\"><vm>9</vm><v>1</v></c>", false},
        {"two values", "<c r=\"B1\"><v>1</v><v>2</v></c>", false},
        {"column in a row", "<col min=\"1\" max=\"2\"/>", false},
        {"bad reference", "<c r=\"B1\"><v>&#0;</v></c>", false},
        {"end tag of another element", "<c r=\"B1\"><v>1</f></c>", false},
    };
    // A plain cell of 28 bytes that is itself read directly. It stands before the case and again
    // in the second row, where it shows that direct reading goes on after the rules have taken
    // over for a while.
    const std::string first = "<c r=\"A1\" s=\"1\"><v>1</v></c>";
    for (const TCase& k : cases) {
        std::string xml = Sheet("<sheetData><row r=\"1\" spans=\"1:2\">" + first + k.Cell +
                                "</row><row r=\"2\">" + first + "</row></sheetData>");
        for (bool stop : {false, true}) {
            // The rules are the measure here: the expected events are not written out but taken
            // from a read with direct reading off.
            TTrace rules = Trace(xml, false, stop), direct = Trace(xml, true, stop);
            EXPECT_EQ(direct.Log, rules.Log) << k.Name;
            EXPECT_EQ(rules.DirectBytes, 0) << k.Name;
            // The second row's cell is read directly too, unless an error ended the read.
            const bool ends = k.Name == std::string("end tag of another element") ||
                              k.Name == std::string("bad reference");
            // The number case has 30 bytes, so 2 * 28 + 30 = 86 are expected. A case left to the
            // rules gives 56, and one that ends in an error gives 28, since the second row is not
            // reached.
            const std::size_t taken =
                (ends ? 1 : 2) * first.size() + (k.Direct ? k.Cell.size() : 0);
            EXPECT_EQ(direct.DirectBytes, static_cast<std::int64_t>(taken)) << k.Name;
        }
    }
}

TEST(WorksheetRows, PrefixedAndIndentedPartsAreReadDirectly) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::vector<std::string> parts = {
        "<x:worksheet xmlns:x=\"" + main +
            "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" "
            "t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\"><x:f>A1</x:f><x:v>0</x:v></x:c></x:row>"
            "</x:sheetData></x:worksheet>",
        "<worksheet xmlns=\"" + main +
            "\" xmlns:x14ac=\"urn:x14ac\" xmlns:mc=\"http://schemas."
            "openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\">\n <sheetData>\n"
            "  <row r=\"1\" x14ac:dyDescent=\"0.25\">\n   <c r=\"A1\">\n    <v>1</v>\n   </c>\n"
            "   <c r=\"B1\"><v>2</v></c>\n  </row>\n </sheetData>\n</worksheet>",
    };
    for (const std::string& xml : parts) {
        TTrace rules = Trace(xml, false, false), direct = Trace(xml, true, false);
        EXPECT_EQ(direct.Log, rules.Log) << xml;
        // Two cells and their row, with no report or error among them. Without this check two
        // equal but empty logs would pass.
        EXPECT_EQ(direct.Log.size(), 3u) << xml;
        // In the indented part the two cells have 31 and 22 bytes, so more than 40 means that both
        // were read directly.
        EXPECT_GT(direct.DirectBytes, 40) << xml;
    }
}

TEST(WorksheetCollections, ColumnsOfEveryColsElementReachTheDocumentsEvents) {
    std::string xml =
        Sheet("<cols><col min=\"1\" max=\"1\" width=\"12.5\" customWidth=\"1\"/></cols>"
              "<cols><col min=\"3\" max=\"4\" hidden=\"1\"/><col min=\"0\" max=\"0\"/></cols>"
              "<sheetData/>");
    TEvents e;
    std::vector<std::string> cols;
    // The cols elements come into being during the read, so there is none to hang a handler on
    // beforehand. The event on the document serves the columns of them all.
    e.Doc.FOnReadWorksheetColsCol = [&cols](TVRKBase* ASender) {
        auto* c = static_cast<sml::TCT_Col*>(ASender);
        cols.push_back(std::to_string(c->FMin) + "-" + std::to_string(c->FMax));
    };
    rtl::TMemoryStream s;
    Load(e.Doc, s, xml);
    // The order runs across both cols elements, and a column with min and max 0 is handed over
    // like the others.
    EXPECT_EQ(cols, (std::vector<std::string>{"1-1", "3-4", "0-0"}));
    EXPECT_EQ(e.Doc.Worksheet().FColsVrkList.Count(), 2);

    // The two cols elements stay apart with their own columns, and the zeros of the last one are
    // written because they were read.
    std::string out = RoundTrip(xml);
    EXPECT_TRUE(Has(out, "<cols>\r<col min=\"1\" max=\"1\" width=\"12.5\" customWidth=\"1\" />"
                         "\r</cols>\r<cols>\r<col min=\"3\" max=\"4\" hidden=\"1\" />\r"
                         "<col min=\"0\" max=\"0\" />\r</cols>"))
        << out;

    // Without a column write event no cols element is written (an empty one is not allowed).
    rtl::TMemoryStream o;
    e.Doc.SaveToStream(o, &e.Doc.Worksheet());
    EXPECT_FALSE(Has(o.DataString(), "<cols")) << o.DataString();
}

TEST(WorksheetCollections, WriteEventsNeverSeeANullItem) {
    // Handlers that fill their sender; with nothing to give, no element is written at all.
    for (int items : {0, 2}) {
        sml::TVRKDocXLSX doc;
        auto& ws = doc.Worksheet();
        int merges = 0, links = 0;
        // The writer hands over an element to fill and writes it if AWrite is set to true.
        // Returning without touching AWrite ends the collection, so two items take three calls:
        // the first two give A1:B1 and A1:B2, the third gives nothing.
        ws.FMergeCells.FOnWriteMergeCell = [&](void* ASender, bool& AWrite) {
            if (merges == items) return;
            static_cast<sml::TCT_MergeCell*>(ASender)->FRef = "A1:B" + std::to_string(++merges);
            AWrite = true;
        };
        // Answers whether there is anything to write before the start tag is put out; once the tag
        // is written it would be too late to leave the collection out.
        ws.FMergeCells.FOnAnyMergeCell = [&] { return items > 0; };
        ws.FHyperlinks.FOnWriteHyperlink = [&](void* ASender, bool& AWrite) {
            if (links == items) return;
            auto* h = static_cast<sml::TCT_Hyperlink*>(ASender);
            h->FRef = "C" + std::to_string(++links);
            h->FR_Id = "rId" + std::to_string(links);
            AWrite = true;
        };
        ws.FHyperlinks.FOnAnyHyperlink = [&] { return items > 0; };
        rtl::TMemoryStream o;
        doc.SaveToStream(o, &ws);
        const std::string& x = o.DataString();
        EXPECT_EQ(Has(x, "<mergeCells"), items > 0) << x;
        EXPECT_EQ(Has(x, "<hyperlinks"), items > 0) << x;
        if (items > 0) {
            EXPECT_TRUE(Has(x, "<mergeCell ref=\"A1:B1\" />\r<mergeCell ref=\"A1:B2\" />")) << x;
            // The second link is looked for, which shows that the handler's counter went on from
            // item to item.
            EXPECT_TRUE(Has(x, "<hyperlink ref=\"C2\" r:id=\"rId2\" />")) << x;
        }
        // The empty sheet data is always there, in schema order before the merged cells.
        EXPECT_TRUE(Has(x, "<sheetData/>")) << x;
    }
    // Collections read but given no write event are not written empty (not allowed).
    sml::TVRKDocXLSX doc;
    rtl::TMemoryStream in;
    Load(doc, in,
         Sheet("<sheetData/><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"
               "<hyperlinks><hyperlink ref=\"A1\" location=\"S!A1\"/></hyperlinks>"));
    rtl::TMemoryStream o;
    // The document holds what was read, but its collections are written through the write events,
    // and none is set here.
    doc.SaveToStream(o, &doc.Worksheet());
    EXPECT_FALSE(Has(o.DataString(), "<mergeCells")) << o.DataString();
    EXPECT_FALSE(Has(o.DataString(), "<hyperlinks")) << o.DataString();
}

TEST(WorksheetParts, ProtectionKeepsItsHashedPasswords) {
    std::string xml =
        Sheet("<sheetData/><sheetProtection algorithmName=\"SHA-512\" hashValue=\"aGFzaA==\" "
              "saltValue=\"c2FsdA==\" spinCount=\"100000\" sheet=\"1\" objects=\"1\"/>"
              "<protectedRanges><protectedRange algorithmName=\"SHA-512\" hashValue=\"cg==\" "
              "saltValue=\"cw==\" spinCount=\"100000\" sqref=\"A1:B2\" name=\"R\"/>"
              "<protectedRange password=\"CC1A\" sqref=\"C1\" name=\"Old\"/></protectedRanges>");
    std::string out = RoundTrip(xml);
    EXPECT_TRUE(Has(out,
                    "<sheetProtection algorithmName=\"SHA-512\" hashValue=\"aGFzaA==\" "
                    "saltValue=\"c2FsdA==\" spinCount=\"100000\" sheet=\"1\" objects=\"1\" />"))
        << out;
    // The attributes follow the writer's order and the hash and salt come back as the very text
    // that was read.
    EXPECT_TRUE(Has(out, "<protectedRange algorithmName=\"SHA-512\" hashValue=\"cg==\" "
                         "saltValue=\"cw==\" spinCount=\"100000\" sqref=\"A1:B2\" name=\"R\" />"))
        << out;
    // A range with the older password form gets none of the hash attributes added, although it
    // shares its type with the range before it.
    EXPECT_TRUE(Has(out, "<protectedRange password=\"CC1A\" sqref=\"C1\" name=\"Old\" />")) << out;
}

TEST(WorksheetParts, WhatWasReadOrIsRequiredIsWritten) {
    // Margins of all zeros stay (a missing element means default margins).
    std::string out = RoundTrip(Sheet("<sheetData/><pageMargins left=\"0\" right=\"0\" top=\"0\" "
                                      "bottom=\"0\" header=\"0\" footer=\"0\"/>"));
    // Zero is a value that was read, so it is written, and the element with it.
    EXPECT_TRUE(Has(out, "<pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" "
                         "header=\"0\" footer=\"0\" />"))
        << out;
    // A writer's rule of priority 0 and validation keep their required attributes.
    sml::TVRKDocXLSX doc;
    auto& ws = doc.Worksheet();
    auto* cf = ws.FConditionalFormattingVrkList.Add();
    cf->FSqref = "A1:A9";
    // Only type and formula are set. The priority stays at its initial 0 and still has to appear,
    // because the schema requires the attribute.
    auto* rule = cf->FCfRuleVrkList.Add();
    rule->FType = sml::stctExpression;
    // The formulas are plain strings, hence push_back with a value where the element lists use Add
    // and fill the new item.
    rule->FFormulaVrkList.push_back("A1>0");
    ws.FDataValidations.FDataValidationVrkList.Add()->FType = sml::stdvtWhole;
    rtl::TMemoryStream o;
    doc.SaveToStream(o, &ws);
    const std::string& x = o.DataString();
    // The greater-than sign of the formula is escaped in the written text.
    EXPECT_TRUE(Has(x, "<cfRule type=\"expression\" priority=\"0\" >\r<formula>A1&gt;0</formula>"))
        << x;
    // The required sqref is written even though nothing was set, as an empty string.
    EXPECT_TRUE(Has(x, "<dataValidation type=\"whole\" sqref=\"\" />")) << x;
}

TEST(WorksheetParts, AlternateContentGivesOneObject) {
    const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
                           "2006\" xmlns:x14=\"http://schemas.microsoft.com/office/"
                           "spreadsheetml/2009/9/main\"";
    std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                      "main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\" " +
                      mc +
                      "><sheetData/><oleObjects><mc:AlternateContent><mc:Choice Requires=\"x14\">"
                      "<oleObject progId=\"Doc\" shapeId=\"1025\" r:id=\"rId3\"><objectPr "
                      "r:id=\"rId4\"/></oleObject></mc:Choice><mc:Fallback><oleObject "
                      "progId=\"Doc\" shapeId=\"1025\" r:id=\"rId3\"/></mc:Fallback>"
                      "</mc:AlternateContent></oleObjects><controls><mc:AlternateContent>"
                      "<mc:Choice Requires=\"x14\"><control shapeId=\"1026\" r:id=\"rId5\" "
                      "name=\"B\"><controlPr/></control></mc:Choice><mc:Fallback><control "
                      "shapeId=\"1026\" r:id=\"rId5\" name=\"B\"/></mc:Fallback>"
                      "</mc:AlternateContent></controls></worksheet>";
    TEvents e;
    rtl::TMemoryStream s;
    Load(e.Doc, s, xml);
    const auto& ws = e.Doc.Worksheet();
    // Both branches hold an object with the same shapeId, so the count is what shows that only one
    // branch was read. The check is fatal as the next one takes the first item.
    ASSERT_EQ(ws.FOleObjects.FOleObjectVrkList.Count(), 1);
    EXPECT_EQ(ws.FOleObjects.FOleObjectVrkList[0]->FShapeId, 1025u);
    ASSERT_EQ(ws.FControls.FControlVrkList.Count(), 1);
    EXPECT_TRUE(e.Reports.empty()) << e.Reports[0];
    // Written in schema order: after the sheet data, objects before controls.
    rtl::TMemoryStream o;
    e.Doc.SaveToStream(o, &e.Doc.Worksheet());
    const std::string& x = o.DataString();
    // A search that finds nothing gives npos, greater than any position, so a missing object fails
    // the comparison too.
    EXPECT_LT(x.find("<oleObject progId"), x.find("<controls>")) << x;
}

// An mc:AlternateContent among the worksheet's own elements (form controls as a leading desktop
// program writes them, with no branch this unit reads) is kept whole in its place, declaring
// what it uses from outside, the prefixes its Requires names included.
TEST(WorksheetParts, AlternateContentAmongTheSheetsElementsIsKeptWhole) {
    // Neither alternative has a Fallback, and the second is nested in the first, so there is
    // nothing to fall back on and the whole text has to be kept.
    const std::string controls =
        "<mc:AlternateContent><mc:Choice Requires=\"x14\"><controls><mc:AlternateContent>"
        "<mc:Choice Requires=\"x14\"><control shapeId=\"1025\" r:id=\"rId3\" name=\"Box\">"
        "<controlPr autoPict=\"0\"/></control></mc:Choice></mc:AlternateContent></controls>"
        "</mc:Choice></mc:AlternateContent>";
    std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                      "main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\" xmlns:mc=\"http://schemas.openxmlformats.org/"
                      "markup-compatibility/2006\" xmlns:x14=\"http://schemas.microsoft.com/"
                      "office/spreadsheetml/2009/9/main\" mc:Ignorable=\"x14\"><sheetData/>"
                      "<legacyDrawing r:id=\"rId2\"/>" +
                      controls +
                      "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>"
                      "</worksheet>";
    TEvents e;
    rtl::TMemoryStream s;
    Load(e.Doc, s, xml);
    EXPECT_TRUE(e.Reports.empty()) << e.Reports[0];
    // Each entry pairs a place among the sheet's elements with the text kept there. The list is
    // held by value for use in the second half.
    const auto kept = e.Doc.Worksheet().KeptAlternates();
    ASSERT_EQ(kept.size(), 1u);
    const std::string& ac = kept[0].second;
    // The input declares these prefixes on the root, which the kept text leaves behind. x14 occurs
    // only inside the value of Requires, where a search of element and attribute names would miss
    // it.
    for (const char* decl :
         {"xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"",
          "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"",
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""})
        EXPECT_TRUE(Has(ac, decl)) << decl << " in " << ac;
    EXPECT_TRUE(Has(ac, "name=\"Box\"><controlPr autoPict=\"0\"></controlPr>")) << ac;

    // Written back in its place into another document, between the legacy drawing and the
    // table parts.
    sml::TVRKDocXLSX doc;
    auto& ws = doc.Worksheet();
    // Gives the new sheet both neighbours of the kept text, so that its place can be seen in the
    // output.
    ws.FLegacyDrawing.FR_Id = "rId2";
    ws.FTableParts.FTablePartVrkList.Add()->FR_Id = "rId1";
    // The place from the first document is handed on together with the text; it means the same
    // position among the elements in the second one.
    ws.KeepAlternate(kept[0].first, ac);
    rtl::TMemoryStream o;
    doc.SaveToStream(o, &ws);
    const std::string& x = o.DataString();
    EXPECT_LT(x.find("<legacyDrawing"), x.find("<mc:AlternateContent")) << x;
    // If the kept text were not written, its position would be npos and this comparison would
    // fail, though the one above would pass.
    EXPECT_LT(x.find("<mc:AlternateContent"), x.find("<tableParts")) << x;
}
