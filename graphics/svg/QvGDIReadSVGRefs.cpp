// What connects objects with definitions: filter primitives, the markers of lines and paths,
// gradient inheritance through "href", and references by id resolved after the walk ("use",
// "textPath", gauge pointers).
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/svg/QvGDIKindCast.h"
#include "graphics/svg/QvGDIReadSVG.h"

// ---- Filters ---------------------------------------------------------------------------------

namespace {

TQvGDIObjEffectType LightKind(TSVGObjectType ALighting, TSVGObjectType ALight, bool& AOk) {
    bool specular = ALighting == sotFeSpecularLighting;
    AOk = ALighting == sotFeDiffuseLighting || specular;
    switch (ALight) {
    case sotFeDistantLight:
        return specular ? qgoetDistantSpecular : qgoetDistantDiffuse;
    case sotFePointLight:
        return specular ? qgoetPointSpecular : qgoetPointDiffuse;
    default:
        return specular ? qgoetSpotSpecular : qgoetSpotDiffuse;
    }
}

// Numbers of a list separated by blanks or commas.
int CountNumbers(std::string_view AText) {
    int count = 0;
    bool inNumber = false;
    for (char c : AText) {
        const bool separator = c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
        if (!separator && !inNumber) ++count;
        inNumber = !separator;
    }
    return count;
}

} // namespace

const std::string& TQvGDIReadSVG::GetCurrAttribute(TSVGAttributeType AAttr) const {
    static const std::string empty;
    for (const TSVGAttribute& a : FCurrAttrs)
        if (a.Attr == AAttr) return a.Val;
    return empty;
}

// The attributes of the enclosing lighting element, kept when it began.
void TQvGDIReadSVG::DoLighting(TQvGDIValues* ALight) {
    auto* light = static_cast<TQvGDIObjEffectLighting*>(ALight);
    DoValue(light->SurfaceScale, GetCurrAttribute(satSurfaceScale));
    DoValue(light->Constant, GetCurrAttribute(satConstant));
    DoColor(light->Color, GetCurrAttribute(satLightingColor));
    const std::string& kernel = GetCurrAttribute(satKernelUnitLength);
    DoValue(light->KernelUnitLength->X(), kernel);
    DoValue(light->KernelUnitLength->Y(), kernel);
    light->SetId(GetCurrAttribute(satResult));
    light->In = GetCurrAttribute(satIn);
}

// Without "in" (or naming no earlier result) a primitive takes the result of the one before it
// (APrevious, -1 for none), the drawing for the first; the standard inputs ("SourceGraphic" ...)
// take the drawing.
TQvGDIObjEffectItem* TQvGDIReadSVG::FilterInput(TElement* AEl, TSVGAttributeType AAttr,
                                                int APrevious) const {
    const std::string_view name = AEl->AttributeValue(AAttr);
    if (name.starts_with("Source") || name.starts_with("Background") || name.ends_with("Paint"))
        return nullptr;
    TQvGDIObjEffectItem* named =
        AEl->HasAttribute(AAttr) ? FCurrFilter->Find(std::string(name)) : nullptr;
    if (named) return named;
    return APrevious >= 0 ? FCurrFilter->Items(APrevious) : nullptr;
}

