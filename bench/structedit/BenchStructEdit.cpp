// bench_structedit BASE.xlsx EDITED.xlsx [ROWS]
// Sheet1: ROWS (default 10,000) rows x 100 columns, 1,000,000 cells, every 20th a formula
// summing the row's numbers before it (50,000 formulas); 20 names over areas of Sheet1;
// Sheet2: 1,000 formulas into Sheet1 and the names. Writes BASE.xlsx (the peer's input), then
// five times loads it into a fresh workbook (before the clock, as the peer loads it), inserts
// 100 rows before row 10 and deletes the 50 columns B:AY of Sheet1, timing the two edits alone;
// writes the last result to EDITED.xlsx. Prints the median of the five edits' seconds.
#include "bench/ColdRun.h"
#include "bench/Measure.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSNames5.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace xls;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_structedit BASE.xlsx EDITED.xlsx [ROWS]\n");
        return 2;
    }
    const int rows = argc > 3 ? std::atoi(argv[3]) : 10000;
    constexpr int kCols = 100;
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(2);
    TXLSWorksheet& s = *book.Items(0);
    TXLSWorksheet& t = *book.Items(1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (c % 20 == 19)
                s.SetAsFormula(c, r, "SUM(" + AreaToRefStr(c - 19, r, c - 1, r) + ")");
            else
                s.SetAsFloat(c, r, r * 0.5 + c);
        }
    for (int i = 1; i <= 20; ++i)
        book.NamesInt()->Add("Area" + std::to_string(i),
                             "Sheet1!$" + ColToRefStr(i * 4, false) + "$1:$" +
                                 ColToRefStr(i * 4, false) + "$" + std::to_string(rows),
                             -1);
    for (int i = 0; i < 1000; ++i) {
        int r = i * (rows / 1000);
        t.SetAsFormula(0, i, "Sheet1!" + ColRowToRefStr(i % kCols, r) + "*2");
        t.SetAsFormula(1, i, "SUM(Area" + std::to_string(i % 20 + 1) + ")");
    }
    book.SaveToFile(argv[1]);
    // The edits run on the workbook loaded from BASE.xlsx, as the peer's do.
    constexpr int kRuns = 5;
    std::vector<double> times;
    std::unique_ptr<TTabulon5> loaded;
    for (int run = 0; run < kRuns; ++run) {
        loaded = std::make_unique<TTabulon5>(rtl::TFormatSettings::Invariant());
        loaded->LoadFromFile(argv[1]);
        TXLSWorksheet& edited = *loaded->Items(0);
        // Formulas are read as their texts and compiled when first needed; the peer parsed them
        // while loading, so ours are compiled (and calculated) before the clock too.
        loaded->Calculate();
        const auto t0 = coldrun::Clock::now();
        edited.InsertRows(9, 100);
        edited.DeleteColumns(1, 50);
        times.push_back(coldrun::Since(t0));
    }
    loaded->SaveToFile(argv[2]);
    std::printf("%.6f\n", measure::Median(times));
    return 0;
}
