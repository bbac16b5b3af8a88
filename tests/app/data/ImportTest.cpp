// Import of an older installation: a data tree in this program's table format, with saved
// documents of versions 3.00 and 5.00, taken over into the current data folder.
#include "app/data/DM1.h"
#include "app/data/frmMaintenance.h"
#include "app/settings/SysVar.h"
#include "platform/db/Table.h"
#include "tests/app/AppTestEnv.h"
#include "tests/platform/db/SqliteShell.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// Every file below `root` with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    // Keys are paths relative to `root`, so two snapshots match when the same files hold the same
    // bytes. Folders get no entry, so an empty folder that appears or goes does not show in a
    // comparison.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).string()] = apptest::ReadText(e.path().string());
    return files;
}

// The blanks around Berg AB must be trimmed on the way: the import test expects the row name Berg
// AB/Lund, the address and the town joined by a slash.
const char* const kWaybill300 =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<RECORDS><METADATA><FORMDATA VERSION=\"3.00\"/></METADATA>"
    "<PAGE1><edMotAdr1> Berg AB </edMotAdr1><edMotOrt>Lund</edMotOrt></PAGE1></RECORDS>\n";
// Without a town the name is the address alone: the row becomes Dal AB, with no slash after it.
const char* const kWaybillNoCity = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                   "<RECORDS><METADATA><FORMDATA VERSION=\"3.00\"/></METADATA>"
                                   "<PAGE1><edMotAdr1>Dal AB</edMotAdr1></PAGE1></RECORDS>\n";
// Version 5.00 has lower-case tags and puts metadata and page1 side by side with no root element
// around them. The consignee differs from the Name in the table row, which shows whether an
// existing name is kept.
const char* const kCmr500 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<metadata><formdata version=\"5.00\"/></metadata>"
                            "<page1><ConsigneeAddr1>Hafen GmbH</ConsigneeAddr1>"
                            "<ConsigneeAddr3>Kiel</ConsigneeAddr3></page1>\n";

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        oldRoot = tmp.path().toStdString() + "/Old/";
        oldData = oldRoot + "Data/";
        dir = tmp.path().toStdString() + "/Current/";
        // These must be set before a TDM1 opens its tables: the tests pass it no folder and expect
        // it to work on `dir`.
        ProgDataPath = ProgDocPath = dir;
        MakeOldInstallation();
        // The current database holds one receiver of its own.
        TDM1 dm;
        dm.VerifyDatabase(dir);
        dm.OpenTables(true);
        AddRow(dm.tblReceivers, {{"Name", "Nuvarande AB"}});
        apptest::WriteText(dir + "SysVar.ini", "[Window]\nLeft=5\n");
    }

    static void AddRow(db::TTable& t, const std::vector<std::pair<const char*, std::string>>& v) {
        t.Insert();
        for (const auto& [field, text] : v)
            t.FieldByName(field).SetAsString(text);
        t.Post();
    }

    void MakeOldInstallation() {
        TDM1 old;
        old.VerifyDatabase(oldData);
        // An old waybill table of version 3.00 has no Name column.
        fs::remove(oldData + "Zorvand/Doc.dat");
        db::TTable doc;
        doc.SetDirectory(oldData + "Zorvand/");
        doc.SetTableName("Doc");
        doc.FieldDefs = {{"Id", db::TFieldType::ftAutoInc},
                         {"Number", db::TFieldType::ftString, 20},
                         {"Date", db::TFieldType::ftDateTime},
                         {"Filename", db::TFieldType::ftString, 25}};
        doc.CreateTable();
        doc.Open();
        // Two of these five rows can be imported. 1003 points to a file that does not exist, 1004
        // leads out of the folder and 1005 names a file that is no document, so the first test
        // expects Zorvand=2.
        AddRow(doc, {{"Number", "1001"}, {"Filename", "1001.xml"}});
        AddRow(doc, {{"Number", "1002"}, {"Filename", "1002.xml"}});
        AddRow(doc, {{"Number", "1003"}, {"Filename", "missing.xml"}});
        AddRow(doc, {{"Number", "1004"}, {"Filename", "../Secret.xml"}});
        AddRow(doc, {{"Number", "1005"}, {"Filename", "bad.xml"}});
        doc.Close();
        apptest::WriteText(oldData + "Zorvand/1001.xml", kWaybill300);
        apptest::WriteText(oldData + "Zorvand/1002.xml", kWaybillNoCity);
        apptest::WriteText(oldData + "Zorvand/bad.xml", "<html>no document</html>");
        // The file behind ../Secret.xml exists and is a valid waybill, so row 1004 can be dropped
        // for its path alone and not because the file is missing.
        apptest::WriteText(oldData + "Secret.xml", kWaybill300);
        apptest::WriteText(oldData + "CMR/77.xml", kCmr500);
        db::TTable cmr;
        cmr.SetDirectory(oldData + "CMR/");
        cmr.SetTableName("Doc");
        cmr.Open();
        AddRow(cmr, {{"Number", "77"}, {"Filename", "77.xml"}, {"Name", "Old name"}});
        cmr.Close();
        db::TTable receivers;
        receivers.SetDirectory(oldData);
        receivers.SetTableName("Receivers");
        receivers.Open();
        receivers.StartTransaction();
        for (int i = 1; i <= 250; ++i)
            AddRow(receivers, {{"Name", "Mottagare " + std::to_string(i)}, {"City", "Umeå"}});
        receivers.Commit();
        receivers.Close();
        db::TTable items;
        items.SetDirectory(oldData);
        items.SetTableName("Items");
        items.Open();
        for (int i = 1; i <= 40; ++i)
            AddRow(items, {{"ItemType", "Gods " + std::to_string(i)}});
        items.Close();
        // Labels stays empty; Mail has no table at all.
        fs::remove(oldData + "Mail.dat");
        apptest::WriteText(oldData + "Zorvand.ini", "[Nummerserie]\nNuvarande=123456780\n");
    }

    // Reads a file below `dir` with plain SQL, past the TTable layer. Columns come back joined by
    // | and each row ends in a line feed, as in 250|1|250.
    std::string Sql(const std::string& file, const std::string& sql) {
        return dbtest::SqliteOutput(dir + file, sql);
    }

    apptest::TTempHome home;
    QTemporaryDir tmp;
    std::string oldRoot, oldData, dir;
};

