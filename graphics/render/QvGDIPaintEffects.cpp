// The painter's filter effects: an object's filter primitives turned into the surface's
// renderer-neutral effect chain, which the surface applies to what the object draws.
#include "graphics/foundation/QvGDIEffects.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDICoordObject.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIObject.h"
#include "graphics/model/QvGDIPaint.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// The least blur a filter's result is smoothed by, in user units: the largest standard deviation
// of its blurs when every primitive is a blur, an offset or a colour matrix and none has a
// region of its own (a region's edge is sharp); 0 when the result may hold sharp edges.
double FilterSoftness(const TQvGDIObjEffect& AFilter) {
    double softness = 0;
    for (int i = 0; i < AFilter.Count(); ++i) {
        const TQvGDIObjEffectItem* item = AFilter.Items(i);
        if (item->Coords()) return 0;
        switch (item->Type_()) {
        case qgoetGaussianBlur:
            softness = std::max(
                softness,
                static_cast<const TQvGDIObjEffectGaussianBlur*>(item)->StdDeviation->GetAsFloat());
            break;
        case qgoetColorMatrix:
        case qgoetOffset:
            break;
        default:
            return 0;
        }
    }
    return std::isfinite(softness) ? softness : 0;
}

constexpr int KMaxImageSide = 4096; // pixels of an object painted as a filter picture

using TResultMap = std::unordered_map<const TQvGDIObjEffectItem*, TQvGDIEffect*>;

const char* UnsupportedName(TQvGDIObjEffectType AType) {
    switch (AType) {
    case qgoetComponentTransfer:
    case qgoetFuncA:
    case qgoetFuncB:
    case qgoetFuncG:
    case qgoetFuncR:
        return "feComponentTransfer";
    case qgoetConvolveMatrix:
        return "feConvolveMatrix";
    case qgoetDisplacementMap:
        return "feDisplacementMap";
    case qgoetMerge:
        return "feMerge";
    case qgoetTurbulence:
        return "feTurbulence";
    default:
        return nullptr;
    }
}

// SVG's composite operators as composite modes with the first input as destination:
// in over in2, in in in2, ...
int CompositeMode(int32_t AOperator) {
    switch (AOperator) {
    case qgecoIn:
        return 3; // destination in
    case qgecoOut:
        return 5; // destination out
    case qgecoATop:
        return 7; // destination atop
    case qgecoXor:
        return 8;
    default:
        return 1; // destination over
    }
}

void AddShadow(TQvGDIEffects& AChain, const TQvGDIObjEffectShadow& AShadow) {
    TQvGDIEffect* node = AChain.AddShadow();
    node->AddProp(qgeptStandardDeviation, AShadow.StdDeviation->GetAsFloat());
    const double dx = AShadow.XSize->GetAsFloat(), dy = AShadow.YSize->GetAsFloat();
    const double opacity = AShadow.Opacity->GetAsFloat();
    const auto color = static_cast<uint32_t>(AShadow.Color->Value());
    if (AChain.Simplify()) {
        node->AddProp(qgeptOffset, dx, dy);
        node->AddPropColor(qgeptColor, color, 1.0);
        node->AddProp(qgeptAlphaAmplitude, opacity);
        return;
    }
    node->AddPropColor(qgeptColor, color, 1.0);
    if (std::fabs(opacity - 1) > 0.001)
        AChain.AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, opacity);
    TQvGDIEffect* shift = AChain.Add2DAffineTransform();
    shift->AddPropTranslate(dx, dy);
    AChain.AddComposite(shift, nullptr, false);
}

void AddColorMatrix(TQvGDIEffects& AChain, const TQvGDIObjEffectColorMatrix& AItem) {
    switch (AItem.MatrixType) {
    case qgoecmtSaturate:
        AChain.AddSaturation()->AddProp(qgeptSaturation, AItem.Value());
        break;
    case qgoecmtHueRotate:
        AChain.AddHueRotate()->AddProp(qgeptAngle, AItem.Value());
        break;
    case qgoecmtLuminanceToAlpha:
        AChain.AddLuminanceToAlpha();
        break;
    default: {
        TQvGDIEffect* node = AChain.AddColorMatrix();
        const TQvGDIValueMatrix& m = *AItem.Matrix;
        if (m.Rows() != 4 || m.Columns() != 5) break;
        TQvGDIEffectPropMatrix* prop = node->AddPropColorMatrix(qgeptColorMatrix, 4, 5);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                prop->SetValues(r, c, m.Values(r, c)->GetAsFloat());
        break;
    }
    }
}

