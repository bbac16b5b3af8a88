// Fuzz loop of the fast drawing reader: mutated writer output must load or raise an exception
// of a value setter; nothing may crash or hang. Every drawing read is saved again, which runs
// the writer over odd drawings too.
//   fuzz_readsvgmini [iterations] [seed]
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVGMini.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds mutated drawings to the fast reader and passes what it has read to the writer, each time
// with a new manager and memory streams. An exception derived from std::exception, from reading or
// from writing, is counted as an accepted outcome. The loop has no failing exit status of its own,
// so a fault shows only as a crash, a hang or an exception of another type. Seed texts and edits
// come from one generator, which makes a run repeatable from its arguments.
const std::vector<std::string> kSeeds = {
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<svg xmlns=\"http://www.w3.org/2000/svg\" "
    "width=\"400\" height=\"300\">\r  <defs>\r    <linearGradient id=\"Gradient1\" y1=\"0\">\r"
    "      <stop stop-color=\"red\"/>\r      <stop offset=\"1\" stop-color=\"blue\"/>\r"
    "    </linearGradient>\r    <clipPath id=\"c\">\r      <rect width=\"5\"/>\r    </clipPath>\r"
    "  </defs>\r    <rect id=\"a\" x=\"1\" rx=\"2\" width=\"3\" fill=\"url(#Gradient1)\" "
    "transform=\"translate(1 2) rotate(3 0 0) \"/>\r  <g id=\"g\">\r    <ellipse cx=\"5\" cy=\"6\" "
    "rx=\"7\" ry=\"8\"/>\r    <text x=\"1\" font-weight=\"bold\">A &amp; &#229;<tspan>b</tspan>"
    "\r    </text>\r  </g>\r  <polygon points=\"1,2 3,4 \"/>\r  <image href=\"data:image/bmp;"
    "base64,Qk0=\"/>\r</svg>\r",
    "<?xml?>\r<svg>\r  <qv:arcScale cx=\"1\">\r    <qv:tick frequency=\"10\"/>\r    <qv:pointer "
    "value=\"3\"/>\r    <circle r=\"2\"/>\r  </qv:arcScale>\r  <qv:chart>\r    <qv:chartValue "
    "qv:name=\"margins\" value=\"3\"/>\r    <qv:chartXAxis qv:caption=\"x\">\r    "
    "</qv:chartXAxis>\r    <qv:chartSerie>\r      <qv:chartSerieValue value=\"1.5\"/>\r    "
    "</qv:chartSerie>\r  </qv:chart>\r  <qv:ctrlListBox values=\"a;'b;c'\" value=\"1\"/>\r"
    "  <!-- note -->\r  <qv:bmpGroup>\r    <line x2=\"3\"/>\r  </qv:bmpGroup>\r</svg>\r"};

// Besides whole tags the list has lone delimiters and unfinished pieces, such as a single quote
// mark, a comment start or &#x, which can leave the reader inside an open construct until the text
// ends.
const std::vector<std::string> kFragments = {"<g>",
                                             "</g>",
                                             "<rect/>",
                                             "\"",
                                             "<",
                                             ">",
                                             "/>",
                                             "&amp;",
                                             "&#x",
                                             "url(",
                                             "<defs>",
                                             "</defs>",
                                             "<!--",
                                             "-->",
                                             "\r",
                                             "</svg>",
                                             "<stop/>",
                                             "rx=\"",
                                             "<qv:chartSerieValue value=\"1\"/>",
                                             "<qv:tick/>",
                                             "<text>",
                                             "</text>",
                                             "#zz"};

// Without the cut there are four kinds of edit, and a draw of 3 means a copy. The end of the text
// can still be damaged by an erasure of up to seven bytes.
std::string Mutate(std::string s, std::mt19937& rng) {
    return MutateText(std::move(s), rng, {kFragments, 48, false});
}

} // namespace

int main(int argc, char** argv) {
    long iterations = argc > 1 ? std::atol(argv[1]) : 2000;
    unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 1;
    std::mt19937 rng(seed);
    long raised = 0;
    // With 0 iterations the loop is skipped and the report reads 0 of 0.
    for (long i = 0; i < iterations; ++i) {
        std::string input = Mutate(kSeeds[rng() % kSeeds.size()], rng);
        TQvGDIManager manager;
        // Reading and writing share one handler: when the reader throws, the save is skipped, and
        // an input counts once whichever of the two threw.
        try {
            rtl::TMemoryStream in(input);
            TQvGDIReadSVGMini(&manager).LoadFromStream(in);
            rtl::TMemoryStream out;
            // The written text is not compared with anything; the save is run for the paths it
            // takes through the writer.
            TQvGDIWriteSVG(&manager).SaveToStream(out);
        } catch (const std::exception&) {
            ++raised;
        }
    }
    std::printf("%ld of %ld raised an exception\n", raised, iterations);
    return 0;
}
