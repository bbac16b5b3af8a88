// The Qt side of a document's event hooks: one event filter and connection context per
// document that turns focus, key and typing events of the live controls into the document's
// handlers. Every handler runs guarded: an exception is shown and the event loop goes on.
#pragma once

#include <QObject>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;
class TZorvDoc;

class TZorvDocEvents : public QObject {
public:
    explicit TZorvDocEvents(TZorvDoc* doc) : FDoc(doc) {}

    // Focus-enter and focus-exit of an edit or memo; with `seek` also key-down, and typing of
    // a line edit.
    void Hook(QWidget* edit, bool seek);
    // A line edit's typing event (text changed by the user).
    void HookTyping(QLineEdit* edit, std::function<void()> onTyping);
    void HookClick(QAbstractButton* button, std::function<void()> onClick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TZorvDoc* FDoc;
};