void AddLighting(TQvGDIEffects& AChain, const TQvGDIObjEffectLighting& AItem) {
    TQvGDIEffect* node = nullptr;
    switch (AItem.Type_()) {
    case qgoetDistantDiffuse:
        node = AChain.AddDistantDiffuse();
        break;
    case qgoetDistantSpecular:
        node = AChain.AddDistantSpecular();
        break;
    case qgoetPointDiffuse:
        node = AChain.AddPointDiffuse();
        break;
    case qgoetPointSpecular:
        node = AChain.AddPointSpecular();
        break;
    case qgoetSpotDiffuse:
        node = AChain.AddSpotDiffuse();
        break;
    default:
        node = AChain.AddSpotSpecular();
        break;
    }
    if (AItem.IsDistant()) {
        node->AddProp(qgeptAzimuth, AItem.Azimuth->GetAsFloat());
        node->AddProp(qgeptElevation, AItem.Elevation->GetAsFloat());
    } else {
        const TQvGDIValue3dPoint& p = *AItem.LightPos;
        node->AddProp(qgeptLightPosition, p.X()->GetAsFloat(), p.Y()->GetAsFloat(),
                      p.Z()->GetAsFloat());
    }
    if (AItem.IsSpot()) {
        const TQvGDIValue3dPoint& p = *AItem.PointsAt;
        node->AddProp(qgeptPointsAt, p.X()->GetAsFloat(), p.Y()->GetAsFloat(), p.Z()->GetAsFloat());
        if (AItem.ConeAngle->GetAssigned())
            node->AddProp(qgeptLimitingConeAngle, AItem.ConeAngle->GetAsFloat());
    }
    if (AItem.IsSpecular()) node->AddProp(qgeptSpecularExponent, AItem.Exponent->GetAsFloat());
    // The lighting set-up.
    node->AddProp(qgeptConstant, AItem.Constant->GetAsFloat());
    node->AddProp(qgeptSurfaceScale, AItem.SurfaceScale->GetAsFloat());
    node->AddPropColor(qgeptColor, static_cast<uint32_t>(AItem.Color->Value()), 1.0);
    node->AddProp(qgeptKernelUnitLength, AItem.KernelUnitLength->X()->GetAsFloat(),
                  AItem.KernelUnitLength->Y()->GetAsFloat());
}

} // namespace

// Every primitive's result is registered, so a later primitive finds any earlier one as its
// input; a primitive without an input takes the result before it (the reader links it). A
// filter holding a kind the chain cannot express is reported once and the object is drawn
// without its filter (an object never vanishes for its filter).
bool TQvGDIPaintObjects::ApplyEffect(TQvGDIObject* AObject) {
    const TQvGDIObjEffect* filter = AObject->Effect();
    TQvGDIEffects* chain = FGDI->Effects();
    // Pictures painted for this filter are taken by its nodes or dropped, whatever happens.
    struct TDropImages {
        TQvGDIPaintObjects& Self;
        const TQvGDIObjEffect* Filter;
        ~TDropImages() {
            for (int i = 0; Filter && !Self.FEffectImages.empty() && i < Filter->Count(); ++i)
                Self.FEffectImages.erase(Filter->Items(i));
        }
    } drop{*this, filter};
    if (!filter || !chain || !FGDI->UseEffects() || filter->Count() == 0) return false;
    for (int i = 0; i < filter->Count(); ++i)
        if (const char* name = UnsupportedName(filter->Items(i)->Type_())) {
            ReportSkipped(AObject, qpsFilterPrimitive, std::string("filter primitive ") + name);
            return false;
        }
    const TQvGDIRectF saved = FCoords;
    bool pushed = false;
    try {
        TResultMap results;
        for (int i = 0; i < filter->Count(); ++i) {
            const TQvGDIObjEffectItem* item = filter->Items(i);
            if (item->Coords() && !pushed) {
                // Region percentages refer to the object's bounds.
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                if (AObject->GetBounds(x1, y1, x2, y2)) FCoords = {x1, y1, x2 - x1, y2 - y1};
                pushed = true;
            }
            if (item->Type_() == qgoetImage) { // placed in its own region, no crop
                results[item] =
                    AddEffectImage(AObject, static_cast<const TQvGDIObjEffectImage&>(*item));
                continue;
            }
            TQvGDIEffect* node = AddEffectNode(*item, results);
            if (!node) continue;
            if (const TQvGDIValueRect* r = item->Coords(); r && item->Type_() != qgoetTile) {
                const double x = GetX(r->X()), y = GetY(r->Y());
                TQvGDIEffect* crop = chain->AddCrop();
                crop->AddProp(qgeptRect, x, y, x + GetWidth(r->Width()),
                              y + GetHeight(r->Height()));
                node = crop;
            }
            results[item] = node;
        }
    } catch (...) {
        FCoords = saved;
        chain->Clear();
        throw;
    }
    FCoords = saved;
    return chain->Count() > 0;
}

