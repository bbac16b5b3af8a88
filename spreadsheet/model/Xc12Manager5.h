// The root of one workbook's data model: it owns the file-data keeper, the style sheet, the
// shared strings, the workbook part, the worksheets, the external links, the pictures and the
// document properties, and carries what the model shares (version, file name, class factory,
// error manager, progress, and the event cell of direct read and write mode).
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TVrkSimpleDOM;

namespace xls {

class TXLSErrorManager;
class TXc12FileData;
class TXc12DataStyleSheet;
class TXc12DataSST;
class TXc12DataWorkbook;
class TXc12DataWorksheets;
class TXc12DataXLinks;
class TXc12Tables;
class TXc12XF;
class TXc12Manager;

// The cell of direct read and write mode: the reader fills it per cell and fires the read
// event; the writer steps it through the target area and fires the write event per cell.
class TXLSEventCell {
public:
    // The target area is columns 0..255, rows 0..65535.
    TXLSEventCell();

    void SetTargetArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                       int32_t ARow2);
    // Before the first column of the area's first row; no previous cell; no value.
    void Clear();
    // No value, no formula, no format (the text stays).
    void ClearValues();
    void ColDone() { FPrevCol = FCol; }
    void RowDone() { FPrevRow = FRow; }
    void Abort() { FAborted = true; }
    bool GetActive() const { return FActive && !FAborted; }

    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    void SetCol(int32_t A) { FCol = A; }
    void SetRow(int32_t A) { FRow = A; }
    // An A1 reference; a text that does not parse changes nothing.
    void SetRef(std::string_view AText);
    // The value setters take the formula variant of the type when a formula was set first.
    void SetBoolean(bool AValue);
    void SetError(TXc12CellError AValue);
    void SetFloat(double AValue);
    void SetString(std::string_view AValue);
    void SetFormula(std::string_view AText);

    TXLSCellType CellType() const { return FCellType; }
    bool IsFormula() const { return FIsFormula; }
    bool ValBoolean() const { return FValBoolean; }
    TXc12CellError ValError() const { return FValError; }
    double ValFloat() const { return FValFloat; }
    const std::string& ValString() const { return FValString; }
    const std::string& Formula() const { return FFormula; }
    const TXLSCellArea& TargetArea() const { return FTargetArea; }
    int32_t SheetIndex() const { return FSheetIndex; }

    std::string SheetName;
    TXc12XF* XF = nullptr; // the cell's format, not owned

private:
    friend class TXc12Manager;
    int32_t FPrevCol = -1, FPrevRow = -1;
    bool FActive = false, FAborted = false;
    int32_t FSheetIndex = 0;
    int32_t FCol = 0, FRow = 0;
    TXLSCellArea FTargetArea;
    TXLSCellType FCellType = xctNone;
    bool FIsFormula = false;
    bool FValBoolean = false;
    TXc12CellError FValError = errUnknown;
    double FValFloat = 0;
    std::string FValString;
    std::string FFormula;
};

// The core document properties: texts of elements of the keeper's core-properties DOM. An
// absent element reads as empty (date 0) and is not written.
class TXc12DocProps {
public:
    explicit TXc12DocProps(TVrkSimpleDOM* ADocPropsCore) : FDocPropsCore(ADocPropsCore) {}
    std::string Creator() const;
    void SetCreator(std::string_view AValue);
    std::string LastModifiedBy() const;
    void SetLastModifiedBy(std::string_view AValue);
    rtl::TDateTime DateCreated() const;
    void SetDateCreated(rtl::TDateTime AValue);
    rtl::TDateTime DateModified() const;
    void SetDateModified(rtl::TDateTime AValue);
    bool AutoUpdate = true;

private:
    std::string Get(const char* APath) const;
    void Set(const char* APath, std::string_view AValue);
    TVrkSimpleDOM* FDocPropsCore; // not owned
};

// The picture manager of a model root: relative cell cursors come from the class factory.
class TXc12GraphicManagerImpl : public TXc12GraphicManager {
public:
    TXc12GraphicManagerImpl(TXc12Manager* AManager, TXLSErrorManager* AErrors)
        : TXc12GraphicManager(AErrors), FManager(AManager) {}
    // A cursor (class factory, kind xcftVirtualCells) for the reference text, tracked in the
    // manager's virtual cells; the caller owns it.
    std::unique_ptr<TXLSRelCells> CreateRelativeCells(std::string_view ARef) override;

private:
    TXc12Manager* FManager;
};

using TXc12NotifyEvent = std::function<void(void* ASender)>;

