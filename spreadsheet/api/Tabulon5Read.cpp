// The component's reading of packages through the package reader.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSClassFactoryImpl5.h"
#include "spreadsheet/api/XLSWorksheet5.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/io/XLSReadXLSX5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace xls {

namespace {
std::string LowerExtension(const std::string& AFilename) {
    return rtl::LowerCase(rtl::ExtractFileExt(AFilename));
}

// Old binary workbooks and macro sheets are not read: refused by their name before the file is
// opened, so the caller is told rather than handed an empty workbook.
void RefuseLegacyName(const std::string& AExt) {
    if (AExt == ".xls" || AExt == ".xlm")
        throw EXLSError("Can not read " + AExt + " files: save the workbook as .xlsx");
}

// A sheet name other programs accept: 1 to 31 UTF-16 units, none of : \ / ? * [ ] and no
// apostrophe at either end. Anything else becomes the nearest such name; an empty one
// "Sheet" and the sheet's number.
std::string MendSheetName(const std::string& AName, int32_t AIndex) {
    if (AName.empty()) return "Sheet" + std::to_string(AIndex + 1);
    std::string name = AName;
    for (char& c : name)
        if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos) c = '_';
    name = rtl::Utf16Copy(name, 0, 31);
    if (name.front() == '\'') name.front() = '_';
    if (name.back() == '\'') name.back() = '_';
    return name;
}

// The sheets' names folded (letters of either case alike), each with the count of sheets
// bearing it, and for each name renamed already the next number to try after it.
struct TSheetNames {
    std::unordered_map<std::string, int32_t> Bearers;
    std::unordered_map<std::string, int32_t> NextNumber;
    bool Taken(const std::string& AName) const {
        auto it = Bearers.find(rtl::LowerCase(AName));
        return it != Bearers.end() && it->second > 0;
    }
    void Rename(const std::string& AOld, const std::string& ANew) {
        --Bearers[rtl::LowerCase(AOld)];
        ++Bearers[rtl::LowerCase(ANew)];
    }
};

// AName, or when a sheet bears it already (letters folded) AName with " (2)", " (3)" ...,
// cut so the whole keeps within 31 units. Numbers tried for a name are not tried again.
std::string UniqueSheetName(TSheetNames& ANames, const std::string& AName) {
    if (!ANames.Taken(AName)) return AName;
    int32_t& next = ANames.NextNumber.try_emplace(rtl::LowerCase(AName), 2).first->second;
    for (;; ++next) {
        const std::string suffix = " (" + std::to_string(next) + ")";
        std::string name = rtl::Utf16Copy(AName, 0, 31 - suffix.size());
        if (!name.empty() && name.back() == '\'') name.back() = '_';
        name += suffix;
        if (!ANames.Taken(name)) return name;
    }
}

// Sheets read with a name other programs refuse, or with an earlier sheet's name but for
// letter case, are renamed the way a user renames them, so every formula and defined name
// that refers to them follows; each rename is reported as a read warning. The names are looked
// up in hashes: many sheets are checked in linear time.
void RenameInvalidSheets(TTabulon5& ABook) {
    TSheetNames names;
    for (int32_t i = 0; i < ABook.Count(); ++i)
        ++names.Bearers[rtl::LowerCase(ABook.Items(i)->Name())];
    std::unordered_set<std::string> earlier; // the names of the sheets checked, folded
    std::vector<std::pair<TXLSWorksheet*, std::string>> renames;
    for (int32_t i = 0; i < ABook.Count(); ++i) {
        TXLSWorksheet* sheet = ABook.Items(i);
        const std::string old = sheet->Name();
        std::string name = MendSheetName(old, i);
        const bool repeated = earlier.count(rtl::LowerCase(old)) > 0;
        if (name != old || repeated) {
            name = UniqueSheetName(names, name);
            names.Rename(old, name);
            ABook.Errors().Warning("Invalid sheet name \"" + old + "\" renamed \"" + name + "\"",
                                   XLS_READ_WARNING);
            renames.emplace_back(sheet, name);
        }
        earlier.insert(rtl::LowerCase(name));
    }
    if (renames.empty()) return;
    // No sheet bears the new names (SetName's own check would look at every sheet again). The
    // formulas are compiled first so that those naming a sheet follow it; the texts of
    // validations, rules and links are rewritten once for all the renames.
    if (!ABook.Compiled()) ABook.CompileFormulas();
    ABook.RenameInFormulaTexts([&] {
        for (const auto& [sheet, name] : renames)
            sheet->Xc12Sheet()->Name = name;
    });
}
} // namespace

void TTabulon5::LoadFromFile(const std::string& AFilename) {
    RefuseLegacyName(LowerExtension(AFilename));
    SetFilename(AFilename);
    FManager->SetVersion(xvExcel2007);
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    LoadFromStream(stream, true);
}

void TTabulon5::LoadFromStream(rtl::TStream& AStream, bool AAutoDetect) {
    (void)AAutoDetect;
    switch (FileTypeFromMagic(AStream)) {
    case xkftCompound:
        throw EXLSError("Can not read encrypted file");
    case xkftZIP:
        ReadPackage(AStream);
        return;
    default:
        throw EXLSError("XLSX File read error.");
    }
}

void TTabulon5::LoadFromStream97(rtl::TStream& AStream) {
    (void)AStream;
    ReadLegacy();
}

void TTabulon5::ReadLegacy() {
    FManager->SetVersion(xvExcel97);
    Clear(0);
    BeforeRead();
    AfterRead();
}

void TTabulon5::ReadPackage(rtl::TStream& AStream) {
    Clear(0);
    try {
        TXLSReadXLSX reader(*FManager, FFormulas);
        BeforeRead();
        reader.LoadFromStream(AStream, !DoNotReadSheets);
        AfterRead();
        RenameInvalidSheets(*this);
    } catch (...) {
        Clear(0); // nothing half read stays
        throw;
    }
}

int32_t TTabulon5::GetSheetNames(const std::string& AFilename, rtl::TStringList& AList) {
    std::string ext = LowerExtension(AFilename);
    RefuseLegacyName(ext);
    if (ext != ".xlsx" && ext != ".xlsm" && ext != ".xlst") return AList.Count();
    // A model of its own: listing names must not leave another file's workbook settings,
    // sheet entries and names in the component's model.
    TXLSClassFactoryImpl factory(this);
    TXc12Manager scratch(&factory, FErrors.get(), FormatSettings());
    scratch.CreateMembers();
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    TXLSReadXLSX reader(scratch, nullptr);
    std::vector<std::string> names;
    reader.LoadSheetNamesFromStream(stream, names);
    for (std::string& name : names)
        AList.Add(std::move(name));
    return AList.Count();
}

} // namespace xls
