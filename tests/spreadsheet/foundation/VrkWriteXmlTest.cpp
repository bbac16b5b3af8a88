// The streaming writer: tag shapes, escaping, round trips through the reader, xmllint, and the
// atomic file save.
#include "tests/spreadsheet/foundation/XmlTestUtil.h"

#include "platform/rtl/AtomicFile.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/foundation/vrkRuntime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Output of TVrkWriteXML is compared byte for byte with expected text, read back through
// TRecorder, or given to xmllint. A writer is first bound to a stream, a text or a file;
// attributes and Text are then set ahead of the tag that takes them up, and Flush, Close or
// TakeText ends the work. End tags carry no name, since the writer remembers the open ones. The
// XML declaration comes first in the output, so the tests either cut it off through Written or
// expect kDecl in front.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";

// Runs AWrite on a fresh writer and returns what it wrote. Flush has to come before the stream is
// read, as the writer holds its bytes back until then; the declaration is cut off by its length,
// so the expected texts can leave it out.
std::string Written(const std::function<void(TVrkWriteXML&)>& AWrite) {
    rtl::TMemoryStream s;
    TVrkWriteXML w;
    w.SaveToStream(&s);
    AWrite(w);
    w.Flush();
    return s.DataString().substr(kDecl.size());
}

} // namespace

TEST(VrkWriteXml, TagShapes) {
    rtl::TMemoryStream s;
    {
        TVrkWriteXML w;
        w.SaveToStream(&s);
        w.SimpleTag("dropped"); // not flushed: the destructor writes nothing
        EXPECT_EQ(s.DataString(), "");
    }
    EXPECT_EQ(s.DataString(), "");
    TVrkWriteXML w;
    w.SaveToStream(&s);
    // Flushing with no tag written still gives the declaration, and nothing of the dropped tag
    // turns up.
    w.Flush();
    EXPECT_EQ(s.DataString(), kDecl);
    EXPECT_EQ(Written([](TVrkWriteXML& w) {
                  // Attributes wait for the next tag. Each is followed by a blank, hence the space
                  // before > in the expected text.
                  w.AddAttribute("r", "A1");
                  w.AddAttribute("t", "s");
                  w.BeginTag("c");
                  w.EndTag();
              }),
              "<c r=\"A1\" t=\"s\" >\r</c>\r");
    EXPECT_EQ(Written([](TVrkWriteXML& w) {
                  w.SimpleTag("b");
                  w.AddAttribute("val", "1");
                  w.SimpleTag("sz");
              }),
              "<b/>\r<sz val=\"1\" />\r");
    EXPECT_EQ(Written([](TVrkWriteXML& w) { w.SimpleTextTag("t", "a<b & \"c\""); }),
              "<t>a&lt;b &amp; &quot;c&quot;</t>\r");
    EXPECT_EQ(Written([](TVrkWriteXML& w) {
                  // Text set beforehand becomes the content of the next SimpleTag, which also
                  // clears it so that it cannot slip into a later tag.
                  w.Text = "x";
                  w.SimpleTag("v");
                  EXPECT_TRUE(w.Text.empty());
              }),
              "<v>x</v>\r");
    // An empty text still gives a start and an end tag, unlike SimpleTag without text, which
    // writes <b/>.
    EXPECT_EQ(Written([](TVrkWriteXML& w) { w.SimpleTextTag("t", ""); }), "<t></t>\r");
    EXPECT_EQ(Written([](TVrkWriteXML& w) {
                  w.AddAttribute("k", "v");
                  // EmptyTag neither writes nor drops the waiting attribute: k turns up on f, the
                  // tag after it.
                  w.EmptyTag("e");
                  w.SimpleTag("f");
              }),
              "<e/>\r<f k=\"v\" />\r");
}

// The one-step tag writes what an attribute and a tag write, pending attributes and text included.
TEST(VrkWriteXml, OneStepTagEqualsAttributeAndTag) {
    // Three states the writer can be in before the tag: nothing waiting, an attribute waiting, a
    // text waiting. With three values, one of them in need of escaping, that makes 9 comparisons.
    const std::function<void(TVrkWriteXML&)> before[] = {
        [](TVrkWriteXML&) {},
        [](TVrkWriteXML& w) { w.AddAttribute("k", "1"); },
        [](TVrkWriteXML& w) { w.Text = "t"; },
    };
    for (const auto& b : before)
        for (const char* v : {"12.5", "", "a<\"&\n"}) {
            const std::string oneStep = Written([&](TVrkWriteXML& w) {
                b(w);
                w.SimpleTag("x", "v", v);
            });
            EXPECT_EQ(oneStep, Written([&](TVrkWriteXML& w) {
                          b(w);
                          // Added after b(w), so a waiting k stands before v; the one-step form
                          // has to keep that order.
                          w.AddAttribute("v", v);
                          w.SimpleTag("x");
                      }));
        }
}

