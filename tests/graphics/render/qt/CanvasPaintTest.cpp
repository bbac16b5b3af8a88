// Gradients, clipping, effects and bitmaps of the canvas back-end.
#include "CanvasFixture.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIBlur.h"
#include "graphics/render/qt/QvGDIClipPathFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "tests/graphics/render/conformance/ImageJudge.h"

#include <chrono>

namespace {

// A canvas that passes the painter's layer hints on, drops them (every layer whole) or shrinks
// them to a point (every layer drawn again), and counts the hints, the largest hinted area in
// device pixels and the layers drawn again.
class THintCountingFmx : public TQvGDIFmx {
public:
    using TQvGDIFmx::TQvGDIFmx;
    // Dropping returns before the base class is told, so the layer opens without a hint and
    // nothing is counted. Otherwise the box is put in order, shrunk if asked, measured in device
    // pixels through the current matrix and passed on still in user units. Largest is therefore
    // the area of the hint after shrinking.
    void HintEffects(double AX1, double AY1, double AX2, double AY2) override {
        if (Hinting == kDrop) return;
        ++Hints;
        QRectF box = QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2)).normalized();
        if (Hinting == kShrink) box = QRectF(box.center(), QSizeF(1, 1));
        const QRectF device = DrawingMatrix()->Get().mapRect(box);
        Largest = std::max(Largest, device.width() * device.height());
        TQvGDIFmx::HintEffects(box.left(), box.top(), box.right(), box.bottom());
    }
    // The base class decides whether a layer must be drawn again and reopens it; this only adds up
    // the true answers, and the caller must get the answer unchanged or it would not redraw.
    bool RetryEffects() override {
        const bool again = TQvGDIFmx::RetryEffects();
        Retries += again;
        return again;
    }
    // The values also index the image and count arrays of the hint test, so they must stay 0, 1
    // and 2.
    enum { kDrop, kKeep, kShrink } Hinting = kKeep;
    int Hints = 0, Retries = 0;
    double Largest = 0;
};

} // namespace

TEST_F(CanvasTest, LinearGradientKeepsStopOffsets) {
    auto* g = GDI->AddLinearGradient();
    g->X1 = 0;
    g->X2 = 1;
    g->AddStop(0xFF0000, 1, 0);
    g->AddStop(0x0000FF, 1, 1);
    GDI->ClearStroke();
    // The final true makes 0 and 1 fractions of the box; the radial test passes false and gives
    // its centre and radius in user units.
    GDI->SetGradient(0, 0, 200, 200, true, true);
    GDI->FillRectangle(0, 0, 200, 200);
    // Pixel 2 is about 1.25 % along the box, so red is still near 252; pixel 197 mirrors this for
    // blue, and the middle is half of 255.
    EXPECT_GT(At(2, 100).red(), 245);
    EXPECT_GT(At(197, 100).blue(), 245) << "the last stop lies at the box's end, not at 0.9";
    EXPECT_NEAR(At(100, 100).red(), 128, 4);
}

TEST_F(CanvasTest, GradientWithoutStopsPaintsNothingAndOneStopIsSolid) {
    GDI->AddLinearGradient();
    GDI->ClearStroke();
    GDI->SetGradient(0, 0, 200, 200, true, true);
    GDI->FillRectangle(0, 0, 200, 200);
    EXPECT_TRUE(IsWhite(100, 100));
    // The offset of 0.3 does not matter with a single stop: the probe near the corner is pure
    // green. The gradient is set again because the brush was made before the stop was added.
    GDI->Gradient()->AddStop(0x00FF00, 1, 0.3);
    GDI->SetGradient(0, 0, 200, 200, true, true);
    GDI->FillRectangle(0, 0, 200, 200);
    EXPECT_EQ(At(10, 10), QColor(Qt::green));
}

TEST_F(CanvasTest, RadialGradientHonoursFocalPointAndSpread) {
    auto* g = GDI->AddRadialGradient();
    g->CX = g->CY = 100;
    g->SetR(50);
    // The focal point is 40 left of the centre, inside the radius of 50. Along y = 100 the colours
    // therefore run over 90 pixels, from 60 to the rim at 150.
    g->FX = 60;
    g->FY = 100;
    g->AddStop(0xFFFFFF, 1, 0);
    g->AddStop(0x000000, 1, 0.5);
    g->AddStop(0x0000FF, 1, 1);
    g->SetSpread(1); // reflect
    GDI->ClearStroke();
    GDI->SetGradient(0, 0, 200, 200, true, false);
    GDI->FillRectangle(0, 0, 200, 200);
    EXPECT_GT(At(61, 100).lightness(), 220) << "the first stop sits at the focal point";
    EXPECT_LT(At(100, 100).lightness(), 200);
    EXPECT_GT(At(149, 100).blue(), 200);
    EXPECT_LT(At(149, 100).red(), 60);
    // x = 160 is 100 / 90 = 1.11 of the way and reflects to about 0.89, between black at 0.5 and
    // blue at 1, so blue falls to about 200. Without reflection it would stay at 255.
    EXPECT_LT(At(160, 100).blue(), At(149, 100).blue() + 1) << "reflected beyond the rim";
}

