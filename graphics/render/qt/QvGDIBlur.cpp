// Box-blur passes and silhouettes for the blur and shadow effects.
#include "graphics/render/qt/QvGDIBlur.h"

#include <QColor>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The rounded quotient (x + d / 2) / d of every sum a box of d pixels makes (x below 256 d) as a
// multiplication and a shift: with 2^Shift >= 256 d^2 and Factor = ceil(2^Shift / d) the
// error x (Factor d - 2^Shift) / 2^Shift stays below 1 / d, so the quotient is exact.
struct TBoxDivide {
    explicit TBoxDivide(uint32_t ASize)
        : Half(ASize / 2), Shift(8 + 2 * static_cast<int>(std::bit_width(ASize))),
          Factor(((uint64_t(1) << Shift) + ASize - 1) / ASize) {}
    uint32_t operator()(uint32_t ASum) const {
        return static_cast<uint32_t>((uint64_t(ASum + Half) * Factor) >> Shift);
    }
    uint32_t Half;
    int Shift;
    uint64_t Factor;
};

// One box pass over ACount contiguous pixels: each output is the mean of the inputs from
// i - ALeft to i + ARight.
void BoxPass(const uint32_t* ASrc, uint32_t* ADst, int ACount, int ALeft, int ARight) {
    const TBoxDivide divide(static_cast<uint32_t>(ALeft + ARight + 1));
    uint32_t sum[4] = {0, 0, 0, 0};
    auto add = [&](int i) {
        if (i < 0 || i >= ACount) return;
        for (int c = 0; c < 4; ++c)
            sum[c] += (ASrc[i] >> (8 * c)) & 0xFF;
    };
    auto remove = [&](int i) {
        if (i < 0 || i >= ACount) return;
        for (int c = 0; c < 4; ++c)
            sum[c] -= (ASrc[i] >> (8 * c)) & 0xFF;
    };
    for (int i = -ALeft; i < ARight; ++i)
        add(i);
    for (int i = 0; i < ACount; ++i) {
        add(i + ARight);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= divide(sum[c]) << (8 * c);
        ADst[i] = out;
        remove(i - ALeft);
    }
}

// Three passes along a line of ACount pixels AStride apart; even box sizes shift alternately
// left and right.
void BlurLine(uint32_t* ALine, std::vector<uint32_t>& A, std::vector<uint32_t>& B, int ACount,
              int AStride, int ASize) {
    int h = ASize / 2;
    int lefts[3] = {h, h, h}, rights[3] = {h, h, h};
    if (ASize % 2 == 0) {
        rights[0] = h - 1;
        lefts[1] = h - 1;
    }
    A.resize(static_cast<size_t>(ACount));
    B.resize(static_cast<size_t>(ACount));
    for (int i = 0; i < ACount; ++i)
        A[i] = ALine[static_cast<ptrdiff_t>(i) * AStride];
    BoxPass(A.data(), B.data(), ACount, lefts[0], rights[0]);
    BoxPass(B.data(), A.data(), ACount, lefts[1], rights[1]);
    BoxPass(A.data(), B.data(), ACount, lefts[2], rights[2]);
    for (int i = 0; i < ACount; ++i)
        ALine[static_cast<ptrdiff_t>(i) * AStride] = B[i];
}

int BoxSize(double ADeviation) {
    if (!std::isfinite(ADeviation) || ADeviation < 0.1) return 0;
    ADeviation = std::min(ADeviation, 1e5); // beyond any image: the mean of the whole line
    return static_cast<int>(std::floor(ADeviation * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
}

} // namespace

void QvGDIBlur(QImage& AImage, double ADeviationX, double ADeviationY) {
    if (AImage.isNull()) return;
    if (AImage.format() != QImage::Format_ARGB32_Premultiplied)
        AImage = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int w = AImage.width(), h = AImage.height();
    int stride = static_cast<int>(AImage.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<uint32_t*>(AImage.bits());
    std::vector<uint32_t> a, b;
    if (ADeviationX >= 0.1 && BoxSize(ADeviationX) > 1)
        for (int y = 0; y < h; ++y)
            BlurLine(bits + static_cast<ptrdiff_t>(y) * stride, a, b, w, 1, BoxSize(ADeviationX));
    if (ADeviationY >= 0.1 && BoxSize(ADeviationY) > 1)
        for (int x = 0; x < w; ++x)
            BlurLine(bits + x, a, b, h, stride, BoxSize(ADeviationY));
}

QImage QvGDISilhouette(const QImage& AImage, const QColor& AColor) {
    QImage out = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int r = AColor.red(), g = AColor.green(), b = AColor.blue(), a = AColor.alpha();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int alpha = static_cast<int>(qAlpha(line[x])) * a / 255;
            line[x] = qRgba(r * alpha / 255, g * alpha / 255, b * alpha / 255, alpha);
        }
    }
    return out;
}
