// 16-bit pixel arithmetic of the frame buffer: conversion between 0x00RRGGBB and the packed
// pixel (blue in bits 15-11, green 10-5, red 4-0), 5-6-5 alpha blending and square roots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

// 0x00RRGGBB to the 16-bit pixel (each channel truncated to its 5 or 6 bits).
uint16_t Color24to16(uint32_t AColor);
// The 16-bit pixel to 0x00RRGGBB, each channel widened by repeating its top bits.
uint32_t Color16to24(uint16_t APixel);
// Blends AFore over ABack: alpha 0 gives the background, 255 the foreground; all three
// channels at once in one spread 32-bit word, 33 levels.
uint16_t AlphaBlend565(uint32_t AAlpha, uint16_t AFore, uint16_t ABack);
// Sets ACount pixels from APixels on to APixel: two pixels to a 32-bit word through the C
// library's wide-character fill, its tuned fill of a repeated 32-bit pattern (wchar_t is 32
// bits on Linux). Inline: a frame is filled one row per call.
inline void Fill565(uint16_t* APixels, size_t ACount, uint16_t APixel) {
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    if (ACount == 0) return;
    if (reinterpret_cast<uintptr_t>(APixels) % sizeof(uint32_t)) {
        *APixels++ = APixel;
        --ACount;
    }
    const uint32_t pair = APixel | uint32_t(APixel) << 16;
    std::wmemset(reinterpret_cast<wchar_t*>(APixels), static_cast<wchar_t>(pair), ACount / 2);
    if (ACount % 2) APixels[ACount - 1] = APixel;
}
// Blends AFore over each of ACount pixels from APixels on: the pixels AlphaBlend565 gives one
// by one, eight at a time.
void AlphaBlendSpan565(uint32_t AAlpha, uint16_t AFore, uint16_t* APixels, size_t ACount);
// For 2 <= N <= 65025 the k with k * k < N <= (k + 1)^2 (so a perfect square (k + 1)^2
// gives k); above 65025 the floor of the square root; N below 2 gives N; negative gives 0.
int32_t IntSqrt(int32_t N);
// Square root from one bit-pattern guess and two Newton steps (relative error about 1e-5).
float FastSqrt(float X);
