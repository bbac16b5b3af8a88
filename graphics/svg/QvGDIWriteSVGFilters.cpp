// The writer's filters: each object's own filter copy becomes one "filter" element of the
// definitions under a new id ("Filter1" ...), its primitives in the forms the reader reads, and
// the object refers to it with "filter".
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/svg/QvGDIKindCast.h"
#include "graphics/svg/QvGDIWriteSVG.h"

#include <cmath>

namespace {

const char* const kBlendModes[] = {"normal", "multiply", "screen", "darken", "lighten"};
const char* const kCompositeOps[] = {"over", "in", "out", "atop", "xor"};
const char* const kMatrixTypes[] = {"matrix", "saturate", "hueRotate", "luminanceToAlpha"};

} // namespace

namespace {

// Whether the filter can be written as it works: it has primitives, and none of a kind the
// drawing keeps only by name (component transfer, convolution, displacement, turbulence).
bool WholeFilter(const TQvGDIObjEffect& AFilter) {
    if (AFilter.Count() == 0) return false;
    for (int i = 0; i < AFilter.Count(); ++i)
        switch (AFilter.Items(i)->Type_()) {
        case qgoetComponentTransfer:
        case qgoetConvolveMatrix:
        case qgoetDisplacementMap:
        case qgoetTurbulence:
            return false;
        default:
            break;
        }
    return true;
}

} // namespace

// A filter that cannot be written whole is not referred to: the object is drawn unfiltered, as
// the painter draws it, where an empty or cut filter would hide or change it in other programs.
// Filters are numbered after every gradient, so the content's walk meets them unnumbered: it
// writes "url(#)" and the id is put in when the walk is done.
void TQvGDIWriteSVG::AddFilterRef(TQvGDIWriteSVGAttributeArray& AAttrs,
                                  const TQvGDIObject& AObject) {
    const TQvGDIObjEffect* filter = AObject.Effect();
    if (!filter || !WholeFilter(*filter)) return;
    if (std::string id = DefId(filter); !id.empty())
        AddAttr(AAttrs, "filter", "url(#" + id + ")");
    else if (FCollectInWalk) {
        AAttrs.AddPlain("filter", "url(#)");
        AAttrs.MarkPending(filter);
        ++FPendingMade;
    }
}

void TQvGDIWriteSVG::DoCollectFilters(const TQvGDIGroupObject& AGroup) {
    for (const auto& child : AGroup.ItemList()) {
        if (const TQvGDIObjEffect* e = child->Effect(); e && WholeFilter(*e) && DefId(e).empty())
            DoFilter(*e);
        if (auto* g = QvGDIKindCast<const TQvGDIGroupObject>(child.get())) DoCollectFilters(*g);
    }
}

void TQvGDIWriteSVG::DoFilters(bool AContent) {
    if (AContent) DoCollectFilters(*FManager->RootSVG());
    for (const TQvGDIGroupObject* g :
         {FManager->Defs(), FManager->ClipPaths(), FManager->Markers(), FManager->Symbols()})
        if (g) DoCollectFilters(*g);
}

void TQvGDIWriteSVG::DoFilter(const TQvGDIObjEffect& AFilter) {
    TQvGDIWriteSVGAttributeArray a;
    AddAttr(a, "id", AddDef("Filter", &AFilter));
    const TQvGDIObjEffect::TRegion& r = AFilter.Region;
    const std::pair<const char*, const std::string*> region[] = {
        {"filterUnits", &r.FilterUnits},
        {"primitiveUnits", &r.PrimitiveUnits},
        {"x", &r.X},
        {"y", &r.Y},
        {"width", &r.Width},
        {"height", &r.Height}};
    for (const auto& [name, text] : region)
        if (!text->empty()) AddAttr(a, name, *text);
    WBeginElement(2, "filter", a);
    for (int i = 0; i < AFilter.Count(); ++i)
        DoFilterItem(3, *AFilter.Items(i), i == 0);
    WEndElement(2, "filter");
}

// The result name and the region every primitive but a light carries.
void TQvGDIWriteSVG::DoFilterRegion(TQvGDIWriteSVGAttributeArray& a,
                                    const TQvGDIObjEffectItem& AItem) const {
    if (!AItem.Id().empty()) AddAttr(a, "result", AItem.Id());
    if (const TQvGDIValueRect* r = AItem.Coords()) {
        // Sides a picture's region left to the default region stay unwritten.
        const auto* image = dynamic_cast<const TQvGDIObjEffectImage*>(&AItem);
        const uint8_t defaults = image ? image->RegionDefaults : 0;
        const char* const names[] = {"x", "y", "width", "height"};
        const TQvGDIValue* sides[] = {r->X(), r->Y(), r->Width(), r->Height()};
        for (int i = 0; i < 4; ++i)
            if (!(defaults & (1u << i))) AddAttrLength(a, names[i], sides[i], NAN);
    }
}