// The chain's node standing for the primitive's result; nullptr when it adds none.
TQvGDIEffect* TQvGDIPaintObjects::AddEffectNode(
    const TQvGDIObjEffectItem& AItem,
    const std::unordered_map<const TQvGDIObjEffectItem*, TQvGDIEffect*>& AResults) {
    TQvGDIEffects& chain = *FGDI->Effects();
    auto input = [&](const TQvGDIObjEffectItem* AInput) -> TQvGDIEffect* {
        auto it = AInput ? AResults.find(AInput) : AResults.end();
        return it == AResults.end() ? nullptr : it->second;
    };
    switch (AItem.Type_()) {
    case qgoetBlend: {
        auto& blend = static_cast<const TQvGDIObjEffectBlend&>(AItem);
        TQvGDIEffect* in1 = input(blend.Input1);
        TQvGDIEffect* in2 = input(blend.Input2);
        const int32_t mode = blend.Mode->Value();
        if (mode == 0) {
            TQvGDIEffect* node = chain.AddComposite(in1, in2, false);
            node->AddProp(qgeptCompositeMode, int32_t(1));
            return node;
        }
        TQvGDIEffect* node = chain.AddBlend(in1, in2);
        if (mode >= 1 && mode <= 4)
            node->AddProp(static_cast<TQvGDIEffectPropBlendModeType>(mode - 1));
        return node;
    }
    case qgoetCompositeOp: {
        auto& comp = static_cast<const TQvGDIObjEffectCompositeOp&>(AItem);
        TQvGDIEffect* node = chain.AddComposite(input(comp.Input1), input(comp.Input2), false);
        node->AddProp(qgeptCompositeMode, int32_t(CompositeMode(comp.Operator_->Value())));
        return node;
    }
    case qgoetCompositeArithmetic: {
        auto& comp = static_cast<const TQvGDIObjEffectCompositeArithmetic&>(AItem);
        TQvGDIEffect* in1 = input(comp.Input1);
        TQvGDIEffect* in2 = input(comp.Input2);
        if (comp.IsDouble) in2 = chain.AddComposite(in1, in2, false);
        TQvGDIEffect* node = chain.AddComposite(in1, in2, true);
        node->AddProp(qgeptArithmeticCoefficients, comp.K1->GetAsFloat(), comp.K2->GetAsFloat(),
                      comp.K3->GetAsFloat(), comp.K4->GetAsFloat());
        return node;
    }
    case qgoetColorMatrix:
        AddColorMatrix(chain, static_cast<const TQvGDIObjEffectColorMatrix&>(AItem));
        return chain.Last();
    case qgoetDistantDiffuse:
    case qgoetDistantSpecular:
    case qgoetPointDiffuse:
    case qgoetPointSpecular:
    case qgoetSpotDiffuse:
    case qgoetSpotSpecular:
        AddLighting(chain, static_cast<const TQvGDIObjEffectLighting&>(AItem));
        return chain.Last();
    case qgoetFlood: {
        auto& flood = static_cast<const TQvGDIObjEffectFlood&>(AItem);
        TQvGDIEffect* node = chain.AddFlood();
        node->AddPropColor(qgeptColor, static_cast<uint32_t>(flood.Color->Value()),
                           std::clamp(flood.Opacity->GetAsFloat(), 0.0, 1.0));
        return node;
    }
    case qgoetGaussianBlur: {
        TQvGDIEffect* node = chain.AddGaussianBlur();
        node->AddProp(
            qgeptStandardDeviation,
            static_cast<const TQvGDIObjEffectGaussianBlur&>(AItem).StdDeviation->GetAsFloat());
        return node;
    }
    case qgoetMorphology: {
        auto& morph = static_cast<const TQvGDIObjEffectMorphology&>(AItem);
        TQvGDIEffect* node = chain.AddMorphology();
        const double radius = morph.Radius->GetAsFloat();
        node->AddProp(qgeptWidth, radius);
        node->AddProp(qgeptHeight, radius);
        node->AddProp(qgeptMorphologyMode, morph.Dilate->GetAsBoolean());
        return node;
    }
    case qgoetOffset: { // its own node, so that it also moves the drawing when it comes first
        auto& offset = static_cast<const TQvGDIObjEffectOffset&>(AItem);
        TQvGDIEffect* node = chain.Add2DAffineTransform();
        node->AddPropTranslate(offset.Dx->GetAsFloat(), offset.Dy->GetAsFloat());
        return node;
    }
    case qgoetShadow:
        AddShadow(chain, static_cast<const TQvGDIObjEffectShadow&>(AItem));
        return chain.Last();
    case qgoetTile: {
        TQvGDIEffect* node = chain.AddTile();
        if (const TQvGDIValueRect* r = AItem.Coords()) {
            const double x = r->X()->GetAsFloat(), y = r->Y()->GetAsFloat();
            node->AddProp(qgeptRect, x, y, x + r->Width()->GetAsFloat(),
                          y + r->Height()->GetAsFloat());
        }
        return node;
    }
    default:
        return nullptr;
    }
}

