// Frame-buffer display list: 16-bit pixel arithmetic, item geometry, clipping, row change
// tracking and large frames.
#include "graphics/render/QvGDIBarcodeDraw.h"
#include "graphics/render/QvGDIBlockFonts.h"
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBuf.h"
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDITFTManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr uint16_t White = 0xFFFF;
const uint16_t Red = Color24to16(0xFF0000), Blue = Color24to16(0x0000FF);
const uint32_t RedC = TFTColor(Red, 255), BlueC = TFTColor(Blue, 255);

struct TFrame {
    int32_t W, H;
    std::vector<uint16_t> Px;
    uint16_t At(int32_t x, int32_t y) const { return Px[size_t(y) * size_t(W) + size_t(x)]; }
    int32_t Count(uint16_t APixel) const {
        return int32_t(std::count(Px.begin(), Px.end(), APixel));
    }
    // Painted amount: 1 for a full-colour pixel, fractions for blended edges.
    double Ink(uint16_t AColor) const {
        double sum = 0;
        for (uint16_t p : Px)
            sum += p == White ? 0 : (p == AColor ? 1 : 0.5);
        return sum;
    }
};

TFrame Draw(TQvGDITFTManager& AM) {
    return {AM.Width(), AM.Height(), AM.Expand()};
}

TEST(FrameBufColor, ConversionsAndBlend) {
    EXPECT_EQ(Color24to16(0xFF0000), 0x001F);
    EXPECT_EQ(Color24to16(0x0000FF), 0xF800);
    EXPECT_EQ(Color24to16(0x00FF00), 0x07E0);
    EXPECT_EQ(Color16to24(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(Color16to24(Color24to16(0x808080)), 0x848284u);
    for (uint32_t c : {0x000000u, 0xFFFFFFu, 0x123456u, 0xF0E0D0u})
        EXPECT_EQ(Color24to16(Color16to24(Color24to16(c))), Color24to16(c));
    EXPECT_EQ(AlphaBlend565(0, 0x1234, 0xABCD), 0xABCD);
    EXPECT_EQ(AlphaBlend565(255, 0x1234, 0xABCD), 0x1234);
    // Half-way between black and white is mid grey in each channel.
    uint32_t mid = Color16to24(AlphaBlend565(128, 0xFFFF, 0x0000));
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((mid >> shift) & 0xFF), 128, 8);
    // Channels stay apart: blending pure red into pure blue leaks no green.
    EXPECT_EQ(AlphaBlend565(128, Red, Blue) & 0x07E0, 0);
}

// The span routines against the pixel routine they replace in runs: every opacity (and past
// 255) over every background pixel, runs starting on every alignment, nothing written outside.
TEST(FrameBufColor, SpansMatchPixelByPixel) {
    std::vector<uint16_t> backs(65536), run(65536 + 16);
    for (size_t i = 0; i < backs.size(); ++i)
        backs[i] = uint16_t(i);
    size_t apart = 0;
    for (uint32_t alpha = 0; alpha <= 257; ++alpha) {
        const uint16_t fore = alpha % 64 == 0   ? 0xFFFF
                              : alpha % 64 == 1 ? 0
                                                : uint16_t(alpha * 40503u + 12345u);
        const size_t at = alpha % 8;
        std::fill(run.begin(), run.end(), uint16_t(0x5A5A));
        std::copy(backs.begin(), backs.end(), run.begin() + std::ptrdiff_t(at));
        AlphaBlendSpan565(alpha, fore, run.data() + at, backs.size());
        for (size_t i = 0; i < backs.size(); ++i)
            apart += run[at + i] != AlphaBlend565(alpha, fore, backs[i]);
        apart += std::count_if(run.begin(), run.begin() + std::ptrdiff_t(at),
                               [](uint16_t p) { return p != 0x5A5A; });
        apart += std::count_if(run.begin() + std::ptrdiff_t(at + backs.size()), run.end(),
                               [](uint16_t p) { return p != 0x5A5A; });
    }
    EXPECT_EQ(apart, 0u);

    // Short runs at every offset: the blend's and the fill's heads and tails.
    std::vector<uint16_t> row(96);
    for (size_t at = 0; at < 10; ++at)
        for (size_t n = 0; n < 72; ++n) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = uint16_t(i * 977);
            std::vector<uint16_t> want = row;
            for (size_t i = at; i < at + n; ++i)
                want[i] = AlphaBlend565(77, 0x1234, want[i]);
            AlphaBlendSpan565(77, 0x1234, row.data() + at, n);
            EXPECT_EQ(row, want) << at << " " << n;
            for (size_t i = at; i < at + n; ++i)
                want[i] = 0xBEEF;
            Fill565(row.data() + at, n, 0xBEEF);
            EXPECT_EQ(row, want) << at << " " << n;
        }
}

