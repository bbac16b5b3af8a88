// A worksheet's cell selection.
#include "spreadsheet/api/XLSSelectedAreas5.h"

#include <algorithm>

namespace xls {

void TXLSSelectedArea::Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    SetArea(std::min(Col1(), ACol1), std::min(Row1(), ARow1), std::max(Col2(), ACol2),
            std::max(Row2(), ARow2));
}

void TXLSSelectedAreas::Init(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                             int32_t AActCol, int32_t AActRow) {
    TCellAreas::Add(ACol1, ARow1, ACol2, ARow2);
    FActiveCol = AActCol;
    FActiveRow = AActRow;
}

void TXLSSelectedAreas::CursorCell(int32_t ACol, int32_t ARow) {
    Clear();
    Init(ACol, ARow);
}

TXLSSelectedArea* TXLSSelectedAreas::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                         int32_t ARow2) {
    auto* area = static_cast<TXLSSelectedArea*>(TCellAreas::Add(ACol1, ARow1, ACol2, ARow2));
    FActiveCol = ACol1;
    FActiveRow = ARow1;
    return area;
}

// A mark on an edge means the cell does not lie on that edge of some area holding it; the
// marks gather over all areas, so a cell on an edge of one area but inside another is drawn
// without that edge.
int32_t TXLSSelectedAreas::CellInAreas(int32_t ACol, int32_t ARow, TSelectedEdgeHits& AEdgeHit,
                                       TSelectedAreaHit& AAreaHit) const {
    AAreaHit = ACol == FActiveCol && ARow == FActiveRow ? sahActiveCell : sahNo;
    if (Count() == 0) {
        AEdgeHit = SEH_ALL;
        return 0;
    }
    TSelectedEdgeHits marks = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const TXLSSelectedArea& a = Items(i);
        if (!a.Hit(ACol, ARow)) continue;
        if (AAreaHit != sahActiveCell) AAreaHit = sahEdge;
        if (ACol != a.Col1()) marks |= 1u << sehLeft;
        if (ACol != a.Col2()) marks |= 1u << sehRight;
        if (ARow != a.Row1()) marks |= 1u << sehTop;
        if (ARow != a.Row2()) marks |= 1u << sehBottom;
        if (AAreaHit != sahActiveCell && marks == SEH_ALL) {
            AEdgeHit = 0;
            AAreaHit = sahInside;
            return i;
        }
    }
    AEdgeHit = static_cast<TSelectedEdgeHits>(SEH_ALL & ~marks);
    return Count() - 1;
}

} // namespace xls
