// The options window: the bound keys written with OK, the security list's port, the data-folder
// change, the SMTP test against a real SMTP server, the password kept out of SysVar.ini, and
// "Skapa ny databas".
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "app/settings/SysVarManager.h"
#include "app/settings/frmOptions.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"
#include "tests/common/SmtpTestServer.h"

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Plays a user in the options window and checks what reaches SysVar.ini, the program-wide settings
// and the message boxes. Run queues a test's actions and then enters Execute, so those actions
// must end with a click on OK or Cancel or the window stays open. BoundCtrl finds a control by its
// settings key among all descendants, on whichever page it lies; type and key must both match, or
// it records a failure and returns null. The SMTP tests click the test button without running the
// window and read the logged messages. The database tests use a fixture with an open data module
// instead.
template <class T> T* BoundCtrl(QWidget& w, const std::string& field) {
    for (T* c : w.findChildren<T*>())
        if (c->Fieldname == field) return c;
    ADD_FAILURE() << "no control for " << field;
    return nullptr;
}

// Settings live in globals that outlast a test. ReadSysvar loads them again from this test's
// folder, but the mail password is not kept in SysVar.ini, so it has to be cleared by hand.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home.DataFolder());
        ReadSysvar();
        SYSVAR_Mail_SendPassword.clear();
    }
    // Clears the password afterwards too, so tests with other fixtures in the same process do not
    // inherit it.
    void TearDown() override { SYSVAR_Mail_SendPassword.clear(); }

    // Opens the window; `act` plays the user once it shows. The result of Execute.
    bool Run(const std::function<void(TfrmOptions&)>& act, bool& pathChanged) {
        TfrmOptions w(nullptr);
        // Queued before Execute, which does not return until the window closes; the timer fires
        // once its event loop runs. Capturing act and w by reference works because both outlive
        // that loop, and with w as context the call is dropped if the window goes first.
        QTimer::singleShot(0, &w, [&] { act(w); });
        return w.Execute(pathChanged);
    }
    // For tests that have no interest in the folder change; the flag is dropped.
    bool Run(const std::function<void(TfrmOptions&)>& act) {
        bool changed = false;
        return Run(act, changed);
    }
    // Raw text, so a test can compare the file as a whole or search it for something that must not
    // be there.
    std::string SysVarText() const { return apptest::ReadText(ProgDataPath + SysVarIni::File); }

    apptest::TTempHome home;
};

