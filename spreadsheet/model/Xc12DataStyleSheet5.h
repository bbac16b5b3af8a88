// The workbook's style sheet: every list of style items, the workbook's palette and theme
// colours, the defaults, colour fix-up after reading and compaction before writing; and the
// cell-format editor through which a cell's format is changed without touching the format
// other cells share.
#pragma once

#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12SheetExtensions5.h"

#include <functional>

namespace xls {

class TXLSErrorManager;
class TXc12DataStyleSheet;

class TXc12XFEditor {
public:
    explicit TXc12XFEditor(TXc12DataStyleSheet* AStyles);
    ~TXc12XFEditor();

    // ---- Uses: a format's use counts once for it and once for each of its four parts.
    void UseStyle(int32_t AIndex);
    void UseStyle(TXc12XF* AXF);
    void UseDefault() { UseStyle(0); }
    void UseStyleStyle(int32_t AIndex);
    void FreeStyle(TXc12XF* AXF);
    void FreeStyle(int32_t AIndex);
    void DecStyle(int32_t AIndex) { FreeStyle(AIndex); }
    void UseFont(TXc12Font* AFont) { AFont->IncRef(); }
    void UseFonts(const TXc12DynFontRunArray& AFonts);
    // The list's first font equal to AFont with one use more; font 0 (no use) when none is.
    TXc12Font* UseRequiredFont(const TXc12Font& AFont);
    // One use less; an unlocked font at 0 uses that no cell format points at is deleted.
    void FreeFont(TXc12Font* AFont);
    void FreeFonts(const TXc12DynFontRunArray& AFonts);
    void FreeFonts(const TXc12FontRun* AFonts, int32_t ACount);

    // ---- Editing: BeginEdit, setters, EndEdit; the caller then moves its uses to the result.
    void BeginEdit(TXc12XF* AXF);
    // An existing equal format, or a new one; changes no count.
    TXc12XF* EndEdit();
    // Every 25th call removes unused items.
    void CompactStyles();
    void LockAll();

    void SetFontName(const std::string& A);
    void SetFontCharset(std::uint8_t A);
    void SetFontFamily(int32_t A);
    void SetFontColorRGB(uint32_t A);
    void SetFontColor(const TXc12Color& A);
    void SetFontSize(double A);
    void SetFontStyle(TXc12FontStyles A);
    void SetFontSubSuperScript(TXc12SubSuperscript A);
    void SetFontUnderline(TXc12Underline A);
    void SetFillColor(const TXc12Color& A);
    void SetFillBgColor(const TXc12Color& A);
    void SetFillColorRGB(uint32_t A);
    void SetFillBgColorRGB(uint32_t A);
    void SetFillPattern(TXc12FillPattern A);
    // Ignored when blank; stored untrimmed.
    void SetNumberFormat(const std::string& A);
    void SetBorderColor(TXc12Border::TLine L, const TXc12Color& A);
    void SetBorderColorRGB(TXc12Border::TLine L, uint32_t A);
    void SetBorderStyle(TXc12Border::TLine L, TXc12CellBorderStyle A);
    void SetBorderLeftColor(const TXc12Color& A) { SetBorderColor(TXc12Border::Left, A); }
    void SetBorderLeftColorRGB(uint32_t A) { SetBorderColorRGB(TXc12Border::Left, A); }
    void SetBorderLeftStyle(TXc12CellBorderStyle A) { SetBorderStyle(TXc12Border::Left, A); }
    void SetBorderTopColor(const TXc12Color& A) { SetBorderColor(TXc12Border::Top, A); }
    void SetBorderTopColorRGB(uint32_t A) { SetBorderColorRGB(TXc12Border::Top, A); }
    void SetBorderTopStyle(TXc12CellBorderStyle A) { SetBorderStyle(TXc12Border::Top, A); }
    void SetBorderRightColor(const TXc12Color& A) { SetBorderColor(TXc12Border::Right, A); }
    void SetBorderRightColorRGB(uint32_t A) { SetBorderColorRGB(TXc12Border::Right, A); }
    void SetBorderRightStyle(TXc12CellBorderStyle A) { SetBorderStyle(TXc12Border::Right, A); }
    void SetBorderBottomColor(const TXc12Color& A) { SetBorderColor(TXc12Border::Bottom, A); }
    void SetBorderBottomColorRGB(uint32_t A) { SetBorderColorRGB(TXc12Border::Bottom, A); }
    void SetBorderBottomStyle(TXc12CellBorderStyle A) { SetBorderStyle(TXc12Border::Bottom, A); }
    void SetBorderDiagColor(const TXc12Color& A) { SetBorderColor(TXc12Border::Diagonal, A); }
    void SetBorderDiagColorRGB(uint32_t A) { SetBorderColorRGB(TXc12Border::Diagonal, A); }
    void SetBorderDiagStyle(TXc12CellBorderStyle A) { SetBorderStyle(TXc12Border::Diagonal, A); }
    void SetProtectionLocked(bool A) { SetProtection(cpLocked, A); }
    void SetProtectionHidden(bool A) { SetProtection(cpHidden, A); }
    void SetAlignHoriz(TXc12HorizAlignment A);
    void SetAlignVert(TXc12VertAlignment A);
    void SetAlignRotation(int32_t A);
    void SetAlignOptions(TXc12AlignmentOptions A);
    void SetAlignIndent(int32_t A);
    void SetAlignRelIndent(int32_t A);
    void SetAlignReadingOrder(TXc12ReadOrder A);

