// The relative cell cursor over one worksheet.
#include "spreadsheet/api/XLSRelCellsImpl5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSComments5.h"
#include "spreadsheet/api/XLSStructEdit5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSSharedItems5.h"

#include <algorithm>
#include <array>

namespace xls {

// FSheet is set to nullptr first because SetSheet compares it with the new sheet and would
// otherwise read an undefined pointer. With a null ASheet the two are equal, and SetSheet returns
// without registering anything or setting a command.
TXLSRelCellsImpl::TXLSRelCellsImpl(TXLSWorksheet* ASheet) : FSheet(nullptr) {
    SetSheet(ASheet);
}

TXLSRelCellsImpl::~TXLSRelCellsImpl() {
    // The worksheet keeps raw pointers to its cursors, so one that goes must take itself out of
    // the set or the sheet would later reach freed memory.
    if (FSheet) FSheet->FBoundRanges.erase(this);
}

// Moves the registration from the old sheet to the new one, so a cursor is in the set of the sheet
// it points at and in no other. Rebinding to the same sheet changes nothing.
void TXLSRelCellsImpl::SetSheet(TXLSWorksheet* ASheet) {
    if (FSheet == ASheet) return;
    if (FSheet) FSheet->FBoundRanges.erase(this);
    FSheet = ASheet;
    if (ASheet) ASheet->FBoundRanges.insert(this);
    // The command values belong to the workbook, so they have to be replaced whenever the sheet
    // changes. A sheet without a workbook gives nullptr, as does no sheet.
    SetCommand(ASheet && ASheet->Workbook() ? &ASheet->Workbook()->CmdFormat().Commands()
                                            : nullptr);
}

// The clone is built from the sheet alone and registers itself there as a separate cursor. The
// corners and other settings of this cursor are not handed over here.
std::unique_ptr<TXLSRelCells> TXLSRelCellsImpl::Clone() const {
    return std::make_unique<TXLSRelCellsImpl>(FSheet);
}

bool TXLSRelCellsImpl::GetAsBoolean(int32_t ACol, int32_t ARow) const {
    // GetCellType answers xctNone without a sheet, so the type test also keeps FSheet from being
    // dereferenced when it is null.
    const TXLSCellType t = GetCellType(ACol, ARow);
    return (t == xctBoolean || t == xctBooleanFormula) && FSheet->GetAsBoolean(ACol, ARow);
}

double TXLSRelCellsImpl::GetAsFloat(int32_t ACol, int32_t ARow) const {
    return FSheet ? FSheet->GetAsFloat(ACol, ARow) : 0;
}

std::string TXLSRelCellsImpl::GetAsString(int32_t ACol, int32_t ARow) const {
    return FSheet ? FSheet->GetAsString(ACol, ARow) : std::string();
}

TXc12CellError TXLSRelCellsImpl::GetAsError(int32_t ACol, int32_t ARow) const {
    // As in GetAsBoolean, a missing sheet gives xctNone and therefore errUnknown, before FSheet is
    // used.
    const TXLSCellType t = GetCellType(ACol, ARow);
    return t == xctError || t == xctErrorFormula ? FSheet->GetAsError(ACol, ARow) : errUnknown;
}

bool TXLSRelCellsImpl::GetAsBlank(int32_t ACol, int32_t ARow) const {
    return FSheet && FSheet->GetAsBlank(ACol, ARow);
}

bool TXLSRelCellsImpl::GetAsEmpty(int32_t ACol, int32_t ARow) const {
    return FSheet && FSheet->GetAsEmpty(ACol, ARow);
}

std::string TXLSRelCellsImpl::GetAsFmtString(int32_t ACol, int32_t ARow) const {
    return FSheet ? FSheet->AsFmtString(ACol, ARow) : std::string();
}

// The tests run in a fixed order: sheet, position inside the extent, then the look-up that fills
// c. xctNone therefore covers no sheet, a position off the sheet and a position with no stored
// cell. A stored blank is a cell of its own type.
TXLSCellType TXLSRelCellsImpl::GetCellType(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    if (!FSheet || !InsideExtent(ACol, ARow) || !FSheet->MMUCells().FindCell(ACol, ARow, c))
        return xctNone;
    return FSheet->MMUCells().CellType(c);
}

bool TXLSRelCellsImpl::GetIsDateTime(int32_t ACol, int32_t ARow) const {
    return FSheet && FSheet->GetIsDateTime(ACol, ARow);
}

namespace {

// Reads the area's rows through a walk of each packed row, a run of cells of one code at a
// time; formula cells (rare in a source) ask the cursor's getters, so both give the same values.
class TSheetRowReader final : public TXLSRowReader {
public:
    // The reader holds references to the cursor and the sheet and owns neither, so both must
    // outlive it.
    TSheetRowReader(const TXLSRelCellsImpl& ARef, const TXLSWorksheet& ASheet)
        : FRef(ARef), FSheet(ASheet), FCursor(ASheet.MMUCells()) {}

