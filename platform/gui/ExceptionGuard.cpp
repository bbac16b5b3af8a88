// Exception reporting for the event loop and for slots.
#include "platform/gui/ExceptionGuard.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/gui/Dialogs.h"

#include <QtGlobal>

namespace gui {

// Turns exceptions into text for the user and shows them in an error dialog. Guard covers a single
// callable and notify covers event delivery; both catch everything and hand the exception to
// ReportException, which gets its text from ExceptionMessage.
std::string SystemErrorText(int errnum) {
    switch (errnum) {
    case ENOENT:
        return "finns inte";
    case EACCES:
    case EPERM:
        return "åtkomst nekad";
    case ENOTDIR:
        return "en del av sökvägen är ingen mapp";
    case EISDIR:
        return "är en mapp";
    case EEXIST:
        return "finns redan";
    case ENOSPC:
        return "disken är full";
    case EROFS:
        return "skrivskyddad";
    case ENOTEMPTY:
        return "mappen är inte tom";
    default:
        return "systemfel " + std::to_string(errnum);
    }
}

std::string ExceptionMessage(std::exception_ptr e) {
    // Rethrowing lets the catch clauses sort the exception by type. The file-system clause must
    // stay ahead of std::exception, its base class, which would otherwise take those errors too.
    // `e` must not be null.
    try {
        std::rethrow_exception(e);
    } catch (const std::filesystem::filesystem_error& ex) {
        // The library's own text ("filesystem error: cannot create directories: …") is not
        // for the user: say which file or folder could not be used.
        return "Kan inte komma åt \"" + ex.path1().string() +
               "\": " + SystemErrorText(ex.code().value()) + ".";
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "Okänt fel";
    }
}

void ReportException(std::exception_ptr e) {
    static bool showing = false;
    const std::string text = ExceptionMessage(e);
    if (showing) {
        qWarning("%s", text.c_str());
        return;
    }
    // Set before the dialog opens, because its nested event loop can deliver an event that throws
    // and leads back here. The catch below makes sure the flag is cleared even if the dialog
    // itself throws.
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
