#pragma once
// Grips: the handles of the one selected object. Each stands at a point of the object and is
// bound to some of its values; dragging it recomputes them from the cursor. TQvGDIGrips owns the
// grips of the selection and rebuilds them on every selection change and after every drag.
#include <cstdint>
#include <memory>
#include <vector>

class TQvGDICoordObject;
class TQvGDIObject;
class TQvGDIPathCmd;
class TQvGDISelections;
class TQvGDIValue;
class TQvGDIValuePoint;

enum TQvGDIGripType : uint8_t {
    qggtMove,
    qggtMoveXY,
    qggtMoveRel,
    qggtMovePath,
    qggtRect,
    qggtRadius,
    qggtAngle,
    qggtAngleRel,
    qggtPivot
};

enum TQvGDIGripCorner : uint8_t { qggcTopLeft, qggcTopRight, qggcBottomLeft, qggcBottomRight };

// The shift state bits a drag step looks at.
enum : uint32_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = uint32_t;

struct TQvGDIGripLinked {
    TQvGDIValue* Value; // not owned
    double Mult;
};

class TQvGDIGrip {
public:
    virtual ~TQvGDIGrip() = default;
    virtual TQvGDIGripType Type_() const = 0;
    // One drag step: the cursor at (X, Y) in drawing coordinates.
    virtual void Update(TShiftState AShift, double X, double Y);
    // Sets the bound values from two numbers without moving the grip.
    virtual void UpdateValue(double AVal1, double AVal2) { (void)AVal1, (void)AVal2; }
    void AddLinked(TQvGDIValue* AValue, double AMult) { FLinked.push_back({AValue, AMult}); }
    void UpdateLinked(double x);
    // The grip is a square of 16 screen pixels: half a side is 8 / AScale drawing units.
    bool Hit(double X, double Y, double AScale) const;

    double FX = 0, FY = 0;   // position
    double FOX = 0, FOY = 0; // reference point: centre, or the rectangle's anchor edges
    TQvGDICoordObject* FObj = nullptr;
    int FIndex = 0; // position in the owning list
    std::vector<TQvGDIGripLinked> FLinked;

    TQvGDICoordObject* Obj() const { return FObj; }
    int Index() const { return FIndex; }
};

class TQvGDIGripMove : public TQvGDIGrip {
public:
    TQvGDIGripType Type_() const override { return qggtMove; }
    void Update(TShiftState AShift, double X, double Y) override;
    void UpdateValue(double AVal1, double AVal2) override;
    TQvGDIValuePoint* FPt = nullptr;
};

class TQvGDIGripMoveXY : public TQvGDIGrip {
public:
    TQvGDIGripType Type_() const override { return qggtMoveXY; }
    void Update(TShiftState AShift, double X, double Y) override;
    void UpdateValue(double AVal1, double AVal2) override;
    TQvGDIValue* FPtX = nullptr;
    TQvGDIValue* FPtY = nullptr;
};

class TQvGDIGripMoveRel : public TQvGDIGrip {
public:
    TQvGDIGripType Type_() const override { return qggtMoveRel; }
    void Update(TShiftState AShift, double X, double Y) override;
    void UpdateValue(double AVal1, double AVal2) override;
    TQvGDIValuePoint* FPt = nullptr;
};

class TQvGDIGripMovePath : public TQvGDIGrip {
public:
    TQvGDIGripType Type_() const override { return qggtMovePath; }
    void Update(TShiftState AShift, double X, double Y) override;
    // Appending segments while a path is drawn: the new command's last point follows the grip.
    void NewBezier();
    void NewQBezier();
    void NewArc();
    TQvGDIPathCmd* FPathCmd = nullptr;
    int FPointIndex = 0; // which point of the command: 0, 1 or 2
    double FPrevX = 0, FPrevY = 0;
    bool FNew = false;
};

class TQvGDIGripRect : public TQvGDIGrip {
public:
    TQvGDIGripType Type_() const override { return qggtRect; }
    void Update(TShiftState AShift, double X, double Y) override;
    TQvGDIGripCorner FCornerType = qggcTopLeft;
};

