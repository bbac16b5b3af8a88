// The options window's pages of the document kinds and labels: what they load, the checks on
// OK, what OK stores (the number series only when changed), the logo buttons, the CMR language
// lists from a workbook or their German/English stand-ins, and the workbook reader itself.
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/Nummerserie.h"
#include "app/settings/SysVar.h"
#include "app/settings/SysVarManager.h"
#include "app/settings/frmOptions.h"
#include "app/settings/frmPicture.h"
#include "platform/gui/FileDialogs.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/RegistersTestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using apptest::MakeWorkbook;
using apptest::ReadText;
using apptest::WriteText;

// Drives the options window's document-kind and label pages by setting widgets directly and
// closing through done, then compares the ini files on disk. A test first seeds the ini, cache,
// lock or workbook files it needs and only then builds TfrmOptions, because the window takes its
// contents at construction. What OK stored is read back through a new TMyIniFile, as raw text or
// by opening a second window. A message log, a modal handler and a file dialog hook answer in the
// user's place. Items copies a combo box's entries in order, so that whole lists can be compared.
QStringList Items(const QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

// gtest builds a new fixture for each test, so the temporary home is not shared between tests. The
// program-wide settings are globals and do carry over, which is why SetUp reads them again.
class OptionsKindsTest : public ::testing::Test {
protected:
    // Runs after home is constructed and before the test body. The folder comes first, then
    // ReadSysvar, so the globals reflect this test's folder and not an earlier one.
    void SetUp() override {
        fs::create_directories(home.DataFolder());
        ReadSysvar();
    }
    // Plain concatenation without a separator: it relies on ProgDataPath ending in a slash. The
    // global is read at the time of the call.
    std::string Data(const char* file) const { return ProgDataPath + file; }
    // Closes the window with OK; true when it closed (all checks passed).
    static bool Ok(TfrmOptions& w) {
        // The window is neither shown nor run modally. When a check refuses, the result does not
        // become Accepted, and the same window can be corrected and passed here again, as
        // OkStoresThePagesFiles does.
        w.done(QDialog::Accepted);
        return w.result() == QDialog::Accepted;
    }
    // Replaces the whole ini file with this one section, so anything else stored there is gone.
    // The values are texts and go in unchecked, in the order first number, count, current number.
    void WriteSeries(const std::string& first, const std::string& count,
                     const std::string& current) {
        WriteText(Data(ZorvandIni::File), "[Nummerserie]\nFörsta=" + first + "\nAntal=" + count +
                                              "\nNuvarande=" + current + "\n");
    }

    // Lives as long as the fixture, so the windows and ini objects local to a test body are
    // destroyed before it.
    apptest::TTempHome home;
};

// No file is seeded here, so the values are what the window shows when the keys are absent.
TEST_F(OptionsKindsTest, AFreshDataFolderLoadsTheDefaults) {
    TfrmOptions w(nullptr);
    EXPECT_EQ(w.edFirstNumber->text(), "");
    EXPECT_EQ(w.edTotalNumbers->text(), "");
    EXPECT_EQ(w.edCurrNumber->text(), "");
    // The kinds share the same defaults and limits; k is streamed so that a failure tells which
    // kind broke the rule.
    for (int k = 0; k < TfrmOptions::KindCount; ++k) {
        EXPECT_EQ(w.Kinds[k].spFontsize->value(), 11) << k;
        EXPECT_TRUE(w.Kinds[k].cbFontBold->isChecked()) << k;
        EXPECT_EQ(w.Kinds[k].spZoom->value(), 100) << k;
        EXPECT_EQ(w.Kinds[k].spFontsize->minimum(), 4);
        EXPECT_EQ(w.Kinds[k].spFontsize->maximum(), 36);
        EXPECT_EQ(w.Kinds[k].spZoom->maximum(), 400);
        // Only the waybill's "Ta bort bild" starts enabled.
        EXPECT_EQ(w.Kinds[k].btnRemovePicture->isEnabled(), k == TfrmOptions::kZorvand) << k;
    }
    EXPECT_EQ(w.edUserDocFilename->text(), "QvDeliveryNote.svg");
    EXPECT_EQ(w.spUserDocNumber->value(), 1000);
    // The delivery-note number is bound to a settings key and is also kept in the kind's own ini
    // file. OkStoresThePagesFiles checks that both copies get the same value.
    EXPECT_EQ(w.spUserDocNumber->Fieldname, "DeliveryNote.Number");
    EXPECT_EQ(w.edOrgNumber->text(), "");
    EXPECT_FALSE(w.cbOneLabelPerRow->isChecked());
    EXPECT_EQ(w.edLabelHoriz->text(), "1");
    EXPECT_EQ(w.edLabelHeight->text(), "2");
    // No language workbook: German and English stand in, the back columns stay empty.
    EXPECT_EQ(Items(w.cbLanguages[TfrmOptions::llLine1]), QStringList{"German"});
    EXPECT_EQ(Items(w.cbLanguages[TfrmOptions::llLine2]), QStringList{"English"});
    EXPECT_EQ(w.cbLanguages[TfrmOptions::llLine1]->currentIndex(), 0);
    EXPECT_EQ(w.cbLanguages[TfrmOptions::llLine2]->currentIndex(), 0);
    EXPECT_EQ(w.cbLanguages[TfrmOptions::llCol3]->count(), 0);
}

// A new window per row keeps text and focus from one refusal out of the next. The data folder is
// shared by the rows, however, and accepted rows write to it, so their order matters for the check
// after the loop.
TEST_F(OptionsKindsTest, ChecksOnOkRefuseWithTheirMessageInTheirField) {
    // The first five texts are typed into the fields; Message, Field and Page describe the
    // refusal. When Message is null, Field and Page are not looked at.
    struct TCase {
        const char *First, *Count, *Current, *Org, *Width;
        const char* Message; // nullptr: accepted
        const char* Field;
        int Page;
    };
    // Near misses pick out the single checks. 12345678a has nine characters, so only its letter is
    // wrong; "10 0" fails on the space; 123456789 is all digits but too long for a count.
    // 556677-8899 has ten digits, yet the dash is refused. The upper limit is first + count:
    // 100000000 + 1000 = 100001000 is accepted and 100001001 is not.
    const TCase cases[] = {
        {"12345678", "1000", "12345679", "", "2", "Nummer måste innehålla 9 siffror.",
         "edFirstNumber", TfrmOptions::tsZorvand},
        {"12345678a", "1000", "1", "", "2", "Nummer får bara innehålla siffror.", "edFirstNumber",
         TfrmOptions::tsZorvand},
        {"100000000", "10 0", "1", "", "2", "Nummer får bara innehålla siffror.", "edTotalNumbers",
         TfrmOptions::tsZorvand},
        {"100000000", "123456789", "100000001", "", "2", "För många siffror.", "edTotalNumbers",
         TfrmOptions::tsZorvand},
        {"100000000", "1000", "100001001", "", "2", "Nuvarande nummer för stort.", "edCurrNumber",
         TfrmOptions::tsZorvand},
        {"100000000", "1000", "100001000", "", "2", nullptr, "", 0}, // first + count passes
        {"", "abc", "x", "", "2", nullptr, "", 0}, // an empty first number skips the series
        {"", "", "", "556677-8899", "2", "Nummer får bara innehålla siffror.", "edOrgNumber",
         TfrmOptions::tsLabel},
        {"", "", "", "55667788", "2", "Organisationsnummer måste ha 10 siffror.", "edOrgNumber",
         TfrmOptions::tsLabel},
        {"", "", "", "5566778899", "2", nullptr, "", 0},
        {"", "", "", "", "abc", "Ogiltigt tal: \"abc\"", "edLabelWidth", TfrmOptions::tsLabel},
    };
    for (const TCase& c : cases) {
        TfrmOptions w(nullptr);
        // All five fields are set for every row, because the window may open with a series or
        // organisation number that an earlier accepted row stored.
        w.edFirstNumber->setText(c.First);
        w.edTotalNumbers->setText(c.Count);
        w.edCurrNumber->setText(c.Current);
        w.edOrgNumber->setText(c.Org);
        w.edLabelWidth->setText(c.Width);
        apptest::TMessageLog log;
        const bool closed = Ok(w);
        // Names the row in a failure. The width is not part of it, so the row with the width "abc"
        // shows up as "//".
        const std::string what = std::string(c.First) + "/" + c.Count + "/" + c.Org;
        if (!c.Message) {
            EXPECT_TRUE(closed) << what;
            // The streamed part is evaluated only when the expectation fails, which means the list
            // is not empty, so front() has an element to return.
            EXPECT_TRUE(log.Messages.empty()) << what << ": " << log.Messages.front();
            continue;
        }
        EXPECT_FALSE(closed) << what;
        // Comparing the whole list also requires that exactly one message was shown: the checks
        // stop at the first field that fails.
        EXPECT_EQ(log.Messages, std::vector<std::string>{c.Message}) << what;
        // focusWidget gives the child that last asked for focus, even though the window is not
        // shown. The assertion ends the test here, before a null pointer is used on the next line.
        ASSERT_NE(w.focusWidget(), nullptr) << what;
        EXPECT_EQ(w.focusWidget()->objectName().toStdString(), c.Field) << what;
        // The refusal also has to bring up the field's page, or the focus would land in a field
        // the user cannot see.
        EXPECT_EQ(w.PageControl->currentIndex(), c.Page) << what;
    }
    // The empty series was stored as typed.
    const TMyIniFile ini(Data(ZorvandIni::File));
    // The last accepted row left the count empty, after an earlier one had typed "abc". The
    // default "?" tells a stored empty value from a missing key.
    EXPECT_EQ(ini.ReadString("Nummerserie", "Antal", "?"), "");
}

// One window first fails on OK and then succeeds after a correction, so the test covers both that
// a refusal writes nothing and that it does not spoil the later save.
TEST_F(OptionsKindsTest, OkStoresThePagesFiles) {
    {
        TfrmOptions w(nullptr);
        w.edOrgNumber->setText("5566778899");
        // The kinds get different values, zoom 150 and 80, font size 9 and 14, so a value that
        // ended up in another kind's file would be noticed.
        w.Kinds[TfrmOptions::kZorvand].spZoom->setValue(150);
        w.Kinds[TfrmOptions::kZorvand].cbFontBold->setChecked(false);
        w.Kinds[TfrmOptions::kCMR].spFontsize->setValue(9);
        w.Kinds[TfrmOptions::kCMR].spZoom->setValue(80);
        w.Kinds[TfrmOptions::kUserDoc].spFontsize->setValue(14);
        w.spUserDocNumber->setValue(2500);
        w.edUserDocFilename->setText("Egen.svg");
        w.cbOneLabelPerRow->setChecked(true);
        w.edLabelLogo->setText("/tmp/logo.bmp");
        // The decimal sign depends on the user's settings, so a fixed "1.5" could be refused on a
        // machine that uses a comma.
        w.edLabelHoriz->setText(QString::fromStdString(
            rtl::FloatToStr(1.5, rtl::TFormatSettings::User()))); // the user's own format
        w.edLabelWidth->setText("abc");
        apptest::TMessageLog log;
        ASSERT_FALSE(Ok(w)); // a width that is no number keeps the window open, nothing written
        EXPECT_FALSE(fs::exists(Data(LabelsIni::File)));
        // The bad width belongs to the labels, but the waybill's file is checked too: all checks
        // have to pass before the first page is written.
        EXPECT_FALSE(fs::exists(Data(ZorvandIni::File)));
        w.edLabelWidth->setText("3");
        ASSERT_TRUE(Ok(w));
    }
    const TMyIniFile zorvand(Data(ZorvandIni::File)), cmr(Data(CMRIni::File)),
        userDoc(Data(UserDocIni::File)), labels(Data(LabelsIni::File)),
        sysVar(Data(SysVarIni::File));
    EXPECT_EQ(zorvand.Read(ZorvandIni::OrgNumber), "5566778899");
    EXPECT_EQ(zorvand.Read(ZorvandIni::Zoom), 150);
    EXPECT_FALSE(zorvand.Read(IniItems::FontBold));
    EXPECT_EQ(zorvand.Read(IniItems::Fontsize), 11);
    EXPECT_FALSE(zorvand.SectionExists("Nummerserie")); // unchanged: not written
    EXPECT_EQ(cmr.Read(IniItems::Fontsize), 9);
    EXPECT_EQ(cmr.Read(CMRIni::Zoom), 80);
    // A stored index 0 would later select the first name of a real workbook, which need not be
    // German or English.
    EXPECT_FALSE(cmr.SectionExists("Languages")); // the stand-ins are no choice
    EXPECT_EQ(userDoc.Read(IniItems::Fontsize), 14);
    EXPECT_EQ(userDoc.Read(UserDocIni::NumberCurrent), 2500);
    EXPECT_EQ(userDoc.Read(UserDocIni::DocFilename), "Egen.svg");
    EXPECT_EQ(sysVar.Read(SysVarIni::DeliveryNoteNumber), 2500);
    EXPECT_TRUE(labels.Read(LabelsIni::OneLabelPerRow));
    EXPECT_EQ(labels.Read(IniLogotype::Filename), "/tmp/logo.bmp");
    EXPECT_DOUBLE_EQ(labels.Read(IniLogotype::Horiz), 1.5);
    EXPECT_DOUBLE_EQ(labels.Read(IniLogotype::Width), 3);
    EXPECT_DOUBLE_EQ(labels.Read(IniLogotype::Height), 2);

    // Opened again, the window shows what was stored.
    TfrmOptions again(nullptr);
    EXPECT_EQ(again.Kinds[TfrmOptions::kZorvand].spZoom->value(), 150);
    EXPECT_EQ(again.spUserDocNumber->value(), 2500);
    EXPECT_TRUE(again.cbOneLabelPerRow->isChecked());
    // The file gives back the number 1.5, and the window shows it again in the user's own format.
    EXPECT_EQ(again.edLabelHoriz->text().toStdString(),
              rtl::FloatToStr(1.5, rtl::TFormatSettings::User()));
}

// Another instance draws numbers while the window is open: OK without a change to the series
// or the delivery-note number keeps what it drew; a changed series replaces it and empties the
// cache, under the lock.
TEST_F(OptionsKindsTest, NumbersAreWrittenOnlyWhenChanged) {
    // The series starts at 300000000 with a count of 1000, so current numbers up to 300001000 pass
    // the check on OK.
    WriteSeries("300000000", "1000", "300000005");
    WriteText(Data(UserDocIni::File), "[Number]\nCurrent=1200\n");
    const std::string cache = Data(kNumberCacheFile);
    {
        TfrmOptions w(nullptr);
        EXPECT_EQ(w.edCurrNumber->text(), "300000005");
        // The window still shows 300000005, and OK must compare the fields with what was loaded,
        // not with the file. Compared with the file, the untouched field would look like a change
        // and set the series back from 300000009, so numbers already drawn would be given out
        // again.
        WriteSeries("300000000", "1000", "300000009"); // drawn meanwhile
        WriteText(Data(UserDocIni::File), "[Number]\nCurrent=1207\n");
        // The cache has to exist for both outcomes to show: the first OK must leave it, the second
        // must remove it.
        WriteText(cache, "300000003\n");
        // The zoom lies in the same ini file as the series, so OK does write that file here.
        // Finding 120 beside 300000009 shows that the series keys were left out of the write.
        w.Kinds[TfrmOptions::kZorvand].spZoom->setValue(120);
        ASSERT_TRUE(Ok(w));
    }
    {
        const TMyIniFile ini(Data(ZorvandIni::File));
        EXPECT_EQ(ini.Read(ZorvandIni::SeriesCurrent), 300000009);
        EXPECT_EQ(ini.Read(ZorvandIni::Zoom), 120);
        EXPECT_EQ(TMyIniFile(Data(UserDocIni::File)).Read(UserDocIni::NumberCurrent), 1207);
        EXPECT_TRUE(fs::exists(cache));
        EXPECT_FALSE(fs::exists(Data(kNumberLockFile)));
    }
    {
        TfrmOptions w(nullptr);
        // One changed field counts as a change of the whole series. 300000500 is within first +
        // count, so the check lets it through.
        w.edCurrNumber->setText("300000500"); // only the current number changes
        ASSERT_TRUE(Ok(w));
    }
    EXPECT_EQ(TMyIniFile(Data(ZorvandIni::File)).Read(ZorvandIni::SeriesCurrent), 300000500);
    EXPECT_FALSE(fs::exists(cache));
    // The lock file exists only while the lock is held, so it must be gone after the write. That
    // OK takes the lock at all is shown by AHeldLockRefusedLeavesEverythingUnwritten.
    EXPECT_FALSE(fs::exists(Data(kNumberLockFile)));
}

// The button stores the new series at once, and the window must then treat it as the loaded one.
// If OK still compared with 300000000, it would see a change and delete the cache, losing a number
// handed back in between.
TEST_F(OptionsKindsTest, NewSeriesThenOkKeepsTheCache) {
    WriteSeries("300000000", "1000", "300000005");
    TfrmOptions w(nullptr);
    w.btnNewSerie->click();
    const std::string first = w.edFirstNumber->text().toStdString();
    EXPECT_NE(first, "300000000");
    EXPECT_EQ(first.size(), 9u);
    EXPECT_EQ(w.edTotalNumbers->text(), "10000");
    // Read before OK is pressed, so the click alone must have put the series on disk.
    EXPECT_EQ(TMyIniFile(Data(ZorvandIni::File)).ReadString("Nummerserie", "Första", ""), first);
    WriteText(Data(kNumberCacheFile), first + "\n"); // handed back after the new series
    ASSERT_TRUE(Ok(w));
    EXPECT_TRUE(fs::exists(Data(kNumberCacheFile)));
}

// The existing lock file plays another holder. The changed current number makes OK ask for the
// lock, and the refusal has to stop the whole save, including the CMR zoom that has nothing to do
// with the series.
TEST_F(OptionsKindsTest, AHeldLockRefusedLeavesEverythingUnwritten) {
    WriteSeries("300000000", "1000", "300000005");
    WriteText(Data(kNumberLockFile), "");
    // Kept as raw text, so even a rewrite of the file with the same values in another layout would
    // be noticed.
    const std::string before = ReadText(Data(ZorvandIni::File));
    TfrmOptions w(nullptr);
    // Shortens the wait before the question to 300 ms; it has to be set before OK, which does the
    // waiting.
    w.LockWaitMs = 300;
    w.edCurrNumber->setText("300000100");
    w.Kinds[TfrmOptions::kCMR].spZoom->setValue(90);
    apptest::TMessageLog log(gui::TMsgDlgBtn::mbNo); // do not break the lock
    EXPECT_FALSE(Ok(w));
    ASSERT_EQ(log.Messages.size(), 1u);
    // rfind with position 0 can match only at the start, so 0 means that the message begins with
    // this text. What follows it is not compared.
    EXPECT_EQ(log.Messages[0].rfind(
                  "Kan inte låsa zorvandnummer, Fortsätta?\nLåsfilen anger ingen ägare och är ", 0),
              0u)
        << log.Messages[0];
    EXPECT_EQ(ReadText(Data(ZorvandIni::File)), before);
    EXPECT_FALSE(fs::exists(Data(CMRIni::File)));
    EXPECT_TRUE(fs::exists(Data(kNumberLockFile))); // left to its owner
}

// The names start in B4: A4 is a heading, the empty E4 is skipped and H5 lies one row too low.
// That leaves five names with the indexes 0 to 4. An index counts filled cells, not columns, so
// Français in column F is number 3.
TEST_F(OptionsKindsTest, LanguageListsComeFromTheWorkbooksFourthRow) {
    ASSERT_TRUE(MakeWorkbook(Data("CMRLanguages.xlsx"),
                             "ws['A4'] = 'Nyckel'\nws['B4'] = 'Svenska'\nws['C4'] = 'English'\n"
                             "ws['D4'] = 'Deutsch'\nws['F4'] = 'Français'\nws['G4'] = 'Suomi'\n"
                             "ws['H5'] = 'utanför raden'"))
        << "the openpyxl script that makes the workbook failed";
    // Line1=2 is a usable choice, while 9 is past the last index, 4.
    WriteText(Data(CMRIni::File), "[Languages]\nLine1=2\nCol4=9\n");
    const QStringList names{"Svenska", "English", "Deutsch", "Français", "Suomi"};
    {
        TfrmOptions w(nullptr);
        for (QComboBox* list : w.cbLanguages)
            EXPECT_EQ(Items(list), names) << list->objectName().toStdString();
        const int expected[] = {2, 0, 2, 3, 4, -1}; // stored, defaults, out of range: none
        for (int i = 0; i < TfrmOptions::LanguageListCount; ++i)
            EXPECT_EQ(w.cbLanguages[i]->currentIndex(), expected[i]) << i;
        w.cbLanguages[TfrmOptions::llLine2]->setCurrentIndex(4);
        ASSERT_TRUE(Ok(w));
    }
    const TMyIniFile ini(Data(CMRIni::File));
    const std::pair<TIniInt, int> stored[] = {
        {CMRIni::LanguageLine1, 2}, {CMRIni::LanguageLine2, 4}, {CMRIni::LanguageCol1, 2},
        {CMRIni::LanguageCol2, 3},  {CMRIni::LanguageCol3, 4},  {CMRIni::LanguageCol4, -1}};
    for (const auto& [key, value] : stored)
        EXPECT_EQ(ini.Read(key), value) << key.Key;
}

// Each file is removed at the end of its round, so one unreadable workbook is present at a time
// and a failure can be tied to its name.
TEST_F(OptionsKindsTest, AWorkbookThatCannotBeReadFallsBackToGermanAndEnglish) {
    for (const char* name : {"CMRLanguages.xlsx", "CMR_Languages.xls"}) {
        WriteText(Data(name), "no workbook at all");
        TfrmOptions w(nullptr);
        EXPECT_EQ(Items(w.cbLanguages[TfrmOptions::llLine1]), QStringList{"German"}) << name;
        EXPECT_EQ(Items(w.cbLanguages[TfrmOptions::llLine2]), QStringList{"English"}) << name;
        EXPECT_EQ(w.cbLanguages[TfrmOptions::llCol1]->count(), 0) << name;
        fs::remove(Data(name));
    }
}

TEST_F(OptionsKindsTest, LogoButtonsActAtOnce) {
    const std::string png = ProgDataPath + "logo.png";
    // A real picture is needed, because the window loads the file and does not go by its
    // extension; the text file below is also named .png.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    // A stored logo that is no picture is forgotten when the window opens.
    WriteText(ProgDataPath + "trasig.png", "not a picture");
    WriteText(Data(CMRIni::File), "[Logotype]\nFilename=" + ProgDataPath + "trasig.png\n");

    TfrmOptions w(nullptr);
    auto& cmr = w.Kinds[TfrmOptions::kCMR];
    EXPECT_EQ(TMyIniFile(Data(CMRIni::File)).Read(IniLogotype::Filename), "");
    EXPECT_FALSE(cmr.btnRemovePicture->isEnabled());

    std::string caption;
    // Set up before the click, because the picture dialog is modal: the click does not return
    // until this handler has closed the dialog with its OK button.
    RegistersTest::AnswerModal([&](QDialog* d) {
        caption = d->windowTitle().toStdString();
        auto* picture = qobject_cast<TfrmPicture*>(d);
        // Ends only this handler, before the null pointer is used; it does not end the test.
        ASSERT_NE(picture, nullptr);
        picture->edFilename->setText(QString::fromStdString(png));
        picture->btnOk->click();
    });
    cmr.btnPicture->click();
    EXPECT_EQ(caption, "Bild i dokument");
    EXPECT_EQ(TMyIniFile(Data(CMRIni::File)).Read(IniLogotype::Filename), png);
    EXPECT_FALSE(cmr.imgLogo->pixmap().isNull());
    EXPECT_TRUE(cmr.btnRemovePicture->isEnabled());

    // Removal is stored as an empty file name, and the button goes off because nothing is left to
    // remove.
    cmr.btnRemovePicture->click();
    EXPECT_EQ(TMyIniFile(Data(CMRIni::File)).Read(IniLogotype::Filename), "");
    EXPECT_TRUE(cmr.imgLogo->pixmap().isNull());
    EXPECT_FALSE(cmr.btnRemovePicture->isEnabled());

    // A stored logo shows on the next opening; Cancel does not undo the buttons.
    TMyIniFile ini(Data(UserDocIni::File));
    ini.Write(IniLogotype::Filename, png);
    // The next window reads the file from disk, so the change has to be there before it is built.
    ini.UpdateFile();
    TfrmOptions next(nullptr);
    EXPECT_FALSE(next.Kinds[TfrmOptions::kUserDoc].imgLogo->pixmap().isNull());
    EXPECT_TRUE(next.Kinds[TfrmOptions::kUserDoc].btnRemovePicture->isEnabled());
    next.Kinds[TfrmOptions::kUserDoc].btnRemovePicture->click();
    next.done(QDialog::Rejected);
    EXPECT_EQ(TMyIniFile(Data(UserDocIni::File)).Read(IniLogotype::Filename), "");
}

TEST_F(OptionsKindsTest, FileChoosersOfTheTemplateAndTheLabelLogo) {
    std::vector<gui::TFileDialogRequest> asked;
    std::string answer;
    // Stands in for the file dialog: it records the request and returns whatever answer holds at
    // that moment, so answer must be set before each click.
    const gui::TFileDialogHook old = gui::SetFileDialogHook([&](const gui::TFileDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });
    TfrmOptions w(nullptr);
    answer = ProgDataPath + "Egen.svg";
    w.btnUserDocFilename->click();
    // The data folder is cut off, since the template is kept as a name within that folder.
    EXPECT_EQ(w.edUserDocFilename->text(), "Egen.svg");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Filter, "Följesedel|*.svg|Alla filer|*.*");
    // The dialog starts at the template shown when the button was clicked, which was still the
    // default.
    EXPECT_EQ(asked[0].Start, ProgDataPath + "QvDeliveryNote.svg");
    {
        // One outside the data folder would not be found by the main window: refused.
        apptest::TMessageLog log;
        answer = home.Path() + "Annan.svg";
        w.btnUserDocFilename->click();
        EXPECT_EQ(w.edUserDocFilename->text(), "Egen.svg");
        ASSERT_EQ(log.Messages.size(), 1u);
        EXPECT_NE(log.Messages[0].find("Dokumentet måste ligga i databasens katalog"),
                  std::string::npos);
    }
    // The label logo may lie outside the data folder and keeps its full path. The test creates no
    // such file; the field takes the answer as it is.
    answer = "/bilder/etikett.bmp";
    w.btnLabelLogo->click();
    EXPECT_EQ(w.edLabelLogo->text(), "/bilder/etikett.bmp");
    EXPECT_EQ(asked.back().Filter, "Bitmap filer (*.bmp)|*.bmp");
    // The hook refers to asked and answer, which end with this test, so the previous hook is put
    // back here.
    gui::SetFileDialogHook(old);
}

} // namespace
