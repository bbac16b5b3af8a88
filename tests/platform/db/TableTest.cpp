// The table engine: creation, cursor, changes, look-ups, transactions, repair, sharing.
#include "platform/db/Table.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "tests/platform/db/SqliteShell.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>

namespace fs = std::filesystem;
using namespace db;

namespace {

// Runs the table engine on real SQLite files in a temporary directory that is made for each test
// and removed after it. The fixture defines a standard table of eight fields, creates and opens
// it, and fills it with numbered rows. Many checks compare what the engine reports with what the
// sqlite3 command-line tool prints for the same file, and some tests use that tool to build or
// damage files. Define has to come before creating or opening the standard table, because it sets
// the directory and the name.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable buffer of its own. When it
        // fails, the fatal check ends SetUp and the test body is not run.
        std::string tmpl = (fs::temp_directory_path() / "zvdbXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A table "People" with one field of every type and an index on "Name;City".
    void Define(TTable& t, const std::string& name = "People") {
        t.SetDirectory(dir);
        t.SetTableName(name);
        // Only the string fields carry a size. The name To is also an SQL keyword, so using this
        // table tries the quoting of column names as well.
        t.FieldDefs = {{"Id", TFieldType::ftAutoInc, 0},   {"Name", TFieldType::ftString, 10},
                       {"City", TFieldType::ftString, 20}, {"Count", TFieldType::ftInteger, 0},
                       {"Weight", TFieldType::ftFloat, 0}, {"Date", TFieldType::ftDateTime, 0},
                       {"Text", TFieldType::ftMemo, 0},    {"To", TFieldType::ftString, 128}};
        t.IndexDefs = {{"", "Id", true, true}, {"iNameCity", "Name;City"}};
    }
    // The table defined above, created empty and open.
    void CreateAndOpen(TTable& t) {
        Define(t);
        t.CreateTable();
        t.Open();
    }
    // Adds n records in one transaction; the table must be open with no transaction running. Row i
    // gets the name "n" and i, and i as Count. In a new table the Id is the same number, which
    // lets the tests find row 77 by key 77 and expect "n77" there.
    void AddRows(TTable& t, int n) {
        t.StartTransaction();
        for (int i = 1; i <= n; ++i) {
            t.Insert();
            t.FieldByName("Name").SetAsString("n" + std::to_string(i));
            t.FieldByName("Count").SetAsInteger(i);
            t.Post();
        }
        t.Commit();
    }
    // The text reaches the tool inside double quotes in a shell command, so a double quote in the
    // SQL must arrive with a backslash before it. The output keeps its line end, hence the
    // comparisons with "ok\n".
    std::string Sql(const std::string& file, const std::string& sql) {
        return dbtest::SqliteOutput((fs::path(dir) / file).string(), sql);
    }

    std::string dir;
};

TEST_F(TableTest, CreateGivesFileFieldsAndFirstIdOne) {
    TTable t;
    Define(t);
    EXPECT_FALSE(t.Exists());
    t.CreateTable();
    EXPECT_TRUE(t.Exists());
    EXPECT_TRUE(fs::exists(fs::path(dir) / "People.dat"));
    t.CreateTable(); // an existing table is left alone
    t.Open();
    ASSERT_EQ(t.FieldCount(), 8);
    const TFieldType types[] = {TFieldType::ftAutoInc, TFieldType::ftString, TFieldType::ftString,
                                TFieldType::ftInteger, TFieldType::ftFloat,  TFieldType::ftDateTime,
                                TFieldType::ftMemo,    TFieldType::ftString};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t.Fields(i).FieldName(), t.FieldDefs[i].Name);
        EXPECT_EQ(t.Fields(i).DataType(), types[i]) << i;
    }
    // The field was defined as Name, so the look-up has to ignore letter case.
    EXPECT_EQ(t.FieldByName("name").Size(), 10);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Eof() && t.Bof());
    t.Insert();
    t.FieldByName("Name").SetAsString("a");
    t.Post();
    // The new record is current after Post, and the number the file gave it can be read without
    // moving.
    EXPECT_EQ(t.FieldByName("Id").AsInteger(), 1);
    EXPECT_EQ(Sql("People.dat", "PRAGMA integrity_check"), "ok\n");
    EXPECT_NE(Sql("People.dat", ".indexes").find("iNameCity"), std::string::npos);
}

