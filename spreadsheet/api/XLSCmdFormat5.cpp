// The formatting command's parts, its colour object, the number-format builder, the default
// formats and the merged format (MakeXF).
#include "spreadsheet/api/XLSCmdFormat5.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>

namespace xls {

// ---- Colour ---------------------------------------------------------------------------------

void TXLSCmdFormatColor::Clear() {
    *FColor = MakeXc12ColorAuto(0);
}

void TXLSCmdFormatColor::SetColor(const TXc12Color& A) {
    // Setting the colour already held reports no change, so the owner does not mark the property
    // as set.
    if (Xc12ColorEqual(*FColor, A)) return;
    *FColor = A;
    Changed();
}

uint32_t TXLSCmdFormatColor::RGB() const {
    return Xc12ColorToRGB(*FColor, 0, *FTables);
}

void TXLSCmdFormatColor::SetRGB(uint32_t A) {
    // The top byte is dropped so that it can neither spoil the comparison nor end up in the stored
    // colour.
    A &= 0xFFFFFF;
    if (FColor->ColorType == exctRgb && (FColor->OrigRGB & 0xFFFFFF) == A) return;
    *FColor = RGBColorToXc12(A);
    Changed();
}

namespace {
// Exchanges the lowest and third bytes: 0xFF8000 becomes 0x0080FF. Applied twice it gives the
// start value back, so reading and writing TColor share it.
uint32_t SwapRB(uint32_t A) {
    return ((A & 0xFF) << 16) | (A & 0xFF00) | ((A >> 16) & 0xFF);
}
} // namespace

uint32_t TXLSCmdFormatColor::TColor() const {
    return SwapRB(RGB());
}

void TXLSCmdFormatColor::SetTColor(uint32_t A) {
    SetRGB(SwapRB(A));
}

TXc12IndexColor TXLSCmdFormatColor::IndexColor() const {
    // A colour given as RGB or by theme has no index and reads as xcAutomatic.
    return FColor->ColorType == exctIndexed ? FColor->Indexed : xcAutomatic;
}

void TXLSCmdFormatColor::SetIndexColor(TXc12IndexColor A) {
    if (FColor->ColorType == exctIndexed && FColor->Indexed == A) return;
    *FColor = IndexColorToXc12(A, *FTables);
    Changed();
}

void TXLSCmdFormatColor::ExcelSwatch(int32_t AColor, int32_t ATint) {
    // ATint picks from this table: ExcelSwatch(4, 3) is scheme colour 4 with tint 0.4. Positive
    // tints lighten and negative ones darken.
    static constexpr double kTints[] = {0, 0.8, 0.6, 0.4, -0.25, -0.5};
    // Out-of-range arguments are pulled to the nearest valid one, which also keeps the table
    // access in bounds.
    AColor = std::clamp(AColor, 0, 9);
    ATint = std::clamp(ATint, 0, 5);
    *FColor = ThemeColorToXc12(static_cast<TXc12ClrSchemeColor>(AColor), kTints[ATint], *FTables);
    Changed();
}

// The tint is limited to -1..1. Unlike SetColor, this reports a change even when the colour stays
// the same.
void TXLSCmdFormatColor::SetTheme(TXc12ClrSchemeColor AScheme, double AValue) {
    *FColor = ThemeColorToXc12(AScheme, std::clamp(AValue, -1.0, 1.0), *FTables);
    Changed();
}

// ---- Alignment ------------------------------------------------------------------------------

void TXLSCmdFormatAlignment::Clear() {
    // FMergeCells is not reset here; BeginEdit does that.
    FAssigneds.fill(false);
    FOwner->SetAssigned(cfoXFAlignment, false);
    // The default values serve only as a starting point for reading; with no marks set, CachedXF
    // copies none of them.
    FAlign = FOwner->Styles().XFs().DefaultXF()->Alignment();
}

// Two marks are needed: CachedXF looks at the object's mark first and only then at the single
// properties.
void TXLSCmdFormatAlignment::Mark(TCmdFmtXFProp P) {
    FAssigneds[P] = true;
    FOwner->SetAssigned(cfoXFAlignment, true);
}

void TXLSCmdFormatAlignment::SetHorizontal(TXc12HorizAlignment A) {
    FAlign.HorizAlignment = A;
    Mark(cfxfAlignHoriz);
}

void TXLSCmdFormatAlignment::SetVertical(TXc12VertAlignment A) {
    FAlign.VertAlignment = A;
    Mark(cfxfAlignVert);
}

void TXLSCmdFormatAlignment::SetIndent(int32_t A) {
    // A negative indent is ignored and leaves the property unmarked.
    if (A < 0) return;
    FAlign.Indent = A;
    Mark(cfxfIndent);
}

void TXLSCmdFormatAlignment::SetRotation(int32_t A) {
    // 255 lies outside the angle range and is stored unchanged; other values are limited first.
    if (A != 255) {
        A = std::clamp(A, -90, 180);
        // Negative angles are stored above 90: -45 becomes 135 and -90 becomes 180. Values from 91
        // to 180 are already in that form, hence the upper limit of 180.
        if (A < 0) A = 90 - A;
    }
    FAlign.Rotation = A;
    Mark(cfxfRotation);
}

// O is the bit to change and P the mark that goes with it. Switching an option off marks it as
// well, so that CachedXF clears the bit in formats that have it.
void TXLSCmdFormatAlignment::SetOption(TXc12AlignmentOption O, TCmdFmtXFProp P, bool A) {
    FAlign.Options = static_cast<TXc12AlignmentOptions>(A ? (FAlign.Options | (1u << O))
                                                          : (FAlign.Options & ~(1u << O)));
    Mark(P);
}

void TXLSCmdFormatAlignment::SetMergeCells(bool A) {
    // Merging is no part of a cell format, so CachedXF does not read this value.
    FMergeCells = A;
    Mark(cfxfMergeCells);
}

void TXLSCmdFormatAlignment::SetTextDirection(TXc12ReadOrder A) {
    FAlign.ReadingOrder = A;
    Mark(cfxfTextDirection);
}

// ---- Number format --------------------------------------------------------------------------

void TXLSCmdFormatNumber::Clear() {
    // Written directly because SetFormat would mark the number format as set.
    FFormat = FOwner->Styles().NumFmts().DefaultNumFmt()->Value;
    FAssigned = false;
    FDecimals = 0;
    FThousands = false;
    FNegColor = NoNegativeColor;
    FNegColorSign = false;
    // Any negative value means no currency symbol; 0 and above switch it on in Build.
    FCurrencyLCID = -1;
    FPercentage = false;
    FFractions = xnffNone;
    FScientific = false;
    FOwner->SetAssigned(cfoNumFmt, false);
}

void TXLSCmdFormatNumber::SetFormat(const std::string& A) {
    // A blank code is ignored and the earlier one stays. Trimming is for this test only; the code
    // is stored with its blanks.
    if (rtl::TrimView(A).empty()) return;
    FFormat = A;
    FAssigned = true;
    FOwner->SetAssigned(cfoNumFmt, true);
}

// This and the following setters store one feature and rebuild the whole code, so their order does
// not matter: 2 decimals and thousands give "#,##0.00" either way. A code given through SetFormat
// is replaced by the next such call.
void TXLSCmdFormatNumber::SetDecimals(int32_t A) {
    FDecimals = A;
    Build();
}
void TXLSCmdFormatNumber::SetThousands(bool A) {
    FThousands = A;
    Build();
}
void TXLSCmdFormatNumber::SetNegativeColorShowSign(bool A) {
    FNegColorSign = A;
    Build();
}
void TXLSCmdFormatNumber::SetCurrencySymbolLCID(int32_t A) {
    // Only the sign of this number matters to Build; the symbol itself comes from FormatSettings.
    FCurrencyLCID = A;
    Build();
}
void TXLSCmdFormatNumber::SetPercentage(bool A) {
    FPercentage = A;
    Build();
}
void TXLSCmdFormatNumber::SetFractions(TXLSNumFmtFractions A) {
    FFractions = A;
    Build();
}
void TXLSCmdFormatNumber::SetScientific(bool A) {
    FScientific = A;
    Build();
}

namespace {
struct TNegColor {
    uint32_t Value;
    const char* Section;
};
// Values are in red-green-blue order. Only an exact match finds a section; a near shade does not.
constexpr TNegColor kNegColors[] = {
    {0x000000, "[Black]"}, {0x0000FF, "[Blue]"},    {0x00FF00, "[Green]"},  {0x800080, "[Purple]"},
    {0xFF0000, "[Red]"},   {0xFF00FF, "[Fuchsia]"}, {0xFFFF00, "[Yellow]"}, {0xFFFFFF, "[White]"}};

const char* NegColorSection(uint32_t A) {
    for (const TNegColor& c : kNegColors)
        if (c.Value == A) return c.Section;
    return nullptr;
}

constexpr const char* kFractions[] = {
    "",          "#\" \"?/?", "#\" \"?\?/?\?", "#\" \"?\?\?/?\?\?", "#\" \"?/2",
    "#\" \"?/4", "#\" \"?/8", "#\" \"?/16",    "#\" \"?/10",        "#\" \"?/100"};
} // namespace

void TXLSCmdFormatNumber::SetNegativeColor(uint32_t A) {
    // Checked before anything is stored, so after the exception the previous colour and code still
    // hold.
    if (A != NoNegativeColor && !NegColorSection(A)) throw EXLSError("Invalid negative color");
    FNegColor = A;
    Build();
}

// The code from every stored feature: percentage, then scientific, then fractions win; else
// decimals with thousands, a negative section in a colour, and the currency symbol quoted in
// every section in the place the user's settings give it.
void TXLSCmdFormatNumber::Build() {
    // No decimals or a negative count give "0"; 2 gives "0.00", from which the forms "0.00%" and
    // "0.00E+00" are made.
    std::string d =
        FDecimals <= 0 ? "0" : "0." + std::string(static_cast<std::size_t>(FDecimals), '0');
    std::string code;
    if (FPercentage) {
        code = d + "%";
    } else if (FScientific) {
        code = d + "E+00";
    } else if (FFractions != xnffNone) {
        code = kFractions[FFractions];
    } else {
        std::string number = (FThousands ? "#,##" : "") + d;
        std::string sym;
        int place = 0;
        // Without FormatSettings the currency choice has no effect and the code stays a plain
        // number.
        if (FCurrencyLCID >= 0 && FormatSettings) {
            // Quotes are left out of the symbol because it is put in quotes itself, and one inside
            // would end the literal early.
            for (char c : FormatSettings->CurrencyString)
                if (c != '"') sym += c;
            place = FormatSettings->CurrencyFormat;
        }
        if (!sym.empty()) {
            std::string q = "\"" + sym + "\"";
            // For the symbol $ the places give "$"0 by default, 0"$" for 1, "$" 0 for 2 and 0 "$"
            // for 3.
            switch (place) {
            case 1:
                number += q;
                break;
            case 2:
                number = q + " " + number;
                break;
            case 3:
                number += " " + q;
                break;
            default:
                number = q + number;
                break;
            }
        }
        if (const char* k = NegColorSection(FNegColor))
            code = FNegColorSign ? number + "_ ;" + k + "\\-" + number + "\\ "
                                 : number + ";" + k + number;
        else
            code = number;
    }
    SetFormat(code);
}

// ---- Fill -----------------------------------------------------------------------------------

TXLSCmdFormatFill::TXLSCmdFormatFill(TXLSCmdFormat* AOwner, const TXc12ColorTables* ATables)
    : FOwner(AOwner), FBgColor(&FFill.FgColor, ATables), FPatColor(&FFill.BgColor, ATables) {
    // The background object edits FFill.FgColor and the pattern object FFill.BgColor, since a
    // solid fill paints the cell in its foreground colour.
    FBgColor.FChanged = [this] {
        Mark(cfipBgColor);
        // With no pattern the colour would not show, so the fill turns solid; a pattern already
        // chosen is kept.
        if (FFill.PatternType == efpNone) SetPatternStyle(efpSolid);
    };
    // All three marks are set so that CachedXF takes both colours and the pattern from here
    // together, rather than mixing the new pattern colour with the cell's own fill.
    FPatColor.FChanged = [this] {
        Mark(cfipPatColor);
        Mark(cfipBgColor);
        Mark(cfipPattern);
    };
}

void TXLSCmdFormatFill::Clear() {
    FAssigneds.fill(false);
    FFill.Assign(*FOwner->Styles().Fills().DefaultFill());
    FOwner->SetAssigned(cfoFill, false);
    FNoColor = false;
}

void TXLSCmdFormatFill::Mark(TCmdFmtFillProp P) {
    FAssigneds[P] = true;
    FOwner->SetAssigned(cfoFill, true);
}

void TXLSCmdFormatFill::SetPatternStyle(TXc12FillPattern A) {
    FFill.PatternType = A;
    Mark(cfipPattern);
}

void TXLSCmdFormatFill::SetNoColor(bool A) {
    FNoColor = A;
    // Marks the fill as set for false too. While FNoColor holds, CachedXF uses the default fill
    // and ignores the colours and pattern set here.
    FOwner->SetAssigned(cfoFill, true);
}

// ---- Font -----------------------------------------------------------------------------------

TXLSCmdFormatFont::TXLSCmdFormatFont(TXLSCmdFormat* AOwner, const TXc12ColorTables* ATables)
    : FOwner(AOwner), FColor(&FFont.Color, ATables) {
    FColor.FChanged = [this] { Mark(cffpColor); };
}

void TXLSCmdFormatFont::Clear() {
    SetDefault();
    // FColor edits FFont.Color, so this must follow SetDefault: the colour ends as automatic
    // whatever the default font has.
    FColor.Clear();
    ClearAssigned();
}

void TXLSCmdFormatFont::SetDefault() {
    FFont.Assign(*FOwner->Styles().Fonts().DefaultFont());
}

void TXLSCmdFormatFont::ClearAssigned() {
    FAssigneds.fill(false);
    FOwner->SetAssigned(cfoFont, false);
}

void TXLSCmdFormatFont::Mark(TCmdFmtFontProp P) {
    FAssigneds[P] = true;
    FOwner->SetAssigned(cfoFont, true);
}

void TXLSCmdFormatFont::SetName(const std::string& A) {
    std::string n = rtl::Trim(A);
    // A blank name is ignored without a mark.
    if (n.empty()) return;
    FFont.Name = n;
    Mark(cffpName);
}
void TXLSCmdFormatFont::SetSize(double A) {
    FFont.Size = A;
    Mark(cffpSize);
}
void TXLSCmdFormatFont::SetStyle(TXc12FontStyles A) {
    FFont.Style = A;
    Mark(cffpStyle);
}
void TXLSCmdFormatFont::SetStyleBit(TXc12FontStyle S, bool A) {
    // All style bits share one mark. Setting bold therefore also carries the other bits held here,
    // such as italic off, into the merged font.
    SetStyle(static_cast<TXc12FontStyles>(A ? (FFont.Style | FontStyleBit(S))
                                            : (FFont.Style & ~FontStyleBit(S))));
}
void TXLSCmdFormatFont::SetUnderline(TXc12Underline A) {
    FFont.Underline = A;
    Mark(cffpUnderline);
}
void TXLSCmdFormatFont::SetSubSuperscript(TXc12SubSuperscript A) {
    FFont.SubSuperscript = A;
    Mark(cffpSubSuperscript);
}
void TXLSCmdFormatFont::SetCharset(int32_t A) {
    FFont.Charset = A;
    Mark(cffpCharset);
}

// Marks only what differs from the default font, apart from the underline, so merging later leaves
// the cell's other font properties alone.
void TXLSCmdFormatFont::Assign(const TXc12Font& AFont) {
    ClearAssigned();
    SetDefault();
    const TXc12Font& def = *FOwner->Styles().Fonts().DefaultFont();
    const TXc12ColorTables& t = FOwner->Styles().Colors();
    if (AFont.Name != def.Name) SetName(AFont.Name);
    if (AFont.Size != def.Size) SetSize(AFont.Size);
    // Compared as RGB, so a theme colour and an indexed colour of the same shade count as equal.
    if (Xc12ColorToRGB(AFont.Color, 0, t) != Xc12ColorToRGB(def.Color, 0, t))
        FColor.SetRGB(Xc12ColorToRGB(AFont.Color, 0, t));
    if (AFont.Has(xfsBold) != def.Has(xfsBold)) SetBold(AFont.Has(xfsBold));
    if (AFont.Has(xfsItalic) != def.Has(xfsItalic)) SetItalic(AFont.Has(xfsItalic));
    // Called in every case, so the underline is always marked and a font without one removes it
    // from the cell.
    SetUnderline(AFont.Underline != xulNone ? xulSingle : xulNone);
    // Puts back what the setters simplified: the exact underline kind, and the colour in its own
    // form instead of RGB. It sets no marks, so it must come after them.
    FFont.Assign(AFont);
}

// ---- Border ---------------------------------------------------------------------------------

TXLSCmdFormatBorder::TXLSCmdFormatBorder(TXLSCmdFormat* AOwner, const TXc12ColorTables* ATables)
    : FOwner(AOwner), FCmdColor(&FColor, ATables) {
    // The border colour has no change hook: a new colour marks nothing until a side is set.
    FSides.fill(ctsUnassigned);
}

void TXLSCmdFormatBorder::Clear() {
    FSides.fill(ctsUnassigned);
    const TXc12BorderPr& left =
        FOwner->Styles().Borders().DefaultBorder()->Lines[TXc12Border::Left];
    // The default border's left line supplies the colour and style that sides start with.
    FColor = left.Color;
    FStyle = left.Style;
    FOwner->SetAssigned(cfoBorder, false);
}

void TXLSCmdFormatBorder::SetSide(TCmdBorderSide AIndex, bool AValue) {
    // The side takes a copy of the current colour and style, so these must be set first; changing
    // them afterwards affects only sides set later. False is a setting of its own, which removes
    // the line.
    FSides[AIndex] = AValue ? ctsTrue : ctsFalse;
    FBorders[AIndex].Color = FColor;
    FBorders[AIndex].Style = FStyle;
    FOwner->SetAssigned(cfoBorder, true);
}

void TXLSCmdFormatBorder::Preset(TCmdBorderSidePreset ASides) {
    switch (ASides) {
    case cbspNone:
        // Relies on the sides from cbsTop to cbsDiagRight being numbered without gaps.
        for (int s = cbsTop; s <= cbsDiagRight; ++s)
            SetSide(static_cast<TCmdBorderSide>(s), false);
        break;
    case cbspOutlineAndInside:
        SetSide(cbsInsideVert, true);
        SetSide(cbsInsideHoriz, true);
        [[fallthrough]];
    case cbspOutline:
        SetSide(cbsLeft, true);
        SetSide(cbsTop, true);
        SetSide(cbsRight, true);
        SetSide(cbsBottom, true);
        break;
    case cbspInside:
        SetSide(cbsInsideVert, true);
        SetSide(cbsInsideHoriz, true);
        break;
    }
}

TCmdBorderSides TXLSCmdFormatBorder::TrueSides() const {
    TCmdBorderSides s = 0;
    // Sides set to false are left out just like unassigned ones.
    for (int i = 0; i < 8; ++i)
        if (FSides[i] == ctsTrue) s |= SideBit(static_cast<TCmdBorderSide>(i));
    return s;
}

// ---- Protection -----------------------------------------------------------------------------

void TXLSCmdFormatProtection::Clear() {
    // Unassigned keeps the protection of the format being changed, whereas false takes it away.
    FAssignLocked = FAssignHidden = ctsUnassigned;
    FOwner->SetAssigned(cfoXFProtection, false);
}

void TXLSCmdFormatProtection::SetLocked(bool A) {
    FAssignLocked = A ? ctsTrue : ctsFalse;
    FOwner->SetAssigned(cfoXFProtection, true);
}

void TXLSCmdFormatProtection::SetHidden(bool A) {
    FAssignHidden = A ? ctsTrue : ctsFalse;
    FOwner->SetAssigned(cfoXFProtection, true);
}

// ---- Default formats ------------------------------------------------------------------------

void TXLSDefaultFormat::UseByDirectWrite(TXLSEventCell& ACell) const {
    ACell.XF = FXF;
}

TXLSDefaultFormat* TXLSDefaultFormats::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)].get();
}