TEST_F(ImportTest, TakesTablesSettingsAndDocumentsOverAndKeepsBoth) {
    const auto before = Snapshot(oldRoot);
    TDM1 dm;
    dm.OpenTables(true);
    std::map<std::string, int> events; // progress events per table
    std::vector<std::string> ends;
    // The callback fires while UpgradeDatabase runs and reads the table and its state from the
    // module: progress events are counted per table, and the end event gives the number of rows
    // taken over.
    dm.FEvProgress = [&](TDM1* m) {
        if (m->FPrState == qdpProgress) ++events[m->FPrName];
        if (m->FPrState == qdpEnd) ends.push_back(m->FPrName + "=" + std::to_string(m->FPrCount));
    };
    apptest::TMessageLog log(gui::TMsgDlgBtn::mbYes);
    ASSERT_TRUE(dm.UpgradeDatabase(oldRoot));
    ASSERT_EQ(log.Messages.size(), 1u); // the question before the current data is replaced
    EXPECT_NE(log.Messages[0].find("Mottagare (Receivers.dat): 1 poster"), std::string::npos)
        << log.Messages[0];

    EXPECT_EQ(Snapshot(oldRoot), before); // the old installation is only read
    // 250 rows give 25 events but 40 rows give 40, so the step between events is not the same for
    // the two tables.
    EXPECT_EQ(events["Mottagare"], 25);
    EXPECT_EQ(events["Gods"], 40);
    // The order is the order of the import. An empty table still ends with 0, while Mail, whose
    // file was removed, does not appear at all.
    EXPECT_EQ(ends, (std::vector<std::string>{
                        "Adresser=0", "Gods grupper=0", "Gods=40", "Etiketter=0", "Mottagare=250",
                        "Avsändare=0", "Zorvand=2", "Farligt gods=0", "CMR=1", "Följesedel=0"}));
    // Documents: the 3.00 waybills get their names from the receiver fields; a missing file, a
    // path outside the folder and a file of no known version are left out.
    EXPECT_EQ(Sql("Zorvand/Doc.dat", "select Id, Number, Name, Filename from Doc"),
              "1|1001|Berg AB/Lund|1001.xml\n2|1002|Dal AB|1002.xml\n");
    EXPECT_EQ(Sql("CMR/Doc.dat", "select Number, Name from Doc"), "77|Old name\n");
    EXPECT_TRUE(fs::exists(dir + "Zorvand/1001.xml"));
    EXPECT_TRUE(fs::exists(dir + "CMR/77.xml"));
    // Joined to the new waybill folder, ../Secret.xml would have landed here.
    EXPECT_FALSE(fs::exists(tmp.path().toStdString() + "/Current/Secret.xml"));
    EXPECT_EQ(Sql("Receivers.dat", "select count(*), min(Id), max(Id) from Receivers"),
              "250|1|250\n");
    EXPECT_EQ(Sql("Receivers.dat", "select count(*) from Receivers where Name='Nuvarande AB'"),
              "0\n");
    EXPECT_EQ(apptest::ReadText(dir + "Zorvand.ini"), "[Nummerserie]\nNuvarande=123456780\n");
    // The tables are open again, and the empty label sheets got the default sheets.
    ASSERT_TRUE(dm.FIsOpen);
    EXPECT_EQ(dm.tblLabels.RecordCount(), 5);
    EXPECT_EQ(dm.tblReceivers.RecordCount(), 250);
    // The database that was replaced is kept aside, whole.
    ASSERT_FALSE(dm.FAsideFolder.empty());
    EXPECT_EQ(dbtest::SqliteOutput(dm.FAsideFolder + "Receivers.dat", "select Name from Receivers"),
              "Nuvarande AB\n");
    EXPECT_EQ(apptest::ReadText(dm.FAsideFolder + "SysVar.ini"), "[Window]\nLeft=5\n");
    // `rfind(".", 0)` looks at position 0 alone: it gives 0 for a name that starts with a dot and
    // npos for other names.
    for (const auto& e : fs::directory_iterator(dir)) // no scratch or staging folder is left
        EXPECT_EQ(e.path().filename().string().rfind(".", 0), std::string::npos) << e.path();
}

