// The CMR note: its number (made from the clock, fixed once per note, never shared by two
// notes), its copies and captions, the charges and their sums, saving and reopening, its PDF
// pages, and the seek and goods picks that fill its boxes.
#include "app/documents/CMRNumber.h"
#include "app/documents/ZorvDocCMR.h"
#include "app/documents/ZorvDocFactory.h"
#include "app/documents/ZorvSVGImageView.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "platform/db/Table.h"
#include "tests/app/print/PrintTestEnv.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace fs = std::filesystem;
namespace chr = std::chrono;
using zvpdftest::RunTool;

namespace {

// 15 March 2024 14:30:05 as the clock would give it.
rtl::TDateTime Moment(int h, int m, int s, int day = 15, int month = 3) {
    return rtl::EncodeDate(2024, month, day) + rtl::EncodeTime(h, m, s, 400);
}

class CMRNoteTest : public PrintTest {
protected:
    bool ShowNote() {
        if (!ShowCMR()) return false;
        FNote = FCMR.get();
        return true;
    }
    QLineEdit* Edit(const std::string& name) const {
        auto* edit = qobject_cast<QLineEdit*>(FNote->FindControl(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    void Set(const std::string& name, const char* text) const {
        if (QLineEdit* edit = Edit(name)) edit->setText(QString::fromUtf8(text));
    }
    std::string Label(const char* id) const {
        auto* t = dynamic_cast<TQvGDITextObject*>(FView->SVG()->Find(id));
        return t ? t->GetPlainText() : "<none>";
    }
    // Types a charge and leaves the field, as the user does.
    void TypeCharge(const std::string& name, const char* text) {
        FNote->HandleEditEnter(Edit(name));
        Set(name, text);
        FNote->HandleEditExit(Edit(name));
    }
    std::vector<std::string> SavedFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(ProgDataPath + "CMR"))
            if (entry.path().extension() == ".xml") names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    TZorvDocCMR* FNote = nullptr; // FCMR once shown
};

// Writes the workbook `file` with /usr/bin/python3 and openpyxl from `rows` (column A first) on
// its first sheet, from the fourth row on; a second sheet must not be read. False without
// openpyxl.
bool MakeLanguageBook(const std::string& file, const std::vector<std::vector<std::string>>& rows) {
    std::string script = "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                         "ws['A1'] = 'Anteckning'\n";
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                script += "ws.cell(row=" + std::to_string(r + 4) +
                          ", column=" + std::to_string(c + 1) + ", value=r\"\"\"" + rows[r][c] +
                          "\"\"\")\n";
    script += "wb.create_sheet('Andra')['A5'] = '1'\nwb.save(r\"\"\"" + file + "\"\"\")\n";
    const std::string py = file + ".py";
    apptest::WriteText(py, script);
    const int rc = std::system(("/usr/bin/python3 '" + py + "' 2>/dev/null").c_str());
    fs::remove(py);
    return rc == 0;
}

bool IsCMRNumber(const std::string& text) {
    return std::regex_match(text, std::regex("CMR[0-9]{14}"));
}

} // namespace

// ---- Numbers ----

TEST(CMRNumber, TextAndTimeRoundTrip) {
    const chr::local_seconds t = CMRTime(Moment(14, 30, 5));
    EXPECT_EQ(CMRNumberText(t), "CMR20240315143005");
    EXPECT_EQ(ParseCMRNumber("CMR20240315143005"), t);
    for (const char* bad :
         {"", "CMR2024031514300", "CMR202403151430055", "cmr20240315143005", "CMR20240230143005",
          "CMR20240315246005", "CMR2024031514300x", "20240315143005"})
        EXPECT_FALSE(ParseCMRNumber(bad)) << bad;
}

TEST_F(CMRNoteTest, NumbersTakenInOneSecondDifferAndSkipSavedFiles) {
    fs::create_directories(ProgDataPath + "CMR");
    EXPECT_EQ(TakeCMRNumber(ProgDataPath, Moment(14, 30, 5)), "CMR20240315143005");
    EXPECT_EQ(TakeCMRNumber(ProgDataPath, Moment(14, 30, 5)), "CMR20240315143006");
    // A clock set back hands out no number twice either.
    EXPECT_EQ(TakeCMRNumber(ProgDataPath, Moment(9, 0, 0)), "CMR20240315143007");
    EXPECT_EQ(TMyIniFile(ProgDataPath + CMRIni::File).Read(CMRIni::NumberLast),
              "CMR20240315143007");
    // A file of another data folder's history is never overwritten; the day rolls over.
    apptest::WriteText(ProgDataPath + "CMR/CMR20240229235959.xml", "x");
    apptest::WriteText(ProgDataPath + CMRIni::File, "");
    EXPECT_EQ(TakeCMRNumber(ProgDataPath, Moment(23, 59, 59, 29, 2)), "CMR20240301000000");
}

TEST_F(CMRNoteTest, TwoProcessesInTheSameSecondNeverShareANumber) {
    constexpr int kEach = 50;
    fs::create_directories(ProgDataPath + "CMR");
    const auto taken = TakeInTwoProcesses(
        kEach, [] { return TakeCMRNumber(ProgDataPath, Moment(14, 30, 5), 60000); });
    ASSERT_TRUE(taken);
    const std::set<std::string> numbers(taken->begin(), taken->end());
    EXPECT_EQ(numbers.size(), 2u * kEach);
    EXPECT_EQ(*numbers.begin(), "CMR20240315143005");
    EXPECT_EQ(*numbers.rbegin(), "CMR20240315143144"); // 100 seconds on
}

// ---- The note on the view ----

TEST_F(CMRNoteTest, ANewNoteHasANumberTheSenderAndTheFirstCopy) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    EXPECT_TRUE(IsCMRNumber(FNote->GetCurrNumber())) << FNote->GetCurrNumber();
    EXPECT_EQ(FNote->DocNumber(), FNote->GetCurrNumber());
    EXPECT_EQ(FNote->GetCurrNumber(), FNote->GetCurrNumber()); // fixed, not read from the clock
    EXPECT_EQ(Edit("SenderAddr1")->text(), "Åkeri Göteborg");
    EXPECT_EQ(Edit("SenderAddr3")->text(), "411 04 Göteborg");
    EXPECT_EQ(Edit("SenderAddr4")->text(), "Sverige");
    EXPECT_EQ(Label("lblPageNo"), "1.");
    FNote->SelectPage(3);
    EXPECT_EQ(Label("lblPageNo"), "4.");
    EXPECT_EQ(Label("lblPageNameR1"), "4 Fraktbolagets blad");
    EXPECT_EQ(Label("lblPageNameR2"), "4 Carrier's copy");
    EXPECT_EQ(FNote->PageNames().size(), 5u);
    EXPECT_EQ(FNote->PageNames()[1], "2 Avsändarens blad");
    EXPECT_EQ(FNote->Type_(), zdtCMR);
    EXPECT_EQ(FNote->DirName(), "CMR");
    EXPECT_EQ(FNote->DocType(), "cmr");
}

// Charges are read as the goods rows read numbers: thousands spaces (plain, no-break, narrow)
// and the decimal point as well as the comma.
TEST_F(CMRNoteTest, ChargesAreSummedInTheUsersFormatAndRoundedToEven) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    TypeCharge("edChargSend1", "12,5");
    TypeCharge("edChargSend3", "10");
    EXPECT_EQ(Label("lblChargeSend"), "22"); // 22.5 to the even neighbour
    TypeCharge("edChargSend4", "1");
    EXPECT_EQ(Label("lblChargeSend"), "24"); // 23.5 up to the even neighbour
    TypeCharge("edChargCons1", "1 250");
    TypeCharge("edChargCons2", "abc"); // no number: no deduction
    EXPECT_EQ(Label("lblChargeCons"), "1250");
    TypeCharge("edChargCons3", "1\u00A0000");
    EXPECT_EQ(Label("lblChargeCons"), "2250");
    TypeCharge("edChargCons4", "12.5"); // as on a goods row
    EXPECT_EQ(Label("lblChargeCons"), "2262");
    FNote->NewDoc(); // the previous note's sums do not stay
    EXPECT_EQ(Label("lblChargeSend"), "0");
    EXPECT_EQ(Label("lblChargeCons"), "0");
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4999), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
}