TXLSDefaultFormat* TXLSDefaultFormats::Find(std::string_view AName) const {
    // The first match in order of adding wins, without regard to case; Add does not refuse a name
    // already present.
    for (const auto& f : FItems)
        if (rtl::SameText(f->Name(), AName)) return f.get();
    return nullptr;
}

void TXLSDefaultFormats::Clear() {
    for (const auto& f : FItems)
        if (f->XF() && f->XF()->Index() != 0) f->XF()->SetLocked(false);
    FItems.clear();
}

// The entries live on the heap, so the returned pointer stays valid while the list grows and ends
// with Clear.
TXLSDefaultFormat* TXLSDefaultFormats::Add(TXc12XF* AXF, std::string AName) {
    FItems.push_back(std::make_unique<TXLSDefaultFormat>(AXF, std::move(AName)));
    return FItems.back().get();
}

// ---- The command ----------------------------------------------------------------------------

TXLSCmdFormat::TXLSCmdFormat(TXc12Manager* AManager)
    : FManager(AManager), FStyles(&AManager->StyleSheet()), FAlignment(this), FNumFmt(this),
      FFont(this, &FStyles->Colors()), FFill(this, &FStyles->Colors()),
      FBorder(this, &FStyles->Colors()), FProtect(this) {
    // The working format points at this object's own parts for good. CachedXF only refills those
    // parts before each search.
    FSearchXF.SetNumFmt(&FSearchNumFmt);
    FSearchXF.SetFont(&FSearchFont);
    FSearchXF.SetFill(&FSearchFill);
    FSearchXF.SetBorder(&FSearchBorder);
    // Needs FStyles, because the parts read their defaults from the style sheet.
    Clear();
}

