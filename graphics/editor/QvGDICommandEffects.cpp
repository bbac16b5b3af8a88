// What commands do to the drawing: the effects of edit commands when they end, the step-less
// commands (delete, undo, group, ungroup, function), and the undo recording that gives every
// command exactly one undo group.
#include "graphics/editor/QvGDICommands.h"

#include "graphics/editor/QvGDIGrips.h"
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDITransforms.h"

#include "graphics/model/QvGDIObjectTypes.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<TQvGDIObject*> Selected(TQvGDISelections& S) {
    std::vector<TQvGDIObject*> v;
    for (int i = 0; i < S.Count(); ++i)
        v.push_back(S.Items(i)->Object_);
    return v;
}

} // namespace

// ---- Undo recording --------------------------------------------------------------------------

// Announces the object (and everything inside a group) and copies every value that an edit can
// change, so that one replay puts the object back as it was.
void TQvGDICommandProcessor::RecordValues(TQvGDIObject* AObject) {
    if (!AObject) return;
    FUndo->BeginValues(AObject);
    for (int i = 0; i < AObject->ValueCount(); ++i)
        FUndo->AddValue(AObject->Values(i));
    if (auto* c = dynamic_cast<TQvGDICoordObject*>(AObject))
        for (int i = 0; i < c->Count(); ++i) {
            FUndo->AddValue(c->GetCoordX(i));
            FUndo->AddValue(c->GetCoordY(i));
        }
    if (auto* p = dynamic_cast<TQvGDIPathObject*>(AObject)) FUndo->AddValue(p->PathValue());
    if (auto* s = dynamic_cast<TQvGDIStrokeObject*>(AObject)) FUndo->AddValue(s->Stroke()->Width());
    if (auto* g = dynamic_cast<TQvGDIGroupObject*>(AObject))
        for (int i = 0; i < g->Count(); ++i)
            RecordValues(g->Items(i));
}

// Runs an edit of the selection as one undo group: the selected objects' values before it, and
// an add item for every object it made in their groups.
void TQvGDICommandProcessor::RunRecorded(const std::function<void()>& AAction,
                                         const std::function<void()>& AMore) {
    std::vector<std::pair<TQvGDIGroupObject*, std::vector<TQvGDIObject*>>> before;
    for (TQvGDIObject* o : Selected(*FSelections)) {
        TQvGDIGroupObject* g = o->Group();
        if (g &&
            std::none_of(before.begin(), before.end(), [&](auto& b) { return b.first == g; })) {
            std::vector<TQvGDIObject*> kids;
            for (int i = 0; i < g->Count(); ++i)
                kids.push_back(g->Items(i));
            before.emplace_back(g, std::move(kids));
        }
    }
    FUndo->BeginGroup();
    for (TQvGDIObject* o : Selected(*FSelections))
        RecordValues(o);
    // The values items first, then an add item for every new object, all under one id.
    auto close = [&] {
        FUndo->EndValues();
        for (auto& [g, kids] : before)
            for (int i = 0; i < g->Count(); ++i)
                if (std::find(kids.begin(), kids.end(), g->Items(i)) == kids.end())
                    FUndo->AddAdd(g->Items(i));
        if (AMore) AMore();
        FUndo->EndGroup();
    };
    try {
        AAction();
    } catch (...) {
        close();
        throw;
    }
    close();
}

// ---- Edit effects ----------------------------------------------------------------------------

void TQvGDICommandProcessor::Execute() {
    if (FCurrent) ExecuteEdit(FCurrent);
}

