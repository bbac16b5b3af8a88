// pivotmake SOURCE.tsv OUT.xlsx [--rows F,F] [--cols F] [--data F:FUNC,F:FUNC]
//           [--no-row-grand] [--no-col-grand]
// Writes the tab-separated source (first line the field names; a cell that reads whole as a
// number is a number, an empty one no cell) to sheet "Data" from A1, makes a pivot table of
// it on sheet "Report" at A1 with the fields named on rows, columns and values (FUNC one of
// Sum, Count, Average, Max, Min, Product, CountNumbers, StdDev, StdDevp, Var, Varp, Default,
// None), and saves the workbook. Errors: the message on stderr, exit 1.
#include "platform/rtl/StrUtils.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/io/XLSPivotTables5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& AText, char ASep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = AText.find(ASep, from);
        parts.push_back(
            AText.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

xls::TXLSPivotFunc FuncByName(const std::string& AName) {
    const std::string name = AName == "CountNumbers" ? "Count numbers" : AName;
    for (int f = 0; f < xls::XLS_PIVOT_FUNC_COUNT; ++f)
        if (name == xls::XLSPivotFuncStr[f]) return static_cast<xls::TXLSPivotFunc>(f);
    throw std::runtime_error("unknown function " + AName);
}

// Reads the source into the sheet; answers the number of rows and columns.
void ReadSource(const char* APath, xls::TXLSWorksheet& ASheet, int32_t& ARows, int32_t& ACols) {
    std::ifstream in(APath);
    if (!in) throw std::runtime_error(std::string("cannot read ") + APath);
    std::string line;
    ARows = ACols = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> cells = Split(line, '\t');
        ACols = std::max(ACols, static_cast<int32_t>(cells.size()));
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string& s = cells[c];
            if (s.empty()) continue;
            double v = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ARows > 0 && ec == std::errc() && end == s.data() + s.size())
                ASheet.SetAsFloat(static_cast<int32_t>(c), ARows, v);
            else
                ASheet.SetAsString(static_cast<int32_t>(c), ARows, s);
        }
        ++ARows;
    }
}

xls::TXLSPivotField& FieldByName(xls::TXLSPivotTable& ATable, const std::string& AName) {
    xls::TXLSPivotField* f = ATable.Fields().Find(AName);
    if (!f) throw std::runtime_error("no field " + AName);
    return *f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pivotmake SOURCE.tsv OUT.xlsx [--rows F,F] [--cols F] "
                             "[--data F:FUNC,...] [--no-row-grand] [--no-col-grand]\n");
        return 2;
    }
    try {
        xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(2);
        xls::TXLSWorksheet& data = *book.Items(0);
        xls::TXLSWorksheet& report = *book.Items(1);
        data.Xc12Sheet()->Name = "Data";
        report.Xc12Sheet()->Name = "Report";
        int32_t rows = 0, cols = 0;
        ReadSource(argv[1], data, rows, cols);
        auto source = data.CreateRelativeCells();
        source->SetArea(0, 0, cols - 1, rows - 1);
        auto dest = report.CreateRelativeCells();
        xls::TXLSPivotTable* table =
            report.PivotTables().CreateTable(std::move(source), std::move(dest));
        if (!table) throw std::runtime_error("the source is not usable");
        for (int i = 3; i < argc; ++i) {
            const std::string arg = argv[i];
            const std::string value = i + 1 < argc ? argv[i + 1] : "";
            if (arg == "--rows" || arg == "--cols") {
                for (const std::string& name : Split(value, ','))
                    (arg == "--rows" ? table->RowLabels() : table->ColumnLabels())
                        .Add(&FieldByName(*table, name));
                ++i;
            } else if (arg == "--data") {
                for (const std::string& spec : Split(value, ',')) {
                    const std::vector<std::string> parts = Split(spec, ':');
                    xls::TXLSPivotField& f = FieldByName(*table, parts[0]);
                    // Each data field keeps its own function, also for a field used twice.
                    if (parts.size() > 1)
                        table->DataValues().Add(&f, FuncByName(parts[1]));
                    else
                        table->DataValues().Add(&f);
                }
                ++i;
            } else if (arg == "--no-row-grand") {
                table->SetRowsGrandTotals(false);
            } else if (arg == "--no-col-grand") {
                table->SetColsGrandTotals(false);
            } else {
                throw std::runtime_error("unknown argument " + arg);
            }
        }
        if (!table->Make()) throw std::runtime_error("the report was not made");
        book.SaveToFile(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pivotmake: %s\n", e.what());
        return 1;
    }
    return 0;
}
