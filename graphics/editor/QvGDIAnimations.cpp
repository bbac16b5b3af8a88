// Animations, the animation list, the clock, the pacing thread and the animation manager.
#include "graphics/editor/QvGDIAnimations.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObject.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/model/QvGDIValueKinds.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// A function-local static is built on first use, so a setter that runs during another unit's
// static initialisation still finds a constructed object.
TQvGDIAnimationHost& Host() {
    static TQvGDIAnimationHost host;
    return host;
}

} // namespace

// Replaces all the hooks at once. A hook may be left empty: Play tests StartTimer and the pacing
// thread tests Post before calling it.
void QvGDISetAnimationHost(TQvGDIAnimationHost AHost) {
    Host() = std::move(AHost);
}

const TQvGDIAnimationHost& QvGDIAnimationHost() {
    return Host();
}

// ---- Custom animation --------------------------------------------------------------------------

TQvGDICustomAnimation::TQvGDICustomAnimation(TQvGDIAnimations* AOwner)
    : FOwner(AOwner), FRepeat(std::make_unique<TQvGDIValueInteger>(nullptr, 0)) {}

TQvGDICustomAnimation::~TQvGDICustomAnimation() = default;

// FCurrRepeats counts the passes still to run down to 0, while the value behind "repeat" counts
// the finished ones up from 0. FRepeats keeps the number asked for.
void TQvGDICustomAnimation::SetRepeatCount(int32_t AValue) {
    FCurrRepeats = FRepeats = AValue;
    FRepeat->SetValue(0);
}

// Makes the count of finished passes reachable by name. Another name gives null, which lets a
// derived class go on searching its own values.
TQvGDIValue* TQvGDICustomAnimation::FindValue(const std::string& AName) {
    return AName == "repeat" ? FRepeat.get() : nullptr;
}

// ---- Animation ---------------------------------------------------------------------------------

TQvGDIAnimation::TQvGDIAnimation(TQvGDIAnimations* AOwner, TQvGDIValue* AResult)
    : TQvGDICustomAnimation(AOwner), FResult(AResult),
      FOrigResult(AResult ? AResult->Clone(nullptr) : nullptr) {}

TQvGDIAnimation::~TQvGDIAnimation() = default;

// With passes to run, the running mark is dropped so that the next Reload starts from the begin
// offset instead of adding a duration to the old start.
void TQvGDIAnimation::SetRepeatCount(int32_t AValue) {
    TQvGDICustomAnimation::SetRepeatCount(AValue);
    if (FCurrRepeats > 0) FRunning = false;
}

// Takes the first number of each list and ignores the others. If either list is empty no key is
// added, not even for the other one.
void TQvGDIAnimation::Simple(const std::vector<double>& AFrom, const std::vector<double>& ATo) {
    if (AFrom.empty() || ATo.empty()) return;
    FKeys.Add(AFrom[0], 0.0);
    FKeys.Add(ATo[0], 1.0);
}

// Key times are fractions of the duration counted from the previous key. At 0.0 the first key
// holds its target at once, and the second then takes the whole duration to reach its own.
void TQvGDIAnimation::Simple(double AFrom, double ATo) {
    FKeys.Add(AFrom, 0.0);
    FKeys.Add(ATo, 1.0);
}

void TQvGDIAnimation::Simple(int32_t AFrom, int32_t ATo) {
    FKeys.Add(AFrom, 0.0);
    FKeys.Add(ATo, 1.0);
}

void TQvGDIAnimation::Simple(bool AFrom, bool ATo) {
    FKeys.Add(AFrom, 0.0);
    FKeys.Add(ATo, 1.0);
}

void TQvGDIAnimation::SimpleColor(uint64_t AFrom, uint64_t ATo) {
    FKeys.AddColor(AFrom, 0.0);
    FKeys.AddColor(ATo, 1.0);
}

double TQvGDIAnimation::ClockTime() const {
    return FOwner->Clock().CurrTime();
}

// FStarted is in milliseconds but FStartTime in seconds. With a start time of 2 and ATime 5000 the
// pass begins at 7000. If it lasts 1000 and its end is noticed at 8017, the repeat begins at 8000
// and is already 17 ms in.
void TQvGDIAnimation::Reload(double ATime) {
    // A repeat continues where the last pass ended, so passes do not drift with the frame rate.
    if (FRunning)
        FStarted += FDuration;
    else
        FStarted = FStartTime * 1000 + ATime;
    FRunning = true;
    FKeys.Reload(FDuration);
    // The target takes the first key's value at once, even while a begin offset is still running.
    if (FKeys.Count() > 0) AssignResult(FKeys.Items(0)->Value());
}

