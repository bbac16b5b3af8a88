// Start-up timing: with ZV_SETTLED set in the environment, a program says on stdout when its main
// window is settled, then stops there. Off by default; bench/startup times programs to that point.
#pragma once

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace gui {

// Watches `window`: once it has been exposed (and so painted) and the event loop is about to wait
// with nothing pending, prints "settled 0x<X window id> <width>x<height>", waits for stdin to end
// and ends the process at once, so the process's CPU time and page faults are those of the start.
class TSettledSignal : public QObject {
public:
    // Does nothing unless ZV_SETTLED is set. Call after `window->show()`.
    static void Watch(QWidget* window) {
        if (std::getenv("ZV_SETTLED") && window->windowHandle())
            new TSettledSignal(window); // owned by the window
    }

private:
    explicit TSettledSignal(QWidget* window) : QObject(window), FWindow(window) {
        window->windowHandle()->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &TSettledSignal::Idle);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && FWindow->windowHandle()->isExposed())
            FExposed = true; // the window paints while this event is handled
        return QObject::eventFilter(watched, event);
    }

    // Qt's GLib loop announces every turn that may wait; GLib says whether anything (posted
    // events, window-system input, due timers) is ready, so the loop would really wait.
    void Idle() {
        if (!FExposed || g_main_context_pending(nullptr)) return;
        std::printf("settled 0x%llx %dx%d\n", static_cast<unsigned long long>(FWindow->winId()),
                    FWindow->width(), FWindow->height());
        std::fflush(stdout);
        char c;
        while (read(0, &c, 1) > 0) {
        }
        _exit(0);
    }

    QWidget* FWindow;
    bool FExposed = false;
};

} // namespace gui
