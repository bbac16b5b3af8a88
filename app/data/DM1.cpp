// The data module.
#include "app/data/DM1.h"

#include "app/common/AppHelpers.h"

#include "app/common/FreightLang.h"
#include "app/common/ZorvFile.h"
#include "app/data/TableDefs.h"
#include "app/data/frmPathDb.h"
#include "app/settings/SysVar.h"
#include "platform/db/DbError.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/XmlDoc.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

// Looks after the database, a data folder with tables of its own and three kind folders: creates,
// opens, checks and repairs it, imports an older one, and carries records between tables and form
// controls. OpenTables finds the folder, asks for one when needed, opens through OpenSound and
// offers a repair when that fails. The module's table objects are shared by these steps, so
// CreateDatabase, RepairDatabase and the import's swap call CloseAll before they touch the files.
// Old files are renamed aside rather than deleted, and an import is built in a staging folder
// before it takes the database's place.
const TDefaultLabel DefaultLabels[5] = {
    {"130x100x2", 13, 10, 21, 29.7, 1, 1.5, 1, 1, 1, 2},
    {"En etikett per ark", 16, 10, 16.4, 10.4, 1, 1, 0.1, 0.1, 1, 1},
    {"66x34x24", 6.6, 3.4, 21, 29.7, 0, 0, 0.4, 0.65, 3, 8},
    {"STE x 2", 10, 15.2, 21, 29.7, 0.05, 1, 0.32, 1, 2, 1},
    {"STE_A4", 9.5, 28, 21, 29.7, 0.5, 1, 0, 0, 2, 1},
};

namespace {

// These are names on disk. The literals "Zorvand/", "CMR/" and "Eget/" further down have to match
// them, or tables would be created in one folder and looked for in another.
const char* const KindFolders[] = {"Zorvand", "CMR", "Eget"};
// Base names of the tables that lie directly in the data folder. DataFolderFiles derives from them
// what is moved aside, so a table missing here would stay behind when a new database is created.
const char* const DataTables[] = {"Addresses", "ItemGroups", "Items", "Labels",
                                  "Mail",      "Receivers",  "Sender"};
// Settings files of a database; ZorvLocal.ini (where the database is) stays.
const char* const SettingsFiles[] = {"SysVar.ini",  "Zorvand.ini",       "CMR.ini",
                                     "UserDoc.ini", "Labels.ini",        "PrintSettings.ini",
                                     "Zorvand.che", "CMR_Languages.xls", "CMRLanguages.xlsx"};

// Every table object of the module with the name its register has for the user.
struct TTableInfo {
    // A pointer to member, so that one constant list serves whichever module object uses it:
    // this->*info.Table is that object's own table.
    db::TTable TDM1::*Table;
    const char* Sve;
    const char* Eng;
    const char* Sub; // kind folder in the data folder, "" for the data folder itself
};
// Three of these tables are named Doc on disk, and only Sub tells their files apart. The list
// drives DatabaseContents, FindDamagedTables and RepairDatabase, so a table left out is neither
// shown, checked nor repaired.
const TTableInfo Tables[] = {
    {&TDM1::tblReceivers, "Mottagare", "Receivers", ""},
    {&TDM1::tblItems, "Gods", "Goods", ""},
    {&TDM1::tblItemGroups, "Godsgrupper", "Goods groups", ""},
    {&TDM1::tblLabels, "Etikettark", "Label sheets", ""},
    {&TDM1::tblMail, "Skickad e-post", "Sent e-mail", ""},
    {&TDM1::tblAddresses, "Adresser", "Addresses", ""},
    {&TDM1::tblSenders, "Avsändare", "Senders", ""},
    {&TDM1::tblWaybill, "Sparade fraktsedlar", "Saved waybills", "Zorvand/"},
    {&TDM1::tblWaybillDan, "Farligt gods", "Dangerous goods", "Zorvand/"},
    {&TDM1::tblCMR, "Sparade CMR", "Saved CMR notes", "CMR/"},
    {&TDM1::tblDeliveryNote, "Sparade följesedlar", "Saved delivery notes", "Eget/"},
};

std::string Shown(const TTableInfo& info) {
    return LangText(info.Sve, info.Eng);
}

// `wanted`, or with " 2", " 3" … added when that name is taken.
std::string FreeName(const std::string& wanted) {
    // symlink_status looks at a link itself, so a link whose target is gone still counts as taken.
    // With "a" and "a 2" present the result is "a 3". The name is found but not reserved.
    std::error_code ec;
    std::string name = wanted;
    for (int i = 2; fs::exists(fs::symlink_status(name, ec)); ++i)
        name = wanted + " " + std::to_string(i);
    return name;
}

// Renames a file or folder; a failure throws a message for the user naming both places.
void MoveTo(const fs::path& from, const fs::path& to) {
    // fs::rename replaces a file that already stands at the target, so the place has to be free
    // beforehand if its content matters. Source and target must lie on the same file system.
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw rtl::Exception(LangText("Kan inte flytta \"", "Cannot move \"") + from.string() +
                             LangText("\" till \"", "\" to \"") + to.string() + "\".");
}

// Creates a folder with its parents; a failure throws a message for the user naming it.
void MakeFolder(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw rtl::Exception(LangText("Kan inte skapa mappen \"", "Cannot create the folder \"") +
                             dir + "\": " + gui::SystemErrorText(ec.value()) + ".");
}

std::string Folder(const std::string& folder) {
    // The trailing delimiter lets callers append names directly, as in dir + "Zorvand/". An empty
    // path is refused, since such names would otherwise be built without any folder in front.
    if (folder.empty())
        throw db::EDatabaseError(LangText("Ingen datamapp angiven", "No data folder given"));
    return rtl::IncludeTrailingPathDelimiter(folder);
}

// Ignoring case lets "doc.dat" find "Doc.dat" on file systems where these are two different names.
bool HasFile(const std::string& folder, const char* name) {
    return !rtl::FindFileIgnoreCase(folder, name).empty();
}

// Entries of `folder` (files or folders) for which `doomed` (given the lower-case name) holds.
template <class P> std::vector<fs::path> Entries(const std::string& folder, P doomed) {
    std::error_code ec;
    std::vector<fs::path> found;
    // A missing or unreadable folder gives an empty list instead of an exception. The hits are
    // gathered first and handled by the callers afterwards, so nothing is renamed while the
    // directory is being read.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (doomed(rtl::LowerCase(it->path().filename().string()))) found.push_back(it->path());
    return found;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Days since 1899-12-30 and back.
QDateTime ToQDateTime(double dt) {
    // floor keeps the time part from going negative before the epoch: -1.25 becomes day -2 plus
    // 0.75, which is 1899-12-28 18:00. Casting towards zero would give day -1 and a negative time.
    double days = std::floor(dt);
    qint64 ms = std::llround((dt - days) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0))
        .addMSecs(ms);
}

// The counterpart of ToQDateTime: 1900-01-01 06:00 gives 2 + 21600000 / 86400000 = 2.25. Anything
// finer than a millisecond is not kept.
double FromQDateTime(const QDateTime& t) {
    double days = static_cast<double>(QDate(1899, 12, 30).daysTo(t.date()));
    return days + t.time().msecsSinceStartOfDay() / 86400000.0;
}

// The default label sheets into an open Labels table, in one transaction.
void InsertDefaultLabels(db::TTable& labels) {
    // All or nothing matters here because OpenAll adds the sheets only to an empty table: one left
    // with two of the five would not be completed at a later start.
    labels.StartTransaction();
    try {
        for (const TDefaultLabel& l : DefaultLabels) {
            labels.Insert();
            labels.FieldByName("Name").SetAsString(l.Name);
            const std::pair<const char*, double> sizes[] = {
                {"Width", l.Width},           {"Height", l.Height},
                {"PaperWidth", l.PaperWidth}, {"PaperHeight", l.PaperHeight},
                {"ColDist", l.ColDist},       {"RowDist", l.RowDist},
                {"XOffs", l.XOffs},           {"YOffs", l.YOffs}};
            for (auto& [name, v] : sizes)
                labels.FieldByName(name).SetAsFloat(v);
            labels.FieldByName("ColCount").SetAsInteger(l.ColCount);
            labels.FieldByName("RowCount").SetAsInteger(l.RowCount);
            labels.Post();
        }
        labels.Commit();
    } catch (...) {
        labels.Rollback();
        throw;
    }
}

} // namespace

