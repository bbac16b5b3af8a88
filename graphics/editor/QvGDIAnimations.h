#pragma once
// The animation engine: animations of one value or one transform of an object, the list that
// owns and steps them, the clock (real or simulated for debugging), the worker thread that
// paces the steps, and the manager that builds animations from a drawing's animate elements.
// Everything but the worker's pacing runs on the GUI thread; the hand-over to it is a seam a
// program registers at start (the Qt services do), so this unit needs no Qt.
#include "graphics/editor/QvGDIAnimationKeys.h"
#include "graphics/foundation/QvGDITypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TQvGDIAnimateTransform;
class TQvGDIAnimations;
class TQvGDIAnimationsManager;
class TQvGDIManager;
class TQvGDIObject;
class TQvGDIPath;
class TQvGDITransform;
class TQvGDIValue;
class TQvGDIValueInteger;

// ---- The hand-over to the GUI thread ------------------------------------------------------------

// A running GUI timer; freeing it stops the timer.
class TQvGDIAnimationTimer {
public:
    virtual ~TQvGDIAnimationTimer() = default;
};

struct TQvGDIAnimationHost {
    // Runs AProc later on the GUI thread; returns at once; callable from any thread.
    std::function<void(std::function<void()> AProc)> Post;
    // Calls AProc every AMilliseconds on the GUI thread until the result is freed.
    std::function<std::unique_ptr<TQvGDIAnimationTimer>(int AMilliseconds,
                                                        std::function<void()> AProc)>
        StartTimer;
};

// Set once at start, before any animation manager is made.
void QvGDISetAnimationHost(TQvGDIAnimationHost AHost);
const TQvGDIAnimationHost& QvGDIAnimationHost();

// ---- Animations --------------------------------------------------------------------------------

enum TQvGDIAnimationState : uint8_t { qgasDisabled, qgasWaiting, qgasStarted, qgasDone };
enum TQvGDIAnimationType : uint8_t { qgatValue, qgatMatrix, qgatPath };
enum TQvGDIAnimationRotateType : uint8_t { qgartAuto, qgartAutoReverse, qgartValue };

class TQvGDICustomAnimation {
public:
    explicit TQvGDICustomAnimation(TQvGDIAnimations* AOwner);
    virtual ~TQvGDICustomAnimation();
    TQvGDICustomAnimation(const TQvGDICustomAnimation&) = delete;
    TQvGDICustomAnimation& operator=(const TQvGDICustomAnimation&) = delete;

    // Passes to run; the completed-pass count "repeat" restarts at 0.
    virtual void SetRepeatCount(int32_t AValue);
    // "repeat" gives the completed-pass count.
    virtual TQvGDIValue* FindValue(const std::string& AName);

    const std::string& Id() const { return FId; }
    void SetId(std::string AId) { FId = std::move(AId); }
    double Duration() const { return FDuration; }
    void SetDuration(double AMilliseconds) { FDuration = AMilliseconds; }
    // The begin offset in seconds, waited for after each start.
    double StartTime() const { return FStartTime; }
    void SetStartTime(double ASeconds) { FStartTime = ASeconds; }
    int32_t Repeats() const { return FRepeats; }
    int32_t CurrRepeats() const { return FCurrRepeats; }
    TQvGDIValueInteger* Repeat_() const { return FRepeat.get(); }
    bool Freeze() const { return FFreeze; }
    void SetFreeze(bool AValue) { FFreeze = AValue; }
    bool DeleteOnDone() const { return FDeleteOnDone; }
    void SetDeleteOnDone(bool AValue) { FDeleteOnDone = AValue; }

protected:
    TQvGDIAnimations* FOwner;
    std::string FId;
    double FDuration = 0;  // ms
    double FStartTime = 0; // s
    int32_t FRepeats = 0, FCurrRepeats = 0;
    std::unique_ptr<TQvGDIValueInteger> FRepeat;
    bool FFreeze = false, FDeleteOnDone = false;
};

class TQvGDIAnimationTemplate : public TQvGDICustomAnimation {
public:
    using TQvGDICustomAnimation::TQvGDICustomAnimation;
    std::string ObjectName, ValueName;
    double StartValue = 0, StopValue = 0;
};

class TQvGDIAnimation : public TQvGDICustomAnimation {
public:
    using TEvent = std::function<void(TQvGDIAnimation* ASender)>;

    // AResult is the object's value written by the animation (not owned); a copy of it is kept
    // to restore at the end.
    TQvGDIAnimation(TQvGDIAnimations* AOwner, TQvGDIValue* AResult);
    ~TQvGDIAnimation() override;