TEST_F(ImportTest, AFailedOrRefusedImportLeavesTheCurrentDataWhole) {
    TDM1 dm;
    dm.OpenTables(true);
    // Taken after the tables are opened, so whatever opening them writes belongs to the state that
    // must survive.
    const auto current = Snapshot(dir);
    {
        apptest::TMessageLog log(gui::TMsgDlgBtn::mbNo);
        EXPECT_FALSE(dm.UpgradeDatabase(oldRoot));
        EXPECT_EQ(log.Messages.size(), 1u);
    }
    EXPECT_EQ(Snapshot(dir), current);
    // A table file of the old installation that cannot be read stops the import half-way.
    apptest::WriteText(oldData + "Sender.dat", std::string(4096, 'x'));
    // Sender.dat is now 4096 bytes of x. By the order seen in the first test the 250 receivers
    // come before the senders, so the count of 1 below shows that none of them reached the current
    // data.
    apptest::TMessageLog log(gui::TMsgDlgBtn::mbYes);
    EXPECT_ANY_THROW(dm.UpgradeDatabase(oldRoot));
    ASSERT_TRUE(dm.FIsOpen);
    EXPECT_EQ(dm.tblReceivers.RecordCount(), 1);
    EXPECT_EQ(Snapshot(dir), current);
    // The structure checks stop before anything is asked or touched.
    const struct {
        std::string Root;
        const char* Message;
    } missing[] = {
        {tmp.path().toStdString() + "/Nowhere", "Kan inte hitta underkatalogen \"Data\""},
        {dir, "Kan inte hitta underkatalogen \"Data\""}};
    // The current database under another name is not imported into itself.
    fs::create_directories(tmp.path().toStdString() + "/Alias");
    // `Alias` looks like an installation with a Data folder of its own, but the link leads to
    // `dir`; comparing the path texts would not reveal it.
    fs::create_directory_symlink(dir, tmp.path().toStdString() + "/Alias/Data");
    {
        apptest::TMessageLog errors;
        EXPECT_FALSE(dm.UpgradeDatabase(tmp.path().toStdString() + "/Alias"));
        EXPECT_EQ(errors.Messages,
                  std::vector<std::string>{"Databasen som används kan inte importeras."});
    }
    // `dir` is refused because it is the data folder itself, while the import wants the folder
    // above it.
    for (const auto& m : missing) {
        apptest::TMessageLog errors;
        EXPECT_FALSE(dm.UpgradeDatabase(m.Root));
        EXPECT_EQ(errors.Messages, std::vector<std::string>{m.Message});
    }
    fs::remove(oldData + "Zorvand/Doc.dat");
    // A missing Mail table is skipped, but a missing waybill table refuses the import. Sender.dat
    // is still unreadable here, yet no exception comes, so this check runs before the tables are
    // read.
    apptest::TMessageLog errors;
    EXPECT_FALSE(dm.UpgradeDatabase(oldRoot));
    EXPECT_EQ(errors.Messages, std::vector<std::string>{"Kan inte hitta tabell för zorvander"});
    EXPECT_EQ(Snapshot(dir), current);
}

TEST_F(ImportTest, WindowReportsEachTable) {
    TDM1 dm;
    dm.OpenTables(true);
    TfrmMaintenance w(dm);
    EXPECT_EQ(w.windowTitle(), "Importera annan installation");
    {
        apptest::TMessageLog errors;
        w.edPath->setText(QString::fromStdString(oldRoot + "nothing"));
        w.Start();
        EXPECT_EQ(errors.Messages, std::vector<std::string>{"Kan inte hitta sökvägen"});
    }
    apptest::TMessageLog log(gui::TMsgDlgBtn::mbYes);
    w.edPath->setText(QString::fromStdString(oldRoot));
    w.Start();
    const QString memo = w.memResult->toPlainText();
    EXPECT_TRUE(memo.contains("Importerar Mottagare... Klart. Importerat 250 poster."))
        << memo.toStdString();
    EXPECT_TRUE(memo.startsWith("Importerar Adresser... Klart. Importerat 0 poster.\n"));
    // Ten lines have nine breaks between them: the text does not end in a line feed.
    EXPECT_EQ(memo.count('\n'), 9); // ten tables; Mail has none
    // The module outlives the window here, so a callback left behind could run against a window
    // that is gone.
    EXPECT_FALSE(dm.FEvProgress);
}

} // namespace