TEST(FrameBufColor, SquareRoots) {
    const int32_t cases[][2] = {
        {0, 0},  {1, 1},       {4, 1},       {5, 2},          {9, 2},
        {10, 3}, {65025, 254}, {65026, 255}, {1000000, 1000}, {2147395600, 46340}};
    for (auto [n, want] : cases)
        EXPECT_EQ(IntSqrt(n), want) << n;
    // The answer does not depend on the previous call.
    EXPECT_EQ(IntSqrt(65025), 254);
    EXPECT_EQ(IntSqrt(10), 3);
    for (float x : {0.0001f, 0.5f, 2.0f, 10.0f, 12345.0f, 1e9f})
        EXPECT_NEAR(FastSqrt(x), std::sqrt(x), std::sqrt(x) * 1e-4) << x;
}

TEST(FrameBufList, RectangleCoversExactlyItsPixels) {
    TQvGDITFTManager m(30, 20);
    m.BeginPaint();
    EXPECT_TRUE(m.AddItem(TFTRect(0, 0, 10, 5, RedC)));
    TFrame f = Draw(m);
    EXPECT_EQ(f.Count(Red), 50);
    EXPECT_EQ(f.At(9, 4), Red);
    EXPECT_EQ(f.At(10, 4), White);
    EXPECT_EQ(f.At(9, 5), White);
    // A fresh frame with nothing on it is the background, and nothing changed.
    TQvGDITFTManager empty(8, 8);
    EXPECT_EQ(Draw(empty).Count(White), 64);
    EXPECT_FALSE(empty.Changed(0, 8));
}

// Items are stored with their first row but drawn in the order added: a later rectangle that
// starts higher still covers an earlier one; the whole-row rectangle hides the background.
TEST(FrameBufList, ItemsDrawInTheOrderAdded) {
    TQvGDITFTManager m(30, 20);
    m.SetBackground(0);
    m.BeginPaint();
    m.AddItem(TFTRect(5, 10, 15, 15, RedC));
    m.AddItem(TFTRect(0, 0, 30, 20, BlueC));
    m.AddItem(TFTRect(0, 12, 10, 13, TFTColor(Red, 128)));
    TFrame f = Draw(m);
    EXPECT_EQ(f.Count(Red), 0);
    EXPECT_EQ(f.At(7, 11), Blue);
    EXPECT_EQ(f.At(7, 12), AlphaBlend565(128, Red, Blue));
    EXPECT_EQ(f.Count(Blue), 600 - 10);
}

