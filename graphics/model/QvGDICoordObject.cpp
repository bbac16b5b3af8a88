// Coordinate points, stroke, fill and font of the drawable objects.
#include "graphics/model/QvGDICoordObject.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/NumText.h"

#include <algorithm>
#include <cmath>

// ---- View object -----------------------------------------------------------------------------

TQvGDIViewObject::TQvGDIViewObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                   TQvGDIObjectType AKind)
    : TQvGDIObject(AManager, AGroup, AKind),
      FViewBox(std::make_unique<TQvGDIValueRect>(*this, this)) {}

// Half the view box size, so a box of 200 by 100 gives (100, 50). The offset counts from the box's
// own corner; the position of the box is not added.
void TQvGDIViewObject::CentreOffset(double& AX, double& AY) {
    AX = FViewBox->Width()->GetAsFloat() / 2;
    AY = FViewBox->Height()->GetAsFloat() / 2;
}

// ---- Coordinate object -----------------------------------------------------------------------

TQvGDICoordObject::~TQvGDICoordObject() = default;

// Rebuilds the list rather than resizing it: the old points are destroyed even when n equals the
// present count, so pointers to their X and Y values must not be kept across this call. Callers
// that want to keep coordinates compare the counts first, as Assign does.
void TQvGDICoordObject::SetCoordSize(int n) {
    FCoords.clear();
    // A negative n is clamped because its conversion to size_t would ask for a huge reservation;
    // the loop then adds nothing and the list ends up empty.
    FCoords.reserve(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        FCoords.push_back(
            std::unique_ptr<TQvGDIValuePoint>(new (ValueArena()) TQvGDIValuePoint(this)));
}

// Takes the values as x, y pairs and replaces the present points. The halving is an integer
// division, so five values give two points and the fifth is ignored.
void TQvGDICoordObject::SetCoords(const std::vector<double>& AValues) {
    SetCoordSize(static_cast<int>(AValues.size() / 2));
    for (int i = 0; i < Count(); ++i)
        SetPoint(i, AValues[2 * i], AValues[2 * i + 1]);
}

void TQvGDICoordObject::SetCoords(int AIndex, double AX, double AY) {
    SetPoint(AIndex, AX, AY);
}

// There is no range check: AIndex must lie from 0 to Count() - 1. The transforms further down
// write through here point by point and call MarkDirty once after their loop.
void TQvGDICoordObject::SetPoint(int AIndex, double AX, double AY) {
    FCoords[AIndex]->X()->SetAsFloat(AX);
    FCoords[AIndex]->Y()->SetAsFloat(AY);
}

void TQvGDICoordObject::AddPoint(double AX, double AY) {
    FCoords.push_back(std::unique_ptr<TQvGDIValuePoint>(new (ValueArena()) TQvGDIValuePoint(this)));
    SetPoint(Count() - 1, AX, AY);
}

// Replaces the points with 2 * n new ones that alternate between radius AR1 and radius AR2. Fewer
// than three tips is refused before the clearing, so the old points survive that case.
void TQvGDICoordObject::AddStar(double ACx, double ACy, double AR1, double AR2, int n) {
    if (n < 3) return;
    ClearCoords();
    const double step = 360.0 / n;
    // The start angles put one AR1 tip at 270 degrees, the smallest Y, for odd and even n alike.
    // With n = 5 the step is 72, the tips lie at 126, 198, 270, 342 and 54 degrees and the inner
    // points start at 162, half a step after the first tip. With n = 4 the tips start at 90 and
    // the inner points at 135.
    double outer = n % 2 ? 90 + step / 2 : 90;
    double inner = n % 2 ? 90 + step : 90 + step / 2;
    for (int i = 0; i < n; ++i) {
        AddPoint(ACx + AR1 * std::cos(DegtoRad(outer)), ACy + AR1 * std::sin(DegtoRad(outer)));
        AddPoint(ACx + AR2 * std::cos(DegtoRad(inner)), ACy + AR2 * std::sin(DegtoRad(inner)));
        outer += step;
        inner += step;
    }
}

void TQvGDICoordObject::AddNSides(double ACx, double ACy, double AR, int n) {
    if (n < 3) return;
    ClearCoords();
    // MakeRegular takes the number of corners from Count(), so n placeholder points must exist
    // before it runs; it overwrites them all.
    for (int i = 0; i < n; ++i)
        AddPoint(0, 0);
    MakeRegular(ACx, ACy, AR);
}

// Moves the existing points onto a circle around the centre, in list order and at equal angles,
// whatever their earlier positions. With fewer than three points nothing changes.
void TQvGDICoordObject::MakeRegular(double ACx, double ACy, double AR) {
    const int n = Count();
    if (n < 3) return;
    const double step = 360.0 / n;
    // An odd count gets a corner at 270 degrees: five corners start at 54 and reach 126, 198, 270
    // and 342. Four corners start at 45, which gives a square with sides parallel to the axes.
    double a = n % 2 ? 90 - step / 2 : step / 2;
    for (int i = 0; i < n; ++i, a += step)
        SetPoint(i, ACx + AR * std::cos(DegtoRad(a)), ACy + AR * std::sin(DegtoRad(a)));
}

// A source of another class passes on only what the base class copies, because the cast then
// yields null and the points stay as they are.
void TQvGDICoordObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIObject::Assign(AValues);
    if (auto* src = dynamic_cast<const TQvGDICoordObject*>(AValues)) {
        if (src == this) return;
        // Points the source does not set keep their values (a text folding in its only span
        // keeps its own x and y when the span has none).
        if (src->Count() != Count()) SetCoordSize(src->Count());
        // The counts are equal by now, so one index is valid in both lists.
        for (int i = 0; i < Count(); ++i)
            FCoords[i]->Assign(*src->FCoords[i]);
    }
}

