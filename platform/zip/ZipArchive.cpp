// Zip archives: the reader on libzip (loaded when the first archive opens); the in-memory
// writer on the streamed writer.
#include "platform/zip/ZipArchive.h"

#include "platform/rtl/Utf8.h"
#include "platform/zip/LibZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Uses up the error: the text belongs to it, so it is copied before error_fini, and the caller
// must not finish the error again.
std::string ZipErrorText(zip_error_t& AError) {
    const TLibZip& z = LibZip();
    std::string text = z.error_strerror(&AError);
    z.error_fini(&AError);
    return text;
}

std::string Quoted(std::string_view AName) {
    return "\"" + std::string(AName) + "\"";
}

} // namespace

// The destructor's body runs before Bytes is destroyed. That order matters, since libzip reads
// straight from Bytes and the archive must be discarded while they still exist. Copying is barred
// because two copies would discard one archive twice.
struct TZipShared {
    std::string Bytes; // the archive, when it was given in memory
    zip_t* Zip = nullptr;
    TZipShared() = default;
    TZipShared(const TZipShared&) = delete;
    TZipShared& operator=(const TZipShared&) = delete;
    ~TZipShared() {
        if (Zip) LibZip().discard(Zip);
    }
};

// The reader and the writer both build their keys here, so a pair of names that clashes in one
// clashes in the other.
std::string ZipFoldName(std::string_view AName) {
    return rtl::LowerCase(AName);
}

TZipReader::~TZipReader() {
    Close();
}

// Drops only the reader's share of the archive. FZip is a plain pointer into that share, so it is
// cleared with it. Limits is left as the caller set it.
void TZipReader::Close() {
    FShared.reset(); // the archive is discarded with its last entry stream
    FZip = nullptr;
    FNames.clear();
    FFolded.clear();
    FTotalRead = FTotalReread = 0;
    FRead.clear();
}