    // Fills one slot per column of the cursor's area, slot 0 being Col1. Every slot starts as
    // xctNone and just the stored cells overwrite it. The other fields are not reset, so with a
    // reused vector they may still hold an earlier row's values; look at Type before reading them.
    void Read(int32_t ARow, std::vector<TXLSRowCell>& ACells) override {
        const int32_t col1 = FRef.Col1(), cols = std::max(FRef.GetCols(), 0);
        ACells.resize(static_cast<std::size_t>(cols));
        for (TXLSRowCell& c : ACells)
            c.Type = xctNone;
        // Columns past the sheet's last hold no cells.
        const int32_t end = std::min(col1 + cols, XLS_MAXCOL + 1);
        // end is the first column not to read. It is zero or less when the whole area lies left of
        // column 0, and the slots then stay xctNone.
        if (cols == 0 || !InsideExtent(0, ARow) || end <= 0) return;
        const TXLSCellMMU& cells = FCursor.Cells();
        FCursor.SetRow(ARow, std::max(col1, 0));
        TXLSCellRun run;
        while (FCursor.NextRun(run) && run.Col < end) {
            // A run can reach past the area and is cut at end: 10 cells from column 4 with end 8
            // leave 4 to read.
            const int32_t count = std::min(run.Count, end - run.Col);
            // Slots count from col1, which may be negative. With col1 at -2, column 0 lands in
            // slot 2, and slots 0 and 1 stay xctNone.
            TXLSRowCell* out = ACells.data() + (run.Col - col1);
            // The first cell's code stands for the whole run, so the type is worked out once per
            // run.
            const TXLSCellType type = TypeOf(run.First.XLate);
            // An SST of -1 means the slot has no shared string. The xctString case replaces it
            // with a real index, while string formulas leave it at -1 and deliver their result in
            // Text.
            for (int32_t k = 0; k < count; ++k)
                out[k].Type = type, out[k].SST = -1;
            // One loop per kind: a run holds cells of one code.
            switch (type) {
            case xctBoolean:
                for (int32_t k = 0; k < count; ++k)
                    out[k].Boolean = cells.GetBoolean(run.Item(k));
                break;
            case xctString:
                for (int32_t k = 0; k < count; ++k)
                    out[k].SST = cells.GetStringSST(run.Item(k));
                break;
            case xctFloat:
                for (int32_t k = 0; k < count; ++k) {
                    // The item is kept because both the number and its style are read from it; the
                    // style decides whether the number counts as a date.
                    const TXLSCellItem item = run.Item(k);
                    out[k].Number = cells.GetFloat(item);
                    out[k].IsDate = DateStyle(cells.GetStyle(item));
                }
                break;
            case xctError:
                for (int32_t k = 0; k < count; ++k)
                    out[k].Error = cells.GetError(run.Item(k));
                break;
            case xctFloatFormula:
            case xctStringFormula:
            case xctBooleanFormula:
            case xctErrorFormula:
                for (int32_t k = 0; k < count; ++k)
                    FormulaCell(run.Col + k, ARow, out[k]);
                break;
            // The remaining types, such as blanks, carry no value, so the type stored above is all
            // they need.
            default:
                break;
            }
        }
    }

