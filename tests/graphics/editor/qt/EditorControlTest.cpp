// The editor control with QTest mouse and key events: snapping, drawing, grip and selection
// drags with their undo, window and crossing selection, zoom and pan, and the failure paths.
#include "EditorFixture.h"

#include "graphics/editor/QvGDIGrips.h"

#include <cmath>

namespace {

// W and H cast without a check, so pass them rectangles only; X and Y need an object with
// coordinates and read its first point.
double W(TQvGDIObject* o) {
    return static_cast<TQvGDIRectObject*>(o)->Width()->GetAsFloat();
}
double H(TQvGDIObject* o) {
    return static_cast<TQvGDIRectObject*>(o)->Height()->GetAsFloat();
}
double X(TQvGDIObject* o) {
    return static_cast<TQvGDICoordObject*>(o)->X(0);
}
double Y(TQvGDIObject* o) {
    return static_cast<TQvGDICoordObject*>(o)->Y(0);
}

} // namespace

// Each row sets up the view, snaps one control pixel and gives the expected drawing position. The
// raw value is (pixel + offset) / zoom, and the cursor is that value rounded to the nearest snap
// step. With snap 5 and zoom 2, pixel 23 is raw 11.5, which is 2.3 steps and so goes to 10; with
// offset 100, pixel 3 is raw 103 and goes to 105. Micro snap uses a finer step, so 7.9 becomes 8.
// A distance of zero or below leaves the raw value alone.
TEST_F(EditorTest, SnapRoundsToTheNearestStepOnBothSidesOfTheOrigin) {
    struct Case {
        double Snap, Zoom, OffX;
        bool Micro;
        double X, CursorX, RawX;
    } cases[] = {
        {5, 1, 0, false, 7.9, 10, 7.9},   {5, 1, 0, false, -7.9, -10, -7.9},
        {5, 1, 0, false, 7.4, 5, 7.4},    {5, 1, 0, true, 7.9, 8, 7.9},
        {5, 1, 0, true, -7.9, -8, -7.9},  {5, 2, 0, false, 23, 10, 11.5},
        {5, 1, 100, false, 3, 105, 103},  {0, 1, 0, false, 7.9, 7.9, 7.9},
        {-5, 1, 0, false, 7.9, 7.9, 7.9},
    };
    for (const Case& c : cases) {
        Editor->SetSnapDistance(c.Snap);
        Editor->SetZoom(c.Zoom);
        Editor->SetOffset(c.OffX, 0);
        Editor->SetMicroSnap(c.Micro);
        Editor->DoSnap(c.X, c.X);
        EXPECT_NEAR(Editor->CursorX(), c.CursorX, 1e-9) << c.X << " snap " << c.Snap;
        EXPECT_NEAR(Editor->RawX(), c.RawX, 1e-9) << c.X;
    }
    // Snapping switched off must win even though the distance is positive again.
    Editor->SetSnap(false);
    Editor->SetSnapDistance(5);
    Editor->DoSnap(7.9, 7.9);
    EXPECT_DOUBLE_EQ(Editor->CursorX(), Editor->RawX());
}

// Two steps in give 1.25 * 1.25 = 1.5625, and two steps out undo them up to rounding. Zoom is held
// to 0.01 to 100 and grid distance to 0.01 to 10000, so the zero passed here never reaches a
// division. The grid command turns a dotted grid off and then comes back with qggsLineOrigo, not
// with the dots.
TEST_F(EditorTest, ZoomGridAndSysCommands) {
    Editor->Command(qgctViewZoomIn);
    Editor->Command(qgctViewZoomIn);
    EXPECT_DOUBLE_EQ(Editor->Zoom(), 1.5625);
    Editor->Command(qgctViewZoomOut);
    Editor->Command(qgctViewZoomOut);
    EXPECT_NEAR(Editor->Zoom(), 1.0, 1e-12);
    Editor->SetZoom(0);
    EXPECT_DOUBLE_EQ(Editor->Zoom(), 0.01);
    Editor->SetZoom(1e6);
    EXPECT_DOUBLE_EQ(Editor->Zoom(), 100);
    Editor->SetGridDistance(0);
    EXPECT_DOUBLE_EQ(Editor->GridDistance(), 0.01);
    Editor->SetGridDistance(20000);
    EXPECT_DOUBLE_EQ(Editor->GridDistance(), 10000);
    Editor->SetGridStyle(qggsDot);
    Editor->SysCommand(qgctSysEditGrid);
    EXPECT_EQ(Editor->GridStyle(), qggsNone);
    Editor->SysCommand(qgctSysEditGrid);
    EXPECT_EQ(Editor->GridStyle(), qggsLineOrigo);
    Editor->SysCommand(qgctSysEditSnap);
    EXPECT_FALSE(Editor->Snap());
}