// A table made as a new file of a set is there once the set is committed, whole, with its
// indexes and no journal; a table file already there is used and kept.
TEST_F(TableTest, ATableOfANewFileSetAppearsAtCommit) {
    TTable t, kept;
    Define(t);
    Define(kept, "Kept");
    kept.CreateTable();
    kept.Open();
    AddRows(kept, 2);
    kept.Close();
    {
        // People is new to the set while Kept already has a file. Only the new one waits for the
        // commit.
        rtl::TNewFileSet files;
        t.CreateTable(files);
        kept.CreateTable(files);
        EXPECT_FALSE(t.Exists());
        // Commit returns the files it put in place, so the path of Kept.dat must not be among
        // them.
        EXPECT_EQ(files.Commit(),
                  std::vector<std::string>{(fs::path(dir) / "People.dat").string()});
    }
    EXPECT_TRUE(t.Exists());
    EXPECT_EQ(Sql("People.dat", "PRAGMA integrity_check"), "ok\n");
    EXPECT_NE(Sql("People.dat", ".indexes").find("iNameCity"), std::string::npos);
    t.Open();
    AddRows(t, 3);
    EXPECT_EQ(t.RecordCount(), 3);
    kept.Open();
    EXPECT_EQ(kept.RecordCount(), 2);
    t.Close();
    kept.Close();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // The order of a directory listing is unspecified, so it is sorted first. The exact comparison
    // also shows up any temporary or journal file left behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Kept.dat", "People.dat"}));
}

// A new table's first records go into its new file before the set puts it in place; a file already
// there is not filled, and a failing fill leaves nothing in place and the table closed.
TEST_F(TableTest, ATableOfANewFileSetTakesItsFirstRecords) {
    TTable t, kept;
    Define(t);
    Define(kept, "Kept");
    kept.CreateTable();
    int keptFills = 0;
    {
        rtl::TNewFileSet files;
        // The callback gets the table open, working on a file that does not yet have its final
        // name. AddRows can therefore run its own transaction in it.
        t.CreateTable(files, [&](TTable& table) {
            AddRows(table, 4);
            EXPECT_FALSE(fs::exists(fs::path(dir) / "People.dat")); // not in place yet
        });
        kept.CreateTable(files, [&](TTable&) { ++keptFills; });
        // The table was open during the fill and has to be closed again before the file is put in
        // place.
        EXPECT_FALSE(t.Active());
        EXPECT_FALSE(t.Exists());
        files.Commit();
    }
    EXPECT_EQ(keptFills, 0);
    EXPECT_EQ(Sql("People.dat", "PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(Sql("People.dat", "SELECT count(*) FROM People"), "4\n");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 4);
    t.Close();

    TTable failed;
    Define(failed, "Failed");
    {
        rtl::TNewFileSet files;
        EXPECT_THROW(failed.CreateTable(files,
                                        [&](TTable& table) {
                                            // A record is committed before the exception, so there
                                            // is a partly filled file to get rid of. The exception
                                            // itself must reach the caller unchanged in type.
                                            AddRows(table, 1);
                                            throw EDatabaseError("no");
                                        }),
                     EDatabaseError);
        EXPECT_FALSE(failed.Active());
    }
    // The set was left without a commit, and nothing may stand under the table's name.
    EXPECT_FALSE(failed.Exists());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Kept.dat", "People.dat"}));
}

TEST_F(TableTest, CreateErrorsLeaveNoFile) {
    TTable t;
    Define(t);
    t.SetDirectory(dir + "/missing");
    EXPECT_THROW(t.CreateTable(), EDatabaseError);
    t.SetDirectory(dir);
    // A string field needs a size, so this definition is refused, and the directory must stay
    // without a table file.
    t.FieldDefs.push_back({"Bad", TFieldType::ftString, 0});
    EXPECT_THROW(t.CreateTable(), EDatabaseError);
    EXPECT_FALSE(t.Exists());
    // A name that would lead out of the directory is refused when it is set, before any file is
    // touched.
    EXPECT_THROW(t.SetTableName("../x"), EDatabaseError);
    // Open does not create a missing table; it throws.
    EXPECT_THROW(t.Open(), EDatabaseError);
}

TEST_F(TableTest, WalkForwardAndBackwardAcrossBatches) {
    TTable t;
    CreateAndOpen(t);
    AddRows(t, 1500); // batches grow to their largest on a long walk
    EXPECT_EQ(t.RecordCount(), 1500);
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        ++n;
        EXPECT_EQ(t.FieldByName("Id").AsInteger(), n);
        EXPECT_EQ(t.RecNo(), n);
    }
    EXPECT_EQ(n, 1500);
    EXPECT_EQ(t.FieldByName("Id").AsInteger(), 1500); // Next at the end stays on the last record
    // n is 1500 here and counts down with the records. Going back past the first record sets Bof,
    // and n then ends at 0.
    for (t.Last(); !t.Bof(); t.Prior()) {
        EXPECT_EQ(t.FieldByName("Count").AsInteger(), n);
        EXPECT_EQ(t.RecNo(), n);
        --n;
    }
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(t.FindKey(77));
    EXPECT_EQ(t.RecNo(), 77);
    t.Next();
    EXPECT_EQ(t.FieldByName("Name").AsString(), "n78");
    // A failed search leaves the current record where it was, at 78 after the step from 77.
    EXPECT_FALSE(t.FindKey(9999));
    EXPECT_EQ(t.FieldByName("Id").AsInteger(), 78);
    // Turns after long runs each way: every record once, in order.
    auto walk = [&](int from, int to) {
        // Moves one record at a time and checks after each move, so walk(1, 1000) makes 999 moves.
        // The starting record must already be current. A failed check leaves only this lambda, not
        // the test.
        for (int k = from; k != to;) {
            k += from < to ? 1 : -1;
            from < to ? t.Next() : t.Prior();
            ASSERT_EQ(t.FieldByName("Id").AsInteger(), k);
            ASSERT_EQ(t.FieldByName("Name").AsString(), "n" + std::to_string(k));
        }
    };
    t.First();
    walk(1, 1000);
    walk(1000, 300);
    walk(300, 1490);
    walk(1490, 1480);
    walk(1480, 1500);
    // Record 1500 is the last, so this move sets Eof and keeps the record.
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("Id").AsInteger(), 1500);
}

