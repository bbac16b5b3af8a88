// Small helpers to wire actions, menus and tool bars, and to open links and files.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

class QAction;
class QMenu;
class QObject;

namespace gui {

// Connects the action's `triggered` to `fn`, run inside `Guard` (exceptions are reported).
// `context` ends the connection when it is destroyed.
void ConnectAction(QAction* action, QObject* context, std::function<void()> fn);

// Runs the action as a user would: only when it is enabled. True when it ran.
bool ExecuteAction(QAction* action);

void SetActionsEnabled(std::initializer_list<QAction*> actions, bool enabled);

// Hands a link ("https://…", "mailto:…") or a local file to the desktop's default handler
// through QDesktopServices; no shell is involved. A text without a scheme is a local path.
// False when nothing could open it.
bool OpenURL(const std::string& url);

} // namespace gui
