// The waybill number series: its lock file, its cache of handed-back numbers, a new random series
// and the Luhn check digit. Program instances sharing a data folder coordinate by the lock file.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {
class TNewFileSet;
}

namespace rtl {
class TStopwatch;
}

// Program-wide stopwatch started with the program; times the lock waits and seeds new series.
extern rtl::TStopwatch G_Clock;

inline constexpr const char* kNumberLockFile = "freightbill.lck";
inline constexpr const char* kNumberCacheFile = "Zorvand.che";
// How long the lock is waited for before the user is asked whether to break it.
inline constexpr int kNumberLockWaitMs = 5000;

// Holds "freightbill.lck" in a data folder for its lifetime. The file exists exactly while the
// series is held (older installations rely on that). A holder writes its owner into it
// ("host=", "pid=", "start=": the process start in clock ticks after boot) and holds an OS lock
// (flock) on it until it deletes it. The file appears at once with its owner and its OS lock
// (made under a private name and hard-linked into place, which fails when the lock exists), so
// there is no moment at which a held lock looks ownerless.
//
// A lock found in place is judged each time it is tested (every 300 ms):
// - its OS lock is held, or its owner is a live process of this host: it is live and never
//   broken; after `waitMs` the user is asked whether to go on waiting (Yes waits again, No gives
//   up);
// - its owner is on this host and gone: it is stale and removed without asking;
// - its owner is on another host, or it names none (the old empty form, or a lock that cannot
//   be read): after `waitMs` the user is asked, with the host, pid and age shown, whether to
//   break it. Yes deletes it (while this instance holds its OS lock, so two instances never
//   break one lock twice); No gives up. A lock that cannot be deleted (a folder, no permission)
//   is reported in an error dialog naming it, and then given up.
// A lock file that cannot be created for another reason than its existence throws
// rtl::Exception. The destructor deletes the file when held (when it is still this holder's)
// and reports a failure in an error dialog.
class TNumberLock {
public:
    explicit TNumberLock(const std::string& dataFolder, int waitMs = kNumberLockWaitMs);
    ~TNumberLock();
    TNumberLock(const TNumberLock&) = delete;
    TNumberLock& operator=(const TNumberLock&) = delete;

    bool Held() const { return FHeld; }
    // How many polls (each kLockPollMs apart) the lock waited for another holder.
    int Polls() const { return FPolls; }
    static constexpr int kLockPollMs = 300;

private:
    std::string FFileName;
    int FFd = -1; // the lock file, open and flock-ed while held
    bool FHeld = false;
    int FPolls = 0;
};

// Deletes "Zorvand.che" of the data folder under the lock; a failure is reported in a dialog.
void DeleteNumberCache();
// Replaces the series in Zorvand.ini by a new random one and deletes the cache, both while the
// lock is held (the series is written also when the user declines to break a stale lock).
// A failed write of Zorvand.ini throws rtl::Exception and leaves the old file whole.
void CreateNummerserie(int lockWaitMs = kNumberLockWaitMs);
// A first start's number series: Zorvand.ini with a new random series joins `files` when the data
// folder `folder` (ending in '/') has neither SysVar.ini, Zorvand.ini nor a number cache; as
// the set never replaces a file, a series another instance wrote meanwhile stays.
void AddNewNummerserie(const std::string& folder, rtl::TNewFileSet& files);
// True when Zorvand.ini of the data folder holds a number series (its first or current number).
// Throws rtl::Exception when the file exists but cannot be read.
bool HasNummerserie();
// The Luhn check digit of a nine-digit number ("7" for 123456789); "" for any other length.
std::string CalcCheckDigit(std::uint64_t number);
