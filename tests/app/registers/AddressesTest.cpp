// Address book, sent-mail log and dangerous-goods texts: unique names, select mode.
#include "app/registers/frmAddresses.h"
#include "app/registers/frmDangerous.h"
#include "tests/app/RegistersTestEnv.h"

#include "platform/db/Table.h"

#include <QAction>
#include <QPlainTextEdit>

namespace {
// Drives the entry window as a user would, without showing it: LoadEntry(-1) starts a new entry,
// the fields are filled in and OK is clicked directly. The dialog result then tells a saved entry
// (true) from a refused one (false). The window is gone when the call returns, so each call starts
// from a fresh one.
template <class W> bool SaveNew(TDM1& dm, const std::string& name, const std::string& mail = {}) {
    W w(dm);
    w.LoadEntry(-1);
    w.template findChild<QLineEdit*>("Name")->setText(QString::fromStdString(name));
    // W may be a window without an "EMail" field; `mail` is then ignored.
    if (auto* e = w.template findChild<QLineEdit*>("EMail"))
        e->setText(QString::fromStdString(mail));
    w.btnOkClick();
    return w.result() == QDialog::Accepted;
}
} // namespace

TEST_F(RegistersTest, AddressNamesAreUniqueIgnoringLetterCase) {
    EXPECT_TRUE(SaveNew<TfrmPropsAddress>(*FDM, "Bo", "bo@example.se"));
    EXPECT_FALSE(SaveNew<TfrmPropsAddress>(*FDM, "BO"));
    // Compares the whole list, so it also shows that the first save gave no message.
    EXPECT_EQ(FMessages, std::vector<std::string>{"Namnet \"BO\" finns redan."});
    // "Å" lies outside ASCII, so the comparison must fold more than A to Z. The condition also
    // holds if the first save fails; the row 2|ÅSA below shows that it was the second one that was
    // refused.
    EXPECT_FALSE(SaveNew<TfrmPropsAddress>(*FDM, "ÅSA") && SaveNew<TfrmPropsAddress>(*FDM, "åsa"));
    EXPECT_EQ(Sql("Addresses.dat", "select Id, Name from Addresses"), "1|Bo\n2|ÅSA\n");

    // Changing only the letter case of an entry's own name needs no test and saves.
    TfrmPropsAddress e(*FDM);
    e.LoadEntry(1);
    EXPECT_EQ(e.windowTitle(), "Redigera adress");
    SetText(&e, "Name", "BO");
    e.btnOkClick();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    // Renaming to another entry's name is refused.
    TfrmPropsAddress r(*FDM);
    r.LoadEntry(1);
    SetText(&r, "Name", "åsa");
    r.btnOkClick();
    EXPECT_NE(r.result(), QDialog::Accepted);
    // Messages accumulate over the test, so only the newest is compared here.
    EXPECT_EQ(FMessages.back(), "Namnet \"åsa\" finns redan.");
    EXPECT_EQ(Sql("Addresses.dat", "select Id, Name from Addresses"), "1|BO\n2|ÅSA\n");
}

TEST_F(RegistersTest, ChoosingAnAddressGivesTheRecipientText) {
    EXPECT_EQ(RecipientText("Bo Ek", "bo@example.se"), "Bo Ek <bo@example.se>");
    EXPECT_EQ(RecipientText("", "bo@example.se"), "bo@example.se");

    ASSERT_TRUE(SaveNew<TfrmPropsAddress>(*FDM, "Bo Ek", "bo@example.se"));
    ASSERT_TRUE(SaveNew<TfrmPropsAddress>(*FDM, "Anna")); // no address
    TfrmAddresses w(*FDM);
    // Must be set up before Execute, which does not return until the dialog is closed; the
    // callback acts while it is open.
    AnswerModal([](QDialog* d) {
        auto* list = static_cast<TfrmAddresses*>(d);
        // Rows are in name order, not in the order saved: Anna, saved last, is row 0 and Bo Ek row
        // 1.
        list->List().SetFocused(list->List().Rows()[0]); // Anna: cannot be chosen
        list->acSelectExecute();
        // The refused choice leaves the dialog open, so the same callback can go on to choose row
        // 1.
        EXPECT_TRUE(d->isVisible());
        list->List().SetFocused(list->List().Rows()[1]);
        list->acSelectExecute();
    });
    EXPECT_EQ(w.Execute(true), "Bo Ek <bo@example.se>");
    EXPECT_TRUE(w.findChild<QAction*>("acSelect")->isVisible());

    AnswerModal([](QDialog* d) { d->reject(); }); // cancelled: nothing chosen
    // The same window returned Bo Ek before; a cancelled run must not hand back that earlier
    // choice.
    EXPECT_EQ(w.Execute(true), "");
    w.Prepare(false);
    EXPECT_FALSE(w.findChild<QAction*>("acSelect")->isVisible());
}