// Texts read back as written, whatever the record before held in their place: long texts
// (kept outside the string), empty texts and NULLs, across batches and on turns of direction.
TEST_F(TableTest, TextsSurviveWalksAndTurns) {
    TTable t;
    CreateAndOpen(t);
    // Neighbouring rows get different kinds of value, so anything left over from the row before
    // would show. Row 3 is NULL, row 4 is an empty text, and row 5 is "receiver number 5" followed
    // by five x. The longest stays well below the field's 128.
    auto text = [](int i) -> std::optional<std::string> {
        if (i % 3 == 0) return std::nullopt;
        if (i % 3 == 1) return std::string();
        return "receiver number " + std::to_string(i) + std::string(i % 40, 'x');
    };
    t.StartTransaction();
    for (int i = 1; i <= 150; ++i) {
        t.Insert();
        // Where there is no value the field is never set, and the row must come back as NULL.
        if (auto v = text(i)) t.FieldByName("To").SetAsString(*v);
        t.Post();
    }
    t.Commit();
    auto expectRow = [&](int i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(t.FieldByName("Id").AsInteger(), i);
        const std::optional<std::string> v = text(i);
        // Checked apart from the text, because AsString gives an empty text for NULL as well.
        EXPECT_EQ(t.FieldByName("To").IsNull(), !v);
        EXPECT_EQ(t.FieldByName("To").AsString(), v.value_or(""));
    };
    int i = 0;
    for (t.First(); !t.Eof(); t.Next())
        expectRow(++i);
    EXPECT_EQ(i, 150);
    ASSERT_TRUE(t.FindKey(100));
    for (int k = 99; k >= 60; --k) { // back across a batch boundary, then forward again
        t.Prior();
        expectRow(k);
    }
    for (int k = 61; k <= 130; ++k) {
        t.Next();
        expectRow(k);
    }
    t.Edit();
    t.FieldByName("To").SetAsString("changed");
    // Row 130 holds an empty text (130 % 3 is 1), so Cancel has to bring back exactly that and not
    // NULL.
    t.Cancel();
    expectRow(130);
    for (t.Last(), i = 150; !t.Bof(); t.Prior())
        expectRow(i--);
    EXPECT_EQ(i, 0);
}

// A key of its own that is no row id ("INT PRIMARY KEY", or one of two key columns) reads its
// own values, not the row ids.
TEST_F(TableTest, KeysThatAreNoRowIdReadTheirOwnValues) {
    // In SQLite only a single column declared INTEGER PRIMARY KEY stands for the row id; INT does
    // not. These rows have the row ids 1 and 2, so reading those in place of the key would give 1
    // and 2 instead of 100 and 50.
    Sql("Keys.dat", "CREATE TABLE Keys (K INT PRIMARY KEY, Name VARCHAR(10));"
                    "INSERT INTO Keys VALUES (100, 'a'), (50, 'b');");
    Sql("Pairs.dat", "CREATE TABLE Pairs (A INTEGER, B INTEGER, PRIMARY KEY (A, B));"
                     "INSERT INTO Pairs VALUES (7, 8), (9, 10);");
    // The values are expected in the order of insertion: 100 comes before 50 although it is the
    // larger key.
    for (const auto& [name, field, first, second] :
         {std::tuple{"Keys", "K", 100, 50}, std::tuple{"Pairs", "A", 7, 9}}) {
        SCOPED_TRACE(name);
        TTable t;
        t.SetDirectory(dir);
        t.SetTableName(name);
        t.Open();
        t.First();
        EXPECT_EQ(t.FieldByName(field).AsInteger(), first);
        t.Next();
        EXPECT_EQ(t.FieldByName(field).AsInteger(), second);
    }
}