// Without a result this does nothing. The matrix animation passes a null result to the base and
// writes to its transform in its own version.
void TQvGDIAnimation::AssignResult(const TQvGDIValue* AValue) {
    if (FResult) FResult->Assign(AValue);
}

// Goes back to the copy made in the constructor, so a change made to the target between
// construction and the first pass is undone as well.
void TQvGDIAnimation::RestoreResult() {
    if (FResult && FOrigResult) FResult->Assign(FOrigResult.get());
}

// Computes one frame from the time passed since FStarted, so a late frame skips ahead instead of
// slowing the animation. Frames inside the begin offset leave FRunCount alone.
void TQvGDIAnimation::Run() {
    const double elapsed = ClockTime() - FStarted;
    if (elapsed < 0) return; // waiting for the begin offset
    FKeys.Run(elapsed);
    if (FKeys.CurrValue()) {
        AssignResult(FKeys.CurrValue());
        // Progress is reported at run counts 0, 5, 10 and so on, which keeps a costly handler from
        // being called in each frame.
        if (OnProgress && FRunCount % 5 == 0) OnProgress(this);
    }
    ++FRunCount;
}

// More than a query: it closes a finished pass, starts the next one, restores or freezes the
// target and fires the events. The list calls it before Run, so it judges the state the previous
// frame left, and the last target is assigned by Run before the animation ends. With two repeats,
// the first finished pass leaves one and reloads; the second leaves none and ends the animation.
bool TQvGDIAnimation::Done() {
    bool done = FCurrRepeats <= 0;
    if (!done) {
        done = FKeys.Done();
        if (done) {
            --FCurrRepeats;
            FRepeat->SetValue(FRepeat->Value() + 1);
            if (FCurrRepeats > 0) {
                // FRunning is still true here, so Reload continues from the end of the old pass
                // and does not use the time passed in.
                Reload(ClockTime());
                done = false;
                if (OnRepeat) OnRepeat(this);
            } else {
                FRunning = false;
                // Written directly and not through SetEnabled(false), which would set the state to
                // qgasDisabled. The state must still be qgasStarted below, or the end event and
                // the chained animation would be skipped.
                FEnabled = false;
                if (FFreeze)
                    AssignResult(FKeys.Last()->Value());
                else
                    RestoreResult();
                // The closing report does not depend on the one-in-five count, so a handler hears
                // of the final value too.
                if (OnProgress) OnProgress(this);
            }
        }
    }
    // The state lets the begin and end events fire once per run and not once per pass, as a repeat
    // leaves it at qgasStarted. The begin event comes with the first unfinished poll, which can
    // fall inside the begin offset.
    if (!done && FState == qgasWaiting) {
        FState = qgasStarted;
        if (OnBegin) OnBegin(this);
    } else if (done && FState == qgasStarted) {
        FState = qgasDone;
        // The follower is a plain pointer that is not owned; the list's Remove clears it when that
        // animation goes.
        if (EvEndAni) EvEndAni->SetEnabled(true);
        if (OnEnd) OnEnd(this);
    }
    return done;
}

// Setting the value it already has changes nothing. Switching on from qgasDisabled waits for a new
// begin event and starts the timing afresh, since FRunning is cleared before Reload.
void TQvGDIAnimation::SetEnabled(bool AValue) {
    if (AValue == FEnabled) return;
    FEnabled = AValue;
    if (AValue && FState == qgasDisabled) {
        FState = qgasWaiting;
        FRunning = false;
        Reload(ClockTime());
    } else if (!AValue) {
        FState = qgasDisabled;
    }
}

// Works on exactly two keys, so a second call finds three and does nothing. For 0 to 10 over 1000
// ms the key times become 0, 0.5 and 0.5: 500 ms up to 10 and 500 ms back to 0.
void TQvGDIAnimation::MakeAutoReverse() {
    if (FKeys.Count() != 2) return;
    // The first key's value comes back as a third key; the way out and back take half each.
    FKeys.AddCopy(*FKeys.Items(0), 0.5);
    FKeys.Items(1)->SetKeyTime(0.5);
}

// The key that computes the present value decides. An empty list has no such key and counts as not
// displayed.
bool TQvGDIAnimation::Display() const {
    if (FKeys.CurrKey() >= FKeys.Count()) return false;
    return FKeys.Items(FKeys.CurrKey())->Display();
}

// The second key spans the whole pass when there are two keys, so its progress is that of the
// pass. With another number of keys, as after MakeAutoReverse, the answer is 0.
double TQvGDIAnimation::Progress() const {
    return FKeys.Count() == 2 ? FKeys.Items(1)->Progress() : 0;
}

