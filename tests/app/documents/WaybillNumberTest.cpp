// Waybill numbers: cache first, then the series; exhausted and invalid series draw nothing;
// two processes sharing one data folder never get the same number.
#include "app/documents/WaybillNumber.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "tests/app/AppTestEnv.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

using apptest::ReadText;
using apptest::TMessageLog;
using apptest::TTempHome;
using apptest::WriteText;

// Each test builds one of these and so gets its own data folder, with no counter, cache or lock
// left from another test. Home must stay declared before Dir: members initialise in declaration
// order, and Dir is taken from Home. File names are appended to Dir as they are, so it has to end
// with a separator.
struct TSeriesFolder {
    TTempHome Home;
    std::string Dir = Home.DataFolder();
    TSeriesFolder() { fs::create_directories(Dir); }
    // Takes texts, not integers, and checks nothing, so a test can set up a series that is spent
    // or out of range. The organisation number is fixed; the tests compare the drawn one with it.
    void Series(const std::string& first, const std::string& count, const std::string& current) {
        WriteText(Dir + "Zorvand.ini", "[Nummerserie]\nFörsta=" + first + "\nAntal=" + count +
                                           "\nNuvarande=" + current +
                                           "\n[Organisationsnummer]\nNummer=556677-8899\n");
    }
    // Opens the ini file anew on each call, so it reads what a draw, or another process, has
    // stored. Gives "" when there is no entry.
    std::string Current() const {
        return TMyIniFile(Dir + "Zorvand.ini").ReadString("Nummerserie", "Nuvarande", "");
    }
};

// The Luhn digit of 123456789: from the right, every other digit starting with the 9 is doubled
// and its digits summed, 9+8+5+6+1+4+6+2+2 = 43, and 7 fills it up to 50. A number without nine
// digits gives an empty text.
TEST(WaybillNumber, FullNumberCarriesTheLuhnDigit) {
    EXPECT_EQ(WaybillNumberText(123456789), "1234567897");
    EXPECT_EQ(WaybillNumberText(999999999), "9999999999");
    EXPECT_EQ(WaybillNumberText(12345678), "");
    EXPECT_EQ(WaybillNumberText(0), "");
}

TEST(WaybillNumber, SeriesAdvancesByOneAndReadsTheOrganisationNumber) {
    TSeriesFolder f;
    f.Series("200000000", "1000", "200000041");
    const auto drawn = DrawWaybillNumber(f.Dir);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->Number, 200000042);
    EXPECT_EQ(drawn->OrgNumber, "556677-8899");
    EXPECT_EQ(f.Current(), "200000042");
    EXPECT_FALSE(fs::exists(f.Dir + kNumberLockFile));
}

TEST(WaybillNumber, WithoutASeriesTheFirstNumberFollows100000000WithAWarning) {
    TSeriesFolder f;
    TMessageLog log;
    // Series() was not called, so there is no entry to continue from. Unlike a spent series, this
    // only warns: the number is still drawn and stored.
    const auto drawn = DrawWaybillNumber(f.Dir);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->Number, 100000001);
    EXPECT_EQ(WaybillNumberText(drawn->Number), "1000000016");
    EXPECT_EQ(f.Current(), "100000001");
    ASSERT_EQ(log.Messages.size(), 1u);
    EXPECT_EQ(log.Messages[0], "Första zorvandnummer är 100000000.\n"
                               "Kontrollera så att nummerserien är riktig");
}

// An exhausted or invalid series tells the user and draws nothing: the series stays as it was.
TEST(WaybillNumber, ExhaustedOrInvalidSeriesDrawsNothing) {
    struct TCase {
        const char *First, *Count, *Current, *Message;
    };
    // The first case is spent: 200000000 + 1000 is already reached. The other two still have room
    // in their count, but the next number, 1001 or 1000000000, does not have nine digits.
    const TCase cases[] = {
        {"200000000", "1000", "200001000", "Numren i nummerserien är slut"},
        {"1000", "1000", "1000", "Zorvandsnumret är ogiltigt"},
        {"999999000", "5000", "999999999", "Zorvandsnumret är ogiltigt"},
    };
    for (const TCase& c : cases) {
        TSeriesFolder f;
        f.Series(c.First, c.Count, c.Current);
        TMessageLog log;
        EXPECT_FALSE(DrawWaybillNumber(f.Dir)) << c.Current;
        EXPECT_EQ(f.Current(), c.Current);
        ASSERT_EQ(log.Messages.size(), 1u) << c.Current;
        EXPECT_EQ(log.Messages[0].rfind(c.Message, 0), 0u) << log.Messages[0];
        EXPECT_FALSE(fs::exists(f.Dir + kNumberLockFile));
    }
}