// One primitive of the filter being read: the record of its kind, then the result name, the
// inputs and the region that every kind has; a lighting element and its light make one record.
void TQvGDIReadSVG::DoFilter(TElement* AEl) {
    TQvGDIObjEffect* f = FCurrFilter;
    const int previous = f->Count() - 1;
    TQvGDIObjEffectItem* item = nullptr;
    switch (AEl->Type_()) {
    case setFeBlend:
        item = DoFilterBlend(AEl, previous);
        break;
    case setFeColorMatrix:
        item = DoFilterColorMatrix(AEl);
        break;
    case sotFeComposite:
        item = DoFilterComposite(AEl, previous);
        break;
    case sotFeDiffuseLighting:
    case sotFeSpecularLighting:
        FCurrObjectType = AEl->Type_();
        FCurrAttrs.clear();
        for (TSVGAttributeType a : AEl->Attributes())
            if (a != satUnknown) FCurrAttrs.push_back({a, std::string(AEl->AttributeValue(a))});
        return;
    case sotFeDistantLight:
    case sotFePointLight:
    case sotFeSpotLight:
        DoFilterLight(AEl);
        return; // a light gets no region
    case sotFeDropShadow:
        item = DoFilterShadow(AEl);
        break;
    case sotFeFlood: {
        auto* fl = f->AddFlood(nullptr);
        DoColor(fl->Color, AEl->AttributeValue(satFloodColor));
        DoValue(fl->Opacity, AEl->AttributeValue(satFloodOpacity));
        item = fl;
        break;
    }
    case sotFeGaussianBlur: {
        auto* bl = f->AddGaussianBlur(nullptr);
        const std::string_view deviation = AEl->AttributeValue(satStdDeviation);
        DoValue(bl->StdDeviation, deviation.empty() ? "0" : deviation);
        item = bl;
        break;
    }
    case sotFeImage:
        item = DoFilterImage(AEl);
        break;
    case sotFeMorphology: {
        auto* mo = f->AddMorphology(nullptr);
        // SVG's default operator is erode; only "dilate" dilates.
        mo->Dilate->SetAsBoolean(rtl::TrimView(AEl->AttributeValue(satOperator)) == "dilate");
        DoValue(mo->Radius, AEl->AttributeValue(satRadius));
        item = mo;
        break;
    }
    case sotFeOffset: {
        auto* of = f->AddOffset(nullptr);
        DoValue(of->Dx, AEl->AttributeValue(satDx));
        DoValue(of->Dy, AEl->AttributeValue(satDy));
        item = of;
        break;
    }
    case sotFeTile:
        item = f->AddTile(nullptr);
        break;
    case setFeComponentTransfer:
        item = f->AddUnsupported(nullptr, qgoetComponentTransfer);
        break;
    case sotFeConvolveMatrix:
        item = f->AddUnsupported(nullptr, qgoetConvolveMatrix);
        break;
    case sotFeDisplacementMap:
        item = f->AddUnsupported(nullptr, qgoetDisplacementMap);
        break;
    case sotFeMerge:
        item = f->AddUnsupported(nullptr, qgoetMerge);
        break;
    case sotFeMergeNode: // an input of the merge it is in
        if (previous >= 0 && f->Items(previous)->Type_() == qgoetMerge && !ObjStack().empty() &&
            ObjStack().back()->Type_() == sotFeMerge)
            static_cast<TQvGDIObjEffectUnsupported*>(f->Items(previous))
                ->MergeInputs.push_back(std::string(AEl->AttributeValue(satIn)));
        return;
    case sotFeTurbulence:
        item = f->AddUnsupported(nullptr, qgoetTurbulence);
        break;
    default:
        return;
    }
    item->SetId(std::string(AEl->AttributeValue(satResult)));
    item->In = AEl->AttributeValue(satIn);
    item->In2 = AEl->AttributeValue(satIn2);
    DoFilterRegion(AEl, item);
}

TQvGDIObjEffectItem* TQvGDIReadSVG::DoFilterBlend(TElement* AEl, int APrevious) {
    auto* blend = FCurrFilter->AddBlend(nullptr);
    DoValue(blend->Mode, AEl->AttributeValue(satMode),
            {"normal", "multiply", "screen", "darken", "lighten"});
    blend->Input1 = FilterInput(AEl, satIn, APrevious);
    blend->Input2 = FilterInput(AEl, satIn2, APrevious);
    return blend;
}

TQvGDIObjEffectItem* TQvGDIReadSVG::DoFilterColorMatrix(TElement* AEl) {
    static const char* const types[] = {"matrix", "saturate", "hueRotate", "luminanceToAlpha"};
    int type = IndexOfArray(AEl->AttributeValue(satType), types, 0);
    auto* cm = FCurrFilter->AddColorMatrix(nullptr, TQvGDIObjEffectColorMatrixType(type));
    // SVG's defaults: a matrix without all of its 20 numbers is the identity, saturation 1.
    const std::string_view values = AEl->AttributeValue(satValues);
    if (type == qgoecmtMatrix && CountNumbers(values) != 20)
        DoValue(cm->Matrix.get(), "1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0");
    else
        DoValue(cm->Matrix.get(), type == qgoecmtSaturate && values.empty() ? "1" : values);
    return cm;
}

