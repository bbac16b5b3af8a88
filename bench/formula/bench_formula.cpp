// Compiles each expression once and evaluates it 1,000,000 times, with the graphic formula
// language and with muparser on the same expressions. Ours runs twice: through the drawing's
// engine (seam, what a drawing runs) and through the evaluator on raw byte code (raw). Both read
// the variables through the value callback, once per evaluation each. Each side's runs (medians
// of 7) print wall time, CPU time and page faults with the ratios to ours; the sums of the
// results (to 12 digits) must agree.
#include "bench/Measure.h"
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"
#include "graphics/formula/QvGDIFormulaEngine.h"

#ifdef ZV_HAVE_MUPARSER
#include <muParser.h>
#endif

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct TExpr {
    const char* Name;
    const char* Ours; // graphic formula language, names a.x and a.y
    const char* Peer; // muparser, variables x and y
};

const TExpr kExprs[] = {
    {"arith", "(a.x+2)*3-a.y/4+a.x*a.y", "(x+2)*3-y/4+x*y"},
    {"compare", "IF(a.x>a.y,a.x-a.y,a.y-a.x)", "x>y ? x-y : y-x"},
    {"sqrt", "SQRT(a.x*a.x+a.y*a.y)", "sqrt(x*x+y*y)"},
    {"trig", "SIN(a.x)*COS(a.y)+ATAN(a.x/a.y)", "sin(x)*cos(y)+atan(x/y)"},
    {"minmax", "MAX(a.x,a.y,3)-MIN(a.x,a.y,3)", "max(x,y,3)-min(x,y,3)"},
};
constexpr int kIterations = 1000000;

// Reads a bound value: the benchmark binds the names to doubles. Set as a plain function, as the
// drawing's manager sets its callback.
void ReadValue(void*, TQvGDIValue* AValue, double& AResult) {
    AResult = *reinterpret_cast<double*>(AValue);
}
const TQvGDIFormulaValueReader kReadValue = {ReadValue, nullptr};

TQvGDIFormula Compile(const TExpr& AExpr, double& x, double& y) {
    TQvGDIFormula f;
    f.FExpr = AExpr.Ours;
    QvGDICompileFormula(nullptr, f, [&](const std::string& AName) {
        return reinterpret_cast<TQvGDIValue*>(AName == "a.x" ? &x : &y);
    });
    return f;
}

std::string Sum(double ASum) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.12g", ASum);
    return buf;
}

constexpr int kRuns = 7;

} // namespace

int main() {
    bool ok = true;
    QvGDIRegisterFormulaEngine();
    for (const TExpr& e : kExprs) {
        double x = 1.5, y = 2.5, sum = 0;
        TQvGDIFormula f = Compile(e, x, y);
        auto reset = [&] { sum = 0; };
        auto result = [&] { return Sum(sum); };
        std::vector<measure::TStats> sides;
        std::unique_ptr<TQvGDIFormulaEngine> engine = QvGDICreateFormulaEngine(nullptr);
        engine->SetValueReader(kReadValue);
        sides.push_back(measure::Run(
            "seam", kRuns, reset,
            [&] {
                for (int i = 0; i < kIterations; ++i) {
                    x = i * 0.001;
                    sum += *engine->Evaluate(f);
                }
            },
            result, ok));
        TXLSFormulaEvaluator ev(nullptr);
        ev.SetOnGDIValue(kReadValue);
        sides.push_back(measure::Run(
            "raw", kRuns, reset,
            [&] {
                for (int i = 0; i < kIterations; ++i) {
                    x = i * 0.001;
                    sum += ev.Evaluate(0, 0, 0, f.FPtgs.data(), f.FPtgsSz).vFloat;
                }
            },
            result, ok));
#ifdef ZV_HAVE_MUPARSER
        mu::Parser p;
        p.DefineVar("x", &x);
        p.DefineVar("y", &y);
        p.SetExpr(e.Peer);
        p.Eval();
        sides.push_back(measure::Run(
            "muparser", kRuns, reset,
            [&] {
                for (int i = 0; i < kIterations; ++i) {
                    x = i * 0.001;
                    sum += p.Eval();
                }
            },
            result, ok));
#endif
        measure::Print(e.Name, sides, ok);
        if (sides.size() == 3 && sides[2].CpuMs > 0)
            std::printf("%-12s raw/muparser wall %7.2f cpu %7.2f\n", e.Name,
                        sides[1].WallMs / sides[2].WallMs, sides[1].CpuMs / sides[2].CpuMs);
    }
    if (!ok) std::fprintf(stderr, "FAILED: the sides' results differ\n");
    return ok ? 0 : 1;
}