// The second row is "Avdrag / Deductions": it lowers the amount to pay whether it is typed with
// a minus or without, in the sender's and the consignee's column alike; the other rows add.
TEST_F(CMRNoteTest, DeductionsLowerTheAmountToPayWhateverTheirSign) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    const struct {
        const char* Rows[4]; // carriage charges, deductions, supplements, miscellaneous
        const char* Total;
    } cases[] = {
        {{"1 250", "1 000", "", ""}, "250"},    {{"1 250", "-1 000", "", ""}, "250"},
        {{"1 250", "1 000", "100", ""}, "350"}, {{"1 250", "1 000", "", "-50"}, "200"},
        {{"", "500", "", ""}, "-500"},          {{"100", "0,5", "", ""}, "100"}, // 99.5 to even
    };
    for (const auto& c : cases)
        for (const char* column : {"edChargSend", "edChargCons"}) {
            for (int row = 1; row <= 4; ++row)
                TypeCharge(column + std::to_string(row), c.Rows[row - 1]);
            const bool send = std::string(column) == "edChargSend";
            EXPECT_EQ(Label(send ? "lblChargeSend" : "lblChargeCons"), c.Total)
                << column << ": " << c.Rows[0] << " / " << c.Rows[1] << " / " << c.Rows[2] << " / "
                << c.Rows[3];
        }
}