    // Turns an index from Read into its text on request, so Read itself copies no text for
    // constant strings.
    std::string SharedText(int32_t ASST) const override { return FCursor.Cells().SharedText(ASST); }

private:
    // The cell type of an item code, known after its first look-up.
    TXLSCellType TypeOf(std::uint8_t AXLate) {
        // AXLate is a single byte, so 256 entries cover every code without a bounds test. A type
        // must fit the non-negative half of int8_t, as a value below zero means not looked up yet.
        if (FTypes[AXLate] < 0) FTypes[AXLate] = static_cast<std::int8_t>(XLateToCellType(AXLate));
        return static_cast<TXLSCellType>(FTypes[AXLate]);
    }

    bool DateStyle(int32_t AStyle) {
        // A negative style becomes a huge unsigned value here, so it fails the size test on the
        // next line and is turned away by the sign test before it could reach resize.
        const auto s = static_cast<std::size_t>(AStyle);
        if (s < FDateStyle.size() && FDateStyle[s] >= 0) return FDateStyle[s] == 1;
        if (AStyle < 0) return false;
        // Grows just far enough, marking new entries unknown: style 7 on an empty cache makes 8
        // entries, of which one is then decided.
        if (s >= FDateStyle.size()) FDateStyle.resize(s + 1, -1);
        FDateStyle[s] = FSheet.IsDateTimeStyle(AStyle) ? 1 : 0;
        return FDateStyle[s] == 1;
    }

    // Expects ACell.Type to be set already, as Read does before calling. The cursor's getters take
    // sheet positions, which is why Read passes run.Col + k and not the slot number.
    void FormulaCell(int32_t ACol, int32_t ARow, TXLSRowCell& ACell) const {
        switch (ACell.Type) {
        case xctBooleanFormula:
            ACell.Boolean = FRef.GetAsBoolean(ACol, ARow);
            break;
        case xctStringFormula:
            ACell.Text = FRef.GetAsString(ACol, ARow);
            break;
        case xctFloatFormula:
            ACell.Number = FRef.GetAsFloat(ACol, ARow);
            ACell.IsDate = FRef.GetIsDateTime(ACol, ARow);
            break;
        // Read sends four formula types here, so what is left for this branch is xctErrorFormula.
        default:
            ACell.Error = FRef.GetAsError(ACol, ARow);
            break;
        }
    }

    const TXLSRelCellsImpl& FRef;
    const TXLSWorksheet& FSheet;
    TXLSCellRowCursor FCursor;
    std::vector<std::int8_t> FDateStyle; // by format position: -1 not yet known, 0, 1
    std::array<std::int8_t, 256> FTypes = MakeUnknown(); // by item code: -1 not yet known

