// Atomic file replacement on POSIX: an unnamed file in the target's folder (O_TMPFILE) or a
// marked temporary sibling, written, synced, linked in under a marked name and renamed.
#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/Exception.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rtl {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
    throw Exception(what + " \"" + path + "\": " + std::strerror(err));
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write of `path` replaces: symbolic links followed to their final target (which may
// not exist yet), so the link stays and its target is replaced. A target that exists and is no
// regular file (a folder, a device, a FIFO, a socket) is refused: renaming over it would
// replace the node and report a write that never reached it.
std::string WriteTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT) return target;
            Fail("Cannot write file", path, errno);
        }
        if (S_ISREG(st.st_mode)) return target;
        if (!S_ISLNK(st.st_mode))
            throw Exception("Cannot write file \"" + path + "\": it is not a regular file");
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) Fail("Cannot write file", path, errno);
        link.resize(std::size_t(n));
        target = !link.empty() && link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    Fail("Cannot write file", path, ELOOP);
}

// Temporary files are named ".zorvand-<16 hex digits>.tmp": hidden, with a marker of this
// program and a random part, a name no user gives. Only such files are ever removed.
constexpr std::string_view kTempPrefix = ".zorvand-", kTempSuffix = ".tmp";
constexpr std::size_t kTempRandomDigits = 16;
// A marked file this much older than the clock (seconds) was left by a writer that died: a
// writer that is alive touches its file as it writes and renames it within the save.
constexpr time_t kLeftTempAge = 3600;

bool IsTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempRandomDigits + kTempSuffix.size() ||
        !name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix))
        return false;
    for (char c : name.substr(kTempPrefix.size(), kTempRandomDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A fresh marked name in `folder`; the random part comes from the kernel's generator.
std::string NewTempName(const std::string& folder) {
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
        static std::atomic<std::uint64_t> counter{0};
        bits = (std::uint64_t(std::random_device{}()) << 32) ^ std::uint64_t(getpid()) ^
               (counter++ << 20) ^ std::uint64_t(time(nullptr));
    }
    char digits[kTempRandomDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
    return folder + "/" + std::string(kTempPrefix) + digits + std::string(kTempSuffix);
}

// Removes the temporary files that writers into `folder` left when they were killed: marked
// names, regular files, untouched for kLeftTempAge. No other name is ever removed.
void RemoveLeftTemps(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(dir)) {
        if (!IsTempName(e->d_name)) continue;
        const std::string name = folder + "/" + e->d_name;
        struct stat st {};
        if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > kLeftTempAge)
            unlink(name.c_str());
    }
    closedir(dir);
}

// A new temporary file in `folder` for writing. Where the file system has unnamed files and
// they can be linked in later (through /proc), the file has no name until the commit, so a
// writer killed before it leaves nothing; `tempName` is then empty. Else a marked name.
// -1 with errno set on failure.
int CreateTemp(const std::string& folder, std::string& tempName, bool unnamed) {
    tempName.clear();
    if (unnamed) {
        const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0) return fd;
            close(fd);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return -1;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = NewTempName(folder);
        const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) tempName.clear();
            return fd;
        }
    }
    tempName.clear();
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file `fd` a marked name in `folder`. 0, or errno.
int LinkTemp(int fd, const std::string& folder, std::string& tempName) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = NewTempName(folder);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST) break;
    }
    const int err = errno;
    tempName.clear();
    return err;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Flushes the temporary file, gives an unnamed one its marked name, closes it and renames it
// over path, then makes the rename durable. On failure the temporary file is removed and the
// error thrown.
void CommitTemp(int fd, std::string temp, const std::string& path) {
    struct stat old {};
    if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    bool ok = fsync(fd) == 0;
    int err = errno;
    if (ok && temp.empty() && (err = LinkTemp(fd, FolderOf(path), temp)) != 0) ok = false;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        if (!temp.empty()) unlink(temp.c_str());
        Fail("Cannot write file", path, err);
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// The file a write replaces, its folder cleared of killed writers' leftovers, and a fresh
// temporary file for it (unnamed where it can be, when `unnamed`; `temp` empty then).
int OpenTemp(const std::string& targetPath, std::string& path, std::string& temp,
             bool unnamed = true) {
    path = WriteTarget(targetPath);
    RemoveLeftTemps(FolderOf(path));
    int fd = CreateTemp(FolderOf(path), temp, unnamed);
    if (fd < 0) Fail("Cannot write file", path, errno);
    return fd;
}

} // namespace

void WriteFileAtomic(const std::string& targetPath, std::string_view bytes) {
    std::string path, temp;
    int fd = OpenTemp(targetPath, path, temp);
    if (!WriteAll(fd, bytes)) {
        int err = errno;
        close(fd);
        if (!temp.empty()) unlink(temp.c_str());
        Fail("Cannot write file", path, err);
    }
    CommitTemp(fd, temp, path);
}

TAtomicFileStream::TAtomicFileStream(const std::string& path) {
    fd_ = OpenTemp(path, path_, temp_);
}