// Copies the timing and run state, then rebuilds the keys in the kind of this animation's own
// result, not of the source's. Id, events and the freeze setting stay as they are, and without a
// result the keys do too.
void TQvGDIAnimation::Assign(const TQvGDIAnimation& AAnimation) {
    FDuration = AAnimation.FDuration;
    FStartTime = AAnimation.FStartTime;
    FStarted = AAnimation.FStarted;
    FRunning = AAnimation.FRunning;
    FCurrRepeats = AAnimation.FCurrRepeats;
    FDeleteOnDone = AAnimation.FDeleteOnDone;
    // The value type says just that it is a transform. The keys also need the matrix kind, which
    // is read from the transform itself.
    if (FResult && FResult->Type() == qgvtTransform)
        FKeys.Assign(AAnimation.FKeys,
                     static_cast<TQvGDIValueTransform*>(FResult)->Transform()->Type());
    else if (FResult)
        FKeys.Assign(AAnimation.FKeys, FResult->Type());
}

// ---- Matrix animation --------------------------------------------------------------------------

TQvGDIMatrixAnimation::TQvGDIMatrixAnimation(TQvGDIAnimations* AOwner, TQvGDITransform* ATransform,
                                             bool AAdditiveSum, bool AAccumulateSum)
    : TQvGDIAnimation(AOwner, nullptr), FTransform(ATransform), FAdditiveSum(AAdditiveSum),
      FAccumulateSum(AAccumulateSum) {
    // The parameters the transform had, restored at the end unless frozen.
    auto orig = std::make_unique<TQvGDIValueTransform>(nullptr, ATransform->Type());
    // A copy of the parameters, not a pointer to the live transform, which the animation is about
    // to overwrite.
    orig->Transform()->Assign(ATransform);
    FOrigTransform = std::move(orig);
}

TQvGDIMatrixAnimation::~TQvGDIMatrixAnimation() = default;

// The animation's own names win, so "repeat" gives the pass counter and is not looked up in the
// transform.
TQvGDIValue* TQvGDIMatrixAnimation::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIAnimation::FindValue(AName)) return v;
    return FTransform->FindValue(AName);
}

void TQvGDIMatrixAnimation::Simple(const std::vector<double>& AFrom,
                                   const std::vector<double>& ATo) {
    const TQvGDIMatrixType type = FTransform->Type();
    // Brings a list to the length the transform kind needs or raises. A lone scale number 2
    // becomes 2, 2.
    auto numbers = [type](const std::vector<double>& AList) {
        const size_t n = AList.size();
        switch (type) {
        case qgmtTranslate:
        case qgmtScale:
            if (n == 1) return std::vector<double>{AList[0], AList[0]};
            if (n == 2) return AList;
            break;
        case qgmtRotate:
            // A lone rotation number is padded with two zeros: 90 becomes 90, 0, 0.
            if (n == 1) return std::vector<double>{AList[0], 0, 0};
            if (n == 3) return AList;
            break;
        case qgmtSkewX:
        case qgmtSkewY:
            if (n == 1) return AList;
            break;
        case qgmtMatrix:
            if (n == 6) return AList;
            break;
        default:
            break;
        }
        // Reached by a wrong length, an empty list included, and by a kind without a case.
        // AddTransform catches it, reports it and drops the animation.
        throw QvGDIException("A " + std::string(QvGDIMatrixTypeNames[type]) +
                             " animation cannot take " + std::to_string(n) + " number(s)");
    };
    // Both lists are converted before the first key is added, so a refused list leaves no
    // half-built pair of keys.
    const std::vector<double> from = numbers(AFrom), to = numbers(ATo);
    FKeys.Add(type, from, 0.0);
    FKeys.Add(type, to, 1.0);
}

// The type test makes the downcast valid; null or a value of another kind leaves the transform
// untouched.
void TQvGDIMatrixAnimation::AssignResult(const TQvGDIValue* AValue) {
    if (AValue && AValue->Type() == qgvtTransform)
        FTransform->Assign(static_cast<const TQvGDIValueTransform*>(AValue)->Transform());
}

void TQvGDIMatrixAnimation::RestoreResult() {
    AssignResult(FOrigTransform.get());
}

// ---- Path animation ----------------------------------------------------------------------------

TQvGDIPathAnimation::TQvGDIPathAnimation(TQvGDIAnimations* AOwner)
    : TQvGDIAnimation(AOwner, nullptr), FPath(std::make_unique<TQvGDIPath>()) {}

TQvGDIPathAnimation::~TQvGDIPathAnimation() = default;

