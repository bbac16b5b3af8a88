// Bitmap services of the object model on the GUI layer's bitmap.
#include "graphics/model/qt/QvGDIBitmapServicesQt.h"

#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIImagePath.h"

// Fills the model's services record with three functions that work on the GUI layer's bitmap
// class, so model code can create, load and query images without naming that class. Calling it
// again just sets the same three functions.
void QvGDIRegisterBitmapServices() {
    TQvGDIBitmapServices& services = QvGDIBitmapServices();
    services.Create = [] { return std::make_shared<TQvGDIBitmap>(); };
    services.Load = [](const std::string& AFilename) {
        auto bitmap = std::make_shared<TQvGDIBitmap>();
        bitmap->LoadFromFile(AFilename);
        return bitmap;
    };
    services.Info = [](const TQvGDIBitmap& ABitmap, int32_t& AWidth, int32_t& AHeight,
                       std::string& AFilename) {
        AWidth = ABitmap.Width();
        AHeight = ABitmap.Height();
        AFilename = ABitmap.Filename();
    };
}
