// Grip classes, their drag arithmetic, and the grip list with the grips of each object kind.
#include "graphics/editor/QvGDIGrips.h"

#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"

#include <cmath>

// ---- Grips -----------------------------------------------------------------------------------

void TQvGDIGrip::Update(TShiftState AShift, double X, double Y) {
    (void)AShift;
    // Overrides call this last, after setting their values. TQvGDIGripMoveRel depends on that
    // order, as it measures its step from the old position.
    FX = X, FY = Y;
}

// Sets each linked value to its own multiple of x, so with Mult 2 and x = 15 it becomes 30. The
// radius and sweep grips call it during a drag.
void TQvGDIGrip::UpdateLinked(double x) {
    for (const TQvGDIGripLinked& l : FLinked)
        l.Value->SetAsFloat(l.Mult * x);
}

// The edges count as inside. At scale 2 a grip at (100, 50) takes x from 96 to 104 and y from 46
// to 54, so the target keeps its screen size at any zoom.
bool TQvGDIGrip::Hit(double X, double Y, double AScale) const {
    const double d = 8 / AScale;
    return X >= FX - d && X <= FX + d && Y >= FY - d && Y <= FY + d;
}

void TQvGDIGripMove::Update(TShiftState AShift, double X, double Y) {
    UpdateValue(X, Y);
    TQvGDIGrip::Update(AShift, X, Y);
}

void TQvGDIGripMove::UpdateValue(double AVal1, double AVal2) {
    FPt->X()->SetAsFloat(AVal1);
    FPt->Y()->SetAsFloat(AVal2);
}

// X and Y are separate values, so one grip can join the x of one point with the y of another, as
// the ellipse corners do.
void TQvGDIGripMoveXY::Update(TShiftState AShift, double X, double Y) {
    UpdateValue(X, Y);
    TQvGDIGrip::Update(AShift, X, Y);
}

void TQvGDIGripMoveXY::UpdateValue(double AVal1, double AVal2) {
    FPtX->SetAsFloat(AVal1);
    FPtY->SetAsFloat(AVal2);
}

void TQvGDIGripMoveRel::Update(TShiftState AShift, double X, double Y) {
    // Moves the whole object by the cursor's step since the last update: from FX = 10 to X = 13 it
    // shifts by 3.
    FObj->Move(X - FX, Y - FY);
    TQvGDIGrip::Update(AShift, X, Y);
}

// Unlike Update, this takes offsets, not a position.
void TQvGDIGripMoveRel::UpdateValue(double AVal1, double AVal2) {
    FObj->Move(AVal1, AVal2);
}

// Writes only the two pivot values; the object's own coordinates are not touched.
void TQvGDIGripPivot::Update(TShiftState AShift, double X, double Y) {
    UpdateValue(X, Y);
    TQvGDIGrip::Update(AShift, X, Y);
}

void TQvGDIGripPivot::UpdateValue(double AVal1, double AVal2) {
    FPivX->SetAsFloat(AVal1);
    FPivY->SetAsFloat(AVal2);
}

void TQvGDIGripRadius::Update(TShiftState AShift, double X, double Y) {
    FRadius->SetAsFloat(std::hypot(FOX - X, FOY - Y));
    // Reads the radius back after setting it, so linked values follow what was actually stored.
    UpdateLinked(FRadius->GetAsFloat());
    TQvGDIGrip::Update(AShift, X, Y);
}

// Sets the radius alone; linked values are updated only by a drag.
void TQvGDIGripRadius::UpdateValue(double AVal1, double) {
    FRadius->SetAsFloat(AVal1);
}

void TQvGDIGripAngle::Update(TShiftState AShift, double X, double Y) {
    // Only the direction from the centre counts, so the cursor's distance has no effect.
    FAngle->SetAsFloat(QvArcTan2(FOX, FOY, X, Y));
    TQvGDIGrip::Update(AShift, X, Y);
}

void TQvGDIGripAngle::UpdateValue(double AVal1, double) {
    FAngle->SetAsFloat(AVal1);
}

