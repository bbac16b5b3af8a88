// Receivers register: the 14-text Execute, the drop-down codes and the list filter.
#include "app/common/FreightLang.h"
#include "app/registers/frmImportRec.h"
#include "app/registers/frmReceivers.h"
#include "platform/db/Table.h"
#include "tests/app/RegistersTestEnv.h"

#include <QAction>
#include <QComboBox>

#include <cstdlib>

namespace {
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
    thirteen.pop_back();
    TfrmPropsReceiver w13(*FDM);
    EXPECT_FALSE(w13.Execute(thirteen));
    EXPECT_EQ(FMessages, std::vector<std::string>{"Fel antal värden"});
    EXPECT_EQ(Sql("Receivers.dat", "select count(*) from Receivers"), "1\n");
}

TEST_F(RegistersTest, OnlyExactOneCharacterCodesSelect) {
    const struct {
        const char *Notice, *Payment;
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

// "Importera" in the receivers window: the first worksheet's rows from the second on become
// receivers (noticed by phone); a blank first cell skips the row, blanks around a name stay.
TEST_F(RegistersTest, ReceiversAreImportedFromAWorkbook) {
    const std::string book = FDir + "mottagare.xlsx";
    ASSERT_TRUE(apptest::MakeWorkbook(book, "ws.append(['Namn', 'Adress'])\n"
                                            "ws.append(['Ica Nord', 'Hamnvägen 2', 97241, 'Luleå',"
                                            " 'SE', 'Port 3', 'Ring', 'Luleå C', 'G-55', '0920-1',"
                                            " 'P-9'])\n"
                                            "ws.append(['  ', 'ingen'])\n"
                                            "ws.append([' Bergs ', None, None, 'Lund'])\n"))
        << "the openpyxl script that makes the workbook failed";
    TfrmImportRec w(*FDM);
    auto* save = w.findChild<QAction*>("acSave");
    EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(w.ReadWorkbook(book));
    EXPECT_TRUE(save->isEnabled());
    const TQvFMXListView& list = *w.findChild<TQvFMXListView*>("List");
    ASSERT_EQ(list.Rows().Count(), 2);
    std::vector<std::string> texts;
    for (int col = 0; col < 12; ++col)
        texts.push_back(list.Rows()[0]->GetText(col));
    // All twelve columns show: the name column, sized to fill, keeps room.
    w.show();
    EXPECT_GE(list.Columns()[0]->Width(), 150);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ica Nord", "Hamnvägen 2", "97241", "Luleå", "SE",
                                               "Luleå C", "G-55", "Telefon", "0920-1", "Port 3",
                                               "Ring", "P-9"}));
    w.acSaveExecute();
    EXPECT_EQ(FMessages, std::vector<std::string>{
                             "Importerat 2 mottagare\n1 rad har uppgifter men inget namn och "
                             "importerades inte: rad 3."});
    EXPECT_EQ(w.Nameless(), std::vector<int>{3});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Sql("Receivers.dat", "select Name, Address, Zip, City, Country, DeliveryNotes1, "
                                   "DeliveryNotes2, DestCity, GAN, PhoneFax, PallNr, Avisering "
                                   "from Receivers order by Id"),
              "Ica Nord|Hamnvägen 2|97241|Luleå|SE|Port 3|Ring|Luleå C|G-55|0920-1|P-9|1\n"
              " Bergs |||Lund||||||||1\n");
}

