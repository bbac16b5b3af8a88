// 100,000 EAN-13 and Code 128 symbols: encoded to modules (ours: MakeData and DoLines; zint:
// ZBarcode_Encode), and encoded plus laid out as a vector of bars (ours: QvGDILayoutBars; zint:
// ZBarcode_Buffer_Vector, human-readable text off). run.sh prints our time over zint's.
#include "graphics/render/QvGDIBarcode.h"
#include "graphics/render/QvGDIBarcodeDraw.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSymbols = 100000;

// The data of symbol i: 12 digits for EAN-13, "Zorvand-" and a number for Code 128.
const std::vector<std::string>& Data(bool AEan) {
    static const auto make = [](bool ean) {
        std::vector<std::string> v;
        v.reserve(kSymbols);
        char buf[32];
        for (int i = 0; i < kSymbols; ++i) {
            if (ean)
                std::snprintf(buf, sizeof buf, "40063%07d", i * 7 % 10000000);
            else
                std::snprintf(buf, sizeof buf, "Zorvand-%d", i);
            v.emplace_back(buf);
        }
        return v;
    };
    static const std::vector<std::string> ean = make(true), c128 = make(false);
    return AEan ? ean : c128;
}

void Ours(benchmark::State& state, bool AEan, bool ADraw) {
    const std::vector<std::string>& data = Data(AEan);
    TQvGDIBarcode bc;
    bc.SetType(AEan ? qbctEAN13 : qbct128B);
    std::vector<int32_t> lines;
    for (auto _ : state) {
        size_t sum = 0;
        for (const std::string& d : data) {
            bc.SetText(d);
            bc.DoLines(bc.MakeData(), lines);
            sum += lines.size();
            if (ADraw) sum += QvGDILayoutBars(bc, lines, 0, 0, 300, 80).Bars.size();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Zint(benchmark::State& state, bool AEan, bool ADraw) {
    const std::vector<std::string>& data = Data(AEan);
    zint_symbol* sym = ZBarcode_Create();
    for (auto _ : state) {
        size_t sum = 0;
        for (const std::string& d : data) {
            ZBarcode_Clear(sym);
            sym->symbology = AEan ? BARCODE_EANX : BARCODE_CODE128B;
            sym->show_hrt = 0;
            if (ZBarcode_Encode(sym, reinterpret_cast<const unsigned char*>(d.data()),
                                static_cast<int>(d.size())) >= ZINT_ERROR)
                state.SkipWithError("zint refused the data");
            sum += sym->width;
            if (ADraw && ZBarcode_Buffer_Vector(sym, 0) == 0)
                sum += sym->vector->rectangles != nullptr;
        }
        benchmark::DoNotOptimize(sum);
    }
    ZBarcode_Delete(sym);
}

void BM_OursEncode_Ean13(benchmark::State& s) {
    Ours(s, true, false);
}
void BM_ZintEncode_Ean13(benchmark::State& s) {
    Zint(s, true, false);
}
void BM_OursEncode_Code128(benchmark::State& s) {
    Ours(s, false, false);
}
void BM_ZintEncode_Code128(benchmark::State& s) {
    Zint(s, false, false);
}
void BM_OursBars_Ean13(benchmark::State& s) {
    Ours(s, true, true);
}
void BM_ZintBars_Ean13(benchmark::State& s) {
    Zint(s, true, true);
}
void BM_OursBars_Code128(benchmark::State& s) {
    Ours(s, false, true);
}
void BM_ZintBars_Code128(benchmark::State& s) {
    Zint(s, false, true);
}

BENCHMARK(BM_OursEncode_Ean13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZintEncode_Ean13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursEncode_Code128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZintEncode_Code128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursBars_Ean13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZintBars_Ean13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursBars_Code128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZintBars_Code128)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