TXLSCmdFormat::~TXLSCmdFormat() = default;

void TXLSCmdFormat::Clear() {
    FAlignment.Clear();
    FNumFmt.Clear();
    FFont.Clear();
    FFill.Clear();
    FBorder.Clear();
    FProtect.Clear();
    FMaxFontSize = 0;
    // Cached formats were made with the properties just cleared.
    FMade.clear();
}

void TXLSCmdFormat::BeginEdit(TIndexObject* ASheet) {
    FAddBlank = true;
    FAlignment.FMergeCells = false;
    // With a null sheet the sheet, columns, rows and cells of the previous edit stay in place and
    // only the properties are reset.
    if (ASheet) {
        FSheet = ASheet->RequestObject<TXc12DataWorksheet>();
        FColumns = ASheet->RequestObject<TXLSColumns>();
        FRows = ASheet->RequestObject<TXLSRows>();
        FAreas = ASheet->RequestObject<TCellAreas>();
        FCells = FSheet ? &FSheet->Cells() : nullptr;
    }
    Clear();
}

TXLSDefaultFormat* TXLSCmdFormat::AddAsDefault(const std::string& AName) {
    // 0xFF holds all eight side bits, so every border side that was set reaches the default
    // format.
    TXc12XF* xf = MakeXF(FStyles->XFs().DefaultXF(), 0xFF);
    // FDefaults keeps a bare pointer, so the format has to last even while no cell uses it.
    xf->SetLocked(true);
    xf->NumFmt()->SetLocked(true);
    xf->Fill()->SetLocked(true);
    xf->Border()->SetLocked(true);
    xf->Font()->SetLocked(true);
    return FDefaults.Add(xf, AName);
}

