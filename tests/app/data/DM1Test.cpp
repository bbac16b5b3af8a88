// The data module and the table definitions on a temporary data folder.
#include "app/data/DM1.h"
#include "app/common/TemplateFiles.h"
#include "app/data/TableDefs.h"
#include "app/settings/SysVar.h"
#include "platform/db/DbError.h"
#include "platform/rtl/AtomicFile.h"
#include "tests/app/AppTestEnv.h"
#include "tests/platform/db/SqliteShell.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs the data module on a temporary data folder: creating, opening, repairing and replacing its
// table files, and copying records to and from window controls. VerifyDatabase creates the missing
// files, and OpenTables opens those in the folder named by the global ProgDataPath. TMessageLog
// answers the message dialogs and FOnAskPath stands in for the folder dialog, so no test waits for
// a user. What was written is mostly checked from outside the module, with the sqlite3 tool or by
// reading the file. The paths below are relative to the data folder, three of the documents'
// tables sharing the name Doc.dat in different sub-folders.
const char* const AllFiles[] = {"Addresses.dat", "ItemGroups.dat",  "Items.dat",
                                "Labels.dat",    "Mail.dat",        "Receivers.dat",
                                "Sender.dat",    "Zorvand/Doc.dat", "Zorvand/Dangerous.dat",
                                "CMR/Doc.dat",   "Eget/Doc.dat"};

// Gives each test its own folder. Data/ is only named here, not created, so a test starts with no
// database until it calls VerifyDatabase.
class DM1Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString() + "/Data/";
        // OpenTables takes no folder and goes by these globals. They outlive a test, so each test
        // must point them at its own folder.
        ProgDataPath = ProgDocPath = dir;
    }
    // Output of the sqlite3 tool on a table file of the data folder.
    std::string Sql(const std::string& file, const std::string& sql) {
        return dbtest::SqliteOutput(dir + file, sql);
    }

    apptest::TTempHome home;
    QTemporaryDir tmp;
    std::string dir;
};

TEST_F(DM1Test, FreshFolderGetsEveryTableAndTheDefaultLabels) {
    TDM1 dm;
    // The first start's templates and default label sheets join the new tables' set: in
    // place once it returns; opening adds no second set of sheets.
    EXPECT_TRUE(dm.VerifyDatabase(
        dir,
        [&](rtl::TNewFileSet& files) {
            // The callback runs while the set is still being collected, so no table file may be in
            // place yet. Templates and tables then appear together.
            EXPECT_FALSE(fs::exists(dir + "Receivers.dat"));
            AddMissingTemplates(dir, files);
        },
        true));
    EXPECT_TRUE(fs::is_regular_file(dir + "QvWaybill.svg"));
    for (const char* f : AllFiles) {
        EXPECT_TRUE(fs::is_regular_file(dir + f)) << f;
        EXPECT_EQ(Sql(f, "PRAGMA integrity_check"), "ok\n") << f;
    }
    const std::string labels = "1|130x100x2|13.0|10.0|21.0|29.7|1.0|1.5|1.0|1.0|1|2\n"
                               "2|En etikett per ark|16.0|10.0|16.4|10.4|1.0|1.0|0.1|0.1|1|1\n"
                               "3|66x34x24|6.6|3.4|21.0|29.7|0.0|0.0|0.4|0.65|3|8\n"
                               "4|STE x 2|10.0|15.2|21.0|29.7|0.05|1.0|0.32|1.0|2|1\n"
                               "5|STE_A4|9.5|28.0|21.0|29.7|0.5|1.0|0.0|0.0|2|1\n";
    EXPECT_EQ(Sql("Labels.dat", "select * from Labels"), labels);
    dm.OpenTables(true);
    ASSERT_TRUE(dm.FIsOpen);
    EXPECT_EQ(Sql("Labels.dat", "select * from Labels"), labels);
    // sqlite_sequence is left out because SQLite adds that table itself for AUTOINCREMENT columns.
    EXPECT_EQ(Sql("Mail.dat", "select sql || ';' from sqlite_master where name<>'sqlite_sequence'"),
              "CREATE TABLE \"Mail\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
              "\"Number\" VARCHAR(25), \"Date\" DATETIME, \"To\" VARCHAR(128), \"Subject\" "
              "VARCHAR(128), \"Status\" INTEGER, \"Mailfile\" VARCHAR(30));\n"
              "CREATE INDEX \"iNumberDate\" ON \"Mail\" (\"Number\", \"Date\");\n");
    EXPECT_EQ(dm.tblWaybillDan.FieldByName("Text").DataType(), db::TFieldType::ftMemo);
    EXPECT_EQ(dm.tblReceivers.FieldCount(), 15);
    dm.OpenTables(false);
    EXPECT_FALSE(dm.FIsOpen);
    EXPECT_FALSE(dm.tblCMR.Active());
}

