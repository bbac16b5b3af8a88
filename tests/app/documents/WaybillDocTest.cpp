// The waybill on a test view: numbering per new document, goods totals and number formats,
// seek lists over the registers, picks and storing typed entries in the registers.
#include "app/common/FreightLang.h"
#include "app/registers/RegisterWindow.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "platform/db/Table.h"
#include "tests/app/documents/DocTestEnv.h"
#include <QApplication>
#include <QTest>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <set>
#include <tuple>

namespace {

QStringList VisibleRows(const TQvFMXCustomListView* list, int column = 0) {
    QStringList rows;
    for (int i = 0; i < list->Rows().Count(); ++i)
        if (list->Rows()[i]->Visible())
            rows << QString::fromStdString(list->Rows()[i]->GetText(column));
    rows.sort();
    return rows;
}

void AddReceiver(db::TTable& t, const std::string& name, const std::string& city,
                 const std::string& country = {}) {
    t.Insert();
    t.FieldByName("Name").SetAsString(name);
    t.FieldByName("City").SetAsString(city);
    t.FieldByName("Country").SetAsString(country);
    t.FieldByName("Address").SetAsString("Storgatan 1");
    t.FieldByName("Zip").SetAsString("411 01");
    t.FieldByName("DestCity").SetAsString("Hamnen");
    t.FieldByName("Avisering").SetAsInteger(2);
    t.FieldByName("Payment").SetAsInteger(3);
    t.FieldByName("PhoneFax").SetAsString("031-123456");
    t.Post();
}

int AddItem(db::TTable& t, const std::string& mark, int count, double weight) {
    t.Insert();
    t.FieldByName("PackingMark").SetAsString(mark);
    t.FieldByName("Items").SetAsInteger(count);
    t.FieldByName("PackingType").SetAsString("Kolli");
    t.FieldByName("ItemType").SetAsString("Gods " + mark);
    t.FieldByName("ItemNo").SetAsString("N" + mark);
    t.FieldByName("Weight").SetAsFloat(weight);
    t.FieldByName("Volume").SetAsFloat(0);
    t.Post();
    return t.FieldByName("Id").AsInteger();
}

TEST_F(DocTest, ShowingAndNewDocEachDrawOneNumber) {
    ShowWaybill();
    EXPECT_EQ(Edit("edZorvNr")->text(), "2000000014"); // 200000001 and its Luhn digit
    EXPECT_EQ(FDoc->DocNumber(), "2000000014");
    EXPECT_EQ(FDoc->GetCurrNumber(), "2000000014");
    FDoc->NewDoc();
    EXPECT_EQ(Edit("edZorvNr")->text(), "2000000022");
    EXPECT_EQ(TMyIniFile(ProgDataPath + "Zorvand.ini").ReadString("Nummerserie", "Nuvarande", ""),
              "200000002");
}

TEST_F(DocTest, AnExhaustedSeriesLeavesTheDocumentWithoutANumber) {
    WriteIni("Zorvand.ini", "[Nummerserie]\nFörsta=200000000\nAntal=1000\nNuvarande=200001000\n");
    ShowWaybill();
    EXPECT_EQ(Edit("edZorvNr")->text(), "");
    EXPECT_EQ(FDoc->CurrDocNumber(), 0);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].rfind("Numren i nummerserien är slut", 0), 0u);
}

TEST_F(DocTest, SenderBlockAndTodayFromTheSettings) {
    WriteIni("SysVar.ini", "[Sender]\nName=Åkeri AB\nAddress=Vägen 2\nZip=123 45\n"
                           "City=Borås\nCarrier1=Frakt & Co\n");
    ShowWaybill();
    EXPECT_EQ(Edit("edAvsAdr1")->text(), "Åkeri AB");
    EXPECT_EQ(Edit("edAvsOrt")->text(), "123 45 Borås");
    EXPECT_EQ(Edit("edAvsPostnummer")->text(), "");
    EXPECT_EQ(Edit("edTranspFrtg")->text(), "Frakt & Co");
    EXPECT_FALSE(Edit("edUtskriftDat")->text().isEmpty());
}

