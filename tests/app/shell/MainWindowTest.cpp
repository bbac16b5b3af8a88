// The main window: its layout, start-up and closing, and the template list of the current kind.
#include "app/data/DM1.h"
#include "app/data/frmPathDb.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmTemplates.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialogs.h"
#include "platform/rtl/DateTime.h"
#include "tests/app/AppTestEnv.h"

#include "graphics/controls/QvFMXListView.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using apptest::TTempHome;
using apptest::WriteText;

// Stands in for a document object in these tests: records what the main window asks of it.
class TDocDouble : public TZorvDoc {
public:
    // The base class gets a null pointer and empty arguments, so nothing here may lean on a real
    // view or template. The log is taken by reference and shared by the doubles of one TDocs,
    // which gives a single sequence of calls across document kinds.
    TDocDouble(TZorvDocType kind, std::string dir, std::vector<std::string>& log)
        : TZorvDoc(nullptr, {}, {}), FKind(kind), FDir(std::move(dir)), FLog(log) {}
    TZorvDocType Type_() const override { return FKind; }
    void HandleGetPrintPage(void*, const std::string&, TQvGDIManager*, int) override {}
    void HandleGetPrintLabel(void*, const std::string&, TQvGDIManager*, int) override {}
    void NewDoc() override { FLog.push_back(FDir + " NewDoc"); }
    // Writes no file but reports success, so the main window carries on as after a real save.
    bool Save() override {
        FLog.push_back(FDir + " Save");
        return true;
    }
    // The suffix records the read-only flag: "ro" for a saved document, "rw" for a template that
    // is to be filled in.
    void LoadFromFile(const std::string& f, bool ro) override {
        FLog.push_back(FDir + " Load " + f + (ro ? " ro" : " rw"));
    }
    void Show() override { FLog.push_back(FDir + " Show"); }
    void Hide() override { FLog.push_back(FDir + " Hide"); }
    std::string DocNumber() const override { return {}; }
    std::string DirName() const override { return FDir; }
    std::string UserName() const override { return FDir; }
    void SaveToFilePDF(const std::string& f) override { FLog.push_back(FDir + " Pdf " + f); }
    std::vector<QByteArray> SaveToStreamPDF() override { return {}; }
    void BeforeBrint() override {}
    void HandleSVGAddControl(QObject*) override {}
    void HandleSeekListDblClick() override {}
    void HandleGoodsListDblClick() override {}
    void HandleDangerousListDblClick() override {}

private:
    TZorvDocType FKind;
    std::string FDir;
    // Refers to TDocs::Log, so the TDocs must outlive the window's documents. The tests therefore
    // declare it before the window, as locals are destroyed in reverse order.
    std::vector<std::string>& FLog;
};

// Supplies the main window with document doubles and keeps what they record. Log holds the calls
// in the order they came, and Templates holds what the factory was asked to build.
struct TDocs {
    std::vector<std::string> Log;
    std::vector<std::string> Templates; // template file per kind, in creation order
    TfrmMain::TDocFactory Factory() {
        // Captures this, so the TDocs object must stay where it is for as long as the window may
        // call the factory.
        return [this](TZorvDocType kind, QWidget* view, const std::string& file,
                      const std::string& name) -> std::unique_ptr<TZorvDoc> {
            EXPECT_EQ(view->objectName(), "SVGImage");
            Templates.push_back(file + " " + name);
            // Folder name of the kind, used as the prefix of the log entries. A kind other than
            // waybill or CMR counts as "Eget".
            const char* dir = kind == zdtWaybill ? "Zorvand" : kind == zdtCMR ? "CMR" : "Eget";
            return std::make_unique<TDocDouble>(kind, dir, Log);
        };
    }
};

// Texts of one column from top to bottom, so that content and order can be compared in one step.
QStringList Rows(const TQvFMXListView* list, int column = 0) {
    QStringList rows;
    for (int i = 0; i < list->Rows().Count(); ++i)
        rows << QString::fromStdString(list->Rows()[i]->GetText(column));
    return rows;
}

// Focuses a row and double-clicks it, as the user would.
void DoubleClick(TQvFMXListView* list, int row) {
    // OnDblClick is handed only the list and no row, so the focus has to be set first to tell
    // which row is meant. The row must exist, as the index is not checked here.
    list->SetFocused(list->Rows()[row]);
    list->OnDblClick(list);
}

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

