/*
 * Gives the anchors of a worksheet's drawing root typed wrappers (pictures, shapes, text boxes,
 * charts, word art) and reads and edits their cell positions. AfterRead walks the root's anchor
 * list and passes each anchor it recognises to one DoAdd method; the wrapper then points at that
 * anchor, so position getters and setters work on the anchor itself. Offsets are stored in EMU but
 * exposed as fractions of a cell, with the drawing supplying column and row sizes and the
 * resolution. Wrappers do not keep anchors alive, so removing anchors from the root must be
 * followed by DropOrphans.
 */
#include "spreadsheet/api/XLSDrawing5.h"

#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSDrawingImage5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSStructEdit5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

// Kinds of the drawing root's anchor list and of a group's member list.
constexpr int kTwoCell = 0, kOneCell = 1;
// The numbers must agree with the Kind stored in each list item, because the static_casts below
// are chosen by Kind alone and nothing checks the real type.
constexpr int kMemberSp = 0, kMemberGrpSp = 1, kMemberFrame = 2, kMemberCxnSp = 3, kMemberPic = 4;

// nearbyint follows the current rounding mode; under the default one ties go to the even number,
// so 2.5 gives 2 and 3.5 gives 4.
int64_t RoundHalfEven(double AValue) {
    return static_cast<int64_t>(std::nearbyint(AValue));
}

// Clamps while the value still has 64 bits, so a huge number becomes AMax instead of being cut to
// an arbitrary one by the cast; negatives become 0.
int32_t ToInt(int64_t AValue, int32_t AMax) {
    return static_cast<int32_t>(std::clamp<int64_t>(AValue, 0, AMax));
}

// Missing properties and a missing id both give 0, which can never win in the maximum searches
// that use it.
uint32_t IdOf(const std::unique_ptr<dml::TCT_NonVisualDrawingProps>& AProps) {
    return AProps && AProps->FId ? *AProps->FId : 0;
}

// Selects the branch at compile time by the property field T has; a type with none of the first
// four is taken as a connector. Both the object and its property block may be null, giving 0.
template <class T> uint32_t NvIdOf(const T* AObject) {
    if (!AObject) return 0;
    if constexpr (requires { AObject->FNvSpPr; })
        return AObject->FNvSpPr ? IdOf(AObject->FNvSpPr->FCNvPr) : 0;
    else if constexpr (requires { AObject->FNvPicPr; })
        return AObject->FNvPicPr ? IdOf(AObject->FNvPicPr->FCNvPr) : 0;
    else if constexpr (requires { AObject->FNvGrpSpPr; })
        return AObject->FNvGrpSpPr ? IdOf(AObject->FNvGrpSpPr->FCNvPr) : 0;
    else if constexpr (requires { AObject->FNvGraphicFramePr; })
        return AObject->FNvGraphicFramePr ? IdOf(AObject->FNvGraphicFramePr->FCNvPr) : 0;
    else
        return AObject->FNvCxnSpPr ? IdOf(AObject->FNvCxnSpPr->FCNvPr) : 0;
}

uint32_t HighestIdOfGroup(const xdr::TCT_GroupShape& AGroup);

// Takes the maximum over all the choices instead of relying on only one being set.
uint32_t HighestIdOfObject(const xdr::TEG_ObjectChoices& AObject) {
    uint32_t id = std::max({NvIdOf(AObject.FSp.get()), NvIdOf(AObject.FPic.get()),
                            NvIdOf(AObject.FGraphicFrame.get()), NvIdOf(AObject.FCxnSp.get())});
    if (AObject.FGrpSp) id = std::max(id, HighestIdOfGroup(*AObject.FGrpSp));
    return id;
}

// Starts from the group's own id and recurses through nested groups, so an id at any depth counts.
// Members of an unknown kind are passed over.
uint32_t HighestIdOfGroup(const xdr::TCT_GroupShape& AGroup) {
    uint32_t id = NvIdOf(&AGroup);
    for (const auto& m : AGroup.FMembers) {
        switch (m.Kind) {
        case kMemberSp:
            id = std::max(id, NvIdOf(static_cast<const dml::TCT_Shape*>(m.Object.get())));
            break;
        case kMemberGrpSp:
            id = std::max(
                id, HighestIdOfGroup(*static_cast<const xdr::TCT_GroupShape*>(m.Object.get())));
            break;
        case kMemberFrame:
            id = std::max(
                id, NvIdOf(static_cast<const xdr::TCT_GraphicalObjectFrame*>(m.Object.get())));
            break;
        case kMemberCxnSp:
            id = std::max(id, NvIdOf(static_cast<const xdr::TCT_Connector*>(m.Object.get())));
            break;
        case kMemberPic:
            id = std::max(id, NvIdOf(static_cast<const xdr::TCT_Picture*>(m.Object.get())));
            break;
        default:
            break;
        }
    }
    return id;
}

