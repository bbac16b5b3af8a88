// Key frames, key splines, key lists and the "values" analyser of the animation engine.
#include "graphics/editor/QvGDIAnimationKeys.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/model/QvGDIValueKinds.h"

#include <algorithm>
#include <cmath>

// ---- Key -------------------------------------------------------------------------------------

namespace {

// Holds timed key frames and computes the animated value for an elapsed time. A key owns three
// values of one kind: the target, the start and the current one, which Calc interpolates between
// the other two. The list is filled through the Add methods, then Reload turns key times into
// durations and makes each key start at the target of the one before. Run finds the key in charge,
// brings it up to date and takes its current value as the list's; Done looks at the last key.
// Reload has to come before Run, and again after keys are added.
std::unique_ptr<TQvGDIValue> MakeValue(TQvGDIValueType AType) {
    switch (AType) {
    case qgvtBoolean:
        return std::make_unique<TQvGDIValue>(nullptr, false, qgvtBoolean);
    case qgvtInteger:
        return std::make_unique<TQvGDIValueInteger>(nullptr, 0);
    case qgvtFloat:
        return std::make_unique<TQvGDIValue>(nullptr, 0.0, qgvtFloat);
    case qgvtFloatArray:
        return std::make_unique<TQvGDIValueFloatArray>(nullptr);
    case qgvtColor:
        return std::make_unique<TQvGDIValueColor>(nullptr, 0xFFFFFF);
    case qgvtAnimate:
        return std::make_unique<TQvGDIValueAnimate>(nullptr);
    case qgvtPath:
        return std::make_unique<TQvGDIValuePath>(nullptr);
    default:
        throw QvGDIException("Animation of this value kind is not supported");
    }
}

// Does not clamp AT: a spline whose y values leave 0 .. 1 can carry the result past either end.
double Lerp(double AStart, double ATarget, double AT) {
    return AStart + (ATarget - AStart) * AT;
}

} // namespace

// Transforms cannot be made here, as MakeValue throws for them; they need the constructor that
// takes a matrix type.
TQvGDIAnimationKey::TQvGDIAnimationKey(TQvGDIValueType AType)
    : FValue(MakeValue(AType)), FStartValue(MakeValue(AType)), FCurrValue(MakeValue(AType)) {}

TQvGDIAnimationKey::TQvGDIAnimationKey(TQvGDIMatrixType AType)
    : FValue(std::make_unique<TQvGDIValueTransform>(nullptr, AType)),
      FStartValue(std::make_unique<TQvGDIValueTransform>(nullptr, AType)),
      FCurrValue(std::make_unique<TQvGDIValueTransform>(nullptr, AType)) {}

TQvGDIAnimationKey::~TQvGDIAnimationKey() = default;

// Start value, current value and progress are not copied; Reload sets them.
void TQvGDIAnimationKey::Assign(const TQvGDIAnimationKey& AKey) {
    FValue->Assign(AKey.FValue.get());
    FKeyTime = AKey.FKeyTime;
    FDuration = AKey.FDuration;
}

void TQvGDIAnimationKey::Reload(double ADuration, const TQvGDIValue* AStartValue) {
    FProgress = 0;
    // The key time is this key's own share of the whole, not a position on the time line: key
    // times 0, 0.25 and 0.75 with ADuration 4 give durations 0, 1 and 3.
    FDuration = FKeyTime * ADuration;
    if (AStartValue)
        FStartValue->Assign(AStartValue);
    else
        FStartValue->Clear();
    // A key without duration has nothing to interpolate and shows its target at once.
    FCurrValue->Assign(std::fabs(FDuration) <= 1e-12 ? FValue.get() : FStartValue.get());
}