// Each value arrives as the workbook shows it: a postcode stored as the number 1234 with the
// format 00000 is "01234", a date is the date, a formula stored without its result (openpyxl
// stores none) is calculated. The same workbook imported again asks first: Yes skips the rows
// equal to stored receivers and says how many, No adds them again.
TEST_F(RegistersTest, ImportedValuesAreShownAsTheWorkbookShowsThemAndRepeatsAreAsked) {
    const std::string book = FDir + "format.xlsx";
    ASSERT_TRUE(apptest::MakeWorkbook(book,
                                      "import datetime\n"
                                      "ws.append(['Namn', 'Adress'])\n"
                                      "ws.append(['Ica Nord', 'Väg 1', 1234, '=\"Lule\"&\"å\"',"
                                      " 'SE', datetime.date(2026, 3, 15)])\n"
                                      "ws['C2'].number_format = '00000'\n"
                                      "ws['F2'].number_format = 'yyyy-mm-dd'\n"
                                      "ws.append(['Bergs', 'Väg 2', '=1000+234'])\n"))
        << "the openpyxl script that makes the workbook failed";
    const std::string expected = "Ica Nord|Väg 1|01234|Luleå|SE|2026-03-15\n"
                                 "Bergs|Väg 2|1234|||\n";
    const std::string query = "select Name, Address, Zip, City, Country, DeliveryNotes1 from "
                              "Receivers order by Id";
    {
        TfrmImportRec w(*FDM);
        ASSERT_TRUE(w.ReadWorkbook(book));
        EXPECT_EQ(w.findChild<TQvFMXListView*>("List")->Rows()[0]->GetText(2), "01234");
        w.acSaveExecute();
    }
    EXPECT_EQ(Sql("Receivers.dat", query), expected);
    for (bool skip : {true, false}) {
        FMessages.clear();
        FConfirm = skip;
        TfrmImportRec w(*FDM);
        ASSERT_TRUE(w.ReadWorkbook(book));
        w.acSaveExecute();
        ASSERT_EQ(FMessages.size(), 2u);
        EXPECT_EQ(FMessages[0], "2 av 2 mottagare finns redan i registret med samma uppgifter. "
                                "Vill du hoppa över dem?\n(Nej lägger till dem igen.)");
        EXPECT_EQ(FMessages[1], skip ? "Importerat 0 mottagare\n2 fanns redan i registret och "
                                       "hoppades över."
                                     : "Importerat 2 mottagare");
    }
    EXPECT_EQ(Sql("Receivers.dat", query), expected + expected);
}

// A workbook LibreOffice saved (tests/fixtures/app/receivers/make_receivers.sh): a postcode
// typed as a number is stored as its digits, a name of blanks skips the row and is reported.
TEST_F(RegistersTest, AWorkbookSavedByLibreOfficeImportsItsReceivers) {
    TfrmImportRec w(*FDM);
    ASSERT_TRUE(w.ReadWorkbook(
        apptest::SourceFile("tests/fixtures/app/receivers/receivers-libreoffice.xlsx")));
    EXPECT_EQ(w.findChild<TQvFMXListView*>("List")->Rows().Count(), 3);
    w.acSaveExecute();
    // The row whose name is blanks but which holds other values is reported, not dropped.
    EXPECT_EQ(FMessages, std::vector<std::string>{
                             "Importerat 3 mottagare\n1 rad har uppgifter men inget namn och "
                             "importerades inte: rad 3."});
    EXPECT_EQ(Sql("Receivers.dat", "select Name, Address, Zip, City, Avisering from Receivers "
                                   "order by Id"),
              "Ica Väst|Åby 12|41122|Göteborg|1\n"
              "Bergs Åkeri|Hamnvägen 2|97241|Luleå|1\n"
              "Lunds Lager|Box 7||Lund|1\n");
}