TEST_F(DM1Test, EmptiedLabelsGetTheDefaultsAgain) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    dm.OpenTables(true);
    while (!dm.tblLabels.IsEmpty())
        dm.tblLabels.Delete();
    // The default sheets are added on opening, so the emptied table has to be closed and opened
    // again to get them.
    dm.OpenTables(false);
    dm.OpenTables(true);
    EXPECT_EQ(dm.tblLabels.RecordCount(), 5);
    // The ids 1 to 5 of the deleted sheets are not used again, so the first new sheet gets 6.
    EXPECT_EQ(dm.tblLabels.FieldByName("Id").AsInteger(), 6);
    EXPECT_EQ(dm.tblLabels.FieldByName("Name").AsString(), "130x100x2");
}

TEST_F(DM1Test, DeletedReceiversIsRecreatedAndOtherTablesKeepTheirRows) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    dm.OpenTables(true);
    dm.tblSenders.Insert();
    dm.tblSenders.FieldByName("Name").SetAsString("Kvist & Co");
    dm.tblSenders.Post();
    dm.OpenTables(false);
    // Taken after the tables are closed, so that only the coming VerifyDatabase could change it.
    // An equal time stamp afterwards shows that the file was not written again.
    auto stamp = fs::last_write_time(dir + "Sender.dat");
    fs::remove(dir + "Receivers.dat");
    dm.VerifyDatabase(dir);
    EXPECT_TRUE(fs::exists(dir + "Receivers.dat"));
    EXPECT_EQ(fs::last_write_time(dir + "Sender.dat"), stamp);
    EXPECT_EQ(Sql("Sender.dat", "select Name from Sender"), "Kvist & Co\n");
    EXPECT_EQ(Sql("Labels.dat", "select count(*) from Labels"), "5\n");
    CreateTablesData(dir); // nothing missing: nothing happens
    EXPECT_EQ(fs::last_write_time(dir + "Sender.dat"), stamp);
}

// A creation cut short (the program stopped) leaves an empty file: the next start creates the
// table in it instead of failing to open it.
TEST_F(DM1Test, EmptyTableFilesAreCreatedAgain) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    // Opening with trunc cuts each file to zero bytes, and the temporary stream closes it at the
    // end of the statement.
    for (const char* f : {"Receivers.dat", "Sender.dat", "CMR/Doc.dat"})
        std::ofstream(dir + f, std::ios::trunc).flush();
    // The counterpart to the empty files: content that is no database must be kept, because only a
    // file of zero bytes counts as not yet created.
    apptest::WriteText(dir + "Items.dat", "no database at all, and not empty either");
    dm.VerifyDatabase(dir);
    for (const char* f : {"Receivers.dat", "Sender.dat", "CMR/Doc.dat"})
        EXPECT_EQ(Sql(f, "PRAGMA integrity_check"), "ok\n") << f;
    std::ifstream items(dir + "Items.dat"); // a file that is no database is not written over
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(items), {}),
              "no database at all, and not empty either");
}

