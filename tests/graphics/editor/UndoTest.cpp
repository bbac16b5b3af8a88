/*
 * Checks how the undo store gathers changes into items, gives items of one action the same group
 * id, and hands them back. A record is opened with BeginValues or BeginGroup, filled with the Add
 * calls and closed with the matching End call. The store keeps the old states but does not touch
 * the drawing itself: ReplayNewestGroup applies each item to its object, newest first, and then
 * drops it with Undo.
 */
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"

#include <gtest/gtest.h>

namespace {

// Applies the newest group the way the command processor replays it (values, moves, adds,
// deletes and deleted path commands), dropping each item after it.
void ReplayNewestGroup(TQvGDIUndo& u) {
    if (u.Count() == 0) return;
    // Recording is off until EndUndo, so the changes made by the replay do not become new undo
    // items.
    u.BeginUndo();
    int32_t g = u.Last()->Id();
    // Stops at the first item with another id, so exactly one group is taken back.
    while (u.Count() > 0 && u.Last()->Id() == g) {
        TQvGDIUndoItem* item = u.Last();
        switch (item->Type_()) {
        case qgetValues:
            for (const TQvGDIUndoValue& v : static_cast<TQvGDIUndoItemValues*>(item)->Values())
                item->Object_()->UpdateValue(v.GetAsValValue(), v.GetAsOrigValue());
            break;
        case qgetPathCmd:
            for (const TQvGDIUndoValue& v : static_cast<TQvGDIUndoItemValues*>(item)->Values())
                v.GetAsValPathCmd()->Owner()->UpdateCmd(v.GetAsValPathCmd(), *v.GetAsOrigPathCmd());
            break;
        case qgetPathCmdDel: {
            auto* del = static_cast<TQvGDIUndoItemPathCmdDelete*>(item);
            // Ownership of the command passes from the item back to the path, at the index it had
            // when it was deleted.
            static_cast<TQvGDIPathObject*>(item->Object_())
                ->GetPath()
                ->InsertCmd(del->Index(), del->TakePathCmd());
            break;
        }
        case qgetMove: {
            auto* move = static_cast<TQvGDIUndoItemMove*>(item);
            // The item holds the distance moved, so moving by the negated amounts brings the
            // object back.
            item->Object_()->Move(-move->X(), -move->Y());
            break;
        }
        case qgetAdd:
            item->Object_()->Group()->Remove(item->Object_());
            break;
        case qgetDelete: {
            // The removed object still names its former group, which is how it finds its way back.
            // Add puts it at the end, not at its old index.
            TQvGDIObject* obj = item->Object_();
            obj->Group()->Add(static_cast<TQvGDIUndoItemDelete*>(item)->TakeObject());
            break;
        }
        default:
            FAIL();
        }
        // Drops the item just replayed, so item must not be used after this.
        u.Undo();
    }
    u.EndUndo();
}

struct UndoFixture : ::testing::Test {
    TQvGDIManager m;
    // Declared after the manager and so destroyed before it, together with the objects it still
    // holds.
    TQvGDIUndo u;
    TQvGDIRectObject* r = m.RootSVG()->AddRect(0, 0, 10, 20);
    TQvGDIRectObject* s = m.RootSVG()->AddRect(5, 5, 1, 1);

    void SetWidth(TQvGDIRectObject* o, double w) {
        // Has to run before the assignment, because it records the value as it is now.
        u.AddValue(o->Width()); // the manager's begin-value-changed event comes first
        o->Width()->SetAsFloat(w);
    }
};

} // namespace

TEST_F(UndoFixture, RepeatedChangesInOneGroupKeepTheFirstStateAndUndoRestoresIt) {
    u.BeginValues(r);
    SetWidth(r, 11);
    SetWidth(r, 12);
    SetWidth(r, 13);
    u.EndValues();
    // Three changes to one value make one item with one entry, and its original is the 10 from
    // before the first change, not 11 or 12.
    ASSERT_EQ(u.Count(), 1);
    auto* item = static_cast<TQvGDIUndoItemValues*>(u.Last());
    EXPECT_EQ(item->Type_(), qgetValues);
    ASSERT_EQ(item->Values().size(), 1u);
    EXPECT_EQ(item->Values()[0].GetAsOrigValue()->GetAsFloat(), 10);
    ReplayNewestGroup(u);
    EXPECT_EQ(r->Width()->GetAsFloat(), 10);
    EXPECT_EQ(u.Count(), 0);
}

TEST_F(UndoFixture, GroupIdsNestAndAdvanceOnceWhenTheOutermostCloses) {
    u.BeginValues(r);
    u.BeginValues(s); // two objects, nested: one group
    SetWidth(r, 50);
    SetWidth(s, 60);
    // One call closes both records opened above and moves the id on by one.
    u.EndValues();
    EXPECT_EQ(u.GetId(), 1);
    ASSERT_EQ(u.Count(), 2);
    EXPECT_EQ(u.Items(0)->Id(), 0);
    EXPECT_EQ(u.Items(1)->Id(), 0);

    // Groups, unlike value records, need one EndGroup for each BeginGroup; the id moves on only
    // when the last one closes.
    u.BeginGroup();
    u.BeginGroup();
    u.EndGroup();
    EXPECT_EQ(u.GetId(), 1);
    u.EndGroup();
    EXPECT_EQ(u.GetId(), 2);
    u.EndGroup(); // unmatched: closes nothing
    EXPECT_EQ(u.GetId(), 2);

    // The empty group raised the id to 2 but left no item, so the newest items are still the two
    // with id 0.
    ReplayNewestGroup(u); // one undo takes back both objects
    EXPECT_EQ(r->Width()->GetAsFloat(), 10);
    EXPECT_EQ(s->Width()->GetAsFloat(), 1);
    EXPECT_EQ(u.Count(), 0);
}