// Numbers formatted in place and tags laid out in one step write what the text forms write:
// extreme values, pending attributes, and names too long for the one-step layout.
TEST(VrkWriteXml, InPlaceNumbersAndTagsEqualTheTextForms) {
    const std::string longName(300, 'n');
    // The ends of the 64-bit range give the longest texts, and INT64_MIN has no positive
    // counterpart, so it catches code that simply negates.
    const std::int64_t values[] = {0, -1, 7, 1048572, INT64_MIN, INT64_MAX};
    for (const std::string& name : {std::string("xdr:col"), longName})
        for (std::int64_t v : values)
            for (bool pending : {false, true}) {
                // Called before BeginTag and again before the inner tag, because the first tag
                // uses up the waiting attribute.
                auto attrs = [&](TVrkWriteXML& w) {
                    if (pending) w.AddAttribute("k", "a\"b");
                };
                EXPECT_EQ(Written([&](TVrkWriteXML& w) {
                              attrs(w);
                              w.AddIntAttribute(name, v);
                              // The cast wraps negative values: -1 is written as
                              // 18446744073709551615.
                              w.AddUIntAttribute("u", static_cast<std::uint64_t>(v));
                              w.BeginTag(name);
                              attrs(w);
                              w.SimpleIntTag(name, v);
                              w.EndTag();
                          }),
                          Written([&](TVrkWriteXML& w) {
                              attrs(w);
                              w.AddAttribute(name, VrkIntToStr(v));
                              w.AddAttribute("u", VrkUIntToStr(static_cast<std::uint64_t>(v)));
                              w.BeginTag(name);
                              attrs(w);
                              w.SimpleTextTag(name, VrkIntToStr(v));
                              w.EndTag();
                          }))
                    << name.size() << " " << v << " " << pending;
            }
    // Open names of every length come back in order at their end tags.
    EXPECT_EQ(Written([&](TVrkWriteXML& w) {
                  w.BeginTag("a");
                  w.BeginTag(longName);
                  w.BeginTag("xdr:twoCellAnchor");
                  w.EndTag();
                  w.EndTag();
                  w.EndTag();
                  EXPECT_EQ(w.Depth(), 0);
              }),
              "<a>\r<" + longName + ">\r<xdr:twoCellAnchor>\r</xdr:twoCellAnchor>\r</" + longName +
                  ">\r</a>\r");
}

TEST(VrkWriteXml, EscapesControlCharactersAndLineBreaks) {
    // In an attribute value a reader turns raw tabs and line ends into blanks, so all three are
    // written as character references. In text only CR needs that, since it would be read as LF.
    // Character 1 is not allowed in XML 1.0 and becomes _x0001_; the UTF-8 bytes of U+00E9 pass
    // unchanged.
    EXPECT_EQ(Written([](TVrkWriteXML& w) {
                  w.AddAttribute("v", "a\tb\nc\rd");
                  w.SimpleTextTag("t", "x\ty\nz\r\x01\xC3\xA9");
              }),
              "<t v=\"a&#9;b&#10;c&#13;d\" >x\ty\nz&#13;_x0001_\xC3\xA9</t>\r");
}

TEST(VrkWriteXml, EndTagWithNothingOpen) {
    TVrkWriteXML w;
    rtl::TMemoryStream s;
    w.SaveToStream(&s);
    try {
        // With no tag open there is no name to write, so the call throws.
        w.EndTag();
        FAIL();
    } catch (const EVrkXmlError& e) {
        EXPECT_STREQ(e.what(), "Empty stack");
    }
}