TEST_F(DM1Test, QuotedNameAndToFieldRoundTrip) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    dm.OpenTables(true);
    dm.tblReceivers.Insert();
    // Contains both kinds of quotes and a letter outside ASCII, so the name fails to come back if
    // it is put into SQL unescaped or in the wrong encoding.
    dm.tblReceivers.FieldByName("Name").SetAsString("O'Hara \"Åkeri\" AB");
    dm.tblReceivers.Post();
    dm.tblMail.Insert();
    dm.tblMail.FieldByName("To").SetAsString("a@b.se");
    // Dates are stored as a number of days, with the time as the fraction: .25 is 06:00.
    dm.tblMail.FieldByName("Date").SetAsDateTime(46000.25);
    dm.tblMail.Post();
    // Closed and opened again so that the values below are read from the files and not from
    // records still in memory.
    dm.OpenTables(false);
    dm.OpenTables(true);
    EXPECT_EQ(dm.tblReceivers.FieldByName("Name").AsString(), "O'Hara \"Åkeri\" AB");
    // The last argument asks for a search that ignores letter case. It must also match "å" with
    // "Å", which SQLite's built-in NOCASE does not do.
    EXPECT_TRUE(dm.tblReceivers.Locate("Name", {"o'hara \"åKERI\" ab"}, true));
    EXPECT_EQ(dm.tblMail.FieldByName("To").AsString(), "a@b.se");
    // To is an SQL keyword and must be quoted to serve as a column name. The backslashes are part
    // of the text passed on, so that the quotes reach the sqlite3 tool.
    EXPECT_EQ(Sql("Mail.dat", "select Id, \\\"To\\\", Date from Mail"), "1|a@b.se|46000.25\n");
    EXPECT_EQ(Sql("Receivers.dat", "select Name from Receivers where Id=1"),
              "O'Hara \"Åkeri\" AB\n");
}

TEST_F(DM1Test, MissingDatabaseAsksForIt) {
    struct Case {
        const char* answer; // "" cancel, "create", "other"
        bool open;
        const char* folder; // data folder afterwards, relative to the temporary folder
    } cases[] = {{"", false, "Data/"}, {"create", true, "Data/"}, {"other", true, "Other/"}};
    for (const Case& c : cases) {
        // Each case starts from an empty Data/ folder. This removes the temporary folder too, and
        // the next line makes both again.
        fs::remove_all(tmp.path().toStdString());
        fs::create_directories(dir);
        std::string other = tmp.path().toStdString() + "/Other";
        // Builds a complete database for the "other" answer to point at. The path has no final
        // slash, yet ProgDataPath is expected to end with one once the folder is taken over.
        TDM1().VerifyDatabase(other);
        // Set anew for each case, because a folder chosen in the dialog replaces it.
        ProgDataPath = dir;
        TDM1 dm;
        int asked = 0;
        // One returned text carries three answers: empty for cancel, CreateTablesMarker for a new
        // database here, and anything else as the folder to use.
        dm.FOnAskPath = [&](bool showMessage) -> std::string {
            EXPECT_TRUE(showMessage);
            ++asked;
            std::string a = c.answer;
            return a == "create" ? TDM1::CreateTablesMarker : a == "other" ? other : a;
        };
        dm.OpenTables(true);
        EXPECT_EQ(asked, 1) << c.answer;
        EXPECT_EQ(dm.FIsOpen, c.open) << c.answer;
        EXPECT_EQ(ProgDataPath, tmp.path().toStdString() + "/" + c.folder) << c.answer;
        // Only "create" may write to the data folder. Cancelling leaves it empty, and so does
        // choosing another folder.
        EXPECT_EQ(fs::exists(dir + "Receivers.dat"), std::string(c.answer) == "create");
    }
}

