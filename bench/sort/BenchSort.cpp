// bench_sort OUT.xlsx SORTED.tsv
// Fills 100,000 rows x 5 columns (numbers in A, C and E, texts in B and D) with a fixed seed,
// writes the unsorted block to OUT.xlsx (the peer's input), then five times reads that package
// into a fresh workbook (before the clock, as the peer loads it) and sorts the block by column A,
// ascending and without case, timing the sort alone. SORTED.tsv gets the last sorted block in
// the peer's text form (numbers "%.15g"). Prints the median of the five sorts' seconds.
#include "bench/ColdRun.h"
#include "bench/Measure.h"
#include "spreadsheet/api/Tabulon5.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace xls;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_sort OUT.xlsx SORTED.tsv\n");
        return 2;
    }
    constexpr int kRows = 100000, kCols = 5;
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSWorksheet& s = *book.Items(0);
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> number(-1e6, 1e6);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (c % 2 == 0) {
                s.SetAsFloat(c, r, number(random));
            } else {
                std::string w;
                for (int i = 0; i < 6; ++i)
                    w += static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26);
                s.SetAsString(c, r, w);
            }
        }
    book.SaveToFile(argv[1]);
    constexpr int kRuns = 5;
    std::vector<double> times;
    std::unique_ptr<TTabulon5> read;
    for (int run = 0; run < kRuns; ++run) {
        read = std::make_unique<TTabulon5>(rtl::TFormatSettings::Invariant());
        read->LoadFromFile(argv[1]);
        TXLSWorksheet& sheet = *read->Items(0);
        const auto t0 = coldrun::Clock::now();
        sheet.Sort(0, 0, kCols - 1, kRows - 1, true, false);
        times.push_back(coldrun::Since(t0));
    }
    const double secs = measure::Median(times);
    TXLSWorksheet& sorted = *read->Items(0);
    std::ofstream out(argv[2]);
    char buf[40];
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (c) out << '\t';
            if (c % 2 == 0) {
                std::snprintf(buf, sizeof buf, "%.15g", sorted.GetAsFloat(c, r));
                out << buf;
            } else {
                out << sorted.GetAsString(c, r);
            }
        }
        out << '\n';
    }
    std::printf("%.6f\n", secs);
    return 0;
}
