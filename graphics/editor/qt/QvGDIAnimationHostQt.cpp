// Posting to the GUI thread through the application's event loop; the debug clock on QTimer.
#include "graphics/editor/qt/QvGDIAnimationHostQt.h"

#include "graphics/editor/QvGDIAnimations.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace {

// Gives the animation engine two services built on Qt: a step queued to the application object,
// and a repeating timer that runs for as long as the returned object lives. The registration
// function hands both over as one host.
class TQtAnimationTimer : public TQvGDIAnimationTimer {
public:
    TQtAnimationTimer(int AMilliseconds, std::function<void()> AProc) {
        QObject::connect(&FTimer, &QTimer::timeout, std::move(AProc));
        FTimer.start(AMilliseconds);
    }

private:
    QTimer FTimer;
};

} // namespace

void QvGDIRegisterAnimationHost() {
    TQvGDIAnimationHost host;
    host.Post = [](std::function<void()> AProc) {
        // With no application object there is no event loop to queue to, so the step is dropped.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(AProc), Qt::QueuedConnection);
    };
    host.StartTimer = [](int AMilliseconds, std::function<void()> AProc) {
        return std::unique_ptr<TQvGDIAnimationTimer>(
            std::make_unique<TQtAnimationTimer>(AMilliseconds, std::move(AProc)));
    };
    QvGDISetAnimationHost(std::move(host));
}
