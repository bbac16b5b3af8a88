// The main window keeps the clerk's work: every kind saved, reopened and saved again writes the
// same page; unsaved changes are asked about before they would go ("Spara ändringar i …?");
// "Spara som PDF" suggests "<kind> <number>.pdf" and adds the extension a chosen name lacks.
#include "app/data/DM1.h"
#include "app/documents/ZorvDocFactory.h"
#include "app/shell/frmMain.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/gui/FileDialogs.h"
#include "tests/app/AppTestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

namespace fs = std::filesystem;

namespace {

using apptest::SourceFile;
using gui::TMsgDlgBtn;

struct TKind {
    const char* Template;
    int Last;
    const char* Folder;
};
constexpr TKind kKinds[] = {
    {"QvWaybill.svg", 1, "Zorvand"}, {"QvCMR.svg", 2, "CMR"}, {"QvDeliveryNote.svg", 3, "Eget"}};

std::string DecimalsIni(int decimals) {
    const std::string d = std::to_string(decimals);
    return "[Doc]\nDecimalsWeight=" + d + "\nDecimalsVolume=" + d + "\n";
}

// The main window over a fresh data folder holding the kind's template, opened on that kind.
struct TKindWindow {
    apptest::TTempHome Home;
    apptest::TMessageLog Log;
    std::unique_ptr<TfrmMain> Window;
    const TKind& Kind;

    TKindWindow(const TKind& kind, const std::string& moreIni,
                std::vector<TMsgDlgBtn> answers = {TMsgDlgBtn::mbOK})
        : Log(std::move(answers)), Kind(kind) {
        const std::string data = Home.DataFolder();
        fs::create_directories(data);
        fs::copy_file(SourceFile(std::string("resources/templates/") + kind.Template),
                      data + kind.Template);
        apptest::WriteText(data + "SysVar.ini",
                           "[Doc]\nLast=" + std::to_string(kind.Last) + "\n" + moreIni);
        apptest::WriteText(data + "Zorvand.ini", "[Nummerserie]\nFörsta=200000000\nAntal=10000\n"
                                                 "Nuvarande=200000000\n");
        Window = std::make_unique<TfrmMain>(CreateZorvDoc);
        Log.Messages.clear(); // a first start tells of its number series
    }
    TQvSVGImage* View() const { return Window->findChild<TQvSVGImage*>("SVGImage"); }
    QLineEdit* Edit(const char* name) const {
        return View()->findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly);
    }
    void Run(const char* action) const { Window->findChild<QAction*>(action)->trigger(); }
    TQvFMXListView* Saved() const { return Window->findChild<TQvFMXListView*>("lvSaved"); }
    void ReopenNewest() const {
        Saved()->SetFocused(Saved()->Rows()[0]);
        Saved()->OnDblClick(Saved());
    }
    // Sets the decimals of the settings file, kept by the next form the kind starts.
    void SetDecimals(int decimals) const {
        apptest::WriteText(Home.DataFolder() + "SysVar.ini",
                           "[Doc]\nLast=" + std::to_string(Kind.Last) + "\n" +
                               DecimalsIni(decimals));
        Run("acDocNew");
    }
};

// The saved file with the time of writing masked.
std::string SavedPage(const std::string& file) {
    return std::regex_replace(apptest::ReadText(file), std::regex("date=\"[^\"]*\""), "date=\"\"");
}

// Every field of the shown form gets a text of its own; count, weight and volume columns get
// numbers with decimals that the column's format would round away (`point`: the user's
// decimal separator).
void FillEveryField(TQvSVGImage* view, char point) {
    for (QLineEdit* edit : view->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        const std::string name = edit->objectName().toStdString();
        if (edit->isHidden() || edit->isReadOnly() || name == "edZorvNr") continue;
        int col = 0, row = 0;
        std::string text = "T " + name + " åäö";
        if (NameIsRow(name, col, row))
            text = col == 2   ? std::to_string(row)
                   : col == 6 ? std::string("450") + point + "5"
                   : col == 7 ? std::string("1") + point + "25"
                              : text;
        edit->setText(QString::fromStdString(text));
    }
    for (auto* box : view->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
        if (!box->isHidden()) box->setChecked(true);
    for (auto* memo : view->findChildren<QPlainTextEdit*>(Qt::FindDirectChildrenOnly))
        if (!memo->isHidden()) memo->setPlainText("rad 1\nrad 2");
}

} // namespace

