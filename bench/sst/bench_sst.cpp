// Adds 1,000,000 strings (30 % repeats of earlier ones) to the shared-string table and, as the
// peer, interns them in a std::unordered_map<std::string, int>. Reports the time per string and
// the heap bytes each holds at the end (glibc's mallinfo2); run.sh prints the ratios.
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kStrings = 1000000;

const std::vector<std::string>& Texts() {
    static std::vector<std::string> t;
    if (t.empty()) {
        uint64_t s = 99;
        int distinct = 0;
        for (int i = 0; i < kStrings; ++i) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            if ((s >> 33) % 10 < 3 && distinct > 0)
                t.push_back("Customer " + std::to_string((s >> 13) % distinct) + " Road");
            else
                t.push_back("Customer " + std::to_string(distinct++) + " Road");
        }
    }
    return t;
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void BM_SST(benchmark::State& state) {
    const auto& texts = Texts();
    xls::TXc12DataStyleSheet styles;
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        auto sst = std::make_unique<xls::TXc12DataSST>(&styles);
        for (const auto& s : texts)
            sst->UsesString(sst->AddString(s));
        state.counters["heap_bytes"] = double(HeapInUse() - before);
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}

void BM_UnorderedMap(benchmark::State& state) {
    const auto& texts = Texts();
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        auto map = std::make_unique<std::unordered_map<std::string, int>>();
        int next = 0;
        for (const auto& s : texts)
            benchmark::DoNotOptimize(map->try_emplace(s, next).first->second);
        next = int(map->size());
        state.counters["heap_bytes"] = double(HeapInUse() - before);
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
}

} // namespace

BENCHMARK(BM_SST)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
