// The reduced XML reader of drawings.
#include "platform/xml/QvXmlDoc.h"

#include <gtest/gtest.h>

// Loads small drawings from bytes into TQvXmlDoc and checks the tree reached through
// DocumentElement, ChildNodes and GetAttr. Two further tests call QvUTF8Decode, IntToBin and
// BinToInt directly, without a document. Bytes that form valid UTF-8 are read as such, and stray
// ones singly as Windows-1252.
TEST(QvXml, ElementTextIsUtf8AndStrayBytesAreWindows1252) {
    TQvXmlDoc doc;
    // The declaration names another encoding; the reduced reader does not follow it.
    doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                      "<svg a='\xF6' b='\xC3\xB6' c='\x80'><text>utf\xC3\xB6rs</text></svg>");
    TQvXmlNode* svg = doc.DocumentElement();
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->GetAttr("a"), "ö");
    EXPECT_EQ(svg->GetAttr("b"), "ö");
    EXPECT_EQ(svg->GetAttr("c"), "€");
    std::string text;
    EXPECT_TRUE(svg->ChildNodes.TryFindText("text", text));
    EXPECT_EQ(text, "utförs");
}

TEST(QvXml, DeclarationsDoNotSwallowTheDrawing) {
    TQvXmlDoc doc;
    doc.LoadFromBytes("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
                      "<svg><!-- c --><style><![CDATA[rect{fill:red}]]></style><rect/></svg>\n");
    TQvXmlNode* svg = doc.DocumentElement();
    ASSERT_NE(svg, nullptr);
    ASSERT_EQ(svg->ChildNodes.Count(), 3);
    EXPECT_EQ(svg->ChildNodes[0]->NodeType, ntComment);
    EXPECT_EQ(svg->ChildNodes[0]->Text, " c ");
    EXPECT_EQ(svg->ChildNodes[1]->ChildNodes[0]->NodeType, ntCData);
    EXPECT_EQ(svg->ChildNodes[2]->Name, "rect");
    EXPECT_EQ(svg->Find("rect", {ntElement}), svg->ChildNodes[2]);
}

TEST(QvXml, Utf8DecodeTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {"utf\xC3\xB6rs", "utförs"},
        {"\xE2\x82\xAC", "€"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // four-byte sequences keep every bit
        {"\xC3"
         "a",
         "Ãa"},
        {"\x80", "€"},
        {"\xC0\x80", "À€"}, // overlong forms are not UTF-8
        {"\xF6\xE4", "öä"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QvUTF8Decode(c.in), c.out) << c.in;
}

TEST(QvXml, BinaryDigits) {
    // The second argument is the least number of digits, filled up with zeros: 5 needs three and
    // gets eight when asked for 8, while 32 ones are not cut to 4.
    EXPECT_EQ(IntToBin(0, 0), "0");
    EXPECT_EQ(IntToBin(5, 0), "101");
    EXPECT_EQ(IntToBin(5, 8), "00000101");
    EXPECT_EQ(IntToBin(0xFFFFFFFFu, 4), std::string(32, '1'));
    EXPECT_EQ(BinToInt(""), 0);
    // Reading ends at the first character that is no binary digit, so 101 gives 5. Of 33 ones the
    // first is shifted out, and 32 set bits read as -1.
    EXPECT_EQ(BinToInt("101x11"), 5);
    EXPECT_EQ(BinToInt(std::string(33, '1')), -1); // 32-bit, wrapping
}
