// Pictures: the list, the JPEG and PNG size readers and the writing into the package.
#include "spreadsheet/model/Xc12Graphics.h"

#include "platform/rtl/Utf8.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"

#include <cctype>
#include <cstdio>

namespace xls {

const char* const Xc12ImageTypeStr[6] = {"jpeg", "png", "emf", "wmf", "GIF", "???"};

namespace {

// A picture larger than a package entry may hold could never be written back.
const std::uint64_t kMaxImageBytes = TZipLimits{}.MaxEntrySize;

// The bytes from the stream's position to its end; false when there are more than a package
// entry may hold.
bool ReadRest(rtl::TStream& AStream, std::vector<std::uint8_t>& ABytes) {
    std::int64_t size = AStream.Size(), pos = AStream.Position();
    std::int64_t n = size > pos ? size - pos : 0;
    if (static_cast<std::uint64_t>(n) > kMaxImageBytes) return false;
    ABytes.resize(static_cast<std::size_t>(n));
    if (n > 0) AStream.ReadBuffer(ABytes.data(), ABytes.size());
    return true;
}

std::uint32_t BigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return BigEndian16(p) << 16 | BigEndian16(p + 2);
}

bool IsStartOfFrame(std::uint8_t M) {
    return M >= 0xC0 && M <= 0xCF && M != 0xC4 && M != 0xC8 && M != 0xCC;
}

} // namespace

std::string TXc12GraphicImage::TypeExt() const {
    if (ImageType != x12itUnknown) return Xc12ImageTypeStr[ImageType];
    std::string ext;
    for (char c : OrigExt)
        if (std::isalnum(static_cast<unsigned char>(c))) ext += c;
    return ext.empty() ? "bin" : ext;
}

std::string TXc12GraphicImage::UniqueName() const {
    char num[16];
    std::snprintf(num, sizeof num, "%03d", Index() + 1);
    return "Image" + std::string(num) + "." + TypeExt();
}

// ---- the list -------------------------------------------------------------------------------

TXc12GraphicImage* TXc12GraphicImages::FindByRId(std::string_view ADrawingId,
                                                 std::string_view AId) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->DrawingRId == ADrawingId && Items(i)->RId == AId) return Items(i);
    return nullptr;
}

TXc12GraphicImage* TXc12GraphicImages::FindByFileId(std::string_view AId) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->FileId == AId) return Items(i);
    return nullptr;
}

TXc12GraphicImage* TXc12GraphicImages::FindByDescr(std::string_view ADescr) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Descr, ADescr)) return Items(i);
    return nullptr;
}

TXc12ImageType TXc12GraphicImages::TypeFromExt(std::string_view AExt) {
    std::size_t dot = AExt.rfind('.');
    if (dot != std::string_view::npos) AExt.remove_prefix(dot + 1);
    std::string ext;
    for (char c : AExt)
        ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "jpg" || ext == "jpeg") return x12itJPEG;
    if (ext == "png") return x12itPNG;
    if (ext == "gif") return x12itGIF;
    if (ext == "emf") return x12itEMF;
    if (ext == "wmf") return x12itWMF;
    return x12itUnknown;
}

std::string TXc12GraphicImages::ExtFromType(TXc12ImageType AType) {
    if (AType > x12itWMF) throw EXLSError("Unknown image type");
    return Xc12ImageTypeStr[AType];
}

void TXc12GraphicImages::Warn(const std::string& AText, int32_t ACode) const {
    if (FErrors) FErrors->Warning(AText, ACode);
}

TXc12GraphicImage* TXc12GraphicImages::Xc12_Add(rtl::TStream& AStream, std::string_view AImageExt,
                                                std::string_view AFileId,
                                                std::string_view ADrawingRId,
                                                std::string_view ARId) {
    auto image = std::make_unique<TXc12GraphicImage>();
    if (!ReadRest(AStream, image->Image)) {
        Warn("", 3008);
        return nullptr;
    }
    image->DrawingRId = std::string(ADrawingRId);
    image->RId = std::string(ARId);
    image->FileId = std::string(AFileId);
    image->ImageType = TypeFromExt(AImageExt);
    if (image->ImageType == x12itUnknown) image->OrigExt = std::string(AImageExt);
    image->RefCount = 1;
    return static_cast<TXc12GraphicImage*>(TIndexObjectList::Add(std::move(image)));
}

TXc12GraphicImage* TXc12GraphicImages::Add(rtl::TStream& AStream, TXc12ImageType AImageType) {
    std::string ext = ExtFromType(AImageType), name;
    for (int32_t n = Count() + 1;; ++n) {
        name = "Image" + std::to_string(n) + "." + ext;
        if (!FindByFileId(name)) break;
    }
    auto image = std::make_unique<TXc12GraphicImage>();
    AStream.SetPosition(0);
    if (!ReadRest(AStream, image->Image)) {
        Warn("", 3008);
        return nullptr;
    }
    image->FileId = name;
    image->ImageType = AImageType;
    image->RefCount = 1;
    image->WasLoadedFromStream = true;
    return static_cast<TXc12GraphicImage*>(TIndexObjectList::Add(std::move(image)));
}

TXc12GraphicImage* TXc12GraphicImages::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream file(AFilename, rtl::TFileStream::fmOpenRead);
    std::string_view name(AFilename);
    if (name.size() >= 4 && rtl::SameText(name.substr(name.size() - 4), ".bmp")) {
        Warn("BMP", 3006);
        return nullptr;
    }
    return LoadFromStream(file, AFilename);
}

