// The spreadsheet component: a workbook that owns everything below it (error manager, class
// factory, model root, formula handler), tells files and streams apart by their first bytes
// and reads a package into the model through the package reader.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rtl {
class TStream;
class TStringList;
} // namespace rtl

namespace xls {

class TXLSErrorManager;
class TXLSClassFactoryImpl;
class TXc12Manager;
class TXLSFormulaHandler;
class TXLSUserFuncData;
// The formula engine's handler of a function it does not know (as its own header declares it):
// it reads the arguments from AData and sets the result there.
using TUserFunctionEvent = std::function<void(const std::string& AName, TXLSUserFuncData& AData)>;

class TTabulon5 : public TXLSWorkbook {
public:
    // AFormat: the settings cell values are shown and typed with (the user's by default).
    explicit TTabulon5(const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::User());
    ~TTabulon5() override;

    // Empties the model and the workbook, then adds ADefaulSheetsCount (clamped to 0..255)
    // sheets named "Sheet1", "Sheet2" ...
    void Clear(int32_t ADefaulSheetsCount);
    void Clear() override { Clear(0); }

    // LoadFromFile with Filename.
    void Read() { LoadFromFile(Filename()); }
    // ".xls" and ".xlm" are refused with "Can not read .xls files: save the workbook as .xlsx"
    // (or .xlm) before anything changes; any other file is read by its
    // first bytes: a compound file raises "Can not read encrypted file", a zip package is
    // read, anything else raises "XLSX File read error.". A file that cannot be opened raises
    // the file layer's error and changes nothing.
    void LoadFromFile(const std::string& AFilename);
    // A zip package is read; a compound stream raises "Can not read encrypted file" and any
    // other stream "XLSX File read error.", both changing nothing. A read that fails leaves
    // the component cleared with no sheets. AAutoDetect has no effect.
    void LoadFromStream(rtl::TStream& AStream, bool AAutoDetect = true);
    // The legacy binary format is not read: as for a file named ".xls", the workbook is
    // cleared to no worksheets and the stream is not touched.
    void LoadFromStream97(rtl::TStream& AStream);
    // The names of the sheets of a package file appended to AList, read into a model of its
    // own (the component's is not touched); ".xls" and ".xlm" are refused as by LoadFromFile,
    // ".xlt" and other kinds add none.
    // The result is AList's count.
    int32_t GetSheetNames(const std::string& AFilename, rtl::TStringList& AList);
    // SaveToFile with Filename.
    void Write() { SaveToFile(Filename()); }
    // Writes the workbook as a package to a temporary file in the target's folder and renames
    // it over the target, so a failed save leaves the old file as it was. xvExcel97 and a
    // workbook with a password raise an error and touch no file.
    void SaveToFile(const std::string& AFilename) { SaveToFile(AFilename, Version()); }
    void SaveToFile(const std::string& AFilename, TExcelVersion AVersion);
    // Writes the package at the stream's position, after the workbook's before-write step.
    void SaveToStream(rtl::TStream& AStream, TExcelVersion AVersion = xvExcel2007);
    void SetDirectWriteArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                            int32_t ARow2);

    void BeforeRead();
    void AfterRead() override;
    // Binds the model's relative cells made while reading (chart series references) to their
    // worksheets: "Sheet!A1:B2" (the sheet quoted or not) gets that sheet and area; a text
    // without a sheet, a sheet of another workbook ("[1]Sheet") or one not found is left alone.
    void FixupRelativelCells();
    void BeforeWrite() { TXLSWorkbook::BeforeWrite(); }

    // ---- Stored properties
    static std::string ComponentVersion() { return "6.01.13"; }
    void SetComponentVersion(std::string_view) {}
    TExcelVersion Version() const { return xvExcel2007; }
    void SetVersion(TExcelVersion AValue);
    const std::string& Filename() const;
    void SetFilename(std::string_view AValue);
    bool DirectRead() const;
    void SetDirectRead(bool AValue);
    bool DirectWrite() const;
    void SetDirectWrite(bool AValue);
    TXLSErrorManager& Errors() const { return *FErrors; }
    bool DoNotReadSheets = false;
    const TCellReadWriteEvent& OnReadCell() const;
    void SetOnReadCell(TCellReadWriteEvent AEvent);
    const TCellReadWriteEvent& OnWriteCell() const;
    void SetOnWriteCell(TCellReadWriteEvent AEvent);
    TXLSPasswordEvent OnPassword; // kept; nothing calls it
    const TXLSProgressEvent& OnProgress() const;
    void SetOnProgress(TXLSProgressEvent AEvent);
    // The formula handler's user-function event.
    const TUserFunctionEvent& OnUserFunction() const;
    void SetOnUserFunction(TUserFunctionEvent AEvent);

    // ---- Other properties
    // The texts of Boolean values, shared by every component of the process.
    static const std::string& StrTRUE() { return G_StrTRUE; }
    static void SetStrTRUE(std::string_view AValue) { G_StrTRUE = std::string(AValue); }
    static const std::string& StrFALSE() { return G_StrFALSE; }
    static void SetStrFALSE(std::string_view AValue) { G_StrFALSE = std::string(AValue); }
    const std::string& Password() const;
    void SetPassword(std::string_view AValue);
    bool UseAlternateZip() const;
    void SetUseAlternateZip(bool) {}
    bool MonitorFile() const { return false; }
    void SetMonitorFile(bool) {}
    // The shared-string table's compress flag (8-bit storage of texts that allow it).
    bool CompressStrings() const;
    void SetCompressStrings(bool AValue);

private:
    // Reads a zip package from the stream into the cleared model.
    void ReadPackage(rtl::TStream& AStream);
    // What reading a legacy binary workbook does: version xvExcel97, no worksheets.
    void ReadLegacy();

    std::unique_ptr<TXLSErrorManager> FErrors;
    std::unique_ptr<TXLSClassFactoryImpl> FClassFactoryImpl;
    std::unique_ptr<TXc12Manager> FManagerObj;
    std::unique_ptr<TXLSFormulaHandler> FFormulasObj;
};

} // namespace xls
