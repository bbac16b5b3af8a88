// The dataset cursor over one SQLite table file.
#include "platform/db/Table.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteConn.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace db {

namespace {

// Records fetched per read while walking; each read is one short SQLite read transaction. A
// walk that keeps going one way doubles its batches up to MaxBatch, so that its reads (each
// with its locking and its check of the file for changes) become rare; any other move starts
// small again.
constexpr int BatchSize = 64;
constexpr int MaxBatch = 256;

// True when the open file holds the table (its name compared without regard to case).
bool HoldsTable(TSqlConn& conn, const std::string& table) {
    TSqlStmt probe(conn, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 "
                         "COLLATE NOCASE");
    probe.BindText(1, table);
    const bool has = probe.Step();
    probe.Reset();
    return has;
}

// SQLite's quick check of the file; one that cannot be read fails it.
bool PassesQuickCheck(TSqlConn& conn) {
    try {
        TSqlStmt s(conn, "PRAGMA quick_check");
        const bool ok = s.Step() && s.ColumnText(0) == "ok" && !s.Step();
        s.Reset();
        return ok;
    } catch (const EDatabaseError&) {
        return false;
    }
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The field type of an SQLite column from its declared type (see TFieldType).
TFieldDef FieldDefFromDecl(std::string name, const std::string& declared, bool primaryKey) {
    TFieldDef def{std::move(name), TFieldType::ftUnknown, 0};
    std::string t = UpperAscii(declared);
    auto has = [&](const char* k) { return t.find(k) != std::string::npos; };
    if (has("INT")) {
        def.DataType = primaryKey ? TFieldType::ftAutoInc : TFieldType::ftInteger;
    } else if (has("CHAR")) {
        def.DataType = TFieldType::ftString;
        def.Size = 255;
        auto open = t.find('(');
        if (open != std::string::npos) {
            int n = std::atoi(t.c_str() + open + 1);
            if (n > 0) def.Size = n;
        }
    } else if (has("DATE") || has("TIME")) {
        def.DataType = TFieldType::ftDateTime;
    } else if (has("DOUB") || has("REAL") || has("FLOA")) {
        def.DataType = TFieldType::ftFloat;
    } else if (has("TEXT") || has("MEMO") || has("CLOB")) {
        def.DataType = TFieldType::ftMemo;
    }
    return def;
}

// Kinds of value as bits of TFieldValue's alternatives.
constexpr std::uint8_t KindNull = 1 << 0, KindInt = 1 << 1, KindReal = 1 << 2, KindText = 1 << 3;

// The kinds of value that a column of this declared type stores and reads back unchanged: its
// type affinity (found as SQLite finds it) converts the others. A real is kept only by a REAL
// column (the others turn a whole number into an integer); NULL not by a NOT NULL column, which
// either refuses it or puts its default in its place.
std::uint8_t KeptKinds(const std::string& declared, bool notNull) {
    const std::string t = UpperAscii(declared);
    auto has = [&](const char* k) { return t.find(k) != std::string::npos; };
    std::uint8_t kinds = notNull ? 0 : KindNull;
    if (has("INT"))
        kinds |= KindInt; // INTEGER
    else if (has("CHAR") || has("CLOB") || has("TEXT"))
        kinds |= KindText; // TEXT
    else if (has("BLOB") || t.empty())
        kinds |= KindInt | KindText; // BLOB: stored as given
    else if (has("REAL") || has("FLOA") || has("DOUB"))
        kinds |= KindReal; // REAL
    else
        kinds |= KindInt; // NUMERIC
    return kinds;
}

std::string DeclaredType(const TFieldDef& def) {
    switch (def.DataType) {
    case TFieldType::ftAutoInc:
        return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case TFieldType::ftString:
        return "VARCHAR(" + std::to_string(def.Size) + ")";
    case TFieldType::ftInteger:
        return "INTEGER";
    case TFieldType::ftFloat:
        return "DOUBLE";
    case TFieldType::ftDateTime:
        return "DATETIME";
    case TFieldType::ftMemo:
        return "TEXT";
    case TFieldType::ftUnknown:
        break;
    }
    throw EDatabaseError("Field '" + def.Name + "' has no valid type");
}

std::vector<std::string> SplitFields(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        auto end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string name(list.substr(start, end - start));
        while (!name.empty() && name.front() == ' ')
            name.erase(name.begin());
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (!name.empty()) out.push_back(std::move(name));
        start = end + 1;
    }
    return out;
}

// Puts AText into the string AValue already holds, in its memory when it has room, so that a
// buffer refilled row after row keeps its strings' memory.
void AssignText(TFieldValue& AValue, std::string_view AText) {
    if (auto* held = std::get_if<std::string>(&AValue)) {
        held->clear();
        held->append(AText);
    } else {
        AValue.emplace<std::string>(AText);
    }
}

// Reads a column of the current row into AValue.
void ReadColumn(sqlite3_stmt* s, int col, TFieldValue& AValue) {
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER:
        AValue = static_cast<std::int64_t>(sqlite3_column_int64(s, col));
        break;
    case SQLITE_FLOAT:
        AValue = sqlite3_column_double(s, col);
        break;
    case SQLITE_NULL:
        AValue = std::monostate{};
        break;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        AssignText(AValue, std::string_view(text ? text : "", static_cast<std::size_t>(
                                                                  sqlite3_column_bytes(s, col))));
    }
    }
}

