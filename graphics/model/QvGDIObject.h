#pragma once
// The abstract root of every graphic object of a drawing. An object is a value bag: everything
// it shows is held in typed values. The root adds its manager and parent group, id and local
// id, visibility, optional transforms, pivot, clip path, filter and mouse-event scripts, a
// layout alignment, and the virtual operations through which the manager, painter, reader and
// editor treat all kinds alike.
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/model/QvGDIManagerIntf.h"
#include "graphics/model/QvGDIObjectTypes.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/model/QvGDIValues.h"

#include <memory>
#include <string>
#include <vector>

class TQvGDIAnimateTransform;
class TQvGDIClipPathObject;
class TQvGDIGroupObject;
class TQvGDIManager;
class TQvGDIMouseEvents;
class TQvGDIObjEffect;
class TQvGDITransforms;

using TQvGDIAnimateTransformList = std::vector<TQvGDIAnimateTransform*>;

// Made on the heap, or by the drawing's factories in its arena (TQvGDIArenaObject).
class TQvGDIObject : public TQvGDIArenaObject, public TQvGDIValues, public TQvGDIValueOwner {
public:
    // The object is not added to AGroup's children (the caller does that). In a manager it
    // gets a generated id at once, named after AKind, the kind of the most derived class.
    TQvGDIObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, TQvGDIObjectType AKind);
    // Unregisters the id, frees the optional parts, raises the manager's OnObjectDeleted.
    ~TQvGDIObject() override;

    // ---- Value bag ----
    // Values by position (same kind), visibility and alignment, the id registration when the
    // manager assigns ids, then AssignNonGeometry.
    void Assign(const TQvGDIValues* AValues) override;
    void AssignConditional(const TQvGDIValues* AValues) override;
    // "visibility", "localid"/"qv:localid", "transform.<kind>.<name>", "pivot.<x|y>".
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    // Adds the values the drawing files spell from the kind's property tables (base kinds
    // first); the SVG reader reads and the writer writes these by the tables. Kinds whose
    // values are read and written by their own code add nothing.
    virtual void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const { (void)AOut; }

    // ---- Object operations ----
    void ValueChanged(TQvGDIValue* AValue) override { (void)AValue; }
    // The kind; every concrete class answers its own.
    virtual TQvGDIObjectType Type() const { return FKind; }
    virtual void AssignNonGeometry(const TQvGDIObject* AObject);
    virtual void SetDefault() {}
    // True when AValueId is one of this object's listed values, which is then assigned.
    virtual bool UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue);
    // Width / height of the bounds; 0 for a zero height.
    virtual double Aspect();
    virtual void Move(double ADx, double ADy);
    virtual void MoveAbs(double AX, double AY);
    virtual void Rotate(double AAngle, double ACx, double ACy) {
        (void)AAngle, (void)ACx, (void)ACy;
    }
    virtual void Scale(double AScaleX, double AScaleY) { (void)AScaleX, (void)AScaleY; }
    virtual void Mirror(double AX1, double AY1, double AX2, double AY2) {
        (void)AX1, (void)AY1, (void)AX2, (void)AY2;
    }
    virtual void Matrix(const TQvGDIMatrix& AMatrix) { (void)AMatrix; }
    virtual void FlipX(double AX) { (void)AX; }
    virtual void FlipY(double AY) { (void)AY; }
    virtual void Position(double& AX, double& AY) { (void)AX, (void)AY; }
    // False (arguments unchanged) when the object has no extent.
    virtual bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
        (void)AX1, (void)AY1, (void)AX2, (void)AY2;
        return false;
    }
    virtual void CentreOffset(double& AX, double& AY) { AX = AY = 0; }
    virtual void ApplyLayout(double& AX, double& AY, double& AWidth, double& AHeight) {
        (void)AX, (void)AY, (void)AWidth, (void)AHeight;
    }

    // ---- Value owner ----
    TQvGDIManagerIntf* OwnerManager() const override;
    void NotifyGroupChanged(TQvGDIValue* AValue) override;
    TQvGDIObject* OwnerObject() override { return this; }
    std::string OwnerIdText() const override { return FId->Value(); }

    // ---- Ids ----
    // Re-registers the object under AId; an empty or taken id is replaced by a generated one.
    void SetId(const std::string& AId);
    const std::string& Id() const { return FId->Value(); }
    TQvGDIValueString* ObjectId() const { return FId; }
    TQvGDIValueString* LocalId() const { return FLocalId; }

    void Repaint();
    // A new object of this kind in the same manager with the same parent (in no child list),
    // made a copy of AObject. Kinds that cannot be cloned raise "__TODO__".
    std::unique_ptr<TQvGDIObject> Clone() const { return Clone(this); }
    std::unique_ptr<TQvGDIObject> Clone(const TQvGDIObject* AObject) const;

    TQvGDITransforms* AddTransforms();
    void RemoveTransforms();
    TQvGDIValuePivotPoint* AddPivot();
    void RemovePivot() {
        if (FRare) FRare->Pivot.reset();
    }
    void SetPivotPoint(double AX, double AY);
    void AddEffect(const TQvGDIObjEffect* AEffect);
    TQvGDIMouseEvents* AddMouseEvents();
    bool HasMouseEvent() const;
    // The bounds lie within the rectangle (1e-5 tolerance); false without bounds.
    bool Inside(double AX1, double AY1, double AX2, double AY2);
    // The bounds touch or overlap the normalised rectangle; false without bounds.
    bool Intersect(double AX1, double AY1, double AX2, double AY2);
    // Appends the animations of the object's transforms, in list order.
    void CollectTransformAnimations(TQvGDIAnimateTransformList& AList) const;

    TQvGDIAnimateTransform* AnimateRotate(double AStart, double AStop, double AStartTime,
                                          double ASeconds, int32_t ARepeat, double APivX,
                                          double APivY, bool ASingleShot);
    // About a point of the bounds chosen by the two alignments; nullptr without bounds.
    TQvGDIAnimateTransform* AnimateRotate(double AStart, double AStop, double AStartTime,
                                          double ASeconds, int32_t ARepeat, TQvGDIAlign AHorz,
                                          TQvGDIAlign AVert, bool ASingleShot);
    TQvGDIAnimateTransform* AnimateScale(double AStart, double AStop, double AStartTime,
                                         double ASeconds, int32_t ARepeat, bool ASingleShot);
    TQvGDIAnimateTransform* AnimateTranslate(double AStartX, double AStartY, double AStopX,
                                             double AStopY, double AStartTime, double ASeconds,
                                             int32_t ARepeat, bool ASingleShot);
    // Value animations by name are not offered: both do nothing and give nullptr.
    TQvGDIAnimateTransform* AnimateValue(const std::string&, int32_t, int32_t, double, double,
                                         int32_t, bool) {
        return nullptr;
    }
    TQvGDIAnimateTransform* AnimateValue(const std::string&, double, double, double, double,
                                         int32_t, bool) {
        return nullptr;
    }
    void DoAnimation(TQvGDIAnimateTransform* AAnimate, double AStartTime, double ASeconds,
                     int32_t ARepeat, bool ADeleteOnDone);

    TQvGDIManager* Manager() const { return FManager; }
    TQvGDIGroupObject* Group() const { return FGroup; }
    void SetGroup(TQvGDIGroupObject* AGroup) { FGroup = AGroup; }
    TQvGDIValue* Visible() const { return FVisible; }
    TQvGDITransforms* Transforms() const { return FTransforms.get(); }
    TQvGDIValuePivotPoint* Pivot() const { return FRare ? FRare->Pivot.get() : nullptr; }
    // The layout alignment (qglaNone, not flagged, until set); made on first use.
    TQvGDIValueEnumLayoutAlign* Align() const;
    // Its number (a TQvGDILayoutAlign), without making the value.
    int32_t AlignValue() const;
    TQvGDIObjEffect* Effect() const { return FRare ? FRare->Effect.get() : nullptr; }
    TQvGDIClipPathObject* ClipPath() const { return FClipPath; }
    // Refers to a clip path that another holds (the drawing's clip-path list); null for none.
    // A clip path the object owned before is freed.
    void SetClipPath(TQvGDIClipPathObject* AClipPath);
    // Takes a clip path of the object's own (one made with AOwnedByObject).
    void SetClipPath(std::unique_ptr<TQvGDIClipPathObject> AClipPath);
    TQvGDIMouseEvents* MouseEvents() const { return FRare ? FRare->MouseEvents.get() : nullptr; }
    const std::string& Description() const;
    void SetDescription(std::string AText);