// A cell holding an error arrives as the value read ("#DIV/0!"), and the import's result names
// each such cell by row and column: in a workbook LibreOffice calculated and saved
// (tests/fixtures/app/receivers/make_receivers.sh: "=1/0" and "=NA()" with their results) and in
// one written without results (openpyxl), whose formulas are calculated here.
TEST_F(RegistersTest, ErrorCellsAreImportedAsReadAndNamedByTheirCell) {
    const std::string written = FDir + "fel.xlsx";
    ASSERT_TRUE(apptest::MakeWorkbook(written, "ws.append(['Namn', 'Adress', 'Postnr', 'Ort'])\n"
                                               "ws.append(['Ica Väst', '=1/0', 41122, "
                                               "'Göteborg'])\n"
                                               "ws.append(['Bergs Åkeri', 'Hamnvägen 2', "
                                               "'=NA()', 'Luleå'])\n"))
        << "the openpyxl script that makes the workbook failed";
    for (const std::string& book :
         {apptest::SourceFile("tests/fixtures/app/receivers/receivers-errors.xlsx"), written}) {
        SCOPED_TRACE(book);
        FMessages.clear();
        while (!FDM->tblReceivers.IsEmpty())
            FDM->tblReceivers.Delete();
        TfrmImportRec w(*FDM);
        ASSERT_TRUE(w.ReadWorkbook(book));
        w.acSaveExecute();
        EXPECT_EQ(FMessages, std::vector<std::string>{
                                 "Importerat 2 mottagare\n2 celler håller fel, importerade som de "
                                 "står: #DIV/0! (rad 2 Adress), #N/A (rad 3 Postnr.)."});
        EXPECT_EQ(w.Errors().size(), 2u);
        EXPECT_EQ(
            Sql("Receivers.dat", "select Name, Address, Zip, City from Receivers order by Id"),
            "Ica Väst|#DIV/0!|41122|Göteborg\nBergs Åkeri|Hamnvägen 2|#N/A|Luleå\n");
    }
    const TQvFreightLang old = G_CurrLang;
    G_CurrLang = qflENG;
    EXPECT_EQ(ImportErrorsText({{4, 0, "#REF!"}}),
              "1 cell holds an error, imported as it reads: #REF! (row 4 Name).");
    G_CurrLang = old;
}

// A workbook written without its used area (openpyxl's write-only mode stores no dimension)
// imports every row.
TEST_F(RegistersTest, AWorkbookWithoutItsUsedAreaImportsEveryRow) {
    const std::string book = FDir + "utan.xlsx";
    const std::string script = FDir + "utan.py";
    apptest::WriteText(script, "import openpyxl\nwb = openpyxl.Workbook(write_only=True)\n"
                               "ws = wb.create_sheet()\nws.append(['Namn'])\n"
                               "for i in range(1, 31): ws.append(['Kund %d' % i, 'Väg %d' % i])\n"
                               "wb.save(r'''" +
                                   book + "''')\n");
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "'").c_str()), 0)
        << "the openpyxl script that makes the workbook failed";
    // The fixture shows the fault: no dimension stored.
    EXPECT_NE(std::system(
                  ("unzip -p '" + book + "' xl/worksheets/sheet1.xml | grep -q dimension").c_str()),
              0);
    TfrmImportRec w(*FDM);
    ASSERT_TRUE(w.ReadWorkbook(book));
    EXPECT_EQ(w.findChild<TQvFMXListView*>("List")->Rows().Count(), 30);
    w.acSaveExecute();
    EXPECT_EQ(Sql("Receivers.dat", "select count(*), max(Address) from Receivers"), "30|Väg 9\n");
}

// An old .xls workbook is named with its format and what to do, and nothing can be saved.
TEST_F(RegistersTest, AnOldXlsWorkbookIsNamedAndNothingCanBeSaved) {
    const std::string xls = apptest::SourceFile("tests/fixtures/spreadsheet/api/libreoffice.xls");
    TfrmImportRec w(*FDM);
    ASSERT_TRUE(w.ReadWorkbook(
        apptest::SourceFile("tests/fixtures/app/receivers/receivers-libreoffice.xlsx")));
    EXPECT_FALSE(w.ReadWorkbook(xls));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], "Kan inte läsa arbetsboken \"" + xls +
                                "\": Filformatet .xls kan inte läsas; spara som .xlsx");
    EXPECT_EQ(w.findChild<TQvFMXListView*>("List")->Rows().Count(), 0);
    EXPECT_FALSE(w.findChild<QAction*>("acSave")->isEnabled());
}