TEST_F(OptionsTest, OkWritesTheBoundKeysAndCancelNothing) {
    // The texts are copied while the window exists, since it is destroyed before Run returns, and
    // are compared afterwards.
    std::vector<std::string> pages;
    EXPECT_TRUE(Run([&](TfrmOptions& w) {
        for (int i = 0; i < w.lbPages->count(); ++i)
            pages.push_back(w.lbPages->item(i)->text().toStdString());
        EXPECT_EQ(w.edMailSMTPPort->text(), "25");
        EXPECT_FALSE(w.lblTestSMTP->isVisible());
        // Row 4 is the fifth entry, "Databas"; choosing it in the list has to bring up the
        // matching page.
        w.lbPages->setCurrentRow(4);
        EXPECT_EQ(w.PageControl->currentIndex(), TfrmOptions::tsPathDb);
        BoundCtrl<TSysVarEdit>(w, "Sender.Name")->setText("Berg AB");
        BoundCtrl<TSysVarEdit>(w, "Sender.PallregNo")->setText("4711");
        BoundCtrl<TSysVarCheckBox>(w, "Doc.SeekGoods")->setChecked(false);
        BoundCtrl<TSysVarSpinEdit>(w, "Doc.DecimalsSumVolume")->setValue(3);
        BoundCtrl<TSysVarComboBox>(w, "International.Language")->setCurrentIndex(0);
        w.edMailSMTPServer->setText("smtp.example.se");
        w.cbMailSMTPConnection->setCurrentIndex(2);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, and the
        // port follows that signal. The test therefore emits it; index 2 then gives the port 587
        // found in the file below.
        emit w.cbMailSMTPConnection->activated(2);
        w.btnOk->click();
    }));
    EXPECT_EQ(pages, (std::vector<std::string>{"Allmänt", "Dokument", "E-post", "Etikett",
                                               "Databas", "Zorvand", "CMR", "Följesedel"}));
    {
        TMyIniFile ini(ProgDataPath + SysVarIni::File);
        EXPECT_EQ(ini.Read(SysVarIni::SenderName), "Berg AB");
        EXPECT_EQ(ini.Read(SysVarIni::SenderPallregNo), "4711");
        EXPECT_FALSE(ini.Read(SysVarIni::DocSeekGoods));
        // This box was not touched. It shows that unticking Doc.SeekGoods did not switch off its
        // neighbour.
        EXPECT_TRUE(ini.Read(SysVarIni::DocSeekSender));
        EXPECT_EQ(ini.Read(SysVarIni::DocDecimalsSumVolume), 3);
        EXPECT_EQ(ini.Read(SysVarIni::Language), 0);
        EXPECT_EQ(ini.Read(SysVarIni::MailSmtpPort), "587");
    }
    // The program-wide settings were read again.
    EXPECT_EQ(SYSVAR_Mail_SendServer, "smtp.example.se");
    // The port is a text in the file and a number in the program-wide setting, so both forms are
    // checked.
    EXPECT_EQ(SYSVAR_Mail_SendPort, 587);
    EXPECT_EQ(SYSVAR_Mail_SendSecurity, 2);

    // Opened again the window shows what was stored; Cancel after edits writes nothing.
    const std::string before = SysVarText();
    EXPECT_FALSE(Run([&](TfrmOptions& w) {
        EXPECT_EQ(BoundCtrl<TSysVarEdit>(w, "Sender.Name")->text(), "Berg AB");
        EXPECT_EQ(w.cbMailSMTPConnection->currentIndex(), 2);
        BoundCtrl<TSysVarEdit>(w, "Sender.Name")->setText("Annan");
        w.btnCancel->click();
    }));
    EXPECT_EQ(SysVarText(), before);
}

// The language list shows the language in use: on a first start (no setting yet) Swedish, and
// English once that is stored.
TEST_F(OptionsTest, TheLanguageListShowsTheLanguageInUse) {
    // Both rounds use the same data folder. The first finds no setting, shows Svenska and stores
    // index 0; the second must show what the first one stored.
    for (const char* shown : {"Svenska", "English"}) {
        std::string listed;
        EXPECT_TRUE(Run([&](TfrmOptions& w) {
            auto* list = BoundCtrl<TSysVarComboBox>(w, "International.Language");
            listed = list->currentText().toStdString();
            list->setCurrentIndex(0); // English from now on
            w.btnOk->click();
        }));
        EXPECT_EQ(listed, shown);
    }
    // Emptying the file removes the stored language, and the globals change back only when it is
    // read again.
    apptest::WriteText(ProgDataPath + SysVarIni::File, "");
    ReadSysvar(); // Swedish again for the tests after this one
}

TEST_F(OptionsTest, SecurityChoicePutsItsPortAndATypedPortStays) {
    TfrmOptions w(nullptr);
    // The list returns to index 0 at the end, so the port must also go back from 587 to 25 and not
    // just move away from its default.
    for (const auto& [index, port] : {std::pair{0, "25"}, {1, "465"}, {2, "587"}, {0, "25"}}) {
        w.cbMailSMTPConnection->setCurrentIndex(index);
        emit w.cbMailSMTPConnection->activated(index);
        EXPECT_EQ(w.edMailSMTPPort->text().toStdString(), port) << index;
    }
    // The port is set by a choice in the list, not by an edit of the port field, so a typed value
    // is left alone.
    w.edMailSMTPPort->setText("2525");
    EXPECT_EQ(w.edMailSMTPPort->text(), "2525");
}

