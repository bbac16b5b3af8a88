// Table engine against the SQLite C API doing the same work: 100,000 receivers inserted in one
// transaction with a prepared statement, then every field of every record read as text. Each
// side runs in a fresh process (so its peak memory is its own), five times; the medians of the
// insert and the walk are printed apart with their ratios. After the clock, each side's file is
// read back through the C API (every value with its storage class) and the engine's walk is
// repeated: the stored rows and the walked texts must be the same on both sides, or the
// benchmark fails. "bench_db ours" or "bench_db peer" runs one side once, for a profiler.
#include "bench/Summary.h"
#include "platform/db/Table.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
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
const int NullFields[] = {6, 7, 11, 12, 13}; // never set; 10 and 14 are integers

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

// CPU seconds of this process so far (user and system), steadier than wall time on a loaded
// machine; printed by the one-side run.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct TResult {
    double Insert = 0, Walk = 0;
    double InsertCpu = 0, WalkCpu = 0;
    long Checksum = 0;                    // bytes read in the timed walk
    std::uint64_t Walked = 0, Stored = 0; // hashes of the walked texts and of the stored rows
    long PeakKb = 0;
};

// FNV-1a over texts, each closed by its length so that no two sequences run together.
struct TextHash {
    std::uint64_t Value = 14695981039346656037ull;
    void Byte(unsigned char c) { Value = (Value ^ c) * 1099511628211ull; }
    void Add(std::string_view text) {
        for (char c : text)
            Byte(static_cast<unsigned char>(c));
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<unsigned char>(text.size() >> (8 * i)));
    }
};

void Check(int rc, sqlite3* d) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(d));
        std::exit(1);
    }
}

// Opens the receivers in `dir` read-only and prepares a walk of every row in storage order.
sqlite3_stmt* ReadRows(const std::string& dir, sqlite3*& d) {
    Check(sqlite3_open_v2((dir + "/Receivers.dat").c_str(), &d, SQLITE_OPEN_READONLY, nullptr), d);
    sqlite3_stmt* sel = nullptr;
    Check(sqlite3_prepare_v2(d, "SELECT * FROM \"Receivers\" ORDER BY rowid", -1, &sel, nullptr),
          d);
    return sel;
}

// Every stored value of the receivers in `dir`, with its storage class, read through the C API.
std::uint64_t StoredRows(const std::string& dir) {
    sqlite3* d = nullptr;
    sqlite3_stmt* sel = ReadRows(dir, d);
    TextHash h;
    long rows = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(sel); ++c) {
            h.Byte(static_cast<unsigned char>(sqlite3_column_type(sel, c)));
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(sel, c));
            h.Add(std::string_view(text ? text : "", size_t(sqlite3_column_bytes(sel, c))));
        }
    }
    sqlite3_finalize(sel);
    sqlite3_close(d);
    return rows == Rows ? h.Value : 0;
}

[[gnu::noinline]] void OursInsert(db::TTable& t, db::TField* const* f) {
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
}

[[gnu::noinline]] long OursWalk(db::TTable& t, db::TField* const* f) {
    long sum = 0;
    for (t.First(); !t.Eof(); t.Next())
        for (int i = 0; i < FieldCount; ++i)
            sum += static_cast<long>(f[i]->AsString().size());
    return sum;
}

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
    const double cpu0 = CpuSeconds();
    OursInsert(t, f);
    auto mid = Clock::now();
    const double cpu1 = CpuSeconds();
    r.Checksum = OursWalk(t, f);
    r.Insert = Seconds(start, mid);
    r.Walk = Seconds(mid, Clock::now());
    r.InsertCpu = cpu1 - cpu0, r.WalkCpu = CpuSeconds() - cpu1;
    // Untimed: the walked texts themselves, and the rows as the file holds them.
    TextHash walked;
    for (t.First(); !t.Eof(); t.Next())
        for (db::TField* field : f)
            walked.Add(field->AsString());
    t.Close();
    r.Walked = walked.Value;
    r.Stored = StoredRows(dir);
    return r;
}

// Each parameter is bound once per row, as the engine binds each field of its record once.
[[gnu::noinline]] void PeerInsert(sqlite3* d, sqlite3_stmt* ins) {
    Check(sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), d);
    for (int i = 1; i <= Rows; ++i) {
        for (int p : NullFields)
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
}

