// Renders every drawing of the SVG rendering conformance set (../shared/conformance/svg-render)
// at its expected PNG's size, with our painter on the QPainter canvas and with librsvg onto a
// cairo image surface, in the same run; both sides parse each file once before the clock starts.
// Each drawing is timed on its own, medians of 5 runs of CPU time per side; prints per folder of
// the set the summed medians and their ratio (ours / librsvg; below 1 is faster), and the whole
// set's. First it times the filter pixel work whose cost must not grow with its size: Gaussian
// blur of a 2000 x 2000 image at deviation 20 against deviation 2, and, reported apart,
// morphology at radius 20 against radius 2 (ours, and librsvg drawing the same filters over the
// whole page), each with medians of wall time, CPU time and page faults (at most 2 is the
// target ratio). Each side's image of each drawing is judged against the expected PNG by the
// set's rule; the timed ratio is taken over the drawings both sides draw right (the same work
// done), the rest are listed with the side that missed. It fails when a filter is drawn by one
// side only or when our painter draws fewer drawings right than librsvg.
// glib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include "bench/Measure.h"
#include "graphics/render/qt/QvGDIBlur.h"
#include "graphics/render/qt/QvGDIFilterOps.h"
#include "graphics/services/QvGDIServices.h"
#include "tests/graphics/render/conformance/ImageJudge.h"
#include "tools/svgrender/SvgRender.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TDrawing {
    std::unique_ptr<TSvgRenderDoc> Ours;
    RsvgHandle* Peer = nullptr;
    int Width = 0, Height = 0;
    QImage Expected; // on white
};

// Whether an image matches the drawing's expected one by the set's rule.
bool DrawnRight(const TDrawing& ADrawing, const QImage& AImage) {
    QImage diff;
    return Passes(CountDiffering(ADrawing.Expected, OnWhite(AImage), diff), ADrawing.Expected);
}