TQvGDIObjEffectItem* TQvGDIReadSVG::DoFilterComposite(TElement* AEl, int APrevious) {
    auto attr = [&](TSVGAttributeType a) { return AEl->AttributeValue(a); };
    TQvGDIObjEffectComposite* comp;
    if (attr(satOperator) == "arithmetic") {
        auto* ar = FCurrFilter->AddCompositeArithmetic(nullptr);
        // SVG's default for every coefficient is 0.
        auto k = [&](TSVGAttributeType a) {
            return attr(a).empty() ? std::string_view("0") : attr(a);
        };
        DoValue(ar->K1, k(satK1));
        DoValue(ar->K2, k(satK2));
        DoValue(ar->K3, k(satK3));
        DoValue(ar->K4, k(satK4));
        comp = ar;
    } else {
        auto* op = FCurrFilter->AddCompositeOp(nullptr);
        DoValue(op->Operator_, attr(satOperator), {"over", "in", "out", "atop", "xor"});
        comp = op;
    }
    comp->Input1 = FilterInput(AEl, satIn, APrevious);
    comp->Input2 = FilterInput(AEl, satIn2, APrevious);
    return comp;
}

// A light inside the lighting element read before it: one record of the pair's kind.
void TQvGDIReadSVG::DoFilterLight(TElement* AEl) {
    bool ok = false;
    TQvGDIObjEffectType kind = LightKind(FCurrObjectType, AEl->Type_(), ok);
    if (!ok) return;
    TQvGDIObjEffect* f = FCurrFilter;
    TQvGDIObjEffectLighting* light = nullptr;
    switch (kind) {
    case qgoetDistantDiffuse:
        light = f->AddDistantDiffuse(nullptr);
        break;
    case qgoetDistantSpecular:
        light = f->AddDistantSpecular(nullptr);
        break;
    case qgoetPointDiffuse:
        light = f->AddPointDiffuse(nullptr);
        break;
    case qgoetPointSpecular:
        light = f->AddPointSpecular(nullptr);
        break;
    case qgoetSpotDiffuse:
        light = f->AddSpotDiffuse(nullptr);
        break;
    default:
        light = f->AddSpotSpecular(nullptr);
        break;
    }
    DoLighting(light);
    if (light->Azimuth) DoValue(light->Azimuth, AEl->AttributeValue(satAzimuth));
    if (light->Elevation) DoValue(light->Elevation, AEl->AttributeValue(satElevation));
    if (light->LightPos) DoValue(light->LightPos.get(), AEl, false);
    if (light->PointsAt) DoValue(light->PointsAt.get(), AEl, true);
    if (light->ConeAngle) DoValue(light->ConeAngle, AEl->AttributeValue(satLimitingConeAngle));
}

TQvGDIObjEffectItem* TQvGDIReadSVG::DoFilterShadow(TElement* AEl) {
    auto* sh = FCurrFilter->AddShadow(nullptr);
    // SVG's defaults: deviation 2, offset (2, 2).
    auto orTwo = [&](TSVGAttributeType a) {
        const std::string_view text = AEl->AttributeValue(a);
        return text.empty() ? std::string_view("2") : text;
    };
    DoValue(sh->StdDeviation, orTwo(satStdDeviation));
    DoValue(sh->XSize, orTwo(satDx));
    DoValue(sh->YSize, orTwo(satDy));
    DoColor(sh->Color, AEl->AttributeValue(satFloodColor));
    DoValue(sh->Opacity, AEl->AttributeValue(satFloodOpacity));
    return sh;
}

