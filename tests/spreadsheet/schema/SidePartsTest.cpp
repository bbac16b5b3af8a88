// The parts beside the worksheet: comments streamed one at a time, tables, chart and dialog
// sheets, and external links read whole into their own document.
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"
#include "spreadsheet/schema/xlink/vrkParseXLink.h"
#include "tools/xlsxschema/SchemaParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both strings must stay above kBook, which is built from kRel: objects at namespace scope in one
// source file are initialised in the order they are defined.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The writer's text without line ends and without the blank before a tag's end, so that
// expectations read like the XML they stand for.
std::string Plain(std::string AText) {
    std::string out;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        // Only the carriage return is dropped; a line feed in the output would stay and make an
        // exact comparison fail.
        if (AText[i] == '\r') continue;
        // The test looks one character ahead, so "<b />" becomes "<b/>" while the blank in "<b c"
        // stays. It does not tell markup from text: a blank before a '>' inside text would go too.
        if (AText[i] == ' ' && i + 1 < AText.size() &&
            (AText[i + 1] == '>' || AText.compare(i + 1, 2, "/>") == 0))
            continue;
        out += AText[i];
    }
    return out;
}

// The match is an exact, case-sensitive substring, so a piece that spans several elements also
// checks their order and that nothing stands between them.
bool Has(const std::string& AText, const std::string& APiece) {
    return AText.find(APiece) != std::string::npos;
}

// Reads a part through the schema tool's read-and-write-back and returns what it writes.
std::string RoundTrip(const std::string& AXml, std::vector<std::string>* AReports = nullptr) {
    // Without AReports a report counts as a failure; a caller that expects reports passes a vector
    // and judges them itself. The load is checked with EXPECT, so the part is still saved after a
    // failed load and the output appears in later messages.
    TSchemaPart part;
    EXPECT_TRUE(part.Load(AXml)) << AXml;
    // Reports[0] is evaluated only when the expectation fails, and then the list has at least one
    // entry.
    if (AReports)
        *AReports = part.Reports;
    else
        EXPECT_TRUE(part.Reports.empty()) << part.Reports[0];
    return Plain(part.Save());
}