// Same path as Assign, but each point decides through its own AssignConditional what it takes
// over.
void TQvGDICoordObject::AssignConditional(const TQvGDIValues* AValues) {
    TQvGDIObject::AssignConditional(AValues);
    if (auto* src = dynamic_cast<const TQvGDICoordObject*>(AValues)) {
        if (src == this) return;
        // Points the source does not set keep their values (a text folding in its only span
        // keeps its own x and y when the span has none).
        if (src->Count() != Count()) SetCoordSize(src->Count());
        for (int i = 0; i < Count(); ++i)
            FCoords[i]->AssignConditional(*src->FCoords[i]);
    }
}

// Starts AR to the right of point 0 and turns that position around point 0 by AAngle degrees. With
// point 0 at (100, 50), AR = 20 and angle 0 the result is (120, 50). The object must have at least
// one point.
void TQvGDICoordObject::PointAt(double AR, double AAngle, double& AX, double& AY) const {
    const double a = DegtoRad(AAngle);
    AX = X(0) + AR;
    AY = Y(0);
    RotatePoint(AX, AY, X(0), Y(0), std::sin(a), std::cos(a));
}

// Names the base class knows come first; after that "coords[2].x" and "coords[2].y" reach the
// third point, as the index counts from 0. A malformed name or an index outside the list gives
// null.
TQvGDIValue* TQvGDICoordObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIObject::FindValue(AName)) return v;
    const std::string prefix = "coords[";
    if (!AName.starts_with(prefix) || AName.size() < prefix.size() + 3) return nullptr;
    const bool isX = AName.ends_with("].x");
    if (!isX && !AName.ends_with("].y")) return nullptr;
    // This search cannot fail: the length test leaves room for the three-character ending after
    // the prefix, and that ending has been seen to hold a bracket.
    const size_t close = AName.find(']', prefix.size());
    int i = -1;
    // A failed parse sets the index back to -1, so the range test below rejects it whatever the
    // parser left behind.
    if (!rtl::TryStrToInt(AName.substr(prefix.size(), close - prefix.size()), i)) i = -1;
    if (i < 0 || i >= Count()) return nullptr;
    return isX ? GetCoordX(i) : GetCoordY(i);
}

// The target is recognised by its address, not by its content or name. The result tells whether
// some level of the class chain owned the value and changed it.
bool TQvGDICoordObject::UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) {
    for (const auto& p : FCoords)
        if (p->X() == AValueId || p->Y() == AValueId) {
            AValueId->Assign(AValue);
            return true;
        }
    return TQvGDIObject::UpdateValue(AValueId, AValue);
}