// On top of the timed run, CurrValue moves by one Increment per call, so its speed follows the
// frame rate. With Increment 1 and StopValue 3 it goes 1, 2 and then back to 0, which uses up one
// repeat.
void TQvGDIPathAnimation::Run() {
    TQvGDIAnimation::Run();
    if (FCurrRepeats < 1) return;
    CurrValue += Increment;
    if (CurrValue >= StopValue) {
        CurrValue = 0;
        --FCurrRepeats;
    }
}

// ---- Set animation -----------------------------------------------------------------------------

TQvGDISetAnimation::TQvGDISetAnimation(TQvGDIAnimations* AOwner, double AStartTime,
                                       TQvGDIValue* AResult, std::unique_ptr<TQvGDIValue> AValue)
    : FStartTime(std::round(AStartTime * 1000)), FStarted(AOwner->Clock().CurrTime()),
      FResult(AResult), FValue(std::move(AValue)) {}

TQvGDISetAnimation::~TQvGDISetAnimation() = default;

// Assigns the value and returns true once the offset has passed, and true tells the list to drop
// the object. The comparison is strict: created at 1000 with an offset of 500 ms, it is not yet
// due at 1500. It returns true without a target as well, so such an entry does not stay in the
// list.
bool TQvGDISetAnimation::Due(double ANow) {
    if (!(ANow > FStarted + FStartTime)) return false;
    if (FResult && FValue) FResult->Assign(FValue.get());
    return true;
}

// ---- Clock -------------------------------------------------------------------------------------

TQvGDIAnimationsClock::TQvGDIAnimationsClock(std::function<void()> ARunProc,
                                             int32_t AFrameMillisecs)
    : FRunProc(std::move(ARunProc)), FFrameMillisecs(AFrameMillisecs) {}

TQvGDIAnimationsClock::~TQvGDIAnimationsClock() = default;

