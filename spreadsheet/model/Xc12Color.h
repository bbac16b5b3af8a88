// Colours of the workbook model as the file names them (automatic, palette index, RGB, theme
// slot with tint), the palette and theme tables that give them their RGB value, and the integer
// hue-lightness-saturation arithmetic of theme tints.
// The tables belong to a workbook (its style sheet holds one TXc12ColorTables): reading one
// workbook never changes the colours of another.
#pragma once

#include <array>
#include <cstdint>

namespace xls {

enum TXc12ColorType : std::uint8_t { exctAuto, exctIndexed, exctRgb, exctTheme, exctUnassigned };

// Palette indexes 0..64; the named ones are the standard palette's colours.
enum TXc12IndexColor : std::uint8_t {
    xc0,
    xc1,
    xc2,
    xc3,
    xc4,
    xc5,
    xc6,
    xc7,
    xcBlack,
    xcWhite,
    xcRed,
    xcBrightGreen,
    xcBlue,
    xcYellow,
    xcPink,
    xcTurquoise,
    xcDarkRed,
    xcGreen,
    xcDarkBlue,
    xcBrownGreen,
    xcViolet,
    xcBlueGreen,
    xcGray25,
    xcGray50,
    xc24,
    xc25,
    xc26,
    xc27,
    xc28,
    xc29,
    xc30,
    xc31,
    xc32,
    xc33,
    xc34,
    xc35,
    xc36,
    xc37,
    xc38,
    xc39,
    xcSky,
    xcPaleTurquois,
    xcPaleGreen,
    xcLightYellow,
    xcPaleSky,
    xcRose,
    xcLilac,
    xcLightBrown,
    xcDarkSky,
    xcDarkTurquois,
    xcGrass,
    xcGold,
    xcLightOrange,
    xcOrange,
    xcDarkBlueGray,
    xcGray40,
    xcDarkGreenGray,
    xcEmerald,
    xcDarkGreen,
    xcOlive,
    xcBrown,
    xcCherry,
    xcIndigo,
    xcGray80,
    xcAutomatic
};

// Theme colour-scheme slots; slot 0 is light 1, slot 1 dark 1.
enum TXc12ClrSchemeColor : std::uint8_t {
    cscLt1,
    cscDk1,
    cscLt2,
    cscDk2,
    cscAccent1,
    cscAccent2,
    cscAccent3,
    cscAccent4,
    cscAccent5,
    cscAccent6,
    cscHLink,
    cscFolHLink,
    cscExtList
};
extern const char* const TXc12ClrSchemeColorName[13];

constexpr int XC12_PALETTE_SIZE = 66;
constexpr int XC12_THEME_SIZE = 13;

// The palette in both byte orders (0xRRGGBB and 0xBBGGRR) and the theme colours (0xRRGGBB).
// Entries 64 and 65 (system foreground and background) hold 0x0F000000.
struct TXc12ColorTables {
    std::array<uint32_t, XC12_PALETTE_SIZE> IndexRGB;
    std::array<uint32_t, XC12_PALETTE_SIZE> Index;
    std::array<uint32_t, XC12_THEME_SIZE> Theme;