TQvGDIObjEffectItem* TQvGDIReadSVG::DoFilterImage(TElement* AEl) {
    const std::string href = GetHRef(AEl);
    auto* im = FCurrFilter->AddImage(nullptr, href);
    const std::string_view align = AEl->AttributeValue(satPreserveAspectRatio);
    if (align == "true" || align == "false") { // the flag alone, as files held it before
        im->PreserveAspect->SetAsBoolean(align == "true");
    } else {
        im->PreserveAspectRatio = align;
        im->PreserveAspect->SetAsBoolean(align.find("none") == std::string::npos);
    }
    // A file by the rules of "image" (inside the drawing's folder only) or a data URL; an
    // object reference is painted when the filter is.
    TQvGDIInlineImage data;
    if (im->RefId().empty() && !href.empty() &&
        (ReadImageFile(href, data) || DoInlineImage(href, data)) && QvGDIImageDecoder()) {
        try {
            im->Bitmap = QvGDIImageDecoder()(data);
        } catch (const std::exception& e) {
            FManager->Error(e.what());
        }
    }
    return im;
}

// The primitive's own region, when it gives one. A picture is placed in its region, so for it
// any of the four makes one; the sides not given are the default filter region's (the bounds
// and a tenth of them on every side).
void TQvGDIReadSVG::DoFilterRegion(TElement* AEl, TQvGDIObjEffectItem* AItem) {
    const bool partial = AItem->Type_() == qgoetImage &&
                         (AEl->HasAttribute(satX) || AEl->HasAttribute(satY) ||
                          AEl->HasAttribute(satWidth) || AEl->HasAttribute(satHeight));
    if (!partial && !(AEl->HasAttribute(satWidth) && AEl->HasAttribute(satHeight))) return;
    TQvGDIValueRect* region = AItem->AddCoords(); // percentages kept as such
    DoValue(region->X(), AEl->AttributeValue(satX), false);
    DoValue(region->Y(), AEl->AttributeValue(satY), false);
    DoValue(region->Width(), AEl->AttributeValue(satWidth), false);
    DoValue(region->Height(), AEl->AttributeValue(satHeight), false);
    if (partial) {
        auto* im = static_cast<TQvGDIObjEffectImage*>(AItem);
        const TSVGAttributeType sides[] = {satX, satY, satWidth, satHeight};
        for (int i = 0; i < 4; ++i)
            if (!AEl->HasAttribute(sides[i])) im->RegionDefaults |= uint8_t(1u << i);
    }
}

// ---- Markers and links -----------------------------------------------------------------------

void TQvGDIReadSVG::DoMarkerObject(TQvGDIObject* AShape, TElement*) {
    auto* shape = dynamic_cast<TQvGDIMarkerObject*>(AShape);
    if (!shape) return;
    if (FInherited.empty()) return;
    // The markers are inherited: a group's "marker-start" marks the paths inside it.
    const TLinkKind kinds[] = {TLinkKind::MarkerStart, TLinkKind::MarkerMid, TLinkKind::MarkerEnd};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        std::string id(FInherited.back().Markers[i]);
        if (!id.empty() && DoURL(id)) FLinkFixup.push_back({AShape, kinds[i], id});
    }
}

std::string TQvGDIReadSVG::GetHRef(const TElement* AEl) {
    const std::string_view href = AEl->AttributeValue(satHRef);
    return std::string(href.empty() ? AEl->AttributeValue(satXLinkHRef) : href);
}

// ---- Gradients -------------------------------------------------------------------------------

// Notes the gradient's base. It is applied after the whole file is read: the base may come
// later, or inherit in turn from one that comes later.
void TQvGDIReadSVG::DoGradientHRef(TElement* AEl, TQvGDIGradient* AGradient) {
    std::string link = GetHRef(AEl);
    if (link.size() < 2 || link[0] != '#') return;
    TQvGDIGradFixup fix{AGradient, link.substr(1), {}};
    static const char* const own[] = {
        "x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy", "fr", "gradientUnits", "spreadMethod"};
    for (const char* name : own) {
        TSVGAttributeType kind;
        if (TVRKDocSVG::FindAttribute(name, kind) && AEl->HasAttribute(kind))
            fix.Own.emplace_back(name);
    }
    FGradFixup.push_back(std::move(fix));
}

