// The row renderers of the frame-buffer display list: each draws one item's share of one row.
// Shapes are anti-aliased from a signed distance (negative inside) at the pixel centre:
// coverage 1 half a pixel inside the edge, 0 half a pixel outside.
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDITFTManager.h"

#include <algorithm>
#include <cmath>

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

// A plain rectangle: exact area coverage of its (possibly fractional) edges.
void DrawRect(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY) {
    float cy = Clamp01(std::min(float(AY + 1), AItem.D) - std::max(float(AY), AItem.B));
    for (int32_t x = AItem.X1; x <= AItem.X2; ++x) {
        float cx = Clamp01(std::min(float(x + 1), AItem.C) - std::max(float(x), AItem.A));
        Put(ARow + x, AItem.Fill, cx * cy);
    }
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

// A filled polygon: four sub-rows per row, exact horizontal coverage of each span.
void DrawPolygon(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY,
                 std::vector<float>& ACover) {
    auto* pts = reinterpret_cast<const float*>(&AItem + 1);
    size_t n = (size_t(AItem.Size) - sizeof(TQvGDITFTItem)) / (2 * sizeof(float));
    if (n < 3) return;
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
    for (int32_t x = AItem.X1; x <= AItem.X2; ++x)
        Put(ARow + x, AItem.Fill, std::min(ACover[size_t(x - AItem.X1)], 1.0f));
}

} // namespace

void TQvGDITFTManager::DrawItem(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY) {
    if (AY < AItem.Y1 || AY > AItem.Y2) return;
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
    case TQvGDITFTKind::Polygon:
        DrawPolygon(AItem, ARow, AY, FCover);
        break;
    }
}
