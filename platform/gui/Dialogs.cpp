// Modal message and input dialogs on QMessageBox and QInputDialog.
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <utility>
#include <vector>

namespace gui {

namespace {

// Shows the program's questions as Qt boxes and translates the pressed Qt button back into the
// program's own button value. The error, information and confirmation helpers go through
// MessageDialog, which asks the message hook if one is set and otherwise has ShowMessageBox build
// a box. InputQueryDialog works the same way with a hook of its own. Hooks, language and title are
// function-local statics, created on first use and handed out by reference so that the setters can
// assign to them. They are read when a dialog is built, so a change shows in the next dialog.
TMessageDialogHook& MessageHook() {
    static TMessageDialogHook hook;
    return hook;
}

TInputQueryHook& InputHook() {
    static TInputQueryHook hook;
    return hook;
}

// The length is passed along, so a zero byte inside the text does not cut it short.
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

bool& English() {
    static bool english = false;
    return english;
}

// The program's dialogs speak its language: Qt's own button texts would follow Qt's catalogue,
// which need not match the language the user chose.
QString ButtonText(TMsgDlgBtn b) {
    const bool en = English();
    switch (b) {
    case TMsgDlgBtn::mbYes:
        return en ? QStringLiteral("Yes") : QStringLiteral("Ja");
    case TMsgDlgBtn::mbNo:
        return en ? QStringLiteral("No") : QStringLiteral("Nej");
    case TMsgDlgBtn::mbOK:
        return QStringLiteral("OK");
    case TMsgDlgBtn::mbCancel:
        return en ? QStringLiteral("Cancel") : QStringLiteral("Avbryt");
    case TMsgDlgBtn::mbAbort:
        return en ? QStringLiteral("Abort") : QStringLiteral("Avbryt");
    case TMsgDlgBtn::mbRetry:
        return en ? QStringLiteral("Retry") : QStringLiteral("Försök igen");
    case TMsgDlgBtn::mbIgnore:
        return en ? QStringLiteral("Ignore") : QStringLiteral("Ignorera");
    case TMsgDlgBtn::mbAll:
        return en ? QStringLiteral("All") : QStringLiteral("Alla");
    case TMsgDlgBtn::mbNoToAll:
        return en ? QStringLiteral("No to All") : QStringLiteral("Nej till alla");
    case TMsgDlgBtn::mbYesToAll:
        return en ? QStringLiteral("Yes to All") : QStringLiteral("Ja till alla");
    case TMsgDlgBtn::mbHelp:
        return en ? QStringLiteral("Help") : QStringLiteral("Hjälp");
    case TMsgDlgBtn::mbClose:
        return en ? QStringLiteral("Close") : QStringLiteral("Stäng");
    }
    // Reached only by a value outside the enum; with no default case, a compiler can warn when a
    // new button lacks a text.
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
    // NoButton starts the box empty, because each button added below must also be recorded in
    // `made`.
    QMessageBox box(IconOf(type), Title(), Q(message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // With no button at all Qt would add an OK of its own, which `made` would not know, and
    // pressing it would come back as no answer.
    if (buttons.Empty()) buttons = TMsgDlgBtn::mbOK;
    std::vector<std::pair<QAbstractButton*, TMsgDlgBtn>> made;
    // Buttons are added in table order, but Qt places them on screen by role and platform style,
    // so the table does not set the visible order.
    for (auto [ours, qt] : kStandard)
        if (buttons.Contains(ours)) {
            QAbstractButton* button = box.addButton(qt);
            button->setText(ButtonText(ours));
            made.emplace_back(button, ours);
        }
    // "All" has no StandardButton value, so it is added by text and role; this is also why the
    // answer is found by pointer and not from the result of exec().
    if (buttons.Contains(TMsgDlgBtn::mbAll))
        made.emplace_back(box.addButton(ButtonText(TMsgDlgBtn::mbAll), QMessageBox::AcceptRole),
                          TMsgDlgBtn::mbAll);
    // A default that is not in the set matches no entry, and the choice of default button is then
    // left to Qt.
    for (auto& [button, ours] : made)
        if (ours == defaultButton) box.setDefaultButton(qobject_cast<QPushButton*>(button));
    // A box only as wide as a short message would have its title cut by the window frame: it
    // is made wide enough for the whole title and the frame's own buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(box.fontMetrics().horizontalAdvance(Title()) + 160, 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Runs a nested event loop until the box closes, so timers and other events of the program are
    // still handled meanwhile. The box owns the buttons, so the pointers in `made` stay valid
    // until this function returns.
    box.exec();
    // Escape counts as a press of the button Qt picks as escape button: the only button of a
    // one-button box, or No beside Yes. Such a close therefore returns that button and not
    // nullopt.
    for (auto& [button, ours] : made)
        if (button == box.clickedButton()) return ours;
    return std::nullopt;
}

} // namespace

std::optional<TMsgDlgBtn> MessageDialog(TMsgDlgType type, const std::string& message,
                                        TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
    // The hook gets the set exactly as the caller gave it; an empty set becomes OK only in
    // ShowMessageBox.
    if (MessageHook()) return MessageHook()(type, message, buttons, defaultButton);
    return ShowMessageBox(type, message, buttons, defaultButton);
}

// Reduces the answer to one yes-or-no result by first choosing which button counts as success. For
// Abort, Retry and Ignore that is Retry, so Ignore gives false just as Abort does.
bool ErrorDialog(const std::string& message, TMsgDlgButtons buttons) {
    TMsgDlgBtn positive = TMsgDlgBtn::mbOK;
    if (buttons.Contains(TMsgDlgBtn::mbYes))
        positive = TMsgDlgBtn::mbYes;
    else if (buttons.Contains(TMsgDlgBtn::mbRetry))
        positive = TMsgDlgBtn::mbRetry;
    // An empty optional compares unequal to every button, so a box closed without an answer gives
    // false.
    return MessageDialog(TMsgDlgType::mtError, message, buttons, TMsgDlgBtn::mbOK) == positive;
}

bool ErrorDialog(const std::string& message) {
    return ErrorDialog(message, TMsgDlgBtn::mbOK);
}

void InfoDialog(const std::string& message) {
    MessageDialog(TMsgDlgType::mtInformation, message, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbOK);
}

// Only an explicit Yes gives true; No and a box closed without an answer both give false.
bool ConfDialog(const std::string& message) {
    return MessageDialog(TMsgDlgType::mtConfirmation, message, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                         TMsgDlgBtn::mbYes) == TMsgDlgBtn::mbYes;
}

bool InputQueryDialog(const std::string& caption, const std::string& prompt, std::string& value) {
    TInputAnswer answer;
    if (InputHook()) {
        // The hook sees the starting text in `value`, just as the edit field would show it.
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
        // Read after exec() and regardless of its result, so edits are kept on Cancel too:
        // starting from "A", typing "AB" and cancelling leaves "AB" in `value` and returns false.
        answer.Text = dlg.textValue().toStdString();
    }
    value = answer.Text;
    // The text is not trimmed, so a single space confirmed with OK counts as an answer.
    return answer.Ok && !value.empty();
}

std::string StandardButtonText(TMsgDlgBtn button) {
    return ButtonText(button).toStdString();
}

void SetDialogsEnglish(bool english) {
    English() = english;
}

bool DialogsEnglish() {
    return English();
}

// Used by message boxes only; an input box takes its title from the caption it is given.
void SetDialogTitle(const std::string& title) {
    Title() = Q(title);
}

std::string DialogTitle() {
    return Title().toStdString();
}

// Handing back the old hook lets a caller install its own for a while and then restore the one
// before it.
TMessageDialogHook SetMessageDialogHook(TMessageDialogHook hook) {
    return std::exchange(MessageHook(), std::move(hook));
}

TInputQueryHook SetInputQueryHook(TInputQueryHook hook) {
    return std::exchange(InputHook(), std::move(hook));
}

} // namespace gui
