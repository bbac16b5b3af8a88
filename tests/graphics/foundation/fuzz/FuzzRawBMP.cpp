// Bounded fuzz run of the raw BMP reader: usage fuzz_gfx_rawbmp [iterations] [seed].
#include "graphics/foundation/QvGDIRawBMP.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/Streams.h"
#include "tests/graphics/foundation/fuzz/FuzzCommon.h"

#include <cstdio>
#include <cstring>

namespace {
// Feeds damaged BMP files to QvGDIReadRawBMP and checks that each outcome is one the reader may
// have. Header builds small valid files as starting points, and main mutates one per round and
// reads it from a memory stream. An accepted file must have a row block matching its size, and a
// rejected one must raise QvGDIException with the one expected message. Any other result ends the
// run with exit code 1.
std::string Header(int32_t w, int32_t h, uint16_t bpp, uint32_t rowBytes) {
    std::string s(54, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B';
    s[1] = 'M';
    put32(2, 54 + rowBytes * h);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    s[26] = 1;
    s[28] = static_cast<char>(bpp);
    return s + std::string(rowBytes * h, '\x5A');
}
} // namespace

int main(int argc, char** argv) {
    long iterations = 5000;
    unsigned long seed = 1;
    FuzzArgs(argc, argv, iterations, seed);
    // The last argument is the row size padded to four bytes: 7 pixels of 16 bits are 14 bytes, so
    // 16.
    const std::vector<std::string> seeds = {Header(2, 2, 24, 8), Header(3, 1, 32, 12),
                                            Header(5, 3, 1, 4), Header(4, 4, 8, 4),
                                            Header(7, 2, 16, 16)};
    // Explicit lengths keep the zero bytes, at which a plain literal would end.
    const std::vector<std::string> words = {"BM", std::string("\xFF\xFF\xFF\x7F", 4),
                                            std::string("\x00\x00\x00\x80", 4),
                                            std::string("\x40\x00", 2), std::string(40, '\0')};
    TFuzzRandom r(seed);
    long read = 0, rejected = 0;
    for (long i = 0; i < iterations; ++i) {
        rtl::TMemoryStream ms(Mutate(r, seeds[r.Below(seeds.size())], words));
        TQvGDIRawBMP raw;
        try {
            if (QvGDIReadRawBMP(ms, raw)) {
                // Rows holds four bytes per pixel whatever the file's depth, so 2 x 2 gives 16.
                // Widening first keeps the product out of 32-bit arithmetic.
                if (raw.Rows.size() != static_cast<size_t>(raw.Width) * raw.Height * 4) {
                    std::fprintf(stderr, "row block of the wrong size\n");
                    return 1;
                }
                ++read;
            }
        } catch (const QvGDIException& e) {
            if (std::strcmp(e.what(), "Error reading BMP") != 0) {
                std::fprintf(stderr, "unexpected message: %s\n", e.what());
                return 1;
            }
            ++rejected;
        }
    }
    // A read that returns false counts as neither, so the two counts may add up to less than the
    // inputs.
    std::printf("%ld inputs: %ld read, %ld rejected\n", iterations, read, rejected);
    return 0;
}
