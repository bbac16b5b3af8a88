#include "graphics/render/QvGDIFrameBufColor.h"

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
