#pragma once
// The lowest layer of the animation engine: key frames and their lists (the analyser of an
// SVG "values" list, TQvGDISvgValuesList, lives beside the SVG reader). A key holds one target
// value and the fraction of the animation's duration it takes to reach it from the previous
// key's target; a key list gives the animation's value at a time into the pass. Time is read
// from the clock, not counted in frames, so an animation lasts its duration whatever the frame
// rate.
#include "graphics/foundation/QvGDITypes.h"
#include "graphics/model/QvGDIValue.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The analyser of a "values" list, TQvGDISvgValuesList, lives with the SVG reader.

class TQvGDIAnimationKey {
public:
    // A key of a value kind: Boolean, Integer, Float, FloatArray, Color, Animate and Path; any
    // other kind raises QvGDIException "Animation of this value kind is not supported".
    explicit TQvGDIAnimationKey(TQvGDIValueType AType);
    // A key of a transform kind: three transform values, each owning a transform of that kind.
    explicit TQvGDIAnimationKey(TQvGDIMatrixType AType);
    virtual ~TQvGDIAnimationKey();
    TQvGDIAnimationKey(const TQvGDIAnimationKey&) = delete;
    TQvGDIAnimationKey& operator=(const TQvGDIAnimationKey&) = delete;

    // The target value, key time and duration of AKey.
    void Assign(const TQvGDIAnimationKey& AKey);
    // Prepares a run: duration = key time x ADuration (ms); the start value is AStartValue's
    // copy, or the cleared value without one; the current value the start (the target for a
    // key without duration).
    void Reload(double ADuration, const TQvGDIValue* AStartValue);
    // The progress after easing; a plain key eases linearly.
    virtual double Ease(double AT) const { return AT; }
    // The current value at the linear progress AT (clamped to 0 .. 1).
    void Calc(double AT);
    // The key's value shows the object: false without a value or for an animate value that is
    // not "inline".
    bool Display() const;
    // Five lines for the library's debug list.
    std::vector<std::string> DebugLines() const;

    TQvGDIValue* Value() const { return FValue.get(); }
    TQvGDIValue* StartValue() const { return FStartValue.get(); }
    TQvGDIValue* CurrValue() const { return FCurrValue.get(); }
    double KeyTime() const { return FKeyTime; }
    void SetKeyTime(double AKeyTime) { FKeyTime = AKeyTime; }
    double Duration() const { return FDuration; }
    double Progress() const { return FProgress; }

private:
    std::unique_ptr<TQvGDIValue> FValue, FStartValue, FCurrValue;
    double FKeyTime = 0;
    double FDuration = 0; // ms
    double FProgress = 0; // linear, 0 .. 1
};

// A key eased by a SMIL key spline: the cubic Bezier from (0, 0) over (x1, y1) and (x2, y2)
// to (1, 1), solved for x = t; the eased progress is y there.
class TQvGDIAnimationKeySpline : public TQvGDIAnimationKey {
public:
    // x1 and x2 outside 0 .. 1 raise QvGDIException "Key spline out of range".
    TQvGDIAnimationKeySpline(TQvGDIValueType AType, double AX1, double AY1, double AX2, double AY2);
    double Ease(double AT) const override;
    const std::array<double, 4>& Spline() const { return FSpline; }

private:
    std::array<double, 4> FSpline;
};

// The SMIL key-spline easing of AT with control points (AX1, AY1) and (AX2, AY2).
double QvGDIKeySplineEase(double AX1, double AY1, double AX2, double AY2, double AT);

class TQvGDIAnimationKeys {
public:
    // Each appends one key with its target and key time AKey.
    TQvGDIAnimationKey* Add(double AValue, double AKey);
    TQvGDIAnimationKey* Add(double AValue, double AKey, double AX1, double AY1, double AX2,
                            double AY2);
    TQvGDIAnimationKey* Add(TQvGDIValueAnimateType AType, double AKey);
    // The numbers set through the transform's own SetValues.
    TQvGDIAnimationKey* Add(TQvGDIMatrixType ATransformType, const std::vector<double>& AValues,
                            double AKey);
    // A number list as long as the lists before it; another length raises QvGDIException.
    TQvGDIAnimationKey* Add(const std::vector<double>& AValues, double AKey);
    TQvGDIAnimationKey* Add(int32_t AValue, double AKey);
    TQvGDIAnimationKey* Add(bool AValue, double AKey);
    // SVG path data.
    TQvGDIAnimationKey* Add(const std::string& AValue, double AKey);
    TQvGDIAnimationKey* AddColor(uint64_t AValue, double AKey);
    TQvGDIAnimationKey* AddColor(uint64_t AValue, double AKey, double AX1, double AY1, double AX2,
                                 double AY2);
    // A plain key of AKey's kind with its target, at key time AKeyTime.
    TQvGDIAnimationKey* AddCopy(const TQvGDIAnimationKey& AKey, double AKeyTime);
    // Plain keys of kind AValType assigned from every key of AKeys (splines not copied).
    void Assign(const TQvGDIAnimationKeys& AKeys, TQvGDIValueType AValType);
    // Plain transform keys of kind AType assigned from every key of AKeys.
    void Assign(const TQvGDIAnimationKeys& AKeys, TQvGDIMatrixType AType);

    // Prepares a pass of ADuration ms. An empty list raises "Index out of range".
    void Reload(double ADuration);
    // The value at AElapsed ms into the pass: the key that holds that time computes it (keys
    // before it end at their targets). Progress stops at 1: after the pass the last target.
    void Run(double AElapsed);
    // The last key has reached its target.
    bool Done() const;

    int Count() const { return static_cast<int>(FKeys.size()); }
    TQvGDIAnimationKey* Items(int AIndex) const;
    TQvGDIAnimationKey* Last() const { return Items(Count() - 1); }
    int CurrKey() const { return FCurrKey; }
    TQvGDIValue* CurrValue() const { return FCurrValue; }
    std::vector<std::string> DebugLines() const;

private:
    TQvGDIAnimationKey* Append(std::unique_ptr<TQvGDIAnimationKey> AKey, double AKeyTime);

    std::vector<std::unique_ptr<TQvGDIAnimationKey>> FKeys;
    int FCurrKey = 0;
    TQvGDIValue* FCurrValue = nullptr;
};