class TQvGDIGripRadius : public TQvGDIGrip {
public:
    TQvGDIGripType Type_() const override { return qggtRadius; }
    void Update(TShiftState AShift, double X, double Y) override;
    void UpdateValue(double AVal1, double AVal2) override;
    TQvGDIValue* FRadius = nullptr;
};

class TQvGDIGripAngle : public TQvGDIGrip {
public:
    TQvGDIGripType Type_() const override { return qggtAngle; }
    void Update(TShiftState AShift, double X, double Y) override;
    void UpdateValue(double AVal1, double AVal2) override;
    TQvGDIValue* FAngle = nullptr;
};

// A sweep measured clockwise from the start angle.
class TQvGDIGripAngleRel : public TQvGDIGripAngle {
public:
    TQvGDIGripType Type_() const override { return qggtAngleRel; }
    void Update(TShiftState AShift, double X, double Y) override;
    TQvGDIValue* FStartAngle = nullptr;
};

class TQvGDIGripPivot : public TQvGDIGrip {
public:
    TQvGDIGripType Type_() const override { return qggtPivot; }
    void Update(TShiftState AShift, double X, double Y) override;
    void UpdateValue(double AVal1, double AVal2) override;
    TQvGDIValue* FPivX = nullptr;
    TQvGDIValue* FPivY = nullptr;
};

class TQvGDIGrips {
public:
    // Listens to the selection set and rebuilds on every change.
    explicit TQvGDIGrips(TQvGDISelections* ASelections);
    ~TQvGDIGrips();
    TQvGDIGrips(const TQvGDIGrips&) = delete;
    TQvGDIGrips& operator=(const TQvGDIGrips&) = delete;

    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises std::out_of_range outside [0, Count - 1].
    TQvGDIGrip* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    TQvGDIGrip* HitTest(double X, double Y, double AScale) const;
    bool Hit(double X, double Y, double AScale);
    void AddGrips();
    void SelectionChanged();
    // The grips of one object by its kind; kinds without handles get none (only the pivot).
    void DoAddGrips(TQvGDIObject* AObject, bool ANew);

    TQvGDIGrip* DragPt() const { return FDragPt; }
    void SetDragPt(TQvGDIGrip* AGrip) { FDragPt = AGrip; }
    TQvGDIGrip* LastPt() const { return FLastPt; }

    TQvGDIGrip* AddMove(double X, double Y, TQvGDICoordObject* AObj, TQvGDIValuePoint* APt);
    TQvGDIGrip* AddMoveXY(double X, double Y, TQvGDICoordObject* AObj, TQvGDIValue* APtX,
                          TQvGDIValue* APtY);
    TQvGDIGrip* AddRect(double X, double Y, double OX, double OY, TQvGDICoordObject* AObj,
                        TQvGDIGripCorner ACorner);
    TQvGDIGrip* AddRadius(double X, double Y, double OX, double OY, TQvGDICoordObject* AObj,
                          TQvGDIValue* ARadius);
    TQvGDIGrip* AddAngle(double X, double Y, double OX, double OY, TQvGDICoordObject* AObj,
                         TQvGDIValue* AAngle);
    TQvGDIGrip* AddAngleRel(double X, double Y, double OX, double OY, TQvGDICoordObject* AObj,
                            TQvGDIValue* AStartAngle, TQvGDIValue* ASweep);
    TQvGDIGrip* AddMovePath(double X, double Y, TQvGDICoordObject* AObj, TQvGDIPathCmd* ACmd,
                            int APointIndex);
    TQvGDIGrip* AddPivot(double X, double Y, TQvGDICoordObject* AObj, TQvGDIValue* APivX,
                         TQvGDIValue* APivY);

private:
    TQvGDIGrip* DoAdd(std::unique_ptr<TQvGDIGrip> AGrip);
    void AddArcGrips(TQvGDIObject* AObject);
    void AddPathGrips(TQvGDIObject* AObject);

    TQvGDISelections* FSelections;
    std::vector<std::unique_ptr<TQvGDIGrip>> FItems;
    TQvGDIGrip* FDragPt = nullptr;
    TQvGDIGrip* FLastPt = nullptr;
};
