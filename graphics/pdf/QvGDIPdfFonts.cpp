// The standard Type 1 font classes and their name registry. The width tables are generated
// (QvGDIPdfFontWidths.cpp).
#include "graphics/pdf/QvGDIPdfFonts.h"

#include "platform/rtl/Utf8.h"

#include <cstdio>
#include <map>

namespace {

// Builds the PDF dictionaries for two kinds of font: Type 1 fonts known to the reader by BaseFont
// and measured from width tables, and Type0 fonts that carry a subset of a TrueType file.
// FindPdfFontClass yields a factory for a standard name, and running it registers the font's
// dictionary in the given cross-reference table. The Type0 constructor only links its objects
// together; UseGlyph then gathers glyphs, and PrepareSave derives the widths, subset and ToUnicode
// map from them, so it has to run after the last UseGlyph and before the objects are written. The
// fonts keep raw pointers to objects the table owns.
const TPDF_STR_TBL TYPE1_FONT_STR_TABLE[] = {
    {"Type", "Font"}, {"Subtype", "Type1"}, {"Encoding", "WinAnsiEncoding"}};
// The range must match TPdfWidthTable: 255 - 32 + 1 = 224 entries, with code c at index c - 32.
const TPDF_INT_TBL FONT_INT_TABLE[] = {{"FirstChar", 32}, {"LastChar", 255}};
const TPDF_STR_TBL SCRIPT_DISC_STR_TABLE[] = {
    {"Type", "FontDescriptor"}, {"FontName", "Script"}, {"Encoding", "WinAnsiEncoding"}};
const TPDF_INT_TBL SCRIPT_DISC_INT_TABLE[] = {
    {"Ascent", 758},    {"CapHeight", 758}, {"Descent", -363},    {"Flags", 96},
    {"ItalicAngle", 0}, {"StemV", 78},      {"MissingWidth", 202}};
// Left, bottom, right, top. The bottom and top repeat Descent (-363) and Ascent (758) of the table
// above, so change them together.
const std::vector<int32_t> SCRIPT_BBOX = {-184, -363, 505, 758};

// Registered names, folded to lower case, in the registry's order.
std::map<std::string, TPdfFontFactory>& Registry() {
    // Built on the first call, so no other static initializer can see it half filled.
    static std::map<std::string, TPdfFontFactory> registry = [] {
        std::map<std::string, TPdfFontFactory> r;
        // The pointer argument is never read; it is null and serves only to let T be deduced.
        auto add = [&r]<class T>(const char* AName, T*) {
            // Only the key is folded. The font receives the name as requested, so a look-up of
            // "ARIAL" finds this factory while Name() keeps the capitals.
            r[rtl::LowerCase(AName)] = [](TPdfXref* AXref, const std::string& ARequested) {
                return std::unique_ptr<TPdfFont>(std::make_unique<T>(AXref, ARequested));
            };
        };
        add("FixedWidth", static_cast<TPdfFixedWidth*>(nullptr));
        add("FixedWidth-Bold", static_cast<TPdfFixedWidthBold*>(nullptr));
        add("FixedWidth-Italic", static_cast<TPdfFixedWidthItalic*>(nullptr));
        add("FixedWidth-BoldItalic", static_cast<TPdfFixedWidthBoldItalic*>(nullptr));
        add("Arial", static_cast<TPdfArial*>(nullptr));
        add("Arial-Bold", static_cast<TPdfArialBold*>(nullptr));
        add("Arial-Italic", static_cast<TPdfArialItalic*>(nullptr));
        add("Arial-BoldItalic", static_cast<TPdfArialBoldItalic*>(nullptr));
        add("Times-Roman", static_cast<TPdfTimesRoman*>(nullptr));
        add("Times-Bold", static_cast<TPdfTimesBold*>(nullptr));
        add("Times-Italic", static_cast<TPdfTimesItalic*>(nullptr));
        add("Times-BoldItalic", static_cast<TPdfTimesBoldItalic*>(nullptr));
        return r;
    }();
    return registry;
}

} // namespace

const TPdfFontFactory* FindPdfFontClass(std::string_view AName) {
    auto& r = Registry();
    auto it = r.find(rtl::LowerCase(AName));
    // The pointer stays valid for the life of the program, since nothing changes the map once it
    // is built.
    return it == r.end() ? nullptr : &it->second;
}

