// The painter's filter effects: an object's filter primitives turned into the surface's
// renderer-neutral effect chain, which the surface applies to what the object draws.
#include "graphics/foundation/QvGDIEffects.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIObject.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <cmath>

namespace {
constexpr size_t KFilterBit = 63; // FReported: filter primitives not painted yet

bool IsPaintedKind(TQvGDIObjEffectType AType) {
    return AType == qgoetGaussianBlur || AType == qgoetShadow || AType == qgoetOffset;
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
} // namespace

// Blur, offset and drop shadow are painted (an offset of the drawing itself as a blur of
// deviation 0 that carries the offset); a filter holding any other primitive is reported
// once and the object is drawn without it (an object never vanishes for its filter).
bool TQvGDIPaintObjects::ApplyEffect(TQvGDIObject* AObject) {
    const TQvGDIObjEffect* filter = AObject->Effect();
    TQvGDIEffects* chain = FGDI->Effects();
    if (!filter || !chain || !FGDI->UseEffects()) return false;
    for (int i = 0; i < filter->Count(); ++i)
        if (!IsPaintedKind(filter->Items(i)->Type_())) {
            ReportSkipped(AObject, KFilterBit, "filter effects other than blur and shadow");
            return false;
        }
    for (int i = 0; i < filter->Count(); ++i) {
        const TQvGDIObjEffectItem* item = filter->Items(i);
        switch (item->Type_()) {
        case qgoetGaussianBlur: {
            // A deviation of 0 (or none) leaves the drawing as it is.
            const double deviation =
                static_cast<const TQvGDIObjEffectGaussianBlur*>(item)->StdDeviation->GetAsFloat();
            if (deviation > 0) chain->AddGaussianBlur()->AddProp(qgeptStandardDeviation, deviation);
            break;
        }
        case qgoetOffset: { // moves the result so far; at the start, the drawing itself
            auto* offset = static_cast<const TQvGDIObjEffectOffset*>(item);
            if (chain->Count() == 0) chain->AddGaussianBlur()->AddProp(qgeptStandardDeviation, 0.0);
            chain->Last()->AddProp(qgeptOffset, offset->Dx->GetAsFloat(), offset->Dy->GetAsFloat());
            break;
        }
        case qgoetShadow:
            AddShadow(*chain, *static_cast<const TQvGDIObjEffectShadow*>(item));
            break;
        default:
            break;
        }
    }
    return chain->Count() > 0;
}
