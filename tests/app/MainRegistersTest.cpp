// The main window's register actions open their windows modally.
#include "app/frmMain.h"
#include "platform/gui/Actions.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"

#include <QAction>

// Triggers the main window's register actions by object name and checks the class of the modal
// dialog each one opens. The answer is queued before the action runs, since a modal window holds
// up its caller; it notes the class name and rejects the dialog.
TEST(MainWindowRegisters, ActionsOpenTheRegisterWindows) {
    apptest::TTempHome home;
    TfrmMain w;
    const std::pair<const char*, const char*> actions[] = {
        {"acFileAddresses", "TfrmAddresses"}, {"acFileReceivers", "TfrmReceivers"},
        {"acFileGoods", "TfrmItems"},         {"acFileSenders", "TfrmSenders"},
        {"acFileLabelSheets", "TfrmLabels"},  {"acFileMail", "TfrmMail"}};
    for (auto [action, window] : actions) {
        std::string opened;
        RegistersTest::AnswerModal([&opened](QDialog* d) {
            opened = d->metaObject()->className();
            d->reject();
        });
        EXPECT_TRUE(gui::ExecuteAction(w.findChild<QAction*>(action))) << action;
        EXPECT_EQ(opened, window) << action;
    }
}
