// The reader's and writer's cached down-cast answers as dynamic_cast does, for objects of many
// kinds met in any order and again after the answers are kept.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIKindCast.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Compares the pointers themselves and not just whether they are null: a down-cast may give
// another address than the object pointer it started from, and a kept answer has to reproduce that
// too.
template <class T> void ExpectSameAsDynamicCast(const std::vector<TQvGDIObject*>& AObjects) {
    // The first round meets the kinds for the first time; the later two must get the same from
    // whatever was kept.
    for (int round = 0; round < 3; ++round) {
        for (TQvGDIObject* o : AObjects) {
            EXPECT_EQ(QvGDIKindCast<T>(o), dynamic_cast<T*>(o)) << typeid(*o).name();
            // The const form is a separate instantiation of the template, so it is checked on its
            // own.
            const TQvGDIObject* c = o;
            EXPECT_EQ(QvGDIKindCast<const T>(c), dynamic_cast<const T*>(c));
        }
    }
}

TEST(KindCast, AnswersAsDynamicCast) {
    TQvGDIManager manager;
    TQvGDIGroupObject* root = manager.RootSVG();
    TQvGDIGroupObject* group = root->AddGroup();
    // Kinds that match a target alternate with kinds that do not, so an answer kept for one kind
    // and given to the next would show.
    std::vector<TQvGDIObject*> objects = {group,
                                          root->AddRect(1, 2, 3, 4),
                                          group->AddCircle(1, 2, 3),
                                          root->AddLine(0, 0, 1, 1),
                                          group->AddPath(),
                                          root->AddText(1, 2, "a"),
                                          root->AddControl(1, 2, 3, 4),
                                          root->AddSvg(),
                                          root};
    ExpectSameAsDynamicCast<TQvGDIFillObject>(objects);
    ExpectSameAsDynamicCast<TQvGDIStrokeObject>(objects);
    ExpectSameAsDynamicCast<TQvGDIGroupObject>(objects);
    ExpectSameAsDynamicCast<TQvGDICoordObject>(objects);
    ExpectSameAsDynamicCast<TQvGDITextBaseObject>(objects);
    ExpectSameAsDynamicCast<TQvGDIMarkerObject>(objects);
    // Null is checked apart from the list, because the helper's failure text dereferences the
    // object. The static_cast gives nullptr the pointer type that the template needs.
    EXPECT_EQ(QvGDIKindCast<TQvGDIFillObject>(static_cast<TQvGDIObject*>(nullptr)), nullptr);
}

} // namespace