TEST_F(CMRNoteTest, SavedUnderItsNumberAndReopenedWithItAndItsSums) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    const std::string number = FNote->DocNumber(); // as a mail subject would show it
    Set("ConsigneeAddr1", "Kund AB");
    Set("ConsigneeAddr3", "0150 Oslo");
    Set("edC2R1", "3");
    Set("edC2R2", "2,5"); // no whole count
    Set("edC6R1", "12,5");
    Set("edC6R2", "10");
    EXPECT_EQ(FNote->LabelCount(), 3);
    EXPECT_DOUBLE_EQ(FNote->CalcWeight(), 22.5);
    TypeCharge("edChargCons1", "40");
    EXPECT_FALSE(FNote->Save()); // a count must be whole: nothing saved, the field named
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_NE(FMessages[0].find("rad 2"), std::string::npos) << FMessages[0];
    FMessages.clear();
    Set("edC2R2", "2");
    ASSERT_TRUE(FNote->Save());
    EXPECT_TRUE(fs::exists(ProgDataPath + "CMR/" + number + ".xml"));
    EXPECT_EQ(Sql("CMR/Doc.dat", "select Number, Filename, Name from Doc"),
              number + "|" + number + ".xml|Kund AB/0150 Oslo\n");
    // The next note has a number of its own and empty sums.
    EXPECT_NE(FNote->DocNumber(), number);
    EXPECT_TRUE(IsCMRNumber(FNote->DocNumber()));
    EXPECT_EQ(Label("lblChargeCons"), "0");

    FNote->LoadFromFile(ProgDataPath + "CMR/" + number + ".xml", true);
    EXPECT_EQ(FNote->DocNumber(), number);
    EXPECT_EQ(Label("lblChargeCons"), "40");
    EXPECT_TRUE(FNote->ReadOnly());
    FNote->Save(); // saved again: the same file and row
    EXPECT_EQ(Sql("CMR/Doc.dat", "select count(*) from Doc"), "1\n");
    // Edited, a saved note becomes a new note: it never overwrites the one it came from.
    FNote->LoadFromFile(ProgDataPath + "CMR/" + number + ".xml", true);
    FNote->HandleEditDocClick();
    EXPECT_FALSE(FNote->ReadOnly());
    EXPECT_NE(FNote->DocNumber(), number);
    EXPECT_EQ(Edit("ConsigneeAddr1")->text(), "Kund AB");

    // A note started from a template is a new note with a new number.
    FNote->SaveToFile(ProgDataPath + "CMR/Mall.tpl", false);
    const std::string before = FNote->DocNumber();
    FNote->LoadFromFile(ProgDataPath + "CMR/Mall.tpl", false);
    EXPECT_NE(FNote->DocNumber(), before);
    EXPECT_TRUE(IsCMRNumber(FNote->DocNumber()));
}

