// Gradient stops, linear and radial gradients, and the gradient part of the paints.
#include "graphics/model/QvGDIGradient.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManagerIntf.h"

namespace {
void AssignIfAssigned(TQvGDIValue* ADest, const TQvGDIValue* ASource) {
    if (ASource->GetAssigned()) ADest->Assign(ASource);
}
} // namespace

// ---- Stops -----------------------------------------------------------------------------------

TQvGDIGradientStop::TQvGDIGradientStop(TQvGDIValueOwner* AOwner)
    : FColor(std::make_unique<TQvGDIValueColor>(AOwner, 0xFFFFFF)),
      FOpacity(std::make_unique<TQvGDIValue>(AOwner, 1.0, qgvtFloat)),
      FOffset(std::make_unique<TQvGDIValue>(AOwner, qgvtFloat)) {}

void TQvGDIGradientStop::Assign(const TQvGDIGradientStop& AStop) {
    FColor->Assign(AStop.FColor.get());
    FOpacity->Assign(AStop.FOpacity.get());
    FOffset->Assign(AStop.FOffset.get());
}

TQvGDIGradientStops::TQvGDIGradientStops(TQvGDIValueOwner* AOwner)
    : TQvGDIObjectList(AOwner ? AOwner->OwnerManager() : nullptr, "Stop"), FOwner(AOwner) {}

TQvGDIGradientStop* TQvGDIGradientStops::Add() {
    return TQvGDIObjectList::Add(std::make_unique<TQvGDIGradientStop>(FOwner));
}

void TQvGDIGradientStops::Assign(const TQvGDIGradientStops& AStops) {
    if (&AStops == this) return;
    Clear();
    for (const auto& stop : AStops)
        Add()->Assign(*stop);
}

// ---- TQvGDIGradient --------------------------------------------------------------------------

TQvGDIGradient::TQvGDIGradient(TQvGDIValueOwner* AOwner)
    : FOwner(AOwner), FStops(AOwner), FSpread(std::make_unique<TQvGDIValueInteger>(AOwner, 0)),
      FBoundingBoxUnits(std::make_unique<TQvGDIValue>(AOwner, true, qgvtBoolean)) {}

TQvGDIGradient::~TQvGDIGradient() = default;

std::unique_ptr<TQvGDIValue> TQvGDIGradient::MakeFloat(double ADefault) const {
    return std::make_unique<TQvGDIValue>(FOwner, ADefault, qgvtFloat);
}

TQvGDIValue* TQvGDIGradient::FindValue(const std::string&) {
    return nullptr;
}

void TQvGDIGradient::Assign(const TQvGDIGradient& AGradient) {
    FStops.Assign(AGradient.FStops);
    FSpread->Assign(AGradient.FSpread.get());
    FBoundingBoxUnits->Assign(AGradient.FBoundingBoxUnits.get());
    if (AGradient.FTransform) AddTransform()->Assign(*AGradient.FTransform);
}

void TQvGDIGradient::AssignConditional(const TQvGDIGradient& AGradient) {
    if (AGradient.FStops.Count() > 0) FStops.Assign(AGradient.FStops);
    AssignIfAssigned(FSpread.get(), AGradient.FSpread.get());
    AssignIfAssigned(FBoundingBoxUnits.get(), AGradient.FBoundingBoxUnits.get());
    if (AGradient.FTransform) AddTransform()->Assign(*AGradient.FTransform);
}

void TQvGDIGradient::AddStops(uint32_t AColor) {
    TQvGDIGradientStop* first = FStops.Add();
    first->Color()->SetAsInteger(static_cast<int32_t>(AColor));
    first->Offset()->SetAsFloat(0);
    TQvGDIGradientStop* second = FStops.Add();
    second->Color()->SetAsInteger(static_cast<int32_t>(GetHighLightColor(AColor, 100)));
    second->Offset()->SetAsFloat(Type() == qggtLinear ? 1.0 : 0.5);
}

TQvGDITransforms* TQvGDIGradient::AddTransform() {
    if (!FTransform) FTransform = std::make_unique<TQvGDITransforms>(FOwner);
    return FTransform.get();
}

void TQvGDIGradient::MultOpapcity(double AOpacity) {
    for (const auto& stop : FStops)
        stop->Opacity()->SetAsFloat(AOpacity * stop->Opacity()->GetAsFloat());
}

// ---- Linear ----------------------------------------------------------------------------------

TQvGDILinearGradient::TQvGDILinearGradient(TQvGDIValueOwner* AOwner)
    : TQvGDIGradient(AOwner), FX1(MakeFloat(0)), FY1(MakeFloat(0.5)), FX2(MakeFloat(1)),
      FY2(MakeFloat(0.5)) {}

