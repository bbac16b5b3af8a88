// The number lock across processes: a lock of a killed holder is removed without asking, a live
// holder's lock is never broken whatever the answer, a lock of another computer or without owner
// is broken only after a question naming it, and contended drawers killed at random never get a
// number twice nor leave a lock behind.
#include "app/documents/WaybillNumber.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/Nummerserie.h"
#include "app/settings/SysVar.h"
#include "tests/app/AppTestEnv.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using apptest::ReadText;
using apptest::TMessageLog;
using apptest::TTempHome;
using apptest::WriteText;

std::string Tool() {
    const char* bin = std::getenv("ZV_BINARY_DIR");
    return bin ? std::string(bin) + "/tools/zvnumbers/zv_numbers" : std::string();
}

struct TSeries {
    TTempHome Home;
    std::string Dir = Home.DataFolder();
    std::string Lock = Dir + kNumberLockFile;
    TSeries() {
        fs::create_directories(Dir);
        WriteText(Dir + "Zorvand.ini",
                  "[Nummerserie]\nFörsta=200000000\nAntal=100000\nNuvarande=200000000\n");
    }
    long Current() const {
        return TMyIniFile(Dir + "Zorvand.ini").ReadInteger("Nummerserie", "Nuvarande", 0);
    }
};

std::unique_ptr<QProcess> Start(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->start(QString::fromStdString(Tool()), args);
    return p;
}

// A process holding the lock of `dir` until it is killed.
std::unique_ptr<QProcess> Holder(const std::string& dir) {
    auto p = Start({QString::fromStdString(dir), "--hold"});
    while (p->waitForReadyRead(20000))
        if (p->readAllStandardOutput().contains("held")) return p;
    ADD_FAILURE() << "the holder did not take the lock";
    return p;
}

std::string HostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

class NumberLockProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Tool())) GTEST_SKIP() << "zv_numbers not built";
    }
};

TEST_F(NumberLockProcess, ALockOfAKilledHolderIsRemovedWithoutAsking) {
    TSeries s;
    auto holder = Holder(s.Dir);
    const std::string owner = ReadText(s.Lock);
    EXPECT_NE(owner.find("pid=" + std::to_string(holder->processId())), std::string::npos) << owner;
    EXPECT_NE(owner.find("host=" + HostName()), std::string::npos) << owner;
    holder->kill(); // SIGKILL: the file stays, its OS lock goes
    holder->waitForFinished();
    ASSERT_TRUE(fs::exists(s.Lock));

    TMessageLog log(gui::TMsgDlgBtn::mbNo);
    const auto drawn = DrawWaybillNumber(s.Dir, 60000);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->Number, 200000001);
    EXPECT_TRUE(log.Messages.empty());
    EXPECT_FALSE(fs::exists(s.Lock));
}

// A pid of this host that runs again under another process (pid 1 started at another time) is
// no owner: the lock is stale.
TEST_F(NumberLockProcess, APidUsedAgainIsNoOwner) {
    TSeries s;
    WriteText(s.Lock, "host=" + HostName() + "\npid=1\nstart=987654321987\n");
    TMessageLog log(gui::TMsgDlgBtn::mbNo);
    EXPECT_TRUE(TNumberLock(s.Dir, 60000).Held());
    EXPECT_TRUE(log.Messages.empty());
    EXPECT_FALSE(fs::exists(s.Lock));
}

TEST_F(NumberLockProcess, ALiveHoldersLockIsNeverBrokenWhateverTheAnswer) {
    TSeries s;
    auto holder = Holder(s.Dir);
    const std::string owner = ReadText(s.Lock);
    const std::string pid = std::to_string(holder->processId());
    {
        TMessageLog log({gui::TMsgDlgBtn::mbYes, gui::TMsgDlgBtn::mbYes, gui::TMsgDlgBtn::mbNo});
        EXPECT_FALSE(TNumberLock(s.Dir, 300).Held());
        ASSERT_EQ(log.Messages.size(), 3u);
        for (const std::string& m : log.Messages) {
            EXPECT_EQ(m.rfind("Kan inte låsa zorvandnummer, Fortsätta?\n", 0), 0u) << m;
            EXPECT_NE(m.find("process " + pid + " på den här datorn"), std::string::npos) << m;
        }
    }
    EXPECT_EQ(ReadText(s.Lock), owner);
    EXPECT_EQ(s.Current(), 200000000);

    // Released by its holder's end: the next draw goes on at once.
    holder->kill();
    holder->waitForFinished();
    TMessageLog log(gui::TMsgDlgBtn::mbNo);
    EXPECT_TRUE(DrawWaybillNumber(s.Dir, 60000));
    EXPECT_TRUE(log.Messages.empty());
    EXPECT_FALSE(fs::exists(s.Lock));
}

