#pragma once
// A GUI timer for the graphics library (the animation clock runs on it); ticks arrive on the
// thread that owns it, through its event loop.
#include <QTimer>

#include <functional>

class TQvGDITimer {
public:
    using TNotifyEvent = std::function<void(TQvGDITimer* ASender)>;

    // Disabled, interval 1000 ms, no handler.
    TQvGDITimer();
    TQvGDITimer(const TQvGDITimer&) = delete;
    TQvGDITimer& operator=(const TQvGDITimer&) = delete;

    bool Enabled() const { return FEnabled; }
    // An enabled timer with interval 0 does not tick.
    void SetEnabled(bool AValue);
    int Interval() const { return FTimer.interval(); }
    void SetInterval(int AMilliseconds);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent AEvent) { FOnTimer = std::move(AEvent); }

private:
    QTimer FTimer;
    bool FEnabled = false;
    TNotifyEvent FOnTimer;

    void Update();
};