TEST_F(CanvasTest, GradientOpacityIsStopTimesFillOnce) {
    auto* g = GDI->AddLinearGradient();
    g->X2 = 1;
    g->AddStop(0x000000, 0.5, 0);
    g->AddStop(0x000000, 0.5, 1);
    GDI->ClearStroke();
    GDI->Brush()->SetOpacity(0.5);
    GDI->SetGradient(0, 0, 200, 200, true, true);
    GDI->FillRectangle(0, 0, 200, 200);
    // Black at 0.5 x 0.5 = 0.25 over white leaves 255 x 0.75 = 191. Counting the fill's opacity
    // twice would leave about 223.
    EXPECT_NEAR(At(100, 100).red(), 191, 3);
}

TEST_F(CanvasTest, NestedClipsIntersectAndAreRestored) {
    TQvGDIClipPathAbs* clip = GDI->ClipPath();
    // A clip is built in steps: BeginClip, then its shapes, then EndClipBitmap to put it in force
    // together with the clips already open. EndClipGeometry later lifts the newest one.
    clip->BeginClip();
    clip->AddRect(0, 0, 100, 100);
    clip->EndClipBitmap(false);
    clip->BeginClip();
    GDI->DrawingMatrix()->Translate(100, 100); // the clip's own transform, undone at the end
    clip->AddCircle(0, 0, 60);
    clip->EndClipBitmap(false);
    EXPECT_TRUE(GDI->DrawingMatrix()->Get().isIdentity());
    RedFill();
    GDI->FillRectangle(0, 0, 200, 200);
    // One call for each clip opened, or the blue square below would still be cut away.
    clip->EndClipGeometry();
    clip->EndClipGeometry();
    GDI->SetBrush(0x0000FF, 1);
    GDI->FillRectangle(190, 0, 200, 10);
    // The circle ends up at (100, 100) with radius 60. (80, 80) is in it and in the outer square;
    // (120, 120) is in the circle alone and (10, 10) in the square alone, so only the first is
    // painted.
    EXPECT_EQ(At(80, 80), QColor(Qt::red));
    EXPECT_TRUE(IsWhite(120, 120)) << "outside the outer clip";
    EXPECT_TRUE(IsWhite(10, 10)) << "outside the circle";
    EXPECT_TRUE(IsWhite(150, 50));
    EXPECT_EQ(At(195, 5), QColor(Qt::blue)) << "the clip ends with its object";
}

TEST_F(CanvasTest, EvenOddClipAndEmptyClip) {
    TQvGDIClipPathAbs* clip = GDI->ClipPath();
    TQvGDIPath ring;
    // Both squares run the same way round, so a non-zero rule would fill the hole. The true passed
    // to EndClipBitmap selects even-odd, which leaves the middle out.
    ring.SetAsString("M 0 0 H 200 V 200 H 0 Z M 50 50 H 150 V 150 H 50 Z");
    clip->BeginClip();
    clip->AddPath(&ring);
    clip->EndClipBitmap(true);
    RedFill();
    GDI->FillRectangle(0, 0, 200, 200);
    clip->EndClipGeometry();
    clip->BeginClip();
    // No shape was added between the two calls: the clip admits nothing, and the blue fill over
    // the whole canvas must leave the red ring as it was.
    clip->EndClipBitmap(false);
    GDI->SetBrush(0x0000FF, 1);
    GDI->FillRectangle(0, 0, 200, 200);
    clip->EndClipGeometry();
    EXPECT_TRUE(IsWhite(100, 100));
    EXPECT_EQ(At(20, 20), QColor(Qt::red)) << "an empty clip shows nothing";
}