namespace {

// The steady clock does not jump when the system time is changed, so a running animation cannot
// leap or stall. The double keeps fractions of a millisecond.
double SteadyMillisecs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

double TQvGDIAnimationsClock::CurrTime() const {
    return FDebug ? FDebugTime : SteadyMillisecs();
}

// Works in debug mode alone; otherwise the pacing thread drives the frames. A timer already held
// is kept, so a second call does not double the speed.
void TQvGDIAnimationsClock::Play() {
    if (!FDebug || FTimer || !QvGDIAnimationHost().StartTimer) return;
    FTimer = QvGDIAnimationHost().StartTimer(FFrameMillisecs, [this] { Step(1); });
}

void TQvGDIAnimationsClock::Pause() {
    if (FDebug) FTimer.reset();
}

// Advances one frame per call whatever the argument. The time moves before the callback, so the
// animations compute the new frame: at 25 ms a frame, four steps make 100 ms however long they
// really took.
void TQvGDIAnimationsClock::Step(int32_t) {
    if (!FDebug) return;
    FDebugTime += FFrameMillisecs;
    ++FFrameCount;
    if (FRunProc) FRunProc();
}

// Debug time starts from the present steady time, so start times recorded earlier remain
// comparable. Leaving debug mode returns to the steady clock and drops the timer.
void TQvGDIAnimationsClock::SetDebug(bool AValue) {
    FDebug = AValue;
    FDebugTime = SteadyMillisecs();
    FFrameCount = 0;
    if (!AValue) FTimer.reset();
}

// ---- Animation list ----------------------------------------------------------------------------

TQvGDIAnimations::TQvGDIAnimations(TQvGDIAnimationsManager* AAniManager)
    : FAniManager(AAniManager), FClock(std::make_unique<TQvGDIAnimationsClock>(
                                    [this] {
                                        // Debug frames take the same route as the pacing thread's
                                        // frames; a list without a manager runs nothing here.
                                        if (FAniManager) FAniManager->HandleAnimation();
                                    },
                                    25)),
      FStartTime(FClock->CurrTime()) {}

TQvGDIAnimations::~TQvGDIAnimations() = default;

// Frees the animations, so pointers handed out by the Add methods are dead afterwards. With
// FStarted down, Start works again for a newly filled list. The clock and the permission to
// animate are kept.
void TQvGDIAnimations::Clear() {
    FItems.clear();
    FStarted = false;
    FStartTime = 0;
    FFrameMillisecs = 25;
    DefaultFreeze = false;
    FSetAnimations.clear();
    FTemplates.clear();
}

// Searches in order of adding, so of two animations with the same id the older one is found.
TQvGDIAnimation* TQvGDIAnimations::Find(const std::string& AId) const {
    for (const auto& a : FItems)
        if (a->Id() == AId) return a.get();
    return nullptr;
}

// The list owns the animation. The pointer stays valid while others are added, because the vector
// moves the owning pointers and not the objects; it ends with Remove or Clear.
TQvGDIAnimation* TQvGDIAnimations::Add(TQvGDIObject* AObject, TQvGDIValue* AValue) {
    FItems.push_back(std::make_unique<TQvGDIAnimation>(this, AValue));
    FItems.back()->SetObject(AObject);
    return FItems.back().get();
}

TQvGDIPathAnimation* TQvGDIAnimations::AddPath(TQvGDIObject* AObject) {
    auto a = std::make_unique<TQvGDIPathAnimation>(this);
    a->SetObject(AObject);
    // The plain pointer is taken before the move, which leaves the local owner empty.
    TQvGDIPathAnimation* result = a.get();
    FItems.push_back(std::move(a));
    return result;
}

TQvGDIMatrixAnimation* TQvGDIAnimations::AddMatrix(TQvGDIObject* AObject, TQvGDITransform* ATrans,
                                                   bool AAdditiveSum, bool AAccumulateSum) {
    auto a = std::make_unique<TQvGDIMatrixAnimation>(this, ATrans, AAdditiveSum, AAccumulateSum);
    a->SetObject(AObject);
    TQvGDIMatrixAnimation* result = a.get();
    FItems.push_back(std::move(a));
    return result;
}

// Takes over AValue but not AResult, which must live until the assignment. The offset counts from
// this call, and the returned pointer dies once the value has been set, as DoRunSet then erases
// the entry.
TQvGDISetAnimation* TQvGDIAnimations::AddSet(double AStartTime, TQvGDIValue* AResult,
                                             std::unique_ptr<TQvGDIValue> AValue) {
    FSetAnimations.push_back(
        std::make_unique<TQvGDISetAnimation>(this, AStartTime, AResult, std::move(AValue)));
    return FSetAnimations.back().get();
}

TQvGDIAnimationTemplate* TQvGDIAnimations::AddTemplate(const std::string& AId,
                                                       const std::string& AObjectName,
                                                       const std::string& AValueName,
                                                       double AStartValue, double AStopValue,
                                                       double ADuration, double AStartTime,
                                                       int32_t ARepeatCount, bool AFreeze) {
    // A known id keeps its first template; the second is refused with null.
    if (FTemplates.count(AId)) return nullptr;
    auto t = std::make_unique<TQvGDIAnimationTemplate>(this);
    t->SetId(AId);
    t->ObjectName = AObjectName;
    t->ValueName = AValueName;
    t->StartValue = AStartValue;
    t->StopValue = AStopValue;
    t->SetDuration(ADuration);
    t->SetStartTime(AStartTime);
    t->SetRepeatCount(ARepeatCount);
    t->SetFreeze(AFreeze);
    return (FTemplates[AId] = std::move(t)).get();
}

// Starts nothing: it reports that and returns the stored template, or null without a report for an
// unknown id.
TQvGDIAnimationTemplate* TQvGDIAnimations::StartTemplate(const std::string& AId) {
    auto it = FTemplates.find(AId);
    if (it == FTemplates.end()) return nullptr;
    Report("Starting an animation template is not supported: " + AId);
    return it->second.get();
}

// Links from other animations are cleared first; otherwise one that ends later would enable a
// freed follower. The animation is destroyed here, so the caller's pointer is dead on return.
void TQvGDIAnimations::Remove(TQvGDIAnimation* AAnimation) {
    for (const auto& a : FItems)
        if (a->EvEndAni == AAnimation) a->EvEndAni = nullptr;
    std::erase_if(FItems, [AAnimation](const auto& a) { return a.get() == AAnimation; });
}

namespace {

// An object counts as inside itself, so the removed object and the contents of a removed group
// pass the same test.
bool IsInside(const TQvGDIObject* AObject, const TQvGDIObject* AContainer) {
    for (const TQvGDIObject* o = AObject; o; o = o->Group())
        if (o == AContainer) return true;
    return false;
}

} // namespace

// Collects first and removes afterwards, because Remove erases from FItems and would upset a loop
// over it. Children are found through their Group() links, which must still lead up to AObject at
// this point.
void TQvGDIAnimations::RemoveObject(const TQvGDIObject* AObject) {
    std::vector<TQvGDIAnimation*> gone;
    for (const auto& a : FItems)
        if (a->Object_() && IsInside(a->Object_(), AObject)) gone.push_back(a.get());
    for (TQvGDIAnimation* a : gone)
        Remove(a);
}

bool TQvGDIAnimations::AnyEnabled() const {
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& a) { return a->Enabled(); });
}

