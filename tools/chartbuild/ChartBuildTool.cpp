// chartbuild KIND SHEET!RANGE [--first-is-name] OUT.xml: builds a chart of KIND (bar, bar3D,
// area, area3D, line, line3D, radar, scatter, pie, pie3D, doughnut, ofPie, surface, surface3D,
// bubble) over the range of the named sheet and writes the chart part. The series refer to the
// range's cells; no values are cached.
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/chart/ChartBuild.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A range on one named sheet that stands for references only: it has no cells to read.
class TSheetRange final : public xls::TXLSRelCells {
public:
    TSheetRange(std::string ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2)
        : TXLSRelCells(ACol1, ARow1, ACol2, ARow2), FSheet(std::move(ASheet)) {}

    std::unique_ptr<xls::TXLSRelCells> Clone() const override {
        return std::make_unique<TSheetRange>(FSheet, 0, 0, 0, 0);
    }
    bool GetAsBoolean(int32_t, int32_t) const override { return false; }
    double GetAsFloat(int32_t, int32_t) const override { return 0; }
    std::string GetAsString(int32_t, int32_t) const override { return {}; }
    xls::TXc12CellError GetAsError(int32_t, int32_t) const override { return xls::errUnknown; }
    bool GetAsBlank(int32_t, int32_t) const override { return false; }
    bool GetAsEmpty(int32_t, int32_t) const override { return true; }
    std::string GetAsFmtString(int32_t, int32_t) const override { return {}; }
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
    std::string SheetName() const override { return FSheet; }
    int32_t SheetIndex() const override { return 0; }
    void BeginCommand() override {}
    void ApplyCommand() override {}
    void ApplyCommand(int32_t, int32_t) override {}
    void ApplyCommand(int32_t, int32_t, int32_t, int32_t) override {}

private:
    std::string FSheet;
};

// "Sheet1!B1:D10", "'My sheet'!$B$1:$D$10" (quotes doubled inside); null when it is no area
// of a named sheet.
std::unique_ptr<TSheetRange> ParseRange(std::string_view AText) {
    auto bang = AText.rfind('!');
    if (bang == std::string_view::npos || bang == 0) return nullptr;
    std::string_view sheet = AText.substr(0, bang);
    std::string name;
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
        sheet = sheet.substr(1, sheet.size() - 2);
        for (std::size_t i = 0; i < sheet.size(); ++i) {
            if (sheet[i] == '\'') {
                if (i + 1 >= sheet.size() || sheet[i + 1] != '\'') return nullptr;
                ++i;
            }
            name += sheet[i];
        }
    } else {
        name = std::string(sheet);
    }
    if (name.empty()) return nullptr;
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    std::string_view area = AText.substr(bang + 1);
    if (!xls::AreaStrToColRow(area, c1, r1, c2, r2)) {
        if (!xls::RefStrToColRow(area, c1, r1)) return nullptr;
        c2 = c1;
        r2 = r1;
    }
    auto range = std::make_unique<TSheetRange>(name, c1, r1, c2, r2);
    return range->Valid() ? std::move(range) : nullptr;
}

int Usage() {
    std::fprintf(stderr, "usage: chartbuild KIND SHEET!RANGE [--first-is-name] OUT.xml\n"
                         "kinds:");
    for (int k = 0; k < chart::kChartBuildKinds; ++k)
        std::fprintf(
            stderr, " %s",
            std::string(chart::ChartBuildKindName(static_cast<chart::TChartBuildKind>(k))).c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    bool firstIsName = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--first-is-name")
            firstIsName = true;
        else
            args.push_back(a);
    }
    if (args.size() != 3) return Usage();
    chart::TChartBuildKind kind{};
    if (!chart::ChartBuildKindFromName(args[0], kind)) {
        std::fprintf(stderr, "chartbuild: no chart kind \"%s\"\n", args[0].c_str());
        return Usage();
    }
    std::unique_ptr<TSheetRange> range = ParseRange(args[1]);
    if (!range) {
        std::fprintf(stderr, "chartbuild: \"%s\" is no range of a named sheet\n", args[1].c_str());
        return 2;
    }
    try {
        chart::TVRKDocXLSXChart doc;
        chart::BuildChart(doc, kind, *range, firstIsName);
        doc.SaveToFile(args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chartbuild: %s\n", e.what());
        return 1;
    }
    return 0;
}
