#pragma once
// What hangs off graphic objects besides their values: the mouse-event scripts and the
// animation definitions (timing values of an SVG animation element, the animation of one value
// through a list of values, and the animation of one transform of a transform list). The
// animation engine plays them; the SVG reader and writer fill and save them.
#include "graphics/foundation/QvGDITypes.h"
#include "graphics/model/QvGDIValues.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TQvGDITransform;

// The four script texts of an object: mouse down, up, enter and leave.
class TQvGDIMouseEvents {
public:
    explicit TQvGDIMouseEvents(TQvGDIValueOwner* AOwner);
    TQvGDIValueString* Down() const { return FDown.get(); }
    TQvGDIValueString* Up() const { return FUp.get(); }
    TQvGDIValueString* Enter() const { return FEnter.get(); }
    TQvGDIValueString* Leave() const { return FLeave.get(); }

private:
    std::unique_ptr<TQvGDIValueString> FDown, FUp, FEnter, FLeave;
};

// One entry of an animation's values list with its key time and key spline.
class TQvGDIAnimateValue {
public:
    explicit TQvGDIAnimateValue(std::string AValue) : FValue(std::move(AValue)) {}
    const std::string& Value() const { return FValue; }
    void SetValue(std::string AValue) { FValue = std::move(AValue); }
    double KeyTime() const { return FKeyTime; }
    void SetKeyTime(double AKeyTime);
    bool KeyAssigned() const { return FKeyAssigned; }
    // Index 0..3 (x1, y1, x2, y2); others raise "Index out of range".
    double GetSplines(int AIndex) const;
    void SetSplines(int AIndex, double AValue);
    bool SplinesAssigned() const { return FSplinesAssigned; }

private:
    std::string FValue;
    double FKeyTime = -1;
    bool FKeyAssigned = false;
    std::array<double, 4> FSplines{};
    bool FSplinesAssigned = false;
};

class TQvGDIAnimateValues {
public:
    TQvGDIAnimateValue* Add(const std::string& AValue);
    int Count() const { return static_cast<int>(FItems.size()); }
    TQvGDIAnimateValue* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    // Not empty, the first key time 0 and the key times never falling.
    bool KeysValid() const;
    // Not empty and exactly one entry fewer with splines than entries.
    bool SplinesValid() const;

private:
    std::vector<std::unique_ptr<TQvGDIAnimateValue>> FItems;
};

// The timing values of an animation (values without an owner object).
class TQvGDIAnimateBase : public TQvGDIValues {
public:
    explicit TQvGDIAnimateBase(TQvGDIValueOwner* AOwner);

    // "repeat" gives the repeat count; any other name nullptr.
    TQvGDIValue* FindValue(const std::string& AName) override;
    virtual bool HasKeyTimes() const { return false; }
    virtual bool HasSplines() const { return false; }

    TQvGDIValueOwner* Owner() const { return FOwner; }
    TQvGDIValue* Enabled() const { return FEnabled; }
    TQvGDIValue* Begin_() const { return FBegin; }
    TQvGDIValue* Duration() const { return FDuration; }
    TQvGDIValue* End_() const { return FEnd; }
    TQvGDIValue* Min() const { return FMin; }
    TQvGDIValue* Max() const { return FMax; }
    TQvGDIValue* Restart() const { return FRestart; }
    TQvGDIValueInteger* Repeat_() const { return FRepeat; }
    TQvGDIValue* RepeatDur() const { return FRepeatDur; }
    TQvGDIValue* Freeze() const { return FFreeze; }
    bool SingleShot() const { return FSingleShot; }
    void SetSingleShot(bool ASingleShot) { FSingleShot = ASingleShot; }

private:
    TQvGDIValueOwner* FOwner;
    TQvGDIValue* FEnabled;
    TQvGDIValue* FBegin;
    TQvGDIValue* FDuration;
    TQvGDIValue* FEnd;
    TQvGDIValue* FMin;
    TQvGDIValue* FMax;
    TQvGDIValue* FRestart;
    TQvGDIValueInteger* FRepeat;
    TQvGDIValue* FRepeatDur;
    TQvGDIValue* FFreeze;
    bool FSingleShot = false;
};