TEST(MainWindow, LayoutMenusAndToolBar) {
    TTempHome home;
    TfrmMain w;
    EXPECT_EQ(w.windowTitle(), "Quenvo Zorvand 5");
    for (const char* name : {"panelLeft", "cbTemplateDefault", "lvTemplates", "lvSaved",
                             "ScrollBox1", "SVGImage", "ToolBar1", "MainMenu"})
        EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(w.findChild<QWidget*>("SVGImage")->size(), QSize(896, 1280));

    QStringList tools;
    // Object names are compared because they do not change with the language. A separator would
    // show up as an empty string and fail the comparison.
    for (QAction* a : w.findChild<QToolBar*>("ToolBar1")->actions())
        tools << a->objectName();
    EXPECT_EQ(tools, QStringList({"acFileClose", "acDocNewWaybill", "acDocNewCMR",
                                  "acDocNewDeliveryNote", "acDocSave", "acDocNew", "acDocPrint",
                                  "acWaybillDangerous", "acDocSendMail"}));
    // Menus and entries carry mnemonics (Alt+A, Alt+D, Alt+H …), each letter once per menu.
    QStringList menus;
    for (QAction* a : w.findChild<QMenuBar*>("MainMenu")->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&Arkiv", "&Dokument", "&Hjälp"}));
    QStringList doc;
    // Separators are kept as "-" so that the grouping of the entries is checked along with their
    // order.
    for (QAction* a : w.findChild<QMenu*>("mnuDocument")->actions())
        doc << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(doc, QStringList({"&Nytt", "-", "&Spara", "Spara som &PDF", "Spa&rade", "-",
                                "Skriv &ut", "-", "&E-post"}));
    for (const char* menu : {"mnuFile", "mnuDocument", "mnuHelp", "mnuDocNew", "mnuMaintenance"}) {
        // A new set for each menu: the same letter may be used in two menus but not twice in one.
        // "&Spara", "Spara som &PDF" and "Spa&rade" give s, p and r, which do not collide.
        QSet<QChar> keys;
        for (QAction* a : w.findChild<QMenu*>(menu)->actions()) {
            if (a->isSeparator()) continue;
            const qsizetype amp = a->text().indexOf('&');
            // Has to stop the test: without an ampersand amp is -1, and amp + 1 would then take
            // the first letter as if it were the mnemonic.
            ASSERT_GE(amp, 0) << a->text().toStdString();
            // Compared in lower case, since Alt+S and Alt+s are the same key to the user.
            EXPECT_FALSE(keys.contains(a->text()[amp + 1].toLower())) << a->text().toStdString();
            keys.insert(a->text()[amp + 1].toLower());
        }
    }
    EXPECT_EQ(w.findChild<QAction*>("acFileClose")->iconText(), "Avsluta"); // tool bar text
    // The layout's theme icons are set: the pictures Qt's theme lookup gives.
    int themed = 0;
    // Works on a machine without an icon theme too: both icons are then null and their empty
    // images compare equal.
    for (QAction* a : w.findChildren<QAction*>()) {
        const QString theme = a->property("themeIcon").toString();
        if (theme.isEmpty()) continue;
        ++themed;
        const QIcon qts = QIcon::fromTheme(theme);
        EXPECT_EQ(a->icon().isNull(), qts.isNull()) << a->objectName().toStdString();
        // Both pictures are brought to the same pixel format first, so that a difference in format
        // alone does not count as a different icon.
        EXPECT_EQ(a->icon().pixmap(20).toImage().convertToFormat(QImage::Format_ARGB32),
                  qts.pixmap(20).toImage().convertToFormat(QImage::Format_ARGB32))
            << a->objectName().toStdString();
    }
    // The loop skips actions without the property, so only this count notices when one has lost
    // its theme icon.
    EXPECT_EQ(themed, 13);

    auto* repair = w.findChild<QAction*>("mnuRepairDb");
    EXPECT_FALSE(repair->isVisible());
    EXPECT_FALSE(repair->isEnabled());
    EXPECT_FALSE(w.findChild<QAction*>("acWaybillDangerous")->isVisible());
    for (QAction* a : w.findChildren<QAction*>()) // no action has a keyboard shortcut
        EXPECT_TRUE(a->shortcuts().isEmpty()) << a->objectName().toStdString();
    // Actions whose windows the program does not have yet are greyed out, and without
    // document objects so are the document actions.
    for (const char* name : {"acDocSaved", "acDocPrint", "acDocSendMail", "acDocNewWaybill",
                             "acDocNew", "acDocSave", "acDocSavePdf"})
        EXPECT_FALSE(w.findChild<QAction*>(name)->isEnabled()) << name;
    // None of these needs a document object. The register entries are on because the first start
    // has created and opened the database.
    for (const char* name :
         {"acFileClose", "acFileUpgrade", "acFileOptions", "acHelpAbout", "acFileSenders",
          "acFileReceivers", "acFileGoods", "acFileAddresses", "acFileLabelSheets"})
        EXPECT_TRUE(w.findChild<QAction*>(name)->isEnabled()) << name;

    auto* saved = w.findChild<TQvFMXListView*>("lvSaved");
    // Stops the test on a wrong count, because the lines below index the columns directly.
    ASSERT_EQ(saved->Columns().Count(), 3);
    EXPECT_EQ(saved->Columns()[0]->Caption(), "Mottagare/Ort");
    EXPECT_TRUE(saved->Columns()[0]->AutoSize());
    EXPECT_EQ(saved->Columns()[1]->Caption(), "Datum");
    EXPECT_EQ(saved->Columns()[1]->Width(), 75);
    // The third column exists but is hidden from the user.
    EXPECT_FALSE(saved->Columns()[2]->Visible());
    EXPECT_TRUE(saved->ShowColumns());
    auto* templates = w.findChild<TQvFMXListView*>("lvTemplates");
    ASSERT_EQ(templates->Columns().Count(), 1);
    EXPECT_EQ(templates->Columns()[0]->Caption(), "Namn");
    EXPECT_EQ(templates->RowHeight(), 24);
}

TEST(MainWindow, FirstStartCreatesASeriesAndClosingWritesTheSettings) {
    // All starts in this test share one home folder, so each window finds what the one before it
    // left behind.
    TTempHome home;
    {
        TfrmMain w;
        // Both are globals set by the window's constructor. On a first start the settings and the
        // data share one folder.
        EXPECT_EQ(ProgSysVarPath, home.DataFolder());
        EXPECT_EQ(ProgDataPath, home.DataFolder());
        for (const char* table :
             {"Receivers.dat", "Labels.dat", "Zorvand/Doc.dat", "CMR/Doc.dat", "Eget/Doc.dat"})
            EXPECT_TRUE(fs::exists(home.DataFolder() + table)) << table;
        ASSERT_NE(DM1, nullptr);
        EXPECT_TRUE(DM1->FIsOpen);
        EXPECT_EQ(DM1->tblLabels.RecordCount(), 5);
        EXPECT_TRUE(w.findChild<QAction*>("acFileReceivers")->isEnabled());
        // The settings are written on closing. The enclosing block then destroys the window before
        // the files are read below.
        w.close();
    }
    // The default 1200 × 1000, reduced to the screen it opens on.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    TMyIniFile sysvar(home.DataFolder() + "SysVar.ini");
    EXPECT_EQ(sysvar.ReadInteger("Window", "Width", 0), std::min(1200, avail.width()));
    EXPECT_LE(sysvar.ReadInteger("Window", "Height", 0), std::min(1000, avail.height()));
    // The height may fall short of the limit by up to 59 pixels, while the width must match
    // exactly. With 800 pixels available the limit is min(1000, 800) = 800, and 741 to 800 is
    // accepted.
    EXPECT_GT(sysvar.ReadInteger("Window", "Height", 0), std::min(1000, avail.height()) - 60);
    // The default "x" tells a key that was never written from one holding "0".
    EXPECT_EQ(sysvar.ReadString("App", "FirstRun", "x"), "0");
    const std::string path =
        TMyIniFile(home.DataFolder() + "ZorvLocal.ini").ReadString("Database", "Path", "");
    EXPECT_EQ(path, home.DataFolder());
    // The closing slash matters because file names are appended to the folder directly, as in
    // DataFolder() + "SysVar.ini".
    EXPECT_EQ(path.back(), '/');

    TMyIniFile zorvand(home.DataFolder() + "Zorvand.ini");
    const int first = zorvand.ReadInteger("Nummerserie", "Första", 0);
    EXPECT_GE(first, 100000000);
    // A new series starts on a whole ten thousand of at least nine digits. A start of 123450000,
    // for example, would pass, and the current number would then have to be 123450001.
    EXPECT_EQ(first % 10000, 0);
    EXPECT_EQ(zorvand.ReadInteger("Nummerserie", "Nuvarande", 0), first + 1);

    // A second start finds SysVar.ini and keeps the series and the stored geometry.
    WriteText(home.DataFolder() + "SysVar.ini",
              "[Window]\nLeft=10\nTop=20\nWidth=500\nHeight=400\n");
    {
        TfrmMain w;
        // The window is never shown here, so the constructor alone must have applied the stored
        // geometry.
        EXPECT_EQ(w.size(), QSize(500, 400));
        EXPECT_EQ(w.pos(), QPoint(10, 20));
    }
    // A stored size larger than the screen is reduced and the window kept on the screen.
    WriteText(home.DataFolder() + "SysVar.ini",
              "[Window]\nLeft=3000\nTop=-50\nWidth=5000\nHeight=4000\n");
    {
        TfrmMain w;
        // Left=3000 and Top=-50 lie outside and 5000 × 4000 is too large, so both position and
        // size must have been corrected. As the width becomes the whole available width, the
        // window can only fit at the left edge of that area.
        EXPECT_TRUE(avail.contains(QRect(w.pos(), w.size()))) << w.x() << "," << w.y();
        EXPECT_EQ(w.width(), avail.width());
    }
    // Two more starts have run since the number was read, and neither may have drawn a new series.
    EXPECT_EQ(TMyIniFile(home.DataFolder() + "Zorvand.ini").ReadInteger("Nummerserie", "Första", 0),
              first);
}

TEST(MainWindow, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowCloses) {
    TTempHome home;
    apptest::TMessageLog log;
    const std::vector<std::string>& errors = log.Messages;
    {
        TfrmMain w;
        // Shown so that the isVisible() check after closing means something; a window never shown
        // would pass it anyway.
        w.show();
        // The data folder became a file: no settings file can be written there.
        fs::remove_all(home.DataFolder());
        // DataFolder() ends in a slash, which is cut off to get the folder's own name for the
        // file. A path leading through a plain file cannot be opened by any user, whereas access
        // rights would not stop root.
        WriteText(home.DataFolder().substr(0, home.DataFolder().size() - 1), "x");
        // The failed writing must not keep the window open: close() returns false if the window
        // refuses.
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.isVisible());
    }
    log.Restore();
    // Exactly one message is accepted, so a failure that is reported once per settings file would
    // not pass. The assertion also guards errors[0] below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ZorvLocal.ini"), std::string::npos) << errors[0];
}

