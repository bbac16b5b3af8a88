// The command processor with its table, steps and messages, driven as the command line does.
#include "EditorFixture.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIImagePath.h"

#include <cmath>

using Commands = EditorFixture;

TEST_F(Commands, HelpListsEveryCommandByNameWithPaddedHeads) {
    Type({"?"});
    // The count covers the whole log, so a command added to the table or one more message line
    // means changing this number.
    ASSERT_EQ(log.size(), 57u);
    EXPECT_EQ(log[0].substr(0, 5), "Arc, ");
    EXPECT_EQ(log[1].substr(0, 6), "Arc2, ");
    EXPECT_EQ(log[2].substr(0, 10), "ArcScale, ");
    // The head has 8 characters and the padding 10, so the description starts after 18 columns.
    EXPECT_TRUE(Logged("Help, ?:" + std::string(10, ' ') + "Available commands"));
    // Lookup ignores case and surrounding blanks, and takes a short alias as well as the full
    // name.
    EXPECT_EQ(p.Find("  LINE  ")->Type_(), qgctInsertLine);
    EXPECT_EQ(p.Find("l")->Type_(), qgctInsertLine);
    EXPECT_EQ(p.Find("CTB")->Type_(), qgctInsertCtrlButton);
    EXPECT_EQ(p.Find("R")->Type_(), qgctInsertRect);
    EXPECT_EQ(p.Find("M")->Type_(), qgctEditMirror);
}

TEST_F(Commands, TypedRectangleGetsDefaultColoursAndFollowsItsCornerGrip) {
    // The second answer is a size and not the opposite corner: 30,40 from 10,20 puts the far
    // corner at 40,60.
    Type({"R", "10,20", "30,40"});
    EXPECT_EQ(log, (std::vector<std::string>{"----- Rectangle -----", "Enter first corner <X>,<Y>",
                                             "Enter width and height <Width>,<Height>",
                                             "Enter command"}));
    ASSERT_EQ(Root()->Count(), 1);
    auto* r = static_cast<TQvGDIRectObject*>(Root()->Items(0));
    EXPECT_EQ(r->X(0), 10);
    EXPECT_EQ(r->Y(0), 20);
    EXPECT_EQ(r->Width()->GetAsFloat(), 30);
    EXPECT_EQ(r->Height()->GetAsFloat(), 40);
    EXPECT_EQ(r->Fill()->Color()->Value(), 0x80B3FFu);
    EXPECT_EQ(r->Stroke()->Color()->Value(), 0u);
    EXPECT_EQ(sel.Count(), 1);
    // The drag has to start exactly on the far corner, 10 + 30 and 20 + 40. It moves by 10 and 5,
    // which makes the size 40 by 45 while the first corner stays put.
    Drag(40, 60, 50, 65);
    EXPECT_EQ(r->Width()->GetAsFloat(), 40);
    EXPECT_EQ(r->Height()->GetAsFloat(), 45);
    EXPECT_EQ(r->X(0), 10);
}

TEST_F(Commands, MouseDrawnRectangleFollowsOnlyMoves) {
    Type({"R"});
    Click(10, 20);
    // The move sets the size, 40 - 10 by 60 - 20, and the click after it merely accepts it. The
    // second half of the test leaves the move out and gets width 0.
    MoveTo(40, 60);
    Click(40, 60);
    auto* r = static_cast<TQvGDIRectObject*>(Root()->Items(0));
    EXPECT_EQ(r->Width()->GetAsFloat(), 30);
    EXPECT_EQ(r->Height()->GetAsFloat(), 40);
    Type({"R"});
    Click(10, 20);
    Click(40, 60); // no move in between: the size step stayed at the first click
    r = static_cast<TQvGDIRectObject*>(Root()->Items(1));
    EXPECT_EQ(r->Width()->GetAsFloat(), 0);
}

// The answers go one after another to the same running Line command, so a refusal that advanced
// the step would show in the index check. "nan" and "inf" are covered because the standard number
// parsers accept those words, while 2e9 is a proper number that fails on range alone.
TEST_F(Commands, RefusedAnswersSayWhyAndKeepTheStep) {
    struct Case {
        const char* Answer;
        const char* Message;
    } cases[] = {{"10", "2 value(s) expected."},
                 {"10,x", "x is not a number."},
                 {"nan,3", "nan is not a number."},
                 {"inf 3", "inf is not a number."},
                 {"2e9,0", "Value must be between -1000000000.00 and 1000000000.00"}};
    Type({"Line"});
    for (const Case& c : cases) {
        Type({c.Answer});
        EXPECT_EQ(Last(), c.Message) << c.Answer;
        EXPECT_EQ(p.Current()->CurrStepIndex(), 0);
    }
    Type({"10 20"}); // blanks separate like commas
    EXPECT_EQ(Last(), "Enter second point <X>,<Y>");
}

