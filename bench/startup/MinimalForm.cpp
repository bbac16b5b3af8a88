// The second peer of the start-up benchmark: the minimal window with one label and one line edit
// in it, so that, as the program does, it sets up fonts and draws text before it settles.
#include "platform/gui/SettledSignal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Minimal form"));
    auto* central = new QWidget(&w);
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Namn:"), central));
    layout->addWidget(new QLineEdit(QStringLiteral("Åkeri AB"), central));
    layout->addStretch();
    w.setCentralWidget(central);
    w.resize(1200, 1000);
    w.show();
    gui::TSettledSignal::Watch(&w);
    return app.exec();
}
