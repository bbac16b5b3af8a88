// Interface language: text pairs, standard button captions and the caption overloads.
#include "app/common/FreightLang.h"
#include "platform/gui/FileDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks that captions follow the global G_CurrLang, both the program's own texts and those of
// Qt's dialogs. TLangScope sets the language for one block and goes back to Swedish, not to
// whatever was set before. The tests share that global, so those that change it also reset it.
// Qt's texts come from a catalogue, so LoadQtTranslations has to run after each change of language
// that they should follow.
struct TLangScope {
    explicit TLangScope(TQvFreightLang l) { G_CurrLang = l; }
    ~TLangScope() { G_CurrLang = qflSVE; }
};

TEST(LangText, PicksTheTextOfTheCurrentLanguage) {
    // Holds only while the tests run earlier in the same process have put Swedish back.
    EXPECT_EQ(G_CurrLang, qflSVE); // the start value
    EXPECT_EQ(LangText("Namn", "Name"), "Namn");
    TLangScope eng(qflENG);
    EXPECT_EQ(LangText("Namn", "Name"), "Name");
}

TEST(LangText, StandardButtonCaptionsInBothLanguages) {
    const struct {
        TQvFreightButton b;
        const char* sve;
        const char* eng;
    } cases[] = {
        {qfbOk, "OK", "OK"},           {qfbCancel, "Avbryt", "Cancel"},
        {qfbClose, "Stäng", "Close"},  {qfbNew, "Ny", "New"},
        {qfbEdit, "Redigera", "Edit"}, {qfbDelete, "Radera", "Delete"},
        {qfbSelect, "Välj", "Select"}, {qfbImport, "Importera", "Import"},
        {qfbOpen, "Öppna", "Open"},    {qfbSave, "Spara", "Save"},
        {qfbHelp, "Hjälp", "Help"},
    };
    for (const auto& c : cases) {
        G_CurrLang = qflSVE;
        EXPECT_EQ(LangText(c.b), c.sve);
        G_CurrLang = qflENG;
        EXPECT_EQ(LangText(c.b), c.eng);
    }
    // A failed EXPECT does not leave the test, so this reset is reached even when a caption was
    // wrong.
    G_CurrLang = qflSVE;
}

TEST(LangText, SetsCaptionsOfWindowsControlsAndActions) {
    TLangScope eng(qflENG);
    QDialog window;
    QLabel label;
    QPushButton button;
    QCheckBox check;
    QAction action;
    // The type of the first argument decides what is set: the title of a window, the text of a
    // label, button, check box or action.
    LangText(&window, "Sökväg", "Database path");
    LangText(&label, "Sökväg", "Path");
    LangText(&button, "Starta", "Start");
    LangText(&check, "Fet", "Bold");
    LangText(&action, "Spara", "Save");
    EXPECT_EQ(window.windowTitle(), "Database path");
    EXPECT_EQ(label.text(), "Path");
    EXPECT_EQ(button.text(), "Start");
    EXPECT_EQ(check.text(), "Bold");
    EXPECT_EQ(action.text(), "Save");

    LangText(&button, qfbOk);
    EXPECT_EQ(button.text(), "OK");
    LangText(&action, qfbDelete);
    EXPECT_EQ(action.text(), "Delete");
    // Switches in mid-test, with the controls already captioned in English. "OK" reads the same in
    // both languages, so only the action's change from "Delete" to "Radera" shows that the new
    // language is used.
    G_CurrLang = qflSVE;
    LangText(&button, qfbOk);
    EXPECT_EQ(button.text(), "OK");
    LangText(&action, qfbDelete);
    EXPECT_EQ(action.text(), QString::fromUtf8("Radera"));
}

} // namespace

