// A first start's data folder made on a thread of its own while the window comes up, and taken
// by the window where it opens the database; later starts and failures leave it to the window.
#include "app/data/DM1.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "app/shell/FirstStart.h"
#include "app/shell/frmMain.h"
#include "tests/app/AppTestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using apptest::TTempHome;
using apptest::WriteText;

namespace {

bool HasTables(const std::string& folder) {
    for (const char* table :
         {"Receivers.dat", "Labels.dat", "Zorvand/Doc.dat", "CMR/Doc.dat", "Eget/Doc.dat"})
        if (!fs::exists(folder + table)) return false;
    return true;
}

TEST(FirstStart, TheFolderIsMadeBesideTheWindowAndTheWindowOpensIt) {
    TTempHome home;
    StartFirstStartFolder();
    EXPECT_TRUE(FinishFirstStartFolder(home.DataFolder()));
    EXPECT_FALSE(FinishFirstStartFolder(home.DataFolder())); // taken once
    EXPECT_TRUE(HasTables(home.DataFolder()));
    EXPECT_TRUE(fs::exists(home.DataFolder() + "QvWaybill.svg"));
    const std::string first =
        TMyIniFile(home.DataFolder() + "Zorvand.ini").ReadString("Nummerserie", "Första", "");
    EXPECT_FALSE(first.empty());

    StartFirstStartFolder(); // made before the window looks: the window finds it all there
    {
        TfrmMain w;
        ASSERT_NE(DM1, nullptr);
        EXPECT_TRUE(DM1->FIsOpen);
        EXPECT_EQ(DM1->tblLabels.RecordCount(), 5); // the default sheets, once
    }
    EXPECT_FALSE(FinishFirstStartFolder(home.DataFolder()));
    // The series made beside the window is the one kept: no second one was made.
    EXPECT_EQ(TMyIniFile(home.DataFolder() + "Zorvand.ini").ReadString("Nummerserie", "Första", ""),
              first);
}

TEST(FirstStart, LaterStartsAndFailuresAreLeftToTheWindow) {
    // Settings of an earlier start decide where the data folder is: nothing starts.
    for (const char* settings : {"SysVar.ini", "ZorvLocal.ini"}) {
        TTempHome home;
        fs::create_directories(home.DataFolder());
        WriteText(home.DataFolder() + settings, "");
        StartFirstStartFolder();
        EXPECT_FALSE(FinishFirstStartFolder(home.DataFolder())) << settings;
        EXPECT_FALSE(fs::exists(home.DataFolder() + "Receivers.dat")) << settings;
    }
    // A kind folder that cannot be made (a file stands in its place): nothing of the set is put
    // in place, and the window's own making of the folder reports the failure.
    TTempHome home;
    fs::create_directories(home.DataFolder());
    WriteText(home.DataFolder() + "CMR", "not a folder");
    StartFirstStartFolder();
    EXPECT_FALSE(FinishFirstStartFolder(home.DataFolder()));
    EXPECT_FALSE(fs::exists(home.DataFolder() + "Receivers.dat"));
    try {
        MakeDataFolder(home.DataFolder());
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Kan inte skapa mappen"), std::string::npos)
            << e.what();
    }
}

} // namespace
