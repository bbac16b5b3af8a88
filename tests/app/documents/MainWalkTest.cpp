// A clerk's walk through the main window over a fresh data folder: for the waybill, the CMR note
// and the delivery note, the form is filled, saved, reopened (every field as typed), saved as PDF
// (its text holds the fields) and e-mailed to a real SMTP server. With ZV_WALK_SHOTS set to a
// folder, a screenshot of each step is written there (docs/screens/walk/ holds them).
#include "app/data/DM1.h"
#include "app/documents/ZorvDocFactory.h"
#include "app/documents/frmSendEMail.h"
#include "app/settings/SysVar.h"
#include "app/shell/frmMain.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/db/Table.h"
#include "platform/gui/FileDialogs.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"
#include "tests/common/SmtpTestServer.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;
using smtp_test::TSmtpTestServer;
using zvpdftest::RunTool;

namespace {

struct TWalkKind {
    const char* Name; // in the screenshots' names
    const char* Template;
    int Last;
    std::map<std::string, std::string> Typed; // field → text, as the clerk types it
};

const TWalkKind kWalk[] = {
    {"waybill",
     "QvWaybill.svg",
     1,
     {{"edMotAdr1", "Byggcenter i Luleå AB"},
      {"edMotAdr2", "Storgatan 45"},
      {"edMotPostnummer", "972 38"},
      {"edMotOrt", "LULEÅ"},
      {"edLevAnv1", "Lossning vid port 3"},
      {"edC1R1", "Pall"},
      {"edC2R1", "2"},
      {"edC4R1", "Gipsskivor 13 mm"},
      {"edC6R1", "450.5"},
      {"edC7R1", "1.25"}}},
    {"cmr",
     "QvCMR.svg",
     2,
     {{"ConsigneeAddr1", "Byggcenter Oslo AS"},
      {"ConsigneeAddr3", "0150 Oslo"},
      {"edC1R1", "Pall"},
      {"edC2R1", "3"},
      {"edC4R1", "Gipsskivor 13 mm"},
      {"edC6R1", "1200.5"}}},
    {"deliverynote",
     "QvDeliveryNote.svg",
     3,
     {{"edMotAdr1", "Byggcenter i Luleå AB"},
      {"edMotAdr2", "Storgatan 45"},
      {"edC1R1", "Pall"},
      {"edC2R1", "4"},
      {"edC4R1", "Gipsskivor 13 mm"}}},
};

class MainWalk : public ::testing::Test {
protected:
    void SetUp() override {
        QvGDIRegisterServices();
        fs::create_directories(FData);
        if (const char* shots = std::getenv("ZV_WALK_SHOTS")) FShots = shots;
    }
    TfrmMain& Open(const TWalkKind& kind) {
        fs::copy_file(apptest::SourceFile(std::string("resources/templates/") + kind.Template),
                      FData + kind.Template, fs::copy_options::overwrite_existing);
        apptest::WriteText(FData + "SysVar.ini",
                           "[Doc]\nLast=" + std::to_string(kind.Last) +
                               "\nDecimalsWeight=0\n[Sender]\nName=Norrviks Trävaror AB\n"
                               "Address=Industrivägen 12\nZip=702 27\nCity=Örebro\n[Mail]\n"
                               "SenderAddress=avsandare@zorv.se\nSendServer=127.0.0.1\nSMTP_Port=" +
                               std::to_string(FServer.Port()) +
                               "\nSendSecurity=2\nCAFile=" + FCerts.Ca() + "\n");
        apptest::WriteText(FData + "Zorvand.ini", "[Nummerserie]\nFörsta=300000000\nAntal=1000\n"
                                                  "Nuvarande=300000000\n");
        FWindow = std::make_unique<TfrmMain>(CreateZorvDoc);
        FWindow->resize(1280, 960);
        return *FWindow;
    }
    QLineEdit* Field(const std::string& name) const {
        auto* view = FWindow->findChild<TQvSVGImage*>("SVGImage");
        return view ? view->findChild<QLineEdit*>(QString::fromStdString(name),
                                                  Qt::FindDirectChildrenOnly)
                    : nullptr;
    }
    void Shot(QWidget& w, const std::string& name) const {
        if (FShots.empty()) return;
        w.show();
        QApplication::processEvents();
        w.grab().save(QString::fromStdString(FShots + "/" + name + ".png"));
    }
    // The user's decimal separator in a typed number.
    std::string Typed(const std::string& text) const {
        std::string t = text;
        if (TZorvDoc* doc = FWindow->CurrDoc())
            for (char& c : t)
                if (c == '.') c = doc->FFormat.DecimalSeparator;
        return t;
    }