// The sweep runs clockwise from the start to the cursor's direction, so that the rebuilt grip
// stands where it was let go; a cursor on the start direction gives a full circle.
void TQvGDIGripAngleRel::Update(TShiftState AShift, double X, double Y) {
    const double a = QvArcTan2(FOX, FOY, X, Y);
    // fmod leaves a result between -360 and 360. With the start at 350 and the cursor at 20 it
    // gives -330, which becomes a sweep of 30.
    double v = std::fmod(a - FStartAngle->GetAsFloat(), 360.0);
    if (v < 0) v += 360;
    // The small tolerance catches a zero sweep blurred by rounding.
    if (v < 1e-9) v = 360;
    FAngle->SetAsFloat(v);
    UpdateLinked(FAngle->GetAsFloat());
    TQvGDIGrip::Update(AShift, X, Y);
}

namespace {

// The width and height values of the kinds a rectangle grip sizes; false for other kinds.
bool BoxValues(TQvGDIObject* AObj, TQvGDIValue*& W, TQvGDIValue*& H) {
    // The casts accept derived classes too. When neither fits, W and H are left as the caller set
    // them.
    if (auto* r = dynamic_cast<TQvGDIRectObject*>(AObj)) {
        W = r->Width(), H = r->Height();
        return true;
    }
    if (auto* s = dynamic_cast<TQvGDILineScaleObject*>(AObj)) {
        W = s->Width(), H = s->Height();
        return true;
    }
    return false;
}

} // namespace

// Resizes the object while the edges opposite the dragged corner stay in place. FOX and FOY hold
// the object's left and top edges for all four corners, so a left or top grip measures how far its
// edge moved, and a right or bottom grip measures the new size directly.
void TQvGDIGripRect::Update(TShiftState AShift, double X, double Y) {
    TQvGDIValue *vw = nullptr, *vh = nullptr;
    if (!BoxValues(FObj, vw, vh)) throw QvGDIException("__TODO__");
    // The size is read afresh at each step, since the previous step has already changed it.
    const double W = vw->GetAsFloat(), H = vh->GetAsFloat();
    const bool left = FCornerType == qggcTopLeft || FCornerType == qggcBottomLeft;
    const bool top = FCornerType == qggcTopLeft || FCornerType == qggcTopRight;
    double w = left ? W + (FOX - X) : X - FOX;
    double h = top ? H + (FOY - Y) : Y - FOY;
    // The match is exact: Ctrl and the left button with nothing else. Adding Shift, for example,
    // turns the aspect lock off.
    if (AShift == (ssCtrl | ssLeft)) {
        // The object's aspect; a zero height gives 0 and leaves the size as dragged.
        const double ratio = FObj->Aspect();
        // A drag that leaves almost no height also skips the aspect step and keeps the dragged
        // size.
        if (std::isfinite(ratio) && std::fabs(ratio) > 1e-5 && std::fabs(h) > 1e-9)
            CalcWidthHeighKeepAspect(w, h, ratio, w, h);
    }
    // Worked out after the aspect step, so that the final size decides the shift. Dragging the
    // left edge from 10 to 30 on a width of 100 gives w = 80 and dx = 20, and the right edge stays
    // at 110.
    const double dx = left ? W - w : 0, dy = top ? H - h : 0;
    // The reference must follow the moved edge, or the next step would count this one again.
    if (left) FOX += W - w;
    if (top) FOY += H - h;
    FObj->Move(dx, dy);
    vw->SetAsFloat(w);
    vh->SetAsFloat(h);
    TQvGDIGrip::Update(AShift, X, Y);
}