    int32_t CompactCount() const { return FCompactCount; }

private:
    friend class TXc12DataStyleSheet;
    void SetProtection(TXc12CellProtection P, bool A);
    void FillChanging(bool differs);
    template <class V> void Align(V TXc12CellAlignment::*M, V A);
    void Compact();

    TXc12DataStyleSheet* FStyles;
    std::unique_ptr<TXc12XF> FXF; // the private copy being edited
    std::unique_ptr<TXc12NumberFormat> FNumFmt;
    std::unique_ptr<TXc12Font> FFont;
    std::unique_ptr<TXc12Fill> FFill;
    std::unique_ptr<TXc12Border> FBorder;
    TXc12XF* FOrigXF = nullptr;
    bool FProtectChanged = false, FAlignChanged = false, FNumFmtChanged = false;
    bool FFontChanged = false, FFillChanged = false, FBorderChanged = false;
    int32_t FCompactCount = 0;
};

class TXc12DataStyleSheet : public TXc12Data {
public:
    TXc12DataStyleSheet();
    ~TXc12DataStyleSheet() override;

    TXc12XFs& XFs() const { return *FXFs; }
    TXc12DXFs& DXFs() const { return *FDXFs; }
    TXc12XFs& StyleXFs() const { return *FStyleXFs; }
    TXc12NumberFormats& NumFmts() const { return *FNumFmts; }
    TXc12Fonts& Fonts() const { return *FFonts; }
    TXc12Fills& Fills() const { return *FFills; }
    TXc12Borders& Borders() const { return *FBorders; }
    TXc12CellStyles& Styles() const { return *FStyles; }
    TXc12TableStyles& TableStyles() const { return *FTableStyles; }
    TXc12ColorObjs& MruColors() const { return *FMruColors; }
    TXc12IndexColorObjs& InxColors() const { return *FInxColors; }
    TXc12XFEditor& XFEditor() const { return *FXFEditor; }
    // This workbook's palette and theme colours; reading a workbook changes only its own.
    TXc12ColorTables& Colors() { return FColors; }
    const TXc12ColorTables& Colors() const { return FColors; }

    std::function<void(int32_t& APPIX, int32_t& APPIY)> OnPixelsPerInch;
    // The style part's extension list as read (slicer and timeline styles with their own
    // differential formats).
    TXc12SheetExtensions Extensions;

    // Every list back to its built-in items; part lists before the cell formats.
    void Clear();
    void SetXFDefaultValues(TXc12XF& AXF) const;
    void PixelsPerInchXY(int32_t& APPIX, int32_t& APPIY) const;
    // Indexed colours take this workbook's palette values. An index beyond the palette is
    // reported (as an XML read warning when AErrors is given) and keeps its default value;
    // returns how many there were.
    int AfterRead(TXLSErrorManager* AErrors = nullptr);
    // Compacts, then renumbers every list so positions are the ids the writer uses.
    void BeforeWrite();
    int32_t StdFontWidth() const { return FFonts->StdFontWidth; }
    int32_t StdFontHeight() const { return FFonts->StdFontHeight; }
    // Whether a cell format or cell-style format points at the part.
    bool PartInUse(const void* APart) const;

private:
    std::unique_ptr<TXc12XFs> FXFs;
    std::unique_ptr<TXc12DXFs> FDXFs;
    std::unique_ptr<TXc12XFs> FStyleXFs;
    std::unique_ptr<TXc12NumberFormats> FNumFmts;
    std::unique_ptr<TXc12Fonts> FFonts;
    std::unique_ptr<TXc12Fills> FFills;
    std::unique_ptr<TXc12Borders> FBorders;
    std::unique_ptr<TXc12CellStyles> FStyles;
    std::unique_ptr<TXc12TableStyles> FTableStyles;
    std::unique_ptr<TXc12ColorObjs> FMruColors;
    std::unique_ptr<TXc12IndexColorObjs> FInxColors;
    std::unique_ptr<TXc12XFEditor> FXFEditor;
    TXc12ColorTables FColors = TXc12ColorTables::Defaults();
};

} // namespace xls
