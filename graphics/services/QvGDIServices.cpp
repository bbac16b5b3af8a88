// Registration of every service of the graphics library in one call.
#include "graphics/services/QvGDIServices.h"

#include "graphics/controls/QvGDISvgCodec.h"
#include "graphics/editor/qt/QvGDIAnimationHostQt.h"

void QvGDIRegisterServices() {
    QvGDIRegisterHeadlessServices();
    QvGDIRegisterAnimationHost();
    QvSVGRegisterCodec();
}