void TQvGDIGripMovePath::Update(TShiftState AShift, double X, double Y) {
    // NaN fills the slots this step supplies no number for; only the dragged point's pair gets
    // coordinates.
    const double nan = std::nan("");
    std::vector<double> v;
    switch (FPathCmd->Command()) {
    case qgpctMoveTo:
    case qgpctLineTo:
        v = {X, Y};
        break;
    case qgpctBezierTo:
        // While a new segment's end is dragged, both handles are placed on the straight line at a
        // quarter and three quarters: from 0 to 100 they stand at 25 and 75. FNew stays set, so
        // every step places them again until another point is moved.
        if (FNew && FPointIndex == 2) {
            v = {FPrevX + (X - FPrevX) * 0.25,
                 FPrevY + (Y - FPrevY) * 0.25,
                 X - (X - FPrevX) * 0.25,
                 Y - (Y - FPrevY) * 0.25,
                 X,
                 Y};
        } else {
            v.assign(6, nan);
            v[2 * FPointIndex] = X, v[2 * FPointIndex + 1] = Y;
            FNew = false;
        }
        break;
    case qgpctQBezierTo:
        // The quadratic form has one handle, kept at the middle, and its end point has index 1.
        if (FNew && FPointIndex == 1) {
            v = {FPrevX + (X - FPrevX) * 0.5, FPrevY + (Y - FPrevY) * 0.5, X, Y};
        } else {
            v.assign(4, nan);
            v[2 * FPointIndex] = X, v[2 * FPointIndex + 1] = Y;
            FNew = false;
        }
        break;
    case qgpctArcTo:
        v.assign(7, nan);
        // An arc can be dragged only by its end point, so FPointIndex plays no part here.
        v[5] = X, v[6] = Y;
        break;
    case qgpctClose:
        // A close command has no point, so the step ends before anything is written and the grip
        // keeps its position.
        return;
    }
    FPathCmd->SetValues(v);
    // This grip writes to a path command instead of a TQvGDIValue, so it clears the owner's
    // resource and marks the manager dirty itself. An object without a manager is allowed.
    FPathCmd->Owner()->ClearResource();
    if (TQvGDIManager* m = FObj->Manager()) m->SetDirty(true);
    TQvGDIGrip::Update(AShift, X, Y);
}

namespace {

// Appends a command at the path's current end, hands that end back in AX and AY, and returns the
// new command. The cast is unchecked, so AObj must be a path object.
TQvGDIPathCmd* AppendAtEnd(TQvGDICoordObject* AObj, TQvGDIPathCommandType AKind, double& AX,
                           double& AY) {
    TQvGDIPath* path = static_cast<TQvGDIPathObject*>(AObj)->GetPath();
    AX = AY = 0;
    path->GetXY(-1, AX, AY);
    path->AddCommand(AKind, AX, AY);
    return path->Items(path->Count() - 1);
}

} // namespace

void TQvGDIGripMovePath::NewBezier() {
    FPathCmd = AppendAtEnd(FObj, qgpctBezierTo, FPrevX, FPrevY);
    // All three points start at the path's end, so the segment has no length until the first
    // Update. Index 2 with FNew then makes Update lay out the handles as the end is dragged.
    const double v[] = {FPrevX, FPrevY, FPrevX, FPrevY, FPrevX, FPrevY};
    FPathCmd->SetValues(v);
    FPointIndex = 2, FNew = true;
}

// Works like NewBezier with two points, so the end has index 1.
void TQvGDIGripMovePath::NewQBezier() {
    FPathCmd = AppendAtEnd(FObj, qgpctQBezierTo, FPrevX, FPrevY);
    const double v[] = {FPrevX, FPrevY, FPrevX, FPrevY};
    FPathCmd->SetValues(v);
    FPointIndex = 1, FNew = true;
}

void TQvGDIGripMovePath::NewArc() {
    double x = 0, y = 0;
    TQvGDIPath* path = static_cast<TQvGDIPathObject*>(FObj)->GetPath();
    path->GetXY(-1, x, y);
    path->ArcTo(x, y, 50, 180, false, false);
    FPathCmd = path->Items(path->Count() - 1);
    // Update ignores the index for arcs and moves the end point in any case.
    FPointIndex = 0;
}

// ---- Grip list -------------------------------------------------------------------------------

TQvGDIGrips::TQvGDIGrips(TQvGDISelections* ASelections) : FSelections(ASelections) {
    // Without a selection set there is no listener, and AddGrips leaves the list empty.
    if (FSelections) FSelections->AddListener([this](TQvGDISelectionState) { SelectionChanged(); });
}

TQvGDIGrips::~TQvGDIGrips() = default;

// FDragPt and FLastPt point into FItems and must be reset with it. Grips are destroyed here, so
// pointers got from HitTest or the Add methods do not survive a rebuild.
void TQvGDIGrips::Clear() {
    FItems.clear();
    FDragPt = FLastPt = nullptr;
}

