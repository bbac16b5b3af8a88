// The XML document model: the tree, look-ups and parsing.
#include "platform/xml/XmlDoc.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Feeds short XML texts to TXmlDoc, or builds trees by hand, and checks nodes, attributes, written
// output and the position of parse errors. Parse and ParseError build a document just to see
// whether it raises, ElementText compares the written form, and DumpTree turns a tree into lines
// that can be compared. Parsing options and a preset encoding are set before SetText or
// LoadFromBytes, since they act on that call. Nodes belong to their document, so the tests keep it
// alive while they hold pointers and fetch the element again after a reload.
void Parse(std::string_view AText) {
    TXmlDoc doc;
    doc.SetText(AText);
}

} // namespace

// TXmlDoc is not movable; parse in place through this helper instead.
#define PARSE(doc, text)                                                                           \
    TXmlDoc doc;                                                                                   \
    doc.SetText(text)

TEST(XmlModel, NewDocumentHoldsOnlyTheDeclaration) {
    TXmlDoc doc;
    // The test stops here if the list is empty, because item 0 is read next.
    ASSERT_EQ(doc.ChildNodes().Count(), 1);
    TXmlNode* decl = doc.ChildNodes()[0];
    EXPECT_EQ(decl->Name, "xml");
    EXPECT_EQ(decl->NodeType, ntXmlDecl);
    EXPECT_EQ(decl->AttributeList.AsString(), " version=\"1.0\" encoding=\"utf-8\"");
    EXPECT_EQ(doc.Encoding(), "utf-8");
    EXPECT_EQ(doc.DocumentElement(), nullptr);
    EXPECT_EQ(decl->NextSibling(), nullptr); // inserted without parent
}

