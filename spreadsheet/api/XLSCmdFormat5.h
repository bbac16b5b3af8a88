// The reusable formatting command: bound to a worksheet with BeginEdit, given only the format
// properties to change on its six parts (alignment, number format, font, fill, border,
// protection), each part remembering which properties were set, then applied to a cell, an
// area, whole columns, whole rows, the sheet or the selected areas. Applying merges the set
// properties into each target's format (or replaces it) and finds or adds the resulting
// cell format in the style sheet.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/model/XLSCmdFormatValues5.h"
#include "spreadsheet/model/Xc12CellFormats5.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;
class TXLSCellMMU;
class TXLSRows;
class TIndexObject;
class TXLSEventCell;
class TCellAreas;
class TXLSCmdFormat;
struct TXLSCellItem;

enum TXLSCmdFormatMode : std::uint8_t { xcfmMerge, xcfmReplace };
enum TCmdFmtObject : std::uint8_t {
    cfoXFAlignment,
    cfoXFProtection,
    cfoNumFmt,
    cfoFill,
    cfoFont,
    cfoBorder
};
enum TCmdFmtXFProp : std::uint8_t {
    cfxfAlignHoriz,
    cfxfAlignVert,
    cfxfIndent,
    cfxfJustifyDist,
    cfxfWrapText,
    cfxfShrinkToFit,
    cfxfMergeCells,
    cfxfRotation,
    cfxfTextDirection
};
enum TCmdFmtFontProp : std::uint8_t {
    cffpName,
    cffpSize,
    cffpColor,
    cffpStyle,
    cffpUnderline,
    cffpSubSuperscript,
    cffpCharset
};
enum TCmdFmtFillProp : std::uint8_t { cfipBgColor, cfipPatColor, cfipPattern };
enum TCmdTriState : std::uint8_t { ctsTrue, ctsFalse, ctsUnassigned };
enum TCmdBorderSide : std::uint8_t {
    cbsTop,
    cbsLeft,
    cbsRight,
    cbsBottom,
    cbsInsideHoriz,
    cbsInsideVert,
    cbsDiagLeft,
    cbsDiagRight
};
// Bit i for side i: Top 1, Left 2, Right 4, Bottom 8, InsideHoriz 16, InsideVert 32,
// DiagLeft 64, DiagRight 128.
using TCmdBorderSides = std::uint8_t;
constexpr TCmdBorderSides SideBit(TCmdBorderSide S) {
    return static_cast<TCmdBorderSides>(1u << S);
}
enum TCmdBorderSidePreset : std::uint8_t {
    cbspNone,
    cbspOutline,
    cbspInside,
    cbspOutlineAndInside
};
enum TXLSNumFmtFractions : std::uint8_t {
    xnffNone,
    xnffOneDigit,
    xnffTwoDigits,
    xnffThreeDigits,
    xnffAsHalves,
    xnffAsQuarters,
    xnffAsEights,
    xnffAsSixtheenths,
    xnffAsTenths,
    xnffAsHundredths
};

// A colour of a part (not owned), with a change event.
class TXLSCmdFormatColor {
public:
    TXLSCmdFormatColor(TXc12Color* AColor, const TXc12ColorTables* ATables)
        : FColor(AColor), FTables(ATables) {}
    std::function<void()> FChanged;

    // Automatic; no change event.
    void Clear();
    const TXc12Color& Color() const { return *FColor; }
    void SetColor(const TXc12Color& A);
    // 0x00RRGGBB; automatic reads as black.
    uint32_t RGB() const;
    void SetRGB(uint32_t A);
    // 0x00BBGGRR.
    uint32_t TColor() const;
    void SetTColor(uint32_t A);
    // The palette index of an indexed colour, xcAutomatic for any other kind.
    TXc12IndexColor IndexColor() const;
    void SetIndexColor(TXc12IndexColor A);
    // Theme slot 0..9 (light 1, dark 1, light 2, dark 2, accents 1-6), tint step 0..5.
    void ExcelSwatch(int32_t AColor, int32_t ATint);
    void SetTheme(TXc12ClrSchemeColor AScheme, double AValue);

private:
    void Changed() {
        if (FChanged) FChanged();
    }
    TXc12Color* FColor;              // not owned
    const TXc12ColorTables* FTables; // not owned
};

