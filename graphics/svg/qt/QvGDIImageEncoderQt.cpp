// The drawing writer's image encoder on the GUI layer's bitmap.
#include "graphics/svg/qt/QvGDIImageEncoderQt.h"

#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

#include <cstring>

// An image of one bit or one byte per pixel fills its rows only in part: the bits after each
// row's pixels are never set, and BMP writes them as they are. They are cleared in a copy, so
// that one image always gives the same bytes and no stray memory goes into the file.
static bool ClearRowEnds(QImage& AImage) {
    const int depth = AImage.depth();
    if (depth > 8 || AImage.width() <= 0) return false;
    const qsizetype bits = qsizetype(AImage.width()) * depth;
    const qsizetype whole = bits / 8;
    const int rest = int(bits % 8);
    if (rest == 0 && whole == AImage.bytesPerLine()) return false;
    const uchar keep = AImage.format() == QImage::Format_MonoLSB ? uchar((1u << rest) - 1)
                                                                 : uchar(0xFFu << (8 - rest));
    for (int y = 0; y < AImage.height(); ++y) {
        uchar* line = AImage.scanLine(y);
        qsizetype from = whole;
        if (rest) line[from++] &= keep;
        std::memset(line + from, 0, size_t(AImage.bytesPerLine() - from));
    }
    return true;
}

// A bitmap that holds only the raw rows of the library's BMP reader has no image to encode
// (the rows do not keep their bit depth); it gives no bytes, and the writer falls back to the
// image's file name.
// An image with transparency is written as PNG: BMP would paint its clear parts black.
static std::string EncodeBMP(const TQvGDIBitmap& ABitmap) {
    if (ABitmap.Bitmap().isNull()) return {};
    rtl::TMemoryStream stream;
    const TQvGDIImageType type = ABitmap.Bitmap().hasAlphaChannel() ? qgitPNG : qgitBMP;
    TQvGDIBitmap cleared;
    cleared.Bitmap() = ABitmap.Bitmap();
    if (ClearRowEnds(cleared.Bitmap()))
        cleared.SaveToStream(stream, type);
    else
        ABitmap.SaveToStream(stream, type);
    return stream.DataString();
}

void QvGDIRegisterImageEncoder() {
    QvGDIWriteSVGImageEncoder() = &EncodeBMP;
}
