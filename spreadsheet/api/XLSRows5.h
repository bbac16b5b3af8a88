// The rows of a worksheet: height, hidden state, outline level and collapse state read and
// written in the row headers the cell store keeps, the row's cell format, and outline groups.
// One row object is re-pointed on every access; it keeps no row data of its own.
#pragma once

#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"

#include <cstdint>
#include <memory>

namespace xls {

class TXLSRows;

class TXLSRow : public TXLSFormattedObj {
public:
    static constexpr int32_t MaxHeight = 8190; // 409.5 points, in 1/20 point
    static constexpr int32_t MaxOutlineLevel = 7;

    explicit TXLSRow(TXLSRows* AOwner);
    // The row has a header in the cell store.
    bool Assigned() const;
    int32_t Index() const { return FIndex; }
    // 1/20 point; kept within 0..MaxHeight.
    int32_t Height() const;
    void SetHeight(int32_t AValue);
    double HeightPt() const { return Height() / 20.0; }
    void SetHeightPt(double AValue);
    int32_t PixelHeight() const;
    void SetPixelHeight(int32_t AValue);
    bool Hidden() const { return Flag(xroHidden); }
    void SetHidden(bool AValue);
    // Kept within 0..MaxOutlineLevel; a negative value is ignored.
    int32_t OutlineLevel() const;
    void SetOutlineLevel(int32_t AValue);
    bool CollapsedOutline() const { return Flag(xroCollapsed); }
    void SetCollapsedOutline(bool AValue);
    bool CustomHeight() const { return Flag(xroCustomHeight); }
    static constexpr int32_t DefaultHeight() { return 300; }

protected:
    // The header takes the format (its height, flags and level stay); with ApplyStyleOnCells
    // the row's stored cells take it too, and no cell is added.
    void StyleChanged() override;

private:
    friend class TXLSRows;
    void Changed(int32_t AIndex);
    bool Flag(TXLSRowOption O) const;
    // Writes the flag, creating the header only when the flag is set.
    void SetFlag(TXLSRowOption O, bool AValue);
    TXLSMMURowHeader Header(bool& AHas) const;
    void Put(const TXLSMMURowHeader& AHeader);

    TXLSRows* FOwner; // not owned
    int32_t FIndex = 0;
};

class TXLSRows {
public:
    TXLSRows(TXLSCellMMU* ACells, TXc12DataStyleSheet* AStyles);
    ~TXLSRows();
    TXLSRows(const TXLSRows&) = delete;
    TXLSRows& operator=(const TXLSRows&) = delete;

    // The row object re-pointed at the row; always the same object, showing the row's header.
    TXLSRow& Items(int32_t AIndex);
    TXLSRow& operator[](int32_t AIndex) { return Items(AIndex); }
    bool ApplyStyleOnCells = true;
    void Clear() { FLastVisibleRow = 0; }
    void ToggleGrouped(int32_t ARow);
    void ToggleGroupedAll(int32_t ALevel);
    int32_t DefaultPixelHeight() const;
    // The last row before a trailing run of hidden rows ending at row 65,535; only computed
    // and remembered, rows are shown as they are either way.
    int32_t CalcLastVisibleRow();
    int32_t LastVisibleRow() const { return FLastVisibleRow; }
    TXLSCellMMU& Cells() const { return *FCells; }
    TXc12DataStyleSheet* Styles() const { return FStyles; }

private:
    TXLSMMURowHeader Get(int32_t ARow, bool& AHas) const;
    void Put(int32_t ARow, const TXLSMMURowHeader& AHeader) { FCells->SetRowHeader(ARow, AHeader); }

    TXc12DataStyleSheet* FStyles; // not owned
    std::unique_ptr<TXLSRow> FTheRow;
    TXLSCellMMU* FCells; // not owned
    int32_t FLastVisibleRow = 0;
};

} // namespace xls
