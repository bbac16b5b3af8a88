// Goods register with groups: membership text, group actions, the change mark.
#include "app/registers/frmItems.h"
#include "tests/app/RegistersTestEnv.h"

#include "platform/db/Table.h"

#include <QAction>
#include <QDateEdit>
#include <QTreeWidget>

#include <filesystem>

namespace {

// Goods records with Ids 1..count; the type of goods is "Vara <Id>" except where empty.
void AddGoods(TDM1& dm, int count, const std::vector<int>& withoutType = {}) {
    db::TTable& t = dm.tblItems;
    t.StartTransaction();
    // The Id is never set here: the tests rely on the table numbering the records of an empty
    // register 1, 2, 3 in the order they are posted.
    for (int id = 1; id <= count; ++id) {
        t.Insert();
        const bool noType =
            std::find(withoutType.begin(), withoutType.end(), id) != withoutType.end();
        // The number in the text is 100 + Id, so goods 10 reads "Vara 110". Three digits
        // throughout keep the texts in the same order as the Ids, where "Vara 10" would sort
        // before "Vara 2".
        t.FieldByName("ItemType").SetAsString(noType ? "" : "Vara " + std::to_string(100 + id));
        t.FieldByName("Items").SetAsInteger(id);
        t.Post();
    }
    t.Commit();
}

// Searches by the row's Tag, which holds the goods Id, so the list must be filled first. Returns
// null when no row has the Id, and the callers here use the result unchecked.
TQvFMXRowItem* RowWithId(TfrmItems& w, int id) {
    for (int i = 0; i < w.List().Rows().Count(); ++i)
        if (w.List().Rows()[i]->Tag() == id) return w.List().Rows()[i];
    return nullptr;
}

// Works as a user would: the tree's current entry picks the group, the list's focused row picks
// the goods, and the enabling is refreshed before the action runs. Both must be set first, as the
// action takes no arguments.
void AddToGroup(TfrmItems& w, QTreeWidgetItem* group, int id) {
    w.Tree().setCurrentItem(group);
    w.List().SetFocused(RowWithId(w, id));
    w.UpdateEnabling();
    w.acAddToGroupExecute();
}

} // namespace

// Membership is one text of eight hex digits per goods Id, in the order added: 10 gives 0000000A
// and 11 gives 0000000B.
TEST_F(RegistersTest, GroupOfGoodsTenAndElevenStoresTheirHexIds) {
    AddGoods(*FDM, 11);
    TfrmItems w(*FDM);
    w.FillList();
    w.FillTree();
    // Each prompt for a group name takes the next text from here.
    FInputs = {"Pall"};
    w.acNewGroupExecute();
    ASSERT_EQ(w.Tree().topLevelItemCount(), 1);
    QTreeWidgetItem* group = w.Tree().topLevelItem(0);
    // Cleared so that only the adding below can set it.
    w.FChanged = false;
    AddToGroup(w, group, 10);
    EXPECT_TRUE(w.FChanged);            // adding goods marks the goods as changed
    AddToGroup(w, group->child(0), 11); // a member entry stands for its group
    EXPECT_EQ(Sql("ItemGroups.dat", "select Id, Name, Items from ItemGroups"),
              "1|Pall|0000000A0000000B\n");
    // Rebuilds the tree from the stored text, so the children checked next come from the table and
    // not from the adding. The group is fetched anew because the refill may replace the entries.
    w.FillTree();
    group = w.Tree().topLevelItem(0);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->child(0)->text(0), "Vara 110");
    EXPECT_EQ(TfrmItems::MemberIds(group), (std::vector<std::int64_t>{10, 11}));

    // The same goods twice in one group is refused.
    AddToGroup(w, group, 10);
    EXPECT_EQ(FMessages, std::vector<std::string>{"Godset finns redan i gruppen \"Pall\"."});
    EXPECT_EQ(Sql("ItemGroups.dat", "select Items from ItemGroups"), "0000000A0000000B\n");
    FMessages.clear();

    // Closing the window after a change sets the Items table's change mark.
    FDM->tblItems.Tag = 0;
    // The answer must be in place before Execute, which does not return until its dialog is
    // closed.
    AnswerModal([](QDialog* d) { d->accept(); });
    w.Execute();
    EXPECT_EQ(FDM->tblItems.Tag, 1);
}

