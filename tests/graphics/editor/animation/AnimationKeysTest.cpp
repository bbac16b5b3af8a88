// Key frames and key lists: easing against a numerical oracle, key boundaries, progress that
// stops at the target, integer rounding, refused keys.
#include "graphics/editor/QvGDIAnimationKeys.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// SMIL easing agrees with solving x(s) = t numerically (scipy's brentq) within 1e-6.
TEST(AnimationKeys, KeySplinesEaseAsTheOracleSays) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    const std::string script =
        std::string(src ? src : ".") + "/tests/graphics/editor/animation/keyspline_oracle.py";
    FILE* pipe = popen(("/usr/bin/python3 " + script + " 2>/dev/null").c_str(), "r");
    ASSERT_TRUE(pipe);
    double x1, y1, x2, y2, t, y;
    int cases = 0;
    while (std::fscanf(pipe, "%lf %lf %lf %lf %lf %lf", &x1, &y1, &x2, &y2, &t, &y) == 6) {
        EXPECT_NEAR(QvGDIKeySplineEase(x1, y1, x2, y2, t), y, 1e-6)
            << x1 << " " << y1 << " " << x2 << " " << y2 << " at " << t;
        ++cases;
    }
    if (pclose(pipe) != 0 && cases == 0) GTEST_SKIP() << "python3 with scipy is not installed";
    EXPECT_EQ(cases, 4 * 41);
    // The y control points shape the curve: "0.42 0 0.58 1" eases in and out.
    EXPECT_LT(QvGDIKeySplineEase(0.42, 0, 0.58, 1, 0.25), 0.25);
    EXPECT_GT(QvGDIKeySplineEase(0.42, 0, 0.58, 1, 0.75), 0.75);
}

TEST(AnimationKeys, SplinesOutsideTheUnitRangeAreRefused) {
    TQvGDIAnimationKeys keys;
    EXPECT_THROW(keys.Add(1.0, 1.0, 1.5, 0, 0.5, 1), QvGDIException);
    EXPECT_THROW(keys.Add(1.0, 1.0, 0.5, 0, -0.1, 1), QvGDIException);
    EXPECT_EQ(keys.Count(), 0);
}

// Keys (A, 0) and (B, 1) over 1000 ms: the first is only the start; the value runs linearly
// and stops at the target, also past the end and for a duration that is no multiple of 25.
TEST(AnimationKeys, ValueFollowsTheTimeAndStopsAtTheTarget) {
    TQvGDIAnimationKeys keys;
    keys.Add(10.0, 0.0);
    keys.Add(20.0, 1.0);
    keys.Reload(1010);
    EXPECT_EQ(keys.CurrKey(), 1);
    EXPECT_DOUBLE_EQ(keys.CurrValue()->GetAsFloat(), 10);
    keys.Run(505);
    EXPECT_DOUBLE_EQ(keys.CurrValue()->GetAsFloat(), 15);
    EXPECT_FALSE(keys.Done());
    keys.Run(1025); // the frame past the end: the target, not beyond it
    EXPECT_DOUBLE_EQ(keys.CurrValue()->GetAsFloat(), 20);
    EXPECT_TRUE(keys.Done());
}

TEST(AnimationKeys, LaterKeysStartFromTheTargetBefore) {
    TQvGDIAnimationKeys keys;
    keys.Add(0.0, 0.0);
    keys.Add(100.0, 0.5);
    keys.Add(0.0, 0.5);
    keys.Reload(1000);
    keys.Run(250);
    EXPECT_DOUBLE_EQ(keys.CurrValue()->GetAsFloat(), 50);
    keys.Run(750);
    EXPECT_EQ(keys.CurrKey(), 2);
    EXPECT_DOUBLE_EQ(keys.CurrValue()->GetAsFloat(), 50);
    keys.Run(1000);
    EXPECT_DOUBLE_EQ(keys.CurrValue()->GetAsFloat(), 0);
}

// Integer keys round the value: 0 to 10 over 1000 ms shows 1, 2, ... not one jump at half time.
TEST(AnimationKeys, IntegerKeysRoundTheValue) {
    TQvGDIAnimationKeys keys;
    keys.Add(int32_t(0), 0.0);
    keys.Add(int32_t(10), 1.0);
    keys.Reload(1000);
    for (int k = 0; k <= 10; ++k) {
        keys.Run(k * 100 + (k % 2 ? 25 : 0));
        EXPECT_EQ(keys.CurrValue()->GetAsInteger(), k) << k;
    }
    keys.Run(250); // halves go to the even neighbour
    EXPECT_EQ(keys.CurrValue()->GetAsInteger(), 2);
    keys.Run(350);
    EXPECT_EQ(keys.CurrValue()->GetAsInteger(), 4);
}

TEST(AnimationKeys, TransformKeysInterpolateEveryParameter) {
    TQvGDIAnimationKeys keys;
    keys.Add(qgmtRotate, {0, 50, 50}, 0.0);
    keys.Add(qgmtRotate, {360, 50, 50}, 1.0);
    keys.Reload(1000);
    keys.Run(250);
    TQvGDITransform* t = static_cast<TQvGDIValueTransform*>(keys.CurrValue())->Transform();
    EXPECT_DOUBLE_EQ(t->Values(0)->GetAsFloat(), 90);
    EXPECT_DOUBLE_EQ(t->Values(1)->GetAsFloat(), 50);
}

TEST(AnimationKeys, RefusedWhenMade) {
    TQvGDIAnimationKeys keys;
    keys.Add(std::vector<double>{1, 2}, 0.0);
    EXPECT_THROW(keys.Add(std::vector<double>{1, 2, 3}, 1.0), QvGDIException); // unequal lists
    EXPECT_THROW(TQvGDIAnimationKey key(qgvtString), QvGDIException);
    EXPECT_THROW(TQvGDIAnimationKeys().Reload(1000), QvGDIException); // no keys
    EXPECT_THROW(keys.Add(1.0, -1.0), QvGDIException);                // negative key time
}

TEST(AnimationKeys, ColourKeysTakeTheShorterWayRound) {
    TQvGDIAnimationKeys keys;
    keys.AddColor(0xFF0000, 0.0);
    keys.AddColor(0x0000FF, 1.0);
    keys.Reload(1000);
    keys.Run(1000);
    EXPECT_EQ(keys.CurrValue()->GetAsInteger() & 0xFFFFFF, 0x0000FF);
    keys.Run(500); // red to blue through magenta
    const uint32_t mid = uint32_t(keys.CurrValue()->GetAsInteger()) & 0xFFFFFF;
    EXPECT_EQ(mid & 0x00FF00, 0u);
    EXPECT_GT(mid & 0xFF0000, 0u);
    EXPECT_GT(mid & 0x0000FF, 0u);
}

} // namespace
