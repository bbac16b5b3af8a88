// Clip rectangles and paths, area groups, patterns, the view-box family and control places.
#include "graphics/model/QvGDIContainers.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"

#include <algorithm>
#include <cmath>

// Implements the drawing objects that hold or define other content: regions that clip, groups with
// an area of their own, tiling patterns, groups with a view box, and the places of form fields.
// Constructors add values to the object's own value list, and the order of adding matters because
// copying pairs values by position. Property tables tie the names used in files to those values,
// and the macros behind them supply the lookups the header declares. Patterns ask along their href
// chain before they answer. The view-box kinds make two rectangles on demand, and whether a
// rectangle exists steers bounds, painting and copying.
TQvGDIClipRectObject::TQvGDIClipRectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIGroupObject(AManager, AGroup, qgotClipRect) {
    // Point 1 has to exist, since the property table takes x2 and y2 from it.
    SetCoordSize(2);
}

const TQvGDIProperty<TQvGDIClipRectObject> TQvGDIClipRectObject::PropertyTable[] = {
    {"x1", QvGDICoordX<0>, qpuFile, qpkNumber},
    {"y1", QvGDICoordY<0>, qpuFile, qpkNumber},
    {"x2", QvGDICoordX<1>, qpuFile, qpkNumber},
    {"y2", QvGDICoordY<1>, qpuFile, qpkNumber},
};

// The header declares no name lookup for this class, so FindValue stays the one inherited from
// TQvGDIGroupObject.
QVGDI_SPELLED_PROPERTIES(TQvGDIClipRectObject, TQvGDIGroupObject)

// ---- Area groups -----------------------------------------------------------------------------

TQvGDIAreaGroupObject::TQvGDIAreaGroupObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                             TQvGDIObjectType AKind)
    : TQvGDIGroupObject(AManager, AGroup, AKind) {
    // One stored point is enough: GetX2 and GetY2 work out the far corner from it and the size.
    SetCoordSize(1);
    FWidth = AddValueFloat(this, 0);
    FHeight = AddValueFloat(this, 0);
}

const TQvGDIProperty<TQvGDIAreaGroupObject> TQvGDIAreaGroupObject::PropertyTable[] = {
    QVGDI_BOX_PROPERTIES(TQvGDIAreaGroupObject, qpkNumber, qpkNumber, 0),
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIAreaGroupObject, TQvGDIGroupObject)
QVGDI_SPELLED_PROPERTIES(TQvGDIAreaGroupObject, TQvGDIGroupObject)

void TQvGDIAreaGroupObject::Move(double ADx, double ADy) {
    // The base class does its part first, then the area's own corner is shifted. The size stays as
    // it is, so the far corner follows: corner 10, width 30 and ADx 5 give 15 and 45.
    TQvGDIGroupObject::Move(ADx, ADy);
    SetPoint(0, X(0) + ADx, Y(0) + ADy);
}

void TQvGDIAreaGroupObject::MoveAbs(double AX, double AY) {
    TQvGDIGroupObject::MoveAbs(AX, AY);
    SetPoint(0, AX, AY);
}

// A negative width or height is allowed and only turns the corners round: x 10 with width -4 gives
// a far edge of 6, and the swap reports 6 to 10.
bool TQvGDIAreaGroupObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    AX1 = X(0);
    AY1 = Y(0);
    AX2 = GetX2();
    AY2 = GetY2();
    if (AX1 > AX2) std::swap(AX1, AX2);
    if (AY1 > AY2) std::swap(AY1, AY2);
    return true;
}

void TQvGDILayoutObject::SetPaintAs(TQvGDIObjectType AKind) {
    // Checked before anything is stored, so a refused kind leaves the earlier one in force.
    if (AKind != qgotNone && AKind != qgotRect && AKind != qgotRoundRect && AKind != qgotEllipse)
        throw QvGDIException(std::string("Can not paint a Layout Object as ") +
                             QvGDIObjectTypeName[AKind]);
    FPaintAs = AKind;
}

// The flag falls again when KeepRendering stores a bitmap or SetChanged clears it. It starts as
// true, so a new group counts as stale before any child has changed.
void TQvGDIBitmapGroupObject::ChildChanged(TQvGDIValue* AValue) {
    TQvGDIAreaGroupObject::ChildChanged(AValue);
    FChanged = true;
}

// ---- Clip path -------------------------------------------------------------------------------

TQvGDIClipPathObject::TQvGDIClipPathObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                           bool AOwnedByObject)
    : TQvGDIGroupObject(AManager, AGroup, qgotClipPath), FOwnedByObject(AOwnedByObject) {
    // The cast relies on AddValueEnum making a TQvGDIValueEnumGeometryBox for qgvetGeometryBox;
    // the two have to change together.
    FGeometryBox =
        static_cast<TQvGDIValueEnumGeometryBox*>(AddValueEnum(this, qgvetGeometryBox, qggbtUser));
    FAlternateFill = AddValueBoolean(this, false);
}