TQvGDIRectF TQvGDIPaintObjects::EffectImageRegion(TQvGDIObject* AObject,
                                                  const TQvGDIObjEffectImage& AItem) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool bounded = AObject->GetBounds(x1, y1, x2, y2);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const TQvGDIRectF box{x1, y1, x2 - x1, y2 - y1};
    const TQvGDIRectF region{box.X - box.Width / 10, box.Y - box.Height / 10, box.Width * 1.2,
                             box.Height * 1.2};
    const TQvGDIValueRect* r = AItem.Coords();
    if (!r) return region;
    const TQvGDIRectF saved = FCoords;
    if (bounded) FCoords = box; // percentages refer to the bounds
    auto own = [&](int ASide) { return !(AItem.RegionDefaults & (1u << ASide)); };
    const TQvGDIRectF result{own(0) ? GetX(r->X()) : region.X, own(1) ? GetY(r->Y()) : region.Y,
                             own(2) ? GetWidth(r->Width()) : region.Width,
                             own(3) ? GetHeight(r->Height()) : region.Height};
    FCoords = saved;
    return result;
}

// Each object a filter of the object shows is painted alone (with its own paint, not what the
// object inherits) into a bitmap covering its primitive's region at the surface's scale. An
// object that is being painted already (the object itself, one that shows it) is left out.
void TQvGDIPaintObjects::PaintEffectImages(TQvGDIObject* AObject) {
    const TQvGDIObjEffect* filter = AObject->Effect();
    const TQvGDIManager* manager = FManager ? FManager : AObject->Manager();
    if (!filter || !manager || !FGDI->UseEffects() || !FGDI->Effects()) return;
    for (int i = 0; i < filter->Count(); ++i) {
        if (filter->Items(i)->Type_() != qgoetImage) continue;
        auto& item = static_cast<const TQvGDIObjEffectImage&>(*filter->Items(i));
        const std::string id = item.RefId();
        TQvGDIObject* ref = id.empty() ? nullptr : manager->Find(id);
        if (!ref || ref == AObject || IsActive(ref) || IsActive(AObject)) continue;
        const TQvGDIRectF region = EffectImageRegion(AObject, item);
        if (!(region.Width > 0 && region.Height > 0)) continue;
        double scale = 1;
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing())
            scale = std::max(std::fabs(m->ScaleX()), std::fabs(m->ScaleY()));
        if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
        scale = std::min(scale, KMaxImageSide / std::max(region.Width, region.Height));
        const int w = std::max(1, int(std::ceil(region.Width * scale)));
        const int h = std::max(1, int(std::ceil(region.Height * scale)));
        std::shared_ptr<TQvGDIBitmap> bitmap = FGDI->CreateBitmap(w, h, false);
        if (!bitmap) return; // a surface without bitmaps
        auto fills = std::move(FFillStack);
        auto fonts = std::move(FFontStack);
        auto strokes = std::move(FStrokeStack);
        FFillStack.clear();
        FFontStack.clear();
        FStrokeStack.clear();
        FGDI->SetBitmapTarget(bitmap.get());
        PushMatrix();
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) {
            m->Identity();
            m->Scale(w / region.Width, h / region.Height);
            m->Translate(-region.X, -region.Y);
        }
        FActiveRefs.push_back(AObject);
        auto end = [&] {
            FActiveRefs.pop_back();
            PopMatrix();
            FGDI->SetBitmapTarget(nullptr);
            FFillStack = std::move(fills);
            FFontStack = std::move(fonts);
            FStrokeStack = std::move(strokes);
        };
        try {
            DoObject(ref, true);
        } catch (...) {
            end();
            throw;
        }
        end();
        FEffectImages[&item] = std::move(bitmap);
    }
}

