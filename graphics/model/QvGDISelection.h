#pragma once
// The vector editor's set of selected objects: their common box, interactive moves, the
// geometric commands applied to all of them, and listeners told of every change.
#include "graphics/foundation/QvGDITypes.h"

#include <functional>
#include <memory>
#include <vector>

class TQvGDIObject;

struct TQvGDISelection {
    TQvGDIObject* Object_ = nullptr; // not owned
};

enum TQvGDISelectionState : uint8_t { qgssAdd, qgssChange, qgssMove, qgssClear_ };
using TQvGDISelectionChangeProc = std::function<void(TQvGDISelectionState AState)>;
using TQvGDISelectionProc = std::function<void(TQvGDISelection& ASelection)>;

class TQvGDISelections {
public:
    void Clear();
    // Appends without a duplicate check or a new box.
    TQvGDISelection* Add(TQvGDIObject* AObject);
    void Add(const std::vector<TQvGDIObject*>& AObjects);
    TQvGDISelection* AddSingle(TQvGDIObject* AObject);
    // Toggles the object; nullptr when it was removed.
    TQvGDISelection* Update(TQvGDIObject* AObject);
    int Find(const TQvGDIObject* AObject) const;
    bool Hit(double AX, double AY) const {
        return FX1 <= AX && AX <= FX2 && FY1 <= AY && AY <= FY2;
    }
    void CalcBounds();
    void AddListener(TQvGDISelectionChangeProc AListener) {
        FListeners.push_back(std::move(AListener));
    }
    void ForEach(const TQvGDISelectionProc& AProc);
    int Count() const { return static_cast<int>(FItems.size()); }
    TQvGDISelection* Items(int AIndex) const { return FItems.at(AIndex).get(); }

    void BeginMove(double AX, double AY);
    void UpdateMove(double AX, double AY);
    void EndMove(double AX, double AY);
    void BeginEndMove(double AX, double AY);
    bool IsMoving() const { return FIsMoving; }
    void SetIsMoving(bool AValue) { FIsMoving = AValue; }

    void Move(double ADx, double ADy);
    void Rotate(double AAngle, double ACx, double ACy);
    void Scale(double AValue);
    void Fillet(double ADistance);
    void Chamfer(double ADistance);
    // Without ADeleteSource a mirrored clone joins each object's group.
    void Mirror(double AX1, double AY1, double AX2, double AY2, bool ADeleteSource);
    void SetPivotPoint(double AX, double AY);
    // Bakes the editor's live rotation (rotate transform tagged 1000) into the geometry.
    void ApplyRotate();
    // A single row or column places the copies along the other direction only.
    void RectArray(int ARows, int ACols, double AX, double AY, double AWidth, double AHeight);
    void PolarArray(double AX, double AY, double ARadius, double AStartAngle, double ASweepAngle,
                    int ACount, bool ARotateObjects, TQvGDIAlign AHorizAlign,
                    TQvGDIAlign AVertAlign);

    // The box with its frame: 3 outside on the top-left, 2 on the bottom-right.
    double X1() const { return FX1 - 3; }
    double Y1() const { return FY1 - 3; }
    double X2() const { return FX2 + 2; }
    double Y2() const { return FY2 + 2; }

private:
    void Notify(TQvGDISelectionState AState);
    std::vector<std::unique_ptr<TQvGDISelection>> FItems;
    double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0;
    bool FIsMoving = false;
    double FDX = 0, FDY = 0, FStartX = 0, FStartY = 0;
    std::vector<TQvGDISelectionChangeProc> FListeners;
};