TDM1::TDM1(const std::string& dataPath) {
    // Folder throws on an empty path, so a module built without one simply keeps its paths empty;
    // OpenTables then asks for a folder.
    if (!dataPath.empty()) SetDataPath(dataPath);
    tblReceivers.SetTableName("Receivers");
    tblItems.SetTableName("Items");
    tblItemGroups.SetTableName("ItemGroups");
    tblLabels.SetTableName("Labels");
    tblMail.SetTableName("Mail");
    tblAddresses.SetTableName("Addresses");
    tblSenders.SetTableName("Sender");
    // The three tables named Doc differ only by directory. SetTableFolders has to run before they
    // are opened.
    tblWaybill.SetTableName("Doc");
    tblWaybillDan.SetTableName("Dangerous");
    tblCMR.SetTableName("Doc");
    tblDeliveryNote.SetTableName("Doc");
}

TDM1::~TDM1() {
    CloseAll();
}

void TDM1::SetDataPath(const std::string& path) {
    // Folder throws before either assignment, so an empty path leaves both earlier values in
    // place.
    ProgDocPath = ProgDataPath = Folder(path);
}

// Adds what a database folder lacks and leaves existing tables alone. Receivers.dat stands for all
// the tables of the data folder: where it exists, none of the others there is created. The files
// that alsoNew puts in the set go in place in the same commit as the tables.
bool TDM1::VerifyDatabase(const std::string& folder,
                          const std::function<void(rtl::TNewFileSet&)>& alsoNew,
                          bool defaultLabels) {
    const std::string dir = Folder(folder);
    MakeFolder(dir);
    rtl::TNewFileSet files; // the new tables go in place together, with one sync
    if (!HasFile(dir, "Receivers.dat"))
        CreateTablesData(dir, &files,
                         defaultLabels ? InsertDefaultLabels : std::function<void(db::TTable&)>());
    for (const char* kind : KindFolders)
        MakeFolder(dir + kind);
    if (!HasFile(dir + "Zorvand", "Doc.dat")) CreateTablesWaybill(dir + "Zorvand/", &files);
    if (!HasFile(dir + "CMR", "Doc.dat")) CreateTablesCMR(dir + "CMR/", &files);
    if (!HasFile(dir + "Eget", "Doc.dat")) CreateTablesDeliveryNote(dir + "Eget/", &files);
    if (alsoNew) alsoNew(files);
    files.Commit();
    return true;
}

