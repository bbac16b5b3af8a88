// The worksheet-bound relative cell cursor.
#include "spreadsheet/api/XLSSheetRelCells5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSSharedItems5.h"

#include <algorithm>

namespace xls {

// Gives the relative cell cursor its reads and writes on one worksheet. Reads pass a bounds check
// and fall back to a neutral value; writes pass the same check, extend the cursor's area if
// auto-extend is on, then go to the sheet. Formatting takes another path: commands gather in the
// list of the shared formatting object, BeginCommand names the sheet, and ApplyCommand formats an
// area and empties the list. Without a formatting object no command list is attached, and the
// command calls do nothing.
TXLSSheetRelCells::TXLSSheetRelCells(TXLSWorksheet* ASheet, TXLSCmdFormat* ACmdFormat)
    : FSheet(ASheet), FCmdFormat(ACmdFormat) {
    if (FCmdFormat) SetCommand(&FCmdFormat->Commands());
}

// The clone works on the same sheet and the same command list, so applying through either cursor
// clears what both have recorded. Only these two pointers are handed over here.
std::unique_ptr<TXLSRelCells> TXLSSheetRelCells::Clone() const {
    return std::make_unique<TXLSSheetRelCells>(FSheet, FCmdFormat);
}

// Also the null test for the sheet: callers may use FSheet only after this returns true. Both
// limits are inclusive, so column XLS_MAXCOL is still inside.
bool TXLSSheetRelCells::Inside(int32_t ACol, int32_t ARow) const {
    return FSheet && ACol >= 0 && ACol <= XLS_MAXCOL && ARow >= 0 && ARow <= XLS_MAXROW;
}

void TXLSSheetRelCells::Grow(int32_t ACol, int32_t ARow) {
    if (AutoExtend()) DoAutoExtend(ACol, ARow);
}

TXLSCellType TXLSSheetRelCells::GetCellType(int32_t ACol, int32_t ARow) const {
    return Inside(ACol, ARow) ? FSheet->CellType(ACol, ARow) : xctNone;
}

bool TXLSSheetRelCells::GetAsBoolean(int32_t ACol, int32_t ARow) const {
    const TXLSCellType t = GetCellType(ACol, ARow);
    // An outside position has type xctNone, so the type test also keeps a null sheet from being
    // reached. Cells of other types, numbers included, read as false.
    return (t == xctBoolean || t == xctBooleanFormula) && FSheet->GetAsBoolean(ACol, ARow);
}

double TXLSSheetRelCells::GetAsFloat(int32_t ACol, int32_t ARow) const {
    return Inside(ACol, ARow) ? FSheet->GetAsFloat(ACol, ARow) : 0;
}

std::string TXLSSheetRelCells::GetAsString(int32_t ACol, int32_t ARow) const {
    return Inside(ACol, ARow) ? FSheet->GetAsString(ACol, ARow) : std::string();
}

TXc12CellError TXLSSheetRelCells::GetAsError(int32_t ACol, int32_t ARow) const {
    const TXLSCellType t = GetCellType(ACol, ARow);
    // errUnknown stands for "no error value here": the cell holds something else, is empty or lies
    // outside.
    return t == xctError || t == xctErrorFormula ? FSheet->GetAsError(ACol, ARow) : errUnknown;
}

bool TXLSSheetRelCells::GetAsBlank(int32_t ACol, int32_t ARow) const {
    return GetCellType(ACol, ARow) == xctBlank;
}

bool TXLSSheetRelCells::GetAsEmpty(int32_t ACol, int32_t ARow) const {
    return GetCellType(ACol, ARow) == xctNone;
}

std::string TXLSSheetRelCells::GetAsFmtString(int32_t ACol, int32_t ARow) const {
    return GetAsString(ACol, ARow);
}

bool TXLSSheetRelCells::GetIsDateTime(int32_t ACol, int32_t ARow) const {
    return Inside(ACol, ARow) && FSheet->GetIsDateTime(ACol, ARow);
}

std::unique_ptr<TXLSSharedItemsValue> TXLSSheetRelCells::GetAsSharedItem(int32_t ACol,
                                                                         int32_t ARow) const {
    switch (GetCellType(ACol, ARow)) {
    case xctNone:
        // An empty cell, or one outside the sheet, gives no object at all, while a blank one gives
        // a blank item; callers must test for null.
        return nullptr;
    case xctBlank:
        return std::make_unique<TXLSSharedItemsValueBlank>();
    case xctBoolean:
    case xctBooleanFormula:
        return std::make_unique<TXLSSharedItemsValueBoolean>(GetAsBoolean(ACol, ARow));
    case xctString:
    case xctStringFormula:
        return std::make_unique<TXLSSharedItemsValueString>(GetAsString(ACol, ARow));
    case xctError:
    case xctErrorFormula:
        return std::make_unique<TXLSSharedItemsValueError>(GetAsError(ACol, ARow));
    default:
        // The remaining types are read as numbers. A date is told from a plain number only by this
        // test, so it must come first.
        if (GetIsDateTime(ACol, ARow))
            return std::make_unique<TXLSSharedItemsValueDate>(GetAsFloat(ACol, ARow));
        return std::make_unique<TXLSSharedItemsValueNumeric>(GetAsFloat(ACol, ARow));
    }
}

void TXLSSheetRelCells::SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) {
    if (!Inside(ACol, ARow)) return;
    // Comes after the bounds check, so a rejected position cannot extend the cursor's area. The
    // other setters keep this order.
    Grow(ACol, ARow);
    FSheet->SetAsBoolean(ACol, ARow, AValue);
}

