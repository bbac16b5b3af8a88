// Document and template files of the waybill: what is written, what is read back (versions 5
// and 3, both encodings), invalid files, and saving a reopened document again.
#include "app/common/ZorvFile.h"
#include "graphics/model/QvGDIObject.h"
#include "platform/db/Table.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/xml/XmlDoc.h"
#include "tests/app/documents/DocTestEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

class DocFileTest : public DocTest {
protected:
    // The ini file must be written before ShowWaybill builds the form, so that the form works with
    // one decimal for weights and two for volumes.
    void SetUp() override {
        DocTest::SetUp();
        WriteIni("SysVar.ini", "[Doc]\nDecimalsWeight=1\nDecimalsVolume=2\n");
        ShowWaybill();
    }
    std::string Folder() const { return FDoc->Path(); }
    QCheckBox* Box(const std::string& name) const {
        return qobject_cast<QCheckBox*>(FDoc->FindControl(name));
    }
    int Rows() { return FDM->tblWaybill.RecordCount(); }
};

// A declared encoding wins over the bytes: the iso-8859-1 case holds the valid UTF-8 pair C3 B6
// and still counts as not UTF-8. Without a declaration the bytes decide, and a lone F6, which is ö
// in Windows-1252, is not valid UTF-8. Empty input is not UTF-8.
TEST(DocFileFormat, Utf8IsDeclaredMarkedOrTheBytesOfAnUndeclaredFile) {
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true},
        {"\xEF\xBB\xBF<a/>", true},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>", false},
        {"<?xml version=\"1.0\"?><a>G\xC3\xB6teborg</a>", true}, // undeclared: the bytes decide
        {"<a>G\xF6teborg</a>", false},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>G\xC3\xB6teborg</a>", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZorvFileIsUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST_F(DocFileTest, SavedWaybillFileAndRow) {
    const std::string number = Edit("edZorvNr")->text().toStdString();
    Type("edMotAdr1", "Åkeri & Söner <AB>");
    Type("edMotOrt", "Göteborg");
    Type("edC1R1", "Pall");
    Type("edC2R1", "2");
    Type("edC6R1", "12,5");
    Box("cbAvsBet")->setChecked(true);
    FDoc->Save();

    const std::string file = Folder() + number + ".xml";
    const std::string bytes = Slurp(file);
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    TXmlDoc doc;
    ReadZorvFile(file, doc);
    const TXmlNode* formdata = ZorvFilePage(doc)->Parent->FindPath("metadata/formdata");
    ASSERT_NE(formdata, nullptr);
    EXPECT_EQ(formdata->GetAttr("docType"), "waybill");
    EXPECT_EQ(formdata->GetAttr("appName"), "Quenvo Zorvand");
    EXPECT_EQ(formdata->GetAttr("version"), "5.00");
    EXPECT_EQ(formdata->GetAttr("date").size(), 20u);
    const TXmlNode* page = ZorvFilePage(doc);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->FindPathTextDef("edMotAdr1"), "Åkeri & Söner <AB>");
    // The form uses a decimal comma and the file a point: 12,5 is stored as 12.5.
    EXPECT_EQ(page->FindPathTextDef("edC6R1"), "12.5");
    EXPECT_EQ(page->Find("edC6R1")->GetAttr("col"), "6");
    EXPECT_EQ(page->Find("edC6R1")->GetAttr("type"), "numedit");
    EXPECT_EQ(page->FindPathTextDef("edC2R1"), "2");
    EXPECT_EQ(page->FindPathTextDef("cbAvsBet"), "1");
    EXPECT_EQ(page->Find("cbMotBet"), nullptr); // unchecked: left out
    EXPECT_EQ(page->Find("edC1R2"), nullptr);   // empty: left out
    EXPECT_EQ(page->FindPathTextDef("edZorvNr"), number);

    ASSERT_EQ(Rows(), 1);
    db::TTable& t = FDM->tblWaybill;
    t.First();
    EXPECT_EQ(t.FieldByName("Number").AsString(), number);
    EXPECT_EQ(t.FieldByName("Filename").AsString(), number + ".xml");
    // The row name joins edMotAdr1 and edMotOrt with a slash as plain text; the escaping that XML
    // needs must not reach the table.
    EXPECT_EQ(t.FieldByName("Name").AsString(), "Åkeri & Söner <AB>/Göteborg");
    EXPECT_NE(Edit("edZorvNr")->text().toStdString(), number); // a new document follows
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(DocFileTest, EveryFieldComesBackInANewProgramRun) {
    // Every edit of the form gets a text of its own (numbers in the number columns).
    std::map<std::string, std::string> typed;
    for (QLineEdit* edit : FView->Widget()->findChildren<QLineEdit*>()) {
        const std::string name = edit->objectName().toStdString();
        // Edits without an object name cannot be found again by name, and edZorvNr must keep the
        // number that names the file.
        if (name.empty() || name == "edZorvNr") continue;
        // NameIsRow splits a name such as edC6R3 into column 6 and row 3. That edit gets 3,5, the
        // one in column 2 gets 3, and the one in column 7 gets 3,5 but is expected back as 3,50.
        int col = 0, row = 0;
        std::string text = "T " + name;
        if (NameIsRow(name, col, row) && (col == 2 || col == 6 || col == 7))
            text = std::to_string(row) + (col == 2 ? "" : ",5");
        edit->setText(QString::fromStdString(text));
        typed[name] = col == 7 ? text + "0" : text; // volumes show two decimals
    }
    for (const char* box : {"cbAvisFax", "cbAnnanBet"})
        Box(box)->setChecked(true);
    const std::string number = Edit("edZorvNr")->text().toStdString();
    FDoc->Save();

    // Destroying the document first makes sure that the values below come from the file and not
    // from edits that were never cleared.
    FDoc.reset(); // the program ends; a new one starts over the same data folder
    ShowWaybill();
    // With true the file is opened as a document and brings its own number back; false, as for
    // templates, draws a new number.
    FDoc->LoadFromFile(FDoc->Path() + number + ".xml", true);
    EXPECT_EQ(Edit("edZorvNr")->text().toStdString(), number);
    for (const auto& [name, text] : typed)
        EXPECT_EQ(Edit(name)->text().toStdString(), text) << name;
    for (const char* box : {"cbAvisFax", "cbAnnanBet"})
        EXPECT_TRUE(Box(box)->isChecked()) << box;
    // Unchecked boxes are not in the file, so a box that is absent has to load as unchecked.
    for (const char* box : {"cbAvisTfn", "cbAvsBet", "cbMotBet"})
        EXPECT_FALSE(Box(box)->isChecked()) << box;
    // Twenty rows give 210 for 1 to 20 and 10 for the twenty halves; the whole total is shown
    // without decimals.
    EXPECT_EQ(TotalText("fmWeight"), "220"); // 1,5 + 2,5 + … + 20,5
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(DocFileTest, AReopenedDocumentIsSavedUnderItsOwnNumberAndRow) {
    const std::string number = Edit("edZorvNr")->text().toStdString();
    Type("edMotAdr1", "Första");
    FDoc->Save();
    FDoc->NewDoc(); // numbers move on
    FDoc->LoadFromFile(Folder() + number + ".xml", true);
    ASSERT_EQ(Edit("edZorvNr")->text().toStdString(), number);
    Edit("edMotAdr1")->setText("Andra");
    FDoc->Save();

    // Saving again updates the existing row and overwrites the file, so one row and one XML file
    // remain. Without a town the name here keeps its slash, as in Andra/.
    EXPECT_EQ(Rows(), 1);
    FDM->tblWaybill.First();
    EXPECT_EQ(FDM->tblWaybill.FieldByName("Name").AsString(), "Andra/");
    TXmlDoc doc;
    ReadZorvFile(Folder() + number + ".xml", doc);
    EXPECT_EQ(ZorvFilePage(doc)->FindPathTextDef("edMotAdr1"), "Andra");
    int xmlFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        xmlFiles += entry.path().extension() == ".xml";
    EXPECT_EQ(xmlFiles, 1);
}

TEST_F(DocFileTest, TemplateCarriesNoNumberAndDrawsANewOne) {
    const std::string number = Edit("edZorvNr")->text().toStdString();
    Type("edMotAdr1", "Mallkund");
    const std::string file = Folder() + "Kund.tpl";
    // The false here leaves the number out of the file, as a template must not hand its number to
    // the documents made from it.
    FDoc->SaveToFile(file, false);
    TXmlDoc doc;
    ReadZorvFile(file, doc);
    EXPECT_EQ(ZorvFilePage(doc)->Find("edZorvNr"), nullptr);

    FDoc->NewDoc();
    const std::string before = Edit("edZorvNr")->text().toStdString();
    FDoc->LoadFromFile(file, false);
    EXPECT_EQ(Edit("edMotAdr1")->text(), "Mallkund");
    const std::string after = Edit("edZorvNr")->text().toStdString();
    EXPECT_EQ(after.size(), 10u);
    // Two comparisons are needed: the number must be neither the one the form held before loading
    // nor the one it held when the template was saved.
    EXPECT_NE(after, before);
    EXPECT_NE(after, number);
    EXPECT_FALSE(Edit("edUtskriftDat")->text().isEmpty());
}

TEST_F(DocFileTest, Version3FileInWindows1252) {
    const std::string file = Folder() + "old.xml";
    // F6 is the single byte for ö in both ISO-8859-1 and Windows-1252. The blanks around the town
    // are trimmed, and edOkand is passed over without a message.
    Spit(file, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<RECORDS><METADATA>"
               "<FORMDATA VERSION=\"3.00\"/></METADATA><PAGE1>"
               "<edMotOrt>  G\xF6teborg </edMotOrt><cbAvisTfn>true</cbAvisTfn>"
               "<cbAvisFax>True</cbAvisFax><edOkand>x</edOkand><edC6R1>7</edC6R1>"
               "</PAGE1></RECORDS>");
    FDoc->LoadFromFile(file, true);
    EXPECT_EQ(Edit("edMotOrt")->text(), "Göteborg");
    EXPECT_FALSE(Box("cbAvisTfn")->isChecked()); // only "True" checks in this version
    EXPECT_TRUE(Box("cbAvisFax")->isChecked());
    // Not padded to 7,0, although weights have one decimal here; loading a version 5.00 file pads
    // such a number.
    EXPECT_EQ(Edit("edC6R1")->text(), "7");
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(DocFileTest, InvalidFilesAreReportedAndKeepTheForm) {
    const std::string cases[] = {
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<metadata><formdata "
        "version=\"4.00\"/></metadata><page1><edMotOrt type=\"edit\">X</edMotOrt></page1>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<page1><edMotOrt>X</edMotOrt></page1>",
        "not xml at all <<<",
    };
    for (const std::string& bytes : cases) {
        FMessages.clear();
        Edit("edMotOrt")->setText("kvar");
        const QString number = Edit("edZorvNr")->text();
        Spit(Folder() + "bad.tpl", bytes);
        FDoc->LoadFromFile(Folder() + "bad.tpl", false);
        ASSERT_EQ(FMessages.size(), 1u) << bytes;
        EXPECT_EQ(FMessages[0], "Ogiltig fil");
        EXPECT_EQ(Edit("edMotOrt")->text(), "kvar"); // the unsaved form is kept
        EXPECT_EQ(Edit("edZorvNr")->text(), number); // and no number is spent on it
    }
    FMessages.clear();
    FDoc->LoadFromFile(Folder() + "missing.xml", true); // a missing file: nothing at all
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(DocFileTest, NumbersArePaddedToTheConfiguredDecimalsAndABadColumnIsReported) {
    const std::string file = Folder() + "cols.tpl";
    // The weight column has one decimal and the volume column two, so 0.5 becomes 0,50 and 12.54
    // keeps its extra digit. edC6R2 has a column that is no number: it is reported, yet its value
    // still loads as 2,0.
    Spit(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<metadata><formdata version=\"5.00\"/>"
               "</metadata><page1>"
               "<edC2R1 type=\"numedit\" col=\"2\">3</edC2R1>"
               "<edC6R1 type=\"numedit\" col=\"6\">12.54</edC6R1>"
               "<edC7R1 type=\"numedit\" col=\"7\">0.5</edC7R1>"
               "<edC6R2 type=\"numedit\" col=\"sex\">2</edC6R2>"
               "<edC6R3 type=\"numedit\">x</edC6R3>"
               "<edMotOrt type=\"edit\">Borås</edMotOrt>"
               "<cbAvisTfn type=\"check\">1</cbAvisTfn></page1>");
    FDoc->LoadFromFile(file, false);
    EXPECT_EQ(Edit("edC2R1")->text(), "3");
    EXPECT_EQ(Edit("edC6R1")->text(), "12,54"); // loading never rounds a saved value
    EXPECT_EQ(Edit("edC7R1")->text(), "0,50");
    EXPECT_EQ(Edit("edC6R2")->text(), "2,0"); // loaded as a field without a column
    EXPECT_EQ(Edit("edC6R3")->text(), "x");   // no number: kept as saved and marked
    EXPECT_EQ(Edit("edC6R3")->property("styleLookup").toString(), kEditStyleInvalid);
    EXPECT_EQ(Edit("edMotOrt")->text(), "Borås"); // the rest of the file still loads
    EXPECT_TRUE(Box("cbAvisTfn")->isChecked());
    // The one message is about the column text. The bad value in edC6R3 is shown by its style
    // alone.
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_NE(FMessages[0].find("edC6R2"), std::string::npos);
}

TEST_F(DocFileTest, AFailedSaveKeepsTheOldFileAndAddsNoRow) {
    const std::string number = Edit("edZorvNr")->text().toStdString();
    Type("edMotAdr1", "Kund");
    // The target name is taken by a folder: the rename fails, the folder stays.
    std::filesystem::create_directory(Folder() + number + ".xml");
    // The file inside shows afterwards that the folder was neither replaced nor emptied.
    Spit(Folder() + number + ".xml/keep", "x");
    EXPECT_ANY_THROW(FDoc->Save());
    // A row without its file would point to nothing, so a failed write must leave the table as it
    // was.
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Slurp(Folder() + number + ".xml/keep"), "x");
    EXPECT_EQ(Edit("edZorvNr")->text().toStdString(), number); // the form is kept
    // The new content goes to a file with .tmp in its name before the rename; after a failure it
    // must be gone as well.
    int leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        leftovers += entry.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(leftovers, 0);
}

// A waybill in dangerous-goods mode on the carried template: the hidden goods rows are left
// out of the file, and reopening it in a new program run brings back the mode, the memo and
// every field.
TEST_F(DocFileTest, ADangerousGoodsWaybillComesBackWithEveryField) {
    FDoc.reset();
    ASSERT_TRUE(ShowCarriedWaybill()) << "no carried waybill template";
    // The mode has to be set before the edits are filled, since it hides rows and the loop below
    // skips hidden edits.
    FDoc->SetDangerous(true);
    auto* memo = qobject_cast<QPlainTextEdit*>(FDoc->FindControl("memFarligt"));
    ASSERT_NE(memo, nullptr);
    memo->setPlainText("UN 1203 Bensin, 3, II\nTunnelkod (D/E)");
    std::map<std::string, std::string> typed;
    for (QLineEdit* edit : FView->Widget()->findChildren<QLineEdit*>()) {
        const std::string name = edit->objectName().toStdString();
        // isHidden tells whether the edit itself was hidden. isVisible would also be false for the
        // edits of a window that is not shown.
        if (name.empty() || name == "edZorvNr" || edit->isHidden()) continue;
        int col = 0, row = 0;
        std::string text = "T " + name;
        if (NameIsRow(name, col, row) && (col == 2 || col == 6 || col == 7))
            text = std::to_string(row) + (col == 2 ? "" : ",5");
        edit->setText(QString::fromStdString(text));
        typed[name] = col == 7 ? text + "0" : text;
    }
    // Guards against a loop that typed nothing: row 9 must have been filled and row 10 skipped.
    EXPECT_EQ(typed.count("edC1R9"), 1u);
    EXPECT_EQ(typed.count("edC1R10"), 0u); // rows 10 to 20 are hidden in this mode
    Box("cbMotBet")->setChecked(true);
    const std::string number = Edit("edZorvNr")->text().toStdString();
    FDoc->Save();

    TXmlDoc doc;
    ReadZorvFile(Folder() + number + ".xml", doc);
    const TXmlNode* page = ZorvFilePage(doc);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Find("memFarligt")->GetAttr("type"), "memo");
    for (int row = 10; row <= 20; ++row)
        EXPECT_EQ(page->Find("edC1R" + std::to_string(row)), nullptr) << row;

    FDoc.reset(); // a new program run over the same data folder
    ASSERT_TRUE(ShowCarriedWaybill());
    // SetDangerous is not called on this document, so the mode, and with it the limit of nine
    // rows, has to come from loading the file.
    FDoc->LoadFromFile(Folder() + number + ".xml", true);
    // Fetched again because the first pointer went with the old document.
    memo = qobject_cast<QPlainTextEdit*>(FDoc->FindControl("memFarligt"));
    EXPECT_FALSE(memo->isHidden());
    EXPECT_EQ(memo->toPlainText(), "UN 1203 Bensin, 3, II\nTunnelkod (D/E)");
    EXPECT_EQ(FDoc->DocMaxRow(), 9);
    EXPECT_TRUE(Edit("edC4R10")->isHidden());
    EXPECT_EQ(Edit("edZorvNr")->text().toStdString(), number);
    for (const auto& [name, text] : typed)
        EXPECT_EQ(Edit(name)->text().toStdString(), text) << name;
    EXPECT_TRUE(Box("cbMotBet")->isChecked());
    EXPECT_FALSE(Box("cbAvsBet")->isChecked());
    EXPECT_TRUE(FView->Drawing().Find("lblFarligt")->Visible()->GetAsBoolean());
    EXPECT_EQ(TotalText("fmCount"), "45"); // 1 + 2 + … + 9
    // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}