// A worksheet-side document with its reports collected as text. The error handler holds the
// address of this object, so a TDoc has to stay where it was constructed: a copy's handler would
// still add to the first object's list.
struct TDoc {
    sml::TVRKDocXLSX Doc;
    std::vector<std::string> Reports;
    TDoc() {
        // The text is taken while the event runs, because LastErrorText speaks of the latest error
        // and a later one would replace it.
        Doc.Errors().SetErrorEvent(
            [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
    }
    void Load(const std::string& AXml) {
        rtl::TMemoryStream s;
        s.WriteString(AXml);
        // Writing moves the position on; back at 0 the load starts with the first byte of the XML.
        s.SetPosition(0);
        Doc.LoadFromStream(s);
    }
    // The caller names the root object to write, such as Comments() or Table(). Nothing has to be
    // loaded first, so tests can fill the objects by hand and save them.
    std::string Save(const TVRKBase* APart) {
        rtl::TMemoryStream s;
        Doc.SaveToStream(s, APart);
        return Plain(s.DataString());
    }
};

// ---- comments

std::string CommentsPart(const std::string& ABody) {
    // The body inherits the default namespace declared here, so its elements need no prefix.
    return "<comments xmlns=\"" + kMain + "\">" + ABody + "</comments>";
}

// Values copied out of a comment while its read event runs, so that the checks after the load do
// not depend on the comment object itself.
struct TReadComment {
    std::string Ref, Guid, Text;
    std::uint32_t AuthorId;
    int Runs;
};

// Each comment lacks something its predecessor had: B2 has no guid and no runs after A1, and C3
// has no text after B2. A value carried over would therefore show up as a non-empty guid, a run
// count of 2 or the text "plain".
TEST(CommentsPart, CommentsStreamInOrderWithNothingOfThePreviousLeft) {
    TDoc d;
    std::vector<TReadComment> got;
    // The event is raised during the load, so the handler has to be in place before Load is
    // called.
    d.Doc.Comments().FCommentList.FOnReadComment = [&got](TVRKBase* ASender) {
        auto* c = static_cast<sml::TCT_Comment*>(ASender);
        got.push_back({c->FRef, c->FGuid, c->FText.FT, c->FAuthorId, c->FText.FRVrkList.Count()});
    };
    d.Load(CommentsPart(
        "<authors><author>Ann</author><author/><author>Bo</author></authors><commentList>"
        "<comment ref=\"A1\" authorId=\"2\" guid=\"{G}\"><text><r><t>bold</t></r><r><t>x</t></r>"
        "</text></comment>"
        "<comment ref=\"B2\" authorId=\"0\"><text><t>plain</t></text></comment>"
        "<comment ref=\"C3\" authorId=\"x\"/></commentList>"));
    // The checks below index got[0] to got[2], so a wrong count must end the test here.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].Ref, "A1");
    EXPECT_EQ(got[0].AuthorId, 2u);
    EXPECT_EQ(got[0].Guid, "{G}");
    EXPECT_EQ(got[0].Runs, 2);
    EXPECT_EQ(got[1].Ref, "B2");
    EXPECT_EQ(got[1].Guid, "");
    EXPECT_EQ(got[1].Text, "plain");
    EXPECT_EQ(got[1].Runs, 0);
    EXPECT_EQ(got[2].Ref, "C3");
    EXPECT_EQ(got[2].AuthorId, 0u); // not a number
    EXPECT_EQ(got[2].Text, "");
    // An author without text keeps its position.
    EXPECT_EQ(d.Doc.Comments().FAuthors.FAuthorVrkList,
              (std::vector<std::string>{"Ann", "", "Bo"}));
    // The authorId "x" is not a number, yet it reads as 0 without a report.
    EXPECT_TRUE(d.Reports.empty());
}

// Each case: the comments the write event gives (ref; an empty ref gives an empty comment) and
// the author names; what the part must hold.
TEST(CommentsPart, WritingAsksTheEventUntilItAnswersFalse) {
    // Refs holds one entry for each call the handler answers with true. Event false leaves the
    // handler unset, and Want is a piece of the saved text, not the whole.
    struct TCase {
        const char* Name;
        std::vector<std::string> Authors;
        std::vector<std::string> Refs;
        bool Event;
        std::string Want;
    };
    const std::vector<TCase> cases = {
        {"authors and two comments, one without text",
         {"Ann"},
         {"A1", "B2"},
         true,
         "<authors><author>Ann</author></authors><commentList><comment ref=\"A1\" "
         "authorId=\"0\"><text><t>note A1</t></text></comment><comment ref=\"B2\" "
         "authorId=\"0\"/></commentList></comments>"},
        // Without author names the part still holds the comments, with one unnamed author.
        {"no author names",
         {},
         {"A1"},
         true,
         "<authors><author></author></authors><commentList><comment ref=\"A1\""},
        // A comment the event leaves empty is skipped; the event is asked again.
        {"an empty answer between two comments",
         {"Ann"},
         {"A1", "", "C3"},
         true,
         "<commentList><comment ref=\"A1\" authorId=\"0\"><text><t>note A1</t></text>"
         "</comment><comment ref=\"C3\""},
        {"no write event", {"Ann"}, {}, false, "</authors><commentList></commentList>"},
        {"nothing at all", {}, {}, true, "standalone=\"yes\"?>"},
    };
    for (const TCase& c : cases) {
        TDoc d;
        sml::TCT_Comments& comments = d.Doc.Comments();
        comments.FAuthors.FAuthorVrkList = c.Authors;
        // next walks through the prepared answers, while asked counts the calls, including the
        // last one that gets no comment.
        std::size_t next = 0;
        int asked = 0;
        if (c.Event)
            comments.FCommentList.FOnWriteComment = [&](void* ASender, bool& AWrite) {
                ++asked;
                // AWrite is left as it came in, and this is what ends the list: the writer has to
                // pass it in as false. For the refs A1, empty, C3 the first three calls answer
                // true and the fourth returns here.
                if (next >= c.Refs.size()) return;
                auto* item = static_cast<sml::TCT_Comment*>(ASender);
                // The item handed over must be blank on every call; otherwise B2, which sets no
                // text, would be written with "note A1".
                EXPECT_TRUE(item->FRef.empty() && item->FText.FT.empty()) << c.Name;
                const std::string& ref = c.Refs[next++];
                // Set before the test for an empty ref, so that an empty answer still means "go on
                // asking". Returning first would end the list at the gap and lose C3.
                AWrite = true;
                if (ref.empty()) return;
                item->FRef = ref;
                if (ref == "A1") item->FText.FT = "note A1";
            };
        // The handler runs inside this call and works on next, asked and c by reference, all of
        // which live until the end of the loop body.
        std::string out = d.Save(&comments);
        EXPECT_TRUE(Has(out, c.Want)) << c.Name << ": " << out;
        if (c.Event) {
            // One call more than there are refs: the case with no refs is asked once, the one with
            // three refs four times.
            EXPECT_EQ(asked, static_cast<int>(c.Refs.size()) + 1) << c.Name;
        }
        // Holds for the "nothing at all" case, whose Want is just the end of the XML declaration;
        // this check adds that no root element follows it. The case without a write event has an
        // author, so it still gets a root.
        if (c.Authors.empty() && c.Refs.empty()) {
            EXPECT_FALSE(Has(out, "<comments")) << out;
        }
    }
}

// ---- tables

std::string TablePart(const std::string& AAttributes, const std::string& ABody) {
    // The attributes go in as written, after the namespace, so a case controls their order and can
    // add ones the table does not have.
    return "<table xmlns=\"" + kMain + "\" " + AAttributes + ">" + ABody + "</table>";
}

// Each case loads a table, saves it and looks for one piece of the result. The pieces cover values
// that are easily lost on the way, such as an id of 0, an empty name or an attribute that comes
// after an unknown one.
TEST(TablePart, WhatWasReadIsWrittenBack) {
    struct TCase {
        const char* Name;
        std::string Xml;
        std::string Want;
    };
    // The attributes shared by the cases; a case adds its own behind them, as the one with
    // headerRowCount does.
    const std::string head = "id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:B3\"";
    const std::string cols = "<tableColumns count=\"1\"><tableColumn id=\"1\" name=\"a\"/>"
                             "</tableColumns>";
    // In the second case the count is 3 although there are two columns, and 3 is expected back:
    // the number read is kept, not worked out from the list.
    const std::vector<TCase> cases = {
        {"a column with id 0 and an empty name keeps both",
         TablePart(head, "<tableColumns count=\"1\"><tableColumn id=\"0\" name=\"\"/>"
                         "</tableColumns>"),
         "<tableColumn id=\"0\" name=\"\"/>"},
        {"count after another attribute",
         TablePart(head, "<tableColumns xml:lang=\"en\" count=\"3\"><tableColumn id=\"1\" "
                         "name=\"a\"/><tableColumn id=\"2\" name=\"b\"/></tableColumns>"),
         "<tableColumns count=\"3\"><tableColumn id=\"1\" name=\"a\"/><tableColumn id=\"2\" "
         "name=\"b\"/></tableColumns>"},
        {"the autofilter's range after another attribute",
         TablePart(head, "<autoFilter xml:lang=\"en\" ref=\"A1:B2\"/>" + cols),
         "<autoFilter ref=\"A1:B2\"/>"},
        {"defaults read are written back, a dxf id as its text",
         TablePart(head + " headerRowCount=\"0\" totalsRowShown=\"0\" dataDxfId=\"5x\"", cols),
         "<table xmlns=\"" + kMain +
             "\" id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:B3\" headerRowCount=\"0\" "
             "totalsRowShown=\"0\" dataDxfId=\"5x\">"},
        {"formulas keep their text and array flag",
         TablePart(head, "<tableColumns count=\"1\"><tableColumn id=\"1\" name=\"a\" "
                         "totalsRowFunction=\"custom\"><calculatedColumnFormula array=\"1\">"
                         "T[b]*2</calculatedColumnFormula><totalsRowFormula>SUBTOTAL(109,T[a])"
                         "</totalsRowFormula></tableColumn></tableColumns>"),
         "<tableColumn id=\"1\" name=\"a\" totalsRowFunction=\"custom\"><calculatedColumnFormula "
         "array=\"1\">T[b]*2</calculatedColumnFormula><totalsRowFormula>SUBTOTAL(109,T[a])"
         "</totalsRowFormula></tableColumn>"},
        {"an unknown XML data type reads as string",
         TablePart(head, "<tableColumns count=\"1\"><tableColumn id=\"1\" name=\"a\"><xmlColumnPr "
                         "mapId=\"1\" xpath=\"/r/a\" xmlDataType=\"nonsense\"/></tableColumn>"
                         "</tableColumns>"),
         "<xmlColumnPr mapId=\"1\" xpath=\"/r/a\" xmlDataType=\"string\"/>"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> reports; // the attributes tables do not have
        // Handing over a vector keeps RoundTrip from failing on xml:lang; the reports are not
        // compared here.
        std::string out = RoundTrip(c.Xml, &reports);
        EXPECT_TRUE(Has(out, c.Want)) << c.Name << ": " << out;
    }
}

// The table is built by hand, without a load. Attributes that were not set, such as the table's
// name, must be missing from the output, but a required one is written even when unset, as the
// column's id="0" shows.
TEST(TablePart, AWritersTableWritesRequiredAttributesAndNoDefaults) {
    TDoc d;
    sml::TCT_Table& t = d.Doc.Table();
    t.FId = 2;
    t.FDisplayName = "Sales";
    t.FRef = "A1:C4";
    // The count is a field of its own, so code that builds a table sets it along with adding the
    // columns.
    t.FTableColumns.FCount = 1;
    t.FTableColumns.FTableColumnVrkList.Add()->FName = "Amount";
    t.FTableStyleInfo.FName = "TableStyleMedium2";
    t.FTableStyleInfo.FShowRowStripes = true;
    std::string out = d.Save(&t);
    EXPECT_TRUE(Has(out, "<table xmlns=\"" + kMain +
                             "\" id=\"2\" displayName=\"Sales\" ref=\"A1:C4\"><tableColumns "
                             "count=\"1\"><tableColumn id=\"0\" name=\"Amount\"/></tableColumns>"
                             "<tableStyleInfo name=\"TableStyleMedium2\" showRowStripes=\"1\"/>"))
        << out;
    // An unknown child of the table is reported and skipped.
    TDoc r;
    // The row inside sheetData brings no report of its own: the unknown element is skipped with
    // all its content, and one line is reported for it.
    r.Load(TablePart("id=\"1\" displayName=\"T\" ref=\"A1\"", "<sheetData><row/></sheetData>"));
    EXPECT_EQ(r.Reports, (std::vector<std::string>{"Row 0: Unknown Element sheetData"}));
}

// ---- chart sheets and dialog sheets

std::string ChartSheet(const std::string& ABody) {
    // The relationships prefix is declared on the root because the bodies use r:id on their
    // drawing element.
    return "<chartsheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">" + ABody +
           "</chartsheet>";
}

// Input and output differ in spelling where the writer has one form of its own: "false" comes back
// as "0" and the password "abc" as "0ABC". The rest of what is checked must return unchanged.
TEST(ChartSheetPart, ReadsAndWritesItsOwnClasses) {
    std::string out = RoundTrip(ChartSheet(
        "<sheetPr published=\"false\" codeName=\"Chart1\"><tabColor rgb=\"FFFF0000\"/></sheetPr>"
        "<sheetViews><sheetView zoomScale=\"85\" workbookViewId=\"0\" zoomToFit=\"1\"/>"
        "</sheetViews><sheetProtection password=\"abc\" content=\"1\"/>"
        "<customSheetViews><customSheetView guid=\"{1}\" state=\"veryHidden\"><pageSetup "
        "orientation=\"landscape\"/></customSheetView></customSheetViews>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"landscape\"/>"
        "<drawing r:id=\"rId1\"/>"));
    // The pieces are searched one by one, so their order among each other is not checked; only
    // inside a piece is it fixed, as with the drawing straight after pageSetup.
    for (const char* want :
         {"<sheetPr published=\"0\" codeName=\"Chart1\"><tabColor rgb=\"FFFF0000\"/></sheetPr>",
          "<sheetView zoomScale=\"85\" workbookViewId=\"0\" zoomToFit=\"1\"/>",
          // The verifier is written in upper case with at least four digits.
          "<sheetProtection password=\"0ABC\" content=\"1\"/>",
          "<customSheetView guid=\"{1}\" state=\"veryHidden\"><pageSetup "
          "orientation=\"landscape\"/></customSheetView>",
          "<pageSetup paperSize=\"9\" orientation=\"landscape\"/><drawing r:id=\"rId1\"/>"})
        EXPECT_TRUE(Has(out, want)) << want << "\n" << out;
    // Worksheet elements do not belong to a chart sheet.
    std::vector<std::string> reports;
    // The row inside sheetData again adds no second report, and the drawing that follows is still
    // accepted without one.
    RoundTrip(ChartSheet("<sheetData><row r=\"1\"/></sheetData><drawing r:id=\"rId1\"/>"),
              &reports);
    EXPECT_EQ(reports, (std::vector<std::string>{"Row 0: Unknown Element sheetData"}));
}

TEST(ChartSheetPart, AWritersChartSheetWritesOnlyWhatIsSet) {
    TDoc d;
    sml::TCT_Chartsheet& cs = d.Doc.Chartsheet();
    cs.FDrawing.FR_Id = "rId1";
    auto* view = cs.FSheetViews.FSheetViewVrkList.Add();
    // 100 is the schema's default zoom, so the expected view has no zoomScale, whereas the 85 in
    // the test above is written. The workbookViewId is required and appears as "0" though nobody
    // set it.
    view->FZoomScale = 100;
    std::string out = d.Save(&cs);
    EXPECT_TRUE(Has(out, "<chartsheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                             "\"><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                             "<drawing r:id=\"rId1\"/></chartsheet>"))
        << out;
}

TEST(DialogSheetPart, RoundTripsInSchemaOrder) {
    // The sample is already in the writer's form: booleans as 1 or 0, attributes in the order they
    // are written, and &amp; escaped. Only so can it be compared with the output as a whole.
    const std::string xml =
        "<dialogsheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
        "\"><sheetPr codeName=\"Dialog1\"/><sheetViews><sheetView showGridLines=\"0\" "
        "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"12.75\"/>"
        "<sheetProtection sheet=\"1\" objects=\"1\"/><pageMargins left=\"0.75\" right=\"0.75\" "
        "top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/><headerFooter><oddHeader>&amp;A"
        "</oddHeader></headerFooter><drawing r:id=\"rId1\"/><legacyDrawing r:id=\"rId2\"/>"
        "<oleObjects><oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"rId3\"/></oleObjects>"
        "</dialogsheet>";
    std::string out = RoundTrip(xml);
    // The complete text is compared, so an element lost, added or moved fails the test, unlike a
    // search with Has. The carriage return after the declaration is removed by Plain on both
    // sides.
    EXPECT_EQ(out,
              Plain("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r") + Plain(xml))
        << out;
}

// ---- external links

struct TLink {
    // The external link has its own document class, whose SaveToStream needs no part to be named.
    // As with TDoc, the error handler keeps the address of this object.
    xlink::TVRKDocXLink Doc;
    std::vector<std::string> Reports;
    // The handler is set before the load so that no report is missed. An exception from the load
    // leaves the constructor, which the malformed input in the last test depends on.
    explicit TLink(const std::string& AXml) {
        Doc.Errors().SetErrorEvent(
            [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
        rtl::TMemoryStream s;
        s.WriteString(AXml);
        s.SetPosition(0);
        Doc.LoadFromStream(s);
    }
    std::string Save() {
        rtl::TMemoryStream s;
        Doc.SaveToStream(s);
        return Plain(s.DataString());
    }
};

// A book to be placed inside an externalLink root: it declares the r prefix itself but takes the
// main namespace from its parent. The three cells have no type, a type in capitals and an unknown
// type.
const std::string kBook =
    "<externalBook xmlns:r=\"" + kRel +
    "\" r:id=\"rId1\"><sheetNames><sheetName val=\"Jan\"/><sheetName val=\"Feb\"/></sheetNames>"
    "<definedNames><definedName name=\"Rate\" refersTo=\"Jan!$A$1\" sheetId=\"0\"/>"
    "</definedNames><sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>0.25"
    "</v></cell><cell r=\"B1\" t=\"STR\"><v>text</v></cell><cell r=\"C1\" t=\"odd\"><v>1</v>"
    "</cell></row></sheetData><sheetData sheetId=\"1\" refreshError=\"1\"/></sheetDataSet>"
    "</externalBook>";

// First the objects are checked, then the saved text, which shows the normalised form: the type
// "STR" is read regardless of case and written as "str".
TEST(ExternalLinkPart, BookReadsInDocumentOrderAndWritesBack) {
    TLink l("<externalLink xmlns=\"" + kMain + "\">" + kBook + "</externalLink>");
    EXPECT_TRUE(l.Reports.empty());
    const xlink::TCT_ExternalBook& b = l.Doc.ExternalLink().FExternalBook;
    // Available tells whether the book was present in the part; without it the lists indexed below
    // would be empty.
    ASSERT_TRUE(b.Available());
    EXPECT_EQ(b.FR_Id, "rId1");
    ASSERT_EQ(b.FSheetNames.FSheetNameVrkList.Count(), 2);
    EXPECT_EQ(b.FSheetNames.FSheetNameVrkList[1]->FVal, "Feb");
    const auto& cells = b.FSheetDataSet.FSheetDataVrkList[0]->FRowVrkList[0]->FCellVrkList;
    ASSERT_EQ(cells.Count(), 3);
    // A1 has no t attribute and gets the number type; its value is kept as the text "0.25", not
    // converted.
    EXPECT_EQ(cells[0]->FT, xlink::stectN);
    EXPECT_EQ(cells[0]->FV, "0.25");
    EXPECT_EQ(cells[1]->FT, xlink::stectStr); // letter case ignored
    EXPECT_EQ(cells[2]->FT, xlink::stectB);   // unknown: the first value
    EXPECT_TRUE(b.FSheetDataSet.FSheetDataVrkList[1]->FRefreshError);
    std::string out = l.Save();
    EXPECT_TRUE(Has(out, "<definedName name=\"Rate\" refersTo=\"Jan!$A$1\" sheetId=\"0\"/>"))
        << out;
    EXPECT_TRUE(Has(out, "<cell r=\"B1\" t=\"str\"><v>text</v></cell>")) << out;
    EXPECT_TRUE(Has(out, "<sheetData sheetId=\"1\" refreshError=\"1\"/>")) << out;
}

// Prefixes are matched by the namespace they stand for, not by their letters. On writing they are
// replaced: "x:" elements become unprefixed ones under a default namespace, and "rel:id" becomes
// "r:id".
TEST(ExternalLinkPart, AnyPrefixOfTheNamespacesReads) {
    // The root under a prefix, r:id under another prefix of the relationships namespace.
    TLink l("<x:externalLink xmlns:x=\"" + kMain + "\" xmlns:rel=\"" + kRel +
            "\"><x:externalBook rel:id=\"rId7\"><x:sheetNames><x:sheetName val=\"A\"/>"
            "</x:sheetNames></x:externalBook><x:oleLink rel:id=\"rId8\" progId=\"Word.Doc\">"
            "<x:oleItems><x:oleItem name=\"_1\" advise=\"1\"/></x:oleItems></x:oleLink>"
            "</x:externalLink>");
    EXPECT_TRUE(l.Reports.empty()) << l.Reports[0];
    const xlink::TCT_ExternalLink& x = l.Doc.ExternalLink();
    EXPECT_EQ(x.FExternalBook.FR_Id, "rId7");
    EXPECT_EQ(x.FOleLink.FR_Id, "rId8");
    EXPECT_EQ(x.FOleLink.FOleItems.FOleItemVrkList.Count(), 1);
    std::string out = l.Save();
    EXPECT_TRUE(Has(out, "xmlns:r=\"" + kRel + "\"")) << out;
    EXPECT_TRUE(Has(out, "<externalBook r:id=\"rId7\">")) << out;
    EXPECT_TRUE(Has(out, "<oleLink r:id=\"rId8\" progId=\"Word.Doc\"><oleItems><oleItem "
                         "name=\"_1\" advise=\"1\"/></oleItems></oleLink>"))
        << out;
}

// A default namespace bound elsewhere than the root's is not kept: the unprefixed elements
// written stay in the SpreadsheetML namespace and read again.
TEST(ExternalLinkPart, ADefaultNamespaceBoundElsewhereIsNotKept) {
    // The default namespace here is the relationships one and the elements carry x. The writer
    // uses no prefix for elements, so keeping that default would move externalBook and its
    // children out of the main namespace.
    TLink l("<x:externalLink xmlns:x=\"" + kMain + "\" xmlns=\"" + kRel +
            "\"><x:externalBook xmlns:r=\"" + kRel +
            "\" r:id=\"rId1\"><x:sheetNames><x:sheetName val=\"S\"/></x:sheetNames>"
            "</x:externalBook></x:externalLink>");
    const std::string out = l.Save();
    EXPECT_FALSE(Has(out, "xmlns=\"" + kRel + "\"")) << out;
    EXPECT_TRUE(Has(out, "<externalLink xmlns=\"" + kMain + "\"")) << out;
    TLink again(out);
    EXPECT_TRUE(again.Doc.ExternalLink().FExternalBook.Available()) << out;
    // Saving what was just saved and read must change nothing, which shows that the written
    // namespaces are read back with the same meaning.
    EXPECT_EQ(again.Save(), out);
}

// A fuzz input: the top element's prefix is not declared and the default namespace is bound
// twice, the second time to nothing; an empty default namespace must not be written back.
TEST(ExternalLinkPart, AnEmptyDefaultNamespaceIsNotKept) {
    // Neither x nor r is bound to a namespace in this input, yet the load has to finish without an
    // exception for the test to go on.
    TLink l("<x:externalLink xmlnlLs:x=\"" + kMain +
            "\" xmlns=\"http://scrmats.org/sphemas.openxmlformats.org/officeDocument/2006/"
            "relationshipsmain\" xmlns=\"\"><x:externalBook r:id=\"rId1\"><x:sheetNames>"
            "<x:sheetName val=\"S\"/></x:sheetNames></x:externalBook></x:externalLink>");
    const std::string out = l.Save();
    EXPECT_FALSE(Has(out, "xmlns=\"\"")) << out;
    TLink again(out);
    // Only the stability of the text is asked for here, not that the book survived, since the
    // input's prefixes have no declared meaning.
    EXPECT_EQ(again.Save(), out);
}

// One root holds both a book and a DDE link, and both have to be kept: reading the second must not
// discard the first.
TEST(ExternalLinkPart, DdeValuesAndBothLinksKept) {
    TLink l("<externalLink xmlns=\"" + kMain + "\">" + kBook +
            "<ddeLink ddeService=\"srv\" ddeTopic=\"top\"><ddeItems><ddeItem><values rows=\"2\" "
            "cols=\"1\"><value t=\"str\"><val>a</val></value><value><val>2</val></value>"
            "</values></ddeItem></ddeItems></ddeLink></externalLink>");
    EXPECT_TRUE(l.Reports.empty());
    const xlink::TCT_ExternalLink& x = l.Doc.ExternalLink();
    ASSERT_TRUE(x.FExternalBook.Available());
    ASSERT_TRUE(x.FDdeLink.Available());
    const auto* item = x.FDdeLink.FDdeItems.FDdeItemVrkList[0];
    // The ddeItem in the input has no name attribute; it reads as "0", and this name is also
    // written out below.
    EXPECT_EQ(item->FName, "0");
    const auto& values = item->FValues.FValueVrkList;
    ASSERT_EQ(values.Count(), 2);
    EXPECT_EQ(values[0]->FT, xlink::stdvtStr);
    EXPECT_EQ(values[1]->FT, xlink::stdvtN); // nothing of the value before
    std::string out = l.Save();
    // The piece begins with the book's end tag, which fixes the DDE link directly behind it. The
    // second value is written without t because its type is the number type, the one a missing t
    // stands for.
    EXPECT_TRUE(Has(out,
                    "</externalBook><ddeLink ddeService=\"srv\" ddeTopic=\"top\">"
                    "<ddeItems><ddeItem name=\"0\"><values rows=\"2\" cols=\"1\"><value t=\"str\">"
                    "<val>a</val></value><value><val>2</val></value></values>"))
        << out;
}

TEST(ExternalLinkPart, WritersLinkAndEmptyLink) {
    xlink::TVRKDocXLink doc;
    rtl::TMemoryStream empty;
    // A document in which nothing has been set saves as the XML declaration alone, with no root
    // element.
    doc.SaveToStream(empty);
    EXPECT_EQ(Plain(empty.DataString()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    // The same document is filled after the empty save, so that save must leave it usable.
    xlink::TCT_ExternalLink& x = doc.ExternalLink();
    x.FExternalBook.FR_Id = "rId1";
    auto* name = x.FExternalBook.FDefinedNames.FDefinedNameVrkList.Add();
    name->FName = "First";
    name->FSheetId = 0; // the first sheet: written, not taken for a workbook name
    // No sheet id is set on this entry and no type on its cell: the expected text has sheetId="0"
    // all the same, but no t attribute.
    auto* data = x.FExternalBook.FSheetDataSet.FSheetDataVrkList.Add();
    auto* row = data->FRowVrkList.Add();
    // The row number is set by hand to match the cell's reference A1; the expected output shows
    // both as given.
    row->FR = 1;
    auto* cell = row->FCellVrkList.Add();
    cell->FR = "A1";
    cell->FV = "7";
    rtl::TMemoryStream s;
    doc.SaveToStream(s);
    std::string out = Plain(s.DataString());
    // The book's r:id needs the relationships namespace, so the root must declare the r prefix
    // even though no input ever supplied one.
    EXPECT_TRUE(Has(out, "<externalLink xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                             "\"><externalBook r:id=\"rId1\"><definedNames><definedName "
                             "name=\"First\" sheetId=\"0\"/></definedNames><sheetDataSet>"
                             "<sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>7</v>"))
        << out;
    // A stray end tag after the root is malformed XML: the load stops with an error.
    EXPECT_ANY_THROW(TLink("<externalLink xmlns=\"" + kMain + "\"/></externalLink>"));
}

} // namespace