// A gradient read before its base: it takes what the base has and it does not give itself.
void TQvGDIReadSVG::InheritGradient(const TQvGDIGradFixup& AFix, const TQvGDIGradient& ABase) {
    TQvGDIGradient* g = AFix.Gradient;
    std::unique_ptr<TQvGDIGradient> own;
    if (g->Type() == qggtRadial)
        own = std::make_unique<TQvGDIRadialGradient>(nullptr);
    else
        own = std::make_unique<TQvGDILinearGradient>(nullptr);
    own->Assign(*g);
    g->Assign(ABase);
    if (own->Stops().Count() > 0) g->Stops().Assign(own->Stops());
    if (own->Transform()) g->AddTransform()->Assign(*own->Transform());
    for (const std::string& name : AFix.Own) {
        if (name == "gradientUnits")
            g->BoundingBoxUnits()->Assign(own->BoundingBoxUnits());
        else if (name == "spreadMethod")
            g->Spread()->Assign(own->Spread());
        else if (TQvGDIValue* v = g->FindValue(name))
            v->Assign(own->FindValue(name));
    }
    // A focus that neither the gradient nor its base gives is the centre.
    if (g->Type() == qggtRadial) {
        auto* r = static_cast<TQvGDIRadialGradient*>(g);
        auto* base =
            ABase.Type() == qggtRadial ? static_cast<const TQvGDIRadialGradient*>(&ABase) : nullptr;
        struct {
            const char* Name;
            TQvGDIValue* Focus;
            TQvGDIValue* Centre;
            const TQvGDIValue* BaseFocus;
        } const focus[] = {{"fx", r->FX(), r->CX(), base ? base->FX() : nullptr},
                           {"fy", r->FY(), r->CY(), base ? base->FY() : nullptr}};
        for (const auto& f : focus) {
            if (std::find(AFix.Own.begin(), AFix.Own.end(), f.Name) != AFix.Own.end() ||
                (f.BaseFocus && f.BaseFocus->GetAssigned()))
                continue;
            f.Focus->Assign(f.Centre);
            f.Focus->Clear();
        }
    }
}

// Applies the "href" of every gradient, bases first: a chain takes everything from its far end
// whatever order the file defines it in. A base that is missing leaves the gradient as it is; a
// cycle is cut where the walk comes back to a gradient on it. Each gradient is settled once.
void TQvGDIReadSVG::ResolveGradients() {
    std::unordered_map<const TQvGDIGradient*, size_t> fixOf;
    for (size_t i = 0; i < FGradFixup.size(); ++i)
        fixOf.emplace(FGradFixup[i].Gradient, i);
    enum : char { kWaiting, kOnChain, kSettled };
    std::vector<char> state(FGradFixup.size(), kWaiting);
    auto baseOf = [this](const TQvGDIGradFixup& AFix) -> const TQvGDIGradient* {
        auto it = FGradients.find(AFix.Ref);
        return it == FGradients.end() ? nullptr : it->second.get();
    };
    std::vector<size_t> chain;
    for (size_t i = 0; i < FGradFixup.size(); ++i) {
        chain.clear();
        for (size_t k = i; state[k] == kWaiting;) {
            state[k] = kOnChain;
            chain.push_back(k);
            auto next = fixOf.find(baseOf(FGradFixup[k]));
            if (next == fixOf.end()) break;
            k = next->second;
        }
        for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
            const TQvGDIGradFixup& fix = FGradFixup[*k];
            const TQvGDIGradient* base = baseOf(fix);
            auto baseFix = fixOf.find(base);
            bool cycle = baseFix != fixOf.end() && state[baseFix->second] == kOnChain;
            if (base && base != fix.Gradient && !cycle && CountStops(*base))
                InheritGradient(fix, *base);
            state[*k] = kSettled;
        }
    }
    FGradFixup.clear();
}

// ---- References by id ------------------------------------------------------------------------

TQvGDIObject* TQvGDIReadSVG::FindHRef(const std::string& ALink) const {
    if (ALink.empty() || ALink[0] != '#') return nullptr;
    if (TQvGDIObject* obj = FManager->Find(ALink.substr(1))) return obj;
    if (ALink != "#__owner") FManager->Error("Can not find object: " + ALink);
    return nullptr;
}

