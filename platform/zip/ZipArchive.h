// Zip archives: a reader on libzip (of bytes in memory or of an open file) whose entry reads are
// bounded against zip bombs, and a writer in memory that deflates every entry (on the streamed
// writer). Entry names are UTF-8 paths with '/'.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/zip/ZipStreamWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_error;
struct zip_source;

// A damaged or hostile archive, an entry over a limit, a name that may not be written.
class EZipError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Bounds of what reading may inflate. The ratio applies to entries above RatioFloor bytes.
struct TZipLimits {
    std::uint64_t MaxEntrySize = 512ull << 20;
    std::uint64_t MaxTotalSize = 2ull << 30;
    std::uint64_t MaxRatio = 500; // real parts stay far below; deflate tops out near 1032
    std::uint64_t RatioFloor = 1ull << 20;
    std::uint64_t MaxEntries = 100000;
};

class TZipReader {
public:
    TZipReader() = default;
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    // Opens the archive held in ABytes (kept by the reader). Throws EZipError for what is no
    // zip archive, more than MaxEntries entries, or two entries whose names differ only in
    // letter case (or not at all).
    void Open(std::string ABytes);
    // The same for the archive in the open file AFd, read in place: the reader takes a handle
    // of its own (AFd stays the caller's) and reads entries from the file when asked.
    void OpenFile(int AFd);
    int Count() const { return static_cast<int>(FNames.size()); }
    const std::string& Name(int AIndex) const { return FNames[AIndex]; }
    // Index of the entry, names compared with Unicode letters folded; -1 when absent.
    int Find(std::string_view AName) const;
    std::uint64_t Size(int AIndex) const;
    std::uint64_t CompressedSize(int AIndex) const;
    // The inflated bytes of an entry. Throws EZipError when the entry's stated size, the
    // total read so far or its compression ratio is over the limits, when it inflates to more
    // or fewer bytes than its header states, or when libzip reports it damaged.
    std::string Read(int AIndex);

    TZipLimits Limits;

private:
    void Close();
    void OpenSource(struct zip_source* ASource, struct zip_error& AError);

    std::string FBytes;
    struct zip* FZip = nullptr;
    std::vector<std::string> FNames;
    std::unordered_map<std::string, int> FFolded; // folded name -> index
    std::uint64_t FTotalRead = 0;
};

class TZipWriter {
public:
    TZipWriter() : FWriter(FOut) {}

    // Adds a deflated entry; entries keep the order added. Throws EZipError for an empty
    // name, a leading '/', a '\' or a ".." segment, and for a name already added (letter case
    // ignored).
    void Add(std::string_view AName, std::string_view ABytes) { FWriter.Add(AName, ABytes); }
    int Count() const { return FWriter.Count(); }
    // Writes the central directory and returns the whole archive; the writer is then done.
    std::string Finish();

private:
    rtl::TMemoryStream FOut;
    TZipStreamWriter FWriter;
};

// The key under which names compare ignoring case (Unicode simple lower case).
std::string ZipFoldName(std::string_view AName);
