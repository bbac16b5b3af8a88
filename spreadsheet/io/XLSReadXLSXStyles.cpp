// The package reader's styles part and rich-text runs: every list of the style sheet in file
// order (cells refer to items by position), and the fonts of shared-string runs.
#include "spreadsheet/io/XLSReadXLSX5.h"

#include "spreadsheet/io/XLSExtensionsXLSX.h"

#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

namespace xls {

namespace {

// An enum value of 255 counts as not given; EnumOr answers it with the caller's default.
constexpr int kUnsetEnum = 255;

// The number is carried over unchanged, so E and M must number their members alike. Only the unset
// value and kVrkEnumOther are caught; any other number is cast without a range check. A caller
// that passes a field's current value as ADefault keeps that field as it was.
template <class E, class M> M EnumOr(E AValue, M ADefault) {
    int v = static_cast<int>(AValue);
    return v == kUnsetEnum || v == kVrkEnumOther ? ADefault : static_cast<M>(v);
}

// The file's underline values run single, double, singleAccounting, doubleAccounting, none;
// the model's start with none, so the others are one further on (the writer takes one off).
static_assert(int(xulNone) == 0 && int(xulSingle) == int(sml::stuvSingle) + 1 &&
                  int(xulDouble) == int(sml::stuvDouble) + 1 &&
                  int(xulSingleAccount) == int(sml::stuvSingleAccounting) + 1 &&
                  int(xulDoubleAccount) == int(sml::stuvDoubleAccounting) + 1,
              "underline values differ");

// A missing element gives xulNone. A value of 3 becomes 4, while 4 and above, the file's own none
// and the unset 255 among them, also give xulNone, so the result stays within the five values
// checked above.
TXc12Underline Underline(const sml::TCT_UnderlineProperty& U) {
    if (!U.FWasRead) return xulNone;
    int v = static_cast<int>(U.FVal);
    return v >= 4 ? xulNone : static_cast<TXc12Underline>(v + 1);
}

// A Boolean property element: on when present, unless its val says otherwise.
bool On(const sml::TCT_BooleanProperty& P) {
    return P.FWasRead && P.FVal;
}

// A text's length in UTF-16 units; ASCII (nearly every run's text) is its size.
std::size_t Utf16Units(std::string_view s) {
    // Text is held as UTF-8, whose byte count differs from the unit count outside ASCII: an
    // accented letter may be two bytes but one unit, an emoji four bytes but two units.
    return SSTIsAscii(s) ? s.size() : rtl::Utf16Length(s);
}

// The vector holds the list's own pointers and copies no item, so it must not outlive the parsed
// document.
template <class T> std::vector<T*> Items(const TVRKBaseObjectList<T>& AList) {
    std::vector<T*> r;
    for (int i = 0; i < AList.Count(); ++i)
        r.push_back(AList[i]);
    return r;
}

} // namespace

// Passes an index from 0 to ACount - 1 through; any other gets a warning and becomes 0, so -1 or 5
// in a list of 5 both lead to the first item. The answer 0 is itself outside an empty list, so a
// caller whose list may be empty has to test that first. The parameter is 64 bits wide so that the
// range is tested before the value is narrowed.
int32_t TXLSReadXLSX::CheckIndex(int64_t AIndex, int32_t ACount, const char* AWhat) {
    if (AIndex >= 0 && AIndex < ACount) return static_cast<int32_t>(AIndex);
    Warn(std::string(AWhat) + " " + std::to_string(AIndex) + " outside its list of " +
         std::to_string(ACount));
    return 0;
}

// The order of the calls matters, as later lists point into earlier ones: cell formats into number
// formats, fonts, fills and borders, cell styles into the style formats, and table styles into the
// differential formats.
void TXLSReadXLSX::ReadStyles() {
    std::unique_ptr<rtl::TStream> data = FManager.FileData().OPC().ReadStyles();
    // A package without a styles part is accepted; the model keeps the items it already has.
    if (!data) return;
    std::unique_ptr<sml::TVRKDocXLSX> doc = NewDoc();
    doc->LoadFromStream(*data);
    sml::TCT_Stylesheet& s = doc->StyleSheet();
    TXc12DataStyleSheet& m = FManager.StyleSheet();
    ReadStyleColors(s); // the palette first, so indexed colours resolve against it
    ReadStyleNumFmts(s);
    ReadStyleFonts(s);
    ReadStyleFills(s);
    ReadStyleBorders(s);
    // The style formats come before the cell formats, whose xfId is looked up among them.
    ReadStyleXFs(Items(s.FCellStyleXfs.FXfVrkList), m.StyleXFs());
    ReadStyleXFs(Items(s.FCellXfs.FXfVrkList), m.XFs());
    ReadStyleCellStyles(s);
    ReadStyleDxfs(s);
    ReadStyleTableStyles(s);
    ReadExtensionList(s.FExtLst, m.Extensions);
}

// The first source that applies wins: automatic, then theme, then RGB, then palette index. A
// negative FIndexed means no index was given, so a colour with none of these attributes ends in
// the RGB branch.
TXc12Color TXLSReadXLSX::GetColor(const sml::TCT_Color& AColor) const {
    TXc12Color c;
    if (AColor.FAuto) {
        c.ColorType = exctAuto;
        c.Auto = true;
    } else if (AColor.FTheme >= 0) {
        c.ColorType = exctTheme;
        c.Theme = static_cast<TXc12ClrSchemeColor>(AColor.FTheme & 0xFF);
    } else if (AColor.FIndexed < 0) {
        c.ColorType = exctRgb;
        // Without an rgb attribute all bits are set, which is opaque white, and RgbDigits is left
        // alone because there are no digits to keep.
        c.OrigRGB = AColor.FRgbAssigned ? static_cast<uint32_t>(AColor.FRgb) : 0xFFFFFFFFu;
        if (AColor.FRgbAssigned) c.RgbDigits = AColor.FRgbDigits;
    } else {
        c.ColorType = exctIndexed;
        c.Indexed = static_cast<TXc12IndexColor>(AColor.FIndexed & 0xFF);
    }
    c.Tint = AColor.FTint;
    // Resolved last, since the result depends on the type, the value and the tint set above as
    // well as on the workbook's palette.
    c.ARGB = Xc12ColorToRGB(c, 0, FManager.StyleSheet().Colors());
    return c;
}

// Serves both style sheet fonts and rich-text run properties, which differ here only in their name
// element, hence the separate AName. Charset, colour, name, underline, size and style are set even
// when the file omits them, but Family, Scheme and SubSuperscript keep what T holds. T should
// therefore be a fresh or cleared font.
template <class TFontElt, class TNameElt>
void TXLSReadXLSX::FontFrom(const TFontElt& F, const TNameElt& AName, TXc12Font& T) const {
    T.Charset = F.FCharset.FWasRead ? F.FCharset.FVal : 0;
    T.Color = F.FColor.FWasRead ? GetColor(F.FColor) : MakeXc12ColorAuto(0);
    if (F.FFamily.FWasRead) T.Family = F.FFamily.FVal;
    T.Name = AName.FWasRead ? AName.FVal : std::string();
    T.Scheme = EnumOr(F.FScheme.FVal, T.Scheme);
    T.Underline = Underline(F.FU);
    T.SubSuperscript = EnumOr(F.FVertAlign.FVal, T.SubSuperscript);
    T.Size = F.FSz.FWasRead ? F.FSz.FVal : 0;
    // The bits are gathered in a local and assigned whole, so no style bit T had before survives.
    TXc12FontStyles s = 0;
    // b and i with val="0" are off.
    if (On(F.FB)) s |= FontStyleBit(xfsBold);
    if (On(F.FI)) s |= FontStyleBit(xfsItalic);
    if (On(F.FStrike)) s |= FontStyleBit(xfsStrikeOut);
    if (On(F.FOutline)) s |= FontStyleBit(xfsOutline);
    if (On(F.FShadow)) s |= FontStyleBit(xfsShadow);
    if (On(F.FCondense)) s |= FontStyleBit(xfsCondense);
    if (On(F.FExtend)) s |= FontStyleBit(xfsExtend);
    T.Style = s;
}

void TXLSReadXLSX::GetFont(const sml::TCT_Font& F, TXc12Font& T) const {
    FontFrom(F, F.FName, T);
}

// A pattern fill takes precedence if both kinds are present, and a fill with neither leaves T
// unchanged.
void TXLSReadXLSX::GetFill(const sml::TCT_Fill& F, TXc12Fill& T) const {
    if (F.FPatternFill.FWasRead) {
        T.PatternType = EnumOr(F.FPatternFill.FPatternType, efpNone);
        // Colours only where given: a differential format's fill has no pattern type and
        // names its colour alone.
        if (F.FPatternFill.FFgColor.FWasRead) T.FgColor = GetColor(F.FPatternFill.FFgColor);
        if (F.FPatternFill.FBgColor.FWasRead) T.BgColor = GetColor(F.FPatternFill.FBgColor);
    } else if (F.FGradientFill.FWasRead) {
        const sml::TCT_GradientFill& g = F.FGradientFill;
        // T is switched to a gradient before GradientFill() is asked for, because its result is
        // dereferenced at once.
        T.SetIsGradientFill(true);
        TXc12GradientFill& t = *T.GradientFill();
        for (int i = 0; i < g.FStopVrkList.Count(); ++i)
            t.Stops.push_back({GetColor(g.FStopVrkList[i]->FColor), g.FStopVrkList[i]->FPosition});
        t.GradientType = EnumOr(g.FType, gftLinear);
        t.Degree = g.FDegree;
        t.SetEdge(gfcLeft, g.FLeft);
        t.SetEdge(gfcRight, g.FRight);
        t.SetEdge(gfcTop, g.FTop);
        t.SetEdge(gfcBottom, g.FBottom);
    }
}

// A side without a colour, or with an empty one, is drawn in the automatic colour (black); it
// stays unassigned so that it is written back as read.
void TXLSReadXLSX::GetBorder(const sml::TCT_BorderPr& B, TXc12BorderPr& T) const {
    // FRd marks the attributes that were read. None set means the element is there but empty,
    // which is kept apart from a missing element by a different colour value.
    T.Color = !B.FColor.FWasRead    ? TXc12Color()
              : B.FColor.FRd.none() ? MakeXc12ColorEmpty()
                                    : GetColor(B.FColor);
    T.Style = EnumOr(B.FStyle, cbsNone);
}

// A differential format's border takes its four edges only where the file gives them.
void TXLSReadXLSX::GetBorders(const sml::TCT_Border& B, TXc12Border& T, bool ADxf) const {
    TXc12CellBorderOptions o = 0;
    if (B.FDiagonalDown) o |= 1u << ecboDiagonalDown;
    if (B.FDiagonalUp) o |= 1u << ecboDiagonalUp;
    if (B.FOutline) o |= 1u << ecboOutline;
    T.Options = o;
    // With always set, an edge the file omits is still written, with an unassigned colour and
    // cbsNone; otherwise its line in T is not touched, so a differential format can tell an edge
    // that was not mentioned from one set to none.
    auto edge = [&](const sml::TCT_BorderPr& e, TXc12Border::TLine l, bool always) {
        if (always || e.FWasRead) GetBorder(e, T.Lines[l]);
    };
    // A file may name the left and right edges start and end.
    const sml::TCT_BorderPr& left = B.FLeft.FWasRead || !B.FStart.FWasRead ? B.FLeft : B.FStart;
    // End is used only when right is missing and end is present. With neither, the unread right
    // edge is passed on and handled as a missing one.
    const sml::TCT_BorderPr& right = B.FRight.FWasRead || !B.FEnd.FWasRead ? B.FRight : B.FEnd;
    edge(left, TXc12Border::Left, !ADxf);
    edge(right, TXc12Border::Right, !ADxf);
    edge(B.FTop, TXc12Border::Top, !ADxf);
    edge(B.FBottom, TXc12Border::Bottom, !ADxf);
    // These three are written for differential formats too, whether or not the file has them.
    edge(B.FDiagonal, TXc12Border::Diagonal, true);
    edge(B.FVertical, TXc12Border::Vertical, true);
    edge(B.FHorizontal, TXc12Border::Horizontal, true);
}

// Callers come here only when the element was read, so a format without one keeps its alignment.
// Within the element, a missing horizontal or vertical value becomes general or bottom.
void TXLSReadXLSX::GetAlignment(const sml::TCT_CellAlignment& A, TXc12CellAlignment& T) const {
    T.HorizAlignment = EnumOr(A.FHorizontal, chaGeneral);
    T.VertAlignment = EnumOr(A.FVertical, cvaBottom);
    T.Rotation = A.FTextRotation;
    TXc12AlignmentOptions o = 0;
    if (A.FWrapText) o |= 1u << foWrapText;
    if (A.FShrinkToFit) o |= 1u << foShrinkToFit;
    if (A.FJustifyLastLine) o |= 1u << foJustifyLastLine;
    T.Options = o;
    T.Indent = A.FIndent;
    T.RelativeIndent = A.FRelativeIndent;
    // Only 0 to 2 are cast; a 3 or a negative number falls back to context dependent.
    T.ReadingOrder = A.FReadingOrder >= 0 && A.FReadingOrder <= 2
                         ? static_cast<TXc12ReadOrder>(A.FReadingOrder)
                         : xroContextDependent;
}

// Builds the bits from nothing, so the result replaces earlier protection instead of adding to it.
// Callers skip it when the element is absent.
std::uint8_t TXLSReadXLSX::GetProtections(const sml::TCT_CellProtection& P) {
    std::uint8_t r = 0;
    if (P.FLocked) r |= CellProtectionBit(cpLocked);
    if (P.FHidden) r |= CellProtectionBit(cpHidden);
    return r;
}

// Number formats are the exception to reading by position: they are stored under their numFmtId,
// and ReadStyleXFs looks them up by that id. A negative id is skipped with a warning.
void TXLSReadXLSX::ReadStyleNumFmts(sml::TCT_Stylesheet& S) {
    TXc12NumberFormats& m = FManager.StyleSheet().NumFmts();
    const auto& list = S.FNumFmts.FNumFmtVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_NumFmt& f = *list[i];
        if (f.FNumFmtId < 0) {
            Warn("numFmtId " + std::to_string(f.FNumFmtId) + " is no format id");
            continue;
        }
        m.Add(f.FFormatCode, f.FNumFmtId);
    }
}