// Kept XML holds its own declarations but for an unprefixed element read in no namespace: under
// a default namespace of the written part the outermost such element undeclares it, elsewhere
// the bytes stand as they are.
TEST(VrkWriteXml, KeptXmlInNoNamespaceStaysThereUnderADefaultNamespace) {
    struct TCase {
        const char *Kept, *Want;
    };
    // In the third case q and s both get xmlns="", as neither lies inside the other and the k:
    // elements around them need no change; the > inside v="a>b" must not be taken for the end of
    // the tag. An element with its own xmlns stays as it is, in either kind of quotes. Markup
    // inside comments and CDATA is not an element, and the unfinished "<p" passes through
    // unchanged.
    const TCase cases[] = {
        {"<p a=\"1\"><q/></p>", "<p xmlns=\"\" a=\"1\"><q/></p>"},
        {"<p/><q></q>", "<p xmlns=\"\"/><q xmlns=\"\"></q>"},
        {"<k:p xmlns:k=\"urn:k\" v=\"a>b\"><q/><k:r><s/></k:r></k:p>",
         "<k:p xmlns:k=\"urn:k\" v=\"a>b\"><q xmlns=\"\"/><k:r><s xmlns=\"\"/></k:r></k:p>"},
        {"<p xmlns=\"urn:d\"><q/></p><r xmlns=''/>", "<p xmlns=\"urn:d\"><q/></p><r xmlns=''/>"},
        {"<k:p xmlns:k=\"urn:k\"><!-- <q/> --><![CDATA[<r/>]]></k:p>",
         "<k:p xmlns:k=\"urn:k\"><!-- <q/> --><![CDATA[<r/>]]></k:p>"},
        {"<p", "<p"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written([&](TVrkWriteXML& w) {
                      // Takes attribute text that is already laid out, closing blank included. The
                      // writer has to notice the default namespace in this form too.
                      w.SetAttributes("xmlns=\"urn:main\" xmlns:x=\"urn:main\" ");
                      w.BeginTag("root");
                      w.BeginTag("ext");
                      w.WriteRaw(c.Kept);
                      w.EndTag();
                      w.EndTag();
                      w.WriteRaw(c.Kept); // past the root: no default namespace
                  }),
                  std::string("<root xmlns=\"urn:main\" xmlns:x=\"urn:main\" >\r<ext>\r") + c.Want +
                      "</ext>\r</root>\r" + c.Kept)
            << c.Kept;
        // Parts written with prefixes only, or undeclaring the default, take the bytes as read.
        EXPECT_EQ(Written([&](TVrkWriteXML& w) {
                      w.AddAttribute("xmlns:x", "urn:main");
                      w.BeginTag("x:root");
                      // An empty xmlns ends any default namespace, so inside x:ext there is
                      // nothing left to undeclare.
                      w.AddAttribute("xmlns", "");
                      w.BeginTag("x:ext");
                      w.WriteRaw(c.Kept);
                      w.EndTag();
                      w.EndTag();
                  }),
                  std::string("<x:root xmlns:x=\"urn:main\" >\r<x:ext xmlns=\"\" >\r") + c.Kept +
                      "</x:ext>\r</x:root>\r")
            << c.Kept;
    }
}

TEST(VrkWriteXml, NoCapOnValuesAndTexts) {
    std::string big(100000, 'a');
    std::string out = Written([&](TVrkWriteXML& w) {
        w.AddAttribute("v", big);
        w.SimpleTextTag("t", big);
    });
    // The 14 bytes are the markup around the two long texts: 6 for <t v=", 3 for the quote, blank
    // and >, 4 for </t> and 1 for the CR.
    EXPECT_EQ(out.size(), big.size() * 2 + 14);
}

// A part written straight into a text holds the bytes a stream gets, past the size the
// stream is handed its bytes at.
TEST(VrkWriteXml, WritesStraightIntoAText) {
    auto write = [](TVrkWriteXML& w) {
        // A round writes 29 bytes plus the digits of i, about 669000 bytes in all, well beyond the
        // 262144 checked below.
        for (int i = 0; i < 20000; ++i) {
            w.AddAttribute("r", std::to_string(i));
            w.BeginTag("c");
            w.SimpleTextTag("v", "a<b");
            w.EndTag();
        }
    };
    TVrkWriteXML w;
    // The guess of 10 bytes is far too small on purpose: the text has to grow without losing
    // anything.
    w.SaveToText(10);
    write(w);
    std::string text = w.TakeText();
    EXPECT_GT(text.size(), 256u << 10);
    EXPECT_EQ(text, kDecl + Written(write));
}

