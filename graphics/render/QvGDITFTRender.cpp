// The row renderers of the frame-buffer display list: each draws one item's share of one row.
// Shapes are anti-aliased from a signed distance (negative inside) at the pixel centre:
// coverage 1 half a pixel inside the edge, 0 half a pixel outside.
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDITFTManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

inline void Put(uint16_t* APixel, uint32_t AColor, float ACover) {
    auto a = uint32_t(ACover * float((AColor >> 16) & 0xFF) + 0.5f);
    if (a == 0) return;
    auto c = uint16_t(AColor & 0xFFFF);
    *APixel = a >= 255 ? c : AlphaBlend565(a, c, *APixel);
}

inline bool Painted(uint32_t AColor) {
    return (AColor >> 16) != 0;
}

// Distance to an axis-aligned box of half size (hx, hy) about the origin with corner radii
// (rx, ry); elliptical corners are measured in the space where they are circles.
float BoxDistance(float px, float py, float hx, float hy, float rx, float ry) {
    float s = (rx > 0 && ry > 0) ? rx / ry : 1;
    float qx = std::fabs(px) - hx + rx, qy = (std::fabs(py) - hy + ry) * s;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rx;
}

float EllipseDistance(float px, float py, float rx, float ry) {
    if (rx == ry) return std::sqrt(px * px + py * py) - rx;
    if (rx <= 0 || ry <= 0) return 1e9f;
    float k0 = std::sqrt((px / rx) * (px / rx) + (py / ry) * (py / ry));
    float k1 = std::sqrt((px / (rx * rx)) * (px / (rx * rx)) + (py / (ry * ry)) * (py / (ry * ry)));
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
}

// Fill inside the distance field, stroke W wide centred on its zero line.
template <class TDist>
void DrawShape(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY, TDist ADist) {
    bool fill = Painted(AItem.Fill), stroke = Painted(AItem.Stroke) && AItem.W > 0;
    float hw = AItem.W * 0.5f, cap = std::min(AItem.W, 1.0f), py = float(AY) + 0.5f;
    for (int32_t x = AItem.X1; x <= AItem.X2; ++x) {
        float d = ADist(float(x) + 0.5f, py);
        if (fill) Put(ARow + x, AItem.Fill, Clamp01(0.5f - d));
        if (stroke) Put(ARow + x, AItem.Stroke, std::min(Clamp01(hw + 0.5f - std::fabs(d)), cap));
    }
}

// ACount pixels fully covered: Put at coverage 1 over the whole run.
void FillSpan(uint16_t* APixels, int32_t ACount, uint32_t AColor) {
    uint32_t alpha = (AColor >> 16) & 0xFF;
    auto c = uint16_t(AColor & 0xFFFF);
    if (alpha == 0 || ACount <= 0) return;
    if (alpha >= 255) return Fill565(APixels, size_t(ACount), c);
    AlphaBlendSpan565(alpha, c, APixels, size_t(ACount));
}

// A plain rectangle: exact area coverage of its (possibly fractional) edges; the pixels wholly
// inside as one run.
void DrawRect(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY) {
    float cy = Clamp01(std::min(float(AY + 1), AItem.D) - std::max(float(AY), AItem.B));
    int32_t in1 = AItem.X2 + 1, in2 = AItem.X2 + 1; // the run [in1, in2)
    if (cy >= 1) {
        in1 = std::clamp(int32_t(std::ceil(AItem.A)), AItem.X1, AItem.X2 + 1);
        in2 = std::clamp(int32_t(std::floor(AItem.C)), in1, AItem.X2 + 1);
    }
    auto edge = [&](int32_t x) {
        float cx = Clamp01(std::min(float(x + 1), AItem.C) - std::max(float(x), AItem.A));
        Put(ARow + x, AItem.Fill, cx * cy);
    };
    for (int32_t x = AItem.X1; x < in1; ++x)
        edge(x);
    FillSpan(ARow + in1, in2 - in1, AItem.Fill);
    for (int32_t x = in2; x <= AItem.X2; ++x)
        edge(x);
}

// A straight line W wide with flat ends: the distance to the rectangle around the segment.
void DrawLine(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY) {
    float dx = AItem.C - AItem.A, dy = AItem.D - AItem.B;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    float ux = dx / len, uy = dy / len, hw = AItem.W * 0.5f, cap = std::min(AItem.W, 1.0f);
    float py = float(AY) + 0.5f - AItem.B;
    for (int32_t x = AItem.X1; x <= AItem.X2; ++x) {
        float px = float(x) + 0.5f - AItem.A;
        float along = px * ux + py * uy - len * 0.5f, across = -px * uy + py * ux;
        float d = BoxDistance(along, across, len * 0.5f, hw, 0, 0);
        Put(ARow + x, AItem.Stroke, std::min(Clamp01(0.5f - d), cap));
    }
}