// F arrives as a copy of the cell's font and only marked properties are replaced: if just the size
// was set, each cell keeps its own font name.
void TXLSCmdFormat::MergeFont(TXc12Font& F) const {
    const TXc12Font& c = FFont.FFont;
    const auto& a = FFont.FAssigneds;
    if (a[cffpName]) F.Name = c.Name;
    if (a[cffpSize]) F.Size = c.Size;
    if (a[cffpColor]) F.Color = c.Color;
    if (a[cffpStyle]) F.Style = c.Style;
    if (a[cffpUnderline]) F.Underline = c.Underline;
    if (a[cffpSubSuperscript]) F.SubSuperscript = c.SubSuperscript;
    if (a[cffpCharset]) F.Charset = c.Charset;
}

void TXLSCmdFormat::SideRule(TXc12BorderPr& ALine, TCmdBorderSide ASide) const {
    switch (FBorder.FSides[ASide]) {
    case ctsUnassigned:
        return;
    case ctsFalse:
        ALine = TXc12BorderPr{};
        return;
    case ctsTrue:
        break;
    }
    const TXc12BorderPr& set = FBorder.FBorders[ASide];
    // With red and thin set, a thick line stays thick and turns red, while a side without a line
    // gets the thin red one. An automatic colour replaces the line completely.
    if (set.Color.ColorType != exctAuto && ALine.Style != cbsNone)
        ALine.Color = set.Color; // only a colour: existing lines are recoloured
    else
        ALine = set;
}

