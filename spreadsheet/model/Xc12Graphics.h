// The workbook's pictures: each kept once as the bytes of its file, with the ids through which
// a sheet's drawing refers to it, its user count and, for pictures added from files, the pixel
// size read from the JPEG or PNG header. Nothing is decoded.
#pragma once

#include "platform/rtl/Streams.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TOPC_XLSX;

namespace xls {

class TXLSErrorManager;
// A picture as a bitmap of the platform; only declared, as this platform makes none.
class TXLSPictureBitmap;

enum TXc12ImageType : std::uint8_t {
    x12itJPEG,
    x12itPNG,
    x12itEMF,
    x12itWMF,
    x12itGIF,
    x12itUnknown
};
// The extension of each type ("GIF" upper case, "???" for the unknown type).
extern const char* const Xc12ImageTypeStr[6];

class TXc12GraphicImage : public TIndexObject {
public:
    TXc12GraphicImage() = default;
    TXc12GraphicImage(const TXc12GraphicImage&) = delete;
    TXc12GraphicImage& operator=(const TXc12GraphicImage&) = delete;

    int32_t IncRefCount() { return ++RefCount; }
    int32_t DecRefCount() { return --RefCount; }
    // The extension the picture is written with: its type's, or for a picture of no known
    // type the extension it was read under (letters and digits only; "bin" when none).
    std::string TypeExt() const;
    // "Image001.png": the position + 1, at least three digits.
    std::string UniqueName() const;

    // For a package picture: the relationship id of the sheet being read when its drawing was
    // read, and the id under which that drawing refers to the picture.
    std::string DrawingRId;
    std::string RId;
    int32_t RefCount = 0;
    TXc12ImageType ImageType = x12itUnknown;
    std::vector<std::uint8_t> Image; // the file's bytes
    // A package picture's target as its drawing names it ("../media/image1.png"), or the
    // generated name of a picture added from a file or stream ("Image3.png").
    std::string FileId;
    // The file name a picture was loaded under; empty for package pictures.
    std::string Descr;
    bool Written = false; // its bytes are in the package being saved
    int32_t Width = 0;    // pixels; 0 for package pictures
    int32_t Height = 0;
    bool WasLoadedFromStream = false;
    // The extension a package picture of no known type was read under.
    std::string OrigExt;

    int64_t ImageSize() const { return static_cast<int64_t>(Image.size()); }
    // A platform bitmap of the picture. This platform makes none for any type (pictures are
    // drawn from their bytes by the renderer).
    std::shared_ptr<const TXLSPictureBitmap> CreateBitmap() const { return nullptr; }
};

class TXc12GraphicImages : public TIndexObjectList {
public:
    explicit TXc12GraphicImages(TXLSErrorManager* AErrors) : FErrors(AErrors) {}

    TXc12GraphicImage* Items(int32_t AIndex) const {
        return static_cast<TXc12GraphicImage*>(TIndexObjectList::Items(AIndex));
    }
    // Exact, case-sensitive matches; nullptr when none.
    TXc12GraphicImage* FindByRId(std::string_view ADrawingId, std::string_view AId) const;
    TXc12GraphicImage* FindByFileId(std::string_view AId) const;
    // Letter case ignored.
    TXc12GraphicImage* FindByDescr(std::string_view ADescr) const;

    // The type of an extension or file name (only the part after the last "." counts).
    static TXc12ImageType TypeFromExt(std::string_view AExt);
    // "jpeg", "png", "emf" or "wmf"; any other type raises EXLSError "Unknown image type".
    static std::string ExtFromType(TXc12ImageType AType);

    // A picture of a package being read: the bytes from the stream's position to its end,
    // the type of AImageExt (the extension without its dot), one user.
    TXc12GraphicImage* Xc12_Add(rtl::TStream& AStream, std::string_view AImageExt,
                                std::string_view AFileId, std::string_view ADrawingRId,
                                std::string_view ARId);
    // A picture from the whole stream with a generated file id ("Image3.png", the first
    // number from Count + 1 that no picture holds).
    TXc12GraphicImage* Add(rtl::TStream& AStream, TXc12ImageType AImageType);
    // A JPEG or PNG picture with its pixel size; the same file name again answers the picture
    // already held. Another type gives warning 3006, a size that cannot be read warning 3008;
    // both answer nullptr. A ".bmp" file is refused by name; a file that cannot be opened
    // raises the platform's file error.
    TXc12GraphicImage* LoadFromFile(const std::string& AFilename);
    TXc12GraphicImage* LoadFromStream(rtl::TStream& AStream, std::string_view AFilename);

    // The pixel size from a JPEG's first start-of-frame segment or a PNG's header; false
    // (sizes untouched) for other types, malformed or cut data.
    static bool GetImageSize(const std::uint8_t* AData, std::size_t ASize, TXc12ImageType AType,
                             int32_t& AWidth, int32_t& AHeight);
    static bool GetJpegSize(const std::uint8_t* AData, std::size_t ASize, int32_t& AWidth,
                            int32_t& AHeight);
    static bool GetPNGSize(const std::uint8_t* AData, std::size_t ASize, int32_t& AWidth,
                           int32_t& AHeight);

    // One user less; the last user gone removes (and frees) the picture. Others are ignored.
    void Delete(TXc12GraphicImage* AImage);
    void SetWritten(bool AValue);
    // The largest width or height in pixels of a picture read from a file (a sheet is about
    // a million pixels wide).
    static constexpr int32_t kMaxPictureSide = 1000000;
    // The most pixels in all (2^28, a gigabyte of decoded colour).
    static constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

private:
    void Warn(const std::string& AText, int32_t ACode) const;
    TXLSErrorManager* FErrors; // not owned
};

// Owns the pictures; writes each into the package once per save.
class TXc12GraphicManager {
public:
    explicit TXc12GraphicManager(TXLSErrorManager* AErrors);
    TXc12GraphicManager(const TXc12GraphicManager&) = delete;
    TXc12GraphicManager& operator=(const TXc12GraphicManager&) = delete;
    virtual ~TXc12GraphicManager();

    // A relative cell cursor for a chart's or drawing's reference text; the base has none.
    virtual std::unique_ptr<TXLSRelCells> CreateRelativeCells(std::string_view ARef);

    TXc12GraphicImages& Images() { return *FImages; }
    const TXc12GraphicImages& Images() const { return *FImages; }
    // The package being read or written (not owned).
    TOPC_XLSX* XLSOPC() const { return FXLSOPC; }
    void SetXLSOPC(TOPC_XLSX* AValue) { FXLSOPC = AValue; }

    void Clear() { FImages->Clear(); }
    // Every picture is to be written again in the coming save.
    void BeforeWrite() { FImages->SetWritten(false); }
    // The image part of the chart or drawing being written ("../media/image<n>.<ext>", n the
    // picture's position + 1): its relationship id. The bytes are written the first time in
    // a save only.
    std::string SaveImageToOPC(TXc12GraphicImage& AImage);

protected:
    TXLSErrorManager* FErrors;

private:
    std::unique_ptr<TXc12GraphicImages> FImages;
    TOPC_XLSX* FXLSOPC = nullptr;
};

} // namespace xls
