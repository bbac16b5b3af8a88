// Fuzz loop of the spreadsheet XML reader, attribute list and simple DOM: mutated documents
// must read or raise EVrkXmlError; a read cut into small pieces must give the same callbacks
// or the same error; whatever the DOM reads must write text that reads back to the same text.
//   fuzz_vrkxml [iterations] [seed] [seconds]   (stops at whichever limit comes first;
//   prints the slowest input's time)
#include "spreadsheet/foundation/vrkPSimpleDOM.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/foundation/XmlTestUtil.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Between them the seeds hold a declaration with CR LF, prefixed names, both quote styles, blanks
// around "=", character references, a comment, CDATA, a processing instruction, an entity XML does
// not predefine (&copy;), an _x0009_ escape, and a byte order mark before two-byte UTF-8.
const std::vector<std::string> kSeeds = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet xmlns=\"u\" "
    "xmlns:r=\"v\"><sheetData><row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"s\"><v>0</v></c><c "
    "r=\"B1\"><f>A1&amp;\"x\"</f><v>1.5</v></c></row></sheetData></worksheet>",
    "<Relationships xmlns=\"p\"><Relationship Id=\"rId1\" Type=\"t\" Target=\"xl/a.xml\" "
    "TargetMode='External'/></Relationships>",
    "<a x = '1' y=\"&#10;&#x41;&lt;\"><!-- c --><b/>t<![CDATA[<x>]]><?pi x?><c>&copy;_x0009_</c>"
    "</a>\n\n",
    "\xEF\xBB\xBF<x:r><x:c>\xC3\xA9</x:c></x:r>",
};

// Openers and closers are separate entries so that constructs can be left unbalanced. Some are cut
// short on purpose: "&#x" has no digits, "_x0" is a partial escape and \xC3 is a UTF-8 lead byte
// without its continuation.
const std::vector<std::string> kFragments = {
    "<",    ">",   "/>",   "</",        "<!--",         "-->",  "<![CDATA[",
    "]]>",  "<?",  "?>",   "<!DOCTYPE", "\"",           "'",    "=",
    "&",    ";",   "&#",   "&#x",       "&amp;",        " ",    "\r\n",
    "\xC3", "<a>", "</a>", "_x0",       "<c r=\"A1\">", "</c>", "xmlns:r=\"q\" "};

// Turns one read into a comparable string: the callbacks in order, then an ERROR line if the
// reader raised. The recorder lives outside the try block so that callbacks made before the error
// are kept.
std::string Log(const std::string& AInput, std::size_t AStep) {
    TRecorder r;
    try {
        TTrickleStream s(AInput, AStep);
        r.LoadFromStream(&s);
        // The hashes are not compared; the loop only runs the hash code over whatever attributes
        // the list holds once the load returns.
        for (int i = 0; i < r.Attributes().Count(); ++i)
            r.Attributes().GetHashD(i);
    } catch (const EVrkXmlError& e) {
        std::string what = e.what();
        // The message is cut before its " (line" position, so two reads may differ in the position
        // they report but not in the error itself. Without that mark find gives npos and the whole
        // message stays.
        return r.Log + "ERROR " + what.substr(0, what.find(" (line"));
    }
    return r.Log;
}

void Check(const std::string& AInput, std::mt19937& ARng, long& AParsed) {
    // A step of size + 1 never limits a read below the full input, and for an empty input it is
    // still 1 rather than 0.
    std::string whole = Log(AInput, AInput.size() + 1);
    // Gives 1 to 16 bytes per read. This is the only draw in Check, so the inputs that follow do
    // not depend on how this one fared.
    std::size_t step = 1 + ARng() % 16;
    if (Log(AInput, step) != whole) {
        std::fprintf(stderr, "read size %zu changes the callbacks\n--- input\n%s\n", step,
                     AInput.c_str());
        std::abort();
    }
    TVrkSimpleDOM dom;
    try {
        dom.LoadFromString(AInput);
    } catch (const EVrkXmlError&) {
        // Refusing a malformed document is a valid outcome; such inputs are just not counted as
        // parsed.
        return;
    }
    ++AParsed;
    std::string text = dom.SaveToString();
    TVrkSimpleDOM again;
    try {
        again.LoadFromString(text);
    } catch (const EVrkXmlError& e) {
        std::fprintf(stderr, "written text does not read: %s\n--- input\n%s\n--- text\n%s\n",
                     e.what(), AInput.c_str(), text.c_str());
        std::abort();
    }
    // Compares the second writing with the first, not with the input, because the first may
    // legitimately change quoting or blanks.
    if (again.SaveToString() != text) {
        std::fprintf(stderr, "writing is not stable\n--- input\n%s\n", AInput.c_str());
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    long iterations = argc > 1 ? std::atol(argv[1]) : 3000;
    std::mt19937 rng(argc > 2 ? unsigned(std::atol(argv[2])) : 12345u);
    // Without a third argument the limit is so large that only the iteration count ends the loop.
    double budget = argc > 3 ? std::atof(argv[3]) : 1e18;
    auto begin = std::chrono::steady_clock::now();
    long parsed = 0, done = 0;
    double slowest = 0;
    long slowestAt = 0;
    std::size_t slowestSize = 0;
    for (long i = 0; i < iterations; ++i, ++done) {
        // The clock is checked only once per 256 inputs, so a run can pass its budget by up to 255
        // more. Leaving by break skips ++done, which keeps done at the number of inputs checked.
        if (i % 256 == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() >
                budget)
            break;
        std::string input = MutateText(kSeeds[i % kSeeds.size()], rng, {kFragments, 32, true});
        // Inputs 0, 50, 100 and so on become 0 to 255 random bytes; every byte is overwritten, so
        // nothing of the mutated seed remains.
        if (i % 50 == 0) {
            input.resize(rng() % 256);
            for (char& c : input)
                c = char(rng());
        }
        auto start = std::chrono::steady_clock::now();
        // The measured time covers the whole check: both logged reads and the DOM's loads and
        // writes.
        Check(input, rng, parsed);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() > slowest) {
            slowest = took.count();
            slowestAt = i;
            slowestSize = input.size();
        }
    }
    std::printf("fuzz_vrkxml: %ld inputs, %ld read by the DOM, slowest %.4f s (input %ld, %zu "
                "bytes)\n",
                done, parsed, slowest, slowestAt, slowestSize);
    return 0;
}
