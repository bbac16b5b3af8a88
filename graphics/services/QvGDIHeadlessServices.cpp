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

#include <functional>

void QvGDIRegisterHeadlessServices() {
    QvGDIPDFBitmapPixels() = std::mem_fn(&TQvGDIBitmap::RGBARows);
    QvGDIRasterServices().CreateBitmap = TQvGDIFmx::NewBitmap;
    QvGDIRasterServices().MakeSurface = [](TQvGDIBitmap* ABitmap) -> std::unique_ptr<TQVGDIPlus> {
        return TQvGDIAbstract::Create<TQvGDIFmx>(ABitmap);
    };
    QvGDIRegisterFormulaEngine();
    QvGDIRegisterBitmapServices();
    QvGDIRegisterImageDecoder();
    QvGDIRegisterImageEncoder();
}
