// Cell formats (XF) with alignment and protection, pointing at shared parts of the style
// sheet; differential formats (partial formats owning their parts); named cell styles and
// table styles. Cells, rows and columns hold a cell format as its position in TXc12XFs,
// and positions never move: an unused format leaves an empty slot.
#pragma once

#include "spreadsheet/model/Xc12StyleItems5.h"

#include <unordered_map>

namespace xls {

class TXc12DataStyleSheet;
class TXc12XFs;

enum TXc12HorizAlignment : std::uint8_t {
    chaGeneral,
    chaLeft,
    chaCenter,
    chaRight,
    chaFill,
    chaJustify,
    chaCenterContinuous,
    chaDistributed
};
enum TXc12VertAlignment : std::uint8_t { cvaTop, cvaCenter, cvaBottom, cvaJustify, cvaDistributed };
enum TXc12AlignmentOption : std::uint8_t { foWrapText, foShrinkToFit, foJustifyLastLine };
using TXc12AlignmentOptions = std::uint8_t; // bit n: option n
enum TXc12ReadOrder : std::uint8_t { xroContextDependent, xroLeftToRight, xroRightToLeft };
enum TXc12CellProtection : std::uint8_t { cpLocked, cpHidden };
using TXc12CellProtections = std::uint8_t; // bit n: protection n
constexpr TXc12CellProtections CellProtectionBit(TXc12CellProtection p) {
    return static_cast<TXc12CellProtections>(1u << p);
}
enum TXc12ApplyFormat : std::uint8_t {
    eafNumberFormat,
    eafFont,
    eafFill,
    eafBorder,
    eafAlignment,
    eafProtection
};
using TXc12ApplyFormats = std::uint8_t; // bit n: flag n
constexpr TXc12ApplyFormats ApplyBit(TXc12ApplyFormat f) {
    return static_cast<TXc12ApplyFormats>(1u << f);
}
enum TXc12TableStyleType : std::uint8_t {
    sttstWholeTable,
    sttstHeaderRow,
    sttstTotalRow,
    sttstFirstColumn,
    sttstLastColumn,
    sttstFirstRowStripe,
    sttstSecondRowStripe,
    sttstFirstColumnStripe,
    sttstSecondColumnStripe,
    sttstFirstHeaderCell,
    sttstLastHeaderCell,
    sttstFirstTotalCell,
    sttstLastTotalCell,
    sttstFirstSubtotalColumn,
    sttstSecondSubtotalColumn,
    sttstThirdSubtotalColumn,
    sttstFirstSubtotalRow,
    sttstSecondSubtotalRow,
    sttstThirdSubtotalRow,
    sttstBlankRow,
    sttstFirstColumnSubheading,
    sttstSecondColumnSubheading,
    sttstThirdColumnSubheading,
    sttstFirstRowSubheading,
    sttstSecondRowSubheading,
    sttstThirdRowSubheading,
    sttstPageFieldLabels,
    sttstPageFieldValues,
    sttstUnset = 255
};

struct TXc12CellAlignment {
    TXc12HorizAlignment HorizAlignment = chaGeneral;
    TXc12VertAlignment VertAlignment = cvaBottom;
    int32_t Rotation = 0;
    TXc12AlignmentOptions Options = 0;
    int32_t Indent = 0;
    int32_t RelativeIndent = 0;
    TXc12ReadOrder ReadingOrder = xroContextDependent;

