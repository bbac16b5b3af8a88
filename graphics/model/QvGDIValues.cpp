// The value bag: ownership in creation order, the factories, copying by position.
#include "graphics/model/QvGDIValues.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIValueGeom.h"

#include <algorithm>

// Keeps a list that owns its values, so a value's index is its place in creation order. A factory
// makes the value in the list's own arena or on the heap, appends it and hands back a plain
// pointer, which is good only until Clear or FreeValue drops the value. Copying pairs values by
// index, so two bags match when their values were added in the same order. The destructor goes
// through Clear to free the values from the back.
TQvGDIValues::~TQvGDIValues() {
    Clear();
}

void TQvGDIValues::SetValueArena(TQvGDIValueArena* AArena) {
    if (AArena == ValueArena()) return;
    // The list moves to the arena; the values made so far stay where they are.
    TValueList list{TQvGDIArenaAllocator<std::unique_ptr<TQvGDIValue>>(AArena)};
    // No capacity means no storage and so no values: taking over the new empty list is enough.
    if (FValues.capacity() == 0) {
        FValues = std::move(list);
        return;
    }
    // One reservation of the final size keeps the pushes below from growing the list, which would
    // leave outgrown blocks in the arena.
    list.reserve(FValues.size());
    for (auto& value : FValues)
        list.push_back(std::move(value));
    FValues = std::move(list);
}

void TQvGDIValues::Clear() {
    // Freed from the last to the first, each value still able to reach its owner. The value
    // two places ahead is fetched into the cache meanwhile: a bag's values lie apart from it.
    while (!FValues.empty()) {
        // With five values, index 2 is fetched while index 4 is freed. Below three values the
        // unsigned subtraction would wrap, hence the test.
        if (FValues.size() > 2) __builtin_prefetch(FValues[FValues.size() - 3].get());
        FValues.pop_back();
    }
}

void TQvGDIValues::FreeValue(TQvGDIValue* AValue) {
    // Found by address in a linear search. Erasing shifts the later indexes down, so a bag
    // shortened here no longer lines up with one that kept the value.
    auto it = std::find_if(FValues.begin(), FValues.end(),
                           [&](const auto& v) { return v.get() == AValue; });
    if (it != FValues.end()) FValues.erase(it);
}

bool TQvGDIValues::Holds(const TQvGDIValue* AValue) const {
    return std::any_of(FValues.begin(), FValues.end(),
                       [&](const auto& v) { return v.get() == AValue; });
}

bool TQvGDIValues::Update(TQvGDIValue* AValue) {
    // Null is turned away first because Holds would accept it if the list had an empty slot.
    if (!AValue || !Holds(AValue)) return false;
    AValue->Assign(AValue);
    return true;
}

void TQvGDIValues::CopyByPosition(const TQvGDIValues* AValues, bool AConditional) {
    // AValues must not be null. Surplus source values are ignored: copying a bag of three into a
    // bag of two takes the first two.
    if (AValues->FValues.size() < FValues.size()) throw QvGDIException("Values size missmatch");
    for (size_t i = 0; i < FValues.size(); ++i) {
        TQvGDIValue* dst = FValues[i].get();
        const TQvGDIValue* src = AValues->FValues[i].get();
        // An empty slot here is passed over before the source is looked at, while an empty source
        // slot facing a filled one counts as a type mismatch.
        if (!dst) continue;
        if (!src || dst->Type() != src->Type()) throw QvGDIException("Value type missmatch");
        if (!AConditional || src->GetAssigned()) dst->Assign(src);
    }
}

void TQvGDIValues::Assign(const TQvGDIValues* AValues) {
    CopyByPosition(AValues, false);
}

void TQvGDIValues::AssignConditional(const TQvGDIValues* AValues) {
    CopyByPosition(AValues, true);
}

// The plain bag knows no attribute names, so every lookup fails until a derived class overrides
// this and FindValueName.
TQvGDIValue* TQvGDIValues::FindValue(const std::string&) {
    return nullptr;
}

std::string TQvGDIValues::FindValueName(const TQvGDIValue*) const {
    return {};
}

TQvGDIValue* TQvGDIValues::AddValueBoolean(TQvGDIValueOwner* AOwner, bool ADefault) {
    auto* v = Append(MakeValue<TQvGDIValue>(AOwner, qgvtBoolean));
    // The value is already in the bag when its start value is set, because setting it may notify.
    v->SetStartValue(TQvGDIValue::StoreOf(ADefault, qgvtBoolean));
    return v;
}

TQvGDIValueInteger* TQvGDIValues::AddValueInteger(TQvGDIValueOwner* AOwner, int32_t ADefault) {
    return Append(MakeValue<TQvGDIValueInteger>(AOwner, ADefault));
}

TQvGDIValueInteger* TQvGDIValues::AddValueInteger(std::unique_ptr<TQvGDIValueInteger> AValInt) {
    return Append(std::move(AValInt));
}