    virtual TQvGDIAnimationType Type_() const { return qgatValue; }
    void SetRepeatCount(int32_t AValue) override;
    // Two float keys from the first numbers of the lists, at key times 0 and 1.
    virtual void Simple(const std::vector<double>& AFrom, const std::vector<double>& ATo);
    void Simple(double AFrom, double ATo);
    void Simple(int32_t AFrom, int32_t ATo);
    void Simple(bool AFrom, bool ATo);
    void SimpleColor(uint64_t AFrom, uint64_t ATo);
    // Starts a pass at ATime (ms on the list's clock): after the begin offset on a first start,
    // right where the last pass ended on a repeat.
    virtual void Reload(double ATime);
    // Writes the value for the list clock's time.
    virtual void Run();
    // Ends passes whose time is up (repeating, freezing or restoring); true when finished.
    bool Done();
    void SetEnabled(bool AValue);
    // With exactly two keys: back to the first key's value in the second half of the pass.
    void MakeAutoReverse();
    bool Valid() const { return FKeys.Count() > 1; }
    bool Display() const;
    // With exactly two keys the second key's progress, else 0.
    double Progress() const;
    void Assign(const TQvGDIAnimation& AAnimation);
    std::vector<std::string> DebugLines() const { return FKeys.DebugLines(); }

    TQvGDIObject* Object_() const { return FObject; }
    void SetObject(TQvGDIObject* AObject) { FObject = AObject; }
    bool Enabled() const { return FEnabled; }
    TQvGDIAnimationState State() const { return FState; }
    TQvGDIAnimationKeys& Keys() { return FKeys; }
    TQvGDIValue* Result() const { return FResult; }
    const std::string& ResultName() const { return FResultName; }
    void SetResultName(std::string AName) { FResultName = std::move(AName); }
    int32_t RunCount() const { return FRunCount; }
    // Enabled when this animation ends.
    TQvGDIAnimation* EvEndAni = nullptr;
    std::string EvBeginId, EvEndId, EvRepeatId;

    TEvent OnProgress, OnBegin, OnEnd, OnRepeat;

protected:
    // Writes a key value into the object; restores the kept copy.
    virtual void AssignResult(const TQvGDIValue* AValue);
    virtual void RestoreResult();
    double ClockTime() const;

    TQvGDIObject* FObject = nullptr;
    TQvGDIAnimationState FState = qgasWaiting;
    bool FEnabled = true;
    bool FRunning = false; // a pass has been started
    double FStarted = 0;   // clock time of the current pass's start
    TQvGDIAnimationKeys FKeys;
    TQvGDIValue* FResult;
    std::unique_ptr<TQvGDIValue> FOrigResult;
    std::string FResultName;
    int32_t FRunCount = 0;
};

// The animation of one transform of an object: the keys' parameters go into that transform.
class TQvGDIMatrixAnimation : public TQvGDIAnimation {
public:
    TQvGDIMatrixAnimation(TQvGDIAnimations* AOwner, TQvGDITransform* ATransform, bool AAdditiveSum,
                          bool AAccumulateSum);
    ~TQvGDIMatrixAnimation() override;
    TQvGDIAnimationType Type_() const override { return qgatMatrix; }
    // The transform's own values answer the other names.
    TQvGDIValue* FindValue(const std::string& AName) override;
    // Transform keys from the lists: translate and scale take 2 numbers (one is used twice),
    // rotate 1 or 3, skews 1, matrix 6; other counts raise QvGDIException.
    void Simple(const std::vector<double>& AFrom, const std::vector<double>& ATo) override;
    TQvGDITransform* Transform() const { return FTransform; }
    bool AdditiveSum() const { return FAdditiveSum; }
    bool AccumulateSum() const { return FAccumulateSum; }

protected:
    void AssignResult(const TQvGDIValue* AValue) override;
    void RestoreResult() override;

private:
    TQvGDITransform* FTransform; // the object's, not owned
    std::unique_ptr<TQvGDIValue> FOrigTransform;
    bool FAdditiveSum, FAccumulateSum;
};

// A motion along a path: only its pass counting is defined.
class TQvGDIPathAnimation : public TQvGDIAnimation {
public:
    explicit TQvGDIPathAnimation(TQvGDIAnimations* AOwner);
    ~TQvGDIPathAnimation() override;
    TQvGDIAnimationType Type_() const override { return qgatPath; }
    void Run() override;
    double StopValue = 0, Increment = 0, CurrValue = 0, Rotation = 0;
    TQvGDIAnimationRotateType RotType = qgartAuto;
    TQvGDIPath* Path() const { return FPath.get(); }

private:
    std::unique_ptr<TQvGDIPath> FPath;
};