TEST_F(DocTest, TotalsFollowTypingInTheUsersFormat) {
    WriteIni("SysVar.ini", "[Doc]\nDecimalsWeight=1\nMultWeightVolume=1\n");
    ShowWaybill();
    EXPECT_EQ(TotalText("fmCount"), "0");
    Type("edC2R1", "2");
    Type("edC2R5", "3");
    EXPECT_EQ(TotalText("fmCount"), "5");
    EXPECT_EQ(FDoc->LabelCount(), 5);

    Type("edC6R1", "1,5");
    Type("edC6R2", "2");
    EXPECT_EQ(TotalText("fmWeight"), "3"); // 1,5 × 2 + 2 × an empty count
    // Leaving the weight keeps it: one decimal, as typed.
    FDoc->HandleEditEnter(Edit("edC6R1"));
    FDoc->HandleEditExit(Edit("edC6R1"));
    EXPECT_EQ(Edit("edC6R1")->text(), "1,5");
}

TEST_F(DocTest, WithoutTheMultiplierWeightsAddUpWithTheirDecimals) {
    WriteIni("SysVar.ini", "[Doc]\nDecimalsSumWeight=2\n");
    ShowWaybill();
    Type("edC2R1", "2");
    Type("edC6R1", "1,5");
    Type("edC6R2", "8.5");
    EXPECT_EQ(TotalText("fmWeight"), "10,00");
    Type("edC2R2", "2,5"); // summed as 2.5, no whole number for the labels
    EXPECT_EQ(FDoc->LabelCount(), 2);
}