    smtp_test::TTestCerts FCerts;
    TSmtpTestServer FServer{TSmtpTestServer::TMode::StartTls, &FCerts};
    apptest::TTempHome FHome;
    apptest::TMessageLog FLog;
    const std::string FData = FHome.DataFolder();
    std::unique_ptr<TfrmMain> FWindow;
    std::string FShots;
};

} // namespace

TEST_F(MainWalk, EachKindFilledSavedReopenedWrittenAsPdfAndMailed) {
    if (!zvpdftest::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
    int mails = 0;
    for (const TWalkKind& kind : kWalk) {
        SCOPED_TRACE(kind.Name);
        if (!fs::exists(apptest::SourceFile(std::string("resources/templates/") + kind.Template)))
            GTEST_SKIP() << "no template " << kind.Template;
        TfrmMain& window = Open(kind);
        TZorvDoc* doc = window.CurrDoc();
        ASSERT_NE(doc, nullptr);
        // A register entry, as the register windows store it.
        db::TTable& receivers = DM1->tblReceivers;
        if (receivers.RecordCount() == 0) {
            receivers.Insert();
            receivers.FieldByName("Name").SetAsString("Byggcenter i Luleå AB");
            receivers.FieldByName("City").SetAsString("LULEÅ");
            receivers.Post();
        }

        // Filled in.
        for (const auto& [name, text] : kind.Typed) {
            QLineEdit* field = Field(name);
            ASSERT_NE(field, nullptr) << name;
            field->setText(QString::fromStdString(Typed(text)));
            emit field->textEdited(field->text());
        }
        const std::string number = doc->DocNumber();
        Shot(window, std::string(kind.Name) + "-1-filled");

        // Saved as PDF: the page's text holds what was typed.
        const std::string pdf = FHome.Path() + kind.Name + ".pdf";
        const gui::TFileDialogHook old =
            gui::SetFileDialogHook([&](const gui::TFileDialogRequest&) { return pdf; });
        window.findChild<QAction*>("acDocSavePdf")->trigger();
        gui::SetFileDialogHook(old);
        const std::string text = RunTool("pdftotext -layout '" + pdf + "' -").Out;
        for (const auto& [name, typed] : kind.Typed)
            EXPECT_NE(text.find(Typed(typed)), std::string::npos) << name << "\n" << text;
        if (!FShots.empty())
            RunTool("pdftoppm -r 60 -png -singlefile '" + pdf + "' '" + FShots + "/" + kind.Name +
                    "-2-pdf'");

        // E-mailed: the first page reaches the server as a PDF.
        RegistersTest::AnswerModal([this, &kind](QDialog* dialog) {
            auto* w = qobject_cast<TfrmSendEMail*>(dialog);
            ASSERT_NE(w, nullptr);
            w->findChild<QLineEdit*>("edTo")->setText("mottagare@zorv.se");
            auto* pages = w->findChild<QListWidget*>("clbPages");
            for (int i = 1; i < pages->count(); ++i)
                pages->item(i)->setCheckState(Qt::Unchecked);
            Shot(*w, std::string(kind.Name) + "-3-mail");
            w->accept();
        });
        window.findChild<QAction*>("acDocSendMail")->trigger();
        ASSERT_EQ(FServer.Mails().size(), std::size_t(++mails));
        EXPECT_NE(FServer.Mails().back().Parts().find("application/pdf"), std::string::npos);

        // Saved and reopened: every field as typed.
        window.findChild<QAction*>("acDocSave")->trigger();
        auto* saved = window.findChild<TQvFMXListView*>("lvSaved");
        ASSERT_EQ(saved->Rows().Count(), 1);
        saved->SetFocused(saved->Rows()[0]);
        saved->OnDblClick(saved);
        EXPECT_TRUE(doc->ReadOnly());
        EXPECT_EQ(doc->DocNumber(), number);
        for (const auto& [name, typed] : kind.Typed) // a weight too: loading never rounds
            EXPECT_EQ(Field(name)->text().toStdString(), Typed(typed)) << name;
        Shot(window, std::string(kind.Name) + "-4-reopened");
        for (const std::string& m : FLog.Messages)
            ADD_FAILURE() << m;
        FLog.Messages.clear();
        FWindow.reset();
    }
}
