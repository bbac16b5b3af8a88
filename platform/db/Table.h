// A table of the table engine: one SQLite file "<TableName>.dat" in a folder, holding one SQL
// table of that name, with a dataset cursor over it in primary-key order.
//
// Cursor model: the current record is a copy in memory (FRecord) identified by its rowid
// (the auto-increment Id). Moving fetches records in batches in the direction of travel (larger
// ones as a walk goes on), so a walk costs one short read per batch and no read lock is held
// between calls; another program instance may write the file at any time. Writes outside
// StartTransaction run in their own short write transaction.
#pragma once

#include "platform/db/Field.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class TNewFileSet;
}

namespace db {

class TDatabase;
class TSqlConn;
class TSqlStmt;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TTable {
public:
    TTable();
    // A table whose folder is the database's Directory (unless SetDirectory gives another).
    explicit TTable(TDatabase* database);
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // --- Where the table lives (set while closed) ---
    void SetDatabase(TDatabase* database);
    TDatabase* Database() const { return FDatabase; }
    // A folder of its own; empty means the database's folder.
    void SetDirectory(std::string folder);
    // The folder in use: its own, else the database's.
    std::string Directory() const;
    // A bare name without path delimiters; throws EDatabaseError otherwise.
    void SetTableName(std::string name);
    const std::string& TableName() const { return FTableName; }
    // Open with exclusive access: no other connection reads or writes until Close.
    void SetExclusive(bool exclusive);
    bool Exclusive() const { return FExclusive; }
    // The file holding the table: the existing file whose name equals "<TableName>.dat"
    // ignoring letter case, else the path it gets when created.
    std::string FileName() const;
    // True when the table's file exists (its name compared without regard to case) and holds
    // the table, or cannot be read; an empty file left by a cut-short creation is no table.
    bool Exists() const;

    // --- Creation ---
    std::vector<TFieldDef> FieldDefs;
    std::vector<TIndexDef> IndexDefs;
    // Creates the file and the table from FieldDefs and IndexDefs while holding the file
    // exclusively. A table the file already holds is left as it is (two instances creating
    // at once both succeed). Throws EDatabaseError when the folder is missing or read-only or
    // the definitions are invalid.
    void CreateTable();
    // Creates the table as a new file of `files`, put in place when the set is committed (a
    // file that appears meanwhile wins); a file already there gets the table as above. `fill`,
    // when given, gets the new table open on its new file to insert its first records (without
    // a journal or syncs of their own: the set syncs the file); it is not called for a file
    // already there.
    void CreateTable(rtl::TNewFileSet& files, const std::function<void(TTable&)>& fill = {});

    // --- Open and close ---
    // Opens the table and moves to the first record. Throws EDatabaseError when the file or
    // the table in it is missing or unreadable.
    void Open();
    // Opens as Open does after SQLite's quick check of the file on the same connection: false,
    // with the table left closed, where Check gives false for an existing file (not readable,
    // failing the check, or without the table); a missing file throws as with Open.
    bool OpenIfSound();
    // Closes; pending changes of an insert or edit are dropped.
    void Close();
    void SetActive(bool active);
    bool Active() const { return FState != TDataSetState::dsInactive; }
    TDataSetState State() const { return FState; }

    // --- Navigation (in Id order). Moving while inserting or editing posts first. ---
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return !FHasRecord; }
    int RecordCount();
    // 1-based position of the current record; 0 when there is none.
    int RecNo();
    // Moves to the record with this primary key; false (cursor unchanged) when there is none.
    bool FindKey(std::int64_t id);
    // Moves to the first record (in Id order) whose fields, named in `fields` separated by
    // ';', equal `values` as text; with `caseInsensitive` letters are compared with Unicode
    // case folding. False (cursor unchanged) when none matches.
    bool Locate(std::string_view fields, const std::vector<std::string>& values,
                bool caseInsensitive);
    // Reads the current record again from the file (another instance may have changed it).
    void Refresh();

    // --- Changes ---
    void Insert(); // a new empty record; Post stores it and makes it current
    void Append() { Insert(); }
    void Edit(); // throws EDatabaseError when there is no current record
    // Stores the record. An edited record that another instance deleted throws
    // EDatabaseError and stays in edit state.
    void Post();
    void Cancel();
    // Deletes the current record; the cursor moves to the next record, else the previous.
    void Delete();