// File item i becomes model item i: the list's default items are overwritten in place, the
// rest appended.
template <class TList, class TElem, class F>
static void ReadStyleList(TList& AList, const TVRKBaseObjectList<TElem>& AItems, F AConvert) {
    // With two default items, for example, file items 0 and 1 overwrite them and item 2 is
    // appended. A file with a single item leaves the second default in place.
    int32_t d = AList.DefaultCount();
    for (int i = 0; i < AItems.Count(); ++i) {
        auto* item = i < d ? AList.Items(i) : AList.Add();
        // The converters leave some fields alone when the file omits them, such as a font's family
        // or a fill's colours, so without clearing the default item's values would show through.
        if (i < d) item->Clear();
        AConvert(*AItems[i], *item);
    }
}

void TXLSReadXLSX::ReadStyleFonts(sml::TCT_Stylesheet& S) {
    ReadStyleList(FManager.StyleSheet().Fonts(), S.FFonts.FFontVrkList,
                  [this](const sml::TCT_Font& e, TXc12Font& m) { GetFont(e, m); });
}

void TXLSReadXLSX::ReadStyleFills(sml::TCT_Stylesheet& S) {
    ReadStyleList(FManager.StyleSheet().Fills(), S.FFills.FFillVrkList,
                  [this](const sml::TCT_Fill& e, TXc12Fill& m) { GetFill(e, m); });
}

