// A worksheet's cell selection: rectangular areas, which may overlap, with an active cell. A
// working object of the interface: it starts as A1 and is neither read from nor written to
// files.
#pragma once

#include "spreadsheet/model/XLSCellAreas5.h"

#include <cstdint>
#include <memory>

namespace xls {

enum TSelectedEdgeHit : std::uint8_t { sehLeft, sehTop, sehRight, sehBottom };
using TSelectedEdgeHits = std::uint8_t; // a set of bits 1 << TSelectedEdgeHit
inline constexpr TSelectedEdgeHits SEH_ALL = 0x0F;

enum TSelectedAreaHit : std::uint8_t { sahNo, sahInside, sahEdge, sahActiveCell };

// An area with its own corners, all 0 at first.
class TXLSSelectedArea : public TCellAreaImpl {
public:
    bool Hit(int32_t ACol, int32_t ARow) const { return CellInArea(ACol, ARow); }
    TXLSCellArea AsRect() const { return AsRecArea(); }
    void SetArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
        SetSize(ACol1, ARow1, ACol2, ARow2);
    }
    // Grows the area to the bounding rectangle of itself and the given one.
    void Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // The area spans whole columns (every row).
    bool IsColumns() const { return IsColumn(); }
};

class TXLSSelectedAreas : public TCellAreas {
public:
    // Cell A1, active.
    TXLSSelectedAreas() { Init(0, 0); }

    std::unique_ptr<TCellArea> CreateObject() const override {
        return std::make_unique<TXLSSelectedArea>();
    }

    // Appends the one-cell area and makes it the active cell; existing areas stay.
    void Init(int32_t ACol, int32_t ARow) { Init(ACol, ARow, ACol, ARow, ACol, ARow); }
    void Init(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t AActCol,
              int32_t AActRow);
    // Only the one cell, active.
    void CursorCell(int32_t ACol, int32_t ARow);
    // A new area at A1; the active cell stays.
    TXLSSelectedArea* Add() { return static_cast<TXLSSelectedArea*>(TCellAreas::Add()); }
    // The area appended; its first corner becomes the active cell.
    TXLSSelectedArea* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // The list must not be empty (the list index error otherwise).
    TXLSSelectedArea& First() const { return Items(0); }
    TXLSSelectedArea& Last() const { return Items(Count() - 1); }
    TXLSSelectedArea& Items(int32_t AIndex) const {
        return static_cast<TXLSSelectedArea&>(TCellAreas::Items(AIndex));
    }
    bool CursorVisible() const { return Count() == 1; }
    using TCellAreas::CellInAreas;
    // How a painter draws the cell: AAreaHit the active cell, inside an area, on an area's
    // edge or outside; AEdgeHit the edges of the selection the cell lies on. The result is the
    // index of the area the cell lies wholly inside, else the number of areas - 1.
    int32_t CellInAreas(int32_t ACol, int32_t ARow, TSelectedEdgeHits& AEdgeHit,
                        TSelectedAreaHit& AAreaHit) const;

    int32_t ActiveCol() const { return FActiveCol; }
    void SetActiveCol(int32_t A) { FActiveCol = A; }
    int32_t ActiveRow() const { return FActiveRow; }
    void SetActiveRow(int32_t A) { FActiveRow = A; }
    int32_t ActiveArea() const { return FActiveArea; }
    void SetActiveArea(int32_t A) { FActiveArea = A; }

private:
    int32_t FActiveCol = 0, FActiveRow = 0;
    int32_t FActiveArea = 0; // only kept for the caller
};

} // namespace xls
