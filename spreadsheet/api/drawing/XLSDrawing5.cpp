/*
 * Wraps the anchors of a sheet's drawing in typed objects, converts their offsets between EMU and
 * fractions of a line, and keeps them in place while the sheet is edited. The anchors belong to
 * the list in FDrw and the wrappers just point at them, so whatever deletes an anchor must be
 * followed by DropOrphans. For inserted or deleted lines SheetEditing has to run before the sheet
 * changes, since it stores pixel measures in FKept, and SheetEdited afterwards, since it uses and
 * clears them. Copies are new anchors with new ids and the same kind of wrapper as their source.
 */
#include "spreadsheet/api/drawing/XLSDrawing5.h"

#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSStructEdit5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/api/drawing/XLSDrawingImage5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"
#include "spreadsheet/schema/dml/drawing/DrawingChartParts.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

// Kinds of the drawing root's anchor list and of a group's member list.
constexpr int kTwoCell = 0, kOneCell = 1;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// The value must be finite and fit 64 bits, or the cast is undefined.
int64_t RoundHalfEven(double AValue) {
    return static_cast<int64_t>(std::nearbyint(AValue));
}

// Markers hold 64-bit numbers, so the value is clamped before it is narrowed: -5 gives 0, and a
// number past the sheet's end gives AMax.
int32_t ToInt(int64_t AValue, int32_t AMax) {
    return static_cast<int32_t>(std::clamp<int64_t>(AValue, 0, AMax));
}

// Returns 0 when the properties or the id are missing, which leaves the maximum worked out by the
// callers unchanged.
template <class T> uint32_t NvIdOf(const T* AObject) {
    const dml::TCT_NonVisualDrawingProps* props = xdr::NvPropsOf(AObject);
    return props && props->FId ? *props->FId : 0;
}

uint32_t HighestIdOfObject(const xdr::TEG_ObjectChoices& AObject) {
    uint32_t id = 0;
    xdr::ForEachObject(AObject, [&](dml::TCT_NonVisualDrawingProps* AProps, auto*) {
        if (AProps && AProps->FId) id = std::max(id, *AProps->FId);
    });
    return id;
}

// Kind is the sole record of the object's class, so the casts hold just as long as the list stores
// each kind with its matching anchor type. An unknown kind gives null, which the callers skip.
const xdr::TEG_ObjectChoices* ObjectOf(const TVrkMixedList::TItem& AItem) {
    switch (AItem.Kind) {
    case 0:
        return &static_cast<const xdr::TCT_TwoCellAnchor*>(AItem.Object.get())->FEG_ObjectChoices;
    case 1:
        return &static_cast<const xdr::TCT_OneCellAnchor*>(AItem.Object.get())->FEG_ObjectChoices;
    case 2:
        return &static_cast<const xdr::TCT_AbsoluteAnchor*>(AItem.Object.get())->FEG_ObjectChoices;
    default:
        return nullptr;
    }
}

} // namespace

// ---- Positions ------------------------------------------------------------------------------

int32_t TXLSDrwTwoPosShape::Col1() const {
    // The getters clamp what they return and leave the marker alone, so an out-of-range number
    // stays stored until a setter or an edit replaces it.
    return ToInt(FAnchor->FFrom.FCol, XLS_MAXCOL);
}
void TXLSDrwTwoPosShape::SetCol1(int32_t AValue) {
    // The EMU offset is not adjusted, so its fraction can change with the column: 32 pixels are
    // 0.5 of a 64-pixel column but 0.25 of one with 128 pixels.
    FAnchor->FFrom.FCol = std::clamp(AValue, 0, XLS_MAXCOL);
}
int32_t TXLSDrwTwoPosShape::Row1() const {
    return ToInt(FAnchor->FFrom.FRow, XLS_MAXROW);
}
void TXLSDrwTwoPosShape::SetRow1(int32_t AValue) {
    FAnchor->FFrom.FRow = std::clamp(AValue, 0, XLS_MAXROW);
}
int32_t TXLSDrwTwoPosShape::Col2() const {
    return ToInt(FAnchor->FTo.FCol, XLS_MAXCOL);
}
void TXLSDrwTwoPosShape::SetCol2(int32_t AValue) {
    FAnchor->FTo.FCol = std::clamp(AValue, 0, XLS_MAXCOL);
}
int32_t TXLSDrwTwoPosShape::Row2() const {
    return ToInt(FAnchor->FTo.FRow, XLS_MAXROW);
}
void TXLSDrwTwoPosShape::SetRow2(int32_t AValue) {
    FAnchor->FTo.FRow = std::clamp(AValue, 0, XLS_MAXROW);
}

namespace {

// An offset in EMU as a fraction of the size (in pixels) of its column or row.
double OffsetFraction(bool AZero, int32_t APixels, int32_t AResolution, int64_t AEmu) {
    // A hidden or empty line has no size to divide by, so its offset reads as 0. Otherwise, at 96
    // dpi, 304800 EMU are 32 pixels, which is 0.5 of a 64-pixel column. An offset larger than the
    // line gives more than 1.
    if (AZero || APixels <= 0) return 0;
    return static_cast<double>(EMUToPixels(AResolution, AEmu)) / APixels;
}

int64_t FractionOffset(int32_t APixels, int32_t AResolution, double AValue) {
    // NaN is tested first because std::clamp would pass it through to the integer cast. For 0.5 of
    // a 64-pixel column at 96 dpi the result is half of 609600 EMU, 304800.
    const double v = std::isnan(AValue) ? 0 : std::clamp(AValue, 0.0, 1.0);
    return RoundHalfEven(static_cast<double>(PixelsToEMU(AResolution, APixels)) * v);
}

} // namespace

