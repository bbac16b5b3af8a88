// The data module: the database connection and one table object per table; verifies,
// creates, opens and repairs the database, and copies records to and from window controls.
#pragma once

#include "app/common/ZorvDocType.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/rtl/FormatSettings.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

// States of the progress event during an import.
enum TQvDbProgress { qdpBegin, qdpProgress, qdpEnd };

// A table whose file exists but cannot be read or fails SQLite's check.
struct TDamagedTable {
    std::string Name; // the register's name as the user knows it ("Mottagare")
    std::string File; // the table's file
};

class TDM1 {
public:
    // Works on the data folder ProgDataPath; a non-empty `dataPath` is made the data folder.
    explicit TDM1(const std::string& dataPath = {});
    ~TDM1();
    TDM1(const TDM1&) = delete;
    TDM1& operator=(const TDM1&) = delete;

    // Result of the database-folder dialog meaning "create a new database".
    static constexpr const char* CreateTablesMarker = "::CREATE:TABLES::";

    db::TDatabase DB1;
    db::TTable tblReceivers{&DB1};
    db::TTable tblItems{&DB1};
    db::TTable tblItemGroups{&DB1};
    db::TTable tblLabels{&DB1};
    db::TTable tblMail{&DB1};
    db::TTable tblAddresses{&DB1};
    db::TTable tblSenders{&DB1};
    db::TTable tblWaybill{&DB1};
    db::TTable tblWaybillDan{&DB1};
    db::TTable tblCMR{&DB1};
    db::TTable tblDeliveryNote{&DB1};

    // True once OpenTables(true) opened every table.
    bool FIsOpen = false;

    // Progress of an import, reported through FEvProgress with this module as sender.
    TQvDbProgress FPrState = qdpBegin;
    double FProgress = 0; // 0 to 1
    int FPrCount = 0;     // records copied
    std::string FPrName;  // display name of the table being copied
    std::function<void(TDM1*)> FEvProgress;

    // Asks where the database is, as the database-folder dialog's Execute(true) does: returns
    // the chosen folder text (and sets the data folder), CreateTablesMarker, or "" for
    // cancel. Unset, the database-folder dialog is shown.
    std::function<std::string(bool)> FOnAskPath;

    // Number format of the edits with tag 101 (the user's by default).
    rtl::TFormatSettings FFormat = rtl::TFormatSettings::User();

    // Makes `path` the data folder: ProgDataPath and ProgDocPath, with a trailing '/'.
    void SetDataPath(const std::string& path);

    // Creates what is missing of a database in `folder`: the folder, the tables of the data
    // folder, the kind folders "Zorvand", "CMR", "Eget" and their tables. The new tables go in
    // place as one set of new files, to which `alsoNew` may add more (the carried templates of
    // a first start) once the folder exists. With `defaultLabels` a new Labels table holds the
    // default sheets when it goes in place (what opening would add, without a transaction of
    // its own); a database built to be filled (an import) leaves it empty. Always true; folder
    // and engine errors are raised. Uses no table of the module: a start runs it on a thread
    // of its own.
    static bool VerifyDatabase(const std::string& folder,
                               const std::function<void(rtl::TNewFileSet&)>& alsoNew = {},
                               bool defaultLabels = false);
    // false: closes the database and every table. true: finds the database in the data
    // folder (asking for it while it is missing), opens every table, fills an empty Labels
    // table with the default sheets and sets FIsOpen; a cancelled question leaves it closed.
    void OpenTables(bool open);
    // Opens every table of the database in `folder` as OpenTables(true) does when it finds it
    // there and sound, without asking anything and without the data-folder globals: true (and
    // FIsOpen) when all opened, false with everything closed otherwise. A start opens the
    // database with it on a thread of its own while the window comes up.
    bool OpenSound(const std::string& folder);
    // A new, empty database in `folder`. The tables, settings files and documents of the
    // database it held are first moved into a new sub-folder "Gammal databas <date time>"
    // (FAsideFolder), so nothing is lost; other files stay. Always true; a file that cannot be
    // moved throws rtl::Exception naming it (what was moved stays in the sub-folder).
    bool CreateDatabase(const std::string& folder);
    // Closes, repairs every table, reopens; true when every repair succeeded. A table that
    // SQLite's check and REINDEX cannot mend (or that is missing) is rebuilt: its file goes
    // aside as "<file>.skadad" (never deleted), a new table is created and the records that
    // can still be read are copied into it. FRepairLog says what was done. Throws when the
    // tables cannot be opened afterwards.
    bool RepairDatabase();
    std::vector<std::string> FRepairLog;

