// Sending one mail through libcurl's SMTP.
#include "platform/mail/SmtpClient.h"

#define CURL_DISABLE_TYPECHECK // calls go through the pointers loaded below
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace mail {

using TKind = ESmtpError::TKind;

// What the read, progress and pre-request callbacks share during one transfer.
struct TTransferState {
    const std::string* Data = nullptr;
    size_t Offset = 0;
    const std::atomic<bool>* Aborted = nullptr;
    const std::function<void(TSmtpStatus)>* OnStatus = nullptr;
    const std::function<void(uint64_t, uint64_t)>* OnProgress = nullptr;
    bool Transferring = false;
    bool Opened = false;    // a socket was opened (Connecting reported)
    bool Connected = false; // the connection stands (Connected reported)
    // The server's last reply, line by line; ReplyDone once its last line ("NNN text") came.
    std::string Reply;
    bool ReplyDone = true;
    int Lines = 0; // reply lines received: the server has spoken
    // The last refusal (a reply of code 400 or more) and the last reply out of form, kept
    // through the replies that follow them (to RSET or QUIT).
    std::string Refusal, OutOfForm;
    // The last sign of life (a reply line or bytes sent), and how long silence is borne: libcurl
    // would wait that long once more for the answer to the QUIT it says after a time-out.
    std::chrono::steady_clock::time_point LastActivity = std::chrono::steady_clock::now();
    std::chrono::seconds StallLimit{60};
    curl_off_t LastSent = 0;
    bool Stalled = false; // given up here for the silence
    // How long the answer to QUIT is waited for once the server took the mail.
    long QuitWaitSeconds = 3;

    void Status(TSmtpStatus s) const {
        if (*OnStatus) (*OnStatus)(s);
    }
};

namespace {

// libcurl, loaded with the first connection: the program does not link it, so a start does not
// pay for loading it and the many libraries it brings. Throws ESmtpError when it is missing.
struct TCurl {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

template <class F> bool Resolve(void* lib, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

const TCurl& Curl() {
    static const std::optional<TCurl> api = []() -> std::optional<TCurl> {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        TCurl c{};
        if (!lib || !Resolve(lib, "curl_global_init", c.global_init) ||
            !Resolve(lib, "curl_easy_init", c.easy_init) ||
            !Resolve(lib, "curl_easy_cleanup", c.easy_cleanup) ||
            !Resolve(lib, "curl_easy_setopt", c.easy_setopt) ||
            !Resolve(lib, "curl_easy_perform", c.easy_perform) ||
            !Resolve(lib, "curl_easy_getinfo", c.easy_getinfo) ||
            !Resolve(lib, "curl_easy_strerror", c.easy_strerror) ||
            !Resolve(lib, "curl_slist_append", c.slist_append) ||
            !Resolve(lib, "curl_slist_free_all", c.slist_free_all))
            return std::nullopt;
        c.global_init(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    if (!api)
        throw ESmtpError(ESmtpError::TKind::Connect,
                         "The mail library libcurl (libcurl.so.4) cannot be loaded");
    return *api;
}

size_t ReadData(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransferState*>(user);
    // Nothing more after an abort: the data's end is never sent, so the server drops the mail.
    if (*t->Aborted) return CURL_READFUNC_ABORT;
    const size_t n = std::min(size * count, t->Data->size() - t->Offset);
    std::memcpy(buffer, t->Data->data() + t->Offset, n);
    t->Offset += n;
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<TTransferState*>(user);
    if (*t->Aborted) return 1;
    const auto now = std::chrono::steady_clock::now();
    if (ulnow != t->LastSent) {
        t->LastSent = ulnow;
        t->LastActivity = now;
    }
    // libcurl calls this while it waits, also for the answer to its QUIT: a server silent for
    // the stall time is given up once, whichever step it stalled at.
    if (now - t->LastActivity >= t->StallLimit) {
        t->Stalled = true;
        return 1;
    }
    if (ulnow > 0 && !t->Transferring) {
        t->Transferring = true;
        t->Status(TSmtpStatus::Transfer);
    }
    if (ulnow > 0 && *t->OnProgress)
        (*t->OnProgress)(static_cast<uint64_t>(ulnow), t->Data->size());
    return 0;
}

// Called for each socket opened, after the server's name was resolved and before connecting.
int SocketOpened(void* user, curl_socket_t, curlsocktype) {
    auto* t = static_cast<TTransferState*>(user);
    if (!t->Opened) {
        t->Opened = true;
        t->Status(TSmtpStatus::Connecting);
    }
    return CURL_SOCKOPT_OK;
}

// Opens the transfer's socket and keeps it where Abort finds it.
curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* slot = static_cast<TSmtpSocket*>(user);
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0) return CURL_SOCKET_BAD;
    std::lock_guard<std::mutex> lock(slot->Lock);
    slot->Fd = fd;
    return fd;
}

int CloseSocket(void* user, curl_socket_t fd) {
    auto* slot = static_cast<TSmtpSocket*>(user);
    std::lock_guard<std::mutex> lock(slot->Lock); // Abort never shuts a number reused
    if (slot->Fd == fd) slot->Fd = -1;
    return ::close(fd);
}

// Called once the connection (and implicit TLS) stands, before the first command.
int Connected(void* user, char*, char*, int, int) {
    auto* t = static_cast<TTransferState*>(user);
    t->Connected = true;
    t->Status(TSmtpStatus::Connected);
    return CURL_PREREQFUNC_OK;
}

// The code of a reply ("550 ..." gives 550); 0 for a reply of another shape.
int ReplyCode(const std::string& reply) {
    const std::size_t last = reply.rfind('\n');
    const std::string line = last == std::string::npos ? reply : reply.substr(last + 1);
    if (line.size() < 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return 0;
    return std::stoi(line.substr(0, 3));
}

// Keeps the server's replies (libcurl hands each received line over as header data), bounded
// so that a flood keeps only its start.
int Debug(CURL* handle, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* t = static_cast<TTransferState*>(user);
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    t->LastActivity = std::chrono::steady_clock::now();
    ++t->Lines;
    if (t->ReplyDone) t->Reply.clear();
    if (t->Reply.size() < 2000) t->Reply += (t->Reply.empty() ? "" : "\n") + line.substr(0, 1000);
    // "NNN-text" continues a reply; "NNN text", "NNN" or a line of another shape ends it.
    t->ReplyDone =
        !(line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) && line[3] == '-');
    if (t->ReplyDone) {
        const int code = ReplyCode(t->Reply);
        if (code >= 400) t->Refusal = t->Reply;
        if (code == 0) t->OutOfForm = t->Reply;
        // The answer to the mail's end: the server has the mail, and the QUIT that ends the
        // connection (within the transfer, as its reuse is forbidden) is waited for briefly.
        if (code >= 200 && code < 300 && !t->Data->empty() && t->Offset == t->Data->size())
            Curl().easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, t->QuitWaitSeconds);
    }
    return 0;
}

TKind KindOf(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return TKind::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        return TKind::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
        return TKind::Tls;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return TKind::Login;
    case CURLE_ABORTED_BY_CALLBACK:
        return TKind::Aborted;
    default:
        return TKind::Refused;
    }
}

bool IsHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    const bool ipv6 = host.find(':') != std::string::npos;
    for (unsigned char c : host) {
        const bool ok = ipv6 ? (std::isxdigit(c) || c == ':' || c == '.')
                             : (std::isalnum(c) || c == '.' || c == '-' || c == '_');
        if (!ok) return false;
    }
    return true;
}

// Discards what a command answers (the connection test's NOOP).
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

struct TCurlFree {
    void operator()(CURL* c) const { Curl().easy_cleanup(c); }
    void operator()(curl_slist* l) const { Curl().slist_free_all(l); }
};

} // namespace

