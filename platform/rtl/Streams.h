// Byte streams: an abstract stream, a memory stream and a file stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace rtl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes at the position; returns how many were read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes count bytes at the position; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position and returns it. A position before the start throws rtl::Exception.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t Size() const = 0;
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    // Read or write exactly count bytes; throw rtl::Exception "Stream read error" /
    // "Stream write error" otherwise.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    void WriteString(std::string_view bytes) { WriteBuffer(bytes.data(), bytes.size()); }
    // Copies count bytes from source's position; count 0 copies all of source from its start.
    // Returns the number of bytes copied.
    std::int64_t CopyFrom(TStream& source, std::int64_t count = 0);
};

// A stream over bytes in memory. Writing past the end grows it.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    // The bytes; the position does not change.
    const std::string& DataString() const { return data_; }
    const char* Memory() const { return data_.data(); }
    void Clear();
    // Replace the content with the whole file / write the content atomically; both throw
    // rtl::Exception on failure. Loading rewinds.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;
    // Replace the content with all of source from its start / write the content to dest.
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& dest) const;

private:
    std::string data_;
    std::size_t pos_ = 0;
};

// A stream over an open file. fmCreate creates or empties the file (it is not written
// atomically: use TMemoryStream::SaveToFile for files the system keeps).
class TFileStream : public TStream {
public:
    enum Mode { fmOpenRead, fmOpenReadWrite, fmCreate };
    // Throws rtl::Exception "Cannot open file "<path>": <reason>".
    TFileStream(const std::string& path, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override;
    void SetSize(std::int64_t size) override;
    // The open file's descriptor (for readers that read the file in place, such as pread).
    int Handle() const { return fd_; }

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace rtl