TEST_F(CMRNoteTest, TwoSavesInOneSecondGiveTwoFiles) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    Set("ConsigneeAddr1", "Första");
    FNote->Save();
    Set("ConsigneeAddr1", "Andra");
    FNote->Save();
    const std::vector<std::string> files = SavedFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& f : files)
        EXPECT_TRUE(IsCMRNumber(fs::path(f).stem())) << f;
    EXPECT_EQ(Sql("CMR/Doc.dat", "select Name from Doc order by Id"), "Första/\nAndra/\n");
}

TEST_F(CMRNoteTest, FivePdfCopiesWithTheirCaptionsAndTheChargeSum) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    if (!zvpdftest::HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils not installed";
    Set("ConsigneeAddr1", "Kund AB");
    Set("edC1R1", "Pall");
    TypeCharge("edChargSend1", "32,5");
    TypeCharge("edChargSend2", "10"); // deductions: 22.5, to the even neighbour
    const std::vector<QByteArray> streams = FNote->SaveToStreamPDF();
    ASSERT_EQ(streams.size(), 5u);
    // The copy number with the caption in the first language, the second below it.
    const char* captions[5] = {"1. 1 Original\n1 Original",
                               "2. 2 Avsändarens blad\n2 Sender's copy",
                               "3. 3 Mottagarens blad\n3 Consignee's copy",
                               "4. 4 Fraktbolagets blad\n4 Carrier's copy", "5. 5 Kopia\n5 Copy"};
    for (int page = 0; page < 5; ++page) {
        const std::string bytes = streams[std::size_t(page)].toStdString();
        EXPECT_TRUE(zvpdftest::QpdfAccepts(bytes)) << page;
        zvpdftest::TTempFile file("cmr" + std::to_string(page) + ".pdf");
        std::FILE* f = std::fopen(file.Path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        KeepForViewing(bytes, "cmr" + std::to_string(page + 1) + ".pdf");
        const std::string text = RunTool("pdftotext -raw '" + file.Path.string() + "' -").Out;
        // The sums of the sender's and the consignee's charges close the "to be paid" row.
        for (const char* expected : {captions[page], "Åkeri Göteborg", "Kund AB", "Pall",
                                     "to be paid 22 0", "Avsändare", "Sender"})
            EXPECT_NE(text.find(expected), std::string::npos) << page << ": " << expected << "\n"
                                                              << text;
    }
    EXPECT_EQ(Label("lblPageNo"), "1."); // the shown copy is the first again
}

TEST_F(CMRNoteTest, PicksFillTheConsigneeBoxAndAtMostTheLastGoodsRows) {
    db::TTable& r = FDM->tblReceivers;
    r.Insert();
    r.FieldByName("Name").SetAsString("Kund AB");
    r.FieldByName("Address").SetAsString("Storgatan 1");
    r.FieldByName("Zip").SetAsString("0150");
    r.FieldByName("City").SetAsString("Oslo");
    r.FieldByName("Country").SetAsString("Norge");
    r.FieldByName("DestCity").SetAsString("Hamnen");
    r.FieldByName("DeliveryNotes1").SetAsString("Ring först");
    r.Post();
    const int receiver = r.FieldByName("Id").AsInteger();
    db::TTable& items = FDM->tblItems;
    std::vector<int> ids;
    for (const char* mark : {"A", "B", "C"}) {
        items.Insert();
        items.FieldByName("PackingMark").SetAsString(mark);
        items.FieldByName("Items").SetAsInteger(2);
        items.FieldByName("ItemType").SetAsString(std::string("Gods ") + mark);
        items.Post();
        ids.push_back(items.FieldByName("Id").AsInteger());
    }
    db::TTable& groups = FDM->tblItemGroups;
    groups.Insert();
    groups.FieldByName("Name").SetAsString("Trio");
    char members[32];
    std::snprintf(members, sizeof members, "%08X%08X%08X", ids[0], ids[1], ids[2]);
    groups.FieldByName("Items").SetAsString(members);
    groups.Post();
    const int group = groups.FieldByName("Id").AsInteger();
    ASSERT_TRUE(ShowNote()) << "no CMR template";

    FNote->HandleEditEnter(Edit("ConsigneeAddr1"));
    ASSERT_EQ(FNote->EditSeek(), sesReceiver);
    TQvFMXListView* seek = FNote->SeekList();
    ASSERT_EQ(seek->Rows().Count(), 1);
    seek->SetFocused(seek->Rows()[0]);
    FNote->HandleSeekListDblClick();
    EXPECT_EQ(Edit("ConsigneeAddr2")->text(), "Storgatan 1");
    EXPECT_EQ(Edit("ConsigneeAddr3")->text(), "0150 Oslo");
    EXPECT_EQ(Edit("ConsigneeAddr4")->text(), "Norge");
    EXPECT_EQ(Edit("PlaceDel1")->text(), "Hamnen");
    EXPECT_EQ(Edit("Note1")->text(), "Ring först");
    FNote->HandleEditExit(Edit("ConsigneeAddr1"));

    FNote->HandleEditEnter(Edit("edC1R5"));
    EXPECT_EQ(FNote->EditSeek(), sesGoods);
    TQvFMXListView* goods = FNote->GoodsList();
    for (int i = 0; i < goods->Rows().Count(); ++i)
        if (goods->Rows()[i]->Tag() == -group) goods->SetFocused(goods->Rows()[i]);
    FNote->HandleGoodsListDblClick();
    EXPECT_EQ(Edit("edC1R5")->text(), "A");
    EXPECT_EQ(Edit("edC4R6")->text(), "Gods B");
    EXPECT_EQ(Edit("edC1R4")->text(), ""); // rows above stay
    EXPECT_EQ(FNote->LabelCount(), 4);     // the third member found no row
    (void)receiver;
}

TEST_F(CMRNoteTest, WithTheSenderSearchOffNoPromptAndNoList) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    apptest::WriteText(ProgDataPath + "SysVar.ini", "[Doc]\nSeekSender=0\n");
    FDM->tblSenders.Insert();
    FDM->tblSenders.FieldByName("Name").SetAsString("Åkeri AB");
    FDM->tblSenders.Post();
    FNote->Hide();
    FNote->Show();
    EXPECT_TRUE(Edit("SenderAddr1")->placeholderText().isEmpty());
    EXPECT_FALSE(Edit("ConsigneeAddr1")->placeholderText().isEmpty());
    FNote->HandleEditEnter(Edit("SenderAddr1"));
    EXPECT_FALSE(FNote->SeekList()->isVisibleTo(FView.get()));
    EXPECT_EQ(FNote->EditSeek(), sesNone);
}