void TXLSReadXLSX::ReadStyleBorders(sml::TCT_Stylesheet& S) {
    ReadStyleList(FManager.StyleSheet().Borders(), S.FBorders.FBorderVrkList,
                  [this](const sml::TCT_Border& e, TXc12Border& m) { GetBorders(e, m, false); });
}

// Turns the file's positions into pointers to model items, so the fonts, fills, borders and number
// formats must already be complete. The same code fills both the style formats and the cell
// formats, chosen by ATarget.
void TXLSReadXLSX::ReadStyleXFs(const std::vector<sml::TCT_Xf*>& AList, TXc12XFs& ATarget) {
    TXc12DataStyleSheet& m = FManager.StyleSheet();
    int32_t d = ATarget.DefaultCount();
    for (std::size_t i = 0; i < AList.size(); ++i) {
        const sml::TCT_Xf& e = *AList[i];
        TXc12XF* xf =
            static_cast<int32_t>(i) < d ? ATarget.Items(static_cast<int32_t>(i)) : ATarget.Add();
        TXc12ApplyFormats apply = 0;
        if (e.FApplyNumberFormat) apply |= ApplyBit(eafNumberFormat);
        if (e.FApplyFont) apply |= ApplyBit(eafFont);
        if (e.FApplyFill) apply |= ApplyBit(eafFill);
        if (e.FApplyBorder) apply |= ApplyBit(eafBorder);
        if (e.FApplyAlignment) apply |= ApplyBit(eafAlignment);
        if (e.FApplyProtection) apply |= ApplyBit(eafProtection);
        xf->SetApply(apply);
        // A bad fill, border or font index is reported and replaced by item 0 rather than stopping
        // the load.
        xf->SetFill(m.Fills().Items(CheckIndex(e.FFillId, m.Fills().Count(), "fillId")));
        xf->SetBorder(m.Borders().Items(CheckIndex(e.FBorderId, m.Borders().Count(), "borderId")));
        xf->SetFont(m.Fonts().Items(CheckIndex(e.FFontId, m.Fonts().Count(), "fontId")));
        // Looked up by id, not position. A negative id or one without a format falls back to the
        // default format, with no warning.
        TXc12NumberFormat* nf = e.FNumFmtId >= 0 ? m.NumFmts().Items(e.FNumFmtId) : nullptr;
        xf->SetNumFmt(nf ? nf : m.NumFmts().DefaultNumFmt());
        // The test is needed because CheckIndex answers 0 for a bad index, and an empty list has
        // no item 0.
        if (m.StyleXFs().Count() > 0)
            xf->SetXF(m.StyleXFs().Items(CheckIndex(e.FXfId, m.StyleXFs().Count(), "xfId")));
        if (e.FAlignment.FWasRead) GetAlignment(e.FAlignment, xf->AlignmentW());
        if (e.FProtection.FWasRead) xf->SetProtection(GetProtections(e.FProtection));
        xf->SetQuotePrefix(e.FQuotePrefix);
        xf->SetPivotButton(e.FPivotButton);
    }
}

