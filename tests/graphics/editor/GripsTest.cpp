// Grips by object kind, their hit test and their drag arithmetic.
#include "EditorFixture.h"

#include "graphics/editor/QvGDIGearGenerator.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIImagePath.h"

#include <cmath>

using Grips = EditorFixture;

namespace {

// Keeps list order, so one comparison checks the number, order and place of the grips.
std::vector<std::pair<double, double>> Points(const TQvGDIGrips& g) {
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < g.Count(); ++i)
        v.emplace_back(g.Items(i)->FX, g.Items(i)->FY);
    return v;
}

using P = std::vector<std::pair<double, double>>;

} // namespace

TEST_F(Grips, EachKindGetsItsGripsInOrder) {
    auto* r = Root()->AddRect(10, 20, 100, 50);
    sel.AddSingle(r);
    // Left to right, then top to bottom: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_EQ(Points(p.Grips()), (P{{10, 20}, {110, 20}, {10, 70}, {110, 70}}));
    r->SetPivotPoint(3, 4);
    // The pivot was set straight on the object, so the grips are rebuilt here; the pivot grip is
    // appended after the four corners.
    p.Grips().AddGrips();
    EXPECT_EQ(p.Grips().Count(), 5);
    EXPECT_EQ(p.Grips().Items(4)->Type_(), qggtPivot);

    sel.AddSingle(Root()->AddCircle(50, 50, 10));
    // Right, left, below, above, with y pointing down: 50 + 10 = 60 and 50 - 10 = 40.
    EXPECT_EQ(Points(p.Grips()), (P{{60, 50}, {40, 50}, {50, 60}, {50, 40}}));

    auto* path = Root()->AddPath();
    path->GetPath()->SetAsString("M 0 0 L 10 0 C 20 0 30 10 30 20 Z");
    sel.AddSingle(path);
    // The move and the line give one grip each, the curve three (two control points and its end),
    // the closing command none.
    EXPECT_EQ(Points(p.Grips()), (P{{0, 0}, {10, 0}, {20, 0}, {30, 10}, {30, 20}}));

    sel.AddSingle(Root()->AddPolygonNSides(0, 0, 10, 5));
    EXPECT_EQ(p.Grips().Count(), 5);

    // Groups, use elements and function plots have no handles (and raise nothing).
    for (TQvGDIObject* o : {static_cast<TQvGDIObject*>(Root()->AddGroup()),
                            static_cast<TQvGDIObject*>(Root()->AddUse()),
                            static_cast<TQvGDIObject*>(Root()->AddFunction())}) {
        sel.AddSingle(o);
        EXPECT_EQ(p.Grips().Count(), 0);
    }
    // Two entries in the selection give no grips, even when both are the same object, so a press
    // on the old corner (10, 20) hits nothing.
    sel.Add(std::vector<TQvGDIObject*>{r, r});
    EXPECT_EQ(p.Grips().Count(), 0);
    EXPECT_FALSE(p.Grips().Hit(10, 20, 1));
}

// The reach is 8 divided by the scale, edge included: 8 at scale 1, 4 at scale 2. The point (8,
// -8) is over 11 away in a straight line and still hits, which shows the area is a square and not
// a circle.
TEST_F(Grips, HitSquareKeepsItsPixelSizeAndTheFirstGripWins) {
    auto* r = Root()->AddRect(0, 0, 0, 0); // four grips on one point
    sel.AddSingle(r);
    EXPECT_EQ(p.Grips().HitTest(8, -8, 1), p.Grips().Items(0));
    EXPECT_EQ(p.Grips().HitTest(8.01, 0, 1), nullptr);
    EXPECT_NE(p.Grips().HitTest(4, 4, 2), nullptr);
    EXPECT_EQ(p.Grips().HitTest(4.01, 0, 2), nullptr);
    EXPECT_THROW(p.Grips().Items(4), std::out_of_range);
}

