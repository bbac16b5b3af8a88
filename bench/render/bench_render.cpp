// Renders every drawing of the SVG rendering conformance set (../shared/conformance/svg-render)
// at its expected PNG's size, with our painter on the QPainter canvas and with librsvg onto a
// cairo image surface, in the same run; both sides parse each file once before the clock starts.
// Prints both times per round over the set and their ratio (ours / librsvg; below 1 is faster).
// First it times the filter pixel work whose cost must not grow with its size: Gaussian blur
// of a 2000 x 2000 image at deviation 20 against deviation 2, and morphology at radius 20
// against radius 2 (ours, and librsvg drawing the same filters), printing each ratio
// (at most 2 is the target).
// glib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include "graphics/render/qt/QvGDIBlur.h"
#include "graphics/render/qt/QvGDIFilterOps.h"
#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct TDrawing {
    std::unique_ptr<TSvgRenderDoc> Ours;
    RsvgHandle* Peer = nullptr;
    int Width = 0, Height = 0;
};

double RenderOurs(std::vector<TDrawing>& ADrawings) {
    auto t0 = Clock::now();
    for (TDrawing& d : ADrawings)
        d.Ours->Render(d.Width, d.Height);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double RenderPeer(std::vector<TDrawing>& ADrawings) {
    auto t0 = Clock::now();
    for (TDrawing& d : ADrawings) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.Width, d.Height);
        cairo_t* cr = cairo_create(surface);
        RsvgRectangle viewport{0, 0, double(d.Width), double(d.Height)};
        rsvg_handle_render_document(d.Peer, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// ---- Filter pixel work at small and large sizes ----

constexpr int KFilterSize = 2000;

// A 2000 x 2000 image holding a few shapes, so the filters have edges to work on.
QImage FilterInput() {
    QImage image(KFilterSize, KFilterSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 20; ++i) {
        p.setBrush(QColor::fromHsv(i * 17 % 360, 200, 220, 200));
        p.drawEllipse(QPointF(100 + i * 90, 150 + (i * 373) % 1700), 60 + i * 3, 40 + i * 2);
    }
    return image;
}

// The best of three runs, in seconds.
template <class F> double Best(F AWork) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto t0 = Clock::now();
        AWork();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

double OurBlur(const QImage& AInput, double ADeviation) {
    return Best([&] {
        QImage image = AInput;
        QvGDIBlur(image, ADeviation, ADeviation);
    });
}

double OurMorphology(const QImage& AInput, int ARadius) {
    return Best([&] {
        QImage image = AInput;
        QvGDIFilterOps::Morphology(image, ARadius, ARadius, true);
    });
}

// librsvg drawing a 2000 x 2000 page whose shapes carry the filter primitive.
double PeerFilter(const std::string& APrimitive) {
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"
                      "<filter id='f' x='0' y='0' width='1' height='1' "
                      "filterUnits='userSpaceOnUse'>" +
                      APrimitive + "</filter><g filter='url(#f)'>";
    for (int i = 0; i < 20; ++i)
        svg += "<ellipse cx='" + std::to_string(100 + i * 90) + "' cy='" +
               std::to_string(150 + (i * 373) % 1700) + "' rx='" + std::to_string(60 + i * 3) +
               "' ry='" + std::to_string(40 + i * 2) + "' fill='hsl(" +
               std::to_string(i * 17 % 360) + ",60%,60%)'/>";
    svg += "<rect width='2000' height='2000' fill='none'/></g></svg>";
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
    if (!handle) return 0;
    const double t = Best([&] {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, KFilterSize, KFilterSize);
        cairo_t* cr = cairo_create(surface);
        RsvgRectangle viewport{0, 0, double(KFilterSize), double(KFilterSize)};
        rsvg_handle_render_document(handle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    });
    g_object_unref(handle);
    return t;
}

void BenchFilters() {
    const QImage input = FilterInput();
    const double b2 = OurBlur(input, 2), b20 = OurBlur(input, 20);
    const double m2 = OurMorphology(input, 2), m20 = OurMorphology(input, 20);
    const double pb2 = PeerFilter("<feGaussianBlur stdDeviation='2'/>");
    const double pb20 = PeerFilter("<feGaussianBlur stdDeviation='20'/>");
    const double pm2 = PeerFilter("<feMorphology operator='dilate' radius='2'/>");
    const double pm20 = PeerFilter("<feMorphology operator='dilate' radius='20'/>");
    std::printf("blur 2000x2000: deviation 2 %.1f ms, 20 %.1f ms; ratio %.2f (target <= 2); "
                "librsvg %.1f ms, %.1f ms; ratio %.2f\n",
                b2 * 1000, b20 * 1000, b20 / b2, pb2 * 1000, pb20 * 1000, pb20 / pb2);
    std::printf("morphology 2000x2000: radius 2 %.1f ms, 20 %.1f ms; ratio %.2f (target <= 2); "
                "librsvg %.1f ms, %.1f ms; ratio %.2f\n",
                m2 * 1000, m20 * 1000, m20 / m2, pm2 * 1000, pm20 * 1000, pm20 / pm2);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchFilters();
    // The set beside the source tree (a worktree sits one level deeper), or the one given.
    fs::path set =
        argc > 1 ? fs::path(argv[1]) : fs::path(ZV_SOURCE_DIR) / "../shared/conformance/svg-render";
    if (argc <= 1 && !fs::is_directory(set))
        set = fs::path(ZV_SOURCE_DIR) / "../../shared/conformance/svg-render";
    if (!fs::is_directory(set)) {
        std::fprintf(stderr, "no conformance set at %s\n", set.c_str());
        return 1;
    }
    QvGDIRegisterServices();
    std::set<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(set))
        if (e.path().extension() == ".svg") files.insert(e.path());
    std::vector<TDrawing> drawings;
    for (const fs::path& f : files) {
        // librsvg 2.54 aborts the process on this one (a panic on an empty filter region).
        if (f.filename() == "empty-region.svg") continue;
        QImage png(QString::fromStdString(fs::path(f).replace_extension(".png").string()));
        RsvgHandle* peer = rsvg_handle_new_from_file(f.c_str(), nullptr);
        if (png.isNull() || !peer) continue;
        TDrawing d;
        d.Ours = std::make_unique<TSvgRenderDoc>();
        d.Ours->Load(f.string());
        d.Peer = peer;
        d.Width = png.width();
        d.Height = png.height();
        drawings.push_back(std::move(d));
    }
    RenderOurs(drawings); // warm caches (fonts, glyphs) on both sides
    RenderPeer(drawings);
    const int rounds = 5;
    double ours = 0, peer = 0;
    for (int i = 0; i < rounds; ++i) {
        ours += RenderOurs(drawings);
        peer += RenderPeer(drawings);
    }
    std::printf("render %zu drawings: ours %.1f ms, librsvg %.1f ms per round; ratio %.2f\n",
                drawings.size(), ours / rounds * 1000, peer / rounds * 1000, ours / peer);
    for (TDrawing& d : drawings)
        g_object_unref(d.Peer);
    return 0;
}