// An arc of a circle stroked W wide: the ring, cut to the angles (clockwise, y down).
void DrawArc(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY) {
    float start = AItem.E, sweep = AItem.F;
    bool ring = std::fabs(sweep) >= 360;
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    start = std::fmod(start, 360.0f);
    if (start < 0) start += 360;
    float hw = AItem.W * 0.5f, cap = std::min(AItem.W, 1.0f), py = float(AY) + 0.5f - AItem.B;
    for (int32_t x = AItem.X1; x <= AItem.X2; ++x) {
        float px = float(x) + 0.5f - AItem.A;
        if (!ring) {
            float a = std::atan2(py, px) * 180.0f / 3.14159265f - start;
            a = std::fmod(a + 720.0f, 360.0f);
            if (a > sweep) continue;
        }
        float d = std::fabs(std::sqrt(px * px + py * py) - AItem.C) - hw;
        Put(ARow + x, AItem.Stroke, std::min(Clamp01(0.5f - d), cap));
    }
}

struct TCrossing {
    float X;
    int32_t Dir;
};

// Coverage of the polygon's pixels X1..X2 of row AY into ACover: four sub-rows per row,
// exact horizontal coverage of each span.
void PolygonCover(const TQvGDITFTItem& AItem, const float* pts, size_t n, int32_t AY,
                  std::vector<float>& ACover) {
    ACover.assign(size_t(AItem.X2 - AItem.X1 + 2), 0.0f);
    std::vector<TCrossing> cross;
    for (int sub = 0; sub < 4; ++sub) {
        float sy = float(AY) + (float(sub) + 0.5f) * 0.25f;
        cross.clear();
        for (size_t i = 0; i < n; ++i) {
            float x1 = pts[2 * i], y1 = pts[2 * i + 1];
            float x2 = pts[2 * ((i + 1) % n)], y2 = pts[2 * ((i + 1) % n) + 1];
            if ((y1 <= sy) == (y2 <= sy)) continue;
            cross.push_back({x1 + (sy - y1) * (x2 - x1) / (y2 - y1), y2 > y1 ? 1 : -1});
        }
        std::sort(cross.begin(), cross.end(),
                  [](const TCrossing& a, const TCrossing& b) { return a.X < b.X; });
        int32_t wind = 0;
        for (size_t i = 0; i + 1 < cross.size(); ++i) {
            wind += cross[i].Dir;
            bool inside = AItem.E == 1 ? ((i + 1) % 2 == 1) : wind != 0;
            if (!inside) continue;
            float xa = std::max(cross[i].X, float(AItem.X1));
            float xb = std::min(cross[i + 1].X, float(AItem.X2 + 1));
            for (auto x = int32_t(std::floor(xa)); float(x) < xb; ++x)
                ACover[size_t(x - AItem.X1)] +=
                    0.25f * Clamp01(std::min(float(x + 1), xb) - std::max(float(x), xa));
        }
    }
}

void DrawPolygon(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY,
                 std::vector<float>& ACover) {
    auto* pts = reinterpret_cast<const float*>(&AItem + 1);
    size_t n = (size_t(AItem.Size) - sizeof(TQvGDITFTItem)) / (2 * sizeof(float));
    if (n < 3) return;
    PolygonCover(AItem, pts, n, AY, ACover);
    for (int32_t x = AItem.X1; x <= AItem.X2; ++x)
        Put(ARow + x, AItem.Fill, std::min(ACover[size_t(x - AItem.X1)], 1.0f));
}