TEST_F(Grips, RectangleCornersResizeAndKeepAspectWithCtrl) {
    auto* r = Root()->AddRect(10, 20, 100, 50);
    sel.AddSingle(r);
    // Bottom right corner moved by (10, 5): 100 + 10 = 110 and 50 + 5 = 55, while the origin
    // stays.
    Drag(110, 70, 120, 75);
    EXPECT_EQ(r->Width()->GetAsFloat(), 110);
    EXPECT_EQ(r->Height()->GetAsFloat(), 55);
    EXPECT_EQ(r->X(0), 10);
    // The top left corner moves the origin and takes the same amount off the size, 110 - 10 = 100
    // and 55 - 5 = 50, so the opposite corner stays at (120, 75).
    Drag(10, 20, 20, 25);
    EXPECT_EQ(r->X(0), 20);
    EXPECT_EQ(r->Y(0), 25);
    EXPECT_EQ(r->Width()->GetAsFloat(), 100);
    EXPECT_EQ(r->Height()->GetAsFloat(), 50);
    const int steps = undo.Count();
    p.CursorDown(ssLeft, 20, 25, 20, 25, 1); // a press without a drag is no undo step
    p.CursorUp(ssLeft, 20, 25);
    EXPECT_EQ(undo.Count(), steps);
    // Aspect 2: 120 x 80 becomes 160 x 80, 120 x 40 becomes 120 x 60.
    Drag(120, 75, 140, 105, ssCtrl | ssLeft);
    EXPECT_EQ(r->Width()->GetAsFloat(), 160);
    EXPECT_EQ(r->Height()->GetAsFloat(), 80);
    r->Width()->SetAsFloat(100), r->Height()->SetAsFloat(50);
    // The size was set directly, so the grips are rebuilt to put the corner back at 20 + 100, 25 +
    // 50, where the next drag presses.
    p.Grips().AddGrips();
    Drag(120, 75, 140, 65, ssCtrl | ssLeft);
    EXPECT_EQ(r->Width()->GetAsFloat(), 120);
    EXPECT_EQ(r->Height()->GetAsFloat(), 60);
    // A flat rectangle has no aspect: the drag never divides by its height.
    r->Height()->SetAsFloat(0);
    // With no height the right-hand corners share the point (20 + 120, 25), which is where the
    // press below lands.
    p.Grips().AddGrips();
    Drag(140, 25, 150, 25, ssCtrl | ssLeft);
    EXPECT_EQ(r->Width()->GetAsFloat(), 130);
    EXPECT_EQ(r->Height()->GetAsFloat(), 0);
}

TEST_F(Grips, AnglesGrowClockwiseAndTheSweepGripStaysWhereReleased) {
    auto* arc = Root()->AddArc(0, 0, 10, 90, 90);
    TQvGDIGripAngle angle;
    angle.FAngle = arc->StartAngle();
    // With y pointing down, (0, 10) lies at 90 degrees, a quarter turn clockwise on the screen.
    // Angles run from 0 up towards 360, so (0, -10) reads 270 and not -90.
    for (auto [x, y, a] : {std::tuple{10.0, 0.0, 0.0},
                           {0.0, 10.0, 90.0},
                           {-10.0, 0.0, 180.0},
                           {0.0, -10.0, 270.0}}) {
        angle.Update(ssLeft, x, y);
        EXPECT_DOUBLE_EQ(arc->StartAngle()->GetAsFloat(), a);
    }
    arc->StartAngle()->SetAsFloat(90);
    TQvGDIGripAngleRel sweep;
    sweep.FAngle = arc->SweepAngle();
    // The sweep is measured from this value, so it has to be set along with the sweep itself. A
    // difference of zero, as in 90 - 90, counts as a whole turn.
    sweep.FStartAngle = arc->StartAngle();
    sweep.Update(ssLeft, 0, 10); // on the start direction: a full circle
    EXPECT_DOUBLE_EQ(arc->SweepAngle()->GetAsFloat(), 360);
    sweep.Update(ssLeft, -10, 0); // 90 degrees on, clockwise
    EXPECT_DOUBLE_EQ(arc->SweepAngle()->GetAsFloat(), 90);
    sel.AddSingle(arc);
    // The first grip of a selected arc is the one for its sweep; its position is taken from the
    // grip, so the press is sure to land on it.
    TQvGDIGrip* g = p.Grips().Items(0);
    ASSERT_EQ(g->Type_(), qggtAngleRel);
    Drag(g->FX, g->FY, 10, 0); // released at 0 degrees, 270 on from the start
    // The grip is fetched from the list again, so the check holds even if the drag replaced it.
    // Start 90 plus sweep 270 is 360 degrees, which is the point (10, 0) again.
    ASSERT_EQ(p.Grips().Items(0)->Type_(), qggtAngleRel);
    EXPECT_NEAR(p.Grips().Items(0)->FX, 10, 1e-9);
    EXPECT_NEAR(p.Grips().Items(0)->FY, 0, 1e-9);
}

