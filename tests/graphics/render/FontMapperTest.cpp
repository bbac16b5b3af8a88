// Bitmap font mapper: block and file fonts, size and style matching, refused malformed data.
#include "graphics/render/QvGDIBlockFonts.h"
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBuf.h"
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDITFTManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct TBytes {
    std::vector<uint8_t> B;
    void U8(int v) { B.push_back(uint8_t(v)); }
    void U16(int v) { U8(v & 0xFF), U8(v >> 8); }
    void Name(const std::string& AName) {
        for (size_t i = 0; i < 64; ++i)
            U8(i < AName.size() ? AName[i] : 0);
    }
    void Metrics(int ASize, int AFirst, int ALast) {
        for (int v : {ASize, 0, AFirst, ALast, ASize - 2, 2, ASize / 2})
            U16(v);
    }
};

// A block font with the given sizes, characters 'A'..'B' each a 2 x 2 full glyph.
std::vector<uint8_t> Block(const std::string& AName, int AStyle, std::vector<int> ASizes) {
    TBytes b;
    b.Name(AName);
    b.U16(0), b.U16(AStyle), b.U16(int(ASizes.size()));
    size_t table = b.B.size();
    for (size_t i = 0; i < ASizes.size(); ++i)
        b.U16(0);
    for (size_t i = 0; i < ASizes.size(); ++i) {
        size_t at = b.B.size();
        b.B[table + 2 * i] = uint8_t(at), b.B[table + 2 * i + 1] = uint8_t(at >> 8);
        b.Metrics(ASizes[i], 'A', 'B');
        b.U16(4), b.U16(11); // glyph offsets from the glyph data start (after the table)
        for (int g = 0; g < 2; ++g) {
            b.U8(2), b.U8(2), b.U8(0), b.U8(ASizes[i] - 2), b.U8(1);
            b.U8(0xF0), b.U8(0xF0);
        }
    }
    return b.B;
}

// Block's font with the extension: units per em 640, the kerning pairs (by default A-B of -64
// units, 1 px at size 10), advances A 2.5 px and B 3.25 px in every size; with ACells the
// glyphs' half-pixel cells, which ink only the left pixel of the 2 x 2 glyphs.
std::vector<uint8_t> ExtendedBlock(std::vector<int> ASizes, bool ACells = false,
                                   std::vector<TQvGDIFontKern> APairs = {{'A', 'B', -64}}) {
    TBytes b;
    b.B = Block("Arial", 0, ASizes);
    size_t start = b.B.size();
    b.U16(ACells ? 1 : 0), b.U16(640), b.U16(int(APairs.size()));
    for (TQvGDIFontKern k : APairs)
        b.U8(k.Left), b.U8(k.Right), b.U16(k.Value & 0xFFFF);
    for (size_t i = 0; i < ASizes.size(); ++i) {
        b.U16(160), b.U16(208);
        for (int cell = 0; ACells && cell < 4; ++cell) // two glyphs of two rows of one byte
            b.U8(0xF0);
    }
    b.U16(int(start)), b.U16(0);
    for (char c : {'Q', 'V', 'F', 'X'})
        b.U8(c);
    return b.B;
}

std::vector<uint8_t> File(const std::string& AName, std::vector<int> ASizes) {
    TBytes b;
    b.Name(AName);
    b.U16(0), b.U16(0), b.U16(int(ASizes.size()));
    for (int size : ASizes) {
        b.Metrics(size, 'a', 'a');
        b.U16('a'), b.U8(1), b.U8(1), b.U8(0), b.U8(0), b.U8(1), b.U16(1), b.U8(0xC0);
    }
    return b.B;
}

TEST(FontMapper, BlockFontsBySizeNameAndStyle) {
    TQvGDIFontMapper m;
    EXPECT_EQ(m.FindFont2("arial", 12, false, false), nullptr);
    std::vector<uint8_t> courier = Block("Courier", 0, {9}),
                         arial = Block("Arial", 0, {10, 12, 14});
    m.AddFont(courier.data(), courier.size());
    m.AddFont(arial.data(), arial.size());
    const int cases[][2] = {{12, 12}, {13, 12}, {8, 10}, {20, 14}};
    for (auto [ask, want] : cases)
        EXPECT_EQ(m.FindFont2("Sans-Serif", ask, false, false)->TM.Size, want) << ask;
    // No bold face: the first size of the first font.
    EXPECT_EQ(m.FindFont2("arial", 12, true, false)->TM.Size, 9);
    const TQvGDIFontSize2* size = m.FindFont2("ARIAL", 14, false, false);
    ASSERT_NE(size->Glyph('B'), nullptr);
    EXPECT_EQ(size->Glyph('B')->Width, 2);
    EXPECT_EQ(size->Glyph('B')->Bits[0], 0xF0);
    EXPECT_EQ(size->Glyph('C'), nullptr);
}

