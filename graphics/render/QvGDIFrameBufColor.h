// 16-bit pixel arithmetic of the frame buffer: conversion between 0x00RRGGBB and the packed
// pixel (blue in bits 15-11, green 10-5, red 4-0), 5-6-5 alpha blending and square roots.
#pragma once

#include <cstdint>

// 0x00RRGGBB to the 16-bit pixel (each channel truncated to its 5 or 6 bits).
uint16_t Color24to16(uint32_t AColor);
// The 16-bit pixel to 0x00RRGGBB, each channel widened by repeating its top bits.
uint32_t Color16to24(uint16_t APixel);
// Blends AFore over ABack: alpha 0 gives the background, 255 the foreground; all three
// channels at once in one spread 32-bit word, 33 levels.
uint16_t AlphaBlend565(uint32_t AAlpha, uint16_t AFore, uint16_t ABack);
// For 2 <= N <= 65025 the k with k * k < N <= (k + 1)^2 (so a perfect square (k + 1)^2
// gives k); above 65025 the floor of the square root; N below 2 gives N; negative gives 0.
int32_t IntSqrt(int32_t N);
// Square root from one bit-pattern guess and two Newton steps (relative error about 1e-5).
float FastSqrt(float X);