TSmtpSecurity SmtpSecurityOf(int setting) {
    switch (setting) {
    case 1:
        return TSmtpSecurity::ImplicitTls;
    case 2:
        return TSmtpSecurity::StartTls;
    default:
        return TSmtpSecurity::None;
    }
}

TSmtpClient::TSmtpClient(TSmtpSettings settings) : FSettings(std::move(settings)) {}

void TSmtpClient::Abort() {
    FAborted = true;
    // A transfer waiting for the server wakes at once: its socket is shut under it.
    std::lock_guard<std::mutex> lock(FSocket.Lock);
    if (FSocket.Fd >= 0) ::shutdown(FSocket.Fd, SHUT_RDWR);
}

void TSmtpClient::CheckServer() const {
    using TSetting = ESmtpError::TSetting;
    const std::string host = StripHeaderBreaks(FSettings.Host);
    if (!IsHostName(FSettings.Host))
        throw ESmtpError(TSetting::ServerName, host, "Invalid server name \"" + host + "\"");
    if (FSettings.Port < 1 || FSettings.Port > 65535)
        throw ESmtpError(TSetting::Port, std::to_string(FSettings.Port),
                         "Invalid port " + std::to_string(FSettings.Port));
    if (FSettings.Auth && FSettings.Security == TSmtpSecurity::None)
        throw ESmtpError(TSetting::PlainLogin, host,
                         "Login over an unencrypted connection is refused: choose TLS or STARTTLS");
}

