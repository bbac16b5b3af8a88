// The database-folder dialog: its controls, Execute's results and the folder search.
#include "app/data/frmPathDb.h"
#include "app/data/DM1.h"
#include "app/settings/SysVar.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialogs.h"
#include "tests/app/AppTestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void Touch(const std::string& file) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << "x";
}

// The dialog's controls, found by name.
struct TControls {
    // findChild gives null for a name that is missing, and the pointers belong to the dialog, so
    // this struct must not be used after the dialog is gone.
    explicit TControls(QDialog& d)
        : lblTxtCanNotFind(d.findChild<QLabel*>("lblTxtCanNotFind")),
          lblVersion(d.findChild<QLabel*>("lblVersion")),
          edPathDb(d.findChild<QLineEdit*>("edPathDb")),
          cbDrive(d.findChild<QComboBox*>("cbDrive")),
          lbSearchResult(d.findChild<QListWidget*>("lbSearchResult")),
          btnSelect(d.findChild<QPushButton*>("btnSelect")),
          btnSearch(d.findChild<QPushButton*>("btnSearch")) {}
    QLabel *lblTxtCanNotFind, *lblVersion;
    QLineEdit* edPathDb;
    QComboBox* cbDrive;
    QListWidget* lbSearchResult;
    QPushButton *btnSelect, *btnSearch;
};

// Runs `action` on the dialog once its modal loop runs.
void Later(TfrmPathDb& dlg, std::function<void(TControls&)> action) {
    // The timer is queued here but fires in the event loop that Execute starts, so a test can act
    // while Execute blocks. With `dlg` as context the call is dropped if the dialog dies first,
    // and `action` is copied because the caller's temporary is gone by then.
    QTimer::singleShot(0, &dlg, [&dlg, action] {
        TControls c(dlg);
        action(c);
    });
}

// Keeps the event loop turning so that results from a background search can arrive, for about ten
// seconds at the longest. The condition is asked once more at the end, so a timeout returns false
// and does not hang the test.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(frmPathDb, ControlsAndDefaultSearchStart) {
    apptest::TTempHome home;
    TfrmPathDb dlg;
    for (const char* name : {"lblTxtCanNotFind", "lblPathDb", "edPathDb", "btnPathDb", "cbDrive",
                             "lbSearchResult", "btnSelect", "btnOk", "btnCancel", "lblVersion"})
        EXPECT_NE(dlg.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(dlg.size(), QSize(422, 322));
    EXPECT_EQ(dlg.windowTitle(), "Sökväg databas");
    TControls ui(dlg);
    EXPECT_EQ(ui.lblVersion->text(), "Version: 5.00.21");
    EXPECT_FALSE(ui.btnSelect->isEnabled());
    EXPECT_EQ(ui.cbDrive->currentText().toStdString(), home.Path());
    EXPECT_EQ(ui.cbDrive->itemText(ui.cbDrive->count() - 1), "/");
}

TEST(frmPathDb, ExecuteResults) {
    apptest::TTempHome home;
    const std::string before = ProgDataPath;
    const std::string typed = home.Path() + "Other";
    // Execute returns the folder as typed, while the two path variables get it with a slash at the
    // end. An empty text with OK and a Cancel both return an empty string and change no path;
    // btnCreateDb returns a marker in place of a folder.
    struct Case {
        const char* button;
        bool message;
        std::string text, result, dataPath;
    } cases[] = {
        {"btnOk", true, typed, typed, typed + "/"},
        {"btnOk", false, "", "", before},
        {"btnCreateDb", true, typed, TDM1::CreateTablesMarker, before},
        {"btnCancel", true, typed, "", before},
    };
    for (const Case& c : cases) {
        ProgDataPath = ProgDocPath = before;
        TfrmPathDb dlg;
        bool shown = false;
        // Visibility has to be read while the dialog is on screen. The click comes last because it
        // ends the modal loop and lets Execute return.
        Later(dlg, [&](TControls& ui) {
            shown = ui.lblTxtCanNotFind->isVisible();
            EXPECT_EQ(ui.edPathDb->text().toStdString(), before);
            ui.edPathDb->setText(QString::fromStdString(c.text));
            dlg.findChild<QPushButton*>(c.button)->click();
        });
        EXPECT_EQ(dlg.Execute(c.message), c.result) << c.button;
        EXPECT_EQ(shown, c.message) << c.button;
        EXPECT_EQ(ProgDataPath, c.dataPath) << c.button;
        EXPECT_EQ(ProgDocPath, c.dataPath) << c.button;
    }
    // The first case is the one that stores its path, and the three after it must not have
    // overwritten it.
    EXPECT_NE(apptest::ReadText(ProgSysVarPath + "ZorvLocal.ini").find("Path=" + typed + "/"),
              std::string::npos);
}