TAtomicFileStream::~TAtomicFileStream() {
    if (fd_ < 0) return;
    close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
}

std::size_t TAtomicFileStream::Read(void*, std::size_t) {
    throw Exception("Cannot read file \"" + path_ + "\" while it is written");
}

std::size_t TAtomicFileStream::Write(const void* buffer, std::size_t count) {
    if (fd_ < 0) throw Exception("Cannot write file \"" + path_ + "\": it is already written");
    if (!WriteAll(fd_, std::string_view(static_cast<const char*>(buffer), count)))
        Fail("Cannot write file", path_, errno);
    size_ += static_cast<std::int64_t>(count);
    return count;
}

std::int64_t TAtomicFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const std::int64_t to = origin == TSeekOrigin::soBeginning ? offset : size_ + offset;
    if (to != size_) throw Exception("Cannot write file \"" + path_ + "\" out of order");
    return size_;
}

void TAtomicFileStream::SetSize(std::int64_t) {
    throw Exception("Cannot resize file \"" + path_ + "\" while it is written");
}

void TAtomicFileStream::Commit() {
    if (fd_ < 0) throw Exception("Cannot write file \"" + path_ + "\": it is already written");
    const int fd = std::exchange(fd_, -1);
    CommitTemp(fd, temp_, path_);
}

// ---------------------------------------------------------------- sets of new files

namespace {

// Moves `temp` to `path` unless something exists there. False when it did (`temp` stays).
bool PlaceNew(const std::string& temp, const std::string& path) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) Fail("Cannot write file", path, errno);
    // A file system without the no-replace rename: a hard link fails on an existing name too.
    if (link(temp.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return false;
        Fail("Cannot write file", path, errno);
    }
    unlink(temp.c_str());
    return true;
}

// One sync of every file system the names lie on (one, as a rule). 0, or the first failure's errno.
int SyncFileSystems(const std::vector<std::string>& names) {
    std::vector<dev_t> done;
    int err = 0;
    for (const std::string& name : names) {
        struct stat st {};
        if (stat(name.c_str(), &st) != 0) continue;
        bool seen = false;
        for (dev_t d : done)
            seen = seen || d == st.st_dev;
        if (seen) continue;
        done.push_back(st.st_dev);
        const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if ((fd < 0 || syncfs(fd) != 0) && err == 0) err = errno;
        if (fd >= 0) close(fd);
    }
    return err;
}

} // namespace

TNewFileSet::~TNewFileSet() {
    for (const TEntry& e : FEntries)
        unlink(e.Temp.c_str());
}

std::string TNewFileSet::Reserve(const std::string& targetPath) {
    std::string path, temp;
    const int fd = OpenTemp(targetPath, path, temp, false);
    close(fd);
    FEntries.push_back({path, temp});
    return temp;
}

void TNewFileSet::Write(const std::string& targetPath, std::string_view bytes) {
    std::string path, temp;
    const int fd = OpenTemp(targetPath, path, temp, false);
    FEntries.push_back({path, temp});
    const bool ok = WriteAll(fd, bytes);
    const int err = errno;
    if (close(fd) != 0 && ok) Fail("Cannot write file", path, errno);
    if (!ok) Fail("Cannot write file", path, err);
}

std::vector<std::string> TNewFileSet::Commit() {
    std::vector<std::string> temps, placed;
    for (const TEntry& e : FEntries)
        temps.push_back(e.Temp);
    if (const int err = SyncFileSystems(temps))
        Fail("Cannot write file", FEntries.front().Path, err);
    std::vector<TEntry> entries = std::move(FEntries);
    FEntries.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        try {
            if (PlaceNew(entries[i].Temp, entries[i].Path)) placed.push_back(entries[i].Path);
        } catch (...) { // the files not yet placed are dropped; those placed are whole
            FEntries.assign(entries.begin() + std::ptrdiff_t(i), entries.end());
            throw;
        }
        unlink(entries[i].Temp.c_str()); // left only when something was there already
    }
    // Make the moves last; a failure here leaves complete files either way.
    SyncFileSystems(placed);
    return placed;
}

// ---------------------------------------------------------------- files written by name

TAtomicFileName::TAtomicFileName(const std::string& path) {
    const int fd = OpenTemp(path, path_, temp_, false);
    close(fd);
}

TAtomicFileName::~TAtomicFileName() {
    if (!temp_.empty()) unlink(temp_.c_str());
}

void TAtomicFileName::Commit() {
    if (temp_.empty())
        throw Exception("Cannot write file \"" + path_ + "\": it is already written");
    const std::string temp = std::exchange(temp_, std::string());
    const int fd = open(temp.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        unlink(temp.c_str());
        Fail("Cannot write file", path_, err);
    }
    CommitTemp(fd, temp, path_);
}

std::string ReadFileBytes(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Cannot open file", path, errno);
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            Fail("Cannot read file", path, err);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return bytes;
}

} // namespace rtl