TEST(MainWindow, WithoutADatabaseTheWindowOpensWithItsDatabaseActionsOff) {
    TTempHome home;
    // The data folder cannot be created: its parent is a file.
    WriteText(home.Path() + "fil", "x");
    // The configured folder is "fil/db" below the temporary home. As "fil" is a plain file,
    // creating the folder fails whatever rights the user has.
    WriteText(home.DataFolder() + "ZorvLocal.ini", "[Database]\nPath=" + home.Path() + "fil/db\n");
    apptest::TMessageLog log(gui::TMsgDlgBtn::mbNo);
    std::vector<std::string>& errors = log.Messages;
    // Every database-folder dialog is cancelled.
    int asked = 0;
    // The dialogs open inside the window's constructor, which does not return until they are
    // closed. Only a timer started beforehand gets a turn in their event loop; without it the test
    // would hang.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<TfrmPathDb*>(QApplication::activeModalWidget())) {
            ++asked;
            dlg->reject();
        }
    });
    cancel.start(20);
    {
        TDocs docs;
        TfrmMain w(docs.Factory());
        cancel.stop();
        EXPECT_GE(asked, 2); // while the folder is missing, and while no database opens
        EXPECT_FALSE(DM1->FIsOpen);
        // A factory was passed, so the null document comes from the closed database and not from a
        // window without document objects.
        EXPECT_EQ(w.CurrDoc(), nullptr);
        for (const char* name : {"acDocNewWaybill", "acDocNew", "acFileReceivers", "acDocSendMail"})
            EXPECT_FALSE(w.findChild<QAction*>(name)->isEnabled()) << name;
        EXPECT_TRUE(w.findChild<QAction*>("acFileClose")->isEnabled());
        // The standard library's own error texts for file operations typically contain this word,
        // for example "filesystem error: cannot create directory".
        for (const std::string& e : errors) // no raw system text reaches the user
            EXPECT_EQ(e.find("filesystem"), std::string::npos) << e;
        errors.clear();
    }
    log.Restore();
}