void TQvGDICommandProcessor::ExecuteEdit(TQvGDICommand* C) {
    TQvGDICommandSteps& s = C->Steps();
    auto step = [&](int i) { return s.Items(i); };
    switch (C->Type_()) {
    case qgctInsertPivot: {
        std::vector<TQvGDIObject*> fresh; // objects that get their first pivot point
        for (TQvGDIObject* o : Selected(*FSelections))
            if (!o->Pivot()) fresh.push_back(o);
        RunRecorded(
            [&] {
                FSelections->SetPivotPoint(step(0)->Value1().AsFloat(),
                                           step(0)->Value2().AsFloat());
            },
            [&] {
                for (TQvGDIObject* o : fresh)
                    FUndo->AddPivot(o);
            });
        FGrips->AddGrips();
        return;
    }
    case qgctEditMove:
    case qgctEditFillet:
    case qgctEditChamfer: {
        auto* sel = static_cast<TQvGDICommandStepSelection*>(step(0));
        if (!sel->FAnswered) return; // a click answers nothing: nothing moves
        sel->FAnswered = false;
        const double a = sel->Value1().AsFloat(), b = sel->Value2().AsFloat();
        if (C->Type_() == qgctEditMove) {
            FUndo->BeginGroup();
            for (TQvGDIObject* o : Selected(*FSelections))
                FUndo->AddMove(o, a, b);
            FUndo->EndGroup();
            FSelections->Move(a, b);
            FSelections->CalcBounds();
            FGrips->AddGrips();
        } else if (C->Type_() == qgctEditFillet) {
            RunRecorded([&] { FSelections->Fillet(a); });
        } else {
            RunRecorded([&] { FSelections->Chamfer(a); });
        }
        return;
    }
    case qgctInsertCircle3pt:
        FitCircle3(C);
        return;
    case qgctEditScale:
        RunRecorded([&] { FSelections->Scale(step(0)->AsFloat() / 100); });
        break;
    case qgctEditRotate:
        // A positive angle turns clockwise on the screen, like every angle of the editor.
        RunRecorded([&] {
            FSelections->Rotate(step(1)->AsFloat(), step(0)->Value1().AsFloat(),
                                step(0)->Value2().AsFloat());
        });
        break;
    case qgctEditMirror: {
        const double x1 = step(1)->Value1().AsFloat(), y1 = step(1)->Value2().AsFloat();
        const double x2 = step(2)->Value1().AsFloat(), y2 = step(2)->Value2().AsFloat();
        if (std::hypot(x2 - x1, y2 - y1) < 1e-9) {
            SendText("The mirror line needs two different points.");
            return;
        }
        RunRecorded([&] { FSelections->Mirror(x1, y1, x2, y2, step(0)->AsBoolean()); });
        break;
    }
    case qgctEditRectArray: {
        const int cols = step(0)->AsInteger(), rows = step(1)->AsInteger();
        if (double(cols) * rows * FSelections->Count() > kMaxCopies + FSelections->Count()) {
            SendText("Too many copies: at most " + std::to_string(kMaxCopies) + " are made.");
            return;
        }
        RunRecorded([&] {
            FSelections->RectArray(rows, cols, step(2)->Value1().AsFloat(),
                                   step(2)->Value2().AsFloat(), step(3)->Value1().AsFloat(),
                                   step(3)->Value2().AsFloat());
        });
        break;
    }
    case qgctEditPolarArray: {
        const int count = std::max(1, step(0)->AsInteger());
        double sweep = step(5)->AsFloat();
        // A full circle places count distinct copies: the last place must not meet the first.
        if (std::fabs(sweep) >= 360 - 1e-9 && count > 1) sweep = sweep * (count - 1) / count;
        if (double(count) * FSelections->Count() > kMaxCopies + FSelections->Count()) {
            SendText("Too many copies: at most " + std::to_string(kMaxCopies) + " are made.");
            return;
        }
        // The start angle was entered clockwise like every angle of the editor (the sweep
        // step measures from it that way); the selection's array counts it the other way.
        RunRecorded([&] {
            FSelections->PolarArray(step(2)->Value1().AsFloat(), step(2)->Value2().AsFloat(),
                                    step(3)->AsFloat(), -step(4)->AsFloat(), sweep, count,
                                    step(1)->AsBoolean(), qgaCenter, qgaCenter);
        });
        break;
    }
    default:
        return;
    }
    FSelections->Clear();
}

// The three-point circle, made invisible at the first point, is fitted through its points.
void TQvGDICommandProcessor::FitCircle3(TQvGDICommand* C) {
    if (!FitCircle3Preview(C)) throw QvGDIException("The three points lie on one line.");
}

// Fits the circle through the three points the steps hold; three points on one line (or two
// equal ones) leave it hidden and answer false.
bool TQvGDICommandProcessor::FitCircle3Preview(TQvGDICommand* C) {
    auto* circle = dynamic_cast<TQvGDICircleObject*>(C->Object_());
    if (!circle) return true;
    double p[6];
    for (int i = 0; i < 3; ++i) {
        p[2 * i] = C->Steps().Items(i)->Value1().AsFloat();
        p[2 * i + 1] = C->Steps().Items(i)->Value2().AsFloat();
    }
    double cx = 0, cy = 0, r = 0;
    Circle3Points(p[0], p[1], p[2], p[3], p[4], p[5], cx, cy, r);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r <= 0) {
        if (circle->Visible()->GetAsBoolean()) circle->Visible()->SetAsBoolean(false);
        return false;
    }
    circle->Move(cx - circle->X(0), cy - circle->Y(0));
    circle->R()->SetAsFloat(r);
    if (!circle->Visible()->GetAsBoolean()) circle->Visible()->SetAsBoolean(true);
    return true;
}

// ---- Step-less commands ----------------------------------------------------------------------

