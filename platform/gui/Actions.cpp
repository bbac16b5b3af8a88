// Action wiring and link opening.
#include "platform/gui/Actions.h"

#include "platform/gui/ExceptionGuard.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace gui {

void ConnectAction(QAction* action, QObject* context, std::function<void()> fn) {
    QObject::connect(action, &QAction::triggered, context, [fn = std::move(fn)] { Guard(fn); });
}

bool ExecuteAction(QAction* action) {
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

void SetActionsEnabled(std::initializer_list<QAction*> actions, bool enabled) {
    for (QAction* a : actions)
        if (a) a->setEnabled(enabled);
}

bool OpenURL(const std::string& url) {
    const QString text = QString::fromStdString(url).trimmed();
    if (text.isEmpty()) return false;
    QUrl target(text, QUrl::StrictMode);
    // A one-letter scheme is a drive letter, and no scheme means a path of this machine.
    if (!target.isValid() || target.scheme().size() < 2) target = QUrl::fromLocalFile(text);
    return QDesktopServices::openUrl(target);
}

} // namespace gui
