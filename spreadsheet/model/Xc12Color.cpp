// Colour conversion of the workbook model: palette, theme, integer HLS and tints.
#include "spreadsheet/model/Xc12Color.h"

#include <algorithm>
#include <cmath>

namespace xls {

// Turns a colour as the model stores it (kind plus value) into plain RGB, going through lookup
// tables for palette and theme colours. Constructors cache the untinted table value in ARGB, but
// conversion, comparison and hashing work from the kind's own value. Theme tints take a detour
// through integer HLS: RGBToHLS, then Lighten or Darken on L, then HLSToRGB. The floating-point
// HSLToRGB is a separate path with its own argument order and byte order.
const char* const TXc12ClrSchemeColorName[13] = {
    "lt1",     "dk1",     "lt2",     "dk2",   "accent1",  "accent2", "accent3",
    "accent4", "accent5", "accent6", "hlink", "folHlink", "extList"};

// The indexed colours of ECMA-376 Part 1 (indexedColors), then system foreground/background.
const std::array<uint32_t, XC12_PALETTE_SIZE> TXc12DefaultIndexColorPaletteRGB = {
    0x000000, 0xFFFFFF,   0xFF0000,  0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000,
    0xFFFFFF, 0xFF0000,   0x00FF00,  0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000,   0x800080,  0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC,
    0xCCFFFF, 0x660066,   0xFF8080,  0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF,
    0x800080, 0x800000,   0x008080,  0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF,
    0xFF99CC, 0xCC99FF,   0xFFCC99,  0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600,
    0x666699, 0x969696,   0x003366,  0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399,
    0x333333, 0x0F000000, 0x0F000000};

// Ordered by TXc12ClrSchemeColor, light before dark; the last entry also serves slots beyond the
// enum, which are clamped to cscExtList.
const std::array<uint32_t, XC12_THEME_SIZE> Xc12DefColorSchemeValsRGB = {
    0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D, 0x9BBB59,
    0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080, 0x7F7F7F};

namespace {

uint32_t SwapRB(uint32_t v) {
    if (v == 0x0F000000) return v;
    return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
}

TXc12ColorTables MakeDefaults() {
    TXc12ColorTables t;
    t.IndexRGB = TXc12DefaultIndexColorPaletteRGB;
    for (int i = 0; i < XC12_PALETTE_SIZE; ++i)
        t.Index[i] = SwapRB(t.IndexRGB[i]);
    t.Theme = Xc12DefColorSchemeValsRGB;
    return t;
}

// Hue is in 256ths of a circle: rise below 43, plateau at m2 below 128, fall below 171, then m1.
// Callers shift it by 85 either way, hence the wrap. The cap matters because l = s = 255 gives m2
// = 510 - 254 = 256, which would become 0 in a byte.
int Channel(int h, int m1, int m2) {
    if (h < 0) h += 256;
    if (h > 256) h -= 256;
    int d = (m2 - m1) * 6;
    int v = h < 43 ? m1 + (d * h) / 256 : h < 128 ? m2 : h < 171 ? m1 + (d * (170 - h)) / 256 : m1;
    return std::min(v, 255);
}

double HueToUnit(double m1, double m2, double h) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1) return m2;
    if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::clamp<long>(std::lrint(v), 0, 255));
}

} // namespace

const TXc12ColorTables& TXc12ColorTables::Defaults() {
    static const TXc12ColorTables defaults = MakeDefaults();
    return defaults;
}

bool TXc12ColorTables::SetIndexColor(int AIndex, uint32_t ARGB) {
    if (AIndex < 0 || AIndex >= XC12_PALETTE_SIZE) return false;
    // Both byte orders must change together: 0xFF336699 is stored as 0x336699 here and as 0x996633
    // in Index.
    IndexRGB[AIndex] = ARGB & 0xFFFFFF;
    Index[AIndex] = SwapRB(ARGB & 0xFFFFFF);
    return true;
}

TXc12Color MakeXc12ColorAuto(uint32_t ARGBValue) {
    TXc12Color c;
    c.ColorType = exctAuto;
    c.ARGB = ARGBValue;
    return c;
}

TXc12Color MakeXc12ColorEmpty() {
    TXc12Color c;
    c.RgbDigits = 0;
    return c;
}

