// Baking the transform lists of a drawing into coordinates, and sub-object registration.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISubObject.h"
#include "graphics/model/QvGDITransforms.h"

#include <cmath>

namespace {

// Replaces AOld (a child of its group) by ANew at the same place: ANew takes over the paints,
// the transform list, the filter and the id.
TQvGDIObject* Replace(TQvGDIObject* AOld, std::unique_ptr<TQvGDIObject> ANew) {
    TQvGDIGroupObject* parent = AOld->Group();
    const int index = parent->Find(AOld);
    ANew->AssignNonGeometry(AOld);
    // The id is copied and the other properties are taken over before Delete, after which AOld
    // must not be used.
    const std::string id = AOld->Id();
    ANew->Visible()->Assign(AOld->Visible());
    parent->Delete(index);
    // ANew is empty once moved into the group, so the plain pointer is taken first.
    TQvGDIObject* obj = ANew.get();
    parent->Insert(index, std::move(ANew));
    obj->SetGroup(parent);
    obj->ObjectId()->SetAsString(id);
    return obj;
}

TQvGDIObject* RectToPolygon(TQvGDIRectObject* ARect) {
    const double x = ARect->X(0), y = ARect->Y(0), w = ARect->Width()->GetAsFloat(),
                 h = ARect->Height()->GetAsFloat();
    auto poly = std::make_unique<TQvGDIPolygonObject>(ARect->Manager(), ARect->Group(), 0);
    // A rectangle of position and size cannot hold a rotation, but corner points can. The first
    // corner is repeated to close the outline: 10, 20 with size 30 x 40 gives 10,20 40,20 40,60
    // 10,60 10,20.
    poly->SetCoords(std::vector<double>{x, y, x + w, y, x + w, y + h, x, y + h, x, y});
    return Replace(ARect, std::move(poly));
}

TQvGDIObject* CircleToEllipse(TQvGDICircleObject* ACircle) {
    const double cx = ACircle->X(0), cy = ACircle->Y(0), r = ACircle->R()->GetAsFloat();
    auto ellipse = std::make_unique<TQvGDIEllipseObject>(ACircle->Manager(), ACircle->Group());
    // The ellipse takes its bounding box: centre 50, 50 with radius 10 gives 40, 40, 60, 60.
    ellipse->SetCoords(std::vector<double>{cx - r, cy - r, cx + r, cy + r});
    return Replace(ACircle, std::move(ellipse));
}

// Applies ATransforms (a copy, as replacing the object frees its own list) to AObject.
TQvGDIObject* BakeList(TQvGDIObject* AObject, const TQvGDITransforms& ATransforms) {
    for (const auto& t : ATransforms) {
        switch (t->Type()) {
        case qgmtTranslate: {
            auto* tr = static_cast<TQvGDITransformTranslate*>(t.get());
            AObject->Move(tr->X()->GetAsFloat(), tr->Y()->GetAsFloat());
            break;
        }
        case qgmtScale: {
            auto* s = static_cast<TQvGDITransformScale*>(t.get());
            const double sx = s->ScaleX()->GetAsFloat(), sy = s->ScaleY()->GetAsFloat();
            // A circle has a single radius, so unequal factors need an ellipse. AObject then
            // points to the replacement, and later transforms must act on that.
            if (AObject->Type() == qgotCircle && std::fabs(sx - sy) > 1e-5)
                AObject = CircleToEllipse(static_cast<TQvGDICircleObject*>(AObject));
            AObject->Scale(sx, sy);
            break;
        }
        case qgmtRotate: {
            auto* r = static_cast<TQvGDITransformRotate*>(t.get());
            if (AObject->Type() == qgotRect)
                AObject = RectToPolygon(static_cast<TQvGDIRectObject*>(AObject));
            AObject->Rotate(r->Angle()->GetAsFloat(), r->PivX()->GetAsFloat(),
                            r->PivY()->GetAsFloat());
            break;
        }
        case qgmtMatrix:
            AObject->Matrix(t->Matrix());
            break;
        default: // skews are not baked
            break;
        }
    }
    // This may be a different object from the one passed in, which is then gone; callers must go
    // on with the result.
    return AObject;
}

void BakeObject(TQvGDIObject* AObject) {
    TQvGDITransforms list(nullptr);
    list.Assign(*AObject->Transforms());
    AObject = BakeList(AObject, list);
    // The clip path gets the same list so that it keeps cutting the object at the same place.
    if (TQvGDIClipPathObject* clip = AObject->ClipPath()) BakeList(clip, list);
    // The coordinates now contain the transforms; leaving the list would apply them twice.
    AObject->RemoveTransforms();
}

void BakeGroup(TQvGDIGroupObject* AGroup) {
    // Baking may replace a child, but at the same index, so counting by index stays valid where a
    // held child pointer would not.
    for (int i = 0; i < AGroup->Count(); ++i) {
        TQvGDIObject* child = AGroup->Items(i);
        // A pattern's transform places its tiles; baking it into the content would not.
        if (child->Type() == qgotPattern) continue;
        // The content of a group is baked before the group's own list, because inner transforms
        // act first. With an inner scale of 2 and an outer shift of 10, x = 5 becomes 20; the
        // other order would give 30.
        if (QvGDIIsGroupKind(child->Type()))
            if (auto* g = dynamic_cast<TQvGDIGroupObject*>(child)) BakeGroup(g);
        if (child->Transforms()) BakeObject(child);
    }
}

} // namespace

void TQvGDIManager::ApplyTransforms() {
    TQvGDIUpdateGuard batch(*this);
    // BakeGroup works on the children, so a transform list on the root itself is not touched.
    BakeGroup(FRootSVG.get());
}

// ---- Sub-objects -----------------------------------------------------------------------------

TQvGDISubObject::TQvGDISubObject(TQvGDIObject* AOwner, std::string AId)
    : FOwner(AOwner), FId(std::move(AId)) {
    TQvGDIManager* m = FOwner ? FOwner->Manager() : nullptr;
    if (FId.empty() || !m) return;
    // Owner "rect1" and id "fill" give "rect1.fill". The key is built once, from the owner's id at
    // this moment.
    const std::string key = FOwner->Id() + "." + FId;
    // The first holder of a key keeps it; a later one is reported and stays unregistered, but
    // still exists.
    if (m->HasSubObject(key))
        m->Errors().Error("Duplicate sub object:" + key, 0);
    else
        m->AddSubObject(key, this);
}

TQvGDISubObject::~TQvGDISubObject() {
    // Removal goes by pointer, not by key. The owner and its manager must still be alive here.
    if (FOwner && FOwner->Manager()) FOwner->Manager()->RemoveSubObject(this);
}
