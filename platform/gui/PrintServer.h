// Calls to the print server (CUPS) made off the GUI thread: the list of queues, a queue's state
// and paper, and handing a finished job to a queue. The caller's thread waits in a local event
// loop, so its windows stay live; the wait ends when the call ends, when it is cancelled or when
// the server has not answered in time.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gui {

// The print server could not be used: what went wrong, the server's name and the reason.
class EPrintServer : public std::runtime_error {
public:
    enum TKind {
        pskUnreachable, // no connection (Reason: the system's error, Errno its number)
        pskNoAnswer,    // connected, but no answer in time
        pskNoPrinter,   // the server has no queue of that name
        pskFailed,      // the server answered with an error (Reason: its message)
    };
    EPrintServer(TKind kind, std::string server, std::string printer, std::string reason,
                 int err = 0)
        : std::runtime_error("Print server " + server + ": " + reason), Kind(kind),
          Server(std::move(server)), Printer(std::move(printer)), Reason(std::move(reason)),
          Errno(err) {}
    TKind Kind;
    std::string Server;
    std::string Printer;
    std::string Reason;
    int Errno;
};

// A print job the print server did not take: the printer's name and the reason (the queue's
// own state message where it gives one), for the program to tell in the user's language.
class EPrintJobRefused : public std::runtime_error {
public:
    EPrintJobRefused(std::string printer, std::string reason)
        : std::runtime_error("The printer " + printer + " refused the job: " + reason),
          Printer(std::move(printer)), Reason(std::move(reason)) {}
    std::string Printer;
    std::string Reason;
};

// The user cancelled the wait for the print server; nothing was printed.
class EPrintCancelled : public std::runtime_error {
public:
    EPrintCancelled() : std::runtime_error("Printing was cancelled") {}
};

// A queue as the server describes it.
struct TPrintQueueInfo {
    bool Accepting = true;
    std::string StateMessage; // the queue's own message ("" when it gives none)
    // The default paper as width and height in millimetres (0 x 0 when the queue names none).
    double PaperWidthMm = 0;
    double PaperHeightMm = 0;
    // The printable area: how far in from each edge of that paper the printer can print, in
    // millimetres (0 where the queue says nothing).
    double MarginLeftMm = 0;
    double MarginTopMm = 0;
    double MarginRightMm = 0;
    double MarginBottomMm = 0;
};

class TPrintServer {
public:
    // Shown while a call waits: the server's name once known, "" when the wait ends.
    std::function<void(const std::string& server)> OnWait;

    // How long a call waits for the server before it gives up (pskNoAnswer).
    void SetTimeout(int milliseconds) { FTimeoutMs = milliseconds; }
    // Ends the call in progress (from a handler that runs during the wait): it throws
    // EPrintCancelled and its connection is shut, so the job is not sent.
    void Cancel();
    bool Waiting() const { return FWaiting; }

    // The server's queues in its order (printers and classes).
    std::vector<std::string> QueueNames();
    // The queue's state, paper and printable area; throws EPrintServer (pskNoPrinter when there
    // is no queue of that name).
    TPrintQueueInfo QueueInfo(const std::string& queue);
    // Hands the PDF file to the queue under the job name `title`, and removes the file when
    // the call ends, whatever happened. Throws EPrintJobRefused when the queue does not take it.
    void PrintFile(const std::string& queue, const std::string& file, const std::string& title);

    // One call's state, shared with its worker thread (which may outlive an abandoned wait).
    struct TCall;

private:
    // Runs `work` on a worker thread and waits for it as described above; rethrows its error.
    void Run(std::function<void(TCall&)> work);

    int FTimeoutMs = 30000;
    bool FWaiting = false;
    std::shared_ptr<TCall> FCall; // the call in progress
};

} // namespace gui