// The result points into the anchor and is valid only as long as the anchor is. Unknown kinds give
// nullptr, which callers must test.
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
    // Only the result is clamped: an anchor holding an out-of-range column keeps its raw number,
    // and that raw number is what Delete compares.
    return ToInt(FAnchor->FFrom.FCol, XLS_MAXCOL);
}
// The EMU offset stays as it was, so Col1Offs may report another fraction when the new column has
// a different width.
void TXLSDrwTwoPosShape::SetCol1(int32_t AValue) {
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
    // Guards the division and makes a hidden column or row report 0. Otherwise, at 96 dpi, 304800
    // EMU are 32 pixels, which in a 64-pixel column gives 0.5. The result is not capped at 1.
    if (AZero || APixels <= 0) return 0;
    return static_cast<double>(EMUToPixels(AResolution, AEmu)) / APixels;
}

int64_t FractionOffset(int32_t APixels, int32_t AResolution, double AValue) {
    // NaN needs its own test because clamp lets it through, and casting it to an integer is
    // undefined.
    const double v = std::isnan(AValue) ? 0 : std::clamp(AValue, 0.0, 1.0);
    // For 64 pixels at 96 dpi the full size is 609600 EMU, so 0.25 stores 152400.
    return RoundHalfEven(static_cast<double>(PixelsToEMU(AResolution, APixels)) * v);
}

} // namespace

double TXLSDrwTwoPosShape::Col1Offs() const {
    const int32_t c = Col1();
    return OffsetFraction(FOwner->ColZero(c), FOwner->ColPixels(c), FOwner->ResolutionX(),
                          FAnchor->FFrom.FColOff);
}
// The fraction is converted with the width of the current Col1, so set the column before its
// offset. The same order holds for the other three corner values.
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

// Parses the whole area before touching the anchor, so a bad string leaves the position unchanged.
// The offsets inside the corner cells are kept.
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

