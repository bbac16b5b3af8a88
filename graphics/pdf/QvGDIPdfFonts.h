#pragma once
// The standard Type 1 fonts: no font is embedded, every text is set in one of the fonts every
// PDF reader carries. Each class builds its font dictionary (WinAnsiEncoding) in the document and
// measures text with the font's advance widths; the twelve standard classes are registered under
// the names the document asks for ("Arial", "Times-Bold", "FixedWidth-Italic", ...).
#include "graphics/pdf/QvGDIPdfDoc.h"
#include "graphics/pdf/QvGDIPdfTrueType.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// Advance widths of the codes 32 to 255 in 1/1000 of the font size.
using TPdfWidthTable = std::array<int32_t, 224>;

extern const TPdfWidthTable FIXED_WIDTH_W_ARRAY, FIXED_WIDTH_BOLD_W_ARRAY,
    FIXED_WIDTH_ITALIC_W_ARRAY, FIXED_WIDTH_BOLDITALIC_W_ARRAY, ARIAL_W_ARRAY, ARIAL_BOLD_W_ARRAY,
    ARIAL_ITALIC_W_ARRAY, ARIAL_BOLDITALIC_W_ARRAY, TIMES_ROMAN_W_ARRAY, TIMES_BOLD_W_ARRAY,
    TIMES_ITALIC_W_ARRAY, TIMES_BOLDITALIC_W_ARRAY, SCRIPT_W_ARRAY;

class TPdfType1Font : public TPdfFont {
public:
    // Builds and registers the font dictionary: Type /Font, Subtype /Type1, Encoding
    // /WinAnsiEncoding, FirstChar 32, LastChar 255, BaseFont; the widths serve measurement only.
    TPdfType1Font(TPdfXref* AXref, std::string AName, const char* ABaseFont,
                  const TPdfWidthTable& AWidths);
    int32_t CharWidth(uint8_t ACode) const override {
        return ACode >= FFirstChar && ACode <= FLastChar ? FArray[ACode - FFirstChar]
                                                         : FMissingWidth;
    }
    const TPdfWidthTable& Widths() const { return FArray; }

protected:
    uint8_t FFirstChar = 32;
    uint8_t FLastChar = 255;
    TPdfWidthTable FArray{};
    int32_t FMissingWidth = 0;
};

#define ZV_PDF_TYPE1_CLASS(Class)                                                                  \
    class Class : public TPdfType1Font {                                                           \
    public:                                                                                        \
        Class(TPdfXref* AXref, std::string AName);                                                 \
    };
ZV_PDF_TYPE1_CLASS(TPdfFixedWidth)
ZV_PDF_TYPE1_CLASS(TPdfFixedWidthBold)
ZV_PDF_TYPE1_CLASS(TPdfFixedWidthItalic)
ZV_PDF_TYPE1_CLASS(TPdfFixedWidthBoldItalic)
ZV_PDF_TYPE1_CLASS(TPdfArial)
ZV_PDF_TYPE1_CLASS(TPdfArialBold)
ZV_PDF_TYPE1_CLASS(TPdfArialItalic)
ZV_PDF_TYPE1_CLASS(TPdfArialBoldItalic)
ZV_PDF_TYPE1_CLASS(TPdfTimesRoman)
ZV_PDF_TYPE1_CLASS(TPdfTimesBold)
ZV_PDF_TYPE1_CLASS(TPdfTimesItalic)
ZV_PDF_TYPE1_CLASS(TPdfTimesBoldItalic)
// Not registered: a Script face with its own descriptor and written widths.
ZV_PDF_TYPE1_CLASS(TPdfScript)
#undef ZV_PDF_TYPE1_CLASS

// An embedded TrueType font for text the standard fonts cannot show: a Type0 font with
// Identity-H encoding over a CIDFontType2 font whose CIDs are the glyph ids (CIDToGIDMap
// Identity), with the widths of the glyphs used, a font descriptor holding the subset of the font
// file (FontFile2), and a ToUnicode map, so the text can be copied and searched. The subset and
// the lists are filled in when the document is written, from the glyphs the runs used.
class TPdfType0Font : public TPdfFont {
public:
    TPdfType0Font(TPdfXref* AXref, std::string AName,
                  std::shared_ptr<const TPdfTrueTypeFile> AFile);
    // The name the document knows the font file by.
    static std::string NameOf(const TPdfTrueTypeFile& AFile);
    // Records that the glyph shows the character, for the widths, the subset and the map.
    void UseGlyph(uint16_t AGlyph, char32_t AChar);
    const TPdfTrueTypeFile& File() const { return *FFile; }
    void PrepareSave() override;

private:
    std::shared_ptr<const TPdfTrueTypeFile> FFile;
    std::map<uint16_t, char32_t> FUsed;    // glyph -> the first character it showed
    TPdfDictionary* FCIDFont = nullptr;    // owned by the table
    TPdfDictionary* FDescriptor = nullptr; // owned by the table
    TPdfStream* FFontFile = nullptr;       // owned by the table
    TPdfStream* FToUnicode = nullptr;      // owned by the table
};

// Makes a font of a registered class in the document's table under the requested name.
using TPdfFontFactory = std::function<std::unique_ptr<TPdfFont>(TPdfXref*, const std::string&)>;
// The factory registered under the name (letter case ignored), or nullptr. The twelve standard
// names are registered before the first look-up.
const TPdfFontFactory* FindPdfFontClass(std::string_view AName);
// The width table of a registered standard font (letter case ignored), or nullptr: measuring
// text needs no font object in a document.
const TPdfWidthTable* PdfStandardWidths(std::string_view AName);
