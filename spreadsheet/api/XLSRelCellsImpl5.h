// The relative cell cursor over one worksheet of the interface: the model's cursor slots
// answered by the worksheet's typed cell access, its cell store and the workbook's formatting
// command. Without a worksheet the getters answer empty values and the setters, the clearing
// and the formatting command do nothing. The pivot engine reads its sources and writes its
// reports through it.
#pragma once

#include "spreadsheet/model/XLSRelCells5.h"

namespace xls {

class TXLSWorksheet;

class TXLSRelCellsImpl : public TXLSRelCells {
public:
    // ASheet may be nullptr (bound later with SetSheet); with one the cursor takes the
    // workbook's formatting command values.
    explicit TXLSRelCellsImpl(TXLSWorksheet* ASheet);
    ~TXLSRelCellsImpl() override;
    TXLSWorksheet* Sheet() const { return FSheet; }
    // Binds the cursor to ASheet (nullptr: to none). The worksheet tracks the cursors bound to
    // it and unbinds them when it goes, so a cursor never points at a freed worksheet.
    void SetSheet(TXLSWorksheet* ASheet);

    std::unique_ptr<TXLSRelCells> Clone() const override;
    // False for a cell that holds no boolean (the worksheet's own getter raises there).
    bool GetAsBoolean(int32_t ACol, int32_t ARow) const override;
    double GetAsFloat(int32_t ACol, int32_t ARow) const override;
    std::string GetAsString(int32_t ACol, int32_t ARow) const override;
    // errUnknown for a cell that holds no error (the worksheet's own getter raises there).
    TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const override;
    bool GetAsBlank(int32_t ACol, int32_t ARow) const override;
    bool GetAsEmpty(int32_t ACol, int32_t ARow) const override;
    std::string GetAsFmtString(int32_t ACol, int32_t ARow) const override;
    std::unique_ptr<TXLSSharedItemsValue> GetAsSharedItem(int32_t ACol,
                                                          int32_t ARow) const override;
    TXLSCellType GetCellType(int32_t ACol, int32_t ARow) const override;
    bool GetIsDateTime(int32_t ACol, int32_t ARow) const override;
    // Walks the worksheet's packed rows: no look-up per cell, a format's date test once.
    std::unique_ptr<TXLSRowReader> RowReader() const override;
    void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) override;
    void SetAsFloat(int32_t ACol, int32_t ARow, double AValue) override;
    void SetAsString(int32_t ACol, int32_t ARow, std::string_view AValue) override;
    void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) override;
    void SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) override;
    void SetAsSharedItem(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) override;
    // Deletes the area's cells, notes and every other cell object; without arguments the
    // cursor's own area.
    using TXLSRelCells::ClearAll;
    void ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    // Fits the column's width to the longest text of the cursor's rows, never narrower than
    // the default width.
    void AutoWidthCol(int32_t ACol) override;
    // "???" without a worksheet.
    std::string SheetName() const override;
    // -1 without a worksheet.
    int32_t SheetIndex() const override;
    void BeginCommand() override;
    // The command over the cursor's own area (kept), or over a cell or area (cleared after).
    void ApplyCommand() override;
    void ApplyCommand(int32_t ACol, int32_t ARow) override;
    void ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;

private:
    friend class TXLSWorksheet;
    TXLSWorksheet* FSheet; // not owned; cleared by the worksheet when it goes
};

} // namespace xls
