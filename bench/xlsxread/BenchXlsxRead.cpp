// bench_xlsxread FILE.xlsx [RUNS [CELLS]]
// Reads the workbook through the component and walks every value of its first sheet, RUNS
// times in this process (default 1). Prints one line: the median seconds, cells, formulas, the
// sum of the numbers (cached results included), the characters of the texts, the resident
// memory the first read left held (KB) and the bytes of the cell data (8 a number plus the
// bytes of each distinct text). With CELLS, every cell's value is written there after the last
// run, for run.sh to compare with the peers'.
#include "bench/ColdRun.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

using namespace xls;

namespace {

long ResidentKB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

// Every cell's value for the peers' cell-by-cell check (cells_compare.py): "row col value", a
// number or a formula's cached number in 17 digits, a text after "'", anything else "#".
bool WriteCells(TXLSCellMMU& ACells, const char* APath) {
    std::FILE* out = std::fopen(APath, "w");
    if (!out) return false;
    ACells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& c) {
        switch (ACells.CellType(c)) {
        case xctFloat:
            std::fprintf(out, "%d\t%d\t%.17g\n", ARow, ACol, ACells.GetFloat(c));
            break;
        case xctFloatFormula:
            std::fprintf(out, "%d\t%d\t%.17g\n", ARow, ACol, ACells.GetFormulaValFloat(c));
            break;
        case xctString:
            std::fprintf(out, "%d\t%d\t'%s\n", ARow, ACol, ACells.GetString(c).c_str());
            break;
        default:
            std::fprintf(out, "%d\t%d\t#\n", ARow, ACol);
        }
    });
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: bench_xlsxread FILE.xlsx [RUNS [CELLS]]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::vector<double> times;
    long n = 0, formulas = 0, held = 0;
    double sum = 0;
    std::size_t chars = 0, data = 0;
    for (int run = 0; run < runs; ++run) {
        const long before = ResidentKB();
        auto t0 = coldrun::Clock::now();
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.LoadFromFile(argv[1]);
        TXLSCellMMU& cells = book.Manager()->Worksheets().GetItems(0).Cells();
        n = formulas = 0;
        sum = 0;
        chars = 0;
        std::unordered_set<std::string> texts;
        cells.ForEachCell([&](int32_t, int32_t, const TXLSCellItem& c) {
            ++n;
            switch (cells.CellType(c)) {
            case xctFloat:
                sum += cells.GetFloat(c);
                break;
            case xctFloatFormula:
                ++formulas;
                sum += cells.GetFormulaValFloat(c);
                break;
            case xctString: {
                std::string s = cells.GetString(c);
                chars += s.size();
                texts.insert(std::move(s));
                break;
            }
            default:
                if (cells.CellType(c) >= xctFloatFormula) ++formulas;
            }
        });
        times.push_back(coldrun::Since(t0));
        if (run == 0) {
            held = ResidentKB() - before;
            data = 8 * static_cast<std::size_t>(n);
            for (const std::string& s : texts)
                data += s.size();
        }
        if (run == runs - 1 && argc > 3 && !WriteCells(cells, argv[3])) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %ld %ld %.6f %zu %ld %zu\n", times[times.size() / 2], n, formulas, sum, chars,
                held, data);
    return 0;
}
