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
    QMessageBox box(IconOf(type), QGuiApplication::applicationDisplayName(), Q(message),
                    QMessageBox::NoButton, QApplication::activeWindow());
    if (buttons.Empty()) buttons = TMsgDlgBtn::mbOK;
    std::vector<std::pair<QAbstractButton*, TMsgDlgBtn>> made;
    for (auto [ours, qt] : kStandard)
        if (buttons.Contains(ours)) made.emplace_back(box.addButton(qt), ours);
    if (buttons.Contains(TMsgDlgBtn::mbAll))
        made.emplace_back(box.addButton(QStringLiteral("All"), QMessageBox::AcceptRole),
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
        answer.Ok = dlg.exec() == QDialog::Accepted;
        answer.Text = dlg.textValue().toStdString();
    }
    value = answer.Text;
    return answer.Ok && !value.empty();
}

TMessageDialogHook SetMessageDialogHook(TMessageDialogHook hook) {
    return std::exchange(MessageHook(), std::move(hook));
}

TInputQueryHook SetInputQueryHook(TInputQueryHook hook) {
    return std::exchange(InputHook(), std::move(hook));
}

} // namespace gui
