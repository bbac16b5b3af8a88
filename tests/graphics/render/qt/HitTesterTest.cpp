// The hit tester over the canvas back-end: hit order, selection cycling, layers, only-tagged
// walks, transforms and use cycles.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/render/QvGDIPaintHitTest.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <QImage>
#include <gtest/gtest.h>

#include <set>

namespace {

// Runs the hit tester on small SVG drawings and checks which objects it reports at a point, in
// what order, and which one is selected. A test loads its drawing first, then Test walks it from
// the root svg and returns the number of hits, which Found lists in the tester's order. One tester
// serves the whole test, so selection, scale and the only-tagged setting carry over from one Test
// call to the next. Some tests rely on this to step through overlapping objects.
class HitTesterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One pixel is enough: the tests read hits, not pixels, and probe points such as (150,
        // 150) far outside it.
        Bitmap.Bitmap() = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        GDI = TQvGDIAbstract::Create<TQvGDIFmx>(&Bitmap);
        Hits = std::make_unique<TQvGDIPaintHitTest>(GDI.get());
    }
    void Load(const std::string& ABody) {
        TQvGDIReadSVG reader(&Drawing);
        // A failed ASSERT leaves only this helper, so the calling test still runs on with whatever
        // was loaded.
        ASSERT_TRUE(reader.LoadFromBytes(
            "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>" + ABody +
            "</svg>"));
    }
    TQvGDIObject* Obj(const std::string& AId) { return Drawing.Find(AId); }
    int Test(double AX, double AY, bool ARotate = false) {
        return Hits->HitTest(Drawing.RootSVG(), AX, AY, ARotate);
    }
    std::vector<TQvGDIObject*> Found() const {
        std::vector<TQvGDIObject*> list;
        for (int i = 0; i < Hits->Hits().Count(); ++i)
            list.push_back(Hits->Hits().Items(i)->Object_());
        return list;
    }

    // Members are destroyed in reverse order. Hits is built on GDI and GDI on Bitmap, so keep them
    // declared in this order.
    TQvGDIManager Drawing;
    TQvGDIBitmap Bitmap;
    std::unique_ptr<TQvGDIFmx> GDI;
    std::unique_ptr<TQvGDIPaintHitTest> Hits;
};

// A covers 10 to 60 and B 30 to 80 both ways, so (40, 40) lies in both and (70, 70) only in B.
constexpr const char* KTwoRects = "<rect id='A' x='10' y='10' width='50' height='50'/>"
                                  "<rect id='B' x='30' y='30' width='50' height='50'/>";

TEST_F(HitTesterTest, ObjectAtItsCentreIsHitAndOutsideNothing) {
    Load("<rect id='r' x='10' y='20' width='40' height='30'/><circle id='c' cx='150' cy='150' "
         "r='20'/><line id='l' x1='100' y1='10' x2='190' y2='10' stroke='black'/>");
    EXPECT_EQ(Test(30, 35), 1);
    EXPECT_EQ(Hits->FirstSelected(), Obj("r"));
    EXPECT_EQ(Test(150, 150), 1);
    EXPECT_EQ(Hits->FirstSelected(), Obj("c"));
    // The point is one unit below the line, while the default stroke width of 1 reaches only to
    // 10.5, so a thin line is hit from slightly beside it.
    EXPECT_EQ(Test(150, 11), 1);
    EXPECT_EQ(Hits->FirstSelected(), Obj("l"));
    EXPECT_EQ(Test(100, 100), 0);
    EXPECT_EQ(Hits->FirstSelected(), nullptr);
    // The corner of the circle's box is outside the circle.
    EXPECT_EQ(Test(132, 132), 0);
}

TEST_F(HitTesterTest, OverlappingObjectsCycleFromTopmostDown) {
    Load(KTwoRects);
    ASSERT_EQ(Test(40, 40), 2);
    // Hits are listed from the bottom up, in drawing order, and the selection starts at the last
    // entry, the topmost object.
    EXPECT_EQ(Found(), (std::vector<TQvGDIObject*>{Obj("A"), Obj("B")}));
    EXPECT_EQ(Hits->CurrSelected(), Obj("B"));
    // Rotation steps from B down to A, and the next call wraps round to B. It works only while the
    // same objects are found again.
    Test(40, 40, true);
    EXPECT_EQ(Hits->CurrSelected(), Obj("A"));
    Test(40, 40, true);
    EXPECT_EQ(Hits->CurrSelected(), Obj("B"));
    // Without rotation the selection stays.
    Test(40, 40, false);
    EXPECT_EQ(Hits->CurrSelected(), Obj("B"));
    // Another set of objects replaces the list.
    ASSERT_EQ(Test(70, 70, true), 1);
    EXPECT_EQ(Hits->CurrSelected(), Obj("B"));
}