    bool Equal(const TXc12CellAlignment& A) const;
    // Not rotated, and wrapped or justified / distributed.
    bool IsWrapText() const;
    // The sum of the seven values, computed from the current values every time.
    uint64_t HashKey() const;
};

class TXc12XF : public TXLSStyleObject {
public:
    const TXc12CellAlignment& Alignment() const { return FAlignment; }
    TXc12CellAlignment& AlignmentW() { return Touch(), FAlignment; }
    TXc12CellProtections Protection() const { return FProtection; }
    void SetProtection(TXc12CellProtections A) { Touch(), FProtection = A; }
    TXc12NumberFormat* NumFmt() const { return FNumFmt; }
    TXc12Font* Font() const { return FFont; }
    TXc12Fill* Fill() const { return FFill; }
    TXc12Border* Border() const { return FBorder; }
    void SetNumFmt(TXc12NumberFormat* A) { Touch(), FNumFmt = A; }
    void SetFont(TXc12Font* A) { Touch(), FFont = A; }
    void SetFill(TXc12Fill* A) { Touch(), FFill = A; }
    void SetBorder(TXc12Border* A) { Touch(), FBorder = A; }
    // The parent cell-style format; a format given itself stores none.
    TXc12XF* XF() const { return FXF; }
    void SetXF(TXc12XF* A) { Touch(), FXF = A == this ? nullptr : A; }
    TXc12ApplyFormats Apply() const { return FApply; }
    void SetApply(TXc12ApplyFormats A) { FApply = A; }
    bool QuotePrefix() const { return FQuotePrefix; }
    void SetQuotePrefix(bool A) { Touch(), FQuotePrefix = A; }
    bool PivotButton() const { return FPivotButton; }
    void SetPivotButton(bool A) { Touch(), FPivotButton = A; }
    uint16_t E97XfData1 = 0;

    bool IsDefault() const { return Index() == 0; }
    // Alignment, protection and the two flags copied; the parts and parent shared.
    void Assign(const TXc12XF& A);
    void AssignProps(const TXc12XF& A);
    // By content of alignment, protection and parts, then the two flags; parents by
    // position when both have one.
    bool Equal(const TXc12XF& A) const;
    // Agrees with Equal: equal formats have equal keys (parents and colour tints left out).
    uint64_t ContentKey() const;
    std::string CSSSelector() const { return "xf" + std::to_string(Index() + 1); }
    std::string AsCSS(const TXc12ColorTables& T = TXc12ColorTables::Defaults()) const;
    std::string BordersAsCSS(const TXc12ColorTables& T = TXc12ColorTables::Defaults()) const;
    static std::string GetCSSBorder(const TXc12BorderPr& ALine,
                                    const TXc12ColorTables& T = TXc12ColorTables::Defaults());
    bool UsesPart(const void* APart) const {
        return APart == FNumFmt || APart == FFont || APart == FFill || APart == FBorder;
    }

private:
    friend class TXc12XFs;
    void Touch();

    TXc12XFs* FList = nullptr; // the list whose lookup index must hear of changes
    TXc12CellAlignment FAlignment;
    TXc12CellProtections FProtection = CellProtectionBit(cpLocked);
    TXc12NumberFormat* FNumFmt = nullptr;
    TXc12Font* FFont = nullptr;
    TXc12Border* FBorder = nullptr;
    TXc12Fill* FFill = nullptr;
    TXc12XF* FXF = nullptr;
    TXc12ApplyFormats FApply = 0;
    bool FQuotePrefix = false;
    bool FPivotButton = false;
};

class TXc12XFs : public TXLSStyleList<TXc12XF> {
public:
    explicit TXc12XFs(TXc12DataStyleSheet* AOwner) : FOwner(AOwner) {}
    TXc12XF* DefaultXF() const { return Items(0); }
    // A new format without parts, appended.
    TXc12XF* Add();
    int32_t Add(std::unique_ptr<TXc12XF> AStyle);
    // Empties the list and adds the locked format 0 with the style sheet's default parts.
    void Clear();
    // The first empty slot or unused, unlocked format from position 1 on, or a new appended
    // format; either with the default parts and no parent.
    TXc12XF* AddOrGetFree();
    // Destroys the format and leaves its slot empty.
    void FreeAndNil(TXc12XF* AXF);
    // Deletes the last slot (format or empty).
    void DeleteLast();
    // The first format equal to AStyle in list order, or nullptr; through a content index
    // that every change to a format of the list invalidates.
    TXc12XF* Find(const TXc12XF& AStyle) const;
    // Copies of a format of another style sheet: parts reused only when they equal part 0 /
    // found by content.
    TXc12XF* CopyAndAdd(const TXc12XF& AStyle);
    TXc12XF* AddExtern(const TXc12XF& AStyle);
    // Whether any format of the list points at the part.
    bool UsesPart(const void* APart) const;
    void Invalidate() { FIndexValid = false; }

private:
    void Adopt(TXc12XF* AXF) { AXF->FList = this; }
    TXc12DataStyleSheet* FOwner;
    mutable std::unordered_multimap<uint64_t, int32_t> FIndex;
    mutable bool FIndexValid = false;
};

// A partial format: each part owned and absent (nullptr) unless given.
class TXc12DXF : public TXLSStyleObject {
public:
    std::unique_ptr<TXc12Font> Font;
    std::unique_ptr<TXc12NumberFormat> NumFmt;
    std::unique_ptr<TXc12Fill> Fill;
    std::unique_ptr<TXc12CellAlignment> Alignment;
    std::unique_ptr<TXc12Border> Border;
    TXc12CellProtections Protection = 0;

