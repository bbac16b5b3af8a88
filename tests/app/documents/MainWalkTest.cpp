// A clerk's walk through the main window over a fresh data folder: for the waybill, the CMR note
// and the delivery note, the form is filled, saved, reopened (every field as typed), saved as PDF
// (its text holds the fields), printed to a CUPS server of the test's own (the pages' text holds
// the fields, zbar reads every label's parcel id) and e-mailed to a real SMTP server. With
// ZV_WALK_SHOTS set to a folder, a screenshot of each step is written there (docs/screens/walk/
// holds them).
#include "app/data/DM1.h"
#include "app/documents/ZorvDocFactory.h"
#include "app/documents/frmSendEMail.h"
#include "app/print/frmPrintDoc.h"
#include "app/settings/SysVar.h"
#include "app/shell/frmMain.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/db/Table.h"
#include "platform/gui/FileDialogs.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"
#include "tests/app/print/CupsServer.h"
#include "tests/app/print/ZbarCode39.h"
#include "tests/common/SmtpTestServer.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using smtp_test::TSmtpTestServer;
using zvpdftest::RunTool;

namespace {

struct TWalkKind {
    const char* Name; // in the screenshots' names
    const char* Template;
    int Last;
    std::map<std::string, std::string> Typed; // field → text, as the clerk types it
    int Labels;                               // parcels, each a label
};

// The pages and the labels go to two queues of the test's own print server, each keeping its
// last job as a PDF file.
constexpr const char* kPageQueue = "zvwalkpages";
constexpr const char* kLabelQueue = "zvwalklabels";
const auto* kPageEnv =
    ::testing::AddGlobalTestEnvironment(new TCupsQueueEnvironment(kPageQueue, false));
const auto* kLabelEnv =
    ::testing::AddGlobalTestEnvironment(new TCupsQueueEnvironment(kLabelQueue, true));

// The parcel ids zbar reads on a job's pages rendered at 300 dpi (Code 39 data with the check
// character the labels carry, which zbar passes on).
std::multiset<std::string> ParcelIds(const std::string& pdf, const std::string& work) {
    zvpdftest::RunTool("pdftoppm -r 300 -gray -png '" + pdf + "' '" + work + "label'");
    std::multiset<std::string> ids;
    for (const auto& entry : fs::directory_iterator(work)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("label", 0) != 0 || entry.path().extension() != ".png") continue;
        std::istringstream out(
            RunTool("{ zbarimg -q --raw '" + entry.path().string() + "' 2>/dev/null; }").Out);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("00", 0) == 0) ids.insert(line);
        fs::remove(entry.path());
    }
    return ids;
}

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
      {"edC7R1", "1.25"}},
     2},
    {"cmr",
     "QvCMR.svg",
     2,
     {{"ConsigneeAddr1", "Byggcenter Oslo AS"},
      {"ConsigneeAddr3", "0150 Oslo"},
      {"edC1R1", "Pall"},
      {"edC2R1", "3"},
      {"edC4R1", "Gipsskivor 13 mm"},
      {"edC6R1", "1200.5"}},
     3},
    {"deliverynote",
     "QvDeliveryNote.svg",
     3,
     {{"edMotAdr1", "Byggcenter i Luleå AB"},
      {"edMotAdr2", "Storgatan 45"},
      {"edC1R1", "Pall"},
      {"edC2R1", "4"},
      {"edC4R1", "Gipsskivor 13 mm"}},
     0},
};