TEST(XmlModel, ClearDropsTheDeclarationAndSettersMakeANewOne) {
    TXmlDoc doc;
    doc.Clear();
    // Clear also removes the declaration a new document starts with, so there is no encoding to
    // report and the answer is an empty string.
    EXPECT_EQ(doc.Encoding(), "");
    EXPECT_EQ(doc.ChildNodes().Count(), 0);
    // Setting one field when there is no declaration creates a whole one: version and encoding get
    // their defaults, and standalone follows them.
    doc.SetStandAlone("yes");
    EXPECT_EQ(doc.Header()->AttributeList.AsString(),
              " version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"");
}

TEST(XmlModel, FindChildAndFindPath) {
    PARSE(doc, "<a><b><c>t</c></b><x/><x>2</x></a>");
    TXmlNode* a = doc.DocumentElement();
    ASSERT_NE(a, nullptr);
    // FindChild starts above the document element, so a path begins with that element's own name.
    // The path b alone finds nothing, because b lies one level further down.
    EXPECT_EQ(doc.FindChild("a/b"), a->ChildNodes[0]);
    EXPECT_EQ(doc.FindChild("a/b/c")->Text, "t");
    // An empty step matches no node, whether the path starts with a slash, has two in a row or is
    // empty altogether.
    for (const char* miss : {"a//b", "/a", "", "a/q", "b"})
        EXPECT_EQ(doc.FindChild(miss), nullptr) << miss;

    EXPECT_EQ(a->FindPath(""), nullptr);
    // FindPath starts at the children of a. Two of them are named x, and the first, at index 1, is
    // returned; a slash at the end of the path makes no difference.
    EXPECT_EQ(a->FindPath("x"), a->ChildNodes[1]);
    EXPECT_EQ(a->FindPath("x/"), a->ChildNodes[1]);
    EXPECT_EQ(a->FindPathTextDef("b/c"), "t");
    // A path without a match gives an empty text instead of an error, so a caller cannot tell it
    // from an element that has no text.
    EXPECT_EQ(a->FindPathTextDef("b/z"), "");
}

TEST(XmlModel, CaseInsensitiveOption) {
    TXmlDoc doc;
    // AddChild returns the new node, so the chain leaves n at name, the child of root.
    TXmlNode* n = doc.AddChild("root")->AddChild("name");
    n->SetAttribute("id", "1");
    TXmlNode* root = doc.DocumentElement();
    EXPECT_EQ(root->Find("NAME"), nullptr);
    // While names are compared exactly, ID does not match id and becomes a second attribute.
    n->SetAttribute("ID", "2");
    EXPECT_EQ(n->AttributeList.Count(), 2);

    // The option acts on nodes that already exist: the search that gave nullptr above now finds n.
    doc.Options.Include(doCaseInsensitive);
    EXPECT_EQ(root->Find("NAME"), n);
    // Delete and SetAttribute now ignore case as well. Of the pair id=1 and ID=2 a single
    // attribute is left, spelled ID with the value 3, and GetAttr finds it under either spelling.
    n->AttributeList.Delete("ID");
    n->SetAttribute("ID", "3");
    ASSERT_EQ(n->AttributeList.Count(), 1);
    EXPECT_EQ(n->AttributeList[0]->Name, "ID");
    EXPECT_EQ(n->GetAttr("id"), "3");
    // This form of Find also asks for an attribute with a given value, and the set in braces
    // limits the search to the listed node kinds.
    EXPECT_EQ(root->Find("name", "id", "3", {ntElement}), n);
}

TEST(XmlModel, FindDefaultReadsElementChildrenOnly) {
    PARSE(doc, "<r><n>1.5</n><s>abc</s><!--t--><e> -2e3 </e></r>");
    TXmlNode* r = doc.DocumentElement();
    // With a number as default the child's text is converted. Text that is no number, such as abc,
    // gives the default, while blanks around a number are accepted, so the text of e reads as
    // -2000.
    EXPECT_DOUBLE_EQ(r->FindDefault("n", 7.0), 1.5);
    EXPECT_DOUBLE_EQ(r->FindDefault("s", 7.0), 7.0);
    EXPECT_DOUBLE_EQ(r->FindDefault("e", 7.0), -2000.0);
    EXPECT_DOUBLE_EQ(r->FindDefault("t", 7.0), 7.0); // a comment does not count
    // The type of the default picks the overload: with a string the text is returned as it stands,
    // so abc falls back to 7.0 above but is a result here.
    EXPECT_EQ(r->FindDefault("s", "d"), "abc");
    EXPECT_EQ(r->FindDefault("q", "d"), "d");
    // The variable starts with a known text to show that a failed look-up leaves the caller's
    // value alone.
    std::string text = "unchanged";
    EXPECT_FALSE(r->ChildNodes.TryFindText("q", text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(r->ChildNodes.TryFindText("s", text));
    EXPECT_EQ(text, "abc");
}

TEST(XmlModel, AttributeFindDefaultIsTrueOnlyForOne) {
    PARSE(doc, "<r a='1' b='true' c='0'/>");
    const TXmlAttributeList& l = doc.DocumentElement()->AttributeList;
    // A present attribute is true when its value is 1 and false for the other values tried here,
    // even the word true. The default counts when the attribute is absent, as for z; b and c give
    // false although their default is true.
    EXPECT_TRUE(l.FindDefault("a", false));
    EXPECT_FALSE(l.FindDefault("b", true));
    EXPECT_FALSE(l.FindDefault("c", true));
    EXPECT_TRUE(l.FindDefault("z", true));
}

TEST(XmlModel, ListNavigationAndRangeErrors) {
    PARSE(doc, "<r><a/><b/><c/></r>");
    TXmlNode* r = doc.DocumentElement();
    TXmlNode* b = r->ChildNodes[1];
    EXPECT_EQ(b->NextSibling()->Name, "c");
    EXPECT_EQ(b->PreviousSibling()->Name, "a");
    EXPECT_EQ(r->LastChild()->NextSibling(), nullptr);
    // Passing nullptr asks for the item after nothing, which is the first one, so a walk through
    // the list can start with the same call that continues it.
    EXPECT_EQ(r->ChildNodes.NextSibling(nullptr)->Name, "a");
    // On a node without children LastChild answers nullptr but FirstChild raises, so a caller must
    // check for children before asking for the first.
    EXPECT_EQ(b->LastChild(), nullptr);
    EXPECT_THROW(b->FirstChild(), EXmlError);
    EXPECT_THROW(r->ChildNodes.Get(3), EXmlError);
    // The list has three items, so 3 is already too high for Get, and 4 lies beyond the end for
    // Insert.
    EXPECT_THROW(r->ChildNodes.Insert("x", 4), EXmlError);
    // Blanks around a name are removed before the node is made, and the new node gets r as its
    // parent.
    TXmlNode* ins = r->InsertChild(" x ", 0);
    EXPECT_EQ(ins->Name, "x");
    EXPECT_EQ(ins->Parent, r);
    auto found = r->FindNodes("b");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], b);
    // Three parsed children and the inserted one make four; the refused Insert above added
    // nothing.
    EXPECT_EQ(r->ChildNodes.Count(), 4);

    TXmlDoc built;
    // Without this Clear the output below would start with the declaration of a new document.
    built.Clear();
    TXmlNode* top = built.SetDocumentElement(built.CreateNode(" top ", ntElement));
    EXPECT_EQ(top->Name, "top");
    EXPECT_EQ(top->Parent, built.Root());
    EXPECT_EQ(built.DocumentElement(), top);
    EXPECT_EQ(built.GetText(), "<top/>");
}

// ---- parsing ----

TEST(XmlParse, ElementTextAndTextNodesAreUnescaped) {
    PARSE(doc, "<a>x &amp; y<b/>p &lt;q&gt; &#229;&#xE5;&#XE5;</a>");
    TXmlNode* a = doc.DocumentElement();
    // Text before the first child is stored in the element itself, while text after a child
    // becomes an ntText node. So a has two children here: b and the text that follows it.
    EXPECT_EQ(a->Text, "x & y");
    ASSERT_EQ(a->ChildNodes.Count(), 2);
    EXPECT_EQ(a->ChildNodes[1]->NodeType, ntText);
    // A hexadecimal reference needs a small x; the form with a capital X is not taken as a
    // reference and stays in the text.
    EXPECT_EQ(a->ChildNodes[1]->Text, "p <q> åå&#XE5;");
}

TEST(XmlParse, UnescapeTable) {
    // Replaced text is not read again, which is why &amp;lt; gives &lt; and not a bare less-than
    // sign. Whatever is no valid reference is kept character by character: unknown names,
    // character zero, surrogates such as D800 and values above 10FFFF.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&amp;lt;", "&lt;"},
        {"&#229;&#xe5;&#x20AC;", "åå€"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&foo; & &#; &#0; &#xD800; &#x110000; &#12a;",
         "&foo; & &#; &#0; &#xD800; &#x110000; &#12a;"},
        {"a&b", "a&b"},
        {"&", "&"},
        {"&#0000000229;", "å"},               // eleven characters between & and ;
        {"&#00000000229;", "&#00000000229;"}, // twelve: longer than any reference
        {"&&amp;&#229&#229;", "&&&#229å"},    // an unfinished reference before a real one
        {"x&amp;", "x&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TXmlDoc::Unescape(c.in), c.out) << c.in;
}

TEST(XmlParse, WhitespaceOnlyText) {
    {
        PARSE(doc, " \n<a>  </a>\n ");
        // Blank text is dropped both inside the element and around it, so the element is the sole
        // top-level node.
        EXPECT_EQ(doc.DocumentElement()->Text, "");
        EXPECT_EQ(doc.ChildNodes().Count(), 1);
    }
    TXmlDoc doc;
    // The setting acts while text is parsed, so it has to come before SetText.
    doc.SetPreserveWhitespace(true);
    doc.SetText("<a>  </a>");
    EXPECT_EQ(doc.DocumentElement()->Text, "  ");
}

TEST(XmlParse, AttributesQuotesAndBareNames) {
    PARSE(doc, "<a  href='x' c=\"y\" d\te = \"v>w\"/>");
    TXmlNode* a = doc.DocumentElement();
    EXPECT_EQ(a->Name, "a");
    ASSERT_EQ(a->AttributeList.Count(), 4);
    EXPECT_EQ(a->GetAttr("href"), "x");
    EXPECT_EQ(a->GetAttr("c"), "y");
    EXPECT_EQ(a->AttributeList[2]->Name, "d");
    // A name without a value is kept as an attribute of its own kind, so it can be written back
    // bare and be told apart from one with an empty value.
    EXPECT_EQ(a->AttributeList[2]->AttributeType, atSingle);
    EXPECT_EQ(a->GetAttr("e"), "v>w"); // a quoted > does not end the tag
    PARSE(doc2, "<a\tb='1&amp;2&#10;'/>");
    EXPECT_EQ(doc2.DocumentElement()->Name, "a");
    EXPECT_EQ(doc2.DocumentElement()->GetAttr("b"), "1&2\n");
    // A value is written whole, also past a NUL byte in it.
    PARSE(doc3, std::string("<a b='x\0y'/>", 12));
    // The explicit lengths 12 and 8 carry the NUL into both strings, since a plain literal would
    // end at it. AsString writes double quotes although the input had single ones.
    EXPECT_EQ(doc3.DocumentElement()->AttributeList.AsString(), std::string(" b=\"x\0y\"", 8));
}

TEST(XmlParse, DeclarationsCommentsCDataAndInstructions) {
    PARSE(doc, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" [ <!ENTITY e \"a>]b\"> ]>\n"
               "<!-- c1 -->\n<?foo a='1'?>\n"
               "<svg><style><![CDATA[p > q {}]]></style><!--x--><g/></svg>");
    const TXmlNodeList& top = doc.ChildNodes();
    // The five are the declaration, the DOCTYPE, the comment, the instruction and svg. The line
    // breaks between them leave no nodes.
    ASSERT_EQ(top.Count(), 5);
    EXPECT_EQ(doc.Header(), top[0]);
    EXPECT_EQ(top[0]->AttributeList.AsString(), " version=\"1.0\" encoding=\"utf-8\"");
    EXPECT_EQ(top[1]->NodeType, ntDocType);
    // The > and ] inside the quoted entity value do not end the DOCTYPE, so its text runs from the
    // keyword to the last >.
    EXPECT_EQ(top[1]->Text, " svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" [ <!ENTITY e \"a>]b\"> ]");
    EXPECT_EQ(top[2]->NodeType, ntComment);
    EXPECT_EQ(top[2]->Text, " c1 ");
    EXPECT_EQ(top[3]->NodeType, ntProcessingInstr);
    EXPECT_EQ(top[3]->Name, "foo");
    // Without doParseProcessingInstr the text keeps the whole instruction, its name included, and
    // no attributes are made from it.
    EXPECT_EQ(top[3]->Text, "foo a='1'");
    EXPECT_EQ(top[3]->AttributeList.Count(), 0);
    TXmlNode* svg = doc.DocumentElement();
    ASSERT_EQ(svg, top[4]);
    ASSERT_EQ(svg->ChildNodes.Count(), 3);
    EXPECT_EQ(svg->ChildNodes[0]->ChildNodes[0]->NodeType, ntCData);
    EXPECT_EQ(svg->ChildNodes[0]->ChildNodes[0]->Text, "p > q {}");
    EXPECT_EQ(svg->ChildNodes[2]->Name, "g");

    TXmlDoc withPI;
    // The option must be set before parsing. It turns content that reads as attributes into an
    // attribute list and leaves the text empty.
    withPI.Options.Include(doParseProcessingInstr);
    withPI.SetText("<?foo a='1'?><?php $a = 1; ?><?XML version='1.0'?><r/>");
    TXmlNode* pi = withPI.ChildNodes()[0];
    EXPECT_EQ(pi->GetAttr("a"), "1");
    EXPECT_EQ(pi->Text, "");
    // Content that does not read as attributes is kept as text, with the name at its start,
    // instead of raising an error.
    EXPECT_EQ(withPI.ChildNodes()[1]->Text, "php $a = 1; ");
    // The name xml is recognised in capitals too, and Header finds the declaration although two
    // instructions stand before it.
    EXPECT_EQ(withPI.Header(), withPI.ChildNodes()[2]);

    // The DOCTYPE keyword is accepted in small letters as well, as HTML files write it.
    PARSE(html, "<!doctype html><r/>");
    EXPECT_EQ(html.ChildNodes()[0]->NodeType, ntDocType);
    EXPECT_EQ(html.ChildNodes()[0]->Text, " html");
}

TEST(XmlParse, DocumentElementIsTheFirstTopLevelElement) {
    // Comments on either side are top-level nodes as well, so the document element is found by its
    // kind and not by taking the first node.
    PARSE(doc, "<!--c--><a/><!--d-->");
    EXPECT_EQ(doc.DocumentElement()->Name, "a");
    EXPECT_EQ(doc.Header(), nullptr); // parsing replaces the declaration of a new document
    PARSE(empty, "  ");
    EXPECT_EQ(empty.DocumentElement(), nullptr);
    EXPECT_EQ(empty.ChildNodes().Count(), 0);
}

TEST(XmlParse, MalformedInputRaisesWithPosition) {
    // Lines and columns count from 1, and columns count characters, not bytes: in the case with å,
    // ö and ä the last tag follows six bytes but four characters, which gives column 5. An element
    // without an end tag is reported where the input ends, column 4 for <a>, while an unclosed
    // comment or tag is reported where it starts.
    struct Case {
        std::string in;
        const char* message;
        int line, column;
    } cases[] = {
        {"<a>", "Element <a> is not closed", 1, 4},
        {"<a><b></a></b>", "End tag </a> does not match <b>", 1, 7},
        {"</x><a/>", "Unexpected end tag </x>", 1, 1},
        {"<a>\n  <b c='1' d=2/></a>", "Quoted value expected for attribute \"d\"", 2, 14},
        {"<a b='1/>", "Value of attribute \"b\" is not closed", 1, 6},
        {"<a b='1'", "Tag <a> is not closed", 1, 1},
        {"<a/ >", "'>' expected after '/'", 1, 3},
        {"<a =\"1\"/>", "Attribute name expected", 1, 4},
        {"<>", "Element name expected", 1, 2},
        {"<a></a b>", "'>' expected in end tag", 1, 8},
        {"<r><!-- x", "Comment is not closed", 1, 4},
        {"<a><![CDATA[x</a>", "CDATA section is not closed", 1, 4},
        {"<?xml version='1.0'", "Processing instruction is not closed", 1, 1},
        {"<?xml version=1?><a/>", "Quoted value expected for attribute \"version\"", 1, 15},
        {"<!DOCTYPE x [ <!ENTITY a '>'> <a/>", "DOCTYPE declaration is not closed", 1, 1},
        {"hi<a/>", "Text outside the document element", 1, 1},
        {"<a/>x", "Text outside the document element", 1, 5},
        {"<a><!FOO></a>", "Unknown markup declaration", 1, 4},
        {"<å>ö<ä", "Tag <ä> is not closed", 1, 5},
        {"<a/><b/>", "Second document element <b>", 1, 5},
        {"<a></a>\n<b></b>", "Second document element <b>", 2, 1},
        {"<a b='1' c='2' b='3'/>", "Attribute \"b\" given twice in <a>", 1, 1},
        {std::string("<a><\0/></a>", 10), "Element name expected", 1, 5},
        {std::string("<a><b\0c/></a>", 13), "Element name expected", 1, 5},
        {"<a><b\x01/></a>", "Element name expected", 1, 5},
    };
    for (const Case& c : cases) {
        // A document per case keeps one failed parse from influencing the next.
        TXmlDoc doc;
        try {
            doc.SetText(c.in);
            // Reached when nothing was raised; without it such a case could pass the checks of
            // message and position unnoticed.
            ADD_FAILURE() << "no error for " << c.in;
        } catch (const EXmlParseError& e) {
            // The text of what() also carries the position in brackets after the message, so the
            // message is searched for and not compared as a whole.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.in << " -> " << e.what();
            EXPECT_EQ(e.Line(), c.line) << c.in;
            EXPECT_EQ(e.Column(), c.column) << c.in;
        }
        // A new document holds a declaration, so a count of 0 shows that a failed parse removes
        // that as well as the nodes read before the error.
        EXPECT_EQ(doc.ChildNodes().Count(), 0) << "a failed parse leaves an empty document";
    }
}

TEST(XmlParse, UnknownDeclaredEncodingIsRefused) {
    TXmlDoc doc;
    try {
        // LoadFromBytes has to decode and so depends on the declared name. One it does not know
        // raises an error instead of falling back to some other encoding.
        doc.LoadFromBytes("<?xml version='1.0' encoding='klingon'?><a/>");
        ADD_FAILURE();
    } catch (const EXmlParseError& e) {
        EXPECT_STREQ(e.what(), "Unsupported encoding \"klingon\" (line 1, column 1)");
    }
    // Text handed over as text is parsed whatever its declaration names.
    doc.SetText("<?xml version='1.0' encoding='klingon'?><a>ö</a>");
    EXPECT_EQ(doc.DocumentElement()->Text, "ö");
}

TEST(XmlParse, NestingDepthIsBounded) {
    std::string ok, deep;
    // A thousand open elements are within the limit, whereas a hundred times as many must end in
    // EXmlParseError and not in an exhausted call stack.
    for (int i = 0; i < 1000; ++i)
        ok += "<a>";
    for (int i = 0; i < 1000; ++i)
        ok += "</a>";
    EXPECT_NO_THROW(Parse(ok));
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_THROW(Parse(deep), EXmlParseError);
}

TEST(XmlParse, EncodingsByByteOrderMarkDeclarationAndPreset) {
    // The last byte, 0x80, is the euro sign in Windows-1252 but a control code in ISO-8859-1. The
    // case that declares ISO-8859-1 and still expects € therefore shows that this name is read as
    // Windows-1252.
    const std::string cp1252 = "\xC5\xE4\xF6\x80"; // Åäö€
    // The UTF-16 cases need an explicit length because their strings contain NUL bytes: two bytes
    // of mark and twenty units of two bytes make 42. The same text is given in both byte orders.
    struct Case {
        std::string bytes;
        const char* preset; // nullptr: a new document
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a t='" + cp1252 + "'>" + cp1252 +
             "</a>",
         nullptr},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a t='" + cp1252 + "'>" + cp1252 + "</a>",
         nullptr},
        {"<a t='" + cp1252 + "'>" + cp1252 + "</a>", "ANSI"},
        {"<a t='Åäö€'>Åäö€</a>", nullptr},
        {"\xEF\xBB\xBF<a t='Åäö€'>Åäö€</a>", nullptr},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><a t='Åäö€'>Åäö€</a>", nullptr},
        {"\xEF\xBB\xBF<a t='Åäö€'>Åäö€</a>", "ANSI"},          // the mark wins
        {"<a t='" + cp1252 + "'>" + cp1252 + "</a>", nullptr}, // not UTF-8: read as Windows-1252
        {std::string(
             "\xFF\xFE<\0a\0 "
             "\0t\0=\0'\0\xC5\0\xE4\0\xF6\0\xAC\x20'\0>\0\xC5\0\xE4\0\xF6\0\xAC\x20<\0/\0a\0>\0",
             42),
         nullptr},
        {std::string(
             "\xFE\xFF\0<\0a\0 "
             "\0t\0=\0'\0\xC5\0\xE4\0\xF6\x20\xAC\0'\0>\0\xC5\0\xE4\0\xF6\x20\xAC\0<\0/\0a\0>",
             42),
         nullptr},
    };
    for (const Case& c : cases) {
        TXmlDoc doc;
        // The preset stands in for a declaration the bytes do not have, so it must be set before
        // they are loaded.
        if (c.preset) doc.SetEncoding(c.preset);
        doc.LoadFromBytes(c.bytes);
        ASSERT_NE(doc.DocumentElement(), nullptr) << c.bytes;
        EXPECT_EQ(doc.DocumentElement()->Text, "Åäö€") << c.bytes;
        EXPECT_EQ(doc.DocumentElement()->GetAttr("t"), "Åäö€") << c.bytes;
    }
}

// Text of '&' without ';' once took time growing with the square of its length.
TEST(XmlParse, ManyAmpersandsWithoutSemicolonParse) {
    // The shift gives 1048576 characters. If every & searched the rest of such a text for a
    // semicolon, one pass would take about 2 to the power of 39 steps; here the text occurs twice,
    // as a value and as content.
    std::string amps(1 << 20, '&');
    PARSE(doc, "<a t='" + amps + "'>" + amps + "</a>");
    EXPECT_EQ(doc.DocumentElement()->Text, amps);
    EXPECT_EQ(doc.DocumentElement()->GetAttr("t"), amps);
}

// The check for well-formed UTF-8 walks ASCII in runs of 32 and 8 bytes; a character at any
// offset of those runs must be seen, and a malformed one read as Windows-1252.
TEST(XmlParse, Utf8CheckAtEveryOffset) {
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"\xC3\xA5", "å"},                        // two bytes
        {"\xE2\x82\xAC", "€"},                    // three bytes
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // four bytes
        {"\xE5", "å"},                            // a lone Windows-1252 byte
        {"\xC3", "Ã"},                            // a lead byte without its continuation
        {"\xC0\xAF", "À¯"},                       // an overlong form
        {"\x80", "€"},                            // a stray continuation byte
    };
    for (const Case& c : cases) {
        // Seventy neighbouring offsets are more than twice 32, so the character meets every
        // position within a run of 32 bytes, and of 8, at least twice. The tag before the padding
        // merely shifts the start by three.
        for (int at = 0; at < 70; ++at) {
            // The same padding follows the character, so its distance from the end of the input
            // changes along with its offset.
            std::string pad(std::size_t(at), 'x');
            PARSE(doc, "<a>" + pad + c.bytes + pad + "</a>");
            EXPECT_EQ(doc.DocumentElement()->Text, pad + c.text + pad) << c.text << " at " << at;
        }
    }
}