// A file that is no workbook is named with the reason, and nothing can be saved; the receivers
// window opens the import window from "Importera" and has no working "Exportera".
TEST_F(RegistersTest, AnUnreadableWorkbookIsNamedAndTheWindowsAreWired) {
    const std::string bad = FDir + "trasig.xlsx";
    apptest::WriteText(bad, "no workbook at all");
    TfrmImportRec w(*FDM);
    EXPECT_FALSE(w.ReadWorkbook(bad));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0].rfind("Kan inte läsa arbetsboken \"" + bad + "\": ", 0), 0u)
        << FMessages[0];
    EXPECT_FALSE(w.findChild<QAction*>("acSave")->isEnabled());

    TfrmReceivers receivers(*FDM);
    EXPECT_FALSE(receivers.findChild<QAction*>("acExportExcel")->isEnabled());
    bool opened = false;
    AnswerModal([&opened](QDialog* d) {
        opened = qobject_cast<TfrmImportRec*>(d) != nullptr;
        d->reject();
    });
    receivers.findChild<QAction*>("acImportExcel")->trigger();
    EXPECT_TRUE(opened);
}

// Values longer than their fields are stored cut to the field's width, and the import's result
// names each one by its row, its column and its length, in either language.
TEST_F(RegistersTest, ImportedValuesCutToTheirFieldsAreListedInTheResult) {
    const std::string book = FDir + "langa.xlsx";
    ASSERT_TRUE(apptest::MakeWorkbook(book,
                                      "ws.append(['Namn', 'Adress'])\n"
                                      "ws.append(['Kort', 'Väg 1'])\n"
                                      "ws.append(['Å' * 64, 'Väg 2'])\n"
                                      "ws.append(['Lång adress', 'x' * 65, None, 'Ö' * 44])\n"))
        << "the workbook could not be made";
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        G_CurrLang = lang;
        FMessages.clear();
        Sql("Receivers.dat", "delete from Receivers");
        TfrmImportRec w(*FDM);
        ASSERT_TRUE(w.ReadWorkbook(book));
        w.acSaveExecute();
        ASSERT_EQ(w.Cuts().size(), 3u);
        ASSERT_EQ(FMessages.size(), 1u);
        const std::string expected =
            lang == qflSVE ? "Importerat 3 mottagare\n3 värden kortades: rad 3 Namn (64 tecken), "
                             "rad 4 Adress (65 tecken), rad 4 Ort (44 tecken)."
                           : "Imported 3 receivers.\n3 values were shortened: row 3 Name (64 "
                             "characters), row 4 Address (65 characters), row 4 City (44 "
                             "characters).";
        EXPECT_EQ(FMessages[0], expected);
    }
    G_CurrLang = qflSVE;
    // Each kept its field's first characters.
    EXPECT_EQ(Sql("Receivers.dat",
                  "select length(Name), length(Address), length(coalesce(City, '')) from "
                  "Receivers order by Id"),
              "4|5|0\n" + std::to_string(FDM->tblReceivers.FieldByName("Name").Size()) +
                  "|5|0\n11|" + std::to_string(FDM->tblReceivers.FieldByName("Address").Size()) +
                  "|" + std::to_string(FDM->tblReceivers.FieldByName("City").Size()) + "\n");
    EXPECT_EQ(ImportCutsText({}), "");
}

// A workbook cut short (a damaged copy) is named in Swedish with the reader's reason.
TEST_F(RegistersTest, ADamagedWorkbookIsNamedWithTheReadersReason) {
    const std::string good =
        apptest::SourceFile("tests/fixtures/app/receivers/receivers-libreoffice.xlsx");
    const std::string bytes = apptest::ReadText(good);
    const std::string bad = FDir + "skadad.xlsx";
    apptest::WriteText(bad, bytes.substr(0, bytes.size() / 2));
    TfrmImportRec w(*FDM);
    EXPECT_FALSE(w.ReadWorkbook(bad));
    ASSERT_EQ(FMessages.size(), 1u);
    const std::string prefix = "Kan inte läsa arbetsboken \"" + bad + "\": ";
    EXPECT_EQ(FMessages[0].rfind(prefix, 0), 0u) << FMessages[0];
    EXPECT_GT(FMessages[0].size(), prefix.size() + 3) << FMessages[0];
    EXPECT_FALSE(w.findChild<QAction*>("acSave")->isEnabled());
}
