// Ranges: one formatting command per area write.
#include "spreadsheet/api/XLSRange5.h"

#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Utils5.h"

namespace xls {

namespace {
// Zero-based index of the sheet's last column: 0x3FFF is 16383, so a row has 16384 columns. The
// row limit below works the same way, 0xFFFFF being 1048575.
constexpr int32_t kMaxCol = 0x3FFF;
constexpr int32_t kMaxRow = 0xFFFFF;
} // namespace

TXLSRange::TXLSRange(TXc12Manager* AManager, TXLSWorksheet* ASheet)
    : FSheet(ASheet), FCmdFormat(std::make_unique<TXLSCmdFormat>(AManager)) {}

TXLSRange::~TXLSRange() = default;

// The single cell is tested first because it also satisfies both later tests. A type describes the
// area's shape, not whole sheet columns or rows: B2:B9 has equal columns and gives xrtColumn,
// B2:F2 gives xrtRow.
void TXLSRange::SetType() {
    bool oneCol = GetCol1() == GetCol2(), oneRow = GetRow1() == GetRow2();
    FRangeType = oneCol && oneRow ? xrtCell : oneCol ? xrtColumn : oneRow ? xrtRow : xrtArea;
}

TXLSRange& TXLSRange::Items(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    // Raised before any corner is stored, so after a failure the range still holds its previous
    // area and type.
    if (ACol1 > kMaxCol || ARow1 > kMaxRow || ACol2 < 0 || ARow2 < 0)
        throw EXLSError("Range is outside sheet limits");
    // Clipping keeps the part of the area that lies on the sheet: columns -2 to 20000 become 0 to
    // 16383.
    ACol1 = std::max(ACol1, 0);
    ARow1 = std::max(ARow1, 0);
    ACol2 = std::min(ACol2, kMaxCol);
    ARow2 = std::min(ARow2, kMaxRow);
    // Each axis is ordered on its own, so corners (5, 9) and (2, 3) are stored as (2, 3) and (5,
    // 9).
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    SetCol1(ACol1);
    SetRow1(ARow1);
    SetCol2(ACol2);
    SetRow2(ARow2);
    // Must follow the four setters, since SetType reads the corners back through the getters.
    SetType();
    return *this;
}

TXLSRange& TXLSRange::ItemsRef(std::string_view ARef) {
    int32_t c1, r1, c2, r2;
    // The four locals have no value until the parse succeeds, so they reach Items after this test.
    // Items then applies its own limits and clipping.
    if (!AreaStrToColRow(ARef, c1, r1, c2, r2)) throw EXLSError("Range is outside sheet limits");
    return Items(c1, r1, c2, r2);
}

// Common path of the format setters: the change must fall between BeginEdit, which ties the
// command to the sheet, and Apply, which writes it over the current corners. Each setter call is a
// complete pass over the area, so five properties cost five passes. The template can stay in this
// file because it is private and its callers are all here.
template <class F> void TXLSRange::Change(F AChange) {
    FCmdFormat->BeginEdit(FSheet);
    AChange(*FCmdFormat);
    FCmdFormat->Apply(GetCol1(), GetRow1(), GetCol2(), GetRow2());
}

void TXLSRange::SetProtection(TXc12CellProtections A) {
    // A is a bit mask, so both bits are tested separately and can be set in the same pass.
    Change([&](TXLSCmdFormat& c) {
        if (A & CellProtectionBit(cpLocked)) c.Protection().SetLocked(true);
        if (A & CellProtectionBit(cpHidden)) c.Protection().SetHidden(true);
    });
}
void TXLSRange::SetHorizAlignment(TXc12HorizAlignment A) {
    Change([&](TXLSCmdFormat& c) { c.Alignment().SetHorizontal(A); });
}
void TXLSRange::SetVertAlignment(TXc12VertAlignment A) {
    Change([&](TXLSCmdFormat& c) { c.Alignment().SetVertical(A); });
}
void TXLSRange::SetIndent(int32_t A) {
    Change([&](TXLSCmdFormat& c) { c.Alignment().SetIndent(A); });
}
void TXLSRange::SetRotation(int32_t A) {
    Change([&](TXLSCmdFormat& c) { c.Alignment().SetRotation(A); });
}
void TXLSRange::SetWrapText(bool A) {
    Change([&](TXLSCmdFormat& c) { c.Alignment().SetWrapText(A); });
}
void TXLSRange::SetShrinkToFit(bool A) {
    Change([&](TXLSCmdFormat& c) { c.Alignment().SetShrinkToFit(A); });
}
void TXLSRange::SetFillPatternForeColor(uint32_t ARGB) {
    Change([&](TXLSCmdFormat& c) { c.Fill().BackgroundColor().SetRGB(ARGB); });
}
void TXLSRange::SetFillPatternBackColor(uint32_t ARGB) {
    Change([&](TXLSCmdFormat& c) { c.Fill().PatternColor().SetRGB(ARGB); });
}
void TXLSRange::SetFillPatternPattern(TXc12FillPattern A) {
    Change([&](TXLSCmdFormat& c) { c.Fill().SetPatternStyle(A); });
}
void TXLSRange::SetNumberFormat(const std::string& A) {
    Change([&](TXLSCmdFormat& c) { c.Number().SetFormat(A); });
}

// Works on FCmdFormat directly, the same object Change hands to its callback, so call it from
// inside a Change. Either diagonal switches on both, which is why SetBorderDiagColor and
// SetBorderDiagStyle can pass just cbsDiagLeft.
void TXLSRange::Sides(TCmdBorderSide ASide) {
    TXLSCmdFormatBorder& b = FCmdFormat->Border();
    if (ASide == cbsDiagLeft || ASide == cbsDiagRight) {
        b.SetSide(cbsDiagLeft, true);
        b.SetSide(cbsDiagRight, true);
    } else {
        b.SetSide(ASide, true);
    }
}
void TXLSRange::SetBorderColor(TCmdBorderSide ASide, uint32_t ARGB) {
    Change([&](TXLSCmdFormat& c) {
        c.Border().Color().SetRGB(ARGB);
        Sides(ASide);
    });
}
void TXLSRange::SetBorderStyle(TCmdBorderSide ASide, TXc12CellBorderStyle A) {
    Change([&](TXLSCmdFormat& c) {
        c.Border().SetStyle(A);
        Sides(ASide);
    });
}
void TXLSRange::SetBorderOutlineColor(uint32_t ARGB) {
    Change([&](TXLSCmdFormat& c) {
        c.Border().Color().SetRGB(ARGB);
        // The outline is chosen with a preset for the area instead of through Sides, which handles
        // one named side at a time.
        c.Border().Preset(cbspOutline);
    });
}
void TXLSRange::SetBorderOutlineStyle(TXc12CellBorderStyle A) {
    Change([&](TXLSCmdFormat& c) {
        c.Border().SetStyle(A);
        c.Border().Preset(cbspOutline);
    });
}

void TXLSRange::SetFontName(const std::string& A) {
    Change([&](TXLSCmdFormat& c) { c.Font().SetName(A); });
}
void TXLSRange::SetFontColor(uint32_t ARGB) {
    Change([&](TXLSCmdFormat& c) { c.Font().Color().SetRGB(ARGB); });
}
// SetFontSize20 also ends here after dividing by 20, so its 220 arrives as 11.0.
void TXLSRange::SetFontSize(double A) {
    Change([&](TXLSCmdFormat& c) { c.Font().SetSize(A); });
}
void TXLSRange::SetFontStyle(TXc12FontStyles A) {
    Change([&](TXLSCmdFormat& c) { c.Font().SetStyle(A); });
}
void TXLSRange::SetFontSubSuperScript(TXc12SubSuperscript A) {
    Change([&](TXLSCmdFormat& c) { c.Font().SetSubSuperscript(A); });
}
void TXLSRange::SetFontUnderline(TXc12Underline A) {
    Change([&](TXLSCmdFormat& c) { c.Font().SetUnderline(A); });
}

} // namespace xls
