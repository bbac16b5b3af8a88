// The standard Type 1 font classes and their name registry. The width tables are generated
// (QvGDIPdfFontWidths.cpp).
#include "graphics/pdf/QvGDIPdfFonts.h"

#include "platform/rtl/Utf8.h"

#include <map>

namespace {

const TPDF_STR_TBL TYPE1_FONT_STR_TABLE[] = {
    {"Type", "Font"}, {"Subtype", "Type1"}, {"Encoding", "WinAnsiEncoding"}};
const TPDF_INT_TBL FONT_INT_TABLE[] = {{"FirstChar", 32}, {"LastChar", 255}};
const TPDF_STR_TBL SCRIPT_DISC_STR_TABLE[] = {
    {"Type", "FontDescriptor"}, {"FontName", "Script"}, {"Encoding", "WinAnsiEncoding"}};
const TPDF_INT_TBL SCRIPT_DISC_INT_TABLE[] = {
    {"Ascent", 758},    {"CapHeight", 758}, {"Descent", -363},    {"Flags", 96},
    {"ItalicAngle", 0}, {"StemV", 78},      {"MissingWidth", 202}};
const std::vector<int32_t> SCRIPT_BBOX = {-184, -363, 505, 758};

// Registered names, folded to lower case, in the registry's order.
std::map<std::string, TPdfFontFactory>& Registry() {
    static std::map<std::string, TPdfFontFactory> registry = [] {
        std::map<std::string, TPdfFontFactory> r;
        auto add = [&r]<class T>(const char* AName, T*) {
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
    return it == r.end() ? nullptr : &it->second;
}

TPdfType1Font::TPdfType1Font(TPdfXref* AXref, std::string AName, const char* ABaseFont,
                             const TPdfWidthTable& AWidths)
    : TPdfFont(AXref, std::move(AName)), FArray(AWidths) {
    auto* dict = AXref->Register(std::make_unique<TPdfDictionary>(AXref));
    AddStrElements(*dict, TYPE1_FONT_STR_TABLE, std::size(TYPE1_FONT_STR_TABLE));
    AddIntElements(*dict, FONT_INT_TABLE, std::size(FONT_INT_TABLE));
    dict->AddNameItem("BaseFont", ABaseFont);
    SetData(dict);
}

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
    FData->AddItem("Widths", TPdfArray::CreateNumArray(
                                 AXref, std::vector<int32_t>(FArray.begin(), FArray.end())));
}

// Widths of the Script face: the codes 128-161 are 202 (145: 222); the letters and signs
// otherwise 323, capitals 404, the i 141.
const TPdfWidthTable SCRIPT_W_ARRAY = [] {
    TPdfWidthTable t{};
    for (int code = 32; code <= 255; ++code) {
        int32_t w = code >= 'A' && code <= 'Z' ? 404 : 323;
        if (code >= 128 && code <= 161) w = code == 145 ? 222 : 202;
        if (code == 'i') w = 141;
        t[code - 32] = w;
    }
    return t;
}();

const TPdfWidthTable* PdfStandardWidths(std::string_view AName) {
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
