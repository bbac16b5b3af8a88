// Every formula cell's value of a sheet, for cells_compare.py: one line "row col value" (both
// from 0), a number (TRUE 1) in 17 digits, a text after "'", an error as "#". Returns the
// line compare.py reads: formula cells, the sum of their numbers, the characters of their texts.
#pragma once

#include "spreadsheet/cells/XLSCellMMU5.h"

#include <cstdio>
#include <string>

namespace benchcells {

inline std::string WriteFormulaCells(xls::TXLSCellMMU& ACells, const std::string& APath,
                                     double ASeconds) {
    using namespace xls;
    std::FILE* out = std::fopen(APath.c_str(), "w");
    if (!out) return {};
    long count = 0;
    double sum = 0;
    std::size_t chars = 0;
    ACells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& c) {
        if (!ACells.IsFormula(c)) return;
        ++count;
        switch (ACells.CellType(c)) {
        case xctFloatFormula:
            std::fprintf(out, "%d\t%d\t%.17g\n", ARow, ACol, ACells.GetFormulaValFloat(c));
            sum += ACells.GetFormulaValFloat(c);
            break;
        case xctBooleanFormula:
            std::fprintf(out, "%d\t%d\t%d\n", ARow, ACol, ACells.GetFormulaValBoolean(c) ? 1 : 0);
            sum += ACells.GetFormulaValBoolean(c) ? 1 : 0;
            break;
        case xctStringFormula: {
            const std::string text = ACells.GetFormulaValString(c);
            std::fprintf(out, "%d\t%d\t'%s\n", ARow, ACol, text.c_str());
            chars += text.size();
            break;
        }
        default:
            std::fprintf(out, "%d\t%d\t#\n", ARow, ACol);
        }
    });
    std::fclose(out);
    char line[128];
    std::snprintf(line, sizeof line, "%.3f %ld %.6f %zu", ASeconds, count, sum, chars);
    return line;
}

} // namespace benchcells
