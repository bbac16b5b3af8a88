#pragma once
// The graphics library's bitmap on QImage: loaded by whatever image codec recognises the data,
// or filled row by row by the library's own BMP reader; saving picks the codec by image type.
#include "graphics/foundation/QvGDITypes.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {
class TStream;
}

class TQvGDIBitmap {
public:
    TQvGDIBitmap() = default;

    // The pixels as the image codecs decoded them.
    const QImage& Bitmap() const { return FBitmap; }
    QImage& Bitmap() { return FBitmap; }
    const std::string& Filename() const { return FFilename; }
    // Rows of the raw reader (empty when none): Height rows of Width * 4 bytes.
    const std::vector<uint8_t>& RawBMP() const { return FRawBMP; }

    void Clear() {}
    // Copies the image, the file name and the raw size, not the raw rows.
    void Assign(const TQvGDIBitmap& ABMP);
    // Stores the name and loads the file through the codecs; raises when the file cannot be
    // opened or decoded.
    void LoadFromFile(const std::string& AFilename);
    // ARaw: the raw BMP reader fills the raw rows (data not starting with "BM" is ignored, bad
    // data raises "Error reading BMP"). Otherwise the codecs load the rest of the stream and
    // raise "Error loading image" when none can.
    void LoadFromStream(rtl::TStream& AStream, bool ARaw);
    // Encodes the image as BMP, PNG, ICO, JPG, TIFF or GIF; qgitUnknown writes nothing. Raises
    // "Error saving image" when no codec can write the type.
    void SaveToStream(rtl::TStream& AStream, TQvGDIImageType AType) const;

    // The image's pixels as rows of RGBA bytes (not premultiplied), the top row first, for
    // back-ends that write pixels out themselves (PDF images); false for an empty image.
    bool RGBARows(int& AWidth, int& AHeight, std::vector<uint8_t>& ARGBA) const;

    // The raw size when raw rows exist, else the image's.
    int32_t Width() const;
    int32_t Height() const;
    int32_t GetWidth() const { return Width(); }
    int32_t GetHeight() const { return Height(); }

private:
    QImage FBitmap;
    std::string FFilename;
    std::vector<uint8_t> FRawBMP;
    int32_t FWidth = 0, FHeight = 0;
};
