// Mouse-event scripts and animation definitions.
#include "graphics/model/QvGDIAnimate.h"

#include "graphics/foundation/QvGDIUtils.h"

#include <algorithm>
#include <cmath>

// Holds the mouse scripts of an object and the definitions of its animations; it stores and checks
// data but runs no clock. The animation base creates the timing values, and the derived classes
// add the two ends: strings for a plain value, a list of floats for a transform. Entries of a
// values list flag which key times and splines were set, and the Has and Valid queries build on
// that.
TQvGDIMouseEvents::TQvGDIMouseEvents(TQvGDIValueOwner* AOwner)
    : FDown(std::make_unique<TQvGDIValueString>(AOwner, "")),
      FUp(std::make_unique<TQvGDIValueString>(AOwner, "")),
      FEnter(std::make_unique<TQvGDIValueString>(AOwner, "")),
      FLeave(std::make_unique<TQvGDIValueString>(AOwner, "")) {}

// ---- Values list -----------------------------------------------------------------------------

void TQvGDIAnimateValue::SetKeyTime(double AKeyTime) {
    FKeyTime = AKeyTime;
    // HasKeyTimes reads this flag, not the number; an entry never given a key time keeps -1, which
    // KeysValid turns down.
    FKeyAssigned = true;
}

double TQvGDIAnimateValue::GetSplines(int AIndex) const {
    if (AIndex < 0 || AIndex > 3) throw QvGDIException("Index out of range");
    return FSplines[AIndex];
}

void TQvGDIAnimateValue::SetSplines(int AIndex, double AValue) {
    if (AIndex < 0 || AIndex > 3) throw QvGDIException("Index out of range");
    FSplines[AIndex] = AValue;
    // Setting one of the four numbers marks the whole entry; those not set stay 0.
    FSplinesAssigned = true;
}

TQvGDIAnimateValue* TQvGDIAnimateValues::Add(const std::string& AValue) {
    FItems.push_back(std::make_unique<TQvGDIAnimateValue>(AValue));
    // The entry is held by unique_ptr, so this pointer stays valid when the vector grows.
    return FItems.back().get();
}

bool TQvGDIAnimateValues::KeysValid() const {
    // Key times 0, 0.5, 0.5, 1 pass, as equal neighbours are allowed; 0, 0.5, 0.2 fail. The upper
    // end is not checked.
    if (FItems.empty() || std::fabs(FItems[0]->KeyTime()) > 1e-5) return false;
    for (size_t i = 1; i < FItems.size(); ++i)
        if (FItems[i]->KeyTime() < FItems[i - 1]->KeyTime()) return false;
    return true;
}

bool TQvGDIAnimateValues::SplinesValid() const {
    if (FItems.empty()) return false;
    const auto n = std::count_if(FItems.begin(), FItems.end(),
                                 [](const auto& v) { return v->SplinesAssigned(); });
    // A spline shapes the step between two neighbouring values, so 4 values need 3 splines. Only
    // the number is compared, not which entry lacks one.
    return size_t(n) + 1 == FItems.size();
}

// ---- Timing ----------------------------------------------------------------------------------

TQvGDIAnimateBase::TQvGDIAnimateBase(TQvGDIValueOwner* AOwner)
    : FOwner(AOwner), FEnabled(AddValueBoolean(nullptr, true)), FBegin(AddValueFloat(nullptr, 0)),
      FDuration(AddValueFloat(nullptr, 10)), FEnd(AddValueFloat(nullptr, 0)),
      FMin(AddValueFloat(nullptr, 0)), FMax(AddValueFloat(nullptr, 0)),
      FRestart(AddValueBoolean(nullptr, true)), FRepeat(AddValueInteger(nullptr, 10)),
      FRepeatDur(AddValueFloat(nullptr, 0)), FFreeze(AddValueBoolean(nullptr, false)) {}

TQvGDIValue* TQvGDIAnimateBase::FindValue(const std::string& AName) {
    return AName == "repeat" ? FRepeat : nullptr;
}

TQvGDIAnimate::TQvGDIAnimate(TQvGDIValueOwner* AOwner, TQvGDIValue* AResult)
    : TQvGDIAnimateBase(AOwner), FResult(AResult), FFrom(AddValueString(nullptr, "")),
      FTo(AddValueString(nullptr, "100")) {}

bool TQvGDIAnimate::HasKeyTimes() const {
    // One entry with a key time is enough here; KeysValid is the stricter test of the whole list.
    for (int i = 0; i < FAniValues.Count(); ++i)
        if (FAniValues.Items(i)->KeyAssigned()) return true;
    return false;
}