void TQvGDICommandProcessor::DoDelete() {
    const std::vector<TQvGDIObject*> objects = Selected(*FSelections);
    FSelections->Clear();
    FUndo->BeginGroup(); // a deletion is its own undo step
    for (TQvGDIObject* o : objects) {
        TQvGDIGroupObject* g = o->Group();
        if (!g) continue;
        const int index = g->Find(o);
        TQvGDIManager* m = o->Manager();
        std::unique_ptr<TQvGDIObject> taken = g->Remove(o);
        if (!taken) continue;
        FUndo->AddDelete(std::move(taken), g, index);
        if (m && m->OnObjectDeleted) m->OnObjectDeleted(o);
    }
    FUndo->EndGroup();
}

void TQvGDICommandProcessor::DoUndo() {
    if (FUndo->Count() == 0) return;
    FSelections->Clear();
    FUndo->BeginUndo();
    try {
        const int32_t g = FUndo->Last()->Id();
        while (FUndo->Count() > 0 && FUndo->Last()->Id() == g)
            ApplyUndoItem(FUndo->Last());
    } catch (...) {
        FUndo->EndUndo(); // a failing replay still ends the undo state
        throw;
    }
    FUndo->EndUndo();
}

// Applies the newest item and drops it (also when applying fails).
void TQvGDICommandProcessor::ApplyUndoItem(TQvGDIUndoItem* AItem) {
    struct Drop {
        TQvGDIUndo* U;
        bool Done = false;
        ~Drop() {
            if (!Done) U->Undo();
        }
    } drop{FUndo};
    TQvGDIObject* obj = AItem->Object_();
    TQvGDIManager* m = obj ? obj->Manager() : nullptr;
    switch (AItem->Type_()) {
    case qgetValues:
    case qgetPathCmd:
        for (const TQvGDIUndoValue& v : static_cast<TQvGDIUndoItemValues*>(AItem)->Values()) {
            if (v.IsPathCmd()) {
                v.GetAsValPathCmd()->Owner()->UpdateCmd(v.GetAsValPathCmd(), *v.GetAsOrigPathCmd());
                v.GetAsValPathCmd()->Owner()->ClearResource();
            } else if (!obj->UpdateValue(v.GetAsValValue(), v.GetAsOrigValue())) {
                v.GetAsValValue()->Assign(v.GetAsOrigValue());
            }
        }
        if (auto* p = dynamic_cast<TQvGDIPathObject*>(obj)) p->GetPath()->ClearResource();
        if (m) m->SetDirty(true);
        break;
    case qgetPathCmdDel: {
        auto* del = static_cast<TQvGDIUndoItemPathCmdDelete*>(AItem);
        static_cast<TQvGDIPathObject*>(obj)->GetPath()->InsertCmd(del->Index(), del->TakePathCmd());
        if (m) m->ObjectChanged(obj);
        break;
    }
    case qgetMove: {
        auto* mv = static_cast<TQvGDIUndoItemMove*>(AItem);
        obj->Move(-mv->X(), -mv->Y());
        break;
    }
    case qgetAdd:
        drop.Done = true;
        FUndo->Undo();
        FreeObject(obj);
        break;
    case qgetDelete: {
        auto* del = static_cast<TQvGDIUndoItemDelete*>(AItem);
        TQvGDIGroupObject* g = del->Group() ? del->Group() : obj->Group();
        std::unique_ptr<TQvGDIObject> back = del->TakeObject();
        if (!g || !back) break;
        const int index = del->Index();
        if (index >= 0 && index < g->Count())
            g->Insert(index, std::move(back));
        else
            g->Add(std::move(back));
        if (m) m->ObjectChanged(obj);
        break;
    }
    case qgetNone:
        if (dynamic_cast<TQvGDIUndoItemPivot*>(AItem)) {
            if (TQvGDIValuePivotPoint* pv = obj->Pivot()) {
                TQvGDIValue *x = pv->X(), *y = pv->Y();
                obj->RemovePivot();
                obj->FreeValue(x);
                obj->FreeValue(y);
            }
            break;
        }
        if (auto* grp = dynamic_cast<TQvGDIUndoItemGroup*>(AItem)) {
            drop.Done = true; // dropped by the replay itself
            UndoGrouping(grp);
            break;
        }
        throw QvGDIException("__TODO__");
    default:
        throw QvGDIException("__TODO__");
    }
}