// After an error while opening, "create a new database" asks first, naming what is there,
// and then moves the old database aside: its tables, settings files and documents go into a
// new sub-folder; other files stay where they are.
TEST_F(DM1Test, CreateAfterAnOpenErrorAsksAndMovesTheOldDatabaseAside) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    apptest::WriteText(dir + "Items.dat", "this is not a database file, just some bytes");
    apptest::WriteText(dir + "SysVar.ini", "[Sender]\nName=x\n");
    apptest::WriteText(dir + "Zorvand.ini", "[Nummerserie]\nNuvarande=566900123\n");
    apptest::WriteText(dir + "ZorvLocal.ini", "[Database]\nPath=x\n");
    apptest::WriteText(dir + "notes.txt", "mine");
    apptest::WriteText(dir + "Zorvand/123.xml", "<x/>");
    apptest::WriteText(dir + "Zorvand/readme.txt", "mine");
    int asked = 0;
    // The first two questions are answered with "create" and any later one with cancel. The third
    // comes from the failed opening at the end of the test.
    dm.FOnAskPath = [&](bool) { return ++asked <= 2 ? TDM1::CreateTablesMarker : ""; };

    // No to the repair, "create" in the folder dialog, No to the question: nothing changes.
    // Then "create" once more and Yes.
    using gui::TMsgDlgBtn;
    // Answers are used in order: No to the repair, No to the first "create" question, Yes to the
    // second. The first No to "create" brings the folder dialog back, which is why it is asked
    // twice.
    apptest::TMessageLog log({TMsgDlgBtn::mbNo, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes});
    dm.OpenTables(true);
    log.Restore();
    ASSERT_TRUE(dm.FIsOpen);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(log.Messages.size(), 3u);
    EXPECT_NE(log.Messages[0].find("Gods (" + dir + "Items.dat)"), std::string::npos)
        << log.Messages[0];
    // What the question must list. Labels.dat has 0 records because the failed opening has not
    // added the default sheets. One saved document is counted: 123.xml, but not readme.txt beside
    // it.
    for (const char* part :
         {"Gods (Items.dat): skadad", "Etikettark (Labels.dat): 0 poster",
          "Inställningar: SysVar.ini, Zorvand.ini", "Nummerserien (nuvarande nummer 566900123)",
          "Sparade dokument och mallar: 1"})
        EXPECT_NE(log.Messages[1].find(part), std::string::npos) << part << "\n" << log.Messages[1];
    // The declined question changed nothing, so the second one has to describe exactly the same
    // database.
    EXPECT_EQ(log.Messages[2], log.Messages[1]);

    const std::string aside = dm.FAsideFolder;
    ASSERT_NE(aside.find(dir + "Gammal databas "), std::string::npos) << aside;
    // A new table has taken the place of the damaged file, whose bytes are found unchanged in the
    // folder set aside.
    EXPECT_EQ(Sql("Items.dat", "PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(apptest::ReadText(aside + "Items.dat"),
              "this is not a database file, just some bytes");
    EXPECT_EQ(apptest::ReadText(aside + "SysVar.ini"), "[Sender]\nName=x\n");
    EXPECT_TRUE(fs::exists(aside + "Zorvand/123.xml"));
    EXPECT_TRUE(fs::exists(aside + "Labels.dat"));
    EXPECT_FALSE(fs::exists(dir + "SysVar.ini"));
    EXPECT_FALSE(fs::exists(dir + "Zorvand.ini"));
    EXPECT_FALSE(fs::exists(dir + "Zorvand/123.xml"));
    // Stays although it is an .ini file like the two that were moved; the question did not list it
    // either.
    EXPECT_TRUE(fs::exists(dir + "ZorvLocal.ini"));
    EXPECT_TRUE(fs::exists(dir + "notes.txt"));
    EXPECT_TRUE(fs::exists(dir + "Zorvand/readme.txt"));
    EXPECT_EQ(dm.tblLabels.RecordCount(), 5);

    // An open error answered with No and cancel leaves everything closed and in place.
    dm.OpenTables(false);
    apptest::WriteText(dir + "Eget/Doc.dat", "garbage garbage garbage garbage garbage garbage");
    apptest::TMessageLog no(TMsgDlgBtn::mbNo);
    dm.OpenTables(true);
    EXPECT_FALSE(dm.FIsOpen);
    EXPECT_FALSE(dm.tblReceivers.Active());
    EXPECT_EQ(apptest::ReadText(dir + "Eget/Doc.dat"),
              "garbage garbage garbage garbage garbage garbage");
}

