// Interface language: text pairs, standard button captions and the caption overloads.
#include "app/shell/FreightLang.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Switches the global interface language for one scope. The destructor sets Swedish and not the
// value found at the start, so a scope nested in another would not bring the outer language back.
struct TLangScope {
    explicit TLangScope(TQvFreightLang l) { G_CurrLang = l; }
    ~TLangScope() { G_CurrLang = qflSVE; }
};

TEST(LangText, PicksTheTextOfTheCurrentLanguage) {
    // Holds only as long as the tests run earlier in the same process have put the global back to
    // Swedish.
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
    // The language is set by hand in each round because both captions of a button are compared
    // before moving on.
    for (const auto& c : cases) {
        G_CurrLang = qflSVE;
        EXPECT_EQ(LangText(c.b), c.sve);
        G_CurrLang = qflENG;
        EXPECT_EQ(LangText(c.b), c.eng);
    }
    // Reached even when a caption is wrong, since EXPECT_ macros report a failure without leaving
    // the function.
    G_CurrLang = qflSVE;
}

TEST(LangText, SetsCaptionsOfWindowsControlsAndActions) {
    TLangScope eng(qflENG);
    QDialog window;
    QLabel label;
    QPushButton button;
    QCheckBox check;
    QAction action;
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

    // "OK" reads the same in both languages, so only the delete caption on the action can show
    // that the language is followed.
    LangText(&button, qfbOk);
    EXPECT_EQ(button.text(), "OK");
    LangText(&action, qfbDelete);
    EXPECT_EQ(action.text(), "Delete");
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
    // The translation context and source text must match Qt's own exactly; otherwise translate()
    // hands back the source text "Save As".
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Spara som");
    G_CurrLang = qflENG;
    EXPECT_TRUE(LoadQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Save As");
    // The language goes back first: LoadQtTranslations takes no argument and goes by G_CurrLang
    // when it is called.
    G_CurrLang = old;
    LoadQtTranslations();
}