void ReadColumn(const TSqlStmt& s, int col, TFieldValue& AValue) {
    ReadColumn(s.Handle(), col, AValue);
}

// A column of TEXT affinity (a string field) holds text or NULL: read without asking its type,
// one call to the library fewer per field.
void ReadTextColumn(sqlite3_stmt* s, int col, TFieldValue& AValue) {
    if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col)))
        AssignText(AValue,
                   std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s, col))));
    else
        AValue = std::monostate{};
}

TFieldValue ReadColumn(const TSqlStmt& s, int col) {
    TFieldValue value;
    ReadColumn(s, col, value);
    return value;
}

} // namespace

bool IsBareName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

namespace {

// A statement prepared when first used: at start most tables only read their first records.
// False when it has no text (a table without columns to update).
class TLazyStmt {
public:
    TLazyStmt() = default;
    TLazyStmt(TSqlConn& conn, std::string sql) : FConn(&conn), FSql(std::move(sql)) {}
    explicit operator bool() const { return FConn != nullptr; }
    TSqlStmt& operator*() {
        if (!FStmt) FStmt = std::make_unique<TSqlStmt>(*FConn, FSql);
        return *FStmt;
    }
    TSqlStmt* operator->() { return &**this; }

private:
    TSqlConn* FConn = nullptr;
    std::string FSql;
    std::unique_ptr<TSqlStmt> FStmt;
};

} // namespace

// How FetchBatch reads each field.
enum class TRead : std::uint8_t { RowId, Text, Any };

struct TTable::TStatements {
    TLazyStmt First, Last, After, Before, ById, Count, CountUpTo, Insert, Update, Delete;
    int UpdateKeyPos = 0;     // parameter position of the rowid in Update
    std::vector<TRead> Reads; // per field
};

TTable::TTable() = default;

TTable::TTable(TDatabase* database) {
    SetDatabase(database);
}

TTable::~TTable() {
    Close();
    if (FDatabase) FDatabase->Detach(this);
}

// ---------------------------------------------------------------- location

void TTable::SetDatabase(TDatabase* database) {
    if (database == FDatabase) return;
    Close();
    if (FDatabase) FDatabase->Detach(this);
    FDatabase = database;
    if (FDatabase) FDatabase->Attach(this);
}

void TTable::SetDirectory(std::string folder) {
    if (folder == FDirectory) return;
    Close();
    FDirectory = std::move(folder);
}

std::string TTable::Directory() const {
    if (!FDirectory.empty() || !FDatabase) return FDirectory;
    return FDatabase->Directory();
}

void TTable::SetTableName(std::string name) {
    if (!IsBareName(name)) throw EDatabaseError("Invalid table name '" + name + "'");
    if (name == FTableName) return;
    Close();
    FTableName = std::move(name);
}

void TTable::SetExclusive(bool exclusive) {
    Close();
    FExclusive = exclusive;
}

std::string TTable::FileName() const {
    std::string file = FTableName + ".dat";
    std::string found = rtl::FindFileIgnoreCase(Directory(), file);
    return found.empty() ? (fs::path(Directory()) / file).string() : found;
}

bool TTable::Exists() const {
    if (FTableName.empty()) return false;
    const std::string file = rtl::FindFileIgnoreCase(Directory(), FTableName + ".dat");
    if (file.empty()) return false;
    // A file left without its table (creation cut short) does not count; a file that cannot
    // be read does, so that nothing is created over it.
    try {
        TSqlConn conn(file, false);
        return HoldsTable(conn, FTableName);
    } catch (const EDatabaseError&) {
        return true;
    }
}

// ---------------------------------------------------------------- creation

// The statements that make the table and its indexes; throws on invalid definitions.
std::vector<std::string> TTable::CreateStatements() const {
    if (FTableName.empty()) throw EDatabaseError("No table name given");
    if (FieldDefs.empty()) throw EDatabaseError("Table '" + FTableName + "' has no fields");
    std::error_code ec;
    if (!fs::is_directory(Directory(), ec))
        throw EDatabaseError("Folder " + Directory() + " does not exist");

    std::string sql = "CREATE TABLE " + QuoteIdent(FTableName) + " (";
    for (std::size_t i = 0; i < FieldDefs.size(); ++i) {
        if (FieldDefs[i].Name.empty())
            throw EDatabaseError("A field of '" + FTableName + "' has no name");
        if (FieldDefs[i].DataType == TFieldType::ftString && FieldDefs[i].Size <= 0)
            throw EDatabaseError("Field '" + FieldDefs[i].Name + "' has no size");
        sql += (i ? ", " : "") + QuoteIdent(FieldDefs[i].Name) + " " + DeclaredType(FieldDefs[i]);
    }
    sql += ")";
    std::vector<std::string> indexes;
    for (const TIndexDef& ix : IndexDefs) {
        if (ix.Primary) continue; // the auto-increment field is the rowid
        std::string cols, name = ix.Name;
        for (const std::string& f : SplitFields(ix.Fields)) {
            if (!cols.empty()) cols += ", ";
            cols += QuoteIdent(f) + (ix.CaseInsensitive ? " COLLATE NOCASE" : "") +
                    (ix.Descending ? " DESC" : "");
            if (ix.Name.empty()) name += "_" + f;
        }
        if (cols.empty()) throw EDatabaseError("Index '" + ix.Name + "' has no fields");
        if (ix.Name.empty()) name = FTableName + name;
        indexes.push_back(std::string("CREATE ") + (ix.Unique ? "UNIQUE " : "") + "INDEX " +
                          QuoteIdent(name) + " ON " + QuoteIdent(FTableName) + " (" + cols + ")");
    }
    indexes.insert(indexes.begin(), sql);
    return indexes;
}

