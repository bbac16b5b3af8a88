// Text output and measurement of the PDF back-end: the standard Type 1 font of the family asked
// (Helvetica, Times, Courier), measured with its WinAnsi widths, placed like the screen places it
// (anchored by the horizontal and vertical alignment, with the screen fonts' ascent and descent).
#include "graphics/pdf/QvGDIPDF.h"

#include "graphics/pdf/QvGDIPdfFonts.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cmath>

namespace {

enum TFamily : uint8_t { fSans, fSerif, fMono };

TFamily FamilyOf(const std::string& AName) {
    std::string n = rtl::LowerCase(AName);
    auto has = [&](const char* AWord) { return n.find(AWord) != std::string::npos; };
    if (has("courier") || has("mono") || has("consol") || has("fixed")) return fMono;
    if ((has("times") || has("serif") || has("georgia") || has("garamond") || has("roman")) &&
        !has("sans"))
        return fSerif;
    return fSans;
}

// Ascent and descent in em of the metric-compatible screen fonts (Liberation Sans, Serif, Mono).
constexpr double KAscent[] = {0.905, 0.891, 0.833};
constexpr double KDescent[] = {0.212, 0.216, 0.300};
// The largest font size the page's text state takes.
constexpr double KMaxFontSize = 300;

std::string AnsiText(const TQvGDIAnsiBuffer& ABuffer) {
    const auto* begin = reinterpret_cast<const char*>(ABuffer.data());
    size_t n = static_cast<size_t>(std::find(ABuffer.begin(), ABuffer.end(), 0) - ABuffer.begin());
    return rtl::Cp1252ToUtf8(std::string_view(begin, n));
}

} // namespace

std::string TQvGDIPDF::PdfFontName() const {
    const bool bold = FFont->Style()[qgfsBold], italic = FFont->Style()[qgfsItalic];
    const char* suffix = bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "";
    switch (FamilyOf(FFont->Name())) {
    case fSerif:
        return std::string("Times") + (*suffix ? suffix : "-Roman");
    case fMono:
        return std::string("FixedWidth") + suffix;
    default:
        return std::string("Arial") + suffix;
    }
}

double TQvGDIPDF::FontAscent() const {
    return KAscent[FamilyOf(FFont->Name())] * FFont->Size();
}

double TQvGDIPDF::FontDescent() const {
    return KDescent[FamilyOf(FFont->Name())] * FFont->Size();
}

// The text with each character the fonts cannot show reported (it is written as "?").
std::string TQvGDIPDF::AnsiChecked(const std::string& AText) {
    std::string bytes = rtl::Utf8ToCp1252(AText);
    if (std::count(bytes.begin(), bytes.end(), '?') != std::count(AText.begin(), AText.end(), '?'))
        Report("Characters outside WinAnsiEncoding are shown as \"?\" in PDF: " + AText);
    return bytes;
}

double TQvGDIPDF::TextWidth(const std::string& AText) {
    const TPdfWidthTable* widths = PdfStandardWidths(PdfFontName());
    if (!widths || !(FFont->Size() > 0)) return 0;
    int64_t sum = 0;
    for (unsigned char c : rtl::Utf8ToCp1252(AText))
        sum += c >= 32 ? (*widths)[c - 32] : 0;
    return static_cast<double>(sum) * FFont->Size() / 1000;
}

double TQvGDIPDF::TextWidth(const TQvGDIAnsiBuffer& AText) {
    return TextWidth(AnsiText(AText));
}

void TQvGDIPDF::TextSize(const std::string& AText, double& AWidth, double& AHeight) {
    AWidth = TextWidth(AText);
    AHeight = FontAscent() + FontDescent();
}

void TQvGDIPDF::TextSize(const TQvGDIAnsiBuffer& AText, double& AWidth, double& AHeight) {
    TextSize(AnsiText(AText), AWidth, AHeight);
}

void TQvGDIPDF::TextOut_(double AX, double AY, char32_t AChar) {
    std::string text;
    rtl::AppendUtf8(text, AChar);
    TextOut_(AX, AY, text);
}

void TQvGDIPDF::TextOut_(double AX, double AY, const TQvGDIAnsiBuffer& AText) {
    TextOut_(AX, AY, AnsiText(AText));
}

// The run is placed so that its start, centre or end lies on AX and its top, centre, baseline
// or bottom on AY.
void TQvGDIPDF::TextOut_(double AX, double AY, const std::string& AText) {
    const double width = TextWidth(AText);
    const double ascent = FontAscent(), descent = FontDescent();
    FLastTextWidth = width;
    FLastTextHeight = ascent + descent;
    if (AText.empty()) return;
    double x = AX, baseline = AY;
    TextOrigin(AX, AY, width, ascent, descent, x, baseline);
    WriteTextRun(x, baseline, AText);
}

std::string TQvGDIPDF::TextRunContent(double AX, double AY, const std::string& AText) {
    const double width = TextWidth(AText);
    const double ascent = FontAscent(), descent = FontDescent();
    FLastTextWidth = width;
    FLastTextHeight = ascent + descent;
    TPdfBuffer* out = Canvas().Out();
    if (AText.empty() || !out || !(FFont->Size() > 0)) return {};
    double x = AX, baseline = AY;
    TextOrigin(AX, AY, width, ascent, descent, x, baseline);
    // Written through the page's writer, then taken back out; the page's font selection is
    // forgotten before and after, as the run selects its own.
    const size_t start = out->size();
    Canvas().InvalidateFont();
    WriteTextGlyphs(x, baseline, AText);
    Canvas().InvalidateFont();
    std::string content = out->substr(start);
    out->resize(start);
    return content;
}

