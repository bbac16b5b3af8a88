// Text output and measurement of the PDF back-end: text whose characters all lie in
// WinAnsiEncoding is set in the standard Type 1 font of the family asked (Helvetica, Times,
// Courier) and measured with its widths; a run holding any other character is set in embedded
// subsets of the TrueType fonts the screen shows for the face (Liberation Sans, Serif or Mono,
// then the fonts that add what they lack), measured with their widths. Runs are placed like the
// screen places them (anchored by the horizontal and vertical alignment, with the screen fonts'
// ascent and descent). Only a character no installed font has is replaced, by "?", and reported.
#include "graphics/pdf/QvGDIPDF.h"

#include "graphics/pdf/QvGDIPdfFonts.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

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

uint8_t TQvGDIPDF::FontFamily() const {
    if (!FFamilyKnown || FFamilyName != FFont->Name()) {
        FFamilyName = FFont->Name();
        FFamily = PdfFontFamilyOf(FFamilyName);
        FFamilyKnown = true;
    }
    return FFamily;
}

const TQvGDIPDF::TStandardFont& TQvGDIPDF::StandardFont() const {
    // Family x 4 + bold x 2 + italic.
    static const std::array<TStandardFont, 12> fonts = [] {
        std::array<TStandardFont, 12> all;
        for (int i = 0; i < 12; ++i) {
            const bool bold = i & 2, italic = i & 1;
            const char* suffix = bold && italic ? "-BoldItalic"
                                 : bold         ? "-Bold"
                                 : italic       ? "-Italic"
                                                : "";
            switch (i / 4) {
            case pffSerif:
                all[i].Name = std::string("Times") + (*suffix ? suffix : "-Roman");
                break;
            case pffMono:
                all[i].Name = std::string("FixedWidth") + suffix;
                break;
            default:
                all[i].Name = std::string("Arial") + suffix;
            }
            all[i].Widths = PdfStandardWidths(all[i].Name);
        }
        return all;
    }();
    return fonts[FontFamily() * 4 + (FFont->Style()[qgfsBold] ? 2 : 0) +
                 (FFont->Style()[qgfsItalic] ? 1 : 0)];
}

std::string TQvGDIPDF::PdfFontName() const {
    return StandardFont().Name;
}

double TQvGDIPDF::FontAscent() const {
    return KAscent[FontFamily()] * FFont->Size();
}

double TQvGDIPDF::FontDescent() const {
    return KDescent[FontFamily()] * FFont->Size();
}

// The text as Windows-1252 bytes; each character the code page lacks becomes "?" and is
// recorded as replaced (used only where no TrueType font can be read).
std::string TQvGDIPDF::AnsiChecked(const std::string& AText) {
    for (size_t pos = 0; pos < AText.size();) {
        const char32_t c = rtl::NextCodePoint(AText, pos);
        if (!PdfWinAnsiChar(c)) Replaced(c);
    }
    return rtl::Utf8ToCp1252(AText);
}

void TQvGDIPDF::Replaced(char32_t AChar) {
    std::string ch;
    rtl::AppendUtf8(ch, AChar);
    if (FReplaced.find(ch) != std::string::npos) return;
    FReplaced += ch;
    Report("No installed font has the character \"" + ch + "\": shown as \"?\" in PDF");
}

TPdfFontFace* TQvGDIPDF::TrueTypeFace() const {
    TPdfFontFace& face = PdfFontFace(static_cast<TPdfFontFamily>(FontFamily()),
                                     FFont->Style()[qgfsBold], FFont->Style()[qgfsItalic]);
    return face.Primary() ? &face : nullptr;
}

TQvGDIPDF::TTextRun::TTextRun(const std::string& AText) : Text(AText) {
    if (std::all_of(AText.begin(), AText.end(), [](char c) { return (c & 0x80) == 0; })) {
        Ansi = true;
        Bytes = AText;
    } else {
        Ansi = PdfWinAnsiBytes(AText, FConverted);
        Bytes = FConverted;
    }
}