// Sets a value to another once a delay has passed.
class TQvGDISetAnimation {
public:
    // AValue is owned; AResult is the value to set.
    TQvGDISetAnimation(TQvGDIAnimations* AOwner, double AStartTime, TQvGDIValue* AResult,
                       std::unique_ptr<TQvGDIValue> AValue);
    ~TQvGDISetAnimation();
    double StartTime() const { return FStartTime; } // ms
    TQvGDIValue* Result() const { return FResult; }
    // True (and the value set) once the clock has passed the delay.
    bool Due(double ANow);

private:
    double FStartTime, FStarted;
    TQvGDIValue* FResult;
    std::unique_ptr<TQvGDIValue> FValue;
};

// ---- Clock, list, thread and manager -----------------------------------------------------------

class TQvGDIAnimationsClock {
public:
    TQvGDIAnimationsClock(std::function<void()> ARunProc, int32_t AFrameMillisecs);
    ~TQvGDIAnimationsClock();
    // Milliseconds: the simulated time in debug mode, else a steady clock.
    double CurrTime() const;
    // Debug mode only: the GUI timer that steps one frame every frame length.
    void Play();
    void Pause();
    // Debug mode only: time moves one frame and the run procedure runs.
    void Step(int32_t AFrames = 1);
    bool Debug() const { return FDebug; }
    // Freezes the simulated time at now.
    void SetDebug(bool AValue);
    int32_t FrameCount() const { return FFrameCount; }
    bool Playing() const { return FTimer != nullptr; }

private:
    std::function<void()> FRunProc;
    int32_t FFrameMillisecs;
    bool FDebug = false;
    double FDebugTime = 0;
    int32_t FFrameCount = 0;
    std::unique_ptr<TQvGDIAnimationTimer> FTimer;
};

class TQvGDIAnimations {
public:
    explicit TQvGDIAnimations(TQvGDIAnimationsManager* AAniManager);
    ~TQvGDIAnimations();
    TQvGDIAnimations(const TQvGDIAnimations&) = delete;
    TQvGDIAnimations& operator=(const TQvGDIAnimations&) = delete;

    void Clear();
    TQvGDIAnimation* Find(const std::string& AId) const;
    TQvGDIAnimation* Add(TQvGDIObject* AObject, TQvGDIValue* AValue);
    TQvGDIPathAnimation* AddPath(TQvGDIObject* AObject);
    TQvGDIMatrixAnimation* AddMatrix(TQvGDIObject* AObject, TQvGDITransform* ATrans,
                                     bool AAdditiveSum, bool AAccumulateSum);
    TQvGDISetAnimation* AddSet(double AStartTime, TQvGDIValue* AResult,
                               std::unique_ptr<TQvGDIValue> AValue);
    // None when the id is taken.
    TQvGDIAnimationTemplate* AddTemplate(const std::string& AId, const std::string& AObjectName,
                                         const std::string& AValueName, double AStartValue,
                                         double AStopValue, double ADuration, double AStartTime,
                                         int32_t ARepeatCount, bool AFreeze);
    // Templates cannot be started: reported, and the template (or none) returned.
    TQvGDIAnimationTemplate* StartTemplate(const std::string& AId);
    // Removes and frees the animation.
    void Remove(TQvGDIAnimation* AAnimation);
    // Removes the animations of AObject and of the objects inside it.
    void RemoveObject(const TQvGDIObject* AObject);
    bool AnyEnabled() const;
    // Reloads every animation at the clock's time, once; nothing without CanAnimate.
    void Start();
    // One step; true while anything is animating. An animation whose step raises is reported
    // and disabled.
    bool Run();
    void DoRunSet();

    int Count() const { return static_cast<int>(FItems.size()); }
    TQvGDIAnimation* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    int SetCount() const { return static_cast<int>(FSetAnimations.size()); }
    TQvGDIAnimationsClock& Clock() { return *FClock; }
    TQvGDIAnimationsManager* AniManager() const { return FAniManager; }
    bool CanAnimate() const { return FCanAnimate; }
    void SetCanAnimate(bool AValue) { FCanAnimate = AValue; }
    bool Started() const { return FStarted; }
    int32_t FrameMillisecs() const { return FFrameMillisecs; }
    bool DefaultFreeze = false;

private:
    void Report(const std::string& AText) const;

    TQvGDIAnimationsManager* FAniManager;
    std::unique_ptr<TQvGDIAnimationsClock> FClock;
    std::vector<std::unique_ptr<TQvGDIAnimation>> FItems;
    std::vector<std::unique_ptr<TQvGDISetAnimation>> FSetAnimations;
    std::map<std::string, std::unique_ptr<TQvGDIAnimationTemplate>> FTemplates;
    bool FCanAnimate = true;
    bool FStarted = false;
    double FStartTime = 0;
    int32_t FFrameMillisecs = 25;
};

