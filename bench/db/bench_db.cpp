// Table engine against the SQLite C API doing the same work: 100,000 receivers inserted in one
// transaction with a prepared statement, then every field of every record read as text. Each
// side runs in a fresh process (so its peak memory is its own), five times; the medians of the
// insert and the walk are printed apart with their ratios. Both sides must read the same
// checksum, or the benchmark fails.
#include "bench/Summary.h"
#include "platform/db/Table.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using db::TFieldType;

namespace {

constexpr int Rows = 100000;
constexpr int Runs = 5;
constexpr int FieldCount = 15;

const db::TFieldDef Fields[FieldCount] = {{"Id", TFieldType::ftAutoInc, 0},
                                          {"Name", TFieldType::ftString, 60},
                                          {"Address", TFieldType::ftString, 60},
                                          {"Zip", TFieldType::ftString, 20},
                                          {"City", TFieldType::ftString, 40},
                                          {"Country", TFieldType::ftString, 30},
                                          {"DeliveryNotes1", TFieldType::ftString, 60},
                                          {"DeliveryNotes2", TFieldType::ftString, 60},
                                          {"DestCity", TFieldType::ftString, 40},
                                          {"GAN", TFieldType::ftString, 20},
                                          {"Avisering", TFieldType::ftInteger, 0},
                                          {"PhoneFax", TFieldType::ftString, 20},
                                          {"PallNr", TFieldType::ftString, 20},
                                          {"FreightCo", TFieldType::ftString, 30},
                                          {"Payment", TFieldType::ftInteger, 0}};
const int TextFields[] = {1, 2, 3, 4, 5, 8, 9};

// The text of field `f` of receiver `i`.
std::string Text(int f, int i) {
    switch (f) {
    case 1:
        return "Mottagare " + std::to_string(i) + " AB";
    case 2:
        return "Storgatan " + std::to_string(i % 200);
    case 3:
        return std::to_string(10000 + i % 89999);
    case 4:
        return "Ort " + std::to_string(i % 500);
    case 5:
        return "Sverige";
    case 8:
        return "Terminal " + std::to_string(i % 50);
    default:
        return std::to_string(i * 7);
    }
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct TResult {
    double Insert = 0, Walk = 0;
    long Checksum = 0;
    long PeakKb = 0;
};

TResult Ours(const std::string& dir) {
    TResult r;
    db::TTable t;
    t.SetDirectory(dir);
    t.SetTableName("Receivers");
    t.FieldDefs.assign(std::begin(Fields), std::end(Fields));
    t.CreateTable();
    t.Open();
    db::TField* f[FieldCount];
    for (int i = 0; i < FieldCount; ++i)
        f[i] = &t.FieldByName(Fields[i].Name);
    auto start = Clock::now();
    t.StartTransaction();
    for (int i = 1; i <= Rows; ++i) {
        t.Insert();
        for (int k : TextFields)
            f[k]->SetAsString(Text(k, i));
        f[10]->SetAsInteger(1);
        f[14]->SetAsInteger(i % 3 + 1);
        t.Post();
    }
    t.Commit();
    auto mid = Clock::now();
    for (t.First(); !t.Eof(); t.Next())
        for (db::TField* field : f)
            r.Checksum += static_cast<long>(field->AsString().size());
    r.Insert = Seconds(start, mid);
    r.Walk = Seconds(mid, Clock::now());
    return r;
}

void Check(int rc, sqlite3* d) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(d));
        std::exit(1);
    }
}

