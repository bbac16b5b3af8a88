// Print-server calls on worker threads, through the CUPS client library loaded at run time.
#include "platform/gui/PrintServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cups/cups.h>
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <thread>

namespace gui {

namespace {

// The client library's functions this file calls, written once for the table and its loading.
#define ZV_CUPS_FUNCTIONS(X)                                                                       \
    X(cupsServer)                                                                                  \
    X(ippPort)                                                                                     \
    X(cupsEncryption)                                                                              \
    X(httpConnect2)                                                                                \
    X(httpClose)                                                                                   \
    X(httpGetFd)                                                                                   \
    X(httpAssembleURIf)                                                                            \
    X(cupsGetDests2)                                                                               \
    X(cupsFreeDests)                                                                               \
    X(ippNewRequest)                                                                               \
    X(ippAddString)                                                                                \
    X(ippAddStrings)                                                                               \
    X(cupsDoRequest)                                                                               \
    X(ippFindAttribute)                                                                            \
    X(ippGetString)                                                                                \
    X(ippGetBoolean)                                                                               \
    X(ippGetInteger)                                                                               \
    X(ippGetCollection)                                                                            \
    X(ippDelete)                                                                                   \
    X(cupsLastError)                                                                               \
    X(cupsLastErrorString)                                                                         \
    X(cupsPrintFile2)

// The print server's client library, loaded with the first call: the program does not link it,
// so a start does not pay for loading it and the libraries it brings.
struct TCupsApi {
// decltype takes each pointer's type from cups.h without using the function itself, so nothing has
// to be linked and a call through the table is still checked by the compiler.
#define ZV_CUPS_FIELD(name) decltype(&::name) name = nullptr;
    ZV_CUPS_FUNCTIONS(ZV_CUPS_FIELD)
#undef ZV_CUPS_FIELD
    bool Loaded = false;
};

const TCupsApi& Cups() {
    // Filled once, by whichever thread comes first, while others wait for it. A failed load is
    // remembered as well and not tried again while the program runs.
    static const TCupsApi api = [] {
        TCupsApi c;
        // The handle is not closed, as the pointers are used until the program ends. RTLD_LOCAL
        // keeps the library's symbols out of the lookups of other libraries.
        void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return c;
        bool all = true;
#define ZV_CUPS_LOAD(name)                                                                         \
    c.name = reinterpret_cast<decltype(c.name)>(dlsym(lib, #name));                                \
    all = all && c.name != nullptr;
        ZV_CUPS_FUNCTIONS(ZV_CUPS_LOAD)
#undef ZV_CUPS_LOAD
        c.Loaded = all;
        return c;
    }();
    return api;
}

// The paper of a self-describing media name ("iso_a4_210x297mm", "na_index-4x6_4x6in"):
// width and height in millimetres, 0 x 0 when the name carries no size.
void MediaSize(const std::string& media, double& widthMm, double& heightMm) {
    // Set first, so that each early return below leaves 0 x 0.
    widthMm = heightMm = 0;
    // Only the part after the last underscore is read: in "na_index-4x6_4x6in" the first "x" of
    // the whole name would be the one in "index".
    const std::size_t start = media.rfind('_');
    const std::string size = media.substr(start == std::string::npos ? 0 : start + 1);
    double unit = 0;
    if (size.size() > 2 && size.compare(size.size() - 2, 2, "mm") == 0) unit = 1;
    if (size.size() > 2 && size.compare(size.size() - 2, 2, "in") == 0) unit = 25.4;
    const std::size_t x = size.find('x');
    if (unit == 0 || x == std::string::npos) return;
    double w = 0, h = 0;
    // Leaves out the two letters of the unit.
    const char* end = size.data() + size.size() - 2;
    // from_chars takes a point as the decimal sign whatever the locale. "na_letter_8.5x11in" gives
    // 8.5 and 11, so 215.9 x 279.4 mm.
    if (std::from_chars(size.data(), size.data() + x, w).ec != std::errc() ||
        std::from_chars(size.data() + x + 1, end, h).ec != std::errc() || w <= 0 || h <= 0)
        return;
    widthMm = w * unit;
    heightMm = h * unit;
}

// Why a connection to the server fails: the system's error number of one plain attempt (a
// local socket when `host` is a path), 0 when it succeeds. Blocks up to the system's connect
// time-out; runs on a worker.
int ConnectError(const std::string& host, int port) {
    if (!host.empty() && host[0] == '/') {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copies one byte less than the field holds; the zeroed structure keeps the path NUL-ended
        // even when it is cut.
        std::strncpy(addr.sun_path, host.c_str(), sizeof addr.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // errno is kept before close, which may overwrite it.
        const int err =
            connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
        close(fd);
        return err;
    }
    // No address family is set, so both IPv4 and IPv6 addresses are returned.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // getaddrinfo has error codes of its own, not errno values, so a failed name lookup is
    // reported as an unreachable host.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return EHOSTUNREACH;
    // Not zero at the start, so the loop runs, and the value stands if no socket can be made for
    // an address.
    int err = EHOSTUNREACH;
    // Stops at the first address that accepts; otherwise the error of the last attempt remains.
    for (addrinfo* a = found; a && err; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        err = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        close(fd);
    }
    freeaddrinfo(found);
    return err;
}

} // namespace

// One call: its worker thread and the waiting thread share it. The worker may outlive a wait
// that was cancelled or timed out; it then finds Cancelled set and its connection shut.
struct TPrintServer::TCall {
    // Guards Server, Fd, Cancelled and Error. Done is atomic instead, since the waiting thread
    // polls it, and TimeoutMs is set before the worker starts.
    std::mutex Lock;
    std::string Server; // the server's name for the user, "" until the worker knows it
    int Fd = -1;        // the connection's socket while it is open
    bool Cancelled = false;
    // What the worker threw; Run throws it again on the waiting thread.
    std::exception_ptr Error;
    std::atomic<bool> Done{false};
    int TimeoutMs = 30000;

    std::string ServerName() {
        std::lock_guard<std::mutex> lock(Lock);
        return Server;
    }
    bool IsCancelled() {
        std::lock_guard<std::mutex> lock(Lock);
        return Cancelled;
    }
    // Any thread: marks the call cancelled and wakes a worker blocked on the connection.
    void Shut() {
        std::lock_guard<std::mutex> lock(Lock);
        Cancelled = true;
        // The socket is shut but not closed: the library still owns its number and closes it
        // later. The lock keeps Close from giving the number up meanwhile.
        if (Fd >= 0) shutdown(Fd, SHUT_RDWR);
    }

    // On the worker: connects to the server the process is set up for; throws EPrintServer
    // (pskUnreachable) or EPrintCancelled.
    http_t* Connect() {
        const TCupsApi& cups = Cups();
        if (!cups.Loaded)
            throw EPrintServer(EPrintServer::pskUnreachable, "CUPS", "",
                               "the client library libcups.so.2 cannot be loaded");
        const std::string host = cups.cupsServer();
        const int port = cups.ippPort();
        {
            std::lock_guard<std::mutex> lock(Lock);
            // "localhost" with port 631 becomes "localhost:631"; a socket path stands alone. It is
            // stored before connecting, so that Run can name the server while the connection is
            // still being made.
            Server = host.empty() || host[0] == '/' ? host : host + ":" + std::to_string(port);
            if (Cancelled) throw EPrintCancelled();
        }
        // Fd is still -1 during this call, so Shut cannot interrupt it; a cancellation made
        // meanwhile is noticed below. The time-out bounds the attempt.
        http_t* http = cups.httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC,
                                         cups.cupsEncryption(), 1, TimeoutMs, nullptr);
        if (!http) {
            // The library keeps no trustworthy reason (its clean-up overwrites errno): one
            // plain connection attempt tells it.
            const int err = ConnectError(host, port);
            const char* text = cups.cupsLastErrorString();
            // The library's own text is used only if the plain attempt succeeds and so gives no
            // reason.
            throw EPrintServer(EPrintServer::pskUnreachable, ServerName(), "",
                               err ? std::strerror(err) : (text ? text : ""), err);
        }
        // The test of Cancelled and the storing of Fd happen under one lock: a Shut comes either
        // before, and is seen here, or after, and finds the socket to shut.
        std::lock_guard<std::mutex> lock(Lock);
        if (Cancelled) {
            // Closed by hand, because a TConnection whose constructor throws does not run its
            // destructor.
            cups.httpClose(http);
            throw EPrintCancelled();
        }
        Fd = cups.httpGetFd(http);
        return http;
    }
    void Close(http_t* http) {
        {
            std::lock_guard<std::mutex> lock(Lock);
            // Cleared before the connection is closed: the system may give the number to another
            // file at once, and a late Shut would then hit that one.
            Fd = -1;
        }
        Cups().httpClose(http);
    }
    // After a request failed: the error it stands for.
    [[noreturn]] void Fail(const std::string& printer) {
        // Asked first, since Shut makes a running request fail and the library's error would then
        // hide the cancellation.
        if (IsCancelled()) throw EPrintCancelled();
        const TCupsApi& cups = Cups();
        // The library keeps its last error per thread, so this must run on the worker that made
        // the request, before it makes another.
        const ipp_status_t status = cups.cupsLastError();
        const char* text = cups.cupsLastErrorString();
        const std::string reason = text ? text : "";
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            throw EPrintServer(EPrintServer::pskNoPrinter, ServerName(), printer, reason);
        if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) throw EPrintJobRefused(printer, "");
        throw EPrintServer(EPrintServer::pskFailed, ServerName(), printer, reason);
    }
};

namespace {

// Closes the call's connection when the work ends.
class TConnection {
public:
    // Connects while being constructed, so a TConnection that exists has an open connection.
    explicit TConnection(TPrintServer::TCall& call) : FCall(call), FHttp(call.Connect()) {}
    // Runs on every way out of the work, an exception included.
    ~TConnection() { FCall.Close(FHttp); }
    // A copy would close the same connection twice.
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    http_t* Http() const { return FHttp; }

private:
    TPrintServer::TCall& FCall;
    http_t* FHttp;
};

// Get-Printer-Attributes of a printer or, failing that, a class of that name.
TPrintQueueInfo AskQueue(TPrintServer::TCall& call, http_t* http, const std::string& queue) {
    const TCupsApi& cups = Cups();
    // Naming the attributes keeps the server from sending its full description of the queue.
    static const char* const kAttrs[] = {"printer-is-accepting-jobs", "printer-state-message",
                                         "media-default", "media-col-default"};
    ipp_t* response = nullptr;
    // The class is asked for only when the server knows no printer of that name; any other failure
    // ends the loop, as a second question would not change it.
    for (const char* folder : {"/printers/%s", "/classes/%s"}) {
        char uri[1024];
        // Encodes characters of the queue's name that a URI cannot hold. The connection, not the
        // "localhost" in the URI, decides which server is asked.
        cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                              cups.ippPort(), folder, queue.c_str());
        ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                           int(std::size(kAttrs)), nullptr, kAttrs);
        response = cups.cupsDoRequest(http, request, "/"); // frees the request
        // Success statuses are numbered up to this one, so answers that succeeded with a remark
        // are taken too.
        if (response && cups.cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) break;
        if (response) cups.ippDelete(response);
        // A refused answer has been freed; null keeps it from being used after the loop.
        response = nullptr;
        if (cups.cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) break;
    }
    // Does not return, so there is an answer from here on. An attribute missing from it leaves the
    // default of its field.
    if (!response) call.Fail(queue);
    TPrintQueueInfo info;
    if (ipp_attribute_t* a =
            cups.ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        info.Accepting = cups.ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t* a = cups.ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        if (const char* s = cups.ippGetString(a, 0, nullptr)) info.StateMessage = s;
    // IPP_TAG_ZERO accepts a value of any type, as a media may be sent as a keyword or as a name.
    if (ipp_attribute_t* a = cups.ippFindAttribute(response, "media-default", IPP_TAG_ZERO))
        if (const char* s = cups.ippGetString(a, 0, nullptr))
            MediaSize(s, info.PaperWidthMm, info.PaperHeightMm);
    // The edges the printer cannot print on: the margins of its default media, in hundredths
    // of a millimetre.
    if (ipp_attribute_t* a =
            cups.ippFindAttribute(response, "media-col-default", IPP_TAG_BEGIN_COLLECTION))
        if (ipp_t* media = cups.ippGetCollection(a, 0)) {
            auto margin = [&](const char* name) {
                ipp_attribute_t* m = cups.ippFindAttribute(media, name, IPP_TAG_INTEGER);
                // A margin of 423 gives 4.23 mm; a missing or negative one counts as 0.
                return m ? std::max(0, cups.ippGetInteger(m, 0)) / 100.0 : 0.0;
            };
            info.MarginLeftMm = margin("media-left-margin");
            info.MarginTopMm = margin("media-top-margin");
            info.MarginRightMm = margin("media-right-margin");
            info.MarginBottomMm = margin("media-bottom-margin");
        }
    // Comes last, because the attributes, their strings and the media collection all belong to the
    // response.
    cups.ippDelete(response);
    return info;
}

} // namespace

void TPrintServer::Cancel() {
    // FCall is set only while Run waits, so at other times this does nothing. It takes no lock for
    // the pointer itself and belongs on the thread that waits; Run notices the mark at its next
    // tick.
    if (FCall) FCall->Shut();
}

// Runs `work` on a thread of its own and keeps the event loop going until it ends, is cancelled or
// runs out of time. What `work` throws comes out of here. As the worker may go on after this
// returns, `work` must hold its data by value or by shared pointer, never by reference to the
// caller's variables.
void TPrintServer::Run(std::function<void(TCall&)> work) {
    // The nested event loop lets the user start something else that calls in here; a second wait
    // would overwrite FCall.
    if (FWaiting) throw std::logic_error("A print-server call is already waiting");
    auto call = std::make_shared<TCall>();
    call->TimeoutMs = FTimeoutMs;
    // Detached, with its own share of the call, so the call's state lives until both sides have
    // finished with it.
    std::thread([call, work = std::move(work)] {
        try {
            work(*call);
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is stored for
            // Run.
            std::lock_guard<std::mutex> lock(call->Lock);
            call->Error = std::current_exception();
        }
        // Set last, after any error is stored: a waiting thread that sees it may take the outcome.
        call->Done = true;
    }).detach();

    FCall = call;
    FWaiting = true;
    bool shown = false, timedOut = false;
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // Tested before OnWait, so a call finished by the first tick ends without announcing a
        // wait.
        if (call->Done || call->IsCancelled()) return loop.quit();
        if (!shown && OnWait) {
            const std::string server = call->ServerName();
            // Empty until Connect has stored the name; the next tick looks again.
            if (!server.empty()) {
                shown = true;
                OnWait(server);
            }
        }
        // Bounds the whole call, connecting and requests together, not each step of it.
        if (clock.elapsed() >= FTimeoutMs) {
            timedOut = true;
            loop.quit();
        }
    });
    tick.start(20);
    // Work that ends between this test and exec is noticed at the next tick, at most about 20 ms
    // later.
    if (!call->Done) loop.exec();
    tick.stop();
    // Cleared before OnWait and the exceptions below, so that whoever they reach can start the
    // next call.
    FWaiting = false;
    FCall.reset();
    // The empty name tells the listener that the wait it was told of is over, whatever the
    // outcome.
    if (shown && OnWait) OnWait("");
    // Done is looked at afresh: work that finished just as the time ran out still counts, and its
    // result is used.
    if (!call->Done) { // cancelled or timed out: the worker is left to end on its own
        // After a time-out this is what marks the call and wakes a worker blocked on the
        // connection.
        call->Shut();
        if (!timedOut) throw EPrintCancelled();
        // Still empty if the worker has not got as far as naming its server.
        const std::string server = call->ServerName();
        throw EPrintServer(EPrintServer::pskNoAnswer, server.empty() ? "CUPS" : server, "",
                           "no answer");
    }
    std::lock_guard<std::mutex> lock(call->Lock);
    if (call->Error) std::rethrow_exception(call->Error);
}

