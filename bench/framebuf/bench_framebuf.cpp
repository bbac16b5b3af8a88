// The frame-buffer surface against its peers, both sides timed in the same run:
// 1. each drawing of tests/fixtures/framebuf*, and the templates, painted through the display
//    list and expanded into 16-bit pixels, against librsvg onto a cairo RGB16_565 surface of the
//    same size (parsing excluded on both sides);
// 2. 565 fills and blends of a whole frame through the display list against pixman on a
//    PIXMAN_b5g6r5 image (the same pixel layout: blue in the high bits), each one pass over the
//    frame (both frames are written white by the same loop just before the clock: pixman blends
//    over it, ours repaints it from the display list, background included).
// Each side's runs (medians of 5; for the fills and blends, steps of a tenth of a millisecond
// to a few, medians of 101 rounds that run both sides in turn) print wall time, CPU time and page
// faults with the ratio ours / peer (below 1 is faster). Both sides' pixels are judged against
// the Qt canvas on white (PSNR in dB over the channels): a drawing is timed only when librsvg's
// 565 image of it is within kPeerFloor of the canvas (a drawing it draws otherwise, e.g. with a
// feature it lacks, is no like work; such drawings are listed), and the bench fails when one of
// ours is further from the canvas than the conformance floor of its folder, or when a fill's
// pixels differ from pixman's by more than one step of a channel.
// glib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pixman.h>

#include "bench/Measure.h"
#include "graphics/render/QvGDIBlockFonts.h"
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBuf.h"
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDITFTManager.h"
#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TDrawing {
    std::string Name;
    std::unique_ptr<TSvgRenderDoc> Ours;
    double Floor = 0; // PSNR in dB the frame buffer must reach against the canvas
    RsvgHandle* Peer = nullptr;
    int Width = 0, Height = 0;
};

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

// librsvg's pixels of a drawing as a Qt image (cairo's RGB16_565 is Qt's RGB16) when AImage.
void PaintPeer(const TDrawing& ADrawing, QImage* AImage = nullptr) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, ADrawing.Width, ADrawing.Height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1); // the frame buffer's white background
    cairo_paint(cr);
    RsvgRectangle viewport{0, 0, double(ADrawing.Width), double(ADrawing.Height)};
    rsvg_handle_render_document(ADrawing.Peer, cr, &viewport, nullptr);
    if (AImage) {
        cairo_surface_flush(surface);
        *AImage = QImage(cairo_image_surface_get_data(surface), ADrawing.Width, ADrawing.Height,
                         cairo_image_surface_get_stride(surface), QImage::Format_RGB16)
                      .convertToFormat(QImage::Format_RGB32);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

std::vector<TDrawing> LoadDrawings() {
    // The folders with the floors their conformance tests hold.
    const std::pair<const char*, double> folders[] = {{"tests/fixtures/framebuf", 36},
                                                      {"tests/fixtures/framebuf-text", 31},
                                                      {"tests/fixtures/framebuf-gradients", 35},
                                                      {"resources/templates", 29}};
    std::set<std::pair<fs::path, double>> files;
    const fs::path root(ZV_SOURCE_DIR);
    for (const auto& [dir, floor] : folders)
        for (const auto& e : fs::directory_iterator(root / dir))
            if (e.path().extension() == ".svg") files.insert({e.path(), floor});
    std::vector<TDrawing> drawings;
    for (const auto& [f, floor] : files) {
        TDrawing d;
        d.Floor = floor;
        d.Name = f.filename().string();
        d.Ours = std::make_unique<TSvgRenderDoc>();
        d.Peer = rsvg_handle_new_from_file(f.c_str(), nullptr);
        if (!d.Ours->Load(f.string()) || !d.Peer || d.Ours->Width() <= 0) continue;
        d.Width = int(std::lround(d.Ours->Width()));
        d.Height = int(std::lround(d.Ours->Height()));
        drawings.push_back(std::move(d));
    }
    return drawings;
}

// PSNR in dB of two images over their red, green and blue channels (as ImageMagick gives it).
double Psnr(const QImage& A, const QImage& B) {
    double sum = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            for (int shift : {16, 8, 0}) {
                const double d = (((a >> shift) & 0xFF) - double((b >> shift) & 0xFF)) / 255;
                sum += d * d;
            }
        }
    const double mse = sum / (3.0 * A.width() * A.height());
    return mse == 0 ? 1e9 : 10 * std::log10(1 / mse);
}