TEST_F(HitTesterTest, ThreeCallsOnThreeObjectsReturnEachOnce) {
    Load("<rect id='a' x='0' y='0' width='100' height='100'/>"
         "<circle id='b' cx='50' cy='50' r='30'/>"
         "<ellipse id='c' cx='50' cy='50' rx='20' ry='10'/>");
    std::set<TQvGDIObject*> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Test(50, 50, true), 3);
        // The first call selects the topmost object and the next two step down. A set is compared
        // because only completeness matters here, not the order.
        seen.insert(Hits->CurrSelected());
    }
    EXPECT_EQ(seen, (std::set<TQvGDIObject*>{Obj("a"), Obj("b"), Obj("c")}));
}

TEST_F(HitTesterTest, GroupComesAfterItsChildrenAndLayersGiveNoHit) {
    Load("<g id='G'><rect id='R' x='10' y='10' width='20' height='20'/></g>");
    ASSERT_EQ(Test(15, 15), 2);
    EXPECT_EQ(Found(), (std::vector<TQvGDIObject*>{Obj("R"), Obj("G")}));
    // FirstSelected gives the last entry of the list, so a group wins over the child that was hit
    // inside it.
    EXPECT_EQ(Hits->FirstSelected(), Obj("G"));
    // A layer is still walked for its children but adds no entry of its own, so R becomes the
    // selection.
    static_cast<TQvGDIGroupObject*>(Obj("G"))->SetIsLayer(true);
    ASSERT_EQ(Test(15, 15), 1);
    EXPECT_EQ(Hits->FirstSelected(), Obj("R"));
}

TEST_F(HitTesterTest, OnlyTaggedTestsObjectsWithMouseEventsInsideGroups) {
    Load("<g id='G'><rect id='plain' x='10' y='10' width='20' height='20'/>"
         "<rect id='tagged' x='10' y='10' width='20' height='20'/></g>");
    Obj("tagged")->AddMouseEvents()->Down()->SetValue("lumLighten");
    Hits->SetOnlyTagged(true);
    // Both rects cover the point and G has no mouse events. A count of 1 shows that plain and G
    // are left out while the walk still enters G.
    ASSERT_EQ(Test(15, 15), 1);
    EXPECT_EQ(Hits->FirstSelected(), Obj("tagged"));
}

TEST_F(HitTesterTest, TransformsAndTheWalkScaleMoveTheGeometry) {
    Load("<rect id='t' x='0' y='0' width='10' height='10' transform='translate(100,50)'/>");
    EXPECT_EQ(Test(5, 5), 0);
    EXPECT_EQ(Test(105, 55), 1);
    Hits->SetScale(2);
    // Scale 2 also doubles the translation: the rect now covers 200 to 220 by 100 to 120. Had only
    // its size grown, (105, 55) would still hit.
    EXPECT_EQ(Test(105, 55), 0);
    EXPECT_EQ(Test(210, 110), 1);
}

TEST_F(HitTesterTest, UseHitsItsReferenceAndAUseShowingItselfStops) {
    Load("<defs><rect id='src' x='0' y='0' width='10' height='10'/></defs>"
         "<use id='u' href='#src' x='50' y='50'/>");
    // The use moves the rect to 50 to 60 both ways. The single hit is the referenced rect, with no
    // entry for the use.
    ASSERT_EQ(Test(55, 55), 1);
    EXPECT_EQ(Hits->FirstSelected()->Type(), qgotRect);
    // A use made in code that refers to itself through a group: the walk ends.
    auto* group = Drawing.RootSVG()->AddGroup();
    auto* self = group->AddUse();
    self->SetRefObj(self);
    // Endless recursion would exhaust the stack rather than throw, so the real check is that this
    // call returns.
    EXPECT_NO_THROW(Test(1, 1));
}

} // namespace

// The hit tester lays the drawing out first: a text never painted has its box, also one shown
// through a use, and one whose text the host replaces is as wide as the replacement.
TEST_F(HitTesterTest, TextsAreHitInTheirBoxBeforeAnyPaint) {
    Load("<defs><text id='d' x='0' y='0' font-size='20'>Used text</text></defs>"
         "<text id='t' x='10' y='50' font-size='20'>Hello world</text>"
         "<use id='u' x='10' y='150' href='#d'/>");
    auto* text = static_cast<TQvGDITextObject*>(Obj("t"));
    EXPECT_EQ(Test(60, 45), 1);
    EXPECT_EQ(Hits->FirstSelected(), text);
    // Nothing was painted, so this width can only come from the layout done by the hit test.
    EXPECT_GT(text->PWidth(), 60);
    EXPECT_EQ(Test(60, 145), 1);
    EXPECT_EQ(Hits->FirstSelected(), Obj("d"));
    // This is 170 units right of the text's start, past the end of "Hello world" but within the
    // longer replacement below.
    EXPECT_EQ(Test(180, 45), 0);
    // The earlier calls have already measured the text, so the hit after this also shows that the
    // next Test lays it out again with the replacement.
    Hits->OnGetText = [](void*, const std::string& AId, std::string& AText) {
        if (AId == "t") AText = "Hello world, and a good deal more";
    };
    EXPECT_EQ(Test(180, 45), 1);
}
