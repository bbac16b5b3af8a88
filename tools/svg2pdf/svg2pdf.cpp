// svg2pdf IN.svg [IN2.svg ...] OUT.pdf [--width W --height H] [--page a4]: writes the drawings
// into a PDF file, one page each, the way the program saves its documents as PDF; each drawing
// is fitted to W x H drawing units when given. A page is the drawing's own size (0.75 points a
// unit) unless --page a4 puts it at the top left of an A4 page. Messages go to stderr; the file
// is written atomically. Exit status: 0 the file is written; 3 it is written, but something of
// the drawings was left out of the pages (named on stderr); 1 nothing is written; 2 a usage
// error.
#include "tools/svg2pdf/Svg2Pdf.h"

#include "graphics/services/QvGDIServices.h"
#include "platform/rtl/AtomicFile.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    TSvg2PdfOptions options;
    while (argc > 4 && std::string(argv[argc - 2]).rfind("--", 0) == 0) {
        std::string opt = argv[argc - 2];
        double value = std::atof(argv[argc - 1]);
        if (opt == "--page" && std::string(argv[argc - 1]) == "a4")
            options.PageA4 = true;
        else if (opt == "--width")
            options.Width = value;
        else if (opt == "--height")
            options.Height = value;
        else
            break;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: svg2pdf IN.svg [IN2.svg ...] OUT.pdf [--width W --height H] [--page a4]\n");
        return 2;
    }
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
