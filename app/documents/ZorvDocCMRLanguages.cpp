// The CMR note's captions in the two languages the user chose, from the language workbook
// "CMRLanguages.xlsx" of the data folder: column A holds the keys from the fifth row down, each
// further column one language.
#include "app/data/SheetText.h"
#include "app/documents/ZorvDocCMR.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"

#include <filesystem>

namespace {

constexpr const char* kLanguageBook = "CMRLanguages.xlsx";
constexpr int kFirstKeyRow = 4; // zero-based: the fifth row

// A caption set through the backslash text codes; a missing object is skipped.
void SetExtCaption(TQvGDIManager& drawing, const std::string& id, const std::string& text) {
    if (auto* t = dynamic_cast<TQvGDITextObject*>(drawing.Find(id))) t->SetExtText(text);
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
    TSheetText sheet;
    sheet.Read(book); // a workbook that cannot be read raises out of Show
    for (int row = kFirstKeyRow; row <= sheet.LastRow(); ++row) {
        const std::string key = sheet.GetAsString(0, row);
        if (key.empty()) continue;
        const std::string text1 = sheet.GetAsString(col1, row);
        const std::string text2 = sheet.GetAsString(col2, row);
        if (key.rfind("PageName", 0) == 0) {
            // One digit 1 to 5 after the name; "PageName6" or "PageNameX" name no copy.
            const char digit = key.size() > 8 ? key[8] : '\0';
            if (digit < '1' || digit > '5') continue;
            FPageNamesLang1[std::size_t(digit - '1')] = text1;
            FPageNamesLang2[std::size_t(digit - '1')] = text2;
        } else if (key.rfind("HeadingA", 0) == 0) {
            SetExtCaption(*drawing, "lblHeadingAR1", text1);
            SetExtCaption(*drawing, "lblHeadingAR2", text2);
        } else {
            if (!text1.empty()) drawing->ObjSetText("lbl" + key + "R1", text1);
            if (!text2.empty()) drawing->ObjSetText("lbl" + key + "R2", text2);
        }
    }
}
