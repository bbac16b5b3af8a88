// The selection set of the vector editor.
#include "graphics/model/QvGDISelection.h"

#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDITransforms.h"

#include <cfloat>
#include <cmath>

// Keeps the list of selected objects and runs the editor's commands on them. Adding, toggling and
// clearing change FItems and report a state to the listeners, while FX1 to FY2 hold a cached box
// that CalcBounds rebuilds from the objects. An interactive move runs BeginMove, then UpdateMove
// as often as needed, then EndMove, which shifts the cached box and notifies. The geometric
// commands work straight on the objects and touch neither the box nor the listeners, so a caller
// that needs either must see to it afterwards.
void TQvGDISelections::Notify(TQvGDISelectionState AState) {
    for (const auto& listener : FListeners)
        listener(AState);
}

void TQvGDISelections::Clear() {
    FItems.clear();
    Notify(qgssClear_);
}

TQvGDISelection* TQvGDISelections::Add(TQvGDIObject* AObject) {
    // Items are held by pointer, so the returned address stays good while FItems grows; it dies
    // when the item is erased or the set is cleared.
    FItems.push_back(std::make_unique<TQvGDISelection>(TQvGDISelection{AObject}));
    Notify(qgssAdd);
    return FItems.back().get();
}

void TQvGDISelections::Add(const std::vector<TQvGDIObject*>& AObjects) {
    Clear();
    for (TQvGDIObject* o : AObjects)
        FItems.push_back(std::make_unique<TQvGDISelection>(TQvGDISelection{o}));
    // Items are pushed directly rather than through Add, so the batch gives one qgssAdd, sent once
    // the box is ready; Clear has already sent qgssClear_.
    CalcBounds();
    Notify(qgssAdd);
}

TQvGDISelection* TQvGDISelections::AddSingle(TQvGDIObject* AObject) {
    Clear();
    TQvGDISelection* s = Add(AObject);
    CalcBounds();
    return s;
}

TQvGDISelection* TQvGDISelections::Update(TQvGDIObject* AObject) {
    TQvGDISelection* result = nullptr;
    const int i = Find(AObject);
    if (i >= 0) {
        // Erasing frees the TQvGDISelection, so pointers handed out earlier for this object end
        // here; the object itself is untouched.
        FItems.erase(FItems.begin() + i);
    } else {
        FItems.push_back(std::make_unique<TQvGDISelection>(TQvGDISelection{AObject}));
        result = FItems.back().get();
    }
    CalcBounds();
    Notify(qgssChange);
    return result;
}

int TQvGDISelections::Find(const TQvGDIObject* AObject) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i]->Object_ == AObject) return i;
    return -1;
}

void TQvGDISelections::CalcBounds() {
    // The box starts inside out, so the first object's box replaces it: (0,0,10,10) and
    // (5,-5,20,8) give (0,-5,20,10). With nothing to measure it stays inverted and Hit finds no
    // point in it.
    FX1 = FY1 = DBL_MAX;
    FX2 = FY2 = -DBL_MAX;
    for (const auto& s : FItems) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!s->Object_->GetBounds(x1, y1, x2, y2)) continue;
        FX1 = std::min(FX1, x1);
        FY1 = std::min(FY1, y1);
        FX2 = std::max(FX2, x2);
        FY2 = std::max(FY2, y2);
    }
}

void TQvGDISelections::ForEach(const TQvGDISelectionProc& AProc) {
    for (const auto& s : FItems)
        AProc(*s);
}

// ---- Interactive move ------------------------------------------------------------------------

void TQvGDISelections::BeginMove(double AX, double AY) {
    // FDX and FDY follow the last pointer position, FStartX and FStartY keep the first one for
    // EndMove.
    FDX = FStartX = AX;
    FDY = FStartY = AY;
    FIsMoving = true;
}

void TQvGDISelections::UpdateMove(double AX, double AY) {
    if (!FIsMoving) return;
    // Moves by the step since the last call, not since the start, because the objects have already
    // taken the earlier steps.
    Move(AX - FDX, AY - FDY);
    FDX = AX;
    FDY = AY;
}

void TQvGDISelections::EndMove(double AX, double AY) {
    if (!FIsMoving) return;
    FIsMoving = false;
    // Only the box moves here, by the whole distance, so the last UpdateMove must have been given
    // the same point. A drag from (10,10) through (15,10) to (18,12) shifts it by (8,2).
    const double dx = AX - FStartX, dy = AY - FStartY;
    FX1 += dx, FX2 += dx, FY1 += dy, FY2 += dy;
    Notify(qgssMove);
}

void TQvGDISelections::BeginEndMove(double AX, double AY) {
    // Starting from (0,0) turns the arguments into an offset rather than a position.
    BeginMove(0, 0);
    UpdateMove(AX, AY);
    EndMove(AX, AY);
}

// ---- Commands --------------------------------------------------------------------------------

void TQvGDISelections::Move(double ADx, double ADy) {
    for (const auto& s : FItems)
        s->Object_->Move(ADx, ADy);
}

void TQvGDISelections::Rotate(double AAngle, double ACx, double ACy) {
    for (const auto& s : FItems)
        s->Object_->Rotate(AAngle, ACx, ACy);
}

void TQvGDISelections::Scale(double AValue) {
    for (const auto& s : FItems)
        s->Object_->Scale(AValue, AValue);
}

