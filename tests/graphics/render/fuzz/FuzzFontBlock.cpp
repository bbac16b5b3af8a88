// Fuzz loop of the block-font reader and the text renderer: a carried font block with bytes
// changed (head, size sections, the extension with advances, kerning and half-pixel cells) or
// cut short is added or refused with EQvGDIFontError; text in every size of an added one is
// laid out and expanded. Nothing may crash or read outside the block (run it in a sanitizer
// build to see that).
//   fuzz_fontblock BLOCK.qvbf [iterations] [seed]
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDITFTManager.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// A few bytes changed, mostly where the structure lies: the head, the first size's metrics and
// offset table, and the extension at the end; now and then the block cut short.
std::vector<uint8_t> Mutate(const std::vector<uint8_t>& ABlock, std::mt19937& ARng) {
    std::vector<uint8_t> b = ABlock;
    size_t edits = 1 + ARng() % 8;
    for (size_t e = 0; e < edits; ++e) {
        size_t region = ARng() % 4, at = 0;
        if (region == 0) at = ARng() % std::min<size_t>(b.size(), 600);
        if (region == 1) at = b.size() - 1 - ARng() % std::min<size_t>(b.size(), 2000);
        if (region == 2) at = b.size() - 1 - ARng() % std::min<size_t>(b.size(), 12);
        if (region == 3) at = ARng() % b.size();
        b[at] = ARng() % 3 == 0 ? uint8_t(ARng()) : uint8_t(b[at] ^ (1u << (ARng() % 8)));
    }
    if (ARng() % 10 == 0) b.resize(ARng() % b.size());
    return b;
}

// Every size of every font draws a text with every character into a small frame.
void Draw(const TQvGDIFontMapper& AFonts) {
    std::string text;
    for (int c = 1; c < 256; c += 7)
        text.push_back(char(c));
    TQvGDITFTManager m(64, 48);
    m.BeginPaint();
    for (int size = 1; size < 80; size += 5) {
        const TQvGDIFontSize2* font = AFonts.FindFont2("arial", size, false, false);
        if (!font) return;
        std::vector<uint8_t> data = TFTTextData(*font, text);
        m.AddItem(TFTText(-3.3f, -size / 2, *font, text, TFTColor(0, 255), 1.5f), data.data(),
                  data.size());
    }
    m.Expand();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_fontblock BLOCK.qvbf [iterations] [seed]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)), {});
    if (block.empty()) {
        std::fprintf(stderr, "fuzz_fontblock: cannot read %s\n", argv[1]);
        return 2;
    }
    const long iterations = argc > 2 ? std::atol(argv[2]) : 300;
    std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 49u);
    long added = 0;
    for (long i = 0; i < iterations; ++i) {
        std::vector<uint8_t> bad = Mutate(block, rng);
        TQvGDIFontMapper fonts;
        try {
            fonts.AddFont(bad.data(), bad.size());
        } catch (const EQvGDIFontError&) {
            continue;
        }
        ++added;
        Draw(fonts);
    }
    std::printf("%ld blocks, %ld added and drawn\n", iterations, added);
    return 0;
}