// A first rectangle over whole rows paints those rows directly; rows it only partly covers,
// a translucent one and the next frame's shorter one are drawn as any item.
TEST(FrameBufList, BackgroundRectangleRows) {
    const uint16_t blend50 = AlphaBlend565(128, Blue, Red);
    TQvGDITFTManager m(30, 12);
    m.BeginPaint();
    m.AddItem(TFTRect(-1, 2.5f, 31, 7.25f, RedC));
    m.AddItem(TFTRect(0, 4, 30, 6, TFTColor(Blue, 128)));
    TFrame f = Draw(m);
    const uint16_t want[12] = {White,   White, AlphaBlend565(128, Red, White), Red,   blend50,
                               blend50, Red,   AlphaBlend565(64, Red, White),  White, White,
                               White,   White};
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(f.At(x, y), want[y]) << x << ", " << y;
    // Out of order: the same rows.
    std::vector<uint16_t> row(30);
    for (int32_t y : {5, 1, 7, 3}) {
        m.Expand(row.data(), y);
        EXPECT_EQ(std::count(row.begin(), row.end(), want[y]), 30) << y;
    }

    // The next frame's first rectangle covers fewer rows; then a translucent one covers all.
    m.BeginPaint();
    m.AddItem(TFTRect(0, 0, 30, 3, BlueC));
    f = Draw(m);
    EXPECT_EQ(f.Count(Blue), 90);
    EXPECT_EQ(f.Count(White), 270);
    m.BeginPaint();
    m.AddItem(TFTRect(0, 0, 30, 12, TFTColor(Blue, 128)));
    f = Draw(m);
    EXPECT_EQ(f.Count(AlphaBlend565(128, Blue, White)), 360);
}

TEST(FrameBufList, PartlyVisibleItemsAreCut) {
    TQvGDITFTManager m(40, 40);
    m.BeginPaint();
    EXPECT_TRUE(m.AddItem(TFTRect(-20, -20, 20, 20, RedC)));
    TFrame f = Draw(m);
    EXPECT_EQ(f.Count(Red), 400); // the visible quarter
    EXPECT_EQ(f.At(19, 19), Red);
    EXPECT_EQ(f.At(20, 0), White);
    // Wholly outside: dropped.
    m.BeginPaint();
    EXPECT_FALSE(m.AddItem(TFTRect(-50, -50, -10, -10, RedC)));
    EXPECT_FALSE(m.AddItem(TFTRect(40, 0, 60, 10, RedC)));
    EXPECT_EQ(m.ItemsMemUsage(), 0u);
}

TEST(FrameBufList, NestedClipsIntersect) {
    TQvGDITFTManager m(40, 40);
    m.BeginPaint();
    m.BeginClipRect(0, 0, 19, 19);
    m.BeginClipRect(10, 10, 39, 39);
    EXPECT_EQ(m.ClipRect().X1, 10);
    EXPECT_EQ(m.ClipRect().X2, 19);
    m.AddItem(TFTRect(0, 0, 40, 40, RedC));
    m.EndClipRect();
    EXPECT_EQ(m.ClipRect().X2, 19);
    m.AddItem(TFTEllipse(5, 5, 3, 3, BlueC, 0, 0));
    m.EndClipRect();
    EXPECT_EQ(m.ClipRect().X2, 39);
    EXPECT_THROW(m.EndClipRect(), ETFTError);
    TFrame f = Draw(m);
    EXPECT_EQ(f.Count(Red), 100); // rows and columns 10..19
    EXPECT_EQ(f.At(10, 10), Red);
    EXPECT_EQ(f.At(9, 10), White);
    EXPECT_EQ(f.At(5, 5), Blue);
}

TEST(FrameBufList, ShapesHaveCanvasGeometry) {
    TQvGDITFTManager m(100, 100);
    m.BeginPaint();
    m.AddItem(TFTEllipse(30, 30, 20, 20, RedC, 0, 0));
    TFrame f = Draw(m);
    EXPECT_NEAR(f.Ink(Red), 3.14159 * 400, 40);
    EXPECT_EQ(f.At(30, 30), Red);
    EXPECT_EQ(f.At(30, 8), White);

    // A circle with no brush is a ring.
    m.BeginPaint();
    m.AddItem(TFTEllipse(30, 30, 20, 20, 0, BlueC, 2));
    f = Draw(m);
    EXPECT_EQ(f.At(30, 30), White);
    EXPECT_EQ(f.At(30, 10), Blue);
    EXPECT_NEAR(f.Ink(Blue), 2 * 3.14159 * 20 * 2, 40);

    // Arcs: clockwise with y down; a negative sweep goes the other way.
    m.BeginPaint();
    m.AddItem(TFTArc(50, 50, 30, 0, 180, RedC, 3));
    m.AddItem(TFTArc(50, 50, 20, 0, -180, BlueC, 3));
    f = Draw(m);
    EXPECT_EQ(f.At(50, 80), Red);
    EXPECT_EQ(f.At(50, 20), White);
    EXPECT_EQ(f.At(50, 30), Blue);
    EXPECT_EQ(f.At(50, 70), White);

    // A triangle covers half its box.
    m.BeginPaint();
    std::vector<float> tri{10, 10, 90, 10, 10, 90};
    m.AddItem(TFTPolygon(tri, RedC, false), tri.data(), tri.size() * sizeof(float));
    f = Draw(m);
    EXPECT_NEAR(f.Ink(Red), 3200, 60);
    EXPECT_EQ(f.At(20, 20), Red);
    EXPECT_EQ(f.At(80, 80), White);
}

