// bench_xlseval COUNT DIR: the bench's sheet (inputs in A and B of 10,000 rows, filled before the
// clock; formulas of eight families in C.. row by row), every formula put into its cell and the
// workbook calculated once (each compiled, stored and evaluated once), timed. Prints the line
// compare.py reads (seconds, formula cells, the sum of their numbers with TRUE as 1, the
// characters of their texts), writes every formula cell's value to DIR/cells.tsv and the sheet
// to DIR/sheet.tsv (one row a line, cells separated by tabs) for the peer to fill the same.
#include "bench/ColdRun.h"
#include "bench/FormulaCells.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSWorksheet5.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace xls;

namespace {

constexpr int32_t kRows = 10000;

std::string Formula(long k) {
    const long r = k % kRows + 1, s = r % kRows + 1;
    const std::string a = "A" + std::to_string(r), b = "B" + std::to_string(r);
    switch (k % 8) {
    case 0:
        return a + "*2+A" + std::to_string(s) + "/3-1";
    case 1:
        return a + ">A" + std::to_string(s);
    case 2:
        return "IF(" + a + ">0," + a + ",-" + a + ")";
    case 3:
        return "ROUND(" + a + "/7,2)";
    case 4:
        // Non-negative: for a negative number the peer's MOD takes the number's sign.
        return "MOD(" + a + "+400,7)";
    case 5:
        return "LEN(MID(UPPER(" + b + "),2,3))";
    case 6:
        return "AND(" + a + ">0," + a + "<300)";
    default:
        return "ISNUMBER(" + a + ")";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_xlseval COUNT DIR\n");
        return 2;
    }
    const long count = std::atol(argv[1]);
    const std::string dir = argv[2];
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    TXLSWorksheet& s = *book.Items(0);
    for (int32_t r = 1; r <= kRows; ++r) {
        s.SetAsFloat(0, r - 1, ((r * 37) % 1000) * 1.25 - 400);
        s.SetAsString(1, r - 1, "item" + std::to_string(r) + "x");
    }
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (long k = 0; k < count; ++k)
        texts.push_back(Formula(k));
    const auto t0 = coldrun::Clock::now();
    for (long k = 0; k < count; ++k)
        s.SetAsFormula(2 + static_cast<int32_t>(k / kRows), static_cast<int32_t>(k % kRows),
                       texts[static_cast<std::size_t>(k)]);
    book.Calculate();
    const double seconds = coldrun::Since(t0);
    const std::string line =
        benchcells::WriteFormulaCells(s.MMUCells(), dir + "/cells.tsv", seconds);
    if (line.empty()) return 1;
    std::printf("%s\n", line.c_str());
    std::ofstream out(dir + "/sheet.tsv");
    for (int32_t r = 0; r < kRows; ++r) {
        out << ((r + 1) * 37 % 1000) * 1.25 - 400 << "\titem" << r + 1 << "x";
        for (long k = r; k < count; k += kRows)
            out << "\t=" << texts[static_cast<std::size_t>(k)];
        out << "\n";
    }
    return 0;
}