// Paces the animation: posts one step to the GUI thread per frame while enabled (never more
// than one waiting), and sleeps on a condition variable while disabled.
class TQvGDIAnimationThread {
public:
    TQvGDIAnimationThread(std::function<void()> ATimerProc, int32_t AFrameMillisecs);
    // Stops and joins the worker; steps posted but not yet run are dropped.
    ~TQvGDIAnimationThread();
    TQvGDIAnimationThread(const TQvGDIAnimationThread&) = delete;
    TQvGDIAnimationThread& operator=(const TQvGDIAnimationThread&) = delete;

    // Starts the worker (once).
    void Start();
    void Enable();
    void Disable();
    bool Enabled() const { return FEnabled; }
    bool Running() const { return FThread.joinable(); }
    // Wake-ups of the worker so far.
    long WakeCount() const { return FWakes; }

private:
    void Execute();

    std::function<void()> FTimerProc;
    int32_t FFrameMillisecs;
    std::atomic<bool> FEnabled{false}, FTerminated{false}, FPending{false};
    std::atomic<long> FWakes{0};
    std::mutex FLock;
    std::condition_variable FWake;
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);
    std::thread FThread;
};

class TQvGDIAnimationsManager {
public:
    // The drawing is not owned. The manager listens for objects leaving the drawing and for
    // the drawing being cleared, and drops their animations.
    TQvGDIAnimationsManager(TQvGDIManager* AManager, bool ACanAnimate);
    ~TQvGDIAnimationsManager();
    TQvGDIAnimationsManager(const TQvGDIAnimationsManager&) = delete;
    TQvGDIAnimationsManager& operator=(const TQvGDIAnimationsManager&) = delete;

    // Builds one animation per animated transform of the drawing.
    void Setup();
    // Reloads the animations (once) and runs the worker.
    void Start();
    void Clear();
    TQvGDIMatrixAnimation* AddTransform(TQvGDIObject* AObject, TQvGDITransform* ATransform);
    std::string GetId();
    // One tick on the GUI thread: a step, then repaint and formula evaluation.
    void HandleAnimation();

    // Each finds the object by id (none when absent), has it add an animated transform and
    // builds its animation; ADeleteOnDone frees the animation when it ends.
    TQvGDIAnimateTransform* ObjAnimateRotate(const std::string& AObjId, double AStartValue,
                                             double AStopValue, double AStartTime, double ASeconds,
                                             int32_t ARepeat, double APivotX, double APivotY,
                                             bool ADeleteOnDone);
    TQvGDIAnimateTransform* ObjAnimateRotate(const std::string& AObjId, double AStartValue,
                                             double AStopValue, double AStartTime, double ASeconds,
                                             int32_t ARepeat, TQvGDIAlign AXAlign,
                                             TQvGDIAlign AYAlign, bool ADeleteOnDone);
    TQvGDIAnimateTransform* ObjAnimateScale(const std::string& AObjId, double AStartValue,
                                            double AStopValue, double AStartTime, double ASeconds,
                                            int32_t ARepeat, bool ADeleteOnDone);
    TQvGDIAnimateTransform* ObjAnimateTranslate(const std::string& AObjId, double AStartX,
                                                double AStartY, double AStopX, double AStopY,
                                                double AStartTime, double ASeconds, int32_t ARepeat,
                                                bool ADeleteOnDone);
    // Value and set animations are not supported: reported, none returned.
    TQvGDIAnimateTransform* ObjAnimateValue(const std::string& AObjId, const std::string& AValue,
                                            double AStartValue, double AStopValue,
                                            double AStartTime, double ASeconds, int32_t ARepeat,
                                            bool ADeleteOnDone);
    void ObjAnimateSet(const std::string& AObjId, const std::string& AValue,
                       const std::string& ASet, double AStartTime);

    // Reported through the drawing's error event.
    void Report(const std::string& AText) const;
    TQvGDIManager* Manager() const { return FManager; }
    TQvGDIAnimations& Animations() { return *FAnimations; }
    TQvGDIAnimationThread& Thread() { return *FAniThread; }

private:
    TQvGDIAnimateTransform* Built(TQvGDIObject* AObject, TQvGDIAnimateTransform* AAnimate,
                                  bool ADeleteOnDone);
    void SetupObject(TQvGDIObject* AObject);

    TQvGDIManager* FManager;
    int32_t FIdCount = 0;
    std::unique_ptr<TQvGDIAnimations> FAnimations;
    std::unique_ptr<TQvGDIAnimationThread> FAniThread;
    std::function<void(TQvGDIObject*)> FPrevObjectDeleted;
    std::function<void(void*)> FPrevAnimateRemoved;
};