TEST_F(CanvasTest, ClipRectanglesNest) {
    GDI->BeginClipRect(0, 0, 100, 200);
    // The two rectangles share x 50 to 100 and y 0 to 100. Both white probes lie in the first
    // rectangle only, so they would turn red if the second replaced it or were ignored.
    GDI->BeginClipRect(50, 0, 200, 100);
    RedFill();
    GDI->FillRectangle(0, 0, 200, 200);
    GDI->EndClipRect();
    GDI->EndClipRect();
    // Both rectangles are already lifted, so one more end is an error.
    EXPECT_THROW(GDI->EndClipRect(), std::runtime_error);
    EXPECT_EQ(At(75, 50), QColor(Qt::red));
    EXPECT_TRUE(IsWhite(25, 50));
    EXPECT_TRUE(IsWhite(75, 150));
}

TEST_F(CanvasTest, BlurSpreadsAndLayerCarriesTheMatrix) {
    GDI->DrawingMatrix()->Translate(50, 50);
    GDI->Effects()->AddGaussianBlur()->AddProp(qgeptStandardDeviation, 5.0);
    GDI->BeginEffects();
    RedFill();
    GDI->FillRectangle(20, 20, 80, 80); // device 70..130
    GDI->EndEffects();
    // Ending the layer uses up the chain; the next BeginEffects starts from an empty one.
    EXPECT_EQ(GDI->Effects()->Count(), 0);
    // The middle is 30 pixels, six deviations, from the nearest edge, so no white reaches it.
    EXPECT_EQ(At(100, 100), QColor(Qt::red));
    // At the edge about half the red is left, so green is near 120. The next probe is about 5.5
    // pixels out, a little over one deviation, where some red still shows.
    QColor edge = At(70, 100);
    EXPECT_GT(edge.green(), 80) << "the edge is soft";
    EXPECT_LT(edge.green(), 180);
    EXPECT_LT(At(64, 100).green(), 250) << "blur reaches beyond the shape";
    EXPECT_TRUE(IsWhite(40, 40));
}

// A layer over the bound of layer pixels takes no more than the bound, drawn and filtered at a
// lower resolution and stretched back over its area. By the conformance rule (at most 1 % of
// pixels off by more than 32) a blur looks as the full layer's does; a shadow and an opacity
// layer do at the layer's resolution (their shapes' hard edges are the layer's pixels). (The
// blur's crop, which cuts nothing, keeps its result from counting as smooth, so that the bound
// alone lowers the resolution.)
TEST_F(CanvasTest, ALayerOverTheBoundIsFilteredAtALowerResolution) {
    // The plus turns each lambda into a plain function pointer. Lambdas have types of their own,
    // and the list needs one common type.
    const auto chains = {
        +[](TQvGDIEffects* c) {
            c->AddGaussianBlur()->AddProp(qgeptStandardDeviation, 8.0);
            c->AddCrop()->AddProp(qgeptRect, -1000.0, -1000.0, 1000.0, 1000.0);
        },
        +[](TQvGDIEffects* c) {
            auto* e = c->AddShadow();
            e->AddProp(qgeptOffset, 25.0, 18.0);
            e->AddPropColor(qgeptColor, 0x0000FFu, 1.0);
            e->AddProp(qgeptStandardDeviation, 6.0);
        },
        +[](TQvGDIEffects* c) { c->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, 0.5); },
    };
    constexpr int kSide = 120;
    // The count of differing pixels becomes the failure text, so a failing run shows how far off
    // it was.
    const auto judge = [](const QImage& AExpected, const QImage& AActual) {
        QImage diff;
        const int differing = CountDiffering(AExpected, AActual, diff);
        return Passes(differing, AExpected) ? ::testing::AssertionSuccess()
                                            : ::testing::AssertionFailure() << differing;
    };
    int index = 0;
    for (auto chain : chains) {
        // Index 0 is the layer without the bound and index 1 the one held to 120 x 120 = 14400
        // pixels.
        QImage images[2];
        qint64 largest[2] = {};
        for (bool bounded : {false, true})
            images[bounded] = LayeredShapes(chain, largest[bounded], bounded ? kSide * kSide : 0);
        // The free layer has to be more than four times the bound, or the second run would not
        // show any reduction.
        EXPECT_GT(largest[0], 4 * kSide * kSide) << index;
        EXPECT_LE(largest[1], kSide * kSide) << index;
        // Only the blur has to agree pixel by pixel at canvas resolution; the other two chains
        // keep hard edges that the coarser layer turns into steps.
        if (index == 0) {
            EXPECT_TRUE(judge(images[0], images[1]));
        }
        // Averages the 400 wide canvas down to 120, about 3.3 pixels into one, so that steps no
        // larger than a layer pixel mostly even out before comparing.
        const auto reduce = [&](const QImage& AImage) {
            return AImage.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        EXPECT_TRUE(judge(reduce(images[0]), reduce(images[1]))) << index;
        // The circle's centre (80, 80), scaled by 2 and moved by (7, 3), is (167, 163), and the
        // bar stops at y = 123. This probe is inside the circle; a blank canvas in both runs would
        // otherwise pass.
        EXPECT_NE(images[1].pixel(167, 167), qRgb(255, 255, 255)) << index << ": the drawing shows";
        ++index;
    }
}

