// bench_xlsxread FILE.xlsx
// Reads the workbook through the component and walks every value of its first sheet. Prints
// one line: seconds, cells, formulas, the sum of the numbers (cached results included), the
// characters of the texts, the resident memory the read left held (KB) and the bytes of the
// cell data (8 a number plus the bytes of each distinct text). run.sh compares the counts and
// sums with the peers'.
#include "bench/ColdRun.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_xlsxread FILE.xlsx\n");
        return 2;
    }
    long before = ResidentKB();
    auto t0 = coldrun::Clock::now();
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.LoadFromFile(argv[1]);
    TXLSCellMMU& cells = book.Manager()->Worksheets().GetItems(0).Cells();
    long n = 0, formulas = 0;
    double sum = 0;
    std::size_t chars = 0;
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
    double seconds = coldrun::Since(t0);
    long held = ResidentKB() - before;
    std::size_t data = 0;
    for (const std::string& s : texts)
        data += s.size();
    data += 8 * static_cast<std::size_t>(n - 0);
    std::printf("%.3f %ld %ld %.6f %zu %ld %zu\n", seconds, n, formulas, sum, chars, held, data);
    return 0;
}