TEST(MainKeep, EveryKindSavedReopenedAndSavedAgainWritesTheSamePage) {
    QvGDIRegisterServices();
    for (const TKind& kind : kKinds)
        for (auto [saveAt, reopenAt] : {std::pair{0, 0}, {2, 2}, {0, 2}, {2, 0}}) {
            SCOPED_TRACE(std::string(kind.Template) + " " + std::to_string(saveAt) + " → " +
                         std::to_string(reopenAt));
            ASSERT_TRUE(fs::exists(SourceFile(std::string("resources/templates/") + kind.Template)))
                << "no template " << kind.Template;
            TKindWindow w(kind, DecimalsIni(saveAt));
            TZorvDoc* doc = w.Window->CurrDoc();
            ASSERT_NE(doc, nullptr);
            const char point = doc->FFormat.DecimalSeparator;
            FillEveryField(w.View(), point);
            const std::string file =
                w.Home.DataFolder() + kind.Folder + "/" + doc->DocNumber() + ".xml";
            w.Run("acDocSave");
            ASSERT_TRUE(fs::exists(file))
                << file << " " << ::testing::PrintToString(w.Log.Messages);
            const std::string first = SavedPage(file);
            const bool weights = w.Edit("edC6R1") != nullptr; // the delivery note has none
            if (weights) {
                EXPECT_NE(first.find(">450.5<"), std::string::npos) << first;
            }

            w.SetDecimals(reopenAt);
            w.ReopenNewest();
            ASSERT_TRUE(doc->ReadOnly());
            if (weights) {
                EXPECT_EQ(w.Edit("edC6R1")->text().toStdString(),
                          std::string("450") + point + (reopenAt ? "50" : "5"));
            }
            w.Run("acDocSave");
            EXPECT_EQ(SavedPage(file), first);
            for (const std::string& m : w.Log.Messages)
                ADD_FAILURE() << m;
        }
}

TEST(MainKeep, UnsavedChangesAreAskedAboutBeforeTheyGo) {
    QvGDIRegisterServices();
    ASSERT_TRUE(fs::exists(SourceFile("resources/templates/QvWaybill.svg")));
    TKindWindow w(kKinds[0], "", {TMsgDlgBtn::mbCancel});
    TfrmMain& window = *w.Window;
    TZorvDoc* waybill = window.CurrDoc();
    const std::string number = waybill->DocNumber();

    // A blank form is left without a question.
    w.Run("acDocNew");
    EXPECT_TRUE(w.Log.Messages.empty()) << ::testing::PrintToString(w.Log.Messages);
    const std::string blankNumber = waybill->DocNumber();

    // Avbryt keeps the form as it is, for a kind switch, "Nytt" and "Avsluta".
    w.Edit("edMotAdr1")->setText("Kund AB");
    for (const char* action : {"acDocNewCMR", "acDocNew", "acFileClose"}) {
        SCOPED_TRACE(action);
        w.Log.Messages.clear();
        w.Run(action);
        ASSERT_EQ(w.Log.Messages.size(), 1u);
        EXPECT_EQ(w.Log.Messages[0], "Spara ändringar i Zorvand " + blankNumber + "?");
        EXPECT_EQ(window.CurrDoc(), waybill);
        EXPECT_EQ(w.Edit("edMotAdr1")->text(), "Kund AB");
    }
    EXPECT_EQ(w.Saved()->Rows().Count(), 0);
    (void)number;

    // Ja saves it, then the new form follows.
    apptest::TMessageLog yes(TMsgDlgBtn::mbYes);
    w.Run("acDocNew");
    ASSERT_EQ(w.Saved()->Rows().Count(), 1);
    EXPECT_EQ(w.Saved()->Rows()[0]->GetText(2), blankNumber + ".xml");
    EXPECT_EQ(w.Edit("edMotAdr1")->text(), "");
    yes.Restore();

    // Nej drops the changes; a reopened document, unchanged, asks nothing.
    apptest::TMessageLog no(TMsgDlgBtn::mbNo);
    w.Edit("edMotAdr1")->setText("Annan kund");
    w.Run("acDocNewCMR");
    EXPECT_EQ(window.CurrDoc()->Type_(), zdtCMR);
    EXPECT_EQ(no.Messages.size(), 1u);
    w.Run("acDocNewWaybill");
    w.ReopenNewest();
    no.Messages.clear();
    w.Run("acDocNew");
    EXPECT_TRUE(no.Messages.empty()) << ::testing::PrintToString(no.Messages);
    EXPECT_EQ(w.Saved()->Rows().Count(), 1);
}

TEST(MainKeep, SaveAsPdfSuggestsKindAndNumberAndAddsTheExtension) {
    QvGDIRegisterServices();
    ASSERT_TRUE(fs::exists(SourceFile("resources/templates/QvWaybill.svg")));
    TKindWindow w(kKinds[0], "");
    TZorvDoc* doc = w.Window->CurrDoc();
    const std::string number = doc->DocNumber();
    const std::string folder = w.Home.Path() + "pdf/";
    fs::create_directories(folder);
    std::vector<gui::TFileDialogRequest> asked;
    std::string answer = folder + "Fraktsedel Umeå " + number;
    const gui::TFileDialogHook old = gui::SetFileDialogHook([&](const gui::TFileDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });
    w.Run("acDocSavePdf");
    answer = folder + "Kund A.B 12"; // a dot inside the name makes no extension
    w.Run("acDocSavePdf");
    gui::SetFileDialogHook(old);

    EXPECT_TRUE(fs::exists(folder + "Fraktsedel Umeå " + number + ".pdf"));
    EXPECT_TRUE(fs::exists(folder + "Kund A.B 12.pdf"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Start, w.Home.Path() + "Documents/Zorvand " + number + ".pdf");
    EXPECT_EQ(asked[1].Start, folder + "Zorvand " + number + ".pdf"); // the folder last used
    EXPECT_TRUE(w.Log.Messages.empty());
}