void TQvGDICoordObject::Move(double ADx, double ADy) {
    TQvGDIObject::Move(ADx, ADy);
    for (int i = 0; i < Count(); ++i)
        SetPoint(i, X(i) + ADx, Y(i) + ADy);
    MarkDirty();
}

void TQvGDICoordObject::MoveAbs(double AX, double AY) {
    TQvGDIObject::MoveAbs(AX, AY);
    if (Count() > 0) {
        // The old origin is saved first because the loop overwrites point 0 in its first pass, and
        // the later points still need their distance from it.
        const double x0 = X(0), y0 = Y(0);
        for (int i = 0; i < Count(); ++i)
            SetPoint(i, AX + (X(i) - x0), AY + (Y(i) - y0));
    }
    MarkDirty();
}

// The angle is in degrees. Turning (10, 0) by 90 around (0, 0) gives (0, 10).
void TQvGDICoordObject::Rotate(double AAngle, double ACx, double ACy) {
    const double s = std::sin(DegtoRad(AAngle)), c = std::cos(DegtoRad(AAngle));
    for (int i = 0; i < Count(); ++i) {
        const double dx = X(i) - ACx, dy = Y(i) - ACy;
        SetPoint(i, ACx + c * dx - s * dy, ACy + s * dx + c * dy);
    }
    MarkDirty();
}

// Point 0 is the fixed point, so the loop starts at 1: x values 10 and 30 scaled by 2 become 10
// and 50. With fewer than two points there is nothing to stretch and the object is not marked
// dirty.
void TQvGDICoordObject::Scale(double AScaleX, double AScaleY) {
    if (Count() < 2) return;
    const double x0 = X(0), y0 = Y(0);
    for (int i = 1; i < Count(); ++i)
        SetPoint(i, x0 + (X(i) - x0) * AScaleX, y0 + (Y(i) - y0) * AScaleY);
    MarkDirty();
}

void TQvGDICoordObject::Mirror(double AX1, double AY1, double AX2, double AY2) {
    for (int i = 0; i < Count(); ++i) {
        double rx = 0, ry = 0;
        GeomMirror(AX1, AY1, AX2, AY2, X(i), Y(i), rx, ry);
        SetPoint(i, rx, ry);
    }
    MarkDirty();
}

void TQvGDICoordObject::Matrix(const TQvGDIMatrix& M) {
    for (int i = 0; i < Count(); ++i) {
        // The matrix is applied to a row vector: m31 and m32 are the translation, and m21 carries
        // y into the new x.
        const double x = X(i), y = Y(i);
        SetPoint(i, M.m11 * x + M.m21 * y + M.m31, M.m12 * x + M.m22 * y + M.m32);
    }
    MarkDirty();
}

void TQvGDICoordObject::FlipX(double AX) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetBounds(x1, y1, x2, y2);
    // DBL_MAX stands for no given position; the left edge of the bounds is then used and the
    // flipped points fill the same box. With bounds from 10 to 30, a point at 10 goes to 30 and
    // one at 25 goes to 15.
    if (AX != DBL_MAX) x1 = AX;
    const double w = x2 - x1;
    for (int i = 0; i < Count(); ++i)
        SetPoint(i, x1 + w - (X(i) - x1), Y(i));
    MarkDirty();
}

void TQvGDICoordObject::FlipY(double AY) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetBounds(x1, y1, x2, y2);
    // As in FlipX, DBL_MAX keeps the edge taken from the bounds, here the one with the smallest Y.
    if (AY != DBL_MAX) y1 = AY;
    const double h = y2 - y1;
    for (int i = 0; i < Count(); ++i)
        SetPoint(i, X(i), y1 + h - (Y(i) - y1));
    MarkDirty();
}

void TQvGDICoordObject::Position(double& AX, double& AY) {
    // Without points the caller's variables keep the values they came with.
    if (Count() == 0) return;
    AX = X(0);
    AY = Y(0);
}