void TQvGDIAnimationKey::Calc(double AT) {
    // Progress keeps the plain share of time, while only t is eased. Done can therefore compare
    // progress with 1 whatever the shape of the curve.
    FProgress = std::clamp(AT, 0.0, 1.0);
    const double t = Ease(FProgress);
    const TQvGDIValue* start = FStartValue.get();
    const TQvGDIValue* target = FValue.get();
    switch (target->Type()) {
    case qgvtBoolean:
        // A boolean has no values in between, so the target holds from the first moment of the
        // key.
        FCurrValue->SetAsBoolean(target->GetAsBoolean());
        break;
    case qgvtInteger:
        // Lerp works in double, so the difference of two distant integers cannot overflow. From 10
        // to 20 at t = 0.26 it gives 12.6, stored as 13.
        FCurrValue->SetAsInteger(static_cast<int32_t>(
            QvGDIRoundEven(Lerp(start->GetAsInteger(), target->GetAsInteger(), t))));
        break;
    case qgvtFloat:
        FCurrValue->SetAsFloat(Lerp(start->GetAsFloat(), target->GetAsFloat(), t));
        break;
    case qgvtFloatArray: {
        auto* s = static_cast<const TQvGDIValueFloatArray*>(start);
        auto* e = static_cast<const TQvGDIValueFloatArray*>(target);
        auto* c = static_cast<TQvGDIValueFloatArray*>(FCurrValue.get());
        // The current array takes the target's length before its items are written. Missing start
        // items count as 0 and surplus ones are ignored: {2} to {4, 6} at t = 0.5 gives {3, 3}.
        if (c->Count() != e->Count()) c->SetValue(e->Values());
        for (int i = 0; i < e->Count(); ++i)
            c->SetItems(i, Lerp(i < s->Count() ? s->GetItems(i) : 0, e->GetItems(i), t));
        break;
    }
    case qgvtColor: {
        auto* s = static_cast<const TQvGDIValueColor*>(start);
        auto* e = static_cast<const TQvGDIValueColor*>(target);
        static_cast<TQvGDIValueColor*>(FCurrValue.get())
            ->SetValue(InterpolateColor(uint32_t(s->Value()), uint32_t(e->Value()), t));
        break;
    }
    case qgvtTransform: {
        TQvGDITransform* s = static_cast<const TQvGDIValueTransform*>(start)->Transform();
        TQvGDITransform* e = static_cast<const TQvGDIValueTransform*>(target)->Transform();
        TQvGDITransform* c = static_cast<TQvGDIValueTransform*>(FCurrValue.get())->Transform();
        // Items are paired by index with no check on start and current; this relies on the
        // constructor making all three transforms with the same matrix type.
        for (int i = 0; i < e->ValueCount(); ++i)
            c->Values(i)->SetAsFloat(
                Lerp(s->Values(i)->GetAsFloat(), e->Values(i)->GetAsFloat(), t));
        break;
    }
    case qgvtPath: {
        auto* s = static_cast<const TQvGDIValuePath*>(start);
        auto* e = static_cast<const TQvGDIValuePath*>(target);
        static_cast<TQvGDIValuePath*>(FCurrValue.get())->Path()->Animate(*s->Path(), *e->Path(), t);
        break;
    }
    default: // an animate value stays as it is
        break;
    }
}

// False only for a key without a value or an animate value other than qgvatInline.
bool TQvGDIAnimationKey::Display() const {
    if (!FValue) return false;
    if (FValue->Type() != qgvtAnimate) return true;
    return static_cast<const TQvGDIValueAnimate*>(FValue.get())->Value() == qgvatInline;
}

std::vector<std::string> TQvGDIAnimationKey::DebugLines() const {
    return {"Value: " + FValue->AsText(), "StartVal: " + FStartValue->AsText(),
            "CurrVal: " + FCurrValue->AsText(), "Duration: " + XmlFloatToStr(FDuration),
            "KeyTime: " + XmlFloatToStr(FKeyTime)};
}

// ---- Key spline ------------------------------------------------------------------------------

TQvGDIAnimationKeySpline::TQvGDIAnimationKeySpline(TQvGDIValueType AType, double AX1, double AY1,
                                                   double AX2, double AY2)
    : TQvGDIAnimationKey(AType), FSpline{AX1, AY1, AX2, AY2} {
    // This test has to be separate: comparisons with NaN are false, so the range test below would
    // let NaN through.
    for (double v : FSpline)
        if (!std::isfinite(v)) throw QvGDIException("Key spline out of range");
    // Only the x values are limited, because x(s) must not run backwards for the ease to have one
    // solution. The y values may lie outside 0 .. 1 to overshoot.
    if (AX1 < 0 || AX1 > 1 || AX2 < 0 || AX2 > 1) throw QvGDIException("Key spline out of range");
}

double TQvGDIAnimationKeySpline::Ease(double AT) const {
    return QvGDIKeySplineEase(FSpline[0], FSpline[1], FSpline[2], FSpline[3], AT);
}

