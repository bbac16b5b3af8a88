// svgrender IN.svg OUT.png [--width W --height H] [--framebuf]: renders a drawing offscreen into a
// PNG (OUT "-": standard output). Without a size the drawing's own width and height are used (200 x
// 200 when it has none); with one of them the other follows the drawing's aspect ratio. --framebuf
// draws through the frame-buffer surface (16-bit pixels on white) instead of the canvas.
// Exit status: 0 the image is written; 3 it is written, but the renderer left something of the
// drawing out (named on stderr); 1 nothing is written; 2 a usage error. The frame buffer's own
// limits are notes, not left out.
#include "tools/svgrender/SvgRender.h"
#include "graphics/services/QvGDIServices.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: svgrender IN.svg OUT.png [--width W] [--height H] [--framebuf]\n");
    return 2;
}

bool ParseSize(const char* AText, int& ASize) {
    char* end = nullptr;
    long v = std::strtol(AText, &end, 10);
    if (!end || *end || v <= 0 || v > 20000) return false;
    ASize = static_cast<int>(v);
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
    double w = doc.Width() > 0 ? doc.Width() : 200, h = doc.Height() > 0 ? doc.Height() : 200;
    if (width == 0 && height == 0) {
        width = static_cast<int>(std::ceil(w));
        height = static_cast<int>(std::ceil(h));
    } else if (width == 0) {
        width = static_cast<int>(std::lround(height * w / h));
    } else if (height == 0) {
        height = static_cast<int>(std::lround(width * h / w));
    }
    QImage image = framebuf ? doc.RenderFrameBuf(std::max(1, width), std::max(1, height))
                            : doc.Render(std::max(1, width), std::max(1, height));
    for (const std::string& e : doc.Errors())
        std::fprintf(stderr, "error: %s\n", e.c_str());
    for (const std::string& n : doc.Notes())
        std::fprintf(stderr, "note: %s\n", n.c_str());
    if (!loaded) return 1;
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
    return doc.LeftOut() ? 3 : 0;
}
