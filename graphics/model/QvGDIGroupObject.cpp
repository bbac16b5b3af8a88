// The group: children, cached bounds, geometry passed on, layout.
#include "graphics/model/QvGDIGroupObject.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDITransforms.h"

#include <algorithm>
#include <cfloat>

TQvGDIGroupObject::TQvGDIGroupObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                     TQvGDIObjectType AKind)
    : TQvGDIFontObject(AManager, AGroup, AKind) {}

TQvGDIGroupObject::~TQvGDIGroupObject() {
    // Children are freed in ClearItems(), last one first, while the group's members still exist.
    ClearItems();
}

// ---- Children --------------------------------------------------------------------------------

TQvGDIObject* TQvGDIGroupObject::Add(std::unique_ptr<TQvGDIObject> AObject) {
    // The plain pointer is kept because AObject is empty after the move into the list, yet the
    // object is still needed for the callback and the result.
    TQvGDIObject* obj = AObject.get();
    obj->SetGroup(this);
    // Room for eight children at first rather than growing through one, two and four.
    if (FItems.size() == FItems.capacity()) FItems.reserve(std::max<size_t>(8, 2 * FItems.size()));
    FItems.push_back(std::move(AObject));
    FBCalced = false;
    // The callback comes last, when the child already knows its group and is in the list.
    if (FManager && FManager->OnObjectAdded) FManager->OnObjectAdded(obj);
    return obj;
}

void TQvGDIGroupObject::Insert(int AIndex, std::unique_ptr<TQvGDIObject> AObject) {
    // Any index is accepted: a negative one inserts at the front, one beyond the end appends.
    AIndex = std::clamp(AIndex, 0, Count());
    FItems.insert(FItems.begin() + AIndex, std::move(AObject));
    FBCalced = false;
}

void TQvGDIGroupObject::Delete(TQvGDIObject* AObject) {
    const int i = Find(AObject);
    if (i < 0) return;
    Delete(i);
    // Only this overload marks the group dirty; the one taking an index, which ClearItems() calls
    // for every child, does not.
    MarkDirty();
}

void TQvGDIGroupObject::Delete(int AIndex) {
    // Taken out of the list first, so the list never holds a half-freed child.
    std::unique_ptr<TQvGDIObject> child = std::move(FItems.at(AIndex));
    FItems.erase(FItems.begin() + AIndex);
    FBCalced = false;
    // The child is destroyed only after the list and the bounds flag are up to date.
    child.reset();
}

// Ownership passes to the caller, so dropping the result frees the object. The callback runs while
// the object is still alive but already out of the list. An object that is not a direct child
// gives nullptr and changes nothing.
std::unique_ptr<TQvGDIObject> TQvGDIGroupObject::Remove(TQvGDIObject* AObject) {
    const int i = Find(AObject);
    if (i < 0) return nullptr;
    std::unique_ptr<TQvGDIObject> child = std::move(FItems[i]);
    FItems.erase(FItems.begin() + i);
    FBCalced = false;
    MarkDirty();
    if (FManager && FManager->OnObjectDeleted) FManager->OnObjectDeleted(child.get());
    return child;
}

namespace {
// Fetches an object, with the first of its values made after it, into the cache.
void PrefetchObject(const TQvGDIObject* AObject) {
    // Sixteen steps of 64 bytes cover the first 1024 bytes. A prefetch is only a hint and does not
    // fault when the address lies beyond the object.
    const char* p = reinterpret_cast<const char*>(AObject);
    for (int line = 0; line < 16; ++line)
        __builtin_prefetch(p + 64 * line);
}
} // namespace

void TQvGDIGroupObject::ClearItems() {
    // The next child to go is fetched into the cache while this one is freed: freeing a large
    // drawing otherwise waits on memory at every object.
    if (!FItems.empty()) PrefetchObject(FItems.back().get());
    if (Count() > 1) PrefetchObject(FItems[Count() - 2].get());
    // With five children, 4 and 3 were fetched above; the first round fetches 2 and the value list
    // of 3, then frees 4. The next fetches 1 and the value list of 2, then frees 3.
    while (!FItems.empty()) {
        // Two ahead: the object; one ahead (fetched a round before): the list of its values.
        if (Count() > 2) PrefetchObject(FItems[Count() - 3].get());
        if (Count() > 1) FItems[Count() - 2]->PrefetchValueList();
        // Taking the last child means that the erase has nothing to shift.
        Delete(Count() - 1);
    }
}

TQvGDIObject* TQvGDIGroupObject::GetItems(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) throw QvGDIException("Index out of range");
    return FItems[AIndex].get();
}

// Only addresses are compared and AObject is never read through, so a pointer that is no direct
// child just gives -1.
int TQvGDIGroupObject::Find(const TQvGDIObject* AObject) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == AObject) return i;
    return -1;
}

