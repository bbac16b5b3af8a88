// The SMTP client against a real server on 127.0.0.1: plain, implicit TLS and STARTTLS, what
// the server receives, and the connections and logins it must refuse.
#include "platform/mail/SmtpClient.h"
#include "tests/common/SmtpTestServer.h"
#include "tests/platform/mail/ScriptedSmtpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

using namespace mail;
using smtp_test::TScriptedServer;
using smtp_test::TSmtpTestServer;
using TMode = TSmtpTestServer::TMode;
using TKind = ESmtpError::TKind;

namespace {

const char* const kUser = "zorv";
const char* const kPassword = "hemligt-Lösen";

// Every byte value, twice: an attachment must arrive byte for byte.
std::string AllBytes() {
    std::string s;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 256; ++i)
            s += static_cast<char>(i);
    return s;
}

TMailMessage Message() {
    TMailMessage m;
    m.From = {"", "avsandare@zorv.se"};
    m.To = {"Åkeri Göteborg", "mottagare@zorv.se"};
    m.Subject = "Följesedel 4711 – åäö";
    m.Body = "Hej!\nHär kommer följesedeln.\n";
    m.Attachments.push_back({"Följesedel_1.pdf", "application/pdf", AllBytes()});
    m.Attachments.push_back({"Följesedel_3.pdf", "application/pdf", "%PDF-1.4\n%%EOF\n"});
    return m;
}

class SmtpClient : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FCerts = std::make_unique<smtp_test::TTestCerts>(); }
    static void TearDownTestSuite() { FCerts.reset(); }

    static TSmtpSettings Settings(int port, TSmtpSecurity security, bool auth = false) {
        TSmtpSettings s;
        s.Host = "127.0.0.1";
        s.Port = port;
        s.Security = security;
        s.CaFile = FCerts->Ca();
        s.ConnectTimeoutSeconds = 10;
        s.Auth = auth;
        s.Account = kUser;
        s.Password = kPassword;
        return s;
    }

    // Sends and returns the error's kind, or nothing when the mail went.
    static std::optional<TKind> TrySend(const TSmtpSettings& s, std::string* message = nullptr) {
        try {
            TSmtpClient(s).Send(Message());
            return std::nullopt;
        } catch (const ESmtpError& e) {
            if (message) *message = e.what();
            return e.Kind;
        }
    }

    static inline std::unique_ptr<smtp_test::TTestCerts> FCerts;
};

} // namespace