TXc12Color IndexColorToXc12(int AIndex, const TXc12ColorTables& T) {
    TXc12Color c;
    c.ColorType = exctIndexed;
    // The palette has 66 entries but the enum stops at 64, so index 65 becomes automatic too.
    if (AIndex < 0 || AIndex > xcAutomatic) {
        c.Indexed = xcAutomatic;
        c.ARGB = 0xF0000000u;
    } else {
        c.Indexed = static_cast<TXc12IndexColor>(AIndex);
        c.ARGB = T.IndexRGB[static_cast<std::size_t>(AIndex)];
    }
    return c;
}

TXc12Color RGBColorToXc12(uint32_t ARGBValue) {
    TXc12Color c;
    RGBColorToXc12(c, ARGBValue);
    return c;
}

void RGBColorToXc12(TXc12Color& C, uint32_t ARGBValue) {
    // Clears leftovers of the previous colour, such as its tint; RgbDigits returns to 8, so a
    // different digit count must be set afterwards.
    C = TXc12Color{};
    C.ColorType = exctRgb;
    C.OrigRGB = ARGBValue;
    C.ARGB = ARGBValue;
}

TXc12Color ThemeColorToXc12(TXc12ClrSchemeColor ASlot, double ATint, const TXc12ColorTables& T) {
    TXc12Color c;
    c.ColorType = exctTheme;
    c.Theme = std::min(ASlot, cscExtList);
    c.ARGB = T.Theme[c.Theme];
    // std::clamp lets NaN through, and a NaN tint would make the colour unequal to itself.
    c.Tint = std::isnan(ATint) ? 0 : std::clamp(ATint, -1.0, 1.0);
    return c;
}

uint32_t Xc12ColorToRGB(const TXc12Color& C, uint32_t ADefault, const TXc12ColorTables& T) {
    switch (C.ColorType) {
    case exctAuto:
        return ADefault;
    case exctIndexed:
        return C.Indexed < XC12_PALETTE_SIZE ? T.IndexRGB[C.Indexed] : ADefault;
    case exctRgb:
        return C.OrigRGB & 0xFFFFFF;
    case exctTheme: {
        uint32_t v = T.Theme[std::min(C.Theme, cscExtList)];
        // Skips the lossy integer round trip: 0xFF0000 would come back as 0xFD0101.
        if (C.Tint == 0) return v;
        // FromValue puts the blue of 0xRRGGBB into R. This only mirrors the hue, since L and S
        // depend on the largest and smallest channel, and Value() restores the order. White with
        // tint -0.25 gives L = 191, so 0xBFBFBF.
        THLSRec hls = RGBToHLS(TRGBRec::FromValue(v));
        hls.L = C.Tint > 0 ? Lighten(hls.L, C.Tint) : Darken(hls.L, C.Tint);
        return HLSToRGB(hls).Value() & 0xFFFFFF;
    }
    default:
        return 0;
    }
}

bool Xc12ColorEqual(const TXc12Color& A, const TXc12Color& B) {
    if (A.ColorType != B.ColorType) return false;
    switch (A.ColorType) {
    case exctAuto:
        return true;
    case exctIndexed:
        return A.Indexed == B.Indexed;
    case exctRgb:
        return A.OrigRGB == B.OrigRGB;
    case exctTheme:
        return A.Theme == B.Theme && std::fabs(A.Tint - B.Tint) <= 0.0001;
    default:
        return false;
    }
}

bool Xc12ColorEqual(const TXc12Color& C, uint32_t ARGBValue) {
    // The alpha byte counts: 0xFFFF0000 and 0x00FF0000 differ.
    return C.ColorType == exctRgb && C.OrigRGB == ARGBValue;
}

// A plain sum, so different colours can collide: automatic gives 0 + 1 and palette index 0 gives 1
// + 0. Equal hashes still need Xc12ColorEqual.
uint32_t Xc12ColorHash(const TXc12Color& C) {
    uint32_t h = C.ColorType;
    switch (C.ColorType) {
    case exctAuto:
        return h + 1;
    case exctIndexed:
        return h + C.Indexed;
    case exctRgb:
        return h + C.OrigRGB;
    case exctTheme:
        return h + C.Theme + static_cast<uint32_t>(std::lrint(C.Tint * 10000));
    default:
        return h;
    }
}

