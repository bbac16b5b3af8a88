// Program entry: the guarded application object and the main window.
#include "app/documents/ZorvDocFactory.h"
#include "app/shell/StartDatabase.h"
#include "app/shell/frmMain.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/FontConfig.h"
#include "platform/gui/Icons.h"
#include "platform/gui/SettledSignal.h"

#include <QIcon>
#include <QThreadPool>

int main(int argc, char* argv[]) {
    gui::StartFontConfig(); // while the window is built; the main window waits before its text
    StartOpeningDatabase(); // and the database; the window takes it where it opens it
    gui::TGuardedApplication app(argc, argv);
    gui::StartFontDatabase(QApplication::font()); // the font thread goes on with Qt's database
    // Qt hands any fill of more than about 96 spans (a scroll bar's one-pixel line down the
    // window) to its global thread pool in pieces and waits for them: the first paint started a
    // thread per core for a few microseconds of work each. One pool thread does that work with
    // less CPU time; the program puts nothing of its own in the pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The style's arrows, like the tool bar's theme icons, are read as PNG files without Qt
    // trying (and loading) every image-format plug-in first.
    QApplication::setStyle(new gui::TAppStyle);
    QvGDIRegisterServices();
    // Outside a desktop session Qt knows no icon theme; the tool bar's icons come from Adwaita.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    TfrmMain w(CreateZorvDoc);
    w.show();
    gui::TSettledSignal::Watch(&w);
    return app.exec();
}