TEST_F(SmtpClient, PlainMailArrivesWhole) {
    TSmtpTestServer server(TMode::Plain, FCerts.get());
    TSmtpClient client(Settings(server.Port(), TSmtpSecurity::None));
    std::vector<TSmtpStatus> statuses;
    client.OnStatus = [&](TSmtpStatus s) { statuses.push_back(s); };
    client.Send(Message());

    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    const auto& m = mails[0];
    EXPECT_EQ(m.Envelope(), "from avsandare@zorv.se\nrcpt mottagare@zorv.se\ntls 0\nauth -\n");
    const std::string headers = m.Headers();
    EXPECT_NE(headers.find("Subject: Följesedel 4711 – åäö\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("To: Åkeri Göteborg <mottagare@zorv.se>\n"), std::string::npos);
    EXPECT_NE(headers.find("From: avsandare@zorv.se\n"), std::string::npos);
    EXPECT_EQ(m.Body(), "Hej!\nHär kommer följesedeln.\n");
    EXPECT_EQ(m.Parts(), "text/plain\t\napplication/pdf\tFöljesedel_1.pdf\n"
                         "application/pdf\tFöljesedel_3.pdf\n");
    EXPECT_EQ(m.File("Följesedel_1.pdf"), AllBytes());
    EXPECT_EQ(m.File("Följesedel_3.pdf"), "%PDF-1.4\n%%EOF\n");
    EXPECT_NE(m.File("raw.eml").find("Content-Type: text/plain; charset=\"utf-8\""),
              std::string::npos);
    const std::vector<TSmtpStatus> expected = {
        TSmtpStatus::Resolving, TSmtpStatus::Connecting,    TSmtpStatus::Connected,
        TSmtpStatus::Transfer,  TSmtpStatus::Disconnecting, TSmtpStatus::Disconnected,
        TSmtpStatus::Ready};
    EXPECT_EQ(statuses, expected);
}

TEST_F(SmtpClient, TlsAndStartTlsLogInOnlyWhenEncrypted) {
    struct {
        TMode mode;
        TSmtpSecurity security;
        const char* events;
    } const cases[] = {
        {TMode::Tls, TSmtpSecurity::ImplicitTls,
         "AUTH ok tls=1\nMAIL tls=1\nRCPT mottagare@zorv.se\n"},
        {TMode::StartTls, TSmtpSecurity::StartTls,
         "STARTTLS\nAUTH ok tls=1\nMAIL tls=1\nRCPT mottagare@zorv.se\n"},
    };
    for (const auto& c : cases) {
        TSmtpTestServer server(c.mode, FCerts.get(), kUser, kPassword);
        EXPECT_EQ(TrySend(Settings(server.Port(), c.security, true)), std::nullopt);
        EXPECT_EQ(server.Events(), c.events);
        ASSERT_EQ(server.Mails().size(), 1u);
        EXPECT_EQ(server.Mails()[0].Envelope(),
                  "from avsandare@zorv.se\nrcpt mottagare@zorv.se\ntls 1\nauth zorv\n");
        EXPECT_EQ(server.Mails()[0].File("Följesedel_1.pdf"), AllBytes());
    }
}

TEST_F(SmtpClient, UntrustedCertificateOrWrongHostIsRefused) {
    for (TMode mode : {TMode::Tls, TMode::StartTls}) {
        TSmtpTestServer server(mode, FCerts.get());
        const TSmtpSecurity security =
            mode == TMode::Tls ? TSmtpSecurity::ImplicitTls : TSmtpSecurity::StartTls;
        TSmtpSettings otherCa = Settings(server.Port(), security);
        otherCa.CaFile = FCerts->OtherCa();
        std::string text;
        EXPECT_EQ(TrySend(otherCa, &text), TKind::Tls);
        EXPECT_NE(text.find("certificate"), std::string::npos) << text;
        TSmtpSettings wrongHost = Settings(server.Port(), security);
        wrongHost.Host = "localhost"; // the certificate names only 127.0.0.1
        EXPECT_EQ(TrySend(wrongHost, &text), TKind::Tls) << text;
        EXPECT_TRUE(server.Mails().empty());
    }
}

TEST_F(SmtpClient, RefusedLoginsAndConnections) {
    {
        TSmtpTestServer server(TMode::StartTls, FCerts.get(), kUser, kPassword);
        TSmtpSettings s = Settings(server.Port(), TSmtpSecurity::StartTls, true);
        s.Password = "fel-lösen";
        std::string text;
        EXPECT_EQ(TrySend(s, &text), TKind::Login);
        EXPECT_EQ(text.find("fel-lösen"), std::string::npos) << text;
        EXPECT_TRUE(server.Mails().empty());
        EXPECT_EQ(server.Events().find("MAIL"), std::string::npos);
    }
    {
        // Login over plain text is refused before anything is sent.
        TSmtpTestServer server(TMode::Plain, FCerts.get());
        std::string text;
        EXPECT_EQ(TrySend(Settings(server.Port(), TSmtpSecurity::None, true), &text),
                  TKind::Setting);
        EXPECT_NE(text.find("unencrypted"), std::string::npos);
        EXPECT_EQ(server.Events(), "");
    }
    // A port where nothing listens: the connection never stood, so nothing is disconnecting.
    TSmtpClient client(Settings(smtp_test::ClosedPort(), TSmtpSecurity::None));
    std::vector<TSmtpStatus> statuses;
    client.OnStatus = [&](TSmtpStatus s) { statuses.push_back(s); };
    try {
        client.Send(Message());
        ADD_FAILURE() << "a closed port took the mail";
    } catch (const ESmtpError& e) {
        EXPECT_EQ(e.Kind, TKind::Connect);
    }
    const std::vector<TSmtpStatus> expected = {TSmtpStatus::Resolving, TSmtpStatus::Connecting,
                                               TSmtpStatus::Disconnected};
    EXPECT_EQ(statuses, expected);
}

TEST_F(SmtpClient, BadSettingsAndAbort) {
    const struct {
        const char* host;
        int port;
    } bad[] = {{"", 25},       {"host/path", 25}, {"a b", 25},
               {"x@evil", 25}, {"127.0.0.1", 0},  {"127.0.0.1", 70000}};
    for (const auto& b : bad) {
        TSmtpSettings s = Settings(b.port, TSmtpSecurity::None);
        s.Host = b.host;
        EXPECT_EQ(TrySend(s), TKind::Setting) << b.host << ":" << b.port;
    }
    TSmtpTestServer server(TMode::Plain, FCerts.get());
    TSmtpClient client(Settings(server.Port(), TSmtpSecurity::None));
    TMailMessage noAddress = Message();
    noAddress.To.Address = "";
    EXPECT_THROW(client.Send(noAddress), ESmtpError);
    client.Abort();
    try {
        client.Send(Message());
        ADD_FAILURE() << "an aborted send went through";
    } catch (const ESmtpError& e) {
        EXPECT_EQ(e.Kind, TKind::Aborted);
    }
    EXPECT_TRUE(server.Mails().empty());
}

TEST_F(SmtpClient, ReceiverNameCannotAddRecipientsOrHeaders) {
    TSmtpTestServer server(TMode::Plain, FCerts.get());
    TMailMessage m = Message();
    m.To.Name = "Kalle\r\nBcc: x@y";
    m.Subject = "Zorvand 1\r\nBcc: y@z";
    TSmtpClient(Settings(server.Port(), TSmtpSecurity::None)).Send(m);
    ASSERT_EQ(server.Mails().size(), 1u);
    const std::string headers = server.Mails()[0].Headers();
    EXPECT_EQ(headers.find("\nBcc:"), std::string::npos) << headers;
    EXPECT_EQ(server.Events(), "MAIL tls=0\nRCPT mottagare@zorv.se\n");
}

TEST_F(SmtpClient, ConnectionTestGreetsButNeitherLogsInNorSends) {
    for (TMode mode : {TMode::Plain, TMode::StartTls}) {
        TSmtpTestServer server(mode, FCerts.get(), kUser, kPassword);
        const TSmtpSecurity security =
            mode == TMode::Plain ? TSmtpSecurity::None : TSmtpSecurity::StartTls;
        TSmtpSettings s = Settings(server.Port(), security);
        EXPECT_NO_THROW(TSmtpClient(s).TestConnection());
        EXPECT_EQ(server.Events(), mode == TMode::Plain ? "" : "STARTTLS\n");
        s.CaFile = FCerts->OtherCa();
        if (mode == TMode::StartTls) {
            try {
                TSmtpClient(s).TestConnection();
                ADD_FAILURE() << "an untrusted certificate passed the connection test";
            } catch (const ESmtpError& e) {
                EXPECT_EQ(e.Kind, TKind::Tls);
            }
        }
        EXPECT_TRUE(server.Mails().empty());
    }
    EXPECT_THROW(
        TSmtpClient(Settings(smtp_test::ClosedPort(), TSmtpSecurity::None)).TestConnection(),
        ESmtpError);
}

// A server that stalls at a step fails the send after the stall time once: libcurl's QUIT
// after the time-out is not waited for a second stall time (3 s here; the answer to QUIT is
// given up within about a second).
TEST_F(SmtpClient, AStallingServerFailsOnceWithoutASecondWaitForQuit) {
    for (const char* step : {"MAIL", "RCPT", "."}) {
        TScriptedServer server({{"EHLO", "250 scripted"}, {"DATA", "354 go ahead"}, {step, ""}});
        TSmtpSettings s = Settings(server.Port(), TSmtpSecurity::None);
        s.StallTimeoutSeconds = 3;
        std::string text;
        EXPECT_EQ(TrySend(s, &text), TKind::Timeout) << step << ": " << text;
        EXPECT_EQ(text, "The server did not answer within 3 seconds") << step;
        EXPECT_LT(server.QuitWait().count(), 2.5) << step;
    }
}

// A server that took the mail but never answers QUIT: the send ends well after the short QUIT
// wait, not after the stall time (60 s here).
TEST_F(SmtpClient, ASilentQuitIsWaitedForBriefly) {
    TScriptedServer server({{"EHLO", "250 scripted"}, {"DATA", "354 go ahead"}, {"QUIT", ""}});
    TSmtpSettings s = Settings(server.Port(), TSmtpSecurity::None);
    s.StallTimeoutSeconds = 60;
    std::string text;
    EXPECT_EQ(TrySend(s, &text), std::nullopt) << text;
    const std::vector<std::string>& lines = server.Received();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "QUIT"), lines.end());
    EXPECT_LT(server.QuitWait().count(), 10.0);
}

