#include "graphics/render/QvGDIFrameBufColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

uint16_t Color24to16(uint32_t AColor) {
    uint32_t r = (AColor >> 16) & 0xFF, g = (AColor >> 8) & 0xFF, b = AColor & 0xFF;
    return uint16_t((r >> 3) | ((g >> 2) << 5) | ((b >> 3) << 11));
}

uint32_t Color16to24(uint16_t APixel) {
    uint32_t b = (APixel >> 11) & 0x1F, g = (APixel >> 5) & 0x3F, r = APixel & 0x1F;
    b = (b << 3) | (b >> 2);
    g = (g << 2) | (g >> 4);
    r = (r << 3) | (r >> 2);
    return (r << 16) | (g << 8) | b;
}

uint16_t AlphaBlend565(uint32_t AAlpha, uint16_t AFore, uint16_t ABack) {
    if (AAlpha > 255) AAlpha = 255;
    uint32_t a = (AAlpha + 4) >> 3;
    uint32_t f = (AFore | (uint32_t(AFore) << 16)) & 0x07E0F81F;
    uint32_t b = (ABack | (uint32_t(ABack) << 16)) & 0x07E0F81F;
    // The gaps between the spread channels absorb the borrows and carries of the difference;
    // the mask drops them again.
    uint32_t r = (b + (((f - b) * a) >> 5)) & 0x07E0F81F;
    return uint16_t((r >> 16) | r);
}

namespace {

// Eight pixels in one vector register (SSE2 on x86-64, NEON on ARM); at -O2 the compiler leaves
// a plain loop over 16-bit pixels one pixel per step.
typedef uint16_t TPixels8 __attribute__((vector_size(16)));
constexpr size_t kLanes = sizeof(TPixels8) / sizeof(uint16_t);

inline TPixels8 Load8(const uint16_t* APixels) {
    TPixels8 v;
    std::memcpy(&v, APixels, sizeof v);
    return v;
}

inline void Store8(uint16_t* APixels, TPixels8 AValue) {
    std::memcpy(APixels, &AValue, sizeof AValue);
}

// Pixels before the first one on a 16-byte boundary (all of them when fewer).
inline size_t HeadCount(const uint16_t* APixels, size_t ACount) {
    size_t misaligned = (reinterpret_cast<uintptr_t>(APixels) / sizeof(uint16_t)) % kLanes;
    return std::min(ACount, misaligned ? kLanes - misaligned : 0);
}

} // namespace

// With a = (alpha + 4) >> 3 in 0..32, AlphaBlend565's spread-word arithmetic gives each channel
// b + floor((f - b) a / 32) = (b (32 - a) + f a) >> 5, at most 63 * 32 before the shift: the
// channels are blended side by side in 16-bit lanes.
void AlphaBlendSpan565(uint32_t AAlpha, uint16_t AFore, uint16_t* APixels, size_t ACount) {
    size_t i = HeadCount(APixels, ACount);
    for (size_t k = 0; k < i; ++k)
        APixels[k] = AlphaBlend565(AAlpha, AFore, APixels[k]);
    const uint16_t a = uint16_t((std::min(AAlpha, 255u) + 4) >> 3);
    const TPixels8 back = TPixels8{} + uint16_t(32 - a);
    const TPixels8 red = TPixels8{} + uint16_t((AFore & 0x1F) * a),
                   green = TPixels8{} + uint16_t(((AFore >> 5) & 0x3F) * a),
                   blue = TPixels8{} + uint16_t((AFore >> 11) * a);
    for (; i + kLanes <= ACount; i += kLanes) {
        const TPixels8 b = Load8(APixels + i);
        // (x >> 5) << 5 is x & ~31 for green; blue's x < 1024 shifts up 6 to its bits 11-15.
        const TPixels8 r = ((b & 0x1F) * back + red) >> 5,
                       g = (((b >> 5) & 0x3F) * back + green) & 0x07E0,
                       bl = (((b >> 11) * back + blue) << 6) & 0xF800;
        Store8(APixels + i, r | g | bl);
    }
    for (; i < ACount; ++i)
        APixels[i] = AlphaBlend565(AAlpha, AFore, APixels[i]);
}

int32_t IntSqrt(int32_t N) {
    if (N < 2) return N < 0 ? 0 : N;
    auto s = int32_t(std::sqrt(double(N)));
    while (int64_t(s) * s > N)
        --s;
    while (int64_t(s + 1) * (s + 1) <= N)
        ++s;
    if (N <= 65025 && s * s == N) return s - 1;
    return s;
}

float FastSqrt(float X) {
    if (X <= 0) return 0;
    uint32_t i;
    std::memcpy(&i, &X, 4);
    i = ((i - 0x00800000u) >> 1) + 0x20000000u;
    float y;
    std::memcpy(&y, &i, 4);
    y = y + X / y;
    return 0.25f * y + X / y;
}