TQvGDIValue* TQvGDILinearGradient::FindValue(const std::string& AName) {
    if (AName == "x1") return FX1.get();
    if (AName == "y1") return FY1.get();
    if (AName == "x2") return FX2.get();
    if (AName == "y2") return FY2.get();
    return nullptr;
}

void TQvGDILinearGradient::Assign(const TQvGDIGradient& AGradient) {
    TQvGDIGradient::Assign(AGradient);
    if (AGradient.Type() != qggtLinear) return;
    const auto& src = static_cast<const TQvGDILinearGradient&>(AGradient);
    FX1->Assign(src.FX1.get());
    FY1->Assign(src.FY1.get());
    FX2->Assign(src.FX2.get());
    FY2->Assign(src.FY2.get());
}

void TQvGDILinearGradient::AssignConditional(const TQvGDIGradient& AGradient) {
    TQvGDIGradient::AssignConditional(AGradient);
    if (AGradient.Type() != qggtLinear) return;
    const auto& src = static_cast<const TQvGDILinearGradient&>(AGradient);
    AssignIfAssigned(FX1.get(), src.FX1.get());
    AssignIfAssigned(FY1.get(), src.FY1.get());
    AssignIfAssigned(FX2.get(), src.FX2.get());
    AssignIfAssigned(FY2.get(), src.FY2.get());
}

// ---- Radial ----------------------------------------------------------------------------------

TQvGDIRadialGradient::TQvGDIRadialGradient(TQvGDIValueOwner* AOwner)
    : TQvGDIGradient(AOwner), FCX(MakeFloat(0.5)), FCY(MakeFloat(0.5)), FR_(MakeFloat(0.5)),
      FFX(MakeFloat(0.5)), FFY(MakeFloat(0.5)), FFR(MakeFloat(0)) {}

TQvGDIValue* TQvGDIRadialGradient::FindValue(const std::string& AName) {
    if (AName == "cx") return FCX.get();
    if (AName == "cy") return FCY.get();
    if (AName == "r") return FR_.get();
    if (AName == "fx") return FFX.get();
    if (AName == "fy") return FFY.get();
    if (AName == "fr") return FFR.get();
    return nullptr;
}

void TQvGDIRadialGradient::Assign(const TQvGDIGradient& AGradient) {
    TQvGDIGradient::Assign(AGradient);
    if (AGradient.Type() != qggtRadial) return;
    const auto& src = static_cast<const TQvGDIRadialGradient&>(AGradient);
    FCX->Assign(src.FCX.get());
    FCY->Assign(src.FCY.get());
    FR_->Assign(src.FR_.get());
    FFX->Assign(src.FFX.get());
    FFY->Assign(src.FFY.get());
    FFR->Assign(src.FFR.get());
}

void TQvGDIRadialGradient::AssignConditional(const TQvGDIGradient& AGradient) {
    TQvGDIGradient::AssignConditional(AGradient);
    if (AGradient.Type() != qggtRadial) return;
    const auto& src = static_cast<const TQvGDIRadialGradient&>(AGradient);
    AssignIfAssigned(FCX.get(), src.FCX.get());
    AssignIfAssigned(FCY.get(), src.FCY.get());
    AssignIfAssigned(FR_.get(), src.FR_.get());
    AssignIfAssigned(FFX.get(), src.FFX.get());
    AssignIfAssigned(FFY.get(), src.FFY.get());
    AssignIfAssigned(FFR.get(), src.FFR.get());
}

// ---- TQvGDIGradientItem ----------------------------------------------------------------------

TQvGDILinearGradient* TQvGDIGradientItem::AddLinearGradient() {
    auto g = std::make_unique<TQvGDILinearGradient>(FOwner);
    auto* p = g.get();
    FGradient = std::move(g);
    return p;
}

TQvGDIRadialGradient* TQvGDIGradientItem::AddRadialGradient() {
    auto g = std::make_unique<TQvGDIRadialGradient>(FOwner);
    auto* p = g.get();
    FGradient = std::move(g);
    return p;
}

void TQvGDIGradientItem::Assign(const TQvGDIGradientItem& AItem) {
    if (&AItem == this || !AItem.FGradient) return;
    TQvGDIGradient* g = AItem.FGradient->Type() == qggtLinear
                            ? static_cast<TQvGDIGradient*>(AddLinearGradient())
                            : AddRadialGradient();
    g->Assign(*AItem.FGradient);
}
