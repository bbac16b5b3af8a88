// bench_xlslookup DIR [ROWS FORMULAS]: a table of ROWS rows (default 50,000: A a key, every key
// once in shuffled order, B a value, C one of 40 categories, D a number) with FORMULAS (default
// 2,000) each of exact VLOOKUP, INDEX/MATCH, SUMIF and COUNTIFS in F:I, each compiled (put into
// its cell) and evaluated once (the workbook calculated); the table is filled before the clock.
// Prints: seconds, formula cells, the sum of their values, the characters of their texts. Writes
// DIR/sheet.tsv for HyperFormula, DIR/book.xlsx for LibreOffice (the same sheet) and every
// formula cell's value to DIR/cells.tsv.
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

int32_t gRows = 50000, gFormulas = 2000;

int32_t Key(int32_t ARow) { // a permutation of 1..gRows (7919 is a prime)
    return static_cast<int32_t>(int64_t(ARow) * 7919 % gRows) + 1;
}

std::vector<std::string> Formulas(int32_t ARow) {
    const std::string k = std::to_string(ARow * 24 % gRows + 1);
    const std::string cat = "\"cat" + std::to_string(ARow % 40) + "\"";
    const std::string end = std::to_string(gRows);
    return {"VLOOKUP(" + k + ",$A$1:$D$" + end + ",2,0)",
            "INDEX($D$1:$D$" + end + ",MATCH(" + k + ",$A$1:$A$" + end + ",0))",
            "SUMIF($C$1:$C$" + end + "," + cat + ",$D$1:$D$" + end + ")",
            "COUNTIFS($C$1:$C$" + end + "," + cat + ",$D$1:$D$" + end + ",\">" +
                std::to_string(ARow % 1000) + "\")"};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: bench_xlslookup DIR [ROWS FORMULAS]\n");
        return 2;
    }
    if (argc == 4) {
        gRows = std::atoi(argv[2]);
        gFormulas = std::atoi(argv[3]);
        if (gRows < 1 || gFormulas < 1 || gFormulas > gRows ||
            gRows % 7919 == 0 /* no permutation */) {
            std::fprintf(stderr, "bench_xlslookup: bad size\n");
            return 2;
        }
    }
    const std::string dir = argv[1];
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    TXLSWorksheet& s = *book.Items(0);
    std::ofstream tsv(dir + "/sheet.tsv");
    std::vector<std::vector<std::string>> texts(gFormulas);
    for (int32_t r = 1; r <= gRows; ++r) {
        const int32_t key = Key(r), d = r * 37 % 1000;
        const std::string cat = "cat" + std::to_string(r % 40);
        s.SetAsFloat(0, r - 1, key);
        s.SetAsFloat(1, r - 1, key * 1.5);
        s.SetAsString(2, r - 1, cat);
        s.SetAsFloat(3, r - 1, d);
        tsv << key << '\t' << key * 1.5 << '\t' << cat << '\t' << d << '\t';
        if (r <= gFormulas) {
            texts[r - 1] = Formulas(r);
            for (const std::string& f : texts[r - 1])
                tsv << "\t=" << f;
        }
        tsv << '\n';
    }
    tsv.close();

    const auto t0 = coldrun::Clock::now();
    for (int32_t r = 0; r < gFormulas; ++r)
        for (int32_t c = 0; c < 4; ++c)
            s.SetAsFormula(5 + c, r, texts[r][c]);
    book.Calculate();
    const double seconds = coldrun::Since(t0);

    const std::string line =
        benchcells::WriteFormulaCells(s.MMUCells(), dir + "/cells.tsv", seconds);
    if (line.empty()) return 1;
    std::printf("%s\n", line.c_str());
    book.SaveToFile(dir + "/book.xlsx");
    return 0;
}