double TXLSDrwTwoPosShape::Col1Offs() const {
    const int32_t c = Col1();
    return OffsetFraction(FOwner->ColZero(c), FOwner->ColPixels(c), FOwner->ResolutionX(),
                          FAnchor->FFrom.FColOff);
}
// The fraction is taken of the column the marker is in now, so set Col1 before its offset. The
// same order holds for the other three corners' values.
void TXLSDrwTwoPosShape::SetCol1Offs(double AValue) {
    FAnchor->FFrom.FColOff =
        FractionOffset(FOwner->ColPixels(Col1()), FOwner->ResolutionX(), AValue);
}
double TXLSDrwTwoPosShape::Row1Offs() const {
    const int32_t r = Row1();
    return OffsetFraction(FOwner->RowZero(r), FOwner->RowPixels(r), FOwner->ResolutionY(),
                          FAnchor->FFrom.FRowOff);
}
void TXLSDrwTwoPosShape::SetRow1Offs(double AValue) {
    FAnchor->FFrom.FRowOff =
        FractionOffset(FOwner->RowPixels(Row1()), FOwner->ResolutionY(), AValue);
}
double TXLSDrwTwoPosShape::Col2Offs() const {
    const int32_t c = Col2();
    return OffsetFraction(FOwner->ColZero(c), FOwner->ColPixels(c), FOwner->ResolutionX(),
                          FAnchor->FTo.FColOff);
}
void TXLSDrwTwoPosShape::SetCol2Offs(double AValue) {
    FAnchor->FTo.FColOff = FractionOffset(FOwner->ColPixels(Col2()), FOwner->ResolutionX(), AValue);
}
double TXLSDrwTwoPosShape::Row2Offs() const {
    const int32_t r = Row2();
    return OffsetFraction(FOwner->RowZero(r), FOwner->RowPixels(r), FOwner->ResolutionY(),
                          FAnchor->FTo.FRowOff);
}
void TXLSDrwTwoPosShape::SetRow2Offs(double AValue) {
    FAnchor->FTo.FRowOff = FractionOffset(FOwner->RowPixels(Row2()), FOwner->ResolutionY(), AValue);
}

// Text that does not parse leaves the position unchanged, with a warning if there is an error
// manager. On success the cells change but the four EMU offsets stay.
bool TXLSDrwTwoPosShape::SetArea(std::string_view AArea) {
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!AreaStrToColRow(AArea, c1, r1, c2, r2)) {
        if (FOwner->Errors()) FOwner->Errors()->Warning(std::string(AArea), 3004);
        return false;
    }
    SetCol1(c1);
    SetRow1(r1);
    SetCol2(c2);
    SetRow2(r2);
    return true;
}

// Both end cells count and offsets are ignored, so an object that ends at offset 0 of column 5
// still hits column 5.
bool TXLSDrwTwoPosShape::Hit(int32_t ACol, int32_t ARow) const {
    return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

// ---- Lists ---------------------------------------------------------------------------------

TXLSDrawingImages::~TXLSDrawingImages() = default;

// When images overlap, the first in list order is returned.
TXLSDrawingImage* TXLSDrawingImages::Find(int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i).Hit(ACol, ARow)) return &Items(i);
    return nullptr;
}

TXLSDrawingImage* TXLSDrawingImages::FindTopLeft(int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i).Col1() == ACol && Items(i).Row1() == ARow) return &Items(i);
    return nullptr;
}

// Gives the last column and row reached by an image. An empty list gives 0 and 0, the same as one
// image that ends in the first cell.
void TXLSDrawingImages::MaxDimension(int32_t& ACol, int32_t& ARow) const {
    ACol = ARow = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        ACol = std::max(ACol, Items(i).Col2());
        ARow = std::max(ARow, Items(i).Row2());
    }
}

// ---- The drawing ---------------------------------------------------------------------------

TXLSDrawing::TXLSDrawing(TXc12Manager* AManager, xdr::TCT_Drawing* ADrw, TXLSErrorManager* AErrors)
    : FManager(AManager), FDrw(ADrw), FGrManager(AManager ? &AManager->GrManager() : nullptr),
      FErrors(AErrors), FDocBase(std::make_unique<dml::TVRKDocDrawing>(FGrManager)) {}

TXLSDrawing::~TXLSDrawing() = default;

// 96 stands in when there is no manager or when the style sheet reports zero or less, so the
// conversions always get a positive resolution.
int32_t TXLSDrawing::ResolutionX() const {
    int32_t x = 96, y = 96;
    if (FManager) FManager->StyleSheet().PixelsPerInchXY(x, y);
    return x > 0 ? x : 96;
}

int32_t TXLSDrawing::ResolutionY() const {
    int32_t x = 96, y = 96;
    if (FManager) FManager->StyleSheet().PixelsPerInchXY(x, y);
    return y > 0 ? y : 96;
}

// Without a column list a column counts as 64 pixels, and below a row as 20, so positions can be
// worked out before the lists are set.
int32_t TXLSDrawing::ColPixels(int32_t ACol) const {
    return FColumns ? FColumns->Items(std::clamp(ACol, 0, XLS_MAXCOL)).PixelWidth() : 64;
}

int32_t TXLSDrawing::RowPixels(int32_t ARow) const {
    return FRows ? FRows->Items(std::clamp(ARow, 0, XLS_MAXROW)).PixelHeight() : 20;
}

// The test is on the width in the column's own unit, not on pixels, and without a column list no
// column counts as zero.
bool TXLSDrawing::ColZero(int32_t ACol) const {
    return FColumns && FColumns->Items(std::clamp(ACol, 0, XLS_MAXCOL)).Width() < 1;
}

bool TXLSDrawing::RowZero(int32_t ARow) const {
    return FRows && FRows->Items(std::clamp(ARow, 0, XLS_MAXROW)).Height() < 1;
}

// Finds the column that lies APixels after the start of ACol, and the pixels left within it. With
// 64-pixel columns, 150 pixels from column 2 leave 86, then 22, so the result is column 4 and 22.
// A distance of exactly 128 gives column 4 and 0.
void TXLSDrawing::WalkColumns(int32_t ACol, int64_t APixels, int32_t& AEndCol,
                              int64_t& AEndPixels) const {
    int32_t c = std::clamp(ACol, 0, XLS_MAXCOL);
    int64_t w = APixels;
    // A column of zero pixels passes the test and is stepped over, so the end never falls in a
    // hidden column before the last one. At the last column the walk stops, and the rest may then
    // be larger than that column.
    for (int32_t px = ColPixels(c); c < XLS_MAXCOL && w - px >= 0; px = ColPixels(c)) {
        w -= px;
        ++c;
    }
    AEndCol = c;
    AEndPixels = w;
}