// A damaged Receivers.dat is named and its repair offered; declining (and cancelling the
// folder dialog) opens no database but changes nothing; accepting repairs it. The intact
// Sender.dat and the number series stay as they were all along.
TEST(MainWindow, DamagedRegisterTableOffersRepairAndKeepsTheRest) {
    TTempHome home;
    const std::string data = home.DataFolder();
    {
        TfrmMain w;
        // DM1 is the global data module the window has opened, so the record lands in the table
        // files of this home. Insert, field values and Post must come in this order, since only
        // Post stores the record.
        DM1->tblSenders.Insert();
        DM1->tblSenders.FieldByName("Name").SetAsString("Kvist & Co");
        DM1->tblSenders.Post();
        w.close();
    }
    // Copies taken after the window is gone, when its closing has finished writing. The later
    // starts are compared with them byte for byte.
    const std::string series = apptest::ReadText(data + "Zorvand.ini");
    const std::string sender = apptest::ReadText(data + "Sender.dat");
    // Makes sure the copy really holds a current number; otherwise two empty texts could compare
    // equal below.
    ASSERT_NE(series.find("Nuvarande="), std::string::npos);
    WriteText(data + "Receivers.dat", "Namn;Adress\nKvist;Storgatan 1\n");

    // Counts over both starts below: one dialog after the repair is declined, and no further one
    // when it is accepted.
    int asked = 0;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<TfrmPathDb*>(QApplication::activeModalWidget())) {
            ++asked;
            dlg->reject();
        }
    });
    cancel.start(20);
    {
        // Must exist before the window, because the question about the repair is asked while the
        // constructor runs.
        apptest::TMessageLog no(gui::TMsgDlgBtn::mbNo);
        TfrmMain w;
        EXPECT_FALSE(DM1->FIsOpen);
        EXPECT_FALSE(w.findChild<QAction*>("acFileSenders")->isEnabled());
        ASSERT_FALSE(no.Messages.empty());
        // The message has to give both the register's name for the user and the full path of the
        // damaged file.
        EXPECT_NE(no.Messages[0].find("Mottagare (" + data + "Receivers.dat)"), std::string::npos)
            << no.Messages[0];
        EXPECT_NE(no.Messages[0].find("Reparera databasen?"), std::string::npos);
        w.close();
    }
    EXPECT_EQ(asked, 1);
    // Declining must leave all three files exactly as they were, the damaged one included, so that
    // a later start can offer the repair again.
    EXPECT_EQ(apptest::ReadText(data + "Receivers.dat"), "Namn;Adress\nKvist;Storgatan 1\n");
    EXPECT_EQ(apptest::ReadText(data + "Sender.dat"), sender);
    EXPECT_EQ(apptest::ReadText(data + "Zorvand.ini"), series);
    {
        apptest::TMessageLog yes(gui::TMsgDlgBtn::mbYes);
        TfrmMain w;
        ASSERT_TRUE(DM1->FIsOpen);
        EXPECT_TRUE(w.findChild<QAction*>("acFileSenders")->isEnabled());
        // The register holds a single sender, so the record that is current after opening must be
        // this one.
        EXPECT_EQ(DM1->tblSenders.FieldByName("Name").AsString(), "Kvist & Co");
        // The repaired register starts empty. Its old content is not lost but kept beside it under
        // the added ending ".skadad", as checked below.
        EXPECT_TRUE(DM1->tblReceivers.IsEmpty());
    }
    cancel.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(apptest::ReadText(data + "Receivers.dat.skadad"), "Namn;Adress\nKvist;Storgatan 1\n");
    EXPECT_EQ(apptest::ReadText(data + "Zorvand.ini"), series);
}