std::vector<TQvGDIPDF::TGlyphRun> TQvGDIPDF::GlyphRuns(TPdfFontFace& AFace,
                                                       const std::string& AText, bool ARecord) {
    std::vector<TGlyphRun> runs;
    const std::shared_ptr<const TPdfTrueTypeFile> primary = AFace.Primary();
    for (size_t pos = 0; pos < AText.size();) {
        char32_t c = rtl::NextCodePoint(AText, pos);
        if (c < 0x20) continue; // control characters show nothing
        std::shared_ptr<const TPdfTrueTypeFile> file;
        uint16_t glyph = 0;
        if (!AFace.Find(c, file, glyph)) {
            if (ARecord) Replaced(c);
            c = '?';
            file = primary;
            glyph = primary->GlyphId(c);
        }
        if (runs.empty() || runs.back().File != file) runs.push_back({file, {}, {}});
        runs.back().Glyphs.push_back(glyph);
        runs.back().Chars.push_back(c);
    }
    return runs;
}

double TQvGDIPDF::StandardWidth(std::string_view ABytes) {
    const TPdfWidthTable* widths = StandardFont().Widths;
    if (!widths) return 0;
    int64_t sum = 0;
    for (unsigned char c : ABytes)
        sum += c >= 32 ? (*widths)[c - 32] : 0;
    return static_cast<double>(sum) * FFont->Size() / 1000;
}

double TQvGDIPDF::RunWidth(const TTextRun& ARun) {
    if (!(FFont->Size() > 0)) return 0;
    if (ARun.Ansi) return StandardWidth(ARun.Bytes);
    if (TPdfFontFace* face = TrueTypeFace()) {
        int64_t sum = 0;
        for (const TGlyphRun& run : GlyphRuns(*face, ARun.Text, false))
            for (uint16_t glyph : run.Glyphs)
                sum += run.File->Width1000(glyph);
        return static_cast<double>(sum) * FFont->Size() / 1000;
    }
    return StandardWidth(rtl::Utf8ToCp1252(ARun.Text));
}

double TQvGDIPDF::TextWidth(const std::string& AText) {
    return RunWidth(TTextRun(AText));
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
    const TTextRun run(AText);
    const double width = RunWidth(run);
    const double ascent = FontAscent(), descent = FontDescent();
    FLastTextWidth = width;
    FLastTextHeight = ascent + descent;
    if (AText.empty()) return;
    double x = AX, baseline = AY;
    TextOrigin(AX, AY, width, ascent, descent, x, baseline);
    WriteTextRun(x, baseline, run);
}

std::string TQvGDIPDF::TextRunContent(double AX, double AY, const std::string& AText) {
    const TTextRun run(AText);
    const double width = RunWidth(run);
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
    WriteTextGlyphs(x, baseline, run);
    Canvas().InvalidateFont();
    std::string content = out->substr(start);
    out->resize(start);
    return content;
}

// One run at its baseline start, in the fill colour and opacity, its glyph outlines stroked
// too when the stroke is visible.
void TQvGDIPDF::WriteTextRun(double AX, double AY, const TTextRun& ARun) {
    const bool fill = FBrush->Style() != qgbsClear && FBrush->Style() != qgbsBitmap;
    const bool stroke = StrokeText() && StrokeVisible() && FStroke->Style() != qgssGradient;
    if ((!fill && !stroke) || !(FFont->Size() > 0)) return;
    if (stroke) {
        ApplyAlpha(fill ? FBrush->Opacity() : 1, FStroke->Opacity());
        ApplyStroke();
        Canvas().WriteString(fill ? "2 Tr\n" : "1 Tr\n");
        if (fill)
            WriteTextFill(AX, AY, ARun, true);
        else
            WriteTextGlyphs(AX, AY, ARun);
        Canvas().WriteString("0 Tr\n");
        return;
    }
    WriteTextFill(AX, AY, ARun, false);
}

