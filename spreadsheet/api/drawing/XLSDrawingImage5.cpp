/*
 * Puts pictures on a worksheet drawing and lets a caller read, export and resize them. InsertImage
 * has the workbook's graphic manager load the picture into its list, and AddPicture then builds
 * the two-cell anchor and the DrawingML picture whose blip refers to that list entry. The picture
 * object holds no size or bytes of its own: it follows the anchor to the blip and from there to
 * the list entry. The size editor measures the anchor in pixels, and its setters rewrite the
 * anchor's corners and then measure again, so the anchor remains the one record of the shown size.
 */
#include "spreadsheet/api/drawing/XLSDrawingImage5.h"

#include "spreadsheet/api/XLSWorksheet5.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace xls {

namespace {

int32_t RoundPixels(double AValue) {
    return static_cast<int32_t>(std::clamp(std::nearbyint(AValue), 0.0, double(INT32_MAX)));
}

double Unit(double AValue) {
    return std::isnan(AValue) ? 0 : std::clamp(AValue, 0.0, 1.0);
}

// Each link of the chain can be absent: no anchor, an anchor holding another kind of object, no
// blip fill, or a fill without a blip. Each of these gives nullptr, which the callers treat as
// having no picture.
const dml::TCT_Blip* BlipOf(const xdr::TCT_TwoCellAnchor* AAnchor) {
    const xdr::TCT_Picture* pic = AAnchor ? AAnchor->FEG_ObjectChoices.Get_Pic() : nullptr;
    return pic && pic->FBlipFill ? pic->FBlipFill->FA_Blip.get() : nullptr;
}

} // namespace

// ---- Inserting -------------------------------------------------------------------------------

TXLSDrawingImage& TXLSDrawing::InsertImage(const std::string& AFilename, int32_t ACol, int32_t ARow,
                                           double AColOffset, double ARowOffset, double AScale) {
    return AddPicture(FGrManager->Images().LoadFromFile(AFilename), ACol, ARow, AColOffset,
                      ARowOffset, AScale);
}

TXLSDrawingImage& TXLSDrawing::InsertImage(const std::string& AImageName,
                                           rtl::TStream& AImageStream, int32_t ACol, int32_t ARow,
                                           double AColOffset, double ARowOffset, double AScale) {
    return AddPicture(FGrManager->Images().LoadFromStream(AImageStream, AImageName), ACol, ARow,
                      AColOffset, ARowOffset, AScale);
}

// The anchor spans the picture's shown size from its From corner: the To corner is the cell
// the walk over the column widths and row heights reaches, with the pixels left as offset (a
// picture ending on an edge ends at offset 0 of the next cell).
TXLSDrawingImage& TXLSDrawing::AddPicture(TXc12GraphicImage* AImage, int32_t ACol, int32_t ARow,
                                          double AColOffset, double ARowOffset, double AScale) {
    // Both checks come before AddTwoCell, so a refused picture or cell leaves no half-built anchor
    // in the drawing.
    if (!AImage) throw EXLSError("Image file is not valid");
    if (ACol < 0 || ACol > XLS_MAXCOL || ARow < 0 || ARow > XLS_MAXROW)
        throw EXLSError("Range is outside sheet limits");
    // A zero, negative or non-finite scale gives a picture of size 0, whose To corner falls on its
    // From corner because the offsets are capped at the size.
    const double scale = std::isfinite(AScale) && AScale > 0 ? AScale : 0;
    const int64_t w = RoundPixels(scale * AImage->Width);
    const int64_t h = RoundPixels(scale * AImage->Height);
    // The offset is a fraction of the start cell, capped at the picture's own size. In a column of
    // 64 pixels, 0.25 gives 16 pixels; 0.5 gives 32, but only 10 for a picture 10 pixels wide.
    const int64_t offX = std::min<int64_t>(RoundPixels(Unit(AColOffset) * ColPixels(ACol)), w);
    const int64_t offY = std::min<int64_t>(RoundPixels(Unit(ARowOffset) * RowPixels(ARow)), h);
    int32_t col2 = 0, row2 = 0;
    int64_t restX = 0, restY = 0;
    // The walk starts at the cell's edge, not at the picture's, so the offset is added. With
    // columns of 64 pixels, a width of 150 and an offset of 16, it covers 166 pixels: two whole
    // columns and 38 pixels into ACol + 2.
    WalkColumns(ACol, w + offX, col2, restX);
    WalkRows(ARow, h + offY, row2, restY);

    xdr::TCT_TwoCellAnchor* a = FDrw->AddTwoCell(ACol, ARow, col2, row2);
    a->FFrom.FColOff = PixelsToEMU(ResolutionX(), offX);
    a->FFrom.FRowOff = PixelsToEMU(ResolutionY(), offY);
    a->FTo.FColOff = PixelsToEMU(ResolutionX(), restX);
    a->FTo.FRowOff = PixelsToEMU(ResolutionY(), restY);

    const uint32_t id = NextShapeId();
    xdr::TCT_Picture* pic = a->FEG_ObjectChoices.Create_Pic();
    xdr::TCT_PictureNonVisual* nv = pic->Create_NvPicPr();
    dml::TCT_NonVisualDrawingProps* props = nv->Create_CNvPr();
    props->FId = id;
    props->FName = "Picture " + std::to_string(AImage->Index() + 1);
    props->FDescr = AImage->Descr;
    nv->Create_CNvPicPr()->Create_A_PicLocks()->FNoChangeAspect = true;
    dml::TCT_BlipFillProperties* fill = pic->Create_BlipFill();
    fill->Create_Blip()->FImage.Set(AImage, FGrManager);
    fill->FA_EG_FillModeProperties.Create_Stretch()->Create_FillRect();
    dml::TCT_PresetGeometry2D* geom = pic->Create_SpPr()->FA_EG_Geometry.Create_PrstGeom();
    geom->FPrst = dml::ststRect;
    geom->Create_AvLst();

    // The handler gets the finished anchor, before DoAddImage makes the picture object for it.
    if (OnAddImage97) OnAddImage97(a);
    return DoAddImage(a);
}

