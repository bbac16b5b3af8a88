// Barcode drawing on the drawing-surface interface.
#include "graphics/render/QvGDIBarcodeDraw.h"

#include "graphics/foundation/QvGDIAbstract.h"
#include "graphics/render/QvGDIBarcode.h"

#include <cmath>

namespace {

// Encodes a text as a linear barcode and paints it into a box on a drawing surface.
// QvGDIDrawBarCode gets a module array from the encoder, QvGDILayoutBars turns its runs into
// rectangles, and DrawText adds the digits or caption. Order matters: the white bands cover bar
// bottoms already painted, and the digits go on top of the bands. Data the encoder rejects end in
// DrawInvalid instead.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// Solid fill in AColor; the fill style is set too, so no gradient, bitmap or clear fill left by
// an earlier object shows through.
void SolidFill(TQvGDIAbstract& AGDI, uint32_t AColor) {
    AGDI.Brush()->SetStyle(qgbsSolid);
    AGDI.SetBrush(AColor, 1.0);
}

void DrawInvalid(TQvGDIAbstract& AGDI, double AX, double AY, double AWidth, double AHeight) {
    AGDI.SetStroke(kBlack, 1.0, 2);
    AGDI.ClearBrush();
    AGDI.DrawRectangle(AX, AY, AX + AWidth, AY + AHeight);
    SolidFill(AGDI, kBlack); // text is written with the fill
    AGDI.SetTextHAlign(qgaCenter);
    AGDI.SetTextVAlign(qgvaCenter);
    AGDI.TextOut_(AX + AWidth / 2, AY + AHeight / 2, std::string("INVALID"));
}

// Horizontal text layout of the kinds with digits in bands: b, o, c, d as offsets from the
// layout origin (one pitch left of the first module), for a symbol of n entries at pitch p.
struct TTextLayout {
    double b = 0, o = 0, c = 0, d = 0;
    bool Bands = false; // EAN/UPC: digits in white bands
};

// The offsets follow from n, which counts the trailing white module. An EAN-8 symbol of 67 modules
// has n = 68, so at p = 2 the left band runs from 5 to 60 and the right one from 69 to 125.
TTextLayout LayoutText(TQvGDIBarcodeType AType, double p, int32_t n) {
    TTextLayout t;
    t.Bands = true;
    switch (AType) {
    case qbctEAN8:
        t = {2 * p + 1, p * (n / 2 - 4), p * (n / 2) + 1, p * (n - 5) - 1, true};
        break;
    case qbctEAN13:
        t = {2 * p + 1, p * (n / 2 - 4) - 1, p * (n / 2), p * (n - 5) - 1, true};
        break;
    case qbctUPC_A:
        t = {8 * p + 1, p * (n / 2 - 4) - 1, p * (n / 2), p * (n - 12) - 1, true};
        break;
    case qbctUPC_E0:
    case qbctUPC_E1:
        t = {2 * p + 1, p * (n - 6) - 1, 0, 0, true};
        break;
    default:
        t = {0, p * n, 0, 0, false};
        break;
    }
    return t;
}

// The digits of EAN and UPC in white bands on the bar bottom, or the text under the bars.
void DrawText(TQvGDIAbstract& AGDI, const TQvGDIBarcode& ABarcode, double ax, double AY, double H,
              double T, const TQvGDIBarLayout& L) {
    const TQvGDIBarcodeType type = ABarcode.Type_();
    const TTextLayout t = LayoutText(type, L.Pitch, L.N);
    const std::string& s = ABarcode.TextCS();
    // The text row straddles the bar bottom: with AY = 0, H = 40 and T = 10 it starts at 35 and
    // the bands end at 45. As ax lies one pitch left of the bars and L.N includes the trailing
    // module, ax + pn is the right edge of the last module.
    const double u = T / 2, y = AY + H - u, pn = L.Pitch * L.N;
    auto part = [&s](size_t from, size_t count) {
        // substr throws for a start beyond the end, so a short text gives an empty part instead.
        return from < s.size() ? s.substr(from, count) : std::string();
    };
    if (!t.Bands) {
        SolidFill(AGDI, kBlack);
        AGDI.TextOut_(L.X0 + L.Pitch * (L.N - 1) / 2, AY + H, s); // centred under the bars
        return;
    }
    SolidFill(AGDI, kWhite);
    AGDI.FillRectangle(ax + t.b, y, ax + t.o, AY + H + u);
    // UPC-E has a single band and leaves c at 0.
    if (t.c > 0) AGDI.FillRectangle(ax + t.c, y, ax + t.d, AY + H + u);
    SolidFill(AGDI, kBlack);
    const double w8 = AGDI.TextWidth(std::string("8"));
    switch (type) {
    case qbctEAN8:
        AGDI.TextOut_(ax + t.b + 1, y, part(0, 4));
        AGDI.TextOut_(ax + t.c + 1, y, part(4, 4));
        break;
    case qbctEAN13:
        AGDI.TextOut_(ax - w8, y, part(0, 1));
        AGDI.TextOut_(ax + t.b + 1, y, part(1, 6));
        AGDI.TextOut_(ax + t.c + 1, y, part(7, 6));
        break;
    case qbctUPC_A:
        AGDI.TextOut_(ax - w8, y, part(0, 1));
        AGDI.TextOut_(ax + t.b + 1, y, part(1, 5));
        AGDI.TextOut_(ax + t.c + 1, y, part(6, 5));
        AGDI.TextOut_(ax + pn, y, part(11, 1));
        break;
    default: // UPC-E
        AGDI.TextOut_(ax + t.b + 1, y, part(0, 6));
        AGDI.TextOut_(ax + pn, y, part(6, 1));
        break;
    }
}

} // namespace

