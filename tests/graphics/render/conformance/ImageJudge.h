#pragma once
// The judging rule of the rendering conformance set: both images on white, a pixel differs when
// one of its channels differs by more than 32, a rendering passes with at most 1 % differing.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

inline QImage OnWhite(const QImage& AImage) {
    QImage out(AImage.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, AImage);
    return out;
}

// Differing pixels of two same-size images on white, marked red on a faded copy of AExpected in
// ADiff.
inline int CountDiffering(const QImage& AExpected, const QImage& AActual, QImage& ADiff) {
    ADiff = AExpected.copy();
    int count = 0;
    for (int y = 0; y < AExpected.height(); ++y) {
        const auto* e = reinterpret_cast<const QRgb*>(AExpected.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(AActual.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(ADiff.scanLine(y));
        for (int x = 0; x < AExpected.width(); ++x) {
            int diff =
                std::max({std::abs(qRed(e[x]) - qRed(a[x])), std::abs(qGreen(e[x]) - qGreen(a[x])),
                          std::abs(qBlue(e[x]) - qBlue(a[x]))});
            int grey = 192 + qGray(e[x]) / 4;
            d[x] = diff > 32 ? qRgb(255, 0, 0) : qRgb(grey, grey, grey);
            count += diff > 32;
        }
    }
    return count;
}

inline bool Passes(int ADiffering, const QImage& AImage) {
    return ADiffering * 100 <= AImage.width() * AImage.height();
}