TEST_F(RegistersTest, MailLogListsTheRecordedMails) {
    db::TTable& t = FDM->tblMail;
    // The record is written straight to the table, and Post stores it before the window reads it
    // in Fill.
    t.Insert();
    t.FieldByName("Number").SetAsString("123456789");
    t.FieldByName("To").SetAsString("bo@example.se");
    t.FieldByName("Subject").SetAsString("Fraktsedel 123456789");
    t.FieldByName("Status").SetAsInteger(1);
    t.Post();
    TfrmMail w(*FDM);
    w.Fill();
    ASSERT_EQ(w.List().Columns().Count(), 5);
    EXPECT_TRUE(w.List().Columns()[2]->AutoSize());
    ASSERT_EQ(w.List().Rows().Count(), 1);
    EXPECT_EQ(w.List().Rows()[0]->GetText(2), "Fraktsedel 123456789");
    EXPECT_EQ(w.List().Rows()[0]->GetText(3), "bo@example.se");
}

TEST_F(RegistersTest, DangerousTextsAreChosenAndNamesAreUnique) {
    {
        TfrmPropsDangerous w(*FDM);
        w.LoadEntry(-1);
        EXPECT_EQ(w.windowTitle(), "Nytt farligt gods");
        SetText(&w, "Name", "UN 1203");
        w.findChild<QPlainTextEdit*>("Text")->setPlainText("Bensin\n3, II");
        w.btnOkClick();
        ASSERT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(SaveNew<TfrmPropsDangerous>(*FDM, "un 1203"));
    EXPECT_EQ(FMessages, std::vector<std::string>{"Namnet \"un 1203\" finns redan."});
    // The line break in the text is kept as entered, so this single record spans two lines of the
    // output.
    EXPECT_EQ(Sql("Zorvand/Dangerous.dat", "select Id, Name, Text from Dangerous"),
              "1|UN 1203|Bensin\n3, II\n");

    TfrmDangerous list(*FDM);
    list.Prepare(false);
    EXPECT_FALSE(list.findChild<QAction*>("acSelect")->isVisible());
    ASSERT_EQ(list.List().Rows().Count(), 1);
    EXPECT_EQ(list.List().Rows()[0]->GetText(1), "Bensin\n3, II");
    AnswerModal([](QDialog* d) {
        auto* l = static_cast<TfrmDangerous*>(d);
        l->List().SetFocused(l->List().Rows()[0]);
        l->acSelectExecute();
    });
    FDM->tblWaybillDan.First();
    // Unlike the address book, which returns the chosen text, Execute only tells whether a choice
    // was made; the entry itself is read from the current record of tblWaybillDan.
    EXPECT_TRUE(list.Execute(true));
    EXPECT_EQ(FDM->tblWaybillDan.FieldByName("Name").AsString(), "UN 1203");

    list.List().SetFocused(list.List().Rows()[0]);
    list.acDeleteExecute();
    // The confirmation question is recorded like other messages, and the deletion goes ahead, so
    // both the list and the table must end up empty.
    EXPECT_EQ(FMessages.back(), "Radera farligt gods \"UN 1203\"?");
    EXPECT_EQ(list.List().Rows().Count(), 0);
    EXPECT_EQ(FDM->tblWaybillDan.RecordCount(), 0);
}