// Parsed nodes live in the document's memory, nodes added later on the heap; both kinds must
// mix freely, be deleted one by one, and go when the document is cleared or reloaded.
TEST(XmlModel, EditingAParsedTree) {
    // Forty characters are more than short-string storage usually holds, so the edits below have
    // to handle texts with memory of their own.
    const std::string longText(40, 't');
    TXmlDoc doc;
    doc.SetText("<r><a k='1' long='a value longer than fifteen bytes'>text</a><b/><c/></r>");
    TXmlNode* r = doc.DocumentElement();
    // From here the tree mixes both kinds of nodes: a parsed element gets an added child, which
    // gets an attribute and a child in turn.
    TXmlNode* added = r->ChildNodes[0]->AddChild("added-element-with-a-long-name");
    added->SetAttribute("key", longText);
    added->AddChild("x")->SetText(longText);
    // A parsed attribute gets a longer value, another one is deleted and a third is added without
    // a value, all in the same parsed list.
    r->ChildNodes[0]->SetAttribute("k", longText);
    r->ChildNodes[0]->AttributeList.Delete("long");
    r->ChildNodes[0]->AttributeList.Add("bare");
    // This removes b, so c moves from index 2 to 1 and is the node that gets y on the next line.
    r->ChildNodes.Delete(1);
    r->ChildNodes[1]->AddChild("y");
    // Inserting at the front moves the others up again, which makes a the node at index 1 in the
    // checks below.
    r->InsertChild("first", 0);
    // The output indents children by two blanks per level, but the first child of an element with
    // text follows that text directly, since a line break there would change it.
    EXPECT_EQ(doc.GetText(), "<r>\n  <first/>\n  <a k=\"" + longText +
                                 "\" bare>text<added-element-with-a-long-name key=\"" + longText +
                                 "\">\n      <x>" + longText +
                                 "</x>\n    </added-element-with-a-long-name>\n  </a>\n  <c>\n  "
                                 "  <y/>\n  </c>\n</r>");
    EXPECT_EQ(r->ChildNodes[1]->Document(), &doc);
    EXPECT_EQ(r->ChildNodes[1]->Parent, r);
    // Clear on a node empties that node and leaves it in its parent's list.
    r->ChildNodes[1]->Clear();
    EXPECT_EQ(r->ChildNodes[1]->ChildNodes.Count(), 0);

    // The reload drops the old tree, so r and added must not be used from here on; the element is
    // fetched again from the document.
    doc.SetText("<s>" + longText + "</s>"); // reload over the edited tree
    EXPECT_EQ(doc.DocumentElement()->Text, longText);
    doc.DocumentElement()->SetAttribute("k", longText);
    doc.Clear();
    EXPECT_EQ(doc.ChildNodes().Count(), 0);
    doc.SetText("<t/>");
    EXPECT_EQ(doc.DocumentElement()->Name, "t");
}

