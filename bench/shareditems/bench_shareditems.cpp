// bench_shareditems [RUNS]
// A pivot cache collecting one source column: 1,000,000 cell values (100,000 distinct numbers,
// texts and dates) go into a unique list with one bucket per 16 rows, which is then sorted.
// Peers in the same run: a std::unordered_set of a variant key with std::sort, and pandas
// (per kind pd.unique and a numpy sort, texts by their folded keys). Each side runs in a fresh
// process, reads the values untimed, and reports the time of the work, its peak memory growth, the
// number of distinct values and a checksum of the sorted values; the sides must agree.
#include "bench/ColdRun.h"
#include "spreadsheet/model/XLSSharedItems5.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace {

constexpr int kValues = 1000000;
constexpr int kDistinct = 100000;

// One cell value: 'n' number, 'd' date serial, 's' text.
struct TCell {
    char Kind;
    double Number;
    std::string Text;
};

// 40 % numbers (whole and with cents), 40 % texts, 20 % whole-day dates, drawn uniformly.
void WriteValues(const std::string& APath) {
    std::vector<std::string> pool;
    for (int i = 0; i < kDistinct; ++i) {
        char line[64];
        if (i % 5 < 2)
            std::snprintf(line, sizeof line, "n%a", i % 2 ? i * 0.01 + 0.37 : double(i));
        else if (i % 5 < 4)
            std::snprintf(line, sizeof line, "sCustomer %d %s", i, i % 3 ? "AB" : "ab");
        else
            std::snprintf(line, sizeof line, "d%a", 25000.0 + i / 5);
        pool.push_back(line);
    }
    std::ofstream out(APath);
    uint64_t s = 7;
    for (int i = 0; i < kValues; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        out << pool[(s >> 33) % kDistinct] << '\n';
    }
}

std::vector<TCell> ReadValues(const std::string& APath) {
    std::vector<TCell> cells;
    cells.reserve(kValues);
    std::ifstream in(APath);
    for (std::string line; std::getline(in, line);)
        if (line[0] == 's')
            cells.push_back({'s', 0, line.substr(1)});
        else
            cells.push_back({line[0], std::strtod(line.c_str() + 1, nullptr), {}});
    return cells;
}

// FNV-1a over the sorted values: the kind, then a double's 8 bytes or a text and a zero byte.
struct TChecksum {
    uint64_t H = 1469598103934665603ull;
    void Byte(uint8_t b) { H = (H ^ b) * 1099511628211ull; }
    void Value(char AKind, double ANumber, const std::string& AText) {
        Byte(uint8_t(AKind));
        if (AKind == 's') {
            for (unsigned char c : AText)
                Byte(c);
            Byte(0);
        } else {
            uint64_t bits;
            std::memcpy(&bits, &ANumber, 8);
            for (int i = 0; i < 8; ++i)
                Byte(uint8_t(bits >> (8 * i)));
        }
    }
    std::vector<long> Counts(std::size_t ADistinct) const {
        return {long(ADistinct), long(H >> 33), long(H & 0x1FFFFFFFF)};
    }
};

int OurSide(const std::string& APath) {
    std::vector<TCell> cells = ReadValues(APath);
    std::unique_ptr<xls::TXLSUniqueSharedItemsValues> list;
    return coldrun::TimeLoadCountFree(
        [&] {
            list = std::make_unique<xls::TXLSUniqueSharedItemsValues>(256);
            list->Resize(kValues / 16);
            for (const TCell& c : cells)
                if (c.Kind == 'n')
                    list->AddNumeric(c.Number);
                else if (c.Kind == 'd')
                    list->AddDate(c.Number);
                else
                    list->AddString(c.Text);
            list->Sort();
            return true;
        },
        [&] {
            TChecksum sum;
            for (int i = 0; i < list->Count(); ++i) {
                const xls::TXLSSharedItemsValue& v = *list->Items(i);
                switch (v.Type_()) {
                case xls::xsivtNumeric:
                    sum.Value('n', v.GetAsNumeric(), {});
                    break;
                case xls::xsivtDate:
                    sum.Value('d', v.GetAsDate(), {});
                    break;
                default:
                    sum.Value('s', 0, v.GetAsString());
                }
            }
            return sum.Counts(std::size_t(list->Count()));
        },
        [&] { list.reset(); });
}

