// Fuzz loop of the two XML readers: mutated documents must parse or raise EXmlParseError,
// and whatever parses must write text that parses again to the same text.
//   fuzz_xml [iterations] [seed]
#include "platform/xml/QvXmlDoc.h"
#include "platform/xml/XmlDoc.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The last seed is UTF-16, little endian, with its byte order mark. It needs the explicit length
// of 10 (two bytes of mark, four characters of two bytes), since a plain literal would end at the
// first zero byte.
const std::vector<std::string> kSeeds = {
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root a=\"1\" b='x&amp;y'>\n  <a>x</a>\n  "
    "<b/>t&#229;<c d>&lt;</c></root>",
    "<!DOCTYPE svg [ <!ENTITY e \"a>b\"> ]><svg xmlns:qv=\"q\"><style><![CDATA[p{fill:red}]]>"
    "</style><!-- c --><?pi x='1'?><g><rect x=\"1\"/></g></svg>",
    "<?xml version='1.0' encoding='windows-1252'?><r t='\xE5\xE4\xF6'>\xC5\x80</r>",
    "\xEF\xBB\xBF<a><b><c><d>deep</d></c></b></a>",
    std::string("\xFF\xFE<\0a\0/\0>\0", 10),
};

// C3 opens a two-byte UTF-8 sequence and 80 can only continue one, so either of them inserted
// alone tends to make the encoding invalid.
const std::vector<std::string> kFragments = {
    "<",  ">",         "/>",   "</",   "<!--", "-->", "<![CDATA[", "]]>",      "<?",
    "?>", "<!DOCTYPE", "[",    "]",    "\"",   "'",   "=",         "&",        ";",
    "&#", "&#x",       "\xC3", "\x80", " ",    "<a>", "</a>",      "<a b='c'>"};

std::string Mutate(std::string s, std::mt19937& rng) {
    return MutateText(std::move(s), rng, {kFragments, 32, true});
}

// Only EXmlParseError from loading counts as a proper refusal; another exception type leaves Check
// and ends the run. The comparison is between first and second writing, not with the input,
// because writing may change layout and quotes. Both failures abort after printing the input, so
// that it can be replayed.
template <class Doc> void Check(const std::string& AInput, long& AParsed) {
    Doc doc;
    try {
        doc.LoadFromBytes(AInput);
    } catch (const EXmlParseError&) {
        return;
    }
    ++AParsed;
    std::string text = doc.GetText();
    Doc again;
    try {
        again.SetText(text);
    } catch (const EXmlParseError& e) {
        std::fprintf(stderr, "written text does not parse: %s\n--- input\n%s\n--- text\n%s\n",
                     e.what(), AInput.c_str(), text.c_str());
        std::abort();
    }
    if (again.GetText() != text) {
        std::fprintf(stderr, "writing is not stable\n--- input\n%s\n--- text\n%s\n--- again\n%s\n",
                     AInput.c_str(), text.c_str(), again.GetText().c_str());
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    long iterations = argc > 1 ? std::atol(argv[1]) : 3000;
    // One generator feeds the whole run, so the same iteration count and seed give the same inputs
    // again, also when no arguments are passed.
    std::mt19937 rng(argc > 2 ? unsigned(std::atol(argv[2])) : 12345u);
    long parsed = 0;
    for (long i = 0; i < iterations; ++i) {
        std::string input = Mutate(kSeeds[i % kSeeds.size()], rng);
        // At i = 0, 50, 100 and so on the mutated seed is thrown away: the string is cut or grown
        // to 0 to 255 bytes and each byte is overwritten.
        if (i % 50 == 0) { // plain random bytes now and then
            input.resize(rng() % 256);
            for (char& c : input)
                c = char(rng());
        }
        Check<TXmlDoc>(input, parsed);
        Check<TQvXmlDoc>(input, parsed);
    }
    // Each input passes through both readers and is counted twice, as parsed is: the default 3000
    // iterations report 6000 inputs.
    std::printf("fuzz_xml: %ld inputs, %ld parsed\n", iterations * 2, parsed);
    return 0;
}
