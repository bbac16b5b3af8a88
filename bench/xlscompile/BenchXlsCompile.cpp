// bench_xlscompile make DIR [ROWS]: writes DIR/book.xlsx, a sheet "Calc" of ROWS rows (default
// 100,000) with a number in A, a text in B and ten formulas in C:L (a chain, a moving SUM, IF,
// ROUND, text joins with TEXT, an exact VLOOKUP and a product reading the sheet "Rate table",
// AND with ISNUMBER, LEN of UPPER, MAX and MIN), 1,000,000 formulas at the default size, saved
// with their values.
// bench_xlscompile time DIR RUNS: loads DIR/book.xlsx and compiles every formula into its cell
// (LoadFromFile, then CompileFormulas) RUNS times in this process, each into a new component.
// Prints one line "wall cpu load compile formulas" (medians in seconds: the whole, its process
// CPU, and the CPU of the load and of the compile apart; the formula cells compiled) and writes
// every formula cell's text, decoded from its stored tokens, to DIR/ours.tsv ("row col text",
// 0-based).
#include "bench/ColdRun.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace xls;

namespace {

constexpr int32_t kTable = 1000; // rows of "Rate table"

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The ten formulas of row R (1-based), columns C:L.
std::vector<std::string> RowFormulas(int32_t R) {
    const std::string r = std::to_string(R), p = std::to_string(R - 1);
    const std::string a = "A" + r, b = "B" + r;
    const std::string from = std::to_string(std::max(1, R - 9));
    return {
        R == 1 ? a + "*2" : a + "*1.0001+C" + p,
        "SUM(A" + from + ":" + a + ")",
        "IF(" + a + ">500," + a + "*2," + a + "/2)",
        "ROUND(" + a + "/7,2)",
        b + "&\"-\"&TEXT(" + a + ",\"0.00\")",
        "VLOOKUP(MOD(" + a + "," + std::to_string(kTable) + ")+1,'Rate table'!$A$1:$B$" +
            std::to_string(kTable) + ",2,FALSE)",
        "'Rate table'!$B$" + std::to_string(R % kTable + 1) + "*C" + r,
        "AND(" + a + ">10,ISNUMBER(F" + r + "))",
        "LEN(UPPER(" + b + "))",
        "MAX(C" + r + ",E" + r + ",F" + r + ")-MIN(D" + r + ":F" + r + ")",
    };
}

int Make(const std::string& ADir, int32_t ARows) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    if (book.Count() < 2) book.Add();
    TXLSWorksheet& calc = *book.Items(0);
    TXLSWorksheet& rates = *book.Items(1);
    calc.SetName("Calc");
    rates.SetName("Rate table");
    for (int32_t k = 0; k < kTable; ++k) {
        rates.SetAsFloat(0, k, k + 1);
        rates.SetAsFloat(1, k, 1 + (k * 37 % 100) * 0.01);
    }
    for (int32_t i = 1; i <= ARows; ++i) {
        calc.SetAsFloat(0, i - 1, (i * 37 % 1000) * 1.25);
        calc.SetAsString(1, i - 1, "item " + std::to_string(i % 500));
        const std::vector<std::string> f = RowFormulas(i);
        for (std::size_t c = 0; c < f.size(); ++c)
            calc.SetAsFormula(static_cast<int32_t>(c) + 2, i - 1, f[c]);
    }
    book.SaveToFile(ADir + "/book.xlsx");
    return 0;
}

int Time(const std::string& ADir, int ARuns) {
    const std::string path = ADir + "/book.xlsx";
    std::vector<double> wall, cpu, load, compile;
    long formulas = 0;
    for (int run = 0; run < ARuns; ++run) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        const double c0 = CpuSeconds();
        const auto t0 = coldrun::Clock::now();
        book.LoadFromFile(path);
        const double c1 = CpuSeconds();
        const auto t1 = coldrun::Clock::now();
        book.CompileFormulas();
        const auto t2 = coldrun::Clock::now();
        const double c2 = CpuSeconds();
        cpu.push_back(c2 - c0);
        wall.push_back(coldrun::Seconds(t0, t2));
        load.push_back(c1 - c0);
        compile.push_back(c2 - c1);
        if (run + 1 < ARuns) continue;
        // After the clock: every formula cell's text from its stored tokens.
        std::FILE* out = std::fopen((ADir + "/ours.tsv").c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "cannot write %s/ours.tsv\n", ADir.c_str());
            return 1;
        }
        for (int32_t s = 0; s < book.Count(); ++s) {
            TXLSWorksheet& sheet = *book.Items(s);
            TXLSCellMMU& cells = book.Manager()->Worksheets().GetItems(s).Cells();
            std::vector<std::pair<int32_t, int32_t>> at;
            long notCompiled = 0;
            cells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& c) {
                if (!cells.IsFormula(c)) return;
                at.emplace_back(ARow, ACol);
                if (!cells.IsFormulaCompiled(c)) ++notCompiled;
            });
            if (notCompiled) {
                std::fprintf(stderr, "%ld formulas of sheet %d did not compile\n", notCompiled, s);
                return 1;
            }
            std::sort(at.begin(), at.end());
            for (auto [row, col] : at)
                std::fprintf(out, "%d\t%d\t%d\t%s\n", s, row, col,
                             sheet.GetAsFormula(col, row).c_str());
            formulas += static_cast<long>(at.size());
        }
        std::fclose(out);
    }
    for (auto* v : {&wall, &cpu, &load, &compile})
        std::sort(v->begin(), v->end());
    const std::size_t m = wall.size() / 2;
    std::printf("%.4f %.4f %.4f %.4f %ld\n", wall[m], cpu[m], load[m], compile[m], formulas);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 100000);
    if (argc == 4 && std::strcmp(argv[1], "time") == 0)
        return Time(argv[2], std::max(1, std::atoi(argv[3])));
    std::fprintf(stderr, "usage: bench_xlscompile make DIR [ROWS] | time DIR RUNS\n");
    return 2;
}