// The curve runs from (0, 0) to (1, 1) with time as x and eased progress as y. The parameter s
// with x(s) = AT is searched first, then y(s) is returned. With the points (0.5, 0) and (0.5, 0)
// and AT = 0.5, the first guess s = 0.5 already gives x = 0.5, and the result is y = 0.125.
double QvGDIKeySplineEase(double AX1, double AY1, double AX2, double AY2, double AT) {
    auto bezier = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    auto slope = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    if (AT <= 0) return 0;
    if (AT >= 1) return 1;
    // x(s) rises monotonically for x1, x2 in 0 .. 1: Newton steps, bisection where they stall.
    double s = AT, lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(AX1, AX2, s) - AT;
        if (std::fabs(x) < 1e-12) break;
        // lo and hi always enclose the solution, since x(s) rises: a value too small moves the
        // lower bound up, one too large moves the upper bound down.
        if (x < 0)
            lo = s;
        else
            hi = s;
        const double d = slope(AX1, AX2, s);
        // A nearly flat curve would make the Newton step huge or divide by zero, so the middle of
        // the bracket is taken instead.
        double next = d > 1e-9 ? s - x / d : (lo + hi) / 2;
        // A step that leaves the bracket is replaced too, which keeps s within 0 .. 1.
        if (next <= lo || next >= hi) next = (lo + hi) / 2;
        s = next;
    }
    return bezier(AY1, AY2, s);
}

// ---- Key list --------------------------------------------------------------------------------