    // --- Transactions around bulk work (one SQL transaction on this table's file) ---
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // --- Fields of the open table, in table order ---
    int FieldCount() const { return static_cast<int>(FFieldOrder.size()); }
    TField& Fields(int index) const { return *FFieldOrder.at(static_cast<std::size_t>(index)); }
    // Field names are compared without regard to case; FieldByName throws EDatabaseError
    // "Field '<name>' not found" for an unknown name.
    TField* FindField(std::string_view name) const;
    TField& FieldByName(std::string_view name) const;

    // Checks the file with SQLite's integrity check and rebuilds the indexes when it fails
    // or when `forceIndexRebuild` is set; true when the file is sound afterwards. Works on a
    // closed table; a missing or unreadable file gives false.
    bool Repair(bool forceIndexRebuild = false);
    // True when the table's file is a readable database that passes SQLite's quick check and
    // holds the table; changes nothing. A missing file gives false.
    bool Check() const;
    // Copies into this (closed, existing) table the records that can still be read from the
    // table of the same name in `source`, a damaged copy of its file: fields whose names agree
    // are copied with their Id, in one transaction; reading stops at the first record that
    // cannot be read. Returns the number copied; a source that is no database gives 0.
    int CopyReadableRecords(const std::string& source);

    // Free for the caller (the goods register marks changes with it).
    int Tag = 0;

private:
    std::vector<std::string> CreateStatements() const;
    // Open, with `check` OpenIfSound.
    bool OpenFile(bool check);
    friend class TField;
    friend class TDatabase;
    using TRecord = std::vector<TFieldValue>;
    struct TStatements;

    const TFieldValue& FieldValue(int index) const {
        CheckActive();
        return FRecord.at(static_cast<std::size_t>(index));
    }
    void SetFieldValue(int index, TFieldValue v);
    void SetFieldText(int index, std::string_view text);
    void CheckWritable();
    bool StoredAsBound();
    void CheckActive() const {
        if (!Active()) ThrowClosed();
    }
    [[noreturn]] void ThrowClosed() const;
    void CheckBrowse();
    void ReadStructure();
    void PrepareStatements();
    // Reads up to `rows` records into the read-ahead, after `key` where the statement takes one.
    bool FetchBatch(TSqlStmt& stmt, const std::int64_t* key, int rows, bool forward);
    int NextBatchSize(bool forward) const;
    void TakeBufferRow();
    bool LoadKey(std::int64_t key);
    void SetEmpty();
    void Invalidate();
    template <class F> void Write(F&& action);
    void BindRecord(TSqlStmt& stmt);

    TDatabase* FDatabase = nullptr;
    std::string FDirectory;
    std::string FTableName;
    std::string FSqlName; // the table's name as the file spells it
    bool FExclusive = false;
    std::string FNewFile; // a set's new file that Open opens instead of the table's own

    std::unique_ptr<TSqlConn> FConn;
    std::unique_ptr<TStatements> FStmts;
    TDataSetState FState = TDataSetState::dsInactive;
    // Field objects live as long as the table, so callers may keep references across
    // Close/Open; a field the open file lacks has index -1.
    std::vector<std::unique_ptr<TField>> FAllFields;
    std::vector<TField*> FFieldOrder;

    TRecord FRecord;         // current record (or the one being inserted or edited)
    TRecord FSaved;          // the current record before Edit/Insert, for Cancel
    std::int64_t FKey = 0;   // rowid of the current record
    bool FHasRecord = false; // a current record exists
    bool FSavedHasRecord = false;
    bool FModified = false; // a field was set since Insert/Edit
    bool FEof = true, FBof = true;
    int FRecNo = 0; // 0 when not known
    // Read-ahead: records after the current one in the direction of travel.
    std::vector<std::pair<std::int64_t, TRecord>> FBuf; // its first FBufCount rows are valid
    std::size_t FBufCount = 0;
    std::size_t FBufAsked = 0; // the rows the last read asked for
    int FRowidField = -1;      // the field that is the row id under its own name, or -1
    // Per field, the kinds of value (bit i for alternative i of TFieldValue) that SQLite stores
    // and reads back unchanged; see StoredAsBound.
    std::vector<std::uint8_t> FKeptKinds;
    int FInsertKept = -1; // 1 when an inserted record reads back as bound, 0 not, -1 not known
    std::size_t FBufPos = 0;
    bool FBufForward = true;
};

// True when `name` is a bare file name (no path delimiter, not "." or "..", not empty).
bool IsBareName(std::string_view name);

} // namespace db
