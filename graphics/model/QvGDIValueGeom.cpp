// Transform values and the point, rectangle and matrix holders.
#include "graphics/model/QvGDIValueGeom.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManagerIntf.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValues.h"

#include <algorithm>

// ---- TQvGDIValueTransform --------------------------------------------------------------------

TQvGDIValueTransform::TQvGDIValueTransform(TQvGDIValueOwner* AOwner) : TQvGDIValueComplex(AOwner) {}

TQvGDIValueTransform::TQvGDIValueTransform(TQvGDIValueOwner* AOwner,
                                           TQvGDIMatrixType ATransformType)
    : TQvGDIValueComplex(AOwner), FTransform(QvGDICreateTransform(ATransformType, AOwner)) {}

// Defined here because the header only forward-declares TQvGDITransform, and the unique_ptr needs
// the complete type to delete it.
TQvGDIValueTransform::~TQvGDIValueTransform() = default;

void TQvGDIValueTransform::SetTransform(std::unique_ptr<TQvGDITransform> ATransform) {
    // The move destroys the transform held before, so a pointer obtained earlier from Transform()
    // dangles afterwards.
    FTransform = std::move(ATransform);
}

std::string TQvGDIValueTransform::AsText() const {
    return FTransform ? FTransform->AsText() : std::string();
}

// Type() decides which static_cast is valid, so it must be tested before the source is cast. With
// no transform held, both accepted kinds leave nothing to copy into and pass without an exception.
void TQvGDIValueTransform::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    if (AValue->Type() == qgvtFloatArray) {
        if (FTransform)
            FTransform->SetValues(static_cast<const TQvGDIValueFloatArray*>(AValue)->Values());
    } else if (AValue->Type() == qgvtTransform) {
        auto* src = static_cast<const TQvGDIValueTransform*>(AValue);
        // Copies into the transform already held instead of replacing it, so pointers from
        // Transform() stay valid. An empty source or the value itself is skipped.
        if (FTransform && src->FTransform && src != this) FTransform->Assign(src->FTransform.get());
    } else {
        throw QvGDIException("Invalid Assign");
    }
}

// Clearing takes the assigned flags off the parameters; the parameters themselves stay, since
// the transform keeps referring to them.
void TQvGDIValueTransform::Clear() {
    TQvGDIValue::Clear();
    if (FTransform)
        for (int i = 0; i < FTransform->ValueCount(); ++i)
            FTransform->Values(i)->SetAssigned(false);
}

// ---- TQvGDIValuePath -------------------------------------------------------------------------

TQvGDIValuePath::TQvGDIValuePath(TQvGDIValueOwner* AOwner)
    : TQvGDIValueComplex(AOwner), FPath(std::make_unique<TQvGDIPath>()) {
    // The handlers capture this. The value owns the path and its unique_ptr member rules out
    // copying, so the captured address stays right for as long as the path lives.
    FPath->_OnBeforeChanged = [this](TQvGDIPathCmd*) { BeforeChanged(); };
    FPath->_OnAfterChanged = [this](TQvGDIPathCmd*) { AfterChanged(); };
}

TQvGDIValuePath::~TQvGDIValuePath() = default;

// Inside a drawing the undo hook opens before the path changes; the drawing is marked dirty
// after it, so an automatic repaint sees the new path.
void TQvGDIValuePath::BeforeChanged() {
    TQvGDIManagerIntf* m = Drawing();
    if (m && m->UndoActive()) m->BeginValueChanged(this);
}

void TQvGDIValuePath::AfterChanged() {
    // Without a drawing no one is told, not even the owner. EndValueChanged stands behind the same
    // UndoActive test as BeginValueChanged in BeforeChanged, so the two calls pair up as long as
    // that state doesn't change in between.
    TQvGDIManagerIntf* m = Drawing();
    if (!m) return;
    if (m->UndoActive()) m->EndValueChanged(this);
    m->SetDirty(true);
    FOwner->ValueChanged(this);
    FOwner->NotifyGroupChanged(this);
}

std::string TQvGDIValuePath::GetAsString() const {
    return FPath->GetAsString();
}

void TQvGDIValuePath::SetAsString(const std::string& AText) {
    // Nothing is notified here, because the path's own change events lead to BeforeChanged and
    // AfterChanged.
    FPath->SetAsString(AText);
}