// Runs once until Clear; later calls return at once. The time is read a single time, so animations
// with equal begin offsets start together.
void TQvGDIAnimations::Start() {
    if (FStarted || !FCanAnimate) return;
    FStarted = true;
    const double now = FClock->CurrTime();
    for (const auto& a : FItems) {
        try {
            a->Reload(now);
        } catch (const std::exception& e) {
            // One animation that cannot be prepared, for instance for lack of keys, is reported
            // and switched off while the others still start.
            Report(std::string("Animation ") + a->Id() + " stopped: " + e.what());
            a->SetEnabled(false);
        }
    }
}

// Computes one frame and tells whether another is needed. It goes backwards because Remove closes
// the gap at i by shifting entries that have already been visited.
bool TQvGDIAnimations::Run() {
    int count = 0;
    for (int i = Count() - 1; i >= 0; --i) {
        TQvGDIAnimation* a = FItems[i].get();
        if (!a->Enabled() || a->CurrRepeats() <= 0) continue;
        try {
            // Done comes first, so a finished pass is reloaded before Run computes the frame in
            // the new pass.
            if (!a->Done()) {
                a->Run();
                ++count;
            } else if (a->DeleteOnDone()) {
                Remove(a);
                ++count;
            }
        } catch (const std::exception& e) {
            Report(std::string("Animation ") + a->Id() + " stopped: " + e.what());
            a->SetEnabled(false);
        }
    }
    if (!FSetAnimations.empty()) DoRunSet();
    // AnyEnabled catches an animation that was switched on during this loop after its index had
    // been passed, such as the follower of one that just ended.
    return count > 0 || AnyEnabled();
}

// Backwards for the same reason as Run: erasing entry i leaves the lower indexes valid.
void TQvGDIAnimations::DoRunSet() {
    const double now = FClock->CurrTime();
    for (int i = SetCount() - 1; i >= 0; --i)
        if (FSetAnimations[i]->Due(now)) FSetAnimations.erase(FSetAnimations.begin() + i);
}

void TQvGDIAnimations::Report(const std::string& AText) const {
    if (FAniManager) FAniManager->Report(AText);
}

// ---- Thread ------------------------------------------------------------------------------------

TQvGDIAnimationThread::TQvGDIAnimationThread(std::function<void()> ATimerProc,
                                             int32_t AFrameMillisecs)
    : FTimerProc(std::move(ATimerProc)), FFrameMillisecs(AFrameMillisecs) {}

