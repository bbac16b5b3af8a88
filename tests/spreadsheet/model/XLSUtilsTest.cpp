// Shared utilities: lists, texts, rounding, CRC, magic bytes and the password verifier.
#include "spreadsheet/model/XLSUtils5.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

using namespace xls;

TEST(XLSUtils, IntegerStackAndIndexList) {
    TIntegerStack s;
    // Popping an empty stack is an error, not a default value. Items counts from the bottom, so
    // after 7 is popped 4 is item 0 and item 1 is out of range.
    EXPECT_THROW(s.Pop(), rtl::Exception);
    s.Push(4);
    s.Push(7);
    EXPECT_EQ(s.Peek(), 7);
    EXPECT_EQ(s.Pop(), 7);
    EXPECT_EQ(s.Items(0), 4);
    EXPECT_THROW(s.Items(1), rtl::Exception);

    TIndexObjectList l;
    for (int i = 0; i < 3; ++i)
        l.Add(std::make_unique<TIndexObject>());
    // Insert does not number by position: with three items present the new one gets 3, though it
    // stands at place 1. ReIndex has to follow before the indexes can be trusted.
    TIndexObject* mid = l.Insert(1, std::make_unique<TIndexObject>());
    EXPECT_EQ(mid->Index(), 3); // until ReIndex
    l.ReIndex();
    EXPECT_EQ(mid->Index(), 1);
    // Unlike Insert, Delete renumbers what is left, so no ReIndex is needed here.
    l.Delete(0);
    EXPECT_EQ(mid->Index(), 0);
    EXPECT_EQ(l.Items(2)->Index(), 2);
}

TEST(XLSUtils, TextFunctions) {
    // Positions count from 1, and -1 means not found.
    EXPECT_EQ(CPos('x', "abc"), -1);
    EXPECT_EQ(CPos('b', "abcb"), 2);
    EXPECT_EQ(RCPos('b', "abcb"), 4);
    EXPECT_EQ(CPos('b', "\xC3\xA5"
                        "b"),
              2); // UTF-16 positions
    std::string s = "abc";
    // Without a separator the whole text is returned and the source becomes empty, so a loop can
    // run until nothing is left.
    EXPECT_EQ(SplitAtChar(';', s), "abc");
    EXPECT_EQ(s, "");
    s = "a;b;c";
    EXPECT_EQ(SplitAtChar(';', s), "a");
    EXPECT_EQ(s, "b;c");

    bool found;
    s = "a\r\nb";
    EXPECT_EQ(SplitAtCRLF(s, found), "a");
    EXPECT_TRUE(found);
    EXPECT_EQ(s, "b");
    // LF followed by CR is two line ends, not one. The first call stops at LF and leaves "\rb",
    // the second returns an empty line, and the third finds no line end and returns the rest.
    s = "a\n\rb";
    EXPECT_EQ(SplitAtCRLF(s, found), "a");
    EXPECT_EQ(s, "\rb");
    EXPECT_EQ(SplitAtCRLF(s, found), "");
    EXPECT_EQ(s, "b");
    EXPECT_EQ(SplitAtCRLF(s, found), "b");
    EXPECT_FALSE(found);

    EXPECT_EQ(TrimWS("   "), "");
    // Trailing blanks and line ends go, but the leading tab stays.
    EXPECT_EQ(TrimWS("\tx \r\n"), "\tx");
    s = "'ab'";
    StripQuotes(s);
    EXPECT_EQ(s, "ab");
    // The quotes at the two ends must be the same character; a mixed pair is left alone.
    s = "\"ab'";
    StripQuotes(s);
    EXPECT_EQ(s, "\"ab'");
    EXPECT_TRUE(UnicodeIs8Bit(""));
    // U+00E5 fits in eight bits although it takes two bytes in UTF-8; U+20AC below does not fit.
    EXPECT_TRUE(UnicodeIs8Bit("\xC3\xA5"));
    EXPECT_FALSE(UnicodeIs8Bit("\xE2\x82\xAC"));
    const unsigned char bytes[] = {10, 255};
    EXPECT_EQ(BytesToHexStr(bytes, 2), "0A,FF");
    EXPECT_EQ(BytesToHexStr(bytes, 0), "");
    EXPECT_EQ(MakeIndent(2), "    ");
    EXPECT_EQ(HexCharTable['f'], 15);
    EXPECT_EQ(HexCharTable['g'], 0);
}