// A smooth result (blurs and colour steps) takes the pixels its least blur needs, KQvGDISoftPixels
// a standard deviation, and looks as the full-resolution layer does by the conformance rule; a
// result with sharp edges (a shadow under its object) keeps a pixel a canvas pixel.
TEST_F(CanvasTest, ASmoothResultTakesThePixelsItsBlurNeeds) {
    struct TCase {
        const char* Name;
        // When ASmooth is false the blur chains add a crop that cuts nothing but stops the result
        // from counting as smooth, which gives the full-resolution picture to compare with. The
        // shadow chain ignores the flag.
        void (*Chain)(TQvGDIEffects*, bool ASmooth);
        bool Smooth;
    };
    const TCase cases[] = {
        {"blur",
         [](TQvGDIEffects* c, bool ASmooth) {
             c->AddGaussianBlur()->AddProp(qgeptStandardDeviation, 8.0);
             if (!ASmooth) c->AddCrop()->AddProp(qgeptRect, -1000.0, -1000.0, 1000.0, 1000.0);
         },
         true},
        {"blur and saturation",
         [](TQvGDIEffects* c, bool ASmooth) {
             c->AddGaussianBlur()->AddProp(qgeptStandardDeviation, 6.0);
             c->AddSaturation()->AddProp(qgeptSaturation, 0.3);
             if (!ASmooth) c->AddCrop()->AddProp(qgeptRect, -1000.0, -1000.0, 1000.0, 1000.0);
         },
         true},
        {"shadow",
         [](TQvGDIEffects* c, bool) {
             auto* e = c->AddShadow();
             e->AddProp(qgeptOffset, 12.0, 9.0);
             e->AddPropColor(qgeptColor, 0x0000FFu, 1.0);
             e->AddProp(qgeptStandardDeviation, 8.0);
         },
         false},
    };
    for (const TCase& c : cases) {
        QImage images[2];
        qint64 largest[2] = {};
        for (bool smooth : {false, true}) // deviations of 12 and 16 pixels
            images[smooth] = LayeredShapes([&](TQvGDIEffects* AChain) { c.Chain(AChain, smooth); },
                                           largest[smooth]);
        // The reference layer must be near canvas size, or a small second layer would prove
        // nothing.
        EXPECT_GT(largest[0], 300 * 300) << c.Name;
        // Two layer pixels for a deviation of 12 make one layer pixel 6 canvas pixels wide, and
        // 400 / 6 is about 67 a side. A deviation of 16 needs only 50. The limit of 70 leaves room
        // for rounding up.
        if (c.Smooth) {
            // The layer of 400 x 400 canvas pixels at 2 pixels a deviation of 12 or more.
            EXPECT_LE(largest[1], 70 * 70) << c.Name;
            QImage diff;
            const int differing = CountDiffering(images[0], images[1], diff);
            EXPECT_TRUE(Passes(differing, images[0])) << c.Name << ": " << differing;
        } else {
            // Both runs had the same chain here, so any difference in size would mean that the
            // resolution was lowered for a result with sharp edges.
            EXPECT_EQ(largest[1], largest[0]) << c.Name;
        }
    }
}

TEST_F(CanvasTest, ShadowIsDrawnUnderTheObjectAtItsOffset) {
    auto* e = GDI->Effects()->AddShadow();
    e->AddProp(qgeptOffset, 10.0, 10.0);
    e->AddPropColor(qgeptColor, 0x000000u, 1.0);
    e->AddProp(qgeptStandardDeviation, 1.0);
    GDI->BeginEffects();
    RedFill();
    GDI->FillRectangle(50, 50, 100, 100);
    GDI->EndEffects();
    EXPECT_EQ(At(75, 75), QColor(Qt::red));
    // The shadow covers 60 to 110, so this point is past the object's edge at 100. It is 5
    // deviations inside the shadow, which makes it fully dark.
    EXPECT_TRUE(IsDark(105, 105));
    EXPECT_TRUE(IsWhite(45, 45));
}

