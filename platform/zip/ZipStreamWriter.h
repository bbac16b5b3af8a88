// A zip archive written to a stream as its entries are written: each entry is deflated while its
// bytes come, so neither an entry nor the archive is ever held whole in memory.
#pragma once

#include "platform/rtl/Streams.h"
#include "platform/zip/ZipLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct z_stream_s;

// Layout (PKWARE APPNOTE): per entry a local header with general-purpose bits 3 (sizes and CRC
// follow the data, in a data descriptor) and 11 (UTF-8 name), the raw deflate data and the
// 16-byte data descriptor; then the central directory and its end record, with the zip64 end
// record and locator when the entries number over 65,535 or the directory lies past 4 GiB.
// Offsets count from the first byte this writer wrote. An entry over 4 GiB is refused, and so is
// whatever the reader would refuse under Limits (an entry's size as its bytes come, the total
// and the inflate ratio when it ends): the writer then fails, before the archive is finished,
// so a file written through it is never put in place.
class TZipStreamWriter {
public:
    // AOut (not owned) receives the archive from its position; it must outlive the writer.
    explicit TZipStreamWriter(rtl::TStream& AOut);
    ~TZipStreamWriter();
    TZipStreamWriter(const TZipStreamWriter&) = delete;
    TZipStreamWriter& operator=(const TZipStreamWriter&) = delete;

    // Starts an entry; the one before must be ended. Throws EZipError for an empty name, a
    // leading '/', a '\' or a ".." segment, a name already added (letter case ignored), and
    // while another entry is open; EZipLimit past the entries of Limits (the writer fails).
    void BeginEntry(std::string_view AName);
    // Deflates bytes into the open entry. Errors of the output stream pass through; EZipLimit
    // when the entry or the archive grows past Limits (the writer then fails).
    void Write(const void* AData, std::size_t ACount);
    // Flushes the entry's deflate stream and writes its data descriptor; EZipLimit when the
    // entry is compressed beyond the ratio of Limits (the writer then fails).
    void EndEntry();
    // BeginEntry, Write, EndEntry.
    void Add(std::string_view AName, std::string_view ABytes);
    bool EntryOpen() const { return FOpen; }
    int Count() const { return static_cast<int>(FEntries.size()); }
    // Writes the central directory; the writer is then done. Throws EZipError while an entry
    // is open. After any error the writer refuses further work.
    void Finish();

    // What the reader takes: a reader's default bounds unless the caller gives its own.
    TZipLimits Limits;

private:
    struct TEntry {
        std::string Name;
        std::uint32_t Crc = 0;
        std::uint64_t Compressed = 0, Size = 0, Offset = 0;
    };
    void Deflate(const unsigned char* AData, std::size_t ACount, int AFlush);
    void Put(const void* AData, std::size_t ACount);
    void CheckUsable() const;

    rtl::TStream& FOut;
    std::unique_ptr<z_stream_s> FZ;
    std::vector<TEntry> FEntries;
    std::unordered_set<std::string> FFolded; // names folded for the case-blind check
    std::vector<unsigned char> FBuffer;      // deflate output before it goes to FOut
    std::uint64_t FWritten = 0;              // bytes given to FOut
    std::uint64_t FInflated = 0;             // inflated bytes of the entries ended
    std::uint16_t FTime = 0, FDate = 0;      // MS-DOS time of the entries (local time)
    bool FOpen = false, FDone = false, FFailed = false;
};

// A stream over the open entry of a TZipStreamWriter: writes go into the entry in order;
// Position and Size give the bytes written so far. It cannot read, seek or resize.
class TZipEntryStream : public rtl::TStream {
public:
    explicit TZipEntryStream(TZipStreamWriter& AWriter) : FWriter(AWriter) {}
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, rtl::TSeekOrigin origin) override;
    std::int64_t Size() const override { return FSize; }
    void SetSize(std::int64_t size) override;

private:
    TZipStreamWriter& FWriter;
    std::int64_t FSize = 0;
};