bool TQvGDIAnimate::HasSplines() const {
    for (int i = 0; i < FAniValues.Count(); ++i)
        if (FAniValues.Items(i)->SplinesAssigned()) return true;
    return false;
}

void TQvGDIAnimate::Simple(double AFrom, double ATo) {
    FFrom->SetAsFloat(AFrom);
    FTo->SetAsFloat(ATo);
}

// Two integers pick this overload and two doubles the other. A mixed call such as (0, 1.5) does
// not compile, as neither is the better match.
void TQvGDIAnimate::Simple(int32_t AFrom, int32_t ATo) {
    FFrom->SetAsInteger(AFrom);
    FTo->SetAsInteger(ATo);
}

// ---- Transform animation ---------------------------------------------------------------------

namespace {
int TransformValueCount(TQvGDIMatrixType AType) {
    switch (AType) {
    case qgmtTranslate:
    case qgmtScale:
        return 2;
    case qgmtRotate:
        return 3;
    case qgmtSkewX:
    case qgmtSkewY:
        return 1;
    case qgmtMatrix:
        return 6;
    }
    throw QvGDIException("__TODO__");
}
} // namespace

TQvGDIAnimateTransformValue::TQvGDIAnimateTransformValue(TQvGDIValueOwner* AOwner,
                                                         TQvGDIMatrixType AType)
    : FType(AType) {
    // The kind fixes the number of parameters for the object's life, which is why SetValues can
    // index by kind without a bounds check.
    const int n = TransformValueCount(AType);
    for (int i = 0; i < n; ++i) {
        FValues.push_back(std::make_unique<TQvGDIValue>(AOwner, qgvtFloat));
        FValues.back()->SetCanAnimate(false);
    }
}

void TQvGDIAnimateTransformValue::SetValues(const std::vector<double>& AVals) {
    const size_t n = AVals.size();
    auto set = [&](int i, double x) { FValues[i]->SetAsFloat(x); };
    switch (FType) {
    case qgmtTranslate:
        // A lone number is the X shift: {5} gives 5, 0.
        if (n == 2 || n == 1) {
            set(0, AVals[0]);
            set(1, n == 2 ? AVals[1] : 0);
        }
        break;
    case qgmtScale:
        // A lone number scales both axes: {2} gives 2, 2, where a missing Y of 0 would flatten the
        // shape.
        if (n == 2 || n == 1) {
            set(0, AVals[0]);
            set(1, n == 2 ? AVals[1] : AVals[0]);
        }
        break;
    case qgmtRotate:
        // With one number only the angle changes and the centre stays: {90} after {30, 10, 20}
        // gives 90, 10, 20.
        if (n == 1 || n == 3)
            for (size_t i = 0; i < n; ++i)
                set(int(i), AVals[i]);
        break;
    case qgmtSkewX:
    case qgmtSkewY:
        if (n == 1) set(0, AVals[0]);
        break;
    case qgmtMatrix:
        if (n == 6)
            for (int i = 0; i < 6; ++i)
                set(i, AVals[i]);
        break;
    }
}

std::vector<double> TQvGDIAnimateTransformValue::FloatValues() const {
    std::vector<double> v;
    for (const auto& value : FValues)
        v.push_back(value->GetAsFloat());
    return v;
}

TQvGDIValue* TQvGDIAnimateTransformValue::GetValue(int AIndex) const {
    // The named views come through here too, so asking a skew for Y, index 1, raises instead of
    // reading past its single value.
    if (AIndex < 0 || AIndex >= Count()) throw QvGDIException("Index out on range");
    return FValues[AIndex].get();
}

TQvGDIAnimateTransformValue* TQvGDIAnimateTransformValue::As(TQvGDIMatrixType AType) {
    // A check, not a conversion: the same object comes back.
    if (AType != FType) throw QvGDIException("Wrong type");
    return this;
}

TQvGDIAnimateTransform::TQvGDIAnimateTransform(TQvGDIValueOwner* AOwner, TQvGDIMatrixType AType,
                                               TQvGDITransform* ATrans)
    : TQvGDIAnimateBase(AOwner), FTrans(ATrans), FType(AType) {
    // This depends on the enum's order. A kind placed after qgmtMatrix gets no ends, so From and
    // To_ return null and Simple does nothing.
    if (AType <= qgmtMatrix) {
        FFrom = std::make_unique<TQvGDIAnimateTransformValue>(AOwner, AType);
        FTo = std::make_unique<TQvGDIAnimateTransformValue>(AOwner, AType);
    }
}

void TQvGDIAnimateTransform::Simple(const std::vector<double>& AFrom,
                                    const std::vector<double>& ATo) {
    if (FFrom) FFrom->SetValues(AFrom);
    if (FTo) FTo->SetValues(ATo);
}
