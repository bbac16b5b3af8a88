// The painter's filter effects: an object's filter primitives turned into the surface's
// renderer-neutral effect chain, which the surface applies to what the object draws.
#include "graphics/foundation/QvGDIEffects.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIObject.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <cmath>
#include <unordered_map>

namespace {

constexpr size_t KFilterBit = 63; // FReported: filter primitives not painted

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
        node->AddProp(qgeptPointsAt, p.X()->GetAsFloat(), p.Y()->GetAsFloat(),
                      p.Z()->GetAsFloat());
        if (AItem.ConeAngle->GetAssigned())
            node->AddProp(qgeptLimitingConeAngle, AItem.ConeAngle->GetAsFloat());
    }
    if (AItem.IsSpecular())
        node->AddProp(qgeptSpecularExponent, AItem.Exponent->GetAsFloat());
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
    if (!filter || !chain || !FGDI->UseEffects() || filter->Count() == 0) return false;
    for (int i = 0; i < filter->Count(); ++i)
        if (const char* name = UnsupportedName(filter->Items(i)->Type_())) {
            ReportSkipped(AObject, KFilterBit, std::string("filter primitive ") + name);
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
TQvGDIEffect* TQvGDIPaintObjects::AddEffectNode(const TQvGDIObjEffectItem& AItem,
                                                const std::unordered_map<const TQvGDIObjEffectItem*,
                                                                         TQvGDIEffect*>& AResults) {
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
        node->AddProp(qgeptStandardDeviation,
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
    default: // the image is drawn by the painter before the layer opens
        return nullptr;
    }
}
