// The drawing writer against libxml2 serialising an equivalent tree: a drawing of about 1 MB
// (groups, shapes with gradients, texts, controls) is written to memory by our writer; libxml2
// reads that output into its tree beforehand and times only xmlDocDumpMemory of it. Each side
// writes once in a fresh process, five runs, alternating; both outputs must hold the same
// number of elements. Then, in this process, the two readers of the output are timed as before.
#include "bench/ColdRun.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIReadSVGMini.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using coldrun::Clock;

namespace {

void MakeDrawing(TQvGDIManager& AManager, size_t AObjects) {
    for (size_t i = 0; i < AObjects; ++i) {
        TQvGDIGroupObject* g = AManager.RootSVG()->AddGroup();
        g->AddTransforms()->Translate(double(i % 40), double(i % 70));
        TQvGDIRectObject* r = g->AddRect(10, 20, 30.5, 12, 0x336699, 0x000080, 2);
        if (i % 3 == 0) r->Fill()->AddLinearGradient()->AddStops(0xFF0000);
        g->AddCircle(5, 6, 3, 0x0A141E, 0xAABBCC, 1);
        g->AddEllipse(20, 30, 8, 4);
        g->AddText(1, 40, "Rad " + std::to_string(i) + " \xC3\x85sa & Co");
        g->AddControl(1, 2, 100, 18);
    }
}

std::string Write(TQvGDIManager& AManager) {
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&AManager).SaveToStream(out);
    return out.DataString();
}

// The start tags of a written document (comments, declarations and instructions not counted).
long StartTags(std::string_view AText) {
    long n = 0;
    for (std::size_t at = AText.find('<'); at != std::string_view::npos;
         at = AText.find('<', at + 1))
        n += at + 1 < AText.size() && AText[at + 1] != '/' && AText[at + 1] != '!' &&
             AText[at + 1] != '?';
    return n;
}

constexpr std::size_t kObjects = 1500;

int Ours() {
    TQvGDIManager manager;
    MakeDrawing(manager, kObjects);
    coldrun::TSide r;
    r.PeakBeforeKb = coldrun::PeakKb();
    auto t0 = Clock::now();
    std::string bytes = Write(manager);
    r.Seconds = coldrun::Seconds(t0, Clock::now());
    r.Counts = {StartTags(bytes)};
    return coldrun::Report(r);
}

int Peer(const std::string& AFile) {
    const std::string svg = rtl::ReadFileBytes(AFile);
    xmlInitParser();
    xmlDocPtr doc =
        xmlReadMemory(svg.data(), int(svg.size()), "drawing.svg", nullptr, XML_PARSE_NONET);
    if (!doc) return 1;
    coldrun::TSide r;
    r.PeakBeforeKb = coldrun::PeakKb();
    auto t0 = Clock::now();
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &out, &size);
    std::string bytes(reinterpret_cast<const char*>(out), std::size_t(size));
    xmlFree(out);
    r.Seconds = coldrun::Seconds(t0, Clock::now());
    r.Counts = {StartTags(bytes)};
    xmlFreeDoc(doc);
    return coldrun::Report(r);
}

template <class F> double Millis(int ARuns, F AStep) {
    double total = 0;
    for (int i = 0; i <= ARuns; ++i) {
        auto t0 = Clock::now();
        AStep();
        if (i > 0) total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    return total / ARuns;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0)
        return std::strcmp(argv[2], "writer") == 0 ? Ours() : Peer(argv[3]);
    TQvGDIManager source;
    MakeDrawing(source, kObjects);
    const std::string bytes = Write(source);
    std::string dir = (fs::temp_directory_path() / "zv_bench_svgwriteXXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    const std::string file = dir + "/drawing.svg";
    std::ofstream(file, std::ios::binary) << bytes;
    std::vector<coldrun::TSummary> sides;
    const bool ok = coldrun::RunSides({"writer", "libxml2"}, file, 5, sides);
    fs::remove_all(dir);
    if (!ok) return 1;
    std::printf("drawing: %zu bytes, %ld elements; medians of 5 cold runs (write only)\n",
                bytes.size(), sides[0].Counts[0]);
    coldrun::PrintTable(sides, 1);
    std::printf("ratio writer/libxml2: time %.2f\n", sides[0].Seconds / sides[1].Seconds);

    const int runs = 10;
    double full = Millis(runs, [&] {
        TQvGDIManager m;
        TQvGDIReadSVG(&m).LoadFromBytes(bytes);
    });
    double mini = Millis(runs, [&] {
        TQvGDIManager m;
        rtl::TMemoryStream in(bytes);
        TQvGDIReadSVGMini(&m).LoadFromStream(in);
    });
    std::printf("reading it back (warm, mean of %d): full reader %.2f ms, fast reader %.2f ms "
                "(%.1f times faster)\n",
                runs, full, mini, full / mini);
    return 0;
}