namespace {

// True when painting ATarget would meet AUse again: ATarget is AUse, holds it, or shows
// (through uses inside it) something that does. A chain of more than 64 uses, or a search of
// more than a million objects, counts as a cycle: the painter must not follow it either.
bool ReachesUse(TQvGDIObject* ATarget, const TQvGDIObject* AUse, int AHops, long& ABudget) {
    if (!ATarget) return false;
    if (ATarget == AUse || AHops > 64 || --ABudget < 0) return true;
    if (auto* use = dynamic_cast<TQvGDIUseObject*>(ATarget))
        if (use->RefObj() && ReachesUse(use->RefObj(), AUse, AHops + 1, ABudget)) return true;
    if (auto* group = dynamic_cast<TQvGDIGroupObject*>(ATarget))
        for (const auto& child : group->ItemList())
            if (ReachesUse(child.get(), AUse, AHops, ABudget)) return true;
    return false;
}

} // namespace

// Counts the stops a copy of AGradient adds. The copies of a load (by paints and by "href")
// together hold at most a million stops: a huge gradient shared by thousands of references is
// reported once and not copied further, rather than filling the memory.
bool TQvGDIReadSVG::CountStops(const TQvGDIGradient& AGradient) {
    constexpr long kMaxCopiedStops = 1000000;
    FCopiedStops += AGradient.Stops().Count();
    if (FCopiedStops <= kMaxCopiedStops) return true;
    if (FCopiedStops - AGradient.Stops().Count() <= kMaxCopiedStops)
        FManager->Error("Too many gradient stops: " + AGradient.Id());
    return false;
}

// Copies AGradient into the paint, within the bound above.
bool TQvGDIReadSVG::CopyGradient(TQvGDIGradientItem* AItem, const TQvGDIGradient& AGradient) {
    if (!CountStops(AGradient)) return false;
    TQvGDIGradient* copy = AGradient.Type() == qggtRadial
                               ? static_cast<TQvGDIGradient*>(AItem->AddRadialGradient())
                               : AItem->AddLinearGradient();
    copy->Assign(AGradient); // the paint's opacity is applied once, when painting
    return true;
}

// Paints by reference, once every gradient and pattern is known. A reference to nothing
// paints nothing unless a fallback colour follows it.
namespace {

// Whether the pattern's tile (its own width and height or those of the patterns it takes them
// from) has an area; a size given by a formula counts as one.
bool TileHasArea(const TQvGDIPatternObject& APattern) {
    using P = const TQvGDIPatternObject&;
    const TQvGDIValue* w = APattern.Giving([](P A) { return A.Width()->GetAssigned(); })->Width();
    const TQvGDIValue* h = APattern.Giving([](P A) { return A.Height()->GetAssigned(); })->Height();
    return w->Formula() || h->Formula() || (w->GetAsFloat() > 0 && h->GetAsFloat() > 0);
}

} // namespace

void TQvGDIReadSVG::ResolvePaints() {
    for (TQvGDIPatternObject* pattern : FPatternHRefs)
        pattern->HRefPattern =
            dynamic_cast<TQvGDIPatternObject*>(FManager->Find(pattern->HRef, qgotPattern));
    for (const TQvGDIPaintFixup& fix : FPaintFixup) {
        if (auto it = FGradients.find(fix.Ref); it != FGradients.end()) {
            // A gradient without stops gives way to the fallback colour.
            if (it->second->Stops().Count() > 0 || !fix.HasFallback)
                CopyGradient(fix.Item, *it->second);
            continue;
        }
        auto* pattern = dynamic_cast<TQvGDIPatternObject*>(FManager->Find(fix.Ref, qgotPattern));
        // A pattern whose tile has no area is a reference to nothing: the fallback colour, or
        // no paint.
        if (pattern && fix.Brush && !TileHasArea(*pattern)) pattern = nullptr;
        if (pattern && fix.Brush) {
            fix.Brush->SetPattern(pattern);
            // The fallback colour only stands in for a reference to nothing; a brush whose colour
            // is set paints that colour instead of its pattern.
            if (fix.HasFallback && !fix.Brush->Color()->Formula()) {
                fix.Brush->Color()->SetValue(0);
                fix.Brush->Color()->SetAssigned(false);
            }
        } else if (pattern) {
            // A stroke holds a colour or a gradient, not a pattern: the fallback colour or no
            // stroke, and the load says what was left out.
            if (std::find(FUnsupported.begin(), FUnsupported.end(), "stroke pattern") ==
                FUnsupported.end()) {
                FUnsupported.push_back("stroke pattern");
                FManager->Error("Unsupported stroke paint: pattern");
            }
            if (!fix.HasFallback)
                static_cast<TQvGDIStroke*>(fix.Item)->Color()->SetValue(QvGDIColorNone);
        } else if (!fix.HasFallback) {
            TQvGDIValueColor* color =
                fix.Brush ? fix.Brush->Color() : static_cast<TQvGDIStroke*>(fix.Item)->Color();
            color->SetValue(QvGDIColorNone);
        }
    }
}