// SysVar.ini missing (a session that did not close normally, or the file deleted) does not
// replace the number series that Zorvand.ini holds.
TEST(MainWindow, MissingSysVarKeepsTheNumberSeries) {
    TTempHome home;
    const std::string data = home.DataFolder();
    { TfrmMain w; }
    const std::string series = apptest::ReadText(data + "Zorvand.ini");
    const int current = TMyIniFile(data + "Zorvand.ini").ReadInteger("Nummerserie", "Nuvarande", 0);
    // Guards the comparison that follows: a series starts at 100000000 or higher and its current
    // number is one more, so an existing series passes and the default 0 does not.
    ASSERT_GT(current, 100000000);
    // Removing a file that does not exist is no error, so this works whether or not the unclosed
    // window has written it.
    fs::remove(data + "SysVar.ini");
    { TfrmMain w; }
    EXPECT_EQ(apptest::ReadText(data + "Zorvand.ini"), series);
    // A Zorvand.ini without a series gets one.
    WriteText(data + "Zorvand.ini", "[General]\nZoom=90\n");
    fs::remove(data + "SysVar.ini");
    { TfrmMain w; }
    TMyIniFile zorvand(data + "Zorvand.ini");
    EXPECT_GT(zorvand.ReadInteger("Nummerserie", "Nuvarande", 0), 100000000);
    // The series must be added to the existing file: a file written anew would have lost the zoom
    // of 90.
    EXPECT_EQ(zorvand.ReadInteger("General", "Zoom", 0), 90);
}

// Settings files that cannot be read (here folders in their place: root reads any file) are
// named, start-up goes on with the defaults, and closing leaves them as they are.
TEST(MainWindow, UnreadableSettingsAreNamedAndStartUpGoesOn) {
    // Each file gets a home of its own, so the damage done in one round cannot affect the other.
    for (const char* file : {"SysVar.ini", "ZorvLocal.ini"}) {
        TTempHome home;
        const std::string data = home.DataFolder();
        { TfrmMain w; }
        fs::remove(data + file);
        // Writing below the file's name makes a folder of that name, which cannot be read as a
        // file. The file inside shows afterwards whether the folder was replaced or emptied.
        WriteText(data + file + "/inside", "x");
        apptest::TMessageLog log;
        {
            TfrmMain w;
            w.show();
            // Holds for both files: even when the one naming the data folder cannot be read, the
            // default folder still leads to a database.
            EXPECT_TRUE(DM1->FIsOpen) << file;
            EXPECT_TRUE(w.close());
        }
        log.Restore();
        // The count covers start-up and closing together, so closing may not complain a second
        // time about the same file.
        ASSERT_EQ(log.Messages.size(), 1u) << file;
        EXPECT_EQ(log.Messages[0], "Kan inte läsa inställningsfilen \"" + data + file +
                                       "\". Standardvärden används.");
        EXPECT_TRUE(fs::is_directory(data + file));
        EXPECT_EQ(apptest::ReadText(data + file + "/inside"), "x");
    }
}

// ZorvLocal.ini names a data folder on a share that is not mounted: the program asks for the
// folder and, when the user cancels, creates nothing there and opens no database.
TEST(MainWindow, AMissingConfiguredDataFolderIsAskedForNotCreated) {
    TTempHome home;
    // Placed below the temporary home, so that the test can check that nothing was created without
    // touching a real mount point.
    const std::string share = home.Path() + "mnt/server/frakt/Data/";
    WriteText(home.DataFolder() + "ZorvLocal.ini", "[Database]\nPath=" + share + "\n");
    apptest::TMessageLog log(gui::TMsgDlgBtn::mbNo);
    int asked = 0;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<TfrmPathDb*>(QApplication::activeModalWidget())) {
            ++asked;
            // The dialog must come up with the configured path filled in, so that the user sees
            // which folder could not be found.
            EXPECT_EQ(dlg->findChild<QLineEdit*>("edPathDb")->text().toStdString(), share);
            // isVisibleTo asks whether the label would show along with its dialog, so the answer
            // does not depend on the state of the dialog itself.
            EXPECT_TRUE(dlg->findChild<QLabel*>("lblTxtCanNotFind")->isVisibleTo(dlg));
            dlg->reject();
        }
    });
    cancel.start(20);
    {
        TfrmMain w;
        cancel.stop();
        EXPECT_GE(asked, 1);
        EXPECT_FALSE(DM1->FIsOpen);
        EXPECT_FALSE(w.findChild<QAction*>("acFileReceivers")->isEnabled());
        w.close();
    }
    // The dialog already tells the user what is wrong, so no message box is expected. Each one
    // that came is reported with its own text.
    for (const std::string& m : log.Messages)
        ADD_FAILURE() << m;
    // Checks the topmost folder of the path, so that a partly created path is noticed as well.
    EXPECT_FALSE(fs::exists(home.Path() + "mnt"));
    // The setting is kept: the share may be mounted next time.
    EXPECT_EQ(TMyIniFile(home.DataFolder() + "ZorvLocal.ini").ReadString("Database", "Path", ""),
              share);
}