TEST_F(RegistersTest, GroupOfFortyGoodsKeepsForty) {
    AddGoods(*FDM, 40);
    TfrmItems w(*FDM);
    w.FillList();
    FInputs = {"Stor"};
    w.acNewGroupExecute();
    for (int id = 1; id <= 40; ++id)
        AddToGroup(w, w.Tree().topLevelItem(0), id);
    // 40 members of 8 digits make 320 characters. substr counts from 1, so 313 starts the last
    // member: 0x28 is 40.
    EXPECT_EQ(Sql("ItemGroups.dat", "select length(Items), substr(Items, 313) from ItemGroups"),
              "320|00000028\n");
    w.FillTree();
    EXPECT_EQ(w.Tree().topLevelItem(0)->childCount(), 40);
}

TEST_F(RegistersTest, DeletedGoodsLeaveEveryGroupAndUnknownMembersAreDropped) {
    AddGoods(*FDM, 3, {2});
    db::TTable& g = FDM->tblItemGroups;
    // Written straight to the table, since the window refuses to add the same goods twice. The
    // first group holds goods 2, 1 and 2 again, the second goods 2 and 0x63 (99). Character 15
    // ends the second member, which names the groups G1 and G3.
    for (const char* items : {"000000020000000100000002", "0000000200000063"}) {
        g.Insert();
        g.FieldByName("Name").SetAsString(std::string("G") + items[15]);
        g.FieldByName("Items").SetAsString(items);
        g.Post();
    }
    TfrmItems w(*FDM);
    w.FillList();
    w.FillTree();
    ASSERT_EQ(w.Tree().topLevelItemCount(), 2);
    EXPECT_EQ(w.Tree().topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(w.Tree().topLevelItem(1)->childCount(), 1); // goods 0x63 does not exist
    // Goods 2 was added without a type, so a placeholder stands in for its text.
    EXPECT_EQ(w.Tree().topLevelItem(1)->child(0)->text(0), "[Gods]");

    TQvFMXRowItem* row = RowWithId(w, 2);
    row->SetSelected(true);
    w.List().SetFocused(row);
    w.acDelItemExecute();
    EXPECT_EQ(FMessages.back().rfind("Radera gods \"", 0), 0u) << FMessages.back();
    // Both entries of goods 2 leave the first group. The second group ends up empty, because its
    // unknown member is not written back either, but its record stays.
    EXPECT_EQ(Sql("ItemGroups.dat", "select Items from ItemGroups"), "00000001\n\n");
    EXPECT_EQ(Sql("Items.dat", "select Id from Items"), "1\n3\n");
    EXPECT_EQ(w.List().Rows().Count(), 2);
}

TEST_F(RegistersTest, GroupNamesRenameAndDelete) {
    AddGoods(*FDM, 1);
    TfrmItems w(*FDM);
    w.FillList();
    // One answer for each of the three calls below, in this order.
    FInputs = {"Pall", "  ", "PALL"};
    w.acNewGroupExecute();
    w.acNewGroupExecute(); // blanks: nothing
    w.acNewGroupExecute(); // the same name in other letter case
    EXPECT_EQ(FMessages, std::vector<std::string>{"Det finns redan en grupp med det namnet."});
    ASSERT_EQ(w.Tree().topLevelItemCount(), 1);

    w.Tree().setCurrentItem(w.Tree().topLevelItem(0));
    FInputs = {"PALL"}; // only the letter case: ignored
    w.acEditGroupExecute();
    FInputs = {"Pallar"};
    w.acEditGroupExecute();
    EXPECT_EQ(w.Tree().topLevelItem(0)->text(0), "Pallar");
    EXPECT_EQ(Sql("ItemGroups.dat", "select Name from ItemGroups"), "Pallar\n");

    AddToGroup(w, w.Tree().topLevelItem(0), 1);
    w.Tree().setCurrentItem(w.Tree().topLevelItem(0));
    w.acDelGroupExecute();
    // The question is recorded as a message, and the deletion goes ahead, so the fixture has
    // answered yes.
    EXPECT_EQ(FMessages.back(), "Radera grupp \"Pallar\" ?");
    EXPECT_EQ(w.Tree().topLevelItemCount(), 0);
    EXPECT_EQ(Sql("ItemGroups.dat", "select count(*) from ItemGroups"), "0\n");
    EXPECT_EQ(Sql("Items.dat", "select count(*) from Items"), "1\n"); // the goods stay
}

TEST_F(RegistersTest, GoodsEntryNeedsOneFieldAndGetsTodaysDate) {
    TfrmPropsItem w(*FDM);
    const QDate before = QDate::currentDate(); // the entry may be made over midnight
    w.LoadEntry(-1);
    const QDate date = w.findChild<QDateEdit*>("Date")->date();
    EXPECT_EQ(w.windowTitle(), "Nytt gods");
    EXPECT_TRUE(date == before || date == QDate::currentDate()) << date.toString().toStdString();
    // Blanks count as empty, and the date filled in beforehand does not count as a filled field.
    SetText(&w, "Weight", "  ");
    w.btnOkClick();
    EXPECT_EQ(FMessages, std::vector<std::string>{"Alla fält är tomma"});
    SetText(&w, "Items", "tre"); // refused, not stored as 0
    SetText(&w, "Weight", "12");
    w.btnOkClick();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(FMessages.back(), "\"tre\" är inget heltal. Fältet \"Kolliantal\" ska vara ett "
                                "heltal, till exempel 12.");
    // The refused window keeps its other input, so correcting this one field is enough; the weight
    // of 12 is stored below.
    SetText(&w, "Items", "3");
    w.btnOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    // sqlite's date() reads a number as a Julian day. Adding 2415018.5 converts a day count that
    // starts at 1899-12-30, so a stored 0 would read as that date.
    EXPECT_EQ(Sql("Items.dat", "select Id, Items, Weight, date(Date + 2415018.5) = date('now') "
                               "from Items"),
              "1|3|12.0|1\n");
}

TEST_F(RegistersTest, GoodsEntryPrefilledFromADocumentRowIsSaved) {
    TfrmPropsItem w(*FDM);
    AnswerModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Nytt gods");
        EXPECT_EQ(Text(d, "PackingType"), "Pall");
        static_cast<TfrmPropsItem*>(d)->btnOkClick();
    });
    // The texts are packing mark, number of items, packing type, type of goods, item number,
    // weight and volume, as the query below shows. Execute returns true because the handler above
    // presses OK while the window is open.
    EXPECT_TRUE(w.Execute("M1", "3", "Pall", "Skruv", "A-7", "12", "2"));
    EXPECT_TRUE(FMessages.empty());
    EXPECT_EQ(Sql("Items.dat", "select Id, PackingMark, Items, PackingType, ItemType, ItemNo, "
                               "Weight, Volume from Items"),
              "1|M1|3|Pall|Skruv|A-7|12.0|2.0\n");
}

TEST_F(RegistersTest, AGroupThatCannotBeStoredLeavesTheGroupsTableUsable) {
    TfrmItems w(*FDM);
    // Reads the table once while its folder is still in place.
    w.FillTree();
    // The data folder moves away: the open table file stays readable, but no change can be
    // written (its journal cannot be made).
    std::filesystem::rename(FDir, FTmp.path().toStdString() + "/Moved");
    FInputs = {"Pall"};
    w.findChild<QAction*>("acNewGroup")->trigger();
    EXPECT_EQ(FMessages.size(), 1u); // the failure is reported
    // Back in browse state, the table has dropped the record that could not be posted.
    EXPECT_EQ(FDM->tblItemGroups.State(), db::TDataSetState::dsBrowse);
    EXPECT_NO_THROW(w.FillTree()); // and the table is not stuck with the failed change
    // The tree shows no group that was not stored.
    EXPECT_EQ(w.Tree().topLevelItemCount(), 0);
}