namespace {

// Whether AObject lies inside AGroup (at any depth).
bool IsInside(const TQvGDIObject* AObject, const TQvGDIObject* AGroup) {
    for (const TQvGDIObject* g = AObject; g; g = g->Group())
        if (g == AGroup) return true;
    return false;
}

} // namespace

// Clip paths, filters and markers by id, once all are defined. A clip path named by one of its
// own shapes is cut: clipping a clip path by itself has no meaning and leaves a cycle.
void TQvGDIReadSVG::ResolveLinks() {
    for (const TLinkFixup& fix : FLinkFixup) {
        switch (fix.Kind) {
        case TLinkKind::ClipPath: {
            auto* clip = dynamic_cast<TQvGDIClipPathObject*>(FManager->Find(fix.Ref, qgotClipPath));
            if (clip && !IsInside(fix.Obj, clip)) fix.Obj->SetClipPath(clip);
            break;
        }
        case TLinkKind::Filter:
            if (TQvGDIObjEffect* effect = FManager->Effects()->Find(fix.Ref))
                fix.Obj->AddEffect(effect);
            else
                FManager->Error("Unknown filter url: " + fix.Ref);
            break;
        default: {
            auto* shape = static_cast<TQvGDIMarkerObject*>(fix.Obj);
            auto* marker =
                dynamic_cast<TQvGDIMarkerDefObject*>(FManager->Find(fix.Ref, qgotMarkerDef));
            if (fix.Kind == TLinkKind::MarkerStart) shape->FMarkerStart = marker;
            if (fix.Kind == TLinkKind::MarkerMid) shape->FMarkerMid = marker;
            if (fix.Kind == TLinkKind::MarkerEnd) shape->FMarkerEnd = marker;
            break;
        }
        }
    }
}

namespace {

// The paint colours of an object and of everything inside it, in walk order, each with the
// chain of objects it lies in (the object last). A use is followed into what it shows; with
// `AOwnCopies` a use that shows the shared original gets a copy of its own first, so the colours
// visited can be changed without touching the original. `ABudget` bounds the walk (uses of uses
// can multiply it).
void CollectColors(
    TQvGDIObject* AObject, std::vector<const TQvGDIObject*>& AChain, bool AOwnCopies, long& ABudget,
    const std::function<void(TQvGDIValueColor*, const std::vector<const TQvGDIObject*>&)>& AVisit) {
    if (--ABudget < 0 || AChain.size() > 64) return;
    AChain.push_back(AObject);
    if (auto* stroke = QvGDIKindCast<TQvGDIStrokeObject>(AObject))
        AVisit(stroke->Stroke()->Color(), AChain);
    if (auto* fill = QvGDIKindCast<TQvGDIFillObject>(AObject))
        AVisit(fill->Fill()->Color(), AChain);
    if (auto* group = QvGDIKindCast<TQvGDIGroupObject>(AObject))
        for (int i = 0; i < group->Count(); ++i)
            CollectColors(group->GetItems(i), AChain, AOwnCopies, ABudget, AVisit);
    if (auto* use = QvGDIKindCast<TQvGDIUseObject>(AObject)) {
        if (AOwnCopies && !use->InstObj() && use->RefObj()) use->SetInstObj(use->RefObj()->Clone());
        if (TQvGDIObject* shown = use->InstObj() ? use->InstObj() : use->RefObj())
            CollectColors(shown, AChain, AOwnCopies, ABudget, AVisit);
    }
    AChain.pop_back();
}

} // namespace

