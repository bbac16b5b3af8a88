// The drawing writer's image encoder on the GUI layer's bitmap.
#include "graphics/svg/qt/QvGDIImageEncoderQt.h"

#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

// A bitmap that holds only the raw rows of the library's BMP reader has no image to encode
// (the rows do not keep their bit depth); it gives no bytes, and the writer falls back to the
// image's file name.
// An image with transparency is written as PNG: BMP would paint its clear parts black.
static std::string EncodeBMP(const TQvGDIBitmap& ABitmap) {
    if (ABitmap.Bitmap().isNull()) return {};
    rtl::TMemoryStream stream;
    ABitmap.SaveToStream(stream, ABitmap.Bitmap().hasAlphaChannel() ? qgitPNG : qgitBMP);
    return stream.DataString();
}

void QvGDIRegisterImageEncoder() {
    QvGDIWriteSVGImageEncoder() = &EncodeBMP;
}