TEST_F(Grips, RadiusGripMovesItsLinkedValues) {
    auto* c = Root()->AddCircle(0, 0, 10);
    auto* a = Root()->AddCircle(0, 0, 1);
    TQvGDIGripRadius g;
    g.FRadius = c->R();
    g.AddLinked(a->R(), 0.2);
    g.AddLinked(a->Fill()->Opacity(), 0.01);
    // The radius is the distance from the origin, the root of 60 * 60 + 80 * 80, which is 100.
    // Each linked value becomes that radius times its factor: 100 * 0.2 = 20 and 100 * 0.01 = 1.
    g.Update(ssLeft, 60, 80);
    EXPECT_DOUBLE_EQ(c->R()->GetAsFloat(), 100);
    EXPECT_DOUBLE_EQ(a->R()->GetAsFloat(), 20);
    EXPECT_DOUBLE_EQ(a->Fill()->Opacity()->GetAsFloat(), 1);
}

TEST_F(Grips, PathGripChangesOnlyItsPointAndUndoes) {
    auto* path = Root()->AddPath();
    path->GetPath()->SetAsString("M 0 0 C 10 0 20 10 20 20");
    sel.AddSingle(path);
    // Taken as the path writes itself, so the comparison after the undo does not depend on how the
    // input text was spaced.
    const std::string before = path->GetPath()->AsString();
    Drag(20, 10, 25, 15); // the second control point
    EXPECT_EQ(path->GetPath()->AsString(), "M 0 0 C 10 0 25 15 20 20");
    Type({"undo"});
    EXPECT_EQ(path->GetPath()->AsString(), before);
}

TEST(Gear, TwentyTeethAboutTheOriginWithThePitchCircle) {
    TQvGDIManager m;
    TQvGDIGroupObject* g = QvGDIGenerateGear(m.RootSVG(), 20, 50, false, 27);
    ASSERT_EQ(g->Count(), 2);
    auto* outline = dynamic_cast<TQvGDIPathObject*>(g->Items(0));
    auto* pitch = dynamic_cast<TQvGDICircleObject*>(g->Items(1));
    ASSERT_TRUE(outline && pitch);
    EXPECT_EQ(pitch->R()->GetAsFloat(), 50);
    EXPECT_EQ(pitch->Stroke()->Color()->Value(), 0xFF0000u);
    EXPECT_EQ(outline->Stroke()->Color()->Value(), 0x0000FFu);
    TQvGDIPath* path = outline->GetPath();
    EXPECT_EQ(path->Items(path->Count() - 1)->Command(), qgpctClose);
    int moves = 0;
    for (const auto& cmd : path->Commands()) {
        // Adds 1 for each move command; a single one means the teeth join into one closed outline.
        moves += cmd->Command() == qgpctMoveTo;
        // The closing command has no point to measure.
        if (!cmd->HasEndPoint()) continue;
        double x = 0, y = 0;
        cmd->XY(x, y);
        // The outline stays within 5 of the pitch radius 50; the small margin is for rounding.
        EXPECT_GE(std::hypot(x, y), 45 - 1e-9);
        EXPECT_LE(std::hypot(x, y), 55 + 1e-9);
    }
    EXPECT_EQ(moves, 1); // one figure of 20 teeth
    // Seven commands a tooth and one to close: 20 * 7 + 1 = 141.
    EXPECT_EQ(path->Count(), 20 * 7 + 1);
    // The last copy drawn is not turned: it starts at the root point of the first tooth.
    double x = 0, y = 0;
    // Command 133 opens the twentieth tooth. One tooth takes 360 / 20 = 18 degrees, and 4.5 is a
    // quarter of that.
    path->Items(7 * 19)->XY(x, y);
    EXPECT_NEAR(std::atan2(y, x) * 180 / M_PI, 4.5, 1e-9);
}

