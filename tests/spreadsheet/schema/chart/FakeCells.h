// A cell range over a fixed table of texts on one named sheet, for the chart tests: enough of a
// workbook for references to write their text and read their cells' text.
#pragma once

#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/chart/ChartBuild.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace chart::test {

class TFakeCells final : public chart::TSheetRange {
public:
    using Table = std::map<std::pair<int32_t, int32_t>, std::string>;
    // ASheet -1: bound to no worksheet.
    TFakeCells(std::string AName, int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
               int32_t ARow2, const Table* ATexts = nullptr)
        : TSheetRange(std::move(AName), ASheet, ACol1, ARow1, ACol2, ARow2), FTexts(ATexts) {}

    std::unique_ptr<xls::TXLSRelCells> Clone() const override {
        return std::make_unique<TFakeCells>(FName, FSheet, 0, 0, 0, 0, FTexts);
    }
    std::string GetAsString(int32_t c, int32_t r) const override {
        if (!FTexts) return {};
        auto it = FTexts->find({c, r});
        return it == FTexts->end() ? std::string() : it->second;
    }
    bool GetAsEmpty(int32_t c, int32_t r) const override { return GetAsString(c, r).empty(); }
    std::string GetAsFmtString(int32_t c, int32_t r) const override { return GetAsString(c, r); }

private:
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