// Names and values repeat and are shared by the parser: texts that agree in their first
// bytes, their size or everything but one byte must each keep exactly their own characters,
// also next to the end of the input and when decoded from references.
TEST(XmlParse, SharedNamesAndValuesKeepEveryByte) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
    std::vector<std::string> texts;
    for (std::size_t n = 1; n <= 40; ++n) {
        std::string t = letters.substr(0, n);
        texts.push_back(t);
        // Each text of length n gets copies that differ in a single byte: in the middle, at the
        // end and on both sides of the 8 and 16 byte marks. A comparison that looks at just the
        // length or the first bytes would mix some of them up.
        for (std::size_t at : {std::size_t(0), n / 2, n - 1, std::size_t(7), std::size_t(8),
                               std::size_t(15), std::size_t(16), std::size_t(17)}) {
            // Short texts lack some of these positions; for n = 1 all of them are skipped.
            if (at >= n || at == 0) continue; // names start with a letter
            std::string u = t;
            // A capital Z does not occur in letters, so the copy really differs from the original.
            u[at] = 'Z';
            texts.push_back(u);
        }
    }
    std::string body;
    // Every text begins with the letter a, so as an attribute name it cannot equal k, which would
    // be refused as a name given twice.
    for (int round = 0; round < 2; ++round) // the second round meets every text again
        for (const std::string& t : texts)
            body += "<" + t + " " + t + "=\"" + t + "\" k=\"" + t + "&amp;\">" + t + "</" + t + ">";
    // The two last elements bring a long and a very short value close to the end of the input,
    // where reading a whole block of bytes would run past it.
    PARSE(doc, "<r>" + body + "<e v=\"" + texts.back() + "\"/><e v=\"ab\"/></r>");
    const TXmlNodeList& items = doc.DocumentElement()->ChildNodes;
    // Two rounds over all texts and the two elements at the end; the remainder by texts.size()
    // below maps the second round onto the same texts.
    ASSERT_EQ(items.Count(), int(2 * texts.size() + 2));
    for (int i = 0; i < items.Count() - 2; ++i) {
        const std::string& t = texts[std::size_t(i) % texts.size()];
        const TXmlNode* e = items[i];
        ASSERT_EQ(e->Name, t);
        ASSERT_EQ(e->AttributeList.Count(), 2) << t;
        EXPECT_EQ(e->AttributeList[0]->Name, t);
        EXPECT_EQ(e->AttributeList[0]->Value(), t);
        // This value was written with a reference at its end, so it needs decoding and cannot
        // simply point into the input.
        EXPECT_EQ(e->AttributeList[1]->Value(), t + "&");
        EXPECT_EQ(e->Text, t);
        // The stored text must be followed by a NUL, because callers may read it through c_str().
        EXPECT_EQ(e->Text.c_str()[t.size()], '\0');
    }
    EXPECT_EQ(items[items.Count() - 2]->GetAttr("v"), texts.back());
    EXPECT_EQ(items[items.Count() - 1]->GetAttr("v"), "ab");
}

