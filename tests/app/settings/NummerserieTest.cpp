// Number series: check digit, new series, cache deletion under the lock file.
#include "app/settings/Nummerserie.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "tests/app/AppTestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using apptest::TTempHome;
using apptest::WriteText;
using Clock = std::chrono::steady_clock;

TEST(CalcCheckDigit, NineDigitsOnly) {
    EXPECT_EQ(CalcCheckDigit(123456789), "7");
    EXPECT_EQ(CalcCheckDigit(100000000), "8");
    EXPECT_EQ(CalcCheckDigit(999999999), "9");
    EXPECT_EQ(CalcCheckDigit(99999999), "");
    EXPECT_EQ(CalcCheckDigit(1000000000), "");
    EXPECT_EQ(CalcCheckDigit(0), "");
}

// The table was made with python3-stdnum's Luhn check digit (see its first line).
TEST(CalcCheckDigit, AgreesWithAReferenceLuhnOnTenThousandNumbers) {
    std::ifstream in(std::string(std::getenv("ZV_SOURCE_DIR")) +
                     "/tests/fixtures/app/luhn_stdnum.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::uint64_t number = 0;
        std::string digit;
        row >> number >> digit;
        ASSERT_EQ(CalcCheckDigit(number), digit) << number;
        ++rows;
    }
    EXPECT_EQ(rows, 10000);
}

// Records the questions asked, and when, and answers them with `answer`.
struct TAnswer {
    std::vector<Clock::time_point> When;
    apptest::TMessageLog Log;
    const std::vector<std::string>& Asked = Log.Messages;
    explicit TAnswer(gui::TMsgDlgBtn answer, std::function<void()> onAsk = {})
        : Log(answer, [this, onAsk] {
              When.push_back(Clock::now());
              if (onAsk) onAsk();
          }) {}
};

struct TDataFolder {
    TTempHome Home;
    TDataFolder() { fs::create_directories(ProgDataPath); }
    std::string Lock() const { return ProgDataPath + kNumberLockFile; }
    std::string Cache() const { return ProgDataPath + kNumberCacheFile; }
};

TEST(CreateNummerserie, NewRandomSeriesAndNoCache) {
    TDataFolder data;
    WriteText(data.Cache(), "123456780\n");
    for (int run = 0; run < 20; ++run) {
        CreateNummerserie();
        TMyIniFile ini(ProgDataPath + "Zorvand.ini");
        const std::string first = ini.ReadString("Nummerserie", "Första", "");
        ASSERT_EQ(first.size(), 9u) << first;
        EXPECT_NE(first[0], '0');
        EXPECT_NE(first[0], '8');
        EXPECT_EQ(first.substr(5), "0000");
        EXPECT_EQ(ini.ReadString("Nummerserie", "Antal", ""), "10000");
        EXPECT_EQ(ini.ReadInteger("Nummerserie", "Nuvarande", 0), std::stoi(first) + 1);
    }
    EXPECT_FALSE(fs::exists(data.Cache()));
    EXPECT_FALSE(fs::exists(data.Lock()));
}

// A first start's series goes into place with the start's other new files; a folder holding
// settings, a series or a number cache gets none that way (and a file that appears before the
// set goes in place stays).
TEST(AddNewNummerserie, OnlyAFreshDataFolderGetsItsSeriesWithTheNewFiles) {
    for (const char* present : {"", "SysVar.ini", "Zorvand.ini", "Zorvand.che", "raced"}) {
        TDataFolder data;
        if (*present && std::string(present) != "raced") WriteText(ProgDataPath + present, "");
        {
            rtl::TNewFileSet files;
            AddNewNummerserie(ProgDataPath, files);
            EXPECT_FALSE(HasNummerserie()) << present; // not before the set is committed
            if (std::string(present) == "raced")
                WriteText(ProgDataPath + "Zorvand.ini", "[A]\nB=1\n");
            files.Commit();
        }
        TMyIniFile ini(ProgDataPath + "Zorvand.ini");
        const std::string first = ini.ReadString("Nummerserie", "Första", "");
        if (*present) {
            EXPECT_EQ(first, "") << present;
            continue;
        }
        ASSERT_EQ(first.size(), 9u) << first;
        EXPECT_EQ(ini.ReadString("Nummerserie", "Antal", ""), "10000");
        EXPECT_EQ(ini.ReadInteger("Nummerserie", "Nuvarande", 0), std::stoi(first) + 1);
    }
}