// The picture as a bitmap-source node: the bitmap, where it goes (InputRect) and the region
// that clips it (Rect), in user space. A picture that cannot be shown is a transparent result.
TQvGDIEffect* TQvGDIPaintObjects::AddEffectImage(TQvGDIObject* AObject,
                                                 const TQvGDIObjEffectImage& AItem) {
    const TQvGDIRectF region = EffectImageRegion(AObject, AItem);
    TQvGDIRectF place = region;
    std::shared_ptr<TQvGDIBitmap> bitmap;
    if (!AItem.RefId().empty()) {
        if (auto it = FEffectImages.find(&AItem); it != FEffectImages.end()) {
            bitmap = std::move(it->second);
            FEffectImages.erase(it);
        }
    } else if (AItem.Bitmap && !QvGDIBitmapServices().Info) {
        bitmap = AItem.Bitmap; // its size unknown here: stretched to the region
    } else if (AItem.Bitmap) {
        int32_t w = 0, h = 0;
        std::string name;
        QvGDIBitmapServices().Info(*AItem.Bitmap, w, h, name);
        if (w > 0 && h > 0) {
            bitmap = AItem.Bitmap;
            const std::string align = !AItem.PreserveAspectRatio.empty() ? AItem.PreserveAspectRatio
                                      : AItem.PreserveAspect->GetAsBoolean() ? "xMidYMid meet"
                                                                             : "none";
            if (align.find("none") == std::string::npos)
                place = AspectFit({0, 0, double(w) / h, 1}, region, align);
        }
    }
    if (!bitmap) {
        const std::string& name = AItem.ImageName;
        ReportSkipped(AObject, qpsFilterImage,
                      "filter image \"" + (name.starts_with("data:") ? "data URL" : name) + "\"");
    }
    TQvGDIEffect* node = FGDI->Effects()->AddBitmapSource();
    node->AddPropBitmap(qgeptBitmap, std::move(bitmap));
    node->AddProp(qgeptInputRect, place.X, place.Y, place.X + place.Width, place.Y + place.Height);
    node->AddProp(qgeptRect, region.X, region.Y, region.X + region.Width, region.Y + region.Height);
    return node;
}

// ---- Filters and layers as images ----------------------------------------------------------

bool TQvGDIPaintObjects::NeedsImage(TQvGDIObject* AObject, double ALayerOpacity) const {
    if (const TQvGDIObjEffect* filter = AObject->Effect(); filter && filter->Count() > 0)
        return true;
    if (!(ALayerOpacity < 1)) return false;
    // One child fades alike through its own paints; several may overlap.
    const auto* group = dynamic_cast<const TQvGDIGroupObject*>(AObject);
    return !group || group->Count() > 1 || AObject->Type() == qgotUse;
}

// The object's drawing as an image of the part of the surface it covers (its drawn bounds
// with the filter's region round them, within the surface's area). An image over the bound of
// layer pixels takes a lower resolution. A drawing that reaches past a side where the bounds cut
// the area is painted again over the whole area: nothing of it is lost to bounds that were short.
bool TQvGDIPaintObjects::PaintAsImage(TQvGDIObject* AObject, const std::function<void()>& ABody) {
    TQvGDIRasterPlacement place;
    if (!FGDI->RasterPlacement(place)) return false;
    // A smooth result needs few pixels (a clip path's edge, drawn inside, stays sharp).
    if (const TQvGDIObjEffect* filter = AObject->Effect(); filter && !AObject->ClipPath())
        if (const double soft =
                FilterSoftness(*filter) * std::sqrt(std::fabs(place.Matrix.Determinant()));
            soft > 0)
            place.EffectPixelsPerUnit =
                std::min(place.EffectPixelsPerUnit, KQvGDISoftPixels / soft);
    TQvGDIRectF area = place.Area;
    const int cut = LayerArea(AObject, place, area);
    if (cut < 0) return true; // none of it on the surface
    int beyond = 0;
    std::shared_ptr<TQvGDIBitmap> bitmap = RasterImage(place, area, ABody, beyond);
    if (bitmap && (beyond & cut)) {
        area = place.Area;
        bitmap = RasterImage(place, area, ABody, beyond);
    }
    if (!bitmap) {
        ReportSkipped(AObject, qpsEffectImage, "filters and group opacity (no raster image)");
        return false;
    }
    TQvGDIMatrixAbs* m = FGDI->MatrixDrawing();
    if (m) {
        m->Push();
        m->Identity();
    }
    FGDI->DrawBitmap(bitmap.get(), area.X, area.Y, area.Width, area.Height, 1);
    FGDI->ReleaseBitmap(bitmap.get());
    if (m) m->Pop();
    return true;
}