TEST(FrameBufList, LinesAnyDirection) {
    TQvGDITFTManager m(60, 60);
    auto ink = [&](float x1, float y1, float x2, float y2, float w) {
        m.BeginPaint();
        m.AddItem(TFTLine(x1, y1, x2, y2, RedC, w));
        return Draw(m).Px;
    };
    EXPECT_EQ(ink(5, 10.5f, 50, 10.5f, 1), ink(50, 10.5f, 5, 10.5f, 1));
    EXPECT_EQ(ink(10.5f, 5, 10.5f, 50, 3), ink(10.5f, 50, 10.5f, 5, 3));
    // A 3-pixel vertical line about x = 10.5 covers columns 9 to 11 fully.
    m.BeginPaint();
    m.AddItem(TFTLine(10.5f, 5, 10.5f, 50, RedC, 3));
    TFrame f = Draw(m);
    EXPECT_EQ(f.At(9, 20), Red);
    EXPECT_EQ(f.At(11, 20), Red);
    EXPECT_EQ(f.At(8, 20), White);
    EXPECT_EQ(f.At(12, 20), White);
    // A thin shallow line running down to the left is drawn.
    m.BeginPaint();
    m.AddItem(TFTLine(50, 10, 5, 30, RedC, 1));
    f = Draw(m);
    EXPECT_NEAR(f.Ink(Red), std::hypot(45, 20), 12);
}

TEST(FrameBufList, RepaintTracksChangedRows) {
    TQvGDITFTManager m(50, 50);
    auto paint = [&](uint32_t AColor, bool AWithLast) {
        m.BeginPaint();
        m.AddItem(TFTRect(0, 0, 50, 50, TFTColor(White, 255)));
        m.AddItem(TFTRect(5, 10, 20, 20, AColor));
        m.AddItem(TFTEllipse(30, 30, 5, 5, BlueC, 0, 0));
        if (AWithLast) m.AddItem(TFTRect(5, 40, 20, 45, RedC));
    };
    paint(RedC, true);
    EXPECT_TRUE(m.Changed(0, 50));
    Draw(m);
    paint(RedC, true);
    EXPECT_FALSE(m.Changed(0, 50));
    // Recolouring one rect marks exactly its rows (and the rows of the items stored with it).
    paint(BlueC, true);
    for (int32_t r = 0; r < 50; ++r)
        EXPECT_EQ(m.Changed(r, 1), r >= 10 && r < 20) << r;
    Draw(m);
    // Leaving an item out marks the rows it covered.
    paint(BlueC, false);
    for (int32_t r = 0; r < 50; ++r)
        EXPECT_EQ(m.Changed(r, 1), r >= 40 && r < 45) << r;
    m.Invalidate();
    EXPECT_TRUE(m.Changed(0, 1));
    EXPECT_FALSE(m.Changed(0, 0));
}

