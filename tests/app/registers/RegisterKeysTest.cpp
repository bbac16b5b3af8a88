// Register windows as a clerk uses them: clicks with and without modifiers, arrow keys, Enter
// and Delete in the list, and Enter in the seek field.
#include "app/registers/frmItems.h"
#include "app/registers/frmReceivers.h"
#include "app/registers/frmSenders.h"
#include "tests/app/RegistersTestEnv.h"

#include "platform/db/Table.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Plays simulated mouse and key events on the register windows, then compares the focused row with
// the question asked and with the records left in the table. The delete test runs the sequences of
// kSequences through Act, with a new window and five new records for each run. Questions are
// collected in FMessages of the fixture. A modal window is answered by a handler given to
// AnswerModal before the key press that opens it.
enum class TStep { Click, CtrlClick, ShiftClick, Down, Up, DeleteKey };

// The number in a step is read for clicks alone; key steps carry a 0 that Act ignores.
struct TSequence {
    const char* What;
    std::vector<std::pair<TStep, int>> Steps; // the row index for clicks
};

// The list's rows in the order shown: "Test A" … "Test E".
void Act(TQvFMXListView& list, TStep step, int row) {
    // Mouse events go to the viewport, whose coordinates the click point uses, while key events go
    // to the list itself.
    QWidget* vp = list.viewport();
    // Gives the vertical middle of row r: header height, plus the row's top, plus half its height.
    // There is no range check, so r must be an existing row.
    const auto at = [&](int r) {
        const TQvFMXRowItem* item = list.Rows()[r];
        return QPoint(40, int(list.HeaderHeight() + item->Top() + item->VHeight() / 2));
    };
    switch (step) {
    case TStep::Click:
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(row));
        break;
    case TStep::CtrlClick:
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(row));
        break;
    case TStep::ShiftClick:
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(row));
        break;
    case TStep::Down:
        QTest::keyClick(&list, Qt::Key_Down);
        break;
    case TStep::Up:
        QTest::keyClick(&list, Qt::Key_Up);
        break;
    case TStep::DeleteKey:
        QTest::keyClick(&list, Qt::Key_Delete);
        break;
    }
}

// Every sequence starts with a plain click, so the outcome does not hang on which row a new window
// focuses. No expected row is stored, because the test reads the focused one after the last step.
const TSequence kSequences[] = {
    {"plain clicks", {{TStep::Click, 1}, {TStep::Click, 2}}},
    {"Ctrl-click", {{TStep::Click, 1}, {TStep::CtrlClick, 2}}},
    {"Shift-click", {{TStep::Click, 1}, {TStep::ShiftClick, 3}}},
    {"Ctrl-click back", {{TStep::Click, 3}, {TStep::CtrlClick, 0}}},
    {"arrow keys", {{TStep::Click, 0}, {TStep::Down, 0}, {TStep::Down, 0}}},
    {"arrows after Ctrl", {{TStep::Click, 4}, {TStep::CtrlClick, 1}, {TStep::Up, 0}}},
};

} // namespace