TEST_F(TableTest, InsertEditCancelDelete) {
    TTable t;
    CreateAndOpen(t);
    AddRows(t, 3);
    t.FindKey(2);
    t.Edit();
    t.FieldByName("Name").SetAsString("changed");
    t.Cancel();
    EXPECT_EQ(t.FieldByName("Name").AsString(), "n2");
    t.Edit();
    t.FieldByName("Name").SetAsString("changed");
    // Leaving the record stores the pending edit, in contrast to the Cancel above.
    t.Next(); // moving posts
    t.FindKey(2);
    EXPECT_EQ(t.FieldByName("Name").AsString(), "changed");

    // No field was set, so moving away discards the record and the count stays at 3.
    t.Insert(); // unchanged new record is dropped on moving
    t.First();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_THROW(t.FieldByName("Name").SetAsString("x"), EDatabaseError); // browse state
    t.Edit();
    EXPECT_THROW(t.FieldByName("Id").SetAsInteger(9), EDatabaseError); // auto-increment
    t.Cancel();
}

TEST_F(TableTest, DeleteMovesToNextElsePrior) {
    TTable t;
    CreateAndOpen(t);
    AddRows(t, 3);
    // From record 2 of three, the first Delete lands on 3. Deleting 3, which has no next record,
    // lands on 1, and deleting 1 leaves the table empty.
    t.FindKey(2);
    t.Delete();
    EXPECT_EQ(t.FieldByName("Id").AsInteger(), 3);
    t.Delete();
    EXPECT_EQ(t.FieldByName("Id").AsInteger(), 1);
    t.Delete();
    EXPECT_TRUE(t.IsEmpty() && t.Eof() && t.Bof());
    EXPECT_THROW(t.Delete(), EDatabaseError);
    t.Edit(); // Edit on an empty table inserts
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    // An explicit Post stores the new record even though no field was set, whereas moving away
    // from it would drop it.
    t.Post();
    EXPECT_EQ(t.FieldByName("Id").AsInteger(), 4); // Ids are never reused
}