TEST_F(Commands, RadiusDefaultsStoreTypedAnswersAndTakeFractions) {
    // The empty answer takes the default radius, 50 at this point. The parts of this test build on
    // each other: the typed 12.5 replaces that default, and the third prompt then offers it.
    Type({"C", "0,0", ""});
    auto* c = static_cast<TQvGDICircleObject*>(Root()->Items(0));
    EXPECT_EQ(c->R()->GetAsFloat(), 50);
    Type({"C", "0,0", "12.5"});
    EXPECT_EQ(static_cast<TQvGDICircleObject*>(Root()->Items(1))->R()->GetAsFloat(), 12.5);
    Type({"C", "0,0"});
    EXPECT_EQ(Last(), "Enter circle radius (<R>). <12.5>");
}

TEST_F(Commands, IntegerStepsWantWholeNumbersInRange) {
    Type({"PN", "2"});
    EXPECT_EQ(Last(), "Value must be between 3 and 1000");
    Type({"4.5"});
    EXPECT_EQ(Last(), "Enter an integer value.");
    // The 6 answers the step that 2 and 4.5 left open, so the command does not have to be started
    // again. The next answers are the centre and the distance from it to the corners.
    Type({"6", "100,100", "10"});
    auto* poly = static_cast<TQvGDICoordObject*>(Root()->Items(0));
    ASSERT_EQ(poly->Count(), 6);
    EXPECT_NEAR(std::hypot(poly->X(0) - 100, poly->Y(0) - 100), 10, 1e-9);
}

TEST_F(Commands, EditCommandsWantASelectionAndEmptyAnswersRepeat) {
    Type({"M"});
    EXPECT_EQ(log, (std::vector<std::string>{"No object selected", "Enter command"}));
    EXPECT_EQ(p.Current(), nullptr);
    log.clear();
    // The refused mirror does not count as a command to repeat, so the empty text is looked up as
    // a name and reported as unknown.
    Type({""});
    EXPECT_EQ(Last(), "Unknown command \"\". ? for help");
    // The second point completes the line, so the empty answer finds no running step and starts
    // Line again.
    Type({"Line", "0,0", "10,10", ""});
    EXPECT_EQ(p.Current()->Type_(), qgctInsertLine);
    Type({"foo"}); // a running step answers it
    EXPECT_EQ(Last(), "2 value(s) expected.");
}

TEST_F(Commands, UndoKeyWhileDrawingAPolylineTakesBackItsLastPoint) {
    Type({"PL"});
    Click(0, 0);
    Click(10, 0);
    Click(10, 10);
    auto* pl = static_cast<TQvGDICoordObject*>(Root()->Items(0));
    ASSERT_EQ(pl->Count(), 4); // three placed and the rubber-band point
    // Undo is sent as a command type because typed text would go to the running step. It takes
    // back a placed point and keeps the rubber-band point, hence 4 to 3, and the polyline goes on.
    p.Command(qgctSysEditUndo, nullptr);
    EXPECT_EQ(pl->Count(), 3);
    EXPECT_EQ(p.Current()->Type_(), qgctInsertPolyline);
}

TEST_F(Commands, EscapeKeepsPlacedPointsAndDropsTooShortObjects) {
    Type({"PL"});
    Click(0, 0);
    Click(10, 0);
    Click(10, 10);
    MoveTo(50, 50);
    // The move has carried the rubber-band point to 50,50. Cancelling drops that point, so the
    // last one left is the click at 10,10.
    p.CancelCommand();
    auto* pl = static_cast<TQvGDICoordObject*>(Root()->Items(0));
    ASSERT_EQ(pl->Count(), 3);
    EXPECT_EQ(pl->X(2), 10);
    EXPECT_EQ(pl->Y(2), 10);
    Type({"PL"});
    Click(0, 0);
    MoveTo(5, 5);
    p.CancelCommand(); // one point makes no polyline
    EXPECT_EQ(Root()->Count(), 1);
    Type({"C"});
    Click(0, 0);
    p.CancelCommand(); // a circle without its radius is half-made
    EXPECT_EQ(Root()->Count(), 1);
    EXPECT_EQ(Last(), "Enter command");
}