// Changes the children in place, so the geometry from before is lost. Each case casts by Type()
// alone, which is why a kind may be listed only where its class fits the cast. With limits 0 and
// 1, a circle at 1.3 moves to 1.
void TQvGDIClipPathObject::Clamp(double AMin, double AMax) {
    auto clamp = [&](TQvGDIValue* v) { v->SetAsFloat(ForkF(v->GetAsFloat(), AMin, AMax)); };
    for (const auto& child : FItems) {
        switch (child->Type()) {
        case qgotRect:
        case qgotRoundRect: {
            auto* r = static_cast<TQvGDIRectObject*>(child.get());
            clamp(r->GetCoordX(0));
            clamp(r->GetCoordY(0));
            r->SetX2(ForkF(r->GetX2(), AMin, AMax));
            r->SetY2(ForkF(r->GetY2(), AMin, AMax));
            // Only the rounded kind has radii, and they are limited by the same range as the
            // corners.
            if (auto* rr = dynamic_cast<TQvGDIRoundRectObject*>(r)) {
                clamp(rr->RX());
                clamp(rr->RY());
            }
            break;
        }
        case qgotEllipse:
        case qgotPolygon: {
            auto* c = static_cast<TQvGDICoordObject*>(child.get());
            for (int i = 0; i < c->Count(); ++i) {
                clamp(c->GetCoordX(i));
                clamp(c->GetCoordY(i));
            }
            break;
        }
        case qgotCircle: {
            auto* c = static_cast<TQvGDICircleObject*>(child.get());
            clamp(c->GetCoordX(0));
            clamp(c->GetCoordY(0));
            clamp(c->R());
            break;
        }
        case qgotPath: {
            for (const auto& cmd :
                 static_cast<TQvGDIPathObject*>(child.get())->GetPath()->Commands()) {
                // Works on a copy and hands the whole list back through SetValues, so the command
                // gets its new numbers in one step.
                std::vector<double> v = cmd->FValues;
                if (cmd->FCommand == qgpctArcTo) {
                    // An arc holds radii, rotation, two flags and the end point, as in SVG. Only
                    // radii (0, 1) and end point (5, 6) are lengths; clamping the rotation at 2 to
                    // 0..1 would turn 45 degrees into 1.
                    for (size_t i : {0u, 1u, 5u, 6u})
                        if (i < v.size()) v[i] = ForkF(v[i], AMin, AMax);
                } else {
                    for (double& x : v)
                        x = ForkF(x, AMin, AMax);
                }
                cmd->SetValues(v);
            }
            break;
        }
        default:
            // Children ahead of the unsupported one have been clamped by the time this is raised.
            throw QvGDIException("__TODO__");
        }
    }
}

// ---- Pattern ---------------------------------------------------------------------------------

TQvGDIPatternObject::TQvGDIPatternObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIGroupObject(AManager, AGroup, qgotPattern) {
    FWidth = AddValueFloat(this, 0);
    FHeight = AddValueFloat(this, 0);
    FViewBox = std::make_unique<TQvGDIValueRect>(*this, this);
    FX = AddValueFloat(this, 0);
    FY = AddValueFloat(this, 0);
    FBoundingBoxUnits = AddValueBoolean(this, true);
    FBoundingBoxUnits->SetAssigned(false); // a start value, not one the pattern gives
    FContentBoundingBoxUnits = AddValueBoolean(this, false);
}

// Asks this pattern first, then each HRefPattern in turn. The step limit is what ends a chain that
// leads back to itself, such as A to B to A. Returning this pattern when none gives the value
// means callers never get nullptr and fall back on its own start value.
const TQvGDIPatternObject*
TQvGDIPatternObject::Giving(bool (*AGives)(const TQvGDIPatternObject&)) const {
    const TQvGDIPatternObject* p = this;
    for (int step = 0; p && step < 16; ++step, p = p->HRefPattern)
        if (AGives(*p)) return p;
    return this;
}

bool TQvGDIPatternObject::Valid() const {
    // Width and height are looked up separately, so they may come from different patterns: a width
    // of 10 here and a height of 5 in the referenced pattern make a valid tile. The lambdas must
    // stay without captures, because Giving takes a plain function pointer.
    const TQvGDIPatternObject* w =
        Giving([](const TQvGDIPatternObject& P) { return P.FWidth->GetAssigned(); });
    const TQvGDIPatternObject* h =
        Giving([](const TQvGDIPatternObject& P) { return P.FHeight->GetAssigned(); });
    return w->FWidth->GetAsFloat() > 0 && h->FHeight->GetAsFloat() > 0;
}

