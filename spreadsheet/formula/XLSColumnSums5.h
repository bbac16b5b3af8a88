// Running sums of single columns for one recalculation pass. SUM over a column area read from a
// fixed top row (SUM($A$2:A5), SUM($A$2:A6) ... down a column) keeps the sum of the rows read so
// far, so the next, longer area reads only its new rows: the same additions in the same order as
// summing the area alone, so the results are bit-identical, and a column of running totals costs
// n cell reads instead of n²/2. A column keeps the sums of several tops, the least recently used
// giving way; short areas (a moving window such as SUM(A{r-9}:Ar)) are summed in place and keep
// no sum, so a new top on every row never pushes out a running total beside it. The
// recalculation reports every cell it writes; a sum holding that cell is dropped.
#pragma once

#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xls {

// A column of one sheet's cells, as the pass caches key it.
using TXLSColumnKey = std::pair<const void*, int32_t>;
struct TXLSColumnKeyHash {
    std::size_t operator()(const TXLSColumnKey& AKey) const noexcept {
        return std::hash<const void*>()(AKey.first) ^
               (std::hash<int32_t>()(AKey.second) * 0x9E3779B97F4A7C15ull);
    }
};

class TXLSColumnSums {
public:
    struct TEntry {
        int32_t Row1 = 0, Row2 = -1; // the rows summed so far: Row1 .. Row2
        double Sum = 0;
        bool Failed = false; // the rows hold an error; Error is the first one met
        TXc12CellError Error{};
    };

    // The sum kept for the column area of ACells that starts at ARow1 and ends at ARow2; a new,
    // empty one when there is none and the area is longer than kShortRows. nullptr for a short
    // area without a sum: the caller sums it in place. The entry returned becomes the column's
    // most recently used; a new one takes the place of the least recently used when the column
    // holds kPerColumn.
    TEntry* Find(const void* ACells, int32_t ACol, int32_t ARow1, int32_t ARow2) {
        std::vector<TEntry>& sums = FColumns[{ACells, ACol}];
        for (auto it = sums.begin(); it != sums.end(); ++it)
            if (it->Row1 == ARow1) {
                std::rotate(it, it + 1, sums.end());
                return &sums.back();
            }
        if (ARow2 - ARow1 < kShortRows) return nullptr;
        if (sums.size() == kPerColumn) sums.erase(sums.begin());
        TEntry& e = sums.emplace_back();
        e.Row1 = ARow1;
        e.Row2 = ARow1 - 1;
        return &e;
    }
    // A cell was written: the sums holding it are dropped.
    void Written(const void* ACells, int32_t ACol, int32_t ARow) {
        if (FColumns.empty()) return;
        const auto it = FColumns.find({ACells, ACol});
        if (it == FColumns.end()) return;
        std::erase_if(it->second,
                      [&](const TEntry& e) { return e.Row1 <= ARow && ARow <= e.Row2; });
    }
    // Cells were written in many places (an array formula's area, a data table's inputs).
    void Clear() { FColumns.clear(); }

private:
    static constexpr std::size_t kPerColumn = 16;
    // Areas of at most this many rows are read whole rather than kept.
    static constexpr int32_t kShortRows = 32;
    std::unordered_map<TXLSColumnKey, std::vector<TEntry>, TXLSColumnKeyHash> FColumns;
};

} // namespace xls