// The peer: a variant key in an unordered_set, copied out and sorted in the same order.
struct TDate {
    double V;
    bool operator==(const TDate&) const = default;
};
using TKey = std::variant<TDate, double, std::string>; // the index is the kind's order

struct TKeyHash {
    std::size_t operator()(const TKey& k) const {
        if (auto* d = std::get_if<TDate>(&k)) return std::hash<double>()(d->V) ^ 0x5bd1e995;
        if (auto* n = std::get_if<double>(&k)) return std::hash<double>()(*n);
        return std::hash<std::string>()(std::get<std::string>(k));
    }
};

int FoldedCompare(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto fa = uint8_t(a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i]);
        auto fb = uint8_t(b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i]);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool KeyLess(const TKey& a, const TKey& b) {
    if (a.index() != b.index()) return a.index() < b.index();
    if (a.index() == 0) return std::get<TDate>(a).V < std::get<TDate>(b).V;
    if (a.index() == 1) return std::get<double>(a) < std::get<double>(b);
    return FoldedCompare(std::get<std::string>(a), std::get<std::string>(b)) < 0;
}

int StdSide(const std::string& APath) {
    std::vector<TCell> cells = ReadValues(APath);
    std::unique_ptr<std::unordered_set<TKey, TKeyHash>> set;
    std::unique_ptr<std::vector<TKey>> sorted;
    return coldrun::TimeLoadCountFree(
        [&] {
            set = std::make_unique<std::unordered_set<TKey, TKeyHash>>();
            for (const TCell& c : cells)
                if (c.Kind == 'n')
                    set->insert(TKey(std::in_place_index<1>, c.Number));
                else if (c.Kind == 'd')
                    set->insert(TKey(std::in_place_index<0>, TDate{c.Number}));
                else
                    set->insert(TKey(std::in_place_index<2>, c.Text));
            sorted = std::make_unique<std::vector<TKey>>(set->begin(), set->end());
            std::sort(sorted->begin(), sorted->end(), KeyLess);
            return true;
        },
        [&] {
            TChecksum sum;
            for (const TKey& k : *sorted)
                if (k.index() == 0)
                    sum.Value('d', std::get<TDate>(k).V, {});
                else if (k.index() == 1)
                    sum.Value('n', std::get<double>(k), {});
                else
                    sum.Value('s', 0, std::get<std::string>(k));
            return sum.Counts(sorted->size());
        },
        [&] {
            set.reset();
            sorted.reset();
        });
}

// pandas in its own interpreter; it prints the side's line itself.
int PandasSide(const std::string& APath) {
    std::string script = std::string(ZV_BENCH_DIR) + "/pandas_side.py";
    FILE* pipe = popen(("/usr/bin/python3 '" + script + "' '" + APath + "'").c_str(), "r");
    if (!pipe) return 1;
    char line[4096];
    bool ok = std::fgets(line, sizeof line, pipe) != nullptr;
    if (ok) std::fputs(line, stdout);
    return pclose(pipe) == 0 && ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--side") {
        std::string side = argv[2];
        if (side == "ours") return OurSide(argv[3]);
        if (side == "std") return StdSide(argv[3]);
        if (side == "pandas") return PandasSide(argv[3]);
        return 2;
    }
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    std::string path =
        (std::filesystem::temp_directory_path() / ("zv-bench-items-" + std::to_string(getpid())))
            .string();
    WriteValues(path);
    std::vector<coldrun::TSummary> sides;
    bool ok = coldrun::RunSides({"ours", "std", "pandas"}, path, runs, sides);
    std::filesystem::remove(path);
    if (!ok) return 1;
    std::printf("%d values, %ld distinct, %d runs per side (medians)\n", kValues,
                sides[0].Counts[0], runs);
    coldrun::PrintTable(sides, 1);
    std::printf("ours / std: time %.2f (target <= 1.5), memory growth %.2f (target <= 2)\n",
                sides[0].Seconds / sides[1].Seconds, sides[0].GrowthMb / sides[1].GrowthMb);
    std::printf("ours / pandas: time %.2f (target < 1)\n", sides[0].Seconds / sides[2].Seconds);
    return 0;
}