// FArray is a copy of AWidths, read by CharWidth for measuring and by TPdfScript when it writes
// its Widths.
TPdfType1Font::TPdfType1Font(TPdfXref* AXref, std::string AName, const char* ABaseFont,
                             const TPdfWidthTable& AWidths)
    : TPdfFont(AXref, std::move(AName)), FArray(AWidths) {
    auto* dict = AXref->Register(std::make_unique<TPdfDictionary>(AXref));
    AddStrElements(*dict, TYPE1_FONT_STR_TABLE, std::size(TYPE1_FONT_STR_TABLE));
    AddIntElements(*dict, FONT_INT_TABLE, std::size(FONT_INT_TABLE));
    dict->AddNameItem("BaseFont", ABaseFont);
    // Derived constructors rely on FData being set here: TPdfScript adds its further entries
    // through it.
    SetData(dict);
}

// AName is the name the document asked for, BaseFont the one the PDF reader looks up; "Arial" is
// thus written as Helvetica. The width table must fit BaseFont, because the reader draws with that
// face while layout measures with the table.
#define ZV_PDF_TYPE1_CTOR(Class, BaseFont, Widths)                                                 \
    Class::Class(TPdfXref* AXref, std::string AName)                                               \
        : TPdfType1Font(AXref, std::move(AName), BaseFont, Widths) {}
ZV_PDF_TYPE1_CTOR(TPdfFixedWidth, "Courier", FIXED_WIDTH_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfFixedWidthBold, "Courier-Bold", FIXED_WIDTH_BOLD_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfFixedWidthItalic, "Courier-Oblique", FIXED_WIDTH_ITALIC_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfFixedWidthBoldItalic, "Courier-BoldOblique", FIXED_WIDTH_BOLDITALIC_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfArial, "Helvetica", ARIAL_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfArialBold, "Helvetica-Bold", ARIAL_BOLD_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfArialItalic, "Helvetica-Oblique", ARIAL_ITALIC_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfArialBoldItalic, "Helvetica-BoldOblique", ARIAL_BOLDITALIC_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfTimesRoman, "Times-Roman", TIMES_ROMAN_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfTimesBold, "Times-Bold", TIMES_BOLD_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfTimesItalic, "Times-Italic", TIMES_ITALIC_W_ARRAY)
ZV_PDF_TYPE1_CTOR(TPdfTimesBoldItalic, "Times-BoldItalic", TIMES_BOLDITALIC_W_ARRAY)
#undef ZV_PDF_TYPE1_CTOR

// The Script face writes its widths and a font descriptor.
TPdfScript::TPdfScript(TPdfXref* AXref, std::string AName)
    : TPdfType1Font(AXref, std::move(AName), "Script", SCRIPT_W_ARRAY) {
    auto* desc = AXref->Register(std::make_unique<TPdfDictionary>(AXref));
    AddStrElements(*desc, SCRIPT_DISC_STR_TABLE, std::size(SCRIPT_DISC_STR_TABLE));
    AddIntElements(*desc, SCRIPT_DISC_INT_TABLE, std::size(SCRIPT_DISC_INT_TABLE));
    desc->AddItem("FontBBox", TPdfArray::CreateNumArray(AXref, SCRIPT_BBOX));
    FData->AddItem("FontDescriptor", *desc);
    // One number for each code from FirstChar to LastChar, 224 in all, in code order.
    FData->AddItem("Widths", TPdfArray::CreateNumArray(
                                 AXref, std::vector<int32_t>(FArray.begin(), FArray.end())));
}

// Widths of the Script face: the codes 128-161 are 202 (145: 222); the letters and signs
// otherwise 323, capitals 404, the i 141.
const TPdfWidthTable SCRIPT_W_ARRAY = [] {
    TPdfWidthTable t{};
    // The later tests override the earlier ones. For example 'A' (65) stores 404 at index 33, and
    // 145 first gets 323, then 222, at index 113.
    for (int code = 32; code <= 255; ++code) {
        int32_t w = code >= 'A' && code <= 'Z' ? 404 : 323;
        if (code >= 128 && code <= 161) w = code == 145 ? 222 : 202;
        if (code == 'i') w = 141;
        t[code - 32] = w;
    }
    return t;
}();