// The C API doing what the engine does: the same file settings (rollback journal), a prepared
// insert with bound texts and integers, a select in key order read column by column as text.
TResult Peer(const std::string& dir) {
    TResult r;
    sqlite3* d = nullptr;
    Check(sqlite3_open((dir + "/Receivers.dat").c_str(), &d), d);
    Check(sqlite3_exec(d, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), d);
    std::string create = "CREATE TABLE \"Receivers\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT";
    std::string cols, params;
    for (int i = 1; i < FieldCount; ++i) {
        const bool isInt = Fields[i].DataType == TFieldType::ftInteger;
        create += ", \"" + std::string(Fields[i].Name) + "\" " +
                  (isInt ? "INTEGER" : "VARCHAR(" + std::to_string(Fields[i].Size) + ")");
        cols += std::string(i > 1 ? "," : "") + "\"" + Fields[i].Name + "\"";
        params += std::string(i > 1 ? "," : "") + "?" + std::to_string(i);
    }
    Check(sqlite3_exec(d, (create + ")").c_str(), nullptr, nullptr, nullptr), d);
    sqlite3_stmt* ins = nullptr;
    const std::string sql = "INSERT INTO \"Receivers\" (" + cols + ") VALUES (" + params + ")";
    Check(sqlite3_prepare_v2(d, sql.c_str(), -1, &ins, nullptr), d);
    auto start = Clock::now();
    Check(sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), d);
    for (int i = 1; i <= Rows; ++i) {
        for (int p = 1; p < FieldCount; ++p)
            sqlite3_bind_null(ins, p);
        for (int k : TextFields) {
            const std::string v = Text(k, i);
            sqlite3_bind_text(ins, k, v.data(), int(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_int(ins, 10, 1);
        sqlite3_bind_int(ins, 14, i % 3 + 1);
        Check(sqlite3_step(ins), d);
        sqlite3_reset(ins);
    }
    Check(sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr), d);
    sqlite3_finalize(ins);
    auto mid = Clock::now();
    sqlite3_stmt* sel = nullptr;
    Check(sqlite3_prepare_v2(d, "SELECT * FROM \"Receivers\" ORDER BY rowid", -1, &sel, nullptr),
          d);
    while (sqlite3_step(sel) == SQLITE_ROW)
        for (int c = 0; c < FieldCount; ++c) {
            sqlite3_column_text(sel, c);
            r.Checksum += sqlite3_column_bytes(sel, c);
        }
    sqlite3_finalize(sel);
    r.Insert = Seconds(start, mid);
    r.Walk = Seconds(mid, Clock::now());
    sqlite3_close(d);
    return r;
}

// Runs one side in a fresh process on a fresh folder.
TResult InChild(TResult (*side)(const std::string&)) {
    std::string tmpl = (fs::temp_directory_path() / "zvbenchXXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::exit(1);
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        TResult r = side(tmpl);
        if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    TResult r;
    const bool got = read(fds[0], &r, sizeof r) == sizeof r;
    close(fds[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    fs::remove_all(tmpl);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "benchmark child failed\n");
        std::exit(1);
    }
    r.PeakKb = use.ru_maxrss;
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    std::vector<double> oi, ow, pi, pw, om, pm;
    long ourSum = 0, peerSum = 0;
    for (int run = 0; run < Runs; ++run) { // alternating, so load changes hit both sides
        const TResult o = InChild(Ours), p = InChild(Peer);
        oi.push_back(o.Insert), ow.push_back(o.Walk), om.push_back(double(o.PeakKb));
        pi.push_back(p.Insert), pw.push_back(p.Walk), pm.push_back(double(p.PeakKb));
        ourSum = o.Checksum, peerSum = p.Checksum;
    }
    if (ourSum != peerSum) {
        std::fprintf(stderr, "checksums differ: ours %ld, C API %ld\n", ourSum, peerSum);
        return 1;
    }
    std::printf("%d receivers, medians of %d cold runs each (checksum %ld on both sides)\n", Rows,
                Runs, ourSum);
    std::printf("insert: table engine %.3f s, C API %.3f s, ratio %.2f\n", Median(oi), Median(pi),
                Median(oi) / Median(pi));
    std::printf("walk:   table engine %.3f s, C API %.3f s, ratio %.2f (target <= 1.2)\n",
                Median(ow), Median(pw), Median(ow) / Median(pw));
    std::printf("peak memory: table engine %.1f MB, C API %.1f MB, ratio %.2f\n", Median(om) / 1024,
                Median(pm) / 1024, Median(om) / Median(pm));
    // The checksums were compared above: a difference has already failed the run.
    benchsummary::Print("insert (table engine / SQLite C API)", "wall", Median(oi), Median(pi),
                        true);
    benchsummary::Print("walk (table engine / SQLite C API)", "wall", Median(ow), Median(pw), true);
    benchsummary::Print("peak memory (table engine / SQLite C API)", "peak", Median(om), Median(pm),
                        true);
    return 0;
}
