// Fuzz loop of the formula compiler and evaluator: mutated formulas compile or are refused,
// compiled code evaluates to a value or raises the library's exception; nothing crashes, hangs
// or overflows the stack. Hostile shapes (long argument lists, deep nesting, long chains) are
// grown by repeating fragments. A watchdog ends the run when one formula takes longer than the
// limit (60 s unless given), writing it to "fuzz_formula-hang.txt" first.
//   fuzz_formula [iterations] [seed] [seconds] [limit]   (iterations 0: run for the seconds)
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "tests/common/FuzzWatchdog.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::vector<std::string> kSeeds = {
    "SUM(1,2,3)*2-r1.x/4",
    "IF(r1.x>2,FIXED(r1.x*1000,2),\"no\")",
    "VDB(2400,300,10,0,10)+DDB(1000,100,5,1)",
    "ROUND(MOD(1E17,7)^2,-3)&TEXT(1,\"0\")",
    "COUNT(1,TRUE,\"2\",)+COUNTA(1,,#N/A)",
    "ERROR.TYPE(#NULL!)+ISNA(#N/A)",
    "CHAR(65)&LEFT(\"abc\",2)&REPT(\"x\",3)",
    "-(-(-(1)))%+LOG(10,2)",
    "CHOOSE(2,1,2,3)+MEDIAN(1,2,3,4)+LARGE(1,1)",
};

const std::vector<std::string> kFragments = {
    "(",     ")",     ",",        ",,,,,,,,", "-",     "+",    "^",      "&",      "\"",
    "{1,2}", "#N/A",  "#NULL!",   "1e309",    "1.2.3", "SUM(", "FIXED(", "1E-400", "r1.x",
    "2^31",  "-2^31", "((((((((", " ",        "%",     "TRUE", "\xC3",   "CHAR(",  "LOG(10,",
    "MOD(",  "VDB(",  "1E17",     "[#All]",   "A1:B2", "$A$1"};

std::string Grow(std::string s, std::mt19937& rng) {
    // Now and then a fragment repeated thousands of times: the shapes that once overflowed.
    if (rng() % 50 == 0) {
        const std::string& piece = kFragments[rng() % kFragments.size()];
        std::string run;
        for (int i = 0, n = 1000 + int(rng() % 70000); i < n; ++i)
            run += piece;
        s.insert(rng() % (s.size() + 1), run);
    }
    return MutateText(std::move(s), rng, {kFragments, 16, true});
}

} // namespace

int main(int argc, char** argv) {
    TFuzzRun run(argc, argv, 3000);
    std::mt19937 rng(run.Seed());
    TFuzzWatchdog watchdog(argc > 4 ? std::atol(argv[4]) : 60, "fuzz_formula-hang.txt");
    TQvGDIErrorManager errors;
    TXLSFormulaEvaluator evaluator(&errors);
    evaluator.SetOnGDIValue([](TQvGDIValue*, double& AResult) { AResult = 2; });
    double r1x = 2;
    auto resolver = [&](const std::string& AName) {
        return AName == "r1.x" ? reinterpret_cast<TQvGDIValue*>(&r1x) : nullptr;
    };
    long compiled = 0;
    while (run.Next()) {
        const long done = run.Index();
        TQvGDIFormula f;
        f.FExpr = Grow(kSeeds[done % kSeeds.size()], rng);
        watchdog.Begin(f.FExpr);
        try {
            if (QvGDICompileFormula(&errors, f, resolver)) {
                ++compiled;
                evaluator.Evaluate(0, 0, 0, f.FPtgs.data(), f.FPtgsSz);
            }
        } catch (const QvGDIException&) {
        }
    }
    std::printf("fuzz_formula: %ld formulas, %ld compiled\n", run.Done(), compiled);
    return 0;
}
