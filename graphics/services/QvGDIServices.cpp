// Registration of every service of the graphics library in one call.
#include "graphics/services/QvGDIServices.h"

#include "graphics/controls/QvGDISvgCodec.h"
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/qt/QvGDIBitmapServicesQt.h"
#include "graphics/svg/qt/QvGDIImageDecoderQt.h"
#include "graphics/svg/qt/QvGDIImageEncoderQt.h"

void QvGDIRegisterServices() {
    QvGDIRegisterFormulaEngine();
    QvGDIRegisterBitmapServices();
    QvGDIRegisterImageDecoder();
    QvGDIRegisterImageEncoder();
    QvSVGRegisterCodec();
}
