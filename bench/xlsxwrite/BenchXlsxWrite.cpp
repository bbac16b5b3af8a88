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
// bench_xlsxwrite --dump FILE.xlsx OUT.tsv: reads a written file back and lists every cell of
// its first sheet in row and column order, one a line: row, column, kind and value (a number
// as the shortest text that reads back to it, a text as it stands, a formula by its text with
// blanks left out and letters in upper case: the peers write formulas without values, or with
// values of their own). Two files hold the same cells when their lists are equal byte for byte.
#include "bench/ColdRun.h"
#include "bench/xlsxwrite/HeapCount.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <cctype>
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

int Dump(const char* APath, const char* AOut) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.LoadFromFile(APath);
    TXLSCellMMU& cells = book.Manager()->Worksheets().GetItems(0).Cells();
    std::ofstream out(AOut);
    char buf[64];
    cells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& c) {
        out << ARow << '\t' << ACol << '\t';
        if (cells.IsFormula(c)) {
            std::string f;
            for (char ch : cells.GetFormula(c))
                if (ch != ' ') f += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (!f.empty() && f.front() == '=') f.erase(0, 1);
            out << "f\t" << f;
        } else {
            switch (cells.CellType(c)) {
            case xctFloat: {
                const auto r = std::to_chars(buf, buf + sizeof buf, cells.GetFloat(c));
                out << "n\t" << std::string_view(buf, std::size_t(r.ptr - buf));
                break;
            }
            case xctString:
                out << "s\t" << cells.GetString(c);
                break;
            case xctBoolean:
                out << "b\t" << (cells.GetBoolean(c) ? 1 : 0);
                break;
            case xctError:
                out << "e\t" << int(cells.GetError(c));
                break;
            default:
                out << "-\t";
                break;
            }
        }
        out << '\n';
    });
    return out ? 0 : 1;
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
        if (argc == 4 && std::strcmp(argv[1], "--dump") == 0) return Dump(argv[2], argv[3]);
        if (argc == 4 && std::strcmp(argv[1], "--tsv") == 0) return Tsv(argv[2], argv[3]);
        if (argc != 3) {
            std::fprintf(stderr, "usage: bench_xlsxwrite SHEET.tsv OUT.xlsx | --tsv IN.xlsx "
                                 "SHEET.tsv | --dump FILE.xlsx OUT.tsv\n");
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