// Under a clip the layer covers only the clip and the effect's reach; inside the clip the
// result is the pixels of the unclipped drawing, for effects that read far (the shadow's
// offset, a blur) and for a layer nested in another. Outside the clip nothing is drawn.
TEST_F(CanvasTest, AClippedLayerDrawsWhatTheWholeCanvasLayerDraws) {
    const auto chains = {
        +[](TQvGDIEffects* c) { c->AddGaussianBlur()->AddProp(qgeptStandardDeviation, 6.0); },
        +[](TQvGDIEffects* c) {
            // The offset makes the layer need pixels from outside the clip: the circle's left end
            // at x = 47 casts its shadow at 72, inside a clip that starts at 60. A layer cut to
            // the clip alone would lose it.
            auto* e = c->AddShadow();
            e->AddProp(qgeptOffset, 25.0, 18.0);
            e->AddPropColor(qgeptColor, 0x0000FFu, 1.0);
            e->AddProp(qgeptStandardDeviation, 3.0);
        },
        +[](TQvGDIEffects* c) { c->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, 0.5); },
    };
    const QRect clip(60, 40, 50, 70);
    for (auto chain : chains)
        for (bool nested : {false, true}) {
            QImage images[2];
            for (bool clipped : {false, true}) {
                Reset(200, 200);
                // Opened before the translation, so the clip is in canvas pixels like the
                // comparison below. QRect's right and bottom are the last pixels inside, 109 for
                // both here, while the call takes the edge after them, hence the added 1.
                if (clipped)
                    GDI->BeginClipRect(clip.left(), clip.top(), clip.right() + 1,
                                       clip.bottom() + 1);
                GDI->DrawingMatrix()->Translate(7, 3);
                chain(GDI->Effects());
                GDI->BeginEffects();
                RedFill();
                GDI->FillCircle(70, 60, 30);
                if (nested) {
                    // The inner layer opens while the outer one is still collecting, so its own
                    // bounds must allow for the outer effect's reach as well.
                    GDI->Effects()->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, 0.5);
                    GDI->BeginEffects();
                    GDI->SetBrush(0x00FF00, 1);
                    GDI->FillRectangle(80, 20, 140, 90);
                    GDI->EndEffects();
                }
                GDI->EndEffects();
                // The clip is lifted only after the outer layer has been put on the canvas, since
                // that is the moment the clip has to cut it.
                if (clipped) GDI->EndClipRect();
                End();
                images[clipped] = Image().copy();
            }
            int differ = 0, drawnOutside = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x) {
                    // Inside the clip the pixels must be identical, with no tolerance. Outside,
                    // anything but white counts as drawn, whatever the unclipped image has there.
                    const QRgb got = images[1].pixel(x, y);
                    if (clip.contains(x, y))
                        differ += got != images[0].pixel(x, y);
                    else
                        drawnOutside += got != qRgb(255, 255, 255);
                }
            EXPECT_EQ(differ, 0) << "nested " << nested;
            EXPECT_EQ(drawnOutside, 0) << "nested " << nested;
            // (85, 75) is about 14 from the moved circle's centre (77, 63) and inside the clip, so
            // two blank images cannot pass as equal.
            EXPECT_NE(images[0].pixel(85, 75), qRgb(255, 255, 255)) << "the drawing shows";
        }
}

