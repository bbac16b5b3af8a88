// Number series, lock file and check digit.
#include "app/settings/Nummerserie.h"

#include "app/common/FreightLang.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stopwatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

rtl::TStopwatch G_Clock = rtl::TStopwatch::StartNew();

namespace {

std::int64_t NowMs() {
    return G_Clock.ElapsedMilliseconds();
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

// The start of process `pid` in clock ticks after boot (field 22 of /proc/PID/stat), and whether
// it is a zombie; nothing when the process is not there or /proc cannot tell.
struct TProcessInfo {
    std::uint64_t Start = 0;
    bool Zombie = false;
};
std::optional<TProcessInfo> ProcessInfo(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!in || !std::getline(in, stat)) return std::nullopt;
    const std::size_t paren = stat.rfind(')'); // the command name may hold spaces
    if (paren == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(paren + 1));
    std::string state, skip;
    fields >> state;
    for (int field = 4; field < 22; ++field)
        fields >> skip;
    TProcessInfo info;
    info.Zombie = state == "Z" || state == "X";
    if (!(fields >> info.Start)) return std::nullopt;
    return info;
}

// Who holds a lock, as its file tells: "host=", "pid=", "start=" lines. Empty for the old form.
struct TLockOwner {
    std::string Host;
    long Pid = 0;
    std::uint64_t Start = 0;
};

std::string OwnerText() {
    const long pid = ::getpid();
    const auto info = ProcessInfo(pid);
    return "host=" + HostName() + "\npid=" + std::to_string(pid) +
           "\nstart=" + std::to_string(info ? info->Start : 0) + "\n";
}

TLockOwner ParseOwner(const std::string& text) {
    TLockOwner owner;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "host")
            owner.Host = value;
        else if (key == "pid")
            owner.Pid = std::strtol(value.c_str(), nullptr, 10);
        else if (key == "start")
            owner.Start = std::strtoull(value.c_str(), nullptr, 10);
    }
    return owner;
}

// True while the owner's process runs: it exists, is no zombie, and started when the lock says
// (a pid used again by a later process is not the owner).
bool OwnerAlive(const TLockOwner& owner) {
    if (owner.Pid <= 0) return false;
    if (::kill(pid_t(owner.Pid), 0) != 0 && errno == ESRCH) return false;
    const auto info = ProcessInfo(owner.Pid);
    if (!info) return true; // /proc cannot tell: kill found it
    return !info->Zombie && (owner.Start == 0 || info->Start == owner.Start);
}

bool SameFile(int fd, const std::string& path) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

[[noreturn]] void ThrowCannotCreate(const std::string& fileName, int err) {
    throw rtl::Exception(LangText("Kan inte skapa låsfilen \"", "Cannot create the lock file \"") +
                         fileName + "\": " + gui::SystemErrorText(err) + ".");
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// A new file holding `owner`, OS-locked, not yet in place: an unnamed file of `folder` where
// the file system has them (`privateName` stays empty), else a file named `privateName`.
int MakeOwnedFile(const std::string& folder, std::string& privateName, const std::string& owner) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        static std::atomic<unsigned> counter{0};
        privateName = folder + "freightbill.lck." + std::to_string(::getpid()) + "." +
                      std::to_string(counter++);
        fd = ::open(privateName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
    }
    if (fd < 0) return -1;
    // A file system without flock still gets the owner: its liveness is then judged by pid.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!WriteAll(fd, owner)) {
        const int err = errno;
        ::close(fd);
        if (!privateName.empty()) ::unlink(privateName.c_str());
        errno = err;
        return -1;
    }
    return fd;
}

// Puts a new lock file with this process as owner in place: its descriptor (OS-locked), or -1
// when a lock file exists. Other failures throw.
int TakeLockFile(const std::string& folder, const std::string& fileName, const std::string& owner) {
    std::string privateName;
    const int fd = MakeOwnedFile(folder, privateName, owner);
    if (fd < 0) ThrowCannotCreate(fileName, errno);
    int rc = 0;
    if (privateName.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, fileName.c_str(), AT_SYMLINK_FOLLOW);
    } else {
        rc = ::link(privateName.c_str(), fileName.c_str());
    }
    const int err = errno;
    if (!privateName.empty()) ::unlink(privateName.c_str());
    if (rc == 0) return fd;
    ::close(fd);
    if (err == EEXIST) return -1;
    ThrowCannotCreate(fileName, err);
}