TEST(WaybillNumber, CacheIsUsedFromTheLastLineUpAndInvalidLinesAreDropped) {
    TSeriesFolder f;
    f.Series("200000000", "1000", "200000000");
    // Read from the end: "x" is dropped, 300000005 is drawn, and "123" stays because the draw
    // stops at the first valid line.
    WriteText(f.Dir + kNumberCacheFile, "123\n300000005\nx\n");
    auto drawn = DrawWaybillNumber(f.Dir);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->Number, 300000005);
    EXPECT_EQ(drawn->OrgNumber, "556677-8899");
    EXPECT_EQ(ReadText(f.Dir + kNumberCacheFile), "123\n");
    EXPECT_EQ(f.Current(), "200000000"); // the series is not touched

    // Now "123" is dropped too, which empties the cache, and the same call goes on to the series.
    drawn = DrawWaybillNumber(f.Dir);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->Number, 200000001);
    EXPECT_EQ(ReadText(f.Dir + kNumberCacheFile), "");
    EXPECT_EQ(f.Current(), "200000001");
}

TEST(WaybillNumber, AHeldLockThatTheUserWillNotBreakDrawsNothing) {
    TSeriesFolder f;
    f.Series("200000000", "1000", "200000000");
    // An empty lock file stands for a lock held by someone else; having no content, it names no
    // owner in the question.
    WriteText(f.Dir + kNumberLockFile, "");
    TMessageLog log(gui::TMsgDlgBtn::mbNo);
    EXPECT_FALSE(DrawWaybillNumber(f.Dir, 0));
    ASSERT_EQ(log.Messages.size(), 1u);
    // Only the beginning is compared; the rest of the message is left open.
    EXPECT_EQ(log.Messages[0].rfind(
                  "Kan inte låsa zorvandnummer, Fortsätta?\nLåsfilen anger ingen ägare och är ", 0),
              0u)
        << log.Messages[0];
    // Answering No must leave the other holder's lock in place as well as the series.
    EXPECT_TRUE(fs::exists(f.Dir + kNumberLockFile));
    EXPECT_EQ(f.Current(), "200000000");
}

// Runs the number tool; its standard output, one number per line.
QProcess* StartDrawing(const std::string& folder, int count) {
    // Returns without waiting, so two calls run side by side. The caller owns the process and must
    // have checked that ZV_BINARY_DIR is set.
    auto* p = new QProcess;
    p->start(QString::fromUtf8(std::getenv("ZV_BINARY_DIR")) + "/tools/zvnumbers/zv_numbers",
             {QString::fromStdString(folder), QString::number(count)});
    return p;
}

std::vector<std::string> Lines(const QByteArray& bytes) {
    std::vector<std::string> lines;
    for (const QByteArray& l : bytes.split('\n'))
        if (!l.isEmpty()) lines.push_back(l.toStdString());
    return lines;
}

// True when python3-stdnum finds every number of the file a valid Luhn number; the answer is
// its count of valid numbers.
int StdnumValidCount(const std::string& file) {
    const std::string cmd = "/usr/bin/python3 -c \"import sys\nfrom stdnum import luhn\n"
                            "print(sum(luhn.is_valid(l.strip()) for l in open(sys.argv[1]) "
                            "if l.strip()))\" '" +
                            file + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    int valid = -1;
    // Without python3 or the module nothing is printed, as the error text is discarded; no number
    // read means -1, which the caller tells apart from a count of 0.
    if (std::fscanf(p, "%d", &valid) != 1) valid = -1;
    pclose(p);
    return valid;
}

TEST(WaybillNumber, TwoProcessesDrawingAtOnceGetDistinctValidNumbers) {
    const char* bin = std::getenv("ZV_BINARY_DIR");
    if (!bin || !fs::exists(std::string(bin) + "/tools/zvnumbers/zv_numbers"))
        GTEST_SKIP() << "zv_numbers not built";
    TSeriesFolder f;
    f.Series("200000000", "10000", "200000000");
    // Both are started before the first wait; otherwise the draws would not compete for the lock.
    std::unique_ptr<QProcess> a(StartDrawing(f.Dir, 500)), b(StartDrawing(f.Dir, 500));
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    EXPECT_EQ(a->exitCode(), 0) << a->readAllStandardError().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAllStandardError().toStdString();

    std::vector<std::string> all = Lines(a->readAllStandardOutput());
    const std::vector<std::string> second = Lines(b->readAllStandardOutput());
    EXPECT_EQ(all.size(), 500u);
    EXPECT_EQ(second.size(), 500u);
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 1000u);
    // 200000000 plus 1000 draws: no number was skipped either. The count of 10000 keeps the series
    // from running out.
    EXPECT_EQ(f.Current(), "200001000");

    std::string text;
    for (const std::string& n : all)
        text += n + "\n";
    WriteText(f.Dir + "numbers.txt", text);
    const int valid = StdnumValidCount(f.Dir + "numbers.txt");
    // Skips only the Luhn check; the checks above have already been made.
    if (valid < 0) GTEST_SKIP() << "python3-stdnum not available";
    EXPECT_EQ(valid, 1000);
}

} // namespace