// The least PSNR against the canvas at which librsvg's image counts as the same drawing: its
// antialiasing, text rasteriser and fonts differ from Qt's, so it is held to less than ours.
constexpr double kPeerFloor = 20;

// Each drawing on the frame buffer against the canvas on white, at its folder's floor, and
// librsvg's image of it at kPeerFloor: drawings the peer does not draw alike are dropped from
// ADrawings (listed). False when one of ours is below its floor.
bool CloseToTheCanvas(std::vector<TDrawing>& ADrawings) {
    bool ok = true;
    std::vector<TDrawing> alike;
    double oursLeast = 1e9, peerLeast = 1e9;
    for (TDrawing& d : ADrawings) {
        QImage canvas(d.Width, d.Height, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            p.drawImage(0, 0, d.Ours->Render(d.Width, d.Height));
        }
        const QImage fb =
            d.Ours->RenderFrameBuf(d.Width, d.Height).convertToFormat(QImage::Format_RGB32);
        const double psnr = fb.size() == canvas.size() ? Psnr(canvas, fb) : 0;
        QImage peer;
        PaintPeer(d, &peer);
        const double peerPsnr = peer.size() == canvas.size() ? Psnr(canvas, peer) : 0;
        if (psnr < d.Floor) {
            std::fprintf(stderr,
                         "a drawing of %d x %d: PSNR %.1f dB against the canvas, floor %.0f\n",
                         d.Width, d.Height, psnr, d.Floor);
            ok = false;
        }
        if (peerPsnr < kPeerFloor) {
            std::printf("  not timed: %s (%d x %d): librsvg %.1f dB from the canvas, ours %.1f\n",
                        d.Name.c_str(), d.Width, d.Height, peerPsnr, psnr);
            g_object_unref(d.Peer);
            continue;
        }
        oursLeast = std::min(oursLeast, psnr);
        peerLeast = std::min(peerLeast, peerPsnr);
        alike.push_back(std::move(d));
    }
    std::printf("  %zu drawings timed; least PSNR against the canvas: ours %.1f dB, librsvg %.1f "
                "dB\n",
                alike.size(), oursLeast, peerLeast);
    ADrawings = std::move(alike);
    return ok;
}

std::string Digest(const std::vector<uint16_t>& APixels) {
    uint64_t h = 0;
    for (uint16_t p : APixels)
        h = h * 1000003u + p;
    return std::to_string(h);
}

void BenchDrawings(bool& AOk) {
    std::vector<TDrawing> drawings = LoadDrawings();
    if (!CloseToTheCanvas(drawings)) AOk = false;
    TQvGDIFontMapper fonts;
    QvGDIAddCarriedFonts(fonts);
    std::vector<uint16_t> pixels;
    uint64_t all = 0;
    std::vector<measure::TStats> sides;
    sides.push_back(measure::Run(
        "ours", 5, [&] { all = 0; },
        [&] {
            for (const TDrawing& d : drawings) {
                PaintOurs(d, fonts, pixels);
                all = all * 31 + pixels.size();
            }
        },
        [&] { return Digest(pixels) + " " + std::to_string(all); }, AOk));
    sides.push_back(measure::Run(
        "librsvg", 5, [] {},
        [&] {
            for (const TDrawing& d : drawings)
                PaintPeer(d);
        },
        [&] { return sides[0].Result; }, AOk)); // its pixels were judged before the clock
    std::printf("%zu drawings (fixtures and templates) per run:\n", drawings.size());
    measure::Print("paint+565", sides, AOk);
    for (TDrawing& d : drawings)
        g_object_unref(d.Peer);
}