void TTable::CreateTable() {
    const std::vector<std::string> statements = CreateStatements();
    std::error_code ec;
    const std::string path = FileName();
    const bool existed = fs::exists(path, ec);
    bool created = false;
    try {
        TSqlConn conn(path, true);
        conn.Exec("BEGIN EXCLUSIVE");
        try {
            if (!HoldsTable(conn, FTableName)) {
                for (const std::string& s : statements)
                    conn.Exec(s.c_str());
                created = true;
            }
            conn.Exec("COMMIT");
        } catch (...) {
            if (conn.InTransaction()) conn.Exec("ROLLBACK");
            throw;
        }
    } catch (...) {
        // Leave no empty file behind: it would count as an existing table.
        if (!existed) fs::remove(path, ec);
        throw;
    }
    (void)created;
}

void TTable::CreateTable(rtl::TNewFileSet& files, const std::function<void(TTable&)>& fill) {
    std::error_code ec;
    const std::string path = FileName();
    if (fs::exists(path, ec) || ec) return CreateTable();
    const std::vector<std::string> statements = CreateStatements();
    std::string temp;
    try {
        temp = files.Reserve(path);
    } catch (const std::exception& e) {
        throw EDatabaseError(e.what());
    }
    // Nobody else sees the file before it is put in place, and the set syncs it: no journal,
    // no syncs of its own.
    {
        TSqlConn conn(temp, false);
        conn.Exec("PRAGMA journal_mode=OFF");
        conn.Exec("PRAGMA synchronous=OFF");
        conn.Exec("BEGIN");
        for (const std::string& s : statements)
            conn.Exec(s.c_str());
        conn.Exec("COMMIT");
    }
    if (!fill) return;
    Close();
    FNewFile = temp;
    try {
        Open();
        fill(*this);
    } catch (...) {
        Close();
        FNewFile.clear();
        throw;
    }
    Close();
    FNewFile.clear();
}

// ---------------------------------------------------------------- open and close

void TTable::Open() {
    OpenFile(false);
}

bool TTable::OpenIfSound() {
    return OpenFile(true);
}

bool TTable::OpenFile(bool check) {
    if (Active()) return true;
    if (FTableName.empty()) throw EDatabaseError("No table name given");
    if (FDatabase && !FDatabase->Connected() && FDirectory.empty()) FDatabase->Open();
    const std::string file =
        FNewFile.empty() ? rtl::FindFileIgnoreCase(Directory(), FTableName + ".dat") : FNewFile;
    const auto missing = [&] {
        return EDatabaseError("Table '" + FTableName + "' does not exist in " + Directory());
    };
    if (file.empty()) throw missing();
    try {
        // One connection checks the file when asked, finds the table and then serves it (a
        // file left without its table by a cut-short creation is no table). Checked, a file
        // that cannot be read, is damaged or lacks the table leaves the table closed.
        try {
            FConn = std::make_unique<TSqlConn>(file, false);
        } catch (const EDatabaseError&) {
            if (!check) throw;
            return false;
        }
        if ((check && !PassesQuickCheck(*FConn)) || !HoldsTable(*FConn, FTableName)) {
            if (!check) throw missing();
            FConn.reset();
            return false;
        }
        if (!FNewFile.empty()) { // nobody else sees it before its set puts it in place
            FConn->Exec("PRAGMA journal_mode=OFF");
            FConn->Exec("PRAGMA synchronous=OFF");
        }
        if (FExclusive) {
            FConn->Exec("PRAGMA locking_mode=EXCLUSIVE");
            FConn->Exec("BEGIN EXCLUSIVE");
            FConn->Exec("COMMIT");
        }
        ReadStructure();
        PrepareStatements();
    } catch (...) {
        FStmts.reset();
        FConn.reset();
        throw;
    }
    FState = TDataSetState::dsBrowse;
    First();
    return true;
}

void TTable::Close() {
    if (!Active()) return;
    FStmts.reset();
    FConn.reset();
    FState = TDataSetState::dsInactive;
    FRecord.clear();
    FSaved.clear();
    FBuf.clear();
    FBufCount = 0;
    FHasRecord = false;
    FEof = FBof = true;
    FRecNo = 0;
}

void TTable::SetActive(bool active) {
    active ? Open() : Close();
}

