// chartbuild KIND SHEET!RANGE [--first-is-name] OUT.xml: builds a chart of KIND (bar, bar3D,
// area, area3D, line, line3D, radar, scatter, pie, pie3D, doughnut, ofPie, surface, surface3D,
// bubble) over the range of the named sheet and writes the chart part. The series refer to the
// range's cells; no values are cached.
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/schema/chart/ChartBuild.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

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
    std::unique_ptr<xls::TXLSRelCells> range = chart::ParseSheetRange(args[1]);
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
