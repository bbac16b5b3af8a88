// Values of single-column areas for one recalculation pass. The criteria functions and exact
// lookups read the same column area again and again (COUNTIF over $Y$1:$Y$1000 from thousands
// of cells); from its second reading in the pass such an area is read from a compact copy of its
// values, and an exact lookup of a number finds its first row in a table kept beside. The
// recalculation reports every cell it writes; a copy holding that cell is dropped, so readers see
// what the store holds.
#pragma once

#include "spreadsheet/formula/XLSColumnSums5.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xls {

class TXLSCellMMU;

class TXLSColumnCache {
public:
    // A cell's value as the formulas read it; Other: read the cell itself (a formula's text,
    // a blank cell with a format).
    enum class TKind : std::uint8_t { Absent, Number, Text, Boolean, Error, Other };
    struct TValue {
        TKind Kind = TKind::Absent;
        int32_t Code = 0; // the shared text's index, the boolean, the error
        double Number = 0;
    };
    struct TColumn {
        int32_t Row1 = 0, Row2 = 0; // the area's rows
        int32_t Uses = 0;           // readings of the area in this pass
        std::vector<TValue> Values; // its rows that can hold a value, from Row1
        bool Indexed = false;       // FirstRow holds every number of Values
        std::unordered_map<double, int32_t> FirstRow;
    };

    // The values of the column area ACol, ARow1..ARow2 of ACells, whose first ADataRows rows can
    // hold values; nullptr at its first reading in the pass (the caller reads the store) and
    // when the pass holds too many values already. What it returns stays valid until the next
    // Written or Clear.
    TColumn* Find(const TXLSCellMMU* ACells, int32_t ACol, int32_t ARow1, int32_t ARow2,
                  int32_t ADataRows);
    // The offset of the first row of a column area holding ANumber, -1 when none (the table
    // of first rows is made at the first call).
    static int32_t FirstRowOf(TColumn& AColumn, double ANumber);
    // A cell was written: the areas holding it are dropped.
    void Written(const void* ACells, int32_t ACol, int32_t ARow);
    // Cells were written in many places (an array formula's area, a data table's inputs).
    void Clear() {
        FColumns.clear();
        FValues = 0;
    }

private:
    static constexpr std::size_t kMaxValues = 4u << 20; // 64 MB of copies at most
    static constexpr int32_t kMinRows = 16;             // shorter areas are read in place
    static constexpr std::size_t kPerColumn = 8;
    // A column's areas, the oldest first; at most kPerColumn not yet copied.
    std::unordered_map<TXLSColumnKey, std::vector<std::unique_ptr<TColumn>>, TXLSColumnKeyHash>
        FColumns;
    std::size_t FValues = 0; // values held by every copy
};

} // namespace xls