std::shared_ptr<TQvGDIBitmap> TQvGDIPaintObjects::RasterImage(const TQvGDIRasterPlacement& APlace,
                                                              TQvGDIRectF& AArea,
                                                              const std::function<void()>& ABody,
                                                              int& ABeyond) {
    // Whole pixels from the surface's origin on, at most two more a side than the area holds;
    // over the bound, fewer a unit: s solves (W s + 2) (H s + 2) = the bound.
    const double aw = AArea.Width, ah = AArea.Height, sides = aw + ah;
    double s = APlace.EffectPixelsPerUnit;
    if ((aw * s + 2) * (ah * s + 2) > KQvGDIMaxLayerPixels && aw * ah > 0)
        s = (std::sqrt(sides * sides + aw * ah * (KQvGDIMaxLayerPixels - 4)) - sides) / (aw * ah);
    const double x1 = std::floor(AArea.X * s), y1 = std::floor(AArea.Y * s);
    const double w = std::ceil(AArea.X2() * s) - x1, h = std::ceil(AArea.Y2() * s) - y1;
    const TQvGDIRasterServices& raster = QvGDIRasterServices();
    std::shared_ptr<TQvGDIBitmap> bitmap;
    if (w >= 1 && h >= 1 && w * h <= KQvGDIMaxLayerPixels)
        bitmap = raster.CreateBitmap(int(w), int(h));
    std::unique_ptr<TQVGDIPlus> surface = bitmap ? raster.MakeSurface(bitmap.get()) : nullptr;
    if (!surface) return nullptr;
    AArea = {x1 / s, y1 / s, w / s, h / s};
    TQVGDIPlus* const vector = FGDI;
    FGDI = surface.get();
    FGDI->BeginPaint(0, 0, w, h, false);
    try {
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) {
            const TQvGDIAffine& a = APlace.Matrix;
            m->Identity();
            m->Scale(s, s);
            m->Translate(-AArea.X, -AArea.Y);
            m->Matrix(a.A, a.B, a.C, a.D, a.E, a.F);
        }
        ABody();
    } catch (...) {
        FGDI->EndPaint();
        FGDI = vector;
        throw;
    }
    FGDI->EndPaint();
    ABeyond = FGDI->DrawnBeyond();
    surface.reset(); // the bitmap is complete once its surface is gone
    FGDI = vector;
    return bitmap;
}

// ---- Where a layer's drawing lies ------------------------------------------------------------

namespace {

constexpr int KHintSteps = 4096; // objects one hint may visit before it gives up

// How far, in user units, a filter's blurs, shadows, offsets and dilations may carry a drawing.
double FilterReach(const TQvGDIObjEffect& AFilter) {
    double reach = 0;
    for (int i = 0; i < AFilter.Count(); ++i) {
        const TQvGDIObjEffectItem* item = AFilter.Items(i);
        double r = 0;
        switch (item->Type_()) {
        case qgoetGaussianBlur:
            r = 3 *
                static_cast<const TQvGDIObjEffectGaussianBlur*>(item)->StdDeviation->GetAsFloat();
            break;
        case qgoetShadow: {
            auto* shadow = static_cast<const TQvGDIObjEffectShadow*>(item);
            r = 3 * shadow->StdDeviation->GetAsFloat() +
                std::max(std::fabs(shadow->XSize->GetAsFloat()),
                         std::fabs(shadow->YSize->GetAsFloat()));
            break;
        }
        case qgoetOffset: {
            auto* offset = static_cast<const TQvGDIObjEffectOffset*>(item);
            r = std::max(std::fabs(offset->Dx->GetAsFloat()), std::fabs(offset->Dy->GetAsFloat()));
            break;
        }
        case qgoetMorphology:
            r = std::fabs(
                static_cast<const TQvGDIObjEffectMorphology*>(item)->Radius->GetAsFloat());
            break;
        default:
            break;
        }
        if (std::isfinite(r)) reach += std::fabs(r);
    }
    return reach;
}

void Unite(TQvGDIRectF& ABox, bool& AAny, double AX1, double AY1, double AX2, double AY2) {
    if (!(AX1 <= AX2) || !(AY1 <= AY2)) return; // empty, or not a number
    if (AAny) {
        AX1 = std::min(AX1, ABox.X), AY1 = std::min(AY1, ABox.Y);
        AX2 = std::max(AX2, ABox.X2()), AY2 = std::max(AY2, ABox.Y2());
    }
    ABox.Assign(AX1, AY1, AX2, AY2);
    AAny = true;
}

} // namespace