void TXLSReadXLSX::ReadStyleCellStyles(sml::TCT_Stylesheet& S) {
    TXc12DataStyleSheet& m = FManager.StyleSheet();
    const auto& list = S.FCellStyles.FCellStyleVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_CellStyle& e = *list[i];
        // A style without builtinId is the user's own (-1); the file's normal style takes the
        // place of the one the style sheet starts with, so it is not there twice, also when
        // the file lists other styles before it.
        const int32_t builtIn = e.FRd.test(2) ? e.FBuiltinId : -1;
        TXc12CellStyle* cs = nullptr;
        // The place to reuse is a style with BuiltInId 0 that has no XF yet. Once a normal style
        // has been given its XF below, it no longer matches, so a second one in the file is added
        // as its own item. For any other builtIn the loop does not run.
        for (int32_t k = 0; builtIn == 0 && !cs && k < m.Styles().Count(); ++k)
            if (m.Styles().Items(k)->BuiltInId == 0 && !m.Styles().Items(k)->XF)
                cs = m.Styles().Items(k);
        if (!cs) cs = m.Styles().Add();
        cs->Name = e.FName;
        cs->BuiltInId = builtIn;
        cs->CustomBuiltIn = e.FCustomBuiltin;
        cs->Hidden = e.FHidden;
        cs->Level = e.FILevel;
        // Without style formats the style keeps its name and flags but gets no XF, and there is
        // nothing to count references on.
        if (m.StyleXFs().Count() == 0) continue;
        TXc12XF* xf = m.StyleXFs().Items(CheckIndex(e.FXfId, m.StyleXFs().Count(), "xfId"));
        cs->XF = xf;
        // The style holds a plain pointer, so it takes its own reference to the format.
        xf->IncRef();
        // The format's number format, font, fill and border each get a reference as well; a null
        // part is skipped. The casts give the list one common element type.
        for (TXLSStyleObject* part :
             {static_cast<TXLSStyleObject*>(xf->NumFmt()),
              static_cast<TXLSStyleObject*>(xf->Font()), static_cast<TXLSStyleObject*>(xf->Fill()),
              static_cast<TXLSStyleObject*>(xf->Border())})
            if (part) part->IncRef();
    }
}

