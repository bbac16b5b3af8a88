#pragma once
// A white 200 x 200 image with a canvas back-end drawing into it, and pixel probes.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/render/qt/QvGDIFmx.h"

#include <QImage>
#include <gtest/gtest.h>

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(200, 200); }
    void TearDown() override { End(); }
    void Reset(int AWidth, int AHeight) {
        End();
        Bitmap.Bitmap() = QImage(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
        Bitmap.Bitmap().fill(Qt::white);
        GDI = TQvGDIAbstract::Create<TQvGDIFmx>(&Bitmap);
        GDI->BeginPaint(0, 0, AWidth, AHeight, false);
    }
    void End() {
        if (GDI) GDI->EndPaint();
        GDI.reset();
    }
    // The image as painted so far (the raster painter draws straight into it).
    const QImage& Image() const { return Bitmap.Bitmap(); }
    QColor At(int AX, int AY) { return Image().pixelColor(AX, AY); }
    bool IsWhite(int AX, int AY) { return At(AX, AY) == QColor(Qt::white); }
    bool IsDark(int AX, int AY) { return At(AX, AY).lightness() < 60; }
    // Opaque red fill, no stroke.
    void RedFill() {
        GDI->ClearStroke();
        GDI->Brush()->SetStyle(qgbsSolid);
        GDI->SetBrush(0xFF0000, 1);
    }
    // Black stroke of the width, no fill.
    void BlackStroke(double AWidth) {
        GDI->ClearBrush();
        GDI->SetStroke(0x000000, 1, AWidth);
    }

    TQvGDIBitmap Bitmap;
    std::unique_ptr<TQvGDIFmx> GDI;
};
