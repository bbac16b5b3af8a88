// The CMR note's captions in the two languages the user chose, from the language workbook
// "CMRLanguages.xlsx" of the data folder: column A holds the keys from the fifth row down, the
// fourth row the language names, each further column one language.
#include "app/documents/ZorvDocCMR.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "spreadsheet/api/Tabulon5.h"

#include <filesystem>
#include <memory>

namespace {

constexpr const char* kLanguageBook = "CMRLanguages.xlsx";
constexpr int kLanguageNameRow = 3; // zero-based: the fourth row
constexpr int kFirstKeyRow = 4;     // zero-based: the fifth row

// A caption set through the backslash text codes; a missing object is skipped.
void SetExtCaption(TQvGDIManager& drawing, const std::string& id, const std::string& text) {
    if (auto* t = dynamic_cast<TQvGDITextObject*>(drawing.Find(id))) t->SetExtText(text);
}

// The zero-based column of the last language name in the fourth row; 0 for none.
int LastLanguageCol(const xls::TXLSWorksheet& sheet) {
    for (int col = sheet.LastCol(); col >= 1; --col)
        if (!sheet.GetAsString(col, kLanguageNameRow).empty()) return col;
    return 0;
}

} // namespace

void TZorvDocCMR::SetLanguages() {
    const std::string book = ProgDataPath + kLanguageBook;
    std::error_code ec;
    TQvGDIManager* drawing = Drawing();
    if (!drawing || !std::filesystem::is_regular_file(book, ec)) return;
    const TMyIniFile ini = DataIni(CMRIni::File);
    const int col1 = ini.Read(CMRIni::LanguageLine1) + 1;
    const int col2 = ini.Read(CMRIni::LanguageLine2) + 1;
    TQvGDIUpdateGuard update(*drawing);
    // Declared after the guard: the component is freed before the batch ends, also when the
    // read raises out of Show.
    auto component = std::make_unique<xls::TTabulon5>();
    component->SetFilename(book);
    component->Read();
    if (component->Count() == 0) return; // no worksheet (an old .xls): as if missing
    xls::TXLSWorksheet& sheet = *component->Items(0);
    sheet.CalcDimensions(); // the rows that hold cells, whatever the stored dimension says
    // A position beyond the last named language is no language: that line keeps its captions,
    // its copy captions included.
    const int lastLanguage = LastLanguageCol(sheet);
    const bool use1 = col1 >= 1 && col1 <= lastLanguage;
    const bool use2 = col2 >= 1 && col2 <= lastLanguage;
    if (!use1 && !use2) return;
    for (int row = kFirstKeyRow; row <= sheet.LastRow(); ++row) {
        const std::string key = sheet.GetAsString(0, row);
        if (key.empty()) continue;
        const std::string text1 = use1 ? sheet.GetAsString(col1, row) : std::string();
        const std::string text2 = use2 ? sheet.GetAsString(col2, row) : std::string();
        if (key.rfind("PageName", 0) == 0) {
            // One digit 1 to 5 after the name; "PageName6" or "PageNameX" name no copy.
            const char digit = key.size() > 8 ? key[8] : '\0';
            if (digit < '1' || digit > '5') continue;
            if (use1) FPageNamesLang1[std::size_t(digit - '1')] = text1;
            if (use2) FPageNamesLang2[std::size_t(digit - '1')] = text2;
        } else if (key.rfind("HeadingA", 0) == 0) {
            if (use1) SetExtCaption(*drawing, "lblHeadingAR1", text1);
            if (use2) SetExtCaption(*drawing, "lblHeadingAR2", text2);
        } else {
            if (!text1.empty()) drawing->ObjSetText("lbl" + key + "R1", text1);
            if (!text2.empty()) drawing->ObjSetText("lbl" + key + "R2", text2);
        }
    }
}
