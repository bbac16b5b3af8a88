// svgdump FILE: loads a drawing at 96 dpi and prints its object tree and the reader's messages.
#include "tools/svgdump/SvgDump.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: svgdump FILE\n");
        return 2;
    }
    TQvGDIManager manager;
    manager.ErrorSink()->SetOnError(
        [](const std::string& AText) { std::fprintf(stderr, "error: %s\n", AText.c_str()); });
    bool ok = false;
    try {
        TQvGDIReadSVG reader(&manager, 96, 96);
        ok = reader.LoadFromFile(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    std::fputs(QvGDIDumpDrawing(manager).c_str(), stdout);
    return ok ? 0 : 1;
}
