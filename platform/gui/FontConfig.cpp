// Fontconfig's set-up, and Qt's font database, on a thread of their own during start-up.
#include "platform/gui/FontConfig.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace gui {

namespace {

struct TLoader {
    std::mutex Lock;
    std::thread Thread; // the last step started; it waits for the steps before it
    bool Started = false, DatabaseStarted = false;
    ~TLoader() {
        if (Thread.joinable()) Thread.join();
    }
};

TLoader& Loader() {
    static TLoader loader;
    return loader;
}

} // namespace

void StartFontConfig() {
    TLoader& l = Loader();
    std::lock_guard<std::mutex> guard(l.Lock);
    if (l.Started) return;
    l.Started = true;
    try {
        l.Thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: fontconfig sets itself up on first use as it always does.
    }
}

void StartFontDatabase(const QFont& font) {
    TLoader& l = Loader();
    std::lock_guard<std::mutex> guard(l.Lock);
    if (l.DatabaseStarted || !QGuiApplication::instance()) return;
    l.DatabaseStarted = true;
    // Qt guards its font database with a lock of its own, so the main thread may ask it
    // meanwhile. The fontconfig step ends first: two set-ups at once would both read the
    // configuration. The thread makes a font of its own from the description, as Qt caches in
    // a font object what its text was last laid out with.
    auto before = std::make_shared<std::thread>(std::move(l.Thread));
    try {
        l.Thread = std::thread([before, description = font.toString()] {
            if (before->joinable()) before->join();
            QFontDatabase::families(); // fills the database
            QFont own;
            if (own.fromString(description)) QFontMetricsF(own).height(); // finds its fallbacks
        });
    } catch (const std::system_error&) {
        l.Thread = std::move(*before); // no thread: Qt fills its database on first use
        return;
    }
    qAddPostRoutine(WaitForFontConfig); // done before the application object goes
}

void WaitForFontConfig() {
    TLoader& l = Loader();
    std::lock_guard<std::mutex> guard(l.Lock);
    if (l.Thread.joinable()) l.Thread.join();
}

} // namespace gui