// Values of every length with a reference or the other quote at every place, and bytes above
// 0x7F (which the search for the value's end must not take for either), read as written.
TEST(XmlParse, QuotedValuesOfEveryLength) {
    int checked = 0;
    for (std::size_t n = 0; n <= 20; ++n) {
        for (std::size_t at = 0; at <= n; ++at) {
            for (const char* insert : {"&amp;", "'", "\"", "\xE2\x82\xAC"}) {
                for (char quote : {'"', '\''}) {
                    std::string plain;
                    // The pattern has eleven bytes, the ninth and tenth of them above 0x7F, so
                    // from length 9 on the values contain bytes that are not valid UTF-8.
                    for (std::size_t i = 0; i < n; ++i)
                        plain += "abcdefgh\x81\xFEz"[i % 11];
                    std::string raw = plain.substr(0, at) + insert + plain.substr(at);
                    // The reference alone changes when read; a quote of the other kind and the
                    // euro sign are expected as they were written.
                    std::string expected = plain.substr(0, at) +
                                           (std::string(insert) == "&amp;" ? "&" : insert) +
                                           plain.substr(at);
                    // A value cannot contain its own quote, as it would end there, so these
                    // combinations are left out.
                    if (raw.find(quote) != std::string::npos) continue;
                    const std::string text = std::string("<r a=") + quote + raw + quote +
                                             " b=" + quote + plain + quote + "/>";
                    PARSE(doc, text);
                    const TXmlNode* r = doc.DocumentElement();
                    // The stray bytes are read leniently by the parser, so the expected text is
                    // put through XmlLenientUtf8 before the two are compared.
                    ASSERT_EQ(r->GetAttr("a"), XmlLenientUtf8(expected)) << text;
                    ASSERT_EQ(r->GetAttr("b"), XmlLenientUtf8(plain)) << text;
                    ++checked;
                }
            }
        }
    }
    // There are 231 pairs of length and place, and six of the eight combinations of insert and
    // quote remain, which makes 1386 checks. The bound catches a change that skips most of them.
    EXPECT_GT(checked, 1000);
    TXmlDoc open;
    // Without the closing quote the rest of the tag belongs to the value, so the search reaches
    // the end of the input and must raise. The second text does the same with a reference on the
    // way.
    EXPECT_THROW(open.SetText("<r a='0123456789abcdef0123/>"), EXmlParseError);
    EXPECT_THROW(open.SetText("<r a='0123456789&amp;abcdef0123/>"), EXmlParseError);
}

// Elements of one name mostly repeat the attributes of the last one: names and values are then
// taken over from it. Every attribute must still read as written, and a name given twice must
// still be refused however the tag compares with the one before.
TEST(XmlParse, RepeatedAttributesKeepTheirTextsAndAreChecked) {
    // The order matters, because each tag is read after the one before it. Equal neighbours are
    // mixed with tags that differ in the last byte of a value, in a longer name, in the order or
    // number of attributes, or in the element name.
    const char* tags[] = {
        "<e a='1' b='22'/>",
        "<e a='1' b='22'/>",
        "<e a='1' b='23'/>",
        "<e a='2' bb='22'/>",
        "<e b='22' a='1'/>",
        "<e a='1'/>",
        "<e a='1' b='22' c='x'/>",
        "<e a='1' b='22' c='x'/>",
        "<e/>",
        "<e a b='22'/>",
        "<e a='' b=''/>",
        "<e a='' b=''/>",
        "<e a='&lt;' b='22'/>",
        "<e a='&lt;' b='22'/>",
        "<f a='1' b='22'/>",
        "<e a='a longer value of the first attribute' b='22'/>",
        "<e a='a longer value of the first attribute' b='22'/>",
        "<e a='a longer value of the first attribuTe' b='22'/>",
    };
    // Row i lists the attributes of tags[i], so the two arrays have to be changed together.
    const std::vector<std::vector<std::pair<std::string, std::string>>> expected = {
        {{"a", "1"}, {"b", "22"}},
        {{"a", "1"}, {"b", "22"}},
        {{"a", "1"}, {"b", "23"}},
        {{"a", "2"}, {"bb", "22"}},
        {{"b", "22"}, {"a", "1"}},
        {{"a", "1"}},
        {{"a", "1"}, {"b", "22"}, {"c", "x"}},
        {{"a", "1"}, {"b", "22"}, {"c", "x"}},
        {},
        {{"a", ""}, {"b", "22"}},
        {{"a", ""}, {"b", ""}},
        {{"a", ""}, {"b", ""}},
        {{"a", "<"}, {"b", "22"}},
        {{"a", "<"}, {"b", "22"}},
        {{"a", "1"}, {"b", "22"}},
        {{"a", "a longer value of the first attribute"}, {"b", "22"}},
        {{"a", "a longer value of the first attribute"}, {"b", "22"}},
        {{"a", "a longer value of the first attribuTe"}, {"b", "22"}},
    };
    std::string body;
    for (const char* t : tags)
        body += t;
    PARSE(doc, "<r>" + body + "</r>");
    const TXmlNodeList& items = doc.DocumentElement()->ChildNodes;
    ASSERT_EQ(items.Count(), int(std::size(tags)));
    for (int i = 0; i < items.Count(); ++i) {
        const TXmlAttributeList& list = items[i]->AttributeList;
        ASSERT_EQ(list.Count(), int(expected[std::size_t(i)].size())) << tags[i];
        for (int k = 0; k < list.Count(); ++k) {
            EXPECT_EQ(list[k]->Name, expected[std::size_t(i)][std::size_t(k)].first) << tags[i];
            EXPECT_EQ(list[k]->Value(), expected[std::size_t(i)][std::size_t(k)].second) << tags[i];
        }
    }
    // Item 9 has the bare a. It follows elements whose a had a value, so its kind must come from
    // its own tag.
    EXPECT_EQ(items[9]->AttributeList[0]->AttributeType, atSingle);
    // An edit of one element leaves the texts of the elements it was read after alone.
    items[1]->SetAttribute("a", "9");
    EXPECT_EQ(items[0]->GetAttr("a"), "1");
    EXPECT_EQ(items[2]->GetAttr("a"), "1");

    // In these texts the second tag agrees with the first for none, one or two attributes before
    // it repeats a name, so the check has to work both while attributes match and after they stop
    // matching.
    for (const char* twice :
         {"<r><e a='1' b='2'/><e a='1' a='2'/></r>",
          "<r><e a='1' b='2'/><e a='1' b='2' a='3'/></r>",
          "<r><e a='1' b='2'/><e b='1' b='2'/></r>", "<r><e a b/><e a a/></r>"}) {
        TXmlDoc bad;
        EXPECT_THROW(bad.SetText(twice), EXmlParseError) << twice;
    }
}