TEST(MainWindow, DeliveryNoteTemplateFromUserDocFallsBackWhenMissing) {
    TTempHome home;
    const std::string data = home.DataFolder();
    WriteText(data + "UserDoc.ini", "[Doc]\nFilename=/any/where/Egen.svg\n");
    {
        TDocs docs;
        TfrmMain w(docs.Factory());
        // The constructor builds all three documents in the order waybill, CMR, delivery note. The
        // assertion guards the indexes below.
        ASSERT_EQ(docs.Templates.size(), 3u);
        EXPECT_EQ(docs.Templates[0], data + "QvWaybill.svg Waybill");
        EXPECT_EQ(docs.Templates[1], data + "QvCMR.svg CMR");
        // Only the bare name "Egen.svg" is looked up in the data folder. It is not there yet, so
        // the standard template is taken instead.
        EXPECT_EQ(docs.Templates[2], data + "QvDeliveryNote.svg DeliveryNote");
    }
    WriteText(data + "Egen.svg", "<svg/>");
    {
        TDocs docs;
        TfrmMain w(docs.Factory());
        // The same setting now finds its file: "/any/where/Egen.svg" is cut to "Egen.svg" and
        // joined to the data folder.
        EXPECT_EQ(docs.Templates[2], data + "Egen.svg DeliveryNote");
    }
    // A folder part written by the Windows program goes as well.
    WriteText(data + "UserDoc.ini", "[Doc]\nFilename=C:\\Quenvo\\Data\\Egen.svg\n");
    TDocs docs;
    TfrmMain w(docs.Factory());
    // Outside Windows a backslash is an ordinary character in a file name, so std::filesystem
    // alone would keep the whole "C:\Quenvo\Data\Egen.svg". The backslashes have to be treated as
    // separators too.
    EXPECT_EQ(docs.Templates[2], data + "Egen.svg DeliveryNote");
}

TEST(MainWindow, TemplateListsOfAKind) {
    TTempHome home;
    const std::string kind = home.DataFolder() + "CMR/";
    for (const char* f : {"beta.tpl", "Alfa.tpl", "gamma.tpl", "notes.txt"})
        WriteText(kind + f, "x");
    // A folder with the right ending: it must not be listed, just as "notes.txt" must not.
    fs::create_directories(kind + "sub.tpl");
    WriteText(home.DataFolder() + "SysVar.ini", "[DefTemplate]\nCMR=ALFA\nWaybill=borta\n");

    TDocs docs;
    TfrmMain w(docs.Factory());
    auto* list = w.findChild<TQvFMXListView*>("lvTemplates");
    auto* combo = w.findChild<QComboBox*>("cbTemplateDefault");

    w.FillTemplates(zdtCMR);
    EXPECT_EQ(Rows(list), QStringList({"Alfa", "beta", "gamma"}));
    QStringList items = Items(combo);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], "[Ingen]");
    // Only the place of "[Ingen]" is fixed. The other names are sorted here before comparing, so
    // their order in the box is left open.
    items.removeFirst();
    items.sort(Qt::CaseInsensitive);
    EXPECT_EQ(items, QStringList({"Alfa", "beta", "gamma"}));
    EXPECT_EQ(combo->currentText(), "Alfa"); // stored as ALFA

    w.FillTemplates(zdtWaybill); // no folder, and a default that does not exist
    EXPECT_EQ(list->Rows().Count(), 0);
    EXPECT_EQ(Items(combo), QStringList({"[Ingen]"}));
    // The default "borta" has no file, so the box falls back to "[Ingen]". The stored default
    // itself stays, as the next line checks.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(w.DefTemplate(zdtWaybill), "borta");

    // An unknown kind has no folder and no default, and must still leave a box with its "[Ingen]"
    // entry.
    w.FillTemplates(zdtUnknown);
    EXPECT_EQ(Items(combo), QStringList({"[Ingen]"}));
}