void TXLSSheetRelCells::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
    if (!Inside(ACol, ARow)) return;
    Grow(ACol, ARow);
    FSheet->SetAsFloat(ACol, ARow, AValue);
}

void TXLSSheetRelCells::SetAsString(int32_t ACol, int32_t ARow, std::string_view AValue) {
    if (!Inside(ACol, ARow)) return;
    Grow(ACol, ARow);
    FSheet->SetAsString(ACol, ARow, AValue);
}

void TXLSSheetRelCells::SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
    if (!Inside(ACol, ARow)) return;
    Grow(ACol, ARow);
    FSheet->SetAsError(ACol, ARow, AValue);
}

void TXLSSheetRelCells::SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) {
    if (!Inside(ACol, ARow)) return;
    Grow(ACol, ARow);
    FSheet->SetAsBlank(ACol, ARow, AValue);
}

void TXLSSheetRelCells::SetAsSharedItem(int32_t ACol, int32_t ARow,
                                        const TXLSSharedItemsValue& AValue) {
    switch (AValue.Type_()) {
    case xsivtBoolean:
        return SetAsBoolean(ACol, ARow, AValue.GetAsBoolean());
    case xsivtDate:
        // Dates go straight to the sheet, so the check and the growth that the other cases get
        // from their setters are repeated here.
        if (!Inside(ACol, ARow)) return;
        Grow(ACol, ARow);
        return FSheet->SetAsDateTime(ACol, ARow, AValue.GetAsDate());
    case xsivtError:
        return SetAsError(ACol, ARow, AValue.GetAsError());
    case xsivtBlank:
        return;
    case xsivtNumeric:
        return SetAsFloat(ACol, ARow, AValue.GetAsNumeric());
    case xsivtString:
        return SetAsString(ACol, ARow, AValue.GetAsString());
    }
}

void TXLSSheetRelCells::ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (!FSheet) return;
    TXLSCellMMU& cells = FSheet->MMUCells();
    // Bounds are clamped, so rows -3 to 5 clear rows 0 to 5, and a reversed range clears nothing.
    // Cells are deleted directly in the store, without the worksheet's own delete.
    for (int32_t r = std::max(ARow1, 0); r <= std::min(ARow2, XLS_MAXROW); ++r)
        for (int32_t c = std::max(ACol1, 0); c <= std::min(ACol2, XLS_MAXCOL); ++c)
            cells.DeleteCell(c, r);
}

// The column fits the longest text of the cursor's rows (at least the default width).
void TXLSSheetRelCells::AutoWidthCol(int32_t ACol) {
    if (!Inside(ACol, 0)) return;
    std::size_t longest = 0;
    for (int32_t r = Row1(); r <= Row2(); ++r)
        longest = std::max(longest, rtl::Utf16Length(GetAsString(ACol, r)));
    // Two characters of padding are added: a longest text of 12 gives width 14, while one of 6
    // gives 8 and is raised to 8.43. Length counts UTF-16 units, so a character outside the basic
    // plane counts as two.
    FSheet->Columns()[ACol].SetCharWidth(std::max(8.43, static_cast<double>(longest) + 2));
}

std::string TXLSSheetRelCells::SheetName() const {
    return FSheet ? FSheet->Name() : "???";
}

int32_t TXLSSheetRelCells::SheetIndex() const {
    return FSheet ? FSheet->Index() : -1;
}

void TXLSSheetRelCells::BeginCommand() {
    // Apply is given only coordinates, so the sheet has to be set here before ApplyCommand.
    if (FSheet && FCmdFormat) FCmdFormat->BeginEdit(FSheet);
}

void TXLSSheetRelCells::ApplyCommand() {
    ApplyCommand(Col1(), Row1(), Col2(), Row2());
}

void TXLSSheetRelCells::ApplyCommand(int32_t ACol, int32_t ARow) {
    ApplyCommand(ACol, ARow, ACol, ARow);
}

void TXLSSheetRelCells::ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (!FSheet || !FCmdFormat) return;
    FCmdFormat->Apply(ACol1, ARow1, ACol2, ARow2);
    // Emptied so that the next command does not apply these formats again.
    FCmdFormat->Commands().Clear();
}

} // namespace xls
