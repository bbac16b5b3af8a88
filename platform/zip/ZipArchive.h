// Zip archives: a reader on libzip (of bytes in memory or of an open file) whose entry reads are
// bounded against zip bombs, and a writer in memory that deflates every entry (on the streamed
// writer). Entry names are UTF-8 paths with '/'.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipLimits.h"
#include "platform/zip/ZipStreamWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_error;
struct zip_file;
struct zip_source;

// The open archive, shared by its reader and the entry streams it handed out, so that a stream
// stays readable after the reader is closed or opens another archive.
struct TZipShared;

// One entry's bytes, inflated as they are read (a buffer's worth at a time, never the whole
// entry). The entry's limits were checked when it was opened; a read that finds the entry
// inflating to fewer bytes than its header states, or more, or damaged throws EZipError. Size
// is the stated size. Seeking forward inflates and drops the bytes between; seeking back
// starts the entry again (so does any seek after a failed read, which every further read
// repeats). The stream cannot be written.
class TZipEntryReader : public rtl::TStream {
public:
    TZipEntryReader(std::shared_ptr<TZipShared> AShared, int AIndex, std::string AName,
                    std::uint64_t ASize);
    ~TZipEntryReader() override;
    TZipEntryReader(const TZipEntryReader&) = delete;
    TZipEntryReader& operator=(const TZipEntryReader&) = delete;

    std::size_t Read(void* ABuffer, std::size_t ACount) override;
    std::size_t Write(const void* ABuffer, std::size_t ACount) override;
    std::int64_t Seek(std::int64_t AOffset, rtl::TSeekOrigin AOrigin) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(FSize); }
    void SetSize(std::int64_t ASize) override;

private:
    void Start();
    void Stop();
    [[noreturn]] void Fail(const std::string& AError);

    std::shared_ptr<TZipShared> FShared;
    int FIndex;
    std::string FName;
    std::uint64_t FSize, FPos = 0;
    struct zip_file* FFile = nullptr;
    bool FEndChecked = false;
    std::string FFailed; // the error every further read repeats, until a seek starts again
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
    // The inflated bytes of an entry. Throws EZipLimit when the entry's stated size, the
    // total read so far or its compression ratio is over the limits, EZipError when it inflates to
    // more or fewer bytes than its header states, or when libzip reports it damaged.
    std::string Read(int AIndex);
    // The same entry as a stream inflated as it is read, after the same checks of its stated
    // size, the total and the ratio (the entry counts towards the total at once); a damaged or
    // lying entry throws when the stream reaches it.
    std::unique_ptr<TZipEntryReader> OpenEntry(int AIndex);

    TZipLimits Limits;

private:
    void Close();
    void OpenSource(struct zip_source* ASource, struct zip_error& AError);
    // The entry's stated size after the checks of Read and OpenEntry; it is counted then.
    std::uint64_t CheckedSize(int AIndex);

    std::shared_ptr<TZipShared> FShared;
    struct zip* FZip = nullptr; // FShared's archive
    std::vector<std::string> FNames;
    std::unordered_map<std::string, int> FFolded; // folded name -> index
    std::uint64_t FTotalRead = 0;                 // stated sizes of the entries read, each once
    std::uint64_t FTotalReread = 0;               // and of the entries read again
    std::vector<bool> FRead;                      // per entry: read (or opened) before
};

class TZipWriter {
public:
    TZipWriter() : FWriter(FOut) {}

    // Adds a deflated entry; entries keep the order added. Throws EZipError for an empty
    // name, a leading '/', a '\' or a ".." segment, and for a name already added (letter case
    // ignored); EZipLimit for an entry past the writer's Limits.
    void Add(std::string_view AName, std::string_view ABytes) { FWriter.Add(AName, ABytes); }
    int Count() const { return FWriter.Count(); }
    // The bounds of what is written (a reader's by default); tests that make hostile archives
    // lift them.
    TZipLimits& Limits() { return FWriter.Limits; }
    // Writes the central directory and returns the whole archive; the writer is then done.
    std::string Finish();

private:
    rtl::TMemoryStream FOut;
    TZipStreamWriter FWriter;
};

// The key under which names compare ignoring case (Unicode simple lower case).
std::string ZipFoldName(std::string_view AName);