TEST(FrameBufList, LargeFramesAndManyActiveItems) {
    // 300 full-height columns are all active on every row at once.
    TQvGDITFTManager m(300, 50);
    m.BeginPaint();
    for (int x = 0; x < 300; ++x)
        m.AddItem(TFTRect(float(x), 0, float(x + 1), 50, RedC));
    TFrame f = Draw(m);
    EXPECT_EQ(f.Count(Red), 300 * 50);
    // Rows expanded out of order give the same pixels.
    std::vector<uint16_t> row(300);
    m.Expand(row.data(), 37);
    EXPECT_EQ(std::count(row.begin(), row.end(), Red), 300);

    // 5,000 mixed items, many partly outside the frame.
    TQvGDITFTManager big(320, 240);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-100, 420), size(0, 80);
    for (int frame = 0; frame < 2; ++frame) {
        big.BeginPaint();
        for (int i = 0; i < 5000; ++i) {
            float x = pos(rng), y = pos(rng), s = size(rng);
            switch (i % 5) {
            case 0:
                big.AddItem(TFTRect(x, y, x + s, y + s / 2, RedC));
                break;
            case 1:
                big.AddItem(TFTEllipse(x, y, s / 2, s / 3, BlueC, RedC, 2));
                break;
            case 2:
                big.AddItem(TFTLine(x, y, x - s, y + s, RedC, float(i % 7)));
                break;
            case 3:
                big.AddItem(TFTArc(x, y, s, s * 4, -s * 5, BlueC, 3));
                break;
            default: {
                std::vector<float> p{x, y, x + s, y + s, x - s, y + s / 2, x + s, y};
                big.AddItem(TFTPolygon(p, RedC, i % 2 == 0), p.data(), p.size() * 4);
            }
            }
        }
        std::vector<uint16_t> px = big.Expand();
        EXPECT_EQ(px.size(), 320u * 240u);
    }
    EXPECT_LE(big.ItemsMemUsage(), big.GetSize());
}

TEST(FrameBufSurface, DrawsUnderTheMatrixAndClip) {
    TQvGDITFTManager m(60, 60);
    m.BeginPaint();
    std::vector<std::string> notes;
    {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m);
        gdi->OnReport = [&](const std::string& AText) { notes.push_back(AText); };
        gdi->SetBrush(0xFF0000, 1);
        gdi->ClearStroke();
        gdi->FillRectangle(0, 0, 10, 5); // exactly 10 x 5 pixels
        gdi->MatrixDrawing()->Translate(20, 20);
        gdi->MatrixDrawing()->Scale(2, 2);
        gdi->SetBrush(0x0000FF, 1);
        gdi->BeginClipRect(0, 0, 5, 100); // pixels 20..29 across
        gdi->FillRectangle(0, 0, 10, 10); // pixels 20..39 both ways, cut to 20..29 across
        gdi->EndClipRect();
        gdi->TextOut_(0, 0, std::string("abc"));
        gdi->TextOut_(0, 0, std::string("def"));
        gdi->BeginClipRect(0, 0, 1, 1); // left open: closed by the surface's destructor
    }
    EXPECT_EQ(m.ClipDepth(), 0u);
    ASSERT_EQ(notes.size(), 1u); // reported once
    TFrame f = Draw(m);
    EXPECT_EQ(f.Count(Red), 50);
    EXPECT_EQ(f.Count(Blue), 200);
    EXPECT_EQ(f.At(20, 39), Blue);
    EXPECT_EQ(f.At(30, 20), White);
}

TEST(FrameBufSurface, RotatedShapesAreFlattened) {
    TQvGDITFTManager m(100, 100);
    m.BeginPaint();
    auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m);
    gdi->SetBrush(0xFF0000, 1);
    gdi->ClearStroke();
    gdi->MatrixDrawing()->Rotate(45, 50, 50);
    gdi->FillRectangle(30, 30, 70, 70); // a diamond of the same area
    gdi->FillCircle(50, 50, 5);
    TFrame f = Draw(m);
    EXPECT_NEAR(f.Ink(Red), 1600, 40);
    EXPECT_EQ(f.At(50, 25), Red);   // top corner of the diamond
    EXPECT_EQ(f.At(31, 31), White); // the unrotated corner
}

} // namespace

