// Animation definitions, mouse-event scripts and the object's animation shortcuts.
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDITransforms.h"

#include <gtest/gtest.h>

namespace {

// Checks the animation model from single values up to whole objects. Value lists are judged by
// their key times and splines, and transform values by how many numbers each kind takes. The last
// test goes through a rectangle's AnimateRotate shortcut and looks at the animation it leaves in
// the object's transforms, then at the defaults of a bare animation.
TEST(Animations, ValuesListKeysAndSplines) {
    TQvGDIAnimateValues list;
    EXPECT_FALSE(list.KeysValid());
    // Equal neighbours are allowed: key times may repeat but here run from 0 to 1.
    for (double t : {0.0, 0.5, 0.5, 1.0})
        list.Add("v")->SetKeyTime(t);
    EXPECT_TRUE(list.KeysValid());
    TQvGDIAnimateValues late;
    // Starting at 0.1 instead of 0 is enough to make the list invalid.
    late.Add("a")->SetKeyTime(0.1);
    late.Add("b")->SetKeyTime(1);
    EXPECT_FALSE(late.KeysValid());

    TQvGDIAnimateValues three;
    for (int i = 0; i < 3; ++i)
        three.Add("x");
    three.Items(0)->SetSplines(0, 0.5);
    EXPECT_FALSE(three.SplinesValid());
    // Splines belong to the gaps between values, so three values need two and the last item stays
    // without.
    three.Items(1)->SetSplines(3, 1);
    EXPECT_TRUE(three.SplinesValid());
    EXPECT_THROW(three.Items(0)->SetSplines(4, 1), QvGDIException);
}

TEST(Animations, TransformValuesByKind) {
    TQvGDIAnimateTransformValue rotate(nullptr, qgmtRotate);
    // Two numbers do not fit a rotation, which takes an angle alone or with a centre, so the value
    // stays at zeros.
    rotate.SetValues({10, 20});
    EXPECT_EQ(rotate.FloatValues(), (std::vector<double>{0, 0, 0}));
    rotate.SetValues({30});
    EXPECT_EQ(rotate.FloatValues(), (std::vector<double>{30, 0, 0}));
    TQvGDIAnimateTransformValue translate(nullptr, qgmtTranslate);
    translate.SetValues({5});
    EXPECT_EQ(translate.FloatValues(), (std::vector<double>{5, 0}));
    TQvGDIAnimateTransformValue scale(nullptr, qgmtScale);
    // A single scale number serves both axes, whereas a single translate number leaves y at 0.
    scale.SetValues({5});
    EXPECT_EQ(scale.FloatValues(), (std::vector<double>{5, 5}));
    EXPECT_EQ(translate.AsTranslate(), &translate);
    EXPECT_THROW(rotate.AsTranslate(), QvGDIException);
    EXPECT_THROW(rotate.GetValue(3), QvGDIException);
    EXPECT_FALSE(rotate.Angle()->GetCanAnimate());
}

TEST(Animations, ObjectShortcutsAndTimingDefaults) {
    TQvGDIManager m;
    TQvGDIRectObject* r = m.RootSVG()->AddRect(0, 0, 10, 20);
    TQvGDIAnimateTransform* a = r->AnimateRotate(0, 360, 1, 5, 3, qgaCenter, qgaTrailing, true);
    ASSERT_NE(a, nullptr);
    // The centre comes from the 10 x 20 box: qgaCenter gives x = 10 / 2 = 5 and qgaTrailing gives
    // y = 20.
    EXPECT_EQ(a->From()->FloatValues(), (std::vector<double>{0, 5, 20}));
    EXPECT_EQ(a->To_()->FloatValues(), (std::vector<double>{360, 5, 20}));
    EXPECT_EQ(a->Duration()->GetAsFloat(), 5);
    EXPECT_EQ(a->Repeat_()->Value(), 3);
    EXPECT_TRUE(a->SingleShot());
    EXPECT_EQ(r->FindValue("transform.rotate.animate.repeat"), a->Repeat_());
    TQvGDIAnimateTransformList list;
    r->CollectTransformAnimations(list);
    EXPECT_EQ(list, TQvGDIAnimateTransformList{a});

    TQvGDIGroupObject* empty = m.RootSVG()->AddGroup();
    // An empty group has no box to take a centre from; the call returns null and leaves no
    // transform list behind.
    EXPECT_EQ(empty->AnimateRotate(0, 1, 0, 1, 1, qgaLeading, qgaLeading, false), nullptr);
    EXPECT_EQ(empty->Transforms(), nullptr);

    TQvGDIAnimateBase timing(nullptr);
    EXPECT_EQ(timing.Duration()->GetAsFloat(), 10);
    EXPECT_EQ(timing.Repeat_()->Value(), 10);
    EXPECT_TRUE(timing.Enabled()->GetAsBoolean());
    EXPECT_TRUE(timing.Restart()->GetAsBoolean());
    EXPECT_FALSE(timing.Freeze()->GetAsBoolean());
    EXPECT_EQ(timing.FindValue("repeat"), timing.Repeat_());

    EXPECT_FALSE(r->HasMouseEvent());
    r->AddMouseEvents()->Up()->SetValue("alert()");
    EXPECT_TRUE(r->HasMouseEvent());
}

} // namespace