class TXLSCmdFormatAlignment {
public:
    explicit TXLSCmdFormatAlignment(TXLSCmdFormat* AOwner) : FOwner(AOwner) {}
    void Clear();
    bool Assigned(TCmdFmtXFProp P) const { return FAssigneds[P]; }
    TXc12HorizAlignment Horizontal() const { return FAlign.HorizAlignment; }
    void SetHorizontal(TXc12HorizAlignment A);
    TXc12VertAlignment Vertical() const { return FAlign.VertAlignment; }
    void SetVertical(TXc12VertAlignment A);
    int32_t Indent() const { return FAlign.Indent; }
    // A negative value is ignored.
    void SetIndent(int32_t A);
    bool JustifyDistributed() const { return Has(foJustifyLastLine); }
    void SetJustifyDistributed(bool A) { SetOption(foJustifyLastLine, cfxfJustifyDist, A); }
    // Stored as the file has it: 0..180 (90 + degrees downwards) or 255 (stacked).
    int32_t Rotation() const { return FAlign.Rotation; }
    // Accepts -90..180 and 255 (others are cut to -90..180); a negative angle t is stored
    // as 90 - t.
    void SetRotation(int32_t A);
    bool WrapText() const { return Has(foWrapText); }
    void SetWrapText(bool A) { SetOption(foWrapText, cfxfWrapText, A); }
    bool ShrinkToFit() const { return Has(foShrinkToFit); }
    void SetShrinkToFit(bool A) { SetOption(foShrinkToFit, cfxfShrinkToFit, A); }
    // Stored and marked only: applying never merges cells.
    bool MergeCells() const { return FMergeCells; }
    void SetMergeCells(bool A);
    TXc12ReadOrder TextDirection() const { return FAlign.ReadingOrder; }
    void SetTextDirection(TXc12ReadOrder A);
    const TXc12CellAlignment& Values() const { return FAlign; }

private:
    friend class TXLSCmdFormat;
    bool Has(TXc12AlignmentOption O) const { return FAlign.Options & (1u << O); }
    void SetOption(TXc12AlignmentOption O, TCmdFmtXFProp P, bool A);
    void Mark(TCmdFmtXFProp P);

    TXLSCmdFormat* FOwner; // not owned
    TXc12CellAlignment FAlign;
    bool FMergeCells = false;
    std::array<bool, 9> FAssigneds{};
};

class TXLSCmdFormatNumber {
public:
    static constexpr uint32_t NoNegativeColor = 0x20000000;
    explicit TXLSCmdFormatNumber(TXLSCmdFormat* AOwner) : FOwner(AOwner) {}
    void Clear();
    bool Assigned() const { return FAssigned; }
    const std::string& Format() const { return FFormat; }
    // A code blank after trimming is ignored.
    void SetFormat(const std::string& A);

    int32_t Decimals() const { return FDecimals; }
    void SetDecimals(int32_t A);
    bool Thousands() const { return FThousands; }
    void SetThousands(bool A);
    // 0x00RRGGBB of the table of named colours, or NoNegativeColor; another value raises
    // "Invalid negative color" and changes nothing.
    uint32_t NegativeColor() const { return FNegColor; }
    void SetNegativeColor(uint32_t A);
    bool NegativeColorShowSign() const { return FNegColorSign; }
    void SetNegativeColorShowSign(bool A);
    // Negative: no currency; otherwise the symbol and its place come from FormatSettings.
    int32_t CurrencySymbolLCID() const { return FCurrencyLCID; }
    void SetCurrencySymbolLCID(int32_t A);
    bool Percentage() const { return FPercentage; }
    void SetPercentage(bool A);
    TXLSNumFmtFractions Fractions() const { return FFractions; }
    void SetFractions(TXLSNumFmtFractions A);
    bool Scientific() const { return FScientific; }
    void SetScientific(bool A);
    // The user's settings the currency symbol is taken from (not owned).
    const rtl::TFormatSettings* FormatSettings = &rtl::TFormatSettings::User();

private:
    void Build();

