// Program entry: the Qt application and the main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Quenvo Zorvand 5");
    w.resize(1200, 1000);
    w.show();
    return app.exec();
}
