// Senders register and the register pattern it shows: list, edit window, checks on OK.
#include "app/registers/frmSenders.h"
#include "tests/app/RegistersTestEnv.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"

// Runs the senders' edit window and list against the fixture's tables, checking messages, the
// dialog result and the stored records. LoadEntry comes first, with -1 for a new entry or an Id
// for an existing one; the fields are then set and btnOkClick checks and saves them. The list
// opens the same edit window for a new sender and is filled again afterwards. The last test drives
// TRegisterList alone, with a callback that throws.
TEST_F(RegistersTest, SenderNameOfOnlyBlanksIsRefused) {
    TfrmPropsSender w(*FDM);
    w.LoadEntry(-1);
    EXPECT_EQ(w.windowTitle(), "Ny avsändare");
    SetText(&w, "Name", "   ");
    w.btnOkClick();
    EXPECT_EQ(FMessages, std::vector<std::string>{"Namn saknas"});
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(FDM->tblSenders.RecordCount(), 0);
}

TEST_F(RegistersTest, SavedSenderIsInTheSenderTableWithIdOne) {
    TfrmPropsSender w(*FDM);
    // Has to be in place before Execute, which shows the window and returns its outcome. The
    // handler overwrites the name and the empty city that Execute passes in.
    AnswerModal([](QDialog* d) {
        SetText(d, "Name", "  Åkeri AB");
        SetText(d, "City", "Umeå");
        static_cast<TfrmPropsSender*>(d)->btnOkClick();
    });
    EXPECT_TRUE(w.Execute("ignored", "Storgatan 1", "901 00", "", "090-12345", "K7"));
    EXPECT_TRUE(FMessages.empty());
    // Leading blanks are kept: only the test trims.
    EXPECT_EQ(Sql("Sender.dat", "select Id, Name, Address, Zip, City, Country, Phone, CustNo "
                                "from Sender"),
              "1|  Åkeri AB|Storgatan 1|901 00|Umeå||090-12345|K7\n");
    EXPECT_EQ(Sql("Sender.dat", "pragma integrity_check"), "ok\n");

    // Editing the entry: caption, the record's values in the window, FPrevName.
    TfrmPropsSender e(*FDM);
    e.LoadEntry(1);
    EXPECT_EQ(e.windowTitle(), "Redigera avsändare");
    EXPECT_EQ(Text(&e, "City"), "Umeå");
    // FPrevName holds the name as loaded, leading blanks included, and not what is typed later.
    EXPECT_EQ(e.FPrevName, "  Åkeri AB");
    SetText(&e, "Name", "Åkeri AB");
    e.btnOkClick();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    // Still a single row with Id 1: saving an existing entry updates it and adds no second one.
    EXPECT_EQ(Sql("Sender.dat", "select Id, Name from Sender"), "1|Åkeri AB\n");
}

TEST_F(RegistersTest, SenderThatDisappearedIsReportedAndNotSaved) {
    TfrmPropsSender w(*FDM);
    // The table is empty, so no record has Id 7.
    w.LoadEntry(7);
    EXPECT_EQ(FMessages, std::vector<std::string>{"Kan inte hitta avsändare"});
    EXPECT_EQ(Text(&w, "Name"), "");
    SetText(&w, "Name", "X");
    w.btnOkClick();
    // OK gives a second message and still adds no record, so a vanished sender does not come back
    // as a new one.
    EXPECT_EQ(FMessages.size(), 2u);
    EXPECT_EQ(FDM->tblSenders.RecordCount(), 0);
}

TEST_F(RegistersTest, SendersListIsSortedAndDeletesTheSelectedRecord) {
    for (const char* name : {"Bertil", "Anna", "Anna"}) { // equal names are allowed
        TfrmPropsSender w(*FDM);
        w.LoadEntry(-1);
        SetText(&w, "Name", name);
        w.btnOkClick();
        ASSERT_EQ(w.result(), QDialog::Accepted);
    }
    TfrmSenders list(*FDM);
    // A reference, so it follows each refill of the list; single rows are fetched again by index.
    auto& rows = list.List().Rows();
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows[0]->GetText(0), "Anna");
    EXPECT_EQ(rows[2]->GetText(0), "Bertil");
    // Tag carries the record's Id, not the position: "Bertil" was saved first and got 1, but sorts
    // last.
    EXPECT_EQ(rows[2]->Tag(), 1);
    EXPECT_EQ(list.List().Columns().Count(), 3);
    EXPECT_TRUE(list.List().Columns()[0]->AutoSize());
    auto* acEdit = list.findChild<QAction*>("acEdit");
    EXPECT_FALSE(acEdit->isEnabled());

    // The edit action needs a chosen row and is disabled until then.
    rows[2]->SetSelected(true);
    list.List().SetFocused(rows[2]);
    EXPECT_TRUE(acEdit->isEnabled());
    // The question is answered No first, which must leave all three records.
    FConfirm = false;
    list.acDeleteExecute();
    EXPECT_EQ(FDM->tblSenders.RecordCount(), 3);
    FConfirm = true;
    list.acDeleteExecute();
    EXPECT_EQ(FMessages.back(), "Radera avsändare \"Bertil\"?");
    // The Ids 2 and 3 stay as they were; deleting does not renumber.
    EXPECT_EQ(Sql("Sender.dat", "select Id, Name from Sender"), "2|Anna\n3|Anna\n");
    EXPECT_EQ(rows.Count(), 2);
    // After the refill no row is chosen, so the action is off again.
    EXPECT_FALSE(acEdit->isEnabled());

    // New through the list: the edit window saves, the list is filled again and sorted.
    AnswerModal([](QDialog* d) {
        SetText(d, "Name", "Adam");
        static_cast<TfrmPropsSender*>(d)->btnOkClick();
    });
    list.acNewExecute();
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows[0]->GetText(0), "Adam");
}

TEST_F(RegistersTest, AListWhoseFillingFailsIsNotLeftUpdating) {
    TfrmPropsSender w(*FDM);
    // One record is saved first so that Fill has a row to ask texts for and reaches the throwing
    // callback.
    w.LoadEntry(-1);
    SetText(&w, "Name", "Anna");
    w.btnOkClick();
    TQvFMXListView list;
    TRegisterList reg(list, FDM->tblSenders);
    reg.RowTexts = [](db::TTable&) -> std::vector<std::string> {
        throw db::EDatabaseError("Table access failed");
    };
    // The error must reach the caller of Fill and not be swallowed while the list is tidied up.
    EXPECT_THROW(reg.Fill(), db::EDatabaseError);
    EXPECT_FALSE(list.IsUpdating()); // else the list would never repaint again
}
