// Registration of the services a program without windows needs: formulas, bitmaps, image
// decoding and encoding and the raster surface the PDF back-end paints effects with.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/qt/QvGDIBitmapServicesQt.h"
#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/qt/QvGDIImageDecoderQt.h"
#include "graphics/svg/qt/QvGDIImageEncoderQt.h"

namespace {

// The PDF back-end reads bitmaps as RGBA rows.
bool BitmapPixels(const TQvGDIBitmap& ABitmap, int& AWidth, int& AHeight,
                  std::vector<uint8_t>& ARGBA) {
    if (ABitmap.Bitmap().isNull()) return false;
    QImage image = ABitmap.Bitmap().convertToFormat(QImage::Format_RGBA8888);
    AWidth = image.width();
    AHeight = image.height();
    ARGBA.resize(size_t(AWidth) * AHeight * 4);
    for (int y = 0; y < AHeight; ++y)
        std::copy_n(image.constScanLine(y), size_t(AWidth) * 4,
                    ARGBA.data() + size_t(y) * AWidth * 4);
    return true;
}

} // namespace

void QvGDIRegisterHeadlessServices() {
    QvGDIPDFBitmapPixels() = BitmapPixels;
    QvGDIRasterServices().CreateBitmap = TQvGDIFmx::NewBitmap;
    QvGDIRasterServices().MakeSurface = [](TQvGDIBitmap* ABitmap) -> std::unique_ptr<TQVGDIPlus> {
        return TQvGDIAbstract::Create<TQvGDIFmx>(ABitmap);
    };
    QvGDIRegisterFormulaEngine();
    QvGDIRegisterBitmapServices();
    QvGDIRegisterImageDecoder();
    QvGDIRegisterImageEncoder();
}