const TPdfWidthTable* PdfStandardWidths(std::string_view AName) {
    // Keys have to be lower case, as the look-up folds the name first. The names repeat those in
    // Registry(), so a font added there needs a row here to be measurable without a document.
    static const std::map<std::string, const TPdfWidthTable*> tables = {
        {"fixedwidth", &FIXED_WIDTH_W_ARRAY},
        {"fixedwidth-bold", &FIXED_WIDTH_BOLD_W_ARRAY},
        {"fixedwidth-italic", &FIXED_WIDTH_ITALIC_W_ARRAY},
        {"fixedwidth-bolditalic", &FIXED_WIDTH_BOLDITALIC_W_ARRAY},
        {"arial", &ARIAL_W_ARRAY},
        {"arial-bold", &ARIAL_BOLD_W_ARRAY},
        {"arial-italic", &ARIAL_ITALIC_W_ARRAY},
        {"arial-bolditalic", &ARIAL_BOLDITALIC_W_ARRAY},
        {"times-roman", &TIMES_ROMAN_W_ARRAY},
        {"times-bold", &TIMES_BOLD_W_ARRAY},
        {"times-italic", &TIMES_ITALIC_W_ARRAY},
        {"times-bolditalic", &TIMES_BOLDITALIC_W_ARRAY}};
    auto it = tables.find(rtl::LowerCase(AName));
    return it == tables.end() ? nullptr : it->second;
}

// ---- Embedded TrueType fonts -------------------------------------------------------------------

TPdfType0Font::TPdfType0Font(TPdfXref* AXref, std::string AName,
                             std::shared_ptr<const TPdfTrueTypeFile> AFile)
    : TPdfFont(AXref, std::move(AName)), FFile(std::move(AFile)) {
    auto* dict = AXref->Register(std::make_unique<TPdfDictionary>(AXref));
    // These objects are registered while still empty so that the dictionaries below can refer to
    // them; the two streams get their content in PrepareSave.
    FCIDFont = AXref->Register(std::make_unique<TPdfDictionary>(AXref));
    FDescriptor = AXref->Register(std::make_unique<TPdfDictionary>(AXref));
    FFontFile = AXref->Register(std::make_unique<TPdfStream>(AXref));
    FToUnicode = AXref->Register(std::make_unique<TPdfStream>(AXref));
    dict->AddNameItem("Type", "Font");
    dict->AddNameItem("Subtype", "Type0");
    // Provisional: PrepareSave sets the name again with the subset tag in front, here and in the
    // two dictionaries below.
    dict->AddNameItem("BaseFont", FFile->PostScriptName());
    // Text strings hold two-byte codes that are taken directly as CIDs.
    dict->AddNameItem("Encoding", "Identity-H");
    auto descendants = std::make_unique<TPdfArray>(AXref);
    descendants->AddItem(*FCIDFont);
    dict->AddItem("DescendantFonts", std::move(descendants));
    dict->AddItem("ToUnicode", *FToUnicode);

    FCIDFont->AddNameItem("Type", "Font");
    FCIDFont->AddNameItem("Subtype", "CIDFontType2");
    FCIDFont->AddNameItem("BaseFont", FFile->PostScriptName());
    auto system = std::make_unique<TPdfDictionary>(AXref);
    system->AddItem("Registry", std::make_unique<TPdfString>("Adobe"));
    system->AddItem("Ordering", std::make_unique<TPdfString>("Identity"));
    system->AddNumberItem("Supplement", 0);
    FCIDFont->AddItem("CIDSystemInfo", std::move(system));
    FCIDFont->AddItem("FontDescriptor", *FDescriptor);
    // The width a reader assumes for a CID absent from W, taken from glyph 0.
    FCIDFont->AddNumberItem("DW", FFile->Width1000(0));
    // A CID is the glyph id itself, so the ids in the embedded subset must agree with those passed
    // to UseGlyph.
    FCIDFont->AddNameItem("CIDToGIDMap", "Identity");

    const TPdfTrueTypeFile& f = *FFile;
    FDescriptor->AddNameItem("Type", "FontDescriptor");
    FDescriptor->AddNameItem("FontName", f.PostScriptName());
    // Symbolic: the glyphs are reached by id, not through a standard character set.
    FDescriptor->AddNumberItem("Flags", 4 | (f.FixedPitch ? 1 : 0) | (f.Italic ? 64 : 0));
    // Font units are scaled to 1/1000 of the font size, the unit PDF uses for glyph metrics.
    FDescriptor->AddItem(
        "FontBBox", TPdfArray::CreateNumArray(AXref, {f.Scale1000(f.XMin), f.Scale1000(f.YMin),
                                                      f.Scale1000(f.XMax), f.Scale1000(f.YMax)}));
    FDescriptor->AddItem("ItalicAngle", std::make_unique<TPdfReal>(f.ItalicAngle));
    FDescriptor->AddNumberItem("Ascent", f.Scale1000(f.Ascender));
    FDescriptor->AddNumberItem("Descent", f.Scale1000(f.Descender));
    FDescriptor->AddNumberItem("CapHeight", f.Scale1000(f.CapHeight));
    // A fixed stem width, not read from the font file.
    FDescriptor->AddNumberItem("StemV", 80);
    FDescriptor->AddItem("FontFile2", *FFontFile);
    SetData(dict);
}

