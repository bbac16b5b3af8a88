// Gradient stops, linear and radial gradients, and the gradient part of the paints.
#include "graphics/model/QvGDIGradient.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManagerIntf.h"

// ---- Stops -----------------------------------------------------------------------------------

TQvGDIGradientStop::TQvGDIGradientStop(TQvGDIValueOwner* AOwner)
    : FColor(std::make_unique<TQvGDIValueColor>(AOwner, 0xFFFFFF)),
      FOpacity(std::make_unique<TQvGDIValue>(AOwner, 1.0, qgvtFloat)),
      FOffset(std::make_unique<TQvGDIValue>(AOwner, qgvtFloat)) {}

// The three value objects stay in place and only take over AStop's contents, so pointers handed
// out earlier by Color(), Opacity() and Offset() remain valid.
void TQvGDIGradientStop::Assign(const TQvGDIGradientStop& AStop) {
    FColor->Assign(AStop.FColor.get());
    FOpacity->Assign(AStop.FOpacity.get());
    FOffset->Assign(AStop.FOffset.get());
}

// AOwner may be null, in which case the list simply has no manager. The base is built before
// FOwner, so the parameter is used here and not the member.
TQvGDIGradientStops::TQvGDIGradientStops(TQvGDIValueOwner* AOwner)
    : TQvGDIObjectList(AOwner ? AOwner->OwnerManager() : nullptr, "Stop"), FOwner(AOwner) {}

TQvGDIGradientStop* TQvGDIGradientStops::Add() {
    return TQvGDIObjectList::Add(std::make_unique<TQvGDIGradientStop>(FOwner));
}

void TQvGDIGradientStops::Assign(const TQvGDIGradientStops& AStops) {
    // Clear() below would empty the source as well if a list were assigned to itself.
    if (&AStops == this) return;
    Clear();
    for (const auto& stop : AStops)
        Add()->Assign(*stop);
}

// ---- TQvGDIGradient --------------------------------------------------------------------------

TQvGDIGradient::TQvGDIGradient(TQvGDIValueOwner* AOwner,
                               std::span<const TQvGDIGradientParam> AParams)
    : FOwner(AOwner), FStops(AOwner), FSpread(std::make_unique<TQvGDIValueInteger>(AOwner, 0)),
      FBoundingBoxUnits(std::make_unique<TQvGDIValue>(AOwner, true, qgvtBoolean)),
      FParamTable(AParams) {
    // One value per table entry in table order; FindValue() and the X1() or CX() style accessors
    // rely on the index being the same in both.
    for (const TQvGDIGradientParam& param : AParams)
        FParams.push_back(std::make_unique<TQvGDIValue>(AOwner, param.Default, qgvtFloat));
}

TQvGDIGradient::~TQvGDIGradient() = default;

// The position of the name in the table is the index of the value: "x2" on a linear gradient is
// entry 2, so Param(2) comes back, the same object as X2(). The comparison is exact, including
// case.
TQvGDIValue* TQvGDIGradient::FindValue(const std::string& AName) {
    for (size_t i = 0; i < FParamTable.size(); ++i)
        if (AName == FParamTable[i].Name) return Param(i);
    return nullptr;
}

void TQvGDIGradient::Assign(const TQvGDIGradient& AGradient) {
    FStops.Assign(AGradient.FStops);
    FSpread->Assign(AGradient.FSpread.get());
    FBoundingBoxUnits->Assign(AGradient.FBoundingBoxUnits.get());
    // A source without a transform leaves the one already here untouched rather than removing it.
    if (AGradient.FTransform) AddTransform()->Assign(*AGradient.FTransform);
    // Parameters are matched by index alone, so the kinds must agree: copying radial into linear
    // would put cx into x1, and linear into radial would read past the source's four values.
    if (AGradient.Type() != Type()) return;
    for (size_t i = 0; i < FParams.size(); ++i)
        Param(i)->Assign(AGradient.Param(i));
}