// A layer kept to its hint draws what the whole-canvas layer draws. A drawing that goes beyond
// its hint (the hint too small, or a nested layer reaching past it) is drawn nothing of and
// opened again whole; drawn again, it gives the same pixels. In painted drawings the root
// group's opacity, uses placed through their transforms, a symbol sized by its use, a group's
// inherited stroke and markers reaching past a path's points hint layers that hold their
// drawing (nothing drawn again); hinted a point, each is drawn again with the same pixels.
TEST_F(CanvasTest, AHintedLayerDrawsWhatTheWholeCanvasLayerDraws) {
    const auto chains = {
        +[](TQvGDIEffects* c) { c->AddGaussianBlur()->AddProp(qgeptStandardDeviation, 6.0); },
        +[](TQvGDIEffects* c) {
            auto* e = c->AddShadow();
            e->AddProp(qgeptOffset, 25.0, 18.0);
            e->AddPropColor(qgeptColor, 0x0000FFu, 1.0);
            e->AddProp(qgeptStandardDeviation, 3.0);
        },
        +[](TQvGDIEffects* c) { c->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, 0.5); },
    };
    // These values index the image and retry arrays; kNone is the reference the other two are
    // compared with.
    enum { kNone, kExact, kSmall };
    // Draws, hinted or not, and draws again when the layer asks; counts the retries.
    const auto layer = [&](auto AChain, int AHint, const QRectF& ABox, auto ADraw, int& ARetries) {
        AChain(GDI->Effects());
        // The small hint is 4 x 4 starting at the middle of the box, far less than what is drawn.
        const QRectF hint = AHint == kExact ? ABox : QRectF(ABox.center(), QSizeF(4, 4));
        // The hint applies to the layer about to open, so it must come before BeginEffects.
        if (AHint != kNone) GDI->HintEffects(hint.left(), hint.top(), hint.right(), hint.bottom());
        GDI->BeginEffects();
        ADraw();
        GDI->EndEffects();
        // A true answer means that nothing was put on the canvas and that the layer is open again,
        // whole and with its effects. The drawing is therefore repeated and ended without a second
        // BeginEffects or another call to the chain; a BeginEffects here would leave one layer too
        // many open.
        if (GDI->RetryEffects()) {
            ++ARetries;
            ADraw();
            GDI->EndEffects();
        }
    };
    for (auto chain : chains)
        for (bool nested : {false, true}) {
            QImage images[3];
            int retries[3] = {};
            for (int hint : {kNone, kExact, kSmall}) {
                Reset(200, 200);
                GDI->DrawingMatrix()->Translate(7, 3);
                const auto inner = [&] {
                    GDI->SetBrush(0x00FF00, 1);
                    GDI->FillRectangle(80, 20, 140, 90);
                };
                // The outer drawing may be run twice, so it sets its own brush and opens its
                // nested layer afresh instead of relying on state from the first run.
                const auto outer = [&] {
                    RedFill();
                    GDI->FillCircle(70, 60, 30);
                    if (nested)
                        layer(
                            +[](TQvGDIEffects* c) {
                                c->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, 0.5);
                            },
                            hint, QRectF(80, 20, 60, 70), inner, retries[hint]);
                };
                // The box is exactly the circle, x 40 to 100 and y 30 to 90. The nested bar spans
                // x 80 to 140 and y 20 to 90, so it passes the right and top edges, and the outer
                // layer is drawn again once even with exact hints.
                layer(chain, hint, QRectF(40, 30, 60, 60), outer, retries[hint]);
                End();
                images[hint] = Image().copy();
            }
            for (int hint : {kExact, kSmall}) {
                int differ = 0;
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 200; ++x)
                        differ += images[hint].pixel(x, y) != images[kNone].pixel(x, y);
                EXPECT_EQ(differ, 0) << "hint " << hint << " nested " << nested;
            }
            EXPECT_EQ(retries[kNone], 0);
            // Hinted exactly, only an outer layer that a nested one reaches past is drawn again.
            EXPECT_EQ(retries[kExact], nested ? 1 : 0) << "nested " << nested;
            // A lower limit only: the nested layer can outgrow its hint again each time the outer
            // drawing is repeated.
            EXPECT_GE(retries[kSmall], 1) << "nested " << nested;
            EXPECT_NE(images[kNone].pixel(85, 75), qRgb(255, 255, 255)) << "the drawing shows";
        }
    const std::string defs =
        "<defs><filter id='b'><feGaussianBlur stdDeviation='3'/></filter>"
        "<g id='s'><rect width='30' height='20' fill='red' stroke='black' stroke-width='6'/>"
        "<circle cx='30' cy='20' r='8' fill='green'/></g>"
        "<symbol id='y' viewBox='0 0 10 10'><circle cx='5' cy='5' r='4' fill='blue' "
        "stroke='navy'/></symbol>"
        "<marker id='m' markerWidth='8' markerHeight='6' refX='1' refY='3' orient='auto'>"
        "<rect width='8' height='6' fill='magenta'/></marker></defs>";
    // Root is text added to the svg element's own attributes, so a case can put a view box or an
    // opacity on the root; Body is what goes inside.
    const struct {
        const char* Name;
        std::string Root, Body;
    } drawings[] = {
        {"root opacity through the view box", " viewBox='0 0 100 100' opacity='0.5'",
         "<rect x='10' y='12' width='20' height='15' fill='red' stroke='black' "
         "stroke-width='4'/><circle cx='40' cy='30' r='8' fill='blue'/>"},
        {"uses through their transforms", "",
         defs + "<use href='#s' x='30' y='20' transform='rotate(30 100 100) scale(1.2)' "
                "opacity='0.6'/><use href='#s' x='120' y='130' filter='url(#b)'/>"},
        {"a symbol sized by its use", "",
         defs + "<use href='#y' x='120' y='20' width='40' height='40' opacity='0.5' "
                "filter='url(#b)'/>"},
        {"a group's inherited stroke", "",
         "<g stroke='black' stroke-width='12' stroke-linejoin='miter' opacity='0.5'>"
         "<polygon points='40,40 90,50 45,60' fill='yellow'/><rect x='60' y='60' "
         "width='20' height='20' fill='red'/></g>"},
        {"markers past the points", "",
         defs + "<path d='M60 100 L110 100 L110 130' fill='none' stroke='black' "
                "stroke-width='4' marker-start='url(#m)' marker-mid='url(#m)' "
                "marker-end='url(#m)' filter='url(#b)'/>"},
    };
    for (const auto& d : drawings) {
        // The drawing is read once and painted three times from the same objects, so the runs
        // differ only in what happens to the hints.
        TQvGDIManager manager;
        TQvGDIReadSVG reader(&manager);
        ASSERT_TRUE(reader.LoadFromBytes("<svg xmlns='http://www.w3.org/2000/svg' "
                                         "xmlns:xlink='http://www.w3.org/1999/xlink' "
                                         "width='200' height='200'" +
                                         d.Root + ">" + d.Body + "</svg>"))
            << d.Name;
        using THint = decltype(THintCountingFmx::Hinting);
        QImage images[3];
        int hints[3] = {}, retries[3] = {};
        double largest = 0;
        for (THint hinting :
             {THintCountingFmx::kDrop, THintCountingFmx::kKeep, THintCountingFmx::kShrink}) {
            TQvGDIBitmap bitmap;
            bitmap.Bitmap() = QImage(200, 200, QImage::Format_ARGB32_Premultiplied);
            bitmap.Bitmap().fill(Qt::white);
            auto surface = TQvGDIAbstract::Create<THintCountingFmx>(&bitmap);
            surface->Hinting = hinting;
            TQvGDIPaintObjects(surface.get()).Paint(0, 0, 200, 200, &manager);
            hints[hinting] = surface->Hints, retries[hinting] = surface->Retries;
            // Taken from the run with true hints; in the shrinking run the boxes are points and
            // would say nothing about how tight the hints are.
            if (hinting == THintCountingFmx::kKeep) largest = surface->Largest;
            surface.reset(); // the image is complete once its surface is gone
            images[hinting] = bitmap.Bitmap().copy();
        }
        int drawn = 0, differ[3] = {};
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // The run without hints has whole-canvas layers and serves as the reference for
                // both others.
                const QRgb whole = images[THintCountingFmx::kDrop].pixel(x, y);
                drawn += whole != qRgb(255, 255, 255);
                for (int h : {THintCountingFmx::kKeep, THintCountingFmx::kShrink})
                    differ[h] += images[h].pixel(x, y) != whole;
            }
        // Guards against a drawing that paints nothing, which would make the three images equal
        // for the wrong reason.
        EXPECT_GT(drawn, 100) << d.Name;
        EXPECT_EQ(differ[THintCountingFmx::kKeep], 0) << d.Name;
        EXPECT_GE(hints[THintCountingFmx::kKeep], 1) << d.Name;
        EXPECT_EQ(retries[THintCountingFmx::kKeep], 0) << d.Name << ": a hint too small";
        // Hints as large as the canvas would pass the pixel comparison too. The limit, 16000 of
        // the 40000 pixels, makes sure they really narrow the layer.
        EXPECT_LT(largest, 0.4 * 200 * 200) << d.Name;
        // Drawn again whole after outgrowing a point, in the object's own paint again.
        EXPECT_EQ(differ[THintCountingFmx::kShrink], 0) << d.Name << " drawn again";
        // Without at least one repeat the equal pixels above would not have tested drawing again
        // at all.
        EXPECT_GE(retries[THintCountingFmx::kShrink], 1) << d.Name;
    }
}