TEST(NumberLock, OnlyOneHolderAtATime) {
    TDataFolder data;
    TAnswer no(gui::TMsgDlgBtn::mbNo);
    {
        TNumberLock first(ProgDataPath);
        ASSERT_TRUE(first.Held());
        TNumberLock second(ProgDataPath, 100);
        EXPECT_FALSE(second.Held());
        EXPECT_EQ(no.Asked.size(), 1u);
        EXPECT_TRUE(fs::exists(data.Lock()));
    }
    EXPECT_FALSE(fs::exists(data.Lock())); // released by its holder only
}

TEST(NumberLock, ALockFileThatCannotBeCreatedThrows) {
    TTempHome home; // the data folder does not exist
    EXPECT_THROW(TNumberLock lock(home.Path() + "saknas/"), rtl::Exception);
}

TEST(CreateNummerserie, DecliningToBreakTheLockKeepsCacheButWritesTheSeries) {
    TDataFolder data;
    WriteText(data.Lock(), "");
    WriteText(data.Cache(), "123456780\n");
    TAnswer no(gui::TMsgDlgBtn::mbNo);
    // The full five-second wait is timed in the test below.
    CreateNummerserie(300);
    ASSERT_EQ(no.Asked.size(), 1u);
    EXPECT_EQ(no.Asked[0].rfind(
                  "Kan inte låsa zorvandnummer, Fortsätta?\nLåsfilen anger ingen ägare och är ", 0),
              0u)
        << no.Asked[0];
    EXPECT_TRUE(fs::exists(data.Cache()));
    EXPECT_TRUE(fs::exists(data.Lock()));
    EXPECT_EQ(TMyIniFile(ProgDataPath + "Zorvand.ini").ReadString("Nummerserie", "Antal", ""),
              "10000");
}

TEST(DeleteNumberCache, StaleLockIsBrokenAfterAboutFiveSecondsOnYes) {
    TDataFolder data;
    WriteText(data.Lock(), "");
    WriteText(data.Cache(), "123456780\n");
    TAnswer yes(gui::TMsgDlgBtn::mbYes);
    const auto start = Clock::now();
    {
        TNumberLock lock(ProgDataPath);
        ASSERT_TRUE(lock.Held());
        ASSERT_EQ(yes.Asked.size(), 1u);
        // The question waits the full time (a loaded machine only makes it later), polling at
        // most once per interval of it: no busy loop, and no wait far past it.
        EXPECT_GE(yes.When[0] - start, std::chrono::milliseconds(4900));
        EXPECT_LE(lock.Polls(), kNumberLockWaitMs / TNumberLock::kLockPollMs + 2);
    }
    DeleteNumberCache(); // the broken lock is gone: the cache goes at once, without a question
    EXPECT_EQ(yes.Asked.size(), 1u);
    EXPECT_FALSE(fs::exists(data.Cache()));
    EXPECT_FALSE(fs::exists(data.Lock()));
}

// A lock that cannot be removed (here a folder with a file in it) is reported once after the
// question, and the lock is given up: no question every five seconds without end.
TEST(NumberLock, ALockThatCannotBeRemovedIsReportedOnce) {
    TDataFolder data;
    WriteText(data.Lock() + "/inside", "x");
    TAnswer yes(gui::TMsgDlgBtn::mbYes);
    TNumberLock lock(ProgDataPath, 0);
    EXPECT_FALSE(lock.Held());
    ASSERT_EQ(yes.Asked.size(), 2u);
    EXPECT_EQ(yes.Asked[0].rfind("Kan inte låsa zorvandnummer, Fortsätta?\n", 0), 0u);
    EXPECT_EQ(yes.Asked[1], "Kan inte ta bort låsfilen \"" + data.Lock() + "\".");
    EXPECT_TRUE(fs::exists(data.Lock() + "/inside"));
}

} // namespace