namespace {

// A libzip source over a file read with pread on a handle of its own, so that the archive's
// entries are read from the file when asked and never held whole in memory.
struct TFileSource {
    int Fd = -1;
    zip_uint64_t Size = 0, Pos = 0;
    zip_error_t Error;
};

// The callback libzip drives the file source with. -1 reports a failure whose cause is kept in the
// state's Error, which libzip then fetches with ZIP_SOURCE_ERROR.
zip_int64_t FileSourceCommand(void* AState, void* AData, zip_uint64_t ALength,
                              zip_source_cmd_t ACommand) {
    const TLibZip& z = LibZip();
    auto* s = static_cast<TFileSource*>(AState);
    switch (ACommand) {
    case ZIP_SOURCE_OPEN:
        s->Pos = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Clamped at both ends so that the subtraction cannot wrap: with Size 100 and Pos 90, a
        // request for 64 bytes becomes 10; at or past the end it becomes 0, which libzip takes as
        // the end of the data.
        const zip_uint64_t want = std::min(ALength, s->Size - std::min(s->Pos, s->Size));
        ssize_t n;
        // pread leaves the file offset alone. The duplicated handle shares that offset with the
        // caller's AFd, so a plain read would move the caller's position. A call interrupted by a
        // signal is repeated.
        do
            n = pread(s->Fd, AData, want, static_cast<off_t>(s->Pos));
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            z.error_set(&s->Error, ZIP_ER_READ, errno);
            return -1;
        }
        s->Pos += static_cast<zip_uint64_t>(n);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(AData);
        z.stat_init(st);
        st->size = s->Size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof *st;
    }
    case ZIP_SOURCE_ERROR:
        return z.error_to_data(&s->Error, AData, ALength);
    case ZIP_SOURCE_SEEK: {
        // The helper works out the target from libzip's seek arguments and refuses one outside the
        // file, recording the reason in Error; Pos changes only on success.
        zip_int64_t pos = z.source_seek_compute_offset(s->Pos, s->Size, AData, ALength, &s->Error);
        if (pos < 0) return -1;
        s->Pos = static_cast<zip_uint64_t>(pos);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s->Pos);
    // Ends the state's life: it owns the duplicated handle, and nothing may use the state after
    // this command.
    case ZIP_SOURCE_FREE:
        close(s->Fd);
        z.error_fini(&s->Error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends at -1. It names no writing command, so libzip treats the source as
        // read-only.
        return z.source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_FREE, -1);
    default:
        z.error_set(&s->Error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

// The library is loaded before Close, so a failed load leaves the archive opened earlier in place.
// The bytes are moved into their final home before libzip gets their address; the 0 tells it not
// to free them.
void TZipReader::Open(std::string ABytes) {
    const TLibZip& z = LibZip();
    Close();
    FShared = std::make_shared<TZipShared>();
    FShared->Bytes = std::move(ABytes);
    zip_error_t error;
    z.error_init(&error);
    OpenSource(z.source_buffer_create(FShared->Bytes.data(), FShared->Bytes.size(), 0, &error),
               error);
}

void TZipReader::OpenFile(int AFd) {
    const TLibZip& z = LibZip();
    Close();
    FShared = std::make_shared<TZipShared>();
    zip_error_t error;
    z.error_init(&error);
    struct stat st {};
    // The handle is duplicated only once fstat has given a size, and errno then describes
    // whichever of the two calls failed. The duplicate is closed on exec, so child programs do not
    // inherit it.
    const int fd = fstat(AFd, &st) == 0 ? fcntl(AFd, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) throw EZipError(std::string("Cannot read the zip archive: ") + strerror(errno));
    auto* state = new TFileSource{fd, static_cast<zip_uint64_t>(st.st_size), 0, {}};
    z.error_init(&state->Error);
    zip_source_t* source = z.source_function_create(FileSourceCommand, state, &error);
    // Without a source libzip never sends ZIP_SOURCE_FREE, so it is sent here to close the handle
    // and delete the state. OpenSource then turns the null source into the exception.
    if (!source) FileSourceCommand(state, nullptr, 0, ZIP_SOURCE_FREE);
    OpenSource(source, error);
}

// Takes the source (freed on failure) and lists the entries.
void TZipReader::OpenSource(zip_source_t* ASource, zip_error_t& AError) {
    const TLibZip& z = LibZip();
    // A successful open passes the source to the archive, which frees it when discarded. After a
    // failed one it is still ours, hence source_free below. A null source skips the open, and
    // AError already holds the reason.
    if (ASource) FZip = FShared->Zip = z.open_from_source(ASource, ZIP_RDONLY, &AError);
    if (!FZip) {
        if (ASource) z.source_free(ASource);
        throw EZipError("Not a zip archive: " + ZipErrorText(AError));
    }
    z.error_fini(&AError);
    zip_int64_t count = z.get_num_entries(FZip, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > Limits.MaxEntries)
        throw EZipError("The zip archive holds too many entries (" + std::to_string(count) + ")");
    // FNames and FRead grow together, so one index serves both and libzip's own numbering. An
    // entry without a readable name is listed as "", and a second such entry counts as a
    // duplicate. Refusing duplicates keeps Find unambiguous.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = z.get_name(FZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        FNames.emplace_back(name ? name : "");
        FRead.push_back(false);
        if (!FFolded.emplace(ZipFoldName(FNames.back()), static_cast<int>(i)).second)
            throw EZipError("The zip archive holds two entries named " + Quoted(FNames.back()));
    }
}

int TZipReader::Find(std::string_view AName) const {
    auto it = FFolded.find(ZipFoldName(AName));
    return it == FFolded.end() ? -1 : it->second;
}

// Reports what the archive states, with no limit applied and nothing counted, unlike CheckedSize.
// 0 is also the answer when libzip has no data for the index.
std::uint64_t TZipReader::Size(int AIndex) const {
    const TLibZip& z = LibZip();
    zip_stat_t st;
    return z.stat_index(FZip, static_cast<zip_uint64_t>(AIndex), 0, &st) == 0 ? st.size : 0;
}

std::uint64_t TZipReader::CompressedSize(int AIndex) const {
    const TLibZip& z = LibZip();
    zip_stat_t st;
    return z.stat_index(FZip, static_cast<zip_uint64_t>(AIndex), 0, &st) == 0 ? st.comp_size : 0;
}

// Read and OpenEntry both pass through here before anything is inflated. An index out of range
// throws from at().
std::uint64_t TZipReader::CheckedSize(int AIndex) {
    const TLibZip& z = LibZip();
    const std::string& name = FNames.at(static_cast<std::size_t>(AIndex));
    zip_stat_t st;
    if (z.stat_index(FZip, static_cast<zip_uint64_t>(AIndex), 0, &st) != 0)
        throw EZipError("Damaged zip entry " + Quoted(name));
    // An entry counts towards the total once; reading it again counts towards a second total
    // of the same bound (a part two relationships reach is read twice, and a save writes it
    // once).
    const std::size_t at = static_cast<std::size_t>(AIndex);
    // A 3 GiB entry read three times adds 3 GiB to FTotalRead and 6 GiB to FTotalReread; each
    // total is held to MaxTotalSize by itself.
    std::uint64_t& total = FRead.at(at) ? FTotalReread : FTotalRead;
    // Refusal takes 0 compressed bytes as "not known" and skips the ratio. Raising it to 1 keeps
    // the check: an entry stating 2 MiB in 0 bytes is refused.
    const std::string refused =
        Limits.Refusal(name, st.size, std::max<zip_uint64_t>(st.comp_size, 1), total);
    if (!refused.empty()) throw EZipLimit(refused);
    // Counted only after the checks pass, so a refused entry uses up nothing; one that later
    // proves damaged stays counted.
    total += st.size;
    FRead[at] = true;
    return st.size;
}

std::string TZipReader::Read(int AIndex) {
    const TLibZip& z = LibZip();
    const std::string& name = FNames.at(static_cast<std::size_t>(AIndex));
    const zip_uint64_t size = CheckedSize(AIndex);
    zip_file_t* file = z.fopen_index(FZip, static_cast<zip_uint64_t>(AIndex), 0);
    if (!file) throw EZipError("Cannot open zip entry " + Quoted(name) + ": " + z.strerror(FZip));
    // The stated size only bounds the read: memory grows with what really inflates, so a
    // header that states 500 MB over a few bytes costs a few bytes.
    constexpr zip_uint64_t kStep = 1u << 20;
    std::string bytes;
    zip_uint64_t got = 0;
    // With 2.5 MiB stated, the steps ask for 1, 1 and 0.5 MiB. After each step the string is cut
    // back to what arrived, so a short read leaves no padding, and an early end or an error stops
    // the loop.
    while (got < size) {
        const zip_uint64_t want = std::min(size - got, kStep);
        bytes.resize(static_cast<std::size_t>(got + want));
        zip_int64_t n = z.fread(file, bytes.data() + got, want);
        if (n > 0) got += static_cast<zip_uint64_t>(n);
        bytes.resize(static_cast<std::size_t>(got));
        if (n <= 0) break;
    }
    char extra = 0;
    // One byte past the stated size is asked for: getting it means the header understated the
    // entry. Reaching the end is also when libzip compares the checksum, so a negative result here
    // reports damage even though all bytes arrived.
    zip_int64_t more = got == size ? z.fread(file, &extra, 1) : 0;
    // Copied now because the text belongs to the file that fclose frees.
    std::string error = z.file_strerror(file);
    bool failed = got < size || more < 0;
    z.fclose(file);
    if (more > 0)
        throw EZipError("Zip entry " + Quoted(name) + " holds more data than its header states");
    if (failed) throw EZipError("Damaged zip entry " + Quoted(name) + ": " + error);
    return bytes;
}

// The stream gets its own share of the archive and its own copy of the name, so it does not depend
// on the reader's later state.
std::unique_ptr<TZipEntryReader> TZipReader::OpenEntry(int AIndex) {
    const zip_uint64_t size = CheckedSize(AIndex);
    return std::make_unique<TZipEntryReader>(FShared, AIndex,
                                             FNames.at(static_cast<std::size_t>(AIndex)), size);
}

TZipEntryReader::TZipEntryReader(std::shared_ptr<TZipShared> AShared, int AIndex, std::string AName,
                                 std::uint64_t ASize)
    : FShared(std::move(AShared)), FIndex(AIndex), FName(std::move(AName)), FSize(ASize) {
    Start();
}

TZipEntryReader::~TZipEntryReader() {
    Stop();
}

// Expects no file to be open, so Seek calls Stop first. If the open fails, FFile stays null and
// FFailed keeps the message, so later reads throw instead of using a null file.
void TZipEntryReader::Start() {
    const TLibZip& z = LibZip();
    FPos = 0;
    FEndChecked = false;
    FFailed.clear();
    FFile = z.fopen_index(FShared->Zip, static_cast<zip_uint64_t>(FIndex), 0);
    if (!FFile) {
        FFailed = "Cannot open zip entry " + Quoted(FName) + ": " + z.strerror(FShared->Zip);
        throw EZipError(FFailed);
    }
}

// Clearing FFile makes a second call harmless, as when Start fails within Seek and the destructor
// then calls Stop again.
void TZipEntryReader::Stop() {
    if (FFile) LibZip().fclose(FFile);
    FFile = nullptr;
}

std::size_t TZipEntryReader::Read(void* ABuffer, std::size_t ACount) {
    const TLibZip& z = LibZip();
    if (!FFailed.empty()) throw EZipError(FFailed);
    // FPos never passes FSize, so the subtraction cannot wrap. The result may be shorter than
    // ACount, and is 0 at the end.
    const zip_uint64_t want = std::min<zip_uint64_t>(ACount, FSize - FPos);
    zip_int64_t n = 0;
    if (want > 0) {
        n = z.fread(FFile, ABuffer, want);
        if (n <= 0) Fail(n < 0 ? z.file_strerror(FFile) : "it ends before its stated size");
        FPos += static_cast<zip_uint64_t>(n);
    }
    // Runs in the same call that delivers the last bytes, so a caller that stops at the stated
    // size still learns of surplus or damage. For an empty entry the first read does it.
    // FEndChecked keeps it to once per start.
    if (FPos == FSize && !FEndChecked) { // the end the header states: the entry must end there
        char extra = 0;
        const zip_int64_t more = z.fread(FFile, &extra, 1);
        if (more > 0) {
            FFailed = "Zip entry " + Quoted(FName) + " holds more data than its header states";
            throw EZipError(FFailed);
        }
        if (more < 0) Fail(z.file_strerror(FFile));
        FEndChecked = true;
    }
    return static_cast<std::size_t>(n);
}

void TZipEntryReader::Fail(const std::string& AError) {
    FFailed = "Damaged zip entry " + Quoted(FName) + ": " + AError;
    throw EZipError(FFailed);
}

std::size_t TZipEntryReader::Write(const void*, std::size_t) {
    throw EZipError("Zip entry " + Quoted(FName) + " is open for reading");
}

void TZipEntryReader::SetSize(std::int64_t) {
    throw EZipError("Zip entry " + Quoted(FName) + " is open for reading");
}

// With FSize 100 and FPos 60, a seek of -20 from the current position gives 40: the entry is
// opened again and 40 bytes are inflated and dropped. A target past the end stops at FSize.
// Starting again does not count towards the reader's totals.
std::int64_t TZipEntryReader::Seek(std::int64_t AOffset, rtl::TSeekOrigin AOrigin) {
    const std::int64_t base = AOrigin == rtl::TSeekOrigin::soBeginning ? 0
                              : AOrigin == rtl::TSeekOrigin::soCurrent
                                  ? static_cast<std::int64_t>(FPos)
                                  : static_cast<std::int64_t>(FSize);
    const std::int64_t target = base + AOffset;
    if (target < 0) throw rtl::Exception("Stream seek before the start");
    const auto to = std::min(static_cast<zip_uint64_t>(target), FSize);
    if (to == FPos && FFailed.empty()) return static_cast<std::int64_t>(FPos);
    if (to < FPos || !FFailed.empty()) { // back, or again after a failure: from the start
        Stop();
        Start();
    }
    char scratch[16384];
    // Read either advances or throws while FPos is below FSize, so the loop ends. A seek that
    // inflates up to FSize also runs the end check and can throw for it.
    while (FPos < to)
        Read(scratch, static_cast<std::size_t>(std::min<zip_uint64_t>(sizeof scratch, to - FPos)));
    return static_cast<std::int64_t>(FPos);
}

// The bytes are copied out before FOut is cleared, which frees the second copy. FWriter is marked
// finished by then, so a later Add throws instead of writing into the emptied stream.
std::string TZipWriter::Finish() {
    FWriter.Finish();
    std::string bytes = FOut.DataString();
    FOut.Clear();
    return bytes;
}