    static std::array<std::int8_t, 256> MakeUnknown() {
        std::array<std::int8_t, 256> a;
        // Filling is needed because a zero-initialised array would pass for known types, all of
        // them with value 0.
        a.fill(-1);
        return a;
    }
};

} // namespace

// Without a sheet the base class supplies the reader. Otherwise the reader refers to this cursor
// and to the sheet bound now, so don't destroy or rebind the cursor while it is in use: formula
// cells would then be read from a different sheet than the rest.
std::unique_ptr<TXLSRowReader> TXLSRelCellsImpl::RowReader() const {
    if (!FSheet) return TXLSRelCells::RowReader();
    return std::make_unique<TSheetRowReader>(*this, *FSheet);
}

// Makes one look-up and takes both type and value from the same item. The caller owns the result.
// A position without a cell gives nullptr, whereas a stored blank gives a blank object, so the two
// can be told apart. Formula cells give their result value, in the same classes as constants.
std::unique_ptr<TXLSSharedItemsValue> TXLSRelCellsImpl::GetAsSharedItem(int32_t ACol,
                                                                        int32_t ARow) const {
    TXLSCellItem c;
    if (!FSheet || !InsideExtent(ACol, ARow) || !FSheet->MMUCells().FindCell(ACol, ARow, c))
        return nullptr;
    const TXLSCellMMU& cells = FSheet->MMUCells();
    switch (cells.CellType(c)) {
    case xctBlank:
        return std::make_unique<TXLSSharedItemsValueBlank>();
    case xctBoolean:
        return std::make_unique<TXLSSharedItemsValueBoolean>(cells.GetBoolean(c));
    case xctBooleanFormula:
        return std::make_unique<TXLSSharedItemsValueBoolean>(cells.GetFormulaValBoolean(c));
    case xctError:
        return std::make_unique<TXLSSharedItemsValueError>(cells.GetError(c));
    case xctErrorFormula:
        return std::make_unique<TXLSSharedItemsValueError>(cells.GetFormulaValError(c));
    case xctString:
        return std::make_unique<TXLSSharedItemsValueString>(cells.GetString(c));
    case xctStringFormula:
        return std::make_unique<TXLSSharedItemsValueString>(cells.GetFormulaValString(c));
    case xctFloat:
    case xctFloatFormula: {
        const double v =
            cells.CellType(c) == xctFloat ? cells.GetFloat(c) : cells.GetFormulaValFloat(c);
        // Dates are stored as plain numbers, so the position is asked whether it shows a date. The
        // same v goes into either object.
        if (FSheet->GetIsDateTime(ACol, ARow)) return std::make_unique<TXLSSharedItemsValueDate>(v);
        return std::make_unique<TXLSSharedItemsValueNumeric>(v);
    }
    default:
        return nullptr;
    }
}

// Sets the pattern for the typed setters: leave without a sheet, let DoAutoExtend see the position
// if AutoExtend is on, then write through the worksheet. The sheet test comes first, so an unbound
// cursor does not extend either.
void TXLSRelCellsImpl::SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) {
    if (!FSheet) return;
    if (AutoExtend()) DoAutoExtend(ACol, ARow);
    FSheet->SetAsBoolean(ACol, ARow, AValue);
}

void TXLSRelCellsImpl::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
    if (!FSheet) return;
    if (AutoExtend()) DoAutoExtend(ACol, ARow);
    FSheet->SetAsFloat(ACol, ARow, AValue);
}

void TXLSRelCellsImpl::SetAsString(int32_t ACol, int32_t ARow, std::string_view AValue) {
    if (!FSheet) return;
    if (AutoExtend()) DoAutoExtend(ACol, ARow);
    FSheet->SetAsString(ACol, ARow, AValue);
}

void TXLSRelCellsImpl::SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
    if (!FSheet) return;
    if (AutoExtend()) DoAutoExtend(ACol, ARow);
    FSheet->SetAsError(ACol, ARow, AValue);
}

// Extension does not depend on AValue, which is handed on to the worksheet as it is.
void TXLSRelCellsImpl::SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) {
    if (!FSheet) return;
    if (AutoExtend()) DoAutoExtend(ACol, ARow);
    FSheet->SetAsBlank(ACol, ARow, AValue);
}

// The reverse of GetAsSharedItem. It extends once and then writes to the worksheet directly; going
// through the setters above would run the extension a second time. As the extension precedes the
// switch, a blank value also triggers it although no cell is written.
void TXLSRelCellsImpl::SetAsSharedItem(int32_t ACol, int32_t ARow,
                                       const TXLSSharedItemsValue& AValue) {
    if (!FSheet) return;
    if (AutoExtend()) DoAutoExtend(ACol, ARow);
    switch (AValue.Type_()) {
    case xsivtBoolean:
        FSheet->SetAsBoolean(ACol, ARow, AValue.GetAsBoolean());
        break;
    // Dates have their own setter because a bare number would not say that it is a date.
    case xsivtDate:
        FSheet->SetAsDateTime(ACol, ARow, AValue.GetAsDate());
        break;
    case xsivtError:
        FSheet->SetAsError(ACol, ARow, AValue.GetAsError());
        break;
    case xsivtNumeric:
        FSheet->SetAsFloat(ACol, ARow, AValue.GetAsNumeric());
        break;
    case xsivtString:
        FSheet->SetAsString(ACol, ARow, AValue.GetAsString());
        break;
    default: // a blank value leaves the cell as it is
        break;
    }
}

