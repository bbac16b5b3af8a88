// Program entry: the guarded application object and the main window.
#include "app/frmMain.h"
#include "platform/gui/ExceptionGuard.h"

int main(int argc, char* argv[]) {
    gui::TGuardedApplication app(argc, argv);
    TfrmMain w;
    w.show();
    return app.exec();
}