    TXc12Font* AddFont();
    TXc12NumberFormat* AddNumFmt();
    TXc12Fill* AddFill();
    TXc12CellAlignment* AddAlignment();
    TXc12Border* AddBorder();
    // Parts present in A are copied (created here when absent); others stay.
    void Assign(const TXc12DXF& A);
    // Part by part: both absent, or both present and equal; then the protection.
    bool Equal(const TXc12DXF& A) const;
};

class TXc12DXFs : public TXLSStyleList<TXc12DXF> {
public:
    explicit TXc12DXFs(TXc12DataStyleSheet* AOwner) : FOwner(AOwner) {}
    TXc12DXF* Add() { return TXLSStyleList::Add(std::make_unique<TXc12DXF>()); }
    int32_t Add(std::unique_ptr<TXc12DXF> A) { return TXLSStyleList::Add(std::move(A))->Index(); }
    void Clear() { ClearItems(); }
    TXc12DataStyleSheet* Owner() const { return FOwner; }

private:
    TXc12DataStyleSheet* FOwner;
};

class TXc12CellStyle : public TXLSStyleObject {
public:
    int32_t BuiltInId = 0;
    bool CustomBuiltIn = false;
    bool Hidden = false;
    int32_t Level = 0;
    std::string Name;
    TXc12XF* XF = nullptr; // in the cell-style format list; not owned

    bool Equal(const TXc12CellStyle& A) const;
    void Assign(const TXc12CellStyle& A);
};

class TXc12CellStyles : public TXLSStyleList<TXc12CellStyle> {
public:
    TXc12CellStyles() { Clear(); }
    TXc12CellStyle* Add() { return TXLSStyleList::Add(std::make_unique<TXc12CellStyle>()); }
    // Empties the list and adds the locked "Normal" (built-in id 0).
    void Clear();
    // By name, ignoring the case of ASCII letters only.
    TXc12CellStyle* Find(std::string_view AName) const;
    TXc12CellStyle* AddOrGet(std::string_view AName);
};

struct TXc12TableStyleElement {
    TXc12TableStyleType Type_ = sttstUnset;
    int32_t Size = 1;
    TXc12DXF* DXF = nullptr; // not owned

    void Clear() { *this = TXc12TableStyleElement{}; }
    // The differential formats by content (both absent, or equal).
    bool Equal(const TXc12TableStyleElement& A) const;
    void Assign(const TXc12TableStyleElement& A) { *this = A; }
};

class TXc12TableStyle : public TXLSStyleObject {
public:
    std::string Name;
    bool Pivot = true;
    bool Table = true;
    std::vector<TXc12TableStyleElement> TableStyleElements;

    TXc12TableStyleElement* AddElement() { return &TableStyleElements.emplace_back(); }
    void Clear();
    bool Equal(const TXc12TableStyle& A) const;
    void Assign(const TXc12TableStyle& A);
};

class TXc12TableStyles : public TXLSStyleList<TXc12TableStyle> {
public:
    TXc12TableStyle* Add() { return TXLSStyleList::Add(std::make_unique<TXc12TableStyle>()); }
    void Clear() {
        ClearItems();
        DefaultTableStyle.clear();
        DefaultPivotStyle.clear();
    }
    std::string DefaultTableStyle;
    std::string DefaultPivotStyle;
};

} // namespace xls