// A refusal or a reply out of form comes with the server's words as they were.
TEST_F(SmtpClient, RefusalsCarryTheServersReplyVerbatim) {
    const struct {
        std::map<std::string, std::string> Script;
        TKind Kind;
        const char* Reply;
    } cases[] = {
        {{{"EHLO", "250 scripted"}, {"RCPT", "550 5.7.1 <mottagare@zorv.se>: Relay access denied"}},
         TKind::Refused,
         "550 5.7.1 <mottagare@zorv.se>: Relay access denied"},
        {{{"EHLO", "250 scripted"}, {"MAIL", "451-4.3.0 Try again later\r\n451 4.3.0 Queue full"}},
         TKind::Refused,
         "451-4.3.0 Try again later\n451 4.3.0 Queue full"},
        {{{"greeting", "554 5.3.2 Upptagen, försök senare"}},
         TKind::Refused,
         "554 5.3.2 Upptagen, försök senare"},
    };
    for (const auto& c : cases) {
        TScriptedServer server(c.Script);
        try {
            TSmtpClient(Settings(server.Port(), TSmtpSecurity::None)).Send(Message());
            ADD_FAILURE() << c.Reply;
        } catch (const ESmtpError& e) {
            EXPECT_EQ(e.Kind, c.Kind) << c.Reply;
            EXPECT_EQ(e.ServerReply, c.Reply) << e.what();
        }
        server.Received();
    }
    // A mail that went: no reply is kept as an error.
    TSmtpTestServer server(TMode::Plain, FCerts.get());
    EXPECT_EQ(TrySend(Settings(server.Port(), TSmtpSecurity::None)), std::nullopt);
}

