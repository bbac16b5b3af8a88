// The graphic object base: values, ids, optional parts and default geometry.
#include "graphics/model/QvGDIObject.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFactory.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDITransforms.h"
#include "platform/rtl/Utf8.h"

#include <cmath>

// An object's id: a change takes it to the drawing's register of ids. A kind of its own rather
// than an OnChange event, which would cost every object an allocation.
class TQvGDIObjectIdValue final : public TQvGDIValueString {
public:
    explicit TQvGDIObjectIdValue(TQvGDIObject* AObject)
        : TQvGDIValueString(nullptr, ""), FObject(AObject) {}

protected:
    // The id is registered before the base class tells its listeners, so they find the final text
    // in the value: SetId may have replaced a taken id by a made one. SetId writes back through
    // SetRawValue; a write that came through here every time would recurse.
    void FireOnChange() override {
        FObject->HandleIdChanged();
        TQvGDIValueString::FireOnChange();
    }

private:
    TQvGDIObject* FObject;
};

TQvGDIObject::TQvGDIObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                           TQvGDIObjectType AKind)
    : FManager(AManager), FGroup(AGroup), FKind(AKind) {
    if (FManager) {
        // The arena is set before the first value is added, so that the values made below can
        // already use it.
        SetValueArena(FManager->ValueArena());
        if (size_t count = FManager->ValueCountHint(AKind)) FValues.reserve(count);
    }
    // Shown from the start through the change cycle, also while a factory builds the object:
    // the drawing is marked changed and the group told once for every new object.
    FVisible = AddValueBoolean(this, false);
    FVisible->SetAsBoolean(true);
    FLocalId = AddValueString(nullptr, "");
    FId = Append(MakeValue<TQvGDIObjectIdValue>(this));
    // An empty id leads straight to a made one. FId must exist by now, since SetId writes the
    // result into it. Without a manager the id stays empty.
    if (FManager) SetId("");
}

// The optional parts go first, while the values and the manager pointer they may use are still
// there. Parts of derived classes are already destroyed here, so a virtual call made from
// ObjectFreed reaches the versions of this class.
TQvGDIObject::~TQvGDIObject() {
    FTransforms.reset();
    // Cleared before FRare goes, because it may point to the clip path that FRare owns.
    FClipPath = nullptr;
    FRare.reset();
    if (FManager) FManager->ObjectFreed(this, FRegKey);
    // The values go last, so Id() still has its text while ObjectFreed runs.
    Clear();
}

// ---- Ids -------------------------------------------------------------------------------------

void TQvGDIObject::SetId(const std::string& AId) {
    // Without a manager there is no register: the text is taken as it is, duplicates included, and
    // FRegKey stays empty.
    if (!FManager) {
        FId->SetRawValue(AId);
        return;
    }
    // The old key is given up before the new one is tried. Otherwise an object changing from
    // "Box1" to "BOX1" would find the key "box1" taken by itself and get a made id.
    if (!FRegKey.empty()) {
        FManager->RemoveKey(FRegKey);
        FRegKey.clear();
    }
    if (!AId.empty()) {
        // Keys are lower case, so ids differing only in case clash. For "Box1" the register holds
        // "box1" while FId keeps the spelling "Box1".
        std::string key = rtl::LowerCase(AId);
        if (!key.empty() && FManager->TryAddKey(key, this)) {
            FId->SetRawValue(AId);
            FRegKey = std::move(key);
            return;
        }
    }
    // An empty or taken id: a made one, lower case already.
    FRegKey = FManager->AddMadeId(this);
    FId->SetRawValue(FRegKey);
}

// The value already holds the new text, and SetId receives a reference to that same text. This
// works because SetId derives the key first and does not read AId again after SetRawValue; keep
// that order when changing it.
void TQvGDIObject::HandleIdChanged() {
    SetId(FId->Value());
}

// ---- Value bag -------------------------------------------------------------------------------

void TQvGDIObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIValues::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIObject*>(AValues);
    // A plain value bag has no id, alignment or optional parts to offer, so only its values are
    // taken over.
    if (!src) return;
    // The numbers are compared first because Align() makes the value and the rare parts. Copying
    // between two unaligned objects thus allocates neither.
    if (src->AlignValue() != AlignValue()) Align()->SetRawValue(src->AlignValue());
    // Example: this object is registered as "rect5" and the copied text is "Box1". If the manager
    // assigns ids and knows no "Box1", the key "rect5" is swapped for "box1" here. Otherwise the
    // branch below calls SetId, which keeps "Box1" if its key is free and else makes a new id. A
    // copy of an object in the same manager therefore ends with an id of its own.
    if (FManager && FManager->AssignIds() && !FId->Value().empty() &&
        !FManager->HasSearchObject(FId->Value())) {
        if (!FRegKey.empty()) FManager->RemoveSearchObject(FRegKey);
        FManager->AddSearchObject(FId->Value(), this);
        FRegKey = rtl::LowerCase(FId->Value());
    } else if (FManager && !FRegKey.empty() && rtl::LowerCase(FId->Value()) != FRegKey) {
        // The copied id text is not this object's key: keep the text and the key in step.
        SetId(FId->Value());
    }
    AssignNonGeometry(src);
}