TQvGDIAnimationKey* TQvGDIAnimationKeys::Append(std::unique_ptr<TQvGDIAnimationKey> AKey,
                                                double AKeyTime) {
    // Run adds up durations, so a negative or non-finite key time would upset the search for the
    // current key. The list is unchanged when this throws.
    if (!std::isfinite(AKeyTime) || AKeyTime < 0) throw QvGDIException("Invalid key time");
    AKey->SetKeyTime(AKeyTime);
    FKeys.push_back(std::move(AKey));
    // The pointer stays good when the vector grows, because only the unique_ptr moves; the list
    // keeps ownership.
    return FKeys.back().get();
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::Add(double AValue, double AKey) {
    auto key = std::make_unique<TQvGDIAnimationKey>(qgvtFloat);
    key->Value()->SetAsFloat(AValue);
    return Append(std::move(key), AKey);
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::Add(double AValue, double AKey, double AX1, double AY1,
                                             double AX2, double AY2) {
    auto key = std::make_unique<TQvGDIAnimationKeySpline>(qgvtFloat, AX1, AY1, AX2, AY2);
    key->Value()->SetAsFloat(AValue);
    return Append(std::move(key), AKey);
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::Add(TQvGDIValueAnimateType AType, double AKey) {
    auto key = std::make_unique<TQvGDIAnimationKey>(qgvtAnimate);
    static_cast<TQvGDIValueAnimate*>(key->Value())->SetValue(AType);
    return Append(std::move(key), AKey);
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::Add(TQvGDIMatrixType ATransformType,
                                             const std::vector<double>& AValues, double AKey) {
    auto key = std::make_unique<TQvGDIAnimationKey>(ATransformType);
    static_cast<TQvGDIValueTransform*>(key->Value())->Transform()->SetValues(AValues);
    return Append(std::move(key), AKey);
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::Add(const std::vector<double>& AValues, double AKey) {
    // Calc pairs array items by index, so all array keys of a list must have one length. Keys of
    // other kinds are ignored, and nothing has been added when this throws.
    for (const auto& k : FKeys)
        if (k->Value()->Type() == qgvtFloatArray &&
            static_cast<const TQvGDIValueFloatArray*>(k->Value())->Count() !=
                static_cast<int>(AValues.size()))
            throw QvGDIException("The values of an animation differ in length");
    auto key = std::make_unique<TQvGDIAnimationKey>(qgvtFloatArray);
    static_cast<TQvGDIValueFloatArray*>(key->Value())->SetValue(AValues);
    return Append(std::move(key), AKey);
}

// The argument's type selects the kind of key: Add(1, 0.5) comes here, while Add(1.0, 0.5) makes a
// float key.
TQvGDIAnimationKey* TQvGDIAnimationKeys::Add(int32_t AValue, double AKey) {
    auto key = std::make_unique<TQvGDIAnimationKey>(qgvtInteger);
    key->Value()->SetAsInteger(AValue);
    return Append(std::move(key), AKey);
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::Add(bool AValue, double AKey) {
    auto key = std::make_unique<TQvGDIAnimationKey>(qgvtBoolean);
    key->Value()->SetAsBoolean(AValue);
    return Append(std::move(key), AKey);
}

// Pass a std::string: among the overloads here a bare string literal would prefer the conversion
// to bool and make a boolean key.
TQvGDIAnimationKey* TQvGDIAnimationKeys::Add(const std::string& AValue, double AKey) {
    auto key = std::make_unique<TQvGDIAnimationKey>(qgvtPath);
    key->Value()->SetAsString(AValue);
    return Append(std::move(key), AKey);
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::AddColor(uint64_t AValue, double AKey) {
    auto key = std::make_unique<TQvGDIAnimationKey>(qgvtColor);
    static_cast<TQvGDIValueColor*>(key->Value())->SetValue(AValue);
    return Append(std::move(key), AKey);
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::AddColor(uint64_t AValue, double AKey, double AX1,
                                                  double AY1, double AX2, double AY2) {
    auto key = std::make_unique<TQvGDIAnimationKeySpline>(qgvtColor, AX1, AY1, AX2, AY2);
    static_cast<TQvGDIValueColor*>(key->Value())->SetValue(AValue);
    return Append(std::move(key), AKey);
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::AddCopy(const TQvGDIAnimationKey& AKey, double AKeyTime) {
    const TQvGDIValue* v = AKey.Value();
    // A transform key is built from its matrix type, since the value type alone would make
    // MakeValue throw.
    auto key = v->Type() == qgvtTransform
                   ? std::make_unique<TQvGDIAnimationKey>(
                         static_cast<const TQvGDIValueTransform*>(v)->Transform()->Type())
                   : std::make_unique<TQvGDIAnimationKey>(v->Type());
    key->Assign(AKey);
    // Assign has copied the source's key time; Append replaces it with AKeyTime. The copied
    // duration lasts until the next Reload.
    return Append(std::move(key), AKeyTime);
}

// The new keys go behind those already in the list and bring their key times with them. They are
// built for AValType, so FValue's Assign receives the source value whatever its kind.
void TQvGDIAnimationKeys::Assign(const TQvGDIAnimationKeys& AKeys, TQvGDIValueType AValType) {
    for (const auto& k : AKeys.FKeys) {
        auto key = std::make_unique<TQvGDIAnimationKey>(AValType);
        key->Assign(*k);
        FKeys.push_back(std::move(key));
    }
}

void TQvGDIAnimationKeys::Assign(const TQvGDIAnimationKeys& AKeys, TQvGDIMatrixType AType) {
    for (const auto& k : AKeys.FKeys) {
        auto key = std::make_unique<TQvGDIAnimationKey>(AType);
        key->Assign(*k);
        FKeys.push_back(std::move(key));
    }
}

TQvGDIAnimationKey* TQvGDIAnimationKeys::Items(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) throw QvGDIException("Index out of range");
    return FKeys[AIndex].get();
}

void TQvGDIAnimationKeys::Reload(double ADuration) {
    // Items raises on an empty list, which protects the direct FKeys[0] accesses below. The first
    // key has no predecessor, so its start value is cleared.
    Items(0)->Reload(ADuration, nullptr);
    for (int i = 1; i < Count(); ++i)
        FKeys[i]->Reload(ADuration, FKeys[i - 1]->Value());
    // A first key without duration is only the starting value.
    FCurrKey = std::fabs(FKeys[0]->Duration()) <= 1e-5 && Count() > 1 ? 1 : 0;
    // Taken from key 0 even when FCurrKey is 1: without a duration that key already shows its
    // target, the value key 1 starts from.
    FCurrValue = FKeys[0]->CurrValue();
}

void TQvGDIAnimationKeys::Run(double AElapsed) {
    Items(0); // an empty list raises
    double start = 0;
    int i = 0;
    // The last key is left out of the search, so time beyond the total stays with it and Calc's
    // clamp holds it at its target.
    for (; i < Count() - 1; ++i) {
        const double end = start + FKeys[i]->Duration();
        // The comparison is strict, so at the exact end of a key the next one takes over, and a
        // key without duration is passed at time 0.
        if (AElapsed < end) break;
        FKeys[i]->Calc(1); // passed: ends at its target
        start = end;
    }
    TQvGDIAnimationKey* key = FKeys[i].get();
    const double d = key->Duration();
    // With durations 0, 1 and 3 and AElapsed 2, keys 0 and 1 are passed, start is 1 and key 2 gets
    // (2 - 1) / 3, about 0.33. Without a duration the key goes straight to its target instead of
    // dividing by zero.
    key->Calc(d > 1e-12 ? (AElapsed - start) / d : 1.0);
    FCurrKey = i;
    FCurrValue = key->CurrValue();
}

bool TQvGDIAnimationKeys::Done() const {
    // The tolerance absorbs rounding: start is a sum of durations, so the quotient in Run can end
    // just below 1.
    return Last()->Progress() >= 1 - 1e-9;
}

std::vector<std::string> TQvGDIAnimationKeys::DebugLines() const {
    std::vector<std::string> lines;
    for (const auto& k : FKeys) {
        std::vector<std::string> key = k->DebugLines();
        lines.insert(lines.end(), key.begin(), key.end());
    }
    return lines;
}