void TQvGDIPaintObjects::HintEffects(TQvGDIObject* AObject) {
    TQvGDIRectF box;
    int steps = KHintSteps;
    if (DrawnBounds(AObject, FStrokeStack.empty() ? nullptr : FStrokeStack.back(), box, steps))
        FGDI->HintEffects(box.X, box.Y, box.X2(), box.Y2());
}

// Hinted before DoGroupBegin fits the root's view box: its content is placed here by hand.
void TQvGDIPaintObjects::HintRootEffects(TQvGDIGroupObject* ARoot) {
    TQvGDIRectF box;
    int steps = KHintSteps;
    if (ChildrenBounds(ARoot, ARoot->Stroke()->Assigned() ? ARoot->Stroke() : nullptr, box,
                       steps) &&
        (!dynamic_cast<TQvGDIViewBoxObject*>(ARoot) ||
         PlaceViewBox(static_cast<TQvGDIViewBoxObject*>(ARoot), box)))
        FGDI->HintEffects(box.X, box.Y, box.X2(), box.Y2());
}

// The surface area AObject's image needs: its drawn bounds on the surface grown by what its
// filter may add (the default filter region's tenth, or how far blurs, shadows, offsets and
// dilations carry it) and a few pixels for antialiased edges, within AArea. The sides of AArea
// that this cuts (1 left, 2 top, 4 right, 8 bottom), 0 with bounds unknown (AArea unchanged),
// -1 when the drawing lies off the surface.
int TQvGDIPaintObjects::LayerArea(TQvGDIObject* AObject, const TQvGDIRasterPlacement& APlace,
                                  TQvGDIRectF& AArea) {
    TQvGDIRectF box;
    int steps = KHintSteps;
    if (!DrawnBounds(AObject, FStrokeStack.empty() ? nullptr : FStrokeStack.back(), box, steps))
        return 0;
    if (AObject->Type() == qgotUse) { // drawn after the use's x and y
        auto* use = static_cast<TQvGDIUseObject*>(AObject);
        box.Offset(GetX(use->GetCoordX(0)), GetY(use->GetCoordY(0)));
    }
    const TQvGDIAffine& a = APlace.Matrix;
    const TQvGDIPointF corners[] = {a.Map(box.X, box.Y), a.Map(box.X2(), box.Y),
                                    a.Map(box.X, box.Y2()), a.Map(box.X2(), box.Y2())};
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (const TQvGDIPointF& p : corners) {
        x1 = std::min(x1, p.X), y1 = std::min(y1, p.Y);
        x2 = std::max(x2, p.X), y2 = std::max(y2, p.Y);
    }
    double grow = 0;
    if (const TQvGDIObjEffect* filter = AObject->Effect(); filter && filter->Count() > 0)
        grow = std::max({(x2 - x1) / 10, (y2 - y1) / 10,
                         FilterReach(*filter) * std::sqrt(std::fabs(a.Determinant()))});
    x1 -= grow, y1 -= grow, x2 += grow, y2 += grow;
    // Three pixels at the resolution the image will have.
    const double s = std::min(APlace.EffectPixelsPerUnit,
                              std::sqrt(KQvGDIMaxLayerPixels / ((x2 - x1) * (y2 - y1))));
    const double pad = 3 / std::max(s, 1e-9);
    x1 -= pad, y1 -= pad, x2 += pad, y2 += pad;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return 0;
    const TQvGDIRectF& all = AArea;
    const int cut = (x1 > all.X ? 1 : 0) | (y1 > all.Y ? 2 : 0) | (x2 < all.X2() ? 4 : 0) |
                    (y2 < all.Y2() ? 8 : 0);
    x1 = std::max(x1, all.X), y1 = std::max(y1, all.Y);
    x2 = std::min(x2, all.X2()), y2 = std::min(y2, all.Y2());
    if (!(x1 < x2) || !(y1 < y2)) return -1;
    AArea.Assign(x1, y1, x2, y2);
    return cut;
}

bool TQvGDIPaintObjects::DrawnBounds(TQvGDIObject* AObject, const TQvGDIStroke* AInherited,
                                     TQvGDIRectF& ABox, int& ASteps) {
    if (--ASteps < 0) return false;
    switch (AObject->Type()) {
    case qgotUse:
        return UseBounds(static_cast<TQvGDIUseObject*>(AObject), AInherited, ABox, ASteps);
    case qgotGroup:
    case qgotClipRect: {
        auto* group = static_cast<TQvGDIGroupObject*>(AObject);
        return ChildrenBounds(group, group->Stroke()->Assigned() ? group->Stroke() : AInherited,
                              ABox, ASteps);
    }
    case qgotSvg:
    case qgotSymbol: {
        auto* group = static_cast<TQvGDIViewBoxObject*>(AObject);
        return ChildrenBounds(group, group->Stroke()->Assigned() ? group->Stroke() : AInherited,
                              ABox, ASteps) &&
               PlaceViewBox(group, ABox);
    }
    default:
        return ShapeBounds(AObject, AInherited, ABox);
    }
}