TEST_F(CMRNoteTest, CaptionsComeFromTheTwoChosenLanguagesOfTheWorkbook) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    const std::string book = ProgDataPath + "CMRLanguages.xlsx";
    if (!MakeLanguageBook(book, {{"Nyckel", "English", "Deutsch"},
                                 {"1", "Sender", "Absender"},
                                 {"2", "Consignee", ""},
                                 {"PageName4", "4 Carrier's copy", "4 Frachtführer"},
                                 {"PageName5", "5 Copy", ""},
                                 {"PageName6", "6 None", "6 Keine"},
                                 {"PageNameX", "X", "X"},
                                 {"", "no key", "kein Schlüssel"},
                                 {"Heading", "CONSIGNMENT NOTE", "FRACHTBRIEF"},
                                 {"HeadingA", "A\\nB", "Eins\\nZwei"}}))
        GTEST_SKIP() << "python3-openpyxl is missing";
    FNote->Hide();
    FNote->Show(); // without [Languages]: German above (column C), English below (column B)
    EXPECT_EQ(Label("lbl1R1"), "Absender");
    EXPECT_EQ(Label("lbl1R2"), "Sender");
    EXPECT_EQ(Label("lbl2R1"), "Mottagare (namn, adress, land)"); // an empty cell keeps it
    EXPECT_EQ(Label("lbl2R2"), "Consignee");
    EXPECT_EQ(Label("lblHeadingR1"), "FRACHTBRIEF");
    auto* headingA = dynamic_cast<TQvGDITextObject*>(FView->SVG()->Find("lblHeadingAR1"));
    ASSERT_NE(headingA, nullptr);
    // Two lines through the text codes: no line-break code left in the text.
    EXPECT_EQ(headingA->GetPlainText(), "EinsZwei");
    const std::vector<std::string> names = FNote->PageNames();
    EXPECT_EQ(names[0], "1 Original");
    EXPECT_EQ(names[3], "4 Frachtführer");
    EXPECT_EQ(names[4], ""); // an empty copy caption is taken as it is
    FNote->SelectPage(3);
    EXPECT_EQ(Label("lblPageNameR2"), "4 Carrier's copy");

    apptest::WriteText(ProgDataPath + CMRIni::File, "[Languages]\nLine1=0\nLine2=1\n");
    FNote->Hide();
    FNote->Show(); // the choice takes effect at the next Show
    EXPECT_EQ(Label("lbl1R1"), "Sender");
    EXPECT_EQ(Label("lbl1R2"), "Absender");

    // A position beyond the last named language changes no caption of its line, copy
    // captions included; the other line is still set.
    apptest::WriteText(ProgDataPath + CMRIni::File, "[Languages]\nLine1=5\nLine2=0\n");
    FNote->Hide();
    FNote->Show();
    EXPECT_NE(Label("lbl1R1"), "Absender");
    EXPECT_EQ(Label("lbl1R2"), "Sender");
    EXPECT_EQ(FNote->PageNames()[3], "4 Carrier's copy"); // from the run before

    apptest::WriteText(book, "no workbook");
    FNote->Hide();
    EXPECT_THROW(FNote->Show(), std::exception);
}

