// The main window's "E-post" on the waybill: the document's own PDF pages reach a real SMTP
// server over STARTTLS, and the mail is logged.
#include "app/documents/ZorvDocFactory.h"
#include "app/documents/frmSendEMail.h"
#include "app/shell/frmMain.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/gui/FileDialogs.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"
#include "tests/common/SmtpTestServer.h"
#include "tests/graphics/pdf/PdfTestUtil.h"
#include "tests/platform/db/SqliteShell.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using smtp_test::TSmtpTestServer;

namespace {

using apptest::SourceFile;
using zvpdftest::RunTool;

// A data folder whose mail goes to a test server over STARTTLS, and the main window on it.
class MainSendMail : public ::testing::Test {
protected:
    void SetUp() override {
        QvGDIRegisterServices();
        fs::create_directories(FData);
    }
    // Opens the main window with the document kind `lastKind` on the carried template `file`.
    TfrmMain& Open(const char* file, int lastKind) {
        fs::copy_file(SourceFile(std::string("resources/templates/") + file), FData + file);
        apptest::WriteText(FData + "SysVar.ini",
                           "[Doc]\nLast=" + std::to_string(lastKind) +
                               "\n[Sender]\nName=Åkeri Göteborg\n[Mail]\n"
                               "SenderAddress=avsandare@zorv.se\nSendServer=127.0.0.1\nSMTP_Port=" +
                               std::to_string(FServer.Port()) +
                               "\nSendSecurity=2\nCAFile=" + FCerts.Ca() + "\n");
        FWindow = std::make_unique<TfrmMain>(CreateZorvDoc);
        return *FWindow;
    }
    // A live field of the shown document.
    QLineEdit* Field(const char* name) const {
        auto* view = FWindow->findChild<TQvSVGImage*>("SVGImage");
        return view ? view->findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly) : nullptr;
    }
    // "E-post" with the mail window answered by `answer`; the one mail the server took.
    smtp_test::TReceivedMail Send(const std::function<void(TfrmSendEMail&)>& answer) {
        RegistersTest::AnswerModal([answer](QDialog* dialog) {
            auto* w = qobject_cast<TfrmSendEMail*>(dialog);
            ASSERT_NE(w, nullptr);
            answer(*w);
            w->accept(); // the window closes itself once the mail is sent
        });
        FWindow->findChild<QAction*>("acDocSendMail")->trigger();
        EXPECT_TRUE(FLog.Messages.empty()) << FLog.Messages.front();
        const auto mails = FServer.Mails();
        EXPECT_EQ(mails.size(), 1u);
        return mails.empty() ? smtp_test::TReceivedMail{} : mails[0];
    }

    smtp_test::TTestCerts FCerts;
    TSmtpTestServer FServer{TSmtpTestServer::TMode::StartTls, &FCerts};
    apptest::TTempHome FHome;
    apptest::TMessageLog FLog;
    const std::string FData = FHome.DataFolder();
    std::unique_ptr<TfrmMain> FWindow;
};

} // namespace

TEST_F(MainSendMail, TheWaybillsPagesGoOutAsPdf) {
    apptest::WriteText(FData + "Zorvand.ini",
                       "[Nummerserie]\nFörsta=300000000\nAntal=1000\nNuvarande=300000000\n");
    Open("QvWaybill.svg", 1);
    ASSERT_NE(Field("edMotAdr1"), nullptr);
    Field("edMotAdr1")->setText("Mottagaren AB");

    const auto m = Send([](TfrmSendEMail& w) {
        w.findChild<QLineEdit*>("edTo")->setText("Mottagaren AB <mottagare@zorv.se>");
        auto* pages = w.findChild<QListWidget*>("clbPages");
        ASSERT_EQ(pages->count(), 4);
        pages->item(1)->setCheckState(Qt::Unchecked);
        pages->item(3)->setCheckState(Qt::Unchecked);
    });
    EXPECT_EQ(FServer.Events(), "STARTTLS\nMAIL tls=1\nRCPT mottagare@zorv.se\n");
    EXPECT_NE(m.Headers().find("Subject: Zorvand 3000000012\n"), std::string::npos) << m.Headers();
    EXPECT_EQ(m.Parts(), "text/plain\t\napplication/pdf\tZorvand_1.pdf\n"
                         "application/pdf\tZorvand_3.pdf\n");
    for (const char* pdf : {"/Zorvand_1.pdf", "/Zorvand_3.pdf"}) {
        const std::string file = m.Folder + pdf;
        EXPECT_EQ(std::system(("qpdf --check '" + file + "' >/dev/null 2>&1").c_str()), 0);
        EXPECT_NE(RunTool("pdftotext '" + file + "' -").Out.find("Mottagaren AB"),
                  std::string::npos)
            << pdf;
    }
    EXPECT_NE(m.Body().find("Zorvand 3000000012"), std::string::npos) << m.Body();
    EXPECT_EQ(dbtest::SqliteOutput(FData + "Mail.dat", "select Number, Status from Mail;"),
              "3000000012|1\n");
}