// A use draws the object it shows through that object's transforms, in the space its own x
// and y lead to; a document or symbol it shows takes the use's width and height.
bool TQvGDIPaintObjects::UseBounds(TQvGDIUseObject* AUse, const TQvGDIStroke* AInherited,
                                   TQvGDIRectF& ABox, int& ASteps) {
    TQvGDIObject* ref = AUse->InstObj() ? AUse->InstObj() : AUse->RefObj();
    if (!ref) return false;
    const bool saved = FHasUseViewport;
    const TQvGDIRectF savedPort = FUseViewport;
    SetUseViewport(AUse, ref);
    const bool known =
        DrawnBounds(ref, AUse->Stroke()->Assigned() ? AUse->Stroke() : AInherited, ABox, ASteps);
    FHasUseViewport = saved, FUseViewport = savedPort;
    return known && PlaceChild(ref, ABox);
}

// The union of the visible children's drawings through their transforms; children of no
// extent add nothing.
bool TQvGDIPaintObjects::ChildrenBounds(TQvGDIGroupObject* AGroup, const TQvGDIStroke* AInherited,
                                        TQvGDIRectF& ABox, int& ASteps) {
    bool any = false;
    for (int i = 0; i < AGroup->Count(); ++i) {
        TQvGDIObject* child = AGroup->GetItems(i);
        if (!child->Visible()->GetAsBoolean()) continue;
        TQvGDIRectF box;
        const bool known = DrawnBounds(child, AInherited, box, ASteps);
        if (ASteps < 0) return false;
        if (known && PlaceChild(child, box)) Unite(ABox, any, box.X, box.Y, box.X2(), box.Y2());
    }
    return any;
}

// From where AChild draws (a use: after its x and y) to its parent's user space.
bool TQvGDIPaintObjects::PlaceChild(TQvGDIObject* AChild, TQvGDIRectF& ABox) const {
    double x1 = ABox.X, y1 = ABox.Y, x2 = ABox.X2(), y2 = ABox.Y2();
    if (AChild->Type() == qgotUse) {
        auto* use = static_cast<TQvGDIUseObject*>(AChild);
        const double dx = GetX(use->GetCoordX(0)), dy = GetY(use->GetCoordY(0));
        x1 += dx, x2 += dx, y1 += dy, y2 += dy;
    }
    if (AChild->Transforms() && AChild->Transforms()->Count() > 0)
        ApplyMatrix(AChild->Transforms()->AsMatrix(), x1, y1, x2, y2);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    ABox.Assign(x1, y1, x2, y2);
    return true;
}

// A shape's bounds grown by what its stroke and markers reach: a miter join twice the width at
// the default limit (more at a higher one), a marker the farthest corner of its clipped box.
bool TQvGDIPaintObjects::ShapeBounds(TQvGDIObject* AObject, const TQvGDIStroke* AInherited,
                                     TQvGDIRectF& ABox) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!AObject->GetBounds(x1, y1, x2, y2) || !(x1 <= x2) || !(y1 <= y2)) return false;
    double grow = 0;
    if (auto* stroked = dynamic_cast<TQvGDIStrokeObject*>(AObject)) {
        double width = 1, limit = 4;
        for (const TQvGDIStroke* s :
             {AInherited, static_cast<const TQvGDIStroke*>(stroked->Stroke())}) {
            if (!s) continue;
            width = std::max(width, std::fabs(s->Width()->GetAsFloat()));
            if (s->Line()) limit = std::max(limit, s->Line()->MiterLimit()->GetAsFloat());
        }
        grow = width * std::max(1.0, limit / 2);
    }
    if (auto* marked = dynamic_cast<TQvGDIMarkerObject*>(AObject); marked && marked->HasMarker())
        for (TQvGDIMarkerDefObject* def :
             {marked->FMarkerStart, marked->FMarkerMid, marked->FMarkerEnd})
            grow = std::max(grow, MarkerReach(marked, def, AInherited));
    if (!std::isfinite(grow)) return false;
    ABox.Assign(x1 - grow, y1 - grow, x2 + grow, y2 + grow);
    return true;
}
