// Number series, lock file and check digit.
#include "app/Nummerserie.h"

#include "app/FreightLang.h"
#include "app/IniKeys.h"
#include "app/MyIniFile.h"
#include "app/SysVar.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stopwatch.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Replaces the number series, deletes the number cache and computes check digits.
// DeleteNumberCache and CreateNummerserie each hold a local TNumberLock on ProgDataPath and touch
// the cache only when Held() is true; the lock lasts until they return, so it also covers the
// write of the ini file. HasNummerserie reads without the lock. G_Clock times the waiting and
// seeds the random generator.
rtl::TStopwatch G_Clock = rtl::TStopwatch::StartNew();

namespace {

constexpr int kLockPollMs = 300;

// Creates the lock file if it does not exist; false when it exists already.
bool TryCreateLockFile(const std::string& fileName) {
    // O_EXCL makes the test and the creation one step, so no second instance can slip in between.
    // The file's existence is the lock, not the open descriptor, so it outlasts a crash.
    const int fd = ::open(fileName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only this error can pass by waiting; any other is thrown at once.
    if (errno == EEXIST) return false;
    throw rtl::Exception(LangText("Kan inte skapa låsfilen \"", "Cannot create the lock file \"") +
                         fileName + "\": " + gui::SystemErrorText(errno) + ".");
}

std::int64_t NowMs() {
    return G_Clock.ElapsedMilliseconds();
}

} // namespace

TNumberLock::TNumberLock(const std::string& dataFolder, int waitMs)
    : FFileName(dataFolder + kNumberLockFile) {
    std::int64_t deadline = NowMs() + waitMs;
    while (!TryCreateLockFile(FFileName)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
        // The time is tested after the pause: with 5000 ms the question comes after about 17
        // pauses of 300 ms.
        if (NowMs() <= deadline) continue;
        if (!gui::ErrorDialog(LangText("Kan inte låsa zorvandnummer, Fortsätta?",
                                       "Can not lock serial number. Continue?"),
                              gui::TMsgDlgBtn::mbYes | gui::TMsgDlgBtn::mbNo))
            return;
        std::error_code ec; // taken over from whoever left it
        if (!fs::remove(FFileName, ec) || ec) {
            // remove also returns false when the other instance has just deleted the file, so only
            // something still there ends the attempt. symlink_status sees a dangling link too,
            // which would block the creation.
            if (fs::exists(fs::symlink_status(FFileName, ec))) {
                gui::ErrorDialog(
                    LangText("Kan inte ta bort låsfilen \"", "Cannot remove the lock file \"") +
                    FFileName + "\".");
                return;
            }
        }
        // Deleting the file does not take the lock; another instance may create it first, so a
        // full new wait begins.
        deadline = NowMs() + waitMs;
    }
    // Reached only after this object created the file. The early returns leave the flag false, so
    // the destructor spares a file held by another.
    FHeld = true;
}

TNumberLock::~TNumberLock() {
    if (!FHeld) return;
    std::error_code ec;
    if (!fs::remove(FFileName, ec) || ec) {
        // An exception leaving a destructor would end the program.
        try {
            gui::ErrorDialog(
                LangText("[int] Kunde inte radera låsningsfil.", "Could not delete the lockfile"));
        } catch (...) {
        }
    }
}

namespace {

// Takes no lock itself; its callers check Held() first.
void DeleteCacheFile() {
    const std::string cache = ProgDataPath + kNumberCacheFile;
    std::error_code ec;
    if (!fs::exists(cache, ec)) return;
    if (!fs::remove(cache, ec) || ec)
        gui::ErrorDialog(LangText("[int] Kunde inte radera nummer cache.",
                                  "[int] Could not delete number cache."));
}

} // namespace

void DeleteNumberCache() {
    TNumberLock lock(ProgDataPath);
    if (lock.Held()) DeleteCacheFile();
}

void CreateNummerserie(int lockWaitMs) {
    TNumberLock lock(ProgDataPath, lockWaitMs);
    if (lock.Held()) DeleteCacheFile();

    std::mt19937 gen(static_cast<std::uint32_t>(NowMs()));
    std::uniform_int_distribution<int> digit(0, 9);
    int d = 0;
    do {
        d = digit(gen);
    } while (d == 0 || d == 8);
    const std::int64_t r = std::uniform_int_distribution<int>(0, 9999)(gen);
    // With d = 3 and r = 1234 the start is 312340000. Starts lie 10000 apart, the length of a
    // series, so two different series never overlap.
    const std::int64_t start = d * 100'000'000LL + r * 10'000;

    TMyIniFile ini(ProgDataPath + ZorvandIni::File);
    ini.WriteString(ZorvandIni::SeriesSection, ZorvandIni::SeriesFirst.Key, std::to_string(start));
    ini.WriteString(ZorvandIni::SeriesSection, ZorvandIni::SeriesCount.Key, "10000");
    ini.WriteString(ZorvandIni::SeriesSection, ZorvandIni::SeriesCurrent.Key,
                    std::to_string(start + 1));
    ini.UpdateFile();
}

bool HasNummerserie() {
    const TMyIniFile ini(ProgDataPath + ZorvandIni::File);
    return ini.ValueExists(ZorvandIni::SeriesSection, ZorvandIni::SeriesFirst.Key) ||
           ini.ValueExists(ZorvandIni::SeriesSection, ZorvandIni::SeriesCurrent.Key);
}

std::string CalcCheckDigit(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    if (digits.size() != 9) return {};
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For 123456789 the doubled digits give 2, 6, 1, 5, 9 and the others 2, 4, 6, 8, in all
        // 43, so the check digit is 7.
        int v = (digits[i] - '0') * (i % 2 == 0 ? 2 : 1);
        sum += v >= 10 ? v - 9 : v;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return std::string(1, char('0' + (10 - sum % 10) % 10));
}
