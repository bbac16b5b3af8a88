// Writing XML documents: layout, escaping, encodings, files; judged by xmllint and by
// python3's ElementTree on random trees.
#include "platform/xml/XmlDoc.h"

#include "platform/rtl/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps test runs going on at the same time apart, and remove_all
// clears what an earlier run under the same id may have left, so a test can count on an empty
// directory.
fs::path FreshDir(const std::string& AName) {
    fs::path dir =
        fs::temp_directory_path() / ("zv_xml_" + AName + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

bool HasTool(const std::string& ATool) {
    return std::system(("command -v " + ATool + " >/dev/null 2>&1").c_str()) == 0;
}

// Without ZV_SOURCE_DIR the path is relative, so the tests that use it must then be started from
// the top of the source tree.
std::string SourceDir() {
    const char* s = std::getenv("ZV_SOURCE_DIR");
    return s ? s : ".";
}

// The example document: root with a (text x) and b (empty).
void BuildExample(TXmlDoc& ADoc) {
    TXmlNode* root = ADoc.AddChild("root");
    root->AddChild("a")->SetText("x");
    root->AddChild("b");
}

// The exact layout the tests compare with: two spaces of indentation per level, an element without
// content in its short form, and no line break after the closing root tag.
const char* const kExampleText = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <a>x</a>\n"
                                 "  <b/>\n</root>";

} // namespace

TEST(XmlWrite, ExampleDocumentBytesAndXmllint) {
    fs::path dir = FreshDir("example");
    std::string file = (dir / "example.xml").string();
    TXmlDoc doc;
    BuildExample(doc);
    doc.SaveToFile(file);
    EXPECT_EQ(rtl::ReadFileBytes(file), std::string("\xEF\xBB\xBF") + kExampleText);
    EXPECT_EQ(doc.GetText(), kExampleText); // no byte order mark in the text
    if (HasTool("xmllint"))
        EXPECT_EQ(std::system(("xmllint --noout " + file).c_str()), 0);
    else
        GTEST_SKIP() << "xmllint not installed";
    fs::remove_all(dir);
}

TEST(XmlWrite, SaveReplacesTheFileWholeAndReportsFailure) {
    fs::path dir = FreshDir("save");
    std::string file = (dir / "doc.xml").string();
    {
        // A much longer document goes to the same path first. If the second save wrote over it in
        // place without shortening it, the old tail would follow the new root and the byte
        // comparison would fail.
        TXmlDoc big;
        TXmlNode* root = big.AddChild("root");
        for (int i = 0; i < 1000; ++i)
            root->AddChild("item")->SetText("long text " + std::to_string(i));
        big.SaveToFile(file);
    }
    TXmlDoc doc;
    BuildExample(doc);
    doc.SaveToFile(file);
    EXPECT_EQ(rtl::ReadFileBytes(file), std::string("\xEF\xBB\xBF") + kExampleText);
    // Exactly one directory entry means that saving leaves no temporary file beside the document.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_THROW(doc.SaveToFile((dir / "missing" / "doc.xml").string()), rtl::Exception);
    TXmlDoc back;
    EXPECT_THROW(back.LoadFromFile((dir / "nothing.xml").string()), rtl::Exception);
    fs::remove_all(dir);
}

TEST(XmlWrite, Escaping) {
    TXmlDoc doc;
    TXmlNode* e = doc.AddChild("e");
    // Tab and line feed must become character references, because an XML reader turns literal ones
    // in an attribute into spaces. The apostrophe stays as it is here, where double quotes enclose
    // the value, but is written as &apos; in element text.
    e->SetAttribute("v", "a&b<c>\"d'e\tf\ng");
    e->AttributeList.Add("d");
    e->SetText("a&b<c>\"d'e");
    EXPECT_EQ(doc.GetText(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<e v=\"a&amp;b&lt;c&gt;&quot;d'e&#9;f&#10;g\" d>a&amp;b&lt;c&gt;&quot;d&apos;e</e>");
}

TEST(XmlWrite, LayoutRules) {
    // A child element starts on a new indented line unless text stands right before it, and a
    // closing tag gets its own line unless the last child is text. In the third case b opens a
    // line, c follows t directly, then d and the closing tag each open one. A CDATA section is
    // also put straight after what precedes it, but the closing tag after it still moves to a new
    // line.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<a>x<b/></a>", "<a>x<b/>\n</a>"},
        {"<a><b/>t</a>", "<a>\n  <b/>t</a>"},
        {"<a><b/>t<c/><d/></a>", "<a>\n  <b/>t<c/>\n  <d/>\n</a>"},
        {"<a><b>y</b><c><d/></c></a>", "<a>\n  <b>y</b>\n  <c>\n    <d/>\n  </c>\n</a>"},
        {"<a>1 &lt; 2<b/>3 &amp; 4</a>", "<a>1 &lt; 2<b/>3 &amp; 4</a>"},
        {"<!DOCTYPE html><html/>", "<!DOCTYPE html>\n<html/>"},
        {"<!DOCTYPE  html><html/>", "<!DOCTYPE  html>\n<html/>"},
        {"<?foo a='1'?><r><!--c--><![CDATA[x]]]]><![CDATA[>y]]></r>",
         "<?foo a='1'?>\n<r>\n  <!--c--><![CDATA[x]]]]><![CDATA[>y]]>\n</r>"},
    };
    for (const Case& c : cases) {
        TXmlDoc doc;
        // A new document already carries a declaration, as the example text shows. SetText
        // replaces the whole content, so the expected texts have one only if the input had.
        doc.SetText(c.in);
        EXPECT_EQ(doc.GetText(), c.out) << c.in;
        // This holds only if the reader drops the line breaks and indentation the writer put in;
        // kept as text nodes, they would change the layout of the second writing.
        TXmlDoc again; // writing is stable: read back and written again gives the same text
        again.SetText(doc.GetText());
        EXPECT_EQ(again.GetText(), c.out) << c.in;
    }
}

TEST(XmlWrite, CompactOptionEmptiesTheLineBreak) {
    TXmlDoc doc;
    BuildExample(doc);
    doc.Options.Include(doCompact);
    EXPECT_EQ(doc.GetText(), "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><a>x</a><b/></root>");
    EXPECT_EQ(doc.LineBreak, "");
}

TEST(XmlWrite, AnsiDocumentsAndByteOrderMarks) {
    TXmlDoc doc;
    doc.SetEncoding("ANSI");
    doc.AddChild("r")->SetAttribute("t", "Åäö€Ω")->SetText("Åäö€Ω");
    std::ostringstream out;
    doc.SaveToStream(out);
    // The euro sign as byte 80 shows that the label means windows-1252 here and not Latin-1. Omega
    // has no byte in that code page, so it is written as the reference &#937;, and reading turns
    // it back into the character. No byte order mark precedes 8-bit output.
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\" encoding=\"ANSI\"?>\n"
                         "<r t=\"\xC5\xE4\xF6\x80&#937;\">\xC5\xE4\xF6\x80&#937;</r>");
    TXmlDoc back;
    back.LoadFromBytes(out.str());
    EXPECT_EQ(back.DocumentElement()->Text, "Åäö€Ω");
    EXPECT_EQ(back.DocumentElement()->GetAttr("t"), "Åäö€Ω");

    TXmlDoc utf;
    BuildExample(utf);
    std::ostringstream filled;
    filled << "data";
    utf.SaveToStream(filled); // no mark in the middle of a stream
    EXPECT_EQ(filled.str(), std::string("data") + kExampleText);

    TXmlDoc bare; // without declaration: UTF-8, as an XML reader takes it
    // Clear also removes the declaration that a new document starts with.
    bare.Clear();
    bare.AddChild("r")->SetText("ö");
    std::ostringstream b;
    bare.SaveToStream(b);
    EXPECT_EQ(b.str(), "\xEF\xBB\xBF<r>\xC3\xB6</r>");
    for (const char* label : {"utf8", "UTF-16", ""}) { // never 8-bit bytes under such a label
        TXmlDoc d;
        d.SetEncoding(label);
        // Each of these characters has a windows-1252 byte, so a writer falling back to 8-bit
        // output would lose nothing visible. The search for C3 85, the UTF-8 form of Å, is what
        // tells the two apart.
        d.AddChild("r")->SetText("KÅ AB Ö… Ä€");
        std::ostringstream o;
        d.SaveToStream(o);
        TXmlDoc back2;
        back2.LoadFromBytes(o.str());
        EXPECT_EQ(back2.DocumentElement()->Text, "KÅ AB Ö… Ä€") << label;
        EXPECT_NE(o.str().find("\xC3\x85"), std::string::npos) << label;
    }
}

TEST(XmlWrite, RandomElementTreeDocumentsSurviveLoadAndSave) {
    if (!HasTool("python3")) GTEST_SKIP() << "python3 not installed";
    fs::path dir = FreshDir("trees");
    // The two script commands repeat this number as a literal 200; change all three together, or
    // the loop and the script will disagree about which files exist.
    const int count = 200;
    std::string script = SourceDir() + "/tests/platform/xml/xml_trees.py";
    ASSERT_EQ(std::system(("python3 " + script + " gen " + dir.string() + " 200 20261214").c_str()),
              0);
    for (int i = 0; i < count; ++i) {
        std::string file = "t";
        file += std::to_string(i);
        std::string name = (dir / file).string();
        TXmlDoc doc;
        doc.LoadFromFile(name + ".xml");
        doc.SaveToFile(name + ".out.xml");
    }
    EXPECT_EQ(std::system(("python3 " + script + " compare " + dir.string() + " 200").c_str()), 0);
    fs::remove_all(dir);
}
