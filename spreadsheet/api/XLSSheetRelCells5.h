// A relative cell cursor bound to one worksheet of the workbook interface: cells are read and
// written through the worksheet, formatting commands are applied through the workbook's
// formatting command, a column's width is fitted to the texts of the cursor's rows. The pivot
// engine reports into it and reads its sources through it.
#pragma once

#include "spreadsheet/model/XLSRelCells5.h"

namespace xls {

class TXLSWorksheet;
class TXLSCmdFormat;

class TXLSSheetRelCells : public TXLSRelCells {
public:
    // ASheet and ACmdFormat are not owned; the cursor records its commands in ACmdFormat's
    // command list.
    TXLSSheetRelCells(TXLSWorksheet* ASheet, TXLSCmdFormat* ACmdFormat);

    std::unique_ptr<TXLSRelCells> Clone() const override;
    bool GetAsBoolean(int32_t ACol, int32_t ARow) const override;
    double GetAsFloat(int32_t ACol, int32_t ARow) const override;
    std::string GetAsString(int32_t ACol, int32_t ARow) const override;
    TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const override;
    bool GetAsBlank(int32_t ACol, int32_t ARow) const override;
    bool GetAsEmpty(int32_t ACol, int32_t ARow) const override;
    std::string GetAsFmtString(int32_t ACol, int32_t ARow) const override;
    std::unique_ptr<TXLSSharedItemsValue> GetAsSharedItem(int32_t ACol,
                                                          int32_t ARow) const override;
    TXLSCellType GetCellType(int32_t ACol, int32_t ARow) const override;
    bool GetIsDateTime(int32_t ACol, int32_t ARow) const override;
    void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) override;
    void SetAsFloat(int32_t ACol, int32_t ARow, double AValue) override;
    void SetAsString(int32_t ACol, int32_t ARow, std::string_view AValue) override;
    void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) override;
    void SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) override;
    void SetAsSharedItem(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) override;
    void ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void AutoWidthCol(int32_t ACol) override;
    std::string SheetName() const override;
    int32_t SheetIndex() const override;
    void BeginCommand() override;
    void ApplyCommand() override;
    void ApplyCommand(int32_t ACol, int32_t ARow) override;
    void ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;

private:
    bool Inside(int32_t ACol, int32_t ARow) const;
    void Grow(int32_t ACol, int32_t ARow);

    TXLSWorksheet* FSheet;
    TXLSCmdFormat* FCmdFormat;
};

} // namespace xls
