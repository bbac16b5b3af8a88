// Text output and measurement of the QPainter back-end. Font sizes are drawing units: the
// point size handed to Qt is the size at the canvas device's logical resolution, so a screen,
// a 96-dpi image and a 600-dpi printer page give the same geometry under the same matrix.
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/render/qt/QvGDIFmxPathData.h"

#include "platform/rtl/Utf8.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cstring>

namespace {

std::string AnsiText(const TQvGDIAnsiBuffer& ABuffer) {
    const auto* begin = reinterpret_cast<const char*>(ABuffer.data());
    size_t n = static_cast<size_t>(std::find(ABuffer.begin(), ABuffer.end(), 0) - ABuffer.begin());
    return rtl::Cp1252ToUtf8(std::string_view(begin, n));
}

QString ToQ(const std::string& AText) {
    return QString::fromUtf8(AText.data(), AText.size());
}

} // namespace

// The canvas font at ADpi; 0 stands for no device, which counts as 96 dpi.
static QFont CanvasFont(const TQvGDIFontAbs& AFont, int ADpi) {
    QFont font(ToQ(AFont.Name()));
    if (AFont.Size() > 0) font.setPointSizeF(AFont.Size() * 72.0 / (ADpi > 0 ? ADpi : 96));
    font.setBold(AFont.Style()[qgfsBold]);
    font.setItalic(AFont.Style()[qgfsItalic]);
    font.setUnderline(AFont.Style()[qgfsUnderline]);
    font.setStrikeOut(AFont.Style()[qgfsStrikeOut]);
    font.setOverline(AFont.Style()[qgfsOverline]);
    // Drawing units are the device's logical pixels at this point size.
    if (AFont.LetterSpacing() != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, AFont.LetterSpacing());
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Fonts and widths depend only on the description and the device's resolution (Qt's metrics
// read nothing else of the device), so one entry serves every canvas of that resolution. The
// cache is bounded: a back-end that lives long and meets many fonts or texts starts afresh.
TQvGDIFmx::TTextFont& TQvGDIFmx::TextFont() {
    constexpr size_t KMaxFonts = 64;
    const QPaintDevice* device = FCanvas ? FCanvas->device() : nullptr;
    const int dpi = device ? std::max(1, device->logicalDpiY()) : 0;
    const TQvGDIFontAbs& f = *FFont;
    const double size = f.Size(), spacing = f.LetterSpacing();
    const unsigned long style = f.Style().to_ulong();
    std::string key = f.Name();
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(reinterpret_cast<const char*>(&spacing), sizeof spacing);
    key.append(reinterpret_cast<const char*>(&style), sizeof style);
    key.append(reinterpret_cast<const char*>(&dpi), sizeof dpi);
    if (auto it = FTextFonts.find(key); it != FTextFonts.end()) return *it->second;
    if (FTextFonts.size() >= KMaxFonts) FTextFonts.clear();
    QFont font = CanvasFont(f, dpi);
    QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    auto entry = std::make_unique<TTextFont>(font, metrics);
    return *FTextFonts.emplace(std::move(key), std::move(entry)).first->second;
}

double TQvGDIFmx::TextAdvance(TTextFont& ATextFont, const std::string& AText) {
    constexpr size_t KMaxWidths = 4096;
    if (auto it = ATextFont.Widths.find(AText); it != ATextFont.Widths.end()) return it->second;
    if (ATextFont.Widths.size() >= KMaxWidths) ATextFont.Widths.clear();
    const double width = ATextFont.Metrics.horizontalAdvance(ToQ(AText));
    ATextFont.Widths.emplace(AText, width);
    return width;
}

double TQvGDIFmx::FontAscent() {
    return TextFont().Metrics.ascent();
}

double TQvGDIFmx::FontDescent() {
    return TextFont().Metrics.descent();
}

void TQvGDIFmx::TextSize(const std::string& AText, double& AWidth, double& AHeight) {
    TTextFont& font = TextFont();
    AWidth = TextAdvance(font, AText);
    AHeight = font.Metrics.ascent() + font.Metrics.descent();
}

void TQvGDIFmx::TextSize(const TQvGDIAnsiBuffer& AText, double& AWidth, double& AHeight) {
    TextSize(AnsiText(AText), AWidth, AHeight);
}

double TQvGDIFmx::TextWidth(const std::string& AText) {
    return TextAdvance(TextFont(), AText);
}

double TQvGDIFmx::TextWidth(const TQvGDIAnsiBuffer& AText) {
    return TextWidth(AnsiText(AText));
}

void TQvGDIFmx::TextOut_(double AX, double AY, char32_t AChar) {
    TextOut_(AX, AY, QString::fromUcs4(&AChar, 1).toStdString());
}

void TQvGDIFmx::TextOut_(double AX, double AY, const TQvGDIAnsiBuffer& AText) {
    TextOut_(AX, AY, AnsiText(AText));
}

// The run is placed so that its start, centre or end lies on AX and its top, centre, baseline
// or bottom on AY; ascent and descent come from the font's metrics.
void TQvGDIFmx::TextOut_(double AX, double AY, const std::string& AText) {
    TTextFont& font = TextFont();
    const double width = TextAdvance(font, AText);
    const double ascent = font.Metrics.ascent(), descent = font.Metrics.descent();
    double x = AX, baseline = AY;
    TextOrigin(AX, AY, width, ascent, descent, x, baseline);
    FLastTextWidth = width;
    FLastTextHeight = ascent + descent;
    DrawTextAt(x, baseline, ToQ(AText), QRectF(x, baseline - ascent, width, ascent + descent));
}

QPainterPath TQvGDIFmx::TextOutlines(double AX, double AY, const std::string& AText) {
    TTextFont& font = TextFont();
    const double width = TextAdvance(font, AText);
    const double ascent = font.Metrics.ascent(), descent = font.Metrics.descent();
    double x = AX, baseline = AY;
    TextOrigin(AX, AY, width, ascent, descent, x, baseline);
    FLastTextWidth = width;
    FLastTextHeight = ascent + descent;
    return GlyphOutlines(x, baseline, ToQ(AText));
}

QPainterPath TQvGDIFmx::GlyphOutlines(double AX, double AY, const QString& AText) {
    const TTextFont& font = TextFont();
    QPainterPath glyphs;
    glyphs.addText(0, 0, font.Font, AText);
    // A path takes the font at the default resolution, the canvas at its device's.
    const double own = QFontMetricsF(font.Font).ascent();
    const double scale = own > 0 ? font.Metrics.ascent() / own : 1;
    return QTransform(scale, 0, 0, scale, AX, AY).map(glyphs);
}

// Text is drawn with the fill: its colour, gradient or pattern tile and opacity, in the canvas
// font. False when nothing is to be drawn (no canvas, a clear fill, a pattern without a tile).
bool TQvGDIFmx::BeginTextPaint() {
    if (!FCanvas || FBrush->Style() == qgbsClear) return false;
    if (FBrush->Style() == qgbsBitmap && FFillPattern.style() == Qt::NoBrush) return false;
    FCanvas->setFont(TextFont().Font);
    FCanvas->setPen(QPen(FillBrush(), 0));
    FCanvas->setOpacity(FBrush->Opacity());
    return true;
}

// A drawing's text with a visible stroke (StrokeText) is drawn as the outlines of its glyphs,
// filled and stroked like a path; any other as text.
void TQvGDIFmx::DrawTextAt(double AX, double AY, const QString& AText, const QRectF& ABox) {
    if (!FCanvas) return;
    if (StrokeText() && StrokeVisible()) {
        FillAndStroke(GlyphOutlines(AX, AY, AText), ABox, true);
        return;
    }
    if (!BeginTextPaint()) return;
    FCanvas->drawText(QPointF(AX, AY), AText);
    AddBounds(ABox);
}

void TQvGDIFmx::TextOutVertical(double AX, double AY, const std::string& AText) {
    FTextHAlign = qgaCenter;
    FTextVAlign = qgvaLeading;
    double y = AY;
    for (char32_t c : QString::fromStdString(AText).toUcs4()) {
        TextOut_(AX, y, c);
        y += FFont->Size();
    }
}

void TQvGDIFmx::TextRect(double AX1, double AY1, double AX2, double AY2, const std::string& AText,
                         TQvGDITextFormats /*AFormat*/) {
    if (!BeginTextPaint()) return;
    int flags = Qt::TextWordWrap;
    flags |= FTextHAlign == qgaLeading    ? Qt::AlignLeft
             : FTextHAlign == qgaTrailing ? Qt::AlignRight
                                          : Qt::AlignHCenter;
    flags |= FTextVAlign == qgvaLeading  ? Qt::AlignTop
             : FTextVAlign == qgvaCenter ? Qt::AlignVCenter
                                         : Qt::AlignBottom;
    QRectF box = QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2)).normalized();
    FCanvas->drawText(box, flags, ToQ(AText));
    AddBounds(box);
}

