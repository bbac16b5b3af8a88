// The painter's filter chains: what an object's filter primitives become on the surface.
#include "PaintFixture.h"

#include "graphics/foundation/QvGDIEffects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvtest;
using ::testing::ElementsAre;

namespace {

// The chain the surface saw at BeginEffects: kinds, composite inputs (index; -1 the drawing,
// -2 not a composite), modes, the rectangle and the arithmetic coefficients.
struct TFiltered {
    TPainted P;
    std::vector<TQvGDIEffectType> Kinds;
    std::vector<int> In1, In2, Modes;
    std::vector<double> Rect, K;

    // The default shape is 200 by 100, unlike the 400 by 400 canvas, so a percentage taken from
    // the wrong box or the wrong side gives a different number.
    explicit TFiltered(const std::string& AFilter,
                       const std::string& AShape = "<rect width=\"200\" height=\"100\" "
                                                   "filter=\"url(#f)\"/>")
        : P(Svg("width=\"400\" height=\"400\"",
                "<filter id=\"f\">" + AFilter + "</filter>" + AShape)) {
        // Must be set before Paint, since the chain is read while painting runs. The callback
        // keeps this, so the object has to stay where it was built.
        P.Surface->OnEffects = [this](const TQvGDIEffects& AChain) { Read(AChain); };
        P.Paint(400, 400);
    }
    // Lists grow with each chain read, while Rect and K keep only the last vector found. A second
    // chain would therefore show up as extra entries in Kinds.
    void Read(const TQvGDIEffects& AChain) {
        // Finds an input by its address among the chain's own nodes, so a test can name it by
        // position.
        auto index = [&](const TQvGDIEffect* AIn) {
            for (int i = 0; i < AChain.Count(); ++i)
                if (AChain.GetItems(i) == AIn) return i;
            return -1;
        };
        for (int i = 0; i < AChain.Count(); ++i) {
            const TQvGDIEffect* e = AChain.GetItems(i);
            Kinds.push_back(e->Type_());
            auto* c = dynamic_cast<const TQvGDIEffectComposite*>(e);
            // Pushes an entry for non-composites too, which keeps In1 and In2 in step with Kinds.
            In1.push_back(c ? index(c->Input1()) : -2);
            In2.push_back(c ? index(c->Input2()) : -2);
            for (int k = 0; k < e->PropCount(); ++k) {
                const TQvGDIEffectProp* p = e->GetProps(k);
                if (auto* v = dynamic_cast<const TQvGDIEffectPropVector*>(p)) {
                    // Any vector that is not a rectangle lands in K, so K means coefficients only
                    // for chains with an arithmetic node.
                    auto& to = p->Type_() == qgeptRect ? Rect : K;
                    to = {v->X1(), v->Y1(), v->X2(), v->Y2()};
                } else if (auto* n = dynamic_cast<const TQvGDIEffectPropInteger*>(p);
                           n &&
                           (p->Type_() == qgeptCompositeMode || p->Type_() == qgeptBlendMode)) {
                    Modes.push_back(n->Value());
                }
            }
        }
    }
};

} // namespace

TEST(PaintFilters, CompositesFollowTheirOperatorAndNamedInputs) {
    TFiltered f("<feFlood flood-color=\"red\" result=\"fl\"/><feComposite operator=\"in\" "
                "in=\"SourceGraphic\" in2=\"fl\"/><feComposite operator=\"xor\" in2=\"fl\"/>");
    EXPECT_THAT(f.Kinds, ElementsAre(qgetFlood, qgetComposite, qgetComposite));
    EXPECT_THAT(f.In1, ElementsAre(-2, -1, 1)) << "no 'in': the result before it";
    // Both composites name the flood, and both point at node 0: a named result is shared, not
    // built again.
    EXPECT_THAT(f.In2, ElementsAre(-2, 0, 0));
    EXPECT_THAT(f.Modes, ElementsAre(3, 8)); // destination in, xor: 'in' is the destination
}