// A posted record stays current as it was set where SQLite stores it unchanged, and is read
// back where the column's type, a NOT NULL default, a trigger or the file's text encoding
// change it: either way it equals the record read again from the file, value kind and bits.
TEST_F(TableTest, PostedRecordEqualsTheStoredOne) {
    const std::string columns =
        "(Id INTEGER PRIMARY KEY AUTOINCREMENT, S VARCHAR(20), I INTEGER, F DOUBLE, D DATETIME, "
        "T TEXT, M MEMO, N NUMERIC, B BLOB, X, R REAL NOT NULL ON CONFLICT REPLACE DEFAULT 7.5)";
    Sql("Plain.dat", "CREATE TABLE Plain " + columns);
    // An insert of "abc" and 5 is stored as "ABC" and 6. The update made by the first trigger also
    // fires the second, so T reads 'edited' after an insert as well. The first trigger spells the
    // table TRIG, which SQLite takes as the same name.
    Sql("Trig.dat", "CREATE TABLE Trig " + columns +
                        "; CREATE TRIGGER up AFTER INSERT ON TRIG BEGIN UPDATE Trig SET S = "
                        "upper(S), I = I + 1 WHERE rowid = new.rowid; END; CREATE TRIGGER ed "
                        "AFTER UPDATE ON Trig BEGIN UPDATE Trig SET T = 'edited' WHERE rowid = "
                        "new.rowid; END;");
    Sql("Wide.dat", "PRAGMA encoding = 'UTF-16le'; CREATE TABLE Wide " + columns);
    Sql("Key.dat", "CREATE TABLE Key (K INT PRIMARY KEY DEFAULT 42, S VARCHAR(20))");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    using TSet = std::function<void(TTable&)>;
    // These helpers return setters to be run later on any table. They capture by copy because the
    // parameters are gone by then.
    auto str = [](const char* f, std::string v) {
        return [=](TTable& t) { t.FieldByName(f).SetAsString(v); };
    };
    auto num = [](const char* f, double v) {
        return [=](TTable& t) { t.FieldByName(f).SetAsFloat(v); };
    };
    auto integer = [](const char* f, int v) {
        return [=](TTable& t) { t.FieldByName(f).SetAsInteger(v); };
    };
    auto null = [](const char* f) { return [=](TTable& t) { t.FieldByName(f).Clear(); }; };
    // The first case is stored as set; each other one adds a single value that is not.
    const std::vector<TSet> kept = {str("S", "abc"), integer("I", 5), num("F", 2.5),
                                    str("T", "text"), num("R", 1.5)};
    const std::vector<TSet> changed = {
        str("S", "\xff\xfe bytes"), // not UTF-8: a UTF-16 file stores replacements
        num("F", -0.0),             // stored as the integer 0
        num("F", nan),              // stored as NULL
        num("D", 45000),            // a whole number in a NUMERIC column becomes an integer
        str("M", "123"),            // so does a text that is a number
        str("N", "1.5"),
        null("R"),       // NOT NULL ON CONFLICT REPLACE: the default
        integer("X", 3), // a text for an untyped field; stays one
        str("B", "12"),
        str("S", std::string("a\0b", 3)),
        null("S"),
        num("R", 1e300),
        integer("F", 4),
        str("I", "12"),
        integer("T", 7),
    };
    // Makes 16 cases: the plain one and 15 that add one setter at the end. Setters run in order,
    // so an added value for S, say, replaces the one the plain case set.
    std::vector<std::vector<TSet>> cases = {kept};
    for (const TSet& c : changed) {
        cases.push_back(kept);
        cases.back().push_back(c);
    }
    // Compares the kind of value first, then doubles bit by bit. With == a NaN would differ from
    // itself, and -0.0 would pass as equal to 0.0.
    auto same = [](const TFieldValue& a, const TFieldValue& b) {
        if (a.index() != b.index()) return false;
        if (auto* d = std::get_if<double>(&a))
            return std::memcmp(d, &std::get<double>(b), sizeof(double)) == 0;
        return a == b;
    };
    auto expectStored = [&](TTable& t, const std::string& what) {
        // The values are copied before Refresh, which replaces the current record with the one
        // read from the file.
        std::vector<TFieldValue> posted;
        for (int i = 0; i < t.FieldCount(); ++i)
            posted.push_back(t.Fields(i).Value());
        t.Refresh();
        for (int i = 0; i < t.FieldCount(); ++i)
            EXPECT_TRUE(same(posted[i], t.Fields(i).Value()))
                << what << ": field " << t.Fields(i).FieldName() << " reads "
                << t.Fields(i).AsString();
    };
    for (const char* name : {"Plain", "Trig", "Wide"}) {
        TTable t;
        t.SetDirectory(dir);
        t.SetTableName(name);
        t.Open();
        for (std::size_t c = 0; c < cases.size(); ++c) {
            t.Insert();
            for (const TSet& set : cases[c])
                set(t);
            t.Post();
            expectStored(t, name + (" insert " + std::to_string(c)));
            t.Edit();
            // The edit writes the values of the next case over the record just inserted, and the
            // last case wraps round to the first. So each set of values is tried both in an insert
            // and in an edit.
            for (const TSet& set : cases[(c + 1) % cases.size()])
                set(t);
            t.Post();
            expectStored(t, name + (" edit " + std::to_string(c)));
        }
    }
    TTable key; // its own key, no row id: the engine leaves it to its default
    key.SetDirectory(dir);
    key.SetTableName("Key");
    key.Open();
    key.Insert();
    key.FieldByName("S").SetAsString("k");
    key.Post();
    expectStored(key, "Key insert");
    EXPECT_EQ(key.FieldByName("K").AsInteger(), 42);
}

TEST_F(TableTest, QuotesAndKeywordsRoundTrip) {
    TTable t;
    Define(t, "Mail");
    t.CreateTable();
    t.Open();
    const std::string nasty = "O'Brien \"AB\"'); DROP TABLE \"Mail\"; --";
    t.Insert();
    t.FieldByName("Name").SetAsString("O'Brien");
    t.FieldByName("To").SetAsString(nasty);
    t.FieldByName("Text").SetAsString(nasty + "\nline 2");
    t.Post();
    t.Close();
    // Closing and opening again makes the values come from the file and not from the record still
    // held after Post.
    t.Open();
    EXPECT_EQ(t.FieldByName("Name").AsString(), "O'Brien");
    EXPECT_EQ(t.FieldByName("To").AsString(), nasty);
    EXPECT_EQ(t.FieldByName("Text").AsString(), nasty + "\nline 2");
    // The backslashes protect the quotes from the shell, so the tool receives "To" as a quoted
    // column name.
    EXPECT_EQ(Sql("Mail.dat", "select \\\"To\\\" from Mail"), nasty + "\n");
}