// A register table damaged in four ways is named and its repair offered; declining leaves
// every file as it was, accepting rebuilds just that table with what can still be read.
// Neither ever touches the intact tables, the settings or the number series.
TEST_F(DM1Test, DamagedTableIsNamedAndRepairedNeverRecreated) {
    // Cut in half, one page overwritten, replaced by plain text, and replaced by a folder. The
    // first two leave rows that can be read, the last two leave none.
    enum Damage { Truncated, Overwritten, Text, Folder };
    for (Damage damage : {Truncated, Overwritten, Text, Folder}) {
        SCOPED_TRACE(damage);
        fs::remove_all(dir);
        {
            // The inner block ends this module before the files are changed below, so that nothing
            // still has them open.
            TDM1 dm;
            dm.VerifyDatabase(dir);
            dm.OpenTables(true);
            // One transaction for all 300 rows; otherwise SQLite would commit to disk after each
            // Post.
            dm.tblReceivers.StartTransaction();
            for (int i = 0; i < 300; ++i) {
                dm.tblReceivers.Insert();
                dm.tblReceivers.FieldByName("Name").SetAsString("Mottagare " + std::to_string(i) +
                                                                std::string(40, 'x'));
                dm.tblReceivers.FieldByName("Address").SetAsString(std::string(50, 'a'));
                dm.tblReceivers.Post();
            }
            dm.tblReceivers.Commit();
            dm.tblSenders.Insert();
            dm.tblSenders.FieldByName("Name").SetAsString("Kvist & Co");
            dm.tblSenders.Post();
        }
        apptest::WriteText(dir + "Zorvand.ini",
                           "[Nummerserie]\nFörsta=566900000\nAntal=10000\nNuvarande=566900123\n");
        apptest::WriteText(dir + "SysVar.ini", "[Sender]\nName=Kvist\n");
        const std::string receivers = dir + "Receivers.dat";
        const auto size = fs::file_size(receivers);
        // 300 rows of more than 100 characters make a file of over 32768 bytes. The damage below
        // relies on that: the overwritten page starts at 5 x 4096 = 20480 and must lie inside the
        // file.
        ASSERT_GT(size, 8u * 4096);
        switch (damage) {
        case Truncated:
            fs::resize_file(receivers, size / 2);
            break;
        case Overwritten: {
            // Opened for both reading and writing, since writing alone would empty the file first.
            // Just 4096 bytes are replaced and the rest keeps its content.
            std::fstream f(receivers, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(5 * 4096); // a leaf page of the table
            f << std::string(4096, '\x5a');
            break;
        }
        case Text:
            apptest::WriteText(receivers, "Namn;Adress\nKvist;Storgatan 1\n");
            break;
        case Folder:
            // The file has to go first, because a folder of the same name is to stand in its
            // place.
            fs::remove(receivers);
            apptest::WriteText(receivers + "/inside.txt", "x");
            break;
        }
        const std::string sender = apptest::ReadText(dir + "Sender.dat");
        // A folder has no text to compare, so that case is left empty here and checked through
        // inside.txt instead.
        const std::string damaged = damage == Folder ? "" : apptest::ReadText(receivers);
        // Compares the files that were not damaged with their content from before the first
        // opening. It is called after both answers, since neither may change them.
        auto unchanged = [&] {
            EXPECT_EQ(apptest::ReadText(dir + "Sender.dat"), sender);
            EXPECT_EQ(apptest::ReadText(dir + "Zorvand.ini"),
                      "[Nummerserie]\nFörsta=566900000\nAntal=10000\nNuvarande=566900123\n");
            EXPECT_EQ(apptest::ReadText(dir + "SysVar.ini"), "[Sender]\nName=Kvist\n");
        };

        { // No, then cancel the folder dialog.
            // The declined round must run first: it leaves the damage in place, and the accepted
            // round then repairs that same damage.
            apptest::TMessageLog no(gui::TMsgDlgBtn::mbNo);
            TDM1 dm;
            int asked = 0;
            dm.FOnAskPath = [&](bool) { return ++asked, std::string(); };
            dm.OpenTables(true);
            EXPECT_FALSE(dm.FIsOpen);
            EXPECT_EQ(asked, 1);
            ASSERT_EQ(no.Messages.size(), 1u);
            EXPECT_NE(no.Messages[0].find("Mottagare (" + receivers + ")"), std::string::npos)
                << no.Messages[0];
            // Only the damaged table may be named, so the intact senders must not appear in the
            // message.
            EXPECT_EQ(no.Messages[0].find("Avsändare"), std::string::npos) << no.Messages[0];
            if (damage != Folder) {
                EXPECT_EQ(apptest::ReadText(receivers), damaged);
            }
            unchanged();
        }
        { // Yes: repaired and open, the damaged file kept aside.
            apptest::TMessageLog yes(gui::TMsgDlgBtn::mbYes);
            TDM1 dm;
            // Once the repair is accepted there is no folder to ask for, so showing the dialog at
            // all is a failure.
            dm.FOnAskPath = [](bool) -> std::string {
                ADD_FAILURE() << "the folder dialog was shown";
                return {};
            };
            dm.OpenTables(true);
            ASSERT_TRUE(dm.FIsOpen);
            // The question itself and then the report, which names the copy with the added ending
            // .skadad.
            ASSERT_EQ(yes.Messages.size(), 2u);
            EXPECT_NE(yes.Messages[1].find("Databasen är reparerad."), std::string::npos);
            EXPECT_NE(yes.Messages[1].find(receivers + ".skadad"), std::string::npos);
            const int saved = dm.tblReceivers.RecordCount();
            if (damage == Truncated || damage == Overwritten) {
                EXPECT_GT(saved, 0);
                // Some rows were lost with the missing or overwritten pages, so between 1 and 299
                // of the 300 are left.
                EXPECT_LT(saved, 300);
                // The start of a cut file is intact, so its first row must survive. With an
                // overwritten page the test makes no claim about which rows are left.
                if (damage == Truncated) {
                    EXPECT_EQ(dm.tblReceivers.FieldByName("Name").AsString(),
                              "Mottagare 0" + std::string(40, 'x'));
                }
            } else {
                // Neither plain text nor a folder holds any rows, so the table is rebuilt empty.
                EXPECT_EQ(saved, 0);
            }
            if (damage == Folder)
                EXPECT_TRUE(fs::exists(receivers + ".skadad/inside.txt"));
            else
                EXPECT_EQ(apptest::ReadText(receivers + ".skadad"), damaged);
            EXPECT_EQ(dm.tblSenders.FieldByName("Name").AsString(), "Kvist & Co");
            // Closed so that the sqlite3 tool checks the finished file without the module holding
            // it open.
            dm.OpenTables(false);
            EXPECT_EQ(Sql("Receivers.dat", "PRAGMA integrity_check"), "ok\n");
            unchanged();
        }
    }
}

TEST_F(DM1Test, TableFilesAreFoundWhateverTheirLetterCase) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    fs::rename(dir + "Receivers.dat", dir + "receivers.dat");
    fs::rename(dir + "CMR/Doc.dat", dir + "CMR/doc.dat");
    // Must recognise the renamed files as the existing tables. Otherwise it would create an empty
    // Receivers.dat beside receivers.dat, and the old rows would seem to be gone.
    dm.VerifyDatabase(dir);
    EXPECT_FALSE(fs::exists(dir + "Receivers.dat"));
    dm.OpenTables(true);
    EXPECT_TRUE(dm.FIsOpen);
}