// Leaving a count, weight or volume edit shows its number with the configured decimals; what
// is no number stays as typed and is marked.
TEST_F(DocTest, LeavingANumberEditFormatsItOrMarksIt) {
    WriteIni("SysVar.ini", "[Doc]\nDecimalsWeight=1\nDecimalsVolume=2\n");
    ShowWaybill();
    struct TCase {
        const char *Edit, *Typed, *Shown;
        bool Marked;
    };
    const TCase cases[] = {
        {"edC6R1", "3,456", "3,5", false}, {"edC6R2", "2.5", "2,5", false},
        {"edC2R1", "2.0", "2", false},     {"edC7R1", "0,1", "0,10", false},
        {"edC2R2", "två", "två", true},    {"edC6R3", "", "", false},
        {"edC1R1", "2,5", "2,5", false}, // the packing mark is a text
    };
    for (const TCase& c : cases) {
        QLineEdit* edit = Edit(c.Edit);
        edit->setText(QString::fromUtf8(c.Typed));
        FDoc->HandleEditEnter(edit);
        FDoc->HandleEditExit(edit);
        EXPECT_EQ(edit->text().toStdString(), c.Shown) << c.Edit;
        EXPECT_EQ(edit->property("styleLookup").toString() == kEditStyleInvalid, c.Marked)
            << c.Edit;
    }
    // The looks are drawn: a one-pixel border all round (corners too) over the fill, the focus
    // look while entered, the mark again when left; one style object serves every edit.
    QLineEdit* marked = Edit("edC2R2");
    const auto look = [&] {
        const QImage image = marked->grab().toImage();
        const int w = image.width(), h = image.height();
        std::set<QString> border, fill;
        for (QPoint p :
             {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2),
              QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            border.insert(image.pixelColor(p).name());
        for (QPoint p : {QPoint(w / 2, 1), QPoint(w / 2, h - 2), QPoint(1, h / 2),
                         QPoint(w - 2, h / 2), QPoint(1, 1), QPoint(w - 2, h - 2)})
            fill.insert(image.pixelColor(p).name());
        const auto one = [](const std::set<QString>& colours) {
            return colours.size() == 1 ? colours.begin()->toStdString() : std::string("mixed");
        };
        return std::pair(one(border), one(fill));
    };
    EXPECT_EQ(look(), std::pair(std::string("#d00000"), std::string("#ffd6d6")));
    FDoc->HandleEditEnter(marked);
    EXPECT_EQ(look(), std::pair(std::string("#4a90d9"), std::string("#fff8c4")));
    FDoc->HandleEditExit(marked);
    EXPECT_EQ(look(), std::pair(std::string("#d00000"), std::string("#ffd6d6")));
    EXPECT_EQ(marked->style(), Edit("edC6R1")->style());
    // A new document takes the mark away with the text.
    FDoc->NewDoc();
    EXPECT_EQ(Edit("edC2R2")->property("styleLookup").toString(), kEditStyle);
}

TEST_F(DocTest, ReceiverSeekListFiltersNamesAndCitiesWithSwedishFolding) {
    AddReceiver(FDM->tblReceivers, "Göran Åkeri", "Malmö");
    AddReceiver(FDM->tblReceivers, "ÖSTGÖTA FRAKT", "Norrköping");
    AddReceiver(FDM->tblReceivers, "Anna Lund", "Götene");
    AddReceiver(FDM->tblReceivers, "Bertil Berg", "GÖTEBORG", "Sverige");
    ShowWaybill();
    QLineEdit* edit = Edit("edMotAdr1");
    FDoc->HandleEditEnter(edit);
    TQvFMXListView* list = FDoc->SeekList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(FDoc->EditSeek(), sesReceiver);
    EXPECT_TRUE(list->isVisibleTo(FView->Widget()));
    EXPECT_EQ(list->Rows().Count(), 4);
    EXPECT_EQ(list->y(), edit->y() + edit->height() + 1);

    Type("edMotAdr1", "gö");
    EXPECT_EQ(VisibleRows(list), QStringList({"Göran Åkeri", "ÖSTGÖTA FRAKT"}));
    Type("edMotAdr1", "/gö");
    EXPECT_EQ(VisibleRows(list), QStringList({"Anna Lund", "Bertil Berg"}));
    Type("edMotAdr1", "x");
    EXPECT_FALSE(list->isVisibleTo(FView->Widget()));
    Type("edMotAdr1", "/");
    EXPECT_EQ(VisibleRows(list).size(), 4);

    // Down arrow marks the first visible row, Enter picks it.
    Type("edMotAdr1", "bert");
    EXPECT_TRUE(FDoc->HandleEditKeyDown(edit, Qt::Key_Down, {}, {}));
    EXPECT_TRUE(FDoc->HandleEditKeyDown(edit, Qt::Key_Return, "\r", {}));
    EXPECT_EQ(edit->text(), "Bertil Berg");
    EXPECT_EQ(Edit("edMotOrt")->text(), "GÖTEBORG, Sverige");
    EXPECT_EQ(Edit("edBestOrt")->text(), "Hamnen");
    EXPECT_EQ(Edit("edAvisering")->text(), "031-123456");
    EXPECT_TRUE(qobject_cast<QCheckBox*>(FDoc->FindControl("cbAvisFax"))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(FDoc->FindControl("cbAnnanBet"))->isChecked());
    EXPECT_FALSE(list->isVisibleTo(FView->Widget()));
}

TEST_F(DocTest, KeysWithoutAVisibleListStayInTheEdit) {
    ShowWaybill();
    QLineEdit* edit = Edit("edMotAdr1");
    EXPECT_FALSE(FDoc->HandleEditKeyDown(edit, Qt::Key_Down, {}, {}));
    AddReceiver(FDM->tblReceivers, "Anna Lund", "Götene");
    FDoc->HandleEditEnter(edit);
    // Left and right move the caret; Enter without a marked row reaches the edit.
    EXPECT_FALSE(FDoc->HandleEditKeyDown(edit, Qt::Key_Left, {}, {}));
    EXPECT_FALSE(FDoc->HandleEditKeyDown(edit, Qt::Key_Return, "\r", {}));
    EXPECT_TRUE(FDoc->HandleEditKeyDown(edit, Qt::Key_Escape, {}, {}));
    EXPECT_FALSE(FDoc->SeekList()->isVisibleTo(FView->Widget()));
}

// A pick from the sender list fills the sender block; a row whose record is gone since the
// list was filled fills nothing; the list closes either way.
TEST_F(DocTest, SenderPicksFillTheSenderBlockAndAGoneRecordFillsNothing) {
    db::TTable& senders = FDM->tblSenders;
    for (const char* name : {"Åkeri AB", "Borta AB"}) {
        senders.Insert();
        senders.FieldByName("Name").SetAsString(name);
        senders.FieldByName("City").SetAsString("Borås");
        senders.FieldByName("CustNo").SetAsString("K-1");
        senders.Post();
    }
    ShowWaybill();
    QLineEdit* edit = Edit("edAvsAdr1");
    auto pick = [&](const std::string& name) {
        edit->clear();
        FDoc->HandleEditEnter(edit);
        TQvFMXListView* list = FDoc->SeekList();
        for (int i = 0; i < list->Rows().Count(); ++i)
            if (list->Rows()[i]->GetText(0) == name) list->SetFocused(list->Rows()[i]);
        ASSERT_NE(list->Focused(), nullptr);
        if (name == "Borta AB") {
            ASSERT_TRUE(senders.Locate("Name", {name}, false));
            senders.Delete();
        }
        FDoc->HandleSeekListDblClick();
        EXPECT_FALSE(list->isVisibleTo(FView->Widget()));
    };
    pick("Åkeri AB");
    EXPECT_EQ(edit->text(), "Åkeri AB");
    EXPECT_EQ(Edit("edAvsOrt")->text(), "Borås");
    EXPECT_EQ(Edit("edAvsGAN")->text(), "K-1");
    pick("Borta AB");
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(Edit("edAvsGAN")->text(), "K-1");
}

TEST_F(DocTest, GoodsPicksFillRowsAndTotals) {
    WriteIni("SysVar.ini", "[Doc]\nMultWeightVolume=1\n");
    db::TTable& items = FDM->tblItems;
    const int a = AddItem(items, "A", 2, 10);
    const int b = AddItem(items, "B", 0, 0);
    const int c = AddItem(items, "C", 1, 5);
    db::TTable& groups = FDM->tblItemGroups;
    groups.Insert();
    groups.FieldByName("Name").SetAsString("Trio");
    char ids[32];
    std::snprintf(ids, sizeof ids, "%08X%08X%08X", a, b, c);
    groups.FieldByName("Items").SetAsString(ids);
    groups.Post();
    const int group = groups.FieldByName("Id").AsInteger();
    ShowWaybill();

    auto pick = [&](const std::string& edit, int tag) {
        FDoc->HandleEditEnter(Edit(edit));
        TQvFMXListView* list = FDoc->GoodsList();
        for (int i = 0; i < list->Rows().Count(); ++i)
            if (list->Rows()[i]->Tag() == tag) list->SetFocused(list->Rows()[i]);
        FDoc->HandleGoodsListDblClick();
    };
    pick("edC1R5", a);
    EXPECT_EQ(Edit("edC1R5")->text(), "A");
    EXPECT_EQ(Edit("edC4R5")->text(), "Gods A");
    EXPECT_EQ(TotalText("fmWeight"), "20");

    pick("edC1R19", -group); // three goods from row 19 of 20: the third is dropped
    EXPECT_EQ(Edit("edC1R19")->text(), "A");
    EXPECT_EQ(Edit("edC1R20")->text(), "B");
    EXPECT_EQ(Edit("edC2R20")->text(), ""); // a zero count shows empty
    EXPECT_EQ(Edit("edC6R20")->text(), "");
    EXPECT_FALSE(FDoc->GoodsList()->isVisibleTo(FView->Widget()));
    EXPECT_EQ(TotalText("fmCount"), "4");
    EXPECT_EQ(TotalText("fmWeight"), "40");

    // A first column that holds text opens no list.
    FDoc->HandleEditExit(Edit("edC1R5"));
    FDoc->HandleEditEnter(Edit("edC1R5"));
    EXPECT_FALSE(FDoc->GoodsList()->isVisibleTo(FView->Widget()));
}

TEST_F(DocTest, SavingATypedSenderAsksWhenItExists) {
    db::TTable& senders = FDM->tblSenders;
    senders.Insert();
    senders.FieldByName("Name").SetAsString("Åkeri AB");
    senders.FieldByName("City").SetAsString("Borås");
    senders.Post();
    ShowWaybill();
    Edit("edAvsAdr1")->setText("Ny Avsändare");
    Edit("edAvsOrt")->setText("Borås");
    Edit("edAvsTfn")->setText("08-1234");
    RegistersTest::AnswerModal([](QDialog* w) {
        EXPECT_EQ(Text(w, "Name"), "Ny Avsändare");
        EXPECT_EQ(Text(w, "Phone"), "08-1234");
        static_cast<TfrmPropsBase*>(w)->btnOkClick();
    });
    FDoc->HandleSaveSenderClick();
    EXPECT_TRUE(FMessages.empty());
    ASSERT_TRUE(senders.Locate("Name", {"Ny Avsändare"}, false));
    EXPECT_EQ(senders.FieldByName("City").AsString(), "Borås");

    // The same name and city in other letter cases: asked first, and Cancel opens no window
    // (a window would wait here unanswered).
    Edit("edAvsAdr1")->setText("ÅKERI AB");
    Edit("edAvsOrt")->setText("borås");
    apptest::TMessageLog cancel(gui::TMsgDlgBtn::mbCancel);
    FDoc->HandleSaveSenderClick();
    EXPECT_EQ(cancel.Messages, std::vector<std::string>{"Avsändaren finns redan: ÅKERI AB/borås"});
    EXPECT_EQ(senders.RecordCount(), 2);
}

TEST_F(DocTest, SavingATypedReceiverPassesItsFourteenTexts) {
    ShowWaybill();
    Edit("edMotAdr1")->setText("Mottagare AB");
    Edit("edMotOrt")->setText("Umeå");
    Edit("edTranspFrtg")->setText("Bilfrakt");
    qobject_cast<QCheckBox*>(FDoc->FindControl("cbMotBet"))->setChecked(true);
    RegistersTest::AnswerModal([](QDialog* w) {
        EXPECT_EQ(Text(w, "Name"), "Mottagare AB");
        static_cast<TfrmPropsBase*>(w)->btnOkClick();
    });
    FDoc->HandleSaveReceiverClick();
    db::TTable& t = FDM->tblReceivers;
    ASSERT_TRUE(t.Locate("Name", {"Mottagare AB"}, false));
    EXPECT_EQ(t.FieldByName("City").AsString(), "Umeå");
    EXPECT_EQ(t.FieldByName("FreightCo").AsString(), "Bilfrakt");
    EXPECT_EQ(t.FieldByName("Payment").AsInteger(), 2);

    // The same name and city again: asked first; OK goes on to the window.
    FMessages.clear();
    RegistersTest::AnswerModal([](QDialog* w) { w->reject(); });
    FDoc->HandleSaveReceiverClick();
    EXPECT_EQ(FMessages, std::vector<std::string>{"Mottagaren finns redan: Mottagare AB/Umeå"});
}

TEST(DocNames, GoodsRowNames) {
    struct TCase {
        const char* Name;
        bool Row;
        int Col, RowNo;
    };
    const TCase cases[] = {{"edC6R12", true, 6, 12},  {"edC1R1", true, 1, 1},
                           {"edC8R1", false, -1, -1}, {"edC1X1", false, -1, -1},
                           {"edC1R", false, 1, -1},   {"edC1Rx", false, 1, -1},
                           {"edc1R1", false, -1, -1}, {"", false, -1, -1}};
    for (const TCase& c : cases) {
        int col = 0, row = 0;
        EXPECT_EQ(NameIsRow(c.Name, col, row), c.Row) << c.Name;
        EXPECT_EQ(row, c.RowNo) << c.Name;
        if (c.Row) {
            EXPECT_EQ(col, c.Col) << c.Name;
        }
    }
    EXPECT_EQ(SkipZeroText("0"), "");
    EXPECT_EQ(SkipZeroText("0,0"), "0,0");
    EXPECT_EQ(SkipZeroText("12"), "12");
}

TEST_F(DocTest, ControlsByName) {
    ShowWaybill();
    qobject_cast<QCheckBox*>(FDoc->FindControl("cbAvsBet"))->setChecked(true);
    Edit("edMotAdr2")->setText("Gatan 3");
    EXPECT_EQ(FDoc->FindControlDef("cbAvsBet"), "1");
    EXPECT_EQ(FDoc->FindControlDef("cbMotBet"), "0");
    EXPECT_EQ(FDoc->FindControlDef("edMotAdr2"), "Gatan 3");
    EXPECT_EQ(FDoc->FindControlDef("btnSaveGoods"), "");
    EXPECT_EQ(FDoc->FindControlDef("nothing"), "");
    EXPECT_EQ(FDoc->FindControl("edmotadr2"), nullptr); // names compare exactly
    FDoc->FindAndSetEdit("nothing", "x");               // a missing control is no error
    EXPECT_FALSE(FDoc->FindControl("btnEditDoc")->isVisibleTo(FView->Widget()));

    FDoc->HandleEditEnter(Edit("edC1R9"));
    EXPECT_EQ(FDoc->DocCurrRow(), 9);
    FDoc->HandleEditExit(Edit("edC1R9"));
    FDoc->HandleEditEnter(Edit("edC3R12"));
    EXPECT_EQ(FDoc->DocCurrRow(), 12);
    FDoc->HandleEditEnter(Edit("edMotAdr1"));
    EXPECT_EQ(FDoc->DocCurrRow(), -1);
}

} // namespace