// Up means towards index 0. The first child and objects not found stay as they are. The cached
// bounds remain valid, because they do not depend on the order of the children.
void TQvGDIGroupObject::MoveUp(TQvGDIObject* AObject) {
    const int i = Find(AObject);
    if (i >= 1) std::swap(FItems[i], FItems[i - 1]);
}

void TQvGDIGroupObject::MoveDown(TQvGDIObject* AObject) {
    const int i = Find(AObject);
    if (i >= 0 && i < Count() - 1) std::swap(FItems[i], FItems[i + 1]);
}

// Results are appended to AList, which is not cleared. Plain groups are searched but not listed
// themselves, so asking for qgotGroup finds nothing; other kinds of group are compared by type and
// not entered.
void TQvGDIGroupObject::Find(TQvGDIObjectType AType, std::vector<TQvGDIObject*>& AList) const {
    for (const auto& child : FItems) {
        if (child->Type() == qgotGroup) {
            if (auto* g = dynamic_cast<TQvGDIGroupObject*>(child.get())) g->Find(AType, AList);
        } else if (child->Type() == AType) {
            AList.push_back(child.get());
        }
    }
}

// The id is a path split at the dots, one level of children per part: "door.handle" looks for
// "door" here and then for "handle" inside it. The first child with a matching id wins at each
// level.
TQvGDIObject* TQvGDIGroupObject::FindLocal(const std::string& ALocalId) const {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = ALocalId.find('.', start);
        parts.push_back(ALocalId.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    const TQvGDIGroupObject* group = this;
    for (size_t i = 0; i < parts.size(); ++i) {
        TQvGDIObject* found = nullptr;
        for (const auto& child : group->FItems)
            if (child->LocalId()->Value() == parts[i]) {
                found = child.get();
                break;
            }
        if (!found || i + 1 == parts.size()) return found;
        auto* sub = dynamic_cast<const TQvGDIGroupObject*>(found);
        // A match that cannot be entered ends the search and is itself the result: "box.x" returns
        // "box" when that is not a group.
        if (!QvGDIIsGroupKind(found->Type()) || !sub) return found;
        group = sub;
    }
    return nullptr;
}

void TQvGDIGroupObject::CollectAnimations(TQvGDIAnimateList& AList) {
    for (const auto& child : FItems)
        child->CollectAnimations(AList);
}

void TQvGDIGroupObject::CollectTransformAnimations(TQvGDIAnimateTransformList& AList) const {
    // The qualified call bypasses any override in the child, so a nested group is treated as a
    // single object and its children are not visited.
    for (const auto& child : FItems)
        child->TQvGDIObject::CollectTransformAnimations(AList);
}

// ---- Object operations -----------------------------------------------------------------------

void TQvGDIGroupObject::Assign(const TQvGDIValues* AValues) {
    auto* src = dynamic_cast<const TQvGDIGroupObject*>(AValues);
    // This must come before ClearItems(), which would otherwise empty the source too. For a source
    // that is not a group, src is null: the children are still removed, but none are added.
    if (src == this) return;
    ClearItems();
    TQvGDIFontObject::Assign(AValues);
    if (src)
        for (const auto& child : src->FItems)
            Add(Clone(child.get()));
    FBCalced = false;
}

namespace {
// Children that are coordinate objects, with their clip paths.
template <class F>
void ForCoordChildren(const std::vector<std::unique_ptr<TQvGDIObject>>& AItems, F AFunc) {
    // The clip path receives the same operation directly after its child so that both stay
    // aligned. Children that are not coordinate objects are skipped.
    for (const auto& child : AItems)
        if (auto* c = dynamic_cast<TQvGDICoordObject*>(child.get())) {
            AFunc(c);
            if (c->ClipPath()) AFunc(c->ClipPath());
        }
}
} // namespace

void TQvGDIGroupObject::Move(double ADx, double ADy) {
    ForCoordChildren(FItems, [&](TQvGDIObject* c) { c->Move(ADx, ADy); });
    FBCalced = false;
}

void TQvGDIGroupObject::Rotate(double AAngle, double ACx, double ACy) {
    ForCoordChildren(FItems, [&](TQvGDIObject* c) { c->Rotate(AAngle, ACx, ACy); });
    // Turning the cached box would not give the box of the turned children, so it has to be
    // measured again.
    FBCalced = false;
}

void TQvGDIGroupObject::Scale(double AScaleX, double AScaleY) {
    ForCoordChildren(FItems, [&](TQvGDIObject* c) { c->Scale(AScaleX, AScaleY); });
    FBCalced = false;
}

void TQvGDIGroupObject::Matrix(const TQvGDIMatrix& AMatrix) {
    ForCoordChildren(FItems, [&](TQvGDIObject* c) { c->Matrix(AMatrix); });
    FBCalced = false;
}

void TQvGDIGroupObject::Mirror(double AX1, double AY1, double AX2, double AY2) {
    ForCoordChildren(FItems, [&](TQvGDIObject* c) { c->Mirror(AX1, AY1, AX2, AY2); });
    FBCalced = false;
}

// DBL_MAX stands for no position and flips the group in place. Otherwise AX becomes the left edge
// of the result: bounds from 10 to 30 with AX = 50 give a middle of 40, so 30 goes to 50 and 10 to
// 70. Without bounds nothing happens.
void TQvGDIGroupObject::FlipX(double AX) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetBounds(x1, y1, x2, y2)) return;
    if (AX != DBL_MAX) x1 = AX;
    const double mid = (x1 + x2) / 2; // x -> x1 + x2 - x
    Mirror(mid, 0, mid, 1);
}

