// The live cell range an element may hold: a worksheet source (a cache built from cells, or given
// its range after reading) writes its ref and sheet from it, a pivot table's location its ref,
// so moving the range moves them.
#pragma once

#include "spreadsheet/foundation/vrkRuntime.h"
#include "spreadsheet/model/XLSRelCells5.h"

#include <memory>

namespace pivot {

class TLiveRangeBase : public TVRKBase {
public:
    using TVRKBase::TVRKBase;
    // Holds ARange from now on (a range held before is freed); the texts stay as they are.
    void SetRCells(std::unique_ptr<xls::TXLSRelCells> ARange) { FRCells = std::move(ARange); }
    xls::TXLSRelCells* RCells() const { return FRCells.get(); }

protected:
    std::unique_ptr<xls::TXLSRelCells> FRCells;
};

using TWorksheetSourceBase = TLiveRangeBase;

} // namespace pivot