// An input is written as the drawing named it, else by its result name. A missing input reads
// back as the result before the primitive, so the drawing (no input) is named "SourceGraphic"
// wherever it is not the first primitive.
static void AddInputs(TQvGDIWriteSVGAttributeArray& a, const TQvGDIObjEffectComposite& AItem,
                      bool AFirst) {
    auto add = [&](const char* AName, const TQvGDIObjEffectItem* AInput) {
        const std::string& named = AName == std::string_view("in") ? AItem.In : AItem.In2;
        if (!named.empty())
            TQvGDIWriteSVG::AddAttr(a, AName, named);
        else if (AInput && !AInput->Id().empty())
            TQvGDIWriteSVG::AddAttr(a, AName, AInput->Id());
        else if (!AInput && !AFirst)
            TQvGDIWriteSVG::AddAttr(a, AName, std::string("SourceGraphic"));
    };
    add("in", AItem.Input1);
    add("in2", AItem.Input2);
}

void TQvGDIWriteSVG::DoFilterItem(int ALevel, const TQvGDIObjEffectItem& AItem, bool AFirst) {
    TQvGDIWriteSVGAttributeArray a;
    const char* name = nullptr;
    switch (AItem.Type_()) {
    case qgoetBlend: {
        auto& b = static_cast<const TQvGDIObjEffectBlend&>(AItem);
        name = "feBlend";
        AddAttr(a, "mode", b.Mode->Value(), kBlendModes, 5);
        AddInputs(a, b, AFirst);
        break;
    }
    case qgoetCompositeOp: {
        auto& c = static_cast<const TQvGDIObjEffectCompositeOp&>(AItem);
        name = "feComposite";
        AddAttr(a, "operator", c.Operator_->Value(), kCompositeOps, 5);
        AddInputs(a, c, AFirst);
        break;
    }
    case qgoetCompositeArithmetic: {
        auto& c = static_cast<const TQvGDIObjEffectCompositeArithmetic&>(AItem);
        name = "feComposite";
        AddAttr(a, "operator", std::string("arithmetic"));
        AddAttr(a, "k1", c.K1, NAN);
        AddAttr(a, "k2", c.K2, NAN);
        AddAttr(a, "k3", c.K3, NAN);
        AddAttr(a, "k4", c.K4, NAN);
        AddInputs(a, c, AFirst);
        break;
    }
    case qgoetColorMatrix: {
        auto& m = static_cast<const TQvGDIObjEffectColorMatrix&>(AItem);
        name = "feColorMatrix";
        AddAttr(a, "type", m.MatrixType, kMatrixTypes, 4);
        std::string values;
        if (m.MatrixType == qgoecmtMatrix) {
            for (int r = 0; r < m.Matrix->Rows(); ++r)
                for (int c = 0; c < m.Matrix->Columns(); ++c) {
                    if (!values.empty()) values += ' ';
                    values += NiceNumber(m.Matrix->Values(r, c)->GetAsFloat());
                }
        } else if (m.MatrixType != qgoecmtLuminanceToAlpha) {
            values = NiceNumber(m.Value());
        }
        if (!values.empty()) AddAttr(a, "values", values);
        break;
    }
    case qgoetGaussianBlur:
        name = "feGaussianBlur";
        AddAttr(a, "stdDeviation",
                static_cast<const TQvGDIObjEffectGaussianBlur&>(AItem).StdDeviation, NAN);
        break;
    case qgoetFlood: {
        auto& f = static_cast<const TQvGDIObjEffectFlood&>(AItem);
        name = "feFlood";
        AddAttrColor(a, "flood-color", f.Color);
        AddAttr(a, "flood-opacity", f.Opacity, 1.0);
        break;
    }
    case qgoetShadow: {
        auto& s = static_cast<const TQvGDIObjEffectShadow&>(AItem);
        name = "feDropShadow";
        AddAttr(a, "stdDeviation", s.StdDeviation, NAN);
        AddAttr(a, "dx", s.XSize, NAN);
        AddAttr(a, "dy", s.YSize, NAN);
        AddAttrColor(a, "flood-color", s.Color);
        AddAttr(a, "flood-opacity", s.Opacity, 1.0);
        break;
    }
    case qgoetImage: {
        auto& i = static_cast<const TQvGDIObjEffectImage&>(AItem);
        name = "feImage";
        AddAttr(a, "href", i.ImageName);
        if (!i.PreserveAspectRatio.empty())
            AddAttr(a, "preserveAspectRatio", i.PreserveAspectRatio);
        else if (!i.PreserveAspect->GetAsBoolean())
            AddAttr(a, "preserveAspectRatio", std::string("none"));
        break;
    }
    case qgoetMorphology: {
        auto& m = static_cast<const TQvGDIObjEffectMorphology&>(AItem);
        name = "feMorphology";
        AddAttr(a, "operator", std::string(m.Dilate->GetAsBoolean() ? "dilate" : "erode"));
        AddAttr(a, "radius", m.Radius, NAN);
        break;
    }
    case qgoetOffset: {
        auto& o = static_cast<const TQvGDIObjEffectOffset&>(AItem);
        name = "feOffset";
        AddAttr(a, "dx", o.Dx, NAN);
        AddAttr(a, "dy", o.Dy, NAN);
        break;
    }
    case qgoetTile:
        name = "feTile";
        break;
    case qgoetMerge: {
        DoFilterRegion(a, AItem);
        WBeginElement(ALevel, "feMerge", a);
        for (const std::string& in :
             static_cast<const TQvGDIObjEffectUnsupported&>(AItem).MergeInputs) {
            TQvGDIWriteSVGAttributeArray node;
            if (!in.empty()) AddAttr(node, "in", in);
            WElement(ALevel + 1, "feMergeNode", node);
        }
        WEndElement(ALevel, "feMerge");
        return;
    }
    case qgoetDistantDiffuse:
    case qgoetDistantSpecular:
    case qgoetPointDiffuse:
    case qgoetPointSpecular:
    case qgoetSpotDiffuse:
    case qgoetSpotSpecular:
        return DoFilterLight(ALevel, static_cast<const TQvGDIObjEffectLighting&>(AItem));
    default:
        return; // kinds the reader does not read
    }
    // The one input of the other kinds, as named.
    if (!dynamic_cast<const TQvGDIObjEffectComposite*>(&AItem) && !AItem.In.empty())
        AddAttr(a, "in", AItem.In);
    DoFilterRegion(a, AItem);
    WElement(ALevel, name, a);
}