std::unique_ptr<TXLSDrawingEditorImage> TXLSDrawing::EditImage(TXLSDrawingImage& AImage) {
    return std::make_unique<TXLSDrawingEditorImage>(this, &AImage);
}

// ---- The picture object ----------------------------------------------------------------------

TDrwOptImagePositioning TXLSDrawingImage::Positioning() const {
    // Two-cell and values without a case of their own read as move and size.
    switch (FAnchor->FEditAs) {
    case xdr::steaOneCell:
        return doipMoveButDoNotSize;
    case xdr::steaAbsolute:
        return doipDoNotMoveOrSize;
    default:
        return doipMoveAndSize;
    }
}

void TXLSDrawingImage::SetPositioning(TDrwOptImagePositioning AValue) {
    // Indexed by TDrwOptImagePositioning, so the order must follow that enum. Values past the end
    // are taken as absolute.
    static constexpr xdr::TST_EditAs kEditAs[] = {xdr::steaOneCell, xdr::steaTwoCell,
                                                  xdr::steaAbsolute};
    FAnchor->FEditAs = kEditAs[std::min<int>(AValue, 2)];
    FAnchor->SetEditAsOther({});
    FAnchor->FRd.set(0);
}

TXc12GraphicImage* TXLSDrawingImage::Image() const {
    const dml::TCT_Blip* blip = BlipOf(FAnchor);
    return blip ? blip->FImage.Image() : nullptr;
}

std::shared_ptr<const TXLSPictureBitmap> TXLSDrawingImage::CreateBitmap() const {
    const TXc12GraphicImage* image = Image();
    return image ? image->CreateBitmap() : nullptr;
}

TXc12ImageType TXLSDrawingImage::ImageType() const {
    const TXc12GraphicImage* image = Image();
    return image ? image->ImageType : x12itUnknown;
}

std::string TXLSDrawingImage::ImageTypeStr() const {
    // The cap makes a type beyond the known ones use the entry of x12itUnknown instead of reading
    // past the table.
    return Xc12ImageTypeStr[std::min<int>(ImageType(), x12itUnknown)];
}

std::string TXLSDrawingImage::UniqueName() const {
    const TXc12GraphicImage* image = Image();
    char number[16];
    // Pads to at least three digits: index 0 gives 001 and index 1233 gives 1234. Without a
    // picture the number is 000.
    std::snprintf(number, sizeof number, "%.3d", image ? image->Index() + 1 : 0);
    return std::string("Image") + number + "." + ImageTypeStr();
}

void TXLSDrawingImage::SaveToStream(rtl::TStream& AStream) const {
    const TXc12GraphicImage* image = Image();
    if (image && !image->Image.empty())
        AStream.WriteBuffer(image->Image.data(), image->Image.size());
}

void TXLSDrawingImage::SaveToFile(const std::string& AFilename) const {
    const TXc12GraphicImage* image = Image();
    const std::string name =
        AFilename.find('.') != std::string::npos ? AFilename : AFilename + "." + ImageTypeStr();
    // Without a picture the write still happens, with empty content, whereas SaveToStream writes
    // nothing.
    rtl::WriteFileAtomic(
        name, image ? std::string_view(reinterpret_cast<const char*>(image->Image.data()),
                                       image->Image.size())
                    : std::string_view());
}

void TXLSDrawingImage::TagForWriting() {
    // The flag belongs to the list entry, so tagging one picture object tags the others that show
    // the same entry.
    if (TXc12GraphicImage* image = Image()) image->Written = false;
}