TEST_F(Commands, EscapeAbandonsAnEditCommandMissingInput) {
    TQvGDIRectObject* r = DrawRect(10, 20, 30, 40);
    Type({"rotate", "0,0"});
    MoveTo(0, 50);
    // The angle is still missing here. Cancelling must leave the rectangle at its old place even
    // though the mouse has moved during that step.
    p.CancelCommand();
    EXPECT_EQ(r->X(0), 10);
    EXPECT_EQ(r->Y(0), 20);
    EXPECT_EQ(p.Current(), nullptr);
}

TEST_F(Commands, PositiveRotateAngleTurnsClockwiseOnScreen) {
    auto* line = Root()->AddLine(10, 0, 20, 0);
    sel.AddSingle(line);
    Type({"rotate", "0,0", "90"});
    // With y downwards, turning by 90 maps x,y to -y,x, so 10,0 becomes 0,10.
    EXPECT_NEAR(line->X(0), 0, 1e-9);
    EXPECT_NEAR(line->Y(0), 10, 1e-9); // y grows downwards
    // Rotate empties the selection, so a test that goes on editing the same object must select it
    // again.
    EXPECT_EQ(sel.Count(), 0);
}

TEST_F(Commands, ClickAnswersNoDistanceAndTypedMoveMovesTheSelection) {
    TQvGDIRectObject* r = DrawRect(0, 0, 10, 10);
    Type({"Move"});
    // The click is no distance and leaves the rectangle where it is; the typed "5 7" is what moves
    // it.
    Click(100, 100);
    EXPECT_EQ(r->X(0), 0);
    Type({"Move", "5 7"});
    EXPECT_EQ(r->X(0), 5);
    EXPECT_EQ(r->Y(0), 7);
    // Getting this prompt shows that Move keeps the selection, since an edit command without one
    // is refused. The last typed distance has become the default.
    Type({"Move"});
    EXPECT_EQ(Last(), "Enter distance <5.0,7.0>");
}

TEST_F(Commands, PolarArrayFullCirclePlacesDistinctCopiesAboutAnUnroundedCentre) {
    auto* c = Root()->AddCircle(0, 0, 1);
    sel.AddSingle(c);
    Type({"PA", "4", "n", "10.6,20.4", "10", "", ""});
    ASSERT_EQ(Root()->Count(), 4);
    std::vector<std::pair<double, double>> centres;
    for (int i = 0; i < 4; ++i) {
        auto* o = static_cast<TQvGDICircleObject*>(Root()->Items(i));
        // The tolerance is tight enough to catch a rounded centre: using 11,20 would put copies
        // off by tenths. The source circle began about 23 from the centre, so it too must have
        // been moved or replaced.
        EXPECT_NEAR(std::hypot(o->X(0) - 10.6, o->Y(0) - 20.4), 10, 1e-6);
        // Four copies spread evenly on radius 10 lie at least 14 apart. Placing one at both 0 and
        // 360 degrees would make two coincide and fail here.
        for (auto [x, y] : centres)
            EXPECT_GT(std::hypot(o->X(0) - x, o->Y(0) - y), 1);
        centres.emplace_back(o->X(0), o->Y(0));
    }
}

TEST_F(Commands, ArraysRefuseMoreThanTenThousandCopies) {
    DrawRect(0, 0, 5, 5);
    Type({"RA", "100000"});
    EXPECT_EQ(Last(), "Too many copies: at most 10000 are made.");
    // The refusal keeps the step open, so these answers continue the same command. 100 is
    // accepted, but 100 * 101 = 10100 exceeds the limit; the following 100 gives exactly 10000,
    // which is still allowed.
    Type({"100", "101"});
    EXPECT_EQ(Last(), "Too many copies: at most 10000 are made.");
    Type({"100", "0,0", "990,990"});
    EXPECT_EQ(Root()->Count(), 10000);
    sel.AddSingle(Root()->Items(0));
    Type({"PA", "20000"});
    EXPECT_EQ(Last(), "Too many copies: at most 10000 are made.");
}

TEST_F(Commands, MirrorRefusesAZeroLengthLine) {
    TQvGDIRectObject* r = DrawRect(10, 20, 30, 40);
    // Two equal points give no direction to mirror about, so the command must stop before it
    // changes or copies the rectangle.
    Type({"M", "n", "5,5", "5,5"});
    EXPECT_TRUE(Logged("The mirror line needs two different points."));
    EXPECT_EQ(Root()->Count(), 1);
    EXPECT_EQ(r->X(0), 10);
}