// Lists of a parsed node hold exactly their items; lists grown by editing have room to spare.
// Adding, inserting and deleting on both kinds keeps the items a plain vector would hold.
TEST(XmlModel, EditedListsKeepTheirItems) {
    PARSE(doc, "<r a0='0' a1='1' a2='2'><c0/><c1/><c2/></r>");
    TXmlNode* r = doc.DocumentElement();
    // The two vectors are the model: each step changes them and the real lists in the same way.
    std::vector<std::string> children{"c0", "c1", "c2"}, attributes{"a0", "a1", "a2"};
    // The fixed start value makes every run take the same steps, so a failure at a printed step
    // can be repeated.
    unsigned seed = 12345;
    auto next = [&seed](unsigned AMod) {
        // Unsigned arithmetic wraps without undefined behaviour. The upper bits are used because
        // the low bits of such a generator repeat after few steps.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % AMod;
    };
    for (int step = 0; step < 3000; ++step) {
        const std::string name = "n" + std::to_string(step);
        // Of seven outcomes three add a child and one deletes one, while two add an attribute and
        // one deletes one. Both lists therefore tend to grow and pass through several sizes.
        switch (next(7)) {
        case 0:
        case 1:
            r->AddChild(name);
            children.push_back(name);
            break;
        case 2: {
            // The range includes the size itself, so an insert can also fall behind the last item.
            const unsigned at = next(unsigned(children.size()) + 1);
            r->InsertChild(name, int(at));
            children.insert(children.begin() + at, name);
            break;
        }
        case 3:
            if (!children.empty()) {
                const unsigned at = next(unsigned(children.size()));
                r->ChildNodes.Delete(int(at));
                children.erase(children.begin() + at);
            }
            break;
        case 4:
        case 5:
            r->SetAttribute(name, std::to_string(step));
            attributes.push_back(name);
            break;
        default:
            if (!attributes.empty()) {
                const unsigned at = next(unsigned(attributes.size()));
                // Attributes are deleted by name, which hits the right one because each name
                // contains its own step number and occurs once.
                r->AttributeList.Delete(attributes[at]);
                attributes.erase(attributes.begin() + at);
            }
        }
        // Clearing in the middle shows that the emptied lists can be filled again; r itself stays
        // in use.
        if (step == 1500) { // empty both lists once and go on
            r->Clear();
            children.clear();
            attributes.clear();
        }
        // The sizes are compared after every step, so a failure names the step that caused it,
        // while names, parents and values are compared once at the end.
        ASSERT_EQ(r->ChildNodes.Count(), int(children.size())) << step;
        ASSERT_EQ(r->AttributeList.Count(), int(attributes.size())) << step;
    }
    for (int i = 0; i < r->ChildNodes.Count(); ++i) {
        EXPECT_EQ(r->ChildNodes[i]->Name, children[std::size_t(i)]);
        EXPECT_EQ(r->ChildNodes[i]->Parent, r);
    }
    for (int i = 0; i < r->AttributeList.Count(); ++i) {
        const std::string& name = attributes[std::size_t(i)];
        EXPECT_EQ(r->AttributeList[i]->Name, name);
        // Names are a letter and a number, and the value is that number: n57 has the value 57.
        EXPECT_EQ(r->AttributeList[i]->Value(), name.substr(1));
    }
}

// A document larger than the first blocks of parser memory (those from the heap) keeps every
// node and attribute intact, also when loaded again over itself.
TEST(XmlParse, LargeDocumentKeepsEveryNode) {
    std::string text = "<r>";
    // The padding runs through lengths 0 to 39 and the text is seven times the index, so a node
    // that was mixed up with another one shows.
    for (int i = 0; i < 40000; ++i)
        text += "<e i=\"" + std::to_string(i) + "\" pad=\"" +
                std::string(std::size_t(i % 40), 'p') + "\">" + std::to_string(i * 7) + "</e>";
    TXmlDoc doc;
    // The second load replaces a full tree with an equal one, and the list is fetched again
    // because the old one is gone by then.
    for (int load = 0; load < 2; ++load) {
        doc.SetText(text + "</r>");
        const TXmlNodeList& items = doc.DocumentElement()->ChildNodes;
        ASSERT_EQ(items.Count(), 40000);
        for (int i = 0; i < 40000; ++i) {
            ASSERT_EQ(items[i]->GetAttr("i"), std::to_string(i));
            ASSERT_EQ(items[i]->GetAttr("pad").size(), std::size_t(i % 40));
            ASSERT_EQ(items[i]->Text, std::to_string(i * 7));
            ASSERT_EQ(items[i]->Parent, doc.DocumentElement());
        }
    }
    // This node came from the parser with two attributes, so a third makes its list grow, and the
    // first two have to be kept.
    doc.DocumentElement()->ChildNodes[39999]->SetAttribute("added", "1");
    EXPECT_EQ(doc.DocumentElement()->ChildNodes[39999]->AttributeList.AsString(),
              " i=\"39999\" pad=\"" + std::string(39, 'p') + "\" added=\"1\"");
}

// ---- entities of the internal subset ----

