// The worksheet's frozen or split pane and its sheet protection flags, read and written
// straight on the model records the package writer writes.
#pragma once

#include "spreadsheet/model/Xc12SheetView5.h"

#include <cstdint>

namespace xls {

enum TPaneType : std::uint8_t { ptNone, ptFrozen, ptSplit, ptFrozenSplit };
enum TActivePane : std::uint8_t { apBottomRight, apTopRight, apBottomLeft, apTopLeft };

class TXLSPane {
public:
    explicit TXLSPane(TXc12Pane* AXc12Pane) : FXc12Pane(AXc12Pane) {}

    // Splits 0, no top-left cell, the top-left pane active, state split.
    void Clear() { FXc12Pane->Clear(); }
    // A model value outside the four reads as apBottomLeft; one outside is ignored on write.
    TActivePane ActivePane() const;
    void SetActivePane(TActivePane AValue);
    // ptNone reads for an unknown model state and leaves the state as it is when written.
    TPaneType PaneType() const;
    void SetPaneType(TPaneType AValue);
    // Columns and rows of a frozen pane, twentieths of a point of a split one.
    double SplitColX() const { return FXc12Pane->XSplit; }
    void SetSplitColX(double AValue) { FXc12Pane->XSplit = AValue; }
    double SplitRowY() const { return FXc12Pane->YSplit; }
    void SetSplitRowY(double AValue) { FXc12Pane->YSplit = AValue; }
    // The top-left cell of the lower right pane; setting also sets the split on that axis and
    // gives the other coordinate 0 when it had none.
    int32_t LeftCol() const { return FXc12Pane->TopLeftCell.Col1; }
    void SetLeftCol(int32_t AValue);
    int32_t TopRow() const { return FXc12Pane->TopLeftCell.Row1; }
    void SetTopRow(int32_t AValue);

private:
    TXc12Pane* FXc12Pane; // not owned
};

// The sheet protection flags of the file format's sheetProtection element.
#define XLS_SHEET_PROTECTION_FLAGS(X)                                                              \
    X(Sheet)                                                                                       \
    X(Objects)                                                                                     \
    X(Scenarios)                                                                                   \
    X(FormatCells)                                                                                 \
    X(FormatColumns)                                                                               \
    X(FormatRows)                                                                                  \
    X(InsertColumns)                                                                               \
    X(InsertRows)                                                                                  \
    X(InsertHyperlinks)                                                                            \
    X(DeleteColumns)                                                                               \
    X(DeleteRows)                                                                                  \
    X(SelectLockedCells)                                                                           \
    X(Sort)                                                                                        \
    X(AutoFilter)                                                                                  \
    X(PivotTables)                                                                                 \
    X(SelectUnlockedCells)

class TXLSSheetProtection {
public:
    explicit TXLSSheetProtection(TXc12SheetProtection* AProtection) : FProtection(AProtection) {}
    // Every flag to its default and no password.
    void Clear() { FProtection->Clear(); }
#define XLS_PROTECTION_FLAG(F)                                                                     \
    bool F() const {                                                                               \
        return FProtection->F;                                                                     \
    }                                                                                              \
    void Set##F(bool AValue) {                                                                     \
        FProtection->F = AValue;                                                                   \
    }
    XLS_SHEET_PROTECTION_FLAGS(XLS_PROTECTION_FLAG)
#undef XLS_PROTECTION_FLAG
    // The password's legacy verifier is stored, never the text (a hashed password read from a
    // file gives way to it).
    void SetPassword(std::string_view AText) {
        FProtection->SetPasswordAsString(AText);
    }
    // A legacy verifier or a hashed password read from a file.
    bool HasPassword() const {
        return FProtection->HasPassword();
    }

private:
    TXc12SheetProtection* FProtection; // not owned
};

} // namespace xls