// A face in two blocks is one font; a face the mapper lacks gets the first font's size
// nearest below the one asked for.
TEST(FontMapper, BlocksOfOneFaceJoinAndUnknownFacesFallBack) {
    TQvGDIFontMapper m;
    std::vector<uint8_t> small = Block("Arial", 0, {10, 12}), large = Block("Arial", 0, {28}),
                         bold = Block("Arial", 1, {14});
    for (auto* block : {&small, &bold, &large})
        m.AddFont(block->data(), block->size());
    EXPECT_EQ(m.Count2(), 2);
    const int cases[][2] = {{30, 28}, {12, 12}, {20, 12}, {8, 10}};
    for (auto [ask, want] : cases) {
        EXPECT_EQ(m.FindFont2("arial", ask, false, false)->TM.Size, want) << ask;
        EXPECT_EQ(m.FindFont2("Verdana", ask, false, false)->TM.Size, want) << ask;
    }
    EXPECT_EQ(m.FindFont2("arial", 12, true, false)->TM.Size, 14);
}

TEST(FontMapper, MalformedBlocksAreRefused) {
    std::vector<uint8_t> good = Block("Arial", 0, {10});
    TQvGDIFontMapper m;
    for (size_t cut : {size_t(10), size_t(72), good.size() - 1})
        EXPECT_THROW(m.AddFont(good.data(), cut), EQvGDIFontError) << cut;
    std::vector<uint8_t> reversed = good;
    reversed[70 + 2 + 4] = 'Z'; // FirstChar beyond LastChar
    EXPECT_THROW(m.AddFont(reversed.data(), reversed.size()), EQvGDIFontError);
    std::vector<uint8_t> far = good;
    far[70 + 2 + 14] = 0xF0; // a glyph offset past the block
    EXPECT_THROW(m.AddFont(far.data(), far.size()), EQvGDIFontError);
    EXPECT_EQ(m.Count2(), 0);
    EXPECT_NO_THROW(m.AddFont(good.data(), good.size()));
    EXPECT_EQ(m.Count2(), 1);
}

// Draws "AA" in size 10 of the block at (4, 2) and compares the red channel of row 2 with
// the 8-bit grey levels AWant give (columns 3 and 9 are white).
::testing::AssertionResult DrawnAA(const std::vector<uint8_t>& ABlock,
                                   std::vector<std::pair<int, int>> AWant) {
    TQvGDIFontMapper fonts;
    fonts.AddFont(ABlock.data(), ABlock.size());
    TQvGDITFTManager m(20, 12);
    m.BeginPaint();
    {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m, &fonts);
        gdi->Font()->SetValues("Arial", 10, false, false);
        gdi->SetBrush(0x000000, 1);
        gdi->TextOut_(4, 2, std::string("AA"));
        if (gdi->LastTextWidth() != 5.0) return ::testing::AssertionFailure() << "width";
    }
    std::vector<uint16_t> px = m.Expand();
    AWant.push_back({3, 0xFF}), AWant.push_back({9, 0xFF});
    for (auto [x, grey] : AWant) {
        int red = px[2 * 20 + size_t(x)] >> 11, want = Color24to16(uint32_t(grey * 0x010101)) >> 11;
        if (std::abs(red - want) > 1)
            return ::testing::AssertionFailure()
                   << "column " << x << ": " << red << " not " << want;
    }
    return ::testing::AssertionSuccess();
}