namespace {

// The hooks through real focus changes: entering the receiver name opens its list, moving on
// closes it and formats the count that was left.
TEST_F(DocTest, FocusEventsDriveTheListsAndTheFormats) {
    AddReceiver(FDM->tblReceivers, "Anna Lund", "Götene");
    ShowWaybill();
    QWidget* window = FView->Widget();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    Edit("edMotAdr1")->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Edit("edMotAdr1")->hasFocus());
    EXPECT_EQ(FDoc->EditSeek(), sesReceiver);
    EXPECT_FALSE(FDoc->SeekList()->isHidden());
    EXPECT_EQ(Edit("edMotAdr1")->property("styleLookup").toString(), kEditStyleFocus);

    Edit("edC2R1")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(FDoc->SeekList()->isHidden());
    EXPECT_EQ(FDoc->EditSeek(), sesNone);
    EXPECT_EQ(Edit("edMotAdr1")->property("styleLookup").toString(), kEditStyle);
    Type("edC2R1", "3.0");
    Edit("edC1R2")->setFocus(); // an empty first goods column opens the goods list
    QApplication::processEvents();
    EXPECT_EQ(Edit("edC2R1")->text(), "3");
    EXPECT_EQ(FDoc->EditSeek(), sesGoods);
    window->hide();
}