namespace {

// The files of a database in its data folder (lower case): tables and settings files;
// ZorvLocal.ini (where the database is) stays.
std::set<std::string> DataFolderFiles() {
    // "Receivers" yields receivers.dat, receivers.idx and receivers.dat-journal. The names are in
    // lower case because Entries hands its condition the lower-case file name.
    std::set<std::string> names;
    for (const char* t : DataTables) {
        std::string n = rtl::LowerCase(t);
        names.insert({n + ".dat", n + ".idx", n + ".dat-journal"});
    }
    for (const char* s : SettingsFiles)
        names.insert(rtl::LowerCase(s));
    return names;
}

// Judged by the ending rather than by a list of names, since the saved documents in a kind folder
// are named freely. Expects the lower-case name that Entries passes.
bool IsKindFolderFile(const std::string& n) {
    return EndsWith(n, ".dat") || EndsWith(n, ".idx") || EndsWith(n, ".dat-journal") ||
           EndsWith(n, ".xml") || EndsWith(n, ".tpl");
}

} // namespace

// Moves the database in dir to a new sub-folder and keeps each file's place below it, so
// Zorvand/Doc.dat lands in Zorvand/ there. dir must end in a delimiter and the tables must be
// closed. `also` holds further relative paths to clear. When nothing is found, no folder is made
// and FAsideFolder keeps its value. A rename that fails throws, with the files before it already
// moved.
void TDM1::MoveDatabaseAside(const std::string& dir, const std::vector<std::string>& also) {
    const std::set<std::string> own = DataFolderFiles();
    std::vector<std::pair<fs::path, std::string>> moves; // entry, sub-folder in the aside folder
    for (const fs::path& p : Entries(dir, [&](const std::string& n) { return own.count(n) > 0; }))
        moves.push_back({p, ""});
    for (const char* kind : KindFolders)
        for (const fs::path& p : Entries(dir + kind, IsKindFolderFile))
            moves.push_back({p, kind});
    std::error_code ec;
    for (const std::string& rel : also) {
        const fs::path p = fs::path(dir) / rel;
        // A path can be both a known database file and in `also`. Listed twice, its second move
        // would fail because the source is already gone.
        const bool listed =
            std::any_of(moves.begin(), moves.end(), [&](const auto& m) { return m.first == p; });
        if (!listed && fs::exists(fs::symlink_status(p, ec)))
            moves.push_back({p, fs::path(rel).parent_path().string()});
    }
    if (moves.empty()) return;
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")).toStdString();
    // The stamp counts whole seconds, so a second move within the same second depends on the
    // number FreeName adds.
    FAsideFolder = FreeName(dir + "Gammal databas " + stamp) + "/";
    for (const auto& [from, sub] : moves) {
        const fs::path to = fs::path(FAsideFolder) / sub;
        std::error_code ec;
        fs::create_directories(to, ec);
        MoveTo(from, to / from.filename());
    }
}

// Asks nothing: whatever database the folder holds is moved aside at once. CreateDatabaseAsked
// puts the question to the user first.
bool TDM1::CreateDatabase(const std::string& folder) {
    const std::string dir = Folder(folder);
    CloseAll(); // no table may stay open on a file that goes
    // Emptied so that a value found here after the call means that this call moved something.
    FAsideFolder.clear();
    std::error_code ec;
    if (fs::is_directory(dir, ec)) MoveDatabaseAside(dir);
    MakeFolder(dir);
    for (const char* kind : KindFolders)
        MakeFolder(dir + kind);
    rtl::TNewFileSet files;
    CreateTablesData(dir, &files);
    CreateTablesWaybill(dir + "Zorvand/", &files);
    CreateTablesCMR(dir + "CMR/", &files);
    CreateTablesDeliveryNote(dir + "Eget/", &files);
    files.Commit();
    return true;
}

// Gives one line for each part of a database found in the folder, in the user's language.
// CreateDatabaseAsked and UpgradeDatabase take an empty list to mean that there is nothing to ask
// about.
std::vector<std::string> TDM1::DatabaseContents(const std::string& folder) {
    const std::string dir = Folder(folder);
    std::vector<std::string> lines;
    for (const TTableInfo& info : Tables) {
        // A separate object does the reading, so the module's own tables may stay open on another
        // folder; only their names are borrowed.
        db::TTable t;
        t.SetDirectory(dir + info.Sub);
        t.SetTableName((this->*info.Table).TableName());
        if (rtl::FindFileIgnoreCase(t.Directory(), t.TableName() + ".dat").empty()) continue;
        std::string state;
        try {
            t.Open();
            state = std::to_string(t.RecordCount()) + LangText(" poster", " records");
        } catch (const std::exception&) {
            // A table that cannot be opened is listed all the same, so the user is still asked
            // before it is moved aside.
            state = LangText("skadad", "damaged");
        }
        lines.push_back(Shown(info) + " (" + t.TableName() + ".dat): " + state);
    }
    std::string settings;
    for (const char* f : SettingsFiles)
        if (HasFile(dir, f)) settings += (settings.empty() ? "" : ", ") + std::string(f);
    if (!settings.empty()) lines.push_back(LangText("Inställningar: ", "Settings: ") + settings);
    // The number series is extra information: when its file cannot be read, that line is left out
    // and the rest of the list still stands.
    try {
        rtl::TMemIniFile zorvand(dir + "Zorvand.ini");
        const std::string current = zorvand.ReadString("Nummerserie", "Nuvarande", "");
        if (!current.empty())
            lines.push_back(
                LangText("Nummerserien (nuvarande nummer ", "The number series (current number ") +
                current + ")");
    } catch (const std::exception&) {
    }
    int documents = 0;
    for (const char* kind : KindFolders)
        documents += static_cast<int>(Entries(dir + kind, [](const std::string& n) {
                                          return EndsWith(n, ".xml") || EndsWith(n, ".tpl");
                                      }).size());
    if (documents > 0)
        lines.push_back(
            LangText("Sparade dokument och mallar: ", "Saved documents and templates: ") +
            std::to_string(documents));
    return lines;
}

