// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include "platform/rtl/Streams.h"

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Writes bytes to a new temporary file in the target's folder, flushes it to disk and renames
// it over path, so a reader sees either the old or the new file, never a part. An existing
// file's permissions are kept. A path that is a symbolic link is written through: the link
// stays and the file it leads to is replaced. A path that is no regular file (a folder, a
// device, a FIFO) is refused. The temporary file has no name while it is written where the
// file system allows (O_TMPFILE), and is linked in under a name no user gives just before the
// rename: hidden, the marker ".zorvand-", 16 random hexadecimal digits, ".tmp". Such marked
// files that killed writers left in the folder, untouched for an hour, are removed first; no
// other file is ever removed. Throws rtl::Exception naming the path and the system's reason;
// the old file is then untouched and no temporary file is left behind.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// A file written the way WriteFileAtomic writes it, piece by piece: the bytes go straight to the
// temporary file; Commit flushes it to disk and renames it over the path. Destroyed without
// Commit (a write that failed midway), it removes the temporary file and the old file stays
// whole. Only sequential writing: Position and Size give the bytes written, other seeks, reads
// and resizing throw. Every failure throws rtl::Exception naming the path and the reason.
class TAtomicFileStream : public TStream {
public:
    explicit TAtomicFileStream(const std::string& path);
    ~TAtomicFileStream() override;
    TAtomicFileStream(const TAtomicFileStream&) = delete;
    TAtomicFileStream& operator=(const TAtomicFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return size_; }
    void SetSize(std::int64_t size) override;
    void Commit();

private:
    std::string path_, temp_;
    int fd_ = -1;
    std::int64_t size_ = 0;
};

// New files made together (a first start's tables, its templates), each put in place whole or not
// at all, with two syncs for the whole set instead of two per file: every file is written to a
// temporary file beside its place; Commit syncs their file systems once, moves each file into
// place unless a file has appeared there meanwhile (that one stays and the new one is dropped),
// then syncs once more so the moves last. A crash before the moves leaves only marked temporary
// files, which later writes into the folder remove once they are an hour old. Destroyed without
// Commit, the temporary files go. Failures throw rtl::Exception naming the path and the reason.
class TNewFileSet {
public:
    TNewFileSet() = default;
    ~TNewFileSet();
    TNewFileSet(const TNewFileSet&) = delete;
    TNewFileSet& operator=(const TNewFileSet&) = delete;

    // Writes `bytes` as the new file `path`.
    void Write(const std::string& path, std::string_view bytes);
    // An empty temporary file for the new file `path`, for a writer that opens files by name
    // (a table engine); its name is returned and the caller fills it before Commit.
    std::string Reserve(const std::string& path);
    // Puts the files in place; returns the paths placed (the others already existed).
    std::vector<std::string> Commit();

private:
    struct TEntry {
        std::string Path, Temp;
    };
    std::vector<TEntry> FEntries;
};

// A file written by a writer that opens files by name (a PDF printer): Name is a fresh marked
// temporary file beside the path (symbolic links followed, as WriteFileAtomic does), which the
// writer fills; Commit flushes it and renames it over the path. Destroyed without Commit, the
// temporary file goes and the old file stays whole. Failures throw rtl::Exception naming the
// path and the reason.
class TAtomicFileName {
public:
    explicit TAtomicFileName(const std::string& path);
    ~TAtomicFileName();
    TAtomicFileName(const TAtomicFileName&) = delete;
    TAtomicFileName& operator=(const TAtomicFileName&) = delete;

    const std::string& Name() const { return temp_; }
    void Commit();

private:
    std::string path_, temp_;
};

// The whole file as bytes. Throws rtl::Exception when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

} // namespace rtl