bool TXLSDrawingImage::IsTaggedForWriting() const {
    const TXc12GraphicImage* image = Image();
    return image && !image->Written;
}

// ---- The size editor -------------------------------------------------------------------------

TXLSDrawingEditorImage::TXLSDrawingEditorImage(TXLSDrawing* AOwner, TXLSDrawingImage* AImage)
    : FOwner(AOwner), FImage(AImage) {
    // The size is measured here and after each setter. If the anchor is changed by other means,
    // the editor goes on reporting the old size until a setter runs.
    CalcSize();
}

int32_t TXLSDrawingEditorImage::OriginalWidth() const {
    const TXc12GraphicImage* image = FImage->Image();
    return image ? image->Width : 0;
}

int32_t TXLSDrawingEditorImage::OriginalHeight() const {
    const TXc12GraphicImage* image = FImage->Image();
    return image ? image->Height : 0;
}

// The distance in pixels from the From corner to the To corner.
void TXLSDrawingEditorImage::CalcSize() {
    FOwner->ShapePixelSize(FImage->ShapeAnchor(), FPixelWidth, FPixelHeight);
    // Resolution over 2.54 is pixels per centimetre: at 96 dots per inch, 192 pixels are 5.08 cm.
    FCmWidth = FPixelWidth / (FOwner->ResolutionX() / 2.54);
    FCmHeight = FPixelHeight / (FOwner->ResolutionY() / 2.54);
}

void TXLSDrawingEditorImage::ScaleWidth(double AFactor) {
    // Changes the pixel width and the anchor but not the centimetre fields, so callers must run
    // CalcSize afterwards. The From column stays; its offset is capped at the new width and the To
    // corner is walked again. With columns of 64 pixels, a width of 200, a factor of 0.5 and an
    // offset of 16, the walk covers 116 pixels and ends 52 pixels into the next column.
    FPixelWidth = RoundPixels(AFactor * FPixelWidth);
    const int32_t c1 = FImage->Col1();
    const int64_t off =
        std::min<int64_t>(RoundPixels(FImage->Col1Offs() * FOwner->ColPixels(c1)), FPixelWidth);
    xdr::TCT_TwoCellAnchor& a = *FImage->Anchor();
    a.FFrom.FColOff = PixelsToEMU(FOwner->ResolutionX(), off);
    int32_t col = 0;
    int64_t rest = 0;
    FOwner->WalkColumns(c1, FPixelWidth + off, col, rest);
    a.FTo.FCol = col;
    a.FTo.FColOff = PixelsToEMU(FOwner->ResolutionX(), rest);
}

void TXLSDrawingEditorImage::ScaleHeight(double AFactor) {
    FPixelHeight = RoundPixels(AFactor * FPixelHeight);
    const int32_t r1 = FImage->Row1();
    const int64_t off =
        std::min<int64_t>(RoundPixels(FImage->Row1Offs() * FOwner->RowPixels(r1)), FPixelHeight);
    xdr::TCT_TwoCellAnchor& a = *FImage->Anchor();
    a.FFrom.FRowOff = PixelsToEMU(FOwner->ResolutionY(), off);
    int32_t row = 0;
    int64_t rest = 0;
    FOwner->WalkRows(r1, FPixelHeight + off, row, rest);
    a.FTo.FRow = row;
    a.FTo.FRowOff = PixelsToEMU(FOwner->ResolutionY(), rest);
}

void TXLSDrawingEditorImage::SetCmWidth(double AValue) {
    if (!(FCmWidth > 0)) throw EXLSError("The picture has no width to scale");
    // The factor is taken before either side is scaled, so both get the same ratio. Going from
    // 5.08 to 2.54 cm gives 0.5. A negative width counts as 0, after which the check above refuses
    // any further scaling by width.
    const double f = std::max(AValue, 0.0) / FCmWidth;
    ScaleWidth(f);
    if (FKeepAspect) ScaleHeight(f);
    CalcSize();
}

void TXLSDrawingEditorImage::SetCmHeight(double AValue) {
    if (!(FCmHeight > 0)) throw EXLSError("The picture has no height to scale");
    const double f = std::max(AValue, 0.0) / FCmHeight;
    if (FKeepAspect) ScaleWidth(f);
    ScaleHeight(f);
    CalcSize();
}

void TXLSDrawingEditorImage::Scale(double APercent) {
    // Both sides are scaled whatever KeepAspect says. A non-finite factor counts as 1, and a
    // picture already at size 0 stays there, since the factor multiplies the present size.
    const double f = std::isfinite(APercent) ? std::max(APercent, 0.0) : 1.0;
    ScaleWidth(f);
    ScaleHeight(f);
    CalcSize();
}

} // namespace xls