// One run at its baseline start, in the fill colour and opacity, its glyph outlines stroked
// too when the stroke is visible.
void TQvGDIPDF::WriteTextRun(double AX, double AY, const std::string& AText) {
    const bool fill = FBrush->Style() != qgbsClear && FBrush->Style() != qgbsBitmap;
    const bool stroke = StrokeText() && StrokeVisible() && FStroke->Style() != qgssGradient;
    if ((!fill && !stroke) || !(FFont->Size() > 0)) return;
    if (stroke) {
        ApplyAlpha(fill ? FBrush->Opacity() : 1, FStroke->Opacity());
        ApplyStroke();
        Canvas().WriteString(fill ? "2 Tr\n" : "1 Tr\n");
        if (fill)
            WriteTextFill(AX, AY, AText, true);
        else
            WriteTextGlyphs(AX, AY, AText);
        Canvas().WriteString("0 Tr\n");
        return;
    }
    WriteTextFill(AX, AY, AText, false);
}

void TQvGDIPDF::WriteTextFill(double AX, double AY, const std::string& AText, bool AStroked) {
    double opacity = FBrush->Opacity();
    uint32_t colour = FBrush->Color();
    if (FBrush->Style() == qgbsGradient && FFillGradient.Set && !FFillGradient.Stops.empty()) {
        const TQvGDIGradientStopAbs& mid = FFillGradient.Stops[FFillGradient.Stops.size() / 2];
        colour = mid.FColor;
        opacity *= mid.FOpacity;
    }
    ApplyAlpha(opacity, AStroked ? FStroke->Opacity() : 1);
    TGState& state = FStates.back();
    if (state.Fill != (colour & 0xFFFFFF)) {
        state.Fill = colour & 0xFFFFFF;
        Canvas().SetRGBFillColor(static_cast<TPdfColor>(colour & 0xFFFFFF));
    }
    WriteTextGlyphs(AX, AY, AText);
}

void TQvGDIPDF::WriteTextGlyphs(double AX, double AY, const std::string& AText) {
    const std::string text = rtl::Cp1252ToUtf8(AnsiChecked(AText));
    Canvas().SetFont(PdfFontName(), static_cast<float>(std::min(FFont->Size(), KMaxFontSize)));
    const TQvGDIAffine& m = FMatrixDrawingPDF->FMatrix;
    double x, y;
    m.Map(AX, AY, x, y);
    if (m.A == 1 && m.B == 0 && m.C == 0 && m.D == 1) {
        Canvas().TextOut(PdfCoord(x), PdfCoord(y), text);
        return;
    }
    // Rotated, scaled or skewed text: the glyphs follow the drawing matrix (y flipped twice).
    TPdfBuffer* out = Canvas().Out();
    if (!out) return;
    *out += "BT\n";
    for (double v : {m.A, -m.B, -m.C, m.D}) {
        AppendReal(*out, std::round(v * 1e6) / 1e6);
        *out += ' ';
    }
    AppendX(*out, PdfCoord(x));
    *out += ' ';
    AppendY(*out, PdfCoord(y));
    *out += " Tm\n";
    Canvas().ShowText(text);
    *out += "ET\n";
}

void TQvGDIPDF::TextOutVertical(double AX, double AY, const std::string& AText) {
    FTextHAlign = qgaCenter;
    FTextVAlign = qgvaLeading;
    double y = AY;
    for (size_t pos = 0; pos < AText.size();) {
        TextOut_(AX, y, rtl::NextCodePoint(AText, pos));
        y += FFont->Size();
    }
}

// Words wrapped to the box's width, the lines placed by the alignments.
void TQvGDIPDF::TextRect(double AX1, double AY1, double AX2, double AY2, const std::string& AText,
                         TQvGDITextFormats /*AFormat*/) {
    const double x1 = std::min(AX1, AX2), x2 = std::max(AX1, AX2);
    const double y1 = std::min(AY1, AY2), y2 = std::max(AY1, AY2);
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    size_t start = 0;
    while (start <= AText.size()) {
        size_t end = AText.find_first_of(" \n", start);
        std::string word = AText.substr(start, end == std::string::npos ? end : end - start);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && TextWidth(candidate) > x2 - x1) {
            flush();
            line = word;
        } else {
            line = candidate;
        }
        if (end == std::string::npos) break;
        if (AText[end] == '\n') flush();
        start = end + 1;
    }
    flush();
    const double ascent = FontAscent(), height = ascent + FontDescent();
    const double total = height * lines.size();
    double top = FTextVAlign == qgvaLeading  ? y1
                 : FTextVAlign == qgvaCenter ? (y1 + y2 - total) / 2
                                             : y2 - total;
    SaveState();
    PathRect(x1, y1, x2, y2);
    Canvas().Clip();
    Canvas().NewPath();
    for (const std::string& l : lines) {
        double w = TextWidth(l);
        double x = FTextHAlign == qgaLeading    ? x1
                   : FTextHAlign == qgaTrailing ? x2 - w
                                                : (x1 + x2 - w) / 2;
        if (!l.empty()) WriteTextRun(x, top + ascent, l);
        top += height;
    }
    RestoreState();
}

void TQvGDIPDF::TextPath(const std::string& AText) {
    if (!AText.empty()) Report("Not drawn in PDF: text along a path");
}
