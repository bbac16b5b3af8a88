// The register fixture leaves the dialog hooks as it found them; the main window's register
// actions open their windows modally.
#include "app/shell/frmMain.h"
#include "platform/gui/Actions.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"

#include <QAction>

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

namespace {
// Runs the register fixture's set-up and tear-down outside a test of its own.
class TRegistersFixtureRun : public RegistersTest {
public:
    void TestBody() override {}
    void Run() {
        SetUp();
        TearDown();
    }
};
} // namespace

TEST(RegistersFixture, PutsBackTheDialogHooksItFound) {
    int messages = 0, inputs = 0;
    auto oldMessage = gui::SetMessageDialogHook(
        [&](gui::TMsgDlgType, const std::string&, gui::TMsgDlgButtons, gui::TMsgDlgBtn) {
            ++messages;
            return std::optional<gui::TMsgDlgBtn>(gui::TMsgDlgBtn::mbOK);
        });
    auto oldInput =
        gui::SetInputQueryHook([&](const std::string&, const std::string&, const std::string&) {
            ++inputs;
            return gui::TInputAnswer{false, {}};
        });
    TRegistersFixtureRun().Run();
    // The hooks in place now are the ones set above: calling them counts.
    auto message = gui::SetMessageDialogHook(oldMessage);
    auto input = gui::SetInputQueryHook(oldInput);
    ASSERT_TRUE(message);
    ASSERT_TRUE(input);
    message(gui::TMsgDlgType::mtInformation, "after the fixture", gui::TMsgDlgBtn::mbOK,
            gui::TMsgDlgBtn::mbOK);
    input("after", "the fixture", "");
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(inputs, 1);
}