THLSRec RGBToHLS(TRGBRec c) {
    int r = c.R, g = c.G, b = c.B;
    int mx = Max3(c.R, c.G, c.B), mn = Min3(c.R, c.G, c.B);
    int sum = mx + mn, delta = mx - mn;
    THLSRec out;
    out.L = static_cast<std::uint8_t>(sum / 2);
    // Greys leave with H = S = 0; delta is zero here and would be a divisor below.
    if (mx == mn) return out;
    int s = out.L < 128 ? (delta * 256) / sum : (delta * 256) / (512 - sum);
    // Pure red has sum = delta = 255, giving 256, one more than a byte holds.
    out.S = static_cast<std::uint8_t>(std::min(s, 255));
    // Each sixth of the circle spans 256 steps, with green centred at 512 and blue at 1024.
    int h = r == mx   ? ((g - b) * 256) / delta
            : g == mx ? ((b - r) * 256) / delta + 512
                      : ((r - g) * 256) / delta + 1024;
    // The remainder can be negative, so 256 is added: magenta gives -256 / 6 = -42, hence 214.
    out.H = static_cast<std::uint8_t>(((h / 6) % 256 + 256) % 256);
    return out;
}

TRGBRec HLSToRGB(THLSRec c) {
    int l = c.L, s = c.S, h = c.H;
    if (s == 0) return {c.L, c.L, c.L, 0};
    // m2 is the highest channel level and m1 the lowest, placed symmetrically around l.
    int m2 = l < 128 ? (l * (s + 256)) / 256 : l + s - (l * s) / 256;
    int m1 = 2 * l - m2;
    return {static_cast<std::uint8_t>(Channel(h + 85, m1, m2)),
            static_cast<std::uint8_t>(Channel(h, m1, m2)),
            static_cast<std::uint8_t>(Channel(h - 85, m1, m2)), 0};
}

void RGBToHLS(uint32_t ARGBValue, double& H, double& L, double& S) {
    THLSRec r = RGBToHLS(TRGBRec::FromValue(ARGBValue));
    H = r.H / 255.0, L = r.L / 255.0, S = r.S / 255.0;
}

// The result has red in the lowest byte, unlike HSLToRGB, which puts it in bits 16-23.
uint32_t HLSToRGB(double H, double L, double S) {
    return HLSToRGB(THLSRec{ToByte(H * 255), ToByte(L * 255), ToByte(S * 255)}).Value();
}

std::uint8_t Darken(std::uint8_t L, double ATint) {
    // Expects a tint of -1..0 and scales towards black: 200 at -0.25 gives 150.
    return ToByte(L * (1 + ATint));
}

std::uint8_t Lighten(std::uint8_t L, double ATint) {
    // Covers the given share of the distance to 255: 100 at 0.4 gives 60 + 102 = 162.
    return ToByte(L * (1 - ATint) + (255 - 255 * (1 - ATint)));
}

uint32_t HSLToRGB(std::uint8_t H, std::uint8_t S, std::uint8_t L) {
    double h = H / 255.0, s = S / 255.0, l = L / 255.0;
    if (S == 0) {
        uint32_t g = ToByte(l * 255);
        return (g << 16) | (g << 8) | g;
    }
    double m2 = l <= 0.5 ? l * (s + 1) : l + s - l * s;
    double m1 = 2 * l - m2;
    uint32_t r = ToByte(HueToUnit(m1, m2, h + 1.0 / 3) * 255);
    uint32_t g = ToByte(HueToUnit(m1, m2, h) * 255);
    uint32_t b = ToByte(HueToUnit(m1, m2, h - 1.0 / 3) * 255);
    return (r << 16) | (g << 8) | b;
}

uint32_t HSLToRGB(uint32_t AHSL) {
    return HSLToRGB(std::uint8_t(AHSL >> 16), std::uint8_t(AHSL >> 8), std::uint8_t(AHSL));
}

uint32_t MakeGradientColor(uint32_t C1, uint32_t C2, double AFraction) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        double a = (C1 >> shift) & 0xFF, b = (C2 >> shift) & 0xFF;
        // Fractions outside 0..1 extrapolate, and ToByte keeps each channel from spilling into its
        // neighbour.
        out |= uint32_t(ToByte(a + AFraction * (b - a))) << shift;
    }
    return out;
}

} // namespace xls