TEST_F(CanvasTest, OtherEffectsDrawTheObjectUnchanged) {
    // No amount is set on the effect, and with its default the red must come through exactly.
    GDI->Effects()->AddSaturation();
    GDI->BeginEffects();
    RedFill();
    GDI->FillRectangle(50, 50, 100, 100);
    GDI->EndEffects();
    EXPECT_EQ(At(75, 75), QColor(Qt::red));
}

TEST(CanvasBlur, CostDoesNotGrowWithTheDeviation) {
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 190; y < 210; ++y)
        for (int x = 190; x < 210; ++x)
            img.setPixelColor(x, y, Qt::black);
    // The copies share pixels with img until written, so each blur gets its own and img stays as
    // the reference for the mass.
    QImage small = img, large = img;
    QvGDIBlur(small, 2, 2);
    QvGDIBlur(large, 60, 60);
    // The ink starts at x = 190, so the probe is 70 pixels away: little more than one deviation of
    // 60, but 35 deviations of 2.
    EXPECT_GT(qAlpha(large.pixel(120, 200)), 0);
    EXPECT_EQ(qAlpha(small.pixel(120, 200)), 0);
    // Mass is kept (up to rounding) as long as nothing leaves the image.
    auto mass = [](const QImage& i) {
        long s = 0;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                s += qAlpha(i.pixel(x, y));
        return s;
    };
    // Only the small blur is weighed, as the large one may spread past the image's border. The
    // mass is 400 pixels x 255 = 102000, so about 2000 may go to rounding.
    EXPECT_NEAR(double(mass(small)), double(mass(img)), mass(img) * 0.02);
}

