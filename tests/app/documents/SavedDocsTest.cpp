// The saved-documents window over saved waybills: rows from the table and the files, order by
// date, missing and broken files, search, goods preview, deleting and picking.
#include "app/shell/frmSavedDocs.h"
#include "graphics/controls/QvFMXListView.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/documents/DocTestEnv.h"

#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Tests the saved-documents window against three waybills written through the real document, with
// their table records redated by hand. The fixture saves the documents and builds the window; each
// test then fills the list, directly with FillDocs or through Execute, and reads rows back by
// position or by column. Column returns only visible rows, which is how the search results are
// checked. FNumbers keeps the order of saving while the list runs by date, so the same index can
// mean different waybills in the two.
std::vector<std::string> Column(const TQvFMXCustomListView* list, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->Rows().Count(); ++i)
        if (list->Rows()[i]->Visible()) texts.push_back(list->Rows()[i]->GetText(column));
    return texts;
}

} // namespace

class SavedDocsTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        ShowWaybill();
        // Three waybills, saved in this order, then dated so that their order by date value
        // differs from the order of their date texts in many locales.
        const struct {
            const char* receiver;
            const char* city;
            const char* goods;
            int y, m, d;
        } docs[] = {{"Alfa AB", "Göteborg", "Pall", 2026, 1, 9},
                    {"Beta AB", "Malmö", "", 2026, 1, 10},
                    {"Gamma AB", "Umeå", "", 2025, 12, 31}};
        for (const auto& d : docs) {
            // The number is read before Save so that it belongs to the document being stored; it
            // later gives the name of its XML file.
            FNumbers.push_back(Edit("edZorvNr")->text().toStdString());
            Edit("edMotAdr1")->setText(d.receiver);
            Edit("edMotOrt")->setText(d.city);
            Edit("edC1R1")->setText(d.goods);
            // Only a document with goods gets a count, and it goes on row 3 while the goods text
            // is on row 1. Alfa therefore has a blank row 2 between its filled rows, and the other
            // two have no goods.
            Edit("edC2R3")->setText(*d.goods ? "4" : "");
            FDoc->Save();
            db::TTable& t = FDM->tblWaybill;
            // Relies on the record just saved being the last one in the table, so that each date
            // lands on its own waybill.
            t.Last();
            t.Edit();
            t.FieldByName("Date").SetAsDateTime(rtl::EncodeDate(d.y, d.m, d.d));
            t.Post();
        }
        FWindow = std::make_unique<TfrmSavedDocs>(*FDM);
    }
    // The window was built on the data module, so it goes before the base class takes down its
    // environment.
    void TearDown() override {
        FWindow.reset();
        DocTest::TearDown();
    }
    // Adds a table record only and writes no file. Its date in 2024 is older than those of the
    // three saved waybills.
    void AddRow(const std::string& number, const std::string& file) {
        db::TTable& t = FDM->tblWaybill;
        t.Insert();
        t.FieldByName("Number").SetAsString(number);
        t.FieldByName("Filename").SetAsString(file);
        t.FieldByName("Date").SetAsDateTime(rtl::EncodeDate(2024, 6, 1));
        t.Post();
    }
    // Counts positions in the list as it is now sorted, hidden rows included, so an index is good
    // only until the list is filled again or rows are deleted.
    TQvFMXRowItem* Row(int i) const { return FWindow->Docs()->Rows()[i]; }

    std::vector<std::string> FNumbers;
    std::unique_ptr<TfrmSavedDocs> FWindow;
};