TEST_F(Commands, FailingCommandRemovesItsObjectEndsAndSaysWhy) {
    // The callback supplies the file name, and a path that cannot be opened makes the command fail
    // after its insertion point has been given.
    p.OnFilename = [](std::string& AText) { AText = "/nonexistent/cat.png"; };
    Type({"IM", "0,0"});
    EXPECT_EQ(Root()->Count(), 0);
    EXPECT_EQ(p.Current(), nullptr);
    EXPECT_EQ(Last(), "Enter command");
    // The failure line comes just before the closing prompt, hence Last(1). Comparing rfind at
    // position 0 with 0 tests for a prefix, which leaves the system's wording open.
    EXPECT_EQ(Last(1).rfind("Command failed: ", 0), 0u) << Last(1);
}

TEST_F(Commands, EveryDrawingCommandOfTheTableDrawsWithoutFailing) {
    // The loop reads the live table, so a newly added drawing command is covered without touching
    // this test. Commands without steps and the image command, which needs a file name, are passed
    // over.
    for (const auto& c : p.Commands()) {
        if (!c->IsInsert() || c->Steps().Count() == 0 || c->Type_() == qgctInsertImage) continue;
        log.clear();
        p.TryCommand(c->Cmd(), Root());
        for (int i = 0; i < 12 && p.Current(); ++i) {
            // The clicks follow a parabola, so no three of them lie on one line; a three-point
            // circle would refuse such points.
            Click(10 + i * 7, 20 + i * i * 3);
            MoveTo(17 + i * 7, 23 + i * i * 3);
        }
        // Commands such as the polyline accept points without end and are still running after 12
        // clicks, so they have to be ended before the next one starts.
        p.CancelCommand();
        for (const auto& l : log)
            EXPECT_EQ(l.find("failed"), std::string::npos) << c->Cmd() << ": " << l;
    }
    // This lower bound keeps the test from passing when the commands log no failure but leave
    // nothing in the drawing.
    EXPECT_GT(Root()->Count(), 25);
}

TEST_F(Commands, PathCommandDrawsSegmentsOfTheChosenKinds) {
    Type({"P"});
    Click(0, 0);
    MoveTo(10, 0);
    Click(10, 0);
    // The letter changes the kind of the segments that follow; the line already placed stays a
    // line. After the cancel the path holds the start, the line and the curve.
    Type({"B"});
    MoveTo(20, 10);
    Click(20, 10);
    p.CancelCommand();
    auto* path = static_cast<TQvGDIPathObject*>(Root()->Items(0));
    ASSERT_EQ(path->GetPath()->Count(), 3);
    EXPECT_EQ(path->GetPath()->AsString().substr(0, 12), "M 0 0 L 10 0")
        << path->GetPath()->AsString();
    EXPECT_EQ(path->GetPath()->Items(2)->Command(), qgpctBezierTo);
}

TEST_F(Commands, ThreePointCircleIsFittedThroughItsPointsOrRefused) {
    Type({"C3"});
    Click(0, 0);
    Click(10, 0); // no move before the clicks: each point lands where it was clicked
    // The points form a right angle at 10,0, so the centre is the middle of the opposite side,
    // 5,5, and the radius is the square root of 25 + 25.
    Click(10, 10);
    auto* c = static_cast<TQvGDICircleObject*>(Root()->Items(0));
    EXPECT_DOUBLE_EQ(c->X(0), 5);
    EXPECT_DOUBLE_EQ(c->Y(0), 5);
    EXPECT_NEAR(c->R()->GetAsFloat(), std::sqrt(50.0), 1e-12);
    EXPECT_TRUE(c->Visible()->GetAsBoolean());
    Type({"C3", "0,0", "5,0", "10,0"});
    EXPECT_EQ(Last(1), "Command failed: The three points lie on one line.");
    EXPECT_EQ(Root()->Count(), 1);
}

TEST_F(Commands, TypedPathPointsDrawSegmentsAndCloseEndsThePath) {
    // Here "C" goes to the running path step and closes the path. With no command running, the
    // same letter starts a circle.
    Type({"P", "0,0", "10,0", "10,10", "C"});
    ASSERT_EQ(Root()->Count(), 1);
    auto* path = static_cast<TQvGDIPathObject*>(Root()->Items(0));
    EXPECT_EQ(path->GetPath()->AsString(), "M 0 0 L 10 0 L 10 10 Z");
    EXPECT_EQ(p.Current(), nullptr);
    EXPECT_EQ(sel.Count(), 1);
}