namespace {

// The document element as compact text.
std::string ElementText(const std::string& AText) {
    TXmlDoc doc;
    doc.Options.Include(doCompact);
    doc.SetText(AText);
    std::string all = doc.GetText();
    // The cut is at the first "<r", so the document element's name must start with r and a subset
    // must not contain these characters. If they are not found at all, substr raises out_of_range.
    return all.substr(all.find("<r"));
}

std::string WithSubset(const std::string& ASubset, const std::string& ABody) {
    return "<?xml version=\"1.0\"?><!DOCTYPE r [" + ASubset + "]>" + ABody;
}

// The message of the parse error AText raises, or "" when it parses.
std::string ParseError(const std::string& AText) {
    try {
        Parse(AText);
    } catch (const EXmlParseError& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(XmlEntities, DeclaredEntitiesAreReplaced) {
    // What each case expects is written output, so a replaced & appears as &amp; again: entity a
    // becomes x&yä, b puts brackets around it, and the result is written as [x&amp;yä]. An
    // undeclared &d; is plain text by the same rule and comes out as &amp;d;.
    struct Case {
        const char* what;
        std::string subset, body, expected;
    } cases[] = {
        {"in an attribute", "<!ENTITY c \"teal\">", "<r f=\"&c;\"/>", "<r f=\"teal\"/>"},
        {"in text, one text with the rest", "<!ENTITY c 'teal'>", "<r>a &c; b</r>",
         "<r>a teal b</r>"},
        {"an entity using an earlier one and references",
         "<!ENTITY a \"x&amp;y&#228;\"><!ENTITY b \"[&a;]\">", "<r f='&b;'>&b;</r>",
         "<r f=\"[x&amp;yä]\">[x&amp;yä]</r>"},
        {"markup in content", "<!ENTITY R \"<g id='1'/><g id='2'>t</g>\">", "<r>s&R;u<h/>&R;</r>",
         "<r>s<g id=\"1\"/><g id=\"2\">t</g>u<h/><g id=\"1\"/><g id=\"2\">t</g></r>"},
        {"markup through another entity", "<!ENTITY i \"<i/>\"><!ENTITY o \"&i;&i;\">",
         "<r>&o;</r>", "<r><i/><i/></r>"},
        {"the first declaration holds; predefined ones stay",
         "<!ENTITY c \"1\"><!ENTITY c \"2\"><!ENTITY lt \"LT\">", "<r f='&c;&lt;'/>",
         "<r f=\"1&lt;\"/>"},
        {"other declarations, comments and parameter entities are passed over",
         "<!ENTITY % p \"x\"> %p; <!ELEMENT r ANY><!ATTLIST r f CDATA #IMPLIED>"
         "<!-- <!ENTITY c 'no'> --><?pi x?><!ENTITY c 'yes'>",
         "<r f='&c;'/>", "<r f=\"yes\"/>"},
        {"an undeclared reference is kept as it stands", "<!ENTITY c 'x'>", "<r>&d;</r>",
         "<r>&amp;d;</r>"},
        {"external entities give no text",
         "<!ENTITY x SYSTEM \"/etc/hostname\">"
         "<!ENTITY y PUBLIC \"-//x\" \"http://127.0.0.1:9/y\">",
         "<r f='a&x;b'>a&y;b</r>", "<r f=\"ab\">ab</r>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElementText(WithSubset(c.subset, c.body)), c.expected) << c.what;

    // A DOCTYPE after the document element's start, or a second one, declares nothing.
    EXPECT_EQ(ElementText("<!DOCTYPE r><!DOCTYPE r [<!ENTITY c 'x'>]><r>&c;</r>"),
              "<r>&amp;c;</r>");
}

// Billion laughs, one large entity used many times, cycles, deep chains and entities that do
// not close their elements: each is refused with a clear message, quickly, in little memory.
TEST(XmlEntities, HostileEntitiesAreRefused) {
    // Each level refers ten times to the one below, so l12 stands for 10 to the power of 12 copies
    // of three characters, built from a subset of little more than a thousand bytes.
    std::string laughs = "<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    std::string big = "<!ENTITY big \"" + std::string(100000, 'x') + "\">";
    // Every entity of this chain is just a reference to the one before, so e20 would give a single
    // x. It is refused for its depth, although the message is the same as for size.
    std::string chain = "<!ENTITY e0 \"x\">";
    for (int i = 1; i <= 20; ++i)
        chain += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";\">";
    // Two hundred uses of 100000 characters would make 20 million, with no entity inside another.
    std::string manyBig;
    for (int i = 0; i < 200; ++i)
        manyBig += "&big;";
    // The message is a part of the full error text. An entity has to be balanced in itself: it may
    // neither leave an element open for the document to close nor close one that the document
    // opened.
    struct Case {
        const char* what;
        std::string text, message;
    } cases[] = {
        {"billion laughs in text", WithSubset(laughs, "<r>&l12;</r>"),
         "Entity expansion too large"},
        {"billion laughs in an attribute", WithSubset(laughs, "<r a='&l12;'/>"),
         "Entity expansion too large"},
        {"a large entity used many times", WithSubset(big, "<r>" + manyBig + "</r>"),
         "Entity expansion too large"},
        {"a large entity in many attributes", WithSubset(big, "<r a='" + manyBig + "'/>"),
         "Entity expansion too large"},
        {"a deep chain", WithSubset(chain, "<r>&e20;</r>"), "Entity expansion too large"},
        {"a reference to itself", WithSubset("<!ENTITY a \"x&a;\">", "<r f='&a;'/>"),
         "Entity \"a\" refers to itself"},
        {"a cycle in content",
         WithSubset("<!ENTITY a \"<b/>&b;\"><!ENTITY b \"&a;\">", "<r>&a;</r>"),
         "refers to itself"},
        {"an element left open", WithSubset("<!ENTITY e \"<a>\">", "<r>&e;</a></r>"),
         "Element <a> is not closed in entity \"e\""},
        {"an end tag of the element outside", WithSubset("<!ENTITY e \"x</r><r>\">", "<r>&e;</r>"),
         "Unexpected end tag </r>"},
        {"a malformed declaration", WithSubset("<!ENTITY e>", "<r/>"),
         "Malformed entity declaration"},
        {"a declaration without a name", WithSubset("<!ENTITY 'x'>", "<r/>"),
         "Entity name expected"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ParseError(c.text).find(c.message), std::string::npos)
            << c.what << ": " << ParseError(c.text);

    // The bound scales with the document: the chain just below it and a big entity used a few
    // times read as usual.
    EXPECT_EQ(ElementText(WithSubset(chain, "<r>&e15;</r>")), "<r>x</r>");
    // The 300000 are three uses of 100000 characters, and the rest is the start and end tag.
    EXPECT_EQ(ElementText(WithSubset(big, "<r>&big;&big;&big;</r>")).size(),
              std::string("<r></r>").size() + 300000);
}

// An error inside an entity's content points at the reference in the document.
TEST(XmlEntities, ErrorsPointAtTheReference) {
    try {
        Parse("<!DOCTYPE r [<!ENTITY e \"<a><b></a>\">]>\n<r>\n  &e;</r>");
        ADD_FAILURE();
    } catch (const EXmlParseError& e) {
        EXPECT_EQ(e.Line(), 3);
        EXPECT_EQ(e.Column(), 3);
    }
}

// ---- the tree a parse builds ----

namespace {

// Every node below ANode, one line each: depth, kind, name, attributes (name=value/kind) and
// text in braces.
void DumpTree(const TXmlNode& ANode, int ADepth, std::ostringstream& AOut) {
    // A node is written before its children, in document order, and ANode itself is left out.
    // Kinds are printed as the numbers of their enums, so reordering those enums would break the
    // expected trees.
    for (const TXmlNode* c : ANode.ChildNodes) {
        AOut << ADepth << ':' << int(c->NodeType) << ' ' << c->Name;
        for (const TXmlAttribute* a : c->AttributeList)
            AOut << " [" << a->Name << '=' << a->Value() << '/' << int(a->AttributeType) << ']';
        AOut << " {" << c->Text << "}\n";
        DumpTree(*c, ADepth + 1, AOut);
    }
}

} // namespace

// The trees below were recorded from the parser before the tree moved into the document's
// blocks; kinds, names, attributes, texts and their order must stay as they were.
TEST(XmlParse, TreesOfSmallFixtures) {
    // In the malformed case the pair C3 A5 is still read as å while the lone E5 and E4 are read as
    // Windows-1252, so the choice is made byte by byte and not for the whole input. In the last
    // case the text t and the replaced &n; join into one node, tname.
    struct Case {
        const char* what;
        std::string bytes;
        bool preserve;
        std::string tree;
    } cases[] = {
        {"references",
         "<r a=\"&lt;&amp;&#x41;&#66;\" b='x&quot;y&apos;'>t&gt;&unknown;&#0;&#x110000;</r>", false,
         "0:0 r [a=<&AB/0] [b=x\"y'/0] {t>&unknown;&#0;&#x110000;}\n"},
        {"comments, CDATA, instructions",
         "<?xml version=\"1.0\" standalone='yes'?><!-- c --><r><![CDATA[a<b]]>x<!--y--><?pi "
         "data?></r><!--after-->",
         false,
         "0:7 xml [version=1.0/0] [standalone=yes/0] {}\n"
         "0:4  { c }\n"
         "0:0 r {}\n"
         "1:2  {a<b}\n"
         "1:1  {x}\n"
         "1:4  {y}\n"
         "1:3 pi {pi data}\n"
         "0:4  {after}\n"},
        {"mixed content", "<r>a<b/>c<d e='1' f>g</d> h </r>", false,
         "0:0 r {a}\n"
         "1:0 b {}\n"
         "1:1  {c}\n"
         "1:0 d [e=1/0] [f=/1] {g}\n"
         "1:1  { h }\n"},
        {"blanks kept", "<r>\n <a> x </a>\n <b/>\n</r>\n", true,
         "0:0 r {\n"
         " }\n"
         "1:0 a { x }\n"
         "1:1  {\n"
         " }\n"
         "1:0 b {}\n"
         "1:1  {\n"
         "}\n"
         "0:1  {\n"
         "}\n"},
        {"UTF-16 LE", std::string("\xFF\xFE<\0r\0 \0a\0=\0'\0\xE5\0'\0>\0\xAC\x20<\0/\0r\0>\0", 30),
         false, "0:0 r [a=å/0] {€}\n"},
        {"UTF-16 BE", std::string("\xFE\xFF\0<\0r\0>\0\xF6\0<\0/\0r\0>", 18), false, "0:0 r {ö}\n"},
        {"Windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r t=\"\xE5\x80\">\xC5\x9F</r>", false,
         "0:7 xml [version=1.0/0] [encoding=windows-1252/0] {}\n"
         "0:0 r [t=å€/0] {ÅŸ}\n"},
        {"malformed UTF-8 read as Windows-1252", "<r a=\"\xE5\">\xC3\xA5\xE4</r>", false,
         "0:0 r [a=å/0] {åä}\n"},
        {"DOCTYPE without entities", "<!DOCTYPE r PUBLIC \"-//x//EN\" \"r.dtd\"><r/>", false,
         "0:6  { r PUBLIC \"-//x//EN\" \"r.dtd\"}\n"
         "0:0 r {}\n"},
        {"declared entities as text and as markup",
         "<!DOCTYPE r [<!ENTITY n \"name\"><!ENTITY row '<i k=\"&n;\">&n;</i>'>]>"
         "<r a=\"&n;-&n;\">&row;t&n;&row;</r>",
         false,
         "0:6  { r [<!ENTITY n \"name\"><!ENTITY row '<i k=\"&n;\">&n;</i>'>]}\n"
         "0:0 r [a=name-name/0] {}\n"
         "1:0 i [k=name/0] {name}\n"
         "1:1  {tname}\n"
         "1:0 i [k=name/0] {name}\n"},
    };
    for (const Case& c : cases) {
        TXmlDoc doc;
        doc.SetPreserveWhitespace(c.preserve);
        doc.LoadFromBytes(c.bytes);
        std::ostringstream tree;
        // Starting from Root at depth 0 includes the declaration, comments and DOCTYPE beside the
        // document element.
        DumpTree(*doc.Root(), 0, tree);
        EXPECT_EQ(tree.str(), c.tree) << c.what;
    }

    // Deep nesting: 300 levels, each with its attribute, the text at the bottom.
    std::string deep;
    // The names repeat every seven levels while the attribute differs on each, so an end tag
    // matched with the wrong level would still show in the values. The second loop closes the
    // elements in reverse order.
    for (int i = 0; i < 300; ++i)
        deep += "<e" + std::to_string(i % 7) + " d='" + std::to_string(i) + "'>";
    deep += "x";
    for (int i = 299; i >= 0; --i)
        deep += "</e" + std::to_string(i % 7) + ">";
    PARSE(doc, deep);
    const TXmlNode* n = doc.DocumentElement();
    // The walk goes down 299 times and ends at the innermost element. The x there is that
    // element's own text and not a child, so the loop must not look for one.
    for (int i = 0; i < 299; ++i) {
        ASSERT_EQ(n->GetAttr("d"), std::to_string(i));
        ASSERT_EQ(n->Name, "e" + std::to_string(i % 7));
        ASSERT_EQ(n->ChildNodes.Count(), 1);
        n = n->ChildNodes[0];
    }
    EXPECT_EQ(n->Text, "x");
    // The innermost element has d = 299, and two parents up it is 297.
    EXPECT_EQ(n->Parent->Parent->GetAttr("d"), "297");
}

// Nodes live in their document's memory: one made by a document joins its tree, one of another
// document is refused, and texts set by editing survive further parsing-free edits.
TEST(XmlModel, NodesBelongToTheirDocument) {
    TXmlDoc a, b;
    // SetDocumentElement returns the node it was given, now placed under Root.
    TXmlNode* root = a.SetDocumentElement(a.CreateNode(" root ", ntElement));
    EXPECT_EQ(root->Name, "root");
    EXPECT_EQ(a.DocumentElement(), root);
    EXPECT_EQ(root->Parent, a.Root());
    // The node was made by b and would go away with b's memory, so a list of a refuses it with an
    // error.
    EXPECT_THROW(root->ChildNodes.Add(b.CreateNode("x", ntElement)), EXmlError);
    // Add returns the index of the new item. It is 0 because the refused node was not added.
    EXPECT_EQ(root->ChildNodes.Add(a.CreateNode("y", ntElement)), 0);
    // SetText returns its node, which allows the chained call. Setting the same text and attribute
    // a thousand times replaces them, so one attribute with the last value remains.
    for (int i = 0; i < 1000; ++i)
        root->ChildNodes[0]->SetText(std::to_string(i))->SetAttribute("k", std::to_string(i));
    EXPECT_EQ(root->ChildNodes[0]->Text, "999");
    EXPECT_STREQ(root->ChildNodes[0]->AttributeList[0]->Value().c_str(), "999");
    // This document was not cleared, so its declaration is still there and is written first.
    EXPECT_EQ(
        a.GetText(),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <y k=\"999\">999</y>\n</root>");
}