TQvGDIGrip* TQvGDIGrips::HitTest(double X, double Y, double AScale) const {
    // The first match wins, so where grips overlap, the one added earlier is taken.
    for (const auto& g : FItems)
        if (g->Hit(X, Y, AScale)) return g.get();
    return nullptr;
}

bool TQvGDIGrips::Hit(double X, double Y, double AScale) {
    // A miss resets both pointers. After a hit, SetDragPt can end the drag while FLastPt still
    // names the grip.
    FDragPt = FLastPt = HitTest(X, Y, AScale);
    return FDragPt != nullptr;
}

void TQvGDIGrips::AddGrips() {
    Clear();
    // Handles appear for exactly one selected object; an empty or multiple selection gets none.
    if (FSelections && FSelections->Count() == 1) DoAddGrips(FSelections->Items(0)->Object_, false);
}

void TQvGDIGrips::SelectionChanged() {
    AddGrips();
}

TQvGDIGrip* TQvGDIGrips::DoAdd(std::unique_ptr<TQvGDIGrip> AGrip) {
    // Count is taken before the push, so it equals the new grip's position. The list holds
    // pointers, so a grip's address stays valid as the vector grows.
    AGrip->FIndex = Count();
    FItems.push_back(std::move(AGrip));
    return FItems.back().get();
}

namespace {

// Fills the fields common to all grips; each Add method then binds the values its kind needs.
template <class T> std::unique_ptr<T> Make(double X, double Y, TQvGDICoordObject* AObj) {
    auto g = std::make_unique<T>();
    g->FX = X, g->FY = Y, g->FObj = AObj;
    return g;
}

} // namespace

TQvGDIGrip* TQvGDIGrips::AddMove(double X, double Y, TQvGDICoordObject* AObj,
                                 TQvGDIValuePoint* APt) {
    auto g = Make<TQvGDIGripMove>(X, Y, AObj);
    g->FPt = APt;
    return DoAdd(std::move(g));
}

TQvGDIGrip* TQvGDIGrips::AddMoveXY(double X, double Y, TQvGDICoordObject* AObj, TQvGDIValue* APtX,
                                   TQvGDIValue* APtY) {
    auto g = Make<TQvGDIGripMoveXY>(X, Y, AObj);
    g->FPtX = APtX, g->FPtY = APtY;
    return DoAdd(std::move(g));
}

TQvGDIGrip* TQvGDIGrips::AddRect(double X, double Y, double OX, double OY, TQvGDICoordObject* AObj,
                                 TQvGDIGripCorner ACorner) {
    auto g = Make<TQvGDIGripRect>(X, Y, AObj);
    // The reference is the object's top left for every corner, as DoAddGrips passes it; Update
    // relies on this.
    g->FOX = OX, g->FOY = OY, g->FCornerType = ACorner;
    return DoAdd(std::move(g));
}

TQvGDIGrip* TQvGDIGrips::AddRadius(double X, double Y, double OX, double OY,
                                   TQvGDICoordObject* AObj, TQvGDIValue* ARadius) {
    auto g = Make<TQvGDIGripRadius>(X, Y, AObj);
    g->FOX = OX, g->FOY = OY, g->FRadius = ARadius;
    return DoAdd(std::move(g));
}

TQvGDIGrip* TQvGDIGrips::AddAngle(double X, double Y, double OX, double OY, TQvGDICoordObject* AObj,
                                  TQvGDIValue* AAngle) {
    auto g = Make<TQvGDIGripAngle>(X, Y, AObj);
    g->FOX = OX, g->FOY = OY, g->FAngle = AAngle;
    return DoAdd(std::move(g));
}

TQvGDIGrip* TQvGDIGrips::AddAngleRel(double X, double Y, double OX, double OY,
                                     TQvGDICoordObject* AObj, TQvGDIValue* AStartAngle,
                                     TQvGDIValue* ASweep) {
    auto g = Make<TQvGDIGripAngleRel>(X, Y, AObj);
    // The start angle is only read during a drag; the sweep is stored in the inherited FAngle.
    g->FOX = OX, g->FOY = OY, g->FStartAngle = AStartAngle, g->FAngle = ASweep;
    return DoAdd(std::move(g));
}

