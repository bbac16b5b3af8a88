// The main window's "E-post" on the waybill: the document's own PDF pages reach a real SMTP
// server over STARTTLS, and the mail is logged.
#include "app/documents/ZorvDocFactory.h"
#include "app/documents/frmSendEMail.h"
#include "app/frmMain.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/services/QvGDIServices.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"
#include "tests/common/SmtpTestServer.h"
#include "tests/platform/db/SqliteShell.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using smtp_test::TSmtpTestServer;

namespace {

std::string Source(const std::string& path) {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/" + path;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// SysVar.ini of a data folder whose mail goes to `server` over STARTTLS; `lastKind` is the
// document kind the main window opens with.
void WriteMailSettings(const std::string& data, const TSmtpTestServer& server,
                       const smtp_test::TTestCerts& certs, int lastKind) {
    apptest::WriteText(data + "SysVar.ini",
                       "[Doc]\nLast=" + std::to_string(lastKind) +
                           "\n[Sender]\nName=Åkeri Göteborg\n[Mail]\n"
                           "SenderAddress=avsandare@zorv.se\nSendServer=127.0.0.1\nSMTP_Port=" +
                           std::to_string(server.Port()) +
                           "\nSendSecurity=2\nCAFile=" + certs.Ca() + "\n");
}

} // namespace

TEST(MainSendMail, TheWaybillsPagesGoOutAsPdf) {
    QvGDIRegisterServices();
    smtp_test::TTestCerts certs;
    TSmtpTestServer server(TSmtpTestServer::TMode::StartTls, &certs);
    apptest::TTempHome home;
    apptest::TMessageLog log;
    const std::string data = home.DataFolder();
    fs::create_directories(data);
    fs::copy_file(Source("resources/templates/QvWaybill.svg"), data + "QvWaybill.svg");
    apptest::WriteText(data + "Zorvand.ini",
                       "[Nummerserie]\nFörsta=300000000\nAntal=1000\nNuvarande=300000000\n");
    WriteMailSettings(data, server, certs, 1);
    TfrmMain window(CreateZorvDoc);
    auto* view = window.findChild<TQvSVGImage*>("SVGImage");
    ASSERT_NE(view, nullptr);
    view->findChild<QLineEdit*>("edMotAdr1", Qt::FindDirectChildrenOnly)->setText("Mottagaren AB");

    RegistersTest::AnswerModal([](QDialog* dialog) {
        auto* w = qobject_cast<TfrmSendEMail*>(dialog);
        ASSERT_NE(w, nullptr);
        w->findChild<QLineEdit*>("edTo")->setText("Mottagaren AB <mottagare@zorv.se>");
        auto* pages = w->findChild<QListWidget*>("clbPages");
        ASSERT_EQ(pages->count(), 4);
        pages->item(1)->setCheckState(Qt::Unchecked);
        pages->item(3)->setCheckState(Qt::Unchecked);
        w->accept(); // the window closes itself once the mail is sent
    });
    window.findChild<QAction*>("acDocSendMail")->trigger();
    EXPECT_TRUE(log.Messages.empty()) << log.Messages.front();

    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    const auto& m = mails[0];
    EXPECT_EQ(server.Events(), "STARTTLS\nMAIL tls=1\nRCPT mottagare@zorv.se\n");
    EXPECT_NE(m.Headers().find("Subject: Zorvand 3000000012\n"), std::string::npos) << m.Headers();
    EXPECT_EQ(m.Parts(), "text/plain\t\napplication/pdf\tZorvand_1.pdf\n"
                         "application/pdf\tZorvand_3.pdf\n");
    for (const char* pdf : {"/Zorvand_1.pdf", "/Zorvand_3.pdf"}) {
        const std::string file = m.Folder + pdf;
        EXPECT_EQ(std::system(("qpdf --check '" + file + "' >/dev/null 2>&1").c_str()), 0);
        EXPECT_NE(Output("pdftotext '" + file + "' -").find("Mottagaren AB"), std::string::npos)
            << pdf;
    }
    EXPECT_NE(m.Body().find("Zorvand 3000000012"), std::string::npos) << m.Body();
    EXPECT_EQ(dbtest::SqliteOutput(data + "Mail.dat", "select Number, Status from Mail;"),
              "3000000012|1\n");
}

TEST(MainSendMail, TheCMRNotesNumberIsTheSameInSubjectLogAndFile) {
    QvGDIRegisterServices();
    smtp_test::TTestCerts certs;
    TSmtpTestServer server(TSmtpTestServer::TMode::StartTls, &certs);
    apptest::TTempHome home;
    apptest::TMessageLog log;
    const std::string data = home.DataFolder();
    fs::create_directories(data);
    fs::copy_file(Source("resources/templates/QvCMR.svg"), data + "QvCMR.svg");
    WriteMailSettings(data, server, certs, 2);
    TfrmMain window(CreateZorvDoc);
    auto* view = window.findChild<TQvSVGImage*>("SVGImage");
    ASSERT_NE(view, nullptr);
    auto* consignee = view->findChild<QLineEdit*>("ConsigneeAddr1", Qt::FindDirectChildrenOnly);
    ASSERT_NE(consignee, nullptr) << "the CMR note is not shown";
    consignee->setText("Mottagaren AB");

    RegistersTest::AnswerModal([](QDialog* dialog) {
        auto* w = qobject_cast<TfrmSendEMail*>(dialog);
        ASSERT_NE(w, nullptr);
        w->findChild<QLineEdit*>("edTo")->setText("mottagare@zorv.se");
        auto* pages = w->findChild<QListWidget*>("clbPages");
        ASSERT_EQ(pages->count(), 5);
        for (int i = 1; i < 5; ++i)
            pages->item(i)->setCheckState(Qt::Unchecked);
        w->accept();
    });
    window.findChild<QAction*>("acDocSendMail")->trigger();
    EXPECT_TRUE(log.Messages.empty()) << log.Messages.front();
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    const std::string logged = dbtest::SqliteOutput(data + "Mail.dat", "select Number from Mail;");
    ASSERT_EQ(logged.size(), 18u) << logged; // "CMR" + 14 digits + newline
    const std::string number = logged.substr(0, 17);
    EXPECT_NE(mails[0].Headers().find("Subject: CMR " + number + "\n"), std::string::npos)
        << mails[0].Headers();

    window.findChild<QAction*>("acDocSave")->trigger(); // saved after mailing: the mailed number
    EXPECT_TRUE(fs::exists(data + "CMR/" + number + ".xml")) << number;
}