void TQvGDIPDF::WriteTextFill(double AX, double AY, const TTextRun& ARun, bool AStroked) {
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
    WriteTextGlyphs(AX, AY, ARun);
}

TPdfType0Font* TQvGDIPDF::Type0Font(const std::shared_ptr<const TPdfTrueTypeFile>& AFile) {
    const std::string name = TPdfType0Font::NameOf(*AFile);
    if (auto* font = dynamic_cast<TPdfType0Font*>(FPDF->FindFont(name))) return font;
    return static_cast<TPdfType0Font*>(
        FPDF->AddFont(std::make_unique<TPdfType0Font>(FPDF->Xref(), name, AFile)));
}

void TQvGDIPDF::WriteTextGlyphs(double AX, double AY, const TTextRun& ARun) {
    FRunFonts.clear();
    const float size = static_cast<float>(std::min(FFont->Size(), KMaxFontSize));
    TPdfFontFace* face = ARun.Ansi ? nullptr : TrueTypeFace();
    // In the standard font: the run's bytes, or with "?" for what it lacks when no TrueType
    // font can be read.
    std::string replaced;
    std::string_view bytes = ARun.Bytes;
    if (!face) {
        if (!ARun.Ansi) bytes = replaced = AnsiChecked(ARun.Text);
        const std::string& name = StandardFont().Name;
        Canvas().SetFont(name, size);
        FRunFonts.push_back(name);
    }
    const TQvGDIAffine& m = FMatrixDrawingPDF->FMatrix;
    double x, y;
    m.Map(AX, AY, x, y);
    const bool plain = m.A == 1 && m.B == 0 && m.C == 0 && m.D == 1;
    TPdfBuffer* out = Canvas().Out();
    if (!face && plain) {
        Canvas().BeginText();
        Canvas().MoveTextPoint(PdfCoord(x), PdfCoord(y));
        Canvas().ShowBytes(bytes);
        Canvas().EndText();
        return;
    }
    if (!out) return;
    *out += "BT\n";
    if (plain) {
        AppendPoint(*out, PdfCoord(x), PdfCoord(y), "Td");
    } else {
        // Rotated, scaled or skewed text: the glyphs follow the drawing matrix (y flipped
        // twice).
        for (double v : {m.A, -m.B, -m.C, m.D}) {
            AppendReal(*out, std::round(v * 1e6) / 1e6);
            *out += ' ';
        }
        AppendPoint(*out, PdfCoord(x), PdfCoord(y), "Tm");
    }
    if (!face) {
        Canvas().ShowBytes(bytes);
    } else {
        // Each piece in its font; the text position moves on by the glyphs' widths.
        for (const TGlyphRun& run : GlyphRuns(*face, ARun.Text, true)) {
            TPdfType0Font* font = Type0Font(run.File);
            Canvas().SetFont(font->Name(), size);
            if (std::find(FRunFonts.begin(), FRunFonts.end(), font->Name()) == FRunFonts.end())
                FRunFonts.push_back(font->Name());
            *out += '<';
            for (size_t i = 0; i < run.Glyphs.size(); ++i) {
                font->UseGlyph(run.Glyphs[i], run.Chars[i]);
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", run.Glyphs[i]);
                *out += hex;
            }
            *out += "> Tj\n";
        }
    }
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
        const TTextRun run(l);
        const double w = RunWidth(run);
        double x = FTextHAlign == qgaLeading    ? x1
                   : FTextHAlign == qgaTrailing ? x2 - w
                                                : (x1 + x2 - w) / 2;
        if (!l.empty()) WriteTextRun(x, top + ascent, run);
        top += height;
    }
    RestoreState();
}

void TQvGDIPDF::TextPath(const std::string& AText) {
    if (!AText.empty()) ReportLeftOut("text along a path");
}
