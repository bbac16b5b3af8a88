// Formatted objects: the format properties every cell, row and column shares, each change made
// through the style sheet's cell-format editor so formats other holders share never change;
// the re-pointed cell object over the cell store and the read-only view of any cell format.
#pragma once

#include "spreadsheet/model/Xc12CellFormats5.h"

#include <cstdint>
#include <string>

namespace xls {

class TXc12DataStyleSheet;
class TXLSCellMMU;
struct TXLSCellItem;

class TXLSFormattedObj {
public:
    explicit TXLSFormattedObj(TXc12DataStyleSheet* AStyles) : FStyles(AStyles) {}
    virtual ~TXLSFormattedObj() = default;
    TXLSFormattedObj(const TXLSFormattedObj&) = delete;
    TXLSFormattedObj& operator=(const TXLSFormattedObj&) = delete;

    // The current cell format (not owned, no use held).
    TXc12XF* Style() const { return FXF; }
    // The format's position is not 0 (even when its contents equal format 0's).
    bool IsFormatted() const;
    // Points the owner at format 0 unless it already is.
    void SetDefaultFormat();
    void CopyToTFont(void*) const {}

    // Each setter runs one edit cycle: BeginEdit, one editor change, EndEdit, StyleChanged.
    TXc12CellProtections Protection() const { return FXF->Protection(); }
    void SetProtection(TXc12CellProtections A);
    TXc12HorizAlignment HorizAlignment() const { return FXF->Alignment().HorizAlignment; }
    void SetHorizAlignment(TXc12HorizAlignment A);
    TXc12VertAlignment VertAlignment() const { return FXF->Alignment().VertAlignment; }
    void SetVertAlignment(TXc12VertAlignment A);
    int32_t Indent() const { return FXF->Alignment().Indent; }
    void SetIndent(int32_t A);
    int32_t Rotation() const { return FXF->Alignment().Rotation; }
    void SetRotation(int32_t A);
    bool WrapText() const { return Option(foWrapText); }
    void SetWrapText(bool A) { SetOption(foWrapText, A); }
    bool ShrinkToFit() const { return Option(foShrinkToFit); }
    void SetShrinkToFit(bool A) { SetOption(foShrinkToFit, A); }

    TXc12IndexColor FillPatternForeColor() const { return IndexOf(FXF->Fill()->FgColor); }
    void SetFillPatternForeColor(TXc12IndexColor A);
    uint32_t FillPatternForeColorRGB() const { return RGBOf(FXF->Fill()->FgColor); }
    void SetFillPatternForeColorRGB(uint32_t A);
    TXc12IndexColor FillPatternBackColor() const { return IndexOf(FXF->Fill()->BgColor); }
    void SetFillPatternBackColor(TXc12IndexColor A);
    uint32_t FillPatternBackColorRGB() const { return RGBOf(FXF->Fill()->BgColor); }
    void SetFillPatternBackColorRGB(uint32_t A);
    uint32_t CellColorRGB() const { return FillPatternForeColorRGB(); }
    void SetCellColorRGB(uint32_t A) { SetFillPatternForeColorRGB(A); }
    TXc12FillPattern FillPatternPattern() const { return FXF->Fill()->PatternType; }
    void SetFillPatternPattern(TXc12FillPattern A);
    const std::string& NumberFormat() const { return FXF->NumFmt()->Value; }
    void SetNumberFormat(const std::string& A);

    // Border lines by side (Left, Top, Right, Bottom, Diagonal of TXc12Border::TLine).
    TXc12IndexColor BorderColor(TXc12Border::TLine L) const;
    void SetBorderColor(TXc12Border::TLine L, TXc12IndexColor A);
    uint32_t BorderColorRGB(TXc12Border::TLine L) const;
    void SetBorderColorRGB(TXc12Border::TLine L, uint32_t A);
    TXc12CellBorderStyle BorderStyle(TXc12Border::TLine L) const;
    void SetBorderStyle(TXc12Border::TLine L, TXc12CellBorderStyle A);
#define ZV_BORDER_SIDE(NAME, LINE)                                                                 \
    TXc12IndexColor Border##NAME##Color() const {                                                  \
        return BorderColor(TXc12Border::LINE);                                                     \
    }                                                                                              \
    void SetBorder##NAME##Color(TXc12IndexColor A) {                                               \
        SetBorderColor(TXc12Border::LINE, A);                                                      \
    }                                                                                              \
    uint32_t Border##NAME##ColorRGB() const {                                                      \
        return BorderColorRGB(TXc12Border::LINE);                                                  \
    }                                                                                              \
    void SetBorder##NAME##ColorRGB(uint32_t A) {                                                   \
        SetBorderColorRGB(TXc12Border::LINE, A);                                                   \
    }                                                                                              \
    TXc12CellBorderStyle Border##NAME##Style() const {                                             \
        return BorderStyle(TXc12Border::LINE);                                                     \
    }                                                                                              \
    void SetBorder##NAME##Style(TXc12CellBorderStyle A) {                                          \
        SetBorderStyle(TXc12Border::LINE, A);                                                      \
    }
    ZV_BORDER_SIDE(Top, Top)
    ZV_BORDER_SIDE(Left, Left)
    ZV_BORDER_SIDE(Right, Right)
    ZV_BORDER_SIDE(Bottom, Bottom)
    ZV_BORDER_SIDE(Diag, Diagonal)