TQvGDIBarLayout QvGDILayoutBars(const TQvGDIBarcode& ABarcode, const std::vector<int32_t>& ALines,
                                double AX, double AY, double AWidth, double ABarHeight) {
    TQvGDIBarLayout L;
    int32_t left = 0, right = 0;
    ABarcode.QuietZones(left, right);
    left *= ABarcode.Modules()[0];
    right *= ABarcode.Modules()[0];
    const int32_t modules = static_cast<int32_t>(ALines.size()) - 1;
    L.N = modules + 1;
    const double total = static_cast<double>(left) + modules + right;
    // The pitch never drops below 1, so a symbol too wide for the box runs past its right edge: 10
    // + 95 + 10 modules get pitch 2 in a width of 230, but still take 115 units in a width of 100.
    L.Pitch = total > 0 && AWidth / total > 1 ? AWidth / total : 1;
    L.X0 = AX + left * L.Pitch;
    const double halfTop = AY + std::nearbyint(0.6 * ABarHeight);
    // Each pass handles one run of equal modules: 255, 255, 0, 127 gives a full bar over offsets 0
    // to 2 and a half-height bar over 3 to 4. A run of zeros only moves i on.
    for (int32_t i = 0; i < modules;) {
        int32_t j = i;
        while (j < modules && ALines[j] == ALines[i])
            ++j;
        if (ALines[i] != 0)
            L.Bars.push_back({L.X0 + i * L.Pitch, ALines[i] == 255 ? AY : halfTop,
                              L.X0 + j * L.Pitch, AY + ABarHeight});
        i = j;
    }
    return L;
}

void QvGDIDrawBarCode(TQvGDIAbstract& AGDI, double AX, double AY, double AWidth, double AHeight,
                      int32_t ABarCodeType, const std::string& AValue, bool AShowText) {
    TQvGDIBarcode bc;
    bc.SetText(AValue);
    // Unknown codes, negative ones included, become the code just past the last valid one, which
    // MakeData refuses by throwing.
    bc.SetType(static_cast<TQvGDIBarcodeType>(
        ABarCodeType < 0 || ABarCodeType >= QvGDIBarcodeTypeCount ? QvGDIBarcodeTypeCount
                                                                  : ABarCodeType));
    const std::string pattern = bc.MakeData();
    if (!bc.Valid()) {
        DrawInvalid(AGDI, AX, AY, AWidth, AHeight);
        return;
    }
    std::vector<int32_t> lines;
    bc.DoLines(pattern, lines);
    // Only Bands is read from this layout, so the pitch and count are dummies.
    const TTextLayout kind = LayoutText(bc.Type_(), 1, 1);
    AGDI.SetTextHAlign(kind.Bands ? qgaLeading : qgaCenter);
    AGDI.SetTextVAlign(qgvaLeading);
    const double fontSize = AGDI.Font() ? AGDI.Font()->Size() : 0;
    // Capping T at the box height keeps H from going negative: font size 16 in a box 12 high gives
    // T = 12 and H = 0.
    const double T = AShowText && fontSize > 0 ? std::min(fontSize, AHeight) : 0;
    const double H = AHeight - T;
    const TQvGDIBarLayout L = QvGDILayoutBars(bc, lines, AX, AY, AWidth, H);
    AGDI.ClearStroke();
    SolidFill(AGDI, kBlack);
    for (const TQvGDIBarRect& r : L.Bars)
        AGDI.FillRectangle(r.X1, r.Y1, r.X2, r.Y2);
    SolidFill(AGDI, kWhite);
    if (AShowText) DrawText(AGDI, bc, L.X0 - L.Pitch, AY, H, T, L);
}
