// Fills 1,000 x 1,000 numbers row by row, reads them back, then inserts 100 rows at row 10:
// with the cell store and, as the peer, a sparse std::unordered_map<uint64_t, Cell> keyed by
// (row << 16 | column). Reports time per cell for each step and the heap each store holds
// (glibc's mallinfo2); run.sh prints the ratios.
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unordered_map>

namespace {

constexpr int kSide = 1000;
constexpr double kCells = double(kSide) * kSide;

double Value(int r, int c) {
    return (r * 1000 + c) * 0.37 + 0.001; // doubles, not compact forms
}

struct TCell {
    double Value;
    uint16_t Style;
    uint8_t Type;
};
using TPeer = std::unordered_map<uint64_t, TCell>;
uint64_t Key(int r, int c) {
    return uint64_t(r) << 16 | uint64_t(c);
}

std::size_t Heap() {
    return mallinfo2().uordblks;
}

struct TStore {
    xls::TXc12DataStyleSheet Styles;
    xls::TXc12DataSST Sst{&Styles};
    xls::TXLSCellMMU Cells{0, &Sst, &Styles};
};

void BM_StoreFill(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t before = Heap();
        TStore s;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                s.Cells.StoreFloat(c, r, 0, Value(r, c));
        state.counters["heap_bytes"] = double(Heap() - before);
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PeerFill(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t before = Heap();
        TPeer m;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                m[Key(r, c)] = {Value(r, c), 0, 5};
        state.counters["heap_bytes"] = double(Heap() - before);
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StoreRead(benchmark::State& state) {
    TStore s;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            s.Cells.StoreFloat(c, r, 0, Value(r, c));
    for (auto _ : state) {
        double sum = 0;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                sum += s.Cells.GetFloat(c, r);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PeerRead(benchmark::State& state) {
    TPeer m;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            m[Key(r, c)] = {Value(r, c), 0, 5};
    for (auto _ : state) {
        double sum = 0;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                auto it = m.find(Key(r, c));
                sum += it == m.end() ? 0 : it->second.Value;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StoreInsertRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<TStore>();
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                s->Cells.StoreFloat(c, r, 0, Value(r, c));
        state.ResumeTiming();
        s->Cells.InsertRows(10, 100);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PeerInsertRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<TPeer>();
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                (*m)[Key(r, c)] = {Value(r, c), 0, 5};
        state.ResumeTiming();
        auto moved = std::make_unique<TPeer>();
        moved->reserve(m->size());
        for (const auto& [k, v] : *m) {
            uint64_t r = k >> 16;
            (*moved)[r >= 10 ? k + (uint64_t(100) << 16) : k] = v;
        }
        m.swap(moved);
        state.PauseTiming();
        m.reset();
        moved.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A thousand writes of another kind (booleans) into a full row of 16,000 numbers: each write
// rewrites only the groups around its column, not the row.
constexpr int kRowCols = 16000, kWrites = 1000;

void BM_StoreMidRowWrite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<TStore>();
        for (int c = 0; c < kRowCols; ++c)
            s->Cells.StoreFloat(c, 0, 0, Value(0, c));
        state.ResumeTiming();
        for (int i = 0; i < kWrites; ++i)
            s->Cells.UpdateBooleanOF((i * 7919) % kRowCols, 0, true, 0);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        kWrites, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PeerMidRowWrite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<TPeer>();
        for (int c = 0; c < kRowCols; ++c)
            (*m)[Key(0, c)] = {Value(0, c), 0, 5};
        state.ResumeTiming();
        for (int i = 0; i < kWrites; ++i)
            (*m)[Key(0, (i * 7919) % kRowCols)] = {1, 0, 2};
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        kWrites, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_StoreFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerRead)->Unit(benchmark::kMillisecond);
// A fixed count: each run fills a million cells untimed first.
BENCHMARK(BM_StoreInsertRows)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerInsertRows)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreMidRowWrite)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerMidRowWrite)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