TEST(PaintFilters, ArithmeticTakesSvgDefaultsAndOneNode) {
    TFiltered f("<feFlood/><feComposite operator=\"arithmetic\" in2=\"SourceGraphic\" "
                "k2=\"0.3\"/>");
    EXPECT_THAT(f.Kinds, ElementsAre(qgetFlood, qgetArithmeticComposite));
    // Without an in attribute the first input is the flood before it. An index here instead of -2
    // also shows that the arithmetic node is a kind of composite.
    EXPECT_THAT(f.In1, ElementsAre(-2, 0));
    // Only k2 is given; k1, k3 and k4 fall back to 0.
    EXPECT_THAT(f.K, ElementsAre(0, 0.3, 0, 0));
}

TEST(PaintFilters, BlendModes) {
    EXPECT_THAT(TFiltered("<feBlend in2=\"SourceGraphic\"/>").Modes, ElementsAre(1));
    TFiltered screen("<feBlend mode=\"screen\" in=\"SourceGraphic\" in2=\"SourceGraphic\"/>");
    // The drawing is no node of its own, so naming it for both inputs leaves the blend alone in
    // the chain.
    EXPECT_THAT(screen.Kinds, ElementsAre(qgetBlend));
    EXPECT_THAT(screen.Modes, ElementsAre(qgepbmtScreen));
}

TEST(PaintFilters, OffsetFirstMovesTheDrawing) {
    TFiltered f("<feOffset dx=\"3\" dy=\"4\"/>");
    EXPECT_THAT(f.Kinds, ElementsAre(qget2DAffineTransform));
}

TEST(PaintFilters, RegionPercentagesReferToTheObjectAndAddACrop) {
    TFiltered f("<feGaussianBlur stdDeviation=\"4\" x=\"10%\" y=\"10%\" width=\"80%\" "
                "height=\"80%\"/>");
    EXPECT_THAT(f.Kinds, ElementsAre(qgetGaussianBlur, qgetCrop));
    // The edges come from the 200 by 100 shape: left 20 and top 10, then 20 + 160 = 180 and 10 +
    // 80 = 90. The rectangle holds right and bottom, not width and height.
    EXPECT_THAT(f.Rect, ElementsAre(20, 10, 180, 90));
}

TEST(PaintFilters, UnsupportedKindsAreReportedOnceAndTheObjectDrawnPlain) {
    TFiltered f("<feGaussianBlur stdDeviation=\"5\"/><feMerge><feMergeNode/></feMerge>",
                "<rect width=\"9\" height=\"9\" filter=\"url(#f)\"/><rect width=\"9\" "
                "height=\"9\" filter=\"url(#f)\"/>");
    // Two shapes share the filter, yet there is one message. The blur before the merge is dropped
    // as well: no chain is opened at all.
    EXPECT_EQ(f.P.Errors.size(), 1u);
    EXPECT_TRUE(f.P.Named("BeginEffects").empty());
    EXPECT_EQ(f.P.Named("FillRectangle").size(), 2u);
}

// A picture is a bitmap source in its region: the sides the file gives, the others those of
// the default region (bounds and a tenth of them round); one it cannot show is reported once.
TEST(PaintFilters, PicturesAreBitmapSourcesInTheirRegion) {
    TFiltered whole("<feImage href=\"missing.png\"/>");
    EXPECT_THAT(whole.Kinds, ElementsAre(qgetBitmapSource));
    // A tenth of 200 by 100 is 20 and 10 on each side, which gives -20, -10, 220, 110. The node
    // stays in the chain although the picture is missing.
    EXPECT_THAT(whole.Rect, ElementsAre(-20, -10, 220, 110));
    EXPECT_EQ(whole.P.Errors.size(), 1u);
    TFiltered partial("<feImage href=\"#nothing\" x=\"10\" width=\"50%\"/><feGaussianBlur/>");
    EXPECT_THAT(partial.Kinds, ElementsAre(qgetBitmapSource, qgetGaussianBlur));
    // The given x is 10 and half of 200 is 100, so the right edge is 110. The top and height are
    // the default -10 and 120, so the bottom is 110 too.
    EXPECT_THAT(partial.Rect, ElementsAre(10, -10, 110, 110));
}
