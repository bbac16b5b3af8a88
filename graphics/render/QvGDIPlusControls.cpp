// Composites of the drawing surface for barcodes and the insides of in-drawing controls: list
// box rows, the spin-select wheel, the keyboard strip and its key symbols.
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/render/QvGDIBarcodeDraw.h"
#include "graphics/render/QvGDIPlus.h"

#include <cmath>

namespace {

// Rows a wheel draws at most on each side of its band: a tiny font in a huge box would
// otherwise loop for ever.
constexpr int kMaxWheelRows = 1000;

// Infinite, NaN, zero and negative sizes fail here. The callers use the size as a row height or
// cell measure, so they return before drawing anything with it.
bool UsableFont(double AF) {
    return std::isfinite(AF) && AF > 0;
}

} // namespace

void TQVGDIPlus::DrawBarCode(double AX, double AY, double AWidth, double AHeight,
                             int32_t ABarCodeType, const std::string& AValue, bool AShowText) {
    QvGDIDrawBarCode(*this, AX, AY, AWidth, AHeight, ABarCodeType, AValue, AShowText);
}

// Fills the box with as many whole rows as fit, scrolled just far enough that the focused row is
// the last of them. The text alignment is set to leading again at the end rather than to what the
// caller had, and the stroke and brush stay as this method leaves them.
void TQVGDIPlus::DrawListBox(double AX, double AY, double AWidth, double AHeight,
                             const std::vector<std::string>& AValues, int32_t AFocused) {
    const TQvGDIControlColors& colors = G_QvGDIControlColors();
    const double F = Font()->Size();
    const int32_t count = static_cast<int32_t>(AValues.size());
    if (!UsableFont(F) || count == 0) return;
    // The value indexes AValues below, so it has to lie in 0..count - 1; that range exists only
    // because the empty list has already returned.
    const int32_t f = Fork(AFocused, 0, count - 1);
    SetTextHAlign(qgaLeading);
    SetTextVAlign(qgvaLeading);
    BeginClipRect(AX, AY, AX + AWidth, AY + AHeight);
    // With a font size of 10 a row is 14 high, and its text is inset by 2.8 across and 1 down.
    const double r = 1.4 * F, tx = 0.2 * r, ty = (r - F) / 4;
    const double fit = AHeight / r;
    // The comparison comes before the cast, so a quotient too large for int32_t is never
    // converted. A height of 50 with rows of 14 gives fit = 3.57 and v = 3.
    const int32_t v = fit < count ? std::max(0, static_cast<int32_t>(fit)) : count;
    // Index of the top row. With v = 3, a focus on 0 to 2 leaves the list at its start, while a
    // focus on 5 gives k = 3 and shows rows 3, 4 and 5.
    const int32_t k = f < v ? 0 : f - v + 1;
    Stroke()->SetStyle(qgssClear);
    Brush()->SetStyle(qgbsSolid);
    SetBrush(colors.Text, 1);
    double y = AY;
    for (int32_t i = k; i < k + v; ++i, y += r) {
        if (i == f) {
            SetBrush(colors.Focused, 1);
            // The band reaches ty below its row, to the height where the next row's text starts.
            // That text is drawn later and so lies on top of the band.
            FillRectangle(AX, y, AX + AWidth, y + r + ty);
            SetBrush(colors.SelectedText, 1);
            TextOut_(AX + tx, y + ty, AValues[i]);
            SetBrush(colors.Text, 1);
        } else {
            TextOut_(AX + tx, y + ty, AValues[i]);
        }
    }
    SetBrush(colors.FocusedText, 1);
    if (k + v < count)
        TextOut_(AX + tx, y + ty, AValues[k + v]); // only its top shows inside the clip
    EndClipRect();
    SetTextHAlign(qgaLeading);
    SetTextVAlign(qgvaLeading);
}