// A missing pattern counts as not valid, so callers need no null test of their own.
bool QvGDIPatternValid(const TQvGDIPatternObject* APattern) {
    return APattern && APattern->Valid();
}

bool QvGDIPatternUpdateValue(TQvGDIPatternObject* APattern, TQvGDIValue* AValueId,
                             const TQvGDIValue* AValue) {
    return APattern && APattern->UpdateValue(AValueId, AValue);
}

// ---- View-box family -------------------------------------------------------------------------

TQvGDIViewBoxObject::TQvGDIViewBoxObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                         TQvGDIObjectType AKind)
    : TQvGDIGroupObject(AManager, AGroup, AKind) {}

// Repeated calls return the same rectangle. It stays owned by this object, and the pointer ends
// with ClearAll.
TQvGDIValueRect* TQvGDIViewBoxObject::AddViewBox() {
    if (!FViewBox) FViewBox = std::make_unique<TQvGDIValueRect>(*this, this);
    return FViewBox.get();
}

TQvGDIValueRect* TQvGDIViewBoxObject::AddCoords() {
    if (!FCoordsRect) {
        FCoordsRect = std::make_unique<TQvGDIValueRect>(*this, this);
        FCoordsRect->Width()->SetAsFloat(100);
        FCoordsRect->Height()->SetAsFloat(100);
    }
    return FCoordsRect.get();
}

// The four values sit in this object's value list, so they are released there before the rectangle
// goes; once it is reset there is no way left to reach them. An absent rectangle is no error.
void TQvGDIViewBoxObject::DropRect(std::unique_ptr<TQvGDIValueRect>& ARect) {
    if (!ARect) return;
    FreeValue(ARect->X());
    FreeValue(ARect->Y());
    FreeValue(ARect->Width());
    FreeValue(ARect->Height());
    ARect.reset();
}

void TQvGDIViewBoxObject::ClearAll() {
    ClearItems();
    DropRect(FViewBox);
    DropRect(FCoordsRect);
}

// The rectangles are optional, so this object first gets those the source has, and only then does
// the base class copy the values. Copying first would leave the source's rectangle values without
// partners.
void TQvGDIViewBoxObject::Assign(const TQvGDIValues* AValues) {
    if (auto* src = dynamic_cast<const TQvGDIViewBoxObject*>(AValues)) {
        if (src == this) return;
        // Made in the order the source's sit in its value list, so the positional copy pairs
        // each value with its own.
        auto pos = [&](const TQvGDIValueRect* r) {
            // The place of X stands for the whole rectangle; a rectangle that is missing gives -1.
            for (int i = 0; r && i < src->ValueCount(); ++i)
                if (src->Values(i) == r->X()) return i;
            return -1;
        };
        // With the source's own rectangle at 6 and its view box at 10, the own rectangle is made
        // first here too. When the view box comes first, this step is skipped and the last
        // AddCoords makes it; otherwise that last call finds it already there.
        const bool coordsFirst =
            pos(src->FCoordsRect.get()) < pos(src->FViewBox.get()) || !src->FViewBox;
        if (coordsFirst && src->FCoordsRect) AddCoords();
        if (src->FViewBox) AddViewBox();
        if (src->FCoordsRect) AddCoords();
    }
    TQvGDIGroupObject::Assign(AValues);
}

// Looking up one of these four names has a side effect: it makes the 100 x 100 rectangle, and from
// then on GetBounds answers with that rectangle and no longer with the base class's bounds.
TQvGDIValue* TQvGDIViewBoxObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIGroupObject::FindValue(AName)) return v;
    if (AName == "x") return AddCoords()->X();
    if (AName == "y") return AddCoords()->Y();
    if (AName == "width") return AddCoords()->Width();
    if (AName == "height") return AddCoords()->Height();
    return nullptr;
}

bool TQvGDIViewBoxObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    if (!FCoordsRect) return TQvGDIGroupObject::GetBounds(AX1, AY1, AX2, AY2);
    const TQvGDIRectF r = FCoordsRect->AsRectF();
    AX1 = r.X;
    AY1 = r.Y;
    AX2 = r.X2();
    AY2 = r.Y2();
    return true;
}

// A missing rectangle does not stop painting, while one with a side of nearly zero does. The size
// is compared without its sign, so -20 still paints.
bool TQvGDIViewBoxObject::CanPaint() {
    if (!Visible()->GetAsBoolean()) return false;
    auto sized = [](const TQvGDIValueRect* r) {
        return !r || (std::fabs(r->Width()->GetAsFloat()) > 1e-5 &&
                      std::fabs(r->Height()->GetAsFloat()) > 1e-5);
    };
    return sized(FCoordsRect.get()) && sized(FViewBox.get());
}