TEST_F(DM1Test, RepairKeepsTheTablesOpen) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    dm.OpenTables(true);
    // Called with the tables open and intact. They must be open again afterwards, with the five
    // label sheets neither lost nor doubled.
    EXPECT_TRUE(dm.RepairDatabase());
    EXPECT_TRUE(dm.FIsOpen);
    EXPECT_TRUE(dm.tblDeliveryNote.Active());
    EXPECT_EQ(dm.tblLabels.RecordCount(), 5);
}

// ---------------------------------------------------------------- controls <-> record

TEST_F(DM1Test, RecordAndWindowControlsByTagAndName) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    dm.OpenTables(true);
    rtl::TFormatSettings sv;
    // A fixed decimal comma, so that "3,14" and "2,5" below do not depend on the locale of the
    // machine.
    sv.DecimalSeparator = ',';
    dm.FFormat = sv;

    QDialog w;
    // A control is bound by two things: its object name is the field name, and its tag tells
    // whether and how it is copied. The window becomes the parent and therefore deletes the
    // controls.
    auto add = [&](QWidget* c, const char* name, int tag) {
        c->setParent(&w);
        c->setObjectName(name);
        c->setProperty("tag", tag);
        return c;
    };
    // Tag 101 is used for a decimal number, shown with two decimals, 102 for a whole number and
    // 100 for plain text.
    auto* weight = static_cast<QLineEdit*>(add(new QLineEdit, "Weight", 101));
    auto* items = static_cast<QLineEdit*>(add(new QLineEdit, "Items", 102));
    auto* mark = static_cast<QLineEdit*>(add(new QLineEdit, "PackingMark", 100));
    // ItemNo is a field of the table, but tag 200 leaves the control unbound. Its text must not be
    // overwritten, nor reach the record.
    auto* unbound = static_cast<QLineEdit*>(add(new QLineEdit, "ItemNo", 200));
    auto* date = static_cast<QDateEdit*>(add(new QDateEdit, "Date", 100));
    auto* itemType = static_cast<QComboBox*>(add(new QComboBox, "ItemType", 100));
    // The list has no entries, and a combo box that is not editable could not show "Pall".
    itemType->setEditable(true);
    unbound->setText("keep");

    dm.tblItems.Insert();
    dm.tblItems.FieldByName("Weight").SetAsFloat(3.14159);
    dm.tblItems.FieldByName("Items").SetAsInteger(7);
    dm.tblItems.FieldByName("PackingMark").SetAsString("Kolli 1");
    dm.tblItems.FieldByName("ItemNo").SetAsString("A1");
    dm.tblItems.FieldByName("ItemType").SetAsString("Pall");
    dm.tblItems.FieldByName("Date").SetAsDateTime(45658); // 2025-01-01
    dm.tblItems.Post();
    dm.TblToForm(dm.tblItems, &w);
    EXPECT_EQ(weight->text(), "3,14");
    EXPECT_EQ(items->text(), "7");
    EXPECT_EQ(mark->text(), "Kolli 1");
    EXPECT_EQ(unbound->text(), "keep");
    EXPECT_EQ(date->date(), QDate(2025, 1, 1));
    EXPECT_EQ(itemType->currentText(), "Pall");

    weight->setText("2,5");
    items->setText("12a");
    mark->setText("Kolli 2");
    date->setDate(QDate(2026, 3, 4));
    // The record must be in edit state before FormToTbl sets its fields, and Post then stores
    // them.
    dm.tblItems.Edit();
    dm.FormToTbl(&w, dm.tblItems);
    dm.tblItems.Post();
    EXPECT_DOUBLE_EQ(dm.tblItems.FieldByName("Weight").AsFloat(), 2.5);
    // "12a" is no whole number: the field becomes 0, without an exception and without keeping the
    // earlier 7.
    EXPECT_EQ(dm.tblItems.FieldByName("Items").AsInteger(), 0);
    EXPECT_EQ(dm.tblItems.FieldByName("PackingMark").AsString(), "Kolli 2");
    EXPECT_EQ(dm.tblItems.FieldByName("ItemNo").AsString(), "A1");
    // 2025-01-01 is 45658; 365 days on is 2026-01-01, and 31 + 28 + 3 more days give 46085 for 4
    // March.
    EXPECT_DOUBLE_EQ(dm.tblItems.FieldByName("Date").AsDateTime(), 46085);

    // Tag 150 counts as bound, unlike 200, so a name without a matching field must raise an error
    // instead of being skipped.
    add(new QLineEdit, "NoSuchField", 150);
    EXPECT_THROW(dm.TblToForm(dm.tblItems, &w), db::EDatabaseError);
}