// A Code 39 label of 20 characters (start, 17 data, check, stop): 100 bars and its text in one
// frame, more items than a fixed list of active items would hold.
TEST(FrameBufSurface, Code39Label) {
    TQvGDIFontMapper fonts;
    QvGDIAddCarriedFonts(fonts);
    TQvGDITFTManager m(700, 120);
    m.BeginPaint();
    {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m, &fonts);
        gdi->Font()->SetValues("Arial", 12, false, false);
        QvGDIDrawBarCode(*gdi, 10, 10, 680, 100, 4, "ZORVAND-2026-0042", true);
    }
    EXPECT_GE(m.RowItemCount(10), 100);
    std::vector<uint16_t> px = m.Expand();
    int runs = 0;
    for (size_t x = 1; x < 700; ++x)
        runs += px[50 * 700 + x] == 0 && px[50 * 700 + x - 1] != 0;
    EXPECT_EQ(runs, 100);
    int inked = 0; // the text under the bars
    for (size_t i = 100 * 700; i < px.size(); ++i)
        inked += px[i] != 0xFFFF;
    EXPECT_GT(inked, 200);
}

// Gradient fills per pixel: the stops along a linear gradient in each spread method, a radial
// one with its focal point held inside, and the guards (no extent paints the last stop; the
// brush's opacity applies once).
TEST(FrameBufSurface, GradientFills) {
    TQvGDITFTManager m(100, 4);
    auto pixelAt = [&](auto ASetup, int AX) {
        m.BeginPaint();
        {
            auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m);
            gdi->ClearStroke();
            ASetup(*gdi);
            gdi->FillRectangle(0, 0, 100, 4);
        }
        return m.Expand()[size_t(200 + AX)];
    };
    auto linear = [](double AX1, double AX2, int ASpread, double AOpacity = 1) {
        return [=](TQvGDIFrameBuf& AGDI) {
            TQvGDILinearGradientAbs* g = AGDI.AddLinearGradient();
            g->X1 = AX1, g->X2 = AX2, g->SetSpread(ASpread);
            g->AddStop(0x000000, 1, 0);
            g->AddStop(0xFFFFFF, 1, 1);
            AGDI.Brush()->SetOpacity(AOpacity);
            AGDI.SetGradient(0, 0, 100, 4, true, false);
        };
    };
    const uint16_t black = 0, white = 0xFFFF;
    EXPECT_EQ(pixelAt(linear(0, 100, 0), 0), Color24to16(0x020202));
    EXPECT_EQ(pixelAt(linear(0, 100, 0), 99), Color24to16(0xFDFDFD));
    EXPECT_EQ(pixelAt(linear(0, 100, 0), 49), Color24to16(0x7E7E7E)); // pixel centres
    EXPECT_EQ(pixelAt(linear(0, 25, 0), 60), white);                  // pad
    EXPECT_EQ(pixelAt(linear(0, 25, 1), 49), Color24to16(0x050505));  // reflect
    EXPECT_EQ(pixelAt(linear(0, 25, 2), 49), Color24to16(0xFAFAFA));  // repeat
    EXPECT_EQ(pixelAt(linear(30, 30, 0), 10), white);                 // no extent
    EXPECT_EQ(pixelAt(linear(0, 100, 0, 0.5), 0), AlphaBlend565(128, black, white));
    auto radial = [](double AR, double AFx) {
        return [=](TQvGDIFrameBuf& AGDI) {
            TQvGDIRadialGradientAbs* g = AGDI.AddRadialGradient();
            g->CX = 50, g->CY = 2, g->SetR(AR), g->FX = AFx, g->FY = 2;
            g->AddStop(0x000000, 1, 0);
            g->AddStop(0xFFFFFF, 1, 1);
            AGDI.SetGradient(0, 0, 100, 4, true, false);
        };
    };
    EXPECT_EQ(pixelAt(radial(40, 50), 50), Color24to16(0x050505)); // 0.7 px out
    EXPECT_EQ(pixelAt(radial(40, 50), 95), white);
    EXPECT_EQ(pixelAt(radial(0, 50), 50), white);        // radius 0
    EXPECT_LT(pixelAt(radial(40, 500), 89) & 0x1F, 0x4); // focal point pulled to the rim
}
