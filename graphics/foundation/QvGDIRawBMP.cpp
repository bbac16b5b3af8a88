// The raw BMP reader: every header field is checked against the stream before allocating.
#include "graphics/foundation/QvGDIRawBMP.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/Streams.h"

#include <cstring>

namespace {
// Reads the two fixed headers, checks the fields it uses against the supported formats and the
// stream size, then copies the rows into slots of four bytes per pixel. Only data not starting
// with "BM" answers false; other failures go through BadBMP, which throws. The cap below bounds
// the allocation.
constexpr int64_t CMaxRawBytes = int64_t(1) << 28; // 256 MB of rows at most

[[noreturn]] void BadBMP() {
    throw QvGDIException("Error reading BMP");
}

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
// The top byte is cast before the shift because as a promoted int it would reach the sign bit.
uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(U32(p));
}

bool KnownDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}
} // namespace

bool QvGDIReadRawBMP(rtl::TStream& AStream, TQvGDIRawBMP& ARaw) {
    uint8_t file[14];
    const size_t got = AStream.Read(file, sizeof file);
    if (got < 2 || file[0] != 'B' || file[1] != 'M') return false;
    uint8_t info[40];
    if (got < sizeof file || AStream.Read(info, sizeof info) < sizeof info) BadBMP();
    const uint32_t infoSize = U32(info), offset = U32(file + 10), compression = U32(info + 16);
    const int32_t width = I32(info + 4), height = I32(info + 8);
    const int bpp = U16(info + 14);
    // BI_RGB, or BI_BITFIELDS whose masks only describe uncompressed 16- and 32-bit pixels.
    const bool uncompressed = compression == 0 || (compression == 3 && (bpp == 16 || bpp == 32));
    if (infoSize < 40 || width <= 0 || height <= 0 || !KnownDepth(bpp) || !uncompressed) BadBMP();
    const int64_t rowBytes = ((int64_t(width) * bpp / 8) + 3) & ~int64_t(3);
    const int64_t slot = int64_t(width) * 4;
    const int64_t size = AStream.Size();
    // Divisions rather than products, so that no check can overflow.
    if (rowBytes > slot || height > CMaxRawBytes / slot ||
        int64_t(offset) < 14 + int64_t(infoSize) || int64_t(offset) > size ||
        rowBytes * height > size - int64_t(offset))
        BadBMP();

    AStream.SetPosition(offset);
    // The slot test above limits this size: at width 8192 a slot is 32768 bytes, and 8192 rows are
    // the most allowed. Zero filling leaves the unused end of each slot 0.
    std::vector<uint8_t> rows(static_cast<size_t>(slot * height));
    for (int32_t r = 0; r < height; ++r)
        if (AStream.Read(rows.data() + r * slot, static_cast<size_t>(rowBytes)) <
            static_cast<size_t>(rowBytes))
            BadBMP();
    // ARaw is written only once every row has been read, so an exception leaves it as it was.
    ARaw.Width = width;
    ARaw.Height = height;
    ARaw.Rows = std::move(rows);
    return true;
}
