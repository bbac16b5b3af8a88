// svgview FILE [--shot OUT.png] [--framebuf]: opens a drawing in the document view inside a
// scroll area, with its fill-in placeholders turned into live controls; errors of the drawing go
// to stderr. With --shot the window is grabbed into a PNG file instead of being shown (works
// offscreen); --framebuf paints through the 16-bit frame-buffer surface.
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/services/QvGDIServices.h"

#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>

#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    QvGDIRegisterServices();
    QApplication app(argc, argv);
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::cerr << "usage: svgview FILE [--shot OUT.png] [--framebuf]\n";
        return 2;
    }
    const char* shot = nullptr;
    bool framebuf = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--framebuf") == 0) {
            framebuf = true;
        } else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            shot = argv[++i];
        } else {
            std::cerr << "svgview: unknown option " << argv[i] << '\n';
            return 2;
        }
    }
    QMainWindow window;
    auto* scroll = new QScrollArea(&window); // owned by the window
    auto* view = new TQvSVGImage(scroll);    // owned by the scroll area
    view->SetUseFrameBuf(framebuf);
    view->SetOnError([](const std::string& AText) { std::cerr << AText << '\n'; });
    try {
        if (!view->LoadFromFile(argv[1])) return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    const TQvGDISvgObject* root = view->SVG()->RootSVG();
    view->resize(int(std::lround(std::clamp(root->OrigWidth, 1.0, 8192.0))),
                 int(std::lround(std::clamp(root->OrigHeight, 1.0, 8192.0))));
    view->InsertControls();
    scroll->setWidget(view);
    window.setCentralWidget(scroll);
    window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(std::min(view->width() + 40, 1200), std::min(view->height() + 40, 900));
    if (shot) return view->grab().save(QString::fromLocal8Bit(shot)) ? 0 : 1;
    window.show();
    return app.exec();
}