[[gnu::noinline]] long PeerWalk(sqlite3* d) {
    long sum = 0;
    sqlite3_stmt* sel = nullptr;
    Check(sqlite3_prepare_v2(d, "SELECT * FROM \"Receivers\" ORDER BY rowid", -1, &sel, nullptr),
          d);
    while (sqlite3_step(sel) == SQLITE_ROW)
        for (int c = 0; c < FieldCount; ++c) {
            sqlite3_column_text(sel, c);
            sum += sqlite3_column_bytes(sel, c);
        }
    sqlite3_finalize(sel);
    return sum;
}

// Untimed: the texts the C API walk reads.
std::uint64_t PeerTexts(const std::string& dir) {
    sqlite3* d = nullptr;
    sqlite3_stmt* sel = ReadRows(dir, d);
    TextHash h;
    while (sqlite3_step(sel) == SQLITE_ROW)
        for (int c = 0; c < FieldCount; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(sel, c));
            h.Add(std::string_view(text ? text : "", size_t(sqlite3_column_bytes(sel, c))));
        }
    sqlite3_finalize(sel);
    sqlite3_close(d);
    return h.Value;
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
    const double cpu0 = CpuSeconds();
    PeerInsert(d, ins);
    sqlite3_finalize(ins);
    auto mid = Clock::now();
    const double cpu1 = CpuSeconds();
    r.Checksum = PeerWalk(d);
    r.Insert = Seconds(start, mid);
    r.Walk = Seconds(mid, Clock::now());
    r.InsertCpu = cpu1 - cpu0, r.WalkCpu = CpuSeconds() - cpu1;
    sqlite3_close(d);
    r.Stored = StoredRows(dir);
    r.Walked = PeerTexts(dir);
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

int main(int argc, char** argv) {
    // "ours" or "peer": that side once in this process, for a profiler.
    if (argc > 1) {
        const std::string side = argv[1];
        if (side != "ours" && side != "peer") {
            std::fprintf(stderr, "usage: bench_db [ours|peer]\n");
            return 2;
        }
        std::string dir = (fs::temp_directory_path() / "zvbenchXXXXXX").string();
        if (!mkdtemp(dir.data())) return 1;
        const TResult r = side == "ours" ? Ours(dir) : Peer(dir);
        fs::remove_all(dir);
        std::printf("%s: insert %.3f s (CPU %.3f s), walk %.3f s (CPU %.3f s), %ld bytes walked, "
                    "texts %016llx, rows %016llx\n",
                    side.c_str(), r.Insert, r.InsertCpu, r.Walk, r.WalkCpu, r.Checksum,
                    static_cast<unsigned long long>(r.Walked),
                    static_cast<unsigned long long>(r.Stored));
        return 0;
    }
    std::vector<double> oi, ow, pi, pw, om, pm;
    long ourSum = 0;
    for (int run = 0; run < Runs; ++run) { // alternating, so load changes hit both sides
        const TResult o = InChild(Ours), p = InChild(Peer);
        oi.push_back(o.Insert), ow.push_back(o.Walk), om.push_back(double(o.PeakKb));
        pi.push_back(p.Insert), pw.push_back(p.Walk), pm.push_back(double(p.PeakKb));
        if (o.Checksum != p.Checksum || o.Walked != p.Walked || o.Stored != p.Stored ||
            o.Stored == 0) {
            std::fprintf(stderr,
                         "sides differ: bytes walked %ld / %ld, walked texts %s, stored rows %s\n",
                         o.Checksum, p.Checksum, o.Walked == p.Walked ? "equal" : "DIFFER",
                         o.Stored == p.Stored && o.Stored ? "equal" : "DIFFER");
            return 1;
        }
        ourSum = o.Checksum;
    }
    std::printf("%d receivers, medians of %d cold runs each (%ld bytes walked on both sides; "
                "walked texts and stored rows equal)\n",
                Rows, Runs, ourSum);
    std::printf("insert: table engine %.3f s, C API %.3f s, ratio %.2f\n", Median(oi), Median(pi),
                Median(oi) / Median(pi));
    std::printf("walk:   table engine %.3f s, C API %.3f s, ratio %.2f (target <= 1.2)\n",
                Median(ow), Median(pw), Median(ow) / Median(pw));
    std::printf("peak memory: table engine %.1f MB, C API %.1f MB, ratio %.2f\n", Median(om) / 1024,
                Median(pm) / 1024, Median(om) / Median(pm));
    // The sides were compared above: a difference has already failed the run.
    benchsummary::Print("insert (table engine / SQLite C API)", "wall", Median(oi), Median(pi),
                        true);
    benchsummary::Print("walk (table engine / SQLite C API)", "wall", Median(ow), Median(pw), true);
    benchsummary::Print("peak memory (table engine / SQLite C API)", "peak", Median(om), Median(pm),
                        true);
    return 0;
}