void TXLSDrawing::WalkRows(int32_t ARow, int64_t APixels, int32_t& AEndRow,
                           int64_t& AEndPixels) const {
    int32_t r = std::clamp(ARow, 0, XLS_MAXROW);
    int64_t h = APixels;
    // Same walk as for columns: with 20-pixel rows, 50 pixels from row 0 end in row 2 with 10
    // left.
    for (int32_t px = RowPixels(r); r < XLS_MAXROW && h - px >= 0; px = RowPixels(r)) {
        h -= px;
        ++r;
    }
    AEndRow = r;
    AEndPixels = h;
}

void TXLSDrawing::RaiseShapeId(const xdr::TEG_ObjectChoices& AObject) {
    // The shape's, else the group's, else the picture's id; frames and connectors do not count.
    uint32_t id = NvIdOf(AObject.Get_Sp());
    if (!AObject.Get_Sp())
        id = AObject.Get_GrpSp() ? NvIdOf(AObject.Get_GrpSp()) : NvIdOf(AObject.Get_Pic());
    // The maximum never goes down here. An id above INT32_MAX counts as INT32_MAX.
    FMaxShapeId = std::max<int64_t>(FMaxShapeId, std::min<uint32_t>(id, INT32_MAX));
}

// Scans the anchors afresh and does not use FMaxShapeId, so objects that RaiseShapeId passes over
// are counted here. A drawing without ids gives 1. At the largest value the id is returned as it
// is, because adding 1 would wrap to 0.
std::uint32_t TXLSDrawing::NextShapeId() const {
    uint32_t id = 0;
    if (FDrw)
        for (const auto& item : FDrw->FAnchors)
            if (const xdr::TEG_ObjectChoices* o = ObjectOf(item))
                id = std::max(id, HighestIdOfObject(*o));
    return id == UINT32_MAX ? id : id + 1;
}

// The wrapper borrows the anchor. The anchor must already be in FDrw's list, or the next
// DropOrphans removes the wrapper. The same holds for the other DoAdd methods.
TXLSDrawingImage& TXLSDrawing::DoAddImage(xdr::TCT_TwoCellAnchor* AAnchor) {
    auto w = std::make_unique<TXLSDrawingImage>(this);
    w->SetAnchor(AAnchor);
    return FImages.Add(std::move(w));
}

TXLSDrawingShape& TXLSDrawing::DoAddShape(xdr::TCT_TwoCellAnchor* AAnchor) {
    // An anchor without a shape gets an empty one first, so the wrapper has a shape to work on.
    if (!AAnchor->FEG_ObjectChoices.Get_Sp()) AAnchor->FEG_ObjectChoices.Create_Sp();
    auto w = std::make_unique<TXLSDrawingShape>(this);
    w->SetAnchor(AAnchor);
    return FShapes.Add(std::move(w));
}

TXLSDrawingTextBox& TXLSDrawing::DoAddTextBox(xdr::TCT_TwoCellAnchor* AAnchor) {
    auto w = std::make_unique<TXLSDrawingTextBox>(this);
    w->SetAnchor(AAnchor);
    return FTextBoxes.Add(std::move(w));
}

TXLSDrawingChart& TXLSDrawing::DoAddChart(xdr::TCT_TwoCellAnchor* AAnchor) {
    auto w = std::make_unique<TXLSDrawingChart>(this);
    w->SetAnchor(AAnchor);
    return FCharts.Add(std::move(w));
}

TXLSDrawingWordArt& TXLSDrawing::DoAddWordArt(xdr::TCT_OneCellAnchor* AAnchor) {
    auto w = std::make_unique<TXLSDrawingWordArt>(this);
    w->SetOneCellAnchor(AAnchor);
    return FWordArts.Add(std::move(w));
}

// Builds the wrappers from the anchors. The lists are not emptied here, so a second run without
// Clear would wrap the same anchors twice.
void TXLSDrawing::AfterRead() {
    if (!FDrw) return;
    for (const auto& item : FDrw->FAnchors) {
        if (item.Kind == kTwoCell) {
            auto* a = static_cast<xdr::TCT_TwoCellAnchor*>(item.Object.get());
            const xdr::TEG_ObjectChoices& o = a->FEG_ObjectChoices;
            RaiseShapeId(o);
            const xdr::TCT_Picture* pic = o.Get_Pic();
            const dml::TCT_Shape* sp = o.Get_Sp();
            // The first test that fits decides. Text boxes are shapes too, so their flag is
            // checked before the plain shape test, which could otherwise claim them. An anchor
            // that fits no test stays in the drawing without a wrapper.
            if (pic && pic->Available() && pic->FBlipFill && pic->FBlipFill->FA_Blip)
                DoAddImage(a);
            else if (sp && sp->FNvSpPr && sp->FNvSpPr->FCNvSpPr &&
                     sp->FNvSpPr->FCNvSpPr->FTxBox.value_or(false))
                DoAddTextBox(a);
            else if (o.IsChart())
                DoAddChart(a);
            else if (sp && sp->Available() && sp->FSpPr &&
                     sp->FSpPr->FA_EG_Geometry.Get_PrstGeom() &&
                     sp->FSpPr->FA_EG_Geometry.Get_PrstGeom()->Available())
                DoAddShape(a);
        } else if (item.Kind == kOneCell) {
            auto* a = static_cast<xdr::TCT_OneCellAnchor*>(item.Object.get());
            const xdr::TEG_ObjectChoices& o = a->FEG_ObjectChoices;
            RaiseShapeId(o);
            const dml::TCT_Shape* sp = o.Get_Sp();
            // A one-cell anchor is wrapped when its text body has a 3-D scene. Others stay
            // unwrapped, though their ids have been counted above.
            if (sp && sp->Available() && sp->FTxBody && sp->FTxBody->FA_BodyPr &&
                sp->FTxBody->FA_BodyPr->Available() && sp->FTxBody->FA_BodyPr->FA_Scene3d &&
                sp->FTxBody->FA_BodyPr->FA_Scene3d->Available())
                DoAddWordArt(a);
        } else if (const xdr::TEG_ObjectChoices* o = ObjectOf(item)) {
            RaiseShapeId(*o);
        }
    }
}

