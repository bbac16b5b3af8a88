// A rectangular area of a worksheet formatted in one statement: every write of a format
// property runs the range's own formatting command in merge mode over the area, storing blank
// cells at empty positions.
#pragma once

#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/model/XLSCellAreas5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xls {

class TXc12Manager;
class TXLSWorksheet;

enum TXLSRangeType : std::uint8_t { xrtCell, xrtColumn, xrtRow, xrtArea };

class TXLSRange : public TCellAreaImpl {
public:
    TXLSRange(TXc12Manager* AManager, TXLSWorksheet* ASheet);
    ~TXLSRange() override;

    // Raises "Range is outside sheet limits" for an area wholly outside the sheet; clips and
    // orders the corners.
    TXLSRange& Items(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // An area reference ("A1:C3", "B:D", "2:5"); one that does not parse raises
    // "Range is outside sheet limits" and keeps the previous corners.
    TXLSRange& ItemsRef(std::string_view ARef);
    TXLSRangeType RangeType() const { return FRangeType; }
    TXLSCmdFormat& CmdFormat() { return *FCmdFormat; }

    // Write-only format properties: BeginEdit, one change, Apply over the area.
    void SetProtection(TXc12CellProtections A);
    void SetHorizAlignment(TXc12HorizAlignment A);
    void SetVertAlignment(TXc12VertAlignment A);
    void SetIndent(int32_t A);
    void SetRotation(int32_t A);
    void SetWrapText(bool A);
    void SetShrinkToFit(bool A);
    void SetFillPatternForeColor(uint32_t ARGB);
    void SetFillPatternBackColor(uint32_t ARGB);
    void SetFillPatternPattern(TXc12FillPattern A);
    void SetNumberFormat(const std::string& A);
    // One side (top, left, right, bottom, both diagonals, inside lines) in a colour or style.
    void SetBorderColor(TCmdBorderSide ASide, uint32_t ARGB);
    void SetBorderStyle(TCmdBorderSide ASide, TXc12CellBorderStyle A);
    void SetBorderTopColor(uint32_t A) { SetBorderColor(cbsTop, A); }
    void SetBorderLeftColor(uint32_t A) { SetBorderColor(cbsLeft, A); }
    void SetBorderRightColor(uint32_t A) { SetBorderColor(cbsRight, A); }
    void SetBorderBottomColor(uint32_t A) { SetBorderColor(cbsBottom, A); }
    void SetBorderDiagColor(uint32_t A) { SetBorderColor(cbsDiagLeft, A); }
    void SetBorderInsideVertColor(uint32_t A) { SetBorderColor(cbsInsideVert, A); }
    void SetBorderInsideHorizColor(uint32_t A) { SetBorderColor(cbsInsideHoriz, A); }
    void SetBorderTopStyle(TXc12CellBorderStyle A) { SetBorderStyle(cbsTop, A); }
    void SetBorderLeftStyle(TXc12CellBorderStyle A) { SetBorderStyle(cbsLeft, A); }
    void SetBorderRightStyle(TXc12CellBorderStyle A) { SetBorderStyle(cbsRight, A); }
    void SetBorderBottomStyle(TXc12CellBorderStyle A) { SetBorderStyle(cbsBottom, A); }
    void SetBorderDiagStyle(TXc12CellBorderStyle A) { SetBorderStyle(cbsDiagLeft, A); }
    void SetBorderInsideVertStyle(TXc12CellBorderStyle A) { SetBorderStyle(cbsInsideVert, A); }
    void SetBorderInsideHorizStyle(TXc12CellBorderStyle A) { SetBorderStyle(cbsInsideHoriz, A); }
    void SetBorderOutlineColor(uint32_t ARGB);
    void SetBorderOutlineStyle(TXc12CellBorderStyle A);
    void SetFontName(const std::string& A);
    void SetFontFamily(int32_t) {}
    void SetFontColor(uint32_t ARGB);
    void SetFontSize(double A);
    void SetFontSize20(int32_t A) { SetFontSize(A / 20.0); }
    void SetFontStyle(TXc12FontStyles A);
    void SetFontSubSuperScript(TXc12SubSuperscript A);
    void SetFontUnderline(TXc12Underline A);

private:
    template <class F> void Change(F AChange);
    void SetType();
    void Sides(TCmdBorderSide ASide);

    TXLSRangeType FRangeType = xrtCell;
    TXLSWorksheet* FSheet; // not owned
    std::unique_ptr<TXLSCmdFormat> FCmdFormat;
};

} // namespace xls