TEST(Gear, RotateTurnsByHalfAPitchAndManyTeethStayCheap) {
    TQvGDIManager m;
    auto* a =
        static_cast<TQvGDIPathObject*>(QvGDIGenerateGear(m.RootSVG(), 20, 50, false, 27)->Items(0));
    auto* b =
        static_cast<TQvGDIPathObject*>(QvGDIGenerateGear(m.RootSVG(), 20, 50, true, 27)->Items(0));
    double ax = 0, ay = 0, bx = 0, by = 0;
    a->GetPath()->Items(0)->XY(ax, ay);
    b->GetPath()->Items(0)->XY(bx, by);
    // Both outlines start at the same place on a tooth, so the difference in angle is the turn
    // alone: half of 360 / 20 is 9 degrees.
    EXPECT_NEAR(std::atan2(by, bx) - std::atan2(ay, ax), 9 * M_PI / 180, 1e-9);
    TQvGDIGroupObject* big = QvGDIGenerateGear(m.RootSVG(), 10000, 5000, false, 27);
    EXPECT_EQ(static_cast<TQvGDIPathObject*>(big->Items(0))->GetPath()->Count(), 10000 * 7 + 1);
    EXPECT_THROW(QvGDIGenerateGear(m.RootSVG(), 0, 50, false, 27), std::exception);
}

TEST(Gear, SmoothCurveControlPointsMatchTheTridiagonalSolution) {
    TQvGDIGearGenerator::TPoints knots{{0, 0}, {10, 10}, {20, 0}}, first, second;
    TQvGDIGearGenerator::GetCurveControlPoints(knots, first, second);
    // Three knots make two curve segments, each with one first and one second control point.
    ASSERT_EQ(first.size(), 2u);
    // x: right-hand sides (20, 50), diagonal (2, 3.5), ones beside it.
    EXPECT_NEAR(first[0].first, 10.0 / 3, 1e-5);
    EXPECT_NEAR(first[1].first, 40.0 / 3, 1e-5);
    // At an inner knot the second control point mirrors the next first one, 2 * 10 - 40/3. The
    // last has no successor and lies halfway between the end knot and its own first control point.
    EXPECT_NEAR(second[0].first, 20 - 40.0 / 3, 1e-5);
    EXPECT_NEAR(second[1].first, (20 + 40.0 / 3) / 2, 1e-5);
}

// The demonstration shapes of the generator, kept as tests: an involute gear of 4 teeth and a
// Bezier fitted through its points.
TEST(Gear, InvoluteDemonstrationGearIsSymmetricPerTooth) {
    TQvGDIGearGenerator::TPoints pts;
    TQvGDIGearGenerator::createGear(pts, 4, 1, 4, 20, false);
    // The Bezier check below reads point 15, so fewer than sixteen points must stop the test here.
    ASSERT_GE(pts.size(), 16u);
    ASSERT_EQ(pts.size() % 4, 0u);
    const size_t perTooth = pts.size() / 4;
    // These are diameters, 1.5 and 0.425, so the bounds below use half of each: 0.75 and 0.2125.
    const double Do = (4 + 2) / 4.0, Dr = (4 - 2.3) / 4.0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Takes back the scale of 400 and the offset of 200, so the gear is centred on the origin.
        const double x = (pts[i].first - 200) / 400, y = (pts[i].second - 200) / 400;
        EXPECT_GE(std::hypot(x, y), Dr / 2 - 1e-4) << i;
        EXPECT_LE(std::hypot(x, y), Do / 2 + 1e-4) << i;
        // Every tooth is the first turned by a quarter turn.
        if (i >= perTooth) {
            const double px = (pts[i - perTooth].first - 200) / 400;
            const double py = (pts[i - perTooth].second - 200) / 400;
            EXPECT_NEAR(x, py, 1e-4) << i; // a quarter turn counter-clockwise with y down
            EXPECT_NEAR(y, -px, 1e-4) << i;
        }
    }
    TQvGDIManager m;
    TQvGDIGearGenerator::MakeBezier(m.RootSVG(), pts);
    auto* path = static_cast<TQvGDIPathObject*>(m.RootSVG()->Last());
    ASSERT_EQ(path->GetPath()->Count(), 2);
    double x = 0, y = 0;
    path->GetPath()->Items(1)->XY(x, y);
    // The path ends at the sixteenth point, whatever the number of points passed in. The
    // comparison is made in float because the points are stored with that precision.
    EXPECT_FLOAT_EQ(float(x), pts[15].first);
}
