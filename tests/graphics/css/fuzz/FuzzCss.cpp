// Fuzz loop of the CSS reader: mutated style sheets must parse without crashing or hanging.
//   fuzz_css [iterations] [seed]
#include "graphics/css/QvGDICSSParse.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSeeds = {
    "p { fill: red } h1, h2 { color: #f00; font: italic bold 12px/14px Arial, Helvetica }",
    "a:hover{color:rgb(100%,0%,0%)} li:nth-child(2){margin:10px 5%} div > p + q ~ r{}",
    "/* c */ .x{border:1px solid red;background:url(a.png) red} #y{z-index:3 !important}",
    "@import url(a.css); input[type]{content:\"a;b}\"} p{font-family:'x, y'}",
};

// Openers and closers are separate entries, so a mutation can leave a brace, quote or comment
// unbalanced. The last entry is a UTF-8 lead byte without its continuation byte.
const std::vector<std::string> kFragments = {
    "{", "}", ";", ":", ",", "\"", "'", "/*",         "*/",   "(",    ")",       "#",
    ".", "[", "]", " ", ">", "+",  "~", "!important", "url(", "rgb(", "@import", "\xC3"};

std::string Mutate(std::string s, std::mt19937& rng) {
    return MutateText(std::move(s), rng, {kFragments, 32, false});
}

} // namespace

// A single generator runs through the whole loop, so iteration i depends on the draws before it.
// To repeat a failure, start again from iteration 0 with the same seed.
int main(int argc, char** argv) {
    long iterations = argc > 1 ? std::atol(argv[1]) : 3000;
    std::mt19937 rng(argc > 2 ? unsigned(std::atol(argv[2])) : 12345u);
    long selectors = 0;
    for (long i = 0; i < iterations; ++i) {
        TQvCSS css;
        TQvCSSParser parser(css);
        std::vector<std::string> errors;
        parser.ErrorList = &errors;
        // The seeds and fragments contain @import; a folder that is not expected to exist keeps
        // results independent of local files.
        parser.ImportDir = "/nonexistent-folder";
        parser.Parse(Mutate(kSeeds[i % kSeeds.size()], rng));
        // The same parser reads the inline text straight after the damaged sheet, so state left
        // over from that sheet is exercised too.
        parser.ParseInline(Mutate("fill: red; margin: 1px 2px; font: 700 10pt x", rng));
        selectors += css.Selectors().Count();
        std::vector<std::string> dump;
        css.DEBUG_Dump(0, dump);
    }
    std::printf("fuzz_css: %ld sheets, %ld selectors\n", iterations, selectors);
    return 0;
}