TEST_F(SavedDocsTest, RowsComeNewestFirstWithTheReceiverFromTheFiles) {
    FWindow->FillDocs({FDoc.get(), nullptr, nullptr});
    const TQvFMXListView* list = FWindow->Docs();
    ASSERT_EQ(list->Rows().Count(), 3);
    // By date value this is 10 January 2026, 9 January 2026, 31 December 2025. Sorted as text, "9"
    // could come ahead of "10" and December ahead of January.
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Beta AB", "Alfa AB", "Gamma AB"}));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Frakt", "Frakt", "Frakt"}));
    EXPECT_EQ(Row(1)->GetText(1), FNumbers[0]);
    EXPECT_EQ(Row(1)->GetText(6), "Göteborg");
    EXPECT_EQ(Row(1)->GetText(8), FDoc->Path() + FNumbers[0] + ".xml");
    EXPECT_EQ(FWindow->KindOf(Row(1)), zdtWaybill);
    EXPECT_EQ(Row(1)->Tag(), 1);
}

TEST_F(SavedDocsTest, MissingBrokenAndForeignFilesGetMarkedRows) {
    std::ofstream(FDoc->Path() + "broken.xml") << "<page1><unclosed>";
    AddRow("111", "gone.xml");
    AddRow("222", "broken.xml");
    AddRow("333", "../../" + FNumbers[0] + ".xml"); // reduced to its name: it exists there
    AddRow("444", "../Zorvand.ini");                // reduced: no such file in the folder
    FWindow->FillDocs({FDoc.get()});
    const TQvFMXListView* list = FWindow->Docs();
    ASSERT_EQ(list->Rows().Count(), 7);
    // Keyed by number because the four added rows share one date, so the test doesn't depend on
    // their order among themselves.
    std::map<std::string, std::string> receiver;
    for (int i = 0; i < 7; ++i)
        receiver[Row(i)->GetText(1)] = Row(i)->GetText(2);
    EXPECT_EQ(receiver["111"], "[Kan inte hitta filen]");
    EXPECT_EQ(receiver["222"], "[Fel i filen]");
    EXPECT_EQ(receiver["333"], "Alfa AB");
    EXPECT_EQ(receiver["444"], "[Kan inte hitta filen]");
}

TEST_F(SavedDocsTest, SearchAndGoodsPreview) {
    FWindow->FillDocs({FDoc.get()});
    // The odd casing, with a non-ASCII letter in the word, checks that the search ignores case and
    // looks in the city as well.
    FWindow->Search()->setText("göteBORG");
    FWindow->edSearchTyping();
    EXPECT_EQ(Column(FWindow->Docs(), 2), std::vector<std::string>{"Alfa AB"});
    // Drops the first five characters, which numbers from one series can share, so that the rest
    // picks out a single waybill.
    FWindow->Search()->setText(QString::fromStdString(FNumbers[2].substr(5))); // digits of a number
    FWindow->edSearchTyping();
    EXPECT_EQ(Column(FWindow->Docs(), 2), std::vector<std::string>{"Gamma AB"});
    FWindow->Search()->setText("Frakt"); // the kind word is not searched
    FWindow->edSearchTyping();
    EXPECT_TRUE(Column(FWindow->Docs(), 2).empty());
    FWindow->Search()->setText("");
    FWindow->edSearchTyping();
    EXPECT_EQ(Column(FWindow->Docs(), 2).size(), 3u);

    auto* show = FWindow->findChild<QAction*>("acShow");
    EXPECT_FALSE(show->isEnabled());
    FWindow->Docs()->SetFocused(Row(1)); // Alfa: goods on rows 1 and 3
    EXPECT_TRUE(show->isEnabled());
    const TQvFMXListView* goods = FWindow->GoodsRows();
    ASSERT_EQ(goods->Rows().Count(), 2);
    EXPECT_EQ(goods->Rows()[0]->GetText(0), "Pall");
    // The second preview row is row 3 of the document: the blank row 2 is left out, and a row with
    // only a count is kept.
    EXPECT_EQ(goods->Rows()[1]->GetText(1), "4");
    FWindow->Docs()->SetFocused(Row(0)); // Beta: no goods
    EXPECT_EQ(goods->Rows().Count(), 0);
}