// Each part is added only when the file has it, so a differential format records just the
// properties it changes. Items are always appended, which keeps file order for the dxfId lookups
// of the table styles.
void TXLSReadXLSX::ReadStyleDxfs(sml::TCT_Stylesheet& S) {
    TXc12DXFs& m = FManager.StyleSheet().DXFs();
    const auto& list = S.FDxfs.FDxfVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_Dxf& e = *list[i];
        TXc12DXF* dxf = m.Add();
        if (e.FFont.FWasRead) GetFont(e.FFont, *dxf->AddFont());
        // The id of a differential format's number format is kept as read; the writer needs it.
        if (e.FNumFmt.FWasRead) {
            TXc12NumberFormat* nf = dxf->AddNumFmt();
            nf->Value = e.FNumFmt.FFormatCode;
            nf->FileId = e.FNumFmt.FNumFmtId;
        }
        if (e.FFill.FWasRead) GetFill(e.FFill, *dxf->AddFill());
        if (e.FAlignment.FWasRead) GetAlignment(e.FAlignment, *dxf->AddAlignment());
        // Passing true leaves out the left, right, top and bottom edges that the file does not
        // mention.
        if (e.FBorder.FWasRead) GetBorders(e.FBorder, *dxf->AddBorder(), true);
        if (e.FProtection.FWasRead) dxf->Protection = GetProtections(e.FProtection);
    }
}