// Whatever the clicks and keys, "Radera" (and the Delete key) deletes the row the user sees
// highlighted, and the question names it.
TEST_F(RegistersTest, DeleteActsOnTheHighlightedRow) {
    // 2 registers, 6 sequences and 2 ways to delete make 24 runs within one fixture, so table and
    // messages must be reset by hand.
    for (bool receivers : {false, true}) {
        for (const TSequence& seq : kSequences) {
            for (bool byKey : {false, true}) {
                SCOPED_TRACE(std::string(seq.What) + (receivers ? " receivers" : " senders") +
                             (byKey ? " Delete key" : " Radera"));
                db::TTable& table = receivers ? FDM->tblReceivers : FDM->tblSenders;
                // The run before leaves four of its five records; without this the row indexes and
                // the final count would be off.
                while (!table.IsEmpty())
                    table.Delete();
                for (const char* name : {"Test A", "Test B", "Test C", "Test D", "Test E"}) {
                    table.Insert();
                    table.FieldByName("Name").SetAsString(name);
                    table.Post();
                }
                // Both owners are declared outside the branches so that the window outlives them;
                // w only borrows it.
                std::unique_ptr<TfrmReceivers> r;
                std::unique_ptr<TfrmSenders> s;
                TfrmRegister* w = nullptr;
                if (receivers) {
                    r = std::make_unique<TfrmReceivers>(*FDM);
                    // The receivers window has its rows filled by this call, whereas the senders
                    // window needs none after construction.
                    r->FillTree({});
                    w = r.get();
                } else {
                    s = std::make_unique<TfrmSenders>(*FDM);
                    w = s.get();
                }
                w->resize(640, 400);
                w->show();
                TQvFMXListView& list = w->List();
                list.setFocus();
                for (const auto& [step, row] : seq.Steps)
                    Act(list, step, row);
                ASSERT_NE(list.Focused(), nullptr);
                // Copied now, since the deletion removes the row it is read from.
                const std::string shown = list.Focused()->GetText(0);
                // Selection must be exactly the focused row, also after Ctrl and Shift clicks;
                // otherwise the highlight and the record deleted could differ.
                EXPECT_EQ(list.Selected(), std::vector<TQvFMXRowItem*>{list.Focused()});
                FMessages.clear();
                if (byKey)
                    Act(list, TStep::DeleteKey, 0);
                else
                    w->findChild<QAction*>("acDelete")->trigger();
                // Exactly one question per deletion, counted from the clear above. With "Test C"
                // focused among the senders it reads: Radera avsändare "Test C"?
                ASSERT_EQ(FMessages.size(), 1u);
                EXPECT_EQ(FMessages[0], std::string("Radera ") +
                                            (receivers ? "mottagare" : "avsändare") + " \"" +
                                            shown + "\"?");
                // One of the five is gone, and the lookup below shows that it is the named one.
                EXPECT_EQ(table.RecordCount(), 4);
                EXPECT_FALSE(table.Locate("Name", {shown}, false)) << shown;
            }
        }
    }
}

// Enter in the seek field keeps what was typed (no default button clears it); Enter in the
// list opens the highlighted row.
TEST_F(RegistersTest, EnterKeepsTheSeekTextAndOpensTheRow) {
    for (const char* name : {"Alfa", "Beta"}) {
        FDM->tblReceivers.Insert();
        FDM->tblReceivers.FieldByName("Name").SetAsString(name);
        FDM->tblReceivers.Post();
    }
    TfrmReceivers w(*FDM);
    w.FillTree({});
    w.show();
    auto* seek = w.findChild<QLineEdit*>("edSeek");
    seek->setFocus();
    QTest::keyClicks(seek, "bet");
    QTest::keyClick(seek, Qt::Key_Return);
    EXPECT_EQ(seek->text(), "bet");
    EXPECT_TRUE(w.isVisible());
    // Qt makes push buttons in a QDialog autoDefault, and Enter in a line edit would then press
    // one. Both properties must therefore be off on each button.
    for (QPushButton* b : w.findChildren<QPushButton*>())
        EXPECT_FALSE(b->autoDefault() || b->isDefault()) << b->objectName().toStdString();

    TQvFMXListView& list = w.List();
    // The typed "bet" has not removed any row, so index 1 is still "Beta".
    list.SetFocused(list.Rows()[1]);
    std::string opened;
    // Must be set before Enter is sent. The handler notes the name and rejects, which closes the
    // window without going through OK.
    AnswerModal([&](QDialog* d) {
        opened = Text(d, "Name");
        d->reject();
    });
    QTest::keyClick(&list, Qt::Key_Return);
    // An empty text here would mean that no edit window was opened.
    EXPECT_EQ(opened, "Beta");
}

// The goods list: Delete asks about the highlighted goods by name and deletes them.
TEST_F(RegistersTest, DeleteKeyInTheGoodsList) {
    for (const char* mark : {"Pall 1", "Pall 2"}) {
        FDM->tblItems.Insert();
        // Only the packing mark is filled in, the same field that the lookup at the end searches
        // for the shown text.
        FDM->tblItems.FieldByName("PackingMark").SetAsString(mark);
        FDM->tblItems.Post();
    }
    TfrmItems w(*FDM);
    w.FillList();
    w.show();
    TQvFMXListView& list = w.List();
    list.SetFocused(list.Rows()[0]);
    // Moves the focus by key after it was set in code, so the deletion has to follow the row the
    // user moved to. The text is then read from the list instead of assumed.
    QTest::keyClick(&list, Qt::Key_Down);
    const std::string shown = list.Focused()->GetText(0);
    QTest::keyClick(&list, Qt::Key_Delete);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], "Radera gods \"" + shown + "\"?");
    EXPECT_EQ(FDM->tblItems.RecordCount(), 1);
    EXPECT_FALSE(FDM->tblItems.Locate("PackingMark", {shown}, false));
}
