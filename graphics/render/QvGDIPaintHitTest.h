#pragma once
// The hit tester: walks a drawing like the painter (same coordinates, transforms and view boxes)
// but asks the surface's hit tests whether each object's geometry holds a point, and collects
// the objects hit with their bounds. When the same objects are hit again the selection can
// cycle through the stack of objects under the point.
#include "graphics/render/QvGDIPaintCoords.h"

#include <memory>
#include <vector>

class TQvGDISvgObject;
class TQvGDIUseObject;

// One hit: the object (not owned) and its bounds on the target as the surface reported them.
class TQvGDIPaintHit {
public:
    TQvGDIPaintHit(double AX1, double AY1, double AX2, double AY2, TQvGDIObject* AObject)
        : FX1(AX1), FY1(AY1), FX2(AX2), FY2(AY2), FObject(AObject) {}
    // x1 <= x <= x2 and y1 <= y <= y2.
    bool Hit(double AX, double AY) const {
        return FX1 <= AX && AX <= FX2 && FY1 <= AY && AY <= FY2;
    }
    void Move(double ADx, double ADy);

    TQvGDIObject* Object_() const { return FObject; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue) { FSelected = AValue; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) { FVisible = AValue; }
    double X1() const { return FX1; }
    double Y1() const { return FY1; }
    double X2() const { return FX2; }
    double Y2() const { return FY2; }

private:
    double FX1, FY1, FX2, FY2;
    TQvGDIObject* FObject;
    bool FSelected = false;
    bool FVisible = true;
};

// The hits of one test in the order their walks finished (children before their group).
class TQvGDIPaintHits {
public:
    explicit TQvGDIPaintHits(TQVGDIPlus* AGDI) : FGDI(AGDI) {}

    void Clear();
    int Count() const { return int(FItems.size()); }
    TQvGDIPaintHit* Items(int AIndex) const { return FItems[size_t(AIndex)].get(); }
    // Same number of entries and the same object at every position.
    bool Equal(const TQvGDIPaintHits& AHits) const;
    // Appends a hit, makes it the selection and clears the mark of the entry before it.
    TQvGDIPaintHit* Add(double AX1, double AY1, double AX2, double AY2, TQvGDIObject* AObject);
    // When an entry's bounds hold the point, rotates the selection and answers true; otherwise
    // no selection and false.
    bool HitTest(double AX, double AY);
    // Moves the selection one entry towards the first, wrapping to the last.
    void RotateSelected();

    TQvGDIPaintHit* Selected() const { return FSelected; }
    TQvGDIObject* SelectedObj() const { return FSelected ? FSelected->Object_() : nullptr; }
    TQVGDIPlus* GDI() const { return FGDI; }
    void SetGDI(TQVGDIPlus* AGDI) { FGDI = AGDI; }

private:
    TQVGDIPlus* FGDI; // not owned
    std::vector<std::unique_ptr<TQvGDIPaintHit>> FItems;
    TQvGDIPaintHit* FSelected = nullptr;
};

class TQvGDIPaintHitTest : public TQvGDIPaintCoords {
public:
    // AGDI (not owned) may be null until SetGDI hands in the surface of a test.
    explicit TQvGDIPaintHitTest(TQVGDIPlus* AGDI);

    void Clear();
    // Lays the drawing under ASVG out (TQvGDIPaintLayout) and tests it at (AX, AY), target
    // coordinates, with the hit-test surface's fonts and OnGetText; the drawing matrix starts
    // at the walk's scale (1 unless SetScale was called). Answers the number of hits. When the
    // same objects are hit as last time the old result and its selection stay (rotated when
    // ARotate); otherwise the new hits replace them, the last one selected.
    int HitTest(TQvGDISvgObject* ASVG, double AX, double AY, bool ARotate);
    // The same, after setting the coordinate rectangle to the given one.
    int HitTest(TQvGDISvgObject* ASVG, double ALeft, double ATop, double AWidth, double AHeight,
                double AX, double AY, bool ARotate);
    void MoveSelected(double ADx, double ADy);
    // The object of the last hit (the outermost group hit, or the topmost object), or null.
    TQvGDIObject* FirstSelected() const;
    // The object of the selected hit, or null.
    TQvGDIObject* CurrSelected() const { return FHits->SelectedObj(); }
    // Forgets every hit of AObject (an object about to be freed).
    void Forget(const TQvGDIObject* AObject);

    TQvGDIPaintHits& Hits() const { return *FHits; }
    TQvGDIPaintHits& Curr() const { return *FCurr; }
    TQVGDIPlus* GetGDI() const { return FGDI; }
    void SetGDI(TQVGDIPlus* AGDI);
    // Only objects with a mouse event count; groups are still entered.
    bool OnlyTagged() const { return FOnlyTagged; }
    void SetOnlyTagged(bool AValue) { FOnlyTagged = AValue; }

protected:
    // Only the stroke width matters to a hit test: outline hits use the object's line width.
    void DoObjStroke(TQvGDIObject* AObject) override;
    // The walk measures nothing: the layout step run before it gives texts their bounds.
    void DoFont(const TQvGDIFont*) override {}
    void DoGroup(TQvGDIGroupObject* AGroup) override;
    void DoObject(TQvGDIObject* AObject, bool AApplyTransforms) override;

private:
    bool TestShape(TQvGDIObject* AObject);
    bool TestGroup(TQvGDIGroupObject* AGroup);
    void TestUse(TQvGDIUseObject* AUse);
    bool Counts(const TQvGDIObject* AObject) const;

    std::unique_ptr<TQvGDIPaintHits> FHits;
    std::unique_ptr<TQvGDIPaintHits> FCurr;
    double FTestX = 0, FTestY = 0;
    bool FOnlyTagged = false;
    // Uses being walked: a use that shows itself (made in code, past the reader's guard) stops.
    std::vector<const TQvGDIUseObject*> FActiveUses;
};