TEST_F(CMRNoteTest, TheFactoryMakesTheCMRNoteForItsKind) {
    TQvSVGImage view;
    const std::unique_ptr<TZorvDoc> doc = CreateZorvDoc(zdtCMR, &view, "QvCMR.svg", "CMR");
    ASSERT_NE(dynamic_cast<TZorvDocCMR*>(doc.get()), nullptr);
    EXPECT_EQ(doc->UserName(), "CMR");
    EXPECT_EQ(doc->PageCount(), 5);
}

// The carried language workbook as openpyxl reads it: the six names in row 4, the keys from
// row 5 in the table's order, a caption in every language, the same texts as the table it is
// made from, and each box key's two caption objects in the CMR template (xmllint counts them).
TEST(CMRLanguagesWorkbook, HoldsEveryKeyInSixLanguagesWithItsTemplateObjects) {
    if (!zvpdftest::HaveTool("xmllint")) GTEST_SKIP() << "libxml2-utils not installed";
    const std::string script = (fs::temp_directory_path() / "zv_cmrlanguages_check.py").string();
    apptest::WriteText(
        script,
        "import csv, subprocess, sys\n"
        "import openpyxl\n"
        "src = sys.argv[1]\n"
        "ws = openpyxl.load_workbook(src + '/resources/CMRLanguages.xlsx').worksheets[0]\n"
        "names = [ws.cell(4, c).value for c in range(2, 8)]\n"
        "assert names == ['English', 'Deutsch', 'Nederlands', 'Italiano', 'Français', "
        "'Svenska'], names\n"
        "keys = [str(n) for n in range(1, 25)]\n"
        "extra = {'6': ['6A', '6B', '6C', '6D'], '19': list('ABCDEFGH'), '21': ['21A'],\n"
        "         '24': ['24A', '24B']}\n"
        "order = []\n"
        "for k in keys:\n"
        "    order.append(k)\n"
        "    order += [x if len(x) > 1 else k + x for x in extra.get(k, [])]\n"
        "order += ['PageName%d' % i for i in range(1, 6)] + ['Heading', 'HeadingA']\n"
        "assert len(order) == 46\n"
        "got = [ws.cell(r, 1).value for r in range(5, 5 + 46)]\n"
        "assert got == order, got\n"
        "table = list(csv.reader(open(src + '/tools/cmrlanguages/captions.tsv', "
        "encoding='utf-8'), delimiter='\\t', quoting=csv.QUOTE_NONE))\n"
        "for r, row in enumerate(table[1:], 5):\n"
        "    cells = [ws.cell(r, c).value for c in range(1, 8)]\n"
        "    assert cells[1:] == row[1:], (r, cells, row)\n"
        "for r, key in enumerate(order, 5):\n"
        "    for c in range(2, 8):\n"
        "        assert (ws.cell(r, c).value or '').strip(), (key, c)\n"
        "    if key.startswith('PageName'): continue\n"
        "    for line in ('R1', 'R2'):\n"
        "        out = subprocess.run(['xmllint', '--xpath', 'count(//*[@id=\"lbl%s%s\"])' % "
        "(key, line), src + '/resources/templates/QvCMR.svg'], capture_output=True, text=True)\n"
        "        assert out.stdout.strip() == '1', (key, line, out.stdout, out.stderr)\n");
    const int rc = std::system(("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null && "
                                "/usr/bin/python3 '" +
                                script + "' '" + apptest::SourceFile("") + "'")
                                   .c_str());
    fs::remove(script);
    EXPECT_EQ(rc, 0);
}

