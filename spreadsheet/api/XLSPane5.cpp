// The worksheet's pane over the model pane of its sheet view.
#include "spreadsheet/api/XLSPane5.h"

namespace xls {

TActivePane TXLSPane::ActivePane() const {
    // The value crosses between the two enums by number, not by name, so both must list the panes
    // in the same order, with apTopLeft (3) last.
    const auto v = static_cast<std::uint8_t>(FXc12Pane->ActivePane);
    return v <= apTopLeft ? static_cast<TActivePane>(v) : apBottomLeft;
}

void TXLSPane::SetActivePane(TActivePane AValue) {
    if (AValue <= apTopLeft) FXc12Pane->ActivePane = static_cast<TXc12PaneEnum>(AValue);
}

TPaneType TXLSPane::PaneType() const {
    switch (FXc12Pane->State) {
    case x12psSplit:
        return ptSplit;
    case x12psFrozen:
        return ptFrozen;
    case x12psFrozenSplit:
        return ptFrozenSplit;
    default:
        return ptNone;
    }
}

void TXLSPane::SetPaneType(TPaneType AValue) {
    switch (AValue) {
    case ptSplit:
        FXc12Pane->State = x12psSplit;
        break;
    case ptFrozen:
        FXc12Pane->State = x12psFrozen;
        break;
    case ptFrozenSplit:
        FXc12Pane->State = x12psFrozenSplit;
        break;
    // ptNone has no model state to map to, so it lands here.
    default:
        break;
    }
}

void TXLSPane::SetLeftCol(int32_t AValue) {
    // Both corners are set together so the area stays a single cell. A negative row means no cell
    // was set yet, and row 0 completes it. SetLeftCol(3) stores column 3 and a split of 3, which
    // in a frozen pane means three frozen columns.
    TXLSCellArea& c = FXc12Pane->TopLeftCell;
    c.Col1 = c.Col2 = AValue;
    if (c.Row1 < 0) c.Row1 = c.Row2 = 0;
    FXc12Pane->XSplit = AValue;
}

void TXLSPane::SetTopRow(int32_t AValue) {
    TXLSCellArea& c = FXc12Pane->TopLeftCell;
    c.Row1 = c.Row2 = AValue;
    if (c.Col1 < 0) c.Col1 = c.Col2 = 0;
    FXc12Pane->YSplit = AValue;
}

} // namespace xls
