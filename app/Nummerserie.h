// The waybill number series: its lock file, its cache of handed-back numbers, a new random series
// and the Luhn check digit. Program instances sharing a data folder coordinate by the lock file.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {
class TStopwatch;
}

// Program-wide stopwatch started with the program; times the lock waits and seeds new series.
extern rtl::TStopwatch G_Clock;

inline constexpr const char* kNumberLockFile = "freightbill.lck";
inline constexpr const char* kNumberCacheFile = "Zorvand.che";
// How long the lock is waited for before the user is asked whether to break it.
inline constexpr int kNumberLockWaitMs = 5000;

// Holds "freightbill.lck" in a data folder for its lifetime. The file is created exclusively
// (O_CREAT|O_EXCL), so of two instances only one can hold it. While it exists the constructor
// retries every 300 ms; after `waitMs` it asks whether to break the lock: No gives up (not held,
// the file left alone), Yes deletes the file and waits again; a lock that cannot be deleted
// (a folder, no permission) is reported in an error dialog naming it, and then given up. A lock
// file that cannot be created for another reason than its existence throws rtl::Exception. The
// destructor deletes the file when held and reports a failure in an error dialog.
class TNumberLock {
public:
    explicit TNumberLock(const std::string& dataFolder, int waitMs = kNumberLockWaitMs);
    ~TNumberLock();
    TNumberLock(const TNumberLock&) = delete;
    TNumberLock& operator=(const TNumberLock&) = delete;

    bool Held() const { return FHeld; }

private:
    std::string FFileName;
    bool FHeld = false;
};

// Deletes "Zorvand.che" of the data folder under the lock; a failure is reported in a dialog.
void DeleteNumberCache();
// Replaces the series in Zorvand.ini by a new random one and deletes the cache, both while the
// lock is held (the series is written also when the user declines to break a stale lock).
// A failed write of Zorvand.ini throws rtl::Exception and leaves the old file whole.
void CreateNummerserie(int lockWaitMs = kNumberLockWaitMs);
// True when Zorvand.ini of the data folder holds a number series (its first or current number).
// Throws rtl::Exception when the file exists but cannot be read.
bool HasNummerserie();
// The Luhn check digit of a nine-digit number ("7" for 123456789); "" for any other length.
std::string CalcCheckDigit(std::uint64_t number);