// Alignment and id registration are left out here. Transforms and effect are copied directly
// rather than through the virtual AssignNonGeometry, so an override of that method does not run on
// this path.
void TQvGDIObject::AssignConditional(const TQvGDIValues* AValues) {
    TQvGDIValues::AssignConditional(AValues);
    if (auto* src = dynamic_cast<const TQvGDIObject*>(AValues)) {
        if (src->FTransforms) AddTransforms()->Assign(*src->FTransforms);
        if (src->Effect()) AddEffect(src->Effect());
    }
}

// Parts the source lacks are not removed: an object with transforms keeps them when AObject has
// none. Pivot, clip path, mouse events and description are not touched here.
void TQvGDIObject::AssignNonGeometry(const TQvGDIObject* AObject) {
    if (AObject->FTransforms) AddTransforms()->Assign(*AObject->FTransforms);
    if (AObject->Effect()) AddEffect(AObject->Effect());
}

TQvGDIValue* TQvGDIObject::FindValue(const std::string& AName) {
    if (AName == "visibility") return FVisible;
    if (AName == "localid" || AName == "qv:localid") return FLocalId;
    // Only the first dot splits the name: "pivot.x" gives "pivot" and "x", while "transform.a.b"
    // passes "a.b" on to the transforms. A lookup does not create a missing part; it gives nullptr
    // instead.
    const size_t dot = AName.find('.');
    if (dot == std::string::npos) return nullptr;
    const std::string head = AName.substr(0, dot), rest = AName.substr(dot + 1);
    if (head == "transform" && FTransforms) return FTransforms->FindValue(rest);
    if (head == "pivot" && Pivot()) return Pivot()->FindValue(rest);
    return nullptr;
}

std::string TQvGDIObject::FindValueName(const TQvGDIValue* AValue) const {
    if (AValue == FVisible) return "visibility";
    std::string name;
    if (FTransforms) name = FTransforms->FindValueName(AValue);
    if (name.empty() && Pivot()) name = Pivot()->FindValueName(AValue);
    return name;
}

bool TQvGDIObject::UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) {
    // Membership is tested before the write, so a value that belongs to another object is left as
    // it was.
    if (!Holds(AValueId)) return false;
    AValueId->Assign(AValue);
    return true;
}

// ---- Value owner -----------------------------------------------------------------------------

TQvGDIManagerIntf* TQvGDIObject::OwnerManager() const {
    return FManager;
}

void TQvGDIObject::NotifyGroupChanged(TQvGDIValue* AValue) {
    if (FGroup) FGroup->ChildChanged(AValue);
}

void TQvGDIObject::MarkDirty() {
    if (FManager) FManager->SetDirty(true);
}

void TQvGDIObject::Repaint() {
    MarkDirty();
}

// ---- Geometry defaults -----------------------------------------------------------------------

double TQvGDIObject::Aspect() {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetBounds(x1, y1, x2, y2)) return 0;
    const double h = y2 - y1;
    // Bounds from (0, 0) to (40, 20) give 2. A height within 1e-5 of zero gives 0 instead of a
    // huge or infinite ratio, the same answer as for an object without bounds.
    return std::fabs(h) <= 1e-5 ? 0 : (x2 - x1) / h;
}

// The base has no geometry to shift, but it moves the rotation centre and the pivot along. With a
// centre left behind, a rotated object would swing around its old place. A centre of (5, 5) moved
// by (10, 0) becomes (15, 5).
void TQvGDIObject::Move(double ADx, double ADy) {
    if (FTransforms)
        if (auto* r = static_cast<TQvGDITransformRotate*>(FTransforms->Find(qgmtRotate, 0))) {
            r->PivX()->SetAsFloat(r->PivX()->GetAsFloat() + ADx);
            r->PivY()->SetAsFloat(r->PivY()->GetAsFloat() + ADy);
        }
    if (TQvGDIValuePivotPoint* pivot = Pivot()) {
        pivot->X()->SetAsFloat(pivot->X()->GetAsFloat() + ADx);
        pivot->Y()->SetAsFloat(pivot->Y()->GetAsFloat() + ADy);
    }
}

