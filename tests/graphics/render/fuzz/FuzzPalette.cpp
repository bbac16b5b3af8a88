// Fuzz loop of the palette reader: mutated palettes load or are refused with messages; nothing
// may crash, and every colour taken is a 24-bit value.
//   fuzz_palette [iterations] [seed]
#include "graphics/render/QvGDIResources.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds damaged palette texts to ParseSwatches and checks what comes back. The seeds are taken in
// turn, MutateText damages one with pieces from the fragment list, and the parse result is tested
// at once. The first broken rule prints its iteration and ends the run with 1; a run that finishes
// prints the count and returns 0. One generator serves the whole run, so an iteration depends on
// those before it.
const std::vector<std::string> kSeeds = {
    "GIMP Palette\nName: Bears\n#\n  8   8   8\tgrey3\n 68  44  44\n255 128 0 Orange\n",
    "GIMP Palette\r\nColumns: 4\r\n\r\n# c\r\n1\t2\t3\r\n   0 0 255   Blue\r\n",
    "\xEF\xBB\xBFGIMP Palette\nName: x\n10 20 30 \xC3\xA5\xC3\xA4\xC3\xB6\n",
};
// The NUL fragment is built by count, because a plain "\0" literal would convert to an empty
// string.
const std::vector<std::string> kFragments = {"\n",
                                             "\r\n",
                                             "\t",
                                             " ",
                                             "#",
                                             "255",
                                             "256",
                                             "-1",
                                             "Name:",
                                             "Columns:",
                                             "GIMP Palette",
                                             "\xFF",
                                             std::string(1, '\0'),
                                             "99999999999999999999"};

} // namespace

int main(int argc, char** argv) {
    // A first argument that is no number reads as 0: no palette is tried and the run succeeds.
    const long iterations = argc > 1 ? std::atol(argv[1]) : 3000;
    std::mt19937 rng(argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 47u);
    const TFuzzEdits edits{kFragments, 64, true};
    for (long i = 0; i < iterations; ++i) {
        const std::string text = MutateText(kSeeds[i % kSeeds.size()], rng, edits);
        std::vector<uint32_t> colours;
        TQvSwatchesResult r = ParseSwatches(text, colours);
        for (uint32_t c : colours)
            if (c > 0xFFFFFF) {
                std::fprintf(stderr, "iteration %ld: colour %08X out of range\n", i, c);
                return 1;
            }
        // A refusal must carry a message and leave no colours behind; a loaded palette may still
        // report errors.
        if (!r.Loaded && (r.Errors.empty() || !colours.empty())) {
            std::fprintf(stderr, "iteration %ld: refused without a message or with colours\n", i);
            return 1;
        }
    }
    std::printf("%ld palettes\n", iterations);
    return 0;
}
