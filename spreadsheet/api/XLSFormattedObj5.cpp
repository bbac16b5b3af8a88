// Formatted objects, the cell object and the format view.
#include "spreadsheet/api/XLSFormattedObj5.h"

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <cmath>

namespace xls {

// Having no format, as after a failed cell lookup, counts as unformatted.
bool TXLSFormattedObj::IsFormatted() const {
    return FXF && FXF->Index() != 0;
}

// Takes the shared default directly, without an edit cycle. The early return saves a needless
// StyleChanged.
void TXLSFormattedObj::SetDefaultFormat() {
    if (FXF && FXF->Index() == 0) return;
    FXF = FStyles->XFs().DefaultXF();
    StyleChanged();
}

// The order matters: BeginEdit starts from the current format, and EndEdit returns the one to use
// from then on, possibly another object. FXF must be replaced before StyleChanged, which passes
// its index on. The body stands in this source file, so only code here can use the template.
template <class F> void TXLSFormattedObj::Edit(F AChange) {
    TXc12XFEditor& e = FStyles->XFEditor();
    e.BeginEdit(FXF);
    AChange(e);
    FXF = e.EndEdit();
    StyleChanged();
}

// O is a bit position, not a mask: value 3 tests 1 << 3, which is 8.
bool TXLSFormattedObj::Option(TXc12AlignmentOption O) const {
    return FXF->Alignment().Options & (1u << O);
}

// The editor takes the option set as a whole, so one bit is changed in a copy and the others
// survive: clearing bit 2 in binary 101 leaves 001.
void TXLSFormattedObj::SetOption(TXc12AlignmentOption O, bool A) {
    TXc12AlignmentOptions o = FXF->Alignment().Options;
    o = static_cast<TXc12AlignmentOptions>(A ? (o | (1u << O)) : (o & ~(1u << O)));
    Edit([&](TXc12XFEditor& e) { e.SetAlignOptions(o); });
}

// Colours not stored as an index also give xc0, so that result alone does not prove an indexed
// colour.
TXc12IndexColor TXLSFormattedObj::IndexOf(const TXc12Color& C) const {
    return C.ColorType == exctIndexed ? C.Indexed : xc0;
}

uint32_t TXLSFormattedObj::RGBOf(const TXc12Color& C) const {
    return Xc12ColorToRGB(C, 0, FStyles->Colors());
}

// Both flags change within one cycle, so the owner is told once and never gets a half-changed
// format.
void TXLSFormattedObj::SetProtection(TXc12CellProtections A) {
    Edit([&](TXc12XFEditor& e) {
        e.SetProtectionLocked(A & CellProtectionBit(cpLocked));
        e.SetProtectionHidden(A & CellProtectionBit(cpHidden));
    });
}
void TXLSFormattedObj::SetHorizAlignment(TXc12HorizAlignment A) {
    Edit([&](TXc12XFEditor& e) { e.SetAlignHoriz(A); });
}
void TXLSFormattedObj::SetVertAlignment(TXc12VertAlignment A) {
    Edit([&](TXc12XFEditor& e) { e.SetAlignVert(A); });
}
void TXLSFormattedObj::SetIndent(int32_t A) {
    Edit([&](TXc12XFEditor& e) { e.SetAlignIndent(A); });
}
void TXLSFormattedObj::SetRotation(int32_t A) {
    Edit([&](TXc12XFEditor& e) { e.SetAlignRotation(A); });
}
void TXLSFormattedObj::SetFillPatternForeColor(TXc12IndexColor A) {
    // The index is turned into a full colour record using the workbook's colours before the editor
    // sees it.
    Edit([&](TXc12XFEditor& e) { e.SetFillColor(IndexColorToXc12(A, FStyles->Colors())); });
}
void TXLSFormattedObj::SetFillPatternForeColorRGB(uint32_t A) {
    Edit([&](TXc12XFEditor& e) { e.SetFillColorRGB(A); });
}
void TXLSFormattedObj::SetFillPatternBackColor(TXc12IndexColor A) {
    Edit([&](TXc12XFEditor& e) { e.SetFillBgColor(IndexColorToXc12(A, FStyles->Colors())); });
}
void TXLSFormattedObj::SetFillPatternBackColorRGB(uint32_t A) {
    Edit([&](TXc12XFEditor& e) { e.SetFillBgColorRGB(A); });
}
void TXLSFormattedObj::SetFillPatternPattern(TXc12FillPattern A) {
    Edit([&](TXc12XFEditor& e) { e.SetFillPattern(A); });
}
void TXLSFormattedObj::SetNumberFormat(const std::string& A) {
    Edit([&](TXc12XFEditor& e) { e.SetNumberFormat(A); });
}

// Like the other property getters, this needs a current format; after Items has returned nullptr
// there is none.
TXc12IndexColor TXLSFormattedObj::BorderColor(TXc12Border::TLine L) const {
    return IndexOf(FXF->Border()->Lines[L].Color);
}
void TXLSFormattedObj::SetBorderColor(TXc12Border::TLine L, TXc12IndexColor A) {
    Edit([&](TXc12XFEditor& e) { e.SetBorderColor(L, IndexColorToXc12(A, FStyles->Colors())); });
}
uint32_t TXLSFormattedObj::BorderColorRGB(TXc12Border::TLine L) const {
    return RGBOf(FXF->Border()->Lines[L].Color);
}
void TXLSFormattedObj::SetBorderColorRGB(TXc12Border::TLine L, uint32_t A) {
    Edit([&](TXc12XFEditor& e) { e.SetBorderColorRGB(L, A); });
}
TXc12CellBorderStyle TXLSFormattedObj::BorderStyle(TXc12Border::TLine L) const {
    return FXF->Border()->Lines[L].Style;
}
void TXLSFormattedObj::SetBorderStyle(TXc12Border::TLine L, TXc12CellBorderStyle A) {
    Edit([&](TXc12XFEditor& e) { e.SetBorderStyle(L, A); });
}

void TXLSFormattedObj::SetFontName(const std::string& A) {
    Edit([&](TXc12XFEditor& e) { e.SetFontName(A); });
}
void TXLSFormattedObj::SetFontFamily(int32_t A) {
    Edit([&](TXc12XFEditor& e) { e.SetFontFamily(A); });
}
void TXLSFormattedObj::SetFontColor(uint32_t A) {
    Edit([&](TXc12XFEditor& e) { e.SetFontColorRGB(A); });
}
void TXLSFormattedObj::SetFontColorXc12(const TXc12Color& A) {
    Edit([&](TXc12XFEditor& e) { e.SetFontColor(A); });
}
void TXLSFormattedObj::SetFontSize(double A) {
    Edit([&](TXc12XFEditor& e) { e.SetFontSize(A); });
}
int32_t TXLSFormattedObj::FontSize20() const {
    // A size of 10.625 gives 212.5, which rounds to 212.
    return static_cast<int32_t>(std::nearbyint(FXF->Font()->Size * 20));
}
void TXLSFormattedObj::SetFontStyle(TXc12FontStyles A) {
    Edit([&](TXc12XFEditor& e) { e.SetFontStyle(A); });
}
void TXLSFormattedObj::SetFontSubSuperScript(TXc12SubSuperscript A) {
    Edit([&](TXc12XFEditor& e) { e.SetFontSubSuperScript(A); });
}
void TXLSFormattedObj::SetFontUnderline(TXc12Underline A) {
    Edit([&](TXc12XFEditor& e) { e.SetFontUnderline(A); });
}

// ---- The cell -------------------------------------------------------------------------------

TXLSCell* TXLSCell::Items(int32_t ACol, int32_t ARow) {
    FCol = ACol;
    FRow = ARow;
    TXLSCellItem c;
    // Rows run to 0xFFFFF inclusive (1048575), while the column limit is exclusive. The range is
    // tested first so that FindCell gets only valid positions.
    if (ACol < 0 || ACol >= MMU_MAX_COLUMNS || ARow < 0 || ARow > 0xFFFFF ||
        !FCells->FindCell(ACol, ARow, c)) {
        // Otherwise the previous cell's format would still show at the new position.
        FXF = nullptr;
        return nullptr;
    }
    // The store keeps only a format index, which is resolved through the style sheet.
    FXF = FStyles->XFs().Items(FCells->GetStyle(c));
    return this;
}

void TXLSCell::StyleChanged() {
    TXLSCellItem c;
    // Looks the cell up by position each time; if it is no longer stored, nothing is written.
    if (FXF && FCells->FindCell(FCol, FRow, c)) FCells->SetStyle(FCol, FRow, c, FXF->Index());
}

} // namespace xls