// The extension's advances and kerning place glyphs at fractional pen positions; a glyph off
// the pixel grid is spread over one more column: the second A starts at 6.5, half of 6, all of
// 7, half of 8.
TEST(FontMapper, FractionalAdvancesAndKerning) {
    std::vector<uint8_t> block = ExtendedBlock({10, 20});
    EXPECT_TRUE(DrawnAA(block, {{4, 0}, {5, 0}, {6, 0x80}, {7, 0}, {8, 0x80}}));
    TQvGDIFontMapper fonts;
    fonts.AddFont(block.data(), block.size());
    const TQvGDIFontSize2* ten = fonts.FindFont2("arial", 10, false, false);
    EXPECT_EQ(ten->Advance64('B'), 208);
    EXPECT_EQ(ten->Kerning64('A', 'B'), -64);
    EXPECT_EQ(ten->Kerning64('B', 'A'), 0);
    EXPECT_EQ(fonts.FindFont2("arial", 20, false, false)->Kerning64('A', 'B'), -128);
    EXPECT_EQ(TFTTextWidth64(*ten, "AB"), 160 + 208 - 64);
    EXPECT_EQ(TFTTextWidth64(*ten, "BA"), 208 + 160);
    // Glyphs drawn from their half-pixel cells: the second A at 6.5 inks the right half of
    // 6 and the left half of 7.
    std::vector<uint8_t> cells = ExtendedBlock({10}, true);
    EXPECT_TRUE(DrawnAA(cells, {{4, 0}, {5, 0xFF}, {6, 0x80}, {7, 0x80}, {8, 0xFF}}));
    // A size the font lacks: the nearest below, its advances scaled to the size asked for.
    TQvGDITFTManager m(20, 12);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m, &fonts);
    gdi->Font()->SetValues("Arial", 15, false, false);
    EXPECT_DOUBLE_EQ(gdi->TextWidth(std::string("AA")), 7.5);
    // The size is rounded before the matrix scales it, as on the canvas: 9.6 at zoom 2 is
    // size 20 (not 19, drawn in 10 spread out), 5 px or 2.5 units.
    gdi->MatrixDrawing()->Scale(2, 2);
    gdi->Font()->SetValues("Arial", 9.6, false, false);
    EXPECT_DOUBLE_EQ(gdi->TextWidth(std::string("AA")), 2.5);
}

TEST(FontMapper, MalformedExtensionsAreRefused) {
    std::vector<uint8_t> good = ExtendedBlock({10});
    size_t ext = good.size() - 8 - 12; // units per em: 4 + 4 pair bytes + 2 advances back
    const std::pair<size_t, int> faults[] = {
        {good.size() - 8, 0xFFFF}, // offset past the block
        {ext, 0},                  // no units per em
        {ext + 2, 2},              // two pairs in the room of one
        {ext - 2, 1},              // half-pixel cells announced, none there
    };
    for (auto [at, value] : faults) {
        std::vector<uint8_t> bad = good;
        bad[at] = uint8_t(value), bad[at + 1] = uint8_t(value >> 8);
        TQvGDIFontMapper m;
        EXPECT_THROW(m.AddFont(bad.data(), bad.size()), EQvGDIFontError) << at;
    }
    std::vector<uint8_t> unordered = ExtendedBlock({10}, false, {{'B', 'A', -1}, {'A', 'B', -64}});
    TQvGDIFontMapper m;
    EXPECT_THROW(m.AddFont(unordered.data(), unordered.size()), EQvGDIFontError);
    EXPECT_NO_THROW(m.AddFont(good.data(), good.size()));
}

TEST(FontMapper, FileFonts) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fontmapper_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const std::string& AName, const std::vector<uint8_t>& AData) {
        std::ofstream(dir / AName, std::ios::binary)
            .write(reinterpret_cast<const char*>(AData.data()), std::streamsize(AData.size()));
    };
    std::string longName(64, 'n');
    write("a.fnt", File("Arial", {14, 12, 10}));
    write("b.fnt", File(longName, {8}));
    write("readme.txt", {'h', 'i'});
    TQvGDIFontMapper m;
    m.ReadFiles((dir / "missing").string());
    EXPECT_EQ(m.Count(), 0);
    m.ReadFiles(dir.string());
    EXPECT_EQ(m.Count(), 2); // the text file is skipped
    const int cases[][2] = {{13, 14}, {20, 14}, {8, 10}, {12, 12}};
    for (auto [ask, want] : cases)
        EXPECT_EQ(m.FindFont("arial", ask, false, false)->TM.Size, want);
    EXPECT_EQ(m.FindFont(longName, 8, false, false)->TM.Size, 8);
    EXPECT_THROW(m.ReadFile((dir / "readme.txt").string()), EQvGDIFontError);
    EXPECT_THROW(m.ReadFile((dir / "none").string()), EQvGDIFontError);
    fs::remove_all(dir);
}