// Qt's own texts (the file chooser's title, its buttons) follow the chosen language through
// Qt's Swedish catalogue.
TEST(LangText, QtsOwnTextsFollowTheLanguage) {
    const TQvFreightLang old = G_CurrLang;
    G_CurrLang = qflSVE;
    ASSERT_TRUE(LoadQtTranslations()) << "Qt's Swedish catalogue qt_sv.qm is not installed";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Spara som");
    G_CurrLang = qflENG;
    EXPECT_TRUE(LoadQtTranslations());
    // In English the source text itself must come back, so the Swedish translation loaded above
    // may no longer be in force.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Save As");
    G_CurrLang = old;
    // Restoring the variable alone would leave Qt's texts in the language loaded last.
    LoadQtTranslations();
}

namespace {

// Every caption a dialog shows: its title, labels, group titles and buttons.
std::vector<std::string> Captions(const QWidget& dialog) {
    // findChildren searches all levels, so captions inside nested groups are included.
    // QAbstractButton covers push buttons, radio buttons and check boxes alike, which is how the
    // page orientations are found.
    std::vector<std::string> texts{dialog.windowTitle().toStdString()};
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        texts.push_back(l->text().toStdString());
    for (const QGroupBox* g : dialog.findChildren<QGroupBox*>())
        texts.push_back(g->title().toStdString());
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        texts.push_back(b->text().toStdString());
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    // Compares whole captions, so a shortcut mark or a missing colon in a caption counts as a
    // different text.
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

// The print window's page set-up ("Inställningar...") and the receivers import's file chooser
// speak the program's language, not the system's: Swedish also for what Qt's own catalogue
// lacks, English in English.
TEST(LangText, PageSetupAndFileChooserSpeakTheChosenLanguage) {
    const TQvFreightLang old = G_CurrLang;
    const struct {
        TQvFreightLang Lang;
        std::vector<std::string> PageSetup, Chooser, Foreign;
    } cases[] = {
        {qflSVE,
         {"Utskriftsformat", "Papper", "Orientering", "Marginaler", "Stående", "Liggande", "Avbryt",
          "OK"},
         {"Leta i:", "Filnamn:", "Filtyp:", "Öppna", "Avbryt"},
         {"Page Setup", "Paper", "Orientation", "Margins", "Cancel", "Look in:", "Open"}},
        {qflENG,
         {"Page Setup", "Paper", "Orientation", "Margins", "Portrait", "Landscape", "Cancel", "OK"},
         {"Look in:", "File name:", "Files of type:", "Open", "Cancel"},
         {"Utskriftsformat", "Papper", "Avbryt", "Leta i:", "Öppna", "Filnamn:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lang);
        G_CurrLang = c.Lang;
        // Loaded before the two dialogs are built, so that they take their captions from the
        // chosen language.
        ASSERT_TRUE(LoadQtTranslations());
        QPrinter printer;
        QPageSetupDialog setup(&printer);
        const std::vector<std::string> pageSetup = Captions(setup);
        for (const std::string& text : c.PageSetup)
            EXPECT_TRUE(Has(pageSetup, text)) << text;
        const auto chooser = gui::MakeFileDialog(
            nullptr, {gui::TFileDialogKind::fdOpen, "Importera", "Excel|*.xlsx", {}, {}});
        std::vector<std::string> chooserTexts = Captions(*chooser);
        // Adds the texts the chooser reports for its roles to those read from its child widgets,
        // so a caption is found by either way.
        for (auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                           QFileDialog::Accept, QFileDialog::Reject})
            chooserTexts.push_back(chooser->labelText(label).toStdString());
        for (const std::string& text : c.Chooser)
            EXPECT_TRUE(Has(chooserTexts, text)) << text;
        // Looks for texts of the other language in both dialogs. This catches a half translated
        // window, such as one with "Avbryt" on one button and "Cancel" on another.
        for (const std::string& text : c.Foreign)
            EXPECT_FALSE(Has(pageSetup, text) || Has(chooserTexts, text)) << text;
    }
    G_CurrLang = old;
    LoadQtTranslations();
}