bool TQvGDICoordObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    // The box starts inside out so that the first point sets both corners. With no points it stays
    // that way and the result is still true, so callers have to test Count() themselves.
    AX1 = AY1 = 2147483647;
    AX2 = AY2 = -2147483647;
    for (int i = 0; i < Count(); ++i) {
        AX1 = std::min(AX1, X(i));
        AY1 = std::min(AY1, Y(i));
        AX2 = std::max(AX2, X(i));
        AY2 = std::max(AY2, Y(i));
    }
    return true;
}

// The middle of the bounds measured from point 0, not an absolute position: x values 10, 30 and 50
// give 30 - 10 = 20. An empty list is answered with zeros before the inside-out bounds or point 0
// could be used.
void TQvGDICoordObject::CentreOffset(double& AX, double& AY) {
    if (Count() == 0) {
        AX = AY = 0;
        return;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetBounds(x1, y1, x2, y2);
    AX = x1 + (x2 - x1) / 2 - X(0);
    AY = y1 + (y2 - y1) / 2 - Y(0);
}

// ---- Stroke object ---------------------------------------------------------------------------

TQvGDIStrokeObject::TQvGDIStrokeObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                       TQvGDIObjectType AKind)
    : TQvGDICoordObject(AManager, AGroup, AKind), FStroke(this) {}

TQvGDIStrokeObject::~TQvGDIStrokeObject() = default;

void TQvGDIStrokeObject::Assign(const TQvGDIValues* AValues) {
    TQvGDICoordObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIStrokeObject*>(AValues);
    // A source without an assigned stroke leaves the present one in place.
    if (src && src != this && src->FStroke.Assigned()) FStroke.Assign(src->FStroke);
}

void TQvGDIStrokeObject::AssignConditional(const TQvGDIValues* AValues) {
    TQvGDICoordObject::AssignConditional(AValues);
    auto* src = dynamic_cast<const TQvGDIStrokeObject*>(AValues);
    // Only the base part is conditional here; an assigned stroke is copied with the same Assign
    // call as in TQvGDIStrokeObject::Assign.
    if (src && src != this && src->FStroke.Assigned()) FStroke.Assign(src->FStroke);
}

void TQvGDIStrokeObject::AssignNonGeometry(const TQvGDIObject* AObject) {
    TQvGDICoordObject::AssignNonGeometry(AObject);
    auto* src = dynamic_cast<const TQvGDIStrokeObject*>(AObject);
    if (src && src != this && src->FStroke.Assigned()) FStroke.Assign(src->FStroke);
}

const TQvGDIProperty<TQvGDIStrokeObject> TQvGDIStrokeObject::PropertyTable[] = {
    {"stroke", QvGDIGet<&TQvGDIStrokeObject::FStroke, &TQvGDIStroke::Color>},
    {"stroke-width", QvGDIGet<&TQvGDIStrokeObject::FStroke, &TQvGDIStroke::Width>},
    {"stroke-opacity", QvGDIGet<&TQvGDIStrokeObject::FStroke, &TQvGDIStroke::Opacity>},
    {"stroke-dashoffset",
     [](const TQvGDIStrokeObject& A) -> TQvGDIValue* {
         // The dash offset belongs to the line part of the stroke. Without one the property yields
         // null, so code that reads it must allow for that.
         return A.FStroke.Line() ? A.FStroke.Line()->Offset() : nullptr;
     }},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIStrokeObject, TQvGDICoordObject)

bool TQvGDIStrokeObject::UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) {
    // The stroke is asked first, and the points and the base class only when it does not own the
    // value.
    return FStroke.UpdateValue(AValueId, AValue) ||
           TQvGDICoordObject::UpdateValue(AValueId, AValue);
}

void TQvGDIStrokeObject::Matrix(const TQvGDIMatrix& M) {
    TQvGDICoordObject::Matrix(M);
    const double w = FStroke.Width()->GetAsFloat();
    // The width follows the average of the two matrix column sums: a scale of 2 on both axes turns
    // 3 into (6 + 6) * 0.5 = 6. The absolute value keeps the width from going negative when the
    // matrix mirrors.
    FStroke.Width()->SetAsFloat(std::fabs((M.m11 + M.m21) * w + (M.m12 + M.m22) * w) * 0.5);
}

