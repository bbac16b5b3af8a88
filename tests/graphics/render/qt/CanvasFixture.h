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

    // On a fresh white 400 x 400 canvas, moved by (7, 3) and scaled by 2, a red circle and a
    // green bar drawn under the effect chain AChain appends (layers of at most AMaxLayerPixels
    // where above 0); the image, with the most pixels a layer had in ALargest.
    template <class Chain>
    QImage LayeredShapes(Chain AChain, qint64& ALargest, double AMaxLayerPixels = 0) {
        Reset(400, 400);
        if (AMaxLayerPixels > 0) GDI->MaxLayerPixels = AMaxLayerPixels;
        GDI->DrawingMatrix()->Translate(7, 3);
        GDI->DrawingMatrix()->Scale(2, 2);
        AChain(GDI->Effects());
        GDI->BeginEffects();
        RedFill();
        GDI->FillCircle(80, 80, 55);
        GDI->SetBrush(0x00FF00, 1);
        GDI->FillRectangle(70, 20, 170, 60);
        GDI->EndEffects();
        ALargest = GDI->LargestLayerPixels();
        End();
        return Image().copy();
    }

    TQvGDIBitmap Bitmap;
    std::unique_ptr<TQvGDIFmx> GDI;
};