class MainWalk : public ::testing::Test {
protected:
    void SetUp() override {
        QvGDIRegisterServices();
        fs::create_directories(FData);
        if (const char* shots = std::getenv("ZV_WALK_SHOTS")) FShots = shots;
    }
    TfrmMain& Open(const TWalkKind& kind) {
        for (const std::string file : {kind.Template, "Label100152STE.svg"})
            fs::copy_file(apptest::SourceFile("resources/templates/" + file), FData + file,
                          fs::copy_options::overwrite_existing);
        apptest::WriteText(FData + "SysVar.ini",
                           "[Doc]\nLast=" + std::to_string(kind.Last) +
                               "\nDecimalsWeight=0\n[Sender]\nName=Norrviks Trävaror AB\n"
                               "Address=Industrivägen 12\nZip=702 27\nCity=Örebro\n[Mail]\n"
                               "SenderAddress=avsandare@zorv.se\nSendServer=127.0.0.1\nSMTP_Port=" +
                               std::to_string(FServer.Port()) +
                               "\nSendSecurity=2\nCAFile=" + FCerts.Ca() + "\n");
        apptest::WriteText(FData + "Zorvand.ini", "[Nummerserie]\nFörsta=300000000\nAntal=1000\n"
                                                  "Nuvarande=300000000\n[Organisationsnummer]\n"
                                                  "Nummer=556677\n");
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
        ASSERT_TRUE(
            fs::exists(apptest::SourceFile(std::string("resources/templates/") + kind.Template)))
            << "no template " << kind.Template;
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

        // Printed: the pages' text holds what was typed; zbar reads one parcel id per parcel,
        // each made of the organisation number, the document number and the parcel's number.
        if (TCupsServer::Instance().Failure().empty()) {
            const std::string pages = CupsJobFile(kPageQueue), labels = CupsJobFile(kLabelQueue);
            fs::remove(pages);
            fs::remove(labels);
            RegistersTest::AnswerModal([&](QDialog* dialog) {
                auto* w = qobject_cast<TfrmPrintDoc*>(dialog);
                ASSERT_NE(w, nullptr);
                for (auto [name, text] : {std::pair{"cbDocPrinter", kPageQueue},
                                          std::pair{"cbLabelPrinter", kLabelQueue}}) {
                    auto* combo = w->findChild<QComboBox*>(name);
                    combo->setCurrentIndex(combo->findText(text));
                }
                w->findChild<QCheckBox*>("cbPrintDoc")->setChecked(true);
                w->findChild<QCheckBox*>("cbPrintLabels")->setChecked(kind.Labels > 0);
                Shot(*w, std::string(kind.Name) + "-3-print");
                EXPECT_TRUE(w->OkClose());
                w->reject();
            });
            window.findChild<QAction*>("acDocPrint")->trigger();
            ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kPageQueue));
            const std::string printed = RunTool("pdftotext -layout '" + pages + "' -").Out;
            for (const auto& [name, typed] : kind.Typed)
                EXPECT_NE(printed.find(Typed(typed)), std::string::npos) << name << "\n" << printed;
            if (kind.Labels > 0 && zvpdftest::HaveTool("zbarimg")) {
                ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kLabelQueue));
                // (a CMR note's labels number the parcels only)
                const bool cmr = std::string(kind.Name) == "cmr";
                std::multiset<std::string> expected;
                for (int parcel = 1; parcel <= kind.Labels; ++parcel)
                    expected.insert(Code39WithCheck(
                        cmr ? "0000" + std::to_string(parcel)
                            : "00556677" + number.substr(number.size() - 6, 5) +
                                  (parcel < 10 ? "00" : "0") + std::to_string(parcel)));
                EXPECT_EQ(ParcelIds(labels, FHome.Path()), expected);
            }
        }

        // E-mailed: the first page reaches the server as a PDF.
        RegistersTest::AnswerModal([this, &kind](QDialog* dialog) {
            auto* w = qobject_cast<TfrmSendEMail*>(dialog);
            ASSERT_NE(w, nullptr);
            w->findChild<QLineEdit*>("edTo")->setText("mottagare@zorv.se");
            auto* pages = w->findChild<QListWidget*>("clbPages");
            for (int i = 1; i < pages->count(); ++i)
                pages->item(i)->setCheckState(Qt::Unchecked);
            Shot(*w, std::string(kind.Name) + "-4-mail");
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
        Shot(window, std::string(kind.Name) + "-5-reopened");
        for (const std::string& m : FLog.Messages)
            ADD_FAILURE() << m;
        FLog.Messages.clear();
        FWindow.reset();
    }
}
