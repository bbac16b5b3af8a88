// Focus, key, typing and click events of the live controls, handed to the document.
#include "app/documents/ZorvDocEvents.h"

#include "app/documents/ZorvDoc.h"
#include "platform/gui/ExceptionGuard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr const char* kSeekProperty = "zorvSeek";

} // namespace

void TZorvDocEvents::Hook(QWidget* edit, bool seek) {
    if (!edit) return;
    edit->removeEventFilter(this);
    edit->installEventFilter(this);
    if (!seek || edit->property(kSeekProperty).toBool()) return;
    edit->setProperty(kSeekProperty, true);
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        connect(line, &QLineEdit::textEdited, this,
                [this, line] { gui::Guard([this, line] { FDoc->HandleEditTyping(line); }); });
}

void TZorvDocEvents::HookTyping(QLineEdit* edit, std::function<void()> onTyping) {
    // Columns that are only collected (no running total) come without a handler.
    if (!edit || !onTyping) return;
    connect(edit, &QLineEdit::textEdited, this,
            [onTyping = std::move(onTyping)] { gui::Guard(onTyping); });
}

void TZorvDocEvents::HookClick(QAbstractButton* button, std::function<void()> onClick) {
    connect(button, &QAbstractButton::clicked, this,
            [onClick = std::move(onClick)] { gui::Guard(onClick); });
}

bool TZorvDocEvents::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        gui::Guard([this, widget] { FDoc->HandleEditEnter(widget); });
        return false;
    case QEvent::FocusOut: {
        gui::Guard([this, widget] { FDoc->HandleEditExit(widget); });
        // A text wider than its field shows its beginning once the field is left, as it is
        // printed; not while the window is only left for a moment or a list pops up over it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (auto* line = qobject_cast<QLineEdit*>(widget);
            line && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            line->setCursorPosition(0);
        return false;
    }
    case QEvent::KeyPress: {
        if (!widget->property(kSeekProperty).toBool()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        gui::Guard([&] {
            consumed = FDoc->HandleEditKeyDown(widget, key->key(), key->text(), key->modifiers());
        });
        return consumed;
    }
    default:
        return false;
    }
}