// Needs the differential formats already read, since each element points to one by position.
void TXLSReadXLSX::ReadStyleTableStyles(sml::TCT_Stylesheet& S) {
    TXc12DataStyleSheet& m = FManager.StyleSheet();
    const sml::TCT_TableStyles& e = S.FTableStyles;
    m.TableStyles().DefaultTableStyle = e.FDefaultTableStyle;
    m.TableStyles().DefaultPivotStyle = e.FDefaultPivotStyle;
    for (int i = 0; i < e.FTableStyleVrkList.Count(); ++i) {
        const sml::TCT_TableStyle& s = *e.FTableStyleVrkList[i];
        TXc12TableStyle* t = m.TableStyles().Add();
        t->Name = s.FName;
        t->Pivot = s.FPivot;
        t->Table = s.FTable;
        for (int j = 0; j < s.FTableStyleElementVrkList.Count(); ++j) {
            const sml::TCT_TableStyleElement& el = *s.FTableStyleElementVrkList[j];
            TXc12TableStyleElement* te = t->AddElement();
            te->Type_ = EnumOr(el.FType, sttstUnset);
            te->Size = el.FSize;
            // With an empty list the element gets no format, only a warning; with a filled one, a
            // bad dxfId becomes the first format through CheckIndex.
            if (m.DXFs().Count() > 0)
                te->DXF = m.DXFs().Items(CheckIndex(el.FDxfId, m.DXFs().Count(), "dxfId"));
            else
                Warn("dxfId " + std::to_string(el.FDxfId) + " without differential formats");
        }
    }
}

