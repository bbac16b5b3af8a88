// svgrender IN.svg OUT.png [--width W --height H] [--framebuf]: renders a drawing offscreen into a
// PNG (OUT "-": standard output). Without a size the drawing's own width and height are used (200 x
// 200 when it has none); with one of them the other follows the drawing's aspect ratio. Every
// side is at most 20000 pixels: a larger W or H is a usage error, and a drawing whose own size,
// or the side that follows its aspect, is larger is refused (a smaller --width or --height
// renders it). --framebuf draws through the frame-buffer surface (16-bit pixels on white)
// instead of the canvas.
// Exit status: 0 the image is written; 3 it is written, but something of the drawing was left
// out, by the reader or the renderer (named on stderr); 1 nothing is written; 2 a usage error.
// The frame buffer's own limits are notes, not left out.
#include "tools/svgrender/SvgRender.h"
#include "graphics/services/QvGDIServices.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"

#include <QBuffer>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: svgrender IN.svg OUT.png [--width W] [--height H] [--framebuf]\n");
    return 2;
}

constexpr int KMaxSide = 20000; // pixels a side of the image

bool ParseSize(const char* AText, int& ASize) {
    char* end = nullptr;
    long v = std::strtol(AText, &end, 10);
    if (!end || *end || v <= 0 || v > KMaxSide) return false;
    ASize = static_cast<int>(v);
    return true;
}

// A side in pixels from a size in drawing units, rounded up or to the nearest: at least 1;
// false (nothing set) past the bound or for no number, which no conversion to int may meet.
bool ToPixels(double AValue, bool ARound, int& APixels) {
    if (!(AValue <= KMaxSide)) return false; // also NaN
    const double v = ARound ? std::round(AValue) : std::ceil(AValue);
    APixels = static_cast<int>(std::clamp(v, 1.0, double(KMaxSide)));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    int width = 0, height = 0;
    bool framebuf = false;
    for (int i = 3; i < argc; i += 2) {
        std::string opt = argv[i];
        if (opt == "--framebuf") {
            framebuf = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        if (opt == "--width"    ? !ParseSize(argv[i + 1], width)
            : opt == "--height" ? !ParseSize(argv[i + 1], height)
                                : true)
            return Usage();
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QvGDIRegisterHeadlessServices();
    TSvgRenderDoc doc;
    bool loaded = doc.Load(argv[1]);
    const double w = doc.Width() > 0 && std::isfinite(doc.Width()) ? doc.Width() : 200;
    const double h = doc.Height() > 0 && std::isfinite(doc.Height()) ? doc.Height() : 200;
    const bool fits = width == 0 && height == 0
                          ? ToPixels(w, false, width) && ToPixels(h, false, height)
                      : width == 0  ? ToPixels(height * w / h, true, width)
                      : height == 0 ? ToPixels(width * h / w, true, height)
                                    : true;
    QImage image;
    if (loaded && fits)
        image = framebuf ? doc.RenderFrameBuf(width, height) : doc.Render(width, height);
    for (const std::string& e : doc.Errors())
        std::fprintf(stderr, "error: %s\n", e.c_str());
    for (const std::string& n : doc.Notes())
        std::fprintf(stderr, "note: %s\n", n.c_str());
    if (!loaded) return 1;
    if (!fits) {
        std::fprintf(stderr,
                     "error: the image of the drawing (%g x %g units) would be larger than %d "
                     "pixels a side: give a smaller --width or --height\n",
                     w, h, KMaxSide);
        return 1;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        std::fprintf(stderr, "error: cannot encode the image\n");
        return 1;
    }
    // "-" is standard output; a file is written whole or not at all, and a path that is no
    // regular file (a FIFO, a device, a folder) is refused.
    const std::string out = argv[2];
    try {
        const std::string_view bytes(png.constData(), static_cast<std::size_t>(png.size()));
        if (out != "-")
            rtl::WriteFileAtomic(out, bytes);
        else if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
                 std::fflush(stdout) != 0)
            throw rtl::Exception("cannot write standard output");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return doc.LeftOut() || !doc.Errors().empty() ? 3 : 0;
}