// The register buttons of the template store the goods row being edited and a dangerous-goods
// text under a new name.
TEST_F(DocTest, GoodsAndDangerousTextsAreStoredFromTheForm) {
    ShowWaybill();
    FDoc->HandleEditEnter(Edit("edC1R3"));
    for (int col = 1; col <= 7; ++col)
        Edit("edC" + std::to_string(col) + "R3")
            ->setText(col == 6 ? "12" : "x" + QString::number(col));
    Edit("edC2R3")->setText("4");
    Edit("edC7R3")->setText("");
    RegistersTest::AnswerModal([](QDialog* w) {
        EXPECT_EQ(Text(w, "PackingMark"), "x1");
        EXPECT_EQ(Text(w, "Items"), "4");
        static_cast<TfrmPropsBase*>(w)->btnOkClick();
    });
    qobject_cast<QPushButton*>(FDoc->FindControl("btnSaveGoods"))->click();
    db::TTable& items = FDM->tblItems;
    ASSERT_TRUE(items.Locate("PackingMark", {"x1"}, false));
    EXPECT_EQ(items.FieldByName("ItemType").AsString(), "x4");
    EXPECT_EQ(items.FieldByName("Weight").AsFloat(), 12);
    EXPECT_EQ(FDoc->GoodsList()->Rows().Count(), 1); // refilled with the new entry

    FInputs = {"  UN 1203  "};
    FDoc->HandleSaveDangerousClick();
    db::TTable& dan = FDM->tblWaybillDan;
    ASSERT_TRUE(dan.Locate("Name", {"UN 1203"}, false));
    FInputs = {"un 1203"};
    FDoc->HandleSaveDangerousClick();
    EXPECT_EQ(FMessages.back(), "Namnet finns redan");
    EXPECT_EQ(dan.RecordCount(), 1);
}

} // namespace

