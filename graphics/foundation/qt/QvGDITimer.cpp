// The timer wrapper on QTimer.
#include "graphics/foundation/qt/QvGDITimer.h"

// Runs a QTimer from an enabled flag and an interval. Changing either goes through Update, which
// stops the timer at interval 0, where QTimer would otherwise fire on every event loop pass.
TQvGDITimer::TQvGDITimer() {
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        if (FOnTimer) FOnTimer(this);
    });
}

void TQvGDITimer::SetEnabled(bool AValue) {
    FEnabled = AValue;
    Update();
}

void TQvGDITimer::SetInterval(int AMilliseconds) {
    FTimer.setInterval(AMilliseconds < 0 ? 0 : AMilliseconds);
    Update();
}

void TQvGDITimer::Update() {
    if (FEnabled && FTimer.interval() > 0)
        FTimer.start();
    else
        FTimer.stop();
}
