// The drawing writer and the two readers of its output: a drawing of about 1 MB (groups,
// shapes with gradients, texts, controls) is saved to memory, then loaded by the full reader
// and by the fast reader. Prints the times of the three and the fast reader's gain.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIReadSVGMini.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

#include <chrono>
#include <cstdio>
#include <string>

using Clock = std::chrono::steady_clock;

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

int main() {
    TQvGDIManager source;
    MakeDrawing(source, 1500);
    std::string bytes;
    const int runs = 10;
    double write = Millis(runs, [&] {
        rtl::TMemoryStream out;
        TQvGDIWriteSVG(&source).SaveToStream(out);
        bytes = out.DataString();
    });
    double full = Millis(runs, [&] {
        TQvGDIManager m;
        TQvGDIReadSVG(&m).LoadFromBytes(bytes);
    });
    double mini = Millis(runs, [&] {
        TQvGDIManager m;
        rtl::TMemoryStream in(bytes);
        TQvGDIReadSVGMini(&m).LoadFromStream(in);
    });
    std::printf("drawing: %zu bytes\n", bytes.size());
    std::printf("write:        %8.2f ms\n", write);
    std::printf("full reader:  %8.2f ms\n", full);
    std::printf("fast reader:  %8.2f ms (%.1f times faster)\n", mini, full / mini);
    return 0;
}