// The focused value sits in a band across the middle and its neighbours run outwards from it in
// both directions. The indexes wrap round, so a short list repeats: with three values and the
// focus on 0, the rows below are 1, 2, 0 and so on. AStep has no effect.
void TQVGDIPlus::DrawSpinSelect(double AX, double AY, double AWidth, double AHeight,
                                const std::vector<std::string>& AValues, int32_t AFocused,
                                int32_t /*AStep*/) {
    const TQvGDIControlColors& colors = G_QvGDIControlColors();
    const double F = Font()->Size();
    const int32_t count = static_cast<int32_t>(AValues.size());
    if (!UsableFont(F) || count == 0) return;
    const int32_t f = Fork(AFocused, 0, count - 1);
    SetTextHAlign(qgaCenter);
    SetTextVAlign(qgvaCenter);
    const double r = 1.4 * F, cy = AY + AHeight / 2, cx = AX + AWidth / 2;
    BeginClipRect(AX, AY, AX + AWidth, AY + AHeight);
    Brush()->SetColor(colors.Focused);
    FillRectangle(AX, cy - r / 2, AX + AWidth, cy + r / 2);
    Brush()->SetColor(colors.FocusedText);
    TextOut_(cx, cy, AValues[f]);
    Brush()->SetColor(colors.Text);
    int32_t i = (f + 1) % count;
    // The limit lies one row beyond the edge, so a row cut by the edge is still drawn and the clip
    // trims it. For a box at 0 of height 50 and rows of 14, the centres are 39 and 53; 67 is past
    // the limit of 64.
    for (int n = 0; n < kMaxWheelRows && cy + (n + 1) * r < AY + AHeight + r; ++n) {
        TextOut_(cx, cy + (n + 1) * r, AValues[i]);
        i = (i + 1) % count;
    }
    // Adding count before the modulo keeps the index from going negative, as C++ would give -1 for
    // -1 % 3. A focus on 0 of three values thus continues with 2.
    i = (f + count - 1) % count;
    for (int n = 0; n < kMaxWheelRows && cy - (n + 1) * r > AY - r; ++n) {
        TextOut_(cx, cy - (n + 1) * r, AValues[i]);
        i = (i + count - 1) % count;
    }
    EndClipRect();
    SetTextHAlign(qgaLeading);
    SetTextVAlign(qgvaLeading);
}

// Draws the values from index ALeft onwards in cells as wide as the font's widest character, with
// a small pointer on the top edge at AFocusX.
void TQVGDIPlus::DrawSpinKeyboard(double AX, double AY, double AWidth, double AHeight,
                                  double AFocusX, const std::vector<int32_t>& AValues,
                                  int32_t AFocused, int32_t ALeft) {
    const TQvGDIControlColors& colors = G_QvGDIControlColors();
    const double F = Font()->Size();
    const double w = UsableFont(F) ? MaxCharWidth() : 0;
    // Written as a negated comparison so that a NaN width is turned away along with zero and
    // negative ones; the cell loop needs a positive step.
    if (!UsableFont(F) || !(w > 0)) return;
    const int32_t count = static_cast<int32_t>(AValues.size());
    const int32_t left = std::max(ALeft, 0);
    SetTextHAlign(qgaCenter);
    SetTextVAlign(qgvaCenter);
    const double r = 1.4 * F, cy = AY + AHeight / 2;
    Brush()->SetColor(0x0FF000);
    // The pointer rises 10 above AY and is 12 wide at its foot. The outline has to come before the
    // clip is set, or its tip would be cut off.
    DrawPolygon(std::vector<double>{AX, AY + AHeight, AX, AY, AFocusX - 6, AY, AFocusX, AY - 10,
                                    AFocusX + 6, AY, AX + AWidth, AY, AX + AWidth, AY + AHeight, AX,
                                    AY + AHeight});
    BeginClipRect(AX, AY, AX + AWidth, AY + AHeight);
    SetBrush(colors.KbBackground, 1);
    FillRectangle(AX, AY, AX + AWidth, AY + AHeight);
    SetStroke(colors.Border, 1);
    SetBrush(colors.KbBkgFocus, 1);
    if (count > 0) {
        // Centre of the focused cell. With w = 12, left = 2 and the focus on 4 it is AX + 30, and
        // the band runs from AX + 24 to AX + 36. A focus scrolled off to the left gives a band
        // left of AX, which the clip hides.
        const double xf = AX + w * (Fork(AFocused, 0, count - 1) - left) + w / 2;
        FillRectangle(xf - w / 2, cy - r / 2, xf + w / 2, cy + r / 2);
    }
    SetBrush(0xFFFFFF, 1);
    SetStroke(0xFFFFFF, 1, 1);
    double x = w / 2;
    for (int32_t i = left; i < count && x < AWidth; ++i, x += w) {
        // Values from 10 up are character codes and 0 to 9 are symbol numbers. A negative value
        // draws nothing but still takes up its cell.
        if (AValues[i] >= 10)
            TextOut_(AX + x, cy, static_cast<char32_t>(AValues[i]));
        else if (AValues[i] >= 0)
            DrawSpecialChar(AX + x, cy, static_cast<TQVGDISpecialCharacter>(AValues[i]));
    }
    EndClipRect();
}