// The gradient's position t (before spreading) of a point in gradient space; NaN where the
// gradient has no extent (its last stop paints).
float GradientT(const TQvGDITFTGradient& AG, float AX, float AY) {
    if (!AG.Radial) {
        float vx = AG.X2 - AG.X1, vy = AG.Y2 - AG.Y1, len2 = vx * vx + vy * vy;
        if (len2 <= 0) return NAN;
        return ((AX - AG.X1) * vx + (AY - AG.Y1) * vy) / len2;
    }
    if (AG.R <= 0) return NAN;
    // The largest t whose circle about F + t (C - F), of radius FR + t (R - FR) not below 0,
    // passes through the point: a t^2 - 2 b t + c = 0.
    const float qx = AX - AG.X2, qy = AY - AG.Y2, dx = AG.X1 - AG.X2, dy = AG.Y1 - AG.Y2,
                dr = AG.R - AG.FR;
    const float a = dx * dx + dy * dy - dr * dr, b = qx * dx + qy * dy + AG.FR * dr,
                c = qx * qx + qy * qy - AG.FR * AG.FR;
    auto on = [&](float t) { return AG.FR + t * dr >= 0 ? t : NAN; };
    if (std::fabs(a) < 1e-6f) return b != 0 ? on(c / (2 * b)) : NAN;
    const float disc = b * b - a * c;
    if (disc < 0) return NAN;
    const float root = std::sqrt(disc), t1 = (b + root) / a, t2 = (b - root) / a;
    const float high = on(std::max(t1, t2));
    return std::isnan(high) ? on(std::min(t1, t2)) : high;
}

float Spread(float t, int32_t ASpread) {
    if (std::isnan(t)) return 1;
    if (ASpread == 1) {
        t = std::fmod(std::fabs(t), 2.0f);
        return t > 1 ? 2 - t : t;
    }
    if (ASpread == 2) return t - std::floor(t);
    return Clamp01(t);
}

// The stops' colour at t (0..1): 0xAARRGGBB blended channel by channel.
uint32_t StopColor(const TQvGDITFTStop* AStops, int32_t ACount, float t) {
    if (ACount <= 0) return 0;
    if (t <= AStops[0].Offset) return AStops[0].Color;
    for (int32_t i = 1; i < ACount; ++i) {
        if (t > AStops[i].Offset) continue;
        float span = AStops[i].Offset - AStops[i - 1].Offset;
        float k = span > 0 ? (t - AStops[i - 1].Offset) / span : 1;
        uint32_t a = AStops[i - 1].Color, b = AStops[i].Color, out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
            out |= uint32_t(ca + (cb - ca) * k + 0.5f) << shift;
        }
        return out;
    }
    return AStops[ACount - 1].Color;
}

void DrawGradient(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY,
                  std::vector<float>& ACover) {
    TQvGDITFTGradient g;
    std::memcpy(&g, reinterpret_cast<const uint8_t*>(&AItem + 1), sizeof g);
    auto* stops = reinterpret_cast<const TQvGDITFTStop*>(
        reinterpret_cast<const uint8_t*>(&AItem + 1) + sizeof g);
    auto* pts = reinterpret_cast<const float*>(stops + g.StopCount);
    if (g.PointCount < 3 || g.StopCount < 1) return;
    PolygonCover(AItem, pts, size_t(g.PointCount), AY, ACover);
    float py = float(AY) + 0.5f;
    for (int32_t x = AItem.X1; x <= AItem.X2; ++x) {
        float cover = std::min(ACover[size_t(x - AItem.X1)], 1.0f);
        if (cover <= 0) continue;
        float px = float(x) + 0.5f;
        float gx = g.Inv[0] * px + g.Inv[2] * py + g.Inv[4],
              gy = g.Inv[1] * px + g.Inv[3] * py + g.Inv[5];
        uint32_t c = StopColor(stops, g.StopCount, Spread(GradientT(g, gx, gy), g.Spread));
        Put(ARow + x, TFTColor(Color24to16(c & 0xFFFFFF), c >> 24), cover);
    }
}

// Value AIndex of a row of 2-bit values (leftmost in the top bits); 0 outside 0..ACount-1.
int32_t Bits2(const uint8_t* ARow, int32_t AIndex, int32_t ACount) {
    return AIndex >= 0 && AIndex < ACount ? (ARow[AIndex / 4] >> (6 - 2 * (AIndex % 4))) & 3 : 0;
}

// One row of a glyph shifted right by AQuarter quarter pixels, from its half-pixel cells:
// pixel x covers cells 2x - AQuarter / 2 and the next one; an odd quarter averages the two
// neighbouring half-pixel shifts. APut(x, coverage) for x in 0..AWidth.
template <class TPut>
void CellRow(const uint8_t* ARow, int32_t AWidth, int32_t AQuarter, TPut&& APut) {
    int32_t h = AQuarter >> 1, cells = 2 * AWidth;
    auto pair = [&](int32_t AFirst) {
        return Bits2(ARow, AFirst, cells) + Bits2(ARow, AFirst + 1, cells);
    };
    for (int32_t x = 0; x <= AWidth; ++x) {
        int32_t s = pair(2 * x - h), cover = AQuarter & 1 ? s + pair(2 * x - h - 1) : 2 * s;
        if (cover) APut(x, float(cover) / 12.0f);
    }
}

