// The database made and opened on a thread of its own while the window comes up, and taken by
// the window where it opens the database; settings that name another folder, a folder that
// cannot be made and a damaged table are left to the window as on any start.
#include "app/data/DM1.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "app/shell/StartDatabase.h"
#include "app/shell/frmMain.h"
#include "tests/app/AppTestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

std::string FirstNumber(const std::string& folder) {
    return TMyIniFile(folder + "Zorvand.ini").ReadString("Nummerserie", "Första", "");
}

TEST(StartDatabase, AFirstStartsFolderIsMadeAndOpenedAndTheWindowTakesIt) {
    TTempHome home;
    StartOpeningDatabase();
    std::unique_ptr<TDM1> opened = TakeOpenedDatabase(home.DataFolder());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->FIsOpen);
    EXPECT_EQ(opened->tblLabels.RecordCount(), 5); // the default sheets
    opened.reset();
    EXPECT_EQ(TakeOpenedDatabase(home.DataFolder()), nullptr); // taken once
    EXPECT_TRUE(HasTables(home.DataFolder()));
    EXPECT_TRUE(fs::exists(home.DataFolder() + "QvWaybill.svg"));
    const std::string first = FirstNumber(home.DataFolder());
    EXPECT_FALSE(first.empty());

    // The window takes the module opened beside it and makes nothing a second time.
    StartOpeningDatabase();
    {
        TfrmMain w;
        ASSERT_NE(DM1, nullptr);
        EXPECT_TRUE(DM1->FIsOpen);
        EXPECT_EQ(DM1->tblLabels.RecordCount(), 5);
        EXPECT_EQ(ProgDataPath, home.DataFolder());
    }
    EXPECT_EQ(TakeOpenedDatabase(home.DataFolder()), nullptr);
    EXPECT_EQ(FirstNumber(home.DataFolder()), first);
}

TEST(StartDatabase, TheFolderTheSettingsNameIsOpenedAndAMissingOneIsNeverMade) {
    TTempHome home;
    fs::create_directories(home.DataFolder());
    const std::string elsewhere = home.Path() + "Share/Data/";
    WriteText(home.DataFolder() + "ZorvLocal.ini", "[Database]\nPath=" + elsewhere + "\n");
    StartOpeningDatabase();
    EXPECT_EQ(TakeOpenedDatabase(elsewhere), nullptr); // missing: asked for, never made
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_FALSE(fs::exists(home.DataFolder() + "Receivers.dat"));

    fs::create_directories(elsewhere); // there now (the share is mounted): made and opened
    StartOpeningDatabase();
    EXPECT_EQ(TakeOpenedDatabase(home.DataFolder()), nullptr); // not the folder opened
    StartOpeningDatabase();
    std::unique_ptr<TDM1> opened = TakeOpenedDatabase(elsewhere);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(HasTables(elsewhere));
    EXPECT_FALSE(fs::exists(home.DataFolder() + "Receivers.dat"));
}

TEST(StartDatabase, FailuresAreLeftToTheWindow) {
    {
        // A kind folder that cannot be made (a file stands in its place): nothing of the set is
        // put in place, and the window's own making of the folder reports the failure.
        TTempHome home;
        fs::create_directories(home.DataFolder());
        WriteText(home.DataFolder() + "CMR", "not a folder");
        StartOpeningDatabase();
        EXPECT_EQ(TakeOpenedDatabase(home.DataFolder()), nullptr);
        EXPECT_FALSE(fs::exists(home.DataFolder() + "Receivers.dat"));
        try {
            MakeDataFolder(home.DataFolder());
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("Kan inte skapa mappen"), std::string::npos)
                << e.what();
        }
    }
    // A damaged table: nothing is opened (the window names it and offers its repair).
    TTempHome home;
    StartOpeningDatabase();
    ASSERT_NE(TakeOpenedDatabase(home.DataFolder()), nullptr);
    {
        std::ofstream damage(home.DataFolder() + "Items.dat", std::ios::binary);
        damage << std::string(4096, 'x');
    }
    StartOpeningDatabase();
    EXPECT_EQ(TakeOpenedDatabase(home.DataFolder()), nullptr);
}

} // namespace
