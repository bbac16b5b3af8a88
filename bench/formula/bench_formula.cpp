// Compiles each expression once and evaluates it 1,000,000 times, with the graphic formula
// language and with muparser on the same expressions; run.sh prints the ratios per expression.
// Ours runs twice: through the drawing's engine (BM_Zorvand, what a drawing runs) and through
// the evaluator on raw byte code (BM_ZorvandRaw). Both read the variables through the value
// callback, once per evaluation each.
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"
#include "graphics/formula/QvGDIFormulaEngine.h"

#include <benchmark/benchmark.h>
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

void BM_Zorvand(benchmark::State& state) {
    const TExpr& e = kExprs[state.range(0)];
    double x = 1.5, y = 2.5;
    TQvGDIFormula f = Compile(e, x, y);
    QvGDIRegisterFormulaEngine();
    std::unique_ptr<TQvGDIFormulaEngine> engine = QvGDICreateFormulaEngine(nullptr);
    engine->SetValueReader(kReadValue);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kIterations; ++i) {
            x = i * 0.001;
            sum += *engine->Evaluate(f);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(e.Name);
}
BENCHMARK(BM_Zorvand)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZorvandRaw(benchmark::State& state) {
    const TExpr& e = kExprs[state.range(0)];
    double x = 1.5, y = 2.5;
    TQvGDIFormula f = Compile(e, x, y);
    TXLSFormulaEvaluator ev(nullptr);
    ev.SetOnGDIValue(kReadValue);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kIterations; ++i) {
            x = i * 0.001;
            sum += ev.Evaluate(0, 0, 0, f.FPtgs.data(), f.FPtgsSz).vFloat;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(e.Name);
}
BENCHMARK(BM_ZorvandRaw)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef ZV_HAVE_MUPARSER
void BM_MuParser(benchmark::State& state) {
    const TExpr& e = kExprs[state.range(0)];
    double x = 1.5, y = 2.5;
    mu::Parser p;
    p.DefineVar("x", &x);
    p.DefineVar("y", &y);
    p.SetExpr(e.Peer);
    p.Eval();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kIterations; ++i) {
            x = i * 0.001;
            sum += p.Eval();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(e.Name);
}
BENCHMARK(BM_MuParser)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

} // namespace

BENCHMARK_MAIN();