// ---- Fill object -----------------------------------------------------------------------------

TQvGDIFillObject::TQvGDIFillObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                   TQvGDIObjectType AKind)
    : TQvGDIStrokeObject(AManager, AGroup, AKind), FFill(*this, this) {}

void TQvGDIFillObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIStrokeObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIFillObject*>(AValues);
    if (src && src != this && src->FFill.Assigned()) FFill.Assign(src->FFill);
}

void TQvGDIFillObject::AssignConditional(const TQvGDIValues* AValues) {
    TQvGDIStrokeObject::AssignConditional(AValues);
    auto* src = dynamic_cast<const TQvGDIFillObject*>(AValues);
    // Unlike the stroke, the fill is merged by its own AssignConditional, and only when the source
    // has a fill assigned.
    if (src && src != this && src->FFill.Assigned()) FFill.AssignConditional(src->FFill);
}

void TQvGDIFillObject::AssignNonGeometry(const TQvGDIObject* AObject) {
    TQvGDIStrokeObject::AssignNonGeometry(AObject);
    auto* src = dynamic_cast<const TQvGDIFillObject*>(AObject);
    if (src && src != this && src->FFill.Assigned()) FFill.Assign(src->FFill);
}

const TQvGDIProperty<TQvGDIFillObject> TQvGDIFillObject::PropertyTable[] = {
    {"fill", QvGDIGet<&TQvGDIFillObject::FFill, &TQvGDIBrush::Color>},
    {"opacity", QvGDIGet<&TQvGDIFillObject::FFill, &TQvGDIBrush::Opacity>},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIFillObject, TQvGDIStrokeObject)

bool TQvGDIFillObject::UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) {
    // Completes the search order fill, stroke, points, base object; the first owner ends it.
    return FFill.UpdateValue(AValueId, AValue) || TQvGDIStrokeObject::UpdateValue(AValueId, AValue);
}

// ---- Font object -----------------------------------------------------------------------------

TQvGDIFontObject::TQvGDIFontObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                   TQvGDIObjectType AKind)
    : TQvGDIFillObject(AManager, AGroup, AKind), FFont(*this, this) {}

void TQvGDIFontObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIFontObject*>(AValues);
    // The font has no Assigned test like stroke and fill: any other font object hands its font
    // over.
    if (src && src != this) FFont.Assign(src->FFont);
}

void TQvGDIFontObject::AssignConditional(const TQvGDIValues* AValues) {
    TQvGDIFillObject::AssignConditional(AValues);
    auto* src = dynamic_cast<const TQvGDIFontObject*>(AValues);
    if (src && src != this) FFont.AssignConditional(src->FFont);
}

void TQvGDIFontObject::AssignNonGeometry(const TQvGDIObject* AObject) {
    TQvGDIFillObject::AssignNonGeometry(AObject);
    auto* src = dynamic_cast<const TQvGDIFontObject*>(AObject);
    if (src && src != this) FFont.Assign(src->FFont);
}

// Inherited names win over the font's, so a font name that equals an inherited one is not reached
// here.
TQvGDIValue* TQvGDIFontObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIFillObject::FindValue(AName)) return v;
    return FFont.FindValue(AName);
}

std::string TQvGDIFontObject::FindValueName(const TQvGDIValue* AValue) const {
    std::string name = TQvGDIFillObject::FindValueName(AValue);
    // An empty name means that the inherited levels do not know the value; only then is the font
    // asked.
    return name.empty() ? FFont.FindValueName(AValue) : name;
}

void TQvGDIFontObject::Matrix(const TQvGDIMatrix& M) {
    TQvGDIStrokeObject::Matrix(M);
    const double s = FFont.Size()->GetAsFloat();
    // The font size scales by the same average as the stroke width: size 12 under a scale of 1.5
    // on both axes becomes (18 + 18) * 0.5 = 18. The translation has no effect on it.
    FFont.Size()->SetAsFloat(((M.m11 + M.m21) * s + (M.m12 + M.m22) * s) * 0.5);
}
