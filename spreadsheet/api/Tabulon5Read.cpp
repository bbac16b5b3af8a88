// The component's reading of packages through the package reader.
#include "spreadsheet/api/Tabulon5.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/io/XLSReadXLSX5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <vector>

namespace xls {

namespace {
std::string LowerExtension(const std::string& AFilename) {
    return rtl::LowerCase(rtl::ExtractFileExt(AFilename));
}
} // namespace

void TTabulon5::LoadFromFile(const std::string& AFilename) {
    SetFilename(AFilename);
    std::string ext = LowerExtension(AFilename);
    if (ext == ".xls" || ext == ".xlm") {
        FManager->SetVersion(xvExcel97);
        Clear(0);
        BeforeRead();
        AfterRead();
        return;
    }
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

void TTabulon5::ReadPackage(rtl::TStream& AStream) {
    Clear(0);
    try {
        TXLSReadXLSX reader(*FManager, FFormulas);
        BeforeRead();
        reader.LoadFromStream(AStream, !DoNotReadSheets);
        AfterRead();
    } catch (...) {
        Clear(0); // nothing half read stays
        throw;
    }
}

int32_t TTabulon5::GetSheetNames(const std::string& AFilename, rtl::TStringList& AList) {
    std::string ext = LowerExtension(AFilename);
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