TEST_F(CanvasTest, DrawBitmapStretchesWithOpacity) {
    TQvGDIBitmap bmp;
    bmp.Bitmap() = QImage(2, 2, QImage::Format_ARGB32);
    bmp.Bitmap().fill(Qt::blue);
    GDI->DrawBitmap(&bmp, 10, 10, 100, 50, 0.5);
    // Half blue over white leaves red at about 127, while blue stays at 255 because both colours
    // have it in full.
    EXPECT_NEAR(At(60, 35).red(), 127, 2);
    EXPECT_EQ(At(60, 35).blue(), 255);
    EXPECT_TRUE(IsWhite(60, 65));
}

TEST_F(CanvasTest, EffectsOffDrawsNormallyAndKeepsAnOuterLayerOpen) {
    GDI->Effects()->AddGaussianBlur()->AddProp(qgeptStandardDeviation, 4.0);
    GDI->BeginEffects();
    GDI->SetUseEffects(false);
    GDI->BeginEffects(); // opens nothing
    RedFill();
    GDI->FillRectangle(50, 50, 150, 150);
    GDI->EndEffects(); // must not close the outer layer
    // Effects come back on only after the inner pair is complete, so its BeginEffects and
    // EndEffects both run under the same setting.
    GDI->SetUseEffects(true);
    EXPECT_TRUE(IsWhite(100, 100)) << "still drawing into the outer layer";
    GDI->EndEffects(); // the blur was read when the layer opened
    EXPECT_EQ(At(100, 100), QColor(Qt::red));
    EXPECT_NE(At(50, 100), QColor(Qt::red)) << "the outer blur softened the edge";
}

TEST_F(CanvasTest, GammaTransferMakesTheLayerTranslucentOnce) {
    GDI->Effects()->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, 0.5);
    GDI->BeginEffects();
    RedFill();
    GDI->FillRectangle(0, 0, 120, 120);
    GDI->SetBrush(0x0000FF, 1);
    GDI->FillRectangle(80, 80, 200, 200);
    GDI->EndEffects();
    QColor overlap = At(100, 100);
    // Red and blue merge in the layer first, and the half opacity then falls on the result: blue
    // 255, red 127. Applied to each shape in turn it would let red through and leave blue near
    // 191.
    EXPECT_NEAR(overlap.blue(), 255, 2) << "the group is composited once: blue covers red";
    EXPECT_NEAR(overlap.red(), 127, 3);
    EXPECT_NEAR(At(40, 40).green(), 127, 3);
}

TEST_F(CanvasTest, LayersKeepThickStrokesAndText) {
    // An amplitude of 1 changes no pixel but still makes the drawing go through a layer, so
    // anything missing was lost by the layer.
    GDI->Effects()->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, 1.0);
    GDI->BeginEffects();
    BlackStroke(20);
    GDI->Line(50, 50, 150, 50);
    // BlackStroke cleared the brush, so a solid black one is set again for the text.
    GDI->Brush()->SetStyle(qgbsSolid);
    GDI->SetBrush(0, 1);
    GDI->Font()->SetValues("Arial", 20, false, false);
    GDI->TextOut_(20, 150, "Text");
    GDI->EndEffects();
    // The line is 20 wide about y = 50, so its ink starts at 40. Bounds taken from the end points
    // alone would cut off this row.
    EXPECT_TRUE(IsDark(100, 42)) << "the stroke's half width above the line";
    // Counts dark pixels in the area of the text and asks only for more than 20, because the exact
    // glyph shapes depend on the fonts installed.
    int ink = 0;
    for (int x = 20; x < 80; ++x)
        for (int y = 150; y < 175; ++y)
            ink += IsDark(x, y);
    EXPECT_GT(ink, 20) << "text outside the shapes' box is kept";
}
