// Filters 10^6 samples one at a time through a 63-tap low-pass (medians of 7 runs: wall time,
// CPU time, page faults). The samples are the same as run.sh gives scipy.signal.lfilter:
// x[i] = sin(0.001 i) + 0.5 sin(0.37 i), written to the file named by ZV_FIR_SAMPLES (raw
// doubles) when set, so the peer reads exactly these; the filtered samples go to ZV_FIR_OUTPUT
// and the medians to ZV_FIR_TIMES, where run.sh compares them with the peer's.
#include "bench/Measure.h"
#include "graphics/render/QvGDIDigiFilter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr int kSamples = 1000000, kRuns = 7;

std::vector<double> Samples() {
    std::vector<double> v(kSamples);
    for (int i = 0; i < kSamples; ++i)
        v[std::size_t(i)] = std::sin(0.001 * i) + 0.5 * std::sin(0.37 * i);
    return v;
}

void Write(const char* AVar, const std::vector<double>& AValues) {
    if (const char* path = std::getenv(AVar))
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(AValues.data()),
                   std::streamsize(AValues.size() * sizeof(double)));
}

} // namespace

int main() {
    const std::vector<double> x = Samples();
    Write("ZV_FIR_SAMPLES", x);
    std::vector<double> y(x.size());
    TQvGDIDigiFilterFIR fir;
    bool ok = true;
    const measure::TStats s = measure::Run(
        "ours", kRuns, [&] { fir.Lowpass(63, 0.1); },
        [&] {
            for (std::size_t i = 0; i < x.size(); ++i)
                y[i] = fir.Filter(x[i]);
        },
        [&] {
            double sum = 0;
            for (double v : y)
                sum += v;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.17g", sum);
            return std::string(buf);
        },
        ok);
    Write("ZV_FIR_OUTPUT", y);
    Write("ZV_FIR_TIMES", {s.WallMs, s.CpuMs, s.Faults});
    if (!std::getenv("ZV_FIR_TIMES"))
        std::printf("fir ours wall %.3f ms  cpu %.3f ms  faults %.0f\n", s.WallMs, s.CpuMs,
                    s.Faults);
    return ok ? 0 : 1;
}