// False means that the user declined. A folder without a database is filled without a question,
// and a failure in CreateDatabase reaches the caller as an exception.
bool TDM1::CreateDatabaseAsked(const std::string& folder) {
    const std::vector<std::string> contents = DatabaseContents(folder);
    if (!contents.empty()) {
        std::string msg =
            LangText("Skapa en ny, tom databas i \"", "Create a new, empty database in \"") +
            folder +
            LangText("\"?\n\nDet här finns där nu. Det flyttas till en ny mapp "
                     "\"Gammal databas …\" i samma mapp och används inte längre:",
                     "\"?\n\nThis is there now. It is moved to a new folder "
                     "\"Gammal databas …\" in the same folder and no longer used:");
        for (const std::string& line : contents)
            msg += "\n  " + line;
        if (!gui::ConfDialog(msg)) return false;
    }
    CreateDatabase(folder);
    return true;
}

void TDM1::CloseAll() {
    // Cleared before the closing, so the flag does not stay true if Close throws.
    FIsOpen = false;
    DB1.Close();
}

// Appends straight to dir, which therefore must end in a delimiter; the callers pass what Folder
// returned.
void TDM1::SetTableFolders(const std::string& dir) {
    tblWaybill.SetDirectory(dir + "Zorvand/");
    tblWaybillDan.SetDirectory(dir + "Zorvand/");
    tblCMR.SetDirectory(dir + "CMR/");
    tblDeliveryNote.SetDirectory(dir + "Eget/");
}

bool TDM1::OpenAll(bool checked) {
    return OpenAll(checked, ProgDataPath);
}

// With `checked`, the first table that fails OpenIfSound ends the call with false while the
// earlier ones are still open; OpenSound closes them. FIsOpen is not touched here, so the caller
// has to set it.
bool TDM1::OpenAll(bool checked, const std::string& folder) {
    const std::string dir = Folder(folder);
    DB1.SetDirectory(dir);
    SetTableFolders(dir);
    DB1.Open();
    for (db::TTable* t :
         {&tblReceivers, &tblItems, &tblItemGroups, &tblLabels, &tblMail, &tblAddresses,
          &tblSenders, &tblWaybill, &tblWaybillDan, &tblCMR, &tblDeliveryNote}) {
        if (!checked)
            t->Open();
        else if (!t->OpenIfSound())
            return false;
    }
    // Tested at each opening, so a Labels table that the user has emptied gets the default sheets
    // again.
    if (tblLabels.IsEmpty()) AddDefaultLabels();
    return true;
}

void TDM1::AddDefaultLabels() {
    InsertDefaultLabels(tblLabels);
    tblLabels.First();
}

// The callers take an empty answer as giving up and CreateTablesMarker as a wish for a new
// database in the current data path. An answer from FOnAskPath replaces the dialog, and a folder
// it returns is stored here.
std::string TDM1::AskPath() {
    if (FOnAskPath) {
        std::string r = FOnAskPath(true);
        if (!r.empty() && r != CreateTablesMarker) SetDataPath(r);
        return r;
    }
    TfrmPathDb dialog;
    return dialog.Execute(true);
}

// A missing file, a failed check and an exception all end as false with the tables closed, which
// lets OpenTables go on to examine the files.
bool TDM1::OpenSound(const std::string& folder) {
    CloseAll();
    try {
        // The return also assigns: FIsOpen becomes true only here, after each table has passed its
        // check.
        if (HasFile(folder, "Receivers.dat") && OpenAll(true, folder)) return FIsOpen = true;
    } catch (const std::exception&) {
    }
    CloseAll();
    return false;
}

// Closes first in either case, so a call on open tables reopens them. When the user gives up at a
// folder question it returns normally with everything closed; FIsOpen tells whether the opening
// succeeded.
void TDM1::OpenTables(bool open) {
    CloseAll();
    if (!open) return;
    // Find the database: ask while the data folder holds none.
    while (ProgDataPath.empty() || !HasFile(ProgDataPath, "Receivers.dat")) {
        const std::string r = AskPath();
        if (r.empty()) return;
        // The result is not needed: the loop looks for Receivers.dat again, so a declined creation
        // leads back to the question.
        if (r == CreateTablesMarker) CreateDatabaseAsked(ProgDataPath);
    }
    // Open, each table after SQLite's quick check on the connection that opens it. When one
    // fails the check or cannot be opened, all are closed and checked: a damaged table is named
    // and its repair offered, once per folder; then the folder is asked for again, where
    // "create" asks before it moves the old database aside.
    std::string repairOffered;
    while (!FIsOpen && !OpenSound(ProgDataPath)) {
        const std::vector<TDamagedTable> damaged = FindDamagedTables();
        // Only the latest folder is remembered. Choosing another damaged folder and then returning
        // to the first brings the offer up again.
        if (!damaged.empty() && repairOffered != ProgDataPath) {
            repairOffered = ProgDataPath;
            // A repair reported as complete still has to pass OpenSound in the loop's condition
            // before the database counts as open.
            if (OfferRepair(damaged)) continue;
        }
        const std::string r = AskPath();
        if (r.empty()) return;
        if (r == CreateTablesMarker) CreateDatabaseAsked(ProgDataPath);
    }
}