// What a lock file in place is. Stale and foreign locks keep `Fd` open and OS-locked (when the
// file system allows), so no other instance judges or breaks the same lock meanwhile.
struct TFoundLock {
    enum TState { Gone, Live, Stale, Foreign } State = Gone;
    TLockOwner Owner;
    std::int64_t AgeSeconds = 0;
    int Fd = -1;

    TFoundLock() = default;
    TFoundLock(const TFoundLock&) = delete;
    TFoundLock& operator=(const TFoundLock&) = delete;
    ~TFoundLock() {
        if (Fd >= 0) ::close(Fd);
    }
};

std::string ReadSmall(int fd) {
    char buf[1024];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

void Inspect(const std::string& fileName, const std::string& host, TFoundLock& found) {
    found.Fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (found.Fd < 0) {
        found.State = errno == ENOENT ? TFoundLock::Gone : TFoundLock::Foreign;
        return;
    }
    if (::flock(found.Fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        found.Owner = ParseOwner(ReadSmall(found.Fd));
        found.State = TFoundLock::Live;
    } else if (!SameFile(found.Fd, fileName)) {
        found.State = TFoundLock::Gone; // released and perhaps taken again meanwhile
    } else {
        found.Owner = ParseOwner(ReadSmall(found.Fd));
        if (found.Owner.Host != host || found.Owner.Pid <= 0)
            found.State = TFoundLock::Foreign;
        else
            found.State = OwnerAlive(found.Owner) ? TFoundLock::Live : TFoundLock::Stale;
    }
    struct stat st {};
    if (::fstat(found.Fd, &st) == 0)
        found.AgeSeconds = std::max<std::int64_t>(0, std::time(nullptr) - st.st_mtime);
}

// Deletes the lock found, unless another lock has taken its place.
bool RemoveFound(const std::string& fileName, const TFoundLock& found) {
    if (found.Fd >= 0 && !SameFile(found.Fd, fileName)) return true;
    return ::unlink(fileName.c_str()) == 0 || errno == ENOENT;
}

std::string LockQuestion(const TFoundLock& found) {
    const std::string age = std::to_string(found.AgeSeconds);
    std::string detail;
    if (found.State == TFoundLock::Live)
        detail = LangText(
            "Låset hålls av process " + std::to_string(found.Owner.Pid) +
                " på den här datorn sedan " + age + " s och tas inte bort. Ja väntar vidare.",
            "The lock is held by process " + std::to_string(found.Owner.Pid) +
                " on this computer for " + age + " s and is not removed. Yes waits on.");
    else if (!found.Owner.Host.empty())
        detail = LangText(
            "Låset hålls av datorn \"" + found.Owner.Host + "\", process " +
                std::to_string(found.Owner.Pid) + ", sedan " + age + " s. Ja tar bort låset.",
            "The lock is held by the computer \"" + found.Owner.Host + "\", process " +
                std::to_string(found.Owner.Pid) + ", for " + age + " s. Yes removes the lock.");
    else
        detail = LangText(
            "Låsfilen anger ingen ägare och är " + age + " s gammal. Ja tar bort låset.",
            "The lock file names no owner and is " + age + " s old. Yes removes the lock.");
    return LangText("Kan inte låsa zorvandnummer, Fortsätta?",
                    "Can not lock serial number. Continue?") +
           "\n" + detail;
}

void TellCannotRemove(const std::string& fileName) {
    gui::ErrorDialog(LangText("Kan inte ta bort låsfilen \"", "Cannot remove the lock file \"") +
                     fileName + "\".");
}

} // namespace

namespace {

// What to do about a lock file in place, judged once: look again at once, wait a poll, wait
// anew after the user's Yes, or give up.
enum class TLockStep { Again, Wait, Asked, GiveUp };

// `ask`: the waiting time is over, so a lock that is not stale is put to the user. The lock
// found is let go (its descriptor closed) before the caller sleeps.
TLockStep JudgeLock(const std::string& fileName, const std::string& host, bool ask) {
    TFoundLock found;
    Inspect(fileName, host, found);
    if (found.State == TFoundLock::Gone) return TLockStep::Again;
    if (found.State == TFoundLock::Stale) { // its owner is gone: removed without asking
        if (RemoveFound(fileName, found)) return TLockStep::Again;
        TellCannotRemove(fileName);
        return TLockStep::GiveUp;
    }
    if (!ask) return TLockStep::Wait;
    if (!gui::ErrorDialog(LockQuestion(found), gui::TMsgDlgBtn::mbYes | gui::TMsgDlgBtn::mbNo))
        return TLockStep::GiveUp;
    // Yes breaks a lock this host cannot judge; a live one is only waited for again.
    if (found.State == TFoundLock::Foreign && !RemoveFound(fileName, found)) {
        TellCannotRemove(fileName);
        return TLockStep::GiveUp;
    }
    return TLockStep::Asked;
}

} // namespace

TNumberLock::TNumberLock(const std::string& dataFolder, int waitMs)
    : FFileName(dataFolder + kNumberLockFile) {
    const std::string owner = OwnerText(), host = HostName();
    std::int64_t deadline = NowMs() + waitMs;
    for (;;) {
        FFd = TakeLockFile(dataFolder.empty() ? "./" : dataFolder, FFileName, owner);
        if (FFd >= 0) break;
        switch (JudgeLock(FFileName, host, NowMs() > deadline)) {
        case TLockStep::Again:
            break;
        case TLockStep::Wait:
            std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
            ++FPolls;
            break;
        case TLockStep::Asked:
            deadline = NowMs() + waitMs;
            break;
        case TLockStep::GiveUp:
            return;
        }
    }
    FHeld = true;
}

TNumberLock::~TNumberLock() {
    if (!FHeld) return;
    // Deleted before its OS lock is let go, so whoever gets the OS lock finds the file gone; a
    // lock that someone broke and took meanwhile is theirs and stays.
    const bool ours = SameFile(FFd, FFileName);
    const bool removed = !ours || ::unlink(FFileName.c_str()) == 0;
    ::close(FFd);
    if (!removed) {
        try {
            gui::ErrorDialog(
                LangText("[int] Kunde inte radera låsningsfil.", "Could not delete the lockfile"));
        } catch (...) {
        }
    }
}

namespace {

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

namespace {

// A new random series into the ini file's series section.
void WriteNewSeries(rtl::TMemIniFile& ini) {
    std::mt19937 gen(static_cast<std::uint32_t>(NowMs()));
    std::uniform_int_distribution<int> digit(0, 9);
    int d = 0;
    do {
        d = digit(gen);
    } while (d == 0 || d == 8);
    const std::int64_t r = std::uniform_int_distribution<int>(0, 9999)(gen);
    const std::int64_t start = d * 100'000'000LL + r * 10'000;

    ini.WriteString(ZorvandIni::SeriesSection, ZorvandIni::SeriesFirst.Key, std::to_string(start));
    ini.WriteString(ZorvandIni::SeriesSection, ZorvandIni::SeriesCount.Key, "10000");
    ini.WriteString(ZorvandIni::SeriesSection, ZorvandIni::SeriesCurrent.Key,
                    std::to_string(start + 1));
}

} // namespace

void CreateNummerserie(int lockWaitMs) {
    TNumberLock lock(ProgDataPath, lockWaitMs);
    if (lock.Held()) DeleteCacheFile();
    TMyIniFile ini(ProgDataPath + ZorvandIni::File);
    WriteNewSeries(ini);
    ini.UpdateFile();
}

void AddNewNummerserie(const std::string& folder, rtl::TNewFileSet& files) {
    std::error_code ec;
    for (const char* f : {SysVarIni::File, ZorvandIni::File, kNumberCacheFile})
        if (fs::exists(folder + f, ec) || ec) return;
    TMyIniFile ini(std::string{});
    WriteNewSeries(ini);
    files.Write(folder + ZorvandIni::File, ini.ToText());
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
        int v = (digits[i] - '0') * (i % 2 == 0 ? 2 : 1);
        sum += v >= 10 ? v - 9 : v;
    }
    return std::string(1, char('0' + (10 - sum % 10) % 10));
}
