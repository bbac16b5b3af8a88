// Compact copies of single-column areas for one recalculation pass.
#include "spreadsheet/formula/XLSColumnCache5.h"

#include "spreadsheet/cells/XLSCellMMU5.h"

#include <algorithm>

namespace xls {

namespace {

// Serves repeated readings of a column area from a copy of its values, made at the second reading.
// Find counts the readings of each area by sheet, column and row span, and fills the copy through
// ReadValue; FirstRowOf builds a number table over that copy on demand. Written drops the areas a
// changed cell lies in, so it must hear of a write before the next Find. Find and Written keep
// FValues equal to the number of values held in copies.
TXLSColumnCache::TValue ReadValue(const TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) {
    using TKind = TXLSColumnCache::TKind;
    TXLSColumnCache::TValue v;
    TXLSCellItem item;
    if (!ACells.FindCell(ACol, ARow, item)) return v;
    switch (ACells.CellType(item)) {
    case xctFloat:
        v.Kind = TKind::Number;
        v.Number = ACells.GetFloat(item);
        break;
    case xctFloatFormula:
        v.Kind = TKind::Number;
        v.Number = ACells.GetFormulaValFloat(item);
        break;
    case xctString:
        v.Code = ACells.GetStringSST(item);
        // A negative index names no shared text; Other sends the reader to the cell itself.
        v.Kind = v.Code >= 0 ? TKind::Text : TKind::Other;
        break;
    case xctBoolean:
        v.Kind = TKind::Boolean;
        v.Code = ACells.GetBoolean(item);
        break;
    case xctBooleanFormula:
        v.Kind = TKind::Boolean;
        v.Code = ACells.GetFormulaValBoolean(item);
        break;
    case xctError:
        v.Kind = TKind::Error;
        v.Code = ACells.GetError(item);
        break;
    case xctErrorFormula:
        v.Kind = TKind::Error;
        v.Code = ACells.GetFormulaValError(item);
        break;
    default:
        v.Kind = TKind::Other;
        break;
    }
    return v;
}

} // namespace

TXLSColumnCache::TColumn* TXLSColumnCache::Find(const TXLSCellMMU* ACells, int32_t ACol,
                                                int32_t ARow1, int32_t ARow2, int32_t ADataRows) {
    if (!ACells || ADataRows < kMinRows) return nullptr;
    std::vector<std::unique_ptr<TColumn>>& areas = FColumns[{ACells, ACol}];
    auto it = std::find_if(areas.begin(), areas.end(), [&](const std::unique_ptr<TColumn>& c) {
        return c->Row1 == ARow1 && c->Row2 == ARow2;
    });
    if (it == areas.end()) {
        // Areas read once give way to new ones; copies stay (a reader may hold them).
        const auto once = [](const std::unique_ptr<TColumn>& c) { return c->Values.empty(); };
        // Only areas without a copy count here: with eight of them, a ninth pushes out the oldest,
        // which comes first because new areas are appended.
        if (static_cast<std::size_t>(std::count_if(areas.begin(), areas.end(), once)) >= kPerColumn)
            areas.erase(std::find_if(areas.begin(), areas.end(), once));
        TColumn& c = *areas.emplace_back(std::make_unique<TColumn>());
        c.Row1 = ARow1, c.Row2 = ARow2, c.Uses = 1;
        return nullptr;
    }
    TColumn& c = **it;
    // The size test refills a copy when the number of data rows has changed, and retries an area
    // refused earlier for lack of room, whose Values are still empty.
    if (++c.Uses == 2 || c.Values.size() != static_cast<std::size_t>(ADataRows)) {
        if (FValues + static_cast<std::size_t>(ADataRows) > kMaxValues) return nullptr;
        FValues -= c.Values.size();
        c.Values.clear();
        c.FirstRow.clear();
        c.Indexed = false;
        c.Values.reserve(static_cast<std::size_t>(ADataRows));
        for (int32_t r = 0; r < ADataRows; ++r)
            c.Values.push_back(ReadValue(*ACells, ACol, ARow1 + r));
        FValues += c.Values.size();
    }
    return &c;
}

int32_t TXLSColumnCache::FirstRowOf(TColumn& AColumn, double ANumber) {
    if (!AColumn.Indexed) {
        AColumn.FirstRow.reserve(AColumn.Values.size());
        // try_emplace keeps an existing entry, so the lowest offset wins: 7, 3, 7 stores 7 at 0
        // and 3 at 1.
        for (std::size_t i = 0; i < AColumn.Values.size(); ++i)
            if (AColumn.Values[i].Kind == TKind::Number)
                AColumn.FirstRow.try_emplace(AColumn.Values[i].Number, static_cast<int32_t>(i));
        AColumn.Indexed = true;
    }
    const auto it = AColumn.FirstRow.find(ANumber);
    return it == AColumn.FirstRow.end() ? -1 : it->second;
}

void TXLSColumnCache::Written(const void* ACells, int32_t ACol, int32_t ARow) {
    if (FColumns.empty()) return;
    const auto it = FColumns.find({ACells, ACol});
    if (it == FColumns.end()) return;
    std::erase_if(it->second, [&](const std::unique_ptr<TColumn>& c) {
        // Tests the whole area, not just the copied rows: a write below the data can lengthen it.
        if (ARow < c->Row1 || ARow > c->Row2) return false;
        FValues -= c->Values.size();
        return true;
    });
}

} // namespace xls
