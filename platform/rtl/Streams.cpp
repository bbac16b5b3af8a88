// Memory and file streams.
#include "platform/rtl/Streams.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    auto* p = static_cast<char*>(buffer);
    // Read may deliver fewer bytes than asked, so the loop goes on until count is met; 0 means the
    // end came too early. Bytes read before the throw stay consumed.
    while (count > 0) {
        std::size_t n = Read(p, count);
        if (n == 0) throw Exception("Stream read error");
        p += n, count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (Write(buffer, count) != count) throw Exception("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    // Zero or a negative count means the whole source from its start; a positive count copies from
    // the source's current position.
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    char buf[65536];
    std::int64_t left = count;
    while (left > 0) {
        // 150000 bytes go as 65536, 65536 and 18928. If the source ends early, ReadBuffer throws,
        // with the earlier chunks already written to this stream.
        std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof buf));
        source.ReadBuffer(buf, chunk);
        WriteBuffer(buf, chunk);
        left -= static_cast<std::int64_t>(chunk);
    }
    return count;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // Seek may have put the position past the end; returning here also keeps the unsigned
    // subtraction below from wrapping.
    if (pos_ >= data_.size()) return 0;
    std::size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

// Bytes past the end are appended (no zero fill before the copy; the string grows
// geometrically); a position past the end leaves zeros in the gap.
std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    const auto* p = static_cast<const char*>(buffer);
    // Must come before the subtraction below, which relies on pos_ not exceeding the size.
    if (pos_ > data_.size()) data_.resize(pos_);
    // The part that overwrites existing bytes: with size 10, position 8 and count 5, two bytes are
    // overwritten, three appended, and size and position both end at 13.
    std::size_t over = std::min(count, data_.size() - pos_);
    std::memcpy(data_.data() + pos_, p, over);
    data_.append(p + over, count - over);
    pos_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                        : origin == TSeekOrigin::soCurrent ? static_cast<std::int64_t>(pos_)
                                                           : Size();
    std::int64_t pos = base + offset;
    // Thrown before pos_ changes, so a refused seek leaves the position alone. Positions past the
    // end are accepted, and the data grows only at the next Write.
    if (pos < 0) throw Exception("Stream seek before the start");
    pos_ = static_cast<std::size_t>(pos);
    return pos;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) throw Exception("Invalid stream size");
    data_.resize(static_cast<std::size_t>(size));
    // Shrinking pulls the position back to the new end; growing adds zeros and leaves it in place.
    pos_ = std::min(pos_, data_.size());
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    // The position is reset only after the read succeeds, so a throwing read leaves it as it was.
    data_ = ReadFileBytes(path);
    pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) const {
    WriteFileAtomic(path, data_);
}

void TMemoryStream::LoadFromStream(TStream& source) {
    Clear();
    // Count 0 makes CopyFrom rewind the source and take all of it; the writes leave pos_ at the
    // end, hence the reset after it.
    CopyFrom(source, 0);
    pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& dest) const {
    // Writes the whole contents whatever pos_ is, and does not move it.
    dest.WriteBuffer(data_.data(), data_.size());
}

TFileStream::TFileStream(const std::string& path, Mode mode) : path_(path) {
    // Only the last case creates a missing file or empties an existing one; the first two fail
    // when the file does not exist.
    int flags = mode == fmOpenRead        ? O_RDONLY
                : mode == fmOpenReadWrite ? O_RDWR
                                          : O_RDWR | O_CREAT | O_TRUNC;
    // O_CLOEXEC keeps the descriptor from programs started by exec; 0666 matters only on creation
    // and is narrowed by the umask.
    fd_ = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd_ < 0) throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    for (;;) {
        // A signal that interrupts the call before any data arrives gives EINTR, and the read is
        // repeated. The result may be less than count, and is 0 at the end of the file.
        ssize_t n = read(fd_, buffer, count);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw Exception("Cannot read file \"" + path_ + "\": " + std::strerror(errno));
    }
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // The system may accept only part of the data, so the rest is offered again from done. On
        // an error, the bytes already written remain in the file.
        ssize_t n = write(fd_, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Exception("Cannot write file \"" + path_ + "\": " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                 : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                    : SEEK_END;
    // A position past the end is allowed and does not lengthen the file until something is written
    // there.
    off_t pos = lseek(fd_, offset, whence);
    if (pos < 0) throw Exception("Cannot seek in file \"" + path_ + "\": " + std::strerror(errno));
    return pos;
}

std::int64_t TFileStream::Size() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0)
        throw Exception("Cannot read file \"" + path_ + "\": " + std::strerror(errno));
    return st.st_size;
}

void TFileStream::SetSize(std::int64_t size) {
    // The file offset stays where it was, even past a shortened end, unlike
    // TMemoryStream::SetSize, which clamps its position.
    if (ftruncate(fd_, size) != 0)
        throw Exception("Cannot write file \"" + path_ + "\": " + std::strerror(errno));
}

} // namespace rtl