// A count, weight or volume below zero is refused with a message and kept as typed (it does not
// vanish), in either language; saving names it too. "1 250" with a blank or a no-break space
// between the thousands is a number here as in the registers.
TEST_F(DocTest, ANegativeNumberIsRefusedAndAGroupedOneIsRead) {
    WriteIni("SysVar.ini", "[Doc]\nDecimalsWeight=0\nDecimalsVolume=2\n");
    ShowWaybill();
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        G_CurrLang = lang;
        FMessages.clear();
        QLineEdit* volume = Edit("edC7R1");
        volume->setText("-5");
        FDoc->HandleEditEnter(volume);
        FDoc->HandleEditExit(volume);
        QCoreApplication::processEvents(); // the refusal comes once the focus change is over
        EXPECT_EQ(volume->text(), "-5");
        EXPECT_EQ(volume->property("styleLookup").toString(), kEditStyleInvalid);
        EXPECT_EQ(FMessages,
                  std::vector<std::string>{lang == qflSVE ? "Värdet får inte vara negativt"
                                                          : "The value must not be negative"});
        EXPECT_NE(FDoc->InvalidField().find(lang == qflSVE ? "Volym på rad 1: Värdet får inte "
                                                           : "Volume in row 1: The value must "),
                  std::string::npos)
            << FDoc->InvalidField();
    }
    G_CurrLang = qflSVE;
    Edit("edC7R1")->clear();
    for (const char* typed : {"1 250", "1\u00a0250", "1\u202f250"}) {
        QLineEdit* weight = Edit("edC6R1");
        weight->setText(QString::fromUtf8(typed));
        FDoc->HandleEditEnter(weight);
        FDoc->HandleEditExit(weight);
        EXPECT_EQ(weight->text(), "1250") << typed;
    }
}

