// Edit commands as undo groups: every command is one undo step and undo brings the drawing back.
#include "EditorFixture.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDITransforms.h"

using EditUndo = EditorFixture;

TEST_F(EditUndo, EachUndoTakesOneCommandBackUntilTheDrawingIsAsLoaded) {
    const std::string start = Svg();
    TQvGDIRectObject* r = DrawRect(10, 20, 30, 40);
    // The first snapshot is taken after the rectangle is drawn, so states[i] is the drawing that
    // remains once the commands after it are undone.
    std::vector<std::string> states{Svg()};
    Type({"Move", "5,5"});
    states.push_back(Svg());
    Type({"rotate", "0,0", "90"});
    states.push_back(Svg());
    // Rotate has emptied the selection, and the polar array needs one. Move kept it, so no such
    // line stands before the rotate.
    sel.AddSingle(r);
    Type({"PA", "", "", "100,100", "", "", ""});
    EXPECT_EQ(Root()->Count(), 5);
    // The array has no snapshot of its own: the first undo must bring back states[2], the drawing
    // after the rotate. The last pass takes back the array's predecessors down to the drawn
    // rectangle.
    for (int i = int(states.size()) - 1; i >= 0; --i) {
        Type({"undo"});
        EXPECT_EQ(Svg(), states[i]) << "after undo " << states.size() - i;
    }
    Type({"undo"});
    EXPECT_EQ(Svg(), start);
    EXPECT_EQ(undo.Count(), 0);
    Type({"undo"}); // nothing left: nothing happens
    EXPECT_EQ(Svg(), start);
}

TEST_F(EditUndo, ScaleMirrorFilletAndArraysAreOneStepEach) {
    auto* a = Root()->AddRect(0, 0, 10, 10);
    auto* b = Root()->AddCircle(50, 50, 5);
    auto* c = Root()->AddPath();
    // The path has a right-angled corner at 50,0, which gives Fillet something to round.
    c->GetPath()->SetAsString("M 0 0 L 50 0 L 50 50");
    const std::string start = Svg();
    const std::vector<std::vector<const char*>> commands = {{"Scale", "150"},
                                                            {"M", "n", "0,100", "100,100"},
                                                            {"M", "y", "0,0", "0,100"},
                                                            {"RA", "3", "2", "0,0", "200,100"},
                                                            {"Fillet", "2"}};
    for (const auto& cmd : commands) {
        // The same three pointers are selected in each round, so undo has to bring back the
        // original objects; equal-looking replacements would leave these pointers stale.
        sel.Add(std::vector<TQvGDIObject*>{a, b, c});
        for (const char* line : cmd)
            p.TryCommand(line, Root());
        // Without this check a command that did nothing would pass the undo comparison below.
        EXPECT_NE(Svg(), start) << cmd[0];
        Type({"undo"});
        EXPECT_EQ(Svg(), start) << cmd[0];
        EXPECT_EQ(Root()->Count(), 3) << cmd[0];
    }
}

TEST_F(EditUndo, DeleteIsItsOwnStepAndTheObjectReturnsToItsPlace) {
    auto* a = Root()->AddRect(0, 0, 10, 10);
    auto* b = Root()->AddRect(20, 0, 10, 10);
    auto* c = Root()->AddRect(40, 0, 10, 10);
    sel.AddSingle(c);
    // The grip is the far corner, 40 + 10 and 0 + 10. Dragging it by 10 each way makes the width
    // 20.
    Drag(50, 10, 60, 20); // a grip drag is a step of its own
    sel.AddSingle(b);
    Type({"Delete"});
    EXPECT_EQ(Root()->Count(), 2);
    Type({"undo"});
    ASSERT_EQ(Root()->Count(), 3);
    // The pointer is compared as well as the place: the deleted object itself returns between its
    // two neighbours.
    EXPECT_EQ(Root()->Items(1), b);
    EXPECT_EQ(c->Width()->GetAsFloat(), 20); // the drag stays: only the delete was undone
    Type({"undo"});
    EXPECT_EQ(c->Width()->GetAsFloat(), 10);
    EXPECT_EQ(Root()->Items(0), a);
}

