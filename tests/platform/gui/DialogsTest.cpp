// The message and input dialogs, answered through their real windows.
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialogs.h"
#include "tests/platform/gui/GuiTestApp.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using gui::TMsgDlgBtn;

namespace {

// Clicks the standard button `which` of the next message box; records the default button.
void ClickNext(QMessageBox::StandardButton which,
               QMessageBox::StandardButton* defaultSeen = nullptr) {
    // The handler is armed first and runs only once a box opens, so a call to this must come
    // before the dialog call that blocks on the answer. Captures are copies because this function
    // has returned by then; `defaultSeen` is copied as a pointer, so its target must outlive the
    // dialog call.
    guitest::AnswerNextModal([=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        if (defaultSeen) *defaultSeen = box->standardButton(box->defaultButton());
        // button() gives null for a button the box doesn't have, so pressing one outside the
        // requested set fails here instead of crashing on the click.
        QAbstractButton* b = box->button(which);
        ASSERT_NE(b, nullptr) << "button missing";
        b->click();
    });
}

// The table fixes a precedence: with Yes in the set only Yes gives true, otherwise Retry if
// present, otherwise OK. So Retry is true in OK|Retry but false in Yes|Retry, and OK is false as
// soon as Retry stands beside it.
TEST(ErrorDialog, PositiveButtonDecidesTheResult) {
    struct Case {
        gui::TMsgDlgButtons set;
        QMessageBox::StandardButton press;
        bool expected;
    } cases[] = {
        {TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, QMessageBox::Yes, true},
        {TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, QMessageBox::No, false},
        {TMsgDlgBtn::mbOK | TMsgDlgBtn::mbRetry, QMessageBox::Retry, true},
        {TMsgDlgBtn::mbOK | TMsgDlgBtn::mbRetry, QMessageBox::Ok, false},
        {TMsgDlgBtn::mbOK, QMessageBox::Ok, true},
        {TMsgDlgBtn::mbYes | TMsgDlgBtn::mbRetry, QMessageBox::Retry, false},
    };
    for (const auto& c : cases) {
        ClickNext(c.press);
        EXPECT_EQ(gui::ErrorDialog("Något gick fel", c.set), c.expected) << int(c.press);
    }
    // Without a button set the box must still offer OK, and pressing it counts as positive.
    ClickNext(QMessageBox::Ok);
    EXPECT_TRUE(gui::ErrorDialog("Bara OK"));
}

TEST(ErrorDialog, OffersEveryRequestedButtonWithOkAsDefault) {
    // Twelve distinct flags; the count checked below shows that none is dropped and no two end up
    // as the same button.
    const auto all = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbOK |
                     TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry |
                     TMsgDlgBtn::mbIgnore | TMsgDlgBtn::mbAll | TMsgDlgBtn::mbNoToAll |
                     TMsgDlgBtn::mbYesToAll | TMsgDlgBtn::mbHelp | TMsgDlgBtn::mbClose;
    int count = 0;
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    // Count and default are read while the box is open, since the test has no access to it once
    // MessageDialog returns. Ignore is clicked, not the default OK, so the returned value must
    // come from the click.
    guitest::AnswerNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        count = int(box->buttons().size());
        def = box->standardButton(box->defaultButton());
        box->button(QMessageBox::Ignore)->click();
    });
    EXPECT_EQ(gui::MessageDialog(gui::TMsgDlgType::mtError, "x", all, TMsgDlgBtn::mbOK),
              TMsgDlgBtn::mbIgnore);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(def, QMessageBox::Ok);
}

