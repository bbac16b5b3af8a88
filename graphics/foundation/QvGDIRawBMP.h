#pragma once
// The library's own reader of uncompressed Windows bitmaps into raw pixel rows (the rows the
// frame-buffer back-end and the bitmap wrapper keep), independent of any image codec.
#include <cstdint>
#include <vector>

namespace rtl {
class TStream;
}

// Height rows of Width * 4 bytes each, in file order (bottom row first); each row holds the
// file's bytes of that row, padding included, from its start, the rest of the slot zero.
struct TQvGDIRawBMP {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rows;
};

// Reads a BMP at the stream's position; positions in the file count from the stream's start.
// Layout (little-endian): file header 14 bytes ("BM", size, reserved, pixel-data offset at 10),
// information header of at least 40 bytes (its size at 0, width at 4, height at 8, planes at 12,
// bits per pixel at 14, compression at 16). Answers false, reading nothing more, when the data
// does not begin with "BM". Raises QvGDIException "Error reading BMP" when a header field does
// not fit the data (truncated headers or rows, width or height not positive, a bit depth other
// than 1, 4, 8, 16, 24 or 32, compression, a pixel offset outside the stream, more than
// 256 MB of rows) - all checked before anything is allocated; ARaw is then unchanged.
bool QvGDIReadRawBMP(rtl::TStream& AStream, TQvGDIRawBMP& ARaw);