TEST(MainWindow, LastKindDecidesWhichDocumentStarts) {
    const struct {
        const char* last;
        int expected; // zdtUnknown: no document
    } cases[] = {{"", zdtWaybill},
                 {"2", zdtCMR},
                 {"3", zdtDeliveryNote},
                 {"0", zdtUnknown},
                 {"4", zdtUnknown}};
    for (const auto& c : cases) {
        TTempHome home;
        // An empty value counts as no choice and starts the waybill, while "0" and "4" name no
        // kind and start nothing.
        WriteText(home.DataFolder() + "SysVar.ini", std::string("[Doc]\nLast=") + c.last + "\n");
        TDocs docs;
        TfrmMain w(docs.Factory());
        const int shown = w.CurrDoc() ? w.CurrDoc()->Type_() : zdtUnknown;
        EXPECT_EQ(shown, c.expected) << c.last;
        w.close(); // with no document, [Doc] Last keeps its value
        // With "" the waybill is shown and "1" is written on closing. With "4" nothing is shown
        // and "4" must still be there afterwards.
        EXPECT_EQ(TMyIniFile(home.DataFolder() + "SysVar.ini").ReadString("Doc", "Last", ""),
                  c.expected == zdtUnknown ? c.last : std::to_string(c.expected));
    }
}

TEST(MainWindow, ShowDocSwitchesKindAndLoadsTheDefaultTemplate) {
    TTempHome home;
    WriteText(home.DataFolder() + "SysVar.ini",
              "[Doc]\nLast=2\n[DefTemplate]\nCMR=Alfa\nWaybill=../../Beta\n");
    WriteText(home.DataFolder() + "CMR/Alfa.tpl", "x");
    TDocs docs;
    TfrmMain w(docs.Factory());
    ASSERT_NE(w.CurrDoc(), nullptr);
    EXPECT_EQ(w.CurrDoc()->Type_(), zdtCMR);
    const std::string tpl = home.DataFolder() + "CMR/Alfa.tpl";
    // The complete log after construction: the document is shown before its template is loaded,
    // and no NewDoc comes in between.
    EXPECT_EQ(docs.Log, (std::vector<std::string>{"CMR Show", "CMR Load " + tpl + " rw"}));

    // Double-clicking a template loads it editable; choosing "[Ingen]" clears the default.
    DoubleClick(w.findChild<TQvFMXListView*>("lvTemplates"), 0);
    EXPECT_EQ(docs.Log.back(), "CMR Load " + tpl + " rw");
    auto* combo = w.findChild<QComboBox*>("cbTemplateDefault");
    // Emitted by hand, since QComboBox sends activated only when the user picks an entry, not when
    // code changes the index. Index 0 is "[Ingen]" and 1 the first template.
    emit combo->activated(0);
    EXPECT_EQ(w.DefTemplate(zdtCMR), "");
    emit combo->activated(1);
    EXPECT_EQ(w.DefTemplate(zdtCMR), "Alfa");

    // A document that saved a template has the list refilled.
    WriteText(home.DataFolder() + "CMR/Ny mall.tpl", "x");
    w.CurrDoc()->OnTemplateListChanged(w.CurrDoc());
    EXPECT_EQ(Rows(w.findChild<TQvFMXListView*>("lvTemplates")), QStringList({"Alfa", "Ny mall"}));
    // and saves its templates through the templates window.
    ASSERT_TRUE(w.CurrDoc()->OnChooseTemplateFile);
    bool shown = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<TfrmTemplates*>(QApplication::activeModalWidget())) {
            shown = true;
            dlg->reject();
        }
    });
    cancel.start(20);
    // Blocks until the templates window is closed, which the timer does. Cancelling gives an empty
    // name, meaning that no file was chosen.
    EXPECT_EQ(w.CurrDoc()->OnChooseTemplateFile(&w, home.DataFolder() + "CMR/"), "");
    cancel.stop();
    EXPECT_TRUE(shown);

    docs.Log.clear();
    w.findChild<QAction*>("acDocNewWaybill")->trigger();
    // The old document is hidden before the new one is shown, and the default template comes last.
    // The stored "../../Beta" loses its folder part and becomes "Beta.tpl" in the kind's own
    // folder.
    EXPECT_EQ(docs.Log, (std::vector<std::string>{"CMR Hide", "Zorvand Show",
                                                  "Zorvand Load " + home.DataFolder() +
                                                      "Zorvand/Beta.tpl rw"}));
    w.findChild<QAction*>("acDocNew")->trigger();
    EXPECT_EQ(docs.Log.back(), "Zorvand NewDoc");

    // Clicking the "Nytt" entry of the "Dokument" menu itself also starts a new document.
    docs.Log.clear();
    auto* menu = w.findChild<QMenu*>("mnuDocument");
    menu->popup(QPoint(0, 0));
    // The menu has been popped up first, so that its entries are laid out and this one has a
    // position to click.
    const QPoint entry =
        menu->actionGeometry(w.findChild<QMenu*>("mnuDocNew")->menuAction()).center();
    // Only the release is sent. An entry with a submenu does not normally trigger an action in Qt,
    // so the new document must come from handling this event.
    QTest::mouseRelease(menu, Qt::LeftButton, {}, entry);
    EXPECT_EQ(docs.Log, (std::vector<std::string>{"Zorvand NewDoc"}));
    EXPECT_FALSE(menu->isVisible());

    w.close();
    TMyIniFile sysvar(home.DataFolder() + "SysVar.ini");
    // The kind was switched from CMR (2) to waybill (1) during the session, and it is the last one
    // that is stored.
    EXPECT_EQ(sysvar.ReadInteger("Doc", "Last", 0), 1);
    EXPECT_EQ(sysvar.ReadString("DefTemplate", "CMR", ""), "Alfa");
}

