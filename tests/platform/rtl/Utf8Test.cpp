// UTF-16 counting, case folding and the Windows-1252 table.
#include "platform/rtl/Utf8.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

TEST(Utf8, Utf16LengthsAndPositions) {
    std::string s = "aÅ€𝄞b"; // 1 + 1 + 1 + 2 (surrogate pair) + 1 UTF-16 units
    EXPECT_EQ(Utf16Length(s), 6u);
    EXPECT_EQ(Utf16PosToByte(s, 1), 1u);
    EXPECT_EQ(Utf16PosToByte(s, 3), 6u);
    EXPECT_EQ(Utf16PosToByte(s, 5), 10u);
    EXPECT_EQ(Utf16PosToByte(s, 99), s.size());
    EXPECT_EQ(ByteToUtf16Pos(s, 10), 5u);
    EXPECT_EQ(Utf16Copy(s, 1, 2), "Å€");
    EXPECT_EQ(Utf16Copy(s, 3, 1), ""); // would cut the pair
    EXPECT_EQ(Utf16Copy(s, 3), "𝄞b");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
    EXPECT_EQ(Utf8ToUtf16(s).size(), 6u);
}

TEST(Utf8, Validity) {
    EXPECT_TRUE(IsValidUtf8("Första"));
    EXPECT_FALSE(IsValidUtf8("F\xF6rsta"));    // Windows-1252 ö
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));     // overlong '/'
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));     // cut short
    EXPECT_EQ(Utf16Length("a\xFF"
                          "b"),
              3u); // a malformed byte counts as one character
}

TEST(Utf8, CaseFoldingBeyondAscii) {
    EXPECT_EQ(UpperCase("åäö straße"), "ÅÄÖ STRAßE");
    EXPECT_EQ(LowerCase("ÅÄÖ ÆØ É Ÿ"), "åäö æø é ÿ");
    EXPECT_EQ(UpperCase("ąčęž ÿ"), "ĄČĘŽ Ÿ");
    EXPECT_EQ(UpperCase("αβγ ς ά"), "ΑΒΓ Σ Ά");
    EXPECT_EQ(LowerCase("ПРИВЕТ ЁЖ"), "привет ёж");
    // Plain ASCII maps byte by byte; capitals before a later non-ASCII letter still fold.
    EXPECT_EQ(LowerCase("Rect12_[AZ]@`{"), "rect12_[az]@`{");
    EXPECT_EQ(LowerCase("GRP Ö"), "grp ö");
    EXPECT_EQ(LowerCase("A\xFF"
                        "B"),
              "a\xFF"
              "b");
    EXPECT_EQ(UpperCase("a\xFF"
                        "b"),
              "A\xFF"
              "B"); // malformed bytes kept
    EXPECT_TRUE(SameText("Första", "FÖRSTA"));
    EXPECT_TRUE(SameText("[general]", "[GENERAL]"));
    EXPECT_FALSE(SameText("å", "a"));
    EXPECT_EQ(CompareText("apa", "APA"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("Ö", "z"), 0);
    EXPECT_LT(CompareText("ab", "ABC"), 0);
    EXPECT_NE(CompareStr("a", "A"), 0);
}

TEST(Utf8, Cp1252RoundTrip) {
    std::string cp = Utf8ToCp1252("Åäö€");
    EXPECT_EQ(cp, "\xC5\xE4\xF6\x80");
    EXPECT_EQ(Cp1252ToUtf8(cp), "Åäö€");
    EXPECT_EQ(Utf8ToCp1252("x→y漢"), "x?y?");
    EXPECT_EQ(Cp1252ToUtf8("\x93q\x94 \x8A\x9F"), "“q” ŠŸ");
    // Every byte survives a round trip, the undefined ones included.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(TextFromFileBytes("\xEF\xBB\xBFK=\xC3\xA5"), "K=å");
    EXPECT_EQ(TextFromFileBytes("K=\xE5"), "K=å");
}

} // namespace