TEST_F(OptionsTest, DataFolderChangeIsReportedOnCanonicalPaths) {
    const std::string data = ProgDataPath; // ends in '/'
    // With the trailing slash, the first parent_path only drops the slash and the second goes up
    // one folder: /x/Data/ gives /x/Data and then /x.
    const std::string parent = fs::path(data).parent_path().parent_path().string();
    fs::create_directories(parent + "/Other");
    // The first three rows are spellings of the same folder. With /x/home/Data/ as the data
    // folder, the third is /x/home/Data/../home/../Data/, which leads back to it, so no change may
    // be reported. A plain comparison of texts would report one.
    struct {
        std::string Typed;
        bool Ok;
        bool Changed;
    } cases[] = {
        {data, true, false},
        {data.substr(0, data.size() - 1), true, false}, // no trailing '/'
        {data + "../" + fs::path(parent).filename().string() + "/../Data/", true, false},
        {parent + "/Other", false, false}, // Cancel
        {parent + "/DATA", true, true},    // other letter case: another folder
        {parent + "/Other", true, true},
    };
    for (const auto& c : cases) {
        // An accepted change moves both globals, so they are put back before the next row.
        ProgDocPath = ProgDataPath = data;
        // Starts as true, so the rows that expect false show that Execute sets the flag itself,
        // also on Cancel.
        bool changed = true;
        const bool ok = Run(
            [&](TfrmOptions& w) {
                EXPECT_EQ(w.edPathDb->text().toStdString(), data);
                EXPECT_FALSE(w.edPathDb->isEnabled());
                // setText would work on a disabled field too, so the enabling by the check box is
                // tested on its own, before and after the tick.
                w.cbPathDb->setChecked(true);
                EXPECT_TRUE(w.edPathDb->isEnabled() && w.btnPathDb->isEnabled());
                w.edPathDb->setText(QString::fromStdString(c.Typed));
                (c.Ok ? w.btnOk : w.btnCancel)->click();
            },
            changed);
        EXPECT_EQ(ok, c.Ok) << c.Typed;
        EXPECT_EQ(changed, c.Changed) << c.Typed;
        // A changed folder is taken as typed with a slash added, so /x/Other becomes /x/Other/. An
        // unchanged folder keeps its old spelling, however it was typed.
        const std::string expected = c.Changed ? c.Typed + "/" : data;
        EXPECT_EQ(ProgDataPath, expected) << c.Typed;
        EXPECT_EQ(ProgDocPath, ProgDataPath);
    }
}

TEST_F(OptionsTest, PasswordIsMaskedAndNeverStoredInSysVar) {
    const std::string password = "Hemligt-Ord-42";
    EXPECT_TRUE(Run([&](TfrmOptions& w) {
        EXPECT_EQ(w.edMailSMTPPassword->echoMode(), QLineEdit::Password);
        w.edMailSMTPServer->setText("smtp.invalid");
        w.cbMailSMTPLogin->setChecked(true);
        w.edMailSMTPAccount->setText("zv-options-test");
        w.edMailSMTPPassword->setText(QString::fromStdString(password));
        w.btnOk->click();
    }));
    const std::string text = SysVarText();
    // Shows that the login fields did reach the file, so the two absences checked next mean
    // something.
    EXPECT_NE(text.find("SendAccount=zv-options-test"), std::string::npos) << text;
    EXPECT_EQ(text.find(password), std::string::npos) << text;
    // Not even the key may appear: a line with an empty password would fail here as well.
    EXPECT_EQ(text.find("Password"), std::string::npos) << text;
    EXPECT_EQ(SYSVAR_Mail_SendPassword, password); // for the sends of this session
}

