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

std::string ZipFoldName(std::string_view AName) {
    return rtl::LowerCase(AName);
}

TZipReader::~TZipReader() {
    Close();
}

void TZipReader::Close() {
    if (FZip) LibZip().discard(FZip);
    FZip = nullptr;
    FNames.clear();
    FFolded.clear();
    FTotalRead = 0;
}

namespace {

// A libzip source over a file read with pread on a handle of its own, so that the archive's
// entries are read from the file when asked and never held whole in memory.
struct TFileSource {
    int Fd = -1;
    zip_uint64_t Size = 0, Pos = 0;
    zip_error_t Error;
};

zip_int64_t FileSourceCommand(void* AState, void* AData, zip_uint64_t ALength,
                              zip_source_cmd_t ACommand) {
    const TLibZip& z = LibZip();
    auto* s = static_cast<TFileSource*>(AState);
    switch (ACommand) {
    case ZIP_SOURCE_OPEN:
        s->Pos = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t want = std::min(ALength, s->Size - std::min(s->Pos, s->Size));
        ssize_t n;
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
        zip_int64_t pos =
            z.source_seek_compute_offset(s->Pos, s->Size, AData, ALength, &s->Error);
        if (pos < 0) return -1;
        s->Pos = static_cast<zip_uint64_t>(pos);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s->Pos);
    case ZIP_SOURCE_FREE:
        close(s->Fd);
        z.error_fini(&s->Error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return z.source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_FREE, -1);
    default:
        z.error_set(&s->Error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

void TZipReader::Open(std::string ABytes) {
    const TLibZip& z = LibZip();
    Close();
    FBytes = std::move(ABytes);
    zip_error_t error;
    z.error_init(&error);
    OpenSource(z.source_buffer_create(FBytes.data(), FBytes.size(), 0, &error), error);
}

void TZipReader::OpenFile(int AFd) {
    const TLibZip& z = LibZip();
    Close();
    FBytes.clear();
    zip_error_t error;
    z.error_init(&error);
    struct stat st {};
    const int fd = fstat(AFd, &st) == 0 ? fcntl(AFd, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) throw EZipError(std::string("Cannot read the zip archive: ") + strerror(errno));
    auto* state = new TFileSource{fd, static_cast<zip_uint64_t>(st.st_size), 0, {}};
    z.error_init(&state->Error);
    zip_source_t* source = z.source_function_create(FileSourceCommand, state, &error);
    if (!source) FileSourceCommand(state, nullptr, 0, ZIP_SOURCE_FREE);
    OpenSource(source, error);
}

// Takes the source (freed on failure) and lists the entries.
void TZipReader::OpenSource(zip_source_t* ASource, zip_error_t& AError) {
    const TLibZip& z = LibZip();
    if (ASource) FZip = z.open_from_source(ASource, ZIP_RDONLY, &AError);
    if (!FZip) {
        if (ASource) z.source_free(ASource);
        throw EZipError("Not a zip archive: " + ZipErrorText(AError));
    }
    z.error_fini(&AError);
    zip_int64_t count = z.get_num_entries(FZip, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > Limits.MaxEntries)
        throw EZipError("The zip archive holds too many entries (" + std::to_string(count) + ")");
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = z.get_name(FZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        FNames.emplace_back(name ? name : "");
        if (!FFolded.emplace(ZipFoldName(FNames.back()), static_cast<int>(i)).second)
            throw EZipError("The zip archive holds two entries named " + Quoted(FNames.back()));
    }
}

int TZipReader::Find(std::string_view AName) const {
    auto it = FFolded.find(ZipFoldName(AName));
    return it == FFolded.end() ? -1 : it->second;
}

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

std::string TZipReader::Read(int AIndex) {
    const TLibZip& z = LibZip();
    const std::string& name = FNames.at(static_cast<std::size_t>(AIndex));
    zip_stat_t st;
    if (z.stat_index(FZip, static_cast<zip_uint64_t>(AIndex), 0, &st) != 0)
        throw EZipError("Damaged zip entry " + Quoted(name));
    if (st.size > Limits.MaxEntrySize)
        throw EZipError("Zip entry " + Quoted(name) + " is too large (" + std::to_string(st.size) +
                        " bytes)");
    if (FTotalRead + st.size > Limits.MaxTotalSize)
        throw EZipError("The zip archive inflates to more than " +
                        std::to_string(Limits.MaxTotalSize) + " bytes");
    if (st.size > Limits.RatioFloor &&
        st.size / std::max<zip_uint64_t>(st.comp_size, 1) > Limits.MaxRatio)
        throw EZipError("Zip entry " + Quoted(name) + " is compressed beyond any real file");
    zip_file_t* file = z.fopen_index(FZip, static_cast<zip_uint64_t>(AIndex), 0);
    if (!file) throw EZipError("Cannot open zip entry " + Quoted(name) + ": " + z.strerror(FZip));
    // The stated size only bounds the read: memory grows with what really inflates, so a
    // header that states 500 MB over a few bytes costs a few bytes.
    constexpr zip_uint64_t kStep = 1u << 20;
    std::string bytes;
    zip_uint64_t got = 0;
    while (got < st.size) {
        const zip_uint64_t want = std::min(st.size - got, kStep);
        bytes.resize(static_cast<std::size_t>(got + want));
        zip_int64_t n = z.fread(file, bytes.data() + got, want);
        if (n > 0) got += static_cast<zip_uint64_t>(n);
        bytes.resize(static_cast<std::size_t>(got));
        if (n <= 0) break;
    }
    char extra = 0;
    zip_int64_t more = got == st.size ? z.fread(file, &extra, 1) : 0;
    std::string error = z.file_strerror(file);
    bool failed = got < st.size || more < 0;
    z.fclose(file);
    if (more > 0)
        throw EZipError("Zip entry " + Quoted(name) + " holds more data than its header states");
    if (failed) throw EZipError("Damaged zip entry " + Quoted(name) + ": " + error);
    FTotalRead += st.size;
    return bytes;
}

std::string TZipWriter::Finish() {
    FWriter.Finish();
    std::string bytes = FOut.DataString();
    FOut.Clear();
    return bytes;
}
