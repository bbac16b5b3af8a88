// The e-mail window against a real SMTP server on 127.0.0.1: the mail received, the Mail log
// row, the page choice, the refused connections and logins; and the password in the keyring.
#include "app/common/FreightLang.h"
#include "app/common/TemplateFiles.h"
#include "app/documents/frmSendEMail.h"
#include "app/settings/EmailTemplate.h"
#include "app/settings/MailPassword.h"
#include "app/settings/SmtpText.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/services/QvGDIServices.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"
#include "tests/common/SmtpTestServer.h"
#include "tests/platform/mail/ScriptedSmtpServer.h"
#include "tools/svg2pdf/Svg2Pdf.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

using smtp_test::TSmtpTestServer;
using TMode = TSmtpTestServer::TMode;

namespace {

const std::string kTemplate =
    "Hej!\n\nHär kommer {DocName} {DocNumber} från {SenderName}.\nMed vänliga hälsningar\n";

// One PDF per page, each from another drawing, so that a wrong page shows.
std::vector<QByteArray> PagePdfs() {
    QvGDIRegisterServices();
    const std::string dir = std::string(std::getenv("ZV_SOURCE_DIR")) + "/resources/templates/";
    std::vector<QByteArray> out;
    for (const char* svg :
         {"QvWaybill.svg", "QvCMR.svg", "QvDeliveryNote.svg", "Label130100E.svg"}) {
        std::string pdf;
        std::vector<std::string> messages;
        EXPECT_TRUE(SvgToPdf({dir + svg}, pdf, messages));
        out.push_back(QByteArray::fromStdString(pdf));
    }
    return out;
}

bool QpdfCheck(const std::string& file) {
    return std::system(("qpdf --check '" + file + "' >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

class SendEMailTest : public RegistersTest {
protected:
    static void SetUpTestSuite() {
        FCerts = std::make_unique<smtp_test::TTestCerts>();
        FPdfs = PagePdfs();
    }
    static void TearDownTestSuite() { FCerts.reset(); }

    void SetUp() override {
        RegistersTest::SetUp();
        ProgDocPath = ProgDataPath = FDir;
        apptest::WriteText(FDir + "email_template.txt", kTemplate);
        apptest::WriteText(FDir + "SysVar.ini", "[Sender]\nName=Åkeri Göteborg\n");
        SYSVAR_Mail_SenderAddress = "avsandare@zorv.se";
        SYSVAR_Mail_SenderName = "Åkeri Göteborg AB";
        SYSVAR_Mail_SendServer = "127.0.0.1";
        SYSVAR_Mail_SendSecurity = 0;
        SYSVAR_Mail_SendAuth = false;
        SYSVAR_Mail_SendAccount = "zorv";
        SYSVAR_Mail_SendPassword.clear();
        // Where a desktop keyring answers, no password of an earlier run may answer for the test.
        mailpw::DeleteKeyring(mailpw::KeyringKey("zorv", "127.0.0.1"));
        SYSVAR_Mail_CaFile = FCerts->Ca();
        FOldPrompt = mailpw::SetPasswordPromptHook([this](const std::string&) {
            ++FPrompts;
            if (FReenter) FReenter->accept(); // a second OK while the password is asked
            return FPromptAnswer;
        });
    }
    void TearDown() override {
        mailpw::SetPasswordPromptHook(std::move(FOldPrompt));
        SYSVAR_Mail_SendPassword.clear();
        mailpw::DeleteKeyring(mailpw::KeyringKey("zorv", "127.0.0.1"));
        RegistersTest::TearDown();
    }

    // A window over four pages, its recipient set, ready for OK.
    std::unique_ptr<TfrmSendEMail> Window(int port, const std::string& to = "mottagare@zorv.se") {
        SYSVAR_Mail_SendPort = port;
        auto w = std::make_unique<TfrmSendEMail>(*FDM);
        w->Prepare({"Sida 1", "Sida 2", "Sida 3", "Sida 4"}, FPdfs, "Zorvand", "4711",
                   FDir + "SysVar.ini");
        SetText(w.get(), "edTo", to);
        return w;
    }
    // Presses OK and lets the event loop run until the send has ended.
    static void PressOk(TfrmSendEMail& w) {
        w.accept();
        for (int i = 0; i < 12000 && w.Sending(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(w.Sending());
    }
    void Check(TfrmSendEMail& w, int page, bool checked) {
        w.findChild<QListWidget*>("clbPages")
            ->item(page)
            ->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    std::string MailRows() const {
        return Sql("Mail.dat", "select Number, [To], Subject, Status from Mail;");
    }

    static inline std::unique_ptr<smtp_test::TTestCerts> FCerts;
    static inline std::vector<QByteArray> FPdfs;
    mailpw::TPasswordPromptHook FOldPrompt;
    std::optional<std::string> FPromptAnswer = "hemligt";
    int FPrompts = 0;
    TfrmSendEMail* FReenter = nullptr;
};

TEST(SendEMail, SplitNameAddress) {
    const struct {
        const char* text;
        const char* name;
        const char* address;
    } cases[] = {
        {"Kalle Anka <kalle@anka.se>", "Kalle Anka", "kalle@anka.se"},
        {"\"Anka, Kalle\" <kalle@anka.se>", "Anka, Kalle", "kalle@anka.se"},
        {"kalle@anka.se (Kalle Anka)", "Kalle Anka", "kalle@anka.se"},
        {"kalle@anka.se", "", "kalle@anka.se"},
        {"Kalle Anka", "Kalle Anka", ""},
        {"Kalle >x< Anka", "Kalle >x", ""}, // the closing mark first: no address
    };
    for (const auto& c : cases) {
        std::string name, address;
        SplitNameAddress(c.text, name, address);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
    }
}

// Every state of the client has its status text (Swedish only).
TEST(SendEMail, EveryClientStatusHasItsText) {
    using S = mail::TSmtpStatus;
    const std::pair<S, const char*> cases[] = {
        {S::Resolving, "Söker värd..."},
        {S::Connecting, "Ansluter..."},
        {S::Connected, "Ansluten"},
        {S::Transfer, "Sänder..."},
        {S::Disconnecting, "Kopplar ner..."},
        {S::Disconnected, "Nedkopplad"},
        {S::Ready, "Klar"},
        {S::Aborted, "Avbruten"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(SmtpStatusText(status), text);
}

TEST_F(SendEMailTest, PlainSendOfPagesOneAndThree) {
    TSmtpTestServer server(TMode::Plain, FCerts.get(), "", "", 0.5);
    auto w = Window(server.Port());
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("Editor")->toPlainText().toStdString(),
              "Hej!\n\nHär kommer Zorvand 4711 från Åkeri Göteborg.\nMed vänliga hälsningar\n");
    Check(*w, 1, false);
    Check(*w, 3, false);
    w->accept();
    // The server holds the data half a second: the window stays responsive and cannot be sent
    // again meanwhile; only "Avbryt" stays enabled.
    ASSERT_TRUE(w->Sending());
    EXPECT_FALSE(w->findChild<QPushButton*>("btnOk")->isEnabled());
    EXPECT_TRUE(w->findChild<QPushButton*>("btnCancel")->isEnabled());
    PressOk(*w); // a second OK while sending does nothing
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(FMessages.empty()) << FMessages[0];

    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    const auto& m = mails[0];
    EXPECT_EQ(m.Envelope(), "from avsandare@zorv.se\nrcpt mottagare@zorv.se\ntls 0\nauth -\n");
    EXPECT_NE(m.Headers().find("Subject: Zorvand 4711\n"), std::string::npos);
    // The sender's name of the e-mail settings goes with the address.
    EXPECT_NE(m.Headers().find("From: Åkeri Göteborg AB <avsandare@zorv.se>\n"), std::string::npos)
        << m.Headers();
    EXPECT_EQ(m.Body(), "Hej!\n\nHär kommer Zorvand 4711 från Åkeri Göteborg.\nMed vänliga "
                        "hälsningar\n");
    EXPECT_EQ(m.Parts(), "text/plain\t\napplication/pdf\tZorvand_1.pdf\n"
                         "application/pdf\tZorvand_3.pdf\n");
    EXPECT_EQ(m.File("Zorvand_1.pdf"), FPdfs[0].toStdString());
    EXPECT_EQ(m.File("Zorvand_3.pdf"), FPdfs[2].toStdString());
    EXPECT_TRUE(QpdfCheck(m.Folder + "/Zorvand_1.pdf"));
    EXPECT_TRUE(QpdfCheck(m.Folder + "/Zorvand_3.pdf"));

    EXPECT_EQ(MailRows(), "4711|mottagare@zorv.se|Zorvand 4711|1\n");
    EXPECT_NE(apptest::ReadText(FDir + "SysVar.ini").find("IncludePages=0:1;1:0;2:1;3:0;"),
              std::string::npos);
    // The next window lists the mail and keeps the page choice.
    auto next = Window(server.Port());
    auto* list = next->findChild<TQvFMXListView*>("lvMails");
    ASSERT_EQ(list->Rows().Count(), 1);
    EXPECT_EQ(list->Rows()[0]->GetText(1), "mottagare@zorv.se");
    EXPECT_EQ(next->findChild<QListWidget*>("clbPages")->item(1)->checkState(), Qt::Unchecked);
}

// The waybill's longest page name reads whole in the page list, with no sideways scrolling.
TEST_F(SendEMailTest, PageNamesShowWhole) {
    TfrmSendEMail w(*FDM);
    w.Prepare({"1, Transportinstruktioner", "2, Transportföretagets utlämningskvitto",
               "3, Mottagarens blad", "4, Avsändarens blad"},
              FPdfs, "Zorvand", "4711", FDir + "SysVar.ini");
    w.show();
    QCoreApplication::processEvents();
    auto* pages = w.findChild<QListWidget*>("clbPages");
    pages->doItemsLayout();
    EXPECT_EQ(pages->horizontalScrollBar()->maximum(), 0);
}

// Every caption reads whole in both languages.
TEST_F(SendEMailTest, CaptionsFitTheirLabels) {
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        const TQvFreightLang old = G_CurrLang;
        G_CurrLang = lang;
        TfrmSendEMail w(*FDM);
        w.Prepare({"Sida 1"}, {FPdfs[0]}, "Zorvand", "4711", FDir + "SysVar.ini");
        G_CurrLang = old;
        EXPECT_EQ(apptest::ClippedLabels(w), std::vector<std::string>{}) << lang;
    }
}

TEST_F(SendEMailTest, TlsAndStartTlsWithLogin) {
    SYSVAR_Mail_SendAuth = true;
    for (int security : {1, 2}) {
        SYSVAR_Mail_SendSecurity = security;
        TSmtpTestServer server(security == 1 ? TMode::Tls : TMode::StartTls, FCerts.get(), "zorv",
                               "hemligt");
        auto w = Window(server.Port());
        FReenter = w.get();
        PressOk(*w);
        FReenter = nullptr;
        EXPECT_EQ(w->result(), QDialog::Accepted) << (FMessages.empty() ? "" : FMessages.back());
        EXPECT_EQ(server.Mails().size(), 1u);
        EXPECT_EQ(server.Events(), std::string(security == 2 ? "STARTTLS\n" : "") +
                                       "AUTH ok tls=1\nMAIL tls=1\nRCPT mottagare@zorv.se\n");
    }
    EXPECT_EQ(FPrompts, 1); // asked once, then kept in memory
    // The password is in no file of the data folder.
    for (const auto& f : std::filesystem::recursive_directory_iterator(FDir)) {
        if (!f.is_regular_file()) continue;
        EXPECT_EQ(apptest::ReadText(f.path().string()).find("hemligt"), std::string::npos)
            << f.path();
    }
}

TEST_F(SendEMailTest, FailuresKeepTheWindowOpenAndLogNothing) {
    struct {
        TMode mode;
        int security;
        bool auth;
        std::string ca;
        const char* reason;
    } const cases[] = {
        {TMode::Tls, 1, false, FCerts->OtherCa(), "Ingen säker förbindelse med servern 127.0.0.1:"},
        // Our own text, then the server's reply as it came.
        {TMode::StartTls, 2, true, FCerts->Ca(),
         "Servern godtog inte konto och lösenord.\nServern svarade:\n535 "},
        {TMode::Tls, 1, true, FCerts->Ca(), "Servern godtog inte konto och lösenord."},
    };
    FPromptAnswer = "fel-lösen";
    for (const auto& c : cases) {
        SYSVAR_Mail_SendSecurity = c.security;
        SYSVAR_Mail_SendAuth = c.auth;
        SYSVAR_Mail_CaFile = c.ca;
        TSmtpTestServer server(c.mode, FCerts.get(), "zorv", "hemligt");
        auto w = Window(server.Port());
        FMessages.clear();
        PressOk(*w);
        EXPECT_NE(w->result(), QDialog::Accepted);
        ASSERT_EQ(FMessages.size(), 1u);
        EXPECT_TRUE(FMessages[0].starts_with("FEL. Kunde ej skicka e-post.\n")) << FMessages[0];
        EXPECT_NE(FMessages[0].find(c.reason), std::string::npos) << FMessages[0];
        EXPECT_EQ(FMessages[0].find("fel-lösen"), std::string::npos);
        EXPECT_TRUE(server.Mails().empty());
        EXPECT_TRUE(w->findChild<QPushButton*>("btnOk")->isEnabled());
        EXPECT_EQ(Text(w.get(), "edTo"), "mottagare@zorv.se"); // the entries stay
    }
    EXPECT_TRUE(SYSVAR_Mail_SendPassword.empty()); // a refused password is forgotten
    // Nothing listening: the reason is the connection's.
    SYSVAR_Mail_SendSecurity = 0;
    SYSVAR_Mail_SendAuth = false;
    int port;
    {
        TSmtpTestServer gone(TMode::Plain, FCerts.get());
        port = gone.Port();
    }
    auto w = Window(port);
    FMessages.clear();
    PressOk(*w);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_NE(
        FMessages[0].find("Ingen kontakt med servern 127.0.0.1:" + std::to_string(port) + "."),
        std::string::npos)
        << FMessages[0];
    EXPECT_EQ(MailRows(), "");
}

TEST_F(SendEMailTest, RefusedBeforeConnecting) {
    TSmtpTestServer server(TMode::Plain, FCerts.get(), "zorv", "hemligt");
    // Login over plain text: a clear message, no password asked, nothing sent.
    SYSVAR_Mail_SendAuth = true;
    auto w = Window(server.Port());
    w->accept();
    EXPECT_FALSE(w->Sending());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_NE(FMessages[0].find("okrypterad"), std::string::npos) << FMessages[0];
    EXPECT_EQ(FPrompts, 0);
    SYSVAR_Mail_SendAuth = false;
    // No server; then an empty subject.
    SYSVAR_Mail_SendServer = " ";
    w->accept();
    EXPECT_EQ(FMessages.back(), "Server för utgående e-post ej angiven");
    SYSVAR_Mail_SendServer = "127.0.0.1";
    SetText(w.get(), "edSubject", "  ");
    w->accept();
    EXPECT_EQ(FMessages.back(), "Uppgift saknas");
    EXPECT_FALSE(w->Sending());
    EXPECT_EQ(server.Events(), "");
}

TEST_F(SendEMailTest, ReceiverNameCannotAddRecipients) {
    TSmtpTestServer server(TMode::Plain, FCerts.get());
    auto w = Window(server.Port(), "Kalle\r\nBcc: x@y <mottagare@zorv.se>");
    PressOk(*w);
    ASSERT_EQ(server.Mails().size(), 1u);
    EXPECT_EQ(server.Mails()[0].Headers().find("\nBcc:"), std::string::npos);
    EXPECT_EQ(server.Events(), "MAIL tls=0\nRCPT mottagare@zorv.se\n");
}

TEST_F(SendEMailTest, ClosingDuringASendAbortsAndJoins) {
    TSmtpTestServer server(TMode::Plain, FCerts.get(), "", "", 30);
    auto w = Window(server.Port());
    w->accept();
    ASSERT_TRUE(w->Sending());
    w.reset(); // aborts the transfer and waits for the worker
    // The server holds its answer to the data for 30 s and stores the mail just before it
    // answers, and the client's stall time is longer: a window that waited the transfer out
    // instead of aborting it would find the mail stored by now.
    EXPECT_TRUE(server.Mails().empty());
    EXPECT_EQ(MailRows(), "");
}

// The keyring: runs with a keyring under dbus-run-session in an entry of its own
// (test_documents_keyring, which sets ZV_REQUIRE_KEYRING; test_documents leaves it out); run by
// hand, it is skipped when no keyring answers.
TEST(Keyring, PasswordLivesInTheKeyringOnly) {
    const std::string key = mailpw::KeyringKey("zorv", "smtp.test.invalid");
    std::string password;
    mailpw::DeleteKeyring(key);
    if (mailpw::ReadKeyring(key, password) == mailpw::TKeyringResult::NoKeyring) {
        if (std::getenv("ZV_REQUIRE_KEYRING")) FAIL() << "no keyring answers";
        GTEST_SKIP() << "no keyring answers";
    }
    int prompts = 0;
    auto old = mailpw::SetPasswordPromptHook([&](const std::string&) {
        ++prompts;
        return std::optional<std::string>("Lösen-ord 1");
    });
    SYSVAR_Mail_SendPassword.clear();
    EXPECT_EQ(mailpw::SendPassword("zorv", "smtp.test.invalid"), "Lösen-ord 1");
    EXPECT_EQ(mailpw::ReadKeyring(key, password), mailpw::TKeyringResult::Found);
    EXPECT_EQ(password, "Lösen-ord 1");
    SYSVAR_Mail_SendPassword.clear(); // as after a restart
    EXPECT_EQ(mailpw::SendPassword("zorv", "smtp.test.invalid"), "Lösen-ord 1");
    EXPECT_EQ(prompts, 1);
    mailpw::ForgetSendPassword("zorv", "smtp.test.invalid");
    EXPECT_EQ(mailpw::ReadKeyring(key, password), mailpw::TKeyringResult::NotFound);
    EXPECT_TRUE(SYSVAR_Mail_SendPassword.empty());
    mailpw::SetPasswordPromptHook(std::move(old));
}

TEST(Keyring, WithoutKeyringThePasswordIsAskedAndKeptInMemory) {
    if (std::getenv("ZV_REQUIRE_KEYRING")) GTEST_SKIP() << "a keyring runs here";
    const std::string key = mailpw::KeyringKey("zorv", "nokeyring.invalid");
    std::string password;
    if (mailpw::ReadKeyring(key, password) != mailpw::TKeyringResult::NoKeyring)
        GTEST_SKIP() << "a keyring answers here";
    int prompts = 0;
    auto old = mailpw::SetPasswordPromptHook([&](const std::string&) {
        ++prompts;
        return prompts == 1 ? std::nullopt : std::optional<std::string>("minne");
    });
    SYSVAR_Mail_SendPassword.clear();
    EXPECT_EQ(mailpw::SendPassword("zorv", "nokeyring.invalid"), std::nullopt); // cancelled
    EXPECT_EQ(mailpw::SendPassword("zorv", "nokeyring.invalid"), "minne");
    EXPECT_EQ(mailpw::SendPassword("zorv", "nokeyring.invalid"), "minne");
    EXPECT_EQ(prompts, 2);
    SYSVAR_Mail_SendPassword.clear();
    mailpw::SetPasswordPromptHook(std::move(old));
}

// The subject and the plain body line name a document once: a number that begins with the
// kind's name stands alone ("CMR2026…", not "CMR CMR2026…"). In English the carried Swedish
// template gives way to its English counterpart with the same greeting and signature (the plain
// line without a template); a template of the user's own stays in either language.
TEST_F(SendEMailTest, SubjectAndBodyNameTheDocumentOnceInTheChosenLanguage) {
    const struct {
        const char *Name, *Number, *Title;
    } titles[] = {{"CMR", "CMR20260314-0001", "CMR20260314-0001"},
                  {"Zorvand", "4711", "Zorvand 4711"},
                  {"Waybill", "4711", "Waybill 4711"},
                  {"Följesedel", "F-12", "Följesedel F-12"}};
    for (const auto& t : titles)
        EXPECT_EQ(MailDocTitle(t.Name, t.Number), t.Title) << t.Name;

    const std::string carried = CarriedFileText("email_template.txt");
    const struct {
        TQvFreightLang Lang;
        std::string Template, Name, Number, Body, Subject;
    } cases[] = {
        {qflENG, carried, "Waybill", "4711",
         "Hello,\n\nHere is Waybill 4711 from Åkeri Göteborg.\nThe document is attached as a "
         "PDF.\n\nKind regards\nÅkeri Göteborg\n",
         "Waybill 4711"},
        {qflENG, carried, "CMR", "CMR20260314-0001",
         "Hello,\n\nHere is CMR20260314-0001 from Åkeri Göteborg.\nThe document is attached as "
         "a PDF.\n\nKind regards\nÅkeri Göteborg\n",
         "CMR20260314-0001"},
        {qflENG, "", "Waybill", "4711", "Waybill 4711 from Åkeri Göteborg", "Waybill 4711"},
        {qflENG, "Hello, {DocName} {DocNumber}.\n", "Waybill", "4711", "Hello, Waybill 4711.\n",
         "Waybill 4711"},
        {qflSVE, carried, "CMR", "CMR20260314-0001",
         "Hej!\n\nHär kommer CMR20260314-0001 från Åkeri Göteborg.\nDokumentet finns bifogat "
         "som PDF.\n\nMed vänliga hälsningar\nÅkeri Göteborg\n",
         "CMR20260314-0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        std::filesystem::remove(FDir + "email_template.txt");
        if (!c.Template.empty()) apptest::WriteText(FDir + "email_template.txt", c.Template);
        G_CurrLang = c.Lang;
        TfrmSendEMail w(*FDM);
        w.Prepare({"Sida 1"}, {FPdfs[0]}, c.Name, c.Number, FDir + "SysVar.ini");
        G_CurrLang = qflSVE;
        EXPECT_EQ(w.findChild<QPlainTextEdit*>("Editor")->toPlainText().toStdString(), c.Body);
        EXPECT_EQ(w.findChild<QLineEdit*>("edSubject")->text().toStdString(), c.Subject);
    }
}

// "Avbryt" while the server is silent (it took the connection and never greets, with a minute
// of stall time): the send ends at once, nothing reached the server, the window stays open with
// what was entered and says beside its buttons that nothing was sent, in the interface
// language; no mail is logged. The status never covers the list of sent mails.
TEST_F(SendEMailTest, AvbrytCancelsASendToASilentServerAtOnce) {
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        G_CurrLang = lang;
        FMessages.clear();
        smtp_test::TScriptedServer server(std::map<std::string, std::string>{{"greeting", ""}});
        auto w = Window(server.Port());
        w->show();
        w->accept();
        ASSERT_TRUE(w->Sending());
        for (int i = 0; i < 3000 && !server.Accepted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QCoreApplication::processEvents();
        auto* cancel = w->findChild<QPushButton*>("btnCancel");
        ASSERT_TRUE(cancel->isEnabled());
        cancel->click();
        // Ended by the cancel, not by the 60 s stall time: the loop gives up long before.
        for (int i = 0; i < 2000 && w->Sending(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(w->Sending());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(FMessages.empty()) << FMessages[0];
        auto* status = w->findChild<QLabel*>("lblStatus");
        EXPECT_EQ(status->text().toStdString(),
                  lang == qflSVE ? "Avbrutet. Inget skickades." : "Cancelled. Nothing was sent.");
        EXPECT_FALSE(status->geometry().intersects(w->findChild<QWidget*>("lvMails")->geometry()));
        EXPECT_EQ(Text(w.get(), "edTo"), "mottagare@zorv.se");
        EXPECT_TRUE(w->findChild<QPushButton*>("btnOk")->isEnabled());
        const std::vector<std::string>& lines = server.Received();
        EXPECT_TRUE(lines.empty()) << lines[0];
        EXPECT_EQ(MailRows(), "");
        // Avbryt once more closes the window.
        cancel->click();
        EXPECT_FALSE(w->isVisible());
    }
    G_CurrLang = qflSVE;
}

// The fake server that hangs up after the mail's data, before confirming it: the window says
// so and that the mail may not have been sent, in the interface language (not the reading
// that failed), and logs no mail.
TEST_F(SendEMailTest, AHangUpAfterTheDataIsToldPlainly) {
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        G_CurrLang = lang;
        smtp_test::TScriptedServer server(
            {{"EHLO", "250 scripted"}, {"DATA", "354 go ahead"}, {".", "!"}});
        auto w = Window(server.Port());
        FMessages.clear();
        PressOk(*w);
        ASSERT_EQ(FMessages.size(), 1u);
        const std::string said =
            "127.0.0.1:" + std::to_string(server.Port()) +
            (lang == qflSVE ? " stängde förbindelsen innan den bekräftade brevet, så brevet "
                              "kanske inte har skickats."
                            : " closed the connection before confirming the mail, so the mail "
                              "may not have been sent.");
        EXPECT_NE(FMessages[0].find(said), std::string::npos) << FMessages[0];
        EXPECT_EQ(FMessages[0].find("errno"), std::string::npos) << FMessages[0];
        EXPECT_EQ(MailRows(), "");
        server.Received();
    }
    G_CurrLang = qflSVE;
}

// What the window says for each way a send can end without a confirmed mail, in both
// languages: a server that answers too slowly (it was connected), a connection that ended after
// the data, and a cancel before and after the data ended.
TEST(SmtpErrorText, UnfinishedSendsSayWhatIsKnown) {
    using TKind = mail::ESmtpError::TKind;
    mail::TSmtpSettings s;
    s.Host = "smtp.zorv.se";
    s.Port = 587;
    const struct {
        TKind Kind;
        bool DataEnded;
        const char* Sve;
        const char* Eng;
    } cases[] = {
        {TKind::Slow, false,
         "Servern smtp.zorv.se:587 svarar för långsamt: den hann inte svara färdigt inom 30 "
         "sekunder.",
         "The server smtp.zorv.se:587 answers too slowly: it did not finish its answer within 30 "
         "seconds."},
        {TKind::Unconfirmed, true,
         "Servern smtp.zorv.se:587 stängde förbindelsen innan den bekräftade brevet, så brevet "
         "kanske inte har skickats. Fråga mottagaren innan du skickar det igen.",
         "The server smtp.zorv.se:587 closed the connection before confirming the mail, so the "
         "mail may not have been sent. Ask the recipient before you send it again."},
        {TKind::Aborted, false, "Avbrutet. Inget skickades.", "Cancelled. Nothing was sent."},
        {TKind::Aborted, true,
         "Avbrutet sedan hela brevet lämnats till servern, så brevet kan ha skickats. Fråga "
         "mottagaren innan du skickar det igen.",
         "Cancelled after the whole mail was handed to the server, so the mail may have been "
         "sent. Ask the recipient before you send it again."},
    };
    for (const auto& c : cases) {
        mail::ESmtpError e(c.Kind, "detail");
        e.WaitedSeconds = 30;
        e.DataEnded = c.DataEnded;
        for (TQvFreightLang lang : {qflSVE, qflENG}) {
            G_CurrLang = lang;
            EXPECT_EQ(SmtpErrorText(e, s), lang == qflSVE ? c.Sve : c.Eng);
        }
    }
    G_CurrLang = qflSVE;
}

// A silent server is told by the configured time that ran out, in the interface language.
TEST(SmtpErrorText, ASilentServerIsToldByTheTimeWaited) {
    mail::ESmtpError e(mail::ESmtpError::TKind::Timeout,
                       "The server did not answer within 45 seconds");
    e.WaitedSeconds = 45;
    mail::TSmtpSettings s;
    s.Host = "smtp.zorv.se";
    s.Port = 587;
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        G_CurrLang = lang;
        EXPECT_EQ(SmtpErrorText(e, s),
                  lang == qflSVE ? "Servern smtp.zorv.se:587 svarade inte inom 45 sekunder."
                                 : "The server smtp.zorv.se:587 did not answer within 45 "
                                   "seconds.");
    }
    G_CurrLang = qflSVE;
}