void TSmtpClient::CheckMessage(const TMailMessage& message) const {
    using TSetting = ESmtpError::TSetting;
    const std::string from = StripHeaderBreaks(message.From.Address);
    const std::string to = StripHeaderBreaks(message.To.Address);
    if (!IsValidEnvelopeAddress(message.From.Address))
        throw ESmtpError(TSetting::Sender, from, "Invalid sender address \"" + from + "\"");
    if (!IsValidEnvelopeAddress(message.To.Address))
        throw ESmtpError(TSetting::Recipient, to, "Invalid recipient address \"" + to + "\"");
}

std::string TSmtpClient::Url() const {
    const bool ipv6 = FSettings.Host.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + FSettings.Host + "]" : FSettings.Host;
    const char* scheme = FSettings.Security == TSmtpSecurity::ImplicitTls ? "smtps" : "smtp";
    // The path is the name the client greets with; "localhost" reveals nothing of this machine.
    return std::string(scheme) + "://" + host + ":" + std::to_string(FSettings.Port) + "/localhost";
}

// One transfer on a fresh handle with the connection, TLS and progress settings; throws
// ESmtpError unless it ends well. `configure` adds what the transfer does.
void TSmtpClient::Perform(TTransferState& t, const std::function<void(void*)>& configure) {
    Curl();
    std::unique_ptr<CURL, TCurlFree> curl(Curl().easy_init());
    if (!curl) throw ESmtpError(TKind::Connect, "Cannot start the mail transfer");
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    Curl().easy_setopt(c, CURLOPT_URL, Url().c_str());
    Curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    Curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    Curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(FSettings.ConnectTimeoutSeconds));
    Curl().easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(FSettings.StallTimeoutSeconds));
    // The connection ends within the transfer, on this handle and its settings: a connection
    // kept for reuse would be ended when the handle goes, with the settings it began with.
    Curl().easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    Curl().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(FSettings.StallTimeoutSeconds));
    const bool tls = FSettings.Security != TSmtpSecurity::None;
    Curl().easy_setopt(c, CURLOPT_USE_SSL, tls ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
    Curl().easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    Curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!FSettings.CaFile.empty()) Curl().easy_setopt(c, CURLOPT_CAINFO, FSettings.CaFile.c_str());
    Curl().easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    Curl().easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    Curl().easy_setopt(c, CURLOPT_PREREQFUNCTION, Connected);
    Curl().easy_setopt(c, CURLOPT_PREREQDATA, &t);
    Curl().easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, SocketOpened);
    Curl().easy_setopt(c, CURLOPT_SOCKOPTDATA, &t);
    Curl().easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    Curl().easy_setopt(c, CURLOPT_OPENSOCKETDATA, &FSocket);
    Curl().easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    Curl().easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &FSocket);
    Curl().easy_setopt(c, CURLOPT_DEBUGFUNCTION, Debug);
    Curl().easy_setopt(c, CURLOPT_DEBUGDATA, &t);
    Curl().easy_setopt(c, CURLOPT_VERBOSE, 1L); // the debug callback sees the replies only then
    configure(c);

    t.StallLimit = std::chrono::seconds(std::max(1, FSettings.StallTimeoutSeconds));
    t.QuitWaitSeconds = std::clamp(FSettings.StallTimeoutSeconds, 1, 3);
    t.LastActivity = std::chrono::steady_clock::now();
    t.Status(TSmtpStatus::Resolving);
    const CURLcode code = FAborted ? CURLE_ABORTED_BY_CALLBACK : Curl().easy_perform(c);
    if (t.Connected) t.Status(TSmtpStatus::Disconnecting);
    Close(c, code == CURLE_OK);
    curl.reset();
    if (code == CURLE_OK) {
        t.Status(TSmtpStatus::Disconnected);
        t.Status(TSmtpStatus::Ready);
        return;
    }
    // The whole mail was handed over (libcurl may have sent its end): what follows may come
    // after the server took it.
    const bool dataEnded = !t.Data->empty() && t.Offset == t.Data->size();
    TKind kind = code == CURLE_ABORTED_BY_CALLBACK && t.Stalled ? TKind::Timeout : KindOf(code);
    // Abort shuts the socket, so the transfer may end in a read or write error: it was aborted.
    if (FAborted && kind != TKind::Timeout) kind = TKind::Aborted;
    // A connection that broke after the mail's end, before the server's answer to it.
    if (kind == TKind::Connect && dataEnded) kind = TKind::Unconfirmed;
    t.Status(kind == TKind::Aborted ? TSmtpStatus::Aborted : TSmtpStatus::Disconnected);
    // The server's own words where it refused or answered out of form.
    std::string reply = t.Refusal;
    if (reply.empty() && code == CURLE_WEIRD_SERVER_REPLY) reply = t.OutOfForm;
    if (kind == TKind::Timeout) ThrowTimeout(t, reply, dataEnded);
    ESmtpError e(kind,
                 kind == TKind::Unconfirmed
                     ? "The server closed the connection before confirming the mail"
                 : kind == TKind::Aborted ? "Aborted"
                 : error[0]               ? std::string(error)
                                          : Curl().easy_strerror(code),
                 reply);
    e.DataEnded = dataEnded;
    throw e;
}

