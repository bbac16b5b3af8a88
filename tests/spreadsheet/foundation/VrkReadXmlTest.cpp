// The streaming reader: callbacks, names and hashes, text decoding, chunk boundaries, stop and
// resume, and the errors of malformed input.
#include "tests/spreadsheet/foundation/XmlTestUtil.h"

#include "spreadsheet/foundation/vrkPUtils.h"

#include <gtest/gtest.h>

TEST(VrkReadXml, ReportsTagsTextAndComments) {
    TRecorder r;
    // The byte order mark and the white space around the root cause no callbacks, and an empty
    // element such as "a" gives both a begin and an end.
    EXPECT_EQ(r.Read("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                     "<x:row r=\"1\"><c>12</c><!-- x --><a/><b k='v'/></x:row>\r\n\r\n"),
              "D xml\nB x:row r=1\nB c [12]\nE c\nC  x \nB a\nE a\nB b k=v\nE b\nE x:row\n");
}

TEST(VrkReadXml, NamesPrefixesAndHashes) {
    // Namespace gives the prefix as written, not the address it is bound to.
    struct TNames : TVrkReadXML {
        std::string seen;
        void BeginTag() override {
            seen += Namespace() + "|" + Tag() + "|" + QName() + "|" + std::to_string(QNameHashA()) +
                    ";";
        }
    } r;
    rtl::TMemoryStream s(std::string("<x:row r=\"1\"><c>1</c></x:row>"));
    r.LoadFromStream(&s);
    EXPECT_EQ(r.seen, "x|row|x:row|" + std::to_string(CalcHash_A("x:row")) + ";|c|c|99;");
    r.seen.clear();
    // Now QName and its hash leave out the prefix, while Namespace still gives it. The hash of
    // "row" is 114 + 111 + 119 = 344.
    r.SkipNamespace = true;
    // The first read left the stream at its end, so it has to be rewound.
    s.SetPosition(0);
    r.LoadFromStream(&s);
    EXPECT_EQ(r.seen, "x|row|row|344;|c|c|99;");
}

TEST(VrkReadXml, DecodesTextAndAttributeValues) {
    TRecorder r;
    // In the log, text stands in brackets after its element and attributes as name=value. The
    // cases also fix what stays undecoded: unknown entities, a bare "&", and "_x0041_" in an
    // attribute. Two surrogate escapes in a row join into one character, while a lone one becomes
    // the replacement character U+FFFD, as does a byte that is not valid UTF-8.
    struct {
        const char* xml;
        const char* log;
    } cases[] = {
        {"<t>a &amp; b &lt;c&gt; &#65;&#x42;&#xE9; _x0009_ _x0041_</t>",
         "B t [a & b <c> AB\xC3\xA9 \t A]\nE t\n"},
        // Every "_xHHHH_" is an escape; "_x005F_" the underscore, so "_x005F_x0009_" is text.
        {"<t>_x0041__x0042_ _x005F_x0009_ _x00e9_ _xD83D__xDE00_ _xD83D_ _x004_ _x00G1_</t>",
         "B t [AB _x0009_ \xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD _x004_ _x00G1_]\nE t\n"},
        {"<t v=\"_x0041_\"/>", "B t v=_x0041_\nE t\n"},
        {"<t>&copy; &nbsp; a & b; c &amp</t>", "B t [&copy; &nbsp; a & b; c &amp]\nE t\n"},
        {"<t>&#x1F600;</t>", "B t [\xF0\x9F\x98\x80]\nE t\n"},
        {"<t>a<![CDATA[<b>&amp;</b>]]>c</t>", "B t [a<b>&amp;</b>c]\nE t\n"},
        {"<t>a\r\nb\rc</t>", "B t [a\nb\nc]\nE t\n"},
        {"<t v=\"a&amp;b&lt;&gt;&apos;&quot;\"/>", "B t v=a&b<>'\"\nE t\n"},
        {"<t v='&#10;x&#13;' w=\"a\r\nb\tc\"/>", "B t v=\nx\r w=a b c\nE t\n"},
        {"<t v=\"a & b\" w = 'x'/>", "B t v=a & b w=x\nE t\n"},
        {"<a><b/>tail</a>", "B a\nB b\nE b\nE a\n"},
        {"<t>\xC3\xA9\xFF</t>", "B t [\xC3\xA9\xEF\xBF\xBD]\nE t\n"},
    };
    // Line ends become a line feed in text but a space in attribute values, where only character
    // references such as "&#10;" keep a real line break. Text after a child element, like "tail",
    // is not reported.
    for (auto& c : cases)
        EXPECT_EQ(r.Read(c.xml), c.log) << c.xml;
}