void TXLSCmdFormat::MergeBorder(TXc12Border& B, TCmdBorderSides S) const {
    auto has = [&](TCmdBorderSide s) { return (S & SideBit(s)) != 0; };
    if (has(cbsLeft)) SideRule(B.Lines[TXc12Border::Left], cbsLeft);
    if (has(cbsTop)) SideRule(B.Lines[TXc12Border::Top], cbsTop);
    // A cell at the right edge of the range gets the outer line, any other the inside vertical on
    // its right side. The bottom follows the same rule.
    if (has(cbsRight))
        SideRule(B.Lines[TXc12Border::Right], cbsRight);
    else if (has(cbsInsideVert))
        SideRule(B.Lines[TXc12Border::Right], cbsInsideVert);
    if (has(cbsBottom))
        SideRule(B.Lines[TXc12Border::Bottom], cbsBottom);
    else if (has(cbsInsideHoriz))
        SideRule(B.Lines[TXc12Border::Bottom], cbsInsideHoriz);
    // Both diagonals share one line, so when both apply the rule for the right one runs last; the
    // option bits hold the directions separately.
    if (has(cbsDiagLeft)) {
        SideRule(B.Lines[TXc12Border::Diagonal], cbsDiagLeft);
        B.Options |= static_cast<TXc12CellBorderOptions>(1u << ecboDiagonalDown);
    }
    if (has(cbsDiagRight)) {
        SideRule(B.Lines[TXc12Border::Diagonal], cbsDiagRight);
        B.Options |= static_cast<TXc12CellBorderOptions>(1u << ecboDiagonalUp);
    }
}

