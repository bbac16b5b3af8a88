// A cell range over a fixed table of texts on one named sheet, for the chart tests: enough of a
// workbook for references to write their text and read their cells' text.
#pragma once

#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/model/Xc12Graphics.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace chart::test {

class TFakeCells final : public xls::TXLSRelCells {
public:
    using Table = std::map<std::pair<int32_t, int32_t>, std::string>;
    // ASheet -1: bound to no worksheet.
    TFakeCells(std::string AName, int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
               int32_t ARow2, const Table* ATexts = nullptr)
        : TXLSRelCells(ACol1, ARow1, ACol2, ARow2), FName(std::move(AName)), FSheet(ASheet),
          FTexts(ATexts) {}

    std::unique_ptr<xls::TXLSRelCells> Clone() const override {
        return std::make_unique<TFakeCells>(FName, FSheet, 0, 0, 0, 0, FTexts);
    }
    bool GetAsBoolean(int32_t, int32_t) const override { return false; }
    double GetAsFloat(int32_t, int32_t) const override { return 0; }
    std::string GetAsString(int32_t c, int32_t r) const override {
        if (!FTexts) return {};
        auto it = FTexts->find({c, r});
        return it == FTexts->end() ? std::string() : it->second;
    }
    xls::TXc12CellError GetAsError(int32_t, int32_t) const override { return xls::errUnknown; }
    bool GetAsBlank(int32_t, int32_t) const override { return false; }
    bool GetAsEmpty(int32_t c, int32_t r) const override { return GetAsString(c, r).empty(); }
    std::string GetAsFmtString(int32_t c, int32_t r) const override { return GetAsString(c, r); }
    std::unique_ptr<xls::TXLSSharedItemsValue> GetAsSharedItem(int32_t, int32_t) const override {
        return nullptr;
    }
    xls::TXLSCellType GetCellType(int32_t, int32_t) const override { return xls::xctNone; }
    bool GetIsDateTime(int32_t, int32_t) const override { return false; }
    void SetAsBoolean(int32_t, int32_t, bool) override {}
    void SetAsFloat(int32_t, int32_t, double) override {}
    void SetAsString(int32_t, int32_t, std::string_view) override {}
    void SetAsError(int32_t, int32_t, xls::TXc12CellError) override {}
    void SetAsBlank(int32_t, int32_t, bool) override {}
    void SetAsSharedItem(int32_t, int32_t, const xls::TXLSSharedItemsValue&) override {}
    void ClearAll(int32_t, int32_t, int32_t, int32_t) override {}
    void AutoWidthCol(int32_t) override {}
    std::string SheetName() const override { return FSheet < 0 ? "???" : FName; }
    int32_t SheetIndex() const override { return FSheet; }
    void BeginCommand() override {}
    void ApplyCommand() override {}
    void ApplyCommand(int32_t, int32_t) override {}
    void ApplyCommand(int32_t, int32_t, int32_t, int32_t) override {}

private:
    std::string FName;
    int32_t FSheet;
    const Table* FTexts;
};

// A picture manager whose reference texts become ranges bound to no worksheet, as a workbook's
// are until the workbook resolves them.
class TFakeManager final : public xls::TXc12GraphicManager {
public:
    TFakeManager() : xls::TXc12GraphicManager(nullptr) {}
    std::unique_ptr<xls::TXLSRelCells> CreateRelativeCells(std::string_view ARef) override {
        auto cells = std::make_unique<TFakeCells>("", -1, 0, 0, 0, 0);
        cells->Set_FRef(std::string(ARef));
        return cells;
    }
};

} // namespace chart::test
