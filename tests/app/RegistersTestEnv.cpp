// Register-window test fixture.
#include "tests/app/RegistersTestEnv.h"

#include "app/documents/frmSendEMail.h"
#include "platform/gui/Dialogs.h"
#include "tests/platform/db/SqliteShell.h"

#include <QPointer>
#include <QTimer>

// The application object comes from the test environment of AppTestEnv.cpp.
void RegistersTest::SetUp() {
    ASSERT_TRUE(FTmp.isValid());
    FDir = FTmp.path().toStdString() + "/Data/";
    FDM = std::make_unique<TDM1>(FDir);
    FDM->VerifyDatabase(FDir);
    FDM->OpenTables(true);
    ASSERT_TRUE(FDM->FIsOpen);
    FOldMessageHook =
        gui::SetMessageDialogHook([this](gui::TMsgDlgType, const std::string& message,
                                         gui::TMsgDlgButtons buttons, gui::TMsgDlgBtn) {
            FMessages.push_back(message);
            if (buttons.Contains(gui::TMsgDlgBtn::mbYes))
                return FConfirm ? gui::TMsgDlgBtn::mbYes : gui::TMsgDlgBtn::mbNo;
            return gui::TMsgDlgBtn::mbOK;
        });
    FOldInputHook =
        gui::SetInputQueryHook([this](const std::string&, const std::string&, const std::string&) {
            if (FInputs.empty()) return gui::TInputAnswer{false, {}};
            gui::TInputAnswer a{true, FInputs.front()};
            FInputs.erase(FInputs.begin());
            return a;
        });
}

void RegistersTest::TearDown() {
    gui::SetMessageDialogHook(std::move(FOldMessageHook));
    gui::SetInputQueryHook(std::move(FOldInputHook));
    FDM.reset();
}

std::string RegistersTest::Sql(const std::string& file, const std::string& sql) const {
    return dbtest::SqliteOutput(FDir + file, sql);
}

void RegistersTest::SetText(QWidget* window, const char* name, const std::string& text) {
    auto* edit = window->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(QString::fromStdString(text));
}

std::string RegistersTest::Text(QWidget* window, const char* name) {
    auto* edit = window->findChild<QLineEdit*>(name);
    return edit ? edit->text().toStdString() : "<no " + std::string(name) + ">";
}

namespace {

// Closes a dialog the answer left open, so that no test stays blocked; the e-mail window's send
// is let end first ("Avbryt" would cancel it), after which the window has closed itself or shows
// why it did not.
void CloseLeftOpen(const QPointer<QDialog>& w) {
    if (!w || !w->isVisible()) return;
    if (auto* mail = qobject_cast<TfrmSendEMail*>(w.data()); mail && mail->Sending()) {
        QTimer::singleShot(10, [w] { CloseLeftOpen(w); });
        return;
    }
    w->reject();
}

// Answers the modal dialog once it is up, polling every 10 ms for at most `tries` more times.
// Each poll schedules the next by value, so nothing holds itself and nothing leaks.
void PollModal(const std::function<void(QDialog*)>& answer, int tries) {
    auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (w && w->property("asking").toBool()) w = nullptr; // not ready for a choice yet
    if (w) {
        answer(w);
        CloseLeftOpen(w);
    } else if (tries > 0) {
        QTimer::singleShot(10, [answer, tries] { PollModal(answer, tries - 1); });
    }
}

} // namespace

void RegistersTest::AnswerModal(std::function<void(QDialog*)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] { PollModal(answer, 199); });
}