// The helper leaves the connection type at its default, which is unencrypted. It does not press
// OK, so the fields typed in are not saved by it.
class OptionsSmtpTest : public OptionsTest {
protected:
    // Runs the SMTP test with the given fields; the messages it showed.
    std::vector<std::string> Test(const std::string& server, const std::string& port,
                                  bool login = false, const std::string& account = "",
                                  const std::string& password = "") {
        apptest::TMessageLog log;
        TfrmOptions w(nullptr);
        w.edMailSMTPServer->setText(QString::fromStdString(server));
        w.edMailSMTPPort->setText(QString::fromStdString(port));
        w.cbMailSMTPLogin->setChecked(login);
        w.edMailSMTPAccount->setText(QString::fromStdString(account));
        w.edMailSMTPPassword->setText(QString::fromStdString(password));
        // The click returns when the test is over, so the log is complete when it is read below.
        w.btnTestSMTP->click();
        EXPECT_FALSE(w.lblTestSMTP->isVisible());
        return log.Messages;
    }
};

TEST_F(OptionsSmtpTest, ConnectsToARealServerAndReportsErrors) {
    smtp_test::TSmtpTestServer server(smtp_test::TSmtpTestServer::TMode::Plain, nullptr);
    const std::string port = std::to_string(server.Port());
    EXPECT_EQ(Test("127.0.0.1", port), std::vector<std::string>{"Anslutning är Ok"});
    // With the login box ticked the test checks what sending checks: a login over a plain
    // connection is refused, as sending refuses it, before anything reaches the server.
    EXPECT_EQ(Test("127.0.0.1", port, true, "zorv", "hemligt"),
              std::vector<std::string>{"Fel: Inloggning över en okrypterad förbindelse nekas: "
                                       "välj TLS eller STARTTLS."});
    // The first test did connect, and Events is still empty: it lists steps such as STARTTLS and
    // AUTH, as the TLS test below shows, and neither test got that far.
    EXPECT_EQ(server.Events(), "");
    EXPECT_TRUE(server.Mails().empty());

    const auto closed =
        Test("127.0.0.1", std::to_string(smtp_test::ClosedPort()), true, "zorv", "hemligt");
    ASSERT_EQ(closed.size(), 1u);
    // Only the beginning is compared, so the test does not depend on the wording of the error that
    // follows.
    EXPECT_EQ(closed[0].rfind("Fel: ", 0), 0u) << closed[0];
    EXPECT_EQ(closed[0].find("hemligt"), std::string::npos) << closed[0];
}

// Over STARTTLS the test logs in as sending would: a wrong password is told in our words with
// the server's reply; no mail is sent either way.
TEST_F(OptionsSmtpTest, LogsInOverTlsAsSendingDoes) {
    // The server is given a pointer to certs, so certs is declared first and destroyed last.
    smtp_test::TTestCerts certs;
    smtp_test::TSmtpTestServer server(smtp_test::TSmtpTestServer::TMode::StartTls, &certs, "zorv",
                                      "hemligt");
    // The test server's certificate comes from the test's own authority, which the client must be
    // told to accept before it will complete the TLS handshake. The setting is global and is
    // cleared at the end of the test.
    SYSVAR_Mail_CaFile = certs.Ca();
    const std::string port = std::to_string(server.Port());
    // The fixture's own helper does not set the connection type, so this variant does.
    auto test = [&](const std::string& password) {
        apptest::TMessageLog log;
        TfrmOptions w(nullptr);
        // Index 2 is STARTTLS. The port is filled in afterwards, so the choice cannot leave 587 in
        // place of the test server's port.
        w.cbMailSMTPConnection->setCurrentIndex(2);
        w.edMailSMTPServer->setText("127.0.0.1");
        w.edMailSMTPPort->setText(QString::fromStdString(port));
        w.cbMailSMTPLogin->setChecked(true);
        w.edMailSMTPAccount->setText("zorv");
        w.edMailSMTPPassword->setText(QString::fromStdString(password));
        w.btnTestSMTP->click();
        return log.Messages;
    };
    EXPECT_EQ(test("hemligt"), std::vector<std::string>{"Anslutning är Ok"});
    const auto refused = test("fel-lösen");
    ASSERT_EQ(refused.size(), 1u);
    // 535 is SMTP's reply code for rejected credentials. The server's text after it is not
    // compared.
    EXPECT_EQ(
        refused[0].rfind("Fel: Servern godtog inte konto och lösenord.\nServern svarade:\n535", 0),
        0u)
        << refused[0];
    EXPECT_EQ(refused[0].find("fel-lösen"), std::string::npos);
    // The runs appear in order, the right password first. Both go through STARTTLS before AUTH,
    // and tls=1 confirms that the login was sent over the encrypted connection.
    EXPECT_EQ(server.Events(), "STARTTLS\nAUTH ok tls=1\nSTARTTLS\nAUTH fail tls=1\n");
    EXPECT_TRUE(server.Mails().empty());
    SYSVAR_Mail_CaFile.clear();
}