TEST(VrkWriteXml, TextAndValuesRoundTripThroughTheReader) {
    // Several texts already look like the _xHHHH_ form. Written as they are, "_x0041_" could be
    // read back as "A", so the round trip holds only if writer and reader agree on how such text
    // is marked. The last entry holds U+FFFE and U+FFFF, which XML does not allow as characters.
    const std::string texts[] = {"tab\there",
                                 "a<b>&'\"",
                                 "line\nbreak",
                                 "cr\rhere",
                                 "\x01\x1F",
                                 "\xC3\xA5\xC3\xA4\xC3\xB6",
                                 "_x0041_ stays",
                                 "_x005F_x0009_",
                                 "a__x00e9__",
                                 "_xD83D_",
                                 "\xEF\xBF\xBE\xEF\xBF\xBF"};
    for (const std::string& t : texts) {
        rtl::TMemoryStream s;
        TVrkWriteXML w;
        w.SaveToStream(&s);
        w.SimpleTextTag("t", t);
        w.Flush();
        TRecorder r;
        // D, B and E are the recorder's lines for the declaration, a start tag with its text and
        // an end tag.
        EXPECT_EQ(r.Read(s.DataString()), "D xml\nB t [" + t + "]\nE t\n") << t;
    }
    // Attribute values keep LF, CR and tab through &#10; / &#13; / &#9;.
    rtl::TMemoryStream s;
    TVrkWriteXML w;
    w.SaveToStream(&s);
    w.AddAttribute("v", "a\nb\rc<&>\td");
    w.SimpleTag("t");
    w.Flush();
    TRecorder r;
    EXPECT_EQ(r.Read(s.DataString()), "D xml\nB t v=a\nb\rc<&>\td\nE t\n");
}

TEST(VrkWriteXml, OutputPassesXmllint) {
    if (std::system("command -v xmllint > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    auto dir =
        std::filesystem::temp_directory_path() / ("zv-vrkwrite-lint-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "out.xml").string();
    TVrkWriteXML w;
    w.SaveToFile(path);
    w.AddAttribute("xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    w.BeginTag("worksheet");
    w.BeginTag("sheetData");
    for (int row = 1; row <= 50; ++row) {
        w.AddAttribute("r", std::to_string(row));
        w.BeginTag("row");
        w.AddAttribute("r", "A" + std::to_string(row));
        // Holds characters that would break the file if written raw: a bare < or & and the control
        // character 1. The text further down does the same with character 2.
        w.AddAttribute("note", "tab\tnl\ncr\r<&>\"'\x01");
        w.BeginTag("c");
        w.SimpleTextTag("v", XmlFloatToStr(row * 0.1));
        w.EndTag();
        w.AddAttribute("t", "inlineStr");
        w.BeginTag("c");
        w.BeginTag("is");
        w.SimpleTextTag("t", "x\ty\x02<&>\xC3\xA9\r\n");
        // The three calls close is, c and row, in that order; the two after the loop close
        // sheetData and worksheet.
        w.EndTag();
        w.EndTag();
        w.EndTag();
    }
    w.EndTag();
    w.EndTag();
    EXPECT_FALSE(std::filesystem::exists(path)); // nothing is written before Close
    w.Close();
    // --noout only checks the file, and exit code 0 means it is well formed.
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
    std::filesystem::remove_all(dir);
}

TEST(VrkWriteXml, SaveToFileReplacesAtomicallyAndOnlyWhenUnbound) {
    auto dir =
        std::filesystem::temp_directory_path() / ("zv-vrkwrite-atomic-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "p.xml").string();
    rtl::WriteFileAtomic(path, "old");
    {
        TVrkWriteXML w;
        w.SaveToFile(path);
        w.SimpleTag("a");
        // Destroyed without Close: the old file stays whole.
    }
    EXPECT_EQ(rtl::ReadFileBytes(path), "old");
    TVrkWriteXML w;
    rtl::TMemoryStream s;
    w.SaveToStream(&s);
    w.SaveToFile(path); // already bound: nothing happens
    w.SimpleTag("a");
    // The first binding counts: Close sends the bytes to the stream and leaves the file at path
    // alone.
    w.Close();
    EXPECT_EQ(rtl::ReadFileBytes(path), "old");
    EXPECT_EQ(s.DataString(), kDecl + "<a/>\r");
    std::filesystem::remove_all(dir);
}

// A part written back some way longer than read (a line end after each tag) fits the room
// reserved for it: the text is not grown, so it is never copied and held twice.
TEST(VrkWriteXml, TextALittleLongerThanTheGuessIsNotGrown) {
    const std::size_t guess = 1u << 20;
    TVrkWriteXML w;
    w.SaveToText(guess);
    // One eighth above the guess: 1179648 bytes for a guess of 1048576. The capacity may reach a
    // quarter above, 1310720, plus the declaration; a text that had doubled on the way would
    // exceed that.
    w.SimpleTextTag("t", std::string(guess + guess / 8, 'a'));
    const std::string text = w.TakeText();
    EXPECT_GT(text.size(), guess + guess / 8);
    EXPECT_LE(text.capacity(), guess + guess / 4 + kDecl.size());
}
