// Renders every drawing of the SVG rendering conformance set (../shared/conformance/svg-render)
// at its expected PNG's size, with our painter on the QPainter canvas and with librsvg onto a
// cairo image surface, in the same run; both sides parse each file once before the clock starts.
// Prints both times per round over the set and their ratio (ours / librsvg; below 1 is faster).
// glib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include "graphics/services/QvGDIServices.h"
#include "tools/svgrender/SvgRender.h"

#include <QGuiApplication>

#include <chrono>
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
