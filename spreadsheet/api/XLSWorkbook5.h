// The programmer's workbook: the ordered worksheet objects kept in step with the model's data
// sheets, unique default sheet names, the workbook-wide steps after reading and before writing,
// compiling formulas, cell values through defined names, text search across sheets, and two
// small wrappers over the model's workbook options and first window (XLSWorkbookOptions5.h).
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace xls {

class TXc12Manager;
class TXc12DocProps;
class TXc12Font;
class TXLSFormulaHandler;
class TXLSClassFactory;
class TXLSCmdFormat;
class TXLSDefaultFormat;
class TXLSNames_Int;
class TXLSOptionsDialog;
class TXLSWorkbookData;
class TXc12DefinedName;
class TXc12DefinedNames;
class TXc12DataWorksheet;

class TXLSWorkbook {
public:
    static constexpr int32_t MaxRowCount = 0x100000;
    static constexpr int32_t MaxColCount = 0x4000;

    TXLSWorkbook();
    virtual ~TXLSWorkbook();
    TXLSWorkbook(const TXLSWorkbook&) = delete;
    TXLSWorkbook& operator=(const TXLSWorkbook&) = delete;

    // ---- Sheets. Items raises the list's index error outside the list.
    TXLSWorksheet* Items(int32_t AIndex) const;
    TXLSWorksheet* Sheets(int32_t AIndex) const { return Items(AIndex); }
    TXLSWorksheet* operator[](int32_t AIndex) const { return Items(AIndex); }
    int32_t Count() const { return FItems ? FItems->Count() : 0; }
    // Appends a data sheet named DefaultName + number and its worksheet object.
    TXLSWorksheet* Add();
    // ACount new sheets at AIndex; formula references to sheets move first. An index beyond
    // the sheet count raises the list's index error before anything changes.
    void Insert(int32_t AIndex, int32_t ACount);
    // Removes ACount sheets from AIndex; a range beyond the last sheet raises the list's index
    // error before anything is deleted.
    void Delete(int32_t AIndex, int32_t ACount);
    // Drops the worksheet objects (not the model's sheets) and resets the options.
    virtual void Clear();
    void ClearCells() { Clear(); }
    // The first worksheet of that name, letters folded; nullptr when none.
    TXLSWorksheet* SheetByName(std::string_view AName) const;
    // Sheet names compared by SheetByName so far, in every workbook: tests bound the work of
    // checking names by it.
    static std::uint64_t NameComparisons() { return FNameComparisons; }
    void GetSheetExtent(int32_t ASheet, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                        int32_t& ARow2);

    // ---- Reading and writing
    virtual void AfterRead();
    // A picture was inserted on sheet ASheetIndex. The handler of an older file format: it
    // does nothing here.
    virtual void AddImage97(xdr::TCT_TwoCellAnchor* AAnchor, int32_t ASheetIndex) {
        (void)AAnchor, (void)ASheetIndex;
    }
    void AfterReadAdd(int32_t AIndex);
    void BeforeWrite();
    void CalcDimensions();

    // ---- Formulas
    void CompileFormulas();
    // Recalculates every formula of the workbook (compiling them first when needed) and stores
    // the values as the cells' cached results.
    void Calculate();
    // Moves the sheet references of every formula and defined name: ADelta sheets inserted
    // (> 0) or deleted (< 0) at ASheetIndex.
    void AdjustSheetIndex(int32_t ASheetIndex, int32_t ADelta);
    // Raises before anything changes when inserting ACount sheets at ASheetIndex would push a
    // sheet a formula names past what its tokens hold.
    void CheckSheetIndexFits(int32_t ASheetIndex, int32_t ACount);
    // References of the other sheets' formulas to sheet ASheetIndex follow ACount rows
    // (columns) inserted before ARow (ACol), or -ACount deleted from there on.
    void AdjustRowsFormulas1d(int32_t ASheetIndex, int32_t ARow, int32_t ACount);
    void AdjustColumnsFormulas1d(int32_t ASheetIndex, int32_t ACol, int32_t ACount);
    // Rewrites the token array of every defined name in place (names compiled first), then
    // classifies each again; ASkipVbProcedures leaves names marked as VB procedures alone.
    void EditNames(bool ASkipVbProcedures,
                   const std::function<void(std::uint8_t*, int32_t)>& AEdit);
    // What points at cells of ASheet outside the cell formulas follows its inserted and deleted
    // lines and moved cells (called through the sheet's edit events): the sheet's tables and
    // pivot-table locations, every sheet's validation, conditional-format, hyperlink and table
    // column formula texts and chart series, the pivot caches' worksheet sources, and for moved
    // cells the names.
    void RefsFollowEdit(TXLSWorksheet& ASheet, const TXLSSheetEdit& AEdit);
    // A formula text of sheet AOwnSheet with its token array rewritten by AEdit; the text as
    // it stands when it does not compile or the tokens did not change.
    std::string FollowFormulaText(const std::string& AText, int32_t AOwnSheet,
                                  const std::function<void(std::uint8_t*, int32_t)>& AEdit);
    // A sheet renamed by ARename: the formula texts of every sheet's validations, conditional
    // formats, hyperlink targets and table columns that name it are written with its new name.
    void RenameInFormulaTexts(const std::function<void()>& ARename);
    bool FormulasUncalced() const;
    void SetFormulasUncalced(bool AValue);
    bool LocalizedFormulas = true;
    bool ShowFormulas = false;
    bool Compiled() const { return FCompiled; }
    // Set by every cell write through a worksheet: the cached results of the formulas may be
    // stale until the next calculation, which a save then runs first.
    bool CalcPending() const { return FCalcPending; }
    void SetCalcPending(bool AValue) { FCalcPending = AValue; }

    // ---- Cell values through a defined name of one cell or area (its first cell). A name
    // that is missing or not simple reads as 0, "", false or errUnknown; writing does nothing.
    bool NameIsSimpeName(std::string_view AName) const;
    double GetNameAsFloat(std::string_view AName) const;
    void SetNameAsFloat(std::string_view AName, double AValue);
    std::string GetNameAsString(std::string_view AName) const;
    void SetNameAsString(std::string_view AName, std::string_view AValue);
    // The first cell's display text (AsFmtString); read only.
    std::string GetNameAsFmtString(std::string_view AName) const;
    bool GetNameAsBoolean(std::string_view AName) const;
    void SetNameAsBoolean(std::string_view AName, bool AValue);
    TXc12CellError GetNameAsError(std::string_view AName) const;
    void SetNameAsError(std::string_view AName, TXc12CellError AValue);
    std::string GetNameAsFormula(std::string_view AName) const;
    void SetNameAsFormula(std::string_view AName, std::string_view AValue);
    double GetNameAsNumFormulaValue(std::string_view A) const { return GetNameAsFloat(A); }
    void SetNameAsNumFormulaValue(std::string_view A, double V) { SetNameAsFloat(A, V); }
    std::string GetNameAsStrFormulaValue(std::string_view A) const { return GetNameAsString(A); }
    void SetNameAsStrFormulaValue(std::string_view A, std::string_view V) { SetNameAsString(A, V); }
    bool GetNameAsBoolFormulaValue(std::string_view A) const { return GetNameAsBoolean(A); }
    void SetNameAsBoolFormulaValue(std::string_view A, bool V) { SetNameAsBoolean(A, V); }

    // ---- Structure edits by sheet index (XLSWorkbookEdit5.cpp). Sheet indexes outside the
    // workbook raise the list's index error; within one sheet the worksheet's own operation
    // does the work.
    void InsertRows(int32_t ASheet, int32_t ARow, int32_t ARowCount);
    void DeleteRows(int32_t ASheet, int32_t ARow1, int32_t ARow2);
    void ClearRows(int32_t ASheet, int32_t ARow1, int32_t ARow2);
    void InsertColumns(int32_t ASheet, int32_t ACol, int32_t AColCount);
    void DeleteColumns(int32_t ASheet, int32_t ACol1, int32_t ACol2);
    void ClearColumns(int32_t ASheet, int32_t ACol1, int32_t ACol2);
    void DeleteCells(int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                     TXLSDeleteOptions AOptions);
    void DeleteCells(int32_t ASheet, const TBaseCellAreas& AAreas, TXLSDeleteOptions AOptions);
    // Two or more areas report warning 6004 and copy nothing (false); one area is copied with
    // the default options.
    bool CopyCells(int32_t ASrcSheet, const TBaseCellAreas& ASrcAreas, int32_t ADestSheet,
                   int32_t ADestCol, int32_t ADestRow, bool ANoFormat = false);
    // Between two sheets: values (and formulas, adjusted with ccoAdjustCells) and merged areas
    // (refused with warning 3009 where they would overlap the destination's).
    void CopyCells(int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                   int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow,
                   TCopyCellsOptions AOptions = XLS_COPY_DEFAULT, bool ANoFormat = false);
    // A copy; then the source loses only what was carried: its cells and merged areas.
    void MoveCells(int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                   int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow,
                   TCopyCellsOptions AOptions = XLS_COPY_DEFAULT);
    void CopyRows(int32_t ASrcSheet, int32_t ARow1, int32_t ARow2, int32_t ADestSheet,
                  int32_t ADestRow);
    void MoveRows(int32_t ASrcSheet, int32_t ARow1, int32_t ARow2, int32_t ADestSheet,
                  int32_t ADestRow);
    void CopyColumns(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet,
                     int32_t ADestCol);
    void MoveColumns(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet,
                     int32_t ADestCol);
    void CopyColumnHeaders(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet,
                           int32_t ADestCol);
    // The source's cells, column and row records, merged areas, validations and conditional
    // formats onto the destination at the same positions.
    void CopySheet(int32_t ASrcSheet, int32_t ADestSheet);

    // From another workbook (XLSWorkbookCopy5.cpp): each source cell of the area to the
    // destination; formats found or added in this style sheet (ANoFormat: format 0), texts
    // with their runs put into this string table, formulas decoded in the source and compiled
    // here (the names they use added when missing), so sheet and name references resolve in
    // this workbook; merged areas in the area are added to the destination's.
    void CopyCells(TXLSWorkbook& ASrcXLS, int32_t ASrcSheet, int32_t ACol1, int32_t ARow1,
                   int32_t ACol2, int32_t ARow2, int32_t ADestSheet, int32_t ADestCol,
                   int32_t ADestRow, bool ANoFormat = false);
    // The source sheet's format properties, cells, column and row records.
    void CopySheet(TXLSWorkbook& ASrcXLS, int32_t ASrcSheet, int32_t ADestSheet);

    // ---- Text search across the sheets
    void BeginFindText();
    bool FindText(std::string_view AText, bool ACaseInsensitive);
    void GetFindData(int32_t& ASheet, int32_t& ACol, int32_t& ARow, int32_t& ATextPos,
                     std::string& AText) const;

    // ---- Other properties
    bool Backup() const;
    void SetBackup(bool AValue);
    bool RefreshAll() const;
    void SetRefreshAll(bool AValue);
    std::string UserName() const;
    void SetUserName(std::string_view AValue);
    const std::string& DefaultName() const { return FDefaultName; }
    // An empty text sets "Sheet".
    void SetDefaultName(std::string_view AValue);
    TXLSOptionsDialog& OptionsDialog() const { return *FOptionsDialog; }
    TXLSWorkbookData& WorkbookData() const { return *FWorkbookData; }
    TXLSFormulaHandler* Formulas() const { return FFormulas; }
    TXc12PaperSize DefaultPaperSize = psA4;
    // The current default format (one of CmdFormat().Defaults(), not owned): while set,
    // worksheets give new cells its cell format. nullptr (the start) when none.
    TXLSDefaultFormat* DefaultFormat() const { return FDefaultFormat; }
    void SetDefaultFormat(TXLSDefaultFormat* AValue) { FDefaultFormat = AValue; }
    TXc12DefinedNames& Names() const { return *FNames; }
    TXc12DefinedNames& InternalNames() const { return *FNames; }
    // The names with the interface's operations; nullptr when the factory made plain ones.
    TXLSNames_Int* NamesInt() const { return FNamesInt; }
    TXc12DocProps& DocProps() const;
    // The style sheet's first font, the default font.
    TXc12Font* Font() const;
    int32_t SelectedTab() const;
    void SetSelectedTab(int32_t AValue);
    TXc12Manager* Manager() const { return FManager; }
    // The workbook's formatting command.
    TXLSCmdFormat& CmdFormat() const { return *FCmdFormat; }
    // The settings cell values are shown and typed with.
    const rtl::TFormatSettings& FormatSettings() const { return FFormat; }

protected:
    // Called once by the component after the model has made its members.
    void CreateMembers(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas,
                       const rtl::TFormatSettings& AFormat);
    // Releases the worksheet objects and wrappers while the model still exists.
    void DestroyMembers();

    TXc12Manager* FManager = nullptr;          // owned by the component
    TXLSFormulaHandler* FFormulas = nullptr;   // owned by the component
    TXLSClassFactory* FClassFactory = nullptr; // handed to worksheets; never set here
    static inline std::atomic<std::uint64_t> FNameComparisons{0};

private:
    std::string GetUniqueSheetname() const;
    // ACount default names ("Sheet" and a number) that no sheet bears, as many single
    // insertions give them; the names of the sheets are looked at once.
    std::vector<std::string> GetUniqueSheetnames(int32_t ACount) const;
    // A source cell's format as a format of this style sheet.
    int32_t ExternStyle(TXLSWorkbook& ASrcXLS, int32_t AStyle);
    // The global names a source formula uses that this workbook lacks, added with their
    // definitions.
    void AddMissingNames(TXLSWorkbook& ASrcXLS, const std::uint8_t* APtgs, int32_t ASize);
    std::unique_ptr<TXLSWorksheet> NewSheet(TXc12DataWorksheet* AData);
    // The worksheet and first cell of a simple name; false when there is none.
    bool NameCell(std::string_view AName, TXLSWorksheet*& ASheet, int32_t& ACol,
                  int32_t& ARow) const;
    // Compiles and classifies a defined name (one not compiled yet) / every name.
    void CompileName(TXc12DefinedName& AName) const;
    void CompileNames();
    // Classifies a name again after its tokens were rewritten.
    void UpdateName(TXc12DefinedName& AName) const;

    std::unique_ptr<TIndexObjectList> FItems;
    std::string FDefaultName = "Sheet";
    TXc12DefinedNames* FNames = nullptr; // the model's
    TXLSNames_Int* FNamesInt = nullptr;  // the same list when the factory made the interface's
    std::unique_ptr<TXLSOptionsDialog> FOptionsDialog;
    std::unique_ptr<TXLSWorkbookData> FWorkbookData;
    std::unique_ptr<TXLSCmdFormat> FCmdFormat;
    TXLSDefaultFormat* FDefaultFormat = nullptr;
    int32_t FCurrFindSheet = 0;
    bool FCompiled = false;
    bool FCalcPending = false;
    rtl::TFormatSettings FFormat;
};

} // namespace xls