TEST_F(TableTest, ValueConversions) {
    TTable t;
    CreateAndOpen(t);
    t.Insert();
    auto& name = t.FieldByName("Name");
    // The text has 11 letters, and only the z is cut. In UTF-8 it takes 19 bytes, so counting
    // bytes would have cut it within the accented letters.
    name.SetAsString("åäöüÅÄÖÜxyz"); // size 10, counted in UTF-16 units
    EXPECT_EQ(name.AsString(), "åäöüÅÄÖÜxy");
    t.FieldByName("Count").SetAsString("42");
    // A refused text must leave the 42 set before in place, as the checks after Post show.
    EXPECT_THROW(t.FieldByName("Count").SetAsString("12a"), rtl::EConvertError);
    t.FieldByName("Weight").SetAsFloat(2.5);
    t.FieldByName("Date").SetAsDateTime(45000.5);
    t.FieldByName("City").SetAsString("12a");
    t.Post();
    EXPECT_EQ(t.FieldByName("Count").AsInteger(), 42);
    EXPECT_EQ(t.FieldByName("Count").AsString(), "42");
    rtl::TFormatSettings sv;
    sv.DecimalSeparator = ',';
    EXPECT_EQ(t.FieldByName("Weight").AsString(sv), "2,5");
    EXPECT_EQ(t.FieldByName("Weight").AsInteger(), 2); // halves go to even
    EXPECT_DOUBLE_EQ(t.FieldByName("Date").AsDateTime(), 45000.5);
    rtl::TFormatSettings iso;
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.LongTimeFormat = "hh:nn:ss";
    iso.DateSeparator = '-';
    EXPECT_EQ(t.FieldByName("Date").AsString(iso), "2023-03-15 12:00:00");
    // A string field accepts any text; the error comes only when the text is asked for as a
    // number.
    EXPECT_THROW(t.FieldByName("City").AsInteger(), rtl::EConvertError);
    EXPECT_TRUE(t.FieldByName("Text").IsNull());
    EXPECT_EQ(t.FieldByName("Text").AsString(), "");
    // The field was never set: it is NULL, yet reads as an empty text and as 0 without an
    // exception.
    EXPECT_EQ(t.FieldByName("Text").AsInteger(), 0);
    EXPECT_FALSE(t.FieldByName("Count").IsNull());
    t.Edit();
    t.FieldByName("Count").SetAsString("");
    t.Post();
    EXPECT_TRUE(t.FieldByName("Count").IsNull());
    try {
        t.FieldByName("Nope");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'Nope' not found");
    }
}