    TXLSCmdFormat* FOwner; // not owned
    std::string FFormat;
    int32_t FDecimals = 0;
    bool FThousands = false;
    uint32_t FNegColor = NoNegativeColor;
    bool FNegColorSign = false;
    int32_t FCurrencyLCID = -1;
    bool FPercentage = false;
    TXLSNumFmtFractions FFractions = xnffNone;
    bool FScientific = false;
    bool FAssigned = false;
};

class TXLSCmdFormatFill {
public:
    TXLSCmdFormatFill(TXLSCmdFormat* AOwner, const TXc12ColorTables* ATables);
    void Clear();
    bool Assigned(TCmdFmtFillProp P) const { return FAssigneds[P]; }
    // The foreground colour (the colour of a solid fill); a change makes an empty pattern solid.
    TXLSCmdFormatColor& BackgroundColor() { return FBgColor; }
    // The pattern's background colour; a change marks all three fill properties.
    TXLSCmdFormatColor& PatternColor() { return FPatColor; }
    TXc12FillPattern PatternStyle() const { return FFill.PatternType; }
    void SetPatternStyle(TXc12FillPattern A);
    bool NoColor() const { return FNoColor; }
    void SetNoColor(bool A);
    const TXc12Fill& Values() const { return FFill; }

private:
    friend class TXLSCmdFormat;
    void Mark(TCmdFmtFillProp P);

    TXLSCmdFormat* FOwner; // not owned
    TXc12Fill FFill;
    TXLSCmdFormatColor FBgColor, FPatColor;
    bool FNoColor = false;
    std::array<bool, 3> FAssigneds{};
};

class TXLSCmdFormatFont {
public:
    TXLSCmdFormatFont(TXLSCmdFormat* AOwner, const TXc12ColorTables* ATables);
    void Clear();
    void SetDefault();
    void ClearAssigned();
    bool Assigned(TCmdFmtFontProp P) const { return FAssigneds[P]; }
    const std::string& Name() const { return FFont.Name; }
    // Trimmed; a name blank after trimming is ignored.
    void SetName(const std::string& A);
    double Size() const { return FFont.Size; }
    void SetSize(double A);
    TXLSCmdFormatColor& Color() { return FColor; }
    TXc12FontStyles Style() const { return FFont.Style; }
    void SetStyle(TXc12FontStyles A);
    bool Bold() const { return FFont.Has(xfsBold); }
    void SetBold(bool A) { SetStyleBit(xfsBold, A); }
    bool Italic() const { return FFont.Has(xfsItalic); }
    void SetItalic(bool A) { SetStyleBit(xfsItalic, A); }
    TXc12Underline Underline() const { return FFont.Underline; }
    void SetUnderline(TXc12Underline A);
    TXc12SubSuperscript SubSuperscript() const { return FFont.SubSuperscript; }
    void SetSubSuperscript(TXc12SubSuperscript A);
    int32_t Charset() const { return FFont.Charset; }
    void SetCharset(int32_t A);
    // Marks what differs from the default font (underline always); the font becomes AFont.
    void Assign(const TXc12Font& AFont);
    const TXc12Font& Values() const { return FFont; }
    // The font into a GUI font: fonts of the model have no GUI form here, so nothing happens
    // (as TXLSFormattedObj::CopyToTFont).
    void CopyToTFont(void*) const {}

private:
    friend class TXLSCmdFormat;
    void SetStyleBit(TXc12FontStyle S, bool A);
    void Mark(TCmdFmtFontProp P);

    TXLSCmdFormat* FOwner; // not owned
    TXc12Font FFont;
    TXLSCmdFormatColor FColor;
    std::array<bool, 7> FAssigneds{};
};

