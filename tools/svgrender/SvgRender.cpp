// Offscreen rendering of SVG files through the document painter and the QPainter canvas.
#include "tools/svgrender/SvgRender.h"

#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/render/QvGDIBlockFonts.h"
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBuf.h"
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDIPaintCoords.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDITFTManager.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <exception>

// Reads one SVG drawing into a manager and paints it through TQvGDIPaintObjects onto a caller's
// QPainter, a transparent image or a 16-bit frame buffer. Load comes first, since the renders
// paint whatever the manager holds. Exceptions thrown while reading or painting become texts in
// FErrors and do not reach the caller. FLeftOut only goes from false to true, so it speaks for
// every render made so far.
TSvgRenderDoc::TSvgRenderDoc() : FManager(std::make_unique<TQvGDIManager>()) {
    FManager->ErrorSink()->SetOnError([this](const std::string& AText) {
        if (FErrors.size() < 100) FErrors.push_back(AText);
    });
}

// Defined here because the header only forward-declares TQvGDIManager, and unique_ptr needs the
// complete type to delete it.
TSvgRenderDoc::~TSvgRenderDoc() = default;

bool TSvgRenderDoc::Load(const std::string& AFilename) {
    try {
        TQvGDIReadSVG reader(FManager.get(), 96, 96);
        return reader.LoadFromFile(AFilename);
    } catch (const std::exception& e) {
        FErrors.push_back(e.what());
        return false;
    }
}

double TSvgRenderDoc::Width() const {
    double w = 0, h = 0;
    QvGDIDrawingSize(*FManager, w, h);
    return w;
}

double TSvgRenderDoc::Height() const {
    double w = 0, h = 0;
    QvGDIDrawingSize(*FManager, w, h);
    return h;
}

void TSvgRenderDoc::RenderTo(QPainter* ACanvas, double AWidth, double AHeight) {
    try {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(ACanvas);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, AWidth, AHeight, FManager.get(), false, true);
        // Skipped when Paint throws: such a failure shows only in FErrors, so a caller has to look
        // at both.
        FLeftOut |= painter.LeftOut();
    } catch (const std::exception& e) {
        FErrors.push_back(e.what());
    }
}

QImage TSvgRenderDoc::Render(int AWidth, int AHeight) {
    TQvGDIBitmap bitmap;
    bitmap.Bitmap() = QImage(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the fill must come before painting.
    bitmap.Bitmap().fill(Qt::transparent);
    try {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&bitmap);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, AWidth, AHeight, FManager.get(), false, true);
        FLeftOut |= painter.LeftOut();
    } catch (const std::exception& e) {
        FErrors.push_back(e.what());
    }
    // After an exception this is still the image, with whatever was painted up to that point.
    return bitmap.Bitmap();
}

QImage TSvgRenderDoc::RenderFrameBuf(int AWidth, int AHeight) {
    TQvGDIFontMapper fonts; // text items point into it until the frame is expanded
    QvGDIAddCarriedFonts(fonts);
    TQvGDITFTManager tft(AWidth, AHeight);
    tft.BeginPaint();
    try {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&tft, &fonts);
        gdi->OnReport = [this](const std::string& AText) { FNotes.push_back(AText); };
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, AWidth, AHeight, FManager.get(), false, true);
        FLeftOut |= painter.LeftOut();
    } catch (const std::exception& e) {
        FErrors.push_back(e.what());
    }
    // Runs after a failed paint too, and after gdi is gone; tft and fonts are declared outside the
    // try block so that they outlive it.
    std::vector<uint16_t> frame = tft.Expand();
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    // The frame is read row by row: with a width of 200, pixel x 5, y 3 is entry 3 * 200 + 5 =
    // 605.
    for (int y = 0; y < AHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < AWidth; ++x)
            line[x] = 0xFF000000u | Color16to24(frame[size_t(y) * size_t(AWidth) + size_t(x)]);
    }
    return image;
}