// Writes the text along the path under construction: each character stands on the path with the
// centre of its baseline at its running distance, turned to the path's direction there. The
// surface alignment places the run's start, centre or end at the start distance; characters
// whose centre falls off the path are not drawn.
void TQvGDIFmx::TextPath(const std::string& AText) {
    FLastTextWidth = 0;
    if (!FPath || FPath->Count() < 2 || AText.empty()) return;
    const QFontMetricsF metrics = TextFont().Metrics;
    const QString text = ToQ(AText);
    const double width = metrics.horizontalAdvance(text);
    FLastTextWidth = width;
    FLastTextHeight = metrics.ascent() + metrics.descent();
    const QPainterPath path = QvGDIMakePathGeometry(*FPath);
    const double length = path.length();
    if (!(length > 0) || !BeginTextPaint()) return;
    double pos = FTextPathStart - (FTextHAlign == qgaCenter     ? width / 2
                                   : FTextHAlign == qgaTrailing ? width
                                                                : 0);
    const double ascent = metrics.ascent();
    for (char32_t c : text.toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        const double advance = metrics.horizontalAdvance(ch);
        const double middle = pos + advance / 2;
        pos += advance;
        if (middle < 0 || middle > length) continue;
        const double t = path.percentAtLength(middle);
        const QPointF at = path.pointAtPercent(t);
        FCanvas->save();
        FCanvas->translate(at);
        FCanvas->rotate(-path.angleAtPercent(t)); // Qt counts angles anticlockwise
        FCanvas->drawText(QPointF(-advance / 2, 0), ch);
        FCanvas->restore();
    }
    AddBounds(path.boundingRect().adjusted(-ascent, -ascent, ascent, ascent));
}