// Removes the wrappers and leaves the anchors in FDrw alone. The id maximum goes back to its
// starting value of 1000.
void TXLSDrawing::Clear() {
    FImages.Clear();
    FShapes.Clear();
    FWordArts.Clear();
    FTextBoxes.Clear();
    FCharts.Clear();
    FMaxShapeId = 1000;
}

// Compares addresses and never reads through an anchor pointer, so it can run after the anchors
// have been freed. Without a drawing root all wrappers are removed.
void TXLSDrawing::DropOrphans() {
    std::vector<const void*> anchors;
    if (FDrw)
        for (const auto& item : FDrw->FAnchors)
            anchors.push_back(item.Object.get());
    // Sorted once so that each wrapper costs one binary search instead of a pass over all the
    // anchors.
    std::sort(anchors.begin(), anchors.end());
    auto gone = [&](const void* AAnchor) {
        return !std::binary_search(anchors.begin(), anchors.end(), AAnchor);
    };
    auto twoCellGone = [&](const TXLSDrwTwoPosShape& AObject) { return gone(AObject.Anchor()); };
    FImages.RemoveIf(twoCellGone);
    FShapes.RemoveIf(twoCellGone);
    FTextBoxes.RemoveIf(twoCellGone);
    FCharts.RemoveIf(twoCellGone);
    FWordArts.RemoveIf(
        [&](const TXLSDrawingWordArt& AObject) { return gone(AObject.OneCellAnchor()); });
}

// Removes two-cell anchors whose start and end cells both lie in the area, whatever their FEditAs.
// Offsets are not looked at, and one-cell and absolute anchors stay.
void TXLSDrawing::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (!FDrw) return;
    auto inside = [&](const xdr::TCT_TwoCellAnchor& A) {
        // Compared as unsigned numbers: a negative column or row never lies inside.
        auto u = [](int64_t V) { return static_cast<uint64_t>(V); };
        return u(A.FFrom.FCol) >= u(ACol1) && u(A.FFrom.FRow) >= u(ARow1) &&
               u(A.FTo.FCol) <= u(ACol2) && u(A.FTo.FRow) <= u(ARow2);
    };
    bool removed = false;
    // Runs from the end, so deleting entry i does not shift the entries still to be visited.
    for (int i = FDrw->FAnchors.Count() - 1; i >= 0; --i) {
        const auto& item = FDrw->FAnchors[i];
        if (item.Kind == kTwoCell &&
            inside(*static_cast<xdr::TCT_TwoCellAnchor*>(item.Object.get()))) {
            FDrw->FAnchors.Delete(i);
            removed = true;
        }
    }
    if (removed) DropOrphans();
}

// ---- Sizes ---------------------------------------------------------------------------------

TXLSShapeAnchor TXLSDrwTwoPosShape::ShapeAnchor() const {
    // Built through the getters, so the cells are clamped and the offsets are fractions, the form
    // that ShapePixelSize takes.
    return {Col1(), Row1(), Col2(), Row2(), Col1Offs(), Row1Offs(), Col2Offs(), Row2Offs()};
}

