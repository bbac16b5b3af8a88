// Fuzz loop of the spreadsheet formula tokenizer, encoder, decoder and adjusters: mutated texts
// compile or are refused with a numbered error; what compiles decodes in both forms, compiles
// again from its package text, and survives the adjusters; nothing crashes, hangs or overflows
// the stack. A watchdog writes an input that takes longer than the limit (1 s unless given) to
// "fuzz_xlsformula-hang.txt" and aborts.
//   fuzz_xlsformula [iterations] [seed] [seconds] [limit] [seed file, one formula a line]
// (iterations 0: run for the seconds; the corpus's texts make a good seed file:
//  extract.py OUT files/*.xlsx && grep -h ^formula OUT/*.ctx | cut -f6 > seeds.txt)
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tests/common/FuzzWatchdog.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace xls;

namespace {

std::vector<std::string> gSeeds = {
    "SUM(A1:B2,Sheet2!C3)*2-Rate/4",
    "IF(A1>2,FIXED(A1*1000,2),\"no\")&_xlfn.STDEV.S($A:$A)",
    "'My Sheet'!A1+[1]Data!$B$2+'[1]Sheet 1'!A1:B3",
    "Table1[[#Headers],[Price]]+SUM(Table1[[Price]:[Tax]])+Table1[]",
    "{1,2;3,4}+(A1,B2) C1:D4+-1%^2",
    "LOG10(100)+TRUE()+Sheet1:Sheet2!A1+1:3+A:C",
    "IF(A1, ,2)+ SUM( 1 , 2 ) ",
    "SUBTOTAL(109,[Price])+'Sheet1:My Sheet'!Z9",
};

const std::vector<std::string> kFragments = {
    "(",    ")",     ",",    ",,,,,,,,", "-",          "+",        "^",     "&",
    "\"",   "{1,2}", "#N/A", "#REF!",    "1e309",      "1.2.3",    "SUM(",  "'",
    "!",    "[",     "]",    "[#All]",   "Table1[",    "[[",       "A1:B2", "$A$1",
    ":",    " ",     "%",    "TRUE",     "\xC3",       "Sheet2!",  "[1]",   "_xlfn.",
    "R1C1", ";",     "{",    "}",        "XFD1048576", "A1048577", "''",    "#This Row"};

std::string Grow(std::string s, std::mt19937& rng) {
    if (rng() % 50 == 0) {
        const std::string& piece = kFragments[rng() % kFragments.size()];
        std::string run;
        for (int i = 0, n = 500 + int(rng() % 9000); i < n; ++i)
            run += piece;
        s.insert(rng() % (s.size() + 1), run);
    }
    return MutateText(std::move(s), rng, {kFragments, 16, true});
}

} // namespace

int main(int argc, char** argv) {
    TFuzzRun run(argc, argv, 3000);
    std::mt19937 rng(run.Seed());
    TFuzzWatchdog watchdog(argc > 4 ? std::atol(argv[4]) : 1, "fuzz_xlsformula-hang.txt");
    if (argc > 5) {
        std::ifstream in(argv[5]);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) gSeeds.push_back(xlsfmla::UnescapeField(line));
    }
    xlsfmla::TFormulaBook book;
    for (const char* s : {"Sheet1", "Sheet2", "My Sheet"})
        book.AddSheet(s);
    book.AddName("Rate", -1, "0.25");
    book.AddTable(0, "Table1", 1, 2, 3, 10, 1, 1, {"Price", "Tax"});
    book.AddBook("Book.xlsx", {"Data", "Sheet 1"});
    TXLSFormulaHandler handler(&book.Manager());
    handler.SetTables(&book.Manager().Worksheets()[0].Tables());
    long compiled = 0;
    // One input: false when its package text does not compile again or reads back otherwise.
    auto check = [&](const std::string& text, long done) {
        watchdog.Begin(text);
        // Half the runs raise at the first error, half go on past every error.
        book.Errors().SaveToList = done % 2 == 0;
        book.Errors().ErrorList().clear();
        try {
            TXLSPtgBytes p;
            int32_t n = handler.EncodeFormula(text, p, 0, 2, 4, done % 3 != 0);
            if (n == 0) return true;
            ++compiled;
            std::string pkg = handler.DecodeFormula(nullptr, 0, p.data(), n, true);
            handler.DecodeFormula(nullptr, 0, p.data(), n, false);
            TXLSPtgBytes again;
            int32_t m = handler.EncodeFormula(pkg, again, 0, 2, 4, true);
            if (m == 0) {
                std::fprintf(stderr, "package text does not compile: %s -> %s\n", text.c_str(),
                             pkg.c_str());
                return false;
            }
            std::string pkg2 = handler.DecodeFormula(nullptr, 0, again.data(), m, true);
            if (pkg2 != pkg) {
                std::fprintf(stderr, "package text reads back otherwise: %s -> %s -> %s\n",
                             text.c_str(), pkg.c_str(), pkg2.c_str());
                return false;
            }
            handler.AdjustCell(p.data(), n, int(rng() % 7) - 3, int(rng() % 7) - 3, rng() % 2);
            handler.AdjustCellRowsChanged(p.data(), n, 0, int(rng() % 20), int(rng() % 9) - 4);
            handler.AdjustCellColsChanged1d(p.data(), n, 1, int(rng() % 20), int(rng() % 9) - 4);
            handler.AdjustSheetIndex(p.data(), n, int(rng() % 3), int(rng() % 5) - 2);
            TIntegerList names;
            handler.CollectNames(names, p.data(), n);
        } catch (const EXLSError&) {
        }
        return true;
    };
    // The seeds as they are first (the seed file holds the findings of earlier runs), then
    // mutated.
    for (std::size_t i = 0; i < gSeeds.size(); ++i)
        for (long mode = 0; mode < 6; ++mode)
            if (!check(gSeeds[i], mode)) return 1;
    while (run.Next()) {
        const long done = run.Index();
        if (!check(Grow(gSeeds[done % gSeeds.size()], rng), done)) return 1;
    }
    std::printf("fuzz_xlsformula: %ld formulas, %ld compiled\n", run.Done(), compiled);
    return 0;
}