class TXLSCmdFormatBorder {
public:
    TXLSCmdFormatBorder(TXLSCmdFormat* AOwner, const TXc12ColorTables* ATables);
    void Clear();
    // The colour and line style the next SetSide takes.
    TXLSCmdFormatColor& Color() { return FCmdColor; }
    TXc12CellBorderStyle Style() const { return FStyle; }
    void SetStyle(TXc12CellBorderStyle A) { FStyle = A; }
    void SetSide(TCmdBorderSide AIndex, bool AValue);
    bool Side(TCmdBorderSide AIndex) const { return FSides[AIndex] == ctsTrue; }
    TCmdTriState SideState(TCmdBorderSide AIndex) const { return FSides[AIndex]; }
    const TXc12BorderPr& SideLine(TCmdBorderSide AIndex) const { return FBorders[AIndex]; }
    void Preset(TCmdBorderSidePreset ASides);
    // The sides set to True.
    TCmdBorderSides TrueSides() const;

private:
    friend class TXLSCmdFormat;
    TXLSCmdFormat* FOwner; // not owned
    TXc12CellBorderStyle FStyle = cbsNone;
    TXc12Color FColor;
    std::array<TXc12BorderPr, 8> FBorders;
    std::array<TCmdTriState, 8> FSides;
    TXLSCmdFormatColor FCmdColor;
};

class TXLSCmdFormatProtection {
public:
    explicit TXLSCmdFormatProtection(TXLSCmdFormat* AOwner) : FOwner(AOwner) {}
    void Clear();
    // True unless set to False.
    bool Locked() const { return FAssignLocked != ctsFalse; }
    void SetLocked(bool A);
    // True only when set to True.
    bool Hidden() const { return FAssignHidden == ctsTrue; }
    void SetHidden(bool A);
    TCmdTriState LockedState() const { return FAssignLocked; }
    TCmdTriState HiddenState() const { return FAssignHidden; }

private:
    TXLSCmdFormat* FOwner; // not owned
    TCmdTriState FAssignLocked = ctsUnassigned, FAssignHidden = ctsUnassigned;
};

// A named cell format pinned in the style sheet.
class TXLSDefaultFormat {
public:
    TXLSDefaultFormat(TXc12XF* AXF, std::string AName) : FXF(AXF), FName(std::move(AName)) {}
    TXc12XF* XF() const { return FXF; }
    const std::string& Name() const { return FName; }
    void UseByDirectWrite(TXLSEventCell& ACell) const;

private:
    TXc12XF* FXF; // the style sheet's, not owned
    std::string FName;
};

class TXLSDefaultFormats {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TXLSDefaultFormat* Items(int32_t AIndex) const;
    // The first with that name, letters folded; nullptr when none.
    TXLSDefaultFormat* Find(std::string_view AName) const;
    // Takes the lock off each item's cell format (its parts stay locked) and empties the list.
    void Clear();
    TXLSDefaultFormat* Add(TXc12XF* AXF, std::string AName);

private:
    std::vector<std::unique_ptr<TXLSDefaultFormat>> FItems;
};

class TXLSCmdFormat {
public:
    explicit TXLSCmdFormat(TXc12Manager* AManager);
    ~TXLSCmdFormat();
    TXLSCmdFormat(const TXLSCmdFormat&) = delete;
    TXLSCmdFormat& operator=(const TXLSCmdFormat&) = delete;

    // Clears every part; mode, SetRowHeight, the binding and the recorded commands stay.
    void Clear();
    // Binds to the worksheet (nullptr keeps the binding) and starts a new set of changes. The
    // command asks the sheet for its parts by class (RequestObject), so any index object that
    // gives a data worksheet serves.
    void BeginEdit(TIndexObject* ASheet);
    TXLSCmdFormatMode Mode() const { return FMode; }
    void SetMode(TXLSCmdFormatMode A) { FMode = A; }
    bool SetRowHeight() const { return FSetRowHeight; }
    void SetSetRowHeight(bool A) { FSetRowHeight = A; }

