// Formats 1,000,000 values with "#,##0.00" and with "yyyy-mm-dd hh:mm", through one mask and
// through a fresh mask per value (as callers do), and, as the peer, with snprintf("%.2f") plus
// thousands grouping. run.sh prints ns per value and the ratios.
#include "spreadsheet/model/XLSMask5.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 1000000;
const char* const kCodes[] = {"#,##0.00", "yyyy-mm-dd hh:mm"};

const std::vector<double>& Values(int ACode) {
    static std::vector<double> v[2];
    if (v[ACode].empty()) {
        uint64_t s = 12345;
        for (int i = 0; i < kValues; ++i) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            double u = double(s >> 11) / double(1ull << 53);
            v[ACode].push_back(ACode == 0 ? (u - 0.3) * 2e6 : 36526 + u * 10000);
        }
    }
    return v[ACode];
}

void BM_OneMask(benchmark::State& state) {
    const auto& vals = Values(int(state.range(0)));
    xls::TExcelMask mask(rtl::TFormatSettings::Invariant());
    mask.SetMask(kCodes[state.range(0)]);
    for (auto _ : state)
        for (double v : vals)
            benchmark::DoNotOptimize(mask.FormatNumber(v));
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_FreshMask(benchmark::State& state) {
    const auto& vals = Values(int(state.range(0)));
    for (auto _ : state)
        for (double v : vals) {
            xls::TExcelMask mask(rtl::TFormatSettings::Invariant());
            mask.SetMask(kCodes[state.range(0)]);
            benchmark::DoNotOptimize(mask.FormatNumber(v));
        }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// The peer: "%.2f" and a comma every three integer digits.
std::string Grouped(double v) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.2f", v);
    const char* dot = std::strchr(buf, '.');
    int intEnd = dot ? int(dot - buf) : n, start = buf[0] == '-' ? 1 : 0;
    std::string out(buf, buf + start);
    for (int i = start; i < intEnd; ++i) {
        out += buf[i];
        int left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    out.append(buf + intEnd, buf + n);
    return out;
}

void BM_Peer(benchmark::State& state) {
    const auto& vals = Values(0);
    for (auto _ : state)
        for (double v : vals)
            benchmark::DoNotOptimize(Grouped(v));
    state.SetItemsProcessed(state.iterations() * kValues);
}

} // namespace

BENCHMARK(BM_OneMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
