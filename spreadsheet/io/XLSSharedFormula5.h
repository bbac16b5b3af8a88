// The shared formulas of the worksheet being read: each group's master cell, the area its
// formula applies to and its compiled tokens, kept under the group's shared index.
#pragma once

#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace xls {

struct TXLSSharedFormula {
    TXLSCellRef FRef;                // the master cell, zero-based
    TXLSCellArea FApplyArea;         // the master's ref area, zero-based
    std::vector<std::uint8_t> FPtgs; // the master's tokens; empty when it did not compile
    int32_t FPtgsSize() const { return static_cast<int32_t>(FPtgs.size()); }
    bool Contains(int32_t ACol, int32_t ARow) const {
        return ACol >= FApplyArea.Col1 && ACol <= FApplyArea.Col2 && ARow >= FApplyArea.Row1 &&
               ARow <= FApplyArea.Row2;
    }
};

// Keyed by the shared index: a file's index is a key, never a length (an index of 2,000,000,000
// costs one entry).
class TXLSSharedFormulaList {
public:
    void Clear() { FItems.clear(); }
    // Places a master at the index, replacing one that was there.
    void Insert(uint32_t ASi, const TXLSCellRef& ARef, const TXLSCellArea& AArea,
                std::vector<std::uint8_t> APtgs) {
        FItems[ASi] = TXLSSharedFormula{ARef, AArea, std::move(APtgs)};
    }
    // The master of the index; nullptr when the group has none.
    const TXLSSharedFormula* GetItems(uint32_t ASi) const {
        auto it = FItems.find(ASi);
        return it == FItems.end() ? nullptr : &it->second;
    }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

private:
    std::unordered_map<uint32_t, TXLSSharedFormula> FItems;
};

} // namespace xls
