// Reading and writing back one schema part.
#include "tools/xlsxschema/SchemaParts.h"

#include "platform/rtl/Streams.h"

namespace {

// The local name of the first element of an XML text.
std::string_view TopElement(std::string_view ABytes) {
    std::size_t i = 0;
    while ((i = ABytes.find('<', i)) != std::string_view::npos) {
        ++i;
        if (i < ABytes.size() && (ABytes[i] == '?' || ABytes[i] == '!')) continue;
        std::size_t end = ABytes.find_first_of(" \t\r\n/>", i);
        std::string_view name = ABytes.substr(i, end - i);
        std::size_t colon = name.find(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
    return {};
}

} // namespace

bool TSchemaPart::Known(std::string_view ABytes) {
    std::string_view top = TopElement(ABytes.substr(0, 4096));
    return top == "workbook" || top == "styleSheet" || top == "sst" || top == "Properties";
}

bool TSchemaPart::Load(const std::string& ABytes) {
    if (!Known(ABytes)) return false;
    rtl::TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), ABytes.size());
    stream.SetPosition(0);
    auto report = [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); };
    if (TopElement(ABytes.substr(0, 4096)) == "Properties") {
        FApp = std::make_unique<docprops::TVRKDocDocPropsApp>();
        FApp->Errors().SetErrorEvent(report);
        FApp->LoadFromStream(stream);
        return FApp->Properties().FWasRead;
    }
    FSml = std::make_unique<sml::TVRKDocXLSX>();
    FSml->Errors().SetErrorEvent(report);
    sml::TVRKDocXLSX* doc = FSml.get();
    doc->Sst().FOnReadSi = [this, doc](TVRKBase* ASender) {
        FStrings.push_back(std::make_unique<sml::TCT_Rst>(doc));
        FStrings.back()->Assign(*static_cast<sml::TCT_Rst*>(ASender));
    };
    doc->Workbook().FDefinedNames.FOnReadDefinedName = [this, doc](TVRKBase* ASender) {
        FNames.push_back(std::make_unique<sml::TCT_DefinedName>(doc));
        FNames.back()->Assign(*static_cast<sml::TCT_DefinedName*>(ASender));
    };
    doc->Workbook().FOnReadDefinedNames = [this](TVRKBase*) { FHadDefinedNames = true; };
    doc->LoadFromStream(stream);
    for (const TVRKBase* part : {static_cast<const TVRKBase*>(&doc->StyleSheet()),
                                 static_cast<const TVRKBase*>(&doc->Sst()),
                                 static_cast<const TVRKBase*>(&doc->Workbook())})
        if (part->FWasRead) FPart = part;
    return FPart != nullptr;
}

std::string TSchemaPart::Save() {
    rtl::TMemoryStream out;
    if (FApp) {
        FApp->SaveToStream(out);
        return out.DataString();
    }
    if (!FSml || !FPart) return {};
    sml::TVRKDocXLSX* doc = FSml.get();
    std::size_t next = 0;
    doc->Sst().FOnWriteSi = [this, &next](void* ASender, bool& AWrite) {
        if (next >= FStrings.size()) return;
        static_cast<sml::TCT_Rst*>(ASender)->Assign(*FStrings[next++]);
        AWrite = true;
    };
    std::size_t name = 0;
    bool namesDone = false;
    doc->Workbook().FDefinedNames.FOnWriteDefinedName = [this, &name](void* ASender, bool& AWrite) {
        if (name >= FNames.size()) return;
        static_cast<sml::TCT_DefinedName*>(ASender)->Assign(*FNames[name++]);
        AWrite = true;
    };
    doc->Workbook().FOnWriteDefinedNames = [this, &namesDone](void*, bool& AWrite) {
        AWrite = FHadDefinedNames && !namesDone;
        namesDone = true;
    };
    doc->SaveToStream(out, FPart);
    return out.DataString();
}

std::vector<std::pair<std::string, int>> TSchemaPart::Counts() const {
    std::vector<std::pair<std::string, int>> out;
    out.emplace_back("reports", static_cast<int>(Reports.size()));
    if (FApp) {
        const auto& p = FApp->Properties();
        out.emplace_back("heading pairs",
                         static_cast<int>(p.FHeadingPairs.FVt_Vector.FVt_VariantVrkList.Count()));
        out.emplace_back("titles of parts",
                         static_cast<int>(p.FTitlesOfParts.FVt_Vector.FVt_LpstrVrkList.size()));
        return out;
    }
    if (!FSml) return out;
    if (FPart == &FSml->Sst())
        out.emplace_back("shared strings", static_cast<int>(FStrings.size()));
    if (FPart == &FSml->Workbook()) {
        out.emplace_back("sheets", FSml->Workbook().FSheets.FSheetVrkList.Count());
        out.emplace_back("defined names", static_cast<int>(FNames.size()));
    }
    if (FPart == &FSml->StyleSheet()) {
        const sml::TCT_Stylesheet& s = FSml->StyleSheet();
        out.emplace_back("number formats", s.FNumFmts.FNumFmtVrkList.Count());
        out.emplace_back("fonts", s.FFonts.FFontVrkList.Count());
        out.emplace_back("fills", s.FFills.FFillVrkList.Count());
        out.emplace_back("borders", s.FBorders.FBorderVrkList.Count());
        out.emplace_back("cell formats", s.FCellXfs.FXfVrkList.Count());
        out.emplace_back("differential formats", s.FDxfs.FDxfVrkList.Count());
    }
    return out;
}
