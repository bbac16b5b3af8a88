// Atomic file replacement on POSIX: open(O_EXCL) a temporary sibling, write, fsync, rename.
#include "platform/rtl/AtomicFile.h"

#include "platform/rtl/Exception.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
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

// The pid in a temporary name "<name>.tmp<pid>-<n>", or 0 for any other name.
long TempOwner(const char* name) {
    const char* tmp = std::strstr(name, ".tmp");
    for (const char* next = tmp; next; next = std::strstr(tmp + 1, ".tmp"))
        tmp = next; // the last ".tmp" of the name
    if (!tmp || tmp == name) return 0;
    char* end = nullptr;
    const long pid = std::strtol(tmp + 4, &end, 10);
    if (pid <= 0 || end == tmp + 4 || *end != '-') return 0;
    const char* n = end + 1;
    if (!*n) return 0;
    for (; *n; ++n)
        if (*n < '0' || *n > '9') return 0;
    return pid;
}

// Removes the temporary files that writers into `folder` left when they were killed: names of
// the form "<name>.tmp<pid>-<n>" whose process is gone.
void RemoveLeftTemps(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = readdir(dir)) {
        const long pid = TempOwner(e->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string name = folder + "/" + e->d_name;
        struct stat st {};
        if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(name.c_str());
    }
    closedir(dir);
}

// Creates a fresh temporary file next to path; returns its descriptor and name.
int CreateTemp(const std::string& path, std::string& tempName) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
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

// Flushes, closes and renames the temporary file over path, then makes the rename durable.
// On failure the temporary file is removed and the error thrown.
void CommitTemp(int fd, const std::string& temp, const std::string& path) {
    struct stat old {};
    if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    bool ok = fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        Fail("Cannot write file", path, err);
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// The file a write replaces, cleared of killed writers' leftovers, and a fresh temporary file
// beside it.
int OpenTemp(const std::string& targetPath, std::string& path, std::string& temp) {
    path = WriteTarget(targetPath);
    RemoveLeftTemps(FolderOf(path));
    int fd = CreateTemp(path, temp);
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
        unlink(temp.c_str());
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
    unlink(temp_.c_str());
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
    const int fd = OpenTemp(targetPath, path, temp);
    close(fd);
    FEntries.push_back({path, temp});
    return temp;
}

void TNewFileSet::Write(const std::string& targetPath, std::string_view bytes) {
    std::string path, temp;
    const int fd = OpenTemp(targetPath, path, temp);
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