void TQvGDISelections::Fillet(double ADistance) {
    // The type check is what makes the static_cast valid; other kinds are passed over.
    for (const auto& s : FItems)
        if (s->Object_->Type() == qgotPath)
            static_cast<TQvGDIPathObject*>(s->Object_)->Fillet(ADistance);
}

void TQvGDISelections::Chamfer(double ADistance) {
    for (const auto& s : FItems)
        if (s->Object_->Type() == qgotPath)
            static_cast<TQvGDIPathObject*>(s->Object_)->Chamfer(ADistance);
}

void TQvGDISelections::Mirror(double AX1, double AY1, double AX2, double AY2, bool ADeleteSource) {
    for (const auto& s : FItems) {
        auto* obj = dynamic_cast<TQvGDICoordObject*>(s->Object_);
        if (!obj) continue;
        // A copy needs a group to own it, so an object without one is mirrored in place even when
        // the source was to be kept. Copies do not join the selection.
        if (ADeleteSource || !obj->Group()) {
            obj->Mirror(AX1, AY1, AX2, AY2);
            continue;
        }
        TQvGDIObject* copy = obj->Group()->Add(obj->Clone());
        copy->Mirror(AX1, AY1, AX2, AY2);
    }
}

void TQvGDISelections::SetPivotPoint(double AX, double AY) {
    for (const auto& s : FItems)
        s->Object_->SetPivotPoint(AX, AY);
}

void TQvGDISelections::ApplyRotate() {
    for (const auto& s : FItems) {
        TQvGDITransforms* list = s->Object_->Transforms();
        if (!list) continue;
        auto* r = static_cast<TQvGDITransformRotate*>(list->Find(qgmtRotate, 1000));
        if (!r) continue;
        // The values are copied out before Remove, and r is not used after it; the same turn is
        // then applied to the object itself.
        const double angle = r->Angle()->GetAsFloat(), cx = r->PivX()->GetAsFloat(),
                     cy = r->PivY()->GetAsFloat();
        list->Remove(r);
        s->Object_->Rotate(angle, cx, cy);
    }
}

void TQvGDISelections::RectArray(int ARows, int ACols, double AX, double AY, double AWidth,
                                 double AHeight) {
    if (ARows < 1 || ACols < 1 || std::fabs(AWidth) <= 1e-5 || std::fabs(AHeight) <= 1e-5) return;
    // The size spans first to last place, so 5 columns over a width of 100 are 25 apart.
    const double stepX = ACols > 1 ? AWidth / (ACols - 1) : 0;
    const double stepY = ARows > 1 ? AHeight / (ARows - 1) : 0;
    const std::vector<TQvGDIObject*> objects = [&] {
        std::vector<TQvGDIObject*> v;
        for (const auto& s : FItems)
            v.push_back(s->Object_);
        return v;
    }();
    for (TQvGDIObject* obj : objects)
        for (int r = 0; r < ARows; ++r)
            for (int c = 0; c < ACols; ++c) {
                // The original takes the first cell, and clones fill the rest if it has a group to
                // hold them.
                if (r == 0 && c == 0) {
                    obj->MoveAbs(AX, AY);
                    continue;
                }
                if (!obj->Group()) continue;
                std::unique_ptr<TQvGDIObject> copy = obj->Clone();
                copy->MoveAbs(AX + stepX * c, AY + stepY * r);
                obj->Group()->Add(std::move(copy));
            }
}

void TQvGDISelections::PolarArray(double AX, double AY, double ARadius, double AStartAngle,
                                  double ASweepAngle, int ACount, bool ARotateObjects,
                                  TQvGDIAlign AHorizAlign, TQvGDIAlign AVertAlign) {
    if (ACount < 1 || std::fabs(ASweepAngle) <= 1e-5) return;
    // Both ends of the sweep are occupied: 4 places over 90 degrees lie 30 apart, at 0, 30, 60 and
    // 90 before the start angle is subtracted.
    const double step = ACount > 1 ? ASweepAngle / (ACount - 1) : ASweepAngle;
    auto shift = [](TQvGDIAlign a, double extent) {
        return a == qgaLeading ? -extent / 2 : a == qgaCenter ? 0.0 : extent / 2;
    };
    std::vector<TQvGDIObject*> objects;
    for (const auto& s : FItems)
        objects.push_back(s->Object_);
    for (TQvGDIObject* obj : objects) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0, ox = 0, oy = 0;
        obj->GetBounds(x1, y1, x2, y2);
        obj->CentreOffset(ox, oy);
        for (int j = 0; j < ACount; ++j) {
            const double phi = DegtoRad(step * j - AStartAngle);
            const double px = AX + ARadius * std::cos(phi), py = AY + ARadius * std::sin(phi);
            const double hx = shift(AHorizAlign, x2 - x1), hy = shift(AVertAlign, y2 - y1);
            std::unique_ptr<TQvGDIObject> copy;
            TQvGDIObject* target = obj;
            // The original goes to the last place, so every clone is taken before it is moved or
            // turned; otherwise its rotation would carry over into the copies.
            if (j != ACount - 1) {
                if (!obj->Group()) continue;
                copy = obj->Clone();
                target = copy.get();
            }
            // Subtracting the centre offset puts the object's middle, not its corner, on the
            // circle, and hx and hy then shift it by half its size or not at all.
            target->MoveAbs(hx + px - ox, hy + py - oy);
            // Turned to face the centre: the same sense as the place's angle.
            if (ARotateObjects) target->Rotate(step * j - AStartAngle + 180, px, py);
            if (copy) obj->Group()->Add(std::move(copy));
        }
    }
}