TEST(VrkReadXml, LongNamesTextsAndManyAttributes) {
    std::string name(1000, 'n'), text(100000, 'x'), attrs;
    for (int i = 0; i < 600; ++i)
        attrs += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    TRecorder r;
    std::string log = r.Read("<" + name + attrs + ">" + text + "</" + name + ">");
    EXPECT_NE(log.find("a599=599 [" + text + "]"), std::string::npos);
    // The attributes of the last start tag can still be read after the document has ended.
    EXPECT_EQ(r.Attributes().Count(), 600);
}

TEST(VrkReadXml, AmpersandsWithoutSemicolonsDecodeInLinearTime) {
    // Each '&' once looked for a ';' to the end of the text: 1 MB of them took minutes.
    std::string text(1u << 20, '&');
    TRecorder r;
    std::string log = r.Read("<t v='" + text + "'>" + text + "</t>");
    // Every "&" comes back unchanged, once in the value and once in the text. The other 14
    // characters are the log's own: 6 for "B t v=", 2 before the text, 2 after it and 4 for the
    // end line.
    EXPECT_EQ(log.size(), 2 * text.size() + 14);
}

TEST(VrkReadXml, SameCallbacksWhateverTheReadSize) {
    // The "/>" and ">" inside quoted values and text are there to catch a search for the end of a
    // tag that ignores its context.
    std::string xml = "<?xml version=\"1.0\"?><!-- head --><w:sheet xmlns:w=\"u\"><row r=\"1\">"
                      "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><f>A1&amp;\"/>\"</f><v>1.5</v>"
                      "</c></row><x a = \"/>\" b='>'/><t><![CDATA[x]]>y]]&gt;</t></w:sheet>";
    TRecorder whole;
    std::string expected = whole.Read(xml);
    // Small reads cut names, entities, comments and CDATA marks at different places; a step of 1
    // cuts between all bytes.
    for (std::size_t step = 1; step < 20; ++step) {
        TRecorder r;
        TTrickleStream s(xml, step);
        r.LoadFromStream(&s);
        EXPECT_EQ(r.Log, expected) << "read size " << step;
    }
}

TEST(VrkReadXml, StopAndResumeAfterEveryEndTag) {
    std::string xml = "<s><row r=\"1\"><c>1</c><c/></row><row r=\"2\"><c>2</c></row></s>";
    TRecorder whole;
    std::string expected = whole.Read(xml);
    // A step of 3 makes a resumed read fetch more input, while 1000 is longer than the document,
    // so resuming has to go on from what is already buffered.
    for (std::size_t step : {std::size_t(3), std::size_t(1000)}) {
        TRecorder r;
        r.StopAfterEveryEnd = true;
        TTrickleStream s(xml, step);
        r.LoadFromStream(&s);
        int calls = 1;
        std::string before;
        // The end is recognised by a call that adds nothing to the log.
        while (r.Log != before) {
            before = r.Log;
            // A null stream with true goes on with the stream of the first call, from where the
            // reader stopped.
            r.LoadFromStream(nullptr, true);
            ++calls;
        }
        EXPECT_EQ(r.Log, expected);
        // There are six end tags, the one of the empty "c" included.
        EXPECT_EQ(calls, 7); // one stop per end tag but the last, then the end, then nothing
    }
}

TEST(VrkReadXml, AbortStopsUntilClear) {
    struct TAbort : TRecorder {
        void BeginTag() override {
            // Logged before aborting, so the log shows that the callback ran and nothing after it
            // did.
            TRecorder::BeginTag();
            Abort();
        }
    } r;
    // An aborted read returns normally: the open "a" is not reported as unclosed.
    EXPECT_EQ(r.Read("<a><b/></a>"), "B a\n");
    // The abort outlasts the call, so a reader used again without Clear gives no callbacks.
    EXPECT_EQ(r.Read("<a><b/></a>"), "");
    r.Clear();
    EXPECT_EQ(r.Read("<a><b/></a>"), "B a\n");
}

