// mkbmpfont FONT.ttf NAME STYLE OUT SIZE...: renders the Windows-1252 characters 32..255 of an
// outline font through FreeType at the given pixel sizes and writes them as one block font of
// the frame-buffer surface (2 bits per pixel), the form resources/fonts carries.
// NAME is the lower-case name the mapper finds it by (e.g. "arial"), STYLE 0 regular, 1 bold,
// 2 italic, 3 bold italic.
//
// Block layout (16-bit values little-endian): 64-byte name, family, style, size count, one
// offset per size; per size its metrics (size, style, first and last character, ascent,
// descent, average width), a table of glyph offsets counted from the end of the metrics, and
// the glyph records (width, height, x, y, space, then height rows of (width + 3) / 4 bytes,
// leftmost pixel in the top two bits). A glyph's Y is its top above the baseline, which lies
// Size rows below a text item's top row; the left bearing is part of the bitmap, since the
// renderer draws every glyph at the pen. After the sizes comes the extension the mapper reads
// (QvGDIFontMapper.cpp): flags, units per em, the font's kerning pairs among these characters
// in font units, and per size the unhinted advances in 1/64 px and every glyph's image in
// half-pixel cells; the last 8 bytes are its offset and "QVFX". The output depends only on the font
// file and the arguments.
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBuf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int CFirst = 32, CLast = 255;

struct TOut {
    std::vector<uint8_t> B;
    void U8(int AValue) { B.push_back(uint8_t(AValue)); }
    void U16(size_t AValue, const char* AWhat) {
        if (AValue > 0xFFFF) throw std::runtime_error(std::string(AWhat) + " past 64 KiB");
        U8(int(AValue & 0xFF)), U8(int(AValue >> 8));
    }
    void Put16(size_t AAt, size_t AValue, const char* AWhat) {
        if (AValue > 0xFFFF) throw std::runtime_error(std::string(AWhat) + " past 64 KiB");
        B[AAt] = uint8_t(AValue & 0xFF), B[AAt + 1] = uint8_t(AValue >> 8);
    }
};

int Px(FT_Pos A26Dot6) {
    return int(std::lround(double(A26Dot6) / 64));
}

// One glyph record with its pixels; an unmapped character is an empty glyph without advance.
std::vector<uint8_t> Glyph(FT_Face AFace, char32_t AChar) {
    std::vector<uint8_t> rec(5, 0);
    if (AChar == 0 || FT_Load_Char(AFace, AChar, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
        return rec;
    FT_GlyphSlot g = AFace->glyph;
    const FT_Bitmap& bm = g->bitmap;
    int left = std::max(g->bitmap_left, 0), width = bm.width ? left + int(bm.width) : 0;
    int height = bm.width ? int(bm.rows) : 0, advance = Px(g->advance.x);
    if (width > 255 || height > 255 || std::abs(g->bitmap_top) > 127)
        throw std::runtime_error("glyph too large for a block font");
    rec = {uint8_t(width), uint8_t(height), uint8_t(int8_t(std::clamp(g->bitmap_left, -128, 127))),
           uint8_t(int8_t(g->bitmap_top)), uint8_t(int8_t(std::clamp(advance - width, -128, 127)))};
    size_t stride = size_t(width + 3) / 4;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < int(bm.width); ++x) {
            int grey = bm.buffer[y * bm.pitch + x];
            int v = (grey * 3 + 127) / 255, px = left + x;
            row[size_t(px / 4)] |= uint8_t(v << (6 - 2 * (px % 4)));
        }
        rec.insert(rec.end(), row.begin(), row.end());
    }
    return rec;
}