namespace {

// The pixels from offset AOffs1 of line A1 to offset AOffs2 of line A2 (fractions of a line),
// APixels giving a line's size: the rest of the first line, the lines between and the start
// of the last; within one line the distance between the offsets.
template <class TPixels>
int32_t AnchorSpan(int32_t A1, double AOffs1, int32_t A2, double AOffs2, TPixels APixels) {
    // An end before the start gives 0, not a negative size.
    if (A2 < A1) return 0;
    const int32_t first = APixels(A1);
    const auto part = [](int32_t APx, double AOffs) {
        return static_cast<int32_t>(RoundHalfEven(APx * AOffs));
    };
    // For a 100-pixel line with offsets 0.25 and 0.75 this is 75 - 25 = 50. Reversed offsets give
    // 0.
    if (A1 == A2) return std::max(part(first, AOffs2) - part(first, AOffs1), 0);
    // With 64-pixel columns, from 0.5 of column 1 to 0.25 of column 3: 32 left of the first, 64
    // for column 2 and 16 of the last make 112. The sum is 64 bits wide because many lines can
    // exceed 32 bits before the clamp.
    int64_t sum = first - part(first, AOffs1);
    for (int32_t i = A1 + 1; i < A2; ++i)
        sum += APixels(i);
    sum += part(APixels(A2), AOffs2);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

} // namespace

void TXLSDrawing::ShapePixelSize(const TXLSShapeAnchor& AShape, int32_t& AWidth,
                                 int32_t& AHeight) const {
    // AShape is the caller's data; clamping it keeps the loop in AnchorSpan within the sheet's
    // lines.
    const int32_t c1 = std::clamp(AShape.Col1, 0, XLS_MAXCOL);
    const int32_t c2 = std::clamp(AShape.Col2, 0, XLS_MAXCOL);
    const int32_t r1 = std::clamp(AShape.Row1, 0, XLS_MAXROW);
    const int32_t r2 = std::clamp(AShape.Row2, 0, XLS_MAXROW);
    AWidth = AnchorSpan(c1, AShape.Col1Offs, c2, AShape.Col2Offs,
                        [this](int32_t C) { return ColPixels(C); });
    AHeight = AnchorSpan(r1, AShape.Row1Offs, r2, AShape.Row2Offs,
                         [this](int32_t R) { return RowPixels(R); });
}

// ---- Following the sheet's edits -------------------------------------------------------------

namespace {

// One axis of a marker: its column and offset, or its row and offset.
struct TAxis {
    // These are references into the marker, so writing to them moves the anchor, and the marker
    // must outlive them. Code that needs the old values must copy them first.
    int64_t& Line;
    int64_t& Offset;
};

TAxis AxisOf(xdr::TCT_Marker_Pos& AMarker, bool ARows) {
    return ARows ? TAxis{AMarker.FRow, AMarker.FRowOff} : TAxis{AMarker.FCol, AMarker.FColOff};
}

int64_t LastLine(bool ARows) {
    return ARows ? XLS_MAXROW : XLS_MAXCOL;
}

} // namespace

int64_t TXLSDrawing::LinePixels(bool ARows, int64_t ALine) const {
    // Clamped while still 64 bits wide, since narrowing first could turn a huge line number into a
    // valid one.
    const auto line = static_cast<int32_t>(std::clamp<int64_t>(ALine, 0, LastLine(ARows)));
    return ARows ? RowPixels(line) : ColPixels(line);
}

int64_t TXLSDrawing::OffsetPixels(bool ARows, int64_t AEmu) const {
    // An offset read from a file can be anything: beyond a sheet's size it means nothing more.
    constexpr int64_t kMaxOffset = int64_t(1) << 40;
    // A negative offset counts as 0.
    return EMUToPixels(ARows ? ResolutionY() : ResolutionX(),
                       std::clamp<int64_t>(AEmu, 0, kMaxOffset));
}

// The pixels from the start of line AFrom to offset AOffset (EMU) of line ALine.
int64_t TXLSDrawing::Distance(bool ARows, int64_t AFrom, int64_t ALine, int64_t AOffset) const {
    // With 20-pixel rows, from row 2 to 10 pixels into row 5 is 3 * 20 + 10 = 70. If ALine is not
    // after AFrom, the offset alone is returned.
    int64_t d = OffsetPixels(ARows, AOffset);
    // One past the last line is allowed as the end, so that a range reaching the sheet's end still
    // counts its last line.
    const int64_t last = std::min(ALine, LastLine(ARows) + 1);
    for (int64_t line = std::max<int64_t>(AFrom, 0); line < last; ++line)
        d += LinePixels(ARows, line);
    return d;
}

// The marker APixels after the start of line AFrom.
void TXLSDrawing::PlaceAt(bool ARows, int64_t AFrom, int64_t APixels, int64_t& ALine,
                          int64_t& AOffset) const {
    // The inverse of Distance: 70 pixels from row 2 with 20-pixel rows lead back to row 5 with 10
    // pixels. A negative distance counts as 0.
    const auto from = static_cast<int32_t>(std::clamp<int64_t>(AFrom, 0, LastLine(ARows)));
    int32_t line = 0;
    int64_t rest = 0;
    if (ARows)
        WalkRows(from, std::max<int64_t>(APixels, 0), line, rest);
    else
        WalkColumns(from, std::max<int64_t>(APixels, 0), line, rest);
    ALine = line;
    AOffset = PixelsToEMU(ARows ? ResolutionY() : ResolutionX(), rest);
}

// What an edit of lines must keep, measured before the lines change. An object not sized with
// its cells keeps its size when the edit falls within it; an absolutely placed corner at or
// after the edit keeps its place, which is found from the corner itself (counting back over
// inserted lines, or on over the deleted ones), so an object far down the sheet costs no walk
// from the edit to it. Only a corner in deleted lines, or pushed past the sheet's end, is
// measured from the edit's first line.
void TXLSDrawing::SheetEditing(const TXLSSheetEdit& AEdit) {
    // Cleared before the kind is tested, so measures from an earlier edit cannot reach a later
    // one.
    FKept.clear();
    const bool rows = AEdit.Kind == xsekInsertRows || AEdit.Kind == xsekDeleteRows;
    if (!FDrw || (!rows && AEdit.Kind != xsekInsertColumns && AEdit.Kind != xsekDeleteColumns))
        return;
    const bool insert = AEdit.Kind == xsekInsertRows || AEdit.Kind == xsekInsertColumns;
    const int64_t first = rows ? AEdit.Row1 : AEdit.Col1, last = rows ? AEdit.Row2 : AEdit.Col2;
    const int64_t n = last - first + 1;
    int64_t deleted = -1; // the pixels of the deleted lines, measured when first needed
    auto corner = [&](const TAxis& AAt) -> TKeptCorner {
        // An empty corner stands for one before the edit, which does not move. FollowLines tells
        // it by its line, so the default line of TKeptCorner must be negative.
        if (AAt.Line < first) return {};
        const int64_t px = OffsetPixels(rows, AAt.Offset);
        // Example: three rows inserted at row 5 push a corner in row 10 to row 13. That line is
        // kept with the corner's own pixels, and the flag tells PlaceKept to count back over the
        // new rows.
        if (insert && AAt.Line + n <= LastLine(rows)) return {AAt.Line + n, px, true};
        if (!insert && AAt.Line > last && AAt.Line <= LastLine(rows)) {
            if (deleted < 0) deleted = Distance(rows, first, last + 1, 0);
            return {AAt.Line - n, px + deleted, false};
        }
        return {first, Distance(rows, first, AAt.Line, AAt.Offset), false};
    };
    for (const auto& item : FDrw->FAnchors) {
        // One-cell and absolute anchors have no second marker that an edit could pull away from
        // the first, so there is no size to keep for them.
        if (item.Kind != kTwoCell) continue;
        auto* a = static_cast<xdr::TCT_TwoCellAnchor*>(item.Object.get());
        // Objects sized with their cells need no measure: their corners follow the lines and the
        // size changes with them.
        if (a->FEditAs != xdr::steaOneCell && a->FEditAs != xdr::steaAbsolute) continue;
        TAxis from = AxisOf(a->FFrom, rows), to = AxisOf(a->FTo, rows);
        TKeptPlace k;
        if (a->FEditAs == xdr::steaOneCell) {
            // An object wholly before or after the edit keeps its size by moving (unless
            // pushed against the sheet's end).
            if (to.Line < first || (from.Line > last && (!insert || to.Line + n <= LastLine(rows))))
                continue;
            // The distance runs from the start of the first line, so the object's own starting
            // offset is taken off. A reversed anchor gets size 0.
            k.Size = std::max<int64_t>(
                Distance(rows, from.Line, to.Line, to.Offset) - OffsetPixels(rows, from.Offset), 0);
        } else {
            k.From = corner(from);
            k.To = corner(to);
        }
        // The key is the anchor's address, so anchors must not be replaced between SheetEditing
        // and SheetEdited.
        FKept.emplace(a, k);
    }
}

// An absolutely placed corner once the lines changed (see SheetEditing); AInserted is the
// pixels of the inserted lines, starting at line AFirst.
void TXLSDrawing::PlaceKept(bool ARows, int32_t AFirst, int64_t AInserted,
                            const TKeptCorner& ACorner, int64_t& ALine, int64_t& AOffset) const {
    int64_t line = ACorner.Line, rest = ACorner.Pixels;
    // Example with 20-pixel rows, three of them inserted at row 5, and a corner kept as row 13
    // with 5 pixels: 5 - 60 = -55, and stepping back over rows 12, 11 and 10 gives -35, -15 and 5,
    // so the corner stands 5 pixels into row 10.
    if (ACorner.Back) {
        rest -= AInserted;
        // AFirst is the lower bound because the lines before it did not change and the corner was
        // at or after it.
        while (rest < 0 && line > AFirst)
            rest += LinePixels(ARows, --line);
    }
    // From a line at or before the place: the walk on gives what a walk from AFirst gives.
    PlaceAt(ARows, line, std::max<int64_t>(rest, 0), ALine, AOffset);
}

// Lines AFirst..ALast were inserted (what stood there moved on) or deleted (what stood after
// them moved back). Offsets stay as they were, except for a corner in deleted lines, which
// goes to the start of the line after them.
void TXLSDrawing::FollowLines(bool ARows, int32_t AFirst, int32_t ALast, bool AInsert) {
    const int64_t n = int64_t(ALast) - AFirst + 1, last = LastLine(ARows);
    auto shift = [&](TAxis AMarker, bool AStays) {
        if (AInsert) {
            // The line is capped before n is added, so a huge stored number cannot overflow, and
            // again afterwards, so the marker stays on the sheet.
            if (AMarker.Line >= AFirst && !AStays)
                AMarker.Line = std::min(std::min(AMarker.Line, last) + n, last);
        } else if (AMarker.Line > ALast) {
            AMarker.Line -= n;
        } else if (AMarker.Line >= AFirst) {
            AMarker.Line = AFirst;
            // The old offset belonged to a line that is gone and means nothing in the line that
            // takes its place.
            AMarker.Offset = 0;
        }
    };
    auto kept = [&](const void* AAnchor) -> const TKeptPlace* {
        auto at = FKept.find(AAnchor);
        return at == FKept.end() ? nullptr : &at->second;
    };
    // Measured here and not in SheetEditing, because the new lines and their sizes exist only once
    // the edit is done.
    const int64_t inserted = AInsert ? Distance(ARows, AFirst, int64_t(ALast) + 1, 0) : 0;
    bool removed = false;
    for (int i = FDrw->FAnchors.Count() - 1; i >= 0; --i) {
        const auto& item = FDrw->FAnchors[i];
        if (item.Kind == kOneCell) {
            // With one marker there is nothing to keep in step: the object moves with its cell,
            // and one in a deleted line goes to the start of the line after.
            shift(AxisOf(static_cast<xdr::TCT_OneCellAnchor*>(item.Object.get())->FFrom, ARows),
                  false);
            continue;
        }
        if (item.Kind != kTwoCell) continue;
        auto* a = static_cast<xdr::TCT_TwoCellAnchor*>(item.Object.get());
        TAxis from = AxisOf(a->FFrom, ARows), to = AxisOf(a->FTo, ARows);
        // Null when SheetEditing stored nothing, as for an object sized with its cells or one the
        // edit merely moves whole.
        const TKeptPlace* k = kept(a);
        if (a->FEditAs == xdr::steaAbsolute) {
            // The same place in pixels: only corners after the edit's first line change.
            if (k && k->From.Line >= 0)
                PlaceKept(ARows, AFirst, inserted, k->From, from.Line, from.Offset);
            if (k && k->To.Line >= 0) PlaceKept(ARows, AFirst, inserted, k->To, to.Line, to.Offset);
            continue;
        }
        const bool oneCell = a->FEditAs == xdr::steaOneCell;
        // Example with rows 5 to 7 deleted: an object from row 6 to offset 0 of row 8 lies wholly
        // in them and goes. One that reaches 5 pixels into row 8 stays, and then runs from the
        // start of row 5 to 5 pixels into it.
        if (!AInsert && !oneCell && from.Line >= AFirst && from.Line <= ALast &&
            (to.Line <= ALast || (to.Line == ALast + 1 && to.Offset == 0))) {
            FDrw->FAnchors.Delete(i); // sized with its cells, which are all gone
            removed = true;
            continue;
        }
        // Copied before the shifts, because from and to refer to the marker fields that are about
        // to change.
        const int64_t fromLine = from.Line, fromOffset = from.Offset;
        const int64_t toLine = to.Line, toOffset = to.Offset;
        // An object ending on the first inserted line's edge ends above the new lines.
        shift(to, to.Line == AFirst && to.Offset == 0 && from.Line < AFirst);
        shift(from, false);
        // True when the corners moved by different amounts or an offset was reset, meaning the
        // edit fell within the object. If both moved alike, the lines between them moved along and
        // the size still holds.
        const bool spanned = to.Line - toLine != from.Line - fromLine || to.Offset != toOffset ||
                             from.Offset != fromOffset;
        // An object not sized with its cells keeps its size across the edit.
        if (oneCell && k && spanned)
            PlaceAt(ARows, from.Line, OffsetPixels(ARows, from.Offset) + k->Size, to.Line,
                    to.Offset);
    }
    FKept.clear();
    // One sweep after the loop is enough, since the wrappers of deleted anchors are not used
    // inside it.
    if (removed) DropOrphans();
}

// Call once the sheet has changed. Line edits use what SheetEditing stored; moves, copies and
// deletes work from the edit's area alone.
void TXLSDrawing::SheetEdited(const TXLSSheetEdit& AEdit) {
    if (FDrw) switch (AEdit.Kind) {
        case xsekInsertRows:
        case xsekDeleteRows:
            FollowLines(true, AEdit.Row1, AEdit.Row2, AEdit.Kind == xsekInsertRows);
            break;
        case xsekInsertColumns:
        case xsekDeleteColumns:
            FollowLines(false, AEdit.Col1, AEdit.Col2, AEdit.Kind == xsekInsertColumns);
            break;
        case xsekMove:
        case xsekCopy:
            // The edit gives a shift, while CopyMove wants the destination's first cell, hence the
            // sums.
            CopyMove(AEdit.Kind == xsekMove, AEdit.Col1, AEdit.Row1, AEdit.Col2, AEdit.Row2,
                     AEdit.Col1 + AEdit.DeltaCol, AEdit.Row1 + AEdit.DeltaRow);
            break;
        case xsekDelete:
            // Deleting cells takes the objects along only when the edit's options include
            // drawings.
            if (AEdit.Options & DelOpt(xdoDrawing))
                Delete(AEdit.Col1, AEdit.Row1, AEdit.Col2, AEdit.Row2);
            break;
        }
    FKept.clear();
    // The sheet may have emptied its drawing root (Clear): no wrapper may outlive its anchor.
    DropOrphans();
}

// ---- Copying and moving ----------------------------------------------------------------------

namespace {

// A chart document of its own with the same content: chart space, style and colour parts,
// user shapes and the parts kept as read.
std::unique_ptr<chart::TVRKDocXLSXChart> CopyChart(chart::TVRKDocXLSXChart& ASource,
                                                   TXc12GraphicManager* AGrManager) {
    // The result shares no chart space, style, colour or shape object with the source, so changing
    // one chart leaves the other as it was.
    auto copy = std::make_unique<chart::TVRKDocXLSXChart>(AGrManager);
    copy->FPictureOwnerId = ASource.FPictureOwnerId;
    chart::T__ROOT__& from = ASource.Root();
    copy->Root().FRootAttributes = from.FRootAttributes;
    if (from.FChart) copy->Root().Create_Chart()->Assign(*from.FChart);
    if (from.FChartSpace) copy->Root().Create_ChartSpace()->Assign(*from.FChartSpace);
    // Style and colours are copied by saving them to text and reading that text into new parts.
    if (ASource.Style()) copy->AddStyle()->LoadFromString(ASource.Style()->SaveToString());
    if (ASource.Colors()) copy->AddColors()->LoadFromString(ASource.Colors()->SaveToString());
    auto* shapes = from.FChartSpace
                       ? dynamic_cast<xdr::TVRKDocXLSXDrawing*>(from.FChartSpace->FDrawing.get())
                       : nullptr;
    // User shapes hang on the chart space, so they are copied after it and only if the copy has
    // one. A drawing of another class gives null in the cast above and is not carried over.
    if (shapes && copy->GetChartSpace()) {
        auto doc = std::make_unique<xdr::TVRKDocXLSXDrawing>(AGrManager);
        doc->FPictureOwnerId = shapes->FPictureOwnerId;
        doc->Root().FRootAttributes = shapes->Root().FRootAttributes;
        doc->Root().FUserShapesRead = shapes->Root().FUserShapesRead;
        doc->GetWsDr().Assign(shapes->GetWsDr());
        copy->GetChartSpace()->AddDrawing(std::move(doc));
    }
    return copy;
}

// Whether the two-cell anchor ends inside the area (or on its far edges) and starts in it.
bool OnArea(const xdr::TCT_TwoCellAnchor& A, int32_t ACol1, int32_t ARow1, int32_t ACol2,
            int32_t ARow2) {
    // An end at offset 0 of the line after the area covers nothing of that line. With last row 9,
    // an end at row 10 and offset 0 counts as inside, while any other offset there does not.
    auto ends = [](int64_t ALine, int64_t AOffset, int32_t ALast) {
        return ALine <= ALast || (ALine == int64_t(ALast) + 1 && AOffset == 0);
    };
    return A.FFrom.FCol >= ACol1 && A.FFrom.FRow >= ARow1 && A.FFrom.FCol <= ACol2 &&
           A.FFrom.FRow <= ARow2 && ends(A.FTo.FCol, A.FTo.FColOff, ACol2) &&
           ends(A.FTo.FRow, A.FTo.FRowOff, ARow2);
}

// Takes 64-bit numbers so that a shifted position is tested before it could wrap in 32 bits.
bool InSheet(int64_t ACol, int64_t ARow) {
    return ACol >= 0 && ACol <= XLS_MAXCOL && ARow >= 0 && ARow <= XLS_MAXROW;
}

} // namespace

void TXLSDrawing::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                       int32_t ADestRow) {
    CopyMove(false, ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow);
}

