// The peer of the start-up benchmark: the least a Qt Widgets program does to show a main window
// (an application object, a titled QMainWindow of the program's default size, shown), reporting
// the settled window the same way the program does.
#include "platform/gui/SettledSignal.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Minimal window"));
    w.resize(1200, 1000);
    w.show();
    gui::TSettledSignal::Watch(&w);
    return app.exec();
}
