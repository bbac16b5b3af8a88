#pragma once
// Bitmap fonts of the frame-buffer surface: named faces in one style with several pixel sizes,
// each size with its metrics and one glyph per character of a contiguous range. Fonts come
// from font files (ReadFile, ReadFiles) or from font blocks in memory (AddFont); text is drawn
// from block fonts. Files and blocks are validated when read: a malformed one is refused with
// EQvGDIFontError and leaves the mapper as it was.
#include "platform/rtl/Exception.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class EQvGDIFontError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

struct TQvGDITextMetricsFile {
    uint16_t Size = 0, Style = 0, FirstChar = 0, LastChar = 0, Ascent = 0, Descent = 0,
             AveWidth = 0;
    int32_t Height() const { return Ascent + Descent; }
};

// One glyph of a font block: Width x Height pixels, 2 bits each; Y is its top above the origin
// row, Space the advance after its Width pixels.
struct TQvGDIFontGlyph2 {
    uint8_t Width = 0, Height = 0;
    int8_t X = 0, Y = 0, Space = 0;
    const uint8_t* Bits = nullptr; // Height rows of (Width + 3) / 4 bytes
};

// A kerning pair of a block font: the pen moves by Value (font units in the block, 1/64 px
// in a size) between the characters Left and Right.
struct TQvGDIFontKern {
    uint8_t Left = 0, Right = 0;
    int16_t Value = 0;
};

// One size of a block font; glyphs are indexed by character code - FirstChar. Text is laid
// out with a pen in 1/64 px: the advances and kerning pairs of the block's extension where it
// has one (glyph images then sit at fractional positions), else whole-pixel Width + Space.
struct TQvGDIFontSize2 {
    TQvGDITextMetricsFile TM;
    std::vector<TQvGDIFontGlyph2> Glyphs;
    std::vector<uint16_t> Advances64;    // per glyph, 1/64 px; empty without an extension
    std::vector<TQvGDIFontKern> Kerning; // sorted by (Left, Right), Value in 1/64 px
    // Per glyph its image in half-pixel cells (2 bits each, Height rows of (Width + 1) / 2
    // bytes, cell 2x the left half of pixel x), drawn at quarter-pixel positions; empty
    // without.
    std::vector<const uint8_t*> Cells;
    // The glyph of a character, nullptr outside the range.
    const TQvGDIFontGlyph2* Glyph(uint32_t AChar) const;
    // The pen advance of a character in 1/64 px: AveWidth outside the range.
    int32_t Advance64(uint8_t AChar) const;
    // Where a glyph's pixel 0 lies from the pen, 1/64 px: at the pen (a left bearing is part of
    // the image), or with an extension, X pixels left of it for a glyph reaching left of the pen
    // (negative X, as 'j').
    int32_t Origin64(const TQvGDIFontGlyph2& AGlyph) const {
        return Advances64.empty() || AGlyph.X >= 0 ? 0 : AGlyph.X * 64;
    }
    // The kerning between two neighbouring characters in 1/64 px (0 for most pairs).
    int32_t Kerning64(uint8_t ALeft, uint8_t ARight) const;
    // Lays out Windows-1252 text with the pen starting at APen64 (1/64 px), its advances
    // (kerning included) times AScale (> 1 for a size drawn in a smaller one): calls
    // AOnGlyph(glyph, x) for every character that has a glyph, x where its pixel 0 lies, and
    // returns the pen after the text. The one advance rule of measuring and drawing.
    template <class TOnGlyph>
    int32_t Layout(std::string_view AText, int32_t APen64, double AScale,
                   TOnGlyph&& AOnGlyph) const {
        for (size_t i = 0; i < AText.size(); ++i) {
            auto ch = uint8_t(AText[i]);
            if (const TQvGDIFontGlyph2* g = Glyph(ch)) AOnGlyph(*g, APen64 + Origin64(*g));
            int32_t advance = Advance64(ch);
            if (i + 1 < AText.size()) advance += Kerning64(ch, uint8_t(AText[i + 1]));
            APen64 += AScale == 1 ? advance : int32_t(std::lround(advance * AScale));
        }
        return APen64;
    }
};

struct TQvGDIFontDef2 {
    std::string Name; // lower case
    int32_t Family = 0, Style = 0;
    std::vector<TQvGDIFontSize2> Sizes; // ascending pixel size
};

// A size of a file font (the glyph bytes are kept but drawn from nowhere).
struct TQvGDIFontSize {
    TQvGDITextMetricsFile TM;
    std::vector<std::vector<uint8_t>> Glyphs;
};

struct TQvGDIFontDef {
    std::string Name; // lower case
    int32_t Family = 0, Style = 0;
    std::vector<TQvGDIFontSize> Sizes; // descending pixel size
};

class TQvGDIFontMapper {
public:
    // Reads one font file and appends its font; throws EQvGDIFontError for a file that cannot
    // be opened or is not a well-formed font file.
    void ReadFile(const std::string& AFilename);
    // The file fonts become the well-formed font files found directly in the folder (others
    // are skipped); a missing folder changes nothing.
    void ReadFiles(const std::string& ADir);
    // Appends the font of a font block; the block must outlive the mapper. The sizes of a
    // block whose name and style a font already has join that font. A block may end in an
    // extension with fractional advances and kerning (layout in the .cpp).
    void AddFont(const uint8_t* AData, size_t ASize);

    // The size of the named font in the style nearest below ASize (see the .cpp); falls back
    // to the first font's first size, nullptr with no fonts.
    // FindFont2 falls back to the first font's size nearest below ASize.
    const TQvGDIFontSize* FindFont(const std::string& AName, int32_t ASize, bool ABold,
                                   bool AItalic) const;
    const TQvGDIFontSize2* FindFont2(const std::string& AName, int32_t ASize, bool ABold,
                                     bool AItalic) const;
    int32_t Count() const { return int32_t(FFonts.size()); }
    int32_t Count2() const { return int32_t(FFonts2.size()); }

private:
    std::vector<TQvGDIFontDef> FFonts;
    std::vector<TQvGDIFontDef2> FFonts2;
};