TEST(VrkReadXml, MalformedInputFailsWithPosition) {
    struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<a>", "Unexpected end of file in XML: element \"a\" is not closed"},
        {"<a></b>", "End tag \"b\" does not match start tag \"a\""},
        {"</a>", "End tag \"a\" without a start tag"},
        {"<a b=\"1></a>", "Unexpected end of file in XML"},
        {"<a b></a>", "Attribute \"b\" has no value"},
        {"<a b=1></a>", "Expected a quote"},
        {"<a b='1'c='2'/>", "Expected white space between attributes"},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
         "A document type declaration (DOCTYPE) is not allowed"},
        {"<a/>x", "Text outside the root element"},
        {"<a>&#xD800;</a>", "Invalid character reference \"&#xD800;\""},
        {"<a v='&#0;'/>", "Invalid character reference \"&#0;\""},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
         "Unsupported encoding of xml: \"ISO-8859-1\". Must be utf-8"},
        {"<a>\n<b><!-- x", "Unexpected end of file in XML"},
        {"< a/>", "Invalid element name"},
        {"<a><:b/></a>", "Invalid element name"}, // was kept and written back unreadable
        {"<a:/>", "Invalid element name"},
        {"<a xmlns:='urn:x'/>", "Invalid attribute name"}, // would rebind the default namespace
        {"<a b:='1'/>", "Invalid attribute name"},
        {"<a><![CDATA[x</a>", "Unterminated CDATA section"},
        {"<!x>", "Invalid markup \"<!\""},
    };
    for (auto& c : cases) {
        // A new reader for each case, so that no state left by a failed read reaches the next one.
        TRecorder r;
        try {
            r.Read(c.xml);
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const EVrkXmlError& e) {
            std::string what = e.what();
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the expected text; the position follows it.
            EXPECT_EQ(what.rfind(c.message, 0), 0u) << what;
            EXPECT_NE(what.find("(line "), std::string::npos) << what;
        }
    }
    TRecorder r;
    try {
        r.Read("<a>\n<b>\n</c>");
    } catch (const EVrkXmlError& e) {
        // Lines count from 1 and offsets from 0: the two tags and two line feeds before it take 8
        // bytes, so "</c>" starts at offset 8. The position is that of the faulty tag's start.
        EXPECT_NE(std::string(e.what()).find("(line 3, offset 8)"), std::string::npos) << e.what();
    }
}

TEST(VrkReadXml, NestingIsBounded) {
    std::string deep;
    // None of the tags is closed, so the depth has to be refused before the end of the input is
    // reached, or the error would be about an unclosed element.
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    TRecorder r;
    try {
        r.Read(deep);
        FAIL();
    } catch (const EVrkXmlError& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 256"), std::string::npos);
    }
}

TEST(VrkReadXml, ConstructsLargerThanTheBoundFail) {
    TRecorder r;
    // The bound is 65536 bytes: a text of 60000 fits and one of 300000 does not.
    r.MaxConstruct = 64u << 10;
    std::string small = "<a>" + std::string(60000, 'x') + "</a>";
    // The 11 characters besides the text are the log's own: 5 before it, 2 after it and 4 for the
    // end line.
    EXPECT_EQ(r.Read(small).size(), 60000u + 11);
    try {
        r.Read("<a>" + std::string(300000, 'x') + "</a>");
        FAIL();
    } catch (const EVrkXmlError& e) {
        EXPECT_NE(std::string(e.what()).find("XML construct larger than 65536 bytes"),
                  std::string::npos)
            << e.what();
    }
}

TEST(VrkReadXml, RowCountsLineFeeds) {
    struct TRows : TVrkReadXML {
        std::string rows;
        // Row counts from zero, unlike the line in error messages: it is the number of line feeds
        // before the tag, so "c" after three of them gives 3.
        void BeginTag() override { rows += std::to_string(Row()) + " "; }
    } r;
    rtl::TMemoryStream s(std::string("<a>\n<b/>\n\n<c/></a>"));
    r.LoadFromStream(&s);
    EXPECT_EQ(r.rows, "0 1 3 ");
}