QImage RenderPeer(const TDrawing& ADrawing) {
    QImage out(ADrawing.Width, ADrawing.Height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        out.bits(), CAIRO_FORMAT_ARGB32, out.width(), out.height(), int(out.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(ADrawing.Width), double(ADrawing.Height)};
    rsvg_handle_render_document(ADrawing.Peer, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

// Whether an image holds any visible pixel.
bool Drawn(const QImage& AImage) {
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(AImage.pixel(x, y))) return true;
    return false;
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

// librsvg drawing a 2000 x 2000 page whose shapes carry the filter primitive; the filter
// region is the whole page.
RsvgHandle* PeerFilter(const std::string& APrimitive) {
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"
                      "<filter id='f' x='0' y='0' width='2000' height='2000' "
                      "filterUnits='userSpaceOnUse'>" +
                      APrimitive + "</filter><g filter='url(#f)'>";
    for (int i = 0; i < 20; ++i)
        svg += "<ellipse cx='" + std::to_string(100 + i * 90) + "' cy='" +
               std::to_string(150 + (i * 373) % 1700) + "' rx='" + std::to_string(60 + i * 3) +
               "' ry='" + std::to_string(40 + i * 2) + "' fill='hsl(" +
               std::to_string(i * 17 % 360) + ",60%,60%)'/>";
    svg += "<rect width='2000' height='2000' fill='none'/></g></svg>";
    return rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(),
                                     nullptr);
}

// One filter at a small and a large size, ours and librsvg's: medians of 5 runs each, and
// whether each side drew something.
void BenchFilter(const char* AName, const std::function<void(QImage&, int)>& AOurs,
                 const char* APeer, int ASmall, int ALarge, bool& AOk) {
    const QImage input = FilterInput();
    std::vector<measure::TStats> sides;
    for (int size : {ASmall, ALarge}) {
        QImage image;
        sides.push_back(measure::Run(
            std::string("ours ") + std::to_string(size), 5, [&] { image = input; },
            [&] { AOurs(image, size); }, [&] { return Drawn(image) ? "drawn" : "empty"; }, AOk));
    }
    for (int size : {ASmall, ALarge}) {
        char primitive[160];
        std::snprintf(primitive, sizeof primitive, APeer, size);
        RsvgHandle* handle = PeerFilter(primitive);
        QImage out;
        TDrawing page;
        page.Peer = handle;
        page.Width = page.Height = KFilterSize;
        sides.push_back(measure::Run(
            std::string("librsvg ") + std::to_string(size), 5, [] {},
            [&] { out = RenderPeer(page); }, [&] { return Drawn(out) ? "drawn" : "empty"; }, AOk));
        if (handle) g_object_unref(handle);
    }
    measure::Print(AName, sides, AOk);
    std::printf("%-12s large/small: ours cpu %.2f (target <= 2), librsvg cpu %.2f\n", AName,
                sides[1].CpuMs / sides[0].CpuMs, sides[3].CpuMs / sides[2].CpuMs);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool ok = true;
    BenchFilter(
        "blur", [](QImage& AImage, int ASize) { QvGDIBlur(AImage, ASize, ASize); },
        "<feGaussianBlur stdDeviation='%d'/>", 2, 20, ok);
    BenchFilter(
        "morphology",
        [](QImage& AImage, int ASize) { QvGDIFilterOps::Morphology(AImage, ASize, ASize, true); },
        "<feMorphology operator='dilate' radius='%d'/>", 2, 20, ok);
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
    std::vector<std::string> names; // relative to the set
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
        d.Expected = OnWhite(png);
        drawings.push_back(std::move(d));
        names.push_back(fs::relative(f, set).string());
    }
    // Per drawing: medians of 5 CPU times per side, each side's image judged; per folder: the
    // sums over the drawings both sides draw right and their ratio.
    std::map<std::string, std::pair<double, double>> folders; // folder -> ours, librsvg (ms)
    double ours = 0, peer = 0, oursAll = 0, peerAll = 0;
    int empty = 0, oursRight = 0, peerRight = 0, bothRight = 0;
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        TDrawing& d = drawings[i];
        QImage a, b;
        bool same = true;
        const measure::TStats o = measure::Run(
            "ours", 5, [] {}, [&] { a = d.Ours->Render(d.Width, d.Height); },
            [&] { return std::string(Drawn(a) ? "drawn" : "empty"); }, same);
        const measure::TStats p = measure::Run(
            "librsvg", 5, [] {}, [&] { b = RenderPeer(d); },
            [&] { return std::string(Drawn(b) ? "drawn" : "empty"); }, same);
        if (o.Result != p.Result) {
            std::fprintf(stderr, "%s: ours %s, librsvg %s\n", names[i].c_str(), o.Result.c_str(),
                         p.Result.c_str());
            ++empty;
        }
        oursAll += o.CpuMs, peerAll += p.CpuMs;
        const bool oursOk = DrawnRight(d, a), peerOk = DrawnRight(d, b);
        oursRight += oursOk, peerRight += peerOk;
        if (oursOk != peerOk)
            std::printf("%s: drawn right by %s only\n", names[i].c_str(),
                        oursOk ? "ours" : "librsvg");
        if (!oursOk || !peerOk) continue;
        ++bothRight;
        auto& f = folders[fs::path(names[i]).parent_path().string()];
        f.first += o.CpuMs, f.second += p.CpuMs;
        ours += o.CpuMs, peer += p.CpuMs;
    }
    for (const auto& [folder, t] : folders)
        std::printf("%-40s ours %9.1f ms  librsvg %9.1f ms  ratio %.2f\n", folder.c_str(), t.first,
                    t.second, t.first / t.second);
    // librsvg's morphology grows with the radius: the set's ratio without it beside.
    double oursRest = ours, peerRest = peer;
    for (const auto& [folder, t] : folders)
        if (folder.find("feMorphology") != std::string::npos)
            oursRest -= t.first, peerRest -= t.second;
    std::printf("without feMorphology: ours %.1f ms, librsvg %.1f ms; ratio %.2f\n", oursRest,
                peerRest, oursRest / peerRest);
    std::printf("drawn right (expected image, at most 1 %% of pixels off by more than 32): ours "
                "%d, librsvg %d, both %d of %zu\n",
                oursRight, peerRight, bothRight, drawings.size());
    std::printf("render %d drawings both draw right (CPU, sums of per-drawing medians): ours %.1f "
                "ms, librsvg %.1f ms; ratio %.2f\n",
                bothRight, ours, peer, ours / peer);
    std::printf("all %zu drawings: ours %.1f ms, librsvg %.1f ms; ratio %.2f; %d drawn by one "
                "side only\n",
                drawings.size(), oursAll, peerAll, oursAll / peerAll, empty);
    for (TDrawing& d : drawings)
        g_object_unref(d.Peer);
    if (!ok) std::fprintf(stderr, "FAILED: a filter was drawn by one side only\n");
    if (oursRight < peerRight) {
        std::fprintf(stderr, "FAILED: ours draws %d drawings right, librsvg %d\n", oursRight,
                     peerRight);
        ok = false;
    }
    return ok ? 0 : 1;
}