// An item added with no group open takes the current id without advancing it. The value record
// that follows uses the same id, so one undo reverts both the move and the width.
TEST_F(UndoFixture, SingleItemsJoinTheNextValueGroup) {
    u.AddMove(r, 3, 4);
    r->Move(3, 4);
    u.BeginValues(s);
    SetWidth(s, 7);
    u.EndValues();
    ASSERT_EQ(u.Count(), 2);
    EXPECT_EQ(u.Items(0)->Id(), u.Items(1)->Id());
    ReplayNewestGroup(u);
    EXPECT_EQ(r->X(0), 0);
    EXPECT_EQ(s->Width()->GetAsFloat(), 1);
}

TEST_F(UndoFixture, CancelFreesTheCopiesAndTheNextGroupGetsANewId) {
    u.BeginValues(r);
    SetWidth(r, 30);
    u.CancelValues();
    EXPECT_EQ(u.Count(), 0);
    // A cancelled record still uses up its id, so later items cannot merge with it.
    EXPECT_EQ(u.GetId(), 1);
    u.AddValue(r->Width()); // no open record: not recorded
    // A record opened for no object is accepted and leaves no item.
    u.BeginValues(nullptr);
    u.EndValues();
    EXPECT_EQ(u.Count(), 0);
}

TEST_F(UndoFixture, NothingIsRecordedDuringReplayAndEmptyUndoIsHarmless) {
    u.Undo();
    u.BeginUndo();
    u.BeginValues(r);
    SetWidth(r, 30);
    u.EndValues();
    u.AddMove(r, 1, 1);
    u.AddAdd(r);
    u.EndUndo();
    EXPECT_EQ(u.Count(), 0);
    // Closing a record during replay does not advance the id either.
    EXPECT_EQ(u.GetId(), 0);
}

TEST_F(UndoFixture, DeletedObjectComesBackAsLastChildAndAddedObjectGoes) {
    TQvGDIGroupObject* root = m.RootSVG();
    u.BeginGroup();
    // Remove hands the object over to the store, which keeps it alive until the deletion is
    // replayed.
    u.AddDelete(root->Remove(r));
    u.EndGroup();
    EXPECT_EQ(root->Count(), 1);
    ReplayNewestGroup(u);
    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(root->Last(), r); // the same object, not freed, now the last child

    TQvGDIRectObject* t = root->AddRect(1, 1, 1, 1);
    u.BeginGroup();
    u.AddAdd(t);
    u.EndGroup();
    ReplayNewestGroup(u);
    // The added rectangle is gone again; r and s remain.
    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(u.Count(), 0);

    // A deletion never replayed is freed with the store.
    u.AddDelete(root->Remove(s));
}

TEST_F(UndoFixture, PathCommandsAreRecordedAndDeletedCommandsReturnToTheirIndex) {
    TQvGDIPathObject* p = m.RootSVG()->AddPath(0, 0);
    TQvGDIPath* path = p->GetPath();
    path->LineTo(10, 0);
    path->LineTo(10, 10);
    // The path starts with a move command at index 0, so index 1 is the first line, to (10, 0).
    TQvGDIPathCmd* cmd = path->Items(1);

    u.BeginValues(p);
    u.AddPathCmd(p, cmd);
    cmd->SetValues(std::vector<double>{20, 5});
    // The command is already in this record, so its first copy is kept and the undo returns to
    // (10, 0), not (20, 5).
    u.AddPathCmd(p, cmd);
    cmd->SetValues(std::vector<double>{30, 5});
    u.EndValues();
    ASSERT_EQ(u.Last()->Type_(), qgetPathCmd);
    ReplayNewestGroup(u);
    EXPECT_EQ(path->Items(1)->Values(), (std::vector<double>{10, 0}));

    int before = path->Count();
    u.BeginGroup();
    // The detached command now belongs to the item, and the index is stored with it so that the
    // replay can insert it at the same place.
    u.AddPathCmdDelete(p, path->DetachCommand(path->Items(1)), 1);
    u.EndGroup();
    EXPECT_EQ(path->Count(), before - 1);
    ReplayNewestGroup(u);
    ASSERT_EQ(path->Count(), before);
    EXPECT_EQ(path->Items(1)->Values(), (std::vector<double>{10, 0}));
}

// The first entry decides the type of the item. Here a value comes first, so the path command that
// follows joins the same values item as its second entry; a path command coming first makes a path
// item, as in the test above.
TEST_F(UndoFixture, AValueFirstRecordOfAPathMakesAValuesItem) {
    TQvGDIPathObject* p = m.RootSVG()->AddPath(0, 0);
    p->GetPath()->LineTo(1, 1);
    u.BeginValues(p);
    u.AddValue(p->PathValue());
    u.AddPathCmd(p, p->GetPath()->Items(1));
    u.EndValues();
    ASSERT_EQ(u.Count(), 1);
    EXPECT_EQ(u.Last()->Type_(), qgetValues);
    EXPECT_EQ(static_cast<TQvGDIUndoItemValues*>(u.Last())->Values().size(), 2u);
}
