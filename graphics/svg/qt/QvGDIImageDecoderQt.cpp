// The drawing reader's image decoder on the GUI layer's bitmap.
#include "graphics/svg/qt/QvGDIImageDecoderQt.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/Streams.h"

void QvGDIRegisterImageDecoder() {
    QvGDIImageDecoder() = [](const TQvGDIInlineImage& AImage) -> std::shared_ptr<TQvGDIBitmap> {
        auto bitmap = std::make_shared<TQvGDIBitmap>();
        if (AImage.Bytes.empty()) return bitmap;
        rtl::TMemoryStream stream(AImage.Bytes);
        bitmap->LoadFromStream(stream, AImage.ImageType == qgitBMP);
        // A BMP also gets its image through the codecs, so that it can be saved again (the
        // raw rows do not keep their bit depth). A BMP the codecs cannot read keeps its rows.
        if (AImage.ImageType == qgitBMP) {
            stream.SetPosition(0);
            try {
                bitmap->LoadFromStream(stream, false);
            } catch (const QvGDIException&) {
            }
        }
        return bitmap;
    };
}