TQvGDIValueEnum* TQvGDIValues::AddValueEnum(TQvGDIValueOwner* AOwner, TQvGDIValueEnumType AEnumType,
                                            int32_t ADefault) {
    // Each kind has its own class, so a new kind needs a case here. The throw comes before any
    // Append and leaves the list as it was.
    switch (AEnumType) {
    case qgvetGeometryBox:
        return Append(MakeValue<TQvGDIValueEnumGeometryBox>(AOwner, ADefault));
    case qgvetLineCap:
        return Append(MakeValue<TQvGDIValueEnumLineCap>(AOwner, ADefault));
    case qgvetLineJoin:
        return Append(MakeValue<TQvGDIValueEnumLineJoin>(AOwner, ADefault));
    case qgvetAlign:
        return Append(MakeValue<TQvGDIValueEnumAlign>(AOwner, ADefault));
    case qgvetVertAlign:
        return Append(MakeValue<TQvGDIValueEnumVertAlign>(AOwner, ADefault));
    case qgvetOutOfScale:
        return Append(MakeValue<TQvGDIValueEnumOutOfScale>(AOwner, ADefault));
    case qgvetLayoutAlign:
        return Append(MakeValue<TQvGDIValueEnumLayoutAlign>(AOwner, ADefault));
    case qgvetRotateText:
        return Append(MakeValue<TQvGDIValueEnumRotateText>(AOwner, ADefault));
    default:
        throw QvGDIException("__TODO__");
    }
}

TQvGDIValue* TQvGDIValues::AddValueFloat(TQvGDIValueOwner* AOwner, double ADefault) {
    auto* v = Append(MakeValue<TQvGDIValue>(AOwner, qgvtFloat));
    v->SetStartValue(TQvGDIValue::StoreOf(ADefault, qgvtFloat));
    return v;
}

TQvGDIValueColor* TQvGDIValues::AddValueColor(TQvGDIValueOwner* AOwner, uint64_t ADefault) {
    return Append(MakeValue<TQvGDIValueColor>(AOwner, ADefault));
}

TQvGDIValueString* TQvGDIValues::AddValueString(TQvGDIValueOwner* AOwner,
                                                const std::string& ADefault) {
    return Append(MakeValue<TQvGDIValueString>(AOwner, ADefault));
}

TQvGDIValueZString* TQvGDIValues::AddValueZString(TQvGDIValueOwner* AOwner) {
    return Append(MakeValue<TQvGDIValueZString>(AOwner));
}

TQvGDIValueFormula* TQvGDIValues::AddValueFormula(TQvGDIValueOwner* AOwner,
                                                  TQvGDIObjectNameProc AObjNameProc) {
    return Append(MakeValue<TQvGDIValueFormula>(AOwner, std::move(AObjNameProc)));
}

std::unique_ptr<TQvGDIValue2dPoint> TQvGDIValues::AddValue2dPoint(TQvGDIValueOwner* AOwner,
                                                                  double ADefX, double ADefY) {
    // The coordinates take two neighbouring indexes, x before y, so a copy by position carries the
    // point along. The holder returned gets pointers, while the bag owns both floats.
    TQvGDIValue* x = AddValueFloat(AOwner, ADefX);
    TQvGDIValue* y = AddValueFloat(AOwner, ADefY);
    return std::make_unique<TQvGDIValue2dPoint>(x, y);
}

std::unique_ptr<TQvGDIValuePivotPoint> TQvGDIValues::AddValuePivotPoint(TQvGDIValueOwner* AOwner) {
    TQvGDIValue* x = AddValueFloat(AOwner, 0);
    TQvGDIValue* y = AddValueFloat(AOwner, 0);
    return std::make_unique<TQvGDIValuePivotPoint>(x, y);
}

std::unique_ptr<TQvGDIValue3dPoint> TQvGDIValues::AddValue3dPoint(TQvGDIValueOwner* AOwner) {
    TQvGDIValue* x = AddValueFloat(AOwner, 0);
    TQvGDIValue* y = AddValueFloat(AOwner, 0);
    TQvGDIValue* z = AddValueFloat(AOwner, 0);
    return std::make_unique<TQvGDIValue3dPoint>(x, y, z);
}

std::unique_ptr<TQvGDIValueMatrix> TQvGDIValues::AddValueMatrix(TQvGDIValueOwner* AOwner, int ARows,
                                                                int AColumns) {
    // Unlike the points, the matrix is given the bag itself and not finished values.
    return std::make_unique<TQvGDIValueMatrix>(AOwner, *this, ARows, AColumns);
}

// ---- TQvGDIMargins ---------------------------------------------------------------------------

TQvGDIMargins::TQvGDIMargins(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner)
    : FLeft(ABag.AddValueFloat(AOwner, 5)), FTop(ABag.AddValueFloat(AOwner, 0)),
      FRight(ABag.AddValueFloat(AOwner, 5)), FBottom(ABag.AddValueFloat(AOwner, 0)) {}

// Copies contents and not pointers, so each holder goes on referring to the values of its own bag.
void TQvGDIMargins::Assign(const TQvGDIMargins& AMargins) {
    FLeft->Assign(AMargins.FLeft);
    FTop->Assign(AMargins.FTop);
    FRight->Assign(AMargins.FRight);
    FBottom->Assign(AMargins.FBottom);
}