    TXLSCmdFormatAlignment& Alignment() { return FAlignment; }
    TXLSCmdFormatNumber& Number() { return FNumFmt; }
    TXLSCmdFormatFont& Font() { return FFont; }
    TXLSCmdFormatFill& Fill() { return FFill; }
    TXLSCmdFormatBorder& Border() { return FBorder; }
    TXLSCmdFormatProtection& Protection() { return FProtect; }
    TXLSDefaultFormats& Defaults() { return FDefaults; }
    TXLSCmdFormatValues& Commands() { return FCommands; }
    bool Assigned(TCmdFmtObject O) const { return FAssigneds[O]; }
    void SetAssigned(TCmdFmtObject O, bool A) { FAssigneds[O] = A; }
    TXc12DataStyleSheet& Styles() const { return *FStyles; }

    // The format of format 0 with every border side, added under the name and locked.
    TXLSDefaultFormat* AddAsDefault(const std::string& AName);
    // The cell format the command gives a cell of format AXF with the side set; no use taken.
    TXc12XF* MakeXF(TXc12XF* AXF, TCmdBorderSides ASides);

    // Applying; each raises "No worksheet defined fo Apply" without a bound worksheet.
    void Apply();
    void Apply(int32_t ACol, int32_t ARow) { Apply(ACol, ARow, ACol, ARow); }
    // An area spanning all rows is applied as ApplyCols, one spanning all columns as ApplyRows.
    void Apply(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    void ApplyCols(int32_t ACol1, int32_t ACol2);
    void ApplyRows(int32_t ARow1, int32_t ARow2);
    void ApplySheet();
    // The largest font size applied since Clear (0 when none), for row heights.
    double MaxFontSize() const { return FMaxFontSize; }

private:
    // MakeXF remembering its results within one apply.
    TXc12XF* CachedXF(TXc12XF* AXF, TCmdBorderSides ASides);
    void CheckSheet() const;
    void ProcessCommands();
    void MergeFont(TXc12Font& AFont) const;
    void MergeBorder(TXc12Border& ABorder, TCmdBorderSides ASides) const;
    void SideRule(TXc12BorderPr& ALine, TCmdBorderSide ASide) const;
    TXc12XF* AddXF(const TXc12XF& AOrig);
    // The format a position without a cell starts from: its column's, else its row's.
    TXc12XF* PositionDefault(int32_t ACol, int32_t ARow) const;
    // Restyles one position; a stored cell showing rich text gets its own copy of the text
    // with merged run fonts.
    void ApplyCell(int32_t ACol, int32_t ARow, TCmdBorderSides ASides, bool AAddBlank);
    void ApplyRich(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell, int32_t AStyle);
    // Visits stored cells only, or every position when blanks are added.
    void ApplyArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, bool AAddBlank,
                   bool ADiagonals);
    void GrowRows(int32_t ARow1, int32_t ARow2);

    TXc12Manager* FManager;       // not owned
    TXc12DataStyleSheet* FStyles; // not owned
    TXc12DataWorksheet* FSheet = nullptr;
    TXLSColumns* FColumns = nullptr;
    TXLSRows* FRows = nullptr;
    TCellAreas* FAreas = nullptr; // the sheet's selected areas
    TXLSCellMMU* FCells = nullptr;
    TXLSCmdFormatMode FMode = xcfmMerge;
    bool FSetRowHeight = false;
    double FMaxFontSize = 0;
    TXLSCmdFormatAlignment FAlignment;
    TXLSCmdFormatNumber FNumFmt;
    TXLSCmdFormatFont FFont;
    TXLSCmdFormatFill FFill;
    TXLSCmdFormatBorder FBorder;
    TXLSCmdFormatProtection FProtect;
    // The working format and its own parts, in which each merged format is built.
    TXc12XF FSearchXF;
    TXc12NumberFormat FSearchNumFmt;
    TXc12Font FSearchFont;
    TXc12Fill FSearchFill;
    TXc12Border FSearchBorder;
    std::array<bool, 6> FAssigneds{};
    TXLSDefaultFormats FDefaults;
    bool FAddBlank = false;
    TXLSCmdFormatValues FCommands;
    // Results of MakeXF by (format position, side set) within one apply; emptied whenever a
    // format is added, since a new format may take a freed position.
    std::unordered_map<uint64_t, TXc12XF*> FMade;
};

} // namespace xls