// Differs from CanPaint in two ways: only assigned sides count, and negative ones disable as well.
// Visibility is overwritten in both directions, so an object hidden earlier becomes visible again
// when its sizes pass.
bool TQvGDIViewBoxObject::CheckDisabled() {
    auto disabled = [](const TQvGDIValueRect* r) {
        if (!r) return false;
        return (r->Width()->GetAssigned() && r->Width()->GetAsFloat() <= 1e-5) ||
               (r->Height()->GetAssigned() && r->Height()->GetAsFloat() <= 1e-5);
    };
    const bool result = disabled(FCoordsRect.get()) || disabled(FViewBox.get());
    Visible()->SetAsBoolean(!result);
    return result;
}

// The matrix starts with the view box offset and the base class extends it on the way to AObject.
// The four coordinates are written only for a rectangle; for other kinds they keep what the caller
// put in.
bool TQvGDIViewBoxObject::ApplyTransforms(const TQvGDIObject* AObject, double& AX1, double& AY1,
                                          double& AX2, double& AY2) {
    TQvGDIMatrix m;
    if (FViewBox)
        m = m * TQvGDIMatrix::Translation(float(FViewBox->X()->GetAsFloat()),
                                          float(FViewBox->Y()->GetAsFloat()));
    const bool found = TQvGDIGroupObject::ApplyTransforms(m, AObject);
    // The type test is needed beside the cast, because other kinds, such as TQvGDIControlObject,
    // also derive from TQvGDIRectObject.
    if (auto* r = dynamic_cast<const TQvGDIRectObject*>(AObject);
        r && (r->Type() == qgotRect || r->Type() == qgotRoundRect)) {
        AX1 = r->X(0);
        AY1 = r->Y(0);
        AX2 = r->GetX2();
        AY2 = r->GetY2();
        ApplyMatrix(m, AX1, AY1, AX2, AY2);
    }
    return found;
}

TQvGDIReferenceObject::TQvGDIReferenceObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                             TQvGDIObjectType AKind)
    : TQvGDIViewBoxObject(AManager, AGroup, AKind), FRefX(AddValueFloat(this, 0)),
      FRefY(AddValueFloat(this, 0)) {}

// Base members are set up first, then these in the order the class declares them, which fixes the
// order of the value list. Inserting a value between them shifts the places of those behind it.
TQvGDIMarkerDefObject::TQvGDIMarkerDefObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIReferenceObject(AManager, AGroup, qgotMarkerDef), FAngle(AddValueFloat(this, 0)),
      FOrient(AddValueInteger(this, qgoAngle)), FStrokeScale(AddValueBoolean(this, true)) {}

TQvGDISvgObject::TQvGDISvgObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIViewBoxObject(AManager, AGroup, qgotSvg), FFontSize(AddValueFloat(this, 12)) {}

// ---- Control place ---------------------------------------------------------------------------

TQvGDIControlObject::TQvGDIControlObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIRectObject(AManager, AGroup, qgotControl), FControl(AddValueString(this, "TControl")),
      FCtrlValue(AddValueString(this, "")),
      FFont(QvGDIArenaNew<TQvGDIFontColor>(ValueArena(), *this, this)) {}

// The shared part goes straight to TQvGDIFillObject. A source of another class gives only that
// part; the field's own data needs a source of this class.
void TQvGDIControlObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIControlObject*>(AValues);
    if (!src || src == this) return;
    FFont->Assign(*src->FFont);
    FFont->Color()->Assign(src->FFont->Color());
    FControl->Assign(src->FControl);
    FCtrlValue->Assign(src->FCtrlValue);
    TabOrder = src->TabOrder;
    // Only the pointer is copied, so both places then refer to the same GUI control, and neither
    // of them frees it.
    Resource = src->Resource;
}

// A field's box is plain numbers in the files (no units, no percentages).
const TQvGDIProperty<TQvGDIControlObject> TQvGDIControlObject::PropertyTable[] = {
    QVGDI_BOX_PROPERTIES(TQvGDIControlObject, qpkNumber, qpkNumber, 0),
    {"control", QvGDIGet<&TQvGDIControlObject::FControl>, qpuFind},
    {"controlvalue", QvGDIGet<&TQvGDIControlObject::FCtrlValue>, qpuFind},
    // The class and property texts, kept as written: the document view parses them.
    {"value", QvGDIGet<&TQvGDIControlObject::FControl>, qpuFile, qpkVerbatim},
    {"values", QvGDIGet<&TQvGDIControlObject::FCtrlValue>, qpuFile, qpkVerbatim},
};

// This variant supplies only FindValue; the header declares no FindValueName for this class.
QVGDI_PROPERTY_LOOKUPS_FIND(TQvGDIControlObject, TQvGDIRectObject)
QVGDI_SPELLED_PROPERTIES(TQvGDIControlObject, TQvGDIRectObject)