TEST_F(TableTest, LocateFoldsUnicodeCaseOnSeveralFields) {
    TTable t;
    CreateAndOpen(t);
    struct Row {
        const char* name;
        const char* city;
    } rows[] = {{"Åke", "Lund"}, {"åke", "Malmö"}, {"Berg", "Lund"}};
    for (auto& r : rows) {
        t.Insert();
        t.FieldByName("Name").SetAsString(r.name);
        t.FieldByName("City").SetAsString(r.city);
        t.Post();
    }
    struct Case {
        const char* fields;
        std::vector<std::string> values;
        bool ci;
        int id; // 0: not found
    } cases[] = {
        {"Name;City", {"ÅKE", "MALMÖ"}, true, 2},
        {"Name", {"ÅKE"}, true, 1},
        {"Name", {"åke"}, false, 2},
        {"Name;City", {"berg", "lund"}, false, 0},
        {"name ; city", {"BERG", "lund"}, true, 3},
        {"Name", {"Ber"}, true, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from record 1, and a failed search must leave it current. The return
        // value tells that apart from a search that finds record 1.
        t.FindKey(1);
        // Ignoring case, "ÅKE" matches records 1 and 2 and gives the first; respecting case, "åke"
        // matches only record 2. "Ber" finds nothing, since a value has to match in full and not
        // just at its start.
        EXPECT_EQ(t.Locate(c.fields, c.values, c.ci), c.id != 0) << c.fields << c.values[0];
        EXPECT_EQ(t.FieldByName("Id").AsInteger(), c.id ? c.id : 1) << c.fields << c.values[0];
    }
    EXPECT_THROW(t.Locate("Name;Nope", {"a", "b"}, true), EDatabaseError);
}

TEST_F(TableTest, FileLookupIgnoresLetterCase) {
    TTable t;
    Define(t, "doc");
    t.CreateTable();
    // Now the file name differs in case both from the name it was created with and from the DOC
    // looked up below.
    fs::rename(fs::path(dir) / "doc.dat", fs::path(dir) / "Doc.dat");
    TTable u;
    u.SetDirectory(dir);
    u.SetTableName("DOC");
    EXPECT_TRUE(u.Exists());
    // The name as it stands on disk is returned, not one built from the table name.
    EXPECT_EQ(u.FileName(), (fs::path(dir) / "Doc.dat").string());
    u.Open();
    EXPECT_EQ(u.FieldCount(), 8);
}

TEST_F(TableTest, TransactionsCommitAndRollBack) {
    TTable t;
    CreateAndOpen(t);
    AddRows(t, 2);
    t.StartTransaction();
    // Transactions do not nest. The failed call leaves the first one running, which the changes
    // below rely on.
    EXPECT_THROW(t.StartTransaction(), EDatabaseError);
    t.Insert();
    t.FieldByName("Name").SetAsString("gone");
    t.Post();
    t.First();
    t.Delete();
    // One record was added and one deleted inside the transaction, so the count of 2 is the same
    // before and after. The two searches after the rollback show that both changes were undone.
    EXPECT_EQ(t.RecordCount(), 2);
    t.Rollback();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_FALSE(t.Locate("Name", {"gone"}, false));
    EXPECT_TRUE(t.FindKey(1));
}

TEST_F(TableTest, FieldsOutliveCloseAndDatabaseClosesItsTables) {
    TDatabase database;
    database.SetDirectory(dir);
    TTable t(&database);
    Define(t);
    t.SetDirectory("");
    t.CreateTable();
    t.Open();
    EXPECT_TRUE(database.Connected());
    // Kept across the closing and reopening below: the field object must stay the same one, so
    // that references held by callers remain usable.
    TField& name = t.FieldByName("Name");
    AddRows(t, 1);
    database.Close();
    EXPECT_FALSE(t.Active());
    // With the table closed there is no record to read, so the field throws although the object
    // still exists.
    EXPECT_THROW(name.AsString(), EDatabaseError);
    t.Open();
    EXPECT_EQ(&t.FieldByName("Name"), &name);
    EXPECT_EQ(name.AsString(), "n1");
    database.SetDirectory(dir + "/none");
    EXPECT_THROW(database.Open(), EDatabaseError);
}

TEST_F(TableTest, EditOfRecordDeletedElsewhereFailsAndKeepsEditState) {
    TTable a, b;
    Define(a);
    Define(b);
    a.CreateTable();
    a.Open();
    AddRows(a, 2);
    a.FindKey(1);
    b.Open();
    b.FindKey(1);
    b.Delete();
    // Starting the edit succeeds, because table a still holds the record it read before b deleted
    // it. The loss is noticed only when the change is posted.
    a.Edit();
    a.FieldByName("Name").SetAsString("x");
    EXPECT_THROW(a.Post(), EDatabaseError);
    // The state stays dsEdit after the failure, so the caller still has the entered values and
    // decides when to cancel.
    EXPECT_EQ(a.State(), TDataSetState::dsEdit);
    a.Cancel();
    a.Refresh();
    EXPECT_EQ(a.FieldByName("Id").AsInteger(), 2);
}

TEST_F(TableTest, RepairChecksAndReindexes) {
    TTable t;
    Define(t);
    // There is no file yet, and that gives false rather than an exception.
    EXPECT_FALSE(t.Repair());
    t.CreateTable();
    t.Open();
    AddRows(t, 20);
    t.Close();
    EXPECT_TRUE(t.Repair());
    EXPECT_TRUE(t.Repair(true));
    // Break the index: rows whose index entries are missing fail the integrity check.
    Sql("People.dat", "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql,"
                      "'\\\"Name\\\", \\\"City\\\"','\\\"City\\\", \\\"Name\\\"') WHERE "
                      "name='iNameCity';");
    // Makes sure the damage took effect. The index now claims the order City, Name while its
    // entries are still stored as Name, City; without this check the repair below could pass on a
    // sound file.
    EXPECT_NE(Sql("People.dat", "PRAGMA integrity_check"), "ok\n");
    EXPECT_TRUE(t.Repair());
    EXPECT_EQ(Sql("People.dat", "PRAGMA integrity_check"), "ok\n");
    std::ofstream(fs::path(dir) / "Junk.dat") << "not a database at all, not at all";
    TTable junk;
    junk.SetDirectory(dir);
    junk.SetTableName("Junk");
    EXPECT_FALSE(junk.Repair());
    EXPECT_THROW(junk.Open(), EDatabaseError);
}

// Opening after the quick check: a sound file opens as with Open; a file cut short, one with a
// page overwritten, one that is no database and one without the table stay closed; a missing
// file throws.
TEST_F(TableTest, OpenIfSoundOpensOnlyASoundFile) {
    for (const char* name : {"People", "Cut", "Torn"}) {
        TTable t;
        Define(t, name);
        t.CreateTable();
        t.Open();
        t.StartTransaction();
        // The 400 texts of 200 bytes make about 80,000 bytes, enough pages for the file to be
        // halved or have a page in its middle overwritten.
        for (int i = 1; i <= 400; ++i) {
            t.Insert();
            t.FieldByName("Text").SetAsString(std::string(200, char('a' + i % 26)));
            t.Post();
        }
        t.Commit();
    }
    const fs::path cut = fs::path(dir) / "Cut.dat";
    fs::resize_file(cut, fs::file_size(cut) / 2);
    {
        // Opened for both reading and writing so that the existing contents are kept. The block
        // closes the stream, which gets the bytes into the file before it is checked.
        std::fstream torn(fs::path(dir) / "Torn.dat",
                          std::ios::in | std::ios::out | std::ios::binary);
        // Pages count from 1, so with pages of 4096 bytes this offset, 20480, is the start of page
        // 6.
        torn.seekp(5 * 4096); // a leaf page of the table
        torn << std::string(4096, '\x5a');
    }
    std::ofstream(fs::path(dir) / "Junk.dat") << "not a database at all, not at all";
    // A valid database, but without a table called Other, so a sound file alone is not enough to
    // open.
    Sql("Other.dat", "CREATE TABLE Else(a);");
    const struct {
        const char* Name;
        bool Sound;
    } cases[] = {
        {"People", true}, {"Cut", false}, {"Torn", false}, {"Junk", false}, {"Other", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTable t;
        t.SetDirectory(dir);
        t.SetTableName(c.Name);
        EXPECT_EQ(t.Check(), c.Sound);
        EXPECT_EQ(t.OpenIfSound(), c.Sound);
        EXPECT_EQ(t.Active(), c.Sound);
        if (c.Sound) {
            EXPECT_EQ(t.RecordCount(), 400);
        }
    }
    TTable missing;
    missing.SetDirectory(dir);
    missing.SetTableName("Missing");
    // A missing file is an error and throws, unlike a damaged one, for which the result is false.
    EXPECT_THROW(missing.OpenIfSound(), EDatabaseError);
    EXPECT_FALSE(missing.Active());
}

TEST_F(TableTest, ExclusiveOpenShutsOutOthers) {
    TTable t;
    Define(t);
    t.CreateTable();
    t.SetExclusive(true);
    t.Open();
    sqlite3* other = nullptr;
    // SQLite opens a database file without reading it, so this succeeds in spite of the exclusive
    // lock. The lock is met by the first query, which returns SQLITE_BUSY.
    ASSERT_EQ(sqlite3_open((fs::path(dir) / "People.dat").c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM People", nullptr, nullptr, nullptr),
              SQLITE_BUSY);
    t.Close();
    EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM People", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
}

// Two processes append 500 records each, one short write transaction per record.
TEST_F(TableTest, TwoProcessesShareOneTable) {
    {
        // The block closes the table before the fork, since an open SQLite connection must not be
        // carried into a child process.
        TTable t;
        Define(t);
        t.CreateTable();
    }
    pid_t kids[2];
    for (pid_t& pid : kids) {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int rc = 0;
            try {
                TTable t;
                Define(t);
                // Each child opens a connection of its own, so the two share nothing but the file
                // and its locks.
                t.Open();
                for (int i = 0; i < 500; ++i) {
                    t.Insert();
                    t.FieldByName("Name").SetAsString("p" + std::to_string(getpid()));
                    t.FieldByName("Count").SetAsInteger(i);
                    t.Post();
                    if (i % 50 == 0) t.First(); // readers between the writes
                }
            } catch (const std::exception& e) {
                fprintf(stderr, "child: %s\n", e.what());
                rc = 1;
            }
            // Ends the child at once. Returning would let it go on with the test program and run
            // TearDown, which deletes the directory the other process is still using.
            _exit(rc);
        }
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that died from a signal has no exit status, so WIFEXITED is tested first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TTable t;
    Define(t);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1000);
    // The count of distinct Ids shows that no number was given to records of both processes.
    EXPECT_EQ(Sql("People.dat", "select count(distinct Id) from People"), "1000\n");
}

} // namespace