TQvGDIAnimationThread::~TQvGDIAnimationThread() {
    // Steps already posted find the flag down and do nothing (they run on this thread).
    FAlive->store(false);
    {
        std::lock_guard lock(FLock);
        // Set under the lock, so the thread cannot test the flag, miss the notification and then
        // go to sleep.
        FTerminated = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
}

// A joinable thread already exists after the first call, so repeated starts do not make a second
// one.
void TQvGDIAnimationThread::Start() {
    if (FThread.joinable()) return;
    FThread = std::thread([this] { Execute(); });
}

void TQvGDIAnimationThread::Enable() {
    {
        std::lock_guard lock(FLock);
        FEnabled = true;
    }
    FWake.notify_all();
}

// Sends no wake-up: the thread sees the flag after its present frame wait. A step already posted
// still runs.
void TQvGDIAnimationThread::Disable() {
    std::lock_guard lock(FLock);
    FEnabled = false;
}

// FLock is released during the waits but held while Post is called. Post must therefore queue the
// step and not run it inside the call, since the step can reach Disable, which takes the same
// lock.
void TQvGDIAnimationThread::Execute() {
    std::unique_lock lock(FLock);
    while (!FTerminated) {
        if (!FEnabled) {
            FWake.wait(lock, [this] { return FTerminated || FEnabled; });
            ++FWakes;
            continue;
        }
        // One step waits on the GUI thread at most; a slow GUI thread is not flooded.
        if (!FPending.exchange(true) && QvGDIAnimationHost().Post) {
            // The shared flag outlives the thread object. A step that runs late reads it before
            // touching this, which may be gone by then.
            std::shared_ptr<std::atomic<bool>> alive = FAlive;
            QvGDIAnimationHost().Post([this, alive] {
                if (!alive->load()) return;
                // Lowered before the work, so the next step may be queued while this one still
                // runs.
                FPending = false;
                FTimerProc();
            });
        }
        // Ends early for termination alone. An Enable during the wait does not shorten the frame.
        FWake.wait_for(lock, std::chrono::milliseconds(FFrameMillisecs),
                       [this] { return FTerminated.load(); });
        ++FWakes;
    }
}

// ---- Manager -----------------------------------------------------------------------------------

TQvGDIAnimationsManager::TQvGDIAnimationsManager(TQvGDIManager* AManager, bool ACanAnimate)
    : FManager(AManager), FAnimations(std::make_unique<TQvGDIAnimations>(this)) {
    FAnimations->SetCanAnimate(ACanAnimate);
    // The frame length is read here once, so a later change in the list does not reach the thread.
    // The thread itself is not running until Start.
    FAniThread = std::make_unique<TQvGDIAnimationThread>([this] { HandleAnimation(); },
                                                         FAnimations->FrameMillisecs());
    // Animations of objects that leave the drawing, or of a cleared drawing, go with them.
    FPrevObjectDeleted = FManager->OnObjectDeleted;
    // The handler found on the manager is kept and called after our own, so the hook extends it
    // instead of replacing it.
    FManager->OnObjectDeleted = [this](TQvGDIObject* AObject) {
        FAnimations->RemoveObject(AObject);
        if (FPrevObjectDeleted) FPrevObjectDeleted(AObject);
    };
    FPrevAnimateRemoved = FManager->OnAnimateRemoved;
    FManager->OnAnimateRemoved = [this](void* ASender) {
        FAnimations->Clear();
        if (FPrevAnimateRemoved) FPrevAnimateRemoved(ASender);
    };
}

// Puts the saved handlers back, as ours capture this. FManager must outlive this object, and
// whoever hooked in later must unhook first, or its handler is overwritten here.
TQvGDIAnimationsManager::~TQvGDIAnimationsManager() {
    FAniThread.reset(); // stopped and joined before the list it paces is freed
    FManager->OnObjectDeleted = FPrevObjectDeleted;
    FManager->OnAnimateRemoved = FPrevAnimateRemoved;
}

void TQvGDIAnimationsManager::Report(const std::string& AText) const {
    FManager->Error(AText);
}

void TQvGDIAnimationsManager::Clear() {
    FAnimations->Clear();
}

// Gives "ani1", "ani2" and so on. Clear does not reset the counter, so a new Setup does not reuse
// an id of the previous one.
std::string TQvGDIAnimationsManager::GetId() {
    return "ani" + std::to_string(++FIdCount);
}

// The qualified call runs the base version even where a derived class overrides it. The recursion
// reaches the children itself, so each animation is registered for the object it sits on.
void TQvGDIAnimationsManager::SetupObject(TQvGDIObject* AObject) {
    TQvGDIAnimateTransformList list;
    AObject->TQvGDIObject::CollectTransformAnimations(list);
    for (TQvGDIAnimateTransform* animate : list)
        AddTransform(AObject, animate->Trans());
    if (auto* group = dynamic_cast<TQvGDIGroupObject*>(AObject))
        for (int i = 0; i < group->Count(); ++i)
            SetupObject(group->Items(i));
}

// Clearing first keeps a repeated call from registering the same animations twice.
void TQvGDIAnimationsManager::Setup() {
    Clear();
    SetupObject(FManager->RootSVG());
}

// Reads the settings once, so a later change to them does not reach the registered animation.
// Returns null for a transform that is missing or has no animation, and for settings that are
// refused.
TQvGDIMatrixAnimation* TQvGDIAnimationsManager::AddTransform(TQvGDIObject* AObject,
                                                             TQvGDITransform* ATransform) {
    TQvGDIAnimateTransform* animate = ATransform ? ATransform->Animate() : nullptr;
    if (!animate) return nullptr;
    TQvGDIMatrixAnimation* a = FAnimations->AddMatrix(AObject, ATransform, false, false);
    a->SetId(GetId());
    try {
        a->SetEnabled(animate->Enabled()->GetAsBoolean());
        // The duration goes over in milliseconds, 1.5 becoming 1500. The begin time stays in
        // seconds because Reload multiplies it by 1000.
        a->SetDuration(animate->Duration()->GetAsFloat() * 1000);
        a->SetStartTime(animate->Begin_()->GetAsFloat());
        a->SetRepeatCount(animate->Repeat_()->GetAsInteger());
        a->SetFreeze(animate->Freeze()->GetAsBoolean());
        a->SetDeleteOnDone(animate->SingleShot());
        a->Simple(animate->From()->FloatValues(), animate->To_()->FloatValues());
    } catch (const std::exception& e) {
        Report("Animation of " + AObject->Id() + " refused: " + e.what());
        // The animation joined the list before its settings were read, so a failure has to take it
        // out again.
        FAnimations->Remove(a);
        return nullptr;
    }
    return a;
}

// Without a Post hook there is no way onto the GUI thread, so the lack is reported and the thread
// stays off. Debug mode needs no such hook.
void TQvGDIAnimationsManager::Start() {
    FAnimations->Start();
    if (!FAnimations->CanAnimate()) return;
    if (!QvGDIAnimationHost().Post && !FAnimations->Clock().Debug()) {
        Report("Animations cannot run: no GUI thread hand-over is registered");
        return;
    }
    if (FAnimations->Clock().Debug()) return; // the debug clock steps the frames
    // Enabled before it is started, so the new thread posts its first step without sleeping first.
    FAniThread->Enable();
    FAniThread->Start();
}

// One frame, reached from the posted step or from the debug clock. Pacing stops when nothing is
// left to run, but the repaint still follows, so the values set by the last frame are shown.
void TQvGDIAnimationsManager::HandleAnimation() {
    if (!FAnimations->Run()) FAniThread->Disable();
    if (FManager->OnRepaint) FManager->OnRepaint(this);
    if (FManager->OnAnimation) FManager->OnAnimation(this);
    FManager->Evaluate();
}

// The single-shot mark must be set before AddTransform, which copies it into the new animation.
// The result is returned even if AddTransform refused the animation; the refusal shows in the
// report alone.
TQvGDIAnimateTransform* TQvGDIAnimationsManager::Built(TQvGDIObject* AObject,
                                                       TQvGDIAnimateTransform* AAnimate,
                                                       bool ADeleteOnDone) {
    if (!AAnimate) return nullptr;
    AAnimate->SetSingleShot(ADeleteOnDone);
    AddTransform(AObject, AAnimate->Trans());
    return AAnimate;
}

// An unknown id gives null without a report. Otherwise the object builds the animation and Built
// registers it in the list.
TQvGDIAnimateTransform* TQvGDIAnimationsManager::ObjAnimateRotate(
    const std::string& AObjId, double AStartValue, double AStopValue, double AStartTime,
    double ASeconds, int32_t ARepeat, double APivotX, double APivotY, bool ADeleteOnDone) {
    TQvGDIObject* o = FManager->Find(AObjId);
    if (!o) return nullptr;
    return Built(o,
                 o->AnimateRotate(AStartValue, AStopValue, AStartTime, ASeconds, ARepeat, APivotX,
                                  APivotY, ADeleteOnDone),
                 ADeleteOnDone);
}

TQvGDIAnimateTransform*
TQvGDIAnimationsManager::ObjAnimateRotate(const std::string& AObjId, double AStartValue,
                                          double AStopValue, double AStartTime, double ASeconds,
                                          int32_t ARepeat, TQvGDIAlign AXAlign, TQvGDIAlign AYAlign,
                                          bool ADeleteOnDone) {
    TQvGDIObject* o = FManager->Find(AObjId);
    if (!o) return nullptr;
    return Built(o,
                 o->AnimateRotate(AStartValue, AStopValue, AStartTime, ASeconds, ARepeat, AXAlign,
                                  AYAlign, ADeleteOnDone),
                 ADeleteOnDone);
}

TQvGDIAnimateTransform*
TQvGDIAnimationsManager::ObjAnimateScale(const std::string& AObjId, double AStartValue,
                                         double AStopValue, double AStartTime, double ASeconds,
                                         int32_t ARepeat, bool ADeleteOnDone) {
    TQvGDIObject* o = FManager->Find(AObjId);
    if (!o) return nullptr;
    return Built(
        o, o->AnimateScale(AStartValue, AStopValue, AStartTime, ASeconds, ARepeat, ADeleteOnDone),
        ADeleteOnDone);
}

TQvGDIAnimateTransform* TQvGDIAnimationsManager::ObjAnimateTranslate(
    const std::string& AObjId, double AStartX, double AStartY, double AStopX, double AStopY,
    double AStartTime, double ASeconds, int32_t ARepeat, bool ADeleteOnDone) {
    TQvGDIObject* o = FManager->Find(AObjId);
    if (!o) return nullptr;
    return Built(o,
                 o->AnimateTranslate(AStartX, AStartY, AStopX, AStopY, AStartTime, ASeconds,
                                     ARepeat, ADeleteOnDone),
                 ADeleteOnDone);
}

// Builds nothing and returns null in both cases; the report is made when the object exists.
TQvGDIAnimateTransform* TQvGDIAnimationsManager::ObjAnimateValue(const std::string& AObjId,
                                                                 const std::string& AValue, double,
                                                                 double, double, double, int32_t,
                                                                 bool) {
    if (FManager->Find(AObjId))
        Report("Value animations are not supported: " + AObjId + "." + AValue);
    return nullptr;
}

// Reports without looking the object up, so an unknown id is reported too.
void TQvGDIAnimationsManager::ObjAnimateSet(const std::string& AObjId, const std::string& AValue,
                                            const std::string&, double) {
    Report("Set animations are not supported: " + AObjId + "." + AValue);
}