TEST(FontMapper, TextDrawnThroughTheSurface) {
    EXPECT_EQ(QvGDIUtf8ToCp1252("a\xC3\xA5\xC3\xA4\xC3\xB6\xE2\x82\xAC\xE4\xB8\x80"),
              "a\xE5\xE4\xF6\x80?");
    std::vector<uint8_t> arial = Block("Arial", 0, {10, 12});
    TQvGDIFontMapper fonts;
    fonts.AddFont(arial.data(), arial.size());
    TQvGDITFTManager m(40, 20);
    auto paint = [&](double ASize) {
        m.BeginPaint();
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m, &fonts);
        gdi->Font()->SetValues("Arial", ASize, false, false);
        gdi->SetBrush(0x000000, 1);
        gdi->TextOut_(4, 2, std::string("AB"));
        EXPECT_EQ(gdi->TextWidth(std::string("AB\xC3\xA5")), 3 + 3 + ASize / 2); // å: AveWidth
    };
    paint(10);
    std::vector<uint16_t> px = m.Expand();
    auto at = [&](int x, int y) { return px[size_t(y) * 40 + size_t(x)]; };
    // Glyphs 2 x 2 whose top is the font's ascent (8) above the origin: the text box starts
    // at y 2, so do the glyphs.
    EXPECT_EQ(at(4, 2), 0);
    EXPECT_EQ(at(5, 3), 0);
    EXPECT_EQ(at(6, 2), 0xFFFF); // the space after A
    EXPECT_EQ(at(7, 2), 0);      // B
    EXPECT_EQ(at(4, 1), 0xFFFF);
    EXPECT_EQ(at(4, 4), 0xFFFF);
    // The same text in another size is a change of its rows.
    paint(10);
    EXPECT_FALSE(m.Changed(0, 20));
    paint(12);
    EXPECT_TRUE(m.Changed(0, 20));
}

// The carried fonts: Arial regular and bold from 6 to 36 px, "åäö" with glyphs of their own,
// and a baseline-aligned text inked above its baseline down to its descenders only.
TEST(FontMapper, CarriedFonts) {
    TQvGDIFontMapper fonts;
    QvGDIAddCarriedFonts(fonts);
    EXPECT_EQ(fonts.Count2(), 2);
    for (bool bold : {false, true})
        for (int size : {6, 12, 24, 36}) {
            const TQvGDIFontSize2* f = fonts.FindFont2("Arial", size, bold, false);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->TM.Size, size);
            EXPECT_GT(f->TM.Ascent, size * 8 / 10);
            const TQvGDIFontGlyph2 *a = f->Glyph('a'), *aring = f->Glyph(0xE5);
            EXPECT_EQ(a->Width + a->Space, aring->Width + aring->Space);
            EXPECT_GT(aring->Y, a->Y); // the ring stands above the a
        }
    TQvGDITFTManager m(120, 40);
    m.BeginPaint();
    {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m, &fonts);
        gdi->Font()->SetValues("Arial", 12, false, false);
        gdi->SetBrush(0x000000, 1);
        gdi->SetTextHAlign(qgaLeading);
        gdi->SetTextVAlign(qgvaBaseline);
        gdi->TextOut_(2, 20, std::string("G\xC3\xB6teborg"));
        EXPECT_NEAR(gdi->LastTextWidth(), 48, 4);
        // Advances and kerning of the outline font, to 1/64 px: A and V 8 px, AV kerned.
        EXPECT_DOUBLE_EQ(gdi->TextWidth(std::string("AV")), 15.109375);
    }
    std::vector<uint16_t> px = m.Expand();
    int top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (px[size_t(y) * 120 + size_t(x)] != 0xFFFF) top = std::min(top, y), bottom = y;
    EXPECT_EQ(top, 20 - 9);    // cap height of 12 px Arial
    EXPECT_EQ(bottom, 20 + 2); // the g's descender
    // A j's tail reaches left of the pen: a j at 10 inks column 9, not first 10.
    m.BeginPaint();
    {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&m, &fonts);
        gdi->Font()->SetValues("Arial", 12, false, false);
        gdi->SetBrush(0x000000, 1);
        gdi->TextOut_(10, 2, std::string("j"));
    }
    px = m.Expand();
    int left = 120;
    for (size_t i = 0; i < px.size(); ++i)
        if (px[i] != 0xFFFF) left = std::min(left, int(i % 120));
    EXPECT_EQ(left, 9);
}

} // namespace