TEST_F(EditUndo, GroupStaysInTheObjectsParentKeepsPaintOrderAndUndoes) {
    auto* inner = Root()->AddGroup();
    auto* a = inner->AddRect(0, 0, 1, 1);
    auto* x = inner->AddRect(5, 0, 1, 1);
    auto* b = inner->AddRect(10, 0, 1, 1);
    auto* c = inner->AddRect(20, 0, 1, 1);
    const std::string start = Svg();
    sel.Add(std::vector<TQvGDIObject*>{c, a, b}); // selection order differs from paint order
    Type({"G"});
    ASSERT_EQ(inner->Count(), 2);
    // The group takes the place of its backmost member, a. x lay between a and b and is now
    // painted after all three, while the members keep their own order whatever the selection order
    // was.
    auto* g = dynamic_cast<TQvGDIGroupObject*>(inner->Items(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(inner->Items(1), x);
    ASSERT_EQ(g->Count(), 3);
    EXPECT_EQ(g->Items(0), a);
    EXPECT_EQ(g->Items(1), b);
    EXPECT_EQ(g->Items(2), c);
    Type({"undo"});
    EXPECT_EQ(Svg(), start);
}

TEST_F(EditUndo, UngroupBakesTheGroupTransformIntoItsChildrenAndUndoes) {
    auto* g = Root()->AddGroup();
    auto* l1 = g->AddLine(0, 0, 10, 0);
    auto* l2 = g->AddLine(0, 5, 10, 5);
    g->AddTransforms()->Translate(100, 50);
    auto* after = Root()->AddRect(0, 0, 1, 1);
    const std::string start = Svg();
    sel.AddSingle(g);
    Type({"UG"});
    ASSERT_EQ(Root()->Count(), 3);
    // The children take over the group's position in their old order, so they still come before
    // the rectangle that followed the group.
    EXPECT_EQ(Root()->Items(0), l1);
    EXPECT_EQ(Root()->Items(1), l2);
    EXPECT_EQ(Root()->Items(2), after);
    // The translation by 100,50 is now part of the coordinates: 0 + 100 = 100 here and 5 + 50 = 55
    // below.
    EXPECT_DOUBLE_EQ(l1->X(0), 100);
    EXPECT_DOUBLE_EQ(l2->Y(1), 55);
    Type({"undo"});
    EXPECT_EQ(Svg(), start);
    // Ungrouping the drawing's root or a non-group does nothing.
    sel.AddSingle(after);
    Type({"UG"});
    EXPECT_EQ(Svg(), start);
}

TEST_F(EditUndo, DrawnObjectsAreUndoneAndFreedObjectsLeaveSelectionAndGrips) {
    DrawRect(0, 0, 10, 10);
    EXPECT_EQ(p.Grips().Count(), 4);
    Type({"undo"});
    EXPECT_EQ(Root()->Count(), 0);
    // Undoing the drawing takes the object away, so a selection or grip that still pointed to it
    // would refer to an object no longer in the drawing.
    EXPECT_EQ(sel.Count(), 0);
    EXPECT_EQ(p.Grips().Count(), 0);
}

TEST_F(EditUndo, FailingReplayStillEndsTheUndoState) {
    auto* r = Root()->AddRect(0, 0, 10, 10);
    undo.BeginGroup();
    undo.AddGroup(r, nullptr, 0, {}, true); // a broken item: no parent to put things back into
    undo.EndGroup();
    Type({"undo"});
    EXPECT_EQ(Last(1).rfind("Command failed", 0), 0u);
    // The failed group is removed from the stack, so a further undo does not run into it again.
    EXPECT_EQ(undo.Count(), 0);
    sel.AddSingle(r);
    Type({"Move", "1,1"}); // recording works again
    EXPECT_EQ(undo.Count(), 1);
}

TEST_F(EditUndo, PivotPointIsOneStepAndANewPivotGoesAgain) {
    auto* r = Root()->AddRect(0, 0, 10, 10);
    const std::string start = Svg();
    sel.AddSingle(r);
    Type({"Piv", "3,4"});
    ASSERT_NE(r->Pivot(), nullptr);
    // The pivot grip is expected last, after the grips of the shape itself.
    EXPECT_EQ(p.Grips().Items(p.Grips().Count() - 1)->Type_(), qggtPivot);
    Type({"Piv", "7,8"});
    // The first undo restores the earlier pivot at 3,4. The second must remove the pivot
    // altogether, back to null, because the rectangle started without one.
    Type({"undo"});
    EXPECT_EQ(r->Pivot()->X()->GetAsFloat(), 3);
    Type({"undo"});
    EXPECT_EQ(r->Pivot(), nullptr);
    EXPECT_EQ(Svg(), start);
}
