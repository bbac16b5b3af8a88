// The animation list, the debug clock, the manager and the pacing thread on a small drawing.
#include "graphics/editor/QvGDIAnimations.h"
#include "graphics/editor/qt/QvGDIAnimationHostQt.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObject.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueKinds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

namespace {

struct TDrawing {
    TQvGDIManager Manager;
    std::vector<std::string> Errors;
    TQvGDIObject* Rect;
    TDrawing() {
        Manager.ErrorSink()->SetOnError(
            [this](const std::string& AText) { Errors.push_back(AText); });
        Rect = Manager.RootSVG()->AddRect(10, 10, 40, 20);
        Rect->SetId("r1");
    }
};

double Angle(TQvGDIAnimation* A) {
    return static_cast<TQvGDIMatrixAnimation*>(A)->Transform()->Values(0)->GetAsFloat();
}

// A 1 s rotate stepped on the debug clock: 9 degrees a frame, exactly 360 at frame 40, then back
// to the start; repeat 2 raises one OnRepeat, ends with "repeat" 2 and one OnEnd.
TEST(AnimationEngine, RotateStepsWithTheClockAndRepeats) {
    TDrawing d;
    TQvGDIAnimationsManager engine(&d.Manager, true);
    TQvGDIAnimations& list = engine.Animations();
    list.Clock().SetDebug(true);
    ASSERT_TRUE(engine.ObjAnimateRotate("r1", 0, 360, 0, 1, 2, 30, 20, false));
    ASSERT_EQ(list.Count(), 1);
    TQvGDIAnimation* a = list.Items(0);
    EXPECT_EQ(a->Id(), "ani1");
    int repeats = 0, ends = 0;
    a->OnRepeat = [&](TQvGDIAnimation*) { ++repeats; };
    a->OnEnd = [&](TQvGDIAnimation*) { ++ends; };
    engine.Start();
    for (int f = 1; f <= 40; ++f) {
        list.Clock().Step();
        ASSERT_DOUBLE_EQ(Angle(a), 9.0 * f) << f;
    }
    list.Clock().Step(); // the second pass starts where the first ended
    EXPECT_EQ(repeats, 1);
    EXPECT_NEAR(Angle(a), 9, 1e-9);
    for (int f = 0; f < 40; ++f)
        list.Clock().Step();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(a->Repeat_()->Value(), 2);
    EXPECT_DOUBLE_EQ(Angle(a), 0); // not frozen: back to the start
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(list.Run()); // nothing animates any more
}

TEST(AnimationEngine, FreezeKeepsTheLastValueAndBeginIsWaitedFor) {
    TDrawing d;
    TQvGDIAnimationsManager engine(&d.Manager, true);
    TQvGDIAnimations& list = engine.Animations();
    list.Clock().SetDebug(true);
    engine.ObjAnimateRotate("r1", 0, 90, 0.5, 1, 1, 0, 0, false);
    TQvGDIAnimation* a = list.Items(0);
    a->SetFreeze(true);
    engine.Start();
    for (int f = 0; f < 20; ++f) { // 0.5 s of begin offset: the value stays
        list.Clock().Step();
        ASSERT_DOUBLE_EQ(Angle(a), 0) << f;
    }
    list.Clock().Step();
    EXPECT_DOUBLE_EQ(Angle(a), 2.25);
    for (int f = 0; f < 45; ++f)
        list.Clock().Step();
    EXPECT_DOUBLE_EQ(Angle(a), 90);
}

// Transform keys from single numbers: translate 5 -> 10 gives (5, 5) -> (10, 10); a matrix
// animation takes six numbers (as Setup gives them from the drawing); rotate with two numbers
// and a matrix with one are refused when the keys are made.
TEST(AnimationEngine, TransformAnimationsTakeTheirKindsNumbers) {
    TDrawing d;
    TQvGDITransforms* list = d.Rect->AddTransforms();
    TQvGDIAnimationsManager engine(&d.Manager, true);
    TQvGDIAnimations& anims = engine.Animations();
    auto param = [](TQvGDIAnimation* A, int AKey, int AIndex) {
        return static_cast<TQvGDIValueTransform*>(A->Keys().Items(AKey)->Value())
            ->Transform()
            ->Values(AIndex)
            ->GetAsFloat();
    };
    TQvGDIMatrixAnimation* translate = anims.AddMatrix(d.Rect, list->AddTranslate(), false, false);
    translate->Simple({5}, {10});
    EXPECT_EQ(param(translate, 0, 0), 5);
    EXPECT_EQ(param(translate, 0, 1), 5);
    EXPECT_EQ(param(translate, 1, 0), 10);
    EXPECT_EQ(param(translate, 1, 1), 10);
    TQvGDIMatrixAnimation* rotate = anims.AddMatrix(d.Rect, list->AddRotate(), false, false);
    rotate->Simple({90}, {180});
    EXPECT_EQ(param(rotate, 1, 0), 180);
    EXPECT_EQ(param(rotate, 1, 1), 0);
    EXPECT_THROW(rotate->Simple({0, 5}, {90, 5}), QvGDIException);
    TQvGDIMatrixAnimation* matrix = anims.AddMatrix(d.Rect, list->AddMatrix(), false, false);
    EXPECT_THROW(matrix->Simple({1}, {2}), QvGDIException);

    TQvGDITransform* scaled = list->AddMatrix();
    TQvGDIAnimateTransform* ani = scaled->AddAnimate();
    ani->Duration()->SetAsFloat(1);
    ani->Repeat_()->SetValue(1);
    ani->From()->SetValues({1, 0, 0, 1, 0, 0});
    ani->To_()->SetValues({2, 0, 0, 2, 10, 10});
    engine.Setup();
    ASSERT_EQ(anims.Count(), 1);
    anims.Clock().SetDebug(true);
    engine.Start();
    for (int f = 0; f < 20; ++f)
        anims.Clock().Step();
    EXPECT_DOUBLE_EQ(scaled->Values(0)->GetAsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(scaled->Values(5)->GetAsFloat(), 5);
}

// Setup numbers the animations ani1, ani2 and goes on counting after Clear; without CanAnimate
// Start reloads nothing.
TEST(AnimationEngine, IdsAndCanAnimate) {
    TDrawing d;
    TQvGDIObject* other = d.Manager.RootSVG()->AddRect(0, 0, 5, 5);
    d.Rect->AnimateRotate(0, 90, 0, 1, 1, 0, 0, false);
    other->AnimateScale(1, 2, 0, 1, 1, false);
    TQvGDIAnimationsManager engine(&d.Manager, false);
    engine.Setup();
    ASSERT_EQ(engine.Animations().Count(), 2);
    EXPECT_EQ(engine.Animations().Items(0)->Id(), "ani1");
    EXPECT_EQ(engine.Animations().Items(1)->Id(), "ani2");
    engine.Start();
    EXPECT_FALSE(engine.Animations().Started());
    engine.Setup();
    EXPECT_EQ(engine.Animations().Items(0)->Id(), "ani3");
}

// Deleting an animated object, or clearing the drawing, drops its animations: the next step
// touches nothing freed (AddressSanitizer would say so).
TEST(AnimationEngine, AnimationsLeaveWithTheirObjects) {
    TDrawing d;
    auto* group = d.Manager.RootSVG()->AddGroup();
    TQvGDIObject* inner = group->AddRect(0, 0, 5, 5);
    inner->SetId("inner");
    TQvGDIAnimationsManager engine(&d.Manager, true);
    engine.Animations().Clock().SetDebug(true);
    engine.ObjAnimateRotate("r1", 0, 90, 0, 1, 1, 0, 0, false);
    engine.ObjAnimateRotate("inner", 0, 90, 0, 1, 1, 0, 0, false);
    engine.Start();
    engine.Animations().Clock().Step();
    d.Manager.RootSVG()->Delete(d.Manager.RootSVG()->Find(group));
    EXPECT_EQ(engine.Animations().Count(), 1);
    engine.Animations().Clock().Step();
    d.Manager.Clear();
    EXPECT_EQ(engine.Animations().Count(), 0);
    engine.Animations().Clock().Step();
}

// An animation whose step raises is reported and stopped; the others go on.
TEST(AnimationEngine, AFailingAnimationStopsAlone) {
    TDrawing d;
    TQvGDIAnimationsManager engine(&d.Manager, true);
    TQvGDIAnimations& list = engine.Animations();
    list.Clock().SetDebug(true);
    TQvGDIValueString text(nullptr, "");
    TQvGDIAnimation* broken = list.Add(d.Rect, &text); // a float key into a text value
    broken->SetDuration(1000);
    broken->SetRepeatCount(1);
    broken->Simple(0.0, 1.0);
    engine.ObjAnimateRotate("r1", 0, 90, 0, 1, 1, 0, 0, false);
    engine.Start();
    list.Clock().Step();
    list.Clock().Step();
    EXPECT_DOUBLE_EQ(Angle(list.Items(1)), 4.5);
    EXPECT_FALSE(broken->Enabled());
    EXPECT_FALSE(d.Errors.empty());
}

TEST(AnimationEngine, SetAnimationsWaitTheirDelay) {
    TDrawing d;
    TQvGDIAnimationsManager engine(&d.Manager, true);
    TQvGDIAnimations& list = engine.Animations();
    list.Clock().SetDebug(true);
    TQvGDIValue target(nullptr, 0.0, qgvtFloat);
    auto value = std::make_unique<TQvGDIValue>(nullptr, 7.0, qgvtFloat);
    list.AddSet(0.5, &target, std::move(value));
    for (int f = 0; f < 20; ++f) { // 500 ms: not yet ("later than" the delay)
        list.Clock().Step();
        list.DoRunSet();
    }
    EXPECT_EQ(target.GetAsFloat(), 0);
    list.Clock().Step();
    list.DoRunSet();
    EXPECT_EQ(target.GetAsFloat(), 7);
    EXPECT_EQ(list.SetCount(), 0);
}

// ---- The pacing thread on a Qt event loop ----------------------------------------------------

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QvGDIRegisterAnimationHost();
    return app;
}

// Run on the event loop until every animation has ended: the thread disables itself and then
// sleeps (no wake-ups while idle).
TEST(AnimationThread, RunsToTheEndAndThenSleeps) {
    App();
    TDrawing d;
    TQvGDIAnimationsManager engine(&d.Manager, true);
    engine.ObjAnimateRotate("r1", 0, 90, 0, 0.2, 1, 0, 0, false);
    int ticks = 0;
    d.Manager.OnAnimation = [&](void*) { ++ticks; };
    engine.Start();
    QElapsedTimer timer;
    timer.start();
    while (engine.Thread().Enabled() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(engine.Thread().Enabled());
    EXPECT_GT(ticks, 1);
    EXPECT_DOUBLE_EQ(Angle(engine.Animations().Items(0)), 0);
    const long wakes = engine.Thread().WakeCount();
    QThread::msleep(300);
    EXPECT_LE(engine.Thread().WakeCount() - wakes, 1);
}

// Create, start, wait a random time, destroy (often mid-tick, with steps still posted): no
// deadlock, no step after destruction.
TEST(AnimationThread, DestroyNeverWaitsOnTheGuiThread) {
    App();
    std::mt19937 random(7);
    for (int cycle = 0; cycle < 60; ++cycle) {
        TDrawing d;
        auto engine = std::make_unique<TQvGDIAnimationsManager>(&d.Manager, true);
        engine->ObjAnimateRotate("r1", 0, 360, 0, 0.1, 3, 0, 0, false);
        engine->Start();
        QElapsedTimer timer;
        timer.start();
        const int wait = int(random() % 40);
        while (timer.elapsed() < wait)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        engine.reset();
        // Steps posted before the end find the engine gone and do nothing.
        QCoreApplication::processEvents();
    }
    SUCCEED();
}

// A GUI thread of our own: posted steps wait in a locked queue that this thread runs. Every
// hand-over is visible to ThreadSanitizer (Qt's own queue is not instrumented); run with
// ZV_ANIMATION_CYCLES=1000 under -fsanitize=thread for the long check.
TEST(AnimationThread, CreateStartDestroyCyclesOnAQueue) {
    std::mutex lock;
    std::deque<std::function<void()>> queue;
    TQvGDIAnimationHost host;
    host.Post = [&](std::function<void()> AProc) {
        std::lock_guard guard(lock);
        queue.push_back(std::move(AProc));
    };
    QvGDISetAnimationHost(host);
    auto runQueue = [&] {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard guard(lock);
            now.swap(queue);
        }
        for (auto& proc : now)
            proc();
    };
    const char* env = std::getenv("ZV_ANIMATION_CYCLES");
    const int cycles = env ? std::atoi(env) : 40;
    std::mt19937 random(11);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        TDrawing d;
        auto engine = std::make_unique<TQvGDIAnimationsManager>(&d.Manager, true);
        engine->ObjAnimateRotate("r1", 0, 360, 0, 0.1, 3, 0, 0, false);
        engine->Start();
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(random() % 61);
        while (std::chrono::steady_clock::now() < until) {
            runQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        engine.reset();
        runQueue(); // steps posted before the end do nothing
    }
    QvGDISetAnimationHost({});
}

} // namespace
