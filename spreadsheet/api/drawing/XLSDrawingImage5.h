// A picture on a worksheet: a two-cell anchor of the sheet drawing holding a DrawingML picture
// whose blip shows a picture of the workbook's picture list; and the size editor, which reads
// and changes the shown size in pixels, centimetres and inches by moving the To corner.
#pragma once

#include "spreadsheet/api/drawing/XLSDrawing5.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rtl {
class TStream;
}

namespace xls {

class TXc12GraphicImage;
enum TXc12ImageType : std::uint8_t;

// How the picture follows the cells under it.
enum TDrwOptImagePositioning : std::uint8_t {
    doipMoveButDoNotSize, // one-cell
    doipMoveAndSize,      // two-cell
    doipDoNotMoveOrSize   // absolute
};

class TXLSPictureBitmap;

class TXLSDrawingImage : public TXLSDrwTwoPosShape {
public:
    using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;

    TDrwOptImagePositioning Positioning() const;
    void SetPositioning(TDrwOptImagePositioning AValue);
    // The picture the anchor's blip shows; nullptr when it shows none of the list.
    TXc12GraphicImage* Image() const;
    TXc12ImageType ImageType() const;
    // "jpeg", "png", "emf", "wmf", "GIF", "???".
    std::string ImageTypeStr() const;
    // "Image001.png": the position in the picture list + 1 and the extension.
    std::string UniqueName() const;
    // The picture's bytes at the stream's position. Without a picture nothing is written.
    void SaveToStream(rtl::TStream& AStream) const;
    // A name without a "." gets "." and ImageTypeStr; the file is replaced atomically.
    void SaveToFile(const std::string& AFilename) const;
    // The package writer writes the picture's bytes again in the next save.
    void TagForWriting();
    bool IsTaggedForWriting() const;

    // The picture's platform bitmap (TXc12GraphicImage::CreateBitmap, none on this platform);
    // nullptr without a picture. CacheBitmap keeps its result while no bitmap is kept.
    std::shared_ptr<const TXLSPictureBitmap> CreateBitmap() const;
    void CacheBitmap() {
        if (!FBitmap) FBitmap = CreateBitmap();
    }
    const TXLSPictureBitmap* Bitmap() const { return FBitmap.get(); }

private:
    std::shared_ptr<const TXLSPictureBitmap> FBitmap;
};

// The shown size of a picture; made by TXLSDrawing::EditImage and freed by its caller, before
// the picture object goes.
class TXLSDrawingEditorImage {
public:
    TXLSDrawingEditorImage(TXLSDrawing* AOwner, TXLSDrawingImage* AImage);

    int32_t OriginalWidth() const;
    int32_t OriginalHeight() const;
    int32_t PixelWidth() const { return FPixelWidth; }
    int32_t PixelHeight() const { return FPixelHeight; }
    double CmWidth() const { return FCmWidth; }
    double CmHeight() const { return FCmHeight; }
    // A picture shown with no width (height) has no size to scale: EXLSError, nothing changes.
    void SetCmWidth(double AValue);
    void SetCmHeight(double AValue);
    double InchWidth() const { return FCmWidth / 2.54; }
    double InchHeight() const { return FCmHeight / 2.54; }
    void SetInchWidth(double AValue) { SetCmWidth(AValue * 2.54); }
    void SetInchHeight(double AValue) { SetCmHeight(AValue * 2.54); }
    bool KeepAspect() const { return FKeepAspect; }
    void SetKeepAspect(bool AValue) { FKeepAspect = AValue; }
    // Width and height times the factor (1 keeps the size, 0.5 halves it).
    void Scale(double APercent);

private:
    void CalcSize();
    void ScaleWidth(double AFactor);
    void ScaleHeight(double AFactor);

    TXLSDrawing* FOwner;      // not owned
    TXLSDrawingImage* FImage; // not owned
    int32_t FPixelWidth = 0, FPixelHeight = 0;
    double FCmWidth = 0, FCmHeight = 0;
    bool FKeepAspect = true;
};

} // namespace xls