void TQvGDIGroupObject::FlipY(double AY) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetBounds(x1, y1, x2, y2)) return;
    // AY becomes the top edge after the flip: bounds from 0 to 10 with AY = 20 mirror about 15 and
    // end up from 20 to 30.
    if (AY != DBL_MAX) y1 = AY;
    const double mid = (y1 + y2) / 2;
    Mirror(0, mid, 1, mid);
}

void TQvGDIGroupObject::MoveAbs(double AX, double AY) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The corner is read once, before any child moves. With the corner at (10, 20), a child at
    // (15, 20) sent along to (100, 100) lands at (105, 100). Without bounds the corner counts as
    // (0, 0).
    GetBounds(x1, y1, x2, y2);
    // Each child keeps its place relative to the group's top-left corner; a clip path goes
    // where its own position stands relative to that corner.
    ForCoordChildren(FItems, [&](TQvGDIObject* c) {
        double px = 0, py = 0;
        c->Position(px, py);
        c->MoveAbs(px - x1 + AX, py - y1 + AY);
    });
    FBCalced = false;
}

void TQvGDIGroupObject::Position(double& AX, double& AY) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetBounds(x1, y1, x2, y2);
    AX = x1;
    AY = y1;
}

bool TQvGDIGroupObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    if (FBCalced) {
        AX1 = FX1, AY1 = FY1, AX2 = FX2, AY2 = FY2;
        return true;
    }
    const double big = FLT_MAX;
    // The box starts inside out, so the first child with bounds replaces all four sides.
    double l = big, t = big, r = -big, b = -big;
    for (const auto& child : FItems) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // A child without bounds is left out; its zeros would otherwise pull the box towards the
        // origin.
        if (!child->GetBounds(x1, y1, x2, y2)) continue;
        // Each child's own transform is applied to its box here. The group's own transform is not
        // part of the result; a parent group applies it when it measures this one.
        if (child->Transforms()) ApplyMatrix(child->Transforms()->AsMatrix(), x1, y1, x2, y2);
        l = std::min(l, x1);
        t = std::min(t, y1);
        r = std::max(r, x2);
        b = std::max(b, y2);
    }
    // If no child had bounds, the start values are still in place and the result is false with
    // zeros. That outcome is not cached, so the next call looks again.
    if (l < big && t < big && r > -big && b > -big) {
        FX1 = AX1 = l, FY1 = AY1 = t, FX2 = AX2 = r, FY2 = AY2 = b;
        FBCalced = true;
        return true;
    }
    AX1 = AY1 = AX2 = AY2 = 0;
    return false;
}

// The area is passed by reference from child to child, and the client-aligned child is kept until
// last so that it gets what the others leave. If several visible children are client-aligned, only
// the last of them is laid out.
void TQvGDIGroupObject::ApplyLayout(double& AX, double& AY, double& AWidth, double& AHeight) {
    TQvGDIObject* client = nullptr;
    for (const auto& child : FItems) {
        if (!child->Visible()->GetAsBoolean()) continue;
        if (child->AlignValue() == qglaClient)
            client = child.get();
        else
            child->ApplyLayout(AX, AY, AWidth, AHeight);
    }
    if (client) client->ApplyLayout(AX, AY, AWidth, AHeight);
}

void TQvGDIGroupObject::ChildChanged(TQvGDIValue* AValue) {
    // The change travels up from group to parent and ends at a group without one.
    if (FGroup) FGroup->ChildChanged(AValue);
}

// Transforms are gathered from the outside in: this group's, then those of each group on the way
// down, then AObject's own. Only descendants are searched, so passing the group itself gives
// false. On false AMatrix already contains this group's transform, which is why the recursion
// below works on a copy.
bool TQvGDIGroupObject::ApplyTransforms(TQvGDIMatrix& AMatrix, const TQvGDIObject* AObject) {
    if (Transforms()) Transforms()->Apply(AMatrix);
    for (const auto& child : FItems) {
        if (child.get() == AObject) {
            if (child->Transforms()) child->Transforms()->Apply(AMatrix);
            return true;
        }
        if (auto* g = dynamic_cast<TQvGDIGroupObject*>(child.get())) {
            TQvGDIMatrix m = AMatrix; // a sibling's search leaves the caller's matrix alone
            if (g->ApplyTransforms(m, AObject)) {
                AMatrix = m;
                return true;
            }
        }
    }
    return false;
}
