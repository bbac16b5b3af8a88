// bench_xlsxwrite SHEET.tsv OUT.xlsx: reads the cells from SHEET.tsv (made by --tsv; not timed),
// then times a new workbook made, every cell put into its first sheet through the worksheet
// (SetAsFloat, SetAsString, SetAsFormula) and SaveToFile(OUT.xlsx), as the peers do. Prints:
// seconds, the growth of the resident memory's peak during the write over the memory held
// before it (KiB; the peak is reset after the cells are read), the bytes of the cell data
// (8 a number or formula plus each distinct text) and the growth of the heap's peak over the heap
// held before the write (KiB; counted block by block, so without the code pages the write
// touches first and the allocator's free lists).
// bench_xlsxwrite --tsv IN.xlsx SHEET.tsv: the first sheet's cells for the peers, one row a
// line, cells separated by tabs (numbers, texts, "=" and a formula).
// bench_xlsxwrite --check FILE.xlsx: reads a written file back and prints its cells, the sum of
// the numbers and the characters of the texts outside column J (the formula column, which the
// peers write as formulas without values, or as values).
#include "bench/ColdRun.h"
#include "bench/xlsxwrite/HeapCount.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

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

// A cell of SHEET.tsv: a number, a text or a formula (its text without "=").
struct TCell {
    int32_t Col, Row;
    enum { Number, Text, Formula } Kind;
    double Value;
    std::string Str;
};

// The cells of SHEET.tsv, as the peers' scripts read them: a cell that reads whole as a number
// is a number, one starting with "=" a formula, any other non-empty one a text.
std::vector<TCell> ReadTsv(const char* APath) {
    std::vector<TCell> cells;
    std::ifstream in(APath);
    std::string line;
    for (int32_t row = 0; std::getline(in, line); ++row) {
        std::size_t start = 0;
        for (int32_t col = 0; start <= line.size(); ++col) {
            std::size_t end = line.find('\t', start);
            if (end == std::string::npos) end = line.size();
            const std::string_view text(line.data() + start, end - start);
            start = end + 1;
            if (text.empty()) continue;
            TCell c{col, row, TCell::Text, 0, {}};
            if (text.front() == '=') {
                c.Kind = TCell::Formula;
                c.Str = text.substr(1);
            } else if (auto [p, ec] =
                           std::from_chars(text.data(), text.data() + text.size(), c.Value);
                       ec == std::errc() && p == text.data() + text.size()) {
                c.Kind = TCell::Number;
            } else {
                c.Str = text;
            }
            cells.push_back(std::move(c));
        }
    }
    return cells;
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
            std::fprintf(stderr, "usage: bench_xlsxwrite SHEET.tsv OUT.xlsx | --tsv IN.xlsx "
                                 "SHEET.tsv | --check FILE.xlsx\n");
            return 2;
        }
        const std::vector<TCell> cells = ReadTsv(argv[1]);
        std::unordered_set<std::string> texts;
        std::size_t data = 0;
        for (const TCell& c : cells)
            if (c.Kind != TCell::Text)
                data += 8;
            else if (texts.insert(c.Str).second)
                data += c.Str.size();
        texts.clear();
        ResetPeak();
        heapcount::ResetPeak();
        const long before = StatusKb("VmRSS");
        const std::size_t heapBefore = heapcount::Live();
        const auto t0 = coldrun::Clock::now();
        double seconds = 0;
        { // the clock stops before the workbook is freed, as the peers' does
            TTabulon5 book(rtl::TFormatSettings::Invariant());
            TXLSWorksheet& s = *book.Items(0);
            for (const TCell& c : cells)
                switch (c.Kind) {
                case TCell::Number:
                    s.SetAsFloat(c.Col, c.Row, c.Value);
                    break;
                case TCell::Text:
                    s.SetAsString(c.Col, c.Row, c.Str);
                    break;
                case TCell::Formula:
                    s.SetAsFormula(c.Col, c.Row, c.Str);
                    break;
                }
            book.SaveToFile(argv[2]);
            seconds = coldrun::Since(t0);
        }
        std::printf("%.3f %ld %zu %zu\n", seconds, StatusKb("VmHWM") - before, data,
                    (heapcount::Peak() - heapBefore) / 1024);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_xlsxwrite: %s\n", e.what());
        return 1;
    }
    return 0;
}