std::vector<TDamagedTable> TDM1::FindDamagedTables() {
    std::vector<TDamagedTable> damaged;
    if (ProgDataPath.empty()) return damaged;
    SetTableFolders(Folder(ProgDataPath));
    DB1.SetDirectory(Folder(ProgDataPath));
    for (const TTableInfo& info : Tables) {
        db::TTable& t = this->*info.Table;
        // Exists keeps a table whose file is missing out of the list, as there is nothing damaged
        // to name; RepairDatabase can still create it through RebuildTable.
        if (!t.Check() && t.Exists()) damaged.push_back({Shown(info), t.FileName()});
    }
    return damaged;
}

// True only when each table came out sound, and OpenTables then tries again. A refusal, an
// exception or a partial repair gives false, which leads to the question about the folder.
bool TDM1::OfferRepair(const std::vector<TDamagedTable>& damaged) {
    std::string msg =
        LangText("Databasen i \"", "The database in \"") + ProgDataPath +
        LangText("\" kan inte öppnas. Skadade tabeller:", "\" cannot be opened. Damaged tables:");
    for (const TDamagedTable& d : damaged)
        msg += "\n  " + d.Name + " (" + d.File + ")";
    msg += LangText("\n\nReparera databasen? Det som går att läsa behålls; en skadad fil sparas "
                    "undan med tillägget \".skadad\".",
                    "\n\nRepair the database? What can be read is kept; a damaged file is kept "
                    "aside with the extension \".skadad\".");
    if (!gui::ConfDialog(msg)) return false;
    bool ok = false;
    try {
        ok = RepairDatabase();
    } catch (const std::exception& e) {
        // RepairDatabase may throw after it has opened some of the tables, for example in its
        // closing OpenAll, so they are closed before the message is shown.
        CloseAll();
        gui::ErrorDialog(
            LangText("Databasen kunde inte repareras: ", "The database could not be repaired: ") +
            e.what());
        return false;
    }
    std::string report =
        ok ? LangText("Databasen är reparerad.", "The database is repaired.")
           : LangText("Alla tabeller kunde inte repareras.", "Not every table could be repaired.");
    for (const std::string& line : FRepairLog)
        report += "\n" + line;
    gui::InfoDialog(report);
    return ok;
}

// The second resort, after t.Repair(false) has failed. The old file is renamed first because the
// new table takes the same name; then an empty table is created from its definition and the
// readable records are copied in. The result is that of a fresh check, and the renamed file stays
// whatever the outcome.
bool TDM1::RebuildTable(db::TTable& t, const std::string& shown) {
    const std::string dir = rtl::IncludeTrailingPathDelimiter(t.Directory());
    const std::string file = rtl::FindFileIgnoreCase(dir, t.TableName() + ".dat");
    std::string aside;
    if (!file.empty()) {
        aside = FreeName(file + ".skadad");
        MoveTo(file, aside);
        std::error_code ec; // a journal left beside it belongs to the old file, not the new one
        // Under this name SQLite still finds the journal beside the moved file, so an unfinished
        // transaction can be rolled back when the records are read from it.
        if (fs::exists(file + "-journal", ec)) MoveTo(file + "-journal", aside + "-journal");
    }
    const TTableDef* def = FindTableDef(t.TableName());
    if (!def) return false;
    AssignTableDef(t, *def);
    t.CreateTable();
    if (aside.empty()) {
        FRepairLog.push_back(shown + LangText(": tabellen saknades och har skapats.",
                                              ": the table was missing and has been created."));
    } else {
        const int saved = t.CopyReadableRecords(aside);
        FRepairLog.push_back(shown + ": " + std::to_string(saved) +
                             LangText(" poster räddades; den skadade filen finns kvar som \"",
                                      " records were saved; the damaged file is kept as \"") +
                             aside + "\".");
    }
    return t.Check();
}

// Tries each table in place and rebuilds only where that fails. One table that cannot be rebuilt
// is counted and the others are still handled, but an exception ends the whole run.
bool TDM1::RepairDatabase() {
    const bool wasOpen = FIsOpen;
    CloseAll();
    FRepairLog.clear();
    const std::string dir = Folder(ProgDataPath);
    DB1.SetDirectory(dir);
    SetTableFolders(dir);
    int failed = 0;
    for (const TTableInfo& info : Tables) {
        db::TTable& t = this->*info.Table;
        if (!t.Repair(false) && !RebuildTable(t, Shown(info))) ++failed;
    }
    // Opened without the check, and FIsOpen returns to its earlier value. Under OpenTables that
    // value is false, so its loop closes everything and opens again with the check.
    OpenAll();
    FIsOpen = wasOpen;
    return failed == 0;
}

// ------------------------------------------------------------------ import