TEST_F(DM1Test, DropDownListsAndSpinBoxesAndMemos) {
    TDM1 dm;
    dm.VerifyDatabase(dir);
    dm.OpenTables(true);
    QDialog w;
    auto* payment = new QComboBox(&w); // tag 100: the item's attached integer
    payment->setObjectName("Payment");
    payment->setProperty("tag", 100);
    // The attached integers differ from the indexes 0 to 2 on purpose, so mixing up the two would
    // show.
    for (int v : {10, 20, 30})
        payment->addItem(QString::number(v), v);
    auto* avisering = new QComboBox(&w); // other tags: the item index
    avisering->setObjectName("Avisering");
    avisering->setProperty("tag", 101);
    avisering->addItems({"a", "b", "c"});

    struct Case {
        int payment, avisering;
        int paymentIndex, aviseringIndex;
    } cases[] = {{20, 2, 1, 2}, {25, -1, -1, -1}, {10, 0, 0, 0}};
    // Payment 20 is the integer of the second entry, giving index 1, while 25 belongs to none and
    // clears the choice with -1. Avisering is the index itself, so 2 stays 2 and -1 selects
    // nothing.
    for (const Case& c : cases) {
        dm.tblReceivers.Insert();
        dm.tblReceivers.FieldByName("Payment").SetAsInteger(c.payment);
        dm.tblReceivers.FieldByName("Avisering").SetAsInteger(c.avisering);
        dm.tblReceivers.Post();
        dm.TblToForm(dm.tblReceivers, &w);
        EXPECT_EQ(payment->currentIndex(), c.paymentIndex) << c.payment;
        EXPECT_EQ(avisering->currentIndex(), c.aviseringIndex) << c.avisering;
    }
    // The way back: index 2 of Payment is stored as its attached 30, while index 1 of Avisering is
    // stored as 1.
    payment->setCurrentIndex(2);
    avisering->setCurrentIndex(1);
    dm.tblReceivers.Edit();
    dm.FormToTbl(&w, dm.tblReceivers);
    dm.tblReceivers.Post();
    EXPECT_EQ(dm.tblReceivers.FieldByName("Payment").AsInteger(), 30);
    EXPECT_EQ(dm.tblReceivers.FieldByName("Avisering").AsInteger(), 1);

    QDialog d;
    auto* text = new QPlainTextEdit(&d);
    text->setObjectName("Text");
    text->setProperty("tag", 100);
    auto* spin = new QSpinBox(&d);
    spin->setObjectName("Id"); // read only in the table: only read here
    spin->setProperty("tag", 103);
    // A spin box limits its value to its range, which ends at 99 by default, so a higher id would
    // be shown wrongly.
    spin->setMaximum(1000);
    dm.tblWaybillDan.Insert();
    dm.tblWaybillDan.FieldByName("Text").SetAsString("UN 1203\nBensin");
    dm.tblWaybillDan.Post();
    dm.TblToForm(dm.tblWaybillDan, &d);
    EXPECT_EQ(text->toPlainText(), "UN 1203\nBensin");
    // The first row of a newly created table gets the id 1.
    EXPECT_EQ(spin->value(), 1);
}

} // namespace