class TXc12Manager {
public:
    // The first phase: separators from AFormat (a backslash between the columns of array
    // constants where the decimal separator is a comma, else a comma; the list separator
    // between rows), the event cell; no members yet.
    TXc12Manager(TXLSClassFactory* AClassFactory, TXLSErrorManager* AErrors,
                 const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::User());
    ~TXc12Manager();
    TXc12Manager(const TXc12Manager&) = delete;
    TXc12Manager& operator=(const TXc12Manager&) = delete;

    // The second phase: file data, style sheet, strings, workbook, worksheets, links,
    // pictures and document properties, in this order.
    void CreateMembers();
    // Empties every member (worksheets removed); objects, version, file name, events and the
    // class factory stay.
    void Clear();

    // The first table named AName (letters folded) in sheet order: its index in its sheet's
    // list, with that list and the sheet's index; -1 when none (the outs untouched).
    int32_t FindTable(std::string_view AName, TXc12Tables*& ATables, int32_t& ASheetIndex) const;
    // The first pivot table of any sheet, in sheet order, that uses the cache definition.
    void* FindPivotTable(const void* ACacheDefinition) const;

    void BeforeRead() { FIsUpdating = true; }
    void AfterRead();
    void BeforeWrite();
    void BeginProgress(TXLSProgressType AType, int32_t ACount);
    void WorkProgress(int32_t AValue);
    void EndProgress();

    void FireReadCellEvent();
    // Steps the event cell through the target area (see the .cpp).
    void FireWriteCellEvent(bool ASkip);
    bool CheckDirectWrite();

    // The shared strings escape exactly when the version is Excel 2007 or later.
    void SetVersion(TExcelVersion AVersion);
    TExcelVersion Version() const { return FVersion; }
    // "/data/[book.xlsx]": the form of the workbook in an external reference; empty without
    // a file name.
    std::string GetFilenameAsXLS() const;
    bool GetUseAlternateZip() const;
    void SetUseAlternateZip(bool AValue);

    TXLSErrorManager* Errors() const { return FErrors; }
    TXLSClassFactory* ClassFactory() const { return FClassFactory; }
    TXc12FileData& FileData() const { return *FFileData; }
    TXc12DataStyleSheet& StyleSheet() const { return *FStyleSheet; }
    TXc12DataSST& SST() const { return *FSST; }
    TXc12DataWorkbook& Workbook() const { return *FWorkbook; }
    TXc12DataWorksheets& Worksheets() const { return *FWorksheets; }
    TXc12DataXLinks& XLinks() const { return *FXLinks; }
    TXc12GraphicManager& GrManager() const { return *FGrManager; }
    TXc12DocProps& DocProps() const { return *FDocProps; }
    TXLSEventCell& EventCell() const { return *FEventCell; }
    TXLSRelCellsList& VirtualCells() { return FVirtualCells; }
    char16_t ColSeparator() const { return FColSeparator; }
    char16_t RowSeparator() const { return FRowSeparator; }
    bool IsUpdating() const { return FIsUpdating; }

    std::string Filename;
    std::string Password;
    TStringEvent PasswordEvent;
    bool HasGrid = false;
    bool PaletteChanged = false, Aborted = false;
    TCellReadWriteEvent CellReadEvent, CellWriteEvent;
    bool DirectRead = false, DirectWrite = false;
    TXc12PaperSize DefaultPaperSz = psA4;
    TXLSProgressEvent Progress;
    TXc12NotifyEvent GridAfterRead;
    std::string StrSERIES = "Series";

private:
    TXLSErrorManager* FErrors;       // not owned
    TXLSClassFactory* FClassFactory; // not owned
    TExcelVersion FVersion = xvNone;
    std::unique_ptr<TXc12FileData> FFileData;
    std::unique_ptr<TXc12DataStyleSheet> FStyleSheet;
    std::unique_ptr<TXc12DataSST> FSST;
    std::unique_ptr<TXc12DataWorkbook> FWorkbook;
    std::unique_ptr<TXc12DataWorksheets> FWorksheets;
    std::unique_ptr<TXc12DataXLinks> FXLinks;
    std::unique_ptr<TXc12GraphicManager> FGrManager;
    std::unique_ptr<TXc12DocProps> FDocProps;
    std::unique_ptr<TXLSEventCell> FEventCell;
    TXLSRelCellsList FVirtualCells;
    bool FIsUpdating = false;
    char16_t FColSeparator = u',', FRowSeparator = u',';
    TXLSProgressType FProgressType = xptReadFile;
    int32_t FProgressCount = 0;
};

} // namespace xls