// A light inside its lighting element, which carries the lighting values and the result name.
void TQvGDIWriteSVG::DoFilterLight(int ALevel, const TQvGDIObjEffectLighting& ALight) {
    TQvGDIWriteSVGAttributeArray a;
    const char* name = ALight.IsSpecular() ? "feSpecularLighting" : "feDiffuseLighting";
    AddAttr(a, "surfaceScale", ALight.SurfaceScale, NAN);
    AddAttr(a, ALight.IsSpecular() ? "specularConstant" : "diffuseConstant", ALight.Constant, NAN);
    AddAttrColor(a, "lighting-color", ALight.Color);
    if (ALight.KernelUnitLength) AddAttr(a, "kernelUnitLength", ALight.KernelUnitLength->X(), NAN);
    if (!ALight.In.empty()) AddAttr(a, "in", ALight.In);
    if (!ALight.Id().empty()) AddAttr(a, "result", ALight.Id());
    WBeginElement(ALevel, name, a);
    TQvGDIWriteSVGAttributeArray l;
    const char* light;
    if (ALight.IsDistant()) {
        light = "feDistantLight";
        AddAttr(l, "azimuth", ALight.Azimuth, NAN);
        AddAttr(l, "elevation", ALight.Elevation, NAN);
    } else {
        light = ALight.IsSpot() ? "feSpotLight" : "fePointLight";
        AddAttr(l, "x", ALight.LightPos->X(), NAN);
        AddAttr(l, "y", ALight.LightPos->Y(), NAN);
        AddAttr(l, "z", ALight.LightPos->Z(), NAN);
        if (ALight.IsSpot()) {
            AddAttr(l, "pointsAtX", ALight.PointsAt->X(), NAN);
            AddAttr(l, "pointsAtY", ALight.PointsAt->Y(), NAN);
            AddAttr(l, "pointsAtZ", ALight.PointsAt->Z(), NAN);
            AddAttr(l, "limitingConeAngle", ALight.ConeAngle, NAN);
        }
    }
    WElement(ALevel + 1, light, l);
    WEndElement(ALevel, name);
}
