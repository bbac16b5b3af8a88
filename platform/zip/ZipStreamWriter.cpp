// The streamed zip writer on zlib's raw deflate.
#include "platform/zip/ZipStreamWriter.h"

#include "platform/zip/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>

namespace {

constexpr std::size_t kBufferSize = 64u << 10;
// Both the largest 32-bit value and the mark zip puts in a field whose real value is in a zip64
// record. A value equal to it therefore needs zip64 too, which is why the tests below use >=.
constexpr std::uint64_t k32 = 0xFFFFFFFFu;
constexpr std::uint16_t kFlags = 0x0008 | 0x0800; // data descriptor, UTF-8 name
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kVersion = 20, kVersion64 = 45;
constexpr std::uint16_t kMadeBy = (3 << 8) | kVersion64; // Unix
constexpr std::uint32_t kFileMode = 0100644u << 16;      // a regular file, rw-r--r--

// Little-endian fields appended to a record.
struct TRecord {
    std::string Bytes;
    TRecord& U16(std::uint64_t v) { return Put(v, 2); }
    TRecord& U32(std::uint64_t v) { return Put(v, 4); }
    TRecord& U64(std::uint64_t v) { return Put(v, 8); }
    TRecord& Text(std::string_view s) {
        Bytes.append(s);
        return *this;
    }
    // Lowest byte first: 0x04034b50 with n = 4 becomes 50 4B 03 04. Bits above n bytes are dropped
    // silently, so callers must cap or refuse larger values beforehand.
    TRecord& Put(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            Bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
};

// A name the archive can hold (its length field has 16 bits) and that stays inside the folder
// the archive is unpacked into.
bool ValidWriteName(std::string_view AName) {
    if (AName.empty() || AName.size() > 0xFFFF || AName.front() == '/' ||
        AName.find('\\') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // Segments are compared whole, so "a/../b" is refused while "a..b" passes. With <=, the empty
    // segment after a trailing '/' is visited too, and start then moves past the end.
    while (start <= AName.size()) {
        std::size_t end = AName.find('/', start);
        if (end == std::string_view::npos) end = AName.size();
        if (AName.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string Quoted(std::string_view AName) {
    return "\"" + std::string(AName) + "\"";
}

} // namespace

TZipStreamWriter::TZipStreamWriter(rtl::TStream& AOut)
    : FOut(AOut), FZ(std::make_unique<z_stream_s>()), FBuffer(kBufferSize) {
    // Negative window bits select raw deflate, without zlib's header and trailer, which is the
    // form zip entries hold. This one stream serves all entries, reset between them.
    if (deflateInit2(FZ.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        FZ.reset();
        throw EZipError("Cannot start deflating a zip entry");
    }
    // Entries carry the time the archive was written, as MS-DOS fields (from 1980).
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // The year field has 7 bits, counted from 1980, so 2107 is the last it can hold.
    const int year = std::clamp(t.tm_year + 1900, 1980, 2107);
    FDate = static_cast<std::uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    // Seconds are stored halved to fit 5 bits: 13:45:30 becomes 26624 + 1440 + 15 = 28079.
    FTime = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

TZipStreamWriter::~TZipStreamWriter() {
    if (FZ) deflateEnd(FZ.get());
}

void TZipStreamWriter::CheckUsable() const {
    if (FFailed) throw EZipError("The zip archive failed to write");
    if (FDone) throw EZipError("The zip archive is already finished");
}

// All output passes through here, which makes FWritten the offset of the next byte in the archive.
// A throw from WriteBuffer leaves FFailed set, and CheckUsable then refuses further work on a
// half-written archive.
void TZipStreamWriter::Put(const void* AData, std::size_t ACount) {
    FFailed = true; // until the stream took the bytes
    FOut.WriteBuffer(AData, ACount);
    FWritten += ACount;
    FFailed = false;
}

// A bad or repeated name throws before anything is written and leaves the writer usable; too many
// entries marks the whole archive failed.
void TZipStreamWriter::BeginEntry(std::string_view AName) {
    CheckUsable();
    if (FOpen) throw EZipError("A zip entry is still open before " + Quoted(AName));
    if (!ValidWriteName(AName)) throw EZipError("Invalid zip entry name " + Quoted(AName));
    if (FEntries.size() >= Limits.MaxEntries) {
        FFailed = true;
        throw EZipLimit("The zip archive holds too many entries (more than " +
                        std::to_string(Limits.MaxEntries) + ")");
    }
    if (!FFolded.insert(ZipFoldName(AName)).second)
        throw EZipError("The zip archive already holds an entry named " + Quoted(AName));
    TEntry e;
    e.Name = std::string(AName);
    // Taken before the header goes out, because the central directory must point at the header's
    // first byte.
    e.Offset = FWritten;
    TRecord h;
    h.U32(0x04034b50).U16(kVersion).U16(kFlags).U16(kDeflate).U16(FTime).U16(FDate);
    // The zeros stand for the checksum and both sizes, unknown until the data has passed. The
    // flags announce a data descriptor, which EndEntry writes after it.
    h.U32(0).U32(0).U32(0).U16(e.Name.size()).U16(0).Text(e.Name);
    FEntries.push_back(std::move(e));
    deflateReset(FZ.get());
    FOpen = true;
    Put(h.Bytes.data(), h.Bytes.size());
}

// Runs at least once even with no input, which is how EndEntry flushes the rest with Z_FINISH.
void TZipStreamWriter::Deflate(const unsigned char* AData, std::size_t ACount, int AFlush) {
    TEntry& e = FEntries.back();
    z_stream& z = *FZ;
    // zlib counts in unsigned int: feed large blocks in pieces.
    do {
        const std::size_t piece = std::min<std::size_t>(ACount, 1u << 30);
        z.next_in = const_cast<unsigned char*>(AData);
        z.avail_in = static_cast<uInt>(piece);
        // Only the last piece carries the caller's flush: 2.5 GiB goes in as 1, 1 and 0.5 GiB, and
        // finishing before the last would end the stream early.
        const int flush = piece == ACount ? AFlush : Z_NO_FLUSH;
        int rc;
        do {
            z.next_out = FBuffer.data();
            z.avail_out = static_cast<uInt>(FBuffer.size());
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                FFailed = true;
                throw EZipError("Cannot deflate the zip entry " + Quoted(e.Name));
            }
            const std::size_t out = FBuffer.size() - z.avail_out;
            if (out > 0) Put(FBuffer.data(), out);
            e.Compressed += out;
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        // A full buffer may mean more output is waiting, so deflate is called again; finishing
        // also goes on until Z_STREAM_END. A call that finds nothing to do returns Z_BUF_ERROR,
        // which is no failure here.
        AData += piece;
        ACount -= piece;
    } while (ACount > 0);
}

void TZipStreamWriter::Write(const void* AData, std::size_t ACount) {
    CheckUsable();
    if (!FOpen) throw EZipError("No zip entry is open for writing");
    if (ACount == 0) return;
    TEntry& e = FEntries.back();
    // Refused as soon as the entry or the archive passes the bounds of the reader.
    if (std::string why = Limits.Refusal(e.Name, e.Size + ACount, 0, FInflated, true);
        !why.empty()) {
        FFailed = true;
        throw EZipLimit(why);
    }
    const auto* p = static_cast<const unsigned char*>(AData);
    for (std::size_t done = 0; done < ACount;) { // crc32 takes unsigned int lengths
        const std::size_t piece = std::min<std::size_t>(ACount - done, 1u << 30);
        // The checksum covers the bytes before deflating and continues from the previous block's
        // value.
        e.Crc = static_cast<std::uint32_t>(crc32(e.Crc, p + done, static_cast<uInt>(piece)));
        done += piece;
    }
    e.Size += ACount;
    Deflate(p, ACount, Z_NO_FLUSH);
}

void TZipStreamWriter::EndEntry() {
    CheckUsable();
    if (!FOpen) throw EZipError("No zip entry is open for writing");
    Deflate(nullptr, 0, Z_FINISH);
    FOpen = false;
    const TEntry& e = FEntries.back();
    // The descriptor's size fields have 32 bits. Compressed is tested as well because data that
    // does not shrink can come out slightly larger than it went in.
    if (e.Size >= k32 || e.Compressed >= k32) {
        FFailed = true;
        throw EZipError("The zip entry " + Quoted(e.Name) + " is over 4 GiB");
    }
    if (std::string why =
            Limits.Refusal(e.Name, e.Size, std::max<std::uint64_t>(e.Compressed, 1), FInflated);
        !why.empty()) {
        FFailed = true;
        throw EZipLimit(why);
    }
    FInflated += e.Size;
    TRecord d;
    // Order fixed by the format: signature, checksum, compressed size, inflated size.
    d.U32(0x08074b50).U32(e.Crc).U32(e.Compressed).U32(e.Size);
    Put(d.Bytes.data(), d.Bytes.size());
}

void TZipStreamWriter::Add(std::string_view AName, std::string_view ABytes) {
    BeginEntry(AName);
    Write(ABytes.data(), ABytes.size());
    EndEntry();
}

void TZipStreamWriter::Finish() {
    CheckUsable();
    if (FOpen) throw EZipError("A zip entry is still open at the end of the archive");
    const std::uint64_t start = FWritten;
    TRecord cd;
    // Entries are listed in the order written. The directory goes out whenever 64 KiB have
    // gathered, so it is not held whole in memory.
    for (const TEntry& e : FEntries) {
        // An offset past 4 GiB goes into a zip64 extra field.
        const bool far = e.Offset >= k32;
        cd.U32(0x02014b50).U16(kMadeBy).U16(far ? kVersion64 : kVersion).U16(kFlags);
        cd.U16(kDeflate).U16(FTime).U16(FDate).U32(e.Crc).U32(e.Compressed).U32(e.Size);
        // The 12 extra bytes are a 2-byte id, a 2-byte length of 8 and the 8-byte offset; the
        // normal offset field then holds k32 to send readers there.
        cd.U16(e.Name.size()).U16(far ? 12 : 0).U16(0).U16(0).U16(0).U32(kFileMode);
        cd.U32(far ? k32 : e.Offset).Text(e.Name);
        if (far) cd.U16(0x0001).U16(8).U64(e.Offset);
        if (cd.Bytes.size() >= kBufferSize) {
            Put(cd.Bytes.data(), cd.Bytes.size());
            cd.Bytes.clear();
        }
    }
    Put(cd.Bytes.data(), cd.Bytes.size());
    const std::uint64_t size = FWritten - start, count = FEntries.size();
    TRecord end;
    // 70000 entries do not fit the 16-bit count: the end record below says 65535 and the zip64
    // record the true number. The 44 is that record's length after its first 12 bytes, and the
    // locator behind it stores its offset.
    if (count > 0xFFFF || start >= k32 || size >= k32) {
        const std::uint64_t at = FWritten;
        end.U32(0x06064b50).U64(44).U16(kMadeBy).U16(kVersion64).U32(0).U32(0);
        end.U64(count).U64(count).U64(size).U64(start);
        end.U32(0x07064b50).U32(0).U64(at).U32(1);
    }
    end.U32(0x06054b50).U16(0).U16(0).U16(std::min<std::uint64_t>(count, 0xFFFF));
    end.U16(std::min<std::uint64_t>(count, 0xFFFF)).U32(std::min(size, k32));
    end.U32(std::min(start, k32)).U16(0);
    Put(end.Bytes.data(), end.Bytes.size());
    // Set last, so an archive counts as finished only when its end record was written.
    FDone = true;
}

std::size_t TZipEntryStream::Read(void*, std::size_t) {
    throw rtl::Exception("A zip entry being written cannot be read");
}

std::size_t TZipEntryStream::Write(const void* buffer, std::size_t count) {
    FWriter.Write(buffer, count);
    // Grows only after the writer accepted the bytes; a throw leaves it unchanged.
    FSize += static_cast<std::int64_t>(count);
    return count;
}

std::int64_t TZipEntryStream::Seek(std::int64_t offset, rtl::TSeekOrigin origin) {
    // The position is always the end, so soCurrent and soEnd mean the same. Only a seek that lands
    // on FSize succeeds, which lets callers ask for the position.
    const std::int64_t to = origin == rtl::TSeekOrigin::soBeginning ? offset : FSize + offset;
    if (to != FSize) throw rtl::Exception("A zip entry is written in order");
    return FSize;
}

void TZipEntryStream::SetSize(std::int64_t) {
    throw rtl::Exception("A zip entry being written cannot be resized");
}