TEST_F(MainSendMail, TheCMRNotesNumberIsTheSameInSubjectLogAndFile) {
    Open("QvCMR.svg", 2);
    ASSERT_NE(Field("ConsigneeAddr1"), nullptr) << "the CMR note is not shown";
    Field("ConsigneeAddr1")->setText("Mottagaren AB");

    const auto m = Send([](TfrmSendEMail& w) {
        w.findChild<QLineEdit*>("edTo")->setText("mottagare@zorv.se");
        auto* pages = w.findChild<QListWidget*>("clbPages");
        ASSERT_EQ(pages->count(), 5);
        for (int i = 1; i < 5; ++i)
            pages->item(i)->setCheckState(Qt::Unchecked);
    });
    const std::string logged = dbtest::SqliteOutput(FData + "Mail.dat", "select Number from Mail;");
    ASSERT_EQ(logged.size(), 18u) << logged; // "CMR" + 14 digits + newline
    const std::string number = logged.substr(0, 17);
    // The number names the kind itself: the subject does not say "CMR" twice.
    EXPECT_NE(m.Headers().find("Subject: " + number + "\n"), std::string::npos) << m.Headers();

    FWindow->findChild<QAction*>("acDocSave")->trigger(); // saved after mailing: the mailed number
    EXPECT_TRUE(fs::exists(FData + "CMR/" + number + ".xml")) << number;
}

// Letters beyond WinAnsiEncoding typed into a CMR box reach "Spara som PDF" and the mailed
// attachment as typed, in one embedded font subset beside the standard fonts; a character no
// installed font has is a "?", and each of the two outputs tells it in one message.
TEST_F(MainSendMail, TheCMRsLettersBeyondWinAnsiReachTheSavedAndTheMailedPdf) {
    if (!zvpdftest::HaveTool("pdffonts")) GTEST_SKIP() << "poppler-utils not installed";
    Open("QvCMR.svg", 2);
    ASSERT_NE(Field("ConsigneeAddr1"), nullptr) << "the CMR note is not shown";
    struct TCase {
        const char* Typed;
        const char* Shown;    // what pdftotext gives back
        const char* Replaced; // listed in the message; "" for no message
    };
    const TCase cases[] = {
        {"Łódź – Ústí nad Labem – Čačak", "Łódź – Ústí nad Labem – Čačak", ""},
        {"Őrség, Şişli, ẞ", "Őrség, Şişli, ẞ", ""},
        {"Łódź \u0378", "Łódź ?", "\u0378"},
    };
    const std::string saved = FHome.DataFolder() + "cmr.pdf";
    // Judges one PDF file against the case.
    auto judge = [](const std::string& file, const TCase& c) {
        EXPECT_EQ(std::system(("qpdf --check '" + file + "' >/dev/null 2>&1").c_str()), 0);
        const std::string text = RunTool("pdftotext -enc UTF-8 '" + file + "' -").Out;
        EXPECT_NE(text.find(c.Shown), std::string::npos) << text;
        const std::string fonts = RunTool("pdffonts '" + file + "'").Out;
        EXPECT_NE(fonts.find("Helvetica"), std::string::npos) << fonts;
        size_t subsets = 0;
        for (size_t at = fonts.find("CID TrueType"); at != std::string::npos;
             at = fonts.find("CID TrueType", at + 1))
            ++subsets;
        EXPECT_EQ(subsets, 1u) << fonts;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Field("ConsigneeAddr1")->setText(QString::fromUtf8(c.Typed));
        const size_t told = FLog.Messages.size();
        const gui::TFileDialogHook old =
            gui::SetFileDialogHook([&](const gui::TFileDialogRequest&) { return saved; });
        FWindow->findChild<QAction*>("acDocSavePdf")->trigger();
        gui::SetFileDialogHook(old);
        judge(saved, c);

        RegistersTest::AnswerModal([](QDialog* dialog) {
            auto* w = qobject_cast<TfrmSendEMail*>(dialog);
            ASSERT_NE(w, nullptr);
            w->findChild<QLineEdit*>("edTo")->setText("mottagare@zorv.se");
            auto* pages = w->findChild<QListWidget*>("clbPages");
            for (int i = 1; i < pages->count(); ++i)
                pages->item(i)->setCheckState(Qt::Unchecked);
            w->accept();
        });
        FWindow->findChild<QAction*>("acDocSendMail")->trigger();
        const auto mails = FServer.Mails();
        ASSERT_FALSE(mails.empty());
        const std::string attachment = mails.back().Folder + "/CMR_1.pdf";
        ASSERT_TRUE(fs::exists(attachment)) << mails.back().Parts();
        judge(attachment, c);

        if (*c.Replaced) {
            ASSERT_EQ(FLog.Messages.size(), told + 2) << "one message for each output";
            for (size_t i = told; i < told + 2; ++i)
                EXPECT_NE(FLog.Messages[i].find(std::string(": ") + c.Replaced), std::string::npos)
                    << FLog.Messages[i];
        } else {
            EXPECT_EQ(FLog.Messages.size(), told)
                << (FLog.Messages.empty() ? "" : FLog.Messages.back());
        }
    }
}