// The object's address keeps two loaded files with the same PostScript name apart. A font shares
// ownership of its file, so the address cannot be reused while that font exists.
std::string TPdfType0Font::NameOf(const TPdfTrueTypeFile& AFile) {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&AFile));
    return "TrueType:" + AFile.PostScriptName() + ":" + address;
}

void TPdfType0Font::UseGlyph(uint16_t AGlyph, char32_t AChar) {
    // emplace leaves an existing entry alone: if one glyph serves two characters, the first
    // recorded is the one copied text will show.
    FUsed.emplace(AGlyph, AChar);
}

// Starts from the whole of FUsed and the file's plain PostScript name, and assigns the streams
// instead of appending, so a repeated call does not stack tags or data.
void TPdfType0Font::PrepareSave() {
    // The subset's tag: six capitals from a hash of the glyphs it holds.
    uint32_t hash = 2166136261u;
    // The map iterates in glyph order, so the tag depends on which glyphs were used and not on the
    // order of drawing.
    for (const auto& [glyph, ch] : FUsed)
        hash = (hash ^ glyph) * 16777619u;
    std::string name(6, 'A');
    for (char& c : name) {
        // Base-26 digits, lowest first: a hash of 27 gives "BBAAAA".
        c = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    name += "+" + FFile->PostScriptName();
    FData->AddNameItem("BaseFont", name);
    FCIDFont->AddNameItem("BaseFont", name);
    FDescriptor->AddNameItem("FontName", name);

    // Widths: [first [w w ...] first [w ...] ...] over runs of consecutive glyph ids.
    auto widths = std::make_unique<TPdfArray>(FXref);
    TPdfArray* run = nullptr;
    // With -2 the expected next id is -1, which no glyph has, so even glyph 0 opens a run.
    int last = -2;
    for (const auto& [glyph, ch] : FUsed) {
        // Glyphs 3, 4 and 7 give [3 [w3 w4] 7 [w7]]: the gap after 4 starts a new run.
        if (glyph != last + 1 || !run) {
            widths->AddItem(std::make_unique<TPdfNumber>(glyph));
            auto items = std::make_unique<TPdfArray>(FXref);
            // The raw pointer is taken before the move; the array itself stays in place, now owned
            // by widths, and still accepts items.
            run = items.get();
            widths->AddItem(std::move(items));
        }
        run->AddItem(std::make_unique<TPdfNumber>(FFile->Width1000(glyph)));
        last = glyph;
    }
    FCIDFont->AddItem("W", std::move(widths));

    std::set<uint16_t> glyphs;
    for (const auto& [glyph, ch] : FUsed)
        glyphs.insert(glyph);
    FFontFile->Stream() = FFile->Subset(glyphs);
    // Length1 is the size of the font program before any stream filter, so it can be read only
    // once the subset is stored.
    FFontFile->Attributes().AddNumberItem("Length1",
                                          static_cast<int32_t>(FFontFile->Stream().size()));

    // ToUnicode: each glyph id to the UTF-16 of its character.
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto hex4 = [](std::string& AOut, uint32_t AValue) {
        // The mask limits the value to four digits, which with the terminating zero fit the
        // buffer.
        char text[8];
        std::snprintf(text, sizeof text, "%04X", AValue & 0xFFFF);
        AOut += text;
    };
    std::vector<std::pair<uint16_t, char32_t>> used(FUsed.begin(), FUsed.end());
    // A CMap allows at most 100 entries in one bfchar block: 250 glyphs make blocks of 100, 100
    // and 50. With no glyphs no block is written.
    for (size_t start = 0; start < used.size(); start += 100) {
        const size_t n = std::min<size_t>(100, used.size() - start);
        map += std::to_string(n) + " beginbfchar\n";
        for (size_t i = start; i < start + n; ++i) {
            map += '<';
            hex4(map, used[i].first);
            map += "> <";
            const char32_t c = used[i].second;
            // Beyond the BMP a surrogate pair is needed: U+1F600 leaves F600, whose upper bits 3D
            // give D83D and lower ten bits 200 give DE00.
            if (c >= 0x10000) {
                hex4(map, 0xD800 + ((c - 0x10000) >> 10));
                hex4(map, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                hex4(map, c);
            }
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    // The two closing "end" words match the two "begin" words of the header, for the CIDInit
    // procedures and the 12-entry dictionary.
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    FToUnicode->Stream() = map;
}
