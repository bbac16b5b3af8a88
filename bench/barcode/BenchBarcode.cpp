// 100,000 EAN-13 and Code 128 symbols: encoded to modules (ours: MakeData and DoLines; zint:
// ZBarcode_Encode), and encoded plus laid out as a vector of bars (ours: QvGDILayoutBars; zint:
// ZBarcode_Buffer_Vector, human-readable text off). Each side's runs (medians of 5) print wall
// time, CPU time and page faults with the ratio ours / zint; the modules of every symbol (a
// digest of their bits) and the number of bars must agree.
#include "bench/Measure.h"
#include "graphics/render/QvGDIBarcode.h"
#include "graphics/render/QvGDIBarcodeDraw.h"

#include <zint.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSymbols = 100000, kRuns = 5;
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

// What a run computed: a digest of every symbol's modules (dark 1, light 0) or the bar count.
struct TResult {
    uint64_t Hash = 0;
    std::size_t Modules = 0, Bars = 0;
    void Symbol() { Hash = Hash * 1000003u + 7; }
    void Module(bool ADark) {
        Hash = Hash * 31u + (ADark ? 2 : 1);
        ++Modules;
    }
    std::string Text() const {
        return std::to_string(Hash) + " " + std::to_string(Modules) + " " + std::to_string(Bars);
    }
};

void Ours(bool AEan, bool ADraw, TResult& AResult) {
    TQvGDIBarcode bc;
    bc.SetType(AEan ? qbctEAN13 : qbct128B);
    std::vector<int32_t> lines;
    for (const std::string& d : Data(AEan)) {
        bc.SetText(d);
        bc.DoLines(bc.MakeData(), lines);
        if (ADraw) {
            AResult.Bars += QvGDILayoutBars(bc, lines, 0, 0, 300, 80).Bars.size();
            continue;
        }
        AResult.Symbol();
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) // the trailing 0 is no module
            AResult.Module(lines[i] != 0);
    }
}

void Zint(bool AEan, bool ADraw, TResult& AResult) {
    zint_symbol* sym = ZBarcode_Create();
    for (const std::string& d : Data(AEan)) {
        ZBarcode_Clear(sym);
        sym->symbology = AEan ? BARCODE_EANX : BARCODE_CODE128B;
        sym->show_hrt = 0;
        if (ZBarcode_Encode(sym, reinterpret_cast<const unsigned char*>(d.data()),
                            static_cast<int>(d.size())) >= ZINT_ERROR) {
            std::fprintf(stderr, "zint refused %s\n", d.c_str());
            AResult.Hash = 0;
            break;
        }
        if (ADraw) {
            if (ZBarcode_Buffer_Vector(sym, 0) == 0)
                for (auto* r = sym->vector->rectangles; r; r = r->next)
                    ++AResult.Bars;
            continue;
        }
        AResult.Symbol();
        for (int c = 0; c < sym->width; ++c)
            AResult.Module((sym->encoded_data[0][c >> 3] >> (c & 7)) & 1);
    }
    ZBarcode_Delete(sym);
}

} // namespace

int main() {
    bool ok = true;
    for (bool draw : {false, true})
        for (bool ean : {true, false}) {
            TResult r;
            auto reset = [&] { r = {}; };
            auto result = [&] { return r.Text(); };
            std::vector<measure::TStats> sides;
            sides.push_back(measure::Run(
                "ours", kRuns, reset, [&] { Ours(ean, draw, r); }, result, ok));
            sides.push_back(measure::Run(
                "zint", kRuns, reset, [&] { Zint(ean, draw, r); }, result, ok));
            measure::Print(std::string(draw ? "bars " : "encode ") + (ean ? "ean13" : "code128"),
                           sides, ok);
        }
    if (!ok) std::fprintf(stderr, "FAILED: the sides' results differ\n");
    return ok ? 0 : 1;
}
