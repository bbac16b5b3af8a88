// Shared enumerations, name tables and the HTML and colour dictionaries.
#include "graphics/foundation/QvGDIHTMLTypes.h"
#include "graphics/foundation/QvGDITypes.h"
#include "graphics/foundation/QvGDIUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>

// Guards tables that are indexed by enumerators and dictionaries that are searched by text. Array
// sizes are compared with the last enumerator plus one, so adding a value without its name fails
// here, and a few spot checks catch names that have slipped out of order. The colour tests look at
// both directions, name to value and value to name, and finally compare the keywords with an
// outside list if one is installed.
TEST(NameTables, SizesMatchEnumerations) {
    EXPECT_EQ(std::size(QvGDIValueUnitNames), size_t(qgvuH) + 1);
    EXPECT_STREQ(QvGDIValueUnitNames[qgvuDefault], "pix");
    EXPECT_STREQ(QvGDIValueUnitNames[qgvuUnknown], "???");
    EXPECT_STREQ(QvGDIValueUnitNames[qgvuVMax], "vmax");
    EXPECT_STREQ(QvGDIValueUnitNames[qgvuH], "h");
    EXPECT_EQ(std::size(QvGDILayoutAlignNames), size_t(qglaFit) + 1);
    EXPECT_EQ(std::size(QvGDIMatrixTypeNames), size_t(qgmtMatrix) + 1);
    EXPECT_STREQ(QvGDIChartSerieMarkerTypeName[qgcsmtDimond], "diamond");
    EXPECT_EQ(std::size(Xc12CellErrorNames), size_t(errGettingData) + 1);
    EXPECT_STREQ(Xc12CellErrorNames[errNA], "#N/A");
    EXPECT_EQ(int(qvchar_Last_), 10);
}

TEST(NameTables, HtmlTagsAndAttributes) {
    EXPECT_EQ(std::size(QVRHTagNames), 99u);
    // Start tags take 0 to 98 and end tags follow the marker at 99, so an end tag lies 100 above
    // its start tag: eof is 98 and its end is 198.
    EXPECT_EQ(int(heBeginEndtags), 99);
    EXPECT_EQ(int(heEndTEXT), 100);
    EXPECT_EQ(int(heEndEOF), 198);
    const auto& tags = G_QVRHHTMLTags();
    EXPECT_EQ(tags.size(), 99u);
    EXPECT_EQ(tags.at("a"), heA);
    EXPECT_EQ(int(tags.at("eof")), 98);
    EXPECT_EQ(tags.at("h6"), heH6);
    // Lookup is by exact lower-case text; a caller holding mixed case must fold it first.
    EXPECT_FALSE(tags.contains("A"));
    EXPECT_EQ(std::size(AttributeNames), 120u);
    const auto& attrs = HTMLAttributes();
    EXPECT_EQ(attrs.size(), 120u);
    EXPECT_EQ(attrs.at("http-equiv"), eaHttpEquiv);
    EXPECT_EQ(attrs.at("acceptcharset"), eaAcceptCharset);
    EXPECT_EQ(attrs.at("unknown"), eaUnknown);
    // A string_view serves as the key, so a slice of a larger buffer can be looked up without
    // building a string.
    EXPECT_EQ(attrs.find(std::string_view("onclick"))->second, eaOnClick);
}

TEST(NameTables, ColourKeywords) {
    const auto& colors = G_QVRHHTMLColors();
    const auto& names = G_QVRHHTMLColorsVal();
    EXPECT_EQ(colors.size(), 147u);
    // Nine values have two spellings each, so 147 names shrink to 138 values. The table below
    // fixes which spelling the reverse lookup returns.
    EXPECT_EQ(names.size(), 138u);
    EXPECT_EQ(colors.at("grey"), 0x808080u);
    EXPECT_EQ(colors.at("gray"), 0x808080u);
    EXPECT_EQ(colors.at("red"), 0xFF0000u);
    EXPECT_FALSE(colors.contains("Red"));
    EXPECT_EQ(colors.at("mediumpurple"), 0x9370DBu); // the CSS value
    EXPECT_EQ(colors.at("palevioletred"), 0xDB7093u);
    const std::map<uint32_t, std::string> preferred = {
        {0x808080, "gray"},      {0x00FFFF, "cyan"},          {0xFF00FF, "magenta"},
        {0x708090, "slategrey"}, {0xA9A9A9, "darkgray"},      {0x696969, "dimgray"},
        {0xD3D3D3, "lightgray"}, {0x2F4F4F, "darkslategray"}, {0x778899, "lightslategray"}};
    for (const auto& [value, name] : preferred)
        EXPECT_EQ(names.at(value), name);
    // This holds in one direction only: an alias such as "grey" maps to a value whose preferred
    // name is "gray".
    for (const auto& [value, name] : names)
        EXPECT_EQ(colors.at(name), value) << name;
}

// The keyword table must equal the CSS3 table of python3-webcolors, when that is installed.
TEST(NameTables, ColourKeywordsEqualWebcolors) {
    // The slice v[1:] drops the leading '#', so %x can read the digits. If Python or the module
    // cannot be used, the shell still starts and the pipe is merely empty, which leads to the skip
    // below.
    FILE* p = popen("/usr/bin/python3 -c \"import webcolors\n"
                    "for k, v in sorted(webcolors.CSS3_NAMES_TO_HEX.items()): print(k, v[1:])\" "
                    "2>/dev/null",
                    "r");
    ASSERT_NE(p, nullptr);
    std::map<std::string, uint32_t> expected;
    char name[64];
    unsigned value;
    // The width 63 leaves room for the terminator in name.
    while (fscanf(p, "%63s %x", name, &value) == 2)
        expected[name] = value;
    pclose(p);
    if (expected.empty()) GTEST_SKIP() << "python3-webcolors not available";
    const auto& colors = G_QVRHHTMLColors();
    // Equal sizes catch surplus keywords in our table; the loop catches missing or differing ones.
    EXPECT_EQ(expected.size(), colors.size());
    for (const auto& [k, v] : expected) {
        auto it = colors.find(k);
        ASSERT_NE(it, colors.end()) << k;
        EXPECT_EQ(it->second, v) << k;
    }
}
