// Receivers register: the 14-text Execute, the drop-down codes and the list filter.
#include "app/frmReceivers.h"
#include "tests/app/RegistersTestEnv.h"

#include <QAction>
#include <QComboBox>

namespace {
// Feeds the receiver window 14 texts, through Execute or Prefill, and checks which drop-down
// entries the codes select and what reaches Receivers.dat; the last test covers the list's
// filters. Values puts the notice code at index 7 and the payment code last, at index 13. Where
// Execute shows the window modally, AnswerModal is queued first; the other tests call the window's
// methods directly.
std::vector<std::string> Values(const std::string& notice, const std::string& payment) {
    return {"Ica Nord", "Hamnvägen 2", "972 41", "Luleå", "SE",  "Luleå C", "G-55",
            notice,     "0920-1",      "Port 3", "Ring",  "P-9", "Åkeriet", payment};
}
} // namespace

TEST_F(RegistersTest, FourteenValuesStoreTheNoticeAndPaymentCodes) {
    TfrmPropsReceiver w(*FDM);
    AnswerModal([](QDialog* d) { static_cast<TfrmPropsReceiver*>(d)->btnOkClick(); });
    EXPECT_TRUE(w.Execute(Values("1", "3")));
    EXPECT_EQ(w.windowTitle(), "Ny mottagare");
    EXPECT_EQ(Sql("Receivers.dat", "select Id, Name, Avisering, Payment, PhoneFax, "
                                   "DeliveryNotes2, FreightCo, DestCity from Receivers"),
              "1|Ica Nord|1|3|0920-1|Ring|Åkeriet|Luleå C\n");

    std::vector<std::string> thirteen = Values("1", "3");
    // Dropping the payment code leaves 13 texts. Execute must then return false with one message
    // and store nothing, so the count below stays at the one row of the first call.
    thirteen.pop_back();
    TfrmPropsReceiver w13(*FDM);
    EXPECT_FALSE(w13.Execute(thirteen));
    EXPECT_EQ(FMessages, std::vector<std::string>{"Fel antal värden"});
    EXPECT_EQ(Sql("Receivers.dat", "select count(*) from Receivers"), "1\n");
}

TEST_F(RegistersTest, OnlyExactOneCharacterCodesSelect) {
    const struct {
        const char *Notice, *Payment;
        // The expected indexes. " 1" and "01" have two characters, and "3" and "4" lie past the
        // last notice and payment code, so all of them fall back to index 0.
        int Avisering, PaymentIndex;
    } cases[] = {{"2", "2", 2, 2}, {" 1", "01", 0, 0}, {"3", "4", 0, 0}, {"", "1", 0, 1}};
    for (const auto& c : cases) {
        TfrmPropsReceiver w(*FDM);
        ASSERT_TRUE(w.Prefill(Values(c.Notice, c.Payment)));
        EXPECT_EQ(w.findChild<QComboBox*>("Avisering")->currentIndex(), c.Avisering) << c.Notice;
        EXPECT_EQ(w.findChild<QComboBox*>("Payment")->currentIndex(), c.PaymentIndex) << c.Payment;
    }
}

TEST_F(RegistersTest, FaxIsStoredAsTwoAndShownAgain) {
    TfrmPropsReceiver w(*FDM);
    ASSERT_TRUE(w.Prefill(Values("2", "")));
    // Starting a new entry must keep the prefilled values: notice code 2 has to survive this call
    // to be stored and shown again as "Fax".
    w.LoadEntry(-1);
    w.btnOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    TfrmPropsReceiver e(*FDM);
    e.LoadEntry(1);
    EXPECT_EQ(e.windowTitle(), "Redigera mottagare");
    EXPECT_EQ(e.findChild<QComboBox*>("Avisering")->currentText(), "Fax");
    EXPECT_EQ(e.findChild<QComboBox*>("Payment")->currentIndex(), 0);
}

TEST_F(RegistersTest, ReceiverFilterMatchesTheLowerCasedName) {
    for (const char* name : {"Åhléns", "Bergs Åkeri", "Coop"}) {
        TfrmPropsReceiver w(*FDM);
        w.LoadEntry(-1);
        SetText(&w, "Name", name);
        w.btnOkClick();
    }
    TfrmReceivers list(*FDM);
    list.FillTree({});
    EXPECT_EQ(list.List().Rows().Count(), 3);
    list.FillTree("åk");
    ASSERT_EQ(list.List().Rows().Count(), 1);
    EXPECT_EQ(list.List().Rows()[0]->GetText(0), "Bergs Åkeri");
    list.FillTree("Åk"); // a filter in capitals never matches
    EXPECT_EQ(list.List().Rows().Count(), 0);
    // The seek field filters as typed, whatever the letter case.
    list.FillTree({});
    TQvFMXRowItem* coop = list.List().Rows()[1]; // Swedish order: B, C, Å
    ASSERT_EQ(coop->GetText(0), "Coop");
    // Coop is both selected and focused, so the filter that hides its row has two states to clear,
    // and the delete action must follow the selection.
    coop->SetSelected(true);
    list.List().SetFocused(coop);
    list.findChild<QLineEdit*>("edSeek")->setText("ÅH");
    EXPECT_EQ(list.List().Focused(), nullptr); // no hidden row stays focused or selected
    EXPECT_TRUE(list.List().Selected().empty());
    EXPECT_FALSE(list.findChild<QAction*>("acDelete")->isEnabled());
    ASSERT_EQ(list.List().Rows().VisibleCount(), 1);
    EXPECT_EQ(list.List().Rows().FirstVisible()->GetText(0), "Åhléns");
    list.findChild<QLineEdit*>("edSeek")->clear(); // "Rensa" shows every row again
    EXPECT_EQ(list.List().Rows().VisibleCount(), 3);
}