protected:
    // Marks the drawing dirty (geometric operations end with it).
    void MarkDirty();

    TQvGDIManager* FManager;
    TQvGDIGroupObject* FGroup;
    TQvGDIObjectType FKind;

private:
    void HandleIdChanged();
    friend class TQvGDIObjectIdValue;
    TQvGDITransform* AnimatedTransform(TQvGDIMatrixType AType);

    // The first three values of every object: visibility, local id and id. The two texts have
    // no owner, so changing them never marks the drawing dirty.
    TQvGDIValue* FVisible;
    TQvGDIValueString* FLocalId;
    TQvGDIValueString* FId;
    TQvGDIClipPathObject* FClipPath = nullptr; // in use: the own one or one held elsewhere
    std::unique_ptr<TQvGDITransforms> FTransforms;
    // What few objects have, kept apart so that an object without them stays small (a drawing
    // has thousands of objects): made on first use, kept until the object is freed. Freed in
    // the reverse order of the members.
    struct TRareParts {
        std::string Description;
        std::unique_ptr<TQvGDIMouseEvents> MouseEvents;
        std::unique_ptr<TQvGDIValuePivotPoint> Pivot;
        std::unique_ptr<TQvGDIValueEnumLayoutAlign> Align;
        std::unique_ptr<TQvGDIClipPathObject> OwnClipPath;
        std::unique_ptr<TQvGDIObjEffect> Effect;
    };
    TRareParts& Rare() const;
    mutable std::unique_ptr<TRareParts> FRare;
    std::string FRegKey; // the key the object is registered under, empty when none
};