TEST(XLSUtils, RoundToDecimalIsDecimal) {
    EXPECT_EQ(RoundToDecimal(2.5, 0), 3);
    EXPECT_EQ(RoundToDecimal(-2.5, 0), -3);
    // The double nearest 1.005 is slightly below it, so scaling by 100 and rounding would give
    // 1.00. The decimal value decides instead, and halves go away from zero.
    EXPECT_EQ(RoundToDecimal(1.005, 2), 1.01);
    EXPECT_EQ(RoundToDecimal(2.675, 2), 2.68);
    EXPECT_EQ(RoundToDecimal(-1.005, 2), -1.01);
    EXPECT_EQ(RoundToDecimal(1.004, 2), 1.0);
    // Fork limits its first argument to the range given by the other two.
    EXPECT_EQ(Fork(5, 0, 3), 3);
    EXPECT_EQ(Fork(-1.5, 0.0, 3.0), 0.0);
}

TEST(XLSUtils, SortDoubleArray) {
    TDynDoubleArray a = {3, -1, 2, 2, 10, 0};
    SortDoubleArray(a);
    EXPECT_EQ(a, (TDynDoubleArray{-1, 0, 2, 2, 3, 10}));
    // Only seven distinct values among 100,000, a load on which a careless quicksort turns
    // quadratic or recurses deeply.
    TDynDoubleArray big(100000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = double(i % 7); // many equal keys
    SortDoubleArray(big);
    EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
}

TEST(XLSUtils, CurrencyText) {
    rtl::TFormatSettings fs;
    fs.CurrencyString = "kr";
    // Format 1 puts the symbol straight after the number, format 2 before it with a space. A
    // symbol on the wrong side is refused, while blanks around the text are accepted.
    fs.CurrencyFormat = 1;
    fs.DecimalSeparator = ',';
    double v = 0;
    EXPECT_TRUE(TryCurrencyStrToFloat(" 12,50kr ", v, fs));
    EXPECT_EQ(v, 12.5);
    EXPECT_FALSE(TryCurrencyStrToFloat("kr12,50", v, fs));
    fs.CurrencyFormat = 2;
    EXPECT_TRUE(TryCurrencyStrToFloat("kr 3", v, fs));
    EXPECT_EQ(v, 3);
}

TEST(XLSUtils, CrcMagicAndPassword) {
    // The result lacks the final inversion of the usual CRC-32, so callers who need the usual
    // value must invert it, as the next check does. Empty input gives back the start value.
    EXPECT_EQ(XLSCalcCRC32("abc"), 0xCADBBE3Du);
    EXPECT_EQ(~XLSCalcCRC32("123456789"), 0xCBF43926u); // the standard check value
    EXPECT_EQ(XLSCalcCRC32(nullptr, 0), 0xFFFFFFFFu);

    // Too short for the ZIP signature: the type is unknown, no exception is thrown, and the stream
    // is back at its start.
    rtl::TMemoryStream pk(std::string("PK"));
    EXPECT_EQ(FileTypeFromMagic(pk), xkftUnknown);
    EXPECT_EQ(pk.Position(), 0);
    rtl::TMemoryStream zip(std::string("PK\x03\x04rest", 8));
    EXPECT_EQ(FileTypeFromMagic(zip), xkftZIP);
    rtl::TMemoryStream ole(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(FileTypeFromMagic(ole), xkftCompound);
    rtl::TMemoryStream rtf(std::string("{\\rtf1"));
    rtf.Seek(3, rtl::TSeekOrigin::soBeginning);
    EXPECT_FALSE(TestMagic(rtf, "{\\rtf")); // reads from the position, then rewinds
    EXPECT_EQ(rtf.Position(), 0);
    EXPECT_EQ(FileTypeFromMagic(rtf), xkftRTF);
    EXPECT_FALSE(TestMagic(zip, std::string(17, 'P')));

    // Verifier values from openpyxl's hash_password.
    EXPECT_EQ(MakePasswordHash(""), 0xCE4B);
    EXPECT_EQ(MakePasswordHash("a"), 0xCE88);
    EXPECT_EQ(MakePasswordHash("password"), 0x83AF);
    EXPECT_EQ(MakePasswordHash("Zorvand5"), 0xDB1B);
    // The text is hashed as three single-byte characters, not as its six UTF-8 bytes.
    EXPECT_EQ(MakePasswordHash("\xC3\x85\xC3\x84\xC3\x96"), 0xCA62); // ÅÄÖ in Windows-1252
}

TEST(XLSUtils, PointerMemoryStreamReadsInPlace) {
    const char data[] = "hello";
    TPointerMemoryStream s;
    s.SetStreamData(data, 5);
    // Zeroed so that the five bytes read are followed by a terminator for the string comparison.
    // The read asks for eight and gets what is there.
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 5u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_THROW(s.Write("x", 1), rtl::Exception);
}