// The carried workbook: without a choice German above English, with Line1=5 and Line2=0
// Swedish above English; the PDF copies carry the texts, the third the German copy caption.
TEST_F(CMRNoteTest, TheCarriedWorkbookPrintsTheChosenLanguages) {
    ASSERT_TRUE(ShowNote()) << "no CMR template";
    fs::copy_file(apptest::SourceFile("resources/CMRLanguages.xlsx"),
                  ProgDataPath + "CMRLanguages.xlsx", fs::copy_options::overwrite_existing);
    FNote->Hide();
    FNote->Show();
    EXPECT_EQ(Label("lbl1R1"), "Absender (Name, Anschrift, Land)");
    EXPECT_EQ(Label("lbl1R2"), "Sender (name, address, country)");
    EXPECT_EQ(Label("lblHeadingR1"), "INTERNATIONALER FRACHTBRIEF");
    if (zvpdftest::HaveTool("pdftotext")) {
        const std::vector<QByteArray> streams = FNote->SaveToStreamPDF();
        ASSERT_EQ(streams.size(), 5u);
        for (int page : {0, 2}) {
            zvpdftest::TTempFile file("cmrlang" + std::to_string(page) + ".pdf");
            std::ofstream(file.Path, std::ios::binary) << streams[std::size_t(page)].toStdString();
            KeepForViewing(streams[std::size_t(page)].toStdString(),
                           "cmr-languages" + std::to_string(page + 1) + ".pdf");
            const std::string text = RunTool("pdftotext -raw '" + file.Path.string() + "' -").Out;
            for (const char* expected :
                 {"Absender (Name, Anschrift, Land)", "Sender (name, address, country)",
                  page == 2 ? "3 Exemplar für den Empfänger" : "1 Original"})
                EXPECT_NE(text.find(expected), std::string::npos) << page << ": " << expected;
            // The clause's bold "CMR" continues its line after the word before it.
            const std::string bbox = RunTool("pdftotext -bbox '" + file.Path.string() + "' -").Out;
            const std::regex word("<word xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>"
                                  "([^<]*)</word>");
            double before = -1, cmr = -1;
            for (std::sregex_iterator i(bbox.begin(), bbox.end(), word), end; i != end; ++i) {
                if ((*i)[3] == "Straßengüterverkehr") before = std::stod((*i)[2]);
                if ((*i)[3] == "(CMR)." && before >= 0 && cmr < 0) cmr = std::stod((*i)[1]);
            }
            EXPECT_GT(before, 0) << page;
            EXPECT_GT(cmr, before) << page << "\n" << bbox;
        }
    }
    apptest::WriteText(ProgDataPath + CMRIni::File, "[Languages]\nLine1=5\nLine2=0\n");
    FNote->Hide();
    FNote->Show();
    EXPECT_EQ(Label("lbl1R1"), "Avsändare (namn, adress, land)");
    EXPECT_EQ(Label("lbl1R2"), "Sender (name, address, country)");
    EXPECT_EQ(FNote->PageNames()[2], "3 Mottagarens blad");
}
