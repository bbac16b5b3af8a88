// bench_xlsxwrite IN.xlsx OUT.xlsx: reads the workbook into the model (not timed), then times
// SaveToFile(OUT.xlsx). Prints: seconds, the growth of the resident memory's peak during the
// write over the memory held before it (KiB; the peak is reset after the read) and the bytes of
// the cell data (8 a number or formula plus each distinct text).
// bench_xlsxwrite --tsv IN.xlsx SHEET.tsv: the first sheet's cells for the peers, one row a
// line, cells separated by tabs (numbers, texts, "=" and a formula).
// bench_xlsxwrite --check FILE.xlsx: reads a written file back and prints its cells, the sum of
// the numbers and the characters of the texts outside column J (the formula column, which the
// peers write as formulas without values, or as values).
#include "bench/ColdRun.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <unordered_set>

using namespace xls;

namespace {

// A field of /proc/self/status in KiB: VmRSS (now) or VmHWM (the peak).
long StatusKb(const char* AField) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(AField);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, AField, n) == 0 && line[n] == ':') {
            kb = std::atol(line + n + 1);
            break;
        }
    std::fclose(f);
    return kb;
}

// Sets the peak of the resident memory back to what is resident now.
void ResetPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

int Check(const char* APath) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.LoadFromFile(APath);
    TXLSCellMMU& cells = book.Manager()->Worksheets().GetItems(0).Cells();
    long n = 0;
    double sum = 0;
    std::size_t chars = 0;
    cells.ForEachCell([&](int32_t ACol, int32_t, const TXLSCellItem& c) {
        ++n;
        if (ACol == 9) return;
        if (cells.CellType(c) == xctFloat) sum += cells.GetFloat(c);
        if (cells.CellType(c) == xctString) chars += cells.GetString(c).size();
    });
    std::printf("%ld %.6f %zu\n", n, sum, chars);
    return 0;
}

} // namespace

int Tsv(const char* AIn, const char* AOut) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.LoadFromFile(AIn);
    TXLSCellMMU& cells = book.Manager()->Worksheets().GetItems(0).Cells();
    std::map<std::pair<int32_t, int32_t>, std::string> grid;
    char buf[32];
    cells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& c) {
        std::string text;
        if (cells.CellType(c) == xctFloat) {
            std::snprintf(buf, sizeof buf, "%.17g", cells.GetFloat(c));
            text = buf;
        } else if (cells.CellType(c) == xctString) {
            text = cells.GetString(c);
        } else if (cells.IsFormula(c)) {
            text = "=" + cells.GetFormula(c);
        }
        grid[{ARow, ACol}] = std::move(text);
    });
    std::ofstream tsv(AOut);
    int32_t row = 0, col = 0;
    for (const auto& [k, v] : grid) {
        for (; row < k.first; ++row, col = 0)
            tsv << '\n';
        for (; col < k.second; ++col)
            tsv << '\t';
        tsv << v;
    }
    tsv << '\n';
    return 0;
}

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return Check(argv[2]);
        if (argc == 4 && std::strcmp(argv[1], "--tsv") == 0) return Tsv(argv[2], argv[3]);
        if (argc != 3) {
            std::fprintf(stderr, "usage: bench_xlsxwrite IN.xlsx OUT.xlsx | --tsv IN.xlsx "
                                 "SHEET.tsv | --check FILE.xlsx\n");
            return 2;
        }
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.LoadFromFile(argv[1]);
        TXLSCellMMU& cells = book.Manager()->Worksheets().GetItems(0).Cells();
        std::unordered_set<std::string> texts;
        std::size_t data = 0;
        cells.ForEachCell([&](int32_t, int32_t, const TXLSCellItem& c) {
            if (cells.CellType(c) == xctString) {
                std::string t = cells.GetString(c);
                if (texts.insert(t).second) data += t.size();
            } else {
                data += 8;
            }
        });
        texts.clear();
        ResetPeak();
        const long before = StatusKb("VmRSS");
        const auto t0 = coldrun::Clock::now();
        book.SaveToFile(argv[2]);
        const double seconds = coldrun::Since(t0);
        std::printf("%.3f %ld %zu\n", seconds, StatusKb("VmHWM") - before, data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_xlsxwrite: %s\n", e.what());
        return 1;
    }
    return 0;
}
