// The bitmap wrapper on QImage.
#include "graphics/foundation/qt/QvGDIBitmap.h"

#include "graphics/foundation/QvGDIRawBMP.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/Streams.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

// Keeps an image in two forms: a QImage decoded by Qt's codecs, and raw rows with their own size
// from the library's BMP reader. Loading fills one form and leaves the other alone. Width and
// Height answer from the raw rows while there are some, whereas SaveToStream and RGBARows read the
// QImage alone. Assign drops the raw rows, so the copy reports the QImage's size.
void TQvGDIBitmap::Assign(const TQvGDIBitmap& ABMP) {
    if (&ABMP == this) return;
    FBitmap = ABMP.FBitmap;
    FFilename = ABMP.FFilename;
    FWidth = ABMP.FWidth;
    FHeight = ABMP.FHeight;
    FRawBMP.clear();
}

void TQvGDIBitmap::LoadFromFile(const std::string& AFilename) {
    FFilename = AFilename;
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    LoadFromStream(stream, false);
}

void TQvGDIBitmap::LoadFromStream(rtl::TStream& AStream, bool ARaw) {
    if (ARaw) {
        TQvGDIRawBMP raw;
        // The fields are set after this check, so ignored data leaves the earlier rows and size in
        // place.
        if (!QvGDIReadRawBMP(AStream, raw)) return;
        FWidth = raw.Width;
        FHeight = raw.Height;
        FRawBMP = std::move(raw.Rows);
        return;
    }
    const int64_t rest = AStream.Size() - AStream.Position();
    QByteArray bytes(static_cast<qsizetype>(rest > 0 ? rest : 0), Qt::Uninitialized);
    const size_t got = AStream.Read(bytes.data(), static_cast<size_t>(bytes.size()));
    // The buffer starts uninitialized, so after a short read its tail must be cut off before
    // decoding.
    bytes.truncate(static_cast<qsizetype>(got));
    // Qt, not told the format, asks every image-format plug-in first, loading them all; PNG,
    // known by its signature, goes straight to Qt's built-in reader.
    QImage image;
    if (bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8))) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    } else {
        image.loadFromData(bytes);
    }
    // Raising before the move keeps the previous image when decoding fails.
    if (image.isNull()) throw QvGDIException("Error loading image");
    FBitmap = std::move(image);
}

void TQvGDIBitmap::SaveToStream(rtl::TStream& AStream, TQvGDIImageType AType) const {
    // Indexed by the enum's numeric value, so the entries must stay in the enum's order.
    static const char* const CFormats[] = {nullptr, "BMP",  "PNG", "ICO",
                                           "JPG",   "TIFF", "GIF", "WEBP"};
    const char* format = CFormats[AType];
    if (!format) return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory first means a failure raises before a byte reaches AStream.
    if (!FBitmap.save(&buffer, format)) throw QvGDIException("Error saving image");
    AStream.WriteBuffer(bytes.constData(), static_cast<size_t>(bytes.size()));
}

int32_t TQvGDIBitmap::Width() const {
    return FRawBMP.empty() ? FBitmap.width() : FWidth;
}

int32_t TQvGDIBitmap::Height() const {
    return FRawBMP.empty() ? FBitmap.height() : FHeight;
}

bool TQvGDIBitmap::RGBARows(int& AWidth, int& AHeight, std::vector<uint8_t>& ARGBA) const {
    if (FBitmap.isNull()) return false;
    const QImage image = FBitmap.convertToFormat(QImage::Format_RGBA8888);
    AWidth = image.width();
    AHeight = image.height();
    // A 3 x 2 image takes 24 bytes, its second row starting at byte 12. Widening to size_t first
    // keeps large products from overflowing int.
    ARGBA.resize(size_t(AWidth) * AHeight * 4);
    // Copying row by row packs the result tightly whatever the QImage's line stride is.
    for (int y = 0; y < AHeight; ++y)
        std::copy_n(image.constScanLine(y), size_t(AWidth) * 4,
                    ARGBA.data() + size_t(y) * AWidth * 4);
    return true;
}