void TTable::ReadStructure() {
    TSqlStmt find(*FConn, "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 "
                          "COLLATE NOCASE");
    find.BindText(1, FTableName);
    if (!find.Step())
        throw EDatabaseError("Table '" + FTableName + "' not found in " + FConn->Path());
    FSqlName = find.ColumnText(0);
    find.Reset();

    for (auto& f : FAllFields)
        f->FIndex = -1;
    FFieldOrder.clear();
    TSqlStmt info(*FConn, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info(?1)");
    info.BindText(1, FSqlName);
    int keyColumns = 0;
    FRowidField = -1;
    FKeptKinds.clear();
    FInsertKept = -1;
    while (info.Step()) {
        const std::string declared = info.ColumnText(1);
        const std::int64_t pk = info.ColumnInt(2);
        FKeptKinds.push_back(KeptKinds(declared, info.ColumnInt(3) != 0));
        TFieldDef def = FieldDefFromDecl(info.ColumnText(0), declared, pk == 1);
        int index = static_cast<int>(FFieldOrder.size());
        keyColumns += pk > 0;
        // A key of its own declared INTEGER is the row id under another name.
        if (pk == 1 && UpperAscii(declared) == "INTEGER") FRowidField = index;
        TField* field = nullptr;
        for (auto& f : FAllFields)
            if (f->FIndex < 0 && rtl::SameText(f->FieldName(), def.Name)) field = f.get();
        if (field) {
            field->FIndex = index;
            field->FDef = def;
        } else {
            FAllFields.push_back(std::make_unique<TField>(*this, index, def));
            field = FAllFields.back().get();
        }
        FFieldOrder.push_back(field);
    }
    info.Reset();
    if (keyColumns != 1) FRowidField = -1;
    if (FFieldOrder.empty()) throw EDatabaseError("Table '" + FTableName + "' has no fields");
}

void TTable::PrepareStatements() {
    const std::string t = QuoteIdent(FSqlName);
    std::string cols = "rowid";
    std::string insCols, insVals, upd;
    int n = 0;
    for (TField* f : FFieldOrder) {
        cols += ", " + QuoteIdent(f->FieldName());
        if (f->DataType() == TFieldType::ftAutoInc) continue;
        ++n;
        insCols += (insCols.empty() ? "" : ", ") + QuoteIdent(f->FieldName());
        insVals += (insVals.empty() ? "?" : ", ?") + std::to_string(n);
        upd += (upd.empty() ? "" : ", ") + QuoteIdent(f->FieldName()) + "=?" + std::to_string(n);
    }
    // The reading statements take the number of rows as their last parameter.
    const std::string sel = "SELECT " + cols + " FROM " + t;
    auto s = std::make_unique<TStatements>();
    auto prep = [&](std::string sql) { return TLazyStmt(*FConn, std::move(sql)); };
    s->First = prep(sel + " ORDER BY rowid LIMIT ?1");
    s->Last = prep(sel + " ORDER BY rowid DESC LIMIT ?1");
    s->After = prep(sel + " WHERE rowid>?1 ORDER BY rowid LIMIT ?2");
    s->Before = prep(sel + " WHERE rowid<?1 ORDER BY rowid DESC LIMIT ?2");
    s->ById = prep(sel + " WHERE rowid=?1 LIMIT ?2");
    s->Count = prep("SELECT count(*) FROM " + t);
    s->CountUpTo = prep("SELECT count(*) FROM " + t + " WHERE rowid<=?1");
    s->Insert =
        prep(insCols.empty() ? "INSERT INTO " + t + " DEFAULT VALUES"
                             : "INSERT INTO " + t + " (" + insCols + ") VALUES (" + insVals + ")");
    if (!upd.empty())
        s->Update = prep("UPDATE " + t + " SET " + upd + " WHERE rowid=?" + std::to_string(n + 1));
    s->UpdateKeyPos = n + 1;
    for (std::size_t i = 0; i < FFieldOrder.size(); ++i)
        s->Reads.push_back(static_cast<int>(i) == FRowidField                   ? TRead::RowId
                           : FFieldOrder[i]->DataType() == TFieldType::ftString ? TRead::Text
                                                                                : TRead::Any);
    s->Delete = prep("DELETE FROM " + t + " WHERE rowid=?1");
    *s->First; // prepared now: a table whose records cannot be read does not open
    FStmts = std::move(s);
}

void TTable::ThrowClosed() const {
    throw EDatabaseError("Cannot perform this operation on a closed table '" + FTableName + "'");
}

// Leaves insert or edit state before the cursor moves: posts a changed record, drops an
// unchanged one.
void TTable::CheckBrowse() {
    CheckActive();
    if (FState == TDataSetState::dsBrowse) return;
    if (FModified)
        Post();
    else
        Cancel();
}

// ---------------------------------------------------------------- navigation

bool TTable::FetchBatch(TSqlStmt& stmt, const std::int64_t* key, int rows, bool forward) {
    TSqlReset reset(stmt);
    if (key) stmt.BindInt(1, *key);
    stmt.BindInt(key ? 2 : 1, rows);
    FBufCount = 0;
    FBufAsked = static_cast<std::size_t>(rows);
    const std::vector<TRead>& reads = FStmts->Reads;
    const std::size_t cols = reads.size();
    sqlite3_stmt* const row = stmt.Handle();
    while (stmt.Step()) {
        // The rows of the last batch are overwritten in place.
        if (FBufCount == FBuf.size()) FBuf.emplace_back();
        auto& [rowKey, rec] = FBuf[FBufCount++];
        rowKey = sqlite3_column_int64(row, 0);
        rec.resize(cols);
        for (std::size_t i = 0; i < cols; ++i) {
            const int col = static_cast<int>(i) + 1;
            switch (reads[i]) {
            case TRead::RowId: // the same column as the row id read above
                rec[i] = rowKey;
                break;
            case TRead::Text:
                ReadTextColumn(row, col, rec[i]);
                break;
            case TRead::Any:
                ReadColumn(row, col, rec[i]);
            }
        }
    }
    FBufPos = 0;
    FBufForward = forward;
    return FBufCount > 0;
}

// A buffered row is taken once (the buffer is read in one direction and fetched again on a
// turn), so it is swapped in: the old record's strings keep their memory for the next batch.
void TTable::TakeBufferRow() {
    FKey = FBuf[FBufPos].first;
    FRecord.swap(FBuf[FBufPos].second);
    FHasRecord = true;
}

// The size of the next batch read in direction `forward` once the read-ahead is used up.
int TTable::NextBatchSize(bool forward) const {
    const bool walking = FBufForward == forward && FBufCount > 0 && FBufCount == FBufAsked;
    return walking ? std::min(static_cast<int>(FBufAsked) * 2, MaxBatch) : BatchSize;
}

bool TTable::LoadKey(std::int64_t key) {
    if (!FetchBatch(*FStmts->ById, &key, 1, true)) return false;
    TakeBufferRow();
    FBufCount = 0;
    return true;
}

void TTable::SetEmpty() {
    FRecord.assign(static_cast<std::size_t>(FieldCount()), TFieldValue{});
    FHasRecord = false;
    FEof = FBof = true;
    FRecNo = 0;
    FBufCount = 0;
}

void TTable::Invalidate() {
    FBufCount = 0;
}

void TTable::First() {
    CheckBrowse();
    if (!FetchBatch(*FStmts->First, nullptr, BatchSize, true)) return SetEmpty();
    TakeBufferRow();
    FRecNo = 1;
    FBof = true;
    FEof = false;
}

void TTable::Last() {
    CheckBrowse();
    if (!FetchBatch(*FStmts->Last, nullptr, BatchSize, false)) return SetEmpty();
    TakeBufferRow();
    FRecNo = 0;
    FEof = true;
    FBof = false;
}

void TTable::Next() {
    CheckBrowse();
    if (!FHasRecord) {
        FEof = true;
        return;
    }
    if (FBufForward && FBufPos + 1 < FBufCount) {
        ++FBufPos;
    } else if (!FetchBatch(*FStmts->After, &FKey, NextBatchSize(true), true)) {
        FEof = true;
        return;
    }
    TakeBufferRow();
    FEof = FBof = false;
    if (FRecNo > 0) ++FRecNo;
}

void TTable::Prior() {
    CheckBrowse();
    if (!FHasRecord) {
        FBof = true;
        return;
    }
    if (!FBufForward && FBufPos + 1 < FBufCount) {
        ++FBufPos;
    } else if (!FetchBatch(*FStmts->Before, &FKey, NextBatchSize(false), false)) {
        FBof = true;
        return;
    }
    TakeBufferRow();
    FEof = FBof = false;
    if (FRecNo > 0) --FRecNo;
}

int TTable::RecordCount() {
    CheckActive();
    TSqlReset reset(*FStmts->Count);
    FStmts->Count->Step();
    return static_cast<int>(FStmts->Count->ColumnInt(0));
}

int TTable::RecNo() {
    CheckActive();
    if (!FHasRecord || FState == TDataSetState::dsInsert) return 0;
    if (FRecNo <= 0) {
        TSqlReset reset(*FStmts->CountUpTo);
        FStmts->CountUpTo->BindInt(1, FKey);
        FStmts->CountUpTo->Step();
        FRecNo = static_cast<int>(FStmts->CountUpTo->ColumnInt(0));
    }
    return FRecNo;
}

bool TTable::FindKey(std::int64_t id) {
    CheckBrowse();
    if (!LoadKey(id)) return false;
    FRecNo = 0;
    FEof = FBof = false;
    return true;
}

bool TTable::Locate(std::string_view fields, const std::vector<std::string>& values,
                    bool caseInsensitive) {
    CheckBrowse();
    std::vector<std::string> names = SplitFields(fields);
    if (names.empty() || names.size() != values.size())
        throw EDatabaseError("Locate on '" + FTableName + "' needs one value per field");
    std::vector<TField*> keyFields;
    std::string sql = "SELECT rowid";
    for (const std::string& n : names) {
        keyFields.push_back(&FieldByName(n));
        sql += ", " + QuoteIdent(keyFields.back()->FieldName());
    }
    sql += " FROM " + QuoteIdent(FSqlName) + " ORDER BY rowid";
    TSqlStmt scan(*FConn, sql);
    std::int64_t found = 0;
    bool hit = false;
    while (!hit && scan.Step()) {
        hit = true;
        for (std::size_t i = 0; hit && i < keyFields.size(); ++i) {
            std::string text =
                ValueToText(ReadColumn(scan, static_cast<int>(i) + 1), keyFields[i]->DataType(),
                            rtl::TFormatSettings::Invariant());
            hit = caseInsensitive ? rtl::SameText(text, values[i]) : text == values[i];
        }
        if (hit) found = scan.ColumnInt(0);
    }
    scan.Reset();
    return hit && FindKey(found);
}

void TTable::Refresh() {
    CheckBrowse();
    Invalidate();
    if (!FHasRecord || !LoadKey(FKey)) First();
}

// ---------------------------------------------------------------- changes

void TTable::CheckWritable() {
    CheckActive();
    if (FState == TDataSetState::dsBrowse)
        throw EDatabaseError("Table '" + FTableName + "' is not in edit or insert mode");
}

void TTable::SetFieldValue(int index, TFieldValue v) {
    CheckWritable();
    FRecord.at(static_cast<std::size_t>(index)) = std::move(v);
    FModified = true;
}

void TTable::SetFieldText(int index, std::string_view text) {
    CheckWritable();
    AssignText(FRecord.at(static_cast<std::size_t>(index)), text);
    FModified = true;
}

void TTable::Insert() {
    CheckBrowse();
    // The current record is kept for Cancel; the new one starts empty.
    FSaved.swap(FRecord);
    FSavedHasRecord = FHasRecord;
    FRecord.assign(static_cast<std::size_t>(FieldCount()), TFieldValue{});
    FState = TDataSetState::dsInsert;
    FModified = false;
}

void TTable::Edit() {
    CheckActive();
    if (FState != TDataSetState::dsBrowse) return;
    if (!FHasRecord) return Insert();
    FSaved = FRecord;
    FSavedHasRecord = true;
    FState = TDataSetState::dsEdit;
    FModified = false;
}

template <class F> void TTable::Write(F&& action) {
    const bool own = !FConn->InTransaction();
    if (own) FConn->Exec("BEGIN IMMEDIATE");
    try {
        action();
        if (own) FConn->Exec("COMMIT");
    } catch (...) {
        if (own && FConn->InTransaction()) {
            try {
                FConn->Exec("ROLLBACK");
            } catch (const EDatabaseError&) {
                // the first error is the one to report
            }
        }
        throw;
    }
}

// Texts are bound where the record holds them: it stays unchanged until the statement's reset.
void TTable::BindRecord(TSqlStmt& stmt) {
    int pos = 0;
    for (TField* f : FFieldOrder) {
        if (f->DataType() == TFieldType::ftAutoInc) continue;
        ++pos;
        const TFieldValue& v = FRecord[static_cast<std::size_t>(f->Index())];
        if (auto* i = std::get_if<std::int64_t>(&v))
            stmt.BindInt(pos, *i);
        else if (auto* d = std::get_if<double>(&v))
            stmt.BindDouble(pos, *d);
        else if (auto* s = std::get_if<std::string>(&v))
            stmt.BindTextInPlace(pos, *s);
        else
            stmt.BindNull(pos);
    }
}

// True when the record about to be posted will be stored exactly as FRecord holds it, so that
// it need not be read back: no trigger of the file may change it, texts are stored as bound
// (a UTF-8 file), every key the engine leaves out is the row id, and every value is of a kind
// its column keeps (a real that is NaN or -0 is stored as NULL or 0).
bool TTable::StoredAsBound() {
    if (FInsertKept < 0) {
        TSqlStmt s(*FConn, "SELECT (SELECT count(*) FROM sqlite_master WHERE type='trigger' AND "
                           "tbl_name=?1 COLLATE NOCASE), (SELECT encoding FROM pragma_encoding)");
        TSqlReset reset(s);
        s.BindText(1, FSqlName);
        bool kept = s.Step() && s.ColumnInt(0) == 0 && s.ColumnTextView(1) == "UTF-8";
        for (int i = 0; i < FieldCount(); ++i)
            if (FFieldOrder[static_cast<std::size_t>(i)]->DataType() == TFieldType::ftAutoInc &&
                i != FRowidField)
                kept = false;
        FInsertKept = kept ? 1 : 0;
    }
    if (FInsertKept == 0) return false;
    for (std::size_t i = 0; i < FRecord.size(); ++i) {
        if (static_cast<int>(i) == FRowidField) continue;
        const TFieldValue& v = FRecord[i];
        if (!(FKeptKinds[i] & (1u << v.index()))) return false;
        if (auto* d = std::get_if<double>(&v);
            d && (std::isnan(*d) || (*d == 0 && std::signbit(*d))))
            return false;
    }
    return true;
}

void TTable::Post() {
    CheckActive();
    if (FState == TDataSetState::dsInsert) {
        const bool kept = StoredAsBound();
        std::int64_t key = 0;
        Write([&] {
            TSqlReset reset(*FStmts->Insert);
            BindRecord(*FStmts->Insert);
            FStmts->Insert->Step();
            key = FConn->LastInsertId();
        });
        FState = TDataSetState::dsBrowse;
        Invalidate();
        if (kept) { // the record is current as it stands, with its new key
            FKey = key;
            FHasRecord = true;
            if (FRowidField >= 0) FRecord[static_cast<std::size_t>(FRowidField)] = key;
        } else if (!LoadKey(key)) {
            SetEmpty(); // another instance deleted it at once
        }
        FRecNo = 0;
        FEof = FBof = false;
    } else if (FState == TDataSetState::dsEdit) {
        const bool kept = StoredAsBound();
        if (FStmts->Update) {
            Write([&] {
                TSqlReset reset(*FStmts->Update);
                BindRecord(*FStmts->Update);
                FStmts->Update->BindInt(FStmts->UpdateKeyPos, FKey);
                FStmts->Update->Step();
                if (FConn->Changes() == 0)
                    throw EDatabaseError("Record has been deleted by another user (table '" +
                                         FTableName + "')");
            });
        }
        FState = TDataSetState::dsBrowse;
        Invalidate();
        if (!kept) LoadKey(FKey);
    }
    FModified = false;
}

void TTable::Cancel() {
    CheckActive();
    if (FState == TDataSetState::dsBrowse) return;
    FRecord.swap(FSaved); // the saved copy is not used again before the next Insert or Edit
    FHasRecord = FSavedHasRecord;
    FState = TDataSetState::dsBrowse;
    FModified = false;
}

void TTable::Delete() {
    CheckActive();
    if (FState == TDataSetState::dsInsert) return Cancel();
    if (FState == TDataSetState::dsEdit) Cancel();
    if (!FHasRecord) throw EDatabaseError("Table '" + FTableName + "' has no current record");
    const std::int64_t key = FKey;
    Write([&] {
        TSqlReset reset(*FStmts->Delete);
        FStmts->Delete->BindInt(1, key);
        FStmts->Delete->Step();
    });
    Invalidate();
    const int recNo = FRecNo;
    if (FetchBatch(*FStmts->After, &key, BatchSize, true)) {
        TakeBufferRow();
        FRecNo = recNo;
        FEof = FBof = false;
    } else if (FetchBatch(*FStmts->Before, &key, BatchSize, false)) {
        TakeBufferRow();
        FRecNo = recNo > 1 ? recNo - 1 : 0;
        FEof = true;
        FBof = false;
    } else {
        SetEmpty();
    }
}

// ---------------------------------------------------------------- transactions

void TTable::StartTransaction() {
    CheckActive();
    if (FConn->InTransaction())
        throw EDatabaseError("A transaction is already active on '" + FTableName + "'");
    FConn->Exec("BEGIN IMMEDIATE");
}

void TTable::Commit() {
    CheckActive();
    if (FConn->InTransaction()) FConn->Exec("COMMIT");
}

void TTable::Rollback() {
    CheckActive();
    if (FState != TDataSetState::dsBrowse) Cancel();
    if (FConn->InTransaction()) FConn->Exec("ROLLBACK");
    Invalidate();
    if (!FHasRecord || !LoadKey(FKey)) First();
}

bool TTable::InTransaction() const {
    return FConn && FConn->InTransaction();
}

// ---------------------------------------------------------------- fields

TField* TTable::FindField(std::string_view name) const {
    for (TField* f : FFieldOrder)
        if (rtl::SameText(f->FieldName(), name)) return f;
    if (!Active()) // a closed table still knows the fields it had
        for (auto& f : FAllFields)
            if (rtl::SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TField& TTable::FieldByName(std::string_view name) const {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError("Field '" + std::string(name) + "' not found");
}

// ---------------------------------------------------------------- repair

bool TTable::Repair(bool forceIndexRebuild) {
    if (!Exists()) return false;
    auto check = [](TSqlConn& conn) {
        TSqlStmt s(conn, "PRAGMA integrity_check");
        bool ok = s.Step() && s.ColumnText(0) == "ok" && !s.Step();
        s.Reset();
        return ok;
    };
    try {
        TSqlConn conn(FileName(), false);
        bool ok = check(conn);
        if (!ok || forceIndexRebuild) {
            conn.Exec("REINDEX");
            ok = check(conn);
        }
        return ok;
    } catch (const EDatabaseError&) {
        return false;
    }
}

bool TTable::Check() const {
    const std::string file =
        FNewFile.empty() ? rtl::FindFileIgnoreCase(Directory(), FTableName + ".dat") : FNewFile;
    if (FTableName.empty() || file.empty()) return false;
    try {
        TSqlConn conn(file, false);
        return PassesQuickCheck(conn) && HoldsTable(conn, FTableName);
    } catch (const EDatabaseError&) {
        return false;
    }
}

namespace {

// Column names of a table of an open file, in table order; empty when the table is missing.
std::vector<std::string> ColumnNames(TSqlConn& conn, const std::string& table) {
    std::vector<std::string> names;
    TSqlStmt info(conn, "SELECT name FROM pragma_table_info(?1)");
    info.BindText(1, table);
    while (info.Step())
        names.push_back(info.ColumnText(0));
    info.Reset();
    return names;
}

// The table's name as the file spells it; "" when the file holds no such table.
std::string SqlTableName(TSqlConn& conn, const std::string& table) {
    TSqlStmt find(conn, "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 "
                        "COLLATE NOCASE");
    find.BindText(1, table);
    std::string name = find.Step() ? find.ColumnText(0) : std::string();
    find.Reset();
    return name;
}

void BindColumn(TSqlStmt& read, int col, TSqlStmt& write, int pos) {
    switch (read.ColumnType(col)) {
    case SQLITE_INTEGER:
        write.BindInt(pos, read.ColumnInt(col));
        break;
    case SQLITE_FLOAT:
        write.BindDouble(pos, read.ColumnDouble(col));
        break;
    case SQLITE_NULL:
        write.BindNull(pos);
        break;
    default:
        write.BindText(pos, read.ColumnText(col));
    }
}

// A record read from a damaged page that holds nothing: a key below 1 (keys count from 1) or
// no value besides its key.
bool IsWreck(const TSqlStmt& read, int count, int idColumn) {
    if (idColumn >= 0 &&
        (read.ColumnType(idColumn) != SQLITE_INTEGER || read.ColumnInt(idColumn) < 1))
        return true;
    for (int i = 0; i < count; ++i)
        if (i != idColumn && read.ColumnType(i) != SQLITE_NULL) return false;
    return true;
}

// Copies a table file, clearing the "version valid for" number (bytes 92-95 of the header) so
// that the header's page count (bytes 28-31) is no longer trusted. False when `from` is no
// readable regular file.
bool CopyWithoutPageCount(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return false;
    std::fstream f(to, std::ios::in | std::ios::out | std::ios::binary);
    char header[100];
    if (!f.read(header, sizeof header)) return true; // too short to be read anyway
    // Any value but the change counter (bytes 24-27) invalidates the page count.
    std::uint32_t counter = (std::uint32_t(std::uint8_t(header[24])) << 24) |
                            (std::uint32_t(std::uint8_t(header[25])) << 16) |
                            (std::uint32_t(std::uint8_t(header[26])) << 8) |
                            std::uint32_t(std::uint8_t(header[27]));
    const std::uint32_t other = counter + 1;
    const char patched[4] = {char(other >> 24), char(other >> 16), char(other >> 8), char(other)};
    f.seekp(92);
    f.write(patched, 4);
    return static_cast<bool>(f);
}

} // namespace

int TTable::CopyReadableRecords(const std::string& source) {
    if (Active()) throw EDatabaseError("Table '" + FTableName + "' is open");
    TSqlConn dst(FileName(), false);
    const std::string dstName = SqlTableName(dst, FTableName);
    if (dstName.empty())
        throw EDatabaseError("Table '" + FTableName + "' does not exist in " + Directory());
    const std::vector<std::string> dstCols = ColumnNames(dst, dstName);

    // Read from a copy whose header no longer vouches for its page count: SQLite then takes
    // the count from the file's size, so a file cut short still yields the pages it has
    // (with a valid count it refuses to read anything at all). The source stays untouched.
    const std::string copy = FileName() + ".salvage";
    struct TRemove {
        std::string File;
        ~TRemove() {
            std::error_code ec;
            fs::remove(File, ec);
            fs::remove(File + "-journal", ec);
        }
    } removeCopy{copy};
    if (!CopyWithoutPageCount(source, copy)) return 0;

    std::unique_ptr<TSqlConn> src;
    std::unique_ptr<TSqlStmt> read;
    std::string cols, params;
    int idColumn = -1;
    try {
        src = std::make_unique<TSqlConn>(copy, false);
        const std::string srcName = SqlTableName(*src, FTableName);
        if (srcName.empty()) return 0;
        int n = 0;
        for (const std::string& c : ColumnNames(*src, srcName)) {
            for (const std::string& d : dstCols)
                if (rtl::SameText(c, d)) {
                    if (rtl::SameText(d, "Id")) idColumn = n;
                    cols += (n ? ", " : "") + QuoteIdent(d);
                    params += (n ? ", ?" : "?") + std::to_string(n + 1);
                    ++n;
                }
        }
        if (n == 0) return 0;
        read = std::make_unique<TSqlStmt>(*src, "SELECT " + cols + " FROM " + QuoteIdent(srcName));
    } catch (const EDatabaseError&) {
        return 0; // nothing of it can be read
    }
    TSqlStmt write(dst, "INSERT OR IGNORE INTO " + QuoteIdent(dstName) + " (" + cols +
                            ") VALUES (" + params + ")");
    const int count = static_cast<int>(std::count(cols.begin(), cols.end(), ',')) + 1;
    int copied = 0;
    dst.Exec("BEGIN");
    try {
        for (;;) {
            bool has = false;
            try {
                has = read->Step();
            } catch (const EDatabaseError&) {
                break; // the rest is unreadable
            }
            if (!has) break;
            if (IsWreck(*read, count, idColumn)) continue;
            for (int i = 0; i < count; ++i)
                BindColumn(*read, i, write, i + 1);
            write.Step();
            write.Reset();
            ++copied;
        }
        read->Reset();
        dst.Exec("COMMIT");
    } catch (...) {
        if (dst.InTransaction()) dst.Exec("ROLLBACK");
        throw;
    }
    return copied;
}

} // namespace db