TEST(frmPathDb, SearchFindsDataFoldersWithoutFollowingLinks) {
    apptest::TTempHome home;
    const std::string root = home.Path() + "disk/";
    // The file name is matched without regard to case, so RECEIVERS.DAT counts too, and a folder
    // without that file, such as x/sub, is no hit.
    Touch(root + "Backup/data/Receivers.dat");
    Touch(root + "x/RECEIVERS.DAT");
    Touch(root + "x/sub/other.dat");
    fs::create_directories(root + "loop");
    fs::create_directory_symlink(root, root + "loop/back"); // a loop if links were followed
    std::vector<std::string> found;
    std::atomic<bool> cancel{false};
    SearchDatabaseFolders(root, cancel, [&](const std::string& f) { found.push_back(f); });
    EXPECT_EQ(found, (std::vector<std::string>{root + "Backup/data/", root + "x/"}));

    found.clear();
    // Without the flag this walk would report two folders, as above; set from inside the callback,
    // it stops after the first.
    SearchDatabaseFolders(root, cancel, [&](const std::string& f) {
        found.push_back(f);
        cancel = true; // stops the walk
    });
    EXPECT_EQ(found.size(), 1u);

    TfrmPathDb dlg;
    TControls ui(dlg);
    ui.cbDrive->setEditText(QString::fromStdString(root));
    ui.btnSearch->click();
    // The click returns while the search may still be running, so the list is read once the search
    // has ended and the button is back to Starta.
    EXPECT_TRUE(WaitFor([&] { return !dlg.Searching() && ui.btnSearch->text() == "Starta"; }));
    ASSERT_EQ(ui.lbSearchResult->count(), 2);
    ui.lbSearchResult->setCurrentRow(1);
    EXPECT_TRUE(ui.btnSelect->isEnabled());
    ui.btnSelect->click();
    EXPECT_EQ(ui.edPathDb->text().toStdString(), root + "x/");
}

TEST(frmPathDb, FolderChooserAndMissingSearchStart) {
    apptest::TTempHome home;
    TfrmPathDb dlg;
    TControls ui(dlg);
    gui::TFileDialogRequest asked;
    // The hook answers in place of the real folder dialog and keeps the request for checking. It
    // is put back right after the click so that later tests are not affected.
    auto oldFile = gui::SetFileDialogHook([&](const gui::TFileDialogRequest& r) {
        asked = r;
        return std::string(home.Path() + "chosen");
    });
    ui.edPathDb->setText("/start/here");
    dlg.findChild<QPushButton*>("btnPathDb")->click();
    gui::SetFileDialogHook(oldFile);
    EXPECT_EQ(asked.Kind, gui::TFileDialogKind::fdFolder);
    EXPECT_EQ(asked.Caption, "Ange katalog");
    EXPECT_EQ(asked.Start, "/start/here");
    EXPECT_EQ(ui.edPathDb->text().toStdString(), home.Path() + "chosen");

    apptest::TMessageLog log;
    ui.cbDrive->setEditText(QString::fromStdString(home.Path() + "nowhere"));
    ui.btnSearch->click();
    log.Restore();
    EXPECT_FALSE(dlg.Searching());
    const std::string message = log.Messages.empty() ? "" : log.Messages.back();
    EXPECT_NE(message.find("nowhere"), std::string::npos);
    EXPECT_EQ(ui.btnSearch->text(), "Starta");

    // A long search runs beside the window and stops on the second click.
    ui.cbDrive->setEditText("/usr");
    ui.btnSearch->click();
    EXPECT_TRUE(dlg.Searching());
    EXPECT_EQ(ui.btnSearch->text(), "Avbryt");
    ui.btnSearch->click();
    EXPECT_TRUE(WaitFor([&] { return !dlg.Searching(); }));
    EXPECT_EQ(ui.btnSearch->text(), "Starta");
}

} // namespace
