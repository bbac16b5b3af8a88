// The archive interface through which the package layer reads and writes entries, and its one
// implementation on the platform's zip layer.
#pragma once

#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"

#include <memory>
#include <string>
#include <string_view>

class TXLSZipArchiveIntf {
public:
    virtual ~TXLSZipArchiveIntf() = default;

    virtual int Count() = 0;
    // Opens the archive held in AStream, the whole stream from its start; the stream stays the
    // caller's and may be closed afterwards.
    virtual void LoadFromStream(rtl::TStream& AStream) = 0;
    // Index of the entry, names compared ignoring letter case (Unicode); -1 when absent.
    virtual int Find(std::string_view AFilename) = 0;
    // A new stream of the entry's bytes at position 0; throws EZipError "Can not find file
    // <name> in ZIP" when absent, and the zip layer's errors for a damaged or hostile entry
    // (those found only by inflating it when the stream is read).
    virtual std::unique_ptr<rtl::TStream> OpenStream(std::string_view AFilename) = 0;
    // Starts the entry: what the returned stream is given goes into the archive as it comes
    // (deflated), in order, until CloseStream ends it. One entry is open at a time.
    virtual std::unique_ptr<rtl::TStream> CreateStream(std::string_view AFilename) = 0;
    virtual std::unique_ptr<rtl::TStream> CreateStream(std::string_view AFolderName,
                                                       std::string_view AFilename) = 0;
    virtual void CloseStream(std::unique_ptr<rtl::TStream> AStream) = 0;
    // Adds the whole of ASource (from its start) as a deflated entry.
    virtual void Write(std::string_view AFilename, rtl::TStream& ASource) = 0;
    virtual void Write(std::string_view AFolderName, std::string_view AFilename,
                       rtl::TStream& ASource) = 0;
    // Starts a new archive written to AStream (not owned) from its position as the entries are
    // written; AStream must outlive the writing. An entry or an archive past the bounds the
    // reader keeps throws EZipLimit while it is written.
    virtual void SaveToStream(rtl::TStream& AStream) = 0;
    // Finishes a written archive with its central directory.
    virtual void Close() = 0;

    void LoadFromFile(const std::string& AFilename);

protected:
    std::unique_ptr<rtl::TFileStream> FZipStream;
};

class TXLSZipArchiveIntfPlatform : public TXLSZipArchiveIntf {
public:
    int Count() override { return FReader.Count(); }
    void LoadFromStream(rtl::TStream& AStream) override;
    int Find(std::string_view AFilename) override { return FReader.Find(AFilename); }
    std::unique_ptr<rtl::TStream> OpenStream(std::string_view AFilename) override;
    std::unique_ptr<rtl::TStream> CreateStream(std::string_view AFilename) override;
    std::unique_ptr<rtl::TStream> CreateStream(std::string_view AFolderName,
                                               std::string_view AFilename) override;
    void CloseStream(std::unique_ptr<rtl::TStream> AStream) override;
    void Write(std::string_view AFilename, rtl::TStream& ASource) override;
    void Write(std::string_view AFolderName, std::string_view AFilename,
               rtl::TStream& ASource) override;
    void SaveToStream(rtl::TStream& AStream) override;
    void Close() override;

    // The entry names in archive order (for tools and tests).
    const std::string& EntryName(int AIndex) const { return FReader.Name(AIndex); }
    // The bounds of reading, which writing keeps too.
    TZipLimits& Limits() { return FReader.Limits; }

private:
    TZipStreamWriter& Writer(); // throws EZipError when no archive is being written

    TZipReader FReader;
    std::unique_ptr<TZipStreamWriter> FWriter;
};

// "folder/name", or the name alone for an empty folder.
std::string JoinEntryName(std::string_view AFolderName, std::string_view AFilename);