TXc12XF* TXLSCmdFormat::MakeXF(TXc12XF* AXF, TCmdBorderSides ASides) {
    // Properties may have changed since the last call, and the cache key does not include them.
    // CachedXF alone is right only while they stay the same.
    FMade.clear();
    return CachedXF(AXF, ASides);
}

TXc12XF* TXLSCmdFormat::CachedXF(TXc12XF* AXF, TCmdBorderSides ASides) {
    if (!AXF) AXF = FStyles->XFs().DefaultXF();
    // The sides fill the low eight bits: index 5 with sides 3 gives 1283. Cells sharing format and
    // position in the range are thus worked out once.
    uint64_t key = (static_cast<uint64_t>(AXF->Index()) << 8) | ASides;
    if (auto it = FMade.find(key); it != FMade.end()) return it->second;

    // The working format: AXF's values with the set properties laid over them.
    TXc12CellAlignment al = AXF->Alignment();
    if (FAssigneds[cfoXFAlignment]) {
        const TXc12CellAlignment& c = FAlignment.FAlign;
        const auto& a = FAlignment.FAssigneds;
        if (a[cfxfAlignHoriz]) al.HorizAlignment = c.HorizAlignment;
        if (a[cfxfAlignVert]) al.VertAlignment = c.VertAlignment;
        if (a[cfxfIndent]) al.Indent = c.Indent;
        if (a[cfxfRotation]) al.Rotation = c.Rotation;
        if (a[cfxfTextDirection]) al.ReadingOrder = c.ReadingOrder;
        // Copies one bit, set or cleared, and leaves the format's other options alone.
        auto opt = [&](TCmdFmtXFProp p, TXc12AlignmentOption o) {
            if (!a[p]) return;
            al.Options = static_cast<TXc12AlignmentOptions>((al.Options & ~(1u << o)) |
                                                            (c.Options & (1u << o)));
        };
        opt(cfxfJustifyDist, foJustifyLastLine);
        opt(cfxfWrapText, foWrapText);
        opt(cfxfShrinkToFit, foShrinkToFit);
    }
    TXc12CellProtections prot = AXF->Protection();
    // Unassigned matches neither test, so the format's own bit stays.
    auto tri = [&](TCmdTriState t, TXc12CellProtection p) {
        if (t == ctsTrue) prot |= CellProtectionBit(p);
        if (t == ctsFalse) prot &= static_cast<TXc12CellProtections>(~CellProtectionBit(p));
    };
    tri(FProtect.LockedState(), cpLocked);
    tri(FProtect.HiddenState(), cpHidden);
    FSearchXF.AlignmentW() = al;
    FSearchXF.SetProtection(prot);
    // These are fixed for every search and not taken from AXF.
    FSearchXF.SetQuotePrefix(false);
    FSearchXF.SetPivotButton(false);
    FSearchXF.SetXF(nullptr);
    FSearchNumFmt.Value = FAssigneds[cfoNumFmt] ? FNumFmt.Format() : AXF->NumFmt()->Value;
    FSearchFont.Assign(*AXF->Font());
    if (FAssigneds[cfoFont]) MergeFont(FSearchFont);
    // Takes precedence over colours and pattern, even if they are marked.
    if (FAssigneds[cfoFill] && FFill.FNoColor) {
        FSearchFill.Assign(*FStyles->Fills().DefaultFill());
    } else {
        FSearchFill.Assign(*AXF->Fill());
        if (FFill.FAssigneds[cfipBgColor]) FSearchFill.FgColor = FFill.FFill.FgColor;
        if (FFill.FAssigneds[cfipPatColor]) FSearchFill.BgColor = FFill.FFill.BgColor;
        if (FFill.FAssigneds[cfipPattern]) FSearchFill.PatternType = FFill.FFill.PatternType;
    }
    // Starts from the complete old border, so sides that ASides does not name keep their lines.
    FSearchBorder.Assign(*AXF->Border());
    if (FAssigneds[cfoBorder]) MergeBorder(FSearchBorder, ASides);

    // An equal format already in the list is reused, which keeps the list from growing with every
    // edit.
    TXc12XF* r = FStyles->XFs().Find(FSearchXF);
    if (!r) r = AddXF(*AXF);
    // Gathers the largest font over the formats made since Clear. Cache hits need no second look,
    // as their size was counted when they were made.
    if (FAssigneds[cfoFont] && FSetRowHeight)
        FMaxFontSize = std::max(FMaxFontSize, r->Font()->Size);
    // Must follow AddXF, which empties the map.
    FMade[key] = r;
    return r;
}