TEST_F(SavedDocsTest, DeletingTwoRowsRemovesTheirRecordsButNotTheFiles) {
    FConfirm = true;
    // Both variables start at values other than the expected results, so the checks after Execute
    // prove that it set them.
    TZorvDocType kind = zdtWaybill;
    bool deleted = false;
    // The handler is set up before Execute because it does its work while the dialog is open, and
    // closing the dialog there is what lets Execute return.
    AnswerModal([this](QDialog*) {
        // Rows 0 and 2 are Beta and Gamma, which leaves Alfa as the one remaining row and record.
        Row(0)->SetSelected(true);
        Row(2)->SetSelected(true);
        FWindow->acDeleteExecute();
        EXPECT_EQ(FWindow->Docs()->Rows().Count(), 1);
        FWindow->acCloseExecute();
    });
    EXPECT_EQ(FWindow->Execute({FDoc.get()}, kind, deleted), "");
    EXPECT_EQ(kind, zdtUnknown);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(FDM->tblWaybill.RecordCount(), 1);
    for (const std::string& n : FNumbers)
        EXPECT_TRUE(std::filesystem::exists(FDoc->Path() + n + ".xml"));
}

TEST_F(SavedDocsTest, PickingReturnsTheFileAndItsKindWhichLoadsTheDocument) {
    TZorvDocType kind = zdtUnknown;
    bool deleted = true;
    AnswerModal([this](QDialog*) {
        // Row 2 is Gamma, the oldest by date and also the third saved, so here the row and
        // FNumbers[2] agree; row 0 would be FNumbers[1].
        FWindow->Docs()->SetFocused(Row(2));
        FWindow->acShowExecute();
    });
    const std::string file = FWindow->Execute({FDoc.get()}, kind, deleted);
    EXPECT_EQ(file, FDoc->Path() + FNumbers[2] + ".xml");
    EXPECT_EQ(kind, zdtWaybill);
    EXPECT_FALSE(deleted);
    FDoc->LoadFromFile(file, true);
    EXPECT_EQ(Edit("edMotAdr1")->text(), "Gamma AB");
    EXPECT_EQ(Edit("edZorvNr")->text().toStdString(), FNumbers[2]);
}

// The number, date and postcode columns show their texts and captions whole (a CMR number, a
// date with its time, "Postnummer"); the window grows with them, so the receiver column keeps
// its room.
TEST_F(SavedDocsTest, NumberAndDateColumnsShowTheirTextsWhole) {
    db::TTable& t = FDM->tblWaybill;
    t.Insert();
    t.FieldByName("Number").SetAsString("CMR20261215010619");
    t.FieldByName("Filename").SetAsString("gone.xml");
    // Adding 0.75 of a day gives 18:00, so the date text has a time to show as well.
    t.FieldByName("Date").SetAsDateTime(rtl::EncodeDate(2026, 12, 15) + 0.75);
    t.Post();
    // Taken before FillDocs, since filling the list is what may widen the columns and the window.
    const int before = FWindow->width();
    FWindow->FillDocs({FDoc.get()});
    FWindow->show();
    const TQvFMXListView* list = FWindow->Docs();
    const QFontMetrics metrics(list->font());
    for (int col : {1, 3, 5}) {
        // The caption must fit with 4 pixels to spare, and so must every cell text below, measured
        // in the list's own font.
        EXPECT_LE(
            metrics.horizontalAdvance(QString::fromStdString(list->Columns()[col]->Caption())) + 4,
            list->Columns()[col]->Width());
        for (int i = 0; i < list->Rows().Count(); ++i) {
            const std::string text = Row(i)->GetText(col);
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(text)) + 4,
                      list->Columns()[col]->Width())
                << text;
        }
    }
    EXPECT_GT(FWindow->width(), before);
    EXPECT_GE(list->Columns()[2]->Width(), 100); // the receiver, sized to fill
}