    // The tables of the data folder whose files exist but are damaged (missing files are no
    // damage: VerifyDatabase creates them).
    std::vector<TDamagedTable> FindDamagedTables();
    // What a new database in `folder` would move aside, one line each for the user (tables
    // with their record counts, settings files, the number series, saved documents); empty
    // when the folder holds nothing of a database.
    std::vector<std::string> DatabaseContents(const std::string& folder);
    // Where the last CreateDatabase moved the old database; "" when there was nothing.
    std::string FAsideFolder;

    // Imports the installation in `folder` (its "Data" sub-folder) into the data folder: the
    // settings files, every register table and every saved document. The old folder is only
    // read. The new database is built in a sub-folder first and swapped in when complete; the
    // current one then goes aside as CreateDatabase does. Asks before replacing a database
    // that holds anything. True when the import ran to the end; a missing part of the old
    // installation or a refusal gives false with the current data untouched; an error during
    // the copy is raised, the current data again untouched and its tables open.
    bool UpgradeDatabase(const std::string& folder);
    // Copies table `table` of folder `oldDir` into the same table of `newDir` (which exists)
    // and, for a document table (`kind` not zdtUnknown), the document files it names; raises
    // FEvProgress as it goes. Returns the number of records written; 0 without any event when
    // `oldDir` has no such table. The old table is checked and re-indexed on a copy in a
    // scratch folder inside `newDir`, so the old folder is never written.
    int CopyTable(const std::string& oldDir, const std::string& newDir, const std::string& table,
                  const std::string& shown, TZorvDocType kind);

    // Copies the current record into the controls of `window` whose "tag" property lies in
    // 100..199 and whose object name is a field name (EDatabaseError for an unknown field).
    void TblToForm(db::TTable& table, QWidget* window);
    // Copies those controls into the current record; the caller calls Insert or Edit before
    // and Post after.
    void FormToTbl(QWidget* window, db::TTable& table);

private:
    void CloseAll();
    // Opens every table of the data folder (or of `folder`); with `checked` each after SQLite's
    // quick check of its file, and false as soon as one fails it (the tables opened so far stay
    // open, nothing is written).
    bool OpenAll(bool checked = false);
    bool OpenAll(bool checked, const std::string& folder);
    void SetTableFolders(const std::string& dir);
    void AddDefaultLabels();
    std::string AskPath();
    // Answers the folder dialog's "create": asks first when the folder holds a database,
    // naming what will be moved aside; true when a new database was created.
    bool CreateDatabaseAsked(const std::string& folder);
    // Names the damaged tables and offers the repair; true when the user agreed and the
    // repair mended everything.
    bool OfferRepair(const std::vector<TDamagedTable>& damaged);
    bool RebuildTable(db::TTable& table, const std::string& shown);
    // Moves the database in `dir` into a new "Gammal databas <date time>" sub-folder, with the
    // entries named by `also` (paths relative to `dir`) that exist.
    void MoveDatabaseAside(const std::string& dir, const std::vector<std::string>& also = {});
};

// The five standard label sheets, added when the Labels table is empty.
struct TDefaultLabel {
    const char* Name;
    double Width, Height, PaperWidth, PaperHeight, ColDist, RowDist, XOffs, YOffs;
    int ColCount, RowCount;
};
extern const TDefaultLabel DefaultLabels[5];