// A use whose colour differs from the one its content took through "currentColor" from
// outside itself shows a copy of the content in the use's colour.
void TQvGDIReadSVG::ApplyUseColor(TQvGDIUseObject* AUse, TQvGDIFillObject* ATarget,
                                  uint64_t AColor) {
    if (FCurrentColors.empty()) return;
    std::vector<size_t> change; // walk positions of the colours to change
    size_t position = 0;
    std::vector<const TQvGDIObject*> chain;
    long budget = 100000;
    CollectColors(ATarget, chain, false, budget, [&](TQvGDIValueColor* AValue, const auto& AChain) {
        auto it = FCurrentColors.find(AValue);
        if (it != FCurrentColors.end() &&
            std::find(AChain.begin(), AChain.end(), it->second) == AChain.end() &&
            AValue->Value() != AColor)
            change.push_back(position);
        ++position;
    });
    if (change.empty()) return;
    std::unique_ptr<TQvGDIObject> copy = ATarget->Clone();
    position = 0;
    size_t next = 0;
    budget = 100000;
    CollectColors(copy.get(), chain, true, budget, [&](TQvGDIValueColor* AValue, const auto&) {
        if (next < change.size() && change[next] == position) {
            AValue->SetValue(AColor);
            ++next;
        }
        ++position;
    });
    AUse->SetInstObj(std::move(copy));
}

// A use's fill opacity reaches what it shows, which the drawing cannot hold on the use alone.
// For one shape that takes it and draws no stroke, fading the whole use is the same picture.
void TQvGDIReadSVG::ApplyUseFillOpacity(TQvGDIUseObject* AUse, TQvGDIFillObject* ATarget,
                                        double AOpacity) {
    if (QvGDIKindCast<TQvGDIGroupObject>(ATarget) || QvGDIKindCast<TQvGDIUseObject>(ATarget) ||
        FOwnFillOpacity.count(ATarget->Fill()->Opacity()) ||
        ATarget->Fill()->Opacity()->Formula() || AUse->Fill()->Opacity()->Formula())
        return;
    auto draws = [](const TQvGDIStroke* AStroke) {
        return AStroke->Color()->GetAssigned() && AStroke->Color()->Value() != QvGDIColorNone;
    };
    if (draws(ATarget->Stroke()) ||
        (!ATarget->Stroke()->Color()->GetAssigned() && draws(AUse->Stroke())))
        return;
    TQvGDIValue* opacity = AUse->Fill()->Opacity();
    opacity->SetAsFloat(std::clamp(AOpacity, 0.0, 1.0) * opacity->GetAsFloat());
}

void TQvGDIReadSVG::ResolveRefs() {
    ResolveGradients();
    ResolvePaints();
    ResolveLinks();
    for (const TQvGDIRefFixup& fix : FRefFixup) {
        TQvGDIObject* ref = FindHRef(fix.Ref);
        if (!ref) continue;
        switch (fix.Obj->Type()) {
        case qgotUse: {
            auto* use = static_cast<TQvGDIUseObject*>(fix.Obj);
            auto* target = dynamic_cast<TQvGDIFillObject*>(ref);
            if (!target) break;
            long budget = 1000000;
            if (ReachesUse(target, use, 0, budget)) {
                FManager->Error("Circular reference: " + fix.Ref);
            } else {
                use->SetRefObj(target);
                if (auto it = FUseColors.find(use); it != FUseColors.end())
                    ApplyUseColor(use, target, it->second);
                if (auto it = FUseFillOpacity.find(use); it != FUseFillOpacity.end())
                    ApplyUseFillOpacity(use, target, it->second);
            }
            break;
        }
        case qgotTextPath:
            if (auto* path = dynamic_cast<TQvGDIPathObject*>(ref)) {
                auto* textPath = static_cast<TQvGDITextPathObject*>(fix.Obj);
                textPath->Path()->Assign(*path->GetPath());
                textPath->SetHRef(fix.Ref.substr(1));
                if (path->Transforms()) textPath->AddTransforms()->Append(*path->Transforms());
            }
            break;
        case qgotArcScale:
        case qgotLineScale:
            if (auto* pointer = dynamic_cast<TQvGDIPointer*>(fix.Sub))
                pointer->Object()->SetValue(ref);
            break;
        default:
            break;
        }
    }
}