#undef ZV_BORDER_SIDE

    const std::string& FontName() const {
        return FXF->Font()->Name;
    }
    void SetFontName(const std::string& A);
    int32_t FontFamily() const {
        return FXF->Font()->Family;
    }
    void SetFontFamily(int32_t A);
    uint32_t FontColor() const {
        return RGBOf(FXF->Font()->Color);
    }
    void SetFontColor(uint32_t A);
    const TXc12Color& FontColorXc12() const {
        return FXF->Font()->Color;
    }
    // Through the editor like every other setter: cells sharing the font keep their colour.
    void SetFontColorXc12(const TXc12Color& A);
    double FontSize() const {
        return FXF->Font()->Size;
    }
    void SetFontSize(double A);
    // Twentieths of a point, rounded half to even.
    int32_t FontSize20() const;
    void SetFontSize20(int32_t A) {
        SetFontSize(A / 20.0);
    }
    TXc12FontStyles FontStyle() const {
        return FXF->Font()->Style;
    }
    void SetFontStyle(TXc12FontStyles A);
    TXc12SubSuperscript FontSubSuperScript() const {
        return FXF->Font()->SubSuperscript;
    }
    void SetFontSubSuperScript(TXc12SubSuperscript A);
    TXc12Underline FontUnderline() const {
        return FXF->Font()->Underline;
    }
    void SetFontUnderline(TXc12Underline A);

protected:
    // Hands FXF to the owner (cell store, row header, column record) after every change.
    virtual void StyleChanged() = 0;

    TXc12DataStyleSheet* FStyles; // not owned
    TXc12XF* FXF = nullptr;       // not owned, no use held

private:
    template <class F> void Edit(F AChange);
    bool Option(TXc12AlignmentOption O) const;
    void SetOption(TXc12AlignmentOption O, bool A);
    TXc12IndexColor IndexOf(const TXc12Color& C) const;
    uint32_t RGBOf(const TXc12Color& C) const;
};

// The cell at one position of the cell store; exists only for stored cells.
class TXLSCell : public TXLSFormattedObj {
public:
    TXLSCell(TXc12DataStyleSheet* AStyles, TXLSCellMMU* ACells)
        : TXLSFormattedObj(AStyles), FCells(ACells) {}
    // Re-points the object at the cell, or gives nullptr when no cell is stored there.
    TXLSCell* Items(int32_t ACol, int32_t ARow);
    TXLSCell* operator()(int32_t ACol, int32_t ARow) { return Items(ACol, ARow); }
    TXLSCellMMU& Cells() const { return *FCells; }
    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }

protected:
    // The cell is found again in the store: a style change may have moved it.
    void StyleChanged() override;

private:
    int32_t FCol = 0, FRow = 0;
    TXLSCellMMU* FCells; // not owned
};

// A read-only view of a cell format; colours as the whole colour record.
class TXLSFormattedCell {
public:
    void SetXF(TXc12XF* AXF) { FXF = AXF; }
    TXc12XF* XF() const { return FXF; }

    TXc12CellProtections Protection() const { return FXF->Protection(); }
    TXc12HorizAlignment HorizAlignment() const { return FXF->Alignment().HorizAlignment; }
    TXc12VertAlignment VertAlignment() const { return FXF->Alignment().VertAlignment; }
    int32_t Indent() const { return FXF->Alignment().Indent; }
    int32_t Rotation() const { return FXF->Alignment().Rotation; }
    bool WrapText() const { return FXF->Alignment().Options & (1u << foWrapText); }
    bool ShrinkToFit() const { return FXF->Alignment().Options & (1u << foShrinkToFit); }
    const TXc12Color& FillPatternForeColor() const { return FXF->Fill()->FgColor; }
    const TXc12Color& FillPatternBackColor() const { return FXF->Fill()->BgColor; }
    TXc12FillPattern FillPatternPattern() const { return FXF->Fill()->PatternType; }
    const std::string& NumberFormat() const { return FXF->NumFmt()->Value; }
    const TXc12Color& BorderColor(TXc12Border::TLine L) const {
        return FXF->Border()->Lines[L].Color;
    }
    TXc12CellBorderStyle BorderStyle(TXc12Border::TLine L) const {
        return FXF->Border()->Lines[L].Style;
    }
    const TXc12Color& BorderTopColor() const { return BorderColor(TXc12Border::Top); }
    const TXc12Color& BorderLeftColor() const { return BorderColor(TXc12Border::Left); }
    const TXc12Color& BorderRightColor() const { return BorderColor(TXc12Border::Right); }
    const TXc12Color& BorderBottomColor() const { return BorderColor(TXc12Border::Bottom); }
    const TXc12Color& BorderDiagColor() const { return BorderColor(TXc12Border::Diagonal); }
    TXc12CellBorderStyle BorderTopStyle() const { return BorderStyle(TXc12Border::Top); }
    TXc12CellBorderStyle BorderLeftStyle() const { return BorderStyle(TXc12Border::Left); }
    TXc12CellBorderStyle BorderRightStyle() const { return BorderStyle(TXc12Border::Right); }
    TXc12CellBorderStyle BorderBottomStyle() const { return BorderStyle(TXc12Border::Bottom); }
    TXc12CellBorderStyle BorderDiagStyle() const { return BorderStyle(TXc12Border::Diagonal); }
    const std::string& FontName() const { return FXF->Font()->Name; }
    int32_t FontFamily() const { return FXF->Font()->Family; }
    const TXc12Color& FontColor() const { return FXF->Font()->Color; }
    double FontSize() const { return FXF->Font()->Size; }
    TXc12FontStyles FontStyle() const { return FXF->Font()->Style; }
    TXc12SubSuperscript FontSubSuperScript() const { return FXF->Font()->SubSuperscript; }
    TXc12Underline FontUnderline() const { return FXF->Font()->Underline; }

private:
    TXc12XF* FXF = nullptr; // not owned
};

} // namespace xls
