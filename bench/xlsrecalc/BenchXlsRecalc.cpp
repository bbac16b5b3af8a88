// bench_xlsrecalc W1|W3 DIR RUNS: makes the book, writes it to DIR/book.xlsx (for LibreOffice)
// and DIR/sheet.tsv (for HyperFormula), loads the written file and recalculates every formula
// RUNS times.
//   W1: A2:A50001 numbers, B_i = B_{i-1}*1.0001+A_i and C_i = SUM($A$2:A_i), 100,000 formulas.
//   W3: 100,000 formulas of IF, ROUND, &, exact VLOOKUP into 1,000 rows, SUMIFS and COUNTIF over
//       1,000 rows, and 25,000 of TEXT, DATE, EDATE, NETWORKDAYS, PMT, IPMT and SUBSTITUTE,
//       every one reading $Z$1 (the input the peer changes).
// Prints the line "seconds cells sum chars" (the median recalculation; the formula cells, the
// sum of their numbers and the characters of their texts), then the bytes the calculation order
// holds per formula and, for W1, whether each running total equals its range summed alone.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSCalcChain5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace xls;

namespace {

// The sheet as it is made: values and formula texts by (row, column), 0-based.
struct TSheet {
    std::map<std::pair<int32_t, int32_t>, std::string> Texts;    // text cells
    std::map<std::pair<int32_t, int32_t>, double> Numbers;       // number cells
    std::map<std::pair<int32_t, int32_t>, std::string> Formulas; // without "="
};

constexpr int32_t kW1Rows = 50000, kW3Rows = 25000, kTable = 1000;

double W1Value(int32_t ARow) {
    return (ARow * 37 % 1000) * 0.25 + 0.1;
}

void MakeW1(TSheet& S) {
    for (int32_t i = 2; i <= kW1Rows + 1; ++i) {
        const std::string r = std::to_string(i), p = std::to_string(i - 1);
        S.Numbers[{i - 1, 0}] = W1Value(i);
        S.Formulas[{i - 1, 1}] = "B" + p + "*1.0001+A" + r;
        S.Formulas[{i - 1, 2}] = "SUM($A$2:A" + r + ")";
    }
}

void MakeW3(TSheet& S) {
    const std::string z = "+0*$Z$1", zt = "&LEFT($Z$1,0)";
    S.Numbers[{0, 25}] = 0; // Z1
    for (int32_t k = 1; k <= kTable; ++k) {
        S.Texts[{k - 1, 22}] = "k" + std::to_string(k % 10); // W
        S.Numbers[{k - 1, 23}] = k;                          // X
        S.Numbers[{k - 1, 24}] = (k * 7 % 100) * 1.5;        // Y
    }
    const std::string tab = "$X$1:$Y$1000";
    for (int32_t i = 1; i <= kW3Rows; ++i) {
        const std::string r = std::to_string(i), a = "A" + r, b = "B" + r;
        const int32_t av = i * 37 % 1000;
        S.Numbers[{i - 1, 0}] = av;
        S.Texts[{i - 1, 1}] = "item" + std::to_string(i % 50) + "a";
        for (int32_t c = 2; c <= 5; ++c) {
            std::string f;
            switch ((i + c) % 6) {
            case 0:
                f = "IF(" + a + ">500," + a + "*2," + a + "/2)" + z;
                break;
            case 1:
                f = "ROUND(" + a + "/7,2)" + z;
                break;
            case 2:
                f = b + "&\"-\"&" + a + zt;
                break;
            case 3:
                f = "VLOOKUP(MOD(" + a + ",1000)+1," + tab + ",2,0)" + z;
                break;
            case 4:
                f = "SUMIFS($Y$1:$Y$1000,$X$1:$X$1000,\">" + std::to_string(i * 7 % 1000) +
                    "\",$W$1:$W$1000,\"k" + std::to_string(i % 10) + "\")" + z;
                break;
            default:
                f = "COUNTIF($Y$1:$Y$1000,\">" + std::to_string(i % 150) + "\")" + z;
            }
            S.Formulas[{i - 1, c}] = f;
        }
        std::string g;
        switch (i % 7) {
        case 0:
            g = "TEXT(" + a + "/4,\"0.00\")" + zt;
            break;
        case 1:
            g = "DATE(2024," + std::to_string(1 + i % 12) + "," + std::to_string(1 + i % 28) + ")" +
                z;
            break;
        case 2:
            g = "EDATE(DATE(2020,1,31)," + std::to_string(i % 48) + ")" + z;
            break;
        case 3:
            g = "NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,1)+" + std::to_string(i % 400) + ")" + z;
            break;
        case 4:
            g = "PMT(0.05/12," + std::to_string(12 + i % 300) + ",-10000-" + a + ")" + z;
            break;
        case 5:
            g = "IPMT(0.04/12," + std::to_string(1 + i % 24) + ",24,5000+" + a + ")" + z;
            break;
        default:
            g = "SUBSTITUTE(" + b + ",\"a\",\"o\")" + zt;
        }
        S.Formulas[{i - 1, 6}] = g;
    }
}

void WriteTsv(const TSheet& S, const std::string& APath) {
    int32_t rows = 0, cols = 0;
    std::map<std::pair<int32_t, int32_t>, std::string> all;
    char buf[32];
    for (const auto& [k, v] : S.Numbers) {
        std::snprintf(buf, sizeof buf, "%.17g", v);
        all[k] = buf;
    }
    for (const auto& [k, v] : S.Texts)
        all[k] = v;
    for (const auto& [k, v] : S.Formulas)
        all[k] = "=" + v;
    for (const auto& [k, v] : all)
        rows = std::max(rows, k.first + 1), cols = std::max(cols, k.second + 1);
    std::ofstream out(APath);
    auto it = all.begin();
    for (int32_t r = 0; r < rows; ++r) {
        std::string line;
        int32_t c = 0;
        for (; it != all.end() && it->first.first == r; ++it) {
            line.append(static_cast<std::size_t>(it->first.second - c), '\t');
            c = it->first.second;
            line += it->second;
        }
        out << line << '\n';
    }
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "W1") != 0 && std::strcmp(argv[1], "W3") != 0)) {
        std::fprintf(stderr, "usage: bench_xlsrecalc W1|W3 DIR RUNS\n");
        return 2;
    }
    const bool w1 = std::strcmp(argv[1], "W1") == 0;
    const std::string dir = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));
    TSheet sheet;
    if (w1)
        MakeW1(sheet);
    else
        MakeW3(sheet);
    WriteTsv(sheet, dir + "/sheet.tsv");
    {
        TTabulon5 made(rtl::TFormatSettings::Invariant());
        TXLSWorksheet& s = *made.Items(0);
        for (const auto& [k, v] : sheet.Numbers)
            s.SetAsFloat(k.second, k.first, v);
        for (const auto& [k, v] : sheet.Texts)
            s.SetAsString(k.second, k.first, v);
        for (const auto& [k, v] : sheet.Formulas)
            s.SetAsFormula(k.second, k.first, v);
        made.SaveToFile(dir + "/book.xlsx");
    }

    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.LoadFromFile(dir + "/book.xlsx");
    book.CompileFormulas();
    // What the order holds once built: the dependency store and the chain.
    const std::size_t before = HeapInUse();
    TXLSCalcChain chain;
    book.Formulas()->CCBuilder().Build(chain);
    const std::size_t orderBytes = HeapInUse() - before;

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        book.Calculate();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());

    TXLSCellMMU& cells = book.Manager()->Worksheets()[0].Cells();
    long count = 0;
    double sum = 0;
    std::size_t chars = 0;
    cells.ForEachCell([&](int32_t, int32_t, const TXLSCellItem& c) {
        switch (cells.CellType(c)) {
        case xctFloatFormula:
            sum += cells.GetFormulaValFloat(c);
            break;
        case xctBooleanFormula:
            sum += cells.GetFormulaValBoolean(c) ? 1 : 0;
            break;
        case xctStringFormula:
            chars += cells.GetFormulaValString(c).size();
            break;
        default:
            if (!cells.IsFormula(c)) return;
        }
        ++count;
    });
    std::printf("%.3f %ld %.6f %zu\n", times[times.size() / 2], count, sum, chars);
    std::printf("order: %.1f bytes per formula (%zu bytes for %ld formulas)\n",
                static_cast<double>(orderBytes) / static_cast<double>(count), orderBytes, count);
    if (w1) {
        // Each running total against its range summed alone, in reading order.
        TXLSWorksheet& s = *book.Items(0);
        double plain = 0;
        long differing = 0;
        for (int32_t i = 2; i <= kW1Rows + 1; ++i) {
            plain += s.GetAsFloat(0, i - 1);
            const double total = s.GetAsFloat(2, i - 1);
            if (std::memcmp(&plain, &total, sizeof total) != 0) ++differing;
        }
        std::printf("running totals: %ld of %d differ from their range summed alone\n", differing,
                    kW1Rows);
        if (differing) return 1;
    }
    return 0;
}