// The same from whole-pixel values (0 empty, 1 and 2 a third and two thirds, 3 full): each
// pixel takes (1 - f) of its own coverage and f of its left neighbour's, f = AQuarter / 4.
template <class TPut>
void PixelRow(const uint8_t* ARow, int32_t AWidth, int32_t AQuarter, TPut&& APut) {
    int32_t f = AQuarter * 16, prev = 0;
    for (int32_t x = 0; x <= AWidth; ++x) {
        int32_t v = Bits2(ARow, x, AWidth), cover = v * (64 - f) + prev * f; // in 1/192
        prev = v;
        if (cover) APut(x, float(cover) / 192.0f);
    }
}

// A text run in a block font, laid out to 1/64 px. Like the canvas, a glyph sits at its pen's
// whole pixel shifted by the pen's fraction rounded down to a quarter pixel: drawn from the
// glyph's half-pixel cells where the font has them, else filtered from its pixels.
void DrawText(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY) {
    const TQvGDIFontSize2* font;
    std::memcpy(&font, &AItem + 1, sizeof font);
    auto* text = reinterpret_cast<const char*>(&AItem + 1) + sizeof font;
    size_t len = 0;
    while (sizeof(TQvGDITFTItem) + sizeof font + len < size_t(AItem.Size) && text[len])
        ++len;
    int32_t row = AY - int32_t(AItem.B);
    auto pen = int32_t(std::lround(std::clamp(AItem.A, -1e7f, 1e7f) * 64));
    font->Layout({text, len}, pen, AItem.C, [&](const TQvGDIFontGlyph2& AGlyph, int32_t AX64) {
        int32_t gr = row - (font->TM.Size - AGlyph.Y);
        if (gr < 0 || gr >= AGlyph.Height) return;
        int32_t left = AX64 >> 6, quarter = (AX64 & 63) >> 4;
        auto put = [&](int32_t AX, float ACover) {
            if (left + AX >= AItem.X1 && left + AX <= AItem.X2)
                Put(ARow + left + AX, AItem.Fill, ACover);
        };
        size_t index = size_t(&AGlyph - font->Glyphs.data());
        if (index < font->Cells.size())
            CellRow(font->Cells[index] + size_t(gr) * ((AGlyph.Width + 1u) / 2u), AGlyph.Width,
                    quarter, put);
        else
            PixelRow(AGlyph.Bits + size_t(gr) * ((AGlyph.Width + 3u) / 4u), AGlyph.Width, quarter,
                     put);
    });
}

// Every kind but the plain rectangle; kept out of DrawItem so that a rectangle's row (most
// rows of a form) pays for none of the others' set-up.
[[gnu::noinline]] void DrawShapeItem(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY,
                                     std::vector<float>& ACover) {
    switch (AItem.Kind) {
    case TQvGDITFTKind::Rect:
        DrawRect(AItem, ARow, AY);
        break;
    case TQvGDITFTKind::RoundBox: {
        float cx = (AItem.A + AItem.C) * 0.5f, cy = (AItem.B + AItem.D) * 0.5f;
        float hx = (AItem.C - AItem.A) * 0.5f, hy = (AItem.D - AItem.B) * 0.5f;
        float rx = std::min(AItem.E, hx), ry = std::min(AItem.F, hy);
        DrawShape(AItem, ARow, AY, [&](float px, float py) {
            return BoxDistance(px - cx, py - cy, hx, hy, rx, ry);
        });
        break;
    }
    case TQvGDITFTKind::Ellipse:
        DrawShape(AItem, ARow, AY, [&](float px, float py) {
            return EllipseDistance(px - AItem.A, py - AItem.B, AItem.C, AItem.D);
        });
        break;
    case TQvGDITFTKind::Line:
        DrawLine(AItem, ARow, AY);
        break;
    case TQvGDITFTKind::Arc:
        DrawArc(AItem, ARow, AY);
        break;
    case TQvGDITFTKind::Text:
        DrawText(AItem, ARow, AY);
        break;
    case TQvGDITFTKind::Polygon:
        DrawPolygon(AItem, ARow, AY, ACover);
        break;
    case TQvGDITFTKind::Gradient:
        DrawGradient(AItem, ARow, AY, ACover);
        break;
    }
}

} // namespace

void TQvGDITFTManager::DrawItem(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY) {
    if (AY < AItem.Y1 || AY > AItem.Y2) return;
    if (AItem.Kind == TQvGDITFTKind::Rect)
        DrawRect(AItem, ARow, AY);
    else
        DrawShapeItem(AItem, ARow, AY, FCover);
}
