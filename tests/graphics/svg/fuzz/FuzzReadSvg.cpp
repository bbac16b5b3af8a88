// Fuzz loop of the drawing reader: mutated drawings must load or report their error through
// the error event; nothing may crash or hang, and the update bracket must always be closed.
//   fuzz_readsvg [iterations] [seed]
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs mutated SVG texts through the drawing reader, a fresh manager for each, and stops with exit
// status 1 as soon as a load leaves the manager's update count above or below zero. One generator,
// seeded from the command line, picks the seed text, the kind of mutation and its edits, so equal
// arguments give the same inputs in the same order. Half of the mutations work on the text as a
// whole and may break the markup; the others put fragments beside double quotes to reach the
// parsing of attribute values. A load that reports failure is a normal outcome and merely stays
// out of the final count.
const std::vector<std::string> kSeeds = {
    "<svg xmlns:qv=\"q\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\"><style>.a{fill:"
    "#f00;stroke:blue;font-size:150%}</style><defs><linearGradient id=\"g\" href=\"#h\"><stop "
    "offset=\"0\" stop-color=\"red\"/></linearGradient><linearGradient id=\"h\" x1=\"0.5\"/>"
    "<filter id=\"f\"><feGaussianBlur stdDeviation=\"2\" result=\"b\"/><feBlend in2=\"b\"/>"
    "<feDiffuseLighting><fePointLight x=\"1\"/></feDiffuseLighting></filter><marker id=\"m\"/>"
    "</defs><g transform=\"translate(1,2) rotate(3)\"><rect class=\"a\" x=\"1\" rx=\"2\" "
    "fill=\"url(#g)\" filter=\"url(#f)\"/><line marker-end=\"url(#m)\" stroke-linecap=\"round\"/>"
    "</g><use href=\"#t\"/><text id=\"t\" y=\"5\">a\n b<tspan>c<tspan y=\"3\">d</tspan></tspan>"
    "<textPath href=\"#p\">e</textPath></text><path id=\"p\" d=\"M0 0 L 10 10 A 5 5 0 1 1 3 3 "
    "z\"/></svg>",
    "<svg><qv:control value=\"TEdit\" values=\"a;b\" x=\"1\"/><qv:layout width=\"=a.b\">"
    "<qv:arc r=\"3\"/><qv:textRect>x</qv:textRect></qv:layout><qv:ClipRect x2=\"4\"/>"
    "<image href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAcAAAAFCAIAAAAG+GGPAAAAEklE"
    "QVR4nGP4z8CAibAIUUUUAKEvIt57lX2fAAAAAElFTkSuQmCC\"/><rect><desc>_fill: red\n_width: =1"
    "</desc></rect><polygon points=\"1 2 3\"/><a href=\"x\"><circle r=\"1%\"/></a></svg>",
    "<svg><qv:grid width=\"9\"><qv:row height=\"2\"><qv:cell text-anchor=\"end\"><text>a"
    "</text></qv:cell></qv:row></qv:grid><qv:arcScale r=\"4\"><circle r=\"1\"/><qv:tick "
    "frequency=\"5\">1;2</qv:tick><qv:pointer href=\"#x\" qv:pointerType=\"1\"/></qv:arcScale>"
    "<qv:chart><qv:chartXAxis><qv:chartValue qv:name=\"offset\" value=\"2\"/></qv:chartXAxis>"
    "<qv:chartSerie/><qv:chartSerieValue value=\"3\"/><qv:chartLegend/></qv:chart>"
    "<qv:ctrlListBox values=\"a;b\" value=\"1\"/><qv:ctrlButton qv:text=\"k\"/><rect id=\"x\"/>"
    "</svg>",
};

// Opening and closing tags stand as separate entries, so an insertion can unbalance the nesting.
// Two entries refer to themselves (the use with id a and the gradient with id g), which tries the
// reader on circular references. An entry listed twice, such as <qv:cell>, is drawn twice as
// often. Adding, removing or moving entries changes which inputs a given seed produces.
const std::vector<std::string> kFragments = {"<qv:grid>",
                                             "</qv:grid>",
                                             "<qv:row/>",
                                             "<qv:cell>",
                                             "</qv:cell>",
                                             "<qv:chart>",
                                             "</qv:chart>",
                                             "<qv:chartYAxis>",
                                             "</qv:chartYAxis>",
                                             "<qv:arcScale>",
                                             "</qv:arcScale>",
                                             "<circle/>",
                                             "<qv:tick frequency=\"5\"/>",
                                             "<qv:pointer href=\"#a\"/>",
                                             "<qv:chartSerie/>",
                                             "<g>",
                                             "</g>",
                                             "<rect/>",
                                             "<use href=\"#a\" id=\"a\"/>",
                                             "=",
                                             "url(#",
                                             "#zzz",
                                             "rgb(",
                                             "%",
                                             "<text>",
                                             "</text>",
                                             "<tspan>",
                                             "</tspan>",
                                             "<qv:roundedRect/>",
                                             "e9",
                                             "\n",
                                             "mm",
                                             "\"",
                                             "<defs>",
                                             "</defs>",
                                             "<linearGradient id=\"g\" href=\"#g\">",
                                             "transform=\"skewX(",
                                             "<stop/>",
                                             "<qv:cell>",
                                             "<qv:chartSerieValue value=\"1\"/>",
                                             "data:image/bmp;base64,Qk0"};