// The notes are removed through the sheet's comment list and the rest by DeleteCells, both with
// the same corners.
void TXLSRelCellsImpl::ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (!FSheet) return;
    FSheet->Comments().Delete(ACol1, ARow1, ACol2, ARow2);
    FSheet->DeleteCells(ACol1, ARow1, ACol2, ARow2, XLS_DELETE_ALL);
}

void TXLSRelCellsImpl::AutoWidthCol(int32_t ACol) {
    // Row 0 is a valid row, so this call in effect tests the column alone.
    if (!FSheet || !InsideExtent(ACol, 0)) return;
    std::size_t longest = 0;
    // Rows are clamped to the sheet, so an area reaching past it costs no extra steps. The type
    // test skips positions without a cell before any text is built.
    for (int32_t r = std::max(Row1(), 0); r <= std::min(Row2(), XLS_MAXROW); ++r)
        if (GetCellType(ACol, r) != xctNone)
            longest = std::max(longest, rtl::Utf16Length(FSheet->GetAsString(ACol, r)));
    // Lengths are counted in UTF-16 units, with 2 added as margin and 8.43 as the lower bound: a
    // longest text of 12 gives 14, while one of 5 would give 7 and is raised to 8.43. A column
    // without cells also gets 8.43.
    FSheet->Columns()[ACol].SetCharWidth(std::max(8.43, static_cast<double>(longest) + 2));
}

std::string TXLSRelCellsImpl::SheetName() const {
    return FSheet ? FSheet->Name() : std::string("???");
}

int32_t TXLSRelCellsImpl::SheetIndex() const {
    return FSheet ? FSheet->Index() : -1;
}

// Starts an edit on the workbook's one command, which cursors on its sheets share. Finish one
// cursor's sequence of BeginCommand, changes and ApplyCommand before another begins.
void TXLSRelCellsImpl::BeginCommand() {
    if (FSheet && FSheet->Workbook()) FSheet->Workbook()->CmdFormat().BeginEdit(FSheet);
}

// Leaves the command's settings in place, so it can be applied again without setting them up anew.
// The overloads with a position do not.
void TXLSRelCellsImpl::ApplyCommand() {
    if (FSheet && FSheet->Workbook())
        FSheet->Workbook()->CmdFormat().Apply(Col1(), Row1(), Col2(), Row2());
}

void TXLSRelCellsImpl::ApplyCommand(int32_t ACol, int32_t ARow) {
    ApplyCommand(ACol, ARow, ACol, ARow);
}

// Clear runs after Apply, so a caller formatting several areas this way has to set the command up
// again for each. The single-cell overload forwards here and clears as well.
void TXLSRelCellsImpl::ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (!FSheet || !FSheet->Workbook()) return;
    TXLSCmdFormat& f = FSheet->Workbook()->CmdFormat();
    f.Apply(ACol1, ARow1, ACol2, ARow2);
    f.Clear();
}

} // namespace xls

namespace xls {

// The caller owns the cursor, and its constructor has already registered it with this worksheet.
// No area is set here; the overloads below build on this one and then add theirs.
std::unique_ptr<TXLSRelCellsImpl> TXLSWorksheet::CreateRelativeCells() {
    return std::make_unique<TXLSRelCellsImpl>(this);
}

std::unique_ptr<TXLSRelCellsImpl> TXLSWorksheet::CreateRelativeCells(std::string_view ARefStr) {
    auto r = CreateRelativeCells();
    r->SetRef(ARefStr);
    return r;
}

std::unique_ptr<TXLSRelCellsImpl> TXLSWorksheet::CreateRelativeCells(int32_t ACol, int32_t ARow) {
    // A single cell is an area whose two corners are equal.
    return CreateRelativeCells(ACol, ARow, ACol, ARow);
}

std::unique_ptr<TXLSRelCellsImpl> TXLSWorksheet::CreateRelativeCells(int32_t ACol1, int32_t ARow1,
                                                                     int32_t ACol2, int32_t ARow2) {
    auto r = CreateRelativeCells();
    r->SetArea(ACol1, ARow1, ACol2, ARow2);
    return r;
}

std::unique_ptr<TXLSRelCellsImpl> TXLSWorksheet::CreateRelativeCells(const TXLSCellArea& AArea) {
    return CreateRelativeCells(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
}

} // namespace xls