// Locks this host cannot judge: No leaves them, Yes breaks them; the question names the owner.
TEST_F(NumberLockProcess, AForeignOrOwnerlessLockIsBrokenOnlyAfterTheQuestion) {
    struct TCase {
        std::string Text, Shown;
    };
    for (const TCase& c :
         {TCase{"host=lager-pc\npid=4242\nstart=77\n", "datorn \"lager-pc\", process 4242, sedan "},
          TCase{"", "Låsfilen anger ingen ägare och är "}}) {
        TSeries s;
        WriteText(s.Lock, c.Text);
        {
            TMessageLog no(gui::TMsgDlgBtn::mbNo);
            EXPECT_FALSE(TNumberLock(s.Dir, 0).Held());
            ASSERT_EQ(no.Messages.size(), 1u);
            EXPECT_NE(no.Messages[0].find(c.Shown), std::string::npos) << no.Messages[0];
            EXPECT_EQ(ReadText(s.Lock), c.Text);
        }
        TMessageLog yes(gui::TMsgDlgBtn::mbYes);
        {
            TNumberLock lock(s.Dir, 0);
            EXPECT_TRUE(lock.Held());
            EXPECT_EQ(yes.Messages.size(), 1u);
            EXPECT_NE(ReadText(s.Lock).find("pid=" + std::to_string(::getpid())),
                      std::string::npos);
        }
        EXPECT_FALSE(fs::exists(s.Lock));
    }
}

std::vector<long> Numbers(const QByteArray& out) {
    std::vector<long> numbers;
    for (const QByteArray& line : out.split('\n'))
        if (line.size() == 10) numbers.push_back(line.left(9).toLong());
    return numbers;
}

// Four drawers answering Yes to every question, one of them killed at random now and then and
// started again: every number handed out once, a gap only where a drawer was killed, no lock
// left behind once the last drawer is done.
TEST_F(NumberLockProcess, ContendedDrawersKilledAtRandomNeverRepeatANumber) {
    TSeries s;
    constexpr int kDrawers = 4, kKills = 8;
    const QStringList args{QString::fromStdString(s.Dir), "100", "--yes", "--wait", "200"};
    std::vector<std::unique_ptr<QProcess>> drawers;
    for (int i = 0; i < kDrawers; ++i)
        drawers.push_back(Start(args));
    std::vector<long> all;
    std::mt19937 random(61);
    for (int k = 0; k < kKills; ++k) {
        auto& victim = drawers[random() % kDrawers];
        victim->waitForReadyRead(5000);
        ::usleep(useconds_t(random() % 20000));
        victim->kill();
        victim->waitForFinished();
        const auto got = Numbers(victim->readAllStandardOutput());
        all.insert(all.end(), got.begin(), got.end());
        victim = Start(args);
    }
    for (auto& d : drawers) {
        ASSERT_TRUE(d->waitForFinished(120000));
        EXPECT_EQ(d->exitCode(), 0) << d->readAllStandardError().toStdString();
        const auto got = Numbers(d->readAllStandardOutput());
        all.insert(all.end(), got.begin(), got.end());
    }
    const std::set<long> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size()) << "a number was handed out twice";
    EXPECT_GE(all.size(), std::size_t(kDrawers * 100));
    const long drawnFromSeries = s.Current() - 200000000;
    EXPECT_GE(drawnFromSeries, long(all.size()));
    EXPECT_LE(drawnFromSeries - long(all.size()), kKills) << "gaps beyond the killed draws";
    EXPECT_GT(*unique.begin(), 200000000);
    EXPECT_LE(*unique.rbegin(), s.Current());

    // A drawer killed last may have left its lock: the next draw removes it without asking.
    TMessageLog log(gui::TMsgDlgBtn::mbNo);
    EXPECT_TRUE(DrawWaybillNumber(s.Dir, 60000));
    EXPECT_TRUE(log.Messages.empty());
    EXPECT_FALSE(fs::exists(s.Lock));
}

} // namespace
