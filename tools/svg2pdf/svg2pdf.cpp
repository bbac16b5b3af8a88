// svg2pdf IN.svg [IN2.svg ...] OUT.pdf [--width W --height H] [--page a4]: writes the drawings
// into a PDF file, one page each, the way the program saves its documents as PDF; each drawing
// is fitted to W x H drawing units when given. A page is the drawing's own size (0.75 points a
// unit) unless --page a4 puts it at the top left of an A4 page. W and H are numbers above 0 and
// at most 19200 (a page of 14400 points); a drawing larger than that is scaled down to fit.
// Messages go to stderr; the file is written atomically. Exit status: 0 the file is written; 3
// it is written, but something of the drawings was left out of the pages or scaled down (named
// on stderr); 1 nothing is written; 2 a usage error.
#include "tools/svg2pdf/Svg2Pdf.h"

#include "graphics/services/QvGDIServices.h"
#include "platform/rtl/AtomicFile.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

int Usage() {
    std::fprintf(
        stderr, "usage: svg2pdf IN.svg [IN2.svg ...] OUT.pdf [--width W --height H] [--page a4]\n");
    return 2;
}

// A width or height in drawing units: a number above 0 and at most the largest page.
bool ParseSide(const char* AText, double& AValue) {
    char* end = nullptr;
    const double v = std::strtod(AText, &end);
    if (end == AText || *end || !(v > 0 && v <= KSvg2PdfMaxSide)) return false;
    AValue = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TSvg2PdfOptions options;
    while (argc > 4 && std::string(argv[argc - 2]).rfind("--", 0) == 0) {
        const std::string opt = argv[argc - 2];
        if (opt == "--page" && std::string(argv[argc - 1]) == "a4")
            options.PageA4 = true;
        else if (opt == "--width" || opt == "--height") {
            if (!ParseSide(argv[argc - 1], opt == "--width" ? options.Width : options.Height))
                return Usage();
        } else
            break;
        argc -= 2;
    }
    if (argc < 3) return Usage();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QvGDIRegisterHeadlessServices();
    std::vector<std::string> files(argv + 1, argv + argc - 1), messages;
    std::string pdf;
    bool leftOut = false;
    bool ok = SvgToPdf(files, pdf, messages, options, &leftOut);
    for (const std::string& m : messages)
        std::fprintf(stderr, "%s\n", m.c_str());
    if (!ok) return 1;
    try {
        rtl::WriteFileAtomic(argv[argc - 1], pdf);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return leftOut ? 3 : 0;
}
