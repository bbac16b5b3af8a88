// The cell painter's canvas on a QPainter.
#include "spreadsheet/richtext/qt/XLSRichPainterQt.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace xls {

// Carries the cell painter's canvas calls over to a QPainter, and paints a single cell into a PNG
// file by way of them. SetFont stores font and pen colour in the QPainter, and the measuring and
// drawing calls work with that state, so a font must be set before them. PaintCellPng sets up
// image, canvas and layout painter, draws, and saves once painting has ended.
void TXLSRichCanvasQt::SetFont(const TXc12Font* AFont) {
    // Each call starts from the default font, so nothing is left over from the previous piece; an
    // empty name or a size of 0 keeps the default's.
    QFont f = FDefault;
    QColor color = Qt::black;
    if (AFont) {
        if (!AFont->Name.empty()) f.setFamily(QString::fromStdString(AFont->Name));
        if (AFont->Size > 0) f.setPointSizeF(AFont->Size);
        f.setBold(AFont->Has(xfsBold));
        f.setItalic(AFont->Has(xfsItalic));
        f.setUnderline(AFont->Underline != xulNone);
        f.setStrikeOut(AFont->Has(xfsStrikeOut));
        color = QColor::fromRgb(Xc12ColorToRGB(AFont->Color, 0));
    }
    FPainter->setFont(f);
    FPainter->setPen(color);
}

int32_t TXLSRichCanvasQt::TextWidth(std::string_view AText) {
    return FPainter->fontMetrics().horizontalAdvance(
        QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size())));
}

void TXLSRichCanvasQt::FontMetrics(int32_t& AAscent, int32_t& ADescent) {
    const QFontMetrics m = FPainter->fontMetrics();
    AAscent = m.ascent();
    ADescent = m.descent();
}

void TXLSRichCanvasQt::TextOut(int32_t AX, int32_t AY, std::string_view AText) {
    FPainter->drawText(AX, AY,
                       QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size())));
}

bool PaintCellPng(const std::string& AFilename, int AWidth, int AHeight, std::string_view AText,
                  TXc12Font* ACellFont, const TXc12DynFontRunArray& ARuns,
                  TXc12HorizAlignment AHoriz, TXc12VertAlignment AVert) {
    // Declared first so that it is destroyed last, after the image and painter that depend on it.
    std::unique_ptr<QGuiApplication> app;
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "richcell";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
    // The text area runs from 4 to AWidth - 5, so 9 is the smallest width that leaves a pixel.
    if (AWidth <= 8 || AHeight <= 8 || AWidth > 8192 || AHeight > 8192) return false;
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the QPainter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        TXLSRichCanvasQt canvas(&p, QFont("Sans Serif", 11));
        TXLSRichPainter painter(&canvas);
        TXc12XF xf; // a scratch cell format: the cell font and the alignment
        xf.SetFont(ACellFont);
        xf.AlignmentW().HorizAlignment = AHoriz;
        xf.AlignmentW().VertAlignment = AVert;
        painter.AssignText(AText, &xf, ARuns.data(), static_cast<int32_t>(ARuns.size()));
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        // For a width of 100 the frame's vertical lines lie at 3 and 96, just outside the text
        // area of 4 to 95.
        p.drawRect(3, 3, AWidth - 7, AHeight - 7);
        painter.DrawText(4, 4, AWidth - 5, AHeight - 5);
    }
    return image.save(QString::fromStdString(AFilename), "PNG");
}

} // namespace xls