namespace {

// The two receiver fields that give a saved document of each kind its name.
std::pair<const char*, const char*> NameFields(TZorvDocType kind) {
    // These are element names in the saved files, not table fields, and have to match the spelling
    // used there.
    switch (kind) {
    case zdtCMR:
        return {"ConsigneeAddr1", "ConsigneeAddr3"};
    case zdtDeliveryNote:
        return {"edMotAdr1", "edMotAdr2"};
    default:
        return {"edMotAdr1", "edMotOrt"};
    }
}

// True when `file` is a document of version 3.00 or 5.00; `name` then receives the trimmed
// text of the first name field, with "/" and the second one's when that exists. Files that
// cannot be read or parsed are no documents.
bool ReadDocName(const std::string& file, TZorvDocType kind, std::string& name) {
    TXmlDoc doc;
    try {
        ReadZorvFile(file, doc);
    } catch (const std::exception&) {
        return false;
    }
    const TZorvFileVersion version = ZorvFileVersion(doc);
    if (version == TZorvFileVersion::Invalid) return false;
    const TXmlNode* page = ZorvFilePage(doc);
    const char* wanted = version == TZorvFileVersion::V3 ? "PAGE1" : "page1";
    // The page must also belong to the layout that the version names; a mismatch is treated like a
    // missing page, and `name` is left as the caller passed it.
    if (!page || page->Name != wanted) return true; // a document without fields: no name
    const auto [first, second] = NameFields(kind);
    // Starting from an empty name, the texts A and B give "A/B". Without the first element the
    // result is "/B", and an empty second element still adds the slash.
    if (const TXmlNode* n = page->Find(first, {ntElement})) name = rtl::Trim(n->Text);
    if (const TXmlNode* n = page->Find(second, {ntElement})) name += "/" + rtl::Trim(n->Text);
    return true;
}

// Copies a file unless the target exists; a failure throws a message naming both.
void CopyNew(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // An existing target is a normal case: two records may name the same document file, which is
    // then copied once.
    if (fs::exists(to, ec)) return;
    fs::copy_file(from, to, ec);
    if (ec)
        throw rtl::Exception(LangText("Kan inte kopiera \"", "Cannot copy \"") + from.string() +
                             LangText("\" till \"", "\" to \"") + to.string() +
                             "\": " + gui::SystemErrorText(ec.value()) + ".");
}

// Removes a folder and what it holds when the scope ends, unless released.
struct TRemoveFolder {
    std::string Dir;
    ~TRemoveFolder() {
        // The error code keeps remove_all from throwing, since an exception leaving a destructor
        // would end the program.
        std::error_code ec;
        if (!Dir.empty()) fs::remove_all(Dir, ec);
    }
};

// The canonical form of a folder, for comparing two names of it.
fs::path Canonical(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(dir, ec);
    // Appending an empty part gives the path a trailing separator, so "a/b" and "a/b/" compare
    // equal. weakly_canonical also accepts a path whose last parts do not exist.
    return ec ? fs::path(dir).lexically_normal() : p.lexically_normal() / "";
}

} // namespace

// Appends the records of one old table to the table of the same name in newDir, which must already
// exist, and returns how many were copied. zdtUnknown copies each record; for a document kind, a
// record goes along only if its file is present and can be read as a document. A missing old table
// gives 0 without any progress event.
int TDM1::CopyTable(const std::string& oldDir, const std::string& newDir, const std::string& table,
                    const std::string& shown, TZorvDocType kind) {
    const std::string from = Folder(oldDir), to = Folder(newDir);
    // This program's tables have no index file: the ".dat" alone makes the table.
    const std::string oldFile = rtl::FindFileIgnoreCase(from, table + ".dat");
    if (oldFile.empty()) return 0;
    FPrState = qdpBegin;
    FPrName = shown;
    if (FEvProgress) FEvProgress(this);
    FPrState = qdpProgress;

    // Check and re-index a copy: the old installation is only read.
    TRemoveFolder scratch{FreeName(to + ".import") + "/"};
    MakeFolder(scratch.Dir);
    CopyNew(oldFile, scratch.Dir + table + ".dat");
    // Declared after scratch, so both are destroyed before it, and its folder is removed last even
    // when an exception ends the copy.
    db::TTable src, dst;
    src.SetDirectory(scratch.Dir);
    src.SetTableName(table);
    src.Repair(true);
    src.Open();
    dst.SetDirectory(to);
    dst.SetTableName(table);
    dst.Open();
    const int total = src.RecordCount();
    int count = 0, done = 0;
    dst.StartTransaction();
    try {
        for (src.First(); !src.Eof(); src.Next()) {
            std::string name;
            bool copy = kind == zdtUnknown;
            if (!copy) {
                // Only a bare name inside the kind folder: a path in an old table reads or
                // writes nothing elsewhere.
                const db::TField* f = src.FindField("Filename");
                const std::string file = f ? f->AsString() : std::string();
                std::error_code ec;
                if (db::IsBareName(file) && fs::is_regular_file(from + file, ec)) {
                    // Copied before it is examined, so a file that turns out to be no document
                    // stays in the new folder while its record is left out.
                    CopyNew(from + file, to + file);
                    copy = ReadDocName(to + file, kind, name);
                }
            }
            if (copy) {
                dst.Append();
                if (!name.empty()) dst.FieldByName("Name").SetAsString(name);
                for (int i = 0; i < dst.FieldCount(); ++i) {
                    db::TField& f = dst.Fields(i);
                    // The new table numbers its records itself, so the old numbers are not carried
                    // over. Other fields are matched by name and type; one without a match is not
                    // assigned in this loop.
                    if (f.DataType() == db::TFieldType::ftAutoInc) continue;
                    const db::TField* old = src.FindField(f.FieldName());
                    if (old && old->DataType() == f.DataType()) f.Assign(*old);
                }
                dst.Post();
                ++count;
            }
            ++done;
            // Up to 100 records each one is reported, beyond that each tenth: 250 records give 25
            // reports, the last with FProgress at 1.0. The test for at least 1 guards the
            // division.
            if (total >= 1 && (total <= 100 || done % 10 == 0)) {
                FProgress = double(done) / total;
                if (FEvProgress) FEvProgress(this);
            }
        }
        dst.Commit();
    } catch (...) {
        dst.Rollback();
        throw;
    }
    src.Close();
    dst.Close();
    FPrCount = count;
    FPrState = qdpEnd;
    if (FEvProgress) FEvProgress(this);
    return count;
}