// Every box speaks Swedish and carries the program's name, whatever Qt's own language.
TEST(MessageDialog, SwedishButtonsAndTheProgramsTitle) {
    QStringList texts;
    QString title;
    guitest::AnswerNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        title = box->windowTitle();
        // Each button in this list must also be in the set passed to MessageDialog below, because
        // the null that button() gives for an absent one would be dereferenced.
        for (QMessageBox::StandardButton b :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
            texts << box->button(b)->text();
        box->button(QMessageBox::No)->click();
    });
    gui::MessageDialog(gui::TMsgDlgType::mtConfirmation, "Spara?",
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbOK |
                           TMsgDlgBtn::mbCancel,
                       TMsgDlgBtn::mbYes);
    EXPECT_EQ(texts, QStringList({"Ja", "Nej", "OK", "Avbryt"}));
    EXPECT_EQ(title, "Quenvo Zorvand");

    QStringList input;
    guitest::AnswerNextModal([&](QWidget* w) {
        auto* buttons = w->findChild<QDialogButtonBox*>();
        input << buttons->button(QDialogButtonBox::Ok)->text()
              << buttons->button(QDialogButtonBox::Cancel)->text();
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    // Only the button labels matter here, so the box is cancelled and neither the result nor the
    // value is checked.
    std::string value;
    gui::InputQueryDialog("Namn", "Namn:", value);
    EXPECT_EQ(input, QStringList({"OK", "Avbryt"}));

    // These dialogs are built but not shown, so no answer is armed; the labels are read straight
    // from the object. Only the accept label varies with the kind.
    for (auto kind : {gui::TFileDialogKind::fdOpen, gui::TFileDialogKind::fdSave,
                      gui::TFileDialogKind::fdFolder}) {
        auto dlg = gui::MakeFileDialog(nullptr, {kind, "Välj fil", "PDF|*.pdf", "", "pdf"});
        EXPECT_EQ(dlg->labelText(QFileDialog::Reject), "Avbryt");
        EXPECT_EQ(dlg->labelText(QFileDialog::FileName), "Filnamn:");
        EXPECT_EQ(dlg->labelText(QFileDialog::Accept),
                  kind == gui::TFileDialogKind::fdOpen   ? "Öppna"
                  : kind == gui::TFileDialogKind::fdSave ? "Spara"
                                                         : "Välj");
    }
}

TEST(ConfDialog, YesIsDefaultAndGivesTrue) {
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    ClickNext(QMessageBox::Yes, &def);
    EXPECT_TRUE(gui::ConfDialog("Radera?"));
    EXPECT_EQ(def, QMessageBox::Yes);
    ClickNext(QMessageBox::No);
    EXPECT_FALSE(gui::ConfDialog("Radera?"));
    // InfoDialog gives no result to compare; the checks inside ClickNext confirm that a message
    // box with an OK button appeared.
    ClickNext(QMessageBox::Ok);
    gui::InfoDialog("Klart");
}

// Types `text` into the next input box, then presses OK or Cancel.
void AnswerInput(const QString& text, bool ok) {
    // `text` is a reference, but [=] copies the string itself, so it is still valid when the
    // dialog opens after this function has returned.
    guitest::AnswerNextModal([=](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QLineEdit*>()->setText(text);
        auto* buttons = dlg->findChild<QDialogButtonBox*>();
        buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

// `value` is carried through the three steps and is overwritten with the field's text each time,
// whichever button closes the box. The return value tells a usable answer apart: it needs both OK
// and a non-empty text.
TEST(InputQueryDialog, ValueTakesTheFieldTextAndOnlyOkWithTextIsTrue) {
    std::string value = "start";
    AnswerInput("Göteborg", true);
    EXPECT_TRUE(gui::InputQueryDialog("Ort", "Namn:", value));
    EXPECT_EQ(value, "Göteborg");

    AnswerInput("", true);
    EXPECT_FALSE(gui::InputQueryDialog("Ort", "Namn:", value));
    EXPECT_EQ(value, "");

    // Cancel gives false, yet the edited text still reaches `value`, so callers must go by the
    // result and not by whether the value changed.
    AnswerInput("ändrad", false);
    EXPECT_FALSE(gui::InputQueryDialog("Ort", "Namn:", value));
    EXPECT_EQ(value, "ändrad");
}

TEST(DialogHooks, AnswerWithoutAWindowAndRestore) {
    std::string seen;
    // The hook's answer stands in for the user's click, so no modal answer is armed. mbNo comes
    // back through ConfDialog as false.
    auto old = gui::SetMessageDialogHook(
        [&](gui::TMsgDlgType, const std::string& m, gui::TMsgDlgButtons, TMsgDlgBtn) {
            seen = m;
            return std::optional<TMsgDlgBtn>(TMsgDlgBtn::mbNo);
        });
    EXPECT_FALSE(gui::ConfDialog("fråga"));
    EXPECT_EQ(seen, "fråga");
    // The hook refers to the local `seen`, so it must be gone before this test ends; later tests
    // also need real windows.
    gui::SetMessageDialogHook(old);

    // The third argument is the current value: "a" goes in and "a!" is written back to the
    // caller's variable.
    gui::SetInputQueryHook([](const std::string&, const std::string&, const std::string& v) {
        return gui::TInputAnswer{true, v + "!"};
    });
    std::string value = "a";
    EXPECT_TRUE(gui::InputQueryDialog("c", "p", value));
    EXPECT_EQ(value, "a!");
    gui::SetInputQueryHook({});
}

// Input is name|pattern pairs. Each pair becomes "name (patterns)", pairs are joined by ";;", and
// semicolons between patterns turn into spaces, as in "*.png;*.jpg" to "*.png *.jpg". An empty
// filter stays empty.
TEST(FilterToQt, PairFormBecomesQtForm) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"PDF|*.pdf|Alla filer|*.*", "PDF (*.pdf);;Alla filer (*.*)"},
        {"Bilder|*.png;*.jpg", "Bilder (*.png *.jpg)"},
        {"Excel|*.xlsx", "Excel (*.xlsx)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui::FilterToQt(c.in), c.out) << c.in;
}

TEST(FileDialogs, HookSeesTheRequest) {
    gui::TFileDialogRequest seen;
    gui::SetFileDialogHook([&](const gui::TFileDialogRequest& r) {
        seen = r;
        return std::string("/tmp/ut.pdf");
    });
    // The hook receives the filter still in pair form, and the path it returns is handed back
    // unchanged.
    EXPECT_EQ(gui::SaveFileDialog(nullptr, "Spara", "PDF|*.pdf|Alla filer|*.*"), "/tmp/ut.pdf");
    EXPECT_EQ(seen.Kind, gui::TFileDialogKind::fdSave);
    EXPECT_EQ(seen.Filter, "PDF|*.pdf|Alla filer|*.*");
    gui::SetFileDialogHook({});
}

} // namespace

// Saving over an existing file asks in the dialogs' language with "Ja"/"Nej" (or "Yes"/"No"):
// No keeps the chooser open, Yes accepts the file.
TEST(SaveFileDialog, TheOverwriteQuestionSpeaksTheDialogsLanguage) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/Fraktsedel 1.pdf";
    // The file must exist or no overwrite question appears. The temporary QFile closes it at the
    // end of this statement.
    QFile(file).open(QIODevice::WriteOnly);
    for (bool english : {false, true}) {
        // The language is set before the dialog is built, and each language gets a fresh dialog.
        gui::SetDialogsEnglish(english);
        auto dlg = gui::MakeFileDialog(nullptr, {gui::TFileDialogKind::fdSave, "Spara", "PDF|*.pdf",
                                                 file.toStdString(), "pdf"});
        dlg->selectFile(file);
        // No goes first because both answers use the same dialog: it leaves the result at
        // Rejected, and Yes then turns it into Accepted.
        for (bool yes : {false, true}) {
            QString text;
            QStringList buttons;
            guitest::AnswerNextModal([&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                text = box->text();
                // Button texts may carry an & marking the shortcut key, which is stripped before
                // comparing.
                for (QAbstractButton* b : box->buttons())
                    buttons << b->text().remove('&');
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            // accept() is protected in QFileDialog, so it is invoked by name. The call returns
            // only after the question has been answered, so `text` and `buttons` are filled by
            // then.
            QMetaObject::invokeMethod(dlg.get(), "accept"); // the Save button's slot
            EXPECT_EQ(text, english ? "Fraktsedel 1.pdf already exists.\nDo you want to replace it?"
                                    : "Fraktsedel 1.pdf finns redan.\nVill du ersätta den?");
            // Button order depends on the platform's layout, so the labels are sorted first.
            buttons.sort();
            EXPECT_EQ(buttons, english ? QStringList({"No", "Yes"}) : QStringList({"Ja", "Nej"}));
            EXPECT_EQ(dlg->result(), yes ? QDialog::Accepted : QDialog::Rejected);
        }
    }
    // The language setting outlives the dialogs and the loop ends on English, so Swedish is
    // restored for the other tests.
    gui::SetDialogsEnglish(false);
}