// AObj must be a path object, as the cast is unchecked. ACmd is not owned and has to outlive the
// grip.
TQvGDIGrip* TQvGDIGrips::AddMovePath(double X, double Y, TQvGDICoordObject* AObj,
                                     TQvGDIPathCmd* ACmd, int APointIndex) {
    auto g = Make<TQvGDIGripMovePath>(X, Y, AObj);
    g->FPathCmd = ACmd, g->FPointIndex = APointIndex;
    TQvGDIPath* path = static_cast<TQvGDIPathObject*>(AObj)->GetPath();
    path->GetXY(-2, g->FPrevX, g->FPrevY);
    return DoAdd(std::move(g));
}

TQvGDIGrip* TQvGDIGrips::AddPivot(double X, double Y, TQvGDICoordObject* AObj, TQvGDIValue* APivX,
                                  TQvGDIValue* APivY) {
    auto g = Make<TQvGDIGripPivot>(X, Y, AObj);
    g->FPivX = APivX, g->FPivY = APivY;
    return DoAdd(std::move(g));
}

// ---- Grips by kind ---------------------------------------------------------------------------

void TQvGDIGrips::AddArcGrips(TQvGDIObject* AObject) {
    auto* c = static_cast<TQvGDICoordObject*>(AObject);
    const double cx = c->X(0), cy = c->Y(0);
    double x = 0, y = 0;
    if (auto* a = dynamic_cast<TQvGDIArcObject*>(AObject)) {
        // The sweep handle comes before the start handle, so when a full circle puts them at the
        // same place, HitTest picks the sweep.
        a->GetSweepAngleCoords(x, y);
        AddAngleRel(x, y, cx, cy, c, a->StartAngle(), a->SweepAngle());
        a->GetStartAngleCoords(x, y);
        AddAngle(x, y, cx, cy, c, a->StartAngle());
        if (auto* r2 = dynamic_cast<TQvGDIArcR2Object*>(AObject)) {
            r2->GetRadius2Coords(x, y);
            AddRadius(x, y, cx, cy, c, r2->R2());
        }
        a->GetRadiusCoords(x, y);
        AddRadius(x, y, cx, cy, c, a->R());
    } else if (auto* s = dynamic_cast<TQvGDIArcScaleObject*>(AObject)) {
        s->GetSweepAngleCoords(x, y);
        AddAngleRel(x, y, cx, cy, c, s->StartAngle(), s->SweepAngle());
        s->GetStartAngleCoords(x, y);
        AddAngle(x, y, cx, cy, c, s->StartAngle());
        s->GetRadiusCoords(x, y);
        AddRadius(x, y, cx, cy, c, s->R());
    }
    // The centre comes last among these handles, which makes it the drag point when DoAddGrips is
    // called with ANew.
    AddMoveXY(cx, cy, c, c->GetCoordX(0), c->GetCoordY(0));
}

void TQvGDIGrips::AddPathGrips(TQvGDIObject* AObject) {
    auto* p = static_cast<TQvGDIPathObject*>(AObject);
    for (const auto& cmd : p->GetPath()->Commands()) {
        // The values are x, y pairs, so point i sits at 2 * i and 2 * i + 1. Each grip keeps a raw
        // pointer to its command, so the grips must be rebuilt when commands are removed.
        const std::vector<double>& v = cmd->Values();
        switch (cmd->Command()) {
        case qgpctMoveTo:
        case qgpctLineTo:
            AddMovePath(v[0], v[1], p, cmd.get(), 0);
            break;
        case qgpctBezierTo:
            for (int i = 0; i < 3; ++i)
                AddMovePath(v[2 * i], v[2 * i + 1], p, cmd.get(), i);
            break;
        case qgpctQBezierTo:
            for (int i = 0; i < 2; ++i)
                AddMovePath(v[2 * i], v[2 * i + 1], p, cmd.get(), i);
            break;
        case qgpctArcTo:
            // Slots 5 and 6 are the arc's end point; the five before them describe its shape and
            // get no handle.
            AddMovePath(v[5], v[6], p, cmd.get(), 0);
            break;
        case qgpctClose:
            break;
        }
    }
}

