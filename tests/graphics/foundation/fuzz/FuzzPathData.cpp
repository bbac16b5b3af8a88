// Bounded fuzz run of the SVG path-data and number-list readers: parsing never fails, the bounds
// are computed, and writing and reading the result again gives the same text.
// Usage: fuzz_gfx_pathdata [iterations] [seed].
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "tests/graphics/foundation/fuzz/FuzzCommon.h"

#include <cmath>
#include <cstdio>

namespace {
// Coordinates that overflowed (a reflection of 1e308) are written "INF", which reads as 0.
bool AllFinite(const TQvGDIPath& APath) {
    for (const auto& c : APath.Commands())
        for (double v : c->Values())
            if (!std::isfinite(v)) return false;
    return true;
}
} // namespace

int main(int argc, char** argv) {
    long iterations = 5000;
    unsigned long seed = 1;
    FuzzArgs(argc, argv, iterations, seed);
    const std::vector<std::string> seeds = {
        "M10 20 L30 40",           "m 10 10 20 0 0 20 z", "M0,0C0,10 10,10 10,0S20,-10 20,0",
        "M0 0Q5 10 10 0T20 0",     "M0 0A5 5 0 0110 0",   "M 0 0 h 10 v 10 H 0 Z",
        "M1e-5-2.5e+3 .5.5L-1,-1%"};
    const std::vector<std::string> words = {"M", "m", "L",  "C",     "S",   "Q",      "T",   "A",
                                            "a", "Z", "-",  "+",     "e",   "E",      ".",   ",",
                                            "%", " ", "\n", "1e308", "NaN", "1e-320", "0110"};
    TFuzzRandom r(seed);
    for (long i = 0; i < iterations; ++i) {
        const std::string d = Mutate(r, seeds[r.Below(seeds.size())], words);
        TDynDoubleArray numbers;
        SvgStrToFloatArray(d, numbers, 1);
        TQvGDIPath p;
        p.SetAsString(d);
        double x1, y1, x2, y2;
        p.GetBounds(x1, y1, x2, y2);
        p.Fillet(1.5);
        p.Chamfer(0.5);
        TQvGDIPath q;
        q.SetAsString(p.GetAsString());
        if (AllFinite(p) && q.GetAsString() != p.GetAsString()) {
            std::fprintf(stderr, "round trip differs for \"%s\"\n", d.c_str());
            return 1;
        }
    }
    std::printf("%ld inputs parsed\n", iterations);
    return 0;
}