TEST(MainWindow, SavedListShowsTheNewestFirstAndOpensReadOnly) {
    TTempHome home;
    WriteText(home.DataFolder() + "SysVar.ini", "[Doc]\nLast=2\n");
    TDocs docs;
    TfrmMain w(docs.Factory());
    ASSERT_NE(DM1, nullptr);
    ASSERT_TRUE(DM1->FIsOpen);
    db::TTable& cmr = DM1->tblCMR;
    // Both records get the same date, so the date cannot decide their order in the list; the one
    // added last must come first.
    for (const char* name : {"Äldst, Umeå", "Nyast, Lund"}) {
        cmr.Insert();
        cmr.FieldByName("Name").SetAsString(name);
        cmr.FieldByName("Date").SetAsDateTime(rtl::EncodeDate(2024, 3, 5));
        cmr.FieldByName("Filename").SetAsString(std::string("../") + name + ".xml");
        cmr.Post();
    }
    w.findChild<QAction*>("acDocSave")->trigger(); // saving refills the list
    EXPECT_EQ(docs.Log.back(), "CMR Save");
    auto* saved = w.findChild<TQvFMXListView*>("lvSaved");
    EXPECT_EQ(Rows(saved), QStringList({"Nyast, Lund", "Äldst, Umeå"}));
    // The expected text is formatted with the user's own settings, so the check does not depend on
    // the date format of the machine.
    EXPECT_EQ(Rows(saved, 1)[0],
              QString::fromStdString(rtl::FormatDateTime("ddddd", rtl::EncodeDate(2024, 3, 5),
                                                         rtl::TFormatSettings::User())));

    // Only the bare file name of the record is joined to the kind folder.
    DoubleClick(saved, 1);
    // The stored "../Äldst, Umeå.xml" has lost its "../", and the "ro" shows that a saved document
    // opens read-only.
    EXPECT_EQ(docs.Log.back(), "CMR Load " + home.DataFolder() + "CMR/Äldst, Umeå.xml ro");

    // A record whose file name is no file name opens nothing.
    cmr.Insert();
    cmr.FieldByName("Name").SetAsString("Trasig");
    cmr.FieldByName("Filename").SetAsString("..");
    cmr.Post();
    w.findChild<QAction*>("acDocSave")->trigger();
    // The record added last is on top although it has no date. The assertion makes sure that the
    // double-click hits this one.
    ASSERT_EQ(Rows(saved)[0], "Trasig");
    DoubleClick(saved, 0);
    // The entry left by the saving above is still the last one, so the double-click has asked for
    // no loading.
    EXPECT_EQ(docs.Log.back(), "CMR Save");

    // A failed reading of the table is reported and leaves the list able to repaint.
    cmr.Last();
    // Leaves a change pending in the window's own table object, which the next refill of the list
    // runs into.
    cmr.Edit();
    cmr.FieldByName("Name").SetAsString("Ändrad");
    db::TTable other; // another instance deletes the record being edited
    other.SetDirectory(home.DataFolder() + "CMR/");
    other.SetTableName("Doc");
    other.Open();
    // The last record is the very one being edited above. Deleting it through a second table
    // object takes it away without the first one knowing.
    other.Last();
    other.Delete();
    apptest::TMessageLog log;
    w.findChild<QAction*>("acDocSave")->trigger();
    log.Restore();
    EXPECT_EQ(log.Messages.size(), 1u);
    // Filling the list suspends its repainting, and this must be lifted again even when the
    // reading fails half-way.
    EXPECT_FALSE(saved->IsUpdating());
    // Drops the pending change, whose record no longer exists, before the window and its tables
    // are closed.
    cmr.Cancel();
}

// The chosen name gets ".pdf" when it has no extension: the file must open as a PDF.
TEST(MainWindow, SavePdfUsesThePdfFilterAndTheChosenName) {
    TTempHome home;
    TDocs docs;
    TfrmMain w(docs.Factory());
    gui::TFileDialogRequest seen;
    gui::SetFileDialogHook([&](const gui::TFileDialogRequest& r) {
        // Copied, because the request is only lent to the hook for the call while the checks come
        // after it.
        seen = r;
        return std::string("/tmp/ut");
    });
    w.findChild<QAction*>("acDocSavePdf")->trigger();
    // Taken out before the test ends, since the hook refers to the local variable seen.
    gui::SetFileDialogHook({});
    EXPECT_EQ(seen.Filter, "PDF|*.pdf|Alla filer|*.*");
    // No last kind is stored, so the waybill is the current document. The double only records the
    // name, so no file is written to /tmp.
    EXPECT_EQ(docs.Log.back(), "Zorvand Pdf /tmp/ut.pdf");
}

} // namespace
