// Filters 10^6 samples one at a time through a 63-tap low-pass. The samples are the same as
// run.sh gives scipy.signal.lfilter: x[i] = sin(0.001 i) + 0.5 sin(0.37 i), also written to the
// file named by ZV_FIR_SAMPLES (raw doubles) when set, so the peer reads exactly these.
#include "graphics/render/QvGDIDigiFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr int kSamples = 1000000;

const std::vector<double>& Samples() {
    static const std::vector<double> x = [] {
        std::vector<double> v(kSamples);
        for (int i = 0; i < kSamples; ++i)
            v[i] = std::sin(0.001 * i) + 0.5 * std::sin(0.37 * i);
        return v;
    }();
    return x;
}

void BM_Fir63(benchmark::State& state) {
    const std::vector<double>& x = Samples();
    TQvGDIDigiFilterFIR fir;
    for (auto _ : state) {
        fir.Lowpass(63, 0.1);
        double sum = 0;
        for (double v : x)
            sum += fir.Filter(v);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Fir63)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (const char* path = std::getenv("ZV_FIR_SAMPLES")) {
        const std::vector<double>& x = Samples();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(double));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