// The animation of one value through a list of values.
class TQvGDIAnimate : public TQvGDIAnimateBase {
public:
    TQvGDIAnimate(TQvGDIValueOwner* AOwner, TQvGDIValue* AResult);
    bool HasKeyTimes() const override;
    bool HasSplines() const override;
    void Simple(double AFrom, double ATo);
    void Simple(int32_t AFrom, int32_t ATo);

    const std::string& AttrName() const { return FAttrName; }
    void SetAttrName(std::string AName) { FAttrName = std::move(AName); }
    TQvGDIAnimateValues& AniValues() { return FAniValues; }
    TQvGDIValue* Result() const { return FResult; }
    void SetResult(TQvGDIValue* AResult) { FResult = AResult; }
    TQvGDIValueString* From() const { return FFrom; }
    TQvGDIValueString* To_() const { return FTo; }

private:
    std::string FAttrName;
    TQvGDIAnimateValues FAniValues;
    TQvGDIValue* FResult;
    TQvGDIValueString* FFrom;
    TQvGDIValueString* FTo;
};

// The start or end parameters of an animated transform (their count follows the kind).
class TQvGDIAnimateTransformValue {
public:
    TQvGDIAnimateTransformValue(TQvGDIValueOwner* AOwner, TQvGDIMatrixType AType);
    virtual ~TQvGDIAnimateTransformValue() = default;
    TQvGDIMatrixType Type_() const { return FType; }
    // Counts by kind: translate 1 or 2, scale 1 or 2, rotate 1 or 3, skew 1, matrix 6; any
    // other count changes nothing.
    void SetValues(const std::vector<double>& AVals);
    std::vector<double> FloatValues() const;
    // Outside the list raises "Index out on range".
    TQvGDIValue* GetValue(int AIndex) const;
    int Count() const { return static_cast<int>(FValues.size()); }
    // This value seen as the kind; "Wrong type" when it is another.
    TQvGDIAnimateTransformValue* As(TQvGDIMatrixType AType);
    TQvGDIAnimateTransformValue* AsTranslate() { return As(qgmtTranslate); }
    TQvGDIAnimateTransformValue* AsScale() { return As(qgmtScale); }
    TQvGDIAnimateTransformValue* AsRotate() { return As(qgmtRotate); }
    TQvGDIAnimateTransformValue* AsSkewX() { return As(qgmtSkewX); }
    TQvGDIAnimateTransformValue* AsSkewY() { return As(qgmtSkewY); }
    // The views of the values by kind: translate X, Y; scale ScaleX, ScaleY; rotate Angle, CX,
    // CY; skew Angle; matrix m11 .. m32 (the values in that order).
    TQvGDIValue* X() const { return GetValue(0); }
    TQvGDIValue* Y() const { return GetValue(1); }
    TQvGDIValue* ScaleX() const { return GetValue(0); }
    TQvGDIValue* ScaleY() const { return GetValue(1); }
    TQvGDIValue* Angle() const { return GetValue(0); }
    TQvGDIValue* CX() const { return GetValue(1); }
    TQvGDIValue* CY() const { return GetValue(2); }

private:
    TQvGDIMatrixType FType;
    std::vector<std::unique_ptr<TQvGDIValue>> FValues;
};

// The animation of one transform of an object's transform list.
class TQvGDIAnimateTransform : public TQvGDIAnimateBase {
public:
    TQvGDIAnimateTransform(TQvGDIValueOwner* AOwner, TQvGDIMatrixType AType,
                           TQvGDITransform* ATrans);
    void Simple(const std::vector<double>& AFrom, const std::vector<double>& ATo);

    TQvGDITransform* Trans() const { return FTrans; }
    TQvGDIMatrixType Type_() const { return FType; }
    TQvGDIAnimateTransformValue* From() const { return FFrom.get(); }
    TQvGDIAnimateTransformValue* To_() const { return FTo.get(); }

private:
    TQvGDITransform* FTrans;
    TQvGDIMatrixType FType;
    std::unique_ptr<TQvGDIAnimateTransformValue> FFrom;
    std::unique_ptr<TQvGDIAnimateTransformValue> FTo;
};
