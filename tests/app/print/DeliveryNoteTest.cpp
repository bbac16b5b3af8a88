// The delivery note: its counter in UserDoc.ini (taken under the lock, shown number and file
// name alike, kept by a reopened note), the consignee and buyer from one receiver, saving and
// reopening, and its PDF page.
#include "app/documents/ZorvDocDeliveryNote.h"
#include "app/documents/ZorvSVGImageView.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "platform/db/Table.h"
#include "tests/app/print/PrintTestEnv.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using zvpdftest::RunTool;

namespace {

// The tests build a delivery note from its template with ShowNote, type into its fields with Set,
// and run it through saving, loading and PDF output. Two readers then tell whether the note and
// its counter agree: Shown takes the number from the drawn page, Stored takes the counter from the
// ini file. The counter holds the next free number, so it stands one above the newest note's own.
// Set, Shown and the calls on FNote need ShowNote to have succeeded first. The two-process test
// works on the counter alone, without a form.
class DeliveryNoteTest : public PrintTest {
protected:
    // The note is released here because a fixture member otherwise lives until the destructor,
    // which runs after the base TearDown.
    void TearDown() override {
        FNote.reset();
        PrintTest::TearDown();
    }
    // False means the template could not be loaded, and the tests stop on it before touching
    // FNote. The folder and the sender's name are written before Show; the PDF test looks for that
    // name on the page.
    bool ShowNote() {
        FNote = MakeDoc<TZorvDocDeliveryNote>("QvDeliveryNote.svg", "DeliveryNote");
        if (!FNote) return false;
        fs::create_directories(ProgDataPath + "Eget");
        apptest::WriteText(ProgDataPath + "SysVar.ini", "[Sender]\nName=Åkeri Göteborg\n");
        FNote->Show();
        return true;
    }
    // A missing or non-text object gives a marker string, so the comparison fails with a readable
    // message instead of a null dereference.
    std::string Shown() const {
        auto* t = dynamic_cast<TQvGDITextObject*>(FView->SVG()->Find("lblNummer"));
        return t ? t->GetPlainText() : "<none>";
    }
    // The ini file is opened anew on each call, so this is the value on disk and not one held by
    // the note.
    int Stored() const {
        return TMyIniFile(ProgDataPath + UserDocIni::File).Read(UserDocIni::NumberCurrent);
    }
    // The assertion ends only this helper when the field is missing; the calling test is marked
    // failed but runs on.
    void Set(const char* name, const char* text) const {
        auto* edit = qobject_cast<QLineEdit*>(FNote->FindControl(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(QString::fromUtf8(text));
    }
    std::unique_ptr<TZorvDocDeliveryNote> FNote;
};

} // namespace

TEST_F(DeliveryNoteTest, AFreshFolderStartsAt1000) {
    ASSERT_TRUE(ShowNote()) << "no delivery-note template";
    EXPECT_EQ(Shown(), "1000");
    EXPECT_EQ(FNote->GetCurrNumber(), "1000");
    EXPECT_EQ(Stored(), 1001);
    // A new document takes the stored 1001 as its own number and moves the counter on to 1002.
    FNote->NewDoc();
    EXPECT_EQ(Shown(), "1001");
    EXPECT_EQ(Stored(), 1002);
}

TEST_F(DeliveryNoteTest, SavedUnderItsShownNumberAndReopenedWithIt) {
    ASSERT_TRUE(ShowNote()) << "no delivery-note template";
    Set("edMotAdr1", "Kund AB");
    Set("edMotAdr2", "Storgatan 1");
    Set("edC2R1", "3");
    EXPECT_EQ(FNote->LabelCount(), 3);
    FNote->Save();
    EXPECT_TRUE(fs::exists(ProgDataPath + "Eget/1000.xml"));
    // The number, the file name and the shown number must all be 1000. The Name column joins the
    // first two consignee lines with a slash.
    EXPECT_EQ(Sql("Eget/Doc.dat", "select Number, Filename, Name from Doc"),
              "1000|1000.xml|Kund AB/Storgatan 1\n");
    EXPECT_EQ(Shown(), "1001"); // the next note
    // With true as second argument the note comes back read-only; the template further down is
    // loaded with false and stays editable.
    FNote->LoadFromFile(ProgDataPath + "Eget/1000.xml", true);
    EXPECT_EQ(Shown(), "1000");
    EXPECT_EQ(FNote->DocNumber(), "1000");
    EXPECT_EQ(Stored(), 1002); // loading drew no number
    EXPECT_TRUE(FNote->ReadOnly());
    EXPECT_EQ(qobject_cast<QLineEdit*>(FNote->FindControl("edMotAdr1"))->text(), "Kund AB");
    // Saved again, it keeps its file and row (and a new note, 1002, follows).
    FNote->Save();
    EXPECT_EQ(Sql("Eget/Doc.dat", "select count(*) from Doc"), "1\n");
    EXPECT_EQ(Shown(), "1002");
    // A note started from a template gets a number of its own, shown.
    FNote->SaveToFile(ProgDataPath + "Eget/Mall.tpl", false);
    // The counter stood at 1003 after note 1002, so the template's note takes 1003; saving the
    // template itself used up no number.
    FNote->LoadFromFile(ProgDataPath + "Eget/Mall.tpl", false);
    EXPECT_EQ(Shown(), "1003");
    EXPECT_FALSE(FNote->ReadOnly());
}

TEST_F(DeliveryNoteTest, AReopenedNoteKeepsItsFileWhateverItsNumber) {
    ASSERT_TRUE(ShowNote()) << "no delivery-note template";
    for (const char* name : {"Kund A", "Kund B"}) {
        Set("edMotAdr1", name);
        FNote->Save(); // 1000.xml and 1001.xml
    }
    // An older version recorded the shown number and named the file one above it.
    db::TTable& t = FDM->tblDeliveryNote;
    // After this edit both rows carry the number 1000 and only Filename tells them apart. Edit
    // works on the current row, so the test must stop if Locate finds nothing.
    ASSERT_TRUE(t.Locate("Filename", {std::string("1001.xml")}, true));
    t.Edit();
    t.FieldByName("Number").SetAsString("1000");
    t.Post();
    FNote->LoadFromFile(ProgDataPath + "Eget/1001.xml", true);
    // The row's number wins over the file name while the row exists.
    EXPECT_EQ(Shown(), "1000");
    Set("edMotAdr2", "Storgatan 2");
    FNote->Save(); // into its own file, not over the note shown as 1000 in 1000.xml
    EXPECT_NE(FileText(ProgDataPath + "Eget/1000.xml").find("Kund A"), std::string::npos);
    EXPECT_NE(FileText(ProgDataPath + "Eget/1001.xml").find("Storgatan 2"), std::string::npos);
    EXPECT_EQ(Sql("Eget/Doc.dat", "select count(*) from Doc"), "2\n");
    // Without its row the file's name gives the number.
    ASSERT_TRUE(t.Locate("Filename", {std::string("1001.xml")}, true));
    // Only the row goes; 1001.xml stays on disk and can still be loaded.
    t.Delete();
    FNote->LoadFromFile(ProgDataPath + "Eget/1001.xml", true);
    EXPECT_EQ(Shown(), "1001");
    EXPECT_EQ(FNote->DocNumber(), "1001");
}

TEST_F(DeliveryNoteTest, ThePdfPageShowsNumberLetterheadAndFields) {
    ASSERT_TRUE(ShowNote()) << "no delivery-note template";
    if (!zvpdftest::HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils not installed";
    Set("edMotAdr1", "Kund AB");
    Set("edC4R1", "Skruv");
    zvpdftest::TTempFile file("note.pdf");
    FNote->SaveToFilePDF(file.Path.string());
    EXPECT_TRUE(zvpdftest::QpdfAccepts(FileText(file.Path.string())));
    KeepForViewing(FileText(file.Path.string()), "note.pdf");
    // The final dash makes pdftotext write to standard output, where RunTool picks it up.
    const std::string text = RunTool("pdftotext '" + file.Path.string() + "' -").Out;
    for (const char* expected : {"1000", "Åkeri Göteborg", "Kund AB", "Skruv"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(FNote->SaveToStreamPDF().size(), 1u);
}

TEST_F(DeliveryNoteTest, TwoProcessesNeverTakeTheSameNumber) {
    constexpr int kEach = 100;
    const auto taken = TakeInTwoProcesses(kEach, []() -> std::optional<std::string> {
        // An empty result is passed on as a failure to take a number, so it can't be mistaken for
        // one.
        const auto number = TakeDeliveryNoteNumber(ProgDataPath, 60000);
        if (!number) return std::nullopt;
        return std::to_string(*number);
    });
    ASSERT_TRUE(taken);
    std::set<int> numbers;
    for (const std::string& n : *taken)
        numbers.insert(std::stoi(n));
    // The set drops duplicates, so 200 entries from two processes taking 100 each means no number
    // came twice. Starting at 1000, the counter must end at 1200.
    EXPECT_EQ(numbers.size(), 2u * kEach);
    EXPECT_EQ(*numbers.begin(), 1000);
    EXPECT_EQ(Stored(), 1000 + 2 * kEach);
}
