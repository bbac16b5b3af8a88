// Fontconfig's set-up on a thread of its own during start-up.
#include "platform/gui/FontConfig.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace gui {

namespace {

struct TLoader {
    std::mutex Lock;
    std::thread Thread;
    bool Started = false;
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

void WaitForFontConfig() {
    TLoader& l = Loader();
    std::lock_guard<std::mutex> guard(l.Lock);
    if (l.Thread.joinable()) l.Thread.join();
}

} // namespace gui
