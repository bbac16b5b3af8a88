// svgdump FILE: loads a drawing at 96 dpi and prints its object tree and the reader's messages.
// svgdump --rewrite IN OUT: loads IN and saves the drawing to OUT with the drawing writer.
#include "tools/svgdump/SvgDump.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    bool rewrite = argc == 4 && std::string(argv[1]) == "--rewrite";
    if (argc != 2 && !rewrite) {
        std::fprintf(stderr, "usage: svgdump FILE\n       svgdump --rewrite IN OUT\n");
        return 2;
    }
    const char* in = rewrite ? argv[2] : argv[1];
    QvGDIRegisterHeadlessServices();
    TQvGDIManager manager;
    manager.ErrorSink()->SetOnError(
        [](const std::string& AText) { std::fprintf(stderr, "error: %s\n", AText.c_str()); });
    bool ok = false;
    try {
        TQvGDIReadSVG reader(&manager, 96, 96);
        ok = reader.LoadFromFile(in);
        manager.Evaluate(); // formulas give their values before the tree is printed
        if (rewrite) {
            TQvGDIWriteSVG(&manager).SaveToFile(argv[3]);
            return ok ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    std::fputs(QvGDIDumpDrawing(manager).c_str(), stdout);
    return ok ? 0 : 1;
}
