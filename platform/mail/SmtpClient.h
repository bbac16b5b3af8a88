// The SMTP client on libcurl: one mail per call, over a plain connection, implicit TLS or
// STARTTLS. TLS is 1.2 or later with the server's certificate and host name verified.
#pragma once

#include "platform/mail/MailMessage.h"
#include "platform/rtl/Exception.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace mail {

// How the connection is secured; the numbers are the stored setting's values.
enum class TSmtpSecurity { None = 0, ImplicitTls = 1, StartTls = 2 };

// The setting's value as a security; any unknown value is None.
TSmtpSecurity SmtpSecurityOf(int setting);

struct TSmtpSettings {
    std::string Host;
    int Port = 25;
    TSmtpSecurity Security = TSmtpSecurity::None;
    bool Auth = false; // log in with Account and Password
    std::string Account;
    std::string Password; // never logged, never part of an error text
    // A PEM file of the certificate authorities to trust instead of the system's; empty for the
    // system's store.
    std::string CaFile;
    int ConnectTimeoutSeconds = 30;
    // A server that sends no reply, or a transfer that moves less than one byte per second, for
    // this long is given up, once: the connection is then closed without waiting on QUIT.
    int StallTimeoutSeconds = 60;
};

// What the client is doing, reported through OnStatus (on the sending thread): Resolving the
// server's name, Connecting once a socket is opened, Connected, Transfer, Disconnecting (only
// after Connected) and Disconnected, then Ready or Aborted.
enum class TSmtpStatus {
    Resolving,
    Connecting,
    Connected,
    Transfer,
    Disconnecting,
    Disconnected,
    Ready,
    Aborted
};

// A failed send or test. The message (what()) is the library's own English detail; a program
// shows its own text for Kind (and Setting) in the user's language, with ServerReply verbatim.
class ESmtpError : public rtl::Exception {
public:
    enum class TKind {
        Setting, // no server, a bad server name or address, login over plain text
        Connect, // nothing answers, or the connection broke
        Timeout, // no connection within the connect time, or no answer for the stall time
        Tls,     // the TLS handshake or the server's certificate failed
        Login,   // the server refused the account or the password
        Refused, // the server refused the sender, a recipient or the data
        Aborted, // Abort() was called
        Slow,    // the server kept answering, but too slowly to finish within the wait
        // The connection ended after the whole mail was handed over, before the server
        // confirmed it: the mail may or may not have been taken.
        Unconfirmed,
    };
    // Which setting a Setting error is about; Subject holds the value.
    enum class TSetting { None, ServerName, Port, PlainLogin, Sender, Recipient };
    ESmtpError(TKind kind, const std::string& message, std::string serverReply = {})
        : rtl::Exception(message), Kind(kind), ServerReply(std::move(serverReply)) {}
    ESmtpError(TSetting setting, const std::string& subject, const std::string& message)
        : rtl::Exception(message), Kind(TKind::Setting), Setting(setting), Subject(subject) {}
    TKind Kind;
    // The server's refusing or unreadable reply as it came (lines joined by LF); empty when
    // the failure came without one.
    std::string ServerReply;
    TSetting Setting = TSetting::None;
    std::string Subject;
    // For a Timeout or Slow: the configured time that ran out (the connect or the stall time),
    // in seconds.
    int WaitedSeconds = 0;
    // The whole mail had been handed to the connection when it failed (an Aborted or Timeout
    // then may have come after the server took it); false for a connection test.
    bool DataEnded = false;
};

struct TTransferState;

// The socket of a running transfer, shared by the sending thread (which opens and closes it
// through libcurl's callbacks) and Abort on another thread (which shuts it).
struct TSmtpSocket {
    std::mutex Lock;
    int Fd = -1; // while the transfer holds it open
};

class TSmtpClient {
public:
    explicit TSmtpClient(TSmtpSettings settings);

    // Sends the message to its one recipient. Blocks until the server has accepted the mail;
    // throws ESmtpError otherwise (nothing was sent when the error came before the data).
    // Refuses to log in over a connection without TLS.
    void Send(const TMailMessage& message);
    // Connects as Send would, with the same checks (TLS, STARTTLS, the certificate, no login
    // over plain text), logs in when Auth is set, and asks for nothing but a NOOP: no mail.
    // Throws ESmtpError when that fails.
    void TestConnection();
    // Makes a running Send stop at once with TKind::Aborted; may be called from any thread. The
    // connection is dropped where it stands, so a mail whose data had not ended is not sent
    // (the error's DataEnded tells).
    void Abort();

    std::function<void(TSmtpStatus)> OnStatus;
    // Bytes of the message sent so far and in all.
    std::function<void(uint64_t sent, uint64_t total)> OnProgress;

private:
    void CheckServer() const;
    void CheckMessage(const TMailMessage& message) const;
    std::string Url() const;
    // One transfer on a fresh libcurl handle; `configure` gets the handle (a CURL*).
    void Perform(TTransferState& t, const std::function<void(void*)>& configure);
    // Throws the Timeout (or Slow) error of a transfer that waited in vain.
    [[noreturn]] void ThrowTimeout(const TTransferState& t, const std::string& reply,
                                   bool dataEnded) const;
    void Close(void* handle, bool ok);

    TSmtpSettings FSettings;
    std::atomic<bool> FAborted{false};
    TSmtpSocket FSocket;
};

} // namespace mail
