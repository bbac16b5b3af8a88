// Keeps the program running when an exception reaches the event loop: the exception is shown in
// an error dialog and the loop goes on.
#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <string>

namespace gui {

// A Swedish description of an errno value ("finns inte", "åtkomst nekad" …): system texts are
// English and not for the user.
std::string SystemErrorText(int errnum);

// The text shown for an exception (a file-system error as the file and a Swedish reason): what() of
// a std::exception, a fixed text otherwise.
std::string ExceptionMessage(std::exception_ptr e);

// Shows the exception in an error dialog. While one such dialog is open, further exceptions are
// written to the log instead, so an exception raised on every repaint cannot stack dialogs.
void ReportException(std::exception_ptr e);

// Runs `fn`; an exception it raises is reported and swallowed. True when `fn` returned normally.
// Every slot body runs inside it, since exceptions must not unwind through Qt's code.
bool Guard(const std::function<void()>& fn);

// The application object of the program: an exception escaping an event handler is reported
// by `notify` and the event counts as not handled.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace gui
