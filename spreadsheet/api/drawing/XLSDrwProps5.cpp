// Fill, line and colour wrappers over the DrawingML shape-property elements.
#include "spreadsheet/api/drawing/XLSDrwProps5.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/dml/DmlGeometry.h"
#include "spreadsheet/schema/dml/DmlLines.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace xls {

namespace {

constexpr double kWhole = 100000.0; // 100 % in the file's 100000ths
constexpr double kEmuPerPoint = 12700.0;
constexpr double kAngleUnit = 60000.0; // 60000ths of a degree

// Round half to even into the 32-bit range.
std::int32_t Round32(double AValue) {
    // Ties go to the even number in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(AValue);
    // A NaN has no integer value and converting it is undefined, so it becomes 0. Infinities are
    // caught by the clamp below.
    if (std::isnan(r)) return 0;
    return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

std::int64_t Round64(double AValue) {
    double r = std::nearbyint(AValue);
    if (std::isnan(r)) return 0;
    // The bounds lie just inside the 64-bit range. The largest 64-bit integer has no exact double
    // and would round up to a value the cast cannot hold.
    return static_cast<std::int64_t>(std::clamp(r, -9.2e18, 9.2e18));
}

// 0xRRGGBB <-> red in the lowest byte (the model's HLS routines).
std::uint32_t SwapRB(std::uint32_t AValue) {
    // Swaps the lowest and third bytes and keeps the other two, so 0xFF8000 becomes 0x0080FF.
    // Applying it twice gives the value back, which is why one function serves both directions.
    return (AValue & 0xFF00FF00u) | (AValue & 0xFF) << 16 | (AValue >> 16 & 0xFF);
}

// The RGB value of a scheme colour in theme T (entries lt1, dk1, lt2, dk2, accent1..6, hlink,
// folHlink); background and text names resolve to white and black whatever the theme.
std::uint32_t SchemeRGB(dml::TST_SchemeColorVal AVal, const TXc12ColorTables& T) {
    using namespace dml;
    switch (AVal) {
    case stscvTx1:
    case stscvTx2:
        return 0x000000;
    case stscvAccent1:
    case stscvAccent2:
    case stscvAccent3:
    case stscvAccent4:
    case stscvAccent5:
    case stscvAccent6:
        // Relies on both enums numbering the six accents consecutively: accent3 is two past
        // accent1 in each.
        return T.Theme[cscAccent1 + (AVal - stscvAccent1)];
    case stscvHlink:
        return T.Theme[cscHLink];
    case stscvFolHlink:
        return T.Theme[cscFolHLink];
    case stscvDk1:
        return T.Theme[cscDk1];
    case stscvLt1:
        return T.Theme[cscLt1];
    case stscvDk2:
        return T.Theme[cscDk2];
    case stscvLt2:
        return T.Theme[cscLt2];
    default:
        return 0xFFFFFF; // bg1, bg2, phClr and unknown values
    }
}

[[noreturn]] void Fail(const char* AText) {
    throw EXLSError(AText);
}

// The first blip effect of a kind (its index in the blip's effect names), -1 when none.
int FindEffect(const dml::TCT_Blip& ABlip, int AKind) {
    // Later effects of the same kind are not looked at, so reading and writing both act on the
    // first one.
    for (int i = 0; i < ABlip.FA_Effects.Count(); ++i)
        if (ABlip.FA_Effects[i].Kind == AKind) return i;
    return -1;
}

// The fill wrapper as kind T; a fill of another kind raises AText.
template <class T> T& FillAs(TXLSDrwFill& AFill, TXLSDrwFillType AType, const char* AText) {
    // The type test is what makes the cast valid, as each fill type stands for one wrapper class.
    // Callers pass their own text so that the exception names the fill they asked for.
    if (AFill.FillType() != AType) Fail(AText);
    return static_cast<T&>(AFill);
}

constexpr int kEffectAlphaModFix = 5; // kinds in the schema's order of the blip's effects
constexpr int kEffectLum = 15;

} // namespace

// --- colour ---

TXLSDrwColor::TXLSDrwColor(dml::TEG_ColorChoice* AColorChoice, const TXc12ColorTables* ATheme)
    : FColorChoice(AColorChoice), FTheme(ATheme ? ATheme : &TXc12ColorTables::Defaults()) {
    // An empty choice is given accent1 at once, so wrapping a colour only to read it can already
    // add an element to the document.
    if (!FColorChoice->FChoice) FColorChoice->Create_SchemeClr()->FVal = dml::stscvAccent1;
}

TXLSDrwColorType TXLSDrwColor::ColorType() const {
    const auto& c = *FColorChoice;
    // Both RGB notations count as one type, so code that handles xdctRGB must check which of the
    // two elements is there.
    if (c.Get_ScrgbClr() || c.Get_SrgbClr()) return xdctRGB;
    if (c.Get_HslClr()) return xdctHSL;
    if (c.Get_PrstClr()) return xdctPreset;
    if (c.Get_SchemeClr()) return xdctScheme;
    if (c.Get_SysClr()) return xdctSystem;
    FColorChoice->Create_SchemeClr()->FVal = dml::stscvAccent1; // emptied since construction
    return xdctScheme;
}

// The transforms belong to the present colour element. Choosing another kind of colour replaces
// that element, so the reference must not be kept across a setter.
dml::TEG_ColorTransform& TXLSDrwColor::ColorTransform() const {
    auto& c = *FColorChoice;
    if (auto* p = c.Get_ScrgbClr()) return p->FA_EG_ColorTransform;
    if (auto* p = c.Get_SrgbClr()) return p->FA_EG_ColorTransform;
    if (auto* p = c.Get_HslClr()) return p->FA_EG_ColorTransform;
    if (auto* p = c.Get_PrstClr()) return p->FA_EG_ColorTransform;
    if (auto* p = c.Get_SysClr()) return p->FA_EG_ColorTransform;
    if (!c.Get_SchemeClr()) c.Create_SchemeClr()->FVal = dml::stscvAccent1;
    return c.Get_SchemeClr()->FA_EG_ColorTransform;
}

double TXLSDrwColor::Transparency() const {
    const auto& t = ColorTransform();
    // Without an alpha transform the colour is opaque. The file stores opacity, so the value is
    // turned round: an alpha of 75000 is a transparency of 0.25.
    if (t.Find("alpha") < 0) return 0;
    return std::clamp(1.0 - t.GetAsInteger("alpha") / kWhole, 0.0, 1.0);
}

void TXLSDrwColor::SetTransparency(double AValue) {
    auto& t = ColorTransform();
    double v = std::isnan(AValue) ? 0 : std::clamp(AValue, 0.0, 1.0);
    // Full opacity is stored as no alpha at all rather than as 100000. NaN counts as 0 and so also
    // removes it.
    if (v <= 0) {
        int i = t.Find("alpha");
        if (i >= 0) t.FItems.erase(t.FItems.begin() + i);
        return;
    }
    t.SetAsInteger("alpha", Round32((1.0 - v) * kWhole));
}

std::uint32_t TXLSDrwColor::AsRGB() const {
    const auto& c = *FColorChoice;
    std::uint32_t rgb = 0xFFFFFF; // system and preset colours
    // ColorType also fills an empty choice, so the element each case reads is present.
    switch (ColorType()) {
    case xdctRGB:
        if (const auto* srgb = c.Get_SrgbClr())
            rgb = static_cast<std::uint32_t>(srgb->FVal.value_or(0));
        else
            rgb = c.Get_ScrgbClr()->GetRGB();
        break;
    case xdctHSL:
        rgb = HSLToRGB(c.Get_HslClr()->GetHSL());
        break;
    case xdctScheme:
        rgb = SchemeRGB(c.Get_SchemeClr()->FVal, *FTheme);
        break;
    default:
        break;
    }
    rgb &= 0xFFFFFF;
    // Only hue, saturation and luminance transforms change the value; the trip through the
    // model's HLS arithmetic is not exact, so a colour without them keeps its value.
    const auto& t = ColorTransform();
    // Testing the first three letters catches whole families at once, such as lumMod and lumOff.
    // Alpha is not among them and so leaves the RGB value alone.
    bool changes = std::any_of(t.FItems.begin(), t.FItems.end(), [](const auto& AItem) {
        std::string_view n = dml::TEG_ColorTransform::Names[AItem.Kind];
        return n.size() >= 3 &&
               (n.substr(0, 3) == "hue" || n.substr(0, 3) == "sat" || n.substr(0, 3) == "lum");
    });
    // Apply works with red in the lowest byte, so the value is swapped on the way in and back on
    // the way out.
    if (changes) rgb = SwapRB(t.Apply(SwapRB(rgb))) & 0xFFFFFF;
    return rgb;
}

void TXLSDrwColor::SetAsRGB(std::uint32_t AValue) {
    // Without freeing it first, an existing RGB element could keep its old transforms, and AsRGB
    // would then return something other than the value set here.
    FColorChoice->Free_SrgbClr(); // a new element: no transforms
    FColorChoice->Create_SrgbClr()->FVal = static_cast<std::int32_t>(AValue & 0xFFFFFF);
}

std::uint32_t TXLSDrwColor::AsARGB() const {
    // The top byte holds transparency, not opacity: an opaque colour has 0 there, and 0.25 gives
    // 64, or 0x40. AsRGB is masked to 24 bits, so the addition cannot carry into that byte.
    return AsRGB() + (static_cast<std::uint32_t>(Round32(Transparency() * 255)) << 24);
}

void TXLSDrwColor::SetAsARGB(std::uint32_t AValue) {
    // The RGB value is written into the existing element below, because SetAsRGB would make a new
    // one and lose the alpha just set. A top byte of 0x40 is 64 / 255, stored as an alpha of
    // 74902, and reads back as 0x40.
    SetTransparency((AValue >> 24) / 255.0);
    auto& c = *FColorChoice;
    if (auto* srgb = c.Get_SrgbClr())
        srgb->FVal = static_cast<std::int32_t>(AValue & 0xFFFFFF);
    else if (auto* scrgb = c.Get_ScrgbClr())
        scrgb->SetRGB(AValue & 0xFFFFFF);
}

std::uint32_t TXLSDrwColor::AsHSL() const {
    // The check guards the dereference that follows, since the getter gives null for a colour of
    // another kind. The system, scheme and preset readers below work the same way.
    if (ColorType() != xdctHSL) Fail("Color is not HSL");
    return FColorChoice->Get_HslClr()->GetHSL();
}

void TXLSDrwColor::SetAsHSL(std::uint32_t AValue) {
    FColorChoice->Create_HslClr()->SetHSL(AValue);
}

dml::TST_SystemColorVal TXLSDrwColor::AsSystem() const {
    if (ColorType() != xdctSystem) Fail("Color is not System");
    return FColorChoice->Get_SysClr()->FVal;
}

void TXLSDrwColor::SetAsSystem(dml::TST_SystemColorVal AValue) {
    // Makes this the kind of the whole choice, so ColorType reports xdctSystem afterwards and the
    // readers of the other kinds raise.
    FColorChoice->Create_SysClr()->FVal = AValue;
}

dml::TST_SchemeColorVal TXLSDrwColor::AsScheme() const {
    if (ColorType() != xdctScheme) Fail("Color is not Scheme");
    return FColorChoice->Get_SchemeClr()->FVal;
}

void TXLSDrwColor::SetAsScheme(dml::TST_SchemeColorVal AValue) {
    FColorChoice->Create_SchemeClr()->FVal = AValue;
}

dml::TST_PresetColorVal TXLSDrwColor::AsPreset() const {
    if (ColorType() != xdctPreset) Fail("Color is not Preset");
    return FColorChoice->Get_PrstClr()->FVal;
}

void TXLSDrwColor::SetAsPreset(dml::TST_PresetColorVal AValue) {
    FColorChoice->Create_PrstClr()->FVal = AValue;
}

// --- solid and gradient fills ---

TXLSDrwFillSolid::TXLSDrwFillSolid(dml::TCT_SolidColorFillProperties* AFill,
                                   const TXc12ColorTables* ATheme)
    : FColor(std::make_unique<TXLSDrwColor>(&AFill->FA_EG_ColorChoice, ATheme)), FFill(AFill) {}

TXLSDrwFillGradientStop::TXLSDrwFillGradientStop(dml::TCT_GradientStop* AStop,
                                                 const TXc12ColorTables* ATheme)
    : FStop(AStop), FColor(std::make_unique<TXLSDrwColor>(&AStop->FA_EG_ColorChoice, ATheme)) {}

double TXLSDrwFillGradientStop::StopPosition() const {
    // Positions run from 0 to 1 along the gradient, stored in 100000ths: 50000 is the middle. A
    // stop without a position reads as 0.
    return FStop->FPos.value_or(0) / kWhole;
}

void TXLSDrwFillGradientStop::SetStopPosition(double AValue) {
    FStop->FPos = Round32(AValue * kWhole);
}

TXLSDrwFillGradientStops::TXLSDrwFillGradientStops(dml::TCT_GradientStopList* AGSList,
                                                   const TXc12ColorTables* ATheme)
    : FGSList(AGSList), FTheme(ATheme) {
    // A gradient needs at least two stops. A shorter list is replaced by the default pair as soon
    // as it is wrapped, and a single stop already there is lost.
    if (FGSList->FA_GsVrkList.Count() < 2) {
        Clear();
        return;
    }
    // Wrapper i stands for stop i. Add and Remove change both lists together to keep it so.
    for (auto& stop : FGSList->FA_GsVrkList)
        FItems.push_back(std::make_unique<TXLSDrwFillGradientStop>(stop.get(), FTheme));
}

void TXLSDrwFillGradientStops::Clear() {
    // The wrappers point at the stops, so they go before the list is emptied. What remains is the
    // default pair, blue at 0 and a lighter blue at 1, not an empty list.
    FItems.clear();
    FGSList->FA_GsVrkList.Clear();
    TXLSDrwFillGradientStop* s = Add();
    s->SetStopPosition(0);
    s->Color().SetAsRGB(0x0000FF);
    s = Add();
    s->SetStopPosition(1);
    s->Color().SetAsRGB(0xA0A0FF);
}

TXLSDrwFillGradientStop* TXLSDrwFillGradientStops::Add() {
    dml::TCT_GradientStop* stop = FGSList->FA_GsVrkList.Add();
    // The new stop goes to the end of both lists whatever its position, and the returned pointer
    // is valid until that stop is removed or the list is cleared.
    FItems.push_back(std::make_unique<TXLSDrwFillGradientStop>(stop, FTheme));
    return FItems.back().get();
}

void TXLSDrwFillGradientStops::Remove(int AIndex) {
    // An index outside the list is ignored. Removal may leave fewer than two stops, and the next
    // wrapper made over the list would then replace them with the default pair.
    if (AIndex < 0 || AIndex >= Count()) return;
    FItems.erase(FItems.begin() + AIndex);
    DrwDeleteItem(FGSList->FA_GsVrkList, AIndex);
}

TXLSDrwFillGradient::TXLSDrwFillGradient(dml::TCT_GradientFillProperties* AFill,
                                         const TXc12ColorTables* ATheme)
    : FFill(AFill),
      FStops(std::make_unique<TXLSDrwFillGradientStops>(AFill->Create_GsLst(), ATheme)) {}

bool TXLSDrwFillGradient::RotateWithShape() const {
    return FFill->FRotWithShape.value_or(false);
}

void TXLSDrwFillGradient::SetRotateWithShape(bool AValue) {
    FFill->FRotWithShape = AValue;
}

TXLSDrwGradientFillType TXLSDrwFillGradient::GradientType() {
    // A linear shade wins over a path shade. When neither is present a linear one is created, so
    // asking for the type can change the document; SetGradientType and SetDirection build on this.
    auto& shade = FFill->FA_EG_ShadeProperties;
    if (shade.FA_Lin) return xdgftLinear;
    if (!shade.FA_Path) {
        shade.Create_Lin();
        return xdgftLinear;
    }
    switch (shade.FA_Path->FPath) {
    case dml::stpstCircle:
        return xdgftRadial;
    case dml::stpstRect:
        return xdgftRectangular;
    default:
        return xdgftPath;
    }
}

void TXLSDrwFillGradient::SetGradientType(TXLSDrwGradientFillType AValue) {
    // Setting the present type again keeps its angle or rectangles.
    if (AValue == GradientType()) return;
    auto& shade = FFill->FA_EG_ShadeProperties;
    shade.Free_Lin();
    shade.Free_Path();
    if (AValue == xdgftLinear) {
        // The tile rectangle is used here with radial and rectangular gradients only, so it is
        // dropped when the gradient turns linear.
        FFill->Free_TileRect();
        shade.Create_Lin();
        return;
    }
    static constexpr dml::TST_PathShadeType kPath[] = {dml::stpstShape, dml::stpstCircle,
                                                       dml::stpstRect, dml::stpstShape};
    // The table is indexed by the gradient type, so its order must follow that enum. The new path
    // has no fill-to rectangle yet, and Direction reads none until SetDirection adds one.
    shade.Create_Path()->FPath = kPath[AValue];
}

namespace {

// Per direction: the linear angle in degrees, the fill-to rectangle and the tile rectangle of
// a radial or rectangular gradient, each as (l, t, r, b).
struct TDirectionRow {
    TXLSDrwGradientFillDirection Direction;
    int Angle;
    std::int32_t FillTo[4];
    std::int32_t Tile[4];
};
// The whole, 100 %, as an integer in the file's 100000ths, which keeps the rows below short.
constexpr std::int32_t W = 100000;
// Direction and SetDirection share these rows, so what one writes the other recognises. xdgfdNone
// has no row, and the lookups treat a missing row as none.
constexpr TDirectionRow kDirections[] = {
    {xdgfdTopLeft, 45, {W, 0, 0, W}, {0, -W, -W, 0}},
    {xdgfdTopRight, 135, {0, 0, W, W}, {-W, -W, 0, 0}},
    {xdgfdBottomLeft, 315, {0, W, W, 0}, {-W, 0, 0, -W}},
    {xdgfdBottomRight, 225, {W, W, 0, 0}, {0, 0, -W, -W}},
    {xdgfdCentre, 0, {W / 2, W / 2, W / 2, W / 2}, {0, 0, 0, 0}},
};

bool RectIs(const dml::TCT_RelativeRect* ARect, const std::int32_t (&AEdges)[4]) {
    // A missing rectangle equals one with four zero edges. The centre direction depends on this:
    // SetDirection frees its tile rectangle, and Direction must still match the row of zeros.
    if (!ARect) return AEdges[0] == 0 && AEdges[1] == 0 && AEdges[2] == 0 && AEdges[3] == 0;
    return ARect->FL == AEdges[0] && ARect->FT == AEdges[1] && ARect->FR == AEdges[2] &&
           ARect->FB == AEdges[3];
}

void SetRect(dml::TCT_RelativeRect* ARect, const std::int32_t (&AEdges)[4]) {
    ARect->FL = AEdges[0];
    ARect->FT = AEdges[1];
    ARect->FR = AEdges[2];
    ARect->FB = AEdges[3];
}

} // namespace

TXLSDrwGradientFillDirection TXLSDrwFillGradient::Direction() const {
    const auto* path = FFill->FA_EG_ShadeProperties.FA_Path.get();
    // Only circle and rectangle paths have a direction here; a path that follows the shape reads
    // none.
    if (!path || !path->FA_FillToRect ||
        (path->FPath != dml::stpstCircle && path->FPath != dml::stpstRect))
        return xdgfdNone;
    // Both rectangles must match a row exactly. Edges set by hand to other values, even slightly
    // different ones, read as none.
    for (const TDirectionRow& row : kDirections)
        if (RectIs(path->FA_FillToRect.get(), row.FillTo) &&
            RectIs(FFill->FA_TileRect.get(), row.Tile))
            return row.Direction;
    return xdgfdNone;
}

void TXLSDrwFillGradient::SetDirection(TXLSDrwGradientFillDirection AValue) {
    const TDirectionRow* row = nullptr;
    for (const TDirectionRow& r : kDirections)
        if (r.Direction == AValue) row = &r;
    // Asked before the shade is used, because the call creates a linear shade when there is none.
    // After it, a type other than linear guarantees that the path exists.
    TXLSDrwGradientFillType type = GradientType();
    auto& shade = FFill->FA_EG_ShadeProperties;
    if (type == xdgftLinear) {
        // A linear gradient stores its direction as an angle in 60000ths of a degree: top left is
        // 45 degrees, or 2700000. None has no angle and leaves the present one.
        if (row) shade.Create_Lin()->FAng = Round32(row->Angle * kAngleUnit);
        return;
    }
    if (type == xdgftPath) return;
    // The path kind is read before the shade is freed, so that the new one is again a circle or a
    // rectangle.
    dml::TST_PathShadeType path = shade.FA_Path->FPath;
    shade.Free_Lin();
    shade.Free_Path();
    if (!row) { // none: both shades and the tile rectangle go
        FFill->Free_TileRect();
        return;
    }
    dml::TCT_PathShadeProperties* p = shade.Create_Path();
    p->FPath = path;
    SetRect(p->Create_FillToRect(), row->FillTo);
    // The centre row's tile rectangle is all zeros, which is the same as having none, so the
    // element is removed instead of written.
    if (AValue == xdgfdCentre)
        FFill->Free_TileRect();
    else
        SetRect(FFill->Create_TileRect(), row->Tile);
}

double TXLSDrwFillGradient::Angle() const {
    const auto* lin = FFill->FA_EG_ShadeProperties.FA_Lin.get();
    return lin ? lin->FAng.value_or(0) / kAngleUnit : 0;
}

void TXLSDrwFillGradient::SetAngle(double AValue) {
    // Without a linear shade the angle is ignored. Creating one here would turn a radial gradient
    // into a linear one, since GradientType looks for the linear shade first.
    if (auto* lin = FFill->FA_EG_ShadeProperties.FA_Lin.get())
        lin->FAng = Round32(AValue * kAngleUnit);
}

// --- picture fills ---

double TXLSDrwFillPictStretchOpts::Edge(int AEdge) const {
    const dml::TCT_RelativeRect* r = FStretch->FA_FillRect.get();
    if (!r) return 0;
    // AEdge counts left, right, top, bottom, unlike the direction rows above, which go left, top,
    // right, bottom. It must be 0 to 3, and SetEdge has to keep the same order.
    const std::int32_t* e[] = {&r->FL, &r->FR, &r->FT, &r->FB};
    return *e[AEdge] / kWhole;
}

void TXLSDrwFillPictStretchOpts::SetEdge(int AEdge, double AValue) {
    // The rectangle is made at the first write; until then all four edges read as 0.
    dml::TCT_RelativeRect* r = FStretch->Create_FillRect();
    std::int32_t* e[] = {&r->FL, &r->FR, &r->FT, &r->FB};
    *e[AEdge] = Round32(AValue * kWhole);
}

double TXLSDrwFillPictTileOpts::OffsetX() const {
    // Offsets are in points for the caller and in EMU in the file: 1.5 points are 19050. A missing
    // offset reads as 0.
    return FTile->FTx.value_or(0) / kEmuPerPoint;
}
void TXLSDrwFillPictTileOpts::SetOffsetX(double AValue) {
    FTile->FTx = Round64(AValue * kEmuPerPoint);
}
double TXLSDrwFillPictTileOpts::OffsetY() const {
    return FTile->FTy.value_or(0) / kEmuPerPoint;
}
void TXLSDrwFillPictTileOpts::SetOffsetY(double AValue) {
    FTile->FTy = Round64(AValue * kEmuPerPoint);
}
double TXLSDrwFillPictTileOpts::ScaleX() const {
    // Scales are fractions of the picture's size, so 0.5 is stored as 50000.
    return FTile->FSx.value_or(0) / kWhole;
}
void TXLSDrwFillPictTileOpts::SetScaleX(double AValue) {
    FTile->FSx = Round32(AValue * kWhole);
}
double TXLSDrwFillPictTileOpts::ScaleY() const {
    return FTile->FSy.value_or(0) / kWhole;
}
void TXLSDrwFillPictTileOpts::SetScaleY(double AValue) {
    FTile->FSy = Round32(AValue * kWhole);
}
void TXLSDrwFillPictTileOpts::SetScale(double AValue) {
    SetScaleX(AValue);
    SetScaleY(AValue);
}
dml::TST_RectAlignment TXLSDrwFillPictTileOpts::Alignment() const {
    return FTile->FAlgn;
}
void TXLSDrwFillPictTileOpts::SetAlignment(dml::TST_RectAlignment AValue) {
    FTile->FAlgn = AValue;
}
TXLSDrwMirrorType TXLSDrwFillPictTileOpts::MirrorType() const {
    // The cast needs both enums to number the flip modes alike. A value past the last known mode
    // reads as no mirroring.
    return FTile->FFlip <= dml::sttfmXy ? static_cast<TXLSDrwMirrorType>(FTile->FFlip) : xdmtNone;
}
void TXLSDrwFillPictTileOpts::SetMirrorType(TXLSDrwMirrorType AValue) {
    FTile->FFlip = static_cast<dml::TST_TileFlipMode>(AValue);
}

TXLSDrwFillPicture::TXLSDrwFillPicture(dml::TCT_BlipFillProperties* ABlip) : FBlip(ABlip) {
    // Guarantees a blip to load a picture into, even when the fill is new and empty.
    FBlip->Create_Blip();
    auto& mode = FBlip->FA_EG_FillModeProperties;
    // Exactly one of FStretch and FTile is set from here on. A fill without a stretch element
    // becomes tiled, and its tile element is made if missing.
    if (dml::TCT_StretchInfoProperties* stretch = mode.Get_Stretch())
        FStretch = std::make_unique<TXLSDrwFillPictStretchOpts>(stretch);
    else
        FTile = std::make_unique<TXLSDrwFillPictTileOpts>(mode.Create_Tile());
}

TXLSDrwFillPicture::~TXLSDrwFillPicture() = default;

bool TXLSDrwFillPicture::LoadPicture(const std::string& APictureName) {
    dml::TCT_Blip* blip = FBlip->Create_Blip();
    // The picture list is reached through the document that owns the blip. If the owner is no
    // drawing document, or has no graphic manager, nothing can be loaded and the result is false.
    auto* doc = dynamic_cast<dml::TVRKDocDrawing*>(blip->Owner());
    TXc12GraphicManager* manager = doc ? doc->FGrManager : nullptr;
    if (!manager) return false;
    // A picture already in the list under this name is used again; the file is read only when
    // there is none. The blip is changed last, so a failed load keeps the picture it showed
    // before.
    TXc12GraphicImage* image = manager->Images().FindByFileId(APictureName);
    if (!image) image = manager->Images().LoadFromFile(APictureName);
    if (!image) return false;
    blip->FImage.Set(image, manager);
    return true;
}

void TXLSDrwFillPicture::SetTilePicture(bool AValue) {
    if (AValue == TilePicture()) return;
    auto& mode = FBlip->FA_EG_FillModeProperties;
    if (AValue) {
        // The wrapper goes first, because creating the other mode replaces the element it points
        // at. The settings of the old mode are lost with it.
        FStretch.reset();
        FTile = std::make_unique<TXLSDrwFillPictTileOpts>(mode.Create_Tile());
    } else {
        FTile.reset();
        FStretch = std::make_unique<TXLSDrwFillPictStretchOpts>(mode.Create_Stretch());
    }
}

bool TXLSDrwFillPicture::RorateWithShape() const {
    return FBlip->FRotWithShape.value_or(false);
}

void TXLSDrwFillPicture::SetRorateWithShape(bool AValue) {
    FBlip->FRotWithShape = AValue;
}

double TXLSDrwFillPicture::Transparency() const {
    const dml::TCT_Blip* blip = FBlip->FA_Blip.get();
    int i = blip ? FindEffect(*blip, kEffectAlphaModFix) : -1;
    if (i < 0) return 0;
    auto* e =
        static_cast<const dml::TCT_AlphaModulateFixedEffect*>(blip->FA_Effects[i].Object.get());
    // The effect stores the opacity that remains: an amount of 75000 is a transparency of 0.25.
    return std::clamp(1.0 - e->FAmt / kWhole, 0.0, 1.0);
}

void TXLSDrwFillPicture::SetTransparency(double AValue) {
    dml::TCT_Blip* blip = FBlip->Create_Blip();
    int i = FindEffect(*blip, kEffectAlphaModFix);
    // Written this way round so that NaN, like zero and negative values, removes the effect and
    // makes the picture opaque.
    if (!(AValue > 0)) {
        if (i >= 0) blip->FA_Effects.Delete(i);
        return;
    }
    // An effect already there is changed in place, which keeps its position among the blip's other
    // effects.
    auto* e =
        i >= 0 ? static_cast<dml::TCT_AlphaModulateFixedEffect*>(blip->FA_Effects[i].Object.get())
               : blip->Add_AlphaModFix();
    e->FAmt = Round32((1.0 - std::min(AValue, 1.0)) * kWhole);
}

double TXLSDrwFillPicture::Brightness() const {
    const dml::TCT_Blip* blip = FBlip->FA_Blip.get();
    // Brightness and contrast are two values of the same luminance effect. Without that effect
    // both are 0.
    int i = blip ? FindEffect(*blip, kEffectLum) : -1;
    return i < 0 ? 0
                 : static_cast<const dml::TCT_LuminanceEffect*>(blip->FA_Effects[i].Object.get())
                           ->FBright /
                       kWhole;
}

double TXLSDrwFillPicture::Contrast() const {
    const dml::TCT_Blip* blip = FBlip->FA_Blip.get();
    int i = blip ? FindEffect(*blip, kEffectLum) : -1;
    return i < 0 ? 0
                 : static_cast<const dml::TCT_LuminanceEffect*>(blip->FA_Effects[i].Object.get())
                           ->FContrast /
                       kWhole;
}

void TXLSDrwFillPicture::SetBrightness(double AValue) {
    SetLum(true, AValue);
}

void TXLSDrwFillPicture::SetContrast(double AValue) {
    SetLum(false, AValue);
}

void TXLSDrwFillPicture::SetLum(bool ABright, double AValue) {
    dml::TCT_Blip* blip = FBlip->Create_Blip();
    int i = FindEffect(*blip, kEffectLum);
    // The cast relies on FindEffect having matched the kind. A new effect is added only when there
    // is none, so setting the brightness keeps a contrast set earlier, and the reverse.
    auto* e = i >= 0 ? static_cast<dml::TCT_LuminanceEffect*>(blip->FA_Effects[i].Object.get())
                     : blip->Add_Lum();
    (ABright ? e->FBright : e->FContrast) = Round32(AValue * kWhole);
    // The effect goes only when both values are 0. Its index is looked up again because i is still
    // -1 when the effect was added just above.
    if (e->FBright == 0 && e->FContrast == 0)
        blip->FA_Effects.Delete(FindEffect(*blip, kEffectLum));
}

// --- fill choices ---

TXLSDrwFillChoice::TXLSDrwFillChoice(dml::TEG_FillProperties* AFillChoice,
                                     const TXc12ColorTables* ATheme)
    : FFillChoice(AFillChoice), FTheme(ATheme) {
    Wrap();
}

TXLSDrwFillChoice::~TXLSDrwFillChoice() = default;

void TXLSDrwFillChoice::Wrap() {
    // Chooses the wrapper from the element found. An empty choice counts as automatic, and so does
    // a fill of a kind that has no wrapper here.
    auto& f = *FFillChoice;
    if (auto* solid = f.Get_SolidFill())
        FFill = std::make_unique<TXLSDrwFillSolid>(solid, FTheme);
    else if (auto* grad = f.Get_GradFill())
        FFill = std::make_unique<TXLSDrwFillGradient>(grad, FTheme);
    else if (auto* blip = f.Get_BlipFill())
        FFill = std::make_unique<TXLSDrwFillPicture>(blip);
    else if (auto* none = f.Get_NoFill())
        FFill = std::make_unique<TXLSDrwFillNone>(none);
    else
        FFill = std::make_unique<TXLSDrwFillAutomatic>();
}

void TXLSDrwFillChoice::SetFillType(TXLSDrwFillType AValue) {
    // Choosing the present type again keeps the fill's settings and its wrapper. A real change
    // starts from a new element, and references got earlier from AsSolid or its siblings are no
    // longer valid.
    if (AValue == FillType()) return;
    // The wrapper points into the element about to be replaced, so it is dropped first.
    FFill.reset();
    auto& f = *FFillChoice;
    switch (AValue) {
    case xdftNone:
        f.Create_NoFill();
        break;
    case xdftSolid:
        f.Create_SolidFill();
        break;
    case xdftGradient:
        f.Create_GradFill();
        break;
    case xdftPicture:
        f.Create_BlipFill();
        break;
    case xdftAutomatic:
        // Automatic is stored as no fill element at all, which Wrap then recognises.
        f.Clear();
        break;
    }
    Wrap();
}

TXLSDrwFillNone& TXLSDrwFillChoice::AsNone() const {
    return FillAs<TXLSDrwFillNone>(*FFill, xdftNone, "Fill is not None Fill");
}

TXLSDrwFillSolid& TXLSDrwFillChoice::AsSolid() const {
    return FillAs<TXLSDrwFillSolid>(*FFill, xdftSolid, "Fill is not Solid Fill");
}

TXLSDrwFillGradient& TXLSDrwFillChoice::AsGradient() const {
    return FillAs<TXLSDrwFillGradient>(*FFill, xdftGradient, "Fill is not Gradient Fill");
}

TXLSDrwFillPicture& TXLSDrwFillChoice::AsPicture() const {
    return FillAs<TXLSDrwFillPicture>(*FFill, xdftPicture, "Fill is not Picture Fill");
}

std::uint32_t TXLSDrwFillChoice::RGB_(std::uint32_t ADefault) const {
    switch (FillType()) {
    case xdftNone:
        // Cannot be mistaken for a colour: AsRGB keeps to the lower 24 bits, and this value has
        // bits above them.
        return 0xFE000000;
    case xdftSolid:
        return static_cast<TXLSDrwFillSolid&>(*FFill).Color().AsRGB();
    default:
        // Gradient, picture and automatic fills have no single colour, so the caller's default
        // stands in for them.
        return ADefault;
    }
}

TXLSDrwLineFillChoice::TXLSDrwLineFillChoice(dml::TEG_FillProperties* AFillChoice,
                                             const TXc12ColorTables* ATheme)
    : FFillChoice(AFillChoice), FTheme(ATheme) {
    Wrap();
}

TXLSDrwLineFillChoice::~TXLSDrwLineFillChoice() = default;

void TXLSDrwLineFillChoice::Wrap() {
    // A line has no automatic or picture wrapper: whatever is neither solid nor gradient is made
    // into an explicit no-fill element, so wrapping alone can change the document.
    auto& f = *FFillChoice;
    if (auto* solid = f.Get_SolidFill())
        FFill = std::make_unique<TXLSDrwFillSolid>(solid, FTheme);
    else if (auto* grad = f.Get_GradFill())
        FFill = std::make_unique<TXLSDrwFillGradient>(grad, FTheme);
    else
        FFill = std::make_unique<TXLSDrwFillNone>(f.Create_NoFill());
}

void TXLSDrwLineFillChoice::SetFillType(TXLSDrwFillType AValue) {
    // Raised before anything is touched, so the line keeps its fill.
    if (AValue == xdftPicture) Fail("Lines can not have picture fill");
    // Mapped before the comparison, so asking for automatic on a line that already has no fill
    // does nothing.
    if (AValue == xdftAutomatic) AValue = xdftNone;
    if (AValue == FillType()) return;
    FFill.reset();
    auto& f = *FFillChoice;
    if (AValue == xdftSolid)
        f.Create_SolidFill();
    else if (AValue == xdftGradient)
        f.Create_GradFill();
    else
        f.Create_NoFill();
    Wrap();
}

TXLSDrwFillNone& TXLSDrwLineFillChoice::AsNone() const {
    return FillAs<TXLSDrwFillNone>(*FFill, xdftNone, "Fill is not No Fill");
}

TXLSDrwFillSolid& TXLSDrwLineFillChoice::AsSolid() const {
    return FillAs<TXLSDrwFillSolid>(*FFill, xdftSolid, "Fill is not Solid Fill");
}

TXLSDrwFillGradient& TXLSDrwLineFillChoice::AsGradient() const {
    return FillAs<TXLSDrwFillGradient>(*FFill, xdftGradient, "Fill is not Gradient Fill");
}

// --- lines ---

dml::TST_LineEndType TXLSDrwLineEndStyle::EndType() const {
    return FStyle->FType;
}
void TXLSDrwLineEndStyle::SetEndType(dml::TST_LineEndType AValue) {
    FStyle->FType = AValue;
}
dml::TST_LineEndWidth TXLSDrwLineEndStyle::Size() const {
    return FStyle->FW;
}
void TXLSDrwLineEndStyle::SetSize(dml::TST_LineEndWidth AValue) {
    FStyle->FW = AValue;
}
dml::TST_LineEndLength TXLSDrwLineEndStyle::Len() const {
    return FStyle->FLen;
}
void TXLSDrwLineEndStyle::SetLen(dml::TST_LineEndLength AValue) {
    FStyle->FLen = AValue;
}

TXLSDrwLineStyle::TXLSDrwLineStyle(dml::TCT_LineProperties* ALineStyle, bool AIsOpenLine,
                                   const TXc12ColorTables* ATheme)
    : FLineStyle(ALineStyle), FIsOpenLine(AIsOpenLine) {
    // A line set to no fill gets no wrapper. FFill then stays null and RGB_ returns its default.
    if (!FLineStyle->FA_EG_FillProperties.Get_NoFill())
        FFill = std::make_unique<TXLSDrwFillChoice>(&FLineStyle->FA_EG_FillProperties, ATheme);
}

TXLSDrwLineStyle::~TXLSDrwLineStyle() = default;

double TXLSDrwLineStyle::Width() const {
    // Widths are in points for the caller and in EMU in the file: 9525 is 0.75 points. A line
    // without a width reads as 0.
    return FLineStyle->FW.value_or(0) / kEmuPerPoint;
}

void TXLSDrwLineStyle::SetWidth(double AValue) {
    FLineStyle->FW = Round32(AValue * kEmuPerPoint);
}

dml::TST_CompoundLine TXLSDrwLineStyle::CompoundType() const {
    return FLineStyle->FCmpd;
}
void TXLSDrwLineStyle::SetCompoundType(dml::TST_CompoundLine AValue) {
    FLineStyle->FCmpd = AValue;
}
dml::TST_LineCap TXLSDrwLineStyle::CapType() const {
    return FLineStyle->FCap;
}
void TXLSDrwLineStyle::SetCapType(dml::TST_LineCap AValue) {
    FLineStyle->FCap = AValue;
}

dml::TST_PresetLineDashVal TXLSDrwLineStyle::DashType() const {
    const auto* dash = FLineStyle->FA_EG_LineDashProperties.Get_PrstDash();
    // A missing dash, or a value past the last known preset, reads as a solid line.
    return dash && dash->FVal <= dml::stpldvSysDashDotDot ? dash->FVal : dml::stpldvSolid;
}

void TXLSDrwLineStyle::SetDashType(dml::TST_PresetLineDashVal AValue) {
    FLineStyle->FA_EG_LineDashProperties.Create_PrstDash()->FVal = AValue;
}

TXLSDrwLineJoinType TXLSDrwLineStyle::JoinType() const {
    const auto& j = FLineStyle->FA_EG_LineJoinProperties;
    if (j.Get_Round()) return xdljtRound;
    if (j.Get_Bevel()) return xdljtBevel;
    if (j.Get_Miter()) return xdljtMiter;
    // None means that the file names no join at all, which is why setting it clears the choice
    // instead of creating an element.
    return xdljtNone;
}

void TXLSDrwLineStyle::SetJoinType(TXLSDrwLineJoinType AValue) {
    auto& j = FLineStyle->FA_EG_LineJoinProperties;
    switch (AValue) {
    case xdljtNone:
        j.Clear();
        break;
    case xdljtRound:
        j.Create_Round();
        break;
    case xdljtBevel:
        j.Create_Bevel();
        break;
    case xdljtMiter:
        j.Create_Miter();
        break;
    }
}

void TXLSDrwLineStyle::SetArrow(bool ABegin, bool AValue) {
    // Only an open line has ends to put arrows on. The lines made by TXLSDrwShapeProperies are not
    // open, so arrows are refused there.
    if (!FIsOpenLine) Fail("This line can not have arrows");
    std::unique_ptr<TXLSDrwLineEndStyle>& wrapper = ABegin ? FBeginArrow : FEndArrow;
    // Whether the wrapper exists is the record of whether the arrow is on, so repeating a setting
    // does nothing and keeps the arrow's type and size.
    if (AValue == (wrapper != nullptr)) return;
    if (AValue) {
        dml::TCT_LineEndProperties* end =
            ABegin ? FLineStyle->Create_HeadEnd() : FLineStyle->Create_TailEnd();
        wrapper = std::make_unique<TXLSDrwLineEndStyle>(end);
    } else {
        // The wrapper goes before the element it points at.
        wrapper.reset();
        if (ABegin)
            FLineStyle->Free_HeadEnd();
        else
            FLineStyle->Free_TailEnd();
    }
}

void TXLSDrwLineStyle::SetHasBeginArrow(bool AValue) {
    SetArrow(true, AValue);
}

void TXLSDrwLineStyle::SetHasEndArrow(bool AValue) {
    SetArrow(false, AValue);
}

std::uint32_t TXLSDrwLineStyle::RGB_(std::uint32_t ADefault) const {
    return FFill ? FFill->RGB_(ADefault) : ADefault;
}

// --- shape properties ---

TXLSDrwShapeProperies::TXLSDrwShapeProperies(dml::TCT_ShapeProperties* ASpPr,
                                             const TXc12ColorTables* ATheme)
    : FSpPr(ASpPr), FTheme(ATheme) {
    // Without a line element FLine stays null and the shape has no line until SetHasLine makes
    // one. The line is passed as not open.
    if (FSpPr->FA_Ln) FLine = std::make_unique<TXLSDrwLineStyle>(FSpPr->FA_Ln.get(), false, FTheme);
    FFill = std::make_unique<TXLSDrwFillChoice>(&FSpPr->FA_EG_FillProperties, FTheme);
}

TXLSDrwShapeProperies::TXLSDrwShapeProperies(std::unique_ptr<dml::TCT_ShapeProperties> ASpPr,
                                             const TXc12ColorTables* ATheme)
    : TXLSDrwShapeProperies(ASpPr.get(), ATheme) {
    // The delegated constructor has already wrapped the properties by raw pointer. Moving the
    // owner does not move the object, so those pointers stay good.
    FOwnedSpPr = std::move(ASpPr);
}

TXLSDrwShapeProperies::~TXLSDrwShapeProperies() {
    // The wrappers go before the properties they wrap.
    FLine.reset();
    FFill.reset();
}

bool TXLSDrwShapeProperies::Assigned() const {
    return FSpPr->CheckAssigned() > 0;
}

void TXLSDrwShapeProperies::SetHasLine(bool AValue) {
    // Turning on a line that is already there keeps its style. Turning it off deletes the element
    // with its width, dash and fill, so a later line starts afresh.
    if (AValue == HasLine()) return;
    if (AValue) {
        FLine = std::make_unique<TXLSDrwLineStyle>(FSpPr->Create_Ln(), false, FTheme);
    } else {
        FLine.reset();
        FSpPr->Free_Ln();
    }
}

} // namespace xls