TXc12GraphicImage* TXc12GraphicImages::LoadFromStream(rtl::TStream& AStream,
                                                      std::string_view AFilename) {
    TXc12ImageType type = TypeFromExt(AFilename);
    if (type == x12itUnknown) {
        Warn(std::string(AFilename), 3006);
        return nullptr;
    }
    int32_t w = 0, h = 0;
    if (TXc12GraphicImage* held = FindByDescr(AFilename)) {
        if (held->Width > 0 && held->Height > 0) return held;
        if (!GetImageSize(held->Image.data(), held->Image.size(), held->ImageType, w, h))
            Warn("", 3008);
        return held;
    }
    std::vector<std::uint8_t> bytes;
    AStream.SetPosition(0);
    bool read = ReadRest(AStream, bytes);
    AStream.SetPosition(0);
    if (!read || !GetImageSize(bytes.data(), bytes.size(), type, w, h)) {
        Warn("", 3008);
        return nullptr;
    }
    // A header claiming no pixels or more than any picture has (a damaged or hostile file)
    // would give an anchor of no size or one beyond the sheet.
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide ||
        int64_t(w) * h > kMaxPicturePixels) {
        Warn("The picture " + std::string(AFilename) + " claims " + std::to_string(w) + " x " +
                 std::to_string(h) + " pixels (1 to " + std::to_string(kMaxPictureSide) +
                 " each way and " + std::to_string(kMaxPicturePixels) +
                 " in all are read); it is not inserted",
             0);
        return nullptr;
    }
    TXc12GraphicImage* image = Add(AStream, type);
    if (!image) return nullptr;
    image->Descr = std::string(AFilename);
    image->Width = w;
    image->Height = h;
    return image;
}

bool TXc12GraphicImages::GetImageSize(const std::uint8_t* AData, std::size_t ASize,
                                      TXc12ImageType AType, int32_t& AWidth, int32_t& AHeight) {
    switch (AType) {
    case x12itJPEG:
        return GetJpegSize(AData, ASize, AWidth, AHeight);
    case x12itPNG:
        return GetPNGSize(AData, ASize, AWidth, AHeight);
    default: // metafiles carry no pixel size; GIF is not read
        return false;
    }
}

// Segments after the start of image: FF, fill bytes FF, the marker, and for every marker but
// the stand-alone ones (01, D0-D8) a 16-bit big-endian length that counts itself. The first
// start-of-frame segment (C0-CF but C4, C8, CC) holds the precision, the height and the width.
bool TXc12GraphicImages::GetJpegSize(const std::uint8_t* AData, std::size_t ASize, int32_t& AWidth,
                                     int32_t& AHeight) {
    if (ASize <= 8 || AData[0] != 0xFF || AData[1] != 0xD8) return false;
    std::size_t pos = 2;
    while (pos < ASize) {
        if (AData[pos++] != 0xFF) return false;
        while (pos < ASize && AData[pos] == 0xFF)
            ++pos;
        if (pos >= ASize) return false;
        std::uint8_t marker = AData[pos++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (marker == 0xD9 || ASize - pos < 2) return false; // end of image, or a cut length
        std::size_t length = BigEndian16(AData + pos);
        if (length < 2 || ASize - pos < length) return false;
        if (IsStartOfFrame(marker)) {
            if (length < 7) return false;
            AHeight = static_cast<int32_t>(BigEndian16(AData + pos + 3));
            AWidth = static_cast<int32_t>(BigEndian16(AData + pos + 5));
            return true;
        }
        pos += length;
    }
    return false;
}

// The 8-byte signature, then the IHDR chunk: length, type, width and height as 32-bit
// big-endian numbers at offsets 16 and 20.
bool TXc12GraphicImages::GetPNGSize(const std::uint8_t* AData, std::size_t ASize, int32_t& AWidth,
                                    int32_t& AHeight) {
    static const std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (ASize < 24 || !std::equal(kSignature, kSignature + 8, AData)) return false;
    std::uint32_t w = BigEndian32(AData + 16), h = BigEndian32(AData + 20);
    if (w > INT32_MAX || h > INT32_MAX) return false;
    AWidth = static_cast<int32_t>(w);
    AHeight = static_cast<int32_t>(h);
    return true;
}

void TXc12GraphicImages::Delete(TXc12GraphicImage* AImage) {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i) == AImage) {
            if (AImage->DecRefCount() < 1) TIndexObjectList::Delete(i);
            return;
        }
}

void TXc12GraphicImages::SetWritten(bool AValue) {
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->Written = AValue;
}

// ---- the manager ----------------------------------------------------------------------------

TXc12GraphicManager::TXc12GraphicManager(TXLSErrorManager* AErrors)
    : FErrors(AErrors), FImages(std::make_unique<TXc12GraphicImages>(AErrors)) {}

TXc12GraphicManager::~TXc12GraphicManager() = default;

std::unique_ptr<TXLSRelCells> TXc12GraphicManager::CreateRelativeCells(std::string_view) {
    return nullptr;
}

std::string TXc12GraphicManager::SaveImageToOPC(TXc12GraphicImage& AImage) {
    if (!FXLSOPC) throw EXLSError("No package to write the picture into");
    TOPCItem* part = FXLSOPC->CreateImage(AImage.Index() + 1, AImage.TypeExt());
    if (!AImage.Written) {
        TPointerMemoryStream bytes;
        bytes.SetStreamData(AImage.Image.data(), AImage.Image.size());
        FXLSOPC->ItemWrite(part, bytes);
        FXLSOPC->ItemClose(part);
        AImage.Written = true;
    }
    return part->GetId();
}

} // namespace xls
