// Thin RAII layer over the SQLite C interface: a connection to one file and its prepared
// statements. Every failure becomes an EDatabaseError that names the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class TSqlStmt;

// One open SQLite file. Opened with a busy timeout and a rollback journal, so several
// processes can share the file; a busy file is waited for up to the timeout.
class TSqlConn {
public:
    // Opens `path`; with `create` a missing file is created, else a missing file is an error.
    TSqlConn(const std::string& path, bool create);
    ~TSqlConn();
    TSqlConn(const TSqlConn&) = delete;
    TSqlConn& operator=(const TSqlConn&) = delete;

    sqlite3* Handle() const { return FDb; }
    const std::string& Path() const { return FPath; }
    // Runs statements without results (BEGIN, COMMIT, DDL). Never pass outside text in `sql`.
    void Exec(const char* sql);
    // Throws EDatabaseError with `what`, the SQLite message and the file name.
    [[noreturn]] void Fail(std::string_view what) const;
    std::int64_t LastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    bool InTransaction() const;

    static constexpr int BusyTimeoutMs = 10000;

private:
    sqlite3* FDb = nullptr;
    std::string FPath;
    std::chrono::steady_clock::time_point FBusySince; // start of the current wait
};

// A prepared statement; Bind* take 1-based positions, Column* 0-based ones. Reset() after
// use releases the file lock that a read holds.
class TSqlStmt {
public:
    TSqlStmt(TSqlConn& conn, const std::string& sql);
    ~TSqlStmt();
    TSqlStmt(const TSqlStmt&) = delete;
    TSqlStmt& operator=(const TSqlStmt&) = delete;

    // True while a row is available, false when done.
    bool Step();
    void Reset();
    void BindNull(int pos);
    void BindInt(int pos, std::int64_t v);
    void BindDouble(int pos, double v);
    void BindText(int pos, std::string_view v);
    // Binds the text without a copy: it must stay unchanged until Reset.
    void BindTextInPlace(int pos, std::string_view v);

    int ColumnType(
        int col) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    std::int64_t ColumnInt(int col) const;
    double ColumnDouble(int col) const;
    std::string ColumnText(int col) const;
    // The text of a column, valid until the next Step or Reset.
    std::string_view ColumnTextView(int col) const;
    // The same, or nothing for NULL (also for a BLOB of no bytes).
    std::optional<std::string_view> ColumnTextOrNull(int col) const;
    // For reading many columns of a row without a call of this layer per value.
    sqlite3_stmt* Handle() const { return FStmt; }

private:
    TSqlConn& FConn;
    sqlite3_stmt* FStmt = nullptr;
};

// Resets a statement when the scope ends, also after an exception.
class TSqlReset {
public:
    explicit TSqlReset(TSqlStmt& s) : FStmt(s) {}
    ~TSqlReset() { FStmt.Reset(); }
    TSqlReset(const TSqlReset&) = delete;
    TSqlReset& operator=(const TSqlReset&) = delete;

private:
    TSqlStmt& FStmt;
};

// `name` as a quoted SQL identifier: "name" with inner quotes doubled.
std::string QuoteIdent(std::string_view name);

} // namespace db
