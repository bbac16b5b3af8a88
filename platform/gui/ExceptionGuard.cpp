// Exception reporting for the event loop and for slots.
#include "platform/gui/ExceptionGuard.h"

#include "platform/gui/Dialogs.h"

#include <QtGlobal>

namespace gui {

std::string ExceptionMessage(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "Unknown exception";
    }
}

void ReportException(std::exception_ptr e) {
    static bool showing = false;
    const std::string text = ExceptionMessage(e);
    if (showing) {
        qWarning("%s", text.c_str());
        return;
    }
    showing = true;
    try {
        ErrorDialog(text);
    } catch (...) {
        qWarning("%s", text.c_str());
    }
    showing = false;
}

bool Guard(const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

} // namespace gui
