#pragma once
// TrueType fonts for the characters the standard fonts cannot show: a font file read with
// bounds-checked table reads (character map formats 4 and 12, advance widths, metrics), a subset
// that keeps the glyph ids and empties the outlines of glyphs not used, and the fonts installed
// for each face (the sans, serif and monospaced faces the screen shows, then the fonts that add
// characters they lack), found through fontconfig. A font file is never named by a document:
// only the three fixed family names are looked up.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TPdfTrueTypeFile {
public:
    // The font in ABytes; nullptr when it is no TrueType font with glyph outlines ("glyf"), or a
    // table it needs is missing, too short or lies outside the bytes.
    static std::shared_ptr<const TPdfTrueTypeFile> FromBytes(std::string ABytes);
    // The same from a file; nullptr when it cannot be read.
    static std::shared_ptr<const TPdfTrueTypeFile> FromFile(const std::string& APath);

    // The glyph of the character, 0 (the missing glyph) when the font has none.
    uint16_t GlyphId(char32_t AChar) const;
    uint16_t NumGlyphs() const { return FNumGlyphs; }
    int UnitsPerEm() const { return FUnitsPerEm; }
    // Advance width of the glyph in font units.
    int Advance(uint16_t AGlyph) const;
    // Advance width in 1/1000 of the font size, rounded: what the PDF's width array holds.
    int32_t Width1000(uint16_t AGlyph) const { return Scale1000(Advance(AGlyph)); }
    int32_t Scale1000(int AValue) const;
    // The PostScript name (letters, digits and "-" only), "Font" when the font has none.
    const std::string& PostScriptName() const { return FPostScriptName; }
    // Metrics in font units.
    int XMin = 0, YMin = 0, XMax = 0, YMax = 0, Ascender = 0, Descender = 0, CapHeight = 0;
    double ItalicAngle = 0;
    bool FixedPitch = false, Italic = false;

    // Bytes of the glyph's outline; 0 for an empty glyph.
    size_t OutlineSize(uint16_t AGlyph) const { return Glyph(AGlyph).size(); }
    // The glyphs a composite glyph is made of (none for a simple one).
    std::vector<uint16_t> Components(uint16_t AGlyph) const;

    // A complete font file holding the glyph ids as they are, with the outlines of AGlyphs (and
    // of the glyphs their composites are made of) kept and every other glyph empty. The hinting
    // programs and metrics tables are kept; the character map and names are left out, as a
    // CID-keyed font in a PDF file reaches its glyphs by id.
    std::string Subset(const std::set<uint16_t>& AGlyphs) const;

private:
    struct TTable {
        uint32_t Offset = 0, Length = 0;
    };
    bool Parse();
    void ParseCmap();
    void ParseName();
    // The table's bytes; empty when absent.
    std::string_view Table(const char* ATag) const;
    // Outline bytes of the glyph (empty when it has none or its place is invalid).
    std::string_view Glyph(uint16_t AGlyph) const;

    std::string FData;
    std::map<std::string, TTable> FTables;
    std::unordered_map<char32_t, uint16_t> FCmap;
    std::vector<uint16_t> FAdvances;
    std::vector<uint32_t> FLoca;
    uint16_t FNumGlyphs = 0;
    int FUnitsPerEm = 1000;
    std::string FPostScriptName = "Font";
};

enum TPdfFontFamily : uint8_t { pffSans, pffSerif, pffMono };

// The fonts that show text of one face, in the order fontconfig prefers them: the face's own
// font (Liberation Sans, Serif or Mono in the style) first, then fonts that add characters it
// lacks. Files are read when a character first needs them.
class TPdfFontFace {
public:
    TPdfFontFace(std::vector<std::string> APaths) : FPaths(std::move(APaths)) {}
    // The first font that has the character and its glyph; false when none has it.
    bool Find(char32_t AChar, std::shared_ptr<const TPdfTrueTypeFile>& AFont, uint16_t& AGlyph);
    // The face's own font (nullptr when no font could be read).
    std::shared_ptr<const TPdfTrueTypeFile> Primary();
    // The font files, for the record.
    const std::vector<std::string>& Paths() const { return FPaths; }

private:
    std::shared_ptr<const TPdfTrueTypeFile> Font(size_t AIndex);
    std::vector<std::string> FPaths;
    std::vector<std::shared_ptr<const TPdfTrueTypeFile>> FFonts;
    std::vector<bool> FTried;
    std::recursive_mutex FLock;
};

// The face of the family and style, looked up once per process.
TPdfFontFace& PdfFontFace(TPdfFontFamily AFamily, bool ABold, bool AItalic);
// The family a font name stands for: Courier, monospaced and fixed faces; Times and serif faces;
// every other name is the sans face.
TPdfFontFamily PdfFontFamilyOf(std::string_view AName);
// True when WinAnsiEncoding (the standard fonts' encoding) holds the character.
bool PdfWinAnsiChar(char32_t AChar);
// The text's Windows-1252 bytes in AOut when WinAnsiEncoding holds every character (a malformed
// byte is none); false otherwise, AOut then undefined.
bool PdfWinAnsiBytes(std::string_view AText, std::string& AOut);