    // The standard's 64 indexed colours and the default theme.
    static const TXc12ColorTables& Defaults();
    // Sets a custom palette entry from a file's 0xRRGGBB value; false outside the palette.
    bool SetIndexColor(int AIndex, uint32_t ARGB);
};

extern const std::array<uint32_t, XC12_PALETTE_SIZE> TXc12DefaultIndexColorPaletteRGB;
extern const std::array<uint32_t, XC12_THEME_SIZE> Xc12DefColorSchemeValsRGB;

struct TXc12Color {
    uint32_t ARGB = 0; // cached RGB: palette or theme value when made, tint not applied
    double Tint = 0;   // -1..1, theme colours only
    TXc12ColorType ColorType = exctUnassigned;
    // The kind's own value: Auto, Indexed, OrigRGB (alpha in the highest byte) or Theme.
    union {
        bool Auto;
        TXc12IndexColor Indexed;
        uint32_t OrigRGB;
        TXc12ClrSchemeColor Theme;
    };
    // exctRgb: the hex digits the file gave (RRGGBB: 6), written so. exctUnassigned: 0 when
    // the file gave an empty colour element, written back as one.
    uint8_t RgbDigits = 8;
    TXc12Color() : OrigRGB(0) {}
};

// Red in the lowest byte, then green, blue and a flag byte.
struct TRGBRec {
    std::uint8_t R = 0, G = 0, B = 0, Flag = 0;
    static TRGBRec FromValue(uint32_t v) {
        return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                std::uint8_t(v >> 24)};
    }
    uint32_t Value() const { return R | (G << 8) | (B << 16) | (uint32_t(Flag) << 24); }
};
// Hue 0..255 runs once around the circle; a third of it is 85.
struct THLSRec {
    std::uint8_t H = 0, L = 0, S = 0;
    bool operator==(const THLSRec&) const = default;
};

TXc12Color MakeXc12ColorAuto(uint32_t ARGBValue);
// An empty colour element as read (no value: drawn as automatic), and the test for one.
TXc12Color MakeXc12ColorEmpty();
inline bool IsEmptyColor(const TXc12Color& C) {
    return C.ColorType == exctUnassigned && C.RgbDigits == 0;
}
// Outside 0..64: automatic (64) with ARGB 0xF0000000.
TXc12Color IndexColorToXc12(int AIndex, const TXc12ColorTables& T = TXc12ColorTables::Defaults());
TXc12Color RGBColorToXc12(uint32_t ARGBValue);
void RGBColorToXc12(TXc12Color& C, uint32_t ARGBValue);
// The tint is clamped to -1..1.
TXc12Color ThemeColorToXc12(TXc12ClrSchemeColor ASlot, double ATint,
                            const TXc12ColorTables& T = TXc12ColorTables::Defaults());

// 0xRRGGBB of C; ADefault for automatic colours and palette indexes beyond the palette.
uint32_t Xc12ColorToRGB(const TXc12Color& C, uint32_t ADefault,
                        const TXc12ColorTables& T = TXc12ColorTables::Defaults());
bool Xc12ColorEqual(const TXc12Color& A, const TXc12Color& B);
bool Xc12ColorEqual(const TXc12Color& C, uint32_t ARGBValue);
inline bool Xc12ColorIsIndexColor(const TXc12Color& C) {
    return C.ColorType == exctIndexed;
}
uint32_t Xc12ColorHash(const TXc12Color& C);

THLSRec RGBToHLS(TRGBRec ARGB);
TRGBRec HLSToRGB(THLSRec AHLS);
// Fractions 0..1 through the integer conversion.
void RGBToHLS(uint32_t ARGBValue, double& H, double& L, double& S);
uint32_t HLSToRGB(double H, double L, double S);
std::uint8_t Lighten(std::uint8_t L, double ATint);
std::uint8_t Darken(std::uint8_t L, double ATint);
inline std::uint8_t Max3(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return a > b ? (a > c ? a : c) : (b > c ? b : c);
}
inline std::uint8_t Min3(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return a < b ? (a < c ? a : c) : (b < c ? b : c);
}
// CSS HSL to 0xRRGGBB; hue, saturation and lightness are bytes 0..255 (divided by 255).
uint32_t HSLToRGB(std::uint8_t H, std::uint8_t S, std::uint8_t L);
// Packed: hue in bits 16-23, saturation 8-15, lightness 0-7.
uint32_t HSLToRGB(uint32_t AHSL);
// Channel-wise round(c1 + Fraction * (c2 - c1)), halves to even.
uint32_t MakeGradientColor(uint32_t C1, uint32_t C2, double AFraction);

} // namespace xls