// Rounds of a fill or blend step.
constexpr int kFillRuns = 101;

// One side of a fill or blend step: its set-up, the timed step and its result as text.
struct TFillSide {
    std::string Name;
    std::function<void()> Setup, Step;
    std::function<std::string()> Check;
};

// The medians of kFillRuns rounds, each running every side once in turn, the order reversed
// every other round: both sides meet the same load on the machine and follow each other equally
// often (a step this short would otherwise be decided by the load when one side's runs all come
// before the other's). A run whose result differs from the side's first fails.
std::vector<measure::TStats> RunRounds(const std::vector<TFillSide>& ASides, bool& AOk) {
    std::vector<measure::TStats> stats(ASides.size());
    std::vector<std::vector<double>> wall(ASides.size()), cpu(ASides.size()), faults(ASides.size());
    for (int round = 0; round < kFillRuns; ++round)
        for (size_t k = 0; k < ASides.size(); ++k) {
            const size_t i = round % 2 ? ASides.size() - 1 - k : k;
            const TFillSide& side = ASides[i];
            const measure::TStats s =
                measure::Run(side.Name, 1, side.Setup, side.Step, side.Check, AOk);
            if (round == 0) {
                stats[i] = s;
            } else if (s.Result != stats[i].Result) {
                std::fprintf(stderr, "%s: round %d computed %s, round 0 %s\n", side.Name.c_str(),
                             round, s.Result.c_str(), stats[i].Result.c_str());
                AOk = false;
            }
            wall[i].push_back(s.WallMs);
            cpu[i].push_back(s.CpuMs);
            faults[i].push_back(s.Faults);
        }
    for (size_t i = 0; i < ASides.size(); ++i) {
        stats[i].WallMs = measure::Median(wall[i]);
        stats[i].CpuMs = measure::Median(cpu[i]);
        stats[i].Faults = measure::Median(faults[i]);
    }
    return stats;
}

// A whole W x H frame: one rectangle of the colour at the opacity over the white background.
void BenchFills(bool& AOk) {
    const int w = 1920, h = 1080;
    std::vector<uint16_t> ours(size_t(w) * h), peer(size_t(w) * h);
    pixman_image_t* image = pixman_image_create_bits(
        PIXMAN_b5g6r5, w, h, reinterpret_cast<uint32_t*>(peer.data()), w * int(sizeof(uint16_t)));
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
        // One step of a channel apart at most: 5, 6 and 5 bits, blue in the high bits.
        auto result = [&](const std::vector<uint16_t>& APixels) {
            std::size_t far = 0;
            for (std::size_t i = 0; i < APixels.size(); ++i) {
                const int a = APixels[i], b = ours[i];
                far += std::abs((a & 31) - (b & 31)) > 1 ||
                       std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) > 1 ||
                       std::abs((a >> 11) - (b >> 11)) > 1;
            }
            return std::to_string(far) + " pixels apart";
        };
        // Both destinations are written white by the same loop just before the step, so each
        // starts from the same cache state (ours repaints its rows from the display list either
        // way); pixman's image is a view of its vector.
        auto white = [](std::vector<uint16_t>& AFrame) {
            return [&AFrame] { std::fill(AFrame.begin(), AFrame.end(), uint16_t(0xFFFF)); };
        };
        const std::vector<measure::TStats> sides = RunRounds(
            {{"ours", white(ours), expandOurs, [&] { return result(ours); }},
             {"pixman", white(peer),
              [&] {
                  pixman_image_fill_rectangles(alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, image,
                                               &colour, 1, &all);
              },
              [&] { return result(peer); }}},
            AOk);
        measure::Print(alpha == 255 ? "fill" : "blend50", sides, AOk);
    }
    pixman_image_unref(image);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QvGDIRegisterServices();
    bool ok = true;
    BenchDrawings(ok);
    BenchFills(ok);
    if (!ok) std::fprintf(stderr, "FAILED: the sides' results differ\n");
    return ok ? 0 : 1;
}