// A silence is told by the configured time that ran out, not by how the wait was ended
// ("Callback aborted"). A server that kept sending reply lines was connected and answers too
// slowly; else the connect time when the connection never stood and the silence was shorter
// than the stall time, else the stall time.
void TSmtpClient::ThrowTimeout(const TTransferState& t, const std::string& reply,
                               bool dataEnded) const {
    const auto silent = std::chrono::steady_clock::now() - t.LastActivity;
    const bool answering = t.Lines > 0 && silent < t.StallLimit;
    const bool connecting = !t.Connected && silent < t.StallLimit;
    const int waited = connecting ? FSettings.ConnectTimeoutSeconds : int(t.StallLimit.count());
    const std::string seconds = std::to_string(waited) + " seconds";
    ESmtpError e(answering ? TKind::Slow : TKind::Timeout,
                 answering    ? "The server answers too slowly: no whole reply within " + seconds
                 : connecting ? "No connection within " + seconds
                              : "The server did not answer within " + seconds,
                 reply);
    e.WaitedSeconds = waited;
    e.DataEnded = dataEnded;
    throw e;
}

// Ends the connection before the handle goes. After a mail went, QUIT was said within the
// transfer and its answer waited for a few seconds at most; after a failure the socket is shut
// at once, so a server that stalled is not waited for a second time.
void TSmtpClient::Close(void* handle, bool ok) {
    CURL* c = static_cast<CURL*>(handle);
    if (ok) return;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (Curl().easy_getinfo(c, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
        socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

void TSmtpClient::Send(const TMailMessage& message) {
    CheckServer();
    CheckMessage(message);
    const std::string data = BuildMimeMessage(message, MailDateNow());
    const std::string from = "<" + message.From.Address + ">";
    std::unique_ptr<curl_slist, TCurlFree> rcpt(
        Curl().slist_append(nullptr, ("<" + message.To.Address + ">").c_str()));
    TTransferState t;
    t.Data = &data;
    t.Aborted = &FAborted;
    t.OnStatus = &OnStatus;
    t.OnProgress = &OnProgress;
    Perform(t, [&](CURL* c) {
        if (FSettings.Auth) {
            Curl().easy_setopt(c, CURLOPT_USERNAME, FSettings.Account.c_str());
            Curl().easy_setopt(c, CURLOPT_PASSWORD, FSettings.Password.c_str());
        }
        Curl().easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
        Curl().easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
        Curl().easy_setopt(c, CURLOPT_UPLOAD, 1L);
        Curl().easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
        Curl().easy_setopt(c, CURLOPT_READFUNCTION, ReadData);
        Curl().easy_setopt(c, CURLOPT_READDATA, &t);
    });
}

void TSmtpClient::TestConnection() {
    CheckServer();
    const std::string none;
    TTransferState t;
    t.Data = &none;
    t.Aborted = &FAborted;
    t.OnStatus = &OnStatus;
    t.OnProgress = &OnProgress;
    Perform(t, [this](CURL* c) {
        if (FSettings.Auth) {
            Curl().easy_setopt(c, CURLOPT_USERNAME, FSettings.Account.c_str());
            Curl().easy_setopt(c, CURLOPT_PASSWORD, FSettings.Password.c_str());
        }
        Curl().easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
        Curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    });
}

} // namespace mail
