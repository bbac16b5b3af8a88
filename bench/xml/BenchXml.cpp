// Parses a generated 20 MB document into the XML document model and into pugixml's DOM, then
// prints the ratio of the two best times (target: the model within 3x of pugixml).
#include "graphics/svg/QvXmlDoc.h"
#include "graphics/svg/XmlDoc.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// A document shaped like the program's data: records of fields with attributes and text,
// some entities and non-ASCII letters, about 20 MB.
const std::string& Document() {
    static const std::string doc = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RECORDS>\n";
        for (int i = 0; s.size() < 20u * 1024 * 1024; ++i) {
            std::string n = std::to_string(i);
            s += "  <RECORD Id=\"" + n + "\" Kind=\"waybill\" Date=\"2026-12-14T08:00:00Z\">\n";
            s += "    <edMotAdr1 w=\"120\" h=\"18\">Mottagare " + n + " AB</edMotAdr1>\n";
            s += "    <edMotOrt w=\"120\" h=\"18\">G\xC3\xB6teborg &amp; \xC3\x85mål</edMotOrt>\n";
            s += "    <goods count=\"3\"><row a=\"1\" b=\"2.5\"/><row a=\"2\" b=\"7\"/>"
                 "<row a=\"3\" b=\"1e3\"/></goods>\n";
            s += "    <!-- note -->\n  </RECORD>\n";
        }
        return s + "</RECORDS>\n";
    }();
    return doc;
}

void ParseModel() {
    TXmlDoc doc;
    doc.LoadFromBytes(Document());
    benchmark::DoNotOptimize(doc.DocumentElement());
}

void ParseReduced() {
    TQvXmlDoc doc;
    doc.LoadFromBytes(Document());
    benchmark::DoNotOptimize(doc.DocumentElement());
}

void ParsePugixml() {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(Document().data(), Document().size());
    benchmark::DoNotOptimize(r.status);
}

void BM_XmlDoc(benchmark::State& state) {
    for (auto _ : state)
        ParseModel();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
void BM_QvXmlDoc(benchmark::State& state) {
    for (auto _ : state)
        ParseReduced();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
void BM_Pugixml(benchmark::State& state) {
    for (auto _ : state)
        ParsePugixml();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
BENCHMARK(BM_XmlDoc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvXmlDoc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

double BestSeconds(void (*AFunc)()) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        AFunc();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double model = BestSeconds(ParseModel), pugi = BestSeconds(ParsePugixml);
    std::printf("xml: %.1f MB, TXmlDoc %.1f ms, pugixml %.1f ms, ratio %.2f (target <= 3)\n",
                double(Document().size()) / (1024 * 1024), model * 1000, pugi * 1000, model / pugi);
    return 0;
}
