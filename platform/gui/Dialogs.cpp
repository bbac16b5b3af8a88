// Modal message and input dialogs on QMessageBox and QInputDialog.
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <utility>
#include <vector>

namespace gui {

namespace {

TMessageDialogHook& MessageHook() {
    static TMessageDialogHook hook;
    return hook;
}

TInputQueryHook& InputHook() {
    static TInputQueryHook hook;
    return hook;
}

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Qt's standard button for each of ours; "All" has none and gets a button of its own.
constexpr std::array<std::pair<TMsgDlgBtn, QMessageBox::StandardButton>, 11> kStandard{{
    {TMsgDlgBtn::mbYes, QMessageBox::Yes},
    {TMsgDlgBtn::mbNo, QMessageBox::No},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok},
    {TMsgDlgBtn::mbCancel, QMessageBox::Cancel},
    {TMsgDlgBtn::mbAbort, QMessageBox::Abort},
    {TMsgDlgBtn::mbRetry, QMessageBox::Retry},
    {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore},
    {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll},
    {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll},
    {TMsgDlgBtn::mbHelp, QMessageBox::Help},
    {TMsgDlgBtn::mbClose, QMessageBox::Close},
}};

// The program's dialogs speak Swedish: Qt's own button texts are English, and no Qt 6
// translation is installed to replace them.
QString ButtonText(TMsgDlgBtn b) {
    switch (b) {
    case TMsgDlgBtn::mbYes:
        return QStringLiteral("Ja");
    case TMsgDlgBtn::mbNo:
        return QStringLiteral("Nej");
    case TMsgDlgBtn::mbOK:
        return QStringLiteral("OK");
    case TMsgDlgBtn::mbCancel:
    case TMsgDlgBtn::mbAbort:
        return QStringLiteral("Avbryt");
    case TMsgDlgBtn::mbRetry:
        return QStringLiteral("Försök igen");
    case TMsgDlgBtn::mbIgnore:
        return QStringLiteral("Ignorera");
    case TMsgDlgBtn::mbAll:
        return QStringLiteral("Alla");
    case TMsgDlgBtn::mbNoToAll:
        return QStringLiteral("Nej till alla");
    case TMsgDlgBtn::mbYesToAll:
        return QStringLiteral("Ja till alla");
    case TMsgDlgBtn::mbHelp:
        return QStringLiteral("Hjälp");
    case TMsgDlgBtn::mbClose:
        return QStringLiteral("Stäng");
    }
    return {};
}

QString& Title() {
    static QString title = QStringLiteral("Quenvo Zorvand");
    return title;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

std::optional<TMsgDlgBtn> ShowMessageBox(TMsgDlgType type, const std::string& message,
                                         TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
    QMessageBox box(IconOf(type), Title(), Q(message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (buttons.Empty()) buttons = TMsgDlgBtn::mbOK;
    std::vector<std::pair<QAbstractButton*, TMsgDlgBtn>> made;
    for (auto [ours, qt] : kStandard)
        if (buttons.Contains(ours)) {
            QAbstractButton* button = box.addButton(qt);
            button->setText(ButtonText(ours));
            made.emplace_back(button, ours);
        }
    if (buttons.Contains(TMsgDlgBtn::mbAll))
        made.emplace_back(box.addButton(ButtonText(TMsgDlgBtn::mbAll), QMessageBox::AcceptRole),
                          TMsgDlgBtn::mbAll);
    for (auto& [button, ours] : made)
        if (ours == defaultButton) box.setDefaultButton(qobject_cast<QPushButton*>(button));
    box.exec();
    for (auto& [button, ours] : made)
        if (button == box.clickedButton()) return ours;
    return std::nullopt;
}

} // namespace

std::optional<TMsgDlgBtn> MessageDialog(TMsgDlgType type, const std::string& message,
                                        TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
    if (MessageHook()) return MessageHook()(type, message, buttons, defaultButton);
    return ShowMessageBox(type, message, buttons, defaultButton);
}

bool ErrorDialog(const std::string& message, TMsgDlgButtons buttons) {
    TMsgDlgBtn positive = TMsgDlgBtn::mbOK;
    if (buttons.Contains(TMsgDlgBtn::mbYes))
        positive = TMsgDlgBtn::mbYes;
    else if (buttons.Contains(TMsgDlgBtn::mbRetry))
        positive = TMsgDlgBtn::mbRetry;
    return MessageDialog(TMsgDlgType::mtError, message, buttons, TMsgDlgBtn::mbOK) == positive;
}

bool ErrorDialog(const std::string& message) {
    return ErrorDialog(message, TMsgDlgBtn::mbOK);
}

void InfoDialog(const std::string& message) {
    MessageDialog(TMsgDlgType::mtInformation, message, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbOK);
}

bool ConfDialog(const std::string& message) {
    return MessageDialog(TMsgDlgType::mtConfirmation, message, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                         TMsgDlgBtn::mbYes) == TMsgDlgBtn::mbYes;
}

bool InputQueryDialog(const std::string& caption, const std::string& prompt, std::string& value) {
    TInputAnswer answer;
    if (InputHook()) {
        answer = InputHook()(caption, prompt, value);
    } else {
        QInputDialog dlg(QApplication::activeWindow());
        dlg.setInputMode(QInputDialog::TextInput);
        dlg.setWindowTitle(Q(caption));
        dlg.setLabelText(Q(prompt));
        dlg.setTextValue(Q(value));
        dlg.setOkButtonText(ButtonText(TMsgDlgBtn::mbOK));
        dlg.setCancelButtonText(ButtonText(TMsgDlgBtn::mbCancel));
        answer.Ok = dlg.exec() == QDialog::Accepted;
        answer.Text = dlg.textValue().toStdString();
    }
    value = answer.Text;
    return answer.Ok && !value.empty();
}

std::string StandardButtonText(TMsgDlgBtn button) {
    return ButtonText(button).toStdString();
}

void SetDialogTitle(const std::string& title) {
    Title() = Q(title);
}

std::string DialogTitle() {
    return Title().toStdString();
}

TMessageDialogHook SetMessageDialogHook(TMessageDialogHook hook) {
    return std::exchange(MessageHook(), std::move(hook));
}

TInputQueryHook SetInputQueryHook(TInputQueryHook hook) {
    return std::exchange(InputHook(), std::move(hook));
}

} // namespace gui