// Expects an old installation with Data/Zorvand/doc.dat below `folder`. Returns false after an
// error message or when the user declines; a failure while copying or moving throws. The current
// database keeps its place until the new one is complete.
bool TDM1::UpgradeDatabase(const std::string& folder) {
    const std::string old = Folder(folder) + "Data/";
    std::error_code ec;
    if (!fs::is_directory(old, ec))
        return gui::ErrorDialog("Kan inte hitta underkatalogen \"Data\""), false;
    if (!fs::is_directory(old + "Zorvand/", ec))
        return gui::ErrorDialog("Kan inte hitta underkatalogen \"Data/Zorvand\""), false;
    if (!HasFile(old + "Zorvand/", "doc.dat"))
        return gui::ErrorDialog("Kan inte hitta tabell för zorvander"), false;
    const std::string dir = Folder(ProgDataPath);
    // Compared in canonical form, because one folder can be written in several ways, for example
    // through a link or with "..".
    if (Canonical(old) == Canonical(dir))
        return gui::ErrorDialog(LangText("Databasen som används kan inte importeras.",
                                         "The database in use cannot be imported.")),
               false;
    const std::vector<std::string> contents = DatabaseContents(dir);
    if (!contents.empty()) {
        std::string msg =
            LangText("Importen ersätter databasen i \"", "The import replaces the database in \"") +
            dir +
            LangText("\".\n\nDet här finns där nu. Det flyttas till en ny mapp "
                     "\"Gammal databas …\" i samma mapp och används inte längre:",
                     "\".\n\nThis is there now. It is moved to a new folder "
                     "\"Gammal databas …\" in the same folder and no longer used:");
        for (const std::string& line : contents)
            msg += "\n  " + line;
        if (!gui::ConfDialog(msg)) return false;
    }

    // Build the new database beside the current one; only a complete one replaces it.
    const bool wasOpen = FIsOpen;
    // Lies inside the data folder, so that the final moves are plain renames rather than copies
    // between file systems. Whatever is left in it is removed on each way out, a failed import
    // included.
    TRemoveFolder staging{FreeName(dir + ".Importerad databas") + "/"};
    try {
        // CopyTable opens its target without creating it, so the tables have to stand ready in the
        // staging folder.
        VerifyDatabase(staging.Dir);
        for (const char* f : {"SysVar.ini", "Zorvand.ini", "CMR.ini", "CMR_Languages.xls",
                              "CMRLanguages.xlsx", "UserDoc.ini"}) {
            const std::string file = rtl::FindFileIgnoreCase(old, f);
            // The copy takes its spelling from the list above, whatever case the old folder used.
            if (!file.empty()) CopyNew(file, staging.Dir + f);
        }
        struct TCopy {
            const char* Sub;
            const char* Table;
            const char* Shown;
            TZorvDocType Kind;
        };
        // The three Doc tables carry a document kind, which makes CopyTable bring their files
        // along. The others use zdtUnknown and are copied record by record without looking for
        // files.
        static const TCopy copies[] = {
            {"", "Addresses", "Adresser", zdtUnknown},
            {"", "ItemGroups", "Gods grupper", zdtUnknown},
            {"", "Items", "Gods", zdtUnknown},
            {"", "Labels", "Etiketter", zdtUnknown},
            {"", "Mail", "E-Post", zdtUnknown},
            {"", "Receivers", "Mottagare", zdtUnknown},
            {"", "Sender", "Avsändare", zdtUnknown},
            {"Zorvand/", "Doc", "Zorvand", zdtWaybill},
            {"Zorvand/", "Dangerous", "Farligt gods", zdtUnknown},
            {"CMR/", "Doc", "CMR", zdtCMR},
            {"Eget/", "Doc", "Följesedel", zdtDeliveryNote},
        };
        for (const TCopy& c : copies) {
            // Data/Zorvand was required above, but an old installation may lack the CMR or Eget
            // folder; its table then stays empty.
            if (fs::is_directory(old + c.Sub, ec))
                CopyTable(old + c.Sub, staging.Dir + c.Sub, c.Table, c.Shown, c.Kind);
        }
        // Swap: the current database, and whatever stands where the new one's files go, goes
        // aside; the new one takes its place.
        std::vector<std::string> staged;
        // Listed in full before the first move, as relative paths such as Zorvand/Doc.dat. Folders
        // are left out, since MakeFolder creates them at the destination.
        for (fs::recursive_directory_iterator it(staging.Dir), e; it != e; ++it)
            if (!it->is_directory()) staged.push_back(it->path().lexically_relative(staging.Dir));
        CloseAll();
        FAsideFolder.clear();
        // Passing `staged` clears the very places that MoveTo fills next; its rename would
        // otherwise replace a file standing there.
        MoveDatabaseAside(dir, staged);
        for (const std::string& rel : staged) {
            MakeFolder((fs::path(dir) / rel).parent_path().string());
            MoveTo(fs::path(staging.Dir) / rel, fs::path(dir) / rel);
        }
    } catch (...) {
        // FIsOpen is false here only if the failure came after CloseAll. Before that point the
        // current tables were never closed and need no reopening.
        if (wasOpen && !FIsOpen) OpenTables(true);
        throw;
    }
    OpenTables(false);
    OpenTables(true);
    return true;
}