// A server that greets and then sends a reply line every second but never ends its reply: it
// was connected and answers too slowly, which is what the error says (not "no connection").
// One that hangs up after the mail's data, before confirming it: the mail may not have been
// sent, and the error says that rather than the reading that failed.
TEST_F(SmtpClient, ASlowServerAndAHangUpAfterTheDataAreToldForWhatTheyAre) {
    {
        TScriptedServer server(std::map<std::string, std::string>{{"EHLO", "~250-still thinking"}});
        TSmtpSettings s = Settings(server.Port(), TSmtpSecurity::None);
        s.ConnectTimeoutSeconds = 3;
        std::string text;
        EXPECT_EQ(TrySend(s, &text), TKind::Slow) << text;
        EXPECT_EQ(text, "The server answers too slowly: no whole reply within 3 seconds");
        server.Received();
    }
    TScriptedServer server({{"EHLO", "250 scripted"}, {"DATA", "354 go ahead"}, {".", "!"}});
    try {
        TSmtpClient(Settings(server.Port(), TSmtpSecurity::None)).Send(Message());
        ADD_FAILURE() << "a mail went without the server's confirmation";
    } catch (const ESmtpError& e) {
        EXPECT_EQ(e.Kind, TKind::Unconfirmed) << e.what();
        EXPECT_TRUE(e.DataEnded);
    }
    const std::vector<std::string>& lines = server.Received();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "."), lines.end()); // the data had ended
}

// Abort from another thread while the server is silent (it took the connection and never
// greets, or stalls after the data): the send ends at once as Aborted, without waiting out the
// stall time (60 s here), and says whether the mail's data had ended.
TEST_F(SmtpClient, AbortWhileTheServerIsSilentEndsTheSendAtOnce) {
    const struct {
        std::map<std::string, std::string> Script;
        bool DataEnded;
    } cases[] = {
        {{{"greeting", ""}}, false},
        {{{"EHLO", "250 scripted"}, {"DATA", "354 go ahead"}, {".", ""}}, true},
    };
    for (const auto& c : cases) {
        TScriptedServer server(c.Script);
        TSmtpSettings s = Settings(server.Port(), TSmtpSecurity::None);
        s.StallTimeoutSeconds = 60;
        s.ConnectTimeoutSeconds = 60;
        TSmtpClient client(s);
        std::thread aborter([&] {
            // The server has the connection (and, in the second case, the data's end).
            while (!(c.DataEnded ? server.DataEnded() : server.Accepted()))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            client.Abort();
        });
        try {
            client.Send(Message());
            ADD_FAILURE() << "an aborted send went through";
        } catch (const ESmtpError& e) {
            EXPECT_EQ(e.Kind, TKind::Aborted) << e.what();
            EXPECT_EQ(e.DataEnded, c.DataEnded);
        }
        aborter.join();
        const std::vector<std::string>& lines = server.Received();
        EXPECT_EQ(std::find(lines.begin(), lines.end(), ".") != lines.end(), c.DataEnded);
    }
}