// indexedColors go to this workbook's palette, never to another workbook's.
void TXLSReadXLSX::ReadStyleColors(sml::TCT_Stylesheet& S) {
    TXc12DataStyleSheet& m = FManager.StyleSheet();
    const auto& rgb = S.FColors.FIndexedColors.FRgbColorVrkList;
    // Entry i replaces palette colour i. InxColors keeps the value in full, while the palette
    // takes only the low 24 bits: 0xFF336699 is stored there as 0x336699.
    for (int i = 0; i < rgb.Count(); ++i) {
        uint32_t v = static_cast<uint32_t>(rgb[i]->FRgb);
        m.InxColors().Add(v);
        m.Colors().SetIndexColor(i, v & 0xFFFFFF);
    }
    // Read after the palette loop because GetColor resolves indexed colours at once, against the
    // palette just set.
    const auto& mru = S.FColors.FMruColors.FColorVrkList;
    for (int i = 0; i < mru.Count(); ++i)
        m.MruColors().Add(GetColor(*mru[i]));
}

// ---- Rich text -----------------------------------------------------------------------------

TXc12Font* TXLSReadXLSX::GetPrFont(const sml::TCT_RPrElt& R) {
    TXc12Font f;
    FontFrom(R, R.FRFont, f);
    TXc12Fonts& fonts = FManager.StyleSheet().Fonts();
    for (int32_t i = 0; i < fonts.Count(); ++i) {
        TXc12Font* have = fonts.Items(i);
        if (have && have->Equal(f)) {
            have->IncRef();
            return have;
        }
    }
    // A run font the style sheet lacks is added, so a red run stays red.
    TXc12Font* added = fonts.Add();
    // The local font is copied into the list's item, since the run must point to a font that
    // outlives this call.
    added->Assign(f);
    added->IncRef();
    return added;
}

// Joins the leading text and all runs into AText and records in ARuns where the font changes. With
// no leading text, a bold "Ab" followed by a plain "cd" gives "Abcd" with a bold run at 0 and a
// default-font run at 2. Each entry carries one reference to its font. Plain text before the first
// formatted run gets no entry.
void TXLSReadXLSX::GetRst(const sml::TCT_Rst& ARst, std::string& AText,
                          TXc12DynFontRunArray& ARuns) {
    AText = ARst.FT;
    ARuns.clear();
    // A run starts at the text's length in UTF-16 units so far, counted a piece at a time.
    std::size_t units = Utf16Units(AText);
    const auto& runs = ARst.FRVrkList;
    for (int i = 0; i < runs.Count(); ++i) {
        const sml::TCT_RElt& r = *runs[i];
        if (r.FRPr.FWasRead) {
            TXc12FontRun run;
            // Taken before this run's text is added, so it is the position of the run's first
            // character.
            run.Index = static_cast<int32_t>(units);
            run.Font = GetPrFont(r.FRPr);
            ARuns.push_back(run);
        } else if (!ARuns.empty()) {
            // Text without properties after a run goes back to the default font.
            TXc12FontRun run;
            run.Index = static_cast<int32_t>(units);
            run.Font = FManager.StyleSheet().Fonts().DefaultFont();
            run.Font->IncRef();
            ARuns.push_back(run);
        }
        // Text is added for every run, also one that made no entry, so later positions stay in
        // step with AText.
        AText += r.FT;
        units += Utf16Units(r.FT);
    }
}

} // namespace xls