// ------------------------------------------------------------------ controls <-> record

namespace {

// The dynamic property "tag" binds a control to the table field named by its objectName. Among the
// bound values, 101 is a number shown with two decimals, 102 a whole number typed in an edit, and
// 100 on a drop-down list stores the item's data instead of its position. A control without the
// property leaves ok false.
bool IsBound(const QWidget* w) {
    bool ok = false;
    int tag = w->property("tag").toInt(&ok);
    return ok && tag >= 100 && tag <= 199;
}

// An editable combo box is an edit with a list, as the form designer's combo edit.
QLineEdit* AsEdit(QWidget* w) {
    return qobject_cast<QLineEdit*>(w);
}
QComboBox* AsComboEdit(QWidget* w) {
    auto* c = qobject_cast<QComboBox*>(w);
    return c && c->isEditable() ? c : nullptr;
}
QComboBox* AsDropDown(QWidget* w) {
    auto* c = qobject_cast<QComboBox*>(w);
    return c && !c->isEditable() ? c : nullptr;
}

} // namespace

// Shows the table's current record in the window's bound controls; the table itself is only read.
// Each bound control's objectName has to be a field name of this table, so renaming a control
// breaks its binding.
void TDM1::TblToForm(db::TTable& table, QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren also returns inner parts, such as the line edit inside a spin box. They
        // normally carry no tag and are passed over, while their parent is handled as a whole.
        if (!IsBound(w)) continue;
        const int tag = w->property("tag").toInt();
        const std::string name = w->objectName().toStdString();
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            spin->setValue(table.FieldByName(name).AsInteger());
        } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
            date->setDateTime(ToQDateTime(table.FieldByName(name).AsDateTime()));
        } else if (AsEdit(w) || AsComboEdit(w)) {
            db::TField& f = table.FieldByName(name);
            std::string text =
                tag == 101 ? rtl::Format(FFormat, "%.2f", f.AsFloat()) : f.AsString(FFormat);
            if (auto* e = AsEdit(w))
                e->setText(QString::fromStdString(text));
            else
                AsComboEdit(w)->setEditText(QString::fromStdString(text));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            memo->setPlainText(QString::fromStdString(table.FieldByName(name).AsString(FFormat)));
        } else if (auto* list = AsDropDown(w)) {
            const int v = table.FieldByName(name).AsInteger();
            // -1 leaves the list without a choice, for a stored value that fits no item. With item
            // data 10, 20 and 30 under tag 100, a stored 20 selects index 1; under another tag a
            // stored 1 does.
            int index = -1;
            if (tag == 100) {
                // An item without data would convert to 0 and be taken for a stored 0, hence the
                // isValid test.
                for (int i = 0; i < list->count() && index < 0; ++i)
                    if (list->itemData(i).isValid() && list->itemData(i).toInt() == v) index = i;
            } else {
                index = v < 0 || v >= list->count() ? -1 : v;
            }
            list->setCurrentIndex(index);
        }
    }
}

// The reverse of TblToForm, with the same tags and names. It only fills fields: starting the
// insert or edit and posting the record are left to the caller.
void TDM1::FormToTbl(QWidget* window, db::TTable& table) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!IsBound(w)) continue;
        const int tag = w->property("tag").toInt();
        const std::string name = w->objectName().toStdString();
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // cleanText leaves out the spin box's prefix and suffix. Text that is no whole number
            // is stored as 0.
            table.FieldByName(name).SetAsInteger(
                rtl::StrToIntDef(spin->cleanText().trimmed().toStdString(), 0));
        } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
            table.FieldByName(name).SetAsDateTime(FromQDateTime(date->dateTime()));
        } else if (AsEdit(w) || AsComboEdit(w)) {
            db::TField& f = table.FieldByName(name);
            const std::string text =
                (AsEdit(w) ? AsEdit(w)->text() : AsComboEdit(w)->currentText()).toStdString();
            // Under tags 101 and 102, text that cannot be read as a number is stored as 0 without
            // a message, so a window that wants to refuse it has to check first.
            double number = 0;
            if (tag == 101) // as the window checked it: "1 250" is 1250
                f.SetAsFloat(app::ReadTypedNumber(text, number, FFormat) ? number : 0);
            else if (tag == 102)
                f.SetAsInteger(rtl::StrToIntDef(rtl::Trim(text), 0));
            else
                f.SetAsString(text, FFormat);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            table.FieldByName(name).SetAsString(memo->toPlainText().toStdString(), FFormat);
        } else if (auto* list = AsDropDown(w)) {
            db::TField& f = table.FieldByName(name);
            if (tag == 100) {
                const QVariant data = list->currentIndex() >= 0 ? list->currentData() : QVariant();
                if (data.isValid())
                    f.SetAsInteger(data.toInt());
                else
                    f.Clear(); // nothing chosen: no value rather than a made-up one
            } else {
                // Without a choice this stores -1, which TblToForm turns back into a list with
                // nothing chosen.
                f.SetAsInteger(list->currentIndex());
            }
        }
    }
}