// Where the decimal separator is a comma, "1.250" and "12.500" are a thousands group or a decimal
// point alike: not guessed. Leaving the field marks it, tells in the interface language how to
// type it and gives it the focus again; the totals do not take it, nor does saving, until it
// is typed again. A point that can only be a decimal point is read as before.
TEST_F(DocTest, ANumberThatReadsTwoWaysIsNotTakenUntilTypedAgain) {
    WriteIni("SysVar.ini", "[Doc]\nDecimalsWeight=1\nDecimalsSumWeight=1\n");
    ShowWaybill();
    const struct {
        const char* Typed;
        TQvFreightLang Lang;
        const char* Told;
    } cases[] = {
        {"1.250", qflSVE, "\"1.250\" kan läsas på två sätt. Skriv 1250 eller 1,25."},
        {"12.500", qflENG, "\"12.500\" can be read two ways. Type 12500 or 12,5."},
    };
    Type("edC2R1", "1");
    for (const auto& c : cases) {
        G_CurrLang = c.Lang;
        FMessages.clear();
        QLineEdit* weight = Edit("edC6R1");
        FDoc->HandleEditEnter(weight);
        Type("edC6R1", c.Typed);
        EXPECT_EQ(TotalText("fmWeight"), "0,0") << c.Typed;
        FDoc->HandleEditExit(weight);
        QCoreApplication::processEvents(); // told once the focus change is over
        EXPECT_EQ(weight->text(), c.Typed);
        EXPECT_EQ(weight->property("styleLookup").toString(), kEditStyleInvalid);
        EXPECT_EQ(FMessages, std::vector<std::string>{c.Told});
        EXPECT_EQ(TotalText("fmWeight"), "0,0") << c.Typed;
        EXPECT_NE(FDoc->InvalidField().find(c.Told), std::string::npos) << FDoc->InvalidField();
    }
    G_CurrLang = qflSVE;
    for (const auto& [typed, shown, total] :
         {std::tuple{"1250", "1250,0", "1250,0"}, std::tuple{"12.5", "12,5", "12,5"},
          std::tuple{"0.5", "0,5", "0,5"}, std::tuple{"1,25", "1,3", "1,3"}}) {
        FMessages.clear();
        QLineEdit* weight = Edit("edC6R1");
        FDoc->HandleEditEnter(weight);
        Type("edC6R1", typed);
        FDoc->HandleEditExit(weight);
        QCoreApplication::processEvents();
        EXPECT_TRUE(FMessages.empty()) << typed << ": " << FMessages[0];
        EXPECT_EQ(weight->text(), shown) << typed;
        EXPECT_EQ(weight->property("styleLookup").toString(), kEditStyle) << typed;
        EXPECT_EQ(TotalText("fmWeight"), total) << typed;
    }
    EXPECT_EQ(FDoc->InvalidField(), "");
}

// A text wider than its field shows its beginning once the field is left, as it is printed.
TEST_F(DocTest, ALongTextShowsItsBeginningOnceTheFieldIsLeft) {
    ShowWaybill();
    QWidget* window = FView->Widget()->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QLineEdit* address = Edit("edMotAdr1");
    address->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(address, QString(80, QLatin1Char('x')) + "Slutet");
    EXPECT_EQ(address->cursorPosition(), address->text().size());
    Edit("edMotAdr2")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(address->cursorPosition(), 0);
}
