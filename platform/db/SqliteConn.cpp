// RAII layer over the SQLite C interface.
#include "platform/db/SqliteConn.h"

#include "platform/db/DbError.h"

#include <sqlite3.h>

#include <chrono>
#include <random>
#include <thread>

namespace db {

namespace {

// Waits for a busy file by polling every few milliseconds, with jitter, until the timeout.
// SQLite's own timeout backs off to 100 ms between tries: a process that writes in a tight
// loop then takes the lock again before the waiter looks, and the waiter starves. Short,
// jittered polls give every process its turn.
int BusyWait(void* arg, int tries) {
    auto* start = static_cast<std::chrono::steady_clock::time_point*>(arg);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) *start = now;
    if (now - *start >= std::chrono::milliseconds(TSqlConn::BusyTimeoutMs)) return 0;
    thread_local std::minstd_rand rng{std::random_device{}()};
    std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 4500));
    return 1;
}

// Each connection's page cache takes its pages from the heap as it needs them. By default a
// connection first allocates room for 20 pages at once and writes a header into each: some
// 90 KB of fresh memory per table file, while a table read at start-up touches a few pages.
void ConfigureOnce() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); // fails harmlessly once running
        return true;
    }();
    (void)configured;
}

} // namespace

TSqlConn::TSqlConn(const std::string& path, bool create) : FPath(path) {
    ConfigureOnce();
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        std::string msg = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EDatabaseError("Cannot open table file " + path + ": " + msg);
    }
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_handler(FDb, BusyWait, &FBusySince);
    try {
        // A rollback journal (not WAL) lets instances on other machines share the folder.
        Exec("PRAGMA journal_mode=DELETE");
    } catch (...) { // a file that is no database fails here; the destructor will not run
        sqlite3_close_v2(FDb);
        throw;
    }
}

TSqlConn::~TSqlConn() {
    sqlite3_close_v2(FDb);
}

void TSqlConn::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(FDb);
        sqlite3_free(err);
        throw EDatabaseError(msg + " (" + FPath + ")");
    }
}

void TSqlConn::Fail(std::string_view what) const {
    throw EDatabaseError(std::string(what) + ": " + sqlite3_errmsg(FDb) + " (" + FPath + ")");
}

std::int64_t TSqlConn::LastInsertId() const {
    return sqlite3_last_insert_rowid(FDb);
}

int TSqlConn::Changes() const {
    return sqlite3_changes(FDb);
}

bool TSqlConn::InTransaction() const {
    return sqlite3_get_autocommit(FDb) == 0;
}

TSqlStmt::TSqlStmt(TSqlConn& conn, const std::string& sql) : FConn(conn) {
    if (sqlite3_prepare_v3(conn.Handle(), sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &FStmt, nullptr) != SQLITE_OK)
        conn.Fail("Cannot prepare \"" + sql + "\"");
}

TSqlStmt::~TSqlStmt() {
    sqlite3_finalize(FStmt);
}

bool TSqlStmt::Step() {
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(FStmt);
    FConn.Fail("Table access failed");
}

void TSqlStmt::Reset() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

void TSqlStmt::BindNull(int pos) {
    sqlite3_bind_null(FStmt, pos);
}
void TSqlStmt::BindInt(int pos, std::int64_t v) {
    sqlite3_bind_int64(FStmt, pos, v);
}
void TSqlStmt::BindDouble(int pos, double v) {
    sqlite3_bind_double(FStmt, pos, v);
}
void TSqlStmt::BindText(int pos, std::string_view v) {
    sqlite3_bind_text64(FStmt, pos, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void TSqlStmt::BindTextInPlace(int pos, std::string_view v) {
    sqlite3_bind_text64(FStmt, pos, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int TSqlStmt::ColumnType(int col) const {
    return sqlite3_column_type(FStmt, col);
}
std::int64_t TSqlStmt::ColumnInt(int col) const {
    return sqlite3_column_int64(FStmt, col);
}
double TSqlStmt::ColumnDouble(int col) const {
    return sqlite3_column_double(FStmt, col);
}
std::string TSqlStmt::ColumnText(int col) const {
    return std::string(ColumnTextView(col));
}

std::string_view TSqlStmt::ColumnTextView(int col) const {
    return ColumnTextOrNull(col).value_or(std::string_view());
}

std::optional<std::string_view> TSqlStmt::ColumnTextOrNull(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, col));
    if (!p) return std::nullopt;
    return std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(FStmt, col)));
}

std::string QuoteIdent(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace db