// The half-pixel cells of a glyph record's image: the outline rendered twice as wide, each
// cell 2 bits, Height rows of (Width + 1) / 2 bytes (four cells a byte, leftmost in the top
// bits), placed like the record's pixels (cell 2x is the left half of pixel x).
std::vector<uint8_t> HalfCells(FT_Face AFace, char32_t AChar, const std::vector<uint8_t>& ARec) {
    int width = ARec[0], height = ARec[1], x = int8_t(ARec[2]), top = int8_t(ARec[3]);
    size_t stride = size_t(width + 1) / 2;
    std::vector<uint8_t> cells(stride * size_t(height), 0);
    if (!width || FT_Load_Char(AFace, AChar, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return cells;
    FT_Matrix wide{2 << 16, 0, 0, 1 << 16};
    FT_Outline_Transform(&AFace->glyph->outline, &wide);
    if (FT_Render_Glyph(AFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
        throw std::runtime_error("glyph not rendered");
    const FT_Bitmap& bm = AFace->glyph->bitmap;
    int shift = AFace->glyph->bitmap_left + 2 * (std::max(x, 0) - x);
    for (int r = 0; r < int(bm.rows); ++r) {
        int y = top - AFace->glyph->bitmap_top + r; // the record's row
        for (int c = 0; c < int(bm.width); ++c) {
            int cell = shift + c, v = (bm.buffer[r * bm.pitch + c] * 3 + 127) / 255;
            if (y < 0 || y >= height || cell < 0 || cell >= 2 * width) continue;
            cells[size_t(y) * stride + size_t(cell / 4)] |= uint8_t(v << (6 - 2 * (cell % 4)));
        }
    }
    return cells;
}

// The unhinted advance of a character at the current size in 1/64 px (0 when unmapped),
// rounded down as the canvas's text engine does.
int Advance64(FT_Face AFace, char32_t AChar) {
    if (AChar == 0 || FT_Load_Char(AFace, AChar, FT_LOAD_NO_HINTING) != 0) return 0;
    return int(AFace->glyph->linearHoriAdvance >> 10); // 16.16 to 26.6
}

// The kerning pairs among the characters, ascending by left then right character.
void Kerning(TOut& AOut, FT_Face AFace) {
    std::vector<std::pair<int, int>> pairs; // (left << 8 | right, value in font units)
    for (int a = CFirst; a <= CLast; ++a)
        for (int b = CFirst; b <= CLast; ++b) {
            FT_UInt ga = FT_Get_Char_Index(AFace, QvGDICp1252ToUnicode(uint8_t(a)));
            FT_UInt gb = FT_Get_Char_Index(AFace, QvGDICp1252ToUnicode(uint8_t(b)));
            FT_Vector k{0, 0};
            if (ga && gb && FT_Get_Kerning(AFace, ga, gb, FT_KERNING_UNSCALED, &k) == 0 && k.x)
                pairs.emplace_back(a << 8 | b, int(k.x));
        }
    AOut.U16(size_t(AFace->units_per_EM), "units per em");
    AOut.U16(pairs.size(), "kerning pair count");
    for (auto [key, value] : pairs) {
        if (value < -32768 || value > 32767) throw std::runtime_error("kerning out of range");
        AOut.U8(key >> 8), AOut.U8(key & 0xFF), AOut.U16(size_t(uint16_t(value)), "kerning");
    }
}

// The extension after the size sections, then its 32-bit offset and the signature.
void Extension(TOut& AOut, FT_Face AFace, const std::vector<int>& ASizes) {
    size_t start = AOut.B.size();
    AOut.U16(1, "flags"); // half-pixel cells follow the advances
    Kerning(AOut, AFace);
    for (int size : ASizes) {
        FT_Set_Pixel_Sizes(AFace, 0, FT_UInt(size));
        for (int c = CFirst; c <= CLast; ++c)
            AOut.U16(size_t(Advance64(AFace, QvGDICp1252ToUnicode(uint8_t(c)))), "advance");
        for (int c = CFirst; c <= CLast; ++c) {
            char32_t ch = QvGDICp1252ToUnicode(uint8_t(c));
            std::vector<uint8_t> cells = HalfCells(AFace, ch, Glyph(AFace, ch));
            AOut.B.insert(AOut.B.end(), cells.begin(), cells.end());
        }
    }
    if (start > 0xFFFFFFFFu) throw std::runtime_error("block past 4 GiB");
    AOut.U16(start & 0xFFFF, "offset"), AOut.U16(start >> 16, "offset");
    for (char c : {'Q', 'V', 'F', 'X'})
        AOut.U8(c);
}

// Metrics, offset table and glyphs of one pixel size; identical glyphs are stored once.
void Size(TOut& AOut, FT_Face AFace, int ASize, int AStyle) {
    if (FT_Set_Pixel_Sizes(AFace, 0, FT_UInt(ASize)) != 0)
        throw std::runtime_error("size " + std::to_string(ASize) + " not available");
    int ascent = Px(AFace->size->metrics.ascender), descent = -Px(AFace->size->metrics.descender);
    int ave =
        FT_Load_Char(AFace, '0', FT_LOAD_NO_HINTING) == 0 ? Px(AFace->glyph->advance.x) : ASize / 2;
    for (int v : {ASize, AStyle, CFirst, CLast, ascent, descent, ave})
        AOut.U16(size_t(v), "metrics");
    size_t data = AOut.B.size(), table = data;
    AOut.B.resize(data + 2 * (CLast - CFirst + 1));
    std::map<std::vector<uint8_t>, size_t> stored;
    for (int c = CFirst; c <= CLast; ++c, table += 2) {
        std::vector<uint8_t> rec = Glyph(AFace, QvGDICp1252ToUnicode(uint8_t(c)));
        auto [it, fresh] = stored.emplace(rec, AOut.B.size() - data);
        if (fresh) AOut.B.insert(AOut.B.end(), rec.begin(), rec.end());
        AOut.Put16(table, it->second, "glyph data of one size");
    }
}

std::vector<uint8_t> Block(FT_Face AFace, const std::string& AName, int AStyle,
                           const std::vector<int>& ASizes) {
    TOut out;
    for (size_t i = 0; i < 64; ++i)
        out.U8(i < AName.size() ? AName[i] : 0);
    out.U16(0, "family");
    out.U16(size_t(AStyle), "style");
    out.U16(ASizes.size(), "size count");
    size_t table = out.B.size();
    out.B.resize(table + 2 * ASizes.size());
    for (size_t i = 0; i < ASizes.size(); ++i) {
        out.Put16(table + 2 * i, out.B.size(), "block (fewer sizes needed)");
        Size(out, AFace, ASizes[i], AStyle);
    }
    Extension(out, AFace, ASizes);
    return out.B;
}

int Usage() {
    std::fprintf(stderr, "usage: mkbmpfont FONT.ttf NAME STYLE OUT SIZE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) return Usage();
    std::string name = argv[2];
    int style = std::atoi(argv[3]);
    std::vector<int> sizes;
    for (int i = 5; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    std::sort(sizes.begin(), sizes.end()); // the mapper's finder wants them ascending
    if (name.size() > 64 || style < 0 || style > 3 || sizes.front() < 4 || sizes.back() > 120)
        return Usage();
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "mkbmpfont: cannot open %s\n", argv[1]);
        return 1;
    }
    int rc = 0;
    try {
        std::vector<uint8_t> block = Block(face, name, style, sizes);
        TQvGDIFontMapper check; // the mapper must accept what was written
        check.AddFont(block.data(), block.size());
        std::ofstream(argv[4], std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
        std::printf("%s: %zu bytes, %zu sizes\n", argv[4], block.size(), sizes.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkbmpfont: %s\n", e.what());
        rc = 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return rc;
}
