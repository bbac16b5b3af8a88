// bench_xlseval COUNT SHEET: the bench's sheet (inputs in A and B of 10,000 rows, formulas of
// eight families in C.. row by row) with every formula compiled and evaluated once in its own
// cell. Prints the time and the sum of the values (numbers, and TRUE as 1), and writes the sheet
// to SHEET (one row a line, cells separated by tabs) for the peer to build the same.
#include "bench/ColdRun.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tools/xlsfmla/FormulaBook.h"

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
    const long count = argc > 1 ? std::atol(argv[1]) : 100000;
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    for (int32_t r = 1; r <= kRows; ++r) {
        cells.UpdateFloat(0, r - 1, ((r * 37) % 1000) * 1.25 - 400, 0);
        cells.UpdateString(1, r - 1, "item" + std::to_string(r) + "x", 0);
    }
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (long k = 0; k < count; ++k)
        texts.push_back(Formula(k));
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    TXLSPtgBytes ptgs;
    double sum = 0;
    const auto t0 = coldrun::Clock::now();
    for (long k = 0; k < count; ++k) {
        const int32_t col = 2 + static_cast<int32_t>(k / kRows),
                      row = static_cast<int32_t>(k % kRows);
        const int32_t n =
            handler.EncodeFormula(texts[static_cast<std::size_t>(k)], ptgs, 0, col, row, true);
        const TXLSFormulaValue v = handler.EvaluateFormula(0, col, row, ptgs.data(), n);
        sum += v.ValType == xfvtFloat ? v.vFloat : v.ValType == xfvtBoolean && v.vBool ? 1 : 0;
    }
    const double s = coldrun::Since(t0);
    std::printf("ours: %ld formulas in %.3f s, sum %.6f\n", count, s, sum);
    if (argc > 2) {
        std::ofstream out(argv[2]);
        for (int32_t r = 0; r < kRows; ++r) {
            out << ((r + 1) * 37 % 1000) * 1.25 - 400 << "\titem" << r + 1 << "x";
            for (long k = r; k < count; k += kRows)
                out << "\t=" << texts[static_cast<std::size_t>(k)];
            out << "\n";
        }
    }
    return 0;
}