void TQVGDIPlus::DrawSpecialChar(double AX, double AY, TQVGDISpecialCharacter AChar) {
    // The symbols are designed in a box of 100 units that scales to the font size: at size 20, s
    // is 0.2 and the point (85, 30) lands 17 right of and 6 below the origin.
    const double s = Font()->Size() / 100;
    double x0 = AX, y0 = AY;
    if (AChar == qvcharOk) {
        // The polygon gets no alignment from the text calls, so its box is moved by hand. Centred
        // at size 20 it moves 10 left, and with trailing alignment 20.
        x0 -= TextHAlign() == qgaCenter ? 50 * s : TextHAlign() == qgaTrailing ? 100 * s : 0;
        y0 -= TextVAlign() == qgvaCenter     ? 50 * s
              : TextVAlign() == qgvaBaseline ? 75 * s
              : TextVAlign() == qgvaTrailing ? 100 * s
                                             : 0;
    }
    // Points of the 100 x 100 symbol box, flat x, y pairs.
    auto pts = [&](std::initializer_list<double> AUV) {
        std::vector<double> out(AUV);
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            out[i] = x0 + out[i] * s;
            out[i + 1] = y0 + out[i + 1] * s;
        }
        return out;
    };
    auto line = [&](double u1, double v1, double u2, double v2) {
        Line(x0 + u1 * s, y0 + v1 * s, x0 + u2 * s, y0 + v2 * s);
    };
    switch (AChar) {
    case qvcharOk:
        DrawPolygon(pts({85, 30, 45, 75, 10, 50, 20, 40, 45, 60}));
        break;
    case qvcharMoveLeft:
        line(100, 50, 0, 50);
        line(0, 50, 30, 30);
        line(0, 50, 30, 80);
        break;
    case qvcharMoveRight:
        line(0, 50, 100, 50);
        line(100, 50, 70, 20);
        line(100, 50, 70, 80);
        break;
    case qvcharDelLeft:
        // The first point is repeated at the end because a polyline does not close itself.
        DrawPolyline(pts({99.5, 21, 99.5, 81, 35, 80, 5, 50, 40, 20, 99.5, 21}));
        line(50, 70, 90, 30);
        line(50, 30, 90, 70);
        break;
    case qvcharDelRight:
        DrawPolyline(pts({0.5, 21, 0.5, 81, 65, 80, 95, 50, 60, 20, 0.5, 21}));
        line(10, 70, 50, 30);
        line(10, 30, 50, 70);
        break;
    case qvcharDelete:
        line(20, 75, 80, 25);
        line(20, 25, 80, 75);
        break;
    case qvcharUppercase:
        // Letter symbols go out at the unshifted AX, AY, since the text call applies the current
        // alignment itself.
        TextOut_(AX, AY, std::string("A"));
        break;
    case qvcharLowercase:
        TextOut_(AX, AY, std::string("a"));
        break;
    case qvcharSymbol:
        TextOut_(AX, AY, std::string("@"));
        break;
    case qvcharDigit:
        TextOut_(AX, AY, std::string("1"));
        break;
    // Numbers without a symbol draw nothing; the keyboard casts any value from 0 to 9 without
    // checking it.
    default:
        break;
    }
}