void TQvGDIValuePath::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    if (AValue->Type() != qgvtPath) throw QvGDIException("Invalid Assign");
    auto* src = static_cast<const TQvGDIValuePath*>(AValue);
    // The contents go into the path already held, so the pointer from Path() stays the same.
    // Self-assignment is skipped.
    if (src != this) FPath->Assign(*src->FPath);
}

void TQvGDIValuePath::Clear() {
    TQvGDIValue::Clear();
    FPath->Clear();
}

// ---- Points ----------------------------------------------------------------------------------

TQvGDIValuePoint::TQvGDIValuePoint(TQvGDIValueOwner* AOwner)
    : FX(AOwner, qgvtFloat), FY(AOwner, qgvtFloat) {}

void TQvGDIValuePoint::Assign(const TQvGDIValuePoint& APoint) {
    FX.Assign(&APoint.FX);
    FY.Assign(&APoint.FY);
}

void TQvGDIValuePoint::AssignConditional(const TQvGDIValuePoint& APoint) {
    FX.AssignConditional(&APoint.FX);
    FY.AssignConditional(&APoint.FY);
}

TQvGDIValuePoint* TQvGDIValuePoints::Add() {
    // Each point has its own allocation, so the returned pointer survives later growth of the
    // vector. It ends when the list is cleared or assigned to.
    FItems.push_back(std::make_unique<TQvGDIValuePoint>(FOwner));
    return FItems.back().get();
}

TQvGDIValuePoint* TQvGDIValuePoints::Items(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) throw QvGDIException("Index out or range");
    return FItems[AIndex].get();
}

void TQvGDIValuePoints::Assign(const TQvGDIValuePoints& APLine) {
    // Without this test, clear() would empty the source before its points were copied.
    if (&APLine == this) return;
    FItems.clear();
    for (const auto& p : APLine.FItems)
        Add()->Assign(*p);
}

const TQvGDIProperty<TQvGDIValue2dPoint> TQvGDIValue2dPoint::PropertyTable[] = {
    {"x", QvGDIGet<&TQvGDIValue2dPoint::FX>},
    {"y", QvGDIGet<&TQvGDIValue2dPoint::FY>},
};

QVGDI_OWN_PROPERTY_LOOKUPS(TQvGDIValue2dPoint)

std::string TQvGDIValuePivotPoint::FindValueName(const TQvGDIValue* AValue) const {
    // Compares addresses, not numbers, so two values both holding 5 are still told apart. A value
    // that is neither coordinate gives an empty name.
    if (AValue == FX) return "pivotX";
    if (AValue == FY) return "pivotY";
    return {};
}

// ---- Rectangle and matrix --------------------------------------------------------------------

TQvGDIValueRect::TQvGDIValueRect(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner)
    : FX(ABag.AddValueFloat(AOwner, 0)), FY(ABag.AddValueFloat(AOwner, 0)),
      FWidth(ABag.AddValueFloat(AOwner, 0)), FHeight(ABag.AddValueFloat(AOwner, 0)) {}

// A box of 30 by 20 becomes 20 by 20. X and Y stay as they are, so the rectangle keeps its origin
// and shrinks towards it.
void TQvGDIValueRect::KeepAspect(double AWidth, double AHeight) {
    const double side = std::min(AWidth, AHeight);
    FWidth->SetAsFloat(side);
    FHeight->SetAsFloat(side);
}

TQvGDIRectF TQvGDIValueRect::AsRectF() const {
    return TQvGDIRectF(FX->GetAsFloat(), FY->GetAsFloat(), FWidth->GetAsFloat(),
                       FHeight->GetAsFloat());
}

TQvGDIValueMatrix::TQvGDIValueMatrix(TQvGDIValueOwner* AOwner, TQvGDIValues& AParent, int ARows,
                                     int AColumns) {
    // The bag receives the values in reading order. In a matrix of 2 rows and 3 columns, the value
    // at row 1, column 0 is the fourth one added, so swapping the loops would change the order in
    // the bag.
    for (int r = 0; r < ARows; ++r) {
        std::vector<TQvGDIValue*> row;
        for (int c = 0; c < AColumns; ++c)
            row.push_back(AParent.AddValueFloat(AOwner, 0));
        FValues.push_back(std::move(row));
    }
}