TEST_F(OptionsSmtpTest, MissingFieldsAreReportedBeforeConnecting) {
    // Each row leaves out one needed field. Account and password are needed only with the login
    // box ticked: the plain test above succeeds with both empty.
    struct {
        std::string Server, Port;
        bool Login;
        std::string Account, Password, Message;
    } cases[] = {
        {"", "25", false, "", "", "Server namn saknas"},
        {"127.0.0.1", "", false, "", "", "Port saknas"},
        {"127.0.0.1", "25", true, "", "x", "Konto saknas"},
        {"127.0.0.1", "25", true, "zorv", "", "Lösenord saknas"},
    };
    // The list must hold this one message. Had the test gone on to connect, a result or an error
    // would have been logged as well.
    for (const auto& c : cases)
        EXPECT_EQ(Test(c.Server, c.Port, c.Login, c.Account, c.Password),
                  std::vector<std::string>{c.Message})
            << c.Message;
}

// "Skapa ny databas" on an open database.
class OptionsDbTest : public RegistersTest {};

// Goes through a declined question, a missing folder and a successful creation. The tables must be
// open after every one of them, so the rest of the program can go on working.
TEST_F(OptionsDbTest, NewDatabaseRefusedOrMissingFolderLeavesTheTablesOpen) {
    {
        TfrmOptions w(FDM.get());
        // FConfirm is the answer to the question that the button asks; false declines it.
        FConfirm = false;
        w.btnCreateDb->click();
        EXPECT_TRUE(FDM->FIsOpen);
        FConfirm = true;
        w.edPathDb->setText(QString::fromStdString(FTmp.path().toStdString() + "/Saknas"));
        w.btnCreateDb->click();
        EXPECT_TRUE(FDM->FIsOpen);
        // Calling back() on an empty vector is undefined, so the test ends here if no message was
        // shown.
        ASSERT_FALSE(FMessages.empty());
        EXPECT_EQ(FMessages.back(),
                  "Katalogen \"" + FTmp.path().toStdString() + "/Saknas/\" finns inte");
        // The missing folder is reported and not created on the user's behalf.
        EXPECT_FALSE(fs::exists(FTmp.path().toStdString() + "/Saknas"));
    }
    const std::string other = FTmp.path().toStdString() + "/Ny/";
    // Creation needs an existing folder, as the refusal above shows. FConfirm is still true from
    // there, so the question is accepted.
    fs::create_directories(other);
    TfrmOptions w(FDM.get());
    w.edPathDb->setText(QString::fromStdString(other));
    w.btnCreateDb->click();
    EXPECT_TRUE(FDM->FIsOpen);
    EXPECT_EQ(FMessages.back(), "Ny databas skapad");
    EXPECT_TRUE(fs::exists(other + "Receivers.dat"));
}

} // namespace