void TQvGDIGradient::AssignConditional(const TQvGDIGradient& AGradient) {
    if (AGradient.FStops.Count() > 0) FStops.Assign(AGradient.FStops);
    FSpread->AssignConditional(AGradient.FSpread.get());
    FBoundingBoxUnits->AssignConditional(AGradient.FBoundingBoxUnits.get());
    // The transform has no test of its own beyond being present: if the source has one, it is
    // assigned in full.
    if (AGradient.FTransform) AddTransform()->Assign(*AGradient.FTransform);
    if (AGradient.Type() != Type()) return;
    for (size_t i = 0; i < FParams.size(); ++i)
        Param(i)->AssignConditional(AGradient.Param(i));
}

// Both stops are appended, so stops already in the list stay in front of them.
void TQvGDIGradient::AddStops(uint32_t AColor) {
    TQvGDIGradientStop* first = FStops.Add();
    first->Color()->SetAsInteger(static_cast<int32_t>(AColor));
    first->Offset()->SetAsFloat(0);
    TQvGDIGradientStop* second = FStops.Add();
    second->Color()->SetAsInteger(static_cast<int32_t>(GetHighLightColor(AColor, 100)));
    second->Offset()->SetAsFloat(Type() == qggtLinear ? 1.0 : 0.5);
}

// The list is made on first use and Transform() is null until then; further calls return the same
// list.
TQvGDITransforms* TQvGDIGradient::AddTransform() {
    if (!FTransform) FTransform = std::make_unique<TQvGDITransforms>(FOwner);
    return FTransform.get();
}

// The factor compounds over calls: a stop at 0.8 multiplied by 0.5 becomes 0.4, and a second call
// with 0.5 makes it 0.2.
void TQvGDIGradient::MultOpapcity(double AOpacity) {
    for (const auto& stop : FStops)
        stop->Opacity()->SetAsFloat(AOpacity * stop->Opacity()->GetAsFloat());
}

// ---- Kinds -----------------------------------------------------------------------------------

namespace {
// The order is fixed by the accessors, which read Param(0) to Param(3). The gradient keeps only a
// span of the table, so the table must have static lifetime. With the units defaulting to box
// fractions, the line runs from left to right at half height.
constexpr TQvGDIGradientParam CLinearParams[] = {{"x1", 0}, {"y1", 0.5}, {"x2", 1}, {"y2", 0.5}};
constexpr TQvGDIGradientParam CRadialParams[] = {{"cx", 0.5}, {"cy", 0.5}, {"r", 0.5},
                                                 {"fx", 0.5}, {"fy", 0.5}, {"fr", 0}};
} // namespace

TQvGDILinearGradient::TQvGDILinearGradient(TQvGDIValueOwner* AOwner)
    : TQvGDIGradient(AOwner, CLinearParams) {}

TQvGDIRadialGradient::TQvGDIRadialGradient(TQvGDIValueOwner* AOwner)
    : TQvGDIGradient(AOwner, CRadialParams) {}

// ---- TQvGDIGradientItem ----------------------------------------------------------------------

TQvGDILinearGradient* TQvGDIGradientItem::AddLinearGradient() {
    // The raw pointer is taken before the move empties g. Storing the new gradient destroys the
    // previous one, so pointers from an earlier Gradient() call are dead afterwards.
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
    // Assigning an item to itself has to stop here, because adding the new gradient would destroy
    // the one about to be copied.
    if (&AItem == this || !AItem.FGradient) return;
    // The new gradient is of the source's kind, so the type test in TQvGDIGradient::Assign passes
    // and the geometry is copied too. The cast gives both branches a common pointer type.
    TQvGDIGradient* g = AItem.FGradient->Type() == qggtLinear
                            ? static_cast<TQvGDIGradient*>(AddLinearGradient())
                            : AddRadialGradient();
    g->Assign(*AItem.FGradient);
}
