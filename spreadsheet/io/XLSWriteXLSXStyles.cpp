// The package writer's styles part: every list of the style sheet in the order the
// before-write step numbered it, so a cell's style index is its position in cellXfs.
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "spreadsheet/io/XLSExtensionsXLSX.h"

#include "platform/rtl/Streams.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <set>

namespace xls {

namespace {

// A differential format that has no id of its own starts its search for a free one here, above the
// range the file format keeps for built-in number formats.
constexpr int32_t kFirstCustomNumFmt = 164;

// When AOn is false the property is not touched, so the element keeps whatever state it was
// constructed with instead of receiving an explicit false.
void SetBool(sml::TCT_BooleanProperty& P, bool AOn) {
    if (!AOn) return;
    P.FVal = true;
}

} // namespace

// ColorType picks the one attribute that carries the colour, and the tint is then added for all
// four handled kinds.
void TXLSWriteXLSX::PutColor(const TXc12Color& C, sml::TCT_Color& T) const {
    switch (C.ColorType) {
    case exctAuto:
        T.FAuto = true;
        break;
    case exctIndexed:
        // Black is index 0: written as such, not left out.
        T.FIndexed = static_cast<int32_t>(C.Indexed);
        T.FRd.set(1);
        break;
    case exctRgb:
        T.SetRgb(static_cast<int32_t>(C.OrigRGB));
        T.FRgbDigits = C.RgbDigits;
        break;
    case exctTheme:
        T.FTheme = static_cast<int32_t>(C.Theme);
        break;
    default:
        // Leaving here also skips the tint below, so an unassigned colour changes nothing in T.
        return;
    }
    T.FTint = C.Tint;
}

// A cell font and a run's properties have the same children but the name.
template <class TElement> void TXLSWriteXLSX::PutFontProps(const TXc12Font& F, TElement& T) const {
    // Each style bit is tested on its own, and a cleared bit leaves its element alone.
    if (F.Style & FontStyleBit(xfsBold)) SetBool(T.FB, true);
    if (F.Style & FontStyleBit(xfsItalic)) SetBool(T.FI, true);
    if (F.Style & FontStyleBit(xfsStrikeOut)) SetBool(T.FStrike, true);
    if (F.Style & FontStyleBit(xfsOutline)) SetBool(T.FOutline, true);
    if (F.Style & FontStyleBit(xfsShadow)) SetBool(T.FShadow, true);
    if (F.Style & FontStyleBit(xfsCondense)) SetBool(T.FCondense, true);
    if (F.Style & FontStyleBit(xfsExtend)) SetBool(T.FExtend, true);
    // The model counts from xulNone while the schema enumeration starts one lower, so model value
    // 1 is stored as schema value 0. Bit 0 of FRd is set along with it, because a stored 0 could
    // otherwise pass for a value not given.
    if (F.Underline != xulNone) {
        T.FU.FVal = static_cast<sml::TST_UnderlineValues>(F.Underline - 1);
        T.FU.FRd.set(0);
    }
    // This cast has no offset, unlike the underline above, so both enumerations must keep the same
    // numbering. The font scheme below depends on the same thing.
    if (F.SubSuperscript != xssNone)
        T.FVertAlign.FVal = static_cast<sml::TST_VerticalAlignRun>(F.SubSuperscript);
    if (F.Size > 0) T.FSz.FVal = F.Size;
    // An automatic colour is left out here whatever its tint, so PutColor's automatic case is not
    // reached for fonts.
    if (F.Color.ColorType != exctUnassigned && F.Color.ColorType != exctAuto)
        PutColor(F.Color, T.FColor);
    if (F.Family > 0) T.FFamily.FVal = F.Family;
    if (F.Charset > 0) T.FCharset.FVal = F.Charset;
    if (F.Scheme != efsNone) T.FScheme.FVal = static_cast<sml::TST_FontScheme>(F.Scheme);
}

// The name is assigned even when empty. FillStyles uses this for cell fonts and for the fonts of
// differential formats.
void TXLSWriteXLSX::PutFont(const TXc12Font& F, sml::TCT_Font& T) const {
    PutFontProps(F, T);
    T.FName.FVal = F.Name;
}

// A run may leave its font name open, so an empty name adds no element.
void TXLSWriteXLSX::PutRunFont(const TXc12Font& F, sml::TCT_RPrElt& T) const {
    PutFontProps(F, T);
    if (!F.Name.empty()) T.FRFont.FVal = F.Name;
}

void TXLSWriteXLSX::PutFill(const TXc12Fill& F, sml::TCT_Fill& T, bool ADxf) const {
    // A gradient takes the whole fill: the method returns at the end of this block and the
    // pattern, with its two colours, is not looked at.
    if (const TXc12GradientFill* g = F.GradientFill()) {
        sml::TCT_GradientFill& t = T.FGradientFill;
        for (const auto& stop : g->Stops) {
            sml::TCT_GradientStop* s = t.FStopVrkList.Add();
            s->FPosition = stop.Position;
            // Marks the position as given, so that a first stop at position 0 is not taken for one
            // without a position.
            s->FRd.set(0);
            PutColor(stop.Color, s->FColor);
        }
        t.FType = static_cast<sml::TST_GradientType>(g->GradientType);
        t.FDegree = g->Degree;
        t.FLeft = g->Edges[gfcLeft];
        t.FRight = g->Edges[gfcRight];
        t.FTop = g->Edges[gfcTop];
        t.FBottom = g->Edges[gfcBottom];
        return;
    }
    // Colours the fill names (an automatic colour is what an absent one means). A differential
    // format's fill without a pattern names its colours alone: a pattern type "none" would
    // take the fill away.
    auto given = [](const TXc12Color& c) {
        // An automatic colour with a tint still counts as given, since the tint would be lost if
        // the colour were dropped.
        return c.ColorType != exctUnassigned && !(c.ColorType == exctAuto && c.Tint == 0);
    };
    // A cell fill with pattern efpNone drops its colours, while a differential fill keeps them.
    if (F.PatternType != efpNone || ADxf) {
        if (given(F.FgColor)) PutColor(F.FgColor, T.FPatternFill.FFgColor);
        if (given(F.BgColor)) PutColor(F.BgColor, T.FPatternFill.FBgColor);
    }
    // A cell fill states its type even when it is efpNone. For example, a differential fill with
    // efpNone and a background colour yields that colour and no type.
    if (!ADxf || F.PatternType != efpNone)
        T.FPatternFill.FPatternType = static_cast<sml::TST_PatternType>(F.PatternType);
}

void TXLSWriteXLSX::PutBorder(const TXc12Border& B, sml::TCT_Border& T, bool ADxf) const {
    T.FDiagonalDown = B.Options & (1u << ecboDiagonalDown);
    T.FDiagonalUp = B.Options & (1u << ecboDiagonalUp);
    // Fills one edge. The last argument decides whether an edge without a line is still written as
    // an empty element.
    auto edge = [&](TXc12Border::TLine l, sml::TCT_BorderPr& e, bool always) {
        const TXc12BorderPr& p = B.Lines[l];
        if (p.Style == cbsNone && !always) return;
        e.FStyle = static_cast<sml::TST_BorderStyle>(p.Style);
        e.FIsRead = true;
        e.FWasRead = true; // written when empty too
        // Colour belongs to a drawn line, so an edge of style cbsNone gets none even if the model
        // holds one.
        if (p.Style != cbsNone && p.Color.ColorType != exctUnassigned) PutColor(p.Color, e.FColor);
        // A drawn edge whose colour is empty still gets its colour element, through the same flag
        // that keeps empty edges.
        if (p.Style != cbsNone && IsEmptyColor(p.Color)) e.FColor.FWasRead = true;
    };
    // A cell format's border names its five edges even when empty, as every producer does.
    edge(TXc12Border::Left, T.FLeft, !ADxf);
    edge(TXc12Border::Right, T.FRight, !ADxf);
    edge(TXc12Border::Top, T.FTop, !ADxf);
    edge(TXc12Border::Bottom, T.FBottom, !ADxf);
    edge(TXc12Border::Diagonal, T.FDiagonal, !ADxf);
    // The inner edges pass false for cell formats too, so they appear just where they have a line
    // style.
    edge(TXc12Border::Vertical, T.FVertical, false);
    edge(TXc12Border::Horizontal, T.FHorizontal, false);
}

// General and bottom are the defaults and are left out; the remaining settings are copied as they
// stand. Cell formats and differential formats share this method.
void TXLSWriteXLSX::PutAlignment(const TXc12CellAlignment& A, sml::TCT_CellAlignment& T) {
    if (A.HorizAlignment != chaGeneral)
        T.FHorizontal = static_cast<sml::TST_HorizontalAlignment>(A.HorizAlignment);
    if (A.VertAlignment != cvaBottom)
        T.FVertical = static_cast<sml::TST_VerticalAlignment>(A.VertAlignment);
    T.FTextRotation = A.Rotation;
    T.FWrapText = A.Options & (1u << foWrapText);
    T.FShrinkToFit = A.Options & (1u << foShrinkToFit);
    T.FJustifyLastLine = A.Options & (1u << foJustifyLastLine);
    T.FIndent = A.Indent;
    T.FRelativeIndent = A.RelativeIndent;
    T.FReadingOrder = static_cast<int32_t>(A.ReadingOrder);
}

void TXLSWriteXLSX::FillStyles(sml::TCT_Stylesheet& S) {
    TXc12DataStyleSheet& m = FManager.StyleSheet();
    // Number formats: built-in ids keep their text unless a file redefined it.
    std::set<int32_t> used;
    m.NumFmts().ForEach([&](const TXc12NumberFormat& nf) {
        // The id is recorded before either early return, so a format that is not written here
        // still blocks its id for the search further down.
        used.insert(nf.Index());
        if (nf.Index() < m.NumFmts().BuiltInCount() && !nf.StdRedefined) return;
        if (nf.Value.empty()) return;
        sml::TCT_NumFmt* e = S.FNumFmts.FNumFmtVrkList.Add();
        e->FNumFmtId = nf.Index();
        e->FFormatCode = nf.Value;
    });
    // A font's position in this list is the id that the cell formats refer to through Index(), so
    // a slot can't be skipped or reordered. Fills and borders follow the same rule.
    for (int32_t i = 0; i < m.Fonts().Count(); ++i)
        PutFont(*m.Fonts().Items(i), *S.FFonts.FFontVrkList.Add());
    for (int32_t i = 0; i < m.Fills().Count(); ++i)
        PutFill(*m.Fills().Items(i), *S.FFills.FFillVrkList.Add());
    for (int32_t i = 0; i < m.Borders().Count(); ++i)
        PutBorder(*m.Borders().Items(i), *S.FBorders.FBorderVrkList.Add(), false);
    // Cell formats: an emptied slot of the model's list is left out and the later formats
    // move up (cells, rows and columns are written through FCellXfIds). A cell-style format's
    // slot keeps its place, since cell formats and cell styles name them by position.
    FCellXfIds.assign(static_cast<std::size_t>(std::max(m.XFs().Count(), 0)), 0);
    auto putXFs = [&](TXc12XFs& AList, TVRKBaseObjectList<sml::TCT_Xf>& ATarget, bool ACell) {
        for (int32_t i = 0; i < AList.Count(); ++i) {
            if (ACell && !AList.Items(i)) continue;
            // The count is read before Add, so it is the position the new element is about to
            // take. With slots 0 and 2 filled and slot 1 empty, FCellXfIds becomes 0, 0, 1; the
            // empty slot keeps the 0 from assign.
            if (ACell)
                FCellXfIds[static_cast<std::size_t>(i)] = static_cast<uint32_t>(ATarget.Count());
            sml::TCT_Xf* e = ATarget.Add();
            // Reached with an empty slot just for cell-style formats: the element already added
            // stays as a placeholder, so later positions do not shift.
            if (!AList.Items(i)) continue;
            const TXc12XF& xf = *AList.Items(i);
            // A missing part falls back to entry 0 of its list.
            e->FNumFmtId = xf.NumFmt() ? xf.NumFmt()->Index() : 0;
            e->FFontId = xf.Font() ? xf.Font()->Index() : 0;
            e->FFillId = xf.Fill() ? xf.Fill()->Index() : 0;
            e->FBorderId = xf.Border() ? xf.Border()->Index() : 0;
            // The parent's index is valid as a position because empty slots are kept in the
            // cell-style list.
            if (ACell)
                e->FXfId = xf.XF() ? xf.XF()->Index() : 0;
            else
                e->FRd.reset(4), e->FWasRead = false;
            TXc12ApplyFormats a = xf.Apply();
            e->FApplyNumberFormat = a & ApplyBit(eafNumberFormat);
            e->FApplyFont = a & ApplyBit(eafFont);
            e->FApplyFill = a & ApplyBit(eafFill);
            e->FApplyBorder = a & ApplyBit(eafBorder);
            e->FApplyAlignment = a & ApplyBit(eafAlignment);
            e->FApplyProtection = a & ApplyBit(eafProtection);
            e->FQuotePrefix = xf.QuotePrefix();
            e->FPivotButton = xf.PivotButton();
            PutAlignment(xf.Alignment(), e->FAlignment);
            TXc12CellProtections p = xf.Protection();
            e->FProtection.FLocked = p & CellProtectionBit(cpLocked);
            e->FProtection.FHidden = p & CellProtectionBit(cpHidden);
        }
    };
    putXFs(m.StyleXFs(), S.FCellStyleXfs.FXfVrkList, false);
    putXFs(m.XFs(), S.FCellXfs.FXfVrkList, true);
    for (int32_t i = 0; i < m.Styles().Count(); ++i) {
        const TXc12CellStyle& cs = *m.Styles().Items(i);
        sml::TCT_CellStyle* e = S.FCellStyles.FCellStyleVrkList.Add();
        e->FName = cs.Name;
        e->FXfId = cs.XF ? cs.XF->Index() : 0;
        // Id 0 is a valid built-in style, so bit 2 of FRd is set to tell it from an id that was
        // not given.
        if (cs.BuiltInId >= 0) { // -1: the user's own style
            e->FBuiltinId = cs.BuiltInId;
            e->FRd.set(2);
        }
        e->FCustomBuiltin = cs.CustomBuiltIn;
        e->FHidden = cs.Hidden;
        e->FILevel = cs.Level;
    }
    // Differential formats: a number format keeps the id it was read with, else takes a
    // free id from 164 on; protection is written only when the format sets it.
    int32_t freeId = kFirstCustomNumFmt;
    for (int32_t i = 0; i < m.DXFs().Count(); ++i) {
        const TXc12DXF& d = *m.DXFs().Items(i);
        sml::TCT_Dxf* e = S.FDxfs.FDxfVrkList.Add();
        if (d.Font) PutFont(*d.Font, e->FFont);
        if (const TXc12NumberFormat* nf = d.NumFmt.get()) {
            // A negative FileId means the format was not read with an id and needs a new one.
            int32_t id = nf->FileId;
            if (id < 0) {
                while (used.count(freeId))
                    ++freeId;
                id = freeId;
                used.insert(id);
            }
            e->FNumFmt.FNumFmtId = id;
            e->FNumFmt.FFormatCode = nf->Value;
            e->FNumFmt.FRd.set(0), e->FNumFmt.FRd.set(1);
        }
        // The true argument selects the differential rules: colours may stand without a pattern
        // type, and the border below leaves out edges that have no line.
        if (d.Fill) PutFill(*d.Fill, e->FFill, true);
        if (d.Alignment) PutAlignment(*d.Alignment, e->FAlignment);
        if (d.Border) PutBorder(*d.Border, e->FBorder, true);
        if (d.Protection != 0) {
            e->FProtection.FLocked = d.Protection & CellProtectionBit(cpLocked);
            e->FProtection.FHidden = d.Protection & CellProtectionBit(cpHidden);
            e->FProtection.FRd.set(0);
        }
    }
    S.FTableStyles.FDefaultTableStyle = m.TableStyles().DefaultTableStyle;
    S.FTableStyles.FDefaultPivotStyle = m.TableStyles().DefaultPivotStyle;
}

void TXLSWriteXLSX::WriteStyles() {
    TOPC_XLSX& opc = FManager.FileData().OPC();
    TOPCItem* item = opc.CreateStyles();
    sml::TVRKDocXLSX doc;
    // This also fills FCellXfIds, so it has to run before cells, rows and columns are written
    // through that table.
    FillStyles(doc.StyleSheet());
    WriteExtensionList(FManager.StyleSheet().Extensions, doc.StyleSheet().FExtLst, nullptr);
    std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(item);
    doc.SaveToStream(*out, &doc.StyleSheet());
    // The stream is handed back to the package by move and closed before its item; out must not be
    // used after this.
    opc.ItemCloseStream(item, std::move(out));
    opc.ItemClose(item);
}

} // namespace xls
