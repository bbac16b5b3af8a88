// Image samples as stored in the file: deflated with a PNG predictor a row, or as a JPEG.
#include "graphics/pdf/QvGDIPdfImageData.h"

#include "graphics/pdf/QvGDIPdfTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#ifdef ZV_HAVE_JPEG
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#endif

namespace {

// The PNG predictors (None, Sub, Up, Average, Paeth) of one row, AStride bytes, ABpp bytes a
// pixel; the one whose output has the smallest sum of magnitudes is kept (the usual choice of
// PNG writers). APrior is the row above (nullptr for the first).
void PredictRow(const uint8_t* ARow, const uint8_t* APrior, size_t AStride, size_t ABpp,
                std::string& AOut) {
    auto above = [&](size_t i) { return APrior ? APrior[i] : uint8_t(0); };
    auto left = [&](size_t i) { return i >= ABpp ? ARow[i - ABpp] : uint8_t(0); };
    auto corner = [&](size_t i) { return i >= ABpp && APrior ? APrior[i - ABpp] : uint8_t(0); };
    auto predicted = [&](int AKind, size_t i) -> uint8_t {
        switch (AKind) {
        case 1:
            return left(i);
        case 2:
            return above(i);
        case 3:
            return uint8_t((left(i) + above(i)) / 2);
        case 4: {
            const int a = left(i), b = above(i), c = corner(i), p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
        }
        default:
            return 0;
        }
    };
    int best = 0;
    uint64_t bestCost = UINT64_MAX;
    for (int kind = 0; kind <= 4; ++kind) {
        uint64_t cost = 0;
        for (size_t i = 0; i < AStride && cost < bestCost; ++i)
            cost += uint64_t(std::abs(int(int8_t(uint8_t(ARow[i] - predicted(kind, i))))));
        if (cost < bestCost) best = kind, bestCost = cost;
    }
    AOut += char(best);
    for (size_t i = 0; i < AStride; ++i)
        AOut += char(uint8_t(ARow[i] - predicted(best, i)));
}

// Deflated rows, with the PNG predictors or without, whichever is smaller.
TPdfImageData Deflated(const uint8_t* ASamples, size_t AStride, int AHeight, size_t ABpp) {
    TPdfImageData d;
    const size_t size = AStride * size_t(AHeight);
    std::string predicted;
    predicted.reserve(size + size_t(AHeight));
    for (int y = 0; y < AHeight; ++y)
        PredictRow(ASamples + y * AStride, y ? ASamples + (y - 1) * AStride : nullptr, AStride,
                   ABpp, predicted);
    d.Bytes = PdfDeflate(predicted, 9);
    d.Predicted = true;
    std::string plain =
        PdfDeflate(std::string_view(reinterpret_cast<const char*>(ASamples), size), 9);
    if (!plain.empty() && (d.Bytes.empty() || plain.size() < d.Bytes.size())) {
        d.Bytes = std::move(plain);
        d.Predicted = false;
    }
    return d;
}

#ifdef ZV_HAVE_JPEG
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

[[noreturn]] void JpegFail(j_common_ptr AInfo) {
    std::longjmp(reinterpret_cast<TJpegError*>(AInfo->err)->Jump, 1);
}

void JpegQuiet(j_common_ptr) {}

// Kept apart from C++ objects with destructors: a libjpeg error jumps out of it.
bool JpegCompress(const uint8_t* ASamples, int AWidth, int AHeight, int AColors, int AQuality,
                  unsigned char** AOut, unsigned long* ASize) {
    jpeg_compress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFail;
    error.Manager.output_message = JpegQuiet;
    if (setjmp(error.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, AOut, ASize);
    info.image_width = JDIMENSION(AWidth);
    info.image_height = JDIMENSION(AHeight);
    info.input_components = AColors;
    info.in_color_space = AColors == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, AQuality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t(AWidth) * size_t(AColors);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(ASamples + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
#endif

} // namespace

std::string PdfJpeg(const uint8_t* ASamples, int AWidth, int AHeight, int AColors, int AQuality) {
#ifdef ZV_HAVE_JPEG
    if (AWidth <= 0 || AHeight <= 0 || (AColors != 1 && AColors != 3)) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = JpegCompress(ASamples, AWidth, AHeight, AColors, AQuality, &out, &size);
    std::string bytes = ok && out ? std::string(reinterpret_cast<const char*>(out), size) : "";
    std::free(out);
    return bytes;
#else
    (void)ASamples, (void)AWidth, (void)AHeight, (void)AColors, (void)AQuality;
    return {};
#endif
}

// A photograph: more than 256 colours, and more than one for every eight pixels.
bool PdfPhotographic(const uint8_t* ARGB, size_t APixels) {
    const size_t wanted = std::max<size_t>(257, APixels / 8);
    if (APixels < wanted) return false;
    std::unordered_set<uint32_t> colours;
    colours.reserve(wanted);
    for (size_t i = 0; i < APixels && colours.size() < wanted; ++i)
        colours.insert(uint32_t(ARGB[3 * i]) << 16 | uint32_t(ARGB[3 * i + 1]) << 8 |
                       ARGB[3 * i + 2]);
    return colours.size() >= wanted;
}

// JPEG quality 90: no visible loss in a photograph, a third or less of the deflated size.
constexpr int kJpegQuality = 90;

TPdfImageData PdfEncodeImage(const uint8_t* ASamples, int AWidth, int AHeight, int AColors,
                             bool ALossy) {
    const size_t stride = size_t(AWidth) * size_t(AColors);
    TPdfImageData d = Deflated(ASamples, stride, AHeight, size_t(AColors));
    d.Colors = AColors;
    d.Columns = AWidth;
    if (ALossy) {
        std::string jpeg = PdfJpeg(ASamples, AWidth, AHeight, AColors, kJpegQuality);
        if (!jpeg.empty() && (d.Bytes.empty() || jpeg.size() < d.Bytes.size())) {
            d.Bytes = std::move(jpeg);
            d.Filter = "DCTDecode";
            d.Predicted = false;
        }
    }
    return d;
}

TPdfImageData PdfEncodeMask(const uint8_t* AAlpha, int AWidth, int AHeight) {
    const size_t pixels = size_t(AWidth) * size_t(AHeight);
    const bool binary =
        std::all_of(AAlpha, AAlpha + pixels, [](uint8_t A) { return A == 0 || A == 255; });
    if (!binary) {
        TPdfImageData d = Deflated(AAlpha, size_t(AWidth), AHeight, 1);
        d.Colors = 1;
        d.Columns = AWidth;
        return d;
    }
    // Rows of bits, the first pixel in the high bit, each row whole bytes.
    const size_t stride = (size_t(AWidth) + 7) / 8;
    std::vector<uint8_t> bits(stride * size_t(AHeight));
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x)
            if (AAlpha[size_t(y) * size_t(AWidth) + size_t(x)])
                bits[size_t(y) * stride + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    TPdfImageData d = Deflated(bits.data(), stride, AHeight, 1);
    d.Colors = 1;
    d.Bits = 1;
    d.Columns = AWidth;
    return d;
}
