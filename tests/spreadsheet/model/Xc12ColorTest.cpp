// Colours: the standard palette, theme colours, integer HLS, tints, equality and per-workbook
// tables.
#include "spreadsheet/model/Xc12Color.h"

#include <gtest/gtest.h>

using namespace xls;

TEST(Xc12Color, PaletteIsTheStandardsIncludingTheFirstEight) {
    EXPECT_EQ(Xc12ColorToRGB(IndexColorToXc12(2), 7), 0xFF0000u); // not black
    EXPECT_EQ(Xc12ColorToRGB(IndexColorToXc12(1), 7), 0xFFFFFFu);
    EXPECT_EQ(Xc12ColorToRGB(IndexColorToXc12(10), 7), 0xFF0000u);
    EXPECT_EQ(Xc12ColorToRGB(IndexColorToXc12(63), 7), 0x333333u);
    EXPECT_EQ(Xc12ColorToRGB(IndexColorToXc12(64), 7), 0x0F000000u);
    // An index beyond the palette is not kept: the colour becomes the automatic one.
    TXc12Color out = IndexColorToXc12(70);
    EXPECT_EQ(out.Indexed, xcAutomatic);
    EXPECT_EQ(out.ARGB, 0xF0000000u);
    // The table stores blue in the high byte, so red is 0x0000FF here while Xc12ColorToRGB returns
    // 0xFF0000.
    EXPECT_EQ(TXc12ColorTables::Defaults().Index[2], 0x0000FFu); // BGR order
}

TEST(Xc12Color, TablesBelongToOneWorkbook) {
    // Works on a copy of the default tables. Calls that name no table must go on giving the
    // default colours after the copy is changed.
    TXc12ColorTables book = TXc12ColorTables::Defaults();
    ASSERT_TRUE(book.SetIndexColor(10, 0x123456));
    // Index 66 lies outside the palette and is refused with false.
    EXPECT_FALSE(book.SetIndexColor(66, 0));
    book.Theme[cscAccent1] = 0x00FF00;
    EXPECT_EQ(Xc12ColorToRGB(IndexColorToXc12(10), 0, book), 0x123456u);
    EXPECT_EQ(Xc12ColorToRGB(IndexColorToXc12(10), 0), 0xFF0000u); // the other book is untouched
    EXPECT_EQ(Xc12ColorToRGB(ThemeColorToXc12(cscAccent1, 0), 0), 0x4F81BDu);
    EXPECT_EQ(Xc12ColorToRGB(ThemeColorToXc12(cscAccent1, 0), 0, book), 0x00FF00u);
}

TEST(Xc12Color, IntegerHlsAndTintSteps) {
    // Darkening scales towards 0: 200 * 0.75 = 150. Lightening moves towards 255: 100 * 0.5 + 255
    // * 0.5 = 177.5, rounded to 178.
    EXPECT_EQ(Darken(200, -0.25), 150);
    EXPECT_EQ(Lighten(100, 0.5), 178);
    // Hue, lightness and saturation each run to 255, so blue at 240 degrees has hue 170. Magenta
    // at 300 degrees would be 212.5, but the integer steps arrive at 214.
    EXPECT_EQ(RGBToHLS(TRGBRec{0, 0, 255, 0}), (THLSRec{170, 127, 255}));
    EXPECT_EQ(RGBToHLS(TRGBRec{255, 0, 255, 0}).H, 214);
    // With saturation 0 the hue has no effect and each channel takes the lightness.
    TRGBRec grey = HLSToRGB(THLSRec{40, 99, 0});
    EXPECT_EQ(grey.R, 99);
    EXPECT_EQ(grey.G, 99);
    EXPECT_EQ(grey.B, 99);
    EXPECT_EQ(MakeGradientColor(0, 0xFFFFFF, 0.5), 0x808080u);
    EXPECT_EQ(MakeGradientColor(0x102030, 0x405060, 0), 0x102030u);
    // The arguments are hue, saturation, lightness, while the THLSRec above holds lightness
    // second. Lightness 128 is just over the middle, which leaves 1 in green and blue.
    EXPECT_EQ(HSLToRGB(0, 255, 128), 0xFF0101u);
    EXPECT_EQ(HSLToRGB(0, 0, 255), 0xFFFFFFu);
}