// A new format holding the working format: the changed parts found or added in their lists,
// the others AXF's.
TXc12XF* TXLSCmdFormat::AddXF(const TXc12XF& AOrig) {
    // AddOrGetFree may hand out a free entry again, and a cached key or result could then refer to
    // a format with other contents.
    FMade.clear();
    TXc12XF* r = FStyles->XFs().AddOrGetFree();
    r->AssignProps(FSearchXF);
    // The flags of the original format are kept, and those of the objects set here are added.
    TXc12ApplyFormats apply = AOrig.Apply();
    auto flag = [&](TCmdFmtObject o, TXc12ApplyFormat f) {
        if (FAssigneds[o]) apply |= ApplyBit(f);
    };
    flag(cfoXFAlignment, eafAlignment);
    flag(cfoXFProtection, eafProtection);
    if (FAssigneds[cfoXFProtection]) apply |= ApplyBit(eafAlignment);
    // An unset part keeps the original's pointer and a set one shares an equal list entry. Only if
    // none exists is a copy made and handed to the list. The working part itself must not be used,
    // because the next CachedXF call overwrites it.
    auto part = [&](auto& list, auto& edited, auto* orig, TCmdFmtObject o) {
        if (!FAssigneds[o]) return orig;
        if (auto* found = list.Find(edited)) return found;
        auto copy = std::make_unique<std::remove_reference_t<decltype(edited)>>();
        copy->Assign(edited);
        return list.Add(std::move(copy));
    };
    if (FAssigneds[cfoNumFmt]) {
        TXc12NumberFormat* nf = FStyles->NumFmts().Find(FSearchNumFmt);
        // This list creates its own item, so only the code is filled in.
        if (!nf) (nf = FStyles->NumFmts().Add())->Value = FSearchNumFmt.Value;
        r->SetNumFmt(nf);
    } else {
        r->SetNumFmt(AOrig.NumFmt());
    }
    flag(cfoNumFmt, eafNumberFormat);
    r->SetFont(part(FStyles->Fonts(), FSearchFont, AOrig.Font(), cfoFont));
    r->SetFill(part(FStyles->Fills(), FSearchFill, AOrig.Fill(), cfoFill));
    r->SetBorder(part(FStyles->Borders(), FSearchBorder, AOrig.Border(), cfoBorder));
    flag(cfoFont, eafFont);
    flag(cfoFill, eafFill);
    flag(cfoBorder, eafBorder);
    r->SetApply(apply);
    r->SetXF(nullptr);
    return r;
}

} // namespace xls