// Sets the rotation centre to the given point itself, not by an offset; the pivot is not changed
// here.
void TQvGDIObject::MoveAbs(double AX, double AY) {
    if (!FTransforms) return;
    if (auto* r = static_cast<TQvGDITransformRotate*>(FTransforms->Find(qgmtRotate, 0))) {
        r->PivX()->SetAsFloat(AX);
        r->PivY()->SetAsFloat(AY);
    }
}

bool TQvGDIObject::Inside(double AX1, double AY1, double AX2, double AY2) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetBounds(x1, y1, x2, y2)) return false;
    const double e = 1e-5;
    return x1 >= AX1 - e && y1 >= AY1 - e && x2 <= AX2 + e && y2 <= AY2 + e;
}

bool TQvGDIObject::Intersect(double AX1, double AY1, double AX2, double AY2) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetBounds(x1, y1, x2, y2)) return false;
    // Negates the four ways in which two rectangles can lie apart. The comparisons are strict, so
    // an object ending at x = 10 still meets a rectangle starting at x = 10.
    return !(x1 > AX2 || y1 > AY2 || x2 < AX1 || y2 < AY1);
}

// ---- Optional parts --------------------------------------------------------------------------

TQvGDITransforms* TQvGDIObject::AddTransforms() {
    if (!FTransforms) FTransforms = QvGDIArenaNew<TQvGDITransforms>(ValueArena(), this);
    return FTransforms.get();
}

void TQvGDIObject::RemoveTransforms() {
    // Pointers obtained earlier from Transforms() or AddTransforms() are invalid after this.
    FTransforms.reset();
}

// Callable on a const object because FRare is mutable. Each call makes the block if it is missing,
// so plain readers such as AlignValue and Description test FRare first.
TQvGDIObject::TRareParts& TQvGDIObject::Rare() const {
    if (!FRare) FRare = std::make_unique<TRareParts>();
    return *FRare;
}

TQvGDIValueEnumLayoutAlign* TQvGDIObject::Align() const {
    std::unique_ptr<TQvGDIValueEnumLayoutAlign>& align = Rare().Align;
    if (!align) {
        // Its owner is this object, which the accessor does not change otherwise.
        auto* self = const_cast<TQvGDIObject*>(this);
        align = MakeValue<TQvGDIValueEnumLayoutAlign>(self, qglaNone);
    }
    return align.get();
}

int32_t TQvGDIObject::AlignValue() const {
    return FRare && FRare->Align ? FRare->Align->Value() : qglaNone;
}

const std::string& TQvGDIObject::Description() const {
    // A static string lets the method return a reference that stays valid when there are no rare
    // parts.
    static const std::string none;
    return FRare ? FRare->Description : none;
}

void TQvGDIObject::SetDescription(std::string AText) {
    // An empty text clears an existing description but does not create the rare parts just to
    // store nothing.
    if (FRare || !AText.empty()) Rare().Description = std::move(AText);
}

TQvGDIValuePivotPoint* TQvGDIObject::AddPivot() {
    std::unique_ptr<TQvGDIValuePivotPoint>& pivot = Rare().Pivot;
    if (!pivot) pivot = AddValuePivotPoint(this);
    return pivot.get();
}

void TQvGDIObject::SetPivotPoint(double AX, double AY) {
    TQvGDIValuePivotPoint* pivot = AddPivot();
    pivot->X()->SetAsFloat(AX);
    pivot->Y()->SetAsFloat(AY);
}

// AEffect must not be null, which both callers in this class check. The object gets its own copy,
// completed before it replaces the old effect.
void TQvGDIObject::AddEffect(const TQvGDIObjEffect* AEffect) {
    if (AEffect == Effect()) return;
    auto effect = std::make_unique<TQvGDIObjEffect>();
    effect->Assign(this, *AEffect);
    Rare().Effect = std::move(effect);
}

TQvGDIMouseEvents* TQvGDIObject::AddMouseEvents() {
    std::unique_ptr<TQvGDIMouseEvents>& events = Rare().MouseEvents;
    if (!events) events = std::make_unique<TQvGDIMouseEvents>(this);
    return events.get();
}

bool TQvGDIObject::HasMouseEvent() const {
    const TQvGDIMouseEvents* events = MouseEvents();
    // Having the events part is not enough: with all four scripts empty the answer is still false.
    return events && (!events->Down()->Value().empty() || !events->Up()->Value().empty() ||
                      !events->Enter()->Value().empty() || !events->Leave()->Value().empty());
}

void TQvGDIObject::SetClipPath(TQvGDIClipPathObject* AClipPath) {
    // Needed for more than speed: if the object's own clip path is passed in, the reset below
    // would free the very path just set.
    if (AClipPath == FClipPath) return;
    FClipPath = AClipPath;
    if (FRare) FRare->OwnClipPath.reset();
}