// The integer HLS of the tint rule: the library's own results, which an independent Python model
// of the same integer arithmetic reproduces (the tints differ from floating-point HLS by up to
// two steps per channel, e.g. accent1 at 0.8 is DBE5F3 where a float model gives DCE6F1).
TEST(Xc12Color, ThemeTintsTable) {
    struct TCase {
        TXc12ClrSchemeColor Slot;
        double Tint;
        uint32_t RGB;
    };
    // A positive tint lightens, a negative one darkens and 0 leaves the colour alone. White at
    // -0.05 has lightness 255 * 0.95 = 242, which is F2 in each channel.
    const TCase cases[] = {
        {cscAccent1, 0.0, 0x4F81BD}, {cscAccent1, 0.8, 0xDBE5F3},   {cscAccent1, 0.6, 0xB8CCE6},
        {cscAccent1, 0.4, 0x94B2D8}, {cscAccent1, -0.25, 0x385F90}, {cscAccent1, -0.5, 0x253F61},
        {cscAccent2, 0.8, 0xF3DBDB}, {cscAccent2, -0.25, 0x933735}, {cscAccent6, 0.4, 0xFBBF8F},
        {cscLt1, -0.05, 0xF2F2F2},   {cscLt1, -0.5, 0x808080},      {cscDk1, 0.5, 0x808080},
        {cscDk2, 0.8, 0xC6D9F2},     {cscLt2, -0.9, 0x1D1B11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Xc12ColorToRGB(ThemeColorToXc12(c.Slot, c.Tint), 0), c.RGB)
            << TXc12ClrSchemeColorName[c.Slot] << " " << c.Tint << " got " << std::hex
            << Xc12ColorToRGB(ThemeColorToXc12(c.Slot, c.Tint), 0);
}

TEST(Xc12Color, EqualityAndHash) {
    // Tints are compared with a tolerance: a difference of 0.00005 still counts as equal, one of
    // 0.0002 does not.
    EXPECT_TRUE(
        Xc12ColorEqual(ThemeColorToXc12(cscAccent1, 0.4), ThemeColorToXc12(cscAccent1, 0.40005)));
    EXPECT_FALSE(
        Xc12ColorEqual(ThemeColorToXc12(cscAccent1, 0.4), ThemeColorToXc12(cscAccent1, 0.4002)));
    // A colour that was never set is not equal even to itself.
    TXc12Color u;
    EXPECT_FALSE(Xc12ColorEqual(u, u));
    // Automatic colours are equal whatever value they carry.
    EXPECT_TRUE(Xc12ColorEqual(MakeXc12ColorAuto(1), MakeXc12ColorAuto(2)));
    // Index 3 is green in the standard palette, but an indexed colour never matches an RGB one by
    // its look.
    EXPECT_FALSE(Xc12ColorEqual(IndexColorToXc12(3), RGBColorToXc12(0x00FF00)));
    EXPECT_TRUE(Xc12ColorEqual(RGBColorToXc12(0xFF1F497D), 0xFF1F497Du));
    // The alpha byte takes part in the comparison above but is dropped from the RGB result.
    EXPECT_EQ(Xc12ColorToRGB(RGBColorToXc12(0xFF1F497D), 0), 0x1F497Du);
    // A tint above 1 is cut to 1 when the colour is made.
    EXPECT_EQ(ThemeColorToXc12(cscAccent1, 1.7).Tint, 1.0);
    EXPECT_EQ(Xc12ColorHash(IndexColorToXc12(5)), uint32_t(exctIndexed) + 5);
    // The tint enters the hash in ten-thousandths: 0.5 adds 5000.
    EXPECT_EQ(Xc12ColorHash(ThemeColorToXc12(cscAccent2, 0.5)), uint32_t(exctTheme) + 5 + 5000);
}