std::vector<std::string> TPrintServer::QueueNames() {
    // Shared with the worker, which may still be filling it after an abandoned wait. The copy
    // below is made only when Run returns normally, and then the worker is done with it.
    auto names = std::make_shared<std::vector<std::string>>();
    Run([names](TCall& call) {
        const TCupsApi& cups = Cups();
        TConnection connection(call);
        cups_dest_t* dests = nullptr;
        const int count = cups.cupsGetDests2(connection.Http(), &dests);
        // An entry with an instance is a saved set of options for a queue listed anyway, so it is
        // skipped and the queue's name appears once.
        for (int i = 0; i < count; ++i)
            if (!dests[i].instance) names->push_back(dests[i].name);
        cups.cupsFreeDests(count, dests);
        // No destinations can be a plain answer: a server without printers reports "not found",
        // which gives an empty list rather than an error.
        if (count == 0 && cups.cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
            cups.cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
            call.Fail("");
    });
    return *names;
}

TPrintQueueInfo TPrintServer::QueueInfo(const std::string& queue) {
    // Shared for the same reason as the names in QueueNames.
    auto info = std::make_shared<TPrintQueueInfo>();
    Run([info, queue](TCall& call) {
        TConnection connection(call);
        *info = AskQueue(call, connection.Http(), queue);
    });
    return *info;
}

void TPrintServer::PrintFile(const std::string& queue, const std::string& file,
                             const std::string& title) {
    Run([queue, file, title](TCall& call) {
        // Removes the file when the work ends, whether it was printed, refused or cancelled. Made
        // before the connection, it goes after it, and it acts even if connecting fails. The
        // worker does this, so the caller leaves the file in place while the call may still run.
        struct TRemove {
            std::string Path;
            ~TRemove() {
                std::error_code ec;
                // The error code form does not throw, which a destructor must not do; a failed
                // removal is ignored.
                std::filesystem::remove(Path, ec);
            }
        } remove{file};
        TConnection connection(call);
        const TPrintQueueInfo info = AskQueue(call, connection.Http(), queue);
        // Asked before sending, so that a refusal carries the printer's own message, which Fail
        // does not have.
        if (!info.Accepting) throw EPrintJobRefused(queue, info.StateMessage);
        // The last look before the job is handed over; a cancellation after this can only shut the
        // connection under the transfer.
        if (call.IsCancelled()) throw EPrintCancelled();
        const int job = Cups().cupsPrintFile2(connection.Http(), queue.c_str(), file.c_str(),
                                              title.c_str(), 0, nullptr);
        // Job numbers are positive; 0 means the library could not make the job, and Fail turns its
        // last error into an exception.
        if (job <= 0) call.Fail(queue);
    });
}

} // namespace gui
