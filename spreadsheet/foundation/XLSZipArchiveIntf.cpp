// The package layer's archive interface on the zip layer.
#include "spreadsheet/foundation/XLSZipArchiveIntf.h"

#include <utility>

// Reads a zip package through FReader and writes one through FWriter; the two halves share only
// the limits. Writing runs from SaveToStream, which creates the writer, through entries added one
// after another, to Close. An entry call outside that span throws EZipError from Writer(). The
// overloads taking a folder join it to the name with a slash and go on to the single-name ones.
std::string JoinEntryName(std::string_view AFolderName, std::string_view AFilename) {
    if (AFolderName.empty()) return std::string(AFilename);
    return std::string(AFolderName) + "/" + std::string(AFilename);
}

// If the constructor throws, the stream of an earlier load stays in place, since the member is
// assigned only afterwards.
void TXLSZipArchiveIntf::LoadFromFile(const std::string& AFilename) {
    FZipStream = std::make_unique<rtl::TFileStream>(AFilename, rtl::TFileStream::fmOpenRead);
    LoadFromStream(*FZipStream);
}

namespace {

// The size is taken and the position moved to 0 first, so the copy is whole wherever the caller
// left the stream.
std::string WholeStream(rtl::TStream& AStream) {
    std::string bytes(static_cast<std::size_t>(AStream.Size()), '\0');
    AStream.SetPosition(0);
    if (!bytes.empty()) AStream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

// A file is read in place, entry by entry when asked; a memory stream's bytes are copied once.
void TXLSZipArchiveIntfPlatform::LoadFromStream(rtl::TStream& AStream) {
    if (auto* file = dynamic_cast<rtl::TFileStream*>(&AStream))
        FReader.OpenFile(file->Handle());
    else if (auto* memory = dynamic_cast<rtl::TMemoryStream*>(&AStream))
        FReader.Open(memory->DataString());
    else
        FReader.Open(WholeStream(AStream));
}

std::unique_ptr<rtl::TStream> TXLSZipArchiveIntfPlatform::OpenStream(std::string_view AFilename) {
    int index = Find(AFilename);
    if (index < 0) throw EZipError("Can not find file " + std::string(AFilename) + " in ZIP");
    return FReader.OpenEntry(index); // inflated as it is read
}

std::unique_ptr<rtl::TStream> TXLSZipArchiveIntfPlatform::CreateStream(std::string_view AFilename) {
    // Writer() throws when there is no writer, so *FWriter below is never a null dereference.
    Writer().BeginEntry(AFilename);
    return std::make_unique<TZipEntryStream>(*FWriter);
}

std::unique_ptr<rtl::TStream> TXLSZipArchiveIntfPlatform::CreateStream(std::string_view AFolderName,
                                                                       std::string_view AFilename) {
    return CreateStream(JoinEntryName(AFolderName, AFilename));
}

void TXLSZipArchiveIntfPlatform::CloseStream(std::unique_ptr<rtl::TStream> AStream) {
    // The writer ends the entry, not the stream; a null stream ends nothing.
    if (AStream) Writer().EndEntry();
}

void TXLSZipArchiveIntfPlatform::Write(std::string_view AFilename, rtl::TStream& ASource) {
    TZipStreamWriter& writer = Writer();
    writer.BeginEntry(AFilename);
    ASource.SetPosition(0);
    char buf[64 * 1024];
    // A short read is fine, only 0 ends the loop. With full reads, 150000 bytes go in as 65536,
    // 65536 and 18928.
    for (std::size_t n; (n = ASource.Read(buf, sizeof buf)) > 0;)
        writer.Write(buf, n);
    writer.EndEntry();
}

void TXLSZipArchiveIntfPlatform::Write(std::string_view AFolderName, std::string_view AFilename,
                                       rtl::TStream& ASource) {
    Write(JoinEntryName(AFolderName, AFilename), ASource);
}

void TXLSZipArchiveIntfPlatform::SaveToStream(rtl::TStream& AStream) {
    FWriter = std::make_unique<TZipStreamWriter>(AStream);
    FWriter->Limits = FReader.Limits; // nothing is written that the reader would refuse
}

void TXLSZipArchiveIntfPlatform::Close() {
    if (!FWriter) return;
    // The member is emptied before Finish, so even if that throws, a second Close does nothing and
    // a new entry is refused.
    std::unique_ptr<TZipStreamWriter> writer = std::move(FWriter);
    writer->Finish();
}

TZipStreamWriter& TXLSZipArchiveIntfPlatform::Writer() {
    if (!FWriter) throw EZipError("The archive is not open for writing");
    return *FWriter;
}