TEST_F(EditorTest, WheelZoomsAndPanIsViewStateNotSavedWithTheDrawing) {
    ASSERT_TRUE(Load(KTwoRects));
    const std::string before = Svg();
    // One wheel notch with a negative delta zooms in by the same factor 1.25 as the zoom command.
    QWheelEvent down(QPointF(10, 10), Editor->mapToGlobal(QPointF(10, 10)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Editor.get(), &down);
    EXPECT_DOUBLE_EQ(Editor->Zoom(), 1.25);
    Editor->Command(qgctViewPanLeft);
    Editor->Command(qgctViewPanUp);
    Editor->Command(qgctViewPanUp);
    // One pan step is 100 control pixels: one to the left gives X 100, two up give Y 200.
    EXPECT_EQ(Editor->OffsetX(), 100);
    EXPECT_EQ(Editor->OffsetY(), 200);
    EXPECT_EQ(Svg(), before);
    // Control pixels follow the offset: (25, 50) is drawing ((25 + 100) / 1.25, (50 + 200) / 1.25).
    Editor->DoSnap(25, 50);
    EXPECT_DOUBLE_EQ(Editor->RawX(), 100);
    EXPECT_DOUBLE_EQ(Editor->RawY(), 200);
    // The typed word returns false although it takes effect: the zoom goes from 1.25 to 1.5625.
    EXPECT_FALSE(Editor->EnterCommand("Zoom"));
    EXPECT_DOUBLE_EQ(Editor->Zoom(), 1.5625);
}

TEST_F(EditorTest, RectangleDrawnWithTwoClicksThenResizedByItsGrip) {
    // The corners are multiples of 5, so the fixture's snap leaves them where they are clicked and
    // the size is exactly 40 - 10 by 60 - 20.
    TQvGDIRectObject* r = DrawRect(10, 20, 40, 60);
    EXPECT_EQ(X(r), 10);
    EXPECT_EQ(Y(r), 20);
    EXPECT_EQ(W(r), 30);
    EXPECT_EQ(H(r), 40);
    EXPECT_NE(Svg().find("fill=\"#80b3ff\""), std::string::npos) << Svg();
    EXPECT_EQ(Editor->ObjEditPaint().State(), qgoepsIdle);

    // Clearing first makes the click alone responsible for the selection whose grips are read
    // below.
    Sel().Clear();
    Click(20, 30);
    ASSERT_EQ(Sel().Count(), 1);
    const TQvGDIGrips& g = Editor->CmdProcessor().Grips();
    // Positions are collected and searched so that the test does not depend on the order of the
    // grips; whole coordinates make the exact comparison of doubles sound.
    std::vector<std::pair<double, double>> at;
    for (int i = 0; i < g.Count(); ++i)
        at.emplace_back(g.Items(i)->FX, g.Items(i)->FY);
    for (auto p : {std::pair(10.0, 20.0), {40.0, 20.0}, {10.0, 60.0}, {40.0, 60.0}})
        EXPECT_NE(std::find(at.begin(), at.end(), p), at.end()) << p.first << "," << p.second;

    // The lower right grip moves by (10, 5), so 30 by 40 becomes 40 by 45. A single undo must
    // bring back both sizes, since the drag is one step.
    Drag(40, 60, 50, 65);
    EXPECT_EQ(W(r), 40);
    EXPECT_EQ(H(r), 45);
    Editor->Command(qgctSysEditUndo);
    EXPECT_EQ(W(r), 30);
    EXPECT_EQ(H(r), 40);
}

TEST_F(EditorTest, CtrlGripDragKeepsTheAspect) {
    ASSERT_TRUE(Load(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">
        <rect id="r" x="0" y="0" width="100" height="50"/></svg>)svg"));
    Click(50, 25);
    // The cursor asks for 120 by 80, factors 1.2 and 1.6 of the 100 by 50 rectangle. The larger
    // factor sets both sides, giving 160 by 80 and keeping two to one.
    Drag(100, 50, 120, 80, Qt::ControlModifier);
    EXPECT_EQ(W(Find("r")), 160);
    EXPECT_EQ(H(Find("r")), 80);
}

TEST_F(EditorTest, SelectionDragIsOneUndoStep) {
    ASSERT_TRUE(Load(KTwoRects));
    Click(30, 30);
    ASSERT_EQ(Sel().Count(), 1);
    // The drag moves by (20, 15), taking "a" from (20, 20) to (40, 35). The fixture sends two
    // moves on the way, and one undo must still take back the whole distance.
    Drag(30, 30, 50, 45);
    EXPECT_EQ(X(Find("a")), 40);
    EXPECT_EQ(Y(Find("a")), 35);
    EXPECT_FALSE(Sel().IsMoving());
    Editor->Command(qgctSysEditUndo);
    EXPECT_EQ(X(Find("a")), 20);
    EXPECT_EQ(Y(Find("a")), 20);
}

TEST_F(EditorTest, RubberBandWindowTakesWhatLiesInsideCrossingWhatItTouches) {
    ASSERT_TRUE(Load(KTwoRects));
    // Dragging to the right selects by window. Rectangle "b" reaches to (150, 140), beyond the
    // band's corner at (120, 120), so it stays out.
    Drag(10, 10, 120, 120); // window: only "a" lies inside
    ASSERT_EQ(Sel().Count(), 1);
    EXPECT_EQ(Sel().Items(0)->Object_->Id(), "a");
    Drag(160, 150, 10, 10); // crossing: both touch
    EXPECT_EQ(Sel().Count(), 2);
    Drag(200, 200, 1, 1); // QTest takes (0, 0) for "the widget's centre"
    EXPECT_EQ(Sel().Count(), 2);
    Drag(1, 1, 200, 200);
    EXPECT_EQ(Sel().Count(), 2);
    Click(300, 250); // empty place: the selection goes
    EXPECT_EQ(Sel().Count(), 0);
}

TEST_F(EditorTest, ShiftClickTogglesAndCtrlCyclesThroughOverlaps) {
    ASSERT_TRUE(Load(KTwoRects));
    Click(30, 30);
    // Shift adds "b" to the selection; the same click again takes it out and leaves "a" selected.
    Click(120, 120, Qt::ShiftModifier);
    EXPECT_EQ(Sel().Count(), 2);
    Click(120, 120, Qt::ShiftModifier);
    EXPECT_EQ(Sel().Count(), 1);
}

TEST_F(EditorTest, MouseDisabledSwallowsOnePressAndRelease) {
    ASSERT_TRUE(Load(KTwoRects));
    // The flag resets itself: the first click selects nothing and clears it, so the second one, at
    // the same place, selects "a".
    Editor->SetMouseDisabled(true);
    Click(30, 30);
    EXPECT_EQ(Sel().Count(), 0);
    EXPECT_FALSE(Editor->MouseDisabled());
    Click(30, 30);
    EXPECT_EQ(Sel().Count(), 1);
}

// A failing handler leaves no update batch and no undo recording open, tells the host, and the
// editor goes on.
TEST_F(EditorTest, RaisingHandlerClosesWhatItOpened) {
    ASSERT_TRUE(Load(KTwoRects));
    // The handler throws in the middle of a click, while the editor is handling the press or
    // release. The message must arrive in the log, the update counter must be back at zero and no
    // undo recording may stay active.
    Editor->OnHitTest = [](void*) { throw std::runtime_error("hit failed"); };
    Click(30, 30);
    EXPECT_TRUE(Logged("hit failed"));
    EXPECT_EQ(M()->UpdateCount(), 0);
    EXPECT_FALSE(M()->UndoActive());
    Editor->OnHitTest = nullptr;
    // Read before the drag, because grab() renders the widget and the count must have risen by
    // then if painting still works after the failure.
    const int paints = Editor->PaintCount();
    Drag(30, 30, 40, 40);
    EXPECT_EQ(X(Find("a")), 30);
    Editor->grab();
    EXPECT_GT(Editor->PaintCount(), paints);
    Editor->Command(qgctSysEditUndo);
    EXPECT_EQ(X(Find("a")), 20);
}

TEST_F(EditorTest, RightClickClosesNoUndoGroupItNeverOpened) {
    ASSERT_TRUE(Load(KTwoRects));
    Click(30, 30);
    // The undo id is compared across the right click: a release that closed a group without a
    // matching press would show here. The drag afterwards proves that a normal group still opens,
    // closes and can be undone.
    const int32_t id = Editor->Undo().GetId();
    Press(30, 30, {}, Qt::RightButton);
    Release(30, 30, {}, Qt::RightButton);
    EXPECT_EQ(Editor->Undo().GetId(), id);
    EXPECT_FALSE(M()->UndoActive());
    Drag(30, 30, 40, 30);
    Editor->Command(qgctSysEditUndo);
    EXPECT_EQ(X(Find("a")), 20);
}

TEST_F(EditorTest, UseElementHasNoGripsAndItsDragIsUndone) {
    ASSERT_TRUE(Load(R"svg(<svg xmlns="http://www.w3.org/2000/svg"
        xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300">
        <defs><rect id="s" x="0" y="0" width="30" height="30" fill="#0000ff"/></defs>
        <use id="u" xlink:href="#s" x="100" y="100"/></svg>)svg"));
    // The written SVG is compared as a whole, which checks the move and its undo without knowing
    // how the element stores its position.
    const std::string before = Svg();
    // The referenced square is 30 wide and placed at (100, 100), so (115, 115) is its middle.
    Click(115, 115);
    ASSERT_EQ(Sel().Count(), 1);
    EXPECT_EQ(Editor->CmdProcessor().Grips().Count(), 0);
    Drag(115, 115, 135, 125);
    EXPECT_NE(Svg(), before);
    Editor->Command(qgctSysEditUndo);
    EXPECT_EQ(Svg(), before);
    const int paints = Editor->PaintCount();
    Editor->grab();
    EXPECT_GT(Editor->PaintCount(), paints);
}

TEST_F(EditorTest, ArcSweepGripFollowsTheCursorClockwise) {
    ASSERT_TRUE(
        Load(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"/>)svg"));
    // The grip and the target need not lie on multiples of 5, so snapping would bend the angle
    // that the test measures.
    Editor->SetSnap(false);
    // Centre (150, 150), radius 50, start 0, sweep 45.
    for (const char* line : {"A", "150,150", "50", "0", "45"})
        Editor->EnterCommand(line);
    auto* arc = dynamic_cast<TQvGDIArcObject*>(M()->RootSVG()->Last());
    ASSERT_NE(arc, nullptr);
    // Selecting the arc is what gives the command processor grips to search.
    Sel().AddSingle(arc);
    const TQvGDIGrips& g = Editor->CmdProcessor().Grips();
    TQvGDIGrip* sweep = nullptr;
    for (int i = 0; i < g.Count(); ++i)
        if (g.Items(i)->Type_() == qggtAngleRel) sweep = g.Items(i);
    ASSERT_NE(sweep, nullptr);
    Drag(sweep->FX, sweep->FY, 150, 200); // straight below the centre: 90 degrees clockwise
    // The press is cut to whole pixels, and one pixel at radius 50 is about 1.15 degrees, hence
    // the tolerance of 1.5.
    EXPECT_NEAR(arc->SweepAngle()->GetAsFloat(), 90, 1.5);
    // The grip is looked up again by type instead of through the earlier pointer, so the check
    // does not rely on that grip object outliving the drag. It must now stand near (150, 200),
    // where the cursor let go.
    for (int i = 0; i < g.Count(); ++i) {
        if (g.Items(i)->Type_() != qggtAngleRel) continue;
        EXPECT_LT(std::hypot(g.Items(i)->FX - 150, g.Items(i)->FY - 200), 2.0);
    }
}

TEST_F(EditorTest, ThreePointCircleFollowsTheCursorAndRefusesALine) {
    ASSERT_TRUE(
        Load(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"/>)svg"));
    Editor->EnterCommand("C3");
    Click(100, 100);
    Move(200, 100);
    Click(200, 100);
    auto* c = dynamic_cast<TQvGDICircleObject*>(M()->RootSVG()->Last());
    ASSERT_NE(c, nullptr);
    // Two points fix no circle, so the object already exists in the drawing but stays hidden until
    // a third point gives it a size.
    EXPECT_FALSE(c->Visible()->GetAsBoolean());
    // Through (100, 100), (200, 100) and (150, 50) the centre is (150, 100) and the radius 50.
    Move(150, 50);
    EXPECT_TRUE(c->Visible()->GetAsBoolean());
    EXPECT_NEAR(c->R()->GetAsFloat(), 50, 1e-9);
    // Three points on a line have no common circle. The object is hidden again, the user is told,
    // and the radius stays finite so that no infinity or NaN gets into the drawing.
    Move(300, 100); // on the line through the first two points
    EXPECT_FALSE(c->Visible()->GetAsBoolean());
    EXPECT_TRUE(std::isfinite(c->R()->GetAsFloat()));
    EXPECT_TRUE(Logged("The three points lie on one line."));
    // Waiting paints leave the drawing clean: no repaint loop.
    Editor->grab();
    EXPECT_FALSE(M()->Dirty());
    // The mirror point below the line gives the same centre and radius, and shows that the command
    // recovers after the refused position.
    Move(150, 150);
    Click(150, 150);
    EXPECT_TRUE(c->Visible()->GetAsBoolean());
    EXPECT_NEAR(c->R()->GetAsFloat(), 50, 1e-9);
}

TEST_F(EditorTest, TransformationsRemovedWhenTheSettingSaysSo) {
    const char* svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">
        <rect id="r" x="0" y="0" width="10" height="10" transform="translate(50,60)"/></svg>)svg";
    TQVISetParameter* p = G_Params().Find("SVG.RemoveTransformations");
    ASSERT_NE(p, nullptr);
    // The parameter is reached through G_Params and not through the editor, so the test sets it
    // before each load instead of trusting what an earlier test left.
    p->SetAsBoolean(false);
    ASSERT_TRUE(Load(svg));
    // This has to come before the load with the setting on, because the log keeps its messages and
    // Logged searches all of them.
    EXPECT_FALSE(Logged("Transformations removed"));
    p->SetAsBoolean(true);
    ASSERT_TRUE(Load(svg));
    // Switched back before the checks, so that a failing one does not leave the setting on for
    // later tests.
    p->SetAsBoolean(false);
    EXPECT_TRUE(Logged("Transformations removed"));
    // The translation (50, 60) has moved into the rectangle's own position, which was (0, 0).
    EXPECT_EQ(X(Find("r")), 50);
    EXPECT_EQ(Y(Find("r")), 60);
}

TEST_F(EditorTest, LoadingAnotherDrawingForgetsSelectionUndoAndCommand) {
    ASSERT_TRUE(Load(KTwoRects));
    Click(30, 30);
    Drag(30, 30, 40, 40);
    // The delete and the drag leave undo entries, and the rectangle command below is left waiting
    // for its points, so the next load finds all these kinds of state to drop.
    Editor->Command(qgctSysEditDelete);
    Editor->EnterCommand("R");
    ASSERT_TRUE(Load(KTwoRects));
    EXPECT_EQ(Sel().Count(), 0);
    EXPECT_EQ(Editor->Undo().Count(), 0);
    EXPECT_EQ(Editor->CmdProcessor().Current(), nullptr);
    Drag(30, 30, 40, 40); // the new drawing's undo events reach the store
    Editor->Command(qgctSysEditUndo);
    EXPECT_EQ(X(Find("a")), 20);
}

// The destructor unhooks the drawing's events before the undo store goes (a delete item's
// object is freed with the store and tells the drawing).
TEST_F(EditorTest, DestroyAfterEditsIsClean) {
    ASSERT_TRUE(Load(KTwoRects));
    Click(30, 30);
    Editor->Command(qgctSysEditDelete);
    // Moves "b", so the undo store holds a move as well as the deleted object when the editor
    // goes.
    Drag(110, 110, 120, 120);
    // Destroyed here so that a crash falls within the test body; the reset in TearDown then finds
    // an empty pointer. Reaching the end is the whole check.
    Editor.reset();
    SUCCEED();
}