void TQvGDIObject::SetClipPath(std::unique_ptr<TQvGDIClipPathObject> AClipPath) {
    // The pointer is read before the move empties AClipPath. A null AClipPath clears the reference
    // and frees an owned path, without making rare parts for it.
    FClipPath = AClipPath.get();
    if (AClipPath || FRare) Rare().OwnClipPath = std::move(AClipPath);
}

std::unique_ptr<TQvGDIObject> TQvGDIObject::Clone(const TQvGDIObject* AObject) const {
    // The kind comes from AObject, but manager and group come from this object. The new object
    // already has a made id, which Assign then reconciles with the copied text.
    std::unique_ptr<TQvGDIObject> obj = QvGDICreateObjectLike(AObject, FManager, FGroup);
    obj->Assign(AObject);
    return obj;
}

// ---- Animations ------------------------------------------------------------------------------

void TQvGDIObject::CollectTransformAnimations(TQvGDIAnimateTransformList& AList) const {
    if (!FTransforms) return;
    for (const auto& t : *FTransforms)
        if (t->Animate()) AList.push_back(t->Animate());
}

TQvGDITransform* TQvGDIObject::AnimatedTransform(TQvGDIMatrixType AType) {
    return AddTransforms()->Add(AType);
}

// Sets only the timing; the start and stop values follow from the caller through Simple.
void TQvGDIObject::DoAnimation(TQvGDIAnimateTransform* AAnimate, double AStartTime, double ASeconds,
                               int32_t ARepeat, bool ADeleteOnDone) {
    AAnimate->Repeat_()->SetAsInteger(ARepeat);
    AAnimate->Begin_()->SetAsFloat(AStartTime);
    AAnimate->Duration()->SetAsFloat(ASeconds);
    AAnimate->SetSingleShot(ADeleteOnDone);
}

TQvGDIAnimateTransform* TQvGDIObject::AnimateRotate(double AStart, double AStop, double AStartTime,
                                                    double ASeconds, int32_t ARepeat, double APivX,
                                                    double APivY, bool ASingleShot) {
    TQvGDIAnimateTransform* a = AnimatedTransform(qgmtRotate)->AddAnimate();
    DoAnimation(a, AStartTime, ASeconds, ARepeat, ASingleShot);
    // Each set of values is angle, centre x, centre y. The centre is the same in both, so only the
    // angle changes: 0 to 360 about (50, 50) runs from {0, 50, 50} to {360, 50, 50}.
    a->Simple({AStart, APivX, APivY}, {AStop, APivX, APivY});
    return a;
}

TQvGDIAnimateTransform* TQvGDIObject::AnimateRotate(double AStart, double AStop, double AStartTime,
                                                    double ASeconds, int32_t ARepeat,
                                                    TQvGDIAlign AHorz, TQvGDIAlign AVert,
                                                    bool ASingleShot) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Left before the other overload is called, so an object without bounds gets no new transform.
    if (!GetBounds(x1, y1, x2, y2)) return nullptr;
    auto pick = [](TQvGDIAlign a, double lo, double hi) {
        // For bounds from 10 to 30, leading gives 10, centre 20 and any other alignment 30.
        return a == qgaLeading ? lo : a == qgaCenter ? lo + (hi - lo) / 2 : hi;
    };
    return AnimateRotate(AStart, AStop, AStartTime, ASeconds, ARepeat, pick(AHorz, x1, x2),
                         pick(AVert, y1, y2), ASingleShot);
}

TQvGDIAnimateTransform* TQvGDIObject::AnimateScale(double AStart, double AStop, double AStartTime,
                                                   double ASeconds, int32_t ARepeat,
                                                   bool ASingleShot) {
    TQvGDIAnimateTransform* a = AnimatedTransform(qgmtScale)->AddAnimate();
    DoAnimation(a, AStartTime, ASeconds, ARepeat, ASingleShot);
    // The same factor serves both axes, so the proportions are kept: 1 to 2 runs from {1, 1} to
    // {2, 2}.
    a->Simple({AStart, AStart}, {AStop, AStop});
    return a;
}

TQvGDIAnimateTransform* TQvGDIObject::AnimateTranslate(double AStartX, double AStartY,
                                                       double AStopX, double AStopY,
                                                       double AStartTime, double ASeconds,
                                                       int32_t ARepeat, bool ASingleShot) {
    TQvGDIAnimateTransform* a = AnimatedTransform(qgmtTranslate)->AddAnimate();
    DoAnimation(a, AStartTime, ASeconds, ARepeat, ASingleShot);
    a->Simple({AStartX, AStartY}, {AStopX, AStopY});
    return a;
}