// Takes back a grouping (children back into the parent at their places, the group freed) or an
// ungrouping (the group back at its place with its children in their order).
void TQvGDICommandProcessor::UndoGrouping(TQvGDIUndoItemGroup* AItem) {
    TQvGDIGroupObject* parent = AItem->Parent();
    auto* group = dynamic_cast<TQvGDIGroupObject*>(AItem->Object_());
    const std::vector<TQvGDIUndoItemGroup::Child> kids = AItem->Children();
    const bool grouped = AItem->Grouped();
    const int at = AItem->Index();
    std::unique_ptr<TQvGDIObject> owned = AItem->TakeObject();
    FUndo->Undo(); // AItem is gone from here on
    if (!parent || !group) throw QvGDIException("Undo: the group has no parent");
    if (grouped) {
        std::vector<std::unique_ptr<TQvGDIObject>> taken;
        for (const auto& k : kids)
            taken.push_back(group->Remove(k.Object_));
        FUndo->Forget(group);
        std::unique_ptr<TQvGDIObject> emptied = parent->Remove(group); // freed, empty
        for (size_t i = 0; i < kids.size(); ++i)
            if (taken[i])
                parent->Insert(std::min(kids[i].Index, parent->Count()), std::move(taken[i]));
        return;
    }
    for (const auto& k : kids)
        if (std::unique_ptr<TQvGDIObject> c = parent->Remove(k.Object_)) group->Add(std::move(c));
    if (owned) parent->Insert(std::min(at, parent->Count()), std::move(owned));
}

// Groups the selected objects of one parent in that parent, where the first of them stood,
// keeping their paint order.
void TQvGDICommandProcessor::DoGroup() {
    std::vector<TQvGDIObject*> objects = Selected(*FSelections);
    if (objects.empty() || (objects.size() == 1 && QvGDIIsGroupKind(objects[0]->Type()))) return;
    TQvGDIGroupObject* parent = objects[0]->Group();
    for (TQvGDIObject* o : objects)
        if (!parent || o->Group() != parent) return;
    std::sort(objects.begin(), objects.end(),
              [&](auto* a, auto* b) { return parent->Find(a) < parent->Find(b); });
    std::vector<TQvGDIUndoItemGroup::Child> kids;
    for (TQvGDIObject* o : objects)
        kids.push_back({o, parent->Find(o)});
    auto group = std::make_unique<TQvGDIGroupObject>(parent->Manager(), parent);
    TQvGDIGroupObject* g = group.get();
    for (TQvGDIObject* o : objects)
        g->Add(parent->Remove(o));
    const int at = kids[0].Index;
    parent->Insert(std::min(at, parent->Count()), std::move(group));
    FUndo->BeginGroup();
    FUndo->AddGroup(g, parent, at, std::move(kids), true);
    FUndo->EndGroup();
    FSelections->AddSingle(g);
}

// Empties every selected plain group into its own parent where it stood; the group's transform
// is baked into the children so that nothing moves on the screen.
void TQvGDICommandProcessor::DoUnGroup() {
    const std::vector<TQvGDIObject*> objects = Selected(*FSelections);
    FSelections->Clear();
    FUndo->BeginGroup();
    for (TQvGDIObject* o : objects) {
        auto* g = dynamic_cast<TQvGDIGroupObject*>(o);
        TQvGDIGroupObject* parent = o->Group();
        if (!g || o->Type() != qgotGroup || !parent) continue;
        UnGroupOne(g, parent);
    }
    FUndo->EndGroup();
}

void TQvGDICommandProcessor::UnGroupOne(TQvGDIGroupObject* AGroup, TQvGDIGroupObject* AParent) {
    const int at = AParent->Find(AGroup);
    std::vector<TQvGDIUndoItemGroup::Child> kids;
    for (int i = 0; i < AGroup->Count(); ++i)
        kids.push_back({AGroup->Items(i), at + i});
    if (TQvGDITransforms* t = AGroup->Transforms(); t && t->Count() > 0) {
        for (const auto& k : kids)
            RecordValues(k.Object_);
        const TQvGDIMatrix M = t->AsMatrix();
        for (const auto& k : kids) {
            if (TQvGDITransforms* own = k.Object_->Transforms(); own && own->Count() > 0) {
                auto combined = std::make_unique<TQvGDITransforms>(k.Object_);
                combined->Assign(*t);
                combined->Append(*own);
                own->Assign(*combined); // the child's own transform stays inside the group's
            } else {
                k.Object_->Matrix(M);
            }
        }
        FUndo->EndValues();
    }
    int pos = at;
    for (const auto& k : kids)
        AParent->Insert(pos++, AGroup->Remove(k.Object_));
    std::unique_ptr<TQvGDIObject> taken = AParent->Remove(AGroup);
    if (TQvGDIUndoItemGroup* item = FUndo->AddGroup(AGroup, AParent, at, std::move(kids), false))
        item->SetOwned(std::move(taken));
}

void TQvGDICommandProcessor::DoFunction() {
    if (!FCurrGroup) return;
    TQvGDIObject* f = FCurrGroup->AddFunction();
    FUndo->BeginGroup();
    FUndo->AddAdd(f);
    FUndo->EndGroup();
}
