// The frame-buffer surface against its peers, both sides timed in the same run:
// 1. each drawing of tests/fixtures/framebuf*, and the templates, painted through the display
//    list and expanded into 16-bit pixels, against librsvg onto a cairo RGB16_565 surface of the
//    same size (parsing excluded on both sides);
// 2. 565 fills and blends of a whole frame through the display list against pixman on a
//    PIXMAN_b5g6r5 image (the same pixel layout: blue in the high bits).
// Prints the times per round and the ratio ours / peer (below 1 is faster).
// glib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pixman.h>

#include "graphics/render/QvGDIBlockFonts.h"
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBuf.h"
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDITFTManager.h"
#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <QGuiApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct TDrawing {
    std::unique_ptr<TSvgRenderDoc> Ours;
    RsvgHandle* Peer = nullptr;
    int Width = 0, Height = 0;
};

template <class F> double Seconds(F AWork) {
    auto t0 = Clock::now();
    AWork();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void PaintOurs(const TDrawing& ADrawing, const TQvGDIFontMapper& AFonts,
               std::vector<uint16_t>& APixels) {
    TQvGDITFTManager tft(ADrawing.Width, ADrawing.Height);
    tft.BeginPaint();
    {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&tft, &AFonts);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, ADrawing.Width, ADrawing.Height, ADrawing.Ours->Manager(), false, true);
    }
    APixels.resize(size_t(ADrawing.Width) * size_t(ADrawing.Height));
    for (int y = 0; y < ADrawing.Height; ++y)
        tft.Expand(APixels.data() + size_t(y) * size_t(ADrawing.Width), y);
}

void PaintPeer(const TDrawing& ADrawing) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, ADrawing.Width, ADrawing.Height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1); // the frame buffer's white background
    cairo_paint(cr);
    RsvgRectangle viewport{0, 0, double(ADrawing.Width), double(ADrawing.Height)};
    rsvg_handle_render_document(ADrawing.Peer, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

std::vector<TDrawing> LoadDrawings() {
    std::set<fs::path> files;
    const fs::path root(ZV_SOURCE_DIR);
    for (const char* dir : {"tests/fixtures/framebuf", "tests/fixtures/framebuf-text",
                            "tests/fixtures/framebuf-gradients", "resources/templates"})
        for (const auto& e : fs::directory_iterator(root / dir))
            if (e.path().extension() == ".svg") files.insert(e.path());
    std::vector<TDrawing> drawings;
    for (const fs::path& f : files) {
        TDrawing d;
        d.Ours = std::make_unique<TSvgRenderDoc>();
        d.Peer = rsvg_handle_new_from_file(f.c_str(), nullptr);
        if (!d.Ours->Load(f.string()) || !d.Peer || d.Ours->Width() <= 0) continue;
        d.Width = int(std::lround(d.Ours->Width()));
        d.Height = int(std::lround(d.Ours->Height()));
        drawings.push_back(std::move(d));
    }
    return drawings;
}

void Report(const char* AName, double AOurs, double APeer, const char* APeerName) {
    std::printf("%-34s ours %8.2f ms  %s %8.2f ms  ratio %.2f\n", AName, AOurs * 1e3, APeerName,
                APeer * 1e3, AOurs / APeer);
}

void BenchDrawings(int ARounds) {
    std::vector<TDrawing> drawings = LoadDrawings();
    TQvGDIFontMapper fonts;
    QvGDIAddCarriedFonts(fonts);
    std::vector<uint16_t> pixels;
    for (const TDrawing& d : drawings) { // warm-up
        PaintOurs(d, fonts, pixels);
        PaintPeer(d);
    }
    double ours = 0, peer = 0;
    for (int r = 0; r < ARounds; ++r) {
        ours += Seconds([&] {
            for (const TDrawing& d : drawings)
                PaintOurs(d, fonts, pixels);
        });
        peer += Seconds([&] {
            for (const TDrawing& d : drawings)
                PaintPeer(d);
        });
    }
    std::printf("%zu drawings (fixtures and templates), per round:\n", drawings.size());
    Report("paint + expand to 565", ours / ARounds, peer / ARounds, "librsvg");
    for (TDrawing& d : drawings)
        g_object_unref(d.Peer);
}

// A whole W x H frame: one rectangle of the colour at the opacity over the white background.
void BenchFills(int ARounds) {
    const int w = 1920, h = 1080;
    std::vector<uint16_t> ours(size_t(w) * h), peer(size_t(w) * h);
    pixman_image_t* image = pixman_image_create_bits(
        PIXMAN_b5g6r5, w, h, reinterpret_cast<uint32_t*>(peer.data()), w * int(sizeof(uint16_t)));
    const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const pixman_rectangle16_t all{0, 0, uint16_t(w), uint16_t(h)};
    for (uint32_t alpha : {255u, 128u}) {
        const uint32_t rgb = 0x3080C0;
        TQvGDITFTManager tft(w, h);
        auto expandOurs = [&] {
            tft.BeginPaint();
            tft.AddItem(TFTRect(0, 0, float(w), float(h), TFTColor(Color24to16(rgb), alpha)));
            for (int y = 0; y < h; ++y)
                tft.Expand(ours.data() + size_t(y) * w, y);
        };
        // pixman colours are premultiplied 16-bit channels.
        auto ch = [&](int shift) {
            return uint16_t(((rgb >> shift) & 0xFF) * alpha * 0x101 / 255);
        };
        const pixman_color_t colour{ch(16), ch(8), ch(0), uint16_t(alpha * 0x101)};
        auto fillPeer = [&] {
            pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &white, 1, &all);
            pixman_image_fill_rectangles(PIXMAN_OP_OVER, image, &colour, 1, &all);
        };
        expandOurs(), fillPeer();
        double t1 = 0, t2 = 0;
        for (int r = 0; r < ARounds; ++r)
            t1 += Seconds(expandOurs), t2 += Seconds(fillPeer);
        char name[64];
        std::snprintf(name, sizeof name, "1920x1080 %s", alpha == 255 ? "fill" : "blend (50 %)");
        Report(name, t1 / ARounds, t2 / ARounds, "pixman");
        if (ours[12345] != peer[12345])
            std::printf("  (pixel differs: ours %04x, pixman %04x)\n", ours[12345], peer[12345]);
    }
    pixman_image_unref(image);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QvGDIRegisterServices();
    BenchDrawings(10);
    BenchFills(50);
    return 0;
}