void TXLSDrawing::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                       int32_t ADestRow) {
    CopyMove(true, ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow);
}

void TXLSDrawing::CopyMove(bool AMove, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                           int32_t ADestCol, int32_t ADestRow) {
    if (!FDrw) return;
    // The area may be given from any corner. The destination always means the place of its first
    // column and row after this swap.
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    const int64_t dc = int64_t(ADestCol) - ACol1, dr = int64_t(ADestRow) - ARow1;
    // With no shift there is nothing to do, and a copy would lie exactly on its source.
    if ((dc == 0 && dr == 0) || (ACol2 < 0 || ARow2 < 0)) return;
    // The anchors on the area, taken before copies are added behind them.
    std::vector<int> items;
    for (int i = 0; i < FDrw->FAnchors.Count(); ++i) {
        const auto& item = FDrw->FAnchors[i];
        if (item.Kind == kTwoCell) {
            const auto* a = static_cast<const xdr::TCT_TwoCellAnchor*>(item.Object.get());
            // Absolutely placed objects do not follow their cells, so neither a copy nor a move of
            // the area takes them.
            if (a->FEditAs != xdr::steaAbsolute && OnArea(*a, ACol1, ARow1, ACol2, ARow2))
                items.push_back(i);
        } else if (item.Kind == kOneCell) {
            const auto* a = static_cast<const xdr::TCT_OneCellAnchor*>(item.Object.get());
            // A one-cell anchor has no end marker, so its corner alone decides.
            if (a->FFrom.FCol >= ACol1 && a->FFrom.FCol <= ACol2 && a->FFrom.FRow >= ARow1 &&
                a->FFrom.FRow <= ARow2)
                items.push_back(i);
        }
    }
    // One scan before the loop; the copies then count up from here, which avoids a new scan for
    // each object.
    uint32_t id = NextShapeId();
    for (int i : items) {
        // The anchors themselves stay where they are while copies are added to the list.
        TVRKBase* source = FDrw->FAnchors[i].Object.get();
        const bool isTwo = FDrw->FAnchors[i].Kind == kTwoCell;
        auto* two = isTwo ? static_cast<xdr::TCT_TwoCellAnchor*>(source) : nullptr;
        auto* one = isTwo ? nullptr : static_cast<xdr::TCT_OneCellAnchor*>(source);
        const xdr::TCT_Marker_Pos& from = two ? two->FFrom : one->FFrom;
        // A one-cell anchor uses its single corner for both ends, so the sheet test below serves
        // both kinds.
        const xdr::TCT_Marker_Pos& to = two ? two->FTo : one->FFrom;
        // Worked out before place writes anything, because on a move from and to refer to the very
        // markers being changed.
        const int64_t c1 = from.FCol + dc, r1 = from.FRow + dr;
        const int64_t c2 = to.FCol + dc, r2 = to.FRow + dr;
        // This skips the one object; the others on the area are still copied or moved.
        if (!InSheet(c1, r1) || !InSheet(c2, r2)) continue; // it would leave the sheet
        auto place = [&](xdr::TCT_Marker_Pos& AFrom, xdr::TCT_Marker_Pos* ATo) {
            AFrom.FCol = c1, AFrom.FRow = r1;
            if (ATo) ATo->FCol = c2, ATo->FRow = r2;
        };
        if (AMove) {
            // On a move the anchor object stays the same, so its ids, chart and wrapper remain
            // valid.
            place(two ? two->FFrom : one->FFrom, two ? &two->FTo : nullptr);
            continue;
        }
        xdr::TEG_ObjectChoices* objects = nullptr;
        xdr::TCT_TwoCellAnchor* twoCopy = nullptr;
        xdr::TCT_OneCellAnchor* oneCopy = nullptr;
        if (two) {
            twoCopy = FDrw->Add_TwoCellAnchor();
            twoCopy->Assign(*two);
            // Assign also copied the source's markers, so the new position must be written after
            // it.
            place(twoCopy->FFrom, &twoCopy->FTo);
            objects = &twoCopy->FEG_ObjectChoices;
        } else {
            oneCopy = FDrw->Add_OneCellAnchor();
            oneCopy->Assign(*one);
            place(oneCopy->FFrom, nullptr);
            objects = &oneCopy->FEG_ObjectChoices;
        }
        // New ids for every object of the copy; a chart frame gets a chart of its own.
        const xdr::TEG_ObjectChoices& original =
            two ? two->FEG_ObjectChoices : one->FEG_ObjectChoices;
        // The two lists run in parallel, one entry per object and null for an object that is not a
        // frame. Pairing them by index relies on both walks visiting the objects in the same
        // order.
        std::vector<xdr::TCT_GraphicalObjectFrame*> frames, copies;
        xdr::ForEachObject(original,
                           [&](auto*, xdr::TCT_GraphicalObjectFrame* F) { frames.push_back(F); });
        xdr::ForEachObject(*objects, [&](dml::TCT_NonVisualDrawingProps* AProps,
                                         xdr::TCT_GraphicalObjectFrame* F) {
            // Stays at the largest id instead of wrapping to 0.
            if (AProps) AProps->FId = id < UINT32_MAX ? id++ : id;
            copies.push_back(F);
        });
        for (std::size_t f = 0; f < frames.size() && f < copies.size(); ++f) {
            // Other objects are complete after Assign. Only a chart frame needs more, and the copy
            // must have its graphic data in place to receive the chart.
            if (!frames[f] || !copies[f] || !frames[f]->IsChart() || !copies[f]->FA_Graphic ||
                !copies[f]->FA_Graphic->FA_GraphicData)
                continue;
            xdr::TCT_GraphicalObjectData& src = *frames[f]->FA_Graphic->FA_GraphicData;
            xdr::TCT_GraphicalObjectData& dst = *copies[f]->FA_Graphic->FA_GraphicData;
            // Without a chart document of its own, the copied frame could not be edited or saved
            // apart from the source.
            dst.FChart = CopyChart(*src.FChart, FGrManager);
            if (src.FChartParts)
                dst.FChartParts = std::make_unique<xdr::TChartParts>(*src.FChartParts);
        }
        WrapLike(source, twoCopy, oneCopy);
    }
}