void TQvGDIGrips::DoAddGrips(TQvGDIObject* AObject, bool ANew) {
    // Clearing comes first, so an object that is not a TQvGDICoordObject ends with an empty list,
    // without even a pivot grip.
    Clear();
    auto* c = dynamic_cast<TQvGDICoordObject*>(AObject);
    if (!c) return;
    TQvGDIValue *W = nullptr, *H = nullptr;
    switch (AObject->Type()) {
    case qgotLine:
    case qgotPolyline:
    case qgotPolygon:
        for (int i = 0; i < c->Count(); ++i)
            AddMove(c->X(i), c->Y(i), c, c->GetCoords(i));
        break;
    case qgotEllipse:
        // The ellipse is stored as two opposite corners, and four handles combine their values.
        // Dragging the one at (X1, Y0) changes X1 and Y0 and leaves X0 and Y1 alone.
        if (c->Count() < 2) break;
        AddMoveXY(c->X(0), c->Y(0), c, c->GetCoordX(0), c->GetCoordY(0));
        AddMoveXY(c->X(1), c->Y(0), c, c->GetCoordX(1), c->GetCoordY(0));
        AddMoveXY(c->X(0), c->Y(1), c, c->GetCoordX(0), c->GetCoordY(1));
        AddMoveXY(c->X(1), c->Y(1), c, c->GetCoordX(1), c->GetCoordY(1));
        break;
    case qgotCircle: {
        auto* circle = static_cast<TQvGDICircleObject*>(AObject);
        const double x = c->X(0), y = c->Y(0), r = circle->R()->GetAsFloat();
        // The four handles are bound to the same radius, so any of them resizes the circle about
        // its fixed centre.
        AddRadius(x + r, y, x, y, c, circle->R());
        AddRadius(x - r, y, x, y, c, circle->R());
        AddRadius(x, y + r, x, y, c, circle->R());
        AddRadius(x, y - r, x, y, c, circle->R());
        break;
    }
    case qgotArc:
    case qgotArcR2:
    case qgotArcScale:
        AddArcGrips(AObject);
        break;
    case qgotText:
        AddMoveXY(c->X(0), c->Y(0), c, c->GetCoordX(0), c->GetCoordY(0));
        break;
    case qgotPath:
        AddPathGrips(AObject);
        break;
    case qgotRect:
    case qgotRoundRect:
    case qgotImage:
    case qgotCtrlButton:
    case qgotCtrlCheckBox:
    case qgotCtrlEdit:
    case qgotCtrlSpinEdit:
    case qgotCtrlListBox:
    case qgotCtrlVListBox:
    case qgotCtrlSpinSelect:
    case qgotCtrlBarCode:
    case qgotGrid:
    case qgotChart:
    case qgotLineScale:
    case qgotScrollScale:
        // An object without coordinates, or of a class BoxValues does not know, gets no corner
        // handles.
        if (c->Count() > 0 && BoxValues(AObject, W, H)) {
            const double x0 = c->X(0), y0 = c->Y(0), w = W->GetAsFloat(), h = H->GetAsFloat();
            AddRect(x0, y0, x0, y0, c, qggcTopLeft);
            AddRect(x0 + w, y0, x0, y0, c, qggcTopRight);
            AddRect(x0, y0 + h, x0, y0, c, qggcBottomLeft);
            AddRect(x0 + w, y0 + h, x0, y0, c, qggcBottomRight);
        }
        break;
    default:
        break; // groups, use elements, spans and the other kinds have no handles of their own
    }
    if (ANew) {
        // A new object is drawn by dragging its last handle, such as a line's end or a rectangle's
        // bottom right corner. Returning before the pivot is added keeps the pivot from becoming
        // that handle.
        FDragPt = FItems.empty() ? nullptr : FItems.back().get();
        return;
    }
    // The pivot is optional and added last, so HitTest prefers any other handle at the same place.
    if (TQvGDIValuePivotPoint* pv = AObject->Pivot())
        AddPivot(pv->X()->GetAsFloat(), pv->Y()->GetAsFloat(), c, pv->X(), pv->Y());
}
