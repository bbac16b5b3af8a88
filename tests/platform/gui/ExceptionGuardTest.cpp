// Exceptions reaching the event loop or a slot are shown and the program goes on.
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Checks that an exception from an event handler, an action or a guarded call ends as an error
// message, and that URLs and file paths go out through Qt's desktop services. The exception tests
// swap the message dialog hook for one that answers OK at once, so no window waits for a user. The
// hook and the URL handlers outlast a single test, so each test puts back what it changed.
class TThrowingObject : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("Fel i händelse");
        return QObject::event(e);
    }
};

// Records every error dialog instead of showing it.
struct TRecordErrors {
    std::vector<std::string> Messages;
    gui::TMessageDialogHook Old;
    TRecordErrors() {
        // The hook keeps a pointer to this object, so the object must stay in place until the
        // destructor restores the old hook.
        Old = gui::SetMessageDialogHook(
            [this](gui::TMsgDlgType, const std::string& m, gui::TMsgDlgButtons, gui::TMsgDlgBtn) {
                Messages.push_back(m);
                return std::optional<gui::TMsgDlgBtn>(gui::TMsgDlgBtn::mbOK);
            });
    }
    ~TRecordErrors() { gui::SetMessageDialogHook(Old); }
};

TEST(ExceptionGuard, EventLoopShowsTheExceptionAndGoesOn) {
    TRecordErrors errors;
    TThrowingObject obj;
    // Two events are posted to show that the second is still delivered after the first has thrown.
    QCoreApplication::postEvent(&obj, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&obj, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.Messages.size(), 2u);
    EXPECT_EQ(errors.Messages[0], "Fel i händelse");
}

TEST(ExceptionGuard, GuardedActionReportsAndReturns) {
    TRecordErrors errors;
    QAction action;
    int runs = 0;
    gui::ConnectAction(&action, &action, [&] {
        ++runs;
        // An int carries no message text, so the fixed "Okänt fel" is expected below.
        throw 42;
    });
    action.trigger();
    action.trigger();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(errors.Messages.size(), 2u);
    EXPECT_EQ(errors.Messages[0], "Okänt fel");

    action.setEnabled(false);
    EXPECT_FALSE(gui::ExecuteAction(&action));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(gui::Guard([] {}));
}

TEST(ExceptionGuard, AnExceptionWhileTheErrorIsShownDoesNotStackDialogs) {
    int shown = 0;
    auto old = gui::SetMessageDialogHook(
        [&](gui::TMsgDlgType, const std::string&, gui::TMsgDlgButtons, gui::TMsgDlgBtn) {
            // This guard runs inside the hook; if it reported its own exception, the hook would
            // call itself without end.
            ++shown;
            // As if a repaint under the open dialog raised again.
            gui::Guard([] { throw std::runtime_error("again"); });
            return std::optional<gui::TMsgDlgBtn>(gui::TMsgDlgBtn::mbOK);
        });
    EXPECT_FALSE(gui::Guard([] { throw std::runtime_error("first"); }));
    gui::SetMessageDialogHook(old);
    EXPECT_EQ(shown, 1);
}

class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> Seen;
public slots:
    void Open(const QUrl& url) { Seen.push_back(url); }
};

TEST(OpenURL, GoesThroughDesktopServicesNeverAShell) {
    TUrlCatcher catcher;
    // Qt calls the handler by its name, so Open has to be a slot known to the meta-object.
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    EXPECT_TRUE(gui::OpenURL("https://example.org/a?b=1"));
    // A shell would split this at the semicolon and spaces; it must come back as one unchanged
    // path.
    EXPECT_TRUE(gui::OpenURL("/tmp/x; rm -rf ~.pdf"));
    EXPECT_FALSE(gui::OpenURL("  "));
    // The catcher is a local object, so its schemes are released before it goes.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.Seen.size(), 2u);
    EXPECT_EQ(catcher.Seen[0].toString(), "https://example.org/a?b=1");
    EXPECT_EQ(catcher.Seen[1].toLocalFile(), "/tmp/x; rm -rf ~.pdf");
}

} // namespace

#include "ExceptionGuardTest.moc"