// Gives the copy the wrapper class its source has, instead of testing the content again as
// AfterRead does. A source without a wrapper yields a copy without one.
void TXLSDrawing::WrapLike(const void* ASource, xdr::TCT_TwoCellAnchor* ATwoCell,
                           xdr::TCT_OneCellAnchor* AOneCell) {
    // Compares anchor addresses, so the source's wrapper must still be in its list when this runs.
    auto has = [&](const auto& AList) {
        for (int32_t i = 0; i < AList.Count(); ++i)
            if (AList.Items(i).Anchor() == ASource) return true;
        return false;
    };
    if (ATwoCell) {
        if (has(FImages))
            DoAddImage(ATwoCell);
        else if (has(FShapes))
            DoAddShape(ATwoCell);
        else if (has(FTextBoxes))
            DoAddTextBox(ATwoCell);
        else if (has(FCharts))
            DoAddChart(ATwoCell);
        return;
    }
    // Word art is the only list built on one-cell anchors, so it is the only one searched here.
    for (int32_t i = 0; i < FWordArts.Count(); ++i)
        if (FWordArts.Items(i).OneCellAnchor() == ASource) {
            DoAddWordArt(AOneCell);
            // Returns at once, since the list being walked has just grown by the new wrapper.
            return;
        }
}

} // namespace xls