// Texts that keep the markup whole when put inside an attribute value.
const std::vector<std::string> kValueFragments = {"=",
                                                  "=a.b+",
                                                  "url(#g)",
                                                  "url(",
                                                  "#zzz",
                                                  "1e400",
                                                  "-",
                                                  "%",
                                                  "rgb(1,2",
                                                  "rgba(0,0,0,9)",
                                                  "mm",
                                                  "\n",
                                                  ";",
                                                  "'",
                                                  "NaN",
                                                  "inf",
                                                  "#",
                                                  "9e9",
                                                  "0",
                                                  "translate(1",
                                                  "none",
                                                  "rotate(",
                                                  ")",
                                                  ",",
                                                  "_fill:",
                                                  "M 1",
                                                  "A 1 1 0 1 1 2 2"};

// Puts a value fragment right after a random double quote, mostly inside a value.
std::string MutateValue(std::string s, std::mt19937& rng) {
    // One to four insertions. The fragments hold no double quote, so the number of quotes in the
    // text stays the same throughout.
    for (int steps = 1 + int(rng() % 4); steps > 0; --steps) {
        // The + 1 keeps the modulus above zero for an empty text and lets the search start at the
        // very end, where it finds nothing.
        std::size_t q = s.find('"', rng() % (s.size() + 1));
        // Wraps to the first quote when none follows the drawn position. In <a b="c"> the quotes
        // are at 5 and 7: a draw of 6 finds 7, and a draw of 8 finds nothing and falls back to 5.
        if (q == std::string::npos) q = s.find('"');
        // Reached only when the text has no quote at all, and then on the first step, so the text
        // goes back unchanged.
        if (q == std::string::npos) return s;
        // After an opening quote the fragment begins the value; after a closing one it lands
        // between the value and the rest of the tag. Since q is below the size, q + 1 is a valid
        // place to insert even for a quote that ends the text.
        s.insert(q + 1, kValueFragments[rng() % kValueFragments.size()]);
    }
    return s;
}

// An odd draw edits near quotes with kValueFragments, an even one makes one to six general edits
// with kFragments, where copied stretches are at most 47 bytes and the text may be cut off.
std::string Mutate(std::string s, std::mt19937& rng) {
    if (rng() % 2) return MutateValue(std::move(s), rng);
    return MutateText(std::move(s), rng, {kFragments, 48, true});
}

} // namespace

int main(int argc, char** argv) {
    // Unlike in TFuzzRun, 0 here means no iterations at all, and atol also gives 0 for an argument
    // that is no number.
    long iterations = argc > 1 ? std::atol(argv[1]) : 2000;
    unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 1;
    std::mt19937 rng(seed);
    long loaded = 0;
    for (long i = 0; i < iterations; ++i) {
        // The seed text comes from the same generator as the edits, so the input of iteration n
        // depends on the draws before it. To repeat a failure, run with the same seed and at least
        // n + 1 iterations.
        std::string input = Mutate(kSeeds[rng() % kSeeds.size()], rng);
        // A new manager for each input keeps objects and update counts of one drawing from
        // reaching the next.
        TQvGDIManager manager;
        TQvGDIReadSVG reader(&manager);
        std::istringstream stream(input);
        if (reader.LoadFromStream(stream)) ++loaded;
        // Checked after failed loads too, since an early way out of the reader is where a closing
        // call is most easily missed. No handler surrounds the load, so an exception leaving the
        // reader ends the program.
        if (manager.UpdateCount() != 0) {
            std::fprintf(stderr, "update bracket left open at iteration %ld\n", i);
            return 1;
        }
    }
    std::printf("%ld of %ld loaded without error\n", loaded, iterations);
    return 0;
}