// Both corners are inclusive and offsets are ignored: an anchor from column 1 to 3 hits column 3
// even when it ends at that column's left edge.
bool TXLSDrwTwoPosShape::Hit(int32_t ACol, int32_t ARow) const {
    return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

// ---- Lists ---------------------------------------------------------------------------------

TXLSDrawingImages::~TXLSDrawingImages() = default;

// Where pictures overlap, the first in list order wins. The pointer refers to a list entry, so it
// must not be kept across Clear or DropOrphans.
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

// The two maxima are independent: pictures ending at column 5, row 2 and column 1, row 9 give 5
// and 9, a cell neither reaches. An empty list gives 0 and 0, the same as a picture lying wholly
// in the first cell.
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

int32_t TXLSDrawing::ResolutionX() const {
    // 96 is the fallback both without a manager and, through the test on return, for a value that
    // is not positive.
    int32_t x = 96, y = 96;
    if (FManager) FManager->StyleSheet().PixelsPerInchXY(x, y);
    return x > 0 ? x : 96;
}

int32_t TXLSDrawing::ResolutionY() const {
    int32_t x = 96, y = 96;
    if (FManager) FManager->StyleSheet().PixelsPerInchXY(x, y);
    return y > 0 ? y : 96;
}

// Without a column source each column counts as 64 pixels; RowPixels likewise falls back to 20.
int32_t TXLSDrawing::ColPixels(int32_t ACol) const {
    return FColumns ? FColumns->Items(std::clamp(ACol, 0, XLS_MAXCOL)).PixelWidth() : 64;
}

int32_t TXLSDrawing::RowPixels(int32_t ARow) const {
    return FRows ? FRows->Items(std::clamp(ARow, 0, XLS_MAXROW)).PixelHeight() : 20;
}

// Tests the stored width, not the pixel width, so OffsetFraction still checks the pixels
// separately. With no column source nothing counts as hidden.
bool TXLSDrawing::ColZero(int32_t ACol) const {
    return FColumns && FColumns->Items(std::clamp(ACol, 0, XLS_MAXCOL)).Width() < 1;
}

bool TXLSDrawing::RowZero(int32_t ARow) const {
    return FRows && FRows->Items(std::clamp(ARow, 0, XLS_MAXROW)).Height() < 1;
}

// Moves right from ACol by APixels and gives the column reached and the pixels left inside it.
// With 64-pixel columns, column 2 and 150 pixels give column 4 and 22. At the last column the walk
// stops, so the remainder may exceed its width; a negative distance comes back unchanged.
void TXLSDrawing::WalkColumns(int32_t ACol, int64_t APixels, int32_t& AEndCol,
                              int64_t& AEndPixels) const {
    int32_t c = std::clamp(ACol, 0, XLS_MAXCOL);
    int64_t w = APixels;
    // The >= makes a distance equal to the width land at the start of the next column with 0 left,
    // and lets the walk step over columns of zero width.
    for (int32_t px = ColPixels(c); c < XLS_MAXCOL && w - px >= 0; px = ColPixels(c)) {
        w -= px;
        ++c;
    }
    AEndCol = c;
    AEndPixels = w;
}

// Same walk downwards: with 20-pixel rows, 45 pixels from row 0 end in row 2 with 5 left.
void TXLSDrawing::WalkRows(int32_t ARow, int64_t APixels, int32_t& AEndRow,
                           int64_t& AEndPixels) const {
    int32_t r = std::clamp(ARow, 0, XLS_MAXROW);
    int64_t h = APixels;
    for (int32_t px = RowPixels(r); r < XLS_MAXROW && h - px >= 0; px = RowPixels(r)) {
        h -= px;
        ++r;
    }
    AEndRow = r;
    AEndPixels = h;
}

void TXLSDrawing::RaiseShapeId(const xdr::TEG_ObjectChoices& AObject) {
    // The shape's, else the group's, else the picture's id; frames and connectors do not count.
    uint32_t id = NvIdOf(AObject.FSp.get());
    if (!AObject.FSp)
        id = AObject.FGrpSp ? NvIdOf(AObject.FGrpSp.get()) : NvIdOf(AObject.FPic.get());
    // Ids above INT32_MAX count as INT32_MAX. The running maximum only rises here; Clear sets it
    // back.
    FMaxShapeId = std::max<int64_t>(FMaxShapeId, std::min<uint32_t>(id, INT32_MAX));
}

// Scans the root afresh instead of using FMaxShapeId, which skips frames, connectors and group
// members. Nothing is reserved: two calls with no object added between them return the same id. An
// empty root gives 1.
std::uint32_t TXLSDrawing::NextShapeId() const {
    uint32_t id = 0;
    if (FDrw)
        for (const auto& item : FDrw->FAnchors)
            if (const xdr::TEG_ObjectChoices* o = ObjectOf(item))
                id = std::max(id, HighestIdOfObject(*o));
    // Adding 1 to the highest value would wrap to 0, the number used here for a missing id.
    return id == UINT32_MAX ? id : id + 1;
}

TXLSDrawingImage& TXLSDrawing::DoAddImage(xdr::TCT_TwoCellAnchor* AAnchor) {
    auto w = std::make_unique<TXLSDrawingImage>(this);
    // The anchor is set before the wrapper joins the list, because the position methods
    // dereference it without a test.
    w->SetAnchor(AAnchor);
    return FImages.Add(std::move(w));
}

TXLSDrawingShape& TXLSDrawing::DoAddShape(xdr::TCT_TwoCellAnchor* AAnchor) {
    // Serves callers that pass a fresh anchor; AfterRead comes here only with a shape already
    // present.
    if (!AAnchor->FEG_ObjectChoices.FSp) AAnchor->FEG_ObjectChoices.Create_Sp();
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

// Word art sits on a one-cell anchor, so it has no second corner and needs its own check in
// DropOrphans.
TXLSDrawingWordArt& TXLSDrawing::DoAddWordArt(xdr::TCT_OneCellAnchor* AAnchor) {
    auto w = std::make_unique<TXLSDrawingWordArt>(this);
    w->SetOneCellAnchor(AAnchor);
    return FWordArts.Add(std::move(w));
}

// Adds to the lists without emptying them, so wrappers from an earlier read must be cleared first.
// Anchors matching no branch get no wrapper but stay in the root.
void TXLSDrawing::AfterRead() {
    if (!FDrw) return;
    for (const auto& item : FDrw->FAnchors) {
        if (item.Kind == kTwoCell) {
            auto* a = static_cast<xdr::TCT_TwoCellAnchor*>(item.Object.get());
            const xdr::TEG_ObjectChoices& o = a->FEG_ObjectChoices;
            // Done before the kind tests so that ids of anchors left without a wrapper count too.
            RaiseShapeId(o);
            // The order decides the type: a text box is also a shape and may have preset geometry,
            // so it must be tested before the plain shape.
            if (o.FPic && o.FPic->Available() && o.FPic->FBlipFill && o.FPic->FBlipFill->FA_Blip)
                DoAddImage(a);
            else if (o.FSp && o.FSp->FNvSpPr && o.FSp->FNvSpPr->FCNvSpPr &&
                     o.FSp->FNvSpPr->FCNvSpPr->FTxBox.value_or(false))
                DoAddTextBox(a);
            else if (o.FGraphicFrame && o.FGraphicFrame->IsChart())
                DoAddChart(a);
            else if (o.FSp && o.FSp->Available() && o.FSp->FSpPr &&
                     o.FSp->FSpPr->FA_EG_Geometry.FA_PrstGeom &&
                     o.FSp->FSpPr->FA_EG_Geometry.FA_PrstGeom->Available())
                DoAddShape(a);
        } else if (item.Kind == kOneCell) {
            auto* a = static_cast<xdr::TCT_OneCellAnchor*>(item.Object.get());
            const xdr::TEG_ObjectChoices& o = a->FEG_ObjectChoices;
            RaiseShapeId(o);
            // A one-cell anchor becomes word art only if its text body has a 3-D scene; other
            // shapes there are left unwrapped.
            const dml::TCT_Shape* sp = o.FSp.get();
            if (sp && sp->Available() && sp->FTxBody && sp->FTxBody->FA_BodyPr &&
                sp->FTxBody->FA_BodyPr->Available() && sp->FTxBody->FA_BodyPr->FA_Scene3d &&
                sp->FTxBody->FA_BodyPr->FA_Scene3d->Available())
                DoAddWordArt(a);
        } else if (const xdr::TEG_ObjectChoices* o = ObjectOf(item)) {
            RaiseShapeId(*o);
        }
    }
}

// Removes only the wrappers; the anchors in the root stay.
void TXLSDrawing::Clear() {
    FImages.Clear();
    FShapes.Clear();
    FWordArts.Clear();
    FTextBoxes.Clear();
    FCharts.Clear();
    FMaxShapeId = 1000;
}

// Sorts the addresses of the anchors still in the root and drops each wrapper whose anchor is not
// among them. Only addresses are compared, since the anchor may already be destroyed. Without a
// root the address list is empty and every wrapper goes.
void TXLSDrawing::DropOrphans() {
    std::vector<const void*> anchors;
    if (FDrw)
        for (const auto& item : FDrw->FAnchors)
            anchors.push_back(item.Object.get());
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

// Removes two-cell anchors lying wholly inside the area: for columns 1 to 5, an anchor from column
// 2 to 6 stays. One-cell and absolute anchors are not considered.
void TXLSDrawing::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (!FDrw) return;
    auto inside = [&](const xdr::TCT_TwoCellAnchor& A) {
        // Compared as unsigned numbers: a negative column or row never lies inside.
        auto u = [](int64_t V) { return static_cast<uint64_t>(V); };
        return u(A.FFrom.FCol) >= u(ACol1) && u(A.FFrom.FRow) >= u(ARow1) &&
               u(A.FTo.FCol) <= u(ACol2) && u(A.FTo.FRow) <= u(ARow2);
    };
    bool removed = false;
    // Runs backwards because a deletion shifts later items down, and a forward loop would skip the
    // next one.
    for (int i = FDrw->FAnchors.Count() - 1; i >= 0; --i) {
        const auto& item = FDrw->FAnchors[i];
        if (item.Kind == kTwoCell &&
            inside(*static_cast<xdr::TCT_TwoCellAnchor*>(item.Object.get()))) {
            FDrw->FAnchors.Delete(i);
            removed = true;
        }
    }
    // One pass after the loop is enough, as no wrapper is read while anchors are being deleted.
    if (removed) DropOrphans();
}

void TXLSDrawing::Copy(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void TXLSDrawing::Move(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// The kind of edit does not matter, because DropOrphans works out what is gone from the root
// itself.
void TXLSDrawing::SheetEdited(const TXLSSheetEdit& AEdit) {
    // The sheet emptied its drawing root (Clear) or removed anchors: no wrapper may outlive them.
    (void)AEdit;
    DropOrphans();
}

} // namespace xls
