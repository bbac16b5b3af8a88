// Fuzz loop of the formula evaluator: mutated formula texts are compiled and the token arrays
// that result are evaluated, as they stand and with some bytes changed. Nothing may crash or
// hang, no exception may leave Evaluate, and no value may be an infinite or not-a-number.
//   fuzz_xlsevaluate [iterations] [seed] [seconds] [limit] [files...]
// (iterations 0: run for the seconds; the oracle's case files (.tsv) make good seeds.) Other
// files hold inputs earlier runs found, one a line: a formula, or a formula, a tab and the
// damaged tokens in hex; each is evaluated as it stands before the loop, then seeds it.
// Array work runs under a lower budget than the program's (kArrayBudget, kArrayByteBudget): a
// damaged area may legitimately name a million cells, which is bounded work but slow under the
// sanitizers, and the lower budget reaches the same refusal paths sooner.
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEvaluate5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tests/common/FuzzWatchdog.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tools/xlscalc/CalcCases.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace xls;

namespace {

constexpr int64_t kArrayBudget = 200000;
constexpr int64_t kArrayByteBudget = int64_t(8) << 20;

std::vector<std::string> gSeeds = {
    "IF(A1>2,ROUND(A1*1000,2),\"no\")&UPPER(B1)",
    "AND(A1:A5,OR(B1,TRUE),NOT(C1))+ISNUMBER(A2)*MOD(-5,3)",
    "{1,2;3,4}+(A1,B2) C1:D4+-1%^2",
    "INDIRECT(\"A\"&ROW())&REPT(\"ab\",A1)&MID(\"abc\",2,9)",
    "Rate*Loop+Sheet2!A1:A3+Sheet1:Sheet2!A1",
    "CELL(\"address\",A1)&TYPE({1})&ERROR.TYPE(1/0)&IFERROR(SQRT(-1),LN(0))",
    "(-8)^(1/3)+EVEN(1E+300)+GAMMALN(1E+308)+EXP(1E+4)*1E+308",
    "SUMPRODUCT(LEN(REPT(\"x\",3000)&ROW(A1:A9999)))",
};

const std::vector<std::string> kFragments = {
    "(",         ")",       ",",     "-",    "+",     "^",       "&",      "*",
    "/",         "\"",      "{1,2}", "#N/A", "#REF!", "1e308",   "1e-308", "A1:B2",
    "$A$1",      ":",       " ",     "%",    "TRUE",  "Sheet2!", "[1]",    "A:A",
    "1:1048576", "-1E+308", "0",     "IF(",  "AND(",  "REPT(",   "ROUND(", "MOD(",
    "INDIRECT(", "MYFUNC(", "Loop",  "Rate", "=",     "<",       ">",      "<>"};

std::string Grow(std::string s, std::mt19937& rng) {
    return MutateText(std::move(s), rng, {kFragments, 8, true});
}

std::string Hex(const TXLSPtgBytes& ABytes) {
    std::string s;
    char b[3];
    for (std::uint8_t c : ABytes) {
        std::snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

bool Finite(const TXLSFormulaValue& AValue) {
    return AValue.ValType != xfvtFloat || std::isfinite(AValue.vFloat);
}

} // namespace

int main(int argc, char** argv) {
    TFuzzRun run(argc, argv, 3000);
    TXLSArrayBudget::SetLimit(kArrayBudget);
    TXLSArrayBudget::SetByteLimit(kArrayByteBudget);
    std::mt19937 rng(run.Seed());
    TFuzzWatchdog watchdog(argc > 4 ? std::atol(argv[4]) : 2, "fuzz_xlsevaluate-hang.txt");
    std::vector<std::pair<std::string, std::string>> regressions; // formula, damaged tokens
    for (int i = 5; i < argc; ++i) {
        std::ifstream in(argv[i]);
        if (!in) {
            std::fprintf(stderr, "fuzz_xlsevaluate: cannot read %s\n", argv[i]);
            return 1;
        }
        if (!std::string_view(argv[i]).ends_with(".tsv")) {
            for (std::string line; std::getline(in, line);) {
                if (line.empty()) continue;
                const std::size_t tab = line.find('\t');
                regressions.emplace_back(line.substr(0, tab),
                                         tab == std::string::npos ? "" : line.substr(tab + 1));
                gSeeds.push_back(regressions.back().first);
            }
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::vector<xlscalc::TCalcCase> cases;
        std::string error;
        if (xlscalc::ParseCases(text.str(), cases, error))
            for (const auto& c : cases)
                gSeeds.push_back(c.Formula);
    }
    xlsfmla::TFormulaBook book;
    for (const char* s : {"Sheet1", "Sheet2"})
        book.AddSheet(s);
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    cells.UpdateFloat(0, 0, 3, 0);
    cells.UpdateString(1, 0, "abc", 0);
    cells.UpdateBoolean(0, 1, true, 0);
    cells.UpdateError(1, 1, errDiv0, 0);
    cells.UpdateFloat(0, 4, 1e308, 0);
    book.AddName("Rate", -1, "0.25");
    book.AddName("Loop", -1, "Loop+1");
    book.AddBook("Book.xlsx", {"Data"});
    book.Errors().SaveToList = true;
    TXLSFormulaHandler handler(&book.Manager());
    TXc12DefinedNames& names = book.Manager().Workbook().DefinedNames();
    for (int32_t i = 0; i < names.Count(); ++i)
        handler.EncodeFormula(names[i]->OrigContent(), names[i]->Ptgs, 0);
    handler.SetUserFuncEvent([](const std::string&, TXLSUserFuncData& AData) {
        if (AData.ArgCount() > 0) AData.SetResultAsFloat(AData.GetAsFloat(0));
    });
    long evaluated = 0;
    // Evaluates one token array; false (with a message) when something escapes or is not finite.
    auto evaluate = [&](const std::string& text, const TXLSPtgBytes& p) {
        TXLSFormulaValue v;
        try {
            v = handler.EvaluateFormula(0, 2, 4, p.data(), int32_t(p.size()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "exception out of Evaluate: %s on %s\n", e.what(), text.c_str());
            return false;
        }
        if (!Finite(v)) {
            std::fprintf(stderr, "non-finite value of %s\n", text.c_str());
            return false;
        }
        ++evaluated;
        return true;
    };
    auto compile = [&](const std::string& text, TXLSPtgBytes& p, int32_t ACol, int32_t ARow) {
        book.Errors().ErrorList().clear();
        try {
            return handler.EncodeFormula(text, p, 0, ACol, ARow, true) > 0;
        } catch (const EXLSError&) {
            return false;
        }
    };
    for (const auto& [text, damaged] : regressions) {
        watchdog.Begin(text);
        TXLSPtgBytes p;
        if (compile(text, p, 0, 0) && !evaluate(text, p)) return 1;
        if (damaged.empty()) continue;
        p.clear();
        for (std::size_t k = 0; k + 1 < damaged.size(); k += 2)
            p.push_back(static_cast<std::uint8_t>(std::stoi(damaged.substr(k, 2), nullptr, 16)));
        watchdog.Note(text + "\t" + damaged);
        if (!evaluate(text, p)) return 1;
    }
    while (run.Next()) {
        const long done = run.Index();
        std::string text = Grow(gSeeds[done % gSeeds.size()], rng);
        watchdog.Begin(text);
        TXLSPtgBytes p;
        const int32_t col = int32_t(rng() % 8), row = int32_t(rng() % 8);
        if (!compile(text, p, col, row)) continue;
        if (!evaluate(text, p)) return 1;
        // Damaged: a few bytes changed.
        for (int k = 0, m = 1 + int(rng() % 3); k < m; ++k)
            p[rng() % p.size()] = static_cast<std::uint8_t>(rng());
        watchdog.Note(text + "\t" + Hex(p));
        if (!evaluate(text, p)) return 1;
    }
    std::printf("fuzz_xlsevaluate: %ld formulas, %ld evaluations\n", run.Done(), evaluated);
    return 0;
}
